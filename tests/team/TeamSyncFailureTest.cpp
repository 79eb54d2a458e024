// A team sync that fails at any step leaves the project file byte for byte
// as it was, no sync running, timed backups on and no temporary file: the
// check, the pull, the merge (also after a pull that succeeded), a merge
// answer without a package, a damaged package and the first upload, against
// a stand-in of the service.
#include "pages/ProjectManagerFixture.h"

#include "navigation/UBrimProjectTree.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/pages/UBackupManager.h"
#include "pcommon/pages/UBrimProjectFile.h"
#include "pcommon/pages/UProjectTeamLocks.h"
#include "resources/UAppUtils.h"
#include "support/ServiceStandIn.h"
#include "support/TestSupport.h"
#include "talvik/TalvikHttpUtils.h"
#include "team/UEnterpriseFileManager.h"
#include "team/sync/UProjectEnterpriseHelper.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTest>

#include <optional>

using brim::test::ServiceStandIn;
using brim::test::TRecordedRequest;
using brim::test::TStandInReply;

namespace {

// The shape the service uses for each side of a check: three lists, of which these tests fill only
// the updated pages.
QJsonObject SfSyncInfo(const QStringList &AUpdate)
{
    return QJsonObject{{"add", QJsonArray()}, {"update", QJsonArray::fromStringList(AUpdate)}, {"remove", QJsonArray()}};
}

// Files a sync may leave in the temporary folder, by their three extensions. Subfolders are not
// searched, and a folder that does not exist gives an empty list.
QStringList SfTempFiles()
{
    return QDir(GetTempDir()).entryList({QStringLiteral("*.blk"), QStringLiteral("*.json"), QStringLiteral("*.zip")},
                                       QDir::Files);
}


} // namespace

class TeamSyncFailureTest : public ProjectManagerTest
{
public:
    // Tests with several cases call TearDown and SetUp themselves between the cases, so the two
    // have to work in pairs as often as needed.
    void SetUp() override
    {
        ProjectManagerTest::SetUp();
        brim::test::EnsureInterfaceTexts();
        RegisterProjectDisplayFactory(std::make_shared<TBrimProjectTreeFactory>());
        Server = std::make_unique<ServiceStandIn>();
        ASSERT_TRUE(Server->StartAsService());
        RegisterCurrentUserProvider([] { return TBrimNodeUser{QStringLiteral("5"), QStringLiteral("me"), QString()}; });
        // A copy of the global hooks, taken before they are replaced; TearDown writes it back.
        Saved = TProjectHelper::UI();
        TProjectHelperUI &ui = TProjectHelper::UI();
        // Toasts, alerts and error reports all go into one list, so a test can look for a message
        // without knowing how it was presented.
        ui.Toast = [this](const QString &AText) { Shown << AText; };
        ui.Alert = [this](const QString &AText) { Shown << AText; };
        ui.AskYesNo = [](const QString &) { return true; };
        ui.PromptAgain = [](const QString &, bool &) {};
        // Only the module name is kept, the error text is dropped; that is enough to show that
        // something was reported.
        ui.ErrorReport = [this](const QString &AModule, const QString &) { Shown << AModule; };
        // Answers as a user who confirms at once. The other fields of the answer keep their
        // defaults.
        ui.SyncDialog = [](TEnterpriseSyncState, const TSyncCheckInfo &, const QString &) {
            TEnterpriseSyncDialogAnswer a;
            a.Accepted = true;
            return a;
        };
        // Removes leftovers of earlier runs, so that files found later come from the current case.
        QDir(GetTempDir()).removeRecursively();
    }
    void TearDown() override
    {
        // The manager goes first, while the hooks and the server it worked with still exist.
        Manager.reset();
        TProjectHelper::UI() = Saved;
        RegisterCurrentUserProvider(nullptr);
        RegisterProjectDisplayFactory(nullptr);
        Server.reset();
        // MakeProject sets this global to the team type, and tests after this one must not inherit
        // it.
        CurrentProjectType = ptPersonalProject;
        ProjectManagerTest::TearDown();
    }

