#include "editor/UBrimPageWorkerTransforms.h"

#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "components/core/UComXmlHelper.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UComSheetPacker.h"
#include "editor/UUndo.h"
#include "talvik/TalvikError.h"

#include <memory>

namespace {

// Keeps a group's z-order notifications off for a scope.
class TZOrderNotifyPause
{
public:
    explicit TZOrderNotifyPause(TBrimGroup *AGroup) : FGroup(AGroup)
    {
        if (FGroup) {
            FBefore = FGroup->IsStopZOrdeChangedNotify();
            FGroup->SetIsStopZOrdeChangedNotify(true);
        }
    }
    ~TZOrderNotifyPause()
    {
        if (FGroup)
            FGroup->SetIsStopZOrdeChangedNotify(FBefore);
    }
    TZOrderNotifyPause(const TZOrderNotifyPause &) = delete;
    TZOrderNotifyPause &operator=(const TZOrderNotifyPause &) = delete;

private:
    QPointer<TBrimGroup> FGroup;
    bool FBefore = false;
};

// The panel's add command joins the deletion's undo step, so that one undo
// removes the panel and brings the components back.
void RecordPanelUndo(TBrimPageWorker *AWorker, std::unique_ptr<TAddCmd> AAdd, int AHeaderBefore)
{
    TUndoManager *manager = AWorker->UndoManager();
    if (!manager)
        return;
    AAdd->SetPageWorker(AWorker);
    TUndoPage *page = manager->CurrentPage();
    if (page && page->Header() == AHeaderBefore + 1)
        if (auto *step = dynamic_cast<TCmdArray *>(page->Command(page->Header() - 1))) {
            step->AddCommand(AAdd.release());
            return;
        }
    manager->AddCommand(std::move(AAdd));
}

} // namespace

TBrimComponent *TransToPopupPanel(TBrimPageWorker *AWorker)
{
    TBrimGroup *active = AWorker ? AWorker->ActiveGroup() : nullptr;
    TBrimGroup *root = AWorker ? AWorker->RootGroup() : nullptr;
    if (!active || !root)
        return nullptr;
    const QList<TBrimComponent *> selected = active->SelItems();
    if (selected.isEmpty())
        return nullptr;

    TZOrderNotifyPause activePause(active);
    const QRectF r = active->GetAvailableComsRect(selected);
    const QPointF topLeft = root->AbsoluteToLocal(active->LocalToAbsolute(r.topLeft()));

    TBrimComponent *panel = nullptr;
    {
        TZOrderNotifyPause rootPause(root);
        panel = root->CreateNewCom(QStringLiteral("PopupPanel"), topLeft, false, QString());
    }
    if (!panel)
        return nullptr;
    root->NotificationComsZOrderChanged();
    panel->SetPosition(topLeft);

    auto *popup = dynamic_cast<TBrimGroup *>(panel);
    auto *content = popup ? dynamic_cast<TBrimGroup *>(popup->GetComByAlias(QStringLiteral("content"))) : nullptr;
    if (content) {
        QString sheet = TComSheetPacker::PackCopyData(AWorker, selected);
        // The content lies in page coordinates, where the open panel shows it.
        content->SetPosition(topLeft);
        content->SetSize(static_cast<float>(r.width()), static_cast<float>(r.height()));
        TComXmlHelper::ResetControlIDs(sheet, 0);
        const bool force = content->IsForceCreateChild();
        content->SetIsForceCreateChild(true);
        QList<TBrimComponent *> created;
        try {
            content->CreateComItemsByXMLStr(sheet, &created, -r.topLeft(),
                                            TCreateComFromXMLZOrderMode::zmForceEqualEx, false);
        } catch (...) {
            content->SetIsForceCreateChild(force);
            throw;
        }
        content->SetIsForceCreateChild(force);
    }

    const int headerBefore =
        AWorker->UndoManager() && AWorker->UndoManager()->CurrentPage() ? AWorker->UndoManager()->CurrentPage()->Header()
                                                                         : 0;
    AWorker->BeginUndoBatch();
    try {
        active->DeleteSelComs(true);
    } catch (...) {
        AWorker->EndUndoBatch(true);
        throw;
    }
    AWorker->EndUndoBatch(true);
    root->SelOneItem(panel);

    auto add = std::make_unique<TAddCmd>();
    add->AddComponent(panel, GetComXmlText(panel));
    add->SetIsUseRootGroup(true);
    RecordPanelUndo(AWorker, std::move(add), headerBefore);
    return panel;
}
