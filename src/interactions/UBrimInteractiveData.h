#pragma once
// The interaction tree of a component: entries (hotspot areas) hold events,
// events hold behaviours, behaviours hold targets, targets hold commands,
// commands hold parameters. Every list owns its items; component references
// are resolved at run time and never owned or stored. Names are compared
// exactly, and look-ups answer the first match in list order.
#include "interactions/UBrimInteractiveTypes.h"
#include "resources/UBrimTypes.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

#include <pugixml.hpp>

class TInteractiveEvent;
class TInteractiveBehaviour;
class TInteractiveTarget;
class TInteractiveCommand;
class TInteractiveCommandParam;
class TInteractiveEntry;

class TInteractiveCommandParam
{
public:
    QString ParamName;
    QVariant Value;
    QString Description;

    void Assign(const TInteractiveCommandParam &source);
};

class TInteractiveCmdParamList : public TInteractiveObjectList<TInteractiveCommandParam>
{
public:
    TInteractiveCommandParam *Find(const QString &AParamName) const;
    bool HasParam(const QString &AParamName) const { return Find(AParamName) != nullptr; }
};

using TCmdValueChange =
    std::function<void(const QString &AParam, const QVariant &ANewValue, const QVariant &AOldValue)>;

class TInteractiveCommand
{
public:
    TInteractiveCommand() = default;
    TInteractiveCommand(const QString &ACmdName, const QString &ADescrition);
    TInteractiveCommand(const TInteractiveCommand &) = delete;
    TInteractiveCommand &operator=(const TInteractiveCommand &) = delete;

    TInteractiveCmdParamList Params;
    QString Descrition;
    QString CmdName;
    bool IsChecked = false;
    TCmdValueChange OnValueChange;
    TBrimComponent *SourceCom = nullptr;
    TBrimComponent *TargetCom = nullptr;
    TBrimComponent *RootSourceCom = nullptr;
    std::function<void(TInteractiveCommand *Sender)> OnValueChangeBefore;
    QString ID;
    int UsedDelay = 0;
    QList<TKeyValue> RecoveryValueArray;

    // The first parameter of that name; Null when there is none, except a
    // missing "Delay", which reads as 0.
    QVariant GetValue(const QString &AParam) const;
    // Changes an existing parameter only; equal values fire nothing.
    void SetValue(const QString &AParam, const QVariant &AValue);
    void ValueFromCurrent(bool IsFromCurrent);
    void SetAni(TAniInterpolationType AniType, int Duration, bool AutoReverse, bool Loop);
    QVariant GetRecoveryValue(const QString &Key) const;
    // The display title from the command table; empty for an unknown name.
    QString GetTitle() const;
    // Copies the checked flag, name, description and a deep copy of the
    // parameters; run-time references and handlers stay.
    void Assign(const TInteractiveCommand &Source);
    // Tells weak holders (the runtime) whether the item still exists.
    std::weak_ptr<const void> Life() const { return FLife; }

private:
    std::shared_ptr<const void> FLife = std::make_shared<char>();
};

class TInteractiveCommandList : public TInteractiveObjectList<TInteractiveCommand>
{
public:
    TInteractiveCommand *FindByName(const QString &ACmdName) const;
    // Finds or appends the command and the parameter (an empty parameter name
    // means the one named like the command) and stores the value without
    // change events.
    void AssignParam(const QString &ACmdName, const QString &AParamName, const QVariant &AValue,
                     const QString &ACmdDescription = QString());
    void SetCmdParamValue(const QString &ACmdName, const QString &AParamName, const QVariant &AValue);
    // Invalid (unassigned) when there is no such command.
    QVariant GetCmdParamValue(const QString &ACmdName, const QString &AParamName) const;
    bool RemoveCmd(const QString &ACmdName);

    // Declarations of the commands a component accepts as a target. Each
    // goes through AssignParam, so declaring again updates the parameters in
    // place. Small integers are stored as 8-bit values, colours as 32-bit
    // unsigned values; a value written later keeps its own type.
    // The common parameters every declared command starts with.
    void doCreateCommandInit(const QString &ACmdName);
    void InitVisibilityCmd();
    void InitMoveCmd();
    void InitResizeCmd();
    void InitRotateCmd();
    void InitScaleCmd();
    void InitSetColorCmd(quint32 AColor);
    void InitSetTextColorCmd(quint32 AColor);
    void InitSetTextCmd(const QString &Text);
    // "Terminate": stops what other sources run on the target.
    void InitTerminateCmd();
    // Declares a command by its name with the component's values where it
    // needs one ("Set Color", "Set Text Color", "Set Text"); false for a name
    // without a declaration here.
    bool InitCmdByName(const QString &ACmdName, quint32 AColor = 0, quint32 ATextColor = 0,
                       const QString &AText = QString());
    // Keeps a declared command's start and end value in step with the
    // component ("FromValue" and "ToValue"); nothing when not declared.
    void UpdateDeclaredValue(const QString &ACmdName, const QVariant &AValue);
};

