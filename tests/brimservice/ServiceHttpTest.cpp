// The HTTP face of the service without sockets: both region prefixes, the
// envelope, where a token may come from, request signatures, the stored
// pictures and the fixed web pages; and the request body parsers.
#include "FileStorage.h"
#include "ServiceCore.h"
#include "ServiceHttp.h"
#include "ServiceRequest.h"
#include "ServiceSigning.h"
#include "ServiceStore.h"

#include <QJsonDocument>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace brimservice;

namespace {

// Runs the HTTP layer inside the test process. Most cases build a request by hand and hand it
// straight to Answer; one opens real sockets for the timeouts, and the last calls the body parsers
// with no server at all. Each fixture test gets its own database, file folder, core and server in
// a fresh temporary directory, so accounts and log lines do not carry over between tests. The log
// lines land in a list that the token test searches for secrets.
class ServiceHttpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        Store = TServiceStore::OpenSqlite(Dir.filePath(QStringLiteral("db")), &error);
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without a
        // store.
        ASSERT_TRUE(Store) << error.toStdString();
        Files = std::make_unique<TFolderFileStorage>(Dir.filePath(QStringLiteral("files")));
        brimservice::TServiceSettings settings = brimservice::TServiceSettings::Load(*Store);
        // PBKDF2 costs time in proportion to its rounds, so a low count keeps the tests quick. It
        // has to be set before the core is built, which takes the settings in its constructor.
        settings.Pbkdf2Iterations = 1000;
        Core = std::make_unique<TServiceCore>(*Store, *Files, settings);
        Server = std::make_unique<TServiceHttpServer>(*Core);
        Server->SetPublicBase(QStringLiteral("http://127.0.0.1:8931"));
        Server->OnLog = [this](const QString &ALine) { Log << ALine; };
    }
    // Builds a request without a socket, with the same host as the public base set in SetUp. Query
    // and body both go through Parse as URL-encoded text, so callers pass them still escaped.
    // Further headers can be appended to the result.
    TServiceRequest Request(const char *AMethod, const QString &APath, const QByteArray &AQuery = {},
                            const QByteArray &ABody = {})
    {
        TServiceRequest r;
        r.Method = AMethod;
        r.Path = APath;
        r.PeerAddress = QStringLiteral("127.0.0.1");
        r.Headers = {{"Host", "127.0.0.1:8931"}};
        r.Parse(AQuery, "application/x-www-form-urlencoded", ABody);
        return r;
    }
    // A refusal by an endpoint is also HTTP 200, with its reason in the envelope's code. A body
    // that is not a JSON object gives an empty object here, so a later toInt(-1) reads -1 and not
    // a false success.
    QJsonObject Envelope(const THttpReply &AReply)
    {
        EXPECT_EQ(AReply.Status, 200);
        return QJsonDocument::fromJson(AReply.Body).object();
    }

    // Members are destroyed in reverse order: the server goes before the core it was given, the
    // core before the store and files, and the directory after all of them. Keep this order when
    // adding members.
    QTemporaryDir Dir;
    std::unique_ptr<TServiceStore> Store;
    std::unique_ptr<TFolderFileStorage> Files;
    std::unique_ptr<TServiceCore> Core;
    std::unique_ptr<TServiceHttpServer> Server;
    QStringList Log;
};

TEST_F(ServiceHttpTest, BothRegionPrefixesAnswerWithASignedEnvelope)
{
    for (const char *prefix : {"/v6", "/v7"}) {
        const QJsonObject reply = Envelope(Server->Answer(Request("GET", QLatin1String(prefix) + QStringLiteral("/test/proxy"))));
        EXPECT_EQ(reply.value(QStringLiteral("code")).toInt(-1), 0);
        EXPECT_TRUE(reply.contains(QStringLiteral("payload")));
        EXPECT_TRUE(reply.contains(QStringLiteral("message")));
        // Signing the signed reply once more must give an equal object. That holds only if the
        // server signed with this same secret over the same content.
        EXPECT_EQ(reply, SignReply(reply, Core->Settings().SignSecret));
    }
    // An unknown prefix or endpoint is an HTTP 404, unlike a refused call, which is a 200 with a
    // code.
    EXPECT_EQ(Server->Answer(Request("GET", QStringLiteral("/v8/test/proxy"))).Status, 404);
    EXPECT_EQ(Server->Answer(Request("GET", QStringLiteral("/v6/no/such"))).Status, 404);
}

