/*
 * Keeps one project open: it reads the container file into a memory copy, opens a document on that
 * copy, builds the displays over the document and later writes the document back to disk. Opening
 * and creating clear the former project first and turn notifications and backups on last, so
 * loading does not count as a change. Saving either updates the memory copy and replaces the file
 * with it, or writes a new container and reads it back. A file stamp plus the memory copy or a
 * digest reveals changes by other programs. The worker status keeps operations apart.
 */
#include "UProjectManager.h"

#include "UBackupManager.h"
#include "UBrimDocumentCompatibile.h"
#include "UBrimProjectFile.h"
#include "UHistoryProjectManager.h"
#include "UProjectFragment.h"
#include "UProjectManagerFactory.h"
#include "UProjectMessages.h"
#include "UProjectTeamLocks.h"
#include "resources/UAppUtils.h"
#include "talvik/TalvikLogger.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QScopeGuard>
#include <algorithm>
#include <cerrno>
#include <functional>
#include <pugixml.hpp>
#include <sys/stat.h>

namespace {

// Only the last extension is cut: "/work/Shop.v2.bl" gives "Shop.v2". Spaces at the ends go too,
// so the result can serve as a project title.
QString BaseNameOf(const QString &APath) { return QFileInfo(APath).completeBaseName().trimmed(); }

// The holder is a function-local static, so it exists from the first call, whatever the order in
// which other static objects are built. Until RegisterTeamFilePathMaker has run it is unset, which
// is why the callers here test it before calling it.
TTeamFilePathMaker &TeamFilePathMaker()
{
    static TTeamFilePathMaker maker;
    return maker;
}

TTeamFileTitleReader &TeamFileTitleReader()
{
    static TTeamFileTitleReader reader;
    return reader;
}

// Unset until registered; SetFileName tests it before handing this manager to it.
TTeamFileRecorder &TeamFileRecorder()
{
    static TTeamFileRecorder recorder;
    return recorder;
}

} // namespace

// Both come together because Save compares the title read from the file's path with the project's
// title, and then asks the maker for the new path. With either one unset, Save leaves the team
// file where it is.
void RegisterTeamFilePathMaker(TTeamFilePathMaker AMaker, TTeamFileTitleReader ATitleReader)
{
    TeamFilePathMaker() = std::move(AMaker);
    TeamFileTitleReader() = std::move(ATitleReader);
}

void RegisterTeamFileRecorder(TTeamFileRecorder ARecorder) { TeamFileRecorder() = std::move(ARecorder); }

// Takes a cheap fingerprint of a file without reading its content. No value is answered for an
// empty name or when stat fails, so a missing file has no stamp. Times are joined into
// nanoseconds: 2 s and 5 ns become 2000000005. Since stat follows symbolic links, a link yields
// the stamp of the file it points to.
std::optional<TProjectFileStamp> TProjectFileStamp::Of(const QString &AFileName)
{
    struct stat info{};
    if (AFileName.isEmpty() || ::stat(QFile::encodeName(AFileName).constData(), &info) != 0)
        return std::nullopt;
    TProjectFileStamp stamp;
    stamp.Path = AFileName;
    stamp.Size = qint64(info.st_size);
    stamp.ModifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp.ChangedNs = qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    stamp.Inode = quint64(info.st_ino);
    stamp.Device = quint64(info.st_dev);
    return stamp;
}

// --- construction -----------------------------------------------------------------------------

TProjectManager::TProjectManager(void *)
    : FProperities(std::make_unique<TProjectPropertities>(this)),
      FFragment(std::make_unique<TProjectFragment>(this)),
      FEventsAdapter(std::make_unique<TProjectEventAdapter>(this)), FRequestOwner(std::make_unique<QObject>())
{
    // Whoever opens projects through the manager also opens older ones.
    InstallDocumentUpgrade();
    // The factory may answer null; the alert is tested before each use for that reason.
    FPromptAlert = TProjectManagerFactory::GetInstance()->CreateProjectAlert();
}

// The parts are released by hand because the order matters. ClearProject lets the displays and the
// document go while the event adapter, the fragment helper and the properties, which were given
// this manager, still exist; those follow afterwards.
TProjectManager::~TProjectManager()
{
    // Team requests still running are dropped with their owner.
    FRequestOwner.reset();
    FEnterpriseAlertWindow.reset();
    SetBackupEnable(false);
    ClearProject();
    FEventsAdapter.reset();
    FFragment.reset();
    FProperities.reset();
    FPromptAlert.reset();
}

// --- properties -----------------------------------------------------------------------------------

QString TProjectManager::GetDefaultProjectName() { return ProjectMsg(msgProject, "Project"); }

QString TProjectManager::GetDefaultHomePageName() { return ProjectMsg(msgHome, "Home"); }

QString TProjectManager::DemoProjectFileName() { return GetDemoDir() + QStringLiteral("/Demo.bl"); }

// A missing file does not count as read-only, so saving under a new name passes this check. Both
// tests are needed: for a superuser a file without write bits can still be writable, and the
// missing owner bit is then what marks it as read-only.
bool TProjectManager::IsReadOnlyFile(const QString &AFileName)
{
    const QFileInfo info(AFileName);
    if (!info.exists())
        return false;
    return !info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner);
}

// Does nothing for a missing file or a symbolic link, since changing a link's permissions would
// change its target. A failure is not reported here: callers ask IsReadOnlyFile again to learn
// whether the flag is really gone.
void TProjectManager::ClearReadOnlyFlag(const QString &AFileName)
{
    const QFileInfo info(AFileName);
    if (info.exists() && !info.isSymLink() && !(info.permissions() & QFileDevice::WriteOwner))
        QFile::setPermissions(AFileName, info.permissions() | QFileDevice::WriteOwner | QFileDevice::WriteUser);
}

namespace {

// A project file made read-only while it was open is not written over.
void CheckTargetWritable(const QString &AFileName)
{
    // Thrown as EIngoreInfoError, so HandleSaveError shows the text to the user but submits no
    // error report.
    if (TProjectManager::IsReadOnlyFile(AFileName))
        throw EIngoreInfoError(ProjectMsg(msgProjectSaveErrorByPermission,
                                          "File cannot be saved because you don't have permission."));
}

} // namespace

QString TProjectManager::Name() const { return FDocument ? FDocument->ProjectParam()->Title : GetDefaultProjectName(); }

QString TProjectManager::ID() const { return FDocument ? FDocument->ProjectParam()->ID : QString(); }

bool TProjectManager::IsTeamProject() const
{
    return FDocument && FDocument->ProjectParam()->ProjectType == ptTeamProject;
}

QString TProjectManager::FileNameWithoutExtension() const
{
    return FFileName.isEmpty() ? GetDefaultProjectName() : BaseNameOf(FFileName);
}

// Example: while the status is psOpening, a request for psSaving is dropped, but psNormal is
// accepted from any state. Code that starts an operation must therefore set psNormal at its end,
// also when an exception leaves it, or CanOperate stays false.
void TProjectManager::SetWorkerStatus(TWorkerStatus AValue)
{
    // A running operation is only ended by its own end.
    if (AValue == TWorkerStatus::psNormal || FWorkerStatus == TWorkerStatus::psNormal)
        FWorkerStatus = AValue;
}

QByteArray TProjectManager::MemoryCopy() const { return FMemoryStream ? FMemoryStream->data() : QByteArray(); }

namespace {

// An empty result means the file could not be read, not that it is empty: an empty file still has
// a 32-byte SHA-256 digest. Callers rely on this and treat an empty digest as "content unknown".
QByteArray FileDigest(const QString &AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return hash.addData(&file) ? hash.result() : QByteArray();
}

} // namespace

// For a file whose new content did not come from the memory copy, as after UpdatePagesData. The
// copy can no longer be compared with the file, so the digest of what is on disk becomes the base
// for IsFileChangedOnDisk.
void TProjectManager::RememberFileStamp()
{
    FFileStamp = TProjectFileStamp::Of(FFileName);
    FMemoryMatchesFile = false;
    FFileDigest = FFileStamp ? FileDigest(FFileName) : QByteArray();
}

