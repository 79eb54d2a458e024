/*
 * Keeps the look of the shape in fields whose setters request a repaint, and DrawContent turns
 * them into a fill and a stroke.
 */
#pragma once
// A filled rectangle or ellipse with an optional border, drawn inside a
// component as a child control.
#include "components/basic/UBasicAbstractControl.h"
#include "resources/UBrimTypes.h"

#include <memory>

namespace UBasicShape {
// Gives the namespace a meta object, which Q_ENUM_NS needs to publish the enumerator names.
Q_NAMESPACE
enum TBasicShapeType : int { SbRectangle, SbEllipse };
Q_ENUM_NS(TBasicShapeType)
} // namespace UBasicShape

class TBasicShape : public TAbstractBasicControl
{
    Q_OBJECT
public:
    explicit TBasicShape(TControl *AOwner = nullptr);

    TAlphaColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(TAlphaColor AValue);
    TAlphaColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TAlphaColor AValue);
    bool BorderVisible() const { return FBorderVisible; }
    void SetBorderVisible(bool AValue);
    // The shape keeps ownership of the returned range. Changes made through this pointer bypass
    // SetThickness and its repaint.
    TRange *Thickness() const { return FThickness.get(); }
    void SetThickness(const TRange *AValue);
    UBasicShape::TBasicShapeType ShapeType() const { return FShapeType; }
    void SetShapeType(UBasicShape::TBasicShapeType AValue);

protected:
    void DrawContent(TCanvas &Canvas) override;

private:
    // Off at first, so the border colour has no effect until SetBorderVisible(true).
    bool FBorderVisible = false;
    std::unique_ptr<TRange> FThickness;
    UBasicShape::TBasicShapeType FShapeType = UBasicShape::SbRectangle;
    TAlphaColor FBorderColor = 0xFF000000;
    TAlphaColor FBackgroundColor = 0xFFFFFFFF;
};
