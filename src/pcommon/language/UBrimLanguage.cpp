/*
 * Keeps the list of interface languages, the user's stored choice and the active texts in the
 * global MessageStrs. LoadDefaultLanguage at startup and SwitchLanguage later both go through
 * ApplyLanguage, which loads the texts, stores the choice and then tells the listeners. A problem
 * in a default language is thrown and stops the load, while one in another language is kept in
 * FLastErrorInfo and shown once the language is active. GetApplyLanguages has to run before a key
 * is looked up, because the lookups read only the list it has cached.
 */
#include "pcommon/language/UBrimLanguage.h"

#include "libs/vxlib/USysUtils.h"
#include "pcommon/language/UFrmLanguageStringError.h"
#include "pcommon/language/ULanguageMessageLoader.h"
#include "resources/UAppUtils.h"
#include "talvik/TalvikFileReader.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikMemIniFile.h"
#include "talvik/TalvikSystemUtils.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QTranslator>

#include <pugixml.hpp>

// ------------------------------------------------------------------ list loader

TLanguageListLoader::TLanguageListLoader(ILanguageDefaultLocale *defaultLocale) : FDefaultLocale(defaultLocale) {}

QString TLanguageListLoader::GetLanguageListFileName() const
{
    return GetLanguageDir() + QStringLiteral("/language.xml");
}

static TBrimLanguageIDs BuiltInLanguageList()
{
    const auto &b = BuiltInLanguages();
    return TBrimLanguageIDs(b.begin(), b.end());
}

// Starts from the built-in languages and adds those of the file whose keys are new, so an entry
// with a key already listed changes nothing, and of two equal keys in the file the first wins. A
// missing file gives an empty list, which the caller replaces; an unreadable one throws.
TBrimLanguageIDs TLanguageListLoader::ReadListFile() const
{
    const QString fileName = GetLanguageListFileName();
    if (!QFileInfo::exists(fileName))
        return {};
    pugi::xml_document doc;
    QString error;
    if (!LoadXmlDocumentFromFile(doc, fileName, &error))
        throw ETalvikError(error.isEmpty() ? QStringLiteral("Invalid language list") : error);
    TBrimLanguageIDs result = BuiltInLanguageList();
    for (pugi::xml_node node = doc.document_element().first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element)
            continue;
        const QString key = ReadAttrStr(node, QStringLiteral("langKey")).trimmed();
        const QString display = ReadAttrStr(node, QStringLiteral("langDisplay")).trimmed();
        // The key becomes a file name: anything but a plain language tag is dropped.
        if (!IsValidLanguageKey(key))
            continue;
        const bool known = std::any_of(result.cbegin(), result.cend(),
                                       [&](const TBrimLanguageID &l) { return l.LangKey == key; });
        // Added languages share the same language code; the lookups here tell them apart by
        // LangKey.
        if (!known)
            result.append(TBrimLanguageID{zh_CN, key, display});
    }
    return result;
}

// Reads the file once and then answers from the cache. After a failure the built-in list is used,
// but FIsLoaded stays false, so the next call tries the file again.
TBrimLanguageIDs TLanguageListLoader::GetApplyLanguages()
{
    if (!FIsLoaded) {
        try {
            FLanguageList = ReadListFile();
            if (FLanguageList.isEmpty())
                FLanguageList = BuiltInLanguageList();
            FIsLoaded = true;
        } catch (const std::exception &e) {
            TLogger::GetInstance()->Error(QStringLiteral("TLanguageIDLoader.GetLanguages ") + QString::fromUtf8(e.what()));
            FLanguageList = BuiltInLanguageList();
        } catch (...) {
            TLogger::GetInstance()->Error(QStringLiteral("TLanguageIDLoader.GetLanguages error."));
            FLanguageList = BuiltInLanguageList();
        }
    }
    return FLanguageList;
}

