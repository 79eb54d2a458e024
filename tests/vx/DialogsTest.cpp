// The dialog base (buttons, keys, sizes, close rules) and the message boxes.
#include "VxTestUtil.h"
#include "dialogs/FormConfirmDlg.h"
#include "dialogs/FormMemStrInput.h"
#include "dialogs/FormPromptAgain.h"
#include "dialogs/UAlert.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxlib/kit/UFormMessages.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/language/UMessageID.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using vxtest::WhenModal;
using BT = TDialogButtonType;

// Checks how dialogs close, which result they give, how they lay out their buttons and what they
// announce. The message box calls and exec block, so each case first registers an action with
// WhenModal, which runs once the dialog is up and has to close it, or the call would not return.
// Results follow one numbering throughout: 1 for OK, 2 for Cancel, 6 for Yes, 7 for No and 0 for
// the window's close button. Expectations inside the action see the live dialog; those after the
// call see the returned value and the static TAlert::ModalResult.
struct KeyCase
{
    const char *name;
    // Held as a function so that the box opens in the test body, not while the parameter list is
    // being built.
    std::function<int()> show;
    Qt::Key key;
    int expected;
};

// Lets gtest print the case name instead of the bytes of the struct.
void PrintTo(const KeyCase &c, std::ostream *os) { *os << c.name; }

class AlertKeys : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P(AlertKeys, KeyGivesResult)
{
    const KeyCase &c = GetParam();
    const Qt::Key key = c.key;
    // Must be registered before show blocks. The key goes to the focused child, as a user's would,
    // or to the dialog when nothing has focus.
    WhenModal([key](QWidget *w) { QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, key); });
    EXPECT_EQ(c.show(), c.expected);
    EXPECT_EQ(TAlert::ModalResult, c.expected);
    EXPECT_EQ(TAlert::CancelResult, 0);
}

// Keys do not always match the button of the same meaning. Return in a Yes/No box gives 1, while
// clicking Yes gives 6. Escape gives 7 from YesNo and 1 from Ok, yet the same Yes and No buttons
// opened through Show give the plain 2.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, AlertKeys,
    ::testing::Values(KeyCase{"YesNoEscape", [] { return TAlert::YesNo(QStringLiteral("Sure?")); }, Qt::Key_Escape, 7},
                      KeyCase{"YesNoReturn", [] { return TAlert::YesNo(QStringLiteral("Sure?")); }, Qt::Key_Return, 1},
                      KeyCase{"OkEscape", [] { return TAlert::Ok(QStringLiteral("Done")); }, Qt::Key_Escape, 1},
                      KeyCase{"OkReturn", [] { return TAlert::Ok(QStringLiteral("Done")); }, Qt::Key_Return, 1},
                      KeyCase{"YesNoCancelEscape", [] { return TAlert::YesNoCanel(QStringLiteral("Save?")); },
                              Qt::Key_Escape, 2},
                      KeyCase{"OkCancelEscape", [] { return TAlert::OkCanel(QStringLiteral("Go?")); }, Qt::Key_Escape,
                              2},
                      KeyCase{"OkCancelEnter", [] { return TAlert::OkCanel(QStringLiteral("Go?")); }, Qt::Key_Enter,
                              1},
                      KeyCase{"ShowNoReplacement",
                              [] { return TAlert::Show({BT::BtYes, BT::BtNo}, QStringLiteral("x")); }, Qt::Key_Escape,
                              2}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Dialogs, ButtonsCloseWithTheirResults)
{
    struct Case
    {
        QString button;
        int result;
    };
    for (const Case &c : {Case{QStringLiteral("BtnYes"), 6}, Case{QStringLiteral("BtnNo"), 7},
                          Case{QStringLiteral("BtnCancel"), 2}}) {
        // Buttons are looked up by object name, so renaming one in the dialog breaks this lookup.
        // The case is captured by value because the action runs later.
        WhenModal([c](QWidget *w) { QTest::mouseClick(w->findChild<QPushButton *>(c.button), Qt::LeftButton); });
        EXPECT_EQ(TAlert::YesNoCanel(QStringLiteral("Save?")), c.result) << c.button.toStdString();
    }
}

// The close button is told apart from Escape: in the same Yes/No box Escape answers 7, the close
// button 0.
TEST(Dialogs, CloseButtonGivesZero)
{
    WhenModal([](QWidget *w) {
        QTest::mouseClick(w->findChild<TVXSpeedButton *>(QStringLiteral("BtnCloseWin")), Qt::LeftButton);
    });
    EXPECT_EQ(TAlert::YesNo(QStringLiteral("Sure?")), 0);
}

