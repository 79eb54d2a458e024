// The chart components.
#include "components/data/UBrimComExtsChart.h"

#include "components/web/UBrimWebHelpers.h"
#include "libs/vxlib/UGraphicsUtils.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "pcommon/language/UMessageID.h"
#include "resources/UAppRes.h"
#include "talvik/TalvikSystemUtils.h"

#include <cmath>

namespace {

// Opaque grey shared by the axes and bar outlines of the text-driven charts and by the fixed
// figures at the end.
constexpr TAlphaColor ChartStroke = 0xFF666666;
// One above the highest value ClampPercent lets through, so a gap can be told from a real point by
// comparing with this number.
constexpr float ChartGap = 101;

qreal ChartRound(qreal AValue)
{
    return static_cast<qreal>(RoundHalfEven(AValue));
}

// Turns the full-width comma U+FF0C into an ASCII one, so a line typed with either comma splits
// the same way. The text is taken by value, which leaves the caller's string as it was.
QString ChartCommas(QString AText)
{
    AText.replace(QChar(0xFF0C), QLatin1Char(','));
    return AText;
}

// Fields split at commas only; a quoted field is not special here.
QStringList ChartFields(const QString &AText)
{
    return ChartCommas(AText).split(QLatin1Char(','));
}

} // namespace

// ====================================================================== base

TBrimChartBase::TNodeData::TNodeData(const QString &AText)
{
    // Leaves value 0 and colour 0, so an empty line fails IsInvalidate and makes no node in the
    // parsers that use it.
    if (AText.isEmpty())
        return;
    const QStringList fields = ChartFields(AText);
    // Splitting a text that isn't empty gives at least one field, so first() has something to
    // return.
    NodeValue = ReadChartNumber(fields.first());
    // "30,,red" has an empty second field: the colour stays 0 and FillMissingColors picks one.
    // Fields after the second are ignored.
    if (fields.size() >= 2 && !fields.at(1).isEmpty())
        NodeColor = TextToColor(fields.at(1));
}

TBrimChartBase::TBrimChartBase(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                               int AZOrder)
    : TBrimTextComponent(AParentGroup, AComTypeID, APageLayer, AZOrder)
{
}

TBrimChartBase::~TBrimChartBase()
{
    ClearNodes();
}

void TBrimChartBase::InitFromModel()
{
    TBrimTextComponent::InitFromModel();
    // Runs after the base so that the chart's own default replaces any text set there. This sets
    // FText alone; nodes appear when DoSetText parses.
    InitDefaultText();
}

void TBrimChartBase::InitializeCom()
{
    TBrimTextComponent::InitializeCom();
    FAxisVisible = true;
    SetSize(190, 190);
}

void TBrimChartBase::DoSetPropInitiaToInspector()
{
    TBrimTextComponent::DoSetPropInitiaToInspector();
    // A chart draws no text.
    for (const char *name : {"TextFontFamily", "TextColor", "TextSize", "StylesEnum", "TextPadding", "FontWeightStyle"})
        EnablePropInInspector(QLatin1String(name), false);
}

// Clears the list and builds it anew without calling the base, so a command the chart should offer
// has to be added here.
void TBrimChartBase::InitInteractiveCmdsSupported()
{
    TInteractiveCommandList &cmds = InteractiveCmdsSupported();
    cmds.Clear();
    cmds.InitVisibilityCmd();
    cmds.InitMoveCmd();
    cmds.InitScaleCmd();
    cmds.InitResizeCmd();
    cmds.InitRotateCmd();
}

void TBrimChartBase::SetAxisVisible(bool AValue)
{
    FAxisVisible = AValue;
    Repaint();
}

// Brings 150 to 100 and -5 to 0. A NaN would pass both tests unchanged, so callers hand in numbers
// that ReadChartNumber has already made finite.
float TBrimChartBase::ClampPercent(float AValue)
{
    if (AValue > 100)
        return 100;
    if (AValue < 0)
        return 0;
    return AValue;
}

float TBrimChartBase::ReadChartNumber(const QString &AText)
{
    // The limit is applied while the number is still a double: 1e40 is finite there but doesn't
    // fit a float, and comes out as 1e9. Infinities and NaN become 0.
    const double v = StrToFloatDefInv(AText.trimmed(), 0);
    return std::isfinite(v) ? static_cast<float>(std::clamp(v, -1e9, 1e9)) : 0.0f;
}

