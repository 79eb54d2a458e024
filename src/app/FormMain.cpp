// The main window's creation, initialisation, first show, activation,
// closing and destruction, and the opening of project files.
#include "components/data/UTableServices.h"
#include "FormMain.h"
#include "cloud/UPersonalCloudManager.h"
#include "preview/UTextInputManager.h"

#include "FormShellDialogs.h"
#include "FormShortCuts.h"
#include "FrameHelp.h"
#include "FrameLibButtonBar.h"
#include "UBrimLoggers.h"
#include "UMultiInstanceService.h"
#include "UOutlinePanel.h"
#include "UStartup.h"
#include "UComLibrary.h"
#include "assets/icons/UIconManager.h"
#include "dialogs/UAlert.h"
#include "editor/UBrimPageWorker.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxcoms/VXDrawerGroup.h"
#include "libs/vxlib/USysUtils.h"
#include "libs/vxlib/kit/UAppStatus.h"
#include "libs/vxlib/kit/URootUI.h"
#include "navigation/FrameProjectPanel.h"
#include "navigation/UBrimProjectTemplate.h"
#include "navigation/UBrimBackupUtils.h"
#include "options/UBrimLakeOptions.h"
#include "pbrimlake/caches/UBrimCache.h"
#include "pcommon/access/UUserManager.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/pages/UBackupManager.h"
#include "pcommon/pages/UHistoryProjectManager.h"
#include "pcommon/pages/UProjectEvents.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectMessages.h"
#include "properties/UPropPanelContainer.h"
#include "properties/colors/UBrimColorsManager.h"
#include "resources/UAppUtils.h"
#include "resources/UBrimTypes.h"
#include "resources/UURLHelper.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikHttpUtils.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSystemUtils.h"

#include <QListView>
#include <QStyle>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QLayout>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include <ctime>


TFrm_Main::TFrm_Main(QWidget *parent) : TBrimForm(parent)
{
    setObjectName(QStringLiteral("Frm_Main"));
    // The application's main form: drags from the libraries and panels end
    // on it, and dialogs and hints place themselves by it.
    SetMainForm(this);
    // FormCreate
    setWindowTitle(QStringLiteral("Brimlake"));
    PageLockedMessages()->RegObserver(this);
    LanguageManager->Observable()->RegObserver(this);
    TopIndexMessages()->RegObserver(this);
    FCanStartPreview = true;
    FUserLibHasLoaded = false;
    setWindowState(Qt::WindowMaximized);
    // The icon libraries load on a worker while the window is built; the
    // first use of them waits (AppInit's at the latest).
    TIconManager::I()->StartLoading();

    BuildActions();
    BuildMenus();
    BuildLayout();
    ConnectActions();
    ApplyActionPictures();

    if (TMultiInstanceManager *m = MultiInstanceManager()) {
        TProcessTools::SetMainWindowHandle(TProcessTools::OwnHandle());
        // Paths handed over by other instances arrive on this channel. It
        // listens before this process is counted in: the others tell a live
        // instance by its channel.
        FInstanceChannel = new TInstanceChannel(m->Scope(), this);
        FInstanceChannel->OnPathReceived = [this](const QString &path) { OpenPathFromInstance(path); };
        FInstanceChannel->Listen(TProcessTools::OwnHandle());
        m->CheckService();
        m->ProcessService()->IncrementCount();
    }
    RegisterPageEditorHost(this);
    TBrimLogger::SetRequestOwner(this);
    // Library lists drag their items over this window, and notice panels
    // made without an owner appear on it.
    SetMainForm(this);

    AppInit(); // raises on failure; the start-up sequence reports it
    THistoryProjectManager::Instance()->Observable()->RegObserver(this);
    Rect_MainMenu->setFixedWidth(136);
}

TFrm_Main::~TFrm_Main() { FormDestroy(); }

