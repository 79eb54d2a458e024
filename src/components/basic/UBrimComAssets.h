#pragma once
// Where components may take pictures and SVG files from.
//
// A file path stored in page XML is outside input: a page may come from
// anyone. Components read such a path only when it lies in the application's
// temp folder (where imported pictures and library icons are copied) or in a
// folder registered as holding project or library files.
#include <QString>

// Registers a folder whose files components may read.
void RegisterComAssetRoot(const QString &ADir);
void UnregisterComAssetRoot(const QString &ADir);
// Whether the file lies inside the temp folder or a registered folder (after
// resolving "..", symbolic links and the like).
bool IsComAssetPathAllowed(const QString &APath);
// The path when it is allowed, else empty.
QString AllowedComAssetPath(const QString &APath);