TEST(Dialogs, FormCanCloseBlocksClosing)
{
    TFrm_ConfirmDlg dlg;
    dlg.ConfigDlg({BT::BtOk}, QStringLiteral("x"), QStringLiteral("t"));
    int seen = -1;
    WhenModal([&](QWidget *w) {
        auto *d = static_cast<TFrm_ConfirmDlg *>(w);
        // Blocking covers both ways out: the close button is disabled and Escape is ignored until
        // closing is allowed again.
        d->SetFormCanClose(false);
        EXPECT_FALSE(d->BtnCloseWin()->isEnabled());
        QTest::keyClick(d, Qt::Key_Escape);
        EXPECT_TRUE(d->isVisible());
        d->SetFormCanClose(true);
        QTest::keyClick(d, Qt::Key_Escape);
    });
    seen = dlg.exec();
    // Even with only an OK button, Escape on the dialog itself gives 2; it is TAlert::Ok that
    // reports 1 for it.
    EXPECT_EQ(seen, 2);
}

TEST(Dialogs, ButtonArrangement)
{
    TFrm_ConfirmDlg dlg;
    dlg.ConfigDlg({BT::BtOk}, QStringLiteral("x"), QStringLiteral("t"));
    EXPECT_EQ(dlg.ButtonOK()->width(), 86);
    // The dialog is not shown yet, so isVisible would be false for each button; isVisibleTo asks
    // whether it would appear along with the dialog.
    EXPECT_TRUE(dlg.ButtonOK()->isVisibleTo(&dlg));
    EXPECT_FALSE(dlg.ButtonYes()->isVisibleTo(&dlg));
    EXPECT_EQ(dlg.ButtonRow()->width(), 86); // no right margin

    // A second ConfigDlg on the same dialog replaces the button set, so the dialog can be
    // reconfigured.
    dlg.ConfigDlg({BT::BtYes, BT::BtNo, BT::BtCancel}, QStringLiteral("x"), QStringLiteral("t"));
    // Positions are only meaningful once the layout has run, which showing the dialog brings
    // about.
    dlg.show();
    // From the right: Cancel, then Yes; No on the left.
    EXPECT_GT(dlg.ButtonCancel()->x(), dlg.ButtonYes()->x());
    EXPECT_GT(dlg.ButtonYes()->x(), dlg.ButtonNo()->x());
    EXPECT_EQ(dlg.ButtonYes()->width(), 66);
    EXPECT_EQ(dlg.ButtonNo()->width(), 86);
}

// SetFormSize takes the content size. The window adds 72 to the width and 124 to the height: 400 x
// 100 becomes 472 x 224.
TEST(Dialogs, FormSizeAddsMarginsAndBottomBar)
{
    TFrm_ConfirmDlg dlg; // design size 500 x 200 taken once
    EXPECT_EQ(dlg.size(), QSize(572, 324));
    dlg.SetFormSize(400, 100);
    EXPECT_EQ(dlg.size(), QSize(472, 224));

    TFrm_ConfirmDlg bare;
    bare.ConfigDlg({}, QStringLiteral("x"), QStringLiteral("t"));
    EXPECT_FALSE(bare.BottomBar()->isVisibleTo(&bare));
    bare.SetFormHeight(100);
    // With no buttons the bottom bar is hidden and its 50 pixels go: 100 + 74 instead of 100 +
    // 124.
    EXPECT_EQ(bare.height(), 174);
}

// Input is reported twice over, through the application-wide message hub and through hooks on the
// dialog's own UI manager.
TEST(Dialogs, KeysAndClicksAreAnnounced)
{
    TFrm_ConfirmDlg dlg;
    dlg.ConfigDlg({BT::BtOk, BT::BtCancel}, QStringLiteral("x"), QStringLiteral("t"));
    QSignalSpy keys(FormMessages(), &TFormMessageHub::FormKeyDown);
    QSignalSpy downs(FormMessages(), &TFormMessageHub::FormMouseDown);
    int hooked = 0;
    dlg.FormUIManager()->HookMouseDown(
        TMouseEvent(&hooked, 1, [&](QObject *, Qt::MouseButton, Qt::KeyboardModifiers, float, float) { ++hooked; }),
        false, false, false);
    WhenModal([](QWidget *w) {
        QTest::keyClick(w, Qt::Key_A);
        // The press lands on a child label, not on the dialog, and must still be announced exactly
        // once by each route.
        QTest::mouseClick(w->findChild<QLabel *>(), Qt::LeftButton);
        QTest::keyClick(w, Qt::Key_Escape);
    });
    dlg.exec();
    // A lower bound, for A and Escape; the press count below is exact.
    EXPECT_GE(keys.count(), 2);
    EXPECT_EQ(downs.count(), 1);
    EXPECT_EQ(hooked, 1);
}

// OK stays disabled until the whole word is typed, and Return follows the same rule, so the
// keyboard can't bypass the check.
TEST(Dialogs, ConfirmWordIsMatchedWithoutRegardToCase)
{
    WhenModal([](QWidget *w) {
        auto *dlg = static_cast<TFrm_Input *>(w);
        EXPECT_FALSE(dlg->ButtonOK()->isEnabled());
        QTest::keyClicks(dlg->Edit, QStringLiteral("DeLe"));
        EXPECT_FALSE(dlg->ButtonOK()->isEnabled());
        QTest::keyClick(dlg->Edit, Qt::Key_Return); // OK not possible yet: Return does nothing
        EXPECT_TRUE(dlg->isVisible());
        QTest::keyClicks(dlg->Edit, QStringLiteral("TE"));
        EXPECT_TRUE(dlg->ButtonOK()->isEnabled());
        QTest::mouseClick(dlg->ButtonOK(), Qt::LeftButton);
    });
    // The text comes back as typed, DeLeTE, not in the spelling of the word it was matched with.
    EXPECT_EQ(TAlert::InputText(QString(), QStringLiteral("Type delete"), QStringLiteral("delete"), QString()),
              QStringLiteral("DeLeTE"));
    EXPECT_EQ(TAlert::ModalResult, 1);
}