    // A team project of two pages in its team file, synchronised once
    // (unless never uploaded), with one local change saved.
    void MakeProject(bool ANeverUploaded)
    {
        // Set before the manager is made and the project created, so that both happen with the
        // team type in force.
        CurrentProjectType = ptTeamProject;
        Manager = NewManager();
        // Backups have to be on at the start, or the later check that a sync leaves them on would
        // prove nothing.
        Manager->SetIsUseBackup(true);
        ASSERT_TRUE(Manager->CreateNew(nullptr, nullptr, Params(MtMobile, QSize(375, 667))));
        TBrimDocument *doc = Manager->Document();
        doc->AddPage(doc->MainModule(), QStringLiteral("Two"));
        Manager->Display()->LoadProject(false);
        Ids.clear();
        // The cases address pages by index: Ids[0] and Ids[1] are the first two of GetAllPages.
        for (TBrimPage *p : doc->GetAllPages())
            Ids << p->ID();
        // The sync ID decides the path of a sync. With "S1" the first request is a check; without
        // an ID the project counts as never uploaded and goes straight to the push.
        if (!ANeverUploaded) {
            doc->EnterpriseParams()->SyncID = QStringLiteral("S1");
            doc->EnterpriseParams()->SyncVersion = 1;
        }
        // The file name depends on the sync ID, so it can only be made after the ID has been set.
        const QString path = TEnterpriseFileManager::I().MakeFilePath(QStringLiteral("Shop"), Manager->ID(),
                                                                     doc->EnterpriseParams()->SyncID);
        QDir().mkpath(QFileInfo(path).absolutePath());
        Manager->SaveProjectToFile(path, sstNormal);
        Manager->SetTeamFileName(path);
        // Added after the first save, so the project now differs from its synchronised form. The
        // save that follows brings the change into the file.
        AddControl(doc->FindPageByID(Ids[0]), QStringLiteral("local"));
        ASSERT_TRUE(Manager->Save());
        // The state every failed sync is compared with, read after the last save. It must not be
        // empty: two failed reads would otherwise compare as equal.
        Before = brim::test::ReadFile(Manager->FileName());
        ASSERT_FALSE(Before.isEmpty());
    }

    // Sets the answer of one sync step and notes the step whenever it is asked for, so Steps shows
    // which requests came and in what order. The handler keeps copies, because it runs long after
    // this call has returned.
    void Reply(const QString &AStep, TStandInReply AReply)
    {
        Server->On(QStringLiteral("/v6/coprojectsync/") + AStep, [this, AStep, AReply](const TRecordedRequest &) {
            Steps << AStep;
            return AReply;
        });
    }
    static TStandInReply Code(int ACode, const QString &AMessage, const QJsonValue &APayload = QJsonValue())
    {
        return ServiceStandIn::Envelope(ACode, AMessage, APayload);
    }
    // A check that finds one page to send and one to take.
    void CheckFindsWork()
    {
        // The base version equals the SyncVersion given by MakeProject. Ids[1] is listed on the
        // local side and Ids[0] on the remote side, so the sync needs both a pull and a merge.
        Reply("check", Code(0, "", QJsonObject{{"base_version", 1},
                                               {"page", QJsonObject{{"local", SfSyncInfo({Ids[1]})},
                                                                    {"remote", SfSyncInfo({Ids[0]})}}}}));
    }
    // A package of the second page as the service would send it.
    void ServePackage(const QByteArray &ABytes)
    {
        // Downloads of the package are not noted in Steps; the expected lists hold only the sync
        // steps themselves.
        Server->On(QStringLiteral("/files/pull.zip"), [ABytes](const TRecordedRequest &) {
            return TStandInReply{200, "application/zip", ABytes};
        });
    }
    // Builds the zip in memory. Its page holds a control named "theirs", which the project does
    // not have, so content that slipped into the project file would change its bytes.
    QByteArray PagePackage() const
    {
        TBrimZipFile zip;
        zip.Open(QByteArray(), true);
        zip.Write(QStringLiteral("BBX/") + Ids[1] + QStringLiteral(".bbx"),
                  QByteArray("<page><controls><control controlID=\"theirs\"/></controls></page>"));
        return zip.Close();
    }
    // Every SetUp starts a new server, so the address has to be asked for after it and not kept
    // from one case to the next.
    QString PackageURL() const { return Server->BaseURL() + QStringLiteral("/files/pull.zip"); }