void TLanguageListLoader::SaveLanguageTypes(const TBrimLanguageIDs &languageTypes)
{
    try {
        pugi::xml_document doc;
        pugi::xml_node root = doc.append_child("languages");
        for (const TBrimLanguageID &l : languageTypes) {
            // The test for an empty key must come first, as IsDefaultLanguage raises an error for
            // one. Default languages are left out, so the file holds only the additional ones.
            if (l.LangKey.isEmpty() || FDefaultLocale->IsDefaultLanguage(l.LangKey))
                continue;
            pugi::xml_node node = root.append_child("language");
            WriteAttrStr(node, QStringLiteral("langKey"), l.LangKey);
            WriteAttrStr(node, QStringLiteral("langDisplay"), l.LangDisplay);
        }
        const QString fileName = GetLanguageListFileName();
        ForceFileDirectory(fileName);
        SaveXmlDocumentToFile(doc, fileName);
    } catch (...) {
    }
}

// Compares exactly, so zh-cn does not match zh-CN. Before GetApplyLanguages has filled the list,
// the answer is false for each key.
bool TLanguageListLoader::CheckLanguageExist(const QString &languageKey) const
{
    return std::any_of(FLanguageList.cbegin(), FLanguageList.cend(),
                       [&](const TBrimLanguageID &l) { return l.LangKey == languageKey; });
}

TBrimLanguageID TLanguageListLoader::GetLanguageID(const QString &languageKey) const
{
    for (const TBrimLanguageID &l : FLanguageList)
        if (l.LangKey == languageKey)
            return l;
    // An unknown key ends in an error, not in an empty id; callers with an uncertain key ask
    // CheckLanguageExist first.
    RaiseUnknownError();
}

// ------------------------------------------------------------------ config

QString TLanguageConfig::ConfigFileName()
{
    return GetConfigDir() + QStringLiteral("/language.property");
}

QString TLanguageConfig::OldConfigFileName()
{
    return GetConfigDir() + QStringLiteral("/language.ini");
}

TLanguageConfig::TLanguageConfig()
{
    try {
        // The older file is converted only while the newer one does not exist. Saving creates the
        // newer file, so this normally happens once; if saving fails, it is tried again at the
        // next start.
        if (QFileInfo::exists(ConfigFileName()) || !QFileInfo::exists(OldConfigFileName()))
            return;
        TMemoryIniFile ini;
        ini.LoadFromFile(OldConfigFileName());
        QString key = ini.ReadString(QStringLiteral("Default"), QStringLiteral("langKey"), QString());
        const QString display = ini.ReadString(QStringLiteral("Default"), QStringLiteral("langDisplay"), QString());
        // Trimmed only for the comparison: the old name English with blanks around it becomes
        // en-US, while a value matching none of the three names is stored as it was read.
        const QString trimmed = key.trimmed();
        if (trimmed == QLatin1String("Chinese"))
            key = QStringLiteral("zh-CN");
        else if (trimmed == QLatin1String("ChineseTraditional"))
            key = QStringLiteral("zh-TW");
        else if (trimmed == QLatin1String("English"))
            key = QStringLiteral("en-US");
        SaveDefaultLanguage(TBrimLanguageID{zh_CN, key, display});
    } catch (...) {
    }
}

// An empty LangKey tells the caller that nothing is stored. This covers a missing file as well as
// one that cannot be read.
TBrimLanguageID TLanguageConfig::GetDefaultLanguageID()
{
    TBrimLanguageID id;
    try {
        if (!QFileInfo::exists(ConfigFileName()))
            return id;
        TProperties props;
        props.LoadFromFile(ConfigFileName());
        id.LangKey = props.GetProperty(QStringLiteral("langKey"));
        id.LangDisplay = props.GetProperty(QStringLiteral("langDisplay"));
    } catch (...) {
        // Returns a fresh id, since the local one may already hold a key without its display name.
        return TBrimLanguageID();
    }
    return id;
}

// Failures are logged and not passed on: the language stays active for this run and is merely not
// remembered.
void TLanguageConfig::SaveDefaultLanguage(const TBrimLanguageID &languageID)
{
    try {
        TProperties props;
        props.SetProperty(QStringLiteral("langKey"), languageID.LangKey);
        props.SetProperty(QStringLiteral("langDisplay"), languageID.LangDisplay);
        ForceFileDirectory(ConfigFileName());
        props.SaveToFile(ConfigFileName());
    } catch (const std::exception &e) {
        TLogger::GetInstance()->Error(QStringLiteral("TLanguageConfig.SaveDefaultLanguage") + QString::fromUtf8(e.what()));
    } catch (...) {
        TLogger::GetInstance()->Error(QStringLiteral("TLanguageConfig.SaveDefaultLanguage"));
    }
}

