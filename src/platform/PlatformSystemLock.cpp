#include "PlatformSystemLock.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brim::platform {

namespace {

// The user's runtime folder when it is a private folder of this user, else
// the temp folder.
QString LockFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat st = {};
    if (!runtime.isEmpty() && ::stat(runtime.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()
        && (st.st_mode & 077) == 0)
        return QString::fromLocal8Bit(runtime);
    return QDir::tempPath();
}

// Letters, digits, '-' and '_' only: the name never leaves the folder.
QString SafeFileName(const QString &AName)
{
    QString out;
    for (QChar c : AName)
        out += (c.isLetterOrNumber() && c.unicode() < 128) || c == u'-' || c == u'_' ? c : QChar(u'_');
    return out.left(200);
}

bool SetLock(int AFd, short AType)
{
    struct flock lock = {};
    lock.l_type = AType;
    lock.l_whence = SEEK_SET;
    return ::fcntl(AFd, F_OFD_SETLK, &lock) == 0;
}

} // namespace

TTimedSystemLock::TTimedSystemLock(const QString &AName)
    : FFileName(LockFolder() + QLatin1Char('/') + SafeFileName(AName) + QStringLiteral(".lock"))
{
}

TTimedSystemLock::~TTimedSystemLock()
{
    Release();
    if (FFd >= 0)
        ::close(FFd);
}

bool TTimedSystemLock::OpenFile()
{
    if (FFd >= 0)
        return true;
    const QByteArray path = QFile::encodeName(FFileName);
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // Only a plain file of this user carries the lock.
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
        ::close(fd);
        return false;
    }
    FFd = fd;
    return true;
}

bool TTimedSystemLock::Acquire(int ATimeoutMs)
{
    if (FHeld)
        return true;
    if (!OpenFile())
        return false;
    QDeadlineTimer deadline(std::max(0, ATimeoutMs));
    int pause = 1;
    for (;;) {
        if (SetLock(FFd, F_WRLCK)) {
            FHeld = true;
            return true;
        }
        if (errno != EAGAIN && errno != EACCES && errno != EINTR)
            return false;
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return false;
        // Holders keep the lock for a moment only: short pauses, growing.
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(left, pause)));
        pause = std::min(pause * 2, 16);
    }
}

void TTimedSystemLock::Release()
{
    if (!FHeld)
        return;
    SetLock(FFd, F_UNLCK);
    FHeld = false;
}

} // namespace brim::platform
