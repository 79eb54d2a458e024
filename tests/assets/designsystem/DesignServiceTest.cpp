// The design-system client against brimservice run on 127.0.0.1: sign-in,
// the library list, one library, new sections, colour, font-style, picture
// and component resources, refusals, the picture size bound, and the cache
// that still yields the library once the service is gone.
#include "assets/designsystem/UDesignResourceCache.h"
#include "assets/designsystem/UDesignSystemUtils.h"
#include "assets/designsystem/UResDownloader.h"
#include "pcommon/language/UMessageID.h"
#include "support/BrimServiceFixture.h"
#include "support/TestSupport.h"
#include "talvik/TalvikHttpUtils.h"
#include "talvik/TalvikSystemUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

using brim::test::BrimServiceFixture;

// What one call gave back: the success JSON or the failure text.
struct TDesignCallResult
{
    std::optional<TDesignJson> Json;
    // Unset means that the failure callback did not run. Set but empty means that the service
    // could not be reached, and a refusal carries a text, so tests must keep these cases apart.
    std::optional<QString> Failure;
    // Counts both callbacks together, so a success followed by a failure shows up as 2.
    int Calls = 0;
};

// Runs the client's asynchronous calls against the suite's service and turns them into plain
// results. A test gets a design token from SignedIn, passes it to further calls through Run and
// looks at the outcome. The client settings and the email provider are global, so TearDown puts
// them back.
class DesignServiceTest : public brim::test::BrimServiceSuite
{
protected:
    void SetUp() override
    {
        // If the service is not up the test body is skipped, which avoids a row of long waits.
        ASSERT_TRUE(Started && Service->IsRunning());
        brim::test::EnsureInterfaceTexts();
        Service->PointClientAtService();
        // Reads FEmail at the time of the call, so a test can switch user by assigning it. The
        // provider holds a pointer to this fixture and must be removed in TearDown.
        TDesignUtils::SetUserEmailProvider([this] { return FEmail; });
        TDownloadQueue::I().Clear();
    }
    void TearDown() override
    {
        TDesignUtils::SetUserEmailProvider({});
        BrimServiceFixture::RestoreClientSettings();
    }

    // Runs one call and waits for its callback; checks that only one came.
    template <typename F> static TDesignCallResult Run(F ACall)
    {
        // Shared with both callbacks, so one that comes after the wait has given up still writes
        // to live memory.
        auto result = std::make_shared<TDesignCallResult>();
        ACall(
            [result](const TDesignJson &AJson) {
                result->Json = AJson;
                ++result->Calls;
            },
            [result](const QString &AText) {
                result->Failure = AText;
                ++result->Calls;
            });
        EXPECT_TRUE(QTest::qWaitFor([result] { return result->Calls > 0; }, 60000));
        // Runs the event loop once more, so that a second callback already on its way is counted.
        QTest::qWait(1);
        EXPECT_EQ(result->Calls, 1);
        return *result;
    }
    // A new account signed in to the design system: its design token.
    QString SignedIn(const QString &AEmail)
    {
        const QString password = QStringLiteral("design-secret-1");
        // Signing in takes two steps: the account's password gives a product token, and Sigin
        // exchanges that for the design token returned here. On failure the result is an empty
        // string.
        EXPECT_TRUE(Service->RegisterAccount(AEmail, password));
        const QString product = Service->LoginToken(AEmail, password);
        const TDesignCallResult r =
            Run([&](auto ok, auto fail) { TDesignUtils::Sigin(AEmail, product, ok, fail); });
        EXPECT_TRUE(r.Json) << (r.Failure ? r.Failure->toStdString() : "");
        return r.Json ? DesignJson::Str(*r.Json, "token") : QString();
    }
    QString FirstLib(const QString &AToken)
    {
        // Gives an empty string both when the call fails and when the account has no library, so
        // the caller has to check the ID.
        const TDesignCallResult r = Run([&](auto ok, auto fail) { TDesignUtils::RequestMyLibs(AToken, ok, fail); });
        if (!r.Json || !DesignJson::Array(*r.Json, "payload").size())
            return QString();
        return DesignJson::Str(DesignJson::Array(*r.Json, "payload")[0], "_id");
    }
    QString PngFile(qint64 ASize)
    {
        const QString path = FTemp.filePath(QStringLiteral("shot-%1.png").arg(ASize));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The length is given for the eight signature bytes, and the rest is filled up to exactly
        // ASize: 100 means 8 + 92. ASize must be at least 8. The size is part of the file name, so
        // a second file of the same size replaces the first.
        QByteArray bytes("\x89PNG\r\n\x1a\n", 8);
        bytes.append(QByteArray(ASize - bytes.size(), 'p'));
        f.write(bytes);
        return path;
    }

