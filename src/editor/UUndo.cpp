/*
 * Records editor changes as command objects and plays them back for undo and redo. Execute takes a
 * change back and UnExecute does it again, so the names run opposite to what a reader may expect.
 * A recording procedure builds a command, TUndoManager gives it a worker and a stamp, and
 * TUndoPage puts it on the stack of its page. Commands keep IDs and group paths instead of
 * component pointers, because a replay can delete a component and create it anew. Page-tree steps
 * live in two lists of the manager, and the shared stamp clock decides whether a page step or a
 * tree step goes next. A page must be set with SetPageID before commands can be stacked.
 */
#include "editor/UUndo.h"

#include <QScopeGuard>

#include "components/core/UBrimComBase.h"
#include "components/core/UBrimGroup.h"
#include "editor/messages/UBrimDispatchMessage.h"
#include "interactions/UBrimInteractiveData.h"
#include "libs/vxlib/USysUtils.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSystemUtils.h"

#include <QScopeGuard>
#include <QtEndian>

#include <algorithm>
#include <sstream>

#include <zlib.h>

namespace {

const QString NotAWorkerMessage = QStringLiteral("\"Worker\" not a TBrimPageWorker object.");

// Runs a step when leaving a scope, also on an exception.
template <class F>
class TScopeExit
{
public:
    explicit TScopeExit(F AFunc) : FFunc(std::move(AFunc)) {}
    // Runs the step unless Release was called. Destructors are noexcept by default, so a step that
    // throws here would end the program. Copying is deleted because a copy would run the step a
    // second time.
    ~TScopeExit()
    {
        if (FActive)
            FFunc();
    }
    void Release() { FActive = false; }
    TScopeExit(const TScopeExit &) = delete;
    TScopeExit &operator=(const TScopeExit &) = delete;

private:
    F FFunc;
    bool FActive = true;
};

// TPropertyCmd::Apply sends a bounds message for these four names and a message with the name and
// value for other properties.
bool IsBoundsProp(const QString &AName)
{
    return AName == QLatin1String("X") || AName == QLatin1String("Y") || AName == QLatin1String("Width") ||
           AName == QLatin1String("Height");
}

QString NodeText(const pugi::xml_node &ANode)
{
    std::ostringstream out;
    ANode.print(out, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    return QString::fromStdString(out.str());
}

} // namespace

// ---------------------------------------------------------------- payloads

QByteArray CompressUndoText(const QString &AText)
{
    // Each UTF-16 unit is written as two bytes, low byte first, whatever the byte order of the
    // machine: "Ab" becomes 41 00 62 00. Empty text still gives a short valid zlib stream, which
    // DecompressUndoText turns back into empty text.
    QByteArray raw(AText.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < AText.size(); ++i)
        qToLittleEndian<quint16>(AText.at(i).unicode(), raw.data() + i * 2);
    // compressBound gives the worst-case size, so compress2 cannot run out of room. The same
    // variable then receives the real length, to which the array is cut below.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
    const int rc = compress2(reinterpret_cast<Bytef *>(out.data()), &size,
                             reinterpret_cast<const Bytef *>(raw.constData()), static_cast<uLong>(raw.size()),
                             Z_DEFAULT_COMPRESSION);
    if (rc != Z_OK)
        RaiseError(QStringLiteral("The undo data cannot be compressed."));
    out.resize(static_cast<qsizetype>(size));
    return out;
}

// Reverses CompressUndoText. The unpacked length is not stored with the data, so the stream is
// inflated in 16 KB pieces until zlib reports its end. Data that is empty, cut short or corrupt
// raises an error instead of giving partial text.
QString DecompressUndoText(const QByteArray &AData)
{
    const QString damaged = QStringLiteral("The undo data is damaged.");
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        RaiseError(damaged);
    QByteArray raw;
    char buffer[16384];
    // The cast is needed because next_in is not const in zlib's default interface; inflate only
    // reads from it.
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(AData.constData()));
    zs.avail_in = static_cast<uInt>(AData.size());
    int rc = Z_OK;
    do {
        zs.next_out = reinterpret_cast<Bytef *>(buffer);
        zs.avail_out = sizeof(buffer);
        rc = inflate(&zs, Z_NO_FLUSH);
        // Anything but progress or the end of the stream is damage, including a call that could
        // not advance. The zlib state is freed before raising, since nothing after RaiseError
        // would do it.
        if (rc != Z_OK && rc != Z_STREAM_END) {
            inflateEnd(&zs);
            RaiseError(damaged);
        }
        raw.append(buffer, static_cast<qsizetype>(sizeof(buffer) - zs.avail_out));
        // A full output buffer is not an error even with no input left, because zlib may still
        // hold output for the next round. Only spare output room together with exhausted input
        // proves that the stream was cut.
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) {
            // Input ended before the stream did.
            inflateEnd(&zs);
            RaiseError(damaged);
        }
    } while (rc != Z_STREAM_END);
    inflateEnd(&zs);
    // Two bytes make one character, so an odd count cannot come from CompressUndoText.
    if (raw.size() % 2 != 0)
        RaiseError(damaged);
    QString text(raw.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(raw.constData() + i * 2));
    return text;
}

// ---------------------------------------------------------------- addressing

QString GetComGroupPath(TBrimComponent *ACom)
{
    QString path;
    if (ACom)
        ACom->GetGroupPathToRootGroup(path);
    return path;
}

// The key has the form path|ID: path "1,2" and ID "7" give "1,2|7", and an empty path gives "|7".
// A null component gives an empty key, which ParseKey rejects, so code that allows a missing
// component has to test for it first, as TEditGroupCmd does.
QString GetComKey(TBrimComponent *ACom)
{
    if (!ACom)
        return QString();
    return GetComGroupPath(ACom) + QLatin1Char('|') + ACom->ID();
}

// Gives the path that names the group itself as a container, while GetComGroupPath gives the path
// of the group that holds it. With outer path "1,2" and ID "5" the result is "1,2,5"; directly
// under the root it is "5". The root group and null both give an empty path.
QString GetGroupIDPath(TBrimComponent *AGroup)
{
    if (!AGroup || AGroup->IsRootGroup())
        return QString();
    const QString outer = GetComGroupPath(AGroup);
    return outer.isEmpty() ? AGroup->ID() : outer + QLatin1Char(',') + AGroup->ID();
}

QString GetComXmlText(TBrimComponent *ACom)
{
    return ACom ? NodeText(ACom->GetXmlNode()) : QString();
}

TBrimGroup *ComAsGroup(TBrimComponent *ACom)
{
    return dynamic_cast<TBrimGroup *>(ACom);
}

// ---------------------------------------------------------------- TCommandBase

void TCommandBase::SetPageWorker(IUndoWorker *AWorker)
{
    if (!AWorker)
        RaiseError(NotAWorkerMessage);
    FPageWorker = AWorker;
}

// Raises when no worker was set, so the commands use the result without a null test. During a
// replay that error reaches TUndoPage, which then clears its history.
IUndoWorker *TCommandBase::Worker() const
{
    if (!FPageWorker)
        RaiseError(NotAWorkerMessage);
    return FPageWorker;
}

// Splits at the first bar, so "1,2|7" gives "1,2" and "7", and "|7" gives an empty path. Without a
// bar the outputs are set to an empty path and "-1" before the error is raised.
void TCommandBase::ParseKey(const QString &AKey, QString &AGroupPath, QString &AControlID)
{
    const qsizetype bar = AKey.indexOf(QLatin1Char('|'));
    if (bar < 0) {
        AGroupPath.clear();
        AControlID = QStringLiteral("-1");
        RaiseError(QStringLiteral("Invalid component key \"%1\".").arg(AKey));
    }
    AGroupPath = AKey.left(bar);
    AControlID = AKey.mid(bar + 1);
}

