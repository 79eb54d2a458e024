/*
 * Draws a quadratic curve between two ends with optional heads and a label, and keeps the
 * component's box fitted to it. The three points are local to the component, while an attached
 * curve adjuster holds them in absolute coordinates. FitBounds is the hub: it reads the adjuster,
 * samples the curve, moves and sizes the component, and shifts the points back so the curve stays
 * in place. Changes to the points must therefore reach the adjuster before FitBounds runs. Sampled
 * points serve hit tests and bounds, and FCoordinateContent holds the geometry as text for undo.
 */
#include "components/basic/UBrimComExtsArrow.h"
#include "components/basic/UBrimBasicHelpers.h"

#include "components/core/UBrimComModels.h"
#include "components/core/UBrimGroup.h"
#include "editor/messages/UBrimDispatchMessage.h"
#include "libs/vxlib/UGraphicsUtils.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "talvik/TalvikSystemUtils.h"

#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

using basichelpers::ToCanvasDash;

// The property name that undo entries carry for the text built by UpdateCoordinateContent and
// parsed by SetCoordinateContent.
const QString PropCoordinateContent = QStringLiteral("CoordinateContent");
constexpr TAlphaColor HotColor = 0xFF41C7D6;
constexpr float HitMargin = 8;
// Total padding, not per side: CalcTextRect adds 12 to the text width, and DrawCom insets the text
// by 6 at the left and right.
constexpr float LabelPadW = 12;
constexpr float LabelPadH = 6;
constexpr float LabelRadius = 5;

QPointF RoundPoint(const QPointF &P)
{
    return QPointF(static_cast<double>(RoundHalfEven(P.x())), static_cast<double>(RoundHalfEven(P.y())));
}

// Used for saving, so fractions of the points are lost in the page file, while the undo text goes
// through PointFToStr without this rounding.
QString WholePointText(const QPointF &P)
{
    const QPointF r = RoundPoint(P);
    return PointToStr(QPoint(static_cast<int>(r.x()), static_cast<int>(r.y())));
}

// At t = 0.5 the weights are 0.25, 0.5 and 0.25. With C midway between S and E the formula reduces
// to u * S + t * E, a straight line, which is why MidPoint is used as the control point of
// straight arrows.
QPointF Bezier(const QPointF &S, const QPointF &C, const QPointF &E, double t)
{
    const double u = 1 - t;
    return u * u * S + 2 * t * u * C + t * t * E;
}

// The hit square around a sampled point reaches 8 - thickness on each side;
// from a thickness of 8 on it is the bare point.
QRectF HitSquare(const QPointF &P, float AThickness)
{
    const double m = std::max(0.0, static_cast<double>(HitMargin - AThickness));
    return QRectF(P.x() - m, P.y() - m, 2 * m, 2 * m);
}

// Compares with the edges included. QRectF::contains answers false for a rectangle of zero width,
// which HitSquare can return.
bool SquareHits(const QRectF &R, const QPointF &P)
{
    return P.x() >= R.left() && P.x() <= R.right() && P.y() >= R.top() && P.y() <= R.bottom();
}

} // namespace

// Angle in degrees for the head at P, seen toward the control point C, less 45. With P at (0,0), C
// at (10,0) gives -45; swapping the two gives 135.
float ArrowHeadRotation(const QPointF &P, const QPointF &C)
{
    double px = P.x();
    // Avoids a division by zero for a vertical direction by shifting one pixel. P (0,0) and C
    // (0,10) give 180 - 84.3 - 45, about 50.7. For coordinates so large that adding 1 changes
    // nothing, the fixed answer below is returned.
    if (px == C.x())
        px += 1;
    if (px == C.x())
        return -45;
    double a;
    if (C.x() >= px)
        a = qRadiansToDegrees(std::atan((P.y() - C.y()) / (px - C.x())));
    else
        a = 180 - qRadiansToDegrees(std::atan((P.y() - C.y()) / (C.x() - px)));
    return static_cast<float>(a - 45);
}

TBrimArrowBase::TBrimArrowBase(IBrimComGroup *AParentGroup, const QString &AComTypeID,
                               IPageWorkerLayer *APageLayer, int AZOrder)
    : TBrimTextComponent(AParentGroup, AComTypeID, APageLayer, AZOrder),
      FThickness(std::make_unique<TRange>(1, 1, 5, 1))
{
}

// IsAttached also checks that the adjuster still serves this arrow, so callbacks on an adjuster
// that now points at another arrow are not cleared.
TBrimArrowBase::~TBrimArrowBase()
{
    // The page's adjuster outlives the component; it must not call back.
    if (IsAttached()) {
        FCurveAdjuster->SetOnChanging(nullptr);
        FCurveAdjuster->SetOnChanged(nullptr);
    }
}

