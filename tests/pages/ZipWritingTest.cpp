// The container's own deflate and inflate paths: entries deflated on several
// threads give the archive the library's own deflate gives, remembered streams
// are taken again only for unchanged bytes, entries read together are checked,
// and a save that fails on its way to disk leaves the old file.
#include "PagesFixture.h"
#include "ProjectFileFixture.h"

#include "pcommon/pages/UBrimProjectFile.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QRandomGenerator>

namespace {

struct TEntryCase
{
    QString Name;
    QByteArray Bytes;
};

QList<TEntryCase> EntryCases()
{
    QByteArray xml;
    for (int i = 0; i < 20000; ++i)
        xml += "<control controlID=\"C" + QByteArray::number(i) + "\" x=\"" + QByteArray::number(i % 97) + "\"/>\n";
    QByteArray noise(70000, '\0');
    QRandomGenerator random(7);
    for (char &c : noise)
        c = char(random.generate());
    return {
        {QStringLiteral("Main.blk"), xml},                          // several deflate blocks
        {QStringLiteral("0EDCD3EB/noise.png"), noise},              // does not shrink
        {QStringLiteral("BBX/one.bbx"), QByteArray("x")},           // one byte
        {QStringLiteral("Config/Empty.xml"), QByteArray()},         // nothing at all
        {QStringLiteral("Seiten/Übersicht 名前.bbx"), xml.left(3000)}, // UTF-8 name
    };
}

// An archive of the cases (the first written twice, so that one entry is
// replaced), closed with the given deflate path and memo.
QByteArray ArchiveOf(const QList<TEntryCase> &cases, bool parallel, std::shared_ptr<TBrimDeflateMemo> memo = nullptr)
{
    TBrimZipFile zip;
    zip.Open(QByteArray(), true);
    zip.SetParallelDeflate(parallel);
    zip.SetDeflateMemo(std::move(memo));
    zip.Write(cases.first().Name, QByteArray("replaced before the archive was written"));
    for (const TEntryCase &c : cases)
        zip.Write(c.Name, c.Bytes);
    return zip.Close();
}

// Entries carry the time they were written, to two seconds: both archives are
// made again when a tick fell between them.
void ExpectSameArchive(const QList<TEntryCase> &cases, const std::shared_ptr<TBrimDeflateMemo> &memo)
{
    QByteArray serial, parallel;
    for (int attempt = 0; attempt < 3; ++attempt) {
        serial = ArchiveOf(cases, false);
        parallel = ArchiveOf(cases, true, memo);
        if (serial == parallel)
            break;
    }
    EXPECT_EQ(parallel.toHex(), serial.toHex());
    TBrimZipFile read;
    read.Open(parallel, false);
    QStringList names;
    for (const TEntryCase &c : cases) {
        names << c.Name;
        EXPECT_EQ(read.Read(c.Name), c.Bytes) << qPrintable(c.Name);
    }
    EXPECT_EQ(read.FileNames(), names);
}

TEST(ZipWriting, ParallelDeflateWritesTheSameArchiveAsTheLibrary)
{
    ExpectSameArchive(EntryCases(), nullptr);
}

TEST(ZipWriting, RememberedStreamsServeOnlyUnchangedBytes)
{
    auto memo = std::make_shared<TBrimDeflateMemo>();
    for (const TEntryCase &c : EntryCases())
        memo->Names.insert(TBrimZipFile::FoldName(c.Name));
    QList<TEntryCase> cases = EntryCases();
    ExpectSameArchive(cases, memo); // fills the memo
    ASSERT_FALSE(memo->Items.isEmpty());
    ExpectSameArchive(cases, memo); // served from it
    // Same size, one byte changed: the entry is deflated anew.
    cases[0].Bytes[cases[0].Bytes.size() / 2] = 'Q';
    cases[4].Bytes = cases[4].Bytes.toUpper();
    ExpectSameArchive(cases, memo);
}

TEST(ZipWriting, EntriesReadTogetherMatchSingleReadsAndADamagedOneIsNamed)
{
    const QList<TEntryCase> cases = EntryCases();
    const QByteArray archive = ArchiveOf(cases, true);
    QStringList names;
    for (const TEntryCase &c : cases)
        names << c.Name;
    TBrimZipFile zip;
    zip.Open(archive, false);
    const QList<QByteArray> together = zip.ReadMany(names);
    ASSERT_EQ(together.size(), cases.size());
    for (qsizetype i = 0; i < cases.size(); ++i)
        EXPECT_EQ(together.at(i), cases.at(i).Bytes) << qPrintable(cases.at(i).Name);

    // A flipped byte in the middle of each deflated entry's stored data.
    for (const TEntryCase &c : {cases.at(0), cases.at(1), cases.at(4)}) {
        const QByteArray raw = zip.RawData(c.Name);
        QByteArray damaged = archive;
        const qsizetype at = damaged.indexOf(raw);
        ASSERT_GE(at, 0);
        damaged[at + raw.size() / 2] = char(damaged[at + raw.size() / 2] ^ 0x21);
        TBrimZipFile broken;
        broken.Open(damaged, false);
        try {
            broken.ReadMany(names);
            ADD_FAILURE() << qPrintable(c.Name) << " read";
        } catch (const ETalvikError &e) {
            EXPECT_TRUE(e.Message().contains(u'"' + c.Name + u'"')) << qPrintable(e.Message());
            EXPECT_TRUE(e.Message().contains(QStringLiteral("damaged"))) << qPrintable(e.Message());
        }
    }
}

TEST_F(ProjectFileTest, DamagedPageEntryIsNamedWhenTheProjectOpens)
{
    auto doc = NewWebDocument();
    TBrimPage *page = doc->AddPage(doc->MainModule(), QStringLiteral("A"));
    for (int i = 0; i < 200; ++i)
        page->PageDocument()->ControlsData().append_child("control").append_attribute("controlID") = i;
    const QByteArray good = WriteFull(*doc);
    TBrimZipFile zip;
    zip.Open(good, false);
    const QByteArray raw = zip.RawData(page->GetPath());
    QByteArray damaged = good;
    const qsizetype at = damaged.indexOf(raw);
    ASSERT_GE(at, 0);
    damaged[at + raw.size() / 2] = char(damaged[at + raw.size() / 2] ^ 0x21);
    QBuffer buffer;
    buffer.setData(damaged);
    buffer.open(QIODevice::ReadOnly);
    TBrimDocument opened;
    try {
        opened.Open(buffer, omReadWrite, QStringLiteral("Demo"));
        ADD_FAILURE() << "opened";
    } catch (const ETalvikError &e) {
        EXPECT_TRUE(e.Message().contains(page->GetPath())) << qPrintable(e.Message());
    }
    EXPECT_EQ(buffer.data(), damaged);
}

TEST_F(ProjectFileTest, SaveThatFailsOnTheWayToDiskKeepsTheOldFile)
{
    auto doc = NewWebDocument();
    TBrimPage *page = doc->AddPage(doc->MainModule(), QStringLiteral("A"));
    TBrimPage *other = doc->AddPage(doc->MainModule(), QStringLiteral("B"));
    other->PageDocument()->ControlsData().append_child("control").append_attribute("controlID") = "kept";
    const QString path = FTemp.filePath(QStringLiteral("kept.bl"));
    WriteProjectFile(path, WriteFull(*doc));
    const QByteArray before = brim::test::ReadFile(path);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    auto opened = std::make_unique<TBrimDocument>();
    opened->Open(file, omReadWrite, QStringLiteral("Demo"));
    TBrimAbstractPage *edited = opened->FindPageByID(page->ID());
    edited->SetTitle(QStringLiteral("Renamed"));
    SetProjectFileWriteProbe([](qint64) { throw ETalvikError(QStringLiteral("disk full")); });
    EXPECT_THROW(opened->Write(file, false, true), ETalvikError);
    SetProjectFileWriteProbe(nullptr);
    EXPECT_EQ(brim::test::ReadFile(path), before);
    EXPECT_TRUE(edited->IsModified());

    // The next save still starts from the old file: nothing of it is lost.
    opened->Write(file, false, true);
    const QByteArray after = brim::test::ReadFile(path);
    EXPECT_EQ(OpenBytes(after)->FindPageByID(page->ID())->Title(), QStringLiteral("Renamed"));
    EXPECT_TRUE(Entry(after, other->GetPath()).contains("controlID=\"kept\"")) << qPrintable(EntryNames(after).join(u','));
}

} // namespace
