#pragma once
// Type look-ups, member access and object creation over Qt's meta-object
// system, for the serializer. A "value" is a QVariant: it holds either a
// pointer to a QObject (an object) or a Q_GADGET value (a record).
#include <QMetaMethod>
#include <QMetaProperty>
#include <QMetaType>
#include <QVariant>

#include <functional>
#include <optional>

// Creates a new object or value of a type; the result holds it.
using TConstructorMethod = std::function<QVariant()>;

class TSvRttiInfo
{
public:
    TSvRttiInfo() = delete;

    // The registered type of that (qualified) name; an invalid type when unknown.
    static QMetaType FindType(const QString &qualifiedName);
    // Meta object of a QObject pointer type or a gadget type; nullptr otherwise.
    static const QMetaObject *GetType(const QMetaType &type);
    static QMetaType GetType(const QVariant &value);

    // First property whose name matches without regard to case.
    static std::optional<QMetaProperty> GetPropertyByName(const QString &name, const QMetaObject *type);
    // The overload of a method to call by name (a parameterless one wins).
    static std::optional<QMetaMethod> GetBasicMethod(const QString &methodName, const QMetaObject *type);
    // Item type of a list-like type (container element, or the Add parameter).
    static QMetaType GetEnumeratorType(const QMetaType &type);

    // The instance holds an object (read from the object) or a gadget value.
    static QVariant GetValue(const QMetaProperty &member, const QVariant &instance);
    static bool SetValue(const QMetaProperty &member, QVariant &instance, const QVariant &value);
    static QVariant GetPropertyValue(const QMetaObject *type, const QString &name, const QVariant &instance);
    static bool SetPropertyValue(const QMetaObject *type, const QString &name, QVariant &instance,
                                 const QVariant &value);

    // Replaces an earlier constructor function of the same type.
    static void RegisterConstructor(const QMetaType &type, TConstructorMethod constructor);
    static void UnregisterConstructor(const QMetaType &type);
    // A new object (caller owns it) or value of the type; an invalid value when
    // the type has neither a registered function nor a parameterless constructor.
    static QVariant CreateType(const QMetaType &type);

    // A Qt sequential container (QList<T>, QStringList …); texts are not.
    static bool IsContainerType(const QMetaType &type);
    // Helpers over values.
    static bool IsObjectType(const QMetaType &type);
    static bool IsGadgetType(const QMetaType &type);
    static QObject *ObjectOf(const QVariant &value);
    // Wraps an object pointer in a value of the given pointer type.
    static QVariant ObjectValue(QObject *object, const QMetaType &pointerType);
};