void TBrimArrowBase::InitializeCom()
{
    TBrimTextComponent::InitializeCom();
    SetSizeModes(TDirections{});
    SetMinSize(QSizeF(1, 1));
    const bool sketch = ComModelManager().ComponentSkinType() == BcSketch;
    FThickness->CopyFromNewDatas(sketch ? 2 : 1, 1, 5, 1);
    TBrimTextComponent::SetColor(0xFF666666);
    FTextBorderColor = 0xFF666666;
    FTextBackgroundColor = 0xFFFFFFFF;
    FIsTextPosCenter = true;
    SetIsSupportSetAsSource(false);
    SetIsSupportSetAsTarget(false);
    // The line itself is outlined when selected; a filled box would hide the curve.
    SetSelectionMode(SmManual);
    SetIsFillSelectedBackground(false);
    FIsDrawTextAllowed = true;
    FArrowPointShowModes = TBrimArrowPointShowModes{maStartArrow, maEndArrow};
    SetTextHAlign(HaCenter);
    FArrowOriginBmp = HeadPicture();
    SetSizeFromModel(Width(), Height());
    // The width is a divisor for the control point, so it is kept at 1 or more. A size of 100 by
    // 50 puts the control point at (20, 10).
    const double w = std::max(1.0f, Width()), h = Height();
    FStartPoint = QPointF(0, 0);
    FEndPoint = QPointF(w, h);
    FControlPoint = QPointF(0.8 * h * h / w, 0.2 * h);
    setFlag(QGraphicsItem::ItemSendsGeometryChanges, true);
    FOldPos = Position();
    // Sampling and angles are computed here because FitBounds returns at once when there is no
    // parent group.
    SampleCurve();
    CalcHeadAngles();
    FitBounds();
}

// Starts as an arrow and then switches both heads off. The setter fits the bounds again, so the
// box no longer makes room for heads.
void TBrimLine::InitializeCom()
{
    TBrimArrowBase::InitializeCom();
    SetArrowPointShowModes(TBrimArrowPointShowModes{});
}

// Looks up the head image among the model's assets. When the model or the asset is missing, the
// null image makes HeadRect empty and MakeHeadBitmaps do nothing, so the arrow is painted without
// heads.
QImage TBrimArrowBase::HeadPicture() const
{
    TBrimComModel *model = ComModelManager().FindModel(TypeID());
    if (!model)
        return QImage();
    for (TBrimModelAssetData *asset : model->ImageAssetData())
        if (asset->ID().compare(QLatin1String("arrowPoint.png"), Qt::CaseInsensitive) == 0)
            if (QImage *bmp = asset->GetResourceBitmap())
                return *bmp;
    return QImage();
}

// ---------------------------------------------------------------- geometry

bool TBrimArrowBase::IsAttached() const
{
    return FCurveAdjuster && FCurveAdjuster->GetArrow() == this;
}

// Centre of the two ends whatever their order; as control point it makes the curve a straight
// segment.
QPointF TBrimArrowBase::MidPoint() const
{
    const double minX = std::min(FStartPoint.x(), FEndPoint.x()), maxX = std::max(FStartPoint.x(), FEndPoint.x());
    const double minY = std::min(FStartPoint.y(), FEndPoint.y()), maxY = std::max(FStartPoint.y(), FEndPoint.y());
    return QPointF(minX + (maxX - minX) / 2, minY + (maxY - minY) / 2);
}

// The conversion uses the component's current position, so call this after a move, not before it.
void TBrimArrowBase::PushPointsToAdjuster()
{
    if (!IsAttached())
        return;
    FCurveAdjuster->SetControlAbsolutePoint(LocalToAbsolute(FControlPoint));
    FCurveAdjuster->SetStartAbsolutePoint(LocalToAbsolute(FStartPoint));
    FCurveAdjuster->SetEndAbsolutePoint(LocalToAbsolute(FEndPoint));
}

// The adjuster wins over the local points. A local change that was not pushed first is lost here.
void TBrimArrowBase::TakePointsFromAdjuster()
{
    if (!IsAttached())
        return;
    FControlPoint = AbsoluteToLocal(FCurveAdjuster->GetControlAbsolutePoint());
    FStartPoint = AbsoluteToLocal(FCurveAdjuster->GetStartAbsolutePoint());
    FEndPoint = AbsoluteToLocal(FCurveAdjuster->GetEndAbsolutePoint());
}

// Places the unrotated picture's box near the tip, shifted by 4 * cos(45°), about 2.83, on both
// axes. A 16 by 16 picture at P (100, 100) starts at 90.83. The result is empty when there is no
// picture.
QRectF TBrimArrowBase::HeadRect(const QPointF &P) const
{
    if (FArrowOriginBmp.isNull() || FArrowOriginBmp.width() == 0 || FArrowOriginBmp.height() == 0)
        return QRectF();
    const double w = FArrowOriginBmp.width(), h = FArrowOriginBmp.height();
    const double d = 4 * std::cos(M_PI / 4);
    return QRectF(P.x() - 0.75 * w + d, P.y() - 0.75 * h + d, w, h);
}

