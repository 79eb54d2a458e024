#pragma once
// Instances of the program running at once share four small pieces of state
// through a shared-memory block guarded by a named lock: the running
// processes, whether a user is logged in, which project files are open where,
// and the ports of the local preview servers. The block holds the state as
// XML text (32768 bytes) followed by its byte count (4 bytes, little endian).
//
// An instance is identified by its process id (the "handle" of the XML). A
// second instance hands a path to the one that has it open through that
// instance's local socket, which only the same user can reach.
#include "UBrimServices.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;
class QSharedMemory;
class IUserInfoChange;
namespace brim::platform { class TTimedSystemLock; }
namespace pugi { class xml_node; }

// The size of the block and of its text area.
constexpr int MultiInstanceBlockSize = 32772;
constexpr int MultiInstanceTextSize = 32768;

class IInstanceService
{
public:
    virtual ~IInstanceService() = default;
};

class IUserService : public IInstanceService
{
public:
    virtual bool HasLogin() = 0;
    virtual void SetLogin(bool Login) = 0;
    virtual void RegisterUserNotification(IUserInfoChange *UserNotification) = 0;
};

class IProcessService : public IInstanceService
{
public:
    virtual void IncrementCount() = 0;
    virtual void DecrementCount() = 0;
    virtual bool IsNeedCleanTemp() = 0;
    virtual int GetProcessCount() = 0;
};

class IProjectService : public IInstanceService
{
public:
    virtual bool IsProjectOpened(const QString &Path) = 0;
    virtual void SetOpenProject(const QString &Path) = 0;
    virtual void SetCloseProject(const QString &Path) = 0;
    // True once the instance that has the project open confirmed it got the path.
    virtual bool OpenProjectByExternalInstance(const QString &Path) = 0;
};

class IWebService : public IInstanceService
{
public:
    virtual int GetAvailablePort() = 0;
    virtual void SetUsePort(int Port) = 0;
    virtual void ReleaseProt(int Port) = 0;
};

class IMultiInstanceService : public IServiceBase
{
public:
    virtual void RefreshServiceState() = 0;
    virtual int GetAvailablePort() = 0;
    virtual void SetUsePort(int Port) = 0;
    virtual void ReleaseProt(int Port) = 0;
    virtual bool IsProjectOpened(const QString &Path) = 0;
    virtual void SetOpenProject(const QString &Path) = 0;
    virtual void SetCloseProject(const QString &Path) = 0;
    virtual bool OpenProjectByExternalInstance(const QString &Path) = 0;
    virtual void IncrementProcessCount() = 0;
    virtual void DecrementProcessCount() = 0;
    virtual bool IsNeedCleanTemp() = 0;
    virtual int GetProcessCount() = 0;
    virtual bool GetUserLogin() = 0;
    virtual void SetUserLogin(bool Login) = 0;
    virtual void RegisterUserNotification(IUserInfoChange *UserNotification) = 0;
};

// What a service needs of the processes around it. The defaults work on
// process ids; tests replace them.
class TProcessTools
{
public:
    // True when the handle names a running instance of the scope: this
    // process, or a process that answers on its instance channel (a process
    // id reused by another program does not). False also on failure.
    static bool ValiateWindowHandle(qint64 Handle, const QString &AScope = QString());
    // This process's handle.
    static qint64 OwnHandle();
    // This process's main-window handle, 0 while it has no main window.
    static qint64 MainWindowHandle();
    static void SetMainWindowHandle(qint64 Handle);
    // Brings the instance forward and gives it the path; false when it
    // cannot be reached.
    static bool RestoreInstance(qint64 Handle, const QString &Path);

    static std::function<bool(qint64)> ValidateProc;
    static std::function<qint64()> OwnHandleProc;
    static std::function<bool(qint64, const QString &)> RestoreProc;
    static void ResetProcs();
};

class TBaseService
{
public:
    virtual ~TBaseService() = default;
    // The group of instances the service belongs to (see TMultiInstanceManager).
    QString Scope;
    std::function<void()> OnRequestLoad;
    std::function<void()> OnRequestSave;

