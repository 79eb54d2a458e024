// Style libraries synchronised with a real brimservice on 127.0.0.1: two
// clients of one account exchange styles incrementally and never rewrite a
// style both have; the service decides who may read, remove and share a
// library; and, against a stand-in, damaged or missing lists and failed
// transfers delete no style folder.
#include "libraries/styles/UComStyleLibrarySyncManager.h"
#include "resources/UAppUtils.h"
#include "resources/UHttpUtilsEx.h"
#include "pcommon/language/UMessageID.h"
#include "talvik/TalvikHttpUtils.h"
#include "resources/UURLHelper.h"
#include "support/BrimServiceFixture.h"
#include "support/ServiceStandIn.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using brim::test::TStandInReply;

namespace {

// The style ids rise in their last digit, so a sorted list of them always reads S1, S2, S3.
const QString kSyncLib = QStringLiteral("BBBBBBBB-0000-0000-0000-0000000000A1");
const QString kSyncS1 = QStringLiteral("5B5B5B5B-0000-0000-0000-000000000001");
const QString kSyncS2 = QStringLiteral("5B5B5B5B-0000-0000-0000-000000000002");
const QString kSyncS3 = QStringLiteral("5B5B5B5B-0000-0000-0000-000000000003");

QByteArray StyleSyncPng(Qt::GlobalColor AColor)
{
    QImage image(5, 5, QImage::Format_ARGB32);
    image.fill(AColor);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // QImage can only save to a device that is open for writing; the buffer fills the byte array
    // declared above it.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A file that cannot be opened gives an empty array, the same result as an empty file.
QByteArray StyleSyncRead(const QString &APath)
{
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One machine of the user: its style folder and index.
struct TStyleClient
{
    // The index is built first and only takes the path; the folder itself is made right after, and
    // mkpath accepts one that already exists.
    explicit TStyleClient(const QString &AFolder) : Index(AFolder) { QDir().mkpath(AFolder); }

    // Works on the library as stored on disk, so kSyncLib must already be in place. The style file
    // and its thumbnail are written before the library lists the entry, and the index is marked
    // last. A failed ASSERT leaves only this method, not the calling test.
    void AddStyle(const QString &AStyleID, const QString &AColor)
    {
        std::unique_ptr<TStyleLibrary> lib = Index.GetStyleLibrary(kSyncLib);
        ASSERT_TRUE(lib);
        // The entry is built on the library's raw pointer, so the library has to stay alive as
        // long as the entry does.
        auto e = std::make_unique<TComStyleEntry>(lib.get());
        e->SetStyleID(AStyleID);
        e->SetComTypeID(QStringLiteral("Button"));
        e->AppendProp(QStringLiteral("textColor"), AColor);
        e->SaveToFile();
        ASSERT_TRUE(StyleWriteFile(e->ThumbFile(), StyleSyncPng(Qt::blue)));
        // The library takes ownership here and leaves e empty, so everything that needs the entry
        // comes before this line.
        lib->AppendComStyle(std::move(e));
        lib->Save();
        // Marks the local record as changed, so that the next synchronisation has something to
        // send.
        if (TLibraryRec *r = Index.ItemByID(kSyncLib))
            r->SetIsModify(true);
        Index.Save();
    }
    void DeleteStyle(const QString &AStyleID)
    {
        std::unique_ptr<TStyleLibrary> lib = Index.GetStyleLibrary(kSyncLib);
        ASSERT_TRUE(lib && lib->FindStyle(AStyleID));
        // The style is reached through its component type, and "Button" matches what AddStyle
        // sets. The entry is not dropped at once: it can stay listed with a deleted mark until a
        // synchronisation has passed the deletion on.
        lib->FilterByComTypeID(QStringLiteral("Button"))->RemoveStyle(AStyleID);
        lib->Save();
        // The record is used without a check, so the library must be in the index by now.
        Index.ItemByID(kSyncLib)->SetIsModify(true);
        Index.Save();
    }
    // Ids of the styles not marked as deleted. A library that cannot be opened gives an empty
    // list.
    QStringList LiveStyles()
    {
        QStringList ids;
        std::unique_ptr<TStyleLibrary> lib = Index.GetStyleLibrary(kSyncLib);
        if (lib)
            for (TComStyleEntry *e : lib->AllEntries())
                if (!e->IsDeleted())
                    ids << e->StyleID();
        // Two clients may hold the same styles in a different order after merging, so the ids are
        // sorted before they are compared.
        ids.sort();
        return ids;
    }
    // Unlike LiveStyles this also returns entries marked as deleted, so a difference between the
    // two shows a deletion still pending.
    QStringList AllListed()
    {
        QStringList ids;
        if (std::unique_ptr<TStyleLibrary> lib = Index.GetStyleLibrary(kSyncLib))
            for (TComStyleEntry *e : lib->AllEntries())
                ids << e->StyleID();
        ids.sort();
        return ids;
    }
    QString StyleFile(const QString &AStyleID)
    {
        // LibraryPath already ends in a separator, which is why the library id is joined to it
        // directly.
        return Index.LibraryPath() + kSyncLib + QStringLiteral("/styles/") + AStyleID + QStringLiteral(".xml");
    }
    // Runs a synchronisation of all libraries; the final alert's text.
    QString SyncAll()
    {
        // The manager lives only for this call, so every run starts with a new one over the same
        // index.
        TComStyleLibraryCloudManager cloud(&Index, QStringLiteral("styles@example.org"));
        QString alert, failure;
        bool done = false;
        // AlertProc is static, so each run points it at its own locals. The comma expression
        // stores the text and ends the wait in one statement.
        TComStyleLibraryCloudManager::AlertProc = [&](const QString &AText) { alert = AText, done = true; };
        // The first callback is empty because the end of a good run is taken from AlertProc; a
        // failure arrives through the second one.
        cloud.SyncAllLibs([] {}, [&](const QString &AText) { failure = AText, done = true; }, [](const QString &) {});
        // EXPECT is needed here, since ASSERT can only be used in functions that return void.
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
        QTest::qWait(1); // the finished sync object goes at the next event round
        // Reads the index from disk again, so the checks that follow see what was saved. Records
        // fetched before this call should be fetched anew.
        Index.Load();
        // The prefix keeps a failure from ever equalling the success text, and a failed comparison
        // then prints the reason.
        return failure.isEmpty() ? alert : QStringLiteral("FAILED: ") + failure;
    }

    TStyleLibraryIndex Index;
};

class StyleSyncTest : public brim::test::BrimServiceSuite
{
protected:
    void SetUp() override
    {
        // Stops here if the service did not come up, before anything uses Service.
        ASSERT_TRUE(Started);
        brim::test::EnsureInterfaceTexts();
        // The counter gives each test an account of its own, styles1, styles2 and so on, so no
        // test finds libraries that another one uploaded.
        static int n = 0;
        Email = QStringLiteral("styles%1@example.org").arg(++n);
        ASSERT_TRUE(Service->RegisterAccount(Email, QStringLiteral("secret-1")));
        Token = Service->LoginToken(Email, QStringLiteral("secret-1"));
        ASSERT_FALSE(Token.isEmpty());
        // The client is pointed at the service and given the token only after the login worked;
        // from then on SyncAll acts for this account.
        Service->PointClientAtService();
        UHttpUtilsEx::SetToken(Token);
    }
    void TearDown() override
    {
        // Token, service settings and AlertProc are shared by the whole process, and AlertProc
        // still refers to locals of the last SyncAll, so all three are reset.
        UHttpUtilsEx::SetToken(QString());
        brim::test::BrimServiceFixture::RestoreClientSettings();
        TComStyleLibraryCloudManager::AlertProc = nullptr;
    }

    QTemporaryDir Dir;
    QString Email, Token;
};

TEST_F(StyleSyncTest, TwoClientsExchangeStylesAndNeverRewriteOneBothHave)
{
    TStyleClient a(Dir.filePath(QStringLiteral("a")));
    TStyleClient b(Dir.filePath(QStringLiteral("b")));
    // A makes a library with two styles and uploads it.
    TStyleLibrary lib;
    // The folder must be the index path plus the library id, because that is where the index looks
    // when AddStyle asks for the library.
    lib.SetLibraryPath(a.Index.LibraryPath() + kSyncLib);
    lib.SetID(kSyncLib);
    lib.SetName(QStringLiteral("Brand colours"));
    lib.Save();
    // The record has no LibID yet, which marks the library as one the service does not know.
    TLibraryRec rec;
    rec.ID = kSyncLib;
    rec.Name = lib.Name();
    rec.OwnerEmail = Email;
    a.Index.AppendLibrary(rec);
    a.Index.Save();
    a.AddStyle(kSyncS1, QStringLiteral("1"));
    a.AddStyle(kSyncS2, QStringLiteral("2"));
    const QString ok = MessageStrs[msgComStyleLibrarySyncComplete];
    EXPECT_EQ(a.SyncAll(), ok);
    ASSERT_EQ(a.Index.Count(), 1);
    // The service handed out the cloud id during the upload. Two styles were added but the version
    // is 1, so it does not count styles.
    EXPECT_FALSE(a.Index.First()->LibID.isEmpty());
    EXPECT_EQ(a.Index.First()->Version, 1);
    EXPECT_FALSE(a.Index.First()->IsModify());

    // B downloads it.
    EXPECT_EQ(b.SyncAll(), ok);
    // B started with an empty index, so the record and both styles can only have come from the
    // service.
    ASSERT_EQ(b.Index.Count(), 1);
    EXPECT_EQ(b.Index.First()->ID, kSyncLib);
    EXPECT_EQ(b.Index.First()->Name, QStringLiteral("Brand colours"));
    EXPECT_EQ(b.LiveStyles(), QStringList({kSyncS1, kSyncS2}));
    // A rewrite of the style both have would change its time.
    const QDateTime old(QDate(2020, 1, 1), QTime(0, 0));
    for (TStyleClient *c : {&a, &b}) {
        QFile f(c->StyleFile(kSyncS2));
        // setFileTime works only on an open file, hence the open without any reading or writing.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    // The content is kept as well, so a change that left the time alone would still be noticed.
    const QByteArray s2InB = StyleSyncRead(b.StyleFile(kSyncS2));

    // A deletes S1 while B adds S3; both synchronise (A twice, to take S3).
    a.DeleteStyle(kSyncS1);
    b.AddStyle(kSyncS3, QStringLiteral("3"));
    // The order of the three runs matters. A first reports the deletion of S1, B then takes it
    // over and uploads S3, and A's second run fetches S3. With A running only once, S3 would be
    // missing there.
    EXPECT_EQ(a.SyncAll(), ok);
    EXPECT_EQ(a.AllListed(), QStringList({kSyncS2})); // the deleted mark is gone for good
    EXPECT_EQ(b.SyncAll(), ok);
    EXPECT_EQ(a.SyncAll(), ok);
    EXPECT_EQ(a.LiveStyles(), QStringList({kSyncS2, kSyncS3}));
    EXPECT_EQ(b.LiveStyles(), QStringList({kSyncS2, kSyncS3}));
    EXPECT_EQ(a.AllListed(), b.AllListed());
    // B never deleted S1 itself, so its file can only have gone because A's deletion was passed
    // on.
    EXPECT_FALSE(QFile::exists(b.StyleFile(kSyncS1)));
    EXPECT_EQ(StyleSyncRead(a.StyleFile(kSyncS3)), StyleSyncRead(b.StyleFile(kSyncS3)));
    for (TStyleClient *c : {&a, &b}) {
        // S2 went through three runs without being touched, so both copies must still carry the
        // time from 2020.
        EXPECT_EQ(QFileInfo(c->StyleFile(kSyncS2)).lastModified(), old);
    }
    EXPECT_EQ(StyleSyncRead(b.StyleFile(kSyncS2)), s2InB);
    // Equal versions and cleared change flags mean that neither client has anything left to send
    // or fetch.
    EXPECT_EQ(a.Index.First()->Version, b.Index.First()->Version);
    EXPECT_FALSE(a.Index.First()->IsModify());
    EXPECT_FALSE(b.Index.First()->IsModify());

    // Nothing changed: one more run touches nothing.
    EXPECT_EQ(b.SyncAll(), ok);
    EXPECT_EQ(b.LiveStyles(), QStringList({kSyncS2, kSyncS3}));
}

TEST_F(StyleSyncTest, OnlyTheOwnerRemovesOrSharesAndRecipientsReadAndSync)
{
    TStyleClient a(Dir.filePath(QStringLiteral("owner")));
    TStyleLibrary lib;
    lib.SetLibraryPath(a.Index.LibraryPath() + kSyncLib);
    lib.SetID(kSyncLib);
    lib.Save();
    TLibraryRec rec;
    rec.ID = kSyncLib;
    a.Index.AppendLibrary(rec);
    a.Index.Save();
    a.AddStyle(kSyncS1, QStringLiteral("1"));
    ASSERT_EQ(a.SyncAll(), MessageStrs[msgComStyleLibrarySyncComplete]);
    // Taken after SyncAll because the service assigns it during that run; the direct calls below
    // name the library by this id and not by kSyncLib.
    const QString cloudID = a.Index.First()->LibID;

    const QString friendMail = Email + QStringLiteral(".friend");
    const QString strangerMail = Email + QStringLiteral(".stranger");
    ASSERT_TRUE(Service->RegisterAccount(friendMail, QStringLiteral("secret-1")));
    ASSERT_TRUE(Service->RegisterAccount(strangerMail, QStringLiteral("secret-1")));
    // Both accounts get their own token, since the service decides by the token who is asking.
    const QString friendToken = Service->LoginToken(friendMail, QStringLiteral("secret-1"));
    const QString strangerToken = Service->LoginToken(strangerMail, QStringLiteral("secret-1"));
    // The friend is in the owner's team, the stranger is not.
    ASSERT_TRUE(Service->MakeTeam(QStringLiteral("Team ") + Email, Email, {friendToken}));

    // Sharing through the client's request: one request, all addresses.
    TComStyleLibraryCloudManager cloud(&a.Index, Email);
    // Exactly one of the two strings gets filled, so the wait ends on success and on refusal
    // alike.
    QString shared, failed;
    cloud.ShareToMemberByEmail(nullptr, a.Index.First(), friendMail, [&](const QString &T) { shared = T; },
                               [&](const QString &T) { failed = T; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shared.isEmpty() || !failed.isEmpty(); }, 60000));
    EXPECT_EQ(shared, MessageStrs[msgEnterpriseLibShareSucceedHint]) << failed.toStdString();
    QList<TEnterpriseMember> members;
    // A failure also sets the flag but leaves the list empty, so the size check fails at once
    // instead of the wait timing out.
    bool got = false;
    cloud.GetShareMembers(nullptr, a.Index.First(), [&](const QList<TEnterpriseMember> &M) { members = M, got = true; },
                          [&](const QString &) { got = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return got; }, 60000));
    ASSERT_EQ(members.size(), 1);
    EXPECT_EQ(members.first().Email(), friendMail);

    // Allowed only says whether the reply code is 0. A stranger may call the list and gets 0, yet
    // the list is empty, which is checked after the loop. One address outside the team refuses the
    // whole share request, even when the friend is named too, while taking back a share that was
    // never made succeeds.
    struct TRow
    {
        const char *Name;
        QString Token;
        QString Endpoint;
        QList<QPair<QString, QString>> Form;
        bool Allowed;
    } rows[] = {
        {"stranger lists nothing", strangerToken, "/style/list", {}, true},
        {"stranger checks", strangerToken, "/style/check", {{"id", cloudID}, {"version", "1"}}, false},
        {"stranger downloads", strangerToken, "/style/download", {{"id", cloudID}}, false},
        {"stranger removes", strangerToken, "/style/remove", {{"id", cloudID}}, false},
        {"friend checks", friendToken, "/style/check", {{"id", cloudID}, {"version", "1"}}, true},
        {"friend downloads", friendToken, "/style/download", {{"id", cloudID}}, true},
        {"friend shares on", friendToken, "/style/share", {{"id", cloudID}, {"emails", strangerMail}}, false},
        {"friend removes", friendToken, "/style/remove", {{"id", cloudID}}, false},
        {"no token", QString(), "/style/list", {}, false},
        {"bad id", Token, "/style/check", {{"id", "../x"}, {"version", "1"}}, false},
        {"unknown address", Token, "/style/share", {{"id", cloudID}, {"emails", "nobody@example.org"}}, false},
        {"owner shares outside the team", Token, "/style/share", {{"id", cloudID}, {"emails", strangerMail}}, false},
        {"owner shares with the friend and outside", Token, "/style/share",
         {{"id", cloudID}, {"emails", friendMail + "," + strangerMail}}, false},
        {"owner takes back a share never made", Token, "/style/unshare", {{"id", cloudID}, {"emails", strangerMail}}, true},
    };
    // The rows run in order against the same library, so a refused removal has to leave it in
    // place or the friend's rows after it would fail.
    for (const TRow &r : rows) {
        SCOPED_TRACE(r.Name);
        const QJsonObject reply = Service->Call(r.Endpoint, r.Form, r.Token);
        // A missing or non-numeric code becomes -1 and counts as a refusal, so only an explicit 0
        // is taken as allowed.
        EXPECT_EQ(reply.value(QStringLiteral("code")).toInt(-1) == 0, r.Allowed) << QJsonDocument(reply).toJson().toStdString();
    }
    EXPECT_TRUE(Service->Call("/style/list", {}, strangerToken).value("libs").toArray().isEmpty());
    const QJsonArray friendLibs = Service->Call("/style/list", {}, friendToken).value("libs").toArray();
    ASSERT_EQ(friendLibs.size(), 1);
    EXPECT_EQ(friendLibs.first().toObject().value("ownerEmail").toString(), Email);
    // Still 1 after the table: none of the refused share requests added a recipient, including the
    // one that named the friend and the stranger.
    EXPECT_EQ(friendLibs.first().toObject().value("sharedCount").toInt(), 1);

    // The friend syncs the library, deletes the owner's style and syncs: the
    // service ignores the deletion, so the owner's next sync keeps it.
    UHttpUtilsEx::SetToken(friendToken);
    TStyleClient b(Dir.filePath(QStringLiteral("friend")));
    ASSERT_EQ(b.SyncAll(), MessageStrs[msgComStyleLibrarySyncComplete]);
    // The style has to be there first, otherwise deleting it below would prove nothing.
    ASSERT_EQ(b.LiveStyles(), QStringList{kSyncS1});
    b.DeleteStyle(kSyncS1);
    // The outcome of this run is deliberately not checked; what counts is the owner's copy
    // afterwards.
    b.SyncAll();
    UHttpUtilsEx::SetToken(Token);
    // The owner changed nothing, so the record is marked by hand to make the next run compare the
    // library with the service.
    a.Index.ItemByID(kSyncLib)->SetIsModify(true);
    a.Index.Save();
    ASSERT_EQ(a.SyncAll(), MessageStrs[msgComStyleLibrarySyncComplete]);
    EXPECT_EQ(a.LiveStyles(), QStringList{kSyncS1});

    // The owner removes it: the library is gone for everyone.
    EXPECT_EQ(Service->Call("/style/remove", {{"id", cloudID}}, Token).value("code").toInt(-1), 0);
    // The share does not outlive the library: the friend's list is empty without a separate
    // unshare.
    EXPECT_TRUE(Service->Call("/style/list", {}, friendToken).value("libs").toArray().isEmpty());
}

namespace {

class StyleListFaultTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        ASSERT_TRUE(Server.StartAsService());
        UHttpUtilsEx::SetToken(QStringLiteral("style-token"));
    }
    void TearDown() override
    {
        UHttpUtilsEx::SetToken(QString());
        SetServiceSettingsProvider(nullptr);
        TURLHelper::LoadURLs(mslEnglish);
        TComStyleLibraryCloudManager::AlertProc = nullptr;
    }
    // Static, so the handlers in the tests below can call it without capturing the fixture.
    static brim::test::TStandInReply Json(const QJsonObject &AObject)
    {
        return {200, "application/json; charset=utf-8", QJsonDocument(AObject).toJson(QJsonDocument::Compact)};
    }

    brim::test::ServiceStandIn Server;
    QTemporaryDir Dir;
};

} // namespace

