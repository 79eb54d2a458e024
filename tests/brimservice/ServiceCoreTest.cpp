// The service's rules without HTTP: passwords only as salted hashes, tokens
// only as digests, failed logins slowed down, tokens that expire and end,
// disabled accounts, and the reply signature the client checks.
#include "FileStorage.h"
#include "ServiceCore.h"
#include "ServiceCrypto.h"
#include "ServiceImages.h"
#include "ServiceSigning.h"
#include "ServiceStore.h"
#include "talvik/TalvikHttpUtils.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zlib.h>

using namespace brimservice;

namespace {

// Each test gets its own database and file folder in a temporary directory, and a clock that moves
// only when the test changes Now. Waits and expiry can so be checked to the millisecond without
// sleeping.
class ServiceCoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        QString error;
        Store = TServiceStore::OpenSqlite(Dir.filePath(QStringLiteral("db.sqlite")), &error);
        ASSERT_TRUE(Store) << error.toStdString();
        Files = std::make_unique<TFolderFileStorage>(Dir.filePath(QStringLiteral("files")));
        // The settings come from the new store, then the iteration count is lowered before the
        // core is built, which keeps the many hashes in these tests cheap.
        brimservice::TServiceSettings settings = brimservice::TServiceSettings::Load(*Store);
        settings.Pbkdf2Iterations = 1000;
        // The lambda reads Now on every call, so adding to Now moves the core's time at once.
        Core = std::make_unique<TServiceCore>(*Store, *Files, settings, [this] { return Now; });
    }
    // Registers an account and returns its session token, the payload's "sid". Every call uses the
    // same Client, so all of them count towards the free registrations of one address.
    QString Register(const QString &AEmail = QStringLiteral("ann@example.org"))
    {
        const TServiceResult r = Core->Register(AEmail, Password, QStringLiteral("Team"), {}, {}, Client);
        EXPECT_EQ(r.Code, scOk) << r.Message.toStdString();
        return r.Payload.toObject().value(QStringLiteral("sid")).toString();
    }
    TServiceResult Login(const QString &APassword, const QString &AToken = QString())
    {
        return Core->Login(QStringLiteral("ann@example.org"), APassword, AToken, Client);
    }
    // Returns the first column of each row as text. A failed query gives an empty list just like
    // one without rows, so callers check the size before they rely on the values.
    QStringList Column(const char *ASql)
    {
        QStringList values;
        QSqlQuery q(Store->Database());
        q.exec(QLatin1String(ASql));
        while (q.next())
            values << q.value(0).toString();
        return values;
    }

    // Members are destroyed in reverse order: the core goes before the storage and the store it
    // was built on, and the directory goes last, after the database is closed.
    QTemporaryDir Dir;
    std::unique_ptr<TServiceStore> Store;
    std::unique_ptr<TFolderFileStorage> Files;
    std::unique_ptr<TServiceCore> Core;
    // In milliseconds: adding 1000 lets one second pass.
    qint64 Now = 1700000000000;
    const QString Password = QStringLiteral("correct horse");
    // The first field is the address by which registrations are counted. A test that needs another
    // caller passes its own TClientInfo.
    TClientInfo Client{QStringLiteral("127.0.0.1"), QStringLiteral("http://127.0.0.1:1")};
};

TEST(ServiceCryptoTest, PasswordHashIsSaltedPbkdf2AndChecksInBothDirections)
{
    const QString a = HashPassword(QStringLiteral("pässword"), 1000);
    const QString b = HashPassword(QStringLiteral("pässword"), 1000);
    EXPECT_TRUE(a.startsWith(QStringLiteral("pbkdf2-sha256$1000$")));
    EXPECT_NE(a, b); // a salt of its own each time
    EXPECT_FALSE(a.contains(QStringLiteral("pässword")));
    // The password has a letter outside ASCII, so hashing and checking must encode it alike. The
    // plain "password" must not match it.
    EXPECT_TRUE(VerifyPassword(QStringLiteral("pässword"), a));
    EXPECT_FALSE(VerifyPassword(QStringLiteral("password"), a));
    // A stored value that isn't in the hash format is a failed check, not a comparison with plain
    // text.
    EXPECT_FALSE(VerifyPassword(QStringLiteral("pässword"), QStringLiteral("plain text")));
    // The count is read back from the hash text itself, so a hash can still be checked after the
    // setting changes.
    EXPECT_EQ(HashIterations(a), 1000);
    const QString token = NewToken();
    EXPECT_EQ(token.size(), 64);
    EXPECT_NE(token, NewToken());
    EXPECT_TRUE(IsObjectId(NewObjectId()));
    // Text with path steps is no object id, whatever its length.
    EXPECT_FALSE(IsObjectId(QStringLiteral("../../etc/passwd00000000")));
}