// ---------------------------------------------------------------- TComponentCommandBase

TComEntry TComponentCommandBase::MakeXmlEntry(const QString &AContent)
{
    // Brings a payload into one form, a control inside a BrimAsset root, whether the caller passed
    // the bare control or the whole asset. The type, ID and z-order are read from that control,
    // and the normalized text is stored compressed. XML that cannot be read raises an error, so no
    // entry is made.
    pugi::xml_document source;
    QString error;
    if (!LoadXmlDocument(source, AContent.toUtf8(), &error))
        RaiseError(QStringLiteral("The component XML cannot be read: %1").arg(error));
    pugi::xml_document asset;
    pugi::xml_node root = source.document_element();
    if (QString::fromUtf8(root.name()) == QLatin1String("BrimAsset"))
        asset.append_copy(root);
    else
        asset.append_child("BrimAsset").append_copy(root);
    const pugi::xml_node control = GetChildNode(asset.document_element(), QStringLiteral("control"));
    TComEntry entry;
    entry.CtrlName = ReadAttrStr(control, QStringLiteral("controlTypeID"));
    entry.ControlID = ReadAttrStr(control, QStringLiteral("controlID"));
    entry.ZOrder = ReadAttrInt(control, QStringLiteral("zOrder"), 0);
    entry.Source = CompressUndoText(XmlDocumentText(asset));
    return entry;
}

// Keeps the list in ascending z-order, so replaying it from the front creates lower components
// before higher ones. Equal values keep their order of arrival: a new 3 put into 1, 3, 5 lands
// between 3 and 5.
void TComponentCommandBase::InsertSorted(TComEntry AEntry)
{
    auto pos = std::find_if(FList.begin(), FList.end(), [&](const TComEntry &e) { return e.ZOrder > AEntry.ZOrder; });
    FList.insert(pos, std::move(AEntry));
}

void TComponentCommandBase::AddComponent(TBrimComponent *ACom, const QString &AContent)
{
    if (!ACom)
        return;
    // Without XML the entry only identifies the component and goes to the end, in call order. That
    // suits commands which find an existing component and never create it.
    if (AContent.isEmpty()) {
        TComEntry entry;
        entry.CtrlName = ACom->TypeID();
        entry.GroupPath = GetComGroupPath(ACom);
        entry.ControlID = ACom->ID();
        FList.push_back(std::move(entry));
        return;
    }
    TComEntry entry = MakeXmlEntry(AContent);
    // The live component overrides the type and ID read from the XML, and the path can only come
    // from it. The z-order from the XML stays, as InsertSorted needs it.
    entry.CtrlName = ACom->TypeID();
    entry.GroupPath = GetComGroupPath(ACom);
    entry.ControlID = ACom->ID();
    InsertSorted(std::move(entry));
}

// For content that has no live component: type, ID and z-order come from the XML and the group
// path from the caller. Empty content adds nothing.
void TComponentCommandBase::AddComponentXml(const QString &AGroupPath, const QString &AContent)
{
    if (AContent.isEmpty())
        return;
    TComEntry entry = MakeXmlEntry(AContent);
    entry.GroupPath = AGroupPath;
    InsertSorted(std::move(entry));
}

// ---------------------------------------------------------------- TAddCmd

QString TAddCmd::ToString() const
{
    QStringList names;
    for (const TComEntry &e : FList)
        names << e.CtrlName;
    return ClassName() + QStringLiteral(" [") + names.join(QLatin1Char(',')) + QLatin1Char(']');
}

// Removes the added components. One that can no longer be found is skipped, so the rest are still
// removed. The selection is cleared at the end because it may have held components that are gone.
void TAddCmd::DeleteEntries()
{
    IUndoWorker *w = Worker();
    for (const TComEntry &e : FList) {
        TBrimComponent *com = w->GetComByGroupIDPath(e.GroupPath, e.ControlID, false);
        if (!com)
            continue;
        if (TBrimGroup *group = FUseRootGroup ? w->GetRootGroup() : w->GetActiveGroup())
            group->DeleteCom2(com, false, FAutoUnGroup, false);
    }
    if (TBrimGroup *active = w->GetActiveGroup())
        active->SelNone(true);
}

// Creates the components again from their stored XML, in list order, then selects them. Z-order
// notifications of the group are held back during the loop, so listeners hear of one finished
// change instead of one for each component.
void TAddCmd::CreateEntries()
{
    IUndoWorker *w = Worker();
    QList<TBrimComponent *> created;
    QStringList ids;
    QPointer<TBrimGroup> group;
    // Notifications come back on also when a payload fails half-way.
    TScopeExit restore([&] {
        if (group)
            group->SetIsStopZOrdeChangedNotify(false);
    });
    for (size_t i = 0; i < FList.size(); ++i) {
        const TComEntry &e = FList[i];
        if (i == 0) {
            // The path of the first entry, with an empty ID, stands for the group itself. Only
            // this group is silenced and notified, so the entries are expected to share it.
            group = ComAsGroup(w->GetComByGroupIDPath(e.GroupPath, QString(), false));
            if (group)
                group->SetIsStopZOrdeChangedNotify(true);
        }
        w->CreateComInSpecifiedGroup(e.GroupPath, DecompressUndoText(e.Source), &created);
        ids << e.ControlID;
    }
    // From here the normal path switches notifications back on itself. It has to happen between
    // the two calls below: the add notice goes out first, and the z-order notice needs the group
    // to be notifying again.
    restore.Release();
    if (group) {
        group->NotificationComsAdd(created);
        group->SetIsStopZOrdeChangedNotify(false);
        group->NotificationComsZOrderChanged();
    }
    if (!ids.isEmpty())
        w->SelComsInSpecifiedGroup(FList.back().GroupPath, ids.join(QLatin1Char(',')));
}

// ---------------------------------------------------------------- TPropertyCmd

bool TPropertyCmd::IsValid() const
{
    // The command is worth keeping when at least one value differs. Compressed entries count as a
    // change without a comparison.
    for (const auto &[key, entries] : FPropContent)
        for (const TPropEntry &e : entries)
            if (e.IsCompress || e.Value != e.OldValue)
                return true;
    return false;
}

void TPropertyCmd::AddPropValue(TBrimComponent *ACom, const QString &APropName, const QVariant &AOldValue,
                                const QVariant &ANewValue, bool IsCompress, bool IsCompareEqual)
{
    // With IsCompareEqual an unchanged value is dropped here. Without it the entry is stored,
    // though IsValid still rejects a command whose plain values are all unchanged.
    if (!ACom || (IsCompareEqual && AOldValue == ANewValue))
        return;
    const QString key = GetComKey(ACom);
    auto it = std::find_if(FPropContent.begin(), FPropContent.end(), [&](const auto &p) { return p.first == key; });
    if (it == FPropContent.end()) {
        FPropContent.emplace_back(key, std::vector<TPropEntry>());
        // The iterator is taken again because emplace_back may have moved the storage.
        it = std::prev(FPropContent.end());
    }
    // The first record of a property wins. Adding X 10 to 20 and then X 20 to 30 leaves 10 to 20;
    // joining successive changes is the work of Absorb.
    for (const TPropEntry &e : it->second)
        if (e.PropName == APropName)
            return;
    TPropEntry entry;
    entry.CtrlName = ACom->TypeID();
    entry.PropName = APropName;
    entry.IsCompress = IsCompress;
    if (IsCompress) {
        entry.Value = CompressUndoText(ANewValue.toString());
        entry.OldValue = CompressUndoText(AOldValue.toString());
    } else {
        entry.Value = ANewValue;
        entry.OldValue = AOldValue;
    }
    it->second.push_back(std::move(entry));
}

