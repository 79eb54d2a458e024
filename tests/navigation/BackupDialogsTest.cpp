// The backups dialog, the clean-up dialog, the size prompt and the start-up
// size check, over real backup files in the private backup folder.
#include "pages/ProjectManagerFixture.h"
#include "support/UserInput.h"

#include "navigation/FormCheckAlert.h"
#include "navigation/FormProjectBackup.h"
#include "navigation/UBrimBackupUtils.h"
#include "navigation/UCleanBackup.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimZipFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>

namespace {

// Drives the backup dialogs and the start-up size check with real clicks over backup files that
// real project managers wrote. Time is pinned: Now stands for today in the clean-up dialog, and
// each backup is dated relative to it, so age rules give the same result on any day. The dialogs
// fill their lists after show(), so a test first waits for a count or for an indicator to hide and
// only then asserts. Answers and file names are queued on UI before the click that asks for them,
// and the questions and messages shown are read back from UI afterwards.
class BackupDialogsTest : public ProjectManagerTest
{
protected:
    void SetUp() override
    {
        ProjectManagerTest::SetUp();
        Now = QDateTime(QDate(2026, 6, 1), QTime(12, 0, 0));
        // The lambda holds this and reads Now at each call, so a test could move Now and the
        // dialog would follow. It must be uninstalled before the fixture goes, which TearDown
        // does.
        TFrmCleanBackup::SetCleanBackupClock([this] { return Now; });
        // Taken by value, so tests may change the live project options freely and TearDown can put
        // the whole set back.
        SavedOptions = GetAppOption()->Project;
    }
    void TearDown() override
    {
        TFrmCleanBackup::SetCleanBackupClock(nullptr);
        GetAppOption()->Project = SavedOptions;
        ProjectManagerTest::TearDown();
    }
    // A saved project with one backup taken at ATime; its file name.
    QString Backup(TProjectManager *AManager, const QDateTime &ATime, TBackupMode AMode = bmNormal)
    {
        // ATime is captured by value because the clock stays installed after this helper returns.
        SetBackupClock([ATime] { return ATime; });
        AManager->SetIsUseBackup(true);
        TBackupEntry *entry = AManager->BackupManager()->ForceBackup(AMode);
        EXPECT_TRUE(entry);
        // EXPECT_TRUE does not stop the helper, so a null entry still has to be handled here; the
        // caller then gets an empty name.
        return entry ? entry->BackupFilename() : QString();
    }
    // Rewrites a backup so that it names a team project.
    static void MakeTeamBackup(const QString &AFile, const QString &AName, const QString &AID)
    {
        // The archive is opened from bytes in memory, only its Brim.property entry is written, and
        // Close() hands back the new bytes, which then replace the file on disk.
        TBrimZipFile zip;
        zip.Open(brim::test::ReadFile(AFile), true);
        zip.Write("Brim.property", ("ProjectName=" + AName + "\r\nProjectID=" + AID
                                    + "\r\nBackupMode=bmNormal\r\nBackupTime=2026-05-20 10:00:00 \r\n"
                                      "ProjectPath=/somewhere/team.bl\r\nProjectType=ptTeamProject\r\n")
                                       .toUtf8());
        ASSERT_TRUE(brim::test::WriteFile(AFile, zip.Close()));
    }
    // Reduces each row to the first line of its text plus a tick mark, so a ticked row whose text
    // starts with the line "Old" becomes "Old+". Order and tick state can then be compared in one
    // go.
    static QStringList Rows(QListWidget *AList)
    {
        QStringList rows;
        for (int i = 0; i < AList->count(); ++i)
            rows << AList->item(i)->text().section(u'\n', 0, 0)
                        + (AList->item(i)->checkState() == Qt::Checked ? "+" : "-");
        return rows;
    }
    QDateTime Now;
    TProjectData SavedOptions;
};

// ---------------------------------------------------------------- start-up size check

TEST_F(BackupDialogsTest, TheSizeCheckPromptsAtTheLimitAndNotOneByteBelow)
{
    // The limit counts in units of 1048576 bytes: with 1 set here, a file of 1048576 bytes prompts
    // and one of 1048575 does not.
    GetAppOption()->Project.CleanBackupDirSize = 1;
    const struct
    {
        bool Enabled;
        qint64 Size;
        bool Asked;
    } cases[] = {{true, 1048576, true}, {true, 1048575, false}, {true, 3 * 1048576, true}, {false, 5 * 1048576, false}};
    for (const auto &c : cases) {
        // The folder is rebuilt for each case so that the size of an earlier file does not add to
        // the next one.
        QDir(GetBackupDir()).removeRecursively();
        QDir().mkpath(GetBackupDir());
        QFile f(GetBackupDir() + "/{P}-Big-20260101000000.bbxbak");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // resize() sets the file length without writing the content, which is enough for a check
        // on sizes.
        ASSERT_TRUE(f.resize(c.Size));
        f.close();
        // The measurement sweeps stray files: it shows whether the folder was read at all.
        ASSERT_TRUE(brim::test::WriteFile(GetBackupDir() + "/stray.txt", "x"));
        GetAppOption()->Project.IsCleanBackupMoreThanSettingSize = c.Enabled;
        int asked = 0;
        QFuture<void> check = TBackupUtils::CheckBackupDiskSizeAndClean([&asked] { ++asked; });
        check.waitForFinished();
        // The finished future does not mean the callback has run, so the expected prompt is
        // awaited with events being processed.
        if (c.Asked) {
            ASSERT_TRUE(QTest::qWaitFor([&asked] { return asked == 1; }, 60000)) << c.Size;
        }
        // Gives an unexpected or second callback the chance to arrive; without it the count of 0
        // could pass merely because the event was still queued.
        QApplication::processEvents();
        EXPECT_EQ(asked, c.Asked ? 1 : 0) << c.Size;
        EXPECT_EQ(QFile::exists(GetBackupDir() + "/stray.txt"), !c.Enabled) << "measured only when enabled";
    }
    // With the check enabled but the folder gone, the check must neither prompt nor create the
    // folder.
    QDir(GetBackupDir()).removeRecursively();
    GetAppOption()->Project.IsCleanBackupMoreThanSettingSize = true;
    int asked = 0;
    TBackupUtils::CheckBackupDiskSizeAndClean([&asked] { ++asked; }).waitForFinished();
    QApplication::processEvents();
    EXPECT_EQ(asked, 0) << "no folder, no prompt";
    EXPECT_FALSE(QDir(GetBackupDir()).exists());
}

TEST_F(BackupDialogsTest, DoNotPromptAgainHoldsWhicheverButtonCloses)
{
    GetAppOption()->Project.CleanBackupDirSize = 300;
    // Both buttons are tried because the tick has to survive a No as well as a Yes.
    for (bool yes : {true, false}) {
        GetAppOption()->Project.IsCleanBackupMoreThanSettingSize = true;
        TFrmCheckAlert prompt;
        EXPECT_TRUE(prompt.Lab_Content->text().contains("300"));
        EXPECT_FALSE(prompt.Chk_NoAlert->isChecked());
        EXPECT_FALSE(prompt.Image_Help->pixmap().isNull()) << "the help picture beside the link";
        prompt.show();
        // Clicks 6 pixels from the left edge at half height, where the box itself is, as the
        // middle of a wide check box may hold no clickable content.
        brim::test::UserClick(prompt.Chk_NoAlert, Qt::LeftButton, {}, QPoint(6, prompt.Chk_NoAlert->height() / 2));
        // The option is already off before either button is pressed, so the tick takes effect at
        // once and closing must not undo it.
        EXPECT_FALSE(GetAppOption()->Project.IsCleanBackupMoreThanSettingSize);
        brim::test::UserClick(yes ? prompt.Btn_Yes : prompt.Btn_No, Qt::LeftButton);
        EXPECT_EQ(prompt.result(), yes ? int(mrYes) : int(mrNo));
        EXPECT_FALSE(GetAppOption()->Project.IsCleanBackupMoreThanSettingSize);
    }
    // Relies on the option still being off from the last pass of the loop.
    TFrmCheckAlert again;
    EXPECT_TRUE(again.Chk_NoAlert->isChecked()) << "starts ticked while the prompt is off";
}

// ---------------------------------------------------------------- clean-up

TEST_F(BackupDialogsTest, CleanUpOffersOtherProjectsTicksOldOnesAndDeletesAfterYes)
{
    auto old = SavedProject("Old.bl");
    // One minute past 30 days before Now, against 29 days for the next project, which puts the two
    // on either side of the age at which rows start ticked.
    const QString oldFile = Backup(old.get(), Now.addDays(-30).addSecs(-60));
    auto recent = SavedProject("Recent.bl");
    const QString recentFile = Backup(recent.get(), Now.addDays(-29));
    auto open = SavedProject("Open.bl");
    // At 40 days this one would be old enough to be ticked, so its absence from the list shows
    // that the open project is left out whatever its age.
    Backup(open.get(), Now.addDays(-40));

    TFrmCleanBackup dialog;
    dialog.SetProjectManager(open.get());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.Lst_Projects->count() == 2; }, 60000));
    EXPECT_FALSE(dialog.Layout_Prompt->isVisible());
    EXPECT_EQ(Rows(dialog.Lst_Projects), (QStringList{"Recent-", "Old+"})) << "30 days ticked, 29 not, open left out";
    // Now is 1 June 2026 at 12:00, so the backup is from 2 May at 11:59 and the row must contain
    // 05/02/2026. The extra minute does not change the day.
    EXPECT_TRUE(dialog.Lst_Projects->item(1)->text().contains(Now.addDays(-30).toString("MM/dd/yyyy")));

    // A click on a row toggles it once, on its text or on its box alike.
    QListWidget *list = dialog.Lst_Projects;
    // Asks the style where it draws the check box, using an option filled like the row's own.
    // HasCheckIndicator must be set, or the style reserves no room for a box. The result is in
    // viewport coordinates, as the click needs.
    auto boxOf = [list](QListWidgetItem *AItem) {
        QStyleOptionViewItem opt;
        opt.initFrom(list->viewport());
        opt.rect = list->visualItemRect(AItem);
        opt.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        opt.text = AItem->text();
        opt.checkState = AItem->checkState();
        return list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, list).center();
    };
    // If both points were the same, the clicks on the box would prove nothing beyond the clicks on
    // the text.
    ASSERT_FALSE(list->visualItemRect(list->item(0)).center() == boxOf(list->item(0)));
    const struct
    {
        bool OnBox;
        QStringList Rows;
    } clicks[] = {
        {false, {"Recent+", "Old+"}},
        {false, {"Recent-", "Old+"}},
        {true, {"Recent+", "Old+"}},
        {true, {"Recent-", "Old+"}},
    };
    // Each click starts from the state the previous one left. A click handled twice, once by the
    // box and once by the row, would leave the tick unchanged and fail here. The four clicks end
    // with Recent unticked, which the deletion below depends on.
    for (const auto &c : clicks) {
        QListWidgetItem *row = list->item(0);
        const QPoint at = c.OnBox ? boxOf(row) : list->visualItemRect(row).center();
        brim::test::UserClick(list->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(Rows(list), c.Rows) << (c.OnBox ? "on the box" : "on the text");
    }

    // No: nothing goes.
    UI->Answers.enqueue(BrimResultNo);
    brim::test::UserClick(dialog.ButtonOK(), Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(oldFile));
    EXPECT_EQ(UI->Questions.size(), 1);
    // Yes: the ticked project's backups go, its row too, the dialog stays.
    UI->Answers.enqueue(BrimResultYes);
    brim::test::UserClick(dialog.ButtonOK(), Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(oldFile));
    EXPECT_TRUE(QFile::exists(recentFile));
    EXPECT_EQ(Rows(list), (QStringList{"Recent-"}));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.ButtonOK()->isEnabled());

    // Nothing ticked: no question at all.
    brim::test::UserClick(dialog.ButtonOK(), Qt::LeftButton);
    // Still the two questions from the No and the Yes above; only the unticked Recent row is left.
    EXPECT_EQ(UI->Questions.size(), 2);
}

