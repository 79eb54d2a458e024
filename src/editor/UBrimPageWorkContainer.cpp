/*
 * Hosts the page work space: a scroll area shows the zoomed page, rulers can run along its top and
 * left, and a guide line pairs a ruler handle with a line over the page. Scroll bar values are in
 * page units; a change is multiplied by the zoom to move the worker, and the callback that follows
 * lets the container shift the guide line carrier and ruler contents to match. ReAlign works the
 * other way, from the worker's position back to the bars. The FormMainHelper functions pass guide
 * lines, links and page sizes between editor and documents.
 */
#include "editor/UBrimPageWorkContainer.h"

#include "editor/UBrimPageWorker.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/pages/UBrimDocument.h"
#include "libs/vxlib/kit/URootUI.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UProjectEvents.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectMessages.h"
#include "talvik/TalvikSystemUtils.h"

#include <QResizeEvent>

#include <algorithm>

namespace {

constexpr TAlphaColor ScrollCornerColor = 0xFFF0F0F0;
constexpr TAlphaColor ComAreaFrameColor = 0x80FFFFFF;

class TScrollCorner : public TControl
{
public:
    using TControl::TControl;

protected:
    void Paint(TCanvas &Canvas) override
    {
        Canvas.FillRect(LocalRect(), 0, 0, AllCorners, 1, TBrush(TBrushKind::Solid, ScrollCornerColor));
    }
};

float RoundF(double v)
{
    return float(RoundHalfEven(v));
}

// The outermost control above AControl.
const TControl *TopControl(const TControl *AControl)
{
    const TControl *c = AControl;
    while (c->ParentControl())
        c = c->ParentControl();
    return c;
}

} // namespace

// ---------------------------------------------------------------- scroll area

TBrimPageWorkScrollArea::TBrimPageWorkScrollArea(TControl *AOwner) : TControl(AOwner)
{
    // Scrolling moves the worker to negative positions; clipping keeps it from painting over the
    // rulers beside the area.
    SetClipChildren(true);
    SetHitTest(true);

    FGuideLineContainer = new TGuidLineContainer(this);
    FGuideLineContainer->SetParentControl(this);
    // The carrier is laid over the whole page, so it must not take hits itself or presses would
    // stop there instead of reaching the page.
    FGuideLineContainer->SetHitTest(false);

    FVScrollBarContainer = new TVScrollBarContainer(this);
    FVScrollBarContainer->SetParentControl(this);
    FVScrollBarContainer->SetHitTest(false);
    FScrollCorner = new TScrollCorner(FVScrollBarContainer);
    FScrollCorner->SetParentControl(FVScrollBarContainer);
    FVScrollBar = new TScrollBar(FVScrollBarContainer);
    FVScrollBar->SetParentControl(FVScrollBarContainer);
    FVScrollBar->SetOrientation(Qt::Vertical);

    FHScrollBar = new TScrollBar(this);
    FHScrollBar->SetParentControl(this);
    FHScrollBar->SetOrientation(Qt::Horizontal);

    FHScrollBar->OnChange = [this] { doHScrollChange(); };
    FVScrollBar->OnChange = [this] { doVScrollChange(); };

    // A new lock layer swallows input; the page-locked message decides.
    FLockLayer = new TBrimPageWorkerLockLayer(this);
    FLockLayer->SetParentControl(this);
    FLockLayer->SetIsLocked(false);
    FLockLayer->OnChangeLock = [this](QObject *) {
        if (OnLockCurrentPage)
            OnLockCurrentPage(this);
    };
    PageLockedMessages()->RegObserver(this);
    LayoutBars();
}

TBrimPageWorkScrollArea::~TBrimPageWorkScrollArea()
{
    // The bars are still alive after this body, so their handlers are cut off here; leaving the
    // observer registered would let a later message reach a destroyed object.
    Destroying();
    PageLockedMessages()->UnRegObserver(this);
    FHScrollBar->OnChange = nullptr;
    FVScrollBar->OnChange = nullptr;
}

void TBrimPageWorkScrollArea::LayoutBars()
{
    const float w = Width(), h = Height();
    const bool vShown = FVScrollBarContainer->Visible();
    FVScrollBarContainer->SetPosition(QPointF(w - ScrollBarSize, 0));
    FVScrollBarContainer->SetSize(ScrollBarSize, h);
    // The clamps matter when the area is lower than one bar: the corner then takes the whole
    // height and the vertical bar shrinks to zero instead of going negative.
    FScrollCorner->SetPosition(QPointF(0, std::max(0.0f, h - ScrollBarSize)));
    FScrollCorner->SetSize(ScrollBarSize, std::min(h, ScrollBarSize));
    FVScrollBar->SetPosition(QPointF(0, 0));
    FVScrollBar->SetSize(ScrollBarSize, std::max(0.0f, h - ScrollBarSize));
    FHScrollBar->SetPosition(QPointF(0, h - ScrollBarSize));
    FHScrollBar->SetSize(std::max(0.0f, w - (vShown ? ScrollBarSize : 0)), ScrollBarSize);
    FLockLayer->SetPosition(QPointF(0, 0));
    // Only the client part is covered, which leaves the scroll bars usable while the page is
    // locked.
    FLockLayer->SetSize(ClientWidth(), ClientHeight());
}

void TBrimPageWorkScrollArea::DoObserverNotify(TMessageBase *message)
{
    auto *m = dynamic_cast<TBrimPageLockedMessage *>(message);
    if (!m)
        return;
    if (!FProjectManager || !FProjectManager->IsTeamProject()) {
        FLockLayer->SetIsLocked(false);
        return;
    }
    FLockLayer->SetIsLocked(!m->IsCanEdit);
    // Only a page nobody holds can be taken over.
    TBrimPage *page = FWorker ? FWorker->CurrentPage() : nullptr;
    // A missing worker or page counts as not free. The flag changes the colour of the sign on the
    // card; the link reports through OnLockCurrentPage either way.
    FLockLayer->SetIsCanUnLock(page && page->LockEidtorInfo().UserID == 0);
}

