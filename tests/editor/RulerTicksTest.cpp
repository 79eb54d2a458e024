#include "editor/UBrimRuler.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// The ticks of one ruler as index -> tick (right/below of the origin only
// unless asked for).
const TRulerTick *Find(const QVector<TRulerTick> &ATicks, int AIndex, bool ALeft = false)
{
    // Left ticks come after the right ones; an index appears once per side.
    bool pastRight = false;
    int last = -1;
    for (const TRulerTick &t : ATicks) {
        if (t.Index <= last)
            pastRight = true;
        last = t.Index;
        if (t.Index == AIndex && pastRight == ALeft)
            return &t;
    }
    return nullptr;
}

QStringList Labels(const QVector<TRulerTick> &ATicks, bool ALeft = false)
{
    QStringList out;
    bool pastRight = false;
    int last = -1;
    for (const TRulerTick &t : ATicks) {
        if (t.Index <= last)
            pastRight = true;
        last = t.Index;
        if (pastRight == ALeft && !t.Label.isEmpty())
            out << t.Label;
    }
    return out;
}

TRulerTickParams Params(TBrimRulerMode AMode, bool AIsHori, float AScale, float AOrigin, float APage, float ALength)
{
    TRulerTickParams p;
    p.Mode = AMode;
    p.IsHori = AIsHori;
    p.Scale = AScale;
    p.Origin = AOrigin;
    p.PageLength = APage;
    p.Length = ALength;
    return p;
}

constexpr float None = -1;

struct TTickCase
{
    const char *Name;
    TBrimRulerMode Mode;
    bool IsHori;
    float Scale;
    int Period;         // labelled every Period ticks
    float Step;         // view units between ticks
    float MinorStart;   // tick 1
    float FiveStart;    // tick 5
    float TenStart;     // tick 10 (a multiple of 5; full when it is a label tick)
    const char *FirstLabel; // the label of tick Period
};

class RulerTickTable : public ::testing::TestWithParam<TTickCase>
{
};