    std::unique_ptr<ServiceStandIn> Server;
    std::unique_ptr<TProjectManager> Manager;
    TProjectHelperUI Saved;
    // Shown and Steps collect across cases and are cleared by the tests that need it, since SetUp
    // leaves them alone. Ids belongs to the project made last.
    QStringList Shown, Steps, Ids;
    QByteArray Before;
};

namespace {
// Arrange runs after MakeProject, because the answers name the IDs of pages that exist only then.
struct TSfCase
{
    const char *Name;
    bool NeverUploaded;
    // "check", "pull", "merge", "push": the reply of each step; a missing
    // step is not expected to be reached.
    std::function<void(TeamSyncFailureTest &)> Arrange;
    // Has to be among the shown messages word for word. Empty means that any message will do.
    QString Message;
    QStringList Steps;
};
TEST_F(TeamSyncFailureTest, FailedSyncLeavesTheFileAsItWas)
{
    const QList<TSfCase> cases = {
        {"the check is refused", false, [](TeamSyncFailureTest &t) { t.Reply("check", Code(1, "check refused")); },
         "check refused", {"check"}},
        {"the pull is refused", false,
         [](TeamSyncFailureTest &t) {
             t.CheckFindsWork();
             t.Reply("pull", Code(1, "pull refused"));
         },
         "pull refused", {"check", "pull"}},
        {"the merge is refused after a pull that succeeded", false,
         [](TeamSyncFailureTest &t) {
             // The pulled package is valid, so the failure comes only at the merge, when files of
             // the pull may already exist and have to be cleared away.
             t.CheckFindsWork();
             t.ServePackage(t.PagePackage());
             t.Reply("pull", Code(0, "", QJsonObject{{"patch", t.PackageURL()}}));
             t.Reply("merge", Code(1, "merge refused"));
         },
         "merge refused", {"check", "pull", "merge"}},
        {"the merge answers without a package", false,
         [](TeamSyncFailureTest &t) {
             // Only the remote side has changes, so the expected steps go from the check to the
             // merge without a pull.
             t.Reply("check", Code(0, "", QJsonObject{{"base_version", 1},
                                                      {"page", QJsonObject{{"remote", SfSyncInfo({t.Ids[0]})}}}}));
             // Reports success but carries no payload, so there is no address to fetch a package
             // from.
             t.Reply("merge", Code(0, ""));
         },
         "", {"check", "merge"}},
        {"the merge package is damaged", false,
         [](TeamSyncFailureTest &t) {
             t.Reply("check", Code(0, "", QJsonObject{{"base_version", 1},
                                                      {"page", QJsonObject{{"remote", SfSyncInfo({t.Ids[0]})}}}}));
             // Starts with the signature of a zip entry, but no valid archive follows, so the
             // damage shows only when the package is read.
             t.ServePackage("PK\x03\x04 not a zip at all");
             t.Reply("merge", Code(0, "", QJsonObject{{"patch", t.PackageURL()}}));
         },
         "", {"check", "merge"}},
        {"the first upload is refused", true, [](TeamSyncFailureTest &t) { t.Reply("push", Code(1, "push refused")); },
         "push refused", {"push"}},
    };
    for (const TSfCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // GoogleTest has already run SetUp once, so each case first takes that down and then
        // starts with a new server and project. The last SetUp is matched by GoogleTest's own
        // TearDown.
        TearDown();
        SetUp();
        Shown.clear();
        Steps.clear();
        MakeProject(c.NeverUploaded);
        c.Arrange(*this);
        // The helper is a temporary that ends with this statement, so the wait below watches the
        // state kept by the manager.
        TProjectHelper(Manager.get()).EnterpriseSync(Manager->RequestOwner());
        // psoNone is also the state before a sync, so this wait alone does not prove that one ran;
        // the comparison of Steps does.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Manager->SyncOperationState() == psoNone; }, 60000));
        EXPECT_EQ(Steps, c.Steps);
        if (!c.Message.isEmpty()) {
            EXPECT_TRUE(Shown.contains(c.Message)) << Shown.join('\n').toStdString();
        }
        EXPECT_FALSE(Shown.isEmpty());
        EXPECT_TRUE(brim::test::ReadFile(Manager->FileName()) == Before) << "the project file changed";
        EXPECT_TRUE(Manager->BackupManager()->BackupEnable()) << "timed backups stay off";
        EXPECT_TRUE(SfTempFiles().isEmpty()) << SfTempFiles().join(',').toStdString();
        // After a failure the project must still ask for a sync, or the local change would pass
        // for uploaded. The never uploaded project is left out of this check.
        if (!c.NeverUploaded) {
            EXPECT_EQ(Manager->SyncState(), psNeedSync);
        }
        // The window may not exist at all, which is as good as hidden.
        QWidget *overlay = Manager->EnterpriseAlertWindow();
        EXPECT_TRUE(!overlay || !overlay->isVisible()) << "the overlay stays";
    }
}

TEST_F(TeamSyncFailureTest, BackgroundStateCheck)
{
    struct TSfStateCase
    {
        int Code;
        TEnterpriseProjectSyncState Expected;
    };
    // Code 2 means in sync. Code 0 means that there are differences, and a refused check, code 1,
    // also leaves the project marked as needing a sync.
    for (const TSfStateCase &c : {TSfStateCase{2, psNone}, TSfStateCase{0, psNeedSync}, TSfStateCase{1, psNeedSync}}) {
        SCOPED_TRACE(c.Code);
        TearDown();
        SetUp();
        MakeProject(false);
        // Without a local change, the state that is told has to come from the service's answer.
        Manager->Document()->EnterpriseParams()->IsModified = false;
        Reply("check", Code(c.Code, "x"));
        Server->OnEnvelope(QStringLiteral("/v6/coprojectlock/getlocks"), QJsonValue());
        QList<TEnterpriseProjectSyncState> told;
        // Set after the project is made, so state changes during its creation are not counted.
        Manager->OnSyncStateChange = [&told](TEnterpriseProjectSyncState s) { told << s; };
        TProjectHelper(Manager.get()).EnterpriseCheckProjectSyncState();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !told.isEmpty(); }, 60000));
        EXPECT_EQ(told, QList<TEnterpriseProjectSyncState>{c.Expected});
        // Waits instead of checking at once, because the state may be told before the temporary
        // files are removed.
        EXPECT_TRUE(QTest::qWaitFor([&] { return SfTempFiles().isEmpty(); }, 60000));
        EXPECT_TRUE(Manager->BackupManager()->BackupEnable());
        EXPECT_TRUE(Shown.isEmpty()) << "the background check shows nothing";
    }
}

