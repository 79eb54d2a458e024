#pragma once
// Where components may take pictures and SVG files from, and how they find a
// single icon of the icon libraries.
//
// A file path stored in page XML is outside input: a page may come from
// anyone. Components read such a path only when it lies in the application's
// temp folder (where imported pictures and library icons are copied) or in a
// folder registered as holding project or library files.
#include "components/core/UBrimIconAssets.h"

#include <QString>

// Registers a folder whose files components may read.
void RegisterComAssetRoot(const QString &ADir);
void UnregisterComAssetRoot(const QString &ADir);
// Whether the file lies inside the temp folder or a registered folder (after
// resolving "..", symbolic links and the like).
bool IsComAssetPathAllowed(const QString &APath);
// The path when it is allowed, else empty.
QString AllowedComAssetPath(const QString &APath);

// The icon libraries answer through this finder once they are loaded; until
// one is registered nothing is found.
class IIconAssetFinder
{
public:
    virtual ~IIconAssetFinder() = default;
    // An SVG icon by asset name ("tviconfontB_E904.svg").
    virtual TBrimSvgAsset *FindSvgAsset(const QString &AName) = 0;
    // A bitmap icon by its library ID.
    virtual TBrimIconAsset *FindPngAsset(const QString &AID) = 0;
};
void RegisterIconAssetFinder(IIconAssetFinder *AFinder);
TBrimSvgAsset *FindSvgIconAsset(const QString &AName);
TBrimIconAsset *FindPngIconAsset(const QString &AID);
// The asset name of an icon-font glyph: font, "_", the code as at least four
// upper-case hexadecimal digits, ".svg".
QString SvgIconAssetName(const QString &AFontName, int ACode);
