// The overlays that follow a group edited from inside: the mask that dims the
// rest of the page and the controller of a scroll view's content.
#include "components/core/UBrimScrollViewContent.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimEditGroupMaskLayer.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UScrollViewController.h"

#include <cmath>

namespace {

// The scroll view whose content is the group, or none.
TBrimComponent *ScrollViewOfContent(TBrimGroup *AGroup)
{
    // Implementing the content interface is not enough: the owner panel must also be a ScrollView,
    // or the result is null and the controller methods leave the group alone.
    if (!AGroup || !dynamic_cast<IBrimScrollViewContent *>(AGroup))
        return nullptr;
    TBrimGroup *owner = AGroup->OwnerPanel();
    return owner && owner->TypeID() == QLatin1String("ScrollView") ? owner : nullptr;
}

} // namespace

TBrimEditGroupMaskLayer *TBrimPageWorker::EditGroupMaskLayer() const
{
    return FEditGroupMaskLayer.data();
}

TScrollViewController *TBrimPageWorker::ScrollViewController() const
{
    return FScrolViewController.data();
}

// Both overlays start hidden and get their parent control on the first refresh that shows them.
// The callbacks just forward to the worker's methods, which look up the active group anew at each
// call.
void TBrimPageWorker::CreateMaskAndController()
{
    FEditGroupMaskLayer = new TBrimEditGroupMaskLayer(this);
    FEditGroupMaskLayer->SetPageWorker(this);
    FEditGroupMaskLayer->SetVisible(false);
    FScrolViewController = new TScrollViewController(this);
    FScrolViewController->SetVisible(false);
    FScrolViewController->SetOnScroll(
        [this](QObject *s, float h, float v, float oh, float ov) { ScrollViewControllerScroll(s, h, v, oh, ov); });
    FScrolViewController->SetOnScrollBefore(
        [this](QObject *s, float h, float v, float oh, float ov) { ScrollViewControllerScrollBefore(s, h, v, oh, ov); });
    FScrolViewController->SetOnChangeContentSize(
        [this](QObject *s, const QSizeF &size) { ScrollViewControllerChangeContentSize(s, size); });
}

// Does nothing unless both controls share a parent, since child indexes of different parents
// cannot be compared.
void TBrimPageWorker::PlaceOverlayAbove(TControl *AOverlay, TControl *ABelow)
{
    TControl *parent = AOverlay->ParentControl();
    if (!parent || !ABelow || ABelow->ParentControl() != parent)
        return;
    const int below = parent->IndexOfControl(ABelow);
    const int own = parent->IndexOfControl(AOverlay);
    // Taking the overlay out from under the other control shifts that control down by one. With
    // the overlay at 1 and the other at 3, the target is 3; with the overlay at 5 and the other at
    // 3, it is 4.
    parent->MoveControl(AOverlay, own < below ? below : below + 1);
}

void TBrimPageWorker::HideEditGroupMaskLayer()
{
    if (!FEditGroupMaskLayer)
        return;
    // The hole is cleared too, so that the next showing does not start with the opening of the
    // group edited before.
    FEditGroupMaskLayer->SetHollowRect(QRectF(0, 0, 0, 0));
    FEditGroupMaskLayer->SetVisible(false);
}

void TBrimPageWorker::HideScrollViewController()
{
    if (!FScrolViewController)
        return;
    // The timer is stopped before hiding, so that it does not go on working for a controller
    // nobody sees.
    FScrolViewController->StopAutoTimer();
    FScrolViewController->SetVisible(false);
}

