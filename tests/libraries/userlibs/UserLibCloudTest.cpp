// User libraries and the service, on the client side: archives with names
// that reach outside the library, too many bytes or a cut-off end are
// refused and leave every file as it was; list replies that are empty,
// missing, cut off, malformed or never arrive change nothing, and a library
// missing from a good list is marked deleted only when the service's check
// says it is gone. The same holds for the public list; a subscribed library
// gone from it is marked and keeps its files.
#include "libraries/userlibs/FormPublicLibManagerDlg.h"
#include "libraries/userlibs/UBrimUserLibAsset.h"
#include "libraries/userlibs/UBrimUserLibSync.h"
#include "pcommon/language/ULanguageTypes.h"
#include "pcommon/pages/UBrimZipFile.h"
#include "resources/UHttpUtilsEx.h"
#include "resources/UURLHelper.h"
#include "support/ServiceStandIn.h"
#include "support/TestSupport.h"
#include "talvik/TalvikHttpUtils.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Every file below a folder with the digest of its bytes.
QMap<QString, QByteArray> UserLibCloudSnapshot(const QString &AFolder)
{
    // Keys are paths relative to the folder, so two snapshots compare equal when the same files
    // hold the same bytes, wherever the iterator started. Hidden files count too. Empty folders
    // don't appear, and a file that can't be opened is left out of the map, which makes it look
    // like a missing one.
    QMap<QString, QByteArray> files;
    QDirIterator it(AFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            files.insert(QDir(AFolder).relativeFilePath(path),
                         QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5).toHex());
    }
    return files;
}

// Packs the pairs in the order given, starting from empty bytes. Names go to the writer without
// any check here, because the refusal cases need entries such as "../canary" to be in the archive.
QByteArray UserLibCloudZip(const QList<QPair<QString, QByteArray>> &AEntries)
{
    TBrimZipFile zip;
    zip.Open(QByteArray(), true);
    for (const auto &[name, bytes] : AEntries)
        zip.Write(name, bytes);
    return zip.Close();
}

// The archive with the uncompressed size of every entry claimed as 1 GB.
QByteArray UserLibCloudClaimHuge(QByteArray AZip)
{
    // Overwrites four bytes at a fixed distance from each place the signature occurs, lowest byte
    // first: 0x40000000 is written as 00 00 00 40, which is 1073741824. The lambda changes the
    // function's own copy of the archive, so the caller's bytes stay as they were. The next search
    // starts four bytes on, past the signature just handled.
    const auto patch = [&AZip](const QByteArray &ASignature, int AOffset) {
        for (qsizetype at = AZip.indexOf(ASignature); at >= 0; at = AZip.indexOf(ASignature, at + 4)) {
            const quint32 size = 0x40000000u;
            for (int i = 0; i < 4; ++i)
                AZip[at + AOffset + i] = char((size >> (8 * i)) & 0xFF);
        }
    };
    // A ZIP archive states the uncompressed size twice: 24 bytes into the central directory record
    // and 22 bytes into the local header, which lacks the two-byte "made by" field. Both are
    // changed so that the claim is the same whichever one a reader consults.
    patch(QByteArray("PK\x01\x02", 4), 24);
    patch(QByteArray("PK\x03\x04", 4), 22);
    return AZip;
}

// An index with a single component whose ID neither fixture component is expected to have. Taken
// as a patch, it therefore adds to the library: two components become three. The archives that
// carry the component's data name the file after this same ID.
const QByteArray KUserLibCloudIndex = "<lib id=\"x\" name=\"n\" version=\"2\"><component id=\"CCCCCCCC-0000-0000-0000-00000000000A\" "
                                      "name=\"new\" isdeleted=\"False\" createtime=\"\" owner=\"0\"/></lib>";

// Gives each test its own temporary folder, a loaded group and one library, "Kept", with the
// components "first" and "second". The counts of 2 in the tests below rest on this, so another
// component added here would break them.
class UserLibCloudTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        ASSERT_TRUE(Dir.isValid());
        Root = Dir.filePath(QStringLiteral("user"));
        Group = std::make_unique<TBrimUserLibGroup>(true);
        // The data folder has to be set before Load, so that loading and later writing happen
        // below the temporary folder, where the snapshots look.
        Group->SetTestModeBrimData(Root);
        ASSERT_TRUE(Group->Load());
        Lib = Group->CreateLib(QStringLiteral("Kept"), QStringLiteral("two parts"));
        ASSERT_NE(Lib, nullptr);
        QImage thumb(20, 20, QImage::Format_ARGB32);
        thumb.fill(Qt::red);
        for (const QString &name : {QStringLiteral("first"), QStringLiteral("second")}) {
            ASSERT_NE(Lib->Add({name, QStringLiteral("<ComponentLib><control caption=\"%1\"/></ComponentLib>").arg(name),
                                thumb}),
                      nullptr);
        }
    }
    void TearDown() override
    {
        UHttpUtilsEx::SetToken(QString());
        SetServiceSettingsProvider(nullptr);
        TURLHelper::LoadURLs(mslEnglish);
    }

    // Declared before the group and so destroyed after it: the folder is still there while the
    // group is being torn down.
    QTemporaryDir Dir;
    QString Root;
    std::unique_ptr<TBrimUserLibGroup> Group;
    // A plain pointer to a library found through the group; the fixture doesn't delete it. Tests
    // that let the group replace a library look it up again by ID.
    TBrimUserLibAsset *Lib = nullptr;
};

