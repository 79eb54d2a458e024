// Pictures and figures in the main window with real input: an image slider
// of a saved project set up in the property panel and played with F5; an
// icon, an avatar and an SVG image dragged from the drawer, edited in the
// panel and opened with a double click or Enter; a button made into a
// master and the master placed again from the master list.
#include "PropertyEditing.h"
#include "components/basic/UBrimComExtsAvatar.h"
#include "components/basic/UBrimComExtsIcons.h"
#include "components/basic/UBrimComExtsSvg.h"
#include "components/basic/UBrimMaster.h"
#include "components/basic/UBrimStackPanel.h"
#include "support/TestSupport.h"
#include "support/UserInput.h"
#include "app/UPreviewControllerIntf.h"
#include "preview/UBrimPreviewController.h"
#include "interactions/runtime/UBrimInteractiveWorker.h"
#include "interactions/UBrimAniClock.h"
#include "app/FrameLibButtonBar.h"
#include "navigation/FrameMasterDisplay.h"
#include "navigation/UBrimProjectTree.h"
#include "pcommon/pages/UBrimAbstractDocument.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UProjectManager.h"
#include "resources/UAppUtils.h"
#include "resources/UBrimTypes.h"
#include "properties/colors/UBrimColorEditors.h"
#include "vx/VxTestUtil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QSet>

#include <cmath>

namespace {

const QString SliderPageID = QStringLiteral("7D2E1F40-3A4B-4C5D-8E6F-000000000062");

class WindowFiguresTest : public brim::test::PropertyEditingFixture
{
protected:
    void SetUp() override
    {
        RegisterPreviewControllerFactory(&CreateBrimPreviewController);
        AniClock().SetVirtual(true);
        InstallInteractionRuntime();
        LeftPanelWasVisible = GetAppOption()->IsLeftPanelVisible;
        GetAppOption()->IsLeftPanelVisible = true;
        PropertyEditingFixture::SetUp();
    }

    void TearDown() override
    {
        if (Window && Window->PreviewController() && Window->PreviewController()->IsStarted())
            Window->StopPreview();
        RegisterPreviewControllerFactory({});
        RegisterInteractionStarter({});
        AniClock().SetVirtual(false);
        PropertyEditingFixture::TearDown();
        GetAppOption()->IsLeftPanelVisible = LeftPanelWasVisible;
    }
    bool LeftPanelWasVisible = true;

    TBrimComponent *DragOnto(const QString &AType, const QPointF &AOnPage)
    {
        const int before = W()->RootGroup()->Items().size();
        const QPoint at = View()->mapFromScene(W()->RootGroup()->LocalToAbsolute(AOnPage));
        if (!DragFromDrawer(AType, at) || W()->RootGroup()->Items().size() != before + 1)
            return nullptr;
        return W()->RootGroup()->Items().last();
    }

    // Opens the drop-down of a choice row with a click and takes the entry
    // of the enumeration value named AKey with the arrow keys and Enter.
    ::testing::AssertionResult PickChoice(TBrimComponent *ACom, const QString &AProp, const char *AKey)
    {
        QComboBox *combo = nullptr;
        if (!QTest::qWaitFor([&] { return (combo = qobject_cast<QComboBox *>(RowEditor(AProp))) && combo->isEnabled(); },
                             60000))
            return ::testing::AssertionFailure() << "no enabled drop-down for " << AProp.toStdString();
        const QMetaEnum values = TPropDescription::Of(ACom, AProp).Enum;
        int ordinal = -1;
        for (int i = 0; i < values.keyCount(); ++i)
            if (qstrcmp(values.key(i), AKey) == 0)
                ordinal = i;
        const int row = combo->findData(ordinal);
        if (row < 0)
            return ::testing::AssertionFailure() << "no entry " << AKey;
        BringIntoView(combo);
        if (!ChooseListEntry(combo, row))
            return ::testing::AssertionFailure() << "the entry was not taken";
        return ::testing::AssertionSuccess();
    }

