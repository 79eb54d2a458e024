/*
 * Saves the state of a page worker and its components before a picture routine changes it, and
 * writes it back afterwards. The Keep calls copy current values into records, so they must run
 * before the first switch. HideOverlays works from the worker's record and therefore needs
 * KeepWorker first. Restore, called directly or by the destructor, puts back the worker, then the
 * components in the order they were kept, then the hover marks. Records hold guarded pointers, so
 * an object deleted in the meantime is skipped.
 */
#include "pbrimlake/caches/UBrimSnapshotGuard.h"

#include "components/core/UBrimGroup.h"
#include "components/core/UBrimGroupExts.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorker.h"
#include "options/UBrimLakeOptions.h"
#include "talvik/TalvikLogger.h"

// The values of one component as KeepCom found them. HasGuideBorder tells a panel whose border was
// off from a component that has no such border, since GuideBorder is false in both cases.
struct TBrimSnapshotGuard::TComRecord
{
    QPointer<TBrimComponent> Com;
    bool Visible = true;
    bool IsShow = true;
    bool LinkFlag = false;
    bool InteractiveFlag = false;
    bool RemarkFlag = false;
    bool DrawNoShowState = true;
    float Opacity = 1;
    bool IsSelected = false;
    bool IsHovered = false;
    bool HasGuideBorder = false;
    bool GuideBorder = false;
};

// The values of the one worker a guard can hold. OptionShowGrid comes from the application
// options, not from the worker, so the grid is saved in two places.
struct TBrimSnapshotGuard::TWorkerRecord
{
    QPointer<TBrimPageWorker> Worker;
    bool IsPreview = false;
    bool IsShowGrid = false;
    bool OptionShowGrid = false;
    quint32 BackgroundColor = 0;
    bool IsDisplayCommentComs = false;
    bool IsDisplayLinkArea = false;
    bool IsDisplayLinkAreaWhenHover = false;
    bool ContentClip = false;
    std::vector<std::pair<QPointer<TControl>, bool>> Overlays;
};

// Defined here and not in the header because the record types held by unique_ptr are complete only
// in this file.
TBrimSnapshotGuard::TBrimSnapshotGuard() = default;

TBrimSnapshotGuard::~TBrimSnapshotGuard()
{
    // The destructor body runs before the members are destroyed, so the records and the output
    // paint scope still exist while values are put back.
    Restore();
}

void TBrimSnapshotGuard::KeepWorker(TBrimPageWorker *AWorker)
{
    // The first worker wins: a later call, even with another worker, changes nothing, so values
    // already switched cannot replace the saved ones.
    if (!AWorker || FWorker)
        return;
    auto r = std::make_unique<TWorkerRecord>();
    r->Worker = AWorker;
    r->IsPreview = AWorker->IsPreview();
    TBrimWorkerParams *p = AWorker->Params();
    r->IsShowGrid = p->IsShowGrid();
    r->OptionShowGrid = GetAppOption()->Worker.IsShowGrid;
    r->BackgroundColor = p->BackgroundColor();
    r->IsDisplayCommentComs = p->IsDisplayCommentComs();
    r->IsDisplayLinkArea = p->IsDisplayLinkArea();
    r->IsDisplayLinkAreaWhenHover = p->IsDisplayLinkAreaWhenHover();
    r->ContentClip = AWorker->Content()->ClipChildren();
    // Everything on the worker but the shell and the page, and everything on
    // the page but its components, is an editing aid.
    for (TControl *c : AWorker->Controls())
        if (c != AWorker->ShellFrame() && c != AWorker->Content())
            r->Overlays.emplace_back(c, c->Visible());
    for (TControl *c : AWorker->Content()->Controls())
        if (c != AWorker->RootGroup())
            r->Overlays.emplace_back(c, c->Visible());
    FWorker = std::move(r);
}

void TBrimSnapshotGuard::HideOverlays()
{
    if (!FWorker)
        return;
    for (auto &[control, visible] : FWorker->Overlays)
        if (control)
            control->SetVisible(false);
}

void TBrimSnapshotGuard::KeepCom(TBrimComponent *ACom)
{
    // A component with opacity 0.5 that is kept, switched to 1 and kept again returns here the
    // second time, so 0.5 is what Restore writes.
    if (!ACom || FKnown.contains(ACom))
        return;
    FKnown.insert(ACom);
    auto r = std::make_unique<TComRecord>();
    r->Com = ACom;
    r->Visible = ACom->Visible();
    r->IsShow = ACom->IsShow();
    r->LinkFlag = ACom->LinkFlagVisible();
    r->InteractiveFlag = ACom->InteractiveFlagVisible();
    r->RemarkFlag = ACom->RemarkFlagVisible();
    r->DrawNoShowState = ACom->IsDrawNoShowState();
    r->Opacity = ACom->Opacity();
    r->IsSelected = ACom->IsSelected();
    r->IsHovered = ACom->IsHovered();
    if (auto *panel = dynamic_cast<TBrimPanelGroupBase *>(ACom)) {
        r->HasGuideBorder = true;
        r->GuideBorder = panel->VirtualBorderVisible();
    }
    FComs.push_back(std::move(r));
}

