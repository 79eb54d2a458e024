/*
 * Declares components that keep their look in a few fields and redraw from them. TBrimShapeBase
 * holds the state and drawing of the text-bearing shapes; TBrimShape and TBrimCircle add no
 * fields, only a starting kind and their own list of published properties. TBrimTriangle stands
 * apart on TBrimComponent, with no text and with a size rule for its equilateral type. A component
 * is constructed first and then set up by InitializeCom, which the text-bearing shapes need before
 * their radius can be used.
 */
#pragma once
// Shape components: a shape of six kinds with text inside (the rectangle
// with per-side borders, rounded corners and scroll bars), the same fixed to
// an ellipse, and a triangle of three types in four directions.
#include "components/basic/UBrimComGraphics.h"
#include "components/core/UBrimComText.h"
#include "components/core/UWorkerTypes.h"

// The open border of a rectangle: only the sides in ASides, corners of
// radius ARadius (limited to half the shorter side) between drawn sides.
QPainterPath BuildRectBorderPath(const QRectF &R, TShapeBorderModes ASides, float ARadius);
// The corners a rectangle fill rounds: those between two sides with border.
TCorners RoundedFillCorners(TShapeBorderModes ASides);

// Common base of the text-bearing shapes. It publishes only colour, border and text properties;
// the accessors for kind, radius, thickness and dash are public so that derived classes can choose
// which of them to publish.
class TBrimShapeBase : public TBrimTextComponent
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(TTextHAlignEnum *TextHAlignEnum READ GetTextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(TTextVAlignEnum *TextVAlignEnum READ GetTextVAlignEnum WRITE SetTextVAlignEnum)
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)

public:
    TBrimShapeBase(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                   int AZOrder);
    ~TBrimShapeBase() override;

    TShapeType ShapeType() const { return FShapeType; }
    void SetShapeType(TShapeType AValue);
    // Returns an object owned by the shape. Editing it alone does not change the shape; the value
    // has to come back through SetShapeTypeEnum.
    TShapeTypeEnum *GetShapeTypeEnum();
    void SetShapeTypeEnum(TShapeTypeEnum *AValue);
    TRotationAngle TriangleDirection() const { return FTriangleDirection; }
    void SetTriangleDirection(TRotationAngle AValue);
    TRange *Thickness() const { return FThickness.Get(); }
    // Lets a caller ask about the lazy range without going through Thickness(), which fetches the
    // object.
    bool IsThicknessRangeMade() const { return FThickness.IsMade(); }
    void SetThickness(TRange *AValue);
    TBrimStrokeDash DashMode() const { return FDashMode; }
    void SetDashMode(TBrimStrokeDash AValue);
    TShapeBorderModes BorderModes() const { return FBorderModes; }
    void SetBorderModes(TShapeBorderModes AValue);
    QString BorderMode() const { return ShapeBorderModesToStr(FBorderModes); }
    // Text form of the sides, using the same converters as the XML "borderMode" value, so a change
    // to them affects both the inspector and saved pages.
    void SetBorderMode(const QString &AValue) { SetBorderModes(StrToShapeBorderModes(AValue)); }
    // Valid only after InitializeCom, as are the other radius accessors, because they use
    // FRadiusObject without a check.
    TRange *Radius() const { return FRadiusObject->Radius(); }
    void SetRadius(TRange *AValue);
    bool RadiusIsPercent() const { return FRadiusObject->IsPercent(); }
    void SetRadiusIsPercent(bool AValue);
    TRadiusObject *RadiusObject() const { return FRadiusObject.get(); }
    // Adds nothing to the base version; it serves as the READ side of the TextWordWrap property,
    // with SetWordWrap as the WRITE side.
    bool GetTextWordWrap() const override { return TBrimTextComponent::GetTextWordWrap(); }
    void SetWordWrap(bool AValue);

    // The radius the fill's corners use for the border radius ARadius.
    float FillRadius(float ARadius) const;
    // Where the text is laid out.
    QRectF TextRect() const;
    // The outline filled for the kinds other than the rectangle.
    const QPainterPath &PathData() const { return FPathData; }

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;
    void GetSnapAlignInnerRect(QRectF &ARect) const override;

protected:
    void InitializeCom() override;
    // A new shape starts without text, and DrawCom skips the text layout while FText is empty.
    void InitDefaultText() override { FText.clear(); }
    // The argument is not used: DrawCom reads FText when it paints, so a repaint is enough to show
    // new text.
    void DoSetText(const QString &AValue) override { Repaint(); }
    void DoSetTextWordWrap() override { Repaint(); }
    void DoSetPropInitiaToInspector() override;
    void DrawCom(TCanvas &Canvas) override;
    void Resize() override;

private:
    // Call this after assigning FShapeType directly; SetShapeType already does so.
    void ApplyKind();

    // Null until GetShapeTypeEnum is first called. It only mirrors FShapeType, which is the value
    // drawing and saving use.
    std::unique_ptr<TShapeTypeEnum> FShapeTypeEnum;
    TShapeType FShapeType = SbRectangle;
    // Used by the triangle kind, but saved and loaded for the other kinds as well.
    TRotationAngle FTriangleDirection = TdZero;
    TBrimLazyRange FThickness{1, 1, 16, 1};
    TBrimStrokeDash FDashMode = SdSolid;
    // Created at the start of InitializeCom, not in the constructor, so it is null in between.
    std::unique_ptr<TRadiusObject> FRadiusObject;
    TShapeBorderModes FBorderModes{bmLeft, bmTop, bmRight, bmBottom};
    // Rebuilt on each draw of a kind other than the rectangle. A rectangle draw leaves the
    // previous outline in place, so the content is current only after such a draw.
    QPainterPath FPathData;
};