// Merges a later command of the same gesture into this one, so one undo covers both. For a
// property already present the old value stays and the new one is replaced: X 10 to 20 followed by
// 20 to 30 becomes 10 to 30. Properties and components not yet present are added whole.
void TPropertyCmd::Absorb(const TPropertyCmd &ALater)
{
    for (const auto &[key, entries] : ALater.FPropContent) {
        // The lambda below captures this alias because a structured binding cannot be captured
        // before C++20.
        const auto &name = key;
        auto it = std::find_if(FPropContent.begin(), FPropContent.end(), [&](const auto &p) { return p.first == name; });
        if (it == FPropContent.end()) {
            FPropContent.emplace_back(key, entries);
            continue;
        }
        for (const TPropEntry &e : entries) {
            auto same = std::find_if(it->second.begin(), it->second.end(),
                                     [&](const TPropEntry &m) { return m.PropName == e.PropName; });
            if (same == it->second.end())
                it->second.push_back(e);
            else
                same->Value = e.Value;
        }
    }
}

QString TPropertyCmd::ToString() const
{
    try {
        QStringList parts;
        for (const auto &[key, entries] : FPropContent) {
            QStringList names;
            for (const TPropEntry &e : entries)
                names << e.PropName;
            const QString type = entries.empty() ? QString() : entries.front().CtrlName;
            parts << type + QStringLiteral(":[") + names.join(QLatin1Char(',')) + QLatin1Char(']');
        }
        return ClassName() + QLatin1Char(' ') + parts.join(QStringLiteral(", "));
    } catch (...) {
        return ClassName();
    }
}

// Writes the old values for an undo or the new ones for a redo, then tells the component and its
// listeners. Keys are resolved at each replay, so a component created again under the same path
// and ID is found. A missing component has its values skipped.
void TPropertyCmd::Apply(bool AOld)
{
    IUndoWorker *w = Worker();
    QStringList ids;
    QString path;
    for (const auto &[key, entries] : FPropContent) {
        QString id;
        ParseKey(key, path, id);
        if (TBrimComponent *com = w->GetComByGroupIDPath(path, id, false)) {
            for (const TPropEntry &e : entries) {
                QVariant value = AOld ? e.OldValue : e.Value;
                if (e.IsCompress)
                    value = DecompressUndoText(value.toByteArray());
                // The link list is published read-only: its text goes back whole.
                if (e.PropName == QLatin1String("LinkContent"))
                    com->SetXMLStrToLinkList(value.toString());
                else
                    com->SetComponentPropValue(e.PropName, value);
                if (IsBoundsProp(e.PropName))
                    com->DispatchEvent(new TBrimComBoundsChangeMessage());
                else
                    com->DispatchEvent(new TBrimComPropertyChangeMessage(e.PropName, value, nullptr, false));
                com->NotifyPropertyChange(e.PropName, value);
            }
        }
        ids << id;
    }
    // The path still holds the group of the last key, while the IDs come from all keys, so
    // automatic selection expects the components to share one group.
    if (FIsAutoSelected && !FPropContent.empty())
        w->SelComsInSpecifiedGroup(path, ids.join(QLatin1Char(',')));
}

// ---------------------------------------------------------------- TGroupCmd

void TGroupCmd::SetGroupCom(TBrimComponent *ACom)
{
    FGroupComKey = GetComKey(ACom);
}

// Besides the usual entry, it notes where the member stands at this moment. For a grouping this
// must run before the members move into the group, or the noted paths and orders would be those
// inside it.
void TGroupCmd::AddComponent(TBrimComponent *ACom, const QString &AContent)
{
    TComponentCommandBase::AddComponent(ACom, AContent);
    if (ACom)
        FMemberOrders.push_back({GetComGroupPath(ACom), ACom->ID(), ACom->ZOrder()});
}

void TGroupCmd::RestoreMemberOrders()
{
    // Dissolving puts the members side by side where the group was; members
    // that were apart before grouping go back to their own places.
    std::vector<TMemberOrder> orders = FMemberOrders;
    // Members are placed from the lowest order up: recorded orders 5 and 2 are handled as 2, then
    // 5. Members that are gone or already in place are left alone.
    std::stable_sort(orders.begin(), orders.end(),
                     [](const TMemberOrder &a, const TMemberOrder &b) { return a.ZOrder < b.ZOrder; });
    for (const TMemberOrder &m : orders)
        if (TBrimComponent *com = Worker()->GetComByGroupIDPath(m.GroupPath, m.ControlID, false))
            if (com->ZOrder() != m.ZOrder)
                com->DoChangeZOrder(m.ZOrder, false);
}

// Takes the recorded action back by running its opposite: a grouping is dissolved, an ungrouping
// is rebuilt, and an entered group is left. UnExecute is the mirror image, so a new group type
// needs a case in both.
void TGroupCmd::Execute()
{
    switch (FGroupType) {
    case GtGroup: Dissolve(false); break;
    case GtUnGroup: Rebuild(false); break;
    case GtEditGroup: EditKeyed(false); break;
    case GtUnEditGroup: EditKeyed(true); break;
    case GtMaster: Dissolve(true); break;
    case GtUnMaster: Rebuild(true); break;
    }
}

void TGroupCmd::UnExecute()
{
    switch (FGroupType) {
    case GtGroup: Rebuild(false); break;
    case GtUnGroup: Dissolve(false); break;
    case GtEditGroup: EditKeyed(true); break;
    case GtUnEditGroup: EditKeyed(false); break;
    case GtMaster: Rebuild(true); break;
    case GtUnMaster: Dissolve(true); break;
    }
}

// UnGroup and UnMaster are given no group here, so the group is first made the only selected item.
// If it cannot be found, nothing changes, not even the selection.
void TGroupCmd::Dissolve(bool AIsMaster)
{
    IUndoWorker *w = Worker();
    QString path, id;
    ParseKey(FGroupComKey, path, id);
    TBrimComponent *group = w->GetComByGroupIDPath(path, id, false);
    if (!group)
        return;
    TBrimGroup *active = w->GetActiveGroup();
    active->SelNone(true);
    active->SelOneItem(group);
    if (AIsMaster)
        w->UnMaster(false, true, nullptr);
    else
        w->UnGroup(false, true, nullptr);
    // Only when a grouping is being undone do the members return to their noted places. Redoing an
    // ungroup also comes through here, and there the result of the ungrouping stands.
    if (FGroupType == GtGroup || FGroupType == GtMaster)
        RestoreMemberOrders();
}

// Forms the group again by selecting its members and calling Group or Master. The ID from the key
// is passed along, so that this command and others holding the same key can find the group again.
void TGroupCmd::Rebuild(bool AIsMaster)
{
    IUndoWorker *w = Worker();
    TBrimGroup *active = w->GetActiveGroup();
    active->SelNone(true);
    for (size_t i = 0; i < FList.size(); ++i) {
        TBrimComponent *com = w->GetComByGroupIDPath(FList[i].GroupPath, FList[i].ControlID, false);
        // A group without one of its members would be a different group, so a missing member ends
        // the step before anything is grouped.
        if (!com)
            return;
        if (i == 0)
            active->SelOneItem(com);
        else
            active->AddComToSelItems(com);
    }
    active->SelCurrentItems();
    QString path, id;
    ParseKey(FGroupComKey, path, id);
    if (AIsMaster)
        w->Master(false, id);
    else
        w->Group(false, id);
}

