#pragma once
// Shape outlines, quarter-turn directions and picture fitting shared by the
// picture components (and, later, the shape components).
#include "components/core/UBrimComText.h"

#include <QList>
#include <QMetaEnum>
#include <QObject>
#include <QPainterPath>
#include <QRectF>

namespace UBrimComGraphics {
Q_NAMESPACE

enum TShapeType : int { SbEllipse, SbRectangle, SbDiamond, SbStar, SbParallelogram, SbTriangle };
Q_ENUM_NS(TShapeType)

enum TRotationAngle : int { TdZero, TdNinety, TdOneHundredEighty, TdTwoHundredSeventy };
Q_ENUM_NS(TRotationAngle)

} // namespace UBrimComGraphics
using namespace UBrimComGraphics;

// The closed outline of the kind in the rectangle. The radius is used only by
// the rectangle, capped at half its shorter side.
void BuildShapePath(TShapeType AKind, const QRectF &ARect, TRotationAngle ADirection, QPainterPath &APath,
                    float ARadius);

// The identifier name of an enumeration value of this unit.
template <class TEnum>
QString ComGraphicsEnumName(TEnum AValue)
{
    return QString::fromLatin1(QMetaEnum::fromType<TEnum>().valueToKey(static_cast<int>(AValue)));
}
// The value of an identifier name; an unknown name gives the first value.
template <class TEnum>
TEnum ComGraphicsEnumOf(const QString &AName)
{
    bool ok = false;
    const int v = QMetaEnum::fromType<TEnum>().keyToValue(AName.toLatin1().constData(), &ok);
    return ok && !AName.isEmpty() ? static_cast<TEnum>(v) : static_cast<TEnum>(0);
}

// The property panel's picker of the shape kind.
class TShapeTypeEnum : public TBrimIconEnum
{
    Q_OBJECT
    Q_PROPERTY(UBrimComGraphics::TShapeType ShapeType READ ShapeType WRITE SetShapeType)
public:
    explicit TShapeTypeEnum(QObject *AOwner = nullptr);
    TShapeType ShapeType() const { return FShapeType; }
    void SetShapeType(TShapeType AValue) { FShapeType = AValue; }

private:
    TShapeType FShapeType = SbRectangle;
};

// Where a picture of bounds B lands in a target T (both at their own
// origins): one source rectangle drawn into each destination rectangle.
struct TImageFitPlan
{
    QRectF Source;
    QList<QRectF> Dests;
};
TImageFitPlan PlanImageFit(TImageFitMode AMode, const QRectF &B, const QRectF &T);
