// The profile of the accounts that signed in here: what a damaged file
// gives, one entry per e-mail with the last user first, no password ever
// written, and the checks of the team records.
#include "pcommon/access/UBrimEnterpriseType.h"
#include "pcommon/access/UUserManager.h"
#include "resources/UAppUtils.h"
#include "support/TestSupport.h"
#include "talvik/TalvikEncryptUtils.h"
#include "talvik/TalvikSecurityOption.h"

#include <QFile>
#include <QJsonDocument>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Each test starts and ends without a profile file. The file has one fixed path in the user data
// directory, so whatever a test left there would be read by the next Create().
class UserProfileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        QFile::remove(ProfileFile());
    }
    void TearDown() override { QFile::remove(ProfileFile()); }
    static QString ProfileFile() { return GetUserDataDir() + QStringLiteral("/Brimlake.dat"); }
    // The decrypted JSON of the profile file.
    static QByteArray PlainProfile()
    {
        QFile f(ProfileFile());
        // A file that does not open gives an empty array, so a test that looks for the absence of
        // some text must first assert that the result is not empty.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QByteArray plain;
        TDesUtil::Decrypt(f.readAll(), OptionFileKey(), plain);
        return plain;
    }
    // The default token is not empty, so a user made here can still count as having credentials
    // after a reload, when no password is left.
    static TUserInfo User(const QString &AEmail, const QString &ASid = QStringLiteral("tok"))
    {
        TUserInfo u;
        u.SetEmail(AEmail);
        u.SetSID(ASid);
        u.SetNickName(AEmail.section(QLatin1Char('@'), 0, 0) + QStringLiteral(" & co"));
        return u;
    }
};

TEST_F(UserProfileTest, MissingEmptyOrUnreadableFileGivesAnEmptyProfileAndTheDefaultFile)
{
    // The three contents mean no file, a file of zero bytes, and a file that is not encrypted. A
    // null QByteArray and QByteArray("") are both empty, so only isNull() can tell the first case
    // from the second.
    for (const QByteArray &content : {QByteArray(), QByteArray(""), QByteArray("not encrypted at all")}) {
        // The round before has left the default file that Create() writes; removing it keeps the
        // cases independent of their order.
        QFile::remove(ProfileFile());
        if (!content.isNull()) {
            ASSERT_TRUE(brim::test::WriteFile(ProfileFile(), content));
        }
        const auto profile = TUserProfile::Create();
        EXPECT_TRUE(profile->UserList().empty());
        EXPECT_EQ(profile->LastUser(), nullptr);
        // toString() gives an empty string for a missing key too, so this check would pass even
        // without a file. The contains() check that follows proves that Create() wrote the default
        // content itself, as nothing here calls Save().
        EXPECT_EQ(QJsonDocument::fromJson(PlainProfile()).object().value(QStringLiteral("lastUser")).toString(),
                  QString());
        EXPECT_TRUE(QJsonDocument::fromJson(PlainProfile()).object().contains(QStringLiteral("lastUser")));
    }
}

