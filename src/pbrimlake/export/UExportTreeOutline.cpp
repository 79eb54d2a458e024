/*
 * Renders the nodes below an entry node as one string, and writes such a string to disk.
 * BuildTreeOutline fills a TOutlineWalk and passes it to the writer for the kind; plain text and
 * Markdown share one. Each writer recurses through a lambda that asks the walk for children, so
 * what is left out is decided in one place. Indentation follows the node's Level() rather than the
 * depth of the recursion. SaveTreeOutline knows nothing of nodes and normalises the line ends of
 * the text it is given.
 */
#include "pbrimlake/export/UExportTreeOutline.h"

#include "pcommon/pages/UBrimDocumentNode.h"
#include "talvik/TalvikSaveFile.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <functional>

namespace {

const QString OutlineCrLf = QStringLiteral("\r\n");

// The filter the writers share, filled once per outline and only read afterwards. As a skipped
// node is never descended into, its whole subtree goes with it, even children that would pass the
// test themselves.
struct TOutlineWalk
{
    TBrimAbstractNode *Entry = nullptr;
    bool IncludeHidden = false;
    bool Team = false;

    bool Skipped(const TBrimAbstractNode *ANode) const
    {
        // Tested before the hidden-node choice, so IncludeHidden cannot bring a deleted node of a
        // team project back.
        if (Team && (ANode->IsDeleted() || ANode->IsParentDeleted()))
            return true;
        return !IncludeHidden && !ANode->IsShowNode();
    }
    // The children that are written: every count and "first child" of the
    // outlines is taken from this list, so a left-out node shifts nothing.
    QList<TBrimAbstractNode *> Children(const TBrimAbstractNode *ANode) const
    {
        // The entry node is in nobody's child list here, so it is tested separately: a skipped
        // entry still gets its own title line but no children.
        if (ANode == Entry && Skipped(ANode))
            return {};
        QList<TBrimAbstractNode *> list = ANode->NodeItems(); // a copy: the scratch list is shared
        list.erase(std::remove_if(list.begin(), list.end(), [this](TBrimAbstractNode *n) { return Skipped(n); }),
                   list.end());
        return list;
    }
};

bool OutlineIsFolder(const TBrimAbstractNode *ANode) { return dynamic_cast<const TBrimModule *>(ANode) != nullptr; }

QString OutlineNodeText(const TBrimAbstractNode *ANode)
{
    const QString t = ANode->TitleWithIndex();
    // A folder titled Login is written as [Login], a page as plain Login.
    return OutlineIsFolder(ANode) ? u'[' + t + u']' : t;
}

// A title on one line of a plain outline.
QString OutlineOneLine(QString AText)
{
    // The pair comes first in the pattern so that "\r\n" becomes one space and not two.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return AText.replace(breaks, QStringLiteral(" "));
}

// Negative counts give no tabs; the Markdown writer asks for level minus one, which is -1 at level
// 0.
QString OutlineTabs(int ACount) { return QString(std::max(0, ACount), u'\t'); }

// RFC 4180: a cell holding a separator, a quote or a line break is quoted
// and its quotes doubled.
QString OutlineCsvCell(const QString &AText)
{
    if (!AText.contains(u',') && !AText.contains(u'"') && !AText.contains(u'\r') && !AText.contains(u'\n'))
        return AText;
    // Example: the cell a "b" c becomes "a ""b"" c".
    QString t = AText;
    t.replace(u'"', QStringLiteral("\"\""));
    return u'"' + t + u'"';
}

// Markup characters and line breaks become references; in HTML every code
// point of 128 or more too. The HTML item is cut to 255 code points before
// escaping so that no reference is cut in half.
QString OutlineEscape(const QString &AText, bool AHtml, int ACut = -1)
{
    // Counting code points instead of UTF-16 units keeps the cut from splitting a surrogate pair.
    QList<uint> points = AText.toUcs4();
    if (ACut >= 0 && points.size() > ACut)
        points.resize(ACut);
    QString r;
    for (uint c : points) {
        // Each continue goes on with the next character, past the test below; otherwise tabs and
        // line breaks, being under 0x20, would be dropped after their reference was added.
        switch (c) {
        case '&': r += QStringLiteral("&amp;"); continue;
        case '<': r += QStringLiteral("&lt;"); continue;
        case '>': r += QStringLiteral("&gt;"); continue;
        case '"': r += QStringLiteral("&quot;"); continue;
        case '\'': r += QStringLiteral("&#39;"); continue;
        case '\n': r += QStringLiteral("&#10;"); continue;
        case '\r': r += QStringLiteral("&#13;"); continue;
        case '\t': r += QStringLiteral("&#9;"); continue;
        default: break;
        }
        // Characters XML cannot hold at all (controls, non-characters,
        // unpaired surrogates) are dropped.
        if (c < 0x20 || (c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF || c > 0x10FFFF)
            continue;
        // Example: é, code point 233, becomes &#233; in HTML and stays as it is in XML.
        if (AHtml && c >= 128)
            r += QStringLiteral("&#") + QString::number(c) + u';';
        else
            r += QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1);
    }
    return r;
}

QString OutlineText(const TOutlineWalk &AWalk, bool AMarkdown)
{
    QString r = AMarkdown ? QStringLiteral("## ") : QString();
    r += OutlineOneLine(OutlineNodeText(AWalk.Entry)) + OutlineCrLf;
    std::function<void(TBrimAbstractNode *)> visit = [&](TBrimAbstractNode *ANode) {
        for (TBrimAbstractNode *n : AWalk.Children(ANode)) {
            const int d = n->Level();
            // A node of level 2 gets two tabs in plain text, but one tab and a dash in Markdown.
            // The level counts from the project, not from the entry, so an outline started at a
            // nested page begins indented.
            r += AMarkdown ? OutlineTabs(d - 1) + QStringLiteral("- ") : OutlineTabs(d);
            r += OutlineOneLine(OutlineNodeText(n)) + OutlineCrLf;
            visit(n);
        }
    };
    visit(AWalk.Entry);
    return r;
}

QString OutlineXml(const TOutlineWalk &AWalk)
{
    QString r = QStringLiteral("<?xml version=\"1.0\" ?>") + OutlineCrLf;
    r += QStringLiteral("<Project Title=\"") + OutlineEscape(OutlineNodeText(AWalk.Entry), false) + QStringLiteral("\">") +
         OutlineCrLf;
    std::function<void(TBrimAbstractNode *)> visit = [&](TBrimAbstractNode *ANode) {
        for (TBrimAbstractNode *n : AWalk.Children(ANode)) {
            const QString tabs = OutlineTabs(n->Level());
            const QString tag = OutlineIsFolder(n) ? QStringLiteral("Folder") : QStringLiteral("Page");
            // Asks the filtered list, so a node whose children are all left out is written as a
            // self-closing element.
            const bool parent = !AWalk.Children(n).isEmpty();
            r += tabs + u'<' + tag + QStringLiteral(" Title=\"") + OutlineEscape(OutlineNodeText(n), false) + u'"' +
                 (parent ? QStringLiteral(">") : QStringLiteral("/>")) + OutlineCrLf;
            if (parent) {
                visit(n);
                r += tabs + QStringLiteral("</") + tag + u'>' + OutlineCrLf;
            }
        }
    };
    visit(AWalk.Entry);
    // No line end follows the closing tag; SaveTreeOutline adds one when the text goes to a file.
    return r + QStringLiteral("</Project>");
}

QString OutlineHtml(const TOutlineWalk &AWalk)
{
    // The bare title, without the index or folder brackets that the list items carry, and not cut
    // in length.
    const QString title = OutlineEscape(AWalk.Entry->Title(), true);
    QString r = QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
                               "\"http://www.w3.org/TR/html4/loose.dtd\">") +
                OutlineCrLf;
    r += QStringLiteral("<head>") + OutlineCrLf + QStringLiteral("<title>") + title + QStringLiteral("</title>") +
         OutlineCrLf;
    for (const char *line :
         {"<style type=\"text/css\">", "li { list-style: none;  margin: 0; }", "p { margin: 0; }",
          "span.l { color: red; font-weight: bold; }", "a.mapnode:link {text-decoration: none; color: black; }",
          "a.mapnode:visited {text-decoration: none; color: black; }",
          "a.mapnode:active {text-decoration: none; color: black; }",
          "a.mapnode:hover {text-decoration: none; color: black; background: #eeeee0; }", "</style>",
          "<!-- ^ Position is not set to relative / absolute here because of Mozilla -->", "</head>"})
        r += QLatin1String(line) + OutlineCrLf;
    r += QStringLiteral("<body><p>") + title + OutlineCrLf + QStringLiteral("<ul>") + OutlineCrLf;
    std::function<void(TBrimAbstractNode *)> visit = [&](TBrimAbstractNode *ANode) {
        for (TBrimAbstractNode *n : AWalk.Children(ANode)) {
            const QString tabs = OutlineTabs(n->Level());
            // The brackets of a folder are added before the cut, so a folder title of 300
            // characters keeps "[" and its first 254 characters and loses the closing bracket.
            const QString item = OutlineEscape(OutlineNodeText(n), true, 255);
            if (AWalk.Children(n).isEmpty()) {
                r += tabs + QStringLiteral("<li>") + item + QStringLiteral("</li>") + OutlineCrLf;
                continue;
            }
            r += tabs + QStringLiteral("<li>") + item + OutlineCrLf;
            r += tabs + QStringLiteral("\t<ul>") + OutlineCrLf;
            visit(n);
            r += tabs + QStringLiteral("\t</ul>") + OutlineCrLf;
            r += tabs + QStringLiteral("</li>") + OutlineCrLf;
        }
    };
    visit(AWalk.Entry);
    r += OutlineCrLf + QStringLiteral("</ul>") + OutlineCrLf + QStringLiteral("</body>") + OutlineCrLf +
         QStringLiteral("</html>");
    return r;
}

