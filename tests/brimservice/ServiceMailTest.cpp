// The service's own e-mail: registration and new-password codes reach a
// local SMTP relay over STARTTLS with a login, codes hold for a while and a
// few tries, replies never tell whether an address has an account, and the
// relay's password never travels or lands anywhere in the clear.
#include "FileStorage.h"
#include "ServiceCore.h"
#include "ServiceMail.h"
#include "ServiceStore.h"
#include "support/BrimServiceFixture.h"
#include "support/SmtpStandIn.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace servicemailtest {

using brim::test::BrimServiceFixture;
using brim::test::MailedCode;
using brim::test::SmtpStandIn;
using namespace brimservice;

const QString KRelayUser = QStringLiteral("relay-user");
// Tests search the log, the settings listing, the database file and the relay's traffic for this
// text, so it should stay distinctive enough not to turn up there by chance.
const QString KRelayPassword = QStringLiteral("relay-Pa55word");
const QString KPassword = QStringLiteral("secret-1");

// A reply without a code reads as -1, so it cannot pass for success, which is 0.
int CodeOf(const QJsonObject &AReply)
{
    return AReply.value(QStringLiteral("code")).toInt(-1);
}

QString MessageOf(const QJsonObject &AReply)
{
    return AReply.value(QStringLiteral("message")).toString();
}

// One service with a relay for the whole suite.
class ServiceMailTest : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite. The login and all mail settings are in place
    // before the service starts, because Start is where bad mail settings are refused. The relay's
    // own certificate is passed on as the one to trust.
    static void SetUpTestSuite()
    {
        Dir = new QTemporaryDir;
        Relay = new SmtpStandIn;
        Service = new BrimServiceFixture;
        QByteArray cert, key;
        ASSERT_TRUE(brim::test::MakeLocalhostCertificate(&cert, &key));
        ASSERT_TRUE(Relay->Start(cert, key));
        Relay->SetLogin(KRelayUser, KRelayPassword);
        ASSERT_TRUE(brim::test::PointServiceAtRelay(*Service, *Relay, Dir->path(), cert, KRelayUser, KRelayPassword));
        QString error;
        ASSERT_TRUE(Service->Start(&error)) << error.toStdString();
    }
    static void TearDownTestSuite()
    {
        // Taken down in the opposite order to their making, so the relay and the directory with
        // the mail files outlast the service that uses them.
        delete Service;
        delete Relay;
        delete Dir;
    }
    static QString NewAddress()
    {
        static int n = 0;
        return QStringLiteral("mail%1-%2@brimlake.test").arg(++n).arg(QCoreApplication::applicationPid());
    }
    // The next message to the address (after the ones seen already).
    static QString NextMail(const QString &AAddress, int ASeen = 0)
    {
        // ASeen counts the messages already known, so it is also the index of the next one: 0
        // waits for the first, 1 for the second. After a minute without mail the result is empty,
        // which callers have to check.
        if (!QTest::qWaitFor([&] { return Relay->TextsTo(AAddress).size() > ASeen; }, 60000))
            return {};
        return Relay->TextsTo(AAddress).at(ASeen);
    }
    // Without a code this asks for one to be mailed; with a code it finishes the registration. The
    // code field is left out when empty, and not sent blank.
    static QJsonObject Register(const QString &AEmail, const QString &ACode = {})
    {
        QList<QPair<QString, QString>> form{{QStringLiteral("email"), AEmail}, {QStringLiteral("password"), KPassword}};
        if (!ACode.isEmpty())
            form.append({QStringLiteral("code"), ACode});
        return Service->Call(QStringLiteral("/user/register"), form);
    }
    // Gives a well-formed code that differs from the given one: 000041 becomes 000042, and 999999
    // wraps round to 000000. The padding keeps the leading zeros that a number loses.
    static QString OtherCode(const QString &ACode)
    {
        return QString::number((ACode.toInt() + 1) % 1000000).rightJustified(6, QLatin1Char('0'));
    }

    // Static, because gtest makes a new fixture object for each test while the service and relay
    // stay the same.
    static inline QTemporaryDir *Dir = nullptr;
    static inline SmtpStandIn *Relay = nullptr;
    static inline BrimServiceFixture *Service = nullptr;
};

