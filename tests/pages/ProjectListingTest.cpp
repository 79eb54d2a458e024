// brimtool info and roundtrip, run as programs on projects of many pages:
// the listing keeps the tree's order while pages are read ahead, names a
// damaged page and goes on, shows texts as typed; the round trip writes the
// entries as they came and refuses a damaged file without writing.
#include "ProjectFileFixture.h"

#include "pcommon/pages/UBrimPageDocument.h"
#include "pcommon/pages/UBrimPageNode.h"

#include <QFile>
#include <QProcess>

namespace {

class ProjectListingTest : public ProjectFileTest
{
protected:
    // Holds the files handed to the tool and the ones it writes; the folder goes away with the
    // test object.
    QTemporaryDir Dir;

    // Exit code, with standard output and error apart.
    int Tool(const QStringList &AArgs, QByteArray *AOut = nullptr, QByteArray *AErr = nullptr)
    {
        // Runs the tool to its end, waiting up to 300000 ms, which is five minutes. A crash gives
        // -1, so it can't be mistaken for the exit codes 0 and 1 that the tests expect. An output
        // whose pointer is null is dropped.
        QProcess p;
        p.start(QStringLiteral(BRIMTOOL_EXE), AArgs);
        EXPECT_TRUE(p.waitForFinished(300000));
        if (AOut)
            *AOut = p.readAllStandardOutput();
        if (AErr)
            *AErr = p.readAllStandardError();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    QString Save(const QByteArray &ABytes, const QString &AName)
    {
        const QString file = Dir.filePath(AName);
        // The file object closes when the function returns, so the bytes are on disk before the
        // tool is started on the returned path.
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ABytes);
        return file;
    }

    static void AddControl(TBrimPage *APage, const QByteArray &AID, int AX, int AY, const QByteArray &AText)
    {
        // The text is stored just as given. A caller that wants URL-encoded text has to pass it
        // encoded, as the test of typed texts does.
        pugi::xml_node c = APage->PageDocument()->ControlsData().append_child("control");
        c.append_attribute("controlID") = AID.constData();
        c.append_attribute("controlTypeID") = "Label";
        c.append_attribute("x") = AX;
        c.append_attribute("y") = AY;
        c.append_attribute("w") = 10;
        c.append_attribute("h") = 20;
        c.append_child("text").text() = AText.constData();
    }

    // The listing's lines from "pages:" up to "trash:".
    static QList<QByteArray> PageLines(const QByteArray &AListing)
    {
        // Skips the 7 characters of "pages:" and its line break and stops right before "trash:".
        // The last page line ends in a line break, so the split leaves one empty item at the end,
        // which the tests count in. A missing heading gives an empty list.
        const qsizetype from = AListing.indexOf("pages:\n");
        const qsizetype to = AListing.indexOf("trash:\n");
        if (from < 0 || to < from)
            return {};
        return AListing.mid(from + 7, to - from - 7).split('\n');
    }
};

TEST_F(ProjectListingTest, InfoListsEveryPageInTreeOrderAndNamesADamagedOne)
{
    auto doc = NewWebDocument();
    // The expected lines are built along with the tree, in the same order: 4 folders, 60 pages
    // with one component line each, and the empty last item, 125 in all.
    QList<QByteArray> expected;
    TBrimPage *damaged = nullptr;
    for (int f = 0; f < 4; ++f) {
        TBrimModule *folder = doc->AddModule(doc->MainModule(), QStringLiteral("Section %1").arg(f));
        expected << "  folder Section " + QByteArray::number(f) + " [" + folder->ID().toUtf8() + "]";
        for (int p = 0; p < 15; ++p) {
            const QByteArray name = QByteArray::number(f) + '-' + QByteArray::number(p);
            TBrimPage *page = doc->AddPage(folder, QStringLiteral("Page ") + QString::fromUtf8(name));
            AddControl(page, "C" + name, f, p, "t" + name);
            expected << "    page Page " + name + " [" + page->ID().toUtf8() + "]";
            // One page in the middle of the second folder is singled out. Its component line is
            // replaced by the start of an error line, so the total stays the same and the pages
            // after it must still be listed.
            if (f == 1 && p == 7) {
                damaged = page;
                expected << "      (unreadable: The page \"Page 1-7\" can not be read: XML error";
            } else {
                expected << "      component Label [C" + name + "] at (" + QByteArray::number(f) + ',' +
                                QByteArray::number(p) + ") size 10x20 text \"t" + name + '"';
            }
        }
    }
    expected << "";
    TBrimZipFile zip;
    zip.Open(WriteFull(*doc), true);
    // The entry is written anew with unclosed XML. The archive itself stays valid, so it is the
    // XML parser that fails, as the expected message says.
    zip.Write(damaged->GetPath(), QByteArray("<page><controls>"));
    const QString file = Save(zip.Close(), QStringLiteral("many.bl"));

    QByteArray out, err;
    // One unreadable page does not fail the listing, so the exit code is still 0.
    ASSERT_EQ(Tool({QStringLiteral("info"), file}, &out, &err), 0) << err.constData();
    const QList<QByteArray> lines = PageLines(out);
    // This has to stop the test on a mismatch, because the loop indexes both lists with one
    // counter.
    ASSERT_EQ(lines.size(), expected.size()) << out.constData();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The parser's own detail follows "XML error", so this line is compared only by how it
        // begins; the others must match in full.
        if (expected.at(i).contains("(unreadable:"))
            EXPECT_TRUE(lines.at(i).startsWith(expected.at(i))) << lines.at(i).constData();
        else
            EXPECT_EQ(lines.at(i), expected.at(i));
    }
}

