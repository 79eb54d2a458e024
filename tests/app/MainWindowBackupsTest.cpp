// The backups entry of the main menu, chosen with the mouse: the open
// project's backups, and with no project every project's backups restored
// into a file that then opens.
#include "MainWindowFixture.h"
#include "support/TestSupport.h"
#include "support/UserInput.h"

#include "components/core/UBrimGroup.h"
#include "editor/UBrimPageWorker.h"
#include "navigation/FormProjectBackup.h"
#include "pcommon/pages/UBackupManager.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "resources/UAppUtils.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Runs the backups dialog by mouse in a shown main window and checks what it lists, restores and
// exports. The backup folder is emptied around each case, so a list count of one means the backup
// that the case itself forced under a fixed clock. ChooseBackups takes a callback that a timer,
// started before the click, runs while the dialog is open. The callback has to lead to the dialog
// closing, by Cancel or Ok, since ChooseBackups then waits until no modal window is left. The name
// for a saved file comes from UI->SaveName, which a case sets beforehand.
class MainWindowBackupsTest : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Records left by an earlier run would break the waits for exactly one list entry.
        QDir(GetBackupDir()).removeRecursively();
        UI = std::make_shared<brim::test::TSaveAsProjectUI>();
        UseProjectUI(UI);
        ShowWindow(1400, 900);
    }
    void TearDown() override
    {
        // The fixed time must not carry over into later tests of the same process.
        SetBackupClock(nullptr);
        MainWindowFixture::TearDown();
        // Done after the base teardown, so anything written to the folder while that runs is
        // removed too.
        QDir(GetBackupDir()).removeRecursively();
    }
    // Opens the main menu with the mouse and clicks its backups entry; AInDialog
    // runs on the backups dialog once it is up.
    void ChooseBackups(const std::function<void(TFrmProjectHistory *)> &AInDialog)
    {
        QMenu *main = Window->Menu(QStringLiteral("Pop_MainHot"));
        brim::test::UserClick(Window->Btn_Brimlake, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([main] { return main->isVisible(); }, 60000));
        QAction *entry = Window->Action(QStringLiteral("Act_ProjectHistory"));
        ASSERT_TRUE(entry->isEnabled());
        const QRect r = main->actionGeometry(entry);
        // QMenu returns an invalid rectangle for an action it does not lay out, and its centre
        // would be no place to click.
        ASSERT_TRUE(r.isValid());
        // Polls for the dialog, which runs its own event loop once the click opened it.
        bool ran = false;
        // The timer lives on the stack, so it and the lambda's references to the locals here end
        // together when the function returns, also after a failed assertion.
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, Window.get(), [&] {
            auto *dialog = qobject_cast<TFrmProjectHistory *>(QApplication::activeModalWidget());
            if (!dialog || ran)
                return;
            // Stopped before the callback runs: the callback waits in nested event loops, where
            // the timer would otherwise fire again.
            poll.stop();
            ran = true;
            AInDialog(dialog);
        });
        // Has to run before the click, which may not return until the dialog is closed.
        poll.start();
        brim::test::UserClick(main, Qt::LeftButton, {}, r.center());
        ASSERT_TRUE(QTest::qWaitFor([&ran] { return ran; }, 60000));
        // Any modal window counts here, so a confirmation box left open fails the case as well.
        ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 60000));
    }
    std::shared_ptr<brim::test::TSaveAsProjectUI> UI;
};

TEST_F(MainWindowBackupsTest, TheOpenProjectsBackupsAreListed)
{
    TBrimPageWorker *w = OpenNewProject(QStringLiteral("Kept.bl"));
    ASSERT_TRUE(w);
    // A component dropped from the drawer is selected; choosing the backups clears that first.
    ASSERT_TRUE(DragFromDrawer(QStringLiteral("Button"), QPoint(300, 200)));
    ASSERT_TRUE(QTest::qWaitFor([w] { return w->ActiveGroup()->SelItems().size() == 1; }, 60000));
    // Set before the backup is forced: this time is what the list shows below, as 04/02/2026
    // 09:30:00.
    SetBackupClock([] { return QDateTime(QDate(2026, 4, 2), QTime(9, 30, 0)); });
    ASSERT_TRUE(Window->ProjectManager()->BackupManager()->ForceBackup(bmNormal));
    ChooseBackups([w](TFrmProjectHistory *dialog) {
        EXPECT_TRUE(w->ActiveGroup()->SelItems().isEmpty()) << "the selection is cleared before the dialog";
        ASSERT_TRUE(QTest::qWaitFor([dialog] { return dialog->Lst_HistoryRecord->count() == 1; }, 60000));
        EXPECT_EQ(dialog->Txt_Name->text(), QStringLiteral("Kept"));
        EXPECT_EQ(dialog->Lst_HistoryRecord->item(0)->text(), QStringLiteral("04/02/2026 09:30:00"));
        EXPECT_FALSE(dialog->Layout4->isVisible());
        brim::test::UserClick(dialog->Btn_Cancel, Qt::LeftButton);
    });
    EXPECT_TRUE(Window->ProjectManager()) << "cancel leaves the project as it was";
}

