/*
 * Keeps settings, accounts, sessions, failed logins and notices in an SQL database through Qt.
 * OpenSqlite connects, runs the dialect's session statements and creates the tables before it
 * hands out the store; the methods then ask Database() for the calling thread's connection and run
 * prepared statements on it. Writes that need several statements to succeed together run between
 * Begin and Commit or Rollback, which also tell TServiceLock whether a transaction is open. A
 * failed read looks the same to the caller as a missing row: an empty optional, an empty list or a
 * default.
 */
#include "ServiceStore.h"

#include "ServiceWork.h"

#include <QAtomicInteger>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QVariant>

namespace brimservice {

namespace {

constexpr int KSchemaVersion = 1;

// Qt keeps connections by name for the whole process, and adding a name twice replaces the first
// connection. The counter gives each store a name of its own, starting with "brimservice-0".
QString NextConnectionName()
{
    static QAtomicInteger<int> counter;
    return QStringLiteral("brimservice-%1").arg(counter.fetchAndAddRelaxed(1));
}

// ReadAccount reads these columns by position, so the list and its indexes must change together.
// The email_key column is left out, as it serves only lookups and uniqueness.
const char *const KAccountColumns =
    "id, email, password_hash, name, phone, medal, avatar, team_name, experience, profession, disabled, created_at";

TAccount ReadAccount(const QSqlQuery &q)
{
    TAccount a;
    a.Id = q.value(0).toLongLong();
    a.Email = q.value(1).toString();
    a.PasswordHash = q.value(2).toString();
    a.Name = q.value(3).toString();
    a.Phone = q.value(4).toString();
    a.Medal = q.value(5).toInt();
    a.Avatar = q.value(6).toString();
    a.TeamName = q.value(7).toString();
    a.Experience = q.value(8).toString();
    a.Profession = q.value(9).toString();
    a.Disabled = q.value(10).toInt() != 0;
    a.CreatedAt = q.value(11).toLongLong();
    return a;
}

// The order is fixed by the indexes in ReadNotice, just as with the account columns.
const char *const KNoticeColumns = "id, title, content, abstract, url, image, thumb, level, added_at, account_id";

TNotice ReadNotice(const QSqlQuery &q)
{
    TNotice n;
    n.Id = q.value(0).toString();
    n.Title = q.value(1).toString();
    n.Content = q.value(2).toString();
    n.Abstract = q.value(3).toString();
    n.Url = q.value(4).toString();
    n.Image = q.value(5).toString();
    n.Thumb = q.value(6).toString();
    n.Level = q.value(7).toInt();
    n.AddedAt = q.value(8).toLongLong();
    // NULL in the table and 0 in the structure both mean a notice for every account; AddNotice
    // makes the opposite conversion.
    n.AccountId = q.value(9).isNull() ? 0 : q.value(9).toLongLong();
    return n;
}

} // namespace

// The constructing thread becomes the owner and uses FConnection itself; other threads get clones
// of it from Database(). The connection need not exist yet, as OpenSqlite adds it afterwards.
TServiceStore::TServiceStore(std::unique_ptr<TSqlDialect> ADialect, QString AConnection)
    : FDialect(std::move(ADialect)), FConnection(std::move(AConnection)), FOwner(QThread::currentThread())
{
}

// Closes and removes the owner's connection and the clones made for worker threads. No thread may
// still be using the store by then, because its connection would be removed under it.
TServiceStore::~TServiceStore()
{
    QStringList names;
    {
        std::lock_guard<std::mutex> guard(FThreadMutex);
        names = FThreadConnections.values();
    }
    for (const QString &name : names + QStringList{FConnection}) {
        {
            // The inner block ends the handle's life before removeDatabase, which expects that no
            // QSqlDatabase object still refers to the connection. The false argument keeps the
            // lookup from opening a closed connection.
            QSqlDatabase db = QSqlDatabase::database(name, false);
            if (db.isValid())
                db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}

QSqlDatabase TServiceStore::Database() const
{
    // A connection serves only the thread that opened it: each worker
    // thread gets its own to the same database.
    if (QThread::currentThread() == FOwner)
        return QSqlDatabase::database(FConnection, false);
    // Guards the table from thread to connection name, which several workers may look up and
    // extend at once.
    std::lock_guard<std::mutex> guard(FThreadMutex);
    const auto it = FThreadConnections.constFind(QThread::currentThread());
    if (it != FThreadConnections.cend())
        return QSqlDatabase::database(it.value(), false);
    // The table's size numbers the clones: the first worker on "brimservice-0" gets
    // "brimservice-0-1", the next "brimservice-0-2".
    const QString name = FConnection + QStringLiteral("-") + QString::number(FThreadConnections.size() + 1);
    // Cloning copies the connection's settings but does not open it. Taking the source by name is
    // the form Qt offers for cloning from another thread.
    QSqlDatabase db = QSqlDatabase::cloneDatabase(FConnection, name);
    // Session settings belong to one connection, so each clone must run them again; those of the
    // owner's connection do not carry over.
    if (db.open())
        for (const QString &statement : FDialect->SessionSetup()) {
            QSqlQuery q(db);
            q.exec(statement);
        }
    FThreadConnections.insert(QThread::currentThread(), name);
    return db;
}

std::unique_ptr<TServiceStore> TServiceStore::OpenSqlite(const QString &AFile, QString *AError)
{
    auto dialect = TSqlDialect::ForDriver(QStringLiteral("QSQLITE"));
    const QString connection = NextConnectionName();
    // Tested before a connection is added, so a missing driver gets a plain message and leaves
    // nothing to remove.
    if (!QSqlDatabase::isDriverAvailable(dialect->Driver())) {
        if (AError)
            *AError = QStringLiteral("the Qt SQLite driver is not installed");
        return nullptr;
    }
    // From here on the store is responsible for the connection name: every early return destroys
    // the store, and its destructor removes the connection.
    std::unique_ptr<TServiceStore> store(new TServiceStore(std::move(dialect), connection));
    {
        // The handle lives only in this block. On a failed open it is gone before the store's
        // destructor removes the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(store->FDialect->Driver(), connection);
        db.setDatabaseName(AFile);
        if (!db.open()) {
            if (AError)
                *AError = db.lastError().text();
            return nullptr;
        }
        for (const QString &statement : store->FDialect->SessionSetup()) {
            QSqlQuery q(db);
            q.exec(statement);
        }
    }
    if (!store->CreateSchema(AError))
        return nullptr;
    return store;
}

// Runs a prepared query and logs the database's message on failure, so callers need only pass on
// the false.
bool TServiceStore::Exec(QSqlQuery &AQuery)
{
    if (AQuery.exec())
        return true;
    qWarning("database error: %s", qPrintable(AQuery.lastError().text()));
    return false;
}

// Qt binds a null string as SQL NULL, which the NOT NULL columns would refuse. A null text
// therefore becomes an empty one that is not null; other texts pass unchanged.
QString TServiceStore::Text(QStringView AText)
{
    return AText.isNull() ? QString(QLatin1String("")) : AText.toString();
}

// Raises the lock's transaction flag before the transaction starts. Only Commit and Rollback lower
// it again, so every path after Begin has to reach one of them on the same thread's connection.
bool TServiceStore::Begin(QSqlDatabase &ADb)
{
    TServiceLock::SetInTransaction(true);
    return ADb.transaction();
}

// The flag is lowered only after the commit has run, and whether or not it succeeded; the result
// tells the caller if the changes were kept.
bool TServiceStore::Commit(QSqlDatabase &ADb)
{
    const bool ok = ADb.commit();
    TServiceLock::SetInTransaction(false);
    return ok;
}

bool TServiceStore::Rollback(QSqlDatabase &ADb)
{
    const bool ok = ADb.rollback();
    TServiceLock::SetInTransaction(false);
    return ok;
}

// Runs the statements in order and stops at the first failure. It opens no transaction, so
// statements before the failing one stay in effect unless the caller has opened one.
bool TServiceStore::ExecAll(const QStringList &AStatements) const
{
    for (const QString &statement : AStatements) {
        QSqlQuery q(Database());
        q.prepare(statement);
        if (!Exec(q))
            return false;
    }
    return true;
}

// Can run at each start, because existing tables and indexes are left alone. For the same reason,
// a column added to a statement here does not reach a table that already exists.
bool TServiceStore::CreateSchema(QString *AError)
{
    QSqlDatabase db = Database();
    // The definition of a self-numbering key differs between databases, so the dialect supplies
    // the whole column.
    const QString id = FDialect->AutoIdColumn();
    // Tables come before those that refer to them: accounts before sessions, and accounts and
    // notices before notice_reads. Databases that check references at creation depend on this
    // order.
    const QStringList statements = {
        QStringLiteral("CREATE TABLE IF NOT EXISTS settings (name VARCHAR(100) PRIMARY KEY, value TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS accounts (") + id
            + QStringLiteral(", email VARCHAR(100) NOT NULL, email_key VARCHAR(100) NOT NULL UNIQUE,"
                             " password_hash TEXT NOT NULL, name VARCHAR(100) NOT NULL, phone VARCHAR(100) NOT NULL,"
                             " medal INTEGER NOT NULL, avatar VARCHAR(200) NOT NULL, team_name VARCHAR(100) NOT NULL,"
                             " experience VARCHAR(100) NOT NULL, profession VARCHAR(100) NOT NULL,"
                             " disabled INTEGER NOT NULL, created_at BIGINT NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS sessions (token_digest VARCHAR(64) PRIMARY KEY,"
                       " account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
                       " created_at BIGINT NOT NULL, expires_at BIGINT NOT NULL, revoked INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS login_failures (subject VARCHAR(200) PRIMARY KEY,"
                       " failures INTEGER NOT NULL, last_failure_at BIGINT NOT NULL, locked_until BIGINT NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS notices (id VARCHAR(24) PRIMARY KEY, title TEXT NOT NULL,"
                       " content TEXT NOT NULL, abstract TEXT NOT NULL, url TEXT NOT NULL, image VARCHAR(200) NOT NULL,"
                       " thumb VARCHAR(200) NOT NULL, level INTEGER NOT NULL, added_at BIGINT NOT NULL,"
                       " account_id BIGINT REFERENCES accounts(id) ON DELETE CASCADE)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS notice_reads (notice_id VARCHAR(24) NOT NULL"
                       " REFERENCES notices(id) ON DELETE CASCADE, account_id BIGINT NOT NULL"
                       " REFERENCES accounts(id) ON DELETE CASCADE, PRIMARY KEY (notice_id, account_id))"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS sessions_account ON sessions (account_id)"),
    };
    for (const QString &s : statements) {
        QSqlQuery q(db);
        if (!q.exec(s)) {
            if (AError)
                *AError = q.lastError().text();
            return false;
        }
    }
    // Written only when no version is stored, so an existing database keeps the number it was made
    // with.
    if (Setting(QStringLiteral("schema_version")).isEmpty())
        SetSetting(QStringLiteral("schema_version"), QString::number(KSchemaVersion));
    return true;
}

// ---------------------------------------------------------------- settings

QString TServiceStore::Setting(const QString &AName, const QString &ADefault) const
{
    // The default stands in for a missing row and for a failed query alike; a value stored as
    // empty text is returned as it is.
    QSqlQuery q(Database());
    q.prepare(QStringLiteral("SELECT value FROM settings WHERE name = ?"));
    q.addBindValue(AName);
    if (Exec(q) && q.next())
        return q.value(0).toString();
    return ADefault;
}

// Replaces a value by deleting and inserting, which works whether or not the name exists and needs
// no upsert, whose syntax differs between databases. The transaction brings the old value back
// when the insert fails.
bool TServiceStore::SetSetting(const QString &AName, const QString &AValue)
{
    QSqlDatabase db = Database();
    TServiceStore::Begin(db);
    QSqlQuery del(db);
    del.prepare(QStringLiteral("DELETE FROM settings WHERE name = ?"));
    del.addBindValue(AName);
    QSqlQuery ins(db);
    ins.prepare(QStringLiteral("INSERT INTO settings (name, value) VALUES (?, ?)"));
    ins.addBindValue(AName);
    ins.addBindValue(AValue);
    if (Exec(del) && Exec(ins))
        return TServiceStore::Commit(db);
    TServiceStore::Rollback(db);
    return false;
}

// ---------------------------------------------------------------- accounts

QString TServiceStore::EmailKey(const QString &AEmail)
{
    // Lookups and the UNIQUE column both go through this form, so addresses that differ only in
    // case or outer spaces count as one account. Changing it would leave stored keys that no
    // longer match.
    return AEmail.trimmed().toLower();
}

std::optional<TAccount> TServiceStore::AccountByEmail(const QString &AEmail) const
{
    QSqlQuery q(Database());
    q.prepare(QStringLiteral("SELECT %1 FROM accounts WHERE email_key = ?").arg(QLatin1String(KAccountColumns)));
    // The same key form as in AddAccount; the unique column makes one row the most that can match.
    q.addBindValue(EmailKey(AEmail));
    if (Exec(q) && q.next())
        return ReadAccount(q);
    return std::nullopt;
}

std::optional<TAccount> TServiceStore::AccountById(qint64 AId) const
{
    QSqlQuery q(Database());
    q.prepare(QStringLiteral("SELECT %1 FROM accounts WHERE id = ?").arg(QLatin1String(KAccountColumns)));
    q.addBindValue(AId);
    if (Exec(q) && q.next())
        return ReadAccount(q);
    return std::nullopt;
}

QList<TAccount> TServiceStore::Accounts() const
{
    QList<TAccount> list;
    QSqlQuery q(Database());
    q.prepare(QStringLiteral("SELECT %1 FROM accounts ORDER BY id").arg(QLatin1String(KAccountColumns)));
    if (Exec(q))
        while (q.next())
            list << ReadAccount(q);
    return list;
}

// Adds the account under an id chosen by the database, so AAccount.Id is not used. Returns the new
// id, or none when the address is taken or the insert fails.
std::optional<qint64> TServiceStore::AddAccount(const TAccount &AAccount)
{
    // Answers a known address without a logged database error. The UNIQUE email_key still refuses
    // a duplicate that arrives between this check and the insert.
    if (AccountByEmail(AAccount.Email))
        return std::nullopt;
    QSqlQuery q(Database());
    q.prepare(QStringLiteral("INSERT INTO accounts (email, email_key, password_hash, name, phone, medal, avatar,"
                             " team_name, experience, profession, disabled, created_at)"
                             " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
              + FDialect->ReturningId());
    // The address keeps its case for display while the key beside it is lower-cased.
    q.addBindValue(AAccount.Email.trimmed());
    q.addBindValue(EmailKey(AAccount.Email));
    q.addBindValue(Text(AAccount.PasswordHash));
    q.addBindValue(Text(AAccount.Name));
    q.addBindValue(Text(AAccount.Phone));
    q.addBindValue(AAccount.Medal);
    q.addBindValue(Text(AAccount.Avatar));
    q.addBindValue(Text(AAccount.TeamName));
    q.addBindValue(Text(AAccount.Experience));
    q.addBindValue(Text(AAccount.Profession));
    q.addBindValue(AAccount.Disabled ? 1 : 0);
    q.addBindValue(AAccount.CreatedAt);
    if (!Exec(q))
        return std::nullopt;
    // With a returning clause the insert itself yields a row holding the id; without one the
    // driver is asked for the last id.
    if (!FDialect->ReturningId().isEmpty() && q.next())
        return q.value(0).toLongLong();
    const QVariant id = q.lastInsertId();
    if (!id.isValid())
        return std::nullopt;
    return id.toLongLong();
}

namespace {
// Sets one column of one account; false when the statement fails or no account has the id. A
// column name cannot be bound and goes into the SQL text, so AColumn must be a fixed name from the
// code, never input.
bool UpdateColumn(const QSqlDatabase &ADb, const char *AColumn, const QVariant &AValue, qint64 AId)
{
    QSqlQuery q(ADb);
    q.prepare(QStringLiteral("UPDATE accounts SET %1 = ? WHERE id = ?").arg(QLatin1String(AColumn)));
    q.addBindValue(AValue);
    q.addBindValue(AId);
    return q.exec() && q.numRowsAffected() == 1;
}
} // namespace

bool TServiceStore::SetPasswordHash(qint64 AId, const QString &AHash)
{
    return UpdateColumn(Database(), "password_hash", AHash, AId);
}

bool TServiceStore::SetName(qint64 AId, const QString &AName)
{
    return UpdateColumn(Database(), "name", Text(AName), AId);
}

bool TServiceStore::SetAvatar(qint64 AId, const QString &AKey)
{
    return UpdateColumn(Database(), "avatar", Text(AKey), AId);
}

bool TServiceStore::SetDisabled(qint64 AId, bool ADisabled)
{
    return UpdateColumn(Database(), "disabled", ADisabled ? 1 : 0, AId);
}

// Deletes the rows that refer to the account before the account itself, all in one transaction, so
// a failure leaves everything in place. The number of deleted rows is not checked: an unknown id
// also gives true.
bool TServiceStore::RemoveAccount(qint64 AId)
{
    QSqlDatabase db = Database();
    TServiceStore::Begin(db);
    bool ok = true;
    for (const char *statement : {"DELETE FROM sessions WHERE account_id = ?", "DELETE FROM notice_reads WHERE account_id = ?",
                                  "DELETE FROM notices WHERE account_id = ?", "DELETE FROM accounts WHERE id = ?"}) {
        QSqlQuery q(db);
        q.prepare(QLatin1String(statement));
        q.addBindValue(AId);
        // After the first failure the remaining statements are not run, and the whole is rolled
        // back below.
        ok = ok && Exec(q);
    }
    if (ok)
        return TServiceStore::Commit(db);
    TServiceStore::Rollback(db);
    return false;
}

// ---------------------------------------------------------------- sessions

bool TServiceStore::AddSession(const QString &ADigest, qint64 AAccountId, qint64 ACreatedAt, qint64 AExpiresAt)
{
    // Only a digest of the token is stored. It is the primary key, so adding the same digest twice
    // fails.
    QSqlQuery q(Database());
    q.prepare(QStringLiteral("INSERT INTO sessions (token_digest, account_id, created_at, expires_at, revoked)"
                             " VALUES (?, ?, ?, ?, 0)"));
    q.addBindValue(ADigest);
    q.addBindValue(AAccountId);
    q.addBindValue(ACreatedAt);
    q.addBindValue(AExpiresAt);
    return Exec(q);
}

// Finds the row whatever its state: a revoked or expired session is returned too, and the caller
// has to look at Revoked and ExpiresAt.
std::optional<TSession> TServiceStore::Session(const QString &ADigest) const
{
    QSqlQuery q(Database());
    q.prepare(QStringLiteral("SELECT account_id, created_at, expires_at, revoked FROM sessions WHERE token_digest = ?"));
    q.addBindValue(ADigest);
    if (!Exec(q) || !q.next())
        return std::nullopt;
    TSession s;
    s.AccountId = q.value(0).toLongLong();
    s.CreatedAt = q.value(1).toLongLong();
    s.ExpiresAt = q.value(2).toLongLong();
    s.Revoked = q.value(3).toInt() != 0;
    return s;
}

// Marks the session and keeps its row, which Session goes on finding until PurgeSessions deletes
// it. False when the digest is unknown.
bool TServiceStore::RevokeSession(const QString &ADigest)
{
    QSqlQuery q(Database());
    q.prepare(QStringLiteral("UPDATE sessions SET revoked = 1 WHERE token_digest = ?"));
    q.addBindValue(ADigest);
    return Exec(q) && q.numRowsAffected() == 1;
}

int TServiceStore::RevokeAccountSessions(qint64 AAccountId)
{
    QSqlQuery q(Database());
    // Skipping revoked rows makes the count mean sessions ended by this call: of three sessions
    // with one already revoked, it returns 2.
    q.prepare(QStringLiteral("UPDATE sessions SET revoked = 1 WHERE account_id = ? AND revoked = 0"));
    q.addBindValue(AAccountId);
    return Exec(q) ? q.numRowsAffected() : 0;
}

void TServiceStore::PurgeSessions(qint64 ANow)
{
    QSqlQuery q(Database());
    // Strictly earlier: with ANow at 100, a session that expires at 99 is deleted and one that
    // expires at 100 stays. Revoked sessions also wait for their expiry.
    q.prepare(QStringLiteral("DELETE FROM sessions WHERE expires_at < ?"));
    q.addBindValue(ANow);
    Exec(q);
}

QStringList TServiceStore::SessionDigests() const
{
    QStringList list;
    QSqlQuery q(Database());
    // Takes in revoked and expired sessions as long as they have not been purged.
    q.prepare(QStringLiteral("SELECT token_digest FROM sessions"));
    if (Exec(q))
        while (q.next())
            list << q.value(0).toString();
    return list;
}

// ---------------------------------------------------------------- failed logins

TLoginFailure TServiceStore::Failure(const QString &ASubject) const
{
    QSqlQuery q(Database());
    q.prepare(QStringLiteral("SELECT failures, last_failure_at, locked_until FROM login_failures WHERE subject = ?"));
    q.addBindValue(ASubject);
    // Stays at its defaults for a subject without a row, so callers need no separate case for a
    // first failure.
    TLoginFailure f;
    if (Exec(q) && q.next()) {
        f.Failures = q.value(0).toInt();
        f.LastFailureAt = q.value(1).toLongLong();
        f.LockedUntil = q.value(2).toLongLong();
    }
    return f;
}

// Replaces the subject's whole record by deleting and inserting in one transaction. The caller
// must pass all three values, as nothing is merged with the stored ones.
bool TServiceStore::SetFailure(const QString &ASubject, const TLoginFailure &AFailure)
{
    QSqlDatabase db = Database();
    TServiceStore::Begin(db);
    QSqlQuery del(db);
    del.prepare(QStringLiteral("DELETE FROM login_failures WHERE subject = ?"));
    del.addBindValue(ASubject);
    QSqlQuery ins(db);
    ins.prepare(QStringLiteral("INSERT INTO login_failures (subject, failures, last_failure_at, locked_until)"
                               " VALUES (?, ?, ?, ?)"));
    ins.addBindValue(ASubject);
    ins.addBindValue(AFailure.Failures);
    ins.addBindValue(AFailure.LastFailureAt);
    ins.addBindValue(AFailure.LockedUntil);
    if (Exec(del) && Exec(ins))
        return TServiceStore::Commit(db);
    TServiceStore::Rollback(db);
    return false;
}

bool TServiceStore::ClearFailure(const QString &ASubject)
{
    QSqlQuery q(Database());
    q.prepare(QStringLiteral("DELETE FROM login_failures WHERE subject = ?"));
    q.addBindValue(ASubject);
    // True also when the subject had no record, since only a failed statement counts as an error.
    return Exec(q);
}

// ---------------------------------------------------------------- notices

bool TServiceStore::AddNotice(const TNotice &ANotice)
{
    QSqlQuery q(Database());
    q.prepare(QStringLiteral("INSERT INTO notices (id, title, content, abstract, url, image, thumb, level, added_at,"
                             " account_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // The caller supplies the id; as the primary key it refuses a second notice with the same one.
    q.addBindValue(ANotice.Id);
    q.addBindValue(Text(ANotice.Title));
    q.addBindValue(Text(ANotice.Content));
    q.addBindValue(Text(ANotice.Abstract));
    q.addBindValue(Text(ANotice.Url));
    q.addBindValue(Text(ANotice.Image));
    q.addBindValue(Text(ANotice.Thumb));
    q.addBindValue(ANotice.Level);
    q.addBindValue(ANotice.AddedAt);
    // An id of 0 or less becomes a NULL typed as a 64-bit integer. A stored 0 would refer to an
    // account that does not exist and would be missed by the IS NULL test in NoticesFor.
    q.addBindValue(ANotice.AccountId > 0 ? QVariant(ANotice.AccountId) : QVariant(QMetaType(QMetaType::LongLong)));
    return Exec(q);
}

std::optional<TNotice> TServiceStore::Notice(const QString &AId) const
{
    QSqlQuery q(Database());
    q.prepare(QStringLiteral("SELECT %1 FROM notices WHERE id = ?").arg(QLatin1String(KNoticeColumns)));
    q.addBindValue(AId);
    if (Exec(q) && q.next())
        return ReadNotice(q);
    return std::nullopt;
}

QList<TNotice> TServiceStore::Notices() const
{
    QList<TNotice> list;
    QSqlQuery q(Database());
    // The id settles the order of notices added at the same time, so the list does not change
    // between calls.
    q.prepare(QStringLiteral("SELECT %1 FROM notices ORDER BY added_at, id").arg(QLatin1String(KNoticeColumns)));
    if (Exec(q))
        while (q.next())
            list << ReadNotice(q);
    return list;
}

QList<TNotice> TServiceStore::NoticesFor(qint64 AAccountId) const
{
    QList<TNotice> list;
    QSqlQuery q(Database());
    // Notices for everyone need their own IS NULL test, because comparing NULL with "=" matches
    // nothing.
    q.prepare(QStringLiteral("SELECT %1 FROM notices WHERE account_id IS NULL OR account_id = ? ORDER BY added_at, id")
                  .arg(QLatin1String(KNoticeColumns)));
    q.addBindValue(AAccountId);
    if (Exec(q))
        while (q.next())
            list << ReadNotice(q);
    return list;
}

// Deletes the read marks first, since they refer to the notice, and both deletions stand or fall
// together.
bool TServiceStore::RemoveNotice(const QString &AId)
{
    QSqlDatabase db = Database();
    TServiceStore::Begin(db);
    QSqlQuery reads(db);
    reads.prepare(QStringLiteral("DELETE FROM notice_reads WHERE notice_id = ?"));
    reads.addBindValue(AId);
    QSqlQuery notice(db);
    notice.prepare(QStringLiteral("DELETE FROM notices WHERE id = ?"));
    notice.addBindValue(AId);
    // An unknown id deletes no notice, so it ends in the rollback and gives false.
    if (Exec(reads) && Exec(notice) && notice.numRowsAffected() == 1)
        return TServiceStore::Commit(db);
    TServiceStore::Rollback(db);
    return false;
}

// Marking a notice twice is a success: the check spares the insert that the primary key would
// refuse and Exec would log.
bool TServiceStore::MarkRead(const QString &ANoticeId, qint64 AAccountId)
{
    if (ReadNotices(AAccountId).contains(ANoticeId))
        return true;
    QSqlQuery q(Database());
    q.prepare(QStringLiteral("INSERT INTO notice_reads (notice_id, account_id) VALUES (?, ?)"));
    q.addBindValue(ANoticeId);
    q.addBindValue(AAccountId);
    return Exec(q);
}

// Collects the ids of the notices this account has read. A failed query gives an empty set, which
// makes every notice look unread.
QSet<QString> TServiceStore::ReadNotices(qint64 AAccountId) const
{
    QSet<QString> ids;
    QSqlQuery q(Database());
    q.prepare(QStringLiteral("SELECT notice_id FROM notice_reads WHERE account_id = ?"));
    q.addBindValue(AAccountId);
    if (Exec(q))
        while (q.next())
            ids.insert(q.value(0).toString());
    return ids;
}

} // namespace brimservice
