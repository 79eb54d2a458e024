/*
 * Talks to the template service: it fetches categories and template lists, downloads thumbnails
 * and template files, and uploads a template archive. Results arrive through callbacks with a
 * TCallbackInfo, where code 0 means success. A template download takes two steps: DoDownload asks
 * the service for an address, then DoDownloadURL fetches the bytes, checks them and writes them to
 * the record's local path. Thumbnails skip the first step because the record already holds their
 * address. Lists are turned into records by TemplateFromJson and handed to the caller, which has
 * to keep them.
 */
#include "UBrimTemplateSyncManager.h"

#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimProjectFile.h"
#include "pcommon/pages/UBrimZipFile.h"
#include "resources/UHttpUtilsEx.h"
#include "resources/UURLHelper.h"
#include "talvik/TalvikDownloader.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSaveFile.h"

#include <QBuffer>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QUrl>
#include <QVersionNumber>
#include <pugixml.hpp>

namespace {

// The service's failures come with their own code and message; a failed
// exchange, an unreadable body or a call that could not be made get code 1
// and the operation's own text.
TCallbackInfo TemplateSyncFailure(const QString &AText, int ACode, const QString &AOwnText)
{
    // Code 0 is replaced as well, since callers read it as success and a failure must not carry
    // it. A service code such as 7 is kept, and gets the operation's own text if the service sent
    // none.
    if (ACode == 0 || ACode == -1 || ACode == -2)
        return {1, AOwnText};
    return {ACode, AText.isEmpty() ? AOwnText : AText};
}

// Accepts times with or without milliseconds. A value that is not a string, or does not parse,
// gives an invalid time and not an error, so the record is still built.
QDateTime TemplateSyncTime(const QJsonValue &AValue)
{
    QDateTime t = QDateTime::fromString(AValue.toString().trimmed(), Qt::ISODateWithMs);
    if (!t.isValid())
        t = QDateTime::fromString(AValue.toString().trimmed(), Qt::ISODate);
    return t.isValid() ? t.toUTC() : QDateTime();
}

// The number may come as a JSON number or as text: 12 and "12" both give 12. A missing key or text
// that is not a number gives 0.
int TemplateSyncInt(const QJsonObject &AObject, const char *AKey)
{
    const QJsonValue v = AObject.value(QLatin1String(AKey));
    if (v.isString())
        return v.toString().trimmed().toInt();
    return v.toInt();
}

QString TemplateSyncText(const QJsonObject &AObject, const char *AKey)
{
    const QJsonValue v = AObject.value(QLatin1String(AKey));
    return v.isDouble() ? QString::number(v.toDouble()) : v.toString();
}

// The call is returned idle: the caller sets its handlers first and then starts it with Get. The
// progress indicator is switched off for calls made here.
THTTP *NewTemplateCall(QObject *AOwner, TServiceEndpoint AEndpoint, const THeaderParams &AParams)
{
    auto *http = new THTTP(AOwner, TURLHelper::Endpoint(AEndpoint), AParams);
    http->ShowIndicator = false;
    return http;
}

} // namespace

// ---------------------------------------------------------------- helpers

bool TTemplateSyncManager::VersionFits(const QString &AVersion, const QString &AMax)
{
    const QString text = AVersion.trimmed();
    // A template that states no version is taken as fitting.
    if (text.isEmpty())
        return true;
    qsizetype rest = 0;
    const QVersionNumber v = QVersionNumber::fromString(text, &rest);
    // Something that is not a version at all cannot be vouched for.
    if (v.isNull())
        return false;
    // Segments are compared as numbers, so 2.9 fits a maximum of 2.10 although it sorts after it
    // as text. Anything that follows the leading version number is ignored.
    return QVersionNumber::compare(v, QVersionNumber::fromString(AMax)) <= 0;
}

bool TTemplateSyncManager::IsWebAddress(const QString &AURL)
{
    return UHttpUtilsEx::IsWebAddress(AURL);
}

bool TTemplateSyncManager::TemplateVersionsFit(const TAbstractTemplate &ATemplate)
{
    // Both have to fit; an old enough project version does not make up for a page version that is
    // too new.
    return VersionFits(ATemplate.ProjectVersion, ProjectVersion()) && VersionFits(ATemplate.PageVersion, PageVersion());
}

