// The requests of the design-system service client.
#include "assets/designsystem/UDesignSystemUtils.h"

#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "talvik/TalvikDownloader.h"
#include "talvik/TalvikHttpUtils.h"
#include "talvik/TalvikSystemUtils.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace {

using TDesignReply = std::function<void(const TDesignJson &AReply)>;

// The reply envelope, or none for a text that is not one.
std::optional<TDesignJson> DesignEnvelope(const QString &AText)
{
    const std::string text = AText.toStdString();
    // The last argument turns exceptions off: a broken text gives a discarded value, which is not
    // an object and so ends as "none" below.
    TDesignJson j = TDesignJson::parse(text, nullptr, false);
    if (!j.is_object())
        return std::nullopt;
    return j;
}

// A missing or non-numeric code counts as -1, so a malformed reply is not taken for success, which
// is 0.
int DesignCode(const TDesignJson &AReply)
{
    const TDesignJson *code = DesignJson::Find(AReply, "code");
    return code && code->is_number() ? int(DesignJson::Int(AReply, "code")) : -1;
}

// A missing payload becomes an empty object, but one that is present is returned whatever its
// type. Callers that add fields check for an object first.
TDesignJson DesignPayload(const TDesignJson &AReply)
{
    const TDesignJson *p = DesignJson::Find(AReply, "payload");
    return p ? *p : TDesignJson::object();
}

// One call: AOnReply with the envelope, or AOnTransport when there is none.
void DesignCall(THttpMethod AMethod, const QString &APath, const QString &AToken, TBodyType ABodyType,
                const QList<QPair<QString, QString>> &AForm, const QByteArray &ABody, TDesignReply AOnReply,
                std::function<void()> AOnTransport)
{
    // The request outlives this function and frees itself after it has run, hence the auto release
    // below. The handlers therefore hold copies of their callbacks.
    auto *r = new THttpRequest(TDesignUtils::ApiBase() + APath);
    r->SetMethod(AMethod);
    r->SetBodyType(ABodyType);
    if (!AToken.isEmpty())
        r->AddHeader(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + AToken);
    for (const auto &[k, v] : AForm)
        r->AddFormHeader(k, v, FhText);
    // The body is sent for raw requests only; with the other body types ABody is ignored.
    if (ABodyType == btRaw)
        r->SetStream(ABody);
    r->SetAutoRelease(true);
    // A transfer that succeeds but brings no JSON object, such as an HTML error page, is treated
    // like a failed one.
    r->SuccessProc = [AOnReply, AOnTransport](const QString &AText) {
        const std::optional<TDesignJson> reply = DesignEnvelope(AText);
        if (reply)
            AOnReply(*reply);
        else if (AOnTransport)
            AOnTransport();
    };
    r->FailProc = [AOnTransport](THttpError) {
        if (AOnTransport)
            AOnTransport();
    };
    r->Start();
}

// Reports a failure after the caller has returned, as a request would.
void DesignFailLater(const TRequestError &AFail, const QString &AText)
{
    // Runs from the event loop, so the caller can finish setting its busy state before the failure
    // arrives. Without a callback nothing is scheduled.
    if (AFail)
        QTimer::singleShot(0, qApp, [AFail, AText] { AFail(AText); });
}

// Code 0 goes to ACallBack, with the payload or the whole envelope; any other code goes to AFail
// with the service's own message, which may be empty.
void DesignStandardReply(const TDesignJson &AReply, bool AGivePayload, const TOnlineRequest &ACallBack,
                         const TRequestError &AFail)
{
    if (DesignCode(AReply) == 0) {
        if (ACallBack)
            ACallBack(AGivePayload ? DesignPayload(AReply) : AReply);
    } else if (AFail) {
        AFail(DesignJson::Str(AReply, "message"));
    }
}

// Puts the entity type's name in place of "%s". A translation without the placeholder is used as
// it stands.
QString DesignFormatKind(int AMessage, TEntityType AType)
{
    QString text = MessageStrs[AMessage];
    return text.contains(QLatin1String("%s")) ? text.replace(QLatin1String("%s"), TDesignUtils::EntityTypeText(AType))
                                              : text;
}