void TBrimPageWorkScrollArea::Resize()
{
    LayoutBars();
    // With a handler set, ReAlign is not run here, so the bar ranges stay as they were until the
    // handler or its owner calls it.
    if (OnResize)
        OnResize(this);
    else
        ReAlign(0, 0);
}

void TBrimPageWorkScrollArea::SetWorker(TBrimPageWorker *AWorker)
{
    if (FWorker == AWorker) {
        ReAlign(0, 0);
        return;
    }
    if (FWorker)
        FWorker->RemoveFreeNotification(this);
    FWorker = AWorker;
    if (FWorker) {
        // Lets Notification clear FWorker when the worker is destroyed, so the null tests in the
        // other methods stay reliable.
        FWorker->FreeNotification(this);
        // The page lies under the guide lines and the bars.
        InsertControl(0, FWorker);
    }
    ReAlign(0, 0);
}

void TBrimPageWorkScrollArea::Notification(TControl *AComponent, TOperation AOperation)
{
    if (AOperation == TOperation::opRemove && FWorker && AComponent == static_cast<TControl *>(FWorker))
        FWorker = nullptr;
}

float TBrimPageWorkScrollArea::ScaleFactor() const
{
    return FWorker ? FWorker->ScaleValue() : 1.0f;
}

float TBrimPageWorkScrollArea::AvailableWidth() const
{
    float w = Width();
    // In preview the window may be wider than the area's outermost parent.
    if (FIsPreview && FPreviewFormSize.width() > 0)
        w += float(FPreviewFormSize.width()) - TopControl(this)->Width();
    return w;
}

float TBrimPageWorkScrollArea::AvailableHeight() const
{
    float h = Height();
    if (FIsPreview && FPreviewFormSize.height() > 0)
        h += float(FPreviewFormSize.height()) - TopControl(this)->Height();
    return h;
}

bool TBrimPageWorkScrollArea::HasHoriScroll() const
{
    if (!FWorker)
        return false;
    // The worker's size is unscaled: 1000 at zoom 0.75 is 750, which fits an area of 750 exactly
    // and needs no bar. The space the vertical bar takes is left out here, so the two tests do not
    // depend on each other; ReAlign adds it to the range.
    return double(FWorker->Width()) * ScaleFactor() > double(RoundHalfEven(AvailableWidth()));
}

bool TBrimPageWorkScrollArea::HasVertScroll() const
{
    if (!FWorker)
        return false;
    return double(FWorker->Height()) * ScaleFactor() > double(RoundHalfEven(AvailableHeight()));
}

float TBrimPageWorkScrollArea::ClientWidth() const
{
    return Width() - (HasVertScroll() ? ScrollBarSize : 0);
}

float TBrimPageWorkScrollArea::ClientHeight() const
{
    return Height() - (HasHoriScroll() ? ScrollBarSize : 0);
}

QSizeF TBrimPageWorkScrollArea::ContentSize() const
{
    if (!FWorker)
        return Size();
    return QSizeF(std::max(Width(), FWorker->Width()), std::max(Height(), FWorker->Height()));
}

QSizeF TBrimPageWorkScrollArea::ContentClientSizeLessBars() const
{
    QSizeF s = ContentSize();
    if (HasHoriScroll())
        s.rheight() -= ScrollBarSize;
    if (HasVertScroll())
        s.rwidth() -= ScrollBarSize;
    return s;
}

QPointF TBrimPageWorkScrollArea::PosValue() const
{
    // In page units, not pixels: at zoom 2 a value of 150 means the page is shifted by 300.
    return QPointF(FHScrollBar->Value(), FVScrollBar->Value());
}

void TBrimPageWorkScrollArea::SetPosValue(const QPointF &AValue)
{
    // A value past the maximum falls back to 0 rather than to the end: with Max at 1000, 1000 is
    // passed on and 1001 becomes 0. An axis without overflow also goes to 0.
    const double x = HasHoriScroll() && AValue.x() <= FHScrollBar->Max() ? AValue.x() : 0;
    const double y = HasVertScroll() && AValue.y() <= FVScrollBar->Max() ? AValue.y() : 0;
    FHScrollBar->SetValue(x);
    FVScrollBar->SetValue(y);
    ReAlign(0, 0);
}

// Brings the bars in line with the worker's position, zoom and size, then refits what depends on
// them. The offsets are in pixels, and positive ones move the page left or up. With X at -300,
// zoom 2 and AOffsetX 20 the bar gets 160, and doHScrollChange turns that back into -320.
void TBrimPageWorkScrollArea::ReAlign(float AOffsetX, float AOffsetY)
{
    if (!FWorker)
        return;
    const float s = ScaleFactor();
    const bool hori = HasHoriScroll();
    const bool vert = HasVertScroll();

    // The bar clamps its value to maximum − viewport, so the order of the two
    // assignments decides which one wins.
    if (hori) {
        // The range is in page units. The vertical bar hides a strip of fixed size, so that strip
        // divided by the zoom is added; otherwise the right edge of the page could not be scrolled
        // out from under it.
        FHScrollBar->SetMax(FWorker->Width() + (vert ? ScrollBarSize / s : 0));
        FHScrollBar->SetVisible(FIsShowScrollBars);
        if (AOffsetX >= 0) {
            FHScrollBar->SetViewportSize(Width() / s);
            FHScrollBar->SetValue(-(FWorker->X() - AOffsetX) / s);
        } else {
            FHScrollBar->SetValue(-(FWorker->X() - AOffsetX) / s);
            FHScrollBar->SetViewportSize(Width() / s);
        }
    } else {
        // Without overflow the bar is reset as well as hidden, because PosValue reads its value
        // whether it shows or not.
        FHScrollBar->SetMax(Width());
        FHScrollBar->SetViewportSize(0);
        FHScrollBar->SetValue(0);
        FHScrollBar->SetVisible(false);
    }

    if (vert) {
        FVScrollBar->SetMax(FWorker->Height() + (hori ? ScrollBarSize / s : 0));
        FVScrollBar->SetVisible(FIsShowScrollBars);
        FVScrollBarContainer->SetVisible(FIsShowScrollBars);
        if (AOffsetY >= 0) {
            FVScrollBar->SetViewportSize(Height() / s);
            FVScrollBar->SetValue(-(FWorker->Y() - AOffsetY) / s);
        } else {
            FVScrollBar->SetValue(-(FWorker->Y() - AOffsetY) / s);
            FVScrollBar->SetViewportSize(Height() / s);
        }
    } else {
        FVScrollBar->SetMax(Height());
        FVScrollBar->SetViewportSize(0);
        FVScrollBar->SetValue(0);
        FVScrollBar->SetVisible(false);
        FVScrollBarContainer->SetVisible(false);
    }
    // Comes after both axes, since the width of the horizontal bar depends on the visibility just
    // set for the vertical bar's container.
    LayoutBars();

    if (TControl *top = FWorker->TopLayer(); top && top->ParentControl() == this)
        top->SetSize(ClientWidth(), ClientHeight());
    FLockLayer->SetSize(ClientWidth(), ClientHeight());

    // The rulers and guide lines depend on offset and zoom, so they are refreshed last. The ruler
    // manager is tested because the container creates it after this area.
    if (auto *container = dynamic_cast<TBrimPageWorkContainer *>(ParentControl())) {
        if (container->RulerManager())
            container->RulerManager()->Repaint();
        container->AlignOverlays();
    }
}

