/*
 * Draws the rectangle, ellipse and triangle components, turns their properties into outlines and
 * text areas, and saves and loads them as XML. Setters store a value and ask for a repaint, and
 * the outlines are built from the stored fields at draw time. In the text-bearing shapes the
 * current kind also decides on clipping, inner snapping, scroll bars and enabled inspector
 * entries, which ApplyKind and DoSetPropInitiaToInspector bring into line. Loading writes several
 * fields past their setters, so it has to do the setters' follow-up work itself. The free
 * functions hold the geometry and depend on no component state.
 */
#include "components/basic/UBrimComExtsShapes.h"
#include "components/basic/UBrimBasicHelpers.h"

#include "components/core/UBrimStaticComs.h"
#include "libs/vxlib/UGraphicsUtils.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "talvik/TalvikSystemUtils.h"

#include <cmath>

namespace {

using basichelpers::ToCanvasDash;

constexpr float ScrollBarBreadth = 14;

// Angles clockwise on screen (y down), as the outlines are described.
void ArcTo(QPainterPath &APath, qreal cx, qreal cy, qreal r, qreal start, qreal sweep)
{
    // Qt counts arc angles counterclockwise, so both signs are flipped. A start of 180 with a
    // sweep of -90 runs from the circle's leftmost point to its lowest one. arcTo also draws a
    // straight line to the arc's start if the path is not there yet, so callers end the side
    // before it exactly at that point.
    APath.arcTo(QRectF(cx - r, cy - r, 2 * r, 2 * r), -start, -sweep);
}

// A thickness read from a file, brought into the range that can be drawn.
float ClampThickness(float AMin, float AMax, float AValue)
{
    // The finite test has to come first because std::clamp hands a NaN straight back. With limits
    // 1 and 16, a value of 40 becomes 16, while NaN and infinity become 1.
    return std::isfinite(AValue) ? std::clamp(AValue, AMin, AMax) : AMin;
}

} // namespace

// Walks the sides counterclockwise on screen: left downwards, bottom to the right, right upwards,
// top to the left. A side whose predecessor is drawn carries on from it, through an arc if
// rounded; otherwise it starts a new subpath with moveTo. Left and right alone therefore give two
// separate lines.
QPainterPath BuildRectBorderPath(const QRectF &R, TShapeBorderModes ASides, float ARadius)
{
    const qreal L = R.left(), T = R.top(), Rt = R.right(), B = R.bottom();
    // A 100 by 50 rectangle with radius 40 gets 25, so two arcs on one side can meet but not
    // overlap. A negative radius or an inverted rectangle gives 0, which means square corners.
    const qreal r = std::max<qreal>(0, std::min<qreal>(ARadius, std::min(R.width(), R.height()) / 2));
    const bool left = ASides.Contains(bmLeft), top = ASides.Contains(bmTop);
    const bool right = ASides.Contains(bmRight), bottom = ASides.Contains(bmBottom);
    const bool round = r > 0;
    QPainterPath path;
    if (left) {
        // A side is shortened by r only at an end where the neighbouring side is drawn too; at an
        // open end it runs to the full corner.
        path.moveTo(L, top && round ? T + r : T);
        path.lineTo(L, bottom && round ? B - r : B);
    }
    if (bottom) {
        if (left) {
            if (round)
                ArcTo(path, L + r, B - r, r, 180, -90);
        } else {
            path.moveTo(L, B);
        }
        path.lineTo(right && round ? Rt - r : Rt, B);
    }
    if (right) {
        if (bottom) {
            if (round)
                ArcTo(path, Rt - r, B - r, r, 90, -90);
        } else {
            path.moveTo(Rt, B);
        }
        path.lineTo(Rt, top && round ? T + r : T);
    }
    if (top) {
        if (right) {
            if (round)
                ArcTo(path, Rt - r, T + r, r, 0, -90);
        } else {
            path.moveTo(Rt, T);
        }
        path.lineTo(left && round ? L + r : L, T);
        // The walk began with the left side, so the top-left corner is left for the end. This arc
        // finishes at (L, T + r), the point where the left side started.
        if (left && round)
            ArcTo(path, L + r, T + r, r, -90, -90);
    }
    return path;
}

