// Link points in the main window: dragging one onto a page of the project
// tree sets the link; resting on a linked component shows where it leads.
#include "MainWindowFixture.h"
#include "ModalDriver.h"
#include "support/UserInput.h"
#include "app/FormMain.h"
#include "components/basic/UBrimBasicComs.h"
#include "dialogs/FormConfirmDlg.h"
#include "libs/vxlib/USysUtils.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorker.h"
#include "editor/tools/UBrimLinkDragManager.h"
#include "editor/tools/UBrimLinks.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxlib/kit/UBrimHints.h"
#include "libs/vxlib/kit/VxCallout.h"
#include "pcommon/language/UMessageID.h"
#include "navigation/UBrimProjectTree.h"
#include "navigation/UBrimSimpleProject.h"
#include "interactions/UBrimLinksData.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectManagerFactory.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "properties/UBrimPropConsts.h"
#include "properties/UPageLinkPanel.h"
#include "properties/UPropPanelContainer.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include "vx/VxWait.h"

namespace {

// Every test starts on a two-page project with its first page open and holding one Button whose
// link leads nowhere. The pointers below are borrowed from the window and its project, not owned
// here. A test that closes the project or reopens a page has to fetch again whatever it goes on
// using.
class MainWindowLinkDragTest : public brim::test::MainWindowFixture
{
protected:
    // An ASSERT that fails here makes gtest skip the test body but still run TearDown, so TearDown
    // must not rely on W, Tree or Button being set.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        GetAppOption()->IsLeftPanelVisible = true;
        GetAppOption()->IsRightPanelVisible = true;
        GetAppOption()->Worker.IsShowComInteractiveTargetFlag = true;
        // With this option on, a click on an unlinked point brings up a prompt. It is off by
        // default here so that a press and release on the point ends without one; the test about
        // that prompt switches it on again.
        GetAppOption()->Worker.IsDisplayBadLinkFrm = false;
        ShowWindow(1400, 860);
        W = OpenNewProject(QStringLiteral("Links.bl"));
        ASSERT_NE(W, nullptr);
        Display = Window->ProjectManager()->Display();
        Tree = dynamic_cast<TBrimProjectTree *>(Display);
        ASSERT_NE(Tree, nullptr);
        // Read before the second page is made, because making that page may change CurrentPage().
        // Button has to land on this page, so it is inserted after the editor has come back.
        TBrimAbstractPage *home = W->CurrentPage();
        ASSERT_NE(home, nullptr);
        // A second page to link to; the editor goes back to the first.
        Second = static_cast<TBrimPage *>(Display->ExecuteAction(paNewPage, nullptr));
        ASSERT_NE(Second, nullptr);
        Second->SetTitle(QStringLiteral("Second"));
        Display->OpenPage(home);
        ASSERT_EQ(W->CurrentPage(), home);

        Button = Window->InsertComFromLibrary(QStringLiteral("Button"), true, 0, 0);
        ASSERT_NE(Button, nullptr);
        // The link point shows a moment after a new component is selected.
        BRIM_WAIT_TRUE(!W->LinkDragButtonbarList().isEmpty() && W->LinkDragButtonbarList().first()->isVisible(), 10000);
    }
    void TearDown() override
    {
        // The options are reached through a global accessor and are still there once the window is
        // torn down, so they are put back last. Otherwise a value changed by one test would carry
        // over into the next.
        MainWindowFixture::TearDown();
        GetAppOption()->IsLeftPanelVisible = true;
        GetAppOption()->IsRightPanelVisible = true;
        GetAppOption()->Worker.IsDisplayBadLinkFrm = true;
    }

