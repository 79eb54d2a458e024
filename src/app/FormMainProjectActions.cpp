// The main window's project, export, cloud and team actions.
#include "FormMain.h"

#include "components/core/UBrimGroup.h"
#include "editor/UBrimPageWorker.h"
#include "libs/vxlib/kit/VxAction.h"
#include "pcommon/pages/UProjectManager.h"

void TFrm_Main::ConnectProjectActions()
{
    auto on = [this](const char *name, std::function<void()> proc) {
        connect(Action(QLatin1String(name)), &QAction::triggered, this, proc);
    };
    on("Act_ProjectNew", [this] { CreateNewProject(ptPersonalProject); });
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

    InitActionUpdates();
    // What needs the backups dialog, the export modules, the personal cloud or
    // the team workspaces waits for those parts of the program.
    MarkUnavailable({QStringLiteral("Act_ProjectHistory"), QStringLiteral("Act_ProjectTemplateUpload"),
                     QStringLiteral("Act_ProjectExampleUpload"), QStringLiteral("Act_ExportImages"),
                     QStringLiteral("Act_ExportHtml"), QStringLiteral("Act_ExportApp"),
                     QStringLiteral("Act_ExportTree"), QStringLiteral("Act_CloudProjectSync"),
                     QStringLiteral("Act_CloudProjectShare"), QStringLiteral("Act_CloudProjectManage"),
                     QStringLiteral("Act_CloudProjectVersion"), QStringLiteral("Act_CloudProjectHelp"),
                     QStringLiteral("Act_UploadToPeltis"), QStringLiteral("Act_EnterpriseNew"),
                     QStringLiteral("Act_EnterpriseProjects"), QStringLiteral("Act_EnterpriseSync"),
                     QStringLiteral("Act_EnterpriseShare"), QStringLiteral("Act_EnterpriseRevision"),
                     QStringLiteral("Act_EnterpriseContributors"), QStringLiteral("Act_EnterpriseExportBL"),
                     QStringLiteral("Act_EnterpriseUpdateToTeamFile"), QStringLiteral("Act_EnterpriseMember"),
                     QStringLiteral("Act_EnterpriseHelp"), QStringLiteral("Act_EnterpriseTeam")});
}

void TFrm_Main::CloseProjectFromAction()
{
    if (CloseProject(true))
        ShowStartPageAfterClose();
}

void TFrm_Main::RunProjectSave(bool AIsSaveAs)
{
    if (!FProjectManager)
        return;
    if (AIsSaveAs)
        FProjectManager->SaveAs();
    else
        FProjectManager->Save();
}
