// The master panel and the Recycle Bin on a small project.
#include "ProjectTreeFixture.h"
#include "support/UserInput.h"

#include "libs/vxcoms/VXControls.h"
#include "libs/vxcoms/VXControlsList.h"
#include "navigation/FrameMasterDisplay.h"
#include "navigation/FrameProjectPanel.h"
#include "navigation/FrameTrashDisplay.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/language/UMessageID.h"
#include "talvik/TalvikError.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>

namespace {

// Adds the two master callbacks to the log kept by TRecordingEvents. Tests compare the lists for
// count and order, and also read the inherited Events list of text entries. The master pointers
// are stored as they come in, so they are good only while the document still holds those masters.
class TMasterEvents : public TRecordingEvents
{
public:
    QList<TBrimMasterPage *> Created;
    QList<TMasterMouseEvent> Mouse;
    void DoProjectCreateMasterEvent(TBrimMasterPage *AMaster) override { Created << AMaster; }
    void DoProjectMasterMouseEvent(void *, TMasterMouseEvent AEvent) override { Mouse << AEvent; }
};

// Fixture with a document of two masters and a panel that already lists them. The tests call the
// panel's methods directly or send it input, then read the rows back through Titles().
class MasterPanelTest : public ProjectTreeTest
{
public:
    void SetUp() override
    {
        ProjectTreeTest::SetUp();
        Manager->Events()->RegisterEvents(&Events);
        TBrimDocument *doc = Manager->Document();
        // Beta is added before Alpha so that the order of adding and the order of names differ.
        // Sorting by date must give Beta, Alpha and sorting by name Alpha, Beta; with the names
        // the other way round both sorts would look the same.
        Beta = doc->AddMaster(QStringLiteral("Beta"));
        Alpha = doc->AddMaster(QStringLiteral("Alpha"));
        Host.resize(400, 600);
        Panel = new TFrame_MasterDisplay(&Host, Manager.get());
        Panel->resize(400, 600);
        // Both masters exist by now, so this call fills the rows that the tests index without
        // refreshing first.
        Panel->RefreshMasters();
    }

    // Reads each title from the master behind the row's render instead of from the item text, so a
    // comparison also covers which master each row is bound to.
    QStringList Titles() const
    {
        QStringList titles;
        for (int i = 0; i < Panel->Lst_Master->count(); ++i)
            titles << Panel->ItemRender(i)->MasterPage()->Title();
        return titles;
    }

    void SelectRow(int AIndex)
    {
        // The current row and the selected flag are separate states in a QListWidget, and whether
        // the first brings the second depends on the selection mode. Setting both makes the row
        // count as chosen either way.
        Panel->Lst_Master->setCurrentRow(AIndex);
        Panel->Lst_Master->item(AIndex)->setSelected(true);
    }

