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

class TLanguageManager;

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
    // Rebuilds the texts on every language change of the manager.
    void Subscribe(TLanguageManager *languageManager);

    // The registered text; raises when the key is not registered.
    QString GetEnumNameStr(const QString &typeName, const QString &valueName) const;
    QString GetEnumNameStr(const QMetaEnum &type, int value) const;
    template <typename T> QString GetEnumNameStr(T value) const
    {
        return GetEnumNameStr(QMetaEnum::fromType<T>(), int(value));
    }
    int Count() const { return int(FEnumStrMap.size()); }

    // Rebuilds every text from the language now loaded; raises on the first
    // value whose text is empty (the types before it keep their new texts).
    void LoadEnumStrs();

public Q_SLOTS:
    // LoadEnumStrs on a language change; a failure is logged, not raised.
    void OnLanguageChanged();

private:
    void RegisterEnumType(const TEnumStrType &type);
    void AddEnumStr(const QString &key, const QString &text);
    void CheckEnumType(const TEnumStrType &type) const;
    static QString GetEnumKey(const QString &typeName, const QString &valueName);
    QString MessageText(const QString &messageName) const;

    QHash<QString, QString> FEnumStrMap;
    TTextLookup FLookup;
};

// The process-wide registry, subscribed to the language manager (and filled
// at once when a language is already loaded).
TEnumStrManager &EnumStrManager();

QString GetEnumNameStr(const QMetaEnum &type, int value);
template <typename T> QString GetEnumNameStr(T value)
{
    return EnumStrManager().GetEnumNameStr(value);
}

// The value of the identifier (without regard to letter case), or the first
// value of the enumeration when no identifier matches.
int EnumValueOfName(const QMetaEnum &type, const QString &name);
QString EnumNameOfValue(const QMetaEnum &type, int value);

// Identifier names of the values of an enumeration declared with Q_ENUM or
// Q_ENUM_NS. Names compare without regard to letter case; a name that is no
// identifier gives the first value.
template <typename T> class TEnumHelper
{
    static_assert(QtPrivate::IsQEnumHelper<T>::Value, "TEnumHelper needs an enumeration declared with Q_ENUM");

public:
    static T StrToEnum(const QString &name) { return static_cast<T>(EnumValueOfName(QMetaEnum::fromType<T>(), name)); }
    static QString EnumToStr(T value) { return EnumNameOfValue(QMetaEnum::fromType<T>(), int(value)); }
};
