#pragma once
// Local team project files: "<title>_<GUID>_<sync ID>.blt" in the
// "enterprise" folder of the user data folder. The name carries everything
// needed to find a file again; no index is kept.
#include "team/data/UEnterpriseData.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

struct TTeamFileItem
{
    QString SavePath;
    QString Title;
    QString Guid;
    QString SyncID;
    QDateTime ModifedDate;
    TBrimPlatform BrimPlatForm = MtMobile;
};

class TEnterpriseFileManager
{
public:
    static TEnterpriseFileManager &I();

    // The team file folder (no trailing separator).
    QString GetFileFolder() const;

    // A document GUID (without braces) and a sync ID ([A-Za-z0-9-], at most
    // 64 characters; empty before the first synchronisation).
    static bool IsValidGuid(const QString &AGuid);
    static bool IsValidSyncID(const QString &ASyncID);
    // The title as it may stand in a file name: "_" becomes "{-}{-}{-}";
    // separators, NUL and control characters and a leading dot become "-",
    // and a very long title is shortened.
    static QString FileTitle(const QString &ATitle);

    // The path of a team file. Raises ETalvikError for a GUID or sync ID of
    // the wrong shape. Nothing is deleted here: older copies go in SaveFile,
    // after the new file is written.
    QString MakeFilePath(const QString &ATitle, const QString &AGuid, const QString &ASyncID) const;
    // Writes a team file: AWriter writes the whole project to the path it is
    // given (a temporary file in the team folder) and reports success; the
    // file then replaces the one at the final path. Only after that, with
    // AIsDeletedLocalFile, the older copies with the same GUID or sync ID are
    // deleted. On any failure the folder is as before. The final path goes to
    // APath.
    bool SaveFile(const QString &ATitle, const QString &AGuid, const QString &ASyncID, bool AIsDeletedLocalFile,
                  const std::function<bool(const QString &ATempPath)> &AWriter, QString *APath = nullptr,
                  QString *AError = nullptr);

    QString GetFilePathByGuid(const QString &AGuid) const;
    QString GetFilePathBySyncID(const QString &ASyncID) const;
    static QString GetFileTitleName(const QString &AFilePath);
    // Appends one project per never-synchronised team file; AProjectList
    // must be given empty.
    void GetLocalFileProjects(std::vector<std::unique_ptr<TProjectInfo>> &AProjectList) const;

    // True when there was no such file or it was deleted. An empty sync ID
    // deletes nothing.
    bool DeleteFileBySyncID(const QString &ASyncID);
    // Only files of the team folder are deleted; a path elsewhere is false.
    bool DeleteFileByFilePath(const QString &AFilePath);

    bool AddFileItem(const TTeamFileItem &AFileItem) { Q_UNUSED(AFileItem); return false; }
    bool RemoveFileItem(const QString &AFilePath) { Q_UNUSED(AFilePath); return false; }

private:
    TEnterpriseFileManager();
    // The file names of the folder (files only), sorted by name.
    QStringList FolderFiles() const;
    bool IsInFolder(const QString &APath) const;
    static bool RemoveFile(const QString &APath);
};
