/*
 * Accepts plain or TLS connections, passes their requests to worker threads and picks the service
 * that answers by the path of the request. A connection gives its request to Submit, which queues
 * it as heavy or quick; a worker reads the form, takes the service lock and runs Answer, and a
 * queued call brings the reply back to Deliver on the server's own thread. Connection counts and
 * the table of waiting requests belong to that thread, so the workers know a request by its number
 * alone. Endpoints under /v6 and /v7 go through Api and come back as signed JSON; other paths lead
 * to files, share pages and fixed pages. TLS settings have to be given before listening starts,
 * because they are read when the listener is made.
 */
#include "ServiceHttp.h"
#include "ServiceCrypto.h"

#include "ServiceSigning.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <limits>

namespace brimservice {

namespace {

THttpReply TextReply(int AStatus, const QByteArray &AText)
{
    // The braces fill the reply by position: status, content type, body, extra headers, body file,
    // and whether that file is temporary. The last one is false here, so Deliver has no file to
    // remove when the client is gone.
    return {AStatus, "text/plain; charset=utf-8", AText, {}, {}, false};
}

// A stored file, sent from disk a piece at a time.
THttpReply FileReply(const std::optional<TServedFile> &AFile, const QByteArray &AType,
                     const QList<QPair<QByteArray, QByteArray>> &AHeaders)
{
    // The services report a file they will not or cannot give as an empty optional, so the
    // different reasons look alike to the client.
    if (!AFile)
        return TextReply(404, "no such file\n");
    // The body stays empty and only the path travels with the reply. The temporary flag has to go
    // along, since Deliver uses it to delete a file nobody is left to receive.
    return {200, AType, {}, AHeaders, AFile->Path, AFile->Temporary};
}

// A file the service handed out at a one-time address: the archive types are
// ZIP, projects are plain bytes; never cached.
THttpReply StoredFileReply(const std::optional<TServedFile> &AFile, const QByteArray &AType = "application/zip")
{
    return FileReply(AFile, AType, {{"Cache-Control", "no-store"}});
}

// One fixed page. The texts are plain text, not HTML: PageHtml escapes them, so a tag written here
// would show up as characters on the page.
struct TPage
{
    // Compared with the whole request path, letter case included; "/user/policy/" with a slash at
    // the end does not find "/user/policy".
    const char *Path;
    const char *Title;
    const char *Text;
};

// The web pages the client opens. They are fixed texts: nothing of the
// request is ever written into them.
const TPage KPages[] = {
    {"/", "Brimlake service",
     "This is a Brimlake service. Point Brimlake at it to sign in, or see the administrator of this "
     "service."},
    {"/user/forgetPassword", "Forgotten password",
     "Passwords of this service are reset by its administrator (brimservice accounts set-password). "
     "Ask the person who runs it for a new password, then change it after you have logged in."},
    {"/user/policy", "Terms of Service",
     "This Brimlake service is run by your team for its members. Use it for your own projects and "
     "do not try to reach other members' data."},
    {"/user/privacy", "Privacy Policy",
     "This service keeps your e-mail address, your nickname and picture, a salted hash of your "
     "password, digests of your login tokens, counters of failed logins and which notices you have read. "
     "It keeps no password in readable form and no data about your computer."},
    {"/redirect/account", "Your account",
     "Your nickname is changed in Brimlake: open your account from the avatar button and press the "
     "pencil next to the name. The administrator of this service manages everything else."},
    {"/redirect/joinqqgroup", "Community", "Talk to the other members of your team about Brimlake."},
    {"/help/cloud", "Personal cloud",
     "Your projects can be kept on this service: press Sync in Brimlake to upload the open project or take "
     "the newer version of another computer. Publish makes a share address that shows the prototype in a "
     "browser, with a password when you set one; Cloud projects lists your projects, their revisions and "
     "their share addresses."},
    {"/team/join", "Join a team",
     "You were invited to a team of this Brimlake service. Sign in to Brimlake with your account, open "
     "\"My team\" from the start page or the main menu, paste this link and press Join."},
};

// Both texts go in through one arg call, which replaces all places in a single pass. A "%2" inside
// a title would therefore stay as it is and not be filled with the text.
QByteArray PageHtml(const TPage &APage)
{
    const QString title = QString::fromUtf8(APage.Title).toHtmlEscaped();
    const QString text = QString::fromUtf8(APage.Text).toHtmlEscaped();
    return QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>"
                          "<style>body{font-family:sans-serif;max-width:40em;margin:3em auto;color:#333}</style>"
                          "</head><body><h1>%1</h1><p>%2</p></body></html>\n")
        .arg(title, text)
        .toUtf8();
}

} // namespace

// The order in which the header declares the members decides the order of construction, not the
// order written here. The services handed to others (FTeams, FCloud, FTeamProjects) belong ahead
// of those that receive them.
TServiceHttpServer::TServiceHttpServer(TServiceCore &ACore, QObject *AParent) : QObject(AParent), FCore(ACore), FTemplates(ACore), FTeams(ACore), FFeedback(ACore), FHandoff(ACore), FCloud(ACore), FDesign(ACore), FStyles(ACore, FTeams), FUserLibs(ACore, FTeams), FTeamProjects(ACore, FTeams, FCloud), FArticles(ACore), FSharePackages(ACore, FCloud, FTeamProjects)
{
}

TServiceHttpServer::~TServiceHttpServer()
{
    // Jobs capture this object and use its services. The pool is destroyed here, while all the
    // other members still exist, rather than at its place in the member order.
    FPool.reset();
}

// Only stores the settings. The listener gets them when listen creates it, so a call made later
// does not change a listener that is already running.
void TServiceHttpServer::sslSetup(const QSslConfiguration &AConfiguration)
{
    FSsl = AConfiguration;
}

