// Interactions made in the main window: a link point dropped on another
// component asks for trigger and command, the interaction tab shows the
// result, and the preview plays it.
#include "MainWindowFixture.h"
#include "support/UserInput.h"
#include "app/FormMain.h"
#include "app/UPreviewControllerIntf.h"
#include "components/core/UBrimComInteraction.h"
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
#include "components/core/UBrimComStates.h"
#include "properties/colors/BrimColorboxs.h"
#include "properties/UBrimPropertyControl.h"
#include "properties/UBrimInteractiveStatePopupPanel.h"
#include "properties/UInteractiveCmdFrames.h"
#include "properties/UPropPanelContainer.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QGraphicsView>
#include <QListWidget>
#include <QMenu>
#include <QScopeGuard>
#include <QScreen>
#include <QToolButton>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <gtest/gtest.h>
#include "vx/VxWait.h"
#include "components/basic/UBrimStackPanel.h"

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

    // The selected component's link point dragged with the mouse to a point
    // of ATarget and dropped there.
    void DragLinkPointTo(TBrimComponent *ATarget, const QPointF &ALocal)
    {
        const auto windowPoint = [&](const QPointF &APoint) {
            return View()->viewport()->mapTo(Window.get(), View()->mapFromScene(ATarget->LocalToAbsolute(APoint)));
        };
        TBrimLinkDragButton *btn = W->LinkDragButtonbarList().first()->DragBtn();
        brim::test::UserPress(View()->viewport(), Qt::LeftButton, {},
                              View()->mapFromScene(btn->LocalToAbsolute(QPointF(6.5, 6.5))));
        QTest::mouseMove(Window.get(), windowPoint(ALocal + QPointF(1, 1)));
        QTest::mouseMove(Window.get(), windowPoint(ALocal));
        brim::test::UserRelease(Window.get(), Qt::LeftButton, {}, windowPoint(ALocal));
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

    // The button's click moves the shape; a link of ALinkOwner, taken by
    // AEvent only, opens ATarget, a new page.
    void ClickMovesShapeLinkOpens(TBrimPage *&ATarget, TBrimComponent *ALinkOwner, TPageLinkEventType AEvent)
    {
        DragLinkPointOnto(Shape);
        BRIM_WAIT_TRUE(Window->PropPanelContainer()->InteractivePanel()->Lst_Commands->count() == 1, 10000);
        auto *tree = dynamic_cast<TBrimProjectTree *>(Window->ProjectManager()->Display());
        ASSERT_TRUE(tree);
        ATarget = tree->CreateNewPage(cpAfter, cnpNotOpenNewPage);
        ASSERT_TRUE(ATarget);
        ALinkOwner->LinkList()->Items[0]->SetTargetPageID(ATarget->ID());
        ALinkOwner->LinkList()->SetEventType(AEvent);
        W->CurrentPage()->SetIsModified(true);
    }

    // The button's link waits for AEvent and its click moves the shape. In
    // the preview a plain click on it starts nothing; AFollow (the user's
    // action for AEvent) follows the link. The preview counts the time
    // between releases on Tick.
    void ExpectOnlyTheLinksOwnEventActs(TPageLinkEventType AEvent, const std::function<void()> &AFollow)
    {
        SetComTickSource([this] { return Tick; });
        auto restore = qScopeGuard([] { SetComTickSource({}); });
        TBrimPage *home = W->CurrentPage();
        TBrimPage *other = nullptr;
        ASSERT_NO_FATAL_FAILURE(ClickMovesShapeLinkOpens(other, Button, AEvent));
        const float startX = Shape->Position().x();
        ASSERT_NO_FATAL_FAILURE(StartPreview());
        ASSERT_NE(Button->EntryList()->Items[0]->Data.GetEvent(QStringLiteral("atClick")), nullptr);
        ClickButtonAndPlay(startX);
        EXPECT_EQ(Shape->Position().x(), startX) << "the click's interaction does not run under the link";
        EXPECT_EQ(W->CurrentPage(), home);

        Tick += 10000;
        AFollow();
        for (int i = 0; i < 20 && W->CurrentPage() != other; ++i) {
            AniClock().Advance(100);
            QApplication::processEvents();
        }
        EXPECT_EQ(W->CurrentPage(), other) << "the link's own event follows it";
        EXPECT_EQ(Shape->Position().x(), startX);
    }
    qint64 Tick = 1000000;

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

// A page opened from its file gives its components no input state until
// they need one. The link point of a button clicked there, dropped on a
// shape the pointer never came over, still adds the interaction, the tab
// shows it and the preview plays it.
TEST_F(MainWindowInteractionTest, ALinkPointDroppedOnAComponentOfAnOpenedPageAddsTheInteractionThePreviewPlays)
{
    const QString shapeID = Shape->ID(), buttonID = Button->ID();
    ASSERT_TRUE(Window->ProjectManager()->Save());
    const QString file = Window->ProjectManager()->FileName();
    ASSERT_TRUE(Window->CloseProject(false));
    ASSERT_TRUE(Window->OpenProjectFromFile(file, true));
    W = Window->PageWorker();
    ASSERT_NE(W, nullptr);
    BRIM_WAIT_TRUE(W->RootGroup() && W->RootGroup()->GetComByID(buttonID, true)
                       && W->RootGroup()->GetComByID(shapeID, true),
                   60000);
    Shape = W->RootGroup()->GetComByID(shapeID, true);
    Button = W->RootGroup()->GetComByID(buttonID, true);
    ASSERT_FALSE(Shape->HasInputState());
    ASSERT_FALSE(Button->HasInputState());

    brim::test::UserClick(View()->viewport(), Qt::LeftButton, {}, ViewPointOf(Button));
    BRIM_WAIT_TRUE(W->RootGroup()->SelItems() == QList<TBrimComponent *>{Button} && !W->LinkDragButtonbarList().isEmpty()
                       && W->LinkDragButtonbarList().first()->isVisible(),
                   60000);
    ASSERT_FALSE(Shape->HasInputState()) << "the pointer has not been over the shape";
    DragLinkPointOnto(Shape);
    TFrame_InteractivePanel *panel = Window->PropPanelContainer()->InteractivePanel();
    BRIM_WAIT_TRUE(panel->Lst_Commands->count() == 1 && panel->isVisible(), 60000);
    EXPECT_EQ(panel->Lst_Targets->item(0)->text(), Shape->Caption());
    EXPECT_EQ(panel->Lst_Commands->item(0)->text(), TInteractiveCommandFactory::GetTitle(InteractiveCmdNames::Move));
    EXPECT_TRUE(W->CurrentPage()->IsModified());

    const float startX = Shape->Position().x();
    ASSERT_NO_FATAL_FAILURE(StartPreview());
    ClickButtonAndPlay(startX);
    EXPECT_NEAR(Shape->Position().x(), startX + 200, 1);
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

// The commands the picker offers for a text target: a text input takes no
// rotation and no text colour; a label takes the whole list of texts.
TEST_F(MainWindowInteractionTest, ATextInputAsTargetIsOfferedNoRotationAndNoTextColour)
{
    namespace N = InteractiveCmdNames;
    const struct
    {
        const char *Type;
        QStringList Commands;
    } cases[] = {
        // "Terminate" closes every list that holds "Move".
        {"TextInput", {N::Visibility, N::Move, N::Scale, N::Resize, N::SetColor, N::SetText, N::Terminate}},
        {"Label",
         {N::Visibility, N::Move, N::Scale, N::Resize, N::Rotate, N::SetColor, N::SetTextColor, N::SetText,
          N::Terminate}},
    };
    int y = 420;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Type);
        TBrimComponent *target = Window->InsertComFromLibrary(QLatin1String(c.Type), false, 300, y);
        ASSERT_NE(target, nullptr);
        y += 80;
        brim::test::UserClick(View()->viewport(), Qt::LeftButton, {}, ViewPointOf(Button));
        BRIM_WAIT_TRUE(W->RootGroup()->SelItems() == QList<TBrimComponent *>{Button}
                           && !W->LinkDragButtonbarList().isEmpty()
                           && W->LinkDragButtonbarList().first()->isVisible(),
                       10000);
        Offered.clear();
        DragLinkPointOnto(target);
        BRIM_WAIT_TRUE(!Offered.isEmpty(), 10000);
        QStringList expected = c.Commands;
        QStringList offered = Offered;
        std::sort(expected.begin(), expected.end());
        std::sort(offered.begin(), offered.end());
        EXPECT_EQ(offered, expected) << Offered.join(u',').toStdString();
    }
}

