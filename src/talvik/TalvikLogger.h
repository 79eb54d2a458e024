#pragma once
// Logging: levels, events, line formats, appenders, a locked line writer and
// named loggers kept in a process-wide registry. The whole program logs
// through the root logger (TLogger::GetInstance()); a few classes keep a
// logger of their own that writes a file of its own.
#include <QDateTime>
#include <QString>

#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

struct QMetaObject;

// A severity. The eight levels live for the whole process; loggers and
// events refer to them and never own them.
class TLevel
{
public:
    TLevel(int value, const QString &name);

    static const TLevel *OFF();
    static const TLevel *Fatal();
    static const TLevel *Error();
    static const TLevel *Warn();
    static const TLevel *Info();
    static const TLevel *Debug();
    static const TLevel *Trace();
    static const TLevel *ALL();

    bool Equal(const TLevel *level) const { return level && level->FLevelValue == FLevelValue; }
    bool IsGreaterOrEqual(const TLevel *level) const { return FLevelValue >= level->FLevelValue; }
    int IntValue() const { return FLevelValue; }
    QString ToString() const { return FName; }

private:
    qint32 FLevelValue;
    QString FName;
};

class TLoggingEvent
{
public:
    TLoggingEvent(const TLevel *level, const QString &message,
                  const std::exception *exception = nullptr);

    const TLevel *Level() const { return FLevel; }
    const QString &Msg() const { return FMessage; }
    const QDateTime &StartTime() const { return FStartTime; }
    qint32 PID() const { return FPID; }
    void SetPID(qint32 pid) { FPID = pid; }
    void SetStartTime(const QDateTime &t) { FStartTime = t; }
    const std::exception *Exception() const { return FException; }

private:
    const TLevel *FLevel;
    QString FMessage;
    QDateTime FStartTime;
    const std::exception *FException;
    qint32 FPID = 0;
};

class ILoggingFormat
{
public:
    virtual ~ILoggingFormat() = default;
    virtual QString Format(const TLoggingEvent *event) = 0;
    virtual QString GetHeader() = 0;
    virtual QString GetFooter() = 0;
};

class TLoggingFormat : public ILoggingFormat
{
public:
    QString GetHeader() override { return {}; }
    QString GetFooter() override { return {}; }
};

// "<pid> yyyy-MM-dd HH:mm:ss <Level>: <message>"; the pid and its blank are
// left out when the event carries none.
class TNormalFileFormat : public TLoggingFormat
{
public:
    QString Format(const TLoggingEvent *event) override;
};

class IAppender
{
public:
    virtual ~IAppender() = default;
    virtual void Append(const TLoggingEvent *event) = 0;
    virtual QString GetName() const = 0;
    virtual void SetName(const QString &name) = 0;
    virtual void SetFormat(std::shared_ptr<ILoggingFormat> format) = 0;
    virtual std::shared_ptr<ILoggingFormat> GetFormat() const = 0;
};

class TAppender : public IAppender
{
public:
    void Append(const TLoggingEvent *event) override { DoAppend(event); }
    QString GetName() const override { return FName; }
    void SetName(const QString &name) override { FName = name; }
    void SetFormat(std::shared_ptr<ILoggingFormat> format) override { FFormat = std::move(format); }
    std::shared_ptr<ILoggingFormat> GetFormat() const override { return FFormat; }

protected:
    virtual void DoAppend(const TLoggingEvent *event) = 0;

    QString FName;
    std::shared_ptr<ILoggingFormat> FFormat;
};

// Appenders of one logger, in the order they were added.
class TAppendersCollection
{
public:
    void Add(const std::shared_ptr<IAppender> &appender);
    void Delete(const QString &name);
    void Clear() { FItems.clear(); }
    std::shared_ptr<IAppender> FindByName(const QString &name) const;
    std::shared_ptr<IAppender> GetAppender(int index) const { return FItems.at(size_t(index)); }
    std::shared_ptr<IAppender> Items(int index) const { return GetAppender(index); }
    int Count() const { return int(FItems.size()); }

private:
    std::vector<std::shared_ptr<IAppender>> FItems;
};

