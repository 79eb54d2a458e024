/*
 * Keeps a small shared state in step between the running instances of one user and scope, and
 * passes project paths from one to another. Four services hold the state in memory; their changing
 * methods request a save, and the manager then takes the timed lock and writes all four sections
 * to the shared block as one XML text. A load goes the other way and replaces the services'
 * copies, while login changes take effect only in the later Refresh that CheckService runs.
 * Process ids in the state are checked through each instance's local socket, so entries of ended
 * instances drop out. That socket also carries the paths, and its name, the block's and the lock's
 * are built from user id and scope, which must agree between instances.
 */
#include "UMultiInstanceService.h"

#include "UBrimLoggers.h"
#include "libs/vxlib/USysUtils.h"
#include "resources/UAppUtils.h"
#include "resources/UGlobalTypes.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSystemUtils.h"
#include "platform/PlatformSystemLock.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QRegularExpression>
#include <QSharedMemory>
#include <QTimer>
#include <QtEndian>

#include <pugixml.hpp>

#include <cerrno>
#include <csignal>
#include <limits>
#include <unistd.h>

namespace {

const QString BlockName = QStringLiteral("A53A0424-7B88-43A4-BF68-FC3D3F78210F");
const QString MutexName = QStringLiteral("Brimlake-multi-F44386C5-6288-4264-9A42-AA176AFC816E");
const QString LastInstanceFile = QStringLiteral("0C06D5D4-4A09-45A8-8ADD-6DF5D4DB9226.msg");

// Searched in this order; 6568 and 6569 twice, 6485 in place of 6585.
const int PortTable[40] = {6568, 6569, 6560, 6561, 6562, 6563, 6564, 6565, 6567, 6568, 6569, 6570, 6572, 6573,
                           6574, 6575, 6576, 6577, 6578, 6579, 6580, 6581, 6582, 6583, 6584, 6485, 6586, 6587,
                           6588, 6589, 6590, 6591, 6592, 6593, 6594, 6595, 6596, 6597, 6598, 6599};
// Returned without a look at the port list or at IsPortFree, so a caller can get it even while it
// is in use.
const int PortWhenAllTaken = 8456;

// Recorded as the owner of each project opened here. An entry saved while this is 0 is skipped by
// the next load and pruned by IsProjectOpened.
qint64 g_MainWindowHandle = 0;
TMultiInstanceManager *g_Manager = nullptr;
// Shared by all managers of the process and read at each Lock call, so a change applies from the
// next load or save on.
int g_LockTimeoutMs = 2000;

// A process of this user with that id which listens on the instance channel
// of the scope. A process of another user, or one of ours that is no
// instance (the id was reused after the instance ended), does not count.
bool InstanceAlive(qint64 pid, const QString &scope)
{
    // To kill, 0 and negative ids mean process groups, so they must be refused here. The upper
    // bound keeps the cast to pid_t from turning a large stored number into some other process's
    // id.
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    // Signal 0 delivers nothing and only tests that the process exists and may be signalled, which
    // spares ended ids the socket attempt.
    if (::kill(pid_t(pid), 0) != 0)
        return false;
    QLocalSocket probe;
    probe.connectToServer(TInstanceChannel::ServerName(scope, pid));
    // A listening channel accepts at once; a missing one fails at once.
    const bool answers = probe.waitForConnected(1000);
    // The probe sends no bytes, so on the other side no message is parsed and the disconnect frees
    // the socket.
    probe.abort();
    return answers;
}

// Joins base, user id and scope: "brimlake-instance", user 1000 and scope "s1" give
// "brimlake-instance-1000-s1". An empty scope adds no trailing dash.
QString UserKey(const QString &base, const QString &scope)
{
    QString key = base + QLatin1Char('-') + QString::number(::getuid());
    if (!scope.isEmpty())
        key += QLatin1Char('-') + scope;
    return key;
}

} // namespace

// ---------------------------------------------------------------- process tools

std::function<bool(qint64)> TProcessTools::ValidateProc;
std::function<qint64()> TProcessTools::OwnHandleProc;
std::function<bool(qint64, const QString &)> TProcessTools::RestoreProc;