TEST_F(TeamSyncFailureTest, ShareSyncsWhenNeededThenShowsThePublishResult)
{
    struct TSfShareCase
    {
        const char *Name;
        bool Modified;
        QStringList Steps;
    };
    const QList<TSfShareCase> cases = {{"in sync: published at once", false, {"publish"}},
                                       {"changed: synchronised first", true, {"check", "publish"}}};
    for (const TSfShareCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        Steps.clear();
        Shown.clear();
        MakeProject(false);
        Manager->Document()->EnterpriseParams()->IsModified = c.Modified;
        // The document's flag and the manager's state are set to agree, as they would after a real
        // edit or a finished sync.
        Manager->SetEnterpriseSyncState(c.Modified ? psNeedSync : psNone);
        // Answered in both cases, so a check made without need would turn up in Steps and fail the
        // first one. Code 2 ends the sync after the check, without pull or merge.
        Reply("check", Code(2, "in sync"));
        Server->OnEnvelope(QStringLiteral("/v6/coprojectlock/getlocks"), QJsonValue());
        Server->On(QStringLiteral("/v6/coprojectsync/publish"), [this](const TRecordedRequest &) {
            Steps << QStringLiteral("publish");
            // The publish answer carries its fields at the top level beside the code, so they are
            // added to the finished envelope and not passed as its payload.
            TStandInReply r = Code(0, "");
            QJsonObject o = QJsonDocument::fromJson(r.Body).object();
            o.insert("Key", "K42");
            o.insert("ShareURL", "https://share.test/p/K42");
            o.insert("Password", "");
            r.Body = QJsonDocument(o).toJson();
            return r;
        });
        std::optional<TPublishProjectParam> shown;
        TProjectHelper::UI().PublishResult = [&shown](TProjectManager *, const TPublishProjectParam &AParam,
                                                      TSubmitHtmlOptionsProc) { shown = AParam; };
        TProjectHelper(Manager.get()).EnterprisePublishAndSync();
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.has_value(); }, 60000)) << Shown.join('\n').toStdString();
        EXPECT_EQ(Steps, c.Steps);
        // The share goes by the sync ID that MakeProject gave the project.
        EXPECT_EQ(shown->ID, QStringLiteral("S1"));
        EXPECT_EQ(shown->Key, QStringLiteral("K42"));
        EXPECT_EQ(shown->ShareURL, QStringLiteral("https://share.test/p/K42"));
        EXPECT_TRUE(shown->IsTeamProject);
        EXPECT_FALSE(Shown.contains("Sync successfully.")) << "publishing replaces the success toast";
    }
}

