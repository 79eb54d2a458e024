// The main window's project, export, cloud and team actions.
#include "FormMain.h"
#include "assets/designplugin/UDesignPluginComponents.h"
#include "assets/designplugin/UDesignSystemPluginManager.h"
#include "UMainManager.h"

#include "components/core/UBrimGroup.h"
#include "editor/UBrimPageWorker.h"
#include "libs/vxlib/kit/URootUI.h"
#include "libs/vxlib/kit/VxAction.h"
#include "navigation/UBrimBackupUtils.h"
#include "pbrimlake/export/UFunctionModules.h"
#include "pcommon/pages/UProjectFragment.h"
#include "pcommon/pages/UProjectManager.h"
#include "FrameStartup.h"
#include "dialogs/UAlert.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/access/UUserManager.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "team/UEnterpriseFileManager.h"
#include "team/members/UEnterpriseMemberManager.h"
#include "team/projects/UEnterpriseSyncManager.h"
#include "team/sync/UProjectEnterpriseHelper.h"
#include "resources/UURLHelper.h"
#include "talvik/TalvikSystemUtils.h"

#include <QPointer>

void TFrm_Main::ConnectProjectActions()
{
    auto on = [this](const char *name, std::function<void()> proc) {
        connect(Action(QLatin1String(name)), &QAction::triggered, this, proc);
    };
    on("Act_ProjectNew", [this] { CreateNewProject(ptPersonalProject); });
    on("Act_EnterpriseNew", [this] { CreateNewProject(ptTeamProject); });
    on("Act_ProjectOpen", [this] { OpenProjectFromFile(); });
    on("Act_ProjectClose", [this] { CloseProjectFromAction(); });
    on("Act_ProjectSave", [this] {
        // A second Ctrl+S while the first save runs finds both switched off.
        TAcrossAction *save = Action(QStringLiteral("Act_ProjectSave"));
        QWidget *button = Control(QStringLiteral("Btn_Save"));
        save->setEnabled(false);
        if (button)
            button->setEnabled(false);
        struct TEnableAgain
        {
            TAcrossAction *Action;
            QWidget *Button;
            ~TEnableAgain()
            {
                Action->setEnabled(true);
                if (Button)
                    Button->setEnabled(true);
            }
        } again{save, button};
        RunProjectSave(false);
    });
    on("Act_ProjectSaveAs", [this] { RunProjectSave(true); });
    on("Act_MindMap", [this] { Act_MindMapExecute(); });
    on("Act_ShowFlowChart", [this] { Act_ShowFlowChartExecute(); });
    on("Act_Sample", [] { OpenURL(TURLHelper::WebLink(wlSample)); });
    // With a project open its backups; otherwise those of every project,
    // restored into a file that then opens.
    on("Act_ProjectHistory", [this] {
        if (FPageWorker && FPageWorker->ActiveGroup())
            FPageWorker->ActiveGroup()->SelNone(true);
        QPointer<TFrm_Main> self(this);
        TBackupUtils::ShowProjectHistory(FProjectManager.get(), [self](const QString &APath) {
            if (self)
                self->OpenProjectFromFile(APath, true);
        });
    });
    connect(MenuEntry(QStringLiteral("Mu_ExportFragment")), &QAction::triggered, this, [this] {
        if (FProjectManager && FProjectManager->Fragment())
            FProjectManager->Fragment()->ExportFragment();
    });

    // Exports and printing run through the function modules, which reach
    // the open project through the adapter registered with the page worker
    // (printing all pages is a key of the view commands).
    on("Act_ExportImages", [this] {
        if (FunctionModules()->Adapter())
            FunctionModules()->ExportPictures(this);
    });
    // Mobile preview and the stand-alone preview package.
    on("Act_Run", [this] {
        if (FunctionModules()->Adapter() && FPageWorker && IsMobileParams(FPageWorker->ProjectParams()))
            FunctionModules()->StartMobilePreview(this);
    });
    on("Act_ExportApp", [this] {
        if (FunctionModules()->Adapter())
            FunctionModules()->ExportApp(this);
    });
    on("Act_ExportHtml", [this] {
        if (FunctionModules()->Adapter())
            FunctionModules()->ExportHtml(this);
    });
    on("Act_ExportTree", [this] {
        if (FunctionModules()->Adapter())
            FunctionModules()->ExportTree(this);
    });
    on("Act_PrintCurrentPage", [this] {
        if (FunctionModules()->Adapter())
            FunctionModules()->Print(this, PtCurrentPage);
    });

    InitActionUpdates();
    // What needs the backups dialog, the export modules, the personal cloud or
    // the team workspaces waits for those parts of the program.
    on("Act_MyDesignSystem", [this] { ShowDesignSystem(); });
    on("Act_ProjectTemplateUpload", [this] {
        if (FProjectManager)
            FProjectManager->UploadTemplate(ttProjectTemplate);
    });
    on("Act_ProjectExampleUpload", [this] {
        if (FProjectManager)
            FProjectManager->UploadTemplate(ttSampleTemplate);
    });
    // The team's members, roles and groups; a changed company record is shown
    // on the start page at once.
    on("Act_EnterpriseMember", [this] {
        TFrm_EnterpriseMemberManager manager(this);
        manager.OnCompanyInfoChange = [this, &manager] {
            // The signed-in member's record carries the team's new name.
            if (TUserInfo *user = TUserManager::I().CurrentUser(); user && manager.Presenter())
                if (user->EnterpriseInfo().FID != 0)
                    user->EnterpriseInfo().FCompanyInfo = manager.Presenter()->CompanyInfo();
            if (StartupFrame())
                StartupFrame()->DoUserLogin();
        };
        manager.exec();
    });
    // The revisions of the open team project on the service; a saved revision
    // (a personal project file) is opened.
    on("Act_EnterpriseRevision", [this] {
        if (!FProjectManager || !FProjectManager->Document())
            return;
        const QString syncID = FProjectManager->Document()->EnterpriseParams()->SyncID;
        if (syncID.isEmpty())
            return;
        QPointer<TFrm_Main> self(this);
        (new TSyncManager)->ShowProjectHistoryVersion(syncID, FProjectManager->Name(), [self](const QString &AFile) {
            if (self)
                self->OpenTeamProjectFile(AFile);
        });
    });
    // The sync button's revisions entry: the team set for a team project,
    // the personal cloud's otherwise (a switched-off action does nothing).
    if (QAction *revisions = MenuEntry(QStringLiteral("Mu_ProjectRevision")))
        connect(revisions, &QAction::triggered, this, [this] {
            Action(CurrentProjectType == ptTeamProject ? QStringLiteral("Act_EnterpriseRevision")
                                                       : QStringLiteral("Act_CloudProjectVersion"))
                ->trigger();
        });
    // A personal copy of the open team project, under a new ID.
    on("Act_EnterpriseExportBL", [this] {
        if (!FProjectManager || !FProjectManager->Document())
            return;
        if (FProjectManager->CanSaveAs()) {
            TAlert::Ok(MessageStrs[msgCloudSyncIsNewProjectAlert]);
            return;
        }
        if (FProjectManager->Document()->IsModified() && !FProjectManager->Save())
            return;
        const QString title = TEnterpriseFileManager::GetFileTitleName(FProjectManager->FileName());
        const QString chosen = ProjectUI()->AskSaveFileName({{QStringLiteral("Brimlake Project"), {QStringLiteral("*.bl")}}},
                                                            QStringLiteral(".bl"), title + QStringLiteral(".bl"));
        if (chosen.isEmpty())
            return;
        FunctionModules()->ExportBLFile(this, FProjectManager->FileName(), chosen);
    });
    on("Act_EnterpriseUpdateToTeamFile", [this] {
        if (!FProjectManager)
            return;
        TProjectHelper(FProjectManager.get()).EnterpriseUpdateToTeamFile(true);
        if (FMainProjectPanel)
            FMainProjectPanel->AfterCreateProjectAction();
        // The team manager learns the new team file, so that it is not deleted while open.
        TeamProjectShown();
        UpdateCaption();
        // The account may have joined or made a team since it signed in: its
        // role decides what the team project's tree lets it do.
        if (CurrentProjectType == ptTeamProject && TUserManager::I().CurrentUser())
            TUserManager::I().RefreshUserInfo(this, nullptr, nullptr);
    });
    on("Act_CloudProjectHelp", [] { OpenURL(TURLHelper::WebLink(wlCloudHelp)); });
    // Hidden in the main menu; the design-file import is explained on a help page.
    on("Act_ImportSketch", [] { OpenURL(TURLHelper::WebLink(wlHelpImportDesign)); });
    // Team management has its own button and menu: its command and the main
    // menu's team entry do nothing, as the hidden property-window button and
    // the hidden tree entry for pages made from pictures.
    for (QAction *a : {static_cast<QAction *>(Action(QStringLiteral("Act_EnterpriseTeam"))),
                       static_cast<QAction *>(Action(QStringLiteral("Act_ShowPropWindow"))),
                       MenuEntry(QStringLiteral("Mu_TeamManager")), MenuEntry(QStringLiteral("Mu_ProjectImportPicturePages"))})
        a->setProperty("idleByDesign", true);
    InitTeamSync();
    InitTeamProjects();
}

void TFrm_Main::CloseProjectFromAction()
{
    // Closing hides the editor chrome, which brings the start page back.
    CloseProject(true);
}

void TFrm_Main::RunProjectSave(bool AIsSaveAs)
{
    if (!FProjectManager)
        return;
    if (AIsSaveAs)
        Main()->ProjectAction()->SaveAs();
    else
        Main()->ProjectAction()->Save();
}

void TFrm_Main::ShowDesignSystem()
{
    if (!FPageWorker)
        return;
    TDesignSystemPluginManager &manager = TDesignSystemPluginManager::I();
    manager.SetPageWorker(FPageWorker);
    manager.SetTriggerControl(Control(QStringLiteral("Btn_Design")));
    manager.ShowView(this);
}

void TFrm_Main::resizeEvent(QResizeEvent *e)
{
    TBrimForm::resizeEvent(e);
    // The page is centred by its scroll area and the format painter ends by
    // itself; pop-ups and editors that follow the window listen here.
    RootUI()->Manager()->ExecHookFormResize();
    // The design panel stays reachable when the window shrinks.
    TDesignSystemPluginManager::I().AdjustPosition();
}
