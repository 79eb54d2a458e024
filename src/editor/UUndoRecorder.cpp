/*
 * Lambdas from the Add methods go to Build, which runs them and hands the finished command to
 * Record. Record appends it to the open batch while the depth is above zero, and otherwise gives
 * it to the worker's undo manager. The outermost EndBatch sends the collected batch through Record
 * as well.
 */
#include "editor/UUndoRecorder.h"

#include "components/core/UBrimComBase.h"
#include "talvik/TalvikLogger.h"

namespace {

void LogDropped(const QString &AText)
{
    TLogger::GetInstance()->Warn(QStringLiteral("Undo record dropped: ") + AText);
}

} // namespace

// An exception while the command is being filled discards it whole, so a half-filled one is not
// recorded.
template <class F>
void TUndoRecorder::Build(F ABuild)
{
    std::unique_ptr<TCommandBase> cmd;
    try {
        cmd = ABuild();
    } catch (const std::exception &e) {
        LogDropped(QString::fromUtf8(e.what()));
        return;
    }
    Record(std::move(cmd));
}

void TUndoRecorder::Record(std::unique_ptr<TCommandBase> ACmd)
{
    // Null and invalid commands are skipped without a log entry, a finished batch included.
    if (!ACmd || !ACmd->IsValid())
        return;
    // The first command creates the batch, so a batch without records leaves FBatch null.
    if (FDepth > 0) {
        if (!FBatch)
            FBatch = std::make_unique<TCmdArray>();
        FBatch->AddCommand(ACmd.release());
        return;
    }
    TUndoManager *manager = FWorker ? FWorker->GetUndoManager() : nullptr;
    if (!manager)
        return;
    try {
        // Ownership is given up only after AddCommand returns; if it throws, ACmd still frees the
        // command.
        manager->AddCommand(ACmd.get());
        (void)ACmd.release();
    } catch (const std::exception &e) {
        LogDropped(QString::fromUtf8(e.what()));
    }
}

void TUndoRecorder::BeginBatch()
{
    ++FDepth;
}

void TUndoRecorder::EndBatch(bool ARecord)
{
    if (FDepth == 0)
        return;
    // Only the outermost ARecord counts: with depth 2, EndBatch(false) goes to 1 and returns, then
    // EndBatch(true) records everything.
    if (--FDepth > 0)
        return;
    // FBatch is emptied even when the batch is dropped, so the next one starts fresh. The depth is
    // already 0, so Record won't put the batch into itself.
    std::unique_ptr<TCmdArray> batch = std::move(FBatch);
    if (ARecord && batch)
        Record(std::move(batch));
}

void TUndoRecorder::AddPropertyUndo(const QList<TPropertyUndoEntry> &AEntries)
{
    Build([&] {
        auto cmd = std::make_unique<TPropertyCmd>();
        for (const TPropertyUndoEntry &e : AEntries)
            cmd->AddPropValue(e.Com, e.PropName, e.OldValue, e.NewValue);
        return cmd;
    });
}

void TUndoRecorder::AddOrderUndo(TBrimComponent *ACom, int AOldZOrder, int ANewZOrder)
{
    AddOrdersUndo({{ACom, AOldZOrder, ANewZOrder}});
}

void TUndoRecorder::AddOrdersUndo(const QList<TOrderUndoEntry> &AEntries)
{
    Build([&] {
        auto cmd = std::make_unique<TOrderCmd>();
        for (const TOrderUndoEntry &e : AEntries)
            cmd->AddComponent(e.Com, e.OldZOrder, e.NewZOrder);
        return cmd;
    });
}

void TUndoRecorder::AddDeleteUndo(const QList<TDeleteUndoEntry> &AEntries)
{
    Build([&] {
        auto cmd = std::make_unique<TDeleteCmd>();
        for (const TDeleteUndoEntry &e : AEntries)
            cmd->AddComponentXml(e.GroupPath, e.XmlText);
        return cmd;
    });
}

void TUndoRecorder::AddCreateUndo(const QList<TBrimComponent *> &AComs)
{
    // The XML text is taken during this call, so the components must already be in the state to
    // record.
    Build([&] {
        auto cmd = std::make_unique<TAddCmd>();
        for (TBrimComponent *c : AComs)
            cmd->AddComponent(c, GetComXmlText(c));
        return cmd;
    });
}

void TUndoRecorder::AddLockUndo(const QList<TBrimComponent *> &AComs, TLockType AType)
{
    Build([&] {
        auto cmd = std::make_unique<TLockCmd>();
        cmd->SetLockType(AType);
        for (TBrimComponent *c : AComs)
            cmd->AddComponent(c);
        return cmd;
    });
}

void TUndoRecorder::AddLockSizeUndo(const QList<TBrimComponent *> &AComs, TLockType AType)
{
    Build([&] {
        auto cmd = std::make_unique<TLockSizeCmd>();
        cmd->SetLockType(AType);
        for (TBrimComponent *c : AComs)
            cmd->AddComponent(c);
        return cmd;
    });
}

void TUndoRecorder::AddGroupUndo(TBrimComponent *AGroup, TGroupType AType, const QList<TBrimComponent *> &AComs)
{
    Build([&] {
        auto cmd = std::make_unique<TGroupCmd>();
        cmd->SetGroupType(AType);
        cmd->SetGroupCom(AGroup);
        for (TBrimComponent *c : AComs)
            cmd->AddComponent(c);
        return cmd;
    });
}
