// The options dialog as a user reaches it: the settings button of the window's
// status bar, clicks on its pages and boxes, minutes typed into the backup
// field; each control writes its option at once and the open editor follows.
#include "MainWindowFixture.h"
#include "app/FormAppSetting.h"
#include "app/FormMain.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "dialogs/UDialogForm.h"
#include "editor/UBrimPageWorker.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxcoms/VxNumbers.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBackupManager.h"
#include "pcommon/pages/UProjectManager.h"
#include "support/UserInput.h"
#include "vx/VxTestUtil.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh window with a mobile project open and the application options at their
// defaults. A test hands its steps to WithOptions, which opens the dialog, runs them and closes
// it; ShowPage and Tick are the clicks used inside those steps. Effects are read from three
// places: the options object, the dialog's own controls and the open editor through Worker.
class MainWindowOptions : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The options object is shared through GetAppOption, so it is reset before the project
        // opens. The tests count on known starting values, such as 10 backup minutes and an
        // unticked grid.
        GetAppOption()->RestoreDefaultOption(opRestoreDefault);
        ShowWindow();
        Worker = OpenNewProject(QStringLiteral("Options.bl"), {QStringLiteral("--platform"), QStringLiteral("mobile")});
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests use Worker
        // without checking it again.
        ASSERT_NE(Worker, nullptr);
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        // Reset once more after the window is gone, so that ticked boxes and typed minutes do not
        // carry over into later tests of the same process.
        GetAppOption()->RestoreDefaultOption(opRestoreDefault);
    }

    // A click on the status bar's settings button; ASteps run in the dialog,
    // which is then closed with its "Close" button.
    void WithOptions(const std::function<void(TFrmAppSetting *)> &ASteps)
    {
        bool ran = false;
        // Registered before the button is clicked, since the handler has to be waiting when the
        // dialog comes up. The handler writes to the local flag by reference, while the steps are
        // copied into it.
        vxtest::WhenModal([&ran, ASteps](QWidget *AModal) {
            auto *dlg = qobject_cast<TFrmAppSetting *>(AModal);
            if (!dlg) {
                ADD_FAILURE() << "the settings button opened no options dialog";
                if (auto *d = qobject_cast<QDialog *>(AModal))
                    d->reject();
                return;
            }
            // A failed ASSERT inside the steps returns from the steps alone, so the dialog is
            // still closed below and the flag is still set.
            ASteps(dlg);
            ran = true;
            if (!brim::test::UserClick(dlg->Btn_Close, Qt::LeftButton)) {
                ADD_FAILURE() << "\"Close\" cannot be clicked";
                // The dialog is modal, so it has to be ended some other way when the click fails,
                // or the window behind it would stay blocked.
                dlg->reject();
            }
        });
        QWidget *button = Window->Control(QStringLiteral("Btn_Setting"));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(brim::test::UserClick(button, Qt::LeftButton));
        // Both conditions matter: the flag shows that the steps were run, and the absence of a
        // modal widget shows that the main window takes input again.
        ASSERT_TRUE(QTest::qWaitFor([&ran] { return ran && !QApplication::activeModalWidget(); }, 60000));
    }
    // The enum value is used directly as the row in the page list, so the order of TSettingType
    // must match the order of the list's items.
    static void ShowPage(TFrmAppSetting *ADlg, TSettingType APage)
    {
        QListWidget *pages = ADlg->Lst_Control;
        // visualItemRect gives viewport coordinates, so the click is sent to the viewport and not
        // to the list widget.
        ASSERT_TRUE(brim::test::UserClick(pages->viewport(), Qt::LeftButton, {},
                                          pages->visualItemRect(pages->item(APage)).center()));
    }
    static void Tick(QAbstractButton *ABox)
    {
        // Six pixels from the left edge, at half height, lies on the box itself; the centre of a
        // wide check box may fall beyond its caption. The click toggles, so callers must know the
        // state beforehand.
        ASSERT_TRUE(brim::test::UserClick(ABox, Qt::LeftButton, {}, QPoint(6, ABox->height() / 2)))
            << ABox->objectName().toStdString();
    }

    TBrimPageWorker *Worker = nullptr;
};

