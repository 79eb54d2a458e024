// The mind map opened from the main window with real input: the project
// panel's button and the menu action, editing with keys, closing back into the
// editor with the project tree reloaded.
#include "MainWindowFixture.h"
#include "properties/colors/BrimColorboxs.h"
#include "properties/colors/UBrimColorEditors.h"
#include "properties/colors/UBrimColorSelectors.h"
#include "support/UserInput.h"
#include "app/FormMain.h"
#include "editor/UBrimPageWorker.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxlib/kit/UAppStatus.h"
#include "libs/vxlib/kit/VxAction.h"
#include "mindmap/PresenterMindMap.h"
#include "mindmap/UMindMapContent.h"
#include "mindmap/ViewMindMap.h"
#include "navigation/FrameProjectPanel.h"
#include "navigation/UBrimProjectTree.h"
#include "navigation/UBrimTreeView.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UProjectManager.h"

#include <QDir>
#include <QFile>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QToolButton>
#include <QTest>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace {

using brim::test::MainWindowFixture;

class MainWindowMindMapTest : public MainWindowFixture
{
protected:
    TDiagramWorker *MapWorker() const
    {
        TMindMapPresenter *p = Window->MindMapPresenter();
        return p ? p->MindMapContent() : nullptr;
    }
    static QStringList TitlesBelow(TBrimAbstractNode *ANode)
    {
        QStringList out;
        for (TBrimAbstractNode *c : ANode->NodeItems())
            out << c->Title();
        return out;
    }
};

TEST_F(MainWindowMindMapTest, PanelButtonOpensTheMapAndKeysEditTheProject)
{
    TBrimPageWorker *worker = OpenNewProject(QStringLiteral("mindmap.bl"));
    ASSERT_NE(worker, nullptr);
    TAcrossAction *action = Window->Action(QStringLiteral("Act_MindMap"));
    ASSERT_TRUE(QTest::qWaitFor([action] { return action->isEnabled(); }, 60000));
    EXPECT_FALSE(action->property("unavailable").toBool());
    TVXSpeedButton *button = Window->MainProjectPanel()->Btn_MindMap;
    ASSERT_TRUE(QTest::qWaitFor([button] { return button->isEnabled(); }, 60000));

    TBrimDocument *doc = Window->ProjectManager()->Document();
    const QStringList before = TitlesBelow(doc->MainModule());
    ASSERT_FALSE(before.isEmpty());
    brim::test::UserClick(button, Qt::LeftButton);
    TDiagramWorker *map = MapWorker();
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([map] { return map->isVisible(); }, 60000));
    EXPECT_EQ(AppStatusManager()->AppStatus(), TBrimAppStatus::asSuspend);
    // The map covers the work area.
    EXPECT_GE(Window->MindMapPresenter()->Frame()->width(), 600);

    // Click the first page, add a sibling with Enter and name it.
    TNode *first = map->RootNode()->FItems.first();
    brim::test::UserClick(map->viewport(), Qt::LeftButton, {}, map->mapFromScene(first->Bounds().center()));
    EXPECT_EQ(map->SelectedNode(), first);
    QTest::keyClick(map, Qt::Key_Return);
    for (int i = 0; i < 4; ++i)
        map->NewSiblingTimerTick();
    QLineEdit *edit = map->SelectedNode()->Editor();
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(edit->isVisible());
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("Planned"));
    QTest::keyClick(edit, Qt::Key_Return);
    // Ctrl+C inside the map copies the node, not components on the page.
    QTest::keyClick(map, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(map->ClipboardType(), CtCopyBranch);

    brim::test::UserClick(Window->MindMapPresenter()->Frame()->Btn_Close, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Window->MindMapPresenter() == nullptr; }, 60000));
    EXPECT_EQ(TitlesBelow(doc->MainModule()), before + QStringList{QStringLiteral("Planned")});
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(AppStatusManager()->AppStatus(), TBrimAppStatus::asNormal);
    EXPECT_FALSE(Window->IsActionListSuspended());
    EXPECT_NE(Window->PageWorker()->CurrentPage(), nullptr);
}