void TBrimPageWorkScrollArea::doHScrollChange()
{
    if (!FWorker)
        return;
    // A value in page units becomes a whole pixel position: 150 at zoom 1.5 puts the worker at
    // -225. Y is left as it is because the other bar controls it.
    FWorker->SetPosition(QPointF(-RoundF(FHScrollBar->Value() * ScaleFactor()), FWorker->Y()));
    if (OnScrollerChange)
        OnScrollerChange(this);
    // Tested again because the handler just called may have replaced or destroyed the worker.
    if (FWorker)
        FWorker->Scroll();
}

void TBrimPageWorkScrollArea::doVScrollChange()
{
    if (!FWorker)
        return;
    FWorker->SetPosition(QPointF(FWorker->X(), -RoundF(FVScrollBar->Value() * ScaleFactor())));
    if (OnScrollerChange)
        OnScrollerChange(this);
    if (FWorker)
        FWorker->Scroll();
}

void TBrimPageWorkScrollArea::ScrollBy(float Dx, float Dy)
{
    // Positive distances lower the bar values, so the content follows a drag to the right or down.
    // A bar that is not visible is skipped, so this has no effect while the bars are switched off,
    // unlike the wheel, which goes by overflow.
    if (FHScrollBar->Visible())
        FHScrollBar->SetValue(FHScrollBar->Value() - Dx);
    if (FVScrollBar->Visible())
        FVScrollBar->SetValue(FVScrollBar->Value() - Dy);
}

void TBrimPageWorkScrollArea::ScrollTo(float X, float Y)
{
    if (FHScrollBar->Visible())
        FHScrollBar->SetValue(X);
    if (FVScrollBar->Visible())
        FVScrollBar->SetValue(Y);
}

void TBrimPageWorkScrollArea::SetComAvailableArea(const QRectF &AValue)
{
    FComAvailableArea = AValue;
    Repaint();
}

void TBrimPageWorkScrollArea::SetIsPreview(bool AValue)
{
    FIsPreview = AValue;
    Repaint();
}

void TBrimPageWorkScrollArea::SetIsShowScrollBars(bool AValue)
{
    FIsShowScrollBars = AValue;
    FHScrollBar->SetVisible(AValue && HasHoriScroll());
    FVScrollBar->SetVisible(AValue && HasVertScroll());
    FVScrollBarContainer->SetVisible(AValue && HasVertScroll());
    FScrollCorner->SetVisible(AValue);
    LayoutBars();
}

void TBrimPageWorkScrollArea::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    if (OnMouseDown)
        OnMouseDown(Button, Shift, X, Y);
}

void TBrimPageWorkScrollArea::MouseWheel(TShiftState Shift, int WheelDelta, bool &Handled)
{
    Handled = true;
    const bool ctrl = Shift.testFlag(TShiftStateFlag::ssCtrl);
    // An editor that consumed the wheel stops it here, but zooming still works.
    if (RootUI()->Manager()->StopMainMouseWheel() && !ctrl)
        return;
    if (ctrl) {
        if (FWorker) {
            if (WheelDelta < 0)
                FWorker->ZoomOut();
            else
                FWorker->ZoomIn();
        }
        return;
    }
    // One usual wheel notch of 120 gives 60 page units, which is 120 pixels at zoom 2. A positive
    // delta lowers the value and scrolls towards the start.
    const double step = WheelDelta / 2.0;
    if (Shift.testFlag(TShiftStateFlag::ssShift) || Shift.testFlag(TShiftStateFlag::ssHorizontal)) {
        if (HasHoriScroll())
            FHScrollBar->SetValue(FHScrollBar->Value() - step);
    } else if (HasVertScroll()) {
        FVScrollBar->SetValue(FVScrollBar->Value() - step);
    }
}

TControl *TBrimPageWorkScrollArea::ObjectAtPoint(const QPointF &AAbsolute)
{
    // The locked layer is asked before the other children, so it wins even over a control raised
    // above it. Points it does not cover, such as those on the scroll bars, take the normal route.
    if (Visible() && !IsDestroying() && FLockLayer->IsLocked())
        if (TControl *hit = FLockLayer->ObjectAtPoint(AAbsolute))
            return hit;
    return TControl::ObjectAtPoint(AAbsolute);
}