// Uploads one file as form field "file"; AOnReply with the envelope, or
// AOnTransport.
void DesignUpload(const QString &APath, const QString &AToken, const QString &AFile, TDesignReply AOnReply,
                  std::function<void()> AOnTransport)
{
    // Unlike DesignCall, this calls AOnTransport without a test, so callers have to pass one.
    auto *u = new TFileUploader(TDesignUtils::ApiBase() + APath);
    u->AddFormHeader(QStringLiteral("file"), AFile, FhFile);
    u->AddHeader(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + AToken);
    u->SetAutoRelease(true);
    // Captures the uploader to read its reply, which has to happen inside this handler, before the
    // uploader releases itself.
    u->OnCompleteProc = [u, AOnReply, AOnTransport] {
        const std::optional<TDesignJson> reply = DesignEnvelope(u->Response());
        if (reply)
            AOnReply(*reply);
        else
            AOnTransport();
    };
    u->OnFailedProc = AOnTransport;
    u->Start();
}

TDesignJson DesignDimensions(const QSizeF &ASize)
{
    return {{"width", RoundHalfEven(ASize.width())}, {"height", RoundHalfEven(ASize.height())}};
}

} // namespace

// Worked out anew for each request, so a changed host setting counts from the next one. The result
// ends in a slash, and request paths are therefore given without a leading one.
QString TDesignUtils::ApiBase()
{
    const TServiceSettings s = GetServiceSettings();
    // The design host wins when it is set; the international host stands in for it otherwise.
    QString host = (s.DesignApiHost.isEmpty() ? s.InternationalApiHost : s.DesignApiHost).trimmed();
    // Several trailing slashes go one by one, so "host//" ends as "host" and the path added below
    // does not start with a double slash.
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    // A host that names its own scheme keeps it; a bare one gets https.
    if (!host.contains(QLatin1String("://")))
        host.prepend(QStringLiteral("https://"));
    return host + QStringLiteral("/design/");
}

// Empty while the application options do not exist yet, so callers have to cope with an empty
// address.
QString TDesignUtils::WebHomeURL()
{
    const TAppOption *o = GetAppOption();
    return o ? o->Service.DesignWebHome : QString();
}

QString TDesignUtils::HelpPageURL()
{
    const TAppOption *o = GetAppOption();
    return o ? o->Service.DesignHelpPage : QString();
}

QString TDesignUtils::EntityTypeText(TEntityType AType)
{
    // Indexed by the numeric value of TEntityType, so the order must follow that enum, and a new
    // type needs its entry here.
    static const int ids[KEntityTypeCount] = {msgDesignSystemEntityTypeLogo,  msgDesignSystemEntityTypeColor,
                                              msgDesignSystemEntityTypeIcon,  msgDesignSystemEntityTypeImage,
                                              msgDesignSystemEntityTypeFontStyle, msgDesignSystemEntityTypeComponent};
    // A value out of range is pulled to the nearest end instead of reading past the table: -1
    // gives the logo text.
    return MessageStrs[ids[qBound(0, int(AType), KEntityTypeCount - 1)]];
}

// Sent as a URL-encoded form without an Authorization header, as the token for that header is not
// known yet. When no usable reply comes, AFail gets an empty text.
void TDesignUtils::Sigin(const QString &AEmail, const QString &AProductToken, TOnlineRequest ACallBack,
                         TRequestError AFail)
{
    DesignCall(
        HmPOST, QStringLiteral("v1/user/signin"), QString(), btFormUrlencoded,
        {{QStringLiteral("email"), AEmail}, {QStringLiteral("token"), AProductToken}}, {},
        [ACallBack, AFail](const TDesignJson &AReply) { DesignStandardReply(AReply, true, ACallBack, AFail); },
        [AFail] {
            if (AFail)
                AFail(QString());
        });
}

// Hands over the whole envelope and not just the payload, unlike the other requests here, so the
// callback has to look up the payload itself.
void TDesignUtils::RequestMyLibs(const QString &AToken, TOnlineRequest ACallBack, TRequestError AFail)
{
    DesignCall(
        HmGET, QStringLiteral("v1/lib/libList"), AToken, btFormData, {}, {},
        [ACallBack, AFail](const TDesignJson &AReply) { DesignStandardReply(AReply, false, ACallBack, AFail); },
        [AFail] {
            if (AFail)
                AFail(QString());
        });
}

void TDesignUtils::RequestLibInfoByID(const QString &AToken, const QString &ALibID, TOnlineRequest ACallBack,
                                      TRequestError AFail)
{
    // The ID becomes part of the path, so one of the wrong form is refused before any request is
    // made. The failure still arrives later, as with a real request.
    if (!IsResID(ALibID)) {
        DesignFailLater(AFail, QString());
        return;
    }
    // A refusal is reported too, so the caller's busy state ends.
    DesignCall(
        HmGET, QStringLiteral("v1/lib/") + ALibID, AToken, btFormData, {}, {},
        [ACallBack, AFail](const TDesignJson &AReply) { DesignStandardReply(AReply, true, ACallBack, AFail); },
        [AFail] {
            if (AFail)
                AFail(QString());
        });
}

