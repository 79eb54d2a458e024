#pragma once
// The few places where SQL differs between database engines. Every other
// statement of the service is plain SQL that SQLite and PostgreSQL both run.
#include <QSqlDatabase>
#include <QString>

#include <memory>

namespace brimservice {

class TSqlDialect
{
public:
    virtual ~TSqlDialect() = default;
    // The Qt driver name.
    virtual QString Driver() const = 0;
    // Column definition of an integer key the database numbers itself.
    virtual QString AutoIdColumn() const = 0;
    // Appended to an INSERT so that it yields the new row's "id", when the
    // driver does not report it otherwise.
    virtual QString ReturningId() const = 0;
    // Statements run right after the connection opens.
    virtual QStringList SessionSetup() const = 0;

    // The dialect of a driver name ("QSQLITE", "QPSQL"); SQLite otherwise.
    static std::unique_ptr<TSqlDialect> ForDriver(const QString &ADriver);
};

} // namespace brimservice
