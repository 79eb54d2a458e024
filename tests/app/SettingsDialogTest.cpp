// The options dialog: every control writes its option at once, applies it to
// the open editor, and "Restore to default settings" brings back every default.
#include "app/FormAppSetting.h"
#include "support/UserInput.h"
#include "editor/UBrimPageWorkContainer.h"
#include "editor/UBrimPageWorker.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxcoms/VxNumbers.h"
#include "navigation/UCleanBackup.h"
#include "options/UBrimLakeOptions.h"
#include "pbrimlake/caches/UBrimCache.h"
#include "pcommon/language/UMessageID.h"
#include "properties/colors/BrimColorboxs.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Drives the options dialog through its public controls and compares three places that must agree:
// the control, the process-wide option object and the params of an attached page worker. Most
// tests build a dialog, optionally hand it a worker through SetPageWorker, change a control and
// read the result straight away, because there is no apply step. Others send real mouse and key
// input, or follow an option through a saved file and back. Since the options are shared by the
// whole process, the fixture restores the defaults before and after each test.
class SettingsDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The dialog's captions come from the message table, so the texts have to be there before
        // a dialog is built.
        brim::test::EnsureInterfaceTexts();
        GetAppOption()->RestoreDefaultOption(opRestoreDefault);
    }
    void TearDown() override
    {
        // The view goes first, then the options are reset, so no changed setting leaks into a
        // later test.
        FView.reset();
        GetAppOption()->RestoreDefaultOption(opRestoreDefault);
    }
    // A page worker of the given platform in a work container of its own.
    TBrimPageWorker *MakeWorker(TBrimPlatform APlatform)
    {
        // Assigning here destroys the view of an earlier call, so a worker returned before must
        // not be used again. The platform test, which calls this once per row, keeps its dialog
        // local to the row for that reason.
        FView = std::make_unique<TBrimPageWorkView>();
        FView->resize(820, 620);
        TBrimPageWorkContainer *c = FView->Container();
        auto *w = new TBrimPageWorker(c->ScrollArea(), c->GetViewAreaSize(),
                                      TBrimProjectParams::Create(APlatform, QSizeF(375, 667)));
        c->SetWorker(w);
        // Brings the worker's params in line with the current options, so that later differences
        // come from the dialog alone.
        w->Params()->LoadFromOptions();
        return w;
    }
    // Owns the view that the raw worker pointer from MakeWorker depends on; it has to stay alive
    // as long as a test uses that worker.
    std::unique_ptr<TBrimPageWorkView> FView;
};

TEST_F(SettingsDialogTest, UncheckingShowGridStopsSnapping)
{
    TBrimPageWorker *w = MakeWorker(MtMobile);
    TFrmAppSetting dlg;
    dlg.SetPageWorker(w);
    // The grid is off by default, and snapping can only be chosen while the grid is shown.
    EXPECT_FALSE(dlg.Chk_Page_SnapToGrid->isEnabled());
    dlg.Chk_Page_ShowGrid->setChecked(true);
    EXPECT_TRUE(dlg.Chk_Page_SnapToGrid->isEnabled());
    dlg.Chk_Page_SnapToGrid->setChecked(true);
    EXPECT_TRUE(GetAppOption()->Worker.IsShowGrid);
    EXPECT_TRUE(GetAppOption()->Worker.IsSnapToGrid);
    EXPECT_TRUE(w->Params()->IsShowGrid());
    EXPECT_TRUE(w->Params()->IsSnapToGrid());

    // Hiding the grid has to clear snapping as well, in the option and in the worker, and not
    // merely grey out its box; otherwise objects would go on snapping to lines nobody sees.
    dlg.Chk_Page_ShowGrid->setChecked(false);
    EXPECT_FALSE(dlg.Chk_Page_SnapToGrid->isChecked());
    EXPECT_FALSE(dlg.Chk_Page_SnapToGrid->isEnabled());
    EXPECT_FALSE(GetAppOption()->Worker.IsShowGrid);
    EXPECT_FALSE(GetAppOption()->Worker.IsSnapToGrid);
    EXPECT_FALSE(w->Params()->IsShowGrid());
    EXPECT_FALSE(w->Params()->IsSnapToGrid());
}