TEST_F(UserProfileTest, RecordingKeepsOneEntryPerEmailLastFirstAndNoPassword)
{
    {
        // This profile lives in an inner scope, so the second half of the test works with nothing
        // but what reached the disk.
        const auto profile = TUserProfile::Create();
        TUserInfo ann = User(QStringLiteral("ann@example.org"));
        ann.SetPassword(QStringLiteral("typed-secret"));
        profile->SetLastUser(&ann);
        const TUserInfo bob = User(QStringLiteral("bob@example.org"));
        profile->SetLastUser(&bob);
        // Recording a known address moves its entry to the front and adds none. The list goes from
        // ann to bob, ann and then to ann, bob, which gives size 2 with ann at index 0.
        profile->SetLastUser(&ann);
        const TUserInfo nobody;
        profile->SetLastUser(&nobody); // no e-mail: nothing
        ASSERT_EQ(profile->UserList().size(), 2u);
        EXPECT_EQ(profile->UserList()[0]->Email(), QStringLiteral("ann@example.org"));
        // The addresses are compared on purpose: LastUser() is the entry in the list itself and
        // not a copy of it.
        EXPECT_EQ(profile->LastUser(), profile->UserList()[0].get());
        // The password is already missing from the entry in memory, before Save() has written
        // anything.
        EXPECT_TRUE(profile->LastUser()->Password().isEmpty());
        ASSERT_TRUE(profile->Save());
    }
    const QByteArray plain = PlainProfile();
    // The checks for absent text below would all pass on an empty array.
    ASSERT_FALSE(plain.isEmpty());
    EXPECT_FALSE(plain.contains("typed-secret"));
    // The key must be missing as well, because an encrypted password would not be found by
    // searching for its text.
    EXPECT_FALSE(plain.contains("password"));
    EXPECT_FALSE(plain.contains("ann@example.org")); // secrets are encrypted once more
    QFile raw(ProfileFile());
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // These are the raw bytes with the outer encryption still on, so neither the address nor the
    // nickname, which both begin with "ann", may show through.
    EXPECT_FALSE(raw.readAll().contains("ann"));

    const auto again = TUserProfile::Create();
    ASSERT_EQ(again->UserList().size(), 2u);
    ASSERT_NE(again->LastUser(), nullptr);
    EXPECT_EQ(again->LastUser()->Email(), QStringLiteral("ann@example.org"));
    EXPECT_EQ(again->LastUser()->NickName(), QStringLiteral("ann & co"));
    // No password was stored, so the token read from the file has to be enough by itself.
    EXPECT_TRUE(again->LastUser()->HasCredentials());
    EXPECT_EQ(again->UserList()[1]->Email(), QStringLiteral("bob@example.org"));
}

