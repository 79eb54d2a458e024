#pragma once
// The lowest layer of the framework: files and folders, shell launching, text
// forms of numbers and shapes (always with "." as decimal point, whatever the
// user's locale), random strings, MD5 digests, URL encoding, deferred calls,
// assertions and the helpers that raise the framework's exceptions.
#include "talvik/TalvikError.h"

#include <QDateTime>
#include <QFileInfo>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <functional>

class QIODevice;

// ---------------------------------------------------------------- errors

enum TLastErrorType { ertPermissionError, ertIsBeingUsed, ertNotEnoughDiskSpace, ertOutOfMemory, ertOther };

// Classifies the calling thread's last system error (errno); call it right
// after a failed file operation.
TLastErrorType GetLastErrorType();
TLastErrorType GetLastErrorType(int errorCode);

[[noreturn]] void RaiseUnknownError();
[[noreturn]] void RaiseError(const QString &message);
[[noreturn]] void RaiseTalvikError(const QString &message);
[[noreturn]] void RaiseIngoreInfoError(const QString &message);
// Raise EAssertionFailed with the message when the condition is false.
void AssertTrue(bool condition, const QString &message);
void AssertCondition(bool condition, const QString &message = QString());

// Frees the object and clears the variable (the variable first, so a
// destructor that looks at it sees null).
template <typename T>
void FreeAndNilObj(T *&obj)
{
    T *tmp = obj;
    obj = nullptr;
    delete tmp;
}

// The one rounding rule of the program: to the nearest integer, halves to
// the even neighbour (0.5 -> 0, 1.5 -> 2, 2.5 -> 2, -0.5 -> 0). NaN gives 0;
// values beyond the 64-bit range are clamped.
qint64 RoundHalfEven(double value);

// ---------------------------------------------------------------- files and folders

// Creates every missing folder of the path. A relative path is taken below
// the user's Documents folder; the process's current folder is never
// changed. Raises EDirPathError "Dir is Invalid." when 100 or more levels
// are missing, EInOutError when a folder cannot be made.
void ForceDirectories(const QString &dir);
void ForceFileDirectory(const QString &fileName);
// The absolute, cleaned path; a relative one is resolved against Documents.
QString ExpandPath(const QString &path);
// Replaces the destination (its folder is created); nothing when both names
// are equal. Raises EInOutError with the system's message.
void CopyFile(const QString &source, const QString &dest);
void CopyDirectory(const QString &sourceDir, const QString &destDir);
// Why a file could not be written: the system's error number (ENOSPC,
// EACCES, ...; 0 when there is none) and the system's text.
struct TFileWriteError
{
    int Code = 0;
    QString Text;
};
// Writes bytes to a file atomically, the one routine every writer of the
// program uses: the bytes go unbuffered into a temporary file beside the
// target, which is synced to the disk and renamed over the target only when
// every byte is there and no step failed. A crash, a kill or a full disk
// never leaves a half-written or empty file; a failure leaves the old file
// as it was and no temporary behind. A link is written through to its
// target; an existing target's permissions are kept.
bool WriteFileAtomic(const QString &fileName, const QByteArray &bytes, QString *error = nullptr);
// The same, with the system's error of a failure; AProgress is called after
// each chunk with the bytes written so far and may raise (the write is then
// abandoned as a failed one and the exception passed on).
bool WriteFileAtomic(const QString &fileName, const QByteArray &bytes, TFileWriteError &error,
                     const std::function<void(qint64 AWritten)> &AProgress = {});
// Removes what WriteFileAtomic left beside fileName when the process writing
// it was killed between naming its temporary file and the rename: files named
// after fileName with the writer's own suffix that no running writer holds.
// Answers how many were removed.
int RemoveWriteLeftovers(const QString &fileName);

// Tests only. FreeBytes answers, for a target, how many bytes the disk still
// takes (negative: no limit), so that a write beyond fails as on a full disk
// (ENOSPC); BeforeRename is called with the temporary file's name just before
// it is renamed over the target. Empty hooks restore normal writing.
struct TFileWriteTestHooks
{
    std::function<qint64(const QString &AFileName)> FreeBytes;
    std::function<void(const QString &ATempName)> BeforeRename;
};
void SetFileWriteTestHooks(TFileWriteTestHooks AHooks);
// Nothing when the file does not exist. With raiseError a failure raises
// EInOutError, otherwise it is swallowed.
void DeleteFile(const QString &fileName, bool raiseError = false);
// Deletes the files of the folder (failures raise); with recursive every
// sub-folder as a whole; with removeSelf the folder itself.
void DeleteDirectory(const QString &dir, bool recursive = true, bool removeSelf = true);
// When the file came into being here: its birth time where the file system
// keeps one, else its last status change.
QDateTime FileCreationTime(const QFileInfo &AFile);
// Deletes files at least `days` whole days old (by creation time) in the
// folder tree, only those the filter accepts when one is given, and removes
// sub-folders left empty. The folder itself stays.
void DeleteExpiredFiles(const QString &dir, int days,
                        const std::function<bool(const QString &fileName)> &filter = {});
// 0 when the folder is missing or anything fails on the way.
qint64 GetDirectorySize(const QString &dir, bool recursive = true);
qint64 GetFileSize(const QString &fileName);
// Full paths of the files directly in the folder whose path ends with the
// extension (case-insensitive); all files for an empty extension.
QStringList GetFilesByExt(const QString &dir, const QString &ext);