TEST_F(ServiceCoreTest, DatabaseKeepsNeitherPasswordNorToken)
{
    const QString token = Register();
    ASSERT_EQ(token.size(), 64);
    // Registration and login both hand out a token, so both are searched for below.
    const QString second = Login(Password).Payload.toObject().value(QStringLiteral("sid")).toString();
    ASSERT_FALSE(second.isEmpty());
    const QStringList hashes = Column("SELECT password_hash FROM accounts");
    ASSERT_EQ(hashes.size(), 1);
    EXPECT_TRUE(hashes.first().startsWith(QStringLiteral("pbkdf2-sha256$")));
    QFile db(Dir.filePath(QStringLiteral("db.sqlite")));
    ASSERT_TRUE(db.open(QIODevice::ReadOnly));
    QByteArray bytes = db.readAll();
    // While the store is open, SQLite may still hold recent changes in the write-ahead file, so
    // searching the main file alone could miss a secret.
    QFile wal(Dir.filePath(QStringLiteral("db.sqlite-wal")));
    if (wal.open(QIODevice::ReadOnly))
        bytes += wal.readAll();
    for (const QString &secret : {Password, token, second}) {
        EXPECT_FALSE(bytes.contains(secret.toUtf8())) << secret.toStdString();
    }
    // Shows that the session really was stored, as a digest. Without this, the search above would
    // also pass if nothing had been written.
    EXPECT_TRUE(Store->SessionDigests().contains(TokenDigest(token)));
}

TEST_F(ServiceCoreTest, TokensExpireAndEndWithLogout)
{
    const QString token = Register();
    EXPECT_TRUE(Core->Authenticate(token));
    // The automatic login of a client that kept its token.
    EXPECT_EQ(Login(QString(), token).Code, scOk);
    // The token belongs to ann, so it doesn't log in another address.
    EXPECT_EQ(Core->Login(QStringLiteral("bob@example.org"), QString(), token, Client).Code, scRefused);
    // The limit is exact: one millisecond before the lifetime is over the token still works, and
    // at the full lifetime it is refused, also for the automatic login.
    Now += Core->Settings().TokenLifetimeMs - 1;
    EXPECT_TRUE(Core->Authenticate(token));
    Now += 1;
    EXPECT_FALSE(Core->Authenticate(token));
    EXPECT_EQ(Core->UserInfo(token, Client).Code, scRefused);
    EXPECT_EQ(Login(QString(), token).Code, scRefused);

    const QString fresh = Login(Password).Payload.toObject().value(QStringLiteral("sid")).toString();
    EXPECT_EQ(Core->Logout(fresh).Code, scOk);
    EXPECT_FALSE(Core->Authenticate(fresh));
    // The token ended with the first logout, so a second one is refused like any unknown token.
    EXPECT_EQ(Core->Logout(fresh).Code, scRefused);
    EXPECT_EQ(Core->AllNotices(fresh, Client).Code, scRefused);
}

TEST_F(ServiceCoreTest, RepeatedFailedLoginsWaitLongerAndLonger)
{
    Register();
    // The free failures are refused at once, without a wait. The last of them starts the first
    // lock of one second.
    for (int i = 0; i < Core->Settings().FreeFailures; ++i) {
        EXPECT_EQ(Login(QStringLiteral("wrong pass")).Code, scRefused) << i;
    }
    // Locked: even the right password waits, and nothing is checked meanwhile.
    TServiceResult locked = Login(Password);
    EXPECT_EQ(locked.Code, scTooManyFailures);
    EXPECT_TRUE(locked.Message.contains(QStringLiteral("1 seconds")));
    // The lock is over after exactly 1000 ms. The attempt made during it did not lengthen it.
    Now += 1000;
    // This attempt is checked again, and its failure doubles the wait from one second to two.
    EXPECT_EQ(Login(QStringLiteral("wrong pass")).Code, scRefused);
    EXPECT_TRUE(Login(Password).Message.contains(QStringLiteral("2 seconds")));
    Now += 2000;
    EXPECT_EQ(Login(Password).Code, scOk);
    // A success starts the count again.
    EXPECT_EQ(Login(QStringLiteral("wrong pass")).Code, scRefused);
    EXPECT_EQ(Login(Password).Code, scOk);
    // An unknown address is refused like a wrong password.
    EXPECT_EQ(Core->Login(QStringLiteral("nobody@example.org"), Password, {}, Client).Code, scRefused);
}

