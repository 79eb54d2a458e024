// The page worker's side of the assist toolbar: it creates the bar with the
// selection frame, keeps it in step with the selection, the scroll position
// and the zoom, and passes the bar's actions on to whoever listens.
#include "editor/UBrimPageWorker.h"
#include "editor/UBrimSelectFrame.h"
#include "editor/tools/UComAssistToolbar.h"

TAssistToolbar *TBrimPageWorker::AssistToolbar() const
{
    return FAssistToolbar.data();
}

void TBrimPageWorker::CreateAssistToolbar()
{
    FAssistToolbar = new TAssistToolbar(FSelectFrame, this);
    if (TControl *parent = ParentControl())
        FAssistToolbar->SetParentControl(parent);
    FAssistToolbar->HideSelf();
    FAssistToolbar->OnActionExecute = [this](QObject *Sender, TBrimComponent *SelCom,
                                             TBrimComAssistActionKind ActionKind) {
        DoAssistActionExecute(Sender, SelCom, ActionKind);
    };
}

void TBrimPageWorker::DoAssistActionExecute(QObject *Sender, TBrimComponent *SelCom,
                                            TBrimComAssistActionKind ActionKind)
{
    if (OnAssistActionExecute)
        OnAssistActionExecute(Sender, SelCom, ActionKind);
}

void TBrimPageWorker::RefreshAssistToolbar()
{
    if (FAssistToolbar && !IsDestroying())
        FAssistToolbar->Refresh();
}

void TBrimPageWorker::UpdateAssistToolbarPos(bool AOnlyWhenVisible)
{
    if (!FAssistToolbar || IsDestroying())
        return;
    // While the selection is dragged the bar stays hidden even when the view
    // scrolls under the drag.
    if ((AOnlyWhenVisible || IsSelFrameBusy()) && !FAssistToolbar->Visible())
        return;
    FAssistToolbar->UpdatePos();
}

void TBrimPageWorker::HideAssistToolbar()
{
    if (FAssistToolbar)
        FAssistToolbar->HideSelf();
}

void TBrimPageWorker::ShowAssistToolbar()
{
    if (FAssistToolbar && !IsDestroying())
        FAssistToolbar->ShowSelf();
}

void TBrimPageWorker::PlaceAssistToolbarAbove(TControl *ABelow)
{
    if (FAssistToolbar && FAssistToolbar->Visible())
        PlaceOverlayAbove(FAssistToolbar, ABelow);
}
