// Team page locks in the editor tree: clicks on the lock icons (real mouse
// presses on the tree's viewport), the lock commands and the locks asked for
// created, pasted and cloned nodes, against a recording lock service.
#include "ProjectTreeFixture.h"
#include "support/UserInput.h"

#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimDocumentParams.h"
#include "pcommon/pages/UProjectTeamLocks.h"
#include "resources/UBrimTypes.h"

#include "navigation/FormProjectRenameDlg.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <array>
#include <tuple>

namespace {

// The values are free as long as they differ. Hold turns the first into "me" and any other user
// into "Bea"; the thumbnail test also uses the second plus one as a third member.
constexpr int kTreeLocksMe = 42;
constexpr int kTreeLocksOther = 7;

// The lock service of the team workspace as the tree sees it: answers at
// once, records what was asked, by node title.
struct TTreeLocksRecorder
{
    bool HasNewer = false;
    // Any value but 0 makes the version check fail with the text "version refused", or with an
    // empty text when VersionUnreached is set.
    int VersionCode = 0;
    bool VersionUnreached = false; // the failure carries no word from the service
    // Any value but 0 makes the lock list fail with an empty list and no text.
    int ListCode = 0;
    bool IsGuest = false;
    // What the service claims about the locks. Hold keeps it in step with the records in the
    // document's nodes.
    QList<TEnterprisePageLockInfo> ServerLocks;
    // Requests in the order they came, as "version", "locks" or a verb with titles such as
    // "lock:F,P1,P2".
    QStringList Calls;
    // Turns a node ID into its title. It has to be set before a lock, unlock or free request
    // arrives, because Titles calls it without a check.
    std::function<QString(const QString &)> TitleOf;

    // Node IDs are new in each project, so expectations are written in titles. The order of the
    // IDs is kept, which lets a test check the order of a list; empty parts are skipped.
    QString Titles(const QString &AIDs) const
    {
        QStringList out;
        for (const QString &id : AIDs.split(',', Qt::SkipEmptyParts))
            out << TitleOf(id);
        return out.join(',');
    }
};

// Answers inside the request itself, so a test can check the result right after a click without
// waiting. It borrows the recorder, which must outlive it; the fixture owns the recorder and the
// manager's fake writes into it.
class TTreeLocksFake : public IProjectTeamLocks
{
public:
    explicit TTreeLocksFake(TTreeLocksRecorder *ARec) : FRec(ARec) {}
    void EnterpriseCheckNewVersion(TNewVersionProc AProc) override
    {
        FRec->Calls << "version";
        // The text is filled in only for a refusal that came from the service. With code 0 it
        // stays empty and HasNewer decides.
        AProc(FRec->HasNewer, {FRec->VersionCode, FRec->VersionCode && !FRec->VersionUnreached ? "version refused" : ""});
    }
    void EnterpriseGetPagesLockInfo(TLockListProc AProc) override
    {
        FRec->Calls << "locks";
        AProc(FRec->ListCode ? QList<TEnterprisePageLockInfo>() : FRec->ServerLocks, {FRec->ListCode, ""});
    }
    void EnterpriseLockPages(const QString &AIDs, TLockProc AProc) override
    {
        // Grants whatever is asked by handing the same IDs back. The callback may be empty, as not
        // every request wants an answer.
        FRec->Calls << "lock:" + FRec->Titles(AIDs);
        if (AProc)
            AProc(AIDs, {});
    }
    void EnterpriseUnLockPages(const QString &AIDs) override { FRec->Calls << "unlock:" + FRec->Titles(AIDs); }
    // Leaves no trace in Calls, so the expected lists hold no entry for marking a request as
    // pending.
    void SetPagesLockRequest(const QString &) override {}
    // Written with a verb of its own, so that ending a lock request can be told from giving up a
    // lock.
    void FreePagesLockRequest(const QString &AIDs) override { FRec->Calls << "free:" + FRec->Titles(AIDs); }
    bool IsCurrentUserGuest() const override { return FRec->IsGuest; }

private:
    TTreeLocksRecorder *FRec;
};

class ProjectTreeLocksTest : public ProjectTreeTest
{
public:
    void SetUp() override
    {
        ProjectTreeTest::SetUp();
        // LockEdgeCases runs SetUp again on the same fixture object, so what the previous case
        // recorded has to be dropped here.
        Rec = TTreeLocksRecorder();
        Toasts.clear();
        TBrimDocument *doc = Manager->Document();
        // A second page in F lets the tests see whether a folder's pages go out as one list or one
        // by one.
        doc->AddPage(Item("F")->DataSource(), QStringLiteral("P2"));
        // The project's own type and the global CurrentProjectType are both set to team. The sync
        // ID marks the project as uploaded; without it a click on a lock asks for a sync.
        doc->ProjectParam()->ProjectType = ptTeamProject;
        doc->EnterpriseParams()->SyncID = QStringLiteral("S1");
        CurrentProjectType = ptTeamProject;
        RegisterCurrentUserProvider([] {
            return TBrimNodeUser{QString::number(kTreeLocksMe), QStringLiteral("me"), QStringLiteral("me@x")};
        });
        // Looks the node up at the time of the request, so nodes made during a test get their
        // titles too. An ID not found in the index shows as "?" and the ID.
        Rec.TitleOf = [doc](const QString &id) {
            TBrimAbstractNode *n = doc->MainModule()->FindNodeByID(id);
            return n ? n->Title() : QStringLiteral("?") + id;
        };
        // Each manager asking gets its own fake, but they share this recorder. A second manager
        // opened by a test therefore sees the same guest flag.
        RegisterProjectTeamLocks([this](TProjectManager *) { return std::make_unique<TTreeLocksFake>(&Rec); });
        // Loaded again now that P2, the team settings and the lock service are in place.
        Tree()->LoadProject(false);
        // Rows inside closed parents have no place on screen, and the tests click on the nested
        // ones.
        for (TBrimTreeViewItem *item : Tree()->AllItems())
            Tree()->SetItemExpanded(item, true);
        // Text and duration are kept together, so "...|2000" and "...|0" differ in a comparison.
        Tree()->OnLockToast = [this](const QString &text, int ms) { Toasts << QStringLiteral("%1|%2").arg(text).arg(ms); };
        Tree()->resize(320, 400);
        Tree()->show();
        QTest::qWait(1);
    }
    // The providers and the project type are global. They are put back before the base fixture
    // takes the project down, so that other tests do not run as a team project.
    void TearDown() override
    {
        RegisterProjectTeamLocks(nullptr);
        RegisterCurrentUserProvider(nullptr);
        CurrentProjectType = ptPersonalProject;
        ProjectTreeTest::TearDown();
    }