void TProjectManager::RememberFileContentAfterFailedWrite()
{
    // The memory copy no longer holds the file's bytes: their digest stands
    // in for them, taken while the file is still the one last read or written.
    if (!FFileStamp || FFileStamp->Path != FFileName || !FFileDigest.isEmpty())
        return;
    // When the stamp already differs, no digest is taken: it would describe somebody else's
    // content as our own. The digest then stays empty and IsFileChangedOnDisk reports the file as
    // changed.
    const std::optional<TProjectFileStamp> now = TProjectFileStamp::Of(FFileName);
    if (now && *now == *FFileStamp)
        FFileDigest = FileDigest(FFileName);
}

// Compares in steps from cheap to costly: the stamp first, then the size, then the content. A file
// that was merely touched has a new stamp but the same bytes, so the answer is false. Where
// neither the memory copy nor a digest can vouch for the content, a different stamp alone counts
// as a change.
bool TProjectManager::IsFileChangedOnDisk()
{
    // Only a file this manager read or wrote itself is compared.
    if (!FFileStamp || FFileStamp->Path != FFileName)
        return false;
    const std::optional<TProjectFileStamp> now = TProjectFileStamp::Of(FFileName);
    // A file that is gone is not a changed one: there is no foreign version that a save could
    // overwrite.
    if (!now || *now == *FFileStamp)
        return false;
    // Touched, given other permissions, or copied back unchanged: the same
    // bytes are no other version.
    bool same = false;
    // The memory copy is compared only while it is known to equal the file. The size test avoids
    // reading the file when the answer is already clear: 5000 bytes on disk against 5200 in memory
    // cannot be the same content.
    if (FMemoryMatchesFile && FMemoryStream) {
        if (now->Size == FMemoryStream->size()) {
            QFile file(FFileName);
            same = file.open(QIODevice::ReadOnly) && file.readAll() == FMemoryStream->data();
        }
    } else if (!FFileDigest.isEmpty() && now->Size == FFileStamp->Size) {
        same = FileDigest(FFileName) == FFileDigest;
    }
    // The new stamp is adopted, so the next call ends at the stamp comparison and does not read
    // the whole file again.
    if (same)
        FFileStamp = now;
    return !same;
}

void TProjectManager::Alert(const QString &AText) const
{
    if (FPromptAlert)
        FPromptAlert->Alert(AText);
}

void TProjectManager::SetBackupEnable(bool AValue)
{
    if (FBackupManager)
        FBackupManager->SetBackupEnable(AValue);
}

void TProjectManager::SetEnterpriseSyncState(TEnterpriseProjectSyncState AValue)
{
    FEnterpriseSyncState = AValue;
    if (OnSyncStateChange)
        OnSyncStateChange(AValue);
}

// A change noted in the document's team data outranks the stored state: even after
// SetEnterpriseSyncState has set another value, psNeedSync is answered while that flag is on.
TEnterpriseProjectSyncState TProjectManager::SyncState() const
{
    if (FDocument && FDocument->EnterpriseParams() && FDocument->EnterpriseParams()->IsModified)
        return psNeedSync;
    return FEnterpriseSyncState;
}

// Without a document the answer is true, so callers that go on to write must also check
// CanOperate, which needs a display.
bool TProjectManager::CanSave() const { return !FDocument || FDocument->IsModified(); }

namespace {

// The demo is never written over (the next "Open demo" would replace it):
// saving it asks for a file of the user's.
bool IsDemoFile(const QString &AFileName)
{
    return !AFileName.isEmpty() && TextEquals(QFileInfo(AFileName).absoluteFilePath(),
                                              QFileInfo(TProjectManager::DemoProjectFileName()).absoluteFilePath());
}

} // namespace

// True when a plain save has no file it may write to: the project never had one, the file is gone,
// or it is the demo. Save then turns into Save As, while reloading and template upload treat the
// project as one not saved yet.
bool TProjectManager::CanSaveAs() const
{
    return FFileName.isEmpty() || !QFileInfo::exists(FFileName) || IsDemoFile(FFileName);
}

// Demands an idle worker and a display that is either normal or read-only; in any other display
// status operations are refused. It is false during a save, so a second save cannot start inside
// the first.
bool TProjectManager::CanOperate() const
{
    if (FWorkerStatus != TWorkerStatus::psNormal || !FProjectDisplay)
        return false;
    const TProjectStatus status = FProjectDisplay->GetProjectStatus();
    return status == TProjectStatus::psNormal || status == TProjectStatus::psReadonly;
}

// A team project is shown by its title in braces, "Shop" as "{ Shop }", since its file name is
// made from the title and other data. A personal project is shown by its file name without the
// extension.
QString TProjectManager::GetProjectCaption() const
{
    if (CurrentProjectType == ptTeamProject)
        return FDocument ? QStringLiteral("{ ") + FDocument->ProjectParam()->Title + QStringLiteral(" }") : QString();
    return FileNameWithoutExtension();
}

void TProjectManager::SetFileName(const QString &AFileName, bool AIsTeamProject)
{
    // A team project gets its own team file from the team workspace; the
    // file it was opened from stays as it is.
    if (AIsTeamProject) {
        if (TeamFileRecorder() && FDocument)
            TeamFileRecorder()(this);
        return;
    }
    // The new name alone writes nothing: the document is marked as modified so that the next save
    // is not skipped by CanSave.
    FFileName = AFileName;
    if (FDocument)
        FDocument->SetIsModified(true);
}

// Width and height are maximised separately, so the result can fit no single page: 320 x 1000 and
// 800 x 600 give 800 x 1000. With the flag set, the page's own size counts, otherwise the valid
// rectangle of its content. Null nodes and pages without a document are skipped, and without any
// page the result is 0 x 0.
QPointF TProjectManager::GetMaxValidSize(const QList<TBrimAbstractNode *> &ANodes,
                                         bool IsOnlyCalculationWorkerSpaceSize) const
{
    double w = 0, h = 0;
    for (TBrimAbstractNode *node : ANodes) {
        if (!node)
            continue;
        // The filter on ndtPageData is what makes the static cast to TBrimPage below valid.
        for (TBrimAbstractNode *n : node->GetAllNodes(true, {ndtPageData})) {
            TBrimPageDocument *pd = static_cast<TBrimPage *>(n)->PageDocument();
            if (!pd)
                continue;
            const QSizeF size = IsOnlyCalculationWorkerSpaceSize ? QSizeF(pd->PageSize())
                                                                 : pd->GetValidRectWithXML().size();
            w = std::max(w, size.width());
            h = std::max(h, size.height());
        }
    }
    return QPointF(w, h);
}

// --- checks -----------------------------------------------------------------------------------------

bool TProjectManager::ValidateFileFormat(TBrimZipFile &AZip)
{
    // The test is shallow: a container passes as soon as it has the main index entry, whatever the
    // entry holds. Errors while looking it up count as "not a project", so callers need no handler
    // of their own.
    try {
        return AZip.IsExist(BrimMainIndexEntry);
    } catch (...) {
        return false;
    }
}

bool TProjectManager::ValidateFileFormat(const QByteArray &ABytes)
{
    try {
        TBrimZipFile zip;
        zip.Open(ABytes, false);
        return ValidateFileFormat(zip);
    } catch (...) {
        return false;
    }
}

// Reads the stream from its start, wherever it stood, and rewinds it before the check, so the
// caller can go on to read it from the beginning. The old position is not kept.
bool TProjectManager::ValidateFileFormat(QIODevice *AStream)
{
    if (!AStream)
        return false;
    try {
        AStream->seek(0);
        const QByteArray bytes = AStream->readAll();
        AStream->seek(0);
        return ValidateFileFormat(bytes);
    } catch (...) {
        return false;
    }
}

// Folders and missing files are refused before the open. The whole file is read into memory, so
// the cost grows with the project's size.
bool TProjectManager::ValidateFileFormat(const QString &AFileName)
{
    if (!QFileInfo(AFileName).isFile())
        return false;
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        Log()->Error(QStringLiteral("ValidateFileFormat ") + file.errorString());
        return false;
    }
    return ValidateFileFormat(file.readAll());
}

// A team project is recognised by an "enterprise" element directly under the root of the main
// index. Unlike the overload for streams this one catches nothing while reading and parsing the
// index, so a damaged index can throw to the caller.
bool TProjectManager::ValidateEnterpriseFileFormat(TBrimZipFile &AZip)
{
    if (!ValidateFileFormat(AZip))
        return false;
    pugi::xml_document index;
    LoadEntryXml(index, AZip.Read(BrimMainIndexEntry), BrimMainIndexEntry);
    return bool(index.document_element().child("enterprise"));
}