TEST_F(ServiceHttpTest, TheTokenIsTakenFromTheHeaderOrTheOlderForms)
{
    const QJsonObject registered = Envelope(Server->Answer(
        Request("POST", QStringLiteral("/v6/user/register"), {}, "email=ann%40example.org&password=secret+1")));
    // Registration logs the user in at once here, since no mail sender is set on this core, and
    // sid is the token for the later calls.
    const QString token = registered.value(QStringLiteral("payload")).toObject().value(QStringLiteral("sid")).toString();
    ASSERT_EQ(token.size(), 64);
    // Four ways to carry one token: an Authorization bearer header, a Token header, a Token in the
    // query and a Token in a form body. All have to lead to the same account.
    TServiceRequest bearer = Request("GET", QStringLiteral("/v6/user/userinfo"));
    bearer.Headers.append({"Authorization", "Bearer " + token.toUtf8()});
    TServiceRequest header = Request("GET", QStringLiteral("/v6/user/userinfo"));
    header.Headers.append({"Token", token.toUtf8()});
    const TServiceRequest query = Request("GET", QStringLiteral("/v6/user/userinfo"), "Token=" + token.toUtf8());
    const TServiceRequest form = Request("POST", QStringLiteral("/v6/user/userinfo"), {}, "Token=" + token.toUtf8());
    for (const TServiceRequest &r : {bearer, header, query, form}) {
        const QJsonObject reply = Envelope(Server->Answer(r));
        EXPECT_EQ(reply.value(QStringLiteral("code")).toInt(-1), 0);
        EXPECT_EQ(reply.value(QStringLiteral("payload")).toObject().value(QStringLiteral("user")).toObject()
                      .value(QStringLiteral("email")).toString(),
                  QStringLiteral("ann@example.org"));
        // The token is handed out at registration and must not be echoed by userinfo.
        EXPECT_FALSE(reply.value(QStringLiteral("payload")).toObject().contains(QStringLiteral("sid")));
    }
    EXPECT_EQ(Envelope(Server->Answer(Request("GET", QStringLiteral("/v6/user/userinfo")))).value(QStringLiteral("code")).toInt(),
              scRefused);
    // The log names method, path and codes, never a query or a body.
    for (const QString &line : Log) {
        EXPECT_FALSE(line.contains(token)) << line.toStdString();
        // The password was sent as "secret+1", which decodes to "secret 1". Searching for "secret"
        // finds both forms.
        EXPECT_FALSE(line.contains(QStringLiteral("secret"))) << line.toStdString();
    }
    // Registration was the first request of this test. The 200 is the HTTP status and the 0 is the
    // envelope's code.
    EXPECT_TRUE(Log.first().startsWith(QStringLiteral("POST /v6/user/register 200 0")));
}

TEST_F(ServiceHttpTest, ARequestWithAWrongSignatureIsRefused)
{
    const QString secret = Core->Settings().SignSecret;
    // The signature covers the decoded values, so the address is signed with "@" although the body
    // carries "%40". The sign parameter itself is not part of what is signed.
    const QString sign = SignParameters({{"email", "bob@example.org"}, {"nonceStr", "n"}, {"password", "secret-1"}}, secret);
    const QByteArray body = "email=bob%40example.org&nonceStr=n&password=secret-1&sign=";
    // Both requests are alike except for sign, so the different outcomes can come only from the
    // signature check.
    EXPECT_EQ(Envelope(Server->Answer(Request("POST", QStringLiteral("/v6/user/register"), {}, body + "0BAD")))
                  .value(QStringLiteral("code")).toInt(),
              scFailed);
    EXPECT_EQ(Envelope(Server->Answer(Request("POST", QStringLiteral("/v6/user/register"), {}, body + sign.toUtf8())))
                  .value(QStringLiteral("code")).toInt(-1),
              0);
}

TEST_F(ServiceHttpTest, PicturesAndPagesAreServedFixed)
{
    ASSERT_TRUE(Files->Put(QStringLiteral("avatars/0123456789abcdef01234567.png"), "PNG"));
    // This file really is in the storage, so a 404 for it below comes from the path rules and not
    // from a missing file.
    ASSERT_TRUE(Files->Put(QStringLiteral("secret.txt"), "do not serve"));
    const THttpReply picture = Server->Answer(Request("GET", QStringLiteral("/files/avatars/0123456789abcdef01234567.png")));
    EXPECT_EQ(picture.Status, 200);
    EXPECT_EQ(picture.ContentType, "image/png");
    // In turn: a stored file outside the avatars, a climb out of the avatars folder, a picture
    // that was not stored, and no name at all.
    for (const char *path : {"/files/secret.txt", "/files/avatars/../secret.txt", "/files/avatars/x.png", "/files/"}) {
        EXPECT_EQ(Server->Answer(Request("GET", QLatin1String(path))).Status, 404) << path;
    }

    for (const char *path : {"/user/forgetPassword", "/user/policy", "/user/privacy", "/redirect/account"}) {
        // The sid decodes to <script>alert(1)</script>. Looking for "alert" as well as "<script"
        // also catches a page that echoes the value in escaped form.
        const THttpReply page = Server->Answer(
            Request("GET", QLatin1String(path), "sid=%3Cscript%3Ealert(1)%3C%2Fscript%3E&platform=windows"));
        EXPECT_EQ(page.Status, 200) << path;
        EXPECT_TRUE(page.ContentType.startsWith("text/html"));
        EXPECT_FALSE(page.Body.contains("<script")) << path;
        EXPECT_FALSE(page.Body.contains("alert")) << path;
    }
}

