// The design-handoff API of the service without sockets: who may sign in,
// team membership, uploads checked against their digest, and the project
// page's one-time codes.
#include "FileStorage.h"
#include "ServiceCore.h"
#include "ServiceHandoff.h"
#include "ServiceHttp.h"
#include "ServiceStore.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Drives the hand-off interface inside the test process, with two registered accounts and a clock
// that the tests move. An account's login token buys a hand-off token through SignIn, and that
// second token is what the team, project and upload calls carry as bearer. Raw builds a request
// and returns the full reply, Call reduces it to JSON, and Upload adds the multipart body of a
// project file. The core reads the time from Now, so a test ends a token or a view code by adding
// to that member instead of waiting.
class ServiceHandoffTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        Store = brimservice::TServiceStore::OpenSqlite(Dir.filePath(QStringLiteral("db")), &error);
        ASSERT_TRUE(Store) << error.toStdString();
        Files = std::make_unique<brimservice::TFolderFileStorage>(Dir.filePath(QStringLiteral("files")));
        brimservice::TServiceSettings settings = brimservice::TServiceSettings::Load(*Store);
        settings.Pbkdf2Iterations = 1000;
        // The clock is a callback that reads Now at each call, so a change of the member counts at
        // once for the running core.
        Core = std::make_unique<brimservice::TServiceCore>(*Store, *Files, settings, [this] { return Now; });
        Server = std::make_unique<brimservice::TServiceHttpServer>(*Core);
        Server->SetPublicBase(QStringLiteral("http://127.0.0.1:8931"));
        // Registering is a request, so it has to follow the construction of the server.
        AnnToken = Register("ann@example.org");
        BobToken = Register("bob@example.org");
    }
    // Returns the sid of the reply, empty when registering failed. Nothing is asserted here, so a
    // failure shows in the tests that use the token.
    QString Register(const QByteArray &AEmail)
    {
        const QJsonObject r = Call("POST", "/v6/user/register", {}, "email=" + AEmail + "&password=secret+1");
        return r.value(QStringLiteral("payload")).toObject().value(QStringLiteral("sid")).toString();
    }
    brimservice::THttpReply Raw(const char *AMethod, const QString &APath, const QByteArray &AQuery,
                                const QByteArray &ABody, const QString &ABearer = QString(),
                                const QByteArray &AType = "application/x-www-form-urlencoded")
    {
        brimservice::TServiceRequest r;
        r.Method = AMethod;
        r.Path = APath;
        r.PeerAddress = QStringLiteral("127.0.0.1");
        r.Headers = {{"Host", "127.0.0.1:8931"}};
        // Without a bearer no Authorization header is added at all, which is how the project page
        // is asked for below.
        if (!ABearer.isEmpty())
            r.Headers.append({"Authorization", "Bearer " + ABearer.toUtf8()});
        r.Parse(AQuery, AType, ABody);
        return Server->Answer(r);
    }
    QJsonObject Call(const char *AMethod, const QString &APath, const QByteArray &AQuery, const QByteArray &ABody,
                     const QString &ABearer = QString(), const QByteArray &AType = "application/x-www-form-urlencoded")
    {
        return QJsonDocument::fromJson(Raw(AMethod, APath, AQuery, ABody, ABearer, AType).Body).object();
    }
    // A hand-off token of the account, empty when refused.
    QString SignIn(const QByteArray &AEmail, const QString &AToken)
    {
        const QJsonObject r = Call("POST", QStringLiteral("/handoff/api/user/signin"), {},
                                   "email=" + AEmail + "&token=" + AToken.toUtf8());
        return r.value(QStringLiteral("payload")).toObject().value(QStringLiteral("token")).toString();
    }
    static int Code(const QJsonObject &AReply) { return AReply.value(QStringLiteral("code")).toInt(-1); }
    QJsonObject Upload(const QString &AApp, const QString &AToken, const QByteArray &AFile, const QByteArray &AHash)
    {
        // The digest travels as a second part beside the file, so a test can send one that does
        // not match.
        const QByteArray body = "--B\r\nContent-Disposition: form-data; name=\"file\"; filename=\"p.bl\"\r\n\r\n" + AFile +
                                "\r\n--B\r\nContent-Disposition: form-data; name=\"clientHash\"\r\n\r\n" + AHash +
                                "\r\n--B--\r\n";
        return Call("POST", QStringLiteral("/handoff/api/app/%1/importFromBrimlakeBL").arg(AApp), {}, body, AToken,
                    "multipart/form-data; boundary=B");
    }

    QTemporaryDir Dir;
    // Milliseconds since 1970, the unit of the lifetimes added to it. A fixed start keeps expiry
    // independent of the machine's clock.
    qint64 Now = 1'700'000'000'000;
    std::unique_ptr<brimservice::TServiceStore> Store;
    std::unique_ptr<brimservice::TFolderFileStorage> Files;
    std::unique_ptr<brimservice::TServiceCore> Core;
    std::unique_ptr<brimservice::TServiceHttpServer> Server;
    QString AnnToken;
    QString BobToken;
};

