// make_icon_libs: writes the program's icon library files (".bki2") from
// free icon fonts. Each glyph becomes one SVG outline (icon-font libraries)
// or one PNG picture (bitmap libraries); the index names the glyph's group
// (from an authored keyword table over its name) and its search keywords.
// The fonts are copied beside the libraries for the program to register.
//
//   make_icon_libs --out LIBS_DIR --data DIR --font KEY=TTF,META ... --licence KEY=FILE ...
#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTextStream>

#include <pugixml.hpp>
#include <zip.h>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

// Ends the run from any depth: main catches the exception, prints the text and returns 1. Being
// noreturn, it lets callers go on without a return value of their own.
[[noreturn]] void Fail(const QString &AText)
{
    throw std::runtime_error(AText.toStdString());
}

// The file is opened without text translation, so carriage returns stay in the data and the line
// readers have to trim them.
QByteArray ReadAll(const QString &APath)
{
    QFile file(APath);
    if (!file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("cannot read %1").arg(APath));
    return file.readAll();
}

// ---------------------------------------------------------------- glyph metadata

struct Glyph
{
    QString Name;        // the primary name ("arrow-left")
    uint Code = 0;       // the code point
    QStringList Aliases; // further names of the same code point
    QStringList Filters; // the font's own search words
    QStringList Categories;
    QString Group;       // filled from the keyword table
};

// Adds a name for a code point: the first name is primary, later ones aliases.
void AddGlyphName(std::vector<Glyph> &AGlyphs, QHash<uint, int> &AIndex, uint ACode, const QString &AName)
{
    // Code 0 is also what toUInt gives for a number it cannot convert, so such entries are dropped
    // here for the CSS and SCSS readers alike.
    if (ACode == 0 || AName.isEmpty())
        return;
    // The index holds positions in the vector, not pointers, because push_back may move the
    // glyphs. The comparison with the primary name keeps a repeated selector from becoming an
    // alias of itself.
    if (auto it = AIndex.constFind(ACode); it != AIndex.constEnd()) {
        Glyph &g = AGlyphs[*it];
        if (g.Name != AName && !g.Aliases.contains(AName))
            g.Aliases << AName;
        return;
    }
    // The position is taken before push_back, while the size still equals the place the new glyph
    // will get.
    AIndex.insert(ACode, int(AGlyphs.size()));
    AGlyphs.push_back(Glyph{AName, ACode, {}, {}, {}, {}});
}

// ".PREFIX-name:before { content: "\f101"; }" rules, several selectors per rule.
std::vector<Glyph> ReadCssNames(const QString &APath, const QString &APrefix)
{
    const QString text = QString::fromUtf8(ReadAll(APath));
    const QRegularExpression selector(QStringLiteral("\\.%1-([a-z0-9-]+):before").arg(QRegularExpression::escape(APrefix)));
    const QRegularExpression content(QStringLiteral("content:\\s*\"\\\\([0-9a-fA-F]+)\""));
    std::vector<Glyph> glyphs;
    QHash<uint, int> index;
    // Cutting at each closing brace leaves one rule per piece, so a code and all its selectors are
    // found together. A rule naming a and b with content "\f101" gives glyph 0xF101, primary name
    // a and alias b; pieces without a content code are passed over.
    for (const QString &rule : text.split(QLatin1Char('}'))) {
        const QRegularExpressionMatch code = content.match(rule);
        if (!code.hasMatch())
            continue;
        const uint cp = code.captured(1).toUInt(nullptr, 16);
        auto it = selector.globalMatch(rule);
        while (it.hasNext())
            AddGlyphName(glyphs, index, cp, it.next().captured(1));
    }
    return glyphs;
}

// A SCSS map of "name": hexadecimal code point.
std::vector<Glyph> ReadScssMap(const QString &APath)
{
    const QString text = QString::fromUtf8(ReadAll(APath));
    // An entry must end with a comma or a closing bracket, so "arrow_left": f101, is read as name
    // arrow_left and code 0xF101. When two names share a code, the one earlier in the file becomes
    // primary.
    const QRegularExpression entry(QStringLiteral("\"([a-z0-9_]+)\":\\s*([0-9a-fA-F]+)\\s*[,)]"));
    std::vector<Glyph> glyphs;
    QHash<uint, int> index;
    auto it = entry.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        AddGlyphName(glyphs, index, m.captured(2).toUInt(nullptr, 16), m.captured(1));
    }
    return glyphs;
}

