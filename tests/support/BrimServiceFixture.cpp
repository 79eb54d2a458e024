/*
 * Runs the service executable for tests, or attaches to a service by its data folder, and talks to
 * it over HTTP and through its command line. Start applies settings, launches the server and
 * learns its address from its output, while Attach reads the address from the client settings
 * file; both take the signing secret from that file. The requests and PointClientAtService use
 * these two values, so Start or Attach has to succeed first. PointClientAtService redirects the
 * client for the whole process until RestoreClientSettings is called.
 */
#include "support/BrimServiceFixture.h"

#include "pcommon/language/ULanguageTypes.h"
#include "resources/UURLHelper.h"
#include "talvik/TalvikHttpUtils.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <csignal>
#include <sys/prctl.h>

namespace brim::test {

BrimServiceFixture::BrimServiceFixture() = default;

BrimServiceFixture::~BrimServiceFixture()
{
    Stop();
}

// Returns true only once the service has announced its address and its client settings could be
// opened. Each failure goes through fail, which also stops a process that was already launched.
bool BrimServiceFixture::Start(QString *AError)
{
    // The error output has to be read before Stop, which destroys the process object.
    auto fail = [this, AError](const QString &AText) {
        if (AError)
            *AError = AText + QStringLiteral(" ") + QString::fromUtf8(FProcess ? FProcess->readAllStandardError() : QByteArray());
        Stop();
        return false;
    };
    if (!FDir.isValid())
        return fail(QStringLiteral("no temporary folder"));
    // FSettings is appended, so a test's own value for the same name is sent after the default
    // one.
    QList<QPair<QString, QString>> settings = {{QStringLiteral("register-free-per-address"), QStringLiteral("100000")}};
    settings += FSettings;
    // Each setting is a separate run of the executable on the same data folder, finished before
    // the server starts.
    for (const auto &[name, value] : settings)
        if (Admin({QStringLiteral("settings"), QStringLiteral("set"), name, value}) != 0)
            return fail(QStringLiteral("the setting %1 was refused").arg(name));
    FProcess = std::make_unique<QProcess>();
    // A test program that dies takes its service along.
    FProcess->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    FProcess->setProgram(QStringLiteral(BRIMSERVICE_EXE));
    // Port 0 lets the system pick a free port, so services running side by side do not collide;
    // the real port is read from the output below. The low iteration count keeps password hashing
    // quick. FServeOptions comes last on the command line.
    FProcess->setArguments(QStringList{QStringLiteral("--data"), DataDir(), QStringLiteral("serve"), QStringLiteral("--port"),
                                       QStringLiteral("0"), QStringLiteral("--pbkdf2-iterations"), QStringLiteral("1000")}
                           + FServeOptions);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto &[name, value] : FEnvironment)
        environment.insert(name, value);
    FProcess->setProcessEnvironment(environment);
    FProcess->start();
    if (!FProcess->waitForStarted(30000))
        return fail(QStringLiteral("brimservice did not start"));
    static const QRegularExpression ready(QStringLiteral("listening on (http\\S+)"));
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    // Output is collected and matched as a whole, since the announcement may come after other
    // text. Waiting at most 200 ms a round lets the loop notice the time limit and a process that
    // has ended.
    while (clock.elapsed() < 60000) {
        if (FProcess->canReadLine() || FProcess->waitForReadyRead(200))
            out += FProcess->readAllStandardOutput();
        const QRegularExpressionMatch m = ready.match(QString::fromUtf8(out));
        if (m.hasMatch()) {
            FBaseURL = m.captured(1);
            break;
        }
        // Gives up at once when the service exits instead of waiting out the 60 seconds.
        if (FProcess->state() != QProcess::Running)
            return fail(QStringLiteral("brimservice ended:"));
    }
    if (FBaseURL.isEmpty())
        return fail(QStringLiteral("brimservice did not report its address"));
    QFile client(ClientConfigFile());
    if (!client.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("no client settings"));
    // A file without signSecret leaves the secret empty, and Start still succeeds.
    FSignSecret = QJsonDocument::fromJson(client.readAll()).object().value(QStringLiteral("signSecret")).toString();
    return true;
}

// Makes no connection: true means that the settings name an address, not that the service answers.
// A file that cannot be opened, is not JSON or lacks apiHost leads to the same error.
bool BrimServiceFixture::Attach(const QString &ADataDir, QString *AError)
{
    FAttachedDir = ADataDir;
    QFile client(ClientConfigFile());
    const QJsonObject settings =
        client.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(client.readAll()).object() : QJsonObject();
    FBaseURL = settings.value(QStringLiteral("apiHost")).toString();
    FSignSecret = settings.value(QStringLiteral("signSecret")).toString();
    if (FBaseURL.isEmpty()) {
        if (AError)
            *AError = QStringLiteral("no running service in ") + ADataDir;
        return false;
    }
    return true;
}