TEST_F(BackupDialogsTest, AFileThatCannotBeDeletedKeepsItsRowAndIsReportedOnce)
{
    auto a = SavedProject("Alpha.bl");
    const QString aFile = Backup(a.get(), Now.addDays(-60));
    auto b = SavedProject("Beta.bl");
    const QString bFile = Backup(b.get(), Now.addDays(-50));
    // Both managers are released and the dialog is given no open project, so both projects are
    // listed.
    a.reset();
    b.reset();
    TFrmCleanBackup dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.Lst_Projects->count() == 2; }, 60000));
    // The newer project's file turns into a folder that cannot be removed as a file.
    ASSERT_TRUE(QFile::remove(bFile));
    // The subfolder keeps the folder non-empty, so neither removing it as a file nor removing it
    // as an empty folder can succeed.
    ASSERT_TRUE(QDir().mkpath(bFile + "/inside"));
    dialog.Chk_SelectAll->setChecked(true);
    UI->Answers.enqueue(BrimResultYes);
    brim::test::UserClick(dialog.ButtonOK(), Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(aFile)) << "the failure did not stop the other row";
    // The row that failed stays and keeps its tick, so the user can try again without choosing it
    // anew.
    EXPECT_EQ(Rows(dialog.Lst_Projects), (QStringList{"Beta+"}));
    ASSERT_EQ(UI->Messages.size(), 1);
    EXPECT_TRUE(UI->Messages[0].contains(QFileInfo(bFile).fileName()));
    // The alert belongs to an empty list, and one row is still there.
    EXPECT_FALSE(dialog.Lab_Alert->isVisible());
}

