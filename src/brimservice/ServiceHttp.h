#pragma once
// The service's HTTP face: the API under both region prefixes ("/v6",
// "/v7"), answering with the envelope {"code","payload","message"} (signed
// with the shared secret), the stored pictures under "/files/", and a few
// static web pages the desktop client opens in the browser.
#include "ServiceArticles.h"
#include "ServiceCloud.h"
#include "ServiceCore.h"
#include "ServiceFeedback.h"
#include "ServiceHandoff.h"
#include "ServiceDesign.h"
#include "ServiceRequest.h"
#include "ServiceStyles.h"
#include "ServiceTeamProjects.h"
#include "ServiceTeams.h"
#include "ServiceTemplates.h"
#include "ServiceUserLibs.h"

#include <QAbstractHttpServer>
#include <QHostAddress>

#include <functional>

class QHttpServerRequest;
class QTcpSocket;

namespace brimservice {

struct THttpReply
{
    int Status = 200;
    QByteArray ContentType = "application/json; charset=utf-8";
    QByteArray Body;
    QList<QPair<QByteArray, QByteArray>> ExtraHeaders;
};

class TServiceHttpServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    explicit TServiceHttpServer(TServiceCore &ACore, QObject *AParent = nullptr);

    // Log lines: method, path, reply code, peer; never a query or a body.
    std::function<void(const QString &)> OnLog;
    // "https" once a certificate is set up.
    void SetScheme(const QString &AScheme) { FScheme = AScheme; }
    // Where clients reach the service when the request names no host.
    void SetFallbackBase(const QString &ABase) { FFallbackBase = ABase; }
    // The data folder, where the release file of the update check lies.
    void SetDataFolder(const QString &AFolder) { FDataFolder = AFolder; }

    // Answers one request (the HTTP-free part, for tests).
    THttpReply Answer(const TServiceRequest &ARequest);

protected:
    bool handleRequest(const QHttpServerRequest &ARequest, QTcpSocket *ASocket) override;
    void missingHandler(const QHttpServerRequest &ARequest, QTcpSocket *ASocket) override;

private:
    THttpReply Api(const QString &AEndpoint, const TServiceRequest &ARequest, int &ACode);
    THttpReply Envelope(const TServiceResult &AResult) const;
    // The cloud's replies carry their members beside "code" and "message".
    THttpReply TopLevelEnvelope(const TServiceResult &AResult) const;
    THttpReply File(const QString &AKey) const;
    THttpReply Page(const QString &APath) const;
    THttpReply TemplateView(const QString &AId);
    // The page of a published project's share address ("/share/<key>"),
    // behind its share password when it has one (sent in a form, never in
    // the address); "/share/<key>/download" gives the project file.
    THttpReply CloudShare(const QString &ARest, const TServiceRequest &ARequest);
    THttpReply Design(const TServiceRequest &ARequest, int &ACode);
    bool SignatureMatches(const TServiceRequest &ARequest) const;
    TClientInfo ClientOf(const TServiceRequest &ARequest) const;

    TServiceCore &FCore;
    TTemplateService FTemplates;
    TTeamService FTeams;
    TFeedbackService FFeedback;
    THandoffService FHandoff;
    QString FDataFolder;
    TCloudService FCloud;
    TDesignService FDesign;
    TStyleService FStyles;
    TUserLibService FUserLibs;
    TTeamProjectService FTeamProjects;
    TArticleService FArticles;
    QString FScheme = QStringLiteral("http");
    QString FFallbackBase;
};

} // namespace brimservice