TEST_F(ServiceMailTest, ARegistrationWaitsForTheMailedCodeWhichWorksOnce)
{
    const QString email = NewAddress();
    const QJsonObject first = Register(email);
    // 1004 says that a code is on its way and is not a failure; the client repeats the call with
    // the code.
    EXPECT_EQ(CodeOf(first), 1004);
    EXPECT_EQ(MessageOf(first), QStringLiteral("A code was sent to %1. Type it in and press Register again.").arg(email));
    // Delivery happens apart from the reply, so the mail has to be waited for.
    const QString mail = NextMail(email);
    ASSERT_FALSE(mail.isEmpty());
    // Over TLS, after the relay's login, from the set sender.
    const SmtpStandIn::Mail &sent = Relay->Mails().last();
    EXPECT_TRUE(sent.Encrypted);
    EXPECT_EQ(sent.User, KRelayUser);
    EXPECT_EQ(sent.From, QStringLiteral("brimservice@brimlake.test"));
    EXPECT_TRUE(mail.contains(QStringLiteral("Subject: Your Brimlake registration code")));
    const QString code = MailedCode(mail);
    ASSERT_EQ(code.size(), 6) << mail.toStdString();
    // No account until the code comes back.
    EXPECT_EQ(CodeOf(Service->Call(QStringLiteral("/user/login"),
                                   {{QStringLiteral("email"), email}, {QStringLiteral("password"), KPassword}})),
              1001);
    // One wrong try must leave the mailed code usable, as the next call shows.
    const QJsonObject wrong = Register(email, OtherCode(code));
    EXPECT_EQ(CodeOf(wrong), 1);
    EXPECT_EQ(MessageOf(wrong), QStringLiteral("The code is wrong or has expired. Ask for a new one."));
    const QJsonObject made = Register(email, code);
    ASSERT_EQ(CodeOf(made), 0) << MessageOf(made).toStdString();
    // Finishing the registration also logs the user in, so a token comes with it.
    EXPECT_FALSE(made.value(QStringLiteral("payload")).toObject().value(QStringLiteral("sid")).toString().isEmpty());
    EXPECT_FALSE(Service->LoginToken(email, KPassword).isEmpty());
    // Used once.
    EXPECT_EQ(CodeOf(Register(email, code)), 1);
    // The code is in no log line.
    EXPECT_FALSE(Service->Log().contains(code.toLatin1()));
}

TEST_F(ServiceMailTest, TheSendCodeButtonAsksForACodeOnceAMinute)
{
    const QString email = NewAddress();
    const QJsonObject sent = Service->Call(QStringLiteral("/user/sendcode"), {{QStringLiteral("email"), email}});
    ASSERT_EQ(CodeOf(sent), 0) << MessageOf(sent).toStdString();
    // If no mail came, the text is empty and so is the code, which the size check below catches.
    const QString code = MailedCode(NextMail(email));
    ASSERT_EQ(code.size(), 6);
    // Another one within the minute waits; the first still registers.
    const QJsonObject again = Service->Call(QStringLiteral("/user/sendcode"), {{QStringLiteral("email"), email}});
    EXPECT_EQ(CodeOf(again), 1002);
    EXPECT_TRUE(MessageOf(again).startsWith(QStringLiteral("Please try again in "))) << MessageOf(again).toStdString();
    // The refused request must not have sent a second mail.
    EXPECT_EQ(Relay->TextsTo(email).size(), 1);
    EXPECT_EQ(CodeOf(Register(email, code)), 0);
}

