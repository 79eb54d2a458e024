/*
 * Builds the application's folder and file paths as strings, from two roots: the program folder
 * and the user data folder. Nearly all routines append a fixed name to one of these roots on every
 * call, so nothing is cached. The temp and icons folders can be moved by two overrides held as
 * shared state here, which take effect from the next call on.
 */
#include "resources/UAppUtils.h"

#include "platform/PlatformPaths.h"

#include <QDir>

namespace {

// An empty string means no override. Paths returned before a change keep their old value.
QString g_tempOverride;
QString g_iconsOverride;

QString join(const QString &dir, const char *name)
{
    // Adds exactly one "/" without looking at the end of dir, so dir must not already end in one.
    return dir + QLatin1Char('/') + QLatin1String(name);
}

QString userData(const char *name)
{
    return join(GetUserDataDir(), name);
}

} // namespace

// cleanPath drops a trailing separator, which join relies on.
QString GetAppDir() { return QDir::cleanPath(brim::platform::ProgramDir()); }
QString GetLibsDir() { return join(GetAppDir(), "libs"); }

QString GetIconsDir()
{
    // With the override "/x" this gives "/x/icons", and GetWireframeIconsDir follows with
    // "/x/icons/wireframe".
    return g_iconsOverride.isEmpty() ? join(GetLibsDir(), "icons") : join(g_iconsOverride, "icons");
}

QString GetWireframeIconsDir() { return join(GetIconsDir(), "wireframe"); }
QString GetDatDir() { return join(GetAppDir(), "dat"); }
QString GetUserDataDir() { return brim::platform::UserDataDir(); }

QString GetTempDir()
{
    return g_tempOverride.isEmpty() ? userData("temp") : join(g_tempOverride, "temp");
}

QString GetUpdateDir() { return userData("update"); }
QString GetUserDir() { return userData("user"); }
QString GetUserLibsDir() { return userData("user_libs"); }
QString GetBlogDir() { return userData("blog"); }
QString GetDemoDir() { return userData("demo"); }
QString GetBackupDir() { return userData("backup"); }
QString GetTemplatesDir() { return userData("templates"); }
QString GetAutoFitResourceDir() { return userData("autoFitResource"); }
QString GetAutoFitResource2Dir() { return userData("autoFitResource2"); }
QString GetImageCacheDir() { return userData("cache/Image"); }
QString GetFlowCacheDir() { return userData("cache/UIFlow"); }
QString GetRecentThumbDir() { return userData("cache/Recent"); }
QString GetConfigDir() { return userData("config"); }
QString GetSyncDir() { return userData("sync"); }
QString GetEnterpriseDir() { return userData("enterprise"); }
QString GetSyncRecordFile() { return join(GetSyncDir(), "syncRecord.xml"); }
QString GetPreviewDir() { return userData("preview"); }
// The final "/" is part of the name, so joining a file name onto this with join would double it.
QString GetComStyleLibrarysDir() { return userData("comStyleLibrarys/"); }
QString GetLanguageDir() { return userData("language"); }
// Not tied to either root: TResourceManager::Add puts it before a picture name to form a resource
// name.
QString GetResourceImagesPath() { return QStringLiteral("Resource/images"); }

void SetTempDir(const QString &dir)
{
    // A trailing separator would double the "/" before "temp".
    g_tempOverride = dir.isEmpty() ? QString() : QDir::cleanPath(dir);
}

void SetIconsDir(const QString &dir)
{
    // Passing an empty dir returns the icons to the libs folder.
    g_iconsOverride = dir.isEmpty() ? QString() : QDir::cleanPath(dir);
}
