/*
 * Exercises the tree of folders, pages and masters through small documents built in memory. Nodes
 * are added, renamed, moved, cloned, deleted and freed, and the results are read back from titles,
 * change codes, finder walks and recorded notifications. Two kinds of state shape many results:
 * the suspend depth of the document's notifications, and the project type, which is kept both in
 * the document and in a global. Tests that set the global or register a user provider hold a guard
 * that puts them back.
 */
#include "PagesFixture.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// Restores the global project type and removes the user provider when the test ends, also when a
// failed ASSERT returns early. Declare it before the document, so that the document is destroyed
// while the team settings still apply.
struct ProjectTypeGuard
{
    ~ProjectTypeGuard()
    {
        CurrentProjectType = ptPersonalProject;
        RegisterCurrentUserProvider(nullptr);
    }
};

TEST(NodeTree, AddingSameTitlesRenamesUniquely)
{
    struct Case { QStringList titles; QStringList expected; };
    // A taken title loses its trailing digits, and the bare stem is tried before numbered ones.
    // For "Page1" added three times, the second gets the free stem "Page"; the third finds "Page"
    // and "Page1" taken and becomes "Page2". For "123" the stem is empty, which leaves the number
    // 1 alone.
    const Case cases[] = {
        {{"Home", "Home", "Home"}, {"Home", "Home1", "Home2"}},
        {{"Home", "home"}, {"Home", "home"}},                 // exact comparison
        {{"Page1", "Page1", "Page1"}, {"Page1", "Page", "Page2"}},
        {{"123", "123"}, {"123", "1"}},                       // all digits: counted from nothing
        {{"a:b", "a:b"}, {"a:b", "_a:b1"}},                   // not a file name
        {{"", ""}, {"Page", "Page1"}},                        // default title
    };
    for (const Case &c : cases) {
        // Titles are made unique within a document, so each case needs a fresh one.
        TTestDocument doc;
        QStringList got;
        for (const QString &t : c.titles)
            got << doc.AddPage(doc.MainModule(), t)->Title();
        EXPECT_EQ(got, c.expected) << c.titles.join(u'|').toStdString();
    }
}

TEST(NodeTree, TitlesAreTrimmedAndUnchangedTitlesKeepTheCode)
{
    TTestDocument doc;
    TBrimPage *p = doc.AddPage(doc.MainModule(), QStringLiteral("A"));
    // The change code is replaced when a node is modified, so comparing it before and after shows
    // whether a call counted as a change.
    const QString code = p->RandomCode();
    p->SetTitle(QStringLiteral("A"));
    EXPECT_EQ(p->RandomCode(), code);
    p->SetTitle(QStringLiteral("  \tB \n"));
    EXPECT_EQ(p->Title(), QStringLiteral("B"));
    EXPECT_NE(p->RandomCode(), code);
    EXPECT_TRUE(p->IsSpecialModified());
    // Renaming to blanks gives an empty title, whereas adding a page with an empty title gives it
    // the default "Page".
    p->SetTitle(QStringLiteral("   "));
    EXPECT_EQ(p->Title(), QString());
}

TEST(NodeTree, ChangeCodeFreezesWhileNotificationsAreSuspended)
{
    TTestDocument doc;
    TBrimPage *p = doc.AddPage(doc.MainModule(), QStringLiteral("A"));
    const QString code = p->RandomCode();
    ASSERT_EQ(code.size(), 10);
    doc.SuspendNotification();
    // Suspensions nest: two are open, so the first restart leaves updates off and the code frozen,
    // and the second turns them on again.
    doc.SuspendNotification();
    p->SetIsModified(true);
    p->SetPageStatus(psRed);
    doc.RestartNotification();
    EXPECT_FALSE(doc.CanUpdate());
    p->SetIsModified(true);
    EXPECT_EQ(p->RandomCode(), code);
    doc.RestartNotification();
    doc.RestartNotification(); // extra restarts are ignored
    EXPECT_TRUE(doc.CanUpdate());
    p->SetIsModified(true);
    EXPECT_NE(p->RandomCode(), code);
}