    QString FEmail = QStringLiteral("nobody@example.com");
    QTemporaryDir FTemp;
};

// Tries addresses and tokens against one registered account, then a host that does not answer,
// then a call with the wrong kind of token.
TEST_F(DesignServiceTest, SignInCases)
{
    const QString password = QStringLiteral("design-secret-1");
    ASSERT_TRUE(Service->RegisterAccount(QStringLiteral("sign@example.com"), password));
    const QString product = Service->LoginToken(QStringLiteral("sign@example.com"), password);
    struct Case
    {
        const char *Name;
        QString Email;
        QString Token;
        bool Ok;
    };
    // A token belongs to its address: the right token with another address is refused, while the
    // case of the letters in the address does not matter.
    const Case cases[] = {
        {"right", QStringLiteral("sign@example.com"), product, true},
        {"other case", QStringLiteral("SIGN@example.com"), product, true},
        {"other address", QStringLiteral("other@example.com"), product, false},
        {"bad token", QStringLiteral("sign@example.com"), QStringLiteral("0123"), false},
        {"no token", QStringLiteral("sign@example.com"), QString(), false},
    };
    for (const Case &c : cases) {
        const TDesignCallResult r = Run([&](auto ok, auto fail) { TDesignUtils::Sigin(c.Email, c.Token, ok, fail); });
        EXPECT_EQ(bool(r.Json), c.Ok) << c.Name;
        if (c.Ok)
            EXPECT_EQ(DesignJson::Str(*r.Json, "token").size(), 64) << c.Name;
        else {
            // value_or turns a missing failure into an empty text, so the check fails cleanly
            // instead of reading an unset optional.
            EXPECT_FALSE(r.Failure.value_or(QString()).isEmpty()) << c.Name;
        }
    }
    // The product password is never what signs in.
    const TDesignCallResult pw =
        Run([&](auto ok, auto fail) { TDesignUtils::Sigin(QStringLiteral("sign@example.com"), password, ok, fail); });
    EXPECT_FALSE(pw.Json);

    // Sends the client to a port with no expected listener. This comes after the cases that need
    // the service, and PointClientAtService undoes it below.
    SetServiceSettingsProvider([] {
        TServiceSettings s = ServiceSettingsFromOptions();
        s.InternationalApiHost = QStringLiteral("http://127.0.0.1:1");
        return s;
    });
    const TDesignCallResult down = Run([&](auto ok, auto fail) { TDesignUtils::Sigin("sign@example.com", product, ok, fail); });
    // An unset optional is not equal to an empty string, so this also proves that the failure
    // callback ran.
    EXPECT_EQ(down.Failure, QString());
    // Calls without a design token are refused.
    Service->PointClientAtService();
    // The product token is valid for signing in, but it does not stand in for the design token.
    const TDesignCallResult noToken = Run([&](auto ok, auto fail) { TDesignUtils::RequestMyLibs(product, ok, fail); });
    EXPECT_FALSE(noToken.Failure.value_or(QString()).isEmpty());
}

