/*
 * Decides which file paths components may read. A path is resolved to its real location and then
 * compared with the temp folder and the registered roots, which live in one process-wide list.
 * Relative and empty paths are refused before any lookup.
 */
#include "components/basic/UBrimComAssets.h"

#include "resources/UAppUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

QStringList &AssetRoots()
{
    static QStringList roots;
    return roots;
}

// The path with links and "." or ".." resolved as far as it exists.
QString Resolved(const QString &APath)
{
    const QFileInfo info(APath);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // A file that does not exist has no canonical path, so its folder is resolved instead and the
    // name added.
    const QString dir = QFileInfo(info.absolutePath()).canonicalFilePath();
    return dir.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : dir + u'/' + info.fileName();
}

bool IsInside(const QString &AFile, const QString &ADir)
{
    if (ADir.isEmpty())
        return false;
    const QString dir = Resolved(ADir);
    // The closing slash keeps the root /data/proj from matching /data/project2/a.png.
    return AFile.startsWith(dir.endsWith(u'/') ? dir : dir + u'/');
}

} // namespace

void RegisterComAssetRoot(const QString &ADir)
{
    if (!ADir.isEmpty() && !AssetRoots().contains(ADir))
        AssetRoots().append(ADir);
}

void UnregisterComAssetRoot(const QString &ADir)
{
    AssetRoots().removeAll(ADir);
}

bool IsComAssetPathAllowed(const QString &APath)
{
    if (APath.isEmpty() || QDir::isRelativePath(APath))
        return false;
    const QString file = Resolved(APath);
    if (IsInside(file, GetTempDir()))
        return true;
    for (const QString &root : AssetRoots())
        if (IsInside(file, root))
            return true;
    return false;
}

QString AllowedComAssetPath(const QString &APath)
{
    return IsComAssetPathAllowed(APath) ? APath : QString();
}
