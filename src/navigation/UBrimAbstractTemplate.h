#pragma once
// One template record of the local store, and its three kinds. The files of
// a record live below the templates folder: "<kind>/<ID>/<Title>.bl" (".bx"
// for a page) and "<kind>/thumb/<ID>.png".
#include "UBrimTemplateType.h"
#include "resources/UBrimTypes.h"

#include <QDateTime>
#include <QString>
#include <memory>

class TAbstractTemplate
{
public:
    TAbstractTemplate() = default;
    virtual ~TAbstractTemplate() = default;

    // A new record of the same class with every field copied.
    std::unique_ptr<TAbstractTemplate> Clone() const;

    QString ID;
    QString Title;
    int TemplateWidth = 0;
    int TemplateHeight = 0;
    bool IsLandscape = false;
    TBrimPlatform TemplatePlatform = MtMobile;
    QString Description;
    QString Author;
    QString ProjectVersion;
    QString PageVersion;
    QString ThumbURL;
    QString ViewURL;
    QDateTime AddTime;
    QDateTime UpdateTime;
    bool IsEmpty = false;

    TBrimTemplateType TemplateType() const { return FTemplateType; }
    // True when the template's file is there.
    bool IsDownload() const;
    // The template's file and thumbnail paths, their folders made; empty for
    // a blank choice or an ID that is not safe to use in a path.
    QString LocalFilePath() const;
    QString LocalThumbPath() const;

    // IDs from the service become folder and file names: letters, digits,
    // "-" and "_" only, at most 64 characters.
    static bool IsSafeID(const QString &AID);
    // A title turned into a file name (unsafe characters dropped).
    static QString SafeFileTitle(const QString &ATitle, const QString &AFallback);
    // The folder of a kind below the templates folder ("sample", "project", "page").
    static QString KindFolder(TBrimTemplateType AType);

protected:
    explicit TAbstractTemplate(TBrimTemplateType AType) : FTemplateType(AType) {}
    virtual std::unique_ptr<TAbstractTemplate> NewInstance() const;
    virtual void CopyOwnFields(const TAbstractTemplate &) {}
    virtual QString FileExtension() const { return QStringLiteral(".bl"); }

private:
    TBrimTemplateType FTemplateType = ttSampleTemplate;
};

class TSampleTemplate : public TAbstractTemplate
{
public:
    TSampleTemplate() : TAbstractTemplate(ttSampleTemplate) {}
    int PageCount = 0;
    int CategoryID = 0;

protected:
    TSampleTemplate(TBrimTemplateType AType) : TAbstractTemplate(AType) {}
    std::unique_ptr<TAbstractTemplate> NewInstance() const override { return std::make_unique<TSampleTemplate>(); }
    void CopyOwnFields(const TAbstractTemplate &AFrom) override;
};

class TProjectTemplate : public TSampleTemplate
{
public:
    TProjectTemplate() : TSampleTemplate(ttProjectTemplate) {}

protected:
    std::unique_ptr<TAbstractTemplate> NewInstance() const override { return std::make_unique<TProjectTemplate>(); }
};

class TPageTemplate : public TAbstractTemplate
{
public:
    TPageTemplate() : TAbstractTemplate(ttPageTemplate) {}
    int LayoutID = 0;
    int FuncID = 0;

protected:
    std::unique_ptr<TAbstractTemplate> NewInstance() const override { return std::make_unique<TPageTemplate>(); }
    void CopyOwnFields(const TAbstractTemplate &AFrom) override;
    QString FileExtension() const override { return QStringLiteral(".bx"); }
};

// A record of the kind, or null for an unknown kind.
std::unique_ptr<TAbstractTemplate> NewTemplateOfType(TBrimTemplateType AType);