// Rebuilds the sampled points, the label anchor and FCurveRect from the three points. The geometry
// change is announced first because boundingRect uses FCurveRect.
void TBrimArrowBase::SampleCurve()
{
    prepareGeometryChange();
    FCurvePoints.clear();
    FCurvePoints.reserve(SampleCount);
    QRectF box = QRectF(FStartPoint, FEndPoint).normalized();
    const double half = FThickness->Value() / 2.0;
    for (int i = 1; i <= SampleCount; ++i) {
        // Runs from 0 to just below 1, so the exact end point is not among the samples; the
        // starting box already contains it.
        const double t = (i - 1) / static_cast<double>(SampleCount);
        const QPointF P = Bezier(FStartPoint, FControlPoint, FEndPoint, t);
        FCurvePoints.append(P);
        if (i == SampleCount / 2)
            FCurveCenterPoint = P;
        // Each sample counts with half the thickness around it, so the box covers the stroke and
        // not just its centre line.
        box = box.united(QRectF(P.x() - half, P.y() - half, 2 * half, 2 * half));
    }
    if (FArrowPointShowModes.testFlag(maStartArrow))
        if (const QRectF r = HeadRect(FStartPoint); !r.isEmpty())
            box = box.united(r);
    if (FArrowPointShowModes.testFlag(maEndArrow))
        if (const QRectF r = HeadRect(FEndPoint); !r.isEmpty())
            box = box.united(r);
    const double right = box.right(), bottom = box.bottom();
    // The left and top edges become whole numbers, which lets FitBounds move the component by
    // whole pixels. Right and bottom are put back to their exact values.
    box.setLeft(static_cast<double>(RoundHalfEven(box.left())));
    box.setTop(static_cast<double>(RoundHalfEven(box.top())));
    box.setRight(right);
    box.setBottom(bottom);
    const double t = FThickness->Value();
    if (box.width() < t)
        box.setWidth(t);
    else if (box.height() < t)
        box.setHeight(t);
    FCurveRect = box;
}

// The order control, start, end, position is the one SetCoordinateContent parses, so the two must
// change together.
void TBrimArrowBase::UpdateCoordinateContent()
{
    FCoordinateContent = PointFToStr(FControlPoint) + QLatin1Char('|') + PointFToStr(FStartPoint) + QLatin1Char('|')
                         + PointFToStr(FEndPoint) + QLatin1Char('|') + PointFToStr(Position());
}

// Makes the component's box match the curve without moving the curve on the page. Without a parent
// group it does nothing, and callers that need the coordinate text then have to update it
// themselves.
void TBrimArrowBase::FitBounds()
{
    if (!ParentGroup())
        return;
    TakePointsFromAdjuster();
    SampleCurve();
    const QPointF oldPos = Position();
    const QPointF newPos = RoundPoint(oldPos + FCurveRect.topLeft());
    // The points move opposite to the component. At position (100, 100) with the curve box
    // starting at (-10, 0), the component goes to (90, 100) and a start point of (-10, 0) becomes
    // (0, 0), still at 90 in the parent.
    const QPointF offset = RoundPoint(oldPos - newPos);
    // While this is set, SetWidth, SetHeight and itemChange treat the change as the result of
    // fitting and leave the points and the adjuster alone.
    FIsFitting = true;
    SetPosition(newPos);
    TBrimTextComponent::SetSize(static_cast<float>(RoundHalfEven(FCurveRect.width())),
                                static_cast<float>(RoundHalfEven(FCurveRect.height())));
    FIsFitting = false;
    if (PageLayer())
        if (IWorkerEditor *editor = PageLayer()->GetWorkerEditor())
            editor->NotifyPropertiesChange(this,
                                           {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Width"),
                                            QStringLiteral("Height")},
                                           false);
    FOldPos = newPos;
    FControlPoint += offset;
    FStartPoint += offset;
    FEndPoint += offset;
    FCurveCenterPoint += offset;
    UpdateCoordinateContent();
    // Samples again because the points now have new local coordinates; the old samples and box
    // belong to the previous position.
    SampleCurve();
    if (PageLayer() && dynamic_cast<IBrimPageWorker *>(PageLayer()))
        PageLayer()->RefreshSelectFrame();
    if (IsAttached()) {
        FCurveAdjuster->SetArrowRect(BoundsRect());
        FCurveAdjuster->ShowSelf();
    }
    // The heads may have turned, so the rotated pictures are thrown away and rebuilt at the next
    // painting.
    DropHeadBitmaps();
    CalcHeadAngles();
    Repaint();
}

void TBrimArrowBase::CalcHeadAngles()
{
    FStartRotationAngle = ArrowHeadRotation(FStartPoint, FControlPoint);
    FEndRotationAngle = ArrowHeadRotation(FEndPoint, FControlPoint);
}

