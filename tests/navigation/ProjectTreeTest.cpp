// The editor tree on a small project: page actions, their rules, and the
// saved order after each of them.
#include "ProjectTreeFixture.h"
#include "support/UserInput.h"

#include "navigation/FormProjectPaste.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxlib/USysUtils.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "navigation/FrameProjectPanel.h"
#include "navigation/UBrimProjectTree.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimPageDocument.h"

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTest>

namespace {

// One row of the action table. The same Expected list is compared with the live tree and with the
// saved index, so a row fails if either of them lags behind the action.
struct TOperationCase
{
    const char *Name;
    std::function<void(ProjectTreeTest &, TBrimProjectTree *)> Run;
    // One string per node in tree order, without the project root. Two spaces of indent stand for
    // one level, so "  A1" right after "A" is a child of A.
    QStringList Expected;
};

// The rows show the starting project: Home, A with children A1 and A2, folder F with page P1, then
// B. A new row has to give the whole tree after its action, not just the part that changed.
TEST_F(ProjectTreeTest, SavedIndexFollowsTheTreeAfterEachAction)
{
    const QList<TOperationCase> cases = {
        {"insert before a page",
         [](ProjectTreeTest &t, TBrimProjectTree *tree) {
             // With B selected the new page takes B's place and pushes B down, so N stands between
             // folder F and B.
             t.Select({"B"});
             auto *page = static_cast<TBrimPage *>(tree->ExecuteAction(paInsertPage, nullptr));
             ASSERT_TRUE(page);
             page->SetTitle("N");
             tree->UpdatePageIndexTile();
         },
         {"Home", "A", "  A1", "  A2", "F", "  P1", "N", "B"}},
        {"clone a page with its children",
         [](ProjectTreeTest &t, TBrimProjectTree *tree) {
             // The copy goes behind the whole A branch. It is titled "A1" because "A" is taken
             // beside it, and the A1 below the original does not stand in the way. The cloned
             // children keep their titles.
             t.Select({"A"});
             ASSERT_TRUE(tree->CanExecuteAction(paClone));
             tree->ExecuteAction(paClone, nullptr);
         },
         {"Home", "A", "  A1", "  A2", "A1", "  A1", "  A2", "F", "  P1", "B"}},
        {"cut two pages and paste into a folder",
         [](ProjectTreeTest &t, TBrimProjectTree *tree) {
             // A folder as paste target takes the pages inside, behind its present children, so
             // they follow P1. A cut can be pasted once: the paste empties the clipboard.
             t.Select({"A1", "A2"});
             tree->ExecuteAction(paCut, nullptr);
             t.Select({"F"});
             ASSERT_TRUE(tree->CanExecuteAction(paPaste));
             tree->ExecuteAction(paPaste, nullptr);
             EXPECT_EQ(tree->ClipboardType(), CtNone);
         },
         {"Home", "A", "F", "  P1", "  A1", "  A2", "B"}},
        {"copy a branch and paste after a page",
         [](ProjectTreeTest &t, TBrimProjectTree *tree) {
             // A page as paste target gets the branch behind it as a sibling, not as a child.
             // Unlike a cut, the copy stays on the clipboard and could be pasted again.
             t.Select({"A"});
             tree->ExecuteAction(paCopy, nullptr);
             t.Select({"Home"});
             tree->ExecuteAction(paPaste, nullptr);
             EXPECT_EQ(tree->ClipboardType(), CtCopyBranch);
         },
         {"Home", "A1", "  A1", "  A2", "A", "  A1", "  A2", "F", "  P1", "B"}},
        {"move a page up",
         [](ProjectTreeTest &t, TBrimProjectTree *tree) {
             // One step up passes a whole sibling branch. B jumps over F together with P1 and does
             // not land inside the folder.
             t.Select({"B"});
             ASSERT_TRUE(tree->CanExecuteAction(paMovePrivious));
             tree->ExecuteAction(paMovePrivious, nullptr);
         },
         {"Home", "A", "  A1", "  A2", "B", "F", "  P1"}},
        {"move two pages down",
         [](ProjectTreeTest &t, TBrimProjectTree *tree) {
             // Neighbouring pages move as a block and keep their order: Home and A both pass F,
             // and A brings its children along.
             t.Select({"Home", "A"});
             ASSERT_TRUE(tree->CanExecuteAction(paMoveNext));
             tree->ExecuteAction(paMoveNext, nullptr);
         },
         {"F", "  P1", "Home", "A", "  A1", "  A2", "B"}},
        {"delete a page with its children",
         [](ProjectTreeTest &t, TBrimProjectTree *tree) {
             // The answer has to be queued before the action runs, because the delete asks its
             // question inside ExecuteAction.
             t.Answer(BrimResultYes);
             t.Select({"A"});
             tree->ExecuteAction(paDelete, nullptr);
         },
         {"Home", "F", "  P1", "B"}},
        {"gather pages into a new folder",
         [](ProjectTreeTest &t, TBrimProjectTree *tree) {
             // The two pages come from different places. The folder ends up where B was, at the
             // end, and holds them in tree order.
             t.Select({"Home", "B"});
             ASSERT_TRUE(tree->CanExecuteAction(paNewClassfiyModule));
             tree->ExecuteAction(paNewClassfiyModule, nullptr);
             // After the action the selection is the new folder, which is how the test gets hold
             // of it to set a title.
             tree->Selected()->DataSource()->SetTitle("G");
         },
         {"A", "  A1", "  A2", "F", "  P1", "G", "  Home", "  B"}},
    };
    for (const TOperationCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // GoogleTest calls SetUp and TearDown once around the whole test, so the loop rebuilds the
        // project itself. Without this a row would start from the tree its predecessor left
        // behind.
        TearDown();
        SetUp();
        // A failed ASSERT inside Run only leaves the lambda, so the two comparisons below still
        // run and show the state of the tree.
        c.Run(*this, Tree());
        EXPECT_EQ(TreeLines().join('|').toStdString(), c.Expected.join('|').toStdString());
        EXPECT_EQ(SavedIndex().join('|').toStdString(), c.Expected.join('|').toStdString());
    }
}

// Three insertions pile up in one tree and are checked together at the end, so each position has
// to be read with the earlier pages already in place.
TEST_F(ProjectTreeTest, NewPagePositions)
{
    Select({"A"});
    // For a page, cpAfter with this call does not mean directly behind it: X ends up last on A's
    // level, after B.
    auto *after = Tree()->CreateNewPage(cpAfter, cnpNotOpenNewPage);
    after->SetTitle("X");
    Select({"F"});
    // The same position on a folder goes inside it, so Y becomes the last child of F, behind P1.
    auto *inFolder = Tree()->CreateNewPage(cpAfter, cnpNotOpenNewPage);
    inFolder->SetTitle("Y");
    Select({"A"});
    auto *child = Tree()->CreateNewChildPage(cpEnter, cnpNotOpenNewPage);
    child->SetTitle("Z");
    EXPECT_EQ(TreeLines(), (QStringList{"Home", "A", "  A1", "  A2", "  Z", "F", "  P1", "  Y", "B", "X"}));
    // A child page needs one clear parent, so the command is off as soon as two pages are
    // selected.
    Select({"A", "B"});
    EXPECT_FALSE(Tree()->CanExecuteAction(paNewChildPage));
}

// The selection covers the top level completely, folder included, and the children go with their
// parents. The document must still end up with one page, and that page must be the open one in
// both the tree and the document.
TEST_F(ProjectTreeTest, DeletingTheLastPageCreatesAndOpensANewOne)
{
    TBrimDocument *doc = Manager->Document();
    // One answer is queued for the whole selection, not one for each of the four items.
    UI->Answers.enqueue(BrimResultYes);
    Select({"Home", "A", "F", "B"});
    Tree()->DeleteItem();
    ASSERT_EQ(doc->GetAllPageCount(), 1);
    TBrimAbstractPage *open = Tree()->GetCurrentOpenPage();
    ASSERT_TRUE(open);
    EXPECT_EQ(open, doc->GetFirstPage());
    EXPECT_EQ(Tree()->OpenItem()->DataSource(), open);
    EXPECT_EQ(Tree()->GetProjectStatus(), TProjectStatus::psNormal);
}

TEST_F(ProjectTreeTest, DeletingAPageThatIsNotOpenKeepsTheOpenPage)
{
    // B is opened first so that the deleted page A1 is certainly not the open one. Deleting it
    // must not switch pages.
    Tree()->OpenPage(static_cast<TBrimAbstractPage *>(Item("B")->DataSource()));
    UI->Answers.enqueue(BrimResultYes);
    Select({"A1"});
    Tree()->DeleteItem();
    EXPECT_EQ(Tree()->GetCurrentOpenPage()->Title(), QStringLiteral("B"));
    // The root can never be deleted; a refused question changes nothing.
    Select({"A"});
    UI->Answers.enqueue(BrimResultCancel + 5); // "No"
    Tree()->DeleteItem();
    EXPECT_TRUE(Tree()->FindTreeViewItem(Item("A")->DataSource()));
    Tree()->SelectItems({Tree()->RootItem()});
    // The clicked item is set along with the selection, so that both point at the root when the
    // command is tested.
    Tree()->SetCurrentClickItem(Tree()->RootItem());
    EXPECT_FALSE(Tree()->CanExecuteAction(paDelete));
}

// A paste behind a page lands among that page's siblings. Pasting A on A1 or A2 would therefore
// put A below itself, which is why the targets inside the branch are refused.
TEST_F(ProjectTreeTest, PasteRulesKeepItemsOutOfTheirOwnSubtree)
{
    Select({"A"});
    Tree()->Cut();
    // For a cut, the moved page itself is refused as well as its children. F lies outside the
    // branch and stays allowed.
    for (const char *target : {"A", "A1", "A2"}) {
        Select({target});
        EXPECT_FALSE(Tree()->CanExecuteAction(paPaste)) << target;
    }
    Select({"F"});
    EXPECT_TRUE(Tree()->CanExecuteAction(paPaste));

    Select({"A"});
    // A copy of the branch pasted on A becomes A's sibling, so here A is a valid target. A1 is
    // still refused, since the copy would go inside the branch it was taken from.
    Tree()->Copy(true);
    Select({"A"});
    EXPECT_TRUE(Tree()->CanExecuteAction(paPaste)) << "a branch copy may go onto itself";
    Select({"A1"});
    EXPECT_FALSE(Tree()->CanExecuteAction(paPaste));
}

TEST_F(ProjectTreeTest, CopyWithoutChildrenNeedsAPageWithChildren)
{
    Select({"B"});
    EXPECT_FALSE(Tree()->CanExecuteAction(paCopySingle));
    // One page with children in the selection is enough, even though B alone is refused.
    Select({"A", "B"});
    EXPECT_TRUE(Tree()->CanExecuteAction(paCopySingle));
    // F does have a child, but it is a folder, and the command is meant for pages.
    Select({"F"});
    EXPECT_FALSE(Tree()->CanExecuteAction(paCopySingle));
    Select({"A"});
    Tree()->Copy(false);
    Select({"B"});
    Tree()->Paste();
    // Six lines stand before B (Home, A, A1, A2, F, P1), so mid(6) leaves B and what follows. The
    // copy of A is renamed to "A1" as in a clone, and nothing is indented below it.
    EXPECT_EQ(TreeLines().mid(6), (QStringList{"B", "A1"})) << "the copy has no children";
}

// A link to a page cloned in the same step must lead to that page's clone, while a link to a page
// outside the selection keeps its target. A1 carries one link of each kind.
TEST_F(ProjectTreeTest, CloningLinkedPagesRetargetsTheLinksToTheClones)
{
    TBrimPage *a1 = static_cast<TBrimPage *>(Item("A1")->DataSource());
    TBrimPage *a2 = static_cast<TBrimPage *>(Item("A2")->DataSource());
    TBrimPage *b = static_cast<TBrimPage *>(Item("B")->DataSource());
    a1->PageDocument()->LoadFromBytes(
        QStringLiteral("<brimup><controls>"
                       "<control controlID=\"toA2\"><links><link targetPageID=\"%1\"/></links></control>"
                       "<control controlID=\"toB\"><links><link targetPageID=\"%2\"/></links></control>"
                       "</controls></brimup>")
            .arg(a2->ID(), b->ID())
            .toUtf8());
    Select({"A1", "A2"});
    // Both pages have to go through one call. The clone of A2 is what the link in the clone of A1
    // must be pointed at.
    Tree()->CloneItems(true);
    // Cloning leaves the clones selected, in the order of their originals. The size is asserted
    // first because at() needs both entries to exist.
    ASSERT_EQ(Tree()->MultiSelected().size(), 2);
    auto *a1Clone = static_cast<TBrimPage *>(Tree()->MultiSelected().at(0)->DataSource());
    auto *a2Clone = static_cast<TBrimPage *>(Tree()->MultiSelected().at(1)->DataSource());
    ASSERT_NE(a1Clone, a1);
    QStringList targets;
    a1Clone->PageDocument()->TraversalAllLink([&](const QString &id, pugi::xml_node link) {
        targets << id + u'>' + QString::fromUtf8(link.attribute("targetPageID").value());
    });
    EXPECT_EQ(targets, (QStringList{"toA2>" + a2Clone->ID(), "toB>" + b->ID()}));
}

// The rows run in order on one item, so a title carries over. After "New" is accepted, the refused
// rows below expect "New" and no longer "B".
TEST_F(ProjectTreeTest, RenameRefusesBadNamesAndTrims)
{
    Select({"B"});
    // The item is looked up once and kept, because a search for "B" would find nothing after the
    // first accepted rename.
    TBrimTreeViewItem *item = Item("B");
    QString alert;
    Tree()->OnRenameAlert = [&](TBrimTreeViewItem *, const QString &text) { alert = text; };
    struct TCase
    {
        QString Text, Title;
        bool Alert;
    };
    // There are two kinds of refusal. A forbidden sign, or a dot at the start or end, raises the
    // alert; an empty name or one over the length limit is dropped silently. The limit is 60
    // characters: 61 leaves "B" in place, 60 goes through.
    const QList<TCase> cases = {
        {"a/b", "B", true},
        {".x", "B", true},
        {QString(61, 'n'), "B", false},
        {QString(60, 'n'), QString(60, 'n'), false},
        {"  \tNew  ", "New", false},
        {"", "New", false},
        {"x.", "New", true},
        {"a|b", "New", true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        // An alert left from the previous row would otherwise pass for one raised by this row.
        alert.clear();
        Tree()->ItemRename(item, c.Text);
        EXPECT_EQ(item->DataSource()->Title(), c.Title);
        EXPECT_EQ(alert, c.Alert ? QStringLiteral("Page title can't contain signs like \\ / : * ? \" , < > |") : QString());
    }
    // The root is never renamed in place in a personal project.
    Tree()->SelectItems({Tree()->RootItem()});
    EXPECT_FALSE(Tree()->CanExecuteAction(paRename));
}

TEST_F(ProjectTreeTest, HistoryWalksBackAndForward)
{
    auto page = [&](const char *t) { return static_cast<TBrimAbstractPage *>(Item(t)->DataSource()); };
    Tree()->OpenPage(page("A"));
    Tree()->OpenPage(page("B"));
    Tree()->OpenPreviousPage();
    EXPECT_EQ(Tree()->GetCurrentOpenPage(), page("A"));
    // Going back from B to A moves B to the forward side. It has to be the only entry there and
    // must be gone from the previous pages, or stepping forward would not lead straight to it.
    EXPECT_EQ(Tree()->PageNavigation()->NextPages(), QStringList{page("B")->ID()});
    EXPECT_FALSE(Tree()->PageNavigation()->PreviousPages().contains(page("B")->ID()));
    Tree()->OpenNextPage();
    EXPECT_EQ(Tree()->GetCurrentOpenPage(), page("B"));
}

TEST_F(ProjectTreeTest, KeysRunTheirActions)
{
    Select({"B"});
    Tree()->setFocus();
    QTest::keyClick(Tree(), Qt::Key_Return, Qt::ControlModifier);
    // The project starts with six pages, since folder F is not counted. Ctrl+Return adds the
    // seventh.
    EXPECT_EQ(Manager->Document()->GetAllPageCount(), 7);
    Select({"B"});
    // Shift turns the new page into a new folder: the count of module nodes is F plus the new one,
    // with the main module left out.
    QTest::keyClick(Tree(), Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Manager->Document()->MainModule()->GetAllNodeCount(false, false, {ndtModuleData}), 2);
    Select({"B"});
    QTest::keyClick(Tree(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Tree()->ClipboardType(), CtCut);
    // Escape gives up a pending cut; the clipboard type falls back to CtNone.
    QTest::keyClick(Tree(), Qt::Key_Escape);
    EXPECT_EQ(Tree()->ClipboardType(), CtNone);
    // A known text is put on the system clipboard first, so that a copy in the tree which
    // overwrote it would show.
    QGuiApplication::clipboard()->setText("keep");
    Select({"B"});
    QTest::keyClick(Tree(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Tree()->ClipboardType(), CtCopyBranch);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("keep")) << "the system clipboard is not the tree's";
    Select({"B"});
    UI->Answers.enqueue(BrimResultYes);
    // Press and release are sent separately to catch the moment of deletion. After the press there
    // must still be seven pages, and only the release brings the count to six.
    QTest::keyPress(Tree(), Qt::Key_Delete);
    EXPECT_TRUE(Tree()->FindTreeViewItem(Item("A")->DataSource()));
    EXPECT_EQ(Manager->Document()->GetAllPageCount(), 7) << "Delete acts on key release";
    QTest::keyRelease(Tree(), Qt::Key_Delete);
    EXPECT_EQ(Manager->Document()->GetAllPageCount(), 6);
}

TEST_F(ProjectTreeTest, SavePropAlertThresholds)
{
    TBrimDocument *doc = Manager->Document();
    const int have = doc->GetAllPageCount();
    // Fills the document up to 59 pages, one below the threshold. The page added after the first
    // check makes it 60 and turns the alert on for MtWeb.
    for (int i = have; i < 59; ++i)
        doc->AddPage(doc->MainModule(), QString());
    doc->ProjectParam()->Params.BrimPlatform = MtWeb;
    EXPECT_FALSE(Tree()->IsSavePropAlert());
    doc->AddPage(doc->MainModule(), QString());
    EXPECT_TRUE(Tree()->IsSavePropAlert());
    // The page count stays at 60 here, so the changed result comes from the platform alone.
    doc->ProjectParam()->Params.BrimPlatform = MtMobile;
    EXPECT_FALSE(Tree()->IsSavePropAlert());
}


TEST_F(ProjectTreeTest, APageDroppedBackFromTheTrashKeepsItsID)
{
    TBrimDocument *doc = Manager->Document();
    // The tree gets a size and is shown so that ItemRect returns real positions for the drop
    // point.
    Tree()->resize(300, 400);
    Tree()->show();
    // The ID is noted before the delete, for comparison with the node that comes back.
    const QString id = Item("B")->DataSource()->ID();
    Answer(BrimResultYes);
    Select({"B"});
    Tree()->DeleteItem();
    TBrimAbstractNode *trashed = TrashNode(doc, "B");
    ASSERT_TRUE(trashed);

    TBrimTreeViewItem *folder = Item("F");
    // An expanded folder takes a drop at its top, so B is expected before P1.
    Tree()->SetItemExpanded(folder, true);
    const QRect r = Tree()->ItemRect(folder);
    // The horizontal position decides the kind of drop. Five indents to the right at the lower
    // edge of the row means into the folder, which the DmEnter check confirms.
    ASSERT_TRUE(Tree()->UpdateDragMarker(folder, QPoint(r.left() + 5 * Tree()->indentation(), r.bottom() - 1)));
    ASSERT_EQ(Tree()->DragData().DragMarker, DmEnter);
    // The false flag together with a node marks a drop from outside the tree, here from the trash.
    // Drops of the tree's own dragged items pass true and a null node.
    ASSERT_TRUE(Tree()->PerformDrop(TDragSource{false, trashed}));
    EXPECT_EQ(TreeLines().join('|'), QStringLiteral("Home|A|  A1|  A2|F|  B|  P1"));
    TBrimAbstractNode *back = doc->MainModule()->FindNodeByID(id);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Title(), QStringLiteral("B"));
    EXPECT_FALSE(TrashNode(doc, "B"));
    // The restored page is also opened, and it has left the trash.
    EXPECT_EQ(Tree()->GetCurrentOpenPage(), back);
    EXPECT_EQ(SavedIndex().join('|'), TreeLines().join('|'));
}

TEST_F(ProjectTreeTest, APageDroppedBackWhoseIDIsTakenGetsANewOne)
{
    TBrimDocument *doc = Manager->Document();
    Tree()->resize(300, 400);
    Tree()->show();
    const QString id = Item("B")->DataSource()->ID();
    Answer(BrimResultYes);
    Select({"B"});
    Tree()->DeleteItem();
    TBrimAbstractNode *trashed = TrashNode(doc, "B");
    ASSERT_TRUE(trashed);
    // A new page takes over the deleted page's ID while B lies in the trash, so restoring B under
    // its old ID would give two nodes the same one.
    auto *taker = new TBrimPage(doc->MainModule(), id);
    taker->SetTitle("Taker");
    doc->MainModule()->AddNode(taker, true, true);
    // The page was added to the document directly, so the tree is reloaded before item positions
    // are asked for.
    Tree()->LoadProject(false);

    TBrimTreeViewItem *home = Item("Home");
    const QRect r = Tree()->ItemRect(home);
    ASSERT_TRUE(Tree()->UpdateDragMarker(home, QPoint(r.left() + 2, r.bottom() - 1)));
    ASSERT_TRUE(Tree()->PerformDrop(TDragSource{false, trashed}));
    TBrimAbstractNode *back = Item("B")->DataSource();
    // The returning page gives way: it gets a fresh ID, and a search for the old one still finds
    // the page that took it.
    EXPECT_NE(back->ID(), id);
    EXPECT_EQ(doc->MainModule()->FindNodeByID(id), taker);
}

TEST_F(ProjectTreeTest, DraggedItemsGoAfterTheMarkerOrIntoAFolder)
{
    Tree()->resize(300, 400);
    Tree()->show();
    (void)QTest::qWaitForWindowExposed(Tree());
    int drags = 0;
    // The hook only counts the drags that start. The marker and the drop are then called by hand,
    // so the test does not depend on a real drag and drop loop.
    Tree()->DragService = [&](const TBrimTreeItems &) { ++drags; };
    // Selects the pages, presses on the first one, moves with the button held and releases. The
    // eight pixels are enough for the tree to start a drag, as the count of one after the first
    // call shows.
    auto drag = [&](const QStringList &titles) {
        Select(titles);
        const QPoint p = Tree()->ItemRect(Item(titles.first())).center();
        brim::test::UserPress(Tree()->viewport(), Qt::LeftButton, {}, p);
        // No button caused this event, but the left one is reported as held; that is what tells a
        // drag from plain hovering.
        QMouseEvent move(QEvent::MouseMove, p + QPoint(8, 0), Tree()->viewport()->mapToGlobal(p + QPoint(8, 0)),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(Tree()->viewport(), &move);
        brim::test::UserRelease(Tree()->viewport(), Qt::LeftButton, {}, p + QPoint(8, 0));
    };
    // into a collapsed folder: appended
    drag({"Home", "A"});
    ASSERT_EQ(drags, 1);
    TBrimTreeViewItem *folder = Item("F");
    // Whether the folder is open decides the place. Collapsed, it takes the pages behind P1;
    // expanded, as in the next step, B goes in before P1.
    Tree()->SetItemExpanded(folder, false);
    QRect r = Tree()->ItemRect(folder);
    ASSERT_TRUE(Tree()->UpdateDragMarker(folder, QPoint(5 * Tree()->indentation(), r.bottom() - 1)));
    ASSERT_TRUE(Tree()->PerformDrop(TDragSource{true, nullptr}));
    EXPECT_EQ(TreeLines().join('|'), QStringLiteral("F|  P1|  Home|  A|    A1|    A2|B"));
    EXPECT_EQ(SavedIndex().join('|'), TreeLines().join('|'));

    // into an expanded folder: at its top
    drag({"B"});
    Tree()->SetItemExpanded(Item("F"), true);
    r = Tree()->ItemRect(Item("F"));
    ASSERT_TRUE(Tree()->UpdateDragMarker(Item("F"), QPoint(5 * Tree()->indentation(), r.bottom() - 1)));
    ASSERT_TRUE(Tree()->PerformDrop(TDragSource{true, nullptr}));
    EXPECT_EQ(TreeLines().join('|'), QStringLiteral("F|  B|  P1|  Home|  A|    A1|    A2"));

    // a folder cannot be dropped into itself
    drag({"F"});
    r = Tree()->ItemRect(Item("P1"));
    // The marker over P1 is accepted, although it lies inside the dragged folder. The refusal
    // comes from PerformDrop, which must return false and leave the tree as it was.
    ASSERT_TRUE(Tree()->UpdateDragMarker(Item("P1"), QPoint(5 * Tree()->indentation(), r.bottom() - 1)));
    EXPECT_FALSE(Tree()->PerformDrop(TDragSource{true, nullptr}));
    EXPECT_EQ(TreeLines().join('|'), QStringLiteral("F|  B|  P1|  Home|  A|    A1|    A2"));
}

TEST_F(ProjectTreeTest, PasteDialogRefusesTheMovedPagesAndTheirSubtree)
{
    Select({"A"});
    Tree()->Cut();
    TFrmProjectPaste dialog(nullptr, CtCut, Tree());
    EXPECT_EQ(dialog.Title(), MessageStrs[msgProjectMoveTo]);
    // The dialog has a tree of its own, so an item of the main tree cannot be selected in it. The
    // title is turned into a node ID, the ID into the document's node, and the node into the
    // dialog's item.
    auto pick = [&](const QString &title) {
        TBrimTreeViewItem *item =
            dialog.TreeView()->FindTreeViewItem(Manager->Document()->MainModule()->FindNodeByID(Item(title)->DataSource()->ID()));
        dialog.TreeView()->SelectItems({item});
        return dialog.UpdateOkState();
    };
    // The moved page and its subtree must keep OK disabled, the same rule that a paste in the main
    // tree follows.
    EXPECT_FALSE(pick("A"));
    EXPECT_FALSE(pick("A2"));
    EXPECT_TRUE(pick("F"));
    dialog.Accept();
    EXPECT_EQ(dialog.ID(), Item("F")->DataSource()->ID());
    // Accepting also stores the chosen target in the application options, not just in the dialog.
    EXPECT_EQ(GetAppOption()->Project.LastMoveToPageID, dialog.ID());
}

TEST_F(ProjectTreeTest, MoveToAndCopyToPasteUnderTheChosenTarget)
{
    const QString folder = Item("F")->DataSource()->ID();
    // The hook stands in for the paste dialog and returns the ID of the target node.
    Tree()->ChoosePasteTarget = [&](TClipboardType) { return folder; };
    Select({"B"});
    ASSERT_TRUE(Tree()->CanExecuteAction(paMoveTo));
    Tree()->ExecuteAction(paMoveTo, nullptr);
    Select({"A2"});
    Tree()->ExecuteAction(paCopyTo, nullptr);
    EXPECT_EQ(TreeLines().join('|'), QStringLiteral("Home|A|  A1|  A2|F|  P1|  B|  A2"));
    // Both commands paste at once, so even after the copy nothing remains on the tree's clipboard.
    // An ordinary copy and paste leaves CtCopyBranch there.
    EXPECT_EQ(Tree()->ClipboardType(), CtNone);
    EXPECT_EQ(SavedIndex().join('|'), TreeLines().join('|'));
}

TEST_F(ProjectTreeTest, PanelButtonsFollowTheTreeAndSearchListsEveryPage)
{
    TFrame_ProjectPanel panel;
    EXPECT_FALSE(panel.Btn_NewPage->isEnabled()) << "no project, no commands";
    panel.SetProjectManager(Manager.get());
    Select({"Home"});
    // The selection was made from outside the panel, so the button state is refreshed by hand.
    // After the click on the move button below, no such call is needed.
    panel.SetButtonEnabledState();
    EXPECT_TRUE(panel.Btn_NewPage->isEnabled());
    EXPECT_FALSE(panel.Btn_ProjectMoveUp->isEnabled()) << "the first page cannot move up";
    EXPECT_TRUE(panel.Btn_ProjectMoveDown->isEnabled());
    panel.Btn_ProjectMoveDown->click();
    EXPECT_EQ(TreeLines().first(), QStringLiteral("A"));
    EXPECT_TRUE(panel.Btn_ProjectMoveUp->isEnabled());

    panel.Adapter()->Refresh(Manager.get());
    QStringList names;
    for (int i = 0; i < panel.Adapter()->GetCount(); ++i)
        names << panel.Adapter()->GetItem(i)->GetDisplayName();
    // The list has as many entries as there are pages, so folders are not listed. Entries show the
    // full tree path, which tells pages with equal titles apart.
    EXPECT_EQ(names.size(), Manager->Document()->GetAllPageCount());
    EXPECT_TRUE(names.contains(Item("A1")->DataSource()->GetTreePath("/")));
}

// Copying, moving or cloning many pages of a large project puts up the wait
// panel with its own words; a few pages do not.
TEST_F(ProjectTreeTest, ManyPagesCopiedMovedOrClonedSayWhatIsGoingOn)
{
    TBrimDocument *doc = Manager->Document();
    TBrimModule *folder = doc->AddModule(doc->MainModule(), "Many");
    for (int i = 0; i < 20; ++i)
        doc->AddPage(folder, QStringLiteral("W%1").arg(i));
    Tree()->LoadProject(false);
    Tree()->resize(320, 400);
    Tree()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Tree()));
    struct TWaitCase
    {
        int Count;
        Qt::Key First; // Ctrl with this key on the selection
        bool PasteOnB; // then Ctrl+V with B clicked
        // The wait texts expected for the row, in order; an empty list means that no panel may
        // appear. A copy with its paste gives one text, not two.
        QStringList Busy;
    };
    // The project grows as copies and clones are made: 26 pages at first,
    // 44 after the three cases of nine pages, more after those of ten.
    const TWaitCase cases[] = {
        {9, Qt::Key_C, true, {}},
        {9, Qt::Key_X, true, {}},
        {9, Qt::Key_D, false, {}},
        {10, Qt::Key_C, true, {"Copying page. Please wait..."}},
        {10, Qt::Key_X, true, {"Moving page. Please wait..."}},
        {10, Qt::Key_D, false, {"Cloning page. Please wait..."}},
        {5, Qt::Key_C, true, {"Copying page. Please wait..."}},
        {4, Qt::Key_C, true, {}},
    };
    for (const TWaitCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.Count) + " pages, key " + std::to_string(c.First));
        UI->Busy.clear();
        // Takes the first Count children of the folder. Cut rows move pages out of it, so a new
        // row must not ask for more than are left.
        Tree()->SelectItems(Tree()->FindTreeViewItem(folder)->Items().mid(0, c.Count));
        Tree()->SetCurrentClickItem(Tree()->Selected());
        Tree()->setFocus();
        QTest::keyClick(Tree(), c.First, Qt::ControlModifier);
        if (c.PasteOnB) {
            Select({"B"});
            QTest::keyClick(Tree(), Qt::Key_V, Qt::ControlModifier);
        }
        EXPECT_EQ(UI->Busy, c.Busy) << doc->GetAllPageCount() << " pages";
        // A copy survives its paste, so it is cleared here to keep it out of the next row.
        Tree()->ClearClipboard();
    }
}

