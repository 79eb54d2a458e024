/*
 * Lets the user mark, on a page taller than the device screen, the band that scrolls between a
 * fixed top and a fixed bottom. Two arrow handles hold the band's edges as their own positions; no
 * separate copy of the values exists. A handle turns the mouse into a wanted position and passes
 * it to the worker, which limits it, moves the handle and paints the areas while active. Ending
 * the drag deactivates the worker, and that is what makes the manager report the new rectangle.
 * The device size must be set before the layout, because the screen height and the handles'
 * visibility follow from it.
 */
#include "editor/tools/UBrimScrollClip.h"

#include "editor/UBrimPageWorker.h"
#include "editor/UBrimShellFrame.h"
#include "pcommon/language/UMessageID.h"
#include "talvik/TalvikLogger.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The value shown beside a dragged handle.
class TClipScrollLabel : public TControl
{
public:
    explicit TClipScrollLabel(TControl *AOwner) : TControl(AOwner) {}
    QString Text;

protected:
    void Paint(TCanvas &Canvas) override
    {
        TTextLayoutParams t;
        t.Text = Text;
        t.Font.setPixelSize(10);
        t.Color = 0xFF000000;
        t.HorzAlign = TTextAlign::Leading;
        t.VertAlign = TTextAlign::Center;
        Canvas.FillText(LocalRect(), t, AbsoluteOpacity());
    }
};

// The text does not wrap, so it is clipped to the area to keep a long hint from running over its
// neighbours. Saving and restoring the state removes that clip again for later drawing.
void ClipHintText(TCanvas &ACanvas, const QRectF &ARect, const QString &AText, TAlphaColor AColor, float AOpacity)
{
    TTextLayoutParams t;
    t.Text = AText;
    t.Font.setPixelSize(14);
    t.Color = AColor;
    t.HorzAlign = TTextAlign::Center;
    t.VertAlign = TTextAlign::Center;
    t.WordWrap = false;
    ACanvas.SaveState();
    ACanvas.IntersectClipRect(ARect);
    ACanvas.FillText(ARect, t, AOpacity);
    ACanvas.RestoreState();
}

} // namespace

// ---------------------------------------------------------------- TClipScrollControlPoint

TClipScrollControlPoint::TClipScrollControlPoint(TClipScrollWorker *AOwner) : TControl(AOwner), FWorker(AOwner)
{
    SetSize(DefaultWidth, DefaultHeight);
    auto *label = new TClipScrollLabel(this);
    label->SetParentControl(this);
    // The arrow ends at 20, so the label starts 8 to its right. It takes no mouse input and is
    // visible only during a drag.
    label->SetPosition(QPointF(28, -2));
    label->SetSize(60, 17);
    label->SetHitTest(false);
    label->SetVisible(false);
    FLabel = label;
}

// The tip is at the left, halfway down the 11 high outline, and points from the handle's place at
// the right edge back at the page.
QPainterPath TClipScrollControlPoint::ArrowPath()
{
    QPainterPath path;
    path.moveTo(0, 5.5);
    path.lineTo(7, 0);
    path.lineTo(20, 0);
    path.lineTo(20, 11);
    path.lineTo(7, 11);
    path.closeSubpath();
    return path;
}

// A handle stands for the height of its middle, not of its top: one 11 high at Y 94.5 has the
// value 100. SetValue is the exact reverse.
float TClipScrollControlPoint::Value() const { return Y() + Height() / 2; }

void TClipScrollControlPoint::SetValue(float AValue)
{
    SetPosition(QPointF(X(), AValue - Height() / 2));
}

void TClipScrollControlPoint::SetColor(TAlphaColor AValue)
{
    FColor = AValue;
    // The new colour shows at once only on a handle at rest. Under the pointer or during a drag
    // the current fill stays, and the stored colour is picked up on leaving or release.
    if (!FDragging && !IsMouseOver())
        SetFillColor(AValue);
}

void TClipScrollControlPoint::SetBorderColor(TAlphaColor AValue)
{
    FBorderColor = AValue;
    Repaint();
}

void TClipScrollControlPoint::SetFillColor(TAlphaColor AValue)
{
    FFillColor = AValue;
    Repaint();
}