// Fields missing from the object become 0, empty text or an invalid time, so a record comes back
// for any object. The ID is not judged here: TTemplateFileManager::SetTemplateList refuses unsafe
// ones when the records are merged.
std::unique_ptr<TAbstractTemplate> TTemplateSyncManager::TemplateFromJson(TBrimTemplateType AType,
                                                                          const QJsonObject &AObject)
{
    std::unique_ptr<TAbstractTemplate> t = NewTemplateOfType(AType);
    // The kind decides which extra keys are read. Samples and pages name their category
    // differently in the service's objects, and the preview address is read for samples alone.
    if (auto *s = dynamic_cast<TSampleTemplate *>(t.get())) {
        s->CategoryID = TemplateSyncInt(AObject, "category_id");
        s->PageCount = TemplateSyncInt(AObject, "page_count");
        s->ViewURL = TemplateSyncText(AObject, "preview_URL");
    } else if (auto *p = dynamic_cast<TPageTemplate *>(t.get())) {
        p->FuncID = TemplateSyncInt(AObject, "content_category_id");
        p->LayoutID = TemplateSyncInt(AObject, "layout_category_id");
    }
    t->ID = TemplateSyncText(AObject, "id");
    t->Title = TemplateSyncText(AObject, "name");
    t->TemplatePlatform = TemplatePlatformOfName(TemplateSyncText(AObject, "platform"));
    t->TemplateWidth = TemplateSyncInt(AObject, "width");
    t->TemplateHeight = TemplateSyncInt(AObject, "height");
    // The service sends a number here, not a word: 1 or "1" is landscape, other values are not.
    t->IsLandscape = TemplateSyncInt(AObject, "is_landscape") == 1;
    t->Description = TemplateSyncText(AObject, "description");
    t->Author = TemplateSyncText(AObject, "author_name");
    t->ProjectVersion = TemplateSyncText(AObject, "project_version");
    t->PageVersion = TemplateSyncText(AObject, "page_version");
    t->ThumbURL = TemplateSyncText(AObject, "thumb_URL");
    t->AddTime = TemplateSyncTime(AObject.value(QLatin1String("addtime")));
    t->UpdateTime = TemplateSyncTime(AObject.value(QLatin1String("updatetime")));
    return t;
}

// Accepts https on any host, and otherwise just the service's own scheme, host and port, which
// lets a service reached over plain http deliver its files.
bool TTemplateSyncManager::IsAllowedDownloadURL(const QString &AURL)
{
    const QUrl url(AURL.trimmed());
    // An address without a host, or with a user name or password in it, is refused whatever its
    // scheme.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    // The default port is filled in for http, so an address without a port equals one with :80.
    // For a service on https this part refuses, because an https address was accepted above and no
    // other scheme can match.
    const QUrl service(TURLHelper::ApiBase());
    return service.isValid() && scheme == service.scheme().toLower()
           && url.host().compare(service.host(), Qt::CaseInsensitive) == 0
           && url.port(scheme == QLatin1String("http") ? 80 : -1)
                  == service.port(scheme == QLatin1String("http") ? 80 : -1);
}

bool TTemplateSyncManager::IsTemplateFileContent(const QByteArray &ABytes, TBrimTemplateType)
{
    // Projects and page fragments share one container: a ZIP archive whose
    // index "Main.blk" is a project element. Every entry is inflated, so a
    // cut or damaged download shows here.
    if (ABytes.isEmpty())
        return false;
    // Runs inside the download's completion callback, so a failure thrown while reading the
    // archive is turned into false here and does not travel up through the downloader.
    try {
        // Comes before the archive is opened and its entries are inflated. Its result is not used,
        // so it can stop the check only by throwing.
        CheckProjectContainer(ABytes);
        TBrimZipFile zip;
        zip.Open(ABytes, false);
        // The bytes are thrown away; reading them is the test.
        for (const QString &name : zip.FileNames())
            zip.Read(name);
        const QByteArray index = zip.Read(BrimMainIndexEntry);
        pugi::xml_document doc;
        if (!doc.load_buffer(index.constData(), size_t(index.size())))
            return false;
        // Well-formed XML is not enough: the root element has to be named exactly "project".
        return QLatin1String(doc.document_element().name()) == QLatin1String("project");
    } catch (const std::exception &e) {
        Log()->Warn(QStringLiteral("template file does not open: %1").arg(QString::fromUtf8(e.what())));
        return false;
    }
}