TEST_F(StyleListFaultTest, NoListOrTransferFaultDeletesAStyleFolder)
{
    using brim::test::TStandInReply;
    // One scripted answer per request of a run: the list, the check of a library and its sync. An
    // empty {} stands where the row gives no answer of its own for that request. In the last row
    // the list offers version 9 against the local version 1, so the run goes on to the sync, which
    // then fails.
    struct TRow
    {
        const char *Name;
        TStandInReply List;
        TStandInReply Check;
        TStandInReply Sync;
    } rows[] = {
        {"empty list, library gone", Json({{"code", 0}, {"libs", QJsonArray()}}), Json({{"code", 5}, {"message", "gone"}}), {}},
        {"missing libs", Json({{"code", 0}}), {}, {}},
        {"libs not an array", Json({{"code", 0}, {"libs", "x"}}), {}, {}},
        {"truncated reply", {200, "application/json", "{\"code\":0,\"libs\":[{\"id\":\"c1\",\"vers"}, {}, {}},
        {"server error", {500, "text/plain", "down"}, {}, {}},
        {"list without this library, check unreachable", Json({{"code", 0}, {"libs", QJsonArray()}}),
         {500, "text/plain", "down"}, {}},
        {"failed sync transfer",
         Json({{"code", 0}, {"libs", QJsonArray{QJsonObject{{"id", "c1"}, {"version", 9}, {"name", "L"}}}}}), {},
         {500, "text/plain", "down"}},
    };
    for (const TRow &r : rows) {
        SCOPED_TRACE(r.Name);
        // Each row gets its own folder named after it, with spaces turned into underscores, so
        // "server error" uses server_error and no row sees another's files.
        const QString folder = Dir.filePath(QString::fromLatin1(r.Name).replace(' ', '_'));
        TStyleLibraryIndex index(folder);
        TStyleLibrary lib;
        lib.SetLibraryPath(index.LibraryPath() + kSyncLib);
        lib.SetID(kSyncLib);
        lib.Save();
        TLibraryRec rec;
        rec.ID = kSyncLib;
        // With a cloud id and a version the library counts as already uploaded, so a list without
        // it could be taken for a deletion on the service.
        rec.LibID = QStringLiteral("c1");
        rec.Version = 1;
        index.AppendLibrary(rec);
        index.Save();
        // The saved index is kept byte for byte, to show later that a bad list did not cause it to
        // be rewritten with other content.
        const QByteArray before = StyleSyncRead(index.IndexFileName());
        // Each handler replaces the one of the row before. The captured row is an element of the
        // array, so it stays valid for the whole loop.
        Server.On(QStringLiteral("/v6/style/list"), [&r](const auto &) { return r.List; });
        Server.On(QStringLiteral("/v6/style/check"), [&r](const auto &) { return r.Check; });
        Server.On(QStringLiteral("/v6/style/sync"), [&r](const auto &) { return r.Sync; });
        TComStyleLibraryCloudManager cloud(&index);
        bool done = false;
        // Both the alert and the failure callback end the wait, since this test cares about what
        // is left on disk and not about how the run reports.
        TComStyleLibraryCloudManager::AlertProc = [&](const QString &) { done = true; };
        cloud.SyncAllLibs([] {}, [&](const QString &) { done = true; }, [](const QString &) {});
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
        QTest::qWait(1);
        // The folder and the library's own index file are checked separately, because an emptied
        // folder would pass the first check alone.
        EXPECT_TRUE(QFileInfo(index.LibraryPath() + kSyncLib).isDir());
        EXPECT_TRUE(QFile::exists(lib.IndexFile()));
        // A second index reads the file again, so the check does not rest on what the first one
        // holds in memory.
        TStyleLibraryIndex read(folder);
        read.Load();
        ASSERT_EQ(read.Count(), 1);
        EXPECT_EQ(read.First()->ID, kSyncLib);
        // The failed transfer is left out of this comparison: there only the record and the folder
        // must survive, not the exact bytes of the index.
        if (QString::fromLatin1(r.Name) != QLatin1String("failed sync transfer")) {
            EXPECT_EQ(StyleSyncRead(index.IndexFileName()), before);
        }
        // The list shows a library the service no longer has as deleted.
        if (QString::fromLatin1(r.Name).startsWith(QLatin1String("empty list"))) {
            // Same faulty answers, but now through the list query: the missing library is still
            // returned, only flagged with IsDelete, while its folder stays.
            bool listed = false;
            bool marked = false;
            cloud.QueryAllLibs(nullptr, [&](TLibraryRecList &L) {
                for (const auto &x : L)
                    marked = marked || (x->ID == kSyncLib && x->IsDelete);
                listed = true;
            }, [&](const QString &) { listed = true; });
            // The failure callback sets listed too, so a failed query shows up as a missing mark
            // and not as a timeout.
            ASSERT_TRUE(QTest::qWaitFor([&] { return listed; }, 60000));
            EXPECT_TRUE(marked);
        }
    }
}

