/*
 * Decides what may be handed to the desktop and then hands it over. Paths the program wrote are
 * collected in one mutex-guarded set by RegisterOwnPath, and the functions that open or show local
 * files check against it through IsOwnPath, so registration has to come first. Web and mail
 * addresses are judged by their form alone. Showing a file selected goes over D-Bus and falls back
 * to opening its folder.
 */
#include "platform/ShellLauncher.h"

#include <QAtomicInt>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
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
    // Built on first use, so a call during static initialisation finds a usable set.
    static QSet<QString> s;
    return s;
}
OpenHook g_hook = nullptr;

QString canonical(const QString &path)
{
    QFileInfo fi(path);
    // canonicalFilePath resolves links but returns an empty string for a path that does not exist;
    // the cleaned absolute path then stands in, so a file can be registered before it is written.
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
    // Resolved before the lock is taken, so file system access does not hold up other callers.
    const QString c = canonical(path);
    QMutexLocker l(&g_lock);
    for (const QString &own : ownPaths()) {
        // The added slash keeps the match on whole folder names: "/home/out" covers
        // "/home/out/a.html" but not "/home/output".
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
    // A mail address has no host; the recipient is in the path, so "mailto:" alone is refused.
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
        // toLocalFile gives an empty string for a URL that is not local, which is refused here
        // together with missing and unregistered paths.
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
    // The containing folder is opened, not the file. It need not be registered itself, since the
    // check above is on the file.
    const QUrl url = QUrl::fromLocalFile(QFileInfo(canonical(path)).absolutePath());
    if (g_hook)
        return g_hook(url.toString());
    return QDesktopServices::openUrl(url);
}

QString SessionBusAddress()
{
    const QString named = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (!named.isEmpty())
        return named;
    // Only the user's own bus: never a bus started on demand for this call.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString socket = runtime + QStringLiteral("/bus");
    // The socket must exist, as a path with nothing behind it would only lead to a failed
    // connection.
    if (!runtime.isEmpty() && QFileInfo(socket).exists() && !QFileInfo(socket).isDir())
        return QStringLiteral("unix:path=") + socket;
    return QString();
}

bool ShowInFileManager(const QString &path, std::function<void(bool)> ADone)
{
    return ShowInFileManagerOnBus(path, SessionBusAddress(), std::move(ADone));
}

bool ShowInFileManagerOnBus(const QString &path, const QString &ABusAddress, std::function<void(bool)> ADone)
{
    const QFileInfo fi(path);
    if (!fi.isFile() || !IsOwnPath(path))
        return false;
    const QString file = canonical(path);
    // Holds copies of the path and the callback because it may run long after this function has
    // returned.
    auto fallBack = [file, ADone] {
        RevealInFolder(file);
        if (ADone)
            ADone(false);
    };
    // True means that the request was accepted. On this path ADone has already been called with
    // false before the return.
    if (ABusAddress.isEmpty()) {
        fallBack();
        return true;
    }
    // A connection of its own for each request: the environment may name
    // another bus by the next one, and nothing stays open in between.
    static QAtomicInt serial;
    // connectToBus returns the existing connection when a name is in use, so the counter gives
    // each request a new one.
    const QString name = QStringLiteral("brim-file-manager-%1").arg(serial.fetchAndAddRelaxed(1));
    QDBusConnection bus = QDBusConnection::connectToBus(ABusAddress, name);
    if (!bus.isConnected()) {
        QDBusConnection::disconnectFromBus(name);
        fallBack();
        return true;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs, so the path is sent as an encoded file URL: a space becomes
    // %20.
    call << QStringList{QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)} << QString();
    // A file manager started by the bus for this request may take a while.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 20000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, name, ADone, fallBack](QDBusPendingCallWatcher *) {
                         const bool shown = !watcher->isError();
                         // The watcher is still emitting its signal here, so it is deleted later
                         // from the event loop.
                         watcher->deleteLater();
                         // The named connection outlives the local bus variable and stays
                         // registered until this call.
                         QDBusConnection::disconnectFromBus(name);
                         if (!shown) {
                             fallBack();
                             return;
                         }
                         if (ADone)
                             ADone(true);
                     });
    return true;
}

} // namespace brim::platform