// ---------------------------------------------------------------- categories

void TTemplateSyncManager::GetProjectCategory(QObject *AOwner, TCategoryProc ACallBack)
{
    GetCategory(AOwner, tcTemplate, std::move(ACallBack));
}

void TTemplateSyncManager::GetSampleCategory(QObject *AOwner, TCategoryProc ACallBack)
{
    GetCategory(AOwner, tcSample, std::move(ACallBack));
}

void TTemplateSyncManager::GetPageCategory(QObject *AOwner, TCategoryProc ACallBack)
{
    GetCategory(AOwner, tcPage, std::move(ACallBack));
}

// Common to the three category requests. The handlers copy the kind and the callback because this
// method returns before the reply arrives.
void TTemplateSyncManager::GetCategory(QObject *AOwner, TTemplateCategory AKind, TCategoryProc ACallBack)
{
    // Indexed by the numeric value of TTemplateCategory, so the order has to follow that enum. The
    // bound sends a value outside 0 to 3 to the nearest end and not past the table.
    static const char *const kTypes[] = {"template", "sample", "page", "layout"};
    const QString type = QLatin1String(kTypes[qBound(0, int(AKind), 3)]);
    THTTP *http = NewTemplateCall(AOwner, seTemplateCategories, {UHttpUtilsEx::MakeHeaderParam("type", type)});
    http->OnSuccess = [AKind, ACallBack](const QJsonObject &AReply) {
        const QString own = MessageStrs[msgTemplateGetCategoryFailedHint];
        const QJsonValue payload = AReply.value(QLatin1String("payload"));
        QList<TTemplateTypeIDItem> list;
        // A missing payload is a failure, while an empty array is a success with no categories.
        // The caller can thus tell "none" from "not known" before it replaces its list.
        if (!payload.isArray()) {
            if (ACallBack)
                ACallBack(list, {1, own});
            return;
        }
        for (const QJsonValue &v : payload.toArray()) {
            const QJsonObject o = v.toObject();
            // The kind is the one asked for; it is not read from the reply.
            list.append({AKind, TemplateSyncInt(o, "id"), TemplateSyncText(o, "name")});
        }
        if (ACallBack)
            ACallBack(list, {0, AReply.value(QLatin1String("message")).toString()});
    };
    // The handlers have to be in place before Get starts the call.
    http->OnErrorCode = [ACallBack](const QString &AText, int ACode) {
        if (ACallBack)
            ACallBack({}, TemplateSyncFailure(AText, ACode, MessageStrs[msgTemplateGetCategoryFailedHint]));
    };
    http->Get();
}

// ---------------------------------------------------------------- lists

void TTemplateSyncManager::GetTemplateList(QObject *AOwner, TBrimTemplateType ATemplateType,
                                           TTemplateListProc ACallBack)
{
    // Any kind other than samples is asked for as project templates, page templates included;
    // those have their own request in GetPageList. The records are built with this same kind.
    const TBrimTemplateType type = ATemplateType == ttSampleTemplate ? ttSampleTemplate : ttProjectTemplate;
    THTTP *http = NewTemplateCall(AOwner, type == ttSampleTemplate ? seTemplateSamples : seTemplateTemplates, {});
    http->OnSuccess = [type, ACallBack](const QJsonObject &AReply) {
        const QString key = type == ttSampleTemplate ? QStringLiteral("samples") : QStringLiteral("templates");
        const QJsonValue list = AReply.value(QLatin1String("payload")).toObject().value(key);
        TTemplateRecords records;
        // A success without the list is no list at all: an empty one would
        // remove every local record and file of the kind.
        if (!list.isArray()) {
            if (ACallBack)
                ACallBack(records, {1, MessageStrs[msgTemplateGetProjectListFailedHint]});
            return;
        }
        // Records keep the service's order. Unsafe or repeated IDs are still among them and are
        // sorted out by the merge.
        for (const QJsonValue &v : list.toArray())
            records.push_back(TemplateFromJson(type, v.toObject()));
        if (ACallBack)
            ACallBack(records, {0, AReply.value(QLatin1String("message")).toString()});
    };
    http->OnErrorCode = [ACallBack](const QString &AText, int ACode) {
        if (ACallBack)
            ACallBack({}, TemplateSyncFailure(AText, ACode, MessageStrs[msgTemplateGetProjectListFailedHint]));
    };
    http->Get();
}

