#pragma once
// Undo and redo of page edits, one command stack per page.
//
// Naming note: in every command Execute reverts the edit (undo) and
// UnExecute re-applies it (redo); the manager relies on that.
//
// Commands never hold component pointers: they address a component by its
// key (group path, "|", component ID) and look it up in the page worker's
// tree each time they run, so they survive deletion and re-creation.
#include "resources/UBrimTypes.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TBrimComponent;
class TBrimGroup;
class TBrimAbstractPage;
class TInteractiveData;
class TInteractiveEntry;
class TUndoManager;

// What the undo manager and its commands need of the page worker; the page
// worker implements it beside IPageWorkerLayer (the group getters have the
// same signatures there).
class IUndoWorker
{
public:
    virtual ~IUndoWorker() = default;

    // --- the page
    virtual TUndoManager *GetUndoManager() = 0;
    // The page node shown, or none.
    virtual TBrimAbstractPage *GetCurrentPage() = 0;
    virtual TBrimGroup *GetRootGroup() = 0;
    virtual TBrimGroup *GetActiveGroup() = 0;

    // --- look-ups and selection by group path
    virtual TBrimComponent *GetComByGroupIDPath(const QString &AGroupIDPath, const QString &AComID,
                                                bool ACreateIfNotExist) = 0;
    // Creates the components of the XML (root element holding "control"
    // elements) at their stored places in the group of the path.
    virtual void CreateComInSpecifiedGroup(const QString &AGroupIDPath, const QString &AComXML,
                                           QList<TBrimComponent *> *AComList) = 0;
    virtual void SelComsInSpecifiedGroup(const QString &AGroupIDPath, const QString &AComIDs) = 0;
    virtual void UpdateSelection(bool AValue) = 0;
    virtual void UpdateInteractiveFaceData() = 0;

    // --- grouping and group editing, on the active group's selection
    virtual TBrimGroup *Group(bool IsAddUndo, const QString &ANewGroupID) = 0;
    virtual void UnGroup(bool IsAddUndo, bool IsSelComsAfterUnGroup, QList<TBrimComponent *> *AResult) = 0;
    virtual TBrimGroup *Master(bool IsAddUndo, const QString &ANewGroupID) = 0;
    virtual void UnMaster(bool IsAddUndo, bool IsSelComsAfterUnMaster, QList<TBrimComponent *> *AResult) = 0;
    virtual void EditGroup(TBrimGroup *AGroup, bool IsAddUndo, TBrimGroup *AUnGroup) = 0;
    virtual void EndEditGroup(TBrimGroup *AGroup, bool IsAddUndo, TBrimGroup *AUnGroup) = 0;
};

// A content panel that redraws itself after panels were added or removed.
class IContentPanelRefresh
{
public:
    virtual ~IContentPanelRefresh() = default;
    virtual void Refresh() = 0;
};

// --- payloads

// Text as UTF-16LE bytes, zlib-compressed at the default level.
QByteArray CompressUndoText(const QString &AText);
// The reverse; raises EBrimError on damaged bytes.
QString DecompressUndoText(const QByteArray &AData);

// The component key: group path, "|", component ID.
QString GetComKey(TBrimComponent *ACom);
QString GetComGroupPath(TBrimComponent *ACom);
// The path that names a group itself (empty for the root group).
QString GetGroupIDPath(TBrimComponent *AGroup);
// The component's own XML element as text.
QString GetComXmlText(TBrimComponent *ACom);
// The component as a group, or none.
TBrimGroup *ComAsGroup(TBrimComponent *ACom);

// --- commands

class TCommandBase
{
public:
    TCommandBase() = default;
    virtual ~TCommandBase() = default;
    TCommandBase(const TCommandBase &) = delete;
    TCommandBase &operator=(const TCommandBase &) = delete;

    virtual bool IsValid() const { return ContentCount() != 0; }
    virtual int ContentCount() const { return 0; }
    // Raises when the worker is none.
    virtual void SetPageWorker(IUndoWorker *AWorker);
    // Reverts the edit.
    virtual void Execute() = 0;
    // Re-applies the edit.
    virtual void UnExecute() = 0;
    virtual QString ClassName() const = 0;
    virtual QString ToString() const { return ClassName(); }

