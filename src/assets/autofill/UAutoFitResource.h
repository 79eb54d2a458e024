#pragma once
// The auto-fill resource pack in memory and the builders that draw sample
// values from it. The pack is the folder "autoFitResource2" in the user data
// area: "resource.cfg" (JSON, texts per interface language) and an "image"
// folder of picture sub-folders. Everything here runs on the UI thread.
#include "resources/UAutoFitTypes.h"

#include <nlohmann/json_fwd.hpp>

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <memory>
#include <random>
#include <vector>

// The text key of the interface language in the pack: "zh", "en" or "jp".
QString AutoFitLanguageKey();

class TResourceChildCategory
{
public:
    virtual ~TResourceChildCategory() = default;
    virtual void ParseJSON(const nlohmann::ordered_json &AJson, const QString &ALang);
    const QString &Title() const { return FTitle; }

protected:
    QString FTitle;
};

class TStringResourceAdditionlInfo
{
public:
    void ParseJSON(const nlohmann::ordered_json &AJson, const QString &ALang);
    const QString &Title() const { return FTitle; }
    const QString &Info() const { return FInfo; }
    const QVariant &AdditionlInfo() const { return FAdditionlInfo; }

private:
    friend class TStringResourceChildCategory;
    QString FTitle;
    QString FInfo;
    QVariant FAdditionlInfo; // the entry's key (people names: the gender ordinal)
};

class TStringResourceChildCategory : public TResourceChildCategory
{
public:
    explicit TStringResourceChildCategory(TAutoFitTextDataType AType) : FStringDateType(AType) {}
    void ParseJSON(const nlohmann::ordered_json &AJson, const QString &ALang) override;
    TAutoFitTextDataType StringDateType() const { return FStringDateType; }
    // The first entry whose key equals AKey, or none.
    TStringResourceAdditionlInfo *GetItem(const QVariant &AKey) const;
    const std::vector<std::unique_ptr<TStringResourceAdditionlInfo>> &Items() const { return FItems; }

private:
    TAutoFitTextDataType FStringDateType;
    std::vector<std::unique_ptr<TStringResourceAdditionlInfo>> FItems;
};

class TImageResourceChildCategory : public TResourceChildCategory
{
public:
    explicit TImageResourceChildCategory(const QString &AFolder) : FCategory(AFolder) {}
    const QString &Category() const { return FCategory; }

private:
    QString FCategory; // the picture folder under "image"
};

class TResourceCategory
{
public:
    virtual ~TResourceCategory() = default;
    virtual void ParseJSON(const nlohmann::ordered_json &AJson, const QString &ALang);
    const QString &Title() const { return FTitle; }
    const std::vector<std::unique_ptr<TResourceChildCategory>> &Items() const { return FItems; }

protected:
    QString FTitle;
    std::vector<std::unique_ptr<TResourceChildCategory>> FItems;
};

class TStringResourceCategory : public TResourceCategory
{
public:
    void ParseJSON(const nlohmann::ordered_json &AJson, const QString &ALang) override;
    TStringResourceChildCategory *GetItem(TAutoFitTextDataType AType) const;
};

class TImageResourceCategory : public TResourceCategory
{
public:
    void ParseJSON(const nlohmann::ordered_json &AJson, const QString &ALang) override;
    QList<TImageResourceChildCategory *> Kinds() const;
};

// The category tree of the pack, one category per fit type.
class TAutoFitCategorys
{
public:
    static TAutoFitCategorys &I();
    explicit TAutoFitCategorys(const QString &AResourceFolder);

    void Reload();
    // Rewrites "version" of the file (when it exists) with ANewVersion.
    void Resave(int ANewVersion);
    int GetCount() const { return int(FCfg.size()); }
    TResourceCategory *GetResourceCfg(TAutoFitType AType) const;
    TStringResourceCategory *TextCategory() const;
    TImageResourceCategory *ImageCategory() const;
    int Version() const { return FVersion; }
    bool IsLoaded() const { return FIsLoaded; }
    const QString &ResourceConfigFile() const { return FResourceConfigFile; }
    const QString &ResourceFolder() const { return FResourceFolder; }

private:
    void Load();

    std::map<QString, std::unique_ptr<TResourceCategory>> FCfg;
    int FVersion = 0;
    QString FResourceFolder;
    QString FResourceConfigFile;
    bool FIsLoaded = false;
};

// "version" of a pack configuration file; 0 when missing or unreadable.
int ReadAutoFitConfigVersion(const QString &AConfigFile);
// Rewrites the file's "version" (indented, replaced in one step); false on failure.
bool WriteAutoFitConfigVersion(const QString &AConfigFile, int AVersion);

// The random source of every builder; tests seed it.
std::mt19937 &AutoFitRandom();
// Uniform over 0 .. ACount - 1; 0 when ACount <= 0.
int AutoFitRandomBelow(int ACount);

// The date text of a format: the interface's numeral form for "N"/"S"
// formats in Chinese and Japanese, the system formatter otherwise.
QString FormatAutoFitDate(const QString &AFormat, const QDateTime &ADateTime);

// The four-level filler-text generator.
namespace UAutoFitFiller {
extern const char *const KLetters; // 570 run-together filler letters
QString Word(bool ACapital);
QString Sentence(bool ACapital, bool *AEndsPeriod);
QString Paragraph(int AMaxLen);
QString Paragraphs(int ALen);
// The filler text of a request's length bounds (never empty for a minimum above 0).
QString MakeText(int AMinLength, int AMaxLength, bool ANeedMultiText);
} // namespace UAutoFitFiller

class TAutoFitResourceBuilder
{
public:
    virtual ~TAutoFitResourceBuilder() = default;
    // A null text when the request cannot be served by the pack.
    virtual QString GetResource(const TAutoFitParams &ACfg);
    virtual QStringList GetResources(const TAutoFitParams &ACfg, int ACount);
};

class TAutoFitStringResourceBuilder : public TAutoFitResourceBuilder
{
public:
    QString GetResource(const TAutoFitParams &ACfg) override;
    QStringList GetResources(const TAutoFitParams &ACfg, int ACount) override;
    // Whether the pack holds what the request needs.
    static bool CanServe(const TAutoFitParams &ACfg);
};

class TAutoFitImageResourceBuilder : public TAutoFitResourceBuilder
{
public:
    TAutoFitImageResourceBuilder();
    explicit TAutoFitImageResourceBuilder(const QString &ASourceDirectory) : FSourceDirectory(ASourceDirectory) {}
    QString GetResource(const TAutoFitParams &ACfg) override;
    QStringList GetResources(const TAutoFitParams &ACfg, int ACount) override;
    // The picture files of a kind: its folder, then its "_e" folder.
    QStringList Candidates(const QString &ACategory) const;

private:
    QString FSourceDirectory;
};

// Raises EBrimError("Unkown fitType") for a value that is no fit type.
std::unique_ptr<TAutoFitResourceBuilder> CreateAutoFitBuilder(TAutoFitType AType);