void TBrimArrowBase::DropHeadBitmaps()
{
    FStartBmpArrow = QImage();
    FEndBmpArrow = QImage();
}

// A null picture means it must be rebuilt. Each head is tinted and rotated from a fresh copy of
// the original, so turning the arrow repeatedly does not degrade the image.
void TBrimArrowBase::MakeHeadBitmaps()
{
    if (FArrowOriginBmp.isNull())
        return;
    if (FStartBmpArrow.isNull()) {
        FStartBmpArrow = TintBitmap(FArrowOriginBmp, GetColor());
        RotateBitmap(FStartBmpArrow, FStartRotationAngle);
    }
    if (FEndBmpArrow.isNull()) {
        FEndBmpArrow = TintBitmap(FArrowOriginBmp, GetColor());
        RotateBitmap(FEndBmpArrow, FEndRotationAngle);
    }
}

// Centres the label on the curve's middle sample or on the start point. Text measuring 40.2 by 14
// gives a box of 41 + 12 = 53 by 20. boundingRect includes this box, hence the geometry change
// when it differs.
void TBrimArrowBase::CalcTextRect()
{
    const QSizeF size = MeasureText(FText);
    const double w = std::ceil(size.width()) + LabelPadW, h = std::ceil(size.height()) + LabelPadH;
    const QPointF anchor = FIsTextPosCenter ? FCurveCenterPoint : FStartPoint;
    const QRectF r(static_cast<double>(RoundHalfEven(anchor.x() - w / 2)),
                   static_cast<double>(RoundHalfEven(anchor.y() - h / 2)), w, h);
    if (r != FTextRect) {
        prepareGeometryChange();
        FTextRect = r;
    }
}

// ---------------------------------------------------------------- setters

void TBrimArrowBase::SetThickness(TRange *AValue)
{
    if (!AValue)
        return;
    FThickness->CopyFrom(AValue);
    // The copied range may bring its own bounds, so the value is held to 1 through 5 here.
    FThickness->SetValue(std::clamp(FThickness->Value(), 1.0f, 5.0f));
    FitBounds();
    Repaint();
}

void TBrimArrowBase::SetDashMode(TBrimStrokeDash AValue)
{
    FDashMode = AValue;
    Repaint();
}

void TBrimArrowBase::SetTextBackgroundColor(TAlphaColor AValue)
{
    FTextBackgroundColor = AValue;
    Repaint();
}

void TBrimArrowBase::SetTextBorderColor(TAlphaColor AValue)
{
    FTextBorderColor = AValue;
    Repaint();
}

void TBrimArrowBase::SetColor(TAlphaColor AValue)
{
    TBrimTextComponent::SetColor(AValue);
    // The head pictures have the colour baked in and must be tinted again.
    DropHeadBitmaps();
    Repaint();
}

void TBrimArrowBase::SetArrowPointShowModes(TBrimArrowPointShowModes AValue)
{
    FArrowPointShowModes = AValue;
    // Heads count toward the curve's box, so showing or hiding them can change position and size.
    FitBounds();
    Repaint();
}

void TBrimArrowBase::SetIsTextPosCenter(bool AValue)
{
    FIsTextPosCenter = AValue;
    Repaint();
}

void TBrimArrowBase::SetIsDrawTextAllowed(bool AValue)
{
    FIsDrawTextAllowed = AValue;
    Repaint();
}

void TBrimArrowBase::SetControlPoint(const QPointF &AValue)
{
    FControlPoint = AValue;
    // Has to happen before FitBounds, which would otherwise read the previous control point back
    // from the adjuster.
    if (IsAttached())
        FCurveAdjuster->SetControlAbsolutePoint(LocalToAbsolute(AValue));
    FitBounds();
}

// Ignored while no adjuster has been set. As with the control point, the new value goes to an
// attached adjuster first, since FitBounds reads it back.
void TBrimArrowBase::SetStartPoint(const QPointF &AValue)
{
    if (!FCurveAdjuster)
        return;
    FStartPoint = AValue;
    if (IsAttached())
        FCurveAdjuster->SetStartAbsolutePoint(LocalToAbsolute(AValue));
    FitBounds();
}

void TBrimArrowBase::SetEndPoint(const QPointF &AValue)
{
    if (!FCurveAdjuster)
        return;
    FEndPoint = AValue;
    if (IsAttached())
        FCurveAdjuster->SetEndAbsolutePoint(LocalToAbsolute(AValue));
    FitBounds();
}

void TBrimArrowBase::SetCurveAdjuster(ICurveAdjuster *AValue)
{
    FCurveAdjuster = AValue;
    if (!AValue)
        return;
    // Does nothing unless the adjuster already names this arrow as its own, so that has to be set
    // before this call for the points to arrive.
    PushPointsToAdjuster();
    AValue->SetArrowRect(BoundsRect());
    AValue->SetOnChanging([this](ICurveAdjuster *s) { AdjusterChanging(s); });
    AValue->SetOnChanged([this](ICurveAdjuster *s) { AdjusterChanged(s); });
    FOldPos = Position();
    UpdateCoordinateContent();
    Repaint();
}

