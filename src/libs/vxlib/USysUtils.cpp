/*
 * Loads, edits and saves XML through pugixml, and beside that splits and compares text, formats
 * dates, finds built-in resources and answers questions about windows, cursor, fonts and the
 * operating system. The XML loaders end in one shared check, so a document is either accepted with
 * a single root or left empty with a reason. Typed reads take a node's raw text through an
 * overloaded conversion and fall back to the caller's default; typed writes turn the value into
 * text and share one string writer for attributes and one for child elements. Changing state kept
 * between calls is the resource index, its generation counter and the main-window pointer.
 */
#include "libs/vxlib/USysUtils.h"

#include "talvik/TalvikSystemUtils.h"

#include <QApplication>
#include <QBuffer>
#include <QDebug>
#include <QDirIterator>
#include <QHash>
#include <QMutex>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QSysInfo>
#include <QUuid>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <iconv.h>

// ====================================================================== XML documents

namespace {

// The bytes are a temporary in many calls below: constData() on them is valid until the end of the
// full statement, which is enough because pugixml copies names and values into the document.
QByteArray Utf8(const QString &s)
{
    return s.toUtf8();
}

// Lets pugixml print into a byte array. It borrows the array, which must outlive the writer;
// pugixml hands its output over in chunks, so each one is appended and none replaces the last.
struct ByteArrayWriter : pugi::xml_writer {
    QByteArray *out;
    explicit ByteArrayWriter(QByteArray *o) : out(o) {}
    void write(const void *data, size_t size) override
    {
        out->append(static_cast<const char *>(data), qsizetype(size));
    }
};

// The error pointer is optional in the public functions, so reasons go through here and are
// dropped when the caller gave none.
void SetError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

namespace {

// The DOCTYPE is parsed only to be refused: it is where entity declarations
// live, and pugixml never expands any entity but the five predefined ones and
// character references.
constexpr unsigned XmlParseFlags = pugi::parse_default | pugi::parse_doctype | pugi::parse_ws_pcdata_single;

// Common end of the loaders: turns the parser's result and the tree's top level into one yes or
// no. Each refusal empties the document, so a caller that ignores the result cannot work on a
// half-read or refused tree.
bool CheckLoadedXml(pugi::xml_document &doc, const pugi::xml_parse_result &result, QString *error)
{
    if (!result) {
        SetError(error, QStringLiteral("XML error at offset %1: %2")
                            .arg(qint64(result.offset))
                            .arg(QString::fromUtf8(result.description())));
        // pugixml keeps the nodes it read before the error, so they have to be cleared by hand.
        doc.reset();
        return false;
    }
    int elements = 0;
    // Comments and processing instructions may stand beside the root, so top-level nodes are told
    // apart by type and just the elements are counted.
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_doctype) {
            SetError(error, QStringLiteral("XML documents with a DOCTYPE are not accepted"));
            doc.reset();
            return false;
        }
        elements += n.type() == pugi::node_element ? 1 : 0;
    }
    // The parser itself accepts several top-level elements, so "<a/><b/>" gets this far with a
    // count of 2 and is refused here.
    if (elements != 1) {
        SetError(error, QStringLiteral("XML document must have exactly one root element"));
        doc.reset();
        return false;
    }
    return true;
}

} // namespace

bool LoadXmlDocument(pugi::xml_document &doc, const QByteArray &data, QString *error)
{
    doc.reset();
    return CheckLoadedXml(doc, doc.load_buffer(data.constData(), size_t(data.size()), XmlParseFlags, pugi::encoding_auto),
                          error);
}

// On success the tree's strings are slices of data's own buffer. Changing, reassigning or
// destroying data while doc is in use leaves those strings dangling.
bool LoadXmlDocumentInPlace(pugi::xml_document &doc, QByteArray &data, QString *error)
{
    doc.reset();
    // data() copies shared or borrowed bytes first, so only bytes the caller
    // alone holds are parsed where they lie.
    return CheckLoadedXml(doc, doc.load_buffer_inplace(data.data(), size_t(data.size()), XmlParseFlags, pugi::encoding_auto),
                          error);
}

bool LoadXmlDocumentFromFile(pugi::xml_document &doc, const QString &fileName, QString *error)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        // A failed open empties the document too, so the result is the same as for a failed parse
        // and no earlier content survives.
        doc.reset();
        SetError(error, QStringLiteral("Cannot read %1: %2").arg(fileName, f.errorString()));
        return false;
    }
    return LoadXmlDocument(doc, f.readAll(), error);
}

// Writes the declaration by hand and prints the top-level nodes one by one after it. A declaration
// node already in the tree is skipped, as the output would otherwise hold two; a DOCTYPE is
// dropped because the loaders here would refuse the saved file.
QByteArray SaveXmlDocument(const pugi::xml_document &doc)
{
    QByteArray out("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    ByteArrayWriter writer(&out);
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_declaration || n.type() == pugi::node_doctype)
            continue;
        n.print(writer, "  ", pugi::format_indent, pugi::encoding_utf8);
    }
    return out;
}