    QGraphicsView *View() const { return W->scene()->views().first(); }
    // Gives the centre of the page's row in window coordinates, which is what DragLinkPointTo
    // expects. A page without a row gives a null point, (0, 0). Used as a drop point that would
    // mean the window's corner, so isNull() tells the two outcomes apart.
    QPoint TreePointOf(TBrimAbstractNode *APage) const
    {
        TBrimTreeViewItem *item = Tree->FindTreeViewItem(APage);
        return item ? Tree->viewport()->mapTo(Window.get(), Tree->ItemRect(item).center()) : QPoint();
    }
    // Presses on the link point, moves over the point and releases there.
    void DragLinkPointTo(QPoint APoint)
    {
        // first() needs a non-empty list. The point comes back a moment after a selection or a new
        // link, so callers wait for the bar to be visible before they drag.
        TBrimLinkDragButton *btn = W->LinkDragButtonbarList().first()->DragBtn();
        // (6.5, 6.5) is local to the point. Going through the scene to the viewport takes the
        // view's scroll and zoom into account, so the press hits the point wherever it is drawn.
        const QPoint press = View()->mapFromScene(btn->LocalToAbsolute(QPointF(6.5, 6.5)));
        // The press goes to the view's viewport in viewport coordinates, while the move and the
        // release go to the window in window coordinates. Mixing the two systems would drop the
        // link in the wrong place.
        brim::test::UserPress(View()->viewport(), Qt::LeftButton, {}, press);
        QTest::mouseMove(Window.get(), APoint);
        brim::test::UserRelease(Window.get(), Qt::LeftButton, {}, APoint);
    }
    // The property panel's link tab with the button's link row chosen.
    TPageLinkPanel *ChooseTheLinkRow()
    {
        // The tab is switched first, then the list must show exactly one row before item(0) is
        // clicked, and the panel must have taken up that row's link before it is returned. If
        // either wait runs out after ten seconds the result is nullptr, which callers check.
        TBrimPropPanelContainer *c = Window->PropPanelContainer();
        c->SwitchComPropChildPanel(PtLink);
        TPageLinkPanel *panel = c->PageLinkPanel();
        TLinkListBox *list = c->LinkListBox();
        if (!QTest::qWaitFor([&] { return list->count() == 1 && list->isVisible() && panel->isVisible(); }, 10000))
            return nullptr;
        brim::test::UserClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        if (!QTest::qWaitFor([&] { return panel->CurrentLink() == Button->LinkList()->Items[0]; }, 10000))
            return nullptr;
        return panel;
    }
    // Reads through the Button member, so the answer is about the right component only while
    // Button points into the page that is open now.
    QString LinkTarget() const { return Button->LinkList()->Items[0]->TargetPageID(); }
    void HoverButton()
    {
        // Calls the component's enter handler directly instead of moving the mouse, so what is
        // tested is the window's reaction and not the hit testing. The trigger pairs the first
        // link with the first entry, the same pair a link row's point carries.
        TTriggerRecord trigger;
        trigger.Link = Button->LinkList()->Items[0];
        trigger.Entry = Button->EntryList()->Items[0];
        // A failed ASSERT in a helper leaves only the helper. The calling test goes on and then
        // fails on its own check for the arrow.
        ASSERT_TRUE(Button->LinkEnterHandler()) << "the window hooks every component";
        Button->LinkEnterHandler()(Button, trigger);
    }
    void LeaveButton() { Button->LinkLeaveHandler()(Button, TTriggerRecord()); }
    // Pixels of the link flag's red in the corner of the button where the
    // flag stands, as the view shows it.
    int LinkFlagPixels() const
    {
        // Lets repaints that are still queued run first, so the picture shows the flag as it is
        // after the last change.
        QApplication::processEvents();
        const QImage shot = View()->viewport()->grab().toImage();
        // grab() gives device pixels while mapFromScene gives logical ones, so both the corner and
        // the reach are scaled. At a ratio of 2 a corner at (200, 100) becomes (400, 200) and the
        // searched square is 48 pixels wide instead of 24.
        const QPoint corner =
            View()->mapFromScene(Button->LocalToAbsolute(QPointF(Button->Width(), Button->Height())))
            * shot.devicePixelRatio();
        const int reach = int(24 * shot.devicePixelRatio());
        int n = 0;
        // The square ends at the component's bottom-right corner and is clipped to the image, so
        // pixelColor is not asked for a point outside it when the button stands near an edge.
        for (int y = std::max(0, corner.y() - reach); y < std::min(shot.height(), corner.y()); ++y)
            for (int x = std::max(0, corner.x() - reach); x < std::min(shot.width(), corner.x()); ++x) {
                const QColor c = shot.pixelColor(x, y);
                // The comparison adds 0 or 1. A pixel of (230, 70, 50) counts; white fails on
                // green and blue, and pure red (255, 0, 0) fails because its green is not above
                // 40.
                n += c.red() > 220 && c.green() > 40 && c.green() < 110 && c.blue() < 70;
            }
        return n;
    }
    // Stricter than the manager's IsLinkTargetIndicatorShown(): some indicator must be visible and
    // must also point at a page.
    bool PageArrowShown() const
    {
        for (TBrimLinkTargetIndicator *ind : Window->LinkDragManager()->IndicatorList())
            if (ind->isVisible() && ind->TargetIsPage())
                return true;
        return false;
    }

    TBrimPageWorker *W = nullptr;
    IProjectDisplay *Display = nullptr;
    // The same object as Display, seen as its concrete tree type; SetUp stops if the cast fails.
    TBrimProjectTree *Tree = nullptr;
    TBrimPage *Second = nullptr;
    // Has to be looked up again after its page has been reopened, because LinkTarget, HoverButton
    // and LinkFlagPixels all work on it.
    TBrimComponent *Button = nullptr;
};

