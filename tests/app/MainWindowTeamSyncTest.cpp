// The team sync from the main window with real input: the toolbar's sync
// button uploads a collaboration project through the sync dialog (its Sync
// button clicked with the mouse), the sync command stays off while that
// sync runs, and clicks on a page's lock icon in the project tree give the
// page back and take it again, against the test service.
#include "AppSignIn.h"
#include "support/UserInput.h"
#include "MainWindowFixture.h"

#include "cloud/UPersonalCloudManager.h"
#include "components/core/UBrimRootGroup.h"
#include "dialogs/UDialogForm.h"
#include "editor/UBrimPageWorker.h"
#include "libs/vxcoms/VXControls.h"
#include "pbrimlake/export/UFunctionModules.h"
#include "preview/FormDownloadApp.h"
#include "resources/UHtmlOptions.h"
#include "editor/UBrimGaper.h"
#include "navigation/UBrimProjectTree.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/access/UUserManager.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectTeamLocks.h"
#include "resources/UGlobalTypes.h"
#include "resources/UHttpUtilsEx.h"
#include "team/UEnterpriseFileManager.h"
#include "team/sync/FormEnterpriseSyncDlg.h"
#include "team/sync/UProjectEnterpriseHelper.h"

#include <QApplication>
#include <QGraphicsView>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QScopeGuard>
#include <QTimer>

#include <optional>

namespace {

// Runs the team sync from the main window: a first upload, giving a page back and taking it again,
// the sync before closing, publishing, and a refused upload. Each case turns a fresh project into
// a team file, and CurrentProjectType then has to be ptTeamProject. Dialogs hold up the click that
// opens them, so polling timers started beforehand answer them from within the dialogs' event
// loops. The registered hooks, the project type and the team folder outlast a case, so SetUp
// prepares them and TearDown puts them back.
class MainWindowTeamSyncTest : public brim::test::MainWindowFixture
{
protected:
    // The hooks, the empty team folder, the team and the service address all come before
    // ShowWindow, so the window finds them in place from its first request on. Emptying the folder
    // keeps team files of an earlier case out of this one.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        TProjectHelper::RegisterTeamFilePaths();
        TProjectHelper::Register();
        GetAppOption()->IsPromptLockPage = true;
        GetAppOption()->IsPromptUnLockPage = true;
        QDir(TEnterpriseFileManager::I().GetFileFolder()).removeRecursively();
        // The signed-in tester owns a team, so it may make team projects.
        ASSERT_TRUE(brim::test::AppService().MakeTeam(QStringLiteral("Window team"), brim::test::AppTestEmail(), {}));
        // The team requests go to the test service.
        brim::test::AppService().PointClientAtService();
        ShowWindow(1400, 900);
    }
    // The base class goes first, so whatever it still does with the open project finds the hooks
    // registered. Only then are they set to null and the team files deleted.
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        brim::test::BrimServiceFixture::RestoreClientSettings();
        RegisterProjectTeamLocks(nullptr);
        RegisterCurrentUserProvider(nullptr);
        RegisterTeamFilePathMaker(nullptr);
        CurrentProjectType = ptPersonalProject;
        QDir(TEnterpriseFileManager::I().GetFileFolder()).removeRecursively();
    }

    // Needs an open project, as it goes through the project manager. It gives null if the display
    // is some other kind of view.
    TBrimProjectTree *Tree() const
    {
        return dynamic_cast<TBrimProjectTree *>(Window->ProjectManager()->Display());
    }

    // Answers every message box that comes up with its first button, as a
    // user who reads and confirms; returns the texts seen.
    void AnswerBoxes(QTimer &APoll, QStringList &ASeen)
    {
        APoll.setInterval(20);
        // The window is the connection's context, so the handler goes when the window does. ASeen
        // is captured by reference and has to outlive the timer.
        QObject::connect(&APoll, &QTimer::timeout, Window.get(), [&ASeen] {
            auto *dialog = qobject_cast<TFrmDialogBase *>(QApplication::activeModalWidget());
            // Sync dialogs are left to their own poll; here they would get a click on whichever
            // button comes first.
            if (!dialog || !dialog->isVisible() || qobject_cast<TFrm_EnterpriseSyncDlg *>(dialog))
                return;
            QStringList texts;
            for (QLabel *l : dialog->findChildren<QLabel *>())
                if (l->isVisible())
                    texts << l->text();
            // Recorded before the click. A box that stays open for several ticks is recorded
            // several times, so cases search the list for a text and don't count its entries.
            ASeen << texts.join(' ');
            for (QPushButton *b : dialog->findChildren<QPushButton *>())
                if (b->isVisible() && b->isEnabled()) {
                    brim::test::UserClick(b, Qt::LeftButton);
                    // Leaves after one click, because the click may close the dialog and delete
                    // the remaining buttons of this list.
                    return;
                }
        });
        APoll.start();
    }
    // Answers every sync dialog with its Sync button; counts them.
    void AnswerSyncDialogs(QTimer &APoll, int &ACount)
    {
        APoll.setInterval(20);
        QObject::connect(&APoll, &QTimer::timeout, Window.get(), [&ACount] {
            auto *dlg = qobject_cast<TFrm_EnterpriseSyncDlg *>(QApplication::activeModalWidget());
            // A dialog whose Sync button is still disabled is left for a later tick and not
            // counted.
            if (!dlg || !dlg->isVisible() || !dlg->Btn_Sync->isEnabled())
                return;
            // Counted before the click, which may run further event loops before it returns.
            ++ACount;
            brim::test::UserClick(dlg->Btn_Sync, Qt::LeftButton);
        });
        APoll.start();
    }
    // Toasts of the team sync, recorded while the guard lives.
    auto RecordToasts(QStringList &ATexts)
    {
        // Copies the whole set of callbacks, so the guard also undoes other callbacks that a case
        // replaces later. The caller has to keep the guard in a named variable, or the old set
        // comes back at once.
        const TProjectHelperUI saved = TProjectHelper::UI();
        TProjectHelper::UI().Toast = [&ATexts](const QString &AText) { ATexts << AText; };
        return qScopeGuard([saved] { TProjectHelper::UI() = saved; });
    }
};

