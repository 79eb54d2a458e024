#pragma once
// The service's own e-mail: the account codes go out through an SMTP relay
// named in the settings. Messages wait in a bounded queue and leave one at a
// time from a thread of their own, so a slow relay holds up no request.
#include <QList>
#include <QMutex>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>

class QThread;

namespace brimservice {

class TServiceStore;

struct TMailSettings
{
    QString Host;          // empty: the service sends no e-mail
    int Port = 587;
    bool StartTls = true;  // upgrade the connection before anything else is said
    QString User;          // with a password: AUTH, only over TLS
    QString PasswordFile;  // the password's file; never the password itself
    QString From;          // the sender address
    QString CaFile;        // more certificates to trust for the relay (PEM)

    // Only the file name of the password is ever stored.
    static TMailSettings Load(const TServiceStore &AStore);
    static bool IsMailSetting(const QString &AName);
    static QStringList Names();
    // Checks and stores one setting (an empty value clears it); false with a reason.
    static bool Store(TServiceStore &AStore, const QString &AName, const QString &AValue, QString *AError);
    // "NAME VALUE" lines for `settings show`.
    QStringList ShowLines() const;
    // Whether the settings name a relay the service can use, and the
    // password read from its file; false with a reason.
    bool Check(QString *APassword, QString *AError) const;
};

// What the account operations hand their messages to.
class IMailSender
{
public:
    virtual ~IMailSender() = default;
    // Queues one message; false when the queue is full.
    virtual bool Queue(const QString &ATo, const QString &ASubject, const QString &AText) = 0;
};

struct TMailMessage
{
    QString To;
    QString Subject;
    QString Text;
};

class TMailWorker;

struct TMailTiming
{
    int StepTimeoutMs = 60000;              // one step of the conversation
    QList<int> RetryDelaysMs{10000, 60000}; // before the second and third tries
};

// Sends queued messages through the relay, one at a time from a thread of
// its own, each message tried a few times when the relay cannot take it.
class TMailer : public IMailSender
{
public:
    static constexpr int KDefaultQueueLimit = 200;

    // ALog gets lines for the service log (never the password, never a
    // message's text); it is called on the mailer's thread.
    TMailer(TMailSettings ASettings, QString APassword, std::function<void(const QString &)> ALog,
            int AQueueLimit = KDefaultQueueLimit, TMailTiming ATiming = {});
    ~TMailer() override;
    TMailer(const TMailer &) = delete;
    TMailer &operator=(const TMailer &) = delete;

    bool Queue(const QString &ATo, const QString &ASubject, const QString &AText) override;

    // The whole message as it goes to the relay (headers, dot-stuffed body).
    static QByteArray Compose(const QString &AFrom, const TMailMessage &AMessage, qint64 ANowMs);

private:
    friend class TMailWorker;
    bool Take(TMailMessage *AMessage);

    int FQueueLimit;
    QMutex FLock;
    std::deque<TMailMessage> FQueue; // under FLock
    QThread *FThread = nullptr;
    TMailWorker *FWorker = nullptr;
};

} // namespace brimservice