void TFrm_Main::AppInit()
{
    Lay_WorkMain->hide();
    Rect_Toolbar->hide();
    ForceDirectories(GetTempDir());
    ForceDirectories(GetUserDataDir() + QStringLiteral("/temp"));
    RootUI();
    InitStates();
    ColorsManager()->Load();
    InitWindowSize();
    InitNetworkAndUser();
    InitComModels();
    InitRecentMenu();
    InitLanguageMenu();
    InitiaLeftPanel();
    InitiaRightPanel();
    FPropLayout = new QWidget(Pnl_Right);
    FPropLayout->setObjectName(QStringLiteral("PropLayout"));
    Pnl_Right->layout()->addWidget(FPropLayout);
    InitPropertyArea();
    InitPageWorkContainer();
    CreateFormatPainterLayer();
    InitHints();
    InitUserAvatar();
    CreateLinkDragManager();
    InitSplitterColors();
    CreateScrollClipManager();
    InitStringResource();
    InitCloudSync();
    // The icon libraries load in preview-app mode too (a stand-alone preview
    // draws library icons); only the panel is left out there. Last, so that
    // the load started with the window has had the longest time; a failed
    // load raises here.
    TIconManager::I()->LoadLibrary();
    if (!IsPreviewAppMode) {
        TIconManager::I()->CreateLibPanel(Pnl_Icons);
        // Filling the icon lists is a good part of the start: the page is
        // filled when it is shown (SwitchLibPanel), before it is painted.
        if (FCurrentLibType == LtIcon)
            TIconManager::I()->BuildLibrary();
        TBrimIconEvent *events = TIconManager::I()->Event();
        QPointer<TFrm_Main> self(this);
        events->OnSearchEvent = [self](TBrimBaseIconAsset *AAsset) {
            if (self)
                self->OnIconSearchEvent(AAsset);
        };
        events->OnStartDragEvent = [self](QObject *ASender, TBrimBaseIconAsset *AAsset) {
            if (self)
                self->OnIconStartDragEvent(ASender, AAsset);
        };
        events->OnEndDragEvent = [self](QObject *ASender, TBrimBaseIconAsset *AAsset) {
            if (self)
                self->OnIconEndDragEvent(ASender, AAsset);
        };
        events->OnIconClickEvent = [](TBrimBaseIconAsset *) {};
    }
}

void TFrm_Main::InitStates()
{
    FFirstShowTerthingNotify = true;
    FCanStartApp = true;
    FCurrentPageNodeEnsureInViewAllowed = true;
    FIsNeedResizeScrollChange = true;
    FIsRuningSwitchLeftPanel = false;
    QPointer<TFrm_Main> self(this);
    AppStatusManager()->OnChange = [self](TBrimAppStatusManager *) {
        if (self)
            self->OnAppStatusChanged();
    };
}

void TFrm_Main::InitWindowSize()
{
    Control(QStringLiteral("Btn_FullScreen"))->setVisible(true);
    resize(1200, 700);
}

void TFrm_Main::InitNetworkAndUser()
{
    THttpRequestSetting::I().LoadProxyOptions();
    TBrimLogger::SetURL(TURLHelper::Endpoint(seFeedbackError));
    ConnectUserManager();
    TUserManager::I().AutoLoginUser();
}

void TFrm_Main::InitComModels()
{
    if (!LoadComModels())
        throw std::runtime_error("Cannot load component model file(coms.model).");
    FillComLibraryLists();
}

