/*
 * Builds the outline of a basic shape inside a rectangle and converts shape and direction values
 * to and from their names. BuildShapePath is independent of the four converters, which pass
 * straight through to TEnumHelper.
 */
#include "components/basic/UBrimComGraphics.h"

#include "pcommon/language/UBrimStrArrays.h"

#include <algorithm>


void BuildShapePath(TShapeType AShapeType, const QRectF &ARect, TRotationAngle ADirection, float ARadius,
                    QPainterPath &APath)
{
    // Cleared first, so the caller's path can be reused; an unknown shape type leaves it empty.
    APath.clear();
    const qreal L = ARect.left(), T = ARect.top(), R = ARect.right(), B = ARect.bottom();
    const qreal W = R - L, H = B - T;
    // Maps fractions to the rectangle: with left 10, top 20 and size 100 by 50, P(0.5, 0) is (60,
    // 20).
    const auto P = [&](qreal a, qreal b) { return QPointF(L + a * W, T + b * H); };
    // Angles below are clockwise on screen; QPainterPath counts them
    // counter-clockwise, hence the negated start and sweep.
    const auto Arc = [&](qreal cx, qreal cy, qreal r, qreal start, qreal sweep) {
        APath.arcTo(QRectF(cx - r, cy - r, 2 * r, 2 * r), -start, -sweep);
    };
    switch (AShapeType) {
    case SbEllipse:
        APath.moveTo(L, T);
        APath.addEllipse(ARect);
        break;
    case SbRectangle: {
        // The radius is held between 0 and half the shorter side, so arcs cannot overlap: 100 by
        // 40 with radius 30 uses 20. At 0 the arcs are skipped and the corners stay sharp.
        const qreal r = std::max<qreal>(0, std::min<qreal>(ARadius, std::min(W, H) / 2));
        APath.moveTo(L + r, T);
        APath.lineTo(R - r, T);
        if (r > 0)
            Arc(R - r, T + r, r, -90, 90);
        APath.lineTo(R, B - r);
        if (r > 0)
            Arc(R - r, B - r, r, 0, 90);
        APath.lineTo(L + r, B);
        if (r > 0)
            Arc(L + r, B - r, r, 90, 90);
        APath.lineTo(L, T + r);
        if (r > 0)
            Arc(L + r, T + r, r, 180, 90);
        break;
    }
    case SbDiamond:
        // In QPainterPath a move right after another replaces it, so this corner does not become
        // part of the outline.
        APath.moveTo(L, T);
        APath.moveTo(P(0, 0.5));
        APath.lineTo(P(0.5, 0));
        APath.lineTo(P(1, 0.5));
        APath.lineTo(P(0.5, 1));
        APath.lineTo(P(0, 0.5));
        break;
    case SbStar:
        // Tips and notches alternate clockwise from the top centre.
        APath.moveTo(P(0.5, 0));
        for (const QPointF &p : {P(0.66, 0.33), P(1, 0.38), P(0.75, 0.63), P(0.8, 1), P(0.5, 0.83), P(0.2, 1),
                                 P(0.25, 0.63), P(0, 0.36), P(0.34, 0.33), P(0.5, 0)})
            APath.lineTo(p);
        break;
    case SbParallelogram:
        // The slant is 0.17 of the width: at width 100 the top edge runs from 17 to 100 and the
        // bottom one from 0 to 83.
        APath.moveTo(P(0.17, 0));
        APath.lineTo(P(1, 0));
        APath.lineTo(P(0.83, 1));
        APath.lineTo(P(0, 1));
        APath.lineTo(P(0.17, 0));
        break;
    case SbTriangle:
        // Each direction has its own points instead of a rotation, so the triangle fills the
        // rectangle even when it is not square. The apex goes top, left, bottom, right as the
        // angle grows.
        switch (ADirection) {
        case TdZero:
            APath.moveTo(P(0, 1));
            APath.lineTo(P(0.5, 0));
            APath.lineTo(P(1, 1));
            APath.lineTo(P(0, 1));
            break;
        case TdNinety:
            APath.moveTo(P(0, 0.5));
            APath.lineTo(P(1, 0));
            APath.lineTo(P(1, 1));
            APath.lineTo(P(0, 0.5));
            break;
        case TdOneHundredEighty:
            APath.moveTo(P(0, 0));
            APath.lineTo(P(1, 0));
            APath.lineTo(P(0.5, 1));
            APath.lineTo(P(0, 0));
            break;
        case TdTwoHundredSeventy:
            APath.moveTo(P(0, 0));
            APath.lineTo(P(1, 0.5));
            APath.lineTo(P(0, 1));
            APath.lineTo(P(0, 0));
            break;
        }
        break;
    default:
        return;
    }
    APath.closeSubpath();
}

QString ShapeTypeToStr(TShapeType AValue)
{
    return TEnumHelper<TShapeType>::EnumToStr(AValue);
}

TShapeType StrToShapeType(const QString &AName)
{
    // Names are not checked here; what an unknown one gives is up to TEnumHelper.
    return TEnumHelper<TShapeType>::StrToEnum(AName);
}

QString RotationAngleToStr(TRotationAngle AValue)
{
    return TEnumHelper<TRotationAngle>::EnumToStr(AValue);
}

TRotationAngle StrToRotationAngle(const QString &AName)
{
    return TEnumHelper<TRotationAngle>::StrToEnum(AName);
}
