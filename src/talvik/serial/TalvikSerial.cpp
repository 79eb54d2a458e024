/*
 * Turns Qt meta data into the tree of TMemberMap nodes that the serializer engine walks, and
 * converts plain document values to and from text. TTypeMapping::Populate and
 * TMemberMap::CreateMap call each other: one lists the members of a type, the other decides how a
 * member is stored and goes back to the first for structured and item types. Both pass along one
 * list of the types being mapped, which stops endless recursion. Populate registers the attributes
 * before it reads them.
 */
#include "talvik/serial/TalvikSerial.h"

#include "talvik/serial/TalvikSerialJson.h"
#include "talvik/serial/TalvikSerialXml.h"
#include "talvik/TalvikSystemUtils.h"

#include <QRegularExpression>
#include <QSequentialIterable>

#include <cmath>

void RegisterTalvikAttributes()
{
    static const bool done = [] {
        TAttrUtils::RegisterAttribute(QStringLiteral("tvIgnore"),
                                      [](const QString &) { return std::make_shared<tvIgnoreAttribute>(); });
        TAttrUtils::RegisterAttribute(QStringLiteral("tvElement"),
                                      [](const QString &a) { return std::make_shared<tvElementAttribute>(a); });
        TAttrUtils::RegisterAttribute(QStringLiteral("tvRoot"),
                                      [](const QString &a) { return std::make_shared<tvRootAttribute>(a); });
        return true;
    }();
    Q_UNUSED(done);
}

namespace TalvikSerial {

bool IsTextRecord(const QMetaType &type)
{
    switch (type.id()) {
    case QMetaType::QSize: case QMetaType::QSizeF: case QMetaType::QPoint:
    case QMetaType::QPointF: case QMetaType::QRect: case QMetaType::QRectF:
        return true;
    default:
        return false;
    }
}

QString FloatToJsonText(double value)
{
    return FloatToStrInv(value);
}

namespace {

// Cuts the text at every ",", "(" and ")", drops the piece before the first
// cut and reads the next `count` pieces as invariant numbers.
bool ReadPieces(const QString &text, int count, double *out)
{
    static const QRegularExpression cut(QStringLiteral("[,()]"));
    const QStringList pieces = text.split(cut);
    // One piece more than count is needed because the first is dropped. (1,2,3,4) gives six pieces
    // and passes for four numbers, while 1,2,3,4 without brackets gives only four and fails.
    if (pieces.size() < count + 1)
        return false;
    for (int i = 0; i < count; ++i)
        if (!TryStrToFloatInv(pieces[i + 1].trimmed(), out[i]))
            return false;
    return true;
}

} // namespace

QString TextRecordToStr(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::QSize:
        return SizeToStr(value.toSize());
    case QMetaType::QSizeF: {
        const QSizeF s = value.toSizeF();
        return PointFToStr(QPointF(s.width(), s.height()));
    }
    case QMetaType::QPoint:
        return PointFToStr(QPointF(value.toPoint()));
    case QMetaType::QPointF:
        return PointFToStr(value.toPointF());
    case QMetaType::QRect:
        return RectToStr(value.toRect());
    // Stored as left, top, right and bottom: a rectangle at 10,20 with width 30 and height 40
    // becomes (10,20,40,60), and the reader rebuilds it from the two corners.
    case QMetaType::QRectF: {
        const QRectF r = value.toRectF();
        return u'(' + FloatToStrInv(r.left()) + u',' + FloatToStrInv(r.top()) + u',' +
               FloatToStrInv(r.left() + r.width()) + u',' + FloatToStrInv(r.top() + r.height()) + u')';
    }
    default:
        return {};
    }
}

