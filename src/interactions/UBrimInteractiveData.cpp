#include "interactions/UBrimInteractiveData.h"

#include "interactions/UBrimInteractiveCmdFactory.h"

#include "libs/vxlib/USysUtils.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSystemUtils.h"

#include <limits>

// ====================================================================== parameters and commands

void TInteractiveCommandParam::Assign(const TInteractiveCommandParam &source)
{
    ParamName = source.ParamName;
    Value = source.Value;
    Description = source.Description;
}

TInteractiveCommandParam *TInteractiveCmdParamList::Find(const QString &AParamName) const
{
    for (const auto &p : *this)
        if (p->ParamName == AParamName)
            return p.get();
    return nullptr;
}

TInteractiveCommand::TInteractiveCommand(const QString &ACmdName, const QString &ADescrition)
    : Descrition(ADescrition), CmdName(ACmdName)
{
}

QVariant TInteractiveCommand::GetValue(const QString &AParam) const
{
    if (const TInteractiveCommandParam *p = Params.Find(AParam))
        return p->Value;
    if (AParam == QLatin1String("Delay"))
        return QVariant(0);
    return NullVariant();
}

void TInteractiveCommand::SetValue(const QString &AParam, const QVariant &AValue)
{
    TInteractiveCommandParam *p = Params.Find(AParam);
    if (!p)
        return;
    if (p->Value == AValue)
        return;
    if (OnValueChangeBefore)
        OnValueChangeBefore(this);
    const QVariant old = p->Value;
    p->Value = AValue;
    if (OnValueChange)
        OnValueChange(AParam, AValue, old);
}

void TInteractiveCommand::ValueFromCurrent(bool IsFromCurrent)
{
    SetValue(QStringLiteral("ValueFromCurrent"), IsFromCurrent);
}

void TInteractiveCommand::SetAni(TAniInterpolationType AniType, int Duration, bool AutoReverse, bool Loop)
{
    SetValue(QStringLiteral("AniInterpolation"), QVariant::fromValue<qint16>(static_cast<qint16>(AniType)));
    SetValue(QStringLiteral("AniDuration"), QVariant::fromValue<qint32>(Duration));
    SetValue(QStringLiteral("AniAutoReverse"), AutoReverse);
    SetValue(QStringLiteral("AniLoop"), Loop);
}

QVariant TInteractiveCommand::GetRecoveryValue(const QString &Key) const
{
    for (const TKeyValue &kv : RecoveryValueArray)
        if (kv.Key == Key)
            return kv.Value;
    return NullVariant();
}

QString TInteractiveCommand::GetTitle() const
{
    return TInteractiveCommandFactory::GetTitle(CmdName);
}

void TInteractiveCommand::Assign(const TInteractiveCommand &Source)
{
    if (&Source == this)
        return;
    IsChecked = Source.IsChecked;
    CmdName = Source.CmdName;
    Descrition = Source.Descrition;
    Params.Clear();
    for (const auto &p : Source.Params) {
        auto *copy = new TInteractiveCommandParam;
        copy->Assign(*p);
        Params.Add(copy);
    }
}

TInteractiveCommand *TInteractiveCommandList::FindByName(const QString &ACmdName) const
{
    for (const auto &c : *this)
        if (c->CmdName == ACmdName)
            return c.get();
    return nullptr;
}

void TInteractiveCommandList::AssignParam(const QString &ACmdName, const QString &AParamName, const QVariant &AValue,
                                          const QString &ACmdDescription)
{
    TInteractiveCommand *cmd = FindByName(ACmdName);
    if (!cmd)
        cmd = Add(new TInteractiveCommand(ACmdName, ACmdDescription));
    const QString name = AParamName.isEmpty() ? ACmdName : AParamName;
    TInteractiveCommandParam *p = cmd->Params.Find(name);
    if (!p) {
        p = cmd->Params.Add(new TInteractiveCommandParam);
        p->ParamName = name;
    }
    p->Value = AValue;
}

