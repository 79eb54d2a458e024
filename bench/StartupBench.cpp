// The program's start, signed in and without a project, from the process
// start until its main window is shown: the built brimlake started offscreen
// with private home and XDG folders, holding the stored login of an account
// on an in-process brimservice. The window is taken as shown when the log
// says so (the program writes that line on the first turn of its event loop
// after the show, with the CPU time it has used). One start before the timed
// ones writes the first-run files, as a user's first start does.
#include "ServiceCore.h"
#include "ServiceHttp.h"
#include "ServiceStore.h"
#include "pcommon/access/UUserManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

struct TStartupBench
{
    QTemporaryDir Home;
    std::unique_ptr<brimservice::TServiceStore> Store;
    std::unique_ptr<brimservice::TFolderFileStorage> Files;
    std::unique_ptr<brimservice::TServiceCore> Core;
    std::unique_ptr<brimservice::TServiceHttpServer> Server;
    QString ConfigFile;

    QString Path(const QString &AName) const { return Home.filePath(AName); }
    QString LogDir() const { return Path(QStringLiteral("data/Brimlake2/logs")); }

    bool Prepare(QString &AError)
    {
        if (!Home.isValid())
            return AError = QStringLiteral("no temporary folder"), false;
        for (const char *sub : {"home", "data", "config", "cache", "runtime"})
            QDir().mkpath(Path(QLatin1String(sub)));
        QFile::setPermissions(Path(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        Store = brimservice::TServiceStore::OpenSqlite(Path(QStringLiteral("service.db")), &AError);
        if (!Store)
            return false;
        Files = std::make_unique<brimservice::TFolderFileStorage>(Path(QStringLiteral("service-files")));
        brimservice::TServiceSettings settings = brimservice::TServiceSettings::Load(*Store);
        settings.Pbkdf2Iterations = 1000;
        Core = std::make_unique<brimservice::TServiceCore>(*Store, *Files, settings);
        Server = std::make_unique<brimservice::TServiceHttpServer>(*Core);
        const quint16 port = Server->listen(QHostAddress::LocalHost, 0);
        if (port == 0)
            return AError = QStringLiteral("the service does not listen"), false;
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
        Server->SetPublicBase(base);
        const QString email = QStringLiteral("bench@brimlake.test");
        const QString token = Core->Register(email, QStringLiteral("bench-secret"), {}, {}, {},
                                             brimservice::TClientInfo{QStringLiteral("127.0.0.1"), base})
                                  .Payload.toObject()
                                  .value(QStringLiteral("sid"))
                                  .toString();
        if (token.isEmpty())
            return AError = QStringLiteral("the account was not registered"), false;
        ConfigFile = Path(QStringLiteral("client.json"));
        QFile config(ConfigFile);
        if (!config.open(QIODevice::WriteOnly))
            return AError = QStringLiteral("the client settings were not written"), false;
        config.write(QJsonDocument(QJsonObject{{QStringLiteral("apiHost"), base},
                                               {QStringLiteral("webSite"), base},
                                               {QStringLiteral("signSecret"), settings.SignSecret}})
                         .toJson());
        config.close();
        // The stored login, encrypted with the data folder's own key.
        const auto profile = TUserProfile::Create();
        TUserInfo user;
        user.SetEmail(email);
        user.SetSID(token);
        profile->SetLastUser(&user);
        if (!profile->Save())
            return AError = QStringLiteral("the profile was not written"), false;
        return true;
    }

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), Path(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), Path(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), Path(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), Path(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Path(QStringLiteral("runtime")));
        return env;
    }

    // The program built beside the benchmark, or the one BRIM_STARTUP_PROGRAM
    // names (another build of it, measured the same way).
    static QString Program()
    {
        const QString other = qEnvironmentVariable("BRIM_STARTUP_PROGRAM");
        return other.isEmpty() ? QStringLiteral(BRIMLAKE_EXE) : other;
    }

    // The shown line of the log, once written.
    QString ShownLine() const
    {
        const QStringList logs = QDir(LogDir()).entryList({QStringLiteral("*.log")}, QDir::Files);
        for (const QString &name : logs) {
            QFile f(QDir(LogDir()).filePath(name));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(f.readAll());
            const qsizetype at = text.indexOf(QLatin1String("Main window shown"));
            if (at >= 0)
                return text.mid(at, text.indexOf(QLatin1Char('\n'), at) - at);
        }
        return {};
    }

    // Starts the program and serves the service until the window is shown;
    // the wall time in seconds (negative on failure) and the CPU time the
    // program reported, in milliseconds. The program is then closed.
    double Run(double &ACpuMs, QString &AError)
    {
        QDir(LogDir()).removeRecursively();
        QProcess program;
        program.setProcessEnvironment(Environment());
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        program.start(Program(), {QStringLiteral("--service-config"), ConfigFile});
        QString line;
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            line = ShownLine();
            if (!line.isEmpty() || program.state() == QProcess::NotRunning || timer.elapsed() > 60000)
                loop.quit();
        });
        poll.start();
        loop.exec();
        const double seconds = timer.nsecsElapsed() / 1e9;
        program.terminate();
        if (!program.waitForFinished(30000)) {
            program.kill();
            program.waitForFinished(5000);
        }
        if (line.isEmpty()) {
            AError = QStringLiteral("the window was not shown");
            return -1;
        }
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("(\\d+) ms of CPU")).match(line);
        ACpuMs = m.hasMatch() ? m.captured(1).toDouble() : 0;
        return seconds;
    }
};

TStartupBench *g_Bench = nullptr;

void Skip(benchmark::State &AState, const QString &AError)
{
    // The library keeps the pointer.
    static std::string text;
    text = AError.toStdString();
    AState.SkipWithError(text.c_str());
}

void BM_StartToShownWindowSignedIn(benchmark::State &AState)
{
    double cpu = 0, cpuSum = 0;
    QString error;
    // The first start of a data folder writes its files; not timed.
    if (g_Bench->Run(cpu, error) < 0) {
        Skip(AState, error);
        return;
    }
    for (auto _ : AState) {
        const double seconds = g_Bench->Run(cpu, error);
        if (seconds < 0) {
            Skip(AState, error);
            return;
        }
        AState.SetIterationTime(seconds);
        cpuSum += cpu;
    }
    AState.counters["cpu_ms"] = benchmark::Counter(cpuSum, benchmark::Counter::kAvgIterations);
}

} // namespace

BENCHMARK(BM_StartToShownWindowSignedIn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    auto bench = std::make_unique<TStartupBench>();
    // The stored login is written where the program will look for it.
    qputenv("XDG_DATA_HOME", bench->Path(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", bench->Path(QStringLiteral("config")).toUtf8());
    QCoreApplication app(argc, argv);
    QString error;
    if (!bench->Prepare(error)) {
        std::fprintf(stderr, "bench_startup: %s\n", qPrintable(error));
        return 1;
    }
    g_Bench = bench.get();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_Bench = nullptr;
    bench.reset();
    return 0;
}
