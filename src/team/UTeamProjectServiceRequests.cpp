/*
 * Answers the team project windows' requests by passing them to three layers: a new TSyncManager
 * per call for most project requests, TTeamManager for the project list and contributor names, and
 * TBrimEnterpriseNetManager for a project's members. The methods mainly adapt: they wrap bare IDs
 * and addresses in the project or member objects the layers take, and small lambdas drop results
 * the interface doesn't carry. RegisterTeamProjectWindows installs this adapter and hooks up the
 * windows that are opened from elsewhere.
 */
#include "UTeamProjectServiceRequests.h"

#include "FormSendReview.h"
#include "FormTeamProjectList.h"
#include "UEnterpriseFileManager.h"
#include "pcommon/access/UBrimEnterpriseNetManager.h"
#include "pcommon/pages/UProjectManager.h"
#include "preview/FormReleaseAlert.h"
#include "team/members/FormEnterpriseContributorsDlg.h"
#include "team/projects/UEnterpriseSyncManager.h"
#include "team/projects/UEnterpriseTeamManager.h"

#include <QApplication>
#include <QPointer>

namespace {

// Turns a comma-separated address string into the member list that ProjectRemoveMember passes on,
// filling only FEmail. Empty parts are skipped and surrounding spaces trimmed, so "a, b,,c" gives
// the members a, b and c, and an empty string gives an empty list.
QList<TEnterpriseMember> ServiceRequestsMembersOf(const QString &AEmails)
{
    QList<TEnterpriseMember> members;
    for (const QString &e : AEmails.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        TEnterpriseMember m;
        m.FEmail = e.trimmed();
        members.append(m);
    }
    return members;
}

// The main form; a menu that is closing is no parent for a dialog.
QWidget *ServiceRequestsMainForm()
{
    // The form is looked up by class name through Qt's meta-object system, so its header isn't
    // needed here. A hidden main form is passed over.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits("TFrm_Main"))
            return w;
    // Without a visible main form the active window serves, unless there is none or it is a menu;
    // then the result is null and the dialog opens without a parent.
    QWidget *active = QApplication::activeWindow();
    return active && !active->inherits("QMenu") ? active : nullptr;
}

} // namespace

void TTeamProjectServiceRequests::LoadProjectInfoList(QObject *AOwner, TProjectsProc ASuccess, TFailProc AFail)
{
    TTeamManager::Instance().LoadProjectInfoList(AOwner, std::move(ASuccess), std::move(AFail));
}

void TTeamProjectServiceRequests::GetProjectDownloadURL(QObject *AOwner, const QString &AProjectID,
                                                        TTextProc ASuccess, TFailProc AFail)
{
    // The layer takes a whole project, so one is built with nothing but the ID set.
    TProjectInfo project;
    project.SetID(AProjectID);
    (new TSyncManager())
        ->GetProjectDownloadURL(
            AOwner, QString(), project,
            [ASuccess](const QString &AURL, const QString &) {
                // Calling an empty std::function throws, so the lambdas in this file test the
                // callback first. Where AFail is moved on unwrapped, an empty one reaches the
                // layer as it is.
                if (ASuccess)
                    ASuccess(AURL);
            },
            std::move(AFail));
}

// The layer takes the file name before the address, the reverse of the order here; both are
// QString, so a swap would compile unnoticed.
void TTeamProjectServiceRequests::DownloadProject(QObject *AOwner, const QString &AURL, const QString &AFileName,
                                                  TDoneProc ASuccess, std::function<void(int)> AProgress,
                                                  TFailProc AFail)
{
    (new TSyncManager())
        ->DownladProject(
            AOwner, AFileName, AURL,
            [ASuccess](const QString &) {
                if (ASuccess)
                    ASuccess();
            },
            std::move(AProgress), std::move(AFail));
}

// AProject goes on as a bare pointer and nothing here extends its life, so the caller has to keep
// it until the request has answered. The pointer the layer hands back is dropped, since the caller
// already has it.
void TTeamProjectServiceRequests::PublishedProject(QObject *AOwner, TProjectInfo *AProject, TDoneProc ASuccess,
                                                   TFailProc AFail)
{
    (new TSyncManager())
        ->PublishedProject(
            AOwner, AProject,
            [ASuccess](TProjectInfo *) {
                if (ASuccess)
                    ASuccess();
            },
            [AFail](const QString &AText, TProjectInfo *) {
                if (AFail)
                    AFail(AText);
            });
}