TEST_F(StyleListFaultTest, FailedTransfersEndOnceAndLeaveNoArchive)
{
    const QString folder = Dir.filePath(QStringLiteral("patch"));
    TStyleLibraryIndex index(folder);
    TStyleLibrary lib;
    lib.SetLibraryPath(index.LibraryPath() + kSyncLib);
    lib.SetID(kSyncLib);
    lib.Save();
    auto e = std::make_unique<TComStyleEntry>(&lib);
    e->SetStyleID(kSyncS1);
    e->SetComTypeID(QStringLiteral("Button"));
    // The style file and the thumbnail are written while e still owns the entry; the append below
    // hands it over to the library.
    e->SaveToFile();
    ASSERT_TRUE(StyleWriteFile(e->ThumbFile(), StyleSyncPng(Qt::red)));
    lib.AppendComStyle(std::move(e));
    lib.Save();
    TLibraryRec rec;
    rec.ID = kSyncLib;
    rec.LibID = QStringLiteral("c1");
    rec.Version = 1;
    index.AppendLibrary(rec);
    index.Save();
    // Lists the archives in the temporary folder. entryList sorts by name by default, so two calls
    // can be compared directly.
    auto archives = [] {
        return QDir(GetTempDir()).entryList({QStringLiteral("comStyle*.zip")}, QDir::Files);
    };
    // The folder is shared with everything else on the machine, so the test compares with this
    // list instead of expecting none.
    const QStringList before = archives();

    // The first row gets furthest: the service asks for S1, the client sends it as a patch and
    // that upload gets a 500. The next two fail on the sync reply itself, once because toUpload is
    // a string and once because the patch lies on another host. Then comes a library id without a
    // folder, and last a new library whose upload fails.
    struct TRow
    {
        const char *Name;
        TLibSyncType Type;
        QString LocalID;
        TStandInReply Sync, Patch, Upload;
    } rows[] = {
        {"patch upload fails", lsSync, kSyncLib,
         Json({{"code", 0}, {"version", 2}, {"toUpload", QJsonArray{kSyncS1}}, {"toDelete", QJsonArray()}}),
         {500, "text/plain", "down"}, {}},
        {"sync reply damaged", lsSync, kSyncLib, Json({{"code", 0}, {"version", 2}, {"toUpload", "x"}}), {}, {}},
        {"patch address elsewhere", lsSync, kSyncLib,
         Json({{"code", 0}, {"version", 2}, {"patchPath", "http://example.invalid/p.zip"}}), {}, {}},
        {"missing folder", lsSync, QStringLiteral("CCCCCCCC-0000-0000-0000-000000000001"), {}, {}, {}},
        {"new library upload fails", lsNew, kSyncLib, {}, {}, {500, "text/plain", "down"}},
    };
    for (const TRow &r : rows) {
        SCOPED_TRACE(r.Name);
        Server.On(QStringLiteral("/v6/style/sync"), [&r](const auto &) { return r.Sync; });
        Server.On(QStringLiteral("/v6/style/patch"), [&r](const auto &) { return r.Patch; });
        Server.On(QStringLiteral("/v6/style/upload"), [&r](const auto &) { return r.Upload; });
        // Works on a copy, so the id, type and change flag set here do not reach the index and
        // each row starts from the same record. It is declared before the manager, which points to
        // it, and so outlives it.
        TLibraryRec copy = *index.First();
        copy.ID = r.LocalID;
        copy.SyncType = r.Type;
        copy.SetIsModify(true);
        TLibrarySyncManager m;
        m.SetLibraryIndex(&index);
        m.SetLibRec(&copy);
        // Counted instead of flagged, because a second call for the same failure would be an error
        // as well.
        int completes = 0, fails = 0;
        m.OnComplete = [&](TLibrarySyncManager *) { ++completes; };
        m.OnFail = [&](TLibrarySyncManager *, const QString &) { ++fails; };
        m.RequestSync();
        ASSERT_TRUE(QTest::qWaitFor([&] { return completes + fails > 0; }, 60000));
        // Leaves time for a late second callback to arrive before the counts are checked.
        QTest::qWait(20);
        EXPECT_EQ(completes, 0);
        EXPECT_EQ(fails, 1);
        // An archive packed for a failed upload must be gone again, and none may be left by the
        // rows that fail earlier.
        EXPECT_EQ(archives(), before);
        // The style's source file has to survive, whichever step the transfer broke off at.
        EXPECT_TRUE(QFile::exists(index.LibraryPath() + kSyncLib + QStringLiteral("/styles/") + kSyncS1 + ".xml"));
    }
}