void TBrimArrowBase::SetCoordinateContent(const QString &AValue)
{
    const QStringList parts = AValue.split(QLatin1Char('|'));
    // Missing parts count as (0, 0), so a short or empty text still sets all three points and the
    // position.
    auto part = [&parts](int i) { return i < parts.size() ? StrToPointF(parts[i].trimmed()) : QPointF(0, 0); };
    FControlPoint = part(0);
    FStartPoint = part(1);
    FEndPoint = part(2);
    const QPointF pos = part(3);
    // The component moves first so that the points pushed into the adjuster
    // are converted with the new position.
    FIsFitting = true;
    SetPosition(pos);
    FIsFitting = false;
    FOldPos = pos;
    // FitBounds takes the points from an attached adjuster, so the parsed ones must be there
    // first.
    PushPointsToAdjuster();
    FitBounds();
    if (!ParentGroup())
        UpdateCoordinateContent();
}

// True places the control point midway, giving a straight line, and hides its handle on the
// adjuster; false leaves the control point where it is and shows the handle.
void TBrimArrowBase::SetIsCurved(bool AValue)
{
    // Kept before FitBounds replaces the text. Undo is recorded when the geometry really changed,
    // and not while the component is being created.
    const QString old = FCoordinateContent;
    FIsCurved = AValue;
    if (AValue) {
        FControlPoint = MidPoint();
        if (IsAttached())
            FCurveAdjuster->SetControlAbsolutePoint(LocalToAbsolute(FControlPoint));
    }
    if (IsAttached())
        FCurveAdjuster->SetControlPointVisible(!AValue);
    FitBounds();
    if (FCoordinateContent != old && !IsCreateRuning())
        RecordCoordinateUndo(old);
    Repaint();
}

// Makes the same change as SetIsCurved(true) but records no undo entry.
void TBrimArrowBase::HoldStraightAsNew()
{
    FIsCurved = true;
    FControlPoint = MidPoint();
    if (IsAttached()) {
        FCurveAdjuster->SetControlAbsolutePoint(LocalToAbsolute(FControlPoint));
        FCurveAdjuster->SetControlPointVisible(false);
    }
    FitBounds();
    Repaint();
}

void TBrimArrowBase::RecordCoordinateUndo(const QString &AOldValue)
{
    if (!PageLayer())
        return;
    PageLayer()->AddPropertyUndo({TPropertyUndoEntry{this, PropCoordinateContent, FCoordinateContent, AOldValue}});
}

// Applies while FIsCurved is set. A vertical line offers its height, a horizontal one its width,
// and a sloped one neither, since a single size would not tell how to move its ends.
void TBrimArrowBase::WHVisibleOnInspector()
{
    if (!FIsCurved)
        return;
    if (FStartPoint.x() == FEndPoint.x()) {
        SetSizeModes(TDirections{SmVert});
        EnablePropInInspector(QStringLiteral("Width"), false);
        EnablePropInInspector(QStringLiteral("Height"), true);
    } else if (FStartPoint.y() == FEndPoint.y()) {
        SetSizeModes(TDirections{SmHori});
        EnablePropInInspector(QStringLiteral("Width"), true);
        EnablePropInInspector(QStringLiteral("Height"), false);
    } else {
        SetSizeModes(TDirections{});
        EnablePropInInspector(QStringLiteral("Width"), false);
        EnablePropInInspector(QStringLiteral("Height"), false);
    }
}

void TBrimArrowBase::SetWidth(float AValue)
{
    // A size that comes from FitBounds or from creation must not move the end points.
    if (FIsFitting || IsCreateRuning()) {
        TBrimTextComponent::SetWidth(AValue);
        return;
    }
    if (AValue != Width())
        TBrimTextComponent::SetWidth(AValue);
    // Moves whichever end lies further right, the end point when both are equal. From start (0,0)
    // and end (100,50), a width of 150 asks for an end at (150,50).
    if (FEndPoint.x() >= FStartPoint.x())
        SetEndPoint(QPointF(AValue, FEndPoint.y()));
    else
        SetStartPoint(QPointF(AValue, FStartPoint.y()));
    // An end has moved, so the control point has to return to the middle to keep the line
    // straight, and to the adjuster before the last FitBounds.
    if (FIsCurved && FCurveAdjuster) {
        FControlPoint = MidPoint();
        if (IsAttached())
            FCurveAdjuster->SetControlAbsolutePoint(LocalToAbsolute(FControlPoint));
    }
    FitBounds();
}

