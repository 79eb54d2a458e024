/*
 * Walks a value and its map side by side, in both directions. The constructor of
 * TAbstractSerializer builds the map once; Serialize then starts WriteNode at the root,
 * Deserialize loads the document and starts ReadNode, and both recurse into structured members
 * while single values go through WriteSimpleValue and ReadSimpleValue. The read methods share one
 * signal for nothing to store, an invalid QVariant. Empty members are not written, and a missing
 * or unusable node leaves what the object being filled already holds.
 */
#pragma once
// The attribute-driven serializer: one engine walks an object (a QObject with
// Q_PROPERTY members) or a record (a Q_GADGET) by its meta data and talks to
// a document only through a few node operations; the XML and JSON back-ends
// supply those.
//
// Members are the properties of the class, its own before inherited ones
// (QObject's own properties are not members). Member attributes are class
// info entries (see TalvikRttiUtils.h):
//   Q_CLASSINFO("tvRoot", "name")            root element name of the type
//   Q_CLASSINFO("tvElement:Member", "name")  store Member under another name
//   Q_CLASSINFO("tvIgnore:Member", "")       neither write nor read Member
#include "talvik/TalvikError.h"
#include "talvik/serial/TalvikRttiUtils.h"

#include <QBuffer>
#include <QIODevice>
#include <QMetaEnum>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>

// Raised by the engine for either format, for types it cannot map, write or read and for documents
// without a usable root.
class EXmlSerializationError : public EBrimError
{
public:
    using EBrimError::EBrimError;
};

class TCustomTalvikAttribute : public TCustomAttribute
{
};

class TTalvikNameAttribute : public TCustomTalvikAttribute
{
public:
    explicit TTalvikNameAttribute(QString name) : FName(std::move(name)) {}
    const QString &Name() const { return FName; }

private:
    QString FName;
};

class tvIgnoreAttribute : public TCustomTalvikAttribute
{
};
class tvElementAttribute : public TTalvikNameAttribute
{
public:
    using TTalvikNameAttribute::TTalvikNameAttribute;
};
class tvRootAttribute : public TTalvikNameAttribute
{
public:
    using TTalvikNameAttribute::TTalvikNameAttribute;
};

// Makes the family known to TAttrUtils (idempotent).
void RegisterTalvikAttributes();

// ntNone tells Populate to leave the member out of the map; ntAttribute reaches the back-ends as
// the asAttribute flag.
enum class TMemberNodeType { ntNone, ntElement, ntAttribute };

struct TMemberMap
{
    std::optional<QMetaProperty> Member; // none at the root and for list items
    QMetaType Type;                      // the member's (or root's, or item's) type
    QString NodeName;
    QString ItemNodeName;
    TMemberNodeType NodeType = TMemberNodeType::ntElement;
    bool IsList = false;
    bool IsStructuredType = false; // an object or a record that is not a text record
    // For a list these are the members of its item type, so a list of records with two properties
    // has two entries however many records it holds.
    QList<TMemberMap> List;

    // Structured values get a node of their own; others are one value in the parent's node. A
    // record without members still counts through IsStructuredType.
    bool IsStructured() const { return IsList || IsStructuredType || !List.isEmpty(); }
    static TMemberMap CreateMap(const QMetaObject *declaring, const QMetaProperty &member,
                                QList<int> &typesInProgress);
};

class TTypeMapping
{
public:
    TMemberMap Map;
    void Populate(const QMetaType &type);
    void Populate(const QMetaType &type, QList<int> &typesInProgress);
};

// Helpers shared by the back-ends and the engine.
namespace TalvikSerial {
bool IsTextRecord(const QMetaType &type);
QString TextRecordToStr(const QVariant &value);
// Parses the text form of a text record; EConvertError for a bad TSize.
QVariant StrToTextRecord(const QMetaType &type, const QString &text);
QString FloatToJsonText(double value); // general form, 15 significant digits
// Numbers of a document; EConvertError for a text that is none.
qint64 TextToInt(const QString &text);
double TextToFloat(const QString &text);
bool IsListType(const QMetaType &type);
QMetaType ListItemType(const QMetaType &type);
QString XmlSafeName(const QString &name);
} // namespace TalvikSerial

// The common face of both back-ends (selected by a format number).
class TSerializerBase
{
public:
    // Needed because callers own and delete the back-end through this base class.
    virtual ~TSerializerBase() = default;
    // The document of the value; the caller owns the stream (rewind before reading).
    virtual std::unique_ptr<QIODevice> Serialize(const QVariant &value) = 0;
    // A new object (owned by the caller) or record read from the stream.
    virtual QVariant Deserialize(QIODevice &stream) = 0;
};

