#pragma once
// The open project of the application: one document, the in-memory copy of
// its file, its backups, the controls that show it and the events the main
// window hears. Creates, opens, saves, reloads and closes projects; every
// operation runs on the UI thread and one worker status keeps them apart.
#include "UBrimDocument.h"
#include "UBrimProjectDisplay.h"
#include "UProjectEvents.h"
#include "UBrimZipFile.h"
#include "UProjectUserInterface.h"

#include <QBuffer>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class TBackupManager;
class TProjectFragment;
class TBackupEntry;

enum class TWorkerStatus { psNormal, psOpening, psSaving, psBackuping, psRestore, psWorking };

enum TProjectCloseState { pcsCloseOK, pcsCloseSave };
class TProjectCloseStatus
{
public:
    TProjectCloseStatus() = default;
    TProjectCloseStatus(std::initializer_list<TProjectCloseState> AStates)
    {
        for (TProjectCloseState s : AStates)
            FBits |= 1u << s;
    }
    bool Contains(TProjectCloseState s) const { return (FBits & (1u << s)) != 0; }
    bool IsEmpty() const { return FBits == 0; }
    bool operator==(const TProjectCloseStatus &o) const { return FBits == o.FBits; }

private:
    unsigned FBits = 0;
};

// Where a team project goes when it is saved under a new name: its local team
// file, made from its title, ID and sync ID. The team workspace installs it;
// without one a team project is saved through the save dialog.
using TTeamFilePathMaker = std::function<QString(const QString &ATitle, const QString &AID, const QString &ASyncID)>;
// The project title a team file's name carries.
using TTeamFileTitleReader = std::function<QString(const QString &AFilePath)>;
void RegisterTeamFilePathMaker(TTeamFilePathMaker AMaker, TTeamFileTitleReader ATitleReader = {});
class TProjectManager;
// Makes the open project a local team file of its own (a project opened to
// start a new team project). The team workspace installs it.
using TTeamFileRecorder = std::function<void(TProjectManager *AManager)>;
void RegisterTeamFileRecorder(TTeamFileRecorder ARecorder);

// What a project file looked like on disk when this program last read or
// wrote it: a save notices another writer by a difference.
struct TProjectFileStamp
{
    QString Path;
    qint64 Size = -1;
    qint64 ModifiedNs = 0;
    qint64 ChangedNs = 0;
    quint64 Inode = 0;
    quint64 Device = 0;
    bool operator==(const TProjectFileStamp &) const = default;
    // The file's stamp now; none when it cannot be read.
    static std::optional<TProjectFileStamp> Of(const QString &AFileName);
};

enum TEnterpriseProjectSyncState { psNone, psNeedSync };
enum TEnterpriseProjectSyncOperation { psoNone, psoSync };

class TProjectManager
{
public:
    // The owner is not kept: whoever creates the manager frees it.
    explicit TProjectManager(void *AOwner = nullptr);
    virtual ~TProjectManager();
    TProjectManager(const TProjectManager &) = delete;
    TProjectManager &operator=(const TProjectManager &) = delete;

    // --- project operations ---
    bool CreateNew(QWidget *ATreeParent, QWidget *AMasterParent, const TBrimProjectParams &AParams);
    bool OpenProject(QWidget *ATreeParent, QWidget *AMasterParent, const QString &AFileName, bool IsAddHistory);
    bool Save() { return Save(sstNormal); }
    bool SaveAs() { return SaveAs(sstNormal); }
    bool CanSave() const;
    bool CanSaveAs() const;
    TProjectCloseStatus CloseProject();
    bool ReloadProject();
    void ReloadProjectThrowException(bool ForceBackup);
    void SetFileName(const QString &AFileName, bool AIsTeamProject);
    QString GetProjectCaption() const;
    QPointF GetMaxValidSize(const QList<TBrimAbstractNode *> &ANodes, bool IsOnlyCalculationWorkerSpaceSize) const;
    bool UpdatePagesData(const QString &AFileName, QIODevice &AStream, bool AIsIndexFile,
                         const QStringList &ARemovePages);
    QIODevice *UpdatePagesDataToStream(QIODevice *AStream);
    void UploadTemplate(TBrimTemplateType ATemplateType);
    virtual void SetPageItemModifiedChange(TBrimAbstractNode *ANode);