void TTeamProjectServiceRequests::ChangeSharePassword(QObject *AOwner, const QString &AProjectID,
                                                      const QString &APassword, TDoneProc ASuccess, TFailProc AFail)
{
    TProjectInfo project;
    project.SetID(AProjectID);
    (new TSyncManager())->ChangeSharePassword(AOwner, project, APassword, std::move(ASuccess), std::move(AFail));
}

void TTeamProjectServiceRequests::RemoveCloudProject(QObject *AOwner, const QString &AProjectID, TDoneProc ASuccess,
                                                     TFailProc AFail)
{
    // The request keeps the project until it answers.
    auto project = std::make_shared<TProjectInfo>();
    // Both lambdas capture the shared pointer, so the bare pointer given to the layer stays valid
    // as long as either of them exists. Without the captures the project could be freed on return
    // from this method, before a late answer.
    project->SetID(AProjectID);
    (new TSyncManager())
        ->RemoveCloudProject(
            AOwner, project.get(),
            [project, ASuccess](TProjectInfo *) {
                if (ASuccess)
                    ASuccess();
            },
            [project, AFail](const QString &AText) {
                if (AFail)
                    AFail(AText);
            });
}

void TTeamProjectServiceRequests::NotifyReview(QObject *AOwner, const QString &AProjectID, const QString &AContent,
                                               const QString &AEmails, TDoneProc ASuccess, TFailProc AFail)
{
    (new TSyncManager())
        ->NotifyReview(
            AOwner, AProjectID, AContent, AEmails,
            [ASuccess](const QJsonObject &) {
                if (ASuccess)
                    ASuccess();
            },
            std::move(AFail));
}

void TTeamProjectServiceRequests::GetRecentAddContributorsInfo(QObject *AOwner, TMemberInfosProc ASuccess,
                                                               TFailProc AFail)
{
    (new TSyncManager())
        ->GetRecentAddContributorsInfo(
            AOwner,
            [ASuccess](const QList<TEnterpriseMemberInfo> *AList) {
                // The layer reports the list by pointer, the interface by reference. A null
                // pointer is turned into an empty list, so the caller needs no null case.
                if (ASuccess)
                    ASuccess(AList ? *AList : QList<TEnterpriseMemberInfo>());
            },
            std::move(AFail));
}

void TTeamProjectServiceRequests::GetContributorsInfo(QObject *AOwner, const QString &AProjectID,
                                                      TMemberInfosProc ASuccess, TFailProc AFail)
{
    (new TSyncManager())
        ->GetContributorsInfo(
            AOwner, AProjectID,
            [ASuccess](const QList<TEnterpriseMemberInfo> *AList) {
                if (ASuccess)
                    ASuccess(AList ? *AList : QList<TEnterpriseMemberInfo>());
            },
            std::move(AFail));
}

void TTeamProjectServiceRequests::AddProjectContributor(QObject *AOwner, const QString &AProjectID,
                                                        const QString &AEmail, TDoneProc ASuccess, TFailProc AFail)
{
    (new TSyncManager())
        ->AddProjectContributor(
            AOwner, AProjectID, AEmail,
            [ASuccess](const QString &) {
                if (ASuccess)
                    ASuccess();
            },
            std::move(AFail));
}

void TTeamProjectServiceRequests::RemoveProjectContributor(QObject *AOwner, const QString &AProjectID,
                                                           const QString &AEmail, TDoneProc ASuccess, TFailProc AFail)
{
    (new TSyncManager())
        ->RemoveProjectContributor(
            AOwner, AProjectID, AEmail,
            [ASuccess](const QString &) {
                if (ASuccess)
                    ASuccess();
            },
            std::move(AFail));
}

void TTeamProjectServiceRequests::GetProjectMembers(QObject *AOwner, const QString &AProjectID,
                                                    TContributorsProc ASuccess, TFailProc AFail)
{
    TBrimEnterpriseNetManager::I().GetProjectMembers(AOwner, AProjectID, std::move(ASuccess), std::move(AFail));
}

void TTeamProjectServiceRequests::ProjectAddContributor(QObject *AOwner, const QString &AProjectID,
                                                        const QString &AEmails, TDoneProc ASuccess, TFailProc AFail)
{
    TBrimEnterpriseNetManager::I().ProjectAddContributor(
        AOwner, AProjectID, AEmails,
        [ASuccess](const QString &) {
            if (ASuccess)
                ASuccess();
        },
        std::move(AFail));
}

