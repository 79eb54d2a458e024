/*
 * Provides the process-wide helpers for errors, files, number and shape texts, random strings,
 * deferred calls and URL coding. File contents are written through WriteFileAtomic, which fills a
 * temporary file and renames it over the target; CopyFile builds on it and RemoveWriteLeftovers
 * clears up after killed writers. Number texts are parsed and formatted without regard to the
 * locale, and the shape functions reuse those routines. Failures come back as false or a neutral
 * value in the Try, Get and similar functions, and as exceptions elsewhere. The test hooks are
 * shared between threads behind a mutex.
 */
#include "talvik/TalvikSystemUtils.h"
#include "talvik/TalvikTimeZone.h"

#include "platform/PlatformPaths.h"
#include "platform/ShellLauncher.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QMutex>
#include <QStringDecoder>
#include <QThread>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// ====================================================================== errors

TLastErrorType GetLastErrorType()
{
    // errno is overwritten by later system calls, so this has to be asked directly after the call
    // that failed.
    return GetLastErrorType(errno);
}

// Sorts errno values into the few cases a user message needs. A read-only file system counts as a
// permission error and an exceeded quota as a full disk.
TLastErrorType GetLastErrorType(int errorCode)
{
    switch (errorCode) {
    case EACCES:
    case EPERM:
    case EROFS:
        return ertPermissionError;
    case EBUSY:
    case ETXTBSY:
        return ertIsBeingUsed;
    case ENOSPC:
    case EDQUOT:
        return ertNotEnoughDiskSpace;
    case ENOMEM:
        return ertOutOfMemory;
    default:
        return ertOther;
    }
}

void RaiseUnknownError()
{
    throw EBrimError(QStringLiteral("UnKnown Error."));
}

void RaiseError(const QString &message)
{
    throw EBrimError(message);
}

void RaiseTalvikError(const QString &message)
{
    throw ETalvikError(message);
}

void RaiseIngoreInfoError(const QString &message)
{
    throw EIngoreInfoError(message);
}

// An ordinary run-time check, so it also works in builds where the assert macro is compiled out.
void AssertTrue(bool condition, const QString &message)
{
    if (!condition)
        throw EAssertionFailed(message.isEmpty() ? QStringLiteral("Assertion failed") : message);
}

void AssertCondition(bool condition, const QString &message)
{
    AssertTrue(condition, message);
}

// Rounds to the nearest whole number and sends ties to the even one: 2.5 gives 2, 3.5 gives 4, and
// -2.5 gives -2 (floor -3 is odd, so 1 is added). NaN gives 0.
qint64 RoundHalfEven(double value)
{
    if (std::isnan(value))
        return 0;
    // Casting a double outside the qint64 range is undefined, so such values, infinities included,
    // are clamped first. The constant is 2 to the 63rd.
    if (value >= 9.2233720368547758e18)
        return std::numeric_limits<qint64>::max();
    if (value <= -9.2233720368547758e18)
        return std::numeric_limits<qint64>::min();
    double whole = std::floor(value);
    const double frac = value - whole;
    if (frac > 0.5 || (frac == 0.5 && std::fmod(whole, 2.0) != 0.0))
        whole += 1.0;
    return static_cast<qint64>(whole);
}

// ====================================================================== files and folders

namespace {

[[noreturn]] void RaiseIo(const QString &what, const QString &detail)
{
    throw EInOutError(what + QStringLiteral(": ") + detail);
}

QString SysMessage()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Hidden and system entries are included because a folder still holding one of them could not be
// removed by rmdir.
constexpr QDir::Filters kAllEntries = QDir::AllEntries | QDir::Hidden | QDir::System
                                      | QDir::NoDotAndDotDot;

// isDir() follows links, so a link to a folder has to be ruled out separately; the recursive
// functions below would otherwise walk out of their tree.
bool IsRealDir(const QFileInfo &fi)
{
    return fi.isDir() && !fi.isSymLink();
}

// exists() looks at the target of a link, so a broken link would seem absent without the second
// test.
bool EntryExists(const QString &path)
{
    const QFileInfo fi(path);
    return fi.exists() || fi.isSymLink();
}

} // namespace

// A relative path is taken from the documents folder, not from the working directory; "." and ".."
// parts are resolved in both cases.
QString ExpandPath(const QString &path)
{
    if (QDir::isAbsolutePath(path))
        return QDir::cleanPath(path);
    return QDir::cleanPath(brim::platform::DocumentsDir() + QLatin1Char('/') + path);
}

void ForceDirectories(const QString &dir)
{
    if (QFileInfo(dir).isDir())
        return;
    QString current = ExpandPath(dir);
    QStringList missing;
    int levels = 100;
    // Climbs from the wanted folder to the nearest existing one and prepends each missing level,
    // so parents come first: with only /a present, /a/b/c yields /a/b, then /a/b/c. The counter
    // stops at the 100th missing level.
    while (!current.isEmpty() && !QFileInfo::exists(current)) {
        missing.prepend(current);
        if (--levels <= 0)
            throw EDirPathError(QStringLiteral("Dir is Invalid."));
        const int cut = current.lastIndexOf(QLatin1Char('/'));
        current = cut > 0 ? current.left(cut) : QString();
    }
    for (const QString &level : std::as_const(missing)) {
        // A failed mkdir is accepted when the folder is there anyway, for example because another
        // process made it in the meantime.
        if (!QDir().mkdir(level) && !QFileInfo(level).isDir())
            RaiseIo(QStringLiteral("Cannot create folder ") + level, SysMessage());
    }
}

void ForceFileDirectory(const QString &fileName)
{
    const QString folder = QFileInfo(ExpandPath(fileName)).absolutePath();
    if (!folder.isEmpty())
        ForceDirectories(folder);
}