    // Types a number into a spin box row and presses Enter.
    ::testing::AssertionResult TypeNumber(const QString &AProp, const QString &AText)
    {
        auto *spin = qobject_cast<TVxSpinBox *>(RowEditor(AProp));
        if (!spin)
            return ::testing::AssertionFailure() << "no row " << AProp.toStdString();
        if (!spin->isEnabled())
            return ::testing::AssertionFailure() << AProp.toStdString() << " is disabled";
        BringIntoView(spin);
        if (!TypeInto(spin->findChild<QLineEdit *>(), AText, Qt::Key_Return))
            return ::testing::AssertionFailure() << "the click into " << AProp.toStdString() << " was refused";
        return ::testing::AssertionSuccess();
    }

    // Clicks a check box row's box.
    ::testing::AssertionResult ClickBox(const QString &AProp)
    {
        auto *box = qobject_cast<QCheckBox *>(RowEditor(AProp));
        if (!box)
            return ::testing::AssertionFailure() << "no check box " << AProp.toStdString();
        BringIntoView(box);
        if (!ClickWhenReady(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)))
            return ::testing::AssertionFailure() << "the click on " << AProp.toStdString() << " was refused";
        return ::testing::AssertionSuccess();
    }

    bool RowEnabled(const QString &AProp) const
    {
        QWidget *editor = RowEditor(AProp);
        return editor && editor->isEnabled();
    }

    // F5 once the window takes it again (a little after the last preview).
    bool PreviewWithF5()
    {
        return QTest::qWaitFor([this] { return Window->Action(QStringLiteral("Act_Preview"))->isEnabled() && Window->CanStartPreview(); },
                               60000) &&
               StartPreviewWithF5(View()) != nullptr && Window->PreviewController()->IsStarted();
    }

    void ClickEmptyPage()
    {
        brim::test::UserClick(View()->viewport(), Qt::LeftButton, {}, View()->mapFromScene(EmptySpot()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return W()->RootGroup()->SelItems().isEmpty(); }, 60000));
    }

    QPoint OnView(TBrimComponent *ACom, const QPointF &ALocal) const
    {
        return View()->mapFromScene(ACom->LocalToAbsolute(ALocal));
    }

    // A double click where the selected component shows.
    void DoubleClick(TBrimComponent *ACom)
    {
        const QPoint at = OnView(ACom, QPointF(ACom->Width() / 2, ACom->Height() / 2));
        ASSERT_TRUE(brim::test::UserDClick(View()->viewport(), Qt::LeftButton, {}, at));
        brim::test::UserRelease(View()->viewport(), Qt::LeftButton, {}, at);
    }

    // Back to the components page of the library panel with a click.
    void BackToComponents()
    {
        QWidget *components = Window->findChild<QWidget *>(QStringLiteral("Rect_Components"));
        ASSERT_TRUE(components && components->isVisible());
        brim::test::UserClick(components, Qt::LeftButton, {}, components->rect().center());
        ASSERT_TRUE(QTest::qWaitFor([this] { return Window->CurrentLibType() == LtCom; }, 60000));
    }
};