void TBrimArrowBase::SetHeight(float AValue)
{
    if (FIsFitting || IsCreateRuning()) {
        TBrimTextComponent::SetHeight(AValue);
        return;
    }
    if (AValue != Height())
        TBrimTextComponent::SetHeight(AValue);
    // Same scheme as SetWidth, for the lower end: from start (0,0) and end (100,50), a height of
    // 80 asks for an end at (100,80).
    if (FEndPoint.y() >= FStartPoint.y())
        SetEndPoint(QPointF(FEndPoint.x(), AValue));
    else
        SetStartPoint(QPointF(FStartPoint.x(), AValue));
    if (FIsCurved && FCurveAdjuster) {
        FControlPoint = MidPoint();
        if (IsAttached())
            FCurveAdjuster->SetControlAbsolutePoint(LocalToAbsolute(FControlPoint));
    }
    FitBounds();
}

void TBrimArrowBase::DoSetText(const QString &AValue)
{
    TBrimTextComponent::DoSetText(AValue);
    // Text equal to the type ID or the model's display name, in whatever case, counts as a default
    // name and is not shown as a label.
    if (FText.isEmpty() || FText.compare(TypeID(), Qt::CaseInsensitive) == 0
        || FText.compare(GetModelDisplayName(), Qt::CaseInsensitive) == 0)
        FText.clear();
    Repaint();
}

QVariant TBrimArrowBase::itemChange(GraphicsItemChange AChange, const QVariant &AValue)
{
    const QVariant result = TBrimTextComponent::itemChange(AChange, AValue);
    // Moves made from outside carry the adjuster along: the local points stay the same, and their
    // absolute positions are sent anew. Moves made by FitBounds are skipped because the absolute
    // points do not change then.
    if (AChange == ItemPositionHasChanged && !FIsFitting) {
        const QPointF pos = Position();
        FMoveOffset = pos - FOldPos;
        FOldPos = pos;
        if (IsAttached()) {
            PushPointsToAdjuster();
            FCurveAdjuster->SetArrowRect(BoundsRect());
        }
    }
    return result;
}

// ---------------------------------------------------------------- adjuster events

void TBrimArrowBase::AdjusterChanging(ICurveAdjuster *ASender)
{
    if (!IsAttached())
        return;
    // Stays set until AdjusterChanged and keeps the label hidden. Position, size and coordinate
    // text are not touched during the drag.
    FIsChanging = true;
    TakePointsFromAdjuster();
    SampleCurve();
    DropHeadBitmaps();
    CalcHeadAngles();
    Repaint();
}

// Ends a drag. The coordinate text was left alone while dragging, so it still describes the state
// before the drag, and the whole drag becomes one undo entry. The message carries the points after
// FitBounds, in the new local coordinates.
void TBrimArrowBase::AdjusterChanged(ICurveAdjuster *ASender)
{
    if (!IsAttached())
        return;
    const QString old = FCoordinateContent;
    FIsChanging = false;
    FitBounds();
    WHVisibleOnInspector();
    DispatchEvent(std::make_unique<TBrimArrowPointChangedMessage>(FStartPoint, FEndPoint, FControlPoint));
    if (FCoordinateContent != old)
        RecordCoordinateUndo(old);
}

// ---------------------------------------------------------------- hit tests and bounds

bool TBrimArrowBase::IsPointInSelection(const QPointF &APoint) const
{
    const float t = FThickness->Value();
    // APoint is in local coordinates like the samples. With thickness 1 each sample accepts points
    // up to 7 away on both axes.
    for (const QPointF &P : FCurvePoints)
        if (SquareHits(HitSquare(P, t), APoint))
            return true;
    return (!FTextRect.isEmpty() && FTextRect.contains(APoint))
           || (!FStartArrowRect.isEmpty() && FStartArrowRect.contains(APoint))
           || (!FEndArrowRect.isEmpty() && FEndArrowRect.contains(APoint));
}

bool TBrimArrowBase::IntersectsWith(const QRectF &R) const
{
    const QPointF pos = Position();
    // The stored rectangles are local, so they are moved by the component's position before being
    // compared with R.
    auto hits = [&](const QRectF &ALocal) { return !ALocal.isNull() && ALocal.translated(pos).intersects(R); };
    const float t = FThickness->Value();
    for (const QPointF &P : FCurvePoints) {
        const QRectF s = HitSquare(P, t).translated(pos);
        // QRectF::intersects is false for an empty rectangle, so a square without size is tested
        // as a point.
        if (s.width() == 0 ? R.contains(s.topLeft()) : s.intersects(R))
            return true;
    }
    return hits(FTextRect) || hits(FStartArrowRect) || hits(FEndArrowRect);
}