TEST_F(UserLibCloudTest, HostileArchivesAreRefusedWithNothingWritten)
{
    const QByteArray xml = "<ComponentLib/>";
    // The entries with a bad name travel beside a proper index.xml, so the name is the reason left
    // for refusing them. The 1 GB case has good names and differs from an acceptable archive in
    // its claimed size.
    const struct
    {
        const char *Label;
        QByteArray Archive;
    } cases[] = {
        {"parent folder", UserLibCloudZip({{"index.xml", KUserLibCloudIndex}, {"../canary", "x"}})},
        {"absolute path", UserLibCloudZip({{"index.xml", KUserLibCloudIndex}, {"/abs", "x"}})},
        {"thumbs escape", UserLibCloudZip({{"index.xml", KUserLibCloudIndex}, {"thumbs/../../x", "x"}})},
        {"images escape", UserLibCloudZip({{"index.xml", KUserLibCloudIndex}, {"images/../../x.png", "x"}})},
        {"nested data file", UserLibCloudZip({{"index.xml", KUserLibCloudIndex}, {"sub/a.xml", xml}})},
        {"backslash", UserLibCloudZip({{"index.xml", KUserLibCloudIndex}, {"images\\..\\..\\x", "x"}})},
        {"declared 1 GB", UserLibCloudClaimHuge(UserLibCloudZip(
                              {{"index.xml", KUserLibCloudIndex},
                               {"CCCCCCCC-0000-0000-0000-00000000000A.xml", xml}}))},
        {"no archive", QByteArray("not a zip at all")},
    };
    // Taken over the whole temporary folder and not just the library's, so that a file written
    // beside the library, such as "canary" one level up, shows as an extra key.
    const QMap<QString, QByteArray> before = UserLibCloudSnapshot(Dir.path());
    const QString id = Lib->Info().ID;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Label);
        QList<TUserLibArchiveEntry> entries;
        QString error;
        // Each archive goes through three doors: the reader itself, which must also give an error
        // text, the patch to an existing library, and the full download that replaces one.
        EXPECT_FALSE(ReadUserLibArchive(c.Archive, entries, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(Lib->AfterDownloadUserLibPatch(c.Archive));
        EXPECT_FALSE(Group->AfterDownloadUserLibComplete(id, c.Archive));
        // Fetched again by ID, so that the checks don't depend on the group keeping the same
        // object after a refused replacement.
        Lib = Group->FindLib(id);
        ASSERT_NE(Lib, nullptr);
        EXPECT_EQ(UserLibCloudSnapshot(Dir.path()), before);
        EXPECT_EQ(Lib->AssetList().size(), 2);
    }
    // The same archive with proper names is taken: the refusals above are
    // about the names and sizes, not about the archive.
    const QByteArray good = UserLibCloudZip({{"index.xml", KUserLibCloudIndex},
                                             {"CCCCCCCC-0000-0000-0000-00000000000A.xml", xml},
                                             {"images/p.png", "png"}});
    // The two fixture components plus the one in the index make three, and the image has to land
    // in the library's own images folder.
    EXPECT_TRUE(Lib->AfterDownloadUserLibPatch(good));
    EXPECT_EQ(Lib->AssetList().size(), 3);
    EXPECT_TRUE(QFile::exists(Lib->GetPath() + QStringLiteral("/images/p.png")));
}

