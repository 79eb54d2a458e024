/*
 * Checks a key=value property list and an in-memory ini file by feeding them exact bytes and
 * comparing both the values read and the bytes written back. LoadBytes and SaveBytes pass the data
 * through a QBuffer, so most tests need no disk, and line endings and byte-order marks can be
 * compared literally. The two formats differ on purpose in the checks: property names are
 * case-sensitive, whereas ini sections and keys ignore case until SetCaseSensitive is called.
 */
#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikFileReader.h"
#include "talvik/TalvikMemIniFile.h"

#include <QBuffer>
#include <QTemporaryDir>

namespace {

// Both file kinds load from and save to a stream.
template <class TFile>
void LoadBytes(TFile &file, const QByteArray &bytes)
{
    QBuffer b;
    // The data has to be set before opening, as QBuffer refuses setData while it is open.
    b.setData(bytes);
    b.open(QIODevice::ReadOnly);
    file.LoadFromStream(b);
}

// Returns the raw bytes, so callers also check line ends, section spacing and marks. The returned
// array shares or copies the data and outlives the buffer.
template <class TFile>
QByteArray SaveBytes(TFile &file)
{
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    file.SaveToStream(b);
    return b.data();
}

TEST(Properties, ReadsLinesAsTheFormatSays)
{
    struct Case { const char *what; QByteArray text; QString name; QString expected; };
    // A default that no case uses as a value, so a name that wasn't stored can be told from one
    // with an empty value.
    const QString absent = QStringLiteral("<absent>");
    // The UTF-16 text gives its length of 8 explicitly, because its zero bytes would otherwise end
    // the string early. Several cases have no final line break, so the last line must be read
    // without one.
    const Case cases[] = {
        {"UTF-8 BOM before the first key", "\xEF\xBB\xBFlangKey=en-US\r\n", "langKey", "en-US"},
        {"UTF-16LE BOM", QByteArray("\xFF\xFEk\0=\0v\0", 8), "k", "v"},
        {"blanks around name and value", "  name \t=  some value \r\n", "name", "some value"},
        {"only the first = splits", "k=a=b", "k", "a=b"},
        {"no escapes", "p=C:\\x \"q\"", "p", "C:\\x \"q\""},
        {"comment in column one", ";c=1\n", ";c", absent},
        {"indented ; is no comment", "  ;d=1\n", ";d", "1"},
        {"line without =", "lonely\n", "lonely", absent},
        {"empty name", "=x\n", "", absent},
        {"later key wins", "k=1\nother=2\nk=3\n", "k", "3"},
        {"names are case-sensitive", "Key=1\n", "key", absent},
        {"carriage returns alone", "a=1\rb=2\r", "b", "2"},
        {"UTF-8 without BOM", "t=\xE4\xB8\xAD", "t", QStringLiteral("中")},
    };
    for (const Case &c : cases) {
        // A new object for each case, since loading adds to the existing content.
        TProperties p;
        LoadBytes(p, c.text);
        EXPECT_EQ(p.GetProperty(c.name, absent), c.expected) << c.what;
    }
}

TEST(Properties, SaveKeepsFirstPositionsAndAppendsNewNames)
{
    TProperties p;
    // The literal is split after the mark because the a that follows is a hex digit and would be
    // read as part of the \xBF escape. The repeated name collapses into one entry, hence a count
    // of 2.
    LoadBytes(p, "\xEF\xBB\xBF" "a=1\r\nb=2\r\na=0\r\n");
    ASSERT_EQ(p.Count(), 2);
    p.SetProperty(QStringLiteral("c"), QStringLiteral("3"));
    p.SetProperty(QStringLiteral("a"), QStringLiteral("9"));
    // a keeps its first position although it was set last, and the new name c goes to the end.
    EXPECT_EQ(SaveBytes(p), QByteArray("a=9\r\nb=2\r\nc=3\r\n")); // no byte-order mark
    p.RemoveProperty(QStringLiteral("b"));
    // Removing an unknown name does nothing.
    p.RemoveProperty(QStringLiteral("missing"));
    EXPECT_EQ(SaveBytes(p), QByteArray("a=9\r\nc=3\r\n"));

    // Loading merges into what is there.
    LoadBytes(p, "d=4");
    EXPECT_EQ(p.Count(), 3);

    QTemporaryDir tmp;
    const QString file = tmp.path() + QStringLiteral("/language.property");
    p.SaveToFile(file);
    TProperties q;
    q.LoadFromFile(file);
    EXPECT_EQ(q.GetProperty(QStringLiteral("d")), QStringLiteral("4"));
    EXPECT_THROW(q.LoadFromFile(tmp.path() + QStringLiteral("/none.property")), EInOutError);
}

TEST(MemIniFile, ParsesSectionsAndSavesThemBack)
{
    TMemoryIniFile ini;
    // Covers a line before the first section, which is dropped, an indented comment, a line
    // without =, an empty section and a second section that differs only in case. Lookups find the
    // first of the two.
    LoadBytes(ini, "dropped=1\r\n[Messages]\r\n ; note\r\n  Key1 = one \r\nplain line\r\n\r\n[Empty]\r\n"
                 "[messages]\r\nKey1=second section\r\n");
    EXPECT_EQ(ini.ReadString(QStringLiteral("MESSAGES"), QStringLiteral("key1"), QString()), QStringLiteral("one"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Messages"), QStringLiteral("none"), QStringLiteral("def")), QStringLiteral("def"));
    // A section without entries doesn't count as existing, yet it is kept and written back below.
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("Empty")));
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("Messages")));
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("messages"), QStringLiteral("KEY1")));

    QStringList values;
    ini.ReadSectionValues(QStringLiteral("Messages"), values);
    // Blanks around the name and value are gone, the comment and the empty line are left out, and
    // the line without = is passed on as it is.
    EXPECT_EQ(values, QStringList({QStringLiteral("Key1=one"), QStringLiteral("plain line")}));

    // The entry is found regardless of case, and the saved name then takes the spelling given
    // here: Key1 becomes KEY1.
    ini.WriteString(QStringLiteral("Messages"), QStringLiteral("KEY1"), QStringLiteral("uno"));
    ini.WriteString(QStringLiteral("New"), QStringLiteral("k"), QStringLiteral("v"));
    ini.DeleteKey(QStringLiteral("Messages"), QStringLiteral("nothing"));
    // Each section is followed by an empty line, and the new section comes last. The comment from
    // the input isn't written.
    EXPECT_EQ(SaveBytes(ini), QByteArray("[Messages]\r\nKEY1=uno\r\nplain line\r\n\r\n[Empty]\r\n\r\n"
                                       "[messages]\r\nKey1=second section\r\n\r\n[New]\r\nk=v\r\n\r\n"));
    ini.EraseSection(QStringLiteral("messages")); // the first of the two
    EXPECT_EQ(ini.ReadString(QStringLiteral("Messages"), QStringLiteral("Key1"), QString()), QStringLiteral("second section"));

    // From here on the stored Key1 no longer matches key1, so the default is returned.
    ini.SetCaseSensitive(true);
    EXPECT_EQ(ini.ReadString(QStringLiteral("messages"), QStringLiteral("key1"), QStringLiteral("-")), QStringLiteral("-"));
}