// The replacement function comes first and is not told the scope. This process's own handle is
// accepted without a probe, because its channel may not be listening yet; otherwise the save in
// IncrementCount would prune the entry just added.
bool TProcessTools::ValiateWindowHandle(qint64 Handle, const QString &AScope)
{
    try {
        if (ValidateProc)
            return ValidateProc(Handle);
        if (Handle != 0 && Handle == OwnHandle())
            return true;
        return InstanceAlive(Handle, AScope);
    } catch (...) {
        return false;
    }
}

qint64 TProcessTools::OwnHandle()
{
    return OwnHandleProc ? OwnHandleProc() : qint64(::getpid());
}

qint64 TProcessTools::MainWindowHandle() { return g_MainWindowHandle; }

void TProcessTools::SetMainWindowHandle(qint64 Handle) { g_MainWindowHandle = Handle; }

// The scope has to be the one the target listens under. It comes from the live manager, or from
// the environment while there is none.
bool TProcessTools::RestoreInstance(qint64 Handle, const QString &Path)
{
    if (RestoreProc)
        return RestoreProc(Handle, Path);
    const QString scope = g_Manager ? g_Manager->Scope() : InstanceScope();
    return TInstanceChannel::SendPath(scope, Handle, Path);
}

void TProcessTools::ResetProcs()
{
    ValidateProc = nullptr;
    OwnHandleProc = nullptr;
    RestoreProc = nullptr;
}

// ---------------------------------------------------------------- user service

TUserServiceImp::TUserServiceImp() : FRandCode(RandomString(10)) {}

// Each login or logout made here gets a new code. Other instances find in Refresh that the stored
// code differs from theirs and reload their user data.
void TUserServiceImp::SetLogin(bool Login)
{
    FHasLogin = Login;
    if (FIsRefresh) {
        // The reload another instance asked for: keep its code.
        FRandCode = FConfigRandCode;
        FIsRefresh = false;
    } else {
        FRandCode = NewRandomString(FRandCode, 10);
    }
    RequestSave();
}

// Applies what the last load left in the FConfig fields. A stored logout clears the login at once,
// but a stored login does not set it: that is left to the listener, which calls SetLogin. With own
// code "A" and stored code "B", the listener is told once and "B" becomes the own code.
void TUserServiceImp::Refresh()
{
    if (!FConfigLogin)
        FHasLogin = false;
    FIsRefresh = false;
    // An empty stored code means no user section with a code has been loaded, so there is nothing
    // to compare.
    if (!FConfigRandCode.isEmpty() && FConfigRandCode != FRandCode) {
        // Must be set before the listener is called. A SetLogin made from there then keeps the
        // stored code; a new code would make the other instances reload in turn, and they would
        // set off this one again.
        FIsRefresh = true;
        if (FUserNotification)
            FUserNotification->UserInfoChanged();
        // Taken over even without a listener, so that the next Refresh with the same stored code
        // stays quiet.
        FRandCode = FConfigRandCode;
        TLogger::GetInstance()->Debug(QStringLiteral("TMultiInstanceManager call ReloadUserInfo."));
    }
}

// Fills only the FConfig fields, so a load made for another reason, such as the one in
// GetAvailablePort, does not change the login state until Refresh runs.
void TUserServiceImp::LoadFromXml(const pugi::xml_node &Node)
{
    FConfigLogin = ReadAttrBool(Node, QStringLiteral("hasLogin"), false);
    FConfigRandCode = ReadAttrStr(Node, QStringLiteral("rand"));
}

void TUserServiceImp::SaveToXml(pugi::xml_node Node)
{
    WriteAttrBool(Node, QStringLiteral("hasLogin"), FHasLogin);
    WriteAttrStr(Node, QStringLiteral("rand"), FRandCode);
}

// ---------------------------------------------------------------- process service

void TProcessServiceImp::IncrementCount()
{
    const qint64 own = TProcessTools::OwnHandle();
    bool found = false;
    for (const TProcessEntry &e : FProcessList)
        found = found || e.Handle == own;
    // A repeated call neither adds a second entry nor raises the count, but it still saves.
    if (!found) {
        FProcessList.append(TProcessEntry{own});
        ++FCount;
    }
    RequestSave();
}

void TProcessServiceImp::DecrementCount()
{
    const qint64 own = TProcessTools::OwnHandle();
    for (int i = 0; i < FProcessList.size(); ++i) {
        if (FProcessList[i].Handle == own) {
            FProcessList.removeAt(i);
            --FCount;
            // IncrementCount adds a handle once at most, so the first match is the only one to
            // remove.
            break;
        }
    }
    RequestSave();
}

