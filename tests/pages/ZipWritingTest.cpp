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
#include <functional>

namespace {

struct TEntryCase
{
    QString Name;
    QByteArray Bytes;
};

QByteArray ControlsXml(int ACount)
{
    QByteArray xml;
    for (int i = 0; i < ACount; ++i)
        xml += "<control controlID=\"C" + QByteArray::number(i) + "\" x=\"" + QByteArray::number(i % 97) + "\"/>\n";
    return xml;
}

QByteArray Noise(qsizetype ASize)
{
    QByteArray noise(ASize, '\0');
    QRandomGenerator random(7);
    for (char &c : noise)
        c = char(random.generate());
    return noise;
}

// Entries under the size that is deflated in pieces.
QList<TEntryCase> EntryCases()
{
    const QByteArray xml = ControlsXml(12000);
    const QByteArray noise = Noise(70000);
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

QStringList NamesOf(const QList<TEntryCase> &cases)
{
    QStringList names;
    for (const TEntryCase &c : cases)
        names << c.Name;
    return names;
}

// Entries carry the time they were written, to two seconds, and a loaded
// machine may take seconds between two archives: they are compared with the
// time and date of every entry blanked, in the local headers and the central
// directory alike. Anything that is no whole archive is left as it is.
QByteArray WithoutEntryTimes(QByteArray AZip)
{
    const auto u16 = [&](qsizetype at) { return qsizetype(quint8(AZip[at])) | qsizetype(quint8(AZip[at + 1])) << 8; };
    const auto u32 = [&](qsizetype at) { return u16(at) | u16(at + 2) << 16; };
    const auto blank = [&](qsizetype at) {
        for (qsizetype i = 0; i < 4; ++i)
            AZip[at + i] = 0;
    };
    const qsizetype end = AZip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0 || end + 22 > AZip.size())
        return AZip;
    qsizetype at = u32(end + 16);
    for (qsizetype n = u16(end + 10); n > 0; --n) {
        if (at + 46 > end || u32(at) != 0x02014b50)
            return AZip;
        blank(at + 12);
        const qsizetype local = u32(at + 42);
        if (local + 30 <= AZip.size() && u32(local) == 0x04034b50)
            blank(local + 10);
        at += 46 + u16(at + 28) + u16(at + 30) + u16(at + 32);
    }
    return AZip;
}

void ExpectSameArchive(const QList<TEntryCase> &cases, const std::shared_ptr<TBrimDeflateMemo> &memo)
{
    const QByteArray serial = ArchiveOf(cases, false);
    const QByteArray parallel = ArchiveOf(cases, true, memo);
    ASSERT_NE(WithoutEntryTimes(serial), serial) << "the entries' times were not found";
    EXPECT_EQ(WithoutEntryTimes(parallel).toHex(), WithoutEntryTimes(serial).toHex());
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

TEST(ZipWriting, LargeEntriesAreDeflatedInPiecesThatReadBackWhole)
{
    struct TCase
    {
        const char *What;
        QByteArray Bytes;
        qsizetype Pieces;
    };
    const QByteArray xml = ControlsXml(60000); // about 2 MB
    const QList<TCase> cases = {
        {"just under the split size", xml.left(BrimDeflateSplitSize - 1), 1},
        {"exactly the split size", xml.left(BrimDeflateSplitSize), BrimDeflateSplitSize / BrimDeflatePieceSize},
        {"one byte into one more piece", xml.left(BrimDeflateSplitSize + 1), BrimDeflateSplitSize / BrimDeflatePieceSize + 1},
        {"about 2 MB of XML", xml, (xml.size() + BrimDeflatePieceSize - 1) / BrimDeflatePieceSize},
        {"1 MB that does not shrink", Noise(qsizetype(1) << 20), (qsizetype(1) << 20) / BrimDeflatePieceSize},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        ASSERT_EQ(BrimDeflatePieceCount(c.Bytes.size()), c.Pieces);
        const QList<TEntryCase> entries = {{QStringLiteral("Main.blk"), c.Bytes}, {QStringLiteral("BBX/a.bbx"), xml.left(5000)}};
        const QByteArray serial = ArchiveOf(entries, false);
        const QByteArray parallel = ArchiveOf(entries, true);
        // Read back through the library, which checks the stream, CRC and size.
        TBrimZipFile read;
        read.Open(parallel, false);
        EXPECT_EQ(read.ReadMany({QStringLiteral("Main.blk"), QStringLiteral("BBX/a.bbx")}),
                  (QList<QByteArray>{c.Bytes, xml.left(5000)}));
        TBrimZipFile library;
        library.Open(serial, false);
        const QByteArray stream = read.RawData(QStringLiteral("Main.blk"));
        const QByteArray libraryStream = library.RawData(QStringLiteral("Main.blk"));
        // The same stream on any thread count, and barely larger than one piece.
        EXPECT_EQ(stream, BrimDeflate(c.Bytes));
        if (c.Pieces == 1) {
            EXPECT_EQ(stream, libraryStream);
        }
        EXPECT_LE(stream.size(), libraryStream.size() + libraryStream.size() / 100 + 8 * c.Pieces);
        EXPECT_EQ(read.RawData(QStringLiteral("BBX/a.bbx")), library.RawData(QStringLiteral("BBX/a.bbx")));
    }
}

// After an edit of a large remembered entry only the pieces whose bytes (or
// the 32 kB window before them) changed are deflated again; the joined stream
// is the one a fresh deflate gives.
TEST(ZipWriting, AnEditedLargeEntryDeflatesOnlyThePiecesAroundTheEdit)
{
    // Four pieces more than the least entry that is cut.
    const qsizetype pieces = BrimDeflateSplitSize / BrimDeflatePieceSize + 4;
    const QByteArray xml = ControlsXml(120000).left(BrimDeflatePieceSize * pieces - 1000);
    ASSERT_EQ(BrimDeflatePieceCount(xml.size()), pieces);
    // The piece holding a changed byte and each later one whose window holds it.
    const auto around = [&](qsizetype AAt) {
        QSet<qsizetype> out;
        for (qsizetype i = 0; i < pieces; ++i) {
            const qsizetype start = i * BrimDeflatePieceSize;
            if ((AAt >= start && AAt < start + BrimDeflatePieceSize) || (AAt < start && AAt >= start - 32768))
                out.insert(i);
        }
        return out;
    };
    QSet<qsizetype> fromFour;
    for (qsizetype i = 4; i < pieces; ++i)
        fromFour.insert(i);
    const QString name = QStringLiteral("Main.blk");
    struct TEdit
    {
        const char *What;
        QByteArray Bytes;
        QSet<qsizetype> Changed; // deflated again; the others taken again
    };
    QByteArray sameLength = xml;
    sameLength[BrimDeflatePieceSize * 3 + 10] = 'Q';
    QByteArray longer = xml;
    longer.insert(BrimDeflatePieceSize * 4 + 100, "<control controlID=\"new\"/>\n");
    QByteArray inWindow = xml; // the window of piece 2 reaches back into piece 1
    inWindow[BrimDeflatePieceSize * 2 - 100] = 'Q';
    QByteArray twoPlaces = xml; // the pieces between the two are as they were
    twoPlaces[BrimDeflatePieceSize + 10] = 'Q';
    twoPlaces[BrimDeflatePieceSize * 8 + 10] = 'Q';
    const QList<TEdit> edits = {
        {"one byte early in piece 3", sameLength, around(BrimDeflatePieceSize * 3 + 10)},
        {"one byte in piece 1 and one in piece 8", twoPlaces,
         around(BrimDeflatePieceSize + 10) | around(BrimDeflatePieceSize * 8 + 10)},
        {"a line inserted in piece 4 (the rest moves)", longer, fromFour},
        {"one byte in piece 1's last 32 kB", inWindow, {1, 2}},
    };
    const auto mark = [](qsizetype i) -> QByteArray { return "MARK<" + QByteArray::number(i) + ">"; };
    for (const TEdit &edit : edits) {
        SCOPED_TRACE(edit.What);
        auto memo = std::make_shared<TBrimDeflateMemo>();
        memo->Names.insert(TBrimZipFile::FoldName(name));
        const auto archive = [&](const QByteArray &bytes) {
            TBrimZipFile zip;
            zip.Open(QByteArray(), true);
            zip.SetDeflateMemo(memo);
            zip.Write(name, bytes);
            return zip.Close();
        };
        const QByteArray fresh = BrimDeflate(edit.Bytes);
        archive(xml);
        TBrimDeflateMemo::TItem &item = memo->Items[TBrimZipFile::FoldName(name)];
        ASSERT_EQ(item.Pieces.size(), pieces);
        // Mark every remembered piece: a marked piece in the result was taken
        // again; a piece that should not have been would damage the stream.
        for (qsizetype i = 0; i < pieces; ++i)
            item.Pieces[i] = edit.Changed.contains(i) ? QByteArray("DAMAGED") : item.Pieces[i] + mark(i);
        TBrimZipFile read;
        read.Open(archive(edit.Bytes), false);
        QByteArray stream = read.RawData(name);
        EXPECT_FALSE(stream.contains("DAMAGED"));
        for (qsizetype i = 0; i < pieces; ++i) {
            if (!edit.Changed.contains(i)) {
                EXPECT_TRUE(stream.contains(mark(i))) << "piece " << i << " was deflated again";
            }
            stream.replace(mark(i), QByteArray());
        }
        EXPECT_EQ(stream, fresh);
        // Unmarked, the library reads the edited entry whole.
        memo->Items.clear();
        archive(xml);
        read.Open(archive(edit.Bytes), false);
        EXPECT_EQ(read.Read(name), edit.Bytes);
        EXPECT_EQ(read.RawData(name), fresh);
    }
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
    const QStringList names = NamesOf(cases);
    TBrimZipFile zip;
    zip.Open(archive, false);
    const QList<QByteArray> together = zip.ReadMany(names);
    ASSERT_EQ(together.size(), cases.size());
    for (qsizetype i = 0; i < cases.size(); ++i)
        EXPECT_EQ(together.at(i), cases.at(i).Bytes) << qPrintable(cases.at(i).Name);

    // A flipped byte in the middle of each deflated entry's stored data.
    for (const TEntryCase &c : {cases.at(0), cases.at(1), cases.at(4)}) {
        const QByteArray damaged = WithEntryDamaged(archive, c.Name);
        ASSERT_FALSE(damaged.isEmpty());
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

TEST(ZipWriting, EntriesReadTogetherGiveTheirStreamsForWritingTheSameBytesAgain)
{
    const QList<TEntryCase> cases = EntryCases();
    const QStringList names = NamesOf(cases);
    TBrimZipFile zip;
    zip.Open(ArchiveOf(cases, true), false);
    QList<TBrimZipStream> streams;
    const QList<QByteArray> bytes = zip.ReadMany(names, &streams);
    ASSERT_EQ(streams.size(), cases.size());
    const QList<TBrimZipEntryInfo> entries = zip.Entries();
    for (qsizetype i = 0; i < cases.size(); ++i) {
        if (streams.at(i).Stream.isEmpty())
            continue;
        EXPECT_EQ(streams.at(i).Stream, zip.RawData(names.at(i))) << qPrintable(names.at(i));
        const auto entry = std::find_if(entries.cbegin(), entries.cend(), [&](const auto &e) { return e.Name == names.at(i); });
        ASSERT_NE(entry, entries.cend());
        EXPECT_EQ(streams.at(i).Crc, entry->Crc) << qPrintable(names.at(i));
        EXPECT_EQ(streams.at(i).Size, cases.at(i).Bytes.size()) << qPrintable(names.at(i));
    }
    ASSERT_FALSE(streams.at(0).Stream.isEmpty());
    ASSERT_FALSE(streams.at(4).Stream.isEmpty());

    // Written into a new archive: one entry with another valid stream of its
    // bytes, which it keeps; one given new bytes after its stream.
    const QByteArray blocks = DeflateStoredBlocks(cases.at(4).Bytes);
    const QByteArray changed = cases.at(0).Bytes + "<!-- changed -->";
    TBrimZipFile out;
    out.Open(QByteArray(), true);
    for (qsizetype i = 0; i < cases.size(); ++i)
        out.Write(names.at(i), bytes.at(i), i == 4 ? TBrimZipStream{blocks, streams.at(4).Crc, streams.at(4).Size, {}} : streams.at(i));
    out.Write(names.at(0), changed);
    TBrimZipFile read;
    read.Open(out.Close(), false);
    EXPECT_EQ(read.RawData(names.at(4)), blocks);
    EXPECT_EQ(read.Read(names.at(0)), changed);
    for (qsizetype i = 1; i < cases.size(); ++i)
        EXPECT_EQ(read.Read(names.at(i)), cases.at(i).Bytes) << qPrintable(names.at(i));
}

// Kept compressed, entries are still checked when they are read together;
// their bytes come when each stream is inflated.
TEST(ZipWriting, EntriesKeptCompressedAreCheckedAtOnceAndInflatedWhenRead)
{
    const QList<TEntryCase> cases = EntryCases();
    const QByteArray archive = ArchiveOf(cases, true);
    const QStringList names = NamesOf(cases);
    TBrimZipFile zip;
    zip.Open(archive, false);
    QList<TBrimZipStream> streams;
    const QList<QByteArray> kept = zip.ReadMany(names, &streams, true);
    ASSERT_EQ(kept.size(), cases.size());
    int compressed = 0;
    for (qsizetype i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(qPrintable(names.at(i)));
        if (streams.at(i).Stream.isEmpty()) {
            EXPECT_EQ(kept.at(i), cases.at(i).Bytes);
            continue;
        }
        ++compressed;
        EXPECT_TRUE(kept.at(i).isNull());
        EXPECT_EQ(streams.at(i).Stream, zip.RawData(names.at(i)));
        EXPECT_EQ(TBrimZipFile::InflateStream(streams.at(i), names.at(i)), cases.at(i).Bytes);
    }
    // Every deflated case: all but the empty entry.
    EXPECT_EQ(compressed, cases.size() - 1);

    for (const TEntryCase &c : {cases.at(0), cases.at(1), cases.at(4)}) {
        SCOPED_TRACE(qPrintable(c.Name));
        TBrimZipFile broken;
        broken.Open(WithEntryDamaged(archive, c.Name), false);
        QList<TBrimZipStream> none;
        try {
            broken.ReadMany(names, &none, true);
            ADD_FAILURE() << "read";
        } catch (const ETalvikError &e) {
            EXPECT_TRUE(e.Message().contains(u'"' + c.Name + u'"')) << qPrintable(e.Message());
        }
    }
    // A stream damaged after it was checked is refused when inflated.
    TBrimZipStream flipped = streams.at(0);
    flipped.Stream[flipped.Stream.size() / 2] = char(flipped.Stream.at(flipped.Stream.size() / 2) ^ 0x21);
    EXPECT_THROW(TBrimZipFile::InflateStream(flipped, names.at(0)), ETalvikError);
}

// Stored data that runs on past the end of its stream still reads as its
// bytes, but is not handed out as a stream to write again as it is.
TEST(ZipWriting, AStreamWithBytesAfterItsEndReadsButIsNotKept)
{
    const QList<TEntryCase> cases = EntryCases();
    const TEntryCase &entry = cases.at(0);
    TBrimZipFile source;
    source.Open(ArchiveOf(cases, true), false);
    QList<TBrimZipStream> streams;
    source.ReadMany({entry.Name}, &streams);
    ASSERT_EQ(streams.size(), 1);
    ASSERT_FALSE(streams.at(0).Stream.isEmpty());
    TBrimZipStream runOn = streams.at(0);
    runOn.Stream += QByteArray("after the end");

    TBrimZipFile out;
    out.Open(QByteArray(), true);
    out.WriteStream(entry.Name, runOn);
    const QByteArray archive = out.Close();
    for (const bool keepCompressed : {false, true}) {
        SCOPED_TRACE(keepCompressed ? "kept compressed" : "inflated");
        TBrimZipFile read;
        read.Open(archive, false);
        ASSERT_EQ(read.RawData(entry.Name), runOn.Stream);
        QList<TBrimZipStream> got;
        const QList<QByteArray> bytes = read.ReadMany({entry.Name}, &got, keepCompressed);
        ASSERT_EQ(bytes.size(), 1);
        EXPECT_EQ(bytes.at(0), entry.Bytes);
        ASSERT_EQ(got.size(), 1);
        EXPECT_TRUE(got.at(0).Stream.isEmpty());
    }
}

// An entry handed over as its stream alone is stored as that stream, in a
// new archive and an edited one, by our writer and by the library; read
// back before the archive is written it gives its bytes.
TEST(ZipWriting, EntriesWrittenAsTheirStreamsAreStoredAsTheyCame)
{
    const QList<TEntryCase> cases = EntryCases();
    const QStringList names = NamesOf(cases);
    TBrimZipFile source;
    source.Open(ArchiveOf(cases, true), false);
    QList<TBrimZipStream> streams;
    source.ReadMany(names, &streams, true);
    QList<TEntryCase> others;
    for (int i = 0; i < 6; ++i)
        others.append({QStringLiteral("BBX/other-%1.bbx").arg(i), ControlsXml(30 + i)});
    const QByteArray base = ArchiveOf(others, true);
    const QByteArray changed = "<page>changed</page>";
    struct TSession
    {
        const char *What;
        QByteArray Base;
        bool Own;
        bool ToLibrary; // an entry of the archive read at the end
    };
    for (const TSession &session : {TSession{"a new archive", {}, true, false},
                                    TSession{"a new archive, the library's", {}, false, false},
                                    TSession{"an archive edited", base, true, false},
                                    TSession{"an archive taken to the library", base, true, true}}) {
        SCOPED_TRACE(session.What);
        TBrimZipFile zip;
        zip.SetOwnWriter(session.Own);
        zip.Open(session.Base, true);
        for (qsizetype i = 0; i < cases.size(); ++i)
            if (!streams.at(i).Stream.isEmpty())
                zip.WriteStream(names.at(i), streams.at(i));
        EXPECT_EQ(zip.Read(names.at(4)), cases.at(4).Bytes);
        zip.Write(names.at(0), changed);
        zip.Remove(names.at(1));
        if (session.ToLibrary) {
            EXPECT_EQ(zip.Read(others.first().Name), others.first().Bytes);
            EXPECT_TRUE(zip.IsInLibrary());
        }
        const QByteArray written = zip.Close();
        TBrimZipFile read;
        read.Open(written, false);
        EXPECT_EQ(read.Read(names.at(0)), changed);
        EXPECT_FALSE(read.IsExist(names.at(1)));
        for (const qsizetype i : {2, 4}) {
            EXPECT_EQ(read.Read(names.at(i)), cases.at(i).Bytes) << qPrintable(names.at(i));
            EXPECT_EQ(read.RawData(names.at(i)), streams.at(i).Stream) << qPrintable(names.at(i));
        }
        if (!session.Base.isEmpty())
            for (const TEntryCase &c : others)
                EXPECT_EQ(read.Read(c.Name), c.Bytes) << qPrintable(c.Name);
    }
}

TEST_F(ProjectFileTest, DamagedPageEntryIsNamedWhenTheProjectOpens)
{
    auto doc = NewWebDocument();
    TBrimPage *page = doc->AddPage(doc->MainModule(), QStringLiteral("A"));
    for (int i = 0; i < 200; ++i)
        page->PageDocument()->ControlsData().append_child("control").append_attribute("controlID") = i;
    const QByteArray damaged = WithEntryDamaged(WriteFull(*doc), page->GetPath());
    ASSERT_FALSE(damaged.isEmpty());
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

// A page of an opened file is parsed where its bytes lie: what it reads is
// what was written, escapes and edits included, and a page that does not
// parse is named, never handed out empty, and saved as it came.
TEST_F(ProjectFileTest, APageReadsAsWrittenAndOneThatDoesNotParseIsSavedAsItCame)
{
    auto doc = NewWebDocument();
    TBrimPage *good = doc->AddPage(doc->MainModule(), QStringLiteral("Good"));
    TBrimPage *broken = doc->AddPage(doc->MainModule(), QStringLiteral("Broken"));
    const char *text = "a < b & \"c\" \xE2\x82\xAC\nline two";
    for (int i = 0; i < 50; ++i) {
        pugi::xml_node c = good->PageDocument()->ControlsData().append_child("control");
        c.append_attribute("controlID") = QStringLiteral("C%1 & <%1>").arg(i).toUtf8().constData();
        c.append_child("text").text() = text;
    }
    const QByteArray unparsable = "<brimup version=\"5.3\"><controls><control controlID=\"x\"><text>cut here";
    const QByteArray bytes = WithEntry(WriteFull(*doc), broken->GetPath(), unparsable);

    auto opened = OpenBytes(bytes, omReadWrite, QStringLiteral("Demo"));
    TBrimAbstractPage *read = opened->FindPageByID(good->ID());
    ASSERT_NE(read, nullptr);
    pugi::xml_node controls = read->AbstractPageDocument()->ControlsData();
    int count = 0;
    for (pugi::xml_node c = controls.child("control"); c; c = c.next_sibling("control"), ++count) {
        EXPECT_EQ(QByteArray(c.attribute("controlID").value()), QStringLiteral("C%1 & <%1>").arg(count).toUtf8());
        EXPECT_STREQ(c.child("text").text().get(), text);
    }
    EXPECT_EQ(count, 50);
    // Edits in the parsed text, shorter and longer than what they replace.
    controls.first_child().attribute("controlID") = "k";
    controls.last_child().child("text").text() = "a longer text than the one it replaces, by some way";

    TBrimAbstractPage *unread = opened->FindPageByID(broken->ID());
    ASSERT_NE(unread, nullptr);
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            unread->AbstractPageDocument();
            ADD_FAILURE() << "a page that does not parse was handed out";
        } catch (const ETalvikError &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("\"Broken\""))) << qPrintable(e.Message());
        }
    }
    EXPECT_FALSE(unread->IsLoaded());

    const QByteArray saved = WriteFull(*opened);
    EXPECT_EQ(Entry(saved, broken->GetPath()), unparsable);
    auto again = OpenBytes(saved);
    pugi::xml_node reread = again->FindPageByID(good->ID())->AbstractPageDocument()->ControlsData();
    EXPECT_STREQ(reread.first_child().attribute("controlID").value(), "k");
    EXPECT_STREQ(reread.first_child().child("text").text().get(), text);
    EXPECT_STREQ(reread.last_child().child("text").text().get(), "a longer text than the one it replaces, by some way");
    EXPECT_STREQ(reread.last_child().attribute("controlID").value(), "C49 & <49>");
}

// Opened to be looked through, a project keeps its pages compressed: each
// reads whole when asked for, a save writes the unread ones as the streams
// they came in, and a damaged page still stops the opening.
TEST_F(ProjectFileTest, APageKeptCompressedReadsWholeAndIsSavedAsItCame)
{
    auto doc = NewWebDocument();
    QList<TBrimPage *> pages;
    for (int p = 0; p < 3; ++p) {
        pages << doc->AddPage(doc->MainModule(), QStringLiteral("P%1").arg(p));
        for (int i = 0; i < 100; ++i)
            pages.last()->PageDocument()->ControlsData().append_child("control").append_attribute("controlID") =
                QStringLiteral("C%1-%2").arg(p).arg(i).toUtf8().constData();
    }
    const QByteArray bytes = WriteFull(*doc);
    auto open = [](const QByteArray &ABytes, QBuffer &ABuffer, TBrimDocument &ADoc) {
        ABuffer.setData(ABytes);
        ABuffer.open(QIODevice::ReadOnly);
        ADoc.SetKeepEntriesCompressed(true);
        ADoc.Open(ABuffer, omRead, QStringLiteral("Demo"));
    };
    QBuffer buffer;
    TBrimDocument opened;
    open(bytes, buffer, opened);
    TBrimAbstractPage *read = opened.FindPageByID(pages.at(1)->ID());
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->AbstractPageDocument()->XmlDocument().find_node([](const pugi::xml_node &n) {
        return QByteArray(n.attribute("controlID").value()) == "C1-99";
    }));
    const QByteArray saved = WriteFull(opened);
    TBrimZipFile before, after;
    before.Open(bytes, false);
    after.Open(saved, false);
    for (TBrimPage *page : {pages.at(0), pages.at(2)}) {
        EXPECT_EQ(after.Read(page->GetPath()), before.Read(page->GetPath())) << qPrintable(page->GetPath());
        EXPECT_EQ(after.RawData(page->GetPath()), before.RawData(page->GetPath())) << qPrintable(page->GetPath());
    }
    EXPECT_TRUE(after.Read(pages.at(1)->GetPath()).contains("C1-99"));