// ------------------------------------------------------------------ factory

std::shared_ptr<ILanguageListLoader> TLanguageFactory::CreateListLoader(ILanguageDefaultLocale *defaultLocale)
{
    // The loader keeps the pointer without owning it, so the default locale object has to outlive
    // the loader's use of it.
    return std::make_shared<TLanguageListLoader>(defaultLocale);
}

std::shared_ptr<ILanguageMessageLoader>
TLanguageFactory::CreateMessageLoader(ILanguageDefaultLocale *defaultLocale, IMessageLoaderErrorCallback *errorCallback)
{
    return std::make_shared<TLanguageMessageLoader>(defaultLocale, errorCallback);
}

std::shared_ptr<ILanguageConfig> TLanguageFactory::CreateConfig()
{
    return std::make_shared<TLanguageConfig>();
}

// ------------------------------------------------------------------ manager

static const QStringList &LocaleList(TBrimLanguageLocale locale)
{
    static const QStringList english{QStringLiteral("en-US")};
    static const QStringList chinese{QStringLiteral("zh-CN"), QStringLiteral("zh-TW")};
    static const QStringList japanese{QStringLiteral("ja-JP")};
    switch (locale) {
    case mslChinese:
        return chinese;
    case mslJapanese:
        return japanese;
    // Named without a default label, so a compiler can warn when a new locale is missing here; a
    // value outside the list also ends at English.
    case mslEnglish:
        break;
    }
    return english;
}

TLanguageManager::TLanguageManager(std::shared_ptr<ILanguageFactory> factory)
{
    AssertTrue(factory != nullptr, QStringLiteral("AFactory is nil"));
    FObservable = NewObservable();
    FConfig = factory->CreateConfig();
    // The manager hands itself over while it is still being constructed. The list loader only
    // stores the pointer, and nothing calls back through it at this point.
    FLanguageListLoader = factory->CreateListLoader(this);
    FMessageLoader = factory->CreateMessageLoader(this, this);
    FDefaultSystemLangCode = DetectSystemLangCode();
    // Messages about failed loading need a source of their own, because MessageStrs may not have
    // been filled when they are shown.
    CurrentLoaderErrorTexts() = (FDefaultSystemLangCode == zh_CN || FDefaultSystemLangCode == zh_TW)
                                    ? LoaderErrorTextsChinese()
                                    : LoaderErrorTextsEnglish();
}

TLanguageManager::~TLanguageManager() = default;

QString TLanguageManager::SystemLanguageName() const
{
    // Keeps the part before the underscore: zh_CN gives zh, and a name without one is returned
    // whole.
    return QLocale::system().name().section(QLatin1Char('_'), 0, 0);
}

// Works in two steps: the system language is mapped to a code, then that code to the one actually
// served. A system set to zh first gives zh_CN and then en_US.
TBrimLangCode TLanguageManager::DetectSystemLangCode() const
{
    TBrimLangCode code = en_US;
    const QString lang = SystemLanguageName();
    if (lang == QLatin1String("zh"))
        code = zh_CN;
    else if (lang == QLatin1String("ja"))
        code = ja_JP;
    // Chinese and Japanese systems are served in English as well.
    if (code == zh_CN || code == zh_TW || code == ja_JP)
        code = en_US;
    return code;
}

QStringList TLanguageManager::GetDefaultLanguageListByLocale(TBrimLanguageLocale locale) const
{
    return LocaleList(locale);
}

// True for the keys named in LocaleList, such as zh-TW, and false for others, such as fr-FR. An
// empty key counts as a caller's mistake and raises an error, so callers test for it first.
bool TLanguageManager::IsDefaultLanguage(const QString &languageKey) const
{
    AssertTrue(!languageKey.isEmpty(), QStringLiteral("ALanguageKey is empty"));
    for (auto locale : {mslEnglish, mslChinese, mslJapanese})
        if (LocaleList(locale).contains(languageKey))
            return true;
    return false;
}

TBrimLanguageLocale TLanguageManager::GetLanguageLocale(const QString &languageKey) const
{
    for (auto locale : {mslEnglish, mslChinese, mslJapanese})
        if (LocaleList(locale).contains(languageKey))
            return locale;
    RaiseUnknownError();
}

