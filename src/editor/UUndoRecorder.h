#pragma once
// Turns the undo records that component groups hand to their page layer into
// commands on the worker's undo manager. Records made between BeginBatch and
// EndBatch form one composite step. A record that cannot be made is dropped
// (and logged) so that the edit which asked for it goes on.
#include "components/core/UBrimComHooks.h"
#include "editor/UUndo.h"

#include <memory>

class TUndoRecorder
{
public:
    explicit TUndoRecorder(IUndoWorker *AWorker) : FWorker(AWorker) {}

    void BeginBatch();
    // Ends one level; at the outermost level the batch is recorded as one
    // step when ARecord is set, else dropped.
    void EndBatch(bool ARecord);
    bool InBatch() const { return FDepth > 0; }

    void AddPropertyUndo(const QList<TPropertyUndoEntry> &AEntries);
    void AddOrderUndo(TBrimComponent *ACom, int AOldZOrder, int ANewZOrder);
    void AddOrdersUndo(const QList<TOrderUndoEntry> &AEntries);
    // The entries' components may be gone already: only their element texts
    // are read, and the group path names the group they were deleted from.
    void AddDeleteUndo(const QList<TDeleteUndoEntry> &AEntries);
    void AddCreateUndo(const QList<TBrimComponent *> &AComs);
    void AddLockUndo(const QList<TBrimComponent *> &AComs, TLockType AType);
    void AddLockSizeUndo(const QList<TBrimComponent *> &AComs, TLockType AType);
    void AddGroupUndo(TBrimComponent *AGroup, TGroupType AType, const QList<TBrimComponent *> &AComs);
    // A command built by the caller (members recorded before the edit, the
    // group after it), recorded like the others.
    void AddCommand(std::unique_ptr<TCommandBase> ACmd) { Record(std::move(ACmd)); }

private:
    template <class F>
    void Build(F ABuild);
    void Record(std::unique_ptr<TCommandBase> ACmd);

    IUndoWorker *FWorker;
    std::unique_ptr<TCmdArray> FBatch;
    int FDepth = 0;
};