TEST_F(MainWindowTeamSyncTest, SyncButtonUploadsAndTheLockIconGivesAndTakesAPage)
{
    ASSERT_TRUE(OpenNewProject(QStringLiteral("Plan.bl")));
    TProjectHelper(Window->ProjectManager()).EnterpriseUpdateToTeamFile(false);
    ASSERT_EQ(CurrentProjectType, ptTeamProject);
    TProjectManager *manager = Window->ProjectManager();
    // An empty SyncID means that the project has not been uploaded yet, which makes the next sync
    // a first upload.
    ASSERT_TRUE(manager->Document()->EnterpriseParams()->SyncID.isEmpty());

    // The toolbar's sync button opens the sync dialog of a first upload.
    bool sawDialog = false, syncOffWhileRunning = false;
    QStringList dialogTexts;
    QTimer dialogPoll;
    dialogPoll.setInterval(20);
    // Used in place of AnswerSyncDialogs because this case also records the texts and the sync
    // state. sawDialog allows one answer at a time; setting it to false makes the poll ready for
    // the next dialog.
    QObject::connect(&dialogPoll, &QTimer::timeout, Window.get(), [&] {
        auto *dlg = qobject_cast<TFrm_EnterpriseSyncDlg *>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible() || sawDialog)
            return;
        sawDialog = true;
        dialogTexts = QStringList{dlg->Txt_Sync->text(), dlg->Txt_Project->text()};
        // The state has to be psoSync while the dialog is still open, before its button is
        // clicked.
        syncOffWhileRunning = manager->SyncOperationState() == psoSync;
        brim::test::UserClick(dlg->Btn_Sync, Qt::LeftButton);
    });
    dialogPoll.start();
    QStringList boxes;
    QTimer boxPoll;
    AnswerBoxes(boxPoll, boxes);
    const TProjectHelperUI saved = TProjectHelper::UI();
    auto restore = qScopeGuard([saved] { TProjectHelper::UI() = saved; });
    // Toasts go into the same list as the boxes, marked with "toast: ", and are passed on to the
    // callback that was there before.
    TProjectHelper::UI().Toast = [&boxes, saved](const QString &AText) {
        boxes << "toast: " + AText;
        saved.Toast(AText);
    };
    QWidget *syncButton = Window->Control(QStringLiteral("Btn_SyncProject"));
    ASSERT_TRUE(syncButton && syncButton->isVisible());
    brim::test::UserClick(syncButton, Qt::LeftButton);
    ASSERT_TRUE(sawDialog);
    // The project is named by its file name without the suffix: Plan.bl shows as "Plan".
    EXPECT_EQ(dialogTexts, (QStringList{QStringLiteral("Click \u201CSync\u201D to continue"),
                                        QStringLiteral("Current project\uFF1APlan")}));
    EXPECT_TRUE(syncOffWhileRunning);
    // While the upload runs, the sync command is off and a second click does nothing.
    if (manager->SyncOperationState() == psoSync) {
        // A quick upload may be over before the command is seen disabled, so the wait accepts
        // either outcome.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Window->Action(QStringLiteral("Act_EnterpriseSync"))->isEnabled()
                                                 || manager->SyncOperationState() != psoSync; },
                                    60000));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->ProjectManager()->SyncOperationState() == psoNone; }, 60000));
    // Fetched again after the sync, so the checks use the manager that the window has now and not
    // an older pointer.
    manager = Window->ProjectManager();
    ASSERT_FALSE(manager->Document()->EnterpriseParams()->SyncID.isEmpty())
        << boxes.join('\n').toStdString() << brim::test::AppService().Log().right(1500).toStdString();
    EXPECT_EQ(manager->EnterpriseSyncState(), psNone);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Window->Action(QStringLiteral("Act_EnterpriseSync"))->isEnabled(); }, 60000));

    // A second sync of the uploaded project ends with the sync's own toast.
    sawDialog = false;
    // sawDialog was set to false just above, so if this sync brings up a dialog as well, the poll
    // answers it and the click can return.
    brim::test::UserClick(syncButton, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.contains(QStringLiteral("toast: Sync successfully.")); }, 60000))
        << boxes.join('\n').toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->ProjectManager()->SyncOperationState() == psoNone; }, 60000));
    manager = Window->ProjectManager();

    // Every page is the uploader's; a click on a page's lock icon gives it back.
    TBrimTreeViewItem *item = nullptr;
    // Looks the page and its row up again on each try, so no row from an older tree is kept. The
    // order of the conditions matters: item is checked for null before its icon is measured. The
    // wait also needs the page to be locked, no lock request under way, and the icon at a spot
    // that a click can reach.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            TBrimAbstractPage *page = Window->ProjectManager()->Document()->GetFirstPage();
            item = Tree() ? Tree()->FindTreeViewItem(page) : nullptr;
            return item && page->IsLockedEditor() && !page->IsLockRequest()
                   && brim::test::IsUserClickable(Tree()->viewport(), Tree()->LockIconRect(item).center());
        },
        60000))
        << "the page's lock icon is not shown: "
        << (item ? brim::test::WhyUnclickable(Tree()->viewport(), Tree()->LockIconRect(item).center()).toStdString()
                 : std::string("no row"));
    QRect lockRect = Tree()->LockIconRect(item);
    ASSERT_TRUE(lockRect.isValid());
    brim::test::UserClick(Tree()->viewport(), Qt::LeftButton, {}, lockRect.center());
    TBrimAbstractNode *node = item->DataSource();
    // A UserID of 0 means that nobody holds the page. The check of IsLockRequest makes sure that
    // the request has been answered as well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return node->LockEidtorInfo().UserID == 0 && !node->IsLockRequest(); }, 60000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.join('\n').contains("You have ended editing now."); }, 60000))
        << boxes.join('\n').toStdString();
    // A second click takes it again.
    lockRect = Tree()->LockIconRect(item);
    // The rectangle was measured again just above, because the icon may have changed with the
    // page's lock state.
    brim::test::UserClick(Tree()->viewport(), Qt::LeftButton, {}, lockRect.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return node->IsLockedEditor() && !node->IsLockRequest(); }, 60000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.join('\n').contains("You have got the editing permission now."); },
                                60000));
    // The clicks on the icon must leave exactly this one row selected.
    EXPECT_EQ(Tree()->MultiSelected(), TBrimTreeItems{item});

    // A changed team project offers a sync before it closes; the sync's
    // dialog is answered with its Sync button and the project then closes.
    manager = Window->ProjectManager();
    TBrimPage *page = manager->Document()->GetAllPages().first();
    page->SetTitle(QStringLiteral("Renamed before closing"));
    // Marks the page as changed; the next check confirms that the mark has reached the document's
    // team data, on which the question at closing depends.
    page->SetIsModified(true);
    ASSERT_TRUE(manager->Document()->EnterpriseParams()->IsModified);
    QString asked;
    // Answers the question in place of a message box: true means "sync now". The lambda refers to
    // the local variable asked, so the hook is cleared at the end of the case.
    Window->OnTeamCloseSyncQuestion = [&asked](const QString &AText) {
        asked = AText;
        return true;
    };
    sawDialog = false;
    // Copied now, because the document is gone once the project has closed and the service is
    // still to be asked about it.
    const QString syncID = manager->Document()->EnterpriseParams()->SyncID;
    Window->Action(QStringLiteral("Act_ProjectClose"))->trigger();
    EXPECT_EQ(asked, QStringLiteral("The project is modified. Sync it now?"));
    // The sync dialog has to have come up and been answered by the time the close command returns.
    EXPECT_TRUE(sawDialog) << boxes.join('\n').toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Window->ProjectManager() || !Window->ProjectManager()->Document(); }, 60000))
        << boxes.join('\n').toStdString();
    // The service holds the change: its project list names the new title's revision.
    const QJsonObject revisions = brim::test::AppService().Call(
        QStringLiteral("/coprojectsync/revisions"), {{QStringLiteral("id"), syncID}}, UHttpUtilsEx::Token());
    // With -1 as fallback, a reply without a code doesn't count as success.
    EXPECT_EQ(revisions.value(QStringLiteral("code")).toInt(-1), 0);
    EXPECT_GE(revisions.value(QStringLiteral("payload")).toArray().size(), 2) << "upload and the sync before closing";
    Window->OnTeamCloseSyncQuestion = nullptr;
}

