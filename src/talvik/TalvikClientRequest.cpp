/*
 * Carries one HTTP exchange at a time over Qt's network classes and makes the blocking call from
 * asynchronous signals. NewClientRequest picks the transport by proxy type; MakeRequest then
 * copies the address, headers and form out of the request, and must run before a verb method. The
 * verb methods choose a body and pass it to Exchange, which spins a local event loop until the
 * reply ends, then returns the bytes of a 200 reply or throws. The SOCKS transport reuses all of
 * this and overrides just the proxy, header and progress hooks.
 */
#include "talvik/TalvikClientRequest.h"

#include "talvik/TalvikError.h"
#include "talvik/TalvikSystemUtils.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

#include <cmath>

namespace {

const QByteArray KFixedUserAgent =
    "Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/43.0.2357.130 Safari/537.36";

// How often a blocked exchange looks at the cancel flag.
constexpr int KCancelPollMs = 50;

// Makes a quoted name for a Content-Disposition header. A bare quote would end the name early and
// a line break would start a new header line, so they are percent-escaped before the outer quotes
// go on: a"b becomes "a%22b".
QByteArray QuoteFormName(const QString &AName)
{
    QByteArray n = AName.toUtf8();
    n.replace('"', "%22");
    n.replace('\r', "%0D");
    n.replace('\n', "%0A");
    return '"' + n + '"';
}

// Turns reply bytes into text by the charset in the content type. The parameter name is matched
// without regard to case, while its value is taken as sent.
QString DecodeBody(const QByteArray &ABody, const QByteArray &AContentType)
{
    QByteArray charset;
    for (QByteArray part : AContentType.split(';')) {
        part = part.trimmed();
        if (part.toLower().startsWith("charset=")) {
            charset = part.mid(8).trimmed();
            // For charset="utf-8" the value after the first 8 characters still has its quotes,
            // which come off here. The size test keeps a lone quote from counting as both ends.
            if (charset.startsWith('"') && charset.endsWith('"') && charset.size() >= 2)
                charset = charset.mid(1, charset.size() - 2);
        }
    }
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(ABody);
    }
    // Reached when no charset is named or Qt has no decoder for it.
    return QString::fromUtf8(ABody);
}

} // namespace

// Joins the fields in list order. Only values are encoded; names go in as they stand, so they must
// already be fit for a form body.
QByteArray FormUrlEncoded(const TParamHeaders &AFields)
{
    QStringList items;
    for (int i = 0; i < AFields.Count(); ++i) {
        const auto &p = AFields.GetPairs(i);
        items << p.Header + QLatin1Char('=') + EncodeURLComponent(p.Value, true);
    }
    return items.join(QLatin1Char('&')).toUtf8();
}

// ---------------------------------------------------------------- base

TAbstractClientRequest::TAbstractClientRequest(TServiceWorkMode AWorkMode, TSignatureMode ASignatureMode,
                                               std::optional<TProxyParams> AProxyParams)
    : FWorkMode(AWorkMode), FSignatureMode(ASignatureMode), FProxyParams(std::move(AProxyParams))
{
}

TAbstractClientRequest::~TAbstractClientRequest() = default;

// Only a SOCKS proxy selects TIdHttpRequest; an HTTP proxy and no proxy at all share the plain Qt
// transport.
std::unique_ptr<TAbstractClientRequest> NewClientRequest(TServiceWorkMode AWorkMode, TSignatureMode ASignatureMode,
                                                         int AConnectTimeout, int AReadTimeout,
                                                         std::optional<TProxyParams> AProxyParams)
{
    std::unique_ptr<TAbstractClientRequest> result;
    if (AProxyParams && AProxyParams->ProxyType == PtSocksProxy)
        result = std::make_unique<TIdHttpRequest>(AWorkMode, ASignatureMode, AProxyParams);
    else
        result = std::make_unique<THttpClientRequest>(AWorkMode, ASignatureMode, AProxyParams);
    result->SetConnectTimeout(AConnectTimeout);
    result->SetReadTimeout(AReadTimeout);
    return result;
}

// ---------------------------------------------------------------- Qt client

THttpClientRequest::~THttpClientRequest() = default;

