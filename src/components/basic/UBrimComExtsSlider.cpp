/*
 * Draws a slider and turns pointer positions into a progress value, horizontally or vertically.
 * The base class owns the range, the colours, the saved properties and the drag, while the two
 * subclasses supply the geometry: the track, the thumb outline and the formulas from pointer to
 * progress. Entering preview registers mouse hooks; a press inside the slider starts a drag, moves
 * feed ApplyProgress, and a release or the end of preview stops it. FMousestate marks a running
 * drag and FHooked a live registration, which lets UnhookPreviewMouse be called at any time.
 */
#include "components/basic/UBrimComExtsSlider.h"
#include "components/basic/UBrimBasicHelpers.h"

#include "libs/vxlib/UGraphicsUtils.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "talvik/TalvikSystemUtils.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QWidget>

#include <cmath>

#include <algorithm>

namespace {

using basichelpers::Hooks;

constexpr TAlphaColor DisabledSliderColor = 0xFFCCCCCC;

qreal Rnd(qreal v)
{
    return static_cast<qreal>(RoundHalfEven(v));
}

QRectF RoundedRect(qreal x, qreal y, qreal w, qreal h)
{
    return QRectF(Rnd(x), Rnd(y), Rnd(w), Rnd(h));
}

// A ratio of the pointer along the track; an empty track gives 0.
float Ratio(qreal ANumerator, qreal ADenominator)
{
    return ADenominator > 0 ? static_cast<float>(ANumerator / ADenominator * 100) : 0.0f;
}

} // namespace

TBrimSliderExBase::TBrimSliderExBase(IBrimComGroup *AParentGroup, const QString &AComTypeID,
                                     IPageWorkerLayer *APageLayer, int AZOrder)
    : TBrimComponent(AParentGroup, AComTypeID, APageLayer, AZOrder),
      FProgress(std::make_unique<TRange>(30, 0, 100, 10))
{
}

TBrimSliderExBase::~TBrimSliderExBase()
{
    // The hooks are bound to this object, so they must go before it does.
    UnhookPreviewMouse();
}

void TBrimSliderExBase::InitializeCom()
{
    TBrimComponent::InitializeCom();
    FProgress->CopyFromNewDatas(30, 0, 100, 10);
    FTrackColor = 0xFF666666;
    FSliderColor = 0xFF666666;
    FSliderShapeType = SIncisive;
}

void TBrimSliderExBase::SetProgress(TRange *AValue)
{
    // The values go into the owned range and the pointer is not kept; null leaves the progress as
    // it is.
    if (AValue)
        FProgress->CopyFrom(AValue);
    Repaint();
}

void TBrimSliderExBase::SetTrackColor(TAlphaColor AValue)
{
    if (FTrackColor == AValue)
        return;
    FTrackColor = AValue;
    Repaint();
}

void TBrimSliderExBase::SetSliderColor(TAlphaColor AValue)
{
    if (FSliderColor == AValue)
        return;
    FSliderColor = AValue;
    Repaint();
}

void TBrimSliderExBase::SetSliderShapeType(TSliderShapeType AValue)
{
    FSliderShapeType = AValue;
    Repaint();
}

void TBrimSliderExBase::ApplyProgress(float AValue)
{
    FProgress->SetValue(AValue);
    Repaint();
}

void TBrimSliderExBase::DrawCom(TCanvas &Canvas)
{
    const bool disabled = Status() == MsDisabled;
    TStrokeBrush track(TBrushKind::Solid, disabled ? DisabledSliderColor : FTrackColor);
    track.Thickness = 2;
    // The track goes first so that the thumb covers it. The disabled grey is chosen only while
    // painting, so the stored colours survive.
    DrawTrack(Canvas, track);
    const TBrush thumb(TBrushKind::Solid, disabled ? DisabledSliderColor : FSliderColor);
    Canvas.FillPath(ThumbPath(), AbsoluteOpacity(), thumb);
}

