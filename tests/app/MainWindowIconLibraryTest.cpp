// The main window loads the icon libraries at start; a page with library
// icons is saved and reopened, and the icons are drawn from the libraries.
#include "MainWindowFixture.h"

#include "assets/icons/UIconManager.h"
#include "components/basic/UBrimComExtsIcons.h"
#include "components/core/UBrimGroup.h"
#include "editor/UBrimPageWorker.h"
#include "pcommon/language/UBrimLanguage.h"
#include "resources/UBrimTypes.h"
#include "support/UserInput.h"

#include <QApplication>
#include <QGraphicsView>
#include <QTest>
#include <QWidget>

using brim::test::MainWindowFixture;

namespace {

// Stands for the icon panel: counts what the icon manager asks of it.
class TIconPanelStandIn : public QWidget, public IIconDisplay
{
public:
    explicit TIconPanelStandIn(QWidget *AParent) : QWidget(AParent) { ++Made; }
    void BuildLibrary() override { ++Built; }
    void SetSearchFocus() override {}
    static inline int Made = 0;
    static inline int Built = 0;
};

class MainWindowIconLibraryTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        TIconPanelStandIn::Made = TIconPanelStandIn::Built = 0;
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        TIconManager::RegisterPanelFactory(nullptr);
        IsPreviewAppMode = false;
        LanguageManager->SwitchLanguage(QStringLiteral("en-US"));
    }
    QGraphicsView *View() const { return qobject_cast<QGraphicsView *>(Window->PageWorkView()); }
    TBrimIcon *IconAt(TBrimPageWorker *AWorker, int AIndex)
    {
        return dynamic_cast<TBrimIcon *>(AWorker->ActiveGroup()->Items().value(AIndex));
    }
    // Pixels of the component's area in the view that differ from the white page.
    int PaintedPixels(TBrimComponent *ACom)
    {
        QApplication::processEvents();
        const QImage shot = View()->viewport()->grab().toImage();
        const QRect area = View()->mapFromScene(ACom->sceneBoundingRect()).boundingRect() & shot.rect();
        int painted = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                painted += qGray(shot.pixel(x, y)) < 200 ? 1 : 0;
        return painted;
    }
};

