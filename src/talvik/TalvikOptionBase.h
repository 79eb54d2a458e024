#pragma once
// Small option files holding a free JSON object (recent projects, the user
// profile...). A subclass names the file and its default content.
#include "talvik/TalvikSystemUtils.h"
#include <QByteArray>
#include <QString>
#include <memory>

#include <nlohmann/json.hpp>

// Renames an unreadable file out of the way (never deletes it) so the program
// can go on with defaults. Returns the new name, or an empty text.
QString SetAsideDamagedFile(const QString &fileName);
// Parses a JSON object; false (and `out` untouched) for anything else.
bool ParseJsonObject(const QByteArray &bytes, nlohmann::ordered_json &out);

class TAppOptionBase
{
public:
    TAppOptionBase();
    virtual ~TAppOptionBase();
    TAppOptionBase(const TAppOptionBase &) = delete;
    TAppOptionBase &operator=(const TAppOptionBase &) = delete;

    // Constructs an option object and opens its file (virtual calls cannot be
    // made from the constructor).
    template <typename T, typename... Args>
    static std::unique_ptr<T> Create(Args &&...args)
    {
        auto option = std::make_unique<T>(std::forward<Args>(args)...);
        option->Open();
        return option;
    }

    // Replaces the data by the default JSON and saves it.
    virtual void ResetToDefault();
    virtual QString GetOptionFileName() const = 0;
    virtual QString GetDefaultOptionJSON() const = 0;
    // Loads the file; a missing file gets the defaults, a damaged one is set
    // aside and the defaults are used.
    virtual void Open();
    // Writes the data; false (nothing reported) on failure.
    virtual bool Save();

    void Clear();
    QString AsJSON(bool ident = false) const;

    nlohmann::ordered_json &Data() { return FData; }
    const nlohmann::ordered_json &Data() const { return FData; }

protected:
    // Parses the default JSON into FData (an empty object if it is invalid).
    void LoadDefaults();

    nlohmann::ordered_json FData = nlohmann::ordered_json::object();
};