// The drawer offers no image slider. A saved one: unticking autoplay in the panel disables the
// interval row and the slider then stays on its first picture in the
// preview; ticked again with "2000" typed, it turns to the next picture two
// seconds after F5, not before (the page stores 1000).
TEST_F(WindowFiguresTest, AnImageSliderPlaysAtTheTypedIntervalOnlyWhileAutoplayIsTicked)
{
    // Pages get sliders from files, copies and libraries only.
    ASSERT_NE(DrawerEntry(QStringLiteral("ImageCarousel")).second, nullptr);
    EXPECT_EQ(DrawerEntry(QStringLiteral("ImageSlider")).second, nullptr) << "the drawer offers no image slider";
    const QString project = Dir.filePath(QStringLiteral("parity-slider.bl"));
    ASSERT_TRUE(QFile::copy(brim::test::FixturePath(QStringLiteral("pbrimlake/export/fixtures/parity-slider.bl")), project));
    QFile(project).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(Window->OpenProjectFromFile(project, true));
    ASSERT_NE(W(), nullptr);
    // The slider's page chosen in the project tree.
    auto *tree = dynamic_cast<TBrimProjectTree *>(Window->ProjectManager()->Display());
    ASSERT_NE(tree, nullptr);
    TBrimPage *page = W()->CurrentPage()->Document()->FindPageByID(SliderPageID);
    ASSERT_NE(page, nullptr);
    TBrimTreeViewItem *row = tree->FindTreeViewItem(page);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(brim::test::UserClick(tree->viewport(), Qt::LeftButton, {}, tree->ItemRect(row).center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return W()->CurrentPage() && W()->CurrentPage()->ID() == SliderPageID; }, 60000));
    const auto slider = [this] { return dynamic_cast<TBrimImageSlider *>(W()->RootGroup()->GetComByID(QStringLiteral("SLD"), true)); };
    ASSERT_NE(slider(), nullptr);
    ASSERT_EQ(slider()->ItemCount(), 3);

    const struct
    {
        bool AutoPlay;
        const char *Interval; // typed, or none
        int At;               // virtual ms after F5
        int Index;            // the picture shown then
    } cases[] = {{false, nullptr, 10000, 0}, {true, "2000", 1900, 0}, {true, "2000", 2500, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.At);
        ASSERT_TRUE(ClickToSelect(slider()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<QCheckBox *>(RowEditor(QStringLiteral("IsAutoPlay"))); }, 60000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return RowEnabled(QStringLiteral("PlayInterval")) == slider()->IsAutoPlay(); }, 60000))
            << "selected again, the interval row follows the slider's autoplay";
        if (slider()->IsAutoPlay() != c.AutoPlay)
            ASSERT_TRUE(ClickBox(QStringLiteral("IsAutoPlay")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return slider()->IsAutoPlay() == c.AutoPlay; }, 60000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return RowEnabled(QStringLiteral("PlayInterval")) == c.AutoPlay; }, 60000))
            << "the interval row is enabled exactly while autoplay is on";
        if (c.Interval) {
            ASSERT_TRUE(TypeNumber(QStringLiteral("PlayInterval"), QLatin1String(c.Interval)));
            ASSERT_TRUE(QTest::qWaitFor([&] { return slider()->PlayInterval()->Value() == QByteArray(c.Interval).toFloat(); }, 60000))
                << slider()->PlayInterval()->Value();
        }
        ASSERT_NO_FATAL_FAILURE(ClickEmptyPage());

        ASSERT_TRUE(PreviewWithF5());
        ASSERT_EQ(W()->CurrentPage()->ID(), SliderPageID);
        ASSERT_NE(slider(), nullptr);
        EXPECT_EQ(slider()->ItemIndex(), 0);
        // The slider starts playing with F5, and the key's start delay has
        // passed on the clock; a switch's push lasts less than 300 ms.
        for (int t = 1000; t < c.At; t += 100) {
            AniClock().Advance(100);
            QApplication::processEvents();
        }
        EXPECT_EQ(slider()->ItemIndex(), c.Index);
        Window->StopPreview();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Window->PreviewController() || !Window->PreviewController()->IsStarted(); }, 60000));
    }
}