void TProcessServiceImp::RemoveDeadEntries()
{
    // Runs backwards so that removing an entry does not shift those still to be checked.
    for (int i = int(FProcessList.size()) - 1; i >= 0; --i)
        if (!TProcessTools::ValiateWindowHandle(FProcessList[i].Handle, Scope))
            FProcessList.removeAt(i);
}

// Counts the live entries of the list in memory, not FCount. It does not load first, so instances
// that started since the last load are not seen.
int TProcessServiceImp::GetProcessCount()
{
    RemoveDeadEntries();
    return int(FProcessList.size());
}

// Replaces the whole list, including an own entry that was not saved yet. Entries are taken
// unchecked; one with handle 0 goes at the next pruning.
void TProcessServiceImp::LoadFromXml(const pugi::xml_node &Node)
{
    FProcessList.clear();
    FCount = ReadAttrInt(Node, QStringLiteral("count"), 0);
    for (pugi::xml_node child = Node.first_child(); child; child = child.next_sibling())
        FProcessList.append(TProcessEntry{qint64(ReadAttrInt64(child, QStringLiteral("handle"), 0))});
}

void TProcessServiceImp::SaveToXml(pugi::xml_node Node)
{
    // Pruning before writing lets any instance's save clear out entries of instances that ended
    // without DecrementCount.
    RemoveDeadEntries();
    ClearXmlNode(Node);
    WriteAttrInt(Node, QStringLiteral("count"), FCount);
    for (const TProcessEntry &e : FProcessList)
        WriteAttrStr(Node.append_child("process"), QStringLiteral("handle"), QString::number(quint64(e.Handle)));
}

// ---------------------------------------------------------------- project service

namespace {

// One file under any of its names (a link, "..", a relative path). Names that
// differ in case only are different files on this system.
QString ProjectFileKey(const QString &APath)
{
    const QFileInfo fi(APath);
    // The canonical path is empty for a file that does not exist. The cleaned absolute path then
    // stands in, so "/a/b/../p" still matches "/a/p", though links are not resolved.
    const QString canonical = fi.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(fi.absoluteFilePath()) : canonical;
}

} // namespace

// Compares resolved keys, not the stored text, and so asks the file system about each entry on
// every call.
int TProjectServiceImp::IndexOf(const QString &Path) const
{
    const QString key = ProjectFileKey(Path);
    for (int i = 0; i < FProjectList.size(); ++i)
        if (ProjectFileKey(FProjectList[i].Path) == key)
            return i;
    return -1;
}

// Prunes ended owners first, so a project left behind by a crashed instance does not count as
// open. The pruning stays in memory until the next save.
bool TProjectServiceImp::IsProjectOpened(const QString &Path)
{
    for (int i = int(FProjectList.size()) - 1; i >= 0; --i) {
        const qint64 h = FProjectList[i].Handle;
        if (h == 0 || !TProcessTools::ValiateWindowHandle(h, Scope))
            FProjectList.removeAt(i);
    }
    const int index = IndexOf(Path);
    const qint64 mainWindow = TProcessTools::MainWindowHandle();
    // A project open in this very window does not count: with main window 500, an entry of handle
    // 500 gives false and one of 612 gives true. Without a main window, any live entry counts.
    if (mainWindow != 0)
        return index >= 0 && FProjectList[index].Handle != mainWindow;
    return index >= 0;
}

// Removing the old entry first keeps one entry per file and makes this process its owner, with the
// path spelled as given here.
void TProjectServiceImp::SetOpenProject(const QString &Path)
{
    const int index = IndexOf(Path);
    if (index >= 0)
        FProjectList.removeAt(index);
    FProjectList.append(TProjectEntry{Path, TProcessTools::MainWindowHandle()});
    RequestSave();
}

void TProjectServiceImp::SetCloseProject(const QString &Path)
{
    const int index = IndexOf(Path);
    if (index < 0)
        return;
    FProjectList.removeAt(index);
    RequestSave();
}

