/*
 * Turns Qt meta-object data into attribute objects, item readers and item adders that serve both
 * Qt containers and QObject list classes. The factories test for a sequential container first and
 * otherwise look for methods by name, which are then called through InvokeMetaMethod. Readers
 * start before the first item, so MoveNext has to come before Current. A container adder only
 * collects items until AddFinalize, while an object adder calls Add at once, so callers finish
 * with AddFinalize and then read List. Attribute creators sit in one shared table and must be
 * registered before look-ups.
 */
#include "talvik/serial/TalvikRttiUtils.h"

#include <QHash>
#include <QSequentialIterable>

namespace {

// Built on first use, so registration also works from static initialisers of other source files.
QHash<QString, TAttributeCreator> &AttributeCreators()
{
    static QHash<QString, TAttributeCreator> map;
    return map;
}

bool IsSequence(const QMetaType &type)
{
    return TSvRttiInfo::IsContainerType(type);
}

QMetaSequence SequenceOf(const QMetaType &type)
{
    // A default-constructed container is enough, because the meta-sequence describes the type and
    // not the items.
    QVariant v(type);
    return v.value<QSequentialIterable>().metaContainer();
}

QString TypeName(const QMetaType &type)
{
    return type.isValid() ? QString::fromLatin1(type.name()) : QStringLiteral("(none)");
}

// Matches by name only; the callers check the parameter count themselves.
std::optional<QMetaMethod> OneParameterAdd(const QMetaObject *mo)
{
    if (!mo)
        return std::nullopt;
    return TSvRttiInfo::GetBasicMethod(QStringLiteral("Add"), mo);
}

} // namespace

// ---- invocation ------------------------------------------------------------

QVariant InvokeMetaMethod(QObject *target, const QMetaMethod &method, const QVariantList &args)
{
    // Ten is the size of the argument array below and the most that this form of invoke accepts.
    if (!target || !method.isValid() || args.size() != method.parameterCount() || args.size() > 10)
        throw EBrimError(QStringLiteral("Cannot invoke %1").arg(QString::fromLatin1(method.name())));
    QVariantList converted;
    for (int i = 0; i < args.size(); ++i) {
        QVariant a = args[i];
        const QMetaType want = method.parameterMetaType(i);
        // A failed convert leaves the variant cleared, so the object is read from the untouched
        // args[i] instead.
        if (a.metaType() != want && !a.convert(want)) {
            // An object pointer of a derived class converts to its base pointer type.
            if (QObject *o = TSvRttiInfo::ObjectOf(args[i]); o && TSvRttiInfo::IsObjectType(want))
                a = TSvRttiInfo::ObjectValue(o, want);
            else
                throw EBrimError(QStringLiteral("Cannot convert argument of %1").arg(QString::fromLatin1(method.name())));
        }
        converted.append(a);
    }
    QGenericArgument g[10];
    // QGenericArgument holds bare pointers, so names and converted have to stay alive and
    // unchanged until invoke returns.
    QList<QByteArray> names;
    for (int i = 0; i < converted.size(); ++i)
        names.append(method.parameterTypeName(i));
    for (int i = 0; i < converted.size(); ++i)
        g[i] = QGenericArgument(names[i].constData(), converted[i].constData());
    const QMetaType rt = method.returnMetaType();
    QVariant result;
    QGenericReturnArgument r;
    const QByteArray returnName = method.typeName();
    // A default value of the return type gives invoke somewhere to write; for void the result
    // stays an invalid variant.
    if (rt.isValid() && rt.id() != QMetaType::Void) {
        result = QVariant(rt);
        r = QGenericReturnArgument(returnName.constData(), result.data());
    }
    // A direct call runs in the caller's thread and finishes before returning, which the return
    // value and the borrowed argument pointers require.
    if (!method.invoke(target, Qt::DirectConnection, r, g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7], g[8], g[9]))
        throw EBrimError(QStringLiteral("Cannot invoke %1").arg(QString::fromLatin1(method.name())));
    return result;
}

