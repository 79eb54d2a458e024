#pragma once
// A stand-in of the product's web service for tests: an HTTP server on
// 127.0.0.1 that answers with the reply envelope {"code","payload","message"}
// and records every request it receives. Adding an endpoint is one call:
//
//   server.OnEnvelope("/v6/user/login", QJsonObject{{"token", "t1"}});
//   server.On("/v6/sync/list", [](const TRecordedRequest &r) {
//       return ServiceStandIn::Envelope(0, {}, QJsonArray{r.QueryValue("Token")});
//   });
#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrlQuery>

#include <functional>
#include <memory>
#include <vector>

class QHttpServerResponder;
class QTcpSocket;

struct TServiceSettings;

namespace brim::test {

struct TRecordedPart
{
    QByteArray Name;
    QByteArray FileName; // empty for a text field
    QByteArray ContentType;
    QByteArray Body;
};

struct TRecordedRequest
{
    QByteArray Method;
    QString Path;
    QUrlQuery Query;
    QList<QPair<QByteArray, QByteArray>> Headers;
    QByteArray Body;

    QByteArray Header(const QByteArray &AName) const; // case-insensitive
    QString QueryValue(const QString &AName) const;   // decoded
    QStringList QueryNames() const;                   // in the order sent
    // The parts of a multipart/form-data body, in the order sent.
    std::vector<TRecordedPart> Parts() const;
};

struct TStandInReply
{
    int Status = 200;
    QByteArray ContentType = "application/json; charset=utf-8";
    QByteArray Body;
    // Leave the request unanswered (time-out tests) ...
    bool Hang = false;
    // ... or hold it until ReleaseHeld() is called.
    bool Hold = false;
};

class ServiceStandIn : public QAbstractHttpServer
{
    Q_OBJECT
public:
    using THandler = std::function<TStandInReply(const TRecordedRequest &)>;

    explicit ServiceStandIn(QObject *AParent = nullptr);
    ~ServiceStandIn() override;

    // Listens on 127.0.0.1 at a free port; false when that fails.
    bool Start();
    quint16 Port() const { return FPort; }
    // "http://127.0.0.1:PORT"
    QString BaseURL() const;
    // Starts it and points the API hosts of every region and the address table
    // at it; AMore sets further settings. False when it did not start.
    bool StartAsService(const std::function<void(TServiceSettings &, const QString &ABase)> &AMore = {});

    // Answers requests to APath (any method) with AHandler.
    void On(const QString &APath, THandler AHandler);
    // Answers requests to APath with a fixed envelope.
    void OnEnvelope(const QString &APath, const QJsonValue &APayload, int ACode = 0,
                    const QString &AMessage = QString());
    static TStandInReply Envelope(int ACode, const QString &AMessage, const QJsonValue &APayload);

    const std::vector<TRecordedRequest> &Requests() const { return FRequests; }
    const TRecordedRequest &Last() const { return FRequests.back(); }
    int Count() const { return int(FRequests.size()); }
    void ClearRequests() { FRequests.clear(); }

    // Sends the answers of held requests (those whose client is still there).
    void ReleaseHeld();

Q_SIGNALS:
    void RequestReceived(int AIndex);

protected:
    bool handleRequest(const QHttpServerRequest &ARequest, QTcpSocket *ASocket) override;
    void missingHandler(const QHttpServerRequest &ARequest, QTcpSocket *ASocket) override;

private:
    struct THeld;
    void Answer(QHttpServerResponder &AResponder, const TStandInReply &AReply);

    quint16 FPort = 0;
    QHash<QString, THandler> FHandlers;
    std::vector<TRecordedRequest> FRequests;
    std::vector<std::unique_ptr<THeld>> FHeld;
};

} // namespace brim::test
