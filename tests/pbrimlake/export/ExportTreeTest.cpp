// The page-tree export: the five outlines from a small page tree, their
// escaping and quoting, hidden and deleted nodes, and writing the file.
#include "pages/PagesFixture.h"

#include "libs/vxlib/USysUtils.h"
#include "pbrimlake/export/UExportTreeOutline.h"
#include "pcommon/pages/UBrimPageNode.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

// Puts the shared project type and user provider back when the test body ends, including when a
// failed ASSERT returns early. It sets fixed values, a personal project and no provider, rather
// than remembering what was there before.
struct TreeOutlineTypeGuard
{
    ~TreeOutlineTypeGuard()
    {
        CurrentProjectType = ptPersonalProject;
        RegisterCurrentUserProvider(nullptr);
    }
};

// Demo: page A (children A1, A2) and page B.
class TreeOutlineTest : public ::testing::Test
{
protected:
    // CurrentProjectType lives outside the fixture and survives from test to test, so it is set
    // before the new document is built.
    void SetUp() override
    {
        CurrentProjectType = ptPersonalProject;
        Doc = std::make_unique<TTestDocument>();
        Doc->MainModule()->SetTitle(QStringLiteral("Demo"));
        A = Doc->AddPage(Doc->MainModule(), QStringLiteral("A"));
        A1 = Doc->AddPage(A, QStringLiteral("A1"));
        A2 = Doc->AddPage(A, QStringLiteral("A2"));
        B = Doc->AddPage(Doc->MainModule(), QStringLiteral("B"));
    }
    // Starts at the main module and includes hidden nodes unless told otherwise, so a test that
    // does not mention hiding gets them written too.
    QString Outline(TExportKind AKind, bool AHidden = true)
    {
        return BuildTreeOutline(AKind, Doc->MainModule(), AHidden);
    }
    std::unique_ptr<TTestDocument> Doc;
    // Plain pointers to nodes created through Doc; they are used only while Doc lives and are not
    // deleted here.
    TBrimPage *A = nullptr, *A1 = nullptr, *A2 = nullptr, *B = nullptr;
};

TEST_F(TreeOutlineTest, FiveOutlinesOfTheSmallTree)
{
    // Depth shows differently in each form. Text puts one tab per level before a title, while
    // Markdown makes the entry node a heading, so A has no indent and A1 has one tab. CSV puts a
    // first child on its parent's row: "[Demo],A,A1", then ",,A2" with two empty cells. B ends in
    // column two of three, so its row gets one closing comma.
    const struct
    {
        TExportKind Kind;
        const char *Expected;
    } cases[] = {
        {etText, "[Demo]\r\n\tA\r\n\t\tA1\r\n\t\tA2\r\n\tB\r\n"},
        {etCsv, "[Demo],A,A1\r\n,,A2\r\n,B,\r\n"},
        {etMarkDown, "## [Demo]\r\n- A\r\n\t- A1\r\n\t- A2\r\n- B\r\n"},
        {etXML, "<?xml version=\"1.0\" ?>\r\n<Project Title=\"[Demo]\">\r\n\t<Page Title=\"A\">\r\n"
                "\t\t<Page Title=\"A1\"/>\r\n\t\t<Page Title=\"A2\"/>\r\n\t</Page>\r\n\t<Page Title=\"B\"/>\r\n"
                "</Project>"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Outline(c.Kind).toStdString(), std::string(c.Expected)) << c.Kind;
    }

    // HTML is checked in two pieces, the start of the document and its body, so what stands
    // between them is left open. Unlike the other forms, it writes the project title without
    // brackets.
    const QString html = Outline(etHtml);
    EXPECT_TRUE(html.startsWith(QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
                                               "\"http://www.w3.org/TR/html4/loose.dtd\">\r\n<head>\r\n"
                                               "<title>Demo</title>\r\n")));
    // A page without children closes its item on the same line, while A's item stays open around
    // the nested list.
    EXPECT_TRUE(html.contains(QStringLiteral("<body><p>Demo\r\n<ul>\r\n\t<li>A\r\n\t\t<ul>\r\n\t\t<li>A1</li>\r\n"
                                             "\t\t<li>A2</li>\r\n\t\t</ul>\r\n\t</li>\r\n\t<li>B</li>\r\n\r\n</ul>\r\n"
                                             "</body>\r\n</html>")))
        << html.toStdString();
    EXPECT_EQ(Outline(etTreeViewImage), QString()); // pictures have no outline
    EXPECT_EQ(BuildTreeOutline(etText, nullptr, true), QString());
}