TEST_F(ProjectListingTest, InfoShowsComponentTextsAsTyped)
{
    // Stored URL-encoded; shown decoded, a line break as \n, a damaged
    // escape as it stands.
    const QList<std::pair<QByteArray, QByteArray>> texts = {
        {"a+b%20c", "a b c"},
        {"100%%", "100%"},
        {"%E4%B8%AD%E6%96%87", "\xE4\xB8\xAD\xE6\x96\x87"},
        {"Gr\xC3\xBC\xC3\x9F" "e", "Gr\xC3\xBC\xC3\x9F" "e"},
        {"one%0Atwo", "one\\ntwo"},
        {"cr%0D%0Alf", "cr\\nlf"},
        {"bad%zz", "bad%zz"},
        {"", ""},
    };
    auto doc = NewWebDocument();
    TBrimPage *page = doc->AddPage(doc->MainModule(), QStringLiteral("Texts"));
    for (qsizetype i = 0; i < texts.size(); ++i)
        AddControl(page, "T" + QByteArray::number(i), 0, int(i), texts.at(i).first);
    const QString file = Save(WriteFull(*doc), QStringLiteral("texts.bl"));
    QByteArray out, err;
    ASSERT_EQ(Tool({QStringLiteral("info"), file}, &out, &err), 0) << err.constData();
    const QList<QByteArray> lines = PageLines(out);
    // Ten items for the eight texts: the page's own line comes first and the empty item after the
    // last line break comes last. That is why text i is looked up at line i + 1 below.
    ASSERT_EQ(lines.size(), texts.size() + 2) << out.constData();
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // Both quotes are part of the comparison, so extra characters before or after the text
        // would show. The empty text must appear as a pair of quotes and not be left out.
        const QByteArray shown = " text \"" + texts.at(i).second + '"';
        EXPECT_TRUE(lines.at(i + 1).endsWith(shown)) << texts.at(i).first.constData() << " -> " << lines.at(i + 1).constData();
    }
}

TEST_F(ProjectListingTest, RoundtripWritesEveryEntryAsItCameAndRefusesADamagedFile)
{
    auto doc = NewWebDocument();
    QList<TBrimPage *> pages;
    // Twelve pages of 40 controls give the tool several entries with real content to carry over.
    for (int p = 0; p < 12; ++p) {
        pages << doc->AddPage(doc->MainModule(), QStringLiteral("P%1").arg(p));
        for (int c = 0; c < 40; ++c)
            AddControl(pages.last(), "C" + QByteArray::number(p) + '-' + QByteArray::number(c), c, p, "text");
    }
    const QByteArray bytes = WriteFull(*doc);
    const QString in = Save(bytes, QStringLiteral("in.bl"));
    const QString copy = Dir.filePath(QStringLiteral("copy.bl"));
    QByteArray out, err;
    ASSERT_EQ(Tool({QStringLiteral("roundtrip"), in, copy}, &out, &err), 0) << err.constData();
    QFile written(copy);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    TBrimZipFile before, after;
    before.Open(bytes, false);
    after.Open(written.readAll(), false);
    QStringList names = before.FileNames(), copied = after.FileNames();
    // Both lists are sorted because the order of entries in the archive is not part of what is
    // checked here.
    names.sort();
    copied.sort();
    EXPECT_EQ(copied, names);
    for (const QString &name : names)
        EXPECT_EQ(after.Read(name), before.Read(name)) << qPrintable(name);
    // For pages the stored bytes must match, not just the content after unpacking. This shows that
    // they were copied over and not compressed again.
    for (TBrimPage *page : pages)
        EXPECT_EQ(after.RawData(page->GetPath()), before.RawData(page->GetPath())) << qPrintable(page->GetPath());
    QByteArray listed, listedCopy;
    Tool({QStringLiteral("info"), in}, &listed);
    Tool({QStringLiteral("info"), copy}, &listedCopy);
    // The title follows the file's name; the tree is the same.
    EXPECT_EQ(PageLines(listedCopy), PageLines(listed));
    // Each page gives its own line and 40 component lines, so 12 * 41 = 492, plus the empty last
    // item. The count also rules out that the two listings above were equal only because both were
    // empty.
    EXPECT_EQ(PageLines(listed).size(), 12 * 41 + 1);

    // One flipped byte in the stored data of the sixth page leaves the archive's structure as it
    // was, so the damage only shows when that page's data is examined.
    const QString broken = Save(WithEntryDamaged(bytes, pages.at(5)->GetPath()), QStringLiteral("broken.bl"));
    const QString none = Dir.filePath(QStringLiteral("none.bl"));
    EXPECT_EQ(Tool({QStringLiteral("roundtrip"), broken, none}, &out, &err), 1);
    EXPECT_TRUE(err.contains(pages.at(5)->GetPath().toUtf8())) << err.constData();
    // The error must be a single line: after trimming the ends no line break may be left inside.
    EXPECT_EQ(err.trimmed().count('\n'), 0) << err.constData();
    EXPECT_FALSE(QFile::exists(none));
}

} // namespace
