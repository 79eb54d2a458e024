// Stand-ins for operations of branches not merged yet; removed at the merge.
#include "FormMain.h"

#include "components/core/UBrimGroup.h"
#include "editor/UBrimPageWorker.h"
#include "pcommon/pages/UBrimPageNode.h"

// Defines a few page and editor commands as plain functions and window methods: some have empty
// bodies, and others pass straight on to another method of the window.
bool PendingCopyComToClipboard(TBrimPageWorker *) { return false; }
void PendingCopyComBitmapToClipoard(TBrimPageWorker *) {}
void TransToPopupPanel(TBrimPageWorker *) {}
void TransToRepeater(TBrimPageWorker *) {}
void TransToImage(TBrimPageWorker *, TBrimComponent *) {}
void TFrm_Main::ShowStartPageAfterClose() { ShowStartupFrame(false); }
void TFrm_Main::AddMasterInstanceAt(TBrimMasterPage *AMaster, QPointF APoint)
{
    // A null master is ignored; otherwise its ID, not the pointer, is passed on.
    if (AMaster)
        AddMasterInstance(AMaster->ID(), APoint);
}
void TFrm_Main::ClearLinksToRemovedPage(TBrimAbstractPage *) {}