void TFrm_Main::ConnectActions()
{
    auto on = [this](const char *name, auto proc) {
        connect(Action(QLatin1String(name)), &QAction::triggered, this, proc);
    };
    ConnectProjectLife();
    ConnectComActions();
    ConnectProjectActions();
    on("Act_Slack", [] { OpenURL(TURLHelper::WebLink(wlSocialPage1)); });
    ConnectViewActions();
    ConnectServiceActions();
    for (const char *name : {"Mn_Attention", "Mn_Attention_Main"}) {
        QAction *entry = MenuEntry(QLatin1String(name));
        connect(entry, &QAction::triggered, this, [this, entry] {
            if (TAcrossAction *a = Action(entry->property("carries").toString()))
                a->trigger();
        });
    }
    connect(MenuEntry(QStringLiteral("Mu_NewWindowApp")), &QAction::triggered, this,
            [] { StartNewWindow(); });
    const std::pair<const char *, TProjectAction> projectEntries[] = {
        {"Mu_InsertPage", paInsertPage}, {"Mu_ProjectNewChildPage", paNewChildPage},
        {"Mu_ProjectNewModule", paNewModule}, {"Mu_ProjectNewChildModule", paNewChildModule},
        {"Mu_ProjectCloneSingle", paCloneSingle}, {"Mu_ProjectCopySingle", paCopySingle},
        {"Mu_ProjectClassifyModule", paNewClassfiyModule}, {"Mu_ProjectDelete", paDelete},
        {"Mu_ProjectClone", paClone}, {"Mu_ProjectRename", paRename}, {"Mu_ProjectCopy", paCopy},
        {"Mu_ProjectPaste", paPaste}, {"Mu_ProjectCut", paCut}, {"Mu_ProjectCopyTo", paCopyTo},
        {"Mu_ProjectMoveTo", paMoveTo}, {"Mu_ProjectLockPage", paLockPage}, {"Mu_ProjectUnLockPage", paUnLockPage},
        {"Mu_ProjectUnLockAllPages", paUnlockAllPages}, {"Mu_ImportFragment", paImportFragment},
        {"Mu_ProjectNewPage", paNewPage}};
    for (const auto &[name, action] : projectEntries) {
        const TProjectAction a = action;
        connect(MenuEntry(QLatin1String(name)), &QAction::triggered, this, [this, a] {
            if (FProjectManager && FProjectManager->Display())
                FProjectManager->Display()->ExecuteAction(a, nullptr);
            // Imported pages may bring masters of their own.
            if (a == paImportFragment)
                RefreshLibrary(LtMaster);
        });
    }
    connect(MenuEntry(QStringLiteral("Mu_ProjectPageBack")), &QAction::triggered, this, [this] {
        if (FMainProjectPanel && FProjectManager)
            FMainProjectPanel->PagePrevious();
    });
    connect(MenuEntry(QStringLiteral("Mu_ProjectPageForward")), &QAction::triggered, this, [this] {
        if (FMainProjectPanel && FProjectManager)
            FMainProjectPanel->PageNext();
    });
}

void TFrm_Main::ShowModalDialog(QWidget *ADialog)
{
    auto *dialog = qobject_cast<QDialog *>(ADialog);
    if (dialog)
        dialog->exec();
    delete ADialog;
}

bool TFrm_Main::eventFilter(QObject *obj, QEvent *e)
{
    if (obj == Btn_Brimlake && e->type() == QEvent::MouseButtonRelease) {
        QTimer::singleShot(20, this, [this] { PopupBelowControl(Btn_Brimlake, Menu(QStringLiteral("Pop_MainHot"))); });
        return true;
    }
    if (obj == Lay_RightPanel && e->type() == QEvent::Resize)
        Lay_RightPanelResize();
    if (obj == Rect_LeftPanel && e->type() == QEvent::Resize)
        LeftPanelResize();
    if (e->type() == QEvent::Resize && obj->property("comDrawerList").toBool()) {
        if (auto *list = qobject_cast<QListView *>(obj)) {
            // One column per 120 pixels and one more, sharing the width.
            const int columns = list->width() / 120 + 1;
            const int room = list->width() - 2 * list->frameWidth() -
                             list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
            // The view wraps an entry that reaches the last pixel of the row.
            const int cell = qMax(60, (room - 1) / columns);
            if (list->gridSize().width() != cell)
                list->setGridSize(QSize(cell, list->gridSize().height()));
        }
    } else if (obj == Rect_LayoutRight && e->type() == QEvent::MouseButtonRelease &&
             static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton)
        Rect_LayoutRightClick();
    else if (obj == Splitter_OutlineTree && e->type() == QEvent::MouseButtonRelease)
        Splitter_OutlineTreeMouseUp();
    return TBrimForm::eventFilter(obj, e);
}

// ---------------------------------------------------------------- show, activation

void TFrm_Main::showEvent(QShowEvent *e)
{
    TBrimForm::showEvent(e);
    if (FFirstShowDone)
        return;
    FormShow();
}