TEST_F(MainWindowLinkDragTest, DroppingTheLinkPointOnATreePageSetsTheLinkWithUndo)
{
    ASSERT_NE(Window->LinkDragManager(), nullptr);
    EXPECT_EQ(Window->LinkDragManager()->SelCom(), Button) << "the selection hooked the manager";
    ASSERT_EQ(LinkTarget(), QString());
    const QPoint row = TreePointOf(Second);
    ASSERT_FALSE(row.isNull());

    // The baseline for the pixel count: zero here shows that the button's own colours do not pass
    // for the flag, so the count after the drop comes from the flag.
    EXPECT_EQ(LinkFlagPixels(), 0) << "no flag on a link that leads nowhere";
    DragLinkPointTo(row);
    EXPECT_EQ(LinkTarget(), Second->ID());
    EXPECT_FALSE(Window->LinkDragManager()->IsDragging());
    // The linked component carries the link flag in its bottom-right corner.
    BRIM_WAIT_TRUE(LinkFlagPixels() > 20, 10000);

    // Undo is offered at once, without another click on the component.
    QWidget *undo = Window->Control(QStringLiteral("Btn_Undo"));
    ASSERT_NE(undo, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([undo] { return undo->isEnabled(); }, 60000)) << "Undo stays off after the drop";
    // Undo goes through the keyboard shortcut, so this covers the command's path in the window as
    // well as the undo step itself.
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Undo"), Qt::Key_Z));
    EXPECT_EQ(Button->LinkList()->Items[0]->TargetPageID(), QString());
    BRIM_WAIT_TRUE(LinkFlagPixels() == 0, 10000);
}

// A click on a link point that already leads to a page is no drop: no "No
// target is selected." and the link stays. On a point that leads nowhere
// the prompt still says how to use it.
TEST_F(MainWindowLinkDragTest, AClickOnALinkedPointSaysNothingAndKeepsTheLink)
{
    // SetUp switched this off; without it the first click below would record no prompt.
    GetAppOption()->Worker.IsDisplayBadLinkFrm = true;
    QStringList prompts;
    // Collects the texts in place of showing them. The callback holds a reference to the local
    // list, so the guard on the next line must take it out again; being declared after the list,
    // the guard runs before the list is destroyed, even when an ASSERT leaves early.
    TBrimLinkDragManager::SetPromptProc([&prompts](const QString &AInfo, TBrimLinkDragType) { prompts << AInfo; });
    auto restore = qScopeGuard([] { TBrimLinkDragManager::SetPromptProc(nullptr); });
    const auto clickPoint = [this] {
        // The point shows again a moment after a link was set.
        BRIM_WAIT_TRUE(!W->LinkDragButtonbarList().isEmpty() && W->LinkDragButtonbarList().first()->isVisible(), 10000);
        TBrimLinkDragButton *btn = W->LinkDragButtonbarList().first()->DragBtn();
        const QPoint at = View()->mapFromScene(btn->LocalToAbsolute(QPointF(6.5, 6.5)));
        brim::test::UserPress(View()->viewport(), Qt::LeftButton, {}, at);
        // The release lands where the press was, mapped from the viewport to the window because
        // the window receives it. With no movement in between, this is a click and not a drag.
        brim::test::UserRelease(Window.get(), Qt::LeftButton, {}, View()->viewport()->mapTo(Window.get(), at));
    };
    clickPoint();
    // Also proves that the recorder is hooked up, so the empty list after the second click means
    // silence and not a missing callback.
    EXPECT_EQ(prompts.size(), 1) << "an unlinked point still explains itself";

    DragLinkPointTo(TreePointOf(Second));
    ASSERT_EQ(LinkTarget(), Second->ID());
    prompts.clear();
    clickPoint();
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(LinkTarget(), Second->ID());
    EXPECT_FALSE(Window->LinkDragManager()->IsDragging());
}

TEST_F(MainWindowLinkDragTest, ALinkRowsPointInThePropertyPanelSetsThatLinkWithUndo)
{
    Window->PropPanelContainer()->SwitchComPropChildPanel(PtInteraction);
    TLinkListBox *list = Window->PropPanelContainer()->LinkListBox();
    ASSERT_EQ(list->count(), 1);
    ASSERT_EQ(list->LinkDragButtons().size(), 1);
    // A row's point is a graphics item in a small view of its own inside the list, not in the
    // page's view. Its position is therefore mapped through that view.
    TBrimLinkDragButton *btn = list->LinkDragButtons().first();
    EXPECT_EQ(btn->Link(), Button->LinkList()->Items[0]);
    EXPECT_EQ(btn->Entry(), Button->EntryList()->Items[0]);
    QGraphicsView *host = btn->scene()->views().first();
    BRIM_WAIT_TRUE(host->isVisible(), 10000);
    EXPECT_EQ(host->width(), TLinkListBox::DragButtonWidth);
    EXPECT_EQ(HintManager()->DelayOf(host), 1000);
    EXPECT_EQ(HintManager()->HintOf(host), MessageStrs[msgInteractionDragHereSetTarget]);

    const QPoint row = TreePointOf(Second);
    const QPoint press = host->mapFromScene(btn->LocalToAbsolute(QPointF(10, 10)));
    brim::test::UserPress(host->viewport(), Qt::LeftButton, {}, press);
    ASSERT_TRUE(Window->LinkDragManager()->IsDragging());
    // The drag's start is kept in window coordinates, whichever view the press came from. The
    // press at (10, 10) in the point is mapped from this small viewport to the window before it is
    // compared.
    EXPECT_EQ(Window->LinkDragManager()->LinkSniffer()->StartPos(), QPointF(host->viewport()->mapTo(Window.get(), press)));
    QTest::mouseMove(Window.get(), row);
    brim::test::UserRelease(Window.get(), Qt::LeftButton, {}, row);
    EXPECT_EQ(LinkTarget(), Second->ID());
    EXPECT_TRUE(W->CurrentPage()->IsModified());

    // Undo rebuilds the rows, so btn and host must not be used after this; the checks below take
    // the point from the list again.
    W->UndoManager()->Undo();
    EXPECT_EQ(LinkTarget(), QString());
    // The rows were rebuilt: their new points are hooked too.
    ASSERT_EQ(list->LinkDragButtons().size(), 1);
    EXPECT_TRUE(static_cast<bool>(list->LinkDragButtons().first()->OnDragMouseDown));
}