// Each write encrypts with fresh IVs, so unchanged bytes mean no write.
TEST_F(UserProfileTest, TheFileIsRewrittenOnlyWhenTheProfileChanged)
{
    struct Case
    {
        const char *Name;
        // Applied to a profile that was just loaded from a file in which ann is the only entry and
        // the last user.
        std::function<void(TUserProfile &)> Change;
        // Called on yet another profile created from the file, so it judges what was written and
        // not what the changed object holds in memory.
        std::function<bool(const TUserProfile &)> ReadBack; // nullptr: nothing changed
    };
    // Recording a null user means logged out: the last user is cleared but the entry of ann stays,
    // hence the list size of 1 in the final case.
    const Case cases[] = {
        {"the same user recorded again (the offline login at start)",
         [](TUserProfile &p) {
             // A separate object with equal content is recorded, so the decision to write has to
             // rest on a comparison of the values.
             TUserInfo same;
             same.Assign(*p.LastUser());
             p.SetLastUser(&same);
         },
         nullptr},
        {"a new token",
         [](TUserProfile &p) {
             // All fields are copied first and one is changed, so this single difference must be
             // enough to cause a write.
             TUserInfo u;
             u.Assign(*p.LastUser());
             u.SetSID(QStringLiteral("tok-2"));
             p.SetLastUser(&u);
         },
         [](const TUserProfile &p) { return p.LastUser()->SID() == QStringLiteral("tok-2"); }},
        {"a new nickname",
         [](TUserProfile &p) {
             TUserInfo u;
             u.Assign(*p.LastUser());
             u.SetNickName(QStringLiteral("Ann"));
             p.SetLastUser(&u);
         },
         [](const TUserProfile &p) { return p.LastUser()->NickName() == QStringLiteral("Ann"); }},
        {"another last user",
         [](TUserProfile &p) {
             const TUserInfo bob = User(QStringLiteral("bob@example.org"));
             p.SetLastUser(&bob);
         },
         [](const TUserProfile &p) { return p.LastUser()->Email() == QStringLiteral("bob@example.org"); }},
        {"logged out",
         [](TUserProfile &p) { p.SetLastUser(nullptr); },
         [](const TUserProfile &p) { return p.LastUser() == nullptr && p.UserList().size() == 1; }},
    };
    for (const Case &c : cases) {
        QFile::remove(ProfileFile());
        {
            const auto first = TUserProfile::Create();
            const TUserInfo ann = User(QStringLiteral("ann@example.org"));
            first->SetLastUser(&ann);
            ASSERT_TRUE(first->Save());
        }
        const QByteArray before = brim::test::ReadFile(ProfileFile());
        // Two failed reads would compare as equal and let the unchanged case pass.
        ASSERT_FALSE(before.isEmpty());
        // The change is made on a profile loaded from the file, not on the one that wrote it, as
        // happens after a program start.
        const auto profile = TUserProfile::Create();
        ASSERT_NE(profile->LastUser(), nullptr);
        c.Change(*profile);
        // Save() also returns true when it has nothing to write, so its result does not tell
        // whether the file was touched; only the bytes do.
        ASSERT_TRUE(profile->Save()) << c.Name;
        const QByteArray after = brim::test::ReadFile(ProfileFile());
        if (!c.ReadBack) {
            EXPECT_EQ(after, before) << c.Name;
            continue;
        }
        EXPECT_NE(after, before) << c.Name;
        EXPECT_TRUE(c.ReadBack(*TUserProfile::Create())) << c.Name;
        // Written once, the same content is not written again.
        ASSERT_TRUE(profile->Save());
        EXPECT_EQ(brim::test::ReadFile(ProfileFile()), after) << c.Name;
    }
    // A file removed behind the profile's back is written again.
    const auto profile = TUserProfile::Create();
    // The profile itself is unchanged here, so Save() has to notice the missing file and cannot
    // rely on its record of changes alone.
    QFile::remove(ProfileFile());
    ASSERT_TRUE(profile->Save());
    EXPECT_FALSE(brim::test::ReadFile(ProfileFile()).isEmpty());
    // The final case logged ann out but kept her entry, so both sides count 1.
    EXPECT_EQ(TUserProfile::Create()->UserList().size(), profile->UserList().size());
}

TEST_F(UserProfileTest, DamagedEntriesAndAddressesReadAsEmpty)
{
    // 45 letters and the 6 characters of "@x.org" make 51. The address is well formed and
    // encrypted properly, so its length alone makes it read as empty.
    const QString longMail = QString(45, QLatin1Char('a')) + QStringLiteral("@x.org");
    nlohmann::ordered_json json = {
        {"version", "1.0"},
        {"users",
         {{{"email", TSecurityOptionBase::EncryptText(QStringLiteral("ok@example.org")).toStdString()},
           {"sid", TSecurityOptionBase::EncryptText(QStringLiteral("t1")).toStdString()},
           {"avatarUrl", TSecurityOptionBase::EncryptText(QStringLiteral("https://cdn.example.org/a.png")).toStdString()},
           {"nickName", "%E0%A4"},
           {"enterprise", {{"role", TSecurityOptionBase::EncryptText(QStringLiteral("erSuper")).toStdString()}}}},
          {{"email", TSecurityOptionBase::EncryptText(longMail).toStdString()}, {"rand", "three"}},
          42,
          {{"email", "not-hex"}, {"password", TSecurityOptionBase::EncryptText(QStringLiteral("old")).toStdString()}}}},
        {"lastUser", TSecurityOptionBase::EncryptText(QStringLiteral("ok@example.org")).toStdString()}};
    QByteArray cipher;
    // The outer encryption is done correctly so that Create() gets as far as the entries;
    // otherwise the whole file would count as unreadable and give an empty profile.
    ASSERT_TRUE(TDesUtil::Encrypt(QByteArray::fromStdString(json.dump()), OptionFileKey(), cipher));
    ASSERT_TRUE(brim::test::WriteFile(ProfileFile(), cipher));
    const auto profile = TUserProfile::Create();
    // Four elements go in and three come out. The number 42 is no object and is skipped, while an
    // entry with bad fields stays and has those fields empty, so index 2 is the entry after 42.
    ASSERT_EQ(profile->UserList().size(), 3u);
    const TUserInfo &ok = *profile->UserList()[0];
    EXPECT_EQ(profile->LastUser(), &ok);
    // https stays https; a nickname that does not decode stays as it was.
    EXPECT_EQ(ok.AvatarURL(), QStringLiteral("https://cdn.example.org/a.png"));
    EXPECT_EQ(ok.NickName(), QStringLiteral("%E0%A4"));
    // A role no one knows grants nothing.
    EXPECT_EQ(ok.EnterpriseInfo().FRole, erGuest);
    EXPECT_TRUE(profile->UserList()[1]->Email().isEmpty());
    // "rand" holds a word where a number belongs; it reads as 0 and does not stop the loading.
    EXPECT_EQ(profile->UserList()[1]->RandCount(), 0);
    EXPECT_TRUE(profile->UserList()[2]->Email().isEmpty());
    // The password in this entry is encrypted properly and is still not taken over from the file.
    EXPECT_TRUE(profile->UserList()[2]->Password().isEmpty());
}

