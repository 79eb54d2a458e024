#pragma once
// The page tree of a project as text: plain text, CSV, HTML, Markdown and
// XML outlines of the nodes below an entry node (the main module or the
// page selected in the project tree).
#include <QString>

class TBrimAbstractNode;

// The forms of the page-tree export, in the order of the dialog's list.
enum TExportKind : int { etTreeViewImage, etMindMapImage, etText, etCsv, etHtml, etMarkDown, etXML };

// "png", "txt", "csv", "html", "md" or "xml".
QString ExportKindExtension(TExportKind AKind);
// The kind named "tree", "mindmap", "text", "csv", "html", "md" or "xml";
// false for any other name.
bool ExportKindFromName(const QString &AName, TExportKind &AKind);

// The outline of one of the five text kinds, lines ending in "\r\n". Without
// an entry node the outline is empty. Hidden nodes (with their subtrees) are
// left out unless AIncludeHidden; deleted nodes of a team project always.
QString BuildTreeOutline(TExportKind AKind, TBrimAbstractNode *AEntry, bool AIncludeHidden);

// Writes the text as UTF-8 with a byte-order mark, every line followed by
// "\r\n", through a temporary file that replaces the target. Answers an
// error text, empty on success.
QString SaveTreeOutline(const QString &AFileName, const QString &AText);