// A new icon from the drawer: the page's icon size and grey; a bitmap icon
// offers its rotation, which a choice in the panel turns; a colour typed
// half transparent is taken opaque; a double click on it once selected, and
// Enter on it, bring up the icon library.
TEST_F(WindowFiguresTest, AnIconFromTheDrawerOffersRotationAndOpensTheIconLibrary)
{
    ASSERT_NE(OpenNewProject(QStringLiteral("Icons.bl"), {QStringLiteral("--platform"), QStringLiteral("web")}), nullptr);
    auto *icon = dynamic_cast<TBrimIcon *>(DragOnto(QStringLiteral("Icon"), QPointF(100, 100)));
    ASSERT_NE(icon, nullptr);
    EXPECT_FLOAT_EQ(icon->Width(), 24);
    EXPECT_FLOAT_EQ(icon->Height(), 24);
    EXPECT_EQ(icon->GetColor(), 0xFF666666u);
    EXPECT_FALSE(icon->IsSvgMode());
    ASSERT_TRUE(ClickToSelect(icon));
    EXPECT_NE(qobject_cast<QComboBox *>(RowEditor(QStringLiteral("RotationAngle"))), nullptr)
        << "a bitmap icon offers its rotation";
    ASSERT_TRUE(PickChoice(icon, QStringLiteral("RotationAngle"), "TdNinety"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return icon->IconRotationAngle() == TdNinety; }, 60000));

    // Half transparent and then a new colour typed into the colour popup:
    // the icon takes the colour, opaque.
    auto *box = qobject_cast<TVxComboColorBox *>(RowEditor(QStringLiteral("Color")));
    ASSERT_NE(box, nullptr);
    BringIntoView(box);
    ASSERT_TRUE(ClickWhenReady(box));
    ASSERT_TRUE(QTest::qWaitFor([box] { return box->IsPopupShown(); }, 60000));
    ASSERT_TRUE(TypeInto(box->AlphaWorker()->Edit(), QStringLiteral("50"), Qt::Key_Return));
    ASSERT_TRUE(TypeInto(box->HexEdit(), QStringLiteral("3A7B5C"), Qt::Key_Return));
    ASSERT_TRUE(QTest::qWaitFor([&] { return (icon->GetColor() & 0xFFFFFFu) == 0x3A7B5Cu; }, 60000))
        << std::hex << icon->GetColor();
    EXPECT_EQ(box->Color() >> 24, 0x80u) << "the popup holds the typed transparency";
    EXPECT_EQ(icon->GetColor(), 0xFF3A7B5Cu);
    box->Close(true);
    ASSERT_TRUE(QTest::qWaitFor([box] { return !box->IsPopupShown(); }, 60000));

    ASSERT_NO_FATAL_FAILURE(BackToComponents());
    ASSERT_TRUE(ClickToSelect(icon));
    ASSERT_NO_FATAL_FAILURE(DoubleClick(icon));
    EXPECT_TRUE(QTest::qWaitFor([this] { return Window->CurrentLibType() == LtIcon; }, 60000)) << "a double click";

    // Clicked again, as a user gives the canvas the keys, then Enter.
    ASSERT_NO_FATAL_FAILURE(BackToComponents());
    ASSERT_TRUE(ClickToSelect(icon));
    QTest::keyClick(View()->viewport(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([this] { return Window->CurrentLibType() == LtIcon; }, 60000)) << "Enter";
}