void TBrimPageWorkScrollArea::AfterPaint(TCanvas &Canvas)
{
    if (FComAvailableArea.isEmpty() || FIsPreview)
        return;
    QRectF r(RoundF(FComAvailableArea.left()), RoundF(FComAvailableArea.top()), RoundF(FComAvailableArea.width()),
             RoundF(FComAvailableArea.height()));
    // The area is in this control's coordinates. A top of 100 and a height of 50 become 98 to 152,
    // and the half-stroke inset below moves the line to 98.5 and 151.5, on pixel centres.
    r.adjust(0, -2, 0, 2);
    TStrokeBrush stroke(TBrushKind::Solid, ComAreaFrameColor);
    stroke.Thickness = 1;
    r.adjust(stroke.Thickness / 2, stroke.Thickness / 2, -stroke.Thickness / 2, -stroke.Thickness / 2);
    Canvas.DrawRect(r, 0, 0, AllCorners, 1, stroke);
}

// ---------------------------------------------------------------- container

TBrimPageWorkContainer::TBrimPageWorkContainer(TControl *AOwner) : TControl(AOwner)
{
    SetSize(800, 600);
    FScrollArea = new TBrimPageWorkScrollArea(this);
    FScrollArea->SetParentControl(this);

    FRulerManager = std::make_unique<TBrimRulerManager>(this);

    FDefaultHoriButton = new TGuideLineDefaultButton(this, true);
    FDefaultHoriButton->SetParentControl(this);
    FDefaultHoriButton->SetContainer(this);
    FDefaultHoriButton->SetSize(8, RulerSize);
    // The handle is 8 wide, so subtracting 4 centres it 10 units past the ruler corner; the
    // vertical one below is placed the same way.
    FDefaultHoriButton->SetPosition(QPointF(RulerSize + 10 - 4, 0));

    FDefaultVertButton = new TGuideLineDefaultButton(this, false);
    FDefaultVertButton->SetParentControl(this);
    FDefaultVertButton->SetContainer(this);
    FDefaultVertButton->SetSize(RulerSize, 8);
    FDefaultVertButton->SetPosition(QPointF(0, RulerSize + 10 - 4));

    const QString prompt = ProjectMsg(msgMainGuideLineDragPrompt,
                                      "Drag the button to add guidelines or directly drag guidelines from the ruler.");
    FDefaultHoriButton->setToolTip(prompt);
    FDefaultVertButton->setToolTip(prompt);

    FGuideLineValueShower = new TGuideLineValueShower(this);
    FGuideLineValueShower->SetVisible(false);

    FScrollArea->OnScrollerChange = [this](QObject *) {
        if (WorkerContent())
            AlignOverlays();
        if (OnScrollPosValueChange)
            OnScrollPosValueChange(FScrollArea);
    };
    FScrollArea->OnResize = [this](QObject *) {
        if (WorkerContent()) {
            AlignOverlays();
            FRulerManager->Repaint();
        }
        if (OnScrollResize)
            OnScrollResize(FScrollArea);
    };
    SetIsShowRuler(false);
}

TBrimPageWorkContainer::~TBrimPageWorkContainer()
{
    Destroying();
    if (FWorker)
        FWorker->RemoveFreeNotification(this);
    // The handles are created without an owner and are deleted here, while the rulers and the
    // carrier they are attached to still exist.
    while (!FButtons.isEmpty())
        delete FButtons.takeLast();
    FScrollArea->OnScrollerChange = nullptr;
    FScrollArea->OnResize = nullptr;
    FScrollArea->OnMouseDown = nullptr;
}

void TBrimPageWorkContainer::Close()
{
    while (!FButtons.isEmpty())
        delete FButtons.takeLast();
    FRulerManager->Close();
    FGuideLineList.clear();
}

void TBrimPageWorkContainer::ShowWorker()
{
    if (FWorker)
        FWorker->SetVisible(true);
}

void TBrimPageWorkContainer::SetWorker(TBrimPageWorker *AWorker)
{
    if (FWorker)
        FWorker->RemoveFreeNotification(this);
    FWorker = AWorker;
    if (FWorker) {
        FWorker->FreeNotification(this);
        // The worker is given the address of the container's own list, so that list is cleared and
        // refilled in place, not swapped for another object.
        FWorker->SetGuideLineList(&FGuideLineList);
        FWorker->OnContentSizeChanging = [this](QObject *) { ContentSizeChanging(); };
    }
    FScrollArea->SetWorker(AWorker);
    FScrollArea->OnMouseDown = [this](TMouseButton Button, TShiftState Shift, float X, float Y) {
        ScrollAreaMouseDown(Button, Shift, X, Y);
    };
}

void TBrimPageWorkContainer::ContentSizeChanging()
{
    if (!WorkerContent())
        return;
    AlignOverlays();
    FRulerManager->Repaint();
}

void TBrimPageWorkContainer::ScrollAreaMouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    if (!FWorker)
        return;
    // Goes through absolute coordinates so that scroll and zoom are taken into account. For a
    // press beside the page the result can be negative or larger than the worker.
    const QPointF p = FWorker->AbsoluteToLocal(FScrollArea->LocalToAbsolute(QPointF(X, Y)));
    FWorker->MouseDown(Button, Shift, float(p.x()), float(p.y()));
}

void TBrimPageWorkContainer::Notification(TControl *AComponent, TOperation AOperation)
{
    if (AOperation == TOperation::opRemove && FWorker && AComponent == static_cast<TControl *>(FWorker))
        FWorker = nullptr;
}

float TBrimPageWorkContainer::WorkerScale() const
{
    return FWorker ? FWorker->ScaleValue() : 1.0f;
}

TControl *TBrimPageWorkContainer::WorkerContent() const
{
    return FWorker ? FWorker->Content() : nullptr;
}

bool TBrimPageWorkContainer::IsTeamProject() const
{
    return FScrollArea->ProjectManager() && FScrollArea->ProjectManager()->IsTeamProject();
}

bool TBrimPageWorkContainer::IsCenteredPlatform() const
{
    if (!FWorker)
        return false;
    const TBrimPlatform p = FWorker->ProjectParams().BrimPlatform;
    // On these platforms guide values for vertical lines are measured from the page's left edge;
    // on the others from the left of the carrier.
    return p == MtMobile || p == MtPad || p == MtWeb;
}