class TAbstractPrintWriter
{
public:
    virtual ~TAbstractPrintWriter() = default;
    void Print(const QString &text) { DoPrint(text); }
    void Println(const QString &text) { DoPrint(text + QStringLiteral("\r\n")); }

protected:
    virtual void DoPrint(const QString &text) = 0;
};

// Appends each text to its file at once: open, write, close under the
// writer's lock, so a crash loses no line logged before it. A failed write
// drops the pending texts; logging never raises.
class TQueuePrintWriter : public TAbstractPrintWriter
{
public:
    explicit TQueuePrintWriter(const QString &fileName) : FFilename(fileName) {}
    ~TQueuePrintWriter() override;
    void Flush();
    const QString &FileName() const { return FFilename; }

protected:
    void DoPrint(const QString &text) override;

private:
    void WriteQueue(); // caller holds the lock

    std::mutex FCriticalSection;
    std::deque<QString> FQueue;
    QString FFilename;
};

class TFileAppender : public TAppender
{
public:
    explicit TFileAppender(const QString &fileName) : FFilename(fileName) {}
    const QString &FileName() const { return FFilename; }

protected:
    void DoAppend(const TLoggingEvent *event) override;
    // Made on first use, so that a subclass's writer is the one made.
    virtual std::unique_ptr<TAbstractPrintWriter> CreatePrintWriter();

private:
    std::unique_ptr<TAbstractPrintWriter> FPrintWriter;
    std::once_flag FWriterOnce;
    QString FFilename;
};

class TLogger
{
public:
    explicit TLogger(const QString &name);
    ~TLogger();
    TLogger(const TLogger &) = delete;
    TLogger &operator=(const TLogger &) = delete;

    // The root logger, "ROOT".
    static TLogger *GetInstance();
    // The logger of a class, named after it.
    static TLogger *GetInstance(const QMetaObject *cls);
    // The registered logger of that name (case-insensitive), else a new one
    // writing "<log folder>/<name>-<yyyy-MM-dd>.log" ("<date>.log" for ROOT).
    static TLogger *GetInstance(const QString &name);

    void Fatal(const QString &message) { Log(TLevel::Fatal(), message); }
    void Error(const QString &message) { Log(TLevel::Error(), message); }
    void Warn(const QString &message) { Log(TLevel::Warn(), message); }
    void Info(const QString &message) { Log(TLevel::Info(), message); }
    void Debug(const QString &message) { Log(TLevel::Debug(), message); }
    void Trace(const QString &message) { Log(TLevel::Trace(), message); }
    void Log(const TLevel *level, const QString &message);
    void Log(const TLoggingEvent *event);

    const TLevel *GetLevel() const { return FLevel; }
    void SetLevel(const TLevel *level) { FLevel = level; }
    const QString &GetName() const { return FName; }
    void AddAppender(const std::shared_ptr<IAppender> &appender) { FAppenders.Add(appender); }
    void RemoveAppender(const QString &name) { FAppenders.Delete(name); }
    void RemoveAllAppenders() { FAppenders.Clear(); }
    std::shared_ptr<IAppender> GetAppender(const QString &name) const { return FAppenders.FindByName(name); }
    TAppendersCollection &GetAllAppenders() { return FAppenders; }

private:
    TAppendersCollection FAppenders;
    const TLevel *FLevel;
    QString FName;
};

// The root logger, as most units write to it.
inline TLogger *Log() { return TLogger::GetInstance(); }

// Process-wide settings; they apply to loggers and events made afterwards.
void SetLogDirectory(const QString &folder);
void SetDefaultLevel(const TLevel *level);
void SetProcessId(qint32 id);
QString GetLogDirectory();

// Frees every registered logger (flushing their writers) and resets the
// settings to their start values. Runs at process end; tests call it to
// start from a clean registry.
void FinalizeLogging();