void TBrimSnapshotGuard::KeepTree(TBrimGroup *AGroup)
{
    if (!AGroup)
        return;
    // The group itself is not recorded, only what lies below it; a caller that switches the group
    // too must pass it to KeepCom. Parents are recorded before their children and so are restored
    // first.
    for (TBrimComponent *c : AGroup->Items()) {
        KeepCom(c);
        if (auto *g = dynamic_cast<TBrimGroup *>(c))
            KeepTree(g);
    }
}

void TBrimSnapshotGuard::RestoreCom(const TComRecord &r) noexcept
{
    TBrimComponent *c = r.Com;
    if (!c)
        return;
    // Each component has its own try block: a failing setter skips the rest of that component's
    // values, but the remaining components are still restored.
    try {
        if (c->IsShow() != r.IsShow)
            c->SetIsShow(r.IsShow);
        if (c->Visible() != r.Visible)
            c->SetVisible(r.Visible);
        if (c->LinkFlagVisible() != r.LinkFlag)
            c->SetLinkFlagVisible(r.LinkFlag);
        if (c->InteractiveFlagVisible() != r.InteractiveFlag)
            c->SetInteractiveFlagVisible(r.InteractiveFlag);
        if (c->RemarkFlagVisible() != r.RemarkFlag)
            c->SetRemarkFlagVisible(r.RemarkFlag);
        if (c->IsDrawNoShowState() != r.DrawNoShowState)
            c->SetIsDrawNoShowState(r.DrawNoShowState);
        if (c->Opacity() != r.Opacity)
            c->SetOpacity(r.Opacity);
        c->SetIsSelected(r.IsSelected);
        if (r.HasGuideBorder)
            if (auto *panel = dynamic_cast<TBrimPanelGroupBase *>(c))
                panel->SetVirtualBorderVisible(r.GuideBorder);
    } catch (const std::exception &e) {
        Log()->Error(QStringLiteral("Restoring a component after a picture failed: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        Log()->Error(QStringLiteral("Restoring a component after a picture failed."));
    }
}

void TBrimSnapshotGuard::Restore() noexcept
{
    if (FRestored)
        return;
    // Set before any work, so the destructor does nothing after an explicit Restore. Anything kept
    // after that point is not put back.
    FRestored = true;
    // The worker first: leaving the preview state and the display switches
    // touch components, which get their own values last.
    try {
        RestoreWorker();
    } catch (const std::exception &e) {
        Log()->Error(QStringLiteral("Restoring the editor after a picture failed: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        Log()->Error(QStringLiteral("Restoring the editor after a picture failed."));
    }
    for (const auto &r : FComs)
        RestoreCom(*r);
    // Hover last: marking one hovered clears its siblings.
    for (const auto &r : FComs)
        if (TBrimComponent *c = r->Com; c && c->IsHovered() != r->IsHovered)
            try {
                // The state is compared just before each call, as earlier calls may have changed
                // it. If A was hovered and B is now, marking A clears its sibling B, and B then
                // needs no call. A failure is dropped so the other marks still get their turn.
                c->SetIsHovered(r->IsHovered);
            } catch (...) {
            }
}

void TBrimSnapshotGuard::RestoreWorker()
{
    if (!FWorker || !FWorker->Worker)
        return;
    TBrimPageWorker *w = FWorker->Worker;
    // The preview state goes first, so the values written below replace whatever that switch
    // changes.
    if (w->IsPreview() != FWorker->IsPreview)
        w->SetIsPreview(FWorker->IsPreview);
    TBrimWorkerParams *p = w->Params();
    p->SetIsShowGrid(FWorker->IsShowGrid);
    GetAppOption()->Worker.IsShowGrid = FWorker->OptionShowGrid;
    p->SetBackgroundColor(FWorker->BackgroundColor);
    if (p->IsDisplayCommentComs() != FWorker->IsDisplayCommentComs)
        p->SetIsDisplayCommentComs(FWorker->IsDisplayCommentComs);
    p->SetIsDisplayLinkArea(FWorker->IsDisplayLinkArea);
    p->SetIsDisplayLinkAreaWhenHover(FWorker->IsDisplayLinkAreaWhenHover);
    w->Content()->SetClipChildren(FWorker->ContentClip);
    for (auto &[control, visible] : FWorker->Overlays)
        if (control && control->Visible() != visible)
            control->SetVisible(visible);
}