// Starts from all corners and lets each missing side clear the two it touches. Without the left
// side only the right-hand corners stay rounded, which matches the arcs BuildRectBorderPath draws.
TCorners RoundedFillCorners(TShapeBorderModes ASides)
{
    TCorners corners = AllCorners;
    if (!ASides.Contains(bmLeft))
        corners &= ~(TCorners(TCorner::TopLeft) | TCorner::BottomLeft);
    if (!ASides.Contains(bmTop))
        corners &= ~(TCorners(TCorner::TopLeft) | TCorner::TopRight);
    if (!ASides.Contains(bmRight))
        corners &= ~(TCorners(TCorner::TopRight) | TCorner::BottomRight);
    if (!ASides.Contains(bmBottom))
        corners &= ~(TCorners(TCorner::BottomLeft) | TCorner::BottomRight);
    return corners;
}

// ---------------------------------------------------------------- shape base

TBrimShapeBase::TBrimShapeBase(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                               int AZOrder)
    : TBrimTextComponent(AParentGroup, AComTypeID, APageLayer, AZOrder)
{
}

TBrimShapeBase::~TBrimShapeBase() = default;

void TBrimShapeBase::InitializeCom()
{
    // Made before the base set-up and the setters below, since much of the class uses this object
    // without a null check.
    FRadiusObject = std::make_unique<TRadiusObject>(this);
    TBrimTextComponent::InitializeCom();
    FShapeType = SbRectangle;
    FTriangleDirection = TdZero;
    FBorderModes = TShapeBorderModes{bmLeft, bmTop, bmRight, bmBottom};
    FThickness.SetBounds(1, 1, 16);
    FThickness.SetValue(1);
    SetBorderColor(0xFF666666);
    SetTextHAlign(HaCenter);
    SetTextVAlign(VaMiddle);
    SetMultilineText(QString());
    SetSizeFromModel(120, 120);
    SetClipChildren(true);
    SetIsSnapAlignInnerRect(true);
    SetScrollBarsAllowed(true);
}

// Has to run after each change of FShapeType. It brings the inspector's enum object into step, if
// one was made, and allows inner snapping, child clipping and scroll bars for the rectangle only.
void TBrimShapeBase::ApplyKind()
{
    if (FShapeTypeEnum)
        FShapeTypeEnum->SetShapeType(FShapeType);
    const bool isRect = FShapeType == SbRectangle;
    SetIsSnapAlignInnerRect(isRect);
    SetClipChildren(isRect);
    SetScrollBarsAllowed(isRect);
}

void TBrimShapeBase::SetShapeType(TShapeType AValue)
{
    // There is no test for an unchanged value, so setting the same kind again still reapplies the
    // dependent settings and refreshes the inspector.
    FShapeType = AValue;
    ApplyKind();
    DoSetPropInitiaToInspector();
    Repaint();
}

TShapeTypeEnum *TBrimShapeBase::GetShapeTypeEnum()
{
    // Made when the property panel first asks, not with every shape.
    if (!FShapeTypeEnum)
        FShapeTypeEnum = std::make_unique<TShapeTypeEnum>();
    // Synchronised on each call, so an object made earlier still shows the current kind. The shape
    // keeps ownership of what it returns.
    FShapeTypeEnum->SetShapeType(FShapeType);
    return FShapeTypeEnum.get();
}

void TBrimShapeBase::SetShapeTypeEnum(TShapeTypeEnum *AValue)
{
    // Only the kind is read from the passed object, and the pointer is not kept. Null changes
    // nothing.
    if (AValue)
        SetShapeType(AValue->ShapeType());
}

void TBrimShapeBase::SetTriangleDirection(TRotationAngle AValue)
{
    // The direction can be set only while the shape is a triangle; for other kinds the call is
    // ignored without a repaint.
    if (FShapeType != SbTriangle)
        return;
    FTriangleDirection = AValue;
    Repaint();
}

void TBrimShapeBase::SetThickness(TRange *AValue)
{
    // Null leaves the thickness as it was, though the repaint still happens.
    if (AValue)
        FThickness.CopyFrom(AValue);
    Repaint();
}

void TBrimShapeBase::SetDashMode(TBrimStrokeDash AValue)
{
    if (FDashMode == AValue)
        return;
    FDashMode = AValue;
    Repaint();
}

void TBrimShapeBase::SetBorderModes(TShapeBorderModes AValue)
{
    if (FBorderModes == AValue)
        return;
    FBorderModes = AValue;
    Repaint();
}

void TBrimShapeBase::SetRadius(TRange *AValue)
{
    FRadiusObject->SetRadius(AValue);
    Repaint();
}

