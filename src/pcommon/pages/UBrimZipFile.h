#pragma once
// A ZIP archive held in memory: opened over a copy of the container's bytes,
// read entry by entry, updated in place (an entry is replaced by deleting it
// and appending the new bytes) and closed into new bytes. Entries are written
// with deflate and UTF-8 names; names are looked up without regard to the case
// of ASCII letters. Closing deflates the written entries on several threads
// and hands the finished streams to the library, which stores them as they
// are: for entries under BrimDeflateSplitSize the archive is the same, byte
// for byte, as the library's own deflate would make it. A larger entry is
// deflated in pieces of BrimDeflatePieceSize on several threads, each primed
// with the 32 kB before it and ended on a byte boundary: one valid stream, a
// few bytes longer, the same for the same bytes on any machine.
//
// A new archive, or a writable one whose entries are all in the plain form
// the library itself writes (no ZIP64, encryption, extra fields, comments or data
// descriptors) is read and written without the library: the unchanged
// entries' bytes are copied as they are and the new ones and the central
// directory written after them, byte for byte what the library would write.
// Anything else (reading an entry, a name or entry it does not handle) hands
// the session to the library first.
#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

struct zip;
struct zip_source;
struct TBrimZipDeflated;
struct TBrimZipDirectory;

inline constexpr qsizetype BrimDeflateSplitSize = qsizetype(512) << 10;
inline constexpr qsizetype BrimDeflatePieceSize = qsizetype(32) << 10;
// How many pieces an entry of that size is deflated in, where a piece starts
// and how long it is, and the raw deflate stream of one piece (joined in
// order, the pieces make the entry's stream).
qsizetype BrimDeflatePieceCount(qsizetype ASize);
std::pair<qsizetype, qsizetype> BrimDeflatePieceSpan(qsizetype ASize, qsizetype APiece);
bool BrimDeflatePiece(const QByteArray &APlain, qsizetype APiece, QByteArray &AStream);
// The whole stream, made on this thread.
QByteArray BrimDeflate(const QByteArray &APlain, bool *AOk = nullptr);

// The stored form of one entry, for callers that compare containers.
struct TBrimZipEntryInfo
{
    QString Name;
    quint32 Crc = 0;
    qint64 Size = 0;
    qint64 CompressedSize = 0;
    // Stored as a symbolic link (a Unix entry whose mode says so).
    bool IsLink = false;
};

// An entry's deflate stream as it was read, with the CRC of its bytes: an
// entry written again with the same bytes takes it instead of deflating them.
struct TBrimZipStream
{
    QByteArray Stream;
    quint32 Crc = 0;
    qint64 Size = 0;
    // The bytes Stream lies in when it was taken from them without a copy:
    // held so that they live as long as it does.
    QByteArray Source;
};

// The deflate streams last made for chosen entries (those written again on
// every save): an entry whose bytes have not changed takes its stream again
// instead of being deflated anew. Names as TBrimZipFile::FoldName gives them.
struct TBrimDeflateMemo
{
    struct TItem
    {
        QByteArray Plain;
        QByteArray Stream;
        quint32 Crc = 0;
        // An entry deflated in pieces keeps each piece's stream and CRC.
        QList<QByteArray> Pieces;
        QList<quint32> PieceCrcs;
    };
    QSet<QString> Names;
    QHash<QString, TItem> Items;
};

class TBrimZipFile
{
public:
    TBrimZipFile();
    ~TBrimZipFile();
    TBrimZipFile(const TBrimZipFile &) = delete;
    TBrimZipFile &operator=(const TBrimZipFile &) = delete;

    // Empty bytes open as a new, empty archive when writable. Raises
    // ETalvikError when the bytes are no ZIP archive.
    void Open(const QByteArray &ABytes, bool AWritable);
    bool IsOpen() const { return FZip != nullptr || FDirectory != nullptr; }
    // The library reads and writes this session (tests).
    bool IsInLibrary() const { return FZip != nullptr; }
    bool IsWritable() const { return FWritable; }
    // Writes the archive and answers its bytes (read-only: the bytes it was
    // opened over). The archive is closed also when writing fails (raises).
    QByteArray Close();
    // Drops the archive and every change.
    void Discard();

