/*
 * Runs web service calls, uploads and downloads, each through a QObject wrapper around a
 * lower-level request. A wrapper builds the request, hooks its callbacks, starts it, passes the
 * outcome to the caller's handlers and then arranges its own deletion; destroying it earlier
 * cancels the request. The login token, busy indicator and default owner are shared by the
 * wrappers and set through the UHttpUtilsEx functions. Handlers and settings belong on the wrapper
 * before the call starts, since some are copied at that point and an empty address is reported
 * before the call returns.
 */
#include "resources/UHttpUtilsEx.h"

#include "pcommon/language/UMessageID.h"
#include "talvik/TalvikError.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QJsonDocument>
#include <QUrl>
#include <QJsonParseError>

namespace {

QString GToken;
std::shared_ptr<IRequestIndicator> GIndicator;
// A QPointer turns null when the owner is destroyed, so later wrappers get no parent instead of a
// dangling one.
QPointer<QObject> GDefaultOwner;

enum TRequestText { rtUnknown, rtTimeout, rtNotFound, rtNetwork, rtDownload, rtImage };

QString RequestText(TRequestText AText)
{
    switch (AText) {
    case rtUnknown: return MessageStrs[msgRequestUnKownError];
    case rtTimeout: return MessageStrs[msgRequestConnectTimeOut];
    case rtNotFound: return MessageStrs[msgRequestURLNotFound];
    case rtNetwork: return MessageStrs[msgConnectionNetworkError];
    case rtDownload: return MessageStrs[msgRequestFileDownloadError];
    case rtImage: return MessageStrs[msgImportDesignDownloadImageError];
    }
    return {};
}

QString FailureText(THttpError AError)
{
    switch (AError) {
    case hEConnectionTimeout: return RequestText(rtTimeout);
    case hEIdException: return RequestText(rtNotFound);
    case hEConnectionFailed: return RequestText(rtNetwork);
    case hEUnKnown: break;
    }
    return RequestText(rtUnknown);
}

QObject *OwnerOrDefault(QObject *AOwner)
{
    return AOwner ? AOwner : GDefaultOwner.data();
}

void ShowBusy(QObject *AOwner)
{
    // The indicator takes a widget as parent; an owner of another kind is passed as null.
    if (GIndicator)
        GIndicator->Show(AOwner && AOwner->isWidgetType() ? AOwner : nullptr);
}

void HideBusy()
{
    if (GIndicator)
        GIndicator->Hide();
}

// The endpoint part of a URL; empty means the call cannot be made.
QString EndpointOf(const QString &AURL)
{
    // Takes the text before the first "?": "api/x?a=1" gives "api/x", and "?a=1" gives an empty
    // text. Without a "?" the whole text is kept.
    return AURL.left(AURL.indexOf(QLatin1Char('?')) < 0 ? AURL.size() : AURL.indexOf(QLatin1Char('?')));
}

// Parses the reply envelope; raises when it is not a JSON object.
QJsonObject ParseEnvelope(const QString &AReply)
{
    // Both kinds of bad reply raise, so callers run this inside a try block and turn the exception
    // into a failure text.
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(AReply.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw EConvertError(error.errorString());
    if (!doc.isObject())
        throw EConvertError(QStringLiteral("The reply is not a JSON object."));
    return doc.object();
}

qint64 EnvelopeCode(const QJsonObject &AReply)
{
    // Going through QVariant accepts the code as a number or as text, so 5 and "5" both give 5. A
    // missing code gives 0, which the callers take as success.
    return AReply.value(QStringLiteral("code")).toVariant().toLongLong();
}

QString EnvelopeMessage(const QJsonObject &AReply)
{
    return AReply.value(QStringLiteral("message")).toString();
}

} // namespace

namespace UHttpUtilsEx {

void SetToken(const QString &AToken)
{
    GToken = AToken;
}

QString Token()
{
    return GToken;
}

bool IsWebAddress(const QString &AURL)
{
    // Strict mode rejects malformed addresses instead of repairing them; the trim beforehand
    // forgives blanks at the ends.
    const QUrl url(AURL.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool IsSecureServiceURL(const QString &AURL)
{
    const QUrl url(AURL);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host().toLower();
    // A host name such as "example" does not parse and leaves the address null. Loopback covers
    // the whole 127 range and the IPv6 loopback, not just one address.
    const QHostAddress address(host);
    return host == QLatin1String("localhost") || (!address.isNull() && address.isLoopback());
}

QString SecurePictureURL(const QString &AURL)
{
    const QString text = AURL.trimmed();
    if (text.isEmpty())
        return {};
    // Must come before the switch to https, or an http address of this computer would be rewritten
    // too.
    if (IsSecureServiceURL(text))
        return text;
    QUrl url(text);
    if (url.isValid() && !url.host().isEmpty() && url.scheme().toLower() == QLatin1String("http")) {
        url.setScheme(QStringLiteral("https"));
        // Port 80 belongs to http, and keeping it would send the https request there. Setting -1
        // removes it, so the https default applies; another explicit port, such as 8080, is kept.
        if (url.port() == 80)
            url.setPort(-1);
        return url.toString();
    }
    return {};
}

void AddTokenHeader(TBaseRequest *ARequest, const QString &AToken)
{
    // The check reads the request's own address, so the address must be set before this is called.
    if (!ARequest || AToken.isEmpty() || !IsSecureServiceURL(ARequest->URL()))
        return;
    ARequest->AddHeader(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + AToken);
}

THeaderParam MakeHeaderParam(const QString &AKey, const QVariant &AValue, TFormHeaderType AHeaderType)
{
    return THeaderParam{AKey, AValue, AHeaderType};
}

void SetIndicator(std::shared_ptr<IRequestIndicator> AIndicator)
{
    // A null indicator is allowed: showing and hiding then do nothing.
    GIndicator = std::move(AIndicator);
}

void SetDefaultOwner(QObject *AOwner)
{
    GDefaultOwner = AOwner;
}

} // namespace UHttpUtilsEx

// ---------------------------------------------------------------- THTTP

THTTP::THTTP(QObject *AOwner, const QString &AURL, const THeaderParams &AParams)
    : QObject(OwnerOrDefault(AOwner)), FURL(AURL), FParams(AParams)
{
}

THTTP::~THTTP()
{
    // Set before Cancel, so that a Release reached during cancelling does not schedule a second
    // deletion.
    FIsDisposed = true;
    if (FRequest)
        FRequest->Cancel();
}

void THTTP::Get()
{
    DoExecute(HmGET);
}

void THTTP::Post()
{
    DoExecute(HmPOST);
}

void THTTP::DoExecute(THttpMethod AMethod)
{
    if (EndpointOf(FURL).isEmpty()) {
        Fail(RequestText(rtNetwork), 0);
        Release();
        return;
    }
    THttpRequest *request = nullptr;
    try {
        request = new THttpRequest();
        request->SetSignatureMode(SignatureMode);
        request->SetMethod(AMethod);
        // These callbacks hold a bare this, which relies on the destructor cancelling the request
        // before the wrapper is gone.
        request->SuccessProc = [this](const QString &AReply) { DoReply(AReply); };
        request->FailProc = [this](THttpError AError) { DoFailure(AError); };
        request->SetURL(FURL);
        // Parameters go in one by one instead of being joined into the query
        // text, so a value holding "&" or "=" stays whole.
        auto addQuery = [request](const QString &AKey, const QString &AValue) {
            // Skips identical pairs and nothing else: with a=1 present, another a=1 is dropped
            // while a=2 is still added.
            TParamHeaders *query = request->GetParameter();
            for (int i = 0; i < query->Count(); ++i)
                if (query->GetPairs(i).Header == AKey && query->GetPairs(i).Value == AValue)
                    return;
            request->AddParameter(AKey, AValue);
        };
        for (const THeaderParam &p : FParams) {
            if (p.Key.isEmpty())
                continue;
            // A POST carries the parameters as form fields with their header type; a GET puts them
            // in the query, where the type plays no part.
            if (AMethod == HmPOST)
                request->AddFormHeader(p.Key, p.Value.toString(), p.HeaderType);
            else
                addQuery(p.Key, p.Value.toString());
        }
        // Goes into the query for a POST as well, apart from the form fields.
        addQuery(QStringLiteral("clientversion"), GetServiceSettings().ClientVersion);
        // Has to follow SetURL, because the token is withheld depending on the request's address.
        if (SendToken)
            UHttpUtilsEx::AddTokenHeader(request, GToken);
        // Freeing this wrapper (with its owner) cancels the request.
        request->AddFreeNotifySelf(this);
    } catch (const std::exception &) {
        // FRequest is not assigned until setup has succeeded, so nothing else refers to this
        // request yet. If its constructor threw, the pointer is still null and the delete does
        // nothing.
        delete request;
        DoFailure(hEUnKnown);
        return;
    }
    // Stored before Start, so the destructor can reach the request if the wrapper is destroyed
    // while it runs.
    FRequest = request;
    if (ShowIndicator)
        ShowBusy(parent());
    else
        HideBusy();
    request->Start();
}

void THTTP::DoReply(const QString &AReply)
{
    // A blank reply counts as an unknown failure with code -1, not as a parse error with -2.
    if (AReply.trimmed().isEmpty()) {
        DoFailure(hEUnKnown);
        return;
    }
    HideBusy();
    const QPointer<THTTP> self(this); // a handler may free the owner, and this with it
    try {
        const QJsonObject reply = ParseEnvelope(AReply);
        const qint64 code = EnvelopeCode(reply);
        // Any code but 0 is a refusal by the service, passed on with the service's own message and
        // number.
        if (code != 0) {
            Fail(EnvelopeMessage(reply), int(code));
        } else if (OnSuccess) {
            // Runs a copy, because a handler that frees this wrapper would otherwise destroy the
            // function object while it is executing.
            const auto onSuccess = OnSuccess;
            onSuccess(reply);
        }
    } catch (const std::exception &e) {
        // Exceptions thrown by the success handler land here too, not just parse errors. OnFail
        // can thus run after OnSuccess has started.
        if (self)
            Fail(QString::fromUtf8(e.what()), -2);
    }
    if (self)
        Release();
}

void THTTP::DoFailure(THttpError AError)
{
    // The indicator goes away before the handlers run, so whatever they display is not accompanied
    // by it.
    HideBusy();
    const QPointer<THTTP> self(this);
    Fail(FailureText(AError), -1);
    if (self)
        Release();
}

void THTTP::Fail(const QString &AText, int ACode)
{
    // Both handlers are copied before the first runs. It may free this wrapper, and the second is
    // then still called without touching a member.
    const auto onFail = OnFail;
    const auto onErrorCode = OnErrorCode;
    if (onFail)
        onFail(AText);
    if (onErrorCode)
        onErrorCode(AText, ACode);
}

void THTTP::Release()
{
    // Deletion waits for the event loop, since the callbacks leading here are still on the stack.
    if (!FIsDisposed)
        deleteLater();
}

// ---------------------------------------------------------------- file download

TFileDownload::TFileDownload(QObject *AOwner) : QObject(OwnerOrDefault(AOwner)) {}

TFileDownload::~TFileDownload()
{
    if (FFileDownload)
        FFileDownload->Cancel();
}

void TFileDownload::Download(const QString &AURL, const QString &AFileName,
                             std::function<void(const QString &)> ASuccess, std::function<void(const QString &)> AFail,
                             std::function<void(int)> AProgress)
{
    FFileName = AFileName;
    auto *d = new TFileDownloader(AURL);
    // The limit is read here, so MaxBytes must be set before Download. The same holds for the
    // other download wrappers.
    d->SetMaxResponseBytes(MaxBytes);
    // Unlike Upload, this adds no login token to the request.
    d->AddParameter(QStringLiteral("clientversion"), GetServiceSettings().ClientVersion);
    d->DownloaderSaveType = dmMemoryCache;
    d->SavePath = AFileName;
    d->AddFreeNotifySelf(this);
    // Calling an empty std::function throws, and AProgress is empty by default.
    d->OnProgressProc = [AProgress](int APercent) {
        if (AProgress)
            AProgress(APercent);
    };
    // The wrapper is held through a QPointer because ASuccess may free the owner and the wrapper
    // with it. The downloader can be captured bare, as this closure is stored in it.
    d->OnCompleteProc = [self = QPointer<TFileDownload>(this), ASuccess, d] {
        // The name written, which differs from the one asked for when the
        // file there could not be replaced.
        if (ASuccess)
            ASuccess(d->SavePath);
        if (self)
            self->deleteLater();
    };
    d->OnFailedProc = [self = QPointer<TFileDownload>(this), AFail] {
        if (AFail)
            AFail(RequestText(rtDownload));
        if (self)
            self->deleteLater();
    };
    FFileDownload = d;
    d->Start();
}

// ---------------------------------------------------------------- file upload

TFileUpload::TFileUpload(QObject *AOwner) : QObject(OwnerOrDefault(AOwner)) {}

TFileUpload::~TFileUpload()
{
    if (FUploader)
        FUploader->Cancel();
}

void TFileUpload::Upload(const QString &AURL, const THeaderParams &AParams,
                         std::function<void(const QJsonObject &)> ASuccess, std::function<void(const QString &)> AFail,
                         std::function<void(int)> AProgress)
{
    if (EndpointOf(AURL).isEmpty()) {
        if (AFail)
            AFail(RequestText(rtNetwork));
        deleteLater();
        return;
    }
    auto *u = new TFileUploader(AURL);
    for (const THeaderParam &p : AParams) {
        if (p.Key.trimmed().isEmpty())
            continue;
        // Any type other than FhFile is sent as text. Keys are trimmed for the blank test above
        // but sent as given.
        u->AddFormHeader(p.Key, p.Value.toString(), p.HeaderType == FhFile ? FhFile : FhText);
    }
    u->AddParameter(QStringLiteral("clientversion"), GetServiceSettings().ClientVersion);
    UHttpUtilsEx::AddTokenHeader(u, UHttpUtilsEx::Token());
    u->AddFreeNotifySelf(this);
    if (ShowIndicator)
        ShowBusy(parent());
    u->OnProgressProc = [AProgress](int APercent) {
        HideBusy();
        if (AProgress)
            AProgress(APercent);
    };
    // Copied now, so that the callbacks need not read it from a wrapper that may be gone. Setting
    // OnErrorCode after Upload has no effect on this call.
    const auto onErrorCode = OnErrorCode;
    u->OnCompleteProc = [self = QPointer<TFileUpload>(this), u, ASuccess, AFail, onErrorCode] {
        try {
            const QJsonObject reply = ParseEnvelope(u->Response());
            if (EnvelopeCode(reply) != 0) {
                // A refusal reaches both handlers: AFail gets the message, then onErrorCode gets
                // the message with the code.
                if (AFail)
                    AFail(EnvelopeMessage(reply));
                if (onErrorCode)
                    onErrorCode(EnvelopeMessage(reply), int(EnvelopeCode(reply)));
            } else if (ASuccess) {
                ASuccess(reply);
            }
        } catch (const std::exception &e) {
            // Not an envelope: a failure the caller can show.
            if (AFail)
                AFail(QString::fromUtf8(e.what()));
            // Reached also when ASuccess itself throws, so -2 does not prove that the reply was
            // malformed.
            if (onErrorCode)
                onErrorCode(QString::fromUtf8(e.what()), -2);
        }
        if (self)
            self->deleteLater();
    };
    u->OnFailedProc = [self = QPointer<TFileUpload>(this), u, AFail, onErrorCode] {
        HideBusy();
        // A service that refused with an error status may say why in its
        // body; only an envelope with a code of its own counts.
        QString text = RequestText(rtNetwork);
        // The network text and -1 stand unless the body offers better. A body with code 403 and
        // message "Full" replaces both; an HTML error page makes ParseEnvelope throw, and the
        // empty catch keeps the defaults.
        int code = -1;
        try {
            const QJsonObject reply = ParseEnvelope(u->Response());
            if (EnvelopeCode(reply) != 0 && reply.value(QStringLiteral("message")).isString()) {
                code = int(EnvelopeCode(reply));
                text = EnvelopeMessage(reply);
            }
        } catch (const std::exception &) {
        }
        if (AFail)
            AFail(text);
        if (onErrorCode)
            onErrorCode(text, code);
        if (self)
            self->deleteLater();
    };
    FUploader = u;
    u->Start();
}

// ---------------------------------------------------------------- memory download

TMemoryDownloader::TMemoryDownloader(QObject *AOwner) : QObject(OwnerOrDefault(AOwner)) {}

TMemoryDownloader::~TMemoryDownloader()
{
    if (FDownloader)
        FDownloader->Cancel();
}

void TMemoryDownloader::Download(const QString &AURL, std::function<void(const QByteArray &)> ASuccess,
                                 std::function<void(const QString &)> AFail, std::function<void(int)> AProgress)
{
    auto *d = new TMemoryDownload(AURL);
    d->SetMaxResponseBytes(MaxBytes);
    d->AddParameter(QStringLiteral("clientversion"), GetServiceSettings().ClientVersion);
    d->AddFreeNotifySelf(this);
    d->OnProgressProc = [AProgress](int APercent) {
        if (AProgress)
            AProgress(APercent);
    };
    // Success schedules deletion whether or not the wrapper has a parent; failure below depends on
    // the parent.
    d->OnCompleteProc = [self = QPointer<TMemoryDownloader>(this), d, ASuccess] {
        if (ASuccess)
            ASuccess(d->GetMemoryStream());
        if (self)
            self->deleteLater();
    };
    d->OnFailedProc = [self = QPointer<TMemoryDownloader>(this), AFail] {
        if (AFail)
            AFail(RequestText(rtDownload));
        // Stays until its owner frees it; without an owner nobody would.
        if (self && !self->parent())
            self->deleteLater();
    };
    FDownloader = d;
    d->Start();
}

// ---------------------------------------------------------------- image loader

TImageLoader::TImageLoader(QObject *AOwner) : QObject(OwnerOrDefault(AOwner)) {}

TImageLoader::~TImageLoader()
{
    if (FLoader)
        FLoader->Cancel();
}

void TImageLoader::Load(const QString &AURL, std::function<void(const QImage &)> ASuccess,
                        std::function<void(const QString &)> AFail)
{
    // Shared by both ways to fail, a failed download and undecodable bytes. Without AFail a toast
    // is shown instead, using the indicator registered at the time of the failure, not at the time
    // of the call.
    auto fail = [AFail] {
        if (AFail)
            AFail(RequestText(rtImage));
        else if (GIndicator)
            GIndicator->ShowToast(RequestText(rtImage));
    };
    auto *d = new TMemoryDownload(AURL);
    d->SetMaxResponseBytes(MaxBytes);
    d->AddFreeNotifySelf(this);
    d->OnCompleteProc = [self = QPointer<TImageLoader>(this), d, ASuccess, fail] {
        // The format is detected from the bytes themselves, so the address needs no matching file
        // extension. Unrecognised or empty data gives a null image.
        const QImage image = QImage::fromData(d->GetMemoryStream());
        // Bytes that are no picture are a failed download for the caller.
        if (image.isNull())
            fail();
        else if (ASuccess)
            ASuccess(image);
        if (self)
            self->deleteLater();
    };
    // Deletion follows here even when the loader has a parent, unlike in TMemoryDownloader.
    d->OnFailedProc = [self = QPointer<TImageLoader>(this), fail] {
        fail();
        if (self)
            self->deleteLater();
    };
    FLoader = d;
    d->Start();
}