// Asks for one page of the list, PageSize records long. AIndex is handed back with the result, so
// that a caller with several requests under way can match each reply to its page.
void TTemplateSyncManager::GetPageList(QObject *AOwner, int AIndex, TPageListProc ACallBack)
{
    THTTP *http = NewTemplateCall(AOwner, seSamplePagePages,
                                  {UHttpUtilsEx::MakeHeaderParam("type", QStringLiteral("template")),
                                   UHttpUtilsEx::MakeHeaderParam("index", QString::number(AIndex)),
                                   UHttpUtilsEx::MakeHeaderParam("size", QString::number(PageSize))});
    http->OnSuccess = [AIndex, ACallBack](const QJsonObject &AReply) {
        const QJsonObject payload = AReply.value(QLatin1String("payload")).toObject();
        const QJsonValue list = payload.value(QLatin1String("pages"));
        TTemplateRecords records;
        if (!list.isArray()) {
            // A failure reports a total of 1, here and in the error handler below, next to an
            // empty record list.
            if (ACallBack)
                ACallBack(records, AIndex, 1, {1, MessageStrs[msgTemplateGetPageListFailedHint]});
            return;
        }
        for (const QJsonValue &v : list.toArray())
            records.push_back(TemplateFromJson(ttPageTemplate, v.toObject()));
        // The total is passed on as the service sent it, and is 0 if it is missing.
        if (ACallBack)
            ACallBack(records, AIndex, TemplateSyncInt(payload, "total"),
                      {0, AReply.value(QLatin1String("message")).toString()});
    };
    http->OnErrorCode = [AIndex, ACallBack](const QString &AText, int ACode) {
        TTemplateRecords none;
        if (ACallBack)
            ACallBack(none, AIndex, 1, TemplateSyncFailure(AText, ACode, MessageStrs[msgTemplateGetPageListFailedHint]));
    };
    http->Get();
}

// ---------------------------------------------------------------- downloads

void TTemplateSyncManager::DownloadTemplate(QObject *AOwner, const TAbstractTemplate &ATemplate, TResultProc AResult,
                                            TProcessProc AProcess)
{
    // A page template uses the page request and its error text; the other kinds use the template
    // request.
    DoDownload(AOwner, ATemplate, ATemplate.TemplateType() == ttPageTemplate, std::move(AResult), std::move(AProcess));
}

void TTemplateSyncManager::DownloadPage(QObject *AOwner, const TAbstractTemplate &ATemplate, TResultProc AResult,
                                        TProcessProc AProcess)
{
    // Takes the page request whatever the kind of the record. The kind still travels along to the
    // content check.
    DoDownload(AOwner, ATemplate, true, std::move(AResult), std::move(AProcess));
}

// First step of a download: gets the address of the file from the service. What is needed from
// ATemplate is copied before the call, because the reference need not live until the reply.
void TTemplateSyncManager::DoDownload(QObject *AOwner, const TAbstractTemplate &ATemplate, bool APage,
                                      TResultProc AResult, TProcessProc AProcess)
{
    const QString own = MessageStrs[APage ? msgTemplateDownloadPageFailedHint : msgTemplateDownloadProjectFailedHint];
    const QString savePath = ATemplate.LocalFilePath();
    const TBrimTemplateType type = ATemplate.TemplateType();
    // Without a local path there is nowhere to put the file, so the failure is reported at once,
    // before the method returns and without asking the service.
    if (savePath.isEmpty()) {
        if (AResult)
            AResult({1, own});
        return;
    }
    THTTP *http = NewTemplateCall(AOwner, APage ? seSamplePageDownload : seTemplateDownload,
                                  {UHttpUtilsEx::MakeHeaderParam("id", ATemplate.ID)});
    // The owner may be destroyed while the service is asked. The guarded pointer turns null then,
    // and the second step is dropped without a callback; a null AOwner ends the same way. The
    // handler also holds this, so the manager has to outlive the call.
    const QPointer<QObject> owner(AOwner);
    http->OnSuccess = [this, owner, own, savePath, type, AResult, AProcess](const QJsonObject &AReply) {
        const QJsonValue payload = AReply.value(QLatin1String("payload"));
        const QString url = payload.toObject().value(QLatin1String("URL")).toString().trimmed();
        // An answer that names no address counts as a failure with code 1, although the exchange
        // itself went well. The service's message, if there is one, says more than the general
        // text and goes first.
        if (!payload.isObject() || url.isEmpty()) {
            const QString message = AReply.value(QLatin1String("message")).toString();
            if (AResult)
                AResult({1, message.isEmpty() ? own : message});
            return;
        }
        if (!owner)
            return;
        DoDownloadURL(owner, url, savePath, fkTemplate, type, AResult, AProcess);
    };
    http->OnErrorCode = [own, AResult](const QString &AText, int ACode) {
        if (AResult)
            AResult(TemplateSyncFailure(AText, ACode, own));
    };
    http->Get();
}

