#include "platform/ShellLauncher.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QUrl>

namespace brim::platform {
namespace {
QMutex g_lock;
QSet<QString> &ownPaths()
{
    static QSet<QString> s;
    return s;
}
OpenHook g_hook = nullptr;

QString canonical(const QString &path)
{
    QFileInfo fi(path);
    const QString c = fi.canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(fi.absoluteFilePath()) : c;
}

// Tolerant parsing: a typed search ("...?s=two words") is still an address and
// reaches the desktop encoded. Only the scheme and host decide what opens.
QUrl AddressOf(const QString &text) { return QUrl(text, QUrl::TolerantMode); }

} // namespace

void RegisterOwnPath(const QString &path)
{
    QMutexLocker l(&g_lock);
    ownPaths().insert(canonical(path));
}

bool IsOwnPath(const QString &path)
{
    const QString c = canonical(path);
    QMutexLocker l(&g_lock);
    for (const QString &own : ownPaths()) {
        if (c == own || c.startsWith(own + QLatin1Char('/')))
            return true;
    }
    return false;
}

bool IsOpenableAddress(const QString &text)
{
    const QUrl url = AddressOf(text);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
           && !url.host().isEmpty();
}

void SetOpenHookForTests(OpenHook hook) { g_hook = hook; }

bool OpenExternal(const QString &target)
{
    QUrl url;
    if (IsOpenableAddress(target)) {
        url = AddressOf(target);
    } else {
        const QString local = target.startsWith(QLatin1String("file:"))
                                  ? QUrl(target).toLocalFile()
                                  : target;
        if (local.isEmpty() || !QFileInfo::exists(local) || !IsOwnPath(local))
            return false;
        url = QUrl::fromLocalFile(canonical(local));
    }
    if (g_hook)
        return g_hook(url.toString());
    return QDesktopServices::openUrl(url);
}

bool RevealInFolder(const QString &path)
{
    const QFileInfo fi(path);
    if (!fi.isFile() || !IsOwnPath(path))
        return false;
    const QUrl url = QUrl::fromLocalFile(QFileInfo(canonical(path)).absolutePath());
    if (g_hook)
        return g_hook(url.toString());
    return QDesktopServices::openUrl(url);
}

} // namespace brim::platform
