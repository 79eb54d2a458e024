// Stand-ins for operations of branches not merged yet; removed at the merge.
#include "FormMain.h"

#include "components/core/UBrimGroup.h"
#include "editor/UBrimPageWorker.h"


bool PendingCopyComToClipboard(TBrimPageWorker *) { return false; }
void PendingCopyComBitmapToClipoard(TBrimPageWorker *) {}
void TransToPopupPanel(TBrimPageWorker *) {}
void TransToRepeater(TBrimPageWorker *) {}
void TransToImage(TBrimPageWorker *, TBrimComponent *) {}
