/*
 * Makes, lists, trims and restores backup files, each a project container with an added property
 * entry. A timer tick or a forced call prepares a path, gets the project's bytes from a callback,
 * adds the properties, writes the file and lists it once it has passed the format check. Loading
 * scans the folder on a worker thread and merges the result through a queued call. FBackupList
 * owns the entries, and FAllBackupList groups the same pointers by project. The timer and the
 * project's worker status are switched around the work so that a tick does not cut into a backup
 * or a restore.
 */
#include "UBackupManager.h"

#include "UBrimDocument.h"
#include "UBrimDocumentReader.h"
#include "UBrimProjectFile.h"
#include "UBrimZipFile.h"
#include "UProjectManager.h"
#include "UProjectMessages.h"
#include "UProjectUserInterface.h"
#include "options/UBrimLakeOptions.h"
#include "resources/UAppUtils.h"
#include "talvik/TalvikLogger.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QScopeGuard>
#include <QMetaEnum>
#include <QFile>
#include <QPainter>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <pugixml.hpp>

namespace {

// Holds the replaceable clock; while it is empty, Now() gives the system time.
std::function<QDateTime()> &Clock()
{
    static std::function<QDateTime()> value;
    return value;
}

QDateTime Now() { return Clock() ? Clock()() : QDateTime::currentDateTime(); }

// The name goes into the property entry and ModeFromName reads it back, so renaming an enumerator
// affects files already written.
QString ModeName(TBackupMode AMode) { return QString::fromLatin1(QMetaEnum::fromType<TBackupMode>().valueToKey(AMode)); }

TBackupMode ModeFromName(const QString &AName)
{
    bool ok = false;
    const int v = QMetaEnum::fromType<TBackupMode>().keyToValue(AName.toLatin1().constData(), &ok);
    // An unknown or missing mode counts as normal, so the backup still loads.
    return ok ? TBackupMode(v) : bmNormal;
}

TBrimProjectType TypeFromName(const QString &AName)
{
    // Anything but the exact team name counts as personal, an empty value included.
    return AName == QStringLiteral("ptTeamProject") ? ptTeamProject : ptPersonalProject;
}

// A name part of a backup file: no separators, dots or control characters,
// and short, whatever the project file says.
QString SafeNamePart(const QString &AText)
{
    QString text = ReplaceInvalidFileChars(AText);
    text.remove(QChar(u'/'));
    QString clean;
    for (QChar c : text)
        if (c.isPrint())
            clean += c;
    // Trimming comes before the cut to 80 characters, so leading spaces do not use up the length.
    return clean.trimmed().left(80);
}

// A time other than midnight gets a trailing space, so 13:05:09 ends in one and 00:00:00 does not.
// ReadEntry trims the value before parsing, and that must stay as long as this format does.
QString BackupTimeText(const QDateTime &ATime)
{
    const QString text = ATime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return ATime.time() == QTime(0, 0) ? text : text + u' ';
}

// Name=value lines, either UTF-8 or the older 8-bit text.
QHash<QString, QString> ParseProperties(const QByteArray &ABytes)
{
    // Bytes that are not valid UTF-8 decode to replacement characters; finding one means the text
    // is read again as Latin-1.
    QString text = QString::fromUtf8(ABytes);
    if (text.contains(QChar::ReplacementCharacter))
        text = QString::fromLatin1(ABytes);
    QHash<QString, QString> values;
    for (const QString &line : text.split(u'\n')) {
        QString l = line;
        if (l.endsWith(u'\r'))
            l.chop(1);
        // The split is at the first equals sign, so "ProjectName=a=b" gives the value "a=b". Lines
        // without a name are skipped, and a repeated name keeps its last value.
        const qsizetype eq = l.indexOf(u'=');
        if (eq > 0)
            values.insert(l.left(eq), l.mid(eq + 1));
    }
    return values;
}

bool HasTeamData(const QByteArray &ABytes)
{
    QBuffer buffer;
    buffer.setData(ABytes);
    buffer.open(QIODevice::ReadOnly);
    return TProjectManager::ValidateEnterpriseFileFormat(&buffer);
}

// Owns the scanned entries while they travel from the worker to the manager. If the queued call is
// never delivered, dropping the last reference frees them. Whoever takes the entries over must
// clear List, or they would be deleted twice.
struct TScanResult
{
    QList<TBackupEntry *> List;
    ~TScanResult() { qDeleteAll(List); }
};

} // namespace

// An empty function brings back the system time.
void SetBackupClock(std::function<QDateTime()> AClock) { Clock() = std::move(AClock); }