TEST_F(TreeOutlineTest, CsvCellsAreQuotedAndPaddingCountsSeparatorsOnly)
{
    // The title has both a comma and a quote, so the cell is wrapped in quotes and the inner quote
    // doubled. Before padding, the row already contains two commas, as many as the widest row;
    // counting characters instead of separators would leave out the padding.
    B->SetTitle(QStringLiteral("B,x\"y"));
    // The quoted cell holds a comma; the row still gets its one padding comma.
    EXPECT_EQ(Outline(etCsv), QStringLiteral("[Demo],A,A1\r\n,,A2\r\n,\"B,x\"\"y\",\r\n"));
    // Other outlines keep the title as it is (XML escapes the quote).
    EXPECT_TRUE(Outline(etText).contains(QStringLiteral("\tB,x\"y\r\n")));
    EXPECT_TRUE(Outline(etXML).contains(QStringLiteral("<Page Title=\"B,x&quot;y\"/>")));
}

TEST_F(TreeOutlineTest, HtmlWritesReferencesAndCutsBeforeEscaping)
{
    // One title covers both kinds of escaping: the accented letter becomes its decimal code, 233,
    // and the markup characters become named entities. Text and Markdown leave the same title
    // untouched.
    B->SetTitle(QStringLiteral("Caf\u00e9 <b>&"));
    const QString html = Outline(etHtml);
    EXPECT_TRUE(html.contains(QStringLiteral("<li>Caf&#233; &lt;b&gt;&amp;</li>"))) << html.toStdString();
    EXPECT_TRUE(Outline(etText).contains(QStringLiteral("\tCaf\u00e9 <b>&\r\n")));
    EXPECT_TRUE(Outline(etMarkDown).contains(QStringLiteral("- Caf\u00e9 <b>&\r\n")));

    // 300 accented letters: 255 of them survive, each as a whole reference.
    B->SetTitle(QString(300, QChar(0xE9)));
    // A reference such as &#233; takes six characters. Cutting the escaped text at 255 would keep
    // 42 whole references and a broken "&#2"; cutting the title first keeps 255 whole ones.
    const QString cut = Outline(etHtml);
    QString item;
    for (int i = 0; i < 255; ++i)
        item += QStringLiteral("&#233;");
    EXPECT_TRUE(cut.contains(QStringLiteral("<li>") + item + QStringLiteral("</li>")));
    // A character beyond the basic plane is one reference, not two halves.
    B->SetTitle(QString::fromUcs4(U"\U0001F600"));
    // QString stores this character as two UTF-16 units, so escaping unit by unit would give two
    // references to surrogates. The expected number is the full code point, 0x1F600.
    EXPECT_TRUE(Outline(etHtml).contains(QStringLiteral("<li>&#128512;</li>")));
}