void TFrm_Main::FormShow()
{
    Rect_Toolbar->show();
    ShowEditorChrome(false);
    TAppOption *options = GetAppOption();
    // A stand-alone preview package runs its own copy of a project: what the
    // design tool left open is none of its business.
    if (TMultiInstanceManager *m = IsPreviewAppMode ? nullptr : MultiInstanceManager())
        if (m->ProcessService()->GetProcessCount() == 1 && options->IsPromptProjectExceptionSave &&
            !options->OpenProjectFilename.isEmpty()) {
            // The backups command of the main menu restores what the last run lost.
            TAlert::Ok(MessageStrs[msgMainProjectLastTimeSaveFailed]);
            options->OpenProjectFilename.clear();
            options->IsPromptProjectExceptionSave = false;
        }
    // A first start that ends without a close still leaves its options file.
    options->Save();
    ApplyLanguageMenuActions();
    FFirstShowDone = true;
    // How long the start took, in the log: the turn of the event loop after
    // the show is the one that has painted the window.
    QTimer::singleShot(0, this, [] {
        Log()->Info(QStringLiteral("Main window shown, %1 ms of CPU.").arg(qint64(std::clock()) * 1000 / CLOCKS_PER_SEC));
    });
    // Once the window has settled, see whether the backups have outgrown their limit.
    if (!IsPreviewAppMode)
        CallByTimeOut(2000, [] { TBackupUtils::CheckBackupDiskSizeAndClean(); }, this);
    // The template categories are fetched once a run; the dialogs fetch their lists.
    if (!IsPreviewAppMode)
        TTemplateManager::I().GetTemplateCategory(this);
    // The keyboard goes to the new window also where no window manager gives it.
    QPointer<TFrm_Main> shown(this);
    QTimer::singleShot(0, this, [shown] {
        if (shown && shown->isVisible() && !QApplication::activeModalWidget() && !QApplication::activeWindow())
            shown->activateWindow();
    });
    QPointer<TFrm_Main> self(this);
    auto rest = [self] {
        if (!self || !self->DoRuningAdditionTaskWhenFormShow())
            return;
        self->ScheduleStartupUpdateCheck();
        if (!self->OnFirstShown)
            return;
        QTimer::singleShot(0, self, [self] {
            if (self && self->OnFirstShown)
                self->OnFirstShown();
        });
    };
    // The login dialogs wait until the window is up; a logged-in user goes on at once.
    if (IsPreviewAppMode || TUserManager::I().CheckLogin(false))
        rest();
    else
        QTimer::singleShot(0, this, rest);
}

void TFrm_Main::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
        if (TMultiInstanceManager *m = MultiInstanceManager())
            m->CheckService();
        FormActivate();
    } else if (e->type() == QEvent::ActivationChange) {
        FormDeactivate();
    } else if (e->type() == QEvent::WindowStateChange) {
        // A window restored from the taskbar comes back maximized.
        const auto *change = static_cast<QWindowStateChangeEvent *>(e);
        if (windowState() & Qt::WindowMinimized)
            FOldWindowState = change->oldState();
        else if (windowState() == Qt::WindowNoState && (FOldWindowState & Qt::WindowMaximized)) {
            FOldWindowState = Qt::WindowNoState;
            QTimer::singleShot(0, this, [this] { showMaximized(); });
        }
    }
    TBrimForm::changeEvent(e);
}

void TFrm_Main::FormActivate()
{
    if (AppStatusManager()->AppStatus() == TBrimAppStatus::asQuitApp)
        return;
    // Back from idle: the backups the idle timer paused run again.
    Timer_Idel->stop();
    if (FProjectManager && FProjectManager->IsUseBackup() && FProjectManager->BackupManager() &&
        Timer_Idel->property("tagString").toString() == QLatin1String("Disable"))
        FProjectManager->BackupManager()->SetBackupEnable(true);
    Timer_Idel->setProperty("tagString", QString());
}

void TFrm_Main::FormDeactivate()
{
    FMousePress = false;
    FKeyPress = false;
    if (AppStatusManager()->AppStatus() == TBrimAppStatus::asQuitApp)
        return;
    // Left alone longer than a backup interval and a minute, the window
    // stops making backups of a project nobody changes.
    Timer_Idel->setInterval(GetAppOption()->Project.AutoBackupInternal * 60000 + 60000);
    Timer_Idel->start();
    if (FPageWorker)
        FPageWorker->HideTopLayer();
}

void TFrm_Main::Timer_IdelTimer()
{
    Timer_Idel->stop();
    Timer_Idel->setProperty("tagString", QString());
    if (FProjectManager && FProjectManager->BackupManager() && FProjectManager->BackupManager()->BackupEnable()) {
        FProjectManager->BackupManager()->SetBackupEnable(false);
        Timer_Idel->setProperty("tagString", QStringLiteral("Disable"));
    }
}

