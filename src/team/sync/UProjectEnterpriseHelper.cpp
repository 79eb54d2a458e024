/*
 * Turns the open personal project into a collaboration project and holds what that needs: the
 * progress overlay, the member number, the replaceable prompts and the registration of team file
 * paths. The conversion keeps a strict order: save the personal file, reset the team fields and
 * nodes, give a new ID and type, save under a new name, reload. The old ID, type and team fields
 * are held until the new file is saved, so a failed save can put them back. State lives in the
 * project manager, its document and the global CurrentProjectType.
 */
#include "team/sync/UProjectEnterpriseHelper.h"

#include "dialogs/UAlert.h"
#include "libs/vxlib/USysUtils.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/access/UUserManager.h"
#include "pcommon/language/UMessageID.h"
#include "resources/UGlobalTypes.h"
#include "resources/UHttpUtilsEx.h"
#include "resources/UURLHelper.h"
#include "talvik/TalvikLogger.h"
#include "team/UEnterpriseFileManager.h"
#include "team/data/UEnterpriseUtils.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QUrl>

namespace {

QString HelperText(TBrimMessageID AID, const char *AEnglish)
{
    // An entry without a translation is empty, and the English text given by the caller stands in
    // for it.
    const QString t = MessageStrs[AID];
    return t.isEmpty() ? QString::fromUtf8(AEnglish) : t;
}

// Children before their node, children in order.
void ResetNodeTeamInfo(TBrimAbstractNode *ANode, int AMemberID, const QDateTime &ANow)
{
    // The node passed in is not changed itself, only what lies below it. For a root with child A
    // and grandchild B the order is B, then A.
    for (TBrimAbstractNode *child : ANode->AllNodeItems()) {
        ResetNodeTeamInfo(child, AMemberID, ANow);
        child->SetCreateDate(ANow);
        child->SetAuthor(AMemberID);
        child->SetModifiedDate(ANow);
        child->SetIsDeleted(false);
        child->SetIsDataModified(true);
        child->SetSyncVersion(0);
        child->SetLastEditor(AMemberID);
    }
}

// The help page on team collaboration, with the login token; only a web address.
QString TeamHelpAddress()
{
    // SignedInWebPage works on the address at the moment of the call, so the result is fetched
    // anew for each prompt and not kept.
    return UEnterpriseUtils::SignedInWebPage(TURLHelper::EnterpriseURL().TeamHelpURL());
}

} // namespace

TTeamConversionPrompts &TeamConversionPrompts()
{
    // Built on the first call and returned by reference, so a replaced member stays in force for
    // later conversions.
    static TTeamConversionPrompts prompts{
        [](const QString &AText, bool &AAgain) {
            return TAlert::PromptAgain({TDialogButtonType::BtYes, TDialogButtonType::BtNo}, AText, AAgain);
        },
        [](const QString &AText, bool &AAgain, const QString &ALinkText, const QString &AURL) {
            TAlert::PromptAgain({TDialogButtonType::BtOk}, AText, AAgain, ALinkText, AURL);
        },
        [](const QString &AText) { TToast::ShowToast(AText); }};
    return prompts;
}

int TProjectHelper::CurrentMemberID()
{
    const TUserInfo *user = UserForTests;
    if (!user && TUserManager::HasInstance())
        user = TUserManager::I().CurrentUser();
    // No user gives 0, and so does an ID that toInt cannot read: "42" gives 42, "42a" gives 0.
    if (!user)
        return 0;
    bool ok = false;
    const int id = user->ID().toInt(&ok);
    return ok ? id : 0;
}

void TProjectHelper::RegisterTeamFilePaths()
{
    RegisterTeamFilePathMaker(
        [](const QString &ATitle, const QString &AID, const QString &ASyncID) {
            return TEnterpriseFileManager::I().MakeFilePath(ATitle, AID, ASyncID);
        },
        [](const QString &AFilePath) { return TEnterpriseFileManager::GetFileTitleName(AFilePath); });
    // The recorder converts without a question, overlay or confirmation, because it passes false
    // for AIsAlert.
    RegisterTeamFileRecorder([](TProjectManager *AManager) { TProjectHelper(AManager).EnterpriseUpdateToTeamFile(false); });
}