// Enters or leaves edit mode of the group named by the key. Undoing an entry leaves the group, and
// undoing a leave enters it. A key that no longer leads to a group is ignored.
void TGroupCmd::EditKeyed(bool AEnter)
{
    IUndoWorker *w = Worker();
    QString path, id;
    ParseKey(FGroupComKey, path, id);
    TBrimGroup *group = ComAsGroup(w->GetComByGroupIDPath(path, id, false));
    if (!group)
        return;
    if (AEnter)
        w->EditGroup(group, false, nullptr);
    else
        w->EndEditGroup(group, false, nullptr);
}

// ---------------------------------------------------------------- TEditGroupCmd

void TEditGroupCmd::SetGroupCom(TBrimComponent *ACom)
{
    FEditGroupKey = GetComKey(ACom);
}

void TEditGroupCmd::SetUnEditGroup(TBrimComponent *ACom)
{
    FUnEditGroupKey = GetComKey(ACom);
}

void TEditGroupCmd::Enter(const QString &AKey)
{
    // AddEditGroupUndo may store a null second group as an empty key. That half of the command
    // then does nothing, where ParseKey would raise.
    if (AKey.isEmpty())
        return;
    QString path, id;
    ParseKey(AKey, path, id);
    if (TBrimGroup *group = ComAsGroup(Worker()->GetComByGroupIDPath(path, id, false)))
        Worker()->EditGroup(group, false, nullptr);
}

void TEditGroupCmd::Leave(const QString &AKey)
{
    if (AKey.isEmpty())
        return;
    QString path, id;
    ParseKey(AKey, path, id);
    if (TBrimGroup *group = ComAsGroup(Worker()->GetComByGroupIDPath(path, id, false)))
        Worker()->EndEditGroup(group, false, nullptr);
}

// Undoing an entry leaves the group under the second key, and its redo enters the one under the
// first. For the other type the two calls change places.
void TEditGroupCmd::Execute()
{
    if (FEditGroupType == egtEditGroup)
        Leave(FUnEditGroupKey);
    else
        Enter(FEditGroupKey);
}

void TEditGroupCmd::UnExecute()
{
    if (FEditGroupType == egtEditGroup)
        Enter(FEditGroupKey);
    else
        Leave(FUnEditGroupKey);
}

// ---------------------------------------------------------------- TLockCmd

void TLockCmd::DoLock(TBrimComponent *ACom)
{
    ACom->SetIsLocked(true, true);
    ACom->Repaint();
}

// Unlocking goes through the active group, while locking acts on the component itself. Without an
// active group nothing is unlocked.
void TLockCmd::DoUnLock(TBrimComponent *ACom)
{
    if (TBrimGroup *active = Worker()->GetActiveGroup())
        active->UnLockCom(ACom, false);
}

void TLockSizeCmd::DoLock(TBrimComponent *ACom)
{
    ACom->SetSizeLocked(true);
    ACom->Repaint();
}

void TLockSizeCmd::DoUnLock(TBrimComponent *ACom)
{
    if (TBrimGroup *active = Worker()->GetActiveGroup())
        active->UnLockComSize(ACom, false);
}

// The comparison below picks the action. A lock command has false on the left, so a redo (false)
// locks and an undo (true) unlocks. An unlock command has true on the left, so the undo locks and
// the redo unlocks.
void TLockCmd::Apply(bool ARevert)
{
    IUndoWorker *w = Worker();
    QStringList ids;
    QString path;
    for (const TComEntry &e : FList) {
        TBrimComponent *com = w->GetComByGroupIDPath(e.GroupPath, e.ControlID, false);
        if (!com)
            continue;
        // Reverting an unlock and re-applying a lock both lock.
        if ((FLockType == LtUnLock) == ARevert)
            DoLock(com);
        else
            DoUnLock(com);
        ids << e.ControlID;
        path = e.GroupPath;
    }
    // Only undoing a lock selects the components again. The last path found serves for all IDs, so
    // they are expected to be in one group.
    if (ARevert && FLockType == LtLock && !ids.isEmpty())
        w->SelComsInSpecifiedGroup(path, ids.join(QLatin1Char(',')));
}

// ---------------------------------------------------------------- TOrderCmd

void TOrderCmd::AddComponent(TBrimComponent *ACom, int AOldZOrder, int ANewZOrder)
{
    // An unchanged order is not stored.
    if (!ACom || AOldZOrder == ANewZOrder)
        return;
    FContentList.push_back({GetComGroupPath(ACom), ACom->ID(), AOldZOrder, ANewZOrder});
}

void TOrderCmd::Apply(bool AOld)
{
    IUndoWorker *w = Worker();
    QStringList ids;
    for (const TOrderEntry &e : FContentList) {
        TBrimComponent *com = w->GetComByGroupIDPath(e.GroupPath, e.ControlID, false);
        if (!com)
            return;
        com->DoChangeZOrder(AOld ? e.OldOrder : e.NewOrder, false);
        ids << e.ControlID;
    }
    if (!FContentList.empty())
        w->SelComsInSpecifiedGroup(FContentList.back().GroupPath, ids.join(QLatin1Char(',')));
}

// ---------------------------------------------------------------- TCmdArray

void TCmdArray::AddCommand(TCommandBase *ACmdBase)
{
    if (ACmdBase)
        FList.emplace_back(ACmdBase);
}

// Child commands ask for their own worker, so it is passed on here. TUndoManager::AddCommand makes
// this call, so the children must be added before the array is handed over.
void TCmdArray::SetPageWorker(IUndoWorker *AWorker)
{
    TCommandBase::SetPageWorker(AWorker);
    for (auto &cmd : FList)
        cmd->SetPageWorker(AWorker);
}

// Takes the children back in reverse order, since a later one may build on an earlier one. With A
// and B recorded, undo runs B then A, and redo runs A then B.
void TCmdArray::Execute()
{
    for (auto it = FList.rbegin(); it != FList.rend(); ++it)
        (*it)->Execute();
}

void TCmdArray::UnExecute()
{
    for (auto &cmd : FList)
        cmd->UnExecute();
}

// ---------------------------------------------------------------- TInteractiveCmd

namespace {

// Whether the focus still points into the component's present tree; a focus
// left over from replaced data is never followed.
bool FocusIsLive(const TInteractiveData &AData, const TInteractiveRecord &AFocus)
{
    if (!AFocus.Event)
        return false;
    for (const auto &ev : AData.EventItems)
        if (ev.get() == AFocus.Event)
            return true;
    return false;
}

// Like the tests above and below, this compares addresses and never reads through the remembered
// pointer, which may belong to data already freed.
bool TargetIsLive(const TInteractiveEvent *AEvent, const TInteractiveTarget *ATarget)
{
    if (!AEvent || !ATarget)
        return false;
    for (const auto &b : AEvent->BehaviourItems)
        for (const auto &t : b->TargetItems)
            if (t.get() == ATarget)
                return true;
    return false;
}

bool CommandIsLive(const TInteractiveTarget *ATarget, const TInteractiveCommand *ACmd)
{
    if (!ATarget || !ACmd)
        return false;
    for (const auto &c : ATarget->CommandItems)
        if (c.get() == ACmd)
            return true;
    return false;
}

} // namespace

TInteractiveCmd::TInteractiveCmd(TBrimComponent *ACom, const TInteractiveData *AOldData,
                                 const TInteractiveEntry *AEntry)
    : FOldData(std::make_unique<TInteractiveData>()), FNewData(std::make_unique<TInteractiveData>())
{
    // Both states are copied into objects the command owns, so later edits of the component do not
    // reach them. A null source leaves that side empty.
    if (AOldData)
        AOldData->AssignTo(FOldData.get());
    if (AEntry) {
        AEntry->Data.AssignTo(FNewData.get());
        FEntryTitle = AEntry->Title;
    }
    if (ACom) {
        FComID = ACom->ID();
        RememberFocus(ACom);
    }
}