void TBrimPageWorkContainer::Resize()
{
    LayoutChildren();
}

void TBrimPageWorkContainer::LayoutChildren()
{
    // The constructor sets a size before it makes the ruler manager, so a resize can arrive this
    // early.
    if (!FRulerManager)
        return;
    const float w = Width(), h = Height();
    const float r = FRulerManager->RulerSizeValue();
    TControl *top = FRulerManager->TopLay();
    top->SetPosition(QPointF(0, 0));
    top->SetSize(w, r);
    FRulerManager->RulerCorner()->SetPosition(QPointF(0, 0));
    FRulerManager->HoriRuler()->SetPosition(QPointF(r, 0));
    FRulerManager->HoriRuler()->SetSize(std::max(0.0f, w - r), r);
    FRulerManager->VertRuler()->SetPosition(QPointF(0, r));
    FRulerManager->VertRuler()->SetSize(r, std::max(0.0f, h - r));
    if (FRulerManager->IsShow()) {
        FScrollArea->SetPosition(QPointF(r, r));
        FScrollArea->SetSize(std::max(0.0f, w - r), std::max(0.0f, h - r));
    } else {
        FScrollArea->SetPosition(QPointF(0, 0));
        FScrollArea->SetSize(w, h);
    }
    // With page content AlignOverlays sizes the ruler contents from the zoomed page; without it
    // they just fill their rulers.
    if (!WorkerContent()) {
        FRulerManager->HoriRuler()->Content()->SetSize(FRulerManager->HoriRuler()->Width(), r);
        FRulerManager->VertRuler()->Content()->SetSize(r, FRulerManager->VertRuler()->Height());
    }
}

void TBrimPageWorkContainer::Paint(TCanvas &Canvas)
{
    Canvas.FillRect(LocalRect(), 0, 0, AllCorners, 1, TBrush(TBrushKind::Solid, FBackgroundColor));
}

void TBrimPageWorkContainer::SetBackgroundColor(TAlphaColor AValue)
{
    FBackgroundColor = AValue;
    Repaint();
}

void TBrimPageWorkContainer::SetRulerPopupMenu(QMenu *AValue)
{
    FRulerPopupMenu = AValue;
    FRulerManager->HoriRuler()->Content()->SetPopupMenu(AValue);
    FRulerManager->VertRuler()->Content()->SetPopupMenu(AValue);
}

void TBrimPageWorkContainer::SetIsShowRuler(bool AValue)
{
    FIsShowRuler = AValue;
    FRulerManager->SetIsShow(AValue);
}

QSizeF TBrimPageWorkContainer::ContentAreaSize(bool IsIncludeScrollBar) const
{
    const float s = WorkerScale();
    const QSizeF cs = FScrollArea->ContentSize();
    const float w = IsIncludeScrollBar ? FScrollArea->Width() : FScrollArea->ClientWidth();
    const float h = IsIncludeScrollBar ? FScrollArea->Height() : FScrollArea->ClientHeight();
    // With the bars counted, an area 800 wide and a worker of 1000 give 800 at zoom 0.5 and 2000
    // at zoom 2. The flag decides whether the strips under the scroll bars belong to that lower
    // limit.
    return QSizeF(std::max(cs.width() * s, double(w)), std::max(cs.height() * s, double(h)));
}

QSizeF TBrimPageWorkContainer::GetViewAreaSize() const
{
    return FScrollArea->Size();
}

QSizeF TBrimPageWorkContainer::GetViewAreaWithRuler() const
{
    QSizeF s = GetViewAreaSize();
    if (FRulerManager->IsShow()) {
        s.rwidth() += FRulerManager->VertRuler()->Width();
        s.rheight() += FRulerManager->HoriRuler()->Height();
    }
    return s;
}

QRectF TBrimPageWorkContainer::GetViewRect() const
{
    return QRectF(FScrollArea->PosValue(), GetViewAreaSize());
}

QSizeF TBrimPageWorkContainer::GetWorkerVirtualZoomSize() const
{
    TControl *content = WorkerContent();
    if (!content)
        return QSizeF();
    const float s = WorkerScale();
    return QSizeF(content->Width() * s, content->Height() * s);
}

QRectF TBrimPageWorkContainer::AbsoluteViewBounds() const
{
    QRectF r = AbsoluteRect();
    if (FRulerManager->IsShow()) {
        const float vw = FRulerManager->VertRuler()->Width();
        const float hh = FRulerManager->HoriRuler()->Height();
        r.adjust(vw, hh, 0, 0);
    }
    return r;
}

// Moves the carrier and the ruler contents by the same offset, so that a handle stays level with
// its line without either being repositioned. At a horizontal offset of 150 and zoom 2, both the
// carrier and the horizontal ruler's content start at -300.
void TBrimPageWorkContainer::AlignOverlays()
{
    const QPointF p = FScrollArea->PosValue();
    const float s = WorkerScale();
    const QSizeF cs = FScrollArea->ContentSize();
    TGuidLineContainer *carrier = FScrollArea->GuideLineContainer();
    carrier->SetPosition(QPointF(-p.x() * s, -p.y() * s));
    carrier->SetSize(float(cs.width() * s), float(cs.height() * s));

    const QSizeF area = ContentAreaSize(false);
    for (auto it = FButtons.crbegin(); it != FButtons.crend(); ++it) {
        TGuideLine *line = (*it)->Line();
        if (!IsLineInContentArea(line))
            continue;
        // IsHori refers to the ruler that holds the handle, so such a line runs vertically and is
        // stretched in height.
        if (line->IsHori()) {
            line->SetPosition(QPointF(line->X(), 0));
            line->SetHeight(float(area.height()));
        } else {
            line->SetPosition(QPointF(0, line->Y()));
            line->SetWidth(float(area.width()));
        }
    }

    if (!FRulerManager)
        return;
    TRulerContent *hc = FRulerManager->HoriRuler()->Content();
    hc->SetPosition(QPointF(-p.x() * s, 0));
    hc->SetSize(float(area.width()), FRulerManager->HoriRuler()->Height());
    TRulerContent *vc = FRulerManager->VertRuler()->Content();
    vc->SetPosition(QPointF(0, -p.y() * s));
    vc->SetSize(FRulerManager->VertRuler()->Width(), float(area.height()));
}

