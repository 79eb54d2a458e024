// XML node routines, the safe document loader and the string, name, date,
// image-kind, resource and form helpers beside them.
#include "libs/vxlib/USysUtils.h"

#include "support/TestSupport.h"
#include "talvik/TalvikSystemUtils.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QSet>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <sstream>

using brim::test::RawXml;

using brim::test::WriteFile;

namespace {

// Parses a literal and hands the document back by value. A failed load is reported with EXPECT, as
// an ASSERT macro returns without a value and so can't be used in a function that returns one. The
// caller then goes on with whatever document there is.
pugi::xml_document Parse(const char *xml)
{
    pugi::xml_document doc;
    QString error;
    EXPECT_TRUE(LoadXmlDocument(doc, QByteArray(xml), &error)) << error.toStdString();
    return doc;
}

// Attributes and child elements whose texts each pick one branch of the typed readers:
// hexadecimal, negative, half numeric, too wide for 32 bits, words that are no booleans, a decimal
// comma, and an exponent above the float range. Many cases below depend on these exact texts, so a
// changed value needs its expectations changed with it.
const char *kTyped = R"(<r s="" i="0xFFFFFFFF" neg="-1" junk="12ab" big="9223372036854775807"
    b1="tRuE" b2="2" b3="0" b4="yes" f="0.5" fe="1.5E-6" fbad="1,5" fhuge="1e39">
  <name>abc</name><empty></empty><num>42</num><mixed>a<i>b</i><![CDATA[c]]></mixed>
  <flag>False</flag><ratio>0.25</ratio><hex>$10</hex><ws>  </ws>
</r>)";

