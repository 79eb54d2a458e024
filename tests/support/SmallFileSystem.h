#pragma once
// A small real file system for the tests of a full disk: a tmpfs of the given
// size mounted on a private folder while the object lives. Mounting needs the
// right to mount (root in the test containers); without it IsMounted() is
// false and the caller skips, naming the reason.
#include <QString>
#include <QTemporaryDir>

namespace brim::test {

class TSmallFileSystem
{
public:
    explicit TSmallFileSystem(qint64 ABytes);
    ~TSmallFileSystem();
    TSmallFileSystem(const TSmallFileSystem &) = delete;
    TSmallFileSystem &operator=(const TSmallFileSystem &) = delete;

    bool IsMounted() const { return FMounted; }
    // Why it is not mounted.
    const QString &Reason() const { return FReason; }
    QString Path() const { return FDir.path(); }
    QString FilePath(const QString &AName) const { return FDir.filePath(AName); }
    // Fills the free space with a file of its own ("filler"), leaving about
    // ALeave bytes free; FreeSpace() then gives it back.
    void Fill(qint64 ALeave = 0);
    void FreeSpace();
    // Mounts it again read-only or writable; false when that failed.
    bool SetReadOnly(bool AReadOnly);
    qint64 FreeBytes() const;

private:
    QTemporaryDir FDir;
    bool FMounted = false;
    QString FReason;
};

} // namespace brim::test