// The link panel's own controls: a page picked below the target field, and
// the way-back button, set the link with undo.
TEST_F(MainWindowLinkDragTest, ThePageLinkPanelSetsTheTargetAndTheWayBackWithUndo)
{
    GetAppOption()->IsPromptShowLinkedSourcePage = false;
    TBrimPropPanelContainer *c = Window->PropPanelContainer();
    c->SwitchComPropChildPanel(PtLink);
    TPageLinkPanel *panel = c->PageLinkPanel();
    TLinkListBox *list = c->LinkListBox();
    ASSERT_EQ(list->count(), 1);
    BRIM_WAIT_TRUE(list->isVisible() && panel->isVisible(), 10000);
    brim::test::UserClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    BRIM_WAIT_TRUE(panel->CurrentLink() == Button->LinkList()->Items[0], 10000);

    QLabel *field = panel->LinkSetBar()->FLab_Target;
    BRIM_WAIT_TRUE(field->isVisible(), 10000);
    brim::test::UserClick(field, Qt::LeftButton);
    TTargetPageSelector *selector = panel->TargetPageSelector();
    // Tree() is used straight after this, so the wait covers both the popup being visible and its
    // tree existing.
    BRIM_WAIT_TRUE(selector->isVisible() && selector->Tree(), 10000);
    // The selector has a tree of its own. The row must be looked up there, since an item or a
    // point from the project tree would not fit this viewport.
    TBrimTreeViewItem *row = selector->Tree()->FindTreeViewItem(Second);
    ASSERT_NE(row, nullptr);
    const QPoint at = selector->Tree()->ItemRect(row).center();
    brim::test::UserClick(selector->Tree()->viewport(), Qt::LeftButton, {}, at);
    BRIM_WAIT_TRUE(LinkTarget() == Second->ID(), 10000);
    // Choosing a page fills in the link's title from the page's title as well as its target ID.
    EXPECT_EQ(Button->LinkList()->Items[0]->Title, QStringLiteral("Second"));
    EXPECT_TRUE(W->CurrentPage()->IsModified());
    W->UndoManager()->Undo();
    EXPECT_EQ(LinkTarget(), QString());
}