    bool IsExist(const QString &AName) const;
    // The entry's inflated bytes; raises when it is missing or damaged.
    QByteArray Read(const QString &AName) const;
    // Several entries at once, inflated on several threads and checked
    // against their CRC and size; raises naming the first damaged one.
    // AKeepCompressed (with AStreams): an entry whose stream checks out is
    // only checked, answered as a null array and its stream, for
    // InflateStream to inflate when it is read.
    QList<QByteArray> ReadMany(const QStringList &ANames, QList<TBrimZipStream> *AStreams = nullptr,
                               bool AKeepCompressed = false) const;
    // A stream's bytes; raises when they do not match its CRC and size.
    static QByteArray InflateStream(const TBrimZipStream &AStream, const QString &AName);
    // Replaces an entry of that name (any letter case) by a new one at the end.
    void Write(const QString &AName, const QByteArray &ABytes);
    // The same, with the stream ReadMany gave for these very bytes.
    void Write(const QString &AName, const QByteArray &ABytes, const TBrimZipStream &AStream);
    // An entry given as its stream alone: written as it is, inflated only
    // when it is read back or the library has to write the archive.
    void WriteStream(const QString &AName, const TBrimZipStream &AStream);
    // Nothing when there is no such entry.
    void Remove(const QString &AName);
    // Entry names in the archive's order.
    QStringList FileNames() const;
    QList<TBrimZipEntryInfo> Entries() const;
    // The raw stored (compressed) bytes of an entry, for comparisons.
    QByteArray RawData(const QString &AName) const;

    static QString FoldName(const QString &AName);

    // Off: the library deflates every entry itself while writing (one thread).
    void SetParallelDeflate(bool AValue) { FParallelDeflate = AValue; }
    // Off: a writable archive is always read and written by the library.
    void SetOwnWriter(bool AValue) { FOwnWriter = AValue; }
    // What the last Close wrote without the library (null otherwise): handed
    // to the next Open over the same bytes, it spares reading them again.
    std::shared_ptr<const TBrimZipDirectory> WrittenDirectory() const { return FWrittenDirectory; }
    void SetKnownDirectory(std::shared_ptr<const TBrimZipDirectory> ADirectory) { FKnownDirectory = std::move(ADirectory); }
    void SetDeflateMemo(std::shared_ptr<TBrimDeflateMemo> AMemo) { FMemo = std::move(AMemo); }

private:
    // An entry added in a session without the library (its index follows
    // the archive's entries in the order of adding).
    struct TAdded
    {
        QString Name;
        QByteArray RawName;
        QString Folded;
    };
    void OpenLibrary(bool AWritable);
    // Gives these entries written as streams their bytes.
    void InflateStreamOnly(QSet<QString> AFolded);
    // The same in a library session: the library's entry takes the bytes.
    void GiveLibraryBytes(const QString &AFolded);
    void EnsureLibrary();
    std::vector<std::unique_ptr<TBrimZipDeflated>> DeflatePending();
    void HandToLibrary(std::vector<std::unique_ptr<TBrimZipDeflated>> &AStreams);
    // What our own writer would write: each added entry's stream, the
    // length and entry count, and whether it fits the plain form.
    struct TOwnPlan
    {
        std::vector<const TBrimZipDeflated *> Streams;
        qint64 Total = 0;
        qint64 Count = 0;
        bool Fits = false;
    };
    TOwnPlan PlanOwn(const std::vector<std::unique_ptr<TBrimZipDeflated>> &AStreams) const;
    // Turns the directory read into the written one when no one else holds it.
    QByteArray WriteOwn(const TOwnPlan &APlan, std::shared_ptr<TBrimZipDirectory> &AWritten);
    qint64 Locate(const QString &AName) const;
    void BuildIndex();
    [[noreturn]] void RaiseZipError(const QString &AWhat) const;

    QByteArray FSourceBytes;
    zip *FZip = nullptr;
    zip_source *FSource = nullptr;
    bool FWritable = false;
    QHash<QString, qint64> FIndex;
    // Bytes written since opening: the library reads them when the archive
    // is written, and an entry written in this session is read back from here.
    QHash<QString, QByteArray> FPending;
    // Streams handed in with pending bytes, by folded name.
    QHash<QString, TBrimZipStream> FReady;
    // Pending entries whose bytes are their FReady stream alone.
    QSet<QString> FStreamOnly;
    QList<QByteArray> FDropped;
    bool FParallelDeflate = true;
    bool FOwnWriter = true;
    // The session without the library: the archive's entries, which of them
    // (and of the added ones) are deleted, and the added ones. FIndex then
    // holds the added entries only.
    std::shared_ptr<const TBrimZipDirectory> FDirectory;
    std::shared_ptr<const TBrimZipDirectory> FKnownDirectory;
    std::shared_ptr<const TBrimZipDirectory> FWrittenDirectory;
    // A read-only session's own reading of its plain archive, for taking
    // entries' streams straight from the bytes.
    mutable std::shared_ptr<const TBrimZipDirectory> FReadDirectory;
    std::vector<bool> FDeleted;
    std::vector<TAdded> FAdded;
    // When each pending entry was written: its time in the archive.
    QHash<QString, qint64> FPendingTime;
    std::shared_ptr<TBrimDeflateMemo> FMemo;
    // Finished deflate streams read by the library while it writes the archive.
    std::vector<std::unique_ptr<TBrimZipDeflated>> FDeflated;
};