void TInteractiveCommandList::SetCmdParamValue(const QString &ACmdName, const QString &AParamName,
                                               const QVariant &AValue)
{
    const QString name = AParamName.isEmpty() ? ACmdName : AParamName;
    for (const auto &c : *this)
        if (c->CmdName == ACmdName)
            c->SetValue(name, AValue);
}

QVariant TInteractiveCommandList::GetCmdParamValue(const QString &ACmdName, const QString &AParamName) const
{
    const TInteractiveCommand *cmd = FindByName(ACmdName);
    if (!cmd)
        return QVariant();
    return cmd->GetValue(AParamName.isEmpty() ? ACmdName : AParamName);
}

bool TInteractiveCommandList::RemoveCmd(const QString &ACmdName)
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->CmdName == ACmdName) {
            Delete(i);
            return true;
        }
    return false;
}

// ====================================================================== declarations

QVariant InteractiveSmallInt(int AValue)
{
    return QVariant::fromValue<quint8>(static_cast<quint8>(std::clamp(AValue, 0, 255)));
}

namespace {

const QString kAniInterpolation = QStringLiteral("AniInterpolation");
const QString kValueFromCurrent = QStringLiteral("ValueFromCurrent");
const QString kTerminateLoopByClick = QStringLiteral("TerminateLoopByClick");

} // namespace

void TInteractiveCommandList::doCreateCommandInit(const QString &ACmdName)
{
    AssignParam(ACmdName, kAniInterpolation, InteractiveSmallInt(aiLinear));
    AssignParam(ACmdName, QStringLiteral("AniDuration"), InteractiveSmallInt(200));
    AssignParam(ACmdName, QStringLiteral("AniAutoReverse"), false);
    AssignParam(ACmdName, QStringLiteral("AniLoop"), false);
    AssignParam(ACmdName, QStringLiteral("AniInterpolationTypeOut"), false);
    AssignParam(ACmdName, QStringLiteral("Delay"), InteractiveSmallInt(0));
}

void TInteractiveCommandList::InitVisibilityCmd()
{
    const QString &n = InteractiveCmdNames::Visibility;
    doCreateCommandInit(n);
    AssignParam(n, kValueFromCurrent, true);
    AssignParam(n, QStringLiteral("ForceFromInitValue"), false);
    AssignParam(n, QStringLiteral("ForceSetVisible"), false);
    AssignParam(n, QStringLiteral("Value"), InteractiveSmallInt(vbToggle));
    AssignParam(n, kTerminateLoopByClick, true);
}

void TInteractiveCommandList::InitMoveCmd()
{
    const QString &n = InteractiveCmdNames::Move;
    doCreateCommandInit(n);
    AssignParam(n, QStringLiteral("MoveMode"), InteractiveSmallInt(mmMoveBy));
    AssignParam(n, kValueFromCurrent, true);
    for (const char *p : {"FromX", "FromY", "ToX", "ToY"})
        AssignParam(n, QString::fromLatin1(p), InteractiveSmallInt(0));
    AssignParam(n, QStringLiteral("ByX"), InteractiveSmallInt(200));
    AssignParam(n, QStringLiteral("ByY"), InteractiveSmallInt(0));
    AssignParam(n, kTerminateLoopByClick, true);
    AssignParam(n, QStringLiteral("MovePlaceVert"), InteractiveSmallInt(3));
    AssignParam(n, QStringLiteral("MovePlaceHori"), InteractiveSmallInt(1));
}

void TInteractiveCommandList::InitResizeCmd()
{
    const QString &n = InteractiveCmdNames::Resize;
    doCreateCommandInit(n);
    AssignParam(n, kValueFromCurrent, true);
    AssignParam(n, QStringLiteral("ResizeDirection"), InteractiveSmallInt(rdTopLeft));
    AssignParam(n, QStringLiteral("ValueMode"), InteractiveSmallInt(0));
    for (const char *p : {"FromWidth", "FromHeight", "ToWidth", "ToHeight", "ToX", "ToY"})
        AssignParam(n, QString::fromLatin1(p), InteractiveSmallInt(0));
    AssignParam(n, kTerminateLoopByClick, true);
}

