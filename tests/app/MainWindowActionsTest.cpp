// The main window's own actions and keys: the component shortcut set that is
// switched while text fields have the focus, the actions this version cannot
// run yet, the idle update without a project, and the suspension of the
// action list.
#include "app/FormMain.h"
#include "app/UMainFeatures.h"
#include "libs/vxlib/kit/UAppStatus.h"
#include "libs/vxlib/kit/VxAction.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/pages/UProjectManagerFactory.h"
#include "support/TestSupport.h"

#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QApplication>
#include <gtest/gtest.h>

namespace {

class MainWindowActionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        ASSERT_TRUE(LanguageManager->SwitchLanguage(QStringLiteral("en-US")));
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        Window = std::make_unique<TFrm_Main>();
    }
    void TearDown() override { Window.reset(); }
    TAcrossAction *A(const char *AName) const { return Window->Action(QLatin1String(AName)); }
    std::unique_ptr<TFrm_Main> Window;
};

TEST_F(MainWindowActionsTest, EveryActionOfTheShortcutSetExistsWithItsKeys)
{
    for (const QString &name : TFrm_Main::ComShortcutSet()) {
        if (name == QLatin1String("Act_DisplayGrid") || name == QLatin1String("Act_AlignGrid"))
            continue; // view actions, made with the view's own actions
        EXPECT_TRUE(Window->Action(name)) << name.toStdString();
    }
    const std::pair<const char *, const char *> keys[] = {
        {"Act_MoveComLeft", "Left"},          {"Act_MoveComSnapGridUp", "Shift+Up"},
        {"Act_SizeComByOnePixelDown", "Alt+Down"}, {"Act_SetComSizeLarge", "Ctrl+]"},
        {"Act_ComSpaceVert", "Ctrl+Shift+U"}, {"Act_TextComBold", "Ctrl+B"},
        {"Act_PasteStyle", "Ctrl+Shift+V"},   {"Act_UnSelAllCom", "Ctrl+Shift+A"},
        {"Act_DeleteCom", "Del"},
    };
    for (const auto &[name, key] : keys) {
        EXPECT_EQ(A(name)->WinShortCut(), QKeySequence(QLatin1String(key))) << name;
    }
}

TEST_F(MainWindowActionsTest, ShortcutSetSwitchesAsAWholeExceptTheHarmlessFour)
{
    Window->DisableComShortcuts();
    for (const QString &name : TFrm_Main::ComShortcutSet()) {
        TAcrossAction *a = Window->Action(name);
        if (!a)
            continue;
        const bool kept = name == QLatin1String("Act_PasteCom") || name == QLatin1String("Act_SelAllCom") ||
                          name == QLatin1String("Act_DisplayGrid") || name == QLatin1String("Act_AlignGrid");
        EXPECT_EQ(a->IsUseShortCut(), kept) << name.toStdString();
        EXPECT_EQ(a->shortcut().isEmpty(), !kept) << name.toStdString();
    }
    Window->DisableAllComShortcuts();
    for (const QString &name : TFrm_Main::ComShortcutSet())
        if (TAcrossAction *a = Window->Action(name)) {
            EXPECT_FALSE(a->IsUseShortCut()) << name.toStdString();
        }
    // Actions outside the set keep their keys.
    EXPECT_TRUE(A("Act_ProjectSave")->IsUseShortCut());
    EXPECT_EQ(A("Act_ProjectSave")->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));

    // Without an open project nothing switches them on again.
    Window->EnableComShortcuts();
    EXPECT_FALSE(A("Act_DeleteCom")->IsUseShortCut());
}

