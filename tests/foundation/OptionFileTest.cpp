// Plain and encrypted option files and the cipher behind them.
#include "resources/UAppUtils.h"
#include "support/TestSupport.h"
#include "talvik/TalvikEncryptUtils.h"
#include "talvik/TalvikOptionBase.h"
#include "talvik/TalvikSecurityOption.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using brim::test::ReadFile;
using brim::test::WriteFile;

namespace {

const char *kDefaults = R"({"recent":[],"user":{"name":"","level":1}})";

// The base class decides whether the file is plain or encrypted; file name and defaults are
// handled the same way for both, so the tests differ only in the storage.
template <typename Base>
class TTestOption : public Base
{
public:
    // FFile is set after the Base constructor has finished, so a Base constructor could not reach
    // GetOptionFileName as overridden here. The tests get their objects from Create, which returns
    // them with the data already loaded.
    explicit TTestOption(QString file) : FFile(std::move(file)) {}
    QString GetOptionFileName() const override { return FFile; }
    QString GetDefaultOptionJSON() const override { return QString::fromLatin1(kDefaults); }

private:
    QString FFile;
};
using TPlainOption = TTestOption<TAppOptionBase>;
using TSecretOption = TTestOption<TSecurityOptionBase>;

class OptionFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir(GetUserDataDir()).removeRecursively();
        // Setting the name also drops the cached key, so a key loaded by one test does not carry
        // over into the next.
        SetOptionKeyFileName(QString());
    }
    void TearDown() override
    {
        // Runs even when a test stops at a failed ASSERT, for instance while another key file is
        // still selected.
        SetOptionKeyFileName(QString());
        QDir(GetUserDataDir()).removeRecursively();
    }
    static QString File(const char *name) { return GetUserDataDir() + QStringLiteral("/user/") + QLatin1String(name); }
    // Lists the copies put aside next to the given file: for profile.json, the files named
    // profile.json.damaged- plus some ending.
    static QStringList Aside(const QString &file)
    {
        const QFileInfo info(file);
        return info.dir().entryList({info.fileName() + QStringLiteral(".damaged-*")}, QDir::Files);
    }
};

TEST_F(OptionFileTest, PlainFileDefaultsAndRoundTrip)
{
    const QString file = File("recent.json");
    auto o = TAppOptionBase::Create<TPlainOption>(file);
    EXPECT_EQ(o->Data(), nlohmann::ordered_json::parse(kDefaults));
    ASSERT_TRUE(QFileInfo::exists(file)); // defaults written for a missing file
    o->Data()["user"]["name"] = "Zoë";
    ASSERT_TRUE(o->Save());
    auto back = TAppOptionBase::Create<TPlainOption>(file);
    EXPECT_EQ(back->Data(), o->Data());
    // Clearing leaves an empty object, not the defaults.
    back->Clear();
    EXPECT_EQ(back->AsJSON(), QStringLiteral("{}"));
}

TEST_F(OptionFileTest, DamagedPlainFileIsSetAside)
{
    const QString file = File("profile.json");
    // An empty file, JSON that breaks off, and valid JSON that is not an object all count as
    // damaged.
    for (const QByteArray &bad : {QByteArray(""), QByteArray("{\"a\":"), QByteArray("42")}) {
        // Without this, copies set aside in earlier rounds would remain and the count of one below
        // would fail from the second round on.
        QDir(GetUserDataDir()).removeRecursively();
        ASSERT_TRUE(WriteFile(file, bad));
        auto o = TAppOptionBase::Create<TPlainOption>(file);
        EXPECT_EQ(o->Data(), nlohmann::ordered_json::parse(kDefaults));
        const QStringList aside = Aside(file);
        ASSERT_EQ(aside.size(), 1) << bad.constData();
        EXPECT_EQ(ReadFile(QFileInfo(file).dir().filePath(aside.first())), bad);
    }
}