void TBrimShapeBase::SetRadiusIsPercent(bool AValue)
{
    FRadiusObject->SetIsPercent(AValue);
    Repaint();
}

void TBrimShapeBase::SetWordWrap(bool AValue)
{
    SetTextWordWrap(AValue);
    Repaint();
}

void TBrimShapeBase::Resize()
{
    TBrimTextComponent::Resize();
    // Covers a resize that arrives before InitializeCom has made the radius object. Afterwards the
    // radius is checked again because its limits may depend on the new size.
    if (FRadiusObject)
        FRadiusObject->VerifyRadius();
}

void TBrimShapeBase::DoSetPropInitiaToInspector()
{
    TBrimTextComponent::DoSetPropInitiaToInspector();
    // Without a page layer or an editor there is no inspector to update.
    if (!PageLayer() || !PageLayer()->GetWorkerEditor())
        return;
    const bool isRect = FShapeType == SbRectangle;
    EnablePropInInspector(QStringLiteral("TriangleDirection"), FShapeType == SbTriangle);
    // These strings have to match the property names declared in TBrimShape, because entries are
    // looked up by name.
    for (const char *name : {"BorderMode", "ShowHorizontalScrollBar", "ShowVerticalScrollBar", "RadiusIsPercent",
                             "Radius"})
        EnablePropInInspector(QString::fromLatin1(name), isRect);
    // A progress entry needs both the rectangle kind and its own bar to be shown.
    EnablePropInInspector(QStringLiteral("HScrollProgress"), isRect && ShowHorizontalScrollBar());
    EnablePropInInspector(QStringLiteral("VScrollProgress"), isRect && ShowVerticalScrollBar());
}

void TBrimShapeBase::GetSnapAlignInnerRect(QRectF &ARect) const
{
    GetContentRect(ARect);
}

// Widens the border radius for the fill, which covers the whole local rectangle while the border
// path is inset. With radius 10 and thickness 2 on a 120 by 120 shape the result is 14; radius 59
// would give 63 and is cut to 60. Zero is returned as it is, so square corners stay square.
float TBrimShapeBase::FillRadius(float ARadius) const
{
    if (ARadius <= 0)
        return ARadius;
    return std::min<float>(ARadius + 2 * FThickness.Value(), std::min(Width(), Height()) / 2);
}

QRectF TBrimShapeBase::TextRect() const
{
    // Takes the visible border off all four sides, then the room of each shown scroll bar off the
    // right or the bottom. A 120 by 120 rectangle with thickness 2 and a vertical bar leaves a
    // text area 102 wide and 116 high.
    QRectF r = LocalRect();
    if (BorderVisible()) {
        const qreal t = FThickness.Value();
        r.adjust(t, t, -t, -t);
    }
    if (FShapeType == SbRectangle) {
        if (ShowVerticalScrollBar())
            r.setWidth(r.width() - ScrollBarBreadth);
        if (ShowHorizontalScrollBar())
            r.setHeight(r.height() - ScrollBarBreadth);
    }
    return r;
}

