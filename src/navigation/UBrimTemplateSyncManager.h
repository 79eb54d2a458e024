#pragma once
// The client of the template service: category lists, the example and
// project template lists, the page template list page by page, downloads of
// template files and thumbnails, and the upload of a template package. Every
// call is tied to an owner object: when the owner is freed before the answer
// arrives, no callback runs. Callbacks run on the UI thread and get a
// TCallbackInfo whose Code is 0 on success.
#include "UBrimAbstractTemplate.h"

#include <QJsonObject>
#include <QList>
#include <functional>
#include <memory>
#include <vector>

class QObject;

using TTemplateRecords = std::vector<std::unique_ptr<TAbstractTemplate>>;

class TTemplateSyncManager
{
public:
    using TCategoryProc = std::function<void(const QList<TTemplateTypeIDItem> &, const TCallbackInfo &)>;
    // The records belong to the request; a callback keeps clones.
    using TTemplateListProc = std::function<void(const TTemplateRecords &, const TCallbackInfo &)>;
    // The callback may move the records out (it takes them over).
    using TPageListProc = std::function<void(TTemplateRecords &, int AIndex, int ATotal, const TCallbackInfo &)>;
    using TResultProc = std::function<void(const TCallbackInfo &)>;
    using TProcessProc = std::function<void(int APercent)>;
    using TUploadProc = std::function<void(const QString &AZipPath, const QString &AURL, const TCallbackInfo &)>;

    // Records of a page of the page list.
    static constexpr int PageSize = 100;
    // The largest template file taken (the service's own limit).
    static constexpr qint64 MaxTemplateBytes = 64LL * 1024 * 1024;
    static constexpr qint64 MaxThumbBytes = 8LL * 1024 * 1024;
    // The file-format versions this program writes and reads.
    static QString ProjectVersion() { return QStringLiteral("2.9"); }
    static QString PageVersion() { return QStringLiteral("5.3"); }

    void GetProjectCategory(QObject *AOwner, TCategoryProc ACallBack);
    void GetSampleCategory(QObject *AOwner, TCategoryProc ACallBack);
    void GetPageCategory(QObject *AOwner, TCategoryProc ACallBack);
    void GetCategory(QObject *AOwner, TTemplateCategory AKind, TCategoryProc ACallBack);
    // ttSampleTemplate or ttProjectTemplate.
    void GetTemplateList(QObject *AOwner, TBrimTemplateType ATemplateType, TTemplateListProc ACallBack);
    // AIndex counts from 1.
    void GetPageList(QObject *AOwner, int AIndex, TPageListProc ACallBack);
    // Asks the service for the file's address and downloads it into the
    // template's local file; page templates go through DownloadPage.
    void DownloadTemplate(QObject *AOwner, const TAbstractTemplate &ATemplate, TResultProc AResult,
                          TProcessProc AProcess);
    void DownloadPage(QObject *AOwner, const TAbstractTemplate &ATemplate, TResultProc AResult, TProcessProc AProcess);
    void DownloadThumb(QObject *AOwner, const TAbstractTemplate &ATemplate, TResultProc AResult,
                       TProcessProc AProcess);
    void Upload(QObject *AOwner, const QString &AZipPath, const TTemplateUploadOptions &AOptions,
                TUploadProc ACallBack);

    // One record of a list reply.
    static std::unique_ptr<TAbstractTemplate> TemplateFromJson(TBrimTemplateType AType, const QJsonObject &AObject);
    // True for an address a template file may be fetched from: https, or
    // the service's own scheme, host and port.
    static bool IsAllowedDownloadURL(const QString &AURL);
    // True when the bytes open as a project (".bl") or a page fragment (".bx").
    static bool IsTemplateFileContent(const QByteArray &ABytes, TBrimTemplateType AType);
    // An http or https address with a host: the only kind a view page opens.
    static bool IsWebAddress(const QString &AURL);
    // Versions compared by their numbers; empty counts as fitting.
    static bool VersionFits(const QString &AVersion, const QString &AMax);
    static bool TemplateVersionsFit(const TAbstractTemplate &ATemplate);

private:
    enum TFileKind { fkTemplate, fkThumb };
    void DoDownload(QObject *AOwner, const TAbstractTemplate &ATemplate, bool APage, TResultProc AResult,
                    TProcessProc AProcess);
    void DoDownloadURL(QObject *AOwner, const QString &AURL, const QString &ASavePath, TFileKind AKind,
                       TBrimTemplateType AType, TResultProc AResult, TProcessProc AProcess);
};