QVariant StrToTextRecord(const QMetaType &type, const QString &text)
{
    switch (type.id()) {
    case QMetaType::QSize:
        return StrToSize(text);
    case QMetaType::QSizeF: {
        const QPointF p = StrToPointF(text);
        return QSizeF(p.x(), p.y());
    }
    case QMetaType::QPointF:
        return StrToPointF(text);
    // Fractions are cut toward zero, so 2.9 gives 2 and -2.9 gives -2.
    case QMetaType::QPoint: {
        const QPointF p = StrToPointF(text);
        return QPoint(int(std::trunc(p.x())), int(std::trunc(p.y())));
    }
    case QMetaType::QRectF: {
        double v[4] = {0, 0, 0, 0};
        if (!ReadPieces(text, 4, v))
            return QRectF();
        return QRectF(QPointF(v[0], v[1]), QPointF(v[2], v[3]));
    }
    case QMetaType::QRect:
        return StrToRect(text);
    default:
        return {};
    }
}

// Blanks around the number are ignored. Empty text, a fraction or a value outside 64 bits throws;
// the engine catches that and stores nothing.
qint64 TextToInt(const QString &text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return v;
}

double TextToFloat(const QString &text)
{
    double v = 0;
    if (!TryStrToFloatInv(text.trimmed(), v))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return v;
}

bool IsListType(const QMetaType &type)
{
    if (!type.isValid())
        return false;
    if (TSvRttiInfo::IsContainerType(type))
        return true;
    // Writing needs the enumerator and reading needs the adder, so a type that offers just one of
    // them is not a list.
    return TEnumerableFactory::IsTypeSupported(type) && TElementAddFactory::TypeSupported(type);
}

QMetaType ListItemType(const QMetaType &type)
{
    return TElementAddFactory::GetAddType(type);
}

QString XmlSafeName(const QString &name)
{
    // Angle brackets cannot stand in an XML element name: TBox<int> becomes TBox.int. with a dot
    // at the end.
    QString r = name;
    r.replace(u'<', u'.').replace(u'>', u'.');
    return r;
}

} // namespace TalvikSerial

namespace {

QString ShortTypeName(const QMetaType &type)
{
    QString n;
    if (const QMetaObject *mo = TSvRttiInfo::GetType(type))
        n = QString::fromLatin1(mo->className());
    else
        n = QString::fromLatin1(type.name());
    n.remove(u'*');
    n = n.trimmed();
    // Drop namespaces, but not inside template arguments.
    const qsizetype lt = n.indexOf(u'<');
    // Only the part before the first < is searched: a::TBox<b::TItem> becomes TBox<b::TItem>,
    // where a search of the whole name would leave TItem>.
    const qsizetype sep = (lt < 0 ? n : n.left(lt)).lastIndexOf(QStringLiteral("::"));
    if (sep >= 0)
        n = n.mid(sep + 2);
    return n;
}

const QMetaObject *StructuredMetaObject(const QMetaType &type)
{
    // The kind is checked first because Qt also reports a meta object for a registered
    // enumeration, namely that of the enclosing class.
    if (TSvRttiInfo::IsObjectType(type) || TSvRttiInfo::IsGadgetType(type))
        return type.metaObject();
    return nullptr;
}

} // namespace

void TTypeMapping::Populate(const QMetaType &type)
{
    QList<int> inProgress;
    Populate(type, inProgress);
}

void TTypeMapping::Populate(const QMetaType &type, QList<int> &typesInProgress)
{
    RegisterTalvikAttributes();
    Map = TMemberMap();
    Map.Type = type;
    const QMetaObject *mo = StructuredMetaObject(type);
    if (mo) {
        if (auto root = TAttrUtils::GetAttribute<tvRootAttribute>(mo))
            Map.NodeName = root->Name();
    }
    if (Map.NodeName.isEmpty())
        Map.NodeName = TalvikSerial::XmlSafeName(ShortTypeName(type));

    // A type that holds itself would be mapped without end.
    if (typesInProgress.contains(type.id()))
        throw EXmlSerializationError(
            QStringLiteral("A type that contains itself cannot be serialized: %1").arg(QString::fromLatin1(type.name())));
    // Holds just the path from the root to this type, so two sibling members of one type are fine
    // and only a type nested in itself is caught above.
    typesInProgress.append(type.id());
    // Takes the entry off again on each way out, including the early returns and exceptions thrown
    // while members are mapped.
    struct Pop
    {
        QList<int> &l;
        ~Pop() { l.removeLast(); }
    } pop{typesInProgress};

    if (TalvikSerial::IsListType(type)) {
        Map.IsList = true;
        Map.ItemNodeName = QStringLiteral("item");
        // Only the members of the item type are kept; ItemMapOf works out the rest of the item's
        // map when a list is written or read.
        TTypeMapping item;
        item.Populate(TalvikSerial::ListItemType(type), typesInProgress);
        Map.List = item.Map.List;
        return;
    }
    if (!mo)
        return;
    Map.IsStructuredType = true;
    for (const QMetaObject *m = mo; m && m != &QObject::staticMetaObject; m = m->superClass()) {
        for (int i = m->propertyOffset(); i < m->propertyCount(); ++i) {
            TMemberMap mm = TMemberMap::CreateMap(mo, m->property(i), typesInProgress);
            if (mm.NodeType != TMemberNodeType::ntNone)
                Map.List.append(mm);
        }
    }
}

