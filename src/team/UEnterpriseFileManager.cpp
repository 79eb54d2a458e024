/*
 * Keeps the local copies of team projects as files in one folder and finds them again by file name
 * alone. A name has the form title_GUID_syncID.blt, where an empty sync ID marks a project that
 * was never synchronised. MakeFilePath builds the name from checked parts and TeamFileParts splits
 * it again; the lookups, the local project list and the clean-up in SaveFile rely on that split.
 * No index is kept, so each query lists the folder afresh.
 */
#include "UEnterpriseFileManager.h"

#include "resources/UAppUtils.h"
#include "talvik/TalvikError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QUuid>

#include <cstdio>

namespace {

// Stands for a "_" inside a title, because a plain "_" separates the fields of the file name:
// "a_b" is stored as "a{-}{-}{-}b".
const QString KTitleUnderscore = QStringLiteral("{-}{-}{-}");
// Room for the GUID, the sync ID and the extension in a 255-byte name.
constexpr int KMaxTitleBytes = 150;

// A name (without folder) trimmed of spaces and control characters at both ends.
QString TeamFileTrim(const QString &AText)
{
    qsizetype b = 0, e = AText.size();
    while (b < e && AText[b] <= QChar(' '))
        ++b;
    while (e > b && AText[e - 1] <= QChar(' '))
        --e;
    return AText.mid(b, e - b);
}

// Only the last extension is dropped, so dots in a title survive, and empty fields are kept:
// "Plan_G_.blt" gives "Plan", "G" and "", which is how a file without a sync ID still has three
// parts.
QStringList TeamFileParts(const QString &AFileName)
{
    return TeamFileTrim(QFileInfo(AFileName).completeBaseName()).split(QLatin1Char('_'));
}

QString TeamFileTitleOf(const QString &APart)
{
    QString t = APart;
    return t.replace(KTitleUnderscore, QStringLiteral("_"));
}

} // namespace

TEnterpriseFileManager::TEnterpriseFileManager()
{
    QDir().mkpath(GetFileFolder());
}

// Built on the first call, which also creates the folder through the constructor.
TEnterpriseFileManager &TEnterpriseFileManager::I()
{
    static TEnterpriseFileManager manager;
    return manager;
}

QString TEnterpriseFileManager::GetFileFolder() const
{
    return GetEnterpriseDir();
}

bool TEnterpriseFileManager::IsValidGuid(const QString &AGuid)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    return pattern.match(AGuid).hasMatch();
}

// An empty ID passes, as a project not yet synchronised has none. The pattern has no "_", so the
// ID cannot add a field to the file name.
bool TEnterpriseFileManager::IsValidSyncID(const QString &ASyncID)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9-]{0,64}$"));
    return pattern.match(ASyncID).hasMatch();
}

QString TEnterpriseFileManager::FileTitle(const QString &ATitle)
{
    QString title;
    for (qsizetype i = 0; i < ATitle.size(); ++i) {
        const QChar c = ATitle[i];
        // Path separators would point into another folder, and a leading dot would make the file
        // hidden, so each becomes "-".
        const bool bad = c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F
                         || (i == 0 && c == QLatin1Char('.'));
        title += bad ? QChar('-') : c;
    }
    QString converted = QString(title).replace(QLatin1Char('_'), KTitleUnderscore);
    // Shorten by whole characters of the title, so that a "_" is never cut in half.
    while (converted.toUtf8().size() > KMaxTitleBytes && !title.isEmpty()) {
        // The cut is made on the plain title, which is then converted again. Twenty "_" convert to
        // 180 bytes, so four are dropped, leaving 16 and 144 bytes. A surrogate pair is removed as
        // a whole, since half of one is not a valid character.
        title.chop(title.size() >= 2 && title.back().isLowSurrogate() ? 2 : 1);
        converted = QString(title).replace(QLatin1Char('_'), KTitleUnderscore);
    }
    return converted;
}

QString TEnterpriseFileManager::MakeFilePath(const QString &ATitle, const QString &AGuid, const QString &ASyncID) const
{
    if (!IsValidGuid(AGuid))
        throw ETalvikError(QStringLiteral("The team project has no valid document id."));
    if (!IsValidSyncID(ASyncID))
        throw ETalvikError(QStringLiteral("The team project has no valid sync id."));
    return GetFileFolder() + QLatin1Char('/') + FileTitle(ATitle) + QLatin1Char('_') + AGuid + QLatin1Char('_') +
           ASyncID + QStringLiteral(".blt");
}

