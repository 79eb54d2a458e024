// Interactions made in the main window: a link point dropped on another
// component asks for trigger and command, the interaction tab shows the
// result, and the preview plays it.
#include "MainWindowFixture.h"
#include "support/UserInput.h"
#include "app/FormMain.h"
#include "app/UPreviewControllerIntf.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UUndo.h"
#include "editor/tools/UBrimLinkDragManager.h"
#include "editor/tools/UBrimLinks.h"
#include "interactions/UBrimAniClock.h"
#include "interactions/UBrimInteractiveCmdFactory.h"
#include "interactions/runtime/UBrimInteractiveWorker.h"
#include "navigation/UBrimProjectTree.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "interactions/UBrimLinksData.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UProjectManager.h"
#include "preview/UBrimPreviewController.h"
#include "properties/FormInteractionSet.h"
#include "properties/FrameInteractivePanel.h"
#include "properties/FramePropNavigateBar.h"
#include "properties/UPageLinkPanel.h"
#include "properties/UBrimPropConsts.h"
#include "properties/UInteractiveCmdFrames.h"
#include "properties/UPropPanelContainer.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <QDir>
#include <QLabel>
#include <QGraphicsView>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QToolButton>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <gtest/gtest.h>
#include "vx/VxWait.h"

namespace {

class MainWindowInteractionTest : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        RegisterPreviewControllerFactory(&CreateBrimPreviewController);
        AniClock().SetVirtual(true);
        // As the start-up does: the preview plays interactions through it.
        InstallInteractionRuntime();
        GetAppOption()->IsRightPanelVisible = true;
        GetAppOption()->Worker.IsShowComInteractiveTargetFlag = true;
        GetAppOption()->Worker.InteractiveCmdName.Clear();
        ShowWindow(1400, 860);
        W = OpenNewProject(QStringLiteral("Interactions.bl"));
        ASSERT_NE(W, nullptr);
        Shape = Window->InsertComFromLibrary(QStringLiteral("Shape"), false, 300, 200);
        ASSERT_NE(Shape, nullptr);
        Button = Window->InsertComFromLibrary(QStringLiteral("Button"), true, 20, 20);
        ASSERT_NE(Button, nullptr);
        BRIM_WAIT_TRUE(!W->LinkDragButtonbarList().isEmpty() && W->LinkDragButtonbarList().first()->isVisible(), 10000);
        // The picker answered with real clicks: the command asked for ("Move"), then OK.
        TInteractiveTargetComSelector::RunDialog = [this](TFrm_InteractionSet *ADlg) {
            ADlg->show();
            QListWidget *cmds = ADlg->Lst_Command;
            OfferedEvents.clear();
            for (int i = 0; i < ADlg->lst_Event->count(); ++i)
                OfferedEvents << ADlg->lst_Event->item(i)->data(Qt::UserRole + 1).toString();
            Offered.clear();
            for (int i = 0; i < cmds->count(); ++i) {
                const QString name = cmds->item(i)->data(Qt::UserRole + 1).toString();
                Offered << name;
                if (name == Pick) {
                    cmds->scrollToItem(cmds->item(i));
                    brim::test::UserClick(cmds->viewport(), Qt::LeftButton, {},
                                          cmds->visualItemRect(cmds->item(i)).center());
                }
            }
            brim::test::UserClick(ADlg->ButtonOK(), Qt::LeftButton);
            return ADlg->result();
        };
    }
    QString Pick = InteractiveCmdNames::Move;
    QStringList Offered;
    QStringList OfferedEvents;
    void TearDown() override
    {
        TInteractiveTargetComSelector::RunDialog = nullptr;
        if (Window && Window->PreviewController() && Window->PreviewController()->IsStarted())
            Window->StopPreview();
        MainWindowFixture::TearDown();
        RegisterPreviewControllerFactory({});
        RegisterInteractionStarter({});
        AniClock().SetVirtual(false);
        GetAppOption()->RestoreDefaultOption(opRestoreDefault);
    }
    QGraphicsView *View() const { return W->scene()->views().first(); }
    QPoint ViewPointOf(TBrimComponent *ACom) const
    {
        return View()->mapFromScene(ACom->LocalToAbsolute(QPointF(ACom->Width() / 2, ACom->Height() / 2)));
    }
    void DragLinkPointOnto(TBrimComponent *ATarget)
    {
        TBrimLinkDragButton *btn = W->LinkDragButtonbarList().first()->DragBtn();
        const QPoint press = View()->mapFromScene(btn->LocalToAbsolute(QPointF(6.5, 6.5)));
        const QPoint drop = View()->viewport()->mapTo(Window.get(), ViewPointOf(ATarget));
        brim::test::UserPress(View()->viewport(), Qt::LeftButton, {}, press);
        QTest::mouseMove(Window.get(), drop);
        brim::test::UserRelease(Window.get(), Qt::LeftButton, {}, drop);
    }

    // F5 with nothing selected. The preview loads the page again: its
    // components are new ones, looked up by their IDs.
    void StartPreview()
    {
        const QString shapeID = Shape->ID(), buttonID = Button->ID();
        W->RootGroup()->SelNone(true);
        ASSERT_NE(StartPreviewWithF5(View()), nullptr);
        Shape = W->RootGroup()->GetComByID(shapeID, true);
        Button = W->RootGroup()->GetComByID(buttonID, true);
        ASSERT_TRUE(Shape && Button);
    }
    // A click on the button in the preview, then the animation clock until
    // the shape has moved by 200 (or a while has gone by).
    void ClickButtonAndPlay(float AStartX)
    {
        brim::test::UserClick(View()->viewport(), Qt::LeftButton, {}, ViewPointOf(Button));
        for (int i = 0; i < 20 && Shape->Position().x() < AStartX + 199; ++i) {
            AniClock().Advance(200);
            QApplication::processEvents();
        }
    }

    // The button's click moves the shape; its link, taken by a right click
    // only, opens ATarget, a new page.
    void ClickMovesShapeRightClickOpens(TBrimPage *&ATarget)
    {
        DragLinkPointOnto(Shape);
        BRIM_WAIT_TRUE(Window->PropPanelContainer()->InteractivePanel()->Lst_Commands->count() == 1, 10000);
        auto *tree = dynamic_cast<TBrimProjectTree *>(Window->ProjectManager()->Display());
        ASSERT_TRUE(tree);
        ATarget = tree->CreateNewPage(cpAfter, cnpNotOpenNewPage);
        ASSERT_TRUE(ATarget);
        Button->LinkList()->Items[0]->SetTargetPageID(ATarget->ID());
        Button->LinkList()->SetEventType(AtRightClick);
        W->CurrentPage()->SetIsModified(true);
    }

    TBrimPageWorker *W = nullptr;
    TBrimComponent *Shape = nullptr;
    TBrimComponent *Button = nullptr;
};