TEST_F(BackupDialogsTest, NothingToCleanSaysSo)
{
    TFrmCleanBackup dialog;
    dialog.show();
    // An empty list is also what the dialog shows before loading ends, so the wait is on the
    // prompt hiding and not on the count.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.Layout_Prompt->isVisible(); }, 60000));
    EXPECT_EQ(dialog.Lst_Projects->count(), 0);
    EXPECT_TRUE(dialog.Lab_Alert->isVisible());
}

// ---------------------------------------------------------------- backups dialog

TEST_F(BackupDialogsTest, EveryProjectIsListedTeamOnesInBracesGoingToTheSaveDialog)
{
    auto mine = SavedProject("Mine.bl");
    Backup(mine.get(), Now.addDays(-2));
    // This later backup has another mode, so the mode label can show which of the two records the
    // dialog selects first.
    Backup(mine.get(), Now.addDays(-1), bmSynchronize);
    auto team = SavedProject("TeamCopy.bl");
    const QString teamFile = Backup(team.get(), Now.addDays(-3));
    // The ID is read from the manager, so this has to come before team is reset.
    MakeTeamBackup(teamFile, "Crew", team->ID());
    mine.reset();
    team.reset();

    // A manager created without a project covers the backups of every project, which is what makes
    // the dialog offer a choice.
    auto all = TBackupFactory::CreateBackupManager(nullptr);
    const struct
    {
        // The .bl ending is added unless the name already has it in either case: "Upper.BL" stays
        // as typed, while "x.blx" only begins like it and becomes "x.blx.bl".
        QString Typed, Expected;
    } names[] = {{"Exported", "Exported.bl"}, {"Upper.BL", "Upper.BL"}, {"x.blx", "x.blx.bl"}};
    for (const auto &n : names) {
        TFrmProjectHistory dialog;
        dialog.SetHistoryManager(all.get());
        dialog.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.Cmb_SwitchProject->count() == 2; }, 60000));
        EXPECT_EQ(dialog.Cmb_SwitchProject->itemText(0), "Mine");
        EXPECT_EQ(dialog.Cmb_SwitchProject->itemText(1), "{ Crew }");
        EXPECT_EQ(dialog.Lst_HistoryRecord->count(), 2);
        // The synchronize backup is the newer of the two, so this shows that the latest record is
        // selected on opening.
        EXPECT_EQ(dialog.Lab_BackupProperites->text(),
                  MessageStrs[msgBackupModeType] + " " + GetEnumNameStr(bmSynchronize));
        dialog.Cmb_SwitchProject->setCurrentIndex(1);
        EXPECT_EQ(dialog.Txt_Name->text(), "{ Crew }");
        EXPECT_EQ(dialog.Btn_Ok->text(), MessageStrs[msgEnterpriseProjectHistoryRevert]);
        // Stops the test if the switch did not refill the list, before the current entry is
        // dereferenced on the next line.
        ASSERT_EQ(dialog.Lst_HistoryRecord->count(), 1);
        ASSERT_EQ(dialog.CurrentHistoryEntry()->ProjectName(), "Crew");
        // The name must be queued before the click, since the save dialog takes it while the click
        // is being handled.
        UI->SaveNames.enqueue(Path(n.Typed));
        brim::test::UserClick(dialog.Btn_Ok, Qt::LeftButton);
        EXPECT_EQ(dialog.result(), int(mrOk)) << "no typed confirmation for a team copy";
        // The chosen path ends up on the entry itself, with the ending already completed.
        EXPECT_EQ(dialog.CurrentHistoryEntry()->ProjectPath(), Path(n.Expected));
    }
}

