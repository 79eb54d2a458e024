// Unpacking the auto-fill archive: only when the pack is missing or older,
// never from a missing archive, and a hostile archive (an entry leaving the
// folder, a link, an entry too large) leaves the old pack and nothing outside.
#include "assets/autofill/UAutoFitManager.h"
#include "assets/autofill/UAutoFitResource.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zip.h>

using namespace brim::test;

namespace {

struct AutoFitZipEntry
{
    // Written into the archive exactly as given, so it may hold "..", an absolute path or a
    // back-slash. A trailing slash stands for a folder.
    QString Name;
    // The file's content, or the target path when Link is set. Empty for a folder.
    QByteArray Bytes;
    bool Link = false;
};

// Writes a ZIP archive with libzip, links marked as the Unix tools mark them.
bool AutoFitWriteZip(const QString &APath, const QList<AutoFitZipEntry> &AEntries)
{
    int err = 0;
    // ZIP_TRUNCATE drops an existing archive, so a test can write one path repeatedly without
    // entries from the last round staying in it.
    zip_t *z = zip_open(QFile::encodeName(APath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    for (const AutoFitZipEntry &e : AEntries) {
        void *copy = nullptr;
        if (!e.Bytes.isEmpty()) {
            // libzip reads the buffer only at zip_close and, with the last argument of
            // zip_source_buffer set to 1, releases it with free(). The copy must therefore come
            // from malloc, not new. An empty entry passes null and 0.
            copy = malloc(size_t(e.Bytes.size()));
            memcpy(copy, e.Bytes.constData(), size_t(e.Bytes.size()));
        }
        zip_source_t *src = zip_source_buffer(z, copy, zip_uint64_t(e.Bytes.size()), copy ? 1 : 0);
        const zip_int64_t index = zip_file_add(z, e.Name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // zip_file_add takes over the source only on success, so after a failure it must be
            // freed here.
            zip_source_free(src);
            zip_discard(z);
            return false;
        }
        // Unix keeps the file mode in the upper 16 bits of the external attributes: S_IFLNK | 0777
        // is 0xA1FF, stored as 0xA1FF0000.
        if (e.Link)
            zip_file_set_external_attributes(z, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
    }
    // Nothing reaches the disk before zip_close, so write errors show up only in its result.
    return zip_close(z) == 0;
}

// googletest builds a new fixture for each test, so each one gets its own temporary root, removed
// with the fixture.
class AutoFitExtractTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Root.isValid());
        Folder = Root.filePath(QStringLiteral("user/autoFitResource2"));
        Archive = Root.filePath(QStringLiteral("dat/autoFitResource.zip"));
        // zip_open creates the file but not its parent folder. The pack folder is deliberately not
        // created, so a test starts without a pack.
        ASSERT_TRUE(QDir().mkpath(Root.filePath(QStringLiteral("dat"))));
    }
    // An installed pack of that version with a marker file.
    void InstallPack(int AVersion)
    {
        // Files already in the folder stay, since nothing is cleared first. A failed assertion
        // here leaves only this helper, not the calling test.
        ASSERT_TRUE(WriteFile(QDir(Folder).filePath(QStringLiteral("resource.cfg")),
                              QStringLiteral("{\"version\":%1}").arg(AVersion).toUtf8()));
        ASSERT_TRUE(WriteFile(QDir(Folder).filePath(QStringLiteral("image/old/marker.png")), "old"));
    }
    QString Cfg() const { return QDir(Folder).filePath(QStringLiteral("resource.cfg")); }
    bool Has(const QString &ARelative) const { return QFileInfo::exists(QDir(Folder).filePath(ARelative)); }
    // Everything below the temporary root except the pack and the archive.
    QStringList Strays() const
    {
        QStringList r;
        // QDir::System also lists broken links, which would otherwise be left out.
        for (const QFileInfo &fi : QDir(Root.path()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System))
            if (fi.fileName() != QLatin1String("user") && fi.fileName() != QLatin1String("dat"))
                r << fi.fileName();
        // The pack's parent is checked too, which catches an entry climbing one level as well as a
        // working folder left beside the pack.
        for (const QFileInfo &fi : QDir(Root.filePath(QStringLiteral("user"))).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System))
            if (fi.fileName() != QLatin1String("autoFitResource2"))
                r << fi.fileName();
        return r;
    }
    QList<AutoFitZipEntry> GoodEntries() const
    {
        // The archive claims version 3, lower than any installed pack in these tests, so a 5 read
        // after unpacking cannot have come from the archive.
        return {{QStringLiteral("resource.cfg"), R"({"version":3,"categorys":{}})"},
                {QStringLiteral("image/avatar/"), {}},
                {QStringLiteral("image/avatar/a.png"), "png"}};
    }

    QTemporaryDir Root;
    QString Folder;
    QString Archive;
};