TEST_F(ServiceMailTest, ACodeGoesAfterFiveWrongTries)
{
    const QString email = NewAddress();
    ASSERT_EQ(CodeOf(Register(email)), 1004);
    const QString code = MailedCode(NextMail(email));
    ASSERT_EQ(code.size(), 6);
    // Each try is made from the one before, so the five differ from each other and from the real
    // code: for 123456 they run from 123457 to 123461.
    QString wrong = code;
    for (int i = 0; i < 5; ++i) {
        wrong = OtherCode(wrong);
        EXPECT_EQ(CodeOf(Register(email, wrong)), 1);
    }
    // The right code comes as the sixth try and is refused like a wrong one, with no hint that it
    // was right.
    EXPECT_EQ(CodeOf(Register(email, code)), 1);
    // No login is possible, so no account was made along the way.
    EXPECT_TRUE(Service->LoginToken(email, KPassword).isEmpty());
}

TEST_F(ServiceMailTest, RepliesAreTheSameWhetherOrNotAnAddressHasAnAccount)
{
    const QString known = NewAddress();
    // The known address goes through the whole registration first; the unknown one is not used
    // until the loop.
    ASSERT_EQ(CodeOf(Register(known)), 1004);
    const QString code = MailedCode(NextMail(known));
    ASSERT_EQ(CodeOf(Register(known, code)), 0);
    const QString unknown = NewAddress();

    struct Case
    {
        const char *Endpoint;
        QString Subject;
    };
    const Case cases[] = {{"/user/register", QStringLiteral("Your Brimlake registration code")},
                          {"/user/resetpassword", QStringLiteral("Your Brimlake password code")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Endpoint);
        // Both addresses collect mail from one case to the next, so each case counts from what is
        // there before its own calls.
        const int knownSeen = int(Relay->TextsTo(known).size());
        const int unknownSeen = int(Relay->TextsTo(unknown).size());
        // Filled in the order of the loop below: 0 is the unknown address and 1 the known one.
        QJsonObject replies[2];
        int i = 0;
        // The unknown address first: its mail, if any, would come before the known one's.
        for (const QString &email : {unknown, known}) {
            replies[i++] = Service->Call(QString::fromLatin1(c.Endpoint),
                                         {{QStringLiteral("email"), email}, {QStringLiteral("password"), KPassword}});
        }
        EXPECT_EQ(CodeOf(replies[0]), CodeOf(replies[1]));
        // A reply may quote the address it was asked about. Putting X in its place leaves only
        // differences that would give an account away.
        EXPECT_EQ(MessageOf(replies[0]).replace(unknown, QStringLiteral("X")),
                  MessageOf(replies[1]).replace(known, QStringLiteral("X")));
        // This wait also serves the check on the unknown address, whose request went in earlier:
        // once the known one's mail is here, a mail to the other would be here too.
        const QString toKnown = NextMail(known, knownSeen);
        ASSERT_FALSE(toKnown.isEmpty());
        EXPECT_TRUE(toKnown.contains(QStringLiteral("Subject: ") + c.Subject));
        if (QLatin1String(c.Endpoint) == QLatin1String("/user/register")) {
            // The owner of a taken address learns so, and gets no code.
            EXPECT_TRUE(toKnown.contains(QStringLiteral("has an account")));
            EXPECT_TRUE(MailedCode(toKnown).isEmpty());
            // A free address gets its registration code, which is the one new mail.
            EXPECT_EQ(Relay->TextsTo(unknown).size(), unknownSeen + 1);
        } else {
            EXPECT_EQ(MailedCode(toKnown).size(), 6);
            // Nothing goes to an address without an account.
            EXPECT_EQ(Relay->TextsTo(unknown).size(), unknownSeen);
        }
    }
}