namespace {

// The writer's own mark on its temporary files: NAME + this + 6 letters or digits.
constexpr QLatin1StringView kWriteTempMark(".brimsave-");
constexpr int kWriteTempRandomLength = 6;

// The lock and the hooks are function-local statics, set up at first use, so they do not depend on
// the order in which globals are initialised.
QMutex &WriteHooksLock()
{
    static QMutex lock;
    return lock;
}

TFileWriteTestHooks &WriteHooks()
{
    static TFileWriteTestHooks hooks;
    return hooks;
}

// Returns a copy taken under the lock. A running write keeps the hooks it started with, and they
// are called without the lock held.
TFileWriteTestHooks CurrentWriteHooks()
{
    QMutexLocker lock(&WriteHooksLock());
    return WriteHooks();
}

// Accepts a tail of exactly the length RandomString is asked for, so a file such as
// "notes.txt.brimsave-old" is not mistaken for a leftover. It has to stay in step with
// kWriteTempRandomLength and the alphabet of RandomString.
bool IsWriteTempSuffix(QStringView ASuffix)
{
    if (ASuffix.size() != kWriteTempRandomLength)
        return false;
    for (QChar c : ASuffix)
        if (!(c.isDigit() || (c.unicode() < 128 && c.isLetter())))
            return false;
    return true;
}

// The file a write goes to: a link is written through to what it names.
QString WriteTarget(const QString &fileName)
{
    // Renaming over a link would replace the link itself and leave the file it names unchanged, so
    // the target is resolved first.
    const QFileInfo info(fileName);
    return info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
}

// The temporary file of one write: closed, and removed unless it became the target.
struct TWriteTemp
{
    int Fd = -1;
    QByteArray Name; // empty while the file has no name
    ~TWriteTemp()
    {
        // Name is cleared once the rename has succeeded; until then each early return of the
        // writer removes its temporary file here. The name goes before the descriptor, and with it
        // the lock, is closed.
        if (!Name.isEmpty())
            ::unlink(Name.constData());
        if (Fd >= 0)
            ::close(Fd);
    }
    // Gives a nameless O_TMPFILE file a name beside the target. linkat never replaces an existing
    // file, which is why a random name is used here and the target is taken over by a later
    // rename. A name already in use leads to another draw, up to 100 times; other errors end the
    // search with errno set.
    bool Link(const QByteArray &ATarget)
    {
        const QByteArray proc = "/proc/self/fd/" + QByteArray::number(Fd);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = ATarget + QFile::encodeName(kWriteTempMark + RandomString(kWriteTempRandomLength));
            // The /proc entry is itself a link to the open file, so AT_SYMLINK_FOLLOW is needed to
            // link the file rather than the entry.
            int rc = ::linkat(AT_FDCWD, proc.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW);
            if (rc != 0 && errno == ENOENT) // no /proc: linked directly where that is allowed
                rc = ::linkat(Fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH);
            if (rc == 0) {
                Name = name;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }
    // The way for file systems without O_TMPFILE. O_EXCL makes the open fail on an existing name,
    // so no other file is ever opened or cut short; the file has its name from the start.
    bool Create(const QByteArray &ATarget, mode_t AMode)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = ATarget + QFile::encodeName(kWriteTempMark + RandomString(kWriteTempRandomLength));
            Fd = ::open(name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, AMode);
            if (Fd >= 0) {
                Name = name;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }
};

} // namespace

// Affects writes that start afterwards; a running write works on its own copy.
void SetFileWriteTestHooks(TFileWriteTestHooks AHooks)
{
    QMutexLocker lock(&WriteHooksLock());
    WriteHooks() = std::move(AHooks);
}

bool WriteFileAtomic(const QString &fileName, const QByteArray &bytes, TFileWriteError &error,
                     const std::function<void(qint64 AWritten)> &AProgress)
{
    // The order carries the guarantee: write all bytes to a temporary file in the target's folder,
    // sync it, name it, rename it over the target, then sync the folder. Each return before the
    // rename leaves the old file as it was, and the destructor of `temp` cleans up. The same
    // folder matters because rename cannot cross file systems.
    error = {};
    // Takes the code as an argument, so errno is read at the point of failure before later calls
    // can change it. It returns false so that a caller can return its result directly.
    auto fail = [&error](int ACode) {
        error.Code = ACode;
        error.Text = QString::fromLocal8Bit(std::strerror(ACode));
        return false;
    };
    const TFileWriteTestHooks hooks = CurrentWriteHooks();
    const QString target = WriteTarget(fileName);
    const QByteArray targetName = QFile::encodeName(target);
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    struct stat old{};
    const bool exists = ::stat(targetName.constData(), &old) == 0;
    // Stopped here rather than at the rename, before any bytes have been written.
    if (exists && S_ISDIR(old.st_mode))
        return fail(EISDIR);
    // An existing file passes on its permission bits; a new one starts from 0666, which the
    // process's umask then reduces.
    const mode_t mode = exists ? (old.st_mode & 07777) : 0666;

    TWriteTemp temp;
    // Without a name until it is complete, where the file system allows:
    // a killed writer then leaves nothing behind.
    temp.Fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    // Without O_TMPFILE support a named temporary file is used instead, and the error reported is
    // the one from that second attempt.
    if (temp.Fd < 0 && !temp.Create(targetName, mode))
        return fail(errno);
    // Held until the rename: RemoveWriteLeftovers leaves a running write alone.
    ::flock(temp.Fd, LOCK_EX);
    // The umask also cuts the mode given to open: 0664 under umask 022 would become 0644. fchmod
    // is not subject to it and restores the old bits exactly.
    if (exists)
        ::fchmod(temp.Fd, mode);

    // Unbuffered and counted: a short write (full disk, size limit) is seen
    // here and never committed.
    const qint64 free = hooks.FreeBytes ? hooks.FreeBytes(target) : -1;
    // One write covers at most 1 MiB, which also sets how often AProgress is called: 2.5 MiB
    // written without short counts reports after 1, 2 and 2.5 MiB.
    constexpr qint64 chunk = 1 << 20;
    qint64 written = 0;
    while (written < bytes.size()) {
        qint64 want = std::min(chunk, qint64(bytes.size()) - written);
        // A hook can pretend a limited amount of free space; -1 means no limit. With 1500000 free
        // bytes and 3000000 to write, the steps are 1048576 and 451424, and the next round fails
        // with ENOSPC.
        if (free >= 0) {
            if (written >= free)
                return fail(ENOSPC);
            want = std::min(want, free - written);
        }
        const ssize_t n = ::write(temp.Fd, bytes.constData() + written, size_t(want));
        if (n < 0) {
            // A signal interrupted the call before anything was written, so the same piece is
            // tried again.
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        // No progress and no error would repeat forever, so it is treated as a full disk.
        if (n == 0)
            return fail(ENOSPC);
        written += n;
        if (AProgress)
            AProgress(written);
    }
    // On the disk before it takes the old file's place: some file systems
    // report a full disk only here.
    if (::fsync(temp.Fd) != 0)
        return fail(errno);
    if (temp.Name.isEmpty() && !temp.Link(targetName))
        return fail(errno);
    // At this point the temporary file is complete and named while the old target is still in
    // place.
    if (hooks.BeforeRename)
        hooks.BeforeRename(QFile::decodeName(temp.Name));
    // rename swaps the name in one step: a reader opening the target gets either the whole old
    // file or the whole new one.
    if (::rename(temp.Name.constData(), targetName.constData()) != 0)
        return fail(errno);
    // The temporary name no longer exists, and the destructor must not try to unlink it.
    temp.Name.clear();
    // The rename itself is kept too.
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failing to open or sync the folder is not reported, because the new file has already
    // replaced the old one.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// The variant for callers that need only the message; *error is left alone on success.
bool WriteFileAtomic(const QString &fileName, const QByteArray &bytes, QString *error)
{
    TFileWriteError failure;
    if (WriteFileAtomic(fileName, bytes, failure))
        return true;
    if (error)
        *error = failure.Text;
    return false;
}

// Deletes temporary files that killed writers left beside fileName and returns how many went.
// Three tests must agree: the prefix made from the target's own name, the form of the random tail,
// and a lock that can be taken.
int RemoveWriteLeftovers(const QString &fileName)
{
    const QFileInfo target(WriteTarget(fileName));
    const QString prefix = target.fileName() + kWriteTempMark;
    int removed = 0;
    const QStringList names = QDir(target.absolutePath()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (!name.startsWith(prefix) || !IsWriteTempSuffix(QStringView(name).mid(prefix.size())))
            continue;
        const QByteArray path = QFile::encodeName(target.absolutePath() + QLatin1Char('/') + name);
        // O_NOFOLLOW refuses a symbolic link under such a name, so nothing outside the folder is
        // opened or locked.
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        // A writer that still runs holds its lock; a killed one holds none.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

void CopyFile(const QString &source, const QString &dest)
{
    // Compares the path texts only; copying a file onto itself has nothing to do.
    if (source == dest)
        return;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        RaiseIo(QStringLiteral("Cannot read ") + source, in.errorString());
    const QByteArray bytes = in.readAll();
    // readAll() returns what it got before an error, so the error state is checked before a cut
    // copy could replace the destination.
    if (in.error() != QFileDevice::NoError)
        RaiseIo(QStringLiteral("Cannot read ") + source, in.errorString());
    ForceFileDirectory(dest);
    // Written beside the destination and renamed over it: a failed copy
    // leaves the old destination in place instead of nothing.
    TFileWriteError error;
    if (!WriteFileAtomic(dest, bytes, error))
        RaiseIo(QStringLiteral("Cannot write ") + dest, error.Text);
    // The copy is never read-only, whatever the source was.
    QFile::setPermissions(dest, in.permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void CopyDirectory(const QString &sourceDir, const QString &destDir)
{
    // Merges into an existing destination: files of the same name are replaced and others stay.
    // The files of one level are copied before its subfolders are entered, and the first failure
    // raises and ends the copy.
    ForceDirectories(destDir);
    const QFileInfoList entries = QDir(sourceDir).entryInfoList(kAllEntries, QDir::Name);
    for (const QFileInfo &fi : entries) {
        if (!IsRealDir(fi))
            CopyFile(fi.filePath(), destDir + QLatin1Char('/') + fi.fileName());
    }
    for (const QFileInfo &fi : entries) {
        if (IsRealDir(fi))
            CopyDirectory(fi.filePath(), destDir + QLatin1Char('/') + fi.fileName());
    }
}

void DeleteFile(const QString &fileName, bool raiseError)
{
    // A missing file counts as deleted. A broken link counts as present, and removing a link
    // leaves its target alone.
    if (fileName.isEmpty() || !EntryExists(fileName))
        return;
    QFile f(fileName);
    if (!f.remove() && raiseError)
        RaiseIo(QStringLiteral("Cannot delete ") + fileName, f.errorString());
}

// Removes the files first, then with `recursive` the subfolders, then with `removeSelf` the
// folder. Without `recursive`, a remaining subfolder makes the final rmdir fail and raise; without
// `removeSelf`, the folder itself stays.
void DeleteDirectory(const QString &dir, bool recursive, bool removeSelf)
{
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return;
    const QFileInfoList entries = QDir(dir).entryInfoList(kAllEntries, QDir::Unsorted);
    for (const QFileInfo &fi : entries) {
        if (!IsRealDir(fi)) // a link to a folder is removed, never followed
            DeleteFile(fi.filePath(), true);
    }
    if (recursive) {
        for (const QFileInfo &fi : entries) {
            if (IsRealDir(fi))
                DeleteDirectory(fi.filePath(), true, true);
        }
    }
    // If the folder is already gone, a failed rmdir is no error.
    if (removeSelf && !QDir().rmdir(dir) && QFileInfo(dir).isDir())
        RaiseIo(QStringLiteral("Cannot remove folder ") + dir, SysMessage());
}

QDateTime FileCreationTime(const QFileInfo &AFile)
{
    const QDateTime born = AFile.birthTime();
    if (born.isValid())
        return born;
    // Without a recorded birth the last status change is the nearest: unlike
    // the last write it is never carried over from an archive or a copy.
    return AFile.metadataChangeTime();
}

// Works through the tree below `dir` and removes files by age in whole days, then subfolders that
// are empty afterwards, including those that were empty before. `dir` itself stays. An empty
// filter lets every file through; a given one is asked about files, not folders.
void DeleteExpiredFiles(const QString &dir, int days,
                        const std::function<bool(const QString &)> &filter)
{
    if (!QFileInfo(dir).isDir())
        return;
    const QDateTime now = QDateTime::currentDateTime();
    const QFileInfoList entries = QDir(dir).entryInfoList(kAllEntries, QDir::Unsorted);
    for (const QFileInfo &fi : entries) {
        if (IsRealDir(fi))
            continue;
        // Division drops the started day: a file 47 hours old has 169200 seconds, which gives 1,
        // so it survives days = 2.
        const qint64 ageDays = FileCreationTime(fi).secsTo(now) / 86400;
        if (ageDays >= days && (!filter || filter(fi.filePath())))
            DeleteFile(fi.filePath(), true);
    }
    for (const QFileInfo &fi : entries) {
        if (!IsRealDir(fi))
            continue;
        DeleteExpiredFiles(fi.filePath(), days, filter);
        // Tested after the recursive call, so a chain of nested folders that has become empty
        // disappears from the inside out.
        if (QDir(fi.filePath()).isEmpty(kAllEntries))
            DeleteDirectory(fi.filePath(), true, true);
    }
}

namespace {
bool SumDirectory(const QString &dir, bool recursive, qint64 &total)
{
    QDir d(dir);
    // One unreadable folder makes the whole sum fail instead of giving a total that is too small.
    if (!d.isReadable())
        return false;
    const QFileInfoList entries = d.entryInfoList(kAllEntries, QDir::Unsorted);
    for (const QFileInfo &fi : entries) {
        // Links are skipped, so the sum stays inside the tree and a link back to a parent cannot
        // cause an endless descent.
        if (fi.isSymLink())
            continue;
        if (fi.isDir()) {
            if (recursive && !SumDirectory(fi.filePath(), true, total))
                return false;
        } else {
            total += fi.size();
        }
    }
    return true;
}
} // namespace

// 0 stands for an empty folder, a missing one and one that could not be read in full.
qint64 GetDirectorySize(const QString &dir, bool recursive)
{
    if (!QFileInfo(dir).isDir())
        return 0;
    qint64 total = 0;
    return SumDirectory(dir, recursive, total) ? total : 0;
}

qint64 GetFileSize(const QString &fileName)
{
    const QFileInfo fi(fileName);
    return fi.isFile() ? fi.size() : 0;
}

QStringList GetFilesByExt(const QString &dir, const QString &ext)
{
    QStringList result;
    const QFileInfoList entries = QDir(dir).entryInfoList(
        QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &fi : entries) {
        const QString path = fi.absoluteFilePath();
        // `ext` is compared with the end of the path regardless of case, so it should include the
        // dot: "txt" would also match "data.mytxt".
        if (ext.isEmpty() || path.endsWith(ext, Qt::CaseInsensitive))
            result.append(path);
    }
    return result;
}

QString FileMD5(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        RaiseIo(QStringLiteral("Cannot read ") + fileName, f.errorString());
    return StreamMD5(f);
}

QString StreamMD5(QIODevice &stream)
{
    // A seekable stream is hashed from its start wherever it stood, and is left at its end. A
    // sequential one is hashed from its current position.
    if (!stream.isSequential())
        stream.seek(0);
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(&stream);
    return QString::fromLatin1(hash.result().toHex().toUpper());
}

QString StringMD5(const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

// ====================================================================== shell launching

void ShowInExplorer(const QString &path)
{
    if (QFileInfo(path).isFile())
        brim::platform::RevealInFolder(path);
    else
        brim::platform::OpenExternal(path);
}

void ShellOpen(const QString &target)
{
    brim::platform::OpenExternal(target);
}

int OpenURL(const QString &target, bool /*maximized: the desktop decides*/)
{
    return brim::platform::OpenExternal(target) ? kShellOpenSucceeded : kShellOpenFailed;
}

bool RunProgram(const QString &program, const QStringList &args, bool /*show*/)
{
    // An argument list, never one command text: a blank or quote inside an
    // argument cannot split it or reach a shell. Only a named program file.
    const QFileInfo fi(program);
    // A bare name such as "ls" is refused, so the search path is never consulted. The program
    // starts in its own folder.
    if (!fi.isAbsolute() || !fi.isFile() || !fi.isExecutable())
        return false;
    return QProcess::startDetached(fi.absoluteFilePath(), args, fi.absolutePath());
}

// ====================================================================== number texts

namespace {

// Returns nothing for a text with a character above 127, since toLatin1() cannot represent every
// such character; the caller treats the empty result as no number.
QByteArray TrimmedAscii(const QString &text)
{
    const QString t = text.trimmed();
    for (QChar c : t) {
        if (c.unicode() > 127)
            return {};
    }
    return t.toLatin1();
}

// Parses sign and magnitude of an integer text into an unsigned 64-bit value.
// `hexBits` tells the width for the bit-pattern reading of hexadecimal texts.
bool ParseInteger(const QString &text, int hexBits, bool &negative, quint64 &magnitude, bool &hex)
{
    // Accepts leading spaces, one sign, then "$", "0x" or "x" before hexadecimal digits: "-$1F"
    // gives negative = true and magnitude 31. Trailing blanks are refused like other foreign
    // characters.
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i) == QLatin1Char(' '))
        ++i;
    negative = false;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    hex = false;
    if (i < n && text.at(i) == QLatin1Char('$')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text.at(i) == QLatin1Char('0')
               && (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X'))) {
        hex = true;
        i += 2;
    } else if (i < n && (text.at(i) == QLatin1Char('x') || text.at(i) == QLatin1Char('X'))) {
        hex = true;
        ++i;
    }
    // Rejects an empty text as well as a sign or prefix without digits.
    if (i >= n)
        return false;
    // Shifting a 64-bit value by 64 is undefined, so that width has its own case. Decimal texts
    // may use the full 64 bits here; the callers narrow them.
    const quint64 limit = hex ? (hexBits == 64 ? ~quint64(0) : (quint64(1) << hexBits) - 1)
                              : ~quint64(0);
    magnitude = 0;
    for (; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        const unsigned base = hex ? 16 : 10;
        // Tested before multiplying, so the product cannot wrap. For "$100000000" at 32 bits, the
        // magnitude is 268435456 before the last digit, above (4294967295 - 0) / 16 = 268435455,
        // and the text is refused.
        if (magnitude > (limit - digit) / base)
            return false;
        magnitude = magnitude * base + digit;
    }
    return true;
}

} // namespace

bool TryStrToInt64(const QString &text, qint64 &value)
{
    bool negative = false, hex = false;
    quint64 mag = 0;
    if (!ParseInteger(text, 64, negative, mag, hex))
        return false;
    // Hexadecimal is read as a bit pattern: sixteen F digits give -1.
    if (hex) {
        const qint64 v = static_cast<qint64>(mag);
        value = negative ? static_cast<qint64>(0 - mag) : v;
        return true;
    }
    if (negative) {
        // The negative range reaches one further than the positive. Subtracting in unsigned
        // arithmetic lets "-9223372036854775808" through without signed overflow.
        if (mag > quint64(std::numeric_limits<qint64>::max()) + 1)
            return false;
        value = static_cast<qint64>(0 - mag);
    } else {
        if (mag > quint64(std::numeric_limits<qint64>::max()))
            return false;
        value = static_cast<qint64>(mag);
    }
    return true;
}

bool TryStrToInt(const QString &text, int &value)
{
    bool negative = false, hex = false;
    quint64 mag = 0;
    if (!ParseInteger(text, 32, negative, mag, hex))
        return false;
    if (hex) {
        // Same bit-pattern reading at 32 bits: "0xFFFFFFFF" gives -1 and "-0x1" gives -1 too.
        const quint32 bits = static_cast<quint32>(negative ? 0u - static_cast<quint32>(mag)
                                                           : static_cast<quint32>(mag));
        value = static_cast<qint32>(bits);
        return true;
    }
    // Capping at 2 to the 40th keeps the cast and the negation in range for huge magnitudes; the
    // capped value is still outside int and is refused below.
    const qint64 v = negative ? -static_cast<qint64>(std::min<quint64>(mag, quint64(1) << 40))
                              : static_cast<qint64>(std::min<quint64>(mag, quint64(1) << 40));
    if (v < INT_MIN || v > INT_MAX)
        return false;
    value = static_cast<int>(v);
    return true;
}

bool TryStrToBool(const QString &text, bool &value)
{
    // Numbers are tried first: "0" is false, "0.5" and "-1" are true. Of words, only True and
    // False in any case are known; for others `value` is left alone.
    double number = 0;
    if (TryStrToFloatInv(text, number)) {
        value = number != 0.0;
        return true;
    }
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        value = true;
        return true;
    }
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        value = false;
        return true;
    }
    return false;
}

QString BoolToStr(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// Parses with a point as the decimal sign, whatever the locale. The sign is taken off by hand
// because from_chars does not accept a leading "+". `value` changes only on success.
bool TryStrToFloatInv(const QString &text, double &value)
{
    QByteArray a = TrimmedAscii(text);
    if (a.isEmpty())
        return false;
    const char *begin = a.constData();
    const char *end = begin + a.size();
    bool negative = false;
    if (*begin == '+' || *begin == '-') {
        negative = *begin == '-';
        ++begin;
    }
    if (begin == end || !(std::isdigit(static_cast<unsigned char>(*begin)) || *begin == '.'))
        return false; // no "inf", "nan" or a second sign
    double v = 0;
    const auto r = std::from_chars(begin, end, v, std::chars_format::general);
    // The whole text must be used up, so "1,5" and "1.5x" fail; a number too large for a double,
    // such as "1e400", fails as well.
    if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v))
        return false;
    value = negative ? -v : v;
    return true;
}

double StrToFloatInv(const QString &text)
{
    double v = 0;
    if (!TryStrToFloatInv(text, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return v;
}

double StrToFloatDefInv(const QString &text, double defaultValue)
{
    double v = 0;
    return TryStrToFloatInv(text, v) ? v : defaultValue;
}

namespace {

// Decimal digits (no leading zeros, at least one) and the decimal exponent of
// the first digit, rounded to `precision` significant digits.
void DecimalDigits(double value, int precision, QByteArray &digits, int &exponent)
{
    char buf[64];
    // Example: 1234.5 at precision 15 prints as "1.23450000000000e+03", which leaves the digits
    // "123450000000000" and the exponent 3. The sign is dropped here and added by the caller.
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value),
                                 std::chars_format::scientific, precision - 1);
    const QByteArray s(buf, int(r.ptr - buf)); // d.dddde±xx
    const int e = s.indexOf('e');
    digits = s.left(e);
    digits.replace(".", "");
    exponent = s.mid(e + 1).toInt();
}

} // namespace

// Writes up to 15 significant digits without trailing zeros, so 0.1 + 0.2 comes out as "0.3". A
// double that needs 16 or 17 digits does not survive a round trip bit for bit. "NAN" and "INF" are
// not read back by TryStrToFloatInv.
QString FloatToStrInv(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // Handled apart so that negative zero is written without a sign.
    if (value == 0.0)
        return QStringLiteral("0");
    QByteArray digits;
    int exp = 0;
    DecimalDigits(value, 15, digits, exp);
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);
    QByteArray out;
    if (value < 0)
        out.append('-');
    // `exp` is the power of ten of the first digit. 1e15 becomes "1E15" and 0.000001 becomes
    // "1E-6", while 0.00001 (exp -5) still gets four zeros after the point. 1500 is "15" padded
    // with two zeros, and 12.5 is "125" cut after exp + 1 = 2 digits.
    if (exp >= 15 || exp < -5) {
        out.append(digits.at(0));
        if (digits.size() > 1)
            out.append('.').append(digits.mid(1));
        out.append('E').append(QByteArray::number(exp));
    } else if (exp < 0) {
        out.append("0.").append(QByteArray(-exp - 1, '0')).append(digits);
    } else if (digits.size() <= exp + 1) {
        out.append(digits).append(QByteArray(exp + 1 - digits.size(), '0'));
    } else {
        out.append(digits.left(exp + 1)).append('.').append(digits.mid(exp + 1));
    }
    return QString::fromLatin1(out);
}

namespace {

// One section of a number format, taken apart by ParsePattern and applied by FormatFloatInv.
struct NumberPattern {
    QString prefix, suffix;
    int intZeros = 0;     // minimum integer digits
    int fracZeros = 0;    // minimum fraction digits
    int fracMax = 0;      // maximum fraction digits
    bool grouping = false;
    int expDigits = -1;   // -1: no exponent
    bool expPlus = false; // "E+": the sign is always written
};

// Splits a section into literal text and digit rules. Literals before the first placeholder or
// point go to the prefix, later ones to the suffix. "$#,##0.00" gives the prefix "$", grouping,
// one required integer digit and exactly two fraction digits.
NumberPattern ParsePattern(const QString &section)
{
    NumberPattern p;
    bool seenDigit = false, afterPoint = false;
    QString *literal = &p.prefix;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        // Quoted text is copied without its quotes and not read as placeholders; an unclosed quote
        // runs to the end of the section.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype close = section.indexOf(c, i + 1);
            const qsizetype stop = close < 0 ? section.size() : close;
            literal->append(section.mid(i + 1, stop - i - 1));
            i = stop;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            seenDigit = true;
            literal = &p.suffix;
            if (afterPoint) {
                // "0.0##" allows three fraction digits and requires one, because fracZeros keeps
                // the position of the last "0".
                ++p.fracMax;
                if (c == QLatin1Char('0'))
                    p.fracZeros = p.fracMax;
            } else if (c == QLatin1Char('0') || p.intZeros > 0) {
                // Once a "0" has been seen, a following "#" counts as a required digit as well:
                // "0#" asks for two.
                ++p.intZeros;
            }
        } else if (c == QLatin1Char('.') && !afterPoint) {
            afterPoint = true;
            literal = &p.suffix;
        } else if (c == QLatin1Char(',')) {
            p.grouping = true;
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && seenDigit
                   && i + 1 < section.size()
                   && (section.at(i + 1) == QLatin1Char('+') || section.at(i + 1) == QLatin1Char('-'))) {
            // "E+00" gives expPlus and two exponent digits; with "E-" a positive exponent is
            // written without a sign.
            p.expPlus = section.at(i + 1) == QLatin1Char('+');
            i += 2;
            p.expDigits = 0;
            while (i < section.size() && section.at(i) == QLatin1Char('0')) {
                ++p.expDigits;
                ++i;
            }
            // The loop above stopped on the first character it did not use; stepping back cancels
            // the increment of the for loop.
            --i;
        } else {
            literal->append(c);
        }
    }
    return p;
}

QString Group(const QString &intPart)
{
    QString out;
    for (qsizetype i = 0; i < intPart.size(); ++i) {
        // A comma goes wherever the number of digits left is a multiple of three: 1234567 becomes
        // 1,234,567. The input must be bare digits without a sign.
        if (i > 0 && (intPart.size() - i) % 3 == 0)
            out.append(QLatin1Char(','));
        out.append(intPart.at(i));
    }
    return out;
}

// Removes trailing zeros down to the digits the format requires: "50" becomes "5" with minDigits 1
// and stays with 2.
QString TrimFraction(QString frac, int minDigits)
{
    while (frac.size() > minDigits && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    return frac;
}

} // namespace

QString FormatFloatInv(const QString &format, double value)
{
    if (format.isEmpty() || !std::isfinite(value))
        return FloatToStrInv(value);
    // Up to three sections, for positive, negative and zero, are split at ";". Quotes are tracked
    // so that a quoted ";" stays text, and they are kept in the section for ParsePattern to
    // remove.
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections.append(current);
            current.clear();
            continue;
        }
        current.append(c);
    }
    sections.append(current);