    const QByteArray damaged = WithEntryDamaged(bytes, pages.at(2)->GetPath());
    ASSERT_FALSE(damaged.isEmpty());
    QBuffer damagedBuffer;
    TBrimDocument refused;
    try {
        open(damaged, damagedBuffer, refused);
        ADD_FAILURE() << "opened";
    } catch (const ETalvikError &e) {
        EXPECT_TRUE(e.Message().contains(pages.at(2)->GetPath())) << qPrintable(e.Message());
    }
}

// A page without its thumbnail gets a new one: a damaged thumbnail is left
// out and the project opens, while a damaged page still stops it (above).
TEST_F(ProjectFileTest, ADamagedThumbnailIsLeftOutAndTheProjectOpens)
{
    auto doc = NewWebDocument();
    TBrimPage *page = doc->AddPage(doc->MainModule(), QStringLiteral("A"));
    TBrimPage *other = doc->AddPage(doc->MainModule(), QStringLiteral("B"));
    page->PageDocument()->ControlsData().append_child("control").append_attribute("controlID") = "kept";
    for (TBrimPage *p : {page, other}) {
        QImage picture(BrimThumbSize, BrimThumbSize, QImage::Format_ARGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb((x * 7 + y * 13) % 251, (x * y) % 253, p == page ? 40 : 200));
        p->SetThumb(picture);
    }
    const QByteArray damaged = WithEntryDamaged(WriteFull(*doc), page->GetThumbPath());
    ASSERT_FALSE(damaged.isEmpty());

    QBuffer buffer;
    buffer.setData(damaged);
    buffer.open(QIODevice::ReadOnly);
    TBrimDocument opened;
    ASSERT_NO_THROW(opened.Open(buffer, omReadWrite, QStringLiteral("Demo")));
    EXPECT_EQ(buffer.data(), damaged);
    TBrimAbstractPage *reread = opened.FindPageByID(page->ID());
    ASSERT_NE(reread, nullptr);
    EXPECT_TRUE(reread->IsNeedMakeThumb());
    EXPECT_FALSE(opened.FindPageByID(other->ID())->Thumb().isNull());
    EXPECT_TRUE(reread->AbstractPageDocument()->XmlDocument().find_node([](const pugi::xml_node &n) {
        return QByteArray(n.attribute("controlID").value()) == "kept";
    }));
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

// The ways a save changes a container, applied to an archive with the names given.
struct TContainerEdit
{
    const char *What;
    std::function<void(TBrimZipFile &, const QStringList &)> Apply;
    bool StaysOwn; // no step hands the session to the library before it is closed
};

QList<TContainerEdit> ContainerEdits()
{
    const QByteArray xml = ControlsXml(3000);
    return {
        {"one entry written again", [=](TBrimZipFile &z, const QStringList &n) { z.Write(n.at(n.size() / 2), xml); }, true},
        {"the first entry removed", [](TBrimZipFile &z, const QStringList &n) { z.Remove(n.first()); }, true},
        {"the last removed, one with a UTF-8 name added",
         [=](TBrimZipFile &z, const QStringList &n) {
             z.Remove(n.last());
             z.Write(QStringLiteral("BBX/Übersicht 名前.bbx"), xml.left(700));
         },
         true},
        {"written twice, a new one written and removed",
         [=](TBrimZipFile &z, const QStringList &n) {
             z.Write(n.first(), xml.left(100));
             z.Write(QStringLiteral("Config/Gone.xml"), xml.left(200));
             z.Write(n.first(), xml.left(300));
             z.Remove(QStringLiteral("config/gone.XML"));
         },
         true},
        {"replaced under another letter case", [=](TBrimZipFile &z, const QStringList &n) { z.Write(n.at(1).toUpper(), xml); }, true},
        {"a large entry in pieces", [=](TBrimZipFile &z, const QStringList &) { z.Write(QStringLiteral("Main.blk"), ControlsXml(30000)); }, true},
        {"an empty entry added", [](TBrimZipFile &z, const QStringList &) { z.Write(QStringLiteral("Config/Empty.xml"), QByteArray()); }, true},
        {"every entry removed",
         [](TBrimZipFile &z, const QStringList &n) {
             for (const QString &name : n)
                 z.Remove(name);
         },
         true},
        {"a name with a control character", [=](TBrimZipFile &z, const QStringList &) { z.Write(QStringLiteral("BBX/a\x01.bbx"), xml); }, false},
        {"an entry read", [](TBrimZipFile &z, const QStringList &n) { z.Write(n.first(), z.Read(n.last())); }, false},
    };
}

// The archive after the edit (or the error it raised), and whether our own
// writer still held the session when it was closed.
QByteArray EditedArchive(const QByteArray &base, const TContainerEdit &edit, bool own, bool *stayedOwn = nullptr)
{
    TBrimZipFile zip;
    zip.SetOwnWriter(own);
    zip.Open(base, true);
    QStringList names = zip.FileNames();
    try {
        edit.Apply(zip, names);
    } catch (const ETalvikError &e) {
        return "raised: " + e.Message().toUtf8();
    }
    if (stayedOwn)
        *stayedOwn = !zip.IsInLibrary();
    return zip.Close();
}

QList<std::pair<QString, QByteArray>> ContainerBases()
{
    QList<std::pair<QString, QByteArray>> bases;
    for (const char *fixture : {"basic/fixtures/gallery.bl", "flowchart/fixtures/flow.bl", "web/fixtures/containers.bl",
                                "web/fixtures/mobile.bl", "web/fixtures/tabs-gallery.bl", "brimtool/old-project.bl"}) {
        QFile file(QStringLiteral(BRIM_TESTS_DIR "/") + QLatin1String(fixture));
        if (file.open(QIODevice::ReadOnly))
            bases.append({QLatin1String(fixture), file.readAll()});
    }
    QList<TEntryCase> generated;
    for (int i = 0; i < 40; ++i)
        generated.append({QStringLiteral("BBX/page-%1.bbx").arg(i), ControlsXml(20 + i)});
    generated.append({QStringLiteral("Thumb/Überblick.png"), Noise(3000)});
    const QByteArray made = ArchiveOf(generated, true);
    bases.append({QStringLiteral("generated"), made});
    // One our writer made itself.
    bases.append({QStringLiteral("generated, edited once"), EditedArchive(made, ContainerEdits().first(), true)});
    return bases;
}

TEST(ZipWriting, OwnWriterWritesTheArchiveTheLibraryWrites)
{
    const QList<std::pair<QString, QByteArray>> bases = ContainerBases();
    ASSERT_EQ(bases.size(), 8);
    int own = 0;
    for (const auto &[name, base] : bases) {
        for (const TContainerEdit &edit : ContainerEdits()) {
            SCOPED_TRACE(qPrintable(name + QStringLiteral(": ") + QLatin1String(edit.What)));
            bool stayedOwn = false;
            const QByteArray mine = EditedArchive(base, edit, true, &stayedOwn);
            const QByteArray library = EditedArchive(base, edit, false);
            EXPECT_EQ(WithoutEntryTimes(mine).toHex(), WithoutEntryTimes(library).toHex());
            if (stayedOwn)
                ++own;
            else
                EXPECT_FALSE(edit.StaysOwn);
        }
    }
    // Every base (the fixtures too) is in the plain form our writer takes.
    const QList<TContainerEdit> edits = ContainerEdits();
    EXPECT_EQ(own, bases.size() * std::count_if(edits.cbegin(), edits.cend(), [](const TContainerEdit &e) { return e.StaysOwn; }));
}

// A session over the bytes the last one wrote takes its directory instead of
// reading them again; over any other bytes the directory is not used.
TEST(ZipWriting, TheDirectoryOfTheLastWriteServesOnlyItsOwnBytes)
{
    QList<TEntryCase> generated;
    for (int i = 0; i < 30; ++i)
        generated.append({QStringLiteral("BBX/page-%1.bbx").arg(i), ControlsXml(10 + i)});
    const QByteArray base = ArchiveOf(generated, true);
    const QList<TContainerEdit> edits = ContainerEdits();
    auto edit = [&](const QByteArray &bytes, const TContainerEdit &change,
                    std::shared_ptr<const TBrimZipDirectory> known, std::shared_ptr<const TBrimZipDirectory> *written) {
        TBrimZipFile zip;
        zip.SetKnownDirectory(std::move(known));
        zip.Open(bytes, true);
        change.Apply(zip, zip.FileNames());
        EXPECT_FALSE(zip.IsInLibrary());
        const QByteArray result = zip.Close();
        if (written)
            *written = zip.WrittenDirectory();
        return result;
    };
    // The first session's directory was read by itself and is turned into
    // the written one in place: entries moved up past removed ones, a name
    // removed and written again under another case.
    for (const TContainerEdit &first : {edits.at(0), edits.at(1), edits.at(2), edits.at(4)}) {
        SCOPED_TRACE(first.What);
        std::shared_ptr<const TBrimZipDirectory> directory;
        const QByteArray once = edit(base, first, nullptr, &directory);
        ASSERT_TRUE(directory);
        const QByteArray unshared(once.constData(), once.size());
        for (const TContainerEdit &next : {edits.at(0), edits.at(1), edits.at(3), edits.at(4)}) {
            SCOPED_TRACE(next.What);
            EXPECT_EQ(WithoutEntryTimes(edit(once, next, directory, nullptr)).toHex(),
                      WithoutEntryTimes(edit(unshared, next, directory, nullptr)).toHex());
            // Other bytes: the directory is not theirs.
            EXPECT_EQ(WithoutEntryTimes(edit(base, next, directory, nullptr)).toHex(),
                      WithoutEntryTimes(EditedArchive(base, next, false)).toHex());
        }
    }
}

TEST_F(ProjectFileTest, SaveIntoADamagedContainerFailsAndKeepsItsBytes)
{
    auto doc = NewWebDocument();
    QList<TBrimPage *> pages;
    for (int i = 0; i < 4; ++i) {
        pages << doc->AddPage(doc->MainModule(), QStringLiteral("P%1").arg(i));
        pages.last()->PageDocument()->ControlsData().append_child("control").append_attribute("controlID") = i;
    }
    const QByteArray good = WriteFull(*doc);
    const qsizetype end = good.size() - 22;
    const qsizetype directory = qsizetype(quint8(good[end + 16])) | qsizetype(quint8(good[end + 17])) << 8
                                | qsizetype(quint8(good[end + 18])) << 16;
    struct TDamage
    {
        const char *What;
        std::function<void(QByteArray &)> Apply;
    };
    const QList<TDamage> damages = {
        {"a local header's name said to run past the end", [](QByteArray &b) { b[26] = b[27] = char(0xFF); }},
        {"the end record cut off", [](QByteArray &b) { b.chop(10); }},
        {"a central record's signature", [=](QByteArray &b) { b[directory + 1] = 'X'; }},
        {"an entry said to be longer than the file", [=](QByteArray &b) { b[directory + 23] = char(0x7F); }},
    };
    for (const TDamage &damage : damages) {
        SCOPED_TRACE(damage.What);
        QBuffer stream;
        stream.setData(good);
        stream.open(QIODevice::ReadWrite);
        auto opened = std::make_unique<TBrimDocument>();
        opened->Open(stream, omReadWrite, QStringLiteral("Demo"));
        QByteArray damaged = good;
        damage.Apply(damaged);
        stream.buffer() = damaged;
        TBrimAbstractPage *edited = opened->FindPageByID(pages.at(2)->ID());
        edited->SetTitle(QStringLiteral("Renamed"));
        try {
            opened->Write(stream, false, true);
            ADD_FAILURE() << "written";
        } catch (const ETalvikError &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("project"), Qt::CaseInsensitive)) << qPrintable(e.Message());
        }
        EXPECT_EQ(stream.data(), damaged);
        EXPECT_TRUE(edited->IsModified());
    }
}

} // namespace
