/*
 * Turns log calls into lines appended to text files. A message becomes an event stamped with the
 * time and process id, passes the logger's level check, and goes to each appender, which formats
 * it and hands the line to its writer. Loggers live in one registry, which also holds the folder,
 * default level and process id. A logger copies the folder and level when it is created, so those
 * settings must be in place before the first request for it, while the process id is read for each
 * message logged by level and text.
 */
#include "talvik/TalvikLogger.h"

#include "platform/PlatformPaths.h"
#include "talvik/TalvikSystemUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <atomic>
#include <map>

TLevel::TLevel(int value, const QString &name) : FLevelValue(value), FName(name)
{
    AssertTrue(!name.isEmpty(), QStringLiteral("A level needs a name."));
}

// A logger set to this level drops everything from Fatal (60000) down, because Log compares the
// plain numbers.
const TLevel *TLevel::OFF() { static const TLevel l(2147483647, QStringLiteral("OFF")); return &l; }
const TLevel *TLevel::Fatal() { static const TLevel l(60000, QStringLiteral("Fatal")); return &l; }
const TLevel *TLevel::Error() { static const TLevel l(50000, QStringLiteral("Error")); return &l; }
const TLevel *TLevel::Warn() { static const TLevel l(40000, QStringLiteral("Warn")); return &l; }
const TLevel *TLevel::Info() { static const TLevel l(30000, QStringLiteral("Info")); return &l; }
const TLevel *TLevel::Debug() { static const TLevel l(20000, QStringLiteral("Debug")); return &l; }
const TLevel *TLevel::Trace() { static const TLevel l(10000, QStringLiteral("Trace")); return &l; }
// The smallest 32-bit value, so no event can fall below it. It is written as a subtraction because
// 2147483648 does not fit an int literal.
const TLevel *TLevel::ALL() { static const TLevel l(-2147483647 - 1, QStringLiteral("ALL")); return &l; }

TLoggingEvent::TLoggingEvent(const TLevel *level, const QString &message,
                             const std::exception *exception)
    : FLevel(level), FMessage(message), FStartTime(QDateTime::currentDateTime()),
      FException(exception)
{
}

QString TNormalFileFormat::Format(const TLoggingEvent *event)
{
    if (!event)
        return {};
    QString line;
    // Zero stands for "no process id set", the value the registry starts with.
    if (event->PID() != 0)
        line = QString::number(event->PID()) + QLatin1Char(' ');
    line += event->StartTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    line += QLatin1Char(' ') + (event->Level() ? event->Level()->ToString() : QString())
            + QStringLiteral(": ") + event->Msg();
    return line;
}

void TAppendersCollection::Add(const std::shared_ptr<IAppender> &appender)
{
    if (!appender)
        return;
    // Duplicates are recognised by object, not by name, so two appenders may share a name; Delete
    // and FindByName then act on the one added first.
    for (const auto &a : FItems)
        if (a == appender)
            return;
    FItems.push_back(appender);
}

void TAppendersCollection::Delete(const QString &name)
{
    for (auto it = FItems.begin(); it != FItems.end(); ++it) {
        if ((*it)->GetName().compare(name, Qt::CaseInsensitive) == 0) {
            FItems.erase(it);
            return;
        }
    }
}

std::shared_ptr<IAppender> TAppendersCollection::FindByName(const QString &name) const
{
    for (const auto &a : FItems)
        if (a->GetName().compare(name, Qt::CaseInsensitive) == 0)
            return a;
    return nullptr;
}

TQueuePrintWriter::~TQueuePrintWriter()
{
    Flush();
}

void TQueuePrintWriter::Flush()
{
    std::lock_guard<std::mutex> lock(FCriticalSection);
    WriteQueue();
}

void TQueuePrintWriter::DoPrint(const QString &text)
{
    std::lock_guard<std::mutex> lock(FCriticalSection);
    FQueue.push_back(text);
    WriteQueue();
}

// Leaves the queue empty on every path: lines are either written or dropped, so a failure never
// makes the queue grow.
void TQueuePrintWriter::WriteQueue()
{
    if (FQueue.empty())
        return;
    QFile file(FFilename);
    bool ok = true;
    // Must be asked before opening, since opening creates the file. The answer decides whether the
    // folder is made and the permissions are narrowed; an existing file keeps the permissions it
    // has.
    const bool existed = file.exists();
    if (!existed) {
        // The log folder sits in the user data folder: keep it private.
        const QString dir = QFileInfo(FFilename).absolutePath();
        ok = QFileInfo::exists(dir) || brim::platform::MakePrivateDir(dir);
    }
    // Lines go out in the system's ANSI code page, which on Linux is UTF-8
    // (never with a byte-order mark).
    if (ok)
        ok = file.open(QIODevice::WriteOnly | QIODevice::Append);
    if (ok && !existed)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    while (ok && !FQueue.empty()) {
        const QByteArray bytes = FQueue.front().toUtf8();
        // A line leaves the queue only after all its bytes are written and flushed; a short write
        // ends the loop.
        ok = file.write(bytes) == bytes.size() && file.flush();
        if (ok)
            FQueue.pop_front();
    }
    file.close();
    if (!ok || file.error() != QFileDevice::NoError)
        FQueue.clear(); // a failed write drops the pending lines silently
}

