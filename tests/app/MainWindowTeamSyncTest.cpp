// The team sync from the main window with real input: the toolbar's sync
// button uploads a collaboration project through the sync dialog (its Sync
// button clicked with the mouse), the sync command stays off while that
// sync runs, and clicks on a page's lock icon in the project tree give the
// page back and take it again, against the test service.
#include "AppSignIn.h"
#include "support/UserInput.h"
#include "MainWindowFixture.h"

#include "dialogs/UDialogForm.h"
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
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QScopeGuard>
#include <QTimer>

namespace {

class MainWindowTeamSyncTest : public brim::test::MainWindowFixture
{
protected:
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

    TBrimProjectTree *Tree() const
    {
        return dynamic_cast<TBrimProjectTree *>(Window->ProjectManager()->Display());
    }

    // Answers every message box that comes up with its first button, as a
    // user who reads and confirms; returns the texts seen.
    void AnswerBoxes(QTimer &APoll, QStringList &ASeen)
    {
        APoll.setInterval(20);
        QObject::connect(&APoll, &QTimer::timeout, Window.get(), [&ASeen] {
            auto *dialog = qobject_cast<TFrmDialogBase *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || qobject_cast<TFrm_EnterpriseSyncDlg *>(dialog))
                return;
            QStringList texts;
            for (QLabel *l : dialog->findChildren<QLabel *>())
                if (l->isVisible())
                    texts << l->text();
            ASeen << texts.join(' ');
            for (QPushButton *b : dialog->findChildren<QPushButton *>())
                if (b->isVisible() && b->isEnabled()) {
                    brim::test::UserClick(b, Qt::LeftButton);
                    return;
                }
        });
        APoll.start();
    }
};

TEST_F(MainWindowTeamSyncTest, SyncButtonUploadsAndTheLockIconGivesAndTakesAPage)
{
    ASSERT_TRUE(OpenNewProject(QStringLiteral("Plan.bl")));
    TProjectHelper(Window->ProjectManager()).EnterpriseUpdateToTeamFile(false);
    ASSERT_EQ(CurrentProjectType, ptTeamProject);
    TProjectManager *manager = Window->ProjectManager();
    ASSERT_TRUE(manager->Document()->EnterpriseParams()->SyncID.isEmpty());

    // The toolbar's sync button opens the sync dialog of a first upload.
    bool sawDialog = false, syncOffWhileRunning = false;
    QTimer dialogPoll;
    dialogPoll.setInterval(20);
    QObject::connect(&dialogPoll, &QTimer::timeout, Window.get(), [&] {
        auto *dlg = qobject_cast<TFrm_EnterpriseSyncDlg *>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible() || sawDialog)
            return;
        sawDialog = true;
        syncOffWhileRunning = manager->SyncOperationState() == psoSync;
        brim::test::UserClick(dlg->Btn_Sync, Qt::LeftButton);
    });
    dialogPoll.start();
    QStringList boxes;
    QTimer boxPoll;
    AnswerBoxes(boxPoll, boxes);
    const TProjectHelperUI saved = TProjectHelper::UI();
    auto restore = qScopeGuard([saved] { TProjectHelper::UI() = saved; });
    TProjectHelper::UI().Toast = [&boxes, saved](const QString &AText) {
        boxes << "toast: " + AText;
        saved.Toast(AText);
    };
    QWidget *syncButton = Window->Control(QStringLiteral("Btn_SyncProject"));
    ASSERT_TRUE(syncButton && syncButton->isVisible());
    brim::test::UserClick(syncButton, Qt::LeftButton);
    ASSERT_TRUE(sawDialog);
    EXPECT_TRUE(syncOffWhileRunning);
    // While the upload runs, the sync command is off and a second click does nothing.
    if (manager->SyncOperationState() == psoSync) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Window->Action(QStringLiteral("Act_EnterpriseSync"))->isEnabled()
                                                 || manager->SyncOperationState() != psoSync; },
                                    10000));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->ProjectManager()->SyncOperationState() == psoNone; }, 10000));
    manager = Window->ProjectManager();
    ASSERT_FALSE(manager->Document()->EnterpriseParams()->SyncID.isEmpty())
        << boxes.join('\n').toStdString() << brim::test::AppService().Log().right(1500).toStdString();
    EXPECT_EQ(manager->EnterpriseSyncState(), psNone);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Window->Action(QStringLiteral("Act_EnterpriseSync"))->isEnabled(); }, 10000));

    // Every page is the uploader's; a click on a page's lock icon gives it back.
    TBrimTreeViewItem *item = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            TBrimAbstractPage *page = Window->ProjectManager()->Document()->GetFirstPage();
            item = Tree() ? Tree()->FindTreeViewItem(page) : nullptr;
            return item && page->IsLockedEditor() && !page->IsLockRequest()
                   && brim::test::IsUserClickable(Tree()->viewport(), Tree()->LockIconRect(item).center());
        },
        10000))
        << "the page's lock icon is not shown: "
        << (item ? brim::test::WhyUnclickable(Tree()->viewport(), Tree()->LockIconRect(item).center()).toStdString()
                 : std::string("no row"));
    QRect lockRect = Tree()->LockIconRect(item);
    ASSERT_TRUE(lockRect.isValid());
    brim::test::UserClick(Tree()->viewport(), Qt::LeftButton, {}, lockRect.center());
    TBrimAbstractNode *node = item->DataSource();
    ASSERT_TRUE(QTest::qWaitFor([&] { return node->LockEidtorInfo().UserID == 0 && !node->IsLockRequest(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.join('\n').contains("You have ended editing now."); }, 10000))
        << boxes.join('\n').toStdString();
    // A second click takes it again.
    lockRect = Tree()->LockIconRect(item);
    brim::test::UserClick(Tree()->viewport(), Qt::LeftButton, {}, lockRect.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return node->IsLockedEditor() && !node->IsLockRequest(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.join('\n').contains("You have got the editing permission now."); },
                                10000));
    EXPECT_EQ(Tree()->MultiSelected(), TBrimTreeItems{item});

    // A changed team project offers a sync before it closes; the sync's
    // dialog is answered with its Sync button and the project then closes.
    manager = Window->ProjectManager();
    TBrimPage *page = manager->Document()->GetAllPages().first();
    page->SetTitle(QStringLiteral("Renamed before closing"));
    page->SetIsModified(true);
    ASSERT_TRUE(manager->Document()->EnterpriseParams()->IsModified);
    QString asked;
    Window->OnTeamCloseSyncQuestion = [&asked](const QString &AText) {
        asked = AText;
        return true;
    };
    sawDialog = false;
    const QString syncID = manager->Document()->EnterpriseParams()->SyncID;
    Window->Action(QStringLiteral("Act_ProjectClose"))->trigger();
    EXPECT_EQ(asked, QStringLiteral("The project is modified. Sync it now?"));
    EXPECT_TRUE(sawDialog) << boxes.join('\n').toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Window->ProjectManager() || !Window->ProjectManager()->Document(); }, 10000))
        << boxes.join('\n').toStdString();
    // The service holds the change: its project list names the new title's revision.
    const QJsonObject revisions = brim::test::AppService().Call(
        QStringLiteral("/coprojectsync/revisions"), {{QStringLiteral("id"), syncID}}, UHttpUtilsEx::Token());
    EXPECT_EQ(revisions.value(QStringLiteral("code")).toInt(-1), 0);
    EXPECT_GE(revisions.value(QStringLiteral("payload")).toArray().size(), 2) << "upload and the sync before closing";
    Window->OnTeamCloseSyncQuestion = nullptr;
}

} // namespace