    QString section = sections.at(0);
    bool writeMinus = value < 0;
    // A section for negative values supplies its own sign: "0.00;(0.00)" turns -1.5 into "(1.50)".
    // An empty one falls back to the first section with a minus sign.
    if (value < 0 && sections.size() > 1 && !sections.at(1).isEmpty()) {
        section = sections.at(1);
        writeMinus = false;
    } else if (value == 0 && sections.size() > 2 && !sections.at(2).isEmpty()) {
        section = sections.at(2);
    }
    const NumberPattern p = ParsePattern(section);
    const double magnitude = std::fabs(value);
    // The largest double has 309 digits before the point in fixed notation, and the buffer has to
    // take them.
    char buf[400];
    QString body;
    if (p.expDigits >= 0) {
        // Example: 12345 with "0.00E+00" is first printed as "1.23e+04" and then put together as
        // "1.23E+04". mid(2) skips the leading digit and the point.
        const auto r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific,
                                     p.fracMax);
        const QString s = QString::fromLatin1(buf, r.ptr - buf);
        const qsizetype e = s.indexOf(QLatin1Char('e'));
        const QString mantissa = s.left(e);
        const int exp = s.mid(e + 1).toInt();
        const QString frac = TrimFraction(mantissa.mid(2), p.fracZeros);
        body = mantissa.left(1) + (frac.isEmpty() ? QString() : QLatin1Char('.') + frac);
        QString expText = QString::number(std::abs(exp)).rightJustified(p.expDigits, QLatin1Char('0'));
        body += QLatin1Char('E') + (exp < 0 ? QStringLiteral("-") : p.expPlus ? QStringLiteral("+") : QString())
                + expText;
    } else {
        const auto r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::fixed,
                                     p.fracMax);
        const QString s = QString::fromLatin1(buf, r.ptr - buf);
        const qsizetype dot = s.indexOf(QLatin1Char('.'));
        QString intPart = dot < 0 ? s : s.left(dot);
        const QString frac = TrimFraction(dot < 0 ? QString() : s.mid(dot + 1), p.fracZeros);
        // Without a required integer digit a lone zero is dropped, so "#.##" writes 0.5 as ".5".
        if (intPart == QLatin1String("0") && p.intZeros == 0)
            intPart.clear();
        intPart = intPart.rightJustified(p.intZeros, QLatin1Char('0'));
        // Grouped after padding, so filled-in zeros count too: 7 with "0,000" becomes "0,007".
        if (p.grouping)
            intPart = Group(intPart);
        body = intPart + (frac.isEmpty() ? QString() : QLatin1Char('.') + frac);
        // With "#", a value such as 0.2 rounds to nothing at all; a "0" is shown rather than an
        // empty text.
        if (body.isEmpty())
            body = QStringLiteral("0");
        // A value that rounds to zero is written without a minus sign.
        if (writeMinus && body.count(QLatin1Char('0')) + body.count(QLatin1Char('.'))
                              + body.count(QLatin1Char(',')) == body.size())
            writeMinus = false;
    }
    return (writeMinus ? QStringLiteral("-") : QString()) + p.prefix + body + p.suffix;
}