// The minutes field takes what the user types, corrected into 5 to 60, and
// the running project's backups follow.
TEST_F(MainWindowOptions, BackupMinutesTypedAreKeptWithinFiveToSixty)
{
    TBackupManager *backups = Window->ProjectManager()->BackupManager();
    ASSERT_NE(backups, nullptr);
    // The rows run in order on one field, and the empty row depends on the one before it: "007" is
    // stored as 7, and empty input then leaves that 7 in place. "61" is lowered to 60 and "4"
    // raised to 5.
    struct Row
    {
        const char *Typed;
        int Stored;
    } rows[] = {{"25", 25}, {"61", 60}, {"4", 5}, {"007", 7}, {"", 7}, {"60", 60}};
    WithOptions([&](TFrmAppSetting *d) {
        ShowPage(d, StSystem);
        TNumberEdit *edit = d->NumberEdit_BackupInternal;
        ASSERT_TRUE(QTest::qWaitFor([edit] { return edit->isVisible(); }, 60000));
        EXPECT_EQ(edit->text(), QStringLiteral("10"));
        for (const Row &r : rows) {
            // Into the field from elsewhere, as its text is then selected whole.
            ShowPage(d, StSystem);
            ASSERT_TRUE(brim::test::UserClick(edit, Qt::LeftButton));
            // Backspace clears the field only if the whole text is selected. Without this wait a
            // leftover digit could join the next input, turning "61" after "25" into "261".
            ASSERT_TRUE(QTest::qWaitFor([edit] { return edit->selectedText() == edit->text(); }, 60000));
            // Needed for the empty row, where no characters are typed afterwards and this key
            // alone empties the field.
            QTest::keyClick(edit, Qt::Key_Backspace);
            QTest::keyClicks(edit, QLatin1String(r.Typed));
            QTest::keyClick(edit, Qt::Key_Return);
            EXPECT_EQ(edit->text(), QString::number(r.Stored)) << r.Typed;
            EXPECT_EQ(GetAppOption()->Project.AutoBackupInternal, r.Stored) << r.Typed;
            // The option holds minutes and the backup manager milliseconds, so 25 becomes 1500000.
            EXPECT_EQ(backups->BackupInterval(), r.Stored * 60000) << r.Typed << " minutes in milliseconds";
        }
    });
}

// "Snap to grid" is usable only while "Show grid" is ticked; untick the grid
// and snapping goes off with it, in the options and in the open editor.
TEST_F(MainWindowOptions, SnapToGridFollowsShowGridAndTheEditorFollowsBoth)
{
    WithOptions([&](TFrmAppSetting *d) {
        // The dialog opens on this page, so no ShowPage call comes first.
        ASSERT_TRUE(d->Lay_Pages->isVisible());
        EXPECT_EQ(d->Chk_Page_ShowGrid->text(), QStringLiteral("Show grid"));
        EXPECT_EQ(d->Chk_Page_SnapToGrid->text(), QStringLiteral("Snap to grid"));
        EXPECT_FALSE(d->Chk_Page_SnapToGrid->isEnabled());
        Tick(d->Chk_Page_ShowGrid);
        ASSERT_TRUE(d->Chk_Page_SnapToGrid->isEnabled());
        Tick(d->Chk_Page_SnapToGrid);
        EXPECT_TRUE(GetAppOption()->Worker.IsShowGrid);
        EXPECT_TRUE(GetAppOption()->Worker.IsSnapToGrid);
        // Checked while the dialog is still open, which shows that the editor does not wait for
        // "Close".
        EXPECT_TRUE(Worker->Params()->IsShowGrid());
        EXPECT_TRUE(Worker->Params()->IsSnapToGrid());

        // A grid size chosen from the list's own items.
        QComboBox *sizes = d->Cmb_Page_GridSize;
        EXPECT_EQ(sizes->currentText(), QStringLiteral("10"));
        ASSERT_TRUE(brim::test::UserClick(sizes, Qt::LeftButton));
        QAbstractItemView *list = sizes->view();
        ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }, 60000));
        // Down the open list to "20", and Return.
        const int twenty = sizes->findText(QStringLiteral("20"));
        // Also fails when "20" is not in the list, as findText then returns -1. Past this point
        // the Down key is known to be the right direction.
        ASSERT_GT(twenty, sizes->currentIndex());
        for (int i = sizes->currentIndex(); i < twenty; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        // The open list has to be gone before the grid box is clicked again, as a popup would take
        // that click.
        ASSERT_TRUE(QTest::qWaitFor([list] { return !list->isVisible(); }, 60000));
        EXPECT_EQ(sizes->currentText(), QStringLiteral("20"));
        EXPECT_EQ(GetAppOption()->Worker.GridSize, 20);
        EXPECT_EQ(Worker->Params()->SnapGridSize(), 20);

        // The second click on the same box unticks it; the snap box is not touched, yet it must
        // end up both unticked and disabled.
        Tick(d->Chk_Page_ShowGrid);
        EXPECT_FALSE(d->Chk_Page_SnapToGrid->isChecked());
        EXPECT_FALSE(d->Chk_Page_SnapToGrid->isEnabled());
        EXPECT_FALSE(GetAppOption()->Worker.IsShowGrid);
        EXPECT_FALSE(GetAppOption()->Worker.IsSnapToGrid);
        EXPECT_FALSE(Worker->Params()->IsShowGrid());
        EXPECT_FALSE(Worker->Params()->IsSnapToGrid());
    });
}