TEST_F(ServiceHandoffTest, SignInNeedsTheAccountsOwnLoginToken)
{
    struct Case
    {
        const char *Name;
        QByteArray Email;
        QString Token;
        bool Signed;
    };
    // The address is matched without regard to case, but the token has to belong to that account:
    // the second account's valid token fails just like an empty or an invented one.
    for (const Case &c : {Case{"own token", "ann@example.org", AnnToken, true},
                          Case{"address in other case", "ANN@example.org", AnnToken, true},
                          Case{"another account's token", "ann@example.org", BobToken, false},
                          Case{"no token", "ann@example.org", QString(), false},
                          Case{"made-up token", "ann@example.org", QString(64, u'a'), false}})
        EXPECT_EQ(!SignIn(c.Email, c.Token).isEmpty(), c.Signed) << c.Name;
    // The product token is no hand-off token.
    EXPECT_EQ(Code(Call("GET", QStringLiteral("/handoff/api/team"), {}, {}, AnnToken)), brimservice::scRefused);
    // A hand-off token ends after a day.
    const QString token = SignIn("ann@example.org", AnnToken);
    // Checked before the clock moves, so that the refusal below can be put down to the passed time
    // alone.
    EXPECT_EQ(Code(Call("GET", QStringLiteral("/handoff/api/team"), {}, {}, token)), 0);
    // One millisecond past the lifetime, the earliest moment at which the token has surely ended.
    Now += brimservice::THandoffService::TokenLifetimeMs + 1;
    EXPECT_EQ(Code(Call("GET", QStringLiteral("/handoff/api/team"), {}, {}, token)), brimservice::scRefused);
}

