#pragma once
// Attribute look-ups, member access and list adapters over Qt's meta-object
// system.
//
// Attributes are written as class info of the Q_OBJECT / Q_GADGET class:
//   Q_CLASSINFO("tvRoot", "options")          an attribute of the type itself
//   Q_CLASSINFO("tvElement:Proxy", "proxy")   an attribute of the member Proxy
//   Q_CLASSINFO("tvIgnore:Secret", "")        (the value is the argument)
// Only attribute names registered with TAttrUtils::RegisterAttribute count.
//
// Lists are either Qt sequential containers (QList<T>, QStringList …) or
// QObject classes with Q_INVOKABLE GetEnumerator() (returning a QObject with
// Q_INVOKABLE bool MoveNext() and a property Current) and Add(item).
#include "talvik/TalvikError.h"
#include "talvik/serial/TalvikSvSerializerRtti.h"

#include <QList>
#include <QMetaSequence>
#include <QString>

#include <functional>
#include <memory>

class ERttiMemberHelperException : public EBrimError
{
public:
    using EBrimError::EBrimError;
};
class EEnumerableFactoryException : public EBrimError
{
public:
    using EBrimError::EBrimError;
};
class EElementAddException : public EBrimError
{
public:
    using EBrimError::EBrimError;
};
class ERttiElementAddException : public EElementAddException
{
public:
    using EElementAddException::EElementAddException;
};
class EArrayElementAddException : public EElementAddException
{
public:
    using EElementAddException::EElementAddException;
};

// Base of attributes read from class info.
class TCustomAttribute
{
public:
    virtual ~TCustomAttribute() = default;
};
using TAttributePtr = std::shared_ptr<TCustomAttribute>;
using TAttributeCreator = std::function<TAttributePtr(const QString &argument)>;

class TAttrUtils
{
public:
    TAttrUtils() = delete;
    static void RegisterAttribute(const QString &name, TAttributeCreator creator);

    // All attributes of the type (member empty) or of one of its members, in
    // declaration order.
    static QList<TAttributePtr> AllAttributes(const QMetaObject *type, const QString &member = {});

    template <typename A> static std::shared_ptr<A> GetAttribute(const QMetaObject *type, const QString &member = {})
    {
        for (const auto &a : AllAttributes(type, member))
            if (auto t = std::dynamic_pointer_cast<A>(a))
                return t;
        return nullptr;
    }
    template <typename A> static QList<std::shared_ptr<A>> GetAttributes(const QMetaObject *type, const QString &member = {})
    {
        QList<std::shared_ptr<A>> out;
        for (const auto &a : AllAttributes(type, member))
            if (auto t = std::dynamic_pointer_cast<A>(a))
                out.append(t);
        return out;
    }
    template <typename A> static bool HasAttribute(const QMetaObject *type, const QString &member, std::shared_ptr<A> &attr)
    {
        attr = GetAttribute<A>(type, member);
        return attr != nullptr;
    }
    template <typename A>
    static bool HasAttributes(const QMetaObject *type, const QString &member, QList<std::shared_ptr<A>> &attrs)
    {
        attrs = GetAttributes<A>(type, member);
        return !attrs.isEmpty();
    }
};

// Access to one member (a property; Qt has no other reflected members).
class TRttiMemberHelper
{
public:
    explicit TRttiMemberHelper(const QMetaProperty &member);
    QMetaType GetType() const;
    QVariant GetValue(const QVariant &instance) const;
    void SetValue(QVariant &instance, const QVariant &value) const;

private:
    QMetaProperty FMember;
};

// Reads the items of a list value one by one.
class TValueEnumerator
{
public:
    virtual ~TValueEnumerator() = default;
    bool MoveNext() { return DoMoveNext(); }
    QVariant Current() { return DoGetCurrent(); }

protected:
    virtual bool DoMoveNext() = 0;
    virtual QVariant DoGetCurrent() = 0;
};

class TArrayEnumerator : public TValueEnumerator
{
public:
    explicit TArrayEnumerator(const QVariant &array);

protected:
    bool DoMoveNext() override;
    QVariant DoGetCurrent() override;

private:
    QVariant FArray;
    QMetaSequence FSequence;
    qsizetype FSize = 0;
    int FIndex = -1;
};

class TRttiEnumerator : public TValueEnumerator
{
public:
    TRttiEnumerator(QObject *enumerator, const QMetaMethod &moveNext, const QMetaProperty &current);
    ~TRttiEnumerator() override;

protected:
    bool DoMoveNext() override;
    QVariant DoGetCurrent() override;

private:
    QObject *FInstance; // owned
    QMetaMethod FMoveNext;
    QMetaProperty FCurrentValue;
};

class TEnumerableFactory
{
public:
    explicit TEnumerableFactory(QVariant value) : FValue(std::move(value)) {}
    static bool IsTypeSupported(const QMetaType &type);
    std::unique_ptr<TValueEnumerator> GetEnumerator() { return DoGetEnumerator(); }

private:
    std::unique_ptr<TValueEnumerator> DoGetEnumerator();
    std::unique_ptr<TValueEnumerator> CreateRttiEnumerator();
    QVariant FValue;
};

// Appends items to a list value.
class TElementAdd
{
public:
    explicit TElementAdd(QVariant list);
    virtual ~TElementAdd() = default;
    virtual void Add(const QVariant &element) = 0;
    virtual void AddFinalize() {}
    // The list after AddFinalize (a container value is replaced, an object stays).
    const QVariant &List() const { return FList; }

protected:
    QVariant FList;
};

class TRttiElementAdd : public TElementAdd
{
public:
    explicit TRttiElementAdd(QVariant list);
    static bool TypeSupported(const QMetaType &type);
    static QMetaType GetAddType(const QMetaType &type);
    void Add(const QVariant &element) override;

private:
    QMetaMethod FAddMethod;
};

class TArrayElementAdd : public TElementAdd
{
public:
    explicit TArrayElementAdd(QVariant list);
    static bool TypeSupported(const QMetaType &type);
    static QMetaType GetAddType(const QMetaType &type);
    void Add(const QVariant &element) override;
    void AddFinalize() override;

private:
    QVariantList FTempList;
};

class TElementAddFactory
{
public:
    TElementAddFactory() = delete;
    static std::unique_ptr<TElementAdd> CreateElementAdd(const QVariant &value);
    static QMetaType GetAddType(const QMetaType &type);
    static bool TypeSupported(const QMetaType &type);
};

// Calls a meta method with converted arguments; the result converted from its
// declared type. Raises EBrimError when the call fails.
QVariant InvokeMetaMethod(QObject *target, const QMetaMethod &method, const QVariantList &args = {});
