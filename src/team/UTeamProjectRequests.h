#pragma once
// The requests the team project windows make, as one interface: the team
// project list, the share password, the review notification, the contributors
// and their names. The request layers of the team workspace answer them; the
// windows only see this, so that they are tried without a service too. Every
// call reports through exactly one callback on the UI thread, or through none
// when its owner is freed first.
#include "pcommon/access/UBrimEnterpriseType.h"
#include "pcommon/pages/UBrimDocumentParams.h"
#include "team/data/UEnterpriseData.h"

#include <QList>
#include <QObject>
#include <QWidget>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class ITeamProjectRequests
{
public:
    using TFailProc = std::function<void(const QString &)>;
    using TDoneProc = std::function<void()>;
    using TTextProc = std::function<void(const QString &)>;
    using TProjectsProc = std::function<void(std::vector<std::unique_ptr<TProjectInfo>> &AProjects)>;
    using TMembersProc = std::function<void(const QList<TEnterpriseMember> &)>;
    using TMemberInfosProc = std::function<void(const QList<TEnterpriseMemberInfo> &)>;
    // The contributors of a project and the team that holds it (0: none).
    using TContributorsProc = std::function<void(const QList<TEnterpriseMember> &, qint64 ATeamID)>;

    virtual ~ITeamProjectRequests() = default;

    // The signed-in user's team projects ("/coproject/list").
    virtual void LoadProjectInfoList(QObject *AOwner, TProjectsProc ASuccess, TFailProc AFail) = 0;
    // The download address of a project's file ("/coprojectsync/download").
    virtual void GetProjectDownloadURL(QObject *AOwner, const QString &AProjectID, TTextProc ASuccess,
                                       TFailProc AFail) = 0;
    // Downloads AURL into AFileName; AProgress gets percentages.
    virtual void DownloadProject(QObject *AOwner, const QString &AURL, const QString &AFileName, TDoneProc ASuccess,
                                 std::function<void(int)> AProgress, TFailProc AFail) = 0;
    // Publishes or unpublishes by the project's state and updates the
    // project's share fields on success.
    virtual void PublishedProject(QObject *AOwner, TProjectInfo *AProject, TDoneProc ASuccess, TFailProc AFail) = 0;
    virtual void ChangeSharePassword(QObject *AOwner, const QString &AProjectID, const QString &APassword,
                                     TDoneProc ASuccess, TFailProc AFail) = 0;
    virtual void RemoveCloudProject(QObject *AOwner, const QString &AProjectID, TDoneProc ASuccess,
                                    TFailProc AFail) = 0;
    virtual void NotifyReview(QObject *AOwner, const QString &AProjectID, const QString &AContent,
                              const QString &AEmails, TDoneProc ASuccess, TFailProc AFail) = 0;
    // The user's recent contacts ("/user/contacts").
    virtual void GetRecentAddContributorsInfo(QObject *AOwner, TMemberInfosProc ASuccess, TFailProc AFail) = 0;
    // The contributors of a project as the document keeps them.
    virtual void GetContributorsInfo(QObject *AOwner, const QString &AProjectID, TMemberInfosProc ASuccess,
                                     TFailProc AFail) = 0;
    virtual void AddProjectContributor(QObject *AOwner, const QString &AProjectID, const QString &AEmail,
                                       TDoneProc ASuccess, TFailProc AFail) = 0;
    virtual void RemoveProjectContributor(QObject *AOwner, const QString &AProjectID, const QString &AEmail,
                                          TDoneProc ASuccess, TFailProc AFail) = 0;
    // The contributors of a project ("/coprojectsync/contributors").
    virtual void GetProjectMembers(QObject *AOwner, const QString &AProjectID, TContributorsProc ASuccess,
                                   TFailProc AFail) = 0;
    // Adds the addresses, joined with "," ("/coprojectsync/addcontributor").
    virtual void ProjectAddContributor(QObject *AOwner, const QString &AProjectID, const QString &AEmails,
                                       TDoneProc ASuccess, TFailProc AFail) = 0;
    virtual void ProjectRemoveMember(QObject *AOwner, const QString &AProjectID, const QString &AEmails,
                                     TDoneProc ASuccess, TFailProc AFail) = 0;
    virtual void ProjectChangeOwner(QObject *AOwner, const QString &AProjectID, qint64 AUserID, TDoneProc ASuccess,
                                    TFailProc AFail) = 0;
    // Renames a contributor for the signed-in user ("/user/updatecontractname").
    virtual void SetContributorName(QObject *AOwner, const QString &AEmail, const QString &AName, TDoneProc ASuccess,
                                    TFailProc AFail) = 0;
    // Opens the revisions window of a project; a downloaded revision file
    // goes to AOpened.
    virtual void ShowProjectHistoryVersion(QWidget *AOwner, const QString &AProjectID, const QString &ATitle,
                                           TOpenProjectEvent AOpened) = 0;

    // The registered request layer; null until one is registered.
    static ITeamProjectRequests *I();
    static void Register(std::shared_ptr<ITeamProjectRequests> AValue);
};
