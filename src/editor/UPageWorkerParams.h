#pragma once
// The display settings of one page worker: grid, snapping, line and shell
// colours, frozen components, link areas, comment components, background.
// Most writes apply at once to the worker and are written through to the
// worker options so they survive a restart.
#include "editor/UWorkerInterface.h"
#include "resources/UBrimTypes.h"

#include <functional>

class QObject;

class TBrimWorkerParams
{
public:
    // AParams may be null (nothing is applied then).
    explicit TBrimWorkerParams(IPageWorkerParams *AParams);

    quint32 SnapAlignLineColor() const { return FSnapAlignLineColor; }
    void SetSnapAlignLineColor(quint32 AValue);
    bool IsShellFrameDrawDefault() const { return FIsShellFrameDrawDefault; }
    void SetIsShellFrameDrawDefault(bool AValue);
    TFreezeState FreezeState() const { return FFreezeState; }
    void SetFreezeState(TFreezeState AValue);
    bool IsShowGrid() const { return FIsShowGrid; }
    void SetIsShowGrid(bool AValue);
    int SnapGridSize() const { return FSnapGridSize; }
    void SetSnapGridSize(int AValue);
    bool IsSnapToGrid() const { return FIsSnapToGrid; }
    void SetIsSnapToGrid(bool AValue);
    bool IsDisplayLinkAreaWhenHover() const { return FIsDisplayLinkAreaWhenHover; }
    void SetIsDisplayLinkAreaWhenHover(bool AValue);
    quint32 ShellFrameFillColor() const { return FShellFrameFillColor; }
    void SetShellFrameFillColor(quint32 AValue);
    quint32 GridLineColor() const { return FGridLineColor; }
    void SetGridLineColor(quint32 AValue);
    bool IsSnapAlign() const { return FIsSnapAlign; }
    void SetIsSnapAlign(bool AValue);
    quint32 ShellFrameStrokeColor() const { return FShellFrameStrokeColor; }
    void SetShellFrameStrokeColor(quint32 AValue);
    bool IsDisplayLinkArea() const { return FIsDisplayLinkArea; }
    void SetIsDisplayLinkArea(bool AValue);
    TMultiComAdjustBoundMode MultiComAdjustBoundMode() const { return FMultiComAdjustBoundMode; }
    void SetMultiComAdjustBoundMode(TMultiComAdjustBoundMode AValue);
    quint32 BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(quint32 AValue);
    bool IsDisplayCommentComs() const { return FIsDisplayCommentComs; }
    void SetIsDisplayCommentComs(bool AValue);

    // Fills every value from the worker options, in the order the main
    // window does after creating a worker.
    void LoadFromOptions();

    std::function<void(TBrimWorkerParams *Sender)> OnChange;

private:
    void Changed();

    IPageWorkerParams *FParams;
    quint32 FSnapAlignLineColor = 0xff41c7d6;
    bool FIsShellFrameDrawDefault = false;
    TFreezeState FFreezeState = FsLightVisible;
    bool FIsShowGrid = false;
    int FSnapGridSize = 10;
    bool FIsSnapToGrid = false;
    bool FIsDisplayLinkAreaWhenHover = false;
    quint32 FShellFrameFillColor = 0xff666666;
    quint32 FGridLineColor = 0xffc0c0c0;
    bool FIsSnapAlign = true;
    quint32 FShellFrameStrokeColor = 0xff707070;
    bool FIsDisplayLinkArea = true;
    TMultiComAdjustBoundMode FMultiComAdjustBoundMode = csmPerCom;
    quint32 FBackgroundColor = 0xffffffff;
    bool FIsDisplayCommentComs = false;
};