    TMasterEvents Events;
    QWidget Host;
    TFrame_MasterDisplay *Panel = nullptr;
    TBrimMasterPage *Alpha = nullptr;
    TBrimMasterPage *Beta = nullptr;
};

TEST_F(MasterPanelTest, ListsMastersInFolderOrderAndSortsThem)
{
    // The sort type belongs to the master folder of the document, not to the panel, so the panel
    // has to reread the folder before the rows are compared.
    Manager->Document()->MasterModule()->SetSortType(stSortByDate);
    Panel->RefreshMasters();
    EXPECT_EQ(Titles(), (QStringList{"Beta", "Alpha"}));
    Panel->PrepareSortMenu();
    EXPECT_TRUE(Panel->Mem_SortByDate->isChecked());
    EXPECT_FALSE(Panel->Mem_SortByName->isChecked());

    // The panel refreshes through the manager's own master display: point it
    // at this one by letting the menu act on the folder, then refreshing.
    Panel->SortBy(stSortByName);
    Panel->RefreshMasters();
    EXPECT_EQ(Titles(), (QStringList{"Alpha", "Beta"}));
    // The check marks are read only after PrepareSortMenu(), which is called again here because
    // the sort type has changed since the last call.
    Panel->PrepareSortMenu();
    EXPECT_TRUE(Panel->Mem_SortByName->isChecked());
    EXPECT_FALSE(Panel->Mem_SortByDate->isChecked());

    // A deleted master is not listed.
    Beta->SetIsDeleted(true);
    // Beta is only marked here, not removed through DeleteMaster(), so it is the refresh that has
    // to leave it out.
    Panel->RefreshMasters();
    EXPECT_EQ(Titles(), QStringList{"Alpha"});
}

TEST_F(MasterPanelTest, ColumnsFollowTheListWidth)
{
    const struct
    {
        // The widths sit on both sides of each step. The expected counts fit Width / 120 + 1 in
        // whole numbers: 119 gives 0 + 1 = 1, 120 gives 1 + 1 = 2, 239 still gives 2, 240 gives 3
        // and 480 gives 5.
        int Width, Columns;
    } cases[] = {{119, 1}, {120, 2}, {239, 2}, {240, 3}, {480, 5}};
    // Qt holds back the resize event of a hidden widget until it is shown, so the list must be on
    // screen before its width is stepped through.
    Host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Host));
    for (const auto &c : cases) {
        Panel->Lst_Master->resize(c.Width, 300);
        // Delivers what the resize may have queued, so that the column count is read after the
        // layout has caught up.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(Panel->ColumnCount(), c.Columns) << c.Width;
    }
}

TEST_F(MasterPanelTest, RenameCommitsTrimmedValidNamesAndIgnoresTheRest)
{
    Host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Host));
    SelectRow(0);
    TItemRender *render = Panel->ItemRender(0);
    TBrimMasterPage *master = render->MasterPage();
    // The title is remembered instead of written out, so this step does not depend on which master
    // stands in row 0.
    const QString before = master->Title();

    // Enter without a change renames nothing.
    render->StartRename();
    QTest::keyClick(render->EditControl(), Qt::Key_Return);
    // A rename is applied a moment after the key, so a check made at once would pass even if one
    // were on its way.
    QTest::qWait(30);
    EXPECT_EQ(master->Title(), before);
    EXPECT_FALSE(render->EditControl()->isVisible());

    // The editor stops at 50 characters.
    render->StartRename();
    render->EditControl()->clear();
    // 51 keys are typed and the last has no effect. Neither Return nor Escape ends this rename;
    // the loop below starts the next one and replaces the text.
    QTest::keyClicks(render->EditControl(), QString(51, 'x'));
    EXPECT_EQ(render->EditControl()->text().size(), 50);

    const struct
    {
        // The order matters. The first case is accepted and trimmed to "Header"; the three after
        // it (a slash, a leading dot, only blanks) are refused, so each must find "Header" still
        // in place.
        const char *Typed, *Expected;
    } cases[] = {{"  Header  ", "Header"}, {"a/b", "Header"}, {".hidden", "Header"}, {"   ", "Header"}};
    for (const auto &c : cases) {
        render->StartRename();
        render->EditControl()->setText(QString::fromUtf8(c.Typed));
        QTest::keyClick(render->EditControl(), Qt::Key_Return);
        // The rename lands a moment after the key; a refused name never does.
        static_cast<void>(QTest::qWaitFor([&] { return master->Title() == QString::fromUtf8(c.Expected); }, 10000));
        // For a refused name the title already equals the expected one and the wait above ends at
        // once. This pause is what gives a wrongly accepted name the time to show up.
        QTest::qWait(30);
        EXPECT_EQ(master->Title(), QString::fromUtf8(c.Expected)) << c.Typed;
    }

    // Escape keeps the title.
    render->StartRename();
    render->EditControl()->setText(QStringLiteral("Other"));
    QTest::keyClick(render->EditControl(), Qt::Key_Escape);
    QTest::qWait(30);
    EXPECT_EQ(master->Title(), QStringLiteral("Header"));
    EXPECT_TRUE(render->TextControl()->isVisible());
}

