// The team sync of the open project end to end: brimservice runs on
// 127.0.0.1, A owns the team and B is its admin; each client has its own
// project manager, editor tree and file. Requests carry the acting client's
// login, and the node tree's signed-in member follows it.
#include "pages/ProjectManagerFixture.h"
#include "support/UserInput.h"

#include "navigation/UBrimProjectTree.h"
#include "pcommon/access/UAccessManager.h"
#include "pcommon/pages/UBackupManager.h"
#include "pcommon/pages/UBrimProjectFile.h"
#include "pcommon/pages/UProjectTeamLocks.h"
#include "resources/UAppUtils.h"
#include "resources/UHttpUtilsEx.h"
#include "support/BrimServiceFixture.h"
#include "support/TestSupport.h"
#include "team/UEnterpriseFileManager.h"
#include "team/projects/UEnterpriseSyncManager.h"
#include "team/projects/UEnterpriseTeamManager.h"
#include "team/sync/FormEnterpriseSyncDlg.h"
#include "team/sync/UProjectEnterpriseHelper.h"

#include <QDir>
#include <QJsonArray>
#include <QTest>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace {

using brim::test::BrimServiceFixture;

// One acting member of the team. Id stays 0 until MakeTeam reads it back from the service, and
// Manager is empty until the client creates or opens its project. The token and role take effect
// only through ActAs.
struct TTosClient
{
    QString Email;
    QString Token;
    qint64 Id = 0;
    TEnterpriseRole Role = erMember;
    std::unique_ptr<TProjectManager> Manager;
};

// Reads one entry of a project or backup file from a copy in memory. An entry that does not exist
// gives an empty array, in which no control name is found.
QByteArray TosEntry(const QString &AFile, const QString &AName)
{
    TBrimZipFile zip;
    zip.Open(brim::test::ReadFile(AFile), false);
    const QByteArray bytes = zip.IsExist(AName) ? zip.Read(AName) : QByteArray();
    zip.Discard();
    return bytes;
}

// The entry name of a page inside the project file: the ID "p1" gives "BBX/p1.bbx".
QString TosPageEntry(const QString &AID)
{
    return QStringLiteral("BBX/") + AID + QStringLiteral(".bbx");
}

// Looks only at the top level of the temporary folder, not into subfolders. The cases expect an
// empty list once their syncs have ended.
QStringList TosTempFiles()
{
    return QDir(GetTempDir()).entryList({QStringLiteral("*.blk"), QStringLiteral("*.json"), QStringLiteral("*.zip")},
                                       QDir::Files);
}