QString VarToStrInv(const QVariant &value)
{
    // Floating and Boolean values take this file's own forms, such as "True" where toString()
    // would give "true". Null and invalid variants both give an empty text.
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return FloatToStrInv(value.toDouble());
    case QMetaType::Bool:
        return BoolToStr(value.toBool());
    case QMetaType::Nullptr:
    case QMetaType::UnknownType:
        return QString();
    default:
        return value.toString();
    }
}

bool IsNullVariant(const QVariant &value)
{
    // Null means a variant holding nullptr, as made by NullVariant(). A default-constructed,
    // invalid variant does not count.
    return value.typeId() == QMetaType::Nullptr;
}

void NullVariant(QVariant &value)
{
    value = QVariant::fromValue(nullptr);
}

QVariant NullVariant()
{
    return QVariant::fromValue(nullptr);
}

// ====================================================================== shapes as text

namespace {

// "(a,b,...)" -> the inner parts, trimmed; false when the brackets are missing.
bool InnerParts(const QString &text, QStringList &parts)
{
    const QString t = text.trimmed();
    if (t.size() < 2 || !t.startsWith(QLatin1Char('(')) || !t.endsWith(QLatin1Char(')')))
        return false;
    // "(1, 2)" gives "1" and "2"; "()" gives one empty part, so callers still have to check the
    // count.
    parts = t.mid(1, t.size() - 2).split(QLatin1Char(','));
    for (QString &p : parts)
        p = p.trimmed();
    return true;
}

int StrictInt(const QString &text)
{
    int v = 0;
    if (!TryStrToInt(text, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return v;
}

} // namespace

QString SizeToStr(const QSize &size)
{
    return QStringLiteral("(%1,%2)").arg(size.width()).arg(size.height());
}

QSize StrToSize(const QString &text)
{
    const QString t = text.trimmed();
    if (t.size() < 2)
        throw EConvertError(QStringLiteral("'%1' is not a valid size").arg(text));
    const QString inner = t.mid(1, t.size() - 2);
    const qsizetype comma = inner.indexOf(QLatin1Char(','));
    if (comma < 0)
        throw EConvertError(QStringLiteral("'%1' is not a valid size").arg(text));
    // Split at the first comma only: "(1,2,3)" passes "2,3" to StrictInt, which throws. Unlike the
    // point and rectangle readers below, a bad size raises instead of giving a default.
    return QSize(StrictInt(inner.left(comma).trimmed()), StrictInt(inner.mid(comma + 1).trimmed()));
}

QString PointToStr(const QPoint &point)
{
    return QStringLiteral("(%1,%2)").arg(point.x()).arg(point.y());
}

QString PointFToStr(const QPointF &point)
{
    return QLatin1Char('(') + FloatToStrInv(point.x()) + QLatin1Char(',') + FloatToStrInv(point.y())
           + QLatin1Char(')');
}

QPointF StrToPointF(const QString &text)
{
    QStringList parts;
    double x = 0, y = 0;
    // Both numbers must parse; otherwise the point is (0,0), which cannot be told from a stored
    // origin.
    if (!InnerParts(text, parts) || parts.size() != 2 || !TryStrToFloatInv(parts[0], x)
        || !TryStrToFloatInv(parts[1], y))
        return QPointF(0, 0);
    return QPointF(x, y);
}

// Writes left, top, right and bottom with the right edge as x + width, because QRect::right() is
// one less. A rectangle at 10,20 sized 30 by 40 becomes "(10,20,40,60)", and StrToRect subtracts
// to get the size back.
QString RectToStr(const QRect &rect)
{
    return QStringLiteral("(%1,%2,%3,%4)")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.x() + rect.width())
        .arg(rect.y() + rect.height());
}

QRect StrToRect(const QString &text)
{
    QStringList parts;
    if (!InnerParts(text, parts) || parts.size() != 4)
        return QRect();
    qint64 v[4];
    for (int i = 0; i < 4; ++i) {
        double d = 0;
        // Fractions are accepted and rounded half to even: "(0.5,0,10.5,20)" becomes left 0, top
        // 0, width 10, height 20. Larger numbers than INT_MAX are refused because the result is
        // stored in int.
        if (!TryStrToFloatInv(parts[i], d) || std::fabs(d) > INT_MAX)
            return QRect();
        v[i] = RoundHalfEven(d);
    }
    return QRect(int(v[0]), int(v[1]), int(v[2] - v[0]), int(v[3] - v[1]));
}

QString RectFArrayToStr(const QList<QRectF> &rects)
{
    QStringList items;
    // Each edge is rounded to a whole number by itself, so fractions are lost on a round trip
    // through StrToRectFArray.
    for (const QRectF &r : rects) {
        items.append(QStringLiteral("{\"left\":%1,\"top\":%2,\"right\":%3,\"bottom\":%4}")
                         .arg(RoundHalfEven(r.left()))
                         .arg(RoundHalfEven(r.top()))
                         .arg(RoundHalfEven(r.right()))
                         .arg(RoundHalfEven(r.bottom())));
    }
    return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
}

namespace {
QRectF ParseRectObject(QString text)
{
    text.remove(QLatin1Char('{'));
    text.remove(QLatin1Char('}'));
    int left = 0, top = 0, right = 0, bottom = 0;
    // Keys are compared with their quotes and may come in any order. A missing key leaves its edge
    // at 0 and an unknown one is ignored, but a known key without a whole number raises through
    // StrictInt.
    for (const QString &part : text.split(QLatin1Char(','))) {
        const qsizetype colon = part.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString key = part.left(colon).trimmed();
        const QString value = part.mid(colon + 1).trimmed();
        if (key == QLatin1String("\"left\""))
            left = StrictInt(value);
        else if (key == QLatin1String("\"top\""))
            top = StrictInt(value);
        else if (key == QLatin1String("\"right\""))
            right = StrictInt(value);
        else if (key == QLatin1String("\"bottom\""))
            bottom = StrictInt(value);
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}
} // namespace

QList<QRectF> StrToRectFArray(const QString &text)
{
    QString rest = text;
    rest.remove(QLatin1Char('['));
    rest.remove(QLatin1Char(']'));
    QList<QRectF> result;
    QString object;
    // Text between objects, such as the separating commas, also gathers in `object` and is thrown
    // away when the next "{" starts it anew. An object without its closing brace adds nothing.
    for (QChar c : std::as_const(rest)) {
        if (c == QLatin1Char('{')) {
            object = QStringLiteral("{");
        } else if (c == QLatin1Char('}')) {
            object.append(c);
            result.append(ParseRectObject(object));
            object.clear();
        } else {
            object.append(c);
        }
    }
    return result;
}

QString ShortStringToStr(const QByteArray &shortString)
{
    return QString::fromUtf8(shortString);
}

// ====================================================================== random strings

QString RandomString(int count)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890";
    // sizeof counts the terminating zero, which must never be drawn.
    constexpr int kSize = sizeof kAlphabet - 1; // 62
    QString out;
    out.reserve(qMax(0, count));
    // The process-wide generator is seeded once by the system; reseeding from
    // the clock per call would repeat texts within one clock tick.
    for (int i = 0; i < count; ++i)
        out.append(QLatin1Char(kAlphabet[QRandomGenerator::global()->bounded(kSize)]));
    return out;
}

QString NewRandomString(const QString &oldText, int count)
{
    if (count <= 0)
        return QString(); // nothing else can be drawn
    QString s;
    // Draws again until the text differs from oldText; with one character, a repeat has a chance
    // of 1 in 62 per draw.
    do {
        s = RandomString(count);
    } while (s == oldText);
    return s;
}

// ====================================================================== deferred calls

TBrimTimer::TBrimTimer(int milliseconds, std::function<void()> proc, QObject *notifyOwner,
                       QObject *parent)
    : QTimer(parent), FTimerProc(std::move(proc)), FNotifyOwner(notifyOwner)
{
    // A one-shot timer that runs its procedure once and then deletes itself, so it must be created
    // with new. If a notify owner is given and dies first, the call is cancelled; without one it
    // runs in any case.
    setSingleShot(true);
    setInterval(milliseconds);
    connect(this, &QTimer::timeout, this, &TBrimTimer::DoTimer);
    if (FNotifyOwner)
        connect(FNotifyOwner, &QObject::destroyed, this, &TBrimTimer::OwnerDestroyed);
    start();
}

void TBrimTimer::DoTimer()
{
    stop();
    setInterval(0);
    // Moved into a local so the function object lives until it returns, even if the owner dies
    // while it runs and OwnerDestroyed clears the member.
    std::function<void()> proc = std::move(FTimerProc);
    FTimerProc = nullptr;
    // Freed later rather than here: the procedure may destroy the owner, or
    // this timer's parent, while it runs.
    deleteLater();
    if (proc)
        proc();
}

// Clearing the procedure releases what it captured at once instead of waiting for the deferred
// delete.
void TBrimTimer::OwnerDestroyed()
{
    FNotifyOwner = nullptr;
    FTimerProc = nullptr;
    stop();
    deleteLater();
}

// With no delay the procedure runs at once on the calling thread; otherwise it runs on the main
// thread, and without an application object it is dropped. When called from another thread, the
// delay starts once the main thread handles the queued request.
void CallByTimeOut(int milliseconds, std::function<void()> proc, QObject *owner)
{
    if (!proc)
        return;
    if (milliseconds <= 0) {
        proc();
        return;
    }
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    if (QThread::currentThread() != app->thread()) {
        // The timer must live on the main thread; an owner is followed from
        // there through a guarded pointer.
        QPointer<QObject> guard(owner);
        // A null guard alone could mean no owner or a dead one; only a dead one cancels the call.
        const bool hadOwner = owner != nullptr;
        QMetaObject::invokeMethod(
            app,
            [milliseconds, proc = std::move(proc), guard, hadOwner, app]() mutable {
                if (hadOwner && !guard)
                    return;
                new TBrimTimer(milliseconds, std::move(proc), guard.data(), app);
            },
            Qt::QueuedConnection);
        return;
    }
    // The application is the parent, so a timer that never fires is deleted with it at the latest.
    new TBrimTimer(milliseconds, std::move(proc), owner, app);
}

void CallBySyncThread(std::function<void()> proc)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!proc || !app)
        return;
    // Queued even when called from the main thread: this returns at once and the procedure runs
    // later from the event loop.
    QMetaObject::invokeMethod(app, std::move(proc), Qt::QueuedConnection);
}