// Asks the process to end and allows it 30 seconds to finish its work before killing it. With an
// attached service there is no process object, so that service keeps running.
void BrimServiceFixture::Stop()
{
    if (!FProcess)
        return;
    if (FProcess->state() != QProcess::NotRunning) {
        FProcess->terminate();
        if (!FProcess->waitForFinished(30000)) {
            FProcess->kill();
            FProcess->waitForFinished(10000);
        }
    }
    FProcess.reset();
}

qint64 BrimServiceFixture::ProcessId() const
{
    return IsRunning() ? FProcess->processId() : 0;
}

// For an attached service this only says that an address was found; the service itself is not
// asked.
bool BrimServiceFixture::IsRunning() const
{
    if (!FAttachedDir.isEmpty())
        return !FBaseURL.isEmpty();
    return FProcess && FProcess->state() == QProcess::Running;
}

// A log that cannot be opened and an empty one both give an empty result.
QByteArray BrimServiceFixture::Log() const
{
    QFile f(DataDir() + QStringLiteral("/logs/service.log"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs one command to its end and returns its exit code. A failed start, a run over two minutes or
// a crash gives -1. AOutput is filled even when the exit code is not 0, but stays untouched after
// a failed start or a timeout.
int BrimServiceFixture::Admin(const QStringList &AArgs, const QByteArray &AInput, QString *AOutput) const
{
    QProcess p;
    p.start(QStringLiteral(BRIMSERVICE_EXE), QStringList{QStringLiteral("--data"), DataDir()} + AArgs);
    if (!p.waitForStarted(30000))
        return -1;
    if (!AInput.isEmpty())
        p.write(AInput);
    // Marks the end of the input, also when there was none, so a command that reads to the end
    // does not wait for more.
    p.closeWriteChannel();
    if (!p.waitForFinished(120000))
        return -1;
    if (AOutput)
        *AOutput = QString::fromUtf8(p.readAllStandardOutput());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Posts a form and blocks in a local event loop until the reply is finished or 60 seconds are
// over. A body that is not a JSON object gives an empty object, so callers see a failure as a
// missing code or field.
QJsonObject BrimServiceFixture::Call(const QString &AEndpoint, const QList<QPair<QString, QString>> &AForm,
                                     const QString &AToken) const
{
    QNetworkAccessManager manager;
    // Keeps a proxy configured for the machine from taking over requests to the test service.
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(QUrl(FBaseURL + QStringLiteral("/v6") + AEndpoint));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    if (!AToken.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + AToken.toUtf8());
    QByteArray body;
    // Names and values are encoded separately, so a separator inside a value cannot split the
    // form: a = "1&2" and b = "3" become a=1%262&b=3.
    for (const auto &[name, value] : AForm)
        body += (body.isEmpty() ? "" : "&") + QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    QNetworkReply *reply = manager.post(request, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    // A reply that has already finished will not send its signal again, and the loop would then
    // run until the timer fires.
    if (!reply->isFinished())
        loop.exec();
    const QJsonObject result = QJsonDocument::fromJson(reply->readAll()).object();
    delete reply;
    return result;
}

// The multipart counterpart of Call, with twice its time limit. No content type is set here
// because Qt adds it, together with the boundary between the parts.
QJsonObject BrimServiceFixture::CallWithFiles(const QString &AEndpoint, const QList<QPair<QString, QString>> &AForm,
                                              const QList<QPair<QString, QByteArray>> &AFiles, const QString &AToken) const
{
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(QUrl(FBaseURL + QStringLiteral("/v6") + AEndpoint));
    if (!AToken.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + AToken.toUtf8());
    auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto &[name, value] : AForm) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"").arg(name));
        part.setBody(value.toUtf8());
        multi->append(part);
    }
    for (const auto &[name, bytes] : AFiles) {
        QHttpPart part;
        // The file name is made from the field name: a field "image" is sent as image.bin.
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"; filename=\"%1.bin\"").arg(name));
        part.setBody(bytes);
        multi->append(part);
    }
    QNetworkReply *reply = manager.post(request, multi);
    // The parts must stay alive while the upload runs. Once the reply is their parent, deleting
    // the reply frees them too.
    multi->setParent(reply);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    const QJsonObject result = QJsonDocument::fromJson(reply->readAll()).object();
    delete reply;
    return result;
}