TEST(NodeTree, ChangeCodesNeverRepeatInQuickSuccession)
{
    // Many codes within one clock tick must still all differ.
    TTestDocument doc;
    TBrimPage *p = doc.AddPage(doc.MainModule(), QStringLiteral("A"));
    // The set starts with the code from creation; 2000 changes must then bring it to 2001 entries,
    // which a single repeat would prevent.
    QSet<QString> codes{p->RandomCode()};
    for (int i = 0; i < 2000; ++i) {
        p->SetIsModified(true);
        codes.insert(p->RandomCode());
    }
    EXPECT_EQ(codes.size(), 2001);
    static const QRegularExpression alphabet(QStringLiteral("^[A-Za-z0-9]{10}$"));
    EXPECT_TRUE(alphabet.match(p->RandomCode()).hasMatch());
}

TEST(NodeTree, MovingAFolderToTrashKeepsPagesInPreOrder)
{
    TTestDocument doc;
    // This page is in the trash beforehand, to show that later arrivals go behind it.
    TBrimPage *before = doc.AddPage(doc.MainModule(), QStringLiteral("Old"));
    before->MoveToTrash();
    TBrimModule *folder = doc.AddModule(doc.MainModule(), QStringLiteral("F"));
    TBrimPage *a = doc.AddPage(folder, QStringLiteral("A"));
    doc.AddPage(a, QStringLiteral("A1"));
    TBrimModule *sub = doc.AddModule(folder, QStringLiteral("Sub"));
    doc.AddPage(sub, QStringLiteral("S1"));
    doc.AddPage(sub, QStringLiteral("S2"));
    doc.AddPage(folder, QStringLiteral("B"));
    TBrimPage *keep = doc.AddPage(doc.MainModule(), QStringLiteral("Keep"));

    auto notify = std::make_shared<TRecordingNotify>();
    doc.RegisterDocumentNotify(notify);
    // The trash takes the pages, not the folders. F and Sub vanish, and their pages follow "Old"
    // in the order of a walk that visits a node before its children: A, its child A1, Sub's S1 and
    // S2, then B.
    folder->MoveToTrash();

    EXPECT_EQ(Titles(doc.TrashModule()->NodeItems()).join(u','), QStringLiteral("Old,A,A1,S1,S2,B"));
    EXPECT_EQ(Titles(doc.MainModule()->NodeItems()).join(u','), QStringLiteral("Keep"));
    EXPECT_TRUE(keep->IsModified());
    EXPECT_TRUE(doc.TrashModule()->FindNodeByID(a->ID()));
    EXPECT_EQ(doc.FindNodeByID(a->ID()), nullptr); // the trash is not searched
    EXPECT_TRUE(a->IsTrashNode());
    EXPECT_TRUE(notify->Events.contains(QStringLiteral("trashchange")));
    EXPECT_TRUE(notify->Events.contains(QStringLiteral("remove:F")));
    EXPECT_TRUE(doc.RemoveItems().isEmpty()); // pages survive in the trash
}

TEST(NodeTree, RemovingAndFreeingRecordsPagesAndNotifiesEvenWhileSuspended)
{
    TTestDocument doc;
    TBrimModule *folder = doc.AddModule(doc.MainModule(), QStringLiteral("F"));
    TBrimPage *a = doc.AddPage(folder, QStringLiteral("A"));
    TBrimPage *b = doc.AddPage(a, QStringLiteral("B"));
    // The IDs are copied now because the pages are freed below and their pointers are then
    // invalid.
    const QString ida = a->ID(), idb = b->ID();
    auto notify = std::make_shared<TRecordingNotify>();
    doc.RegisterDocumentNotify(notify);
    doc.SuspendNotification();
    doc.MainModule()->RemoveNode(folder, true);
    doc.RestartNotification();
    // Removal reports children before parents and passes the suspended gate. The list of removed
    // items holds the pages in the same order, but not the folder.
    EXPECT_EQ(notify->Events.join(u','), QStringLiteral("remove:B,remove:A,remove:F"));
    EXPECT_EQ(doc.RemoveItems(), (QStringList{idb, ida}));
}

