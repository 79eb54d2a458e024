#pragma once
// Free routines other subsystems call: copying a local file into the temp
// folder under a content-derived name, removing the size attributes of an
// SVG document, the shortcut suffix of a hover hint, and importing a picture
// through the import image dialog.
#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>

class TAcrossAction;

// The copy's path (temp folder, MD5 of the contents, the file's own
// extension); empty on failure (an input/output error is shown).
QString CopyFileToTemp(const QString &fileName);

// The SVG document without "width", "height" and "viewBox" on its root,
// re-written as indented ASCII XML. Empty input comes back as it is; a parse
// error raises EConvertError. The component core has a lenient form of its
// own (empty on a parse error) under the same name; this one lives in its
// own namespace so that both can be linked into one program.
namespace BrimUtils {
QByteArray RemoveSvgSizeAttributes(const QByteArray &svg);
}
using BrimUtils::RemoveSvgSizeAttributes;

// " (Ctrl+S)" for an action with a shortcut, else empty.
QString GetShortCutHint(const TAcrossAction *action);

// Shows the import image dialog. On OK: the picture (null when nothing was
// imported), its copy in the temp folder (empty when there is none) and
// whether the picture should keep its own size. A second call while the
// dialog is open returns nothing.
void ImportImage(bool IsMoilbeProject, QImage &ABitmap, QString &AFileName, bool &AIsOriginSize, bool IsCompress,
                 QSizeF CompressSize);
// True while an import dialog is open.
bool IsImportImageShowing();