// Returns the port really bound, or 0 when listening failed. With APort 0 the system chooses a
// free port, and the returned number is how the caller learns it.
quint16 TServiceHttpServer::listen(const QHostAddress &AAddress, quint16 APort)
{
    if (FSsl) {
        auto server = std::make_unique<QSslServer>();
        server->setSslConfiguration(*FSsl);
        // A client that connects but never completes the TLS handshake has sent no request yet, so
        // it gets the time limit that applies to the head of a request.
        server->setHandshakeTimeout(FLimits.HeadTimeoutMs);
        FListener = std::move(server);
    } else {
        FListener = std::make_unique<QTcpServer>();
    }
    FListener->setMaxPendingConnections(64);
    // This signal comes once a connection is in the pending queue, which with TLS means after the
    // handshake. The newConnection signal of a TLS server can come earlier, when there is no
    // socket to take yet.
    connect(FListener.get(), &QTcpServer::pendingConnectionAvailable, this, &TServiceHttpServer::OnConnection);
    if (!FListener->listen(AAddress, APort)) {
        // A failed listener is dropped at once, so FListener is set only while the server listens,
        // which OnConnection relies on.
        FListener.reset();
        return 0;
    }
    // A pool left from an earlier call is kept, so listening again does not disturb jobs that are
    // still running.
    if (!FPool) {
        // Heavy jobs take half of the threads at most: the rest, and the
        // processors they need, stay free for quick requests.
        const int threads = std::clamp(QThread::idealThreadCount(), 4, 16);
        // On 2 processors this gives 4 threads with at most 2 heavy jobs, on 12 it gives 12 and 6,
        // on 64 it gives 16 and 8. The lower bound also covers an unknown processor count, which
        // Qt reports as 1.
        FPool = std::make_unique<TWorkerPool>(threads, 2, threads / 2);
    }
    return FListener->serverPort();
}

void TServiceHttpServer::OnConnection()
{
    // One signal may stand for several waiting sockets, so the queue is emptied each time.
    while (FListener && FListener->hasPendingConnections()) {
        QTcpSocket *socket = FListener->nextPendingConnection();
        if (!socket)
            break;
        const QString peer = socket->peerAddress().toString();
        // The connection is a child of the server and calls Submit on the server's thread when a
        // request is ready. BodyLimit is handed over so that the connection can ask for the
        // allowed size by method and path.
        auto *connection = new THttpConnection(
            socket, FLimits, &TServiceHttpServer::BodyLimit,
            [this](THttpConnection *AConnection, TServiceRequest ARequest) { Submit(AConnection, std::move(ARequest)); },
            this);
        const QString network = connection->Network();
        // The connection is counted before the limits are tested, even when it is about to be
        // refused. That way the Finished handler can undo the counting in the same manner for both
        // cases.
        ++FConnections;
        const int mine = ++FConnectionsOf[peer];
        FOpenOfNetwork[network].append(connection);
        const int ours = int(FOpenOfNetwork.value(network).size());
        // Takes back exactly what was counted above. The peer and network are captured as copies,
        // so the right entries are found even when the socket no longer knows its address.
        connect(connection, &THttpConnection::Finished, this, [this, connection, peer, network] {
            --FConnections;
            // Entries that reach zero are removed; otherwise the table would grow with each
            // address that ever connected.
            if (--FConnectionsOf[peer] <= 0)
                FConnectionsOf.remove(peer);
            auto open = FOpenOfNetwork.find(network);
            // Looked up with find, because the index operator would create an empty list for a
            // network that has none.
            if (open != FOpenOfNetwork.end()) {
                open->removeAll(connection);
                if (open->isEmpty())
                    FOpenOfNetwork.erase(open);
            }
            // The handler runs inside a signal of the connection itself, so deleting it directly
            // would destroy the object while its code is still on the stack.
            connection->deleteLater();
        });
        // The newcomer is already in the counts, hence the greater-than: with a limit of 10 the
        // tenth connection passes and the eleventh is refused. MakeRoomFor stands last because it
        // closes somebody else's connection, which must not happen for a newcomer that breaks its
        // own limits anyway.
        if (mine > FLimits.MaxConnectionsPerAddress || ours > FLimits.MaxConnectionsPerNetwork
            || (FConnections > FLimits.MaxConnections && !MakeRoomFor(network)))
            connection->RefuseBusy();
    }
}

// Returns true after dropping one connection of another network, and false when the newcomer
// itself has to be refused. It is called once the newcomer is in FOpenOfNetwork, so its own
// network's count includes it.
bool TServiceHttpServer::MakeRoomFor(const QString &ANetwork)
{
    // The places are shared out by network: a newcomer takes one from the
    // network holding the most, so that clients spread over a few networks
    // never keep everyone else out.
    const qsizetype ours = FOpenOfNetwork.value(ANetwork).size();
    QString widest;
    // Starting from the newcomer's own count means that only a network holding strictly more can
    // lose a place. With 3 connections here and 5 elsewhere the other network gives one up; with 3
    // and 3 nobody is dropped, so equal networks do not push each other out in turn.
    qsizetype most = ours;
    for (auto it = FOpenOfNetwork.cbegin(); it != FOpenOfNetwork.cend(); ++it)
        if (it.value().size() > most) {
            widest = it.key();
            most = it.value().size();
        }
    if (widest.isEmpty())
        return false;
    // Its oldest connection that waits for the least.
    THttpConnection *victim = nullptr;
    // The lowest rank of zero or more wins, and a negative one means the connection may not be
    // dropped. Connections are appended as they arrive and the comparison is strict, so the oldest
    // is kept among equals.
    int rank = std::numeric_limits<int>::max();
    for (const QPointer<THttpConnection> &c : FOpenOfNetwork.value(widest)) {
        // The list holds guarded pointers, and one whose connection is already deleted reads as
        // null; it is given -1 and so passed over.
        const int r = c ? c->DropRank() : -1;
        if (r >= 0 && r < rank) {
            victim = c;
            rank = r;
        }
    }
    if (!victim)
        return false;
    // Dropped only after the search, because a connection that finishes changes FOpenOfNetwork
    // through the handler set in OnConnection.
    victim->Drop();
    return true;
}