TEST_F(MasterPanelTest, DeletingAMasterInUseIsRefusedNamingEveryPageEvenInTheTrash)
{
    TBrimDocument *doc = Manager->Document();
    // Both nodes are fetched while they are still in the tree. Once B is deleted, the test reaches
    // it through TrashNode() instead.
    TBrimAbstractNode *a1 = Item("A1")->DataSource();
    TBrimAbstractNode *b = Item("B")->DataSource();
    // Three kinds of reference: a page that stays in the tree, a page about to be trashed, and an
    // ID that belongs to no page.
    Alpha->AddPageReference(a1->ID(), 1);
    Alpha->AddPageReference(b->ID(), 1);
    Alpha->AddPageReference(QStringLiteral("gone"), 1);
    // The reply has to be set before DeleteItem() runs, because the question comes up inside that
    // call.
    Answer(BrimResultYes);
    Select({"B"});
    Tree()->DeleteItem();
    ASSERT_TRUE(TrashNode(doc, "B"));
    // Trashing a page leaves its reference in the master. Without this the message below could not
    // name B.
    ASSERT_EQ(Alpha->PageReferences().size(), 3);
    // Drops what the setup recorded, so the page change looked for further down can only come from
    // DeleteMaster().
    Events.Events.clear();

    Panel->DeleteMaster(Alpha);
    ASSERT_EQ(UI->Messages.size(), 1);
    const QString text = UI->Messages.first();
    SCOPED_TRACE(text.toStdString());
    // The message is a fixed text followed by one line for each page found, made of "\r\n" and the
    // page's path with "/" between the levels.
    EXPECT_TRUE(text.startsWith(MessageStrs[msgProjectMasterRemoverErrorByPageUsing])) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n") + a1->GetTreePath(QStringLiteral("/"))));
    EXPECT_TRUE(a1->GetTreePath(QStringLiteral("/")).endsWith(QStringLiteral("/A/A1")));
    // The path of B is taken from the trashed node, so the message must show where the page is now
    // and not where it used to be.
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n") + TrashNode(doc, "B")->GetTreePath(QStringLiteral("/"))));
    // An ID that leads to no page adds no line to the message, although its reference is still
    // counted above.
    EXPECT_FALSE(text.contains(QStringLiteral("gone")));
    EXPECT_EQ(doc->FindMasterByID(Alpha->ID()), Alpha);
    // The open page was saved first.
    EXPECT_TRUE(Events.Events.contains(QStringLiteral("pagechange:%1").arg(int(PmOnlySave))));

    // An unused master goes, and the list follows.
    const QString betaID = Beta->ID();
    Panel->DeleteMaster(Beta);
    EXPECT_FALSE(doc->FindMasterByID(betaID));
    // No refresh is requested here, so the row has to disappear as a result of the deletion
    // itself.
    EXPECT_EQ(Titles(), QStringList{"Alpha"});
}

TEST_F(MasterPanelTest, DoubleClickAndSearchUseTheMasterAndMouseEventsAreRaised)
{
    Host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Host));
    QListWidget *list = Panel->Lst_Master;
    // visualItemRect() gives viewport coordinates, which is why the clicks go to the viewport and
    // not to the list itself.
    const QPoint centre = list->visualItemRect(list->item(1)).center();
    brim::test::UserClick(list->viewport(), Qt::LeftButton, {}, centre);
    QTest::qWait(10);
    // A single click raises the down and up events in that order. That no master was used by it
    // shows in the count of one after the double click.
    EXPECT_EQ(Events.Mouse, (QList<TMasterMouseEvent>{evtMouseDown, evtMouseUp}));
    brim::test::UserDClick(list->viewport(), Qt::LeftButton, {}, centre);
    QTest::qWait(10);
    ASSERT_EQ(Events.Created.size(), 1);
    EXPECT_EQ(Events.Created.first(), Panel->ItemRender(1)->MasterPage());

    // A double click on empty space uses nothing.
    brim::test::UserDClick(list->viewport(), Qt::LeftButton, {}, QPoint(list->viewport()->width() - 2,
                                                                     list->viewport()->height() - 2));
    QTest::qWait(10);
    EXPECT_EQ(Events.Created.size(), 1);

    Panel->UseSearchResult(Beta->ID());
    ASSERT_EQ(Events.Created.size(), 2);
    EXPECT_EQ(Events.Created.last(), Beta);
    // An ID without a master is ignored, so the count stays at the two uses made so far.
    Panel->UseSearchResult(QStringLiteral("no-such-id"));
    EXPECT_EQ(Events.Created.size(), 2);
}

