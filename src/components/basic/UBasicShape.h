#pragma once
// A filled rectangle or ellipse with an optional border.
#include "components/basic/UBasicAbstractControl.h"
#include "resources/UBrimTypes.h"

#include <memory>

// Scoped: the page shapes' kinds use the same names.
enum class TBasicShapeType { SbRectangle, SbEllipse };

class TBasicShape : public TAbstractBasicControl
{
    Q_OBJECT

public:
    explicit TBasicShape(TControl *AOwner = nullptr);
    ~TBasicShape() override;

    TAlphaColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(TAlphaColor AValue);
    TAlphaColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TAlphaColor AValue);
    bool BorderVisible() const { return FBorderVisible; }
    void SetBorderVisible(bool AValue);
    TRange *Thickness() const { return FThickness.get(); }
    // Copies value, bounds and step; always repaints.
    void SetThickness(const TRange *AValue);
    TBasicShapeType ShapeType() const { return FShapeType; }
    void SetShapeType(TBasicShapeType AValue);

protected:
    void DrawContent(TCanvas &Canvas) override;

private:
    bool FBorderVisible = false;
    std::unique_ptr<TRange> FThickness;
    TBasicShapeType FShapeType = TBasicShapeType::SbRectangle;
    TAlphaColor FBorderColor = 0xFF000000;
    TAlphaColor FBackgroundColor = 0xFFFFFFFF;
};