TEST_F(MainWindowMindMapTest, MenuActionOpensTheMapAndEscapeClosesItUnchanged)
{
    ASSERT_NE(OpenNewProject(QStringLiteral("mindmap2.bl")), nullptr);
    TBrimDocument *doc = Window->ProjectManager()->Document();
    doc->SetIsModified(false);
    TAcrossAction *action = Window->Action(QStringLiteral("Act_MindMap"));
    ASSERT_TRUE(QTest::qWaitFor([action] { return action->isEnabled(); }, 60000));
    action->trigger();
    TDiagramWorker *map = MapWorker();
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([map] { return map->isVisible(); }, 60000));
    map->setFocus();
    brim::test::UserClick(map->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    QTest::keyClick(map, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Window->MindMapPresenter() == nullptr; }, 60000));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(AppStatusManager()->AppStatus(), TBrimAppStatus::asNormal);
}

// A node is renamed from its menu (as with F2), and the page the project
// takes the new title from shows as changed in the project tree.
TEST_F(MainWindowMindMapTest, RenameFromTheNodeMenuMarksThePageChangedInTheTree)
{
    ASSERT_NE(OpenNewProject(QStringLiteral("mindmap-rename.bl")), nullptr);
    TBrimDocument *doc = Window->ProjectManager()->Document();
    doc->SetIsModified(false);
    TVXSpeedButton *button = Window->MainProjectPanel()->Btn_MindMap;
    ASSERT_TRUE(QTest::qWaitFor([button] { return button->isEnabled(); }, 60000));
    brim::test::UserClick(button, Qt::LeftButton);
    TDiagramWorker *map = MapWorker();
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([map] { return map->isVisible(); }, 60000));
    TNode *first = map->RootNode()->FItems.first();
    const QString pageID = first->FPageID;
    // The renamed page is the one open in the editor: the status bar names it.
    ASSERT_NE(Window->PageWorker(), nullptr);
    ASSERT_NE(Window->PageWorker()->CurrentPage(), nullptr);
    ASSERT_EQ(Window->PageWorker()->CurrentPage()->ID(), pageID);
    auto *status = Window->findChild<QLabel *>(QStringLiteral("Lab_PageWokeStatus"));
    ASSERT_NE(status, nullptr);
    const QString oldTitle = first->Title();
    ASSERT_TRUE(status->text().contains(oldTitle)) << status->text().toStdString();
    const QPoint at = map->mapFromScene(first->Bounds().center());
    ASSERT_TRUE(brim::test::UserClickThroughWindow(map->viewport(), Qt::RightButton, at));
    QMenu *menu = Window->MindMapPresenter()->Frame()->PopupMenu1;
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 60000));
    QAction *rename = Window->MindMapPresenter()->Frame()->Act_Rename;
    ASSERT_TRUE(menu->actions().contains(rename));
    ASSERT_TRUE(rename->isEnabled());
    const QRect r = menu->actionGeometry(rename);
    QTest::mouseMove(menu, r.center());
    brim::test::UserClick(menu, Qt::LeftButton, {}, r.center());
    QLineEdit *edit = first->Editor();
    ASSERT_TRUE(edit && QTest::qWaitFor([edit] { return edit->isVisible(); }, 60000));
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Welcome"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(first->Title(), QStringLiteral("Welcome"));

    brim::test::UserClick(Window->MindMapPresenter()->Frame()->Btn_Close, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Window->MindMapPresenter() == nullptr; }, 60000));
    TBrimAbstractNode *page = doc->FindNodeByID(pageID);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Title(), QStringLiteral("Welcome"));
    EXPECT_TRUE(doc->IsModified());
    auto *tree = dynamic_cast<TBrimProjectTree *>(Window->ProjectManager()->Display());
    ASSERT_NE(tree, nullptr);
    TBrimTreeViewItem *item = tree->FindTreeViewItem(page);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Text(), QStringLiteral("Welcome"));
    EXPECT_TRUE(item->IsModified()) << "the tree marks the renamed page changed";
    // The status bar names the page by its new title at once, not after the next save.
    EXPECT_TRUE(status->isVisible());
    EXPECT_TRUE(status->text().contains(QStringLiteral("Welcome"))) << status->text().toStdString();
    EXPECT_FALSE(status->text().contains(oldTitle)) << status->text().toStdString();
}