TEST_F(MasterPanelTest, HoverShowsTheMasterAndLeavingHidesIt)
{
    Host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Host));
    QListWidget *list = Panel->Lst_Master;
    // HoverAt() is called with a viewport position instead of moving the pointer, so the result
    // does not hang on where the real mouse is.
    Panel->HoverAt(list->visualItemRect(list->item(0)).center());
    ASSERT_TRUE(Panel->Zoomer()->isVisible());
    EXPECT_EQ(Panel->Zoomer()->Master(), Panel->ItemRender(0)->MasterPage());
    EXPECT_EQ(Panel->Zoomer()->size(), QSize(164, 164));
    // A point outside every item counts as leaving the list and must hide the enlarged view.
    Panel->HoverAt(QPoint(-1, -1));
    EXPECT_FALSE(Panel->Zoomer()->isVisible());
}

// --- Recycle Bin ---------------------------------------------------------------------------

namespace {

// Fixture with the bin inside a visible host of 300 by 700. The bin itself stays hidden until a
// test shows it, and every expected position is worked out from the host's height minus the bin's
// height.
class TrashPanelTest : public ProjectTreeTest
{
public:
    void SetUp() override
    {
        ProjectTreeTest::SetUp();
        // The stored height is an application option that outlives a test and is written again by
        // HideTrash(), so each test starts from a known value, set before the panel is built.
        GetAppOption()->Project.PageTrashHeight = 275;
        Host.resize(300, 700);
        Panel = new TFrame_TrashDisplay(&Host, Manager.get());
        Host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Host));
    }

    // Deletes pages through the tree, as the user does.
    void Trash(const QStringList &titles)
    {
        for (const QString &t : titles) {
            // Each deletion asks once, so each title needs its own answer. The titles are deleted
            // one at a time, and the bin lists them in that same order.
            Answer(BrimResultYes);
            Select({t});
            Tree()->DeleteItem();
        }
    }

    QStringList Rows() const
    {
        QStringList rows;
        for (int i = 0; i < Panel->Lst_Trash()->count(); ++i)
            rows << Panel->Lst_Trash()->item(i)->text();
        return rows;
    }

    // Shows the bin and waits for the rebuild it asks for.
    void ShowAndWait()
    {
        // The count is read before the bin is shown, so the rebuild is noticed however soon it
        // comes. A failed ASSERT in a helper ends only the helper, and the calling test goes on.
        const int before = Panel->RebuildCount();
        Panel->DisplayTrash();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Panel->RebuildCount() > before; }, 60000));
    }

    QWidget Host;
    // Created with Host as its parent, so Qt deletes it together with Host and no test frees it.
    TFrame_TrashDisplay *Panel = nullptr;
};

} // namespace