void TBrimChartBase::ClearNodes()
{
    FNodeList.clear();
}

// Gives each node whose colour is 0 a palette colour chosen with both neighbours in view, treating
// the list as a ring because the first and last pie slices touch. With colours 0, red, 0 the first
// node sees 0 and red; the last then sees red and the colour just given to the first.
void TBrimChartBase::FillMissingColors(std::vector<std::unique_ptr<TNodeData>> &AList)
{
    const int n = static_cast<int>(AList.size());
    int index = 0;
    for (int i = 0; i < n; ++i) {
        if (AList[i]->NodeColor != 0)
            continue;
        // Adding n before the modulo keeps the index from going negative at i = 0. With a single
        // node both neighbours are the node itself.
        const quint32 previous = AList[(i + n - 1) % n]->NodeColor;
        const quint32 next = AList[(i + 1) % n]->NodeColor;
        AList[i]->NodeColor = GetNextPaletteColor(previous, next, index);
    }
}

void TBrimChartBase::DoSetText(const QString &AValue)
{
    ApplyChartText(AValue, true);
}

// Stores the text, splits it into lines, lets the subclass parse them and colours the result. When
// lines or nodes are lacking, it calls itself once with an empty string, which selects the default
// text, and passes false so that the second failure ends the attempt.
void TBrimChartBase::ApplyChartText(const QString &AValue, bool AMayRetry)
{
    // ParseNodes appends to FNodeList, so nodes of the previous text have to go first.
    ClearNodes();
    FTextItemsList.clear();
    if (IsBlankText(AValue))
        InitDefaultText();
    else
        FText = AValue;
    JoinTextLines(FText);
    SplitText(FTextItemsList, 0, FText);
    // The default text is tried once; a language table whose default gives
    // nothing leaves the chart empty instead of asking again.
    if (FTextItemsList.isEmpty()) {
        if (AMayRetry)
            ApplyChartText(QString(), false);
        return;
    }
    if (!ParseNodes()) {
        // A subclass may have added nodes before giving up; they must not mix with those of the
        // default text.
        ClearNodes();
        if (AMayRetry)
            ApplyChartText(QString(), false);
        return;
    }
    // Waits until the list is complete, since a node's colour depends on the nodes before and
    // after it.
    FillMissingColors(FNodeList);
    Repaint();
}

// Draws an L, down the left edge and along the bottom. The callers pass a rectangle inset by 0.5,
// which puts the strokes on pixel centres.
void TBrimChartBase::DrawAxes(TCanvas &Canvas, const QRectF &ARect, float AOpacity)
{
    if (!FAxisVisible)
        return;
    const TStrokeBrush pen(TBrushKind::Solid, ChartStroke);
    Canvas.DrawLine(ARect.topLeft(), ARect.bottomLeft(), AOpacity, pen);
    Canvas.DrawLine(ARect.bottomLeft(), ARect.bottomRight(), AOpacity, pen);
}

void TBrimChartBase::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimTextComponent::PropertyToXML(AComNode);
    WritePropBool(QStringLiteral("axisvisible"), FAxisVisible);
    // The key "borderStyle" holds the auto-draw-skin flag. XMLToProperty reads it back under the
    // same key, so the two must change together.
    WritePropBool(QStringLiteral("borderStyle"), IsAutoDrawSkin());
}

void TBrimChartBase::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimTextComponent::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    FAxisVisible = ReadPropBool(QStringLiteral("axisvisible"));
    SetIsAutoDrawSkin(ReadPropBool(QStringLiteral("borderStyle")));
    Repaint();
}

// ====================================================================== column chart

void TBrimColumnChartEx::InitDefaultText()
{
    FText = MessageStrs[msgComDefaultTextVRect];
}

// Clamps first and then drops zeros, so "-5" becomes 0 and takes no slot, while "150,red" stays as
// a full bar. It returns true even with no node left, so a text of zeros gives an empty chart and
// not the default one.
bool TBrimColumnChartEx::ParseNodes()
{
    for (const QString &item : FTextItemsList) {
        auto node = std::make_unique<TNodeData>(item.trimmed());
        node->NodeValue = ClampPercent(node->NodeValue);
        if (node->IsInvalidate())
            FNodeList.push_back(std::move(node));
    }
    return true;
}

