// The icon page of the library drawer in the main window, driven by real
// input events: opened from the library bar, a tag picked, an icon searched
// and chosen, applied, dragged onto the page, undone, and found at the head
// of Recent; a language switch while the page is open; and pictures of both
// views on a virtual X display.
#include "MainWindowFixture.h"
#include "support/UserInput.h"

#include "app/FormMain.h"
#include "assets/icons/FrameClassicIcons.h"
#include "assets/icons/FrameIconPanel.h"
#include "assets/icons/FrameVectorIcons.h"
#include "assets/icons/UIconManager.h"
#include "assets/icons/UIconTagsPanel.h"
#include "components/basic/UBrimComExtsIcons.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorker.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxcoms/VXControlsList.h"
#include "libs/vxcoms/VxAccordion.h"
#include "libs/vxcoms/VxSearchEdit.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/language/UMessageID.h"
#include "properties/UPropPanelContainer.h"

#include <QApplication>
#include <QDir>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QListWidgetItem>
#include <QMenu>
#include <QScreen>
#include <QTest>

namespace {

class MainWindowIconPanel : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        TIconManager::RegisterPanelFactory(nullptr);
        // Each window's start loads the libraries afresh, on its worker: the
        // page must list them right on first use all the same.
        TIconManager::FreeInstance();
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        LanguageManager->SwitchLanguage(QStringLiteral("en-US"));
    }
    void Open(int AWidth = 1400, int AHeight = 900)
    {
        ShowWindow(AWidth, AHeight);
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
        Worker = OpenNewProject(QStringLiteral("IconPanel.bl"));
        ASSERT_NE(Worker, nullptr);
        View = qobject_cast<QGraphicsView *>(Window->PageWorkView());
        ASSERT_NE(View, nullptr);
    }
    // A click on the library bar's icon button.
    void OpenIconPage()
    {
        QWidget *button = Window->findChild<QWidget *>(QStringLiteral("Rect_Icons"));
        ASSERT_NE(button, nullptr);
        brim::test::UserClick(button, Qt::LeftButton, {}, button->rect().center());
        QCoreApplication::processEvents();
    }
    TFrame_IconPanel *Panel() const { return Window->Pnl_Icons->findChild<TFrame_IconPanel *>(); }
    TFrame_VectorIcons *Vector() const { return Panel() ? Panel()->VectorFrame() : nullptr; }
    TBrimIconTag *Chip(TIconFrameBase *AFrame, const QString &ATitle) const
    {
        for (TBrimIconTag *tag : AFrame->TagPanel()->TagList())
            if (tag->TagSource()->Title() == ATitle)
                return tag;
        return nullptr;
    }
    void ClickChip(TIconFrameBase *AFrame, const QString &ATitle)
    {
        TBrimIconTag *chip = Chip(AFrame, ATitle);
        ASSERT_NE(chip, nullptr) << ATitle.toStdString();
        brim::test::UserClick(chip, Qt::LeftButton, {}, chip->rect().center());
    }
    // Types into the search box and waits for its results.
    void Search(TVxSearchEdit *AEdit, const QString &AText)
    {
        brim::test::UserClick(AEdit, Qt::LeftButton, {}, AEdit->rect().center());
        QTest::keyClick(AEdit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(AEdit, AText);
        ASSERT_TRUE(QTest::qWaitFor([AEdit] { return !AEdit->Timer()->isActive(); }, 60000));
        ASSERT_FALSE(AEdit->SearchResult().isEmpty());
    }
    QList<TBrimComponent *> Items() const { return Worker->RootGroup()->Items(); }
    QPoint OnPage(QPointF APoint) const { return View->mapFromScene(Worker->RootGroup()->LocalToAbsolute(APoint)); }
    static QString GlyphOf(TBrimComponent *ACom)
    {
        auto *icon = dynamic_cast<TBrimIcon *>(ACom);
        if (!icon || !icon->IsSvgMode())
            return QString();
        return icon->Icon()->SvgData()->GetFontName() + QStringLiteral("_") +
               QString::number(icon->Icon()->SvgData()->GetFontCode(), 16).toUpper() + QStringLiteral(".svg");
    }

    TBrimPageWorker *Worker = nullptr;
    QGraphicsView *View = nullptr;
};