// The cast relies on the constructor, which makes FLabel a TClipScrollLabel.
QString TClipScrollControlPoint::LabelText() const { return static_cast<TClipScrollLabel *>(FLabel)->Text; }

void TClipScrollControlPoint::SetLabelText(const QString &AText)
{
    static_cast<TClipScrollLabel *>(FLabel)->Text = AText;
    FLabel->Repaint();
}

bool TClipScrollControlPoint::PointInObjectLocal(float X, float Y) const
{
    // The whole 20 by 11 box counts, including the corners beside the tip, which makes the small
    // arrow easier to grab.
    return ArrowPath().boundingRect().contains(QPointF(X, Y));
}

void TClipScrollControlPoint::MouseDown(TMouseButton Button, TShiftState, float X, float Y)
{
    if (Button != TMouseButton::mbLeft)
        return;
    SetFillColor(FDownColor);
    FDragging = true;
    // Kept in the parent's coordinates, because the handle's own move along with it during the
    // drag and would falsify the distance.
    FPressPoint = mapToParent(QPointF(X, Y));
    FPressY = static_cast<float>(Position().y());
    // Cleared so the value of an earlier drag does not show; the worker fills it in on the first
    // move.
    SetLabelText(QString());
    FLabel->SetVisible(true);
    if (OnPressDown)
        OnPressDown(this);
    if (FWorker)
        FWorker->CtrlPointPressDown(this);
}

void TClipScrollControlPoint::MouseMove(TShiftState, float X, float Y)
{
    if (!FDragging)
        return;
    const QPointF now = mapToParent(QPointF(X, Y));
    // The distance moved is added to the top at the press, so the handle keeps its place under the
    // pointer: top 94.5, pressed at 103 and moved to 123, gives 114.5.
    const float top = FPressY + static_cast<float>(now.y() - FPressPoint.y());
    // The worker does the moving, since it knows the limits. When it refuses, the handle stays put
    // and OnPressMove is not called.
    if (FWorker && !FWorker->CtrlPointMove(this, top))
        return;
    if (OnPressMove)
        OnPressMove(this);
}

void TClipScrollControlPoint::MouseUp(TMouseButton, TShiftState, float, float)
{
    if (!FDragging)
        return;
    // Dropped before the callbacks run, so they find the handle at rest. The worker comes last,
    // and its deactivation reports the final position.
    FDragging = false;
    SetFillColor(FColor);
    FLabel->SetVisible(false);
    if (OnPressUp)
        OnPressUp(this);
    if (FWorker)
        FWorker->CtrlPointPressUp(this);
}

void TClipScrollControlPoint::DoMouseEnter()
{
    TControl::DoMouseEnter();
    if (!FDragging)
        SetFillColor(FHoverColor);
}

void TClipScrollControlPoint::DoMouseLeave()
{
    TControl::DoMouseLeave();
    if (!FDragging)
        SetFillColor(FColor);
}

void TClipScrollControlPoint::Paint(TCanvas &Canvas)
{
    const QPainterPath path = ArrowPath();
    const float opacity = AbsoluteOpacity();
    Canvas.FillPath(path, opacity, TBrush(TBrushKind::Solid, FFillColor));
    TStrokeBrush border(TBrushKind::Solid, FBorderColor);
    border.Thickness = 1;
    Canvas.DrawPath(path, opacity, border);
}

// ---------------------------------------------------------------- TClipScrollWorker

TClipScrollWorker::TClipScrollWorker(TControl *AOwner) : TControl(AOwner)
{
    // Presses beside the handles reach the page below.
    SetHitTest(false);
    FTopCtrlPoint = new TClipScrollControlPoint(this);
    FTopCtrlPoint->SetParentControl(this);
    FBottomCtrlPoint = new TClipScrollControlPoint(this);
    FBottomCtrlPoint->SetParentControl(this);
    FTopCtrlPoint->SetVisible(false);
    FBottomCtrlPoint->SetVisible(false);
}

void TClipScrollWorker::SetCtrlPointBorderColor(TAlphaColor AValue)
{
    FTopCtrlPoint->SetBorderColor(AValue);
    FBottomCtrlPoint->SetBorderColor(AValue);
}