// The page-lock operations of the open team project against the stand-in.
class TeamPageLocksTest : public TeamSyncFailureTest
{
public:
    // Like Reply, but for a whole path, and it notes the request's body too: a call to
    // "/v6/coprojectlock/lock" is recorded as "lock:" followed by what was sent.
    void Lock(const QString &APath, int ACode, const QString &AMessage = QString())
    {
        Server->On(APath, [this, APath, ACode, AMessage](const TRecordedRequest &ARequest) {
            Steps << APath.section('/', -1) + ":" + ARequest.Body;
            return Code(ACode, AMessage);
        });
    }
    // Looks the page up again on each call, by its place in Ids.
    TBrimAbstractNode *Node(int AIndex) const { return Manager->Document()->FindNodeByID(Ids[AIndex]); }
};

TEST_F(TeamPageLocksTest, LockAnswersMarkTheTreeAndExplainOnce)
{
    struct TLockCase
    {
        const char *Name;
        bool Prompt;     // the option before
        bool TickCheck;  // the user ticks "do not show again"
        int Code;
        int Locked;      // pages marked mine afterwards
        int Prompts;
        bool OptionAfter;
    };
    // In the first case the explanation is due and the user ticks it off: one prompt, and the
    // option ends false. In the last the lock is refused, so no prompt comes and the option stays
    // true.
    const QList<TLockCase> cases = {
        {"a lock with the explanation, ticked off", true, true, 0, 1, 1, false},
        {"a lock without the explanation", false, false, 0, 1, 0, false},
        {"a refused lock marks nothing", true, false, 1, 0, 0, true},
    };
    for (const TLockCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        MakeProject(false);
        // Clears the marks first, so that a mark found afterwards can only come from the lock
        // answer.
        for (TBrimAbstractNode *n : Manager->Document()->MainModule()->GetAllVisibleNodes(false))
            n->SetDefaultLockInfo(false);
        GetAppOption()->IsPromptLockPage = c.Prompt;
        int prompts = 0;
        TProjectHelper::UI().PromptAgain = [&](const QString &AText, bool &AAgain) {
            ++prompts;
            EXPECT_TRUE(AText.contains("One page can only be edited by one team member at a time."));
            // The parameter is the user's answer going back to the helper: false means not to ask
            // again and ends up in the option.
            AAgain = !c.TickCheck;
        };
        // The message is sent with code 0 as well, but must be shown only when the lock is
        // refused.
        Lock(QStringLiteral("/v6/coprojectlock/lock"), c.Code, QStringLiteral("taken"));
        // The second ID names no node: it is ignored.
        TProjectHelper(Manager.get()).EnterpriseLockPages(Ids[1] + QStringLiteral(",NOPE"), {});
        EXPECT_TRUE(Node(1)->IsLockRequest()) << "the request is marked while it runs";
        // The request mark goes away after a refusal too, so this wait ends in every case.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Node(1)->IsLockRequest(); }, 60000));
        EXPECT_EQ(Node(1)->IsLockedEditor() ? 1 : 0, c.Locked);
        // This page was not in the request and must not be marked along with the other.
        EXPECT_FALSE(Node(0)->IsLockedEditor());
        EXPECT_EQ(prompts, c.Prompts);
        EXPECT_EQ(GetAppOption()->IsPromptLockPage, c.OptionAfter);
        EXPECT_EQ(Shown.contains("taken"), c.Code != 0);
    }
    // The option belongs to the whole process, and the first two cases leave it off.
    GetAppOption()->IsPromptLockPage = true;
}