QString XmlDocumentText(const pugi::xml_document &doc, bool indent)
{
    QByteArray out;
    ByteArrayWriter writer(&out);
    doc.save(writer, "  ", (indent ? pugi::format_indent : pugi::format_raw) | pugi::format_no_declaration,
             pugi::encoding_utf8);
    return QString::fromUtf8(out);
}

bool SaveXmlDocumentToFile(const pugi::xml_document &doc, const QString &fileName, QString *error)
{
    QString reason;
    // The whole text is built in memory before the file routine is called, and its reason is
    // wrapped together with the file name for the caller.
    if (!WriteFileAtomic(fileName, SaveXmlDocument(doc), &reason)) {
        SetError(error, QStringLiteral("Cannot write %1: %2").arg(fileName, reason));
        return false;
    }
    return true;
}

// ====================================================================== XML node routines

pugi::xml_node GetChildNode(const pugi::xml_node &node, const QString &name)
{
    const QByteArray n = Utf8(name);
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        // The type is checked as well as the name, because a processing instruction also has a
        // name and could otherwise be taken for the element. With several elements of one name the
        // first wins.
        if (c.type() == pugi::node_element && std::strcmp(c.name(), n.constData()) == 0)
            return c;
    }
    return pugi::xml_node();
}

bool HasChildNode(const pugi::xml_node &node, const QString &name)
{
    return bool(GetChildNode(node, name));
}

void ClearXmlNode(pugi::xml_node node)
{
    node.remove_attributes();
    node.remove_children();
}

// Counts the steps up to the document node, starting at 1: the root gives 1, a child of the root
// gives 2. A null node or the document itself also gives 1, since neither has a parent.
unsigned XmlChildDepth(const pugi::xml_node &node)
{
    unsigned depth = 1;
    for (pugi::xml_node n = node; n.parent() && n.parent().type() != pugi::node_document; n = n.parent())
        ++depth;
    return depth;
}

void CopyXmlNode(pugi::xml_node dest, const pugi::xml_node &source)
{
    if (!dest || !source)
        return;
    // Within one document the source may lie inside the destination (which
    // is cleared first), so it is copied aside before.
    pugi::xml_document aside;
    pugi::xml_node from = source;
    // The copy also covers a destination that is the source itself, which the clearing below would
    // otherwise empty before it was read. The helper document must live until both loops are done,
    // because the copied nodes belong to it.
    if (dest.root() == source.root())
        from = aside.append_copy(source);
    ClearXmlNode(dest);
    // Attributes and children are added one by one, rather than by copying the node as a whole, so
    // the destination keeps its own name and its place among its siblings.
    for (pugi::xml_attribute a = from.first_attribute(); a; a = a.next_attribute())
        dest.append_attribute(a.name()).set_value(a.value());
    for (pugi::xml_node c = from.first_child(); c; c = c.next_sibling())
        dest.append_copy(c);
}

namespace {
// Walks the subtree in document order and joins plain text and CDATA; comments and processing
// instructions add nothing. "<a>x<b>y</b>z</a>" gives "xyz". The recursion is as deep as the
// elements are nested.
void AppendText(const pugi::xml_node &node, QByteArray &out)
{
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            out.append(c.value());
        else if (c.type() == pugi::node_element)
            AppendText(c, out);
    }
}

pugi::xml_attribute Attr(const pugi::xml_node &node, const QString &name)
{
    return node.attribute(Utf8(name).constData());
}

// Keeps "missing" apart from "present but empty": the first gives false and leaves text alone, the
// second gives true with an empty text. The string readers depend on this to return a present
// empty value and not the default.
bool AttrText(const pugi::xml_node &node, const QString &name, QString &text)
{
    const pugi::xml_attribute a = Attr(node, name);
    if (!a)
        return false;
    text = QString::fromUtf8(a.value());
    return true;
}

bool ChildText(const pugi::xml_node &node, const QString &name, QString &text)
{
    const pugi::xml_node c = GetChildNode(node, name);
    if (!c)
        return false;
    text = XmlNodeText(c);
    return true;
}

// Parses as double first and then narrows, so a number that a double holds but a float does not
// can be noticed: 1e39 becomes infinity as a float and is refused. value is written on success
// only.
bool ToFloat(const QString &text, float &value)
{
    double d = 0;
    if (!TryStrToFloatInv(text, d))
        return false;
    const float f = static_cast<float>(d);
    if (!std::isfinite(f))
        return false; // beyond the single-precision range
    value = f;
    return true;
}

QString FloatText(float value)
{
    return FloatToStrInv(static_cast<double>(value));
}
} // namespace

QString XmlNodeText(const pugi::xml_node &node)
{
    QByteArray out;
    AppendText(node, out);
    return QString::fromUtf8(out);
}