TEST_F(MainWindowInteractionTest, DroppingALinkPointOnAComponentAddsAClickMoveThatThePreviewPlays)
{
    const int stepsBefore = W->UndoManager()->CurrentPage()->Header();
    DragLinkPointOnto(Shape);
    TBrimPropPanelContainer *props = Window->PropPanelContainer();
    BRIM_WAIT_TRUE(props->InteractivePanel()->Lst_Commands->count() == 1, 10000);
    TFrame_InteractivePanel *panel = props->InteractivePanel();
    EXPECT_EQ(props->CurrentTab(), PtInteraction);
    EXPECT_EQ(props->SwitchBar()->PropType(), PtInteraction) << "the bar marks the tab shown";
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->Lst_Targets->item(0)->text(), Shape->Caption());
    EXPECT_EQ(panel->Lst_Commands->item(0)->text(), TInteractiveCommandFactory::GetTitle(InteractiveCmdNames::Move));
    ASSERT_NE(panel->ParamPanel(), nullptr);
    // The move's animation settings show under their title.
    const QList<QLabel *> labels = panel->ParamPanel()->findChildren<QLabel *>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const QLabel *ALabel) {
        return ALabel->isVisible() && ALabel->text() == MessageStrs[msgAni];
    }));
    EXPECT_EQ(W->UndoManager()->CurrentPage()->Header(), stepsBefore + 1);
    QDir().mkpath(QStringLiteral(BRIM_SCREENSHOT_DIR));
    Window->grab().save(QStringLiteral(BRIM_SCREENSHOT_DIR "/interaction-tab.png"));

    // F5, a click on the button in the preview: the shape moves by 200.
    const float startX = Shape->Position().x();
    const QString buttonID = Button->ID();
    ASSERT_NO_FATAL_FAILURE(StartPreview());
    ASSERT_NE(Button->EntryList()->Items[0]->Data.GetEvent(QStringLiteral("atClick")), nullptr)
        << "the preview shows the page with its new interaction";
    ClickButtonAndPlay(startX);
    EXPECT_NEAR(Shape->Position().x(), startX + 200, 1);
    QTest::keyClick(View(), Qt::Key_Escape);
    BRIM_WAIT_TRUE(!Window->PreviewController(), 10000);
    Button = W->RootGroup()->GetComByID(buttonID, true);
    ASSERT_NE(Button, nullptr);

    // Undo takes the interaction away again and the tab follows.
    W->UndoManager()->Undo();
    EXPECT_EQ(Button->EntryList()->Items[0]->Data.GetEvent(QStringLiteral("atClick")), nullptr);
}