// One column per depth below the entry node. Rows are kept with their
// separator count so that padding never counts commas inside quoted cells.
QString OutlineCsv(const TOutlineWalk &AWalk)
{
    // Columns are counted from the entry's level, so the entry is in the first column at whatever
    // depth it lies.
    const int base = AWalk.Entry->Level();
    int deepest = base;
    QStringList rows;
    QList<int> separators;
    QString row = OutlineCsvCell(OutlineNodeText(AWalk.Entry));
    int rowSeparators = 0;
    std::function<void(TBrimAbstractNode *)> visit = [&](TBrimAbstractNode *ANode) {
        const QList<TBrimAbstractNode *> children = AWalk.Children(ANode);
        for (int i = 0; i < children.size(); ++i) {
            TBrimAbstractNode *n = children.at(i);
            // A first child continues its parent's row, one separator on; a later sibling starts a
            // new row and is moved out to its own column. Example: entry E with children A
            // (holding A1 and A2) and B gives the rows "E,A,A1", ",,A2" and ",B,".
            const int prefix = i == 0 ? 1 : n->Level() - base;
            row += QString(prefix, u',') + OutlineCsvCell(OutlineNodeText(n));
            rowSeparators += prefix;
            deepest = std::max(deepest, n->Level());
            // A node with children leaves the row open for its first child; only a leaf closes it.
            if (!AWalk.Children(n).isEmpty()) {
                visit(n);
                continue;
            }
            rows << row;
            separators << rowSeparators;
            row.clear();
            rowSeparators = 0;
        }
    };
    visit(AWalk.Entry);
    // An entry without written children never reaches a leaf, so its single cell is added here.
    if (rows.isEmpty() || !row.isEmpty()) {
        rows << row;
        separators << rowSeparators;
    }
    QString r;
    // Rows are padded only now because the deepest level is known after the whole walk. In the
    // example above B has one separator of two and gets one more.
    for (int i = 0; i < rows.size(); ++i)
        r += rows.at(i) + QString(std::max(0, deepest - base - separators.at(i)), u',') + OutlineCrLf;
    return r;
}

} // namespace