// Shares nine tenths of the width among the nodes, a quarter of each slot as gap and three
// quarters as bar. At 190 by 190 with four nodes, W9 is 171, the slot 42.75 becomes 43, the gap 11
// and the bar 32, so bars start at 11, 54, 97 and 140. A value of 100 reaches 171 pixels up from
// the bottom.
QList<QRectF> TBrimColumnChartEx::BarRects() const
{
    QList<QRectF> bars;
    const qreal N = static_cast<qreal>(FNodeList.size());
    if (N <= 0)
        return bars;
    const qreal W9 = ChartRound(Width() * 0.9);
    const qreal H9 = ChartRound(Height() * 0.9);
    const qreal slot = ChartRound(W9 / N);
    const qreal gap = ChartRound(slot * 0.25);
    const qreal barW = ChartRound(slot * 0.75);
    qreal x = gap;
    for (const auto &node : FNodeList) {
        const qreal h = node->NodeValue / 100.0 * H9;
        const QRectF bar = RoundRectF(QRectF(x, Height() - h, barW, h));
        bars.append(bar);
        // Continues from the bar's placed edge, so the gap is kept after rounding.
        x = bar.right() + gap;
    }
    return bars;
}

void TBrimColumnChartEx::DrawCom(TCanvas &Canvas)
{
    const float opacity = AbsoluteOpacity();
    const QList<QRectF> bars = BarRects();
    const TStrokeBrush pen(TBrushKind::Solid, ChartStroke);
    for (int i = 0; i < bars.size(); ++i) {
        const QRectF &bar = bars.at(i);
        // A tiny value can round to no height at all. The bar still holds its place in the list,
        // because bars and FNodeList are matched by index.
        if (bar.width() <= 0 || bar.height() <= 0)
            continue;
        Canvas.FillRect(bar, 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, FNodeList[size_t(i)]->NodeColor));
        if (BorderVisible())
            Canvas.DrawRect(bar.adjusted(0.5, 0.5, -0.5, -0.5), 0, 0, AllCorners, opacity, pen);
    }
    // Drawn last so that the axes lie on top of the bars' edges.
    DrawAxes(Canvas, LocalRect().adjusted(0.5, 0.5, -0.5, -0.5), opacity);
}

// ====================================================================== bar chart

void TBrimBarChartEx::InitDefaultText()
{
    FText = MessageStrs[msgComDefaultTextVRect];
}

// Same rules as the column chart: out-of-range values are clamped, zeros leave no slot, and the
// default text isn't asked for.
bool TBrimBarChartEx::ParseNodes()
{
    for (const QString &item : FTextItemsList) {
        auto node = std::make_unique<TNodeData>(item.trimmed());
        node->NodeValue = ClampPercent(node->NodeValue);
        if (node->IsInvalidate())
            FNodeList.push_back(std::move(node));
    }
    return true;
}

// Places the bars from the bottom upwards, beginning with the last node, so the first text line
// ends up on top. With height 190 and four nodes the gap is 11 and the bar 32: the tops are 147,
// 104, 61 and 18 for nodes 3 to 0. The list is sized beforehand so that each bar lands at its
// node's index.
QList<QRectF> TBrimBarChartEx::BarRects() const
{
    const int count = static_cast<int>(FNodeList.size());
    QList<QRectF> bars(count);
    if (count == 0)
        return bars;
    const qreal H9 = ChartRound(Height() * 0.9);
    const qreal slot = ChartRound(H9 / count);
    const qreal W9 = ChartRound(Width() * 0.9);
    const qreal gap = ChartRound(slot * 0.25);
    const qreal barH = ChartRound(slot * 0.75);
    qreal offset = gap;
    for (int i = count - 1; i >= 0; --i) {
        const qreal len = FNodeList[size_t(i)]->NodeValue / 100.0 * W9;
        const QRectF bar(0, Height() - offset - barH, len, barH);
        offset = Height() - bar.top() + gap;
        bars[i] = RoundRectF(bar);
    }
    return bars;
}