// A small integer parameter value as the declarations store it.
QVariant InteractiveSmallInt(int AValue);

class TInteractiveTarget
{
public:
    TInteractiveTarget() = default;
    TInteractiveTarget(const TInteractiveTarget &) = delete;
    TInteractiveTarget &operator=(const TInteractiveTarget &) = delete;

    bool IsChecked = false;
    TInteractiveCommandList CommandItems;
    TInteractiveBehaviour *Master = nullptr; // not owned
    TInteractiveExecuteMode ExecMode = emSequence;
    bool IsLoop = false;
    bool IsAutoRecovery = false;
    bool ShouldRecovery = false;
    QString TargetID;

    TBrimComponent *TargetCom() const { return FTargetCom; }
    TBrimComponent *SourceCom() const { return FSourceCom; }
    TBrimComponent *RootSourceCom() const { return FRootSourceCom; }
    // Each also hands the component to every command of the target.
    void SetTargetCom(TBrimComponent *AValue);
    void SetSourceCom(TBrimComponent *AValue);
    void SetRootSourceCom(TBrimComponent *AValue);

    void AssignParam(const QString &ACmdName, const QString &AParamName, const QVariant &AValue,
                     const QString &ACmdDescription = QString());
    void AssignTo(TInteractiveTarget *DestTarget) const;
    // Tells weak holders (the runtime) whether the item still exists.
    std::weak_ptr<const void> Life() const { return FLife; }

private:
    std::shared_ptr<const void> FLife = std::make_shared<char>();
    TBrimComponent *FTargetCom = nullptr;
    TBrimComponent *FSourceCom = nullptr;
    TBrimComponent *FRootSourceCom = nullptr;
};

class TInteractiveTargetList : public TInteractiveObjectList<TInteractiveTarget>
{
};

class TInteractiveBehaviour
{
public:
    TInteractiveBehaviour() = default;
    TInteractiveBehaviour(const TInteractiveBehaviour &) = delete;
    TInteractiveBehaviour &operator=(const TInteractiveBehaviour &) = delete;

    TInteractiveTargetList TargetItems;
    QString Title;
    bool IsChecked = false;
    bool IsWait = false;
    TInteractiveExecuteMode ExecMode = emParallel;
    bool IsLoop = false;

    void RemoveTargetByID(const QString &TargetID);
    bool ReplaceTarget(const QString &AOldTargetID, const QString &ANewTargetID);
    void AssignTo(TInteractiveBehaviour *DestBehaviour) const;
    // Tells weak holders (the runtime) whether the item still exists.
    std::weak_ptr<const void> Life() const { return FLife; }

private:
    std::shared_ptr<const void> FLife = std::make_shared<char>();
};

class TInteractiveBehaviourList : public TInteractiveObjectList<TInteractiveBehaviour>
{
};

class TInteractiveEvent
{
public:
    // A new event holds one empty behaviour.
    TInteractiveEvent();
    explicit TInteractiveEvent(const QString &AEventType);
    TInteractiveEvent(const TInteractiveEvent &) = delete;
    TInteractiveEvent &operator=(const TInteractiveEvent &) = delete;

    TInteractiveBehaviourList BehaviourItems;
    QString EventType;
    bool IsChecked = false;

    // Removes the targets, then every behaviour left without targets.
    void RemoveTargetByID(const QString &TargetID);
    void AssignTo(TInteractiveEvent *DestEvent) const;
};

class TInteractiveEventList : public TInteractiveObjectList<TInteractiveEvent>
{
public:
    TInteractiveEvent *Find(const QString &AEventType) const;
    TInteractiveTarget *FindTarget(const QString &AEventType, const QString &ATargetID) const;
    bool ExistTargetCmdName(const QString &AEventType, const QString &ACmdName) const;
};

class TInteractiveData
{
public:
    TInteractiveData() = default;
    TInteractiveData(const TInteractiveData &) = delete;
    TInteractiveData &operator=(const TInteractiveData &) = delete;

