/*
 * Tests logging from the call on a logger down to the bytes in its daily file. Loggers are found
 * or created by name in a shared registry, take the default level at that moment and pass events
 * that reach their level on to their appenders. Folder, default level and process id are global,
 * so the fixture resets logging around each test, and settings must be made before the logger is
 * first requested. Format tests read the files back; level and appender tests attach a recording
 * appender to a logger of their own.
 */
#include <gtest/gtest.h>

#include "platform/PlatformPaths.h"
#include "support/TestSupport.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikLogger.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <thread>

namespace {

// The day as it appears in log file names and at the start of a line, in local time.
QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// Every test starts from an empty registry with its own log folder.
class LoggerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Tests rely on this to reset the default level and process id as well: one expects a new
        // logger to be at ALL, another a line without an id.
        FinalizeLogging();
        ASSERT_TRUE(FTmp.isValid());
        // The folder is only named here, not created; that is left to the logging code.
        FDir = FTmp.path() + QStringLiteral("/logs");
        SetLogDirectory(FDir);
    }
    void TearDown() override { FinalizeLogging(); }

    QByteArray Read(const QString &fileName) const { return brim::test::ReadFile(FDir + QLatin1Char('/') + fileName); }

    QTemporaryDir FTmp;
    QString FDir;
};

class RecordingAppender : public TAppender
{
public:
    QStringList Levels;

protected:
    // Reached only by events that passed the logger's level, so the list shows what the filter let
    // through.
    void DoAppend(const TLoggingEvent *event) override { Levels << event->Level()->ToString(); }
};

TEST_F(LoggerTest, ApplicationSettingsWriteDailyFileInUserDataLogs)
{
    // The settings main() makes: the user data folder's "logs", Info, the pid.
    const QString logs = brim::platform::UserDataDir() + QStringLiteral("/logs");
    SetLogDirectory(logs);
    SetDefaultLevel(TLevel::Info());
    SetProcessId(4321);
    TLogger *root = TLogger::GetInstance();
    // Below Info. The pattern further down is anchored at both ends and allows a single line, so
    // it also proves that this one was dropped.
    root->Debug(QStringLiteral("not written"));
    root->Info(QStringLiteral("application start."));

    // Written at once: on disk before the logger is released.
    const QByteArray bytes = brim::test::ReadFile(logs + QLatin1Char('/') + today() + QStringLiteral(".log"));
    const QRegularExpression line(QStringLiteral(
        R"(\A4321 \d{4}-\d\d-\d\d \d\d:\d\d:\d\d Info: application start\.\r\n\z)"));
    EXPECT_TRUE(line.match(QString::fromUtf8(bytes)).hasMatch()) << bytes.constData();
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    const auto perms = QFileInfo(logs).permissions();
    EXPECT_FALSE(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
    EXPECT_FALSE(QFileInfo(logs + QLatin1Char('/') + today() + QStringLiteral(".log")).permissions()
                 & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
    // This test writes outside the temporary folder, so it has to clean up by itself.
    QDir(logs).removeRecursively();
}

TEST_F(LoggerTest, NamedLoggersAndRegistryLookup)
{
    TLogger *a = TLogger::GetInstance(QStringLiteral("TImageCropManager"));
    // Names are compared without regard to case, and the file keeps the spelling of the first
    // request.
    EXPECT_EQ(a, TLogger::GetInstance(QStringLiteral("timagecropmanager")));
    a->Warn(QStringLiteral("one"));
    TLogger::GetInstance(QStringLiteral("TIMAGECROPMANAGER"))->Error(QStringLiteral("two"));
    const QStringList lines = QString::fromUtf8(Read(QStringLiteral("TImageCropManager-") + today() + QStringLiteral(".log")))
                                  .split(QStringLiteral("\r\n"));
    // Two lines, each ending in a line break, split into three parts, the last one empty.
    ASSERT_EQ(lines.size(), 3);
    // Without a process id the line starts with the date.
    EXPECT_TRUE(lines[0].startsWith(today() + QLatin1Char(' ')));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" Warn: one")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" Error: two")));

    // "root" before ROOT exists is a logger of its own with a hyphenated file.
    TLogger::GetInstance(QStringLiteral("root"))->Info(QStringLiteral("x"));
    EXPECT_FALSE(Read(QStringLiteral("root-") + today() + QStringLiteral(".log")).isEmpty());
    // The unnamed request now finds the "root" logger made above and does not create a second one.
    EXPECT_EQ(TLogger::GetInstance(), TLogger::GetInstance(QStringLiteral("root")));

    EXPECT_THROW(TLogger::GetInstance(QString()), EAssertionFailed);
    EXPECT_THROW(a->Log(static_cast<const TLoggingEvent *>(nullptr)), EAssertionFailed);
}