// Chooses the queue in Submit from the path, the method and the spool alone, since the form has
// not been read at that point.
bool TServiceHttpServer::IsHeavy(const TServiceRequest &ARequest)
{
    // A spooled body is an upload of some size, whatever its address.
    if (ARequest.BodySpool)
        return true;
    // Cuts off the version: "/v7/user/login" gives "/user/login". Api gets its endpoint in the
    // same form, so the names in the set below are written without the version.
    static const QRegularExpression api(QStringLiteral("^/v[67](/.+)$"));
    const QRegularExpressionMatch m = api.match(ARequest.Path);
    // Outside the API, the posted password form is what counts as heavy without a spool, since it
    // can end in ResetPassword. A small body for another page address is handled as a quick
    // request.
    if (!m.hasMatch())
        return ARequest.Method == "POST" && ARequest.Path == QLatin1String("/user/forgetPassword");
    // Password hashing, and the requests that read or build archives.
    static const QSet<QString> heavy = {
        QStringLiteral("/user/login"),           QStringLiteral("/user/register"),
        QStringLiteral("/user/resetpassword"),
        QStringLiteral("/team/createmember"),    QStringLiteral("/team/updatemember"),
        QStringLiteral("/sync/preSync"),         QStringLiteral("/sync/push"),
        QStringLiteral("/sync/pull"),            QStringLiteral("/sync/download"),
        QStringLiteral("/sync/sharepackage"),    QStringLiteral("/coprojectsync/sharepackage"),
        QStringLiteral("/coprojectsync/check"),  QStringLiteral("/coprojectsync/pull"),
        QStringLiteral("/coprojectsync/merge"),  QStringLiteral("/coprojectsync/push"),
        QStringLiteral("/coprojectsync/download"), QStringLiteral("/coprojectsync/fetch"),
        QStringLiteral("/template/upload"),      QStringLiteral("/lib/upload"),
        QStringLiteral("/lib/patch"),            QStringLiteral("/lib/sync"),
        QStringLiteral("/lib/download"),         QStringLiteral("/style/upload"),
        QStringLiteral("/style/patch"),          QStringLiteral("/style/sync"),
        QStringLiteral("/style/download"),       QStringLiteral("/upload/image"),
        QStringLiteral("/user/setavatar"),       QStringLiteral("/feedback/submit")};
    // The whole endpoint must match, letter case included. An endpoint that is not in the set runs
    // as a quick job, so a new one that hashes passwords or works on archives has to be added
    // above.
    return heavy.contains(m.captured(1));
}

// Turns a request into a job for the pool. Everything the job needs from the connection is taken
// here on the server's thread; the job itself keeps the number, a copy of the limits and the
// request.
void TServiceHttpServer::Submit(THttpConnection *AConnection, TServiceRequest ARequest)
{
    // The worker carries this number in place of the connection, which may be closed and deleted
    // while the job waits. Deliver finds out from FWaiting whether it is still there.
    const quint64 id = ++FNextRequest;
    FWaiting.insert(id, AConnection);
    const THttpLimits limits = FLimits;
    // Has to be decided before the request is moved into the job below, after which ARequest no
    // longer holds its path or headers.
    const bool heavy = IsHeavy(ARequest);
    // The account a heavy job counts for: its login token, as the headers
    // carry it (the form is read on the worker). Digested, so that no token
    // is kept in the clear longer than the request.
    QString account;
    if (heavy) {
        const QByteArray auth = ARequest.Header("Authorization").trimmed();
        // "Bearer abc" is longer than 7 characters, begins with "bearer " in any letter case and
        // gives "abc". A bare "Bearer" has 6 characters, so the Token header is read in its place.
        QByteArray token = auth.size() > 7 && auth.left(7).toLower() == "bearer " ? auth.mid(7).trimmed()
                                                                                   : ARequest.Header("Token").trimmed();
        // Without a token the account stays empty rather than becoming the digest of an empty
        // text.
        if (!token.isEmpty())
            account = TokenDigest(QString::fromLatin1(token));
    }
    // The lambda is mutable because ParseForm fills in the request and the job empties it at the
    // end.
    auto job = [this, id, limits, request = std::move(ARequest)]() mutable {
        THttpReply reply;
        // The form is read before the records are touched.
        if (!THttpConnection::ParseForm(request, limits)) {
            reply = TextReply(413, "The form fields are too large.\n");
        } else {
            // The hold lives in this block alone: a slow form is parsed before the lock is taken,
            // and the lock is released before the request is cleared and the reply queued.
            TServiceLock::THold hold;
            reply = Answer(request);
        }
        request = TServiceRequest(); // the body's spool goes now
        // FWaiting and the connections belong to the server's thread, so the reply is posted to
        // that thread's event loop and not delivered from the worker.
        QMetaObject::invokeMethod(this, [this, id, reply] { Deliver(id, reply); }, Qt::QueuedConnection);
    };
    // Both queues are told the network. The heavy one also gets the account digest, so that jobs
    // of one login token can be recognised across addresses.
    if (heavy)
        FPool->SubmitHeavy(AConnection->Network(), account, std::move(job));
    else
        FPool->Submit(AConnection->Network(), std::move(job));
}

// Runs on the server's thread for each finished job. Taking the entry out of FWaiting means that a
// number is answered once and the table does not keep finished requests.
void TServiceHttpServer::Deliver(quint64 AId, const THttpReply &AReply)
{
    const QPointer<THttpConnection> connection = FWaiting.take(AId);
    // A null pointer means the client went away while the job ran. The reply is then discarded,
    // and a temporary body file is deleted here because no connection is left to send it.
    if (connection)
        connection->Reply(AReply);
    else if (AReply.BodyFileIsTemporary)
        QFile::remove(AReply.BodyFile);
}