TEST(NodeTree, NotificationGateHoldsUnforcedEvents)
{
    TTestDocument doc;
    TBrimPage *p = doc.AddPage(doc.MainModule(), QStringLiteral("P"));
    auto notify = std::make_shared<TRecordingNotify>();
    doc.RegisterDocumentNotify(notify);
    doc.SuspendNotification();
    doc.Notification()->NotifyTitleChange(p);
    // The second argument forces the event through. The other two are held back, and the restart
    // does not deliver them later: they are lost, not queued.
    doc.Notification()->NotifyRemoveNode(p, true);
    doc.Notification()->NotifyMoveToTrashNode(p, false);
    doc.RestartNotification();
    EXPECT_EQ(notify->Events, QStringList{QStringLiteral("remove:P")});
}

TEST(NodeTree, FinderWalks)
{
    TTestDocument doc;
    TBrimModule *f1 = doc.AddModule(doc.MainModule(), QStringLiteral("F1"));
    TBrimPage *p1 = doc.AddPage(f1, QStringLiteral("P1"));
    TBrimModule *f2 = doc.AddModule(doc.MainModule(), QStringLiteral("F2"));
    doc.AddModule(f2, QStringLiteral("Empty"));
    TBrimModule *f3 = doc.AddModule(doc.MainModule(), QStringLiteral("F3"));
    TBrimPage *p3 = doc.AddPage(f3, QStringLiteral("P3"));
    TBrimPage *p4 = doc.AddPage(p3, QStringLiteral("P4"));
    doc.AddMaster(QStringLiteral("M1"));
    TBrimMasterPage *m2 = doc.AddMaster(QStringLiteral("M2"));

    // The walk crosses folder borders: from P1 in F1 it passes F2 and its empty subfolder and
    // reaches P3 in F3.
    EXPECT_EQ(p1->GetNextNode(ndtPageData), p3);
    EXPECT_EQ(p3->GetNextNode(ndtPageData), p4);
    EXPECT_EQ(p4->GetNextNode(ndtPageData), nullptr);
    EXPECT_EQ(p3->GetPreviousNode(ndtPageData), p1);
    // Going backwards by folder type, the nearest match is the page's own parent.
    EXPECT_EQ(p3->GetPreviousNode(ndtModuleData), f3);
    EXPECT_EQ(doc.Finder()->GetFirstNode(ndtPageData), p1);
    EXPECT_EQ(doc.Finder()->GetLastNode(ndtPageData), p4);
    EXPECT_EQ(doc.Finder()->GetFirstNode(ndtMasterPageData), m2); // the last master
    EXPECT_THROW(doc.Finder()->GetFirstNode(ndtMainModuleData), EBrimError);
    EXPECT_THROW(TBrimDocumentFinder::GetNextNode(nullptr, ndtPageData), EAssertionFailed);
    EXPECT_EQ(TitlesOf(doc.GetAllPages()).join(u','), QStringLiteral("P1,P3,P4"));
    EXPECT_EQ(Titles(doc.GetAllNodes({ndtPageData, ndtModuleData})).join(u','),
              QStringLiteral("F1,P1,F2,Empty,F3,P3,P4"));
    // The result runs from the topmost folder down to the node itself; the main module is left
    // out.
    EXPECT_EQ(Titles(p4->GetAllParentsAndChildrenNode()).join(u','), QStringLiteral("F3,P3,P4"));

    // Hiding the folder also hides P3 and P4, whose own flags are untouched. Passing true brings
    // the hidden pages back into the result.
    f3->SetIsShowNode(false);
    EXPECT_EQ(TitlesOf(doc.GetAllPagesWithoutHide(false)).join(u','), QStringLiteral("P1"));
    EXPECT_EQ(TitlesOf(doc.GetAllPagesWithoutHide(true)).join(u','), QStringLiteral("P1,P3,P4"));

    QStringList visited;
    // An empty type list means no filter, so folders and pages are both visited. The main module
    // is not reported, and asking for its type is an assertion.
    doc.TraverseAllNodes([&](TBrimAbstractNode *n) { visited << n->Title(); }, {}, false);
    EXPECT_EQ(visited.join(u','), QStringLiteral("F1,P1,F2,Empty,F3,P3,P4"));
    EXPECT_THROW(doc.TraverseAllNodes([](TBrimAbstractNode *) {}, {ndtMainModuleData}, false), EAssertionFailed);
}