TEST_P(RulerTickTable, TicksAtZoom)
{
    const TTickCase &c = GetParam();
    // A page of 400 units at the ruler's start; a ruler long enough for labels.
    const TRulerTickParams p = Params(c.Mode, c.IsHori, c.Scale, 0, 400, 100000);
    EXPECT_EQ(RulerLabelPeriod(c.Mode, c.Scale), c.Period);
    EXPECT_FLOAT_EQ(RulerTickStep(p), c.Step);
    const QVector<TRulerTick> ticks = RulerTicks(p);
    const TRulerTick *t0 = Find(ticks, 0), *t1 = Find(ticks, 1), *t5 = Find(ticks, 5), *t10 = Find(ticks, 10);
    const TRulerTick *tm = Find(ticks, c.Period);
    ASSERT_TRUE(t0 && t1 && t5 && t10 && tm);
    EXPECT_TRUE(t0->IsOrigin);
    EXPECT_EQ(t0->Start, 0);
    EXPECT_TRUE(t0->Label.isEmpty());
    EXPECT_FALSE(t1->IsOrigin);
    EXPECT_EQ(t1->Start, c.MinorStart);
    EXPECT_EQ(t5->Start, c.FiveStart);
    EXPECT_EQ(t10->Start, c.TenStart);
    EXPECT_EQ(tm->Start, 0);
    EXPECT_EQ(tm->Label, QString::fromLatin1(c.FirstLabel));
    // Only label ticks carry text.
    for (const TRulerTick &t : ticks) {
        if (!t.Label.isEmpty()) {
            EXPECT_EQ(t.Index % c.Period, 0) << t.Index;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rulers, RulerTickTable,
    ::testing::Values(
        // pixel mode: a tick every 10 page pixels
        TTickCase{"Pixel100", rmPixel, true, 1.0f, 10, 10, 14.5f, 9.5f, 0, "100"},
        TTickCase{"Pixel50", rmPixel, true, 0.5f, 10, 5, 14.5f, 9.5f, 0, "100"},
        TTickCase{"Pixel25", rmPixel, true, 0.25f, 20, 2.5f, None, 9.5f, 9.5f, "200"},
        TTickCase{"Pixel16", rmPixel, true, 0.16f, 40, 1.6f, None, 14.5f, 14.5f, "400"},
        TTickCase{"Pixel6", rmPixel, true, 0.06f, 60, 0.6f, None, None, None, "600"},
        TTickCase{"Pixel200", rmPixel, true, 2.0f, 10, 20, 14.5f, 9.5f, 0, "100"},
        // percent mode: a tick every 1 % of the 400-unit page
        TTickCase{"Percent100", rmPercent, true, 1.0f, 10, 4, 14.5f, 9.5f, 0, "10"},
        TTickCase{"Percent50", rmPercent, true, 0.5f, 20, 2, None, 14.5f, 14.5f, "20"},
        TTickCase{"Percent25", rmPercent, true, 0.25f, 20, 1, None, None, None, "20"},
        TTickCase{"Percent12", rmPercent, true, 0.12f, 50, 0.48f, None, None, None, "50"},
        // the vertical ruler: minor ticks from 15, its own bands in both modes
        TTickCase{"VertPixel100", rmPixel, false, 1.0f, 10, 10, 15, 9.5f, 0, "100"},
        TTickCase{"VertPercent50", rmPercent, false, 0.5f, 20, 2, 15, 9.5f, 9.5f, "20"},
        TTickCase{"VertPercent25", rmPercent, false, 0.25f, 20, 1, None, 9.5f, 9.5f, "20"}),
    [](const ::testing::TestParamInfo<TTickCase> &i) { return std::string(i.param.Name); });

TEST(RulerTicks, ZoomBandsCompareTheStoredSingleWithDecimalBounds)
{
    // 0.1f, 0.2f, 0.3f and 0.6f all lie just above their decimals and fall
    // into the band above.
    EXPECT_EQ(RulerLabelPeriod(rmPixel, 0.2f), 20);
    EXPECT_EQ(RulerLabelPeriod(rmPixel, 0.1f), 40);
    EXPECT_EQ(RulerLabelPeriod(rmPercent, 0.2f), 20);
    EXPECT_EQ(RulerLabelPeriod(rmPixel, 0.3f), 10);
    EXPECT_EQ(RulerLabelPeriod(rmPixel, 0.29f), 20);
    EXPECT_EQ(RulerLabelPeriod(rmPixel, 0.6f), 10);
    EXPECT_EQ(RulerLabelPeriod(rmPercent, 0.6f), 10);
    EXPECT_EQ(RulerLabelPeriod(rmPercent, 0.59f), 20);
    EXPECT_EQ(RulerLabelPeriod(rmPercent, 0.05f), 100);
}

TEST(RulerTicks, PixelLabelsRunBothWaysFromThePageEdgeAsDistances)
{
    // The page starts 500 units into the ruler at 100 %.
    const QVector<TRulerTick> ticks = RulerTicks(Params(rmPixel, true, 1.0f, 500, 400, 1000));
    EXPECT_EQ(Labels(ticks), QStringList({"100", "200", "300", "400"})); // 1000 − 2 steps ends them
    EXPECT_EQ(Labels(ticks, true), QStringList({"100", "200", "300", "400", "500"}));
    const TRulerTick *left10 = Find(ticks, 10, true);
    ASSERT_TRUE(left10);
    EXPECT_FLOAT_EQ(left10->Pos, 400);
    EXPECT_FLOAT_EQ(left10->LinePos, 399.5f);
    // No second origin tick on the left side.
    EXPECT_EQ(Find(ticks, 0, true), nullptr);
}

TEST(RulerTicks, NoLabelWithinTwoStepsOfTheRightEnd)
{
    // 100 %: labels at 100 … 900 on a 1000-unit ruler; 1000 itself would end
    // within two steps of the end.
    const QVector<TRulerTick> ticks = RulerTicks(Params(rmPixel, true, 1.0f, 0, 400, 1000));
    EXPECT_EQ(Labels(ticks).size(), 9);
    EXPECT_EQ(Labels(ticks).last(), "900");
    ASSERT_TRUE(Find(ticks, 100));
    EXPECT_TRUE(Find(ticks, 100)->Label.isEmpty());
    // The vertical ruler has no such check.
    const QVector<TRulerTick> vert = RulerTicks(Params(rmPixel, false, 1.0f, 0, 400, 1000));
    EXPECT_EQ(Labels(vert).last(), "1000");
}

TEST(RulerTicks, PercentLabelsGoOnBeyondThePage)
{
    const QVector<TRulerTick> ticks = RulerTicks(Params(rmPercent, true, 1.0f, 0, 200, 300));
    // 2 units per percent; 300 units reach 150 %, labels stop two steps before.
    EXPECT_EQ(Labels(ticks), QStringList({"10", "20", "30", "40", "50", "60", "70", "80", "90", "100", "110",
                                          "120", "130", "140"}));
}

TEST(RulerTicks, LinesSnapToWholePixels)
{
    // 33 %: ticks 3.3 units apart land on rounded pixels (halves to even).
    const QVector<TRulerTick> ticks = RulerTicks(Params(rmPixel, true, 0.33f, 0.5f, 400, 200));
    const TRulerTick *t0 = Find(ticks, 0);
    ASSERT_TRUE(t0);
    EXPECT_FLOAT_EQ(t0->LinePos, -0.5f); // Round(0.5) = 0
    const TRulerTick *t5 = Find(ticks, 5);
    ASSERT_TRUE(t5);
    EXPECT_FLOAT_EQ(t5->LinePos, 16.5f); // 0.5 + 16.5 = 17
}

TEST(RulerTicks, AnEmptyPageInPercentModeDrawsNothing)
{
    EXPECT_TRUE(RulerTicks(Params(rmPercent, true, 1.0f, 0, 0, 500)).isEmpty());
    EXPECT_TRUE(RulerTicks(Params(rmPixel, true, 0.0f, 0, 400, 500)).isEmpty());
}

} // namespace