TEST(MemIniFile, TypedValuesFallBackToTheDefault)
{
    TMemoryIniFile ini;
    LoadBytes(ini, "[S]\nhex=0x1F\nHEX=0X1f\nshort=0x\nnum=-12\nword=true\none=1\nzero=0\n"
                 "f=1.5\nfcomma=1,5\ncolour=0xFF112233\n");
    const QString s = QStringLiteral("S");
    struct IntCase { const char *key; int expected; };
    // A bare 0x has no digits and falls back to the default, as do a word and an unknown key.
    // 0xFF112233 doesn't fit a positive int but is still accepted: its 32 bits are kept, giving
    // -15654349.
    for (const IntCase &c : {IntCase{"hex", 31}, IntCase{"short", -1}, IntCase{"num", -12},
                             IntCase{"word", -1}, IntCase{"missing", -1}, IntCase{"colour", int(0xFF112233)}})
        EXPECT_EQ(ini.ReadInteger(s, QString::fromLatin1(c.key), -1), c.expected) << c.key;
    // Booleans are read as numbers, so the word true isn't recognised and the default applies. The
    // checks for 1 and 0 pass the opposite default to prove that the stored value was used.
    EXPECT_FALSE(ini.ReadBool(s, QStringLiteral("word"), false));
    EXPECT_TRUE(ini.ReadBool(s, QStringLiteral("one"), false));
    EXPECT_FALSE(ini.ReadBool(s, QStringLiteral("zero"), true));
    // "." whatever the locale (the tests run with "," as decimal separator).
    EXPECT_DOUBLE_EQ(ini.ReadFloat(s, QStringLiteral("f"), 0), 1.5);
    // A decimal comma makes the text unreadable as a number, so the default 7 comes back, not 1 or
    // 1.5.
    EXPECT_DOUBLE_EQ(ini.ReadFloat(s, QStringLiteral("fcomma"), 7), 7);
    ini.WriteFloat(s, QStringLiteral("w"), 0.25);
    EXPECT_EQ(ini.ReadString(s, QStringLiteral("w"), QString()), QStringLiteral("0.25"));
    ini.WriteBool(s, QStringLiteral("b"), true);
    EXPECT_EQ(ini.ReadString(s, QStringLiteral("b"), QString()), QStringLiteral("1"));
    const QTime t(13, 45, 10);
    ini.WriteTime(s, QStringLiteral("t"), t);
    EXPECT_EQ(ini.ReadTime(s, QStringLiteral("t"), QTime()), t);
    // The key holds a word that is no time, so the default is returned.
    EXPECT_EQ(ini.ReadTime(s, QStringLiteral("word"), QTime(1, 2)), QTime(1, 2));
}

