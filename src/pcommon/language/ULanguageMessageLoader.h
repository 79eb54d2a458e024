#pragma once
// Turns a language table (built-in resource or language file) into a complete
// text array: validated, completed from the fallback language, with missing
// keys reported to the error callback.
#include "pcommon/language/ULanguageTypes.h"

#include <QByteArray>
#include <QString>

class TProperties;

// Registers the built-in tables (":/language/LANGUAGE_EN_US"...); the loader
// does it on first use.
void RegisterLanguageTables();

class TLanguageMessageLoader : public ILanguageMessageLoader
{
public:
    // Both must be given; neither is owned.
    TLanguageMessageLoader(ILanguageDefaultLocale *defaultLocale, IMessageLoaderErrorCallback *errorCallback);

    TBrimMessageStrs LoadLanguage(const TBrimLanguageID &defaultLanguageID,
                                  const TBrimLanguageID &languageID) override;
    TBrimMessageStrs LoadOrignLanguage(const TBrimLanguageID &languageID) override;
    bool SaveOriginLanguage(const TBrimLanguageID &languageID, const TBrimMessageStrs &strs) override;
    QString GetMsgKey(TBrimMessageID msgID) const override;

    // The marker of an intentionally empty text.
    static QString IgnoreDataValue() { return QStringLiteral("__IgnoreDataValue__"); }

protected:
    // The language file of a key, or an empty text when the key is not usable
    // as a file name.
    virtual QString GetLanguageFileName(const QString &languageKey) const;
    // The bytes of the built-in table of a key; raises EResourceNotFound.
    virtual QByteArray GetLanguageResourceStream(const QString &languageKey) const;

private:
    // The bytes of the table of a key (resource or file). Raises
    // ETalvikError "Language file not found." for a missing file.
    QByteArray OpenTable(const QString &languageKey) const;
    static void ReadTable(const QByteArray &bytes, TProperties &table);

    ILanguageDefaultLocale *FDefaultLocale;
    IMessageLoaderErrorCallback *FLoaderErrorCallback;
};