    // Records the lock in the node, where the icons and rules look, and in the service's list,
    // which a lock click fetches. With one of them missing, the fetched list would contradict the
    // tree.
    void Hold(const QString &title, int user)
    {
        TBrimAbstractNode *n = Item(title)->DataSource();
        TEnterprisePageLockInfo lock;
        lock.PageID = n->ID();
        lock.UserID = user;
        lock.UserName = user == kTreeLocksMe ? QStringLiteral("me") : QStringLiteral("Bea");
        n->SetLockEidtorInfo(lock);
        Rec.ServerLocks << lock;
    }

    void ClickLock(const QString &title)
    {
        TBrimTreeViewItem *item = Item(title);
        const QRect r = Tree()->LockIconRect(item);
        // An assertion in a helper leaves the helper alone. The test goes on and then fails on its
        // missing calls as well.
        ASSERT_TRUE(r.isValid()) << title.toStdString();
        brim::test::UserClick(Tree()->viewport(), Qt::LeftButton, {}, r.center());
    }

    TTreeLocksRecorder Rec;
    QStringList Toasts;
};

// The number after the bar is the duration the tree passed with the text, as the toast recorder
// writes it.
const QString kTreeHeldByBea = "\"B\" is being edited by Bea. Ask them to release its editing permission first.|0";
const QString kTreeNeedSync = "Please sync the project before any operation.|0";

// One click or command with its exact outcome. Arrange may be empty. What it causes in Calls is
// cleared before Act, so Calls holds the requests of the act alone.
struct TTreeLockCase
{
    const char *Name;
    std::function<void(ProjectTreeLocksTest &)> Arrange;
    std::function<void(ProjectTreeLocksTest &)> Act;
    QStringList Calls;
    QStringList Toasts;
};

TEST_F(ProjectTreeLocksTest, LockEdgeCases)
{
    // A lock click asks for the version, then the lock list, then the lock. A problem ends the
    // chain where it arises, so the recorded calls show how far it came: a newer version leaves
    // "version", and a page held by Bea leaves "version", "locks".
    const QList<TTreeLockCase> cases = {
        {"a folder locks its free subtree in one list", {}, [](ProjectTreeLocksTest &t) { t.ClickLock("F"); },
         {"version", "locks", "lock:F,P1,P2"}, {}},
        {"a folder with a page held by another member",
         [](ProjectTreeLocksTest &t) { t.Hold("P1", kTreeLocksOther); },
         [](ProjectTreeLocksTest &t) { t.ClickLock("F"); },
         {"version", "locks"},
         // The refusal names the page below and the member who holds it.
         {"\"P1\" is being edited by Bea. Ask them to release its editing permission first.|2000"}},
        {"a page whose child the member holds", [](ProjectTreeLocksTest &t) { t.Hold("A1", kTreeLocksMe); },
         [](ProjectTreeLocksTest &t) { t.ClickLock("A"); },
         {"version", "locks"},
         {"This page is temporarily not editable for a child folder/page is being edited.|2000"}},
        {"a page another member holds", [](ProjectTreeLocksTest &t) { t.Hold("B", kTreeLocksOther); },
         [](ProjectTreeLocksTest &t) { t.ClickLock("B"); }, {"version", "locks"}, {kTreeHeldByBea}},
        {"a newer version on the server", [](ProjectTreeLocksTest &t) { t.Rec.HasNewer = true; },
         [](ProjectTreeLocksTest &t) { t.ClickLock("B"); },
         {"version"},
         {"A new version is detected. Please sync the project before editing.|0"}},
        {"the version check fails", [](ProjectTreeLocksTest &t) { t.Rec.VersionCode = 1; },
         [](ProjectTreeLocksTest &t) { t.ClickLock("B"); }, {"version"}, {"version refused|0"}},
        {"the service cannot be reached",
         [](ProjectTreeLocksTest &t) {
             // Both are needed: the code makes the check fail and the flag empties its text, so
             // the tree shows its own network message instead of the service's.
             t.Rec.VersionCode = 1;
             t.Rec.VersionUnreached = true;
         },
         [](ProjectTreeLocksTest &t) { t.ClickLock("B"); }, {"version"}, {"Network connection error.|0"}},
        {"the lock list fails silently", [](ProjectTreeLocksTest &t) { t.Rec.ListCode = 1; },
         [](ProjectTreeLocksTest &t) { t.ClickLock("B"); }, {"version", "locks"}, {}},
        {"unlocking a page sends its folder, not the root",
         [](ProjectTreeLocksTest &t) {
             // Giving up P1 also gives up the folder around it, in the order page, folder. The
             // walk upwards ends before the project root.
             t.Hold("F", kTreeLocksMe);
             t.Hold("P1", kTreeLocksMe);
         },
         [](ProjectTreeLocksTest &t) { t.ClickLock("P1"); }, {"unlock:P1,F"}, {}},
        {"unlocking a child page keeps the page above it",
         [](ProjectTreeLocksTest &t) {
             // The parent is a page here, not a folder, so its lock stays with the member. Compare
             // the case of P1 in F.
             t.Hold("A", kTreeLocksMe);
             t.Hold("A1", kTreeLocksMe);
         },
         [](ProjectTreeLocksTest &t) { t.ClickLock("A1"); }, {"unlock:A1"}, {}},
        {"unlocking waits for a sync of local changes",
         [](ProjectTreeLocksTest &t) {
             // The member holds B, so the click means unlocking. The local change stops it before
             // the service is asked at all.
             t.Hold("B", kTreeLocksMe);
             t.Manager->Document()->EnterpriseParams()->IsModified = true;
         },
         [](ProjectTreeLocksTest &t) { t.ClickLock("B"); }, {}, {kTreeNeedSync}},
        {"a guest's click only selects", [](ProjectTreeLocksTest &t) { t.Rec.IsGuest = true; },
         [](ProjectTreeLocksTest &t) {
             // The icon is there for a guest too, so ClickLock finds its place; the click then
             // counts as one on the row.
             t.ClickLock("B");
             EXPECT_EQ(t.Tree()->MultiSelected(), TBrimTreeItems{t.Item("B")});
         },
         {}, {}},
        {"a project never uploaded asks for a sync",
         [](ProjectTreeLocksTest &t) { t.Manager->Document()->EnterpriseParams()->SyncID.clear(); },
         [](ProjectTreeLocksTest &t) { t.ClickLock("B"); }, {}, {kTreeNeedSync}},
        {"a pending request blocks a second one",
         [](ProjectTreeLocksTest &t) { t.Item("B")->DataSource()->SetIsLockRequest(true); },
         [](ProjectTreeLocksTest &t) { t.ClickLock("B"); }, {}, {}},
        {"the lock command on a selection", {},
         [](ProjectTreeLocksTest &t) {
             // The list follows the order of the selection, B before A, and A brings its children
             // along.
             t.Select({"B", "A"});
             ASSERT_TRUE(t.Tree()->CanExecuteAction(paLockPage));
             t.Tree()->ExecuteAction(paLockPage, nullptr);
         },
         {"version", "locks", "lock:B,A,A1,A2"}, {}},
        {"unlock all sends every page the member holds",
         [](ProjectTreeLocksTest &t) {
             // Bea's page is left out of the request, and the member's pages come in tree order,
             // although no row is selected.
             t.Hold("A2", kTreeLocksMe);
             t.Hold("P1", kTreeLocksMe);
             t.Hold("B", kTreeLocksOther);
         },
         [](ProjectTreeLocksTest &t) {
             ASSERT_TRUE(t.Tree()->CanExecuteAction(paUnlockAllPages));
             t.Tree()->ExecuteAction(paUnlockAllPages, nullptr);
         },
         {"unlock:A2,P1"}, {}},
        {"a clone of a folder sends one list",
         [](ProjectTreeLocksTest &t) {
             // F1 is the clone's title, while its pages keep the names P1 and P2. The three nodes
             // travel in one lock list and are released from the request in one list.
             t.Hold("F", kTreeLocksMe);
             t.Hold("P1", kTreeLocksMe);
             t.Hold("P2", kTreeLocksMe);
         },
         [](ProjectTreeLocksTest &t) {
             t.Select({"F"});
             t.Tree()->ExecuteAction(paClone, nullptr);
         },
         {"lock:F1,P1,P2", "free:F1,P1,P2"}, {}},
        {"a paste of a folder sends one request per node", {},
         [](ProjectTreeLocksTest &t) {
             // Unlike a clone, a paste asks node by node. The fake answers within the request, so
             // each "free" directly follows its "lock" instead of coming after all three.
             t.Select({"F"});
             t.Tree()->ExecuteAction(paCopy, nullptr);
             t.Select({"B"});
             t.Tree()->ExecuteAction(paPaste, nullptr);
         },
         {"lock:F1", "free:F1", "lock:P1", "free:P1", "lock:P2", "free:P2"}, {}},
        {"a new page asks for its lock", {},
         [](ProjectTreeLocksTest &t) {
             // "Page" is the title the new page gets, and the lock is asked for without a click on
             // the icon.
             t.Select({"B"});
             ASSERT_TRUE(t.Tree()->ExecuteAction(paNewPage, nullptr));
         },
         {"lock:Page", "free:Page"}, {}},
    };
    for (const TTreeLockCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // The test framework has already run SetUp once, so a case first takes that project down
        // and then builds a new one. The last case is cleaned up by the framework's own TearDown.
        TearDown();
        SetUp();
        if (c.Arrange)
            c.Arrange(*this);
        // Toasts need no clearing of this kind: SetUp emptied them just above.
        Rec.Calls.clear();
        c.Act(*this);
        // Whole lists are compared, so an extra, missing or misplaced request fails the case.
        EXPECT_EQ(Rec.Calls, c.Calls);
        EXPECT_EQ(Toasts, c.Toasts);
    }
}

TEST_F(ProjectTreeLocksTest, IconsFollowTheLockRecords)
{
    // The three states side by side: A1 is the member's, B is Bea's and A2 belongs to nobody.
    Hold("A1", kTreeLocksMe);
    Hold("B", kTreeLocksOther);
    struct TIconCase
    {
        const char *Title;
        TItemLockType Type;
        QString Hint;
    };
    const QList<TIconCase> cases = {
        {"A1", ltLockMine, "Click to end editing"},
        {"B", ltLockOthers, "Bea is editing this page.\r\nClick to get the editing permission."},
        {"A2", ltUnlock, "None.\r\nClick to get the editing permission."},
    };
    for (const TIconCase &c : cases) {
        SCOPED_TRACE(c.Title);
        // Set afresh for each row, so that no value of the previous row can pass for an answer.
        TItemLockType type = ltUnlock;
        QString hint;
        ASSERT_TRUE(Tree()->ItemLockInfo(Item(c.Title), type, hint));
        EXPECT_EQ(type, c.Type);
        EXPECT_EQ(hint, c.Hint);
    }
    TItemLockType type;
    QString hint;
    EXPECT_FALSE(Tree()->ItemLockInfo(Tree()->RootItem(), type, hint)) << "the root shows no lock";
    // The icon is drawn: the mine colour shows at the icon's place.
    const QImage shot = Tree()->viewport()->grab().toImage();
    // The rectangle is in viewport coordinates, and the picture was taken of the viewport, so the
    // two fit without an offset.
    const QRect r = Tree()->LockIconRect(Item("A1"));
    // One pixel with strong green and little red is enough. The check asks whether the icon is
    // painted there, not what shape it has.
    bool green = false;
    for (int x = r.left(); x <= r.right(); ++x)
        for (int y = r.top(); y <= r.bottom(); ++y)
            if (QColor(shot.pixel(x, y)).green() > 120 && QColor(shot.pixel(x, y)).red() < 90)
                green = true;
    EXPECT_TRUE(green);
    // A personal project shows none.
    Manager->Document()->ProjectParam()->ProjectType = ptPersonalProject;
    // A1 still carries its lock record; the project type alone takes the icon away.
    EXPECT_FALSE(Tree()->ItemLockInfo(Item("A1"), type, hint));
}

// Who holds what: nothing, everything the member, everything another
// member, or the pages the member and the folder F another member.
enum TTreeHolding { thNone, thMine, thOthers, thPagesMine };

// One command with the answer expected in each holding. Expected is indexed by the value of
// TTreeHolding, so its order and the order of the enum must change together.
struct TTreeRuleCase
{
    const char *Name;
    std::function<bool(ProjectTreeLocksTest &)> Can;
    // What the rule answers for thNone, thMine, thOthers, thPagesMine.
    std::array<bool, 4> Expected;
};

// Wipes the locks below the root and then sets those of the named holding. In thPagesMine, F goes
// to Bea and the pages to the member. The titles are a fixed list, so a test that adds P3 or P4
// has to hold them itself.
void ApplyHolding(ProjectTreeLocksTest &t, TTreeHolding AHolding)
{
    for (TBrimTreeViewItem *item : t.Tree()->AllItems())
        if (item != t.Tree()->RootItem())
            item->DataSource()->SetLockEidtorInfo(TEnterprisePageLockInfo());
    t.Rec.ServerLocks.clear();
    if (AHolding == thNone)
        return;
    for (const char *title : {"Home", "A", "A1", "A2", "F", "P1", "P2", "B"}) {
        const bool folder = QLatin1String(title) == QLatin1String("F");
        t.Hold(QLatin1String(title), AHolding == thOthers || (AHolding == thPagesMine && folder) ? kTreeLocksOther
                                                                                                   : kTreeLocksMe);
    }
}

// The commands judge the current selection, so the nodes are selected before the question is
// asked.
bool CanOn(ProjectTreeLocksTest &t, const QStringList &ATitles, TProjectAction AAction)
{
    t.Select(ATitles);
    return t.Tree()->CanExecuteAction(AAction);
}

// Every page command of the tree asks the team rules: the table holds each
// command with the nodes it acts on, in each holding of the locks.
TEST_F(ProjectTreeLocksTest, EveryPageCommandFollowsTheTeamRules)
{
    // The source is copied first and the target selected afterwards, since pasting is judged at
    // the selection. The inner function keeps its own copies of the titles because it runs long
    // after this one has returned.
    const auto paste = [](const QStringList &ASource, const QString &ATarget) {
        return [ASource, ATarget](ProjectTreeLocksTest &t) {
            t.Select(ASource);
            t.Tree()->Copy(true);
            t.Select({ATarget});
            return t.Tree()->CanExecuteAction(paPaste);
        };
    };
    // The drag works on the copied selection, so CopyMultiSelected has to run before the question.
    const auto drag = [](const QString &ATitle) {
        return [ATitle](ProjectTreeLocksTest &t) {
            t.Select({ATitle});
            t.Tree()->CopyMultiSelected();
            return t.Tree()->CanStartDrag();
        };
    };
    // The answers in the table form three patterns. A new page after A1 needs its parent A: yes in
    // "mine" and "pages". After P1 it needs the folder F, which Bea holds in "pages": yes in
    // "mine" alone. Beside a top page such as Home the parent is the project root, which needs no
    // lock: yes throughout.
    const auto rule = [](QStringList ATitles, TProjectAction AAction) {
        return [ATitles, AAction](ProjectTreeLocksTest &t) { return CanOn(t, ATitles, AAction); };
    };
    //                                                                              none   mine   others pages
    const QList<TTreeRuleCase> cases = {
        {"new page after a page below a page", rule({"A1"}, paNewPage), {false, true, false, true}},
        {"new page after a page in a folder", rule({"P1"}, paNewPage), {false, true, false, false}},
        {"new page in a folder", rule({"F"}, paInsertPage), {false, true, false, false}},
        {"new page beside a top page", rule({"Home"}, paNewPage), {true, true, true, true}},
        {"new page on the project",
         [](ProjectTreeLocksTest &t) {
             // Select looks items up by title and the root is named after the project, so the root
             // item is taken directly.
             t.Tree()->SelectItems({t.Tree()->RootItem()});
             t.Tree()->SetCurrentClickItem(t.Tree()->RootItem());
             return t.Tree()->CanExecuteAction(paNewPageFromTemplate);
         },
         {true, true, true, true}},
        {"new child page", rule({"A"}, paNewChildPage), {false, true, false, true}},
        {"new child folder", rule({"F"}, paNewChildModule), {false, true, false, false}},
        {"new folder beside a page below a page", rule({"A1"}, paNewModule), {false, true, false, true}},
        {"new folder beside a top page", rule({"B"}, paNewModule), {true, true, true, true}},
        {"gather into a folder", rule({"A1", "A2"}, paNewClassfiyModule), {false, true, false, true}},
        {"delete a page in a folder", rule({"P1"}, paDelete), {false, true, false, false}},
        {"delete a top page", rule({"B"}, paDelete), {false, true, false, true}},
        {"status of a page", rule({"B"}, paChangePageStatus), {false, true, false, true}},
        {"status of a folder", rule({"F"}, paChangePageStatus), {false, true, false, false}},
        {"show or hide a page",
         [](ProjectTreeLocksTest &t) {
             // Showing and hiding has a question of its own instead of an action passed to
             // CanExecuteAction.
             t.Select({"A2"});
             return t.Tree()->CanShowNode();
         },
         {false, true, false, true}},
        {"import into a page", rule({"A"}, paImportFragment), {false, true, false, true}},
        {"import into a folder", rule({"F"}, paImportFragment), {false, true, false, false}},
        {"clone a page below a page", rule({"A1"}, paClone), {false, true, false, true}},
        {"clone a top page", rule({"B"}, paClone), {true, true, true, true}},
        {"clone without children", rule({"A"}, paCloneSingle), {true, true, true, true}},
        {"copy", rule({"P1"}, paCopy), {true, true, true, true}},
        {"copy to", rule({"P1"}, paCopyTo), {false, true, false, true}},
        {"cut from a folder", rule({"P1"}, paCut), {false, true, false, false}},
        {"move to, from below a page", rule({"A2"}, paMoveTo), {false, true, false, true}},
        {"paste after a page in a folder", paste({"B"}, "P1"), {false, true, false, false}},
        {"paste into a folder", paste({"B"}, "F"), {false, true, false, false}},
        {"paste after a page below a page", paste({"B"}, "A1"), {false, true, false, true}},
        {"paste after a top page", paste({"B"}, "Home"), {true, true, true, true}},
        {"move up", rule({"A2"}, paMovePrivious), {false, true, false, true}},
        {"move down in a folder", rule({"P1"}, paMoveNext), {false, true, false, false}},
        {"drag a page below a page", drag("A1"), {false, true, false, true}},
        {"drag a page out of a folder", drag("P1"), {false, true, false, false}},
        {"rename", rule({"A1"}, paRename), {false, true, false, true}},
    };
    // Owners, admins and members follow the locks alone; a guest, told of the
    // role while the project is open, gets no page command at all.
    const std::pair<const char *, bool> roles[] = {{"owner", false}, {"admin", false}, {"member", false},
                                                   {"guest", true}, {"member again", false}};
    // The roles run on one open project. "member again" after "guest" shows that the read-only
    // state is lifted, not just set.
    for (const auto &[role, guest] : roles) {
        // The flag alone changes nothing in an open project; ApplyTeamRole makes the manager take
        // it over, so it comes second.
        Rec.IsGuest = guest;
        Manager->ApplyTeamRole();
        for (const TTreeRuleCase &c : cases)
            for (int h = thNone; h <= thPagesMine; ++h) {
                SCOPED_TRACE(std::string(c.Name) + " / holding " + std::to_string(h) + " / " + role);
                // A copy left by an earlier row could turn a paste on, so each round starts with
                // an empty clipboard.
                Tree()->ClearClipboard();
                ApplyHolding(*this, TTreeHolding(h));
                // For a guest the whole table turns to no, including copying and the commands that
                // need no lock.
                EXPECT_EQ(c.Can(*this), !guest && c.Expected[size_t(h)]);
            }
    }
    // A refused drag says why, and names the member who holds the page or
    // folder in the way.
    const QString parentFirst =
        QStringLiteral("Unable to move this page. Please get the editing permission of it's parent first.");
    const QString itFirst = QStringLiteral("Unable to move this page. Please get the editing permission of it first.");
    // P1 lies in a folder, so the parent comes first: even with nothing held the toast speaks of
    // the parent, not of P1. B lies at the top, where the root needs no lock, so the toast speaks
    // of B itself. Bea is named only when she holds the node in the way.
    const struct
    {
        TTreeHolding Holding;
        const char *Dragged;
        QString Toast;
    } refusals[] = {
        {thPagesMine, "P1",
         parentFirst + " \"F\" is being edited by Bea. Ask them to release its editing permission first.|0"},
        {thNone, "P1", parentFirst + "|0"},
        {thOthers, "B", itFirst + " \"B\" is being edited by Bea. Ask them to release its editing permission first.|0"},
        {thNone, "B", itFirst + "|0"},
    };
    for (const auto &r : refusals) {
        SCOPED_TRACE(std::string(r.Dragged) + " / holding " + std::to_string(r.Holding));
        ApplyHolding(*this, r.Holding);
        // ApplyHolding leaves the toasts alone, so the previous refusal is removed here. The
        // comparison then also shows that a refusal speaks once.
        Toasts.clear();
        Select({QLatin1String(r.Dragged)});
        Tree()->CopyMultiSelected();
        EXPECT_FALSE(Tree()->CanStartDrag());
        EXPECT_EQ(Toasts, QStringList{r.Toast});
    }
}

// The stand-alone preview counts every page as the user's own for renaming,
// also one another member holds, while the commands that need the
// selection held stay off.
TEST_F(ProjectTreeLocksTest, ThePreviewApplicationRenamesAnyTeamPage)
{
    // Bea holds everything, so whatever is allowed below comes from the preview mode and not from
    // a lock.
    ApplyHolding(*this, thOthers);
    const bool saved = IsPreviewAppMode;
    // The mode is a global. The guard puts it back however the test ends, also when an assertion
    // leaves early.
    auto restore = qScopeGuard([saved] { IsPreviewAppMode = saved; });
    for (const bool preview : {false, true}) {
        SCOPED_TRACE(preview ? "preview application" : "editor");
        IsPreviewAppMode = preview;
        Select({"A1"});
        // Renaming follows the mode, while deleting the same page stays off in both.
        EXPECT_EQ(Tree()->CanExecuteAction(paRename), preview);
        EXPECT_FALSE(Tree()->CanExecuteAction(paDelete));
    }
}

// A drop lands only where the member holds the page or folder that takes it.
TEST_F(ProjectTreeLocksTest, ADropNeedsTheReceivingFolderHeld)
{
    // An empty service stands in for the real drag, which would run its own event loop and wait
    // for a mouse. The drop is made by hand further down.
    Tree()->DragService = [](const TBrimTreeItems &) {};
    // The refused drop must come first: the accepted one moves B into F, and B would then no
    // longer be a top page.
    for (const bool folderMine : {false, true}) {
        SCOPED_TRACE(folderMine ? "folder held" : "folder held by another");
        // The member holds B either way, so the drag may start in both rounds; the folder's holder
        // is the one difference.
        ApplyHolding(*this, folderMine ? thMine : thPagesMine);
        Select({"B"});
        const QPoint p = Tree()->ItemRect(Item("B")).center();
        // Press, a move of 8 pixels with the button down, and release make the tree start a drag
        // of B through the service above.
        brim::test::UserPress(Tree()->viewport(), Qt::LeftButton, {}, p);
        QMouseEvent move(QEvent::MouseMove, p + QPoint(8, 0), Tree()->viewport()->mapToGlobal(p + QPoint(8, 0)),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(Tree()->viewport(), &move);
        brim::test::UserRelease(Tree()->viewport(), Qt::LeftButton, {}, p + QPoint(8, 0));
        const QRect r = Tree()->ItemRect(Item("F"));
        // The mark lies on the lower edge of F's row, far enough to the right to mean inside F. It
        // is accepted in both rounds, so the refusal has to come from PerformDrop.
        ASSERT_TRUE(Tree()->UpdateDragMarker(Item("F"), QPoint(5 * Tree()->indentation(), r.bottom() - 1)));
        EXPECT_EQ(Tree()->PerformDrop(TDragSource{true, nullptr}), folderMine);
        // The position is checked as well as the answer: a refused drop must leave B where it was.
        EXPECT_EQ(Item("B")->ParentItem() == Item("F"), folderMine);
    }
}

// Moving up in a team project steps over a hidden sibling; with only hidden
// siblings above, the command is off.
TEST_F(ProjectTreeLocksTest, MovingUpStepsOverHiddenSiblings)
{
    TBrimDocument *doc = Manager->Document();
    // F now holds P1, P2 and P3, and the next line hides the middle one.
    doc->AddPage(Item("F")->DataSource(), QStringLiteral("P3"));
    Item("P2")->DataSource()->SetIsShowNode(false);
    Tree()->LoadProject(false);
    for (TBrimTreeViewItem *item : Tree()->AllItems())
        Tree()->SetItemExpanded(item, true);
    ApplyHolding(*this, thMine);
    // P3 is not among the titles ApplyHolding knows, so it needs its own lock before it may be
    // moved.
    Hold("P3", kTreeLocksMe);
    // Makes sure the sibling is really hidden; otherwise the move would prove nothing about
    // stepping over it.
    ASSERT_FALSE(Item("P2")->IsVisible());
    Select({"P3"});
    ASSERT_TRUE(Tree()->CanExecuteAction(paMovePrivious));
    Tree()->ExecuteAction(paMovePrivious, nullptr);
    QStringList inFolder;
    for (TBrimTreeViewItem *item : Item("F")->Items())
        inFolder << item->DataSource()->Title();
    // One move takes P3 past the hidden P2 and also past P1, the nearest page shown. A step past
    // P2 alone would give P1, P3, P2 and look like no move at all.
    EXPECT_EQ(inFolder, (QStringList{"P3", "P1", "P2"}));
    // The same rule downwards: below P1 there is now only the hidden P2.
    Select({"P1"});
    EXPECT_FALSE(Tree()->CanExecuteAction(paMoveNext)) << "only a hidden page below";
}

// Two adjacent pages moved down end right below the next page shown, in
// their order, in a team project (over a hidden page) as in a personal one.
TEST_F(ProjectTreeLocksTest, TwoAdjacentPagesMovedDownKeepTheirOrderBelowTheNextShownPage)
{
    TBrimDocument *doc = Manager->Document();
    // F now holds P1, P2, the hidden P3 and P4, so the next page shown below the pair is P4.
    doc->AddPage(Item("F")->DataSource(), QStringLiteral("P3"))->SetIsShowNode(false);
    doc->AddPage(Item("F")->DataSource(), QStringLiteral("P4"));
    Tree()->LoadProject(false);
    for (TBrimTreeViewItem *item : Tree()->AllItems())
        Tree()->SetItemExpanded(item, true);
    ApplyHolding(*this, thMine);
    // ApplyHolding covers the fixed titles alone, so the two new pages are held here.
    for (const char *title : {"P3", "P4"})
        Hold(QLatin1String(title), kTreeLocksMe);
    // Reads the folder anew at each call and includes hidden pages, whose place matters here.
    const auto inFolder = [this] {
        QStringList out;
        for (TBrimTreeViewItem *item : Item("F")->Items())
            out << item->DataSource()->Title();
        return out;
    };
    Select({"P1", "P2"});
    ASSERT_TRUE(Tree()->CanExecuteAction(paMoveNext));
    Tree()->ExecuteAction(paMoveNext, nullptr);
    // One command brings the pair below P4, and P1 stays before P2. Moving them one after the
    // other from the top could swap them.
    EXPECT_EQ(inFolder(), (QStringList{"P4", "P3", "P1", "P2"})) << "team: over the hidden P3";
    // P1 and P2 are the last in the folder now, so there is nothing left to step over.
    EXPECT_FALSE(Tree()->CanExecuteAction(paMoveNext));

    // The same in a personal project, where the hidden page counts.
    CurrentProjectType = ptPersonalProject;
    // The type is kept in two places, as in SetUp, and both have to say personal.
    doc->ProjectParam()->ProjectType = ptPersonalProject;
    Select({"P1", "P2"});
    Tree()->ExecuteAction(paMovePrivious, nullptr);
    // In a personal project one step passes the hidden P3 and stops there; a team project would
    // have gone on past P4.
    EXPECT_EQ(inFolder(), (QStringList{"P4", "P1", "P2", "P3"}));
    Tree()->ExecuteAction(paMoveNext, nullptr);
    EXPECT_EQ(inFolder(), (QStringList{"P4", "P3", "P1", "P2"}));
}

// A guest of the team opens a team project read-only: the tree says so and
// offers no page command, whatever the locks say.
TEST_F(ProjectTreeLocksTest, AGuestOpensATeamProjectReadOnly)
{
    // The open file is in use, so a copy is opened, as in SavedIndex.
    ASSERT_TRUE(Manager->Save());
    QFile::remove(Path("guest.bx"));
    ASSERT_TRUE(QFile::copy(Manager->FileName(), Path("guest.bx")));
    for (const bool guest : {false, true}) {
        SCOPED_TRACE(guest ? "guest" : "member");
        // Set before the project is opened, because the role is taken over while opening; no
        // ApplyTeamRole is called here.
        Rec.IsGuest = guest;
        auto other = NewManager();
        ASSERT_TRUE(other->OpenProject(nullptr, nullptr, Path("guest.bx"), false));
        auto *tree = dynamic_cast<TBrimProjectTree *>(other->Display());
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(tree->GetProjectStatus() == TProjectStatus::psReadonly, guest);
        // Item() searches the fixture's own tree, so the page of this second tree is looked up by
        // hand.
        TBrimTreeViewItem *page = nullptr;
        for (TBrimTreeViewItem *item : tree->AllItems())
            if (item->DataSource()->Title() == QLatin1String("B"))
                page = item;
        ASSERT_NE(page, nullptr);
        // The page is the user's own in both rounds, so a refusal can come from the guest role
        // alone.
        page->DataSource()->SetLockInfoIsMine();
        tree->SelectItems({page});
        tree->SetCurrentClickItem(page);
        EXPECT_EQ(tree->CanExecuteAction(paNewPage), !guest);
        EXPECT_EQ(tree->CanExecuteAction(paDelete), !guest);
        // Goes through the action values from paNewPage to paImportFragment, so an action added
        // between them is checked without a change here. paShowNode is left out.
        for (int a = paNewPage; guest && a <= paImportFragment; ++a) {
            if (a != paShowNode) {
                EXPECT_FALSE(tree->CanExecuteAction(TProjectAction(a))) << a;
            }
        }
        // Calling the creation directly must fail for a guest too, not just the command. It comes
        // last because it adds a page for a member.
        EXPECT_EQ(tree->CreateNewPage(cpAfter, cnpNotOpenNewPage) != nullptr, !guest);
    }
}

TEST_F(ProjectTreeLocksTest, F2OnTheProjectRootAsksForTheNewNameInTheRenameDialog)
{
    TBrimTreeViewItem *root = Tree()->RootItem();
    brim::test::UserClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->ItemRect(root).center());
    ASSERT_EQ(Tree()->MultiSelected(), TBrimTreeItems{root});
    const QString oldTitle = root->DataSource()->Title();
    QString shownTitle;
    bool answered = false;
    // The rename dialog is modal, so the key press below does not return until it is closed. This
    // function is queued beforehand and runs in the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(qobject_cast<TFrm_ProjectRenameDlg *>(QApplication::activeModalWidget()));
        auto *dialog = qobject_cast<TFrm_ProjectRenameDlg *>(QApplication::activeModalWidget());
        shownTitle = dialog->Edt_ProjectTitle->text();
        // Selecting the old title makes the typed text replace it instead of being added to it.
        dialog->Edt_ProjectTitle->selectAll();
        QTest::keyClicks(dialog->Edt_ProjectTitle, QStringLiteral("Team plan"));
        brim::test::UserClick(dialog->Btn_OK);
        answered = true;
    });
    Tree()->setFocus();
    QTest::keyClick(Tree(), Qt::Key_F2);
    // Shows that the dialog came up and was answered; without this the title checks could fail for
    // a reason hard to see.
    ASSERT_TRUE(answered);
    EXPECT_EQ(shownTitle, oldTitle);
    TBrimDocument *doc = Manager->Document();
    EXPECT_EQ(doc->MainModule()->Title(), QStringLiteral("Team plan"));
    // The name is kept in the root node and in the project's parameters, and both must follow.
    EXPECT_EQ(doc->ProjectParam()->Title, QStringLiteral("Team plan"));
    EXPECT_TRUE(doc->EnterpriseParams()->IsProjectTileModified);
    for (QLineEdit *editor : Tree()->findChildren<QLineEdit *>())
        EXPECT_FALSE(editor->isVisible()) << "no in-place editor besides the dialog";
}