TBrimLanguageLocale TLanguageManager::CurrentLocale() const
{
    const QString &key = FCurrenLanguage.LangKey;
    // A language added through the list file has no locale of its own and is treated as English;
    // without this test GetLanguageLocale would raise an error for it.
    if (key.isEmpty() || !IsDefaultLanguage(key))
        return mslEnglish;
    return GetLanguageLocale(key);
}

TBrimLanguageIDs TLanguageManager::LanguageList()
{
    return FLanguageListLoader->GetApplyLanguages();
}

// Narrows the full list to the default languages, so those added through the list file do not
// appear in the result.
TBrimLanguageIDs TLanguageManager::GetApplyLanugageList()
{
    TBrimLanguageIDs result;
    for (const TBrimLanguageID &l : LanguageList())
        if (!l.LangKey.isEmpty() && IsDefaultLanguage(l.LangKey))
            result.append(l);
    return result;
}

// Called by the message loader. The default texts are the fallback for the others, so a gap in
// them is thrown and ends the load; for another language the report is only kept, and a later one
// replaces it.
void TLanguageManager::CallbackLoadErrorInfo(bool isDefaultLanguage, const QString &errorInfo)
{
    if (isDefaultLanguage)
        throw TLanguageResError(errorInfo);
    FLastErrorInfo = errorInfo;
}

namespace {

// Qt's own texts (file dialogs, standard buttons) follow the interface's
// language where the system has Qt's translations for it.
void ApplyQtTranslations(const QString &ALangKey)
{
    // The application owns the translator and may delete it; the QPointer then turns null, so the
    // removal below does not touch a deleted object.
    static QPointer<QTranslator> installed;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    // Qt's source texts are English, so removing the previous translator is all that is needed.
    if (ALangKey.startsWith(QLatin1String("en")))
        return;
    auto *translator = new QTranslator(app);
    // Turns a key such as zh-TW into the form zh_TW. The load may also settle for a more general
    // file, such as qtbase_ja for ja_JP.
    const QLocale locale(QString(ALangKey).replace(QLatin1Char('-'), QLatin1Char('_')));
    if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
        installed = translator;
    } else {
        // Nothing was loaded, so the unused object is freed now rather than with the application,
        // and Qt's own texts stay English.
        delete translator;
    }
}

} // namespace

// Makes a language current or throws with the previous one still in place. Choosing the active
// language again returns early, without saving or notifying. The language has to be in the cached
// list, and so does the fallback, whose texts are loaded along with it.
void TLanguageManager::ApplyLanguage(const TBrimLanguageID &id)
{
    AssertTrue(FMessageLoader != nullptr, QStringLiteral("FMessageLoader is nil"));
    if (!FLanguageListLoader->CheckLanguageExist(id.LangKey))
        throw ETalvikError(FormatKeywordMissing(id.LangKey));
    if (id.LangKey == FCurrenLanguage.LangKey)
        return;
    QString fallbackKey = QStringLiteral("en-US");
    if (FCurrentLanguageLocale == mslChinese)
        fallbackKey = QStringLiteral("zh-CN");
    else if (FCurrentLanguageLocale == mslJapanese)
        fallbackKey = QStringLiteral("ja-JP");
    const TBrimLanguageID fallback = FLanguageListLoader->GetLanguageID(fallbackKey);
    // Loaded into a local first, so an error thrown here leaves MessageStrs and the current
    // language as they were.
    TBrimMessageStrs texts = FMessageLoader->LoadLanguage(fallback, id);
    MessageStrs = std::move(texts);
    FCurrenLanguage = id;
    FCurrentLanguageLocale = mslEnglish;
    ApplyQtTranslations(id.LangKey);
    FConfig->SaveDefaultLanguage(FCurrenLanguage);
    // Sent only after MessageStrs and the current language are set, because listeners read the new
    // texts while they handle the change. The observers are told after the signal.
    Q_EMIT LanguageChanged();
    FObservable->NotifyObservers(new TLanguageChangedMessage, true);
}

