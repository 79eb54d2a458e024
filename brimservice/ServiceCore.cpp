/*
 * Runs the accounts of the service: registration, login, sessions, mailed codes, nicknames,
 * avatars and notices, plus what an administrator does to them. An operation checks its input or
 * session first, works through the store and the file storage, and answers with a TServiceResult.
 * A client holds a random token while the store knows its digest, and Authenticate turns the one
 * into an account by way of the other. Throttling lives in failure records in the store: callers
 * ask for the wait before the work and count tries separately. Mailed codes stay in memory as
 * digests in FCodes, guarded by FCodesLock.
 */
#include "ServiceCore.h"

#include "ServiceCrypto.h"
#include "ServiceImages.h"
#include "ServiceMail.h"
#include "ServiceWork.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QMutexLocker>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace brimservice {

namespace {

// Load makes a new secret when nothing is stored under these names, so renaming one replaces the
// secret of an existing database.
const QString KSecretSetting = QStringLiteral("sign_secret");
const QString KLinkSecretSetting = QStringLiteral("link_secret");

struct TSettingName
{
    const char *Name;    // as the admin types it
    const char *Setting; // as stored
    // Both limits are inclusive and are checked when an administrator stores a value, not when
    // Load reads it.
    int Minimum;
    int Maximum;
};
// Load spells the stored names out again as literals, so a change in the second column has to be
// made there too.
const TSettingName KSettingNames[] = {
    {"pbkdf2-iterations", "pbkdf2_iterations", 1000, 10000000},
    {"token-lifetime-days", "token_lifetime_days", 1, 3650},
    {"login-free-failures", "login_free_failures", 1, 1000},
    {"login-max-delay-seconds", "login_max_delay_seconds", 1, 86400},
    {"login-first-delay-seconds", "login_first_delay_seconds", 1, 86400},
    {"register-free-per-address", "register_free_per_address", 1, 100000},
};

// A missing setting reads as text that is no number, so it takes the default just as a malformed
// one does.
int IntSetting(const TServiceStore &AStore, const char *AName, int ADefault)
{
    bool ok = false;
    const int v = AStore.Setting(QLatin1String(AName)).toInt(&ok);
    return ok ? v : ADefault;
}

// Login counts failures under this subject and SetPassword clears them, so both have to build it
// here from the same e-mail key.
QString AccountSubject(const QString &AEmail)
{
    return QStringLiteral("account:") + TServiceStore::EmailKey(AEmail);
}

// One text for an unknown address and for a wrong password, so the reply does not tell which of
// them it was.
const QString KWrongCredentials = QStringLiteral("Wrong e-mail address or password.");
const QString KNotRegistered =
    QStringLiteral("This e-mail address cannot be registered. If it is yours, log in instead.");
const QString KSignInExpired = QStringLiteral("Your sign-in has ended. Please log in again.");
const QString KWrongCode = QStringLiteral("The code is wrong or has expired. Ask for a new one.");
const QString KNoMail = QStringLiteral("This service sends no e-mail. Ask its administrator for a new password.");
const QString KMailUnavailable = QStringLiteral("The service cannot send e-mail now. Please try again later.");
const QString KCodeSent = QStringLiteral("A code was sent to %1. Type it in and press Register again.");
// The 15 minutes written here and in the two code mails are plain text. A change of
// KCodeLifetimeMs has to be carried over into all three.
const QString KResetSent =
    QStringLiteral("If an account uses this address, a code has been sent to it. It is valid for 15 minutes.");
const QString KRegisterSubject = QStringLiteral("Your Brimlake registration code");
const QString KRegisterText = QStringLiteral(
    "Your code for registering this e-mail address at the Brimlake service is:\n\n    %1\n\n"
    "It is valid for 15 minutes. If you did not ask for it, ignore this message.\n");
// Has no place for a code: the owner of an existing account is told that someone asked, but gets
// nothing to type in.
const QString KTakenText = QStringLiteral(
    "Someone asked to register this e-mail address at the Brimlake service, but it has an account "
    "already. Log in with it, or choose Forget on the login panel to set a new password.\n\n"
    "If you did not ask for it, ignore this message.\n");
const QString KResetSubject = QStringLiteral("Your Brimlake password code");
const QString KResetText = QStringLiteral(
    "Your code for setting a new password at the Brimlake service is:\n\n    %1\n\n"
    "It is valid for 15 minutes. If you did not ask for it, ignore this message: your password "
    "stays as it is.\n");
// A recipient gets one code a minute at most.
constexpr qint64 KCodeIntervalMs = 60 * 1000;

const QString KDisabled =
    QStringLiteral("This account has been disabled. Please contact the administrator of this service.");

// Line breaks and tabs count as control characters too; empty text has none and passes.
bool HasControlCharacters(const QString &AText)
{
    return std::any_of(AText.begin(), AText.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

} // namespace

// Milliseconds since the epoch, the unit in which the core compares session expiry, lock times and
// code times.
qint64 SystemClock()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// ---------------------------------------------------------------- settings

TServiceSettings TServiceSettings::Load(TServiceStore &AStore)
{
    // The struct's own initial values serve as defaults: a number missing from the store leaves
    // its field as it was.
    TServiceSettings s;
    s.SignSecret = AStore.Setting(KSecretSetting);
    // 24 random bytes become 48 hex digits. Storing them at once lets the next Load find the same
    // secret instead of making another.
    if (s.SignSecret.isEmpty()) {
        s.SignSecret = QString::fromLatin1(RandomBytes(24).toHex());
        AStore.SetSetting(KSecretSetting, s.SignSecret);
    }
    // This secret goes into every digest made by CodeDigest, so a code can only be checked with
    // the secret it was made with.
    s.LinkSecret = AStore.Setting(KLinkSecretSetting);
    if (s.LinkSecret.isEmpty()) {
        s.LinkSecret = QString::fromLatin1(RandomBytes(32).toHex());
        AStore.SetSetting(KLinkSecretSetting, s.LinkSecret);
    }
    s.Pbkdf2Iterations = IntSetting(AStore, "pbkdf2_iterations", s.Pbkdf2Iterations);
    // The cast has to come before the multiplication: 30 days are 2,592,000,000 ms, more than a
    // 32-bit int holds.
    s.TokenLifetimeMs = qint64(IntSetting(AStore, "token_lifetime_days", 30)) * 24 * 3600 * 1000;
    s.FreeFailures = IntSetting(AStore, "login_free_failures", s.FreeFailures);
    s.MaxDelaySeconds = IntSetting(AStore, "login_max_delay_seconds", s.MaxDelaySeconds);
    s.FirstDelaySeconds = IntSetting(AStore, "login_first_delay_seconds", s.FirstDelaySeconds);
    s.FreeRegistrations = IntSetting(AStore, "register_free_per_address", s.FreeRegistrations);
    return s;
}

QStringList TServiceSettings::Names()
{
    QStringList names;
    for (const TSettingName &n : KSettingNames)
        names << QLatin1String(n.Name);
    return names + TMailSettings::Names();
}

// Writes to the store only. A TServiceSettings loaded earlier keeps its old values until Load runs
// again. AError may be null.
bool TServiceSettings::Store(TServiceStore &AStore, const QString &AName, const QString &AValue, QString *AError)
{
    if (TMailSettings::IsMailSetting(AName))
        return TMailSettings::Store(AStore, AName, AValue, AError);
    for (const TSettingName &n : KSettingNames) {
        if (AName != QLatin1String(n.Name))
            continue;
        // Text that is no whole number fails like one out of range: for pbkdf2-iterations 999 is
        // refused and 1000 is taken.
        bool ok = false;
        const int v = AValue.toInt(&ok);
        if (!ok || v < n.Minimum || v > n.Maximum) {
            if (AError)
                *AError = QStringLiteral("%1 takes a number from %2 to %3.").arg(AName).arg(n.Minimum).arg(n.Maximum);
            return false;
        }
        return AStore.SetSetting(QLatin1String(n.Setting), QString::number(v));
    }
    if (AError)
        *AError = QStringLiteral("Unknown setting %1 (known: %2).").arg(AName, Names().join(QStringLiteral(", ")));
    return false;
}

// ---------------------------------------------------------------- core

TServiceCore::TServiceCore(TServiceStore &AStore, IFileStorage &AFiles, TServiceSettings ASettings, TClock AClock)
    : FStore(AStore), FFiles(AFiles), FSettings(std::move(ASettings)), FClock(std::move(AClock))
{
}

// Made on the first call from a random token that nobody gets to know, then kept. It uses the
// current number of rounds, so checking against it takes as long as checking a hash made with
// today's setting.
const QString &TServiceCore::DummyHash() const
{
    // An unknown address costs as much time as a wrong password.
    if (FDummyHash.isEmpty())
        FDummyHash = HashPassword(NewToken(), FSettings.Pbkdf2Iterations);
    return FDummyHash;
}

// Expects trimmed text, as surrounding blanks do not match. The part before the @ is either dotted
// pieces or a quoted string; the part after it is a bracketed numeric address or a dotted name
// whose last label has at least two letters, so a host without a dot fails.
bool TServiceCore::IsValidEmail(const QString &AEmail)
{
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral(
            R"((?:[^<>()\[\]\\.,;:\s@"]+(?:\.[^<>()\[\]\\.,;:\s@"]+)*|".+"))"
            R"(@)"
            R"((?:\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\]|(?:[a-zA-Z0-9-]+\.)+[a-zA-Z]{2,}))")),
        QRegularExpression::UseUnicodePropertiesOption);
    // The length is tested first, so long input never reaches the expression.
    return AEmail.size() <= 50 && re.match(AEmail).hasMatch();
}

// Counts UTF-16 units, so a character outside the basic plane counts as two.
bool TServiceCore::IsValidPassword(const QString &APassword)
{
    return APassword.size() >= 6 && APassword.size() <= 128;
}

// Blanks alone do not make a name, but blanks around one count towards the 50. SetName trims
// before it asks.
bool TServiceCore::IsValidName(const QString &AName)
{
    return !AName.trimmed().isEmpty() && AName.size() <= 50 && !HasControlCharacters(AName);
}

// Gives none for an unknown, revoked or expired session and for a disabled account alike. Callers
// that need the reason have to look it up themselves, as Login does.
std::optional<TAccount> TServiceCore::Authenticate(const QString &AToken) const
{
    // Bounds the work before anything is hashed or looked up.
    if (AToken.isEmpty() || AToken.size() > 200)
        return std::nullopt;
    const std::optional<TSession> session = FStore.Session(TokenDigest(AToken));
    // A session ends at the very millisecond of ExpiresAt, not after it.
    if (!session || session->Revoked || session->ExpiresAt <= Now())
        return std::nullopt;
    // The account is read afresh on each call, so disabling it shuts out its open sessions from
    // their next request on.
    std::optional<TAccount> account = FStore.AccountById(session->AccountId);
    if (!account || account->Disabled)
        return std::nullopt;
    return account;
}

// Does for a kept digest what Authenticate does for a token: something handed out during a login
// can store that session's digest and stop working when the session is revoked or expires. The
// session must also belong to the given account.
std::optional<TAccount> TServiceCore::AccountOfSession(const QString &ASessionDigest, qint64 AAccountId) const
{
    // Rows without a known login hold an empty digest, the default of the column added by
    // EnsureSessionColumn, and are refused here.
    if (ASessionDigest.isEmpty())
        return std::nullopt;
    const std::optional<TSession> session = FStore.Session(ASessionDigest);
    if (!session || session->Revoked || session->ExpiresAt <= Now() || session->AccountId != AAccountId)
        return std::nullopt;
    std::optional<TAccount> account = FStore.AccountById(AAccountId);
    if (!account || account->Disabled)
        return std::nullopt;
    return account;
}

bool TServiceCore::EnsureSessionColumn(const QString &ATable)
{
    // Makes repeated calls harmless: once the column is there, nothing is deleted. The table has
    // to exist already, and its name goes into the SQL text as it stands.
    if (FStore.Database().record(ATable).contains(QStringLiteral("session_digest")))
        return true;
    // Tokens given out before this was kept end: their login is not known.
    return FStore.ExecAll({QStringLiteral("DELETE FROM %1").arg(ATable),
                           QStringLiteral("ALTER TABLE %1 ADD COLUMN session_digest VARCHAR(64) NOT NULL DEFAULT ''")
                               .arg(ATable)});
}

// The plain token leaves here once, in the return value, and the store gets just its digest. Empty
// text means that the session could not be stored, which callers have to check.
QString TServiceCore::NewSession(qint64 AAccountId)
{
    const QString token = NewToken();
    const qint64 now = Now();
    FStore.PurgeSessions(now);
    if (!FStore.AddSession(TokenDigest(token), AAccountId, now, now + FSettings.TokenLifetimeMs))
        return {};
    return token;
}

// Empty for a missing key, such as an account without a picture, and when the client's public base
// is not known, so no half address is sent.
QString TServiceCore::FileAddress(const QString &AKey, const TClientInfo &AClient) const
{
    if (AKey.isEmpty() || AClient.PublicBase.isEmpty())
        return {};
    return AClient.PublicBase + QStringLiteral("/files/") + AKey;
}

QJsonObject TServiceCore::UserJson(const TAccount &AAccount, const TClientInfo &AClient) const
{
    return QJsonObject{{"id", AAccount.Id},
                       {"email", AAccount.Email},
                       {"name", AAccount.Name},
                       {"avatar", FileAddress(AAccount.Avatar, AClient)},
                       {"medal", AAccount.Medal},
                       {"phone", AAccount.Phone}};
}

TServiceResult TServiceCore::SessionReply(const TAccount &AAccount, const QString &AToken,
                                          const TClientInfo &AClient) const
{
    QJsonObject payload{{"user", UserJson(AAccount, AClient)}};
    // An empty token leaves "sid" out. UserInfo, SetName and SetAvatar use that, as their client
    // goes on with the token it has.
    if (!AToken.isEmpty())
        payload.insert(QStringLiteral("sid"), AToken);
    return {scOk, QString(), payload};
}

// ---------------------------------------------------------------- failed logins

qint64 TServiceCore::WaitOf(const QStringList &ASubjects) const
{
    // Starting at 0 makes locks that have run out count as no wait; of several locks the longest
    // decides.
    qint64 wait = 0;
    for (const QString &subject : ASubjects)
        wait = std::max(wait, FStore.Failure(subject).LockedUntil - Now());
    return wait;
}

// Names who is asking in two ways, first the address itself and then its network, so that moving
// to a neighbouring address does not start afresh. CountPeerTry relies on this order. Without an
// address the list is empty and the caller is neither held up nor counted.
QStringList TServiceCore::PeerSubjects(const QString &AKind, const QString &AAddress)
{
    if (AAddress.isEmpty())
        return {};
    return {AKind + QLatin1Char(':') + AAddress, AKind + QStringLiteral("-net:") + NetworkOf(AAddress)};
}

// Only reads the locks. The try itself has to be counted by CountPeerTry or CountTry.
qint64 TServiceCore::WaitOfPeer(const QStringList &AOwn, const QString &AKind, const QString &AAddress) const
{
    return WaitOf(AOwn + PeerSubjects(AKind, AAddress));
}

void TServiceCore::CountPeerTry(const QString &AKind, const QString &AAddress, int AFree)
{
    const QStringList subjects = PeerSubjects(AKind, AAddress);
    // The network gets four times the allowance of one address, since many people may share it.
    // With 5 allowed per address, its network is allowed 20.
    for (int i = 0; i < subjects.size(); ++i)
        CountTry(subjects[i], i == 0 ? AFree : AFree * 4);
}

QString TServiceCore::TryAgainText(qint64 AWaitMs)
{
    // Rounds up, so 1500 ms read as 2 seconds and a wait of 1 ms never shows as 0.
    return QStringLiteral("Please try again in %1 seconds.").arg((AWaitMs + 999) / 1000);
}

void TServiceCore::ClearTries(const QString &ASubject)
{
    FStore.ClearFailure(ASubject);
}

// Adds one try and, from the AFreeFailures-th on, locks the subject for a time that doubles with
// each further try. With a value of 3 the first two tries set no lock and the third does.
void TServiceCore::CountTry(const QString &ASubject, int AFreeFailures)
{
    const qint64 now = Now();
    TLoginFailure f = FStore.Failure(ASubject);
    // A day without failures starts the count again.
    if (now - f.LastFailureAt > 24LL * 3600 * 1000)
        f.Failures = 0;
    ++f.Failures;
    f.LastFailureAt = now;
    if (f.Failures >= AFreeFailures) {
        // With 3 allowed and a first delay of 30 seconds, the third try gives 0 steps and 30
        // seconds, the fourth 60 and the fifth 120, up to MaxDelaySeconds. The cap of 30 steps
        // keeps the shift in range: even a first delay of 86400 seconds stays near 9.3e16, well
        // within 64 bits.
        const int steps = std::min(f.Failures - AFreeFailures, 30);
        const qint64 delay = std::min<qint64>((qint64(FSettings.FirstDelaySeconds) * 1000) << steps,
                                              qint64(FSettings.MaxDelaySeconds) * 1000);
        f.LockedUntil = now + delay;
    }
    FStore.SetFailure(ASubject, f);
}

// ---------------------------------------------------------------- operations

TServiceResult TServiceCore::Register(const QString &AEmail, const QString &APassword, const QString &ATeamName,
                                      const QString &AExperience, const QString &AProfession,
                                      const TClientInfo &AClient, const QString &ACode)
{
    // With mail this runs twice: the first call, without a code, ends in SendRegisterCode and
    // stores no account; the second brings the code and goes on. The input is checked before that,
    // so a mistyped password costs neither a mail nor a code.
    const QString email = AEmail.trimmed();
    if (!IsValidEmail(email))
        return TServiceResult::Fail(scFailed, QStringLiteral("Invalid email address"));
    if (!IsValidPassword(APassword))
        return TServiceResult::Fail(scFailed, QStringLiteral("The password must be 6 to 128 characters long."));
    for (const QString &field : {ATeamName, AExperience, AProfession})
        if (field.size() > 100 || HasControlCharacters(field))
            return TServiceResult::Fail(scFailed, QStringLiteral("A registration field is too long."));
    // With e-mail the address proves itself with the code sent to it first.
    if (FMail) {
        if (ACode.trimmed().isEmpty())
            return SendRegisterCode(email, AClient);
        // An accepted code is removed by TakeCode, so it serves one attempt.
        if (!TakeCode(QStringLiteral("register"), email, ACode.trimmed()))
            return TServiceResult::Fail(scFailed, KWrongCode);
    }
    // Each address registers a few accounts freely, then waits (requests
    // that come from no address are the administrator's).
    if (!AClient.Address.isEmpty()) {
        const qint64 wait = WaitOfPeer({}, QStringLiteral("register"), AClient.Address);
        if (wait > 0)
            return TServiceResult::Fail(scTooManyFailures,
                                        QStringLiteral("Too many new accounts from your address. ") + TryAgainText(wait));
        // Counted before the outcome is known, so attempts at taken addresses use up the allowance
        // as well.
        CountPeerTry(QStringLiteral("register"), AClient.Address, FSettings.FreeRegistrations);
    }
    // A taken address costs the same time and gets the same answer as any
    // other registration that is not stored.
    const QString hash = HashPassword(APassword, FSettings.Pbkdf2Iterations);
    if (FStore.AccountByEmail(email))
        return TServiceResult::Fail(scFailed, KNotRegistered);
    TAccount account;
    account.Email = email;
    account.PasswordHash = hash;
    // The part before the @ serves as the first nickname; SetName can change it later.
    account.Name = email.section(QLatin1Char('@'), 0, 0).left(50);
    account.TeamName = ATeamName.trimmed();
    account.Experience = AExperience.trimmed();
    account.Profession = AProfession.trimmed();
    account.CreatedAt = Now();
    const std::optional<qint64> id = FStore.AddAccount(account);
    // A refusal by the store reads like a taken address.
    if (!id)
        return TServiceResult::Fail(scFailed, KNotRegistered);
    // The session and the reply below both need the new ID.
    account.Id = *id;
    const QString token = NewSession(account.Id);
    if (token.isEmpty())
        return TServiceResult::Fail(scFailed, QStringLiteral("The account was made but the login failed."));
    return SessionReply(account, token, AClient);
}

// ---------------------------------------------------------------- mail codes

QByteArray TServiceCore::CodeDigest(const QString &APurpose, const QString &AEmail, const QString &ACode) const
{
    // Purpose and address are part of the digest, so a code mailed for registering cannot reset a
    // password, nor can it be used for another address. The line breaks keep the parts apart.
    return QCryptographicHash::hash((FSettings.LinkSecret + QLatin1Char('\n') + APurpose + QLatin1Char('\n')
                                     + TServiceStore::EmailKey(AEmail) + QLatin1Char('\n') + ACode)
                                        .toUtf8(),
                                    QCryptographicHash::Sha256);
}

// Checks the waits, counts the request, keeps the digest of a new code and then lets ASend mail
// it. The callback decides what is really sent, which lets callers treat known and unknown
// addresses alike up to that point.
TServiceResult TServiceCore::SendCode(const QString &APurpose, const QString &AEmail, const TClientInfo &AClient,
                                      const std::function<bool(const QString &)> &ASend)
{
    const QString key = APurpose + QLatin1Char(':') + TServiceStore::EmailKey(AEmail);
    // Leaves the purpose out, unlike the key above: registration and reset mails to one recipient
    // share a single count.
    const QString subject = QStringLiteral("mail:") + TServiceStore::EmailKey(AEmail);
    const qint64 now = Now();
    qint64 wait = WaitOfPeer({subject}, QStringLiteral("mail"), AClient.Address);
    {
        // Held just for the look at the map, and again for each later change, so that neither the
        // store nor ASend runs under the lock.
        const QMutexLocker lock(&FCodesLock);
        const auto it = FCodes.constFind(key);
        if (it != FCodes.cend() && it->ExpiresAt > now)
            wait = std::max(wait, it->SentAt + KCodeIntervalMs - now);
    }
    if (wait > 0)
        return TServiceResult::Fail(scTooManyFailures, TryAgainText(wait));
    // Every code counts, for the recipient and the asking address: nobody
    // fills a mailbox through the service.
    CountTry(subject, 3);
    CountPeerTry(QStringLiteral("mail"), AClient.Address, FSettings.FreeRegistrations);
    quint32 n = 0;
    const QByteArray random = RandomBytes(4);
    memcpy(&n, random.constData(), sizeof n);
    // Always six digits: a remainder of 42 becomes 000042.
    const QString code = QStringLiteral("%1").arg(n % 1000000, 6, 10, QLatin1Char('0'));
    {
        const QMutexLocker lock(&FCodesLock);
        // Expired codes are swept out whenever a new one is made, so codes never used do not pile
        // up.
        for (auto it = FCodes.begin(); it != FCodes.end();)
            it = it->ExpiresAt <= now ? FCodes.erase(it) : std::next(it);
        // Replaces an earlier code for the same purpose and address, which stops working even if
        // its mail arrives later. It is in place before the mail goes out.
        FCodes.insert(key, {CodeDigest(APurpose, AEmail, code), now + KCodeLifetimeMs, KCodeTries, now});
    }
    // Without the removal the interval of a minute would block the next request for a code that
    // never left. The tries counted above stay counted.
    if (!ASend(code)) {
        const QMutexLocker lock(&FCodesLock);
        FCodes.remove(key);
        return TServiceResult::Fail(scFailed, KMailUnavailable);
    }
    return {};
}

// Finding, comparing and removing happen under one lock, so two requests at once cannot both use
// the same code.
bool TServiceCore::TakeCode(const QString &APurpose, const QString &AEmail, const QString &ACode)
{
    const QString key = APurpose + QLatin1Char(':') + TServiceStore::EmailKey(AEmail);
    const QByteArray digest = CodeDigest(APurpose, AEmail, ACode);
    const QMutexLocker lock(&FCodesLock);
    const auto it = FCodes.find(key);
    if (it == FCodes.end())
        return false;
    if (it->ExpiresAt <= Now()) {
        FCodes.erase(it);
        return false;
    }
    // Compared in constant time, so the duration does not tell how much of a digest matched.
    if (ConstantTimeEquals(it->Digest, digest)) {
        FCodes.erase(it);
        return true;
    }
    // A few tries, then the code is gone.
    if (--it->TriesLeft <= 0)
        FCodes.erase(it);
    return false;
}

TServiceResult TServiceCore::SendRegisterCode(const QString &AEmail, const TClientInfo &AClient)
{
    if (!FMail)
        return TServiceResult::Fail(scFailed, QStringLiteral("This service sends no e-mail."));
    const QString email = AEmail.trimmed();
    if (!IsValidEmail(email))
        return TServiceResult::Fail(scFailed, QStringLiteral("Invalid email address"));
    // An address with an account learns so by mail; the reply is the same.
    const bool taken = FStore.AccountByEmail(email).has_value();
    // A code is made and kept for a taken address too, but its mail does not show it. Counts and
    // waits are therefore the same in both cases.
    TServiceResult sent = SendCode(QStringLiteral("register"), email, AClient, [&](const QString &ACode) {
        return taken ? FMail->Queue(email, KRegisterSubject, KTakenText)
                     : FMail->Queue(email, KRegisterSubject, KRegisterText.arg(ACode));
    });
    if (sent.Code != scOk)
        return sent;
    // Reported through Fail although the mail is on its way, because no account exists yet: scOk
    // would tell AddAccount and other callers that registration is complete.
    return TServiceResult::Fail(scCodeSent, KCodeSent.arg(email));
}

TServiceResult TServiceCore::SendResetCode(const QString &AEmail, const TClientInfo &AClient)
{
    if (!FMail)
        return TServiceResult::Fail(scFailed, KNoMail);
    const QString email = AEmail.trimmed();
    if (!IsValidEmail(email))
        return TServiceResult::Fail(scFailed, QStringLiteral("Invalid email address"));
    const bool known = FStore.AccountByEmail(email).has_value();
    // For an unknown address the callback reports success without mailing, so the count, the wait
    // and the reply are those of a known one.
    TServiceResult sent = SendCode(QStringLiteral("reset"), email, AClient, [&](const QString &ACode) {
        return !known || FMail->Queue(email, KResetSubject, KResetText.arg(ACode));
    });
    if (sent.Code != scOk)
        return sent;
    return {scOk, KResetSent, QJsonObject()};
}

TServiceResult TServiceCore::ResetPassword(const QString &AEmail, const QString &ACode, const QString &APassword,
                                           const TClientInfo &AClient)
{
    Q_UNUSED(AClient);
    if (!FMail)
        return TServiceResult::Fail(scFailed, KNoMail);
    const QString email = AEmail.trimmed();
    if (!IsValidEmail(email))
        return TServiceResult::Fail(scFailed, QStringLiteral("Invalid email address"));
    // A mistyped password keeps the code.
    if (!IsValidPassword(APassword))
        return TServiceResult::Fail(scFailed, QStringLiteral("The password must be 6 to 128 characters long."));
    // TakeCode runs first and uses the code up. A missing account then gets the same answer as a
    // wrong code.
    if (!TakeCode(QStringLiteral("reset"), email, ACode.trimmed()) || !FStore.AccountByEmail(email))
        return TServiceResult::Fail(scFailed, KWrongCode);
    // Also ends all sessions of the account and lifts its login lock, so the reply carries no
    // token and the client logs in anew.
    const TServiceResult stored = SetPassword(email, APassword);
    if (stored.Code != scOk)
        return stored;
    return {scOk, QStringLiteral("Your password has been changed. Log in with the new one."), QJsonObject()};
}

TServiceResult TServiceCore::Login(const QString &AEmail, const QString &APassword, const QString &AToken,
                                   const TClientInfo &AClient)
{
    const QString email = AEmail.trimmed();
    // An empty password selects the login by token, which neither counts failures nor waits for
    // locks.
    if (APassword.isEmpty()) {
        // The automatic login of a client that kept its token.
        const std::optional<TAccount> account = Authenticate(AToken);
        if (!account) {
            // Authenticate gives none for a disabled account as well; this lookup tells that case
            // from a session that has ended.
            const std::optional<TAccount> known = FStore.AccountByEmail(email);
            if (known && known->Disabled)
                return TServiceResult::Fail(scAccountDisabled, KDisabled);
            return TServiceResult::Fail(scRefused, KSignInExpired);
        }
        // The token has to belong to the address the client names, or the client would be shown
        // another account than it asked for.
        if (TServiceStore::EmailKey(account->Email) != TServiceStore::EmailKey(email))
            return TServiceResult::Fail(scRefused, KSignInExpired);
        // Hands the same token back and stores nothing, so an automatic login does not extend the
        // session.
        return SessionReply(*account, AToken, AClient);
    }

    const QString accountSubject = AccountSubject(email);
    // Asked before the password is looked at: during a lock even the right one is refused.
    const qint64 wait = WaitOfPeer({accountSubject}, QStringLiteral("address"), AClient.Address);
    if (wait > 0)
        return TServiceResult::Fail(scTooManyFailures, QStringLiteral("Too many failed logins. ") + TryAgainText(wait));

    std::optional<TAccount> account = IsValidEmail(email) ? FStore.AccountByEmail(email) : std::nullopt;
    // VerifyPassword has to stand first. With the account test in front, an unknown address would
    // skip the hashing and answer faster.
    const bool match = VerifyPassword(APassword, account ? account->PasswordHash : DummyHash()) && account;
    if (!match) {
        // Failures count for unknown addresses too. With FreeFailures at 5, locks begin at 5 for
        // the account, 20 for the client's address and 80 for its network.
        CountTry(accountSubject, FSettings.FreeFailures);
        CountPeerTry(QStringLiteral("address"), AClient.Address, FSettings.FreeFailures * 4);
        return TServiceResult::Fail(scRefused, KWrongCredentials);
    }
    // Clears the account's count only. Those of the address and its network stay, so a login to
    // one account does not wipe out failures on others.
    FStore.ClearFailure(accountSubject);
    // Comes after the password check, so on this path a wrong password gets the usual answer.
    if (account->Disabled)
        return TServiceResult::Fail(scAccountDisabled, KDisabled);
    // A hash made with fewer rounds than the setting is made again.
    if (HashIterations(account->PasswordHash) < FSettings.Pbkdf2Iterations)
        FStore.SetPasswordHash(account->Id, HashPassword(APassword, FSettings.Pbkdf2Iterations));
    const QString token = NewSession(account->Id);
    if (token.isEmpty())
        return TServiceResult::Fail(scFailed, QStringLiteral("The login could not be stored."));
    return SessionReply(*account, token, AClient);
}

TServiceResult TServiceCore::UserInfo(const QString &AToken, const TClientInfo &AClient) const
{
    const std::optional<TAccount> account = Authenticate(AToken);
    if (!account)
        return TServiceResult::Fail(scRefused, KSignInExpired);
    return SessionReply(*account, QString(), AClient);
}

TServiceResult TServiceCore::SetName(const QString &AToken, const QString &AName, const TClientInfo &AClient)
{
    std::optional<TAccount> account = Authenticate(AToken);
    if (!account)
        return TServiceResult::Fail(scRefused, KSignInExpired);
    const QString name = AName.trimmed();
    if (!IsValidName(name))
        return TServiceResult::Fail(scFailed, QStringLiteral("The nickname must be 1 to 50 characters long."));
    if (!FStore.SetName(account->Id, name))
        return TServiceResult::Fail(scFailed, QStringLiteral("The nickname could not be stored."));
    // Brings the copy read before the change up to date, so the reply shows the new name without
    // another read.
    account->Name = name;
    return SessionReply(*account, QString(), AClient);
}

// Works without a token, on an account ID. The new file is written under a fresh key and the
// account pointed at it before the old file goes, so the account does not refer to a removed
// picture in between.
TServiceResult TServiceCore::StoreAvatar(qint64 AAccountId, const QByteArray &APicture)
{
    const std::optional<TAccount> account = FStore.AccountById(AAccountId);
    if (!account)
        return TServiceResult::Fail(scFailed, QStringLiteral("No such account."));
    QString error;
    // An empty result means that the picture was refused, with the reason in error.
    const QByteArray png = NormalizePicture(APicture, 256, &error);
    if (png.isEmpty())
        return TServiceResult::Fail(scFailed, error);
    const QString key = QStringLiteral("avatars/") + NewObjectId() + QStringLiteral(".png");
    if (!FFiles.Put(key, png) || !FStore.SetAvatar(account->Id, key))
        return TServiceResult::Fail(scFailed, QStringLiteral("The picture could not be stored."));
    if (!account->Avatar.isEmpty())
        FFiles.Remove(account->Avatar);
    return {};
}

TServiceResult TServiceCore::SetAvatar(const QString &AToken, const QByteArray &APicture, const TClientInfo &AClient)
{
    const std::optional<TAccount> account = Authenticate(AToken);
    if (!account)
        return TServiceResult::Fail(scRefused, KSignInExpired);
    TServiceResult stored = StoreAvatar(account->Id, APicture);
    if (stored.Code != scOk)
        return stored;
    // Read again because the copy above still holds the old avatar key.
    return SessionReply(*FStore.AccountById(account->Id), QString(), AClient);
}

TServiceResult TServiceCore::Logout(const QString &AToken)
{
    // A second logout with the same token is refused, as its session is revoked by then. Other
    // sessions of the account go on.
    if (!Authenticate(AToken))
        return TServiceResult::Fail(scRefused, KSignInExpired);
    FStore.RevokeSession(TokenDigest(AToken));
    return {};
}

// The keys are what the client reads, "readed" included, so their spelling has to stay. ARead
// comes from outside because one notice may go to many accounts, each with its own read state.
QJsonObject TServiceCore::NoticeJson(const TNotice &ANotice, bool ARead, const TClientInfo &AClient) const
{
    return QJsonObject{
        {"ID", ANotice.Id},
        {"title", ANotice.Title},
        {"content", ANotice.Content},
        {"abstract", ANotice.Abstract},
        {"URL", ANotice.Url},
        {"image", FileAddress(ANotice.Image, AClient)},
        {"thumb_image", FileAddress(ANotice.Thumb, AClient)},
        {"level", ANotice.Level},
        {"readed", ARead},
        {"addTime",
         QDateTime::fromMSecsSinceEpoch(ANotice.AddedAt, Qt::UTC).toString(Qt::ISODate)},
    };
}

TServiceResult TServiceCore::AllNotices(const QString &AToken, const TClientInfo &AClient) const
{
    const std::optional<TAccount> account = Authenticate(AToken);
    if (!account)
        return TServiceResult::Fail(scRefused, KSignInExpired);
    // Fetched once for the whole list rather than asked for each notice.
    const QSet<QString> read = FStore.ReadNotices(account->Id);
    QJsonArray list;
    for (const TNotice &n : FStore.NoticesFor(account->Id))
        list.append(NoticeJson(n, read.contains(n.Id), AClient));
    return {scOk, QString(), list};
}

TServiceResult TServiceCore::SetNoticeRead(const QString &AToken, const QString &ANoticeId)
{
    const std::optional<TAccount> account = Authenticate(AToken);
    if (!account)
        return TServiceResult::Fail(scRefused, KSignInExpired);
    const std::optional<TNotice> notice = IsObjectId(ANoticeId) ? FStore.Notice(ANoticeId) : std::nullopt;
    // AccountId 0 marks a notice for everyone. One meant for another account gets the same answer
    // as one that does not exist.
    if (!notice || (notice->AccountId != 0 && notice->AccountId != account->Id))
        return TServiceResult::Fail(scFailed, QStringLiteral("No such notice."));
    if (!FStore.MarkRead(notice->Id, account->Id))
        return TServiceResult::Fail(scFailed, QStringLiteral("The notice could not be marked."));
    return {};
}

// ---------------------------------------------------------------- administration

TServiceResult TServiceCore::AddAccount(const QString &AEmail, const QString &APassword, const QString &AName)
{
    // Tells the administrator plainly what Register would answer in vaguer words.
    if (FStore.AccountByEmail(AEmail.trimmed()))
        return TServiceResult::Fail(scFailed, QStringLiteral("This e-mail address is already registered."));
    // The empty client info has no address, so registration limits do not apply. No code is passed
    // either, so an account is stored only while FMail is not set.
    TServiceResult r = Register(AEmail, APassword, QString(), QString(), QString(), TClientInfo());
    if (r.Code != scOk)
        return r;
    // The administrator's account needs no login session of its own.
    const std::optional<TAccount> account = FStore.AccountByEmail(AEmail);
    if (account) {
        FStore.RevokeAccountSessions(account->Id);
        // A name that is blank or not valid leaves the one Register took from the address.
        if (!AName.trimmed().isEmpty() && IsValidName(AName))
            FStore.SetName(account->Id, AName.trimmed());
    }
    return {};
}

TServiceResult TServiceCore::SetPassword(const QString &AEmail, const QString &APassword)
{
    const std::optional<TAccount> account = FStore.AccountByEmail(AEmail);
    if (!account)
        return TServiceResult::Fail(scFailed, QStringLiteral("No such account."));
    if (!IsValidPassword(APassword))
        return TServiceResult::Fail(scFailed, QStringLiteral("The password must be 6 to 128 characters long."));
    if (!FStore.SetPasswordHash(account->Id, HashPassword(APassword, FSettings.Pbkdf2Iterations)))
        return TServiceResult::Fail(scFailed, QStringLiteral("The password could not be stored."));
    // Every login made with the old password ends.
    FStore.RevokeAccountSessions(account->Id);
    // Lifts the lock that failed tries with the old password may have set, so the new one works at
    // once. Locks on client addresses stay.
    FStore.ClearFailure(AccountSubject(account->Email));
    return {};
}

bool TServiceCore::AddReviewNotice(const QString &AEmail, const QString &AProjectName, const QString &AMessage,
                                   const QString &AUrl)
{
    // False when no account uses the address, so the caller can tell which invitations reached
    // nobody.
    const std::optional<TAccount> to = Store().AccountByEmail(AEmail);
    if (!to)
        return false;
    TNotice notice;
    notice.Title = QStringLiteral("Review invitation: ") + AProjectName;
    notice.Content = AMessage.left(2000);
    notice.Abstract = AMessage.left(200);
    notice.Url = AUrl;
    notice.Level = 3;
    // Shows the notice to this account alone; left at 0 it would go to everyone.
    notice.AccountId = to->Id;
    return AddNotice(notice, QByteArray()).Code == scOk;
}

// Takes the notice by value, since it fills in the ID, the time and the picture keys itself.
TServiceResult TServiceCore::AddNotice(TNotice ANotice, const QByteArray &APicture)
{
    ANotice.Title = ANotice.Title.trimmed();
    if (ANotice.Title.isEmpty())
        return TServiceResult::Fail(scFailed, QStringLiteral("A notice needs a title."));
    if (ANotice.Level < 1 || ANotice.Level > 4)
        return TServiceResult::Fail(scFailed, QStringLiteral("The level is 1 (most important) to 4."));
    const QString url = ANotice.Url.trimmed();
    // An empty link is fine; anything else must start with one of the two schemes, in upper or
    // lower case.
    if (!url.isEmpty() && !url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)
        && !url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        return TServiceResult::Fail(scFailed, QStringLiteral("A notice links only to http or https addresses."));
    ANotice.Url = url;
    // Set before the pictures are handled, since their keys are built from it.
    ANotice.Id = NewObjectId();
    ANotice.AddedAt = Now();
    if (!APicture.isEmpty()) {
        QString error;
        const QByteArray image = NormalizePicture(APicture, 1024, &error);
        // Made from the converted image, not from the bytes that came in, and only if that first
        // step worked.
        const QByteArray thumb = image.isEmpty() ? QByteArray() : NormalizePicture(image, 100, &error);
        if (image.isEmpty() || thumb.isEmpty())
            return TServiceResult::Fail(scFailed, error);
        ANotice.Image = QStringLiteral("notices/%1.png").arg(ANotice.Id);
        ANotice.Thumb = QStringLiteral("notices/%1-thumb.png").arg(ANotice.Id);
        if (!FFiles.Put(ANotice.Image, image) || !FFiles.Put(ANotice.Thumb, thumb))
            return TServiceResult::Fail(scFailed, QStringLiteral("The picture could not be stored."));
    }
    // Comes after the pictures, so a notice that is listed has its files in place.
    if (!FStore.AddNotice(ANotice))
        return TServiceResult::Fail(scFailed, QStringLiteral("The notice could not be stored."));
    return {scOk, QString(), QJsonObject{{"ID", ANotice.Id}}};
}

} // namespace brimservice