// MD5 digests as 32 upper-case hexadecimal digits.
QString FileMD5(const QString &fileName); // raises EInOutError when unreadable
QString StreamMD5(QIODevice &stream);     // the whole stream, from position 0
QString StringMD5(const QString &text);   // over the UTF-8 bytes

// ---------------------------------------------------------------- shell launching
// All of these hand over only web/mail addresses and files or folders the
// program wrote itself (see platform/ShellLauncher.h); they never raise.

// Shows an existing own file in its folder, otherwise opens the path.
void ShowInExplorer(const QString &path);
void ShellOpen(const QString &target);
// Result above 32 on success (the classic shell convention callers test).
int OpenURL(const QString &target, bool maximized = false);
inline constexpr int kShellOpenSucceeded = 33;
inline constexpr int kShellOpenFailed = 2;
// Starts the program with a proper argument list (never through a shell) and
// does not wait. False when it could not be started.
bool RunProgram(const QString &program, const QStringList &args, bool show = true);

// ---------------------------------------------------------------- numbers and shapes as text

// Strict integer texts: optional leading blanks, optional sign, decimal digits
// or hexadecimal digits behind "$", "0x", "0X", "x" or "X". Trailing
// characters or an out-of-range value fail. A hexadecimal text keeps its bit
// pattern ("0xFFFFFFFF" is -1 as a 32-bit value).
bool TryStrToInt(const QString &text, int &value);
bool TryStrToInt64(const QString &text, qint64 &value);
// A number (non-zero is true) or "True"/"False" in any letter case.
bool TryStrToBool(const QString &text, bool &value);
QString BoolToStr(bool value); // "True" / "False"

// General form, at most 15 significant digits, "." as decimal point; the
// exponent form ("1E20", "1.5E-6") when the value has more than 15 integer
// digits or is below 0.00001.
QString FloatToStrInv(double value);
// Raises EConvertError on bad text.
double StrToFloatInv(const QString &text);
double StrToFloatDefInv(const QString &text, double defaultValue);
// Strict parse; false on bad text. Blanks around the number are allowed.
bool TryStrToFloatInv(const QString &text, double &value);
// A number pattern of the classic form: "0" digit, "#" optional digit, "."
// decimal point, "," grouping, "E+00"/"E-00" exponent, quoted literals and up
// to three sections "positive;negative;zero".
QString FormatFloatInv(const QString &format, double value);

QString VarToStrInv(const QVariant &value);
bool IsNullVariant(const QVariant &value);
void NullVariant(QVariant &value);
QVariant NullVariant();

// Rectangles are written left, top, right, bottom where right = left + width.
QString SizeToStr(const QSize &size);
QSize StrToSize(const QString &text); // raises EConvertError
QString PointToStr(const QPoint &point);
QString PointFToStr(const QPointF &point);
QPointF StrToPointF(const QString &text); // (0,0) on bad text
QString RectToStr(const QRect &rect);
QRect StrToRect(const QString &text); // the empty rectangle on bad text
QString RectFArrayToStr(const QList<QRectF> &rects);
QList<QRectF> StrToRectFArray(const QString &text); // raises EConvertError
QString ShortStringToStr(const QByteArray &shortString);

// ---------------------------------------------------------------- random strings

// N characters drawn uniformly from A-Z, a-z, 1-9 and 0, in that order.
QString RandomString(int count);
// RandomString(count) that differs from oldText.
QString NewRandomString(const QString &oldText, int count);

// ---------------------------------------------------------------- deferred calls

// With 0 ms the procedure runs at once. Otherwise it runs once on the main
// thread after the delay; when an owner is given and destroyed first, it
// never runs.
void CallByTimeOut(int milliseconds, std::function<void()> proc, QObject *owner = nullptr);
// Runs the procedure on the main thread later; the caller returns at once.
void CallBySyncThread(std::function<void()> proc);

// The one-shot timer behind CallByTimeOut. It lives on the main thread under
// the application object and frees itself after its tick, or when its notify
// owner is destroyed (then the procedure never runs).
class TBrimTimer : public QTimer
{
    Q_OBJECT
public:
    TBrimTimer(int milliseconds, std::function<void()> proc, QObject *notifyOwner, QObject *parent);

private:
    void DoTimer();
    void OwnerDestroyed();

    std::function<void()> FTimerProc;
    QObject *FNotifyOwner = nullptr; // not owned; cleared when it goes
};

// Asks for huge pages behind a large buffer about to be filled (advice
// only): its first touch then takes a few faults instead of one for every
// 4 kB, which on a virtual machine costs more than filling it.
void AdviseHugePages(void *AData, qsizetype ASize);

// ---------------------------------------------------------------- URL encoding

// Keeps A-Z a-z 0-9 and ! $ ' ( ) * - . @ _, a blank becomes "+", the rest
// "%XX" over UTF-8 bytes. Never raises.
QString URLEncode(const QString &text);
// Inverse; "%%" gives "%". On a malformed escape the input is answered.
QString URLDecode(const QString &text);
// The bytes that URL-encoded text stands for, before they are read as UTF-8;
// false on a malformed escape.
bool URLDecodeBytes(QByteArrayView AText, QByteArray &AOut);