// One long path in which the steps build on each other: sign in, add sections and resources, read
// the library back, fetch its files, save it, then stop the service and load it from disk.
TEST_F(DesignServiceTest, EndToEndAndTheCacheWithoutTheService)
{
    // Set before anything is cached, so that the files go to this account's folder.
    FEmail = QStringLiteral("e2e@example.com");
    const QString token = SignedIn(FEmail);
    const QString libID = FirstLib(token);
    ASSERT_TRUE(TDesignUtils::IsResID(libID));
    // Signing in again makes no second library.
    const TDesignCallResult again = Run([&](auto ok, auto fail) {
        TDesignUtils::Sigin(FEmail, Service->LoginToken(FEmail, "design-secret-1"), ok, fail);
    });
    ASSERT_TRUE(again.Json);
    const TDesignCallResult list = Run([&](auto ok, auto fail) { TDesignUtils::RequestMyLibs(token, ok, fail); });
    ASSERT_EQ(DesignJson::Array(*list.Json, "payload").size(), 1u);

    // A section of each kind used below.
    QHash<TEntityType, QString> sections;
    // The section IDs are kept by kind, because addRes below looks up the section that fits the
    // resource it adds.
    for (const TEntityType kind : {rtColor, rtFontStyle, rtImage, rtComponent}) {
        const TSectionRec rec{QStringLiteral("Section %1").arg(int(kind)), QStringLiteral("d"), kind, libID};
        const TDesignCallResult s = Run([&](auto ok, auto fail) { TDesignUtils::ResponseNewSection(token, rec, ok, fail); });
        ASSERT_TRUE(s.Json) << s.Failure.value_or(QString()).toStdString();
        EXPECT_EQ(DesignJson::Str(*s.Json, "name"), rec.SectionName);
        sections[kind] = DesignJson::Str(*s.Json, "_id");
        EXPECT_TRUE(TDesignUtils::IsResID(sections[kind]));
    }
    const auto addRes = [&](TEntityType AKind, const QString &AData) {
        const TResponseResDataRec rec{libID, sections[AKind], AKind, AData};
        return Run([&](auto ok, auto fail) { TDesignUtils::ResponseRes(token, rec, ok, fail); });
    };
    const QString colourBody = QStringLiteral("{\"name\":\"Brand blue\",\"value\":\"rgba(0,0,255,0.5)\"}");
    ASSERT_TRUE(addRes(rtColor, colourBody).Json);
    TFontStyleRec font;
    font.Name = "Title";
    font.FontFamily = "Roboto";
    font.FontSize = 18;
    font.TextColor = 0xFF3366CC;
    font.FontStyles = fsBold;
    ASSERT_TRUE(addRes(rtFontStyle, font.ToJSONString()).Json);

    const TDesignCallResult picture = Run([&](auto ok, auto fail) {
        TDesignUtils::UploadComImageFile(token, PngFile(100), "Logo", QSizeF(40.5, 20), ok, fail);
    });
    ASSERT_TRUE(picture.Json) << picture.Failure.value_or(QString()).toStdString();
    EXPECT_EQ(DesignJson::Int(*picture.Json, "size"), 100);
    // The upload removes the local file, as it does for the package further down. Callers must
    // pass a copy they can lose.
    EXPECT_FALSE(QFile::exists(FTemp.filePath("shot-100.png")));
    TDesignJson image = *picture.Json;
    // The upload reply carries the address as "url", while the resource is posted with "URL", so
    // it is copied to the second key.
    image["URL"] = image["url"];
    ASSERT_TRUE(addRes(rtImage, QString::fromStdString(image.dump())).Json);

    const QString package = FTemp.filePath("com.zip");
    {
        QFile f(package);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Four signature bytes and 60 of filling make 64, the size expected after the download.
        f.write(QByteArray("PK\x03\x04", 4) + QByteArray(60, 'z'));
    }
    const TDesignCallResult com = Run([&](auto ok, auto fail) {
        TDesignUtils::UploadComSourceFiles(token, PngFile(200), package, "Card", "Rectangle", QSizeF(10, 10), ok, fail);
    });
    ASSERT_TRUE(com.Json) << com.Failure.value_or(QString()).toStdString();
    EXPECT_EQ(DesignJson::Str(*com.Json, "source"), QStringLiteral("brimlake"));
    EXPECT_FALSE(QFile::exists(package));
    ASSERT_TRUE(addRes(rtComponent, QString::fromStdString(com.Json->dump())).Json);

    const TDesignCallResult info = Run([&](auto ok, auto fail) { TDesignUtils::RequestLibInfoByID(token, libID, ok, fail); });
    ASSERT_TRUE(info.Json);
    auto lib = std::make_unique<TLibData>();
    lib->Parse(*info.Json);
    // Returns a plain pointer into lib, valid as long as the library lives. at() throws on an
    // empty section, so a missing resource fails the test instead of reading past the end.
    const auto first = [&lib](TEntityType AKind) { return lib->GetEntity(AKind)->Sections().at(0)->Resources().at(0).get(); };
    // The colour was sent as rgba(0,0,255,0.5). Half of 255 is 127.5, rounded to 128 or 0x80 for
    // alpha, followed by red 00, green 00 and blue FF.
    EXPECT_EQ(dynamic_cast<TColorResData *>(first(rtColor))->Color(), 0x800000FFu);
    EXPECT_EQ(dynamic_cast<TFontStyleResData *>(first(rtFontStyle))->FontStyles(), unsigned(fsBold));
    auto *img = dynamic_cast<TBitmapResData *>(first(rtImage));
    ASSERT_TRUE(img);
    // The width was sent as 40.5 and comes back as the whole number 40.
    EXPECT_EQ(img->Size(), QSizeF(40, 20));
    auto *card = dynamic_cast<TComResData *>(first(rtComponent));
    ASSERT_TRUE(card);

    // The files arrive through the queue into the user's cache.
    TDesignImgCache::I().SetLibID(libID);
    QObject tile;
    QStringList got;
    TDesignImgCache::I().QueryImageCache(&tile, img, [&got](const QString &AFile, const QString &) { got << AFile; });
    TDesignImgCache::I().QueryComCache(&tile, card, [&got](const QString &AFile, const QString &) { got << AFile; });
    // The two downloads may finish in either order, so the wait goes by the number of callbacks.
    // The sizes below, 100, 64 and 200, all differ and would reveal files that were swapped.
    ASSERT_TRUE(QTest::qWaitFor([&got] { return got.size() == 2; }, 60000));
    EXPECT_EQ(::GetFileSize(img->FileName()), 100);
    EXPECT_EQ(::GetFileSize(card->SourceFileName()), 64);
    EXPECT_EQ(::GetFileSize(card->ThumbFile()), 200);

    // A forged or altered file address gives nothing.
    QString failed;
    // An extra 0 in the signature makes it wrong. Just the failure callback is given, so a
    // download that succeeded would run into the time limit and fail the test.
    UResDownloader::DownloadFile(&tile, img->URL().replace("sig=", "sig=0"), FTemp.filePath("forged.png"), nullptr,
                                 [&failed](const QString &AText) { failed = AText; });
    ASSERT_TRUE(QTest::qWaitFor([&failed] { return !failed.isEmpty(); }, 60000));

    TDesignResourceCache cache;
    cache.SetLibs({{libID, lib->Name(), lib->UpdateAt(), true}});
    cache.SetSelectedLibID(libID);
    // Taken before the library moves into the cache, since lib is empty after that.
    const TDesignJson before = lib->GetEntity(rtImage)->ToJSON();
    cache.SetSelectedLib(std::move(lib));
    ASSERT_TRUE(cache.SaveLibs());
    ASSERT_TRUE(cache.SaveLib());

    // From here on what the client knows about the library can come only from the saved files.
    Service->Stop();
    const TDesignCallResult gone = Run([&](auto ok, auto fail) { TDesignUtils::RequestMyLibs(token, ok, fail); });
    EXPECT_EQ(gone.Failure, QString());
    TDesignResourceCache offline;
    offline.Load();
    ASSERT_NE(offline.SelectedLib(), nullptr);
    EXPECT_EQ(offline.SelectedLib()->LibID(), libID);
    EXPECT_EQ(offline.SelectedLib()->GetEntity(rtImage)->ToJSON(), before);
    // A picture marked for update would be posted for download, and the stopped service could not
    // deliver it. Without marks it is handed over from disk.
    TDesignUtils::ClearNeedUpdate(offline.SelectedLib());
    auto *cached = dynamic_cast<TImageResData *>(offline.SelectedLib()->GetEntity(rtImage)->Sections()[0]->Resources()[0].get());
    got.clear();
    TDesignImgCache::I().QueryImageCache(&tile, cached, [&got](const QString &AFile, const QString &) { got << AFile; });
    EXPECT_EQ(got.size(), 1); // at once, from disk
    QString error;
    // The service belongs to the whole suite, and SetUp requires it to be running for the next
    // test.
    ASSERT_TRUE(Service->Start(&error)) << error.toStdString();
}