// Passes on the path as the owner recorded it, not the caller's spelling. Nothing is pruned here;
// if the owner has ended, the send fails and the result is false.
bool TProjectServiceImp::OpenProjectByExternalInstance(const QString &Path)
{
    const int index = IndexOf(Path);
    return index >= 0 && TProcessTools::RestoreInstance(FProjectList[index].Handle, FProjectList[index].Path);
}

void TProjectServiceImp::LoadFromXml(const pugi::xml_node &Node)
{
    FProjectList.clear();
    for (pugi::xml_node child = Node.first_child(); child; child = child.next_sibling()) {
        TProjectEntry e;
        e.Path = URLDecode(ReadAttrStr(child, QStringLiteral("path")));
        e.Handle = ReadAttrInt64(child, QStringLiteral("handle"), 0);
        if (!e.Path.isEmpty() && e.Handle != 0)
            FProjectList.append(e);
    }
}

// Only appends, which relies on SaveState passing a fresh node. The path encoding must stay the
// counterpart of the URLDecode in LoadFromXml.
void TProjectServiceImp::SaveToXml(pugi::xml_node Node)
{
    for (const TProjectEntry &e : FProjectList) {
        pugi::xml_node child = Node.append_child("project");
        WriteAttrStr(child, QStringLiteral("path"), URLEncode(e.Path));
        WriteAttrStr(child, QStringLiteral("handle"), QString::number(e.Handle));
    }
}

// ---------------------------------------------------------------- web service

int TWebServiceImp::GetAvailablePort()
{
    // Loads first so that ports recorded by other instances are passed over. With 6568 and 6569
    // recorded, 6560 is the next candidate. The port found is not reserved: the caller has to
    // record it with SetUsePort.
    RequestLoad();
    for (int port : PortTable)
        if (!FWebPortList.contains(port) && (!IsPortFree || IsPortFree(port)))
            return port;
    return PortWhenAllTaken;
}

void TWebServiceImp::SetUsePort(int Port)
{
    // Keeping each port once lets the single removeOne in ReleaseProt free it completely.
    if (FWebPortList.contains(Port))
        return;
    FWebPortList.append(Port);
    RequestSave();
}

void TWebServiceImp::ReleaseProt(int Port)
{
    if (!FWebPortList.removeOne(Port))
        return;
    RequestSave();
}

void TWebServiceImp::LoadFromXml(const pugi::xml_node &Node)
{
    FWebPortList.clear();
    for (pugi::xml_node child = Node.first_child(); child; child = child.next_sibling())
        FWebPortList.append(ReadAttrInt(child, QStringLiteral("port"), 0));
}

void TWebServiceImp::SaveToXml(pugi::xml_node Node)
{
    for (int port : FWebPortList)
        WriteAttrInt(Node.append_child("web"), QStringLiteral("port"), port);
}

// ---------------------------------------------------------------- manager

QString TMultiInstanceManager::BlockKey(const QString &AScope) { return UserKey(BlockName, AScope); }

QString TMultiInstanceManager::MutexKey(const QString &AScope) { return UserKey(MutexName, AScope); }

TMultiInstanceManager::TMultiInstanceManager(const QString &AScope) : FScope(AScope)
{
    FWebService = std::make_shared<TWebServiceImp>();
    FUserService = std::make_shared<TUserServiceImp>();
    FProjectService = std::make_shared<TProjectServiceImp>();
    FProcessService = std::make_shared<TProcessServiceImp>();
    // The hooks hold a bare pointer to the manager, so a service must not request a load or save
    // after the manager is gone.
    for (TBaseService *s : std::initializer_list<TBaseService *>{FWebService.get(), FUserService.get(),
                                                                   FProjectService.get(), FProcessService.get()}) {
        s->Scope = FScope;
        s->OnRequestLoad = [this] { LoadState(); };
        s->OnRequestSave = [this] { SaveState(); };
    }
    // Tries to join an existing block, then to create one, then to join again, in case another
    // instance created it between the first two attempts. If all fail, the manager still works,
    // but with state of its own only.
    FMemory = std::make_unique<QSharedMemory>(BlockKey(FScope));
    // The block is made with owner-only access; a fresh one reads as empty.
    if (!FMemory->attach() && !FMemory->create(MultiInstanceBlockSize) && !FMemory->attach())
        TLogger::GetInstance()->Warn(QStringLiteral("Shared instance state unavailable: ") + FMemory->errorString());
    if (FMemory->isAttached() && FMemory->size() < MultiInstanceBlockSize)
        FMemory->detach(); // somebody else's block under our name: leave it alone
    // Loading before registering means that whoever gets the service finds the stored state
    // already in place.
    LoadState();
    TBrimServices::RegisterService(this);
}

