// Radio buttons grouped by name per window, link labels, lines, progress
// bars, spin boxes and splitters.
#include "libs/vxcoms/VXControls.h"

#include <QHBoxLayout>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Drives the basic controls through setters, sent events and simulated mouse input, then reads
// back their state. Radio groups and progress bars run from tables of cases, where each row holds
// the input and the expected result; the other controls have tests of their own. Callbacks are
// counted to pin down when a control reports a change. Child widgets are created with new and
// belong to the window on the stack, which deletes them.
struct RadioCase
{
    const char *name;
    QString nameA;
    QString nameB;
    bool sameWindow;
    bool exclusive;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RadioCase. Failures then show the case name instead of raw bytes.
void PrintTo(const RadioCase &c, std::ostream *os) { *os << c.name; }

class RadioGroups : public ::testing::TestWithParam<RadioCase>
{
};

TEST_P(RadioGroups, ExclusionByNameWithinOneWindow)
{
    const RadioCase &c = GetParam();
    QWidget w1, w2;
    // Different parents inside one window still share the group.
    auto *panel = new QWidget(&w1);
    auto *a = new TVxRadioButton(&w1);
    auto *b = new TVxRadioButton(c.sameWindow ? panel : &w2);
    a->SetGroupName(c.nameA);
    b->SetGroupName(c.nameB);
    // The order matters: a is checked first, so whether it is still checked after b tells if the
    // two exclude each other.
    a->SetIsChecked(true);
    b->SetIsChecked(true);
    EXPECT_EQ(a->IsChecked(), !c.exclusive);
    EXPECT_TRUE(b->IsChecked());
}

// Names match without regard to case, and two unnamed buttons in one window also form a group. The
// lambda turns each name into part of the test name, so names must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    BasicControls, RadioGroups,
    ::testing::Values(RadioCase{"SameNameOtherCase", QStringLiteral("Opt"), QStringLiteral("opt"), true, true},
                      RadioCase{"AcrossWindows", QStringLiteral("Opt"), QStringLiteral("opt"), false, false},
                      RadioCase{"OtherName", QStringLiteral("Opt"), QStringLiteral("Other"), true, false},
                      RadioCase{"BothUnnamed", QString(), QString(), true, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RadioButton, ClickChecksButNeverUnchecks)
{
    QWidget w;
    auto *a = new TVxRadioButton(&w);
    a->setText(QStringLiteral("A"));
    int changes = 0;
    a->OnChange = [&](QObject *) { ++changes; };
    QTest::mouseClick(a, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(a->IsChecked());
    EXPECT_EQ(changes, 1);
    // Clicking a checked button neither unchecks it nor raises OnChange again.
    QTest::mouseClick(a, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(a->IsChecked());
    EXPECT_EQ(changes, 1);
}

TEST(RadioButton, AutoSizeFollowsTheText)
{
    QWidget w;
    auto *a = new TVxRadioButton(&w);
    a->SetIsAutoSize(true);
    a->SetText(QStringLiteral("short"));
    const int shortWidth = a->width();
    a->SetText(QStringLiteral("a considerably longer caption"));
    // Only the order of the widths is compared, since the exact pixels depend on the font.
    EXPECT_GT(a->width(), shortWidth);
}

TEST(LinkLabel, UnderlineAndColourOnHover)
{
    QWidget w;
    auto *l = new TVxlabel(&w);
    l->SetFontNormalColor(Qt::black);
    l->SetIsLink(true);
    EXPECT_FALSE(l->font().underline());
    // Sent by hand, so the test needs neither a shown window nor a real pointer.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(l, &enter);
    EXPECT_TRUE(l->font().underline());
    EXPECT_EQ(l->FontColor(), QColor::fromRgba(0xFFFE4066));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(l, &leave);
    EXPECT_FALSE(l->font().underline());
    EXPECT_EQ(l->FontColor(), QColor(Qt::black));

    // With the link colour off, hovering keeps the normal colour; the permanent underline is there
    // before any new enter event.
    l->SetIsShowLinkColor(false);
    l->SetIsUnderLineAlways(true);
    EXPECT_TRUE(l->font().underline());
    QApplication::sendEvent(l, &enter);
    EXPECT_EQ(l->FontColor(), QColor(Qt::black));
}

TEST(Line, TypesDrawTheirEdge)
{
    TVxLine line;
    line.resize(11, 21);
    line.SetLineType(TLineType::Bottom); // draws the diagonal
    // The ends lie half a pixel inside the 11 x 21 widget: 11 - 0.5 = 10.5 and 21 - 0.5 = 20.5.
    EXPECT_EQ(line.DrawnLine(), QLineF(0.5, 0.5, 10.5, 20.5));
    line.SetLineType(TLineType::Top);
    EXPECT_EQ(line.DrawnLine(), QLineF(0.5, 0.5, 10.5, 0.5));
    line.SetLineType(TLineType::Left);
    EXPECT_EQ(line.DrawnLine(), QLineF(0.5, 0.5, 0.5, 20.5));
}

struct ProgressCase
{
    double min, max, value;
    // The value after clamping to min..max.
    double shownValue;
    const char *text;
    int barWidth; // of a 102-wide bar (100 available)
};

void PrintTo(const ProgressCase &c, std::ostream *os) { *os << c.value << " of " << c.min << ".." << c.max; }

class Progress : public ::testing::TestWithParam<ProgressCase>
{
};

TEST_P(Progress, ClampsAndShowsPercent)
{
    const ProgressCase &c = GetParam();
    TVxProgressBar bar;
    bar.resize(102, 20);
    bar.SetMaxValue(c.max);
    bar.SetMinValue(c.min);
    // Set after both limits, so that it is clamped against the final range.
    bar.SetValue(c.value);
    EXPECT_DOUBLE_EQ(bar.Value(), c.shownValue);
    EXPECT_EQ(bar.ValueText(), QString::fromLatin1(c.text));
    EXPECT_EQ(bar.BarWidth(), c.barWidth);
}

INSTANTIATE_TEST_SUITE_P(BasicControls, Progress,
                         ::testing::Values(ProgressCase{0, 100, 0, 0, "0%", 0},
                                           ProgressCase{0, 100, 5, 5, "5%", 5},
                                           ProgressCase{0, 300, 100, 100, "33.33%", 33},
                                           ProgressCase{10, 100, 5, 10, "10%", 10},
                                           ProgressCase{0, 100, 150, 100, "100%", 100},
                                           ProgressCase{0, 0, 0, 0, "0%", 0}));

TEST(Progress, OnChangeFiresOnEveryClamp)
{
    TVxProgressBar bar;
    int changes = 0;
    bar.OnChange = [&](QObject *) { ++changes; };
    bar.SetValue(0); // unchanged value still reports
    // Each of the two setters reports once, even though the value stays at 0.
    bar.SetMaxValue(50);
    EXPECT_EQ(changes, 2);
}

TEST(SpinBox, ValueSetsPreviousValues)
{
    TVxSpinBox s;
    s.PrevList() = {1, 2, 3};
    s.SetValue(7);
    EXPECT_FLOAT_EQ(s.Value(), 7);
    EXPECT_FLOAT_EQ(s.PreValue(), 7);
    // Setting a value overwrites every entry and keeps the length of the list; it does not append.
    EXPECT_EQ(s.PrevList(), (QList<float>{7, 7, 7}));
}

TEST(Splitter, DragResizesTheLeftSiblingWithinLimits)
{
    QWidget host;
    host.resize(600, 300);
    auto *left = new QWidget(&host);
    left->setGeometry(0, 0, 200, 300);
    auto *split = new TVXSplitter(&host);
    split->SetAlign(TAlignLayout::Left);
    split->setGeometry(200, 0, 5, 300);
    split->SetMaxSize(300);
    split->SetMinSize(50);
    int changes = 0;
    split->OnChange = [&](QObject *) { ++changes; };
    EXPECT_EQ(split->GripArrow(), Qt::LeftArrow);

    // The press picks the sibling to resize and the release drops it again, so Target() is only
    // set during a drag.
    QTest::mousePress(split, Qt::LeftButton, {}, QPoint(2, 150));
    EXPECT_EQ(split->Target(), left);
    // The pointer goes from x = 2 to 52, so the width grows by 50, from 200 to 250.
    QTest::mouseMove(split, QPoint(52, 150));
    EXPECT_EQ(left->width(), 250);
    QTest::mouseMove(split, QPoint(500, 150));
    EXPECT_EQ(left->width(), 300); // MaxSize
    QTest::mouseMove(split, QPoint(-400, 150));
    EXPECT_EQ(left->width(), 50); // MinSize
    QTest::mouseRelease(split, Qt::LeftButton, {}, QPoint(-400, 150));
    // One report for each of the three moves, including the two that were cut off at a limit.
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(split->Target(), nullptr);
}

TEST(Splitter, MaxSizeKeepsTheSmallestLimit)
{
    QWidget host;
    host.resize(300, 100);
    auto *left = new QWidget(&host);
    left->setGeometry(0, 0, 100, 100);
    auto *split = new TVXSplitter(&host);
    split->SetAlign(TAlignLayout::Left);
    split->setGeometry(100, 0, 5, 100);
    split->SetMaxSize(10000);
    QTest::mousePress(split, Qt::LeftButton, {}, QPoint(2, 50));
    QTest::mouseRelease(split, Qt::LeftButton, {}, QPoint(2, 50));
    // 300 - MinSize 20 - (100 + 5) + 100
    EXPECT_DOUBLE_EQ(split->MaxSize(), 275);
    // The wider host would allow 1000 - 20 - 105 + 100 = 975, but the limit of 275 found earlier
    // stays, as it can only shrink here.
    host.resize(1000, 100);
    QTest::mousePress(split, Qt::LeftButton, {}, QPoint(2, 50));
    QTest::mouseRelease(split, Qt::LeftButton, {}, QPoint(2, 50));
    EXPECT_DOUBLE_EQ(split->MaxSize(), 275);
}

TEST(Splitter, GripClickAndArrowAtTheEdge)
{
    QWidget host;
    host.resize(300, 100);
    auto *split = new TVXSplitter(&host);
    split->SetAlign(TAlignLayout::Left);
    split->setGeometry(0, 0, 5, 100);
    EXPECT_EQ(split->GripArrow(), Qt::RightArrow); // collapsed panel: points right
    int clicks = 0;
    // A single click on the grip raises OnDblClick, and the sender is the splitter, not the grip.
    split->OnDblClick = [&](QObject *s) {
        EXPECT_EQ(s, split);
        ++clicks;
    };
    QTest::mouseClick(split->Grip(), Qt::LeftButton, {}, QPoint(2, 10));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(split->Grip()->height(), 40);
}

} // namespace