// Resting on a team page's row shows, under its thumbnail, who edited the
// page last (the user by their own nickname, others by their team name, not
// whoever made the page) and when, both lines whole.
TEST_F(ProjectTreeLocksTest, ATeamPagesThumbnailNamesItsLastEditorAndDate)
{
    // The thumbnail depends on this option, so a changed default shows up here instead of as a
    // long wait below.
    ASSERT_TRUE(GetAppOption()->Project.IsShowPageThumb);
    TBrimDocument *doc = Manager->Document();
    // The member list names Bea and Carlotta but not the user, so "me" can only come from the
    // current user provider.
    for (const auto &[id, name] : {std::pair{kTreeLocksOther, "Bea"}, std::pair{kTreeLocksOther + 1, "Carlotta Montgomery-Whitfield"}}) {
        TEnterpriseMemberInfo member;
        member.FID = id;
        member.FName = QLatin1String(name);
        doc->EnterpriseParams()->MemberList << member;
    }
    // The size of the thumbnails the program makes.
    QImage thumb(160, 160, QImage::Format_ARGB32);
    thumb.fill(Qt::darkCyan);
    TPageZoomer *zoomer = Tree()->PageZoomer();
    // Author and last editor differ in each row, so a thumbnail that named the author would fail.
    // The long name is there for the width check.
    const struct
    {
        const char *Title;
        int Author, LastEditor;
        const char *Shown;
    } rows[] = {{"A1", kTreeLocksOther, kTreeLocksMe, "me"},
                {"A2", kTreeLocksMe, kTreeLocksOther, "Bea"},
                {"B", kTreeLocksMe, kTreeLocksOther + 1, "Carlotta Montgomery-Whitfield"}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.Title);
        // The cast is sound because the three titles are pages; F would be a folder.
        auto *page = static_cast<TBrimAbstractPage *>(Item(QLatin1String(r.Title))->DataSource());
        page->SetThumb(thumb);
        page->SetAuthor(r.Author);
        page->SetLastEditor(r.LastEditor);
        page->SetModifiedDate(QDateTime(QDate(2026, 5, 18), QTime(9, 30)));
        const QPoint row = Tree()->ItemRect(Item(QLatin1String(r.Title))).center();
        // The pointer comes into the tree and moves on the row.
        int step = 0;
        const QLatin1String rowTitle(r.Title);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // The pointer swaps between two neighbouring points, since resting on one spot
                // would send no further moves. The title is checked too, because the thumbnail of
                // the previous row may still be showing.
                brim::test::UserHover(Tree()->viewport(), row + QPoint(++step % 2, 0));
                return zoomer->isVisible() && zoomer->Title() == rowTitle;
            },
            60000));
        EXPECT_EQ(zoomer->AuthorText(), QStringLiteral("Last editor: ") + QLatin1String(r.Shown));
        EXPECT_EQ(zoomer->ModifiedText(), QStringLiteral("Modification date: 2026-05-18 09:30"));
        // Both lines are drawn 12 in from either side; neither is cut off.
        const QFontMetrics fm(zoomer->font());
        // 24 is the margin of 12 on both sides. The texts are measured in the thumbnail's own
        // font.
        EXPECT_LE(fm.horizontalAdvance(zoomer->ModifiedText()), zoomer->width() - 24);
        EXPECT_LE(fm.horizontalAdvance(zoomer->AuthorText()), zoomer->width() - 24);
        EXPECT_EQ(zoomer->ThumbHeight(), 160 + 72 - 106);
    }
}