// ---------------------------------------------------------------- guide lines

float TBrimPageWorkContainer::CarrierLeftOfContent() const
{
    TControl *content = WorkerContent();
    if (!content)
        return 0;
    // Passing through absolute coordinates includes any margin beside a centred page. Carrier and
    // page scroll together, so apart from the rounding of the worker's position the result does
    // not depend on the scroll offset.
    const QPointF o = FScrollArea->GuideLineContainer()->AbsoluteToLocal(content->LocalToAbsolute(QPointF(0, 0)));
    return float(o.x());
}

// A device frame puts the page below the top of the work space; the stored
// value of a horizontal line is still measured from the page's top edge.
float TBrimPageWorkContainer::CarrierTopOfContent() const
{
    TControl *content = WorkerContent();
    if (!content)
        return 0;
    const QPointF o = FScrollArea->GuideLineContainer()->AbsoluteToLocal(content->LocalToAbsolute(QPointF(0, 0)));
    return float(o.y());
}

// Handle centres (ruler content) and line values (carrier) share one
// coordinate space: both are placed at minus the scroll offset times the zoom.
float TBrimPageWorkContainer::GuideValueToViewPos(bool IsHori, float AValue) const
{
    // Example for a horizontal line: a value of 200 at zoom 1.5 with the page 40 below the
    // carrier's top gives 300 + 40 = 340. A vertical line gets an offset only on a centred
    // platform.
    float v = AValue * WorkerScale();
    if (IsHori && IsCenteredPlatform())
        v += CarrierLeftOfContent();
    else if (!IsHori)
        v += CarrierTopOfContent();
    return v;
}

float TBrimPageWorkContainer::ViewPosToGuideValue(bool IsHori, float APos) const
{
    // Inverse of GuideValueToViewPos, rounded to a whole page unit: in the same setting, 340 gives
    // 200 again and 341 gives 200.67, returned as 201. Both must apply an offset in the same
    // cases, or a line would move each time it is saved and loaded.
    const float s = WorkerScale();
    if (IsHori && IsCenteredPlatform())
        return RoundF((APos - CarrierLeftOfContent()) / s);
    if (!IsHori)
        return RoundF((APos - CarrierTopOfContent()) / s);
    return RoundF(APos / s);
}

bool TBrimPageWorkContainer::IsLineInContentArea(const TGuideLine *ALine) const
{
    const QSizeF area = ContentAreaSize(true);
    const float pos = ALine->AxisPos();
    const double extent = ALine->IsHori() ? area.width() : area.height();
    // Both ends are exclusive: with an extent of 800 and a thickness of 5, positions above 0 and
    // below 795 count as inside.
    return pos > 0 && pos + TGuideLine::Thickness < extent;
}

// AValue.Value is a position along the ruler content, already zoomed, not a page value;
// LoadGuideLines converts before it gets here. The container has to free the handle, which is made
// without an owner.
TGuideLineButton *TBrimPageWorkContainer::CreateGuideLine(const TGuideLineValue &AValue, bool ShowIfHidden)
{
    const QSizeF c = ContentAreaSize(false);
    TRuler *ruler = AValue.IsHori ? FRulerManager->HoriRuler() : FRulerManager->VertRuler();
    auto *button = new TGuideLineButton(nullptr, AValue.IsHori);
    button->SetParentControl(ruler->Content());
    button->SetCenterValue(AValue.Value);

    TGuideLine *line = button->Line();
    line->SetParentControl(FScrollArea->GuideLineContainer());
    line->SetValue(button->CenterValue());
    if (AValue.IsHori) {
        line->SetPosition(QPointF(line->X(), 0));
        line->SetHeight(float(c.height()));
    } else {
        line->SetPosition(QPointF(0, line->Y()));
        line->SetWidth(float(c.width()));
    }

    button->SetIsLocked(AValue.IsLocked);
    button->SetLineColor(FGuideLineColor);
    button->SetContainer(this);
    button->OnRemove = [this](TGuideLineButton *b) { RemoveGuideLine(b); };
    button->SetVisible(FIsShowGuideLines);
    line->SetVisible(FIsShowGuideLines);
    FButtons.append(button);

    RebuildGuideLineList();
    button->UpdateAbsoluteOffsetValue();
    // A line dragged from a ruler would be invisible if guide lines were hidden, so all are shown
    // then; loading passes false and leaves the setting alone.
    if (ShowIfHidden && !FIsShowGuideLines)
        SetIsShowGuideLines(true);
    return button;
}

void TBrimPageWorkContainer::AddGuideLine(const TGuideLineValue &AValue)
{
    CreateGuideLine(AValue, false);
}

void TBrimPageWorkContainer::LoadGuideLines(const QList<TGuideLineValue> &AList)
{
    // Conversion uses the present zoom and page position, so both must be in place before loading.
    // Lines are added to those already there.
    for (const TGuideLineValue &v : AList) {
        TGuideLineValue view = v;
        view.Value = GuideValueToViewPos(v.IsHori, v.Value);
        AddGuideLine(view);
    }
}

void TBrimPageWorkContainer::RebuildGuideLineList()
{
    // The list is derived from the handles and holds positions in the page content's own
    // coordinates, without the rounding of ViewPosToGuideValue. Without content the raw carrier
    // position is stored.
    FGuideLineList.clear();
    TControl *content = WorkerContent();
    TGuidLineContainer *carrier = FScrollArea->GuideLineContainer();
    for (TGuideLineButton *b : FButtons) {
        TGuideLineValue v;
        v.IsHori = b->IsHori();
        v.IsLocked = b->IsLocked();
        const float value = b->Line()->Value();
        if (content) {
            const QPointF p = content->AbsoluteToLocal(
                carrier->LocalToAbsolute(v.IsHori ? QPointF(value, 0) : QPointF(0, value)));
            v.Value = float(v.IsHori ? p.x() : p.y());
        } else {
            v.Value = value;
        }
        FGuideLineList.append(v);
    }
}