// Written and read back: the same JSON, and the file holds none of it in
// the clear.
TEST_F(OptionFileTest, EncryptedFileRoundTripHidesContent)
{
    const QString file = File("account.dat");
    auto o = TAppOptionBase::Create<TSecretOption>(file);
    o->Data()["user"]["name"] = "visible-name-42";
    o->Data()["token"] = "T0KEN-value";
    ASSERT_TRUE(o->Save());
    const QByteArray bytes = ReadFile(file);
    // Member names are searched for as well as values, since the structure of the options must not
    // show either.
    for (const char *plain : {"visible-name-42", "T0KEN-value", "\"user\"", "\"token\"", "\"recent\""}) {
        EXPECT_FALSE(bytes.contains(plain)) << plain;
    }
    auto back = TAppOptionBase::Create<TSecretOption>(file);
    EXPECT_EQ(back->Data(), o->Data());
    // A file that decrypts properly must not be treated as damaged.
    EXPECT_TRUE(Aside(file).isEmpty());
}

TEST_F(OptionFileTest, UnreadableEncryptedFileIsKeptAndDefaultsUsed)
{
    const QString file = File("account.dat");
    auto o = TAppOptionBase::Create<TSecretOption>(file);
    o->Data()["token"] = "abc";
    ASSERT_TRUE(o->Save());
    const QByteArray original = ReadFile(file);

    // Each damage function runs later, inside the loop, and works on the file and the original
    // bytes captured by reference.
    struct Case
    {
        const char *what;
        std::function<void()> damage;
    } cases[] = {
        {"other key", [] { SetOptionKeyFileName(GetUserDataDir() + QStringLiteral("/other.key")); }},
        {"flipped byte",
         [&] {
             QByteArray b = original;
             // Flipping a single bit keeps the size and guarantees a changed byte, so only a check
             // of the content can notice it.
             b[b.size() / 2] = char(b[b.size() / 2] ^ 0x01);
             WriteFile(file, b);
         }},
        {"truncated", [&] { WriteFile(file, original.left(original.size() - 7)); }},
        {"plain JSON", [&] { WriteFile(file, "{\"token\":\"abc\"}"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each round goes back to the good state first: default key, no set-aside copies, original
        // bytes. Otherwise the key chosen in the first case would make all later cases fail for
        // the wrong reason.
        SetOptionKeyFileName(QString());
        for (const QString &f : Aside(file))
            QFile::remove(QFileInfo(file).dir().filePath(f));
        WriteFile(file, original);
        c.damage();
        // Read after the damage, because the copy set aside must match what was on disk at
        // loading. In the "other key" case these are still the original bytes.
        const QByteArray before = ReadFile(file);
        auto back = TAppOptionBase::Create<TSecretOption>(file);
        EXPECT_EQ(back->Data(), nlohmann::ordered_json::parse(kDefaults));
        const QStringList aside = Aside(file);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(ReadFile(QFileInfo(file).dir().filePath(aside.first())), before); // never overwritten
    }
}

TEST_F(OptionFileTest, KeyFileIsPrivateAndReused)
{
    const QByteArray key1 = OptionFileKey();
    const QString keyFile = OptionKeyFileName();
    EXPECT_EQ(keyFile, GetConfigDir() + QStringLiteral("/option.key"));
    ASSERT_TRUE(QFileInfo::exists(keyFile));
    // Masks out read and write for the owner and the current user; whatever is left, such as
    // group, other or execute rights, must be empty.
    EXPECT_EQ(QFileInfo(keyFile).permissions() & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::Permissions());
    const QByteArray stored = ReadFile(keyFile);
    EXPECT_EQ(stored.size(), 64);
    SetOptionKeyFileName(QString()); // drops the cache
    // With the cache dropped, the same key can only come from the file, and the last check below
    // shows that reading it did not rewrite the file.
    EXPECT_EQ(OptionFileKey(), key1);
    EXPECT_NE(OptionTextKey(), key1);
    EXPECT_EQ(ReadFile(keyFile), stored);
}

TEST_F(OptionFileTest, TextCipher)
{
    const QString hex = TSecurityOptionBase::EncryptText(QStringLiteral("pässwörd 日本"));
    ASSERT_FALSE(hex.isEmpty());
    EXPECT_FALSE(hex.contains(QStringLiteral("ss")));
    EXPECT_EQ(TSecurityOptionBase::DecryptText(hex), QStringLiteral("pässwörd 日本"));
    // Upper-case hex digits are accepted as well.
    EXPECT_EQ(TSecurityOptionBase::DecryptText(hex.toUpper()), QStringLiteral("pässwörd 日本"));
    // Equal texts give different results on each call, so encrypted values cannot be compared to
    // find out whether the texts are equal.
    EXPECT_NE(TSecurityOptionBase::EncryptText(QStringLiteral("x")), TSecurityOptionBase::EncryptText(QStringLiteral("x")));
    // The inputs are non-hex characters, nothing at all, one byte missing, an odd number of
    // digits, and a replaced first byte. Each gives an empty string instead of an exception.
    for (const QString &bad : QStringList{QStringLiteral("zz"), QString(), hex.left(hex.size() - 2), hex.left(hex.size() - 1),
                               QStringLiteral("00") + hex.mid(2)})
        EXPECT_EQ(TSecurityOptionBase::DecryptText(bad), QString()) << bad.left(20).toStdString();
    // An empty text also comes back empty, so callers cannot tell it from a failed decryption by
    // the result alone.
    EXPECT_EQ(TSecurityOptionBase::DecryptText(TSecurityOptionBase::EncryptText(QString())), QString());
}

// The derived keys are kept per pass phrase and salt: texts encrypted
// together share a salt but nothing else, and a kept key opens nothing of
// another pass phrase, however often it is tried.
TEST_F(OptionFileTest, KeptKeysServeTheirPassPhraseOnly)
{
    // The first and last texts are equal on purpose: their ciphers can then differ only through
    // what changes with each encryption.
    const QByteArray texts[] = {"first", "second", "first"};
    QList<QByteArray> ciphers;
    for (const QByteArray &t : texts) {
        QByteArray c;
        ASSERT_TRUE(TDesUtil::Encrypt(t, "phrase A", c));
        ciphers << c;
    }
    // Four bytes come before the salt, which takes bytes 4 to 19; the block compared further down
    // takes bytes 20 to 35.
    const int saltAt = 4, saltLen = 16, ivLen = 16;
    for (const QByteArray &c : ciphers) {
        EXPECT_EQ(c.mid(saltAt, saltLen), ciphers.first().mid(saltAt, saltLen));
    }
    EXPECT_NE(ciphers[0].mid(saltAt + saltLen, ivLen), ciphers[2].mid(saltAt + saltLen, ivLen));
    EXPECT_NE(ciphers[0], ciphers[2]);
    // In the second round the keys derived in the first may already be kept, so a mix-up between
    // the pass phrases would show here.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < ciphers.size(); ++i) {
            QByteArray plain("untouched");
            EXPECT_FALSE(TDesUtil::Decrypt(ciphers[i], "phrase B", plain)) << round << i;
            // A failed decryption leaves the output argument as it was.
            EXPECT_EQ(plain, "untouched");
            ASSERT_TRUE(TDesUtil::Decrypt(ciphers[i], "phrase A", plain));
            EXPECT_EQ(plain, texts[i]);
            QByteArray tampered = ciphers[i];
            tampered[tampered.size() - 40] = char(tampered[tampered.size() - 40] ^ 0x01);
            // One changed bit must make the call fail; altered plain text must not be returned as
            // a success.
            EXPECT_FALSE(TDesUtil::Decrypt(tampered, "phrase A", plain)) << round << i;
        }
    QByteArray other;
    ASSERT_TRUE(TDesUtil::Encrypt("first", "phrase B", other));
    EXPECT_NE(other.mid(saltAt, saltLen), ciphers.first().mid(saltAt, saltLen));
}

TEST_F(OptionFileTest, StreamCipher)
{
    QByteArray plain("stream content"), cipher, back;
    QBuffer in(&plain), out(&cipher), again(&back);
    in.open(QIODevice::ReadOnly);
    // Opened for both directions because encryption writes to this buffer and both decryptions
    // read from it.
    out.open(QIODevice::ReadWrite);
    again.open(QIODevice::ReadWrite);
    ASSERT_TRUE(TDesUtil::EntryptStream(in, out, "pass phrase"));
    // The target comes first here, while EntryptStream takes the source first. The test does not
    // rewind the buffer between the calls, so positioning it is left to the two functions.
    ASSERT_TRUE(TDesUtil::DecryptStream(again, out, "pass phrase"));
    EXPECT_EQ(back, plain);
    QByteArray wrong;
    QBuffer wrongOut(&wrong);
    wrongOut.open(QIODevice::ReadWrite);
    EXPECT_FALSE(TDesUtil::DecryptStream(wrongOut, out, "other phrase"));
    // With the wrong pass phrase nothing may reach the target, not even a part of the text.
    EXPECT_TRUE(wrong.isEmpty());
}

} // namespace