TEST_F(SettingsDialogTest, GridSizeAndBackupIntervalKeepValidValues)
{
    TBrimPageWorker *w = MakeWorker(MtWeb);
    TFrmAppSetting dlg;
    dlg.SetPageWorker(w);
    EXPECT_EQ(dlg.Cmb_Page_GridSize->currentText(), QStringLiteral("10"));
    EXPECT_EQ(dlg.Cmb_Page_GridSize->itemText(dlg.Cmb_Page_GridSize->count() - 1), QStringLiteral("100"));
    dlg.Cmb_Page_GridSize->setCurrentText(QStringLiteral("100"));
    EXPECT_EQ(GetAppOption()->Worker.GridSize, 100);
    EXPECT_EQ(w->Params()->SnapGridSize(), 100);

    // The rows run in order and build on each other, because a refused entry keeps the last
    // accepted number. After 30 is stored, "abc", "4" and "61" all leave 30; then 60 is taken, and
    // the empty text leaves 60. So 60 is still accepted and 61 is not.
    struct Row
    {
        const char *Typed;
        int Stored;
    } rows[] = {{"30", 30}, {"abc", 30}, {"4", 30}, {"61", 30}, {"60", 60}, {"", 60}};
    for (const Row &r : rows) {
        dlg.NumberEdit_BackupInternal->setText(QLatin1String(r.Typed));
        // QLineEdit::setText does not emit editingFinished, so the test emits it to stand for
        // Return or leaving the field.
        emit dlg.NumberEdit_BackupInternal->editingFinished();
        EXPECT_EQ(GetAppOption()->Project.AutoBackupInternal, r.Stored) << r.Typed;
        // The field must also show the stored number again, so a refused text does not stay on
        // screen.
        EXPECT_EQ(dlg.NumberEdit_BackupInternal->text(), QString::number(r.Stored)) << r.Typed;
    }
}