TMultiInstanceManager::~TMultiInstanceManager()
{
    TBrimServices::UnRegisterService(this);
    // Has to come before the detach, after which nothing can be written.
    SaveState();
    if (FMemory && FMemory->isAttached())
        FMemory->detach();
    try {
        // This process's own handle always passes as alive by default, so the count reaches 0 only
        // if DecrementCount ran before. The file therefore goes with the last instance that signed
        // off.
        if (FProcessService->GetProcessCount() == 0) {
            const QString file = GetConfigDir() + QLatin1Char('/') + LastInstanceFile;
            if (QFile::exists(file))
                QFile::remove(file);
        }
    } catch (...) {
    }
    FGlobalMutexHandle.reset();
}

int TMultiInstanceManager::LockTimeoutMs() { return g_LockTimeoutMs; }

void TMultiInstanceManager::SetLockTimeoutMs(int AValue) { g_LockTimeoutMs = AValue; }

// False means the lock was not obtained, so LoadState and SaveState return without calling Unlock.
bool TMultiInstanceManager::Lock()
{
    // A holder that hangs costs the others one skipped read or write, never
    // their window; one that ended leaves nothing taken.
    if (!FGlobalMutexHandle)
        FGlobalMutexHandle = std::make_unique<brim::platform::TTimedSystemLock>(MutexKey(FScope));
    return FGlobalMutexHandle->Acquire(g_LockTimeoutMs);
}

void TMultiInstanceManager::Unlock()
{
    if (FGlobalMutexHandle)
        FGlobalMutexHandle->Release();
}

// Takes no lock itself; LoadState holds it around the call.
QByteArray TMultiInstanceManager::ReadBlockText()
{
    if (!FMemory || !FMemory->isAttached())
        return {};
    const char *data = static_cast<const char *>(FMemory->constData());
    // The count sits right behind the text area, at offset 32768. A fresh block is zero-filled and
    // gives 0; that, a negative count or one above 32768 reads as empty, so no read leaves the
    // text area.
    const qint32 count = qFromLittleEndian<qint32>(data + MultiInstanceTextSize);
    if (count <= 0 || count > MultiInstanceTextSize)
        return {};
    return QByteArray(data, count);
}

bool TMultiInstanceManager::WriteBlockText(const QByteArray &AText)
{
    if (!FMemory || !FMemory->isAttached() || AText.size() > MultiInstanceTextSize)
        return false;
    char *data = static_cast<char *>(FMemory->data());
    memcpy(data, AText.constData(), size_t(AText.size()));
    // Shorter text leaves the tail of the earlier one in place; the count is what keeps readers
    // from seeing it.
    qToLittleEndian<qint32>(qint32(AText.size()), data + MultiInstanceTextSize);
    return true;
}

bool TMultiInstanceManager::IsBlockAttached() const { return FMemory && FMemory->isAttached(); }

int TMultiInstanceManager::BlockSize() const { return FMemory && FMemory->isAttached() ? int(FMemory->size()) : 0; }

// Skipped without notice when sharing is disabled or the lock times out; the services then keep
// what they have. A section that is absent from the text likewise leaves its service untouched.
void TMultiInstanceManager::LoadState()
{
    if (!FEnable || !Lock())
        return;
    try {
        const QByteArray text = ReadBlockText();
        if (!text.isEmpty()) {
            pugi::xml_document doc;
            if (LoadXmlDocument(doc, text)) {
                pugi::xml_node root = doc.child("Brimlake");
                // These names must match the ones SaveState writes.
                const std::pair<const char *, TBaseService *> sections[] = {{"multiProcess", FProcessService.get()},
                                                                            {"user", FUserService.get()},
                                                                            {"projects", FProjectService.get()},
                                                                            {"webs", FWebService.get()}};
                for (const auto &[name, service] : sections)
                    if (pugi::xml_node node = root.child(name))
                        service->LoadFromXml(node);
            }
        }
    } catch (...) {
        // A damaged block leaves the services as they were.
    }
    // Reached after failures too, because the handler above swallows them. A return inside the
    // block would leave the lock held.
    Unlock();
}