    IUndoWorker *PageWorker() const { return FPageWorker; }
    // When the step was recorded, on the clock of NextUndoStamp.
    quint64 Stamp() const { return FStamp; }
    void SetStamp(quint64 AValue) { FStamp = AValue; }
    // Splits a component key at "|". A key without one leaves the path empty
    // and the ID "-1" and raises.
    static void ParseKey(const QString &AKey, QString &AGroupPath, QString &AControlID);

protected:
    // The worker, raising when none was given.
    IUndoWorker *Worker() const;
    IUndoWorker *FPageWorker = nullptr;

private:
    quint64 FStamp = 0;
};

// Rises by one at every call: the order in which steps were recorded.
quint64 NextUndoStamp();

// A step of the project's page tree (a page deleted or renamed). It lies on
// no page's stack: Undo and Redo take it in turn with the steps of the page
// shown, by the time they were recorded.
struct TProjectStep
{
    std::function<void()> Undo;
    std::function<void()> Redo;
    quint64 Stamp = 0;
};

struct TComEntry
{
    QString CtrlName;
    QString GroupPath;
    QString ControlID;
    QByteArray Source;
    int ZOrder = 0;
};

class TComponentCommandBase : public TCommandBase
{
public:
    int Count() const { return static_cast<int>(FList.size()); }
    int ContentCount() const override { return Count(); }
    const std::vector<TComEntry> &Entries() const { return FList; }
    // With XML text the entry keeps the compressed payload and stays sorted
    // by z-order (after entries of equal z-order); without, it is appended.
    // Raises on XML that does not parse.
    virtual void AddComponent(TBrimComponent *ACom, const QString &AContent = QString());
    // The same for a component known only by its element text (one already
    // freed): type and ID come from the "control" element.
    void AddComponentXml(const QString &AGroupPath, const QString &AContent);

protected:
    // Parses the text into a "BrimAsset" payload entry; raises on bad XML.
    static TComEntry MakeXmlEntry(const QString &AContent);
    void InsertSorted(TComEntry AEntry);
    std::vector<TComEntry> FList;
};

class TAddCmd : public TComponentCommandBase
{
public:
    bool IsUseRootGroup() const { return FUseRootGroup; }
    void SetIsUseRootGroup(bool AValue) { FUseRootGroup = AValue; }
    bool IsAutoUnGroup() const { return FAutoUnGroup; }
    void SetIsAutoUnGroup(bool AValue) { FAutoUnGroup = AValue; }
    void Execute() override { DeleteEntries(); }
    void UnExecute() override { CreateEntries(); }
    QString ClassName() const override { return QStringLiteral("TAddCmd"); }
    QString ToString() const override;

protected:
    void DeleteEntries();
    void CreateEntries();

private:
    bool FUseRootGroup = false;
    bool FAutoUnGroup = true;
};

class TDeleteCmd : public TAddCmd
{
public:
    void Execute() override { CreateEntries(); }
    void UnExecute() override { DeleteEntries(); }
    QString ClassName() const override { return QStringLiteral("TDeleteCmd"); }
};

struct TPropEntry
{
    QString CtrlName;
    QString PropName;
    QVariant Value;
    QVariant OldValue;
    bool IsCompress = false;
};

class TPropertyCmd : public TCommandBase
{
public:
    bool IsValid() const override;
    int ContentCount() const override { return static_cast<int>(FPropContent.size()); }
    bool IsAutoSelected() const { return FIsAutoSelected; }
    void SetIsAutoSelected(bool AValue) { FIsAutoSelected = AValue; }
    void AddPropValue(TBrimComponent *ACom, const QString &APropName, const QVariant &AOldValue,
                      const QVariant &ANewValue, bool IsCompress = false, bool IsCompareEqual = true);
    void Execute() override { Apply(true); }
    void UnExecute() override { Apply(false); }
    QString ClassName() const override { return QStringLiteral("TPropertyCmd"); }
    QString ToString() const override;
    // Keys in recording order with their entries.
    const std::vector<std::pair<QString, std::vector<TPropEntry>>> &PropContent() const { return FPropContent; }
    // Takes in a later change of the same gesture: its new values replace
    // this command's, the old values stay the first ones.
    void Absorb(const TPropertyCmd &ALater);

private:
    void Apply(bool AOld);
    std::vector<std::pair<QString, std::vector<TPropEntry>>> FPropContent;
    bool FIsAutoSelected = true;
};

