// The charts: data lines, palette filling, the geometry of columns, bars,
// slices and lines, texts that give nothing to draw, and the older picture
// charts.
#include "web/WebTestSupport.h"

#include "components/data/UBrimComExtsChart.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "pcommon/language/UMessageID.h"

using namespace webtest;

namespace {

// Checks the charts from their text to their pixels. Each line of a chart's text becomes a node
// with a value or points and a colour, the palette fills in missing colours, and the nodes are
// turned into rectangles, sweeps or paths that painting draws. The tests set the text and size
// first, then read the geometry, and take a picture where the drawing itself matters. Columns,
// bars and lines read their values as percentages of the drawing height or width, which is 180 for
// a chart of 200.
constexpr quint32 ChartRed = 0xFFED5555, ChartOrange = 0xFFFC8D52, ChartYellow = 0xFFFFCE55, ChartBlue = 0xFF5D9CEC;

// An empty AText leaves the chart with its default text, which some tests rely on. A chart that
// could not be made is reported here and comes back as null.
template <class T>
T *NewChart(TBasicPage &APage, const char *AType, const QString &AText = QString())
{
    auto *chart = APage.Create<T>(QLatin1String(AType), QPointF(0, 0));
    EXPECT_TRUE(chart) << AType;
    if (chart && !AText.isEmpty())
        chart->SetText(AText);
    return chart;
}

QList<quint32> ChartColours(const TBrimChartBase *AChart)
{
    QList<quint32> colours;
    for (const auto &node : AChart->Nodes())
        colours << node->NodeColor;
    return colours;
}

TEST(Chart, DataLines)
{
    struct TCase
    {
        QString Text;
        float Value;
        quint32 Colour;
    };
    // A comma of either width parts value and colour. A colour that can't be read gives 0, meaning
    // none, and "7,nocolour,blue" shows that a later field is not tried in its place. "1,5" is the
    // value 1 with an unreadable colour, not 1.5.
    const TCase cases[] = {
        {QStringLiteral("40,red"), 40, ChartRed},
        {QStringLiteral("40\uFF0Cred"), 40, ChartRed},
        {QStringLiteral("40, red"), 40, ChartRed},
        {QStringLiteral(" 12.5 ,#fff"), 12.5f, 0xFFFFFFFF},
        {QStringLiteral("7,#12345"), 7, 0},
        {QStringLiteral("7,nocolour,blue"), 7, 0},
        {QStringLiteral("abc,red"), 0, ChartRed},
        {QStringLiteral("1,5"), 1, 0},
        {QString(), 0, 0},
    };
    // The test locale writes decimals with a comma; chart values keep the point.
    for (const TCase &c : cases) {
        const TBrimChartBase::TNodeData node(c.Text);
        EXPECT_FLOAT_EQ(node.NodeValue, c.Value) << c.Text.toStdString();
        EXPECT_EQ(node.NodeColor, c.Colour) << c.Text.toStdString();
    }
}

TEST(Chart, PaletteFillsUncolouredLines)
{
    struct TCase
    {
        QString Text;
        QList<quint32> Colours;
    };
    // Uncoloured lines take red, orange, yellow in turn. Between a red and an orange line both are
    // passed over, which gives yellow. In the second case orange comes back on the third line, so
    // a given colour is kept away from its neighbours but not from the whole chart.
    const TCase cases[] = {
        {QStringLiteral("10\r\n20\r\n30"), {ChartRed, ChartOrange, ChartYellow}},
        {QStringLiteral("10,orange\r\n20\r\n30\r\n40"), {ChartOrange, ChartRed, ChartOrange, ChartYellow}},
        {QStringLiteral("10,red\r\n20\r\n30,orange"), {ChartRed, ChartYellow, ChartOrange}},
    };
    TBasicPage page;
    auto *chart = NewChart<TBrimColumnChartEx>(page, "ColumnChartEx");
    for (const TCase &c : cases) {
        chart->SetText(c.Text);
        EXPECT_EQ(ChartColours(chart), c.Colours) << c.Text.toStdString();
    }
}

TEST(Chart, ColumnsDropEmptyLinesAndStandOnTheBottom)
{
    TBasicPage page;
    auto *chart = NewChart<TBrimColumnChartEx>(page, "ColumnChartEx");
    EXPECT_EQ(chart->Text(), MessageStrs[msgComDefaultTextVRect]);
    EXPECT_EQ(chart->Nodes().size(), 4u);
    chart->SetSize(200, 200);
    // The blank line is taken out of the text. The lines -5, 0 and abc stay in the text but make
    // no node, as their values are not above 0, so 150 and 50 are left.
    chart->SetText(QStringLiteral("150,red\r\n-5,red\r\n0,red\r\nabc,red\r\n\r\n50"));
    EXPECT_EQ(chart->Text(), QStringLiteral("150,red\r\n-5,red\r\n0,red\r\nabc,red\r\n50"));
    ASSERT_EQ(chart->Nodes().size(), 2u);
    const QList<QRectF> bars = chart->BarRects();
    // W9 180, two slots of 90: gap 23 (22.5 to even... 22), bar 68 (67.5 to 68).
    EXPECT_EQ(bars.at(0), QRectF(22, 20, 68, 180));
    // 50 % of 180 is 90. The 150 above is held to 100 %, so its bar is 180 high, from 20 down to
    // 200.
    EXPECT_EQ(bars.at(1).height(), 90);
    EXPECT_EQ(bars.at(1).bottom(), 200);
    // Blank texts bring the default back.
    chart->SetText(QStringLiteral(" \r\n\u3000"));
    EXPECT_EQ(chart->Text(), MessageStrs[msgComDefaultTextVRect]);
}

TEST(Chart, BarsListTheFirstLineOnTop)
{
    TBasicPage page;
    auto *chart = NewChart<TBrimBarChartEx>(page, "BarChartEx", QStringLiteral("30\r\n60\r\n90"));
    chart->SetSize(200, 200);
    const QList<QRectF> bars = chart->BarRects();
    ASSERT_EQ(bars.size(), 3);
    EXPECT_LT(bars.at(0).top(), bars.at(1).top());
    EXPECT_LT(bars.at(1).top(), bars.at(2).top());
    for (const QRectF &bar : bars) {
        EXPECT_EQ(bar.left(), 0);
    }
    EXPECT_EQ(bars.at(2).width(), 162); // 90 % of 180
    // Three slots of 180 / 3 = 60 each have a gap of a quarter, 15, so the last bar ends 15 above
    // the bottom.
    EXPECT_EQ(bars.at(2).bottom(), 200 - 15);
}

TEST(Chart, PieSlicesAndTotals)
{
    TBasicPage page;
    auto *pie = NewChart<TBrimPieChartEx>(page, "PieChartEx", QStringLiteral("20000,red\r\n10000,blue"));
    // Each value is held to 10000, so 20000 counts as 10000 and the total is 20000. Both slices
    // then take half of 360 degrees.
    EXPECT_EQ(pie->Gross(), 20000);
    EXPECT_EQ(pie->Sweeps(), (QList<qreal>{180, 180}));
    EXPECT_EQ(ChartColours(pie), (QList<quint32>{ChartRed, ChartBlue}));
    // A total of 0 brings the default text back.
    pie->SetText(QStringLiteral("0,red"));
    EXPECT_EQ(pie->Gross(), 100);
    EXPECT_EQ(pie->Nodes().size(), 4u);
}

TEST(Chart, LinesJoinAcrossGaps)
{
    TBasicPage page;
    auto *chart = NewChart<TBrimLineChartEx>(page, "LineChartEx",
                                             QStringLiteral("20,70,-,60,100,yellow\r\n-,10,30,35,50,pink\r\nred"));
    chart->SetSize(201, 201);
    ASSERT_EQ(chart->Nodes().size(), 3u);
    // A "-" is stored as 101, one above the highest percentage, to mark a gap that keeps its place
    // in the line.
    EXPECT_EQ(chart->Nodes()[0]->NodePoints, (QList<float>{20, 70, 101, 60, 100}));
    EXPECT_EQ(chart->Nodes()[0]->NodeColor, ChartYellow);
    // A line with a single field is read as a point, not a colour, so "red" becomes the value 0.
    EXPECT_EQ(chart->Nodes()[2]->NodePoints, (QList<float>{0}));
    EXPECT_EQ(chart->MaxLineLength(), 5);
    const QList<QPolygonF> lines = chart->LinePaths();
    // R is 0.5..200.5: step 45, H9 180.
    EXPECT_EQ(lines.at(0), (QPolygonF{{0.5, 164.5}, {45.5, 74.5}, {135.5, 92.5}, {180.5, 20.5}}));
    // The leading gap moves the start one step to the right, and 10 % of 180 puts it at 200.5 - 18
    // = 182.5.
    EXPECT_EQ(lines.at(1).first(), QPointF(45.5, 182.5));
    EXPECT_TRUE(lines.at(2).isEmpty());
    // A longest line of one point gives nothing to walk.
    chart->SetText(QStringLiteral("10\r\n20,red"));
    EXPECT_EQ(chart->MaxLineLength(), 1);
    EXPECT_TRUE(chart->LinePaths().isEmpty());
}

// Texts that leave nothing to draw, and a default text that gives nothing
// itself, paint without a fault and never ask for the default again and
// again (this runs under the sanitizers).
TEST(Chart, NothingToDrawPaintsSafely)
{
    TBasicPage page;
    auto *column = NewChart<TBrimColumnChartEx>(page, "ColumnChartEx", QStringLiteral("-5,red\r\n0,blue\r\nabc"));
    EXPECT_TRUE(column->Nodes().empty());
    auto *bar = page.Create<TBrimBarChartEx>(QStringLiteral("BarChartEx"), QPointF(200, 0));
    bar->SetText(QStringLiteral("0\r\n0"));
    auto *line = page.Create<TBrimLineChartEx>(QStringLiteral("LineChartEx"), QPointF(400, 0));
    line->SetText(QStringLiteral("5"));
    const QImage image = Shot(page, QRectF(0, 0, 600, 200));
    // Only the axes: the left one in the outline grey, the inside white.
    EXPECT_EQ(image.pixel(0, 100), Rgb(0xFF666666));
    EXPECT_EQ(image.pixel(100, 100), qRgb(255, 255, 255));

    // MessageStrs is shared by the whole test program, so the pie's default is kept here and put
    // back at the end. Otherwise later pies would start from the changed text.
    const QString saved = MessageStrs[msgComDefaultTextPie];
    MessageStrs[msgComDefaultTextPie] = QStringLiteral("0,red");
    auto *pie = page.Create<TBrimPieChartEx>(QStringLiteral("PieChartEx"), QPointF(0, 200));
    // Both this text and the default total 0. Falling back to the default must happen once and
    // then stop with no nodes.
    pie->SetText(QStringLiteral("0,blue"));
    EXPECT_TRUE(pie->Nodes().empty());
    EXPECT_TRUE(pie->Sweeps().isEmpty());
    Shot(page, QRectF(0, 200, 200, 200));
    MessageStrs[msgComDefaultTextPie] = QStringLiteral(" \r\n ");
    pie->SetText(QString());
    EXPECT_TRUE(pie->Nodes().empty());
    MessageStrs[msgComDefaultTextPie] = saved;
}

TEST(Chart, AxesAndOutlinesFollowTheirSwitches)
{
    TBasicPage page;
    auto *chart = NewChart<TBrimColumnChartEx>(page, "ColumnChartEx", QStringLiteral("100,red"));
    chart->SetSize(100, 100);
    QImage image = Shot(page, QRectF(0, 0, 100, 100));
    EXPECT_EQ(image.pixel(0, 50), Rgb(0xFF666666));
    // In a chart of 100 the slot is 90 wide and the bar starts at its gap of 22. A value of 100
    // fills 10 to 100, so y 50 lies on the bar's left edge: outline at first, and the red fill
    // once borders are off.
    const QRectF bar = chart->BarRects().first();
    EXPECT_EQ(image.pixel(int(bar.left()), 50), Rgb(0xFF666666));
    chart->SetAxisVisible(false);
    chart->SetBorderVisible(false);
    image = Shot(page, QRectF(0, 0, 100, 100));
    EXPECT_EQ(image.pixel(0, 50), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(int(bar.left()), 50), Rgb(ChartRed));
}

TEST(Chart, OlderPictureChartsKeepTheirSizes)
{
    struct TCase
    {
        const char *Type;
        QSizeF Size;
    };
    TBasicPage page;
    for (const TCase &c : {TCase{"ColumnChart", {190, 176}}, TCase{"BarChart", {190, 176}},
                           TCase{"PieChart", {180, 180}}, TCase{"LineChart", {183, 164}}}) {
        TBrimComponent *chart = page.Create(QLatin1String(c.Type), QPointF(0, 0));
        ASSERT_TRUE(chart) << c.Type;
        EXPECT_EQ(chart->Size(), c.Size) << c.Type;
        const QImage image = Shot(page, QRectF(0, 0, 200, 200));
        // The axes of thickness 2 along the left edge; the pie is its picture.
        if (QLatin1String(c.Type) != QLatin1String("PieChart"))
            EXPECT_EQ(image.pixel(1, 100), Rgb(0xFF666666)) << c.Type;
        else {
            EXPECT_NE(image.pixel(90, 90), qRgb(255, 255, 255));
        }
        // The charts share one spot on the page, so each is hidden before the next one is
        // pictured.
        chart->SetIsShow(false);
    }
}

} // namespace