TEST_F(SettingsDialogTest, ClickingIntoTheBackupIntervalSelectsItSoTypingReplacesIt)
{
    TFrmAppSetting dlg;
    dlg.SetPageWorker(nullptr);
    // Real clicks and focus need a window on screen, hence the wait for exposure before the first
    // click.
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QListWidget *pages = dlg.Lst_Control;
    // An item view gets its mouse events on the viewport, and visualItemRect uses viewport
    // coordinates, so the click is aimed there. It opens the page that holds the interval field.
    ASSERT_TRUE(brim::test::UserClick(pages->viewport(), Qt::LeftButton, {},
                                      pages->visualItemRect(pages->item(StSystem)).center()));
    TNumberEdit *edit = dlg.NumberEdit_BackupInternal;
    ASSERT_TRUE(QTest::qWaitFor([edit] { return edit->isVisible(); }, 60000));
    ASSERT_TRUE(brim::test::UserClick(edit));
    // The selection is polled rather than read at once, since it may only be made after the click
    // has been handled. 10 is the default interval.
    ASSERT_TRUE(QTest::qWaitFor([edit] { return edit->selectedText() == QLatin1String("10"); }, 60000))
        << edit->selectedText().toStdString();
    // With "10" selected, the first digit replaces it and the field ends as 25. Without the
    // selection the digits would be added to the old ones.
    QTest::keyClicks(edit, QStringLiteral("25"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(edit->text(), QStringLiteral("25"));
    EXPECT_EQ(GetAppOption()->Project.AutoBackupInternal, 25);
    // Digits only: a minus sign typed into the minutes is not taken.
    ASSERT_TRUE(brim::test::UserClick(pages->viewport(), Qt::LeftButton, {},
                                      pages->visualItemRect(pages->item(StSystem)).center()));
    // The click on the page list came in between to take the focus off the field, so this click
    // enters it afresh and must select the 25.
    ASSERT_TRUE(brim::test::UserClick(edit));
    ASSERT_TRUE(QTest::qWaitFor([edit] { return edit->selectedText() == QLatin1String("25"); }, 60000));
    // The minus is dropped and the 7 replaces the selected 25, so 7 is stored and not -7 or 257.
    QTest::keyClicks(edit, QStringLiteral("-7"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(edit->text(), QStringLiteral("7"));
    EXPECT_EQ(GetAppOption()->Project.AutoBackupInternal, 7);
}

TEST_F(SettingsDialogTest, LinkMarksWithoutProjectTellTheWindow)
{
    TFrmAppSetting dlg;
    int told = 0;
    dlg.FOnComLinkFlagVisibleChanged = [&told] { ++told; };
    dlg.SetPageWorker(nullptr);
    // Link marks are on by default, so this is a real change; setChecked with the present state
    // would emit no toggled signal and the callback would not run.
    dlg.Chk_ShowLinks->setChecked(false);
    EXPECT_FALSE(GetAppOption()->Worker.IsShowComLinkFlag);
    EXPECT_EQ(told, 1);
    // With a project the worker takes it instead.
    TBrimPageWorker *w = MakeWorker(MtMobile);
    TFrmAppSetting withWorker;
    withWorker.FOnComLinkFlagVisibleChanged = [&told] { ++told; };
    withWorker.SetPageWorker(w);
    // The first dialog left the option off, so checking the box is a change again. The count
    // staying at 1 shows that the callback is skipped once a worker is attached.
    withWorker.Chk_ShowLinks->setChecked(true);
    EXPECT_TRUE(w->IsShowComLinkFlag());
    EXPECT_EQ(told, 1);
}

TEST_F(SettingsDialogTest, ShellGroupFollowsTheProjectPlatform)
{
    struct Row
    {
        int Platform; // -1 = no project
        bool Shown;
    } rows[] = {{-1, false}, {MtMobile, true}, {MtPad, true}, {MtDesktop, true}, {MtWeb, false}, {MtBlank, false}};
    for (const Row &r : rows) {
        TBrimPageWorker *w = r.Platform < 0 ? nullptr : MakeWorker(TBrimPlatform(r.Platform));
        TFrmAppSetting dlg;
        dlg.SetPageWorker(w);
        dlg.show();
        // isHidden looks only at the widget's own hidden flag, whereas isVisible would also depend
        // on whether its page is the one on display.
        EXPECT_EQ(!dlg.Lay_ShellFrame2->isHidden(), r.Shown) << r.Platform;
        // Lay_ShellFrame stays hidden for every row, with or without a project; only
        // Lay_ShellFrame2 follows the platform.
        EXPECT_TRUE(dlg.Lay_ShellFrame->isHidden());
        dlg.hide();
    }
}

TEST_F(SettingsDialogTest, ANewShellLookForgetsTheCachedPagePictures)
{
    TBrimPageWorker *w = MakeWorker(MtMobile);
    TFrmAppSetting dlg;
    dlg.SetPageWorker(w);
    QImage picture(4, 4, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::red);
    CacheManager()->Clear();
    // Puts exactly one picture into the cache. It relies on the cache being empty at the call, and
    // its ASSERT lines leave only the lambda, not the test.
    const auto cachedOne = [&] {
        std::unique_ptr<TBrimPageCache> entry = CacheManager()->CreatePageCache(QStringLiteral("Page1"));
        ASSERT_TRUE(entry->SetBitmap(picture));
        ASSERT_TRUE(CacheManager()->AddCache(entry.get()));
        ASSERT_EQ(CacheManager()->Count(), 1);
    };
    // Each entry changes one part of the shell's look. The colour boxes are set in code, so
    // OnChanged is called by hand to stand for a user's pick.
    const std::function<void()> changes[] = {
        [&] { dlg.Cmb_WorkShellFrameFillColor->SetColor(0xFF000003); dlg.Cmb_WorkShellFrameFillColor->OnChanged(nullptr); },
        [&] { dlg.Cmb_WorkShellFrameStrokeColor->SetColor(0xFF000004); dlg.Cmb_WorkShellFrameStrokeColor->OnChanged(nullptr); },
        [&] { dlg.Chk_WorkShellFrameDefault->click(); },
    };
    // The cache is filled again before each change, so every one of the three has to empty it by
    // itself.
    for (const auto &change : changes) {
        cachedOne();
        change();
        EXPECT_EQ(CacheManager()->Count(), 0);
    }
    cachedOne();
    // The counter-check: the grid is not part of the cached pictures, so toggling it must not
    // throw them away.
    dlg.Chk_Page_ShowGrid->click();
    EXPECT_EQ(CacheManager()->Count(), 1) << "other settings keep the pictures";
    FreeCacheManager();
}

// One option of the dialog: how to move it away from its default, and
// whether the option object holds its default.
struct OptionRow
{
    const char *Name;
    // Works through the control, so the option is reached only by way of the dialog's own
    // handlers.
    std::function<void(TFrmAppSetting &)> Change;
    // Takes the options as an argument, so it can judge a copy read from the file instead of the
    // live object.
    std::function<bool(const TAppOption &)> IsDefault;
};

TEST_F(SettingsDialogTest, RestoreDefaultsBringsBackEveryDefault)
{
    using D = TFrmAppSetting;
    // The order matters where options depend on each other: the grid is switched on before
    // snapping, which needs it. Each default is written out as a literal, so a changed default has
    // to be changed here too.
    const std::vector<OptionRow> rows = {
        {"IsSnapAlign", [](D &d) { d.Chk_Page_SnapAlign->setChecked(false); }, [](const TAppOption &o) { return o.Worker.IsSnapAlign; }},
        {"SnapLineColor", [](D &d) { d.Ccb_Page_SnapLineColor->SetColor(0xFF112233); d.Ccb_Page_SnapLineColor->OnChanged(nullptr); },
         [](const TAppOption &o) { return o.Worker.SnapLineColor == 0xFF41C7D6; }},
        {"IsShowGrid", [](D &d) { d.Chk_Page_ShowGrid->setChecked(true); }, [](const TAppOption &o) { return !o.Worker.IsShowGrid; }},
        {"IsSnapToGrid", [](D &d) { d.Chk_Page_SnapToGrid->setChecked(true); }, [](const TAppOption &o) { return !o.Worker.IsSnapToGrid; }},
        {"GridLineColor", [](D &d) { d.Ccb_Page_GridLineColor->SetColor(0xFF000001); d.Ccb_Page_GridLineColor->OnChanged(nullptr); },
         [](const TAppOption &o) { return o.Worker.GridLineColor == 0xFF41C7D6; }},
        {"GridSize", [](D &d) { d.Cmb_Page_GridSize->setCurrentText(QStringLiteral("50")); }, [](const TAppOption &o) { return o.Worker.GridSize == 10; }},
        {"GroupFreezeBgTransparency", [](D &d) { d.Rb_Page_Transparent->setChecked(true); },
         [](const TAppOption &o) { return o.Worker.GroupFreezeBgTransparency == FsLightVisible; }},
        {"IsSelectComIntersect", [](D &d) { d.Chk_Page_SelectComIntersect->setChecked(true); }, [](const TAppOption &o) { return !o.Worker.IsSelectComIntersect; }},
        {"IsUseSingleLetterShortcut", [](D &d) { d.Chk_UseSinglLetterShortcut->setChecked(true); }, [](const TAppOption &o) { return !o.IsUseSingleLetterShortcut; }},
        {"IsPasteComAtSamePlace", [](D &d) { d.Chk_Paste->setChecked(true); }, [](const TAppOption &o) { return !o.Worker.IsPasteComAtSamePlace; }},
        {"GuideLineColor", [](D &d) { d.GuideLineColorBox1->SetColor(0xFF000002); d.GuideLineColorBox1->OnChanged(nullptr); },
         [](const TAppOption &o) { return o.Worker.GuideLineColor == 0xFF41C7D6; }},
        {"IsPageWorkShellFrameDefault", [](D &d) { d.Chk_WorkShellFrameDefault->setChecked(false); }, [](const TAppOption &o) { return o.Worker.IsPageWorkShellFrameDefault; }},
        {"PageWorkerShellFrameFillColor", [](D &d) { d.Cmb_WorkShellFrameFillColor->SetColor(0xFF000003); d.Cmb_WorkShellFrameFillColor->OnChanged(nullptr); },
         [](const TAppOption &o) { return o.Worker.PageWorkerShellFrameFillColor == 0xFF666666; }},
        {"PageWorkerShellFrameStrokeColor", [](D &d) { d.Cmb_WorkShellFrameStrokeColor->SetColor(0xFF000004); d.Cmb_WorkShellFrameStrokeColor->OnChanged(nullptr); },
         [](const TAppOption &o) { return o.Worker.PageWorkerShellFrameStrokeColor == 0xFF707070; }},
        {"Preview.IsFullScreen", [](D &d) { d.Chk_PreviewIsFullScreen->setChecked(true); }, [](const TAppOption &o) { return o.Preview.IsFullScreen; }},
        {"IsCheckUpdate", [](D &d) { d.Chk_System_AutoUpdate->setChecked(false); }, [](const TAppOption &o) { return o.Update.IsCheckUpdate; }},
        {"IsShowComLinkFlag", [](D &d) { d.Chk_ShowLinks->setChecked(false); }, [](const TAppOption &o) { return o.Worker.IsShowComLinkFlag; }},
        {"IsShowPageThumb", [](D &d) { d.Chk_ShowPageThumb->setChecked(false); }, [](const TAppOption &o) { return o.Project.IsShowPageThumb; }},
        {"IsAutoBackup", [](D &d) { d.chk_System_AutoBackup->setChecked(false); }, [](const TAppOption &o) { return o.Project.IsAutoBackup; }},
        {"AutoBackupInternal", [](D &d) { d.NumberEdit_BackupInternal->setText(QStringLiteral("25")); emit d.NumberEdit_BackupInternal->editingFinished(); },
         [](const TAppOption &o) { return o.Project.AutoBackupInternal == 10; }},
        {"IsCleanBackupMoreThanSettingSize", [](D &d) { d.Chk_SystemBackupAlertClean->setChecked(false); }, [](const TAppOption &o) { return o.Project.IsCleanBackupMoreThanSettingSize; }},
        {"CleanBackupDirSize", [](D &d) { d.Cmb_SystemBackupDirectorySize->setCurrentText(QStringLiteral("500")); },
         [](const TAppOption &o) { return o.Project.CleanBackupDirSize == 200; }},
        {"IsPromptySyncWithOpenProject", [](D &d) { d.Chk_Prompty_with_Open->setChecked(false); }, [](const TAppOption &o) { return o.IsPromptySyncWithOpenProject; }},
        {"IsPromptSyncWithClose", [](D &d) { d.Chk_Prompt_with_Close->setChecked(false); }, [](const TAppOption &o) { return o.IsPromptSyncWithClose; }},
    };
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("options2.bko"));
    // No page worker is attached, so this also shows that the controls write their options without
    // an open project.
    TFrmAppSetting dlg;
    // Every control writes its option at once: after each change the saved
    // file has that option off its default.
    for (const OptionRow &r : rows) {
        r.Change(dlg);
        ASSERT_TRUE(GetAppOption()->SaveToFile(file));
        // Judging the reloaded file covers the control, the option and its saving in one go. The
        // loaded object is a temporary that lives until the end of this statement, long enough for
        // the check.
        EXPECT_FALSE(r.IsDefault(*TAppOption::LoadFromFile(file))) << r.Name << " was not written";
    }
    // All rows are off their defaults by now, so a single call has to bring every one of them
    // back.
    dlg.DoRestoreDefaults();
    ASSERT_TRUE(GetAppOption()->SaveToFile(file));
    const std::unique_ptr<TAppOption> back = TAppOption::LoadFromFile(file);
    for (const OptionRow &r : rows) {
        EXPECT_TRUE(r.IsDefault(*back)) << r.Name << " kept its changed value";
    }
    // The controls show the defaults again.
    EXPECT_TRUE(dlg.Chk_Page_SnapAlign->isChecked());
    EXPECT_FALSE(dlg.Chk_UseSinglLetterShortcut->isChecked());
    // The layout for the single-letter shortcuts is shown or hidden along with its box, so
    // restoring has to hide it too.
    EXPECT_TRUE(dlg.Lay_LetterShortcut->isHidden());
    EXPECT_EQ(dlg.NumberEdit_BackupInternal->text(), QStringLiteral("10"));
    EXPECT_EQ(dlg.Cmb_Page_GridSize->currentText(), QStringLiteral("10"));
    EXPECT_EQ(dlg.Cmb_SystemBackupDirectorySize->currentText(), QStringLiteral("200"));
    EXPECT_TRUE(dlg.Rb_Page_Translucent->isChecked());
    // This box is the reverse of its option: Preview.IsFullScreen is true by default while the box
    // is unchecked, and checking it in the rows above cleared the option.
    EXPECT_FALSE(dlg.Chk_PreviewIsFullScreen->isChecked());
    EXPECT_EQ(dlg.Ccb_Page_GridLineColor->Color(), 0xFF41C7D6u);
}

TEST_F(SettingsDialogTest, PagesAndTexts)
{
    TFrmAppSetting dlg;
    // The four include the hidden "Preview" row. It is hidden and not removed, so the St constants
    // remain valid as row numbers.
    ASSERT_EQ(dlg.Lst_Control->count(), 4);
    EXPECT_EQ(dlg.Lst_Control->item(0)->text(), QStringLiteral("  ") + MessageStrs[msgAppSettingPageOption]);
    // This desktop has no older full-screen mode: the "Preview" page is not listed.
    EXPECT_TRUE(dlg.Lst_Control->item(StPreview)->isHidden());
    dlg.show();
    // Pages are reached in two ways here, by SwitchAppSetting and by the current row of the list.
    // The dialog is shown first because isVisible is false for children of a window that is not.
    dlg.SwitchAppSetting(StSystem);
    EXPECT_TRUE(dlg.Lay_System->isVisible());
    EXPECT_FALSE(dlg.Lay_Pages->isVisible());
    dlg.Lst_Control->setCurrentRow(StSync);
    EXPECT_TRUE(dlg.Lay_Sync->isVisible());
    EXPECT_EQ(dlg.Btn_Close->text(), MessageStrs[msgClose]);
}

TEST_F(SettingsDialogTest, ClearNowOpensTheBackupCleanUp)
{
    TFrmAppSetting dlg;
    dlg.show();
    dlg.Lst_Control->setCurrentRow(StSystem);
    ASSERT_TRUE(dlg.Btn_SystemBackupClean->isVisible());
    ASSERT_TRUE(dlg.Btn_SystemBackupClean->isEnabled());
    EXPECT_EQ(dlg.Btn_SystemBackupClean->text(), MessageStrs[msgAppSettingBackupImmediatelyClean]);
    bool seen = false;
    // Queued before the click, because the click does not return while the modal dialog is open.
    // The timer fires inside that dialog's event loop and closes it from there.
    QTimer::singleShot(0, &dlg, [&seen] {
        ASSERT_TRUE(QTest::qWaitFor(
            [] { return qobject_cast<TFrmCleanBackup *>(QApplication::activeModalWidget()) != nullptr; }, 60000));
        auto *clean = qobject_cast<TFrmCleanBackup *>(QApplication::activeModalWidget());
        // The list is read, then the dialog is closed by its Close button.
        ASSERT_TRUE(QTest::qWaitFor([clean] { return !clean->Layout_Prompt->isVisible(); }, 60000));
        // Set only after both waits succeeded; a failed ASSERT in the lambda leaves just the
        // lambda, and the check below then reports it.
        seen = true;
        brim::test::UserClick(clean->ButtonCancel(), Qt::LeftButton);
    });
    brim::test::UserClick(dlg.Btn_SystemBackupClean, Qt::LeftButton);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(QApplication::activeModalWidget());
}

} // namespace