class TGroupCmd : public TComponentCommandBase
{
public:
    bool IsValid() const override { return true; }
    TGroupType GroupType() const { return FGroupType; }
    void SetGroupType(TGroupType AValue) { FGroupType = AValue; }
    void SetGroupCom(TBrimComponent *ACom);
    const QString &GroupComKey() const { return FGroupComKey; }
    // Also remembers the member's z-order in its group at this moment.
    void AddComponent(TBrimComponent *ACom, const QString &AContent = QString()) override;
    void Execute() override;
    void UnExecute() override;
    QString ClassName() const override { return QStringLiteral("TGroupCmd"); }

private:
    struct TMemberOrder
    {
        QString GroupPath;
        QString ControlID;
        int ZOrder;
    };
    void Dissolve(bool AIsMaster);
    void RestoreMemberOrders();
    std::vector<TMemberOrder> FMemberOrders;
    void Rebuild(bool AIsMaster);
    void EditKeyed(bool AEnter);
    TGroupType FGroupType = GtGroup;
    QString FGroupComKey;
};

enum TEditGroupType { egtEditGroup, egtEndEditGroup };

class TEditGroupCmd : public TComponentCommandBase
{
public:
    bool IsValid() const override { return true; }
    TEditGroupType EditGroupType() const { return FEditGroupType; }
    void SetEditGroupType(TEditGroupType AValue) { FEditGroupType = AValue; }
    void SetGroupCom(TBrimComponent *ACom);
    void SetUnEditGroup(TBrimComponent *ACom);
    const QString &EditGroupKey() const { return FEditGroupKey; }
    const QString &UnEditGroupKey() const { return FUnEditGroupKey; }
    void Execute() override;
    void UnExecute() override;
    QString ClassName() const override { return QStringLiteral("TEditGroupCmd"); }

private:
    void Enter(const QString &AKey);
    void Leave(const QString &AKey);
    QString FEditGroupKey;
    QString FUnEditGroupKey;
    TEditGroupType FEditGroupType = egtEditGroup;
};

class TLockCmd : public TComponentCommandBase
{
public:
    TLockType LockType() const { return FLockType; }
    void SetLockType(TLockType AValue) { FLockType = AValue; }
    void Execute() override { Apply(true); }
    void UnExecute() override { Apply(false); }
    QString ClassName() const override { return QStringLiteral("TLockCmd"); }

protected:
    virtual void DoLock(TBrimComponent *ACom);
    virtual void DoUnLock(TBrimComponent *ACom);

private:
    void Apply(bool ARevert);
    TLockType FLockType = LtLock;
};

class TLockSizeCmd : public TLockCmd
{
public:
    QString ClassName() const override { return QStringLiteral("TLockSizeCmd"); }

protected:
    void DoLock(TBrimComponent *ACom) override;
    void DoUnLock(TBrimComponent *ACom) override;
};

struct TOrderEntry
{
    QString GroupPath;
    QString ControlID;
    int OldOrder = 0;
    int NewOrder = 0;
};

class TOrderCmd : public TCommandBase
{
public:
    int ContentCount() const override { return static_cast<int>(FContentList.size()); }
    void AddComponent(TBrimComponent *ACom, int AOldZOrder, int ANewZOrder);
    const std::vector<TOrderEntry> &Entries() const { return FContentList; }
    void Execute() override { Apply(true); }
    void UnExecute() override { Apply(false); }
    QString ClassName() const override { return QStringLiteral("TOrderCmd"); }

private:
    void Apply(bool AOld);
    std::vector<TOrderEntry> FContentList;
};