TEST(XmlNodeTest, TypedAttributesWithDefaults)
{
    const pugi::xml_document doc = Parse(kTyped);
    const pugi::xml_node r = doc.document_element();
    // An attribute that exists but is empty gives the empty string and not the default. QString
    // compares null and empty as equal, so this doesn't tell which of the two comes back.
    EXPECT_EQ(ReadAttrStr(r, QStringLiteral("s"), QStringLiteral("def")), QString()); // present, empty
    EXPECT_EQ(ReadAttrStr(r, QStringLiteral("none"), QStringLiteral("def")), QStringLiteral("def"));
    EXPECT_EQ(ReadAttrStr(r, QStringLiteral("S"), QStringLiteral("def")), QStringLiteral("def")); // exact names

    // The default 7 equals none of the real values, so a 7 shows that the reader fell back.
    // 0xFFFFFFFF is accepted as 32 bits and wraps to -1, "12ab" is refused whole instead of being
    // read as 12, and 9223372036854775807 doesn't fit an int.
    const struct {
        const char *name;
        int value;
    } ints[] = {{"s", 7}, {"i", -1}, {"neg", -1}, {"junk", 7}, {"big", 7}, {"none", 7}};
    for (const auto &c : ints) {
        EXPECT_EQ(ReadAttrInt(r, QLatin1String(c.name), 7), c.value) << c.name;
    }
    // The text that was too wide for an int above is exactly 2^63 - 1, the largest value the
    // 64-bit reader can return.
    EXPECT_EQ(ReadAttrInt64(r, QStringLiteral("big"), 7), std::numeric_limits<qint64>::max());
    EXPECT_EQ(ReadAttrInt64(r, QStringLiteral("junk"), 7), 7);

    // Where a value is really read, the default is its opposite, so a fallback can't pass for a
    // read. "yes" is listed with both defaults because it is not recognized and must return
    // whichever was given. An empty value falls back too, unlike in the string reader.
    const struct {
        const char *name;
        bool def, value;
    } bools[] = {{"b1", false, true}, {"b2", false, true}, {"b3", true, false},
                 {"b4", true, true},  {"b4", false, false}, {"s", true, true}, {"none", true, true}};
    for (const auto &c : bools) {
        EXPECT_EQ(ReadAttrBool(r, QLatin1String(c.name), c.def), c.value) << c.name;
    }

    EXPECT_EQ(ReadAttrFloat(r, QStringLiteral("f"), 9), 0.5f);
    // The exponent may be written with a capital E.
    EXPECT_EQ(ReadAttrFloat(r, QStringLiteral("fe"), 9), 1.5e-6f);
    EXPECT_EQ(ReadAttrFloat(r, QStringLiteral("fbad"), 9), 9.f); // only "." is a decimal point
    EXPECT_EQ(ReadAttrFloat(r, QStringLiteral("fhuge"), 9), 9.f); // beyond single precision
    EXPECT_EQ(ReadAttrFloat(r, QStringLiteral("none"), 9), 9.f);

    // A null node (a missing child) reads as missing.
    const pugi::xml_node missing = GetChildNode(r, QStringLiteral("nothing"));
    // A null pugi node converts to false, and the readers below accept it. Lookups can therefore
    // be chained without a check after each step.
    EXPECT_FALSE(missing);
    EXPECT_EQ(ReadAttrInt(missing, QStringLiteral("i"), 3), 3);
    EXPECT_EQ(ReadChildStr(missing, QStringLiteral("name"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST(XmlNodeTest, ChildTextsAndMissingChildren)
{
    const pugi::xml_document doc = Parse(kTyped);
    const pugi::xml_node r = doc.document_element();
    EXPECT_EQ(ReadChildStr(r, QStringLiteral("name"), QStringLiteral("d")), QStringLiteral("abc"));
    // An element that is present but empty yields the empty string, while the integer reader below
    // treats the same element as having no number and returns its default.
    EXPECT_EQ(ReadChildStr(r, QStringLiteral("empty"), QStringLiteral("d")), QString());
    EXPECT_EQ(ReadChildStr(r, QStringLiteral("missing"), QStringLiteral("d")), QStringLiteral("d"));
    // The text is joined in document order: "a", then "b" from the nested element, then "c" from
    // the CDATA section.
    EXPECT_EQ(ReadChildStr(r, QStringLiteral("mixed")), QStringLiteral("abc")); // all descendant text
    // pugixml drops text made of blanks alone unless told to keep it, so this holds because the
    // loader asks for such text.
    EXPECT_EQ(ReadChildStr(r, QStringLiteral("ws")), QStringLiteral("  "));
    EXPECT_EQ(ReadChildInt(r, QStringLiteral("num"), 1), 42);
    EXPECT_EQ(ReadChildInt(r, QStringLiteral("empty"), 1), 1);
    // A leading "$" marks hexadecimal, as "0x" does for attributes, so "$10" is 16.
    EXPECT_EQ(ReadChildInt(r, QStringLiteral("hex"), 1), 16);
    EXPECT_EQ(ReadChildInt64(r, QStringLiteral("name"), 5), 5);
    EXPECT_FALSE(ReadChildBool(r, QStringLiteral("flag"), true));
    EXPECT_EQ(ReadChildFloat(r, QStringLiteral("ratio"), 0), 0.25f);
    EXPECT_TRUE(HasChildNode(r, QStringLiteral("num")));
    EXPECT_FALSE(HasChildNode(r, QStringLiteral("Num")));
    EXPECT_FALSE(HasChildNode(r, QStringLiteral("i"))); // an element inside a child is not a child
}

TEST(XmlNodeTest, WritersKeepPlacesAndReplaceContent)
{
    pugi::xml_document doc = Parse(R"(<r a="1" b="2"><c><x/><y/></c><z/></r>)");
    pugi::xml_node r = doc.document_element();
    // An attribute that exists is changed in place and keeps its position before b. New ones are
    // appended in the order of the calls, as the expected string below shows.
    WriteAttrStr(r, QStringLiteral("a"), QStringLiteral("one"));
    WriteAttrBool(r, QStringLiteral("new"), true);
    WriteAttrInt(r, QStringLiteral("n"), -5);
    // Below the 32-bit minimum of -2147483648, so a writer that narrowed the value would show
    // here.
    WriteAttrInt64(r, QStringLiteral("n64"), -9000000000LL);
    // The element c must stay in front of z even though both its children go. The text holds the
    // characters that need escaping, plus a quote, which needs none in element text.
    WriteChildStr(r, QStringLiteral("c"), QStringLiteral("t<&>\"")); // elements replaced by the text
    WriteChildStr(r, QStringLiteral("d"), QStringLiteral("first"));
    WriteChildStr(r, QStringLiteral("d"), QStringLiteral("second")); // no second child
    WriteChildInt(r, QStringLiteral("e"), 3);
    WriteChildBool(r, QStringLiteral("f"), false);
    // The whole element is compared as one string, which checks order, escaping and the
    // capitalized True and False at once.
    EXPECT_EQ(RawXml(r), std::string("<r a=\"one\" b=\"2\" new=\"True\" n=\"-5\" n64=\"-9000000000\">"
                                      "<c>t&lt;&amp;&gt;\"</c><z/><d>second</d><e>3</e><f>False</f></r>"));
    EXPECT_EQ(ReadChildStr(r, QStringLiteral("c")), QStringLiteral("t<&>\""));

    // One half is exact in binary, so its decimal text stays short.
    WriteAttrFloat(r, QStringLiteral("h"), 0.5f);
    EXPECT_EQ(ReadAttrStr(r, QStringLiteral("h")), QStringLiteral("0.5"));
    EXPECT_EQ(ReadAttrFloat(r, QStringLiteral("h"), 0), 0.5f);
    WriteChildFloat(r, QStringLiteral("tenth"), 0.1f);
    // The float nearest to 0.1 is 0.10000000149011612 and is written with 15 significant digits.
    // That is more than the nine a float needs, so reading it back gives the same float.
    EXPECT_EQ(ReadChildStr(r, QStringLiteral("tenth")), QStringLiteral("0.100000001490116"));
    EXPECT_EQ(ReadChildFloat(r, QStringLiteral("tenth"), 0), 0.1f);
    // For a very small number the notation is left open, and what counts is that the value comes
    // back unchanged.
    WriteChildFloat(r, QStringLiteral("tiny"), 2e-7f);
    EXPECT_EQ(ReadChildFloat(r, QStringLiteral("tiny"), 0), 2e-7f);

    // Writing to a null node does nothing and does not crash.
    WriteChildStr(pugi::xml_node(), QStringLiteral("x"), QStringLiteral("y"));
    WriteAttrStr(pugi::xml_node(), QStringLiteral("x"), QStringLiteral("y"));
}

TEST(XmlNodeTest, ClearAndCopyNodes)
{
    // The destination starts with an attribute and a child of its own, so the test can see that a
    // copy replaces both instead of merging them.
    pugi::xml_document doc = Parse(R"(<r><dst keep="no"><old/></dst><src z="1" a="2">t<k><l m="3"/></k></src></r>)");
    pugi::xml_node r = doc.document_element();
    pugi::xml_node dst = GetChildNode(r, QStringLiteral("dst"));
    // The destination keeps its name and its place, and takes over attributes and children in the
    // source's order. The handle dst stays usable because the node itself is not replaced.
    CopyXmlNode(dst, GetChildNode(r, QStringLiteral("src")));
    EXPECT_EQ(RawXml(dst), std::string("<dst z=\"1\" a=\"2\">t<k><l m=\"3\"/></k></dst>"));
    // Deep copy: changing the source leaves the copy alone.
    WriteAttrStr(GetChildNode(r, QStringLiteral("src")), QStringLiteral("z"), QStringLiteral("9"));
    EXPECT_EQ(ReadAttrStr(dst, QStringLiteral("z")), QStringLiteral("1"));

    // The source may lie inside the destination.
    CopyXmlNode(r, GetChildNode(r, QStringLiteral("src")));
    // The source is a child of the node being overwritten, so its content has to be taken before
    // the destination is cleared. The element dst no longer exists after this, and its handle must
    // not be used again.
    EXPECT_EQ(RawXml(r), std::string("<r z=\"9\" a=\"2\">t<k><l m=\"3\"/></k></r>"));

    ClearXmlNode(GetChildNode(r, QStringLiteral("k")));
    // Clearing empties k but leaves the element itself in place, between its neighbours.
    EXPECT_EQ(RawXml(r), std::string("<r z=\"9\" a=\"2\">t<k/></r>"));

    // Across documents.
    pugi::xml_document other = Parse("<o/>");
    // pugixml nodes belong to the document that allocated them, so the content has to be
    // duplicated into the other one. The source keeps its own.
    CopyXmlNode(other.document_element(), r);
    EXPECT_EQ(RawXml(other.document_element()), std::string("<o z=\"9\" a=\"2\">t<k/></o>"));
}

TEST(XmlDocumentTest, DoctypeAndBadDocumentsAreRefusedCleanly)
{
    // Three documents with a DOCTYPE, from entity definitions to a bare one, then an unclosed tag,
    // no content, no element, and two roots. In the first, expanding b would turn one reference
    // into 4 times 10 letters. pugixml by itself accepts a second top-level element, so that
    // refusal is the loader's own rule. The first entry must remain a DOCTYPE case, as it is used
    // again below.
    const char *refused[] = {
        R"(<?xml version="1.0"?><!DOCTYPE r [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;">]><r>&b;</r>)",
        R"(<!DOCTYPE r SYSTEM "file:///etc/passwd"><r/>)",
        R"(<!DOCTYPE r><r/>)",
        "<r><unclosed></r>",
        "",
        "just text",
        "<a/><b/>",
    };
    for (const char *xml : refused) {
        pugi::xml_document doc;
        QString error;
        EXPECT_FALSE(LoadXmlDocument(doc, QByteArray(xml), &error)) << xml;
        EXPECT_FALSE(error.isEmpty()) << xml;
        EXPECT_FALSE(doc.first_child()) << xml; // nothing half-read is left
    }
    pugi::xml_document doc;
    QString error;
    // The return value is not looked at because the loop has checked it. This call is made for its
    // message, which must name the DOCTYPE as the cause.
    LoadXmlDocument(doc, QByteArray(refused[0]), &error);
    EXPECT_TRUE(error.contains(QStringLiteral("DOCTYPE")));

    // Only the predefined entities and character references are expanded.
    doc = Parse("<r a=\"&lt;&#x4E2D;\">&amp;&unknown;</r>");
    EXPECT_EQ(ReadAttrStr(doc.document_element(), QStringLiteral("a")), QString::fromUtf8("<中"));
    // "&amp;" becomes one ampersand, and the undefined entity stays in the text as it was written,
    // ampersand included. Hence two ampersands in a row.
    EXPECT_EQ(XmlNodeText(doc.document_element()), QStringLiteral("&&unknown;"));
}

TEST(XmlDocumentTest, SavesUtf8WithDeclarationAndRoundTrips)
{
    // The source already carries a declaration, so the saved bytes can show whether a second one
    // is put in front of it.
    pugi::xml_document doc = Parse(R"(<?xml version="1.0" encoding="UTF-8"?><brimup version="5.3"><t>  </t></brimup>)");
    pugi::xml_node root = doc.document_element();
    WriteChildStr(root, QStringLiteral("text"), QString::fromUtf8("中文 ä"));
    const QByteArray bytes = SaveXmlDocument(doc);
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<brimup"));
    EXPECT_EQ(bytes.count("<?xml"), 1);
    // Characters outside ASCII are written as UTF-8 bytes and not as numeric character references.
    EXPECT_TRUE(bytes.contains(QString::fromUtf8("中文 ä").toUtf8()));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sub/doc.xml"));
    QString error;
    EXPECT_FALSE(SaveXmlDocumentToFile(doc, file, &error)); // its folder does not exist
    // ASSERT is used because everything below reads the file written here.
    ASSERT_TRUE(SaveXmlDocumentToFile(doc, dir.filePath(QStringLiteral("doc.xml")), &error));
    pugi::xml_document back;
    ASSERT_TRUE(LoadXmlDocumentFromFile(back, dir.filePath(QStringLiteral("doc.xml")), &error));
    EXPECT_EQ(ReadChildStr(back.document_element(), QStringLiteral("text")), QString::fromUtf8("中文 ä"));
    // The blanks survive both directions: the writer adds no layout to them and the loader doesn't
    // drop them.
    EXPECT_EQ(ReadChildStr(back.document_element(), QStringLiteral("t")), QStringLiteral("  "));
    EXPECT_EQ(ReadAttrStr(back.document_element(), QStringLiteral("version")), QStringLiteral("5.3"));
    EXPECT_FALSE(LoadXmlDocumentFromFile(back, dir.filePath(QStringLiteral("none.xml")), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(StringHelperTest, TextEqualsFirstLineAndSplitText)
{
    EXPECT_TRUE(TextEquals(QStringLiteral("Abc"), QStringLiteral("aBC")));
    EXPECT_TRUE(TextEquals(QString(), QString()));
    EXPECT_FALSE(TextEquals(QStringLiteral("abc"), QStringLiteral("abcd")));
    // Without the third argument, letter case is ignored for ASCII letters but not for others, so
    // these two differ until it is passed as true below.
    EXPECT_FALSE(TextEquals(QString::fromUtf8("ä"), QString::fromUtf8("Ä")));
    EXPECT_TRUE(TextEquals(QString::fromUtf8("ä"), QString::fromUtf8("Ä"), true));
    // The cut is made at the line feed, and a carriage return before it stays in the result.
    EXPECT_EQ(FirstLine(QStringLiteral("a\r\nb")), QStringLiteral("a\r"));
    EXPECT_EQ(FirstLine(QStringLiteral("abc")), QStringLiteral("abc"));

    const struct {
        // 1 splits at commas, including the full-width one, and 0 splits into lines. Any comma
        // inside double quotes is kept, and a doubled quote there stands for one quote.
        int mode;
        QString text;
        QStringList items;
    } cases[] = {
        {1, QStringLiteral("a,b"), {QStringLiteral("a"), QStringLiteral("b")}},
        {1, QString::fromUtf8("a，b"), {QStringLiteral("a"), QStringLiteral("b")}},
        {1, QStringLiteral("a b"), {QStringLiteral("a b")}},
        {1, QStringLiteral("\"x,y\",z"), {QStringLiteral("x,y"), QStringLiteral("z")}},
        {1, QStringLiteral("\"say \"\"hi\"\"\""), {QStringLiteral("say \"hi\"")}},
        {1, QStringLiteral("a,"), {QStringLiteral("a"), QString()}},
        {1, QString(), {}},
        {0, QStringLiteral("a\r\nb"), {QStringLiteral("a"), QStringLiteral("b")}},
        {0, QStringLiteral("a\n\nb\n"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {0, QStringLiteral("a\rb\r"), {QStringLiteral("ab")}},
        {0, QStringLiteral("x\n\r"), {QStringLiteral("x"), QString()}},
    };
    // The modes differ at the end of the text. "a," yields a last empty item, while a closing line
    // feed adds none. In line mode carriage returns are removed wherever they stand, so "a\rb\r"
    // is the one line "ab". In "x\n\r" the carriage return begins a second line, which is then
    // empty.
    for (const auto &c : cases) {
        // The old item must disappear in every case, which shows that SplitText replaces the
        // list's content. For empty text the result is an empty list.
        QStringList list = {QStringLiteral("stale")};
        SplitText(list, c.mode, c.text);
        EXPECT_EQ(list, c.items) << c.mode << " " << c.text.toStdString();
    }
    QStringList list;
    // EXPECT_THROW would check the type alone, and the message matters here too. FAIL is reached
    // when nothing was thrown.
    try {
        SplitText(list, 2, QStringLiteral("a"));
        FAIL();
    } catch (const EBrimError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Delimite mode error."));
    }
}

TEST(StringHelperTest, PinyinGuidsAndFileNames)
{
    // Each Chinese character becomes one capital letter, while Latin letters and the blank pass
    // through: two characters give "ZG", and "abc" stays in lower case.
    EXPECT_EQ(GetPinyinInitials(QString::fromUtf8("中国abc 阿")), QStringLiteral("ZGabc A"));
    // The emoji takes two UTF-16 units in a QString, and both must come through unchanged.
    EXPECT_EQ(GetPinyinInitials(QString::fromUtf8("の€😀")), QString::fromUtf8("の€😀")); // kept

    QSet<QString> ids;
    for (int i = 0; i < 50; ++i) {
        const QString g = NewGUIDString();
        // 32 hexadecimal digits and 4 dashes, without braces. The check stops the test here if it
        // fails, so the indexes below stay within the string.
        ASSERT_EQ(g.size(), 36);
        // The groups have 8, 4, 4, 4 and 12 digits, which puts the dashes at 8, 8+1+4 = 13, 18 and
        // 23.
        for (int pos : {8, 13, 18, 23}) {
            ASSERT_EQ(g.at(pos), QLatin1Char('-'));
        }
        ASSERT_EQ(g, g.toUpper());
        ids.insert(g);
    }
    // A set drops duplicates, so 50 entries mean that no two of the strings were equal.
    EXPECT_EQ(ids.size(), 50);

    const struct {
        const char *name;
        // When withDot is true, a dot anywhere makes the name invalid. When it is false, "a.b"
        // passes but a dot at the start or the end is still refused.
        bool withDot, valid;
    } names[] = {{"page 1", false, true}, {"a.b", false, true},  {"a.b", true, false},
                 {".hidden", false, false}, {"end.", false, false}, {"a\\b", false, false},
                 {"a/b", false, false},     {"a:b", false, false}, {"a|b", false, false},
                 {"a\"b", false, false}};
    for (const auto &c : names) {
        EXPECT_EQ(IsValidFileName(QLatin1String(c.name), c.withDot), c.valid) << c.name;
    }
    // The characters are removed and not substituted, so the result is shorter than the input. The
    // dot goes as well, though a name check may allow it.
    EXPECT_EQ(ReplaceInvalidFileChars(QStringLiteral("a/b:c.d*e?f<g>h|i\"j\\k")), QStringLiteral("abcdefghijk"));
    EXPECT_TRUE(IsHttpURL(QStringLiteral("https://x")));
    // The scheme is compared with its case, so a capitalized one is not recognized.
    EXPECT_FALSE(IsHttpURL(QStringLiteral("HTTP://x")));
    EXPECT_EQ(ToWindowsPath(QStringLiteral("a/b/c")), QStringLiteral("a\\b\\c"));
}

TEST(DateHelperTest, PatternsAndIso8601)
{
    const QDateTime t(QDate(2026, 1, 2), QTime(3, 4, 5, 60));
    // A date pattern that holds the time already gets the blank of the empty time part.
    EXPECT_EQ(DateTimeToText(QStringLiteral("MMddyyyyhhmmss"), QString(), t), QStringLiteral("01022026030405 "));
    // At midnight the time part is left out together with its blank, so this result lacks the
    // trailing space of the one above.
    EXPECT_EQ(DateTimeToText(QStringLiteral("MMddyyyyhhmmss"), QString(), QDateTime(t.date(), QTime(0, 0))),
              QStringLiteral("01022026000000"));
    // The same "mm" means the month in the date pattern and the minutes after "hh" in the time
    // pattern: 01 and 04 here.
    EXPECT_EQ(DateTimeToText(QStringLiteral("yyyy/mm/dd"), QStringLiteral("hh:mm:ss.zzz"), t),
              QStringLiteral("2026/01/02 03:04:05.060"));
    EXPECT_EQ(DateTimeToText(QStringLiteral("yyyy-mm-dd"), QStringLiteral("hh:nn"), QDateTime(t.date(), QTime(0, 0))),
              QStringLiteral("2026-01-02")); // midnight: no time
    // With both patterns empty some default format is used. The test doesn't fix which one.
    EXPECT_FALSE(DateTimeToText(QString(), QString(), t).isEmpty());

    // The offset is subtracted: 05:04:05 at +02:00 is 03:04:05 UTC.
    EXPECT_EQ(ISO8601ToDateTime(QStringLiteral("2020-01-02T05:04:05+02:00")),
              QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC));
    const QDateTime utc = ISO8601ToDateTime(QStringLiteral("2020-01-02T03:04:05.250Z"));
    // QDateTime compares instants, whatever their time zone, so the specification needs a check of
    // its own.
    EXPECT_EQ(utc.timeSpec(), Qt::UTC);
    EXPECT_EQ(DateTimeToISO8601(utc), QStringLiteral("2020-01-02T03:04:05.250Z"));
    EXPECT_FALSE(ISO8601ToDateTime(QStringLiteral("yesterday")).isValid());
}

TEST(ImageKindTest, FirstTwoBytes)
{
    QTemporaryDir dir;
    const struct {
        // The kind is decided by the content, as the files get plain numbers for names. A single
        // byte, an empty file, unknown content and, below the loop, a missing file all give 5.
        QByteArray head;
        int kind;
    } cases[] = {{"BM..", 0},          {"\xFF\xD8\xFF", 1}, {"GIF89a", 2}, {QByteArray("\x0A\x05", 2), 3},
                 {"\x89PNG", 4},        {"<svg", 5},         {"B", 5},      {QByteArray(), 5}};
    int i = 0;
    for (const auto &c : cases) {
        const QString f = dir.filePath(QString::number(i++));
        ASSERT_TRUE(WriteFile(f, c.head));
        // A failing case is shown in hexadecimal because several of the heads are not printable.
        EXPECT_EQ(GetImageFileType(f), c.kind) << c.head.toHex().toStdString();
    }
    EXPECT_EQ(GetImageFileType(dir.filePath(QStringLiteral("missing"))), 5);
}

TEST(ResourceTest, KeysMatchWithoutCase)
{
    EXPECT_EQ(ResourceKeyOfPath(QStringLiteral("components/wireframe/alarm")),
              QStringLiteral("components_wireframe_alarm"));
    // A run of slashes or backslashes becomes one underscore, but other characters are replaced
    // one by one. The blank and the opening bracket therefore give two, and the closing bracket
    // the last.
    EXPECT_EQ(ResourceKeyOfPath(QStringLiteral("a//b\\\\c (d)")), QStringLiteral("a_b_c__d_"));
    const QImage img = LoadBitmapFromResource(QStringLiteral("brimtest/wireframe/alarm"));
    // Reading a pixel of a null image would be invalid, so the test ends here if the resource
    // can't be loaded.
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), QSize(2, 2));
    EXPECT_EQ(QColor(img.pixel(0, 0)), QColor(Qt::red));
    // An unknown key has two outcomes: the image loader returns a null image, while the stream
    // getter below throws.
    EXPECT_TRUE(LoadBitmapFromResourceKey(QStringLiteral("no_such_key")).isNull());
    EXPECT_THROW(GetResourceStream(QStringLiteral("no_such_key")), EResourceNotFound);
    EXPECT_EQ(GetResourceStream(QStringLiteral("brimtest_wireframe_alarm.PNG"))->readAll().left(4),
              QByteArray("\x89PNG"));
    // The key index answers the same after a miss, and again after a registration.
    for (int round = 0; round < 2; ++round) {
        EXPECT_THROW(GetResourceStream(QStringLiteral("no_such_key")), EResourceNotFound);
        EXPECT_EQ(GetResourceStream(QStringLiteral("BRIMTEST_Wireframe_Alarm"))->readAll().left(4), QByteArray("\x89PNG"));
        // Announces a change of the registered resources, so the second round checks the lookups
        // after the index had reason to be rebuilt.
        NoteResourcesRegistered();
    }
}

TEST(FormHelperTest, FormsCursorFontsAndSystem)
{
    QWidget main;
    main.resize(120, 80);
    // The solid blue background gives the snapshot a known colour to be checked in its last pixel,
    // at the far corner.
    main.setAutoFillBackground(true);
    QPalette pal = main.palette();
    pal.setColor(QPalette::Window, Qt::blue);
    main.setPalette(pal);
    auto *child = new QWidget(&main);
    EXPECT_EQ(GetParentForm(child), &main);
    // A top-level widget has no form above it, and it is not reported as its own parent.
    EXPECT_EQ(GetParentForm(&main), nullptr);

    const QImage shot = FormToBitmap(&main);
    // The image is measured in device pixels: at a ratio of 2 it would be 240 by 160.
    EXPECT_EQ(shot.size(), QSize(120, 80) * main.devicePixelRatioF());
    EXPECT_EQ(QColor(shot.pixel(shot.width() - 1, shot.height() - 1)), QColor(Qt::blue));
    EXPECT_THROW(FormToBitmap(nullptr), EAssertionFailed);

    SetMainForm(&main);
    main.show();
    // Sets the active window directly, so the result doesn't wait for a window manager.
    QApplication::setActiveWindow(&main);
    EXPECT_EQ(GetActiveForm(), &main);
    QDialog dialog(&main);
    dialog.setModal(true);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    // A modal dialog counts as the active form, in contrast to the plain window activated next.
    EXPECT_EQ(GetActiveForm(), &dialog);
    QWidget tool;
    tool.show();
    QApplication::setActiveWindow(&tool);
    EXPECT_EQ(GetActiveForm(), &main); // a modeless window: the main form
    dialog.hide();
    // The widget lives on the stack, so it is deregistered before it goes out of scope.
    SetMainForm(nullptr);

    SetCursor(QCursor(Qt::WaitCursor));
    SetCursor(QCursor(Qt::IBeamCursor));
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::IBeamCursor);
    SetCursor(QCursor(Qt::ArrowCursor));
    // Qt keeps override cursors on a stack. Two were set and one arrow cursor clears them, so the
    // second must have replaced the first. Had it been pushed, the wait cursor would show again
    // here.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    EXPECT_FALSE(GetDefaultFontFamily().isEmpty());
    EXPECT_GT(GetDefaultFontSize(), 0);
    EXPECT_TRUE(HasCtrl(Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_FALSE(HasCtrl(Qt::AltModifier));
    EXPECT_EQ(DefaultDialogSize(), QSize(500, 200));

    const QStringList lines = GetOSInfo().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 10); // nine lines, each ended by CR LF
    EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("Architecture: ")));
    // The expected platform is fixed, so this test passes on Linux and nowhere else.
    EXPECT_EQ(lines.at(2), QStringLiteral("Platform: Linux"));
    EXPECT_TRUE(lines.at(8).startsWith(QStringLiteral("Service Pack - Minor: ")));
}

} // namespace