TEST_F(MainWindowIconPanel, SearchChooseApplyDragUndoAndRecent)
{
    Open();
    OpenIconPage();
    TFrame_VectorIcons *vector = Vector();
    ASSERT_NE(vector, nullptr);
    EXPECT_TRUE(vector->isVisible());
    // The page is built and its search has the keys.
    EXPECT_EQ(QApplication::focusWidget(), vector->Edt_SearchKey);
    EXPECT_GT(vector->Lst_AllIconFont->count(), 1000);

    // A tag picked on the bar lists that tag's glyphs.
    const QString arrows = MessageStrs[msgIconTagDirection_Arrow];
    ClickChip(vector, arrows);
    ASSERT_TRUE(vector->Lst_IconFonts->isVisible());
    TIconTagSource *tag = vector->IconTags()->GetCurrent();
    ASSERT_EQ(tag->Title(), arrows);
    ASSERT_EQ(vector->Lst_IconFonts->count(), tag->List().size());

    // "arrow" searched and the first result chosen: an icon of that glyph.
    Search(vector->Edt_SearchKey, QStringLiteral("arrow"));
    const QString first = vector->Edt_SearchKey->SearchResult().value(0)->GetKey();
    const QString second = vector->Edt_SearchKey->SearchResult().value(1)->GetKey();
    QTest::keyClick(vector->Edt_SearchKey, Qt::Key_Return);
    ASSERT_EQ(Items().size(), 1);
    TBrimComponent *icon = Items().first();
    EXPECT_EQ(icon->TypeID(), QStringLiteral("Icon"));
    EXPECT_EQ(GlyphOf(icon), first);
    EXPECT_EQ(Worker->ActiveGroup()->SelItems(), QList<TBrimComponent *>{icon});

    // With that icon selected, the next choice is applied to it instead.
    Search(vector->Edt_SearchKey, QStringLiteral("arrow"));
    QTest::keyClick(vector->Edt_SearchKey, Qt::Key_Down);
    QTest::keyClick(vector->Edt_SearchKey, Qt::Key_Return);
    ASSERT_EQ(Items().size(), 1);
    EXPECT_EQ(GlyphOf(icon), second);

    // A glyph of the tag's list dragged onto the page lands at the drop point.
    Worker->RootGroup()->SelNone(true);
    TVXListBox *list = vector->Lst_IconFonts;
    QListWidgetItem *entry = list->item(2);
    ASSERT_NE(entry, nullptr);
    const QString dragged = entry->data(IconItemIDRole).toString();
    const QPoint from = list->visualItemRect(entry).center();
    const QPoint target = list->viewport()->mapFromGlobal(View->viewport()->mapToGlobal(OnPage(QPointF(300, 220))));
    brim::test::UserPress(list->viewport(), Qt::LeftButton, {}, from);
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(list->viewport(), from + (target - from) * i / 4);
    brim::test::UserRelease(list->viewport(), Qt::LeftButton, {}, target);
    ASSERT_EQ(Items().size(), 2);
    TBrimComponent *dropped = Items().last();
    EXPECT_EQ(dropped->TypeID(), QStringLiteral("Icon"));
    EXPECT_EQ(GlyphOf(dropped), dragged);
    EXPECT_NEAR(dropped->X(), 300, 1);
    EXPECT_NEAR(dropped->Y(), 220, 1);
    EXPECT_EQ(Worker->ActiveGroup()->SelItems(), QList<TBrimComponent *>{dropped});

    // One undo takes it away again.
    View->setFocus();
    QTest::keyClick(View->viewport(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(Items().size(), 1);
    EXPECT_EQ(Items().first(), icon);

    // After a tag change, Recent lists the dragged glyph first.
    ClickChip(vector, MessageStrs[msgIconTagSymbol]);
    ClickChip(vector, MessageStrs[msgRecent]);
    ASSERT_TRUE(vector->Lst_RecentIconFont->isVisible());
    ASSERT_GE(vector->Lst_RecentIconFont->count(), 3);
    EXPECT_EQ(vector->Lst_RecentIconFont->item(0)->data(IconItemIDRole).toString(), dragged);
    EXPECT_EQ(vector->Lst_RecentIconFont->item(1)->data(IconItemIDRole).toString(), second);
}

// The search's page buttons show which way they turn (the one that cannot
// turn yet shows it faintly).
TEST_F(MainWindowIconPanel, TheSearchPageButtonsShowTheirArrows)
{
    Open();
    OpenIconPage();
    TFrame_VectorIcons *vector = Vector();
    ASSERT_NE(vector, nullptr);
    Search(vector->Edt_SearchKey, QStringLiteral("arrow"));
    TVxSearchEdit *edit = vector->Edt_SearchKey;
    ASSERT_TRUE(QTest::qWaitFor([edit] { return edit->Popup()->isVisible() && edit->NavigationBar()->isVisible(); }, 60000));
    for (TSearchButton *button : {edit->PreviousButton(), edit->NextButton()}) {
        ASSERT_TRUE(button->isVisible());
        const QImage picture = button->grab().toImage();
        const QRgb fill = picture.pixel(1, 1);
        int ink = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (const QRgb c = picture.pixel(x, y);
                    std::abs(qRed(c) - qRed(fill)) + std::abs(qGreen(c) - qGreen(fill)) + std::abs(qBlue(c) - qBlue(fill)) > 60)
                    ++ink;
        EXPECT_GT(ink, 10) << "a blank page button";
    }
}

// A glyph chosen in the search for the selected icon leaves no band of the
// property panel standing empty: a row the new glyph does not offer goes
// with its band.
TEST_F(MainWindowIconPanel, ChoosingAGlyphForTheSelectedIconLeavesNoEmptyBand)
{
    Open();
    OpenIconPage();
    TFrame_VectorIcons *vector = Vector();
    ASSERT_NE(vector, nullptr);
    // The bands that take room on screen without a row to show.
    const auto emptyBands = [this] {
        QStringList bands;
        for (TVxAccordionItem *band : Window->PropPanelContainer()->findChildren<TVxAccordionItem *>()) {
            if (!band->isVisible() || band->height() == 0)
                continue;
            const QList<QWidget *> rows = band->Content()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
            if (std::none_of(rows.begin(), rows.end(), [](QWidget *ARow) { return !ARow->isHidden(); }))
                bands << band->Title();
        }
        return bands;
    };
    Search(vector->Edt_SearchKey, QStringLiteral("arrow"));
    QTest::keyClick(vector->Edt_SearchKey, Qt::Key_Return);
    ASSERT_EQ(Items().size(), 1);
    TBrimComponent *icon = Items().first();
    ASSERT_EQ(Worker->ActiveGroup()->SelItems(), QList<TBrimComponent *>{icon});
    EXPECT_TRUE(QTest::qWaitFor([&] { return emptyBands().isEmpty(); }, 60000)) << emptyBands().join(',').toStdString();

    Search(vector->Edt_SearchKey, QStringLiteral("arrow"));
    QTest::keyClick(vector->Edt_SearchKey, Qt::Key_Down);
    QTest::keyClick(vector->Edt_SearchKey, Qt::Key_Return);
    ASSERT_EQ(Items().size(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return emptyBands().isEmpty(); }, 60000)) << emptyBands().join(',').toStdString();
}

TEST_F(MainWindowIconPanel, AClickOnAnIconAppliesItToTheSelectedIconOnly)
{
    Open();
    TBrimComponent *button = Window->InsertComFromLibrary(QStringLiteral("Button"), false, 400, 100);
    TBrimComponent *icon = Window->InsertComFromLibrary(QStringLiteral("Icon"), false, 100, 100);
    ASSERT_TRUE(button && icon);
    OpenIconPage();
    Panel()->MenuItem_ClassicIcon->trigger();
    TFrame_ClassicIcons *classic = Panel()->ClassicFrame();
    ASSERT_TRUE(classic->Lst_Icons->isVisible());
    QListWidgetItem *entry = classic->Lst_Icons->item(5);
    ASSERT_NE(entry, nullptr);
    const QString id = entry->data(IconItemIDRole).toString();
    Worker->ActiveGroup()->SelOneItem(icon);
    const QPoint at = classic->Lst_Icons->visualItemRect(entry).center();
    brim::test::UserClick(classic->Lst_Icons->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(dynamic_cast<TBrimIcon *>(icon)->IconData()->GetID(), id);
    EXPECT_EQ(Items().size(), 2);
    // A click with a button selected changes nothing.
    Worker->ActiveGroup()->SelOneItem(button);
    brim::test::UserClick(classic->Lst_Icons->viewport(), Qt::LeftButton, {}, classic->Lst_Icons->visualItemRect(classic->Lst_Icons->item(6)).center());
    EXPECT_EQ(dynamic_cast<TBrimIcon *>(icon)->IconData()->GetID(), id);
    EXPECT_EQ(Items().size(), 2);
}

// An icon chosen in the search while a plain button and a plain label are
// selected (neither shows an icon) is a new icon component; they stay as they were.
TEST_F(MainWindowIconPanel, AnIconChosenForAButtonAndALabelIsAddedAsANewIcon)
{
    Open();
    ASSERT_TRUE(DragFromDrawer(QStringLiteral("Button"), OnPage(QPointF(60, 60))));
    ASSERT_TRUE(DragFromDrawer(QStringLiteral("Label"), OnPage(QPointF(60, 160))));
    ASSERT_EQ(Items().size(), 2);
    TBrimComponent *button = Items().at(0);
    TBrimComponent *label = Items().at(1);
    ASSERT_EQ(button->TypeID(), QStringLiteral("Button"));
    ASSERT_EQ(label->TypeID(), QStringLiteral("Label"));
    // A rubber band from the empty corner takes both.
    const QPoint from = OnPage(QPointF(5, 5));
    const QPoint to = OnPage(QPointF(420, 320));
    brim::test::UserPress(View->viewport(), Qt::LeftButton, {}, from);
    for (int i = 1; i <= 6; ++i)
        QTest::mouseMove(View->viewport(), from + (to - from) * i / 6);
    brim::test::UserRelease(View->viewport(), Qt::LeftButton, {}, to);
    ASSERT_EQ(Worker->ActiveGroup()->SelItems().size(), 2);

    OpenIconPage();
    TFrame_VectorIcons *vector = Vector();
    ASSERT_NE(vector, nullptr);
    Search(vector->Edt_SearchKey, QStringLiteral("arrow"));
    const QString first = vector->Edt_SearchKey->SearchResult().value(0)->GetKey();
    QTest::keyClick(vector->Edt_SearchKey, Qt::Key_Return);
    ASSERT_EQ(Items().size(), 3);
    TBrimComponent *icon = Items().last();
    EXPECT_EQ(icon->TypeID(), QStringLiteral("Icon"));
    EXPECT_EQ(GlyphOf(icon), first);
    EXPECT_EQ(Worker->ActiveGroup()->SelItems(), QList<TBrimComponent *>{icon});
    EXPECT_EQ(Items().at(0), button);
    EXPECT_EQ(Items().at(1), label);
}

TEST_F(MainWindowIconPanel, ALanguageSwitchWithThePageOpenRebuildsItInTheNewLanguage)
{
    Open();
    OpenIconPage();
    TFrame_VectorIcons *vector = Vector();
    ASSERT_NE(vector, nullptr);
    ClickChip(vector, MessageStrs[msgIconTagSymbol]);
    TVXListBox *list = vector->Lst_IconFonts;
    QTest::mouseMove(list->viewport(), list->visualItemRect(list->item(0)).center());
    QTest::mouseMove(list->viewport(), list->visualItemRect(list->item(1)).center());
    ASSERT_NE(vector->Preview(), nullptr);
    // Recent as the window's start read it; then a glyph not in it is used.
    QStringList startRecent;
    for (TBrimBaseIconAsset *a : vector->IconTags()->GetRecent()->List())
        startRecent << a->ID();
    Search(vector->Edt_SearchKey, QStringLiteral("home"));
    int fresh = 0;
    while (fresh < vector->Edt_SearchKey->SearchResult().size() &&
           startRecent.contains(vector->Edt_SearchKey->SearchResult().value(fresh)->GetKey()))
        ++fresh;
    ASSERT_LT(fresh, vector->Edt_SearchKey->SearchResult().size());
    const QString used = vector->Edt_SearchKey->SearchResult().value(fresh)->GetKey();
    for (int i = 0; i < fresh; ++i)
        QTest::keyClick(vector->Edt_SearchKey, Qt::Key_Down);
    QTest::keyClick(vector->Edt_SearchKey, Qt::Key_Return);
    ASSERT_EQ(Items().size(), 1);
    ASSERT_EQ(GlyphOf(Items().first()), used);
    ASSERT_EQ(vector->IconTags()->GetRecent()->List().value(0)->ID(), used);
    Worker->RootGroup()->SelNone(true);

    ASSERT_TRUE(LanguageManager->SwitchLanguage(QStringLiteral("zh-CN")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    ASSERT_EQ(Window->Pnl_Icons->findChildren<TFrame_IconPanel *>().size(), 1);
    vector = Vector();
    ASSERT_NE(vector, nullptr);
    ASSERT_NE(vector->TagPanel(), nullptr);
    QStringList titles;
    for (TBrimIconTag *tag : vector->TagPanel()->TagList())
        titles << tag->TagSource()->Title();
    EXPECT_EQ(titles.value(0), QStringLiteral("全部"));
    EXPECT_TRUE(titles.contains(QStringLiteral("符号"))) << titles.join(u',').toStdString();
    // The old preview went with the old panel.
    EXPECT_EQ(Window->findChildren<TIconFontZoomer *>().size(), 1);
    EXPECT_EQ(Panel()->Lab_IconTitle->text(), MessageStrs[msgIcon]);

    // Recent shows the list the start read, without the glyph used since.
    ClickChip(vector, MessageStrs[msgRecent]);
    ASSERT_TRUE(vector->Lst_RecentIconFont->isVisible());
    QStringList shownRecent;
    for (int i = 0; i < vector->Lst_RecentIconFont->count(); ++i)
        shownRecent << vector->Lst_RecentIconFont->item(i)->data(IconItemIDRole).toString();
    EXPECT_EQ(shownRecent, startRecent);
    EXPECT_FALSE(shownRecent.contains(used));

    // Everything on the new panel draws and searches the new assets.
    ClickChip(vector, QStringLiteral("符号"));
    list = vector->Lst_IconFonts;
    QTest::mouseMove(list->viewport(), list->visualItemRect(list->item(0)).center());
    QTest::mouseMove(list->viewport(), list->visualItemRect(list->item(2)).center());
    ASSERT_NE(vector->Preview(), nullptr);
    EXPECT_FALSE(Window->grab().isNull());
    Search(vector->Edt_SearchKey, QStringLiteral("home"));
    QTest::keyClick(vector->Edt_SearchKey, Qt::Key_Return);
    ASSERT_EQ(Items().size(), 2);
    EXPECT_EQ(Items().last()->TypeID(), QStringLiteral("Icon"));
}

// ---------------------------------------------------------------- pictures

namespace {

class IconPanelUnderX : public MainWindowIconPanel
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            GTEST_SKIP() << "runs on a virtual X display (ctest app.EditingSessionUnderX)";
        }
        MainWindowIconPanel::SetUp();
        QDir().mkpath(QStringLiteral(BRIM_SCREENSHOT_DIR));
    }
    void Shot(const QString &AName)
    {
        QCoreApplication::processEvents();
        QScreen *screen = Window->screen();
        ASSERT_NE(screen, nullptr);
        // The whole screen: the preview and the menus are windows of their own.
        EXPECT_TRUE(screen->grabWindow(0).save(QStringLiteral(BRIM_SCREENSHOT_DIR "/icon-panel-") + AName +
                                                QStringLiteral(".png")));
    }
    void Hover(TVXListBox *AList, int ARow)
    {
        const QPoint at = AList->visualItemRect(AList->item(ARow)).center();
        QTest::mouseMove(AList->viewport(), at - QPoint(1, 0));
        QTest::mouseMove(AList->viewport(), at);
    }
    void ShowMoreMenu(TIconFrameBase *AFrame)
    {
        TBrimIconTagPanel *bar = AFrame->TagPanel();
        // The drawer is wide enough for every shipped tag within the bar's
        // 140 pixels; a lower bar shows the menu.
        bar->SetMaxHeight(66);
        ASSERT_TRUE(bar->MoreButton() && bar->MoreButton()->isVisible());
        brim::test::UserClick(bar->MoreButton(), Qt::LeftButton, {}, bar->MoreButton()->rect().center());
        ASSERT_TRUE(QTest::qWaitFor([bar] { return bar->MoreMenu()->isVisible(); }, 60000));
    }
};

} // namespace

TEST_F(IconPanelUnderX, BothViewsWithTheirTagBarMoreMenuAndPreview)
{
    Open(1500, 950);
    OpenIconPage();
    TFrame_VectorIcons *vector = Vector();
    ASSERT_NE(vector, nullptr);
    Hover(vector->Lst_AllIconFont, 7);
    ASSERT_NE(vector->Preview(), nullptr);
    Shot(QStringLiteral("vector-preview"));
    ShowMoreMenu(vector);
    Shot(QStringLiteral("vector-more-menu"));
    vector->TagPanel()->MoreMenu()->close();

    Panel()->MenuItem_ClassicIcon->trigger();
    TFrame_ClassicIcons *classic = Panel()->ClassicFrame();
    ASSERT_TRUE(classic->Lst_Icons->isVisible());
    Hover(classic->Lst_Icons, 9);
    ASSERT_NE(classic->Preview(), nullptr);
    Shot(QStringLiteral("classic-preview"));
    ShowMoreMenu(classic);
    Shot(QStringLiteral("classic-more-menu"));
    classic->TagPanel()->MoreMenu()->close();
}

} // namespace