TEST_F(TrashPanelTest, ShowsTheTrashedPagesAtTheBottomOfItsParent)
{
    Trash({"B", "A2"});
    EXPECT_FALSE(Panel->IsDisplayTrash());
    ShowAndWait();
    EXPECT_TRUE(Panel->IsDisplayTrash());
    // Full width and flush with the host's bottom edge: the top is 700 - 275 = 425.
    EXPECT_EQ(Panel->geometry(), QRect(0, 700 - 275, 300, 275));
    EXPECT_EQ(Rows(), (QStringList{"B", "A2"}));
    // Every row carries a thumbnail (a white one when the page had none).
    for (int i = 0; i < Panel->Lst_Trash()->count(); ++i) {
        EXPECT_FALSE(Panel->Lst_Trash()->item(i)->data(Qt::DecorationRole).value<QImage>().isNull());
    }
    Panel->HideTrash();
    EXPECT_FALSE(Panel->IsDisplayTrash());
}

namespace {

// Waits for a timer started now that is due after any the panel has
// started before it (Qt fires timers of one thread in the order they are due).
void WaitPastPanelTimers()
{
    bool passed = false;
    // The 250 ms must stay longer than any delay the panel uses for its refresh. With a longer
    // delay in the panel, the callers would count the rebuilds before the last one had happened.
    QTimer::singleShot(250, [&passed] { passed = true; });
    ASSERT_TRUE(QTest::qWaitFor([&passed] { return passed; }, 60000));
}

} // namespace

TEST_F(TrashPanelTest, RefreshRequestsInARowRebuildOnce)
{
    ShowAndWait();
    const int before = Panel->RebuildCount();
    for (int i = 0; i < 3; ++i)
        Panel->RefreshTrash();
    // The first wait sees the rebuild that must come; the one after it leaves time for a second
    // that must not. Only both together make the exact count below meaningful.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Panel->RebuildCount() > before; }, 60000));
    WaitPastPanelTimers();
    EXPECT_EQ(Panel->RebuildCount(), before + 1);

    // A hidden bin does not rebuild at all.
    Panel->HideTrash();
    Panel->RefreshTrash();
    WaitPastPanelTimers();
    EXPECT_EQ(Panel->RebuildCount(), before + 1);
}

TEST_F(TrashPanelTest, ShowingTheBinTakesTheStoredHeightEmptyOrNot)
{
    // Empty: the whole bin at the stored height, at the bottom of its area.
    GetAppOption()->Project.PageTrashHeight = 260;
    ShowAndWait();
    // The top is 700 - 260 = 440. An empty bin takes the same room as a filled one and keeps its
    // list and splitter visible.
    EXPECT_EQ(Panel->geometry(), QRect(0, 700 - 260, 300, 260));
    EXPECT_TRUE(Panel->Lst_Trash()->isVisible());
    EXPECT_TRUE(Panel->Splitter()->isVisible());

    // Read before the page is trashed, so a rebuild started by the deletion or by the request
    // below ends the wait.
    int before = Panel->RebuildCount();
    Trash({"B"});
    // What the document's trash notice asks of the bin.
    Panel->RefreshTrash();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Panel->RebuildCount() > before; }, 60000));
    EXPECT_EQ(Panel->geometry(), QRect(0, 700 - 260, 300, 260));
    EXPECT_EQ(Rows(), QStringList{"B"});

    // The bin follows its area's bottom and width.
    Host.resize(280, 640);
    // The top is now 640 - 260 = 380. The host is visible, so Qt delivers its resize event within
    // resize() and the geometry can be checked without waiting.
    EXPECT_EQ(Panel->geometry(), QRect(0, 640 - 260, 280, 260));

    // Emptied it keeps its height; hiding stores that height.
    Answer(BrimResultYes);
    Panel->DeleteAll();
    EXPECT_TRUE(Rows().isEmpty());
    EXPECT_EQ(Panel->geometry(), QRect(0, 640 - 260, 280, 260));
    EXPECT_TRUE(Panel->Lst_Trash()->isVisible());
    Panel->HideTrash();
    EXPECT_EQ(GetAppOption()->Project.PageTrashHeight, 260);

    // A height stored meanwhile is the one the next showing takes.
    GetAppOption()->Project.PageTrashHeight = 310;
    // The option is read when the bin is shown, not when the panel is built. The new top is 640 -
    // 310 = 330, and the width stays at the host's 280.
    ShowAndWait();
    EXPECT_EQ(Panel->geometry(), QRect(0, 640 - 310, 280, 310));
}