void TInteractiveCommandList::InitRotateCmd()
{
    const QString &n = InteractiveCmdNames::Rotate;
    doCreateCommandInit(n);
    AssignParam(n, kValueFromCurrent, true);
    AssignParam(n, QStringLiteral("RotateDirection"), InteractiveSmallInt(rmClockwise));
    AssignParam(n, QStringLiteral("ValueMode"), InteractiveSmallInt(0));
    AssignParam(n, QStringLiteral("CenterMode"), InteractiveSmallInt(4));
    AssignParam(n, QStringLiteral("FromAngle"), InteractiveSmallInt(0));
    AssignParam(n, QStringLiteral("ToAngle"), InteractiveSmallInt(90));
    AssignParam(n, QStringLiteral("RotateCenterX"), InteractiveSmallInt(0));
    AssignParam(n, QStringLiteral("RotateCenterY"), InteractiveSmallInt(0));
    AssignParam(n, kTerminateLoopByClick, true);
}

void TInteractiveCommandList::InitScaleCmd()
{
    const QString &n = InteractiveCmdNames::Scale;
    doCreateCommandInit(n);
    AssignParam(n, kValueFromCurrent, true);
    AssignParam(n, QStringLiteral("ScaleDirection"), InteractiveSmallInt(smCenter));
    AssignParam(n, QStringLiteral("ValueMode"), InteractiveSmallInt(0));
    for (const char *p : {"FromScaleX", "FromScaleY", "ToScaleX", "ToScaleY"})
        AssignParam(n, QString::fromLatin1(p), InteractiveSmallInt(1));
    AssignParam(n, QStringLiteral("ToX"), InteractiveSmallInt(0));
    AssignParam(n, QStringLiteral("ToY"), InteractiveSmallInt(0));
    AssignParam(n, kTerminateLoopByClick, true);
}

void TInteractiveCommandList::InitSetColorCmd(quint32 AColor)
{
    const QString &n = InteractiveCmdNames::SetColor;
    doCreateCommandInit(n);
    AssignParam(n, QStringLiteral("FromValue"), AColor);
    AssignParam(n, QStringLiteral("ToValue"), AColor);
    AssignParam(n, kAniInterpolation, InteractiveSmallInt(aiNone));
}

void TInteractiveCommandList::InitSetTextColorCmd(quint32 AColor)
{
    const QString &n = InteractiveCmdNames::SetTextColor;
    doCreateCommandInit(n);
    AssignParam(n, QStringLiteral("FromValue"), AColor);
    AssignParam(n, QStringLiteral("ToValue"), AColor);
    AssignParam(n, kAniInterpolation, InteractiveSmallInt(aiNone));
}

void TInteractiveCommandList::InitSetTextCmd(const QString &Text)
{
    const QString &n = InteractiveCmdNames::SetText;
    doCreateCommandInit(n);
    AssignParam(n, QStringLiteral("FromValue"), Text);
    AssignParam(n, QStringLiteral("ToValue"), Text);
    AssignParam(n, kAniInterpolation, InteractiveSmallInt(aiNone));
}

void TInteractiveCommandList::InitTerminateCmd()
{
    // No parameter of its own; it acts directly, after its delay.
    const QString &n = InteractiveCmdNames::Terminate;
    doCreateCommandInit(n);
    AssignParam(n, kAniInterpolation, InteractiveSmallInt(aiNone));
}

bool TInteractiveCommandList::InitCmdByName(const QString &ACmdName, quint32 AColor, quint32 ATextColor,
                                            const QString &AText)
{
    using namespace InteractiveCmdNames;
    if (ACmdName == Visibility)
        InitVisibilityCmd();
    else if (ACmdName == Move)
        InitMoveCmd();
    else if (ACmdName == Resize)
        InitResizeCmd();
    else if (ACmdName == Rotate)
        InitRotateCmd();
    else if (ACmdName == Scale)
        InitScaleCmd();
    else if (ACmdName == SetColor)
        InitSetColorCmd(AColor);
    else if (ACmdName == SetTextColor)
        InitSetTextColorCmd(ATextColor);
    else if (ACmdName == SetText)
        InitSetTextCmd(AText);
    else if (ACmdName == Terminate)
        InitTerminateCmd();
    else
        return false;
    return true;
}