// ---- attributes ------------------------------------------------------------

void TAttrUtils::RegisterAttribute(const QString &name, TAttributeCreator creator)
{
    // Registering a name again replaces its earlier creator.
    AttributeCreators().insert(name, std::move(creator));
}

QList<TAttributePtr> TAttrUtils::AllAttributes(const QMetaObject *type, const QString &member)
{
    Q_ASSERT(type);
    QList<TAttributePtr> out;
    if (!type)
        return out;
    // Index 0 starts with the base classes' class info, so inherited attributes come first, and
    // GetAttribute returns a base's match ahead of a derived one.
    for (int i = 0; i < type->classInfoCount(); ++i) {
        const QMetaClassInfo ci = type->classInfo(i);
        const QString key = QString::fromUtf8(ci.name());
        // "tvElement:Proxy" has its colon at 9 and splits into "tvElement" and "Proxy"; "tvRoot"
        // has none, so its target is empty and matches an empty member.
        const qsizetype colon = key.indexOf(u':');
        const QString attrName = colon < 0 ? key : key.left(colon);
        const QString target = colon < 0 ? QString() : key.mid(colon + 1);
        if (target != member)
            continue;
        auto it = AttributeCreators().constFind(attrName);
        if (it == AttributeCreators().constEnd())
            continue;
        // A creator may return null to contribute no attribute.
        if (auto a = (*it)(QString::fromUtf8(ci.value())))
            out.append(a);
    }
    return out;
}

// ---- member helper -----------------------------------------------------------

TRttiMemberHelper::TRttiMemberHelper(const QMetaProperty &member) : FMember(member)
{
    if (!member.isValid())
        throw EAssertionFailed(QStringLiteral("Assertion failed: member"));
}

QMetaType TRttiMemberHelper::GetType() const
{
    return FMember.metaType();
}

QVariant TRttiMemberHelper::GetValue(const QVariant &instance) const
{
    return TSvRttiInfo::GetValue(FMember, instance);
}

void TRttiMemberHelper::SetValue(QVariant &instance, const QVariant &value) const
{
    if (!TSvRttiInfo::SetValue(FMember, instance, value))
        throw ERttiMemberHelperException(QStringLiteral("Expecting Property or Field"));
}

// ---- enumerators ---------------------------------------------------------------

TArrayEnumerator::TArrayEnumerator(const QVariant &array) : FArray(array), FSequence(SequenceOf(array.metaType()))
{
    // Counted once on the enumerator's own copy, so later changes to the caller's list affect
    // neither the count nor the items.
    FSize = FSequence.size(FArray.constData());
}

bool TArrayEnumerator::DoMoveNext()
{
    // With two items the index runs -1, 0, 1, 2 and the results are true, true, false; it then
    // stays at 2, so further calls remain false.
    if (FIndex < FSize)
        ++FIndex;
    return FIndex < FSize;
}

QVariant TArrayEnumerator::DoGetCurrent()
{
    if (FIndex < 0 || FIndex >= FSize)
        return {};
    // The variant is created with the element type first because valueAtIndex writes into existing
    // storage.
    QVariant item(FSequence.valueMetaType());
    FSequence.valueAtIndex(FArray.constData(), FIndex, item.data());
    return item;
}

TRttiEnumerator::TRttiEnumerator(QObject *enumerator, const QMetaMethod &moveNext, const QMetaProperty &current)
    : FInstance(enumerator), FMoveNext(moveNext), FCurrentValue(current)
{
}

TRttiEnumerator::~TRttiEnumerator()
{
    // The enumerator object was handed over at construction and is freed with this adapter, so
    // nothing else may delete it.
    delete FInstance;
}

bool TRttiEnumerator::DoMoveNext()
{
    return InvokeMetaMethod(FInstance, FMoveNext).toBool();
}

QVariant TRttiEnumerator::DoGetCurrent()
{
    return FCurrentValue.read(FInstance);
}