bool TProjectManager::ValidateEnterpriseFileFormat(QIODevice *AStream)
{
    if (!AStream)
        return false;
    try {
        AStream->seek(0);
        TBrimZipFile zip;
        zip.Open(AStream->readAll(), false);
        AStream->seek(0);
        return ValidateEnterpriseFileFormat(zip);
    } catch (...) {
        return false;
    }
}

// --- opening ----------------------------------------------------------------------------------------

bool TProjectManager::OpenProject(QWidget *ATreeParent, QWidget *AMasterParent, const QString &AFileName,
                                  bool IsAddHistory)
{
    Log()->Info(QStringLiteral("Open project. Filename: ") + AFileName);
    // Turns exceptions into a message and a false result. The order of the tests matters: an
    // EIngoreInfoError is shown without a report, another ETalvikError is reported and shown with
    // its own text, and anything else is reported in full while the user sees the general text
    // about a damaged file.
    try {
        DoOpenProject(ATreeParent, AMasterParent, AFileName, IsAddHistory);
        return true;
    } catch (const std::exception &e) {
        const QString message = ErrorText(e);
        Log()->Error(QStringLiteral("Open project error. msg: ") + message + QStringLiteral(" Filename: ") + AFileName);
        if (dynamic_cast<const EIngoreInfoError *>(&e)) {
            Alert(message);
        } else if (dynamic_cast<const ETalvikError *>(&e)) {
            ProjectUI()->SubmitErrorReport(QStringLiteral("TProjectManager.OpenProject"), message);
            Alert(message);
        } else {
            ProjectUI()->SubmitErrorReport(QStringLiteral("TProjectManager.OpenProject"), message);
            Alert(ProjectMsg(msgProjectFileFormatInvalid,
                             "This project file is damaged or is not a Brimlake project. You can restore an earlier "
                             "version of it from the backup history."));
        }
    }
    return false;
}

namespace {

void CheckProjectFileFormat(const QByteArray &ABytes)
{
    if (TProjectManager::ValidateFileFormat(ABytes))
        return;
    // The reason goes under the fixed text: what is wrong with the file.
    QString reason;
    // The closer check runs only after the quick one has failed, and only for the text of its
    // exception. If it finds nothing to complain about, the fixed message stands alone.
    try {
        CheckProjectContainer(ABytes);
    } catch (const std::exception &e) {
        reason = ErrorText(e);
    }
    throw ETalvikError(ProjectMsg(msgProjectFileFormatInvalid,
                                  "This project file is damaged or is not a Brimlake project. You can restore an "
                                  "earlier version of it from the backup history.")
                       + (reason.isEmpty() ? QString() : QStringLiteral("\r\n") + reason));
}

} // namespace