void TBrimShapeBase::DrawCom(TCanvas &Canvas)
{
    const QRectF local = LocalRect();
    const bool isRect = FShapeType == SbRectangle;
    if (isRect) {
        const qreal S = ScrollBarBreadth;
        const bool h = ShowHorizontalScrollBar(), v = ShowVerticalScrollBar();
        // With both bars shown each stops short of the corner they would share. At 120 by 120 the
        // horizontal one covers x 0 to 106 and the vertical one y 0 to 106, leaving a free square
        // of 14. The rectangles are set before the base class draws.
        if (h && v) {
            SetHorizontalScrollBarRect(QRectF(QPointF(0, local.bottom() - S), QPointF(local.right() - S, local.bottom())));
            SetVerticalScrollBarRect(QRectF(QPointF(local.right() - S, 0), QPointF(local.right(), local.bottom() - S)));
        } else if (h) {
            SetHorizontalScrollBarRect(QRectF(QPointF(0, local.bottom() - S), local.bottomRight()));
        } else if (v) {
            SetVerticalScrollBarRect(QRectF(QPointF(local.right() - S, 0), local.bottomRight()));
        }
    }
    TBrimTextComponent::DrawCom(Canvas);

    const float opacity = AbsoluteOpacity();
    const TBrush fill(TBrushKind::Solid, GetColor());
    TStrokeBrush border(TBrushKind::Solid, BorderColor());
    border.Thickness = FThickness.Value();
    border.Dash = ToCanvasDash(FDashMode);
    border.Join = TStrokeJoin::Miter;
    QRectF R = local;
    if (BorderVisible())
        R = DeflateRect(R, FThickness.Value() / 2.0);

    if (isRect) {
        const TCorners corners = RoundedFillCorners(FBorderModes);
        // Borders with missing sides have open ends, and flat caps stop the stroke at the end
        // point instead of running past it.
        border.Cap = TStrokeCap::Flat;
        const float r = FRadiusObject->UsedRadiusValue();
        const float fillRadius = FillRadius(r);
        // The fill uses the full local rectangle and not the inset R, so it reaches under the
        // border drawn after it.
        Canvas.FillRect(local, fillRadius, fillRadius, corners, opacity, fill);
        if (BorderVisible())
            Canvas.DrawPath(BuildRectBorderPath(R, FBorderModes, r), opacity, border);
    } else {
        // Fills the FPathData member, which serves both the fill and the stroke and stays readable
        // through PathData() after the draw.
        BuildShapePath(FShapeType, R, FTriangleDirection, FRadiusObject->UsedRadiusValue(), FPathData);
        Canvas.FillPath(FPathData, opacity, fill);
        if (BorderVisible())
            Canvas.DrawPath(FPathData, opacity, border);
    }

    if (FText.isEmpty())
        return;
    // Called before CanvasFont() is read for the layout below.
    ApplyCanvasFont();
    TTextLayoutParams text;
    text.Text = FText;
    text.Font = CanvasFont();
    text.Color = TextColor();
    text.WordWrap = GetTextWordWrap();
    const THoriAlign ha = GetTextHAlign();
    const TVertAlign va = GetTextVAlign();
    // Anything other than left or right counts as centred, and the vertical setting falls back to
    // the middle in the same way.
    text.HorzAlign = ha == HaLeft ? TTextAlign::Leading : ha == HaRight ? TTextAlign::Trailing : TTextAlign::Center;
    text.VertAlign = va == VaTop ? TTextAlign::Leading : va == VaBottom ? TTextAlign::Trailing : TTextAlign::Center;
    Canvas.FillText(TextRect(), text, opacity);
}

void TBrimShapeBase::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimTextComponent::PropertyToXML(AComNode);
    WritePropString(QStringLiteral("shapeBorderType"), ShapeTypeToStr(FShapeType));
    // Here "triangleType" holds the direction. TBrimTriangle writes its type under that name and
    // its direction under "triangleDirection", so the two formats must not be mixed.
    WritePropString(QStringLiteral("triangleType"), RotationAngleToStr(FTriangleDirection));
    WritePropString(QStringLiteral("dashMode"), TEnumHelper<TBrimStrokeDash>::EnumToStr(FDashMode));
    WritePropString(QStringLiteral("borderMode"), ShapeBorderModesToStr(FBorderModes));
    WritePropFloat(QStringLiteral("radius"), FRadiusObject->RadiusValue());
    WritePropBool(QStringLiteral("radiusIsPercent"), FRadiusObject->IsPercent());
    WritePropFloat(QStringLiteral("thickness"), FThickness.Value());
}

void TBrimShapeBase::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimTextComponent::XMLToProperty(AComNode);
    // Points the reader at this component's node for the ReadProp calls that follow.
    XmlReader()->SetComXmlNode(AComNode);
    FThickness.SetValue(ClampThickness(FThickness.Min(), FThickness.Max(), ReadPropFloat(QStringLiteral("thickness"))));
    Repaint();
    const float radius = ReadPropFloat(QStringLiteral("radius"));
    // The percent flag and the value go in together, since the number has no meaning without its
    // unit. A negative or non-finite radius is loaded as 0.
    FRadiusObject->InitValue(ReadPropBool(QStringLiteral("radiusIsPercent")),
                             std::isfinite(radius) ? std::max(radius, 0.0f) : 0.0f);
    FDashMode = StrToStrokeDash(ReadPropString(QStringLiteral("dashMode")));
    FShapeType = StrToShapeType(ReadPropString(QStringLiteral("shapeBorderType")));
    // Stored past the setter, which would drop the direction for a kind other than the triangle.
    FTriangleDirection = StrToRotationAngle(ReadPropString(QStringLiteral("triangleType")));
    FBorderModes = StrToShapeBorderModes(ReadPropString(QStringLiteral("borderMode")));
    // FShapeType was assigned directly above, so the settings that depend on the kind are applied
    // here.
    ApplyKind();
    Repaint();
}