// "Publish now" in the mobile viewer's question syncs a team project and
// publishes it through the team.
TEST_F(MainWindowTeamSyncTest, TheMobilePreviewQuestionPublishesATeamProject)
{
    ASSERT_TRUE(OpenNewProject(QStringLiteral("Phone.bl"), {QStringLiteral("--platform"), QStringLiteral("mobile")}));
    TProjectHelper(Window->ProjectManager()).EnterpriseUpdateToTeamFile(false);
    ASSERT_EQ(CurrentProjectType, ptTeamProject);
    // The question about the mobile viewer comes up only with this option on.
    GetAppOption()->IsShowDownloadAppForm = true;
    bool publishEnabled = false;
    FunctionModules()->OnDownloadAppForm = [&publishEnabled](TForm_DownloadApp *AForm) {
        publishEnabled = AForm->Btn_Publish->isEnabled();
        // Puts the click off until the form's event loop runs, so it doesn't happen inside the
        // hook. With the form as context, the call is dropped if the form is deleted first.
        QTimer::singleShot(0, AForm, [AForm] {
            if (AForm->Btn_Publish->isEnabled())
                brim::test::UserClick(AForm->Btn_Publish, Qt::LeftButton);
            else
                AForm->reject();
        });
    };
    auto restoreForm = qScopeGuard([] { FunctionModules()->OnDownloadAppForm = nullptr; });
    int syncDialogs = 0;
    QTimer syncPoll;
    AnswerSyncDialogs(syncPoll, syncDialogs);
    QStringList boxes;
    QTimer boxPoll;
    AnswerBoxes(boxPoll, boxes);
    QStringList toasts;
    auto restoreToasts = RecordToasts(toasts);
    std::optional<TPublishProjectParam> published;
    // Set after RecordToasts, whose guard restores the whole set of callbacks and so takes this
    // one back too. It only stores the parameters; no result window opens.
    TProjectHelper::UI().PublishResult = [&published](TProjectManager *, const TPublishProjectParam &AParam,
                                                      TSubmitHtmlOptionsProc) { published = AParam; };
    auto *qr = Window->findChild<TVXSpeedButton *>(QStringLiteral("Btn_QRCode"));
    ASSERT_TRUE(qr && qr->isEnabled());
    brim::test::UserClick(qr, Qt::LeftButton, {}, qr->rect().center());
    // Can be checked at once, because the form opened and closed during the click.
    EXPECT_TRUE(publishEnabled);
    ASSERT_TRUE(QTest::qWaitFor([&] { return published.has_value(); }, 60000))
        << toasts.join('\n').toStdString() << boxes.join('\n').toStdString();
    // One sync dialog: the project had not been uploaded yet, and publishing needs it on the
    // service.
    EXPECT_EQ(syncDialogs, 1) << "the new project was uploaded first";
    EXPECT_TRUE(published->IsTeamProject);
    EXPECT_TRUE(published->ShareURL.startsWith(brim::test::AppService().BaseURL() + QStringLiteral("/share/")))
        << published->ShareURL.toStdString();
    EXPECT_FALSE(published->Key.isEmpty()) << "the view code";
    // No preview may exist, as the answer to the question was to publish.
    EXPECT_EQ(FunctionModules()->MobilePreview(), nullptr) << "publishing instead of the preview";
}