// The map's tool bar speaks words: no caption is a program name such as
// "BackColor" (capitals inside one word).
TEST_F(MainWindowMindMapTest, ToolBarCaptionsAreWordsNotNames)
{
    ASSERT_NE(OpenNewProject(QStringLiteral("mindmap3.bl")), nullptr);
    TVXSpeedButton *button = Window->MainProjectPanel()->Btn_MindMap;
    ASSERT_TRUE(QTest::qWaitFor([button] { return button->isEnabled(); }, 60000));
    brim::test::UserClick(button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return MapWorker() && MapWorker()->isVisible(); }, 60000));
    QWidget *frame = Window->MindMapPresenter()->Frame();
    const QRegularExpression name(QStringLiteral("\\b[A-Za-z][a-z]+[A-Z][A-Za-z]*\\b"));
    QStringList names;
    int captions = 0;
    for (QWidget *w : frame->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        QString text;
        if (auto *l = qobject_cast<QLabel *>(w))
            text = l->text();
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            text = b->text();
        if (text.isEmpty())
            continue;
        ++captions;
        if (name.match(text).hasMatch())
            names << w->objectName() + QStringLiteral(": ") + text;
    }
    EXPECT_GE(captions, 3);
    EXPECT_TRUE(names.isEmpty()) << names.join(QLatin1Char('\n')).toStdString();
    QTest::keyClick(MapWorker(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Window->MindMapPresenter() == nullptr; }, 60000));
}

// Closing the map keeps the theme and the gradient chosen in its tool bar for
// the next map; the background picked there belongs to this map alone.
TEST_F(MainWindowMindMapTest, ClosingKeepsThemeAndGradientButNotThePickedBackground)
{
    ASSERT_NE(OpenNewProject(QStringLiteral("mindmap6.bl")), nullptr);
    GetAppOption()->MindMap = TMindMapData();
    TVXSpeedButton *button = Window->MainProjectPanel()->Btn_MindMap;
    ASSERT_TRUE(QTest::qWaitFor([button] { return button->isEnabled(); }, 60000));
    brim::test::UserClick(button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return MapWorker() && MapWorker()->isVisible(); }, 60000));
    TFrame_MindMap *frame = Window->MindMapPresenter()->Frame();

    // Blue to Green with the keyboard on the theme box, the gradient ticked,
    // then a red background from the colour box.
    ASSERT_TRUE(frame->Cmb_Theme->isVisible());
    EXPECT_EQ(frame->Cmb_Theme->currentText(), QStringLiteral("Blue"));
    brim::test::UserClick(frame->Chk_Gradient, Qt::LeftButton);
    ASSERT_TRUE(frame->Chk_Gradient->isChecked());
    frame->Cmb_Theme->setFocus();
    QTest::keyClick(frame->Cmb_Theme, Qt::Key_Down);
    EXPECT_EQ(frame->Cmb_Theme->currentText(), QStringLiteral("Green"));
    EXPECT_EQ(MapWorker()->RootNode()->Style().ModulColor, 0xFF73BF76u);
    ASSERT_TRUE(PickPaletteColour(frame->Color_background, 0xFFFF0000u));
    EXPECT_EQ(MapWorker()->BackgroundColor(), 0xFFFF0000u);
    // The popup offers gradients under its fixed fill-kind texts.
    {
        TVxComboColorBox *box = frame->Color_background;
        ASSERT_TRUE(box->IsPopupShown());
        auto *kind = box->PopupPanel()->findChild<QLabel *>(QStringLiteral("FillKindLabel"));
        ASSERT_NE(kind, nullptr);
        EXPECT_TRUE(kind->isVisible());
        EXPECT_EQ(kind->text(), QStringLiteral("填充类型"));
        ASSERT_TRUE(box->FillKindChooser()->isVisible());
        ASSERT_EQ(box->FillKindChooser()->count(), 2);
        EXPECT_EQ(box->FillKindChooser()->itemText(0), QStringLiteral("实心"));
        EXPECT_EQ(box->FillKindChooser()->itemText(1), QStringLiteral("线性渐变"));
    }

    brim::test::UserClick(frame->Btn_Close, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Window->MindMapPresenter() == nullptr; }, 60000));
    EXPECT_EQ(GetAppOption()->MindMap.Theme, QStringLiteral("wtGreen"));
    EXPECT_TRUE(GetAppOption()->MindMap.IsNodeGradient);
    EXPECT_EQ(GetAppOption()->MindMap.BackgroundColor, 0u);

    // The next map opens green with gradients, on white.
    brim::test::UserClick(button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return MapWorker() && MapWorker()->isVisible(); }, 60000));
    frame = Window->MindMapPresenter()->Frame();
    EXPECT_EQ(frame->Cmb_Theme->currentText(), QStringLiteral("Green"));
    EXPECT_TRUE(frame->Chk_Gradient->isChecked());
    EXPECT_EQ(MapWorker()->RootNode()->Style().ModulColor, 0xFF73BF76u);
    EXPECT_TRUE(MapWorker()->RootNode()->Style().IsGradient);
    EXPECT_EQ(MapWorker()->BackgroundColor(), 0xFFFFFFFFu);
    QTest::keyClick(MapWorker(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Window->MindMapPresenter() == nullptr; }, 60000));
}