// One service process serves the suite, while clients, managers and recorded messages belong to
// the case. The steps build on each other: MakeTeam creates the accounts, APushes uploads the
// project and fills Pages and ProjectID, and BDownloadsAndOpens needs that ID. The acting client
// is process-wide state, so every change of client goes through ActAs. Toasts, prompts and dialogs
// are recorded instead of shown.
class TeamOpenProjectSyncTest : public ProjectManagerTest
{
protected:
    static void SetUpTestSuite()
    {
        Service = new BrimServiceFixture;
        QString error;
        // If the start fails, the reason is reported once here, and Started stays false so that
        // SetUp stops every case.
        Started = Service->Start(&error);
        if (!Started) {
            ADD_FAILURE() << error.toStdString();
        }
    }
    static void TearDownTestSuite()
    {
        delete Service;
        Service = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(Started);
        ProjectManagerTest::SetUp();
        brim::test::EnsureInterfaceTexts();
        Service->PointClientAtService();
        RegisterProjectDisplayFactory(std::make_shared<TBrimProjectTreeFactory>());
        TProjectHelper::RegisterTeamFilePaths();
        // Every project manager gets its own TProjectHelper to handle its team locks.
        RegisterProjectTeamLocks(
            [](TProjectManager *AManager) -> std::unique_ptr<IProjectTeamLocks> { return std::make_unique<TProjectHelper>(AManager); });
        // Active is read on each call, so ActAs changes the signed-in member without registering
        // again. Before the first ActAs there is no user. The callback holds this fixture, which
        // is why TearDown has to unregister it.
        RegisterCurrentUserProvider([this]() -> std::optional<TBrimNodeUser> {
            if (!Active)
                return std::nullopt;
            return TBrimNodeUser{QString::number(Active->Id), Active->Email, Active->Email};
        });
        // The UI hooks are shared by the process; this copy is put back in TearDown.
        Saved = TProjectHelper::UI();
        TProjectHelperUI &ui = TProjectHelper::UI();
        // Toasts, alerts and error reports share one list, the latter two marked by a prefix. The
        // failure messages of the checks print it.
        ui.Toast = [this](const QString &AText) { Toasts << AText; };
        ui.Alert = [this](const QString &AText) { Toasts << "alert: " + AText; };
        ui.AskYesNo = [](const QString &) { return true; };
        ui.PromptAgain = [this](const QString &AText, bool &) { Prompts << AText; };
        ui.ErrorReport = [this](const QString &AModule, const QString &) { Toasts << "report: " + AModule; };
        // Accepts at once and records "state:pages", with the conflicting pages joined by '|'.
        // State 2 without a conflict is recorded as "2:". UseMine keeps its default.
        ui.SyncDialog = [this](TEnterpriseSyncState AState, const TSyncCheckInfo &ACheck, const QString &) {
            Dialogs << QStringLiteral("%1:%2").arg(int(AState)).arg(ACheck.PageConflictInfo.ServerMessage.join('|'));
            TEnterpriseSyncDialogAnswer a;
            a.Accepted = true;
            a.Comments = QStringLiteral("by test");
            return a;
        };
    }
    void TearDown() override
    {
        // The managers go first, while the hooks, the login and the UI callbacks they may call are
        // still in place.
        for (TTosClient *c : {&A, &B})
            c->Manager.reset();
        TProjectHelper::UI() = Saved;
        RegisterCurrentUserProvider(nullptr);
        RegisterProjectTeamLocks(nullptr);
        RegisterTeamFilePathMaker(nullptr);
        RegisterProjectDisplayFactory(nullptr);
        UHttpUtilsEx::SetToken(QString());
        TAccessManager::I().Reset();
        BrimServiceFixture::RestoreClientSettings();
        // ActAs leaves this global on the team type, so it is set back for cases that start from a
        // personal project.
        CurrentProjectType = ptPersonalProject;
        ProjectManagerTest::TearDown();
    }

    void NewClient(TTosClient &AClient, const QString &AEmail)
    {
        // One service serves the suite: each case has its own accounts.
        AClient.Email = QStringLiteral("s%1").arg(Serial) + AEmail;
        ASSERT_TRUE(Service->RegisterAccount(AClient.Email, QStringLiteral("sync-secret-1")));
        AClient.Token = Service->LoginToken(AClient.Email, QStringLiteral("sync-secret-1"));
        ASSERT_FALSE(AClient.Token.isEmpty());
    }

    // Token, role and project type are global, so they are switched together. Call it before any
    // step of a client; otherwise its requests would go out under the other client's login.
    void ActAs(TTosClient &AClient)
    {
        Active = &AClient;
        UHttpUtilsEx::SetToken(AClient.Token);
        TAccessManager::I().SetUserRoleInfo(AClient.Role);
        CurrentProjectType = ptTeamProject;
    }

    // Also true at once when no operation is running, so it is meant to be called after one has
    // been started.
    static bool WaitIdle(TProjectManager *AManager)
    {
        return QTest::qWaitFor([AManager] { return AManager->SyncOperationState() == psoNone; }, 10000);
    }

    // The nodes are fetched again on each poll, and one pending lock request is enough to keep
    // waiting.
    static bool WaitNoLockRequest(TProjectManager *AManager)
    {
        return QTest::qWaitFor(
            [AManager] {
                for (TBrimAbstractNode *n : AManager->Document()->MainModule()->GetAllVisibleNodes(false))
                    if (n->IsLockRequest())
                        return false;
                return true;
            },
            10000);
    }

    // Gives null when the manager's display is not a project tree.
    static TBrimTreeViewItem *TreeItem(TProjectManager *AManager, const QString &AID)
    {
        auto *tree = dynamic_cast<TBrimProjectTree *>(AManager->Display());
        return tree ? tree->FindTreeViewItem(AManager->Document()->FindNodeByID(AID)) : nullptr;
    }