TEST_F(ServiceMailTest, ANewPasswordWithTheMailedCodeEndsEveryLogin)
{
    const QString email = NewAddress();
    ASSERT_EQ(CodeOf(Register(email)), 1004);
    // The code is taken from the first mail to this address and used up here, so the password
    // change below needs one of its own.
    ASSERT_EQ(CodeOf(Register(email, MailedCode(NextMail(email)))), 0);
    const QString token = Service->LoginToken(email, KPassword);
    ASSERT_FALSE(token.isEmpty());
    // Skips the registration mail, so that NextMail returns the password code and not the old one.
    const int seen = int(Relay->TextsTo(email).size());
    const QJsonObject asked = Service->Call(QStringLiteral("/user/resetpassword"), {{QStringLiteral("email"), email}});
    ASSERT_EQ(CodeOf(asked), 0);
    // The wording leaves open whether the account exists, since the same reply goes to an address
    // without one.
    EXPECT_EQ(MessageOf(asked),
              QStringLiteral("If an account uses this address, a code has been sent to it. It is valid for 15 minutes."));
    const QString code = MailedCode(NextMail(email, seen));
    ASSERT_EQ(code.size(), 6);
    // Differs from the first password, so the logins at the end show which of the two is in force.
    const QString fresh = QStringLiteral("fresh-pass-2");
    // A password too short keeps the code; a wrong code changes nothing.
    struct Case
    {
        QString Code, Password;
        int Expected;
    };
    // The order matters, as all four use the same mailed code. The right code with a short
    // password fails but is not used up, a wrong code fails, the right code with a good password
    // works, and the same call again fails because the code is spent.
    const Case cases[] = {{code, QStringLiteral("short"), 1}, {OtherCode(code), fresh, 1}, {code, fresh, 0}, {code, fresh, 1}};
    for (const Case &c : cases)
        EXPECT_EQ(CodeOf(Service->Call(QStringLiteral("/user/resetpassword"), {{QStringLiteral("email"), email},
                                                                               {QStringLiteral("code"), c.Code},
                                                                               {QStringLiteral("password"), c.Password}})),
                  c.Expected)
            << c.Code.toStdString() << " " << c.Password.toStdString();
    // This token was valid before the change. A new password has to end logins made with the old
    // one.
    EXPECT_EQ(CodeOf(Service->Call(QStringLiteral("/user/userinfo"), {}, token)), 1001);
    EXPECT_TRUE(Service->LoginToken(email, KPassword).isEmpty());
    EXPECT_FALSE(Service->LoginToken(email, fresh).isEmpty());
}

TEST_F(ServiceMailTest, TheRelayPasswordIsNeitherShownNorLogged)
{
    QString shown;
    ASSERT_EQ(Service->Admin({QStringLiteral("settings"), QStringLiteral("show")}, {}, &shown), 0);
    EXPECT_TRUE(shown.contains(QStringLiteral("mail-host localhost")));
    // The listing names the file that holds the password, not what is in it.
    EXPECT_TRUE(shown.contains(QStringLiteral("mail-password-file ") + Dir->path()));
    EXPECT_FALSE(shown.contains(KRelayPassword));
    EXPECT_FALSE(Service->Log().contains(KRelayPassword.toUtf8()));
    // Reads the raw bytes of the database file, so the password would be found in whatever table
    // or field it was stored.
    QFile db(Service->DatabaseFile());
    ASSERT_TRUE(db.open(QIODevice::ReadOnly));
    EXPECT_FALSE(db.readAll().contains(KRelayPassword.toUtf8()));
}

// ---------------------------------------------------------------- relays that get nothing

TEST(ServiceMailRelayTest, NoPasswordGoesToARelayWithoutStartTls)
{
    QTemporaryDir dir;
    QByteArray cert, key;
    ASSERT_TRUE(brim::test::MakeLocalhostCertificate(&cert, &key));
    SmtpStandIn relay;
    // Set before the relay starts, so its first connection already sees a relay without STARTTLS.
    relay.OfferStartTls = false;
    ASSERT_TRUE(relay.Start(cert, key));
    BrimServiceFixture service;
    ASSERT_TRUE(brim::test::PointServiceAtRelay(service, relay, dir.path(), cert, KRelayUser, KRelayPassword));
    QString error;
    ASSERT_TRUE(service.Start(&error)) << error.toStdString();
    const QJsonObject reply = service.Call(QStringLiteral("/user/register"),
                                           {{QStringLiteral("email"), QStringLiteral("clear@brimlake.test")},
                                            {QStringLiteral("password"), KPassword}});
    // The reply is the same as with a working relay, because it does not wait for the mail to be
    // delivered.
    EXPECT_EQ(CodeOf(reply), 1004);
    // The checks below look for things that must not have happened. They mean something only after
    // the service has tried the relay and given up, which this log line marks.
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.Log().contains("offers no STARTTLS"); }, 60000))
        << service.Log().toStdString();
    EXPECT_TRUE(relay.Mails().isEmpty());
    // AUTH PLAIN sends a zero byte, the user, another zero byte and the password, all in base64.
    // AUTH LOGIN sends the password in base64 by itself. Both forms are searched for below.
    const QByteArray plain = QByteArray(1, '\0') + KRelayUser.toUtf8() + '\0' + KRelayPassword.toUtf8();
    for (const SmtpStandIn::Line &line : relay.Lines()) {
        // SMTP commands may be written in either case, so the line is raised to capitals first.
        EXPECT_FALSE(line.Text.toUpper().startsWith("AUTH")) << line.Text.toStdString();
        EXPECT_FALSE(line.Text.toUpper().startsWith("MAIL")) << line.Text.toStdString();
        EXPECT_FALSE(line.Text.contains(plain.toBase64()));
        EXPECT_FALSE(line.Text.contains(KRelayPassword.toUtf8().toBase64()));
    }
}