// ---------------------------------------------------------------- close, destroy

bool TFrm_Main::FormCloseQuery()
{
    switch (AppStatusManager()->AppStatus()) {
    case TBrimAppStatus::asNormal:
        if (FProjectManager && !CloseProject())
            return false;
        TNetworkServiceGroup::I().AbortAllRequest();
        AppStatusManager()->SetAppStatus(TBrimAppStatus::asQuitApp);
        return true;
    case TBrimAppStatus::asQuitApp:
        return true;
    case TBrimAppStatus::asPreview:
        // Closing the window ends the preview instead; a stand-alone preview
        // has nothing behind it, so the program ends with it.
        StopPreview();
        if (IsPreviewAppMode) {
            TNetworkServiceGroup::I().AbortAllRequest();
            AppStatusManager()->SetAppStatus(TBrimAppStatus::asQuitApp);
            return true;
        }
        return false;
    default:
        return false;
    }
}

void TFrm_Main::closeEvent(QCloseEvent *e)
{
    if (!FormCloseQuery()) {
        // The installer waits for the next time the user chooses it.
        FInstallerPath.clear();
        e->ignore();
        return;
    }
    SavePanelWidths();
    GetAppOption()->Save();
    TTextInputManager::FreeSelf();
    e->accept();
    HandOverInstaller();
}

void TFrm_Main::FormDestroy()
{
    try {
        CloseProject(false);
    } catch (...) {
        // The window goes anyway.
    }
    ReleaseEditorTools();
    DisconnectUserManager();
    DisconnectUserLibEvents();
    PageLockedMessages()->UnRegObserver(this);
    LanguageManager->Observable()->UnRegObserver(this);
    TopIndexMessages()->UnRegObserver(this);
    THistoryProjectManager::Instance()->Observable()->UnRegObserver(this);
    if (PageEditorHost() == this)
        RegisterPageEditorHost(nullptr);
    if (GetMainForm() == this)
        SetMainForm(nullptr);
    TBrimLogger::SetRequestOwner(nullptr);
    FProjectManager.reset();
    // The table copy and paste service outlives every table; it goes with the window.
    UTableServices::FreeEditService();
    // The page image index reaches the disk only here.
    FreeCacheManager();
    // The template index reaches the disk here.
    TTemplateManager::FreeInstance();
    FreeGlobalServices();
    if (TMultiInstanceManager *m = MultiInstanceManager()) {
        m->ProcessService()->DecrementCount();
        TProcessTools::SetMainWindowHandle(0);
    }
    AppStatusManager()->OnChange = nullptr;
}

// ---------------------------------------------------------------- notifications

void TFrm_Main::DoObserverNotify(TMessageBase *message)
{
    if (dynamic_cast<THistoryProjectChangeMessage *>(message)) {
        InitRecentMenu();
    } else if (dynamic_cast<TLanguageChangedMessage *>(message)) {
        InitStringResource();
        if (FPropPanelContainer)
            FPropPanelContainer->NotifyLanguageChanged();
    } else if (auto *locked = dynamic_cast<TBrimPageLockedMessage *>(message)) {
        SetPageLocked(!locked->IsCanEdit);
    } else if (dynamic_cast<TOpenDemoProjectMessage *>(message)) {
        OnUserOpenDemoEvent();
    } else if (auto *top = dynamic_cast<TQueryTopIndexMessage *>(message)) {
        // Above every child of the window.
        if (top->CallBack)
            top->CallBack(int(findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size()) - 1);
    }
}

// ---------------------------------------------------------------- projects

void TFrm_Main::OpenPathFromInstance(const QString &APath)
{
    Log()->Info(QStringLiteral("Path received from another instance: ") + APath);
    FReceivedPaths << APath;
    // The window comes back as it was before it was minimised.
    if (isMinimized())
        showMaximized();
    raise();
    activateWindow();
    // Only an existing project file is opened; anything else is ignored.
    const QFileInfo info(APath);
    if (!info.isAbsolute() || !info.isFile() || !HasProjectExtension(APath))
        return;
    if (AppStatusManager()->AppStatus() != TBrimAppStatus::asNormal)
        return;
    OpenProjectFromFile(APath, false);
}