// The icon list of the font's YAML file: id, unicode, aliases, filter, categories.
std::vector<Glyph> ReadIconsYaml(const QString &APath)
{
    const QStringList lines = QString::fromUtf8(ReadAll(APath)).split(QLatin1Char('\n'));
    std::vector<Glyph> glyphs;
    QHash<uint, int> index;
    Glyph current;
    // Points at the list of the current glyph that the following "- value" lines belong to, or is
    // null when they are to be ignored.
    QStringList *list = nullptr;
    // Stores the finished glyph and starts an empty one. A glyph without a name or code is
    // dropped, and so is one whose code was already seen: here, unlike in AddGlyphName, its name
    // does not become an alias.
    auto flush = [&] {
        if (current.Code && !current.Name.isEmpty() && !index.contains(current.Code)) {
            index.insert(current.Code, int(glyphs.size()));
            glyphs.push_back(current);
        }
        current = Glyph();
        list = nullptr;
    };
    // Fields are tried before plain items, since "- name: x" would fit both patterns. The first
    // group is filled only when the line has a dash, which marks the start of a list element.
    const QRegularExpression field(QStringLiteral("^\\s*(-\\s+)?([a-z]+):\\s*(.*)$"));
    const QRegularExpression item(QStringLiteral("^\\s*-\\s+(.+)$"));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed().isEmpty() ? QString() : raw;
        if (line.isEmpty())
            continue;
        const QRegularExpressionMatch f = field.match(line);
        if (f.hasMatch()) {
            const QString key = f.captured(2);
            const QString value = f.captured(3).trimmed();
            // Only a "name" field with a dash opens a new icon, so the previous one is stored
            // before any field of the new one is read. The value itself is not used; the glyph's
            // name comes from "id".
            if (!f.captured(1).isEmpty() && key == QLatin1String("name"))
                flush();
            // Any field ends the list before it. Items under a key not handled below are thus
            // ignored instead of joining the previous list.
            list = nullptr;
            if (key == QLatin1String("id"))
                current.Name = value;
            else if (key == QLatin1String("unicode"))
                current.Code = value.toUInt(nullptr, 16);
            else if (key == QLatin1String("filter"))
                list = &current.Filters;
            else if (key == QLatin1String("aliases"))
                list = &current.Aliases;
            else if (key == QLatin1String("categories"))
                list = &current.Categories;
            continue;
        }
        const QRegularExpressionMatch i = item.match(line);
        if (i.hasMatch() && list)
            *list << i.captured(1).trimmed();
    }
    // No further "- name:" line follows the last icon, so it is stored here.
    flush();
    return glyphs;
}

// ---------------------------------------------------------------- groups and keywords

struct GroupDef
{
    QString ID;
    int Priority = 0;
    QString LangKey;
};

// One rule gives its group to a glyph when any one of its words matches.
struct GroupRule
{
    QString Group;
    QStringList Words; // single words, or several joined by "-"
};

// The pair ends up in the zhCN and zhSpell search keys of the index.
struct WordText
{
    QString Chinese;
    QString Pinyin;
};

// Filled once by ReadTables and only read afterwards. The order of Rules is the order of the file
// and decides between rules that both match.
struct Tables
{
    std::vector<GroupDef> Groups;
    std::vector<GroupRule> Rules;
    QHash<QString, WordText> Words;
};

// Trimming also removes carriage returns. A "#" starts a comment only at the beginning of a line;
// further on it is data.
QStringList DataLines(const QString &APath)
{
    QStringList out;
    for (const QString &line : QString::fromUtf8(ReadAll(APath)).split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (!t.isEmpty() && !t.startsWith(QLatin1Char('#')))
            out << t;
    }
    return out;
}