// Each link row of the property area carries its own link point: dragged
// onto a component on the page, the row's point adds the interaction of that
// row's link, through the same picker.
TEST_F(MainWindowInteractionTest, ALinkRowsPointDroppedOnAComponentAddsItsInteraction)
{
    TBrimPropPanelContainer *props = Window->PropPanelContainer();
    brim::test::UserClick(props->SwitchBar()->Rect_Interactive, Qt::LeftButton);
    TLinkListBox *list = props->LinkListBox();
    BRIM_WAIT_TRUE(list->isVisible() && list->count() == 1 && list->LinkDragButtons().size() == 1, 10000);
    TBrimLinkDragButton *btn = list->LinkDragButtons().first();
    EXPECT_EQ(btn->Link(), Button->LinkList()->Items[0]);
    QGraphicsView *host = btn->scene()->views().first();
    BRIM_WAIT_TRUE(host->isVisible(), 10000);
    const QPoint press = host->mapFromScene(btn->LocalToAbsolute(QPointF(10, 10)));
    const QPoint drop = View()->viewport()->mapTo(Window.get(), ViewPointOf(Shape));
    brim::test::UserPress(host->viewport(), Qt::LeftButton, {}, press);
    ASSERT_TRUE(Window->LinkDragManager()->IsDragging());
    QTest::mouseMove(Window.get(), drop);
    brim::test::UserRelease(Window.get(), Qt::LeftButton, {}, drop);
    BRIM_WAIT_TRUE(props->InteractivePanel()->Lst_Commands->count() == 1, 10000);
    EXPECT_TRUE(Offered.contains(InteractiveCmdNames::Move)) << Offered.join(u',').toStdString();
    const TInteractiveEvent *event = Button->EntryList()->Items[0]->Data.GetEvent(QStringLiteral("atClick"));
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->BehaviourItems[0]->TargetItems[0]->TargetID, Shape->ID());
}

