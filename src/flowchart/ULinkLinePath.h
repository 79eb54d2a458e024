/*
 * Points are added with MoveTo and LineTo, can be replaced through SetItem, and become clickable
 * once BuildLinkArea has run.
 */
#pragma once
// One routed link line: its points and the small rectangles that hit-test
// clicks on it.
#include "flowchart/UFlowChartTypes.h"

#include <QList>
#include <QPoint>

enum class TLinkPathPointKind : quint8 { MoveTo, LineTo };

struct TLinkPathPoint
{
    TLinkPathPointKind Kind = TLinkPathPointKind::MoveTo;
    QPoint Point;
    bool operator==(const TLinkPathPoint &O) const { return Kind == O.Kind && Point == O.Point; }
};

class TLinkLinePath
{
public:
    void Clear();
    void MoveTo(const QPoint &APoint);
    void LineTo(const QPoint &APoint);
    int GetCount() const { return static_cast<int>(FPathList.size()); }
    // The index must lie within 0 to GetCount() - 1; there is no fallback as in FirstPoint and
    // LastPoint.
    const TLinkPathPoint &GetItem(int AIndex) const { return FPathList.at(AIndex); }
    void SetItem(int AIndex, const TLinkPathPoint &AValue) { FPathList[AIndex] = AValue; }
    QPoint FirstPoint() const;
    QPoint LastPoint() const;
    QList<QPoint> Points() const;
    void BuildLinkArea();
    bool ContainPoint(const QPoint &APoint) const;

    const QList<TFlowRect> &LinkArea() const { return FLinkArea; }
    const TFlowRect &StartRect() const { return FStartRect; }
    void SetStartRect(const TFlowRect &AValue) { FStartRect = AValue; }
    // A plain mark for the router, which shifts a line off occupied segments only while it is set;
    // the path itself does not act on it.
    bool IsAdjustLine() const { return FIsAdjustLine; }
    void SetIsAdjustLine(bool AValue) { FIsAdjustLine = AValue; }

private:
    QList<TLinkPathPoint> FPathList;
    // Derived data: the start rectangle's area first, then one rectangle per segment.
    QList<TFlowRect> FLinkArea;
    TFlowRect FStartRect;
    bool FIsAdjustLine = false;
};
