// The main window's team project list and the contributors of the open team
// project.
#include "FormMain.h"

#include "pcommon/access/UUserManager.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UProjectManager.h"
#include "team/UEnterpriseFileManager.h"
#include "team/projects/UEnterpriseTeamManager.h"

#include <QPointer>

void TFrm_Main::InitTeamProjects()
{
    connect(Action(QStringLiteral("Act_EnterpriseProjects")), &QAction::triggered, this,
            [this] { ShowTeamProjectList(); });
    connect(Action(QStringLiteral("Act_EnterpriseContributors")), &QAction::triggered, this,
            [this] { ShowTeamContributors(); });
}

void TFrm_Main::ShowTeamProjectList()
{
    QPointer<TFrm_Main> self(this);
    TTeamManager::Instance().ShowTeamProjectList([self](const QString &AFileName) {
        if (self)
            self->OpenTeamProjectFile(AFileName);
    });
}

void TFrm_Main::ShowTeamContributors()
{
    // A document with a sync ID is a team project, whichever way it was opened.
    if (!FProjectManager || !FProjectManager->Document())
        return;
    TBrimEnterpriseParam *team = FProjectManager->Document()->EnterpriseParams();
    if (!team || team->SyncID.isEmpty())
        return;
    TProjectInfo info;
    info.SetID(team->SyncID);
    info.SetTitle(TEnterpriseFileManager::GetFileTitleName(FProjectManager->FileName()));
    const QString me = TUserManager::HasInstance() && TUserManager::I().CurrentUser()
                           ? TUserManager::I().CurrentUser()->ID().trimmed()
                           : QString();
    // An author of 0 (unknown) makes nobody the creator.
    info.SetIsMine(team->Author != 0 && !me.isEmpty() && QString::number(team->Author) == me);
    TTeamManager::Instance().EnterpriseContributors(FProjectManager->RequestOwner(), &info, true,
                                                    FProjectManager.get());
}
