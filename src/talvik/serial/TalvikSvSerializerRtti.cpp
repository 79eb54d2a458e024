/*
 * Finds types, properties and methods by name, reads and writes members, and creates instances
 * from a QMetaType. Member access first turns the variant into a QObject pointer with ObjectOf and
 * otherwise treats it as a gadget value. CreateType consults the shared map of registered
 * functions before Qt's own means, so a function must be registered before the first creation that
 * relies on it.
 */
#include "talvik/serial/TalvikSvSerializerRtti.h"

#include <QHash>
#include <QMetaObject>
#include <QSequentialIterable>

namespace {

// A function-local static is built on first use, so a registration made during static
// initialisation of another source file finds a ready map.
QHash<int, TConstructorMethod> &Constructors()
{
    static QHash<int, TConstructorMethod> map;
    return map;
}

// Own members before inherited ones: walk the class chain from the most
// derived class upwards, each class's own slice in declaration order.
template <typename F> void ForEachOwnThenInheritedMethod(const QMetaObject *mo, F &&f)
{
    for (const QMetaObject *m = mo; m; m = m->superClass())
        for (int i = m->methodOffset(); i < m->methodCount(); ++i)
            if (!f(m->method(i)))
                return;
}

} // namespace

QMetaType TSvRttiInfo::FindType(const QString &qualifiedName)
{
    return QMetaType::fromName(qualifiedName.toUtf8());
}

const QMetaObject *TSvRttiInfo::GetType(const QMetaType &type)
{
    if (!type.isValid())
        return nullptr;
    if (type.flags() & (QMetaType::PointerToQObject | QMetaType::IsGadget | QMetaType::PointerToGadget))
        return type.metaObject();
    return nullptr;
}

QMetaType TSvRttiInfo::GetType(const QVariant &value)
{
    return value.metaType();
}

std::optional<QMetaProperty> TSvRttiInfo::GetPropertyByName(const QString &name, const QMetaObject *type)
{
    if (!type)
        return std::nullopt;
    // Qt numbers inherited properties first, so when two names match, the base class's property
    // wins. GetBasicMethod searches the other way, from the most derived class.
    for (int i = 0; i < type->propertyCount(); ++i) {
        const QMetaProperty p = type->property(i);
        if (QString::fromLatin1(p.name()).compare(name, Qt::CaseInsensitive) == 0)
            return p;
    }
    return std::nullopt;
}

// k counts how often the parameter count rose from one match to the next, and p is the previous
// count. A match with no parameters, or with fewer than k, ends the search at once; otherwise the
// last match is returned. With overloads of 1, 2 and 1 parameters, k becomes 1, then 2, and the
// third is taken because 1 < 2.
std::optional<QMetaMethod> TSvRttiInfo::GetBasicMethod(const QString &methodName, const QMetaObject *type)
{
    if (!type)
        return std::nullopt;
    int k = 0, p = 0;
    std::optional<QMetaMethod> remembered;
    std::optional<QMetaMethod> immediate;
    ForEachOwnThenInheritedMethod(type, [&](const QMetaMethod &m) {
        if (QString::fromLatin1(m.name()).compare(methodName, Qt::CaseInsensitive) != 0)
            return true;
        const int c = m.parameterCount();
        if (c == 0 || c < k) {
            immediate = m;
            return false;
        }
        if (c > p)
            ++k;
        p = c;
        remembered = m;
        return true;
    });
    return immediate ? immediate : remembered;
}

QMetaType TSvRttiInfo::GetEnumeratorType(const QMetaType &type)
{
    if (IsContainerType(type)) {
        // A default-constructed container is enough: the item type comes from the container's meta
        // data, not from its elements.
        QVariant v(type);
        return v.value<QSequentialIterable>().metaContainer().valueMetaType();
    }
    if (const QMetaObject *mo = GetType(type)) {
        if (auto add = GetBasicMethod(QStringLiteral("Add"), mo); add && add->parameterCount() == 1)
            return add->parameterMetaType(0);
    }
    return {};
}