// The memory copy is dropped at once, but the file name, stamp and digest change only after the
// file has been read and checked. SaveProjectToFile depends on this: when a written file does not
// read back, the manager still has the project's old name.
void TProjectManager::LoadProjectFileToMemory(const QString &AFileName)
{
    FMemoryStream.reset();
    const QFileInfo info(AFileName);
    if (!info.isFile())
        throw ETalvikError(ProjectMsg(msgProjectReadFileError, "Failed to read file!") + QStringLiteral("\r\n")
                           + QStringLiteral("The file \"%1\" does not exist.").arg(info.fileName()));
    // A file opened for editing loses its read-only flag; one that keeps it
    // (a read-only disk, another owner's file) is refused.
    if (!FReadonly && IsReadOnlyFile(AFileName)) {
        ClearReadOnlyFlag(AFileName);
        if (IsReadOnlyFile(AFileName))
            throw EIngoreInfoError(ProjectMsg(msgProjectReadErrorByReadonly,
                                              "File cannot be opened because it is read only. Please remove the "
                                              "read-only attribute and try again."));
    }
    // Although the bytes are only read, a file meant for editing is opened for writing too, so
    // missing write access shows up now and not at the first save. ExistingOnly keeps that open
    // from creating an empty file if the path has vanished since the check above.
    const bool readOnly = FReadonly || AFileName.trimmed() == DemoProjectFileName();
    QFile file(AFileName);
    // Cleared so that an older failure is not mistaken for the reason of this one.
    errno = 0;
    if (!file.open(readOnly ? QIODevice::ReadOnly : QIODevice::ReadWrite | QIODevice::ExistingOnly)) {
        const TLastErrorType kind =
            file.error() == QFileDevice::PermissionsError ? ertPermissionError : GetLastErrorType();
        if (kind == ertPermissionError)
            throw EIngoreInfoError(ProjectMsg(msgProjectReadErrorByPermission,
                                              "File cannot be opened because you don't have enough permission."));
        if (kind == ertIsBeingUsed)
            throw EIngoreInfoError(ProjectMsg(msgProjectReadErrorByFileIsOccupied,
                                              "File cannot be opened because it is in use by another program. "));
        throw ETalvikError(ProjectMsg(msgProjectReadFileError, "Failed to read file!") + QStringLiteral("\r\n")
                           + file.errorString());
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw ETalvikError(ProjectMsg(msgProjectReadFileError, "Failed to read file!") + QStringLiteral("\r\n")
                           + file.errorString());
    file.close();
    const std::optional<TProjectFileStamp> stamp = TProjectFileStamp::Of(AFileName);
    CheckProjectFileFormat(bytes);
    auto stream = std::make_unique<QBuffer>();
    stream->setData(bytes);
    stream->open(QIODevice::ReadWrite);
    FMemoryStream = std::move(stream);
    FFileName = AFileName;
    FFileStamp = stamp;
    // The stamp is taken after the read, so the file could have changed in between. If its size
    // differs from the bytes read, the copy is not trusted to equal the file; with the digest
    // empty as well, a later difference in the stamp counts as a change.
    FMemoryMatchesFile = stamp && stamp->Size == bytes.size();
    FFileDigest.clear();
}

// Notifications stay suspended from here until the caller runs RestartNotification, after the
// displays exist. The document is stored in the member last, when its titles, type and observers
// are all set.
void TProjectManager::CreateDocument()
{
    FDocument.reset();
    auto doc = std::make_unique<TBrimDocument>();
    doc->ProjectParam()->ID = NewGUIDString();
    doc->ProjectParam()->Title = GetDefaultProjectName();
    doc->MainModule()->SetTitle(GetDefaultProjectName());
    doc->TrashModule()->SetTitle(ProjectMsg(msgProjectPageTrash, "Recycle Bin "));
    doc->ProjectParam()->ProjectType = CurrentProjectType;
    doc->RegisterUpdateNotify(std::make_shared<TDocumentUpdateNotify>(this));
    doc->RegisterDocumentNotify(std::make_shared<TDocumentNotify>(this));
    doc->SuspendNotification();
    FDocument = std::move(doc);
}

// The manager starts disabled, and the opening or creating method enables it as its last step. The
// callbacks use FDocument without a test, so backups must be off whenever there is no document;
// ClearProject switches them off before it lets the document go.
void TProjectManager::DoCreateBackupManager()
{
    FBackupManager.reset();
    FBackupManager = TBackupFactory::CreateBackupManager(this);
    FBackupManager->SetBackupEnable(false);
    FBackupManager->SetBackupCallback([this](QByteArray &AStream) {
        TBrimProjectParam *param = FDocument->ProjectParam();
        const TBrimProjectType old = param->ProjectType;
        // The type is changed on the live document only for the length of the write. The guard
        // puts it back even if the write throws; otherwise the open team project would go on as a
        // personal one.
        auto restore = qScopeGuard([&] { param->ProjectType = old; });
        // A copy never carries team data: it opens as a personal project.
        param->ProjectType = ptPersonalProject;
        QBuffer buffer(&AStream);
        buffer.open(QIODevice::ReadWrite);
        FDocument->Write(buffer, true, false);
    });
    FBackupManager->SetBackupAfterCallback([this](QByteArray &AStream) {
        if (IsTeamProject())
            AStream = DetachTeamProjectStream(AStream);
    });
    FBackupManager->SetLoadCompleteCallback([] {});
}

// The parents are remembered because DoReopenProject builds the displays again on the same
// widgets. Without a tree parent there is no recycle bin display, and without a master parent no
// master display, so users of either must expect null.
void TProjectManager::CreateDisplays(QWidget *ATreeParent, QWidget *AMasterParent, bool AIsShowAllNode)
{
    FTreeParent = ATreeParent;
    FMasterParent = AMasterParent;
    FReadOnlyForGuest = false;
    IProjectDisplayFactory *factory = ProjectDisplayFactory();
    FProjectDisplay = factory->CreateProjectDisplay(this, ATreeParent);
    if (FProjectDisplay)
        FProjectDisplay->LoadProject(AIsShowAllNode);
    if (ATreeParent)
        FTrashDisplay = factory->CreateTrashDisplay(this, ATreeParent);
    if (AMasterParent) {
        FMasterDisplay = factory->CreateMasterDisplay(this, AMasterParent);
        if (FMasterDisplay)
            FMasterDisplay->RefreshMasters();
    }
}

void TProjectManager::ApplyReadOnlyState()
{
    // The demo test comes before the team test, so the demo is read-only in any case, also for a
    // personal project where the method ends early.
    if (!FProjectDisplay)
        return;
    if (TextEquals(FFileName, DemoProjectFileName()))
        FProjectDisplay->SetProjectStatus(TProjectStatus::psReadonly);
    // A guest of the team looks at its projects and changes none. (A user in
    // no team counts as a guest too: personal projects stay open to edits.)
    if (IsPreviewAppMode || !IsTeamProject())
        return;
    const std::unique_ptr<IProjectTeamLocks> locks = ProjectTeamLocks(this);
    if (locks && locks->IsCurrentUserGuest()) {
        FProjectDisplay->SetProjectStatus(TProjectStatus::psReadonly);
        FProjectDisplay->SetIsFunctionEnabled(false);
        FReadOnlyForGuest = true;
    }
}

// Brings an open team project in line with the user's present role, and unlike ApplyReadOnlyState
// it can also lift the restriction. It lifts only what FReadOnlyForGuest says was set for a guest,
// so a read-only state with another cause stays. The demo is left out altogether, and without lock
// data nothing changes.
void TProjectManager::ApplyTeamRole()
{
    if (!FProjectDisplay || IsPreviewAppMode || !IsTeamProject() || TextEquals(FFileName, DemoProjectFileName()))
        return;
    const std::unique_ptr<IProjectTeamLocks> locks = ProjectTeamLocks(this);
    if (!locks)
        return;
    if (locks->IsCurrentUserGuest()) {
        FProjectDisplay->SetProjectStatus(TProjectStatus::psReadonly);
        FProjectDisplay->SetIsFunctionEnabled(false);
        FReadOnlyForGuest = true;
    } else if (FReadOnlyForGuest) {
        FProjectDisplay->EndReadOnly();
        FProjectDisplay->SetIsFunctionEnabled(true);
        FReadOnlyForGuest = false;
    }
}

// The displays go before the document they show. The file name, its stamp and the remembered
// parents are kept on purpose: after a failed reopening, ReloadProjectThrowException still needs
// them to restore the backup and open the file again. DoCreateNew clears the name itself.
void TProjectManager::ClearProject()
{
    SetBackupEnable(false);
    FTrashDisplay.reset();
    FMasterDisplay.reset();
    FProjectDisplay.reset();
    FDocument.reset();
    FMemoryStream.reset();
    FMemoryMatchesFile = false;
    FReadOnlyForGuest = false;
    FBackupManager.reset();
    CloseProc = nullptr;
}

void TProjectManager::DoOpenProject(QWidget *ATreeParent, QWidget *AMasterParent, const QString &AFileName,
                                    bool IsAddHistory)
{
    // Parents are kept before the old controls go: a reload passes its own.
    QPointer<QWidget> treeParent(ATreeParent), masterParent(AMasterParent);
    // Sent while the old document and displays still exist, because ClearProject on the next line
    // destroys them.
    FEventsAdapter->DoProjectClearCurrentPageEvent();
    ClearProject();
    if (FPromptAlert && FPromptAlert->IsOpenProjectShowPrompt(AFileName))
        FPromptAlert->ShowOpenPropInfo(ProjectMsg(msgProjectLoadingProjectAlert, "Loading project. Please wait..."));
    SetWorkerStatus(TWorkerStatus::psOpening);
    auto done = qScopeGuard([this] {
        if (FPromptAlert)
            FPromptAlert->HideOpenPropInfo();
        SetWorkerStatus(TWorkerStatus::psNormal);
    });
    try {
        // What a save killed before its rename left beside the file.
        if (!FReadonly)
            RemoveWriteLeftovers(AFileName);
        LoadProjectFileToMemory(AFileName);
        CreateDocument();
        DoCreateBackupManager();
        FDocument->SetOpenPlatform(opDesktop);
        FMemoryStream->seek(0);
        // The document works on the memory copy and not on the file, which was closed after
        // reading. The file on disk therefore changes only when a save writes it.
        FDocument->Open(*FMemoryStream, omReadWrite, BaseNameOf(AFileName));
        FBackupManager->LoadBackups();
        // An older format is written back at once, before any display exists. SaveProjectToFile
        // lets this through although CanOperate is false, because the status is psOpening, and
        // with sstProjectUpgrade it leaves the title and the history list alone.
        if (FDocument->IsNeedUpgradePageData() || FDocument->IsNeedUpdateIndexData()) {
            try {
                SaveProjectToFile(FFileName, sstProjectUpgrade);
            } catch (const std::exception &e) {
                Log()->Error(QStringLiteral("Upgrade write failed: ") + ErrorText(e));
                throw ETalvikError(ProjectMsg(msgProjectOpenErrorBySaveAs,
                                              "Failed to load project. Please restart Brimlake and try again. "));
            }
            // SaveProjectToFile enables backups when it ends, which is too early here: the
            // displays are still to be built.
            SetBackupEnable(false);
        }
        // Set after the upgrade test, which needs the versions found in the file.
        FDocument->PageParam()->Version = BrimPageFormatVersion;
        FDocument->ProjectParam()->Version = BrimIndexFormatVersion;
        CreateDisplays(treeParent, masterParent, true);
        ApplyReadOnlyState();
        // Any letter case: the open accepted the name, so the Reopen list keeps it.
        if (IsAddHistory && (FFileName.endsWith(QStringLiteral("bl"), Qt::CaseInsensitive)
                             || FFileName.endsWith(QStringLiteral("blt"), Qt::CaseInsensitive)))
            THistoryProjectManager::Instance()->AddProject(FFileName);
        // From here on changes are reported. Restarting earlier would pass on the changes made
        // while loading as if the user had made them.
        FDocument->RestartNotification();
        SetBackupEnable(true);
    } catch (...) {
        // A half-opened project is taken down completely before the error goes on, so no display
        // is left over a document that failed to load.
        ClearProject();
        throw;
    }
}

// --- creating ---------------------------------------------------------------------------------------

bool TProjectManager::CreateNew(QWidget *ATreeParent, QWidget *AMasterParent, const TBrimProjectParams &AParams)
{
    // Unlike OpenProject, the user sees one fixed text whatever went wrong; the real reason goes
    // into the error report.
    try {
        DoCreateNew(ATreeParent, AMasterParent, AParams);
        return true;
    } catch (const std::exception &e) {
        Alert(ProjectMsg(msgProjectCreateError, "Failed to create project!"));
        ProjectUI()->SubmitErrorReport(QStringLiteral("TProjectManager.CreateNew"), ErrorText(e));
        return false;
    }
}

void TProjectManager::DoCreateNew(QWidget *ATreeParent, QWidget *AMasterParent, const TBrimProjectParams &AParams)
{
    QPointer<QWidget> treeParent(ATreeParent), masterParent(AMasterParent);
    FEventsAdapter->DoProjectCloseEvent();
    ClearProject();
    try {
        // An empty name makes CanSaveAs true, so the first save asks where to put the project. The
        // former project's stamp may remain, but its path no longer equals the name and
        // IsFileChangedOnDisk ignores it.
        FFileName.clear();
        CreateDocument();
        FDocument->ProjectParam()->Params = AParams;
        TBrimPage *home = FDocument->AddPage(FDocument->MainModule(), GetDefaultHomePageName());
        // A new team project starts as never synchronised: empty sync ID, version 0 and the
        // modified flag on, so SyncState answers psNeedSync. The author is the member ID as a
        // number, "42" giving 42; with no user or an ID that is not a number it is 0.
        if (FDocument->IsTeamProject()) {
            home->SetLockInfoIsMine();
            bool ok = false;
            const std::optional<TBrimNodeUser> user = CurrentNodeUser();
            const int author = user ? user->MemberID.toInt(&ok) : 0;
            TBrimEnterpriseParam *team = FDocument->EnterpriseParams();
            team->Author = ok ? author : 0;
            team->SyncID.clear();
            team->SyncVersion = 0;
            team->IsModified = true;
            team->CreateTime = QDateTime::currentDateTime();
            FDocument->ProjectParam()->Title = AParams.FProjectTitle;
            FDocument->MainModule()->SetTitle(AParams.FProjectTitle);
        }
        DoCreateBackupManager();
        CreateDisplays(treeParent, masterParent, true);
        FDocument->RestartNotification();
        SetBackupEnable(true);
    } catch (...) {
        FFileName.clear();
        ClearProject();
        throw;
    }
}

// --- closing ----------------------------------------------------------------------------------------

TProjectCloseStatus TProjectManager::CloseProject()
{
    // This only asks and saves; the project itself is not cleared. A result without pcsCloseOK
    // means "stay open", which is the case after Cancel, after a failed save and in other display
    // states. Answering No gives pcsCloseOK alone, while a saved or unchanged project gives
    // pcsCloseSave as well.
    TProjectCloseStatus result;
    if (!FProjectDisplay)
        return result;
    const TProjectStatus status = FProjectDisplay->GetProjectStatus();
    if (status == TProjectStatus::psNormal || status == TProjectStatus::psReadonly) {
        if (CanSave()) {
            const int answer = ProjectUI()->YesNoCancel(
                ProjectMsg(msgMainSaveProjectQuery, "Would you like to save the current project?"),
                ProjectMsg(msgSave, "Save"));
            if (answer == BrimResultYes || answer == BrimResultOK) {
                if (Save(sstCloseProject))
                    result = {pcsCloseOK, pcsCloseSave};
            } else if (answer == BrimResultNo) {
                result = {pcsCloseOK};
            }
        } else {
            result = {pcsCloseOK, pcsCloseSave};
        }
        // Tested again because saving can end in a reload of a file changed on disk, which
        // destroys the display and builds a new one.
        if (FProjectDisplay)
            FProjectDisplay->UpdateLastOpenPage();
    }
    if (result.Contains(pcsCloseOK))
        Log()->Info(QStringLiteral("close project. Filename: ") + FFileName);
    return result;
}

// --- saving -----------------------------------------------------------------------------------------

void TProjectManager::SaveToCurrentFile(TProjectSaveStorageType AStorageType)
{
    // Saves over the project's own file by updating the entries of the memory copy and then
    // replacing the file with that copy. When nothing may or needs to be saved it returns
    // silently, so a caller that must know has to check both conditions first, as Save does.
    if (!CanOperate() || !CanSave())
        return;
    SetWorkerStatus(TWorkerStatus::psSaving);
    {
        auto done = qScopeGuard([&] {
            if (FProjectDisplay)
                FProjectDisplay->AfterSave();
            FEventsAdapter->DoProjectSaveEvent(evtAfterSave, AStorageType);
            SetWorkerStatus(TWorkerStatus::psNormal);
        });
        FEventsAdapter->DoProjectSaveEvent(evtBeforeSave, AStorageType);
        FProjectDisplay->BeforeSave();
        CheckTargetWritable(FFileName);
        // From here the memory copy holds what is not on disk until the write
        // succeeds; a failure keeps the file's digest in its place.
        FMemoryMatchesFile = false;
        bool written = false;
        // Declared after the other guard, so on a failure it runs before it: the digest of the
        // untouched file is taken before the after-save event goes out.
        auto keepKnown = qScopeGuard([&] {
            if (!written)
                RememberFileContentAfterFailedWrite();
        });
        // The copy can only be updated if it is a valid container. When it is missing, damaged or
        // refuses the update, the document is written in full into a fresh buffer, which replaces
        // the copy only once it is complete.
        bool rebuild = !FMemoryStream || !ValidateFileFormat(FMemoryStream->data());
        if (!rebuild) {
            try {
                FDocument->Write(*FMemoryStream, false, true);
            } catch (const std::exception &e) {
                Log()->Warn(QStringLiteral("The project copy is written anew: ") + ErrorText(e));
                rebuild = true;
            }
        }
        if (rebuild) {
            auto fresh = std::make_unique<QBuffer>();
            fresh->open(QIODevice::ReadWrite);
            FDocument->Write(*fresh, true, true);
            FMemoryStream = std::move(fresh);
        }
        try {
            // Written beside the file and renamed over it: a failed save leaves the old file whole.
            WriteProjectFile(FFileName, FMemoryStream->data());
        } catch (...) {
            FDocument->RestoreBeforeSaveNodeModified();
            throw;
        }
        written = true;
        // The file now holds exactly the copy's bytes, so the copy serves as the base for
        // comparison and the digest is not needed.
        FFileStamp = TProjectFileStamp::Of(FFileName);
        FMemoryMatchesFile = true;
        FFileDigest.clear();
    }
    // The file is read back from disk as a last check, and written in full if its index is not
    // found. This must stand outside the block above: the guard there has to set the status back
    // to psNormal first, or SaveProjectToFile would return without writing.
    if (!ValidateFileFormat(FFileName))
        SaveProjectToFile(FFileName, AStorageType);
}

// Writes the complete project to any path and then makes that path the project's file by loading
// it back. Used for Save As, for the upgrade at opening and as the fallback of SaveToCurrentFile.
// When it may not operate it returns without an error, so SaveAs checks CanOperate beforehand.
void TProjectManager::SaveProjectToFile(const QString &AFileName, TProjectSaveStorageType AStorageType)
{
    if (!CanOperate() && FWorkerStatus != TWorkerStatus::psOpening)
        return;
    SetBackupEnable(false);
    SetWorkerStatus(TWorkerStatus::psSaving);
    {
        auto done = qScopeGuard([&] {
            if (FProjectDisplay)
                FProjectDisplay->AfterSave();
            FEventsAdapter->DoProjectSaveEvent(evtAfterSave, AStorageType);
            SetWorkerStatus(TWorkerStatus::psNormal);
            SetBackupEnable(true);
        });
        FEventsAdapter->DoProjectSaveEvent(evtBeforeSave, AStorageType);
        if (FProjectDisplay)
            FProjectDisplay->BeforeSave();
        // An existing target is replaced only once the new file is complete;
        // another file chosen to be replaced loses its read-only flag first.
        if (AFileName != FFileName)
            ClearReadOnlyFlag(AFileName);
        CheckTargetWritable(AFileName);
        ForceFileDirectory(AFileName);
        // The name follows the file only once the file is written: a failed
        // Save As must not leave the new name for the next save to the old file.
        TBrimProjectParam *const param = FDocument->ProjectParam();
        const QString keptTitle = param->Title, keptParamsTitle = param->Params.FProjectTitle;
        const QString keptModuleTitle = FDocument->MainModule()->Title();
        const QString keptOldFilename = param->Filename_2_2_8_version;
        auto restoreNames = [&] {
            param->Title = keptTitle;
            param->Params.FProjectTitle = keptParamsTitle;
            param->Filename_2_2_8_version = keptOldFilename;
            if (FDocument->MainModule()->Title() != keptModuleTitle)
                FDocument->MainModule()->SetTitle(keptModuleTitle);
        };
        // A personal project takes its title from the file: saving to "/work/Shop v2.bl" names it
        // "Shop v2". A team project keeps its title, which is only copied to the main module. An
        // upgrade keeps all names, since the user has not chosen a new file.
        if (AStorageType != sstProjectUpgrade) {
            if (FDocument->IsTeamProject()) {
                FDocument->MainModule()->SetTitle(param->Title.trimmed());
            } else {
                const QString title = BaseNameOf(AFileName);
                param->Title = title;
                param->Params.FProjectTitle = title;
                FDocument->MainModule()->SetTitle(title);
            }
            param->Filename_2_2_8_version.clear();
        }
        // A separate buffer leaves the memory copy as it was until the new file has been written
        // and is read back.
        QBuffer fresh;
        fresh.open(QIODevice::ReadWrite);
        try {
            FDocument->Write(fresh, true, true);
        } catch (...) {
            restoreNames();
            throw;
        }
        // By now the document has been written with its changes taken as saved, so a failure must
        // restore the modified marks as well as the names; otherwise CanSave could answer that
        // there is nothing left to save.
        try {
            WriteProjectFile(AFileName, fresh.data());
        } catch (...) {
            restoreNames();
            FDocument->RestoreBeforeSaveNodeModified();
            throw;
        }
        // This is the step that switches the project to the new file, with its name, stamp and
        // memory copy.
        try {
            LoadProjectFileToMemory(AFileName);
        } catch (...) {
            // A file that does not read back saved nothing: the changes stay
            // unsaved, under the project's own name and file.
            restoreNames();
            FDocument->RestoreBeforeSaveNodeModified();
            FMemoryMatchesFile = false;
            RememberFileContentAfterFailedWrite();
            throw;
        }
    }
    if (!ValidateFileFormat(FFileName))
        throw ETalvikError(ProjectMsg(msgProjectSaveAsValidateFileError,
                                      "Error occurs when saved as project. Please try again."));
    if (AStorageType != sstProjectUpgrade)
        THistoryProjectManager::Instance()->AddProject(FFileName);
}

// True means the project was written. False covers a failure, a cancelled dialog, a reload chosen
// instead of saving, and also the case that there was nothing to save.
bool TProjectManager::Save(TProjectSaveStorageType AStorageType)
{
    Log()->Info(QStringLiteral("project Save. Filename: ") + FFileName);
    try {
        if (CanSaveAs())
            return SaveAs(AStorageType);
        if (!CanOperate() || !CanSave())
            return false;
        // Receives the answer for the case that the question about a changed file has already
        // settled the matter.
        bool result = false;
        if (!ConfirmOverwriteOfChangedFile(AStorageType, result))
            return result;
        SaveToCurrentFile(AStorageType);
        // A team file is named by its project's title: a new title moves it.
        if (CurrentProjectType == ptTeamProject && FDocument && TeamFilePathMaker() && TeamFileTitleReader()
            && FDocument->ProjectParam()->Title != TeamFileTitleReader()(FFileName))
            MoveTeamFile(TeamFilePathMaker()(FDocument->ProjectParam()->Title, ID(),
                                             FDocument->EnterpriseParams()->SyncID));
        return true;
    } catch (const std::exception &e) {
        HandleSaveError(e, QStringLiteral("TProjectManager.Save"));
        return false;
    }
}

// The return value says whether Save should go on and overwrite the file. If it is false, the
// matter is closed and AResult holds what Save must answer: the outcome of Save As, or false after
// a reload or Cancel.
bool TProjectManager::ConfirmOverwriteOfChangedFile(TProjectSaveStorageType AStorageType, bool &AResult)
{
    AResult = false;
    if (!IsFileChangedOnDisk())
        return true;
    Log()->Warn(QStringLiteral("The project file was changed on disk since it was read: ") + FFileName);
    const QString question = FormatMsg(
        ProjectMsg(msgProjectFileChangedOnDisk,
                   "The file \"%s\" was changed by another program after it was opened here. Overwrite it with "
                   "this project, save this project as another file, or reload the file (your unsaved changes go "
                   "to the backups)?"),
        {QFileInfo(FFileName).fileName()});
    switch (ProjectUI()->AskFileChangedOnDisk(question)) {
    case fcaOverwrite:
        return true;
    case fcaSaveAs: {
        // The file that changed holds the other version: it is not the name offered.
        FIsSavingBesideChangedFile = true;
        auto reset = qScopeGuard([this] { FIsSavingBesideChangedFile = false; });
        AResult = SaveAs(AStorageType);
        return false;
    }
    case fcaReload:
        // The version in the window goes to the backups first.
        ReloadProject();
        return false;
    case fcaCancel:
        break;
    }
    return false;
}

bool TProjectManager::SaveAs(TProjectSaveStorageType AStorageType)
{
    Log()->Info(QStringLiteral("project SaveAs. Filename: ") + FFileName);
    try {
        const QString target = AskSaveAsFileName();
        if (target.isEmpty())
            return false;
        // A team file's name is made from the title by the team workspace, not typed.
        const bool isTeamFile = CurrentProjectType == ptTeamProject && TeamFilePathMaker();
        if (!isTeamFile && !IsValidFileName(QFileInfo(target).completeBaseName())) {
            Alert(ProjectMsg(msgEnterpriseProjectTreeRenameInvalid,
                             "The name cannot contain the following characters: \\ / : * ? \" < > |, neither does "
                             "it begin or end with a period."));
            return false;
        }
        // Checked here because SaveProjectToFile would return silently, and the method would then
        // report a save that never took place.
        if (!CanOperate())
            return false;
        const QString previous = FFileName;
        // A listener can refuse the new name. Once it has agreed, the after-event follows in both
        // outcomes: on failure FFileName is still the previous name, on success it is the new one.
        if (!FEventsAdapter->DoProjectBeforeSaveAs(target))
            return false;
        try {
            SaveProjectToFile(target, AStorageType);
        } catch (...) {
            FEventsAdapter->DoProjectAfterSaveAs(previous);
            throw;
        }
        // The demo's copy is the user's own project: its pages can be edited.
        if (IsDemoFile(previous) && !IsDemoFile(FFileName) && !FReadonly && !FReadOnlyForGuest && FProjectDisplay)
            FProjectDisplay->EndReadOnly();
        FEventsAdapter->DoProjectAfterSaveAs(previous);
        return true;
    } catch (const std::exception &e) {
        HandleSaveError(e, QStringLiteral("TProjectManager.SaveAs"));
        return false;
    }
}


// Answers the full target path, or an empty text when the user cancels. For a team project no
// dialog opens: the path comes from the title, the ID and the sync ID.
QString TProjectManager::AskSaveAsFileName()
{
    // A team project has one place: its team file, no dialog.
    if (CurrentProjectType == ptTeamProject && FDocument && TeamFilePathMaker())
        return TeamFilePathMaker()(FDocument->ProjectParam()->Title, FDocument->ProjectParam()->ID,
                                   FDocument->EnterpriseParams()->SyncID);
    const QString base = Name().isEmpty() ? GetDefaultProjectName()
                                          : (FDocument ? FDocument->MainModule()->Title() : GetDefaultProjectName());
    // A project that had a file is proposed beside it, also when the file
    // itself is gone; the dialog starts in Documents otherwise.
    QString proposed = base + QStringLiteral(".bl");
    // The demo's folder is not the user's: its copy goes to Documents.
    if (IsDemoFile(FFileName))
        proposed = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + u'/' + proposed;
    else if (!FFileName.isEmpty())
        proposed = QFileInfo(FFileName).absolutePath() + u'/' + proposed;
    if (FIsSavingBesideChangedFile && !FFileName.isEmpty()) {
        // The first free "name(n).bl" beside the file that another program changed.
        const QString folder = QFileInfo(FFileName).absolutePath();
        // With "Shop.bl" and "Shop(1).bl" present, n = 1 proposes "Shop(1).bl", which exists, and
        // n = 2 gives "Shop(2).bl", which is offered. If the first proposal is free, the loop does
        // not run at all.
        for (int n = 1; QFileInfo::exists(proposed); ++n)
            proposed = folder + u'/' + base + u'(' + QString::number(n) + QStringLiteral(").bl");
    }
    for (;;) {
        QString name = ProjectUI()->AskSaveFileName(
            {{QStringLiteral("Brimlake Project"), {QStringLiteral("*.bl")}}}, QStringLiteral(".bl"), proposed);
        if (name.isEmpty())
            return {};
        // Expanded before the tests below, so the demo is recognised by its full path. The
        // extension is added unless it is there in any letter case: "Shop.v2" becomes
        // "Shop.v2.bl", while "Shop.BL" stays.
        name = ExpandPath(name);
        if (!name.endsWith(QStringLiteral(".bl"), Qt::CaseInsensitive))
            name += QStringLiteral(".bl");
        // The demo stays as shipped (the next "Open demo" opens it): choosing
        // it asks again, in Documents.
        if (!IsDemoFile(name))
            return name;
        proposed = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + u'/' + base +
                   QStringLiteral(".bl");
    }
}

// Chooses the text for a failed save. The program's own exceptions carry a message for the user;
// for others the last system error decides, and it is read before any logging or dialog could
// replace it.
void TProjectManager::HandleSaveError(const std::exception &AError, const QString &AMethod)
{
    QString message;
    if (auto *talvik = dynamic_cast<const ETalvikError *>(&AError)) {
        message = talvik->Message();
        if (!dynamic_cast<const EIngoreInfoError *>(&AError))
            ProjectUI()->SubmitErrorReport(AMethod, message);
    } else {
        switch (GetLastErrorType()) {
        case ertPermissionError:
            message = ProjectMsg(msgProjectSaveErrorByPermission,
                                 "File cannot be saved because you don't have permission.");
            break;
        case ertIsBeingUsed:
            message = ProjectMsg(msgProjectSaveErrorByIsBeingUsed,
                                 "File cannot be saved because it is in use by another program. ");
            break;
        case ertNotEnoughDiskSpace:
            message = ProjectMsg(msgProjectSaveErrorByNotEnoughDiskSpace,
                                 "File cannot be saved because there is not enough disk space.");
            break;
        case ertOutOfMemory:
            message = ProjectMsg(msgProjectSaveErrorByOutOfMemory,
                                 "File cannot be saved because there is not enough memory.");
            break;
        // With no known cause the user gets a dialog with a help link. The method returns here, as
        // the common ending would submit the report and show a message a second time.
        default: {
            const QString text = ErrorText(AError);
            ProjectUI()->SubmitErrorReport(AMethod, text);
            Log()->Error(AMethod + u' ' + text);
            ProjectUI()->OkWithLink(
                ProjectMsg(msgProjectSaveError,
                           "Sorry, the project could not be saved.\r\nTo keep your work safe, please restart "
                           "Brimlake and go on from there."),
                ProjectMsg(msgScanViewHelp, "View help"), ProjectSaveHelpAddress(), QString());
            return;
        }
        }
        ProjectUI()->SubmitErrorReport(AMethod, message);
    }
    if (!message.isEmpty()) {
        Log()->Error(message);
        Alert(message);
    }
}

// --- reloading --------------------------------------------------------------------------------------

bool TProjectManager::ReloadProject()
{
    // A true result means no exception came up. ReloadProjectThrowException also returns quietly
    // when there is no file to reload or no backup could be made.
    try {
        ReloadProjectThrowException(true);
        return true;
    } catch (const std::exception &e) {
        const QString reason = ErrorText(e);
        ProjectUI()->SubmitErrorReport(QStringLiteral("TProjectManager.ReloadProject"), reason);
        // Under the fixed text, why: the user decides what becomes of the file.
        Alert(ProjectMsg(msgProjectReloadError, "Reload project exception occurred!")
              + (reason.isEmpty() ? QString() : QStringLiteral("\r\n") + reason));
        return false;
    }
}

// A trial run that throws whatever a real opening of the file would meet in reading, checking and
// loading it. The document made here is thrown away, and no upgrade is written.
void TProjectManager::CheckFileOpens(const QString &AFileName) const
{
    const QByteArray bytes = ReadProjectFile(AFileName);
    CheckProjectFileFormat(bytes);
    // Opened as the reopening will, on a copy: neither the file nor the open
    // project nor the current project type is touched.
    const TBrimProjectType keptType = CurrentProjectType;
    auto restore = qScopeGuard([keptType] { CurrentProjectType = keptType; });
    TBrimDocument doc;
    doc.SetOpenPlatform(opDesktop);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadWrite);
    doc.Open(buffer, omReadWrite, BaseNameOf(AFileName));
}

