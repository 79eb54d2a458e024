/*
 * Works out the per-user data, documents and program folders as path strings, with a fallback
 * where the preferred source gives nothing usable, and can restrict a folder to its owner.
 */
#include "platform/PlatformPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace brim::platform {

QString RoamingDataDir()
{
    // GenericDataLocation's first entry is XDG_DATA_HOME (or ~/.local/share).
    const QString env = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative value is ignored, as the XDG base directory rules require.
    if (!env.isEmpty() && QDir::isAbsolutePath(env))
        return QDir::cleanPath(env);
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

QString UserDataDir()
{
    return RoamingDataDir() + QLatin1Char('/') + QLatin1String(kUserDataFolderName);
}

QString DocumentsDir()
{
    QString d = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (d.isEmpty())
        d = QDir::homePath();
    return QDir::cleanPath(d);
}

QString ProgramDir()
{
    // applicationDirPath() needs an application object, so earlier calls get the working
    // directory.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

bool MakePrivateDir(const QString &path)
{
    QDir dir(path);
    if (!dir.exists() && !QDir().mkpath(path))
        return false;
    // Runs for an existing folder too, so false can also mean the permissions could not be
    // changed.
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                           | QFileDevice::ExeOwner);
}

} // namespace brim::platform
