/*
 * Lets a test run an undo manager without an editor behind it. The worker hands back the two
 * pointers the test put into it and answers everything else with null or no action. Commands
 * append to a log they hold by reference, and even their destructor does so. The log therefore has
 * to outlive the commands and whatever owns them.
 */
#pragma once
// A page worker that does nothing but hold a page node, and a small command
// that logs what it is asked to do, for the undo manager's tests.
#include "editor/UUndo.h"
#include "pcommon/pages/UBrimPageNode.h"

#include <QStringList>

#include <memory>
#include <stdexcept>

namespace undofakes {

class TNullUndoWorker : public IUndoWorker
{
public:
    TBrimAbstractPage *Page = nullptr;
    TUndoManager *Manager = nullptr;

    TUndoManager *GetUndoManager() override { return Manager; }
    TBrimAbstractPage *GetCurrentPage() override { return Page; }
    TBrimGroup *GetRootGroup() override { return nullptr; }
    TBrimGroup *GetActiveGroup() override { return nullptr; }
    TBrimComponent *GetComByGroupIDPath(const QString &, const QString &, bool) override { return nullptr; }
    void CreateComInSpecifiedGroup(const QString &, const QString &, QList<TBrimComponent *> *) override {}
    void SelComsInSpecifiedGroup(const QString &, const QString &) override {}
    void UpdateSelection(bool) override {}
    void UpdateInteractiveFaceData() override {}
    TBrimGroup *Group(bool, const QString &) override { return nullptr; }
    void UnGroup(bool, bool, QList<TBrimComponent *> *) override {}
    TBrimGroup *Master(bool, const QString &) override { return nullptr; }
    void UnMaster(bool, bool, QList<TBrimComponent *> *) override {}
    void EditGroup(TBrimGroup *, bool, TBrimGroup *) override {}
    void EndEditGroup(TBrimGroup *, bool, TBrimGroup *) override {}
};

// What the test commands did, shared by all commands of one test.
struct TCmdLog
{
    QStringList Calls;
    QList<int> Freed;
};

class TTestCmd : public TCommandBase
{
public:
    TTestCmd(TCmdLog &ALog, int AId) : FLog(ALog), FId(AId) {}
    ~TTestCmd() override { FLog.Freed << FId; }
    // A count of 0 marks the command as having nothing to undo, and AddCommand then frees it
    // instead of recording it.
    int ContentCount() const override { return Valid ? 1 : 0; }
    // Execute is the undo direction and UnExecute the redo direction, hence the words in the log.
    void Execute() override
    {
        // Logged before the throw, so a failing call still shows up in Calls.
        FLog.Calls << QStringLiteral("undo %1").arg(FId);
        if (FailExecute)
            throw std::runtime_error("revert failed");
    }
    void UnExecute() override
    {
        FLog.Calls << QStringLiteral("redo %1").arg(FId);
        if (FailUnExecute)
            throw std::runtime_error("re-apply failed");
    }
    QString ClassName() const override { return QStringLiteral("TTestCmd"); }

    bool Valid = true;
    bool FailExecute = false;
    bool FailUnExecute = false;

private:
    TCmdLog &FLog;
    int FId;
};

} // namespace undofakes