// Turns a team project's container into an independent project: the index gets a new ID and loses
// its team data, while the other entries are not touched here.
QByteArray DetachTeamProjectStream(const QByteArray &AContainer)
{
    TBrimZipFile zip;
    zip.Open(AContainer, true);
    pugi::xml_document index;
    LoadEntryXml(index, zip.Read(BrimMainIndexEntry), BrimMainIndexEntry);
    pugi::xml_node root = index.document_element();
    WriteAttrStr(root, QStringLiteral("ID"), NewGUIDString());
    // The loop removes each such element, however many there are, and fetches the child anew
    // because the removed node is no longer valid.
    while (pugi::xml_node team = root.child("enterprise"))
        root.remove_child(team);
    zip.Write(BrimMainIndexEntry, ProjectEntryBytes(index));
    return zip.Close();
}

// The checks come before the target is touched, so a missing or damaged backup, or a read-only
// target, leaves the existing file as it was. Failures are thrown to the caller.
void RestoreBackupFile(const QString &ABackupFile, const QString &ATarget)
{
    if (!QFileInfo::exists(ABackupFile))
        throw EFileNotFoundError(QFileInfo(ABackupFile).fileName());
    // The file is read once; the bytes that are checked are the same ones that are converted and
    // written.
    QByteArray bytes = ReadProjectFile(ABackupFile);
    if (!TProjectManager::ValidateFileFormat(bytes))
        throw ETalvikError(ProjectMsg(msgBackupFileHasBeenDamaged, "Backup files have been damaged."));
    if (HasTeamData(bytes))
        bytes = DetachTeamProjectStream(bytes);
    if (TProjectManager::IsReadOnlyFile(ATarget))
        throw EIngoreInfoError(ProjectMsg(msgProjectSaveErrorByPermission,
                                          "File cannot be saved because you don't have permission."));
    ForceFileDirectory(ATarget);
    WriteProjectFile(ATarget, bytes);
}

// --- TBackupEntry -------------------------------------------------------------------------------

TBackupEntry::TBackupEntry(TBackupManager *AProjectBackup, const QString &AFileName)
    : FProjectBackup(AProjectBackup), FBackupFilename(AFileName)
{
}

// The page names and thumbs are not copied; a clone gets its own through LoadProject.
std::unique_ptr<TBackupEntry> TBackupEntry::Clone() const
{
    auto entry = std::make_unique<TBackupEntry>(FProjectBackup, FBackupFilename);
    entry->FProjectID = FProjectID;
    entry->FProjectName = FProjectName;
    entry->FBackupTime = FBackupTime;
    entry->FProjectPath = FProjectPath;
    entry->FProjectType = FProjectType;
    return entry;
}

// Tests only that the file exists, not that its content can be read.
bool TBackupEntry::Validate() const { return QFileInfo::exists(FBackupFilename); }

void TBackupEntry::Clear()
{
    FThumbList.clear();
    FNameList.clear();
}

TBrimProjectType TBackupEntry::ProjectType() const
{
    // A copy of a local team file counts as a team project, whatever it says.
    if (FProjectType == ptPersonalProject && !FProjectPath.isEmpty()
        && FProjectPath.contains(QDir::cleanPath(GetEnterpriseDir())))
        return ptTeamProject;
    return FProjectType;
}

QByteArray TBackupEntry::PropertyText() const
{
    // The path is left out for a team project. ProjectType() is therefore written with the path
    // already considered, since a reader could no longer tell the type from it.
    const QString personalPath = ProjectType() == ptTeamProject ? QString() : FProjectPath;
    QString text;
    // The names before the equals signs are the ones ReadEntry looks up. ParseProperties strips
    // the carriage return at the end of each line.
    text += QStringLiteral("ProjectName=") + FProjectName + QStringLiteral("\r\n");
    text += QStringLiteral("ProjectID=") + FProjectID + QStringLiteral("\r\n");
    text += QStringLiteral("BackupMode=") + ModeName(FBackupMode) + QStringLiteral("\r\n");
    text += QStringLiteral("BackupTime=") + BackupTimeText(FBackupTime) + QStringLiteral("\r\n");
    text += QStringLiteral("ProjectPath=") + personalPath + QStringLiteral("\r\n");
    text += QStringLiteral("ProjectType=") + ProjectTypeToName(ProjectType()) + QStringLiteral("\r\n");
    return text.toUtf8();
}

