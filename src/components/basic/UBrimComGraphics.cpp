#include "components/basic/UBrimComGraphics.h"

#include <algorithm>

void BuildShapePath(TShapeType AKind, const QRectF &ARect, TRotationAngle ADirection, QPainterPath &APath,
                    float ARadius)
{
    APath = QPainterPath();
    const qreal L = ARect.left(), T = ARect.top(), W = ARect.width(), H = ARect.height();
    const auto at = [&](qreal fx, qreal fy) { return QPointF(L + fx * W, T + fy * H); };
    const auto polygon = [&](std::initializer_list<QPointF> APoints) {
        APath.addPolygon(QPolygonF(QList<QPointF>(APoints)));
        APath.closeSubpath();
    };
    switch (AKind) {
    case SbEllipse:
        APath.addEllipse(ARect);
        break;
    case SbRectangle: {
        const qreal r = std::clamp<qreal>(ARadius, 0, std::min(W, H) / 2);
        if (r > 0)
            APath.addRoundedRect(ARect, r, r);
        else
            APath.addRect(ARect);
        break;
    }
    case SbDiamond:
        polygon({at(0.5, 0), at(1, 0.5), at(0.5, 1), at(0, 0.5)});
        break;
    case SbStar:
        polygon({at(0.5, 0), at(0.66, 0.33), at(1, 0.38), at(0.75, 0.63), at(0.8, 1), at(0.5, 0.83), at(0.2, 1),
                 at(0.25, 0.63), at(0, 0.36), at(0.34, 0.33)});
        break;
    case SbParallelogram:
        polygon({at(0.17, 0), at(1, 0), at(0.83, 1), at(0, 1)});
        break;
    case SbTriangle:
        switch (ADirection) {
        case TdNinety:
            polygon({at(0, 0.5), at(1, 0), at(1, 1)});
            break;
        case TdOneHundredEighty:
            polygon({at(0.5, 1), at(0, 0), at(1, 0)});
            break;
        case TdTwoHundredSeventy:
            polygon({at(1, 0.5), at(0, 1), at(0, 0)});
            break;
        default:
            polygon({at(0.5, 0), at(1, 1), at(0, 1)});
            break;
        }
        break;
    }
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