    TInteractiveEventList EventItems;
    QString Title;

    TInteractiveEvent *GetEvent(const QString &AEventType) const { return EventItems.Find(AEventType); }
    TInteractiveTarget *FindTarget(const QString &AEventType, const QString &ATargetID) const
    {
        return EventItems.FindTarget(AEventType, ATargetID);
    }
    bool ExistTargetCmdName(const QString &AEventType, const QString &ACmdName) const
    {
        return EventItems.ExistTargetCmdName(AEventType, ACmdName);
    }
    // Deep copy into the destination (its events are replaced).
    void AssignTo(TInteractiveData *DestData) const;
};

// A path into the tree (references, not owned).
struct TInteractiveRecord
{
    int EntryIndex = 0;
    TInteractiveEvent *Event = nullptr;
    TInteractiveBehaviour *Behaviour = nullptr;
    TInteractiveTarget *Target = nullptr;
    TInteractiveCommand *Command = nullptr;
    TInteractiveCommandParam *Param = nullptr;

    void Reset() { *this = TInteractiveRecord(); }
};

class TInteractiveEntry
{
public:
    TInteractiveEntry();
    TInteractiveEntry(const TInteractiveEntry &) = delete;
    TInteractiveEntry &operator=(const TInteractiveEntry &) = delete;

    QString Title;
    TBrimLinkArea Area;
    TInteractiveData Data;

    bool IsValidEntry() const;
    bool ContainsPoint(const QPointF &APoint) const { return AreaRectContains(Area.Coords, APoint); }
    // Finds or creates the event, its first behaviour and the target (looked
    // for across all events of the entry). Raises on an empty target ID.
    TInteractiveRecord CreateNewTarget(const QString &AEventType, const QString &ATargetID, bool IsSetChecked);
    void RemoveTargetByID(const QString &TargetID);
    bool RemoveInteractiveCmd(const QString &AEventType, const QString &ATargetComID, const QString &ACmdName);
    void EditInteractiveCmdParam(const QString &AEventType, const QString &ATargetComID, const QString &ACmdName,
                                 const QString &AParamName, const QVariant &AValue);
    TInteractiveTarget *FindTarget(const QString &AEventType, const QString &ATargetID) const
    {
        return Data.FindTarget(AEventType, ATargetID);
    }
    bool ExistTargetCmdName(const QString &AEventType, const QString &ACmdName) const
    {
        return Data.ExistTargetCmdName(AEventType, ACmdName);
    }
    void Clear() { Data.EventItems.Clear(); }
};

class TInteractiveEntries
{
public:
    TInteractiveEntries() = default;
    TInteractiveEntries(const TInteractiveEntries &) = delete;
    TInteractiveEntries &operator=(const TInteractiveEntries &) = delete;

    TInteractiveObjectList<TInteractiveEntry> Items;

    int Count() const { return Items.Count(); }
    void Clear() { Items.Clear(); }
    TInteractiveEntry *GetEntryByMousePoint(const QPointF &MousePos) const;
    int GetIndexByItem(const TInteractiveEntry *AEntry) const { return Items.IndexOf(AEntry); }
    bool HasAvailableEntry() const;
    bool HasTerminateCmd(const TBrimComponent *ATargetCom) const;
    // The same by the target's ID, for targets not resolved yet.
    bool HasTerminateCmdForID(const QString &ATargetID) const;

    // The "interactiveData" XML below a container element named by the
    // caller. Writing replaces the container's content; a target acting on
    // ComID itself is marked. Reading replaces the entries; an entry holding
    // a value that does not convert is left out alone.
    void ExportXml(pugi::xml_node AXmlNode, const QString &ComID) const;
    void ImportXml(const pugi::xml_node &AXmlNode, const QString &ComID);
};

// One row of the events a component offers.
class TEventReco
{
public:
    QString EventType;
    QString EventCaption;
    TEventCategory EventCategory = ecBasic;
    TInteractiveTarget *LastTarget = nullptr;
    TInteractiveCommand *LastCommand = nullptr;
    bool IsMust = false;
};

// Marker referenced by trigger records.
class TInteractiveState
{
};

// The text a variant parameter is stored as, with its "varType" code.
QString InteractiveVarTypeOf(const QVariant &AValue);
QString InteractiveVarText(const QVariant &AValue);
// Raises EConvertError when the value text does not convert for the code.
QVariant InteractiveVarFromText(const QString &AText, int AVarType);