// Opens the backup as a document of its own and collects a name and a picture for each page. It
// returns false with both lists empty when the file is missing or cannot be read.
bool TBackupEntry::LoadProject()
{
    Clear();
    if (!Validate())
        return false;
    try {
        const QByteArray bytes = ReadProjectFile(FBackupFilename);
        TBrimDocument doc;
        doc.SetDocumentType(dtBackup);
        doc.SuspendNotification();
        {
            // The guard restarts the notifications even when opening throws.
            auto restart = qScopeGuard([&] { doc.RestartNotification(); });
            QBuffer buffer;
            buffer.setData(bytes);
            buffer.open(QIODevice::ReadOnly);
            doc.Open(buffer, omRead, QString());
        }
        const TBrimPlatform platform = doc.ProjectParam()->Params.BrimPlatform;
        for (TBrimPage *page : doc.GetAllPages()) {
            const QImage thumb = page->Thumb();
            QImage image(BrimThumbSize, BrimThumbSize, QImage::Format_ARGB32);
            // Web and blank pages, and pages without a thumb, get a white ground and a grey frame;
            // the others keep their transparency.
            if (platform == MtWeb || platform == MtBlank || thumb.isNull()) {
                image.fill(Qt::white);
                QPainter painter(&image);
                if (!thumb.isNull())
                    painter.drawImage(0, 0, thumb);
                painter.setPen(QPen(QColor::fromRgba(0xFFE0E0E0u), 2));
                // The pen is 2 wide and centred on its path, so the inset of 1 keeps the whole
                // stroke inside the image: for a size of 100 the path runs from 1 to 99 and the
                // stroke covers 0 to 100.
                painter.drawRect(QRectF(1, 1, BrimThumbSize - 2, BrimThumbSize - 2));
            } else {
                image.fill(Qt::transparent);
                QPainter painter(&image);
                painter.drawImage(0, 0, thumb);
            }
            // The two lists grow together, so an index means the same page in both.
            FNameList << page->GetTreePath(QStringLiteral("/"));
            FThumbList << image;
        }
        return true;
    } catch (const std::exception &e) {
        Log()->Error(QStringLiteral("TBackupEntry.LoadProject ") + ErrorText(e));
        // Pages collected before the failure are dropped, so no partial result remains.
        Clear();
        return false;
    }
}

// --- TBackupManager -----------------------------------------------------------------------------

TBackupManager::TBackupManager(TProjectManager *AManager) : FManager(AManager), FContext(std::make_unique<QObject>())
{
    // Without a project manager there is no timer, and the object serves the list of all projects'
    // backups instead of making timed ones.
    if (FManager) {
        FBackupTimer = std::make_unique<QTimer>();
        FBackupTimer->setSingleShot(false);
        QObject::connect(FBackupTimer.get(), &QTimer::timeout, FContext.get(), [this] { TimerTick(); });
        // Used when there are no options; SetBackupInterval also checks a configured value.
        int minutes = 10;
        if (TAppOption *options = GetAppOption())
            minutes = options->Project.AutoBackupInternal;
        SetBackupInterval(minutes);
    }
}

TBackupManager::~TBackupManager()
{
    if (FBackupTimer)
        FBackupTimer->stop();
    // A scan still running must end before its result has nowhere to go.
    FScan.waitForFinished();
    // Destroying the context discards a scan result that is queued but not delivered, so its
    // closure cannot run on a destroyed manager. This has to follow the wait above, as the running
    // scan still posts to the context.
    FContext.reset();
    FBackupTimer.reset();
    ClearLists();
}

void TBackupManager::ClearLists()
{
    // The groups hold the same pointers as FBackupList, so they are emptied without deleting and
    // each entry is freed once.
    FAllBackupList.clear();
    qDeleteAll(FBackupList);
    FBackupList.clear();
}

// Deletes the backup file and then the entry itself; after true the caller's pointer is no longer
// valid. On false both the entry and its place in the list remain.
bool TBackupManager::DeleteEntry(TBackupEntry *AEntry)
{
    // The list is searched by pointer value, so an entry that has already been freed is turned
    // away without being read.
    if (!AEntry || !FBackupList.contains(AEntry))
        return false;
    const QFileInfo file(AEntry->BackupFilename());
    const QString folder = QDir(GetBackupDir()).canonicalPath();
    // A name read from somewhere else must never delete outside the folder.
    if (folder.isEmpty() || QFileInfo(file.absolutePath()).canonicalFilePath() != folder
        || !file.fileName().endsWith(BrimBackupExtension) || file.isSymLink())
        return false;
    // A file that is already gone is no failure; the entry is then simply removed.
    if (file.exists() && !QFile::remove(file.absoluteFilePath()))
        return false;
    FBackupList.removeAll(AEntry);
    // The entry must leave the groups before it is deleted, and a group that becomes empty goes
    // too.
    for (qsizetype i = FAllBackupList.size() - 1; i >= 0; --i) {
        FAllBackupList[i].removeAll(AEntry);
        if (FAllBackupList[i].isEmpty())
            FAllBackupList.removeAt(i);
    }
    delete AEntry;
    return true;
}

bool TBackupManager::BackupEnable() const { return FBackupTimer && FBackupTimer->isActive(); }