// Popups and composites take only their own commands as targets: a popup
// panel its state change, a hover panel its hover; a combo box and an icon
// button the commands they declare.
TEST_F(MainWindowInteractionTest, PopupsAndCompositesAsTargetsOfferTheirOwnCommands)
{
    namespace N = InteractiveCmdNames;
    const struct
    {
        const char *Type;
        QStringList Commands;
    } cases[] = {
        {"PopupPanel", {N::PopupState}},
        {"HoverPanel", {N::Hover}},
        // "Terminate" closes every list that holds "Move".
        {"CompositeComboBox", {N::Visibility, N::Move, N::Scale, N::Resize, N::SetColor, N::SetTextColor, N::Terminate}},
        {"IconButton2", {N::Visibility, N::Move, N::Scale, N::SetColor, N::SetTextColor, N::Terminate}},
    };
    int at = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Type);
        // Side by side in two rows below the shape, in sight.
        TBrimComponent *target = Window->InsertComFromLibrary(QLatin1String(c.Type), false, 300 + (at % 3) * 160,
                                                              400 + (at / 3) * 100);
        ASSERT_NE(target, nullptr);
        ++at;
        brim::test::UserClick(View()->viewport(), Qt::LeftButton, {}, ViewPointOf(Button));
        BRIM_WAIT_TRUE(W->RootGroup()->SelItems() == QList<TBrimComponent *>{Button}
                           && !W->LinkDragButtonbarList().isEmpty()
                           && W->LinkDragButtonbarList().first()->isVisible(),
                       10000);
        Offered.clear();
        Pick = c.Commands.first();
        DragLinkPointOnto(target);
        BRIM_WAIT_TRUE(!Offered.isEmpty(), 10000);
        QStringList expected = c.Commands;
        QStringList offered = Offered;
        std::sort(expected.begin(), expected.end());
        std::sort(offered.begin(), offered.end());
        EXPECT_EQ(offered, expected) << Offered.join(u',').toStdString();
    }
}