void TDesignUtils::ResponseNewSection(const QString &AToken, const TSectionRec &ASection, TOnlineRequest ACallBack,
                                      TRequestError AFail)
{
    // Made up front because two paths need it: a bad library ID and a failed transfer. A refusal
    // by the service shows the service's message instead.
    const QString failText = DesignFormatKind(msgDesignSystemAddSectionFailt, ASection.EntityType);
    if (!IsResID(ASection.LibID)) {
        DesignFailLater(AFail, failText);
        return;
    }
    const QString libID = ASection.LibID;
    // Both placeholders are filled in one call, so a "%2" inside the first value would not be
    // replaced in turn.
    DesignCall(
        HmPut, QStringLiteral("v1/lib/%1/add/%2").arg(libID, EntityPathName(ASection.EntityType)), AToken, btRaw, {},
        ASection.ToJSON().toUtf8(),
        [ACallBack, AFail, AToken, libID](const TDesignJson &AReply) {
            // The caller's callback runs first, and the notice to the service follows only when
            // the section was accepted.
            DesignStandardReply(AReply, true, ACallBack, AFail);
            if (DesignCode(AReply) == 0)
                NotifyLibUpdated(AToken, libID);
        },
        [AFail, failText] {
            if (AFail)
                AFail(failText);
        });
}

// Adds one resource to a section. AData.Data is sent as it is, so it must already be the JSON text
// the service takes.
void TDesignUtils::ResponseRes(const QString &AToken, const TResponseResDataRec &AData, TOnlineRequest ACallBack,
                               TRequestError AFail)
{
    const QString failText = DesignFormatKind(msgDesignSystemUploadResourceFailt, AData.EntityType);
    // The section ID forms the last part of the path. It must not be empty, and characters that
    // would start a new path part, a query or a fragment are refused; others are percent-encoded
    // below, so a blank becomes %20.
    if (!IsResID(AData.LibID) || AData.SectionID.isEmpty() || AData.SectionID.contains(QLatin1Char('/'))
        || AData.SectionID.contains(QLatin1Char('?')) || AData.SectionID.contains(QLatin1Char('#'))) {
        DesignFailLater(AFail, failText);
        return;
    }
    const QString libID = AData.LibID;
    DesignCall(
        HmPut,
        QStringLiteral("v1/lib/%1/add/%2/%3")
            .arg(libID, EntityPathName(AData.EntityType), QString::fromLatin1(QUrl::toPercentEncoding(AData.SectionID))),
        AToken, btRaw, {}, AData.Data.toUtf8(),
        [ACallBack, AFail, AToken, libID](const TDesignJson &AReply) {
            DesignStandardReply(AReply, true, ACallBack, AFail);
            // As with a new section, the notice goes out only after a reply with code 0.
            if (DesignCode(AReply) == 0)
                NotifyLibUpdated(AToken, libID);
        },
        [AFail, failText] {
            if (AFail)
                AFail(failText);
        });
}

// Sent without waiting for a result: the reply is ignored and a failed transfer is not reported,
// so the change itself still counts as done.
void TDesignUtils::NotifyLibUpdated(const QString &AToken, const QString &ALibID)
{
    if (!IsResID(ALibID))
        return;
    DesignCall(HmPOST, QStringLiteral("v1/lib/%1/notify").arg(ALibID), AToken, btRaw, {},
               QByteArrayLiteral("{\"updated\":true}"), [](const TDesignJson &) {}, nullptr);
}