TEST(NodeTree, OutlineNumbersAndTreePaths)
{
    TTestDocument doc;
    doc.ProjectParam()->Params.FIsShowIndexTitle = true;
    doc.AddPage(doc.MainModule(), QStringLiteral("A"));
    TBrimPage *b = doc.AddPage(doc.MainModule(), QStringLiteral("B"));
    TBrimPage *b1 = doc.AddPage(b, QStringLiteral("B1"));
    b->SetTitleIndex();
    b1->SetTitleIndex();
    // B is the second node at the top level and B1 its first child, hence 2.1.
    EXPECT_EQ(b1->TitleWithIndex(), QStringLiteral("2.1 B1"));
    // Page paths begin with the main module's title, while a master's path is its bare title.
    EXPECT_EQ(b1->GetTreePath(QStringLiteral("/")), QStringLiteral("Project/B/B1"));
    TBrimMasterPage *m = doc.AddMaster(QStringLiteral("M"));
    EXPECT_EQ(m->GetTreePath(QStringLiteral("/")), QStringLiteral("M"));
    EXPECT_EQ(doc.TrashModule()->GetTreePath(QStringLiteral("/")), QStringLiteral("[Trash]"));
}

TEST(NodeTree, CloningRepointsLinksBetweenClonedPages)
{
    TTestDocument doc;
    TBrimPage *a = doc.AddPage(doc.MainModule(), QStringLiteral("A"));
    TBrimPage *b = doc.AddPage(doc.MainModule(), QStringLiteral("B"));
    TBrimPage *c = doc.AddPage(doc.MainModule(), QStringLiteral("C"));
    // A links to B, which is cloned along with it, and to C, which is not. The two links must
    // therefore be treated differently.
    a->PageDocument()->LoadFromBytes(
        QStringLiteral("<brimup><controls>"
                       "<control controlID=\"toB\"><links><link targetPageID=\"%1\"/></links></control>"
                       "<control controlID=\"toC\"><links><link targetPageID=\"%2\"/></links></control>"
                       "</controls></brimup>")
            .arg(b->ID(), c->ID())
            .toUtf8());

    // Cloning is bracketed by BeforeClone and AfterClone. A's clone is made before B's exists, so
    // its link can be repointed only once both are there; AfterClone must come last.
    doc.CloneHubs()->BeforeClone();
    TBrimAbstractNode *a2 = a->Clone(true, true);
    TBrimAbstractNode *b2 = b->Clone(true, true);
    ASSERT_TRUE(a2 && b2);
    doc.MainModule()->AddNode(a2, true, true);
    doc.MainModule()->AddNode(b2, true, true);
    doc.CloneHubs()->AfterClone();

    // The clone's title collides with the source's when it is added beside it, so "A" becomes
    // "A1".
    EXPECT_EQ(a2->Title(), QStringLiteral("A1"));
    EXPECT_NE(a2->ID(), a->ID());
    EXPECT_EQ(static_cast<TBrimPage *>(a2)->PageDocument()->GetID(), a2->ID());
    // Each entry pairs a control with its target. The link toB must lead to B's clone, and toC
    // still to the original C.
    QStringList targets;
    static_cast<TBrimPage *>(a2)->PageDocument()->TraversalAllLink(
        [&](const QString &id, pugi::xml_node link) { targets << id + u'>' + QString::fromUtf8(link.attribute("targetPageID").value()); });
    EXPECT_EQ(targets, (QStringList{QStringLiteral("toB>") + b2->ID(), QStringLiteral("toC>") + c->ID()}));

    auto *b2page = static_cast<TBrimPage *>(b2);
    // The clone of B records where it is linked from: the clone of A, control toB. The original B
    // gains no such entry from the cloning.
    ASSERT_EQ(b2page->LinkSources()->Items().size(), 1);
    EXPECT_EQ(b2page->LinkSources()->Items().first()->SourcePageID(), a2->ID());
    EXPECT_EQ(b2page->LinkSources()->Items().first()->ComID(), QStringLiteral("toB"));
    EXPECT_FALSE(b->LinkSources()->HaveSourceLink());
    // The source page keeps its own links.
    EXPECT_TRUE(a->PageDocument()->WriteToString().contains(b->ID()));
}