// An avatar from the drawer made 120 wide in the panel (its height follows):
// the square figure 98.6 wide at x 11, y 19.4; round, the square inscribed in
// the circle (about 82.02) about its centre; the frame box off disables its
// colour and thickness rows; the grey scheme disables both colour rows and
// shows a white figure on 0xFFCCCCCC, and the normal scheme brings the
// avatar's own colours back; the second figure of the figure row is the
// person; at 20 wide a frame of 11 hides the figure, one of 9 does not.
TEST_F(WindowFiguresTest, AnAvatarLaysOutItsFigureAndFollowsItsSchemeAndFrame)
{
    ASSERT_NE(OpenNewProject(QStringLiteral("Avatars.bl"), {QStringLiteral("--platform"), QStringLiteral("web")}), nullptr);
    auto *avatar = dynamic_cast<TBrimAvatarEx *>(DragOnto(QStringLiteral("AvatarEx2"), QPointF(100, 100)));
    ASSERT_NE(avatar, nullptr);
    ASSERT_TRUE(ClickToSelect(avatar));
    EXPECT_TRUE(QTest::qWaitFor([&] { return RowEditor(QStringLiteral("Color")) == nullptr; }, 60000))
        << "the colour row is hidden";
    ASSERT_TRUE(TypeNumber(QStringLiteral("Width"), QStringLiteral("120")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return avatar->Width() == 120; }, 60000)) << avatar->Width();
    EXPECT_FLOAT_EQ(avatar->Height(), 120);

    TBasicIcon *figure = avatar->Icon();
    TBasicShape *shape = avatar->Shape();
    EXPECT_NEAR(figure->Width(), 98.6, 1e-3);
    EXPECT_NEAR(figure->Height(), 98.6, 1e-3);
    EXPECT_NEAR(figure->X(), 11, 1e-3);
    EXPECT_NEAR(figure->Y(), 19.4, 1e-3);

    ASSERT_TRUE(PickChoice(avatar, QStringLiteral("AvatarShapeStyle"), "asCircle"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return avatar->AvatarShapeStyle() == asCircle; }, 60000));
    EXPECT_NEAR(figure->Width(), std::sqrt(2.0) * 58, 1e-2);
    EXPECT_NEAR(figure->X() + figure->Width() / 2, 60, 1e-3);
    EXPECT_NEAR(figure->Y() + figure->Height() / 2, 60, 1e-3);

    EXPECT_TRUE(RowEnabled(QStringLiteral("BorderColor")));
    EXPECT_TRUE(RowEnabled(QStringLiteral("Thickness")));
    ASSERT_TRUE(ClickBox(QStringLiteral("BorderVisible")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !avatar->BorderVisible(); }, 60000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !RowEnabled(QStringLiteral("BorderColor")) && !RowEnabled(QStringLiteral("Thickness")); }, 60000));
    // Without the frame d is 1.
    EXPECT_NEAR(figure->Width(), std::sqrt(2.0) * 119 / 2, 1e-2);

    // The figure row: six pictures; the second is the person.
    auto *figures = qobject_cast<TIconEnumGroup *>(RowEditor(QStringLiteral("AvatarTypeEnum")));
    ASSERT_NE(figures, nullptr);
    ASSERT_EQ(figures->Items().size(), 6);
    const int before = figure->SvgData()->GetFontCode();
    ASSERT_TRUE(ClickWhenReady(figures->Items()[1], Qt::LeftButton));
    ASSERT_TRUE(QTest::qWaitFor([&] { return avatar->AvatarType() == Person; }, 60000));
    EXPECT_NE(figure->SvgData()->GetFontCode(), before) << "the figure icon follows";
    EXPECT_NE(figure->SvgData()->GetFontCode(), -1);

    const struct
    {
        const char *Scheme;
        TBrimAvatarColorStyle Style;
        quint32 Background, Figure;
        bool ColourRows;
    } schemes[] = {{"asGray", asGray, 0xFFCCCCCC, 0xFFFFFFFF, false},
                   {"asBlack", asBlack, 0xFFFFFFFF, 0xFF000000, false},
                   {"asNormal", asNormal, 0xFF999999, 0xFFFFFFFF, true}};
    for (const auto &s : schemes) {
        SCOPED_TRACE(s.Scheme);
        ASSERT_TRUE(PickChoice(avatar, QStringLiteral("IconColorStyle"), s.Scheme));
        ASSERT_TRUE(QTest::qWaitFor([&] { return avatar->IconColorStyle() == s.Style; }, 60000));
        EXPECT_EQ(shape->BackgroundColor(), s.Background);
        EXPECT_EQ(figure->Color(), s.Figure);
        EXPECT_TRUE(QTest::qWaitFor([&] { return RowEnabled(QStringLiteral("AvatarBorderColor")) == s.ColourRows &&
                                                  RowEnabled(QStringLiteral("AvatarColor")) == s.ColourRows; }, 60000));
    }

    // 20 wide with the frame on: a thickness above half the width hides the
    // figure; without the frame it shows.
    ASSERT_TRUE(ClickBox(QStringLiteral("BorderVisible")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return avatar->BorderVisible() && RowEnabled(QStringLiteral("Thickness")); }, 60000));
    ASSERT_TRUE(TypeNumber(QStringLiteral("Width"), QStringLiteral("20")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return avatar->Width() == 20 && avatar->Height() == 20; }, 60000));
    const struct
    {
        const char *Thickness;
        bool Shown;
    } frames[] = {{"9", true}, {"11", false}};
    for (const auto &f : frames) {
        SCOPED_TRACE(f.Thickness);
        ASSERT_TRUE(TypeNumber(QStringLiteral("Thickness"), QLatin1String(f.Thickness)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return avatar->Thickness()->Value() == QByteArray(f.Thickness).toFloat(); }, 60000));
        EXPECT_EQ(figure->Visible(), f.Shown);
    }
    ASSERT_TRUE(ClickBox(QStringLiteral("BorderVisible")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !avatar->BorderVisible(); }, 60000));
    EXPECT_TRUE(figure->Visible());
}