bool BrimServiceFixture::RegisterAccount(const QString &AEmail, const QString &APassword) const
{
    const QJsonObject reply = Call(QStringLiteral("/user/register"),
                                   {{QStringLiteral("email"), AEmail}, {QStringLiteral("password"), APassword}});
    // An empty reply has no code and counts as a failure, and a code that is not a number reads as
    // -1.
    return reply.contains(QStringLiteral("code")) && reply.value(QStringLiteral("code")).toInt(-1) == 0;
}

// Creates the team, or finds the one its owner already has, then fetches an invitation and joins
// each member with that member's own token. It stops at the first failure and undoes nothing, so a
// false result can leave a team with some of its members.
bool BrimServiceFixture::MakeTeam(const QString &AName, const QString &AOwnerEmail,
                                  const QStringList &AMemberTokens) const
{
    QString id, link;
    if (Admin({QStringLiteral("teams"), QStringLiteral("create"), AName, QStringLiteral("--owner"), AOwnerEmail}, {},
              &id) != 0) {
        // The owner may have its team already (one team per account).
        QString list;
        if (Admin({QStringLiteral("teams"), QStringLiteral("list")}, {}, &list) != 0)
            return false;
        // The failed create may have written text into id, which would otherwise pass for a team
        // found in the list.
        id.clear();
        // Cells are separated by tabs, with the id first and the owner third: a row of 12, Blue
        // and the owner's address gives 12. Shorter lines are skipped, and the last matching row
        // wins.
        for (const QString &line : list.split(QLatin1Char('\n'))) {
            const QStringList cells = line.split(QLatin1Char('\t'));
            if (cells.size() >= 3 && cells[2].compare(AOwnerEmail, Qt::CaseInsensitive) == 0)
                id = cells[0];
        }
        if (id.isEmpty())
            return false;
    }
    if (Admin({QStringLiteral("teams"), QStringLiteral("invite"), id.trimmed(), QStringLiteral("--address"), FBaseURL},
              {}, &link) != 0)
        return false;
    // Takes what follows "code=": a link ending in ?code=AB12 gives AB12, and output without that
    // text gives an empty code.
    const QString code = link.trimmed().section(QStringLiteral("code="), 1);
    if (code.isEmpty())
        return false;
    for (const QString &token : AMemberTokens)
        if (Call(QStringLiteral("/team/join"), {{QStringLiteral("code"), code}}, token)
                .value(QStringLiteral("code"))
                .toInt(-1) != 0)
            return false;
    return true;
}

QString BrimServiceFixture::LoginToken(const QString &AEmail, const QString &APassword) const
{
    const QJsonObject reply = Call(QStringLiteral("/user/login"),
                                   {{QStringLiteral("email"), AEmail}, {QStringLiteral("password"), APassword}});
    // A missing payload reads as an empty object, so a refused login gives an empty token, not an
    // error.
    return reply.value(QStringLiteral("payload")).toObject().value(QStringLiteral("sid")).toString();
}

void BrimServiceFixture::PointClientAtService() const
{
    // The provider is kept after this method returns, so it captures copies and does not depend on
    // the fixture staying alive.
    const QString base = FBaseURL;
    const QString secret = FSignSecret;
    SetServiceSettingsProvider([base, secret] {
        // Starts from the ordinary options, so settings not replaced here keep their usual values.
        // The regions share one base address, whichever of them the client picks.
        TServiceSettings s = ServiceSettingsFromOptions();
        s.MainlandApiHost = s.InternationalApiHost = s.JapaneseApiHost = base;
        s.MainlandWebSite = s.InternationalWebSite = base;
        s.MainlandHandoffApi = s.InternationalHandoffApi = base + QStringLiteral("/handoff/api");
        s.MainlandHandoffURL = s.InternationalHandoffURL = base + QStringLiteral("/handoff");
        s.SignatureSecret = secret;
        return s;
    });
    // Loads the addresses again now that the provider is in place; those loaded earlier came from
    // the previous settings.
    TURLHelper::LoadURLs(mslEnglish);
}

void BrimServiceFixture::RestoreClientSettings()
{
    // Without a provider the client is back on its normal settings. The addresses are loaded
    // afterwards, or they would still lead to the test service.
    SetServiceSettingsProvider(nullptr);
    TURLHelper::LoadURLs(mslEnglish);
}

} // namespace brim::test