namespace {
// One overload for each type the readers support; the type of v picks the conversion. As v is a
// non-const reference, an int can never slip into the qint64 version or the other way round, so a
// new type needs its own overload before ReadAttr and ReadChild compile for it.
bool FromText(const QString &t, QString &v)
{
    v = t;
    return true;
}
bool FromText(const QString &t, bool &v)
{
    return TryStrToBool(t, v);
}
bool FromText(const QString &t, int &v)
{
    return TryStrToInt(t, v);
}
bool FromText(const QString &t, qint64 &v)
{
    return TryStrToInt64(t, v);
}
bool FromText(const QString &t, float &v)
{
    return ToFloat(t, v);
}

// Finds the text, converts it into a local value and picks that value only when both steps worked.
// A conversion that fails half-way can thus never leak a partial result; the caller gets
// defaultValue.
template <typename T>
T ReadAttr(const pugi::xml_node &node, const QString &name, const T &defaultValue)
{
    QString t;
    T v{};
    return AttrText(node, name, t) && FromText(t, v) ? v : defaultValue;
}

// The same scheme as ReadAttr, for the text of the first child element with that name. Nested
// elements count too: the text comes from XmlNodeText, so "<n>1<b>2</b></n>" is converted as "12".
template <typename T>
T ReadChild(const pugi::xml_node &node, const QString &name, const T &defaultValue)
{
    QString t;
    T v{};
    return ChildText(node, name, t) && FromText(t, v) ? v : defaultValue;
}
} // namespace

QString ReadAttrStr(const pugi::xml_node &node, const QString &name, const QString &defaultValue)
{
    return ReadAttr(node, name, defaultValue);
}
bool ReadAttrBool(const pugi::xml_node &node, const QString &name, bool defaultValue)
{
    return ReadAttr(node, name, defaultValue);
}
int ReadAttrInt(const pugi::xml_node &node, const QString &name, int defaultValue)
{
    return ReadAttr(node, name, defaultValue);
}
qint64 ReadAttrInt64(const pugi::xml_node &node, const QString &name, qint64 defaultValue)
{
    return ReadAttr(node, name, defaultValue);
}
float ReadAttrFloat(const pugi::xml_node &node, const QString &name, float defaultValue)
{
    return ReadAttr(node, name, defaultValue);
}

QString ReadChildStr(const pugi::xml_node &node, const QString &name, const QString &defaultValue)
{
    return ReadChild(node, name, defaultValue);
}
bool ReadChildBool(const pugi::xml_node &node, const QString &name, bool defaultValue)
{
    return ReadChild(node, name, defaultValue);
}
int ReadChildInt(const pugi::xml_node &node, const QString &name, int defaultValue)
{
    return ReadChild(node, name, defaultValue);
}
qint64 ReadChildInt64(const pugi::xml_node &node, const QString &name, qint64 defaultValue)
{
    return ReadChild(node, name, defaultValue);
}
float ReadChildFloat(const pugi::xml_node &node, const QString &name, float defaultValue)
{
    return ReadChild(node, name, defaultValue);
}

// The other attribute writers end here, so the null-node check and the find-or-append rule exist
// once. Without the look-up first, a second write would add a duplicate attribute and the file
// would no longer be well-formed.
void WriteAttrStr(pugi::xml_node node, const QString &name, const QString &value)
{
    if (!node)
        return;
    const QByteArray n = Utf8(name);
    pugi::xml_attribute a = node.attribute(n.constData());
    if (!a)
        a = node.append_attribute(n.constData());
    a.set_value(Utf8(value).constData());
}

void WriteAttrBool(pugi::xml_node node, const QString &name, bool value)
{
    WriteAttrStr(node, name, BoolToStr(value));
}

void WriteAttrInt(pugi::xml_node node, const QString &name, int value)
{
    // QString::number does not depend on the user's locale, so a file written on one machine reads
    // the same on another.
    WriteAttrStr(node, name, QString::number(value));
}

void WriteAttrInt64(pugi::xml_node node, const QString &name, qint64 value)
{
    WriteAttrStr(node, name, QString::number(value));
}

void WriteAttrFloat(pugi::xml_node node, const QString &name, float value)
{
    WriteAttrStr(node, name, FloatText(value));
}

// The other child writers end here. Only the first element of that name is touched, and its
// attributes stay.
void WriteChildStr(pugi::xml_node node, const QString &name, const QString &value)
{
    if (!node)
        return;
    pugi::xml_node child = GetChildNode(node, name);
    if (!child)
        child = node.append_child(Utf8(name).constData());
    // Removes nested elements along with the old text, so the value read back is exactly the one
    // written. An empty value still leaves the element in place, which reads as a present empty
    // text and not as the default.
    child.remove_children();
    child.append_child(pugi::node_pcdata).set_value(Utf8(value).constData());
}

void WriteChildBool(pugi::xml_node node, const QString &name, bool value)
{
    WriteChildStr(node, name, BoolToStr(value));
}

void WriteChildInt(pugi::xml_node node, const QString &name, int value)
{
    WriteChildStr(node, name, QString::number(value));
}

void WriteChildInt64(pugi::xml_node node, const QString &name, qint64 value)
{
    WriteChildStr(node, name, QString::number(value));
}

void WriteChildFloat(pugi::xml_node node, const QString &name, float value)
{
    WriteChildStr(node, name, FloatText(value));
}

// ====================================================================== strings, paths and names