void TInteractiveCommandList::UpdateDeclaredValue(const QString &ACmdName, const QVariant &AValue)
{
    if (!FindByName(ACmdName))
        return;
    AssignParam(ACmdName, QStringLiteral("FromValue"), AValue);
    AssignParam(ACmdName, QStringLiteral("ToValue"), AValue);
}

// ====================================================================== targets, behaviours, events

void TInteractiveTarget::SetTargetCom(TBrimComponent *AValue)
{
    FTargetCom = AValue;
    for (const auto &c : CommandItems)
        c->TargetCom = AValue;
}

void TInteractiveTarget::SetSourceCom(TBrimComponent *AValue)
{
    FSourceCom = AValue;
    for (const auto &c : CommandItems)
        c->SourceCom = AValue;
}

void TInteractiveTarget::SetRootSourceCom(TBrimComponent *AValue)
{
    FRootSourceCom = AValue;
    for (const auto &c : CommandItems)
        c->RootSourceCom = AValue;
}

void TInteractiveTarget::AssignParam(const QString &ACmdName, const QString &AParamName, const QVariant &AValue,
                                     const QString &ACmdDescription)
{
    CommandItems.AssignParam(ACmdName, AParamName, AValue, ACmdDescription);
}

void TInteractiveTarget::AssignTo(TInteractiveTarget *DestTarget) const
{
    if (!DestTarget)
        RaiseTalvikError(QStringLiteral("TInteractiveTarget is nil"));
    if (DestTarget == this)
        return;
    DestTarget->CommandItems.Clear();
    DestTarget->TargetID = TargetID;
    DestTarget->IsChecked = IsChecked;
    DestTarget->ExecMode = ExecMode;
    DestTarget->IsAutoRecovery = IsAutoRecovery;
    DestTarget->IsLoop = IsLoop;
    for (const auto &c : CommandItems)
        DestTarget->CommandItems.Add(new TInteractiveCommand)->Assign(*c);
}

void TInteractiveBehaviour::RemoveTargetByID(const QString &TargetID)
{
    for (int i = TargetItems.Count() - 1; i >= 0; --i)
        if (TargetItems[i]->TargetID == TargetID)
            TargetItems.Delete(i);
}

bool TInteractiveBehaviour::ReplaceTarget(const QString &AOldTargetID, const QString &ANewTargetID)
{
    for (const auto &t : TargetItems)
        if (t->TargetID == AOldTargetID)
            t->TargetID = ANewTargetID;
    return true;
}

void TInteractiveBehaviour::AssignTo(TInteractiveBehaviour *DestBehaviour) const
{
    if (!DestBehaviour)
        RaiseTalvikError(QStringLiteral("TInteractiveBehaviour is nil"));
    if (DestBehaviour == this)
        return;
    DestBehaviour->TargetItems.Clear();
    DestBehaviour->Title = Title;
    DestBehaviour->IsChecked = IsChecked;
    DestBehaviour->IsWait = IsWait;
    DestBehaviour->ExecMode = ExecMode;
    DestBehaviour->IsLoop = IsLoop;
    for (const auto &t : TargetItems) {
        TInteractiveTarget *copy = DestBehaviour->TargetItems.Add(new TInteractiveTarget);
        t->AssignTo(copy);
        copy->Master = DestBehaviour;
    }
}

TInteractiveEvent::TInteractiveEvent()
{
    BehaviourItems.Add(new TInteractiveBehaviour);
}

TInteractiveEvent::TInteractiveEvent(const QString &AEventType) : TInteractiveEvent()
{
    EventType = AEventType;
}

void TInteractiveEvent::RemoveTargetByID(const QString &TargetID)
{
    for (int i = BehaviourItems.Count() - 1; i >= 0; --i) {
        TInteractiveBehaviour *b = BehaviourItems[i];
        b->RemoveTargetByID(TargetID);
        if (b->TargetItems.IsEmpty())
            BehaviourItems.Delete(i);
    }
}