void TClipScrollWorker::SetCtrlPointColor(TAlphaColor AValue)
{
    FTopCtrlPoint->SetColor(AValue);
    FBottomCtrlPoint->SetColor(AValue);
}

void TClipScrollWorker::SetCtrlPointHoverColor(TAlphaColor AValue)
{
    FTopCtrlPoint->SetHoverColor(AValue);
    FBottomCtrlPoint->SetHoverColor(AValue);
}

void TClipScrollWorker::SetCtrlPointDownColor(TAlphaColor AValue)
{
    FTopCtrlPoint->SetDownColor(AValue);
    FBottomCtrlPoint->SetDownColor(AValue);
}

// Each call with false reports through OnChange, whether or not the band moved or the worker was
// active before.
void TClipScrollWorker::SetActived(bool AValue)
{
    FActived = AValue;
    if (AValue) {
        BringToFront();
    } else {
        if (OnChange)
            OnChange(this);
        SendToBack();
    }
    Repaint();
}

void TClipScrollWorker::SetSourceControl(TControl *AValue)
{
    FSourceControl = AValue;
    ResetLayout(true);
    SetVisible(true);
}

QRectF TClipScrollWorker::SourceAvailableRect() const
{
    if (!FSourceControl)
        return QRectF();
    // In the source control's own coordinates: its rectangle shifted by the position offset, then
    // enlarged by the size offset with the top left corner kept.
    QRectF r = FSourceControl->LocalRect().translated(FPosOffset);
    r.setSize(r.size() + FSizeOffset);
    return r;
}

float TClipScrollWorker::ScreenHeight() const
{
    const QRectF avail = SourceAvailableRect();
    // A page as wide as the device is taken as upright, any other width as turned. With a device
    // of 375 by 667, a page 375 wide has a screen height of 667 and one 667 wide has 375.
    if (qRound(avail.width()) == FProjectDefaultSize.width())
        return static_cast<float>(FProjectDefaultSize.height());
    return static_cast<float>(FProjectDefaultSize.width());
}

float TClipScrollWorker::TopValue() const { return FTopCtrlPoint->Value(); }
float TClipScrollWorker::BottomValue() const { return FBottomCtrlPoint->Value(); }

QRectF TClipScrollWorker::ClipAreaRect() const
{
    const double top = std::round(double(TopValue()));
    // The bottom is never above the top, so the height cannot turn negative. The room for the
    // handles on the right is not part of the band.
    const double bottom = std::max(top, std::round(double(BottomValue())));
    return QRectF(QPointF(0, top), QPointF(std::max(0.0, double(Width()) - HandleRoom), bottom));
}

void TClipScrollWorker::SetClipAreaRect(const QRectF &AValue)
{
    // Only a null rectangle at the origin means the whole height. One with no size at top 50 is
    // taken literally and closes the band at 50.
    if (AValue.isNull() && AValue.topLeft().isNull())
        SetValues(0, Height());
    else
        SetValues(static_cast<float>(AValue.top()), static_cast<float>(AValue.bottom()));
    UpdateCtrlPointVisibility();
    Repaint();
}

// The part of the band seen at one time: the screen less the two fixed areas. With a page of 1000,
// a screen of 667 and a band from 100 to 900, the fixed areas take 200 and the view is 467 high,
// starting at 100. When the view would not be smaller than the band there is nothing to scroll,
// and the result is empty.
QRectF TClipScrollWorker::ScrollViewRect() const
{
    const QRectF avail = SourceAvailableRect();
    const QRectF clip = ClipAreaRect();
    const float top = TopValue();
    const float fixBottom = static_cast<float>(avail.height()) - BottomValue();
    const QRectF r(0, top, avail.width(), ScreenHeight() - (top + fixBottom));
    if (r.width() > 0 && r.height() > 0 && r.height() < clip.height())
        return r;
    return QRectF();
}

bool TClipScrollWorker::IsCtrlPointVisible() const { return FCtrlPointShown; }

void TClipScrollWorker::SetIsCtrlPointVisible(bool AValue)
{
    FCtrlPointAllowed = AValue;
    UpdateCtrlPointVisibility();
}