// Reads "group|ID|priority|langKey" and "rule|ID|words" lines from groups.txt, and three-field
// lines from words.txt. A line with another field count ends the run, so a typing error cannot
// silently drop a rule.
Tables ReadTables(const QString &ADataDir)
{
    Tables t;
    for (const QString &line : DataLines(ADataDir + QStringLiteral("/groups.txt"))) {
        const QStringList f = line.split(QLatin1Char('|'));
        if (f.value(0) == QLatin1String("group") && f.size() == 4)
            t.Groups.push_back({f[1], f[2].toInt(), f[3]});
        else if (f.value(0) == QLatin1String("rule") && f.size() == 3) {
            GroupRule rule{f[1], {}};
            // Spaces separate the words, so a phrase is written with underscores: "arrow_left
            // user" becomes the two words "arrow-left" and "user". Lower case is needed because
            // names are compared in lower case.
            for (QString w : f[2].split(QLatin1Char(' '), Qt::SkipEmptyParts))
                rule.Words << w.replace(QLatin1Char('_'), QLatin1Char('-')).toLower();
            t.Rules.push_back(rule);
        } else
            Fail(QStringLiteral("groups.txt: bad line: %1").arg(line));
    }
    // Checked only after the whole file is read, so a rule may stand before the group it names.
    for (const GroupRule &r : t.Rules)
        if (std::none_of(t.Groups.begin(), t.Groups.end(), [&](const GroupDef &g) { return g.ID == r.Group; }))
            Fail(QStringLiteral("groups.txt: rule for an undeclared group %1").arg(r.Group));
    for (const QString &line : DataLines(ADataDir + QStringLiteral("/words.txt"))) {
        const QStringList f = line.split(QLatin1Char('|'));
        if (f.size() != 3)
            Fail(QStringLiteral("words.txt: bad line: %1").arg(line));
        // Keys are lowered to match the words from NameWords. A word listed twice keeps its last
        // translation.
        t.Words.insert(f[0].toLower(), {f[1], f[2]});
    }
    return t;
}

// Splits at runs of hyphens, underscores and spaces, so "Arrow-left__bold" gives arrow, left,
// bold. Empty parts are dropped.
QStringList NameWords(const QString &AName)
{
    static const QRegularExpression sep(QStringLiteral("[-_ ]+"));
    return AName.toLower().split(sep, Qt::SkipEmptyParts);
}

// AJoined must be AWords joined by hyphens, as GroupOf builds it; phrases are looked up in the one
// and single words in the other.
bool RuleMatches(const GroupRule &ARule, const QStringList &AWords, const QString &AJoined)
{
    for (const QString &w : ARule.Words) {
        if (w.contains(QLatin1Char('-'))) {
            // The added hyphens make the phrase match whole words only: "arrow-left" is found in
            // "long-arrow-left" but not in "narrow-left".
            if ((QLatin1Char('-') + AJoined + QLatin1Char('-')).contains(QLatin1Char('-') + w + QLatin1Char('-')))
                return true;
        } else if (AWords.contains(w) || AWords.contains(w + QLatin1Char('s'))) {
            return true;
        }
    }
    return false;
}

QString GroupOf(const Tables &ATables, const Glyph &AGlyph)
{
    // The font's own categories count as words of the name.
    QStringList words = NameWords(AGlyph.Name);
    // A brand category adds the word "brand", so a rule can catch these glyphs even when nothing
    // in their names tells.
    for (const QString &c : AGlyph.Categories)
        if (c.startsWith(QLatin1String("Brand Icon")))
            words << QStringLiteral("brand");
    const QString joined = words.join(QLatin1Char('-'));
    // The first matching rule wins, so narrow rules have to stand before broad ones in groups.txt.
    // Aliases and search words play no part in the choice.
    for (const GroupRule &rule : ATables.Rules)
        if (RuleMatches(rule, words, joined))
            return rule.Group;
    return QStringLiteral("Symbol");
}

// Each field is a comma-separated list. Zh and Spell run in parallel: the third spelling belongs
// to the third Chinese word.
struct Keywords
{
    QString En;
    QString Zh;
    QString Spell;
};

void AppendUnique(QStringList &AList, const QString &AValue)
{
    if (!AValue.isEmpty() && !AList.contains(AValue))
        AList << AValue;
}