TEST_F(ProjectTreeTest, DraggingMoreThanAHundredPagesIsRefusedWithTheLimit)
{
    TBrimDocument *doc = Manager->Document();
    TBrimModule *folder = doc->AddModule(doc->MainModule(), "Many");
    for (int i = 0; i < 101; ++i)
        doc->AddPage(folder, QString());
    Tree()->LoadProject(false);
    TBrimTreeItems items = Tree()->FindTreeViewItem(folder)->Items();
    // Both sides of the limit: 100 pages may be dragged without a message, 101 are refused with
    // exactly one.
    for (int count : {100, 101}) {
        SCOPED_TRACE(count);
        UI->Messages.clear();
        Tree()->SelectItems(items.mid(0, count));
        // Hands the current selection to the drag check. It has to be repeated after each change
        // of the selection and before CanStartDrag.
        Tree()->CopyMultiSelected();
        EXPECT_EQ(Tree()->CanStartDrag(), count == 100);
        EXPECT_EQ(UI->Messages.size(), count == 100 ? 0 : 1);
        if (!UI->Messages.isEmpty()) {
            EXPECT_EQ(UI->Messages.first(), QStringLiteral("The number of dragged nodes should be no more than 100."));
        }
    }
    Tree()->SelectItems({Tree()->RootItem()});
    Tree()->CopyMultiSelected();
    EXPECT_FALSE(Tree()->CanStartDrag()) << "the project root never moves";
}

} // namespace

