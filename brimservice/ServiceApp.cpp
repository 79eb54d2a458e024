/*
 * Turns a command line into one run of the service or one administrative action on its data
 * folder, and returns the exit code. RunCommandLine parses the words, opens TDataFolder and hands
 * both to the function of the command. Serve alone takes the lock file and stays in the event
 * loop; the other commands use the same database without that lock, so they also work beside a
 * running serve. A running serve is recognised by two files that must agree: the lock names its
 * process, and service.json, written once the port is bound, holds the address and the same
 * process id.
 */
#include "ServiceApp.h"

#include "FileStorage.h"
#include "ServiceArticles.h"
#include "ServiceCore.h"
#include "ServiceFeedback.h"
#include "ServiceHandoff.h"
#include "ServiceDesign.h"
#include "ServiceHttp.h"
#include "ServiceImages.h"
#include "ServiceMail.h"
#include "ServiceSpool.h"
#include "ServiceStore.h"
#include "ServiceTeamProjects.h"
#include "ServiceTeams.h"
#include "ServiceUserLibs.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <limits>
#include <string>
#include <sys/socket.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace brimservice {

namespace {

// An option added to this text must also go into the list RunCommandLine gives to TArgs::Parse,
// which refuses names it does not find there.
const char *const KUsage =
    "Usage: brimservice [--data FOLDER] COMMAND [OPTIONS]\n"
    "\n"
    "The web service Brimlake signs in to. Its records live in FOLDER (default:\n"
    "$XDG_DATA_HOME/brimservice): the database, the \"files\" folder of pictures,\n"
    "and while it runs \"service.json\" (its address) and \"client.json\" (the\n"
    "settings a Brimlake client needs, readable by the owner alone).\n"
    "\n"
    "Commands:\n"
    "  serve [--listen ADDRESS] [--port N] [--cert FILE --key FILE] [--public-address URL]\n"
    "        [--pbkdf2-iterations N] [--request-seconds N]\n"
    "      Runs the service (127.0.0.1 and a free port by default). Addresses other than\n"
    "      loopback need a certificate and key (HTTPS). --public-address is the address\n"
    "      clients use when it differs from the listening one. --request-seconds is the\n"
    "      time a request head may take (30; a body gets it plus a second per 16 KB).\n"
    "  status                         Prints the address of the running service (exit 1: none).\n"
    "  stop                           Ends the running service.\n"
    "  client-config [--address URL]  Prints the client settings (for brimlake --service-config).\n"
    "  accounts list\n"
    "  accounts add EMAIL [--name NICKNAME]     (the password is read from standard input)\n"
    "  accounts set-password EMAIL              (the password is read from standard input)\n"
    "  accounts disable EMAIL | enable EMAIL | revoke EMAIL | remove EMAIL\n"
    "  accounts set-avatar EMAIL PICTURE\n"
    "  notices list\n"
    "  notices add --title TEXT [--content TEXT] [--abstract TEXT] [--url URL] [--level 1-4]\n"
    "              [--image PICTURE] [--to EMAIL]\n"
    "  notices remove ID\n"
    "  articles list                             (the start page's articles: id, time, title, address)\n"
    "  articles add --title TEXT [--description TEXT] [--url URL] [--image PICTURE]\n"
    "  articles remove ID\n"
    "  settings show | settings set NAME VALUE\n"
    "      E-mail of registration and password codes through an SMTP relay: mail-host,\n"
    "      mail-port (587), mail-starttls on|off (on), mail-user, mail-password-file (the\n"
    "      password is read from that file), mail-from, mail-ca-file (more trusted\n"
    "      certificates, PEM). Without mail-host the service sends no e-mail.\n"
    "  teams list\n"
    "  teams create NAME --owner EMAIL           (the account becomes the team's owner)\n"
    "  teams invite ID [--address URL]           (prints the team's invitation link)\n"
    "  teams projects                            (team projects: id, title, owner, team, revision)\n"
    "  design libs EMAIL                         (the account's design libraries)\n"
    "  design add-lib NAME --owner EMAIL         (another design library of the account)\n"
    "  design share LIBRARY-ID EMAIL             (the account may view the library)\n"
    "  design sign-out EMAIL                     (ends the account's design-system sign-ins)\n"
    "  userlibs list                             (the users' component libraries)\n"
    "  userlibs public LIBRARY-ID on|off         (every account may read the library)\n"
    "\n"
    "  feedback list                  Feedback and error reports, oldest first (tab-separated:\n"
    "                                 id, kind, time, e-mail, attachment bytes and file, text).\n"
    "\n"
    "  handoff teams                  Design-handoff teams (id, name, members).\n"
    "  handoff add-team NAME          Prints the new team's id.\n"
    "  handoff add-member TEAM EMAIL\n"
    "  handoff add-set TEAM NAME [--parent SET]     A project set (sets may nest); prints its id.\n"
    "  handoff add-project TEAM NAME [--parent SET] Prints the new project's id.\n"
    "  handoff projects TEAM          Projects and sets with their last upload's size and MD5.\n"
    "\n"
    "The update check answers from FOLDER/release.json when it names a newer version.\n";

// One stream for the whole process, made on first use. It buffers, so the commands end their lines
// with Qt::endl, which also flushes; text without it, such as the usage, goes out when the stream
// is destroyed at exit.
QTextStream &Out()
{
    static QTextStream s(stdout);
    return s;
}

QTextStream &Err()
{
    static QTextStream s(stderr);
    return s;
}

// Gives back the exit code 1, so that a command can report and leave in one statement: return
// Fail(text).
int Fail(const QString &AText)
{
    Err() << "brimservice: " << AText << Qt::endl;
    return 1;
}

// Named options ("--name value") and the remaining words.
struct TArgs
{
    // Keyed by the name without its dashes. A repeated option keeps its last value, and a bare
    // --help is stored with an empty one, so its presence is asked with contains().
    QHash<QString, QString> Options;
    // The command comes first, its action second and the arguments after them. Commands read the
    // later words with value(), which gives an empty string past the end, so a missing argument
    // and an empty one are treated alike.
    QStringList Words;
    // Set at the first mistake, where parsing stops; Options and Words then hold just what came
    // before it.
    QString Error;