// An SVG image from the drawer shows its placeholder; a double click asks
// for an SVG file, whose copy in the temp folder it shows, one step of undo
// away; a file that is no SVG sets the bad mark, and a good one chosen
// after it clears the mark.
TEST_F(WindowFiguresTest, AnSvgImagePicksItsFileWithADoubleClick)
{
    ASSERT_NE(OpenNewProject(QStringLiteral("Svgs.bl"), {QStringLiteral("--platform"), QStringLiteral("web")}), nullptr);
    auto *svg = dynamic_cast<TBrimSvg *>(DragOnto(QStringLiteral("Svg"), QPointF(100, 100)));
    ASSERT_NE(svg, nullptr);
    EXPECT_TRUE(svg->URL().isEmpty());
    EXPECT_EQ(svg->GetColor(), 0xFF666666u);
    const QString good = Dir.filePath(QStringLiteral("star.svg"));
    const QString bad = Dir.filePath(QStringLiteral("broken.svg"));
    ASSERT_TRUE(brim::test::WriteFile(good, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\" "
                                            "viewBox=\"0 0 20 20\"><rect x=\"2\" y=\"2\" width=\"16\" height=\"16\"/></svg>"));
    ASSERT_TRUE(brim::test::WriteFile(bad, "this is not an SVG picture"));

    const struct
    {
        const QString *File;
        bool Bad;
    } picks[] = {{&good, false}, {&bad, true}, {&good, false}};
    QStringList shown;
    for (const auto &p : picks) {
        SCOPED_TRACE(p.File->toStdString());
        ASSERT_TRUE(ClickToSelect(svg));
        QStringList filters;
        PickFileWhenAsked(*p.File, &filters);
        const QString before = svg->URL();
        ASSERT_NO_FATAL_FAILURE(DoubleClick(svg));
        ASSERT_TRUE(QTest::qWaitFor([&] { return svg->URL() != before && !QApplication::activeModalWidget(); }, 60000));
        EXPECT_EQ(filters, QStringList{QStringLiteral("SVG (*.svg)")});
        const QFileInfo copy(svg->URL());
        EXPECT_EQ(QDir(copy.absolutePath()), QDir(GetTempDir()));
        EXPECT_EQ(copy.suffix(), QStringLiteral("svg"));
        EXPECT_NE(copy.fileName(), QFileInfo(*p.File).fileName());
        EXPECT_TRUE(copy.exists());
        svg->Repaint();
        EXPECT_TRUE(QTest::qWaitFor([&] { return svg->IsBadSVG() == p.Bad && (p.Bad || svg->SvgImage()); }, 60000))
            << "bad " << svg->IsBadSVG();
        shown << svg->URL();
    }
    // Ctrl+Z goes back to the file chosen before.
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Undo"), Qt::Key_Z));
    EXPECT_TRUE(QTest::qWaitFor([&] { return svg->URL() == shown[1]; }, 60000)) << svg->URL().toStdString();
}