void TBrimBarChartEx::DrawCom(TCanvas &Canvas)
{
    const float opacity = AbsoluteOpacity();
    const QList<QRectF> bars = BarRects();
    const TStrokeBrush pen(TBrushKind::Solid, ChartStroke);
    for (int i = bars.size() - 1; i >= 0; --i) {
        const QRectF &bar = bars.at(i);
        if (bar.width() <= 0 || bar.height() <= 0)
            continue;
        Canvas.FillRect(bar, 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, FNodeList[size_t(i)]->NodeColor));
        if (BorderVisible())
            Canvas.DrawRect(bar.adjusted(0.5, 0.5, -0.5, -0.5), 0, 0, AllCorners, opacity, pen);
    }
    DrawAxes(Canvas, LocalRect().adjusted(0.5, 0.5, -0.5, -0.5), opacity);
}

// ====================================================================== pie chart

void TBrimPieChartEx::InitDefaultText()
{
    FText = MessageStrs[msgComDefaultTextPie];
}

// Adds up the numbers before the first comma straight from the text lines, because no node exists
// yet. The clamp to 0..10000 must match the one in ParseNodes, or the slices would no longer add
// up to a full circle.
float TBrimPieChartEx::CalcGross() const
{
    float gross = 0;
    for (const QString &item : FTextItemsList) {
        const QString text = ChartCommas(item);
        const qsizetype comma = text.indexOf(QLatin1Char(','));
        gross += std::clamp(ReadChartNumber(comma >= 0 ? text.left(comma) : text), 0.0f, 10000.0f);
    }
    return gross;
}

bool TBrimPieChartEx::ParseNodes()
{
    FGross = CalcGross();
    // Without a positive total no slice has a size, so the default text is tried; the column and
    // bar charts stay empty in that case.
    if (FGross <= 0)
        return false;
    for (const QString &item : FTextItemsList) {
        auto node = std::make_unique<TNodeData>(item.trimmed());
        node->NodeValue = std::clamp(node->NodeValue, 0.0f, 10000.0f);
        if (node->IsInvalidate())
            FNodeList.push_back(std::move(node));
    }
    return true;
}

// Values 30, 50 and 20 give a total of 100 and sweeps of 108, 180 and 72 degrees. Nodes dropped
// for being zero add nothing to the total either.
QList<qreal> TBrimPieChartEx::Sweeps() const
{
    QList<qreal> sweeps;
    if (FGross <= 0)
        return sweeps;
    for (const auto &node : FNodeList)
        sweeps.append(node->NodeValue / FGross * 360.0);
    return sweeps;
}

void TBrimPieChartEx::DrawCom(TCanvas &Canvas)
{
    const float opacity = AbsoluteOpacity();
    const QRectF R = LocalRect();
    const QPointF c = R.center();
    const qreal rx = Width() / 2.0, ry = Height() / 2.0;
    const QList<qreal> sweeps = Sweeps();
    // With y growing downwards, -90 degrees points to 12 o'clock.
    qreal angle = -90;
    for (int i = 0; i < sweeps.size(); ++i) {
        const qreal sweep = sweeps.at(i);
        // Start and end of the slice in radians. The two radii differ when the component isn't
        // square, so the edge points follow the ellipse.
        const qreal a = angle * M_PI / 180, b = (angle + sweep) * M_PI / 180;
        QPainterPath slice;
        slice.moveTo(c);
        slice.lineTo(c.x() + std::cos(a) * rx, c.y() + std::sin(a) * ry);
        // Screen angles grow clockwise; the painter's grow the other way.
        slice.arcTo(R, -angle, -sweep);
        slice.lineTo(c.x() + std::cos(b) * rx, c.y() + std::sin(b) * ry);
        slice.closeSubpath();
        Canvas.FillPath(slice, opacity, TBrush(TBrushKind::Solid, FNodeList[size_t(i)]->NodeColor));
        angle += sweep;
    }
    if (BorderVisible())
        Canvas.DrawEllipse(R.adjusted(0.5, 0.5, -0.5, -0.5), opacity, TStrokeBrush(TBrushKind::Solid, BorderColor()));
}

// ====================================================================== line chart

void TBrimLineChartEx::InitDefaultText()
{
    FText = MessageStrs[msgComDefaultTextLine];
}