// A link point dropped on an item tab of a stack panel switches the panel:
// the picker offers the switch alone and the command asks for the item of
// the tab. Dropped on the panel beside its tabs, it makes nothing.
TEST_F(MainWindowInteractionTest, ALinkPointOnAStackPanelsTabMakesASwitchToThatItem)
{
    auto *panel = dynamic_cast<TBrimStackPanel *>(Window->InsertComFromLibrary(QStringLiteral("StackPanel"), false, 300, 420));
    ASSERT_NE(panel, nullptr);
    panel->SetSize(100, 100);
    for (int i = 0; i < 2; ++i)
        panel->AppendItem();
    panel->SetItemIndex(0);
    brim::test::UserClick(View()->viewport(), Qt::LeftButton, {}, ViewPointOf(Button));
    BRIM_WAIT_TRUE(W->RootGroup()->SelItems() == QList<TBrimComponent *>{Button} && !W->LinkDragButtonbarList().isEmpty()
                       && W->LinkDragButtonbarList().first()->isVisible(),
                   10000);
    const QList<QRectF> tabs = panel->ChildLaySniffRects();
    ASSERT_EQ(tabs.size(), 3);
    const auto dragTo = [&](const QPointF &ALocal) { DragLinkPointTo(panel, ALocal); };

    // Beside the tabs: no picker, no interaction.
    Offered.clear();
    dragTo(QPointF(90, 90));
    BRIM_WAIT_TRUE(!Window->LinkDragManager()->IsDragging(), 10000);
    QApplication::processEvents();
    EXPECT_TRUE(Offered.isEmpty()) << Offered.join(u',').toStdString();
    EXPECT_EQ(Button->EntryList()->Items[0]->Data.GetEvent(QStringLiteral("atClick")), nullptr);

    // On the third tab.
    Pick = InteractiveCmdNames::SwitchStack;
    dragTo(tabs[2].center());
    BRIM_WAIT_TRUE(!Offered.isEmpty(), 10000);
    EXPECT_EQ(Offered, QStringList{InteractiveCmdNames::SwitchStack});
    const TInteractiveEvent *event = Button->EntryList()->Items[0]->Data.GetEvent(QStringLiteral("atClick"));
    ASSERT_NE(event, nullptr);
    const TInteractiveCommand *cmd = event->BehaviourItems[0]->TargetItems[0]->CommandItems[0];
    EXPECT_EQ(event->BehaviourItems[0]->TargetItems[0]->TargetID, panel->ID());
    EXPECT_EQ(cmd->CmdName, InteractiveCmdNames::SwitchStack);
    EXPECT_EQ(cmd->GetValue(QStringLiteral("SelecedIndex")).toInt(), 2);
    EXPECT_EQ(panel->ItemIndex(), 0) << "the panel shows its own item again";
}