TInteractiveCmd::~TInteractiveCmd() = default;

// Stores the focus as an event type, target ID and command name instead of pointers, because Apply
// replaces the data they would point into. Where the remembered focus is no longer part of the
// data, the first event, target or command stands in. The entry looked at is the first one.
void TInteractiveCmd::RememberFocus(TBrimComponent *ACom)
{
    FLastEntryIndex = 0;
    TInteractiveEntries *entries = ACom->EntryList();
    if (!entries || entries->Count() == 0)
        return;
    const TInteractiveData &data = entries->Items[0]->Data;
    const TInteractiveRecord &focus = ACom->InputState().LastInteractiveRec;
    const bool live = FocusIsLive(data, focus);
    TInteractiveEvent *event = live ? focus.Event : data.EventItems.First();
    if (!event)
        return;
    FLastEventType = event->EventType;
    TInteractiveTarget *target = nullptr;
    if (live && TargetIsLive(event, focus.Target))
        target = focus.Target;
    else if (TInteractiveBehaviour *b = event->BehaviourItems.First())
        target = b->TargetItems.First();
    if (!target)
        return;
    FLastTargetID = target->TargetID;
    TInteractiveCommand *cmd = CommandIsLive(target, focus.Command) ? focus.Command : target->CommandItems.First();
    if (cmd)
        FLastCmdName = cmd->CmdName;
}

// Puts one of the two stored states into the component, rebuilds its focus, selects it and
// refreshes the interactive display. A component that is gone makes the step do nothing.
void TInteractiveCmd::Apply(const TInteractiveData &AData)
{
    IUndoWorker *w = Worker();
    TBrimGroup *root = w->GetRootGroup();
    TBrimComponent *com = root ? root->GetComByID(FComID, true) : nullptr;
    if (!com)
        return;
    TInteractiveEntries *entries = com->EntryList();
    if (entries) {
        for (const auto &entry : entries->Items)
            if (entry->Title == FEntryTitle) {
                // The entry is found by title, and only the first match is written.
                AData.AssignTo(&entry->Data);
                break;
            }
        // The focus record is built after the assignment, because its pointers must lead into the
        // new data. Parts that the new data lacks stay null. The behaviour is the first of the
        // event, as none was remembered.
        TInteractiveRecord rec;
        rec.EntryIndex = FLastEntryIndex;
        if (FLastEntryIndex >= 0 && FLastEntryIndex < entries->Count()) {
            const TInteractiveData &data = entries->Items[FLastEntryIndex]->Data;
            rec.Event = data.GetEvent(FLastEventType);
            rec.Behaviour = rec.Event ? rec.Event->BehaviourItems.First() : nullptr;
            rec.Target = data.FindTarget(FLastEventType, FLastTargetID);
            rec.Command = rec.Target ? rec.Target->CommandItems.FindByName(FLastCmdName) : nullptr;
        }
        com->InputState().LastInteractiveRec = rec;
    }
    if (TBrimGroup *parent = com->ParentGroup()) {
        const QList<TBrimComponent *> &sel = parent->SelItems();
        // Selecting is skipped when the component is already the only selected item.
        if (!(sel.size() == 1 && sel.first() == com))
            parent->SelOneItem(com);
    }
    w->UpdateInteractiveFaceData();
}

// ---------------------------------------------------------------- TMultiPanelAddCmd

void TMultiPanelAddCmd::AddComponent(TBrimComponent *ACom, const QString &AContent)
{
    const size_t before = FList.size();
    TComponentCommandBase::AddComponent(ACom, AContent);
    // An unchanged size means the base class took nothing, for instance for a null component. Past
    // this test the component is known to exist.
    if (FList.size() == before)
        return;
    // The new entry is the one naming this component (the list is sorted).
    for (TComEntry &e : FList)
        if (e.ControlID == ACom->ID() && e.GroupPath == GetComGroupPath(ACom)) {
            TBrimComponent *parent = ACom->ParentGroupCom();
            // Here GroupPath is reused to hold just the ID of the direct parent, not a path from
            // the root. CreatePanels looks that ID up inside the multi-panel, so the panels can be
            // restored even if the multi-panel itself has moved to another group.
            e.GroupPath = parent ? parent->ID() : QString();
            break;
        }
}

TBrimComponent *TMultiPanelAddCmd::FindMultiPanel() const
{
    TBrimGroup *root = Worker()->GetRootGroup();
    return root ? root->GetComByID(FParentGroupID, true) : nullptr;
}

// Deletes the recorded panels through their own parent groups, then lets the multi-panel refresh
// and selects it. Panels that are already gone are passed over.
void TMultiPanelAddCmd::RemovePanels()
{
    IUndoWorker *w = Worker();
    TBrimComponent *multi = FindMultiPanel();
    if (!multi)
        return;
    TBrimGroup *multiGroup = ComAsGroup(multi);
    for (const TComEntry &e : FList)
        if (TBrimComponent *com = multiGroup ? multiGroup->GetComByID(e.ControlID, true) : nullptr)
            if (TBrimGroup *parent = com->ParentGroup())
                parent->DeleteCom2(com, false, false, false);
    if (auto *panel = dynamic_cast<IContentPanelRefresh *>(multi))
        panel->Refresh();
    if (TBrimGroup *parent = multi->ParentGroup()) {
        parent->SelOneItem(multi);
        w->UpdateSelection(true);
    }
}

void TMultiPanelAddCmd::CreatePanels()
{
    IUndoWorker *w = Worker();
    TBrimComponent *multi = FindMultiPanel();
    if (!multi)
        return;
    TBrimGroup *multiGroup = ComAsGroup(multi);
    if (!multiGroup)
        return;
    for (const TComEntry &e : FList) {
        // An entry whose parent is the multi-panel itself goes straight into it, since a search
        // below it is only needed for deeper parents. If the parent is not found, the entry is
        // skipped.
        TBrimGroup *target =
            e.GroupPath == FParentGroupID ? multiGroup : ComAsGroup(multiGroup->GetComByID(e.GroupPath, true));
        if (!target)
            continue;
        w->CreateComInSpecifiedGroup(GetGroupIDPath(target),
                                     DecompressUndoText(e.Source), nullptr);
    }
    if (auto *panel = dynamic_cast<IContentPanelRefresh *>(multi))
        panel->Refresh();
    if (TBrimGroup *parent = multi->ParentGroup())
        parent->SelOneItem(multi);
}

// ---------------------------------------------------------------- TTranstateToRepeaterCmd

TTranstateToRepeaterCmd::TTranstateToRepeaterCmd(const QString &ARepeatParentID, const QString &AOldEditGroupID,
                                                 const QString &AOldData, const QString &ARepeatData,
                                                 const QStringList &ASelComIDs, const QString &ARepeatID)
    : FGroupID(ARepeatParentID), FRepeatID(ARepeatID), FSelComIDs(ASelComIDs), FRepeatData(ARepeatData),
      FOldData(AOldData), FOldEditGroupID(AOldEditGroupID)
{
}

// The root is compared by ID first and returned directly, before its contents are searched. An ID
// that belongs to something other than a group gives null.
TBrimGroup *TTranstateToRepeaterCmd::FindHoldingGroup(const QString &AID) const
{
    TBrimGroup *root = Worker()->GetRootGroup();
    if (!root || root->ID() == AID)
        return root;
    return ComAsGroup(root->GetComByID(AID, true));
}