// Collects keywords from the primary name, then the aliases, then the font's own search words. For
// English the whole name counts as one keyword, so "arrow-left" gives "arrow left", while
// translations are looked up word by word.
Keywords KeywordsOf(const Tables &ATables, const Glyph &AGlyph)
{
    QStringList en, zh, spell;
    QStringList names{AGlyph.Name};
    names << AGlyph.Aliases;
    for (const QString &name : names) {
        const QStringList words = NameWords(name);
        AppendUnique(en, words.join(QLatin1Char(' ')));
        for (const QString &w : words)
            if (auto it = ATables.Words.constFind(w); it != ATables.Words.constEnd()) {
                // The spelling is added only together with a new Chinese word. Testing the
                // spellings for repeats on their own would break the pairing, since different
                // words can be spelled alike.
                if (!zh.contains(it->Chinese)) {
                    zh << it->Chinese;
                    spell << it->Pinyin;
                }
            }
    }
    for (const QString &f : AGlyph.Filters)
        AppendUnique(en, f.toLower());
    return {en.join(QLatin1Char(',')), zh.join(QLatin1Char(',')), spell.join(QLatin1Char(','))};
}

// ---------------------------------------------------------------- drawing

constexpr qreal kUnitsPerEm = 100;

// The glyph's outline in a box of the font's em height, top-left at 0,0;
// empty when the font has no drawing for the code point.
QPainterPath GlyphPath(const QRawFont &AFont, uint ACode, QSizeF &ABox)
{
    const QList<quint32> indexes = AFont.glyphIndexesForString(QString::fromUcs4(reinterpret_cast<const char32_t *>(&ACode), 1));
    // Index 0 is the font's glyph for missing characters, so it counts as no drawing. A code point
    // beyond 0xFFFF takes two UTF-16 units but still has to yield exactly one glyph.
    if (indexes.size() != 1 || indexes[0] == 0)
        return {};
    QPainterPath path = AFont.pathForGlyph(indexes[0]);
    if (path.isEmpty() || path.boundingRect().isEmpty())
        return {};
    const QList<QPointF> advances = AFont.advancesForGlyphIndexes(indexes);
    // Some glyphs have no advance; their box then reaches to the right edge of the outline, so the
    // SVG does not get a width of zero.
    qreal width = advances.value(0).x();
    if (width <= 0)
        width = path.boundingRect().right();
    // ABox is set only on success, so callers must test the path for emptiness before using it.
    ABox = QSizeF(width, AFont.ascent() + AFont.descent());
    // The font gives outlines with the baseline at y 0 and the glyph mostly at negative y. Moving
    // down by the ascent puts the top of the em box at 0.
    path.translate(0, AFont.ascent());
    return path;
}

// Rounds to two decimals and strips what is not needed: 12.504 becomes "12.5" and 3 becomes "3".
// The test for a point stops the stripping there, so 100 does not shrink to "1".
QString Num(qreal AValue)
{
    QString s = QString::number(qRound(AValue * 100) / 100.0, 'f', 2);
    while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.'))))
        s.chop(1);
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

// Turns the path elements into SVG commands with absolute coordinates. The path must not be empty,
// since the closing Z is written in any case.
QByteArray GlyphSvg(const QPainterPath &APath, const QSizeF &ABox)
{
    QString d;
    for (int i = 0; i < APath.elementCount(); ++i) {
        const QPainterPath::Element e = APath.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            // A new contour closes the one before it. The last contour has no successor and is
            // closed after the loop.
            if (!d.isEmpty())
                d += QLatin1Char('Z');
            d += QLatin1Char('M') + Num(e.x) + QLatin1Char(' ') + Num(e.y);
            break;
        case QPainterPath::LineToElement:
            d += QLatin1Char('L') + Num(e.x) + QLatin1Char(' ') + Num(e.y);
            break;
        // Qt stores a cubic curve as three elements in a row: the first control point here, then
        // the second and the end point as data elements. All three are used at once and the index
        // skips the other two.
        case QPainterPath::CurveToElement: {
            const QPainterPath::Element c2 = APath.elementAt(i + 1);
            const QPainterPath::Element p = APath.elementAt(i + 2);
            d += QLatin1Char('C') + Num(e.x) + QLatin1Char(' ') + Num(e.y) + QLatin1Char(' ') + Num(c2.x) +
                 QLatin1Char(' ') + Num(c2.y) + QLatin1Char(' ') + Num(p.x) + QLatin1Char(' ') + Num(p.y);
            i += 2;
            break;
        }
        default:
            break;
        }
    }
    d += QLatin1Char('Z');
    const QString w = Num(ABox.width()), h = Num(ABox.height());
    // The three-value form of arg replaces all places in one pass, so width and height can each
    // appear twice.
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\">"
                          "<path d=\"%3\"/></svg>\n")
        .arg(w, h, d)
        .toUtf8();
}