void TInteractiveEvent::AssignTo(TInteractiveEvent *DestEvent) const
{
    if (!DestEvent)
        RaiseTalvikError(QStringLiteral("TInteractiveEvent is nil"));
    if (DestEvent == this)
        return;
    DestEvent->BehaviourItems.Clear();
    DestEvent->EventType = EventType;
    DestEvent->IsChecked = IsChecked;
    for (const auto &b : BehaviourItems)
        b->AssignTo(DestEvent->BehaviourItems.Add(new TInteractiveBehaviour));
}

TInteractiveEvent *TInteractiveEventList::Find(const QString &AEventType) const
{
    for (const auto &e : *this)
        if (e->EventType == AEventType)
            return e.get();
    return nullptr;
}

TInteractiveTarget *TInteractiveEventList::FindTarget(const QString &AEventType, const QString &ATargetID) const
{
    for (const auto &e : *this) {
        if (e->EventType != AEventType)
            continue;
        for (const auto &b : e->BehaviourItems)
            for (const auto &t : b->TargetItems)
                if (t->TargetID == ATargetID)
                    return t.get();
    }
    return nullptr;
}

bool TInteractiveEventList::ExistTargetCmdName(const QString &AEventType, const QString &ACmdName) const
{
    for (const auto &e : *this) {
        if (e->EventType != AEventType)
            continue;
        for (const auto &b : e->BehaviourItems)
            for (const auto &t : b->TargetItems)
                if (t->CommandItems.FindByName(ACmdName))
                    return true;
    }
    return false;
}

void TInteractiveData::AssignTo(TInteractiveData *DestData) const
{
    if (!DestData)
        RaiseTalvikError(QStringLiteral("TInteractiveData is nil"));
    if (DestData == this)
        return;
    DestData->EventItems.Clear();
    DestData->Title = Title;
    for (const auto &e : EventItems)
        e->AssignTo(DestData->EventItems.Add(new TInteractiveEvent));
}

// ====================================================================== entries

TInteractiveEntry::TInteractiveEntry() = default;

bool TInteractiveEntry::IsValidEntry() const
{
    return !Data.EventItems.IsEmpty() && !IsEmptyAreaRect(Area.Coords);
}

TInteractiveRecord TInteractiveEntry::CreateNewTarget(const QString &AEventType, const QString &ATargetID,
                                                      bool IsSetChecked)
{
    if (ATargetID.isEmpty())
        RaiseError(QStringLiteral("TargetID can not be a null string."));
    TInteractiveRecord rec;
    TInteractiveEvent *event = Data.EventItems.Find(AEventType);
    if (!event)
        event = Data.EventItems.Add(new TInteractiveEvent(AEventType));
    if (event->BehaviourItems.IsEmpty())
        event->BehaviourItems.Add(new TInteractiveBehaviour);
    TInteractiveBehaviour *behaviour = event->BehaviourItems.First();
    if (IsSetChecked) {
        event->IsChecked = true;
        behaviour->IsChecked = true;
    }
    TInteractiveTarget *target = Data.EventItems.FindTarget(AEventType, ATargetID);
    if (!target) {
        target = behaviour->TargetItems.Add(new TInteractiveTarget);
        target->Master = behaviour;
        target->IsChecked = IsSetChecked;
        target->TargetID = ATargetID;
    }
    rec.Event = event;
    rec.Behaviour = behaviour;
    rec.Target = target;
    return rec;
}

void TInteractiveEntry::RemoveTargetByID(const QString &TargetID)
{
    for (int i = Data.EventItems.Count() - 1; i >= 0; --i) {
        TInteractiveEvent *e = Data.EventItems[i];
        e->RemoveTargetByID(TargetID);
        if (e->BehaviourItems.IsEmpty())
            Data.EventItems.Delete(i);
    }
}

bool TInteractiveEntry::RemoveInteractiveCmd(const QString &AEventType, const QString &ATargetComID,
                                             const QString &ACmdName)
{
    TInteractiveTarget *t = FindTarget(AEventType, ATargetComID);
    return t && t->CommandItems.RemoveCmd(ACmdName);
}

