#pragma once
// The service's records in one SQL database reached through Qt Sql: settings,
// accounts, login sessions (only token digests), failed-login counters,
// notices and who has read them. Times are milliseconds since the epoch (UTC).
#include "SqlDialect.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

class QSqlQuery;
class QThread;

namespace brimservice {

struct TAccount
{
    qint64 Id = 0;
    QString Email;
    QString PasswordHash;
    QString Name;
    QString Phone;
    int Medal = 0;
    QString Avatar; // file key, empty without a picture
    QString TeamName;
    QString Experience;
    QString Profession;
    bool Disabled = false;
    qint64 CreatedAt = 0;
};

struct TSession
{
    qint64 AccountId = 0;
    qint64 CreatedAt = 0;
    qint64 ExpiresAt = 0;
    bool Revoked = false;
};

struct TLoginFailure
{
    int Failures = 0;
    qint64 LastFailureAt = 0;
    qint64 LockedUntil = 0;
};

struct TNotice
{
    QString Id; // 24 hexadecimal digits
    QString Title;
    QString Content;
    QString Abstract;
    QString Url;
    QString Image; // file keys, empty without a picture
    QString Thumb;
    int Level = 4;
    qint64 AddedAt = 0;
    qint64 AccountId = 0; // 0: every account
};

class TServiceStore
{
public:
    ~TServiceStore();
    TServiceStore(const TServiceStore &) = delete;
    TServiceStore &operator=(const TServiceStore &) = delete;

    // Opens (and on first use creates) the SQLite database file; null with a
    // reason in AError when that fails.
    static std::unique_ptr<TServiceStore> OpenSqlite(const QString &AFile, QString *AError);

    QString Setting(const QString &AName, const QString &ADefault = QString()) const;
    bool SetSetting(const QString &AName, const QString &AValue);

    // The e-mail key is the address in lower case: one account per address.
    static QString EmailKey(const QString &AEmail);
    std::optional<TAccount> AccountByEmail(const QString &AEmail) const;
    std::optional<TAccount> AccountById(qint64 AId) const;
    QList<TAccount> Accounts() const;
    // The new account's id; none when the address is taken or the write failed.
    std::optional<qint64> AddAccount(const TAccount &AAccount);
    bool SetPasswordHash(qint64 AId, const QString &AHash);
    bool SetName(qint64 AId, const QString &AName);
    bool SetAvatar(qint64 AId, const QString &AKey);
    bool SetDisabled(qint64 AId, bool ADisabled);
    bool RemoveAccount(qint64 AId);

    bool AddSession(const QString &ADigest, qint64 AAccountId, qint64 ACreatedAt, qint64 AExpiresAt);
    std::optional<TSession> Session(const QString &ADigest) const;
    bool RevokeSession(const QString &ADigest);
    int RevokeAccountSessions(qint64 AAccountId);
    // Drops sessions that ended before ANow.
    void PurgeSessions(qint64 ANow);
    // Digests of every stored session (for checks that no clear token is kept).
    QStringList SessionDigests() const;

    TLoginFailure Failure(const QString &ASubject) const;
    bool SetFailure(const QString &ASubject, const TLoginFailure &AFailure);
    bool ClearFailure(const QString &ASubject);

    bool AddNotice(const TNotice &ANotice);
    std::optional<TNotice> Notice(const QString &AId) const;
    // Every notice, oldest first.
    QList<TNotice> Notices() const;
    // The notices an account sees (its own and those for everyone), oldest first.
    QList<TNotice> NoticesFor(qint64 AAccountId) const;
    bool RemoveNotice(const QString &AId);
    bool MarkRead(const QString &ANoticeId, qint64 AAccountId);
    QSet<QString> ReadNotices(qint64 AAccountId) const;

    QSqlDatabase Database() const;
    // Runs a prepared query; a failure is logged and answers false.
    static bool Exec(QSqlQuery &AQuery);
    // A transaction of the calling thread's connection. While it is open the
    // service's lock is kept even through slow steps: another worker's write
    // would wait for this one's end.
    static bool Begin(QSqlDatabase &ADb);
    static bool Commit(QSqlDatabase &ADb);
    static bool Rollback(QSqlDatabase &ADb);
    // Runs the statements in order; false at the first that fails (logged).
    bool ExecAll(const QStringList &AStatements) const;
    // A text read from a client's file, never null: an absent attribute is
    // stored as empty text, not as NULL.
    static QString Text(QStringView AText);

private:
    TServiceStore(std::unique_ptr<TSqlDialect> ADialect, QString AConnection);
    bool CreateSchema(QString *AError);

    std::unique_ptr<TSqlDialect> FDialect;
    QString FConnection;
    QThread *FOwner;
    mutable std::mutex FThreadMutex;
    mutable QHash<QThread *, QString> FThreadConnections;
};

} // namespace brimservice