// Ticking the component keys shows their legend; back on the canvas "b"
// places a button at the pointer.
TEST_F(MainWindowOptions, TheComponentKeysBoxShowsItsLegendAndSwitchesTheKeysOn)
{
    WithOptions([&](TFrmAppSetting *d) {
        QCheckBox *box = d->Chk_UseSinglLetterShortcut;
        EXPECT_EQ(box->text(), QStringLiteral("Enable shortcut keys of creating component"));
        EXPECT_FALSE(d->Lay_LetterShortcut->isVisible());
        Tick(box);
        ASSERT_TRUE(d->Lay_LetterShortcut->isVisible());
        QStringList legend;
        // The comparison below is sensitive to order, so it also fixes the order in which the
        // labels are found. Hidden labels are left out.
        for (QLabel *l : d->Lay_LetterShortcut->findChildren<QLabel *>())
            if (l->isVisible())
                legend << l->text();
        EXPECT_EQ(legend, (QStringList{QStringLiteral("Button: B"), QStringLiteral("Label: A"),
                                       QStringLiteral("Text area: T"), QStringLiteral("Shape: S"),
                                       QStringLiteral("Icon: C"), QStringLiteral("Image: E"),
                                       QStringLiteral("Textbox: R"), QStringLiteral("Line: X")}));
        EXPECT_TRUE(GetAppOption()->IsUseSingleLetterShortcut);
    });
    auto *view = qobject_cast<QGraphicsView *>(Window->PageWorkView());
    ASSERT_NE(view, nullptr);
    // Two steps: from page coordinates to the scene, then from the scene to viewport pixels.
    const QPoint at = view->mapFromScene(Worker->RootGroup()->LocalToAbsolute(QPointF(80, 120)));
    ASSERT_TRUE(brim::test::UserClick(view->viewport(), Qt::LeftButton, {}, at));
    // A key event carries no position, so the real cursor is moved to the spot, in global
    // coordinates.
    QCursor::setPos(view->viewport()->mapToGlobal(at));
    const int before = Worker->RootGroup()->Items().size();
    QTest::keyClick(view->viewport(), Qt::Key_B);
    // Fatal, because last() below needs a non-empty list and must refer to the component just
    // added.
    ASSERT_EQ(Worker->RootGroup()->Items().size(), before + 1);
    TBrimComponent *added = Worker->RootGroup()->Items().last();
    EXPECT_EQ(added->TypeID(), QStringLiteral("Button"));
    EXPECT_EQ(Worker->ActiveGroup()->SelItems(), QList<TBrimComponent *>{added});
}

