// Two starts of the program with the same project: the second hands the path
// to the first and ends without a window of its own.
#include "AppSignIn.h"
#include "app/UMultiInstanceService.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

// Starts the real program as child processes and judges them by exit code, shared instance state
// and log file. Each test makes a project with the command-line tool, then gives the program
// private data and config folders and a random instance scope. The first test waits until one
// instance has the project open before it starts a second, which must hand over the path and exit.
// The second test plants an entry for a process that is no instance and expects the project to
// open all the same. ReadText returns an empty string for a file it cannot open, so a log can be
// polled before it exists.
QString ReadText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Waits up to ASeconds for AReady, checking twice a second.
bool WaitFor(const std::function<bool()> &AReady, int ASeconds)
{
    // The sleep blocks this thread without running Qt events, so conditions should read outside
    // state such as a file or the shared block. The check after the loop catches a condition that
    // came true during the last sleep.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ASeconds * 1000) {
        if (AReady())
            return true;
        QThread::msleep(500);
    }
    return AReady();
}

TEST(InstanceHandOverTest, SecondStartHandsThePathToTheFirstAndExits)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The space in the name means the path must stay one argument through the start and the
    // hand-over.
    const QString project = dir.filePath(QStringLiteral("Hand Over.bl"));
    QProcess tool;
    tool.start(QStringLiteral(BRIMTOOL_EXE), {QStringLiteral("new"), project});
    ASSERT_TRUE(tool.waitForFinished(120000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().constData();

    // Ten random hex digits keep this run's shared state apart from other runs and from a program
    // the user has open.
    const QString scope = QStringLiteral("handover") + QUuid::createUuid().toString(QUuid::Id128).left(10);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both instances get this same environment. They must share the scope to find each other, and
    // sharing the data folder puts their lines in one log, where the process id tells them apart.
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("BRIMLAKE_INSTANCE_SCOPE"), scope);
    // The first instance opens its window for the user who signed in before.
    ASSERT_TRUE(brim::test::SignInDataFolder(dir.filePath(QStringLiteral("data")), env));
    const QString log = dir.filePath(QStringLiteral("data/Brimlake2/logs/")) +
                        QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".log");

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(QStringLiteral(BRIMLAKE_EXE), {project});
    ASSERT_TRUE(first.waitForStarted(30000));
    const QString firstPid = QString::number(first.processId());

    // The first instance has the project open once the shared state says so.
    TMultiInstanceManager watcher(scope);
    // The second start may come only after this, or both could try to open the project as the
    // first. CheckService is called before each query.
    ASSERT_TRUE(WaitFor(
        [&] {
            watcher.CheckService();
            return watcher.IsProjectOpened(project) || first.state() == QProcess::NotRunning;
        },
        120))
        << ReadText(log).toStdString();
    ASSERT_EQ(first.state(), QProcess::Running) << first.readAllStandardError().constData();

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(BRIMLAKE_EXE), {project});
    ASSERT_TRUE(second.waitForStarted(30000));
    const QString secondPid = QString::number(second.processId());
    ASSERT_TRUE(second.waitForFinished(120000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().constData();

    // A log line of one process: its id starts the line.
    auto line = [](const QString &pid, const QString &text) {
        // The space after the id stops 432 from matching a line of process 4321, and the multiline
        // option lets ^ match at each line start. [^\n]* keeps the match within one line. The text
        // is itself a pattern, so a path has to be escaped by the caller, as its dot would match
        // any character.
        return QRegularExpression(QStringLiteral("^") + pid + QStringLiteral(" [^\\n]*") + text,
                                  QRegularExpression::MultilineOption);
    };
    const QString received = QStringLiteral("Path received from another instance: ");
    // The second process can end before the first has logged the path, so the log is polled here.
    ASSERT_TRUE(WaitFor([&] { return ReadText(log).contains(line(firstPid, received)); }, 60))
        << ReadText(log).toStdString();
    // Read once, so the checks that follow all look at the same state of the log.
    const QString text = ReadText(log);
    EXPECT_TRUE(text.contains(line(firstPid, received + QRegularExpression::escape(project))));
    EXPECT_TRUE(text.contains(line(secondPid, QStringLiteral("The project is open in another instance"))));
    // The second start made no window and opened nothing.
    EXPECT_FALSE(text.contains(line(secondPid, QStringLiteral("Project opened in the main window"))));

    // On Unix this sends SIGTERM. Exit code 0 and the closing log line show that the program shut
    // down in an orderly way instead of being killed by the signal.
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(60000));
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_TRUE(ReadText(log).contains(line(firstPid, QStringLiteral("application end\\."))));
}

TEST(InstanceHandOverTest, AnEntryOfAProcessThatIsNoInstanceDoesNotStopTheOpen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString project = dir.filePath(QStringLiteral("Stale.bl"));
    QProcess tool;
    tool.start(QStringLiteral(BRIMTOOL_EXE), {QStringLiteral("new"), project});
    ASSERT_TRUE(tool.waitForFinished(120000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().constData();

    // The shared state says this test process has the project open: a
    // running process of the user, but no instance (like a reused id).
    const QString scope = QStringLiteral("stale") + QUuid::createUuid().toString(QUuid::Id128).left(10);
    TMultiInstanceManager state(scope);
    // The handle is set through a static call, so it applies to the whole test process. It is put
    // back to 0 right after the entry is written, to leave nothing behind for later tests.
    TProcessTools::SetMainWindowHandle(QCoreApplication::applicationPid());
    state.SetOpenProject(project);
    TProcessTools::SetMainWindowHandle(0);
    // Without the entry in place the program would open the project anyway, and the test would
    // prove nothing.
    ASSERT_TRUE(state.ReadBlockText().contains("Stale.bl"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // This must be the scope used for the entry above, or the program would not meet it.
    env.insert(QStringLiteral("BRIMLAKE_INSTANCE_SCOPE"), scope);
    ASSERT_TRUE(brim::test::SignInDataFolder(dir.filePath(QStringLiteral("data")), env));
    QProcess app;
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(BRIMLAKE_EXE),
              {project, QStringLiteral("--screenshot"), dir.filePath(QStringLiteral("shot.png"))});
    // The process has to end by itself within two minutes. Its log is then complete and can be
    // read without polling.
    ASSERT_TRUE(app.waitForFinished(120000));
    EXPECT_EQ(app.exitCode(), 0) << app.readAllStandardError().constData();
    const QString log = ReadText(dir.filePath(QStringLiteral("data/Brimlake2/logs/")) +
                                 QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".log"));
    // The exit code alone does not show that the project was opened, so the log line with its path
    // is required too.
    EXPECT_TRUE(log.contains(QStringLiteral("Project opened in the main window: ") + project)) << log.toStdString();
}

} // namespace
