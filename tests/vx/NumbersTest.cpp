// The number model's verification table and the two number edits: commit
// points, correction, input filters, the wheel and the parked change handler.
#include "VxWait.h"
#include "libs/vxcoms/VxNumbers.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// One row of the table: the model's settings and last accepted text, the entry, and then what
// Verify must leave behind. The rows are filled by position, so the order of the fields matters.
struct VerifyCase
{
    const char *name;
    TNumValueType type;
    int minV, maxV, def;
    bool allowEmpty;
    QString oldText; // before the entry ("" = never verified)
    QString entry;
    QString text;    // Text afterwards
    bool valid;
    QString oldAfter;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// raw bytes of the struct.
void PrintTo(const VerifyCase &c, std::ostream *os) { *os << c.name; }

class NumberModelTable : public ::testing::TestWithParam<VerifyCase>
{
};

TEST_P(NumberModelTable, Verify)
{
    const VerifyCase &c = GetParam();
    TNumberModel m;
    m.NumberType = c.type;
    m.MinValue = c.minV;
    m.MaxValue = c.maxV;
    m.DefaultValue = c.def;
    m.IsAllowEmpty = c.allowEmpty;
    // Set directly to stand for a value accepted earlier; the rows with an empty OldText are first
    // checks.
    m.OldText = c.oldText;
    int calls = 0;
    // Starts as the opposite of the expected result, so a handler that is never called cannot
    // pass.
    bool reported = !c.valid;
    m.OnVerify = [&](QObject *sender, bool ok) {
        ++calls;
        reported = ok;
        EXPECT_EQ(sender, &m);
    };
    const bool r = m.Verify(c.entry);
    EXPECT_EQ(m.Text(), c.text);
    EXPECT_EQ(r, c.valid);
    EXPECT_EQ(reported, c.valid);
    // The handler has to run exactly once per check, also when the entry is corrected.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(m.OldText, c.oldAfter);
}

using enum TNumValueType;
const QString E; // empty

// Bounds apply only when the minimum is below the maximum: 0 and 0, or 100 and 0, clamp nothing.
// Out of range, "150" in 0 to 100 becomes "100", is refused, and OldText keeps "5". Unreadable
// "abc" takes "42" from OldText and is accepted, but with "5" and a minimum of 10 it ends as "10",
// refused. Empty text takes the default 9, not the last good 42. The final lambda names the tests,
// so case names must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberModelTable,
    ::testing::Values(
        // A bare model clamps nothing.
        VerifyCase{"bare_any_integer", Integer, 0, 0, 0, false, "1", "150000", "150000", true, "150000"},
        VerifyCase{"bare_negative", Integer, 0, 0, 0, false, "1", "-7", "-7", true, "-7"},
        VerifyCase{"leading_zeros_normalised", Integer, 0, 100, 0, false, "1", "007", "7", true, "7"},
        VerifyCase{"above_range", Integer, 0, 100, 0, false, "5", "150", "100", false, "5"},
        VerifyCase{"below_range", Integer, 10, 100, 0, false, "50", "-5", "10", false, "50"},
        VerifyCase{"reversed_bounds_ignored", Integer, 100, 0, 0, false, "1", "500", "500", true, "500"},
        // A check before any value was accepted reports False and leaves the
        // default as the fall-back, however good the entry.
        VerifyCase{"first_check_refused", Integer, 0, 100, 0, false, E, "50", "50", false, "0"},
        VerifyCase{"first_check_out_of_range", Integer, 0, 100, 7, false, E, "500", "100", false, "7"},
        VerifyCase{"first_check_unreadable", Integer, 0, 100, 9, false, E, "-", "9", false, "9"},
        // Unreadable text falls back to the last good value and is accepted...
        VerifyCase{"unreadable_falls_back", Integer, 0, 100, 0, false, "42", "abc", "42", true, "42"},
        VerifyCase{"lone_minus_falls_back", Integer, 0, 100, 0, false, "42", "-", "42", true, "42"},
        // ...unless the fall-back itself is out of range.
        VerifyCase{"unreadable_fall_back_clamped", Integer, 10, 100, 0, false, "5", "abc", "10", false, "5"},
        VerifyCase{"empty_refused", Integer, 0, 100, 9, false, "42", E, "9", false, "42"},
        VerifyCase{"float_clamped", Float, 0, 1, 0, false, "0", "2.5", "1", false, "0"},
        VerifyCase{"float_kept", Float, 0, 1, 0, false, "0", "0.25", "0.25", true, "0.25"},
        // "," is never a decimal separator, whatever the locale says: such
        // text does not read and the last value stands.
        VerifyCase{"float_comma_not_read", Float, 0, 10, 0, false, "3.5", "0,25", "3.5", true, "3.5"},
        VerifyCase{"float_unreadable_falls_back", Float, 0, 10, 0, false, "2.5", "1.2.3", "2.5", true, "2.5"},
        VerifyCase{"float_below", Float, 2, 10, 0, false, "3", "-1.5", "2", false, "3"},
        VerifyCase{"float_shortest_form", Float, 0, 0, 0, false, "1", "1.50", "1.5", true, "1.5"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(NumberModel, AllowEmptyKeepsTextAndValueKeepsLastNumber)
{
    TNumberModel m;
    m.MaxValue = 100;
    m.IsAllowEmpty = true;
    m.Verify(QStringLiteral("30"));
    bool reported = false;
    // Attached only after the first Verify, so what it reports comes from the empty entry alone.
    m.OnVerify = [&](QObject *, bool ok) { reported = ok; };
    EXPECT_TRUE(m.Verify(QString()));
    EXPECT_TRUE(reported);
    EXPECT_EQ(m.Text(), QStringLiteral("30")); // left as it was
    // An accepted empty entry does not touch the number, so Value still answers 30.
    EXPECT_EQ(m.Value(), 30);
}

TEST(NumberModel, ValueChainAndFloatValue)
{
    TNumberModel m;
    EXPECT_EQ(m.Value(), 0);
    m.DefaultValue = 12;
    // With nothing verified yet, Value answers with the default, and it follows a later change of
    // that default.
    EXPECT_EQ(m.Value(), 12);
    m.NumberType = TNumValueType::Float;
    m.Verify(QStringLiteral("2.75"));
    EXPECT_FLOAT_EQ(m.FloatValue(), 2.75f);
}

// The filters expected for one type and minimum. The two edits differ in a single row: for
// integers with a minimum of 0 the plain edit still lets "-" through and the combo edit does not.
struct FilterCase
{
    TNumValueType type;
    int minV;
    const char *edit;
    const char *combo;
};

TEST(NumberEdits, InputFilterFollowsTypeAndMinimumAtThatMoment)
{
    const FilterCase cases[] = {{TNumValueType::Integer, -5, "-0123456789", "-0123456789"},
                                {TNumValueType::Integer, 0, "-0123456789", "0123456789"},
                                {TNumValueType::Float, -1, "-.0123456789", "-.0123456789"},
                                {TNumValueType::Float, 0, ".0123456789", ".0123456789"}};
    for (const FilterCase &c : cases) {
        TNumberEdit e;
        TNumberComboEdit ce;
        e.SetMinValue(c.minV);
        ce.SetMinValue(c.minV);
        // The filter is put together when the type is set, from the minimum known at that moment,
        // so the minimum has to be set first.
        e.SetNumberType(c.type);
        ce.SetNumberType(c.type);
        EXPECT_EQ(e.FilterChar(), QLatin1String(c.edit));
        EXPECT_EQ(ce.FilterChar(), QLatin1String(c.combo));
        // A later minimum does not change the filter.
        ce.SetMinValue(-100);
        EXPECT_EQ(ce.FilterChar(), QLatin1String(c.combo));
    }
}

TEST(NumberEdits, TypingFollowsTheFilter)
{
    QWidget w;
    auto *ce = new TNumberComboEdit(&w);
    auto *e = new TNumberEdit(&w);
    // Keyboard focus works only in an active window, so the tests that move focus stop here if
    // activation fails.
    ASSERT_TRUE(vxtest::ShowActive(&w));
    ce->setFocus();
    QTest::keyClicks(ce->lineEdit(), QStringLiteral("-1a2"));
    // The combo edit drops both "-" and "a" from "-1a2".
    EXPECT_EQ(ce->lineEdit()->text(), QStringLiteral("12"));
    e->setFocus();
    QTest::keyClicks(e, QStringLiteral("-3.4"));
    // The plain edit keeps "-" but drops the point, so "-3.4" becomes "-34". Nothing has been
    // committed yet, so this is the text as typed.
    EXPECT_EQ(e->text(), QStringLiteral("-34"));
}

TEST(NumberEdits, ReturnCorrectsAndReports)
{
    std::vector<bool> reports; // outlives the window, which commits as it goes
    QWidget w;
    auto *e = new TNumberEdit(&w);
    ASSERT_TRUE(vxtest::ShowActive(&w));
    e->SetOnVerify([&](QObject *, bool ok) { reports.push_back(ok); });
    e->setFocus();
    QTest::keyClicks(e, QStringLiteral("150"));
    QTest::keyClick(e, Qt::Key_Return);
    // The range was never set here, so the edit's own default maximum of 100 applies.
    EXPECT_EQ(e->text(), QStringLiteral("100"));
    ASSERT_FALSE(reports.empty());
    // Only the last report is checked, so the test does not depend on how many checks one Return
    // causes.
    EXPECT_FALSE(reports.back());
    EXPECT_EQ(e->Value(), 100);
}

// What the owner is told: a value set before the edit was ever entered is
// reported refused; typed text that is no number takes the shown value back
// and is reported accepted.
TEST(NumberEdits, VerifyReportsTheFirstCheckAndAcceptsAFallBack)
{
    std::vector<bool> reports;
    QWidget w;
    auto *e = new TNumberEdit(&w);
    auto *other = new QLineEdit(&w);
    e->SetOnVerify([&](QObject *, bool ok) { reports.push_back(ok); });
    // SetText checks and commits at once, unlike Qt's own setText, which only changes the shown
    // text.
    e->SetText(QStringLiteral("40"));
    ASSERT_FALSE(reports.empty());
    EXPECT_FALSE(reports.front()) << "no value was accepted before";
    EXPECT_EQ(e->text(), QStringLiteral("40"));
    ASSERT_TRUE(vxtest::ShowActive(&w));
    other->setFocus();
    // The other field is the only other tab stop, so Tab leads into the edit. Entering this way
    // selects the whole "40", and the "-" typed next replaces it.
    QTest::keyClick(other, Qt::Key_Tab); // into the edit, all of it selected
    ASSERT_TRUE(e->hasFocus());
    // Drops the reports made so far, so that the ones read below come from the typed text.
    reports.clear();
    QTest::keyClicks(e, QStringLiteral("-"));
    ASSERT_EQ(e->text(), QStringLiteral("-"));
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(e->text(), QStringLiteral("40"));
    ASSERT_FALSE(reports.empty());
    EXPECT_TRUE(reports.back());
    EXPECT_EQ(e->Value(), 40);
}

TEST(NumberEdits, FloatEditUsesPointOnACommaLocale)
{
    TNumberEdit e;
    e.SetNumberType(TNumValueType::Float);
    e.SetMaxValue(1);
    e.SetText(QStringLiteral("2.5"));
    // 2.5 is above the maximum of 1 and is replaced by it; 0.25 below lies in range and keeps its
    // fraction.
    EXPECT_EQ(e.text(), QStringLiteral("1"));
    e.SetText(QStringLiteral("0.25"));
    EXPECT_EQ(e.text(), QStringLiteral("0.25"));
    EXPECT_FLOAT_EQ(e.FloatValue(), 0.25f);
}

TEST(NumberEdits, AutoCorrectOffKeepsTheEntryButReportsIt)
{
    TNumberEdit e;
    e.SetIsAutoCorrect(false);
    bool last = true;
    e.SetOnVerify([&](QObject *, bool ok) { last = ok; });
    e.SetText(QStringLiteral("500"));
    EXPECT_EQ(e.text(), QStringLiteral("500"));
    EXPECT_FALSE(last);
    // The shown text and the model part here: the edit leaves "500" on display while the model
    // holds the clamped 100, which is what Value returns.
    EXPECT_EQ(e.Value(), 100);
}

TEST(NumberEdits, EmptyEntryRules)
{
    TNumberEdit e;
    e.SetDefaultValue(5);
    e.SetText(QStringLiteral("40"));
    e.SetText(QString());
    // When empty is not allowed, the default 5 is used and not the 40 accepted before.
    EXPECT_EQ(e.text(), QStringLiteral("5"));
    TNumberEdit a;
    a.SetIsAllowEmpty(true);
    a.SetText(QStringLiteral("40"));
    a.SetText(QString());
    EXPECT_EQ(a.text(), QString());
    // The field shows nothing, but Value still gives the last number, so a caller that has to
    // notice an empty field must look at the text.
    EXPECT_EQ(a.Value(), 40);
}

TEST(NumberEdits, EnteringRemembersTheShownValueAsFallback)
{
    QWidget w;
    auto *e = new TNumberEdit(&w);
    auto *other = new QLineEdit(&w);
    ASSERT_TRUE(vxtest::ShowActive(&w));
    other->setFocus();
    // Qt's setText does not commit, so the model does not know "33" until the edit is entered.
    e->setText(QStringLiteral("33"));
    e->setFocus();
    // Taking focus copies the shown text into OldText and selects all of it. That copy is what an
    // unreadable entry falls back to.
    EXPECT_EQ(e->NumberModel()->OldText, QStringLiteral("33"));
    EXPECT_EQ(e->selectedText(), QStringLiteral("33"));
    e->setText(QStringLiteral("-"));
    other->setFocus(); // leaving commits; "-" does not read, so 33 returns
    EXPECT_EQ(e->text(), QStringLiteral("33"));
}

TEST(NumberEdits, FloatEditKeepsItsFractionOnEnter)
{
    QWidget w;
    auto *e = new TNumberEdit(&w);
    auto *other = new QLineEdit(&w);
    e->SetNumberType(TNumValueType::Float);
    e->SetMaxValue(10);
    ASSERT_TRUE(vxtest::ShowActive(&w));
    other->setFocus();
    // Remembered on entry as text with its fraction. Were it stored as a whole number, the lone
    // "." below would bring back 1 or 2 in place of 1.5.
    e->setText(QStringLiteral("1.5"));
    e->setFocus();
    e->setText(QStringLiteral("."));
    other->setFocus();
    EXPECT_EQ(e->text(), QStringLiteral("1.5"));
}

TEST(NumberEdits, ChangeHandlerParkedWhileExitDoesNotCommit)
{
    int changes = 0;
    QWidget w;
    auto *e = new TNumberEdit(&w);
    auto *other = new QLineEdit(&w);
    ASSERT_TRUE(vxtest::ShowActive(&w));
    // With this off, leaving the edit does not commit. The change handler is also taken out of
    // OnChange while focus is away and put back when the edit is entered again.
    e->SetIsAcceptExit(false);
    e->OnChange() = [&](QObject *) { ++changes; };
    e->setFocus();
    QTest::keyClicks(e, QStringLiteral("12"));
    other->setFocus();
    EXPECT_EQ(changes, 0);
    // Parked means that OnChange itself is empty. A handler looked up or called from outside at
    // this moment is not there.
    EXPECT_FALSE(static_cast<bool>(e->OnChange()));
    // Committed by code while focus is away: still silent.
    e->SetText(QStringLiteral("13"));
    EXPECT_EQ(changes, 0);
    e->setFocus();
    EXPECT_TRUE(static_cast<bool>(e->OnChange()));
    e->setText(QStringLiteral("14"));
    QTest::keyClick(e, Qt::Key_Return);
    // Only the Return made with focus in the edit is counted; neither the exit nor the SetText
    // before it is made up for later.
    EXPECT_EQ(changes, 1);
}

TEST(NumberEdits, LeavingCommitsAndRaisesChangeOnce)
{
    int changes = 0;
    QWidget w;
    auto *e = new TNumberEdit(&w);
    auto *other = new QLineEdit(&w);
    ASSERT_TRUE(vxtest::ShowActive(&w));
    e->OnChange() = [&](QObject *s) {
        ++changes;
        EXPECT_EQ(s, e);
    };
    e->setFocus();
    QTest::keyClicks(e, QStringLiteral("77"));
    other->setFocus();
    EXPECT_EQ(changes, 1);
    e->setFocus();
    other->setFocus(); // nothing new
    // Leaving with an unchanged value commits nothing new: 77 is still 77, so the count stays at
    // 1.
    EXPECT_EQ(changes, 1);
}

TEST(NumberComboEdit, WheelStepsThroughTheListWithinBounds)
{
    TNumberComboEdit ce;
    ce.SetMaxValue(300);
    ce.SetItemsText(QStringLiteral("8,9,10,11,12"));
    // Sends one wheel notch to the combo edit and returns whether it took the event. Positive is
    // away from the user and moves to a higher index, the opposite of a plain QComboBox.
    auto wheel = [&](int delta) {
        QWheelEvent ev(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
        QApplication::sendEvent(&ce, &ev);
        return ev.isAccepted();
    };
    ce.setCurrentIndex(0);
    // At the first entry a step down changes nothing, yet the event is still taken, so it does not
    // scroll whatever lies around the edit.
    EXPECT_TRUE(wheel(-120));
    EXPECT_EQ(ce.currentIndex(), 0);
    EXPECT_TRUE(wheel(120));
    EXPECT_EQ(ce.currentIndex(), 1);
    ce.setCurrentIndex(4);
    wheel(120);
    // Index 4 is the last of the five entries; the step stops there and does not wrap round to 0.
    EXPECT_EQ(ce.currentIndex(), 4);
    TNumberComboEdit empty;
    wheel(120);
    EXPECT_EQ(empty.currentIndex(), -1);
}

TEST(NumberComboEdit, PickingASuggestionIsValidated)
{
    TNumberComboEdit ce;
    ce.SetMinValue(8);
    ce.SetMaxValue(30);
    ce.SetItemsText(QStringLiteral("8,20,72"));
    // Picks 72, which is in the list but above the maximum of 30. Suggestions are not exempt from
    // the range, so closing the drop-down corrects it to 30.
    ce.setCurrentIndex(2);
    ce.hidePopup(); // the drop-down closing commits
    EXPECT_EQ(ce.Text(), QStringLiteral("30"));
    EXPECT_EQ(ce.Value(), 30);
    EXPECT_EQ(ce.OldValue, 1000000000);
}

// Typed digits stay as typed when Return commits them: the suggestions do
// not complete "3" into 32; the range then applies.
TEST(NumberComboEdit, TypedTextIsNotCompletedFromTheList)
{
    QWidget w;
    auto *ce = new TNumberComboEdit(&w);
    ce->SetMinValue(8);
    ce->SetMaxValue(300);
    ce->SetItemsText(QStringLiteral("8,9,10,11,12,13,14,16,18,20,24,28,32,40,60,72"));
    ASSERT_TRUE(vxtest::ShowActive(&w));
    // Each typed text with what Return must leave. "3" completed to 32 would lie in range and
    // stay, so the 8 shows that the digit itself was clamped to the minimum. "25" is not in the
    // list but is in range and stays, and "400" drops to the maximum of 300.
    const struct
    {
        const char *typed;
        const char *shown;
    } cases[] = {{"3", "8"}, {"6", "8"}, {"2", "8"}, {"7", "8"}, {"1", "8"}, {"25", "25"}, {"400", "300"}};
    for (const auto &c : cases) {
        ce->lineEdit()->setFocus();
        // Selects the result of the previous case so that the new digits replace it and are not
        // added to it.
        QTest::keyClick(ce->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(ce->lineEdit(), QLatin1String(c.typed));
        // Checked before Return as well, because inline completion would already have changed the
        // text while typing.
        EXPECT_EQ(ce->lineEdit()->text(), QLatin1String(c.typed)) << c.typed;
        QTest::keyClick(ce->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(ce->currentText(), QLatin1String(c.shown)) << c.typed;
    }
}

} // namespace