TEST_F(ServiceHttpTest, AHeadThatDoesNotEndAndAnIdleConnectionAreCutOff)
{
    THttpLimits limits;
    // Short limits keep the test quick, while the waits below allow a minute for a slow machine.
    // They are set before listening, so they hold from the first connection.
    limits.HeadTimeoutMs = 200;
    limits.IdleTimeoutMs = 400;
    Server->SetLimits(limits);
    // Port 0 lets the system choose a free port; the call returns the real one, or 0 on failure.
    const quint16 port = Server->listen(QHostAddress::LocalHost, 0);
    ASSERT_NE(port, 0);
    // Half a head: refused once its time is up.
    QTcpSocket slow;
    slow.connectToHost(QHostAddress::LocalHost, port);
    // qWaitFor keeps this thread's event loop running while it polls. The sockets here need that
    // to connect and to receive data.
    ASSERT_TRUE(QTest::qWaitFor([&] { return slow.state() == QAbstractSocket::ConnectedState; }, 60000));
    // The blank line that ends a request head is left out on purpose.
    slow.write("GET / HTTP/1.1\r\nHost: x\r\n");
    QByteArray answer;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        answer += slow.readAll();
        return slow.state() == QAbstractSocket::UnconnectedState;
    }, 60000));
    answer += slow.readAll();
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 408")) << answer.toStdString();
    // A connection that says nothing ends without an answer; one that asks
    // in time is answered.
    QTcpSocket idle, quick;
    idle.connectToHost(QHostAddress::LocalHost, port);
    quick.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return idle.state() == QAbstractSocket::ConnectedState && quick.state() == QAbstractSocket::ConnectedState;
    }, 60000));
    quick.write("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
    QByteArray quickAnswer;
    // The closing tag marks a whole answer, so this wait does not depend on when the server closes
    // the connection.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        quickAnswer += quick.readAll();
        return quickAnswer.contains("</html>");
    }, 60000));
    EXPECT_TRUE(quickAnswer.startsWith("HTTP/1.1 200"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle.state() == QAbstractSocket::UnconnectedState; }, 60000));
    EXPECT_TRUE(idle.readAll().isEmpty());
}

TEST(ServiceRequestTest, FormBodiesAndQueriesAreDecoded)
{
    // With true, "+" becomes a space. "c" without "=" gets an empty value and "=v" keeps its empty
    // name, so five entries come out. The three escaped bytes of d form one UTF-8 character.
    const TParamList form = ParseUrlEncoded("a=x+y&b=1%262&c&=v&d=%E4%B8%AD", true);
    ASSERT_EQ(form.size(), 5);
    EXPECT_EQ(form[0], (QPair<QString, QString>{"a", "x y"}));
    EXPECT_EQ(form[1], (QPair<QString, QString>{"b", "1&2"}));
    EXPECT_EQ(form[2], (QPair<QString, QString>{"c", ""}));
    EXPECT_EQ(form[3], (QPair<QString, QString>{"", "v"}));
    EXPECT_EQ(form[4].second, QString::fromUtf8("中"));
    // With false, a plus sign stays as it is.
    EXPECT_EQ(ParseUrlEncoded("q=a+b", false).first().second, QStringLiteral("a+b"));

    // The file's bytes end in a line break of their own, followed by the one that belongs to the
    // boundary. Only the latter may be cut off, which leaves "\x89PNG\r\n".
    const QByteArray body = "--XyZ\r\nContent-Disposition: form-data; name=\"email\"\r\nContent-Type: text/plain\r\n\r\n"
                            "ann@example.org\r\n--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.png\"\r\n"
                            "Content-Type: application/octet-stream\r\n\r\n\x89PNG\r\n\r\n--XyZ--\r\n";
    TParamList fields;
    QHash<QString, QByteArray> files;
    ASSERT_TRUE(ParseMultipart(body, "XyZ", fields, files));
    // The part with a filename goes to files and not to fields, so one field is left.
    ASSERT_EQ(fields.size(), 1);
    EXPECT_EQ(fields[0].second, QStringLiteral("ann@example.org"));
    EXPECT_EQ(files.value(QStringLiteral("file")), QByteArray("\x89PNG\r\n"));
    TParamList none;
    QHash<QString, QByteArray> noFiles;
    // A body whose closing boundary does not come is an error, and so is an empty boundary.
    EXPECT_FALSE(ParseMultipart("--XyZ\r\nno end", "XyZ", none, noFiles));
    EXPECT_FALSE(ParseMultipart(body, "", none, noFiles));
}

} // namespace