// What the information panel says while the page-change event runs.
class TPanelAtPageChange : public TRecordingEvents
{
public:
    // One "title: panel text" entry per page change, with "-" when no panel is visible.
    QStringList Seen;
    // The panel is read at the moment of the event, since it is gone by the time the click
    // returns. The base class is called afterwards so that its recording goes on as usual.
    void DoProjectPageChangeEvent(TBrimAbstractPage *APage, TPageChangeMode AMode) override
    {
        TPopInfo *info = TPopInfo::Current();
        Seen << APage->Title() + ": " + (info && info->isVisible() ? info->Lab1->text() : QStringLiteral("-"));
        TRecordingEvents::DoProjectPageChangeEvent(APage, AMode);
    }
};

TEST_F(ProjectTreeTest, ClickingALargePageSaysItIsOpeningWhileItOpens)
{
    QWidget form;
    form.resize(600, 500);
    form.show();
    SetMainForm(&form);
    // Runs on an early return from a failed ASSERT too. It is declared after the form, so the main
    // form is reset before the form itself is destroyed.
    const auto restore = qScopeGuard([&] {
        SetMainForm(nullptr);
        Manager->Events()->RegisterEvents(&Receiver);
    });
    TPanelAtPageChange events;
    Manager->Events()->RegisterEvents(&events);
    Tree()->resize(300, 400);
    Tree()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Tree()));
    // Gives a page the stated number of controls by writing to its document directly, before the
    // page is opened.
    auto fill = [&](const char *title, int count) {
        TBrimPageDocument *doc = static_cast<TBrimPage *>(Item(title)->DataSource())->PageDocument();
        pugi::xml_node controls = doc->ClearControls();
        for (int i = 0; i < count; ++i)
            controls.append_child("control").append_attribute("controlID").set_value(i);
    };
    // The two pages lie on either side of the limit: 200 controls open without the panel, 201
    // bring it up.
    fill("A", 200);
    fill("B", 201);
    // Home comes last to show that the panel from the large page B does not carry over to the next
    // page.
    for (const char *title : {"A", "B", "Home"}) {
        const QRect r = Tree()->ItemRect(Item(title));
        ASSERT_TRUE(brim::test::UserClick(Tree()->viewport(), Qt::LeftButton, {}, r.center())) << title;
        EXPECT_EQ(Tree()->GetCurrentOpenPage(), Item(title)->DataSource());
        EXPECT_EQ(TPopInfo::Current(), nullptr) << "the panel goes once the page is open";
    }
    EXPECT_EQ(events.Seen, QStringList({"A: -", "B: Opening page. Please wait...", "Home: -"}));
}