// Makes the group with this ID the edited one by leaving or entering groups one level at a time.
// With root > A > B, going from B to root leaves B, then A; going from root to B enters A, then B.
// Groups in separate branches are left as they are.
void TTranstateToRepeaterCmd::RestoreEditedGroup(const QString &AID)
{
    IUndoWorker *w = Worker();
    TBrimGroup *active = w->GetActiveGroup();
    if (!active || active->ID() == AID)
        return;
    TBrimGroup *target = FindHoldingGroup(AID);
    if (!target)
        return;
    // Tests for a true ancestor: a component does not count as being inside itself.
    auto isInside = [](TBrimComponent *ACom, TBrimComponent *AOuter) {
        for (TBrimComponent *g = ACom ? ACom->ParentGroupCom() : nullptr; g; g = g->ParentGroupCom())
            if (g == AOuter)
                return true;
        return false;
    };
    if (isInside(active, target)) {
        // Each step must move outwards; a step that does not ends the walk.
        while (w->GetActiveGroup() && w->GetActiveGroup()->ID() != AID) {
            TBrimGroup *before = w->GetActiveGroup();
            w->EndEditGroup(before, false, nullptr);
            if (w->GetActiveGroup() == before)
                break;
        }
        return;
    }
    // Neither inside nor around the active group: nothing to walk.
    if (!isInside(target, active))
        return;
    while (w->GetActiveGroup() && w->GetActiveGroup()->ID() != AID) {
        TBrimGroup *before = w->GetActiveGroup();
        // Climbs from the target to the group directly below the active one, which is the next to
        // enter. Going from root to B inside A, the first round stops at A and the second at B
        // itself.
        TBrimComponent *next = target;
        while (next && next->ParentGroupCom() != before)
            next = next->ParentGroupCom();
        TBrimGroup *nextGroup = ComAsGroup(next);
        if (!nextGroup)
            break;
        w->EditGroup(nextGroup, false, nullptr);
        if (w->GetActiveGroup() == before)
            break;
    }
}

// Takes the transform back: the repeater is deleted, the old components are created from their
// saved XML, and the group edited before is entered again. The saved IDs are then selected in
// whichever group is active.
void TTranstateToRepeaterCmd::Execute()
{
    IUndoWorker *w = Worker();
    if (TBrimGroup *group = FindHoldingGroup(FGroupID)) {
        if (TBrimComponent *repeater = group->GetComByID(FRepeatID, false))
            group->DeleteCom2(repeater, false, false, false);
        QList<TBrimComponent *> created;
        w->CreateComInSpecifiedGroup(GetGroupIDPath(group), FOldData, &created);
        group->NotificationComsAdd(created);
        RestoreEditedGroup(FOldEditGroupID);
    }
    TBrimGroup *active = w->GetActiveGroup();
    if (!active)
        return;
    active->SelNone(false);
    for (TBrimComponent *c : active->Items())
        if (FSelComIDs.contains(c->ID()))
            active->AddComToSelItems(c);
    active->SelCurrentItems();
    // When none of the saved IDs is found there, the whole group is selected.
    if (active->SelItems().isEmpty())
        active->SelAll();
}

// Does the transform again: the original components are deleted and the repeater is created from
// its saved XML. The holding group is made the edited one first.
void TTranstateToRepeaterCmd::UnExecute()
{
    IUndoWorker *w = Worker();
    // A guarded pointer, because leaving edited groups may destroy this one; the test below then
    // ends the step.
    QPointer<TBrimGroup> group = FindHoldingGroup(FGroupID);
    RestoreEditedGroup(FGroupID);
    if (!group)
        return;
    group->SelNone(false);
    // The components are collected before any is deleted, since deleting changes the item list
    // being walked.
    QList<TBrimComponent *> doomed;
    for (TBrimComponent *c : group->Items())
        if (FSelComIDs.contains(c->ID()))
            doomed << c;
    for (TBrimComponent *c : doomed)
        group->AddComToSelItems(c);
    // The group may be left empty until the repeater arrives.
    const bool allowEmpty = group->IsAllowEmpty();
    // The scope guard puts the old setting back even if creating the repeater raises.
    group->SetIsAllowEmpty(true);
    TScopeExit restore([&] {
        if (group)
            group->SetIsAllowEmpty(allowEmpty);
    });
    for (TBrimComponent *c : doomed)
        group->DeleteCom2(c, false, false, false);
    QList<TBrimComponent *> created;
    w->CreateComInSpecifiedGroup(GetGroupIDPath(group), FRepeatData, &created);
    group->NotificationComsAdd(created);
    // The repeater alone is selected, as after the transform; the group's
    // other components stay as they were.
    group->SelNone(false);
    for (TBrimComponent *c : created)
        group->AddComToSelItems(c);
    group->SelCurrentItems();
}

// ---------------------------------------------------------------- TUndoPage

namespace {

// Called inside a catch block: writes the current exception to the log.
void LogCommandFailure(const QString &AWhere)
{
    QString text = QStringLiteral("unknown error");
    try {
        // Rethrows the exception being handled so that its type can be examined. Outside a catch
        // block this would end the program. An exception not derived from std::exception is logged
        // as an unknown error.
        throw;
    } catch (const std::exception &e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
    }
    TLogger::GetInstance()->Error(AWhere + QLatin1Char(' ') + text);
}

} // namespace

// The save point is a plain pointer to a command, so it must be dropped before that command is
// freed. Otherwise a new command at the same address could pass for the saved state.
void TUndoPage::LoseSavePointIf(TCommandBase *ACmd)
{
    if (ACmd && ACmd == FLastCommand) {
        FLastCommand = nullptr;
        FLastCommandOverflow = true;
    }
}

// Takes ownership of the command and puts it on top. FHeader counts the commands that are done:
// those below it can be undone and those from it on can be redone. With 5 commands and FHeader 3,
// the last two are dropped and the new one makes both numbers 4.
void TUndoPage::AddCommand(TCommandBase *ACmdBase)
{
    std::unique_ptr<TCommandBase> cmd(ACmdBase);
    while (Count() > FHeader) {
        LoseSavePointIf(FCmdList.back().get());
        FCmdList.pop_back();
    }
    FCmdList.push_back(std::move(cmd));
    ++FHeader;
    if (Count() > MaxCount) {
        TCommandBase *first = FCmdList.front().get();
        // The second test covers a save made on an empty stack. Once the first command is gone,
        // undo can no longer get back to that state, so the save point is given up.
        if (first == FLastCommand || (!FLastCommand && !FLastCommandOverflow)) {
            FLastCommand = nullptr;
            FLastCommandOverflow = true;
        }
        FCmdList.erase(FCmdList.begin());
        --FHeader;
    }
}

// The header is lowered before the command runs, whereas Redo raises it only afterwards. The
// exception stops here, so the caller sees an empty history instead of an error.
void TUndoPage::Undo()
{
    if (FHeader == 0)
        return;
    --FHeader;
    try {
        Command(FHeader)->Execute();
    } catch (...) {
        // A command that cannot be reverted leaves no history to trust.
        LogCommandFailure(QStringLiteral("TUndoPage.Undo"));
        Clear();
    }
}

void TUndoPage::Redo()
{
    if (FHeader >= Count())
        return;
    try {
        Command(FHeader)->UnExecute();
        ++FHeader;
    } catch (...) {
        LogCommandFailure(QStringLiteral("TUndoPage.Redo"));
        Clear();
    }
}

// The overflow flag is set so that the emptied stack does not count as saved. Otherwise a failed
// undo would let the manager clear the modified mark of a page that had changed.
void TUndoPage::Clear()
{
    FCmdList.clear();
    FHeader = 0;
    FLastCommand = nullptr;
    FLastCommandOverflow = true;
}