TEST_F(BackupDialogsTest, RestoringIsConfirmedByTypingOkInCapitals)
{
    auto m = SavedProject("Typed.bl");
    Backup(m.get(), Now.addDays(-1));
    TFrmProjectHistory dialog;
    dialog.SetHistoryManager(m->BackupManager());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.Lst_HistoryRecord->count() == 1; }, 60000));
    EXPECT_FALSE(dialog.Layout4->isVisible()) << "no project chooser for one project";
    EXPECT_EQ(dialog.Txt_Name->text(), "Typed");
    EXPECT_EQ(dialog.Lst_HistoryThumb->count(), 1);

    bool typed = false;
    // The click below does not return until the modal box closes, so the typing is scheduled
    // beforehand and runs from the box's own event loop. The wait inside covers a timer that fires
    // before the box is up.
    QTimer::singleShot(0, &dialog, [&typed] {
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 60000));
        QWidget *box = QApplication::activeModalWidget();
        // A failed ASSERT leaves only the lambda, not the test; typed then stays false and the
        // check after the click reports it.
        ASSERT_TRUE(box);
        QLineEdit *edit = box->findChild<QLineEdit *>();
        ASSERT_TRUE(edit);
        QTest::keyClicks(edit, "OK");
        QTest::keyClick(edit, Qt::Key_Return);
        typed = true;
    });
    brim::test::UserClick(dialog.Btn_Ok, Qt::LeftButton);
    EXPECT_TRUE(typed);
    EXPECT_EQ(dialog.result(), int(mrOk));
}