TEST_F(MainWindowIconLibraryTest, ASavedPageWithLibraryIconsReopensDrawingThem)
{
    // Loaded afresh by this window's start, on its worker.
    TIconManager::FreeInstance();
    TBrimPageWorker *worker = OpenNewProject(QStringLiteral("Icons.bl"));
    ASSERT_NE(worker, nullptr);
    const QString file = Window->ProjectManager() ? Dir.filePath(QStringLiteral("Icons.bl")) : QString();
    ASSERT_TRUE(TIconManager::HasInstance());
    TBrimIconAsset *glass = TIconManager::I()->FindPngAsset(QStringLiteral("glass.png"));
    TBrimSvgAsset *person = TIconManager::I()->FindSvgAsset(QStringLiteral("Material Icons_E7FD.svg"));
    ASSERT_TRUE(glass && person);

    // Each icon gets its library asset the way an inserted icon does.
    const std::pair<QPointF, TBrimBaseIconAsset *> icons[] = {{QPointF(60, 60), glass}, {QPointF(200, 60), person}};
    for (const auto &[pos, asset] : icons) {
        TBrimComponent *com = worker->ActiveGroup()->CreateNewCom(QStringLiteral("Icon"), pos, true, QString());
        ASSERT_NE(com, nullptr);
        com->SetSize(64, 64);
        worker->ActiveGroup()->SelOneItem(com);
        Window->SetSelectedComsIconAsset(asset);
    }
    ASSERT_NE(IconAt(worker, 0), nullptr);
    EXPECT_GT(PaintedPixels(IconAt(worker, 0)), 50);
    EXPECT_TRUE(IconAt(worker, 1)->Icon()->IsSvgMode());

    View()->setFocus();
    QTest::keyClick(View(), Qt::Key_S, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_TRUE(Window->CloseProject(true));
    ASSERT_TRUE(Window->OpenProjectFromFile(file, true));
    worker = Window->PageWorker();
    ASSERT_TRUE(worker && worker->CurrentPage());
    TBrimIcon *bitmapIcon = IconAt(worker, 0);
    TBrimIcon *svgIcon = IconAt(worker, 1);
    ASSERT_TRUE(bitmapIcon && svgIcon);
    EXPECT_EQ(bitmapIcon->IconData()->GetID(), QStringLiteral("glass.png"));
    EXPECT_EQ(svgIcon->Icon()->SvgData()->GetFontName(), QStringLiteral("Material Icons"));
    EXPECT_EQ(svgIcon->Icon()->SvgData()->GetFontCode(), 0xE7FD);
    EXPECT_GT(PaintedPixels(bitmapIcon), 50);
    EXPECT_GT(PaintedPixels(svgIcon), 50);
}

TEST_F(MainWindowIconLibraryTest, StartLoadsTheLibrariesAndHostsThePanelOutsidePreviewApps)
{
    TIconManager::RegisterPanelFactory([](QWidget *AParent) { return new TIconPanelStandIn(AParent); });
    // A stand-alone preview: the libraries load, no panel is made.
    TIconManager::FreeInstance();
    IsPreviewAppMode = true;
    ShowWindow();
    ASSERT_TRUE(TIconManager::HasInstance());
    EXPECT_NE(TIconManager::I()->FindPngAsset(QStringLiteral("glass.png")), nullptr);
    EXPECT_EQ(TIconPanelStandIn::Made, 0);
    Window.reset();

    IsPreviewAppMode = false;
    TIconManager::FreeInstance();
    ASSERT_NE(OpenNewProject(QStringLiteral("IconPage.bl")), nullptr);
    auto *panel = Window->Pnl_Icons->findChild<TIconPanelStandIn *>();
    ASSERT_NE(panel, nullptr);
    // Filled when the user shows the page (a sign-in refreshes it too).
    const int hidden = TIconPanelStandIn::Built;
    QWidget *button = Window->findChild<QWidget *>(QStringLiteral("Rect_Icons"));
    ASSERT_TRUE(button && button->isVisible());
    brim::test::UserClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(TIconPanelStandIn::Built, hidden + 1);
    EXPECT_TRUE(Window->Pnl_Icons->isVisible());
    const int built = TIconPanelStandIn::Built;
    // A language change reloads the groups and makes the panel again on them.
    TBrimSvgAsset *before = TIconManager::I()->FindSvgAsset(QStringLiteral("Material Icons_E7FD.svg"));
    ASSERT_NE(before, nullptr);
    ASSERT_TRUE(LanguageManager->SwitchLanguage(QStringLiteral("zh-CN")));
    EXPECT_EQ(TIconPanelStandIn::Made, 2);
    EXPECT_EQ(TIconPanelStandIn::Built, built + 1);
    EXPECT_EQ(Window->Pnl_Icons->findChildren<TIconPanelStandIn *>().size(), 1);
    EXPECT_NE(TIconManager::I()->FindSvgAsset(QStringLiteral("Material Icons_E7FD.svg")), nullptr);
    EXPECT_EQ(TIconManager::I()->SvgLibrary()->GetIconTags()->GetAll()->Title(), QStringLiteral("全部"));
}

// A double click on a selected icon, and Enter on it, bring up the icon
// library for a new icon; on an icon button, a double click on its icon does,
// one on its text does not.
TEST_F(MainWindowIconLibraryTest, DoubleClickOrEnterOnASelectedIconShowsTheIconLibrary)
{
    TBrimPageWorker *worker = OpenNewProject(QStringLiteral("IconSwitch.bl"));
    ASSERT_NE(worker, nullptr);
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    TBrimComponent *icon = Window->InsertComFromLibrary(QStringLiteral("Icon"), false, 80, 80);
    ASSERT_NE(icon, nullptr);
    icon->SetSize(48, 48);
    TBrimComponent *labelled = Window->InsertComFromLibrary(QStringLiteral("IconLabel2"), false, 300, 80);
    ASSERT_NE(labelled, nullptr);
    QWidget *viewport = View()->viewport();
    QWidget *components = Window->findChild<QWidget *>(QStringLiteral("Rect_Components"));
    ASSERT_TRUE(components && components->isVisible());
    const auto backToComponents = [&] {
        brim::test::UserClick(components, Qt::LeftButton, {}, components->rect().center());
        ASSERT_EQ(Window->CurrentLibType(), LtCom);
    };
    const auto at = [this](TBrimComponent *ACom, QPointF ALocal) {
        return View()->mapFromScene(ACom->LocalToAbsolute(ALocal));
    };
    const auto select = [&](TBrimComponent *ACom) {
        brim::test::UserClick(viewport, Qt::LeftButton, {}, at(ACom, QPointF(ACom->Width() / 2, ACom->Height() / 2)));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return worker->ActiveGroup()->SelItems() == QList<TBrimComponent *>{ACom}; }, 60000))
            << ACom->TypeID().toStdString() << " selected: " << worker->ActiveGroup()->SelItems().size()
            << (worker->ActiveGroup()->SelItems().isEmpty() ? std::string() : worker->ActiveGroup()->SelItems().first()->TypeID().toStdString());
    };

    // The icon button: its text does not ask, its icon does.
    backToComponents();
    select(labelled);
    auto *button = dynamic_cast<TBrimGroup *>(labelled);
    ASSERT_NE(button, nullptr);
    TBrimComponent *glyph = nullptr, *text = nullptr;
    for (TBrimComponent *c : button->Items()) {
        if (c->TypeID() == QLatin1String("Icon"))
            glyph = c;
        if (c->TypeID() == QLatin1String("Label"))
            text = c;
    }
    ASSERT_TRUE(glyph && text);
    brim::test::UserDClick(viewport, Qt::LeftButton, {}, at(text, QPointF(text->Width() / 2, text->Height() / 2)));
    EXPECT_EQ(Window->CurrentLibType(), LtCom);
    // A click on the empty page ends the text's editing.
    brim::test::UserClick(viewport, Qt::LeftButton, {},
                          View()->mapFromScene(worker->Content()->LocalToAbsolute(QPointF(20, 400))));
    select(labelled);
    brim::test::UserDClick(viewport, Qt::LeftButton, {}, at(glyph, QPointF(glyph->Width() / 2, glyph->Height() / 2)));
    EXPECT_EQ(Window->CurrentLibType(), LtIcon) << "a double click on the button's icon";

    backToComponents();
    select(icon);
    brim::test::UserDClick(viewport, Qt::LeftButton, {}, at(icon, QPointF(24, 24)));
    EXPECT_EQ(Window->CurrentLibType(), LtIcon);
    EXPECT_TRUE(Window->Pnl_Icons->isVisible());

    // The icon is still selected: Enter on it.
    backToComponents();
    ASSERT_EQ(worker->ActiveGroup()->SelItems(), QList<TBrimComponent *>{icon});
    worker->FocusSelFrameIfVisible();
    QTest::keyClick(viewport, Qt::Key_Return);
    EXPECT_EQ(Window->CurrentLibType(), LtIcon) << "Enter on the icon";
}

} // namespace