TEST_F(MainWindowActionsTest, FocusInATextFieldTakesAllComponentKeys)
{
    Window->show();
    QApplication::setActiveWindow(Window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    auto *edit = new QLineEdit(Window.get());
    edit->show();
    edit->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    EXPECT_FALSE(A("Act_PasteCom")->IsUseShortCut());
    EXPECT_FALSE(A("Act_SelAllCom")->IsUseShortCut());
    EXPECT_FALSE(A("Act_DeleteCom")->IsUseShortCut());
}

TEST_F(MainWindowActionsTest, UnavailableActionsStayOffWithTheirHint)
{
    Window->ActionListUpdate();
    // The commands once left out are built now: none is off with the "not available" hint.
    for (const char *name : {"Act_ShowPropWindow", "Act_EnterpriseTeam", "Act_CloudProjectHelp", "Act_ImportSketch"})
        EXPECT_NE(A(name)->toolTip(), MainFeatureNotAvailableHint()) << name;
    // Without a project there is nothing to sync.
    EXPECT_FALSE(A("Act_CloudProjectSync")->isEnabled());
}

TEST_F(MainWindowActionsTest, IdleUpdateWithoutAProject)
{
    Window->ActionListUpdate();
    EXPECT_TRUE(A("Act_ProjectNew")->isEnabled());
    EXPECT_FALSE(A("Act_Undo")->isEnabled());
    EXPECT_FALSE(A("Act_Redo")->isEnabled());
    EXPECT_FALSE(A("Act_SelAllCom")->isEnabled());
    EXPECT_FALSE(A("Act_PasteCom")->isEnabled());
    EXPECT_FALSE(A("Act_PrintCurrentPage")->isEnabled());
    EXPECT_FALSE(A("Act_ExportImages")->isEnabled()) << "nothing to export without a project";
    EXPECT_FALSE(A("Act_ProjectClose")->isVisible());
    EXPECT_FALSE(A("Act_PasteCom")->isVisible());
    EXPECT_FALSE(A("Act_ProjectSave")->isEnabled());
    EXPECT_FALSE(A("Act_Group")->isVisible());
    EXPECT_FALSE(A("Act_EditGroup")->isVisible());
}

TEST_F(MainWindowActionsTest, BusyApplicationSuspendsTheActionList)
{
    EXPECT_FALSE(Window->IsActionListSuspended());
    AppStatusManager()->SetAppStatus(TBrimAppStatus::asExporting);
    EXPECT_TRUE(Window->IsActionListSuspended());
    // A suspended list runs no update: a rule's change does not show.
    A("Act_ProjectNew")->setEnabled(false);
    Window->ActionListUpdate();
    EXPECT_FALSE(A("Act_ProjectNew")->isEnabled());
    // Shortcuts do not fire either.
    int fired = 0;
    QObject::connect(A("Act_ProjectNew"), &QAction::triggered, [&fired] { ++fired; });
    QShortcutEvent shortcut(QKeySequence(QStringLiteral("Ctrl+Shift+N")), 0);
    QApplication::sendEvent(A("Act_ProjectNew"), &shortcut);
    EXPECT_EQ(fired, 0);
    AppStatusManager()->RestoreAppStatus(TBrimAppStatus::asExporting);
    EXPECT_FALSE(Window->IsActionListSuspended());
    Window->ActionListUpdate();
    EXPECT_TRUE(A("Act_ProjectNew")->isEnabled());
}

TEST_F(MainWindowActionsTest, ADialogOfTheWindowHoldsTheCommandsWhileItShows)
{
    auto *dialog = new QDialog(Window.get());
    EXPECT_FALSE(Window->IsActionListSuspended());
    dialog->show();
    EXPECT_TRUE(Window->IsActionListSuspended());
    Window->ActionListUpdate(); // no update while it shows
    delete dialog;
    EXPECT_FALSE(Window->IsActionListSuspended());
}

// A question without a parent (as the page tree asks before a delete) holds
// the commands too, and gives them back when it goes, even when nobody hands
// the window the keyboard again.
TEST_F(MainWindowActionsTest, AModalQuestionWithoutAParentGivesTheCommandsBack)
{
    auto *question = new QDialog;
    question->setModal(true);
    question->show();
    Window->ActionListUpdate();
    EXPECT_TRUE(Window->IsActionListSuspended());
    QApplication::setActiveWindow(nullptr);
    delete question;
    EXPECT_TRUE(QTest::qWaitFor([this] { return !Window->IsActionListSuspended(); }, 60000));
}

TEST_F(MainWindowActionsTest, SaveIsOnAgainAfterItRan)
{
    // No project: the save does nothing, but the action comes back on.
    A("Act_ProjectSave")->setEnabled(true);
    A("Act_ProjectSave")->trigger();
    EXPECT_TRUE(A("Act_ProjectSave")->isEnabled());
    EXPECT_TRUE(Window->Control(QStringLiteral("Btn_Save"))->isEnabled());
}

} // namespace
