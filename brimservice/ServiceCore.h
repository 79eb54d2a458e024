#pragma once
// What the service does, apart from HTTP: accounts with their passwords and
// login sessions, slowing down of repeated failed logins, nicknames and
// avatars, and notices. Each operation answers with a code, a message and a
// payload, which the HTTP layer sends as the reply envelope.
#include "FileStorage.h"
#include "ServiceStore.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QMutex>
#include <QString>

#include <functional>
#include <memory>

namespace brimservice {

// Reply codes the desktop client tells apart.
enum TServiceCode {
    scOk = 0,
    scFailed = 1,          // bad input, a taken address, an unknown record
    scRefused = 1001,      // wrong password, or a token that is unknown, expired or revoked
    scTooManyFailures = 1002,
    scAccountDisabled = 1003,
    scCodeSent = 1004, // a registration waits for the code the service e-mailed
};

class IMailSender;

struct TServiceResult
{
    int Code = scOk;
    QString Message;
    QJsonValue Payload = QJsonObject();

    static TServiceResult Fail(int ACode, const QString &AMessage) { return {ACode, AMessage, QJsonObject()}; }
};

// Milliseconds since the epoch; tests hand in their own.
using TClock = std::function<qint64()>;
qint64 SystemClock();

struct TServiceSettings
{
    // The checksum secret every client holds (client.json).
    QString SignSecret;
    // The secret the service signs the addresses it hands out with; only the
    // service knows it, so no client can make or stretch such an address.
    QString LinkSecret;
    int Pbkdf2Iterations = 600000;
    qint64 TokenLifetimeMs = 30LL * 24 * 3600 * 1000;
    // Failed logins allowed before each further one waits (per account; an
    // address gets four times as many), and the longest wait.
    int FreeFailures = 5;
    int MaxDelaySeconds = 900;
    // The first wait; each further one doubles it.
    int FirstDelaySeconds = 1;
    // Accounts one address may register before each further registration
    // waits like a failed login.
    int FreeRegistrations = 10;

    // Reads the stored settings, making the signing secret on first use.
    static TServiceSettings Load(TServiceStore &AStore);
    // Names the admin command accepts, with their stored setting names.
    static QStringList Names();
    // Checks and stores one setting; false with a reason.
    static bool Store(TServiceStore &AStore, const QString &AName, const QString &AValue, QString *AError);
};

struct TClientInfo
{
    QString Address; // the peer's address, for failed-login counting
    QString PublicBase; // "http(s)://host:port" the client reached, for file addresses
};

class TServiceCore
{
public:
    TServiceCore(TServiceStore &AStore, IFileStorage &AFiles, TServiceSettings ASettings, TClock AClock = SystemClock);

    const TServiceSettings &Settings() const { return FSettings; }
    TServiceStore &Store() { return FStore; }
    IFileStorage &Files() { return FFiles; }
    qint64 Now() const { return FClock(); }

    static bool IsValidEmail(const QString &AEmail);
    static bool IsValidPassword(const QString &APassword);
    static bool IsValidName(const QString &AName);

    // The signed-in account of a token; none for an unknown, expired or
    // revoked token or a disabled account.
    std::optional<TAccount> Authenticate(const QString &AToken) const;
    // The account of a token another sign-in (hand-off, design system) gave
    // out with the login of ASessionDigest: none once that login has ended
    // (a logout, a new password, a revoke, its expiry) or the account is
    // disabled.
    std::optional<TAccount> AccountOfSession(const QString &ASessionDigest, qint64 AAccountId) const;
    // Adds the column that ties another sign-in's tokens to their login to
    // a table made before it was kept.
    bool EnsureSessionColumn(const QString &ATable);

    // With a mail sender a registration needs the code e-mailed to the
    // address: without one it sends the code and answers scCodeSent.
    TServiceResult Register(const QString &AEmail, const QString &APassword, const QString &ATeamName,
                            const QString &AExperience, const QString &AProfession, const TClientInfo &AClient,
                            const QString &ACode = QString());