TEST(NodeTree, CloneOfAnUnreadablePageAnswersNil)
{
    TTestDocument doc;
    // The node is built by hand so that the broken bytes stored below are what its path holds.
    // Their elements are never closed, so the page cannot be parsed.
    doc.SuspendNotification();
    auto *p = new TBrimPage(doc.MainModule(), QStringLiteral("P-1"));
    p->SetTitle(QStringLiteral("Broken"));
    doc.MainModule()->AddNode(p, false, false);
    doc.RestartNotification();
    DataStoreWrite(doc.Store, p->GetPath(), "<brimup><controls>");
    EXPECT_EQ(p->Clone(true, true), nullptr);
    // A failed clone must leave no half-made node in the tree.
    EXPECT_EQ(doc.MainModule()->AllNodeItems().size(), 1);
}

TEST(NodeTree, TeamProjectRulesUseDeletedFlagsAndOldPositions)
{
    ProjectTypeGuard guard;
    TTestDocument doc;
    // The project type is set in two places, the document's parameter and the global, to put the
    // whole setup in team mode.
    doc.ProjectParam()->ProjectType = ptTeamProject;
    CurrentProjectType = ptTeamProject;
    // The provider gives the user ID as text; the page's author and lock come out as the number
    // 42.
    RegisterCurrentUserProvider([] { return TBrimNodeUser{QStringLiteral("42"), QStringLiteral("me"), QStringLiteral("me@x")}; });

    TBrimPage *a = doc.AddPage(doc.MainModule(), QStringLiteral("A"));
    TBrimPage *b = doc.AddPage(doc.MainModule(), QStringLiteral("B"));
    EXPECT_EQ(a->Author(), 42);
    EXPECT_EQ(a->LockEidtorInfo().UserID, 42);
    EXPECT_TRUE(a->IsLockedEditor());
    doc.MainModule()->InsertNode(1, a, false, true); // keeps its old position
    EXPECT_EQ(Titles(doc.MainModule()->NodeItems()).join(u','), QStringLiteral("A,B"));

    // In a team project the flag hides a page without removing it. The ordinary lookup and the
    // module's items skip it, while FindAllPageByID still finds it.
    b->SetIsDeleted(true);
    EXPECT_EQ(doc.FindPageByID(b->ID()), nullptr);
    EXPECT_EQ(doc.FindAllPageByID(b->ID()), b);
    EXPECT_EQ(Titles(doc.MainModule()->NodeItems()).join(u','), QStringLiteral("A"));

    // Tombstones only for nodes that reached the server.
    a->SetSyncVersion(3);
    TBrimPage *child = doc.AddPage(a, QStringLiteral("Child"));
    a->MoveToTrash();
    ASSERT_EQ(doc.Deleted.PageItems.size(), 1);
    EXPECT_EQ(doc.Deleted.PageItems.first()->ID, a->ID());
    EXPECT_TRUE(doc.TrashModule()->FindNodeByID(child->ID()));
}