bool TEnumerableFactory::IsTypeSupported(const QMetaType &type)
{
    if (IsSequence(type))
        return true;
    // Judges by the declared class, while CreateRttiEnumerator looks at the actual object. A list
    // held through a base pointer can thus be refused here and still be enumerated there.
    const QMetaObject *mo = TSvRttiInfo::IsObjectType(type) ? type.metaObject() : nullptr;
    if (!mo)
        return false;
    auto ge = TSvRttiInfo::GetBasicMethod(QStringLiteral("GetEnumerator"), mo);
    if (!ge)
        return false;
    const QMetaObject *emo = TSvRttiInfo::GetType(ge->returnMetaType());
    return emo && TSvRttiInfo::GetBasicMethod(QStringLiteral("MoveNext"), emo) &&
           emo->indexOfProperty("Current") >= 0;
}

std::unique_ptr<TValueEnumerator> TEnumerableFactory::DoGetEnumerator()
{
    // An invalid variant is an error, but an empty container is not: it gives an enumerator whose
    // first MoveNext is false.
    if (!FValue.isValid())
        throw EEnumerableFactoryException(
            QStringLiteral("Value Specified is Empty, DoGetEnumerator requires an assigned TValue"));
    if (IsSequence(FValue.metaType()))
        return std::make_unique<TArrayEnumerator>(FValue);
    if (TSvRttiInfo::ObjectOf(FValue))
        return CreateRttiEnumerator();
    throw EEnumerableFactoryException(
        QStringLiteral("No Enumerator Adapter avalable for Value Type Specified: %1").arg(TypeName(FValue.metaType())));
}

std::unique_ptr<TValueEnumerator> TEnumerableFactory::CreateRttiEnumerator()
{
    QObject *list = TSvRttiInfo::ObjectOf(FValue);
    auto ge = TSvRttiInfo::GetBasicMethod(QStringLiteral("GetEnumerator"), list->metaObject());
    if (!ge)
        throw EEnumerableFactoryException(
            QStringLiteral("No Enumerator Adapter avalable for Value Specified: %1").arg(TypeName(FValue.metaType())));
    QObject *e = TSvRttiInfo::ObjectOf(InvokeMetaMethod(list, *ge));
    if (!e)
        throw EEnumerableFactoryException(QStringLiteral("GetEnumerator did not return a method named MoveNext"));
    // Frees the enumerator if a check below throws; release then passes ownership to
    // TRttiEnumerator, and e still points to the living object.
    std::unique_ptr<QObject> guard(e);
    auto mn = TSvRttiInfo::GetBasicMethod(QStringLiteral("MoveNext"), e->metaObject());
    if (!mn)
        throw EEnumerableFactoryException(QStringLiteral("GetEnumerator did not return a method named MoveNext"));
    const int ci = e->metaObject()->indexOfProperty("Current");
    if (ci < 0)
        throw EEnumerableFactoryException(QStringLiteral("GetEnumerator did not return a property named Current"));
    return std::make_unique<TRttiEnumerator>(guard.release(), *mn, e->metaObject()->property(ci));
}

// ---- element add ---------------------------------------------------------------

TElementAdd::TElementAdd(QVariant list) : FList(std::move(list))
{
    // Only a variant without a type is rejected; an empty list still carries its type and passes.
    if (!FList.isValid())
        throw EElementAddException(QStringLiteral("Empty TValue passed to TElementAdd.Create"));
}

TRttiElementAdd::TRttiElementAdd(QVariant list) : TElementAdd(std::move(list))
{
    QObject *o = TSvRttiInfo::ObjectOf(FList);
    // Uses the object's actual class, so an Add declared in a derived class is found. A null
    // object ends in the same error as a missing Add, even where TypeSupported accepted its type.
    auto add = OneParameterAdd(o ? o->metaObject() : nullptr);
    if (!add)
        throw ERttiElementAddException(QStringLiteral("Expected Add Method not found"));
    if (add->parameterCount() != 1)
        throw ERttiElementAddException(QStringLiteral("Add Method with only one Parameter expected"));
    FAddMethod = *add;
}