// Uses two accounts, one of which may only view the other's library, and checks that what is not
// allowed ends in the failure callback.
TEST_F(DesignServiceTest, RefusalsReachTheFailureCallback)
{
    const QString owner = SignedIn(QStringLiteral("owner@example.com"));
    const QString viewer = SignedIn(QStringLiteral("viewer@example.com"));
    const QString libID = FirstLib(owner);
    // Admin returns an exit code, so 0 is success. Sharing a library with its own owner is
    // refused.
    ASSERT_EQ(Service->Admin({"design", "share", libID, "viewer@example.com"}), 0);
    ASSERT_NE(Service->Admin({"design", "share", libID, "owner@example.com"}), 0);
    const TDesignCallResult list = Run([&](auto ok, auto fail) { TDesignUtils::RequestMyLibs(viewer, ok, fail); });
    // The viewer's own library and the shared one.
    ASSERT_EQ(DesignJson::Array(*list.Json, "payload").size(), 2u);

    const TSectionRec rec{QStringLiteral("S"), QString(), rtColor, libID};
    const TDesignCallResult byViewer = Run([&](auto ok, auto fail) { TDesignUtils::ResponseNewSection(viewer, rec, ok, fail); });
    EXPECT_FALSE(byViewer.Failure.value_or(QString()).isEmpty());
    const TDesignCallResult s = Run([&](auto ok, auto fail) { TDesignUtils::ResponseNewSection(owner, rec, ok, fail); });
    ASSERT_TRUE(s.Json);
    const QString section = DesignJson::Str(*s.Json, "_id");

    struct Case
    {
        const char *Name;
        QString Token;
        TEntityType Kind;
        QString Data;
    };
    // The first row fails for the viewer's missing right to add. The others use the owner's token,
    // so there it is not the account that is refused.
    const Case cases[] = {
        {"viewer adds", viewer, rtColor, QStringLiteral("{\"name\":\"x\",\"value\":\"#fff\"}")},
        {"no value", owner, rtColor, QStringLiteral("{\"name\":\"x\"}")},
        {"not JSON", owner, rtColor, QStringLiteral("{")},
        {"picture from elsewhere", owner, rtImage, QStringLiteral("{\"name\":\"x\",\"URL\":\"http://evil.example/a.png\"}")},
    };
    for (const Case &c : cases) {
        const TResponseResDataRec r{libID, section, c.Kind, c.Data};
        const TDesignCallResult res = Run([&](auto ok, auto fail) { TDesignUtils::ResponseRes(c.Token, r, ok, fail); });
        EXPECT_FALSE(res.Json) << c.Name;
        EXPECT_FALSE(res.Failure.value_or(QString()).isEmpty()) << c.Name;
    }
    // Another account's upload cannot be named either.
    const TDesignCallResult upload = Run([&](auto ok, auto fail) {
        TDesignUtils::UploadComImageFile(viewer, PngFile(50), "x", QSizeF(1, 1), ok, fail);
    });
    ASSERT_TRUE(upload.Json);
    // The address is one the service itself handed out, unlike the foreign host in the table
    // above, but it was given to the viewer and is used here by the owner.
    const TResponseResDataRec stolen{libID, DesignJson::Str(*s.Json, "_id"), rtLogo,
                                     QString::fromStdString(TDesignJson{{"URL", DesignJson::Str(*upload.Json, "url").toStdString()}}.dump())};
    EXPECT_FALSE(Run([&](auto ok, auto fail) { TDesignUtils::ResponseRes(owner, stolen, ok, fail); }).Json);

    // An unknown library, and a library ID that is no ID, end in the failure callback.
    for (const QString &id : {QStringLiteral("5f0000000000000000000999"), QStringLiteral("../x")}) {
        const TDesignCallResult r = Run([&](auto ok, auto fail) { TDesignUtils::RequestLibInfoByID(owner, id, ok, fail); });
        // Looks only at whether the failure callback ran, as the text is left open for these IDs.
        EXPECT_TRUE(r.Failure) << id.toStdString();
    }
    const TDesignCallResult other = Run([&](auto ok, auto fail) {
        // FirstLib makes a request of its own. It is an argument, so it has finished before the
        // request for the library starts.
        TDesignUtils::RequestLibInfoByID(viewer, FirstLib(owner), ok, fail);
    });
    EXPECT_TRUE(other.Json); // shared for viewing
}