// Takes over APngFile and deletes it on each path: wrong size, accepted, refused or not
// transferred. The caller must not use the file after this call.
void TDesignUtils::UploadComImageFile(const QString &AToken, const QString &APngFile, const QString &ACaption,
                                      const QSizeF &ASize, TOnlineRequest ACallBack, TRequestError AFail)
{
    const qint64 size = GetFileSize(APngFile);
    // A missing or empty file gets the general upload message, and one above the limit gets the
    // message about its size. The file goes at once, the failure follows from the event loop.
    if (size <= 0 || size > MaxComImageBytes) {
        ::DeleteFile(APngFile);
        DesignFailLater(AFail, size > 0 ? MessageStrs[msgDesignSystemComImageIsTooMax]
                                        : MessageStrs[msgDesignSystemUploadComImageFailt]);
        return;
    }
    DesignUpload(
        QStringLiteral("v1/uploadFiles"), AToken, APngFile,
        [APngFile, ACaption, ASize, size, ACallBack, AFail](const TDesignJson &AReply) {
            if (DesignCode(AReply) == 0) {
                TDesignJson payload = DesignPayload(AReply);
                // Fields are added by name below, which needs an object; a payload of another
                // type, such as null or a list, is replaced by an empty one.
                if (!payload.is_object())
                    payload = TDesignJson::object();
                // These fields describe the local picture and overwrite whatever the service sent
                // under the same names.
                payload["dimensions"] = DesignDimensions(ASize);
                payload["extension"] = ".png";
                payload["fileName"] = DesignJson::Utf8(APngFile);
                payload["name"] = DesignJson::Utf8(ACaption);
                payload["size"] = size;
                if (ACallBack)
                    ACallBack(payload);
            } else if (AFail) {
                AFail(DesignJson::Str(AReply, "message"));
            }
            ::DeleteFile(APngFile);
        },
        [APngFile, AFail] {
            ::DeleteFile(APngFile);
            if (AFail)
                AFail(MessageStrs[msgDesignSystemUploadComImageFailt]);
        });
}

// Two uploads in a row: the picture first, then, only if that succeeded, the package. The reply to
// the second is joined with the picture's address and size. Both local files are used up by the
// call, whether it succeeds or not.
void TDesignUtils::UploadComSourceFiles(const QString &AToken, const QString &APngFile, const QString &APackageFile,
                                        const QString &ACaption, const QString &ATypeName, const QSizeF &ASize,
                                        TOnlineRequest ACallBack, TRequestError AFail)
{
    // Used when the picture fails for whatever reason. The package upload then does not start, so
    // the package has to be deleted here.
    const auto dropPackage = [APackageFile, AFail](const QString &AText) {
        ::DeleteFile(APackageFile);
        if (AFail)
            AFail(AText);
    };
    UploadComImageFile(
        AToken, APngFile, ACaption, ASize,
        [AToken, APackageFile, ACaption, ATypeName, ASize, ACallBack, AFail](const TDesignJson &AP1) {
            // The thumbnail address is preferred, with the full picture as the fallback. Both are
            // empty when the reply names neither.
            QString pictureURL = DesignJson::Str(AP1, "thumbURL");
            if (pictureURL.isEmpty())
                pictureURL = DesignJson::Str(AP1, "url");
            // The byte count of the local PNG, which UploadComImageFile put into this payload.
            const qint64 pictureSize = DesignJson::Int(AP1, "size");
            // An empty caption is replaced by the type name, so a type "Button" gives
            // "Button.png".
            const QString displayName = (ACaption.isEmpty() ? ATypeName : ACaption) + QStringLiteral(".png");
            DesignUpload(
                QStringLiteral("v1/uploadComponentFiles"), AToken, APackageFile,
                [=](const TDesignJson &AReply) {
                    ::DeleteFile(APackageFile);
                    // A refusal of the second upload is reported with the service's message. The
                    // picture already uploaded is not taken back.
                    if (DesignCode(AReply) != 0) {
                        if (AFail)
                            AFail(DesignJson::Str(AReply, "message"));
                        return;
                    }
                    if (!ACallBack)
                        return;
                    TDesignJson p2 = DesignPayload(AReply);
                    if (!p2.is_object())
                        p2 = TDesignJson::object();
                    // In the reply "URL" is the package's address, in the result it is the
                    // picture's. It has to be read before it is replaced below, and moves to
                    // "fileURL".
                    const QString packageURL = DesignJson::Str(p2, "URL");
                    p2.erase("URL");
                    p2["fileName"] = DesignJson::Utf8(displayName);
                    p2["thumbURL"] = DesignJson::Utf8(pictureURL);
                    p2["source"] = "brimlake";
                    p2["extension"] = ".zip";
                    p2["name"] = DesignJson::Utf8(ACaption);
                    p2["fileURL"] = DesignJson::Utf8(packageURL);
                    p2["URL"] = DesignJson::Utf8(pictureURL);
                    p2["dimensions"] = DesignDimensions(ASize);
                    // The picture's size, in keeping with "URL" and "dimensions", not that of the
                    // zip.
                    p2["size"] = pictureSize;
                    ACallBack(p2);
                },
                [APackageFile, AFail] {
                    ::DeleteFile(APackageFile);
                    // The transfer itself failed, so there is no message from the service and a
                    // text of our own is given.
                    if (AFail)
                        AFail(MessageStrs[msgDesignSystemUploadComResourceFailt]);
                });
        },
        dropPackage);
}