TEST_F(TrashPanelTest, SplitterAppliesHeightsFrom150To500AndKeepsTheBottom)
{
    Trash({"B"});
    ShowAndWait();
    QWidget *splitter = Panel->Splitter();
    const struct
    {
        // A drag that leads outside the range is dropped, not cut to the limit. From 275, -126
        // would give 149 and 226 would give 501, so both end at 275; -125 gives exactly 150 and
        // 225 exactly 500.
        int Drag;  // upwards, from a height of 275
        int Height;
    } cases[] = {{-126, 275}, {-125, 150}, {225, 500}, {226, 275}};
    for (const auto &c : cases) {
        // Each case starts again from 275, otherwise the height left by one drag would shift the
        // next.
        Panel->setGeometry(0, 700 - 275, 300, 275);
        const QPoint start(20, 2);
        brim::test::UserPress(splitter, Qt::LeftButton, {}, start);
        // Built by hand because a move during a drag carries no button of its own but reports the
        // left one as held. An upward drag makes y smaller: 225 from y = 2 ends at -223, above the
        // splitter.
        QMouseEvent move(QEvent::MouseMove, QPointF(start.x(), start.y() - c.Drag),
                         splitter->mapToGlobal(QPointF(start.x(), start.y() - c.Drag)), Qt::NoButton, Qt::LeftButton,
                         {});
        QApplication::sendEvent(splitter, &move);
        brim::test::UserRelease(splitter, Qt::LeftButton, {}, QPoint(start.x(), start.y() - c.Drag));
        EXPECT_EQ(Panel->height(), c.Height) << c.Drag;
        // QRect::bottom() is the last row inside the rectangle, so a bin flush with a host of
        // height 700 gives 699.
        EXPECT_EQ(Panel->geometry().bottom(), 699) << c.Drag;
    }
    // 321 matches neither the stored height nor any case above, so finding it in the option proves
    // that hiding saves the actual height.
    Panel->resize(300, 321);
    Panel->HideTrash();
    EXPECT_EQ(GetAppOption()->Project.PageTrashHeight, 321);
}

TEST_F(TrashPanelTest, ZoomerNearTheBottomIsLiftedAbove)
{
    Trash({"B"});
    QWidget form;
    form.resize(600, 500);
    // The main form is a global setting that the zoomer's position is measured against, so this
    // test builds its own form and panel.
    SetMainForm(&form);
    auto *panel = new TFrame_TrashDisplay(&form, Manager.get());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    panel->DisplayTrash();
    // The panel starts at 480 in a form 500 high, which leaves no room beside it. The zoomer has
    // to move up until its lower edge is at 496, four pixels above the form's bottom.
    panel->setGeometry(0, 480, 300, 150);
    panel->PlaceZoomer();
    EXPECT_EQ(panel->Zoomer()->geometry().bottom() + 1, 500 - 4);
    panel->setGeometry(0, 100, 300, 150);
    panel->PlaceZoomer();
    EXPECT_GE(panel->Zoomer()->y(), 100);
    // The panel goes first, then the global pointer is cleared, both before the form leaves its
    // scope; otherwise later tests would be left with a pointer to a destroyed form.
    delete panel;
    SetMainForm(nullptr);
}