TEST_F(UserLibCloudTest, TruncatedLibraryArchiveLeavesTheOldFolderByteIdentical)
{
    const QString id = Lib->Info().ID;
    const QString archive = Dir.filePath(QStringLiteral("whole.zip"));
    ASSERT_TRUE(Lib->CompressLib(archive));
    QFile f(archive);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    // The old copy gets a third component, so that a download that replaced
    // it would show.
    QImage thumb(20, 20, QImage::Format_ARGB32);
    thumb.fill(Qt::blue);
    ASSERT_NE(Lib->Add({QStringLiteral("third"), QStringLiteral("<ComponentLib/>"), thumb}), nullptr);
    // Taken after the third component was added, so it describes a library that differs from the
    // archive, which still holds two.
    const QMap<QString, QByteArray> before = UserLibCloudSnapshot(Lib->GetPath());
    // A ZIP archive is closed by an end record of at least 22 bytes. Half the file and the first
    // 30 bytes lack it altogether, while dropping the last 10 bytes leaves it incomplete, the case
    // where nearly all the data has arrived.
    for (const qsizetype cut : {whole.size() / 2, whole.size() - 10, qsizetype(30)}) {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(Group->AfterDownloadUserLibComplete(id, whole.left(cut)));
        EXPECT_EQ(UserLibCloudSnapshot(Group->FindLib(id)->GetPath()), before);
        // A refused download must not leave its ".download" folder beside the library. After the
        // successful one below, the same is asked of ".old".
        EXPECT_FALSE(QDir(Group->FindLib(id)->GetPath() + QStringLiteral(".download")).exists());
    }
    // The whole archive replaces the library: two components again.
    ASSERT_TRUE(Group->AfterDownloadUserLibComplete(id, whole));
    EXPECT_EQ(Group->FindLib(id)->AssetList().size(), 2);
    EXPECT_FALSE(QDir(Group->FindLib(id)->GetPath() + QStringLiteral(".old")).exists());
}

TEST_F(UserLibCloudTest, BadListRepliesChangeNothingAndOnlyA404MarksADeletion)
{
    const QString id = Lib->Info().ID;
    // Gives the library a service ID and a version, so that it counts as shared and its absence
    // from a list means something. The loop reads this ID back to see that a bad reply didn't
    // clear it.
    ASSERT_TRUE(Group->AfterPublishComplete(id, QStringLiteral("5f0000000000000000000001"), QStringLiteral("3")));
    brim::test::ServiceStandIn server;
    ASSERT_TRUE(server.Start());
    const QString base = server.BaseURL();
    SetServiceSettingsProvider([base] {
        TServiceSettings s = ServiceSettingsFromOptions();
        s.MainlandApiHost = s.InternationalApiHost = s.JapaneseApiHost = base;
        return s;
    });
    // Must follow the provider, since the URLs are built from the settings in force when they are
    // loaded.
    TURLHelper::LoadURLs(mslEnglish);
    UHttpUtilsEx::SetToken(QStringLiteral("t1"));
    // Makes a handler that gives the same answer to any request. Body and status are copied into
    // it, as it is called later, when the arguments of this call no longer exist.
    const auto json = [](const QByteArray &ABody, int AStatus = 200) {
        return [ABody, AStatus](const brim::test::TRecordedRequest &) {
            brim::test::TStandInReply r;
            r.Status = AStatus;
            r.Body = ABody;
            return r;
        };
    };
    // Ok says whether the callback reports code 0, Deleted whether the library ends up marked.
    // They are separate: an empty but well-formed list is a success even if the check that follows
    // can't be read, as with the body "{", and then nothing is marked. The row that marks the
    // library must stay last, because the mark carries over and would spoil the rows after it.
    const struct
    {
        const char *Label;
        QByteArray Body;
        int Status;
        QByteArray Check; // the answer to "/lib/check"
        bool Ok;
        bool Deleted;
    } cases[] = {
        {"empty libs, library still there", R"({"code":0,"message":"","libs":[]})", 200,
         R"({"code":0,"needSync":false})", true, false},
        {"no libs", R"({"code":0,"message":""})", 200, "", false, false},
        {"truncated", R"({"code":0,"libs":[{"id":"5f00000)", 200, "", false, false},
        {"failed transfer", "", 500, "", false, false},
        {"malformed entry", R"({"code":0,"libs":[{"id":"../x","version":1}]})", 200, "", false, false},
        {"service code", R"({"code":1001,"message":"Please log in again."})", 200, "", false, false},
        {"check fails without a reply", R"({"code":0,"libs":[]})", 200, "{", true, false},
        {"empty libs, check says gone", R"({"code":0,"libs":[]})", 200, R"({"code":404,"message":"gone"})", true,
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Label);
        const QMap<QString, QByteArray> before = UserLibCloudSnapshot(Dir.path());
        // Both answers are registered anew in each round, before the request goes out, so no row
        // sees the reply of the one before.
        server.On(QStringLiteral("/v6/lib/list"), json(c.Body, c.Status));
        server.On(QStringLiteral("/v6/lib/check"), json(c.Check));
        TBrimUserLibSync sync;
        sync.SetUserLibGroup(Group.get());
        bool done = false;
        TUserLibSyncCallBackInfo result;
        // The reply arrives later, through the event loop. The flag is set after the result is
        // stored, so once it is true the result is complete.
        sync.GetAllCloudUserLibInfo(nullptr, [&](const TUserLibSyncCallBackInfo &AInfo) {
            result = AInfo;
            done = true;
        });
        // Runs the event loop until the callback has come and returns as soon as it has; the 60000
        // ms are an upper limit, not a delay.
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
        EXPECT_EQ(result.Code == 0, c.Ok) << result.ServerMessage.toStdString();
        TBrimUserLibAsset *lib = Group->FindLib(id);
        ASSERT_NE(lib, nullptr);
        EXPECT_EQ(lib->Info().IsCloudDeleted, c.Deleted);
        EXPECT_TRUE(QFile::exists(lib->GetIndexPath())) << "the folder stays until the user deletes it";
        // Marking a deletion may change the stored record, so that row is not held to the
        // snapshot. For the others the files must be identical and the link to the service intact.
        if (!c.Deleted) {
            EXPECT_EQ(UserLibCloudSnapshot(Dir.path()), before);
            EXPECT_TRUE(lib->Info().IsShared);
            EXPECT_EQ(lib->Info().LibID, QStringLiteral("5f0000000000000000000001"));
        }
    }
}

