// The main window's project life: creating, opening and closing projects,
// the project tree and the page worker made for each project and wired to
// the rest of the window.
#include "FormMain.h"
#include "FrameStartup.h"
#include "team/projects/UEnterpriseTeamManager.h"
#include "assets/designplugin/UDesignPluginComponents.h"
#include "assets/designplugin/UDesignSystemPluginManager.h"
#include "assets/autofill/UAutoFitManager.h"

#include "UMainManager.h"
#include "UMultiInstanceService.h"
#include "UOutlinePanel.h"
#include "UWorkArea.h"
#include "components/basic/UBrimContentPanel.h"
#include "components/core/UBrimComModels.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "dialogs/UAlert.h"
#include "editor/UBrimGaper.h"
#include "editor/UBrimPageWorkContainer.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UUndo.h"
#include "editor/UBrimSelectFrame.h"
#include "editor/UBrimTextInputer.h"
#include "editor/tools/UCropUtil.h"
#include "interactions/runtime/UBrimInteractiveWorker.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxlib/kit/UAppStatus.h"
#include "navigation/FrameProjectPanel.h"
#include "navigation/UBrimProjectTree.h"
#include "options/UBrimLakeOptions.h"
#include "pbrimlake/caches/UBrimCacheAdapter.h"
#include "pbrimlake/export/UFunctionModules.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimDocumentParams.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UHistoryProjectManager.h"
#include "pcommon/pages/UProjectEvents.h"
#include "pcommon/pages/UProjectManager.h"
#include "properties/UPropPanelContainer.h"
#include "resources/UBrimTypes.h"
#include "resources/UGlobalTypes.h"
#include "talvik/TalvikLogger.h"

#if __has_include("FormNewProject2.h")
#include "FormNewProject2.h"
#define BRIM_HAS_NEW_PROJECT_DIALOG 1
#endif

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLayout>
#include <QMenu>
#include <QScopeGuard>
#include <QTimer>