bool TRttiElementAdd::TypeSupported(const QMetaType &type)
{
    if (!TSvRttiInfo::IsObjectType(type))
        return false;
    auto add = OneParameterAdd(type.metaObject());
    return add && add->parameterCount() == 1;
}

QMetaType TRttiElementAdd::GetAddType(const QMetaType &type)
{
    auto add = OneParameterAdd(TSvRttiInfo::IsObjectType(type) ? type.metaObject() : nullptr);
    if (!add)
        throw ERttiElementAddException(QStringLiteral("Expected Add Method not found"));
    if (add->parameterCount() != 1)
        throw ERttiElementAddException(QStringLiteral("Add Method with only one Parameter expected"));
    return add->parameterMetaType(0);
}

void TRttiElementAdd::Add(const QVariant &element)
{
    // Changes the live object straight away, which is why AddFinalize has nothing to do for this
    // adder.
    InvokeMetaMethod(TSvRttiInfo::ObjectOf(FList), FAddMethod, {element});
}

TArrayElementAdd::TArrayElementAdd(QVariant list) : TElementAdd(std::move(list))
{
    if (!IsSequence(FList.metaType()))
        throw EArrayElementAddException(QStringLiteral("Expected an Dynamic array Type"));
}

bool TArrayElementAdd::TypeSupported(const QMetaType &type)
{
    return IsSequence(type);
}

QMetaType TArrayElementAdd::GetAddType(const QMetaType &type)
{
    if (IsSequence(type))
        return SequenceOf(type).valueMetaType();
    // A type that is no container is its own add type here, unlike in TElementAddFactory, which
    // answers with an invalid type.
    return type;
}

void TArrayElementAdd::Add(const QVariant &element)
{
    // No conversion happens yet, so an unsuitable element is reported by AddFinalize and not by
    // this call.
    FTempList.append(element);
}

void TArrayElementAdd::AddFinalize()
{
    // A new container: the old items first, then the collected ones in order.
    QVariant result = FList;
    const QMetaSequence seq = SequenceOf(FList.metaType());
    const QMetaType itemType = seq.valueMetaType();
    for (const QVariant &e : std::as_const(FTempList)) {
        QVariant item = e;
        // The copy is converted, not the collected element: adding 3 and "4" to a list of int
        // holding 1 and 2 gives 1, 2, 3, 4.
        if (item.metaType() != itemType && !item.convert(itemType))
            throw EArrayElementAddException(QStringLiteral("Cannot add a value of type %1").arg(TypeName(e.metaType())));
        seq.addValueAtEnd(result.data(), item.constData());
    }
    // Reached only once every item fitted; an earlier throw leaves FList and FTempList as they
    // were. Clearing keeps a second call from appending the same items again.
    FTempList.clear();
    FList = result;
}

std::unique_ptr<TElementAdd> TElementAddFactory::CreateElementAdd(const QVariant &value)
{
    if (IsSequence(value.metaType()))
        return std::make_unique<TArrayElementAdd>(value);
    // Tests the variant's declared type; the constructor then repeats the search on the object
    // itself and can still throw.
    if (TRttiElementAdd::TypeSupported(value.metaType()))
        return std::make_unique<TRttiElementAdd>(value);
    throw EElementAddException(QStringLiteral("Unsupported TValue type: %1").arg(TypeName(value.metaType())));
}

QMetaType TElementAddFactory::GetAddType(const QMetaType &type)
{
    if (IsSequence(type))
        return SequenceOf(type).valueMetaType();
    if (TRttiElementAdd::TypeSupported(type))
        return TRttiElementAdd::GetAddType(type);
    // An invalid type means unsupported; unlike TRttiElementAdd::GetAddType, this look-up does not
    // throw for a missing Add.
    return {};
}

bool TElementAddFactory::TypeSupported(const QMetaType &type)
{
    return IsSequence(type) || TRttiElementAdd::TypeSupported(type);
}
