// The view commands on an open project: page rotation, the preview command
// and the options dialog opened from the window.
#include "app/FormAppSetting.h"
#include "MainWindowFixture.h"
#include "app/FormMain.h"
#include "app/FormNewProject2.h"
#include "app/FrameStartup.h"
#include "app/UPreviewControllerIntf.h"
#include "components/basic/UBrimBasicComs.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorker.h"
#include "libs/vxcoms/VXControls.h"
#include "options/UBrimLakeOptions.h"
#include "navigation/FrameProjectPanel.h"
#include "navigation/UBrimProjectTree.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UProjectManager.h"
#include "support/UserInput.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/pages/UProjectManagerFactory.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "properties/UBrimPropConsts.h"
#include "support/TestSupport.h"
#include "vx/VxTestUtil.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Runs the view commands of a real main window and reads the outcome from the page worker, the
// page tree or the start page. A test first gets a project, from a file made by the fixture or
// through the start page's own button, and then triggers an action or clicks as a user would.
// Where a command opens a modal dialog, the code that answers it is registered beforehand, because
// the triggering call does not come back until that dialog is closed. The window is shown in
// SetUp, since the tests check visibility and focus.
class MainWindowPageTest : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ShowWindow();
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        // The empty factory goes in only after the base teardown, so the registration does not
        // change while the fixture is still taking things down.
        RegisterPreviewControllerFactory({});
    }
};

TEST_F(MainWindowPageTest, OnlyAnEmptyMobilePageRotates)
{
    const QString file = NewProject(QStringLiteral("Phone.bl"), {QStringLiteral("--platform"), QStringLiteral("mobile")});
    ASSERT_FALSE(file.isEmpty());
    ASSERT_TRUE(Window->OpenProjectFromFile(file, false));
    // Passes both when there is no start page and when there is one that is hidden.
    EXPECT_FALSE(Window->StartupFrame() && Window->StartupFrame()->isVisible());
    TBrimPageWorker *w = Window->PageWorker();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->ProjectParams().BrimPlatform, MtMobile);
    ASSERT_EQ(w->ScreenOrientation(), MoPortrait);
    // Two turns bring the page back to portrait, so the portrait check after the button is
    // inserted can tell a refused turn from a completed one.
    Window->Action(QStringLiteral("Act_ChangeScreenOrint"))->trigger();
    EXPECT_EQ(w->ScreenOrientation(), MoLandscape);
    Window->Action(QStringLiteral("Act_ChangeScreenOrint"))->trigger();
    EXPECT_EQ(w->ScreenOrientation(), MoPortrait);

    ASSERT_NE(Window->InsertComFromLibrary(QStringLiteral("Button"), true, 0, 0), nullptr);
    QString alert;
    // The handler must be in place before the third trigger. It joins the text of all labels, so
    // the check does not depend on which label holds the message, and Return closes the alert so
    // that the trigger can end.
    vxtest::WhenModal([&alert](QWidget *d) {
        for (QLabel *l : d->findChildren<QLabel *>())
            alert += l->text();
        QTest::keyClick(d, Qt::Key_Return);
    });
    Window->Action(QStringLiteral("Act_ChangeScreenOrint"))->trigger();
    EXPECT_EQ(w->ScreenOrientation(), MoPortrait);
    EXPECT_TRUE(alert.contains(MessageStrs[msgMainRotateToLandscape])) << alert.toStdString();
}