// "Show component's link mark" unticked with a project open hides the marks
// in the editor, and the window's link-mark button follows the option.
TEST_F(MainWindowOptions, TheLinkMarkBoxSwitchesTheEditorAndTheWindowsButton)
{
    auto *button = qobject_cast<TVXSpeedButton *>(Window->Control(QStringLiteral("Btn_ShowComLinksFlag")));
    ASSERT_NE(button, nullptr);
    // The mark must be on at the start, since Tick toggles and would otherwise switch it on.
    ASSERT_TRUE(button->IsChecked());
    WithOptions([&](TFrmAppSetting *d) {
        EXPECT_EQ(d->Chk_ShowLinks->text(), QStringLiteral("Show component's link mark"));
        ASSERT_TRUE(d->Chk_ShowLinks->isChecked());
        Tick(d->Chk_ShowLinks);
        EXPECT_FALSE(GetAppOption()->Worker.IsShowComLinkFlag);
        EXPECT_FALSE(Worker->IsShowComLinkFlag());
        EXPECT_FALSE(button->IsChecked());
    });
    // Asked again after the dialog has closed, to show that closing does not bring the old state
    // back.
    EXPECT_FALSE(button->IsChecked());
}

// "Restore to default settings" asks first; Yes brings every control back to
// its default, No keeps what was chosen.
TEST_F(MainWindowOptions, RestoreToDefaultSettingsAsksAndYesBringsTheDefaultsBack)
{
    // "No" comes first and leaves the chosen values standing, so the second pass finds them
    // already set and the two conditions below skip the clicks, which would otherwise undo them.
    for (const bool yes : {false, true}) {
        WithOptions([&](TFrmAppSetting *d) {
            EXPECT_EQ(d->Lab_RestoreDefault->text(), QStringLiteral("Restore to default settings"));
            if (!d->Chk_Page_SelectComIntersect->isChecked())
                Tick(d->Chk_Page_SelectComIntersect);
            if (d->Chk_Page_SnapAlign->isChecked())
                Tick(d->Chk_Page_SnapAlign);
            ASSERT_TRUE(GetAppOption()->Worker.IsSelectComIntersect);
            ASSERT_FALSE(GetAppOption()->Worker.IsSnapAlign);
            QString asked;
            // A second handler, registered from within the steps of the first, answers the
            // question that opens on top of the options dialog.
            vxtest::WhenModal([&asked, yes](QWidget *AQuestion) {
                auto *q = qobject_cast<TFrmDialogBase *>(AQuestion);
                ASSERT_NE(q, nullptr);
                for (QLabel *l : q->findChildren<QLabel *>())
                    if (l->isVisible() && !l->text().isEmpty())
                        asked += l->text() + u'|';
                QPushButton *answer = yes ? q->ButtonYes() : q->ButtonNo();
                ASSERT_NE(answer, nullptr);
                brim::test::UserClick(answer, Qt::LeftButton);
            });
            ASSERT_TRUE(brim::test::UserClick(d->Lab_RestoreDefault, Qt::LeftButton));
            // The options dialog must be the active modal widget again before its controls are
            // read and WithOptions clicks "Close".
            ASSERT_TRUE(QTest::qWaitFor([d] { return QApplication::activeModalWidget() == d; }, 60000));
            EXPECT_TRUE(asked.contains(QStringLiteral("Sure to restore the default settings?"))) << asked.toStdString();
            // The chosen values are the opposite of the defaults, so one flag covers both answers:
            // after "No" intersect is true and align false, after "Yes" the reverse.
            EXPECT_EQ(GetAppOption()->Worker.IsSelectComIntersect, !yes);
            EXPECT_EQ(GetAppOption()->Worker.IsSnapAlign, yes);
            EXPECT_EQ(d->Chk_Page_SelectComIntersect->isChecked(), !yes);
            EXPECT_EQ(d->Chk_Page_SnapAlign->isChecked(), yes);
            EXPECT_EQ(Worker->Params()->IsSnapAlign(), yes);
        });
    }
}

} // namespace
