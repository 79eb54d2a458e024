#pragma once
// A light path control that components place inside themselves: six outline
// kinds drawn from path data stretched to the control's bounds.
#include "components/basic/UBrimComGraphics.h"
#include "platform/PlatformControl.h"

#include <QPainterPath>

// Reads the absolute commands M, L, C and Z of SVG path data (numbers
// separated by commas or blanks). Unknown commands end the reading.
QPainterPath ParseSvgPathData(const QString &AData);

class TBaseShape : public TControl
{
    Q_OBJECT
public:
    explicit TBaseShape(TControl *AOwner = nullptr);

    TAlphaColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TAlphaColor AValue);
    TAlphaColor Color() const { return FColor; }
    void SetColor(TAlphaColor AValue);
    float BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(float AValue);
    bool BorderVisible() const { return FBorderVisible; }
    void SetBorderVisible(bool AValue);
    TStrokeDash BorderMode() const { return FBorderMode; }
    void SetBorderMode(TStrokeDash AValue);
    float Radius() const { return FRadius; }
    void SetRadius(float AValue);
    TShapeType ShapeType() const { return FShapeType; }
    void SetShapeType(TShapeType AValue);
    TRotationAngle Rotation() const { return FRotation; }
    void SetRotation(TRotationAngle AValue);

    // The path data as set (before stretching).
    const QPainterPath &PathData() const { return FPath; }
    bool HasShape() const { return FHasShape; }
    // The outline as drawn: the path data stretched to the local rectangle
    // (less half the stroke while the border shows).
    QPainterPath StretchedPath() const;

protected:
    void Paint(TCanvas &Canvas) override;
    void Resize() override;

private:
    void SetPathData(const QString &AData);
    void SetRoundedRect();
    void BuildPath();

    TShapeType FShapeType = SbEllipse;
    bool FHasShape = false;
    TAlphaColor FBorderColor = 0xFF000000;
    bool FBorderVisible = true;
    float FRadius = 0;
    TAlphaColor FColor = 0xFFFFFFFF;
    TStrokeDash FBorderMode = TStrokeDash::Solid;
    float FBorderWidth = 1;
    TRotationAngle FRotation = TdZero;
    QPainterPath FPath;
    // A rounded rectangle is laid over the local rectangle as it is.
    bool FPathIsLocal = false;
};

// A triangle pointing down in black without border, for drop-down buttons.
TBaseShape *CreateDownArrowShape(TControl *AOwner);