void TFileAppender::DoAppend(const TLoggingEvent *event)
{
    // Threads logging their first event together still get a single writer, and the later ones
    // wait until it is made.
    std::call_once(FWriterOnce, [this] { FPrintWriter = CreatePrintWriter(); });
    if (!FPrintWriter || !FFormat)
        return;
    FPrintWriter->Println(FFormat->Format(event));
}

std::unique_ptr<TAbstractPrintWriter> TFileAppender::CreatePrintWriter()
{
    return std::make_unique<TQueuePrintWriter>(FFilename);
}

namespace {

QString defaultLogDirectory()
{
    return brim::platform::RoamingDataDir() + QStringLiteral("/Logs");
}

struct Registry
{
    std::mutex lock; // cheap insurance: loggers may be requested from workers
    std::map<QString, std::unique_ptr<TLogger>> loggers; // key: case-folded name
    QString logDirectory = defaultLogDirectory();
    const TLevel *defaultLevel = TLevel::ALL();
    // Atomic because Log and SetProcessId use it without taking the registry lock.
    std::atomic<qint32> processId{0};

    ~Registry() { loggers.clear(); }
};

Registry &registry()
{
    // The levels are made before the registry, so they outlive it.
    for (auto level : {TLevel::OFF, TLevel::Fatal, TLevel::Error, TLevel::Warn, TLevel::Info,
                       TLevel::Debug, TLevel::Trace, TLevel::ALL})
        level();
    static Registry r;
    return r;
}

} // namespace

TLogger::TLogger(const QString &name) : FLevel(TLevel::ALL()), FName(name)
{
    AssertTrue(!name.isEmpty(), QStringLiteral("A logger needs a name."));
}

TLogger::~TLogger()
{
    FAppenders.Clear();
}

TLogger *TLogger::GetInstance()
{
    return GetInstance(QStringLiteral("ROOT"));
}

TLogger *TLogger::GetInstance(const QMetaObject *cls)
{
    return GetInstance(QString::fromLatin1(cls->className()));
}

TLogger *TLogger::GetInstance(const QString &name)
{
    Registry &r = registry();
    // Held from the lookup to the insertion, so two threads asking for the same new name cannot
    // create two loggers.
    std::lock_guard<std::mutex> guard(r.lock);
    // The first caller's spelling names the file: after "Net", a request for "NET" returns the
    // same logger, still writing "Net-<date>.log".
    const QString key = name.toCaseFolded();
    if (auto it = r.loggers.find(key); it != r.loggers.end())
        return it->second.get();

    auto logger = std::make_unique<TLogger>(name);
    logger->FLevel = r.defaultLevel;
    // The date is fixed now: a process running past midnight keeps its file.
    const QString date = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QString fileName = name == QLatin1String("ROOT")
                                 ? QString(date + QStringLiteral(".log"))
                                 : QString(name + QLatin1Char('-') + date + QStringLiteral(".log"));
    auto appender = std::make_shared<TFileAppender>(r.logDirectory + QLatin1Char('/') + fileName);
    appender->SetName(fileName);
    appender->SetFormat(std::make_shared<TNormalFileFormat>());
    logger->AddAppender(appender);
    // Taken before the move empties the pointer. The registry owns the logger; callers only borrow
    // it until FinalizeLogging.
    TLogger *result = logger.get();
    r.loggers.emplace(key, std::move(logger));
    return result;
}

void TLogger::Log(const TLevel *level, const QString &message)
{
    TLoggingEvent event(level, message);
    event.SetPID(registry().processId);
    Log(&event);
}

void TLogger::Log(const TLoggingEvent *event)
{
    AssertTrue(event != nullptr, QStringLiteral("Log: event is null."));
    // With the logger at Warn (40000), Info (30000) stops here while Error (50000) passes. The
    // event's level must not be null, although the line format tolerates that.
    if (event->Level()->IntValue() < FLevel->IntValue())
        return;
    for (int i = 0; i < FAppenders.Count(); ++i)
        FAppenders.GetAppender(i)->Append(event);
}

void SetLogDirectory(const QString &folder)
{
    Registry &r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    // Cleaning removes a trailing slash, so "/tmp/logs/" becomes "/tmp/logs" and GetInstance can
    // join the file name with one slash.
    r.logDirectory = QDir::cleanPath(folder);
}

QString GetLogDirectory()
{
    Registry &r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.logDirectory;
}

void SetDefaultLevel(const TLevel *level)
{
    Registry &r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.defaultLevel = level ? level : TLevel::ALL();
}

void SetProcessId(qint32 id)
{
    registry().processId = id;
}

void FinalizeLogging()
{
    Registry &r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    // Every TLogger pointer handed out earlier dangles from here on; callers must ask GetInstance
    // again, which builds new loggers from the reset settings.
    r.loggers.clear();
    r.logDirectory = defaultLogDirectory();
    r.defaultLevel = TLevel::ALL();
    r.processId = 0;
}