void TBackupManager::SetBackupEnable(bool AValue)
{
    if (!FBackupTimer)
        return;
    // Asking for true starts the timer only if the project uses backups; otherwise it is stopped.
    // The guards in the backup methods rely on this when they pass true without checking. Starting
    // also begins a full new interval, so a forced backup postpones the next tick.
    if (AValue && FManager && FManager->IsUseBackup())
        FBackupTimer->start();
    else
        FBackupTimer->stop();
}

// The result is in milliseconds, while SetBackupInterval takes minutes; without a timer it is 0.
int TBackupManager::BackupInterval() const { return FBackupTimer ? FBackupTimer->interval() : 0; }

void TBackupManager::SetBackupInterval(int AMinutes)
{
    if (!FBackupTimer)
        return;
    // A value outside 5 to 60 becomes 10 and not the nearest limit: 3 and 90 both give 10 minutes,
    // 600000 ms.
    const int minutes = AMinutes >= 5 && AMinutes <= 60 ? AMinutes : 10;
    FBackupTimer->setInterval(minutes * 60000);
}

// DoCreateBackupEntry compares this code with the one of the last backup to see whether a new one
// is needed. Without a document it is empty.
QString TBackupManager::MainModuleCode() const
{
    TBrimDocument *doc = FManager ? FManager->Document() : nullptr;
    return doc ? doc->MainModule()->RandomCode() : QString();
}

// Builds "{ID}-title-yyyyMMddhhmmss" plus the extension inside the backup folder. ReadEntry takes
// ID, title and day from this form when it reads names only, so both must change together.
QString TBackupManager::MakeBackupFileName(const QString &AProjectID, const QString &AProjectTitle,
                                           const QDateTime &ATime)
{
    const QString folder = QDir(GetBackupDir()).absolutePath();
    const QString name = u'{' + SafeNamePart(AProjectID) + QStringLiteral("}-") + SafeNamePart(AProjectTitle) + u'-'
                         + ATime.toString(QStringLiteral("yyyyMMddhhmmss")) + BrimBackupExtension;
    const QString path = folder + u'/' + name;
    // Compares the folder of the finished path as a last check, independent of how the name parts
    // were cleaned.
    if (QFileInfo(path).absolutePath() != folder)
        throw ETalvikError(QStringLiteral("The backup name \"%1\" leaves the backup folder.").arg(name));
    return path;
}

std::unique_ptr<TBackupEntry> TBackupManager::NewEntry(const QString &AFileName, TBackupMode ABackupMode) const
{
    // The entry stores a non-const manager pointer, hence the cast in this const method. Without a
    // project manager the ID, name and path stay empty.
    auto entry = std::make_unique<TBackupEntry>(const_cast<TBackupManager *>(this), AFileName);
    entry->FProjectID = FManager ? FManager->ID() : QString();
    entry->FProjectName = FManager ? FManager->Name() : QString();
    entry->FBackupTime = Now();
    entry->FProjectPath = FManager ? FManager->FileName() : QString();
    entry->FProjectType = FManager && FManager->Document() ? FManager->Document()->ProjectParam()->ProjectType
                                                           : ptPersonalProject;
    entry->FBackupMode = ABackupMode;
    return entry;
}

// Takes ownership of the entry and keeps the list newest first and within the limit. Older entries
// may be deleted here, so a pointer obtained earlier can become invalid.
void TBackupManager::AddEntry(TBackupEntry *AEntry)
{
    // A file replaced under the same name keeps one entry.
    for (qsizetype i = FBackupList.size() - 1; i >= 0; --i)
        if (FBackupList[i] != AEntry && FBackupList[i]->FBackupFilename == AEntry->FBackupFilename)
            delete FBackupList.takeAt(i);
    FBackupList.insert(0, AEntry);
    // Entries whose file has vanished go first, so they do not count towards the limit below.
    for (qsizetype i = FBackupList.size() - 1; i >= 0; --i)
        if (!FBackupList[i]->Validate())
            delete FBackupList.takeAt(i);
    while (FBackupList.size() > BrimMaxBackupsPerProject) {
        TBackupEntry *oldest = FBackupList.takeLast();
        // The list is newest first, so the last entry is the oldest; its file goes with it.
        DeleteFile(oldest->FBackupFilename, false);
        delete oldest;
    }
}

TBackupEntry *TBackupManager::ForceBackup(TBackupMode ABackupMode)
{
    // The timer rests while the backup runs, and the guard turns it on again however the method
    // ends.
    SetBackupEnable(false);
    auto enable = qScopeGuard([this] { SetBackupEnable(true); });
    return DoCreateBackupEntry(true, ABackupMode);
}

