#pragma once
// Timed backups of the open project: copies of the project container with a
// "Brim.property" entry in the backup folder, at most 60 per project, listed
// on a worker thread, restored into the open project or into a file the user
// chose.
#include "UBrimDocumentParams.h"

#include <QDateTime>
#include <QFuture>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>

class TProjectManager;
class TBackupManager;

enum TBackupLoadMode { BlNormal, BlSimple };

inline const QString BrimBackupPropertyEntry = QStringLiteral("Brim.property");
inline const QString BrimBackupExtension = QStringLiteral(".bbxbak");
inline constexpr int BrimMaxBackupsPerProject = 60;

class TBackupEntry
{
public:
    TBackupEntry(TBackupManager *AProjectBackup, const QString &AFileName);

    std::unique_ptr<TBackupEntry> Clone() const;
    bool Validate() const;
    void Clear();
    // The pages of the backup (thumbnails and tree paths) for the history dialog.
    bool LoadProject();

    const QString &ProjectID() const { return FProjectID; }
    const QString &ProjectName() const { return FProjectName; }
    const QDateTime &BackupTime() const { return FBackupTime; }
    const QString &BackupFilename() const { return FBackupFilename; }
    const QString &ProjectPath() const { return FProjectPath; }
    // A team project's copy stays one when it is given another path (the
    // file a restore writes).
    void SetProjectPath(const QString &AValue)
    {
        FProjectType = ProjectType();
        FProjectPath = AValue;
    }
    TBackupMode BackupMode() const { return FBackupMode; }
    void SetBackupMode(TBackupMode AValue) { FBackupMode = AValue; }
    TBrimProjectType ProjectType() const;
    const QList<QImage> &ThumbList() const { return FThumbList; }
    const QStringList &NameList() const { return FNameList; }

    // The "Brim.property" text of this entry (CR LF lines).
    QByteArray PropertyText() const;

private:
    friend class TBackupManager;
    TBackupManager *FProjectBackup;
    QString FProjectID;
    QString FProjectName;
    QDateTime FBackupTime;
    QString FBackupFilename;
    QList<QImage> FThumbList;
    QString FProjectPath;
    TBackupMode FBackupMode = bmNormal;
    QStringList FNameList;
    TBrimProjectType FProjectType = ptPersonalProject;
};

class TBackupManager
{
public:
    // With a manager it serves that project; without one it lists every project's backups.
    explicit TBackupManager(TProjectManager *AManager);
    ~TBackupManager();
    TBackupManager(const TBackupManager &) = delete;
    TBackupManager &operator=(const TBackupManager &) = delete;

    using TStreamCallback = std::function<void(QByteArray &AStream)>;
    void SetBackupCallback(TStreamCallback AProc) { FBackupCallback = std::move(AProc); }
    void SetBackupAfterCallback(TStreamCallback AProc) { FBackupSuccessCallback = std::move(AProc); }
    void SetLoadCompleteCallback(std::function<void()> AProc) { FLoadCompleteCallback = std::move(AProc); }

    bool BackupEnable() const;
    void SetBackupEnable(bool AValue);
    // Written in minutes (5 to 60, anything else 10); read in milliseconds.
    int BackupInterval() const;
    void SetBackupInterval(int AMinutes);
    TBackupLoadMode LoadMode() const { return FLoadMode; }
    void SetLoadMode(TBackupLoadMode AValue) { FLoadMode = AValue; }
    bool IsLoading() const { return FIsProjectLoading; }
    TProjectManager *Manager() const { return FManager; }
    const QList<TBackupEntry *> &BackupList() const { return FBackupList; }
    const QList<QList<TBackupEntry *>> &AllBackupList() const { return FAllBackupList; }
    QTimer *Timer() const { return FBackupTimer.get(); }

    TBackupEntry *ForceBackup(TBackupMode ABackupMode);
    TBackupEntry *ForceBackup(const QString &AFileName, TBackupMode ABackupMode = bmProjectCovert);
    void LoadBackups();
    // Blocks until a running scan has finished (its result still arrives on the UI thread).
    void WaitForLoad();
    void RestoreProject(TBackupEntry *AEntry);
    // Writes the backup to ATargetPath, which the user chose or confirmed (the
    // path the backup names is only the proposal), then hands it to AProc.
    void RestoreProjectByGlobal(TBackupEntry *AEntry, const QString &ATargetPath,
                                const std::function<void(const QString &)> &AProc);
    static qint64 GetBackupDiskSize();
    // Deletes the backup file of AEntry (only inside the backup folder) and
    // drops the entry from both lists; false, with the entry kept, when the
    // file could not be deleted.
    bool DeleteEntry(TBackupEntry *AEntry);

    // The timer's work, callable directly.
    void TimerTick();
    // Writes the backup file back over the open project's file (no reload).
    void WriteBackupToProject(TBackupEntry *AEntry, bool AIsMakeBackupFirst);

    // The backup file name of a project at a time, inside the backup folder.
    static QString MakeBackupFileName(const QString &AProjectID, const QString &AProjectTitle, const QDateTime &ATime);
    // Reads one backup file as the list would (null when it is skipped).
    std::unique_ptr<TBackupEntry> ReadEntry(const QString &AFileName, TBackupLoadMode AMode);

private:
    TBackupEntry *DoCreateBackupEntry(bool AIsForce, TBackupMode ABackupMode);
    TBackupEntry *SaveBackupStream(QByteArray &AStream, TBackupMode ABackupMode);
    // A fresh backup path for the open project, its folder created.
    QString PrepareBackupPath();
    // Stamps the backup's properties into AStream, writes it to APath and
    // lists it once the file is known to open.
    TBackupEntry *WriteBackupFile(const QString &APath, QByteArray &AStream, TBackupMode ABackupMode,
                                  const std::function<void(QByteArray &)> &ABeforeWrite);
    std::unique_ptr<TBackupEntry> NewEntry(const QString &AFileName, TBackupMode ABackupMode) const;
    void AddEntry(TBackupEntry *AEntry);
    void ClearLists();
    QString MainModuleCode() const;

    TStreamCallback FBackupCallback;
    TStreamCallback FBackupSuccessCallback;
    std::function<void()> FLoadCompleteCallback;
    TProjectManager *FManager;
    QList<TBackupEntry *> FBackupList;
    QList<QList<TBackupEntry *>> FAllBackupList;
    std::atomic<bool> FIsProjectLoading{false};
    std::unique_ptr<QTimer> FBackupTimer;
    QString FLastBackupMainModuleRandomCode;
    TBackupLoadMode FLoadMode = BlNormal;
    std::unique_ptr<QObject> FContext;
    QFuture<void> FScan;
};

class TBackupFactory
{
public:
    static std::unique_ptr<TBackupManager> CreateBackupManager(TProjectManager *AManager);
};

// A team project's copy gets a new project ID and loses its team data, so
// that it opens as a personal project.
QByteArray DetachTeamProjectStream(const QByteArray &AContainer);

// Writes a backup file over ATarget (a path the user chose or the open
// project's own file), detaching team data first; the target is replaced only
// when the copy is complete.
void RestoreBackupFile(const QString &ABackupFile, const QString &ATarget);

// Tests only: the clock that names and stamps new backups (null: the real one).
void SetBackupClock(std::function<QDateTime()> AClock);