// A switch speaks of its own state (On, Off), but matched as a target it
// takes the common events: the picker offers the button's click events.
TEST_F(MainWindowInteractionTest, ASwitchAsTargetTakesTheCommonEvents)
{
    TBrimComponent *toggle = Window->InsertComFromLibrary(QStringLiteral("Switch"), false, 300, 420);
    ASSERT_NE(toggle, nullptr);
    brim::test::UserClick(View()->viewport(), Qt::LeftButton, {}, ViewPointOf(Button));
    BRIM_WAIT_TRUE(W->RootGroup()->SelItems() == QList<TBrimComponent *>{Button}
                       && !W->LinkDragButtonbarList().isEmpty() && W->LinkDragButtonbarList().first()->isVisible(),
                   10000);
    DragLinkPointOnto(toggle);
    EXPECT_EQ(OfferedEvents, (QStringList{QStringLiteral("atClick"), QStringLiteral("atRightClick"),
                                          QStringLiteral("atDoubleClick"), QStringLiteral("atLoad")}));
    BRIM_WAIT_TRUE(Window->PropPanelContainer()->InteractivePanel()->Lst_Commands->count() == 1, 10000);
    EXPECT_NE(Button->EntryList()->Items[0]->Data.GetEvent(QStringLiteral("atClick")), nullptr);
}

// A page link that waits for a right click takes only that: a plain click
// still runs the button's interaction, and the right click opens the page.
TEST_F(MainWindowInteractionTest, AClickInteractionRunsBesideALinkThatWaitsForARightClick)
{
    TBrimPage *home = W->CurrentPage();
    TBrimPage *other = nullptr;
    ASSERT_NO_FATAL_FAILURE(ClickMovesShapeRightClickOpens(other));

    const float startX = Shape->Position().x();
    ASSERT_NO_FATAL_FAILURE(StartPreview());
    ClickButtonAndPlay(startX);
    EXPECT_NEAR(Shape->Position().x(), startX + 200, 1) << "the click's interaction runs";
    EXPECT_EQ(W->CurrentPage(), home);

    brim::test::UserClick(View()->viewport(), Qt::RightButton, {}, ViewPointOf(Button));
    for (int i = 0; i < 20 && W->CurrentPage() != other; ++i) {
        AniClock().Advance(100);
        QApplication::processEvents();
    }
    EXPECT_EQ(W->CurrentPage(), other) << "the right click follows the link";
}

// Following a link while the click's move still plays ends the move before
// the next page is shown: nothing of the page left behind plays on.
TEST_F(MainWindowInteractionTest, FollowingALinkWhileAMovePlaysEndsTheMoveFirst)
{
    TBrimPage *other = nullptr;
    ASSERT_NO_FATAL_FAILURE(ClickMovesShapeRightClickOpens(other));

    const float startX = Shape->Position().x();
    ASSERT_NO_FATAL_FAILURE(StartPreview());
    brim::test::UserClick(View()->viewport(), Qt::LeftButton, {}, ViewPointOf(Button));
    // The clock moves a little: the move has begun and is far from its end.
    BRIM_WAIT_TRUE((AniClock().Advance(5), InteractiveManager().State() == wsRunning), 10000);
    for (int i = 0; i < 20 && Shape->Position().x() <= startX; ++i) {
        AniClock().Advance(20);
        QApplication::processEvents();
    }
    ASSERT_GT(Shape->Position().x(), startX);
    ASSERT_LT(Shape->Position().x(), startX + 199);
    ASSERT_EQ(InteractiveManager().State(), wsRunning);

    brim::test::UserClick(View()->viewport(), Qt::RightButton, {}, ViewPointOf(Button));
    // Looked at as soon as the next page shows, before the clock could end the move.
    BRIM_WAIT_TRUE(W->CurrentPage() == other || (AniClock().Advance(10), false), 10000);
    EXPECT_NE(InteractiveManager().State(), wsRunning) << "the move of the page left behind plays on";
}