// Extends the base bounds by the amount the label sticks out. A label from -10 to 60 on a width of
// 40 adds 10 at the left and 20 at the right.
QRectF TBrimArrowBase::GetValidBound() const
{
    QRectF r = TBrimTextComponent::GetValidBound();
    QRectF label = FTextRect;
    if (label.isEmpty() && !FText.isEmpty()) {
        // The label box is normally computed while painting. A component not painted since it got
        // its text needs it now.
        const_cast<TBrimArrowBase *>(this)->CalcTextRect();
        label = FTextRect;
    }
    if (label.isEmpty() || FText.isEmpty())
        return r;
    if (label.left() < 0)
        r.setLeft(r.left() + label.left());
    if (label.top() < 0)
        r.setTop(r.top() + label.top());
    if (label.right() > Width())
        r.setRight(r.right() + label.right() - Width());
    if (label.bottom() > Height())
        r.setBottom(r.bottom() + label.bottom() - Height());
    return r;
}

QPainterPath TBrimArrowBase::GetSelectionPath() const
{
    QPainterPath path(FStartPoint);
    path.quadTo(FControlPoint, FEndPoint);
    return path;
}

// Covers the box, the curve and the label, plus 2 pixels on each side. Changes to FCurveRect and
// FTextRect need prepareGeometryChange first, or Qt may leave remains on screen.
QRectF TBrimArrowBase::boundingRect() const
{
    QRectF r = TBrimTextComponent::boundingRect().united(FCurveRect);
    if (!FTextRect.isEmpty())
        r = r.united(FTextRect);
    return r.adjusted(-2, -2, 2, 2);
}

// ---------------------------------------------------------------- painting

void TBrimArrowBase::DoBeforePaint(TCanvas &Canvas)
{
    TBrimTextComponent::DoBeforePaint(Canvas);
    MakeHeadBitmaps();
}

void TBrimArrowBase::DrawCom(TCanvas &Canvas)
{
    TBrimTextComponent::DrawCom(Canvas);
    const float thickness = FThickness->Value();
    if (thickness <= 0)
        return;
    // Returns quickly when DoBeforePaint has already built the pictures.
    MakeHeadBitmaps();
    QPainter *p = Canvas.Painter();
    const float opacity = AbsoluteOpacity();
    TAlphaColor color = GetColor();
    // Outside preview the line is highlighted when hovered, or when selected while its adjuster is
    // not shown. The heads keep the tint from GetColor().
    if (!IsPreview()
        && (IsHovered() || (IsSelected() && FCurveAdjuster && !FCurveAdjuster->IsShown())))
        color = HotColor;
    TStrokeBrush pen(TBrushKind::Solid, color);
    pen.Thickness = thickness;
    pen.Dash = ToCanvasDash(FDashMode);
    pen.Cap = TStrokeCap::Flat;
    QPointF S = FStartPoint, C = FControlPoint, E = FEndPoint;
    // Centres a straight line of odd thickness on half pixels so that its edges fall on pixel
    // borders: (10, 20) is drawn at (10.5, 19.5). Only these copies are shifted, not the stored
    // points.
    if (FIsCurved && (static_cast<int>(thickness) % 2) == 1) {
        auto onPixel = [](const QPointF &P) { return QPointF(std::trunc(P.x()) + 0.5, std::trunc(P.y()) - 0.5); };
        S = onPixel(S);
        C = onPixel(C);
        E = onPixel(E);
    }
    QPainterPath path(S);
    path.quadTo(C, E);
    Canvas.DrawPath(path, opacity, pen);

    // Cleared before drawing so that the hit tests count a head only if it was painted this time.
    FStartArrowRect = QRectF();
    FEndArrowRect = QRectF();
    if (FArrowPointShowModes.testFlag(maStartArrow) && !FStartBmpArrow.isNull()) {
        FStartArrowRect = HeadRect(FStartPoint);
        Canvas.DrawBitmap(FStartBmpArrow, QRectF(QPointF(0, 0), QSizeF(FStartBmpArrow.size())), FStartArrowRect,
                          opacity);
    }
    if (FArrowPointShowModes.testFlag(maEndArrow) && !FEndBmpArrow.isNull()) {
        FEndArrowRect = HeadRect(FEndPoint);
        Canvas.DrawBitmap(FEndBmpArrow, QRectF(QPointF(0, 0), QSizeF(FEndBmpArrow.size())), FEndArrowRect, opacity);
    }

    // The label is left out while the adjuster is being dragged.
    if (!FIsDrawTextAllowed || FText.isEmpty() || FIsChanging)
        return;
    CalcTextRect();
    const QRectF box = FTextRect.adjusted(thickness / 2, thickness / 2, -thickness / 2, -thickness / 2);
    Canvas.FillRect(box, LabelRadius, LabelRadius, AllCorners, opacity, TBrush(TBrushKind::Solid, FTextBackgroundColor));
    TStrokeBrush border(TBrushKind::Solid, FTextBorderColor);
    border.Thickness = 1;
    Canvas.DrawRect(box, LabelRadius, LabelRadius, AllCorners, opacity, border);
    p->save();
    ApplyCanvasFontTo(p);
    p->setOpacity(p->opacity() * opacity);
    Qt::Alignment align = Qt::AlignVCenter;
    switch (GetTextHAlign()) {
    case HaLeft:
        align |= Qt::AlignLeft;
        break;
    case HaRight:
        align |= Qt::AlignRight;
        break;
    default:
        align |= Qt::AlignHCenter;
        break;
    }
    p->drawText(FTextRect.adjusted(LabelPadW / 2, 0, -LabelPadW / 2, 0), static_cast<int>(align) | Qt::TextDontClip, FText);
    p->restore();
}