void TBackupManager::TimerTick()
{
    // A tick during another job, such as a restore, is skipped; the next one tries again.
    if (!FManager || FManager->WorkerStatus() != TWorkerStatus::psNormal)
        return;
    SetBackupEnable(false);
    auto enable = qScopeGuard([this] { SetBackupEnable(true); });
    DoCreateBackupEntry(false, bmNormal);
}

// Returns null both when no backup is needed and when it failed; a failure has then been reported
// and logged. A forced backup skips the test for changes and leaves the worker status alone.
TBackupEntry *TBackupManager::DoCreateBackupEntry(bool AIsForce, TBackupMode ABackupMode)
{
    AssertTrue(bool(FBackupCallback), QStringLiteral("The backup writer is not set."));
    // Read before the writing starts: if the code changes meanwhile, the older value is remembered
    // and the next tick sees a difference.
    const QString code = MainModuleCode();
    const bool needed = AIsForce
                        || (FManager && FManager->WorkerStatus() == TWorkerStatus::psNormal
                            && code != FLastBackupMainModuleRandomCode);
    if (!needed)
        return nullptr;
    // Declared outside the try so that the handler can delete an unfinished file; it is still
    // empty if preparing the path failed.
    QString path;
    try {
        path = PrepareBackupPath();
        {
            bool marked = false;
            if (!AIsForce && FManager && FManager->WorkerStatus() == TWorkerStatus::psNormal) {
                FManager->SetWorkerStatus(TWorkerStatus::psBackuping);
                marked = true;
            }
            // Resets the status only if it was set here. The guard runs during unwinding, so the
            // project is back to normal before the handler below shows a message.
            auto normal = qScopeGuard([&] {
                if (marked)
                    FManager->SetWorkerStatus(TWorkerStatus::psNormal);
            });
            QByteArray stream;
            FBackupCallback(stream);
            TBackupEntry *added = WriteBackupFile(path, stream, ABackupMode, FBackupSuccessCallback);
            // Stored only after success, so a failed timed backup is tried again at the next tick
            // even without further changes.
            FLastBackupMainModuleRandomCode = code;
            Log()->Info(QStringLiteral("project name: ") + added->FProjectName
                        + QStringLiteral(" backup success. BackupMode=") + ModeName(ABackupMode));
            return added;
        }
    } catch (const std::exception &e) {
        // Stays empty unless disk space or memory ran out; other errors are reported and logged
        // without a message to the user.
        QString message;
        switch (GetLastErrorType()) {
        case ertNotEnoughDiskSpace:
            message = ProjectMsg(msgBackupErrorByNotEnoughDiskSpace,
                                 "The project backup didn’t complete successfully, because there is not enough disk "
                                 "space.");
            break;
        case ertOutOfMemory:
            message = ProjectMsg(msgBackupErrorByOutOfMemory,
                                 "The project backup didn’t complete successfully, because there is not enough "
                                 "memory.");
            break;
        default: break;
        }
        if (!path.isEmpty())
            DeleteFile(path, false);
        ProjectUI()->SubmitErrorReport(QStringLiteral("TBackupManager.DoCreateBackupEntry"),
                                       message.trimmed() + u' ' + ErrorText(e));
        Log()->Error(QStringLiteral("project backup error. info: ") + ErrorText(e));
        if (!message.isEmpty())
            ProjectUI()->Ok(message, QString());
        return nullptr;
    }
}

// Backs up the content of a given file instead of the callback's bytes. Unlike the other overload
// it lets errors through to the caller, with the timer turned on again by the guard.
TBackupEntry *TBackupManager::ForceBackup(const QString &AFileName, TBackupMode ABackupMode)
{
    SetBackupEnable(false);
    auto enable = qScopeGuard([this] { SetBackupEnable(true); });
    QByteArray stream = ReadProjectFile(AFileName);
    return SaveBackupStream(stream, ABackupMode);
}

TBackupEntry *TBackupManager::SaveBackupStream(QByteArray &AStream, TBackupMode ABackupMode)
{
    // The caller's bytes are changed: afterwards they include the property entry. No callback sees
    // them before the write.
    return WriteBackupFile(PrepareBackupPath(), AStream, ABackupMode, {});
}

QString TBackupManager::PrepareBackupPath()
{
    const QString path =
        MakeBackupFileName(FManager ? FManager->ID() : QString(), FManager ? FManager->Name() : QString(), Now());
    // The name is exact to the second, so a second backup of the same project within one second
    // replaces the first; AddEntry then drops the older entry.
    DeleteFile(path, true);
    ForceDirectories(QFileInfo(path).absolutePath());
    return path;
}