TEST_F(ServiceCoreTest, RegistrationsOfOneAddressWaitAfterTheFreeOnesAndATakenAddressAnswersAlike)
{
    // Uses up the free registrations of the shared Client address. The following one must wait one
    // second.
    const int free = Core->Settings().FreeRegistrations;
    for (int i = 0; i < free; ++i)
        Register(QStringLiteral("user%1@example.org").arg(i));
    // The next one waits, taken address or not, and nothing is stored.
    const TServiceResult waiting =
        Core->Register(QStringLiteral("late@example.org"), Password, {}, {}, {}, Client);
    EXPECT_EQ(waiting.Code, scTooManyFailures);
    EXPECT_TRUE(waiting.Message.contains(QStringLiteral("1 seconds"))) << waiting.Message.toStdString();
    EXPECT_FALSE(Store->AccountByEmail(QStringLiteral("late@example.org")));
    // Another address registers meanwhile; the administrator is never held up.
    EXPECT_EQ(Core->Register(QStringLiteral("other@example.org"), Password, {}, {}, {},
                             TClientInfo{QStringLiteral("10.9.9.9"), {}})
                  .Code,
              scOk);
    EXPECT_EQ(Core->AddAccount(QStringLiteral("admin-made@example.org"), Password, {}).Code, scOk);
    Now += 1000;
    // Allowed once the second has passed, and it sets the next wait to two seconds: refused after
    // 1999 ms, let through at 2000.
    Register(QStringLiteral("late@example.org"));
    // Waits double.
    Now += 1999;
    EXPECT_EQ(Core->Register(QStringLiteral("later@example.org"), Password, {}, {}, {}, Client).Code, scTooManyFailures);
    Now += 1;
    // USER0 is the user0 registered in the loop, in another letter case. The wait is over, so this
    // answer comes from the address being taken, and its message doesn't say so outright.
    const TServiceResult taken = Core->Register(QStringLiteral("USER0@example.org"), Password, {}, {}, {}, Client);
    EXPECT_EQ(taken.Code, scFailed);
    EXPECT_EQ(taken.Message, QStringLiteral("This e-mail address cannot be registered. If it is yours, log in instead."));
}

TEST_F(ServiceCoreTest, DisabledAccountIsAbnormalAndItsTokensEnd)
{
    const QString token = Register();
    const std::optional<TAccount> account = Store->AccountByEmail(QStringLiteral("ANN@example.org"));
    ASSERT_TRUE(account);
    // The flag is set directly in the store while the core is running. The token must stop working
    // at once, with no logout and no change of time.
    ASSERT_TRUE(Store->SetDisabled(account->Id, true));
    EXPECT_FALSE(Core->Authenticate(token));
    // The right password gets the answer for a disabled account, which differs from the one for a
    // wrong password.
    EXPECT_EQ(Login(Password).Code, scAccountDisabled);
    EXPECT_EQ(Login(QString(), token).Code, scAccountDisabled);
    // A taken address (in any letter case) is not registered twice.
    EXPECT_EQ(Core->Register(QStringLiteral("Ann@Example.org"), Password, {}, {}, {}, Client).Code, scFailed);
}

