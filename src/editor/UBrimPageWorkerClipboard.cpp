// The page worker's clipboard operations.
#include "components/core/UBrimGroup.h"
#include "editor/UBrimCopyHelper.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UComSheetPacker.h"
#include "editor/UWorkerPictures.h"
#include "libs/vxlib/UGraphicsUtils.h"

#include <QClipboard>
#include <QGuiApplication>

// Passes the selection of the active group to the shared copy helper as a packed sheet, takes
// pasted components back from it, and can put a picture of the selection on the system clipboard.
// Cutting is a copy followed by a deletion, so a failed copy deletes nothing. Without an active
// group none of these do anything.
bool TBrimPageWorker::CopyComToClipboard()
{
    if (!FActiveGroup)
        return false;
    SetCurrentSourceStyleCom(FActiveGroup->GetSelOneItem());
    const QString sheet = TComSheetPacker::PackCopyData(this, FActiveGroup->SelItems());
    if (sheet.isEmpty())
        return false;
    TCopyHelper::Instance().Copy(sheet, FActiveGroup->GetSelComsRect());
    return true;
}

bool TBrimPageWorker::CutComToClipboard()
{
    if (!CopyComToClipboard())
        return false;
    // A group that refuses deletion turns the cut into a plain copy, and the result is still true.
    if (FActiveGroup->CanDeleteChildCom())
        FActiveGroup->DeleteSelComs(true);
    return true;
}

void TBrimPageWorker::PasteComFromClipboard(QList<TBrimComponent *> *AList, bool IsAutoLocalPoint,
                                            const QPointF &AOffSetPos, bool AIgnoreSystemSetting)
{
    // Cleared ahead of the checks, so a refused paste leaves the caller an empty list, not old
    // entries.
    if (AList)
        AList->clear();
    if (!FActiveGroup)
        return;
    if (FActiveGroup->EditMode() == emCreateDeleteChildDeny && !FActiveGroup->IsForceCreateChild())
        return;
    TCopyHelper::Instance().Paste(this, AList, IsAutoLocalPoint, AOffSetPos, AIgnoreSystemSetting);
}

void TBrimPageWorker::CopyComBitmapToClipoard(bool IsCopyContent)
{
    Q_UNUSED(IsCopyContent);
    if (!FActiveGroup || FActiveGroup->SelItems().isEmpty())
        return;
    const QList<TBrimComponent *> selected = FActiveGroup->SelItems();
    QImage picture;
    if (IWorkerPictureMaker *maker = WorkerPictureMaker()) {
        picture = maker->SnapComponents(selected, false, 1.0f);
    } else {
        QList<QGraphicsItem *> items;
        for (TBrimComponent *c : selected)
            items.append(c);
        picture = SnapControls(items);
    }
    // Leaving before clear() keeps the clipboard's present content when no picture could be made.
    if (picture.isNull())
        return;
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setImage(picture);
    }
}