    // Whole-project write to a named file (Save As, the upgrade while opening).
    void SaveProjectToFile(const QString &AFileName, TProjectSaveStorageType AStorageType);
    bool CanOperate() const;

    // --- checks of project files ---
    static bool ValidateFileFormat(TBrimZipFile &AZip);
    static bool ValidateFileFormat(const QByteArray &ABytes);
    static bool ValidateFileFormat(QIODevice *AStream);
    static bool ValidateFileFormat(const QString &AFileName);
    static bool ValidateEnterpriseFileFormat(QIODevice *AStream);
    static bool ValidateEnterpriseFileFormat(TBrimZipFile &AZip);
    static QString GetDefaultProjectName();
    static QString GetDefaultHomePageName();
    // The user's read-only flag: no write permission for the owner. The bits
    // count, not only the access check, which a privileged user always passes.
    static bool IsReadOnlyFile(const QString &AFileName);
    // Gives the owner write permission back; the file may stay read-only
    // (another owner's file, a read-only disk).
    static void ClearReadOnlyFlag(const QString &AFileName);
    // The demo project in the user data folder; it opens for reading only.
    static QString DemoProjectFileName();

    // --- properties ---
    QString Name() const;
    const QString &FileName() const { return FFileName; }
    QString FileNameWithoutExtension() const;
    QString ID() const;
    TWorkerStatus WorkerStatus() const { return FWorkerStatus; }
    void SetWorkerStatus(TWorkerStatus AValue);
    TBrimDocument *Document() const { return FDocument.get(); }
    bool IsUseBackup() const { return FIsUseBackup; }
    void SetIsUseBackup(bool AValue) { FIsUseBackup = AValue; }
    bool IsReadOnly() const { return FReadonly; }
    void SetIsReadOnly(bool AValue) { FReadonly = AValue; }
    TBackupManager *BackupManager() const { return FBackupManager.get(); }
    IProjectDisplay *Display() const { return FProjectDisplay.get(); }
    IMasterDisplay *Masters() const { return FMasterDisplay.get(); }
    ITrashDisplay *TrashDisplay() const { return FTrashDisplay.get(); }
    TProjectPropertities *Properities() const { return FProperities.get(); }
    TProjectFragment *Fragment() const { return FFragment.get(); }
    TProjectEventAdapter *Events() const { return FEventsAdapter.get(); }
    IProjectAlert *PromptAlert() const { return FPromptAlert.get(); }
    bool IsTeamProject() const;
    std::function<void(TEnterpriseProjectSyncState)> OnSyncStateChange;
    std::function<void()> CloseProc;
    TEnterpriseProjectSyncState EnterpriseSyncState() const { return FEnterpriseSyncState; }
    // Stores the state and tells OnSyncStateChange.
    void SetEnterpriseSyncState(TEnterpriseProjectSyncState AValue);
    // psNeedSync while the team data holds unsynchronised changes.
    TEnterpriseProjectSyncState SyncState() const;
    TEnterpriseProjectSyncOperation SyncOperationState() const { return FSyncOperationState; }
    void SetSyncOperationState(TEnterpriseProjectSyncOperation AValue) { FSyncOperationState = AValue; }
    // The owner of the team requests of this project: their answers are
    // dropped once the manager is gone.
    QObject *RequestOwner() const { return FRequestOwner.get(); }
    // Points a team project at the file it was just saved into (team files
    // are named by the team folder, not by the user).
    void SetTeamFileName(const QString &AFileName)
    {
        // A file renamed keeps what is known of it.
        if (FFileStamp && FFileStamp->Path == FFileName)
            FFileStamp->Path = AFileName;
        FFileName = AFileName;
    }
    // Timed backups on or off.
    void SetBackupsEnabled(bool AValue) { SetBackupEnable(AValue); }
    // The progress overlay of the team operations on the open project.
    QWidget *EnterpriseAlertWindow() const { return FEnterpriseAlertWindow.get(); }
    void SetEnterpriseAlertWindow(std::unique_ptr<QWidget> AWindow) { FEnterpriseAlertWindow = std::move(AWindow); }
    // The in-memory copy of the project file.
    QByteArray MemoryCopy() const;
    // The file was written or replaced by another program (or another
    // session) since this one last read or wrote it.
    bool IsFileChangedOnDisk();
    // Takes the file as it is now as the one this program knows: for those
    // that write the open project's file themselves.
    void RememberFileStamp();
    // Shows a text through the prompt alert (dropped without one).
    void Alert(const QString &AText) const;