TEST(ServiceMailRelayTest, ARelayWithAnUntrustedCertificateGetsNothing)
{
    QTemporaryDir dir;
    QByteArray cert, key, otherCert, otherKey;
    ASSERT_TRUE(brim::test::MakeLocalhostCertificate(&cert, &key));
    // Both certificates are made for localhost, so the host name fits either way and the refusal
    // comes from trust alone.
    ASSERT_TRUE(brim::test::MakeLocalhostCertificate(&otherCert, &otherKey));
    SmtpStandIn relay;
    ASSERT_TRUE(relay.Start(cert, key));
    BrimServiceFixture service;
    // The service trusts another certificate than the one the relay shows.
    ASSERT_TRUE(brim::test::PointServiceAtRelay(service, relay, dir.path(), otherCert, KRelayUser, KRelayPassword));
    QString error;
    ASSERT_TRUE(service.Start(&error)) << error.toStdString();
    EXPECT_EQ(CodeOf(service.Call(QStringLiteral("/user/register"), {{QStringLiteral("email"), QStringLiteral("tls@brimlake.test")},
                                                                     {QStringLiteral("password"), KPassword}})),
              1004);
    // Waits until the TLS attempt has failed, so that the empty lists below are not merely early.
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.Log().contains("not sent yet: TLS"); }, 60000))
        << service.Log().toStdString();
    EXPECT_TRUE(relay.Mails().isEmpty());
    // The greeting and the request for TLS may pass in the clear. An encrypted line would mean
    // that the service went on talking after seeing the wrong certificate.
    for (const SmtpStandIn::Line &line : relay.Lines())
        EXPECT_FALSE(line.Encrypted) << line.Text.toStdString();
}