// ---------------------------------------------------------------- shape, circle

void TBrimShape::InitializeCom()
{
    TBrimShapeBase::InitializeCom();
    SetShapeType(SbRectangle);
}

void TBrimCircle::InitializeCom()
{
    TBrimShapeBase::InitializeCom();
    // ApplyKind runs inside this call and turns inner snapping off for an ellipse, so snapping can
    // only be switched back on afterwards.
    SetShapeType(SbEllipse);
    // The ellipse keeps the rectangle's inner snapping.
    SetIsSnapAlignInnerRect(true);
}

// ---------------------------------------------------------------- triangle

QPainterPath BuildTrianglePath(const QRectF &R, TTriangleType AType, TRotationAngle ADirection)
{
    const qreal L = R.left(), T = R.top(), Rt = R.right(), B = R.bottom();
    const qreal Cx = R.center().x(), Cy = R.center().y();
    QPolygonF p;
    if (AType == ttRightAngle) {
        // The right angle sits at the bottom left for TdZero and moves on counterclockwise: bottom
        // right, top right, top left.
        switch (ADirection) {
        case TdZero: p << QPointF(L, T) << QPointF(L, B) << QPointF(Rt, B); break;
        case TdNinety: p << QPointF(L, B) << QPointF(Rt, B) << QPointF(Rt, T); break;
        case TdOneHundredEighty: p << QPointF(Rt, B) << QPointF(Rt, T) << QPointF(L, T); break;
        case TdTwoHundredSeventy: p << QPointF(Rt, T) << QPointF(L, T) << QPointF(L, B); break;
        }
    } else {
        // Shared by the types without a right angle. The apex is in the middle of the top, left,
        // bottom or right edge in the order of the cases, and the opposite edge is the base.
        switch (ADirection) {
        case TdZero: p << QPointF(Cx, T) << QPointF(Rt, B) << QPointF(L, B); break;
        case TdNinety: p << QPointF(L, Cy) << QPointF(Rt, B) << QPointF(Rt, T); break;
        case TdOneHundredEighty: p << QPointF(Cx, B) << QPointF(L, T) << QPointF(Rt, T); break;
        case TdTwoHundredSeventy: p << QPointF(Rt, Cy) << QPointF(L, T) << QPointF(L, B); break;
        }
    }
    QPainterPath path;
    path.addPolygon(p);
    // addPolygon leaves the outline open. Closing it draws the third side and gives the last
    // corner a proper join.
    path.closeSubpath();
    return path;
}

int EquilateralHeight(float ASide)
{
    // Pythagoras with half the base, worked out in double before rounding to a whole number. A
    // side of 40 gives 34.64 and so 35.
    const double s = ASide;
    return static_cast<int>(RoundHalfEven(std::sqrt(s * s - (s / 2) * (s / 2))));
}

// The thickness range is made here and not in InitializeCom, so it exists as soon as the object is
// constructed and boundingRect can rely on it.
TBrimTriangle::TBrimTriangle(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                             int AZOrder)
    : TBrimComponent(AParentGroup, AComTypeID, APageLayer, AZOrder), FThickness(std::make_unique<TRange>(1, 1, 16, 1))
{
}

void TBrimTriangle::InitializeCom()
{
    TBrimComponent::InitializeCom();
    FTriangleType = ttRightAngle;
    FTriangleDirection = TdZero;
    FDashMode = SdSolid;
    SetSize(40, 40);
}

QRectF TBrimTriangle::boundingRect() const
{
    const QRectF r = TBrimComponent::boundingRect();
    if (!BorderVisible())
        return r;
    // With a visible border the bounds grow on each side by 4.5 times the thickness, 9 units for a
    // thickness of 2. The item's geometry therefore depends on the border's visibility and
    // thickness as well as on its size.
    const qreal m = 4.5 * FThickness->Value();
    return r.adjusted(-m, -m, m, m);
}

void TBrimTriangle::DoSetBorderVisible(bool AValue)
{
    TBrimComponent::DoSetBorderVisible(AValue);
    prepareGeometryChange();
    Repaint();
}