void TInteractiveEntry::EditInteractiveCmdParam(const QString &AEventType, const QString &ATargetComID,
                                                const QString &ACmdName, const QString &AParamName,
                                                const QVariant &AValue)
{
    if (TInteractiveTarget *t = FindTarget(AEventType, ATargetComID))
        if (TInteractiveCommand *c = t->CommandItems.FindByName(ACmdName))
            c->SetValue(AParamName, AValue);
}

TInteractiveEntry *TInteractiveEntries::GetEntryByMousePoint(const QPointF &MousePos) const
{
    for (const auto &e : Items)
        if (e->IsValidEntry() && e->ContainsPoint(MousePos))
            return e.get();
    return nullptr;
}

bool TInteractiveEntries::HasAvailableEntry() const
{
    for (const auto &e : Items)
        if (e->IsValidEntry())
            return true;
    return false;
}

bool TInteractiveEntries::HasTerminateCmd(const TBrimComponent *ATargetCom) const
{
    for (const auto &entry : Items)
        for (const auto &e : entry->Data.EventItems)
            for (const auto &b : e->BehaviourItems)
                for (const auto &t : b->TargetItems)
                    if (t->TargetCom() == ATargetCom && t->CommandItems.FindByName(QStringLiteral("Terminate")))
                        return true;
    return false;
}

bool TInteractiveEntries::HasTerminateCmdForID(const QString &ATargetID) const
{
    if (ATargetID.isEmpty())
        return false;
    for (const auto &entry : Items)
        for (const auto &e : entry->Data.EventItems)
            for (const auto &b : e->BehaviourItems)
                for (const auto &t : b->TargetItems)
                    if (t->TargetID == ATargetID && t->CommandItems.FindByName(QStringLiteral("Terminate")))
                        return true;
    return false;
}

// ====================================================================== XML