TEST_F(TeamPageLocksTest, LockListAndReleasingAll)
{
    MakeProject(false);
    // Every page starts as the member's own, so the effect of the failed list can be seen.
    for (TBrimAbstractNode *n : Manager->Document()->MainModule()->GetAllVisibleNodes(false))
        n->SetLockInfoIsMine();
    // A failed lock list leaves no mark at all.
    Server->OnEnvelope(QStringLiteral("/v6/coprojectlock/getlocks"), QJsonValue(), 1, QStringLiteral("no"));
    TProjectHelper(Manager.get()).EnterpriseGetPagesLockInfo({});
    // User ID 0 means that nobody holds the page.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Node(0)->LockEidtorInfo().UserID == 0; }, 60000));
    EXPECT_EQ(Node(1)->LockEidtorInfo().UserID, 0);

    // Releasing all, with and without reading the locks again.
    for (bool again : {false, true}) {
        SCOPED_TRACE(again);
        // Count() below has to start at zero in each pass, or the requests of the pass before
        // would end the wait.
        Server->ClearRequests();
        Server->OnEnvelope(QStringLiteral("/v6/coprojectlock/freeall"), QJsonValue());
        TProjectHelper(Manager.get()).EnterpriseFreeUserAllLockPages(again);
        QStringList paths;
        // Collects the paths of all requests recorded up to now.
        const auto asked = [&] {
            paths.clear();
            for (const TRecordedRequest &r : Server->Requests())
                paths << r.Path;
            return paths.contains(QStringLiteral("/v6/coprojectlock/getlocks"));
        };
        // Waits for the release to arrive before watching the live requests; that no list was
        // asked for can only be told once everything has ended.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Server->Count() >= 1; }, 60000));
        // The list is read after the release's answer: looked for once every
        // request, the one its answer starts included, has ended.
        ASSERT_TRUE(QTest::qWaitFor([] { return TBaseRequest::LiveCount() == 0; }, 60000));
        asked();
        EXPECT_EQ(paths.contains(QStringLiteral("/v6/coprojectlock/getlocks")), again) << paths.join(',').toStdString();
    }

    // A project never uploaded: every page is the member's, nothing is asked.
    TearDown();
    SetUp();
    MakeProject(true);
    // Takes the marks away, so the ones found at the end must have been set by the lock query
    // itself, without the service.
    for (TBrimAbstractNode *n : Manager->Document()->MainModule()->GetAllVisibleNodes(false))
        n->SetDefaultLockInfo(false);
    TProjectHelper(Manager.get()).EnterpriseGetPagesLockInfo({});
    TProjectHelper(Manager.get()).EnterpriseFreeUserAllLockPages(true);
    ASSERT_TRUE(QTest::qWaitFor([] { return TBaseRequest::LiveCount() == 0; }, 60000));
    EXPECT_EQ(Server->Count(), 0);
    EXPECT_TRUE(Node(0)->IsLockedEditor());
    EXPECT_TRUE(Node(1)->IsLockedEditor());
}