void TProjectManager::ReloadProjectThrowException(bool ForceBackup)
{
    // A project without a file of its own, and the demo, have nothing to be reloaded from.
    if (CanSaveAs())
        return;
    FEventsAdapter->DoProjectPageChangeEvent(nullptr, PmOnlySave);
    if (!ForceBackup) {
        DoReopenProject();
        return;
    }
    // Made synchronously because the reopening below discards the document: the backup has to be
    // finished before the unsaved changes are gone. If none can be made, the reload is given up
    // and the window keeps its project.
    TBackupEntry *entry = FBackupManager ? FBackupManager->ForceBackup(bmSynchronize) : nullptr;
    if (!entry) {
        Alert(ProjectMsg(msgProjectReloadErrorByFailedBackup, "Errors in project backup. Failed to refresh."));
        return;
    }
    // Reopening frees the backup manager and its entries.
    const std::unique_ptr<TBackupEntry> safety = entry->Clone();
    // The backup may replace the file only when the file holds this session's
    // own last version: another program's version is never written over.
    const bool fileIsOwn = !IsFileChangedOnDisk();
    // A file this program cannot open (a newer format, damaged) is found
    // before the project in the window is let go: the window keeps its
    // version, the file stays as it is, and the caller says why.
    CheckFileOpens(FFileName);
    // DoOpenProject clears the project when it fails, so nothing is open in the handler. If the
    // file was this session's own, the backup is put in its place and opened; a failure of that
    // second attempt goes to the caller.
    try {
        DoReopenProject();
    } catch (const std::exception &e) {
        if (!fileIsOwn) {
            Log()->Error(QStringLiteral("Reload failed; the file was changed elsewhere and is kept: ") + ErrorText(e));
            throw;
        }
        Log()->Error(QStringLiteral("Reload failed, the backup is written back: ") + ErrorText(e));
        RestoreBackupFile(safety->BackupFilename(), FFileName);
        DoReopenProject();
    }
}