TMemberMap TMemberMap::CreateMap(const QMetaObject *declaring, const QMetaProperty &member, QList<int> &typesInProgress)
{
    TMemberMap map;
    map.NodeType = TMemberNodeType::ntElement;
    map.Member = member;
    map.Type = member.metaType();
    map.NodeName = QString::fromLatin1(member.name());

    int others = 0;
    // The lookup runs once with the property name, so renaming the node inside the loop does not
    // disturb it. The family's base class is tested last because the other two would match it as
    // well.
    for (const TAttributePtr &a : TAttrUtils::AllAttributes(declaring, map.NodeName)) {
        if (std::dynamic_pointer_cast<tvIgnoreAttribute>(a)) {
            map.NodeType = TMemberNodeType::ntNone;
            map.NodeName.clear();
        } else if (auto e = std::dynamic_pointer_cast<tvElementAttribute>(a)) {
            map.NodeType = TMemberNodeType::ntElement;
            map.NodeName = e->Name();
        } else if (std::dynamic_pointer_cast<TCustomTalvikAttribute>(a)) {
            ++others;
        }
    }
    if (others > 0) {
        const QMetaObject *owner = member.enclosingMetaObject() ? member.enclosingMetaObject() : declaring;
        throw EXmlSerializationError(QStringLiteral("A member can have only one TCustomXmlAttribute: %1.%2")
                                         .arg(QString::fromLatin1(owner->className()),
                                              QString::fromLatin1(member.name())));
    }
    // An ignored member leaves before its type is mapped, so tvIgnore can also cut a cycle of
    // types that would otherwise throw.
    if (map.NodeType == TMemberNodeType::ntNone)
        return map;

    // Lists leave before the access check below, so a list property without a setter stays in the
    // map.
    if (TalvikSerial::IsListType(map.Type)) {
        map.IsList = true;
        TTypeMapping item;
        item.Populate(TalvikSerial::ListItemType(map.Type), typesInProgress);
        map.List = item.Map.List;
        return map;
    }
    // An object can be filled through its pointer and needs only a getter. Other values are
    // replaced as a whole and need a setter too.
    const bool isObject = TSvRttiInfo::IsObjectType(map.Type);
    if (isObject ? !member.isReadable() : !(member.isReadable() && member.isWritable())) {
        map.NodeType = TMemberNodeType::ntNone;
        return map;
    }
    if (isObject || (TSvRttiInfo::IsGadgetType(map.Type) && !TalvikSerial::IsTextRecord(map.Type))) {
        map.IsStructuredType = true;
        // Only the member list is taken over; the node keeps the name of the member, so a tvRoot
        // on its type has no effect here.
        TTypeMapping sub;
        sub.Populate(map.Type, typesInProgress);
        map.List = sub.Map.List;
    }
    return map;
}

std::unique_ptr<TSerializerBase> CreateSerializer(int format, const QMetaType &type)
{
    switch (format) {
    case 0:
        return std::make_unique<TXmlSerializer>(type);
    case 1:
        return std::make_unique<TJsonSerializer>(type);
    default:
        throw EBrimError(QString());
    }
}