TEST_F(TrashPanelTest, DeleteAsksAndDeleteAllEmptiesTheBin)
{
    TBrimDocument *doc = Manager->Document();
    Trash({"B", "A2", "A1"});
    ShowAndWait();
    Panel->Lst_Trash()->setCurrentRow(0);
    // The enabled state of the menu entries is worked out in this call, so it is repeated after
    // the bin has been emptied.
    Panel->UpdateMenuState();
    EXPECT_TRUE(Panel->Mem_Delete->isEnabled());
    EXPECT_TRUE(Panel->Mem_MoveTo->isEnabled());

    Answer(BrimResultNo);
    // Row 0 is B. Answering no must leave all three rows, and the same call answered with yes must
    // remove B alone.
    Panel->DeleteSelected(true);
    EXPECT_EQ(Rows(), (QStringList{"B", "A2", "A1"}));
    Answer(BrimResultYes);
    Panel->DeleteSelected(true);
    EXPECT_EQ(Rows(), (QStringList{"A2", "A1"}));
    EXPECT_FALSE(TrashNode(doc, "B"));

    Answer(BrimResultNo);
    Panel->DeleteAll();
    EXPECT_EQ(Rows().size(), 2);
    Answer(BrimResultYes);
    Panel->DeleteAll();
    EXPECT_TRUE(Rows().isEmpty());
    // Checks the document as well as the rows, since an empty list alone would not show that the
    // pages are gone.
    EXPECT_TRUE(doc->TrashModule()->AllNodeItems().isEmpty());
    Panel->UpdateMenuState();
    EXPECT_FALSE(Panel->Mem_DeleteAll->isEnabled());
    EXPECT_FALSE(Panel->Mem_Delete->isEnabled());
}

TEST_F(TrashPanelTest, MoveToRestoresUnderTheChosenTargetWithItsID)
{
    TBrimDocument *doc = Manager->Document();
    // Taken before the page is trashed, so that the restored page can be looked up by the ID it
    // had originally.
    const QString id = Item("B")->DataSource()->ID();
    Trash({"B"});
    ShowAndWait();
    Panel->Lst_Trash()->setCurrentRow(0);

    // Cancelled: nothing happens.
    Panel->ChooseRestoreTarget = [] { return QString(); };
    Panel->MoveTo();
    EXPECT_TRUE(TrashNode(doc, "B"));

    const QString folder = Item("F")->DataSource()->ID();
    // The lambda refers to the local folder string, which therefore has to live as long as
    // MoveTo() may call it.
    Panel->ChooseRestoreTarget = [&] { return folder; };
    Panel->MoveTo();
    EXPECT_FALSE(TrashNode(doc, "B"));
    TBrimAbstractNode *back = doc->MainModule()->FindNodeByID(id);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ParentNode()->ID(), folder);
    EXPECT_TRUE(Rows().isEmpty());
    // The tree shows it, and the saved index agrees.
    EXPECT_TRUE(TreeLines().contains(QStringLiteral("  B")));
    // Both lists are joined into one string each, so a failure prints the whole tree next to the
    // whole saved index.
    EXPECT_EQ(SavedIndex().join('|'), TreeLines().join('|'));
}

TEST_F(TrashPanelTest, MoveToATeamTargetNotLockedByTheUserDoesNothing)
{
    TBrimDocument *doc = Manager->Document();
    Trash({"B"});
    ShowAndWait();
    Panel->Lst_Trash()->setCurrentRow(0);
    // The type is kept in the project and in a global variable, and both are switched. This
    // happens only after B has been trashed, so MoveTo() is what runs under the team type.
    doc->ProjectParam()->ProjectType = ptTeamProject;
    CurrentProjectType = ptTeamProject;
    const QString folder = Item("F")->DataSource()->ID();
    // The refusal is only proved if the target is really not locked by this user.
    ASSERT_FALSE(doc->FindNodeByID(folder)->IsLockedEditor());
    Panel->ChooseRestoreTarget = [&] { return folder; };
    Panel->MoveTo();
    // Put back before the checks, because the global type would otherwise carry over into later
    // tests.
    doc->ProjectParam()->ProjectType = ptPersonalProject;
    CurrentProjectType = ptPersonalProject;
    EXPECT_TRUE(TrashNode(doc, "B"));
    EXPECT_EQ(Rows(), QStringList{"B"});
}