// The record already holds the address, so this goes straight to the second step. A record without
// a thumbnail is not a failure: the method returns and neither callback is called.
void TTemplateSyncManager::DownloadThumb(QObject *AOwner, const TAbstractTemplate &ATemplate, TResultProc AResult,
                                         TProcessProc AProcess)
{
    const QString url = ATemplate.ThumbURL.trimmed();
    if (url.isEmpty())
        return;
    DoDownloadURL(AOwner, url, ATemplate.LocalThumbPath(), fkThumb, ATemplate.TemplateType(), std::move(AResult),
                  std::move(AProcess));
}

// Second step, common to thumbnails and template files: checks the address, loads the bytes into
// memory, checks them for their kind and then writes the file. Both callers here trim the address
// first.
void TTemplateSyncManager::DoDownloadURL(QObject *AOwner, const QString &AURL, const QString &ASavePath,
                                         TFileKind AKind, TBrimTemplateType AType, TResultProc AResult,
                                         TProcessProc AProcess)
{
    const QString failed = MessageStrs[msgCloudProjectDownloadFailedHint];
    if (AURL.isEmpty())
        return;
    if (ASavePath.isEmpty() || !IsAllowedDownloadURL(AURL)) {
        // The two refusals are told apart in the log, while the caller gets the same text for
        // both. The address itself is not logged.
        if (ASavePath.isEmpty())
            Log()->Warn(QStringLiteral("template download without a place to keep it"));
        else
            Log()->Warn(QStringLiteral("template download refused: not a service or https address"));
        if (AResult)
            AResult({1, failed});
        return;
    }
    auto *download = new TMemoryDownloader(AOwner);
    // Set before Download starts, so the limit holds from the first byte. Thumbnails and template
    // files have separate limits.
    download->MaxBytes = AKind == fkThumb ? MaxThumbBytes : MaxTemplateBytes;
    download->Download(
        AURL,
        [ASavePath, AKind, AType, AResult, failed](const QByteArray &ABytes) {
            // A thumbnail has to decode as an image, and a template has to pass the full archive
            // check. Bytes that fail are not written, so whatever file is already at the path
            // stays.
            const bool fits = AKind == fkThumb ? !QImage::fromData(ABytes).isNull()
                                               : IsTemplateFileContent(ABytes, AType);
            // Written aside and moved into place only when whole and usable.
            bool saved = false;
            if (fits) {
                // A template's first picture or file also makes its folder.
                QDir().mkpath(QFileInfo(ASavePath).absolutePath());
                TAtomicSaveFile file(ASavePath);
                // Each step runs only if the one before it succeeded, so a file that was cut short
                // is not committed.
                saved = file.open(QIODevice::WriteOnly) && file.write(ABytes) == ABytes.size() && file.commit();
            }
            if (!saved) {
                Log()->Warn(fits ? QStringLiteral("template download could not be saved")
                                       : QStringLiteral("template download is not a usable file"));
                if (AResult)
                    AResult({1, failed});
                return;
            }
            if (AResult)
                AResult({0, MessageStrs[msgCloudDownloadFinish]});
        },
        [AResult, failed](const QString &) {
            // The downloader's own error text is not passed on; the caller gets the general
            // message.
            if (AResult)
                AResult({1, failed});
        },
        [AProcess](int APercent) {
            // Keeps the value in the range a progress bar expects: 130 becomes 100 and -1 becomes
            // 0.
            if (AProcess)
                AProcess(qBound(0, APercent, 100));
        });
}