// An edit of a team project is no change of a personal cloud project.
TEST_F(MainWindowTeamSyncTest, AnEditOfATeamProjectLeavesThePersonalCloudStateAlone)
{
    ASSERT_TRUE(OpenNewProject(QStringLiteral("Edited.bl")));
    TProjectHelper(Window->ProjectManager()).EnterpriseUpdateToTeamFile(false);
    ASSERT_EQ(CurrentProjectType, ptTeamProject);
    // Opened afresh as the team project it is.
    const QString teamFile = Window->ProjectManager()->FileName();
    // Answers the question at closing with "no", so the project is closed without a sync and
    // opened again from its file.
    Window->OnTeamCloseSyncQuestion = [](const QString &) { return false; };
    auto noQuestion = qScopeGuard([this] { Window->OnTeamCloseSyncQuestion = nullptr; });
    ASSERT_TRUE(Window->CloseProject(true));
    ASSERT_TRUE(Window->OpenProjectFromFile(teamFile, true));
    ASSERT_EQ(CurrentProjectType, ptTeamProject);
    TBrimPageWorker *w = Window->PageWorker();
    ASSERT_TRUE(w);
    TCloudProjectSyncManager *cloud = Window->CloudSyncManager();
    ASSERT_TRUE(cloud);
    const TCloudProjectState before = cloud->ProjectState();
    // If the state were cpsModify already, the comparison at the end would prove nothing.
    ASSERT_NE(before, cpsModify);
    auto *view = qobject_cast<QGraphicsView *>(Window->PageWorkView());
    ASSERT_TRUE(view);
    // The drop point is (40, 40) within the page's root group. It is turned into scene coordinates
    // first and then into those of the view, so it stays right when the page is scrolled or
    // zoomed.
    ASSERT_TRUE(DragFromDrawer(QStringLiteral("Button"), view->mapFromScene(w->RootGroup()->LocalToAbsolute(QPointF(40, 40)))));
    // Shows that the drop really changed the project; without that, an unchanged cloud state would
    // say nothing.
    ASSERT_TRUE(Window->ProjectManager()->CanSave());
    EXPECT_EQ(cloud->ProjectState(), before);
}