    // A real click on the lock icon of a page in the client's tree.
    void ClickLock(TProjectManager *AManager, const QString &AID)
    {
        // The tree belongs to AManager, but the signed-in user comes from Active, so ActAs for the
        // same client has to come first.
        auto *tree = dynamic_cast<TBrimProjectTree *>(AManager->Display());
        ASSERT_TRUE(tree);
        tree->OnLockToast = [this](const QString &AText, int) { Toasts << AText; };
        // The tree needs a real size and an exposed window before the icon has a place that can be
        // clicked.
        tree->resize(320, 480);
        tree->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tree));
        TBrimTreeViewItem *item = TreeItem(AManager, AID);
        ASSERT_TRUE(item);
        const QRect r = tree->LockIconRect(item);
        ASSERT_TRUE(r.isValid());
        // The rectangle is in viewport coordinates, so the click goes to the viewport and not to
        // the tree widget.
        brim::test::UserClick(tree->viewport(), Qt::LeftButton, {}, r.center());
    }

    // A and B in one team, B its admin.
    void MakeTeam()
    {
        // Raised before the accounts are made, because their e-mail addresses contain it.
        ++Serial;
        NewClient(A, QStringLiteral("a@open.test"));
        NewClient(B, QStringLiteral("b@open.test"));
        ASSERT_TRUE(Service->MakeTeam(QStringLiteral("Open team"), A.Email, {B.Token}));
        // The login gives only a token, so the numeric IDs are read from the member list and
        // matched by e-mail. A client that is not listed keeps 0 and is caught by the checks
        // below.
        const QJsonArray members =
            Service->Call(QStringLiteral("/team/members"), {}, A.Token).value(QStringLiteral("payload")).toArray();
        for (const QJsonValue &v : members)
            for (TTosClient *c : {&A, &B})
                if (v.toObject().value(QStringLiteral("email")).toString() == c->Email)
                    c->Id = v.toObject().value(QStringLiteral("id")).toInteger();
        ASSERT_GT(A.Id, 0);
        ASSERT_GT(B.Id, 0);
        // The default of -1 makes a reply without a code count as a failure instead of reading as
        // 0.
        ASSERT_EQ(Service->Call(QStringLiteral("/team/setadmin"), {{QStringLiteral("userID"), QString::number(B.Id)}},
                                A.Token)
                      .value(QStringLiteral("code"))
                      .toInt(-1),
                  0);
        // The roles are only noted here; ActAs hands them to the access manager.
        A.Role = erOwner;
        B.Role = erAdmin;
    }

    // A's personal project of three pages, upgraded to a team project and
    // first synchronised (pushed).
    void APushes()
    {
        ActAs(A);
        // ActAs has just set the team type, but the project has to start as a personal one. The
        // upgrade below switches the type back, which is checked after it.
        CurrentProjectType = ptPersonalProject;
        A.Manager = NewManager();
        ASSERT_TRUE(A.Manager->CreateNew(nullptr, nullptr, Params(MtMobile, QSize(375, 667))));
        TBrimDocument *doc = A.Manager->Document();
        doc->ProjectParam()->Title = QStringLiteral("Shop");
        // Together with the page from CreateNew this gives three pages, so "Cart" is Pages.at(1)
        // and "Pay" is Pages.at(2).
        for (const char *title : {"Cart", "Pay"})
            doc->AddPage(doc->MainModule(), QString::fromLatin1(title));
        A.Manager->Display()->LoadProject(false);
        // Queues the file name for the save that follows. Serial keeps the names of the cases
        // apart, as in "shop-1.bl".
        UI->SaveNames.enqueue(Path(QStringLiteral("shop-%1.bl").arg(Serial)));
        ASSERT_TRUE(A.Manager->Save());
        TProjectHelper(A.Manager.get()).EnterpriseUpdateToTeamFile(false);
        // Read again after the upgrade, so that nothing below depends on the earlier document
        // pointer.
        doc = A.Manager->Document();
        ASSERT_TRUE(doc->IsTeamProject());
        ASSERT_EQ(CurrentProjectType, ptTeamProject);
        ASSERT_TRUE(QFileInfo::exists(Path(QStringLiteral("shop-%1.bl").arg(Serial)))) << "the personal file stays";
        // Collected after the upgrade. B's copy has the same IDs, so both clients find their pages
        // through this list.
        Pages.clear();
        for (TBrimPage *p : doc->GetAllPages())
            Pages << p->ID();
        A.Manager->Display()->LoadProject(false);
        // The helper is a temporary that ends with this statement, while the sync goes on. Its
        // progress is therefore followed through the manager's state.
        TProjectHelper(A.Manager.get()).EnterpriseSync(A.Manager->RequestOwner());
        ASSERT_TRUE(WaitIdle(A.Manager.get()));
        // The sync ID is set by the first upload, so an empty one means that the push did not go
        // through.
        ASSERT_FALSE(A.Manager->Document()->EnterpriseParams()->SyncID.isEmpty()) << Toasts.join('\n').toStdString();
        ASSERT_TRUE(WaitNoLockRequest(A.Manager.get()));
        ProjectID = A.Manager->Document()->EnterpriseParams()->SyncID;
    }

    void BDownloadsAndOpens()
    {
        ActAs(B);
        // The target lies in the client's team file folder, which may not exist yet and is created
        // below.
        const QString file = QDir(TEnterpriseFileManager::I().GetFileFolder()).filePath(QStringLiteral("b-copy.blt"));
        QDir().mkpath(QFileInfo(file).absolutePath());
        QString url, saved;
        std::optional<QString> failure;
        TProjectInfo info;
        info.SetID(ProjectID);
        // Declared after the strings the callbacks write to, so on an early return the owner is
        // destroyed before them.
        QObject owner;
        (new TSyncManager)
            ->GetProjectDownloadURL(&owner, file, info, [&](const QString &AURL, const QString &) { url = AURL; },
                                    [&](const QString &AText) { failure = AText; });
        // The download takes two steps: the address is asked for first and then used to fetch the
        // file. Each wait also ends on a failure, so an error is reported at once and not after a
        // minute.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !url.isEmpty() || failure; }, 60000));
        ASSERT_FALSE(failure) << failure->toStdString();
        (new TSyncManager)
            ->DownladProject(&owner, file, url, [&](const QString &AFile) { saved = AFile; }, {},
                             [&](const QString &AText) { failure = AText; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return !saved.isEmpty() || failure; }, 60000));
        ASSERT_FALSE(failure) << failure->toStdString();
        B.Manager = NewManager();
        ASSERT_TRUE(B.Manager->OpenProject(nullptr, nullptr, saved, false)) << Alerts().join('\n').toStdString();
        ASSERT_TRUE(B.Manager->Document()->IsTeamProject());
        // The tree's lock marks come from the service.
        // A holds every page since the upload.
        TProjectHelper(B.Manager.get()).EnterpriseGetPagesLockInfo({});
        // The list is taken once, and the poll reads the lock holder of each node again until all
        // of them show A.
        const QList<TBrimAbstractNode *> nodes = B.Manager->Document()->MainModule()->GetAllVisibleNodes(false);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return std::all_of(nodes.cbegin(), nodes.cend(),
                                   [this](TBrimAbstractNode *n) { return n->LockEidtorInfo().UserID == A.Id; });
            },
            60000));
    }

    // An edit of a page: one more control, saved.
    static void EditPage(TProjectManager *AManager, const QString &AID, const QString &AControl)
    {
        // The control's name ends up in the page's entry in the file, where the cases search for
        // it to see whose edit is present.
        TBrimPage *page = AManager->Document()->FindPageByID(AID);
        ASSERT_TRUE(page);
        AddControl(page, AControl);
        ASSERT_TRUE(AManager->Save());
    }

    // Returns when the operation is over, whatever its result; the caller checks
    // EnterpriseSyncState or the file.
    void Sync(TTosClient &AClient)
    {
        ActAs(AClient);
        TProjectHelper(AClient.Manager.get()).EnterpriseSync(AClient.Manager->RequestOwner());
        ASSERT_TRUE(WaitIdle(AClient.Manager.get()));
    }

    static inline BrimServiceFixture *Service = nullptr;
    static inline bool Started = false;
    // Never reset, so accounts and file names differ from case to case on the shared service.
    static inline int Serial = 0;
    TProjectHelperUI Saved;
    TTosClient A, B;
    // Points to A or B, and is null until the first ActAs.
    TTosClient *Active = nullptr;
    QStringList Toasts, Prompts, Dialogs, Pages;
    QString ProjectID;
};

