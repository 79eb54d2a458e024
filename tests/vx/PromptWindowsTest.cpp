// Toasts, callout prompts, the busy indicator, the overlay, page-name bubbles
// and the information panel.
#include "libs/vxlib/USysUtils.h"
#include "VxTestUtil.h"
#include "dialogs/FormConfirmDlg.h"
#include "dialogs/UAlert.h"
#include "libs/vxlib/kit/UPromptWindows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include "VxWait.h"

namespace {

// Shows the short-lived windows over a real, active main form and checks their place, text, timing
// and end. SetUp shows an 800 by 600 window, waits until it is active and then registers it with
// SetMainForm, which matters because the toast calls name no parent. Several of these windows
// delete themselves, so tests hold them in a QPointer and wait for it to turn null. Toast, Prompt,
// Indicator, Overlay and Bubbles are aliases of one fixture, giving each group its own suite name
// with the same set-up.
struct MainFormFixture : ::testing::Test
{
    QWidget main;
    void SetUp() override
    {
        main.resize(800, 600);
        main.show();
        main.activateWindow();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against an
        // inactive form.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
        SetMainForm(&main);
    }
    // Runs before the fixture is destroyed, so the registered pointer is cleared while main still
    // exists.
    void TearDown() override { SetMainForm(nullptr); }
};

using Toast = MainFormFixture;

TEST_F(Toast, DefaultDurationThenFadeThenGone)
{
    QElapsedTimer clock;
    clock.start();
    // A duration of 0 selects the default of 1200 ms, as the timer checks below show.
    QPointer<TToast> t = TToast::ShowToast(QStringLiteral("Saved"), true, 0);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->parentWidget(), &main);
    EXPECT_EQ(t->Duration(), 1200);
    EXPECT_EQ(t->Timer().interval(), 1200);
    EXPECT_TRUE(t->Timer().isActive());
    EXPECT_EQ(t->geometry().center(), main.rect().center());
    BRIM_WAIT_TRUE(t->IsFading(), 10000);
    EXPECT_TRUE(t->Label()->isVisible()); // the text stays during the fade
    BRIM_WAIT_TRUE(t.isNull(), 10000);
    // 1.2 s wait plus the one-second fade: about 2.2 s, never much less.
    EXPECT_GE(clock.elapsed(), 2000);
}

// The program is not the active one (the user switched to another program):
// no toast is shown, on no form.
TEST_F(Toast, NothingShowsWhileNoFormIsActive)
{
    // Without an active window ShowToast must return null and also leave no toast behind as a
    // child of the form.
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    EXPECT_EQ(TToast::ShowToast(QStringLiteral("Library import complete."), true, 0), nullptr);
    EXPECT_TRUE(main.findChildren<TToast *>().isEmpty());
    // Back in the program, the next message shows on the main form.
    QApplication::setActiveWindow(&main);
    ASSERT_EQ(QApplication::activeWindow(), &main);
    QPointer<TToast> t = TToast::ShowToast(QStringLiteral("Library import complete."), true, 0);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->parentWidget(), &main);
    EXPECT_TRUE(t->isVisible());
}

// A message box that closes hands activation back to the main form through
// the window system, a moment later; the program stays the active one, so a
// toast shown right after the box shows on the main form.
TEST_F(Toast, RightAfterAMessageBoxClosesItShowsOnTheMainForm)
{
    // The key press has to be arranged first, because TAlert::Ok does not return until the box has
    // closed.
    vxtest::WhenModal([](QWidget *w) { QTest::keyClick(w, Qt::Key_Return); });
    ASSERT_EQ(TAlert::Ok(QStringLiteral("Import completed.")), 1);
    QPointer<TToast> t = TToast::ShowToast(QStringLiteral("Library import complete."), true, 0);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->parentWidget(), &main);
}