// ====================================================================== URL encoding

namespace {
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool KeptByUrlEncode(unsigned char c)
{
    // strchr also finds the terminating zero of its text, so a zero byte has to be excluded by
    // hand. "~" is not in the list and is escaped.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
           || (c != 0 && std::strchr("!$'()*-.@_", c) != nullptr);
}
} // namespace

QString URLEncode(const QString &text)
{
    static const char kHex[] = "0123456789ABCDEF";
    // Works on UTF-8 bytes, each of which takes at most three characters: "é" becomes "%C3%A9" and
    // a blank becomes "+". A real "+" becomes "%2B", so decoding can tell them apart.
    const QByteArray bytes = text.toUtf8();
    QByteArray out;
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (KeptByUrlEncode(c)) {
            out.append(char(c));
        } else if (c == ' ') {
            out.append('+');
        } else {
            out.append('%').append(kHex[c >> 4]).append(kHex[c & 15]);
        }
    }
    return QString::fromLatin1(out);
}

// "%41" gives 4 * 16 + 1 = 65, the letter A. On a cut or malformed escape it returns false, with
// the part decoded so far still in AOut.
bool URLDecodeBytes(QByteArrayView AText, QByteArray &AOut)
{
    AOut.clear();
    AOut.reserve(AText.size());
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const char c = AText.at(i);
        if (c == '+') {
            AOut.append(' ');
        } else if (c == '%') {
            // A doubled percent sign stands for one "%".
            if (i + 1 < AText.size() && AText.at(i + 1) == '%') {
                AOut.append('%');
                ++i;
                continue;
            }
            if (i + 2 >= AText.size())
                return false;
            const int hi = HexValue(AText.at(i + 1));
            const int lo = HexValue(AText.at(i + 2));
            if (hi < 0 || lo < 0)
                return false;
            AOut.append(char(hi * 16 + lo));
            i += 2;
        } else {
            AOut.append(c);
        }
    }
    return true;
}