void TClipScrollWorker::UpdateCtrlPointVisibility()
{
    // A page no taller than the screen needs no scrolling, so its handles stay hidden even when
    // they are allowed. The flag keeps this decision while the worker itself is hidden.
    const bool longPage = !ClipAreaRect().isEmpty() && SourceAvailableRect().height() > ScreenHeight();
    FCtrlPointShown = FCtrlPointAllowed && longPage;
    FTopCtrlPoint->SetVisible(FCtrlPointShown);
    FBottomCtrlPoint->SetVisible(FCtrlPointShown);
}

void TClipScrollWorker::SetValues(float ATop, float ABottom)
{
    const float h = Height();
    // The inner maximum keeps the range valid for clamping when the height is zero. At height
    // 1000, values of -20 and 1200 become 0 and 1000.
    const float top = std::clamp(ATop, 0.0f, std::max(0.0f, h));
    // A band whose bottom lies above its top closes at the top.
    const float bottom = std::clamp(ABottom, top, std::max(top, h));
    FTopCtrlPoint->SetValue(top);
    FBottomCtrlPoint->SetValue(bottom);
}

void TClipScrollWorker::ResetLayout(bool IsInitCtrlPointValue)
{
    if (IsInitCtrlPointValue)
        ChangeLayout(true, 0, Height());
    else
        ChangeLayout(false, 0, 0);
}

// Lays the worker over the source control and then, if asked, sets the band. The resize has to
// come first because SetValues limits the values to the current height. Without a source control
// nothing changes.
void TClipScrollWorker::ChangeLayout(bool AChangeValue, float ATopPointValue, float ABottomPointValue)
{
    if (!FSourceControl)
        return;
    const QRectF avail = SourceAvailableRect();
    QPointF at = avail.topLeft();
    // The rectangle is in the source's coordinates, while the position is relative to the worker's
    // parent.
    if (QGraphicsItem *parent = parentItem())
        at = FSourceControl->mapToItem(parent, at);
    SetPosition(at);
    // Wider than the page by the room for the handles, which stand just outside its right edge.
    SetSize(static_cast<float>(avail.width()) + HandleRoom, static_cast<float>(avail.height()));
    FTopCtrlPoint->SetPosition(QPointF(avail.width(), FTopCtrlPoint->Y()));
    FBottomCtrlPoint->SetPosition(QPointF(avail.width(), FBottomCtrlPoint->Y()));
    if (AChangeValue) {
        // Two zeros stand for the whole height, not for a band closed at the top.
        if (ATopPointValue == 0 && ABottomPointValue == 0)
            SetValues(ATopPointValue, static_cast<float>(avail.height()));
        else
            SetValues(ATopPointValue, ABottomPointValue);
    }
    SetVisible(true);
    UpdateCtrlPointVisibility();
    Repaint();
}

void TClipScrollWorker::CtrlPointPressDown(TClipScrollControlPoint *)
{
    // Activated before the callback, since this brings the worker to the front and what the
    // callback does to the stacking order should come after it.
    SetActived(true);
    if (OnCtrlPointPressDown)
        OnCtrlPointPressDown(this);
    Repaint();
}

// Limits the wanted position so that the two fixed areas together never exceed one screen, which
// means the band is at least as high as the page is longer than the screen. Returns false only
// when the device size is unknown.
bool TClipScrollWorker::CtrlPointMove(TClipScrollControlPoint *APoint, float ANewTop)
{
    if (FProjectDefaultSize.width() == 0 && FProjectDefaultSize.height() == 0) {
        // Without the device size there is no screen to keep the areas in.
        TLogger::GetInstance()->Error(QStringLiteral("ProjectDefaultSize missed."));
        return false;
    }
    const QRectF avail = SourceAvailableRect();
    const float d = static_cast<float>(avail.height()) - ScreenHeight();
    float lo = 0, hi = Height();
    // With a page of 1000, a screen of 667 and the bottom at 900, the difference is 333 and the
    // top may go down to 567. The fixed areas are then 567 and 100, exactly one screen.
    if (APoint == FTopCtrlPoint)
        hi = BottomValue() - d;
    else
        lo = TopValue() + d;
    lo = std::max(0.0f, lo);
    hi = std::min(Height(), hi);
    // ANewTop is the handle's upper edge, so half its height is added to get the value. If the
    // limits cross, the lower one wins.
    const float value = std::max(lo, std::min(hi, ANewTop + APoint->Height() / 2));
    APoint->SetValue(value);
    // The label counts in pixels of the source picture, or in units of the source control when no
    // picture width is set. For a picture 750 wide on a page 375 wide, the value 100 reads 200.
    const float scaleWidth =
        FSourceBitmapWidth > 0 ? FSourceBitmapWidth : (FSourceControl ? FSourceControl->Width() : 0.0f);
    if (avail.width() > 0)
        APoint->SetLabelText(QString::asprintf("%d", static_cast<int>(std::lround(value * scaleWidth / avail.width()))));
    else
        APoint->SetLabelText(QString());
    Repaint();
    return true;
}