// Adds the properties, writes the file, checks it and lists it. It throws on failure, and the
// entry is freed because it is still held by the unique_ptr.
TBackupEntry *TBackupManager::WriteBackupFile(const QString &APath, QByteArray &AStream, TBackupMode ABackupMode,
                                              const std::function<void(QByteArray &)> &ABeforeWrite)
{
    std::unique_ptr<TBackupEntry> entry = NewEntry(APath, ABackupMode);
    TBrimZipFile zip;
    zip.Open(AStream, true);
    zip.Write(BrimBackupPropertyEntry, entry->PropertyText());
    // The rebuilt container goes back into AStream, so the callback below receives the very bytes
    // about to be written, and a change it makes ends up in the file.
    AStream = zip.Close();
    if (ABeforeWrite)
        ABeforeWrite(AStream);
    QString reason;
    if (!WriteFileAtomic(APath, AStream, &reason))
        throw EInOutError(reason + u' ' + APath);
    // Only a file that opens again counts as a backup.
    if (!TProjectManager::ValidateFileFormat(APath)) {
        DeleteFile(APath, false);
        throw EBrimError(QStringLiteral("Check the backup file is abnormal. Filename: ") + APath);
    }
    // From here on the list owns the entry; the returned pointer is only borrowed.
    TBackupEntry *added = entry.release();
    AddEntry(added);
    return added;
}

// --- the list -------------------------------------------------------------------------------------