TEST_F(Toast, ClickStartsTheFadeAndDurationIsKept)
{
    QPointer<TToast> t = TToast::ShowToast(QStringLiteral("x"), false, 3000);
    EXPECT_EQ(t->Timer().interval(), 3000);
    // The click starts the fade at once instead of after the 3000 ms; the toast then frees itself
    // as it does after a timeout.
    QTest::mouseClick(t, Qt::LeftButton);
    EXPECT_TRUE(t->IsFading());
    BRIM_WAIT_TRUE(t.isNull(), 10000);
}

TEST_F(Toast, LongTextGrowsTheToast)
{
    // Built only to read the label's font, so that the text is measured with the same metrics the
    // toast uses.
    TToast probe(nullptr);
    const QFontMetricsF fm(probe.Label()->font());
    // Three label widths of text: 3 + 2 lines.
    QString text;
    // Grows the text to at least 841 pixels; the next loop trims it below 1120. The width divided
    // by 280 then truncates to 3, and the 2 extra lines make 5. With a line height of 16 the toast
    // would be 5 * 16 + 40 = 120 high.
    while (fm.horizontalAdvance(text) < 3 * 280 + 1)
        text += QStringLiteral("word ");
    while (fm.horizontalAdvance(text) >= 4 * 280)
        text.chop(1);
    QPointer<TToast> t = TToast::ShowToast(text, true, 0);
    const int lines = int(fm.horizontalAdvance(text) / 280) + 2;
    EXPECT_EQ(lines, 5);
    EXPECT_EQ(t->height(), qRound(lines * fm.height() + 40));
}

using Prompt = MainFormFixture;

TEST_F(Prompt, ReplacesAndPicksTextColour)
{
    auto *edit = new QLineEdit(&main);
    edit->setGeometry(100, 100, 120, 24);
    edit->show();
    TPromptMessage::ShowPrompt(edit, QStringLiteral("Bad name"), QColor::fromRgba(0xFF333333), Qt::black);
    QPointer<TPromptMessage> first = TPromptMessage::Current();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->TextLabel()->palette().color(QPalette::WindowText), QColor(Qt::white));
    // The edit covers y 100 to 124, so the prompt starts right below it and 10 pixels to its left.
    EXPECT_EQ(first->pos(), QPoint(90, 124));
    // There is one current prompt: a new one replaces the old, which may disappear a little later,
    // hence the wait.
    TPromptMessage::ShowPrompt(edit, QStringLiteral("Still bad"));
    BRIM_WAIT_TRUE(first.isNull(), 10000);
    EXPECT_EQ(TPromptMessage::Current()->TextLabel()->palette().color(QPalette::WindowText), QColor(Qt::black));
    // No line of this test gives the edit the focus, so the check covers ShowPrompt doing it.
    EXPECT_EQ(main.focusWidget(), edit);
    TPromptMessage::HidePrompt();
    EXPECT_EQ(TPromptMessage::Current(), nullptr);
}

TEST_F(Prompt, TabInADialogRemovesItOtherKeysDoNot)
{
    TFrm_ConfirmDlg dlg;
    dlg.ConfigDlg({TDialogButtonType::BtOk}, QStringLiteral("x"), QStringLiteral("t"));
    // Both flags start at the opposite of the expected value, so the test fails if the modal
    // callback never runs.
    bool afterLetter = false, afterTab = true;
    vxtest::WhenModal([&](QWidget *w) {
        auto *label = w->findChild<QLabel *>();
        TPromptMessage::ShowPrompt(label, QStringLiteral("hint"));
        QTest::keyClick(w, Qt::Key_A);
        afterLetter = TPromptMessage::Current() != nullptr;
        QTest::keyClick(w, Qt::Key_Tab);
        afterTab = TPromptMessage::Current() != nullptr;
        // Escape ends the dialog; without it exec() would not return.
        QTest::keyClick(w, Qt::Key_Escape);
    });
    dlg.exec();
    EXPECT_TRUE(afterLetter);
    EXPECT_FALSE(afterTab);
}

using Indicator = MainFormFixture;