// Both conditions must hold: the text matches and the dialog is confirmed. The third case types
// the right word but cancels, so it gives false.
TEST(Dialogs, CheckInputTrimsAndIgnoresCase)
{
    struct Case
    {
        QString typed;
        Qt::Key close;
        bool expected;
    };
    for (const Case &c : {Case{QStringLiteral("mine"), Qt::Key_Return, true},
                          Case{QStringLiteral("MINE"), Qt::Key_Return, true},
                          Case{QStringLiteral("mine"), Qt::Key_Escape, false}}) {
        WhenModal([c](QWidget *w) {
            auto *dlg = static_cast<TFrm_Input *>(w);
            QTest::keyClicks(dlg->Edit, c.typed);
            QTest::keyClick(dlg->Edit, c.close);
        });
        // The blanks around Mine are on the expected side, so that side is trimmed before the
        // comparison.
        EXPECT_EQ(TAlert::CheckInput(QString(), QStringLiteral("label"), QStringLiteral(" Mine ")), c.expected)
            << c.typed.toStdString();
    }
}

// A cancelled input still returns the edited text, so a caller has to look at TAlert::ModalResult
// to tell cancel from OK.
TEST(Dialogs, InputTextReturnsTheTextWhateverTheButton)
{
    WhenModal([](QWidget *w) {
        auto *dlg = static_cast<TFrm_Input *>(w);
        EXPECT_EQ(dlg->Title(), QStringLiteral("Rename"));
        EXPECT_EQ(dlg->Text1->height(), 60); // three lines
        // Puts the cursor behind the preset ab, so that x is appended and replaces nothing.
        QTest::keyClick(dlg->Edit, Qt::Key_End);
        QTest::keyClick(dlg->Edit, Qt::Key_X);
        QTest::keyClick(dlg->Edit, Qt::Key_Escape);
    });
    EXPECT_EQ(TAlert::InputText(false, QStringLiteral("ab"), QStringLiteral("one\r\ntwo\r\nthree"),
                                QStringLiteral("Rename")),
              QStringLiteral("abx"));
    EXPECT_EQ(TAlert::ModalResult, 2);
}

// The flag is passed in and written back: ticking the box turns it off. An unticked box leaves it
// alone, as the third case shows, where false stays false and is not set to true.
TEST(Dialogs, PromptAgainReturnsTheFlag)
{
    struct Case
    {
        bool start;
        bool toggle;
        bool expected;
    };
    for (const Case &c : {Case{true, false, true}, Case{true, true, false}, Case{false, false, false}}) {
        WhenModal([c](QWidget *w) {
            auto *dlg = static_cast<TFrm_PromptAgain *>(w);
            // The box starts unticked whatever the incoming flag, even when that is already false.
            EXPECT_FALSE(dlg->CheckBox()->isChecked());
            EXPECT_EQ(dlg->Title(), QStringLiteral("Prompt"));
            if (c.toggle)
                dlg->CheckBox()->click();
            QTest::keyClick(dlg, Qt::Key_Return);
        });
        // A copy, because PromptAgain writes to it and the case is const.
        bool flag = c.start;
        EXPECT_EQ(TAlert::PromptAgain({BT::BtOk}, QStringLiteral("Hello"), flag), 1);
        EXPECT_EQ(flag, c.expected);
    }
}

TEST(Dialogs, LanguageSwitchRenamesTheButtons)
{
    TFrm_PromptAgain dlg;
    dlg.ConfigDlg({BT::BtOk, BT::BtCancel});
    EXPECT_EQ(dlg.ButtonOK()->text(), QStringLiteral("OK"));
    const TBrimMessageStrs saved = MessageStrs;
    MessageStrs[msgOK] = QStringLiteral("Oui");
    MessageStrs[msgDontPromptAgain] = QStringLiteral("Plus jamais");
    Q_EMIT LanguageManager->LanguageChanged();
    // The buttons took their texts during the emit, so the global table can go back at once and no
    // later case sees the changed strings.
    MessageStrs = saved;
    EXPECT_EQ(dlg.ButtonOK()->text(), QStringLiteral("Oui"));
    EXPECT_EQ(dlg.CheckBox()->text(), QStringLiteral("Plus jamais"));
    // Its string was not changed, so the refresh must set the same text again.
    EXPECT_EQ(dlg.ButtonCancel()->text(), QStringLiteral("Cancel"));
}

} // namespace