bool TLanguageManager::LoadDefaultLanguage()
{
    try {
        if (FLanguageListLoader->GetApplyLanguages().isEmpty())
            throw ETalvikError(LoaderErrorText(letLoadLanguageType));
        const TBrimLanguageID stored = FConfig->GetDefaultLanguageID();
        // A stored language may have vanished from the list since the last run; the choice then
        // falls back to the one for the system.
        bool usable = !stored.LangKey.isEmpty() && FLanguageListLoader->CheckLanguageExist(stored.LangKey);
        TBrimLanguageID id;
        if (usable)
            id = FLanguageListLoader->GetLanguageID(stored.LangKey);
        if (!usable) {
            QString key = QStringLiteral("en-US");
            if (FDefaultSystemLangCode == zh_CN || FDefaultSystemLangCode == zh_TW)
                key = QStringLiteral("zh-CN");
            else if (FDefaultSystemLangCode == ja_JP)
                key = QStringLiteral("ja-JP");
            id = FLanguageListLoader->GetLanguageID(key);
        }
        ApplyLanguage(id);
        if (!FLastErrorInfo.isEmpty()) {
            // Copied because ShowMissingTexts takes a reference and clears the field itself.
            // Missing texts are only reported, and the load still counts as successful.
            const QString report = FLastErrorInfo;
            FLastErrorInfo.clear();
            ShowMissingTexts(report);
        }
        return true;
    } catch (const std::exception &e) {
        HandleLoadError(e);
        return false;
    }
}

bool TLanguageManager::SwitchLanguage(const QString &langKey)
{
    // An unknown key is refused quietly with false, whereas the overload taking an id reports it
    // as an error.
    if (!FLanguageListLoader->CheckLanguageExist(langKey))
        return false;
    return SwitchLanguage(FLanguageListLoader->GetLanguageID(langKey));
}

bool TLanguageManager::SwitchLanguage(const TBrimLanguageID &languageID)
{
    try {
        ApplyLanguage(languageID);
        const QString report = FLastErrorInfo;
        FLastErrorInfo.clear();
        if (!report.isEmpty())
            ShowMissingTexts(report);
        return true;
    } catch (const std::exception &e) {
        // A report gathered before the failure would otherwise turn up after the next successful
        // switch.
        FLastErrorInfo.clear();
        HandleLoadError(e);
        return false;
    }
}

// Logs the error and then chooses how to show it. TLanguageResError is tested first, so missing
// texts go to their own form even if the error also counts as an ETalvikError. Other exceptions
// show a general text, and their own message stays in the log.
void TLanguageManager::HandleLoadError(const std::exception &e)
{
    const auto *brim = dynamic_cast<const EBrimError *>(&e);
    const QString message = brim ? brim->Message() : QString::fromUtf8(e.what());
    TLogger::GetInstance()->Error(message);
    if (dynamic_cast<const TLanguageResError *>(&e))
        ShowMissingTexts(message);
    else if (dynamic_cast<const ETalvikError *>(&e))
        ShowErrorMessage(message);
    else
        ShowErrorMessage(LoaderErrorText(letLoadDefaultLanguage));
}

void TLanguageManager::ShowMissingTexts(const QString &text)
{
    // The cast gives null in a program without widgets, where no form can be opened. The stored
    // report is cleared either way.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        TFrmLanguageStringError form;
        form.SetErrorText(text);
        form.exec();
    }
    FLastErrorInfo.clear();
}

void TLanguageManager::ShowErrorMessage(const QString &text)
{
    // Without a widget application nothing is shown, but HandleLoadError has already logged the
    // message.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QMessageBox::critical(nullptr, QCoreApplication::applicationName(), text);
}

// ------------------------------------------------------------------ global

TLanguageManager *TLanguageManagerRef::Get()
{
    // Created on first use. It is freed together with the application only if that already exists
    // at the first call, since the connection is made just once.
    static TLanguageManager *instance = nullptr;
    if (!instance) {
        instance = new TLanguageManager(std::make_shared<TLanguageFactory>());
        // Freed with the application object, like the other process-wide singletons.
        if (QCoreApplication::instance())
            QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [] {
                delete instance;
                // Reset so that a later call builds a new manager instead of returning the deleted
                // one.
                instance = nullptr;
            });
    }
    return instance;
}

const TLanguageManagerRef LanguageManager;