TEST_F(UserLibCloudTest, SyncRepliesWithBadIndexesOrUnknownIdsChangeNothing)
{
    const QString id = Lib->Info().ID;
    const QString known = Lib->AssetList().first()->Info().ID;
    const QString goodIndex = QString::fromUtf8(KUserLibCloudIndex);
    // The first three rows have a bad index and empty lists, the last two a good index and a bad
    // delete list. The last row matters most: its first ID is a real component, which must survive
    // because the second is unknown. A reply is taken whole or not at all.
    const struct
    {
        const char *Label;
        QString Index;
        QStringList Delete, Upload;
    } cases[] = {
        {"root is not lib", QStringLiteral("<other/>"), {}, {}},
        {"not XML", QStringLiteral("<lib"), {}, {}},
        {"component ID leaves the folder", QStringLiteral("<lib><component id=\"../x\"/></lib>"), {}, {}},
        {"delete names no loaded component", goodIndex, {QStringLiteral("CCCCCCCC-0000-0000-0000-0000000000FF")}, {}},
        {"one good, one unknown", goodIndex, {known, QStringLiteral("nope")}, {}},
    };
    // One snapshot serves for all the rows, so a change left behind by any of them would also fail
    // the ones that follow.
    const QMap<QString, QByteArray> before = UserLibCloudSnapshot(Dir.path());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Label);
        EXPECT_FALSE(Group->AfterGetUserLibSyncInfoComplete(id, QStringLiteral("9"), c.Index, c.Delete, c.Upload));
        EXPECT_EQ(UserLibCloudSnapshot(Dir.path()), before);
        EXPECT_EQ(Group->FindLib(id)->AssetList().size(), 2);
    }
    // A good reply deletes, builds the upload patch and takes the index; an
    // ID to upload that names no component has nothing to send and is passed over.
    const QString other = Lib->AssetList().last()->Info().ID;
    const QString unknown = QStringLiteral("CCCCCCCC-0000-0000-0000-0000000000FF");
    ASSERT_TRUE(Group->AfterGetUserLibSyncInfoComplete(id, QStringLiteral("9"), goodIndex, {known}, {unknown, other}));
    EXPECT_EQ(Group->FindLib(id)->Info().Version, QStringLiteral("9"));
    QList<TUserLibArchiveEntry> entries;
    // The patch is read with the same reader that checks downloads, so it also has to keep the
    // rules on names that downloads must meet.
    QFile patch(Lib->GetUploadPatchPath());
    ASSERT_TRUE(patch.open(QIODevice::ReadOnly));
    ASSERT_TRUE(ReadUserLibArchive(patch.readAll(), entries));
    QStringList names;
    for (const TUserLibArchiveEntry &e : entries)
        names << e.Name;
    // An uploaded component brings two entries, its XML at the top and its picture under
    // "thumbs/". The deleted component's XML must be absent, and the unknown ID may not leave even
    // an empty entry.
    EXPECT_TRUE(names.contains(other + QStringLiteral(".xml")));
    EXPECT_TRUE(names.contains(QStringLiteral("thumbs/") + other + QStringLiteral(".png")));
    EXPECT_FALSE(names.contains(known + QStringLiteral(".xml")));
    EXPECT_FALSE(names.contains(unknown + QStringLiteral(".xml")));
    EXPECT_FALSE(names.contains(QStringLiteral("thumbs/") + unknown + QStringLiteral(".png")));

    // Nothing to send and no changed thumbnail: an old patch goes, none is
    // made, and the index and version are taken all the same.
    ASSERT_FALSE(Group->FindLib(id)->Info().IsThumbMotified);
    // The patch of the previous step has to be there first, or its absence afterwards would prove
    // nothing.
    ASSERT_TRUE(QFile::exists(Lib->GetUploadPatchPath()));
    // Carries a new name and no components, so the name read back below can have come from nowhere
    // but this index.
    const QString nextIndex = QStringLiteral("<lib name=\"Renamed\" description=\"d\" version=\"10\"/>");
    ASSERT_TRUE(Group->AfterGetUserLibSyncInfoComplete(id, QStringLiteral("10"), nextIndex, {}, {}));
    EXPECT_FALSE(QFile::exists(Lib->GetUploadPatchPath()));
    EXPECT_EQ(Group->FindLib(id)->Info().Version, QStringLiteral("10"));
    EXPECT_EQ(Group->FindLib(id)->Info().Name, QStringLiteral("Renamed"));
}