// A null FLastCommand means one of two things: saved on an empty stack, or save point lost; the
// overflow flag tells them apart. After a save with three commands done, one undo makes this false
// and a redo makes it true again.
bool TUndoPage::IsAtSavePoint() const
{
    return TopCommand() == FLastCommand && (FLastCommand || !FLastCommandOverflow);
}

void TUndoPage::SetSavePoint()
{
    FLastCommand = TopCommand();
    FLastCommandOverflow = false;
}

// ---------------------------------------------------------------- TUndoManager

TUndoManager::TUndoManager(IUndoWorker *AWorker) : FPageWorker(AWorker)
{
    if (!AWorker)
        RaiseError(NotAWorkerMessage);
    FDictionary.reserve(5);
}

TUndoManager::~TUndoManager()
{
    // The dictionary owns the pages; FCurrentPage only points at one of them.
    qDeleteAll(FDictionary);
}

namespace {
// A page-tree step is being taken back or done again (UI thread only).
bool InProjectStep = false;
} // namespace

// One clock serves page commands and page-tree steps, so their stamps can be compared. It starts
// at 1 and never gives the same number twice in a session.
quint64 NextUndoStamp()
{
    static quint64 clock = 0;
    return ++clock;
}

bool TUndoManager::CanUndo() const
{
    return FEnable && ((FCurrentPage && FCurrentPage->Header() > 0) || !FProjectUndo.empty());
}

bool TUndoManager::CanRedo() const
{
    return FEnable && ((FCurrentPage && FCurrentPage->Header() < FCurrentPage->Count()) || !FProjectRedo.empty());
}

// Records a change of the page tree as a pair of callbacks. Both must be present, and whatever
// they capture must stay valid for as long as the step may be replayed. A new step ends what could
// be redone of the tree.
void TUndoManager::AddProjectStep(std::function<void()> AUndo, std::function<void()> ARedo)
{
    if (!FEnable || !AUndo || !ARedo)
        return;
    FProjectRedo.clear();
    FProjectUndo.push_back({std::move(AUndo), std::move(ARedo), NextUndoStamp()});
    // As many as a page keeps.
    if (FProjectUndo.size() > static_cast<size_t>(TUndoPage::MaxCount))
        FProjectUndo.erase(FProjectUndo.begin());
    if (OnCommandAdded)
        OnCommandAdded(this);
}

QString TUndoManager::PageID() const
{
    return FCurrentPage ? FCurrentPage->PageID() : QString();
}

// Makes this the current page, creating its stack on first use, and switches recording on. An
// empty ID changes nothing, so the previous page stays current.
void TUndoManager::SetPageID(const QString &AValue)
{
    if (AValue.isEmpty())
        return;
    TUndoPage *page = FDictionary.value(AValue);
    if (!page) {
        page = new TUndoPage(AValue);
        FDictionary.insert(AValue, page);
    }
    FCurrentPage = page;
    FEnable = true;
}

TUndoPage *TUndoManager::FindPage(const QString &APageID) const
{
    return FDictionary.value(APageID);
}

// On a normal return the command belongs to the manager, which deletes it at once if recording is
// off or the command holds no change. An error raised before it is stored leaves it with the
// caller, and the overloads and helpers that pass a smart pointer rely on this.
void TUndoManager::AddCommand(TCommandBase *ACmdBase)
{
    AssertTrue(ACmdBase != nullptr, QStringLiteral("TUndoManager.AddCommand without a command."));
    if (!FEnable || !ACmdBase->IsValid()) {
        delete ACmdBase;
        return;
    }
    if (!FCurrentPage)
        RaiseError(QStringLiteral("The undo page is null."));
    ACmdBase->SetPageWorker(FPageWorker);
    // The gesture's last step is looked at only while it is still the top of
    // the stack it went onto (an undo in between ends the gesture).
    const bool onTop = !FGestureKey.isEmpty() && FGestureKey == FLastGestureKey && FLastGestureCmd &&
                       FLastGesturePage == FCurrentPage && FCurrentPage->Top() == FLastGestureCmd &&
                       !FCurrentPage->IsAtSavePoint();
    auto *later = dynamic_cast<TPropertyCmd *>(ACmdBase);
    auto *earlier = onTop ? dynamic_cast<TPropertyCmd *>(FLastGestureCmd) : nullptr;
    // Only property commands merge, and the earlier one keeps its stamp and place. The save-point
    // test above matters because changing the saved command in place would leave the page looking
    // unmodified; a separate command is stacked instead.
    if (later && earlier) {
        earlier->Absorb(*later);
        delete ACmdBase;
    } else {
        ACmdBase->SetStamp(NextUndoStamp());
        FCurrentPage->AddCommand(ACmdBase);
        // A new edit ends what could be redone of the page tree too; a step
        // that a page-tree step records on its way (a page opened again sets
        // its components in place) does not.
        if (!InProjectStep)
            FProjectRedo.clear();
        FLastGestureKey = FGestureKey;
        // Without a gesture key no command is remembered, so separate edits do not merge.
        FLastGestureCmd = FGestureKey.isEmpty() ? nullptr : ACmdBase;
        FLastGesturePage = FCurrentPage;
    }
    if (OnCommandAdded)
        OnCommandAdded(this);
}

void TUndoManager::AddCommand(std::unique_ptr<TCommandBase> ACmdBase)
{
    // Ownership passes only when the manager does not raise.
    AddCommand(ACmdBase.get());
    (void)ACmdBase.release();
}

// Records on a page that need not be the current one, creating its stack if necessary. The current
// page takes the normal path with its merging and notice; another page gets the command directly,
// without OnCommandAdded. A command that is not accepted is freed on return.
void TUndoManager::AddCommandToPage(const QString &APageID, std::unique_ptr<TCommandBase> ACmdBase)
{
    if (!ACmdBase || APageID.isEmpty() || !FEnable || !ACmdBase->IsValid())
        return;
    if (FCurrentPage && FCurrentPage->PageID() == APageID) {
        AddCommand(std::move(ACmdBase));
        return;
    }
    TUndoPage *page = FDictionary.value(APageID);
    if (!page) {
        page = new TUndoPage(APageID);
        FDictionary.insert(APageID, page);
    }
    ACmdBase->SetPageWorker(FPageWorker);
    ACmdBase->SetStamp(NextUndoStamp());
    page->AddCommand(ACmdBase.release());
}

// Runs after page steps only, where both callers have made sure that a current page exists. Back
// at the save point the modified mark is removed, unless the page is specially modified; the mark
// is never set here.
void TUndoManager::AfterUndoRedo()
{
    if (OnUndoHappened)
        OnUndoHappened(this);
    if (!FCurrentPage->IsAtSavePoint())
        return;
    TBrimAbstractPage *node = FPageWorker->GetCurrentPage();
    if (node && !node->IsSpecialModified())
        node->SetIsModified(false);
}

// Example: a page command has stamp 7 and a tree step 9. The first undo takes the tree step, as 9
// is greater than 7, and the second takes the page command.
void TUndoManager::Undo()
{
    if (!FEnable || (!FCurrentPage && FProjectUndo.empty()))
        return;
    // Ends the running gesture, so its next edit starts a new command instead of changing one that
    // was just undone.
    FLastGestureCmd = nullptr;
    // The newer of the page's last step and the page tree's goes first.
    TCommandBase *top = FCurrentPage ? FCurrentPage->Top() : nullptr;
    if (!FProjectUndo.empty() && (!top || FProjectUndo.back().Stamp > top->Stamp())) {
        TProjectStep step = std::move(FProjectUndo.back());
        FProjectUndo.pop_back();
        // The step changes lists before it runs, and it runs from the local copy, which stays
        // valid even if the callback alters the lists.
        FProjectRedo.push_back(step);
        InProjectStep = true;
        const auto done = qScopeGuard([] { InProjectStep = false; });
        step.Undo();
        if (OnUndoHappened)
            OnUndoHappened(this);
        return;
    }
    // A current page is certain here: without one, the first test would have returned or the tree
    // branch would have been taken.
    FCurrentPage->Undo();
    AfterUndoRedo();
}

