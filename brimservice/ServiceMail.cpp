/*
 * Sends plain-text mail through one SMTP relay on a thread of its own, and keeps the settings that
 * describe the relay. Callers put messages into a queue guarded by a lock; the worker on the mail
 * thread takes them one at a time and opens a new connection for each try. A connection reports
 * its end at most once, and that report makes the worker wait and retry, or give the message up
 * and take the next. The queue is held in memory, so what still waits when the mailer is destroyed
 * is not sent.
 */
#include "ServiceMail.h"

#include "ServiceCore.h"
#include "ServiceCrypto.h"
#include "ServiceStore.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QLocale>
#include <QMutexLocker>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QThread>
#include <QTimer>

namespace brimservice {

namespace {

struct TMailSettingName
{
    const char *Name;    // as the admin types it
    const char *Setting; // as stored
};
// Names and Store work from this table, but Load and ShowLines list the settings by hand: a new
// one has to be added there too.
const TMailSettingName KMailSettings[] = {
    {"mail-host", "mail_host"},         {"mail-port", "mail_port"},
    {"mail-starttls", "mail_starttls"}, {"mail-user", "mail_user"},
    {"mail-password-file", "mail_password_file"}, {"mail-from", "mail_from"},
    {"mail-ca-file", "mail_ca_file"},
};

// True for CR, LF, tab and NUL among others. Settings end up in SMTP commands and mail headers,
// where a line break would start a new command or header.
bool HasLineBreakOrControl(const QString &AText)
{
    return std::any_of(AText.begin(), AText.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

// Plain ASCII goes out as it is; one character above 126 makes the whole text a base64 encoded
// word, as "Grüße" becomes "=?UTF-8?B?R3LDvMOfZQ==?=".
QByteArray HeaderText(const QString &AText)
{
    for (const QChar c : AText)
        if (c.unicode() > 126)
            return "=?UTF-8?B?" + AText.toUtf8().toBase64() + "?=";
    return AText.toLatin1();
}

} // namespace

// ---------------------------------------------------------------- settings

TMailSettings TMailSettings::Load(const TServiceStore &AStore)
{
    TMailSettings s;
    s.Host = AStore.Setting(QStringLiteral("mail_host"));
    // A port that is missing or no number leaves the default of the type in place.
    bool ok = false;
    const int port = AStore.Setting(QStringLiteral("mail_port")).toInt(&ok);
    if (ok)
        s.Port = port;
    // Only the exact word "off" turns TLS off; a missing or unknown value leaves it on.
    s.StartTls = AStore.Setting(QStringLiteral("mail_starttls"), QStringLiteral("on")) != QLatin1String("off");
    s.User = AStore.Setting(QStringLiteral("mail_user"));
    s.PasswordFile = AStore.Setting(QStringLiteral("mail_password_file"));
    s.From = AStore.Setting(QStringLiteral("mail_from"));
    s.CaFile = AStore.Setting(QStringLiteral("mail_ca_file"));
    return s;
}

bool TMailSettings::IsMailSetting(const QString &AName)
{
    return Names().contains(AName);
}

QStringList TMailSettings::Names()
{
    QStringList names;
    for (const TMailSettingName &n : KMailSettings)
        names << QLatin1String(n.Name);
    return names;
}

// Checks one value and stores it under its internal name. Each value is judged alone, so settings
// can be entered in any order; whether they fit together is left to Check. An empty value clears a
// setting, except for the port and mail-starttls, which refuse it.
bool TMailSettings::Store(TServiceStore &AStore, const QString &AName, const QString &AValue, QString *AError)
{
    auto fail = [AError](const QString &AWhy) {
        if (AError)
            *AError = AWhy;
        return false;
    };
    QString value = AValue.trimmed();
    if (HasLineBreakOrControl(value) || value.size() > 1000)
        return fail(QStringLiteral("%1 takes one line of text.").arg(AName));
    if (AName == QLatin1String("mail-port")) {
        bool ok = false;
        const int port = value.toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            return fail(QStringLiteral("mail-port takes a number from 1 to 65535."));
        // Stored in its plain form: "0587" becomes "587".
        value = QString::number(port);
    } else if (AName == QLatin1String("mail-starttls")) {
        if (value != QLatin1String("on") && value != QLatin1String("off"))
            return fail(QStringLiteral("mail-starttls takes on or off."));
    } else if (AName == QLatin1String("mail-from")) {
        if (!value.isEmpty() && !TServiceCore::IsValidEmail(value))
            return fail(QStringLiteral("mail-from takes an e-mail address."));
    } else if (AName == QLatin1String("mail-password-file") || AName == QLatin1String("mail-ca-file")) {
        // A relative path is resolved against the directory of the process that stores it, so a
        // later reader started elsewhere still finds the same file.
        if (!value.isEmpty())
            value = QFileInfo(value).absoluteFilePath();
    }
    for (const TMailSettingName &n : KMailSettings)
        if (AName == QLatin1String(n.Name))
            return AStore.SetSetting(QLatin1String(n.Setting), value) || fail(QStringLiteral("The setting could not be stored."));
    return fail(QStringLiteral("Unknown setting %1.").arg(AName));
}

// Shows the path of the password file, not the password, which these settings do not hold.
QStringList TMailSettings::ShowLines() const
{
    return {QStringLiteral("mail-host ") + Host,
            QStringLiteral("mail-port ") + QString::number(Port),
            QStringLiteral("mail-starttls ") + (StartTls ? QStringLiteral("on") : QStringLiteral("off")),
            QStringLiteral("mail-user ") + User,
            QStringLiteral("mail-password-file ") + PasswordFile,
            QStringLiteral("mail-from ") + From,
            QStringLiteral("mail-ca-file ") + CaFile};
}

// Tells whether the settings suffice to send mail, stopping at the first problem. APassword is
// written only when a password file is set, and that happens before the certificates are checked,
// so it counts only when the result is true.
bool TMailSettings::Check(QString *APassword, QString *AError) const
{
    auto fail = [AError](const QString &AWhy) {
        if (AError)
            *AError = AWhy;
        return false;
    };
    if (Host.isEmpty())
        return fail(QStringLiteral("mail-host is not set"));
    if (From.isEmpty())
        return fail(QStringLiteral("mail-from is needed with mail-host"));
    // True when exactly one of the two is set; neither means a relay without login.
    if (User.isEmpty() != PasswordFile.isEmpty())
        return fail(QStringLiteral("mail-user and mail-password-file go together"));
    // A password never travels in the clear.
    if (!User.isEmpty() && !StartTls)
        return fail(QStringLiteral("mail-user needs mail-starttls on: the password is sent only over TLS"));
    if (!PasswordFile.isEmpty()) {
        QFile file(PasswordFile);
        if ((file.permissions() & QFileDevice::ReadOther) != 0)
            return fail(QStringLiteral("%1 may be read by every user: make it readable by the service alone")
                            .arg(PasswordFile));
        if (!file.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read the mail password file %1").arg(PasswordFile));
        // Line ends at the end of the file are dropped, as many editors add one: "abc\r\n" gives
        // "abc". Spaces are kept as part of the password.
        QString password = QString::fromUtf8(file.read(4096));
        while (password.endsWith(QLatin1Char('\n')) || password.endsWith(QLatin1Char('\r')))
            password.chop(1);
        if (password.isEmpty() || password.contains(QLatin1Char('\n')))
            return fail(QStringLiteral("the mail password file %1 must hold the password on one line").arg(PasswordFile));
        if (APassword)
            *APassword = password;
    }
    // An empty list stands for a missing file as well as for one without a PEM certificate.
    if (!CaFile.isEmpty() && QSslCertificate::fromPath(CaFile, QSsl::Pem).isEmpty())
        return fail(QStringLiteral("cannot read certificates from %1 (PEM expected)").arg(CaFile));
    return true;
}

// ---------------------------------------------------------------- the conversation

// One message through the relay: greeting, EHLO, STARTTLS and EHLO again,
// AUTH, the envelope and the data. Lives on the mailer's thread.
class TSmtpSession : public QObject
{
public:
    using TDone = std::function<void(bool AOk, bool APermanent, const QString &AWhy)>;

    // Has to be created on the thread that runs it: the socket and the timer are plain members,
    // not children, and belong to the thread of their construction.
    TSmtpSession(const TMailSettings &ASettings, const QString &APassword, const QList<QSslCertificate> &AExtraCa,
                 const QByteArray &AMessage, const QString &ATo, int AStepMs, TDone ADone)
        : FSettings(ASettings), FPassword(APassword), FMessage(AMessage), FTo(ATo), FDone(std::move(ADone))
    {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setProtocol(QSsl::TlsV1_2OrLater);
        // Added to the system's certificates, not put in their place, so a publicly certified
        // relay still works.
        if (!AExtraCa.isEmpty())
            ssl.addCaCertificates(AExtraCa);
        FSocket.setSslConfiguration(ssl);
        FSocket.setPeerVerifyMode(QSslSocket::VerifyPeer);
        FSocket.setPeerVerifyName(FSettings.Host);
        FTimer.setSingleShot(true);
        FTimer.setInterval(AStepMs);
        // AStepMs covers one step, not the whole conversation. The timer restarts when something
        // is sent, not when bytes arrive, so a reply that trickles in gains no time. The first
        // step spans connecting and the greeting; the TLS handshake shares the step of STARTTLS.
        connect(&FTimer, &QTimer::timeout, this, [this] { End(false, false, QStringLiteral("the relay did not answer in time")); });
        connect(&FSocket, &QSslSocket::readyRead, this, [this] { Read(); });
        // After the handshake the relay sends no second greeting, so the client speaks first. EHLO
        // is repeated because what was offered in the clear no longer counts; logins are often
        // offered only under TLS.
        connect(&FSocket, &QSslSocket::encrypted, this, [this] {
            FStep = stEhloTls;
            Send("EHLO " + HeloName());
        });
        connect(&FSocket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
            End(false, false, QStringLiteral("connection: ") + FSocket.errorString());
        });
        connect(&FSocket, &QSslSocket::sslErrors, this, [this](const QList<QSslError> &AErrors) {
            // Never ignored: a relay that cannot prove its name gets nothing.
            End(false, false, QStringLiteral("TLS: ") + (AErrors.isEmpty() ? QString() : AErrors.first().errorString()));
        });
        connect(&FSocket, &QAbstractSocket::disconnected, this, [this] {
            if (FStep != stQuit)
                End(false, false, QStringLiteral("the relay closed the connection"));
            else
                End(true, false, {});
        });
    }

    ~TSmtpSession() override
    {
        // The socket's last signals must not reach a session half gone.
        FSocket.disconnect(this);
        FTimer.disconnect(this);
    }

    void Start()
    {
        FTimer.start();
        FSocket.connectToHost(FSettings.Host, quint16(FSettings.Port));
    }

private:
    enum TStep { stGreeting, stEhlo, stStartTls, stEhloTls, stAuthPlain, stAuthUser, stAuthPassword, stMailFrom,
                 stRcptTo, stData, stBody, stQuit, stEnded };

    // The client names itself by its own address in brackets, which needs no host name. The
    // address is known only once the socket is connected, so this must not be called earlier.
    QByteArray HeloName() const
    {
        const QHostAddress local = FSocket.localAddress();
        if (local.protocol() == QAbstractSocket::IPv6Protocol)
            return "[IPv6:" + local.toString().toLatin1() + "]";
        return "[" + local.toString().toLatin1() + "]";
    }

    void Send(const QByteArray &ALine)
    {
        FTimer.start();
        FSocket.write(ALine + "\r\n");
    }

    // Cuts the received bytes into lines and the lines into replies. A part of a line stays in
    // FBuffer for the next call. The step is looked at again before each line, since Reply may
    // have ended the session.
    void Read()
    {
        FBuffer += FSocket.readAll();
        if (FBuffer.size() > 64 * 1024)
            return End(false, false, QStringLiteral("the relay's reply is too long"));
        for (;;) {
            const qsizetype eol = FBuffer.indexOf("\r\n");
            if (eol < 0 || FStep == stEnded)
                return;
            const QByteArray line = FBuffer.left(eol);
            FBuffer.remove(0, eol + 2);
            // "250-SIZE" and then "250 STARTTLS" are collected as two lines and passed on as one
            // reply with code 250.
            FLines << line;
            // "250-..." goes on, "250 ..." (or a bare code) ends a reply.
            if (line.size() >= 4 && line.at(3) == '-')
                continue;
            bool ok = false;
            const int code = line.left(3).toInt(&ok);
            const QList<QByteArray> lines = std::exchange(FLines, {});
            // A line without a number becomes code 0, which fails every step that checks its code
            // and counts as a passing failure, so the message may be tried again.
            Reply(ok ? code : 0, lines);
        }
    }

    // Looks for a whole word after the code, in any case. "250-AUTH PLAIN LOGIN" matches AUTH,
    // PLAIN and LOGIN alike, so extensions and login methods are asked for in the same way.
    bool Offers(const QList<QByteArray> &ALines, const QByteArray &AWord) const
    {
        for (const QByteArray &l : ALines)
            if (l.size() > 4 && l.mid(4).toUpper().split(' ').contains(AWord))
                return true;
        return false;
    }

    // Moves the conversation on by one step for each complete reply. FStep names the command whose
    // answer is awaited, so it is set before the next command is sent.
    void Reply(int ACode, const QList<QByteArray> &ALines)
    {
        const int kind = ACode / 100;
        // Only codes from 500 to 599 are final: 550 gives the message up, 451 leaves it to be
        // retried.
        auto refused = [&](const QString &AWhat) {
            End(false, kind == 5, QStringLiteral("%1 refused (%2)").arg(AWhat).arg(ACode));
        };
        switch (FStep) {
        case stGreeting:
            if (ACode != 220)
                return refused(QStringLiteral("greeting"));
            FStep = stEhlo;
            return Send("EHLO " + HeloName());
        case stEhlo:
            if (kind != 2)
                return refused(QStringLiteral("EHLO"));
            if (FSettings.StartTls) {
                // Never carried on in the clear when TLS was asked for.
                if (!Offers(ALines, "STARTTLS"))
                    return End(false, true, QStringLiteral("the relay offers no STARTTLS"));
                FStep = stStartTls;
                return Send("STARTTLS");
            }
            return Authenticate(ALines);
        case stStartTls:
            if (ACode != 220)
                return refused(QStringLiteral("STARTTLS"));
            // Bytes that came in the clear behind the 220 are dropped, so that they cannot be
            // taken for replies under TLS. The loop in Read then finds nothing left, and the
            // encrypted signal carries on.
            FBuffer.clear();
            FSocket.startClientEncryption();
            return;
        case stEhloTls:
            if (kind != 2)
                return refused(QStringLiteral("EHLO"));
            return Authenticate(ALines);
        case stAuthPlain:
        case stAuthPassword:
            if (ACode != 235)
                return refused(QStringLiteral("the login"));
            return MailFrom();
        case stAuthUser:
            if (ACode != 334)
                return refused(QStringLiteral("the login"));
            // The user name already went along with AUTH LOGIN, so the first 334 asks for the
            // password.
            FStep = stAuthPassword;
            return Send(FPassword.toUtf8().toBase64());
        case stMailFrom:
            if (kind != 2)
                return refused(QStringLiteral("the sender"));
            FStep = stRcptTo;
            return Send("RCPT TO:<" + FTo.toUtf8() + ">");
        case stRcptTo:
            if (kind != 2)
                return refused(QStringLiteral("the recipient"));
            FStep = stData;
            return Send("DATA");
        case stData:
            if (ACode != 354)
                return refused(QStringLiteral("DATA"));
            FStep = stBody;
            FTimer.start();
            // The message ends with a line break, as Compose writes one after each line, so this
            // dot stands on a line of its own and ends the data.
            FSocket.write(FMessage + ".\r\n");
            return;
        case stBody:
            if (kind != 2)
                return refused(QStringLiteral("the message"));
            FStep = stQuit;
            // From here the relay is responsible for the message. End reads this flag, so a
            // timeout or a broken connection during QUIT does not cause a second delivery.
            FSent = true;
            return Send("QUIT");
        case stQuit:
            return End(true, false, {});
        case stEnded:
            return;
        }
    }

    void Authenticate(const QList<QByteArray> &ACapabilities)
    {
        if (FSettings.User.isEmpty())
            return MailFrom();
        // The settings allow a password only with STARTTLS; this holds it
        // even so.
        if (!FSocket.isEncrypted())
            return End(false, true, QStringLiteral("no TLS: the password is not sent"));
        // PLAIN is preferred and is also tried when the relay names neither method; LOGIN is used
        // only when it is offered without PLAIN.
        if (Offers(ACapabilities, "PLAIN") || !Offers(ACapabilities, "LOGIN")) {
            FStep = stAuthPlain;
            // The part before the first NUL, an identity to act for, is left empty; the user name
            // and the password follow.
            const QByteArray plain = '\0' + FSettings.User.toUtf8() + '\0' + FPassword.toUtf8();
            return Send("AUTH PLAIN " + plain.toBase64());
        }
        FStep = stAuthUser;
        return Send("AUTH LOGIN " + FSettings.User.toUtf8().toBase64());
    }

    void MailFrom()
    {
        FStep = stMailFrom;
        Send("MAIL FROM:<" + FSettings.From.toUtf8() + ">");
    }

    // The single way out for success, refusal, timeout and socket errors. The first call wins, and
    // later ones return at once.
    void End(bool AOk, bool APermanent, const QString &AWhy)
    {
        if (FStep == stEnded)
            return;
        // The message is out once the relay took it, whatever QUIT does.
        const bool ok = AOk || FSent;
        FStep = stEnded;
        FTimer.stop();
        // Comes before abort, whose own signals would otherwise call back into this session.
        FSocket.disconnect(this);
        FSocket.abort();
        TDone done = std::move(FDone);
        // Reported from the event loop, because End often runs inside a signal of the socket,
        // which must not be destroyed there. If the session is deleted first, the report is
        // dropped with it.
        QTimer::singleShot(0, this, [done, ok, APermanent, AWhy] { done(ok, APermanent, AWhy); });
    }

    TMailSettings FSettings;
    QString FPassword;
    QByteArray FMessage;
    QString FTo;
    TDone FDone;
    QSslSocket FSocket;
    QTimer FTimer;
    QByteArray FBuffer;
    QList<QByteArray> FLines;
    TStep FStep = stGreeting;
    bool FSent = false;
};

// ---------------------------------------------------------------- the worker

class TMailWorker : public QObject
{
public:
    TMailWorker(TMailer &AMailer, TMailSettings ASettings, QString APassword,
                std::function<void(const QString &)> ALog, TMailTiming ATiming)
        : FMailer(AMailer), FSettings(std::move(ASettings)), FPassword(std::move(APassword)), FLog(std::move(ALog)),
          FTiming(std::move(ATiming))
    {
        if (!FSettings.CaFile.isEmpty())
            FExtraCa = QSslCertificate::fromPath(FSettings.CaFile, QSsl::Pem);
    }

    // Starts the next try if nothing is under way. It may be called at any time: while a session
    // runs or a retry is waited for it does nothing, and Finished or the retry timer calls it
    // again.
    void Pump()
    {
        if (FSession || FWaiting)
            return;
        if (!FHasCurrent) {
            if (!FMailer.Take(&FCurrent))
                return;
            FHasCurrent = true;
            FTry = 0;
        }
        ++FTry;
        // Composed anew for each try, so a retry carries its own Date and Message-ID.
        const QByteArray message = TMailer::Compose(FSettings.From, FCurrent, QDateTime::currentMSecsSinceEpoch());
        FSession = std::make_unique<TSmtpSession>(
            FSettings, FPassword, FExtraCa, message, FCurrent.To, FTiming.StepTimeoutMs,
            [this](bool AOk, bool APermanent, const QString &AWhy) { Finished(AOk, APermanent, AWhy); });
        FSession->Start();
    }

    // Runs on the mail thread, where the session and its socket have to be destroyed. Deleting the
    // session also cancels a report it has queued.
    void Stop()
    {
        FSession.reset();
        FStopped = true;
    }

private:
    void Finished(bool AOk, bool APermanent, const QString &AWhy)
    {
        // Called from the session's own queued call: it goes once that has returned.
        if (FSession)
            FSession.release()->deleteLater();
        if (FStopped)
            return;
        // The log gets only the part after the @, not the whole address.
        const QString domain = FCurrent.To.section(QLatin1Char('@'), 1);
        if (AOk) {
            Log(QStringLiteral("mail to an address at %1 sent").arg(domain));
        } else if (!APermanent && FTry <= FTiming.RetryDelaysMs.size()) {
            // The delays set the number of tries: with two of them, the first failure waits the
            // first delay, the second failure the second, and a third failure gives the message
            // up. The messages behind it wait as well.
            Log(QStringLiteral("mail to an address at %1 not sent yet: %2").arg(domain, AWhy));
            FWaiting = true;
            QTimer::singleShot(FTiming.RetryDelaysMs.at(FTry - 1), this, [this] {
                FWaiting = false;
                Pump();
            });
            return;
        } else {
            Log(QStringLiteral("mail to an address at %1 not sent: %2").arg(domain, AWhy));
        }
        // Sent or given up, the message is done with, and Pump may take the next.
        FHasCurrent = false;
        Pump();
    }

    void Log(const QString &ALine)
    {
        if (FLog)
            FLog(ALine);
    }

    TMailer &FMailer;
    TMailSettings FSettings;
    QString FPassword;
    std::function<void(const QString &)> FLog;
    TMailTiming FTiming;
    QList<QSslCertificate> FExtraCa;
    std::unique_ptr<TSmtpSession> FSession;
    TMailMessage FCurrent;
    // Stays set between tries, so that Pump sends FCurrent again instead of taking a new message.
    bool FHasCurrent = false;
    bool FWaiting = false;
    bool FStopped = false;
    int FTry = 0;
};

// ---------------------------------------------------------------- the mailer

TMailer::TMailer(TMailSettings ASettings, QString APassword, std::function<void(const QString &)> ALog,
                 int AQueueLimit, TMailTiming ATiming)
    : FQueueLimit(AQueueLimit)
{
    // The worker has no parent, as an object with one cannot be moved to another thread. Calls
    // queued for it before the thread's event loop runs are delivered once it does.
    FThread = new QThread;
    FThread->setObjectName(QStringLiteral("mail"));
    FWorker = new TMailWorker(*this, std::move(ASettings), std::move(APassword), std::move(ALog), std::move(ATiming));
    FWorker->moveToThread(FThread);
    FThread->start();
}

TMailer::~TMailer()
{
    // Waits until the worker has dropped its session on the mail thread; only then is the thread
    // ended and the worker deleted. It must not run on the mail thread itself, which would wait
    // for itself forever.
    QMetaObject::invokeMethod(FWorker, [w = FWorker] { w->Stop(); }, Qt::BlockingQueuedConnection);
    FThread->quit();
    FThread->wait();
    delete FWorker;
    delete FThread;
}

// True means accepted, not delivered: the outcome goes only to the log. Nothing here waits for the
// network.
bool TMailer::Queue(const QString &ATo, const QString &ASubject, const QString &AText)
{
    // The address goes into the envelope and a header: one checked address only.
    if (!TServiceCore::IsValidEmail(ATo))
        return false;
    {
        const QMutexLocker lock(&FLock);
        // The message being sent or retried has left the queue and does not count towards the
        // limit.
        if (int(FQueue.size()) >= FQueueLimit)
            return false;
        FQueue.push_back({ATo, ASubject, AText});
    }
    // Posted after the lock is released, and for each message, so none is left lying when the
    // worker was idle.
    QMetaObject::invokeMethod(FWorker, [w = FWorker] { w->Pump(); }, Qt::QueuedConnection);
    return true;
}

// Called by the worker on the mail thread; false when the queue is empty. The message then belongs
// to the worker, which keeps it through its retries.
bool TMailer::Take(TMailMessage *AMessage)
{
    const QMutexLocker lock(&FLock);
    if (FQueue.empty())
        return false;
    *AMessage = std::move(FQueue.front());
    FQueue.pop_front();
    return true;
}

// Builds the headers and the text as they go over the wire, with dots already doubled but without
// the closing dot, which the session adds.
QByteArray TMailer::Compose(const QString &AFrom, const TMailMessage &AMessage, qint64 ANowMs)
{
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(ANowMs, Qt::UTC);
    QByteArray out;
    out += "From: " + AFrom.toUtf8() + "\r\n";
    out += "To: " + AMessage.To.toUtf8() + "\r\n";
    out += "Subject: " + HeaderText(AMessage.Subject) + "\r\n";
    // The C locale gives the English day and month names that mail requires, whatever the system's
    // language; the time is in UTC, hence the fixed +0000.
    out += "Date: " + QLocale::c().toString(now, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss")).toLatin1() + " +0000\r\n";
    out += "Message-ID: <" + RandomBytes(16).toHex() + "@" + AFrom.section(QLatin1Char('@'), 1).toUtf8() + ">\r\n";
    out += "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n";
    QString text = AMessage.Text;
    // CR LF has to be replaced first: taken the other way round, each would turn into two line
    // breaks. "a\r\nb\rc" gives three lines.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // A line of its own that starts with a dot would end the data early.
        if (line.startsWith(QLatin1Char('.')))
            out += '.';
        out += line.toUtf8() + "\r\n";
    }
    return out;
}

} // namespace brimservice