namespace {
// Folds A to Z by adding 32 to the code ('A' 65 becomes 'a' 97) and leaves other characters as
// they are, so the result is the same under every locale.
QString AsciiLower(const QString &s)
{
    QString out = s;
    for (QChar &c : out) {
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + 32);
    }
    return out;
}
} // namespace

bool TextEquals(const QString &a, const QString &b, bool linguistic)
{
    // Sizes are not compared first on this path, because lower-casing by locale can change a
    // text's length. The plain path can do so, as ASCII folding maps one character to one
    // character.
    if (linguistic) {
        const QLocale locale = QLocale::system();
        return AsciiLower(locale.toLower(a)) == AsciiLower(locale.toLower(b));
    }
    return a.size() == b.size() && AsciiLower(a) == AsciiLower(b);
}

QString FirstLine(const QString &text)
{
    const qsizetype lf = text.indexOf(QLatin1Char('\n'));
    return lf < 0 ? text : text.left(lf);
}

namespace {

// Delimited text with strict delimiting and double quotes: a quoted item
// may hold delimiters, "" inside quotes is one quote.
QStringList SplitDelimited(const QString &text, QChar delimiter)
{
    QStringList items;
    const QChar quote = QLatin1Char('"');
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        QString item;
        if (text.at(i) == quote) {
            ++i;
            // Two quotes in a row add one quote and stay inside the item; a single one ends it. A
            // quote that is never closed takes in the rest of the text.
            while (i < n) {
                if (text.at(i) == quote) {
                    if (i + 1 < n && text.at(i + 1) == quote) {
                        item.append(quote);
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item.append(text.at(i++));
            }
        } else {
            while (i < n && text.at(i) != delimiter)
                item.append(text.at(i++));
        }
        items.append(item);
        // Stepping over a delimiter at the very end would end the loop with the last item lost, so
        // an empty one is added: "a," gives "a" and "". Text directly behind a closing quote has
        // no delimiter before it and starts an item of its own.
        if (i < n && text.at(i) == delimiter) {
            ++i;
            if (i == n)
                items.append(QString());
        }
    }
    return items;
}

} // namespace

void SplitText(QStringList &list, int mode, const QString &text)
{
    // The mode is checked before the list is cleared, so a wrong mode leaves the caller's list as
    // it was.
    if (mode != 0 && mode != 1)
        throw EBrimError(QStringLiteral("Delimite mode error."));
    list.clear();
    if (mode == 1) {
        list = SplitDelimited(text, QLatin1Char(','));
        // A single item means that no unquoted ASCII comma was found, so the text is split again
        // at the full-width one. When both kinds occur, the ASCII comma decides and the full-width
        // ones stay inside the items.
        if (list.size() == 1)
            list = SplitDelimited(text, QChar(0xFF0C));
        return;
    }
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A carriage return is dropped, so CR LF and LF end lines alike and "a\rb" becomes the one
        // line "ab". As the last character it ends the line itself, even an empty one: "a\n\r"
        // gives "a" and "".
        if (c == QLatin1Char('\r')) {
            if (i == text.size() - 1) {
                list.append(line);
                line.clear();
            }
        } else if (c == QLatin1Char('\n')) {
            list.append(line);
            line.clear();
        } else {
            line.append(c);
        }
    }
    // A final line without a line end is kept, while a text that ends in a line feed gets no extra
    // empty line: "a\n" gives one item. Empty lines in the middle stay.
    if (!line.isEmpty())
        list.append(line);
}

namespace {

// A span of GB codes, both ends included, whose characters share one initial letter.
struct PinyinRange {
    int from, to;
    char letter;
};

// The spans ascend and do not overlap, so at most one can match. I, U and V are missing because no
// Mandarin syllable is spelled with them first. Codes outside the spans, such as 53641 to 53688,
// have no letter.
constexpr PinyinRange kPinyinRanges[] = {
    {45217, 45252, 'A'}, {45253, 45760, 'B'}, {45761, 46317, 'C'}, {46318, 46825, 'D'},
    {46826, 47009, 'E'}, {47010, 47296, 'F'}, {47297, 47613, 'G'}, {47614, 48118, 'H'},
    {48119, 49061, 'J'}, {49062, 49323, 'K'}, {49324, 49895, 'L'}, {49896, 50370, 'M'},
    {50371, 50613, 'N'}, {50614, 50621, 'O'}, {50622, 50905, 'P'}, {50906, 51386, 'Q'},
    {51387, 51445, 'R'}, {51446, 52217, 'S'}, {52218, 52697, 'T'}, {52698, 52979, 'W'},
    {52980, 53640, 'X'}, {53689, 54480, 'Y'}, {54481, 55289, 'Z'},
};

// The two-byte GB code of a character, or -1. The table is ordered by the
// GB2312 code, so the encoding is fixed rather than the system's code page.
int GbCode(iconv_t cd, char32_t ch)
{
    const QByteArray utf8 = QString::fromUcs4(&ch, 1).toUtf8();
    char in[8];
    // Eight bytes are enough here: one character takes at most four in UTF-8. The copy is needed
    // because iconv wants a non-const input pointer and moves it forward.
    std::memcpy(in, utf8.constData(), size_t(utf8.size()));
    char out[8];
    char *inp = in;
    char *outp = out;
    size_t inLeft = size_t(utf8.size());
    size_t outLeft = sizeof out;
    // Puts the converter back into its initial state, so what an earlier character left behind
    // cannot affect this one; the caller uses one converter for the whole text.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == size_t(-1) || outp - out != 2)
        return -1;
    // The casts to unsigned char matter: bytes above 127 would be negative where char is signed
    // and spoil the sum. Bytes D6 D0 give 214 * 256 + 208 = 54992, which lies in the Z span.
    return (static_cast<unsigned char>(out[0]) << 8) | static_cast<unsigned char>(out[1]);
}

} // namespace

