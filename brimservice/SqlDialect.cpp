/*
 * Keeps the SQLite and PostgreSQL dialects in an unnamed namespace and hands them out through
 * ForDriver() as stateless objects that only return SQL fragments for the caller to use.
 */
#include "SqlDialect.h"

#include <QStringList>

namespace brimservice {

namespace {

class TSqliteDialect : public TSqlDialect
{
public:
    QString Driver() const override { return QStringLiteral("QSQLITE"); }
    QString AutoIdColumn() const override { return QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT"); }
    QString ReturningId() const override { return {}; }
    QStringList SessionSetup() const override
    {
        // SQLite enforces foreign keys only on a connection that has asked for it; the busy
        // timeout is in milliseconds, so a locked database is retried for 5 seconds.
        return {QStringLiteral("PRAGMA foreign_keys = ON"), QStringLiteral("PRAGMA journal_mode = WAL"),
                QStringLiteral("PRAGMA busy_timeout = 5000")};
    }
};

class TPostgresDialect : public TSqlDialect
{
public:
    QString Driver() const override { return QStringLiteral("QPSQL"); }
    QString AutoIdColumn() const override { return QStringLiteral("id BIGSERIAL PRIMARY KEY"); }
    QString ReturningId() const override { return QStringLiteral(" RETURNING id"); }
    QStringList SessionSetup() const override { return {}; }
};

} // namespace

std::unique_ptr<TSqlDialect> TSqlDialect::ForDriver(const QString &ADriver)
{
    if (ADriver == QLatin1String("QPSQL"))
        return std::make_unique<TPostgresDialect>();
    return std::make_unique<TSqliteDialect>();
}

} // namespace brimservice