void TClipScrollWorker::CtrlPointPressUp(TClipScrollControlPoint *)
{
    // Reports the finished band through OnChange, before the release callback is called.
    SetActived(false);
    if (OnCtrlPointPressUp)
        OnCtrlPointPressUp(this);
    Repaint();
}

void TClipScrollWorker::Paint(TCanvas &Canvas)
{
    // The areas appear only while the worker is active; the handles are separate controls and
    // paint themselves regardless.
    if (!FActived)
        return;
    const float opacity = AbsoluteOpacity();
    const QRectF clip = ClipAreaRect();
    const float h = Height();
    const float fixBottom = h - static_cast<float>(clip.bottom());
    TStrokeBrush line(TBrushKind::Solid, FClipLineColor);
    line.Thickness = 1;
    if (FIsAreaVisible)
        Canvas.FillRect(clip, 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, FClipAreaColor));
    const QRectF view = ScrollViewRect();
    if (!view.isEmpty()) {
        // Showing the clip area only drops this fill; the outline and the hint of the view remain.
        if (FIsAreaVisible && !FIsShowClipAreaOnly)
            Canvas.FillRect(view, 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, FScrollViewAreaColor));
        Canvas.DrawRect(view, 0, 0, AllCorners, opacity, line);
        // The hint text is 14 pixels high, so areas of 20 or less go without one, here and in the
        // fixed areas below.
        if (view.height() > 20 && view.height() - 2 * fixBottom <= ScreenHeight())
            ClipHintText(Canvas, view, MessageStrs[msgClipRectScrollViewAreaHint], 0xFF000000, opacity);
    }
    // Rounded on both sides, so a fraction of a unit does not draw a line along the page's lower
    // edge.
    if (std::round(clip.bottom()) < std::round(h))
        Canvas.DrawLine(QPointF(0, clip.bottom()), QPointF(clip.width(), clip.bottom()), opacity, line);
    if (FIsAreaVisible) {
        const TBrush fixed(TBrushKind::Solid, FFixViewAreaColor);
        const QRectF top(QPointF(clip.left(), 0), QPointF(clip.right(), clip.top()));
        if (top.height() > 0) {
            Canvas.FillRect(top, 0, 0, AllCorners, opacity, fixed);
            if (top.height() > 20)
                ClipHintText(Canvas, top, MessageStrs[msgClipRectFixTopHint], 0xFFFFFFFF, opacity);
        }
        const QRectF bottom(QPointF(clip.left(), clip.bottom()), QPointF(clip.right(), h));
        if (bottom.height() > 0) {
            Canvas.FillRect(bottom, 0, 0, AllCorners, opacity, fixed);
            if (bottom.height() > 20)
                ClipHintText(Canvas, bottom, MessageStrs[msgClipRectFixBottomHint], 0xFFFFFFFF, opacity);
        }
    }
}

// ---------------------------------------------------------------- TScrollClipManager

TScrollClipManager::TScrollClipManager(QObject *AOwner) : QObject(AOwner) {}

TScrollClipManager::~TScrollClipManager()
{
    // The page worker can outlive the manager and should not keep its callback.
    if (FPageWorker && FPageWorker->OnChangeClipManagerVisible)
        FPageWorker->OnChangeClipManagerVisible = nullptr;
}