TEST(MemIniFile, EncodingsAndByteOrderMarks)
{
    TMemoryIniFile utf16(QStringConverter::Utf16LE);
    utf16.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("中"));
    const QByteArray saved = SaveBytes(utf16);
    EXPECT_TRUE(saved.startsWith("\xFF\xFE"));
    // Again an explicit length because of the zero bytes: the 8 bytes are two CR LF pairs in
    // UTF-16LE.
    EXPECT_TRUE(saved.endsWith(QByteArray("\r\0\n\0\r\0\n\0", 8))); // the section's empty line

    TMemoryIniFile reread; // no encoding: the mark decides
    LoadBytes(reread, saved);
    EXPECT_EQ(reread.ReadString(QStringLiteral("A"), QStringLiteral("k"), QString()), QStringLiteral("中"));
    EXPECT_EQ(reread.Encoding(), QStringConverter::Utf16LE);

    TMemoryIniFile utf8;
    LoadBytes(utf8, "\xEF\xBB\xBF[A]\nk=v\n");
    // A mark found on loading is remembered and written again; the file loaded without one below
    // is saved without one.
    EXPECT_TRUE(SaveBytes(utf8).startsWith("\xEF\xBB\xBF[A]"));
    TMemoryIniFile plain;
    LoadBytes(plain, "[A]\nk=\xE4\xB8\xAD\n");
    EXPECT_EQ(SaveBytes(plain), QByteArray("[A]\r\nk=\xE4\xB8\xAD\r\n\r\n"));

    QTemporaryDir tmp;
    const QString file = tmp.path() + QStringLiteral("/lang.ini");
    utf16.SaveToFile(file);
    TMemoryIniFile fromFile;
    fromFile.LoadFromFile(file);
    EXPECT_EQ(fromFile.ReadString(QStringLiteral("a"), QStringLiteral("K"), QString()), QStringLiteral("中"));
    EXPECT_THROW(fromFile.LoadFromFile(tmp.path() + QStringLiteral("/none.ini")), EInOutError);
}

TEST(MemIniFile, SectionListing)
{
    TMemoryIniFile ini;
    ini.SetStrings({QStringLiteral("[A]"), QStringLiteral("[A\\B]"), QStringLiteral("[A\\B\\C]"),
                    QStringLiteral("[a\\D]"), QStringLiteral("[X]")});
    QStringList list;
    // Lists the sections directly below A with the prefix removed. The prefix ignores case, so
    // [a\D] yields D, while the deeper A\B\C is listed only when the last argument is true.
    ini.ReadSubSections(QStringLiteral("A"), list);
    EXPECT_EQ(list, QStringList({QStringLiteral("B"), QStringLiteral("D")}));
    ini.ReadSubSections(QStringLiteral("A"), list, true);
    // The list is replaced on each call, so B and D from the call before don't appear twice.
    EXPECT_EQ(list, QStringList({QStringLiteral("B"), QStringLiteral("B\\C"), QStringLiteral("D")}));
    // With a prefix this overload returns full names and includes the section itself, unlike
    // ReadSubSections. Without one it lists all five sections, even though they are empty.
    ini.ReadSections(QStringLiteral("A\\B"), list);
    EXPECT_EQ(list, QStringList({QStringLiteral("A\\B"), QStringLiteral("A\\B\\C")}));
    ini.ReadSections(list);
    EXPECT_EQ(list.size(), 5);
}

} // namespace