bool TSvRttiInfo::IsContainerType(const QMetaType &type)
{
    if (!type.isValid())
        return false;
    // Built-in types have ids below User. Apart from the three list types they are refused before
    // the conversion test, which keeps QString and QByteArray out. A type such as QList<int> has
    // an id from User upwards and is tested.
    const int id = type.id();
    if (id < QMetaType::User && id != QMetaType::QStringList && id != QMetaType::QVariantList &&
        id != QMetaType::QByteArrayList)
        return false;
    return QMetaType::canConvert(type, QMetaType::fromType<QSequentialIterable>());
}

bool TSvRttiInfo::IsObjectType(const QMetaType &type)
{
    return type.isValid() && (type.flags() & QMetaType::PointerToQObject);
}

bool TSvRttiInfo::IsGadgetType(const QMetaType &type)
{
    return type.isValid() && (type.flags() & QMetaType::IsGadget);
}

QObject *TSvRttiInfo::ObjectOf(const QVariant &value)
{
    if (!IsObjectType(value.metaType()))
        return nullptr;
    // The variant may hold a pointer to a derived class. Reading it as a QObject pointer relies on
    // QObject being the first base, which moc demands. A stored null pointer comes back as
    // nullptr.
    return *static_cast<QObject *const *>(value.constData());
}

QVariant TSvRttiInfo::ObjectValue(QObject *object, const QMetaType &pointerType)
{
    if (!IsObjectType(pointerType))
        return QVariant::fromValue(object);
    // The variant copies the pointer found at this address, so the local variable may go away. It
    // does not take ownership of the object.
    return QVariant(pointerType, &object);
}

// A null object pointer matches neither branch and gives an invalid variant.
QVariant TSvRttiInfo::GetValue(const QMetaProperty &member, const QVariant &instance)
{
    if (QObject *o = ObjectOf(instance))
        return member.read(o);
    if (IsGadgetType(instance.metaType()))
        return member.readOnGadget(instance.constData());
    return {};
}

bool TSvRttiInfo::SetValue(const QMetaProperty &member, QVariant &instance, const QVariant &value)
{
    if (QObject *o = ObjectOf(instance))
        return member.write(o, value);
    // data() detaches the variant, so the write changes this instance's own copy of the gadget. A
    // gadget that was itself read from a property must be written back to its owner to take effect
    // there. For an object the change goes through the pointer and needs no such step.
    if (IsGadgetType(instance.metaType()))
        return member.writeOnGadget(instance.data(), value);
    return false;
}

QVariant TSvRttiInfo::GetPropertyValue(const QMetaObject *type, const QString &name, const QVariant &instance)
{
    if (auto p = GetPropertyByName(name, type))
        return GetValue(*p, instance);
    return {};
}

bool TSvRttiInfo::SetPropertyValue(const QMetaObject *type, const QString &name, QVariant &instance,
                                   const QVariant &value)
{
    if (auto p = GetPropertyByName(name, type))
        return SetValue(*p, instance, value);
    return false;
}

void TSvRttiInfo::RegisterConstructor(const QMetaType &type, TConstructorMethod constructor)
{
    Constructors().insert(type.id(), std::move(constructor));
}

void TSvRttiInfo::UnregisterConstructor(const QMetaType &type)
{
    Constructors().remove(type.id());
}

QVariant TSvRttiInfo::CreateType(const QMetaType &type)
{
    if (!type.isValid())
        return {};
    // The registered function wins even where the type could be default-constructed.
    if (auto it = Constructors().constFind(type.id()); it != Constructors().constEnd())
        return (*it)();
    if (IsObjectType(type)) {
        const QMetaObject *mo = type.metaObject();
        if (!mo)
            return {};
        // The first parameterless constructor the class declares.
        for (int i = 0; i < mo->constructorCount(); ++i) {
            // Only constructors marked Q_INVOKABLE are listed in the meta object, so a plain
            // default constructor is not found here. The new object gets no parent.
            if (mo->constructor(i).parameterCount() == 0) {
                QObject *o = mo->newInstance();
                return o ? ObjectValue(o, type) : QVariant();
            }
        }
        return {};
    }
    // Other types are default-constructed inside the variant.
    if (type.flags() & QMetaType::NeedsConstruction || type.sizeOf() > 0)
        return QVariant(type);
    return {};
}