void THttpClientRequest::MakeRequest(IRequest *ARequest)
{
    // What an earlier request left behind is dropped first, since Post would otherwise send an old
    // form with the new address.
    FStream.reset();
    FFormFields.clear();
    FHeaders.clear();
    FURL = ARequest->GetURL();
    FBodyType = ARequest->GetBodyType();

    TParamHeaders *form = ARequest->GetFormHeader();
    if (form && form->Count() > 0) {
        if (FBodyType == btFormUrlencoded || FBodyType == btRaw) {
            FStream = std::make_unique<QByteArray>(FormUrlEncoded(*form));
        } else {
            // Multipart fields are kept as a list, because files are opened only when the body is
            // built. Kinds are checked here, so BuildMultipart can take whatever is neither text
            // nor file to be a stream.
            for (int i = 0; i < form->Count(); ++i) {
                const auto &p = form->GetPairs(i);
                if (p.HeaderType != FhText && p.HeaderType != FhFile && p.HeaderType != FhStream)
                    RaiseUnknownError();
                FFormFields.push_back(p);
            }
        }
    }
    // The content type joins the list before the copy below, so it travels with the other headers.
    // Multipart gets none here: Qt writes that header itself, as it chooses the boundary between
    // the parts.
    if (TParamHeaders *headers = ARequest->GetHeader()) {
        if (FBodyType == btFormUrlencoded)
            headers->Add(QStringLiteral("Content-Type"), QStringLiteral("application/x-www-form-urlencoded; charset=UTF-8"));
        else if (FBodyType == btRaw)
            headers->Add(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
        for (int i = 0; i < headers->Count(); ++i) {
            const auto &p = headers->GetPairs(i);
            FHeaders.emplace_back(p.Header.toUtf8(), p.Value.toUtf8());
        }
    }
}

QNetworkProxy THttpClientRequest::MakeProxy() const
{
    if (FProxyParams && FProxyParams->ProxyType == PtHttpProxy)
        return QNetworkProxy(QNetworkProxy::HttpProxy, FProxyParams->IpAddress, quint16(FProxyParams->Port),
                             FProxyParams->UserName, FProxyParams->Password);
    return QNetworkProxy(QNetworkProxy::DefaultProxy);
}

// Setting a raw header replaces an earlier one of the same name, so the two fixed headers come
// last and win over the request's own.
void THttpClientRequest::ApplyHeaders(QNetworkRequest &ARequest) const
{
    for (const auto &[name, value] : FHeaders)
        ARequest.setRawHeader(name, value);
    ARequest.setRawHeader("User-Agent", KFixedUserAgent);
    ARequest.setRawHeader("Accept-Charset", "utf-8");
}

void THttpClientRequest::ReportProgress(bool AReceiving, qint64 ACount, qint64 ATotal)
{
    if (!ReceiveDataCallBack)
        return;
    // An unknown total arrives as zero or less and counts as 0 percent. Otherwise the share is
    // rounded to the nearest whole number: 2 of 3 bytes gives 67.
    int percent = 0;
    if (ATotal > 0)
        percent = ACount >= ATotal ? 100 : int(std::nearbyint(double(ACount) * 100.0 / double(ATotal)));
    // Only changes are worth a hand-over to the UI thread.
    int &last = FLastPercent[AReceiving ? 1 : 0];
    // Each direction remembers its own last value. Exchange resets both to -1, so the first report
    // passes even when it is 0.
    if (percent == last)
        return;
    last = percent;
    ReceiveDataCallBack(percent);
}

// AParent owns the result, so a file that fails to open throws without leaking the parts built so
// far.
QHttpMultiPart *THttpClientRequest::BuildMultipart(QObject *AParent) const
{
    auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType, AParent);
    for (const auto &field : FFormFields) {
        QHttpPart part;
        if (field.HeaderType == FhText) {
            part.setRawHeader("Content-Disposition", "form-data; name=" + QuoteFormName(field.Header));
            part.setRawHeader("Content-Type", "text/plain; charset=UTF-8");
            part.setBody(field.Value.toUtf8());
        } else if (field.HeaderType == FhFile) {
            // Qt reads the file while sending, not here, so it must stay open for the whole
            // exchange; as a child of the multipart it lives just as long.
            auto *file = new QFile(field.Value, multi);
            if (!file->open(QIODevice::ReadOnly))
                throw EInOutError(QStringLiteral("Cannot open file \"%1\": %2").arg(field.Value, file->errorString()));
            part.setRawHeader("Content-Disposition", "form-data; name=" + QuoteFormName(field.Header) + "; filename="
                                                         + QuoteFormName(QFileInfo(field.Value).fileName()));
            part.setRawHeader("Content-Type", "application/octet-stream");
            part.setBodyDevice(file);
        } else {
            continue; // stream fields are accepted and not sent
        }
        multi->append(part);
    }
    return multi;
}

