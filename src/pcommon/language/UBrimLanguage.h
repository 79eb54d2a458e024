#pragma once
// The language manager: chooses the interface language, loads its texts into
// MessageStrs, remembers the choice and announces every change.
#include "pcommon/language/ULanguageTypes.h"

#include <QObject>
#include <QString>
#include <memory>


// The list of available languages: the built-in ones plus those named in
// "language.xml" of the language folder.
class TLanguageListLoader : public ILanguageListLoader
{
public:
    explicit TLanguageListLoader(ILanguageDefaultLocale *defaultLocale);

    TBrimLanguageIDs GetApplyLanguages() override;
    void SaveLanguageTypes(const TBrimLanguageIDs &languageTypes) override;
    bool CheckLanguageExist(const QString &languageKey) const override;
    TBrimLanguageID GetLanguageID(const QString &languageKey) const override;

protected:
    virtual QString GetLanguageListFileName() const;

private:
    TBrimLanguageIDs ReadListFile() const;

    bool FIsLoaded = false;
    TBrimLanguageIDs FLanguageList;
    ILanguageDefaultLocale *FDefaultLocale;
};

// The stored default language, "language.property" in the config folder.
class TLanguageConfig : public ILanguageConfig
{
public:
    TLanguageConfig(); // converts an older "language.ini" once

    TBrimLanguageID GetDefaultLanguageID() override;
    void SaveDefaultLanguage(const TBrimLanguageID &languageID) override;

    static QString ConfigFileName();
    static QString OldConfigFileName();
};

class TLanguageFactory : public ILanguageFactory
{
public:
    std::shared_ptr<ILanguageListLoader> CreateListLoader(ILanguageDefaultLocale *defaultLocale) override;
    std::shared_ptr<ILanguageMessageLoader>
    CreateMessageLoader(ILanguageDefaultLocale *defaultLocale, IMessageLoaderErrorCallback *errorCallback) override;
    std::shared_ptr<ILanguageConfig> CreateConfig() override;
};

class TLanguageManager : public QObject, public ILanguageDefaultLocale, public IMessageLoaderErrorCallback
{
    Q_OBJECT
public:
    explicit TLanguageManager(std::shared_ptr<ILanguageFactory> factory);
    ~TLanguageManager() override;

    // Start-up load; false on failure (already reported to the user).
    bool LoadDefaultLanguage();
    // False when the key is not in the language list or the switch failed.
    bool SwitchLanguage(const QString &langKey);
    bool SwitchLanguage(const TBrimLanguageID &languageID);

    bool IsDefaultLanguage(const QString &languageKey) const override;
    TBrimLanguageLocale GetLanguageLocale(const QString &languageKey) const override;
    QStringList GetDefaultLanguageListByLocale(TBrimLanguageLocale locale) const override;
    void CallbackLoadErrorInfo(bool isDefaultLanguage, const QString &errorInfo) override;

    TBrimLanguageID CurrentLanguageID() const { return FCurrenLanguage; }
    TBrimLangCode GetCurrentLanguageCode() const { return FCurrenLanguage.LangCode; }
    // The locale of the interface language (English for a language added by
    // the user); callers ask it to tell a Chinese or Japanese interface.
    // FCurrentLanguageLocale only picks the fallback table and stays English.
    TBrimLanguageLocale CurrentLocale() const;
    TBrimLangCode DefaultSystemLangCode() const { return FDefaultSystemLangCode; }
    TBrimLanguageIDs LanguageList();
    // The languages offered in the language menu: the built-in ones, in list order.
    TBrimLanguageIDs GetApplyLanugageList();
    QString LastErrorInfo() const { return FLastErrorInfo; }
    // Observers told after every language change (with a TLanguageChangedMessage).
    IObservable *Observable() const { return FObservable.get(); }

Q_SIGNALS:
    // Sent after every language change, before the observers are told;
    // listeners re-read their texts from MessageStrs.
    void LanguageChanged();

protected:
    virtual void HandleLoadError(const std::exception &e);
    virtual void ShowMissingTexts(const QString &text);
    // The synchronous message dialog; only logged without a GUI.
    virtual void ShowErrorMessage(const QString &text);
    // Two-letter language of the system ("zh", "ja", "en"...).
    virtual QString SystemLanguageName() const;

private:
    void ApplyLanguage(const TBrimLanguageID &id);
    TBrimLangCode DetectSystemLangCode() const;

    std::shared_ptr<IObservable> FObservable;
    std::shared_ptr<ILanguageConfig> FConfig;
    std::shared_ptr<ILanguageMessageLoader> FMessageLoader;
    std::shared_ptr<ILanguageListLoader> FLanguageListLoader;
    TBrimLanguageLocale FCurrentLanguageLocale = mslEnglish;
    TBrimLangCode FDefaultSystemLangCode = en_US;
    TBrimLanguageID FCurrenLanguage;
    QString FLastErrorInfo;
};

// The process-wide language manager, created on first use (after the
// application object and its folders exist).
class TLanguageManagerRef
{
public:
    TLanguageManager *operator->() const { return Get(); }
    TLanguageManager &operator*() const { return *Get(); }
    static TLanguageManager *Get();
};
extern const TLanguageManagerRef LanguageManager;