void TBrimSliderExBase::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimComponent::PropertyToXML(AComNode);
    // Only the value is saved, not the limits of the range.
    WritePropFloat(QStringLiteral("progress"), FProgress->Value());
    WritePropInt(QStringLiteral("sliderColor"), static_cast<quint32>(FSliderColor));
    WritePropInt(QStringLiteral("trackColor"), static_cast<quint32>(FTrackColor));
    WritePropString(QStringLiteral("sliderShapeType"), TEnumHelper<TSliderShapeType>::EnumToStr(FSliderShapeType));
    WritePropString(QStringLiteral("state"), TEnumHelper<TBrimComStatus2>::EnumToStr(Status()));
}

void TBrimSliderExBase::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimComponent::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    // Only 0 to 100 can be drawn on the track; anything else (or no number)
    // comes from a damaged file.
    const float progress = ReadPropFloat(QStringLiteral("progress"));
    // std::clamp would pass NaN through, so finiteness is tested first: 150 becomes 100, while NaN
    // and infinity become 0.
    FProgress->SetValue(std::isfinite(progress) ? std::clamp(progress, 0.0f, 100.0f) : 0.0f);
    SetSliderColor(static_cast<TAlphaColor>(ReadPropInt(QStringLiteral("sliderColor"))));
    SetTrackColor(static_cast<TAlphaColor>(ReadPropInt(QStringLiteral("trackColor"))));
    FSliderShapeType = TEnumHelper<TSliderShapeType>::StrToEnum(ReadPropString(QStringLiteral("sliderShapeType")));
    SetStatus(TEnumHelper<TBrimComStatus2>::StrToEnum(ReadPropString(QStringLiteral("state"))));
    Repaint();
}

// ---------------------------------------------------------------- preview

void TBrimSliderExBase::DoSetIsPreview(bool AValue)
{
    TBrimComponent::DoSetIsPreview(AValue);
    if (AValue)
        HookPreviewMouse();
    else
        UnhookPreviewMouse();
}

void TBrimSliderExBase::HookPreviewMouse()
{
    // Without the flag, switching preview on twice would register the same handlers again.
    if (FHooked)
        return;
    FHooked = true;
    Hooks()->HookMouseDown(TMouseEvent::Of(this, &TBrimSliderExBase::PreviewMouseDown), false, false, false);
    Hooks()->HookMouseMove(TMouseMoveEvent::Of(this, &TBrimSliderExBase::PreviewMouseMove), false, false, false);
    Hooks()->HookMouseUp(TMouseEvent::Of(this, &TBrimSliderExBase::PreviewMouseUp), false, false, false);
}

void TBrimSliderExBase::UnhookPreviewMouse()
{
    if (!FHooked)
        return;
    FHooked = false;
    Hooks()->UnHookMouseDown(TMouseEvent::Of(this, &TBrimSliderExBase::PreviewMouseDown));
    Hooks()->UnHookMouseMove(TMouseMoveEvent::Of(this, &TBrimSliderExBase::PreviewMouseMove));
    Hooks()->UnHookMouseUp(TMouseEvent::Of(this, &TBrimSliderExBase::PreviewMouseUp));
    // When preview ends during a drag, the mouse-up no longer arrives here, so the drag and its
    // scroll stop are ended now.
    if (FMousestate) {
        FMousestate = false;
        Hooks()->SetStopScrollWhenDrag(false);
    }
}

QPointF TBrimSliderExBase::FormToLocal(float X, float Y) const
{
    const QPointF formPoint(X, Y);
    // Only the first view counts: the point goes from its top-level window to the screen and from
    // there into the item. Without a view, the point is taken as absolute coordinates.
    if (scene() && !scene()->views().isEmpty()) {
        const QGraphicsView *view = scene()->views().first();
        return ScreenToControl(this, view->window()->mapToGlobal(formPoint));
    }
    return AbsoluteToLocal(formPoint);
}

void TBrimSliderExBase::PreviewMouseDown(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                                         float X, float Y)
{
    if (Status() != MsEnabled || !isVisible())
        return;
    const QPointF p = FormToLocal(X, Y);
    // The hook is form-wide and also reports presses beside the slider, so the bounds are tested
    // here.
    if (!LocalRect().contains(p))
        return;
    ApplyProgress(ProgressAtPress(p));
    FMousestate = true;
    Hooks()->SetStopScrollWhenDrag(true);
}