class TCmdArray : public TCommandBase
{
public:
    int ContentCount() const override { return static_cast<int>(FList.size()); }
    // Takes ownership; no validity test.
    void AddCommand(TCommandBase *ACmdBase);
    void SetPageWorker(IUndoWorker *AWorker) override;
    void Execute() override;
    void UnExecute() override;
    QString ClassName() const override { return QStringLiteral("TCmdArray"); }
    TCommandBase *Command(int AIndex) const { return FList[static_cast<size_t>(AIndex)].get(); }

private:
    std::vector<std::unique_ptr<TCommandBase>> FList;
};

class TInteractiveCmd : public TCommandBase
{
public:
    // Copies the old data and the entry's current data, and remembers the
    // component's interaction focus.
    TInteractiveCmd(TBrimComponent *ACom, const TInteractiveData *AOldData, const TInteractiveEntry *AEntry);
    ~TInteractiveCmd() override;
    bool IsValid() const override { return true; }
    void Execute() override { Apply(*FOldData); }
    void UnExecute() override { Apply(*FNewData); }
    QString ClassName() const override { return QStringLiteral("TInteractiveCmd"); }

    const QString &LastEventType() const { return FLastEventType; }
    const QString &LastTargetID() const { return FLastTargetID; }
    const QString &LastCmdName() const { return FLastCmdName; }

private:
    void RememberFocus(TBrimComponent *ACom);
    void Apply(const TInteractiveData &AData);
    std::unique_ptr<TInteractiveData> FOldData;
    std::unique_ptr<TInteractiveData> FNewData;
    QString FEntryTitle;
    QString FComID;
    int FLastEntryIndex = 0;
    QString FLastEventType;
    QString FLastTargetID;
    QString FLastCmdName;
};

class TMultiPanelAddCmd : public TComponentCommandBase
{
public:
    explicit TMultiPanelAddCmd(const QString &AComID) : FParentGroupID(AComID) {}
    void AddComponent(TBrimComponent *ACom, const QString &AContent = QString()) override;
    void Execute() override { RemovePanels(); }
    void UnExecute() override { CreatePanels(); }
    QString ClassName() const override { return QStringLiteral("TMultiPanelAddCmd"); }

protected:
    void RemovePanels();
    void CreatePanels();

private:
    TBrimComponent *FindMultiPanel() const;
    QString FParentGroupID;
};

class TMultiPanelDelCmd : public TMultiPanelAddCmd
{
public:
    using TMultiPanelAddCmd::TMultiPanelAddCmd;
    void Execute() override { CreatePanels(); }
    void UnExecute() override { RemovePanels(); }
    QString ClassName() const override { return QStringLiteral("TMultiPanelDelCmd"); }
};

class TTranstateToRepeaterCmd : public TCommandBase
{
public:
    TTranstateToRepeaterCmd(const QString &ARepeatParentID, const QString &AOldEditGroupID, const QString &AOldData,
                            const QString &ARepeatData, const QStringList &ASelComIDs, const QString &ARepeatID);
    bool IsValid() const override { return true; }
    void Execute() override;
    void UnExecute() override;
    QString ClassName() const override { return QStringLiteral("TTranstateToRepeaterCmd"); }

private:
    TBrimGroup *FindHoldingGroup(const QString &AID) const;
    void RestoreEditedGroup(const QString &AID);
    QString FGroupID;
    QString FRepeatID;
    QStringList FSelComIDs;
    QString FRepeatData;
    QString FOldData;
    QString FOldEditGroupID;
};

// --- the stacks

class TUndoPage
{
public:
    explicit TUndoPage(const QString &APageID) : FPageID(APageID) {}
    TUndoPage(const TUndoPage &) = delete;
    TUndoPage &operator=(const TUndoPage &) = delete;

    void AddCommand(TCommandBase *ACmdBase);
    void Undo();
    void Redo();
    void Clear();
    bool IsAtSavePoint() const;
    void SetSavePoint();

    const QString &PageID() const { return FPageID; }
    int Header() const { return FHeader; }
    int Count() const { return static_cast<int>(FCmdList.size()); }
    TCommandBase *Command(int AIndex) const { return FCmdList[static_cast<size_t>(AIndex)].get(); }
    bool IsSavePointLost() const { return FLastCommandOverflow; }
    // The step the next Undo takes back, or none.
    TCommandBase *Top() const { return TopCommand(); }