// "Terminate" is authored like any other command: the picker offers it for
// the target, the interaction tab shows it without an editor of its own and
// without automatic recovery, and the "+" menu offers it for a target.
TEST_F(MainWindowInteractionTest, TerminateIsOfferedAndAddedLikeAnyOtherCommand)
{
    Pick = InteractiveCmdNames::Terminate;
    DragLinkPointOnto(Shape);
    EXPECT_TRUE(Offered.contains(InteractiveCmdNames::Terminate)) << Offered.join(u',').toStdString();
    TBrimPropPanelContainer *props = Window->PropPanelContainer();
    TFrame_InteractivePanel *panel = props->InteractivePanel();
    BRIM_WAIT_TRUE(panel->Lst_Commands->count() == 1, 10000);
    EXPECT_EQ(panel->Lst_Commands->item(0)->text(), TInteractiveCommandFactory::GetTitle(InteractiveCmdNames::Terminate));
    EXPECT_EQ(panel->ParamPanel(), nullptr);
    EXPECT_FALSE(panel->Btn_AutoRecovery->isEnabled());
    // It acts directly: its animation setting says so.
    const TInteractiveEvent *event = Button->EntryList()->Items[0]->Data.GetEvent(QStringLiteral("atClick"));
    ASSERT_NE(event, nullptr);
    const TInteractiveCommand *cmd = event->BehaviourItems[0]->TargetItems[0]->CommandItems[0];
    EXPECT_EQ(cmd->CmdName, InteractiveCmdNames::Terminate);
    EXPECT_EQ(cmd->GetValue(QStringLiteral("AniInterpolation")).toInt(), 0);

    // The "+" menu of the target offers it too.
    ASSERT_TRUE(brim::test::UserClick(panel->Btn_Add_Cmd));
    BRIM_WAIT_TRUE(panel->Pop_CmdItems->isVisible(), 10000);
    QStringList titles;
    for (QAction *a : panel->Pop_CmdItems->actions())
        titles << a->text();
    EXPECT_TRUE(titles.contains(TInteractiveCommandFactory::GetTitle(InteractiveCmdNames::Terminate)))
        << titles.join(u',').toStdString();
    panel->Pop_CmdItems->hide();
}

// An edit made in the interaction tab, through its own menu, makes Save and
// Undo available at once, without a click on the canvas first.
TEST_F(MainWindowInteractionTest, AnEditInTheInteractionTabEnablesSaveAndUndo)
{
    DragLinkPointOnto(Shape);
    TBrimPropPanelContainer *props = Window->PropPanelContainer();
    BRIM_WAIT_TRUE(props->InteractivePanel()->Lst_Commands->count() == 1, 10000);
    const QString buttonID = Button->ID();
    const QString file = Window->ProjectManager()->FileName();
    ASSERT_TRUE(Window->ProjectManager()->Save());
    // Opened again: nothing to save, nothing to undo.
    ASSERT_TRUE(Window->CloseProject(true));
    ASSERT_TRUE(Window->OpenProjectFromFile(file, true));
    W = Window->PageWorker();
    ASSERT_NE(W, nullptr);
    Button = W->RootGroup()->GetComByID(buttonID, true);
    ASSERT_NE(Button, nullptr);
    QWidget *save = Window->Control(QStringLiteral("Btn_Save"));
    QWidget *undo = Window->Control(QStringLiteral("Btn_Undo"));
    BRIM_WAIT_TRUE(!save->isEnabled() && !undo->isEnabled(), 10000);

    brim::test::UserClick(View()->viewport(), Qt::LeftButton, {}, ViewPointOf(Button));
    TFrame_InteractivePanel *panel = props->InteractivePanel();
    BRIM_WAIT_TRUE(panel->isVisible() && panel->Lst_Commands->count() == 1, 10000);
    QListWidget *cmds = panel->Lst_Commands;
    brim::test::UserClick(cmds->viewport(), Qt::LeftButton, {}, cmds->visualItemRect(cmds->item(0)).center());
    ASSERT_TRUE(panel->Btn_Cmd_Menu->isEnabled());
    brim::test::UserClick(panel->Btn_Cmd_Menu, Qt::LeftButton);
    BRIM_WAIT_TRUE(panel->Pop_Cmd_Drop->isVisible(), 10000);
    ASSERT_TRUE(panel->Mu_DeleteCmd->isEnabled());
    const QPoint entry = panel->Pop_Cmd_Drop->actionGeometry(panel->Mu_DeleteCmd).center();
    QTest::mouseMove(panel->Pop_Cmd_Drop, entry);
    brim::test::UserClick(panel->Pop_Cmd_Drop, Qt::LeftButton, {}, entry);
    BRIM_WAIT_TRUE(cmds->count() == 0, 10000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return save->isEnabled() && undo->isEnabled(); }, 60000))
        << "save " << save->isEnabled() << ", undo " << undo->isEnabled();
}