TEST_F(Indicator, FollowsItsParent)
{
    auto *panel = new QWidget(&main);
    panel->resize(100, 100);
    ProgressIndicator()->Show(panel);
    ASSERT_NE(ProgressIndicator()->Indicator(), nullptr);
    // The 32-pixel indicator is centred in the panel: (100 - 32) / 2 = 34 on both axes.
    EXPECT_EQ(ProgressIndicator()->Indicator()->geometry(), QRect(34, 34, 32, 32));
    EXPECT_TRUE(ProgressIndicator()->Indicator()->IsAnimating());
    // The indicator goes with its parent, and the shared object must forget it, or the next Show
    // would work with a dead pointer.
    delete panel;
    EXPECT_EQ(ProgressIndicator()->Indicator(), nullptr);
    ProgressIndicator()->Show(&main);
    EXPECT_NE(ProgressIndicator()->Indicator(), nullptr);
    ProgressIndicator()->Hide();
    EXPECT_EQ(ProgressIndicator()->Indicator(), nullptr);
}

using Overlay = MainFormFixture;

TEST_F(Overlay, CoversTheMainFormAndCancels)
{
    auto *overlay = new TFullScreenAlertWindow(&main);
    EXPECT_EQ(overlay->geometry(), main.rect());
    EXPECT_EQ(overlay->Panel()->size(), QSize(350, 120));
    // isVisibleTo leaves aside whether the overlay itself is on screen; the button appears only
    // once cancelling is allowed.
    EXPECT_FALSE(overlay->StopButton()->isVisibleTo(overlay));
    overlay->SetPrompt(QStringLiteral("Exporting"), QStringLiteral("page 1 of 3"));
    EXPECT_EQ(overlay->InfoTitle()->text(), QStringLiteral("Exporting"));
    int cancels = 0;
    overlay->OnCancel = [&] { ++cancels; };
    overlay->SetCanCancel(true);
    QTest::mouseClick(overlay->StopButton(), Qt::LeftButton);
    EXPECT_EQ(cancels, 1);
    // Darkened: a white form looks dark through it.
    const QImage img = overlay->grab().toImage();
    EXPECT_LT(QColor(img.pixel(5, 5)).lightness(), 100);
    delete overlay;
}

using Bubbles = MainFormFixture;

TEST_F(Bubbles, PageRenameAlertFreesItself)
{
    // The alert frees itself after the click, so a caller must not delete it or keep a plain
    // pointer to it.
    QPointer<TPageRenameAlert> a = new TPageRenameAlert(&main);
    a->SetCalloutPosition(TCalloutPosition::Bottom);
    a->ShowAlert(QStringLiteral("The name is taken"));
    EXPECT_EQ(a->Timer().interval(), 3500);
    EXPECT_EQ(a->TextLabel()->y(), 4);
    EXPECT_EQ(a->width(), a->TextLabel()->width() + 20);
    QTest::mouseClick(a, Qt::LeftButton);
    BRIM_WAIT_TRUE(a.isNull(), 10000);
}

TEST_F(Bubbles, PopInfoBelongsToOneForm)
{
    QWidget second;
    second.resize(400, 300);
    TPopInfo::ShowPopInfo(&main, QStringLiteral("Opening"), QString());
    QPointer<TPopInfo> first = TPopInfo::Current();
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->Lab2->isVisibleTo(first));
    // The same form reuses the existing object and only updates it; the second line shows when its
    // text is not empty.
    TPopInfo::ShowPopInfo(&main, QStringLiteral("Opening"), QStringLiteral("detail"));
    EXPECT_EQ(TPopInfo::Current(), first.data());
    EXPECT_TRUE(first->Lab2->isVisibleTo(first));
    TPopInfo::ShowPopInfo(&second, QStringLiteral("Other"));
    // Checked without waiting: switching to another form deletes the old panel at once.
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(TPopInfo::Current()->parentWidget(), &second);
    TPopInfo::ReleaseSelf();
    EXPECT_EQ(TPopInfo::Current(), nullptr);
}

} // namespace
