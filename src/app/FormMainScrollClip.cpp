// The main window's side of the scroll clip areas of phone and tablet pages:
// the manager is bound to each page worker, loads the band of each page
// shown, keeps the footer when the page height changes, follows the preview
// and stores the band the user set into the page document.
#include "FormMain.h"

#include "components/core/UBrimGroup.h"
#include "editor/UBrimPageWorker.h"
#include "editor/tools/UBrimScrollClip.h"
#include "pcommon/pages/UBrimPageDocument.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "resources/UBrimTypes.h"

#include <algorithm>

// Keeps the scroll band of a phone or tablet page in step with its document, through the shared
// FScrollClipMananger, which is made at most once. WireScrollClipManager has to run before
// ScrollClipLoadFromPage, which refuses a manager bound to another worker. Around a page load,
// ScrollClipBeforePageLoad disables the manager and ScrollClipLoadFromPage enables it again; in
// between, size changes and stores are ignored. Later height changes pass through
// AdjustClipAreaToContentSize to StoreClipArea, which writes the document.
void TFrm_Main::CreateScrollClipManager()
{
    if (!FScrollClipMananger)
        FScrollClipMananger = new TScrollClipManager(this);
}

void TFrm_Main::WireScrollClipManager()
{
    if (!FPageWorker || !IsMobileParams(FPageWorker->ProjectParams()))
        return;
    CreateScrollClipManager();
    TScrollClipManager *m = FScrollClipMananger;
    m->OnClipAreaRectChanged = [this](QObject *Sender, int Index, const QRectF &OldRect, const QRectF &NewRect) {
        OnClipAreaRectChanged(Sender, Index, OldRect, NewRect);
    };
    m->OnCtrlPointPressDown = [this](QObject *Sender) { OnClipCtrlPointPressDown(Sender); };
    m->SetPageWorker(FPageWorker);
    FPageWorker->OnOrientationChanged = [this](QObject *Sender, TBrimScreenOrientation AOrientation) {
        OnPageOrientationChanged(Sender, AOrientation == MoLandscape);
    };
}

void TFrm_Main::ScrollClipBeforePageLoad()
{
    if (FScrollClipMananger && FPageWorker && IsMobileParams(FPageWorker->ProjectParams()))
        FScrollClipMananger->SetEnabled(false);
}

void TFrm_Main::ScrollClipLoadFromPage()
{
    TScrollClipManager *m = FScrollClipMananger;
    // Nothing is loaded during a preview; ScrollClipPreviewChanged calls this again once the
    // preview ends.
    if (!m || !FPageWorker || m->PageWorker() != FPageWorker || m->IsPreview() || FPageWorker->IsPreview())
        return;
    if (!IsMobileParams(FPageWorker->ProjectParams()))
        return;
    TBrimPageDocument *doc = FPageWorker->GetPageDocument();
    // Without a document the rectangle is empty, so both edges are loaded as 0.
    const QRectF clip = doc ? doc->ClipArea() : QRectF();
    m->Reset();
    m->ChangeLayout(true, static_cast<float>(clip.top()), static_cast<float>(clip.bottom()));
    m->SetIsCtrlPointVisible(true);
    m->SetEnabled(true);
}

void TFrm_Main::ScrollClipPreviewChanged(bool AIsPreview)
{
    if (!FScrollClipMananger)
        return;
    // The flag has to change first: ScrollClipLoadFromPage returns early while the manager still
    // counts as previewing.
    FScrollClipMananger->SetIsPreview(AIsPreview);
    if (!AIsPreview && !IsPreviewAppMode)
        ScrollClipLoadFromPage();
}

void TFrm_Main::SetClipControlPointsVisible(bool AValue)
{
    if (FScrollClipMananger && FPageWorker && IsMobileParams(FPageWorker->ProjectParams()))
        FScrollClipMananger->SetIsCtrlPointVisible(AValue);
}

void TFrm_Main::ScrollClipContentSizeChanged(float AOldW, float AOldH, float ANewW, float ANewH)
{
    if (!FScrollClipMananger || !FPageWorker || !FScrollClipMananger->Enabled())
        return;
    if (AOldW > 0 && ANewW > 0 && AOldW != ANewW) {
        // Another page width: the handles are laid out afresh.
        ScrollClipLoadFromPage();
        return;
    }
    AdjustClipAreaToContentSize(ANewH, AOldH);
}

void TFrm_Main::AdjustClipAreaToContentSize(float ANewHeight, float AOldHeight)
{
    TScrollClipManager *m = FScrollClipMananger;
    if (!m || !FPageWorker || !m->Enabled() || AOldHeight <= 0 || ANewHeight <= 0 || ANewHeight == AOldHeight)
        return;
    const TBrimPlatform platform = FPageWorker->ProjectParams().BrimPlatform;
    if (platform != MtMobile && platform != MtPad)
        return;
    // The space below the band keeps its height. With an old height of 1000 and a bottom of 900, a
    // new height of 1200 gives 1200 - (1000 - 900) = 1100. The minimum keeps the bottom inside the
    // page.
    const float bottom = std::min(ANewHeight, ANewHeight - (AOldHeight - m->BottomValue()));
    // On a strong shrink the bottom could pass above the top: height 600 gives 500, and with a top
    // of 550 the band becomes empty at 550.
    m->ChangeLayout(true, m->TopValue(), std::max(bottom, m->TopValue()));
    StoreClipArea(m->ClipAreaRect());
}

void TFrm_Main::StoreClipArea(const QRectF &ARect)
{
    if (!FPageWorker || !FPageWorker->CurrentPage() || !FScrollClipMananger || !FScrollClipMananger->Enabled())
        return;
    QRectF rect = ARect;
    // A band never ends above its start.
    if (rect.bottom() < rect.top())
        rect.setBottom(rect.top());
    TBrimPageDocument *doc = FPageWorker->CurrentPage()->PageDocument();
    // An equal band is not written, so merely loading or laying out a page does not mark it as
    // modified.
    if (doc->ClipArea() != rect) {
        doc->SetClipArea(rect);
        FPageWorker->CurrentPage()->SetIsModified(true);
    }
}