namespace {

const QString kVarBool = QStringLiteral("11");
const QString kVarFloat = QStringLiteral("4");
const QString kVarInt = QStringLiteral("3");
const QString kVarInt64 = QStringLiteral("20");
const QString kVarString = QStringLiteral("256");

QString ReadDecoded(const pugi::xml_node &node, const QString &name)
{
    return URLDecode(ReadAttrStr(node, name));
}

pugi::xml_node AddChild(pugi::xml_node parent, const char *name)
{
    return parent.append_child(name);
}

void ReadCommand(const pugi::xml_node &node, TInteractiveCommand &cmd)
{
    cmd.CmdName = ReadAttrStr(node, QStringLiteral("name"));
    cmd.IsChecked = ReadAttrBool(node, QStringLiteral("isChecked"));
    cmd.Descrition = ReadDecoded(node, QStringLiteral("descrition"));
    for (pugi::xml_node pn = node.first_child(); pn; pn = pn.next_sibling()) {
        if (pn.type() != pugi::node_element)
            continue;
        auto *p = cmd.Params.Add(new TInteractiveCommandParam);
        p->ParamName = ReadAttrStr(pn, QStringLiteral("name"));
        p->Description = ReadDecoded(pn, QStringLiteral("description"));
        p->Value = InteractiveVarFromText(ReadAttrStr(pn, QStringLiteral("value")),
                                          ReadAttrInt(pn, QStringLiteral("varType"), 0));
    }
}

void ReadTarget(const pugi::xml_node &node, TInteractiveTarget &target)
{
    target.TargetID = ReadAttrStr(node, QStringLiteral("targetID"));
    target.IsChecked = ReadAttrBool(node, QStringLiteral("isChecked"));
    target.IsAutoRecovery = ReadAttrBool(node, QStringLiteral("isAutoRecovery"));
    target.IsLoop = ReadAttrBool(node, QStringLiteral("isLoop"));
    target.ExecMode = TEnumHelper<TInteractiveExecuteMode>::StrToEnum(ReadAttrStr(node, QStringLiteral("execMode")));
    for (pugi::xml_node cn = node.first_child(); cn; cn = cn.next_sibling())
        if (cn.type() == pugi::node_element)
            ReadCommand(cn, *target.CommandItems.Add(new TInteractiveCommand));
}

void ReadBehaviour(const pugi::xml_node &node, TInteractiveBehaviour &behaviour)
{
    behaviour.Title = ReadDecoded(node, QStringLiteral("title"));
    behaviour.IsChecked = ReadAttrBool(node, QStringLiteral("isChecked"));
    behaviour.IsWait = ReadAttrBool(node, QStringLiteral("isWait"));
    behaviour.IsLoop = ReadAttrBool(node, QStringLiteral("isLoop"));
    // Absent reads as the first mode, not the in-memory default.
    behaviour.ExecMode =
        TEnumHelper<TInteractiveExecuteMode>::StrToEnum(ReadAttrStr(node, QStringLiteral("execMode")));
    for (pugi::xml_node tn = node.first_child(); tn; tn = tn.next_sibling())
        if (tn.type() == pugi::node_element)
            ReadTarget(tn, *behaviour.TargetItems.Add(new TInteractiveTarget));
}

// Null when the event holds no behaviour and is to be dropped.
std::unique_ptr<TInteractiveEvent> ReadEvent(const pugi::xml_node &node)
{
    auto event = std::make_unique<TInteractiveEvent>();
    event->EventType = ReadAttrStr(node, QStringLiteral("eventType"));
    if (event->EventType.isEmpty())
        event->EventType = QStringLiteral("atClick");
    event->IsChecked = ReadAttrBool(node, QStringLiteral("isChecked"));
    event->BehaviourItems.Clear();
    for (pugi::xml_node bn = node.first_child(); bn; bn = bn.next_sibling())
        if (bn.type() == pugi::node_element)
            ReadBehaviour(bn, *event->BehaviourItems.Add(new TInteractiveBehaviour));
    if (event->BehaviourItems.IsEmpty())
        return nullptr;
    return event;
}

std::unique_ptr<TInteractiveEntry> ReadEntry(const pugi::xml_node &node)
{
    auto entry = std::make_unique<TInteractiveEntry>();
    entry->Title = ReadDecoded(node, QStringLiteral("title"));
    if (const pugi::xml_node area = GetChildNode(node, QStringLiteral("area")))
        ReadLinkAreaXml(area, entry->Area);
    if (const pugi::xml_node events = GetChildNode(node, QStringLiteral("events"))) {
        entry->Data.Title = ReadDecoded(events, QStringLiteral("title"));
        entry->Data.EventItems.Clear();
        for (pugi::xml_node en = events.first_child(); en; en = en.next_sibling())
            if (en.type() == pugi::node_element)
                if (auto event = ReadEvent(en))
                    entry->Data.EventItems.Add(std::move(event));
    }
    return entry;
}

} // namespace

QString InteractiveVarTypeOf(const QVariant &AValue)
{
    switch (AValue.typeId()) {
    case QMetaType::Bool:
        return kVarBool;
    case QMetaType::Float:
    case QMetaType::Double:
        return kVarFloat;
    case QMetaType::SChar:
    case QMetaType::Char:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::UChar:
    case QMetaType::UShort:
        return kVarInt;
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return kVarInt64;
    default:
        return kVarString;
    }
}

QString InteractiveVarText(const QVariant &AValue)
{
    const QString code = InteractiveVarTypeOf(AValue);
    if (code == kVarInt || code == kVarInt64)
        return AValue.typeId() == QMetaType::ULongLong || AValue.typeId() == QMetaType::ULong
                   ? QString::number(AValue.toULongLong())
                   : QString::number(AValue.toLongLong());
    return VarToStrInv(AValue);
}

QVariant InteractiveVarFromText(const QString &AText, int AVarType)
{
    switch (AVarType) {
    case 11: {
        bool b = false;
        if (!TryStrToBool(AText, b))
            throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(AText));
        return b;
    }
    case 4:
        return StrToFloatInv(AText);
    case 3: {
        int i = 0;
        if (!TryStrToInt(AText, i))
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(AText));
        return i;
    }
    case 20: {
        qint64 i = 0;
        if (TryStrToInt64(AText, i))
            return i;
        // An unsigned 64-bit value above the signed range is written in full;
        // keep it rather than losing the entry.
        bool ok = false;
        const quint64 u = AText.trimmed().toULongLong(&ok, 10);
        if (ok)
            return u;
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(AText));
    }
    default:
        return AText;
    }
}