// ---------------------------------------------------------------- upload

void TTemplateSyncManager::Upload(QObject *AOwner, const QString &AZipPath, const TTemplateUploadOptions &AOptions,
                                  TUploadProc ACallBack)
{
    const QString failed = MessageStrs[msgTemplateUploadFailedHint];
    const QString endpoint = TURLHelper::Endpoint(seTemplateUpload);
    // Checked before the uploader is created. The callback then runs before Upload returns, so the
    // caller has to be ready for it by the time of the call.
    if (endpoint.isEmpty() || !QFileInfo(AZipPath).isFile()) {
        if (ACallBack)
            ACallBack(AZipPath, QString(), {1, failed});
        return;
    }
    auto *u = new TFileUploader(endpoint);
    // Adds plain text fields; the archive is added separately because it goes in as a file, given
    // by its path.
    const auto field = [u](const char *AName, const QString &AValue) {
        u->AddFormHeader(QLatin1String(AName), AValue, FhText);
    };
    u->AddFormHeader(QStringLiteral("file"), AZipPath, FhFile);
    field("name", AOptions.Title);
    field("platform", TemplatePlatformName(AOptions.TemplatePlatform));
    field("width", QString::number(AOptions.TemplateWidth));
    field("height", QString::number(AOptions.TemplateHeight));
    // The upload form and the list reply differ here: this field is "islandscape" with True or
    // False, while TemplateFromJson reads "is_landscape" as a number.
    field("islandscape", AOptions.IsLandscape ? QStringLiteral("True") : QStringLiteral("False"));
    field("categoryID", AOptions.ProjectCategory.isEmpty() ? QStringLiteral("0") : AOptions.ProjectCategory);
    field("type", TemplateTypeName(AOptions.TemplateType));
    field("description", AOptions.Description);
    field("pageCount", QString::number(AOptions.TemplatePageCount));
    field("author", QStringLiteral("0"));
    // These are the versions that TemplateVersionsFit compares against, so the template carries
    // the versions of the program that sent it.
    field("projectVersion", ProjectVersion());
    field("pageVersion", PageVersion());
    // The login token goes in the header, never into the address.
    UHttpUtilsEx::AddTokenHeader(u, UHttpUtilsEx::Token());
    if (AOwner)
        u->AddFreeNotifySelf(AOwner);
    // Reads the reply through u, so the uploader has to exist while this handler runs. A transfer
    // that completes can still be a failure: the outcome is in the reply's own code.
    u->OnCompleteProc = [u, AZipPath, ACallBack, failed] {
        const QByteArray body = u->Response().toUtf8();
        const QJsonDocument doc = QJsonDocument::fromJson(body);
        if (body.trimmed().isEmpty() || !doc.isObject()) {
            if (ACallBack)
                ACallBack(AZipPath, QString(), {1, failed});
            return;
        }
        const QJsonObject reply = doc.object();
        const int code = reply.value(QLatin1String("code")).toInt();
        const QString message = reply.value(QLatin1String("message")).toString();
        const QString url = reply.value(QLatin1String("payload")).toObject().value(QLatin1String("URL")).toString();
        // The address is passed on with code 0 alone. Code 7 without a message gives an empty
        // address and the general failure text, while code 0 keeps its message even when that is
        // empty.
        if (ACallBack)
            ACallBack(AZipPath, code == 0 ? url : QString(),
                      {code, code != 0 && message.isEmpty() ? failed : message});
    };
    // Takes transfers that did not complete. The detail goes to the log, and the caller gets code
    // 1 with the general text.
    u->OnFailedProc = [u, AZipPath, ACallBack, failed] {
        Log()->Warn(QStringLiteral("template upload failed: ") + u->ErrorText());
        if (ACallBack)
            ACallBack(AZipPath, QString(), {1, failed});
    };
    // Comes last, after the fields, the token and both handlers are set.
    u->Start();
}
