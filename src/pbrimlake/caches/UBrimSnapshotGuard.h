#pragma once
// Remembers everything a picture routine switches on the page worker and its
// components, and puts it all back when it goes out of scope, whatever way
// the routine leaves. Each component is remembered once, before its first
// switch, so that a routine may switch it several times.
#include "components/core/UBrimComBase.h"

#include <QPointer>
#include <QSet>

#include <memory>
#include <vector>

class TBrimComponent;
class TBrimGroup;
class TBrimPageWorker;
class TControl;

class TBrimSnapshotGuard
{
public:
    TBrimSnapshotGuard();
    ~TBrimSnapshotGuard();
    TBrimSnapshotGuard(const TBrimSnapshotGuard &) = delete;
    TBrimSnapshotGuard &operator=(const TBrimSnapshotGuard &) = delete;

    // The worker's display switches (grid, background, comment and link
    // display, preview state, content clipping) and the visibility of its
    // editing overlays.
    void KeepWorker(TBrimPageWorker *AWorker);
    // One component's switches: visibility, shown state, flags, opacity,
    // selection mark, hover, hidden-state drawing, guide border.
    void KeepCom(TBrimComponent *ACom);
    // Every component below the group.
    void KeepTree(TBrimGroup *AGroup);
    // Hides the worker's editing overlays (selection frame, handles, rotate
    // button, page sizer) for a picture of the page.
    void HideOverlays();
    // Puts everything back; also done by the destructor. Never raises.
    void Restore() noexcept;

private:
    struct TComRecord;
    struct TWorkerRecord;
    static void RestoreCom(const TComRecord &ARecord) noexcept;
    void RestoreWorker();
    std::vector<std::unique_ptr<TComRecord>> FComs;
    QSet<const TBrimComponent *> FKnown;
    std::unique_ptr<TWorkerRecord> FWorker;
    bool FRestored = false;
    // The picture is an output: no editing helps in it.
    TBrimOutputPaintScope FOutput;
};