void TBrimTriangle::SetThickness(TRange *AValue)
{
    // Null or an equal value changes nothing. Otherwise only the number is taken over, and this
    // object's own range limits stay.
    if (!AValue || AValue->Value() == FThickness->Value())
        return;
    // Qt needs this call before the bounds change so that it can still find the area the item
    // covered; boundingRect depends on the thickness.
    prepareGeometryChange();
    FThickness->SetValue(AValue->Value());
    Repaint();
}

void TBrimTriangle::SetDashMode(TBrimStrokeDash AValue)
{
    if (FDashMode == AValue)
        return;
    FDashMode = AValue;
    Repaint();
}

void TBrimTriangle::SetTriangleType(TTriangleType AValue)
{
    if (FTriangleType == AValue)
        return;
    FTriangleType = AValue;
    // The size is corrected before the proportion lock goes on, so the lock begins with
    // equilateral proportions. When another type is chosen this call does nothing and the lock is
    // released.
    ApplyEquilateralSize();
    SetIsProportionAlways(FTriangleType == ttEquilateral);
    Repaint();
}

void TBrimTriangle::SetTriangleDirection(TRotationAngle AValue)
{
    if (FTriangleDirection == AValue)
        return;
    FTriangleDirection = AValue;
    ApplyEquilateralSize();
    Repaint();
}

// Keeps the side that forms the base and computes the other. Pointing up or down, 40 by 40 becomes
// 40 wide and 35 high; pointing sideways it becomes 35 wide and 40 high.
void TBrimTriangle::ApplyEquilateralSize()
{
    if (FTriangleType != ttEquilateral)
        return;
    if (FTriangleDirection == TdZero || FTriangleDirection == TdOneHundredEighty)
        SetSize(Width(), static_cast<float>(EquilateralHeight(Width())));
    else
        SetSize(static_cast<float>(EquilateralHeight(Height())), Height());
    // The size changed as a side effect of another property, so the editor is told which values to
    // refresh.
    if (PageLayer())
        if (IWorkerEditor *editor = PageLayer()->GetWorkerEditor())
            editor->NotifyPropertiesChange(this, {QStringLiteral("Width"), QStringLiteral("Height")}, false);
}

void TBrimTriangle::DrawCom(TCanvas &Canvas)
{
    TBrimComponent::DrawCom(Canvas);
    const float opacity = AbsoluteOpacity();
    Canvas.FillPath(BuildTrianglePath(LocalRect(), FTriangleType, FTriangleDirection), opacity,
                    TBrush(TBrushKind::Solid, GetColor()));
    if (!BorderVisible())
        return;
    TStrokeBrush pen(TBrushKind::Solid, BorderColor());
    pen.Thickness = FThickness->Value();
    pen.Dash = ToCanvasDash(FDashMode);
    // The border gets its own triangle built in a rectangle inset by half the thickness, while the
    // fill above spans the full one.
    const QRectF R = DeflateRect(LocalRect(), pen.Thickness / 2.0);
    Canvas.DrawPath(BuildTrianglePath(R, FTriangleType, FTriangleDirection), opacity, pen);
}

void TBrimTriangle::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimComponent::PropertyToXML(AComNode);
    WritePropString(QStringLiteral("triangleType"), TEnumHelper<TTriangleType>::EnumToStr(FTriangleType));
    WritePropString(QStringLiteral("triangleDirection"), RotationAngleToStr(FTriangleDirection));
    WritePropFloat(QStringLiteral("thickness"), FThickness->Value());
    WritePropString(QStringLiteral("dashMode"), TEnumHelper<TBrimStrokeDash>::EnumToStr(FDashMode));
}

void TBrimTriangle::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimComponent::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    // Direction and type are assigned directly, because their setters would recompute an
    // equilateral size and notify the editor during loading.
    FTriangleDirection = StrToRotationAngle(ReadPropString(QStringLiteral("triangleDirection")));
    FTriangleType = TEnumHelper<TTriangleType>::StrToEnum(ReadPropString(QStringLiteral("triangleType")));
    prepareGeometryChange();
    FThickness->SetValue(
        ClampThickness(FThickness->Min(), FThickness->Max(), ReadPropFloat(QStringLiteral("thickness"))));
    FDashMode = StrToStrokeDash(ReadPropString(QStringLiteral("dashMode")));
    // The type setter was bypassed, so the proportion lock has to be set here to match the loaded
    // type.
    SetIsProportionAlways(FTriangleType == ttEquilateral);
    Repaint();
}
