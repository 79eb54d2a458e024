#pragma once
// Free routines other subsystems call: copying a local file into the temp
// folder under a content-derived name, removing the size attributes of an
// SVG document, the shortcut suffix of a hover hint, and importing a picture
// through the import image dialog.
#include "components/core/UBrimIconAssets.h"

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>

class TAcrossAction;

// The copy's path (temp folder, MD5 of the contents, the file's own
// extension); empty on failure (an input/output error is shown).
QString CopyFileToTemp(const QString &fileName);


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
