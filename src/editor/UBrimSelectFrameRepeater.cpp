// The selection frame's share of repeater editing: the gap handle that takes
// presses between cells and the handle bar with the append tabs and the
// detach toggle.
#include "editor/UBrimGaper.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UBrimRepeaterHander.h"
#include "editor/UBrimSelectFrame.h"

#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"

// The gap handle and the handle bar are created hidden; RefreshRepeaterHandles shows the bar, and
// RepeaterGapPress shows the gap handle once a press falls to it.
void TBrimSelectFrame::CreateRepeaterHandles()
{
    FGaper = new TGaper(this);
    FGaper->SetParentControl(this);
    FGaper->SetVisible(false);
    FGaper->OnChanged = [this](QObject *) {
        // The bar is created after this callback is set, so it may still be null here.
        if (FHander)
            FHander->PlaceDetachedButton();
        RefreshRepeaterHandles();
    };
    FHander = new THander(this);
    FHander->SetParentControl(this);
    FHander->SetVisible(false);
    FHander->SetAlign(TAlignLayout::Contents);
    // A vertical request appends a row and anything else a column. The notification follows the
    // append, so that its listeners read the new size.
    FHander->OnDispatchHanderMode = [this](TDirection AMode) {
        if (IRepeater *r = SelRepeater()) {
            if (AMode == SmVert)
                r->AppendRow();
            else
                r->AppendColumn();
            // The panel shows the size the repeater grew to at once.
            if (FPageWorker)
                FPageWorker->NotifyPropertiesChange(nullptr, {QStringLiteral("Width"), QStringLiteral("Height")},
                                                    false);
        }
    };
}

IRepeater *TBrimSelectFrame::SelRepeater() const
{
    return SelCount() == 1 ? dynamic_cast<IRepeater *>(FirstSel()) : nullptr;
}

void TBrimSelectFrame::RefreshRepeaterHandles()
{
    if (!FHander)
        return;
    // The bar is laid over the whole frame at the frame's current size, so this has to run again
    // whenever the frame changes its bounds.
    if (SelRepeater() && !FPageWorker->GetIsPreview()) {
        FHander->SetPosition(QPointF(0, 0));
        FHander->SetSize(Width(), Height());
        FHander->SetVisible(true);
        FHander->SetCom(FirstSel());
    } else {
        FHander->HideHander();
    }
}

bool TBrimSelectFrame::UpdateRepeaterGaper(const QPointF &APoint)
{
    if (!FGaper)
        return false;
    // The handle is reset first. Without this, a gap found at an earlier hover point would keep
    // its mode, and RepeaterGapPress would take a press for it.
    FGaper->UpdateBounds(gmNone, QRectF(), dpTop, 0);
    IRepeater *r = SelRepeater();
    if (!r)
        return false;
    r->UpdateGaperRect(FGaper, this, APoint);
    return true;
}

bool TBrimSelectFrame::RepeaterGapPress(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    IRepeater *r = SelRepeater();
    if (!r || !FGaper || FGaper->Mode() == gmNone)
        return false;
    FGaper->ShowSelf();
    FGaper->SetRepeaterObj(r);
    // The handle expects its own local coordinates: a press at X = 120 with the handle at 100
    // arrives as 20.
    FGaper->DispatchMouseDown(Button, Shift, X - FGaper->X(), Y - FGaper->Y());
    // The rest of the drag goes to the handle.
    if (auto *scene = dynamic_cast<TControlScene *>(this->scene()))
        scene->SetCaptured(FGaper);
    // The captured handle gets the rest of the drag, so the frame is given its release now instead
    // of waiting for one.
    MouseUp(Button, Shift, X, Y);
    return true;
}

void TBrimSelectFrame::RepeaterPress(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    IRepeater *r = SelRepeater();
    if (!r)
        return;
    // The frame lies over the repeater: its points are the repeater's.
    r->TriggerMouseDown(Button, Shift, X, Y);
    if (FHander)
        FHander->HandleMouseDown();
}

void TBrimSelectFrame::RepeaterRelease()
{
    if (FHander && SelRepeater())
        FHander->HandleMouseUp();
}

// ---------------------------------------------------------------- page worker

void TBrimPageWorker::AssignRepeaterPropValue(TBrimComponent *ACom, const QString &APropName, const QVariant &AValue)
{
    if (ACom)
        AssignComPropValue({ACom}, APropName, AValue, nullptr, nullptr, true);
}

void TBrimPageWorker::RefreshRepeaterOverlay()
{
    // Only a nested group with relative coordinates carries an offset. It is renewed before the
    // frame is refreshed, because the frame works in content coordinates.
    if (FActiveGroup && FActiveGroup->ChildrenCoordinateMode() == cmRelative && FActiveGroup != FRootGroup)
        FActiveGroup->SetPosOffset(Content()->mapFromItem(FActiveGroup, QPointF(0, 0)));
    RefreshSelFrame();
}

// Undo recording is off from here until EndRepeaterEdit, so each call needs its matching end, with
// a group that is a repeater as well. The flag does not count nested calls: the first end clears
// it.
void TBrimPageWorker::BeginRepeaterEdit(TBrimGroup *AGroup)
{
    auto *r = dynamic_cast<IRepeater *>(AGroup);
    if (!r)
        return;
    r->ShowTips();
    if (UndoManager())
        UndoManager()->SetEnable(false);
    FIsEditingRepeater = true;
}

void TBrimPageWorker::EndRepeaterEdit(TBrimGroup *AGroup)
{
    if (!dynamic_cast<IRepeater *>(AGroup))
        return;
    if (UndoManager())
        UndoManager()->SetEnable(true);
    FIsEditingRepeater = false;
}