    // Set while the manager itself passes a modified flag upward.
    bool IsReceivingModifyChange() const { return FIsReceivingModifyChange; }
    // The signed-in user's team role changed: an open team project becomes
    // read-only for a guest and editable again for anyone else.
    void ApplyTeamRole();

protected:
    bool Save(TProjectSaveStorageType AStorageType);
    bool SaveAs(TProjectSaveStorageType AStorageType);

private:
    friend class TBackupManager;
    void DoOpenProject(QWidget *ATreeParent, QWidget *AMasterParent, const QString &AFileName, bool IsAddHistory);
    void DoCreateNew(QWidget *ATreeParent, QWidget *AMasterParent, const TBrimProjectParams &AParams);
    void LoadProjectFileToMemory(const QString &AFileName);
    void CreateDocument();
    void DoCreateBackupManager();
    void CreateDisplays(QWidget *ATreeParent, QWidget *AMasterParent, bool AIsShowAllNode);
    void ApplyReadOnlyState();
    void ClearProject();
    void SaveToCurrentFile(TProjectSaveStorageType AStorageType);
    void RememberFileContentAfterFailedWrite();
    // Asks what to do when the file changed on disk; true when the save goes on.
    bool ConfirmOverwriteOfChangedFile(TProjectSaveStorageType AStorageType, bool &AResult);
    QString AskSaveAsFileName();
    void HandleSaveError(const std::exception &AError, const QString &AMethod);
    void DoReopenProject();
    // Copies the team file to ANewPath, deletes the old one and takes the new
    // path; an existing file there is left alone and the project keeps its file.
    void MoveTeamFile(const QString &ANewPath);
    // Raises what opening the file would raise; nothing is changed.
    void CheckFileOpens(const QString &AFileName) const;
    void SetBackupEnable(bool AValue);
    void UpgradePagesInStream(QIODevice &AStream);

    QString FFileName;
    std::unique_ptr<QBuffer> FMemoryStream;
    // The file as last read or written, and whether the memory copy still
    // holds exactly its bytes.
    std::optional<TProjectFileStamp> FFileStamp;
    bool FMemoryMatchesFile = false;
    // The open team project was made read-only because the user is a guest.
    bool FReadOnlyForGuest = false;
    // The digest of the file's bytes as last read or written, kept while the
    // memory copy no longer holds them (after a failed write); empty otherwise.
    QByteArray FFileDigest;
    // Save As asked from the question about a file changed on disk.
    bool FIsSavingBesideChangedFile = false;
    // Where the controls of the open project live; a reload puts the new ones there.
    QPointer<QWidget> FTreeParent;
    QPointer<QWidget> FMasterParent;
    TWorkerStatus FWorkerStatus = TWorkerStatus::psNormal;
    std::unique_ptr<TBrimDocument> FDocument;
    std::unique_ptr<TBackupManager> FBackupManager;
    std::unique_ptr<IProjectDisplay> FProjectDisplay;
    std::unique_ptr<IMasterDisplay> FMasterDisplay;
    std::unique_ptr<ITrashDisplay> FTrashDisplay;
    std::unique_ptr<TProjectPropertities> FProperities;
    std::unique_ptr<TProjectFragment> FFragment;
    std::shared_ptr<IProjectAlert> FPromptAlert;
    bool FIsReceivingModifyChange = true;
    // The project's change code right after a page's change marked it; the
    // mark may go again when that page is back as saved, unless the project
    // was changed on its own since (its code moved on).
    QString FMainMarkedByPage;
    bool FIsUseBackup = true;
    std::unique_ptr<TProjectEventAdapter> FEventsAdapter;
    bool FReadonly = false;
    TEnterpriseProjectSyncState FEnterpriseSyncState = psNone;
    TEnterpriseProjectSyncOperation FSyncOperationState = psoNone;
    std::unique_ptr<QObject> FRequestOwner;
    std::unique_ptr<QWidget> FEnterpriseAlertWindow;
};