void TBrimPageWorkContainer::RemoveGuideLine(TGuideLineButton *AButton)
{
    // removeOne doubles as the membership test, so null, a foreign handle or a second call for the
    // same one does nothing.
    if (!AButton || !FButtons.removeOne(AButton))
        return;
    AButton->SetVisible(false);
    AButton->Line()->SetVisible(false);
    // The handle is freed later, possibly while the container itself is
    // going away: it must not reach back into it then.
    if (FCurrentGuideLineButton == AButton)
        FCurrentGuideLineButton = nullptr;
    AButton->SetContainer(nullptr);
    // GuideLineReleased gets here through the handle's own OnRemove; deleting the handle at once
    // would destroy that function while it is still running.
    AButton->Release();
    RebuildGuideLineList();
}

void TBrimPageWorkContainer::DeleteGuideLine()
{
    RemoveGuideLine(FCurrentGuideLineButton);
}

void TBrimPageWorkContainer::ToggleGuideLineLock(TGuideLineButton *AButton)
{
    if (AButton)
        AButton->SetIsLocked(!AButton->IsLocked());
}

void TBrimPageWorkContainer::LockGuideLine()
{
    ToggleGuideLineLock(FCurrentGuideLineButton);
}

void TBrimPageWorkContainer::DeleteAllGuideLines()
{
    // Deletes at once, without Release, so it must not be called from inside one of a handle's own
    // callbacks.
    while (!FButtons.isEmpty())
        delete FButtons.takeLast();
    RebuildGuideLineList();
}

void TBrimPageWorkContainer::ResetGuideLines(float)
{
    // Starts from the stored page value and not from the present position, so repeated zooming
    // adds no rounding error. With no offset, 200 sits at 100 for zoom 0.5 and at 400 for zoom 2.
    // The parameter is not used; the zoom is read from the worker.
    for (TGuideLineButton *b : FButtons) {
        b->SetCenterValue(GuideValueToViewPos(b->IsHori(), b->AbsoluteOffsetValue()));
        b->Line()->SetValue(b->CenterValue());
    }
}

void TBrimPageWorkContainer::SetGuideLineColor(TAlphaColor AValue)
{
    FGuideLineColor = AValue;
    for (TGuideLineButton *b : FButtons)
        b->SetLineColor(AValue);
}

void TBrimPageWorkContainer::SetIsShowGuideLines(bool AValue)
{
    FIsShowGuideLines = AValue;
    for (TGuideLineButton *b : FButtons) {
        b->SetVisible(AValue);
        b->Line()->SetVisible(AValue);
    }
    if (OnIsShowGuideLineChanged)
        OnIsShowGuideLineChanged(this, AValue);
}

TGuideLineButton *TBrimPageWorkContainer::StartGuideLineDrag(bool IsHori, const QPointF &AAbsolute)
{
    TRulerContent *content = IsHori ? FRulerManager->HoriRuler()->Content() : FRulerManager->VertRuler()->Content();
    const QPointF local = content->AbsoluteToLocal(AAbsolute);
    TGuideLineValue v;
    v.IsHori = IsHori;
    v.IsLocked = false;
    v.Value = float(IsHori ? local.x() : local.y());
    TGuideLineButton *button = CreateGuideLine(v, true);
    // The new handle takes over the running press as if it had been pressed.
    const QPointF p = button->AbsoluteToLocal(AAbsolute);
    const TShiftState left(TShiftStateFlag::ssLeft);
    button->MouseDown(TMouseButton::mbLeft, left, float(p.x()), float(p.y()));
    button->MouseMove(left, float(p.x()), float(p.y()));
    // The press began on another control; the capture sends the rest of the drag to the new
    // handle.
    if (auto *scene = dynamic_cast<TControlScene *>(button->scene()))
        scene->SetCaptured(button);
    return button;
}

void TBrimPageWorkContainer::GuideLineReleased(TGuideLineButton *AButton)
{
    AButton->UpdateAbsoluteOffsetValue();
    const float value = AButton->Line()->Value();
    // A line dragged back onto its ruler (or past the far end) goes away; it is
    // taken out before the change is reported so that what the page stores
    // no longer holds it.
    const QPointF carrierPos = FScrollArea->GuideLineContainer()->Position();
    // A line can lie inside the content and still be off the visible part. With the carrier
    // scrolled to -300, a line at 320 shows at 20 and is kept; one at 290 shows at -10 and is
    // removed.
    const float shown = AButton->Line()->AxisPos() + float(AButton->IsHori() ? carrierPos.x() : carrierPos.y());
    const bool keep = IsLineInContentArea(AButton->Line()) && shown > 0;
    QPointer<TGuideLineButton> guard(AButton);
    if (!keep && AButton->OnRemove)
        AButton->OnRemove(AButton);
    // The guard becomes null if OnRemove has destroyed the handle, so the receiver must accept
    // null.
    if (OnGuideLineValueChange)
        OnGuideLineValueChange(guard.data(), value);
    FGuideLineValueShower->Close();
}

// ---------------------------------------------------------------- host view

TBrimPageWorkView::TBrimPageWorkView(QWidget *AParent) : QGraphicsView(AParent)
{
    FScene = new TControlScene(this);
    setScene(FScene);
    // The work container scrolls by itself; bars of the view would shift the whole scene, rulers
    // included.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setMouseTracking(true);
    // Has no owner, so the view's destructor takes it out of the scene and deletes it.
    FContainer = new TBrimPageWorkContainer();
    FScene->addItem(FContainer);
    FContainer->SetPosition(QPointF(0, 0));
}

TBrimPageWorkView::~TBrimPageWorkView()
{
    // The container goes before the scene it sits in.
    FScene->removeItem(FContainer);
    delete FContainer;
}

