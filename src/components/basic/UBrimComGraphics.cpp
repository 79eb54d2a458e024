#include "components/basic/UBrimComGraphics.h"

#include "pcommon/language/UBrimStrArrays.h"

#include <algorithm>


void BuildShapePath(TShapeType AShapeType, const QRectF &ARect, TRotationAngle ADirection, float ARadius,
                    QPainterPath &APath)
{
    APath.clear();
    const qreal L = ARect.left(), T = ARect.top(), R = ARect.right(), B = ARect.bottom();
    const qreal W = R - L, H = B - T;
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
        APath.moveTo(L, T);
        APath.moveTo(P(0, 0.5));
        APath.lineTo(P(0.5, 0));
        APath.lineTo(P(1, 0.5));
        APath.lineTo(P(0.5, 1));
        APath.lineTo(P(0, 0.5));
        break;
    case SbStar:
        APath.moveTo(P(0.5, 0));
        for (const QPointF &p : {P(0.66, 0.33), P(1, 0.38), P(0.75, 0.63), P(0.8, 1), P(0.5, 0.83), P(0.2, 1),
                                 P(0.25, 0.63), P(0, 0.36), P(0.34, 0.33), P(0.5, 0)})
            APath.lineTo(p);
        break;
    case SbParallelogram:
        APath.moveTo(P(0.17, 0));
        APath.lineTo(P(1, 0));
        APath.lineTo(P(0.83, 1));
        APath.lineTo(P(0, 1));
        APath.lineTo(P(0.17, 0));
        break;
    case SbTriangle:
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

TShapeTypeEnum::TShapeTypeEnum(QObject *AOwner)
    : TBrimIconEnum({QStringLiteral("ellipse"), QStringLiteral("rectangle_d"), QStringLiteral("diamound"),
                     QStringLiteral("star"), QStringLiteral("parallelogram"), QStringLiteral("triangle")},
                    AOwner)
{
}

namespace {

QRectF CentredIn(const QSizeF &ASize, const QRectF &AOuter)
{
    return QRectF(AOuter.left() + (AOuter.width() - ASize.width()) / 2,
                  AOuter.top() + (AOuter.height() - ASize.height()) / 2, ASize.width(), ASize.height());
}

} // namespace

TImageFitPlan PlanImageFit(TImageFitMode AMode, const QRectF &B, const QRectF &T)
{
    TImageFitPlan plan;
    plan.Source = B;
    const bool empty = B.width() <= 0 || B.height() <= 0 || T.width() <= 0 || T.height() <= 0;
    switch (AMode) {
    case fmStretch:
        plan.Dests << T;
        break;
    case fmCenter: {
        QRectF S = B;
        if (B.width() > T.width() || B.height() > T.height())
            S = CentredIn(QSizeF(std::min(B.width(), T.width()), std::min(B.height(), T.height())), B);
        const QSizeF d(std::min(T.width(), S.width()), std::min(T.height(), S.height()));
        plan.Source = S;
        plan.Dests << QRectF(T.left() + std::max<qreal>(0, (T.width() - d.width()) / 2),
                             T.top() + std::max<qreal>(0, (T.height() - d.height()) / 2), d.width(), d.height());
        break;
    }
    case fmFit: {
        if (empty) {
            plan.Dests << T;
            break;
        }
        const qreal k = std::min(T.width() / B.width(), T.height() / B.height());
        plan.Dests << CentredIn(QSizeF(B.width() * k, B.height() * k), T);
        break;
    }
    case fmFill: {
        if (empty) {
            plan.Dests << T;
            break;
        }
        const qreal k = std::max(T.width() / B.width(), T.height() / B.height());
        plan.Source = CentredIn(QSizeF(T.width() / k, T.height() / k), B);
        plan.Dests << T;
        break;
    }
    case fmTile: {
        if (B.width() >= T.width() && B.height() >= T.height()) {
            plan.Source = QRectF(B.topLeft(), T.size());
            plan.Dests << T;
            break;
        }
        const QSizeF s(std::min(T.width(), B.width()), std::min(T.height(), B.height()));
        plan.Source = QRectF(B.topLeft(), s);
        if (s.width() <= 0 || s.height() <= 0)
            break;
        for (qreal y = T.top(); y < T.bottom(); y += s.height())
            for (qreal x = T.left(); x < T.right(); x += s.width())
                plan.Dests << QRectF(QPointF(x, y), s);
        break;
    }
    }
    return plan;
}