// A switch made by dropping the button's link point on a stack panel's first
// tab plays in the preview: the panel opens showing its last item, a click
// on the button brings the first item to the front. A switch naming an item
// the panel does not have (a page stored so) says "The target layer does not
// exist." and changes nothing.
TEST_F(MainWindowInteractionTest, AStackPanelSwitchPlaysInThePreviewAndAMissingItemIsSaidSo)
{
    auto *panel = dynamic_cast<TBrimStackPanel *>(Window->InsertComFromLibrary(QStringLiteral("StackPanel"), false, 300, 420));
    ASSERT_NE(panel, nullptr);
    panel->SetSize(100, 100);
    for (int i = 0; i < 2; ++i)
        panel->AppendItem();
    brim::test::UserClick(View()->viewport(), Qt::LeftButton, {}, ViewPointOf(Button));
    BRIM_WAIT_TRUE(W->RootGroup()->SelItems() == QList<TBrimComponent *>{Button} && !W->LinkDragButtonbarList().isEmpty()
                       && W->LinkDragButtonbarList().first()->isVisible(),
                   10000);
    Pick = InteractiveCmdNames::SwitchStack;
    DragLinkPointTo(panel, panel->ChildLaySniffRects().at(0).center());
    BRIM_WAIT_TRUE(!Offered.isEmpty(), 10000);
    TInteractiveEvent *event = Button->EntryList()->Items[0]->Data.GetEvent(QStringLiteral("atClick"));
    ASSERT_NE(event, nullptr);
    TInteractiveCommand *cmd = event->BehaviourItems[0]->TargetItems[0]->CommandItems[0];
    ASSERT_EQ(cmd->CmdName, InteractiveCmdNames::SwitchStack);
    ASSERT_EQ(cmd->GetValue(QStringLiteral("SelecedIndex")).toInt(), 0);
    const QString panelID = panel->ID();

    struct TCase
    {
        int Index; // as the page holds it
        int Shown; // the item shown after the click
        const char *Toast;
    } cases[] = {
        {0, 0, ""},
        {5, 2, "The target layer does not exist."},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Index);
        const QString buttonID = Button->ID();
        event = Button->EntryList()->Items[0]->Data.GetEvent(QStringLiteral("atClick"));
        ASSERT_NE(event, nullptr);
        event->BehaviourItems[0]->TargetItems[0]->CommandItems[0]->SetValue(QStringLiteral("SelecedIndex"), c.Index);
        W->CurrentPage()->SetIsModified(true);
        ClearToasts();
        // The window takes a new preview a moment after the last one ended;
        // a click on an empty part of the page gives the canvas the keys.
        BRIM_WAIT_TRUE(Window->CanStartPreview(), 60000);
        auto *work = qobject_cast<QGraphicsView *>(Window->PageWorkView());
        ASSERT_NE(work, nullptr);
        brim::test::UserClick(work->viewport(), Qt::LeftButton, {},
                              work->mapFromScene(Button->LocalToAbsolute(QPointF(10, Button->Height() + 60))));
        W->RootGroup()->SelNone(true);
        Window->activateWindow();
        QWidget *keys = QApplication::focusWidget() ? QApplication::focusWidget() : work;
        ASSERT_NE(StartPreviewWithF5(keys), nullptr);
        auto *shown = dynamic_cast<TBrimStackPanel *>(W->RootGroup()->GetComByID(panelID, true));
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->ItemIndex(), 2) << "the panel opens on its last item";
        Button = W->RootGroup()->GetComByID(buttonID, true);
        ASSERT_NE(Button, nullptr);
        brim::test::UserClick(work->viewport(), Qt::LeftButton, {},
                              work->mapFromScene(Button->LocalToAbsolute(QPointF(Button->Width() / 2, Button->Height() / 2))));
        for (int i = 0; i < 10; ++i) {
            AniClock().Advance(100);
            QApplication::processEvents();
        }
        EXPECT_EQ(shown->ItemIndex(), c.Shown);
        ASSERT_NE(shown->VisibleItem(), nullptr);
        EXPECT_EQ(shown->VisibleItem()->Caption(), QStringLiteral("Panel %1").arg(c.Shown + 1));
        EXPECT_TRUE(shown->VisibleItem()->IsShow());
        if (*c.Toast)
            EXPECT_TRUE(QTest::qWaitFor([&] { return LastToast() == QString::fromUtf8(c.Toast); }, 60000)) << LastToast().toStdString();
        else
            EXPECT_EQ(LastToast(), QString());
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : work, Qt::Key_Escape);
        BRIM_WAIT_TRUE(!Window->PreviewController(), 10000);
        W = Window->PageWorker();
        ASSERT_NE(W, nullptr);
        Button = W->RootGroup()->GetComByID(buttonID, true);
        ASSERT_NE(Button, nullptr);
    }
}