// The pointer over a row of the target list marks that target on the page;
// once it leaves the list, or the tab is changed, the mark goes.
TEST_F(MainWindowInteractionTest, ATargetMarkedFromTheListIsUnmarkedWhenThePointerLeaves)
{
    DragLinkPointOnto(Shape);
    TBrimPropPanelContainer *props = Window->PropPanelContainer();
    TFrame_InteractivePanel *panel = props->InteractivePanel();
    BRIM_WAIT_TRUE(panel->isVisible() && panel->Lst_Targets->count() == 1, 10000);
    QListWidget *targets = panel->Lst_Targets;
    const QPoint row = targets->visualItemRect(targets->item(0)).center();
    const QPoint below = QPoint(row.x(), targets->viewport()->height() - 4);
    ASSERT_EQ(targets->itemAt(below), nullptr) << "room under the only row";

    struct TWay
    {
        const char *Name;
        std::function<void()> Leave;
    };
    const QList<TWay> ways = {
        {"onto an empty part of the list", [&] { brim::test::UserHover(targets->viewport(), below); }},
        {"onto the canvas", [&] { brim::test::UserHover(View()->viewport(), QPoint(20, 20)); }},
        {"by a change of tab",
         [&] { brim::test::UserClick(props->SwitchBar()->Rect_Property, Qt::LeftButton); }},
    };
    for (const TWay &way : ways) {
        SCOPED_TRACE(way.Name);
        if (!targets->isVisible()) {
            brim::test::UserClick(props->SwitchBar()->Rect_Interactive, Qt::LeftButton);
            BRIM_WAIT_TRUE(targets->isVisible() && targets->count() == 1, 10000);
        }
        brim::test::UserHover(targets->viewport(), row);
        BRIM_WAIT_TRUE(Shape->IsHovered(), 5000);
        way.Leave();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Shape->IsHovered(); }, 60000));
    }
}

// The target selector opens above its button and inside the screen, also
// when the button sits near the screen's right edge.
TEST_F(MainWindowInteractionTest, TheTargetSelectorStaysOnTheScreen)
{
    DragLinkPointOnto(Shape);
    TFrame_InteractivePanel *panel = Window->PropPanelContainer()->InteractivePanel();
    BRIM_WAIT_TRUE(panel->isVisible() && panel->Btn_Add_Target->isEnabled(), 10000);
    const QRect area = panel->Btn_Add_Target->screen()->availableGeometry();
    brim::test::UserClick(panel->Btn_Add_Target, Qt::LeftButton);
    QWidget *popup = nullptr;
    BRIM_WAIT_TRUE((popup = QApplication::activePopupWidget()) != nullptr && popup->isVisible(), 10000);
    const QRect placed = popup->geometry();
    QTest::keyClick(popup, Qt::Key_Escape);
    BRIM_WAIT_TRUE(!QApplication::activePopupWidget(), 10000);
    EXPECT_TRUE(area.contains(placed)) << "the selector at " << placed.x() << "," << placed.y() << " " << placed.width()
                                       << "x" << placed.height();
}

} // namespace