TEST_F(ServiceHandoffTest, TeamsAndProjectsStayWithTheirMembers)
{
    const QString ann = SignIn("ann@example.org", AnnToken);
    const QString bob = SignIn("bob@example.org", BobToken);
    const QJsonArray teams = Call("GET", QStringLiteral("/handoff/api/team"), {}, {}, ann).value(QStringLiteral("payload")).toArray();
    ASSERT_EQ(teams.size(), 1) << "one personal team each";
    // The second account sends this very ID below and is still refused, so membership decides and
    // not knowledge of the ID.
    const QString annTeam = teams[0].toObject().value(QStringLiteral("id")).toString();
    const QJsonObject created = Call("PUT", QStringLiteral("/handoff/api/app/"), {},
                                     "name=Shop&appType=phone&teamID=" + annTeam.toUtf8() + "&source=brimlake&isPublic=false", ann);
    ASSERT_EQ(Code(created), 0);
    const QString app = created.value(QStringLiteral("payload")).toObject().value(QStringLiteral("_id")).toString();
    EXPECT_EQ(Code(Call("PUT", QStringLiteral("/handoff/api/app/"), {},
                        "name=Shop&appType=desktop&teamID=" + annTeam.toUtf8(), ann)),
              brimservice::scFailed)
        << "only phone and web projects";
    // Bob sees neither Ann's team nor her project.
    EXPECT_EQ(Code(Call("GET", QStringLiteral("/handoff/api/app/all/") + annTeam, {}, {}, bob)), brimservice::scFailed);
    EXPECT_EQ(Code(Call("PUT", QStringLiteral("/handoff/api/app/"), {}, "name=X&appType=web&teamID=" + annTeam.toUtf8(), bob)),
              brimservice::scFailed);
    EXPECT_EQ(Code(Call("GET", QStringLiteral("/handoff/api/app/%1/shouldUpdate").arg(app), "clientHash=x", {}, bob)),
              brimservice::scFailed);
    // The first four bytes are the signature of a ZIP entry, the rest is plain text. The upload
    // with the right digest is accepted all the same.
    const QByteArray file("PK\x03\x04 project");
    const QByteArray hash = QCryptographicHash::hash(file, QCryptographicHash::Md5).toHex();
    EXPECT_EQ(Code(Upload(app, bob, file, hash)), brimservice::scFailed);
    // Ann uploads; a file whose digest is not the one sent is refused.
    EXPECT_EQ(Code(Upload(app, ann, file, QByteArray(32, 'a'))), brimservice::scFailed);
    // Still true after the refused uploads: a file with a wrong digest does not become the stored
    // one.
    EXPECT_TRUE(Call("GET", QStringLiteral("/handoff/api/app/%1/shouldUpdate").arg(app), "clientHash=" + hash, {}, ann)
                    .value(QStringLiteral("payload")).toObject().value(QStringLiteral("shouldUpdate")).toBool());
    // The digest goes out in upper case here and in lower case in the update questions, so the
    // service has to compare it without regard to case.
    EXPECT_EQ(Code(Upload(app, ann, file, hash.toUpper())), 0);
    // The default is true, so a reply without the field fails this check.
    EXPECT_FALSE(Call("GET", QStringLiteral("/handoff/api/app/%1/shouldUpdate").arg(app), "clientHash=" + hash, {}, ann)
                     .value(QStringLiteral("payload")).toObject().value(QStringLiteral("shouldUpdate")).toBool(true));
    EXPECT_EQ(Files->Get(QStringLiteral("handoff/") + app + QStringLiteral(".bl")).value_or(QByteArray()), file);
}

TEST_F(ServiceHandoffTest, ProjectPageOpensOnceWithAFreshCode)
{
    const QString ann = SignIn("ann@example.org", AnnToken);
    const QString team = Call("GET", QStringLiteral("/handoff/api/team"), {}, {}, ann)
                             .value(QStringLiteral("payload")).toArray()[0].toObject().value(QStringLiteral("id")).toString();
    // The name decodes to "<b>Shop", which lets the page show whether project names are escaped.
    const QString app = Call("PUT", QStringLiteral("/handoff/api/app/"), {},
                             "name=%3Cb%3EShop&appType=web&teamID=" + team.toUtf8(), ann)
                            .value(QStringLiteral("payload")).toObject().value(QStringLiteral("_id")).toString();
    auto code = [&] {
        return Call("GET", QStringLiteral("/handoff/api/app/%1/viewCode").arg(app), {}, {}, ann)
            .value(QStringLiteral("payload")).toObject().value(QStringLiteral("code")).toString();
    };
    // Sent without a bearer: the project ID and the code are what opens the page.
    auto page = [&](const QString &ACode) {
        return QString::fromUtf8(Raw("GET", QStringLiteral("/handoff/gotomyapps"),
                                     "appID=" + app.toUtf8() + "&code=" + ACode.toUtf8(), {}).Body);
    };
    const QString first = code();
    const QString shown = page(first);
    EXPECT_TRUE(shown.contains(QStringLiteral("&lt;b&gt;Shop"))) << shown.toStdString();
    EXPECT_FALSE(page(first).contains(QStringLiteral("Shop"))) << "a code opens the page once";
    // This code has not been used yet, so its refusal below comes from its age and not from the
    // rule of one use.
    const QString late = code();
    Now += brimservice::THandoffService::ViewCodeLifetimeMs + 1;
    EXPECT_FALSE(page(late).contains(QStringLiteral("Shop"))) << "and only within a minute";
    EXPECT_FALSE(page(QString()).contains(QStringLiteral("Shop")));
}

} // namespace