    // After each addition a stack keeps at most this many commands.
    static constexpr int MaxCount = 99;

private:
    TCommandBase *TopCommand() const { return FHeader > 0 ? Command(FHeader - 1) : nullptr; }
    void LoseSavePointIf(TCommandBase *ACmd);
    QString FPageID;
    std::vector<std::unique_ptr<TCommandBase>> FCmdList;
    int FHeader = 0;
    TCommandBase *FLastCommand = nullptr;
    bool FLastCommandOverflow = false;
};

class TUndoManager
{
public:
    // Raises when the worker is none.
    explicit TUndoManager(IUndoWorker *AWorker);
    ~TUndoManager();
    TUndoManager(const TUndoManager &) = delete;
    TUndoManager &operator=(const TUndoManager &) = delete;

    bool CanUndo() const;
    bool CanRedo() const;
    QString PageID() const;
    void SetPageID(const QString &AValue);
    bool Enable() const { return FEnable; }
    void SetEnable(bool AValue) { FEnable = AValue; }

    // Takes ownership, except when it raises for want of a current page.
    void AddCommand(TCommandBase *ACmdBase);
    void AddCommand(std::unique_ptr<TCommandBase> ACmdBase);
    // Onto the stack of another page (made when missing); it runs when that
    // page is shown. Takes ownership.
    void AddCommandToPage(const QString &APageID, std::unique_ptr<TCommandBase> ACmdBase);
    void Undo();
    void Redo();
    void Clear();
    void SetProjectSaveState();
    // While a gesture key is set, property steps recorded one after another
    // under that key are one step (the turns of the wheel over one number
    // box); an empty key ends the gesture.
    void SetGestureKey(const QString &AKey) { FGestureKey = AKey; }
    // Records a step of the page tree; it clears what could be redone.
    void AddProjectStep(std::function<void()> AUndo, std::function<void()> ARedo);
    int ProjectStepCount() const { return static_cast<int>(FProjectUndo.size()); }
    const QString &GestureKey() const { return FGestureKey; }
    void ReleasePage(const QString &APageID) {}

    std::function<void(TUndoManager *Sender)> OnUndoHappened;
    // After a command joined the current page's stack, from whichever panel recorded it.
    std::function<void(TUndoManager *Sender)> OnCommandAdded;

    TUndoPage *CurrentPage() const { return FCurrentPage; }
    TUndoPage *FindPage(const QString &APageID) const;
    IUndoWorker *PageWorker() const { return FPageWorker; }

private:
    void AfterUndoRedo();
    QHash<QString, TUndoPage *> FDictionary;
    TUndoPage *FCurrentPage = nullptr;
    IUndoWorker *FPageWorker;
    bool FEnable = true;
    // Page-tree steps that Undo, and Redo, would take next (last = next).
    std::vector<TProjectStep> FProjectUndo;
    std::vector<TProjectStep> FProjectRedo;
    QString FGestureKey;
    // The step last recorded under a gesture key, on which page.
    QString FLastGestureKey;
    TCommandBase *FLastGestureCmd = nullptr;
    TUndoPage *FLastGesturePage = nullptr;
};

// --- recording procedures (through the undo manager of the component's page
// worker). All but AddPropertyChangeUndo swallow every failure.

void AddPropertyChangeUndo(TBrimComponent *ACom, const QString &APropName, const QVariant &AOldValue,
                           const QVariant &ANewValue);
void AddNewComUndo(TBrimComponent *ACom);
void AddNewComsUndo(const QList<TBrimComponent *> &AComs);
void AddEditGroupUndo(TBrimComponent *AGroup, TEditGroupType AType, TBrimComponent *ASecondGroup);
void AddLockUndo(TBrimComponent *ACom, TLockType AType);
void AddLockComsUndo(const QList<TBrimComponent *> &AComs, TLockType AType);
void AddLockSizeUndo(TBrimComponent *ACom, TLockType AType);
void AddZOrderUndo(TBrimComponent *ACom, int AOldZOrder);
// The undo manager of the worker that shows the component, or none.
TUndoManager *UndoManagerOf(TBrimComponent *ACom);
