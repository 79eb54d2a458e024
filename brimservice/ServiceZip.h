#pragma once
// ZIP archives of the service: uploads are inflated entry by entry within a
// budget (bytes and entries, counted as they inflate, never trusting the
// archive's own sizes); once the entries together pass a few megabytes they
// go to a spool file instead of memory.
#include "ServiceSpool.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace brimservice {

struct TZipBudget
{
    qint64 MaxInflated = 0; // all entries together
    int MaxEntries = 0;
    // No archive inflates to more than this many times its own size plus
    // KZipSlack, whatever its budget: a small upload cannot make the
    // service inflate a gigabyte.
    static constexpr qint64 MaxRatio = 100;
    static constexpr qint64 Slack = 16LL * 1024 * 1024;
    qint64 LimitFor(qint64 AArchiveBytes) const;
};

// The entries of an archive by name; the ones that went to a spool point
// into it, and it lives as long as any copy of these entries.
class TZipEntries : public QHash<QString, QByteArray>
{
public:
    // Entries taken over from another archive bring its spool along.
    void Adopt(const TZipEntries &AOther) { Spools += AOther.Spools; }
    QList<TByteSpoolPtr> Spools;
};

// One record of an archive's central directory.
struct TZipRecord
{
    QString Name;
    qint64 HeaderOffset = 0; // of the entry's local header
    qint64 PackedSize = 0;
    qint64 Size = 0;
};

// The central directory of an archive, read by the service itself before
// libzip sees the archive: none when it is damaged, names an entry twice,
// or when two entries share bytes (many records pointing at one block would
// make a small archive inflate its block again and again).
std::optional<QList<TZipRecord>> ReadZipDirectory(const QByteArray &ABytes);

// Takes the entries of an archive as they inflate: each entry's name, its
// bytes a piece at a time, then its end. Any false stops the reading.
class IZipEntrySink
{
public:
    virtual ~IZipEntrySink() = default;
    virtual bool Begin(const QString &AName, qint64 ASize) = 0;
    virtual bool Data(const char *AData, qint64 ASize) = 0;
    virtual bool End() = 0;
};

// Every archive the service reads goes through here: its directory is
// checked (see ReadZipDirectory), then its entries (safe relative names) are
// inflated within the budget, counted as they inflate, into the sink; false
// for anything else.
bool ReadServiceZip(const QByteArray &ABytes, IZipEntrySink &ASink, const TZipBudget &ABudget);
// The inflated entries of a ZIP archive, within the budget.
bool ReadServiceZip(const QByteArray &ABytes, TZipEntries &AEntries, const TZipBudget &ABudget);
// The same into plain copies, within the project budget (tests and tools).
bool ReadServiceZip(const QByteArray &ABytes, QHash<QString, QByteArray> &AEntries);
// A new deflated ZIP archive of the entries, in the given order.
std::optional<QByteArray> WriteServiceZip(const QList<QPair<QString, QByteArray>> &AEntries);
// The same written to a file, each entry's bytes read from a file (name,
// path) as the archive is written, so that no entry is held in memory.
bool WriteServiceZipFile(const QList<QPair<QString, QString>> &AFiles, const QString &ATarget);

} // namespace brimservice