TEST_F(ServiceCoreTest, RegistrationAndNicknameInputIsChecked)
{
    struct Case
    {
        QString Email;
        QString Password;
        int Code;
    };
    // Five characters are too short for a password and six are enough; 129 are too many. The
    // accepted case comes last and uses the same address as the refused ones before it, so it
    // would fail as taken had one of them been stored. Its spaces show that the address is
    // trimmed.
    const Case cases[] = {
        {QStringLiteral("no-at-sign"), QStringLiteral("secret1"), scFailed},
        {QStringLiteral("a@b.c"), QStringLiteral("secret1"), scFailed},
        {QStringLiteral("x@example.org"), QStringLiteral("short"), scFailed},
        {QStringLiteral("x@example.org"), QString(129, QLatin1Char('p')), scFailed},
        {QStringLiteral("  x@example.org "), QStringLiteral("secret"), scOk},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Core->Register(c.Email, c.Password, {}, {}, {}, Client).Code, c.Code) << c.Email.toStdString();
    }
    const QString token = Register();
    // Names are trimmed before they are checked, so blanks alone count as empty. 51 characters are
    // too many, and " Ann " is stored as "Ann".
    EXPECT_EQ(Core->SetName(token, QStringLiteral("   "), Client).Code, scFailed);
    EXPECT_EQ(Core->SetName(token, QString(51, QLatin1Char('n')), Client).Code, scFailed);
    const TServiceResult named = Core->SetName(token, QStringLiteral(" Ann "), Client);
    ASSERT_EQ(named.Code, scOk);
    EXPECT_EQ(named.Payload.toObject().value(QStringLiteral("user")).toObject().value(QStringLiteral("name")).toString(),
              QStringLiteral("Ann"));
}

TEST_F(ServiceCoreTest, NoticesAreMarkedReadPerAccount)
{
    const QString ann = Register();
    const QString bob = Register(QStringLiteral("bob@example.org"));
    TNotice notice;
    notice.Title = QStringLiteral("Maintenance");
    notice.Level = 2;
    notice.Url = QStringLiteral("https://example.org/maintenance");
    const TServiceResult added = Core->AddNotice(notice, {});
    ASSERT_EQ(added.Code, scOk) << added.Message.toStdString();
    const QString id = added.Payload.toObject().value(QStringLiteral("ID")).toString();
    EXPECT_TRUE(IsObjectId(id));
    // The same notice is sent again with one bad value at a time. The address is cleared before
    // the level is set to 0, so the file address can't be the reason for the second refusal.
    notice.Url = QStringLiteral("file:///etc/passwd");
    EXPECT_EQ(Core->AddNotice(notice, {}).Code, scFailed);
    notice.Url.clear();
    notice.Level = 0;
    EXPECT_EQ(Core->AddNotice(notice, {}).Code, scFailed);

    EXPECT_EQ(Core->SetNoticeRead(ann, id).Code, scOk);
    // Well formed as an id, but no notice has it.
    EXPECT_EQ(Core->SetNoticeRead(ann, QStringLiteral("000000000000000000000000")).Code, scFailed);
    // Finds the notice in the account's list and returns its read mark. A missing notice is
    // reported as a failure, since the plain false would otherwise look like an unread one.
    auto readOf = [this, &id](const QString &AToken) {
        for (const QJsonValue &v : Core->AllNotices(AToken, Client).Payload.toArray())
            if (v.toObject().value(QStringLiteral("ID")).toString() == id)
                return v.toObject().value(QStringLiteral("readed")).toBool();
        ADD_FAILURE() << "notice missing";
        return false;
    };
    EXPECT_TRUE(readOf(ann));
    EXPECT_FALSE(readOf(bob));
}

TEST(ServiceSigningTest, ClientAcceptsTheServiceSignatureAndRefusesAChangedReply)
{
    const QString secret = QStringLiteral("s3cret");
    // The reply mixes numbers, text, a boolean, nested objects and an array, with "&", "=" and a
    // letter outside ASCII in the message. Both sides must turn all of it into the same text to
    // sign.
    const QJsonObject reply{{"code", 0},
                            {"message", QStringLiteral("a&b=c ü")},
                            {"payload", QJsonObject{{"user", QJsonObject{{"id", 12}, {"name", "Ann"}, {"medal", 3}}},
                                                    {"list", QJsonArray{1, "x", QJsonObject{{"a", 1}}, true}},
                                                    {"sid", QStringLiteral("abc")}}}};
    const QJsonObject signedReply = SignReply(reply, secret);
    // The client checks the text as received, so the signed object is written out as JSON first.
    const QString text = QString::fromUtf8(QJsonDocument(signedReply).toJson(QJsonDocument::Compact));
    EXPECT_TRUE(TSignature(secret).IsValidSignature(text)) << text.toStdString();
    EXPECT_FALSE(TSignature(QStringLiteral("other")).IsValidSignature(text));
    QString changed = text;
    // Changes a value two levels down in the payload, so the signature must cover nested values
    // and not just the top level.
    changed.replace(QStringLiteral("\"Ann\""), QStringLiteral("\"Bob\""));
    EXPECT_FALSE(TSignature(secret).IsValidSignature(changed));

    // Request parameters signed by the client check out on the service.
    TParamHeaders params;
    params.Add(QStringLiteral("email"), QStringLiteral("ann@example.org"));
    params.Add(QStringLiteral("nonceStr"), QStringLiteral("AbCdEfGhIj"));
    // The value contains "&" and "=", the characters that separate parameters, so both sides have
    // to treat them alike.
    params.Add(QStringLiteral("password"), QStringLiteral("p&=ss"));
    QList<QPair<QString, QString>> pairs;
    for (int i = 0; i < params.Count(); ++i)
        pairs.append({params.GetPairs(i).Header, params.GetPairs(i).Value});
    EXPECT_EQ(SignParameters(pairs, secret), TSignature(secret).SignatureURI(params));
    // Without a secret there is no signature at all.
    EXPECT_TRUE(SignParameters(pairs, QString()).isEmpty());
}

