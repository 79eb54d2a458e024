#pragma once
// The outline of a shape kind inside a rectangle, shared by the shape
// drawing, the image mask and the crop tool, and the two enumerations it is
// parameterised with.
#include <QObject>
#include <QPainterPath>
#include <QRectF>
#include <QString>

namespace UBrimComGraphics {
Q_NAMESPACE
enum TShapeType : int { SbEllipse, SbRectangle, SbDiamond, SbStar, SbParallelogram, SbTriangle };
Q_ENUM_NS(TShapeType)
enum TRotationAngle : int { TdZero, TdNinety, TdOneHundredEighty, TdTwoHundredSeventy };
Q_ENUM_NS(TRotationAngle)
} // namespace UBrimComGraphics
using namespace UBrimComGraphics;

// Clears APath and adds the closed outline of the kind in ARect. ADirection
// is used by SbTriangle only, ARadius by SbRectangle only. An unknown kind
// leaves the path empty.
void BuildShapePath(TShapeType AShapeType, const QRectF &ARect, TRotationAngle ADirection, float ARadius,
                    QPainterPath &APath);

// Identifier names as written in page XML; an unknown name gives the first
// value.
QString ShapeTypeToStr(TShapeType AValue);
TShapeType StrToShapeType(const QString &AName);
QString RotationAngleToStr(TRotationAngle AValue);
TRotationAngle StrToRotationAngle(const QString &AName);