// Works character by character and puts out one for each one read, so positions in the result
// match positions in the text. Characters without a letter stay as they are, and when no converter
// can be opened the whole text comes back unchanged.
QString GetPinyinInitials(const QString &text)
{
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == iconv_t(-1))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // ASCII has no reading to look up, and half of a surrogate pair is no character of its
        // own, so both are copied straight through.
        if (c.unicode() < 128 || c.isSurrogate()) {
            out.append(c);
            continue;
        }
        const int code = GbCode(cd, c.unicode());
        QChar replaced = c;
        for (const PinyinRange &r : kPinyinRanges) {
            if (code >= r.from && code <= r.to) {
                replaced = QLatin1Char(r.letter);
                break;
            }
        }
        out.append(replaced);
    }
    iconv_close(cd);
    return out;
}

QString NewGUIDString()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString ToWindowsPath(const QString &path)
{
    QString out = path;
    return out.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

bool IsHttpURL(const QString &text)
{
    return text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://"));
}

namespace {
// Each expression is compiled once, on first use, and then shared by later calls. They differ only
// in the dot.
const QRegularExpression &ForbiddenChars(bool withDot)
{
    static const QRegularExpression plain(QStringLiteral("[\\\\/:?*\"<>|]"));
    static const QRegularExpression dotted(QStringLiteral("[\\\\/:?*\"<>|.]"));
    return withDot ? dotted : plain;
}
} // namespace

// Characters are taken out and nothing is put in their place: "a/b.txt" becomes "abtxt". An
// extension therefore has to be added after this call.
QString ReplaceInvalidFileChars(const QString &text, bool /*flag*/)
{
    QString out = text;
    return out.remove(ForbiddenChars(true));
}

// The outer dots are tested apart from the character set, so ".x" and "x." fail even where inner
// dots are allowed. An empty name passes both tests.
bool IsValidFileName(const QString &name, bool withDot)
{
    if (name.startsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char('.')))
        return false;
    return !name.contains(ForbiddenChars(withDot));
}

QString GetPlatformName()
{
    // The web service knows its clients by this name; it is what stored
    // accounts and libraries were made with.
    return QStringLiteral("windows");
}

namespace {

// The classic date pattern letters, case-insensitive.
QString FormatDateTimePattern(const QString &format, const QDateTime &dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    const QLocale locale = QLocale::system();
    QString out;
    bool lastWasHour = false;
    qsizetype i = 0;
    const qsizetype n = format.size();
    // Counts how often the letter at i repeats, without regard to case. It reads i by reference,
    // so it measures from the current place; i itself moves at the end of the loop.
    auto run = [&](QChar c) {
        qsizetype k = i;
        while (k < n && format.at(k).toLower() == c)
            ++k;
        return int(k - i);
    };
    while (i < n) {
        const QChar c = format.at(i).toLower();
        // Quoted text is copied literally up to the same kind of quote, or to the end when none
        // follows. The continue skips the bookkeeping below, so a quoted word between hour and
        // "mm" does not turn the minutes into a month.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype close = format.indexOf(format.at(i), i + 1);
            const qsizetype stop = close < 0 ? n : close;
            out += format.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        int len = 1;
        // One or two letters give a two-digit year, three or more the full one: 2024 is "24" or
        // "2024".
        if (c == QLatin1Char('y')) {
            len = run(c);
            out += len <= 2 ? QString::number(d.year() % 100).rightJustified(2, QLatin1Char('0'))
                            : QString::number(d.year()).rightJustified(4, QLatin1Char('0'));
        } else if (c == QLatin1Char('m')) {
            len = run(c);
            // In "hh:mm" the hour sets the flag, the colon leaves it alone and "mm" becomes
            // minutes; the "m" then clears it, so a later "mm" is a month again. Three or more
            // letters mean a month name even after an hour.
            if (lastWasHour && len <= 2) {
                out += len == 2 ? QString::number(t.minute()).rightJustified(2, QLatin1Char('0'))
                                : QString::number(t.minute());
            } else if (len >= 4) {
                out += locale.monthName(d.month(), QLocale::LongFormat);
            } else if (len == 3) {
                out += locale.monthName(d.month(), QLocale::ShortFormat);
            } else {
                out += len == 2 ? QString::number(d.month()).rightJustified(2, QLatin1Char('0'))
                                : QString::number(d.month());
            }
        } else if (c == QLatin1Char('d')) {
            len = run(c);
            if (len >= 4)
                out += locale.dayName(d.dayOfWeek(), QLocale::LongFormat);
            else if (len == 3)
                out += locale.dayName(d.dayOfWeek(), QLocale::ShortFormat);
            else
                out += len == 2 ? QString::number(d.day()).rightJustified(2, QLatin1Char('0'))
                                : QString::number(d.day());
        } else if (c == QLatin1Char('h') || c == QLatin1Char('n') || c == QLatin1Char('s')) {
            len = run(c);
            const int v = c == QLatin1Char('h') ? t.hour() : c == QLatin1Char('n') ? t.minute() : t.second();
            out += len >= 2 ? QString::number(v).rightJustified(2, QLatin1Char('0')) : QString::number(v);
        } else if (c == QLatin1Char('z')) {
            len = run(c);
            out += len >= 3 ? QString::number(t.msec()).rightJustified(3, QLatin1Char('0'))
                            : QString::number(t.msec());
        } else {
            out += format.at(i); // "/" and ":" stand for themselves here
        }
        if (c.isLetter()) // separators between hour and minutes do not count
            lastWasHour = c == QLatin1Char('h');
        // Moves on by the length of the run, or by the initial 1 for a character that was copied
        // as it is.
        i += len;
    }
    return out;
}

} // namespace

