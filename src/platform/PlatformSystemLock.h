#pragma once
// A lock shared by the processes of one user under one name, taken with a
// waiting limit. It is a lock on a file in the user's runtime folder (the
// temp folder when there is none); the kernel drops it when its holder ends,
// so a process that crashed never leaves it taken. Two lock objects of one
// process exclude each other as two processes would.
#include <QString>

namespace brim::platform {

class TTimedSystemLock
{
public:
    explicit TTimedSystemLock(const QString &AName);
    ~TTimedSystemLock();
    TTimedSystemLock(const TTimedSystemLock &) = delete;
    TTimedSystemLock &operator=(const TTimedSystemLock &) = delete;

    // Takes the lock, waiting at most ATimeoutMs (0: only a try); false when
    // it was not taken in time or the lock file cannot be used.
    bool Acquire(int ATimeoutMs);
    void Release();
    bool IsHeld() const { return FHeld; }
    // The file that carries the lock.
    QString FileName() const { return FFileName; }

private:
    bool OpenFile();
    QString FFileName;
    int FFd = -1;
    bool FHeld = false;
};

} // namespace brim::platform