namespace {
// Children made inside an area with a layout (the project tree, the master
// panel) are laid out by that area. The recycle bin is not: it lies over the
// tree's bottom and shows only when its button asks.
void AdoptChildren(QWidget *AArea)
{
    if (!AArea || !AArea->layout())
        return;
    for (QWidget *w : AArea->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (AArea->layout()->indexOf(w) < 0 && !dynamic_cast<ITrashDisplay *>(w)) {
            AArea->layout()->addWidget(w);
            w->show();
        }
}

// The name shown for a project file in messages.
QString FileTitle(const QString &AFileName, bool AWithExtension)
{
    const QFileInfo info(AFileName);
    return AWithExtension ? info.fileName() : info.completeBaseName();
}
// Content panel items take the title of the page they include, looked up in
// the document of the page the editor shows.
TIncludedPageInfo FindIncludedPageInEditor(IPageWorkerLayer *ALayer, const QString &APageID)
{
    TIncludedPageInfo info;
    auto *worker = dynamic_cast<TBrimPageWorker *>(ALayer);
    TBrimPage *current = worker ? worker->CurrentPage() : nullptr;
    TBrimAbstractDocument *doc = current ? current->Document() : nullptr;
    TBrimPage *page = doc ? doc->FindPageByID(APageID) : nullptr;
    if (!page)
        return info;
    info.Found = true;
    info.IsCurrentPage = page == current;
    info.Title = page->Title();
    return info;
}
} // namespace

bool TFrm_Main::HasProjectExtension(const QString &AFileName)
{
    // With the dot: "xbl" or "Table" are not project files.
    const QString lower = AFileName.toLower();
    return lower.endsWith(QStringLiteral(".bl")) || lower.endsWith(QStringLiteral(".blt"));
}

TBrimPageWorkContainer *TFrm_Main::PageWorkContainer() const { return PageWorkContainerOf(FPageWorkView); }

// ---------------------------------------------------------------- creating

void TFrm_Main::CreateNewProject(TBrimProjectType AProjectType)
{
#ifdef BRIM_HAS_NEW_PROJECT_DIALOG
    TFrm_NewProject2 dialog(this);
    dialog.SetProjectPlatform(GetAppOption()->Project.LastChoosedPlatform);
    dialog.SetNewProjectType(AProjectType);
    const int result = OnNewProjectDialog ? OnNewProjectDialog(&dialog) : dialog.exec();
    if (result == mrOk) {
        TBrimProjectParams params;
        dialog.GetProjectParams(params);
        params.FBackgroundColor = 0xFFFFFFFF;
        DoCreateNewProject(params, true, AProjectType);
    } else if (result == 11) {
        const QString file = dialog.FilePath();
        DoOpenProjectFromFile(file, false);
        if (FProjectManager && FProjectManager->FileName() == file) {
            if (TMultiInstanceManager *m = MultiInstanceManager())
                m->SetCloseProject(file);
            FProjectManager->SetFileName(QString(), AProjectType == ptTeamProject);
            UpdateCaption();
        }
    }
#else
    Q_UNUSED(AProjectType)
#endif
}

bool TFrm_Main::DoCreateNewProject(const TBrimProjectParams &AParams, bool AIsPrompt, TBrimProjectType AProjectType)
{
    FCloseCallBack = {_ctCreateNew, QString(), AParams, AProjectType};
    if (!CloseProject(AIsPrompt))
        return false;
    HideStartupFrame();
    CurrentProjectType = AProjectType;
    CreateProjectTree();
    if (!FProjectManager->CreateNew(FMainProjectPanel->TreeArea(), Pnl_Master, AParams)) {
        // The project manager has told the user; nothing half-made stays open.
        FreeProjectManager();
        ResetAfterCloseProject();
        ShowStartupFrame(false);
        return false;
    }
    AdoptProjectControls();
    AfterCreateProject();
    UpdateCaption();
    IProjectDisplay *display = FProjectManager->Display();
    CreatePageWorker(AParams);
    if (auto *page = dynamic_cast<TBrimPage *>(display ? display->GetCurrentOpenPage() : nullptr))
        FPageWorker->LoadPage(page, false, true);
    PageWorkContainer()->ShowWorker();
    // The document takes the worker's page size and parameters from the start.
    FormMainHelper::SaveContentSizeAsPageSize(FPageWorker, FProjectManager.get());
    UpdateWorkAreaBackground();
    GetAppOption()->Project.LastChoosedPlatform = FPageWorker->ProjectParams().BrimPlatform;
    AfterProjectShown();
    CloudSyncProjectShown(true);
    TeamProjectShown();
    if (IsMobileParams(AParams))
        if (TBrimDocument *doc = FProjectManager->Document())
            doc->PreviewParam()->SetShellOS(AParams.FMobileType == mmtIOS || AParams.FMobileType == mmtPad ? SoIOS
                                                                                                          : SoAndroid);
    return true;
}

// ---------------------------------------------------------------- opening

bool TFrm_Main::OpenProjectFromFile(const QString &AFileName, bool IsAlert)
{
    if (!QFileInfo(AFileName).isFile()) {
        if (IsAlert)
            TAlert::Ok(QString(MessageStrs[msgProjectFileNotFound]).replace(QStringLiteral("%s"),
                                                                            FileTitle(AFileName, true)));
        return false;
    }
    const QString file = QFileInfo(AFileName).absoluteFilePath();
    DoOpenProjectFromFile(file, true);
    return FProjectManager && FProjectManager->FileName() == file;
}

void TFrm_Main::OpenProjectFromFile()
{
    const QString file = OnAskOpenFileName
                             ? OnAskOpenFileName()
                             : QFileDialog::getOpenFileName(this, QString(), QString(),
                                                            QStringLiteral("Brimlake Project(*.bl)"));
    if (!file.isEmpty())
        DoOpenProjectFromFile(QFileInfo(file).absoluteFilePath(), true);
}

void TFrm_Main::OpenProjectFromExample(const QString &AFileName, bool IsAlert)
{
    if (!QFileInfo(AFileName).isFile()) {
        if (IsAlert)
            TAlert::Ok(QString(MessageStrs[msgProjectFileNotFound]).replace(QStringLiteral("%s"),
                                                                            FileTitle(AFileName, true)));
        return;
    }
    const QString file = QFileInfo(AFileName).absoluteFilePath();
    DoOpenProjectFromFile(file, false);
    if (!FProjectManager || FProjectManager->FileName() != file)
        return;
    // The example stays as it is: the first save asks for a new file.
    if (TMultiInstanceManager *m = MultiInstanceManager())
        m->SetCloseProject(file);
    FProjectManager->SetFileName(QString(), false);
    UpdateCaption();
}

void TFrm_Main::OpenTeamProjectFile(const QString &AFileName)
{
    if (FProjectManager && FProjectManager->FileName() == AFileName)
        FProjectManager->ReloadProject();
    else
        OpenProjectFromFile(AFileName, true);
}

void TFrm_Main::DoOpenProjectFromFile(const QString &AFileName, bool AIsAddToRecent)
{
    if (!HasProjectExtension(AFileName)) {
        TAlert::Ok(QString(MessageStrs[msgProjectExtensionError]).replace(QStringLiteral("%s"), QStringLiteral("bl")));
        return;
    }
    TBrimAppStatusManager *status = AppStatusManager();
    switch (status->AppStatus()) {
    case TBrimAppStatus::asPreview:
        return;
    case TBrimAppStatus::asExporting:
        TAlert::YesNo(MessageStrs[msgMainIsExportingStatus]);
        return;
    case TBrimAppStatus::asOpeningProject:
    case TBrimAppStatus::asClosingProject: {
        // Runs when the open or close under way ends; a newer request replaces it.
        QPointer<TFrm_Main> self(this);
        status->StatusProc = [self](const QString &AFile) {
            if (self)
                self->DoOpenProjectFromFile(AFile, true);
        };
        status->FilePath = AFileName;
        return;
    }
    default:
        break;
    }
    QWidget *modal = QApplication::activeModalWidget();
    if ((modal && modal != this) || QApplication::activePopupWidget())
        return;
    if (FProjectManager && FProjectManager->FileName() == AFileName)
        return;
    TMultiInstanceManager *instances = MultiInstanceManager();
    if (instances && instances->IsProjectOpened(AFileName)) {
        TAlert::Ok(QString(MessageStrs[msgProjectIsOpenedError]).replace(QStringLiteral("%s"),
                                                                          FileTitle(AFileName, false)));
        return;
    }
    status->SetAppStatus(TBrimAppStatus::asOpeningProject);
    // Restored whatever happens below; a parked request runs then.
    auto restore = qScopeGuard([status] { status->RestoreAppStatus(TBrimAppStatus::asOpeningProject); });
    FCloseCallBack = {_ctOpenFile, AFileName, {}, ptPersonalProject};
    if (!CloseProject(true))
        return;
    HideStartupFrame();
    CreateProjectTree();
    if (!FProjectManager->OpenProject(FMainProjectPanel->TreeArea(), Pnl_Master, AFileName,
                                      AIsAddToRecent && !IsPreviewAppMode)) {
        FreeProjectManager();
        ResetAfterCloseProject();
        ShowStartupFrame(false);
        return;
    }
    AdoptProjectControls();
    AfterCreateProject();
    TBrimDocument *doc = FProjectManager->Document();
    if (!FPageWorker)
        CreatePageWorker(doc->ProjectParam()->Params);
    IProjectDisplay *display = FProjectManager->Display();
    if (IsPreviewAppMode && display)
        display->OpenPage(doc->IsTeamProject() ? doc->GetFirstVisiblePage() : doc->GetFirstPage());
    if (auto *page = dynamic_cast<TBrimPage *>(display ? display->GetCurrentOpenPage() : nullptr))
        if (FPageWorker->CurrentPage() != page)
            FPageWorker->LoadPage(page, false, true);
    FormMainHelper::SaveContentSizeAsPageSize(FPageWorker, FProjectManager.get());
    UpdateCaption();
    PageWorkContainer()->ShowWorker();
    UpdateWorkAreaBackground();
    AfterProjectShown();
    QCoreApplication::processEvents();
    // The tree follows the page the worker shows.
    if (FProjectManager && FPageWorker && display && FPageWorker->CurrentPage())
        display->OpenPage(FPageWorker->CurrentPage());
    // The package's project is a copy deleted at exit: never the design
    // tool's project to reopen or warn about.
    if (!IsPreviewAppMode) {
        GetAppOption()->OpenProjectFilename = AFileName;
        GetAppOption()->Save();
    }
    if (instances)
        instances->SetOpenProject(AFileName);
    Log()->Info(QStringLiteral("Project opened in the main window: ") + AFileName);
    CloudSyncProjectShown(false);
    TeamProjectShown();
}

// The steps every new or opened project shares once its page shows.
void TFrm_Main::AfterProjectShown()
{
    Control(QStringLiteral("Btn_LayExpand"))->show();
    if (!Rect_LeftPanel->isVisible())
        SetLeftPanelHidden(false);
    RememberPanelLayout();
    InitRecentMenu();
    InitLanguageMenu();
}

void TFrm_Main::AdoptProjectControls()
{
    AdoptChildren(FMainProjectPanel->TreeArea());
    AdoptChildren(Pnl_Master);
}

// ---------------------------------------------------------------- project tree and worker

void TFrm_Main::CreateProjectTree()
{
    FreeProjectManager();
    FProjectManager = std::make_unique<TProjectManager>(this);
    FMainProjectPanel->SetProjectManager(FProjectManager.get());
    PageWorkContainer()->ScrollArea()->SetProjectManager(FProjectManager.get());
    Main()->SetProjectManager(FProjectManager.get());
    // A team project that needs a sync shows it on the toolbar's badge.
    FProjectManager->OnSyncStateChange = [this](TEnterpriseProjectSyncState AState) {
        if (FSyncStateBtn)
            FSyncStateBtn->SetSyncState(AState == psNeedSync ? SyChange : SyFinish);
    };
    FProjectManager->Events()->RegisterEvents(this);
    if (IsPreviewAppMode) {
        FProjectManager->SetIsUseBackup(false);
        FProjectManager->SetIsReadOnly(true);
    }
    InitLanguageMenu();
}

void TFrm_Main::AfterCreateProject()
{
    BindProjectTree();
    FMainProjectPanel->AfterCreateProjectAction();
    UpdateSyncActions();
}

void TFrm_Main::BindProjectTree()
{
    // The tree pops up the window's page menu and shows its page thumbnails
    // over the window.
    if (auto *tree = dynamic_cast<TBrimProjectTree *>(FProjectManager->Display())) {
        tree->SetPopupMenu(Menu(QStringLiteral("Pop_Projects")));
        tree->SetPageZoomerParent(this);
        // A page deleted or renamed in the tree is one step of Undo.
        tree->OnRecordStep = [this](std::function<void()> AUndo, std::function<void()> ARedo) {
            if (FPageWorker && FPageWorker->UndoManager())
                FPageWorker->UndoManager()->AddProjectStep(std::move(AUndo), std::move(ARedo));
            RequestActionUpdate();
        };
    }
}

void TFrm_Main::UpdateSyncActions()
{
    const bool team = CurrentProjectType == ptTeamProject;
    if (TAcrossAction *sync = Action(team ? QStringLiteral("Act_EnterpriseSync") : QStringLiteral("Act_CloudProjectSync")))
        sync->setShortcut(QKeySequence(QStringLiteral("Ctrl+F5")));
    if (TAcrossAction *other = Action(team ? QStringLiteral("Act_CloudProjectSync") : QStringLiteral("Act_EnterpriseSync")))
        other->setShortcut(QKeySequence());
    // The share button and the main menu's cloud entries run the set of the
    // project's kind: the personal cloud's commands do nothing for a team project.
    const struct
    {
        const char *Team, *Personal;
    } sets[] = {{"Act_EnterpriseSync", "Act_CloudProjectSync"},
                {"Act_EnterpriseShare", "Act_CloudProjectShare"},
                {"Act_EnterpriseRevision", "Act_CloudProjectVersion"}};
    QMenu *cloud = Menu(QStringLiteral("Mu_CloudProject_Hot"));
    for (const auto &set : sets) {
        QAction *wanted = Action(QLatin1String(team ? set.Team : set.Personal));
        QAction *other = Action(QLatin1String(team ? set.Personal : set.Team));
        if (cloud && wanted && other && cloud->actions().contains(other)) {
            cloud->insertAction(other, wanted);
            cloud->removeAction(other);
        }
    }
    if (auto *share = qobject_cast<TVXSpeedButton *>(Control(QStringLiteral("Btn_Share"))))
        share->SetAction(Action(team ? QStringLiteral("Act_EnterpriseShare") : QStringLiteral("Act_CloudProjectShare")));
}

void TFrm_Main::UpdateCaption()
{
    const QString caption = FProjectManager ? FProjectManager->GetProjectCaption() : QString();
    setWindowTitle(caption.isEmpty() ? QStringLiteral("Brimlake") : caption);
}

void TFrm_Main::CreatePageWorker(const TBrimProjectParams &AParams)
{
    TBrimPageWorkContainer *container = PageWorkContainer();
    if (FWorkerFixViewAreaSize.isEmpty())
        FWorkerFixViewAreaSize = container->GetViewAreaSize();
    FPageWorker = new TBrimPageWorker(container->ScrollArea(), FWorkerFixViewAreaSize, AParams);
    Main()->SetPageWorker(FPageWorker);
    TDesignSystemPluginManager::I().SetPageWorker(FPageWorker);
    TAutoFitManager::I()->SetPageWorker(FPageWorker);
    FAutoFitSelListener = MakeWorkerEventProc([] { TAutoFitManager::I()->RefreshUIState(); });
    FPageWorker->AddEventListener(QStringLiteral("onSelectedItemChange"), FAutoFitSelListener);
    container->SetWorker(FPageWorker);
    container->ScrollArea()->SetPosValue(QPointF(0, 0));
    TAppOption *options = GetAppOption();
    container->SetGuideLineColor(options->Worker.GuideLineColor);
    WirePageWorker();
    // Page pictures the cache lacks are taken from this window's editor.
    CacheManager()->SetCacheAdapter(std::make_shared<TBrimCacheAdapter>(FPageWorker, FProjectManager.get()));
    // Exports and printing reach this project through the function modules.
    // Publishing (offered by the mobile-preview question) needs the sync of a personal project.
    FunctionModules()->RegisterAdapter(std::make_shared<TFunctionAdapter>(
        FProjectManager.get(), FPageWorker, CurrentProjectType != ptTeamProject ? FCloudSyncManager.get() : nullptr));

    TBrimWorkerParams *params = FPageWorker->Params();
    params->SetIsSnapAlign(options->Worker.IsSnapAlign);
    params->SetIsSnapToGrid(options->Worker.IsSnapToGrid);
    params->SetIsShowGrid(options->Worker.IsShowGrid);
    params->SetSnapGridSize(options->Worker.GridSize);
    params->SetFreezeState(options->Worker.GroupFreezeBgTransparency);
    params->SetIsDisplayLinkArea(options->Preview.IsPreviewDisplayLinkArea);
    params->SetIsDisplayLinkAreaWhenHover(options->Preview.IsPreviewLinkAreaWhenHover);
    params->SetSnapAlignLineColor(options->Worker.SnapLineColor);
    params->SetGridLineColor(options->Worker.GridLineColor);
    params->SetIsShellFrameDrawDefault(options->Worker.IsPageWorkShellFrameDefault);
    params->SetShellFrameFillColor(options->Worker.PageWorkerShellFrameFillColor);
    params->SetShellFrameStrokeColor(options->Worker.PageWorkerShellFrameStrokeColor);
    params->SetMultiComAdjustBoundMode(options->Worker.MultiComAdjustBoundMode);

    ShowEditorChrome(true);
    UpdateComLibraryPlatform();
    HideStartupFrame();
    BindPropertyArea(FPageWorker);
    WirePageWorkerProperties();
    if (FPageWorker->SelectFrame())
        FPageWorker->FocusSelFrameIfVisible();
    AttachEditorTools();
    if (IsPreviewAppMode)
        return;
    OutlinePanelFollowWorker(FOutlineTree, FPageWorker);
}

void TFrm_Main::UpdateComLibraryPlatform()
{
    if (!FPageWorker)
        return;
    ComModelManager().SetPlatforms(FPageWorker->ProjectParams().BrimPlatform);
    FillComLibraryLists();
}

void TFrm_Main::OpenPageInEditor(TBrimAbstractPage *APage)
{
    auto *page = dynamic_cast<TBrimPage *>(APage);
    if (!FPageWorker || !page || FPageWorker->CurrentPage() == page || FPageWorker->IsPreview())
        return;
    FPageWorker->LoadPage(page, false, true);
}

// ---------------------------------------------------------------- closing

bool TFrm_Main::CloseProject(bool AIsPrompt)
{
    FCloseResult = true;
    if (!FPageWorker || !FProjectManager) {
        // A project without a worker (a failed load) goes without asking.
        if (FProjectManager) {
            FreeProjectManager();
            ResetAfterCloseProject();
        }
        return true;
    }
    FCloseResult = false;
    HideLinkTargetIndicator();
    TBrimAppStatusManager *status = AppStatusManager();
    status->SetAppStatus(TBrimAppStatus::asClosingProject);
    // Also after an exception: otherwise every later open would stay parked.
    auto restore = qScopeGuard([status] { status->RestoreAppStatus(TBrimAppStatus::asClosingProject); });
    FClosingFileName = FProjectManager->FileName();
    if (!AIsPrompt || IsPreviewAppMode) {
        DoNormalCloseProject();
    } else {
        // The open text editor's text belongs to the page that may be saved.
        if (FPageWorker->TextInputer() && FPageWorker->TextInputer()->IsShown())
            FPageWorker->HideTextInputer(1);
        // A changed team project is offered its sync with the team first, as before.
        if (!RunTeamSyncBeforeClose())
            return FCloseResult = false;
        if (!FProjectManager || !FPageWorker)
            return FCloseResult = true;
        // For a cloud-linked project the save question comes before the sync:
        // the sync saves the file, and the user who answers No keeps the file
        // as it was.
        const TProjectCloseStatus answer = FProjectManager->CloseProject();
        if (answer.Contains(pcsCloseSave)) {
            FClosingFileName = FProjectManager->FileName();
            // A linked project with changes may go to the cloud; the close waits for it.
            RunCloudSyncBeforeClose();
            if (!FProjectManager || !FPageWorker)
                return FCloseResult = true;
        }
        if (answer.Contains(pcsCloseOK))
            DoNormalCloseProject();
    }
    return FCloseResult;
}

void TFrm_Main::DoNormalCloseProject()
{
    TAutoFitManager::I()->Hide();
    auto cleanUp = qScopeGuard([this] {
        if (FPropPanelContainer) {
            FPropPanelContainer->SetPageWorker(nullptr);
            FPropPanelContainer->SetProjectManager(nullptr);
        }
        InitLanguageMenu();
        if (!FClosingFileName.isEmpty())
            if (TMultiInstanceManager *m = MultiInstanceManager())
                m->SetCloseProject(FClosingFileName);
        if (!IsPreviewAppMode) {
            GetAppOption()->OpenProjectFilename.clear();
            GetAppOption()->Save();
        }
        FCloseResult = true;
        Control(QStringLiteral("Btn_LayExpand"))->hide();
    });
    if (Timer_Idel)
        Timer_Idel->stop();
    if (TImageCropManager *crop = TImageCropManager::Existing())
        crop->Stop();
    if (Btn_Brimlake)
        Btn_Brimlake->setFocus();
    HideLinkTargetIndicator();
    TBrimPageWorkContainer *container = PageWorkContainer();
    KeepRecentProjectThumb();
    if (!IsPreviewAppMode)
        OutlinePanelProjectClosed(FOutlineTree);
    if (FPageWorker) {
        BindPropertyArea(nullptr);
        // The page's guide lines go with it; the next project brings its own.
        TBrimPageWorker *worker = FPageWorker;
        FPageWorker = nullptr;
        if (TBrimCacheManager *cache = ExistingCacheManager())
            cache->SetCacheAdapter(nullptr);
        FunctionModules()->StopMobilePreview();
        FunctionModules()->RemoveAdapter();
        Main()->SetPageWorker(nullptr);
        container->Close();
        container->SetWorker(nullptr);
        worker->Clear(false, false);
        delete worker;
    }
    FreeProjectManager();
    // Finished interaction runs of the closed project are freed now.
    InteractiveManager().ClearTrashPool();
    ResetAfterCloseProject();
}

void TFrm_Main::KeepRecentProjectThumb()
{
    // Only a project whose file is as shown: a picture of changes the user
    // did not keep would not match the file.
    if (IsPreviewAppMode || !FPageWorker || !FProjectManager || FProjectManager->FileName().isEmpty())
        return;
    TBrimDocument *doc = FProjectManager->Document();
    if (!doc || doc->IsModified() || !QFileInfo::exists(FProjectManager->FileName()))
        return;
    const QSize size = RecentProjectThumbSize();
    auto *page = dynamic_cast<TBrimPage *>(doc->GetFirstPage());
    if (!page)
        return;
    // A project closed as it was opened keeps the thumbnail drawn from that
    // very file: drawing a large page again costs most of the close.
    const QString file = FProjectManager->FileName();
    const QString source = RecentProjectThumbSource(file, page->ID(), page->RandomCode());
    if (IsRecentProjectThumbFrom(file, source))
        return;
    SaveRecentProjectThumb(file, PageImageForThumb(page, size.width(), size.height()), source);
}

void TFrm_Main::FreeProjectManager()
{
    CloudSyncProjectClosed();
    TTeamManager::Instance().SetOpenProjectID(QString());
    TTeamManager::Instance().SetOpenProjectFileName(QString());
    THistoryProjectManager::Instance()->SetCurrentProjectFileName(QString());
    Main()->SetProjectManager(nullptr);
    if (FMainProjectPanel)
        FMainProjectPanel->SetProjectManager(nullptr);
    if (FPropPanelContainer)
        FPropPanelContainer->SetProjectManager(nullptr);
    FProjectManager.reset();
    UpdateLinkDragHostPanels();
    if (TBrimPageWorkContainer *container = PageWorkContainer())
        container->ScrollArea()->SetProjectManager(nullptr);
}

void TFrm_Main::ResetAfterCloseProject()
{
    ShowEditorChrome(false);
    UpdateCaption();
    // Nothing is selected any more: the property header forgets the last selection.
    UpdateSelComName();
    GetAppOption()->LeftPanelExpandWidth = Rect_LeftPanel->width() > 0 ? Rect_LeftPanel->width()
                                                                        : GetAppOption()->LeftPanelExpandWidth;
    if (Pnl_Right->width() > 0)
        GetAppOption()->RightPanelExpandWidth = Pnl_Right->width();
    InitRecentMenu();
}

void TFrm_Main::ConnectProjectLife()
{
    RegisterIncludedPageFinder(FindIncludedPageInEditor);
    InitSyncStateButton();
    // The project actions themselves are connected with the other project actions.
    SetPageWorkViewDropTarget(
        FPageWorkView,
        [this](QObject *ASource, const QPointF &APoint, int &AOperation) { OnTopLayerDragOver(ASource, APoint, AOperation); },
        [this](QObject *ASource, const QPointF &APoint) { OnTopLayerDragDrop(ASource, APoint); },
        [this] { RefuseEditOfLockedPage(); });
    SetPageWorkViewContextMenu(FPageWorkView, [this](const QPointF &APoint, const QPoint &AScreenPos) {
        return ShowCanvasMenu(APoint, AScreenPos);
    });
    SetPageWorkViewFileDrop(
        FPageWorkView, [this](const QStringList &AFiles) { return CanDropFiles(AFiles); },
        [this](const QStringList &AFiles, const QPointF &APoint) { DropFilesOnPage(AFiles, APoint); });
}