// Runs the exchange and blocks until it ends. With a sink the body is written there block by block
// and the returned array is empty; without one it is gathered and returned.
QByteArray THttpClientRequest::Exchange(const QByteArray &AVerb, TBody ABodyKind, const QByteArray *ABody,
                                        QIODevice *ASink)
{
    FResponseHeaders.Clear();
    FLastPercent[0] = FLastPercent[1] = -1;
    if (FIsCancel)
        throw ENetworkConnectionError(QStringLiteral("Request cancelled."));

    QNetworkAccessManager manager;
    manager.setProxy(MakeProxy());
    QNetworkRequest request{QUrl(FURL)};
    ApplyHeaders(request);

    QObject holder; // owns the multipart body for the exchange
    QNetworkReply *reply = nullptr;
    if (ABodyKind == TBody::Multipart)
        reply = manager.sendCustomRequest(request, AVerb, BuildMultipart(&holder));
    else if (ABodyKind == TBody::Bytes)
        reply = manager.sendCustomRequest(request, AVerb, ABody ? *ABody : QByteArray());
    else if (AVerb == "HEAD")
        reply = manager.head(request);
    else if (AVerb == "DELETE")
        reply = manager.deleteResource(request);
    else
        reply = manager.get(request);
    // Declared after the manager and the body holder, so the reply is destroyed before the
    // multipart it reads from and before the manager that is its parent.
    std::unique_ptr<QNetworkReply> replyGuard(reply);

    QEventLoop loop;
    bool sent = false;
    bool timedOut = false;
    bool tooLarge = false;
    qint64 received = 0;
    QByteArray body;
    QTimer connectTimer, readTimer, cancelPoll;
    connectTimer.setSingleShot(true);
    readTimer.setSingleShot(true);
    // The flag is set before the abort because an aborted reply looks the same whatever the cause;
    // the checks after the loop tell the causes apart by such flags.
    auto timeOut = [&] {
        timedOut = true;
        reply->abort();
    };
    QObject::connect(&connectTimer, &QTimer::timeout, &loop, timeOut);
    QObject::connect(&readTimer, &QTimer::timeout, &loop, timeOut);
    // Once the request is out, the read time-out takes over and restarts on
    // every block that moves.
    auto onSent = [&] {
        // The read time-out limits silence, not total time: at 3000 ms a long transfer goes on as
        // long as something moves within every 3 seconds.
        if (!sent) {
            sent = true;
            connectTimer.stop();
        }
        readTimer.start(FReadTimeout);
    };
    QObject::connect(reply, &QNetworkReply::requestSent, &loop, onSent);
    // Body bytes that have left prove the connection is up, so they also end the connect time-out;
    // a report of 0 bytes proves nothing.
    QObject::connect(reply, &QNetworkReply::uploadProgress, &loop, [&](qint64 done, qint64 total) {
        if (done > 0)
            onSent();
        ReportProgress(false, done, total);
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 done, qint64 total) {
        onSent();
        if (FIsCancel)
            reply->abort();
        else
            ReportProgress(true, done, total);
    });
    auto overLimit = [&](qint64 ABytes) { return FMaxResponseBytes > 0 && ABytes > FMaxResponseBytes; };
    // A body announced larger than the limit is not read at all.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        // A reply without a Content-Length passes here and is measured as its blocks arrive.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && overLimit(length.toLongLong())) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        if (tooLarge)
            return;
        const QByteArray chunk = reply->readAll();
        // Counted before it is stored, so the block that crosses the limit is dropped. With a
        // limit of 100, blocks of 60 and 50 store the first and abort at 110; exactly 100 bytes
        // still pass.
        received += chunk.size();
        if (overLimit(received)) {
            tooLarge = true;
            reply->abort();
            return;
        }
        if (ASink)
            ASink->write(chunk);
        else
            body += chunk;
    });
    // A silent connection raises no signal that could notice a cancel, so this timer looks at the
    // flag.
    QObject::connect(&cancelPoll, &QTimer::timeout, &loop, [&] {
        if (FIsCancel)
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    connectTimer.start(FConnectTimeout);
    cancelPoll.start(KCancelPollMs);
    // Quitting a loop that is not yet running has no effect, so waiting on a reply that has
    // already finished would never end.
    if (!reply->isFinished())
        loop.exec();
    connectTimer.stop();
    readTimer.stop();
    cancelPoll.stop();
    // Takes bytes still buffered when the reply finished, under the same limit.
    if (reply->isOpen() && !tooLarge) {
        const QByteArray rest = reply->readAll();
        received += rest.size();
        if (overLimit(received))
            tooLarge = true;
        else if (ASink)
            ASink->write(rest);
        else
            body += rest;
    }

    // The causes known here come before Qt's own error, which would report just an aborted
    // operation. Cancel is tested first and so wins over a time-out or size stop that happened as
    // well.
    if (FIsCancel)
        throw ENetworkConnectionError(QStringLiteral("Request cancelled."));
    if (tooLarge)
        throw EResponseTooLargeError(QStringLiteral("The reply is larger than %1 bytes.").arg(FMaxResponseBytes));
    if (timedOut)
        throw ENetworkTimeoutError(sent ? QStringLiteral("Read timed out.") : QStringLiteral("Connect timed out."));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status means no HTTP answer came, as with a refused connection or an unknown host.
    if (!status.isValid()) {
        // Qt's messages may quote the whole address; only its path may be logged.
        QString message = reply->errorString();
        // The address may appear as the request gave it, as Qt displays it or percent-encoded, so
        // all three spellings are replaced.
        message.replace(FURL, RedactURL(FURL));
        message.replace(reply->url().toString(), RedactURL(FURL));
        message.replace(QString::fromUtf8(reply->url().toEncoded()), RedactURL(FURL));
        throw ENetworkConnectionError(message);
    }
    // Only 200 is success; a 201 or 204 throws as well. The error text is stored before the throw,
    // so a caller that catches it can still read ErrorBody.
    if (status.toInt() != 200) {
        if (!ASink)
            FErrorBody = DecodeBody(body, reply->rawHeader("Content-Type"));
        throw EHttpStatusError(QStringLiteral("http response code = ") + QString::number(status.toInt()),
                               status.toInt());
    }
    for (const auto &[name, value] : reply->rawHeaderPairs())
        FResponseHeaders.Add(QString::fromUtf8(name), QString::fromUtf8(value));
    return body;
}

QString THttpClientRequest::Get()
{
    // Exchange fills the response headers, so it has to finish before the charset is looked up.
    // The other text-returning verbs keep the same order.
    const QByteArray body = Exchange("GET", TBody::None, nullptr, nullptr);
    return DecodeBody(body, FResponseHeaders.GetValue(QStringLiteral("Content-Type")).toUtf8());
}

void THttpClientRequest::Header()
{
    Exchange("HEAD", TBody::None, nullptr, nullptr);
}

// The stream gets raw bytes as they arrive, so after a failure it may hold part of a body or the
// text of an error reply.
void THttpClientRequest::Get(QIODevice *AResponseStream)
{
    Exchange("GET", TBody::None, nullptr, AResponseStream);
}

// The caller's bytes come first, then multipart fields, then the encoded form. With none of these
// a POST with an empty body is sent.
QString THttpClientRequest::Post(const QByteArray *AStream)
{
    QByteArray body;
    if (AStream)
        body = Exchange("POST", TBody::Bytes, AStream, nullptr);
    else if (FBodyType == btFormData && !FFormFields.empty())
        body = Exchange("POST", TBody::Multipart, nullptr, nullptr);
    else
        body = Exchange("POST", TBody::Bytes, FStream.get(), nullptr);
    return DecodeBody(body, FResponseHeaders.GetValue(QStringLiteral("Content-Type")).toUtf8());
}

QString THttpClientRequest::Put(const QByteArray *AStream)
{
    const QByteArray body = Exchange("PUT", TBody::Bytes, AStream ? AStream : FStream.get(), nullptr);
    return DecodeBody(body, FResponseHeaders.GetValue(QStringLiteral("Content-Type")).toUtf8());
}

QString THttpClientRequest::Delete()
{
    const QByteArray body = Exchange("DELETE", TBody::None, nullptr, nullptr);
    return DecodeBody(body, FResponseHeaders.GetValue(QStringLiteral("Content-Type")).toUtf8());
}

// ---------------------------------------------------------------- SOCKS client

QNetworkProxy TIdHttpRequest::MakeProxy() const
{
    // Other proxy settings fall through to the base class, which handles HTTP proxies and Qt's
    // default.
    if (FProxyParams && FProxyParams->ProxyType == PtSocksProxy)
        return QNetworkProxy(QNetworkProxy::Socks5Proxy, FProxyParams->IpAddress, quint16(FProxyParams->Port),
                             FProxyParams->UserName, FProxyParams->Password);
    return THttpClientRequest::MakeProxy();
}

void TIdHttpRequest::ApplyHeaders(QNetworkRequest &ARequest) const
{
    // The request's own User-Agent and Accept replace the client's.
    for (const auto &[name, value] : FHeaders)
        ARequest.setRawHeader(name, value);
}

// In read mode only the reply body is reported, otherwise only the upload. Percentages are cut,
// not rounded, so 2 of 3 bytes gives 66, and equal values are passed on again.
void TIdHttpRequest::ReportProgress(bool AReceiving, qint64 ACount, qint64 ATotal)
{
    if (!ReceiveDataCallBack || AReceiving != (FWorkMode == wmRead))
        return;
    ReceiveDataCallBack(ATotal > 0 ? int(ACount * 100 / ATotal) : 0);
}