// A page hidden with the panel's button stays listed (greyed) in the project
// tree after the map applied a change, as the file keeps it.
TEST_F(MainWindowMindMapTest, HiddenPagesStayInTheTreeAfterTheMapApplies)
{
    ASSERT_NE(OpenNewProject(QStringLiteral("mindmap-hidden.bl")), nullptr);
    TBrimDocument *doc = Window->ProjectManager()->Document();
    auto *tree = dynamic_cast<TBrimProjectTree *>(Window->ProjectManager()->Display());
    ASSERT_NE(tree, nullptr);
    TBrimPage *hidden = tree->CreateNewPage(cpAfter, cnpNotOpenNewPage);
    ASSERT_NE(hidden, nullptr);
    hidden->SetTitle(QStringLiteral("Draft"));
    TBrimTreeViewItem *row = tree->FindTreeViewItem(hidden);
    ASSERT_NE(row, nullptr);
    brim::test::UserClick(tree->viewport(), Qt::LeftButton, {}, tree->ItemRect(row).center());
    TVXSpeedButton *hide = Window->MainProjectPanel()->Btn_HideNode;
    ASSERT_TRUE(QTest::qWaitFor([hide] { return hide->isVisible() && hide->isEnabled(); }, 60000));
    brim::test::UserClick(hide, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([hidden] { return !hidden->IsShowNode(); }, 60000));
    const auto listed = [&] {
        TBrimTreeViewItem *item = tree->FindTreeViewItem(hidden);
        return item && item->IsVisible() && !tree->ItemRect(item).isEmpty();
    };
    ASSERT_TRUE(listed()) << "a hidden page is listed before the map";

    TAcrossAction *action = Window->Action(QStringLiteral("Act_MindMap"));
    ASSERT_TRUE(QTest::qWaitFor([action] { return action->isEnabled(); }, 60000));
    brim::test::UserClick(Window->MainProjectPanel()->Btn_MindMap, Qt::LeftButton);
    TDiagramWorker *map = MapWorker();
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([map] { return map->isVisible(); }, 60000));
    TNode *first = map->RootNode()->FItems.first();
    brim::test::UserClick(map->viewport(), Qt::LeftButton, {}, map->mapFromScene(first->Bounds().center()));
    QTest::keyClick(map, Qt::Key_Return);
    for (int i = 0; i < 4; ++i)
        map->NewSiblingTimerTick();
    QLineEdit *edit = map->SelectedNode()->Editor();
    ASSERT_NE(edit, nullptr);
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("Next"));
    QTest::keyClick(edit, Qt::Key_Return);
    brim::test::UserClick(Window->MindMapPresenter()->Frame()->Btn_Close, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Window->MindMapPresenter() == nullptr; }, 60000));
    ASSERT_TRUE(doc->IsModified()) << "the map was applied";

    EXPECT_TRUE(listed()) << "the hidden page is still in the tree";
    EXPECT_FALSE(hidden->IsShowNode());
}