TEST_F(StyleListFaultTest, QueryMergesTheListAndSharingSendsOneRequest)
{
    TStyleLibraryIndex index(Dir.filePath(QStringLiteral("query")));
    // The four records cover the cases of the merge: c1 and c4 are also in the service's list, D2
    // has no cloud id, and c3 is known here but missing from that list.
    const struct
    {
        const char *ID, *LibID, *Name;
    } locals[] = {{"AAAAAAAA-0000-0000-0000-0000000000D1", "c1", "Local name"},
                  {"AAAAAAAA-0000-0000-0000-0000000000D2", "", "Never uploaded"},
                  {"AAAAAAAA-0000-0000-0000-0000000000D3", "c3", "Gone"},
                  {"AAAAAAAA-0000-0000-0000-0000000000D4", "c4", "Mine"}};
    for (const auto &l : locals) {
        TLibraryRec r;
        r.ID = QString::fromLatin1(l.ID);
        r.LibID = QString::fromLatin1(l.LibID);
        r.Name = QString::fromUtf8(l.Name);
        index.AppendLibrary(r);
    }
    Server.On(QStringLiteral("/v6/style/list"), [](const auto &) {
        // Names arrive with plus signs for spaces, so "Cloud+name" has to come out as "Cloud
        // name". The entry c2 has no local record at all.
        return Json({{"code", 0},
                     {"libs", QJsonArray{QJsonObject{{"id", "c1"}, {"name", "Cloud+name"}, {"version", 3},
                                                     {"ownerEmail", "other@example.org"}},
                                         QJsonObject{{"id", "c2"}, {"name", "Only+there"}, {"version", 1}},
                                         QJsonObject{{"id", "c4"}, {"name", "Mine"}, {"version", 1},
                                                     {"ownerEmail", "me@example.org"}, {"description", "new+text"}}}}});
    });
    TComStyleLibraryCloudManager cloud(&index, QStringLiteral("me@example.org"));
    QStringList rows;
    bool done = false;
    cloud.QueryAllLibs(nullptr, [&](TLibraryRecList &L) {
        // Each library becomes one line: cloud id, last two characters of the local id, name, then
        // M, N and D for modified, new and deleted, with a dash for a flag not set.
        for (const auto &r : L)
            rows << QStringLiteral("%1|%2|%3|%4%5%6").arg(r->LibID, r->ID.right(2), r->Name)
                        .arg(r->IsModify() ? "M" : "-").arg(r->IsNew ? "N" : "-").arg(r->IsDelete ? "D" : "-");
        done = true;
    }, [&](const QString &) { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
    // The service's entries come first in its own order, followed by the local ones without a
    // match. c1 shows the service's name instead of the local one, c2 has an empty local id, D2
    // counts as new and c3 as deleted.
    EXPECT_EQ(rows, QStringList({QStringLiteral("c1|D1|Cloud name|M--"), QStringLiteral("c2||Only there|---"),
                                 QStringLiteral("c4|D4|Mine|M--"), QStringLiteral("|D2|Never uploaded|-N-"),
                                 QStringLiteral("c3|D3|Gone|--D")}));

    Server.On(QStringLiteral("/v6/style/share"), [](const auto &) { return Json({{"code", 0}}); });
    TEnterpriseMember a, b;
    a.FEmail = QStringLiteral("a@example.org");
    b.FEmail = QStringLiteral("b@example.org");
    QString text;
    // The first record is c1, the first one appended above. Either callback fills the text, and
    // the prefix keeps a failure from passing as success.
    cloud.ShareToMembers(nullptr, index.First(), {a, b}, [&](const QString &T) { text = T; },
                         [&](const QString &T) { text = QStringLiteral("FAILED ") + T; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !text.isEmpty(); }, 60000));
    EXPECT_EQ(text, MessageStrs[msgEnterpriseLibShareSucceedHint]);
    QHash<QByteArray, QByteArray> fields;
    // The last recorded request is the share, as nothing was sent after it; its form parts are put
    // into a hash so their order does not matter.
    for (const brim::test::TRecordedPart &p : Server.Last().Parts())
        fields.insert(p.Name, p.Body);
    EXPECT_EQ(fields.value("emails"), QByteArray("a@example.org,b@example.org"));
    // The request names the library by its cloud id, not by the local one ending in D1.
    EXPECT_EQ(fields.value("id"), QByteArray("c1"));
    EXPECT_EQ(Server.Count(), 2); // the list and one share request
}

TEST_F(StyleListFaultTest, FreeingTheCloudManagerMidRunCancelsQuietly)
{
    TStyleLibraryIndex index(Dir.filePath(QStringLiteral("midrun")));
    TStyleLibrary lib;
    lib.SetLibraryPath(index.LibraryPath() + kSyncLib);
    lib.SetID(kSyncLib);
    lib.Save();
    TLibraryRec rec;
    rec.ID = kSyncLib;
    rec.LibID = QStringLiteral("c1");
    rec.Version = 1;
    index.AppendLibrary(rec);
    index.Save();
    // Version 2 in the list against version 1 in the local record makes the run go on to the sync
    // request.
    Server.On(QStringLiteral("/v6/style/list"), [](const auto &) {
        return Json({{"code", 0}, {"libs", QJsonArray{QJsonObject{{"id", "c1"}, {"version", 2}}}}});
    });
    Server.On(QStringLiteral("/v6/style/sync"), [](const auto &) {
        TStandInReply r = Json({{"code", 0}, {"version", 2}, {"toDelete", QJsonArray{kSyncS1}}});
        // The held reply keeps the run unfinished, so the manager can be destroyed while a request
        // is still open.
        r.Hold = true;
        return r;
    });
    // One flag watches the alert, the completion and the failure callback; progress messages are
    // not counted.
    bool called = false;
    TComStyleLibraryCloudManager::AlertProc = [&](const QString &) { called = true; };
    auto cloud = std::make_unique<TComStyleLibraryCloudManager>(&index);
    cloud->SyncAllLibs([&] { called = true; }, [&](const QString &) { called = true; }, [](const QString &) {});
    // Two requests, the list and the sync, mean that the run now waits for the held reply.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Server.Count() == 2; }, 60000));
    // The order is the point of the test: the manager goes first and the reply is released
    // afterwards, so the answer finds no manager to report to.
    cloud.reset();
    Server.ReleaseHeld();
    // Gives the released reply time to be handled; without this pause the check could pass before
    // anything had a chance to call back.
    QTest::qWait(50);
    EXPECT_FALSE(called);
    // The cancelled run must also leave the library on disk, although the held reply asked for a
    // style to be deleted.
    EXPECT_TRUE(QFile::exists(lib.IndexFile()));
}

} // namespace
