// The program's start, signed in and without a project, from the process
// start until its main window is shown: the built brimlake started offscreen
// with private home and XDG folders, holding the stored login of an account
// on an in-process brimservice. The window is taken as shown when the log
// says so (the program writes that line on the first turn of its event loop
// after the show, with the CPU time it has used). One start before the timed
// ones writes the first-run files, as a user's first start does.
//
// Close and quit with a large page open: the same program started on a
// one-page project of the generated components (BRIM_BENCH_COMPONENTS, laid
// out dense: every component in view, see BenchPage.h), left until the page
// is shown and the program idles, then sent SIGTERM, which closes the window
// as the user's close does. With keep_thumb:0 the recent-project thumbnail is
// removed before each run, so that the close draws it; with keep_thumb:1 the
// previous close's thumbnail of the same unchanged file stays, and the close
// keeps it (thumbs_drawn counts the closes that drew one). Timed from the
// signal to the end of the process: wall time, and the CPU time of all its
// threads.
//
// Memory per component with the dense page shown: see
// BM_MemoryPerComponentWithADensePage.
#include "BenchProjectFile.h"
#include "ServiceCore.h"
#include "ServiceHttp.h"
#include "ServiceStore.h"
#include "pcommon/access/UUserManager.h"
#include "pcommon/pages/UProjectManagerFactory.h"

#include <QGuiApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <vector>

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

