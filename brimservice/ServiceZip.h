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

// The inflated entries of a ZIP archive (safe relative names, within the
// budget); false for anything else.
bool ReadServiceZip(const QByteArray &ABytes, TZipEntries &AEntries, const TZipBudget &ABudget);
// The same into plain copies, within the project budget (tests and tools).
bool ReadServiceZip(const QByteArray &ABytes, QHash<QString, QByteArray> &AEntries);
// A new deflated ZIP archive of the entries, in the given order.
std::optional<QByteArray> WriteServiceZip(const QList<QPair<QString, QByteArray>> &AEntries);

} // namespace brimservice