TBrimPageWorkerLockLayer *TBrimPageWorkView::LockLayerAt(const QPointF &AScenePoint) const
{
    TBrimPageWorkerLockLayer *layer = FContainer->ScrollArea()->LockLayer();
    if (!layer->IsLocked())
        return nullptr;
    // Walking up the parents makes a hit on the card or one of its parts count as a hit on the
    // layer.
    for (TControl *c = FScene->ControlAtPoint(AScenePoint); c; c = c->ParentControl())
        if (c == layer)
            return layer;
    return nullptr;
}

void TBrimPageWorkView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    const QSize s = viewport()->size();
    FScene->setSceneRect(0, 0, s.width(), s.height());
    FContainer->SetSize(float(s.width()), float(s.height()));
}

// ---------------------------------------------------------------- page storage

namespace FormMainHelper {

void SaveGuideLines(TBrimPageWorkContainer *AContainer, TBrimPageDocument *APageDocument)
{
    if (!AContainer || !APageDocument)
        return;
    QList<TGuideLineValue> list;
    for (TGuideLineButton *b : AContainer->Buttons()) {
        TGuideLineValue v;
        v.IsHori = b->IsHori();
        v.IsLocked = b->IsLocked();
        v.Value = b->AbsoluteOffsetValue();
        list.append(v);
    }
    APageDocument->SetGuideLineValueList(&list);
}

void LoadGuideLines(TBrimPageWorkContainer *AContainer, TBrimPageDocument *APageDocument)
{
    if (!AContainer || !APageDocument)
        return;
    if (auto list = APageDocument->GuideLineValueList())
        AContainer->LoadGuideLines(*list);
    AContainer->SetIsShowGuideLines(GetAppOption()->Worker.IsShowGuideLines);
}

void UpdateComLinkSources(TProjectManager *AManager, TBrimPage *APage, TBrimComponent *ACom, bool AIsAdd)
{
    TBrimDocument *doc = AManager ? AManager->Document() : nullptr;
    // A component whose link lists were never made has no links: asking for
    // them would make them for every component a page loads.
    TBrimLinks *links = ACom && ACom->HasLinkLists() ? ACom->LinkList() : nullptr;
    if (!doc || !APage || !links)
        return;
    for (const auto &link : links->Items) {
        const QString target = link->TargetPageID();
        if (target.isEmpty() || target == LinkTargetBack)
            continue;
        TBrimPage *targetPage = doc->FindPageByID(target);
        if (!targetPage) {
            // The target is not in the document, so the link is cleared, on removal as well as on
            // adding.
            link->Clear();
            continue;
        }
        TBrimComLinkSources *sources = targetPage->LinkSources();
        // The key is source page and component, not the single link: two links from one component
        // to the same page give the same query.
        const TBrimLinkSourceQueryParameter query{APage->ID(), ACom->ID()};
        if (AIsAdd) {
            TBrimComLinkSource *source = sources->GetComLinkSource(query);
            source->SetSourcePageID(APage->ID());
            source->SetComID(ACom->ID());
        } else if (TBrimComLinkSource *source = sources->FindComLinkSource(query)) {
            sources->RemoveComLinkSource(source);
        }
    }
}

// Empties the links to the given page among the components of the page now open. When that page is
// itself the open one, nothing is done.
void ClearLinksToPage(TBrimPageWorker *AWorker, const QString &APageID)
{
    if (!AWorker || !AWorker->CurrentPage() || APageID.isEmpty() || AWorker->CurrentPage()->ID() == APageID)
        return;
    // A std::function, because the lambda has to call itself for nested groups. A group is handled
    // as a component first and then entered.
    std::function<void(TBrimGroup *)> walk = [&](TBrimGroup *AGroup) {
        for (TBrimComponent *c : AGroup->Items()) {
            if (c->IsSupportSetAsSource())
                c->EmptyLink(APageID);
            if (auto *g = dynamic_cast<TBrimGroup *>(c))
                walk(g);
        }
    };
    if (AWorker->RootGroup())
        walk(AWorker->RootGroup());
}

void SaveContentSizeAsPageSize(TBrimPageWorker *AWorker, TProjectManager *AManager)
{
    TBrimPageDocument *pageDoc = AWorker ? AWorker->GetPageDocument() : nullptr;
    if (!pageDoc)
        return;
    const QSizeF content = AWorker->GetContentSize();
    pageDoc->SetPageSize(QSize(static_cast<int>(RoundHalfEven(content.width())),
                               static_cast<int>(RoundHalfEven(content.height()))));
    // A default size other than 0 by 0 is kept; the project's default fills in only where none was
    // set.
    if (pageDoc->DefaultPageSize() == QSize(0, 0))
        pageDoc->SetDefaultPageSize(AWorker->ProjectParams().FDefaultPageSize);
    if (AManager && AManager->Document())
        AManager->Document()->ProjectParam()->Params = AWorker->ProjectParams();
}

void UpdateComAvailableArea(TBrimPageWorker *AWorker, TBrimPageWorkContainer *AContainer)
{
    if (!AWorker || !AContainer || !AContainer->ScrollArea())
        return;
    TBrimPageWorkScrollArea *area = AContainer->ScrollArea();
    const float zoom = AWorker->ScaleValue();
    if (zoom >= 1) {
        // AfterPaint skips an empty area, so this removes the frame at zoom 1 and above.
        area->SetComAvailableArea(QRectF());
        return;
    }
    const QRectF r = AWorker->GetComsAvailablePositionArea();
    const QPointF topLeft = area->AbsoluteToLocal(AWorker->Content()->LocalToAbsolute(r.topLeft()));
    // The corner is converted through absolute coordinates, but the size has to be scaled by hand:
    // 400 by 300 at zoom 0.5 becomes 200 by 150. The result is tied to the present scroll offset,
    // so scrolling calls for a new update.
    area->SetComAvailableArea(QRectF(topLeft, QSizeF(r.width() * zoom, r.height() * zoom)));
}

} // namespace FormMainHelper