std::unique_ptr<TBackupEntry> TBackupManager::ReadEntry(const QString &AFileName, TBackupLoadMode AMode)
{
    // BlNormal opens the container and reads its properties; the other mode takes what it can from
    // the file name and opens nothing. Null means that the file is not usable as a backup.
    try {
        auto entry = std::make_unique<TBackupEntry>(this, AFileName);
        if (AMode == BlNormal) {
            QFile file(AFileName);
            if (!file.open(QIODevice::ReadOnly))
                return nullptr;
            TBrimZipFile zip;
            zip.Open(file.readAll(), false);
            // Both entries are required: a plain project file without the property entry is not
            // listed.
            if (!zip.IsExist(BrimMainIndexEntry) || !zip.IsExist(BrimBackupPropertyEntry))
                return nullptr;
            const QHash<QString, QString> p = ParseProperties(zip.Read(BrimBackupPropertyEntry));
            entry->FProjectName = p.value(QStringLiteral("ProjectName"));
            entry->FProjectID = p.value(QStringLiteral("ProjectID"));
            entry->FBackupMode = ModeFromName(p.value(QStringLiteral("BackupMode")));
            QDateTime time =
                QDateTime::fromString(p.value(QStringLiteral("BackupTime")).trimmed(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            // An unreadable time counts as the present, so such a backup sorts among the newest.
            entry->FBackupTime = time.isValid() ? time : QDateTime::currentDateTime();
            entry->FProjectPath = p.value(QStringLiteral("ProjectPath"));
            entry->FProjectType = TypeFromName(p.value(QStringLiteral("ProjectType")));
        } else {
            const QString base = QFileInfo(AFileName).completeBaseName();
            if (!base.startsWith(u'{') || !base.contains(QStringLiteral("}-")))
                return nullptr;
            QString rest = base;
            rest.remove(u'{');
            // For "{A1}-Shop-2-yyyyMMddhhmmss" the ID is "A1" and "Shop-2-yyyyMMddhhmmss" remains.
            // The last dash then parts title and time, so the dashes in the title survive.
            const qsizetype split = rest.indexOf(QStringLiteral("}-"));
            entry->FProjectID = rest.left(split);
            rest = rest.mid(split + 2);
            const qsizetype dash = rest.lastIndexOf(u'-');
            if (dash < 0)
                return nullptr;
            entry->FProjectName = rest.left(dash);
            // Takes the eight digits of the day and inserts dashes at 4 and 7, which turns
            // yyyyMMdd into yyyy-MM-dd. The time of day is not read and becomes midnight.
            QString date = rest.mid(dash + 1, 8);
            date.insert(4, u'-');
            date.insert(7, u'-');
            const QDate d = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
            entry->FBackupTime = d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime::currentDateTime();
        }
        return entry;
    } catch (...) {
        // An unreadable file costs only its own entry; the scan goes on with the next one.
        return nullptr;
    }
}

// Starts the scan and returns before the list is ready; the completion callback tells when it is.
// If the folder does not exist, the callback runs directly inside this call.
void TBackupManager::LoadBackups()
{
    FIsProjectLoading = true;
    const QString folder = GetBackupDir();
    if (!QDir(folder).exists()) {
        FIsProjectLoading = false;
        if (FLoadCompleteCallback)
            FLoadCompleteCallback();
        return;
    }
    // A scan still running is waited for, so two never overlap; this can block the caller for a
    // while.
    FScan.waitForFinished();
    // These values are copied on the calling thread so that the worker need not read the manager's
    // members.
    const QString projectID = FManager ? FManager->ID() : QString();
    const bool perProject = FManager != nullptr;
    const TBackupLoadMode mode = FLoadMode;
    QObject *context = FContext.get();
    FScan = QtConcurrent::run([this, folder, projectID, perProject, mode, context] {
        auto result = std::make_shared<TScanResult>();
        try {
            const QStringList files = GetFilesByExt(folder, BrimBackupExtension);
            for (qsizetype i = files.size() - 1; i >= 0; --i) {
                // A cheap test on the name that avoids opening other projects' files. The ID can
                // also occur elsewhere in the name, so the entry's own ID is compared below.
                if (perProject && !files[i].contains(projectID))
                    continue;
                // Reading touches no member of the manager: it may be on its way out.
                std::unique_ptr<TBackupEntry> entry = ReadEntry(files[i], mode);
                if (!entry || (perProject && entry->ProjectID() != projectID))
                    continue;
                result->List << entry.release();
            }
            // Newest first; being stable, the sort keeps backups of equal time in scan order.
            std::stable_sort(result->List.begin(), result->List.end(),
                             [](TBackupEntry *a, TBackupEntry *b) { return a->BackupTime() > b->BackupTime(); });
            // Brings the backups of a project together, with the projects ordered by their newest
            // backup: A at 5, B at 4 and A at 3 becomes A5, A3, B4. The grouping in the queued
            // call needs these neighbours.
            QStringList order;
            QHash<QString, QList<TBackupEntry *>> byProject;
            for (TBackupEntry *e : result->List) {
                if (!byProject.contains(e->ProjectID()))
                    order << e->ProjectID();
                byProject[e->ProjectID()] << e;
            }
            result->List.clear();
            for (const QString &id : order)
                result->List << byProject.value(id);
        } catch (...) {
            qDeleteAll(result->List);
            result->List.clear();
        }
        // The lists are changed on the context's thread and not on this worker, so the call is
        // queued and runs from that thread's event loop.
        QMetaObject::invokeMethod(
            context,
            [this, result] {
                // Backups made while the scan ran stay first.
                QSet<QString> known;
                for (TBackupEntry *e : FBackupList)
                    known.insert(e->BackupFilename());
                // For a file found twice the listed entry wins and the scanned copy is deleted, so
                // pointers already given out stay valid.
                QList<TBackupEntry *> merged = FBackupList;
                for (TBackupEntry *e : result->List)
                    if (!known.contains(e->BackupFilename()))
                        merged << e;
                    else
                        delete e;
                result->List.clear();
                FBackupList = merged;
                // Trims the list only; unlike AddEntry it leaves the surplus files on disk.
                if (FManager)
                    while (FBackupList.size() > BrimMaxBackupsPerProject)
                        delete FBackupList.takeLast();
                FAllBackupList.clear();
                if (!FManager)
                    for (TBackupEntry *e : FBackupList) {
                        // A new group starts when the ID differs from that of the last group. A
                        // group receives its first entry right after it is added, so constFirst
                        // has something to return.
                        if (FAllBackupList.isEmpty()
                            || FAllBackupList.last().constFirst()->ProjectID() != e->ProjectID())
                            FAllBackupList.append(QList<TBackupEntry *>());
                        FAllBackupList.last() << e;
                    }
                // Cleared before the callback, which may itself start another load.
                FIsProjectLoading = false;
                if (FLoadCompleteCallback)
                    FLoadCompleteCallback();
            },
            Qt::QueuedConnection);
    });
}

void TBackupManager::WaitForLoad()
{
    // Waits for the scan alone. The lists are filled later, when the event loop delivers the
    // queued call.
    FScan.waitForFinished();
}

// --- restoring ------------------------------------------------------------------------------------

void TBackupManager::WriteBackupToProject(TBackupEntry *AEntry, bool AIsMakeBackupFirst)
{
    // Copied because the entry may be freed by the backup below.
    const QString backupFile = AEntry->BackupFilename();
    if (!QFileInfo::exists(backupFile))
        throw EFileNotFoundError(QFileInfo(backupFile).fileName());
    if (!TProjectManager::ValidateFileFormat(backupFile))
        throw ETalvikError(ProjectMsg(msgBackupFileHasBeenDamaged, "Backup files have been damaged."));
    // The entry may leave the list when the backup below trims it.
    if (AIsMakeBackupFirst)
        DoCreateBackupEntry(false, bmNormal);
    // A project that is busy at this point is left as it is, without an error.
    if (!FManager || FManager->WorkerStatus() != TWorkerStatus::psNormal)
        return;
    // After a successful restore the timer stays off, as the caller reloads the project and this
    // manager goes; only the failure path turns it on again.
    SetBackupEnable(false);
    FManager->SetWorkerStatus(TWorkerStatus::psRestore);
    auto normal = qScopeGuard([this] { FManager->SetWorkerStatus(TWorkerStatus::psNormal); });
    try {
        // Always the open project's own file, never a path named inside the backup.
        RestoreBackupFile(backupFile, FManager->FileName());
    } catch (...) {
        SetBackupEnable(true);
        throw;
    }
}

void TBackupManager::RestoreProject(TBackupEntry *AEntry)
{
    if (!AEntry || !FManager)
        return;
    // The manager and the texts are copied to locals because reloading destroys this object, and
    // the handlers below still need them.
    TProjectManager *manager = FManager;
    if (manager->CanSaveAs()) {
        manager->Alert(ProjectMsg(msgBackupRestoreProjectBeforeSave, "Save projects before restoring backup."));
        return;
    }
    const QString projectName = AEntry->ProjectName();
    const QString fileName = QFileInfo(AEntry->BackupFilename()).fileName();
    const QString method = QStringLiteral("TBrimProjectTree.RestoreProject");
    try {
        WriteBackupToProject(AEntry, true);
        // Reopening frees this backup manager: nothing of it is used afterwards.
        manager->ReloadProjectThrowException(false);
    } catch (const EFileNotFoundError &e) {
        ProjectUI()->SubmitErrorReport(method, e.Message());
        manager->Alert(FormatMsg(ProjectMsg(msgBackupRestoreFailureByFileNotFound,
                                            "Restore projects [%s] failed\r\n\r\nbackup files: %s not found."),
                                 {projectName, fileName}));
    } catch (const ETalvikError &e) {
        ProjectUI()->SubmitErrorReport(method, e.Message());
        manager->Alert(e.Message());
    } catch (const std::exception &e) {
        ProjectUI()->SubmitErrorReport(method, ErrorText(e));
        manager->Alert(ProjectMsg(msgBackupRestoreFailure, "Errors in restoring historical projects."));
    }
}

// Restores a backup to a path of the caller's choice, without an open project. Failures, including
// those thrown by AProc, end in one general message.
void TBackupManager::RestoreProjectByGlobal(TBackupEntry *AEntry, const QString &ATargetPath,
                                            const std::function<void(const QString &)> &AProc)
{
    try {
        if (!AEntry || !AEntry->Validate() || ATargetPath.trimmed().isEmpty())
            throw EBrimError(QStringLiteral("file not found."));
        const QString target = ExpandPath(ATargetPath);
        RestoreBackupFile(AEntry->BackupFilename(), target);
        // A team backup is written as a separate project, so the user is asked before it is
        // opened; a personal one is passed to AProc at once.
        if (AEntry->ProjectType() == ptTeamProject) {
            const int answer = ProjectUI()->YesNo(
                ProjectMsg(msgBackupExportCompleteAlert, "Exported successfully. Would you like to open this file now?"),
                QString());
            if ((answer == BrimResultYes || answer == BrimResultOK) && AProc)
                AProc(target);
        } else if (AProc) {
            AProc(target);
        }
    } catch (const std::exception &e) {
        ProjectUI()->SubmitErrorReport(QStringLiteral("RestoreProjectByGlobal"), ErrorText(e));
        ProjectUI()->Ok(ProjectMsg(msgBackupRestoreFailure, "Errors in restoring historical projects."), QString());
    }
}

// Adds up the sizes of the backup files and also cleans the folder: subfolders and files without
// the backup extension are deleted. Nothing else may therefore be kept there. The result is 0 if
// the folder is missing or an error occurs.
qint64 TBackupManager::GetBackupDiskSize()
{
    const QString folder = GetBackupDir();
    if (!QDir(folder).exists())
        return 0;
    try {
        qint64 size = 0;
        const QFileInfoList entries =
            QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        for (const QFileInfo &info : entries) {
            // A link to a folder is not entered; it is handled as a file and only the link itself
            // is meant to go.
            if (info.isDir() && !info.isSymLink()) {
                DeleteDirectory(info.absoluteFilePath(), true, false);
                continue;
            }
            if (info.fileName().endsWith(BrimBackupExtension) && !info.isSymLink()) {
                size += info.size();
                continue;
            }
            DeleteFile(info.absoluteFilePath(), true);
        }
        return size;
    } catch (...) {
        return 0;
    }
}

std::unique_ptr<TBackupManager> TBackupFactory::CreateBackupManager(TProjectManager *AManager)
{
    // A null manager gives the variant for the backups of all projects, without a timer.
    return std::make_unique<TBackupManager>(AManager);
}