void TProjectHelper::EnterpriseShowAlert(const QString &AHintStr)
{
    QWidget *main = GetMainForm();
    if (!main) {
        // Without a main window there is nothing to cover; an overlay left from before is dropped.
        FManager->SetEnterpriseAlertWindow(nullptr);
        return;
    }
    auto overlay = std::make_unique<TFullScreenAlertWindow>(main->window());
    overlay->setObjectName(QStringLiteral("EnterpriseAlertWindow"));
    overlay->SetPrompt(AHintStr, QString());
    FManager->SetEnterpriseAlertWindow(std::move(overlay));
    // The overlay must be painted before the caller goes on with blocking work. User input is held
    // back meanwhile, but other queued events can run here.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TProjectHelper::EnterpriseHideAlert() { FManager->SetEnterpriseAlertWindow(nullptr); }

void TProjectHelper::EnterpriseResetTeamInfo()
{
    TBrimDocument *doc = FManager->Document();
    if (!doc)
        return;
    const int member = CurrentMemberID();
    const QDateTime now = QDateTime::currentDateTime();
    TBrimEnterpriseParam *team = doc->EnterpriseParams();
    team->Author = member;
    // An empty SyncID is what marks a project as never uploaded: EnterpriseSync then takes the
    // first push and not the check.
    team->SyncID.clear();
    team->SyncVersion = 0;
    team->IsModified = true;
    team->CreateTime = now;
    ResetNodeTeamInfo(doc->MainModule(), member, now);
    ResetNodeTeamInfo(doc->MasterModule(), member, now);
}

void TProjectHelper::EnterpriseUpdateToTeamFile(bool AIsAlert)
{
    TBrimDocument *doc = FManager->Document();
    if (!doc)
        return;
    TTeamConversionPrompts &ui = TeamConversionPrompts();
    // A project that still has to be saved under a name has no personal file to leave behind, so
    // the conversion stops here.
    if (FManager->CanSaveAs()) {
        if (ui.Toast)
            ui.Toast(HelperText(msgCloudSyncIsNewProjectAlert,
                                "Current project is a new one. Please save and then continue."));
        return;
    }
    TAppOption *options = GetAppOption();
    if (AIsAlert) {
        if (options->IsPromptUpdateToTeamFile) {
            bool again = true;
            const QString text =
                HelperText(msgEnterpriseProjectHelperProjectUpdateToTeamFileQuestion,
                           "Do you need to upgrade this project into a collaboration project?") +
                u'\n' +
                HelperText(msgEnterpriseProjectHelperProjectUpdateToTeamFileHint,
                           "The personal project file will remain for normal use after the upgrade.");
            // An unset AskUpgrade counts as No. The do-not-ask-again check is stored only after a
            // Yes; a No leaves the option as it was.
            if (!ui.AskUpgrade || ui.AskUpgrade(text, again) != mrYes)
                return;
            options->IsPromptUpdateToTeamFile = again;
            options->Save();
        }
        EnterpriseShowAlert(HelperText(msgEnterpriseProjectHelperProjectUpdatingHint,
                                       "Upgrading into collaboration project..."));
    }
    // The overlay goes with every way out.
    struct TOverlayEnd
    {
        TProjectHelper *Helper;
        ~TOverlayEnd() { Helper->EnterpriseHideAlert(); }
    } overlayEnd{this};

    // Pending edits go into the personal file first, while the document still has its personal ID
    // and type.
    if (doc->IsModified() && !FManager->Save())
        return;

    // What a failed save gives back: the document stays the personal project it was.
    TBrimProjectParam *param = doc->ProjectParam();
    TBrimEnterpriseParam *team = doc->EnterpriseParams();
    const QString oldID = param->ID;
    const TBrimProjectType oldType = param->ProjectType;
    const TBrimProjectType oldCurrentType = CurrentProjectType;
    // Taken by value: EnterpriseResetTeamInfo writes through the same pointer as team, so a
    // reference would hold the cleared fields.
    const TBrimEnterpriseParam oldTeam = *team;

    EnterpriseResetTeamInfo();
    // ID and type have to be in place before SaveAs, since the path maker for team files builds
    // the name from the title, this ID and the sync ID.
    param->ID = NewGUIDString();
    param->ProjectType = ptTeamProject;
    CurrentProjectType = ptTeamProject;
    if (!FManager->SaveAs()) {
        param->ID = oldID;
        param->ProjectType = oldType;
        CurrentProjectType = oldCurrentType;
        team->SyncID = oldTeam.SyncID;
        team->SyncVersion = oldTeam.SyncVersion;
        team->IsModified = oldTeam.IsModified;
        team->Author = oldTeam.Author;
        team->CreateTime = oldTeam.CreateTime;
        TLogger::GetInstance()->Error(QStringLiteral("The upgrade to a collaboration project was not saved."));
        return;
    }
    // Taken down before the reload, so the messages that may follow are not shown under it. The
    // guard's second call only sets null again.
    EnterpriseHideAlert();
    try {
        FManager->ReloadProjectThrowException(false);
    } catch (const std::exception &e) {
        TLogger::GetInstance()->Error(QStringLiteral("EnterpriseUpdateToTeamFile reload ") + QString::fromUtf8(e.what()));
        FManager->Alert(HelperText(msgProjectReloadError, "Reload project exception occurred!"));
        // The team file is already written at this point, so nothing is rolled back.
        return;
    }
    if (AIsAlert && options->IsPromptUpdateToTeamFileSucceed) {
        bool again = true;
        if (ui.TellUpgraded)
            ui.TellUpgraded(HelperText(msgEnterpriseProjectHelperProjectUpdateSucceedHint,
                                       "This project has been upgraded into a collaboration project successfully."),
                            again,
                            HelperText(msgEnterpriseProjectHelperKnowMore, "Learn more about team collaboration features"),
                            TeamHelpAddress());
        options->IsPromptUpdateToTeamFileSucceed = again;
        options->Save();
    }
}