void TBrimPageWorker::RefreshEditGroupMaskLayer(bool IsUpdateOnly)
{
    if (!FActiveGroup || !FEditGroupMaskLayer || FWorkerStatus == WsDestroy)
        return;
    // At the root nothing is being edited from inside, so the mask goes away, even for an
    // update-only call.
    if (FActiveGroup == FRootGroup) {
        HideEditGroupMaskLayer();
        return;
    }
    // An update-only call follows a mask that is already shown and does not bring up a hidden one.
    // In the other cases here the mask is left as it is.
    if ((IsUpdateOnly && !FEditGroupMaskLayer->Visible()) || !FActiveGroup->IsEditing() || !FScrollArea)
        return;
    TControl *area = FScrollArea->ScrollAreaControl();
    if (FEditGroupMaskLayer->ParentControl() != area)
        FEditGroupMaskLayer->SetParentControl(area);
    FEditGroupMaskLayer->SetPosition(QPointF(0, 0));
    // The mask is a child of the scroll area and takes its client size, so it covers the viewport
    // and not the whole page.
    FEditGroupMaskLayer->SetSize(FScrollArea->ClientWidth(), FScrollArea->ClientHeight());
    FEditGroupMaskLayer->SetVisible(true);
    PlaceOverlayAbove(FEditGroupMaskLayer, this);
    FEditGroupMaskLayer->SetMaskRect(FEditGroupMaskLayer->LocalRect());
    const QRectF bounds = FActiveGroup->GetContentAbsoluteBounds();
    // Both corners are converted separately, so any scale between the two coordinate spaces is
    // included in the size.
    const QRectF hollow(area->AbsoluteToLocal(bounds.topLeft()), area->AbsoluteToLocal(bounds.bottomRight()));
    // The hole is one unit smaller on each side: (10, 10) with size 100 x 50 becomes (11, 11) with
    // size 98 x 48.
    FEditGroupMaskLayer->SetHollowRect(hollow.normalized().adjusted(1, 1, -1, -1));
    // Raising the mask may have covered the controller, so the stack is rebuilt from below: page,
    // mask, controller, assist toolbar.
    if (FScrolViewController && FScrolViewController->Visible()) {
        PlaceOverlayAbove(FScrolViewController, FEditGroupMaskLayer);
        PlaceAssistToolbarAbove(FScrolViewController);
    }
}

void TBrimPageWorker::RefreshScrollViewController(float X, float Y)
{
    Q_UNUSED(X);
    Q_UNUSED(Y);
    if (!FScrolViewController || FWorkerStatus == WsDestroy)
        return;
    TBrimComponent *view = ScrollViewOfContent(FActiveGroup);
    auto *content = dynamic_cast<IBrimScrollViewContent *>(FActiveGroup);
    if (!view || !content || !FScrollArea) {
        HideScrollViewController();
        return;
    }
    // Content that cannot be scrolled by editing leaves the controller in its present state, shown
    // or hidden.
    if (!content->IsScrollEditable())
        return;
    TControl *area = FScrollArea->ScrollAreaControl();
    const QRectF viewRect(area->AbsoluteToLocal(view->LocalToAbsolute(QPointF(0, 0))),
                          area->AbsoluteToLocal(view->LocalToAbsolute(QPointF(view->Width(), view->Height()))));
    if (FScrolViewController->ParentControl() != area) {
        FScrolViewController->SetParentControl(area);
        FScrolViewController->SetProjectPlatform(FProjectParams.BrimPlatform);
    }
    FScrolViewController->SetPosition(QPointF(0, 0));
    FScrolViewController->SetSize(FScrollArea->ClientWidth(), FScrollArea->ClientHeight());
    FScrolViewController->SetIsShowHScrollBar(content->GetCanHoriScroll());
    FScrolViewController->SetIsShowVScrollBar(content->GetCanVertScroll());
    FScrolViewController->SetBoundRect(viewRect.normalized().adjusted(1, 1, -1, -1));
    const QRectF contentRect = FActiveGroup->AbsoluteRect();
    // The size is in absolute units, zoom included; ScrollViewControllerChangeContentSize divides
    // by the zoom on the way back.
    FScrolViewController->SetContentSize(contentRect.size());
    // On first showing, the group takes up the scroll position stored in the content. Once the
    // controller is visible the group's own position leads, so this test has to come before
    // SetVisible(true).
    if (!FScrolViewController->Visible())
        FActiveGroup->SetPosition(-content->GetScrollPos());
    FScrolViewController->SetVisible(true);
    // Without a visible mask the page worker itself is the control to stay above.
    PlaceOverlayAbove(FScrolViewController, FEditGroupMaskLayer && FEditGroupMaskLayer->Visible()
                                                ? static_cast<TControl *>(FEditGroupMaskLayer)
                                                : static_cast<TControl *>(this));
    FScrolViewController->SetScaleValue(FScaleValue);
    const QPointF offset = FActiveGroup->Position();
    if (!FScrolViewController)
        return;
    // The group moves to negative positions as the content scrolls, while the bars want positive,
    // zoomed values: x = -40 at zoom 1.5 gives 60.
    FScrolViewController->SetHScrollValue(std::fabs(offset.x()) * FScaleValue);
    FScrolViewController->SetVScrollValue(std::fabs(offset.y()) * FScaleValue);
    content->SetScrollPosition(-FActiveGroup->Position());
}

