/*
 * Tests whether a path lies in one of a fixed list of folders, and makes new picture names in the
 * temp folder, itself on that list. The test compares resolved paths as text.
 */
#include "resources/UAppFileAccess.h"

#include "libs/vxlib/USysUtils.h"
#include "resources/UAppUtils.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool IsUnder(const QString &AFile, const QString &AFolder)
{
    if (AFolder.isEmpty())
        return false;
    const QFileInfo dir(AFolder);
    // Resolved like the file's path, so a root reached through a link still matches.
    const QString root = dir.exists() ? dir.canonicalFilePath() : QDir::cleanPath(dir.absoluteFilePath());
    if (root.isEmpty())
        return false;
    // The added slash keeps "/data/temp2/a.png" from matching the root "/data/temp".
    return AFile.startsWith(root + QLatin1Char('/'));
}

} // namespace

bool IsPictureSourceAllowed(const QString &APath)
{
    if (APath.isEmpty())
        return false;
    const QFileInfo info(APath);
    if (!info.isFile())
        return false;
    // Symbolic links and ".." are resolved first, so a path cannot step out.
    const QString file = info.canonicalFilePath();
    for (const QString &root : {GetTempDir(), GetLibsDir(), GetUserLibsDir(), GetIconsDir(), GetAutoFitResourceDir(),
                                GetAutoFitResource2Dir(), GetPreviewDir(), GetDemoDir(), GetTemplatesDir()})
        if (IsUnder(file, root))
            return true;
    return false;
}

QString NewTempPicturePath(const QString &AExtension)
{
    const QString folder = GetTempDir();
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + NewGUIDString() + AExtension;
}