// Writes all four sections from memory, whichever service asked for it. The services' SaveToXml
// methods run under the lock and must not request a load or save themselves.
void TMultiInstanceManager::SaveState()
{
    if (!FEnable || !Lock())
        return;
    try {
        pugi::xml_document doc;
        pugi::xml_node root = doc.append_child("Brimlake");
        FProcessService->SaveToXml(root.append_child("multiProcess"));
        FUserService->SaveToXml(root.append_child("user"));
        FProjectService->SaveToXml(root.append_child("projects"));
        FWebService->SaveToXml(root.append_child("webs"));
        // The declaration is cut off up to its line break. Without a line break indexOf gives -1,
        // so 0 bytes are removed and the text stays whole.
        QByteArray text = SaveXmlDocument(doc);
        // The block holds no XML declaration.
        if (text.startsWith("<?xml"))
            text.remove(0, text.indexOf('\n') + 1);
        // The writer never writes past the text area: too large a state is
        // not written at all.
        if (text.size() > MultiInstanceTextSize)
            TLogger::GetInstance()->Warn(QStringLiteral("Shared instance state too large; not written."));
        else
            WriteBlockText(text);
    } catch (...) {
    }
    Unlock();
}

// LoadState has released the lock before the Refresh calls start, so a listener told of a user
// change can call SetLogin, which saves under the lock again. Only the user service overrides
// Refresh; the other calls do nothing.
void TMultiInstanceManager::CheckService()
{
    if (!FUserService || !FProjectService || !FProcessService || !FWebService)
        return;
    try {
        LoadState();
        FUserService->Refresh();
        FProjectService->Refresh();
        FProcessService->Refresh();
        FWebService->Refresh();
    } catch (const EBrimError &e) {
        TLogger::GetInstance()->Error(QStringLiteral("call TMultiInstanceManager.CheckService function error.") +
                                      e.Message());
        TBrimLogger::Submit(QStringLiteral("TMultiInstanceManager.CheckService"), e.Message());
    } catch (const std::exception &e) {
        TLogger::GetInstance()->Error(QStringLiteral("call TMultiInstanceManager.CheckService function error.") +
                                      QString::fromUtf8(e.what()));
        TBrimLogger::Submit(QStringLiteral("TMultiInstanceManager.CheckService"));
    }
}

TMultiInstanceManager *MultiInstanceManager() { return g_Manager; }

// While a manager exists, a further call returns it and ignores AScope.
TMultiInstanceManager *CreateMultiInstanceManager(const QString &AScope)
{
    if (!g_Manager)
        g_Manager = new TMultiInstanceManager(AScope);
    return g_Manager;
}

void FreeMultiInstanceManager()
{
    delete g_Manager;
    g_Manager = nullptr;
}

QString SessionScope(const QString &ARuntimeDir, const QString &ADisplay)
{
    QString runtime = ARuntimeDir;
    if (!runtime.isEmpty()) {
        // Resolving links gives a folder the same scope under each of its names. A folder that
        // does not exist keeps the text it came with.
        const QString canonical = QFileInfo(runtime).canonicalFilePath();
        if (!canonical.isEmpty())
            runtime = canonical;
    }
    // ":0" and ":0.0" name one display.
    QString display = ADisplay.trimmed();
    // Cuts only a trailing screen number: "host:10.2" becomes "host:10", while "wayland-0" does
    // not match and stays as it is.
    static const QRegularExpression screen(QStringLiteral("^([^:]*:\\d+)\\.\\d+$"));
    const QRegularExpressionMatch m = screen.match(display);
    if (m.hasMatch())
        display = m.captured(1);
    if (runtime.isEmpty() && display.isEmpty())
        return {};
    // The null character keeps the two parts apart; without it "ab" with "c" and "a" with "bc"
    // would give the same scope.
    const QByteArray digest = QCryptographicHash::hash((runtime + QChar(0) + display).toUtf8(), QCryptographicHash::Sha256);
    // 16 hex digits after the "s" make 17 characters, short and plain enough for the key and
    // socket names.
    return QStringLiteral("s") + QString::fromLatin1(digest.toHex().left(16));
}