// Continues the example of stamps 7 and 9 with both undone: 9 is not less than 7, so the page
// command comes back first and the tree step second. The last tree step undone is the oldest, so
// the back of the redo list is the right candidate.
void TUndoManager::Redo()
{
    if (!FEnable || (!FCurrentPage && FProjectRedo.empty()))
        return;
    FLastGestureCmd = nullptr;
    // The older of the two candidates goes first, as they were undone last.
    TCommandBase *next = FCurrentPage && FCurrentPage->Header() < FCurrentPage->Count()
                             ? FCurrentPage->Command(FCurrentPage->Header())
                             : nullptr;
    if (!FProjectRedo.empty() && (!next || FProjectRedo.back().Stamp < next->Stamp())) {
        TProjectStep step = std::move(FProjectRedo.back());
        FProjectRedo.pop_back();
        FProjectUndo.push_back(step);
        InProjectStep = true;
        const auto done = qScopeGuard([] { InProjectStep = false; });
        step.Redo();
        if (OnUndoHappened)
            OnUndoHappened(this);
        return;
    }
    FCurrentPage->Redo();
    AfterUndoRedo();
}

// Empties the current page only; other pages and the page-tree steps keep their history.
void TUndoManager::Clear()
{
    FLastGestureCmd = nullptr;
    if (FCurrentPage && FEnable)
        FCurrentPage->Clear();
}

void TUndoManager::SetProjectSaveState()
{
    // Each page stack is marked, not just the current one, as the save covers the project.
    // as_const keeps the loop from detaching the Qt container.
    for (TUndoPage *page : std::as_const(FDictionary))
        page->SetSavePoint();
}

// ---------------------------------------------------------------- recording procedures

TUndoManager *UndoManagerOf(TBrimComponent *ACom)
{
    if (!ACom)
        return nullptr;
    // A component on no page layer, or on one that is not an undo worker, gives null, and the
    // recording procedures then do nothing.
    auto *worker = dynamic_cast<IUndoWorker *>(ACom->PageLayer());
    return worker ? worker->GetUndoManager() : nullptr;
}

namespace {

// Hands the command to the manager; a failure frees it and is swallowed so
// that the edit which recorded it goes on.
void RecordQuietly(TUndoManager *AManager, std::unique_ptr<TCommandBase> ACmd)
{
    if (!AManager)
        return;
    // The pointer is released only after AddCommand has returned. If it raises, the command is
    // still owned here and is freed on leaving.
    try {
        AManager->AddCommand(ACmd.get());
        (void)ACmd.release();
    } catch (const std::exception &e) {
        TLogger::GetInstance()->Warn(QStringLiteral("Undo record dropped: ") + QString::fromUtf8(e.what()));
    }
}

template <class F>
void BuildQuietly(TUndoManager *AManager, F ABuild)
{
    if (!AManager)
        return;
    // Building runs under its own handler because reading a component and packing its XML can
    // raise as well. Without a manager the builder is not called at all, which saves that work.
    std::unique_ptr<TCommandBase> cmd;
    try {
        cmd = ABuild();
    } catch (const std::exception &e) {
        TLogger::GetInstance()->Warn(QStringLiteral("Undo record dropped: ") + QString::fromUtf8(e.what()));
        return;
    }
    if (cmd)
        RecordQuietly(AManager, std::move(cmd));
}

} // namespace

void AddPropertyChangeUndo(TBrimComponent *ACom, const QString &APropName, const QVariant &AOldValue,
                           const QVariant &ANewValue)
{
    // Properties that are not published are left out, since the replay sets them by name. Unlike
    // the procedures below, this one lets errors from the manager reach the caller.
    if (!ACom || APropName.isEmpty() || AOldValue == ANewValue || !ACom->HasPublishedProperty(APropName))
        return;
    TUndoManager *manager = UndoManagerOf(ACom);
    if (!manager)
        return;
    auto cmd = std::make_unique<TPropertyCmd>();
    cmd->AddPropValue(ACom, APropName, AOldValue, ANewValue);
    manager->AddCommand(std::move(cmd));
}

void AddNewComUndo(TBrimComponent *ACom)
{
    if (!ACom)
        return;
    // The path, ID and XML are read now, so the component must already be in its group with its
    // final content.
    BuildQuietly(UndoManagerOf(ACom), [&] {
        auto cmd = std::make_unique<TAddCmd>();
        cmd->AddComponent(ACom, GetComXmlText(ACom));
        return cmd;
    });
}

void AddNewComsUndo(const QList<TBrimComponent *> &AComs)
{
    if (AComs.isEmpty() || !AComs.first())
        return;
    // One command holds the whole list, so a single undo removes them together. The first
    // component supplies the manager, and null elements after it are skipped.
    BuildQuietly(UndoManagerOf(AComs.first()), [&] {
        auto cmd = std::make_unique<TAddCmd>();
        for (TBrimComponent *c : AComs)
            cmd->AddComponent(c, GetComXmlText(c));
        return cmd;
    });
}

void AddEditGroupUndo(TBrimComponent *AGroup, TEditGroupType AType, TBrimComponent *ASecondGroup)
{
    if (!AGroup)
        return;
    BuildQuietly(UndoManagerOf(AGroup), [&] {
        auto cmd = std::make_unique<TEditGroupCmd>();
        cmd->SetEditGroupType(AType);
        cmd->SetGroupCom(AGroup);
        cmd->SetUnEditGroup(ASecondGroup);
        return cmd;
    });
}

void AddLockUndo(TBrimComponent *ACom, TLockType AType)
{
    if (!ACom)
        return;
    BuildQuietly(UndoManagerOf(ACom), [&] {
        auto cmd = std::make_unique<TLockCmd>();
        cmd->SetLockType(AType);
        cmd->AddComponent(ACom);
        return cmd;
    });
}

void AddLockComsUndo(const QList<TBrimComponent *> &AComs, TLockType AType)
{
    if (AComs.isEmpty() || !AComs.first())
        return;
    BuildQuietly(UndoManagerOf(AComs.first()), [&] {
        auto cmd = std::make_unique<TLockCmd>();
        cmd->SetLockType(AType);
        for (TBrimComponent *c : AComs)
            cmd->AddComponent(c);
        return cmd;
    });
}

void AddLockSizeUndo(TBrimComponent *ACom, TLockType AType)
{
    if (!ACom)
        return;
    BuildQuietly(UndoManagerOf(ACom), [&] {
        auto cmd = std::make_unique<TLockSizeCmd>();
        cmd->SetLockType(AType);
        cmd->AddComponent(ACom);
        return cmd;
    });
}

void AddZOrderUndo(TBrimComponent *ACom, int AOldZOrder)
{
    if (!ACom)
        return;
    BuildQuietly(UndoManagerOf(ACom), [&] {
        auto cmd = std::make_unique<TOrderCmd>();
        // The new order is read from the component, so this must be called after the move. Called
        // before it, both orders would be equal and nothing would be stored.
        cmd->AddComponent(ACom, AOldZOrder, ACom->ZOrder());
        return cmd;
    });
}