// Moves by writing the new file first and deleting the old one afterwards, so at each moment at
// least one complete file exists. If the deletion fails, the exception leaves FFileName on the old
// file and both files remain.
void TProjectManager::MoveTeamFile(const QString &ANewPath)
{
    if (ANewPath.isEmpty() || ANewPath == FFileName)
        return;
    // Another file of that name (another copy of the project) is never
    // written over: the project keeps its file.
    if (QFileInfo::exists(ANewPath)) {
        Log()->Warn(QStringLiteral("The team file keeps its name, \"%1\" exists: ").arg(ANewPath) + FFileName);
        return;
    }
    const QString previous = FFileName;
    ForceFileDirectory(ANewPath);
    WriteProjectFile(ANewPath, ReadProjectFile(previous));
    if (!QFile::remove(previous))
        throw ETalvikError(QStringLiteral("The file \"%1\" can not be deleted.").arg(QFileInfo(previous).fileName()));
    // The content is the same after the move, so the memory copy or digest stays a valid base and
    // only the stamp has to follow the new path. A file that was not being compared before gets no
    // stamp now.
    const bool known = FFileStamp && FFileStamp->Path == previous;
    FFileName = ANewPath;
    if (known)
        FFileStamp = TProjectFileStamp::Of(FFileName);
    THistoryProjectManager::Instance()->AddProject(FFileName);
    FEventsAdapter->DoProjectAfterSaveAs(previous);
}