// All or nothing: if an escape or the resulting UTF-8 is invalid, the input comes back unchanged
// rather than half decoded.
QString URLDecode(const QString &text)
{
    QByteArray out;
    if (!URLDecodeBytes(text.toUtf8(), out))
        return text;
    // Stateless: a sequence cut off at the end is an error, not a pending rest.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString result = decoder(out);
    if (decoder.hasError())
        return text; // not UTF-8 after decoding: a damaged escape
    return result;
}

void AdviseHugePages(void *AData, qsizetype ASize)
{
#ifdef MADV_HUGEPAGE
    constexpr qsizetype Huge = qsizetype(2) << 20;
    // Below 4 MiB nothing is asked; from that size on, a buffer contains at least one aligned 2
    // MiB block wherever it starts.
    if (!AData || ASize < 2 * Huge)
        return;
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    // madvise needs a page-aligned start, so the start is rounded up and the end down. With
    // 4096-byte pages, a buffer from 5000 to 5000000 gives 8192 to 4997120, which leaves out pages
    // shared with neighbouring data.
    const uintptr_t from = (uintptr_t(AData) + page - 1) & ~(page - 1);
    const uintptr_t to = (uintptr_t(AData) + uintptr_t(ASize)) & ~(page - 1);
    // Only the buffer's own whole pages; a refusal leaves them as they were.
    if (to > from)
        madvise(reinterpret_cast<void *>(from), size_t(to - from), MADV_HUGEPAGE);
#else
    Q_UNUSED(AData);
    Q_UNUSED(ASize);
#endif
}

// Names the system's zone file in TZ unless the user has set TZ already. Changing the environment
// races with threads that read it, so this belongs at the start of the program; child processes
// started later inherit the setting.
void PinLocalTimeZone()
{
    if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(QStringLiteral("/etc/localtime")))
        return;
    qputenv("TZ", ":/etc/localtime");
}