// A button made into a master from its menu, and the master placed again
// from the master list with a double click: each instance shows the master's
// title and its components under IDs of its own, and offers none of the
// rows that an instance cannot take.
TEST_F(WindowFiguresTest, InstancesOfAMasterTakeItsTitleAndComponentIDsOfTheirOwn)
{
    ASSERT_NE(OpenNewProject(QStringLiteral("Masters.bl"), {QStringLiteral("--platform"), QStringLiteral("web")}), nullptr);
    TBrimComponent *button = DragOnto(QStringLiteral("Button"), QPointF(80, 80));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(ClickToSelect(button));
    ASSERT_TRUE(brim::test::UserClickThroughWindow(View()->viewport(), Qt::RightButton,
                                                   OnView(button, QPointF(button->Width() / 2, button->Height() / 2))));
    QMenu *menu = Window->Menu(QStringLiteral("Pop_coms"));
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 60000));
    QAction *toMaster = Window->Action(QStringLiteral("Act_Master"));
    ASSERT_TRUE(toMaster->isEnabled());
    const QRect entry = menu->actionGeometry(toMaster);
    ASSERT_TRUE(entry.isValid());
    ASSERT_TRUE(brim::test::UserClick(menu, Qt::LeftButton, {}, entry.center()));

    const auto instances = [this] {
        QList<TBrimMaster *> found;
        for (TBrimComponent *c : W()->RootGroup()->Items())
            if (auto *m = dynamic_cast<TBrimMaster *>(c))
                found << m;
        return found;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return instances().size() == 1; }, 60000));
    TBrimDocument *doc = Window->ProjectManager()->Document();
    TBrimMasterPage *master = doc->FindMasterByID(instances().first()->GetMasterID());
    ASSERT_NE(master, nullptr);

    TFrame_MasterDisplay *masters = OpenMasterList(1);
    ASSERT_NE(masters, nullptr);
    const QPoint tile = masters->Lst_Master->visualItemRect(masters->Lst_Master->item(0)).center();
    brim::test::UserClick(masters->Lst_Master->viewport(), Qt::LeftButton, {}, tile);
    brim::test::UserDClick(masters->Lst_Master->viewport(), Qt::LeftButton, {}, tile);
    ASSERT_TRUE(QTest::qWaitFor([&] { return instances().size() == 2; }, 60000));

    QSet<QString> ids;
    int children = 0;
    for (TBrimMaster *m : instances()) {
        EXPECT_EQ(m->GetMasterID(), master->ID());
        EXPECT_EQ(m->MasterName(), master->Title());
        ASSERT_FALSE(m->Items().isEmpty());
        for (TBrimComponent *c : m->Items()) {
            ids << c->ID();
            ++children;
        }
    }
    EXPECT_EQ(ids.size(), children) << "no two instances share a component ID";

    TBrimMaster *second = instances().last();
    ASSERT_TRUE(ClickToSelect(second));
    int offered = 0;
    for (const char *row : {"ExternalURL", "IsCommentCom", "RemarkText", "SizeLocked"}) {
        SCOPED_TRACE(row);
        if (QWidget *editor = RowEditor(QLatin1String(row))) {
            ++offered;
            EXPECT_TRUE(QTest::qWaitFor([editor] { return !editor->isEnabled(); }, 60000));
        }
    }
    EXPECT_GT(offered, 0) << "the panel shows the rows, disabled";
}

} // namespace