void TScrollClipManager::SetPageWorker(TBrimPageWorker *AValue)
{
    // The clip worker belongs to the page worker it was made for and is removed when another, or
    // none, takes its place.
    if (FWorker && FWorker->Owner() == FPageWorker.data() && FPageWorker != AValue)
        delete FWorker.data();
    FPageWorker = AValue;
    if (!AValue)
        return;
    auto *worker = new TClipScrollWorker(AValue);
    worker->SetParentControl(AValue);
    FWorker = worker;
    worker->SetIsAreaVisible(true);
    worker->OnCtrlPointPressDown = [this](QObject *) {
        if (OnCtrlPointPressDown)
            OnCtrlPointPressDown(this);
        ShellToBack();
    };
    worker->OnCtrlPointPressUp = [this](QObject *) { ShellToBack(); };
    // The callback is stored in the page worker, so it holds the manager weakly and does nothing
    // once that is gone. It also ignores a sender other than the current page worker.
    QPointer<TScrollClipManager> self(this);
    AValue->OnChangeClipManagerVisible = [self](QObject *ASender) {
        auto *pageWorker = qobject_cast<TBrimPageWorker *>(ASender);
        if (self && self->FWorker && pageWorker && pageWorker == self->FPageWorker)
            self->FWorker->SetVisible(pageWorker->ScrollClipWorkerVisible() && !self->FIsPreview);
    };
    Reset();
}

void TScrollClipManager::ShellToBack()
{
    if (FPageWorker && FPageWorker->ShellFrame())
        FPageWorker->ShellFrame()->SendToBack();
}

void TScrollClipManager::Reset()
{
    if (FIsPreview || !FWorker || !FPageWorker)
        return;
    FWorker->SetVisible(true);
    FWorker->SetActived(false);
    ShellToBack();
    // Needed before the source control is set, since that lays out the worker and compares the
    // page with the screen height.
    FWorker->SetProjectDefaultSize(FPageWorker->ProjectParams().FDefaultPageSize);
    FWorker->SetSourceControl(FPageWorker->Content());
    // Opens the band to the full height, which by now is that of the new content.
    FWorker->SetClipAreaRect(QRectF());
    // Connected last, so the first reset reports nothing. On a later one the deactivation above
    // has already reported the band as it stood before the reset.
    FWorker->OnChange = [this](QObject *) { ReportChange(); };
}

void TScrollClipManager::ChangeLayout(bool, float ATopPointValue, float ABottomPointValue)
{
    if (FIsPreview || !FWorker)
        return;
    // The first argument is ignored and the values are always applied; passing zero for both
    // selects the whole page.
    FWorker->ChangeLayout(true, ATopPointValue, ABottomPointValue);
}

void TScrollClipManager::ReportChange()
{
    const QRectF current = ClipAreaRect();
    if (OnClipAreaRectChanged)
        OnClipAreaRectChanged(this, 0, FLastClipAreaRect, current);
    // Stored even when nobody listens, so the next report gives the rectangle of this one as the
    // old value.
    FLastClipAreaRect = current;
}

QRectF TScrollClipManager::ClipAreaRect() const
{
    // A page that shows no handles has no clip area, so the result is empty although the handles
    // still hold values.
    return FWorker && FWorker->IsCtrlPointVisible() ? FWorker->ClipAreaRect() : QRectF();
}

float TScrollClipManager::TopValue() const { return FWorker ? FWorker->TopValue() : 0.0f; }
float TScrollClipManager::BottomValue() const { return FWorker ? FWorker->BottomValue() : 0.0f; }

bool TScrollClipManager::IsCtrlPointVisible() const { return FWorker && FWorker->IsCtrlPointVisible(); }

void TScrollClipManager::SetIsCtrlPointVisible(bool AValue)
{
    if (!FIsPreview && FWorker)
        FWorker->SetIsCtrlPointVisible(AValue);
}

void TScrollClipManager::SetIsPreview(bool AValue)
{
    // While this is set, Reset, ChangeLayout and SetIsCtrlPointVisible do nothing, so the band is
    // kept through a preview.
    FIsPreview = AValue;
    if (FWorker)
        FWorker->SetVisible(!AValue);
}