// Keeps one request on one log line by escaping control characters and Unicode line breaks. A line
// feed becomes \x0a and U+2028 becomes \x2028. The backslash is escaped too, as \x5c, so a path
// that literally contains "\x0a" cannot be mistaken for an escaped line feed.
QString TServiceHttpServer::LogText(const QString &AText)
{
    QString out;
    out.reserve(AText.size());
    for (const QChar c : AText) {
        // Codes up to FF are written with two digits and higher ones with four, filled up with
        // zeros.
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line
            || c.category() == QChar::Separator_Paragraph || c == QLatin1Char('\\'))
            out += QStringLiteral("\\x%1").arg(c.unicode(), c.unicode() > 0xFF ? 4 : 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

// The largest body in bytes for a path. The path is enough to decide: a GET and a POST to the same
// address share one limit.
qint64 TServiceHttpServer::BodyLimit(const QByteArray &AMethod, const QString &APath)
{
    Q_UNUSED(AMethod);
    constexpr qint64 MB = 1024 * 1024;
    static const QRegularExpression api(QStringLiteral("^/v[67](/.+)$"));
    const QRegularExpressionMatch m = api.match(APath);
    // For the handoff API the 72 MB are its own MaxUploadBytes of 64 MB and 8 MB of room around
    // the file. Other addresses outside the API take short forms at most, so 64 KB is enough for
    // them.
    if (!m.hasMatch()) {
        // Design-handoff and design-system uploads; every page and form else.
        if (APath.startsWith(QLatin1String("/handoff/api/")) || APath.startsWith(QLatin1String("/design/")))
            return 72 * MB;
        return 64 * 1024;
    }
    const QString endpoint = m.captured(1);
    // Project files with their multipart framing.
    static const QStringList projects = {QStringLiteral("/sync/push"), QStringLiteral("/coprojectsync/push"),
                                         QStringLiteral("/coprojectsync/merge")};
    // The limit for the patch itself is set by the cloud service. The 8 MB on top let a patch of
    // exactly that size arrive together with its form fields.
    if (projects.contains(endpoint))
        return TCloudService::MaxPatchBytes + 8 * MB;
    static const QStringList archives = {
        QStringLiteral("/sync/sharepackage"), QStringLiteral("/coprojectsync/sharepackage"),
        QStringLiteral("/template/upload"), QStringLiteral("/lib/upload"),  QStringLiteral("/lib/patch"),
        QStringLiteral("/style/upload"),    QStringLiteral("/style/patch"), QStringLiteral("/style/sync"),
        QStringLiteral("/coprojectsync/check")};
    if (archives.contains(endpoint))
        return 72 * MB;
    // Indexes, manifests, pictures and feedback attachments.
    return 16 * MB;
}

// Bundles what the services may know about the caller. The public base is the server's own setting
// and not the Host header, so a request cannot choose the base passed on here.
TClientInfo TServiceHttpServer::ClientOf(const TServiceRequest &ARequest) const
{
    TClientInfo client;
    client.Address = ARequest.PeerAddress;
    client.PublicBase = FPublicBase;
    return client;
}

// The reply form with the payload in a field of its own. The HTTP status is 200 for failures too;
// clients read the outcome from "code". Signing is the last step, so later changes to the fields
// would not fit the signature.
THttpReply TServiceHttpServer::Envelope(const TServiceResult &AResult) const
{
    const QJsonObject reply = SignReply(
        QJsonObject{{"code", AResult.Code}, {"payload", AResult.Payload}, {"message", AResult.Message}},
        FCore.Settings().SignSecret);
    return {200, "application/json; charset=utf-8", QJsonDocument(reply).toJson(QJsonDocument::Compact), {}};
}

// Puts the payload's own fields beside the code and message: a payload with the field "id" gives
// an object with "id", "code" and "message". A payload that is no object counts as empty, which
// leaves just the last two.
THttpReply TServiceHttpServer::TopLevelEnvelope(const TServiceResult &AResult) const
{
    QJsonObject reply = AResult.Payload.toObject();
    // Inserted after the payload is copied, so these values replace payload fields of the same
    // name.
    reply.insert("code", AResult.Code);
    reply.insert("message", AResult.Message);
    reply = SignReply(reply, FCore.Settings().SignSecret);
    return {200, "application/json; charset=utf-8", QJsonDocument(reply).toJson(QJsonDocument::Compact), {}};
}

// A POST is checked by its form fields, any other method by its query. This needs the parsed form,
// which is why it happens on the worker and not in Submit.
bool TServiceHttpServer::SignatureMatches(const TServiceRequest &ARequest) const
{
    const TParamList &params = ARequest.Method == "POST" ? ARequest.Form : ARequest.Query;
    QString sign;
    // Holds the parameters in the order they arrived, without "sign", since a signature cannot be
    // part of the text it signs. If "sign" is sent twice, the last one counts.
    TParamList signedParams;
    for (const auto &pair : params) {
        if (pair.first == QLatin1String("sign"))
            sign = pair.second;
        else
            signedParams.append(pair);
    }
    // Only requests that carry a signature are checked.
    if (sign.isEmpty())
        return true;
    // The signature is accepted in upper or lower case.
    return sign.compare(SignParameters(signedParams, FCore.Settings().SignSecret), Qt::CaseInsensitive) == 0;
}

// Goes through the endpoints from the top, and the first branch that fits wins, so a named
// endpoint comes before a service asked through Handles. A branch either leaves its result for the
// common end, which wraps it with Envelope, or returns by itself. One that returns by itself must
// set ACode first, or the log line shows 0.
THttpReply TServiceHttpServer::Api(const QString &AEndpoint, const TServiceRequest &ARequest, int &ACode)
{
    const TClientInfo client = ClientOf(ARequest);
    const QString token = ARequest.Token();
    TServiceResult result;
    if (!SignatureMatches(ARequest)) {
        // A wrong signature is an ordinary failed result, sent in a signed envelope with status
        // 200 like the others.
        result = TServiceResult::Fail(scFailed, QStringLiteral("The request signature is wrong."));
    } else if (AEndpoint == QLatin1String("/user/register")) {
        result = FCore.Register(ARequest.Value(QStringLiteral("email")), ARequest.Value(QStringLiteral("password")),
                                ARequest.Value(QStringLiteral("name")), ARequest.Value(QStringLiteral("experience")),
                                ARequest.Value(QStringLiteral("profession")), client,
                                ARequest.Value(QStringLiteral("code")));
    } else if (AEndpoint == QLatin1String("/user/login")) {
        // The login name is taken from "email", or from "account" when "email" is missing or
        // empty.
        QString email = ARequest.Value(QStringLiteral("email"));
        if (email.isEmpty())
            email = ARequest.Value(QStringLiteral("account"));
        result = FCore.Login(email, ARequest.Value(QStringLiteral("password")), token, client);
    } else if (AEndpoint == QLatin1String("/user/userinfo")) {
        result = FCore.UserInfo(token, client);
    } else if (AEndpoint == QLatin1String("/user/setname")) {
        result = FCore.SetName(token, ARequest.Value(QStringLiteral("name")), client);
    } else if (AEndpoint == QLatin1String("/user/setavatar")) {
        result = FCore.SetAvatar(token, ARequest.Files.value(QStringLiteral("file")), client);
    } else if (AEndpoint == QLatin1String("/user/logout")) {
        result = FCore.Logout(token);
    } else if (AEndpoint == QLatin1String("/message/all")) {
        result = FCore.AllNotices(token, client);
    } else if (AEndpoint == QLatin1String("/message/setreaded")) {
        result = FCore.SetNoticeRead(token, ARequest.Value(QStringLiteral("messageID")));
    } else if (AEndpoint == QLatin1String("/template/categories")) {
        result = FTemplates.Categories(ARequest.Value(QStringLiteral("type")));
    } else if (AEndpoint == QLatin1String("/template/samples")) {
        result = FTemplates.List(QStringLiteral("sample"), client);
    } else if (AEndpoint == QLatin1String("/template/templates")) {
        result = FTemplates.List(QStringLiteral("template"), client);
    } else if (AEndpoint == QLatin1String("/samplepage/pages")) {
        // A missing number or one that cannot be read becomes 0, and Pages has to deal with that.
        result = FTemplates.Pages(ARequest.Value(QStringLiteral("index")).toInt(),
                                  ARequest.Value(QStringLiteral("size")).toInt(), client);
    } else if (AEndpoint == QLatin1String("/template/download")) {
        result = FTemplates.Download(ARequest.Value(QStringLiteral("id")), false, client);
    } else if (AEndpoint == QLatin1String("/samplepage/download")) {
        result = FTemplates.Download(ARequest.Value(QStringLiteral("id")), true, client);
    } else if (AEndpoint == QLatin1String("/template/upload")) {
        result = FTemplates.Upload(token, ARequest.Form, ARequest.Files.value(QStringLiteral("file")), client);
    } else if (TSharePackageService::Handles(AEndpoint)) {
        // Asked ahead of the team and cloud services, because the share package endpoints begin
        // with "/sync/" and "/coprojectsync/" like theirs.
        result = FSharePackages.Upload(AEndpoint, ARequest, client);
        ACode = result.Code;
        return TopLevelEnvelope(result);
    } else if (TTeamProjectService::Handles(AEndpoint)
               || (AEndpoint == QLatin1String("/project/reviewnotify")
                   && FTeamProjects.IsProject(ARequest.Value(QStringLiteral("id")).trimmed()))) {
        // "/project/reviewnotify" comes here only when its id names a team project; for other ids
        // the search goes on to the services below.
        result = FTeamProjects.Answer(AEndpoint, ARequest, client);
        ACode = result.Code;
        // The share packages are told only after a removal that succeeded, so a refused one leaves
        // the published prototype alone. The first argument is true for team projects and false
        // for those of the personal cloud.
        if (result.Code == scOk && AEndpoint == QLatin1String("/coprojectsync/remove"))
            FSharePackages.ProjectRemoved(true, ARequest.Value(QStringLiteral("id")).trimmed());
        if (TTeamProjectService::IsTopLevelReply(AEndpoint))
            return TopLevelEnvelope(result);
        // A refused upload says so with its status too, the envelope in the
        // body telling why.
        if (result.Code == scTeamRefused && TTeamProjectService::IsUpload(AEndpoint)) {
            // Only the HTTP status changes. The signed body stays as Envelope made it, so a client
            // that reads "code" is served as before.
            THttpReply refused = Envelope(result);
            refused.Status = 403;
            return refused;
        }
    } else if (TUserLibService::Handles(AEndpoint)) {
        result = FUserLibs.Answer(AEndpoint, ARequest, client);
        ACode = result.Code;
        return TopLevelEnvelope(result);
    } else if (TCloudService::Handles(AEndpoint)) {
        result = FCloud.Answer(AEndpoint, ARequest, client);
        ACode = result.Code;
        // The counterpart of the team removal above. This endpoint names its project in "ID", in
        // capitals.
        if (result.Code == scOk && AEndpoint == QLatin1String("/sync/delete"))
            FSharePackages.ProjectRemoved(false, ARequest.Value(QStringLiteral("ID")));
        return TopLevelEnvelope(result);
    } else if (TStyleService::Handles(AEndpoint)) {
        result = FStyles.Answer(AEndpoint, ARequest, client);
        ACode = result.Code;
        return TopLevelEnvelope(result);
    } else if (AEndpoint == QLatin1String("/user/sendcode")) {
        // Registration codes go by e-mail, when the service sends e-mail.
        const QString email = ARequest.Value(QStringLiteral("email"));
        if (!email.isEmpty() && FCore.SendsMail()) {
            result = FCore.SendRegisterCode(email, client);
            // This endpoint reports a sent code as plain success, whereas "/user/resetpassword"
            // passes on the code that SendResetCode returned.
            if (result.Code == scCodeSent)
                result.Code = scOk;
        } else {
            // Reached when no e-mail address was given and also when the service sends no mail.
            result = TServiceResult::Fail(scFailed, QStringLiteral("This service sends no text messages."));
        }
    } else if (AEndpoint == QLatin1String("/user/resetpassword")) {
        const QString email = ARequest.Value(QStringLiteral("email"));
        const QString code = ARequest.Value(QStringLiteral("code"));
        // One endpoint serves both steps: without a code it asks for one to be mailed, with a code
        // it sets the new password.
        result = code.isEmpty() ? FCore.SendResetCode(email, client)
                                : FCore.ResetPassword(email, code, ARequest.Value(QStringLiteral("password")), client);
    } else if (AEndpoint == QLatin1String("/feedback/submit")) {
        result = FFeedback.Submit(token, ARequest);
    } else if (AEndpoint == QLatin1String("/feedback/error")) {
        result = FFeedback.ErrorReport(ARequest);
    } else if (AEndpoint == QLatin1String("/software/checkNewerVersionForBrimupV2")) {
        // Without a data folder the path stays empty; adding the file name regardless would point
        // to "/release.json" at the root of the disk.
        result = FFeedback.CheckNewerVersion(
            FDataFolder.isEmpty() ? QString() : FDataFolder + QStringLiteral("/release.json"), ARequest);
        FReleases.AddDownload(FDataFolder, result, ARequest.Value(QStringLiteral("platform")),
                              ARequest.Value(QStringLiteral("version")), client);
    } else if (AEndpoint == QLatin1String("/article/random")) {
        result = FArticles.Random(token, client);
    } else if (AEndpoint == QLatin1String("/test/proxy")) {
        result = TServiceResult();
    } else if (TTeamService::Handles(AEndpoint)) {
        result = FTeams.Answer(AEndpoint, ARequest, client);
    } else {
        // An unknown endpoint is answered with a real 404 in plain text, without envelope or
        // signature. The code is set for the log.
        ACode = 404;
        return TextReply(404, "no such endpoint\n");
    }
    // The account replies carry the account's team, when it has one.
    if (result.Code == scOk && result.Payload.isObject()
        && (AEndpoint == QLatin1String("/user/userinfo") || AEndpoint == QLatin1String("/user/login"))) {
        // The JSON objects are copies, so the changed user has to be put back into the payload and
        // the payload into the result. This comes before Envelope, so the team fields are there
        // when the reply is signed.
        QJsonObject payload = result.Payload.toObject();
        QJsonObject user = payload.value(QStringLiteral("user")).toObject();
        if (!user.isEmpty()) {
            FTeams.AddUserTeamFields(user.value(QStringLiteral("id")).toInteger(), user, payload);
            payload.insert(QStringLiteral("user"), user);
            result.Payload = payload;
        }
    }
    ACode = result.Code;
    return Envelope(result);
}

// Serves stored files by key. The store is asked only after the key fits one of the patterns,
// which allow fixed folders and names of hexadecimal digits; a key with ".." or another folder
// ends as 404.
THttpReply TServiceHttpServer::File(const QString &AKey) const
{
    static const QRegularExpression pattern(QStringLiteral("^(avatars|notices|articles)/[0-9a-f]{24}(-thumb)?\\.png$"));
    static const QRegularExpression templateFile(QStringLiteral("^templates/[0-9a-f]{24}\\.(bl|bx)$"));
    static const QRegularExpression templateThumb(QStringLiteral("^templates/[0-9a-f]{24}-thumb\\.png$"));
    // Pictures may be kept by browsers and proxies for 86400 seconds, which is one day.
    if (templateThumb.match(AKey).hasMatch())
        return FileReply(FCore.Files().Served(AKey), "image/png", {{"Cache-Control", "public, max-age=86400"}});
    // Template files go out as plain bytes and without a cache rule, unlike the pictures.
    if (templateFile.match(AKey).hasMatch())
        return FileReply(FCore.Files().Served(AKey), "application/octet-stream", {});
    // Published pictures (the HTML package's browser icon): the address the
    // upload answered with.
    static const QRegularExpression cloudImage(QStringLiteral("^cloudimages/[0-9a-f]{32}\\.(png|jpg|gif|bmp|ico)$"));
    // These names have 32 digits where the others have 24. The captured extension selects the
    // content type, so an extension added to the pattern needs an entry in the table too, or the
    // type is sent empty.
    if (const QRegularExpressionMatch image = cloudImage.match(AKey); image.hasMatch()) {
        static const QHash<QString, QByteArray> types{{QStringLiteral("png"), "image/png"},
                                                      {QStringLiteral("jpg"), "image/jpeg"},
                                                      {QStringLiteral("gif"), "image/gif"},
                                                      {QStringLiteral("bmp"), "image/bmp"},
                                                      {QStringLiteral("ico"), "image/x-icon"}};
        return FileReply(FCore.Files().Served(AKey), types.value(image.captured(1)),
                         {{"Cache-Control", "public, max-age=86400"}});
    }
    if (!pattern.match(AKey).hasMatch())
        return TextReply(404, "no such file\n");
    return FileReply(FCore.Files().Served(AKey), "image/png", {{"Cache-Control", "public, max-age=86400"}});
}

// The last resort of Answer: what no other route took is either one of the fixed pages or a 404.
// The policy header allows the inline style block of PageHtml and nothing else.
THttpReply TServiceHttpServer::Page(const QString &APath) const
{
    for (const TPage &page : KPages)
        if (APath == QLatin1String(page.Path))
            return {200,
                    "text/html; charset=utf-8",
                    PageHtml(page),
                    {{"Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'"}}};
    return TextReply(404, "no such page\n");
}

// One address for showing and for working: a GET gives the two forms with an empty status line,
// and a POST does its step and shows the same page with the outcome.
THttpReply TServiceHttpServer::ForgotPasswordPage(const TServiceRequest &ARequest)
{
    // Only fixed texts are written into the page, never what was sent.
    QString status;
    if (ARequest.Method == "POST") {
        const TClientInfo client = ClientOf(ARequest);
        const QString step = ARequest.Value(QStringLiteral("step"));
        const QString email = ARequest.Value(QStringLiteral("email"));
        // The hidden field tells which form was sent. Any value other than "code" is handled as
        // the second form.
        if (step == QLatin1String("code")) {
            status = FCore.SendResetCode(email, client).Message;
        } else if (ARequest.Value(QStringLiteral("password")) != ARequest.Value(QStringLiteral("confirm"))) {
            // The two entries are compared before ResetPassword is called, so a typing mistake
            // does not reach the account at all.
            status = QStringLiteral("Passwords do not match");
        } else {
            status = FCore.ResetPassword(email, ARequest.Value(QStringLiteral("code")),
                                         ARequest.Value(QStringLiteral("password")), client)
                         .Message;
        }
    }
    const QString html = QStringLiteral(
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Forgotten password</title>"
        "<style>body{font-family:sans-serif;max-width:40em;margin:3em auto;color:#333}"
        "label{display:block;margin:.5em 0}.status{font-weight:bold}</style></head><body>"
        "<h1>Forgotten password</h1><p class=\"status\" id=\"status\">%1</p>"
        "<h2>1. Ask for a code</h2>"
        "<form method=\"post\" id=\"ask\"><input type=\"hidden\" name=\"step\" value=\"code\">"
        "<label>E-mail <input name=\"email\" type=\"email\" required></label>"
        "<button type=\"submit\">Send me a code</button></form>"
        "<h2>2. Set a new password</h2>"
        "<form method=\"post\" id=\"reset\"><input type=\"hidden\" name=\"step\" value=\"password\">"
        "<label>E-mail <input name=\"email\" type=\"email\" required></label>"
        "<label>Code <input name=\"code\" autocomplete=\"one-time-code\" required></label>"
        "<label>New password <input name=\"password\" type=\"password\" minlength=\"6\" required></label>"
        "<label>Confirm password <input name=\"confirm\" type=\"password\" minlength=\"6\" required></label>"
        "<button type=\"submit\">Set the new password</button></form></body></html>\n")
                             .arg(status.toHtmlEscaped());
    // Form targets are not covered by default-src, so form-action is named separately and lets the
    // forms post to this service only.
    return {200,
            "text/html; charset=utf-8",
            html.toUtf8(),
            {{"Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'"},
             {"Cache-Control", "no-store"}}};
}

// Handles three kinds of address: the key alone, the key with "/download", and the key followed by
// a longer path into the published files. A posted password opens a protected share for that one
// request; nothing is remembered, so a download has to send it again.
THttpReply TServiceHttpServer::CloudShare(const QString &ARest, const TServiceRequest &ARequest)
{
    // "<key>/<token>/<member>": the published prototype.
    if (const qsizetype slash = ARest.indexOf(QLatin1Char('/')); slash > 0 && ARest.mid(slash + 1) != QLatin1String("download"))
        return FSharePackages.Member(ARest.left(slash), ARest.mid(slash + 1), ClientOf(ARequest));
    // "abc/download" gives the key "abc": the 9 characters of "/download" are cut off.
    const bool download = ARest.endsWith(QLatin1String("/download"));
    const QString key = download ? ARest.chopped(9) : ARest;
    std::optional<TCloudService::TShareInfo> info = FCloud.Share(key);
    // The key is looked up in the personal cloud first and then among the team projects. Which of
    // them knew it must be kept, because the download below takes the file from the same service.
    const bool team = !info;
    if (team)
        info = FTeamProjects.Share(key);
    if (!info)
        return TextReply(404, "no such project\n");
    // Read from the form only, so a password in the address is ignored. With several fields of
    // that name the last one counts.
    QString given;
    for (const auto &[name, value] : ARequest.Form)
        if (name == QLatin1String("password"))
            given = value;
    // The address contains the share key, so the browser is told not to pass it on as referrer.
    const QList<QPair<QByteArray, QByteArray>> headers = {
        {"Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'"},
        {"Cache-Control", "no-store"},
        {"Referrer-Policy", "no-referrer"}};
    // Wrong share passwords slow down like failed logins, per share and per address.
    const bool tries = !info->Password.isEmpty() && ARequest.Method == "POST";
    const QString shareSubject = QStringLiteral("share:") + key;
    // Only a POST to a protected share counts as a try; opening the page costs nothing.
    const qint64 wait = tries ? FCore.WaitOfPeer({shareSubject}, QStringLiteral("share-address"), ARequest.PeerAddress) : 0;
    bool open = info->Password.isEmpty();
    // During a wait the password is not even compared, so the right one is refused as well until
    // the time is over.
    if (tries && wait == 0) {
        open = ConstantTimeEquals(given.toUtf8(), info->Password.toUtf8());
        if (open) {
            // Clears the count of this share but not that of the address, so knowing one password
            // does not wipe out wrong tries made at other shares.
            FCore.ClearTries(shareSubject);
        } else {
            // With FreeFailures at 5, the share is counted with 5 free tries and the address with
            // 20.
            FCore.CountTry(shareSubject, FCore.Settings().FreeFailures);
            FCore.CountPeerTry(QStringLiteral("share-address"), ARequest.PeerAddress, FCore.Settings().FreeFailures * 4);
        }
    }
    // A download that is not open falls through to the password form below.
    if (download && open)
        return FileReply(team ? FTeamProjects.ServedProjectFile(info->ProjectId, info->Version)
                              : FCloud.VersionFile(info->AccountId, info->ProjectId, info->Version),
                         "application/octet-stream",
                         {{"Content-Disposition", "attachment; filename=\"project.bl\""}, {"Cache-Control", "no-store"}});
    // A published prototype opens at once, or once the password was typed.
    if (open && !download)
        if (const std::optional<QString> entry = FSharePackages.EntryPath(key))
            return {303, "text/plain; charset=utf-8", "see the prototype\n", {{"Location", entry->toUtf8()},
                                                                               {"Cache-Control", "no-store"},
                                                                               {"Referrer-Policy", "no-referrer"}}};
    // What is left here is a share that is still closed, or an open one without a published
    // prototype. An open download and a published prototype have been answered above.
    const QString title = info->Title.toHtmlEscaped();
    QString body;
    if (!open) {
        // The form posts to the share itself, without "/download", so someone who wanted the file
        // sees the share's page first. The message depends on the case: a wait in force, a wrong
        // password, or none on a first visit.
        body = QStringLiteral("<h1>%1</h1><p>This prototype is protected by a password.</p>"
                              "%2<form method=\"post\" action=\"/share/%3\"><input type=\"password\" name=\"password\""
                              " autofocus> <button type=\"submit\">View</button></form>")
                   .arg(title,
                        wait > 0 ? QStringLiteral("<p class=\"error\">Too many wrong passwords. %1</p>")
                                       .arg(TServiceCore::TryAgainText(wait).toHtmlEscaped())
                        : ARequest.Method == "POST" ? QStringLiteral("<p class=\"error\">Wrong password.</p>")
                                                    : QString(),
                        key);
    } else {
        // The download form carries the password the visitor has just typed.
        body = QStringLiteral("<h1>%1</h1><p class=\"pages\">%2 pages</p>"
                              "<form method=\"post\" action=\"/share/%3/download\">%4<button type=\"submit\">"
                              "Download the project</button></form>")
                   .arg(title)
                   .arg(info->PageCount)
                   .arg(key,
                        info->Password.isEmpty() ? QString()
                                                 : QStringLiteral("<input type=\"hidden\" name=\"password\" value=\"%1\">")
                                                       .arg(given.toHtmlEscaped()));
    }
    // Title and body are filled in together in one pass. The body can contain the typed password,
    // and a "%1" in it must stay as typed.
    const QString html = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>"
                                        "<style>body{font-family:sans-serif;margin:40px}.error{color:#c00}</style>"
                                        "</head><body>%2</body></html>")
                             .arg(title, body);
    // 200 for an open share, 429 while the visitor has to wait, and 401 when the password is
    // missing or wrong, which includes the first visit to a protected share.
    return {open ? 200 : wait > 0 ? 429 : 401, "text/html; charset=utf-8", html.toUtf8(), headers};
}

// The page for one template. Name, description and author are escaped because they come from the
// record and may contain HTML characters; width and height are numbers and need none of that.
THttpReply TServiceHttpServer::TemplateView(const QString &AId)
{
    const std::optional<TTemplateRecord> r = FTemplates.Record(AId);
    if (!r)
        return TextReply(404, "no such template\n");
    const QString title = r->Name.toHtmlEscaped();
    const QString html = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>"
                                        "<style>body{font-family:sans-serif;max-width:40em;margin:3em auto;color:#333}"
                                        "</style></head><body><h1>%1</h1><p>%2</p><p>%3 &middot; %4 x %5</p>"
                                        "</body></html>\n")
                             .arg(title, r->Description.toHtmlEscaped(), r->AuthorName.toHtmlEscaped())
                             .arg(r->Width)
                             .arg(r->Height);
    return {200,
            "text/html; charset=utf-8",
            html.toUtf8(),
            {{"Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'"}}};
}