// The new-page button gives each new page the default title, followed by a
// number where a page beside it already has that title; a title typed with
// blanks around it is kept without them.
TEST_F(MainWindowPageTest, NewPagesTakeTheDefaultTitleMadeUniqueAndTypedTitlesLoseTheirBlanks)
{
    const QString file = NewProject(QStringLiteral("Titles.bl"));
    ASSERT_FALSE(file.isEmpty());
    ASSERT_TRUE(Window->OpenProjectFromFile(file, false));
    TBrimProjectTree *tree = Window->MainProjectPanel()->findChild<TBrimProjectTree *>();
    ASSERT_NE(tree, nullptr);
    TBrimDocument *doc = Window->ProjectManager()->Document();
    QWidget *add = Window->MainProjectPanel()->Btn_NewPage;
    // Finds the title editor by visibility and focus and looks it up anew on each call, so no
    // pointer is kept from one round to the next. Null means that no title is being edited; the
    // loop waits for both states.
    const auto renameEditor = [tree]() -> QLineEdit * {
        for (QLineEdit *edit : tree->findChildren<QLineEdit *>())
            if (edit->isVisible() && edit->hasFocus())
                return edit;
        return nullptr;
    };
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(QTest::qWaitFor([add] { return add->isVisible() && add->isEnabled(); }, 60000));
        brim::test::UserClick(add, Qt::LeftButton, {}, add->rect().center());
        // The project starts with one page, so rounds 1, 2 and 3 must end with 2, 3 and 4 pages.
        ASSERT_TRUE(QTest::qWaitFor([doc, i] { return doc->GetAllPageCount() == 1 + i; }, 60000));
        // The new page's title is offered for editing.
        ASSERT_TRUE(QTest::qWaitFor([&] { return renameEditor() != nullptr; }, 60000));
        QLineEdit *edit = renameEditor();
        // Rounds 1 and 2 leave the editor with Escape and so keep the offered titles, "Page" and
        // "Page1". Round 3 types a title of its own.
        if (i < 3) {
            QTest::keyClick(edit, Qt::Key_Escape);
        } else {
            // Selecting everything makes the typed text replace the offered title instead of being
            // added to it.
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("  Spaced  "));
            QTest::keyClick(edit, Qt::Key_Return);
        }
        // The next round must not begin while this editor is open, or renameEditor would return
        // the old one for the new page.
        ASSERT_TRUE(QTest::qWaitFor([&] { return renameEditor() == nullptr; }, 60000));
    }
    TBrimTreeViewItem *root = tree->FindTreeViewItem(doc->MainModule());
    ASSERT_NE(root, nullptr);
    const QStringList expected{QStringLiteral("Home"), QStringLiteral("Page"), QStringLiteral("Page1"),
                               QStringLiteral("Spaced")};
    const auto shown = [root] {
        QStringList texts;
        for (TBrimTreeViewItem *item : root->Items())
            texts << item->Text();
        return texts;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == expected; }, 60000)) << shown().join(u'|').toStdString();
}

TEST_F(MainWindowPageTest, OptionsDialogWorksOnTheOpenEditor)
{
    const QString file = NewProject(QStringLiteral("Options.bl"), {QStringLiteral("--platform"), QStringLiteral("mobile")});
    ASSERT_TRUE(Window->OpenProjectFromFile(file, false));
    TBrimPageWorker *w = Window->PageWorker();
    ASSERT_NE(w, nullptr);
    bool shellShown = false;
    vxtest::WhenModal([&shellShown](QWidget *d) {
        auto *dlg = qobject_cast<TFrmAppSetting *>(d);
        ASSERT_NE(dlg, nullptr);
        // isHidden asks whether the frame itself was hidden, so the answer does not depend on
        // whether its parents are on screen.
        shellShown = !dlg->Lay_ShellFrame2->isHidden();
        dlg->Chk_Page_ShowGrid->setChecked(true);
        // The dialog ends with result 0, and the grid is still expected to be on in the open
        // editor afterwards.
        dlg->done(0);
    });
    Window->Action(QStringLiteral("Act_Display_Setting"))->trigger();
    EXPECT_TRUE(shellShown); // a phone project has a device frame
    EXPECT_TRUE(w->Params()->IsShowGrid());
    // The grid was switched on in the application's options, which do not belong to this window,
    // so the defaults are put back.
    GetAppOption()->RestoreDefaultOption(opRestoreDefault);
}

TEST_F(MainWindowPageTest, StartPageButtonsReachTheProjectLife)
{
    ASSERT_NE(Window->StartupFrame(), nullptr);
    ASSERT_TRUE(Window->StartupFrame()->isVisible());
    // Starts as the other project type, so ptTeamProject can only have come from the dialog.
    TBrimProjectType asked = ptPersonalProject;
    int dialogs = 0;
    Window->OnNewProjectDialog = [&](QDialog *d) {
        auto *dlg = qobject_cast<TFrm_NewProject2 *>(d);
        if (dlg) {
            ++dialogs;
            asked = dlg->ProjectType();
        }
        // Cancelling leaves no project open, so the start page is still there for the second half
        // of the test.
        return int(mrCancel);
    };
    Window->StartupFrame()->SelectTab(1);
    Window->StartupFrame()->Btn_NewCollaboration->click();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(asked, ptTeamProject);
    // A created project takes the start page's place; closing brings it back.
    Window->OnNewProjectDialog = [](QDialog *) { return int(mrOk); };
    Window->StartupFrame()->SelectTab(0);
    Window->StartupFrame()->Btn_NewPersonal->click();
    ASSERT_NE(Window->PageWorker(), nullptr);
    EXPECT_FALSE(Window->StartupFrame()->isVisible());
    EXPECT_TRUE(Window->CloseProject(false));
    EXPECT_TRUE(Window->StartupFrame()->isVisible());
}

} // namespace