TEST(UserInfoTest, ServiceReplyFillsTheUserWithSafeAddressesAndGuestRole)
{
    struct Case
    {
        QString Avatar;
        QString Stored;
    };
    // An https address is kept and http is raised to https, except for the loopback address, which
    // keeps its scheme and port. Other schemes leave nothing.
    const Case cases[] = {
        {QStringLiteral("https://cdn.example.org/a.png"), QStringLiteral("https://cdn.example.org/a.png")},
        {QStringLiteral("http://cdn.example.org/a.png"), QStringLiteral("https://cdn.example.org/a.png")},
        {QStringLiteral("http://127.0.0.1:8931/files/a.png"), QStringLiteral("http://127.0.0.1:8931/files/a.png")},
        {QStringLiteral("file:///etc/passwd"), QString()},
        {QStringLiteral("javascript:alert(1)"), QString()},
    };
    for (const Case &c : cases) {
        TUserInfo user;
        // An older address is set first, so a refused one has to clear the field: for "file:" and
        // "javascript:" a parser that merely skipped the value would leave this address behind.
        user.SetAvatarURL(QStringLiteral("https://old.example.org/x.png"));
        const QJsonObject reply{{"code", 0},
                                {"payload", QJsonObject{{"user", QJsonObject{{"id", 7},
                                                                             {"email", "ann@example.org"},
                                                                             {"name", "Ann"},
                                                                             {"avatar", c.Avatar},
                                                                             {"medal", 2}}},
                                                        {"sid", "tok"}}}};
        // The numeric id 7 becomes the text "7", and as the reply names no role the user ends up
        // as a guest.
        TUserInfo::ParseWebSource(reply, user);
        EXPECT_EQ(user.AvatarURL(), c.Stored) << c.Avatar.toStdString();
        EXPECT_EQ(user.ID(), QStringLiteral("7"));
        EXPECT_EQ(user.SID(), QStringLiteral("tok"));
        EXPECT_EQ(user.Medal(), 2);
        EXPECT_EQ(user.EnterpriseInfo().FRole, erGuest);
    }
    TUserInfo user;
    // Code 0 alone is not enough: a payload without a user is reported by an exception.
    EXPECT_THROW(TUserInfo::ParseWebSource(QJsonObject{{"code", 0}, {"payload", QJsonObject{}}}, user), std::exception);
    // A user without a picture of its own shows the default one.
    EXPECT_EQ(user.AvaterBitmap().size(), QSize(96, 96));
}

