// The page image cache over a real project and page worker: hits and
// misses, the index on disk (versions, precision, shell fields, enciphered
// entries), the size check, and writes that fail or would leave the folder.
#include "SnapshotFixture.h"

#include "pbrimlake/caches/UBrimCache.h"
#include "pbrimlake/caches/UBrimCacheAdapter.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectManagerFactory.h"
#include "talvik/TalvikEncryptUtils.h"
#include "resources/UAppUtils.h"
#include "talvik/TalvikLogger.h"

#include <QBuffer>
#include <QDirIterator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <mutex>

namespace {

using namespace snapfixture;

// An appender that gathers log messages in memory, so that a test can look for one afterwards.
// Lock is taken by both DoAppend and All(), so a message logged from another thread cannot change
// the list while it is being joined.
class TPageCacheLog : public TAppender
{
public:
    void DoAppend(const TLoggingEvent *AEvent) override
    {
        std::lock_guard lock(Lock);
        Lines << AEvent->Msg();
    }
    QString All()
    {
        std::lock_guard lock(Lock);
        return Lines.join(u'\n');
    }
    std::mutex Lock;
    QStringList Lines;
};

// Root ignores file permissions; for the length of a test this thread does not.
class TPageCacheNoOverride
{
public:
    // Does nothing for an ordinary user, who is bound by file permissions already. FLowered then
    // stays false, and so it does when either system call fails, so the destructor restores only
    // what was really lowered.
    TPageCacheNoOverride()
    {
        if (geteuid() != 0)
            return;
        // Version 3 of the capability interface spreads its bits over two 32-bit blocks, which is
        // why FSaved and the lowered copy are arrays of two. A pid of 0 means the calling thread.
        FHeader.version = _LINUX_CAPABILITY_VERSION_3;
        FHeader.pid = 0;
        if (syscall(SYS_capget, &FHeader, FSaved) != 0)
            return;
        // The change is made on a copy, so FSaved keeps the state to go back to. The three
        // capabilities have numbers below 32 and therefore sit in the first block. Only the
        // effective set is cleared; the permitted set stays, and that is what lets the destructor
        // raise them again.
        __user_cap_data_struct lowered[2] = {FSaved[0], FSaved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        FLowered = syscall(SYS_capset, &FHeader, lowered) == 0;
    }
    ~TPageCacheNoOverride()
    {
        if (FLowered)
            syscall(SYS_capset, &FHeader, FSaved);
    }

private:
    __user_cap_header_struct FHeader{};
    __user_cap_data_struct FSaved[2]{};
    bool FLowered = false;
};

// Lists files by their path relative to AFolder, sorted, so the result can be compared with a
// fixed list. Hidden and System bring in dot files and dangling links too, and links to folders
// are not entered.
QStringList PageCacheFilesUnder(const QString &AFolder)
{
    QStringList files;
    QDirIterator it(AFolder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(AFolder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// Each test gets a project with two pages of one probe each, red on Page1 and blue on Page2, so a
// single pixel tells whose picture came back. Tests detect a snapshot through the adapter's
// SnapCount(), which goes on counting across the managers made by NewCache().
class PageCacheTest : public SnapshotTest
{
protected:
    void SetUp() override
    {
        SnapshotTest::SetUp();
        ASSERT_TRUE(Dir.isValid());
        Folder = Dir.path() + QStringLiteral("/cache/Image");
        TProjectManagerFactory::ReleaseInstance();
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        Project = std::make_unique<TProjectManager>();
        Project->SetIsUseBackup(false);
        ASSERT_TRUE(Project->CreateNew(nullptr, nullptr, workerfixture::Params(MtMobile, QSize(375, 667))));
        TBrimDocument *doc = Project->Document();
        Page1 = static_cast<TBrimPage *>(doc->MainModule()->NodeItems().constFirst());
        Page2 = doc->AddPage(doc->MainModule(), QStringLiteral("Second"));
        // The change code is what a cache entry keeps as its key. Fixed codes let a test write
        // matching index entries by hand and change a code on purpose.
        Page1->SetRandomCode(QStringLiteral("Code000001"));
        Page2->SetRandomCode(QStringLiteral("Code000002"));
        workerfixture::FillControls(*Page1, Controls({Probe("A", 10, 10, 100, 50, Red)}));
        workerfixture::FillControls(*Page2, Controls({Probe("B", 10, 10, 100, 50, Blue)}));
        MakeWorker(MtMobile, QSize(375, 667));
        // Page1 is the page on show at the start, so a query for Page2 has to switch the worker
        // first.
        ASSERT_TRUE(Worker->LoadPage(Page1, false, false));
        Adapter = std::make_shared<TBrimCacheAdapter>(Worker, Project.get());
        Cache = NewCache();
        Log = std::make_shared<TPageCacheLog>();
        Log->SetName(QStringLiteral("page-cache-test"));
        TLogger::GetInstance()->AddAppender(Log);
    }
    void TearDown() override
    {
        // Teardown runs against the order of construction: the cache uses the adapter, and the
        // adapter was built on the worker and the project. The project is therefore released only
        // after both of them and after WorkerTest::TearDown.
        TLogger::GetInstance()->RemoveAppender(QStringLiteral("page-cache-test"));
        Cache.reset();
        Adapter.reset();
        WorkerTest::TearDown();
        Project.reset();
        TProjectManagerFactory::ReleaseInstance();
        SnapshotTest::TearDown();
    }
    // Every call opens another manager on the same folder with the same adapter. Tests use this to
    // play a later session that knows only what is on disk.
    std::unique_ptr<TBrimCacheManager> NewCache()
    {
        auto cache = std::make_unique<TBrimCacheManager>(Folder, false);
        cache->SetCacheAdapter(Adapter);
        return cache;
    }
    // The plain query that most tests start from. Its options agree with those written by
    // EntryXml, so an index entry made there answers this query as long as its picture can be
    // read.
    static TBrimPageCacheQueryParameter Query(TBrimPage *APage)
    {
        TBrimPageCacheQueryParameter q(APage);
        q.FOnlyContent = true;
        return q;
    }
    // The picture of the query and whether a snapshot made it.
    QImage Find(TBrimCacheManager &ACache, TBrimPageCacheQueryParameter q, bool *ASnapped = nullptr)
    {
        // The query comes by value, so callers can pass a temporary and its address can still be
        // handed on. A rise of the adapter's count across the call means a miss that was filled by
        // a snapshot; a null image means that nothing was found or made.
        const int before = Adapter->SnapCount();
        std::unique_ptr<TBrimPageCache> hit = ACache.FindPageCache(&q, true);
        if (ASnapped)
            *ASnapped = Adapter->SnapCount() > before;
        return hit ? hit->GetSnapBitmap() : QImage();
    }
    // A null AVersion leaves the attribute out altogether, while "1.4" gives <Brimlake
    // version="1.4">. Both values go into one arg() call, so a percent sign followed by a digit
    // inside the page XML would not be taken for a placeholder.
    void WriteIndex(const QString &AVersion, const QString &APages)
    {
        QDir().mkpath(Folder);
        QFile f(Folder + QStringLiteral("/Index.xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("<Brimlake%1>%2</Brimlake>")
                    .arg(AVersion.isNull() ? QString() : QStringLiteral(" version=\"%1\"").arg(AVersion), APages)
                    .toUtf8());
    }
    // ID and key are taken from the page, so the entry is current until the page's code changes.
    // Passing an empty AEncrypt writes an entry without the attribute, which is a case of its own
    // when the index is read.
    QString EntryXml(TBrimPage *APage, const QString &AEncrypt = QStringLiteral(" encrypt=\"False\""))
    {
        return QStringLiteral("<page ID=\"%1\" key=\"%2\"%3><parameter transparent=\"False\" onlyContent=\"True\" "
                              "scale=\"1\" margin=\"(0,0,0,0)\"/></page>")
            .arg(APage->ID(), APage->RandomCode(), AEncrypt);
    }

    QTemporaryDir Dir;
    // Lies two levels below Dir, so a file name that climbs out with "../" would still land inside
    // Dir, where a test can see it and the temporary folder takes it away.
    QString Folder;
    std::unique_ptr<TProjectManager> Project;
    // Plain pointers into the project's document, usable only while Project lives.
    TBrimPage *Page1 = nullptr;
    TBrimPage *Page2 = nullptr;
    std::shared_ptr<TBrimCacheAdapter> Adapter;
    std::unique_ptr<TBrimCacheManager> Cache;
    std::shared_ptr<TPageCacheLog> Log;
};

TEST_F(PageCacheTest, TheSameQueryTwiceIsOneSnapshotThenADiskHit)
{
    bool snapped = false;
    const QImage first = Find(*Cache, Query(Page1), &snapped);
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(snapped);
    EXPECT_EQ(first.size(), QSize(375, 667));
    // The probe covers x 10 to 110 and y 10 to 60, so (20, 20) is well inside it.
    EXPECT_EQ(first.pixel(20, 20), Red);
    EXPECT_TRUE(QFileInfo(Folder + u'/' + Page1->ID()).isFile());
    EXPECT_EQ(Cache->Count(), 1);
    EXPECT_EQ(Find(*Cache, Query(Page1), &snapped), first);
    EXPECT_FALSE(snapped);
    // Another page is shown in the worker for its own picture.
    EXPECT_EQ(Find(*Cache, Query(Page2), &snapped).pixel(20, 20), Blue);
    EXPECT_TRUE(snapped);
    EXPECT_EQ(Worker->CurrentPage(), Page2);

    // The index has to be saved before another manager is opened, since that one shares no memory
    // with Cache. It then counts both pages and answers from their files.
    ASSERT_TRUE(Cache->Save());
    auto again = NewCache();
    EXPECT_EQ(again->Count(), 2);
    EXPECT_EQ(Find(*again, Query(Page1), &snapped), first);
    EXPECT_FALSE(snapped) << "a new manager finds it on disk";
    // Clearing is followed by a save so that the emptied index is what the next manager reads.
    Cache->Clear();
    ASSERT_TRUE(Cache->Save());
    EXPECT_EQ(NewCache()->Count(), 0);
}

TEST_F(PageCacheTest, ChangedOptionsMakeANewPicture)
{
    struct Case
    {
        const char *Name;
        std::function<void(TBrimPageCacheQueryParameter &)> Change;
    };
    // Each case changes one option of the plain query, so a miss can be blamed on that option
    // alone. The second look-up with the changed query shows that the new picture was recorded
    // under its new options.
    const Case cases[] = {
        {"margin", [](TBrimPageCacheQueryParameter &q) { q.FMargin = QMarginsF(0, 0, 1, 0); }},
        {"width", [](TBrimPageCacheQueryParameter &q) { q.FWidth = 750; }},
        {"shell look", [](TBrimPageCacheQueryParameter &q) { q.FShellOS = SoIOS; }},
        {"shell drawing", [](TBrimPageCacheQueryParameter &q) { q.FShellDrawMode = SmNone; }},
        {"scale", [](TBrimPageCacheQueryParameter &q) { q.FScale = 0.5f; }},
        {"background", [](TBrimPageCacheQueryParameter &q) { q.FTransparent = true; }},
    };
    bool snapped = false;
    Find(*Cache, Query(Page1), &snapped);
    ASSERT_TRUE(snapped);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TBrimPageCacheQueryParameter q = Query(Page1);
        c.Change(q);
        EXPECT_FALSE(Find(*Cache, q, &snapped).isNull());
        EXPECT_TRUE(snapped);
        EXPECT_FALSE(Find(*Cache, q, &snapped).isNull());
        EXPECT_FALSE(snapped) << "and the same again is a hit";
    }
    TBrimPageCacheQueryParameter wide = Query(Page1);
    wide.FWidth = 750;
    EXPECT_EQ(Find(*Cache, wide).width(), 750);
    // The component data wish takes no part in matching.
    TBrimPageCacheQueryParameter data = Query(Page1);
    // The width is set to 750 again so that this query differs from the one just answered in
    // FIncludeComData alone.
    data.FWidth = 750;
    data.FIncludeComData = true;
    Find(*Cache, data, &snapped);
    EXPECT_FALSE(snapped);
}

TEST_F(PageCacheTest, AChangedPageOrADeletedPictureIsMadeAgain)
{
    bool snapped = false;
    Find(*Cache, Query(Page1), &snapped);
    ASSERT_TRUE(snapped);
    Page1->SetRandomCode(QStringLiteral("NewCode123"));
    Find(*Cache, Query(Page1), &snapped);
    EXPECT_TRUE(snapped) << "a new change code misses";
    EXPECT_EQ(Cache->Entry(Page1->ID())->Key(), QStringLiteral("NewCode123"));
    // The index entry is left in place here, which shows that an entry without its file is not
    // enough for a hit.
    ASSERT_TRUE(QFile::remove(Folder + u'/' + Page1->ID()));
    Find(*Cache, Query(Page1), &snapped);
    EXPECT_TRUE(snapped) << "a deleted picture misses";
    QFile damaged(Folder + u'/' + Page1->ID());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("not a picture");
    damaged.close();
    EXPECT_EQ(Find(*Cache, Query(Page1), &snapped).pixel(20, 20), Red);
    EXPECT_TRUE(snapped) << "a damaged picture misses";
    // An empty key asks the adapter for the page's code.
    TBrimPageCacheQueryParameter byID(Page1->ID());
    byID.FOnlyContent = true;
    Find(*Cache, byID, &snapped);
    EXPECT_FALSE(snapped);
    // The query is held by a temporary that lives until the end of the whole expression, so the
    // pointer stays valid during the call. An ID that belongs to no page gives null even though
    // making a picture is allowed.
    EXPECT_EQ(Cache->FindPageCache(std::make_unique<TBrimPageCacheQueryParameter>(QStringLiteral("nope")).get(), true),
              nullptr);
}

// A picture read from the cache is kept decoded for the session: asked for
// again while its entry and file are unchanged it is not read again; a file
// written since is read again.
TEST_F(PageCacheTest, APictureReadOnceIsNotDecodedAgainWhileItsFileStays)
{
    bool snapped = false;
    const QImage first = Find(*Cache, Query(Page1), &snapped);
    ASSERT_TRUE(snapped);
    ASSERT_TRUE(Cache->Save());
    auto session = NewCache();
    ASSERT_EQ(Find(*session, Query(Page1), &snapped), first); // decoded from the file
    ASSERT_FALSE(snapped);

    // Damage the PNG data but keep the file's size and time.
    const QString file = Folder + u'/' + Page1->ID();
    QFile f(file);
    const QDateTime time = QFileInfo(file).lastModified();
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // The first 40 and the last 16 bytes stay, so the PNG signature and its size header remain
    // readable while the data between them is spoilt. XOR with a value other than zero changes
    // each byte it touches and keeps the length.
    for (qsizetype i = 40; i < bytes.size() - 16; ++i)
        bytes[i] = char(bytes[i] ^ 0x5a);
    // Reading to the end left the position there; without going back the bytes would be appended
    // and the file would grow.
    f.seek(0);
    f.write(bytes);
    f.close();
    // The time is set in a second opening, after close() has flushed the written bytes. Set
    // earlier, it would be overwritten by that flush.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
    f.close();

    EXPECT_EQ(Find(*session, Query(Page1), &snapped), first);
    EXPECT_FALSE(snapped) << "kept from the first read";

    // The file written anew (another time): read again, damaged, made again.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Only the time moves, by five seconds, and the bytes stay damaged. The snapshot that follows
    // therefore proves that the file was read again, and the picture equals the first because the
    // page itself did not change.
    ASSERT_TRUE(f.setFileTime(time.addSecs(-5), QFileDevice::FileModificationTime));
    f.close();
    EXPECT_EQ(Find(*session, Query(Page1), &snapped), first);
    EXPECT_TRUE(snapped);
}

// A picture decoded from its PNG keeps its pixels beside it, and later
// sessions read those, but only while they were made from that very PNG:
// damaged, cut, another page's or missing pixels give the PNG's picture and
// are made anew from it. Whether a file was made anew shows in its time, set
// back here before each look-up.
TEST_F(PageCacheTest, ALaterSessionReadsThePixelsKeptBesideThePictureOnlyWhileTheyMatchIt)
{
    bool snapped = false;
    const QImage first = Find(*Cache, Query(Page1), &snapped);
    ASSERT_TRUE(snapped);
    const QImage second = Find(*Cache, Query(Page2), &snapped);
    ASSERT_TRUE(snapped);
    ASSERT_TRUE(Cache->Save());
    const QString pixels = Folder + u'/' + Page1->ID() + QStringLiteral(".pix");
    EXPECT_FALSE(QFileInfo::exists(pixels)) << "making a picture writes its PNG only";
    // This session has to decode both PNGs, which leaves a pixel file for each page. Page2's
    // serves below as a well-formed file that belongs to the wrong picture.
    auto decoding = NewCache();
    EXPECT_EQ(Find(*decoding, Query(Page1), &snapped), first);
    EXPECT_EQ(Find(*decoding, Query(Page2), &snapped), second);
    const QByteArray written = brim::test::ReadFile(pixels);
    ASSERT_FALSE(written.isEmpty()) << "kept when the PNG was decoded";
    const QByteArray otherPage = brim::test::ReadFile(Folder + u'/' + Page2->ID() + QStringLiteral(".pix"));
    ASSERT_FALSE(otherPage.isEmpty());

    QByteArray flipped = written;
    for (qsizetype i = 60; i < flipped.size(); i += 7)
        flipped[i] = char(flipped[i] ^ 0x33);
    struct Case
    {
        const char *Name;
        QByteArray Pixels; // null: no file
        // True when the session is expected to use the pixel file as it stands, which shows in its
        // time being untouched.
        bool Taken;
    };
    const Case cases[] = {
        {"as written", written, true},
        {"damaged", flipped, false},
        {"cut short", written.left(written.size() / 2), false},
        {"header only", written.left(36), false},
        {"another page's", otherPage, false},
        {"missing", QByteArray(), false},
    };
    // An hour back, so that a file written during the test cannot have the same time by chance.
    const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        QFile::remove(pixels);
        if (!c.Pixels.isNull()) {
            QFile f(pixels);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.Pixels);
            f.close();
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
            f.close();
        }
        auto session = NewCache();
        const QImage read = Find(*session, Query(Page1), &snapped);
        EXPECT_FALSE(snapped);
        // The picture must be right in every case, and without a snapshot: when the pixel file is
        // refused, the PNG beside it is still good. Only the file's time tells the two ways apart.
        EXPECT_EQ(read, first);
        EXPECT_EQ(read.format(), QImage::Format_ARGB32_Premultiplied);
        const QFileInfo after(pixels);
        ASSERT_TRUE(after.isFile()) << "made anew from the PNG";
        EXPECT_EQ(after.lastModified() == old, c.Taken);
        // Holds for refused files as well, because pixels made anew from the same PNG come out
        // byte for byte the same.
        EXPECT_EQ(brim::test::ReadFile(pixels), written);
    }
    // If the two pages looked alike, the case with another page's pixels would prove nothing.
    EXPECT_NE(first, second);
}

TEST_F(PageCacheTest, IndexVersionsCompareAsNumbers)
{
    struct Case
    {
        QString Version;
        bool Kept;
    };
    // Entries are kept from 1.4 upwards, and a missing version counts as too old. "1.10" is the
    // telling case: as text it sorts before "1.4", but as numbers 10 is greater than 4, so it is
    // kept.
    const Case cases[] = {{QStringLiteral("1.3"), false}, {QString(), false},  {QStringLiteral("1.0"), false},
                          {QStringLiteral("1.4"), true},  {QStringLiteral("1.5"), true}, {QStringLiteral("1.10"), true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Version.toStdString());
        QDir(Folder).removeRecursively();
        WriteIndex(c.Version, EntryXml(Page1));
        // A file that the index does not mention, in a subfolder. It shows that a refused version
        // empties the whole folder and not just the listed pictures, while the folder itself
        // remains.
        QDir().mkpath(Folder + QStringLiteral("/sub"));
        QFile other(Folder + QStringLiteral("/sub/other"));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.close();
        auto cache = NewCache();
        EXPECT_EQ(cache->Count(), c.Kept ? 1 : 0);
        EXPECT_EQ(QFileInfo::exists(Folder + QStringLiteral("/sub/other")), c.Kept);
        EXPECT_TRUE(QFileInfo(Folder).isDir());
    }
    EXPECT_LT(TBrimCacheManager::CompareVersions(QStringLiteral("1.4"), QStringLiteral("1.10")), 0);
    // A part that one version lacks counts as zero.
    EXPECT_EQ(TBrimCacheManager::CompareVersions(QStringLiteral("1.5"), QStringLiteral("1.5.0")), 0);
}

TEST_F(PageCacheTest, TheIndexKeepsNumbersAndTheShellExactly)
{
    TBrimPageCacheQueryParameter q = Query(Page1);
    // 0.1 has no exact binary form, and the float widened to double would print as 0.10000000149.
    // The index must hold the short "0.1" and still read back as the same float, or the reloaded
    // entry would not match its own query.
    q.FScale = 0.1f;
    q.FMargin = QMarginsF(0.3, 1.7, 2.25, 0.001);
    q.FWidth = 333.3f;
    q.FShellOS = SoIOS;
    q.FShellDrawMode = SmNone;
    bool snapped = false;
    Find(*Cache, q, &snapped);
    ASSERT_TRUE(snapped);
    ASSERT_TRUE(Cache->Save());
    const QByteArray index = brim::test::ReadFile(Folder + QStringLiteral("/Index.xml"));
    EXPECT_TRUE(index.contains("version=\"1.5\""));
    EXPECT_TRUE(index.contains("scale=\"0.1\"")) << index.constData();
    EXPECT_TRUE(index.contains("margin=\"(0.3,1.7,2.25,0.001)\"")) << index.constData();
    auto again = NewCache();
    ASSERT_NE(again->Entry(Page1->ID()), nullptr);
    EXPECT_TRUE(again->Entry(Page1->ID())->IsEqualQuery(q));
    Find(*again, q, &snapped);
    EXPECT_FALSE(snapped);
    TBrimPageCacheQueryParameter android = q;
    android.FShellOS = SoAndroid;
    Find(*again, android, &snapped);
    EXPECT_TRUE(snapped) << "no iOS picture for an Android query";
}

TEST_F(PageCacheTest, EncipheredEntriesNeedTheInstallationKey)
{
    const QImage first = Find(*Cache, Query(Page1));
    ASSERT_FALSE(first.isNull());
    const QString file = Folder + u'/' + Page1->ID();
    const QByteArray png = brim::test::ReadFile(file);
    QByteArray cipher;
    // The cache writes plain PNGs, so an enciphered entry is made by hand: the picture's own bytes
    // are enciphered with the installation's key and put back under the same name.
    ASSERT_TRUE(TDesUtil::Encrypt(png, ImageCacheKey(), cipher));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(cipher);
    f.close();
    bool snapped = false;
    // An enciphered picture never gets a plain copy of its pixels.
    const QString pixels = file + QStringLiteral(".pix");
    // Without the attribute an entry counts as enciphered.
    for (const QString &attr : {QStringLiteral(" encrypt=\"True\""), QString()}) {
        WriteIndex(QStringLiteral("1.5"), EntryXml(Page1, attr));
        auto cache = NewCache();
        EXPECT_EQ(Find(*cache, Query(Page1), &snapped), first);
        EXPECT_FALSE(snapped);
        EXPECT_FALSE(QFileInfo::exists(pixels));
    }
    // Under another key it does not decipher: a miss.
    QByteArray foreign;
    ASSERT_TRUE(TDesUtil::Encrypt(png, QByteArray("another installation"), foreign));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(foreign);
    f.close();
    auto cache = NewCache();
    EXPECT_EQ(Find(*cache, Query(Page1), &snapped), first);
    EXPECT_TRUE(snapped);
    // The entry was loaded without the attribute and so counted as enciphered; making the picture
    // again must turn that off, or the next read would try to decipher a plain PNG.
    EXPECT_FALSE(cache->Entry(Page1->ID())->FEncrypt) << "pictures are written in the clear";
}

TEST_F(PageCacheTest, TheSizeCheckDeletesExactlyWhatItCountedAboveTheLimit)
{
    QDir().mkpath(Folder + QStringLiteral("/sub/deeper"));
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString target = outside.filePath(QStringLiteral("keep"));
    // Opening for writing is enough to create the empty file; the temporary QFile closes it at
    // once.
    QFile(target).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(target, Folder + QStringLiteral("/link")));
    ASSERT_TRUE(QFile::link(outside.path(), Folder + QStringLiteral("/linkdir")));
    for (const char *name : {"a", "sub/b", "sub/deeper/c"}) {
        QFile f(Folder + u'/' + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const qint64 limit = TBrimCacheManager::MaxCacheSize;
    QString late;
    // Builds a function that reports made-up sizes, so the limit can be reached with empty files.
    // AB is captured by value because it is gone by the time the inner function runs; late and
    // limit belong to the test and may be captured by reference.
    const auto sizes = [&](qint64 AB) {
        return [&, AB](const QFileInfo &fi) -> qint64 {
            // A picture written while the check counts is not counted.
            if (late.isEmpty()) {
                late = Folder + QStringLiteral("/sub/late");
                QFile(late).open(QIODevice::WriteOnly);
            }
            if (fi.fileName() == QLatin1String("a"))
                return limit - 100;
            return fi.fileName() == QLatin1String("b") ? AB : 0;
        };
    };
    // "a" counts as limit - 100 and "b" as 100, which is exactly the limit and not above it. With
    // 101 the sum is one byte over and the folder is cleaned.
    EXPECT_FALSE(TBrimCacheManager::CheckDiskSizeAndClean(Folder, limit, sizes(100)));
    // The five are a, sub/b, sub/deeper/c, the link to a file and the late file; a link to a
    // folder is not listed as a file.
    EXPECT_EQ(PageCacheFilesUnder(Folder).size(), 5) << "exactly 300 MiB stays";
    // An empty name makes the size function create the late file again during the second check.
    late.clear();
    QFile::remove(Folder + QStringLiteral("/sub/late"));
    EXPECT_TRUE(TBrimCacheManager::CheckDiskSizeAndClean(Folder, limit, sizes(101)));
    // The late file was not counted, so it is not deleted, and its folder sub stays because it is
    // not empty; sub/deeper is empty by then and goes.
    EXPECT_EQ(PageCacheFilesUnder(Folder), QStringList{QStringLiteral("sub/late")});
    EXPECT_FALSE(QFileInfo::exists(Folder + QStringLiteral("/sub/deeper")));
    EXPECT_TRUE(QFileInfo(Folder).isDir());
    EXPECT_TRUE(QFileInfo::exists(target)) << "links are removed, not followed";
    EXPECT_TRUE(QFileInfo(outside.path()).isDir());
}

TEST_F(PageCacheTest, AReadOnlyFolderLogsAndRecordsNothing)
{
    QDir().mkpath(Folder);
    // Read and execute let the folder be listed and entered, but no file can be created in it.
    ASSERT_TRUE(QFile::setPermissions(Folder, QFile::ReadOwner | QFile::ExeOwner));
    {
        // The inner block ends the lowered rights before the permissions are put back. Without
        // this object a test run as root could write to the folder anyway.
        TPageCacheNoOverride noOverride;
        bool snapped = false;
        const QImage picture = Find(*Cache, Query(Page1), &snapped);
        EXPECT_TRUE(snapped);
        EXPECT_EQ(picture.pixel(20, 20), Red) << "the caller still gets its picture";
        // A picture that could not be stored leaves no entry, so the index never points to a file
        // that was not written.
        EXPECT_EQ(Cache->Count(), 0);
        EXPECT_FALSE(Cache->Save());
    }
    QFile::setPermissions(Folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(PageCacheFilesUnder(Folder).isEmpty());
    EXPECT_TRUE(Log->All().contains(QStringLiteral("TBrimPageCache.SetBitmap"))) << Log->All().toStdString();
}

TEST_F(PageCacheTest, UnsafeIDsNeverBecomeFileNames)
{
    // Making the object is allowed for such an ID; it is the steps that would need a file,
    // SetBitmap and AddCache, that refuse it.
    std::unique_ptr<TBrimPageCache> evil = Cache->CreatePageCache(QStringLiteral("../x"));
    evil->SetKey(QStringLiteral("K1"));
    QImage picture(10, 10, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::red);
    EXPECT_FALSE(evil->SetBitmap(picture));
    EXPECT_EQ(evil->Bitmap().pixel(1, 1), picture.pixel(1, 1)) << "kept in memory";
    EXPECT_FALSE(Cache->AddCache(evil.get()));
    EXPECT_EQ(evil->AddComCache(QStringLiteral("C1"))->PictureFileName(), QString());
    EXPECT_EQ(Cache->Count(), 0);
    // The whole temporary folder is searched, because "../x" seen from the cache folder would end
    // up beside it.
    EXPECT_TRUE(PageCacheFilesUnder(Dir.path()).isEmpty()) << PageCacheFilesUnder(Dir.path()).join(u' ').toStdString();
    // Nor do they come in from an index.
    WriteIndex(QStringLiteral("1.5"), QStringLiteral("<page ID=\"../x\" key=\"K1\" encrypt=\"False\"/>")
                                          + EntryXml(Page1));
    // Two entries are written and one is counted: the bad one is skipped without costing the good
    // one.
    EXPECT_EQ(NewCache()->Count(), 1);
    for (const char *name : {"../x", "a/b", ".hidden", "", "x y"}) {
        EXPECT_FALSE(TBrimCacheManager::IsSafeName(QLatin1String(name))) << name;
    }
    EXPECT_TRUE(TBrimCacheManager::IsSafeName(Page1->ID()));
}

TEST_F(PageCacheTest, CopyFileToFollowsTheNameOnlyForAHeldPicture)
{
    std::unique_ptr<TBrimPageCache> hit;
    {
        // The query ends with this block, so the result has to work without it afterwards.
        TBrimPageCacheQueryParameter q = Query(Page1);
        hit = Cache->FindPageCache(&q, true);
    }
    ASSERT_NE(hit, nullptr);
    const QString jpg = Dir.filePath(QStringLiteral("out/page.jpg"));
    ASSERT_TRUE(hit->CopyFileTo(jpg));
    // FF D8 opens a JPEG file: the picture held in memory was encoded as the .jpg name asks. The
    // folder "out" did not exist before, so the copy also had to create it.
    EXPECT_TRUE(brim::test::ReadFile(jpg).startsWith("\xFF\xD8"));
    // This object was made without a look-up and holds no picture, so its file is copied as it is
    // and the result is a PNG in spite of its .jpg name.
    std::unique_ptr<TBrimPageCache> cold = Cache->CreatePageCache(Page1);
    const QString copy = Dir.filePath(QStringLiteral("out/copy.jpg"));
    ASSERT_TRUE(cold->CopyFileTo(copy));
    EXPECT_TRUE(brim::test::ReadFile(copy).startsWith("\x89PNG"));
    EXPECT_FALSE(Cache->CreatePageCache(QStringLiteral("missing"))->CopyFileTo(Dir.filePath(QStringLiteral("x.png"))));
}

TEST_F(PageCacheTest, PageFilesCarryTitleScaleAndComponents)
{
    TBrimPageCacheQueryParameter q = Query(Page1);
    q.FIncludeComData = true;
    q.FWidth = 750;
    std::unique_ptr<TBrimPageCache> made = Cache->FindPageCache(&q, true);
    ASSERT_NE(made, nullptr);
    // 750 asked for a page 375 wide gives a scale of 2.
    EXPECT_FLOAT_EQ(made->ActualScale(), 2.0f);
    TBrimComCache *com = made->AddComCache(QStringLiteral("A"));
    ASSERT_NE(com, nullptr);
    EXPECT_EQ(made->AddComCache(QString()), nullptr);
    // The component keeps its 100 by 50 because FScale is still 1; the width asked for the page
    // does not enlarge it.
    EXPECT_EQ(com->Bitmap().size(), QSize(100, 50)) << "made through the adapter at the query's scale";
    EXPECT_TRUE(QFileInfo(com->PictureFileName()).isFile());
    ASSERT_TRUE(Cache->Save());
    auto again = NewCache();
    TBrimPageCacheQueryParameter q2 = Query(Page1);
    q2.FIncludeComData = true;
    q2.FWidth = 750;
    // With false nothing may be made, so a result here can only have come from the disk.
    std::unique_ptr<TBrimPageCache> hit = again->FindPageCache(&q2, false);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->Title(), Page1->Title());
    EXPECT_FLOAT_EQ(hit->ActualScale(), 2.0f);
    // A broken page file is dropped and deleted.
    QFile pageFile(Folder + u'/' + Page1->ID() + QStringLiteral("-cache.xml"));
    ASSERT_TRUE(pageFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    pageFile.write("<page");
    pageFile.close();
    EXPECT_EQ(again->FindPageCache(&q2, false), nullptr);
    EXPECT_FALSE(pageFile.exists());
}

// A query for the HTML path takes the export-path picture, which answers
// where its corner lies in the page and reports no scale; the same options
// without it take the image picture.
TEST_F(PageCacheTest, AnHtmlQueryTakesTheExportPathPictureAndItsOffset)
{
    const TBounds s = Worker->ShellFramePadding();
    // Page positions start inside the shell frame, s.Left to the right of the worker's edge. At
    // -s.Left - 50 the component therefore begins 50 pixels outside the worker, and being 30 wide
    // it lies outside it completely.
    workerfixture::FillControls(*Page2, Controls({Probe("B", -s.Left - 50, 100, 30, 30, Red)}));
    TBrimPageCacheQueryParameter q(Page2);
    q.FOnlyContent = false;
    q.FIncludeOverBoundsCom = true;
    q.FIncludeComData = true;
    q.FIsExportHtml = true;
    bool preview = false;
    // The hook runs while the probe is drawn, the only moment at which the worker's preview state
    // during the snapshot can be seen. It refers to local variables, so it is cleared right after
    // the call, before an assertion can leave the test.
    TSnapProbeCom::OnDraw = [&, this] { preview = Worker->IsPreview(); };
    std::unique_ptr<TBrimPageCache> made = Cache->FindPageCache(&q, true);
    TSnapProbeCom::OnDraw = nullptr;
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(Worker->CurrentPage(), Page2);
    const QSize worker(qRound(Worker->Width()), qRound(Worker->Height()));
    EXPECT_TRUE(preview) << "drawn as the preview shows the page";
    EXPECT_FALSE(Worker->IsPreview());
    const QImage html = made->GetSnapBitmap();
    EXPECT_EQ(html.size(), QSize(worker.width() + 50, worker.height())) << "the component out to the left included";
    // In the widened picture the component spans x 0 to 30 and y s.Top + 100 to s.Top + 130, so
    // this is its middle.
    EXPECT_EQ(html.pixel(15, qRound(s.Top) + 115), Red);
    EXPECT_EQ(made->BitmapOffset(), QPointF(-s.Left, -s.Top));
    EXPECT_FLOAT_EQ(made->ActualScale(), 0.0f);

    // Kept with its offset for a later session.
    ASSERT_TRUE(Cache->Save());
    auto again = NewCache();
    std::unique_ptr<TBrimPageCache> hit = again->FindPageCache(&q, false);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->GetSnapBitmap(), html);
    EXPECT_EQ(hit->BitmapOffset(), QPointF(-s.Left, -s.Top));

    // The same options for an image file: another picture, the page's own
    // corner, and the scale used.
    q.FIsExportHtml = false;
    const int before = Adapter->SnapCount();
    // Set to true first, so that false afterwards proves the hook ran and found the preview off.
    preview = true;
    TSnapProbeCom::OnDraw = [&, this] { preview = Worker->IsPreview(); };
    std::unique_ptr<TBrimPageCache> image = again->FindPageCache(&q, true);
    TSnapProbeCom::OnDraw = nullptr;
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Adapter->SnapCount(), before + 1);
    EXPECT_FALSE(preview);
    EXPECT_EQ(image->GetSnapBitmap().size(), worker) << "a component outside a phone page does not widen it";
    EXPECT_EQ(image->BitmapOffset(), QPointF(0, 0));
    EXPECT_FLOAT_EQ(image->ActualScale(), 1.0f);
}

TEST_F(PageCacheTest, TemplatePackagePagesComeFromTheCache)
{
    // This is the shared manager that PageImage goes through, not the fixture's Cache. It is given
    // the fixture's adapter so that SnapCount() counts its snapshots too.
    CacheManager()->SetCacheAdapter(Adapter);
    TProjectCacheUserInterface ui;
    const QImage image = ui.PageImage(Page2);
    EXPECT_EQ(image.size(), QSize(375, 667));
    EXPECT_EQ(image.pixel(20, 20), Blue);
    // The probe ends at (110, 60), so (300, 300) shows bare page background, which would be
    // see-through in a transparent picture.
    EXPECT_EQ(qAlpha(image.pixel(300, 300)), 255) << "opaque";
    const int made = Adapter->SnapCount();
    EXPECT_EQ(ui.PageImage(Page2), image);
    EXPECT_EQ(Adapter->SnapCount(), made);
    // Taking the adapter away tests the path without a cache, and also keeps the shared manager
    // from holding on to an adapter whose worker and project end with this test.
    CacheManager()->SetCacheAdapter(nullptr);
    EXPECT_FALSE(ui.PageImage(Page1).isNull()) << "without an adapter the plain page image";
    FreeCacheManager();
    EXPECT_EQ(ExistingCacheManager(), nullptr);
    EXPECT_TRUE(QFileInfo(GetImageCacheDir() + QStringLiteral("/Index.xml")).isFile()) << "saved when freed";
}

} // namespace