// A lock list answers for the moment it was asked: pages made or taken while
// it was under way keep what the member has since; later lists apply again.
TEST_F(TeamPageLocksTest, ALockListAskedBeforeAPageWasMadeLeavesItWithItsMaker)
{
    MakeProject(false);
    // Lets the project tree reach the lock operations when it makes a page, as the new page asks
    // for its lock on its own.
    RegisterProjectTeamLocks(
        [](TProjectManager *AManager) -> std::unique_ptr<IProjectTeamLocks> { return std::make_unique<TProjectHelper>(AManager); });
    // Runs on every way out, including the early return of a failed ASSERT, so no later test finds
    // the factory registered.
    const auto unregister = qScopeGuard([] { RegisterProjectTeamLocks(nullptr); });
    for (TBrimAbstractNode *n : Manager->Document()->MainModule()->GetAllVisibleNodes(false))
        n->SetDefaultLockInfo(false);
    // The list names only the first page, held by another member.
    const QByteArray list = QStringLiteral(R"({"code":0,"locks":[{"pageID":"%1","userID":7,"name":"Bea"}]})")
                                .arg(Ids[0])
                                .toUtf8();
    // Captured by reference, so changing it later switches the handler from holding its answer
    // back to replying at once. The body is the same both times; only the moment of asking
    // differs.
    bool hold = true;
    Server->On(QStringLiteral("/v6/coprojectlock/getlocks"), [&](const TRecordedRequest &) {
        TStandInReply r{200, "application/json", list};
        r.Hold = hold;
        return r;
    });
    Lock(QStringLiteral("/v6/coprojectlock/lock"), 0);
    TProjectHelper(Manager.get()).EnterpriseGetPagesLockInfo({});
    // The list has to reach the server before the pages change, or it would not be older than the
    // locks.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Server->Count() == 1; }, 60000));

    // While the list is on its way: a new page, and the second page taken.
    auto *tree = dynamic_cast<TBrimProjectTree *>(Manager->Display());
    ASSERT_TRUE(tree);
    // The new page is placed after the selected one, so the selection comes first.
    tree->SelectItems({tree->FindTreeViewItem(Node(1))});
    TBrimPage *made = tree->CreateNewPage(cpAfter, cnpNotOpenNewPage);
    ASSERT_TRUE(made);
    TProjectHelper(Manager.get()).EnterpriseLockPages(Ids[1], {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !made->IsLockRequest() && !Node(1)->IsLockRequest(); }, 60000));
    ASSERT_TRUE(Node(1)->IsLockedEditor());

    Server->ReleaseHeld();
    // User 7 on the first page shows that the late list has been applied, so the next two checks
    // cannot pass merely because it has not arrived yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Node(0)->LockEidtorInfo().UserID == 7; }, 60000));
    EXPECT_TRUE(made->IsLockedEditor()) << "the list knew nothing of the new page";
    EXPECT_TRUE(Node(1)->IsLockedEditor()) << "the list was older than the lock";

    // A list asked for now speaks for every page.
    hold = false;
    TProjectHelper(Manager.get()).EnterpriseGetPagesLockInfo({});
    // The same list now takes the mark from the new page and from the second one, since it names
    // neither and was asked for after both were locked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !made->IsLockedEditor(); }, 60000));
    EXPECT_FALSE(Node(1)->IsLockedEditor());
    EXPECT_EQ(Node(0)->LockEidtorInfo().UserID, 7);
}

TEST_F(TeamSyncFailureTest, ACheckThatCannotBePreparedEndsTheSync)
{
    MakeProject(false);
    // An answer stands ready, so the empty Steps at the end mean that no check was sent, not that
    // one went unanswered.
    Reply("check", Code(2, "in sync"));
    // The temporary folder cannot be made: a file stands in its place.
    QDir(GetTempDir()).removeRecursively();
    QFile blocker(GetTempDir());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString raised;
    // The failure comes out of EnterpriseSync as an exception, before any request. It is kept as
    // text, so the state can be checked after the folder has been freed.
    try {
        TProjectHelper(Manager.get()).EnterpriseSync(Manager->RequestOwner());
    } catch (const std::exception &e) {
        raised = QString::fromUtf8(e.what());
    }
    // Removes the file in any case, so that the temporary folder can be made again by whatever
    // runs next.
    QFile::remove(GetTempDir());
    EXPECT_EQ(raised, QStringLiteral("Failed to detect sync information."));
    // No wait is needed: the sync has to be ended already when the exception reaches the caller.
    EXPECT_EQ(Manager->SyncOperationState(), psoNone);
    EXPECT_TRUE(Manager->BackupManager()->BackupEnable());
    EXPECT_TRUE(Steps.isEmpty()) << "nothing was sent";
    EXPECT_TRUE(brim::test::ReadFile(Manager->FileName()) == Before);
    QWidget *overlay = Manager->EnterpriseAlertWindow();
    EXPECT_TRUE(!overlay || !overlay->isVisible());
}

} // namespace