TEST(NodeTree, MasterReferencesFollowThePage)
{
    TTestDocument doc;
    TBrimMasterPage *m1 = doc.AddMaster(QStringLiteral("M1"));
    TBrimMasterPage *m2 = doc.AddMaster(QStringLiteral("M2"));
    TBrimPage *p = doc.AddPage(doc.MainModule(), QStringLiteral("P"));
    // Gives the page one master control for each ID passed and has it recount its masters. It
    // captures the local page by reference, so it is usable only within this test.
    auto use = [&](const QStringList &ids) {
        QString xml = QStringLiteral("<brimup><controls>");
        for (const QString &id : ids)
            xml += QStringLiteral("<control controlTypeID=\"Master\" masterID=\"%1\"/>").arg(id);
        p->PageDocument()->LoadFromBytes((xml + QStringLiteral("</controls></brimup>")).toUtf8());
        p->AfterUpdateData();
    };
    // References are counted per control, so M1 used twice counts 2, while the list of used
    // masters names it once.
    use({m1->ID(), m1->ID(), m2->ID()});
    EXPECT_EQ(m1->PageReferences().value(p->ID()), 2);
    EXPECT_EQ(m2->PageReferences().value(p->ID()), 1);
    EXPECT_EQ(TitlesOf(p->GetUsingMasters()).join(u','), QStringLiteral("M1,M2"));
    use({m2->ID()});
    // A master no longer used loses its entry altogether; no zero count stays behind.
    EXPECT_FALSE(m1->PageReferences().contains(p->ID()));
    // a master that does not exist is an error, not a silent skip
    EXPECT_THROW(use({QStringLiteral("missing")}), EBrimError);

    // The modified flag is cleared here so that the next call can show its effect: removing a
    // reference that does not exist must not mark the master as modified.
    doc.SuspendNotification();
    m1->SetIsModified(false);
    doc.RestartNotification();
    m1->RemovePageReference(QStringLiteral("nope"));
    EXPECT_FALSE(m1->IsModified());
}

TEST(NodeTree, LinkSourcesKeepTheFirstOfEqualEntries)
{
    TTestDocument doc;
    TBrimPage *t = doc.AddPage(doc.MainModule(), QStringLiteral("T"));
    TBrimComLinkSources *ls = t->LinkSources();
    // A lookup without a match creates an entry and returns it, so the result can be filled in at
    // once.
    TBrimComLinkSource *first = ls->GetComLinkSource({QStringLiteral("S"), QStringLiteral("C")});
    first->SetSourcePageID(QStringLiteral("S"));
    first->SetComID(QStringLiteral("C"));
    // CreateComLinkSource makes an entry without looking for a match, which is how a true
    // duplicate gets in. The lookup still answers the earlier one, and the cleanup keeps that one
    // too.
    TBrimComLinkSource *second = ls->CreateComLinkSource();
    second->SetSourcePageID(QStringLiteral("S"));
    second->SetComID(QStringLiteral("C"));
    EXPECT_EQ(ls->GetComLinkSource({QStringLiteral("S"), QStringLiteral("C")}), first);
    ls->CheckAndCleanEqualLinkSource();
    ASSERT_EQ(ls->Items().size(), 1);
    EXPECT_EQ(ls->Items().first(), first);
}