TEST(ServicePictureTest, OnlyBoundedDecodablePicturesAreStoredAsPng)
{
    QImage small(300, 200, QImage::Format_RGB32);
    small.fill(Qt::red);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(small.save(&buffer, "JPG"));
    QString error;
    // A JPEG goes in and a PNG comes out, scaled to the bound of 100 with its proportions kept:
    // 200 * 100 / 300 is 66.7, so the height may be 67, give or take one for rounding.
    const QByteArray png = NormalizePicture(jpeg, 100, &error);
    ASSERT_FALSE(png.isEmpty()) << error.toStdString();
    const QImage back = QImage::fromData(png, "PNG");
    EXPECT_EQ(back.width(), 100);
    EXPECT_LE(qAbs(back.height() - 67), 1);

    EXPECT_TRUE(NormalizePicture(QByteArray("<svg onload=alert(1)>"), 100, &error).isEmpty());
    // One byte over the size limit.
    EXPECT_TRUE(NormalizePicture(QByteArray(KMaxPictureBytes + 1, 'x'), 100, &error).isEmpty());
    // A header that claims a huge picture is refused before any pixel is decoded.
    QImage huge(1, 1, QImage::Format_RGB32);
    QByteArray header;
    QBuffer hb(&header);
    hb.open(QIODevice::WriteOnly);
    // Starts from a real PNG of one pixel, so that its header can be changed in place. Width is
    // the big-endian number in bytes 16 to 19, after the 8-byte signature and the header chunk's
    // length and type.
    huge.save(&hb, "PNG");
    header[16] = 0;
    header[17] = 0;
    header[18] = char(0x40);
    header[19] = 0; // width 16384, with the header's checksum made again
    // The checksum covers the chunk's 4-byte type and its 13 bytes of data, 17 bytes from offset
    // 12, and is stored after them at offset 29, highest byte first. With the old checksum the
    // picture could be refused as damaged, and its size would not be tested.
    const quint32 crc = quint32(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(header.constData() + 12), 17));
    for (int i = 0; i < 4; ++i)
        header[29 + i] = char((crc >> (24 - 8 * i)) & 0xFF);
    EXPECT_TRUE(NormalizePicture(header, 100, &error).isEmpty());
}

TEST(ServiceFileStorageTest, KeysNeverLeaveTheFolder)
{
    QTemporaryDir dir;
    TFolderFileStorage files(dir.filePath(QStringLiteral("files")));
    // A good key is stored first, in a subfolder the test did not make, so the refusals below
    // can't come from a storage that refuses everything.
    EXPECT_TRUE(files.Put(QStringLiteral("avatars/a.png"), "x"));
    EXPECT_EQ(files.Get(QStringLiteral("avatars/a.png")).value_or(QByteArray()), QByteArray("x"));
    // These keys step out of the folder, directly or from inside a subfolder, are absolute, use
    // capital letters, have an empty part or are empty.
    for (const char *key : {"../escape.png", "avatars/../../x", "/abs.png", "Avatars/A.png", "a//b", ""}) {
        EXPECT_FALSE(files.Put(QLatin1String(key), "y")) << key;
    }
    // Where "../escape.png" would have landed. The check shows that nothing was written, beyond
    // Put returning false.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("escape.png"))));
}

} // namespace
