/*
 * Turns a table of keys and texts into an array indexed by message ID. The default-locale object
 * decides where the bytes come from: a built-in resource for a default language, a language file
 * for the others. OpenTable fetches the bytes and ReadTable parses them; LoadLanguage then fills
 * gaps and converts special texts, while LoadOrignLanguage returns the values as read. Missing
 * keys are collected and reported once per load.
 */
#include "pcommon/language/ULanguageMessageLoader.h"

#include "resources/UAppUtils.h"
#include "talvik/TalvikFileReader.h"
#include "talvik/TalvikMemIniFile.h"
#include "talvik/TalvikSystemUtils.h"
#include "libs/vxlib/USysUtils.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

void RegisterLanguageTables()
{
    // The tables live in a static library: register them explicitly.
    static const bool done = [] {
        BRIM_INIT_RESOURCE(LanguageTables);
        return true;
    }();
    (void)done;
}

TLanguageMessageLoader::TLanguageMessageLoader(ILanguageDefaultLocale *defaultLocale,
                                               IMessageLoaderErrorCallback *errorCallback)
    : FDefaultLocale(defaultLocale), FLoaderErrorCallback(errorCallback)
{
    AssertTrue(defaultLocale != nullptr, QStringLiteral("ADefaultLocale is nil"));
    AssertTrue(errorCallback != nullptr, QStringLiteral("AErrorCallback is nil"));
}

// Drops the three-letter prefix: "msgOK" is stored under the key "OK".
QString TLanguageMessageLoader::GetMsgKey(TBrimMessageID msgID) const
{
    return BrimMessageIDName(msgID).mid(3);
}

QString TLanguageMessageLoader::GetLanguageFileName(const QString &languageKey) const
{
    if (!IsValidLanguageKey(languageKey))
        return QString();
    return GetLanguageDir() + QLatin1Char('/') + languageKey + QStringLiteral(".property");
}

// The key "en-US" becomes "language_en_US" and is matched without regard to case, so it finds the
// entry LANGUAGE_EN_US. An entry that cannot be opened ends in the same exception as a missing
// one.
QByteArray TLanguageMessageLoader::GetLanguageResourceStream(const QString &languageKey) const
{
    RegisterLanguageTables();
    QString name = QStringLiteral("language_") + languageKey;
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    const QDir dir(QStringLiteral(":/language"));
    for (const QString &entry : dir.entryList(QDir::Files)) {
        if (entry.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        QFile f(dir.filePath(entry));
        if (!f.open(QIODevice::ReadOnly))
            break;
        return f.readAll();
    }
    throw EResourceNotFound(QStringLiteral("Resource %1 not found").arg(name));
}

QByteArray TLanguageMessageLoader::OpenTable(const QString &languageKey) const
{
    if (FDefaultLocale->IsDefaultLanguage(languageKey))
        return GetLanguageResourceStream(languageKey);
    const QString fileName = GetLanguageFileName(languageKey);
    if (fileName.isEmpty())
        throw ETalvikError(FormatKeywordMissing(languageKey));
    if (!QFileInfo::exists(fileName))
        throw ETalvikError(LoaderErrorText(letLanguageFileNotFound));
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw ELanguageTableError(QStringLiteral("Cannot read language file %1: %2").arg(fileName, f.errorString()));
    return f.readAll();
}

void TLanguageMessageLoader::ReadTable(const QByteArray &bytes, TProperties &table)
{
    // QBuffer needs an array it may modify, so it works on a local copy that outlives it.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    table.SetDefaultEncoding(QStringConverter::Utf8);
    table.LoadFromStream(buffer);
}

TBrimMessageStrs TLanguageMessageLoader::LoadLanguage(const TBrimLanguageID &defaultLanguageID,
                                                      const TBrimLanguageID &languageID)
{
    const bool isDefault = FDefaultLocale->IsDefaultLanguage(languageID.LangKey);
    // The requested table is opened before the fallback is loaded, so a missing language file
    // raises at once.
    const QByteArray bytes = OpenTable(languageID.LangKey);

    // Only a language file is completed from the fallback; a built-in table
    // must hold every text, and the callback refuses one that does not.
    TBrimMessageStrs fallback;
    // The method calls itself with the default language as both arguments. The recursion ends
    // there because IsDefaultLanguage must accept that key; a default ID it does not accept breaks
    // this precondition.
    if (!isDefault)
        fallback = LoadLanguage(defaultLanguageID, defaultLanguageID);

    TProperties table;
    ReadTable(bytes, table);

    static const QString escape = QStringLiteral("\\r\\n");
    static const QString lineBreak = QStringLiteral("\r\n");
    TBrimMessageStrs result;
    QString report;
    for (int i = 0; i < BrimMessageIDCount; ++i) {
        const auto id = TBrimMessageID(i);
        const QString key = GetMsgKey(id);
        QString value = table.GetProperty(key);
        // A text of blanks counts as missing. The key is reported even when the fallback supplies
        // the text, so the report describes the table itself and not the result.
        if (value.trimmed().isEmpty()) {
            report += FormatKeywordMissing(key) + lineBreak;
            if (!isDefault)
                value = fallback[size_t(i)];
        }
        // The marker is handled after the missing check, so an intentionally empty text is not
        // reported. In a fallback it has already been cleared, and the text stays empty here too.
        if (value.trimmed() == IgnoreDataValue())
            value.clear();
        if (value.contains(escape))
            value.replace(escape, lineBreak);
        result[size_t(i)] = value;
    }
    // The callback comes after the loop and gets all missing keys in one text, one per line. If it
    // raises, the caller receives no array.
    if (!report.isEmpty())
        FLoaderErrorCallback->CallbackLoadErrorInfo(isDefault, report);
    return result;
}

TBrimMessageStrs TLanguageMessageLoader::LoadOrignLanguage(const TBrimLanguageID &languageID)
{
    QByteArray bytes;
    // An ELanguageTableError, as for an unreadable file, is replaced here; the plain ETalvikError
    // for an unusable key or a missing file passes through to the caller.
    try {
        bytes = OpenTable(languageID.LangKey);
    } catch (const ELanguageTableError &) {
        RaiseUnknownError();
    }
    TProperties table;
    ReadTable(bytes, table);
    TBrimMessageStrs result;
    for (int i = 0; i < BrimMessageIDCount; ++i)
        result[size_t(i)] = table.GetProperty(GetMsgKey(TBrimMessageID(i)));
    return result;
}

// Failures come back as false, not as exceptions; an unusable key is refused before a directory or
// file is touched.
bool TLanguageMessageLoader::SaveOriginLanguage(const TBrimLanguageID &languageID, const TBrimMessageStrs &strs)
{
    try {
        const QString fileName = GetLanguageFileName(languageID.LangKey);
        if (fileName.isEmpty())
            return false;
        ForceFileDirectory(fileName);
        TMemoryIniFile ini(QStringConverter::Utf16);
        for (int i = 0; i < BrimMessageIDCount; ++i)
            ini.WriteString(QStringLiteral("Messages"), GetMsgKey(TBrimMessageID(i)), strs[size_t(i)]);
        ini.SaveToFile(fileName); // written beside and renamed into place
        return true;
    } catch (...) {
        return false;
    }
}