QString DateTimeToText(const QString &dateFormat, const QString &timeFormat, const QDateTime &value)
{
    QString datePart, timePart;
    const bool midnight = value.time() == QTime(0, 0);
    // An empty date format switches both parts to the locale, so a given time format is then
    // ignored.
    if (dateFormat.isEmpty()) {
        const QLocale locale = QLocale::system();
        datePart = locale.toString(value.date(), QLocale::ShortFormat);
        timePart = locale.toString(value.time(), QLocale::LongFormat);
    } else {
        datePart = FormatDateTimePattern(dateFormat, value);
        timePart = FormatDateTimePattern(timeFormat, value);
    }
    // The combined form: the time (after a blank) only when it is not midnight,
    // also when its pattern is empty.
    if (midnight)
        return datePart;
    return datePart + QLatin1Char(' ') + timePart;
}

QDateTime ISO8601ToDateTime(const QString &text)
{
    QDateTime dt = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!dt.isValid())
        return QDateTime();
    // The clock reading is kept and only relabelled: "2024-05-01T10:00:00" becomes 10:00 UTC on
    // any machine. With "+08:00" at the end the offset counts and the result is 02:00 UTC.
    if (dt.timeSpec() == Qt::LocalTime) // no offset given: the text is UTC
        dt = QDateTime(dt.date(), dt.time(), Qt::UTC);
    return dt.toUTC();
}

// The date and time fields are taken as they stand, whatever zone the value carries. A local time
// must be converted with toUTC() first, or its local clock reading gets the UTC mark.
QString DateTimeToISO8601(const QDateTime &value)
{
    return QDateTime(value.date(), value.time(), Qt::UTC).toString(Qt::ISODateWithMs);
}

int GetImageFileType(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return 5;
    const QByteArray head = f.read(2);
    if (head.size() != 2)
        return 5;
    // The first byte is the low one: a file that starts with "BM" (42 4D) gives 0x4D42. The file's
    // extension plays no part, and a file shorter than two bytes counts as unknown.
    const quint16 code = quint16(static_cast<unsigned char>(head[0]))
                         | quint16(static_cast<unsigned char>(head[1]) << 8);
    switch (code) {
    case 0x4D42:
        return 0;
    case 0xD8FF:
        return 1;
    case 0x4947:
        return 2;
    case 0x050A:
        return 3;
    case 0x5089:
        return 4;
    default:
        return 5;
    }
}

// ====================================================================== resources

namespace {
// Keys matched without regard to case, with or without the file's extension;
// the first file in walk order wins. Rebuilt when resources were registered.
struct TResourceKeyIndex
{
    // Guards both fields below. It is held while the index is built as well as while it is read,
    // so two threads cannot fill the map at once.
    QMutex Lock;
    // Starts at -1 while the global counter starts at 0, so the first look-up builds the index.
    int Generation = -1;
    QHash<QString, QString> PathByKey;
};

std::atomic<int> ResourceGeneration{0};

TResourceKeyIndex &ResourceKeyIndex()
{
    static TResourceKeyIndex index;
    return index;
}

// Tries the exact path first, which needs neither lock nor index, and then the lower-cased key.
// The answer is an empty string when nothing matches.
QString FindResource(const QString &name)
{
    const QString direct = QStringLiteral(":/") + name;
    if (QFileInfo(direct).isFile())
        return direct;
    TResourceKeyIndex &index = ResourceKeyIndex();
    QMutexLocker locker(&index.Lock);
    // The counter is read before the walk. Should resources be registered during it, the older
    // number is what gets stored, and the next look-up builds the index again.
    const int generation = ResourceGeneration.load();
    if (index.Generation != generation) {
        index.PathByKey.clear();
        QDirIterator it(QStringLiteral(":/"), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString rel = path.mid(2);
            const qsizetype slash = rel.lastIndexOf(QLatin1Char('/'));
            const qsizetype dot = rel.lastIndexOf(QLatin1Char('.'));
            // "icons/alarm.png" is entered as "icons/alarm.png" and "icons/alarm". A dot before
            // the last slash belongs to a folder name and cuts nothing off. Keys already present
            // are not overwritten, which is what lets the first file win.
            for (const QString &key : {rel.toLower(), (dot > slash ? rel.left(dot) : rel).toLower()})
                if (!index.PathByKey.contains(key))
                    index.PathByKey.insert(key, path);
        }
        index.Generation = generation;
    }
    return index.PathByKey.value(name.toLower());
}
} // namespace