TEST_F(BackupDialogsTest, ADamagedBackupSaysSoAndKeepsTheChosenEntry)
{
    auto m = SavedProject("Damaged.bl");
    Backup(m.get(), Now.addDays(-2));
    const QString second = Backup(m.get(), Now.addDays(-1));
    TFrmProjectHistory dialog;
    dialog.SetHistoryManager(m->BackupManager());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.Lst_HistoryRecord->count() == 2; }, 60000));
    // Remembered before the damaged row is clicked, to be compared with the current entry
    // afterwards.
    TBackupEntry *chosen = dialog.CurrentHistoryEntry();
    ASSERT_TRUE(chosen);
    // The older one is damaged on disk.
    ASSERT_TRUE(brim::test::WriteFile(dialog.ShownEntries()[1]->BackupFilename(), "not a backup"));
    QListWidget *rows = dialog.Lst_HistoryRecord;
    brim::test::UserClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(rows->item(1)).center());
    ASSERT_EQ(UI->Messages.size(), 1);
    EXPECT_EQ(UI->Messages[0], MessageStrs[msgBackupFileHasBeenDamaged]);
    // The failed row does not become the current entry, yet the thumbnails are emptied and loading
    // is over, so the dialog is not left waiting.
    EXPECT_EQ(dialog.CurrentHistoryEntry(), chosen);
    EXPECT_EQ(dialog.Lst_HistoryThumb->count(), 0);
    EXPECT_FALSE(dialog.IsLoading());
    // Confirms that the kept entry is the newer, undamaged backup.
    EXPECT_EQ(chosen->BackupFilename(), second);
}

TEST_F(BackupDialogsTest, NoBackupsShowTheEmptyMessage)
{
    auto m = SavedProject("Empty.bl");
    // The first pass uses the project's own manager and the second, marked by null, the one for
    // all projects. The cast is needed because a braced list must have a single element type.
    for (TBackupManager *manager : {m->BackupManager(), static_cast<TBackupManager *>(nullptr)}) {
        // Declared before the dialog so that it is destroyed after it, as the dialog may use this
        // manager.
        auto all = TBackupFactory::CreateBackupManager(nullptr);
        TFrmProjectHistory dialog;
        dialog.SetHistoryManager(manager ? manager : all.get());
        dialog.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.AniIndicator1->isVisible(); }, 60000));
        EXPECT_TRUE(dialog.Rct_None->isVisible());
        // The wording depends on the scope: one message for a project without backups, another
        // when no project has any.
        EXPECT_EQ(dialog.Lab_Alert->text(), manager ? MessageStrs[msgBackupCurrentProjectNotBackup]
                                                    : MessageStrs[msgBackupNotBackupProject]);
        EXPECT_FALSE(dialog.Btn_Ok->isEnabled());
    }
}

} // namespace
