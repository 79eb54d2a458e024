/*
 * Answers HTTP requests from a table of handlers keyed by path and keeps a copy of the requests
 * for the test to inspect. A request is recorded first, then its handler makes a TStandInReply,
 * which is sent at once, left unanswered, or parked in FHeld until ReleaseHeld(). StartAsService()
 * also puts the server's address into the product's settings; it has to listen first, because the
 * port is unknown before that.
 */
#include "support/ServiceStandIn.h"

#include "resources/UURLHelper.h"
#include "talvik/TalvikHttpUtils.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

namespace brim::test {

namespace {

// Reads one parameter of a header value. For form-data; name="file"; filename="a.txt" the pieces
// are cut at the semicolons and trimmed, and a piece must begin with the name and an equals sign,
// so asking for name does not find filename. Quotes come off only as a pair; a missing parameter
// gives an empty result.
QByteArray Param(const QByteArray &AHeader, const QByteArray &AName)
{
    for (QByteArray piece : AHeader.split(';')) {
        piece = piece.trimmed();
        if (piece.startsWith(QByteArray(AName + '='))) {
            QByteArray v = piece.mid(AName.size() + 1);
            if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
                v = v.mid(1, v.size() - 2);
            return v;
        }
    }
    return {};
}

} // namespace

QByteArray TRecordedRequest::Header(const QByteArray &AName) const
{
    // With a repeated header the first one sent wins; an absent one gives an empty value.
    for (const auto &[k, v] : Headers)
        if (k.compare(AName, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

QString TRecordedRequest::QueryValue(const QString &AName) const
{
    return Query.queryItemValue(AName, QUrl::FullyDecoded);
}

QStringList TRecordedRequest::QueryNames() const
{
    QStringList names;
    for (const auto &[k, v] : Query.queryItems(QUrl::FullyDecoded))
        names << k;
    return names;
}

std::vector<TRecordedPart> TRecordedRequest::Parts() const
{
    std::vector<TRecordedPart> parts;
    const QByteArray boundary = Param(Header("Content-Type"), "boundary");
    if (boundary.isEmpty())
        return parts;
    // With the boundary X, parts are separated by --X and the body ends with --X--.
    const QByteArray delimiter = "--" + boundary;
    qsizetype pos = Body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        if (Body.mid(pos, 2) == "--")
            break;
        pos += 2; // CRLF after the delimiter
        // The line break before a delimiter belongs to the delimiter, not to the part, so it is
        // searched for together with it and the part's bytes stay exact. A last part with no
        // delimiter after it is not returned.
        const qsizetype next = Body.indexOf(QByteArray("\r\n" + delimiter), pos);
        if (next < 0)
            break;
        const QByteArray chunk = Body.mid(pos, next - pos);
        const qsizetype split = chunk.indexOf("\r\n\r\n");
        TRecordedPart part;
        for (const QByteArray &line : chunk.left(split).split('\n')) {
            const QByteArray l = line.trimmed();
            const qsizetype colon = l.indexOf(':');
            const QByteArray name = l.left(colon).trimmed().toLower();
            const QByteArray value = l.mid(colon + 1).trimmed();
            if (name == "content-disposition") {
                part.Name = Param(value, "name");
                part.FileName = Param(value, "filename");
            } else if (name == "content-type") {
                part.ContentType = value;
            }
        }
        // The four bytes skipped are the blank line between the part's headers and its content.
        part.Body = split < 0 ? QByteArray() : chunk.mid(split + 4);
        parts.push_back(part);
        // Steps over the line break only, so that pos stands on the delimiter again, as the top of
        // the loop expects.
        pos = next + 2;
    }
    return parts;
}

struct ServiceStandIn::THeld
{
    // Becomes null when the socket is deleted, which is how ReleaseHeld() notices that the client
    // has gone.
    QPointer<QTcpSocket> Socket;
    std::unique_ptr<QHttpServerResponder> Responder;
    TStandInReply Reply;
};

ServiceStandIn::ServiceStandIn(QObject *AParent) : QAbstractHttpServer(AParent) {}

// Defined here and not in the header, because destroying FHeld needs the complete THeld.
ServiceStandIn::~ServiceStandIn() = default;

bool ServiceStandIn::Start()
{
    // Port 0 lets the system pick a free port, so several servers can run side by side; listen()
    // gives 0 when it fails.
    FPort = listen(QHostAddress::LocalHost, 0);
    return FPort != 0;
}

QString ServiceStandIn::BaseURL() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(FPort);
}

void ServiceStandIn::On(const QString &APath, THandler AHandler)
{
    // A second handler for the same path replaces the first, so a test can change an answer
    // midway.
    FHandlers.insert(APath, std::move(AHandler));
}

void ServiceStandIn::OnEnvelope(const QString &APath, const QJsonValue &APayload, int ACode, const QString &AMessage)
{
    // The lambda holds copies of the arguments, since it runs long after this call has returned.
    On(APath, [=](const TRecordedRequest &) { return Envelope(ACode, AMessage, APayload); });
}

TStandInReply ServiceStandIn::Envelope(int ACode, const QString &AMessage, const QJsonValue &APayload)
{
    TStandInReply reply;
    const QJsonObject envelope{{"code", ACode}, {"payload", APayload}, {"message", AMessage}};
    reply.Body = QJsonDocument(envelope).toJson(QJsonDocument::Compact);
    return reply;
}

void ServiceStandIn::Answer(QHttpServerResponder &AResponder, const TStandInReply &AReply)
{
    AResponder.write(AReply.Body, {{"Content-Type", AReply.ContentType}},
                     static_cast<QHttpServerResponder::StatusCode>(AReply.Status));
}

bool ServiceStandIn::handleRequest(const QHttpServerRequest &ARequest, QTcpSocket *ASocket)
{
    TRecordedRequest recorded;
    static const QHash<int, QByteArray> methods{
        {int(QHttpServerRequest::Method::Get), "GET"},       {int(QHttpServerRequest::Method::Post), "POST"},
        {int(QHttpServerRequest::Method::Put), "PUT"},       {int(QHttpServerRequest::Method::Delete), "DELETE"},
        {int(QHttpServerRequest::Method::Head), "HEAD"},     {int(QHttpServerRequest::Method::Patch), "PATCH"},
        {int(QHttpServerRequest::Method::Options), "OPTIONS"}};
    recorded.Method = methods.value(int(ARequest.method()), "OTHER");
    recorded.Path = ARequest.url().path();
    recorded.Query = ARequest.query();
    recorded.Headers = ARequest.headers();
    recorded.Body = ARequest.body();
    // Stored before the handler runs, so a handler that looks at Count() or Last() already finds
    // this request there.
    FRequests.push_back(recorded);
    const int index = Count() - 1;

    TStandInReply reply;
    // The path must match exactly; the query takes no part in the lookup.
    if (const auto it = FHandlers.constFind(recorded.Path); it != FHandlers.cend()) {
        reply = it.value()(recorded);
    } else {
        reply.Status = 404;
        reply.ContentType = "text/plain";
        reply.Body = "no such endpoint";
    }
    if (reply.Hang) {
        // Unanswered; the client's time-out or cancel ends the exchange.
    } else if (reply.Hold) {
        auto held = std::make_unique<THeld>();
        held->Socket = ASocket;
        held->Responder = std::make_unique<QHttpServerResponder>(makeResponder(ARequest, ASocket));
        held->Reply = reply;
        FHeld.push_back(std::move(held));
    } else {
        QHttpServerResponder responder = makeResponder(ARequest, ASocket);
        Answer(responder, reply);
    }
    // Comes after the reply was sent or parked, so a slot can call ReleaseHeld() for this very
    // request.
    Q_EMIT RequestReceived(index);
    // True even for an unanswered request: false would make the base class call missingHandler(),
    // which replies.
    return true;
}

void ServiceStandIn::missingHandler(const QHttpServerRequest &ARequest, QTcpSocket *ASocket)
{
    QHttpServerResponder responder = makeResponder(ARequest, ASocket);
    responder.write(QHttpServerResponder::StatusCode::NotFound);
}

void ServiceStandIn::ReleaseHeld()
{
    // Moving the list out first leaves FHeld empty, so no reply is sent twice. Entries whose
    // client has gone are dropped with the local list.
    auto held = std::move(FHeld);
    for (auto &h : held)
        if (h->Socket && h->Socket->state() == QAbstractSocket::ConnectedState)
            Answer(*h->Responder, h->Reply);
}

bool ServiceStandIn::StartAsService(const std::function<void(TServiceSettings &, const QString &)> &AMore)
{
    if (!Start())
        return false;
    const QString base = BaseURL();
    // The provider owns copies of the address and of AMore, because it can be called after this
    // method has ended. AMore runs last and may therefore override the hosts set here.
    SetServiceSettingsProvider([base, AMore] {
        TServiceSettings s;
        s.MainlandApiHost = s.InternationalApiHost = s.JapaneseApiHost = base;
        if (AMore)
            AMore(s, base);
        return s;
    });
    // Loaded only after the provider is in place, so that the addresses can be built from its
    // hosts.
    TURLHelper::LoadURLs(mslEnglish);
    return true;
}

} // namespace brim::test