// Only moves the counter on; the rebuild waits for the next look-up that needs the index.
void NoteResourcesRegistered()
{
    ++ResourceGeneration;
}

// The result is never null: a missing name, an empty one and a file that cannot be opened all
// throw. The caller owns the opened stream.
std::unique_ptr<QIODevice> GetResourceStream(const QString &name)
{
    const QString path = name.isEmpty() ? QString() : FindResource(name);
    auto f = std::make_unique<QFile>(path);
    if (path.isEmpty() || !f->open(QIODevice::ReadOnly))
        throw EResourceNotFound(QStringLiteral("Resource %1 not found").arg(name));
    return f;
}

// Turns the exception for a missing resource into a null image; bytes that cannot be decoded end
// the same way. Callers test isNull() and need no try block.
QImage LoadBitmapFromResourceKey(const QString &key)
{
    try {
        const std::unique_ptr<QIODevice> stream = GetResourceStream(key);
        QImage image;
        image.loadFromData(stream->readAll());
        return image;
    } catch (const std::exception &) {
        return QImage();
    }
}

QString ResourceKeyOfPath(const QString &resourcePath)
{
    QString key = resourcePath;
    // Doubled separators go first, so "a//b" becomes "a_b"; replacing single ones first would give
    // "a__b".
    key.replace(QLatin1String("//"), QLatin1String("_"));
    key.replace(QLatin1String("\\\\"), QLatin1String("_"));
    for (const char c : {' ', '(', ')', '\\', '/'})
        key.replace(QLatin1Char(c), QLatin1Char('_'));
    return key;
}

QImage LoadBitmapFromResource(const QString &resourcePath)
{
    return LoadBitmapFromResourceKey(ResourceKeyOfPath(resourcePath));
}

// ====================================================================== forms and platform queries

namespace {
// Not an owner: QPointer turns null by itself when the widget is destroyed, so the functions below
// never see a dangling main window.
QPointer<QWidget> g_mainForm;

// Null when there is no application object or just a console one. The cursor, mouse and font
// functions ask here before they use QGuiApplication.
QGuiApplication *GuiApp()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance());
}
} // namespace

QSize DefaultDialogSize()
{
    return QSize(500, 200);
}

QWidget *GetParentForm(QWidget *control)
{
    // The search starts at the parent, so a control that is itself a window gets the window above
    // it and not itself.
    for (QWidget *w = control ? control->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (w->isWindow())
            return w;
    }
    return nullptr;
}

namespace {
// Direct children only, in the order of Qt's child list. Raising or lowering a widget moves it in
// that list, which is why a position in it can serve as stacking order.
QList<QWidget *> ChildWidgetsOf(const QWidget *parent)
{
    return parent ? parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly) : QList<QWidget *>();
}
} // namespace

int ChildIndexOf(const QWidget *control)
{
    return control ? int(ChildWidgetsOf(control->parentWidget()).indexOf(const_cast<QWidget *>(control))) : -1;
}

void MoveToChildIndex(QWidget *control, int index)
{
    if (!control || !control->parentWidget())
        return;
    QList<QWidget *> others = ChildWidgetsOf(control->parentWidget());
    // The control is taken out first, so index counts the others. With A B C D, moving A to 2
    // leaves B C D, puts A under D and gives B C A D.
    others.removeAll(control);
    if (index >= others.size())
        control->raise();
    else
        control->stackUnder(others.at(std::max(0, index)));
}

void SetMainForm(QWidget *form)
{
    g_mainForm = form;
}

QWidget *GetMainForm()
{
    return g_mainForm.data();
}

QWidget *GetActiveForm()
{
    // Active and modal windows are known to QApplication alone; without it there are no widgets to
    // ask about.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    QWidget *active = QApplication::activeWindow();
    if (!active) {
        // A window of ours that just closed leaves none active until the
        // window system hands activation back, yet the program keeps the
        // window system's focus (another program taking over clears it).
        const bool handingBack =
            QGuiApplication::applicationState() == Qt::ApplicationActive && !QGuiApplication::focusWindow();
        if (!handingBack)
            return nullptr;
        // An open modal dialog comes before the main window, since it blocks input to that window.
        if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible())
            return modal;
        return g_mainForm && g_mainForm->isVisible() ? g_mainForm.data() : nullptr;
    }
    // A modal window answers for itself, so a new dialog gets it as parent; for any other active
    // window the main one stands in.
    if (active->isModal() || QApplication::activeModalWidget() == active)
        return active;
    return g_mainForm ? g_mainForm.data() : active;
}