// A click on the lock icon of the row just clicked is no second click on
// the row: no name editor opens (typed letters rename nothing) and the
// canvas shows that row's page.
TEST_F(ProjectTreeLocksTest, ALockIconClickNeverRenamesAndOpensItsPage)
{
    qint64 now = 1000000;
    // Time now moves only when the test adds to it, in milliseconds, so the gap between two clicks
    // does not depend on the speed of the machine.
    Tree()->ClickClock = [&now] { return now; };
    Hold("B", kTreeLocksMe); // renaming needs the page held
    Hold("A2", kTreeLocksMe);
    Select({"Home"});
    // Another page is open at the start, so that opening B by a click can be seen.
    Tree()->SetOpenItem(Item("Home"));
    // Clicks a third of the way along the row, on the row itself and not on its lock icon.
    const auto clickRow = [this](const QString &ATitle) {
        const QRect r = Tree()->ItemRect(Item(ATitle));
        brim::test::UserClick(Tree()->viewport(), Qt::LeftButton, {}, QPoint(r.left() + r.width() / 3, r.center().y()));
    };
    // Control: a plain second click a second later on the same row renames.
    clickRow("B");
    ASSERT_EQ(Tree()->OpenItem(), Item("B"));
    now += 1000;
    clickRow("B");
    EXPECT_TRUE(Tree()->IsRenamePending());
    QLineEdit *editor = nullptr;
    // The editor opens some time after the click, so its appearance is waited for. This proves
    // that the clicks used here can start a rename.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            editor = Tree()->findChild<QLineEdit *>();
            return editor && editor->isVisible();
        },
        60000));
    // Escape closes the editor without a new name, and it has to be gone before the next part
    // looks for visible editors.
    QTest::keyClick(editor, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->isVisible(); }, 60000));

    Rec.IsGuest = true; // no lock request: the click is about the row alone
    for (const char *row : {"B", "A2"}) {
        SCOPED_TRACE(row);
        const QString title = QLatin1String(row);
        // The long pause separates the row from the clicks before it. The gaps of 1000 that follow
        // are the one that started a rename in the control.
        now += 5000;
        clickRow(title);
        now += 1000;
        ClickLock(title);
        EXPECT_FALSE(Tree()->IsRenamePending());
        now += 1000;
        // The second click on the icon covers the case where both the earlier click and this one
        // fell on the lock.
        ClickLock(title);
        EXPECT_FALSE(Tree()->IsRenamePending());
        EXPECT_EQ(Tree()->OpenItem(), Item(title));
        EXPECT_EQ(Tree()->MultiSelected(), TBrimTreeItems{Item(title)});
        // With an editor open these letters would land in the title.
        QTest::keyClicks(Tree(), QStringLiteral("xyz"));
        EXPECT_EQ(Item(title)->DataSource()->Title(), title);
        for (QLineEdit *e : Tree()->findChildren<QLineEdit *>())
            EXPECT_FALSE(e->isVisible());
    }
    // A lock icon on a row that is not open opens its page.
    now += 5000;
    // A1 has not been clicked before, so this single click on its icon has to open the page by
    // itself.
    ClickLock("A1");
    EXPECT_EQ(Tree()->OpenItem(), Item("A1"));
}

} // namespace