// Tests both sides of the limit: 5242880 bytes, which is 5 * 1024 * 1024, is still sent, and one
// byte more is refused by the client.
TEST_F(DesignServiceTest, PictureSizeBound)
{
    const QString token = SignedIn(QStringLiteral("big@example.com"));
    struct Case
    {
        qint64 Size;
        bool Sent;
    };
    for (const Case c : {Case{5242881, false}, Case{5242880, true}}) {
        const QString file = PngFile(c.Size);
        // The log may already hold uploads from earlier in the run, so the counts before and after
        // are compared instead of looking for a single entry.
        const QByteArray logBefore = Service->Log();
        const TDesignCallResult r = Run([&](auto ok, auto fail) {
            TDesignUtils::UploadComImageFile(token, file, "Big", QSizeF(1, 1), ok, fail);
        });
        // The local file is removed in both cases, including the one where nothing was sent.
        EXPECT_FALSE(QFile::exists(file)) << c.Size;
        EXPECT_EQ(bool(r.Json), c.Sent) << c.Size;
        if (!c.Sent) {
            EXPECT_EQ(r.Failure, MessageStrs[msgDesignSystemComImageIsTooMax]);
        }
        // For the file that is too large the count must not grow, which shows that it was stopped
        // before reaching the service.
        EXPECT_EQ(Service->Log().count("uploadFiles") > logBefore.count("uploadFiles"), c.Sent) << c.Size;
    }
    // Guards the comparison in the loop, which would also hold if both texts were empty.
    EXPECT_FALSE(MessageStrs[msgDesignSystemComImageIsTooMax].isEmpty());
}

} // namespace