TEST_F(MainWindowBackupsTest, WithoutAProjectABackupIsRestoredIntoAFileThatOpens)
{
    ASSERT_TRUE(OpenNewProject(QStringLiteral("Earlier.bl")));
    SetBackupClock([] { return QDateTime(QDate(2026, 4, 3), QTime(8, 0, 0)); });
    ASSERT_TRUE(Window->ProjectManager()->BackupManager()->ForceBackup(bmNormal));
    // Closing leaves the backup just made in the folder, which is what the dialog has to find with
    // no project open.
    ASSERT_TRUE(Window->CloseProject(false));
    ASSERT_FALSE(Window->ProjectManager());
    // Given without an extension; the restored file is expected as Restored.bl.
    UI->SaveName = Dir.filePath(QStringLiteral("Restored"));
    ChooseBackups([](TFrmProjectHistory *dialog) {
        ASSERT_TRUE(QTest::qWaitFor([dialog] { return dialog->Lst_HistoryRecord->count() == 1; }, 60000));
        EXPECT_TRUE(dialog->Cmb_SwitchProject->isVisible());
        EXPECT_EQ(dialog->Txt_Name->text(), QStringLiteral("Earlier"));
        // The confirmation box wants "ok" typed.
        QTimer::singleShot(0, dialog, [] {
            ASSERT_TRUE(QTest::qWaitFor(
                [] {
                    // Right after the click the active modal window can still be none or the
                    // backups dialog itself; the box is up once it is something else.
                    QWidget *m = QApplication::activeModalWidget();
                    return m && !qobject_cast<TFrmProjectHistory *>(m);
                },
                60000));
            QLineEdit *edit = QApplication::activeModalWidget()->findChild<QLineEdit *>();
            ASSERT_TRUE(edit);
            QTest::keyClicks(edit, QStringLiteral("ok"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        // Clicked after the typing was queued: a box that runs modally inside this click leaves no
        // later line a chance to answer it.
        brim::test::UserClick(dialog->Btn_Ok, Qt::LeftButton);
    });
    const QString restored = Dir.filePath(QStringLiteral("Restored.bl"));
    ASSERT_TRUE(QFile::exists(restored));
    // The file is there when the dialog is gone, but the project may open a little later, hence
    // the wait.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Window->ProjectManager() != nullptr; }, 60000));
    EXPECT_EQ(QFileInfo(Window->ProjectManager()->FileName()).fileName(), QStringLiteral("Restored.bl"));
}

// A project whose file lies among the local team files counts as a team
// project in the backups, whatever its copy says: the dialog shows it in
// braces and exports the chosen copy into a file the user names; the open
// project's own file is not written over.
TEST_F(MainWindowBackupsTest, ACopyOfALocalTeamFileIsExportedNotRestoredOverIt)
{
    const QString made = NewProject(QStringLiteral("Crew.bl"));
    ASSERT_FALSE(made.isEmpty());
    ASSERT_TRUE(QDir().mkpath(GetEnterpriseDir()));
    const QString teamFile = GetEnterpriseDir() + QStringLiteral("/Crew.bl");
    // The copy in the team folder is the one opened; the project made first stays out of the case.
    ASSERT_TRUE(QFile::copy(made, teamFile));
    ASSERT_TRUE(Window->OpenProjectFromFile(teamFile, true));
    ASSERT_FALSE(Window->ProjectManager()->IsTeamProject()) << "the file itself holds no team data";
    SetBackupClock([] { return QDateTime(QDate(2026, 4, 4), QTime(10, 0, 0)); });
    TBackupEntry *entry = Window->ProjectManager()->BackupManager()->ForceBackup(bmNormal);
    ASSERT_TRUE(entry);
    // The place of the file decides the type recorded here, although the open project just
    // answered that it is no team project.
    EXPECT_EQ(entry->ProjectType(), ptTeamProject);
    // Read before the dialog opens, to compare byte for byte once the export is done.
    const QByteArray before = brim::test::ReadFile(teamFile);
    UI->SaveName = Dir.filePath(QStringLiteral("Exported"));
    ChooseBackups([](TFrmProjectHistory *dialog) {
        ASSERT_TRUE(QTest::qWaitFor([dialog] { return dialog->Lst_HistoryRecord->count() == 1; }, 60000));
        const bool asTeam = dialog->Txt_Name->text() == QStringLiteral("{ Crew }");
        EXPECT_TRUE(asTeam) << dialog->Txt_Name->text().toStdString();
        // Without the braces, Ok could mean a restore, so the dialog is left by Cancel and the
        // check of the exported file fails.
        if (!asTeam) {
            brim::test::UserClick(dialog->Btn_Cancel, Qt::LeftButton);
            return;
        }
        EXPECT_EQ(dialog->Btn_Ok->text(), QStringLiteral("Export to BL file"));
        brim::test::UserClick(dialog->Btn_Ok, Qt::LeftButton);
    });
    const QString exported = Dir.filePath(QStringLiteral("Exported.bl"));
    EXPECT_TRUE(TProjectManager::ValidateFileFormat(exported));
    EXPECT_EQ(brim::test::ReadFile(teamFile), before) << "the open project's file is not written over";
    ASSERT_TRUE(Window->ProjectManager());
    EXPECT_EQ(Window->ProjectManager()->FileName(), teamFile);
}

} // namespace