TEST_F(AutoFitExtractTest, OnlyAMissingOrOlderPackIsUnpacked)
{
    ASSERT_TRUE(AutoFitWriteZip(Archive, GoodEntries()));
    // Version 5: untouched.
    InstallPack(5);
    EXPECT_EQ(TAutoFitManager::ExtractResource(Archive, Folder), TAutoFitExtractResult::NotNeeded);
    EXPECT_TRUE(Has(QStringLiteral("image/old/marker.png")));
    EXPECT_FALSE(Has(QStringLiteral("image/avatar/a.png")));
    // Version 4: replaced by the archive and rewritten as version 5.
    InstallPack(4);
    EXPECT_EQ(TAutoFitManager::ExtractResource(Archive, Folder), TAutoFitExtractResult::Extracted);
    EXPECT_FALSE(Has(QStringLiteral("image/old/marker.png")));
    EXPECT_TRUE(Has(QStringLiteral("image/avatar/a.png")));
    EXPECT_EQ(ReadAutoFitConfigVersion(Cfg()), 5);
    EXPECT_TRUE(Strays().isEmpty()) << Strays().join(QLatin1Char(' ')).toStdString();
    // No pack at all: unpacked.
    QDir(Folder).removeRecursively();
    EXPECT_EQ(TAutoFitManager::ExtractResource(Archive, Folder), TAutoFitExtractResult::Extracted);
    EXPECT_EQ(ReadAutoFitConfigVersion(Cfg()), 5);
}

// The archive path is set but never written, and no pack is installed. The categories must then
// load as empty instead of failing.
TEST_F(AutoFitExtractTest, AMissingArchiveLeavesNoPack)
{
    EXPECT_EQ(TAutoFitManager::ExtractResource(Archive, Folder), TAutoFitExtractResult::NoArchive);
    EXPECT_FALSE(QFileInfo::exists(Folder));
    TAutoFitCategorys cats(Folder);
    EXPECT_EQ(cats.GetCount(), 0);
    EXPECT_FALSE(cats.IsLoaded());
}

TEST_F(AutoFitExtractTest, HostileArchivesKeepTheOldPack)
{
    struct Case
    {
        const char *Why;
        QList<AutoFitZipEntry> Entries;
    };
    QList<AutoFitZipEntry> slip = GoodEntries();
    // From user/autoFitResource2 two steps up lead to evil.txt directly in the temporary root.
    slip << AutoFitZipEntry{QStringLiteral("../../evil.txt"), "evil"};
    QList<AutoFitZipEntry> nested = GoodEntries();
    // Starts with a harmless folder name, yet resolves to user/evil.txt, so looking only at the
    // start of the path would miss it.
    nested << AutoFitZipEntry{QStringLiteral("image/../../evil.txt"), "evil"};
    QList<AutoFitZipEntry> absolute = GoodEntries();
    absolute << AutoFitZipEntry{Root.filePath(QStringLiteral("evil.txt")), "evil"};
    QList<AutoFitZipEntry> link = GoodEntries();
    link << AutoFitZipEntry{QStringLiteral("image/avatar/link.png"), "/etc/passwd", true};
    QList<AutoFitZipEntry> large = GoodEntries();
    // 33 MiB of one letter deflates to very little, so the size of the archive on disk does not
    // reveal the entry.
    large << AutoFitZipEntry{QStringLiteral("image/avatar/huge.png"), QByteArray(33 * 1024 * 1024, 'x')};
    // Each path here is harmless; the archive must fail only because resource.cfg is absent.
    QList<AutoFitZipEntry> noConfig = {{QStringLiteral("image/avatar/a.png"), "png"}};
    QList<AutoFitZipEntry> backslash = GoodEntries();
    backslash << AutoFitZipEntry{QStringLiteral("..\\evil.txt"), "evil"};
    const Case cases[] = {{"slip entry", slip},         {"nested slip", nested},    {"absolute path", absolute},
                          {"link", link},               {"oversized entry", large}, {"no configuration", noConfig},
                          {"back-slash path", backslash}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Why);
        QDir(Folder).removeRecursively();
        // Version 4 makes the pack old enough for unpacking to be tried; with 5 the result would
        // be NotNeeded and the entries would never be examined.
        InstallPack(4);
        ASSERT_TRUE(AutoFitWriteZip(Archive, c.Entries));
        EXPECT_EQ(TAutoFitManager::ExtractResource(Archive, Folder), TAutoFitExtractResult::Failed);
        EXPECT_TRUE(Has(QStringLiteral("image/old/marker.png")));
        // Were 5 written before a failure, the next call would return NotNeeded and keep the
        // incomplete pack.
        EXPECT_EQ(ReadAutoFitConfigVersion(Cfg()), 4) << "the version is written only after a complete unpack";
        EXPECT_FALSE(QFileInfo::exists(Root.filePath(QStringLiteral("evil.txt"))));
        EXPECT_FALSE(QFileInfo::exists(Root.filePath(QStringLiteral("user/evil.txt"))));
        EXPECT_TRUE(Strays().isEmpty()) << Strays().join(QLatin1Char(' ')).toStdString();
    }
    // A file that is no archive at all.
    ASSERT_TRUE(WriteFile(Archive, "not a zip"));
    // Relies on the version 4 pack that the last case left installed.
    EXPECT_EQ(TAutoFitManager::ExtractResource(Archive, Folder), TAutoFitExtractResult::Failed);
    EXPECT_TRUE(Has(QStringLiteral("image/old/marker.png")));
}

} // namespace
