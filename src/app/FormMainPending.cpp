// Stand-ins for operations of branches not merged yet; removed at the merge.
#include "FormMain.h"

#include "components/core/UBrimGroup.h"
#include "editor/UBrimPageWorker.h"

void TFrm_Main::StopWorkerDragging()
{
    if (FPageWorker && FPageWorker->IsDragging())
        FPageWorker->SetIsDragging(false);
}
TBrimComponent *TFrm_Main::InsertComFromLibrary(const QString &, bool, float, float) { return nullptr; }
void TFrm_Main::SaveSelectionAsImage() {}
void TFrm_Main::SetComsPropValue(const QList<TBrimComponent *> &, const QString &, bool, IUndoValue *,
                                 TBrimComState *, const QVariant &)
{
}
void TFrm_Main::DisableShortCuts(const QStringList &) {}
void TFrm_Main::RestoreShortCuts() {}
TBrimComponent *TFrm_Main::SelectedSingleComponent() const
{
    const QList<TBrimComponent *> sel = GetSelectedComs();
    return sel.size() == 1 ? sel.first() : nullptr;
}
void TFrm_Main::OnBeforeDeleteSelComs(const QList<TBrimComponent *> &) {}
void TFrm_Main::PasteFromClipboard(const QPointF &, bool) {}
void TFrm_Main::StopPreview() {}

bool PendingCopyComToClipboard(TBrimPageWorker *) { return false; }
void PendingCopyComBitmapToClipoard(TBrimPageWorker *) {}
void TransToPopupPanel(TBrimPageWorker *) {}
void TransToRepeater(TBrimPageWorker *) {}
void TransToImage(TBrimPageWorker *, TBrimComponent *) {}
void TFrm_Main::CreateNewProject(TBrimProjectType) {}
void TFrm_Main::OpenProjectFromFile() {}
bool TFrm_Main::CloseProject(bool) { return CloseProject(); }
void TFrm_Main::ShowStartPageAfterClose() {}
void TFrm_Main::UpdatePageStatus(bool, bool) {}
void TFrm_Main::UpdateSyncActions() {}
void TFrm_Main::AddMasterInstanceAt(TBrimMasterPage *, QPointF) {}
void TFrm_Main::ClearLinksToRemovedPage(TBrimAbstractPage *) {}
