/*
 * Finds the rectangles a selection is measured against, and draws measurement records as overlay
 * controls. The search makes two passes over the siblings: one picks the nearest aligned sibling
 * per direction, the other gathers what lies beyond the selection on that side, and the picked
 * sibling's gap is then looked for again along that list. The drawing half feeds records through
 * the layer's lists, which reuse their controls and give record i to control i. Controls cut or
 * hide themselves against the view size, so that size must be set before the records: rectangles
 * are cut only when placed. The two halves share no state.
 */
#include "editor/tools/UMeasureMentControls.h"

#include "components/core/UBrimComBase.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimGroupExts.h"
#include "talvik/TalvikSystemUtils.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPointer>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_set>

namespace {

// Brings overlay coordinates to whole pixels; the rounded value has to fit an int.
int MeasureCtlRound(double AValue)
{
    return static_cast<int>(RoundHalfEven(AValue));
}

// Index 0 is the left edge and 1 the centre; every other index gives the right edge. The tables in
// GetAlignRelation hold only 0 to 2.
double MeasureEdgeX(const QRectF &R, int AIndex)
{
    return AIndex == 0 ? R.left() : AIndex == 1 ? (R.left() + R.right()) / 2 : R.right();
}

double MeasureEdgeY(const QRectF &R, int AIndex)
{
    return AIndex == 0 ? R.top() : AIndex == 1 ? (R.top() + R.bottom()) / 2 : R.bottom();
}

// The values index the candidate table and the lists in CalcMeasureBounds, so they must stay 0 to
// 3.
enum TMeasureDir { mdAbove, mdBelow, mdLeft, mdRight };
// Declared in order of preference: CalcMeasureBounds takes the first filled slot, so an mpOther
// match counts only when its direction has no start, centre or end match, even if it lies nearer.
enum TMeasurePriority { mpStart, mpCentre, mpEnd, mpOther };

// The gap between the selection (or the last chain member) and the next
// rectangle of a direction's list.
double MeasureGap(TMeasureDir ADir, const QRectF &APrev, const QRectF &ANext)
{
    // Positive while ANext lies beyond APrev in the direction. With a selection top of 100 and a
    // sibling bottom of 80, the gap above is 20.
    switch (ADir) {
    case mdAbove: return APrev.top() - ANext.bottom();
    case mdBelow: return ANext.top() - APrev.bottom();
    case mdLeft: return APrev.left() - ANext.right();
    case mdRight: return ANext.left() - APrev.right();
    }
    return 0;
}

// The spacing line in the gap between two rectangles of a chain.
TEqualSpacingRec MeasureSpacingBetween(TMeasureDir ADir, const QRectF &APrev, const QRectF &ANext)
{
    // A chain runs away from the selection, so upwards the next rectangle is the upper one.
    // Sorting the pair first makes the line start at the upper or left rectangle in every
    // direction.
    if (ADir == mdAbove || ADir == mdBelow) {
        const QRectF &upper = ADir == mdAbove ? ANext : APrev;
        const QRectF &lower = ADir == mdAbove ? APrev : ANext;
        // The middle of the span that both rectangles cover together, not of their overlap: 0 to
        // 100 over 50 to 200 gives x = 100.
        const double x = MeasureCtlRound((std::min(upper.left(), lower.left()) + std::max(upper.right(), lower.right())) / 2);
        return TEqualSpacingRec::Create(QPointF(x, upper.bottom()), QPointF(x, lower.top()));
    }
    const QRectF &leftRect = ADir == mdLeft ? ANext : APrev;
    const QRectF &rightRect = ADir == mdLeft ? APrev : ANext;
    const double y = MeasureCtlRound((std::min(leftRect.top(), rightRect.top()) + std::max(leftRect.bottom(), rightRect.bottom())) / 2);
    return TEqualSpacingRec::Create(QPointF(leftRect.right(), y), QPointF(rightRect.left(), y));
}

// Whether a candidate lies nearer to the selection than the slot's holder.
bool MeasureIsNearer(TMeasureDir ADir, const QRectF &ACandidate, const QRectF &AHolder)
{
    // Compares the edges that face the selection. The tests are strict, so of two equally near
    // siblings the one found first keeps the slot.
    switch (ADir) {
    case mdAbove: return ACandidate.bottom() > AHolder.bottom();
    case mdBelow: return ACandidate.top() < AHolder.top();
    case mdLeft: return ACandidate.right() > AHolder.right();
    case mdRight: return ACandidate.left() < AHolder.left();
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------- geometry

bool MeasureIsNear(double A, double B, double ATolerance)
{
    // Strict: with the default tolerance, values 14.9 apart are near and values 15 apart are not.
    if (ATolerance > 0)
        return std::fabs(A - B) < ATolerance;
    const float a = static_cast<float>(A), b = static_cast<float>(B);
    // The allowed error grows with the larger value but never drops below one epsilon: around 1000
    // it is about 0.00012, around 0 about 0.00000012.
    const float scale = std::max({1.0f, std::fabs(a), std::fabs(b)});
    return std::fabs(a - b) <= std::numeric_limits<float>::epsilon() * scale;
}

bool MeasureRangesOverlap(double ALo1, double AHi1, double ALo2, double AHi2)
{
    // Needs each low end at or below its high end. The ranges 0 to 10 and 10 to 20 overlap.
    return ALo1 <= AHi2 && ALo2 <= AHi1;
}

int GetAlignRelation(const QRectF &R, const QRectF &S)
{
    // (sibling edge, selection edge) in the order the tests are made.
    static constexpr std::array<std::array<int, 2>, 9> hori = {
        {{1, 1}, {1, 0}, {1, 2}, {0, 1}, {0, 0}, {0, 2}, {2, 1}, {2, 0}, {2, 2}}};
    // Not the same order as the horizontal table: here equal edges come before the edge-to-centre
    // pair. A sibling top near both the top and the centre of the selection gives 10, while a left
    // edge in the same situation gives 4.
    static constexpr std::array<std::array<int, 2>, 9> vert = {
        {{1, 1}, {1, 0}, {1, 2}, {0, 0}, {0, 1}, {0, 2}, {2, 0}, {2, 1}, {2, 2}}};
    // Two edges near each other lie in spans that come within the tolerance
    // of each other: most siblings of a large page fail this at once (a
    // pixel more, so that rounding never turns away a pair the tests take).
    const QRectF r = R.normalized(), s = S.normalized();
    // Tied to the default tolerance that the tests below use; giving them a larger one would let
    // this early exit turn away pairs they accept.
    constexpr double reach = MeasureNearTolerance + 1;
    const bool horiNear = r.left() < s.right() + reach && s.left() < r.right() + reach;
    const bool vertNear = r.top() < s.bottom() + reach && s.top() < r.bottom() + reach;
    if (!horiNear && !vertNear)
        return 0;
    // The first near pair wins, even when a later one is closer. A sibling from 0 to 100 and a
    // selection from 10 to 110 have centres 50 and 60, so the result is 1 + 1 + 3 = 5 and the left
    // edges are not compared.
    for (const auto &t : hori)
        if (MeasureIsNear(MeasureEdgeX(R, t[0]), MeasureEdgeX(S, t[1])))
            return 1 + t[0] + 3 * t[1];
    // Reached only without any horizontal match. A sibling top near the selection's bottom gives
    // 10 + 0 + 6 = 16.
    for (const auto &t : vert)
        if (MeasureIsNear(MeasureEdgeY(R, t[0]), MeasureEdgeY(S, t[1])))
            return 10 + t[0] + 3 * t[1];
    return 0;
}

// Edges are compared without a tolerance, so any gap, however small, is not adjacent. Contact at a
// single corner is, because ranges that touch count as overlapping.
bool MeasureIsAdjacent(const QRectF &R, const QRectF &S)
{
    // Touching edges with overlapping extents; a sibling narrower than the
    // selection that touches it is as adjacent as a wider one.
    if ((S.bottom() == R.top() || S.top() == R.bottom())
        && MeasureRangesOverlap(S.left(), S.right(), R.left(), R.right()))
        return true;
    return (S.right() == R.left() || S.left() == R.right())
           && MeasureRangesOverlap(S.top(), S.bottom(), R.top(), R.bottom());
}

void CalcMeasureBounds(const QList<TMeasureSibling> &ASiblings, const QRectF &S, TMeasureBounds *ABounds,
                       const QRectF *ASelectionRect)
{
    if (!ABounds)
        return;
    ABounds->Clear();
    // One slot per direction and priority, empty until a sibling qualifies.
    std::optional<QRectF> candidates[4][4];

    // The nearest roughly aligned sibling per direction and priority.
    for (const TMeasureSibling &sib : ASiblings) {
        if (sib.IsLocked || sib.IsSelected || sib.IsInvisual)
            continue;
        const QRectF &R = sib.Bounds;
        // A touching sibling leaves no gap to show. This test comes before the centre test, so
        // such a sibling cannot end the search.
        if (MeasureIsAdjacent(R, S))
            continue;
        // Returns rather than skips: candidates found so far are dropped, and since ABounds was
        // cleared and is filled only at the end, it stays without even ASelectionRect. Locked,
        // selected and invisual siblings were passed over above and do not trigger this.
        if (R.center() == S.center())
            return;
        if (R.intersects(S))
            continue;
        const int code = GetAlignRelation(R, S);
        if (code == 0)
            continue;
        TMeasureDir dir;
        TMeasurePriority prio;
        // Codes up to 9 mean aligned vertical lines (left, centre, right), so the distance is
        // measured up or down; higher codes mean it is measured sideways.
        if (code <= 9) {
            dir = S.top() > R.bottom() ? mdAbove : mdBelow;
            // Codes 1, 5 and 9 pair like with like: left with left, centre with centre, right with
            // right (1 + 2 + 6 = 9). A mixed pair such as 2, the sibling's centre on the
            // selection's left, ranks last.
            prio = code == 1 ? mpStart : code == 5 ? mpCentre : code == 9 ? mpEnd : mpOther;
        } else {
            dir = S.left() > R.right() ? mdLeft : mdRight;
            prio = code == 10 ? mpStart : code == 14 ? mpCentre : code == 18 ? mpEnd : mpOther;
        }
        std::optional<QRectF> &slot = candidates[dir][prio];
        if (!slot || MeasureIsNearer(dir, R, *slot))
            slot = R;
    }

    // Everything beyond the selection per direction, nearest first, for the
    // repeated gaps.
    TSortBoundsList lists[4];
    // Membership differs from the first pass: no alignment is asked for, but the extents across
    // the direction must overlap. The candidate chosen for a direction may therefore be missing
    // from that direction's list.
    for (const TMeasureSibling &sib : ASiblings) {
        if (sib.IsLocked || sib.IsSelected)
            continue;
        const QRectF &R = sib.Bounds;
        const bool horiOverlap = MeasureRangesOverlap(R.left(), R.right(), S.left(), S.right());
        const bool vertOverlap = MeasureRangesOverlap(R.top(), R.bottom(), S.top(), S.bottom());
        // Strict comparisons keep touching siblings out, so every gap to the selection in these
        // lists is above 0.
        if (S.top() > R.bottom() && horiOverlap)
            lists[mdAbove] << R;
        else if (S.bottom() < R.top() && horiOverlap)
            lists[mdBelow] << R;
        else if (S.left() > R.right()) {
            if (vertOverlap)
                lists[mdLeft] << R;
        } else if (S.right() < R.left() && vertOverlap)
            lists[mdRight] << R;
    }
    // The walk below relies on nearest-first order, as it moves outwards and never returns to an
    // earlier rectangle.
    lists[mdAbove].SortByDirection(TMeasurePosition::top);
    lists[mdBelow].SortByDirection(TMeasurePosition::bottom);
    lists[mdLeft].SortByDirection(TMeasurePosition::left);
    lists[mdRight].SortByDirection(TMeasurePosition::right);

    // This order is also the order of the neighbours in the result.
    for (const TMeasureDir dir : {mdAbove, mdBelow, mdLeft, mdRight}) {
        std::optional<QRectF> N;
        for (const std::optional<QRectF> &slot : candidates[dir])
            if (slot) {
                N = slot;
                break;
            }
        if (!N)
            continue;
        // A sibling with neither width nor height is not reported, but its gap still serves as the
        // pattern for the chain.
        if (!N->isNull())
            ABounds->ComRelativeBounds() << *N;
        // A repeated gap needs two siblings to lie between.
        if (lists[dir].size() <= 1)
            continue;
        const double g0 = MeasureGap(dir, S, *N);
        QRectF prev = S;
        bool prevIsSelection = true;
        for (const QRectF &X : lists[dir]) {
            // A rectangle that does not fit is passed over and prev stays, so a later one is still
            // measured from the last member. Below a selection ending at 100, siblings 120 to 150
            // and 172 to 200 have gaps 20 and 22, which are near; one starting at 300 leaves a gap
            // of 100 and is skipped.
            if (!MeasureIsNear(MeasureGap(dir, prev, X), g0))
                continue;
            // The gap next to the selection is the pattern itself and gets no spacing record; in
            // the example above only 150 to 172 does.
            if (!prevIsSelection)
                ABounds->EqualSpacingRecs() << MeasureSpacingBetween(dir, prev, X);
            prev = X;
            prevIsSelection = false;
        }
    }
    // Comes last, and is added even when no direction had a neighbour.
    if (ASelectionRect)
        ABounds->ComRelativeBounds() << *ASelectionRect;
}

QList<TMeasureSibling> MeasureSiblingsOf(TBrimGroup *AGroup)
{
    // A snapshot by value: the search then works without touching the components, and later moves
    // show only after another call.
    QList<TMeasureSibling> siblings;
    if (!AGroup)
        return siblings;
    siblings.reserve(AGroup->Items().size());
    for (TBrimComponent *c : AGroup->Items()) {
        if (!c)
            continue;
        TMeasureSibling s;
        s.Bounds = c->BoundsRect();
        s.IsLocked = c->Locked();
        s.IsSelected = c->IsSelected();
        s.IsInvisual = dynamic_cast<TBrimInvisualInteractiveCom *>(c) != nullptr;
        siblings << s;
    }
    return siblings;
}

void CalcMeasureBounds(TBrimGroup *AGroup, const QRectF &S, TMeasureBounds *ABounds, bool AIncludeSelection)
{
    if (!ABounds)
        return;
    // Clearing keeps the neighbours of an earlier group from staying in the result.
    if (!AGroup) {
        ABounds->Clear();
        return;
    }
    const QList<TMeasureSibling> siblings = MeasureSiblingsOf(AGroup);
    if (AIncludeSelection) {
        const QRectF sel = AGroup->GetSelComsRect();
        CalcMeasureBounds(siblings, S, ABounds, &sel);
    } else {
        CalcMeasureBounds(siblings, S, ABounds, nullptr);
    }
}

// ---------------------------------------------------------------- distance line

TMeasuringLine::TMeasuringLine(TControl *AOwner) : TControl(AOwner)
{
    SetHitTest(false);
    SetClipChildren(false);
}

// Measuring and painting both take the font from here; if they differed, the clip to the label
// rectangle could cut the text.
QFont TMeasuringLine::LabelFont() const
{
    QFont f;
    f.setPointSizeF(10);
    return f;
}

namespace {

// A further kind of overlay control has to be listed here, or a line below one would be restacked
// at each new record.
bool IsMeasureControl(const TControl *AControl)
{
    return dynamic_cast<const TMeasuringLine *>(AControl) || dynamic_cast<const TExtensionCord *>(AControl) ||
           dynamic_cast<const TMeasureRectangle *>(AControl);
}

// Whether only the tool's own controls lie above AControl among its siblings.
// Restacking repaints the whole of the parent (the view): a line already on
// top of everything else stays where it is in the stacking order.
bool IsAboveAllButMeasureControls(const TControl *AControl)
{
    const TControl *parent = AControl->ParentControl();
    if (!parent)
        return true;
    const std::vector<TControl *> &siblings = parent->Controls();
    // Later children lie in front, so the scan starts just after the control.
    for (size_t i = static_cast<size_t>(parent->IndexOfControl(AControl)) + 1; i < siblings.size(); ++i)
        if (!IsMeasureControl(siblings[i]))
            return false;
    return true;
}

// The same test for every line of a collection at once: the tool's controls
// at the top of the parent's children are found once, where a test per line
// would look at all the lines above it (a page of equal gaps has thousands).
class TLinesOnTop
{
public:
    // Meant for one SetRecs call: what it finds goes stale once other code restacks the parent's
    // children.
    explicit TLinesOnTop(const TControl *AParent) : FParent(AParent) {}

    // Brings the line to the front unless it lies among them.
    void Raise(TMeasuringLine *ALine)
    {
        // Controls keep the parent they were made under when the list is given another one, so
        // such a line is tested on its own.
        if (!FParent || ALine->ParentControl() != FParent) {
            if (!IsAboveAllButMeasureControls(ALine))
                ALine->BringToFront();
            return;
        }
        // Put off until the first line arrives, because Apply makes missing controls before it
        // calls the setter; a scan in the constructor would not see them.
        if (!FFound) {
            // Once the collection's controls are made, before any is raised.
            const std::vector<TControl *> &siblings = FParent->Controls();
            for (auto it = siblings.rbegin(); it != siblings.rend() && IsMeasureControl(*it); ++it)
                FOnTop.insert(*it);
            FFound = true;
        }
        // A raised line lands above the others, so those already in the set still have only the
        // tool's controls above them and the set stays valid.
        if (!FOnTop.count(ALine)) {
            ALine->BringToFront();
            FOnTop.insert(ALine);
        }
    }

private:
    const TControl *FParent;
    std::unordered_set<const TControl *> FOnTop;
    bool FFound = false;
};

// Changes when the fonts on offer change: a text width found before may be
// another now.
int FontsOnOfferChange()
{
    static int change = 0;
    static QPointer<QGuiApplication> watched;
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    // The pointer turns null when the application object goes away, so a new one is connected
    // again and counts as a change. The old connection ends with its sender.
    if (app && watched != app) {
        watched = app;
        ++change;
        QObject::connect(app, &QGuiApplication::fontDatabaseChanged, [] { ++change; });
    }
    return change;
}

} // namespace

void TMeasuringLine::SetMeasureRec(const TMeasureMentRec &ARec)
{
    if (!IsAboveAllButMeasureControls(this))
        BringToFront();
    Place(ARec);
}

void TMeasuringLine::Place(const TMeasureMentRec &ARec)
{
    // All it shows follows from the record and the view size: the same
    // record again (most lines at each step of a drag) changes nothing.
    if (FPlaced && ARec.StartPoint == FMeasureRec.StartPoint && ARec.EndPoint == FMeasureRec.EndPoint &&
        ARec.Value == FMeasureRec.Value)
        return;
    // The area it paints in follows the direction.
    if (FPlaced && ARec.IsVertical() != FMeasureRec.IsVertical())
        prepareGeometryChange();
    // boundingRect reads this record, so prepareGeometryChange has to run before it is replaced.
    FMeasureRec = ARec;
    FPlaced = true;
    // The control is centred on the record's line. A vertical record at x = 100 puts it at 95, and
    // the stroke painted at local 5.5 runs down pixel column 100.
    const QPoint tl = ARec.TopLeft();
    if (ARec.IsVertical()) {
        SetSize(LineThickness, static_cast<float>(ARec.Height()));
        SetPosition(QPointF(tl.x() - LineThickness / 2, tl.y()));
    } else {
        SetSize(static_cast<float>(ARec.Width()), LineThickness);
        SetPosition(QPointF(tl.x(), tl.y() - LineThickness / 2));
    }
    // Has to follow the new size and position, from which the label is worked out.
    UpdateLabel();
    Repaint();
}

void TMeasuringLine::SetMaxSize(const QSizeF &AValue)
{
    if (AValue == FMaxSize)
        return;
    FMaxSize = AValue;
    // FLabelShown depends on the view size, and Place returns early for an unchanged record, so it
    // must be renewed here.
    UpdateLabel();
    Repaint();
}

// Only the position across the line is tested; its length is cut in Paint. A horizontal record at
// y = 6 puts the control at 1 and is hidden, one at y = 7 is shown.
bool TMeasuringLine::IsLineShown() const
{
    // Tested at the control's own position.
    if (FMeasureRec.IsVertical())
        return X() > 1 && X() < FMaxSize.width() - 1;
    return Y() > 1 && Y() < FMaxSize.height() - 1;
}

qreal TMeasuringLine::LabelTextWidth() const
{
    const QString text = LabelText();
    const QFont font = LabelFont();
    // The counter is never negative, so the initial -1 in FWidthFonts makes the first call
    // measure.
    const int fonts = FontsOnOfferChange();
    if (text != FWidthText || font != FWidthFont || fonts != FWidthFonts) {
        FWidth = QFontMetricsF(font).horizontalAdvance(text);
        FWidthText = text;
        FWidthFont = font;
        FWidthFonts = fonts;
    }
    return FWidth;
}

void TMeasuringLine::UpdateLabel()
{
    // Two pixels wider than the rounded text. A vertical line has its label to the right of the
    // strip at mid-height; a horizontal one has it centred, from 15 above the control's top to 5
    // below it.
    const float w = static_cast<float>(MeasureCtlRound(LabelTextWidth()) + 2);
    QPointF at;
    if (FMeasureRec.IsVertical())
        at = QPointF(LineThickness, MeasureCtlRound((Height() - LabelHeight) / 2));
    else
        at = QPointF(MeasureCtlRound((Width() - w) / 2), Height() - 25);
    // The label stays inside the view's left and top edges.
    if (X() + at.x() < 1)
        at.setX(1 - X());
    // Offsets are in the line's coordinates. With the control at y = 10 the label would start at
    // -5 in the view; setting the offset to -9 moves it to 1.
    if (Y() + at.y() < 0)
        at.setY(1 - Y());
    const QRectF label(at, QSizeF(w, LabelHeight));
    if (label != FLabelRect) {
        // Announced before the assignment because boundingRect includes the label, and only on a
        // real change.
        prepareGeometryChange();
        FLabelRect = label;
    }
    // Unlike at the left and top, a label that would reach the right or bottom edge is not moved
    // but left out, while the line itself may still show.
    FLabelShown = IsLineShown() && X() + FLabelRect.right() < FMaxSize.width()
                  && Y() + FLabelRect.bottom() < FMaxSize.height();
}

QRectF TMeasuringLine::boundingRect() const
{
    // The label lies partly or wholly outside the control's own size. The fixed margins cover
    // usual values; uniting with the label rectangle covers long or shifted ones.
    const QRectF grown = FMeasureRec.IsVertical() ? LocalRect().adjusted(-60, -10, 60, 10)
                                                  : LocalRect().adjusted(-10, -20, 10, 20);
    return grown.united(FLabelRect);
}

void TMeasuringLine::Paint(TCanvas &Canvas)
{
    if (!IsLineShown())
        return;
    TStrokeBrush stroke(TBrushKind::Solid, MeasureAccentColor);
    stroke.Thickness = 1;
    stroke.Dash = TStrokeDash::Solid;
    const float W = Width(), H = Height();
    const double viewW = FMaxSize.width(), viewH = FMaxSize.height();
    if (FMeasureRec.IsVertical()) {
        if (viewH > Y() + 0.5)
            Canvas.DrawLine(QPointF(0.5, 0.5), QPointF(10.5, 0.5), 1, stroke);
        // The end mark is drawn only if the line ends inside the view, so a cut line shows none on
        // that side.
        if (Y() + H < viewH)
            Canvas.DrawLine(QPointF(0.5, H - 0.5), QPointF(10.5, H - 0.5), 1, stroke);
        const double E = std::min<double>(H, viewH - Y());
        if (E - 0.5 > 0.5)
            Canvas.DrawLine(QPointF(5.5, 0.5), QPointF(5.5, E - 0.5), 1, stroke);
    } else {
        if (viewW > X() + 0.5)
            Canvas.DrawLine(QPointF(0.5, H - 10.5), QPointF(0.5, H - 0.5), 1, stroke);
        if (X() + W < viewW)
            Canvas.DrawLine(QPointF(W - 0.5, H - 10.5), QPointF(W - 0.5, H - 0.5), 1, stroke);
        const double E = std::min<double>(W, viewW - X());
        if (E - 0.5 > 0.5)
            Canvas.DrawLine(QPointF(0.5, H - 5.5), QPointF(E - 0.5, H - 5.5), 1, stroke);
    }
    if (!FLabelShown)
        return;
    TTextLayoutParams text;
    text.Text = LabelText();
    text.Font = LabelFont();
    text.Color = MeasureAccentColor;
    text.HorzAlign = TTextAlign::Center;
    text.VertAlign = TTextAlign::Center;
    text.WordWrap = false;
    // Saved and restored so that the clip does not outlast the label.
    Canvas.SaveState();
    Canvas.IntersectClipRect(FLabelRect);
    Canvas.FillText(FLabelRect, text, 1);
    Canvas.RestoreState();
}

// ---------------------------------------------------------------- extension line

TExtensionCord::TExtensionCord(TControl *AOwner) : TControl(AOwner)
{
    SetHitTest(false);
}

void TExtensionCord::SetExtensionCordRec(const TExtensionCordRec &ARec)
{
    if (FPlaced && ARec.StartPoint == FExtensionCordRec.StartPoint && ARec.EndPoint == FExtensionCordRec.EndPoint &&
        ARec.Mode == FExtensionCordRec.Mode)
        return;
    FPlaced = true;
    FExtensionCordRec = ARec;
    // Unlike a distance line, the control lies right on the record's line and is one pixel thick.
    SetPosition(ARec.TopLeft());
    if (ARec.IsVertical())
        SetSize(1, static_cast<float>(ARec.Height()));
    else
        SetSize(static_cast<float>(ARec.Width()), 1);
    Repaint();
}

void TExtensionCord::SetMaxSize(const QSizeF &AValue)
{
    if (AValue == FMaxSize)
        return;
    FMaxSize = AValue;
    // A repaint is enough: the size stays that of the record, and Paint does the cutting.
    Repaint();
}

void TExtensionCord::Paint(TCanvas &Canvas)
{
    TStrokeBrush stroke(TBrushKind::Solid, MeasureAccentColor);
    stroke.Thickness = 1;
    stroke.Dash = TStrokeDash::Dash;
    if (FExtensionCordRec.IsVertical()) {
        const double E = std::min<double>(Height(), FMaxSize.height() - Y());
        if (E - 0.5 > 0.5)
            Canvas.DrawLine(QPointF(0.5, 0.5), QPointF(0.5, E - 0.5), 1, stroke);
    } else {
        const double E = std::min<double>(Width(), FMaxSize.width() - X());
        if (E - 0.5 > 0.5)
            Canvas.DrawLine(QPointF(0.5, 0.5), QPointF(E - 0.5, 0.5), 1, stroke);
    }
}

// ---------------------------------------------------------------- outlined rectangle

TMeasureRectangle::TMeasureRectangle(TControl *AOwner) : TControl(AOwner)
{
    SetHitTest(false);
    // Hidden until the owning list has placed it and found something to show.
    SetVisible(false);
    SetClipChildren(true);
}

void TMeasureRectangle::SetBoundsRec(const TBoundsRec &ARec)
{
    // Kept uncut, as Paint takes the outline's full size from it.
    FBoundsRec = ARec;
    FNeedMeasureSize = ARec.NeedMeasureSize;
    const QRectF &a = ARec.AbsoluteBounds;
    const double left = MeasureCtlRound(a.left()), top = MeasureCtlRound(a.top());
    double right = MeasureCtlRound(a.right()), bottom = MeasureCtlRound(a.bottom());
    // Uses the view size of this moment; SetMaxSize only stores a new one, which takes effect with
    // the next record. From 480 to 620 in a view 500 wide leaves a width of 20.
    right = std::min(right, FMaxSize.width());
    bottom = std::min(bottom, FMaxSize.height());
    SetPosition(QPointF(left, top));
    // A rectangle wholly beyond the view would get a negative size: a left edge at 620 with the
    // right cut to 500 becomes 0.
    SetSize(static_cast<float>(std::max(0.0, right - left)), static_cast<float>(std::max(0.0, bottom - top)));
    // This only hides; showing again is left to the list, which tests the same two sizes.
    if (!(Width() > 0 && Height() > 0))
        SetVisible(false);
    Repaint();
}

void TMeasureRectangle::Paint(TCanvas &Canvas)
{
    TStrokeBrush stroke(TBrushKind::Solid, MeasureAccentColor);
    stroke.Thickness = 1;
    // The part cut off at the view is not drawn.
    Canvas.SaveState();
    Canvas.IntersectClipRect(LocalRect());
    // The outline has the full size, so an edge beyond the view is clipped away instead of being
    // drawn along the view's border. The half-pixel inset keeps the stroke inside.
    const QRectF r = QRectF(QPointF(0, 0), FBoundsRec.AbsoluteBounds.size()).adjusted(0.5, 0.5, -0.5, -0.5);
    Canvas.DrawRect(r, 0, 0, AllCorners, 1, stroke);
    Canvas.RestoreState();
}

// ---------------------------------------------------------------- collections

void TMeasuringLines::SetRecs(const TMeasureMentRecs &ARecs)
{
    TLinesOnTop onTop(Parent());
    Apply(
        ARecs,
        [&onTop](TMeasuringLine *c, const TMeasureMentRec &r) {
            onTop.Raise(c);
            c->Place(r);
        },
        [](TMeasuringLine *) { return true; });
}

void TSpacingMeasuringLines::SetRecs(const TEqualSpacingRecs *ARecs)
{
    if (!ARecs) {
        Hide();
        return;
    }
    TLinesOnTop onTop(Parent());
    Apply(
        *ARecs,
        [&onTop](TMeasuringLine *c, const TEqualSpacingRec &r) {
            onTop.Raise(c);
            // The value is handed over as it is, since the end points are in zoomed coordinates
            // and would give another number.
            c->Place(TMeasureMentRec::Create(r.StartPoint, r.EndPoint, r.Value));
        },
        [](TMeasuringLine *) { return true; });
}

void TExtensionCords::SetRecs(const TExtensionCordRecs &ARecs)
{
    Apply(
        ARecs, [](TExtensionCord *c, const TExtensionCordRec &r) { c->SetExtensionCordRec(r); },
        [](TExtensionCord *) { return true; });
}

void TMeasureRectangles::SetRecs(const TBoundsRecs &ARecs)
{
    // Visibility is asked after the record is set, so it reflects the size left after the cut.
    Apply(
        ARecs, [](TMeasureRectangle *c, const TBoundsRec &r) { c->SetBoundsRec(r); },
        [](TMeasureRectangle *c) { return c->Width() > 0 && c->Height() > 0; });
}

// ---------------------------------------------------------------- layer

TMeasureMentLayer::TMeasureMentLayer(QObject *AOwner) : QObject(AOwner) {}

TMeasureMentLayer::~TMeasureMentLayer()
{
    Clear();
}

// Controls already made stay under their old parent; Clear first if they are to be made anew under
// this one.
void TMeasureMentLayer::SetParent(TControl *AParent)
{
    FMeasuringLines.SetParent(AParent);
    FExtensionCords.SetParent(AParent);
    FSpacingLines.SetParent(AParent);
    FMeasureRectangles.SetParent(AParent);
}

void TMeasureMentLayer::SetViewSize(const QSizeF &ASize)
{
    FViewSize = ASize;
    FMeasuringLines.SetMaxSize(ASize);
    FExtensionCords.SetMaxSize(ASize);
    FSpacingLines.SetMaxSize(ASize);
    FMeasureRectangles.SetMaxSize(ASize);
}

void TMeasureMentLayer::HideAll()
{
    FMeasuringLines.Hide();
    FExtensionCords.Hide();
    FSpacingLines.Hide();
    FMeasureRectangles.Hide();
}

// Parents and view size are kept, so the next records simply make new controls. Those a parent
// already freed are null by now, and deleting null does nothing.
void TMeasureMentLayer::Clear()
{
    FMeasuringLines.RemoveAll();
    FExtensionCords.RemoveAll();
    FSpacingLines.RemoveAll();
    FMeasureRectangles.RemoveAll();
}