// The map's background box offers gradients: "线性渐变" chosen in its popup
// makes a gradient that starts at the colour shown; a colour chosen with the
// end point selected changes the end colour only, with the start point the
// start colour only; an angle typed as 4000 is cut to 400 and shown as
// "360", 45 is taken as typed; the two ends stay at 0 and 1.
TEST_F(MainWindowMindMapTest, TheBackgroundBoxEditsAGradientsEndsAndAngle)
{
    ShowWindow();
    ASSERT_NE(OpenNewProject(QStringLiteral("mindmap5.bl")), nullptr);
    Window->activateWindow();
    static_cast<void>(QTest::qWaitForWindowActive(Window.get()));
    TVXSpeedButton *open = Window->MainProjectPanel()->Btn_MindMap;
    ASSERT_TRUE(QTest::qWaitFor([open] { return open->isEnabled(); }, 60000));
    brim::test::UserClick(open, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return MapWorker() && MapWorker()->isVisible(); }, 60000));
    TVxComboColorBox *box = Window->MindMapPresenter()->Frame()->Color_background;
    ASSERT_TRUE(QTest::qWaitFor([box] { return brim::test::IsUserClickable(box); }, 60000))
        << brim::test::WhyUnclickable(box).toStdString();
    const quint32 shown = box->Color();
    ASSERT_TRUE(brim::test::UserClick(box));
    ASSERT_TRUE(QTest::qWaitFor([box] { return box->IsPopupShown(); }, 60000));

    // The fill kind, chosen from its list with the keys.
    QComboBox *kind = box->FillKindChooser();
    ASSERT_TRUE(kind->isVisible());
    ASSERT_EQ(kind->count(), 2);
    EXPECT_EQ(kind->itemText(0), QStringLiteral("实心"));
    EXPECT_EQ(kind->itemText(1), QStringLiteral("线性渐变"));
    ASSERT_TRUE(brim::test::UserClick(kind));
    ASSERT_TRUE(QTest::qWaitFor([kind] { return kind->view()->isVisible(); }, 60000));
    QTest::keyClick(kind->view(), Qt::Key_Down);
    QTest::keyClick(kind->view(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([box] { return box->FillKind() == ftGradient; }, 60000));
    TGradientWorker *editor = box->GradientWorker();
    ASSERT_TRUE(QTest::qWaitFor([editor] { return editor->isVisible(); }, 60000));
    EXPECT_TRUE(editor->IsStartPointSelected());
    EXPECT_EQ(box->Gradient().Color, shown) << std::hex << box->Gradient().Color;

    // A palette colour clicked with one end point selected.
    const auto paletteBlock = [box](quint32 AColour) {
        for (TColorBlock *b : box->Palette()->Items())
            if (b->Color() == AlphaColorToColor(AColour))
                return b;
        return static_cast<TColorBlock *>(nullptr);
    };
    TControlPoint *start = editor->Tracker()->StartPoint();
    TControlPoint *stop = editor->Tracker()->StopPoint();
    struct
    {
        TControlPoint *Point;
        QPoint At; // on the part of the point the tracker shows
        quint32 Colour;
    } const picks[] = {{stop, QPoint(2, 8), 0xFFFF0000u}, {start, QPoint(7, 8), 0xFF0000FFu}};
    quint32 startColour = shown, endColour = box->Gradient().Color1;
    for (const auto &p : picks) {
        SCOPED_TRACE(p.Point == stop ? "end point" : "start point");
        ASSERT_TRUE(brim::test::UserClick(p.Point, Qt::LeftButton, {}, p.At));
        ASSERT_TRUE(QTest::qWaitFor([&] { return p.Point->Selected(); }, 60000));
        TColorBlock *block = paletteBlock(p.Colour);
        ASSERT_NE(block, nullptr);
        // A palette colour has no alpha of its own: it takes the one the
        // alpha field shows for the point (a new end point's colour is 0).
        const int percent = box->AlphaWorker()->Edit()->text().toInt();
        EXPECT_EQ(percent, p.Point == stop ? 0 : 100);
        ASSERT_TRUE(brim::test::UserClick(block));
        (p.Point == stop ? endColour : startColour) =
            (p.Colour & 0xFFFFFFu) | (quint32(std::lround(percent / 100.0 * 255)) << 24);
        EXPECT_TRUE(QTest::qWaitFor([&] { return box->Gradient().Color == startColour && box->Gradient().Color1 == endColour; }, 60000))
            << std::hex << box->Gradient().Color << " to " << box->Gradient().Color1;
        EXPECT_EQ(box->FillKind(), ftGradient);
    }

    // The angle, typed and committed with Enter.
    QLineEdit *angle = editor->AngleEdit();
    const struct
    {
        const char *Typed;
        const char *Shown;
        int Angle;
    } angles[] = {{"4000", "360", 360}, {"45", "45", 45}};
    for (const auto &a : angles) {
        SCOPED_TRACE(a.Typed);
        ASSERT_TRUE(brim::test::UserClick(angle));
        angle->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(angle, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(angle, QLatin1String(a.Typed));
        QTest::keyClick(angle, Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return box->Gradient().Angle == a.Angle; }, 60000)) << box->Gradient().Angle;
        EXPECT_EQ(angle->text(), QLatin1String(a.Shown));
        EXPECT_EQ(box->Gradient().Color, startColour);
        EXPECT_EQ(box->Gradient().Color1, endColour);
    }
    EXPECT_FLOAT_EQ(box->Gradient().ColorRatio, 0.0f);
    EXPECT_FLOAT_EQ(box->Gradient().ColorRatio1, 1.0f);
    box->Close(true);
}

} // namespace

