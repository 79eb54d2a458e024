#pragma once
// Languages of the interface: identifiers, the built-in tables, the loader's
// error texts and the interfaces between the language manager and its parts.
#include "pcommon/language/UMessageID.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikTypes.h"

#include <QString>
#include <QList>
#include <QStringList>
#include <array>
#include <memory>

enum TBrimLangCode { zh_CN, zh_TW, en_US, ja_JP };

enum TBrimLanguageLocale { mslEnglish, mslChinese, mslJapanese };

struct TBrimLanguageID
{
    TBrimLangCode LangCode = zh_CN;
    QString LangKey;     // e.g. "en-US"; compared case-sensitively
    QString LangDisplay; // the language's name in that language

    bool operator==(const TBrimLanguageID &o) const
    {
        return LangCode == o.LangCode && LangKey == o.LangKey && LangDisplay == o.LangDisplay;
    }
};

using TBrimLanguageIDs = QList<TBrimLanguageID>;

// The four languages whose tables the program carries, in this order.
const std::array<TBrimLanguageID, 4> &BuiltInLanguages();

// Texts of the loader's own errors (they cannot come from a language table).
enum TLoaderErrorText {
    letLoadDefaultLanguage = 0,
    letSwitchLanguage = 1,
    letLoadLanguageType = 2,
    letLanguageFileNotFound = 3,
    letStringResourceMissing = 4,
    letStringResourceMissingHeading = 5,
    letKeywordMissing = 6,
};
using TLoaderErrorTexts = std::array<QString, 7>;
const TLoaderErrorTexts &LoaderErrorTextsEnglish();
const TLoaderErrorTexts &LoaderErrorTextsChinese();
// The set in use; chosen by the language manager when it is created.
TLoaderErrorTexts &CurrentLoaderErrorTexts();
QString LoaderErrorText(TLoaderErrorText index);
// Error text 6 with the key in place of "%s".
QString FormatKeywordMissing(const QString &key);

// A language key usable as a file name: letters, with at most one hyphen
// between letter groups ("en-US", "fr-FR", "eo"). Keys read from the language
// list become file names only after this check.
bool IsValidLanguageKey(const QString &key);

// Sent after every language change; carries nothing.
class TLanguageChangedMessage : public TMessageBase
{
};

// A missing-text report of a built-in language; the load fails.
class TLanguageResError : public ETalvikError
{
public:
    using ETalvikError::ETalvikError;
};

// An unreadable language table (missing resource, unreadable file).
class ELanguageTableError : public ETalvikError
{
public:
    using ETalvikError::ETalvikError;
};

class ILanguageDefaultLocale
{
public:
    virtual ~ILanguageDefaultLocale() = default;
    virtual bool IsDefaultLanguage(const QString &languageKey) const = 0;
    virtual TBrimLanguageLocale GetLanguageLocale(const QString &languageKey) const = 0;
    virtual QStringList GetDefaultLanguageListByLocale(TBrimLanguageLocale locale) const = 0;
};

class IMessageLoaderErrorCallback
{
public:
    virtual ~IMessageLoaderErrorCallback() = default;
    virtual void CallbackLoadErrorInfo(bool isDefaultLanguage, const QString &errorInfo) = 0;
};

class ILanguageMessageLoader
{
public:
    virtual ~ILanguageMessageLoader() = default;
    virtual TBrimMessageStrs LoadLanguage(const TBrimLanguageID &defaultLanguageID,
                                          const TBrimLanguageID &languageID) = 0;
    virtual TBrimMessageStrs LoadOrignLanguage(const TBrimLanguageID &languageID) = 0;
    virtual bool SaveOriginLanguage(const TBrimLanguageID &languageID, const TBrimMessageStrs &strs) = 0;
    virtual QString GetMsgKey(TBrimMessageID msgID) const = 0;
};

class ILanguageListLoader
{
public:
    virtual ~ILanguageListLoader() = default;
    virtual TBrimLanguageIDs GetApplyLanguages() = 0;
    virtual void SaveLanguageTypes(const TBrimLanguageIDs &languageTypes) = 0;
    virtual bool CheckLanguageExist(const QString &languageKey) const = 0;
    virtual TBrimLanguageID GetLanguageID(const QString &languageKey) const = 0;
};

class ILanguageConfig
{
public:
    virtual ~ILanguageConfig() = default;
    virtual TBrimLanguageID GetDefaultLanguageID() = 0;
    virtual void SaveDefaultLanguage(const TBrimLanguageID &languageID) = 0;
};

class ILanguageFactory
{
public:
    virtual ~ILanguageFactory() = default;
    virtual std::shared_ptr<ILanguageListLoader> CreateListLoader(ILanguageDefaultLocale *defaultLocale) = 0;
    virtual std::shared_ptr<ILanguageMessageLoader>
    CreateMessageLoader(ILanguageDefaultLocale *defaultLocale, IMessageLoaderErrorCallback *errorCallback) = 0;
    virtual std::shared_ptr<ILanguageConfig> CreateConfig() = 0;
};