TEST_F(LoggerTest, LevelThresholds)
{
    struct Case { const TLevel *logger; const TLevel *event; bool passes; };
    // An event passes when its level is at least the logger's, with ALL lowest and OFF highest. So
    // OFF stops Fatal but lets an event of level OFF through.
    const Case cases[] = {
        {TLevel::Info(), TLevel::Debug(), false}, {TLevel::Info(), TLevel::Info(), true},
        {TLevel::Info(), TLevel::Fatal(), true},  {TLevel::OFF(), TLevel::Fatal(), false},
        {TLevel::OFF(), TLevel::OFF(), true},     {TLevel::Fatal(), TLevel::OFF(), true},
        {TLevel::ALL(), TLevel::Trace(), true},   {TLevel::ALL(), TLevel::ALL(), true},
    };
    TLogger logger(QStringLiteral("levels"));
    auto rec = std::make_shared<RecordingAppender>();
    logger.AddAppender(rec);
    // If it were kept twice, each passing event would be recorded twice and the sizes below would
    // be 2.
    logger.AddAppender(rec); // the same appender is kept once
    for (const Case &c : cases) {
        rec->Levels.clear();
        logger.SetLevel(c.logger);
        logger.Log(c.event, QStringLiteral("m"));
        EXPECT_EQ(rec->Levels.size(), c.passes ? 1 : 0) << qPrintable(c.logger->ToString() + "/" + c.event->ToString());
    }
    EXPECT_TRUE(TLevel::Info()->Equal(TLevel::Info()));
    EXPECT_FALSE(TLevel::Info()->Equal(nullptr));
}

TEST_F(LoggerTest, DefaultLevelAppliesToLaterLoggersOnly)
{
    TLogger *before = TLogger::GetInstance(QStringLiteral("early"));
    SetDefaultLevel(TLevel::Info());
    TLogger *after = TLogger::GetInstance(QStringLiteral("late"));
    // Levels are compared by address, so the same level must always be the same object.
    EXPECT_EQ(before->GetLevel(), TLevel::ALL());
    EXPECT_EQ(after->GetLevel(), TLevel::Info());
    after->Debug(QStringLiteral("dropped"));
    EXPECT_TRUE(Read(QStringLiteral("late-") + today() + QStringLiteral(".log")).isEmpty());
}

TEST_F(LoggerTest, AppendersByName)
{
    TLogger logger(QStringLiteral("names"));
    auto a = std::make_shared<RecordingAppender>();
    a->SetName(QStringLiteral("First"));
    auto b = std::make_shared<RecordingAppender>();
    b->SetName(QStringLiteral("first"));
    logger.AddAppender(a);
    logger.AddAppender(b);
    EXPECT_EQ(logger.GetAppender(QStringLiteral("FIRST")), a); // the first match wins
    // Removes just the first match; the second appender, whose name differs only in case, stays.
    logger.RemoveAppender(QStringLiteral("first"));
    EXPECT_EQ(logger.GetAllAppenders().Count(), 1);
    EXPECT_EQ(logger.GetAppender(QStringLiteral("first")), b);
    EXPECT_EQ(logger.GetAppender(QStringLiteral("none")), nullptr);
}

TEST_F(LoggerTest, WriterRecreatesFolderAndDropsLinesItCannotWrite)
{
    SetProcessId(7);
    TLogger *log = TLogger::GetInstance(QStringLiteral("Disk"));
    log->Info(QStringLiteral("first"));
    // Takes the file away between two writes, so what is read afterwards can hold only the second
    // message.
    ASSERT_TRUE(QDir(FDir).removeRecursively());
    log->Info(QStringLiteral("line one\nline two 中文"));
    const QByteArray bytes = Read(QStringLiteral("Disk-") + today() + QStringLiteral(".log"));
    EXPECT_TRUE(bytes.startsWith("7 "));
    // No escaping; the code page is UTF-8 on this platform.
    EXPECT_TRUE(bytes.endsWith("Info: line one\nline two \xE4\xB8\xAD\xE6\x96\x87\r\n")) << bytes.constData();

    // A log folder that cannot exist (its parent is a file): no error reaches us.
    ASSERT_TRUE(brim::test::WriteFile(FTmp.path() + QStringLiteral("/plain"), "x"));
    // The path runs through a plain file, so the folder cannot be created; the message is lost,
    // but the caller must not notice.
    SetLogDirectory(FTmp.path() + QStringLiteral("/plain/logs"));
    EXPECT_NO_THROW(TLogger::GetInstance(QStringLiteral("Lost"))->Error(QStringLiteral("gone")));
}

TEST_F(LoggerTest, LinesFromManyThreadsNeverInterleave)
{
    TLogger *log = TLogger::GetInstance(QStringLiteral("Threads"));
    // Long lines of one repeated letter after the thread's digit, so any mixing of two writes
    // breaks the pattern below.
    const QString payload(200, QLatin1Char('x'));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i)
                log->Info(QString::number(t) + payload);
        });
    // The file is read only after all threads have finished, otherwise lines could still be
    // missing.
    for (auto &th : threads)
        th.join();
    const QStringList lines = QString::fromUtf8(Read(QStringLiteral("Threads-") + today() + QStringLiteral(".log")))
                                  .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Four threads with 50 messages each; a lost line shows here, a mixed one in the pattern.
    ASSERT_EQ(lines.size(), 200);
    const QRegularExpression re(QStringLiteral(R"(\A\S+ \S+ Info: [0-3]x{200}\z)"));
    for (const QString &l : lines) {
        ASSERT_TRUE(re.match(l).hasMatch()) << qPrintable(l);
    }
}

} // namespace