TEST(ServiceMailRelayTest, ServeRefusesUnsafeOrIncompleteMailSettings)
{
    QTemporaryDir dir;
    SmtpStandIn relay;
    // No certificate is needed, since each service below has to refuse to start before any mail is
    // sent.
    ASSERT_TRUE(relay.Start());
    QByteArray cert, key;
    ASSERT_TRUE(brim::test::MakeLocalhostCertificate(&cert, &key));
    // One setting to spoil, its bad value, and a part of the error that Start must give.
    struct Case
    {
        const char *Name;
        QString Value;
        QString Reason;
    };
    const QString open = dir.filePath(QStringLiteral("open-password"));
    {
        // The inner block closes the file, so its content is on disk before a service looks at it.
        QFile f(open);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x\n");
        // Reading by others is what makes this file unacceptable; its content would do.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    }
    // Each case spoils one setting of an otherwise complete set. An empty mail-user leaves the
    // password file without its partner, which breaks the rule that the two go together.
    const Case cases[] = {
        {"mail-starttls", QStringLiteral("off"), QStringLiteral("the password is sent only over TLS")},
        {"mail-password-file", open, QStringLiteral("may be read by every user")},
        {"mail-from", QString(), QStringLiteral("mail-from is needed")},
        {"mail-user", QString(), QStringLiteral("mail-user and mail-password-file go together")},
        {"mail-password-file", dir.filePath(QStringLiteral("missing")), QStringLiteral("cannot read the mail password file")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // A new service for each case keeps one spoiled setting from hiding the next.
        BrimServiceFixture service;
        ASSERT_TRUE(brim::test::PointServiceAtRelay(service, relay, dir.path(), cert, KRelayUser, KRelayPassword));
        // Has to follow PointServiceAtRelay, which fills in the good settings that this one then
        // replaces.
        service.SetSetting(QLatin1String(c.Name), c.Value);
        QString error;
        EXPECT_FALSE(service.Start(&error));
        EXPECT_TRUE(error.contains(c.Reason)) << error.toStdString();
    }
}

TEST(ServiceMailRelayTest, WithoutARelayRegistrationAndForgottenPasswordStayAsBefore)
{
    // No relay is set up here, so the service starts with no mail settings.
    BrimServiceFixture service;
    QString error;
    ASSERT_TRUE(service.Start(&error)) << error.toStdString();
    // Works in one step, with no code asked for.
    EXPECT_TRUE(service.RegisterAccount(QStringLiteral("plain@brimlake.test"), KPassword));
    const QJsonObject reset = service.Call(QStringLiteral("/user/resetpassword"),
                                           {{QStringLiteral("email"), QStringLiteral("plain@brimlake.test")}});
    // A plain failure: with no mail there is no code to wait for, so the user is sent to the
    // administrator.
    EXPECT_EQ(CodeOf(reset), 1);
    EXPECT_EQ(MessageOf(reset), QStringLiteral("This service sends no e-mail. Ask its administrator for a new password."));
    // The send-code call has a text of its own, which speaks of text messages and not of e-mail.
    EXPECT_EQ(MessageOf(service.Call(QStringLiteral("/user/sendcode"), {{QStringLiteral("email"), QStringLiteral("a@brimlake.test")}})),
              QStringLiteral("This service sends no text messages."));
}

// ---------------------------------------------------------------- in one process

class FakeMail : public IMailSender
{
public:
    // Accepts whatever it is given, so the core always takes the mail as queued. The subject is
    // dropped, as the test needs only the address and the text.
    bool Queue(const QString &ATo, const QString &, const QString &AText) override
    {
        Sent.append({ATo, AText});
        return true;
    }
    // In the order of queueing, so the last entry belongs to the newest code.
    QList<QPair<QString, QString>> Sent;
};

TEST(ServiceMailCodeTest, CodesExpireAfterFifteenMinutesAndComeOneAMinute)
{
    QTemporaryDir dir;
    QString error;
    auto store = TServiceStore::OpenSqlite(dir.filePath(QStringLiteral("db.sqlite")), &error);
    ASSERT_TRUE(store) << error.toStdString();
    TFolderFileStorage files(dir.filePath(QStringLiteral("files")));
    brimservice::TServiceSettings settings = brimservice::TServiceSettings::Load(*store);
    settings.Pbkdf2Iterations = 1000;
    // The core reads the time through a lambda that refers to this variable. Adding to it moves
    // the core's clock at once, so fifteen minutes pass without waiting.
    qint64 now = 1'000'000'000'000;
    TServiceCore core(*store, files, settings, [&now] { return now; });
    FakeMail mail;
    core.SetMailSender(&mail);
    const TClientInfo client{QStringLiteral("127.0.0.1"), QString()};
    // Shortens Register to the two values that vary, the address and the code, and keeps just the
    // result code.
    auto reg = [&](const QString &AEmail, const QString &ACode) {
        return core.Register(AEmail, KPassword, {}, {}, {}, client, ACode).Code;
    };
    const QString email = QStringLiteral("clock@brimlake.test");
    ASSERT_EQ(reg(email, {}), scCodeSent);
    ASSERT_EQ(mail.Sent.size(), 1);
    // The sender keeps the bare text, while MailedCode is used elsewhere on whole messages. The
    // blank line in front stands in for the end of the headers.
    const QString first = MailedCode(QStringLiteral("\r\n\r\n") + mail.Sent.last().second);
    // Another code within the minute is refused, after it comes.
    now += 59'000;
    // 59 seconds after the first code, still inside the minute.
    EXPECT_EQ(reg(email, {}), scTooManyFailures);
    EXPECT_EQ(mail.Sent.size(), 1);
    // Now 61 seconds after the first code, so a new one may be sent.
    now += 2'000;
    ASSERT_EQ(reg(email, {}), scCodeSent);
    ASSERT_EQ(mail.Sent.size(), 2);
    const QString second = MailedCode(QStringLiteral("\r\n\r\n") + mail.Sent.last().second);
    // The newer code replaces the older.
    if (first != second)
        EXPECT_EQ(reg(email, first), scFailed);
    // One millisecond past the lifetime of the second code, which has to fail although it is the
    // newest and was not used.
    now += TServiceCore::KCodeLifetimeMs + 1;
    EXPECT_EQ(reg(email, second), scFailed);
    // In time it works.
    ASSERT_EQ(reg(email, {}), scCodeSent);
    // One second before the third code runs out. Together with the failure above this pins the
    // limit from both sides.
    now += TServiceCore::KCodeLifetimeMs - 1000;
    EXPECT_EQ(reg(email, MailedCode(QStringLiteral("\r\n\r\n") + mail.Sent.last().second)), scOk);
}

TEST(ServiceMailQueueTest, TheQueueIsBoundedWhileTheRelayIsSlow)
{
    // A relay that takes the connection and never says a word.
    QTcpServer silent;
    // The system accepts the connection for the listening socket, but nothing here reads or writes
    // on it, so the mailer waits for a greeting that does not come.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    TMailSettings settings;
    settings.Host = QStringLiteral("127.0.0.1");
    settings.Port = silent.serverPort();
    // TLS is off and no user is set, so no password is involved and the settings stay minimal.
    settings.StartTls = false;
    settings.From = QStringLiteral("brimservice@brimlake.test");
    // The last argument is the number of mails that may wait, here three.
    TMailer mailer(settings, {}, {}, 3);
    ASSERT_TRUE(mailer.Queue(QStringLiteral("a@brimlake.test"), QStringLiteral("s"), QStringLiteral("t")));
    // The first is on its way once the relay has its connection.
    ASSERT_TRUE(QTest::qWaitFor([&] { return silent.hasPendingConnections(); }, 60000));
    // The mail on its way does not count as waiting. One in transit and three in the queue make
    // four accepted, and the fifth is turned down.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(mailer.Queue(QStringLiteral("b%1@brimlake.test").arg(i), QStringLiteral("s"), QStringLiteral("t")));
    EXPECT_FALSE(mailer.Queue(QStringLiteral("c@brimlake.test"), QStringLiteral("s"), QStringLiteral("t")));
    // An address that would bend the envelope or a header is never queued.
    EXPECT_FALSE(mailer.Queue(QStringLiteral("x@brimlake.test>\r\nRCPT TO:<y@brimlake.test"), QStringLiteral("s"),
                              QStringLiteral("t")));
}

TEST(ServiceMailQueueTest, AMessageLineStartingWithADotIsStuffed)
{
    // The text mixes bare line feeds with a full line break and holds two lines that start with a
    // dot, one of them nothing but the dot.
    const QByteArray data = TMailer::Compose(QStringLiteral("from@brimlake.test"),
                                             {QStringLiteral("to@brimlake.test"), QStringLiteral("S"),
                                              QStringLiteral("one\n.\n.two\r\nthree")},
                                             0);
    // A line with a single dot ends the message in SMTP, so the sender doubles a leading dot: "."
    // becomes ".." and ".two" becomes "..two". Bare line feeds turn into full line breaks, and the
    // text gets one at its end. The blank line in front separates headers from text.
    EXPECT_TRUE(data.contains("\r\n\r\none\r\n..\r\n..two\r\nthree\r\n"));
    // Pins the first three headers and their order; what follows them is left open.
    EXPECT_TRUE(data.startsWith("From: from@brimlake.test\r\nTo: to@brimlake.test\r\nSubject: S\r\n"));
}

} // namespace servicemailtest