void TTeamProjectServiceRequests::ProjectRemoveMember(QObject *AOwner, const QString &AProjectID,
                                                      const QString &AEmails, TDoneProc ASuccess, TFailProc AFail)
{
    TBrimEnterpriseNetManager::I().ProjectRemoveMember(
        AOwner, AProjectID, ServiceRequestsMembersOf(AEmails),
        [ASuccess](const QString &) {
            if (ASuccess)
                ASuccess();
        },
        std::move(AFail));
}

void TTeamProjectServiceRequests::ProjectChangeOwner(QObject *AOwner, const QString &AProjectID, qint64 AUserID,
                                                     TDoneProc ASuccess, TFailProc AFail)
{
    // Only the ID names the new owner; the other member fields keep their defaults.
    TEnterpriseMember member;
    member.FID = AUserID;
    TBrimEnterpriseNetManager::I().ProjectChangeOwner(
        AOwner, AProjectID, member,
        [ASuccess](const QString &) {
            if (ASuccess)
                ASuccess();
        },
        std::move(AFail));
}

void TTeamProjectServiceRequests::SetContributorName(QObject *AOwner, const QString &AEmail, const QString &AName,
                                                     TDoneProc ASuccess, TFailProc AFail)
{
    TEnterpriseMemberInfo member;
    member.FEmail = AEmail;
    member.FName = AName;
    TTeamManager::Instance().SetContributorName(
        AOwner, member,
        [ASuccess](const TEnterpriseMemberInfo &) {
            if (ASuccess)
                ASuccess();
        },
        std::move(AFail));
}

void TTeamProjectServiceRequests::ShowProjectHistoryVersion(QWidget *AOwner, const QString &AProjectID,
                                                            const QString &ATitle, TOpenProjectEvent AOpened)
{
    // The layer's call below has no owner parameter, so AOwner can't be passed on.
    Q_UNUSED(AOwner)
    (new TSyncManager())->ShowProjectHistoryVersion(AProjectID, ATitle, std::move(AOpened));
}

// The hooks are lambdas that build their window only when called, so nothing is shown at
// registration. The windows run through exec(), which blocks until they close; that is what lets
// the lambdas hand out references and pointers to their own locals.
void RegisterTeamProjectWindows()
{
    ITeamProjectRequests::Register(std::make_shared<TTeamProjectServiceRequests>());
    TTeamManager::RegisterProjectListWindow([](TOpenProjectEvent ADownloadSuccess) {
        // Stays empty when the window closes without raising its event, and then nothing is
        // opened. If the event comes more than once, the last file counts. It is declared outside
        // the inner block because it has to outlive the window that fills it.
        QString chosen;
        {
            TFormTeamProjectList window;
            window.OpenProjectID = TTeamManager::Instance().OpenProjectID();
            window.OpenProjectFileName = TTeamManager::Instance().OpenProjectFileName();
            window.OnOpenDownloadProject = [&chosen](const QString &AFile) { chosen = AFile; };
            window.exec();
        }
        // The file opens only after the window has gone.
        if (!chosen.isEmpty() && ADownloadSuccess)
            ADownloadSuccess(chosen);
    });
    TTeamManager::RegisterContributorsDialog([](TProjectInfo *AProjectInfo, TProjectManager *AProjectManager) {
        // The parent is looked up at each call, as the main form or active window may differ from
        // the one at registration.
        TFrm_EnterpriseContributorsDlg dlg(ServiceRequestsMainForm());
        dlg.SetProjectInfo(AProjectInfo);
        dlg.SetProjectManager(AProjectManager);
        dlg.exec();
    });
    TFrm_ReleaseAlert::TeamReviewForm = [](QWidget *AOwner, TProjectManager *AManager,
                                           const TPublishProjectParam &AParam) {
        // A temporary project with just the fields set here. The dialog gets a pointer to it, so
        // it is declared first and thereby destroyed after the dialog.
        TProjectInfo project;
        project.SetID(AParam.ID);
        // ShareURL wins when it is filled; with ShareURL empty and URL "u", the project gets "u".
        project.SetShareURL(AParam.ShareURL.isEmpty() ? AParam.URL : AParam.ShareURL);
        project.SetPassword(AParam.Password);
        project.SetTitle(AManager ? TEnterpriseFileManager::GetFileTitleName(AManager->FileName()) : QString());
        TFormSendReview dlg(AOwner);
        dlg.SetTeamProjectInfo(&project);
        dlg.exec();
    };
}