TEST(NodeTree, RemovedPageLeavesEmptyLinkTargetsBehind)
{
    TTestDocument doc;
    TBrimPage *s = doc.AddPage(doc.MainModule(), QStringLiteral("S"));
    TBrimPage *t = doc.AddPage(doc.MainModule(), QStringLiteral("T"));
    s->PageDocument()->LoadFromBytes(
        QStringLiteral("<brimup><controls><control controlID=\"c\"><links><link targetPageID=\"%1\"/></links></control></controls></brimup>")
            .arg(t->ID())
            .toUtf8());
    // The entry names page S and control c, the place whose link has to lose T's ID.
    TBrimComLinkSource *e = t->LinkSources()->CreateComLinkSource();
    e->SetSourcePageID(s->ID());
    e->SetComID(QStringLiteral("c"));
    // The cleanup is called directly, with T still in the tree, so T's ID can be read afterwards.
    doc.CleanLinkPageReferenceWhenRemovePage(t);
    EXPECT_FALSE(s->PageDocument()->WriteToString().contains(t->ID()));
}

TEST(NodeTree, MastersSortByNameIgnoringCase)
{
    TTestDocument doc;
    doc.AddMaster(QStringLiteral("beta"));
    doc.AddMaster(QStringLiteral("Alpha"));
    doc.AddMaster(QStringLiteral("gamma"));
    doc.MasterModule()->SetSortType(stSortByName);
    EXPECT_EQ(TitlesOf(doc.MasterModule()->ToArray()).join(u','), QStringLiteral("Alpha,beta,gamma"));
}

TEST(NodeTree, AddNodeMisuseIsAnAssertion)
{
    TTestDocument doc;
    // A page is refused under the master module, which takes masters, and without a parent. Both
    // are programming errors and are raised as assertions, not answered with null.
    EXPECT_THROW(doc.AddPage(doc.MasterModule(), QStringLiteral("x")), EAssertionFailed);
    EXPECT_THROW(doc.AddPage(nullptr, QStringLiteral("x")), EAssertionFailed);
    EXPECT_THROW(doc.MainModule()->AddNode(nullptr, true, true), EAssertionFailed);
    EXPECT_THROW(TBrimPage(nullptr, QString()), EAssertionFailed);
}

TEST(NodeTree, TeamLocksAndVisibleWalksSkipDeletedNodes)
{
    ProjectTypeGuard guard;
    TTestDocument doc;
    doc.ProjectParam()->ProjectType = ptTeamProject;
    CurrentProjectType = ptTeamProject;
    RegisterCurrentUserProvider([] { return TBrimNodeUser{QStringLiteral("42"), QStringLiteral("me"), QString()}; });
    auto notify = std::make_shared<TRecordingNotify>();
    doc.RegisterDocumentNotify(notify);

    TBrimModule *f = doc.AddModule(doc.MainModule(), QStringLiteral("F"));
    TBrimPage *a = doc.AddPage(f, QStringLiteral("A"));
    TBrimPage *b = doc.AddPage(f, QStringLiteral("B"));
    TBrimPage *c = doc.AddPage(f, QStringLiteral("C"));
    TEnterprisePageLockInfo other;
    other.PageID = b->ID();
    other.UserID = 7;
    // The three pages now cover the possible states: A is locked by the current user since its
    // creation, B by user 7, and C by nobody after its lock is reset.
    b->SetLockEidtorInfo(other);
    c->SetDefaultLockInfo(true);
    EXPECT_TRUE(notify->Events.contains(QStringLiteral("lock:B")));
    EXPECT_TRUE(notify->Events.contains(QStringLiteral("lock:C")));

    EXPECT_TRUE(a->IsLockedEditor());
    EXPECT_FALSE(b->IsLockedEditor());
    // A page locked by the current user can still be locked by that user; one held by somebody
    // else cannot.
    EXPECT_TRUE(a->CanLockCurrentPage());
    EXPECT_FALSE(b->CanLockCurrentPage());
    EXPECT_FALSE(f->CanLockCurrentPage()); // a page below is locked
    // The flag says whether the starting node counts. With true the folder's ID leads the list
    // before A; with false C stands alone, and B, locked by another user, is in neither result.
    EXPECT_EQ(f->GetAllVisibleMyLockNodesID(true), f->ID() + u',' + a->ID());
    EXPECT_EQ(f->GetAllVisibleNoLockNodesID(false), c->ID());

    a->SetIsDeleted(true);
    EXPECT_EQ(doc.Finder()->GetFirstVisibleNode(ndtPageData), b);
    EXPECT_EQ(Titles(f->GetAllVisibleNodes(false)).join(u','), QStringLiteral("B,C"));
    // The type list selects what is counted: F itself is the one folder, and the two pages are
    // left out.
    EXPECT_EQ(f->GetAllVisibleNodeCount(true, {ndtModuleData}), 1);
    EXPECT_EQ(doc.GetAllPageCount(), 2);
    // A deleted folder hides everything below it, although B's own flag is not set.
    f->SetIsDeleted(true);
    EXPECT_EQ(doc.Finder()->GetFirstVisibleNode(ndtPageData), nullptr);
    EXPECT_EQ(doc.FindPageByID(b->ID()), nullptr); // under a deleted folder
}