TEST_F(TrashPanelTest, MementoRestoresVisibilityAndCallbackAndRefusesOthers)
{
    int closed = 0;
    Panel->RegisterCloseCallback([&] { ++closed; });
    Panel->DisplayTrash();
    // Saved while the bin is shown and the callback is set. Both are then undone, so whatever
    // comes back can only come from the memento.
    std::unique_ptr<TAbstractMemento> memento = Panel->SaveStateToMemento();
    Panel->RegisterCloseCallback({});
    Panel->HideTrash();
    Panel->RestoreStateByMemento(memento.get());
    EXPECT_TRUE(Panel->IsDisplayTrash());
    // The click shows that the callback itself was restored, and the count of one that it ran
    // exactly once.
    Panel->Btn_Close->click();
    EXPECT_EQ(closed, 1);

    // A plain base object was not made by this panel, and is answered with an exception instead of
    // being ignored.
    TAbstractMemento other;
    EXPECT_THROW(Panel->RestoreStateByMemento(&other), EAssertionFailed);
}

TEST_F(TrashPanelTest, ProjectPanelButtonShowsTheBinAndCloseReleasesIt)
{
    // A manager given a tree area gets the real bin from the factory.
    QWidget treeHost;
    treeHost.resize(300, 600);
    auto manager = NewManager();
    ASSERT_TRUE(manager->CreateNew(&treeHost, nullptr, Params(MtMobile, QSize(375, 667))));
    auto *trash = dynamic_cast<TFrame_TrashDisplay *>(manager->TrashDisplay());
    ASSERT_TRUE(trash);
    EXPECT_EQ(trash->parentWidget(), &treeHost);
    TFrame_ProjectPanel projectPanel;
    projectPanel.SetProjectManager(manager.get());
    // Called once the panel has its manager and the project exists; only then is the button used.
    projectPanel.AfterCreateProjectAction();
    treeHost.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&treeHost));
    projectPanel.Btn_ShowPageTrash->click();
    EXPECT_TRUE(trash->IsDisplayTrash());
    EXPECT_EQ(projectPanel.Btn_ShowPageTrash->toolTip(), MessageStrs[msgProjectHidePageTrash]);
    // Closing from the bin's own button must also release the button on the project panel and put
    // its tooltip back, so the two never disagree about what is shown.
    trash->Btn_Close->click();
    EXPECT_FALSE(projectPanel.Btn_ShowPageTrash->isChecked());
    EXPECT_FALSE(trash->IsDisplayTrash());
    EXPECT_EQ(projectPanel.Btn_ShowPageTrash->toolTip(), MessageStrs[msgProjectShowPageTrash]);
}

// Under a Chinese interface the master search also matches the pinyin initials
// of a title; under English it matches the title alone.
TEST_F(MasterPanelTest, SearchAddsPinyinInitialsUnderAChineseInterface)
{
    Manager->Document()->AddMaster(QString::fromUtf8("首页"));
    // The language is global. The destructor sets English again on every way out, including the
    // early return of a failed ASSERT.
    struct LanguageRestore
    {
        ~LanguageRestore() { LanguageManager->SwitchLanguage(QStringLiteral("en-US")); }
    } restore;
    // The Chinese entry is the title, a comma and the first letters of its syllables: shou ye
    // gives SY.
    for (const auto &[key, expected] : {std::pair{"en-US", "首页"}, std::pair{"zh-CN", "首页,SY"}}) {
        ASSERT_TRUE(LanguageManager->SwitchLanguage(QString::fromLatin1(key)));
        // A new adapter is filled after each switch, so no text built under the previous language
        // is compared.
        TMasterSearchAdapter adapter;
        adapter.Refresh(Manager.get());
        QStringList contents;
        for (int i = 0; i < adapter.GetCount(); ++i)
            contents << adapter.GetItem(i)->GetMatchContent();
        // contains() compares whole entries, so "首页,SY" would not satisfy the English case.
        EXPECT_TRUE(contents.contains(QString::fromUtf8(expected))) << key << contents.join(u'|').toStdString();
    }
}

} // namespace