// Writes through AWriter into a temporary file, renames it to the final name and, if asked,
// deletes older copies. AError and APath may be null. A false result can also come from the last
// stage, when the new file is already in place and *APath is set.
bool TEnterpriseFileManager::SaveFile(const QString &ATitle, const QString &AGuid, const QString &ASyncID,
                                      bool AIsDeletedLocalFile,
                                      const std::function<bool(const QString &ATempPath)> &AWriter, QString *APath,
                                      QString *AError)
{
    auto fail = [AError](const QString &AText) {
        if (AError)
            *AError = AText;
        return false;
    };
    QString path;
    try {
        path = MakeFilePath(ATitle, AGuid, ASyncID);
    } catch (const EBrimError &e) {
        return fail(QString::fromUtf8(e.what()));
    }
    if (!QDir().mkpath(GetFileFolder()))
        return fail(QStringLiteral("Cannot make the folder %1.").arg(GetFileFolder()));
    // The temporary file lies in the same folder, so the rename does not cross file systems. Its
    // name has no "_" and splits into one part, so the lookups pass over it if it is left behind.
    const QString temp = GetFileFolder() + QStringLiteral("/.saving-") +
                         QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".tmp");
    bool written = false;
    try {
        written = AWriter && AWriter(temp);
    } catch (const std::exception &) {
        written = false;
    }
    // A missing writer, a false result, a standard exception and a writer that left no file are
    // all treated as the same failure, and any partial file is removed.
    if (!written || !QFileInfo(temp).isFile()) {
        QFile::remove(temp);
        return fail(QStringLiteral("The team project could not be written."));
    }
    // Replace in one step: the old file stays whole until the new one is there.
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temp);
        return fail(QStringLiteral("The team project could not be moved to %1.").arg(path));
    }
    if (APath)
        *APath = path;
    if (!AIsDeletedLocalFile)
        return true;
    // Older copies: another title or GUID of the same project.
    for (const QString &name : FolderFiles()) {
        const QString other = GetFileFolder() + QLatin1Char('/') + name;
        if (other == path)
            continue;
        const QStringList parts = TeamFileParts(name);
        const bool sameGuid = parts.size() > 2 && parts[1] == AGuid;
        // An empty sync ID must not count as a match, or saving one unsynchronised project would
        // delete all the others.
        const bool sameSync = !ASyncID.isEmpty() && parts.size() == 3 && parts[2] == ASyncID;
        if ((sameGuid || sameSync) && !RemoveFile(other))
            return fail(QStringLiteral("The older copy %1 could not be deleted.").arg(other));
    }
    return true;
}

QStringList TEnterpriseFileManager::FolderFiles() const
{
    QDir dir(GetFileFolder());
    if (!dir.exists())
        QDir().mkpath(dir.path());
    // Returns bare names sorted by name, so when several files match a lookup, the first in that
    // order wins.
    return dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QString TEnterpriseFileManager::GetFilePathByGuid(const QString &AGuid) const
{
    if (AGuid.isEmpty())
        return {};
    for (const QString &name : FolderFiles()) {
        const QStringList parts = TeamFileParts(name);
        if (parts.size() > 2 && parts[1] == AGuid)
            return GetFileFolder() + QLatin1Char('/') + name;
    }
    return {};
}

QString TEnterpriseFileManager::GetFilePathBySyncID(const QString &ASyncID) const
{
    // An empty ASyncID matches the first file that was never synchronised, so callers that want a
    // particular project must rule it out first.
    for (const QString &name : FolderFiles()) {
        const QStringList parts = TeamFileParts(name);
        if (parts.size() == 3 && parts[2] == ASyncID)
            return GetFileFolder() + QLatin1Char('/') + name;
    }
    return {};
}

QString TEnterpriseFileManager::GetFileTitleName(const QString &AFilePath)
{
    // A name without "_" is not in the team format and gives an empty title.
    const QStringList parts = QFileInfo(AFilePath).fileName().split(QLatin1Char('_'));
    return parts.size() > 1 ? TeamFileTitleOf(parts[0]) : QString();
}

void TEnterpriseFileManager::GetLocalFileProjects(std::vector<std::unique_ptr<TProjectInfo>> &AProjectList) const
{
    if (!AProjectList.empty())
        throw EAssertionFailed(QStringLiteral("The project list must be given empty."));
    if (!QDir(GetFileFolder()).exists()) {
        QDir().mkpath(GetFileFolder());
        return;
    }
    for (const QString &name : FolderFiles()) {
        const QStringList parts = TeamFileParts(name);
        // Files with a sync ID are skipped here; only those whose third field is empty count as
        // local projects.
        if (parts.size() != 3 || !parts[2].isEmpty())
            continue;
        auto p = std::make_unique<TProjectInfo>();
        const QString path = GetFileFolder() + QLatin1Char('/') + name;
        p->SetTitle(TeamFileTitleOf(parts[0]));
        p->SetIsPublished(false);
        p->SetIsMine(true);
        p->SetLocalPath(path);
        p->SetUpdateTime(QFileInfo(path).lastModified());
        AProjectList.push_back(std::move(p));
    }
}

bool TEnterpriseFileManager::IsInFolder(const QString &APath) const
{
    const QFileInfo info(APath);
    // Canonical paths resolve links and "..", so different spellings of the folder compare equal.
    // The file must lie directly in it; one in a subfolder does not count.
    return QDir(info.absolutePath()).canonicalPath() == QDir(GetFileFolder()).canonicalPath();
}

bool TEnterpriseFileManager::RemoveFile(const QString &APath)
{
    QFile f(APath);
    // A file that is already gone counts as deleted, so repeating a removal succeeds.
    if (!f.exists())
        return true;
    // A read-only file is deleted too.
    f.setPermissions(f.permissions() | QFileDevice::WriteOwner);
    return f.remove();
}

bool TEnterpriseFileManager::DeleteFileBySyncID(const QString &ASyncID)
{
    // Without this test the lookup would return a never synchronised project, and that file would
    // be deleted.
    if (ASyncID.isEmpty())
        return true;
    const QString path = GetFilePathBySyncID(ASyncID);
    return path.isEmpty() || RemoveFile(path);
}

bool TEnterpriseFileManager::DeleteFileByFilePath(const QString &AFilePath)
{
    if (!QFileInfo::exists(AFilePath))
        return true;
    // The path comes from the caller, so a file outside the team folder is refused and left
    // untouched.
    if (!IsInFolder(AFilePath))
        return false;
    return RemoveFile(AFilePath);
}