// 0: XML, 1: JSON; any other number raises EBrimError without a message.
std::unique_ptr<TSerializerBase> CreateSerializer(int format, const QMetaType &type);

template <typename TNode> class TAbstractSerializer : public TSerializerBase
{
public:
    // Mapping happens here, so a type that contains itself or a misplaced attribute throws when
    // the serializer is made, not when it is used.
    explicit TAbstractSerializer(const QMetaType &type) : FRootType(type)
    {
        RegisterTalvikAttributes();
        FMemberMap.Populate(type);
    }

    std::unique_ptr<QIODevice> Serialize(const QVariant &value) override
    {
        WriteNode(value, FMemberMap.Map, std::nullopt);
        return SaveDocument();
    }

    QVariant Deserialize(QIODevice &stream) override
    {
        LoadDocument(stream);
        TNode root = GetRootNode(QString());
        // At the root a missing node or one of the wrong kind is an error, whereas deeper down it
        // is skipped.
        if (IsNullNode(root) || !NodeFits(root, FMemberMap.Map.IsList))
            throw EXmlSerializationError(QStringLiteral("The document could not be read"));
        // The invalid parent makes ReadNode create a new object instead of looking for one to
        // fill.
        return ReadNode(root, FMemberMap.Map, QVariant());
    }

    const TTypeMapping &MemberMap() const { return FMemberMap; }

protected:
    virtual TNode GetRootNode(const QString &name) = 0;
    virtual int GetChildCount(TNode node) = 0;
    virtual TNode GetChildAt(TNode node, int index) = 0;
    virtual TNode FindChild(TNode node, const QString &name) = 0;
    virtual TNode AddChild(TNode parent, const QString &name) = 0;
    virtual TNode AddListNode(TNode parent, const QString &name) = 0;
    // In the three write calls node is the parent that receives the value: the node of the
    // member's holder or, for an item, the list node.
    virtual void WriteIntValue(TNode node, const QString &name, qint64 value, bool asAttribute) = 0;
    virtual void WriteFloatValue(TNode node, const QString &name, double value, bool asAttribute) = 0;
    virtual void WriteTextValue(TNode node, const QString &name, const QString &value, bool asAttribute) = 0;
    // The text read as a number; EConvertError when it is none.
    virtual std::optional<qint64> ReadIntValue(TNode node, const QString &name, int index, bool asAttribute)
    {
        // The default goes through text; a missing value stays nullopt and is not an error, unlike
        // text that is no number.
        auto t = ReadTextValue(node, name, index, asAttribute);
        if (!t)
            return std::nullopt;
        return TalvikSerial::TextToInt(*t);
    }
    virtual std::optional<double> ReadFloatValue(TNode node, const QString &name, int index, bool asAttribute)
    {
        auto t = ReadTextValue(node, name, index, asAttribute);
        if (!t)
            return std::nullopt;
        return TalvikSerial::TextToFloat(*t);
    }
    // An index of -1 asks for the value called name below node, 0 or more for the item at that
    // position of a list node. nullopt means nothing is stored there.
    virtual std::optional<QString> ReadTextValue(TNode node, const QString &name, int index, bool asAttribute) = 0;
    virtual void LoadDocument(QIODevice &stream) = 0;
    virtual std::unique_ptr<QIODevice> SaveDocument() = 0;
    virtual bool IsNullNode(TNode node) const = 0;
    // Whether a node can hold a list (or an object); a node of the other kind
    // is skipped so the member keeps its value.
    virtual bool NodeFits(TNode node, bool asList) const { return true; }

private:
    TTypeMapping FMemberMap;
    QMetaType FRootType;

    // Builds the map of one item from the map of its list. Member stays unset, which makes
    // ReadNode create a new object for an item and EnumOf look up an enumeration by its type name.
    static TMemberMap ItemMapOf(const TMemberMap &map)
    {
        TMemberMap item;
        item.Type = TalvikSerial::ListItemType(map.Type);
        item.NodeName = map.ItemNodeName.isEmpty() ? QStringLiteral("item") : map.ItemNodeName;
        item.NodeType = TMemberNodeType::ntElement;
        item.IsList = false;
        item.List = map.List;
        item.IsStructuredType = TSvRttiInfo::IsObjectType(item.Type) ||
                                (TSvRttiInfo::IsGadgetType(item.Type) && !TalvikSerial::IsTextRecord(item.Type));
        return item;
    }

    // Decides what is left out of the document: an invalid variant, a null object and an invalid
    // date. Zero, False and an empty string are real values and are written.
    static bool IsEmptyValue(const QVariant &v)
    {
        if (!v.isValid())
            return true;
        if (TSvRttiInfo::IsObjectType(v.metaType()))
            return TSvRttiInfo::ObjectOf(v) == nullptr;
        if (v.metaType().id() == QMetaType::QDateTime)
            return !v.toDateTime().isValid();
        return false;
    }

    static QMetaEnum EnumOf(const TMemberMap &map)
    {
        if (map.Member && (map.Member->isEnumType() || map.Member->isFlagType()))
            return map.Member->enumerator();
        const QMetaObject *mo = map.Type.metaObject();
        if (!mo)
            return {};
        QByteArray name = map.Type.name();
        // The prefix has 7 characters and the closing bracket 1, hence size - 8:
        // QFlags<TBox::Option> gives TBox::Option, and the next step leaves Option. Without a
        // colon lastIndexOf gives -1 and the whole name stays.
        if (name.startsWith("QFlags<"))
            name = name.mid(7, name.size() - 8);
        name = name.mid(name.lastIndexOf(':') + 1);
        // A flag type has two names in Qt, that of the set and that of its enumeration; a QFlags
        // type name carries the second, so both are compared.
        for (int i = 0; i < mo->enumeratorCount(); ++i)
            if (name == mo->enumerator(i).enumName() || name == mo->enumerator(i).name())
                return mo->enumerator(i);
        return {};
    }

    static qint64 OrdinalOf(const QVariant &v)
    {
        QVariant c = v;
        if (c.convert(QMetaType::fromType<qlonglong>()))
            return c.toLongLong();
        // Enumerations of any storage size.
        qint64 r = 0;
        // r starts at zero and at most eight bytes are copied, so a one-byte enumeration neither
        // reads past its storage nor leaves stray bits.
        std::memcpy(&r, v.constData(), std::min<size_t>(sizeof r, size_t(v.metaType().sizeOf())));
        return r;
    }

    // Writes the number straight into a value of the exact type, which suits enumerations and
    // QFlags because both are plain integers in memory; other types must not come here.
    static QVariant FromOrdinal(const QMetaType &type, qint64 ordinal)
    {
        QVariant r(type);
        std::memcpy(r.data(), &ordinal, std::min<size_t>(sizeof ordinal, size_t(type.sizeOf())));
        return r;
    }

    static double DateTimeToDays(const QDateTime &dt)
    {
        static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
        // The date and time are put together anew without the zone, so the clock reading is what
        // counts. 216000000 ms after the epoch give 2.5, two days and twelve hours.
        return double(epoch.msecsTo(QDateTime(dt.date(), dt.time()))) / 86400000.0;
    }

    static QDateTime DaysToDateTime(double days)
    {
        static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
        // Rounded rather than cut, because a fraction of a day is seldom exact in binary and could
        // fall just below the wanted millisecond.
        return epoch.addMSecs(qint64(std::llround(days * 86400000.0)));
    }

    void WriteNode(const QVariant &value, const TMemberMap &map, std::optional<TNode> parent)
    {
        if (map.IsList) {
            // The node is made before the value is looked at, so an empty list is still seen in
            // the document and differs from a missing one.
            TNode node = parent ? AddListNode(*parent, map.NodeName) : GetRootNode(map.NodeName);
            const TMemberMap itemMap = ItemMapOf(map);
            if (!IsEmptyValue(value)) {
                TEnumerableFactory factory(value);
                auto e = factory.GetEnumerator();
                while (e->MoveNext()) {
                    const QVariant item = e->Current();
                    if (itemMap.IsStructured()) {
                        // A null object in the list leaves no entry, so the list read back is
                        // shorter.
                        if (!IsEmptyValue(item))
                            WriteNode(item, itemMap, node);
                    } else {
                        WriteSimpleValue(itemMap.Type, item, itemMap, node);
                    }
                }
            }
            return;
        }
        TNode node = parent ? AddChild(*parent, map.NodeName) : GetRootNode(map.NodeName);
        for (const TMemberMap &m : map.List) {
            const QVariant v = TSvRttiInfo::GetValue(*m.Member, value);
            // The member is left out entirely, and on reading it keeps what the new object starts
            // with.
            if (IsEmptyValue(v))
                continue;
            if (m.IsStructured())
                WriteNode(v, m, node);
            else
                WriteSimpleValue(m.Type, v, m, node);
        }
    }

    void WriteSimpleValue(const QMetaType &type, const QVariant &value, const TMemberMap &map, TNode node)
    {
        const bool asAttr = map.NodeType == TMemberNodeType::ntAttribute;
        const QString &name = map.NodeName;
        if (TalvikSerial::IsTextRecord(type))
            return WriteTextValue(node, name, TalvikSerial::TextRecordToStr(value), asAttr);
        switch (type.id()) {
        case QMetaType::Bool:
            return WriteTextValue(node, name, value.toBool() ? QStringLiteral("True") : QStringLiteral("False"), asAttr);
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
        case QMetaType::SChar: case QMetaType::UChar: case QMetaType::Char:
            return WriteIntValue(node, name, value.toLongLong(), asAttr);
        case QMetaType::Float: case QMetaType::Double:
            return WriteFloatValue(node, name, value.toDouble(), asAttr);
        case QMetaType::QDateTime:
            return WriteFloatValue(node, name, DateTimeToDays(value.toDateTime()), asAttr);
        case QMetaType::QString: case QMetaType::QChar:
            return WriteTextValue(node, name, value.toString(), asAttr);
        default:
            break;
        }
        if (type.flags() & QMetaType::IsEnumeration) {
            const QMetaEnum me = EnumOf(map);
            if (me.isValid()) {
                const qint64 v = OrdinalOf(value);
                if (me.isFlag())
                    return WriteTextValue(node, name, SetToStr(me, v), asAttr);
                // A value without a key gives an empty text, which matches no key on reading, so
                // the member then keeps its value.
                return WriteTextValue(node, name, QString::fromLatin1(me.valueToKey(int(v))), asAttr);
            }
        }
        if (type.id() >= QMetaType::User) {
            // A Q_FLAG set has the QFlags type.
            const QMetaEnum me = EnumOf(map);
            if (me.isValid() && me.isFlag())
                return WriteTextValue(node, name, SetToStr(me, OrdinalOf(value)), asAttr);
        }
        throw EXmlSerializationError(QStringLiteral("Type not Supported, yet...") +
                                     (type.id() == QMetaType::QVariant ? QStringLiteral("tkVariant")
                                                                       : QString::fromLatin1(type.name())));
    }

    static QString SetToStr(const QMetaEnum &me, qint64 v)
    {
        QList<std::pair<int, QString>> items;
        for (int i = 0; i < me.keyCount(); ++i) {
            const int bit = me.value(i);
            // Only keys with a single bit are listed, since bit & (bit - 1) clears the lowest set
            // bit. With keys A = 1, B = 2 and AB = 3 the value 3 gives [A,B]: AB is skipped
            // because 3 & 2 is 2.
            if (bit != 0 && (bit & (bit - 1)) == 0 && (v & bit))
                items.append({bit, QString::fromLatin1(me.key(i))});
        }
        std::sort(items.begin(), items.end(), [](auto &a, auto &b) { return a.first < b.first; });
        QStringList names;
        for (auto &i : items)
            names << i.second;
        return u'[' + names.join(u',') + u']';
    }

    // Reverse of SetToStr, but more lenient: brackets are optional, case is ignored and a key of
    // several bits is accepted. [] gives 0. One unknown name discards the whole set, because the
    // exception leaves before r is returned.
    static qint64 StrToSet(const QMetaEnum &me, const QString &text)
    {
        QString t = text.trimmed();
        if (t.startsWith(u'['))
            t.remove(0, 1);
        if (t.endsWith(u']'))
            t.chop(1);
        qint64 r = 0;
        for (const QString &raw : t.split(u',', Qt::SkipEmptyParts)) {
            const QString n = raw.trimmed();
            bool found = false;
            for (int i = 0; i < me.keyCount() && !found; ++i)
                if (n.compare(QLatin1String(me.key(i)), Qt::CaseInsensitive) == 0) {
                    r |= me.value(i);
                    found = true;
                }
            if (!found)
                throw EConvertError(QStringLiteral("Invalid property element: %1").arg(n));
        }
        return r;
    }

    // An empty result means: nothing (usable) stored, keep the member's value.
    QVariant ReadSimpleValue(const QMetaType &type, TNode node, int index, const TMemberMap &map)
    {
        const bool asAttr = map.NodeType == TMemberNodeType::ntAttribute;
        const QString &name = map.NodeName;
        if (TalvikSerial::IsTextRecord(type)) {
            auto t = ReadTextValue(node, name, index, asAttr);
            return t ? TalvikSerial::StrToTextRecord(type, *t) : QVariant();
        }
        switch (type.id()) {
        // Upper and lower case are alike; other text, such as 1, gives nothing rather than False.
        case QMetaType::Bool: {
            auto t = ReadTextValue(node, name, index, asAttr);
            if (!t)
                return {};
            if (t->compare(u"true", Qt::CaseInsensitive) == 0)
                return true;
            if (t->compare(u"false", Qt::CaseInsensitive) == 0)
                return false;
            return {};
        }
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
        case QMetaType::SChar: case QMetaType::UChar: case QMetaType::Char: {
            auto v = ReadIntValue(node, name, index, asAttr);
            if (!v)
                return {};
            QVariant r = QVariant::fromValue(*v);
            return r.convert(type) ? r : QVariant();
        }
        case QMetaType::Float: case QMetaType::Double: {
            auto v = ReadFloatValue(node, name, index, asAttr);
            if (!v)
                return {};
            QVariant r(*v);
            return r.convert(type) ? r : QVariant();
        }
        case QMetaType::QDateTime: {
            auto v = ReadFloatValue(node, name, index, asAttr);
            return v ? QVariant(DaysToDateTime(*v)) : QVariant();
        }
        case QMetaType::QString: {
            auto t = ReadTextValue(node, name, index, asAttr);
            return t ? QVariant(*t) : QVariant();
        }
        case QMetaType::QChar: {
            auto t = ReadTextValue(node, name, index, asAttr);
            return t && !t->isEmpty() ? QVariant(t->at(0)) : QVariant();
        }
        default:
            break;
        }
        const QMetaEnum me = EnumOf(map);
        if (me.isValid()) {
            auto t = ReadTextValue(node, name, index, asAttr);
            if (!t)
                return {};
            if (me.isFlag())
                return FromOrdinal(type, StrToSet(me, *t));
            for (int i = 0; i < me.keyCount(); ++i)
                if (t->compare(QLatin1String(me.key(i)), Qt::CaseInsensitive) == 0)
                    return FromOrdinal(type, me.value(i));
            return {}; // no such value: keep the member's
        }
        // ReadSimpleMember and ReadList catch EConvertError only, so an unsupported type ends the
        // whole reading while a bad text costs one value.
        throw EXmlSerializationError(QStringLiteral("Type not Supported, yet..."));
    }

    // Reads one simple member; a text of the wrong kind leaves the member as it is.
    QVariant ReadSimpleMember(TNode node, const TMemberMap &m)
    {
        try {
            return ReadSimpleValue(m.Type, node, -1, m);
        } catch (const EConvertError &) {
            return {};
        }
    }

    static void StoreMember(const TMemberMap &m, QVariant &instance, const QVariant &v)
    {
        // A member without a setter is passed over; if it is an object, ReadNode has already
        // filled it through its pointer. For a record the change lands in instance itself, hence
        // the reference.
        if (!m.Member || !m.Member->isWritable())
            return;
        TSvRttiInfo::SetValue(*m.Member, instance, v);
    }

    // An existing object list is filled in place, so pointers to it stay valid; a value list is
    // built anew and must be stored by the caller.
    QVariant ReadList(TNode node, const TMemberMap &map, const QVariant &parentInstance)
    {
        QVariant list;
        if (parentInstance.isValid() && map.Member)
            list = TSvRttiInfo::GetValue(*map.Member, parentInstance);
        const bool isObjectList = TSvRttiInfo::IsObjectType(map.Type);
        if (isObjectList) {
            if (IsEmptyValue(list))
                list = TSvRttiInfo::CreateType(map.Type);
            QObject *o = TSvRttiInfo::ObjectOf(list);
            if (!o)
                return {};
            // Without this, items the object creates for itself would stay next to those from the
            // document. A Clear that takes parameters is not called.
            if (auto clear = TSvRttiInfo::GetBasicMethod(QStringLiteral("Clear"), o->metaObject());
                clear && clear->parameterCount() == 0)
                InvokeMetaMethod(o, *clear);
        } else {
            list = QVariant(map.Type); // the list is rebuilt from the document
        }
        const TMemberMap itemMap = ItemMapOf(map);
        // Null when the list hangs on no object, and then new items get no parent here.
        QObject *owner = TSvRttiInfo::ObjectOf(parentInstance);
        auto adder = TElementAddFactory::CreateElementAdd(list);
        const int n = GetChildCount(node);
        for (int i = 0; i < n; ++i) {
            QVariant item;
            if (itemMap.IsStructured()) {
                TNode child = GetChildAt(node, i);
                // A child of the wrong kind is left out, so later items move up.
                if (IsNullNode(child) || !NodeFits(child, false))
                    continue;
                item = ReadNode(child, itemMap, QVariant());
                // Objects made for a container belong to the object holding the list.
                if (QObject *io = TSvRttiInfo::ObjectOf(item); io && !isObjectList && owner && !io->parent())
                    io->setParent(owner);
            } else {
                // One bad item costs only itself: from the texts 1, x and 3 a list of integers
                // gets 1 and 3.
                try {
                    item = ReadSimpleValue(itemMap.Type, node, i, itemMap);
                } catch (const EConvertError &) {
                    item = QVariant();
                }
            }
            if (item.isValid())
                adder->Add(item);
        }
        adder->AddFinalize();
        return adder->List();
    }

    // Three cases decide which value is filled: a record starts from its default, the root or an
    // item is a new object, and a member object is reused or created. The caller stores the
    // returned value; an invalid one means leave the member alone.
    QVariant ReadNode(TNode node, const TMemberMap &map, const QVariant &parentInstance)
    {
        if (IsNullNode(node))
            throw EAssertionFailed(QStringLiteral("Assertion failed: node"));
        if (map.IsList)
            return ReadList(node, map, parentInstance);

        const QMetaType type = map.Member ? map.Member->metaType() : map.Type;
        const bool isObject = TSvRttiInfo::IsObjectType(type);
        if (!isObject && !TSvRttiInfo::IsGadgetType(type))
            throw EXmlSerializationError(QStringLiteral("Expecting a structured type to Deserialize"));

        QVariant value;
        bool createdHere = false;
        if (!isObject) {
            // The record does not start from the member's present value, so properties absent from
            // the document end up at their defaults.
            value = QVariant(type);
        } else if (!parentInstance.isValid() || !map.Member) {
            value = TSvRttiInfo::CreateType(type);
            if (!value.isValid())
                throw EXmlSerializationError(QStringLiteral("Cannot create an object of type %1")
                                                 .arg(QString::fromLatin1(type.name())));
        } else {
            value = TSvRttiInfo::GetValue(*map.Member, parentInstance);
            if (IsEmptyValue(value)) {
                if (!map.Member->isWritable())
                    return {}; // no object to fill
                value = TSvRttiInfo::CreateType(type);
                if (!TSvRttiInfo::ObjectOf(value))
                    return {};
                QObject *owner = TSvRttiInfo::ObjectOf(parentInstance);
                // Parented so that it is destroyed with its holder, unless it already has a
                // parent.
                if (owner && !TSvRttiInfo::ObjectOf(value)->parent())
                    TSvRttiInfo::ObjectOf(value)->setParent(owner);
                // The copy holds the same object pointer, so setting the member through it reaches
                // the real object.
                QVariant parent = parentInstance;
                TSvRttiInfo::SetValue(*map.Member, parent, value);
                // Remembered so that the object can be taken back below if the document has
                // nothing for it.
                createdHere = true;
            }
        }

        bool anyRead = false;
        for (const TMemberMap &m : map.List) {
            QVariant r;
            if (m.IsStructured()) {
                TNode child = FindChild(node, m.NodeName);
                if (IsNullNode(child) || !NodeFits(child, m.IsList))
                    continue;
                r = ReadNode(child, m, value);
            } else {
                r = ReadSimpleMember(node, m);
            }
            if (!r.isValid())
                continue;
            anyRead = true;
            // Needed above all for records and value lists, which are read into copies; for an
            // object found in place it sets the same pointer again.
            StoreMember(m, value, r);
        }

        // Takes back an object made for a node without one usable member, so the member is null
        // again rather than an empty shell. Objects that were there before are kept.
        if (createdHere && !anyRead) {
            QObject *made = TSvRttiInfo::ObjectOf(value);
            QVariant parent = parentInstance;
            // The member is reset before the delete, or it would be left pointing at a destroyed
            // object.
            TSvRttiInfo::SetValue(*map.Member, parent, TSvRttiInfo::ObjectValue(nullptr, type));
            delete made;
            return {};
        }
        return value;
    }
};