namespace {

struct TStartupBench
{
    QTemporaryDir Home;
    std::unique_ptr<brimservice::TServiceStore> Store;
    std::unique_ptr<brimservice::TFolderFileStorage> Files;
    std::unique_ptr<brimservice::TServiceCore> Core;
    std::unique_ptr<brimservice::TServiceHttpServer> Server;
    QString ConfigFile;
    // The program's platform (offscreen, its screen 800 x 600 unless a
    // configuration file says otherwise).
    QString Platform = QStringLiteral("offscreen");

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
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), Platform);
        env.insert(QStringLiteral("HOME"), Path(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), Path(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), Path(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), Path(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Path(QStringLiteral("runtime")));
        // Another build of the program finds its own libraries first.
        const QString libraries = qEnvironmentVariable("BRIM_STARTUP_LIBRARY_PATH");
        if (!libraries.isEmpty())
            env.insert(QStringLiteral("LD_LIBRARY_PATH"), libraries);
        return env;
    }

    // The program built beside the benchmark, or the one BRIM_STARTUP_PROGRAM
    // names (another build of it, measured the same way).
    static QString Program()
    {
        const QString other = qEnvironmentVariable("BRIM_STARTUP_PROGRAM");
        return other.isEmpty() ? QStringLiteral(BRIMLAKE_EXE) : other;
    }

    // The first log line holding AText, once written.
    QString LogLine(QLatin1String AText) const
    {
        const QStringList logs = QDir(LogDir()).entryList({QStringLiteral("*.log")}, QDir::Files);
        for (const QString &name : logs) {
            QFile f(QDir(LogDir()).filePath(name));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(f.readAll());
            const qsizetype at = text.indexOf(AText);
            if (at >= 0)
                return text.mid(at, text.indexOf(QLatin1Char('\n'), at) - at);
        }
        return {};
    }

    // The shown line of the log, once written.
    QString ShownLine() const { return LogLine(QLatin1String("Main window shown")); }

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
    // The data folder's caches: the recent-project thumbnails and the page
    // image cache (a cached page picture would stand in for the drawing).
    QString CacheDir() const { return Path(QStringLiteral("data/Brimlake2/cache")); }
    QString ThumbDir() const { return Path(QStringLiteral("data/Brimlake2/cache/Recent")); }
    // Whether the next start keeps the thumbnails of the closes before it.
    bool KeepThumbs = false;

    // Runs the event loop until ADone says so or the program ends; false
    // after ATimeoutMs.
    static bool RunUntil(QProcess &AProgram, const std::function<bool()> &ADone, qint64 ATimeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        bool done = ADone();
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            done = ADone();
            if (done || AProgram.state() == QProcess::NotRunning || timer.elapsed() > ATimeoutMs)
                loop.quit();
        });
        QObject::connect(&AProgram, &QProcess::finished, &loop, [&] {
            done = ADone();
            loop.quit();
        });
        if (!done) {
            poll.start();
            loop.exec();
        }
        return done;
    }

    // Starts the program on AProject and runs until the page is shown and
    // the program idles: the program's process id, or -1 (AError says why;
    // the program is then ended).
    qint64 StartAndSettle(QProcess &AProgram, const QString &AProject, QString &AError)
    {
        QDir(LogDir()).removeRecursively();
        // The page image cache always goes; the thumbnails stay when asked.
        if (KeepThumbs) {
            for (const QFileInfo &entry : QDir(CacheDir()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
                if (entry.absoluteFilePath() != QFileInfo(ThumbDir()).absoluteFilePath()) {
                    if (entry.isDir())
                        QDir(entry.absoluteFilePath()).removeRecursively();
                    else
                        QFile::remove(entry.absoluteFilePath());
                }
        } else {
            QDir(CacheDir()).removeRecursively();
        }
        AProgram.setProcessEnvironment(Environment());
        AProgram.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        AProgram.setStandardOutputFile(QProcess::nullDevice());
        AProgram.start(Program(), {QStringLiteral("--service-config"), ConfigFile, AProject});
        const auto stop = [&AProgram] {
            AProgram.kill();
            AProgram.waitForFinished(30000);
        };
        if (!RunUntil(AProgram, [this] { return !LogLine(QLatin1String("Project opened in the main window")).isEmpty(); },
                      600000)) {
            stop();
            AError = QStringLiteral("the project was not opened");
            return -1;
        }
        // Idle: its main thread asleep, and no more than two clock ticks used
        // in half a second.
        const qint64 pid = AProgram.processId();
        double last = ProcessCpuMs(pid);
        QElapsedTimer since;
        since.start();
        const bool idle = RunUntil(
            AProgram,
            [&] {
                if (since.elapsed() < 500)
                    return false;
                const double now = ProcessCpuMs(pid);
                const bool quiet = now >= 0 && now - last <= 20 && MainThreadSleeps(pid);
                last = now;
                since.restart();
                return quiet;
            },
            600000);
        if (!idle) {
            stop();
            AError = QStringLiteral("the program did not settle with the page shown");
            return -1;
        }
        return pid;
    }

    // Starts the program on AProject, waits until the page is shown and the
    // program idles, then sends SIGTERM and waits for its end. The wall time
    // of the close and quit in seconds (negative on failure); ACpuMs the CPU
    // time it took (every thread of the program).
    // AKeepThumb: the thumbnail the previous close stored stays (the project
    // is closed as it was opened, so the close may keep it); otherwise it is
    // removed first and the close draws it.
    double RunClose(const QString &AProject, bool AKeepThumb, double &ACpuMs, QString &AError, bool *ADrewThumb = nullptr)
    {
        KeepThumbs = AKeepThumb;
        auto keepNone = qScopeGuard([this] { KeepThumbs = false; });
        const auto thumbs = [this] {
            QStringList stamps;
            for (const QFileInfo &f : QDir(ThumbDir()).entryInfoList({QStringLiteral("*.png")}, QDir::Files))
                stamps << f.fileName() + QString::number(f.lastModified().toMSecsSinceEpoch());
            return stamps;
        };
        const QStringList thumbsBefore = thumbs();
        QProcess program;
        const double childrenBefore = ChildrenCpuMs();
        const qint64 pid = StartAndSettle(program, AProject, AError);
        if (pid < 0)
            return -1;
        const auto stop = [&program] {
            program.kill();
            program.waitForFinished(30000);
        };
        const double cpuAtSignal = ProcessCpuMs(pid);
        QElapsedTimer timer;
        timer.start();
        ::kill(pid_t(pid), SIGTERM);
        RunUntil(program, [] { return false; }, 600000);
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (program.state() != QProcess::NotRunning) {
            stop();
            AError = QStringLiteral("the program did not quit");
            return -1;
        }
        ACpuMs = ChildrenCpuMs() - childrenBefore - cpuAtSignal;
        if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0 ||
            LogLine(QLatin1String("application end.")).isEmpty()) {
            AError = QStringLiteral("the program did not end normally");
            return -1;
        }
        if (QDir(ThumbDir()).entryList({QStringLiteral("*.png")}, QDir::Files).isEmpty()) {
            AError = QStringLiteral("the close drew no recent-project thumbnail");
            return -1;
        }
        if (ADrewThumb)
            *ADrewThumb = thumbs() != thumbsBefore;
        return seconds;
    }

    // Starts the program on AProject and, once the page is shown and the
    // program idles, reads its resident memory and its peak (MB); then
    // closes it. False on failure.
    bool RunShownMemory(const QString &AProject, double &AResidentMB, double &APeakMB, QString &AError)
    {
        QProcess program;
        const qint64 pid = StartAndSettle(program, AProject, AError);
        if (pid < 0)
            return false;
        AResidentMB = StatusMB(pid, "VmRSS:");
        APeakMB = StatusMB(pid, "VmHWM:");
        ::kill(pid_t(pid), SIGTERM);
        RunUntil(program, [] { return false; }, 600000);
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(30000);
            AError = QStringLiteral("the program did not quit");
            return false;
        }
        if (AResidentMB <= 0 || APeakMB <= 0) {
            AError = QStringLiteral("the program's memory could not be read");
            return false;
        }
        return true;
    }

    // A line of /proc/APid/status given in kB, in MB; 0 when not found.
    static double StatusMB(qint64 APid, const char *AKey)
    {
        QFile f(QStringLiteral("/proc/%1/status").arg(APid));
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith(AKey))
                return line.mid(int(qstrlen(AKey))).trimmed().split(' ').first().toDouble() / 1e3;
        return 0;
    }

    // CPU time of a running process, all its threads (clock ticks), in ms;
    // negative when it cannot be read.
    static double ProcessCpuMs(qint64 APid)
    {
        QFile f(QStringLiteral("/proc/%1/stat").arg(APid));
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray text = f.readAll();
        // After the command name: state, then utime and stime as fields 12 and 13.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 13)
            return -1;
        return (fields.at(11).toDouble() + fields.at(12).toDouble()) * 1000.0 / double(::sysconf(_SC_CLK_TCK));
    }

    static bool MainThreadSleeps(qint64 APid)
    {
        QFile f(QStringLiteral("/proc/%1/stat").arg(APid));
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const QByteArray text = f.readAll();
        return text.mid(text.lastIndexOf(')') + 2, 1) == "S";
    }

    // CPU time of the ended child processes, in ms (the same count as above).
    static double ChildrenCpuMs()
    {
        rusage u{};
        ::getrusage(RUSAGE_CHILDREN, &u);
        return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
               double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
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

// The project of the close benchmark, written once per process.
QString g_DenseProject;

// AState.range(0): 1 keeps the thumbnail of the previous close (the close of
// a project as it was opened need not draw it again), 0 has every close draw
// it.
void BM_CloseAndQuitWithADensePage(benchmark::State &AState)
{
    const bool keepThumb = AState.range(0) != 0;
    double cpu = 0, cpuSum = 0, drawn = 0;
    QString error;
    if (g_DenseProject.isEmpty()) {
        // A document is made through the project factory, as in the program.
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        g_DenseProject = BenchProjectFile(g_Bench->Path(QStringLiteral("dense.bl")), MtWeb, QSize(1000, 5000), true);
        if (g_DenseProject.isEmpty()) {
            Skip(AState, QStringLiteral("the project was not written"));
            return;
        }
    }
    // The first start of a data folder writes its files; not timed.
    if (g_Bench->RunClose(g_DenseProject, keepThumb, cpu, error) < 0) {
        Skip(AState, error);
        return;
    }
    for (auto _ : AState) {
        bool drew = false;
        const double seconds = g_Bench->RunClose(g_DenseProject, keepThumb, cpu, error, &drew);
        if (seconds < 0) {
            Skip(AState, error);
            return;
        }
        AState.SetIterationTime(seconds);
        cpuSum += cpu;
        drawn += drew ? 1 : 0;
    }
    AState.counters["thumbs_drawn"] = benchmark::Counter(drawn, benchmark::Counter::kAvgIterations);
    AState.counters["components"] = benchpage::Total();
    AState.counters["cpu_ms"] = benchmark::Counter(cpuSum, benchmark::Counter::kAvgIterations);
}

// Memory with the dense page shown, in the program on a screen of
// 1920 x 1200 (the whole dense area in view, as a user sees it on a desktop
// screen): the program started on the dense page of BRIM_BENCH_COMPONENTS
// components and on a page of 20 laid out the same way, each left until the
// page is shown and the program idles; then its resident memory and its peak
// are read. kB per component: what the dense page adds to the small page's
// program, over the components it adds (medians of the iterations; each
// iteration starts the program on both).
void BM_MemoryPerComponentWithADensePage(benchmark::State &AState)
{
    TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
    const QString dense =
        BenchProjectFile(g_Bench->Path(QStringLiteral("dense.bl")), MtWeb, QSize(1000, 5000), true);
    const QString small =
        BenchProjectFile(g_Bench->Path(QStringLiteral("small-dense.bl")), MtWeb, QSize(1000, 5000), true, 1);
    const QString screen = g_Bench->Path(QStringLiteral("screen.json"));
    QFile screenFile(screen);
    if (dense.isEmpty() || small.isEmpty() || !screenFile.open(QIODevice::WriteOnly)) {
        Skip(AState, QStringLiteral("the projects were not written"));
        return;
    }
    screenFile.write(QJsonDocument(QJsonObject{{QStringLiteral("screens"),
                                                QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("Bench")},
                                                                       {QStringLiteral("x"), 0},
                                                                       {QStringLiteral("y"), 0},
                                                                       {QStringLiteral("width"), 1920},
                                                                       {QStringLiteral("height"), 1200},
                                                                       {QStringLiteral("logicalDpi"), 96},
                                                                       {QStringLiteral("dpr"), 1}}}}})
                         .toJson());
    screenFile.close();
    g_Bench->Platform = QStringLiteral("offscreen:configfile=") + screen;
    auto restore = qScopeGuard([] { g_Bench->Platform = QStringLiteral("offscreen"); });
    QString error;
    double resident = 0, peak = 0;
    // The first start of a data folder writes its files; not counted.
    if (!g_Bench->RunShownMemory(small, resident, peak, error)) {
        Skip(AState, error);
        return;
    }
    const double added = benchpage::Total() - benchpage::Total(1);
    std::vector<double> residentPerCom, peakPerCom, smallResident, denseResident;
    for (auto _ : AState) {
        double smallRss = 0, smallPeak = 0, denseRss = 0, densePeak = 0;
        QElapsedTimer timer;
        timer.start();
        if (!g_Bench->RunShownMemory(small, smallRss, smallPeak, error) ||
            !g_Bench->RunShownMemory(dense, denseRss, densePeak, error)) {
            Skip(AState, error);
            return;
        }
        AState.SetIterationTime(timer.nsecsElapsed() / 1e9);
        residentPerCom.push_back((denseRss - smallRss) * 1e3 / added);
        peakPerCom.push_back((densePeak - smallPeak) * 1e3 / added);
        smallResident.push_back(smallRss);
        denseResident.push_back(denseRss);
    }
    const auto median = [](std::vector<double> AValues) {
        if (AValues.empty())
            return 0.0;
        std::sort(AValues.begin(), AValues.end());
        return AValues[AValues.size() / 2];
    };
    AState.counters["components"] = benchpage::Total();
    AState.counters["resident_kB_per_com"] = median(residentPerCom);
    AState.counters["peak_kB_per_com"] = median(peakPerCom);
    AState.counters["small_resident_MB"] = median(smallResident);
    AState.counters["dense_resident_MB"] = median(denseResident);
}

} // namespace

BENCHMARK(BM_StartToShownWindowSignedIn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CloseAndQuitWithADensePage)
    ->ArgName("keep_thumb")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_MemoryPerComponentWithADensePage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    auto bench = std::make_unique<TStartupBench>();
    // The stored login is written where the program will look for it.
    qputenv("XDG_DATA_HOME", bench->Path(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", bench->Path(QStringLiteral("config")).toUtf8());
    // The close benchmark writes its project file here, which takes fonts.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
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