TEST_F(TeamOpenProjectSyncTest, TwoClientsLockEditAndSync)
{
    MakeTeam();
    APushes();
    // Every page is the uploader's.
    for (TBrimAbstractNode *n : A.Manager->Document()->MainModule()->GetAllVisibleNodes(false)) {
        EXPECT_EQ(n->LockEidtorInfo().UserID, A.Id) << n->Title().toStdString();
    }
    EXPECT_EQ(A.Manager->EnterpriseSyncState(), psNone);
    EXPECT_TRUE(Toasts.contains("Upload successfully.")) << Toasts.join('\n').toStdString();
    // The upgrade has moved A's work to a file in the team folder.
    EXPECT_TRUE(A.Manager->FileName().startsWith(TEnterpriseFileManager::I().GetFileFolder()));

    BDownloadsAndOpens();
    const QString cart = Pages.at(1);
    EXPECT_EQ(B.Manager->Document()->FindNodeByID(cart)->LockEidtorInfo().UserID, A.Id);
    // Cleared so that the wait below can only be ended by the message from this click.
    Toasts.clear();
    ClickLock(B.Manager.get(), cart);
    // The click is refused because A still holds the page. The name "s1a" is that of Serial 1, so
    // this case has to be the first one to call MakeTeam.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Toasts.contains("\"Cart\" is being edited by s1a. Ask them to release its editing permission first."); },
        60000))
        << Toasts.join('\n').toStdString();

    // A gives every page back; B takes "Cart", edits and syncs.
    ActAs(A);
    auto *treeA = dynamic_cast<TBrimProjectTree *>(A.Manager->Display());
    ASSERT_TRUE(treeA->CanUnlockAllPages());
    treeA->UnlockAllPages();
    // Unlocking goes through the service, so B may click only when A's tree has nothing left to
    // give back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !treeA->CanUnlockAllPages(); }, 60000));
    EXPECT_TRUE(Prompts.join('\n').contains("You have ended editing now.")) << Prompts.join('\n').toStdString();

    ActAs(B);
    ClickLock(B.Manager.get(), cart);
    // The lock is granted by a reply; the edit has to wait until the page is marked as B's own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return B.Manager->Document()->FindNodeByID(cart)->IsLockedEditor(); }, 60000))
        << Toasts.join('\n').toStdString();
    EXPECT_TRUE(Prompts.join('\n').contains("You have got the editing permission now."));
    EditPage(B.Manager.get(), cart, QStringLiteral("ctlFromB"));
    Dialogs.clear();
    Sync(B);
    EXPECT_EQ(Dialogs, QStringList{"2:"}) << "B has a page to send: the dialog asks for a description";
    EXPECT_FALSE(Toasts.contains("Failed to merge file.")) << Log->All().toStdString() << Service->Log().right(3000).toStdString();
    EXPECT_EQ(B.Manager->EnterpriseSyncState(), psNone) << Toasts.join('\n').toStdString();

    // A's sync brings B's page, with no dialog (nothing to send).
    Dialogs.clear();
    // Read before A syncs, to show that B's control arrives with the sync and was not there
    // already.
    const QByteArray before = TosEntry(A.Manager->FileName(), TosPageEntry(cart));
    EXPECT_FALSE(before.contains("ctlFromB"));
    Sync(A);
    EXPECT_TRUE(Dialogs.isEmpty());
    EXPECT_TRUE(TosEntry(A.Manager->FileName(), TosPageEntry(cart)).contains("ctlFromB")) << Toasts.join('\n').toStdString();
    EXPECT_EQ(A.Manager->EnterpriseSyncState(), psNone);
    EXPECT_TRUE(TosTempFiles().isEmpty()) << TosTempFiles().join(',').toStdString();
}

