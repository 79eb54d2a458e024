// The main window's team project list and the contributors of the open team
// project.
#include "FormMain.h"

#include "pcommon/access/UUserManager.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UProjectManager.h"
#include "resources/UURLHelper.h"
#include "talvik/TalvikSystemUtils.h"
#include "team/UEnterpriseFileManager.h"
#include "team/data/UEnterpriseUtils.h"
#include "team/members/UEnterpriseProjectContributors.h"
#include "team/projects/UEnterpriseTeamManager.h"

#include <QPointer>

// Connects the team actions to the project list, the contributors and the help page. Both
// contributor methods start from SyncedTeamData and quietly end when the open document has no sync
// ID; IsCreatedByMe then tells whether the signed-in user is the author. They part after that:
// ShowTeamContributors hands its data to the team manager, while ShowProjectContributors runs a
// modal dialog of its own.
void TFrm_Main::InitTeamProjects()
{
    connect(Action(QStringLiteral("Act_EnterpriseProjects")), &QAction::triggered, this,
            [this] { ShowTeamProjectList(); });
    connect(Action(QStringLiteral("Act_EnterpriseContributors")), &QAction::triggered, this,
            [this] { ShowTeamContributors(); });
    // The team help page opens signed in, and only over a secure address.
    connect(Action(QStringLiteral("Act_EnterpriseHelp")), &QAction::triggered, this, [] {
        const QString address = UEnterpriseUtils::SignedInWebPage(TURLHelper::EnterpriseURL().TeamHelpURL());
        if (!address.isEmpty())
            OpenURL(address);
    });
}

void TFrm_Main::ShowTeamProjectList()
{
    // The callback holds a guarded pointer, so a file chosen after the window is gone opens
    // nothing.
    QPointer<TFrm_Main> self(this);
    TTeamManager::Instance().ShowTeamProjectList([self](const QString &AFileName) {
        if (self)
            self->OpenTeamProjectFile(AFileName);
    });
}

namespace {
// The open document's team data when it was synchronised (it has a sync ID),
// whichever way it was opened.
TBrimEnterpriseParam *SyncedTeamData(TProjectManager *AManager)
{
    // A missing manager, document or team data all give null, so callers need just one check.
    TBrimEnterpriseParam *team = AManager && AManager->Document() ? AManager->Document()->EnterpriseParams() : nullptr;
    return team && !team->SyncID.isEmpty() ? team : nullptr;
}

// An author of 0 (unknown) makes nobody the creator.
bool IsCreatedByMe(const TBrimEnterpriseParam &ATeam)
{
    const QString me = TUserManager::HasInstance() && TUserManager::I().CurrentUser()
                           ? TUserManager::I().CurrentUser()->ID().trimmed()
                           : QString();
    // Compared as text, since the account's ID is a string: author 42 matches the ID " 42 " once
    // it is trimmed. Nobody signed in means an empty ID and false.
    return ATeam.Author != 0 && !me.isEmpty() && QString::number(ATeam.Author) == me;
}
} // namespace

void TFrm_Main::ShowTeamContributors()
{
    // A result here also proves that FProjectManager is set, which the lines below rely on.
    TBrimEnterpriseParam *team = SyncedTeamData(FProjectManager.get());
    if (!team)
        return;
    TProjectInfo info;
    info.SetID(team->SyncID);
    info.SetTitle(TEnterpriseFileManager::GetFileTitleName(FProjectManager->FileName()));
    info.SetIsMine(IsCreatedByMe(*team));
    TTeamManager::Instance().EnterpriseContributors(FProjectManager->RequestOwner(), &info, true,
                                                    FProjectManager.get());
}

void TFrm_Main::ShowProjectContributors()
{
    TBrimEnterpriseParam *team = SyncedTeamData(FProjectManager.get());
    if (!team)
        return;
    TEnterpriseProjectInfo info;
    info.FServerID = team->SyncID;
    info.FTitle = TEnterpriseFileManager::GetFileTitleName(FProjectManager->FileName());
    info.FOwner = team->Author;
    info.FIsMine = IsCreatedByMe(*team);
    TFrm_EnterpriseProjectContributors dialog(this);
    dialog.SetProjectInfo(info);
    // Blocks until the dialog closes, so the project info has to be set before.
    dialog.exec();
}