    // Accepts both "--port 8080" and "--port=8080", and both end up as "port" with "8080". A word
    // with a single dash or none is kept in Words, so options may stand before, between or after
    // the words of a command.
    static TArgs Parse(const QStringList &AArgs, const QStringList &AValueOptions)
    {
        TArgs r;
        for (int i = 0; i < AArgs.size(); ++i) {
            const QString &a = AArgs[i];
            if (a.startsWith(QLatin1String("--"))) {
                QString name = a.mid(2), value;
                const qsizetype eq = name.indexOf(QLatin1Char('='));
                if (eq >= 0) {
                    value = name.mid(eq + 1);
                    name = name.left(eq);
                } else if (AValueOptions.contains(name)) {
                    if (i + 1 >= AArgs.size()) {
                        r.Error = QStringLiteral("--%1 needs a value").arg(name);
                        return r;
                    }
                    // Whatever follows is the value, even if it begins with dashes: "--title --x"
                    // sets the title "--x". Moving the index on keeps the value from being read
                    // again as a word.
                    value = AArgs[++i];
                }
                // Tested after both spellings have been taken apart, so "--bogus=1" is refused
                // just like "--bogus".
                if (!AValueOptions.contains(name) && name != QLatin1String("help")) {
                    r.Error = QStringLiteral("unknown option --%1").arg(name);
                    return r;
                }
                r.Options.insert(name, value);
            } else {
                r.Words << a;
            }
        }
        return r;
    }
};

bool WritePrivateFile(const QString &APath, const QByteArray &ABytes)
{
    // Unbuffered: a short write (full disk) shows in write()'s count and is
    // never committed; through the buffer its failure would be lost.
    QSaveFile f(APath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    // Narrowed before the first byte is written: the client settings carry the signing secret,
    // which must not lie in a file that others may read, even for a moment.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (f.write(ABytes) != ABytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

// The data folder with its database and file store.
struct TDataFolder
{
    // Absolute once Open has run, so the paths built from it do not depend on the current
    // directory.
    QString Path;
    std::unique_ptr<TServiceStore> Store;
    std::unique_ptr<TFolderFileStorage> Files;

    // Must succeed before Store or Files is used, since both are null until then. On failure it
    // fills AError and the command ends. It creates what is missing, so even a query such as
    // "status" on a new folder leaves a folder and a database behind.
    bool Open(const QString &APath, QString *AError)
    {
        Path = QDir(APath).absolutePath();
        if (!QDir().mkpath(Path)) {
            *AError = QStringLiteral("cannot make the data folder %1").arg(Path);
            return false;
        }
        // Owner only, for the folder and then for the database: the accounts, the settings and the
        // signing secret are kept there.
        QFile::setPermissions(Path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        Store = TServiceStore::OpenSqlite(Path + QStringLiteral("/brimservice.db"), AError);
        if (!Store)
            return false;
        QFile::setPermissions(Path + QStringLiteral("/brimservice.db"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Feedback builds the paths of attachments from the same "/files", so the two must change
        // together.
        Files = std::make_unique<TFolderFileStorage>(Path + QStringLiteral("/files"));
        return true;
    }
    // Present while a serve runs and removed when it ends in order. After a crash it stays, which
    // is why RunningAddress compares its process id with the lock.
    QString ServiceFile() const { return Path + QStringLiteral("/service.json"); }
    QString ClientFile() const { return Path + QStringLiteral("/client.json"); }
    // Held by Serve for its whole run, and just read by the commands that ask whether one is
    // running.
    QString LockFile() const { return Path + QStringLiteral("/service.lock"); }
};

// The API and the web site are served from one address, so both names get the same value. The
// result contains the signing secret; Serve therefore stores it with WritePrivateFile, and
// "client-config" prints it only on request.
QByteArray ClientConfig(const QString &AAddress, const QString &ASecret)
{
    const QJsonObject o{{"apiHost", AAddress}, {"webSite", AAddress}, {"signSecret", ASecret}};
    return QJsonDocument(o).toJson();
}

// Reads one line from standard input, without its line end. At a terminal it prompts and hides the
// typing; from a pipe it does neither, so scripts can feed a password in. At the end of input the
// result is an empty string, which is passed on like any other.
QString ReadLineSecret(const QString &APrompt)
{
    const bool tty = ::isatty(STDIN_FILENO);
    termios old{};
    if (tty) {
        Err() << APrompt << Qt::flush;
        // The full terminal state is kept, not just the echo flag, so that the later call puts
        // back exactly what was there.
        tcgetattr(STDIN_FILENO, &old);
        termios quiet = old;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
        // The user's Enter was not echoed either, so the cursor is moved to a new line here.
        Err() << Qt::endl;
    }
    return QString::fromStdString(line);
}

// UTC, so that lists read the same on any machine: 0 gives "1970-01-01T00:00:00Z".
QString TimeText(qint64 AMs)
{
    return QDateTime::fromMSecsSinceEpoch(AMs, Qt::UTC).toString(Qt::ISODate);
}

// ---------------------------------------------------------------- serve

int g_signalPipe[2] = {-1, -1};

// A signal handler may call very little, and quitting a Qt event loop is not part of it. It
// therefore writes one byte to the socket pair, whose other end wakes the loop in Serve. The
// byte's value carries no meaning.
void OnSignal(int)
{
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(g_signalPipe[0], &c, 1);
}

bool IsLoopback(const QHostAddress &AAddress)
{
    return AAddress.isLoopback();
}

// Runs until a signal ends the event loop, and returns the loop's exit code, or 1 if the start
// fails. The options are checked before the spool folder is cleared and the port opened, so a
// mistyped one leaves those alone. Needs a QCoreApplication, which the caller must have made.
int Serve(TDataFolder &AData, const TArgs &AArgs)
{
    QLockFile lock(AData.LockFile());
    // Zero means that age alone never makes the lock stale. With Qt's default of 30 seconds, a
    // lock held by a service that runs for days could be judged by its age.
    lock.setStaleLockTime(0);
    // Does not wait: a second serve on the same folder gives up at once. Holding the lock is also
    // what permits clearing the spool folder further down, as no other serve can be using it.
    if (!lock.tryLock(0))
        return Fail(QStringLiteral("a service already runs on %1").arg(AData.Path));

    // The values given on the command line replace the stored ones in this copy and are not
    // written back, so they hold for this run alone.
    TServiceSettings settings = TServiceSettings::Load(*AData.Store);
    if (AArgs.Options.contains(QStringLiteral("pbkdf2-iterations"))) {
        bool ok = false;
        const int n = AArgs.Options.value(QStringLiteral("pbkdf2-iterations")).toInt(&ok);
        if (!ok || n < 1000)
            return Fail(QStringLiteral("--pbkdf2-iterations takes a number of at least 1000"));
        settings.Pbkdf2Iterations = n;
    }
    THttpLimits limits;
    if (AArgs.Options.contains(QStringLiteral("request-seconds"))) {
        bool ok = false;
        const int n = AArgs.Options.value(QStringLiteral("request-seconds")).toInt(&ok);
        if (!ok || n < 1 || n > 3600)
            return Fail(QStringLiteral("--request-seconds takes a number from 1 to 3600"));
        // At most 3600 * 1000 = 3,600,000 milliseconds, which an int holds easily; the range check
        // above comes first for that reason too.
        limits.HeadTimeoutMs = n * 1000;
    }
    const QHostAddress listen(AArgs.Options.value(QStringLiteral("listen"), QStringLiteral("127.0.0.1")));
    if (listen.isNull())
        return Fail(QStringLiteral("--listen takes an IP address"));
    bool portOk = true;
    // Port 0 lets the system choose a free one; the number it chose is known only after listen()
    // returns.
    const int port = AArgs.Options.value(QStringLiteral("port"), QStringLiteral("0")).toInt(&portOk);
    if (!portOk || port < 0 || port > 65535)
        return Fail(QStringLiteral("--port takes a number from 0 to 65535"));
    const QString certFile = AArgs.Options.value(QStringLiteral("cert"));
    const QString keyFile = AArgs.Options.value(QStringLiteral("key"));
    // True when exactly one of the two is given. After this check, the certificate alone tells
    // whether HTTPS is wanted.
    if (certFile.isEmpty() != keyFile.isEmpty())
        return Fail(QStringLiteral("--cert and --key go together"));
    const bool https = !certFile.isEmpty();
    if (!https && !IsLoopback(listen))
        return Fail(QStringLiteral("addresses other than loopback are served over HTTPS only: give --cert and --key"));
    // The account e-mails, when a relay is set.
    const TMailSettings mail = TMailSettings::Load(*AData.Store);
    QString mailPassword;
    // Checked before anything is started, so a relay that is set up wrongly stops the service at
    // its start and not at the first message. Without a host no mailer exists, and the core is
    // given no sender.
    if (!mail.Host.isEmpty()) {
        QString error;
        if (!mail.Check(&mailPassword, &error))
            return Fail(error);
    }

    // The mailer outlives the core and the server, whose workers may still
    // queue a message while they stop; its log lines reach the log through
    // the main thread.
    auto mailLog = std::make_shared<std::function<void(const QString &)>>();
    std::unique_ptr<TMailer> mailer;
    if (!mail.Host.isEmpty())
        mailer = std::make_unique<TMailer>(mail, mailPassword, [mailLog](const QString &ALine) {
            // The mailer may report from a thread of its own, whereas the log is written on the
            // main one, so the line is queued there. The queued call shares ownership of mailLog
            // and tests it when it runs: the function is empty until the server is ready and again
            // after the loop has ended.
            QMetaObject::invokeMethod(
                qApp,
                [mailLog, ALine] {
                    if (*mailLog)
                        (*mailLog)(ALine);
                },
                Qt::QueuedConnection);
        });
    // Locals are destroyed in reverse order, so the server goes before the core and the core
    // before the mailer. Moving these declarations would change which of them is still alive while
    // another stops.
    TServiceCore core(*AData.Store, *AData.Files, settings);
    TServiceHttpServer server(core);
    server.SetLimits(limits);
    server.SetDataFolder(AData.Path);
    // Large bodies and archives are spooled here; what a stopped service
    // left behind goes first.
    const QString spool = AData.Path + QStringLiteral("/tmp");
    // Comes after the lock was taken; without it, this could delete the bodies another serve is
    // still receiving.
    QDir(spool).removeRecursively();
    if (!QDir().mkpath(spool))
        return Fail(QStringLiteral("cannot make the folder %1").arg(spool));
    SetSpoolFolder(spool);
    QFile log(AData.Path + QStringLiteral("/logs/service.log"));
    QDir().mkpath(AData.Path + QStringLiteral("/logs"));
    log.open(QIODevice::Append | QIODevice::Text);
    // The one place where log lines get their UTC time and are written, used by the server and,
    // through mailLog, by the mailer.
    server.OnLog = [&log](const QString &ALine) {
        const QString line = QDateTime::currentDateTimeUtc().toString(Qt::ISODate) + QLatin1Char(' ') + ALine;
        // The copy on standard error is skipped while nobody reads it: a
        // full pipe must not stop the service (the log file keeps every line).
        pollfd out{STDERR_FILENO, POLLOUT, 0};
        if (::poll(&out, 1, 0) == 1 && (out.revents & POLLOUT)) {
            // 4000 bytes and the line end make 4001, which stays within the 4096 bytes Linux
            // writes to a pipe without mixing in other writers. The log file gets the line uncut.
            const QByteArray bytes = line.toUtf8().left(4000) + '\n'; // one atomic pipe write
            [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, bytes.constData(), size_t(bytes.size()));
        }
        // A log file that could not be opened does not keep the service from running. Each line is
        // flushed, so it has left the process even if that is killed right afterwards.
        if (log.isOpen()) {
            log.write(line.toUtf8() + '\n');
            log.flush();
        }
    };
    // Can be connected only now that the server and its OnLog exist; lines queued earlier find the
    // function filled once the event loop starts.
    if (mailer) {
        *mailLog = [&server](const QString &ALine) { server.OnLog(ALine); };
        core.SetMailSender(mailer.get());
    }
    if (https) {
        QFile cf(certFile), kf(keyFile);
        if (!cf.open(QIODevice::ReadOnly) || !kf.open(QIODevice::ReadOnly))
            return Fail(QStringLiteral("cannot read the certificate or the key"));
        const QList<QSslCertificate> chain = QSslCertificate::fromData(cf.readAll(), QSsl::Pem);
        const QByteArray keyBytes = kf.readAll();
        const QSslKey rsaKey(keyBytes, QSsl::Rsa, QSsl::Pem);
        // QSslKey must be told the algorithm and is null if the data does not fit. RSA is tried
        // first, then elliptic curve, so despite its name this variable holds whichever of the two
        // was read.
        const QSslKey ecKey = rsaKey.isNull() ? QSslKey(keyBytes, QSsl::Ec, QSsl::Pem) : rsaKey;
        if (chain.isEmpty() || ecKey.isNull())
            return Fail(QStringLiteral("the certificate or the key cannot be read (PEM expected)"));
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setLocalCertificateChain(chain);
        ssl.setPrivateKey(ecKey);
        // Clients that offer nothing newer than TLS 1.1 are turned away during the handshake.
        ssl.setProtocol(QSsl::TlsV1_2OrLater);
        server.sslSetup(ssl);
    }
    // Gives the port really bound, or 0 on failure. With "--port 0" this is the first moment the
    // address can be put together.
    const quint16 bound = server.listen(listen, quint16(port));
    if (bound == 0)
        return Fail(QStringLiteral("cannot listen on %1 port %2").arg(listen.toString()).arg(port));
    const QString host = listen.protocol() == QAbstractSocket::IPv6Protocol ? QLatin1Char('[') + listen.toString() + QLatin1Char(']')
                                                                             : listen.toString();
    // Behind a proxy or another name the listening address is of no use to clients, so
    // --public-address replaces it whole, in the files written below as well as in the server.
    const QString address = AArgs.Options.value(QStringLiteral("public-address"),
                                                 QStringLiteral("%1://%2:%3").arg(https ? "https" : "http", host).arg(bound));
    server.SetPublicBase(address);

    // Written after the port is bound, as both need the address. The client settings come first,
    // so whoever finds service.json also finds client.json in place.
    if (!WritePrivateFile(AData.ClientFile(), ClientConfig(address, settings.SignSecret))
        || !WritePrivateFile(AData.ServiceFile(),
                             QJsonDocument(QJsonObject{{"address", address}, {"pid", qint64(::getpid())}}).toJson()))
        return Fail(QStringLiteral("cannot write the files of the running service in %1").arg(AData.Path));

    // The handlers are installed only if the pair exists. Without it, the signals keep their
    // default action and end the process directly, skipping the clean-up after the event loop.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) == 0) {
        auto *notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, qApp);
        // Runs in the event loop and not in the handler, so it may use Qt freely. One byte is
        // enough to quit; it is not read, as the loop ends anyway.
        QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] { QCoreApplication::quit(); });
        struct sigaction action = {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        // System calls that a signal interrupts are restarted where the system allows it, so other
        // code sees fewer EINTR failures.
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
    }
    Out() << "brimservice listening on " << address << Qt::endl;
    server.OnLog(QStringLiteral("service started on ") + address);
    if (mailer)
        server.OnLog(QStringLiteral("account e-mails go through %1 port %2").arg(mail.Host).arg(mail.Port));
    const int rc = QCoreApplication::exec();
    // Removed first, so "status" stops giving out an address while the server is still being taken
    // down. The client settings stay, and the lock is released when this function returns.
    QFile::remove(AData.ServiceFile());
    *mailLog = nullptr;
    server.OnLog(QStringLiteral("service stopped"));
    return rc;
}

// Whether a serve holds the lock of the folder, found by reading the lock
// file only: a query that took the lock, however briefly, could make a serve
// that starts at that moment give up.
bool ServeHoldsLock(const TDataFolder &AData, qint64 *APid)
{
    // Filled from the lock file; it reaches APid only if all the tests below pass, so a caller's
    // variable is left alone when the answer is false.
    qint64 pid = 0;
    QString host, app;
    // The bounds matter for kill() below: 0 and negative numbers address process groups, and a
    // number too large for pid_t would be cut down to some other process.
    if (!QLockFile(AData.LockFile()).getLockInfo(&pid, &host, &app) || pid <= 0
        || pid > std::numeric_limits<pid_t>::max())
        return false;
    // Signal 0 sends nothing and only asks whether the process exists. EPERM means it exists but
    // belongs to another user, so it still counts as running.
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return false;
    // A lock left by a serve that crashed may name a reused process id (a
    // program rebuilt since it started shows as " (deleted)").
    QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    // The suffix has 10 characters: "/usr/bin/brimservice (deleted)" is cut back to
    // "/usr/bin/brimservice".
    if (exe.endsWith(QLatin1String(" (deleted)")))
        exe.chop(10);
    // Compares the program's file name with the one in the lock file. If either is unknown, for
    // example because /proc cannot be read for that process, the lock is believed.
    if (!exe.isEmpty() && !app.isEmpty() && QFileInfo(exe).fileName() != app)
        return false;
    if (APid)
        *APid = pid;
    return true;
}

// Empty if no serve runs. It is also empty between the moment a serve takes the lock and the
// moment it writes service.json, so a service that is still starting counts as not running.
QString RunningAddress(const TDataFolder &AData)
{
    qint64 pid = 0;
    if (!ServeHoldsLock(AData, &pid))
        return {};
    QFile f(AData.ServiceFile());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // A file that is not valid JSON gives an empty object, whose process id reads as 0 and so
    // cannot match.
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    // The files of the serve that holds the lock, not ones an earlier serve left.
    if (o.value(QStringLiteral("pid")).toInteger() != pid)
        return {};
    return o.value(QStringLiteral("address")).toString();
}

// ---------------------------------------------------------------- admin

int Accounts(TDataFolder &AData, const TArgs &AArgs)
{
    const QString action = AArgs.Words.value(1);
    TServiceCore core(*AData.Store, *AData.Files, TServiceSettings::Load(*AData.Store));
    if (action == QLatin1String("list")) {
        for (const TAccount &a : AData.Store->Accounts())
            Out() << a.Id << '\t' << a.Email << '\t' << a.Name << '\t' << (a.Disabled ? "disabled" : "active") << '\t'
                  << TimeText(a.CreatedAt) << Qt::endl;
        return 0;
    }
    // Only "list" does without an address, and it has returned by now; one check serves all the
    // other actions.
    const QString email = AArgs.Words.value(2);
    if (email.isEmpty())
        return Fail(QStringLiteral("accounts %1 needs an e-mail address").arg(action));
    auto report = [](const TServiceResult &r) { return r.Code == scOk ? 0 : Fail(r.Message); };
    // Stands before the account lookup, because the address is not expected to exist yet. The
    // password is asked for only after the address is known to be given.
    if (action == QLatin1String("add"))
        return report(core.AddAccount(email, ReadLineSecret(QStringLiteral("Password: ")),
                                      AArgs.Options.value(QStringLiteral("name"))));
    if (action == QLatin1String("set-password"))
        return report(core.SetPassword(email, ReadLineSecret(QStringLiteral("New password: "))));
    // The remaining actions need the account's id, not just its address. The record is a copy, and
    // "remove" relies on that to find the picture after the row is gone.
    const std::optional<TAccount> account = AData.Store->AccountByEmail(email);
    if (!account)
        return Fail(QStringLiteral("no account %1").arg(email));
    if (action == QLatin1String("disable") || action == QLatin1String("enable")) {
        const bool disable = action == QLatin1String("disable");
        if (!AData.Store->SetDisabled(account->Id, disable))
            return Fail(QStringLiteral("cannot change the account"));
        // Disabling also ends the sessions already open, since blocking new logins would not by
        // itself touch them. Enabling brings none of them back; the user signs in again.
        if (disable)
            AData.Store->RevokeAccountSessions(account->Id);
        return 0;
    }
    if (action == QLatin1String("revoke")) {
        Out() << AData.Store->RevokeAccountSessions(account->Id) << " logins ended" << Qt::endl;
        return 0;
    }
    if (action == QLatin1String("remove")) {
        // The record goes first and the picture after it. If the record cannot be removed, the
        // account keeps its picture.
        if (!AData.Store->RemoveAccount(account->Id))
            return Fail(QStringLiteral("cannot remove the account"));
        if (!account->Avatar.isEmpty())
            AData.Files->Remove(account->Avatar);
        return 0;
    }
    if (action == QLatin1String("set-avatar")) {
        QFile f(AArgs.Words.value(3));
        // The empty path is tested first, so that a forgotten argument gets the same message as an
        // unreadable file.
        if (AArgs.Words.value(3).isEmpty() || !f.open(QIODevice::ReadOnly))
            return Fail(QStringLiteral("accounts set-avatar needs a readable picture file"));
        // Reads no more than the fixed maximum, so naming a huge file by mistake does not fill the
        // memory. What it holds is for StoreAvatar to judge.
        return report(core.StoreAvatar(account->Id, f.read(KMaxPictureFileRead)));
    }
    return Fail(QStringLiteral("unknown accounts command %1").arg(action));
}

int Notices(TDataFolder &AData, const TArgs &AArgs)
{
    const QString action = AArgs.Words.value(1);
    TServiceCore core(*AData.Store, *AData.Files, TServiceSettings::Load(*AData.Store));
    if (action == QLatin1String("list")) {
        for (const TNotice &n : AData.Store->Notices())
            Out() << n.Id << '\t' << n.Level << '\t' << TimeText(n.AddedAt) << '\t' << n.Title << Qt::endl;
        return 0;
    }
    if (action == QLatin1String("remove")) {
        // Loaded before it is removed, because the keys of its two pictures are known only from
        // the record.
        const std::optional<TNotice> n = AData.Store->Notice(AArgs.Words.value(2));
        if (!n || !AData.Store->RemoveNotice(n->Id))
            return Fail(QStringLiteral("no notice %1").arg(AArgs.Words.value(2)));
        // Either key may be empty, as when the notice was added without a picture.
        for (const QString &key : {n->Image, n->Thumb})
            if (!key.isEmpty())
                AData.Files->Remove(key);
        return 0;
    }
    if (action != QLatin1String("add"))
        return Fail(QStringLiteral("unknown notices command %1").arg(action));
    TNotice n;
    n.Title = AArgs.Options.value(QStringLiteral("title"));
    n.Content = AArgs.Options.value(QStringLiteral("content"));
    n.Abstract = AArgs.Options.value(QStringLiteral("abstract"));
    n.Url = AArgs.Options.value(QStringLiteral("url"));
    bool ok = true;
    // Level 4 applies when the option is left out; text that is not a number is refused here.
    n.Level = AArgs.Options.value(QStringLiteral("level"), QStringLiteral("4")).toInt(&ok);
    if (!ok)
        return Fail(QStringLiteral("--level takes 1 to 4"));
    // An unknown address ends the command before anything is stored. Without the option, AccountId
    // keeps the value a new TNotice starts with.
    if (AArgs.Options.contains(QStringLiteral("to"))) {
        const std::optional<TAccount> a = AData.Store->AccountByEmail(AArgs.Options.value(QStringLiteral("to")));
        if (!a)
            return Fail(QStringLiteral("no account %1").arg(AArgs.Options.value(QStringLiteral("to"))));
        n.AccountId = a->Id;
    }
    // Stays empty without --image, and is passed on that way. A picture that was named but cannot
    // be read is an error, so the notice is not stored without it.
    QByteArray picture;
    if (AArgs.Options.contains(QStringLiteral("image"))) {
        QFile f(AArgs.Options.value(QStringLiteral("image")));
        if (!f.open(QIODevice::ReadOnly))
            return Fail(QStringLiteral("cannot read %1").arg(f.fileName()));
        picture = f.read(KMaxPictureFileRead);
    }
    const TServiceResult r = core.AddNotice(n, picture);
    if (r.Code != scOk)
        return Fail(r.Message);
    // Prints the id alone, so a script can keep it for "notices remove".
    Out() << r.Payload.toObject().value(QStringLiteral("ID")).toString() << Qt::endl;
    return 0;
}

int Articles(TDataFolder &AData, const TArgs &AArgs)
{
    const QString action = AArgs.Words.value(1);
    TServiceCore core(*AData.Store, *AData.Files, TServiceSettings::Load(*AData.Store));
    TArticleService articles(core);
    if (action == QLatin1String("list")) {
        // An empty address is shown as "-", so each line keeps a visible entry in its last column.
        for (const TArticleRecord &a : articles.Records())
            Out() << a.Id << '\t' << TimeText(a.AddedAt) << '\t' << a.Title << '\t'
                  << (a.Url.isEmpty() ? QStringLiteral("-") : a.Url) << Qt::endl;
        return 0;
    }
    if (action == QLatin1String("remove"))
        return articles.Remove(AArgs.Words.value(2)) ? 0 : Fail(QStringLiteral("no article %1").arg(AArgs.Words.value(2)));
    if (action != QLatin1String("add"))
        return Fail(QStringLiteral("unknown articles command %1").arg(action));
    TArticleRecord a;
    a.Title = AArgs.Options.value(QStringLiteral("title"));
    a.Description = AArgs.Options.value(QStringLiteral("description"));
    a.Url = AArgs.Options.value(QStringLiteral("url"));
    QByteArray picture;
    // Like the notice pictures: an unreadable file stops the command before Add, and the read is
    // capped.
    if (AArgs.Options.contains(QStringLiteral("image"))) {
        QFile f(AArgs.Options.value(QStringLiteral("image")));
        if (!f.open(QIODevice::ReadOnly))
            return Fail(QStringLiteral("cannot read %1").arg(f.fileName()));
        picture = f.read(KMaxPictureFileRead);
    }
    const TServiceResult r = articles.Add(a, picture);
    if (r.Code != scOk)
        return Fail(r.Message);
    Out() << r.Payload.toObject().value(QStringLiteral("ID")).toString() << Qt::endl;
    return 0;
}

int Feedback(TDataFolder &AData, const TArgs &AArgs)
{
    if (AArgs.Words.value(1) != QLatin1String("list"))
        return Fail(QStringLiteral("unknown feedback command %1").arg(AArgs.Words.value(1)));
    TServiceCore core(*AData.Store, *AData.Files, TServiceSettings::Load(*AData.Store));
    TFeedbackService feedback(core);
    for (const TFeedbackRecord &r : feedback.Records()) {
        // The key is relative to the file store, so the folder is put in front to print a path
        // that can be opened directly.
        const QString attachment = r.AttachmentKey.isEmpty()
                                       ? QStringLiteral("-")
                                       : AData.Path + QStringLiteral("/files/") + r.AttachmentKey;
        QString text = r.Description + (r.Contact.isEmpty() ? QString() : QStringLiteral(" [") + r.Contact + u']');
        // One report is one line with tabs between its columns, so tabs and line breaks from users
        // would break the format. "a", a line break and "b" with the contact "c" come out as "a b
        // [c]".
        text.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
        Out() << r.Id << '\t' << r.Kind << '\t' << TimeText(r.AddedAt) << '\t' << r.Email << '\t'
              << r.AttachmentBytes << '\t' << attachment << '\t' << text << Qt::endl;
    }
    return 0;
}

int Handoff(TDataFolder &AData, const TArgs &AArgs)
{
    const QString action = AArgs.Words.value(1);
    TServiceCore core(*AData.Store, *AData.Files, TServiceSettings::Load(*AData.Store));
    THandoffService handoff(core);
    // Shared by the calls below; each action returns as soon as its own call has failed, so a
    // message cannot carry over into the next.
    QString error;
    if (action == QLatin1String("teams")) {
        for (const THandoffTeam &t : handoff.Teams()) {
            // PersonalOf is an account's id, or 0 for a team that is nobody's own. Personal teams
            // are listed with the owner's e-mail in brackets, provided that the account still
            // exists.
            const std::optional<TAccount> owner = t.PersonalOf ? AData.Store->AccountById(t.PersonalOf) : std::nullopt;
            Out() << t.Id << '\t' << t.Name << (owner ? QStringLiteral(" (") + owner->Email + u')' : QString())
                  << Qt::endl;
        }
        return 0;
    }
    if (action == QLatin1String("add-team")) {
        const std::optional<THandoffTeam> t = handoff.AddTeam(AArgs.Words.value(2), &error);
        if (!t)
            return Fail(error);
        Out() << t->Id << Qt::endl;
        return 0;
    }
    if (action == QLatin1String("add-member"))
        return handoff.AddMember(AArgs.Words.value(2), AArgs.Words.value(3), &error) ? 0 : Fail(error);
    // Sets and projects are created by the same call and differ in one flag. Without --parent the
    // parent's id is passed as an empty string.
    if (action == QLatin1String("add-set") || action == QLatin1String("add-project")) {
        const std::optional<THandoffApp> a = handoff.AddApp(AArgs.Words.value(2), AArgs.Words.value(3),
                                                            action == QLatin1String("add-set"),
                                                            AArgs.Options.value(QStringLiteral("parent")), &error);
        if (!a)
            return Fail(error);
        Out() << a->Id << Qt::endl;
        return 0;
    }
    if (action == QLatin1String("projects")) {
        // Columns without a value show "-": the parent of an entry at the top, and the hash where
        // none is recorded.
        for (const THandoffApp &a : handoff.Apps(AArgs.Words.value(2)))
            Out() << a.Id << '\t' << (a.IsSet ? "set" : "project") << '\t'
                  << (a.ParentId.isEmpty() ? QStringLiteral("-") : a.ParentId) << '\t' << a.Name << '\t'
                  << a.FileBytes << '\t' << (a.ClientHash.isEmpty() ? QStringLiteral("-") : a.ClientHash) << Qt::endl;
        return 0;
    }
    return Fail(QStringLiteral("unknown handoff command %1").arg(action));
}

int Settings(TDataFolder &AData, const TArgs &AArgs)
{
    const QString action = AArgs.Words.value(1);
    if (action == QLatin1String("show")) {
        // Shows what is stored. Values given to a running serve on its command line do not appear
        // here, as they are never saved.
        const TServiceSettings s = TServiceSettings::Load(*AData.Store);
        Out() << "pbkdf2-iterations " << s.Pbkdf2Iterations << Qt::endl
              << "token-lifetime-days " << s.TokenLifetimeMs / (24LL * 3600 * 1000) << Qt::endl
              << "login-free-failures " << s.FreeFailures << Qt::endl
              << "login-max-delay-seconds " << s.MaxDelaySeconds << Qt::endl
              << "login-first-delay-seconds " << s.FirstDelaySeconds << Qt::endl
              << "register-free-per-address " << s.FreeRegistrations << Qt::endl;
        // The mail password's file is shown, never the password.
        for (const QString &line : TMailSettings::Load(*AData.Store).ShowLines())
            Out() << line << Qt::endl;
        return 0;
    }
    if (action == QLatin1String("set")) {
        QString error;
        // Store decides which names and values are accepted and explains a refusal in error; a
        // missing value reaches it as an empty string.
        if (!TServiceSettings::Store(*AData.Store, AArgs.Words.value(2), AArgs.Words.value(3), &error))
            return Fail(error);
        return 0;
    }
    return Fail(QStringLiteral("unknown settings command %1").arg(action));
}

int UserLibs(TDataFolder &AData, const TArgs &AArgs)
{
    const QString action = AArgs.Words.value(1);
    TServiceCore core(*AData.Store, *AData.Files, TServiceSettings::Load(*AData.Store));
    TTeamService teams(core);
    TUserLibService libs(core, teams);
    if (action == QLatin1String("list")) {
        for (const TUserLibRecord &r : libs.Records()) {
            // The owner's account may be gone; the column is then left empty and the library is
            // still listed.
            const std::optional<TAccount> owner = AData.Store->AccountById(r.AccountId);
            // Names are stored URL-encoded. "+" has to become a space before the percent codes are
            // decoded, or a real plus would be lost: "My+Lib%2B1" first gives "My Lib%2B1" and
            // then "My Lib+1". The name is copied because replace() changes the string it is
            // called on.
            Out() << r.Id << '\t' << QUrl::fromPercentEncoding(QString(r.Name).replace(QLatin1Char('+'), QLatin1Char(' ')).toUtf8())
                  << '\t' << (owner ? owner->Email : QString()) << '\t' << r.Version << '\t'
                  << (r.IsPublic ? "public" : "private") << Qt::endl;
        }
        return 0;
    }
    if (action == QLatin1String("public")) {
        const QString mode = AArgs.Words.value(3);
        // Both words are checked by name, so a typing error is reported and not taken for "off".
        if (mode != QLatin1String("on") && mode != QLatin1String("off"))
            return Fail(QStringLiteral("userlibs public LIBRARY-ID on|off"));
        if (!libs.SetPublic(AArgs.Words.value(2), mode == QLatin1String("on")))
            return Fail(QStringLiteral("no such library %1").arg(AArgs.Words.value(2)));
        return 0;
    }
    return Fail(QStringLiteral("unknown userlibs command %1").arg(action));
}

int Teams(TDataFolder &AData, const TArgs &AArgs)
{
    const QString action = AArgs.Words.value(1);
    TServiceCore core(*AData.Store, *AData.Files, TServiceSettings::Load(*AData.Store));
    TTeamService teams(core);
    if (action == QLatin1String("list")) {
        for (const TTeamRecord &t : teams.Teams()) {
            const std::optional<TAccount> owner = AData.Store->AccountById(t.OwnerId);
            Out() << t.Id << '\t' << t.Name << '\t' << (owner ? owner->Email : QString()) << '\t'
                  << TimeText(t.CreatedAt) << Qt::endl;
        }
        return 0;
    }
    if (action == QLatin1String("create")) {
        const TServiceResult r = teams.CreateTeam(AArgs.Words.value(2), AArgs.Options.value(QStringLiteral("owner")));
        if (r.Code != scOk)
            return Fail(r.Message);
        Out() << r.Payload.toObject().value(QStringLiteral("id")).toInteger() << Qt::endl;
        return 0;
    }
    if (action == QLatin1String("invite")) {
        // Text that is not a number becomes 0 and is looked up like any other id; the message then
        // repeats what was typed.
        const std::optional<TTeamRecord> t = teams.Team(AArgs.Words.value(2).toLongLong());
        if (!t)
            return Fail(QStringLiteral("no team %1").arg(AArgs.Words.value(2)));
        // The address of the running service is the default. It is settled before the code is
        // asked for, so a command that cannot print a link does not touch the team's invitation.
        const QString address = AArgs.Options.value(QStringLiteral("address"), RunningAddress(AData));
        if (address.isEmpty())
            return Fail(QStringLiteral("the service does not run: give --address"));
        // An empty code means that it could not be saved; a link with it would lead nowhere, so
        // none is printed.
        const QString code = teams.CurrentInviteCode(t->Id);
        if (code.isEmpty())
            return Fail(QStringLiteral("the invitation could not be stored"));
        Out() << TTeamService::InvitationLink(address, code) << Qt::endl;
        return 0;
    }
    if (action == QLatin1String("projects")) {
        // Needed for this action alone, so these two are made here and not for each teams command.
        // Both work on the core above, which must outlive them.
        TCloudService cloud(core);
        TTeamProjectService projects(core, teams, cloud);
        for (const TTeamProjectRow &p : projects.Projects()) {
            const std::optional<TAccount> owner = AData.Store->AccountById(p.OwnerId);
            Out() << p.Id << '\t' << p.Title << '\t' << (owner ? owner->Email : QString()) << '\t' << p.TeamId << '\t'
                  << p.Version << '\t' << TimeText(p.UpdatedAt) << Qt::endl;
        }
        return 0;
    }
    return Fail(QStringLiteral("unknown teams command %1").arg(action));
}

int Design(TDataFolder &AData, const TArgs &AArgs)
{
    const QString action = AArgs.Words.value(1);
    TServiceCore core(*AData.Store, *AData.Files, TServiceSettings::Load(*AData.Store));
    TDesignService design(core);
    if (action == QLatin1String("libs")) {
        const std::optional<TAccount> account = AData.Store->AccountByEmail(AArgs.Words.value(2));
        if (!account)
            return Fail(QStringLiteral("no account %1").arg(AArgs.Words.value(2)));
        // The list can contain libraries of other accounts, which is why the owner is looked up
        // for each row and not taken from the account asked about.
        for (const TDesignLibRecord &r : design.Libraries(account->Id)) {
            const std::optional<TAccount> owner = AData.Store->AccountById(r.OwnerId);
            Out() << r.Id << '\t' << r.Name << '\t' << (owner ? owner->Email : QString()) << '\t'
                  << TimeText(r.UpdatedAt) << Qt::endl;
        }
        return 0;
    }
    if (action == QLatin1String("add-lib")) {
        // The owner comes first in this call although the command line names the library first;
        // both are strings, so the compiler would not notice a swap.
        const TServiceResult r = design.AddLibrary(AArgs.Options.value(QStringLiteral("owner")), AArgs.Words.value(2));
        if (r.Code != scOk)
            return Fail(r.Message);
        Out() << r.Payload.toObject().value(QStringLiteral("_id")).toString() << Qt::endl;
        return 0;
    }
    if (action == QLatin1String("share")) {
        const TServiceResult r = design.Share(AArgs.Words.value(2), AArgs.Words.value(3), false);
        if (r.Code != scOk)
            return Fail(r.Message);
        return 0;
    }
    if (action == QLatin1String("sign-out")) {
        const TServiceResult r = design.SignOut(AArgs.Words.value(2));
        if (r.Code != scOk)
            return Fail(r.Message);
        return 0;
    }
    return Fail(QStringLiteral("unknown design command %1").arg(action));
}

} // namespace

// Returns the exit code of the process: 0 for success, 1 for a failure or a service that is not
// running, and 2 when no command was given.
int RunCommandLine(const QStringList &AArguments)
{
    // One list serves all the commands, so an option that belongs to another command is accepted
    // and has no effect.
    const TArgs args = TArgs::Parse(AArguments, {QStringLiteral("data"), QStringLiteral("listen"), QStringLiteral("port"),
                                                 QStringLiteral("cert"), QStringLiteral("key"),
                                                 QStringLiteral("public-address"), QStringLiteral("pbkdf2-iterations"),
                                                 QStringLiteral("request-seconds"), QStringLiteral("address"), QStringLiteral("name"),
                                                 QStringLiteral("title"), QStringLiteral("content"),
                                                 QStringLiteral("abstract"), QStringLiteral("url"),
                                                 QStringLiteral("description"),
                                                 QStringLiteral("level"), QStringLiteral("image"), QStringLiteral("to"),
                                                 QStringLiteral("owner"), QStringLiteral("parent")});
    // Asked before the parse error is looked at: "--help" wins over a mistake that follows it, and
    // a line without a command shows the usage.
    if (args.Options.contains(QStringLiteral("help")) || args.Words.isEmpty()) {
        Out() << KUsage;
        return args.Options.contains(QStringLiteral("help")) ? 0 : 2;
    }
    if (!args.Error.isEmpty())
        return Fail(args.Error);
    QString folder = args.Options.value(QStringLiteral("data"));
    // On Linux this is $XDG_DATA_HOME, or ~/.local/share if that is not set.
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/brimservice");
    TDataFolder data;
    QString error;
    // Comes after the checks above, so asking for help or mistyping an option creates nothing on
    // the disk. The command itself is compared only later, with the folder already open.
    if (!data.Open(folder, &error))
        return Fail(error);

    const QString command = args.Words.first();
    if (command == QLatin1String("serve"))
        return Serve(data, args);
    if (command == QLatin1String("status")) {
        const QString address = RunningAddress(data);
        if (address.isEmpty()) {
            Out() << "not running" << Qt::endl;
            return 1;
        }
        Out() << address << Qt::endl;
        return 0;
    }
    if (command == QLatin1String("stop")) {
        // Confirms that the process in service.json is the one holding the lock. Without this, a
        // file left after a crash could send the signal to an unrelated process.
        if (RunningAddress(data).isEmpty()) {
            Out() << "not running" << Qt::endl;
            return 1;
        }
        QFile f(data.ServiceFile());
        const qint64 pid = f.open(QIODevice::ReadOnly)
                               ? QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("pid")).toInteger()
                               : 0;
        // The id is read anew, and the file may have gone meanwhile; that gives 0, which must not
        // reach kill(), where it means the caller's whole process group. Success means the signal
        // was sent, not that the service has already ended.
        if (pid <= 0 || ::kill(pid_t(pid), SIGTERM) != 0)
            return Fail(QStringLiteral("cannot stop the service"));
        return 0;
    }
    if (command == QLatin1String("client-config")) {
        // With --address this also works while no service runs, so clients can be prepared
        // beforehand.
        QString address = args.Options.value(QStringLiteral("address"), RunningAddress(data));
        if (address.isEmpty())
            return Fail(QStringLiteral("the service does not run: give --address"));
        Out() << ClientConfig(address, TServiceSettings::Load(*data.Store).SignSecret);
        return 0;
    }
    if (command == QLatin1String("accounts"))
        return Accounts(data, args);
    if (command == QLatin1String("notices"))
        return Notices(data, args);
    if (command == QLatin1String("articles"))
        return Articles(data, args);
    if (command == QLatin1String("settings"))
        return Settings(data, args);
    if (command == QLatin1String("teams"))
        return Teams(data, args);
    if (command == QLatin1String("feedback"))
        return Feedback(data, args);
    if (command == QLatin1String("handoff"))
        return Handoff(data, args);
    if (command == QLatin1String("design"))
        return Design(data, args);
    if (command == QLatin1String("userlibs"))
        return UserLibs(data, args);
    return Fail(QStringLiteral("unknown command %1 (see --help)").arg(command));
}

} // namespace brimservice