TEST_F(TreeOutlineTest, XmlParsesWithOurLoaderWhateverTheTitles)
{
    // The h after \x01 is no hex digit, so the escape ends there and h is a letter of its own.
    // That lets the later check see that the control character went and its neighbour stayed.
    const QString nasty = QStringLiteral("a&b <c> \"d\" 'e'\r\nf\tg\x01h");
    A1->SetTitle(nasty);
    Doc->MainModule()->SetTitle(QStringLiteral("P&<\"rj"));
    const QString xml = Outline(etXML);
    pugi::xml_document doc;
    QString error;
    // A fatal check, because the attribute lookups below mean nothing if parsing failed.
    ASSERT_TRUE(LoadXmlDocument(doc, xml.toUtf8(), &error)) << error.toStdString() << "\n" << xml.toStdString();
    pugi::xml_node project = doc.child("Project");
    EXPECT_EQ(QString::fromUtf8(project.attribute("Title").value()), QStringLiteral("[P&<\"rj]"));
    // The first Page under Project is A, and its first Page is A1. The line break and tab must
    // come back unchanged, although XML attribute normalisation turns raw ones into spaces; they
    // have to be written as character references.
    const QString a1 = QString::fromUtf8(project.child("Page").child("Page").attribute("Title").value());
    // Only the control character XML cannot hold is gone.
    EXPECT_EQ(a1, QStringLiteral("a&b <c> \"d\" 'e'\r\nf\tgh"));
    // A line break inside a title never starts a line of the text outline.
    EXPECT_TRUE(Outline(etText).contains(QStringLiteral("\t\ta&b <c> \"d\" 'e' f\tg\x01h\r\n")));
    // HTML keeps the line break as two references, while the text outline folds it into a single
    // space.
    EXPECT_TRUE(Outline(etHtml).contains(QStringLiteral("a&amp;b &lt;c&gt; &quot;d&quot; &#39;e&#39;&#13;&#10;f")));
}

TEST_F(TreeOutlineTest, HiddenNodesGoWithTheirSubtreeAndShiftNoColumn)
{
    TBrimModule *folder = Doc->AddModule(Doc->MainModule(), QStringLiteral("F"));
    Doc->AddPage(folder, QStringLiteral("F1"));
    // Only the folder is marked hidden. F1 keeps its own flag and must disappear because its
    // parent does.
    folder->SetIsShowNode(false);
    // A hidden first child of A: A1 is still A's first written child.
    TBrimPage *hidden = Doc->AddPage(A, QStringLiteral("Hid9"));
    // AddPage put the node after A1 and A2; this moves it to the front, where a skipped child
    // could disturb the CSV column of the next one.
    A->InsertNode(0, hidden, false, false);
    hidden->SetIsShowNode(false);

    for (TExportKind kind : {etText, etCsv, etHtml, etMarkDown, etXML}) {
        const QString without = Outline(kind, false);
        EXPECT_FALSE(without.contains(QStringLiteral("F1"))) << kind;
        EXPECT_FALSE(without.contains(QStringLiteral("[F]"))) << kind;
        EXPECT_FALSE(without.contains(QStringLiteral("Hid9"))) << kind;
        // The same title appears once hidden nodes are asked for, which shows that its absence
        // above comes from the flag.
        EXPECT_TRUE(Outline(kind, true).contains(QStringLiteral("F1"))) << kind;
    }
    // A1 still shares A's row. If the skipped node counted as first child, A1 would start a row of
    // its own.
    EXPECT_EQ(Outline(etCsv, false), QStringLiteral("[Demo],A,A1\r\n,,A2\r\n,B,\r\n"));
    EXPECT_EQ(Outline(etCsv, true), QStringLiteral("[Demo],A,Hid9\r\n,,A1\r\n,,A2\r\n,B,\r\n,[F],F1\r\n"));
    // A page whose children are all hidden is written without children.
    EXPECT_TRUE(Outline(etXML, false).contains(QStringLiteral("\t<Page Title=\"A\">")));
    // With Hid9 already hidden, this leaves A without a visible child, so its element must close
    // itself.
    A1->SetIsShowNode(false);
    A2->SetIsShowNode(false);
    EXPECT_TRUE(Outline(etXML, false).contains(QStringLiteral("\t<Page Title=\"A\"/>\r\n")));
    // A hidden entry node gives only its own line.
    EXPECT_EQ(BuildTreeOutline(etText, folder, false), QStringLiteral("[F]\r\n"));
}

