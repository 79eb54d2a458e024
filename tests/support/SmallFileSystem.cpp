/*
 * Mounts a tmpfs of limited size on a temporary folder, so that a test meets the kernel's own
 * errors for a full or read-only disk. If the mount fails, FMounted stays false, and the
 * destructor and SetReadOnly() then make no mount calls. Fill() and FreeSpace() work through one
 * file, which the first grows and the second removes.
 */
#include "support/SmallFileSystem.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace brim::test {

TSmallFileSystem::TSmallFileSystem(qint64 ABytes)
{
    if (!FDir.isValid()) {
        FReason = QStringLiteral("no temporary folder");
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(ABytes) + ",mode=0700";
    if (::mount("brimtest", QFile::encodeName(FDir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                options.constData())
        != 0) {
        FReason = QStringLiteral("a tmpfs cannot be mounted here: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    FMounted = true;
}

TSmallFileSystem::~TSmallFileSystem()
{
    // Detaching works even while a file on it is still open, and it comes before FDir removes the
    // folder.
    if (FMounted)
        ::umount2(QFile::encodeName(FDir.path()).constData(), MNT_DETACH);
}

qint64 TSmallFileSystem::FreeBytes() const
{
    struct statvfs info{};
    if (::statvfs(QFile::encodeName(FDir.path()).constData(), &info) != 0)
        return -1;
    return qint64(info.f_bavail) * qint64(info.f_frsize);
}

void TSmallFileSystem::Fill(qint64 ALeave)
{
    const int fd = ::open(QFile::encodeName(FilePath(QStringLiteral("filler"))).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const QByteArray page(4096, 'f');
    for (;;) {
        const qint64 free = FreeBytes();
        if (free <= ALeave)
            break;
        // Free space is measured anew before each write. With 10000 bytes free and 5000 to leave,
        // the first write asks for 4096; if 5904 are then free, the next asks for 904.
        const qint64 want = std::min<qint64>(page.size(), free - ALeave);
        if (::write(fd, page.constData(), size_t(want)) <= 0)
            break;
    }
    ::close(fd);
}

void TSmallFileSystem::FreeSpace() { QFile::remove(FilePath(QStringLiteral("filler"))); }

bool TSmallFileSystem::SetReadOnly(bool AReadOnly)
{
    if (!FMounted)
        return false;
    // A remount sets the flags afresh, so the two from the first mount are repeated here to keep
    // them.
    const unsigned long flags = MS_REMOUNT | MS_NOSUID | MS_NODEV | (AReadOnly ? MS_RDONLY : 0);
    return ::mount("brimtest", QFile::encodeName(FDir.path()).constData(), "tmpfs", flags, nullptr) == 0;
}

} // namespace brim::test
