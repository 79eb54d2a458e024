#pragma once
// The entry point of the team project functions for the rest of the
// program: the open team project's sync ID and file, the list of the user's
// team projects, the contributors of the open project and the renaming of a
// contributor.
#include "team/data/UEnterpriseData.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TProjectManager;

class TTeamManager
{
public:
    using TProjectListProc = std::function<void(std::vector<std::unique_ptr<TProjectInfo>> &AList)>;
    using TFailProc = std::function<void(const QString &AMessage)>;
    using TMemberProc = std::function<void(const TEnterpriseMemberInfo &AMember)>;
    // Shows the contributors dialog of a project (the dialog registers it).
    using TContributorsDialogProc = std::function<void(TProjectInfo *AProjectInfo, TProjectManager *AProjectManager)>;
    // Shows the team project list; ADownloadSuccess gets the chosen file
    // after the window has closed (the window registers it).
    using TProjectListWindowProc = std::function<void(TOpenProjectEvent ADownloadSuccess)>;

    // The one instance, made on first use.
    static TTeamManager &Instance();
    // Raises "TTeamManager is singleton" when an instance exists.
    TTeamManager();
    ~TTeamManager();
    TTeamManager(const TTeamManager &) = delete;
    TTeamManager &operator=(const TTeamManager &) = delete;

    // Sync ID of the team project open in the editor (empty: none, or never
    // synchronised) and the path of its local file.
    const QString &OpenProjectID() const { return FOpenProjectID; }
    void SetOpenProjectID(const QString &AValue) { FOpenProjectID = AValue; }
    const QString &OpenProjectFileName() const { return FOpenProjectFileName; }
    void SetOpenProjectFileName(const QString &AValue) { FOpenProjectFileName = AValue; }

    void ShowTeamProjectList(TOpenProjectEvent ADownloadSuccess);
    // The user's team projects ("/coproject/list").
    void LoadProjectInfoList(QObject *AOwner, TProjectListProc ASuccess, TFailProc AFail);
    // With AIsShowDlg the contributors dialog; without it the open document's
    // member list is read again (nothing without an open document).
    void EnterpriseContributors(QObject *AOwner, TProjectInfo *AProjectInfo, bool AIsShowDlg,
                                TProjectManager *AProjectManager);
    // Replaces the open document's member list with the project's members,
    // each with the role "member"; a failed request changes nothing.
    void GetContributors(QObject *AOwner, const QString &AID, TProjectManager *AManager);
    // POST "/user/updatecontractname": "email", "name".
    void SetContributorName(QObject *AOwner, const TEnterpriseMemberInfo &AMember, TMemberProc ASuccess,
                            TFailProc AFail);

    static void RegisterContributorsDialog(TContributorsDialogProc AProc);
    static void RegisterProjectListWindow(TProjectListWindowProc AProc);

private:
    QString FOpenProjectID;
    QString FOpenProjectFileName;
};
