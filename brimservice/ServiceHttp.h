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
#include "ServiceHttpConnection.h"
#include "ServiceReleases.h"
#include "ServiceRequest.h"
#include "ServiceSharePackages.h"
#include "ServiceStyles.h"
#include "ServiceTeamProjects.h"
#include "ServiceTeams.h"
#include "ServiceTemplates.h"
#include "ServiceUserLibs.h"
#include "ServiceWork.h"

#include <QHash>
#include <QHostAddress>
#include <QSslConfiguration>

#include <functional>
#include <memory>

class QTcpServer;

namespace brimservice {

class TServiceHttpServer : public QObject
{
    Q_OBJECT
public:
    explicit TServiceHttpServer(TServiceCore &ACore, QObject *AParent = nullptr);
    ~TServiceHttpServer() override;

    // Serves over TLS with this set-up (before listen).
    void sslSetup(const QSslConfiguration &AConfiguration);
    // The port listened on; 0 when listening failed.
    quint16 listen(const QHostAddress &AAddress = QHostAddress::LocalHost, quint16 APort = 0);
    void SetLimits(const THttpLimits &ALimits) { FLimits = ALimits; }
    // The largest body a request may carry, by its address: the upload
    // requests take their archives, everything else a few megabytes.
    static qint64 BodyLimit(const QByteArray &AMethod, const QString &APath);

    // Log lines: method, path, reply code, peer; never a query or a body.
    std::function<void(const QString &)> OnLog;
    // Where clients reach the service: every address the service hands out
    // starts with it (never with what a request's Host header says).
    void SetPublicBase(const QString &ABase) { FPublicBase = ABase; }
    // The data folder, where the release file of the update check lies.
    void SetDataFolder(const QString &AFolder) { FDataFolder = AFolder; }

    // Whether a request is heavy work (password hashing, archives, large
    // bodies): such requests run on part of the workers only.
    static bool IsHeavy(const TServiceRequest &ARequest);

    // Answers one request (the HTTP-free part, for tests).
    virtual THttpReply Answer(const TServiceRequest &ARequest);

    // The log's form of a text from a request: control characters (a
    // line break a path smuggles in) are written as escapes.
    static QString LogText(const QString &AText);

private:
    void OnConnection();
    // Ends a connection of the network holding the most, when it holds
    // more than ANetwork; false when there is none to end.
    bool MakeRoomFor(const QString &ANetwork);
    // Has a connection's request answered on the worker threads.
    void Submit(THttpConnection *AConnection, TServiceRequest ARequest);
    void Deliver(quint64 AId, const THttpReply &AReply);

    THttpReply Api(const QString &AEndpoint, const TServiceRequest &ARequest, int &ACode);
    THttpReply Envelope(const TServiceResult &AResult) const;
    // The cloud's replies carry their members beside "code" and "message".
    THttpReply TopLevelEnvelope(const TServiceResult &AResult) const;
    THttpReply File(const QString &AKey) const;
    THttpReply Page(const QString &APath) const;
    // The forgotten-password page while the service sends e-mail: a code
    // by mail, then a new password with it.
    THttpReply ForgotPasswordPage(const TServiceRequest &ARequest);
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
    TSharePackageService FSharePackages;
    TReleaseService FReleases;
    QString FPublicBase;
    std::unique_ptr<QTcpServer> FListener;
    std::optional<QSslConfiguration> FSsl;
    THttpLimits FLimits;
    int FConnections = 0;
    QHash<QString, int> FConnectionsOf; // by peer address
    // The open connections of each network, oldest first.
    QHash<QString, QList<QPointer<THttpConnection>>> FOpenOfNetwork;
    // Connections whose request is being answered, by the number it went with.
    QHash<quint64, QPointer<THttpConnection>> FWaiting;
    quint64 FNextRequest = 0;
    // Last, so that it ends (running its jobs out) before the services go.
    std::unique_ptr<TWorkerPool> FPool;
};

} // namespace brimservice