    virtual void Refresh() {}
    virtual void LoadFromXml(const pugi::xml_node &Node) = 0;
    virtual void SaveToXml(pugi::xml_node Node) = 0;
    void RequestLoad()
    {
        if (OnRequestLoad)
            OnRequestLoad();
    }
    void RequestSave()
    {
        if (OnRequestSave)
            OnRequestSave();
    }
};

class TUserServiceImp : public TBaseService, public IUserService
{
public:
    TUserServiceImp();
    bool HasLogin() override { return FHasLogin; }
    void SetLogin(bool Login) override;
    void RegisterUserNotification(IUserInfoChange *UserNotification) override { FUserNotification = UserNotification; }
    void Refresh() override;
    void LoadFromXml(const pugi::xml_node &Node) override;
    void SaveToXml(pugi::xml_node Node) override;
    QString RandCode() const { return FRandCode; }

private:
    IUserInfoChange *FUserNotification = nullptr;
    bool FHasLogin = false;
    bool FConfigLogin = false;
    QString FRandCode;
    QString FConfigRandCode;
    bool FIsRefresh = false;
};

class TProcessServiceImp : public TBaseService, public IProcessService
{
public:
    struct TProcessEntry
    {
        qint64 Handle = 0;
    };
    void IncrementCount() override;
    void DecrementCount() override;
    bool IsNeedCleanTemp() override { return GetProcessCount() == 1; }
    int GetProcessCount() override;
    void LoadFromXml(const pugi::xml_node &Node) override;
    void SaveToXml(pugi::xml_node Node) override;
    int Count() const { return FCount; }

private:
    void RemoveDeadEntries();
    int FCount = 0;
    QList<TProcessEntry> FProcessList;
};

class TProjectServiceImp : public TBaseService, public IProjectService
{
public:
    struct TProjectEntry
    {
        QString Path;
        qint64 Handle = 0;
    };
    bool IsProjectOpened(const QString &Path) override;
    void SetOpenProject(const QString &Path) override;
    void SetCloseProject(const QString &Path) override;
    bool OpenProjectByExternalInstance(const QString &Path) override;
    void LoadFromXml(const pugi::xml_node &Node) override;
    void SaveToXml(pugi::xml_node Node) override;
    const QList<TProjectEntry> &Entries() const { return FProjectList; }

private:
    int IndexOf(const QString &Path) const;
    QList<TProjectEntry> FProjectList;
};

class TWebServiceImp : public TBaseService, public IWebService
{
public:
    int GetAvailablePort() override;
    void SetUsePort(int Port) override;
    void ReleaseProt(int Port) override;
    void LoadFromXml(const pugi::xml_node &Node) override;
    void SaveToXml(pugi::xml_node Node) override;
    // Ports that fail it are passed over as well: other sessions and other
    // programs of the machine hold ports this list does not know of. Null:
    // every port is free.
    std::function<bool(int)> IsPortFree;

private:
    QList<int> FWebPortList;
};

class TMultiInstanceManager : public IMultiInstanceService
{
public:
    // AScope tells apart independent groups of instances of one user: the
    // run's session or "BRIMLAKE_INSTANCE_SCOPE" (InstanceScope).
    explicit TMultiInstanceManager(const QString &AScope = QString());
    ~TMultiInstanceManager() override;

    void CheckService();
    void LoadState();
    void SaveState();

    bool Enable() const { return FEnable; }
    void SetEnable(bool Value) { FEnable = Value; }
    IWebService *WebService() const { return FWebService.get(); }
    IUserService *UserService() const { return FUserService.get(); }
    IProjectService *ProjectService() const { return FProjectService.get(); }
    IProcessService *ProcessService() const { return FProcessService.get(); }
    void SetPortCheck(std::function<bool(int)> AIsPortFree) { FWebService->IsPortFree = std::move(AIsPortFree); }