TEST_F(TreeOutlineTest, DeletedTeamPagesNeverAppear)
{
    // Declared before the shared type changes, so the type is restored on every way out of the
    // test.
    TreeOutlineTypeGuard guard;
    Doc->ProjectParam()->ProjectType = ptTeamProject;
    CurrentProjectType = ptTeamProject;
    // A1 and A2 are not marked themselves; they drop out together with their parent.
    A->SetIsDeleted(true);
    // Asking for hidden nodes must not bring deleted ones back, so both settings expect the same
    // result.
    for (bool hidden : {true, false}) {
        EXPECT_EQ(Outline(etText, hidden), QStringLiteral("[Demo]\r\n\tB\r\n")) << hidden;
        // With A gone the widest row has two columns, so B needs no padding comma.
        EXPECT_EQ(Outline(etCsv, hidden), QStringLiteral("[Demo],B\r\n")) << hidden;
    }
}

TEST_F(TreeOutlineTest, ASecondLevelEntryKeepsItsDepth)
{
    Doc->AddPage(A1, QStringLiteral("T1"));
    Doc->AddPage(A1, QStringLiteral("T2"));
    Doc->AddPage(A1, QStringLiteral("T3"));
    // A1 lies two levels below the project, so its children keep three tabs, although the entry
    // line itself has none.
    EXPECT_EQ(BuildTreeOutline(etText, A1, true), QStringLiteral("A1\r\n\t\t\tT1\r\n\t\t\tT2\r\n\t\t\tT3\r\n"));
    // Columns count from the entry node.
    EXPECT_EQ(BuildTreeOutline(etCsv, A1, true), QStringLiteral("A1,T1\r\n,T2\r\n,T3\r\n"));
}

TEST(TreeOutlineFile, WrittenWithByteOrderMarkAndCrLf)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t.txt"));
    // The input mixes CR LF with a bare LF and has no final line break. An empty return value
    // means success.
    ASSERT_EQ(SaveTreeOutline(file, QStringLiteral("[D\u00e9mo]\r\n\tA\n</x>")), QString());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The existing CR LF is not doubled, the bare LF becomes CR LF, and the last line gets an
    // ending.
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF[D\xC3\xA9mo]\r\n\tA\r\n</x>\r\n"));
    f.close();
    // Empty text: only the mark.
    ASSERT_EQ(SaveTreeOutline(file, QString()), QString());
    // The file still held the longer text from the first save, so finding the mark alone also
    // shows that saving replaces old content.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF"));
    f.close();
    // A folder that does not exist: an error text, and nothing written.
    const QString missing = dir.filePath(QStringLiteral("no/such/t.txt"));
    // The missing folders are not created on the way; the caller gets the error text instead.
    EXPECT_FALSE(SaveTreeOutline(missing, QStringLiteral("x")).isEmpty());
    EXPECT_FALSE(QFile::exists(missing));
}

TEST(TreeOutlineFile, KindNamesAndExtensions)
{
    const struct
    {
        const char *Name;
        TExportKind Kind;
        const char *Ext;
    } cases[] = {{"tree", etTreeViewImage, "png"}, {"mindmap", etMindMapImage, "png"}, {"text", etText, "txt"},
                 {"csv", etCsv, "csv"},             {"html", etHtml, "html"},           {"md", etMarkDown, "md"},
                 {"xml", etXML, "xml"}};
    for (const auto &c : cases) {
        // Starts as a valid kind, so a lookup that succeeds without setting it fails for every row
        // but the text one.
        TExportKind k = etText;
        ASSERT_TRUE(ExportKindFromName(QLatin1String(c.Name), k)) << c.Name;
        EXPECT_EQ(k, c.Kind);
        EXPECT_EQ(ExportKindExtension(k), QLatin1String(c.Ext));
    }
    TExportKind k = etText;
    EXPECT_FALSE(ExportKindFromName(QStringLiteral("pdf"), k));
}

} // namespace