void TBrimSliderExBase::PreviewMouseMove(QObject *Sender, Qt::KeyboardModifiers Shift, float X, float Y)
{
    // There is no bounds test: a drag that began on the slider goes on when the pointer leaves it,
    // and ProgressAtMove has end cases for such points.
    if (!FMousestate)
        return;
    ApplyProgress(ProgressAtMove(FormToLocal(X, Y)));
}

void TBrimSliderExBase::PreviewMouseUp(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                                       float X, float Y)
{
    if (!FMousestate)
        return;
    FMousestate = false;
    Hooks()->SetStopScrollWhenDrag(false);
}

// ---------------------------------------------------------------- horizontal

void TBrimHSliderEx::InitializeCom()
{
    TBrimSliderExBase::InitializeCom();
    SetSizeModes(TDirections{SmHori});
    SetMinSize(QSizeF(50, 14));
    SetSize(200, 14);
}

void TBrimHSliderEx::DrawTrack(TCanvas &Canvas, const TStrokeBrush &AStroke)
{
    const QRectF r = LocalRect();
    // A whole y lets the 2-wide stroke cover full rows: height 14 gives y 7, and the line fills 6
    // to 8.
    const qreal y = Rnd(r.center().y());
    Canvas.DrawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y), AbsoluteOpacity(), AStroke);
}

QPainterPath TBrimHSliderEx::ThumbPath() const
{
    const QRectF r = LocalRect();
    const qreal W = r.width(), H = r.height(), p = Progress()->Value();
    QPainterPath path;
    switch (SliderShapeType()) {
    case SCircle:
        // The thumb is as wide as the slider is high, so it travels W - H. At 200 by 14 and
        // progress 30, x is 186 / 100 * 30 = 55.8, drawn at 56.
        path.addEllipse(RoundedRect((W - H) / 100 * p + r.left(), r.top(), H, H));
        break;
    case SSquare: {
        const qreal x = (W - H) / 100 * p + r.left();
        path.addRect(QRectF(QPointF(Rnd(x), Rnd(r.top())), QPointF(Rnd(x + H), Rnd(r.bottom()))));
        break;
    }
    // SIncisive and any other value give an 8-wide pentagon with its tip on top. Here x is its
    // centre, which stays 4 from both ends: width 200 and progress 30 give 192 / 100 * 30 + 4 =
    // 61.6, so the body runs from 58 to 66.
    default: {
        const qreal x = (W - 8) / 100 * p + r.left() + 4;
        const QPointF tip(Rnd(x), Rnd(r.top() + 1));
        const QPointF foot(Rnd(x), Rnd(r.bottom() - 1));
        path.moveTo(tip);
        path.lineTo(tip.x() + 4, tip.y() + 3);
        path.lineTo(tip.x() + 4, foot.y());
        path.lineTo(tip.x() - 4, foot.y());
        path.lineTo(tip.x() - 4, tip.y() + 3);
        path.closeSubpath();
        break;
    }
    }
    return path;
}

float TBrimHSliderEx::ProgressAtPress(const QPointF &APos) const
{
    const QRectF r = LocalRect();
    const qreal x = APos.x(), W = r.width(), H = r.height();
    // The last 4 units count as 100 and the ratio runs over the rest: at width 200, x 98 is 98 /
    // 196, or 50.
    if (SliderShapeType() == SIncisive)
        return x > r.right() - 4 ? 100.0f : Ratio(x, W - 4);
    // The last thumb width counts as 100: at 200 by 14, x 93 is 93 / 186, or 50.
    return x > r.right() - H ? 100.0f : Ratio(x, W - H);
}

float TBrimHSliderEx::ProgressAtMove(const QPointF &APos) const
{
    const QRectF r = LocalRect();
    const qreal x = APos.x(), W = r.width(), H = r.height();
    // Near the ends the drag snaps to 0 or 100. In between, at width 200, x 96 is 96 / 192, or 50.
    if (SliderShapeType() == SIncisive) {
        if (x < r.left() + 4)
            return 0;
        if (x > r.right() - 8)
            return 100;
        return Ratio(x, W - 8);
    }
    if (x < r.left() + H / 2)
        return 0;
    if (x > r.right() - H / 2)
        return 100;
    return Ratio(x, W - 8);
}