TEST_F(TeamOpenProjectSyncTest, ConflictTheirsKeepsMineInTheForcedBackup)
{
    MakeTeam();
    APushes();
    BDownloadsAndOpens();
    // The third page: the one from CreateNew is at 0 and "Cart" at 1.
    const QString pay = Pages.at(2);
    // Both change "Pay"; B's document is edited directly.
    ActAs(A);
    // Both clients edit before either syncs. A then syncs first, so B's change rests on an
    // outdated version and its own sync meets the conflict.
    EditPage(A.Manager.get(), pay, QStringLiteral("ctlFromA"));
    ActAs(B);
    EditPage(B.Manager.get(), pay, QStringLiteral("ctlFromB"));
    Sync(A);
    ASSERT_EQ(A.Manager->EnterpriseSyncState(), psNone) << Toasts.join('\n').toStdString();

    Dialogs.clear();
    // B's sync shows the sync dialog itself: "Use theirs" is chosen with the
    // mouse and "Sync" asks for the confirmation word.
    QStringList asked;
    // Replaces the accepting dialog from SetUp for this case only; TearDown restores the saved
    // hooks. It records in the same "state:pages" form and then runs the real dialog.
    TProjectHelper::UI().SyncDialog = [&](TEnterpriseSyncState AState, const TSyncCheckInfo &ACheck,
                                          const QString &ATitle) {
        Dialogs << QStringLiteral("%1:%2").arg(int(AState)).arg(ACheck.PageConflictInfo.ServerMessage.join('|'));
        TFrm_EnterpriseSyncDlg dlg;
        dlg.SetSyncState(AState);
        dlg.SetSyncCheckInfo(ACheck);
        dlg.SetProjectName(ATitle);
        // Stands in for the prompt that asks for the word. It answers only when "theirs" is
        // wanted; for another word it returns an empty text.
        dlg.AskConfirmWord = [&asked](const QString &ALabel, const QString &AWord, bool &AAccepted) {
            asked << ALabel;
            AAccepted = true;
            return AWord == QLatin1String("theirs") ? QStringLiteral("theirs") : QString();
        };
        TEnterpriseSyncDialogAnswer answer;
        QDir().mkpath(QStringLiteral(BRIM_SCREENSHOT_DIR));
        // exec() blocks, so the clicks are queued beforehand and run once the dialog's event loop
        // has started. The dialog is the timer's context, so they are dropped if it is gone.
        QTimer::singleShot(0, &dlg, [&dlg] {
            dlg.grab().save(QStringLiteral(BRIM_SCREENSHOT_DIR "/team-sync-conflict.png"));
            // Aims near the left edge at half height, where the radio button's indicator is,
            // because the centre of a wide widget may lie beyond its text.
            brim::test::UserClick(dlg.Radio_Theris, Qt::LeftButton, {}, QPoint(6, dlg.Radio_Theris->height() / 2));
            brim::test::UserClick(dlg.Btn_Sync, Qt::LeftButton);
        });
        answer.Accepted = dlg.exec() == mrOk;
        // Read after exec() has returned but while the dialog still exists, so it reflects the
        // clicked choice.
        answer.UseMine = dlg.IsUseMine();
        answer.Comments = dlg.SyncComments();
        return answer;
    };
    // One second of slack, since file times can be coarser than the clock and a new backup could
    // otherwise seem older than the start.
    const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
    Sync(B);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().contains("theirs")) << asked.first().toStdString();
    ASSERT_EQ(Dialogs.size(), 1);
    // The state is 2, as for a plain send; what marks the conflict is the page named after the
    // colon.
    EXPECT_TRUE(Dialogs.first().startsWith("2:")) << Dialogs.first().toStdString();
    EXPECT_TRUE(Dialogs.first().contains("Pay")) << Dialogs.first().toStdString();
    const QByteArray page = TosEntry(B.Manager->FileName(), TosPageEntry(pay));
    // With "theirs" the page is replaced as a whole: A's control is in and B's is gone from the
    // project file.
    EXPECT_TRUE(page.contains("ctlFromA")) << Toasts.join('\n').toStdString();
    EXPECT_FALSE(page.contains("ctlFromB"));
    // The backup made before the merge holds B's version.
    bool found = false;
    for (const QFileInfo &f : QDir(GetBackupDir()).entryInfoList(QDir::Files, QDir::Time))
        if (f.lastModified() >= started && TosEntry(f.absoluteFilePath(), TosPageEntry(pay)).contains("ctlFromB"))
            found = true;
    EXPECT_TRUE(found);
    EXPECT_TRUE(TosTempFiles().isEmpty()) << TosTempFiles().join(',').toStdString();
}

} // namespace