// Refreshes the overlays that are visible and shows none that is hidden. The mask comes after the
// controller because its refresh restacks both, and the toolbar is placed last, on the settled
// layout.
void TBrimPageWorker::ResetChildLayout()
{
    if (FScrolViewController && FScrolViewController->Visible())
        RefreshScrollViewController(-1, -1);
    if (FEditGroupMaskLayer && FEditGroupMaskLayer->Visible())
        RefreshEditGroupMaskLayer(true);
    UpdateAssistToolbarPos(true);
}

void TBrimPageWorker::ScrollViewControllerScroll(QObject *Sender, float NewH, float NewV, float OldH, float OldV)
{
    Q_UNUSED(Sender);
    Q_UNUSED(OldH);
    Q_UNUSED(OldV);
    auto *content = dynamic_cast<IBrimScrollViewContent *>(FActiveGroup);
    if (!content || !ScrollViewOfContent(FActiveGroup))
        return;
    // The reverse of the conversion in RefreshScrollViewController, rounded to whole units: a
    // scroll value of 60 at zoom 1.5 gives the position -40.
    const QPointF pos(-std::nearbyint(NewH / FScaleValue), -std::nearbyint(NewV / FScaleValue));
    FActiveGroup->SetPosition(pos);
    content->SetScrollPosition(-pos);
    // In relative mode the offset has to follow the group's origin as seen from FContent. It is
    // therefore computed after SetPosition; earlier it would hold the old origin.
    if (FActiveGroup->ChildrenCoordinateMode() == cmRelative)
        FActiveGroup->SetPosOffset(FContent->AbsoluteToLocal(FActiveGroup->LocalToAbsolute(QPointF(0, 0))));
    // The selected components moved along with the group, so their frame has to catch up.
    if (!FActiveGroup->SelItems().isEmpty())
        RefreshSelFrame();
    UpdateAssistToolbarPos(true);
    if (FIsPreview)
        for (TBrimComponent *c : FActiveGroup->Items())
            c->Repaint();
    FScrolViewController->Repaint();
}

void TBrimPageWorker::ScrollViewControllerScrollBefore(QObject *Sender, float NewH, float NewV, float OldH,
                                                       float OldV)
{
    Q_UNUSED(Sender);
    Q_UNUSED(OldH);
    Q_UNUSED(OldV);
    // Only remembers the coming values; the group itself moves in ScrollViewControllerScroll.
    FScrollViewControllerBeforeValue = QPointF(NewH, NewV);
}

void TBrimPageWorker::ScrollViewControllerChangeContentSize(QObject *Sender, const QSizeF &AValue)
{
    Q_UNUSED(Sender);
    TBrimComponent *view = ScrollViewOfContent(FActiveGroup);
    if (!view)
        return;
    // The controller reports zoomed sizes: 600 at zoom 1.5 is stored as 400.
    const float w = static_cast<float>(std::nearbyint(AValue.width() / FScaleValue));
    const float h = static_cast<float>(std::nearbyint(AValue.height() / FScaleValue));
    FActiveGroup->SetSize(w, h);
    // The bounds remembered from before the edit take the new size but keep their position, so
    // that the resize is not lost when they are used again.
    QRectF before = FActiveGroup->OldBoundBeforeEdit();
    before.setSize(QSizeF(w, h));
    FActiveGroup->SetOldBoundBeforeEdit(before);
    // The content never ends inside the view.
    QPointF pos = FActiveGroup->Position();
    // A view 300 wide with content 400 wide at x = -150 would end at 250, so x becomes -100 and
    // the right edges meet.
    if (pos.x() + w < view->Width())
        pos.setX(view->Width() - w);
    if (pos.y() + h < view->Height())
        pos.setY(view->Height() - h);
    FActiveGroup->SetPosition(pos);
    MarkCurrentPageChanged();
}
