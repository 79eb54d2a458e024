#pragma once
// Templates kept by the service: example projects ("sample"), project
// templates ("template") and page templates ("page") with their categories,
// listed to everyone, uploaded by signed-in accounts, their files served
// under "/files/templates/".
#include "ServiceCore.h"
#include "ServiceZip.h"
#include "ServiceRequest.h"

#include <QHash>
#include <QString>

namespace brimservice {

struct TTemplateRecord
{
    QString Id; // 24 hexadecimal digits
    QString Kind; // "sample", "template" or "page"
    QString Name;
    QString Platform;
    int Width = 0;
    int Height = 0;
    bool IsLandscape = false;
    int CategoryId = 0;
    int LayoutCategoryId = 0;
    int PageCount = 0;
    QString Description;
    QString AuthorName;
    QString ProjectVersion;
    QString PageVersion;
    QString FileKey;
    // The picture shown in lists; empty when the upload had none.
    QString ThumbKey;
    qint64 AccountId = 0;
    qint64 AddedAt = 0;
    qint64 UpdatedAt = 0;
};

class TTemplateService
{
public:
    // Largest package an upload may carry.
    static constexpr qint64 MaxPackageBytes = 64LL * 1024 * 1024;
    // What an upload package may hold once inflated.
    static constexpr TZipBudget PackageZipBudget{4 * MaxPackageBytes, 20000};

    explicit TTemplateService(TServiceCore &ACore);

    // The categories of "template", "sample", "page" or "layout".
    TServiceResult Categories(const QString &AType);
    // "sample" or "template" records, newest first.
    TServiceResult List(const QString &AKind, const TClientInfo &AClient);
    // One page (from 1) of the page templates, ASize records a page (at most 100).
    TServiceResult Pages(int AIndex, int ASize, const TClientInfo &AClient);
    // The file address of a record; APage picks the page templates.
    TServiceResult Download(const QString &AId, bool APage, const TClientInfo &AClient);
    TServiceResult Upload(const QString &AToken, const TParamList &AFields, const QByteArray &APackage,
                          const TClientInfo &AClient);

    QList<TTemplateRecord> Records(const QString &AKind) const;

    // What an upload keeps of its file: the program's template package
    // (pages/, data.bl) gives the project ("data.bl") or, for a page
    // template, the first page fragment, and the first page picture; any
    // other file is kept as it is, without a picture.
    struct TUnpacked
    {
        QByteArray File;
        QByteArray Thumb;
    };
    static TUnpacked Unpack(const QByteArray &APackage, bool APage);
    std::optional<TTemplateRecord> Record(const QString &AId);

private:
    bool EnsureSchema();
    bool AddRecord(const TTemplateRecord &ARecord);
    QJsonObject RecordJson(const TTemplateRecord &ARecord, const TClientInfo &AClient) const;

    TServiceCore &FCore;
    bool FSchemaReady = false;
};

} // namespace brimservice