void TProjectManager::DoReopenProject()
{
    FEventsAdapter->DoProjectReloadEvent(evtBeforeReload);
    auto done = qScopeGuard([this] { FEventsAdapter->DoProjectReloadEvent(evtAfterReload); });
    // A team project reopens from its team file, made from its title, ID and
    // sync ID, when there is none yet.
    if (IsTeamProject() && TeamFilePathMaker()) {
        const QString canonical = TeamFilePathMaker()(FDocument->ProjectParam()->Title, ID(),
                                                      FDocument->EnterpriseParams()->SyncID);
        if (!canonical.isEmpty() && !QFileInfo::exists(canonical))
            MoveTeamFile(canonical);
    }
    // Saved now because DoOpenProject destroys the recycle bin display; the state is put into the
    // new display at the end, if one was built.
    std::unique_ptr<TAbstractMemento> trashState;
    if (FTrashDisplay)
        trashState = FTrashDisplay->SaveStateToMemento();
    if (FProjectDisplay)
        FProjectDisplay->UpdateLastOpenPage();
    DoOpenProject(FTreeParent, FMasterParent, FFileName, true);
    if (FTrashDisplay && trashState)
        FTrashDisplay->RestoreStateByMemento(trashState.get());
}

// --- modified flags ---------------------------------------------------------------------------------