// Publishes the full set, including the choice of kind, corner radius, sides and scroll bars. The
// base class enables and disables several of these by name, so renaming one means changing the
// strings there too.
class TBrimShape : public TBrimShapeBase
{
    Q_OBJECT
    Q_PROPERTY(TShapeTypeEnum *ShapeTypeEnum READ GetShapeTypeEnum WRITE SetShapeTypeEnum)
    Q_PROPERTY(UBrimComGraphics::TRotationAngle TriangleDirection READ TriangleDirection WRITE SetTriangleDirection)
    Q_PROPERTY(TRange *Thickness READ Thickness WRITE SetThickness)
    Q_PROPERTY(UBrimTypes::TBrimStrokeDash DashMode READ DashMode WRITE SetDashMode)
    Q_PROPERTY(bool ShowHorizontalScrollBar READ ShowHorizontalScrollBar WRITE SetShowHorizontalScrollBar)
    Q_PROPERTY(TRange *HScrollProgress READ HScrollProgress WRITE SetHScrollProgress)
    Q_PROPERTY(bool ShowVerticalScrollBar READ ShowVerticalScrollBar WRITE SetShowVerticalScrollBar)
    Q_PROPERTY(TRange *VScrollProgress READ VScrollProgress WRITE SetVScrollProgress)
    Q_PROPERTY(TRange *LineSpacingMultiple READ LineSpacingMultiple WRITE SetLineSpacingMultiple)
    Q_PROPERTY(bool TextWordWrap READ GetTextWordWrap WRITE SetWordWrap)
    Q_PROPERTY(TRange *Radius READ Radius WRITE SetRadius)
    Q_PROPERTY(bool RadiusIsPercent READ RadiusIsPercent WRITE SetRadiusIsPercent)
    Q_PROPERTY(QString BorderMode READ BorderMode WRITE SetBorderMode)
public:
    using TBrimShapeBase::TBrimShapeBase;

protected:
    void InitializeCom() override;
};

// Starts as an ellipse and publishes no property for the kind, radius, sides or scroll bars, which
// leaves thickness, dash and text settings to edit.
class TBrimCircle : public TBrimShapeBase
{
    Q_OBJECT
    Q_PROPERTY(TRange *Thickness READ Thickness WRITE SetThickness)
    Q_PROPERTY(UBrimTypes::TBrimStrokeDash DashMode READ DashMode WRITE SetDashMode)
    Q_PROPERTY(TRange *LineSpacingMultiple READ LineSpacingMultiple WRITE SetLineSpacingMultiple)
    Q_PROPERTY(bool TextWordWrap READ GetTextWordWrap WRITE SetWordWrap)
public:
    using TBrimShapeBase::TBrimShapeBase;

protected:
    void InitializeCom() override;
};

// The outline of a triangle of a type and direction over a rectangle.
QPainterPath BuildTrianglePath(const QRectF &R, TTriangleType AType, TRotationAngle ADirection);
// The other side of an equilateral triangle from the side that stays.
int EquilateralHeight(float ASide);

// A plain triangle without text. While the type is equilateral its proportions are locked, and a
// change of type or direction recomputes one side from the other.
class TBrimTriangle : public TBrimComponent
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(TRange *Thickness READ Thickness WRITE SetThickness)
    Q_PROPERTY(UBrimTypes::TBrimStrokeDash DashMode READ DashMode WRITE SetDashMode)
    Q_PROPERTY(UBrimTypes::TTriangleType TriangleType READ TriangleType WRITE SetTriangleType)
    Q_PROPERTY(UBrimComGraphics::TRotationAngle TriangleDirection READ TriangleDirection WRITE SetTriangleDirection)
public:
    TBrimTriangle(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                  int AZOrder);

    // The triangle owns this range. SetThickness is the route that announces the geometry change
    // and repaints, and it copies the value instead of keeping the passed pointer.
    TRange *Thickness() const { return FThickness.get(); }
    void SetThickness(TRange *AValue);
    TBrimStrokeDash DashMode() const { return FDashMode; }
    void SetDashMode(TBrimStrokeDash AValue);
    TTriangleType TriangleType() const { return FTriangleType; }
    void SetTriangleType(TTriangleType AValue);
    TRotationAngle TriangleDirection() const { return FTriangleDirection; }
    void SetTriangleDirection(TRotationAngle AValue);

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;
    // Wider than the component's own rectangle while the border is visible, so it should not be
    // taken as the size of the triangle.
    QRectF boundingRect() const override;

protected:
    void InitializeCom() override;
    void DrawCom(TCanvas &Canvas) override;
    void DoSetBorderVisible(bool AValue) override;

private:
    // Does nothing unless the type is equilateral, so setters can call it without a test of their
    // own.
    void ApplyEquilateralSize();

    // Made in the constructor and never replaced; setters and loading change the value inside it.
    std::unique_ptr<TRange> FThickness;
    TBrimStrokeDash FDashMode = SdSolid;
    TRotationAngle FTriangleDirection = TdZero;
    TTriangleType FTriangleType = ttRightAngle;
};