QImage FormToBitmap(QWidget *form)
{
    AssertTrue(form != nullptr, QStringLiteral("FormToBitmap: no form"));
    const qreal scale = form->devicePixelRatioF() > 0 ? form->devicePixelRatioF() : 1.0;
    // The image is sized in device pixels: a 300 x 200 form at scale 1.5 gives 450 x 300. The
    // ratio set below lets render() go on painting in the form's own units.
    const QSize size(int(RoundHalfEven(form->width() * scale)), int(RoundHalfEven(form->height() * scale)));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    // A new QImage holds undefined pixels. The form is rendered without its window background, so
    // places that nothing paints stay transparent.
    image.fill(Qt::transparent);
    form->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

void SetCursor(const QCursor &cursor)
{
    if (!GuiApp())
        throw EBrimError(QStringLiteral("Can not support the CursorService."));
    // Qt keeps override cursors on a stack. An arrow empties it completely, also of entries pushed
    // elsewhere; any other shape replaces the top entry if there is one, so repeated calls do not
    // pile up and one arrow undoes them.
    if (cursor.shape() == Qt::ArrowCursor) {
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    } else if (QGuiApplication::overrideCursor()) {
        QGuiApplication::changeOverrideCursor(cursor);
    } else {
        QGuiApplication::setOverrideCursor(cursor);
    }
}

QPointF GetMousePos()
{
    if (!GuiApp())
        throw EBrimError(QStringLiteral("Can not support the MouseService."));
    return QPointF(QCursor::pos());
}

QString GetDefaultFontFamily()
{
    if (!GuiApp())
        throw EBrimError(QStringLiteral("Can not support the SystemFontService."));
    return QGuiApplication::font().family();
}

double GetDefaultFontSize()
{
    if (!GuiApp())
        return 12;
    const QFont f = QGuiApplication::font();
    // A font sized in pixels reports -1 points, so 12 stands in, as it does without a GUI
    // application.
    return f.pointSizeF() > 0 ? f.pointSizeF() : 12;
}

bool HasCtrl(Qt::KeyboardModifiers shift)
{
    // On macOS Qt reports the Command key as ControlModifier by default, so this follows the
    // platform's usual shortcut key.
    return shift.testFlag(Qt::ControlModifier);
}

QString GetOSInfo()
{
    const QString crlf = QStringLiteral("\r\n");
    const QString cpu = QSysInfo::currentCpuArchitecture();
    QString arch;
    if (cpu == QLatin1String("x86_64"))
        arch = QStringLiteral("IntelX64");
    else if (cpu == QLatin1String("i386"))
        arch = QStringLiteral("IntelX86");
    else
        arch = QStringLiteral("UNKNOWN OS architecture");
    QString platform = QStringLiteral("UNKNOWN OS Platform");
    if (QSysInfo::kernelType() == QLatin1String("linux"))
        platform = QStringLiteral("Linux");
    else if (QSysInfo::kernelType() == QLatin1String("darwin"))
        platform = QStringLiteral("MacOS");
    else if (QSysInfo::kernelType() == QLatin1String("winnt"))
        platform = QStringLiteral("Windows");
    // Kernel version "6.1.0-18-amd64": major, minor, then the build.
    const QStringList parts = QSysInfo::kernelVersion().split(QRegularExpression(QStringLiteral("[.-]")));
    // For the example above the parts are 6, 1, 0, 18 and amd64, so Major is 6, Minor 1 and Build
    // 0. A shorter version string gets "0" for each part it lacks.
    auto part = [&](int i) { return i < parts.size() ? parts.at(i) : QStringLiteral("0"); };
    QString out;
    out += QSysInfo::prettyProductName() + crlf;
    out += QStringLiteral("Architecture: ") + arch + crlf;
    out += QStringLiteral("Platform: ") + platform + crlf;
    out += QStringLiteral("Build: ") + part(2) + crlf;
    out += QStringLiteral("Major: ") + part(0) + crlf;
    out += QStringLiteral("Minor: ") + part(1) + crlf;
    out += QStringLiteral("Name: ") + QSysInfo::productType() + QLatin1Char(' ') + QSysInfo::productVersion() + crlf;
    out += QStringLiteral("Service Pack - Major: 0") + crlf;
    out += QStringLiteral("Service Pack - Minor: 0") + crlf;
    return out;
}

void LogVariant(const QVariant &value)
{
    // noquote() keeps qDebug from putting quotes around the text and escaping characters in it.
    qDebug().noquote() << VarToStrInv(value);
}

void LogRect(const QRectF &rect)
{
    // The last two numbers are width and height, not the right and bottom edges.
    qDebug().noquote() << QString::asprintf("rect: (%f , %f , %f , %f)", rect.left(), rect.top(),
                                            rect.width(), rect.height());
}

void LogValues(const QVariantList &values)
{
    QStringList parts;
    for (const QVariant &v : values)
        parts.append(VarToStrInv(v));
    qDebug().noquote() << parts.join(QStringLiteral(" , "));
}