// The account's list of its libraries, entry by entry: a library of its own
// takes the count; one whose sharing was cancelled stays struck out; a public
// library the list names becomes a subscribed one; a new entry waits for its
// download, and a new public one of another account is not yet subscribed.
TEST_F(UserLibCloudTest, TheAccountsLibraryListIsWrittenEntryByEntry)
{
    const QString ownGuid = Lib->Info().ID;
    ASSERT_TRUE(Group->AfterPublishComplete(ownGuid, QStringLiteral("6b0000000000000000000001"), QStringLiteral("1")));
    TBrimUserLibAsset *cancelled = Group->CreateLib(QStringLiteral("Cancelled"), QString());
    ASSERT_NE(cancelled, nullptr);
    const QString cancelledGuid = cancelled->Info().ID;
    ASSERT_TRUE(Group->AfterPublishComplete(cancelledGuid, QStringLiteral("6b0000000000000000000002"), QStringLiteral("1")));
    // Puts the library in the cancelled state before the list arrives. The list then names it
    // again, and that must not bring it back.
    ASSERT_TRUE(Group->AfterCheckSyncInfo(cancelledGuid, csDelete));
    TBrimPublicLibInfo pub;
    pub.LibID = QStringLiteral("6b0000000000000000000003");
    // Names come percent-encoded from the service and are stored decoded: "Shared%20kit" is read
    // back below as "Shared kit".
    pub.Name = QStringLiteral("Pub%20kit");
    pub.Version = QStringLiteral("4");
    pub.OwnerEmail = QStringLiteral("other@example.org");
    ASSERT_TRUE(Group->AfterGetAllPublicLibInfoComplete({pub}));
    QString pubGuid;
    // The entry's local ID isn't part of the public info, so the library is found by its service
    // ID.
    for (TBrimUserLibAsset *lib : Group->UserLibList())
        if (lib->Info().LibID == pub.LibID)
            pubGuid = lib->Info().ID;
    ASSERT_FALSE(pubGuid.isEmpty());
    // Not subscribed yet, so that the flag found set later is the work of the account's list.
    ASSERT_FALSE(Group->FindLib(pubGuid)->Info().IsAddPublicLib);

    // Version and owner are the same for each entry; ID, name, public flag and share count are
    // what the cases turn on.
    const auto entry = [](const char *AID, const char *AName, bool APublic, int ACount) {
        TBrimUserLibSyncInfo e;
        e.LibID = QString::fromLatin1(AID);
        e.Name = QString::fromLatin1(AName);
        e.Version = QStringLiteral("5");
        e.OwnerEmail = QStringLiteral("other@example.org");
        e.SharedCount = ACount;
        e.isPublic = APublic;
        return e;
    };
    // By the last digit of the ID: 1 is the account's own library, 2 the cancelled one, 3 the
    // public one already known, 4 a new shared one and 5 a new public one.
    ASSERT_TRUE(Group->AfterGetAllCloudUserLibInfoComplete({
        entry("6b0000000000000000000001", "Kept", false, 3),
        entry("6b0000000000000000000002", "Cancelled", false, 2),
        entry("6b0000000000000000000003", "Pub%20kit", true, 0),
        entry("6b0000000000000000000004", "Shared%20kit", false, 7),
        entry("6b0000000000000000000005", "Other%20pub", true, 9),
    }));

    // What memory holds and what a fresh load of the files reads agree.
    TBrimUserLibGroup reread(true);
    // A second group on the same folder knows just what was written to disk. Running the same
    // checks on both catches a field that was changed in memory but not stored.
    reread.SetTestModeBrimData(Root);
    ASSERT_TRUE(reread.Load());
    for (TBrimUserLibGroup *g : {Group.get(), &reread}) {
        SCOPED_TRACE(g == Group.get() ? "memory" : "files");
        // The new entries got local IDs this test doesn't know, hence the search by service ID.
        // The return type is spelled out because a pointer and nullptr would otherwise give the
        // lambda two different types.
        const auto byLibID = [g](const QString &ALibID) -> TBrimUserLibAsset * {
            for (TBrimUserLibAsset *lib : g->UserLibList())
                if (lib->Info().LibID == ALibID)
                    return lib;
            return nullptr;
        };
        TBrimUserLibAsset *back = g->FindLib(cancelledGuid);
        ASSERT_NE(back, nullptr);
        // The entry for this library had version 5 and a share count of 2, yet it stays deleted,
        // hidden and without a pending download.
        EXPECT_TRUE(back->Info().IsCloudDeleted);
        EXPECT_FALSE(back->Info().IsShared);
        EXPECT_FALSE(back->Info().IsShow);
        EXPECT_FALSE(back->Info().IsNeedDownlaod);
        EXPECT_FALSE(g->ShowUserLibList().contains(back));

        TBrimUserLibAsset *subscribed = g->FindLib(pubGuid);
        ASSERT_NE(subscribed, nullptr);
        EXPECT_TRUE(subscribed->Info().IsPublicLib);
        EXPECT_TRUE(subscribed->Info().IsAddPublicLib);
        EXPECT_TRUE(subscribed->Info().IsShared);
        EXPECT_FALSE(subscribed->Info().IsCloudDeleted);

        TBrimUserLibAsset *shared = byLibID(QStringLiteral("6b0000000000000000000004"));
        ASSERT_NE(shared, nullptr);
        EXPECT_EQ(shared->Info().Name, QStringLiteral("Shared kit"));
        EXPECT_TRUE(shared->Info().IsNeedDownlaod);
        EXPECT_TRUE(shared->Info().IsShared);
        EXPECT_FALSE(shared->Info().IsPublicLib);
        EXPECT_EQ(shared->Info().Version, QStringLiteral("5"));
        // The entry gave an owner e-mail but no owner ID, and none may be made up from it.
        EXPECT_TRUE(shared->Info().OwnerID.isEmpty());

        TBrimUserLibAsset *otherPub = byLibID(QStringLiteral("6b0000000000000000000005"));
        ASSERT_NE(otherPub, nullptr);
        EXPECT_TRUE(otherPub->Info().IsPublicLib);
        EXPECT_FALSE(otherPub->Info().IsAddPublicLib) << "not subscribed by this list alone";
        EXPECT_TRUE(otherPub->Info().IsNeedDownlaod);
    }
    // Checked on the group in memory, outside the loop over both groups. The cancelled library
    // takes its count of 2 as well, although it stays struck out.
    EXPECT_EQ(Group->FindLib(ownGuid)->Info().ShareCount, 3);
    EXPECT_EQ(Group->FindLib(cancelledGuid)->Info().ShareCount, 2) << "the count is taken over in memory";
}