QString InstanceScope()
{
    // Only letters and digits reach the key names.
    QString scope;
    // A value of "my-scope_1" becomes "myscope1". One with no usable character counts as not set,
    // and the session decides.
    for (QChar c : qEnvironmentVariable("BRIMLAKE_INSTANCE_SCOPE"))
        if (c.isLetterOrNumber() && c.unicode() < 128)
            scope += c;
    if (!scope.isEmpty())
        return scope.left(32);
    // The Wayland display wins when both are set, as they commonly are in a Wayland session that
    // also runs X programs.
    const QString display = qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? qEnvironmentVariable("DISPLAY")
                                                                           : qEnvironmentVariable("WAYLAND_DISPLAY");
    return SessionScope(qEnvironmentVariable("XDG_RUNTIME_DIR"), display);
}

// ---------------------------------------------------------------- channel

TInstanceChannel::TInstanceChannel(const QString &AScope, QObject *AParent) : QObject(AParent), FScope(AScope) {}

TInstanceChannel::~TInstanceChannel()
{
    if (FServer)
        FServer->close();
}

// The one place that builds the name. Listener, liveness probe and sender all use it, so a change
// here reaches all three.
QString TInstanceChannel::ServerName(const QString &AScope, qint64 AHandle)
{
    return UserKey(QStringLiteral("brimlake-instance"), AScope) + QLatin1Char('-') + QString::number(AHandle);
}

// A second call replaces the earlier server. After a failure the server object remains but does
// not listen, so IsListening gives false.
bool TInstanceChannel::Listen(qint64 AHandle)
{
    delete FServer;
    FServer = new QLocalServer(this);
    // Takes effect only when set before listen, which creates the socket.
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = ServerName(FScope, AHandle);
    QLocalServer::removeServer(name); // a socket file left by an ended process of this id
    if (!FServer->listen(name)) {
        TLogger::GetInstance()->Warn(QStringLiteral("Instance channel not available: ") + FServer->errorString());
        return false;
    }
    connect(FServer, &QLocalServer::newConnection, this, &TInstanceChannel::AcceptConnection);
    return true;
}

bool TInstanceChannel::IsListening() const { return FServer && FServer->isListening(); }

void TInstanceChannel::AcceptConnection()
{
    while (QLocalSocket *socket = FServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Peeking leaves the length in the buffer, so the handler can start over each time
            // more bytes arrive. For a 10-byte path, a signal with 6 bytes present returns, and
            // one with 14 reads the message.
            const QByteArray head = socket->peek(4);
            if (head.size() < 4)
                return;
            // A length of 0 is accepted and passes an empty path to OnPathReceived.
            const qint32 length = qFromLittleEndian<qint32>(head.constData());
            // A path, nothing more: refuse anything larger than a path can be.
            if (length < 0 || length > 64 * 1024) {
                socket->abort();
                return;
            }
            if (socket->bytesAvailable() < 4 + length)
                return;
            socket->read(4);
            const QString path = QString::fromUtf8(socket->read(length));
            // Answers before the path is handled, so the sender learns that it arrived, not that
            // it was opened.
            socket->write("1");
            socket->flush();
            QPointer<TInstanceChannel> self(this);
            // Runs the receiver from the event loop once this handler has returned, so slow work
            // there does not delay the answer.
            QTimer::singleShot(0, this, [self, path] {
                if (self && self->OnPathReceived)
                    self->OnPathReceived(path);
            });
        });
    }
}

// Blocks the caller, for up to about 11 seconds if each wait runs to its limit: 3 to connect, 3 to
// write, 5 for the answer.
bool TInstanceChannel::SendPath(const QString &AScope, qint64 AHandle, const QString &APath)
{
    QLocalSocket socket;
    socket.connectToServer(ServerName(AScope, AHandle));
    if (!socket.waitForConnected(3000))
        return false;
    const QByteArray bytes = APath.toUtf8();
    char head[4];
    qToLittleEndian<qint32>(qint32(bytes.size()), head);
    socket.write(head, 4);
    socket.write(bytes);
    if (!socket.waitForBytesWritten(3000))
        return false;
    // A timeout, a closed connection or any byte other than "1" counts as not delivered.
    const bool acknowledged = socket.waitForReadyRead(5000) && socket.read(1) == "1";
    socket.disconnectFromServer();
    return acknowledged;
}
