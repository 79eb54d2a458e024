#pragma once
// The default property values of every component type, read once from the
// built-in resource "Com_DefaultDataValue". The XML writer leaves out values
// equal to their type's default and the reader gives the default back for a
// missing or empty value, so these texts are part of the page format.
#include <QByteArray>
#include <QHash>
#include <QString>

#include <map>
#include <memory>

#include <nlohmann/json.hpp>

// The defaults of one entry, its base's values already copied in.
class TBrimComDefaultData
{
public:
    const QString &ComTypeID() const { return FComTypeID; }
    // The stored text, or the empty text when the entry has no such property.
    QString GetDefault(const QString &APropName) const { return FValues.value(APropName); }
    // Exact, case-sensitive comparison with the stored text.
    bool IsDefault(const QString &APropName, const QString &AValue) const { return GetDefault(APropName) == AValue; }
    bool HasProperty(const QString &APropName) const { return FValues.contains(APropName); }
    int Count() const { return static_cast<int>(FValues.size()); }
    const QHash<QString, QString> &Values() const { return FValues; }

    void SetValue(const QString &AName, const QString &AValue) { FValues.insert(AName, AValue); }
    // Copies every pair of the other entry, replacing values of equal names.
    void AssignValues(const TBrimComDefaultData &ASource);

private:
    friend class TBrimComDefaultDataMaps;
    QString FComTypeID;
    QHash<QString, QString> FValues;
};

class TBrimComDefaultDataMaps
{
public:
    TBrimComDefaultDataMaps() = default;
    TBrimComDefaultDataMaps(const TBrimComDefaultDataMaps &) = delete;
    TBrimComDefaultDataMaps &operator=(const TBrimComDefaultDataMaps &) = delete;

    // The entry of the type; an ID no entry has gives "ComBase". An empty ID
    // is an assertion failure.
    const TBrimComDefaultData *GetComDefaultData(const QString &ATypeID) const;
    // False for an empty type ID.
    bool IsDefault(const QString &ATypeID, const QString &APropName, const QString &AValue) const;
    int Count() const { return static_cast<int>(FComMaps.size()); }

    // Loading steps; raise on a damaged text (the program does not start).
    void LoadFromResource();
    void LoadFromStream(const QByteArray &AData);
    void LoadFromArray(const nlohmann::ordered_json &AArray);
    void AddEntry(const nlohmann::ordered_json &AObject);

private:
    std::map<QString, std::unique_ptr<TBrimComDefaultData>> FComMaps;
};

// The stored text of one JSON value ("0x…" strings become decimal digits,
// numbers and Booleans the texts the property writer produces).
QString ComDefaultValueText(const nlohmann::ordered_json &AValue);

// The process-wide table, loaded from the resource on first use.
TBrimComDefaultDataMaps &ComDefaultDataMaps();