constexpr int kPictureSize = 64;

// Draws the glyph centred in a square picture on a transparent ground. Unlike GlyphSvg it centres
// the outline itself, not the em box.
QByteArray GlyphPng(const QPainterPath &APath, const QSizeF &ABox)
{
    QImage image(kPictureSize, kPictureSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is saved.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal inner = kPictureSize - 8;
        const QRectF bounds = APath.boundingRect();
        // Using the largest of box and outline keeps the relative size of small glyphs and still
        // fits those that stick out of their box. A box of 100 by 120 with a smaller outline gives
        // 56 / 120, about 0.47, and at least 4 pixels stay free on each side.
        const qreal scale = inner / std::max({ABox.width(), ABox.height(), bounds.width(), bounds.height()});
        p.translate(kPictureSize / 2.0, kPictureSize / 2.0);
        p.scale(scale, scale);
        // Painter transforms act on the drawing in reverse order: the outline's centre goes to the
        // origin, is scaled there and then moved to the middle of the picture.
        p.translate(-bounds.center());
        p.fillPath(APath, QColor(0x33, 0x33, 0x33));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// ---------------------------------------------------------------- libraries

struct FontSource
{
    QString Key;
    QString FontFile;
    QString MetaFile;
    // The index items in BuildLibrary point into this vector, so it must not change while a
    // library is being built.
    std::vector<Glyph> Glyphs;
    QRawFont Font;
};

// Decides the form of the ids, the bytes stored, the output folder and the LibType in the index.
enum class LibKind { Svg, Png };

struct LibDef
{
    QString FileName;  // without ".bki2"
    LibKind Kind;
    QString FontKey;
    QString SortType;
    // Asked once for each glyph of the font; it relies on Group having been filled before.
    std::function<bool(const Glyph &)> Accept;
};

struct Entry
{
    QString Name;
    QByteArray Bytes;
};

// Builds the index in memory. Every declared group is listed, even one with no item in this
// library, and the items keep the order in which BuildLibrary met them.
QByteArray IndexXml(const Tables &ATables, const QString &ALibName, const QString &ASortType, LibKind AKind,
                    const QList<std::pair<QString, const Glyph *>> &AItems)
{
    pugi::xml_document doc;
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child("Assets");
    pugi::xml_node params = root.append_child("params");
    // pugixml copies the text into the document, so the temporary UTF-8 array may vanish at the
    // end of the statement. The same holds for the other attributes and texts.
    params.append_attribute("Name") = ALibName.toUtf8().constData();
    params.append_attribute("OwnerType") = "CtSystem";
    params.append_attribute("SortType") = ASortType.toUtf8().constData();
    params.append_attribute("LibType") = AKind == LibKind::Svg ? "font" : "bitmap";
    params.append_attribute("SkinType") = "wireframe";
    pugi::xml_node groups = root.append_child("groups");
    for (const GroupDef &g : ATables.Groups) {
        pugi::xml_node n = groups.append_child("group");
        n.append_attribute("name") = g.ID.toUtf8().constData();
        n.append_attribute("priority") = g.Priority;
        n.append_attribute("langKey") = g.LangKey.toUtf8().constData();
    }
    pugi::xml_node items = root.append_child("items");
    for (const auto &[id, glyph] : AItems) {
        pugi::xml_node n = items.append_child("item");
        n.append_attribute("id") = id.toUtf8().constData();
        n.append_child("group").text() = glyph->Group.toUtf8().constData();
        const Keywords k = KeywordsOf(ATables, *glyph);
        pugi::xml_node keys = n.append_child("searchKey");
        keys.append_child("zhCN").text() = k.Zh.toUtf8().constData();
        keys.append_child("enUS").text() = k.En.toUtf8().constData();
        keys.append_child("zhSpell").text() = k.Spell.toUtf8().constData();
    }
    // pugixml hands its output over in pieces, which are appended to one array.
    struct Writer : pugi::xml_writer
    {
        QByteArray Out;
        void write(const void *data, size_t size) override { Out.append(static_cast<const char *>(data), qsizetype(size)); }
    } writer;
    doc.save(writer, "  ", pugi::format_indent, pugi::encoding_utf8);
    return writer.Out;
}

// Written beside the target and renamed into place; entries with a fixed
// time so that the same fonts give the same bytes.
void WriteZip(const QString &APath, const std::vector<Entry> &AEntries)
{
    const QString temp = APath + QStringLiteral(".part");
    // A file left from an interrupted run is removed first.
    QFile::remove(temp);
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(temp).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        Fail(QStringLiteral("cannot create %1").arg(temp));
    for (const Entry &e : AEntries) {
        // The last argument 0 means that libzip neither copies nor frees the bytes. It reads them
        // only in zip_close, so AEntries must stay alive and unchanged until then.
        zip_source_t *source = zip_source_buffer(archive, e.Bytes.constData(), zip_uint64_t(e.Bytes.size()), 0);
        const zip_int64_t index =
            source ? zip_file_add(archive, e.Name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        if (index < 0) {
            // The archive takes over a source only when adding it succeeds; after a failure it
            // still belongs to this function and has to be freed here.
            if (source)
                zip_source_free(source);
            zip_discard(archive);
            Fail(QStringLiteral("cannot add %1 to %2").arg(e.Name, temp));
        }
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 6);
        zip_file_set_mtime(archive, zip_uint64_t(index), 1577836800, 0);
    }
    // Compression and writing happen here, so a full disk shows up at this point. A failed close
    // leaves the archive open: the reason is read first, because zip_discard frees the object that
    // holds it.
    if (zip_close(archive) != 0) {
        const QString reason = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        Fail(QStringLiteral("cannot write %1: %2").arg(temp, reason));
    }
    // QFile::rename does not replace an existing file, so the old library has to go first. Up to
    // here it was still intact.
    QFile::remove(APath);
    if (!QFile::rename(temp, APath))
        Fail(QStringLiteral("cannot move %1 into place").arg(APath));
}

// Draws the accepted glyphs of one font and writes them as one library. It returns the number of
// icons, without the index, so that Run can refuse an empty library.
int BuildLibrary(const Tables &ATables, const LibDef &ADef, FontSource &AFont, const QString &AOutDir,
                 QSet<QString> &AUsedPngIds)
{
    std::vector<Entry> entries;
    QList<std::pair<QString, const Glyph *>> items;
    for (const Glyph &g : AFont.Glyphs) {
        if (!ADef.Accept(g))
            continue;
        QSizeF box;
        const QPainterPath path = GlyphPath(AFont.Font, g.Code, box);
        // A glyph the font cannot draw is left out of both the archive and the index, so no item
        // names a missing file.
        if (path.isEmpty())
            continue;
        QString id;
        QByteArray bytes;
        if (ADef.Kind == LibKind::Svg) {
            // The code is padded to four hexadecimal digits: 0xF1 becomes "00F1.svg", while
            // 0x1F600 keeps its five digits. Only the digits are put in upper case.
            id = QStringLiteral("%1").arg(g.Code, 4, 16, QLatin1Char('0')).toUpper() + QStringLiteral(".svg");
            bytes = GlyphSvg(path, box);
        } else {
            // Bitmap ids are unique across the group's libraries.
            id = g.Name + QStringLiteral(".png");
            // When two bitmap libraries have a glyph of the same name, the one built first keeps
            // it and the later one goes without.
            if (AUsedPngIds.contains(id))
                continue;
            AUsedPngIds.insert(id);
            bytes = GlyphPng(path, box);
        }
        entries.push_back({id, bytes});
        items.append({id, &g});
    }
    const QString libName = ADef.Kind == LibKind::Svg ? AFont.Font.familyName() : QString();
    // The index can be built only once all items are known, yet it is placed as the first entry of
    // the archive.
    entries.insert(entries.begin(), Entry{QStringLiteral("index.xml"), IndexXml(ATables, libName, ADef.SortType, ADef.Kind, items)});
    const QString dir = AOutDir + (ADef.Kind == LibKind::Svg ? QStringLiteral("/icons/svg") : QStringLiteral("/icons/wireframe"));
    if (!QDir().mkpath(dir))
        Fail(QStringLiteral("cannot create %1").arg(dir));
    WriteZip(dir + QLatin1Char('/') + ADef.FileName + QStringLiteral(".bki2"), entries);
    return int(items.size());
}

// The file suffix picks the reader; anything but .yml and .scss is taken as CSS. Only there does
// the key matter, since it selects the class prefix, so a new CSS font needs an entry in this
// table.
std::vector<Glyph> ReadMeta(const QString &AKey, const QString &APath)
{
    if (APath.endsWith(QLatin1String(".yml")))
        return ReadIconsYaml(APath);
    if (APath.endsWith(QLatin1String(".scss")))
        return ReadScssMap(APath);
    // The CSS class prefix of each font.
    static const QHash<QString, QString> prefixes{{QStringLiteral("mdi"), QStringLiteral("mdi")},
                                                  {QStringLiteral("elusive"), QStringLiteral("el")},
                                                  {QStringLiteral("glyphicons"), QStringLiteral("glyphicon")}};
    if (!prefixes.contains(AKey))
        Fail(QStringLiteral("no name list reader for %1").arg(AKey));
    return ReadCssNames(APath, prefixes.value(AKey));
}

// Reads the options, then the tables, then loads and copies every font, and builds the libraries
// last. Each step needs the results of the one before, and any failure leaves through Fail.
int Run(const QStringList &AArgs)
{
    QString outDir, dataDir;
    QMap<QString, FontSource> fonts;
    QMap<QString, QString> licences;
    for (int i = 0; i + 1 < AArgs.size(); i += 2) {
        const QString &key = AArgs[i];
        const QString &value = AArgs[i + 1];
        if (key == QLatin1String("--out"))
            outDir = value;
        else if (key == QLatin1String("--data"))
            dataDir = value;
        else if (key == QLatin1String("--font") || key == QLatin1String("--licence")) {
            const qsizetype eq = value.indexOf(QLatin1Char('='));
            // Refuses a value without "=" and also one with an empty key before it.
            if (eq <= 0)
                Fail(QStringLiteral("bad %1 %2").arg(key, value));
            const QString name = value.left(eq);
            if (key == QLatin1String("--licence")) {
                licences.insert(name, value.mid(eq + 1));
            } else {
                const QStringList files = value.mid(eq + 1).split(QLatin1Char(','));
                // Exactly two paths are expected, so neither of them may contain a comma.
                if (files.size() != 2)
                    Fail(QStringLiteral("bad --font %1").arg(value));
                fonts[name].Key = name;
                fonts[name].FontFile = files[0];
                fonts[name].MetaFile = files[1];
            }
        } else
            Fail(QStringLiteral("unknown option %1").arg(key));
    }
    if (outDir.isEmpty() || dataDir.isEmpty())
        Fail(QStringLiteral("--out and --data are needed"));
    const Tables tables = ReadTables(dataDir);
    if (!QDir().mkpath(outDir + QStringLiteral("/fonts")))
        Fail(QStringLiteral("cannot create %1/fonts").arg(outDir));
    for (FontSource &f : fonts) {
        // The size of 100 pixels per em sets the units of all outlines. Without hinting they keep
        // their designed shape instead of being fitted to the pixel grid.
        f.Font = QRawFont(f.FontFile, kUnitsPerEm, QFont::PreferNoHinting);
        if (!f.Font.isValid())
            Fail(QStringLiteral("cannot load the font %1").arg(f.FontFile));
        f.Glyphs = ReadMeta(f.Key, f.MetaFile);
        // Groups must be set before any library is built, because the filters below choose glyphs
        // by group.
        for (Glyph &g : f.Glyphs)
            g.Group = GroupOf(tables, g);
        // The program registers the font under its family; the file carries
        // that name so that the font check finds it.
        const QString family = f.Font.familyName();
        const QString target = outDir + QStringLiteral("/fonts/") + family + QLatin1Char('.') + QFileInfo(f.FontFile).suffix();
        // QFile::copy refuses to overwrite, so the copy of an earlier run is removed first. The
        // licence file below is treated the same way.
        QFile::remove(target);
        if (!QFile::copy(f.FontFile, target))
            Fail(QStringLiteral("cannot copy %1").arg(f.FontFile));
        if (licences.contains(f.Key)) {
            const QString licence = outDir + QStringLiteral("/fonts/") + family + QStringLiteral(".copyright");
            QFile::remove(licence);
            if (!QFile::copy(licences.value(f.Key), licence))
                Fail(QStringLiteral("cannot copy %1").arg(licences.value(f.Key)));
        }
    }
    auto all = [](const Glyph &) { return true; };
    // The inner function keeps its own copy of the group list, because the parameter is gone by
    // the time the filter is called.
    auto in = [](QStringList AGroups) { return [AGroups](const Glyph &g) { return AGroups.contains(g.Group); }; };
    auto notIn = [](QStringList AGroups) { return [AGroups](const Glyph &g) { return !AGroups.contains(g.Group); }; };
    const QStringList logos{QStringLiteral("Logo")};
    const QStringList figures{QStringLiteral("People/Body"), QStringLiteral("Emotion"), QStringLiteral("Gesture")};
    // Pairs of in and notIn over the same list split a font without gaps or overlaps: a "Logo"
    // glyph of mdi goes to tvFreeIcon, any other to TvIonicons. Among the bitmap libraries the
    // order matters, as "free" claims shared names before "charge".
    const std::vector<LibDef> libs{
        {QStringLiteral("TvIonicons"), LibKind::Svg, QStringLiteral("mdi"), QStringLiteral("StMostTop"), notIn(logos)},
        {QStringLiteral("tvFreeIcon"), LibKind::Svg, QStringLiteral("mdi"), QStringLiteral("StTop"), in(logos)},
        {QStringLiteral("tviconfontA"), LibKind::Svg, QStringLiteral("material"), QStringLiteral("StMostTop"), notIn(figures)},
        {QStringLiteral("tviconfontB"), LibKind::Svg, QStringLiteral("material"), QStringLiteral("StMostTop"), in(figures)},
        {QStringLiteral("tvFontAwesome"), LibKind::Svg, QStringLiteral("forkawesome"), QStringLiteral("StTop"), notIn(logos)},
        {QStringLiteral("tvIcoMoonFree"), LibKind::Svg, QStringLiteral("forkawesome"), QStringLiteral("StTop"), in(logos)},
        {QStringLiteral("tvFontCustom"), LibKind::Svg, QStringLiteral("glyphicons"), QStringLiteral("StTop"), all},
        {QStringLiteral("tvIcoFont"), LibKind::Svg, QStringLiteral("elusive"), QStringLiteral("StTop"), all},
        {QStringLiteral("free"), LibKind::Png, QStringLiteral("forkawesome"), QStringLiteral("StMostTop"), all},
        {QStringLiteral("charge"), LibKind::Png, QStringLiteral("elusive"), QStringLiteral("StTop"), all},
    };
    // One set for the whole run, so that ids stay unique between the bitmap libraries.
    QSet<QString> pngIds;
    QTextStream out(stdout);
    for (const LibDef &def : libs) {
        // The libraries above use five keys, so each of these fonts has to be given with --font.
        if (!fonts.contains(def.FontKey))
            Fail(QStringLiteral("no --font %1").arg(def.FontKey));
        const int count = BuildLibrary(tables, def, fonts[def.FontKey], outDir, pngIds);
        if (count == 0)
            Fail(QStringLiteral("the library %1 holds no icon").arg(def.FileName));
        out << def.FileName << ".bki2: " << count << " icons from " << fonts[def.FontKey].Font.familyName() << '\n';
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Fonts and pictures need the GUI classes, never a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    try {
        // The first argument is the program's own path and is dropped, so that Run sees option and
        // value pairs from index 0.
        return Run(QCoreApplication::arguments().mid(1));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "make_icon_libs: %s\n", e.what());
        return 1;
    }
}
