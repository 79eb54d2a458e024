#pragma once
// Display texts of enumeration values in the interface language, and the
// conversion of enumeration values to their identifier names and back.
//
// A text is found by the key "TypeName.ValueName" (as in THoriAlign.HaLeft);
// the whole map is rebuilt from the message texts on every language change.
#include "talvik/TalvikError.h"

#include <QHash>
#include <QMetaEnum>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

// One row of the registration table: a value and the message giving its
// text (or, for a few values, a fixed text).
struct TEnumStrValue
{
    const char *Name;
    const char *MessageName; // "msgLeft"; nullptr when FixedText is used
    const char *FixedText;
};
struct TEnumStrType
{
    const char *TypeName;
    std::vector<TEnumStrValue> Values;
};
// Every registered enumeration type, in registration order.
const std::vector<TEnumStrType> &EnumStrTable();

class TEnumStrManager : public QObject
{
    Q_OBJECT
public:
    // The text of a message by its identifier name ("msgLeft").
    using TTextLookup = std::function<QString(const QString &messageName)>;

    // Without a lookup the texts of the loaded interface language are used.
    explicit TEnumStrManager(TTextLookup lookup = {}, QObject *parent = nullptr);
    void SetTextLookup(TTextLookup lookup);

    // The registered text; raises when the key is not registered.
    QString GetEnumNameStr(const QString &typeName, const QString &valueName) const;
    QString GetEnumNameStr(const QMetaEnum &type, int value) const;
    template <typename T> QString GetEnumNameStr(T value) const
    {
        return GetEnumNameStr(QMetaEnum::fromType<T>(), int(value));
    }
    int Count() const { return int(FEnumStrMap.size()); }

public Q_SLOTS:
    // Rebuilds every text from the language now loaded.
    void OnLanguageChanged();

private:
    void LoadEnumStrs();
    void RegisterEnumType(const TEnumStrType &type);
    void AddEnumStr(const QString &key, const QString &text);
    void CheckEnumType(const TEnumStrType &type) const;
    static QString GetEnumKey(const QString &typeName, const QString &valueName);
    QString MessageText(const QString &messageName) const;

    QHash<QString, QString> FEnumStrMap;
    TTextLookup FLookup;
};

// The process-wide registry, subscribed to the language manager.
TEnumStrManager &EnumStrManager();

QString GetEnumNameStr(const QMetaEnum &type, int value);
template <typename T> QString GetEnumNameStr(T value)
{
    return EnumStrManager().GetEnumNameStr(value);
}

// Identifier names of the values of an enumeration declared with Q_ENUM or
// Q_ENUM_NS. Names compare without regard to letter case; a name that is no
// identifier gives the first value.
template <typename T> class TEnumHelper
{
    static_assert(QtPrivate::IsQEnumHelper<T>::Value, "TEnumHelper needs an enumeration declared with Q_ENUM");

public:
    static T StrToEnum(const QString &name)
    {
        const QMetaEnum me = QMetaEnum::fromType<T>();
        for (int i = 0; i < me.keyCount(); ++i)
            if (name.compare(QLatin1String(me.key(i)), Qt::CaseInsensitive) == 0)
                return static_cast<T>(me.value(i));
        return static_cast<T>(me.keyCount() > 0 ? me.value(0) : 0);
    }
    static QString EnumToStr(T value)
    {
        return QString::fromLatin1(QMetaEnum::fromType<T>().valueToKey(int(value)));
    }
};