TEST_F(MainWindowLinkDragTest, RestingOnALinkedComponentShowsWhereItLeadsWhileThePanelShows)
{
    // Sets the target on the link itself, without a drag and its undo step, since only the display
    // is under test.
    Button->LinkList()->Items[0]->SetTargetPageID(Second->ID());
    struct TCase
    {
        const char *Name;
        std::function<void(TFrm_Main *)> Arrange;
        bool Shown;
    };
    const TCase cases[] = {
        {"property panel shown", [](TFrm_Main *) {}, true},
        {"right panel hidden", [](TFrm_Main *w) { w->SetRightPanelHidden(true); }, false},
        {"help in the right panel", [](TFrm_Main *w) { w->SwitchFuncPanel(1); }, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Puts the window back to the shown property panel before each case. Otherwise the panel
        // hidden by the second case would still be hidden in the third, which would then pass
        // without testing the help panel.
        Window->SetRightPanelHidden(false);
        Window->SwitchFuncPanel(0);
        c.Arrange(Window.get());
        HoverButton();
        EXPECT_EQ(PageArrowShown(), c.Shown);
        LeaveButton();
        // Holds in all three cases: after leaving, no indicator remains, whether or not one was
        // shown.
        EXPECT_FALSE(Window->LinkDragManager()->IsLinkTargetIndicatorShown());
    }
}

// The window's link handlers reach every component of the page without each
// holding an input state: a page opens without them, and the pointer resting
// on a linked component still shows where it leads.
TEST_F(MainWindowLinkDragTest, APageOpensWithoutInputStatesAndThePointerStillShowsWhereALinkLeads)
{
    Button->LinkList()->Items[0]->SetTargetPageID(Second->ID());
    // The IDs are copied because Button and Second belong to the project that is closed below;
    // afterwards the page and the component are found by these strings.
    const QString id = Button->ID();
    const QString secondID = Second->ID();
    // Three more buttons at y = 120, 200 and 280, which makes four components with the first one.
    // They are there to show that a state made for one component is not made for its neighbours.
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(Window->InsertComFromLibrary(QStringLiteral("Button"), false, 300, 120 + 80 * i), nullptr);
    ASSERT_TRUE(Window->ProjectManager()->Save());
    const QString file = Window->ProjectManager()->FileName();
    ASSERT_TRUE(Window->CloseProject(false));
    ASSERT_TRUE(Window->OpenProjectFromFile(file, true));
    W = Window->PageWorker();
    ASSERT_NE(W, nullptr);
    Display = Window->ProjectManager()->Display();
    TBrimAbstractPage *home = nullptr;
    // The project has two pages, so the one whose ID is not the second page's is the first page.
    for (TBrimAbstractPage *p : Window->ProjectManager()->Document()->GetAllPages())
        if (p->ID() != secondID)
            home = p;
    ASSERT_NE(home, nullptr);
    Display->OpenPage(static_cast<TBrimPage *>(home));
    // Opening may take a while, so the wait asks for both the current page and the linked
    // component before Button is set again.
    BRIM_WAIT_TRUE(W->CurrentPage() == home && W->RootGroup()->GetComByID(id, true), 60000);
    Button = W->RootGroup()->GetComByID(id, true);
    const auto withState = [this] {
        int n = 0;
        for (TBrimComponent *c : W->RootGroup()->Items())
            n += c->HasInputState();
        return n;
    };
    // Checked before the states are counted: on an empty page a count of zero would prove nothing.
    ASSERT_EQ(W->RootGroup()->Items().size(), 4);
    EXPECT_EQ(withState(), 0) << "opening the page made input states";

    Window->SetRightPanelHidden(false);
    Window->SwitchFuncPanel(0);
    const QPoint over = View()->mapFromScene(Button->LocalToAbsolute(QPointF(Button->Width() / 2, Button->Height() / 2)));
    // The pointer first arrives one pixel above the centre and then moves onto it, so the view
    // sees a real change of position. HoverButton would not do here, as it skips the way from the
    // mouse event to the handler.
    QTest::mouseMove(View()->viewport(), over + QPoint(0, -1));
    QTest::mouseMove(View()->viewport(), over);
    BRIM_WAIT_TRUE(PageArrowShown(), 60000);
    EXPECT_TRUE(Button->HasInputState());
    EXPECT_EQ(withState(), 1) << "only the component under the pointer needed one";
}

TEST_F(MainWindowLinkDragTest, LinkFlagButtonZoomAndClosingTheProjectHideTheArrows)
{
    Button->LinkList()->Items[0]->SetTargetPageID(Second->ID());
    // The status bar's link-flag button switches the display off.
    auto *flags = qobject_cast<TVXSpeedButton *>(Window->Control(QStringLiteral("Btn_ShowComLinksFlag")));
    ASSERT_NE(flags, nullptr);
    // Switched on explicitly so that switching it off below is a real change. Each later part
    // likewise first shows an arrow, so that its disappearance can be put down to the step that
    // follows.
    flags->SetIsChecked(true);
    HoverButton();
    ASSERT_TRUE(PageArrowShown());
    flags->SetIsChecked(false);
    // The arrow must go at once when the button is switched off, with no leave event from the
    // component.
    EXPECT_FALSE(Window->LinkDragManager()->IsLinkTargetIndicatorShown());
    EXPECT_FALSE(GetAppOption()->Worker.IsShowComInteractiveTargetFlag);
    EXPECT_FALSE(W->IsShowComLinkFlag());
    HoverButton();
    EXPECT_FALSE(PageArrowShown());
    // Back on, or the zoom and closing parts below could not bring up an arrow to begin with.
    flags->SetIsChecked(true);

    HoverButton();
    ASSERT_TRUE(PageArrowShown());
    Window->Action(QStringLiteral("Act_ZoomIn"))->trigger();
    EXPECT_FALSE(Window->LinkDragManager()->IsLinkTargetIndicatorShown());

    HoverButton();
    ASSERT_TRUE(PageArrowShown());
    Window->CloseProject(false);
    EXPECT_FALSE(Window->LinkDragManager()->IsLinkTargetIndicatorShown());
    // The manager must let go of both pointers when the project closes. W, Tree, Second and Button
    // are not to be used after this point either.
    EXPECT_EQ(Window->LinkDragManager()->ProjectManager(), nullptr);
    EXPECT_EQ(Window->LinkDragManager()->PageWorker(), nullptr);
}

// The link panel's go-to-target button on a link whose page is gone: the
// user is told, and the dead link is emptied.
TEST_F(MainWindowLinkDragTest, GoingToAMissingTargetPageSaysSoAndEmptiesTheLink)
{
    Button->LinkList()->Items[0]->SetTargetPageID(QStringLiteral("B0A7C0DE-0000-4000-8000-000000000001"));
    // A link counts as valid once it has a target ID, even when no page has that ID. That is why
    // the missing page comes to light only when the user goes there.
    ASSERT_TRUE(Button->LinkList()->Items[0]->IsValidLink());
    TPageLinkPanel *panel = ChooseTheLinkRow();
    ASSERT_NE(panel, nullptr);
    TBrimAbstractPage *home = W->CurrentPage();
    bool shown = false;
    QString text;
    // Set up before the click, so that it is ready when the dialog appears. Should a different
    // dialog come up, its class name is recorded and the text check below names it.
    auto driver = brim::test::DriveModal<TFrm_Dialog>(shown, [&text](TFrm_Dialog *ADlg) {
        auto *box = qobject_cast<TFrm_ConfirmDlg *>(ADlg);
        text = box ? box->Label1->text() : QStringLiteral("another dialog: ") + ADlg->metaObject()->className();
        brim::test::ClickReachable(ADlg->ButtonOK());
    });
    ASSERT_TRUE(brim::test::ClickReachable(panel->Toolbar()->FBtn_Skip));
    // Waits for the dialog to have appeared and to be gone again, so the link is checked after the
    // answer has been dealt with.
    BRIM_WAIT_TRUE(shown && !QApplication::activeModalWidget(), 10000);
    EXPECT_EQ(text, MessageStrs[msgPreviewPageNotExist]);
    EXPECT_EQ(LinkTarget(), QString());
    EXPECT_EQ(W->CurrentPage(), home);
    EXPECT_TRUE(home->IsModified());
}

// The link panel's new-page button asks for a title (preset from the last
// time), makes the page after the open one, or a clone of it, and links the
// selected component to it; "Jump to the new page" opens it.
TEST_F(MainWindowLinkDragTest, TheNewPageButtonMakesAPageAndLinksToIt)
{
    // The two cases run on the same project: first a new page without opening it, then a clone
    // that is opened. The second title has a colon to test the replacement of characters.
    struct TCase
    {
        const char *Title;
        bool Clone, Jump;
    };
    TBrimAbstractPage *home = W->CurrentPage();
    for (const TCase &c : {TCase{"Checkout", false, false}, TCase{"Paid: thanks", true, true}}) {
        SCOPED_TRACE(c.Title);
        // The dialog writes its choices back to these options, so they are set anew for each case;
        // after the first one the stored title would be "Checkout" and not "Last one".
        GetAppOption()->IsCreatePageWithLinkByClone = false;
        GetAppOption()->CreatePageWithLinkTitle = QStringLiteral("Last one");
        GetAppOption()->IsCreatePageAfterOpenPage = false;
        TPageLinkPanel *panel = ChooseTheLinkRow();
        ASSERT_NE(panel, nullptr);
        bool shown = false;
        QString preset;
        auto driver = brim::test::DriveModal<TFrm_CreateNewPageWithLink>(shown, [&](TFrm_CreateNewPageWithLink *ADlg) {
            preset = ADlg->Edt_Title->text();
            ADlg->Edt_Title->setFocus();
            // The preset title is selected and deleted first, which gives the empty field needed
            // to see that OK is off.
            QTest::keyClick(ADlg->Edt_Title, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(ADlg->Edt_Title, Qt::Key_Delete);
            EXPECT_FALSE(ADlg->ButtonOK()->isEnabled()) << "no page without a title";
            QTest::keyClicks(ADlg->Edt_Title, QString::fromUtf8(c.Title));
            if (c.Clone) {
                // Clicks near the left edge, on the box itself. The middle of a wide check box can
                // lie beyond its label, where a click does not toggle it.
                EXPECT_TRUE(brim::test::UserClick(ADlg->Chk_Clone, Qt::LeftButton, {}, QPoint(8, ADlg->Chk_Clone->height() / 2)));
            }
            if (c.Jump) {
                EXPECT_TRUE(brim::test::UserClick(ADlg->Chk_AfterOpen, Qt::LeftButton, {}, QPoint(8, ADlg->Chk_AfterOpen->height() / 2)));
            }
            EXPECT_TRUE(brim::test::UserClick(ADlg->ButtonOK()));
        });
        // A snapshot of the pages, so that the new one is found as the page not in it, independent
        // of what title it received.
        const QList<TBrimAbstractPage *> before = Window->ProjectManager()->Document()->AllPagesAndMasters();
        const int pagesBefore = before.size();
        ASSERT_TRUE(brim::test::ClickReachable(panel->Toolbar()->FBtn_NewPage));
        BRIM_WAIT_TRUE(shown && !QApplication::activeModalWidget(), 10000);
        EXPECT_EQ(preset, QStringLiteral("Last one"));
        ASSERT_EQ(Window->ProjectManager()->Document()->AllPagesAndMasters().size(), pagesBefore + 1);
        // Characters a file name cannot hold are replaced in the title.
        const QString title = ReplaceInvalidFileChars(QString::fromUtf8(c.Title));
        TBrimAbstractPage *made = nullptr;
        for (TBrimAbstractPage *p : Window->ProjectManager()->Document()->AllPagesAndMasters())
            if (!before.contains(p))
                made = p;
        ASSERT_NE(made, nullptr);
        if (c.Clone) {
            // The clone comes right after the page it was made from.
            TBrimTreeViewItem *homeRow = Tree->FindTreeViewItem(home);
            ASSERT_NE(homeRow, nullptr);
            // If the page at index 2 was cloned, the clone must be at index 3. value() gives a
            // null pointer past the end, so a missing row fails the comparison and does not crash.
            EXPECT_EQ(homeRow->ParentItem()->Items().value(homeRow->Index() + 1), Tree->FindTreeViewItem(made));
        }
        EXPECT_EQ(made->Title(), title);
        // The option keeps the title as typed, colon included, while the page itself carries the
        // cleaned one.
        EXPECT_EQ(GetAppOption()->CreatePageWithLinkTitle, QString::fromUtf8(c.Title));
        EXPECT_EQ(GetAppOption()->IsCreatePageWithLinkByClone, c.Clone);
        EXPECT_EQ(GetAppOption()->IsCreatePageAfterOpenPage, c.Jump);
        if (c.Jump) {
            BRIM_WAIT_TRUE(W->CurrentPage() == made, 10000);
            // A clone holds the page's components.
            EXPECT_EQ(W->RootGroup()->Items().size(), 1);
            Display->OpenPage(home);
            BRIM_WAIT_TRUE(W->CurrentPage() == home, 10000);
            ASSERT_EQ(W->RootGroup()->Items().size(), 1);
            // Home was left and opened again, so the component is taken from the page as it is
            // now. Reading its link afterwards also shows that the link survived the change of
            // page.
            Button = W->RootGroup()->Items().first();
        } else {
            EXPECT_EQ(W->CurrentPage(), home);
        }
        EXPECT_EQ(LinkTarget(), made->ID());
        // Selects the button again, so that its link row is there for ChooseTheLinkRow in the next
        // case.
        W->RootGroup()->SelOneItem(Button);
        W->UpdateSelection(true);
    }
}

} // namespace

// Calls back when any widget is shown.
class TShowWatch : public QObject
{
public:
    explicit TShowWatch(std::function<void(QObject *)> AProc) : FProc(std::move(AProc)) {}

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override
    {
        // The filter sits on the application and therefore sees events of objects that are not
        // widgets too; those are passed over.
        if (AEvent->type() == QEvent::Show && AObject->isWidgetType())
            FProc(AObject);
        // Returning false lets the event go on to its receiver; true would swallow it.
        return false;
    }

private:
    std::function<void(QObject *)> FProc;
};

// Resting on the link point on the canvas brings "Drag-and-drop to set
// target" after one second; pressing the point takes it away.
TEST_F(MainWindowLinkDragTest, TheLinkPointExplainsItselfAfterTheHintDelay)
{
    BRIM_WAIT_TRUE(!W->LinkDragButtonbarList().isEmpty() && W->LinkDragButtonbarList().first()->isVisible(), 10000);
    TBrimLinkDragButton *btn = W->LinkDragButtonbarList().first()->DragBtn();
    const QPoint at = View()->mapFromScene(btn->LocalToAbsolute(QPointF(6.5, 6.5)));
    // The bubble may come and go again while a loaded machine is slow: what
    // it said when it showed is kept.
    QString said;
    QWidget *saidOn = nullptr;
    TShowWatch watch([&](QObject *AShown) {
        // Other widgets may be shown meanwhile, so only the hint bubble counts, and only its first
        // text is kept.
        if (AShown == static_cast<QObject *>(HintManager()->Bubble()) && HintManager()->BubbleText() && said.isEmpty()) {
            said = HintManager()->BubbleText()->text();
            saidOn = HintManager()->TipControl();
        }
    });
    qApp->installEventFilter(&watch);
    // The filter lives on the stack, so it is removed before it is destroyed, also when an ASSERT
    // ends the test early.
    auto unwatch = qScopeGuard([&watch] { qApp->removeEventFilter(&watch); });
    ASSERT_TRUE(brim::test::UserHover(View()->viewport(), at));
    ASSERT_TRUE(btn->IsHovered());
    EXPECT_EQ(btn->HoverHintTimer().interval(), 1000) << "the hint waits a second";
    EXPECT_TRUE(QTest::qWaitFor([&said] { return !said.isEmpty(); }, 60000));
    EXPECT_EQ(said, QStringLiteral("Drag-and-drop to set target"));
    EXPECT_EQ(saidOn, View()->viewport());
    // Hovering again starts the wait again, and a press ends the hint.
    ASSERT_TRUE(brim::test::UserHover(View()->viewport(), at + QPoint(0, 60)));
    ASSERT_FALSE(btn->IsHovered());
    ASSERT_TRUE(brim::test::UserHover(View()->viewport(), at));
    ASSERT_TRUE(btn->IsHovered());

    brim::test::UserPress(View()->viewport(), Qt::LeftButton, {}, at);
    // A press may come while the wait is running or once the bubble is up, so both the timer and
    // the bubble are checked.
    EXPECT_FALSE(btn->HoverHintTimer().isActive());
    EXPECT_FALSE(HintManager()->IsBubbleShown()) << "a press on the point ends the hint";
    brim::test::UserRelease(Window.get(), Qt::LeftButton, {}, View()->viewport()->mapTo(Window.get(), at));
}

// Resting on a link point that leads to a page shows that page's picture and
// title beside the point; the pointer may move onto the picture, and a click
// there opens the page. A point that leads nowhere shows no picture.
TEST_F(MainWindowLinkDragTest, ALinkedPointShowsItsTargetPagesPictureThatOpensThePage)
{
    TBrimLinkTargetPageThumbPanel *panel = W->LinkTargetPageThumbPanel();
    ASSERT_NE(panel, nullptr);
    // Looks the point up on each call, because setting the link brings up the point anew and an
    // earlier pointer or position may no longer hold.
    const auto pointOf = [this] {
        TBrimLinkDragButton *btn = W->LinkDragButtonbarList().first()->DragBtn();
        return View()->mapFromScene(btn->LocalToAbsolute(QPointF(6.5, 6.5)));
    };
    ASSERT_TRUE(brim::test::UserHover(View()->viewport(), pointOf()));
    EXPECT_FALSE(panel->isVisible()) << "no picture for a link that leads nowhere";
    // Moves off the point, so that the hover after the drop enters it afresh.
    ASSERT_TRUE(brim::test::UserHover(View()->viewport(), pointOf() + QPoint(0, 200)));

    DragLinkPointTo(TreePointOf(Second));
    ASSERT_EQ(LinkTarget(), Second->ID());
    BRIM_WAIT_TRUE(!W->LinkDragButtonbarList().isEmpty() && W->LinkDragButtonbarList().first()->isVisible(), 10000);
    TBrimLinkDragButton *btn = W->LinkDragButtonbarList().first()->DragBtn();
    ASSERT_TRUE(brim::test::UserHover(View()->viewport(), pointOf()));
    ASSERT_TRUE(btn->IsHovered());
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->TargetPage(), Second);
    EXPECT_EQ(panel->Label(), QStringLiteral("Second"));
    const QRect shown = View()->mapFromScene(panel->sceneBoundingRect()).boundingRect();
    const QRect point = View()->mapFromScene(btn->sceneBoundingRect()).boundingRect();
    // QRect::right() is the last column inside the rectangle: a point from 100 with width 13 ends
    // at 112, and the picture is expected at 113. The tolerance of one pixel takes up rounding
    // from scene to view.
    EXPECT_NEAR(shown.left(), point.right() + 1, 1) << "beside the point";
    EXPECT_NEAR(shown.top(), point.top(), 1);

    // Onto the picture: it stays, and a click opens the page.
    const QPoint onPanel = shown.center();
    ASSERT_TRUE(brim::test::UserHover(View()->viewport(), onPanel));
    // Lets pending events run, so that a hide set off by leaving the point would show up before
    // the check.
    QCoreApplication::processEvents();
    ASSERT_TRUE(panel->isVisible()) << "moving onto the picture keeps it";
    brim::test::UserClick(View()->viewport(), Qt::LeftButton, {}, onPanel);
    EXPECT_TRUE(QTest::qWaitFor([this] { return W->CurrentPage() == Second; }, 60000));
}

// Leaving the point elsewhere takes the picture away.
TEST_F(MainWindowLinkDragTest, LeavingALinkedPointHidesItsTargetPagesPicture)
{
    DragLinkPointTo(TreePointOf(Second));
    ASSERT_EQ(LinkTarget(), Second->ID());
    BRIM_WAIT_TRUE(!W->LinkDragButtonbarList().isEmpty() && W->LinkDragButtonbarList().first()->isVisible(), 10000);
    TBrimLinkDragButton *btn = W->LinkDragButtonbarList().first()->DragBtn();
    const QPoint at = View()->mapFromScene(btn->LocalToAbsolute(QPointF(6.5, 6.5)));
    ASSERT_TRUE(brim::test::UserHover(View()->viewport(), at));
    ASSERT_TRUE(W->LinkTargetPageThumbPanel()->isVisible());
    // Goes left because the picture stands to the right of the point; a move to the right could
    // land on the picture, which keeps it open.
    ASSERT_TRUE(brim::test::UserHover(View()->viewport(), at - QPoint(40, 0)));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !W->LinkTargetPageThumbPanel()->isVisible(); }, 60000));
}
