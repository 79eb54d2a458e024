#pragma once
// The team project windows' requests answered by the team workspace's
// request layers, and the registration of the windows with the team manager
// and the publish-result dialog.
#include "UTeamProjectRequests.h"

class TTeamProjectServiceRequests : public ITeamProjectRequests
{
public:
    void LoadProjectInfoList(QObject *AOwner, TProjectsProc ASuccess, TFailProc AFail) override;
    void GetProjectDownloadURL(QObject *AOwner, const QString &AProjectID, TTextProc ASuccess,
                               TFailProc AFail) override;
    void DownloadProject(QObject *AOwner, const QString &AURL, const QString &AFileName, TDoneProc ASuccess,
                         std::function<void(int)> AProgress, TFailProc AFail) override;
    void PublishedProject(QObject *AOwner, TProjectInfo *AProject, TDoneProc ASuccess, TFailProc AFail) override;
    void ChangeSharePassword(QObject *AOwner, const QString &AProjectID, const QString &APassword, TDoneProc ASuccess,
                             TFailProc AFail) override;
    void RemoveCloudProject(QObject *AOwner, const QString &AProjectID, TDoneProc ASuccess, TFailProc AFail) override;
    void NotifyReview(QObject *AOwner, const QString &AProjectID, const QString &AContent, const QString &AEmails,
                      TDoneProc ASuccess, TFailProc AFail) override;
    void GetRecentAddContributorsInfo(QObject *AOwner, TMemberInfosProc ASuccess, TFailProc AFail) override;
    void GetContributorsInfo(QObject *AOwner, const QString &AProjectID, TMemberInfosProc ASuccess,
                             TFailProc AFail) override;
    void AddProjectContributor(QObject *AOwner, const QString &AProjectID, const QString &AEmail, TDoneProc ASuccess,
                               TFailProc AFail) override;
    void RemoveProjectContributor(QObject *AOwner, const QString &AProjectID, const QString &AEmail,
                                  TDoneProc ASuccess, TFailProc AFail) override;
    void GetProjectMembers(QObject *AOwner, const QString &AProjectID, TContributorsProc ASuccess,
                           TFailProc AFail) override;
    void ProjectAddContributor(QObject *AOwner, const QString &AProjectID, const QString &AEmails, TDoneProc ASuccess,
                               TFailProc AFail) override;
    void ProjectRemoveMember(QObject *AOwner, const QString &AProjectID, const QString &AEmails, TDoneProc ASuccess,
                             TFailProc AFail) override;
    void ProjectChangeOwner(QObject *AOwner, const QString &AProjectID, qint64 AUserID, TDoneProc ASuccess,
                            TFailProc AFail) override;
    void SetContributorName(QObject *AOwner, const QString &AEmail, const QString &AName, TDoneProc ASuccess,
                            TFailProc AFail) override;
    void ShowProjectHistoryVersion(QWidget *AOwner, const QString &AProjectID, const QString &ATitle,
                                   TOpenProjectEvent AOpened) override;
};

// Registers the request layer above, the team project list and the
// contributors dialog with the team manager, and the review dialog for the
// publish result of team projects. Run once at start-up.
void RegisterTeamProjectWindows();