TEST(EnterpriseTypeTest, RolesFailClosed)
{
    // The service and the stored profile use different names for the roles, each with its own
    // converter. The match is exact, so "Owner" with a capital letter gives guest just as an
    // unknown or empty name does.
    const std::pair<const char *, TEnterpriseRole> service[] = {
        {"owner", erOwner}, {"admin", erAdmin}, {"member", erMember}, {"guest", erGuest},
        {"", erGuest},      {"Owner", erGuest}, {"root", erGuest}};
    for (const auto &[text, role] : service) {
        EXPECT_EQ(UBrimEnterpriseType::StrToEnterpriseRole(QLatin1String(text)), role) << text;
    }
    const std::pair<const char *, TEnterpriseRole> stored[] = {
        {"erOwner", erOwner}, {"erAdmin", erAdmin}, {"erMember", erMember}, {"erGuest", erGuest}, {"x", erGuest}};
    for (const auto &[text, role] : stored) {
        EXPECT_EQ(TEnumConvert::StrToEnterpriseRole(QLatin1String(text)), role) << text;
        // Only known names survive the way there and back: "x" reads as erGuest, which is written
        // as "erGuest". Unknown names are therefore left out, while the real guest name is still
        // checked.
        if (role != erGuest || QLatin1String(text) == QLatin1String("erGuest")) {
            EXPECT_EQ(TEnumConvert::EnumToStr(role), QLatin1String(text));
        }
    }
    EXPECT_EQ(TEnterpriseUserInfo().FRole, erGuest);
}

TEST(EnterpriseTypeTest, PanelChecksReportTheFirstFaultyField)
{
    brim::test::EnsureInterfaceTexts();
    struct Case
    {
        QString Email, Password, Confirm;
        // The index given to the callback: 0 for the address, 1 for the password, 2 for the
        // confirmation.
        int LoginField, RegisterField; // -1: valid
    };
    // Six characters are enough for a password and five are not. The login has no confirmation, so
    // the fourth row is valid there and fails at field 2 in the registration. With everything
    // empty, field 0 is reported because the address is checked first.
    const Case cases[] = {
        {QStringLiteral("ann@example.org"), QStringLiteral("123456"), QStringLiteral("123456"), -1, -1},
        {QStringLiteral("ann@example.org"), QStringLiteral("12345"), QStringLiteral("12345"), 1, 1},
        {QStringLiteral("ann@example"), QStringLiteral("123456"), QStringLiteral("123456"), 0, 0},
        {QStringLiteral("ann@example.org"), QStringLiteral("123456"), QStringLiteral("123457"), -1, 2},
        {QString(), QString(), QString(), 0, 0},
    };
    for (const Case &c : cases) {
        int field = -1;
        QString message;
        auto report = [&](int AIndex, const QString &AMessage) {
            field = AIndex;
            message = AMessage;
        };
        const TEnterpriseLoginInfo login{c.Email, c.Password};
        EXPECT_EQ(login.Validate(report), c.LoginField < 0);
        EXPECT_EQ(field, c.LoginField) << c.Email.toStdString();
        // A valid registration does not call the callback, so an index left by the login check
        // would otherwise be taken for its result.
        field = -1;
        TEnterpriseRegisterInfo r;
        r.FEmail = c.Email;
        r.FPassword = c.Password;
        r.FConfirmPassword = c.Confirm;
        EXPECT_EQ(r.Validate(report), c.RegisterField < 0);
        EXPECT_EQ(field, c.RegisterField) << c.Email.toStdString();
        const QString expected = c.RegisterField == 0   ? QStringLiteral("Invalid email address")
                                 : c.RegisterField == 1 ? QStringLiteral("The password must be at least 6 characters")
                                 : c.RegisterField == 2 ? QStringLiteral("Passwords do not match")
                                                        : QString();
        if (c.RegisterField >= 0) {
            EXPECT_EQ(message, expected);
        }
    }
    // Without a callback the checks still answer.
    const TEnterpriseLoginInfo bad{QStringLiteral("x"), QStringLiteral("123456")};
    EXPECT_FALSE(bad.Validate(nullptr));
}

} // namespace