    // IMultiInstanceService
    void RefreshServiceState() override { CheckService(); }
    int GetAvailablePort() override { return FWebService->GetAvailablePort(); }
    void SetUsePort(int Port) override { FWebService->SetUsePort(Port); }
    void ReleaseProt(int Port) override { FWebService->ReleaseProt(Port); }
    bool IsProjectOpened(const QString &Path) override { return FProjectService->IsProjectOpened(Path); }
    void SetOpenProject(const QString &Path) override { FProjectService->SetOpenProject(Path); }
    void SetCloseProject(const QString &Path) override { FProjectService->SetCloseProject(Path); }
    bool OpenProjectByExternalInstance(const QString &Path) override
    {
        return FProjectService->OpenProjectByExternalInstance(Path);
    }
    void IncrementProcessCount() override { FProcessService->IncrementCount(); }
    void DecrementProcessCount() override { FProcessService->DecrementCount(); }
    bool IsNeedCleanTemp() override { return FProcessService->IsNeedCleanTemp(); }
    int GetProcessCount() override { return FProcessService->GetProcessCount(); }
    bool GetUserLogin() override { return FUserService->HasLogin(); }
    void SetUserLogin(bool Login) override { FUserService->SetLogin(Login); }
    void RegisterUserNotification(IUserInfoChange *UserNotification) override
    {
        FUserService->RegisterUserNotification(UserNotification);
    }

    // The raw text of the block (tests and diagnostics); empty when unreadable.
    QByteArray ReadBlockText();
    // Replaces the text of the block (diagnostics and tests); false when it
    // does not fit or the block is unavailable.
    bool WriteBlockText(const QByteArray &AText);
    bool IsBlockAttached() const;
    int BlockSize() const;
    static QString BlockKey(const QString &AScope);
    static QString MutexKey(const QString &AScope);
    QString Scope() const { return FScope; }
    // How long a read or write of the block waits for the lock before it is
    // skipped (2000 ms; tests shorten it).
    static int LockTimeoutMs();
    static void SetLockTimeoutMs(int AValue);

private:
    bool Lock();
    void Unlock();

    QString FScope;
    std::shared_ptr<TProjectServiceImp> FProjectService;
    std::shared_ptr<TWebServiceImp> FWebService;
    std::shared_ptr<TProcessServiceImp> FProcessService;
    std::shared_ptr<TUserServiceImp> FUserService;
    bool FEnable = true;
    std::unique_ptr<QSharedMemory> FMemory;
    std::unique_ptr<brim::platform::TTimedSystemLock> FGlobalMutexHandle;
};

// The process's manager: made by CreateMultiInstanceManager at start-up,
// freed by FreeMultiInstanceManager at exit; null outside that time.
TMultiInstanceManager *MultiInstanceManager();
TMultiInstanceManager *CreateMultiInstanceManager(const QString &AScope = QString());
void FreeMultiInstanceManager();
// Instances belong to the login session they run in: the scope of a run is
// made from its runtime folder and its display, so that sessions of one user
// (other displays, other runtime folders) count, sign in and open projects
// apart. "BRIMLAKE_INSTANCE_SCOPE" names a scope of its own instead.
QString InstanceScope();
// The scope of a session with that runtime folder and display; empty when
// both are empty.
QString SessionScope(const QString &ARuntimeDir, const QString &ADisplay);

// The local socket on which an instance receives paths from other instances.
// Only the same user can connect; a message is a 4-byte little-endian length
// and that many bytes of UTF-8; the receiver answers one byte.
class TInstanceChannel : public QObject
{
    Q_OBJECT
public:
    explicit TInstanceChannel(const QString &AScope, QObject *AParent = nullptr);
    ~TInstanceChannel() override;

    // Listens under this instance's name; false when that fails.
    bool Listen(qint64 AHandle);
    bool IsListening() const;
    static QString ServerName(const QString &AScope, qint64 AHandle);
    // Hands APath to the instance; true once it acknowledged.
    static bool SendPath(const QString &AScope, qint64 AHandle, const QString &APath);

    std::function<void(const QString &)> OnPathReceived;

private:
    void AcceptConnection();
    QString FScope;
    QLocalServer *FServer = nullptr;
};