THttpReply TServiceHttpServer::Design(const TServiceRequest &ARequest, int &ACode)
{
    // "/design/" has 8 characters, so "/design/files/x" gives "files/x", and a further 6 are cut
    // off to get "x".
    const QString rest = ARequest.Path.mid(8);
    // Files take the query along, which FileFor uses to decide about the request. ACode keeps the
    // value the caller gave it, since a file has no service code.
    if (rest.startsWith(QLatin1String("files/"))) {
        // An uploaded SVG may carry scripts: opened as a page it runs none
        // and loads nothing.
        return FileReply(FDesign.FileFor(rest.mid(6), ARequest.Query), TDesignService::ContentTypeOf(rest).toLatin1(),
                         {{"Content-Security-Policy", "default-src 'none'"}});
    }
    const TServiceResult result = FDesign.Answer(rest, ARequest, ClientOf(ARequest));
    ACode = result.Code;
    return Envelope(result);
}

// Picks the handler by path and adds what all replies share. It runs on a worker while the job
// holds the service lock, so time spent here delays other requests that need the lock.
THttpReply TServiceHttpServer::Answer(const TServiceRequest &ARequest)
{
    static const QRegularExpression api(QStringLiteral("^/v[67](/.+)$"));
    const QRegularExpressionMatch m = api.match(ARequest.Path);
    // Stays 0 for routes that have no service code, such as files and pages.
    int code = 0;
    THttpReply reply;
    if (m.hasMatch()) {
        reply = Api(m.captured(1), ARequest, code);
    } else if (ARequest.Path.startsWith(QLatin1String("/handoff/api/"))) {
        // The number given to mid is the length of the prefix, here 13 for "/handoff/api/". The
        // same holds for the routes below, so a changed prefix needs its number changed as well.
        const TServiceResult result = FHandoff.Call(ARequest.Path.mid(13), ARequest);
        code = result.Code;
        reply = Envelope(result);
    } else if (ARequest.Path == QLatin1String("/handoff/gotomyapps")) {
        // A missing parameter stays empty and is passed to the page as such; of a repeated one the
        // last counts.
        QString appId, viewCode;
        for (const auto &[name, value] : ARequest.Query) {
            if (name == QLatin1String("appID"))
                appId = value;
            else if (name == QLatin1String("code"))
                viewCode = value;
        }
        reply = {200,
                 "text/html; charset=utf-8",
                 FHandoff.Page(appId, viewCode),
                 {{"Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'"},
                  {"Cache-Control", "no-store"}}};
    } else if (ARequest.Path.startsWith(QLatin1String("/design/"))) {
        reply = Design(ARequest, code);
    } else if (ARequest.Path.startsWith(QLatin1String("/files/"))) {
        reply = File(ARequest.Path.mid(7));
    } else if (ARequest.Path.startsWith(QLatin1String("/cloudpatch/"))) {
        reply = StoredFileReply(FCloud.PatchFile(ARequest.Path.mid(12)));
    } else if (ARequest.Path.startsWith(QLatin1String("/stylefile/"))) {
        reply = StoredFileReply(FStyles.DownloadFile(ARequest.Path.mid(11)));
    } else if (ARequest.Path.startsWith(QLatin1String("/clouddownload/"))) {
        reply = StoredFileReply(FCloud.DownloadFile(ARequest.Path.mid(15)), "application/octet-stream");
    } else if (ARequest.Path.startsWith(QLatin1String("/share/"))) {
        reply = CloudShare(ARequest.Path.mid(7), ARequest);
    } else if (ARequest.Path.startsWith(QLatin1String("/release/"))) {
        reply = TReleaseService::File(FDataFolder, ARequest.Path.mid(9));
    } else if (ARequest.Path.startsWith(QLatin1String("/teamfiles/"))) {
        reply = StoredFileReply(FTeamProjects.DownloadFile(ARequest.Path.mid(11)), "application/octet-stream");
    } else if (ARequest.Path.startsWith(QLatin1String("/libfiles/"))) {
        reply = StoredFileReply(FUserLibs.DownloadFile(ARequest.Path.mid(10)));
    } else if (ARequest.Path.startsWith(QLatin1String("/libthumb/"))) {
        const QString rest = ARequest.Path.mid(10);
        const qsizetype slash = rest.indexOf(QLatin1Char('/'));
        // "12/ab" is split into "12" and "ab". Without a slash the position is -1, for which left
        // returns the whole text, so the second part is simply empty.
        const std::optional<QByteArray> bytes =
            FUserLibs.PublicThumb(rest.left(slash), slash < 0 ? QString() : rest.mid(slash + 1));
        // Unlike the stored pictures, the thumbnail may be kept but must be asked for again before
        // it is reused, so a changed one shows up at once.
        reply = bytes ? THttpReply{200, "image/png", *bytes, {{"Cache-Control", "no-cache"}}}
                      : TextReply(404, "no such file\n");
    } else if (ARequest.Path.startsWith(QLatin1String("/libpreview/"))) {
        // The preview may load pictures from this service, which its policy has to allow in
        // addition to the inline style.
        const std::optional<QString> html = FUserLibs.PreviewHtml(ARequest.Path.mid(12));
        reply = html ? THttpReply{200,
                                  "text/html; charset=utf-8",
                                  html->toUtf8(),
                                  {{"Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; img-src 'self'"}}}
                     : TextReply(404, "no such library\n");
    } else if (ARequest.Path.startsWith(QLatin1String("/template/view/"))) {
        reply = TemplateView(ARequest.Path.mid(15));
    } else if (ARequest.Path == QLatin1String("/user/forgetPassword") && FCore.SendsMail()) {
        // Without mail no code can be sent, so the same address then falls through to the fixed
        // page that points to the administrator.
        reply = ForgotPasswordPage(ARequest);
    } else {
        reply = Page(ARequest.Path);
    }
    // Added after the routing, so it is on each reply made here, errors included. Browsers then
    // keep to the stated content type and do not guess another from the bytes of an uploaded file.
    reply.ExtraHeaders.append(qMakePair(QByteArray("X-Content-Type-Options"), QByteArray("nosniff")));
    // OnLog is called on the worker thread and has to be fit for that. The line holds method,
    // path, HTTP status, service code and address; the code is given for /v6 and /v7 and is 0
    // elsewhere. Query and form are left out, as they can carry passwords and one-time codes.
    if (OnLog)
        OnLog(QStringLiteral("%1 %2 %3 %4 %5")
                  .arg(LogText(QString::fromLatin1(ARequest.Method)), LogText(ARequest.Path))
                  .arg(reply.Status)
                  .arg(m.hasMatch() ? code : 0)
                  .arg(LogText(ARequest.PeerAddress)));
    return reply;
}

} // namespace brimservice