// A lone "-" marks a gap and yields 101, while "-5" is a number and is clamped to 0.
float TBrimLineChartEx::ParsePointValue(const QString &AField)
{
    const QString t = AField.trimmed();
    if (t == QLatin1String("-"))
        return ChartGap;
    return ClampPercent(ReadChartNumber(t));
}

// Turns "10,-,30,red" into the points 10, 101 and 30 with the colour red. Unlike the other parsers
// it keeps zeros, which are ordinary points here, and skips just the blank lines.
bool TBrimLineChartEx::ParseNodes()
{
    FMaxLineLength = 0;
    for (const QString &raw : FTextItemsList) {
        const QString item = raw.trimmed();
        if (item.isEmpty())
            continue;
        auto node = std::make_unique<TNodeData>();
        const QStringList fields = ChartFields(item);
        qsizetype points = fields.size();
        // The last field counts as a colour only when another field stands before it; a single
        // field is read as a point.
        if (fields.size() >= 2) {
            const QString &last = fields.last();
            if (!last.isEmpty() && (FindNamedColor(last) != 0 || IsColorText(last))) {
                points = fields.size() - 1;
                node->NodeColor = TextToColor(last);
            }
        }
        for (qsizetype i = 0; i < points; ++i)
            node->NodePoints.append(ParsePointValue(fields.at(i)));
        // The longest line sets the horizontal step for the whole chart, so shorter lines end
        // earlier instead of being stretched.
        FMaxLineLength = std::max(FMaxLineLength, static_cast<float>(node->NodePoints.size()));
        FNodeList.push_back(std::move(node));
    }
    return true;
}

// At 190 by 190 the inset area is 189 wide and high. With a longest line of five points the step
// is 170.1 / 4, rounded to 43, so x runs 0.5, 43.5, 86.5, 129.5, 172.5; a value of 50 lies 85
// above the bottom, at 104.5.
QList<QPolygonF> TBrimLineChartEx::LinePaths() const
{
    QList<QPolygonF> lines;
    const QRectF R = LocalRect().adjusted(0.5, 0.5, -0.5, -0.5);
    // A longest line of fewer than two points leaves no step to walk.
    if (FMaxLineLength < 2)
        return lines;
    const qreal H9 = ChartRound(R.height() * 0.9);
    const qreal step = ChartRound(R.width() * 0.9 / (FMaxLineLength - 1));
    for (const auto &node : FNodeList) {
        QPolygonF line;
        if (node->NodePoints.size() > 1) {
            qreal x = R.left();
            for (const float v : node->NodePoints) {
                // A gap adds no vertex but x still moves on, so the points on either side are
                // joined by one straight segment. Rounding the step up can push late points past
                // the right edge; those are left out.
                if (v != ChartGap && (line.isEmpty() || x < R.right()))
                    line.append(QPointF(x, R.bottom() - v / 100.0 * H9));
                x += step;
            }
        }
        // Appended even when empty, since DrawCom finds the colour by the same index in FNodeList.
        lines.append(line);
    }
    return lines;
}

void TBrimLineChartEx::DrawCom(TCanvas &Canvas)
{
    const float opacity = AbsoluteOpacity();
    const QList<QPolygonF> lines = LinePaths();
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).size() < 2)
            continue;
        QPainterPath path;
        path.addPolygon(lines.at(i));
        Canvas.DrawPath(path, opacity, TStrokeBrush(TBrushKind::Solid, FNodeList[size_t(i)]->NodeColor));
    }
    DrawAxes(Canvas, LocalRect().adjusted(0.5, 0.5, -0.5, -0.5), opacity);
}

// ====================================================================== older picture charts