namespace {

// The suspended status belongs to the program: a map freed with its window
// must not leave the next window's menus and keys switched off.
TEST_F(MainWindowMindMapTest, AWindowFreedWithTheMapOpenLeavesTheProgramNormal)
{
    ASSERT_NE(OpenNewProject(QStringLiteral("mindmap3.bl")), nullptr);
    TAcrossAction *action = Window->Action(QStringLiteral("Act_MindMap"));
    ASSERT_TRUE(QTest::qWaitFor([action] { return action->isEnabled(); }, 60000));
    action->trigger();
    ASSERT_NE(MapWorker(), nullptr);
    ASSERT_EQ(AppStatusManager()->AppStatus(), TBrimAppStatus::asSuspend);
    Window->ProjectManager()->Document()->SetIsModified(false);
    Window.reset();
    EXPECT_EQ(AppStatusManager()->AppStatus(), TBrimAppStatus::asNormal);
}

} // namespace

namespace {

// Error reports of the mind map, recorded instead of posted.
class TMindMapReportsUI : public TProjectSilentUserInterface
{
public:
    void SubmitErrorReport(const QString &AMethod, const QString &AData) override
    {
        Reports << AMethod + QStringLiteral(": ") + AData;
    }
    QStringList Reports;
};

// The export button with a file the program cannot write: an error report
// names the export, and the map tells its message and stays open.
TEST_F(MainWindowMindMapTest, AFailedExportSubmitsItsReportAndTellsItsMessage)
{
    auto ui = std::make_shared<TMindMapReportsUI>();
    UseProjectUI(ui);
    ASSERT_NE(OpenNewProject(QStringLiteral("mindmap4.bl")), nullptr);
    TVXSpeedButton *button = Window->MainProjectPanel()->Btn_MindMap;
    ASSERT_TRUE(QTest::qWaitFor([button] { return button->isEnabled(); }, 60000));
    brim::test::UserClick(button, Qt::LeftButton);
    TMindMapPresenter *presenter = Window->MindMapPresenter();
    ASSERT_NE(presenter, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([this] { return MapWorker() && MapWorker()->isVisible(); }, 60000));
    QStringList shown;
    presenter->Frame()->ErrorSink = [&shown](const QString &AText) { shown << AText; };
    const QString target = Dir.filePath(QStringLiteral("no-such-folder/map.png"));
    presenter->AskExportFileName = [target](const QString &) { return target; };

    brim::test::UserClick(presenter->Frame()->Btn_ExportBitmap, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&shown] { return !shown.isEmpty(); }, 60000));
    // What failed: the file and the system's reason, not a program holding the file.
    const QString message = MessageStrs[msgExportFail] + QLatin1Char('\n') + QDir::toNativeSeparators(target)
                            + QLatin1Char('\n') + QString::fromLocal8Bit(std::strerror(ENOENT));
    EXPECT_EQ(shown, QStringList{message});
    EXPECT_EQ(ui->Reports, QStringList{QStringLiteral("TDiagramWorker.ExportImage: ") + message});
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(Window->MindMapPresenter(), presenter);
}

} // namespace