TEST_F(UserLibCloudTest, PublicListRepliesAndLibrariesGoneFromIt)
{
    TBrimPublicLibInfo a;
    a.LibID = QStringLiteral("6a0000000000000000000001");
    a.Name = QStringLiteral("Sub%20kit");
    a.Version = QStringLiteral("2");
    a.OwnerEmail = QStringLiteral("other@example.org");
    // Copied from the first, so both have the same version and owner and differ in ID and name.
    TBrimPublicLibInfo b = a;
    b.LibID = QStringLiteral("6a0000000000000000000002");
    b.Name = QStringLiteral("Other%20kit");
    ASSERT_TRUE(Group->AfterGetAllPublicLibInfoComplete({a, b}));
    TBrimUserLibAsset *libA = nullptr;
    TBrimUserLibAsset *libB = nullptr;
    for (TBrimUserLibAsset *lib : Group->UserLibList()) {
        if (lib->Info().LibID == a.LibID)
            libA = lib;
        if (lib->Info().LibID == b.LibID)
            libB = lib;
    }
    ASSERT_TRUE(libA && libB);
    EXPECT_EQ(libA->Info().Name, QStringLiteral("Sub kit"));
    EXPECT_TRUE(libA->Info().IsPublicLib && libA->Info().IsNeedDownlaod);
    EXPECT_FALSE(Group->ShowUserLibList().contains(libA)) << "another account's library waits hidden";
    // Subscribes the first library and leaves the second alone. The end of the test rests on this
    // difference: gone from the list, the first is marked and the second removed.
    ASSERT_TRUE(Group->AfterCheckDownloadPublicLibComplete(libA->Info().ID));
    // Kept as strings because the second library is removed later on, after which a pointer to it
    // could not be used.
    const QString guidA = libA->Info().ID, guidB = libB->Info().ID;

    brim::test::ServiceStandIn server;
    ASSERT_TRUE(server.Start());
    const QString base = server.BaseURL();
    SetServiceSettingsProvider([base] {
        TServiceSettings s = ServiceSettingsFromOptions();
        s.MainlandApiHost = s.InternationalApiHost = s.JapaneseApiHost = base;
        return s;
    });
    TURLHelper::LoadURLs(mslEnglish);
    UHttpUtilsEx::SetToken(QStringLiteral("t1"));
    // Makes one full request for the public list and waits for its result. It uses EXPECT and not
    // ASSERT because ASSERT returns without a value, which a lambda that returns the result can't
    // do.
    const auto run = [&](const QByteArray &ABody, int AStatus) {
        server.On(QStringLiteral("/v6/lib/publiclibs"), [ABody, AStatus](const brim::test::TRecordedRequest &) {
            brim::test::TStandInReply r;
            r.Status = AStatus;
            r.Body = ABody;
            return r;
        });
        TBrimUserLibSync sync;
        sync.SetUserLibGroup(Group.get());
        bool done = false;
        TUserLibSyncCallBackInfo result;
        sync.GetAllPublicLibInfo(nullptr, [&](const TUserLibSyncCallBackInfo &AInfo) {
            result = AInfo;
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
        return result;
    };
    // An empty list is not among these rows: it is a valid reply, and the last step of the test
    // shows that it does remove something. A reply without "libs" at all must not be taken for
    // one.
    const struct
    {
        const char *Label;
        QByteArray Body;
        int Status;
    } bad[] = {
        {"no libs", R"({"code":0,"message":""})", 200},
        {"truncated", R"({"code":0,"libs":[{"id":"6a00000)", 200},
        {"failed transfer", "", 500},
        {"malformed entry", R"({"code":0,"libs":[{"id":"../x","version":1}]})", 200},
        {"service code", R"({"code":1001,"message":"Please log in again."})", 200},
    };
    for (const auto &c : bad) {
        SCOPED_TRACE(c.Label);
        const QMap<QString, QByteArray> before = UserLibCloudSnapshot(Dir.path());
        EXPECT_NE(run(c.Body, c.Status).Code, 0);
        EXPECT_EQ(UserLibCloudSnapshot(Dir.path()), before);
        ASSERT_TRUE(Group->FindLib(guidA) && Group->FindLib(guidB));
        EXPECT_FALSE(Group->FindLib(guidA)->Info().IsCloudDeleted);
    }

    // Only the other one listed: the subscribed library is marked gone,
    // hidden, and keeps its files.
    const QByteArray onlyB = R"({"code":0,"libs":[{"id":"6a0000000000000000000002","name":"Other%20kit","version":2,)"
                             R"("userEmail":"other@example.org","isAdded":false}]})";
    // The first library is missing from this list and the second is still there, so a single reply
    // shows both the marking and that a listed library is left alone.
    EXPECT_EQ(run(onlyB, 200).Code, 0);
    libA = Group->FindLib(guidA);
    ASSERT_NE(libA, nullptr);
    EXPECT_TRUE(libA->Info().IsCloudDeleted);
    EXPECT_FALSE(libA->Info().IsAddPublicLib);
    EXPECT_FALSE(Group->ShowUserLibList().contains(libA));
    EXPECT_TRUE(QFile::exists(libA->GetIndexPath()));

    // An empty list: the never-subscribed entry goes entirely.
    EXPECT_EQ(run(R"({"code":0,"libs":[]})", 200).Code, 0);
    // Now the second library is missing too. Nobody subscribed to it, so its entry is dropped,
    // while the first, already marked in the step before, can still be found.
    EXPECT_EQ(Group->FindLib(guidB), nullptr);
    EXPECT_NE(Group->FindLib(guidA), nullptr);
}

TEST(UserLibPublicPreviewTest, OnlyWebAddressesOpen)
{
    const struct
    {
        const char *URL;
        bool Opens;
    } cases[] = {
        {"https://example.org/lib/1", true}, {"http://example.org", true},     {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},      {"/usr/bin/xterm", false},        {"", false},
        {"https://", false},                 {"smb://host/share", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TFrame_PublicLibItem::IsPreviewAddress(QString::fromLatin1(c.URL)), c.Opens) << c.URL;
    }
}

// The share operations: each reply replaces the share list, a failure
// empties it, an address that is no e-mail goes nowhere, and the share
// count of the list lands in the library's record.
TEST_F(UserLibCloudTest, ShareOperationsReplaceTheShareListEachTime)
{
    const QString id = Lib->Info().ID;
    brim::test::ServiceStandIn server;
    ASSERT_TRUE(server.StartAsService());
    UHttpUtilsEx::SetToken(QStringLiteral("t1"));
    const auto reply = [](const QByteArray &ABody) {
        return [ABody](const brim::test::TRecordedRequest &) {
            brim::test::TStandInReply r;
            r.Body = ABody;
            return r;
        };
    };
    // Turns the parts of a recorded request into a table from field name to value. If a name
    // occurred twice, the later part would win.
    const auto form = [](const brim::test::TRecordedRequest &r) {
        QHash<QString, QString> f;
        for (const auto &p : r.Parts())
            f.insert(QString::fromUtf8(p.Name), QString::fromUtf8(p.Body));
        return f;
    };
    // One object serves all the operations on purpose: its share list lives on from call to call,
    // so a reply that was added to the old list instead of replacing it would show in the sizes
    // below.
    TBrimUserLibSync sync;
    sync.SetUserLibGroup(Group.get());
    TUserLibSyncCallBackInfo result;
    bool done = false;
    // Shared by all the calls. The flag has to be set back to false before each further operation,
    // or the wait would end at once with the previous result.
    const auto keep = [&](const TUserLibSyncCallBackInfo &AInfo) {
        result = AInfo;
        done = true;
    };
    const auto wait = [&] { return QTest::qWaitFor([&] { return done; }, 10000); };

    server.On(QStringLiteral("/v6/lib/sharedusers"),
              reply(R"({"code":0,"users":[{"id":7,"email":"bo@x.test"},{"id":8,"email":"cy@x.test"}]})"));
    sync.GetShareUserList(nullptr, id, QStringLiteral("5f01"), keep);
    ASSERT_TRUE(wait());
    EXPECT_EQ(result.Code, 0);
    EXPECT_EQ(result.LibGuid, id);
    ASSERT_EQ(result.ShareUserList.size(), 2);
    // The service sends the ID as a number, 8, and it is held as text.
    EXPECT_EQ(result.ShareUserList[1].UserID, QStringLiteral("8"));
    // The list had two users, and that number is written to the library's record; the group loaded
    // next reads it back from the files.
    EXPECT_EQ(Group->FindLib(id)->Info().ShareCount, 2);
    {
        TBrimUserLibGroup again(true);
        again.SetTestModeBrimData(Root);
        ASSERT_TRUE(again.Load());
        EXPECT_EQ(again.FindLib(id)->Info().ShareCount, 2) << "kept in the index";
    }

    // The request count is noted first, so that an unchanged count proves the bad address was
    // stopped on this side. The callback still comes, with code 1, and the two users of the
    // earlier list are gone.
    const int requests = server.Count();
    done = false;
    sync.ShareUser(id, QStringLiteral("5f01"), QStringLiteral("not an address"), keep);
    ASSERT_TRUE(wait());
    EXPECT_EQ(result.Code, 1);
    EXPECT_TRUE(result.ShareUserList.isEmpty());
    EXPECT_EQ(server.Count(), requests) << "nothing was sent";

    server.On(QStringLiteral("/v6/lib/share"), reply(R"({"code":0,"user":{"id":9,"email":"dee@x.test"}})"));
    done = false;
    // The blanks around the address are deliberate: it is accepted, and the form sent to the
    // server holds it trimmed. The reply names one user, so the list has exactly one.
    sync.ShareUser(id, QStringLiteral("5f01"), QStringLiteral(" dee@x.test "), keep);
    ASSERT_TRUE(wait());
    EXPECT_EQ(result.Code, 0);
    ASSERT_EQ(result.ShareUserList.size(), 1);
    EXPECT_EQ(result.ShareUserList[0].UserID, QStringLiteral("9"));
    EXPECT_EQ(form(server.Last()).value(QStringLiteral("email")), QStringLiteral("dee@x.test"));

    server.On(QStringLiteral("/v6/lib/unshare"), reply(R"({"code":5,"message":"Only the owner."})"));
    done = false;
    sync.DeleteShareUser(id, QStringLiteral("5f01"), QStringLiteral("9"), keep);
    ASSERT_TRUE(wait());
    // The service's own code and message reach the callback unchanged, and the one user left from
    // the share before is cleared.
    EXPECT_EQ(result.Code, 5);
    EXPECT_EQ(result.ServerMessage, QStringLiteral("Only the owner."));
    EXPECT_TRUE(result.ShareUserList.isEmpty()) << "a failed reply empties the list";
    EXPECT_EQ(form(server.Last()).value(QStringLiteral("userID")), QStringLiteral("9"));

    server.On(QStringLiteral("/v6/lib/share"), reply(R"({"code":0,"message":"ok"})"));
    done = false;
    // This call takes no local library ID, so the result's LibGuid must be empty and not still
    // hold the one from earlier calls. The user IDs travel as a single comma-separated field.
    sync.SharetoUsers(nullptr, QStringLiteral("5f01"), QStringLiteral("7,8"), keep);
    ASSERT_TRUE(wait());
    EXPECT_EQ(result.Code, 0);
    EXPECT_TRUE(result.LibGuid.isEmpty());
    EXPECT_EQ(form(server.Last()).value(QStringLiteral("toUsers")), QStringLiteral("7,8"));
}

} // namespace