// ---------------------------------------------------------------- vertical

void TBrimVSliderEx::InitializeCom()
{
    TBrimSliderExBase::InitializeCom();
    SetSizeModes(TDirections{SmVert});
    SetMinSize(QSizeF(14, 50));
    SetSize(14, 200);
}

void TBrimVSliderEx::DrawTrack(TCanvas &Canvas, const TStrokeBrush &AStroke)
{
    const QRectF r = LocalRect();
    const qreal x = Rnd(r.center().x());
    Canvas.DrawLine(QPointF(x, r.top() + 1), QPointF(x, r.bottom() - 1), AbsoluteOpacity(), AStroke);
}

QPainterPath TBrimVSliderEx::ThumbPath() const
{
    const QRectF r = LocalRect();
    const qreal W = r.width(), H = r.height(), p = Progress()->Value();
    QPainterPath path;
    switch (SliderShapeType()) {
    case SCircle:
        // Progress 0 is at the top and 100 at the bottom, so the remainder 100 - p is measured up
        // from the bottom. At 14 by 200 and progress 30, y is 186 - 1.86 * 70 = 55.8, drawn at 56.
        path.addEllipse(RoundedRect(r.left(), r.bottom() - W - (H - W) / 100 * (100 - p), W, W));
        break;
    case SSquare: {
        const qreal y = r.bottom() - W - (H - W) / 100 * (100 - p);
        path.addRect(QRectF(QPointF(Rnd(r.left()), Rnd(y)), QPointF(Rnd(r.right()), Rnd(y + W))));
        break;
    }
    default: {
        // Here y is the top edge of an 8-high pentagon whose tip points right: height 200 and
        // progress 30 give 192 - 1.92 * 70 = 57.6, so it spans 58 to 66.
        const qreal y = r.bottom() - 8 - (H - 8) / 100 * (100 - p);
        const QPointF a(Rnd(r.right() - 1), Rnd(y) + 4);
        const QPointF b(Rnd(r.left() + 1), Rnd(y) + 4);
        path.moveTo(a);
        path.lineTo(a.x() - 3, a.y() + 4);
        path.lineTo(b.x(), a.y() + 4);
        path.lineTo(b.x(), a.y() - 4);
        path.lineTo(a.x() - 3, a.y() - 4);
        path.closeSubpath();
        break;
    }
    }
    return path;
}

float TBrimVSliderEx::ProgressAtPress(const QPointF &APos) const
{
    const QRectF r = LocalRect();
    const qreal y = APos.y(), W = r.width(), H = r.height();
    // Ratio counts from the bottom, hence the subtraction from 100. At height 200, y 102 gives 100
    // - 98 / 196 * 100 = 50, and y 4 gives 0, so the value meets the end zone without a jump.
    if (SliderShapeType() == SIncisive)
        return y < r.top() + 4 ? 0.0f : 100 - Ratio(H - y, H - 4);
    return y < r.top() + W ? 0.0f : 100 - Ratio(H - y, H - 8);
}

float TBrimVSliderEx::ProgressAtMove(const QPointF &APos) const
{
    const QRectF r = LocalRect();
    const qreal y = APos.y(), W = r.width(), H = r.height();
    if (SliderShapeType() == SIncisive) {
        if (y < r.top() + 8)
            return 0;
        if (y > r.bottom() - 4)
            return 100;
        // This also meets the top zone without a step: at height 200, y 8 gives 0 and y 104 gives
        // 50.
        return 100 - Ratio(H - y, H - 8);
    }
    if (y < r.top() + W)
        return 0;
    if (y > r.bottom() - W / 2)
        return 100;
    // The travel is the height less the thumb: at 14 by 200, y 14 gives 0 and y 107 gives 100 - 93
    // / 186 * 100 = 50.
    return 100 - Ratio(H - y, H - W);
}
