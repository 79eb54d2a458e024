#pragma once
// The records the measurement tool passes around: distance lines, dashed
// extension lines along the selection's edges, repeated gaps and the
// rectangles to outline, with the lists that hold them.
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QString>

enum class TMesureLineDirection { Hori, Vert };

// The side of the selection an extension line belongs to.
enum class TMeasurePosition { left, top, right, bottom };

// A distance line; Value is the distance shown, in page units.
struct TMeasureMentRec
{
    QPointF StartPoint;
    QPointF EndPoint;
    float Value = 0;

    // The point with the smaller x starts the line (on equal x the one with
    // the smaller y, P2 when both are equal); the value is rounded and made
    // positive.
    static TMeasureMentRec Create(const QPointF &P1, const QPointF &P2, float AValue);
    bool IsVertical() const { return StartPoint.x() == EndPoint.x(); }
    int Width() const;
    int Height() const;
    QPoint TopLeft() const;
    QString Text() const;
};

// An extension of a selection edge; the points are kept as given.
struct TExtensionCordRec
{
    QPointF StartPoint;
    QPointF EndPoint;
    TMeasurePosition Mode = TMeasurePosition::left;

    static TExtensionCordRec Create(const QPointF &P1, const QPointF &P2, TMeasurePosition AMode);
    bool IsVertical() const { return StartPoint.x() == EndPoint.x(); }
    int Width() const;
    int Height() const;
    QPoint TopLeft() const;
};

// A gap between two neighbours that repeats the selection's gap.
struct TEqualSpacingRec
{
    QPointF StartPoint;
    QPointF EndPoint;
    float Value = 0;
    TMesureLineDirection Direction = TMesureLineDirection::Hori;

    // Horizontal when the x values differ (the smaller x starts), else
    // vertical (the smaller y starts); the value follows the points.
    static TEqualSpacingRec Create(const QPointF &P1, const QPointF &P2);
    void SetPoints(const QPointF &AStart, const QPointF &AEnd);
    QString Text() const;
    // The record in overlay coordinates: both points times the zoom plus the
    // overlay position of the group's origin; the direction stays.
    TEqualSpacingRec MovedToOverlay(float AZoom, const QPointF &AGroupOrigin) const;

private:
    void RecalcValue();
};

// A rectangle to outline: in group and in overlay coordinates.
struct TBoundsRec
{
    QRectF RelativeBounds;
    QRectF AbsoluteBounds;
    bool NeedMeasureSize = false;

    static TBoundsRec Create(const QRectF &ARelativeBounds, const QRectF &AAbsoluteBounds, bool ANeedMeasureSize);
};

using TMeasureMentRecs = QList<TMeasureMentRec>;
using TExtensionCordRecs = QList<TExtensionCordRec>;
using TEqualSpacingRecs = QList<TEqualSpacingRec>;
using TBoundsRecs = QList<TBoundsRec>;

// Rectangles sorted so that the one nearest to the selection comes first.
class TSortBoundsList : public QList<QRectF>
{
public:
    // left: Right descending; right: Left ascending; top: Bottom descending;
    // bottom: Top ascending. Equal keys keep their order.
    void SortByDirection(TMeasurePosition APosition);
};

// What the neighbour search found: the rectangles to measure against (and
// optionally the selection itself, last) and the repeated gaps.
class TMeasureBounds
{
public:
    void Clear();
    // Empties the target, then copies every item; a null target is ignored.
    void AssignToComBoundsList(QList<QRectF> *AList) const;
    void AssignToEqualSpacingRecs(TEqualSpacingRecs *ARecs) const;

    QList<QRectF> &ComRelativeBounds() { return FComRelativeBounds; }
    const QList<QRectF> &ComRelativeBounds() const { return FComRelativeBounds; }
    TEqualSpacingRecs &EqualSpacingRecs() { return FEqualSpacingRecs; }
    const TEqualSpacingRecs &EqualSpacingRecs() const { return FEqualSpacingRecs; }

private:
    QList<QRectF> FComRelativeBounds;
    TEqualSpacingRecs FEqualSpacingRecs;
};