namespace {

// A stroke 2 wide centred 1 from the edge covers the outermost two pixels without being cut.
void DrawRetiredAxes(TCanvas &ACanvas, qreal AW, qreal AH, float AOpacity)
{
    TStrokeBrush pen(TBrushKind::Solid, ChartStroke);
    pen.Thickness = 2;
    ACanvas.DrawLine(QPointF(1, 1), QPointF(1, AH - 1), AOpacity, pen);
    ACanvas.DrawLine(QPointF(1, AH - 1), QPointF(AW - 1, AH - 1), AOpacity, pen);
}

void DrawRetiredBar(TCanvas &ACanvas, const QRectF &ARect, TAlphaColor AFill, float AOpacity)
{
    if (ARect.width() <= 0 || ARect.height() <= 0)
        return;
    ACanvas.FillRect(ARect, 0, 0, AllCorners, AOpacity, TBrush(TBrushKind::Solid, AFill));
    ACanvas.DrawRect(ARect, 0, 0, AllCorners, AOpacity, TStrokeBrush(TBrushKind::Solid, ChartStroke));
}

struct TRetiredBarShape
{
    qreal Offset; // in bar widths (the first term) and pixels (the second)
    qreal Pixels;
    qreal Share;
    TAlphaColor Fill;
};

// Shared by the column and the bar figure. Both divide their length by 7, and the offsets 1, 2, 4
// and 5 leave free room before, between and after the two pairs.
const TRetiredBarShape RetiredBars[] = {
    {1, 0.5, 0.5, 0xFFDDDDDD},
    {2, 6.5, 0.625, 0xFF999999},
    {4, 0.5, 0.875, 0xFFDDDDDD},
    {5, 6.5, 0.75, 0xFF999999},
};

} // namespace

void TBrimColumnChart::InitializeCom()
{
    TBrimComponent::InitializeCom();
    SetSize(190, 176);
}

// At 190 by 176 a column is 188 / 7, rounded to 27 wide. The first starts at 27 + 0.5 and, with
// share 0.5, runs from 88.5 down to 175.5.
void TBrimColumnChart::DrawCom(TCanvas &Canvas)
{
    const float opacity = AbsoluteOpacity();
    const qreal W = Width(), H = Height();
    const qreal colW = ChartRound((W - 2) / 7);
    for (const TRetiredBarShape &b : RetiredBars)
        DrawRetiredBar(Canvas, QRectF(b.Offset * colW + b.Pixels, H - b.Share * H + 0.5, colW, b.Share * H - 1), b.Fill,
                       opacity);
    DrawRetiredAxes(Canvas, W, H, opacity);
}

void TBrimBarChart::InitializeCom()
{
    TBrimComponent::InitializeCom();
    SetSize(190, 176);
}

// The column figure turned on its side: offsets now count rows from the top and the share is taken
// of the width. At height 176 a row is 25, so the first bar starts at 25.5.
void TBrimBarChart::DrawCom(TCanvas &Canvas)
{
    const float opacity = AbsoluteOpacity();
    const qreal W = Width(), H = Height();
    const qreal rowH = ChartRound((H - 2) / 7);
    for (const TRetiredBarShape &b : RetiredBars)
        DrawRetiredBar(Canvas, QRectF(1, b.Offset * rowH + b.Pixels, b.Share * W + 0.5, rowH), b.Fill, opacity);
    DrawRetiredAxes(Canvas, W, H, opacity);
}

void TBrimPieChart::InitializeCom()
{
    TBrimComponent::InitializeCom();
    SetSize(180, 180);
}

void TBrimPieChart::DrawCustomSkin(TCanvas &Canvas)
{
    webcoms::LogPictureMissingOnce(TypeID(), QStringLiteral("pieChart"));
    webcoms::DrawMissingPicture(Canvas, LocalRect(), AbsoluteOpacity());
}

void TBrimLineChart::InitializeCom()
{
    TBrimComponent::InitializeCom();
    SetSize(183, 164);
}

void TBrimLineChart::DrawCustomSkin(TCanvas &Canvas)
{
    webcoms::LogPictureMissingOnce(TypeID(), QStringLiteral("lineChart"));
    webcoms::DrawMissingPicture(Canvas, LocalRect(), AbsoluteOpacity());
}

// Draws both axes as one path, so the corner is a join and not two line ends.
void TBrimLineChart::DrawCom(TCanvas &Canvas)
{
    const qreal W = Width(), H = Height();
    QPainterPath path;
    path.moveTo(1, 1);
    path.lineTo(1, H - 1);
    path.lineTo(W - 1, H - 1);
    TStrokeBrush pen(TBrushKind::Solid, ChartStroke);
    pen.Thickness = 2;
    Canvas.DrawPath(path, AbsoluteOpacity(), pen);
}