TEST(NodeTree, MastersSortByCreationDay)
{
    TTestDocument doc;
    TBrimMasterPage *newer = doc.AddMaster(QStringLiteral("newer"));
    TBrimMasterPage *older = doc.AddMaster(QStringLiteral("older"));
    newer->SetCreateDate(QDateTime::currentDateTime());
    // The master added second gets the earlier date, so sorting has to reverse the order of
    // insertion.
    older->SetCreateDate(QDateTime::currentDateTime().addDays(-3));
    doc.MasterModule()->SetSortType(stSortByDate);
    EXPECT_EQ(TitlesOf(doc.MasterModule()->ToArray()).join(u','), QStringLiteral("older,newer"));
    TBrimPage *p = doc.AddPage(doc.MainModule(), QStringLiteral("P"));
    newer->AddPageReference(p->ID(), 1);
    // No page has this ID, so the cleanup must drop the reference. The one to P is valid and goes
    // away only when P's removal is reported below.
    older->AddPageReference(QStringLiteral("gone"), 1);
    older->CleanupPageReferences();
    EXPECT_TRUE(older->PageReferences().isEmpty());
    doc.RemoveMasterReferenceByRemovePageID(p->ID());
    EXPECT_TRUE(newer->PageReferences().isEmpty());
}

TEST(NodeTree, ObserversHearWhenANodeIsFreedBottomUp)
{
    // Records the title of a node about to be freed, then unregisters itself. The message comes
    // while the node is still intact, so its title and its observer list can still be used.
    struct Watcher : IObserver
    {
        QStringList *log;
        TBrimAbstractNode *node;
        void DoObserverNotify(TMessageBase *m) override
        {
            auto *release = dynamic_cast<TBrimNodeReleaseMessage *>(m);
            ASSERT_TRUE(release);
            *log << release->Value->Title();
            // Unregistering from within the notification means that the observer list has to cope
            // with an entry leaving while it is being walked.
            node->Observable()->UnRegObserver(this);
        }
    };
    TTestDocument doc;
    TBrimModule *f = doc.AddModule(doc.MainModule(), QStringLiteral("F"));
    TBrimPage *p = doc.AddPage(f, QStringLiteral("P"));
    QStringList log;
    Watcher wf, wp;
    wf.log = wp.log = &log;
    wf.node = f;
    wp.node = p;
    f->Observable()->RegObserver(&wf);
    p->Observable()->RegObserver(&wp);
    // The release messages run from parent to child, the reverse of the remove events in the
    // document's notification, where children come first.
    doc.MainModule()->RemoveNode(f, true);
    EXPECT_EQ(log.join(u','), QStringLiteral("F,P")); // the node tells first, then frees its children
}

} // namespace