    // The account e-mails (none while no sender is set).
    void SetMailSender(IMailSender *ASender) { FMail = ASender; }
    bool SendsMail() const { return FMail != nullptr; }
    // E-mails a registration code to the address (an address that has an
    // account gets a note instead); the same answer either way.
    TServiceResult SendRegisterCode(const QString &AEmail, const TClientInfo &AClient);
    // E-mails a code for a new password when an account uses the address;
    // the same answer when none does.
    TServiceResult SendResetCode(const QString &AEmail, const TClientInfo &AClient);
    // A new password with the e-mailed code; ends every login of the account.
    TServiceResult ResetPassword(const QString &AEmail, const QString &ACode, const QString &APassword,
                                 const TClientInfo &AClient);
    // How long a code holds and how often it may be tried.
    static constexpr qint64 KCodeLifetimeMs = 15 * 60 * 1000;
    static constexpr int KCodeTries = 5;
    // With a password a new session; without one the token must belong to the account.
    TServiceResult Login(const QString &AEmail, const QString &APassword, const QString &AToken,
                         const TClientInfo &AClient);
    TServiceResult UserInfo(const QString &AToken, const TClientInfo &AClient) const;
    TServiceResult SetName(const QString &AToken, const QString &AName, const TClientInfo &AClient);
    TServiceResult SetAvatar(const QString &AToken, const QByteArray &APicture, const TClientInfo &AClient);
    TServiceResult Logout(const QString &AToken);
    TServiceResult AllNotices(const QString &AToken, const TClientInfo &AClient) const;
    TServiceResult SetNoticeRead(const QString &AToken, const QString &ANoticeId);

    // Administration.
    TServiceResult AddAccount(const QString &AEmail, const QString &APassword, const QString &AName);
    TServiceResult SetPassword(const QString &AEmail, const QString &APassword);
    TServiceResult StoreAvatar(qint64 AAccountId, const QByteArray &APicture);
    // A notice for everyone (AAccountId 0) or one account; the picture may be empty.
    TServiceResult AddNotice(TNotice ANotice, const QByteArray &APicture);
    // A review invitation for a published project, as a notice of the
    // account with that address; false without such an account or when the
    // notice was not stored.
    bool AddReviewNotice(const QString &AEmail, const QString &AProjectName, const QString &AMessage,
                         const QString &AUrl);

    // Slowing down of repeated tries (failed logins, wrong share passwords
    // and view codes, registrations), by subject ("account:…",
    // "address:…", …): after AFree counted tries each further one waits,
    // from the first wait doubling up to the longest; a day without tries
    // starts the count again.
    // The milliseconds until the subjects may try again, 0 when they may now.
    qint64 WaitOf(const QStringList &ASubjects) const;
    void CountTry(const QString &ASubject, int AFree);
    // A peer's tries count per address ("KIND:ADDRESS", AFree of them) and
    // per network ("KIND-net:NETWORK", an IPv4 /24 or IPv6 /64, four times as
    // many), so that many addresses of one network are slowed down too.
    static QStringList PeerSubjects(const QString &AKind, const QString &AAddress);
    qint64 WaitOfPeer(const QStringList &AOwn, const QString &AKind, const QString &AAddress) const;
    void CountPeerTry(const QString &AKind, const QString &AAddress, int AFree);
    void ClearTries(const QString &ASubject);
    // "Please try again in N seconds." for a wait.
    static QString TryAgainText(qint64 AWaitMs);

    // The account as the client reads it (payload member "user").
    QJsonObject UserJson(const TAccount &AAccount, const TClientInfo &AClient) const;
    QJsonObject NoticeJson(const TNotice &ANotice, bool ARead, const TClientInfo &AClient) const;

private:
    TServiceResult SessionReply(const TAccount &AAccount, const QString &AToken, const TClientInfo &AClient) const;
    QString NewSession(qint64 AAccountId);
    QString FileAddress(const QString &AKey, const TClientInfo &AClient) const;
    const QString &DummyHash() const;
    // The mail codes: one live code per purpose and address, kept only as a
    // digest.
    TServiceResult SendCode(const QString &APurpose, const QString &AEmail, const TClientInfo &AClient,
                            const std::function<bool(const QString &ACode)> &ASend);
    bool TakeCode(const QString &APurpose, const QString &AEmail, const QString &ACode);
    QByteArray CodeDigest(const QString &APurpose, const QString &AEmail, const QString &ACode) const;

    TServiceStore &FStore;
    IFileStorage &FFiles;
    TServiceSettings FSettings;
    TClock FClock;
    mutable QString FDummyHash; // made on first need
    IMailSender *FMail = nullptr;
    struct TMailCode
    {
        QByteArray Digest;
        qint64 ExpiresAt = 0;
        int TriesLeft = 0;
        qint64 SentAt = 0;
    };
    QMutex FCodesLock;
    QHash<QString, TMailCode> FCodes; // by purpose and address, under FCodesLock
};

} // namespace brimservice