void TInteractiveEntries::ExportXml(pugi::xml_node AXmlNode, const QString &ComID) const
{
    ClearXmlNode(AXmlNode);
    for (const auto &entry : Items) {
        pugi::xml_node en = AddChild(AXmlNode, "entry");
        WriteAttrStr(en, QStringLiteral("title"), URLEncode(entry->Title));
        WriteLinkAreaXml(AddChild(en, "area"), entry->Area);
        pugi::xml_node events = AddChild(en, "events");
        WriteAttrStr(events, QStringLiteral("title"), URLEncode(entry->Data.Title));
        for (const auto &event : entry->Data.EventItems) {
            if (event->BehaviourItems.IsEmpty())
                continue;
            pugi::xml_node evn = AddChild(events, "event");
            WriteAttrStr(evn, QStringLiteral("eventType"), event->EventType);
            WriteAttrBool(evn, QStringLiteral("isChecked"), event->IsChecked);
            for (const auto &b : event->BehaviourItems) {
                pugi::xml_node bn = AddChild(evn, "behaviour");
                WriteAttrStr(bn, QStringLiteral("title"), URLEncode(b->Title));
                WriteAttrBool(bn, QStringLiteral("isChecked"), b->IsChecked);
                WriteAttrBool(bn, QStringLiteral("isWait"), b->IsWait);
                WriteAttrBool(bn, QStringLiteral("isLoop"), b->IsLoop);
                WriteAttrStr(bn, QStringLiteral("execMode"), TEnumHelper<TInteractiveExecuteMode>::EnumToStr(b->ExecMode));
                for (const auto &t : b->TargetItems) {
                    pugi::xml_node tn = AddChild(bn, "target");
                    WriteAttrStr(tn, QStringLiteral("targetID"), t->TargetID);
                    if (t->TargetID == ComID)
                        WriteAttrStr(tn, QStringLiteral("IsNeedReplaceAsSelfID"), QStringLiteral("True"));
                    WriteAttrBool(tn, QStringLiteral("isChecked"), t->IsChecked);
                    WriteAttrBool(tn, QStringLiteral("isAutoRecovery"), t->IsAutoRecovery);
                    WriteAttrBool(tn, QStringLiteral("isLoop"), t->IsLoop);
                    WriteAttrStr(tn, QStringLiteral("execMode"), TEnumHelper<TInteractiveExecuteMode>::EnumToStr(t->ExecMode));
                    for (const auto &c : t->CommandItems) {
                        pugi::xml_node cn = AddChild(tn, "command");
                        WriteAttrStr(cn, QStringLiteral("name"), c->CmdName);
                        WriteAttrBool(cn, QStringLiteral("isChecked"), c->IsChecked);
                        WriteAttrStr(cn, QStringLiteral("descrition"), URLEncode(c->Descrition));
                        for (const auto &p : c->Params) {
                            pugi::xml_node pn = AddChild(cn, "param");
                            WriteAttrStr(pn, QStringLiteral("name"), p->ParamName);
                            WriteAttrStr(pn, QStringLiteral("value"), InteractiveVarText(p->Value));
                            WriteAttrStr(pn, QStringLiteral("varType"), InteractiveVarTypeOf(p->Value));
                            WriteAttrStr(pn, QStringLiteral("description"), URLEncode(p->Description));
                        }
                    }
                }
            }
        }
    }
}

void TInteractiveEntries::ImportXml(const pugi::xml_node &AXmlNode, const QString &ComID)
{
    Q_UNUSED(ComID)
    Items.Clear();
    for (pugi::xml_node en = AXmlNode.first_child(); en; en = en.next_sibling()) {
        if (en.type() != pugi::node_element)
            continue;
        try {
            Items.Add(ReadEntry(en));
        } catch (const std::exception &e) {
            // One damaged entry must not cost the others.
            TLogger::GetInstance()->Warn(QStringLiteral("Interaction entry skipped: %1").arg(QString::fromUtf8(e.what())));
        }
    }
}