void TProjectManager::SetPageItemModifiedChange(TBrimAbstractNode *ANode)
{
    // Carries a node's modified state up to its root module. A changed node marks the root; when
    // the last changed page is undone, the mark on the main module is taken back, but only if
    // pages alone had caused it.
    if (!ANode || !FDocument)
        return;
    TBrimAbstractNode *main = FDocument->MainModule();
    if (FIsReceivingModifyChange) {
        if (FProjectDisplay)
            FProjectDisplay->UpdatePageModified(ANode);
        TBrimAbstractNode *root = ANode->RootNode();
        if (root != main && root != FDocument->MasterModule() && root != FDocument->TrashModule())
            RaiseUnknownError();
        // Marking the root can bring a notification back into this method. With the flag off, that
        // inner call skips the whole block and does only the part for the main module below, so it
        // cannot recurse.
        FIsReceivingModifyChange = false;
        auto restore = qScopeGuard([this] { FIsReceivingModifyChange = true; });
        if (ANode->IsModified() && root != ANode) {
            // FMainMarkedByPage holds the main module's code while its mark comes from pages
            // alone. Example: a page changes in an unmodified project, so the code is stored, and
            // undoing the page clears the mark. If the main module was already modified for its
            // own sake, the text stays empty and undoing pages leaves the mark in place.
            const bool byPages = root == main
                                 && (!main->IsModified()
                                     || (!FMainMarkedByPage.isEmpty() && FMainMarkedByPage == main->RandomCode()));
            root->SetIsModified(true);
            if (root == main)
                FMainMarkedByPage = byPages ? main->RandomCode() : QString();
        } else if (!ANode->IsModified() && root == main && root != ANode && main->IsModified()
                   && !FMainMarkedByPage.isEmpty() && FMainMarkedByPage == main->RandomCode()) {
            // Every change undone: the project is as saved again.
            std::function<bool(const TBrimAbstractNode *)> anyChanged = [&](const TBrimAbstractNode *AParent) {
                const QList<TBrimAbstractNode *> &items = AParent->AllNodeItems();
                return std::any_of(items.begin(), items.end(),
                                   [&](const TBrimAbstractNode *n) { return n->IsModified() || anyChanged(n); });
            };
            // The search goes through all levels below the main module but leaves out the module
            // itself, whose own mark is the one in question.
            if (!anyChanged(main)) {
                FMainMarkedByPage.clear();
                main->SetIsModified(false);
            }
        }
        if (root == main && FProjectDisplay)
            FProjectDisplay->UpdatePageModified(root);
    }
    // The team flag is only raised here. When the main module becomes unmodified again, an earlier
    // change may still await synchronisation, so the state stays psNeedSync.
    if (ANode == main) {
        FEventsAdapter->DoProjectModifiedChangeEvent();
        if (IsTeamProject()) {
            TBrimEnterpriseParam *team = FDocument->EnterpriseParams();
            if (main->IsModified())
                team->IsModified = true;
            if (team->IsModified) {
                FEnterpriseSyncState = psNeedSync;
                if (OnSyncStateChange)
                    OnSyncStateChange(psNeedSync);
            }
        }
    }
}

// --- team data --------------------------------------------------------------------------------------

void TProjectManager::UpgradePagesInStream(QIODevice &AStream)
{
    // Brings received pages to the current format inside the given stream. Without an installed
    // upgrade the pages are left as they are, which is logged but is no error.
    const TBrimDocumentUpgradeRoutines &upgrade = DocumentUpgradeRoutines();
    if (!upgrade.UpgradeDocumentPages) {
        Log()->Warn(QStringLiteral("Received pages are taken as they are: no page upgrade is installed."));
        return;
    }
    auto strategy = std::make_shared<TProjectDefaultDocumentStrategy>();
    strategy->BeforeSave(AStream, omReadWrite);
    // AfterSave must follow BeforeSave on both paths. On failure the container's pending changes
    // are discarded first, and the error then goes on to the caller.
    try {
        upgrade.UpgradeDocumentPages(strategy.get(), nullptr);
    } catch (...) {
        if (auto *zip = dynamic_cast<TProjectDefaultDocumentStrategy *>(strategy.get()))
            if (zip->ZipFile())
                zip->ZipFile()->Discard();
        strategy->AfterSave();
        throw;
    }
    strategy->AfterSave();
}

// Merges received pages into the bytes read from AFileName and writes the result to the project's
// file. The merge happens in memory, so an error before the write leaves the file on disk alone.
// Failures are thrown; the result is true whenever the method returns.
bool TProjectManager::UpdatePagesData(const QString &AFileName, QIODevice &AStream, bool AIsIndexFile,
                                      const QStringList &ARemovePages)
{
    AssertTrue(FDocument != nullptr, QStringLiteral("No project is open."));
    QByteArray bytes = ReadProjectFile(AFileName);
    QBuffer target(&bytes);
    target.open(QIODevice::ReadWrite);
    // An index file holds no pages, so the page upgrade is skipped for it.
    if (!AIsIndexFile)
        UpgradePagesInStream(AStream);
    FDocument->EnterpriseUpdatePagesData(target, AStream, AIsIndexFile, ARemovePages);
    WriteProjectFile(FFileName, target.data());
    // The merged bytes never passed through the memory copy, so the stamp and digest are taken
    // from disk; otherwise the next save would take this write for one by another program.
    RememberFileStamp();
    return true;
}

// Answers the same stream, upgraded in place, and not a new object, so ownership stays with the
// caller. Null means that there was no stream or that the upgrade failed.
QIODevice *TProjectManager::UpdatePagesDataToStream(QIODevice *AStream)
{
    if (!AStream)
        return nullptr;
    try {
        UpgradePagesInStream(*AStream);
        return AStream;
    } catch (const std::exception &e) {
        Log()->Error(QStringLiteral("UpdatePagesDataToStream ") + ErrorText(e));
        return nullptr;
    }
}

// --- template upload --------------------------------------------------------------------------------

void TProjectManager::UploadTemplate(TBrimTemplateType ATemplateType)
{
    IProjectUserInterface *ui = ProjectUI();
    try {
        // Said in the interface language (the bare text was Chinese only).
        if (CanSaveAs())
            throw EIngoreInfoError(
                ProjectMsg(msgCloudSyncIsNewProjectAlert, "Current project is a new one. Please save and then continue."));
        // A save that fails has told the user why.
        if (CanSave() && !Save())
            return;
        TTemplateUploadOptions options;
        options.TemplateType = ATemplateType;
        if (!ui->AskTemplateUpload(ATemplateType, options))
            return;
        const TBrimProjectParams &params = FDocument->ProjectParam()->Params;
        // Set again because the dialog was given the options to fill in; the type asked for by the
        // caller is the one that counts.
        options.TemplateType = ATemplateType;
        options.TemplatePlatform = params.BrimPlatform;
        options.TemplateWidth = params.FDefaultPageSize.width();
        options.TemplateHeight = params.FDefaultPageSize.height();
        options.TemplatePageCount = FDocument->GetAllPageCount();
        options.IsLandscape = params.ScreenOrientation == MoLandscape;
        QString zipPath;
        {
            ui->ShowBusy(ProjectMsg(msgExporting, "Exporting..."));
            auto hide = qScopeGuard([ui] { ui->HideBusy(); });
            // The page pictures open each page in turn; the user stays on theirs.
            TBrimAbstractPage *shown = Display() ? Display()->GetCurrentOpenPage() : nullptr;
            // Guards run in reverse order, so the user's page is opened again while the busy sign
            // is still up. Both also run when building the package fails.
            auto back = qScopeGuard([this, shown] {
                if (shown && Display() && Display()->GetCurrentOpenPage() != shown)
                    Display()->OpenPage(shown);
            });
            // Messages meant for the user pass unchanged. Other errors are logged in detail and
            // replaced by one plain sentence.
            try {
                zipPath = FFragment->BuildTemplatePackage();
            } catch (const EIngoreInfoError &) {
                throw;
            } catch (const std::exception &e) {
                Log()->Error(QStringLiteral("UploadTemplate ") + ErrorText(e));
                throw ETalvikError(QStringLiteral("The template package could not be built."));
            }
        }
        // The package is deleted in the callback and not here, since the upload still needs it,
        // and this is done whether the upload succeeded (code 0) or failed. The callback holds
        // only the interface, so it does not depend on this manager or its project still being
        // there.
        ui->UploadTemplate(zipPath, options,
                           [ui](const QString &AZipPath, const QString &AAddress, const TTemplateUploadResult &AResult) {
                               if (AResult.Code != 0)
                                   ui->Ok(AResult.ServerInfo, QString());
                               else
                                   ui->OpenAddress(AAddress);
                               DeleteFile(AZipPath, false);
                           });
    } catch (const EIngoreInfoError &e) {
        ui->Ok(e.Message(), QString());
    } catch (const ETalvikError &e) {
        ui->SubmitErrorReport(QStringLiteral("UploadTemplate"), e.Message());
        ui->Ok(e.Message(), QString());
    } catch (const std::exception &e) {
        ui->SubmitErrorReport(QStringLiteral("UploadTemplate"), ErrorText(e));
        ui->Ok(ProjectMsg(msgExportAppError, "Export demo project failed."), QString());
    }
}
