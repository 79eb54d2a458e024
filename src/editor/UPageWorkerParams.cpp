/*
 * Holds one page worker's display settings and passes accepted changes on to the worker, to a
 * listener and, for most settings, to the application-wide worker options. The usual path through
 * a setter is to leave when the value is equal, store it, call Changed and then write the option.
 * The field is stored before the callbacks run, so a listener that reads the getters sees the new
 * value. LoadFromOptions goes through the same setters, so loading notifies just as a single edit
 * does.
 */
#include "editor/UPageWorkerParams.h"

#include "options/UBrimLakeOptions.h"

namespace {

// Returns a reference, so an assignment through it changes the shared options object itself. Code
// that needs stable values while setters run has to take a copy.
TWorkerData &WorkerOptions()
{
    return GetAppOption()->Worker;
}

} // namespace

TBrimWorkerParams::TBrimWorkerParams(IPageWorkerParams *AParams) : FParams(AParams) {}

// The worker is updated before the listener is called, so OnChange finds the worker already told
// of the change. Either of the two may be missing.
void TBrimWorkerParams::Changed()
{
    if (FParams)
        FParams->ApplyParamChange();
    if (OnChange)
        OnChange(this);
}

// The background belongs to this object alone: it is neither written to the options nor filled by
// LoadFromOptions.
void TBrimWorkerParams::SetBackgroundColor(quint32 AValue)
{
    if (FBackgroundColor == AValue)
        return;
    FBackgroundColor = AValue;
    Changed();
}

void TBrimWorkerParams::SetIsDisplayCommentComs(bool AValue)
{
    // Always applied: the preview switches comment components on and off
    // around pages whose components changed meanwhile.
    FIsDisplayCommentComs = AValue;
    if (FParams)
        FParams->ApplyIsDisplayCommentComs();
}

void TBrimWorkerParams::SetIsDisplayLinkArea(bool AValue)
{
    if (FIsDisplayLinkArea == AValue)
        return;
    FIsDisplayLinkArea = AValue;
    Changed();
    // Link areas need their own apply call on top of the general one in Changed. The value is not
    // written back to the preview options it is loaded from.
    if (FParams)
        FParams->ApplyIsDispalyLinkArea();
}

void TBrimWorkerParams::SetIsDisplayLinkAreaWhenHover(bool AValue)
{
    if (FIsDisplayLinkAreaWhenHover == AValue)
        return;
    FIsDisplayLinkAreaWhenHover = AValue;
    Changed();
    if (FParams)
        FParams->ApplyIsDisplayLinkAreaWhenHover();
}

void TBrimWorkerParams::SetFreezeState(TFreezeState AValue)
{
    if (FFreezeState == AValue)
        return;
    FFreezeState = AValue;
    Changed();
    if (FParams)
        FParams->ApplyFreezeState();
    // The option is written after the callbacks, so code called from them must take the new state
    // from this object and not from the options.
    WorkerOptions().GroupFreezeBgTransparency = AValue;
}

void TBrimWorkerParams::SetGridLineColor(quint32 AValue)
{
    if (FGridLineColor == AValue)
        return;
    FGridLineColor = AValue;
    Changed();
    WorkerOptions().GridLineColor = AValue;
}

// Only stores the value and the option; neither the worker nor OnChange is told, so users of the
// mode have to ask for it when they need it.
void TBrimWorkerParams::SetMultiComAdjustBoundMode(TMultiComAdjustBoundMode AValue)
{
    if (FMultiComAdjustBoundMode == AValue)
        return;
    FMultiComAdjustBoundMode = AValue;
    WorkerOptions().MultiComAdjustBoundMode = AValue;
}

void TBrimWorkerParams::SetIsShellFrameDrawDefault(bool AValue)
{
    if (FIsShellFrameDrawDefault == AValue)
        return;
    FIsShellFrameDrawDefault = AValue;
    Changed();
    WorkerOptions().IsPageWorkShellFrameDefault = AValue;
}

void TBrimWorkerParams::SetShellFrameFillColor(quint32 AValue)
{
    if (FShellFrameFillColor == AValue)
        return;
    FShellFrameFillColor = AValue;
    Changed();
    WorkerOptions().PageWorkerShellFrameFillColor = AValue;
}

void TBrimWorkerParams::SetShellFrameStrokeColor(quint32 AValue)
{
    if (FShellFrameStrokeColor == AValue)
        return;
    FShellFrameStrokeColor = AValue;
    Changed();
    WorkerOptions().PageWorkerShellFrameStrokeColor = AValue;
}

void TBrimWorkerParams::SetIsShowGrid(bool AValue)
{
    if (FIsShowGrid == AValue)
        return;
    FIsShowGrid = AValue;
    Changed();
    WorkerOptions().IsShowGrid = AValue;
}

void TBrimWorkerParams::SetIsSnapAlign(bool AValue)
{
    if (FIsSnapAlign == AValue)
        return;
    FIsSnapAlign = AValue;
    Changed();
    WorkerOptions().IsSnapAlign = AValue;
}

void TBrimWorkerParams::SetSnapAlignLineColor(quint32 AValue)
{
    if (FSnapAlignLineColor == AValue)
        return;
    FSnapAlignLineColor = AValue;
    Changed();
    if (FParams)
        FParams->ApplySnapAlignLinesColor();
    WorkerOptions().SnapLineColor = AValue;
}

void TBrimWorkerParams::SetSnapGridSize(int AValue)
{
    if (FSnapGridSize == AValue)
        return;
    FSnapGridSize = AValue;
    Changed();
    WorkerOptions().GridSize = AValue;
}

void TBrimWorkerParams::SetIsSnapToGrid(bool AValue)
{
    if (FIsSnapToGrid == AValue)
        return;
    FIsSnapToGrid = AValue;
    Changed();
    WorkerOptions().IsSnapToGrid = AValue;
}

// Setters skip equal values: on a new object a stored grid size of 10 matches the default and
// triggers nothing, while 20 is stored, applied and written back.
void TBrimWorkerParams::LoadFromOptions()
{
    // Read every value first: each write below passes its own value back
    // to the options.
    const TWorkerData w = WorkerOptions();
    // This is a reference, unlike the copy above, so both flags go into locals before any setter
    // can run a callback.
    const TPreviewData &p = GetAppOption()->Preview;
    const bool linkArea = p.IsPreviewDisplayLinkArea;
    const bool linkAreaHover = p.IsPreviewLinkAreaWhenHover;
    SetIsSnapAlign(w.IsSnapAlign);
    SetIsSnapToGrid(w.IsSnapToGrid);
    SetIsShowGrid(w.IsShowGrid);
    SetSnapGridSize(w.GridSize);
    SetFreezeState(w.GroupFreezeBgTransparency);
    SetIsDisplayLinkArea(linkArea);
    SetIsDisplayLinkAreaWhenHover(linkAreaHover);
    SetSnapAlignLineColor(w.SnapLineColor);
    SetGridLineColor(w.GridLineColor);
    SetIsShellFrameDrawDefault(w.IsPageWorkShellFrameDefault);
    SetShellFrameFillColor(w.PageWorkerShellFrameFillColor);
    SetShellFrameStrokeColor(w.PageWorkerShellFrameStrokeColor);
    SetMultiComAdjustBoundMode(w.MultiComAdjustBoundMode);
}