// ---------------------------------------------------------------- XML

void TBrimArrowBase::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimTextComponent::PropertyToXML(AComNode);
    WritePropString(QStringLiteral("controlPoint"), WholePointText(FControlPoint));
    WritePropString(QStringLiteral("startPoint"), WholePointText(FStartPoint));
    WritePropString(QStringLiteral("endPoint"), WholePointText(FEndPoint));
    WritePropFloat(QStringLiteral("thickness"), FThickness->Value());
    WritePropString(QStringLiteral("dashMode"), TEnumHelper<TBrimStrokeDash>::EnumToStr(FDashMode));
    WritePropInt(QStringLiteral("textBackgroundColor"), static_cast<quint32>(FTextBackgroundColor));
    WritePropInt(QStringLiteral("textBorderColor"), static_cast<quint32>(FTextBorderColor));
    // Written as 1 or 0 because loading compares the text with "1".
    WritePropInt(QStringLiteral("showStartArrow"), FArrowPointShowModes.testFlag(maStartArrow) ? 1 : 0);
    WritePropInt(QStringLiteral("showEndArrow"), FArrowPointShowModes.testFlag(maEndArrow) ? 1 : 0);
    WritePropBool(QStringLiteral("isCurved"), FIsCurved);
    WritePropBool(QStringLiteral("isTextPosCenter"), FIsTextPosCenter);
}

void TBrimArrowBase::XMLToProperty(pugi::xml_node AComNode)
{
    // The stored size only says where the curve was; the points decide.
    FIsFitting = true;
    try {
        TBrimTextComponent::XMLToProperty(AComNode);
    } catch (...) {
        FIsFitting = false;
        throw;
    }
    // Cleared on the normal path as on the failing one; if it stayed set, later sizing and moving
    // would no longer reach the points.
    FIsFitting = false;
    XmlReader()->SetComXmlNode(AComNode);
    FStartPoint = StrToPointF(ReadPropString(QStringLiteral("startPoint")));
    FEndPoint = StrToPointF(ReadPropString(QStringLiteral("endPoint")));
    FControlPoint = StrToPointF(ReadPropString(QStringLiteral("controlPoint")));
    const float thickness = ReadPropFloat(QStringLiteral("thickness"));
    // std::clamp would let NaN through, so a value that is not finite becomes 1 and others are
    // held to 1 through 5.
    FThickness->SetValue(std::isfinite(thickness) ? std::clamp(thickness, 1.0f, 5.0f) : 1.0f);
    const QString dash = ReadPropString(QStringLiteral("dashMode"));
    // Stays solid when the stored name matches none of the listed modes.
    FDashMode = SdSolid;
    for (TBrimStrokeDash d : {SdSolid, SdDash, SdDot, SdDashDot, SdDashDotDot})
        if (TEnumHelper<TBrimStrokeDash>::EnumToStr(d) == dash)
            FDashMode = d;
    FTextBackgroundColor = static_cast<TAlphaColor>(static_cast<quint64>(ReadPropInt(QStringLiteral("textBackgroundColor"))));
    FTextBorderColor = static_cast<TAlphaColor>(static_cast<quint64>(ReadPropInt(QStringLiteral("textBorderColor"))));
    TBrimArrowPointShowModes modes;
    if (ReadPropString(QStringLiteral("showStartArrow")) == QLatin1String("1"))
        modes |= maStartArrow;
    if (ReadPropString(QStringLiteral("showEndArrow")) == QLatin1String("1"))
        modes |= maEndArrow;
    FArrowPointShowModes = modes;
    FIsCurved = ReadPropBool(QStringLiteral("isCurved"));
    // With FIsCurved set, the stored control point is replaced so that the line is straight
    // whatever the page says.
    if (FIsCurved)
        FControlPoint = MidPoint();
    FIsTextPosCenter = ReadPropBool(QStringLiteral("isTextPosCenter"));
    // Sends the loaded text through the filter again so that a stored default name is not shown as
    // a label.
    DoSetText(FText);
    FOldPos = Position();
    // Must come before FitBounds, which would otherwise replace the loaded points with those of an
    // attached adjuster. Sampling and angles are done here too, for the case without a parent
    // group.
    PushPointsToAdjuster();
    SampleCurve();
    CalcHeadAngles();
    DropHeadBitmaps();
    FitBounds();
    if (!ParentGroup())
        UpdateCoordinateContent();
}