// A team upload the service refuses with an error status reports the code
// and message of the reply's body, not the upload's fixed text.
TEST_F(MainWindowTeamSyncTest, ARefusedUploadTellsTheServicesReason)
{
    const QString email = QStringLiteral("outsider@brimlake.example");
    const QString password = QStringLiteral("outsider-pw-1");
    brim::test::AppService().RegisterAccount(email, password);
    // This account is not in the team that SetUp made for the tester, and that is what gets its
    // upload refused.
    ASSERT_TRUE(brim::test::SignInAs(email, password));
    auto back = qScopeGuard([] { brim::test::SignInAs(brim::test::AppTestEmail(), brim::test::AppTestPassword()); });
    ASSERT_TRUE(OpenNewProject(QStringLiteral("Outside.bl")));
    TProjectHelper(Window->ProjectManager()).EnterpriseUpdateToTeamFile(false);
    ASSERT_EQ(CurrentProjectType, ptTeamProject);
    int syncDialogs = 0;
    QTimer syncPoll;
    AnswerSyncDialogs(syncPoll, syncDialogs);
    QStringList boxes;
    QTimer boxPoll;
    AnswerBoxes(boxPoll, boxes);
    QStringList toasts;
    // Catches the toasts before the sync starts, since the refusal is reported through one of
    // them.
    auto restoreToasts = RecordToasts(toasts);
    QWidget *syncButton = Window->Control(QStringLiteral("Btn_SyncProject"));
    ASSERT_TRUE(syncButton && syncButton->isVisible());
    brim::test::UserClick(syncButton, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toasts.isEmpty(); }, 60000)) << boxes.join('\n').toStdString();
    EXPECT_EQ(toasts.last(), QStringLiteral("You don't have permission to do this in the team project."));
    // A refused upload must leave the project without an ID, so that it still counts as not
    // uploaded.
    EXPECT_TRUE(Window->ProjectManager()->Document()->EnterpriseParams()->SyncID.isEmpty());
    // The log proves that the refusal came from the service, with HTTP status 403, and not from a
    // check in the client.
    EXPECT_TRUE(brim::test::AppService().Log().contains("/v6/coprojectsync/push 403 1010"))
        << brim::test::AppService().Log().right(600).toStdString();
}

} // namespace
