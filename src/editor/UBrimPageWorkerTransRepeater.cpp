// Turning the selection into a repeater: the selection becomes the seed cell
// of a new repeater in its place, as one undo step.
#include "editor/UBrimPageWorkerTransforms.h"

#include "components/core/UBrimComIntfRepeaterSeed.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UUndo.h"
#include "talvik/TalvikError.h"

#include <QPointer>

namespace {

const QString PlainGroupType = QStringLiteral("__group__");

// The seed's copy sheet as a cell at the origin: a cell neither sizes with
// its content nor moves on its own.
QString SeedSheet(TBrimGroup *AGroup, TBrimComponent *ASeed)
{
    const QPointF pos = ASeed->Position();
    const TDirections modes = ASeed->SizeModes();
    const bool canMove = ASeed->CanMove();
    ASeed->SetPosition(QPointF(0, 0));
    ASeed->SetSizeModes(TDirections());
    ASeed->SetCanMove(false);
    QString sheet;
    try {
        sheet = AGroup->GetComXmlDataSheet(ASeed);
    } catch (...) {
        ASeed->SetPosition(pos);
        ASeed->SetSizeModes(modes);
        ASeed->SetCanMove(canMove);
        throw;
    }
    ASeed->SetPosition(pos);
    ASeed->SetSizeModes(modes);
    ASeed->SetCanMove(canMove);
    return sheet;
}

} // namespace

TBrimComponent *TransToRepeater(TBrimPageWorker *AWorker)
{
    TBrimGroup *A = AWorker ? AWorker->ActiveGroup() : nullptr;
    if (!A || A->SelItems().isEmpty())
        return nullptr;
    const QString startGroupID = A->ID();

    // A group that may not become empty is left first; its parent then holds
    // the group itself as the selection.
    if (A->SelItems().size() == A->Items().size() && !A->IsAllowEmpty() && !A->IsRootGroup()) {
        AWorker->EndEditGroup(A, false, nullptr);
        A = AWorker->ActiveGroup();
        if (!A || A->SelItems().isEmpty())
            return nullptr;
    }

    TBrimComponent *seed = nullptr;
    bool temporary = false;
    const QList<TBrimComponent *> &sel = A->SelItems();
    if (sel.size() == 1 && sel.first()->TypeID() == PlainGroupType) {
        seed = sel.first();
    } else {
        seed = AWorker->Group(false, QString());
        temporary = true;
    }
    if (!seed)
        return nullptr;

    const QString seedXml = SeedSheet(A, seed);
    const QRectF bounds = seed->BoundsRect();

    if (temporary) {
        A->SelOneItem(seed);
        AWorker->UnGroup(false, true, nullptr);
    }

    QStringList ids;
    for (TBrimComponent *c : A->SelItems())
        ids << c->ID();
    const QString oldSheet = A->GetSelComXmlDataSheets();
    const QString holderID = A->ID();
    const bool allowEmpty = A->IsAllowEmpty();
    // The repeater takes the components' place right away, so the group may
    // be empty in between whatever its own rule.
    A->SetIsAllowEmpty(true);
    QPointer<TBrimComponent> repeater;
    bool deleted = false;
    try {
        A->DeleteSelComs(false);
        for (TBrimComponent *c : A->Items())
            if (ids.contains(c->ID()))
                throw ETalvikError(QStringLiteral("The selection could not be taken into a repeater."));
        deleted = true;
        repeater = A->CreateNewCom(QStringLiteral("Repeater"), bounds.topLeft(), false, QString());
        auto *seeded = dynamic_cast<IRepeaterSeed *>(repeater.data());
        if (!seeded)
            throw ETalvikError(QStringLiteral("The repeater could not be made."));
        repeater->SetSize(static_cast<float>(bounds.width()), static_cast<float>(bounds.height()));
        repeater->SetPosition(bounds.topLeft());
        seeded->CreateSeed(seedXml, static_cast<float>(bounds.height()), static_cast<float>(bounds.width()));
    } catch (...) {
        // Nothing of the selection may be lost: it comes back as it was.
        if (repeater)
            A->DeleteCom2(repeater, false, false, false);
        if (deleted) {
            QList<TBrimComponent *> created;
            AWorker->CreateComInSpecifiedGroup(GetGroupIDPath(A), oldSheet, &created);
            A->NotificationComsAdd(created);
        }
        A->SetIsAllowEmpty(allowEmpty);
        throw;
    }
    A->SetIsAllowEmpty(allowEmpty);

    A->SelOneItem(repeater);
    if (TUndoManager *undo = AWorker->UndoManager())
        undo->AddCommand(std::make_unique<TTranstateToRepeaterCmd>(
            holderID, startGroupID, oldSheet, A->GetComXmlDataSheet(repeater), ids, repeater->ID()));
    AWorker->UpdateSelection(true);
    return repeater.data();
}
