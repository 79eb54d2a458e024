/*
 * Builds the small records that describe measurement marks: distance lines, extension lines, equal
 * spacings and outlined rectangles. The Create functions put the points in a fixed order where
 * later code depends on it, and positions, sizes and labels go through one rounding helper.
 * TSortBoundsList orders rectangles by nearness in one direction, and TMeasureBounds carries the
 * neighbours and spacings of one measurement.
 */
#include "editor/tools/UMeasureMentType.h"

#include "talvik/TalvikSystemUtils.h"

#include <algorithm>
#include <cmath>

namespace {

int MeasureRound(double AValue)
{
    return static_cast<int>(RoundHalfEven(AValue));
}

QPoint MeasureTopLeft(const QPointF &A, const QPointF &B)
{
    // Takes the minimum on each axis separately, so the result need not be one of the points: (10,
    // 50) and (30, 20) give (10, 20).
    return QPoint(MeasureRound(std::min(A.x(), B.x())), MeasureRound(std::min(A.y(), B.y())));
}

} // namespace

// ---------------------------------------------------------------- distance line

TMeasureMentRec TMeasureMentRec::Create(const QPointF &P1, const QPointF &P2, float AValue)
{
    TMeasureMentRec r;
    bool firstStarts;
    // The left point starts, or the upper one if both share the same x; y plays no part in a
    // slanted line.
    if (P1.x() != P2.x())
        firstStarts = P1.x() < P2.x();
    else
        firstStarts = P1.y() < P2.y();
    r.StartPoint = firstStarts ? P1 : P2;
    r.EndPoint = firstStarts ? P2 : P1;
    // Callers may pass signed differences, so -12.4 is stored as 12.
    r.Value = static_cast<float>(MeasureRound(std::fabs(AValue)));
    return r;
}

int TMeasureMentRec::Width() const
{
    return MeasureRound(std::fabs(EndPoint.x() - StartPoint.x()));
}

int TMeasureMentRec::Height() const
{
    return MeasureRound(std::fabs(EndPoint.y() - StartPoint.y()));
}

QPoint TMeasureMentRec::TopLeft() const
{
    return MeasureTopLeft(StartPoint, EndPoint);
}

QString TMeasureMentRec::Text() const
{
    return QString::number(MeasureRound(Value));
}

// ---------------------------------------------------------------- extension line

TExtensionCordRec TExtensionCordRec::Create(const QPointF &P1, const QPointF &P2, TMeasurePosition AMode)
{
    TExtensionCordRec r;
    // Unlike a distance line, the points stay in the order given; Width, Height and TopLeft do not
    // depend on it.
    r.StartPoint = P1;
    r.EndPoint = P2;
    r.Mode = AMode;
    return r;
}

int TExtensionCordRec::Width() const
{
    return MeasureRound(std::fabs(EndPoint.x() - StartPoint.x()));
}

int TExtensionCordRec::Height() const
{
    return MeasureRound(std::fabs(EndPoint.y() - StartPoint.y()));
}

QPoint TExtensionCordRec::TopLeft() const
{
    return MeasureTopLeft(StartPoint, EndPoint);
}

// ---------------------------------------------------------------- equal spacing

TEqualSpacingRec TEqualSpacingRec::Create(const QPointF &P1, const QPointF &P2)
{
    TEqualSpacingRec r;
    if (P1.x() != P2.x()) {
        r.Direction = TMesureLineDirection::Hori;
        r.SetPoints(P1.x() < P2.x() ? P1 : P2, P1.x() < P2.x() ? P2 : P1);
    } else {
        // Direction must be set before SetPoints, which calls RecalcValue and so reads it. Two
        // equal points end up here, as a vertical spacing of 0.
        r.Direction = TMesureLineDirection::Vert;
        r.SetPoints(P1.y() < P2.y() ? P1 : P2, P1.y() < P2.y() ? P2 : P1);
    }
    return r;
}

void TEqualSpacingRec::SetPoints(const QPointF &AStart, const QPointF &AEnd)
{
    StartPoint = AStart;
    EndPoint = AEnd;
    RecalcValue();
}

void TEqualSpacingRec::RecalcValue()
{
    // No absolute value is taken: the result is negative if SetPoints is given the points in
    // reverse, which Create avoids.
    Value = static_cast<float>(Direction == TMesureLineDirection::Hori ? EndPoint.x() - StartPoint.x()
                                                                        : EndPoint.y() - StartPoint.y());
}

QString TEqualSpacingRec::Text() const
{
    return QString::number(MeasureRound(Value));
}

TEqualSpacingRec TEqualSpacingRec::MovedToOverlay(float AZoom, const QPointF &AGroupOrigin) const
{
    TEqualSpacingRec r = *this;
    // AGroupOrigin must already be in overlay coordinates, since the zoom is not applied to it. At
    // zoom 2 with origin (5, 5), the point (20, 30) moves to (45, 65).
    r.SetPoints(StartPoint * AZoom + AGroupOrigin, EndPoint * AZoom + AGroupOrigin);
    return r;
}

// ---------------------------------------------------------------- rectangles

TBoundsRec TBoundsRec::Create(const QRectF &ARelativeBounds, const QRectF &AAbsoluteBounds, bool ANeedMeasureSize)
{
    TBoundsRec r;
    r.RelativeBounds = ARelativeBounds;
    r.AbsoluteBounds = AAbsoluteBounds;
    r.NeedMeasureSize = ANeedMeasureSize;
    return r;
}

void TSortBoundsList::SortByDirection(TMeasurePosition APosition)
{
    switch (APosition) {
    case TMeasurePosition::left:
        // Puts the nearest first for something lying to the right of them all: right edges 40, 90,
        // 60 become 90, 60, 40. The stable sort keeps the list order for equal edges, and the
        // other cases mirror this one.
        std::stable_sort(begin(), end(), [](const QRectF &a, const QRectF &b) { return a.right() > b.right(); });
        break;
    case TMeasurePosition::right:
        std::stable_sort(begin(), end(), [](const QRectF &a, const QRectF &b) { return a.left() < b.left(); });
        break;
    case TMeasurePosition::top:
        std::stable_sort(begin(), end(), [](const QRectF &a, const QRectF &b) { return a.bottom() > b.bottom(); });
        break;
    case TMeasurePosition::bottom:
        std::stable_sort(begin(), end(), [](const QRectF &a, const QRectF &b) { return a.top() < b.top(); });
        break;
    }
}

void TMeasureBounds::Clear()
{
    FComRelativeBounds.clear();
    FEqualSpacingRecs.clear();
}

void TMeasureBounds::AssignToComBoundsList(QList<QRectF> *AList) const
{
    // Replaces what the caller's list held instead of adding to it; a null list is ignored.
    if (AList)
        *AList = FComRelativeBounds;
}

void TMeasureBounds::AssignToEqualSpacingRecs(TEqualSpacingRecs *ARecs) const
{
    if (ARecs)
        *ARecs = FEqualSpacingRecs;
}