QString ExportKindExtension(TExportKind AKind)
{
    switch (AKind) {
    case etTreeViewImage:
    case etMindMapImage: return QStringLiteral("png");
    case etText: return QStringLiteral("txt");
    case etCsv: return QStringLiteral("csv");
    case etHtml: return QStringLiteral("html");
    case etMarkDown: return QStringLiteral("md");
    case etXML: return QStringLiteral("xml");
    }
    return QString();
}

bool ExportKindFromName(const QString &AName, TExportKind &AKind)
{
    static const struct
    {
        const char *Name;
        TExportKind Kind;
    } names[] = {{"tree", etTreeViewImage}, {"mindmap", etMindMapImage}, {"text", etText}, {"csv", etCsv},
                 {"html", etHtml},          {"md", etMarkDown},          {"xml", etXML}};
    // The comparison is case-sensitive, and AKind keeps its old value when no name matches.
    for (const auto &n : names)
        if (AName == QLatin1String(n.Name)) {
            AKind = n.Kind;
            return true;
        }
    return false;
}

QString BuildTreeOutline(TExportKind AKind, TBrimAbstractNode *AEntry, bool AIncludeHidden)
{
    if (!AEntry)
        return QString();
    TOutlineWalk walk;
    walk.Entry = AEntry;
    walk.IncludeHidden = AIncludeHidden;
    walk.Team = AEntry->DocumentIsTeam();
    switch (AKind) {
    case etText: return OutlineText(walk, false);
    case etMarkDown: return OutlineText(walk, true);
    case etXML: return OutlineXml(walk);
    case etHtml: return OutlineHtml(walk);
    case etCsv: return OutlineCsv(walk);
    // The two picture kinds have no text form and give an empty string.
    default: return QString();
    }
}

QString SaveTreeOutline(const QString &AFileName, const QString &AText)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = AText.split(breaks);
    // A text ending in a line break splits into a last empty piece; dropping it avoids an extra
    // blank line at the end. One piece only is dropped, so blank lines meant as such stay.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    QByteArray data("\xEF\xBB\xBF");
    for (const QString &l : std::as_const(lines))
        data += l.toUtf8() + "\r\n";
    TAtomicSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // A short write counts as a failure as well, and the file is cancelled instead of committed.
    if (file.write(data) != data.size()) {
        const QString e = file.errorString();
        file.cancelWriting();
        return e;
    }
    // Success is known only once the commit has gone through.
    if (!file.commit())
        return file.errorString();
    return QString();
}