// Under a page link only the link's own event acts: a plain click on a
// button whose link waits for a right click, or for a double click, runs
// no click interaction; the right click, or the double click, opens the page.
TEST_F(MainWindowInteractionTest, UnderALinkOnARightClickAPlainClickRunsNothing)
{
    ExpectOnlyTheLinksOwnEventActs(AtRightClick, [this] {
        brim::test::UserClick(View()->viewport(), Qt::RightButton, {}, ViewPointOf(Button));
    });
}

TEST_F(MainWindowInteractionTest, UnderALinkOnADoubleClickAPlainClickRunsNothing)
{
    ExpectOnlyTheLinksOwnEventActs(AtDoubleClick, [this] {
        brim::test::UserClick(View()->viewport(), Qt::LeftButton, {}, ViewPointOf(Button));
        Tick += 200;
        brim::test::UserClick(View()->viewport(), Qt::LeftButton, {}, ViewPointOf(Button));
    });
}

// A hover colour set in the state popup beside the colour row, whose lines
// are named "MouseHover" and "ClickOn": in the preview the button takes it
// while the pointer is over it and gives it back when the pointer leaves.
TEST_F(MainWindowInteractionTest, AHoverColourFromTheStatePopupShowsWhileThePointerIsOver)
{
    brim::test::UserClick(View()->viewport(), Qt::LeftButton, {}, ViewPointOf(Button));
    BRIM_WAIT_TRUE(W->RootGroup()->SelItems() == QList<TBrimComponent *>{Button}, 10000);
    TStateButton *flag = nullptr;
    BRIM_WAIT_TRUE((flag = ShownStateFlag(QStringLiteral("Color"))) != nullptr, 10000);
    BringIntoView(flag);
    BRIM_WAIT_TRUE(brim::test::IsUserClickable(flag), 10000);
    ASSERT_TRUE(brim::test::UserClick(flag, Qt::LeftButton));
    TBrimPropStateManager *states = TBrimPropStateManager::I();
    BRIM_WAIT_TRUE(states->IsPopup() && states->StateCheckBoxes().size() == 2, 10000);
    const QList<TStateCheckBox *> boxes = states->StateCheckBoxes();
    // The words beside each box.
    const auto caption = [](TStateCheckBox *ABox) {
        QStringList texts;
        for (QLabel *l : ABox->PropLayout->findChildren<QLabel *>())
            if (l->isVisible() && !l->text().isEmpty())
                texts << l->text();
        return texts.join(u'|');
    };
    EXPECT_EQ(caption(boxes[0]), QStringLiteral("MouseHover"));
    EXPECT_EQ(caption(boxes[1]), QStringLiteral("ClickOn"));
    BRIM_WAIT_TRUE(brim::test::IsUserClickable(boxes[0], QPoint(6, boxes[0]->height() / 2)), 10000);
    ASSERT_TRUE(brim::test::UserClick(boxes[0], Qt::LeftButton, {}, QPoint(6, boxes[0]->height() / 2)));
    BRIM_WAIT_TRUE(boxes[0]->isChecked(), 10000);
    auto *colour = boxes[0]->PropLayout->findChild<TVxComboColorBox *>();
    ASSERT_NE(colour, nullptr);
    ASSERT_TRUE(PickPaletteColour(colour, 0xFFFF0000u));
    const auto stored = [this] {
        const TBrimComState *s = Button->States().FindItem(QStringLiteral("Color"), QStringLiteral("state_mouseOver"));
        return s && s->IsChecked() && quint32(s->Value().toLongLong()) == 0xFFFF0000u;
    };
    BRIM_WAIT_TRUE(stored(), 10000);
    // A click beside the popups ends them.
    ASSERT_TRUE(brim::test::UserClick(View()->viewport(), Qt::LeftButton, {},
                                      View()->viewport()->rect().bottomRight() - QPoint(20, 20)));
    BRIM_WAIT_TRUE(!colour->IsPopupShown() && !states->IsPopup(), 10000);
    const quint32 normal = Button->GetComponentPropValue(QStringLiteral("Color")).toUInt();
    ASSERT_NE(normal, 0xFFFF0000u);

    ASSERT_NO_FATAL_FAILURE(StartPreview());
    const auto colourNow = [this] { return Button->GetComponentPropValue(QStringLiteral("Color")).toUInt(); };
    EXPECT_EQ(colourNow(), normal);
    ASSERT_TRUE(brim::test::UserHover(View()->viewport(), ViewPointOf(Button)));
    BRIM_WAIT_TRUE(colourNow() == 0xFFFF0000u, 10000);
    ASSERT_TRUE(brim::test::UserHover(View()->viewport(), ViewPointOf(Shape)));
    BRIM_WAIT_TRUE(colourNow() == normal, 10000);
}

// Following a link while the click's move still plays ends the move before
// the next page is shown: nothing of the page left behind plays on.
TEST_F(MainWindowInteractionTest, FollowingALinkWhileAMovePlaysEndsTheMoveFirst)
{
    TBrimPage *other = nullptr;
    ASSERT_NO_FATAL_FAILURE(ClickMovesShapeLinkOpens(other, Shape, AtRightClick));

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

    brim::test::UserClick(View()->viewport(), Qt::RightButton, {}, ViewPointOf(Shape));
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

// The list of a combo box, opened with a click as a user does: the texts it
// shows; with AChoose set, that entry is taken with the arrow keys and Return.
QStringList OpenListAndChoose(QComboBox *ABox, const QString &AChoose = QString())
{
    QStringList shown;
    if (!brim::test::UserClick(ABox, Qt::LeftButton))
        return shown;
    QAbstractItemView *list = ABox->view();
    if (!QTest::qWaitFor([list] { return list->isVisible(); }, 60000))
        return shown;
    int chosen = -1;
    for (int i = 0; i < list->model()->rowCount(); ++i) {
        shown << list->model()->index(i, 0).data().toString();
        if (shown.last() == AChoose)
            chosen = i;
    }
    if (chosen < 0) {
        QTest::keyClick(list, Qt::Key_Escape);
    } else {
        // The arrow keys walk the open list to the entry; Return takes it.
        const int from = list->currentIndex().row();
        for (int i = from; i < chosen; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        for (int i = from; i > chosen; --i)
            QTest::keyClick(list, Qt::Key_Up);
        QTest::keyClick(list, Qt::Key_Return);
    }
    (void)QTest::qWaitFor([list] { return !list->isVisible(); }, 60000);
    return shown;
}

// The move editor names its modes and the animation settings their curves in
// the words of the interface texts; choosing "1x Width" shows the left/right
// choice in place of the X and Y boxes and stores the mode.
TEST_F(MainWindowInteractionTest, TheMoveEditorsListsReadInTheirOwnWords)
{
    DragLinkPointOnto(Shape);
    TFrame_InteractivePanel *panel = Window->PropPanelContainer()->InteractivePanel();
    BRIM_WAIT_TRUE(panel->Lst_Commands->count() == 1, 10000);
    auto *move = dynamic_cast<TFrame_CmdMove *>(panel->ParamPanel());
    ASSERT_NE(move, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([move] { return move->Cmb_MoveMode->isVisible(); }, 60000));
    const TInteractiveEvent *event = Button->EntryList()->Items[0]->Data.GetEvent(QStringLiteral("atClick"));
    ASSERT_NE(event, nullptr);
    TInteractiveCommand *cmd = event->BehaviourItems[0]->TargetItems[0]->CommandItems[0];

    ASSERT_TRUE(QTest::qWaitFor([move] {
        BringIntoView(move->Cmb_MoveMode);
        return brim::test::IsUserClickable(move->Cmb_MoveMode);
    }, 60000));
    EXPECT_EQ(OpenListAndChoose(move->Cmb_MoveMode, QStringLiteral("1x Width")),
              (QStringList{QStringLiteral("By"), QStringLiteral("To"), QStringLiteral("1x Width"),
                           QStringLiteral("1x Height")}));
    ASSERT_TRUE(QTest::qWaitFor([move] { return move->Rad_Left->isVisible(); }, 60000));
    EXPECT_TRUE(move->Rad_Right->isVisible());
    EXPECT_FALSE(move->Spn_X->isVisible());
    EXPECT_FALSE(move->Spn_Y->isVisible());
    EXPECT_EQ(cmd->GetValue(QStringLiteral("MoveMode")).toInt(), 2);

    TAniFrameControl *ani = move->Manager()->AnimateFrame();
    ASSERT_NE(ani, nullptr);
    EXPECT_TRUE(ani->Lab_Ani->isVisible());
    EXPECT_EQ(ani->Lab_Ani->text(), QStringLiteral("Animate"));
    // Scrolled to as a user does, once the panel has made room for the editor.
    ASSERT_TRUE(QTest::qWaitFor([ani] {
        BringIntoView(ani->Cmb_Ani);
        return brim::test::IsUserClickable(ani->Cmb_Ani);
    }, 60000));
    // The table's "Linear " loses its trailing blank when the table is read.
    EXPECT_EQ(OpenListAndChoose(ani->Cmb_Ani, QStringLiteral("Accelerative")),
              (QStringList{QStringLiteral("None"), QStringLiteral("Linear"), QStringLiteral("Accelerative"),
                           QStringLiteral("Back"), QStringLiteral("Elastic"), QStringLiteral("Bounce")}));
    EXPECT_EQ(cmd->GetValue(QStringLiteral("AniInterpolation")).toInt(), 2);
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
