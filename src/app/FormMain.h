#pragma once
// The application's one main window: toolbar, side panels with the project
// panel, the library bar and lists, the outline area and the help frame, the
// work area in the centre, the action list with its menus and popup menus,
// and the window's life from creation to shutdown.
#include "libs/vxcoms/UBrimForm.h"
#include "libs/vxlib/kit/VxAction.h"
#include "navigation/UBrimSimpleProject.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimProjectDisplay.h"
#include "resources/UBrimTypes.h"
#include "resources/UGlobalTypes.h"
#include "talvik/TalvikTypes.h"

#include <QHash>
#include <QPointer>

#include "mindmap/PresenterMindMap.h"
#include <functional>
#include <memory>

class QLabel;
class TUpdateManager;
class QMenu;
class QTimer;
class QWheelEvent;
class TVXListBox;
class TVXSpeedButton;
class TVXSplitter;
class TVxSearchEdit;
class TBrimDrawerGroup;
class TFrame_Help;
class TFrame_LibButtonBar;
class TFrame_ProjectPanel;
class TInstanceChannel;
class TProjectManager;
class TFrameStartup;
class IBrimPreviewController;
class TFlowChartPresenter;

enum TFuncPanelType { fpProject, fpHelp };

// One interface text of the main window: the action, menu entry or submenu
// it names, its message and what follows the message (0 nothing, 1 "...",
// 2 " ...").
struct TMainTextEntry
{
    const char *Target;
    TBrimMessageID Message;
    int Suffix;
};
const QList<TMainTextEntry> &MainWindowTexts();
// The text an entry shows in the current language.
QString MainWindowText(const TMainTextEntry &AEntry);

struct TPanelLayoutRecord
{
    bool LeftVisible = true;
    bool RightVisible = true;
};

class TBrimPageWorker;
class TSyncButton;
class TCloudProjectSyncManager;
class TPublishManager;
class TBrimPropPanelContainer;
struct TPageProperties;
class TPageProps;
class QDialog;
class QListWidget;
class QListWidgetItem;
class TBrimPageWorkContainer;
class TBrimComponent;
class TBrimComState;
class TBrimGroup;
class TBrimLink;
class TBrimPage;
enum TPageContentChangedType : int;

class TBrimUserLibComAsset;
class TFrm_Main : public TBrimForm, public IProjectEvents, public IObserver, public IPageEditorHost
{
    Q_OBJECT
public:
    explicit TFrm_Main(QWidget *parent = nullptr);
    ~TFrm_Main() override;

    // --- creation and initialisation
    void AppInit();
    // --- chrome
    void ShowEditorChrome(bool Show);
    // The zoom box of the status bar, made once, showing the worker's scale.
    void InitZoomComboBox();
    void SetLeftPanelHidden(bool Hide);
    void SetRightPanelHidden(bool Hide);
    void UpdateLayExpandButton();
    void SetLibsExpandState(TLibsExpandState AState);
    void SetOutlineExpandState(TLibsExpandState AState);
    // The right column's splitter limits follow its height.
    void Lay_RightPanelResize();
    // The property title's switch: the outline shrinks away or comes back.
    void Rect_LayoutRightClick();
    // The outline's share of the right column after the user dragged it.
    void Splitter_OutlineTreeMouseUp();
    void SwitchLibPanel(TLibType ALibType);
    void InitComDrawer();
    void UpdateProjectPopup();
    void ApplyLanguageMenuActions();
    // --- texts, hints and menus
    void InitStringResource();
    void InitHints();
    // The close button's hint: closing the project, or quitting on the start page.
    void UpdateProjectCloseHint();
    void InitRecentMenu();
    void InitLanguageMenu();
    // --- projects
    // Opens an existing project file and adds it to the recent projects;
    // true when it is the open project afterwards. A missing file is
    // reported only with IsAlert.
    bool OpenProjectFromFile(const QString &AFileName, bool IsAlert);
    // Closes the open project, with the save question when AIsPrompt; true
    // when no project is left open.
    bool CloseProject(bool AIsPrompt = true);
    TProjectManager *ProjectManager() const { return FProjectManager.get(); }
    // A path handed over by another instance: restores the window and opens
    // it when it names an existing project file.
    void OpenPathFromInstance(const QString &APath);
    // The area in the centre that hosts the page work container.
    QWidget *WorkContainerHost() const { return Lay_WorkArea; }
    // The view of the page editor's work container (rulers, scroll area).
    QWidget *PageWorkView() const { return FPageWorkView; }
    // The outline (layers) panel of the right-hand column.
    QWidget *OutlineTree() const { return FOutlineTree; }

    // Look-ups by the names of the form definition.
    TAcrossAction *Action(const QString &AName) const { return FActions.value(AName); }
    // The property area in the right-hand column.
    TBrimPropPanelContainer *PropPanelContainer() const { return FPropPanelContainer; }
    // Binds the property area to the page worker the work area shows (none unbinds).
    void BindPropertyArea(TBrimPageWorker *AWorker);
    QAction *MenuEntry(const QString &AName) const { return FMenuEntries.value(AName); }
    QMenu *Menu(const QString &AName) const { return FMenus.value(AName); }
    QWidget *Control(const QString &AName) const;
    const QHash<QString, TAcrossAction *> &Actions() const { return FActions; }
    const QHash<QString, QAction *> &MenuEntries() const { return FMenuEntries; }

    // --- project life, action facade, project actions, project events
    // A name ending, in any letter case, in ".bl" or ".blt".
    static bool HasProjectExtension(const QString &AFileName);
    void CreateNewProject(TBrimProjectType AProjectType);
    // The open-file dialog, then the chosen file.
    void OpenProjectFromFile();
    // Opens an example as an untitled project (the first save asks for a name).
    void OpenProjectFromExample(const QString &AFileName, bool IsAlert);
    // The open project's own file is reloaded, any other file opened.
    void OpenTeamProjectFile(const QString &AFileName);
    // Closes the open project and makes a new one; false when either failed.
    bool DoCreateNewProject(const TBrimProjectParams &AParams, bool AIsPrompt, TBrimProjectType AProjectType);
    TBrimPageWorker *PageWorker() const { return FPageWorker; }
    TBrimPageWorkContainer *PageWorkContainer() const;
    // The cloud sync badge on the toolbar's sync button.
    TSyncButton *SyncStateButton() const { return FSyncStateBtn; }
    // The personal cloud's sync of the open project (none in preview-app mode).
    TCloudProjectSyncManager *CloudSyncManager() const { return FCloudSyncManager.get(); }
    TPublishManager *CloudPublishManager() const { return FCloudPublishManager; }
    QWidget *SyncStateBadge() const { return FSyncStateBadge; }
    // Tests stand in for the new-project dialog (returns its modal result)
    // and for the open-file dialog.
    std::function<int(QDialog *ADialog)> OnNewProjectDialog;
    // Tests answer the question whether to sync a changed team project before
    // it closes (true: sync first).
    std::function<bool(const QString &AText)> OnTeamCloseSyncQuestion;
    std::function<QString()> OnAskOpenFileName;
    // Tests also stand in for the save dialogs of the selection's picture and
    // of component fragments (given the proposed name); the open-file stand-in
    // above serves the component fragment import too.
    std::function<QString(const QString &AProposedName)> OnAskSaveFileName;

    // Page-worker and panel handlers.
    void UpdatePageStatus(bool ARepaint, bool AIsSaving);
    void UpdateSelComName();
    // The design-system panel under its tool button.
    void ShowDesignSystem();
    void UpdatePagePropertyPanel();
    void CenterPageWorker(bool AReAlign);
    void UpdateWorkAreaBackground();
    void SetStatusBarExpanded(bool Value);
    void SetPageLocked(bool Value);
    bool PageIsLocked() const { return FPageIsLocked; }
    void SendPageLockedMessage(TBrimPage *APage);
    void ShowPageErrorHint();
    // Says why the open page takes no edit: the page and the member who holds it.
    void RefuseEditOfLockedPage();
    TBrimGroup *GetActiveGroup() const;
    void StopWorkerDragging();
    // User libraries: loads those of the signed-in user (the panel in
    // Pnl_MyLibs after the first load), and puts a library component into
    // the active group at (12, 12) as one undo step; false on a locked page
    // or when nothing could be inserted.
    void LoadUserLibraries();
    // Converts the collections of older versions into libraries of the
    // signed-in user, once per setting of the options, behind a full-window
    // notice that stays OldUserLibsHoldMs after the work is done. True
    // when libraries were made.
    bool UpgradeOldUserLibs();
    static inline int OldUserLibsHoldMs = 1000;
    bool InsertUserLibCom(TBrimUserLibComAsset *AAsset, QPointF AAt = QPointF(12, 12));
    // A tile of "My libraries" dropped at a point of the active group; false
    // when the item is no such tile.
    bool DropUserLibCom(QListWidget *AList, QListWidgetItem *AItem, QPointF AAt);
    void AddComToUserLibrary();
    // A component of a library type at a point of the active group; none when
    // the page may not take it.
    TBrimComponent *CreateLibraryCom(const QString &ATypeID, const QPointF &APoint, bool AIsAddUndo);
    // A double click or key in a library: one component at the view's corner
    // or at (X, Y), one undo step, selected.
    TBrimComponent *InsertComFromLibrary(const QString &ATypeID, bool AAtViewCorner, float X, float Y);
    // The same for an "Icon" showing a library icon (its group's recent list
    // gets the icon).
    TBrimComponent *InsertIconFromLibrary(class TBrimBaseIconAsset *AAsset, bool AAtViewCorner, float X, float Y);
    // An "Icon" with a library icon at a point of the active group, with
    // its undo step; nullptr when the page may not take it.
    TBrimComponent *CreateIconCom(class TBrimBaseIconAsset *AAsset, const QPointF &APoint);
    // Where a library entry inserted by key or double click goes.
    QPointF LibraryInsertPoint(bool AAtViewCorner, float X, float Y) const;
    // An image or GIF file dropped on the page; AErrorText tells why nothing was made.
    TBrimComponent *CreateImageComFromFile(const QString &AFileName, const QPointF &APoint, QString &AErrorText);
    bool CanDropFiles(const QStringList &AFiles) const;
    // Files dropped on the page at a point of the view's scene: one component
    // each, 30 pixels apart diagonally, all selected afterwards.
    void DropFilesOnPage(const QStringList &AFiles, const QPointF &AScenePoint);
    void SaveSelectionAsImage();
    // Pictures, files, text or copied components from the clipboard; at the
    // point, or at the mouse in the page when the point is zero.
    void PasteFromClipboard(const QPointF &APoint, bool AIsAtPoint);
    // A master of the project placed at a point of the active group.
    void AddMasterInstance(const QString &AMasterID, const QPointF &APoint);
    void SetComsPropValue(const QList<TBrimComponent *> &AList, const QString &APropName, bool AIsUpdateUI,
                          IUndoValue *AUndoValue, TBrimComState *AState, const QVariant &AValue);
    // The link of the one selected component leads to ATargetID, with undo.
    void SetSelectedLinkTarget(TBrimLink *ALink, const QString &ATargetID, const QString &ATitle);
    // Records the components as link sources of the pages their links target.
    void RegisterComLinkSources(const QList<TBrimComponent *> &AList);
    // Shortcuts off while the format painter runs, except the named actions.
    void DisableShortCuts(const QStringList &ANames);
    void RestoreShortCuts();
    // The drop target of the work area (library items dragged onto the page).
    void OnTopLayerDragOver(QObject *ASource, const QPointF &APoint, int &AOperation);
    void OnTopLayerDragDrop(QObject *ASource, const QPointF &APoint);

    // Component, link and icon-library handlers.
    TBrimComponent *SelectedSingleComponent() const;
    void OnComCreated(TBrimGroup *AGroup, TBrimComponent *ACom);
    void OnBeforeDeleteCom(TBrimComponent *ACom, bool AFlag);
    void OnBeforeDeleteSelComs(const QList<TBrimComponent *> &AComs);
    void OnComExternalLink(TBrimComponent *ACom);
    void OnComLinkFlagVisibleChanged();
    void OnLinkAniSelectedChange(TBrimLinkAnimateType AAnimation);

    // --- page-worker, panel and component handlers, component actions, keys and mouse, action enabling
    // Component and group actions.
    void ConnectComActions();
    QList<class TBrimComponent *> GetSelectedComs() const;
    QList<TBrimComponent *> GetActiveGroupComs() const;
    void HookComEvents(TBrimComponent *ACom, bool ARecursive);
    void SetSelectedComsIconAsset(class TBrimBaseIconAsset *AAsset);
    // The icon panel's gestures: a chosen search result (or Enter in the
    // classic list) inserts the icon, or applies it when only icon-showing
    // components are selected; a press on an icon list may start a drag; a
    // release near the press (or Enter in a vector list) applies the icon
    // to the selection.
    void OnIconSearchEvent(class TBrimBaseIconAsset *AAsset);
    void OnIconStartDragEvent(QObject *ASender, class TBrimBaseIconAsset *AAsset);
    void OnIconEndDragEvent(QObject *ASender, class TBrimBaseIconAsset *AAsset);
    void Act_GroupUpdate();
    void Act_EditGroupUpdate();
    void Act_ComAlignmentUpdate();
    void Act_PasteStyleUpdate();
    void StartFormatPainter();
    void OnFormatPainterClose();
    bool IsFormatPainterOpen() const { return FFormatPainterOpen; }
    // Keys and mouse.
    static QString GetComNameByLetter(const QString &ALetter);
    // The actions whose shortcut keys are switched together, in order.
    static const QStringList &ComShortcutSet();
    void FocusLibSearch();
    void EnableComShortcuts();
    void DisableComShortcuts();
    void DisableAllComShortcuts();
    // The window-level key and mouse handling; true when the key was used.
    bool FormKeyDown(int &Key, QChar &KeyChar, Qt::KeyboardModifiers Shift);
    void FormKeyUp(int &Key, QChar &KeyChar, Qt::KeyboardModifiers Shift);
    void FormMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, QPointF APoint, bool ADouble);
    void FormMouseMove(Qt::KeyboardModifiers Shift, QPointF APoint);
    void FormMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, QPointF APoint);
    void FormMouseWheel(Qt::KeyboardModifiers Shift, int WheelDelta, bool &Handled);
    bool IsMousePressed() const { return FMousePress; }
    bool IsKeyPressed() const { return FKeyPress; }
    // Project, export, cloud and team actions.
    void ConnectProjectActions();
    // Action enabling.
    void ActionListUpdate();
    void OnAppStatusChanged();
    void SetUnlockActionVisible(bool Value);
    void UpdatePasteActions();
    bool IsActionListSuspended() const { return FActionListSuspended; }
    void SetActionListSuspended(bool AValue);
    // Asks for an update of the action states once the user is idle.
    void RequestActionUpdate();
    // A dialog owned by the window shows or hides; the window is activated.
    void DialogChildChanged(bool AAdded);
    void WindowActivated();
    // The in-place text editor went: the keys follow the focus widget again.
    void TextInputerHidden();
    // The wheel over the property area: true when it was taken here (over a
    // number box without the focus it scrolls the list instead).
    bool PropertyAreaWheel(QWidget *AWidget, QWheelEvent *AEvent);
    // A number or list box of the property area takes the focus from a click
    // or a key, never from the wheel.
    void PolishPropertyAreaBox(QWidget *AWidget);
    // A key or a click ends the wheel's gesture: its next turn is a new step.
    void EndWheelGesture();
    void OnPop_comsPopupProc();
    // A right click on the page: the component menu over a component (which
    // becomes the selection when it is not part of it), else the page menu.
    bool ShowCanvasMenu(const QPointF &AScenePoint, const QPoint &AScreenPos);
    void Pop_WorkPageContentPopup(QPointF AWindowPos);
    void UpdateMasterAction();
    // Project events and page handlers.
    void OnClipAreaRectChanged(QObject *Sender, int Index, const QRectF &OldRect, const QRectF &NewRect);
    void OnClipCtrlPointPressDown(QObject *Sender);
    void OnPageOrientationChanged(QObject *Worker, bool Landscape);
    void Act_MindMapExecute();
    // The flowchart view of the open project over the whole window.
    void Act_ShowFlowChartExecute();
    TFlowChartPresenter *FlowChartPresenter() const;
    void OpenMindMapIfAllowed();
    // Ends the mind map: reloads the tree when the map was applied, opens a page when asked.
    void CloseMindMap(bool AApplied, const QString &AOpenPageID);
    TMindMapPresenter *MindMapPresenter() const { return FMindMapPresenter; }

    // --- start page, preview mode, view and window actions, library panel, start-up tasks, settings
    // start page
    void CreateStartupFrame();
    void ShowStartupFrame(bool AIsFirst);
    void HideStartupFrame();
    TFrameStartup *StartupFrame() const { return FStartupFrame; }
    void OnUserOpenDemoEvent();
    // preview mode
    void StartPreview();
    void StartPreviewAfterInteractions();
    void StopPreview();
    void ChangePreviewLayout(bool IsPreview);
    void OnPreviewControllerStartBefore();
    void OnPreviewControllerEndAfter();
    void OnPreviewControllerPositionChange(float X);
    void SetClipControlPointsVisible(bool AValue);
    IBrimPreviewController *PreviewController() const { return FPreviewController; }
    bool CanStartPreview() const { return FCanStartPreview; }
    // view, ruler and window actions
    void SetShowGuideLines(bool Value);
    void SetShowRuler(bool Value, bool AFollowGuides);
    // Turns an empty page of a mobile project; a page with components stays.
    void RotateCurrentPage();
    void ToggleFullScreen();
    void ShowSettingDialog();
    // The library after the current one in the order the switch key walks.
    static TLibType NextLibType(TLibType AValue);
    // library panel, start-up tasks, shutdown
    void SwitchFuncPanel(int Value);
    void RefreshLibrary(TLibType LibType);
    void SavePanelWidths();
    void PopupMainMenu();
    void CenterToolbar();
    void LeftPanelResize();
    // Columns of the basic component list for a left panel this wide and this many items.
    static int BasicComColumns(int APanelWidth, int AItemCount);
    // The login gate and the deferred tasks of the first show; false when
    // nobody logged in and the window closes.
    bool DoRuningAdditionTaskWhenFormShow();
    // --- account button, login state, notice badge
    void InitUserAvatar();
    void UpdateAvatarHint(const class TUserInfo *AUser);
    void UpdateAvatarImage(bool ALoggedIn);
    void OnUserAvatarClick();
    void OnUserLoginChanged(int AState);
    void OnBeforeUserLogout(bool &ACanLogout);
    void OnNoticesChanged();
    // The unread-notice badge on the account button (none before the first notice).
    QWidget *NoticeBadge() const { return Rect_NoticeState; }
    QLabel *NoticeBadgeText() const { return Txt_NoticeCount; }
    bool IsAvatarAnimating() const;
    void CloseForInstall(const QString &Path);
    void FreeGlobalServices();
    // Removes files at least AMaxAgeDays old below AFolder and the folders it empties.
    static void DeleteOldFiles(const QString &AFolder, int AMaxAgeDays);
    // The page worker the work container shows (none without a project).
    TBrimPageWorker *ViewPageWorker() const;

    // IObserver
    void DoObserverNotify(TMessageBase *message) override;
    // IPageEditorHost
    void OpenPageInEditor(TBrimAbstractPage *APage) override;
    // IProjectEvents
    void DoProjectPageChangeEvent(TBrimAbstractPage *APage, TPageChangeMode AMode) override;
    bool DoProjectBeforeSaveAs(const QString &AFileName) override;
    void DoProjectAfterSaveAs(const QString &AOldFileName) override;
    void DoProjectMasterMouseEvent(void *AListBox, TMasterMouseEvent AEvent) override;
    void DoProjectCreateMasterEvent(TBrimMasterPage *AMaster) override;
    void DoProjectPageEvent(TBrimAbstractNode *, TBrimPageEvent) override {}
    void DoProjectSaveEvent(TProjectSaveEvent AEvent, TProjectSaveStorageType ASaveType) override;
    void DoProjectBuildPageThumbEvent() override;
    void DoProjectModifiedChangeEvent() override;
    void DoProjectCloseEvent() override;
    void DoProjectReloadEvent(TProjectReloadEvent AEvent) override;
    void DoProjectClearCurrentPageEvent() override;
    void DoProjectCreateImagePageEvent(TBrimAbstractPage *APage, const QString &AURL) override;
    void DoPageSelectedChange(const QList<TBrimAbstractNode *> &ANodes) override;

    // Runs when the window is first shown (opens the file of the command line).
    std::function<void()> OnFirstShown;
    bool FirstShowDone() const { return FFirstShowDone; }
    // The update check of this window (made with it), and how long after the
    // first show (with a user logged in) it runs by itself.
    TUpdateManager *UpdateManager() const { return FUpdateManager; }
    int StartupUpdateCheckDelay = 800;
    bool IsFullScreen() const { return FIsFullScreen; }
    TLibType CurrentLibType() const { return FCurrentLibType; }
    TFrame_Help *HelpFrame() const { return FFrame_Help; }
    TFrame_LibButtonBar *LibsButtonBar() const { return FLibsButtonBar; }
    TFrame_ProjectPanel *MainProjectPanel() const { return FMainProjectPanel; }
    TBrimDrawerGroup *ComDrawer() const { return FBrimComDrawer; }
    TInstanceChannel *InstanceChannel() const { return FInstanceChannel; }
    // The paths other instances handed over, in order (diagnostics and tests).
    const QStringList &ReceivedPaths() const { return FReceivedPaths; }

    // Controls of the window that other code and the tests reach.
    QWidget *Rect_Toolbar = nullptr;
    QWidget *ToolBar_Main = nullptr;
    QWidget *Rect_MainMenu = nullptr;
    QWidget *Btn_Brimlake = nullptr;
    QWidget *Lay_Left_Toolbar = nullptr;
    QWidget *Lay_Toolbar_center = nullptr;
    QWidget *Lay_Right_ToolBar = nullptr;
    QWidget *Lay_Output = nullptr;
    QWidget *Lay_MainLayout = nullptr;
    QWidget *Lay_User = nullptr;
    QWidget *Lay_Toolbar_SysButton = nullptr;
    QWidget *Lay_Design = nullptr;
    QWidget *Lay_Body = nullptr;
    QWidget *Lay_WorkMain = nullptr;
    QWidget *Lay_WorkArea = nullptr;
    QWidget *FPageWorkView = nullptr;
    QWidget *FOutlineTree = nullptr;
    QWidget *Rect_StatusBar = nullptr;
    QLabel *Lab_PageWokeStatus = nullptr;
    QLabel *Lab_GroupChain = nullptr;
    QWidget *Lay_Scale = nullptr;
    class TPercentComboEdit *PercentComboEdit = nullptr;
    QWidget *Rect_LeftPanel = nullptr;
    QWidget *Lay_Libs = nullptr;
    QWidget *Lay_LibsBar = nullptr;
    QWidget *Pnl_ResourceMain = nullptr;
    QWidget *Pnl_Coms = nullptr;
    QWidget *Pnl_Icons = nullptr;
    QWidget *Pnl_Master = nullptr;
    QWidget *Pnl_MyLibs = nullptr;
    QWidget *CalloutRectangle_Coms = nullptr;
    TVXListBox *Lst_BasicComs = nullptr;
    TVxSearchEdit *Edt_SearchCom = nullptr;
    QWidget *Lay_AD = nullptr;
    QWidget *Lay_RightPanel = nullptr;
    QWidget *Lay_Property = nullptr;
    QWidget *Layout1 = nullptr;
    QWidget *Rect_PropertyTitle = nullptr;
    QWidget *Rect_LayoutRight = nullptr;
    QLabel *Tx_SelComName = nullptr;
    QWidget *Pnl_Right = nullptr;
    QWidget *Pnl_Help = nullptr;
    QWidget *Lay_Outline = nullptr;
    TVXSplitter *Splitter_Left = nullptr;
    TVXSplitter *Splitter_Right = nullptr;
    TVXSplitter *Splitter_OutlineTree = nullptr;
    TVXSplitter *VXSplitter_Project = nullptr;
    QTimer *Timer_Idel = nullptr;

    // --- link-drag manager and link target indicators
    class TBrimLinkDragManager *LinkDragManager() const { return FLinkDragManager.get(); }
    // Hands the selected component's link points to the link-drag manager.
    void HookLinkDragManager(class TBrimComponent *ASelCom);
    // The picture of a hovered link point's target page beside the point.
    void ShowLinkPointTargetThumb(class TBrimLinkDragButton *AButton, bool AShow);
    void HideLinkTargetIndicator();
    void OnComLinkEnter(class TBrimComponent *ASourceCom, const struct TTriggerRecord &ATrigger);
    void OnComLinkLeave();
    void OnInteractiveTargetSelect(QObject *Sender, class TBrimComponent *ASourceCom, class TInteractiveEntry *AEntry,
                                   const QString &ANewTargetID, const QString &AParamName, const QVariant &AValue);

    // --- measurement, format painter and the hand cursor
    class TFormatPainterLayer *FormatPainterLayer() const { return FFormatPainterLayer; }
    // Switches the format painter off when it is on (its close handler runs).
    void CloseFormatPainter();
    // A Ctrl measurement is under way: link target arrows stay away.
    bool IsMeasureUnderWay() const;

    // --- assist toolbar and popup/repeater transforms
    // popup panel transform
    // Converts the selection into a popup panel; when a selected component
    // cannot go into a popup, the user is told and nothing changes.
    TBrimComponent *RunTransToPopupPanel();
    // assist toolbar
    // An action of the page worker's assist toolbar ran: crop and slice start
    // their tools on the component; the rest the component did itself.
    void OnAssistActionExecute(QObject *Sender, TBrimComponent *SelCom, TBrimComAssistActionKind ActionKind);

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *obj, QEvent *e) override;

private:
    // creation steps
    void BuildActions();
    void BuildMenus();
    void BuildLayout();
    void BuildToolbar();
    void BuildLeftPanel();
    void BuildRightPanel();
    void BuildWorkArea();
    void InitStates();
    void InitWindowSize();
    void InitNetworkAndUser();
    void ConnectUserManager();
    void DisconnectUserManager();
    void ConnectUserLibEvents();
    void DisconnectUserLibEvents();
    void SetAvatarAnimating(bool AValue);
    // The account button, the login action and the notices for a logged-in user or nobody.
    void ApplyLoginState(bool ALoggedIn);
    void InitComModels();
    void FillComLibraryLists();
    void InitiaLeftPanel();
    void InitiaRightPanel();
    void InitPropertyArea();
    // Hooks the property area's component face up once it is made.
    void HookPropertyParts();
    void PropertyAreaSelectionChanged();
    bool ApplyPageProperties(const TPageProperties &AValues, TPageProps AProps, bool AAll);
    void InitPageWorkContainer();
    void InitSplitterColors();
    void RememberPanelLayout();
    void FormShow();
    void FormActivate();
    void FormDeactivate();
    void Timer_IdelTimer();
    bool FormCloseQuery();
    void FormDestroy();
    void ConnectActions();
    void SetEditingActionsEnabled(bool AEnabled);

    TAcrossAction *AddAction(const QString &AName, const QString &ACategory, const QKeySequence &AShortCut = {});
    QAction *AddMenuEntry(QMenu *AMenu, const QString &AName);
    QMenu *AddSubMenu(QMenu *AParent, const QString &AName);
    void AddActions(QMenu *AMenu, const QStringList &ANames);
    // AButton: a button of a derived kind to set up, else a new speed button.
    TVXSpeedButton *ToolButton(QWidget *AParent, const QString &AName, const QString &APicture,
                               const QString &AActionName = QString(), TVXSpeedButton *AButton = nullptr);
    // The picture of a command or menu entry (empty for a name without one).
    static QString ActionPictureName(const QString &AName);
    void ApplyActionPictures();
    void SetHint(QWidget *AControl, const QString &AText);
    QString ShortCutSuffix(const QString &AActionName) const;
    void PopupBelowControl(QWidget *AControl, QMenu *AMenu);
    void ShowModalDialog(QWidget *ADialog);
    void OnLanguageMenuItemClick(const QString &AKey);
    void OnMenuItem_Recent_Click(const QString &APath);
    void UpdateCaption();

    QHash<QString, TAcrossAction *> FActions;
    QHash<QString, QAction *> FMenuEntries;
    QHash<QString, QMenu *> FMenus;
    QHash<QString, QWidget *> FControls;

    std::unique_ptr<TProjectManager> FProjectManager;
    std::unique_ptr<TCloudProjectSyncManager> FCloudSyncManager;
    void InitCloudSync();
    void CloudSyncProjectShown(bool AIsNew);
    void CloudSyncProjectClosed();
    void RunCloudSyncBeforeClose();
    // The team sync of the open team project: the sync and share actions, the
    // sync before a close, and the state check once a project shows.
    void InitTeamSync();
    void RunTeamSync();
    void RunTeamShare();
    // False keeps the project open (the sync failed or runs).
    bool RunTeamSyncBeforeClose();
    void TeamProjectShown();
    // The team project list and the contributors of the open team project.
    void InitTeamProjects();
    void ShowTeamProjectList();
    void ShowTeamContributors();
    // The project panel's Contributors: the open team project's contributors window.
    void ShowProjectContributors();
    // Publishing, the cloud project list and the revisions of the open project.
    void InitCloudPublish();
    void PublishCloudProject();
    void ShowCloudRevisions();
    TPublishManager *FCloudPublishManager = nullptr;
    TFrame_ProjectPanel *FMainProjectPanel = nullptr;
    TFrame_Help *FFrame_Help = nullptr;
    TFrame_LibButtonBar *FLibsButtonBar = nullptr;
    TBrimDrawerGroup *FBrimComDrawer = nullptr;
    QWidget *FPropLayout = nullptr;
    TBrimPropPanelContainer *FPropPanelContainer = nullptr;
    std::shared_ptr<const std::function<void()>> FPropSelListener;
    // Tells the auto-fill panel of every selection change, at once.
    std::shared_ptr<const std::function<void()>> FAutoFitSelListener;
    TInstanceChannel *FInstanceChannel = nullptr;
    QStringList FReceivedPaths;

    TPanelLayoutRecord FPanelLayRec;
    TLibType FCurrentLibType = LtCom;
    TFuncPanelType FCurrentFuncPanelType = fpProject;
    bool FCanStartApp = false;
    bool FFirstShowTerthingNotify = false;
    bool FCanStartPreview = true;
    bool FUserLibHasLoaded = false;
    bool FIsFullScreen = false;
    bool FIsRuningSwitchLeftPanel = false;
    bool FCurrentPageNodeEnsureInViewAllowed = false;
    bool FIsNeedResizeScrollChange = false;
    bool FFirstShowDone = false;
    bool FMousePress = false;
    bool FKeyPress = false;
    // A key the window hands on to a field itself (Enter in a property field).
    bool FForwardingKey = false;
    // The focused number box the wheel is turning, and which turn of it.
    QPointer<QWidget> FWheelGestureBox;
    int FWheelGesture = 0;
    Qt::WindowStates FOldWindowState = Qt::WindowNoState;

    // --- (private) project life, action facade, project actions, project events
    // What a close that waits for a cloud push resumes with afterwards.
    struct TCloseCallBack
    {
        TProjectCloseTrigger Trigger = _ctCustom;
        QString FileName;
        TBrimProjectParams Params;
        TBrimProjectType ProjectType = ptPersonalProject;
    };
    void ConnectProjectLife();
    void InitSyncStateButton();
    void PlaceSyncStateButton();
    void DoOpenProjectFromFile(const QString &AFileName, bool AIsAddToRecent);
    void CreateProjectTree();
    void AdoptProjectControls();
    void AfterCreateProject();
    void BindProjectTree();
    void AfterProjectShown();
    void UpdateSyncActions();
    void CreatePageWorker(const TBrimProjectParams &AParams);
    // The component lists offer what the worker's platform has.
    void UpdateComLibraryPlatform();
    void DoNormalCloseProject();
    // Stores the first page's picture for the start page's recent list.
    void KeepRecentProjectThumb();
    void FreeProjectManager();
    void ResetAfterCloseProject();
    // handlers
    void WirePageWorker();
    void WirePageWorkerProperties();
    void OnPageWorkerError(const QString &AErrorMsg);
    void OnPageWorkerContentChanged(TPageContentChangedType AType);
    void OnPageWorkerContentSizeChanged(float AOldW, float AOldH, float ANewW, float ANewH);
    void OnPageWorkerZoomChange(float AOldValue, float ANewValue);
    void OnPageWorkerBeforePageLoad(TBrimPage *APage);
    void OnPageWorkerAfterPageLoad(TBrimPage *APage);
    void OnPageWorkerGroupChainChange(const QList<TBrimComponent *> &AItems);
    void OnPageWorkerSelectedItemChange();
    void OnPageWorkerComPropChange(QObject *ASender, const QStringList &APropNames);
    void OnPageWorkerSkipToTargetPage(const QString &AComID, const QString &ATargetPageID);
    // The link panel's new-page button: asks for a title, makes the page
    // (or a clone of the open one) and links the component to it.
    void OnPageLinkPanelCreatePageWithLink(const QString &ASourceComID, TBrimLink *ALink);
    void OnGuideLineValueChanged();
    void OnTextInputerVisibleChange(bool AVisible);
    void WireActiveGroup(TBrimGroup *AGroup);
    void ConnectLibraryLists();
    bool ClipboardHasCopySheet() const;
    void Lst_ComsDblClick(QListWidgetItem *AItem);
    // Lets the entries of a library list be dragged onto the page.
    void ArmLibraryList(TVXListBox *AList);

    TBrimPageWorker *FPageWorker = nullptr;
    QSizeF FWorkerFixViewAreaSize;
    TSyncButton *FSyncStateBtn = nullptr;
    QWidget *FSyncStateBadge = nullptr;
    TCloseCallBack FCloseCallBack;
    QString FClosingFileName;
    bool FCloseResult = false;
    bool FPageIsLocked = false;
    QList<QPair<QPointer<TAcrossAction>, bool>> FActionEnableList;

    // --- (private) page-worker, panel and component handlers, component actions, keys and mouse, action enabling
    void DoCropImage(TBrimComponent *ACom);
    void doBreakImage(TBrimComponent *ACom);
    void RunDeleteCom();
    void RunRemark();
    void RunImageFit(int AKind);
    void RunAlignment(int AMode);
    void RunZOrder(int AMode);
    // Shows the auto-fill panel under its toolbar button, or hides it.
    void ToggleAutoFitPanel();
    void KeyEscape(bool &AHandled);
    bool KeySpace();
    bool KeySingleLetter(QChar AKeyChar);
    void SetComShortcuts(bool AOn, const QStringList &AExcept);
    void WatchFocus(QWidget *AOld, QWidget *ANow);
    void InitKeyHandling();
    QPointF CursorInWindow() const;
    bool IsTextFieldFocused() const;
    // The page view or a widget inside it (the in-place editor) has the keyboard.
    bool CanvasHasFocus() const;
    // The page view takes the keyboard and the selection its keys (a field
    // committed with Enter, a tool ended, a component placed).
    void GiveKeysToCanvas();
    // Enter in a one-line property field: the field takes it, then the canvas
    // the keys; false when the field is none of those.
    bool CommitFieldAndGiveKeys(int AKey, QChar AKeyChar, Qt::KeyboardModifiers AShift);
    // Off for good, with the "not available" hint (one mechanism for every
    // command this version cannot run yet).
    void MarkUnavailable(QAction *AAction);
    void MarkUnavailable(const QStringList &ANames);
    void CloseProjectFromAction();
    QPointF MasterPlacementCorner() const;
    void RunProjectSave(bool AIsSaveAs);
    void ApplyActionRules();
    void InitActionUpdates();
    // Owned here, not by the window's children: it goes before the widget
    // parts of the window, so no input or focus event reaches a half-gone window.
    std::unique_ptr<QObject> FInputFilter;
    QTimer *FActionUpdateTimer = nullptr;
    QPointF FComPopupMenuMousePos;
    // Where the canvas asked for its menu (screen), until the menu shows.
    QPoint FCanvasMenuScreenPos;
    bool FHasCanvasMenuPos = false;
    QPoint TakeMenuScreenPos();
    TBrimComponent *FLockComInCurrentPos = nullptr;
    bool FActionListSuspended = false;
    bool FFormatPainterOpen = false;
    bool FIsMouseOverProjectTree = false;
    bool FZoomFromBox = false;

    // --- (private) start page, preview mode, view and window actions, library panel, start-up tasks, settings
    void ConnectViewActions();
    // The commands that reach the product's services: the update check,
    // feedback and the design-handoff upload.
    void ConnectServiceActions();
    void ScheduleStartupUpdateCheck();
    // After the window has closed: the installer the user chose, shown in
    // its folder once its digest matches the one the service published.
    void HandOverInstaller();
    QString FInstallerPath;
    QString FInstallerSHA256;
    void ShowUserFeedback();
    void UploadToPeltis();
    TUpdateManager *FUpdateManager = nullptr;
    void ApplyFullScreenLook();
    void FreePreviewController();
    TFrameStartup *FStartupFrame = nullptr;
    QWidget *Rect_NoticeState = nullptr;
    QLabel *Txt_NoticeCount = nullptr;
    bool FLoginRefused = false;
    IBrimPreviewController *FPreviewController = nullptr;
    QPointer<QObject> FFlowChartPresenter;
    QPointer<QObject> FPreviewControllerObject;
    QPointer<TMindMapPresenter> FMindMapPresenter;
    struct TPreviewStatusData
    {
        bool FullScreen = false;
        bool ShowGuide = false;
        bool ShowRule = false;
    } FPreviewStattusData;
    QString FAppInstallPath;

    // --- (private) link-drag manager and link target indicators
    void CreateLinkDragManager();
    void FreeLinkDragManager();
    void HookComLinkEvents(class TBrimComponent *ACom);
    void WirePageLinkHandlers(class TBrimRootGroup *ARoot);
    // A page link activated in the preview.
    void OnComTriggerLink(class TBrimComponent *ACom, class TBrimLink *ALink);
    void UpdateLinkDragHostPanels();
    void OnLinkDragManagerStart();
    void OnLinkDragManagerEnd();
    void OnWorkContainerScrollPosChange();
    void Btn_ShowComLinksFlagCheckChanged();
    // Shared so that the window's own destructor needs neither type complete.
    std::shared_ptr<class TLinkDragNavigationHost> FLinkDragHost;
    std::shared_ptr<class TBrimLinkDragManager> FLinkDragManager;

    // --- (private) measurement, format painter and the hand cursor
    void CreateFormatPainterLayer();
    // The tools follow a new page worker.
    void AttachEditorTools();
    void ReleaseEditorTools();
    // The window's mouse and key events as the tools see them.
    void ToolsMouseDown(QPointF APoint);
    void ToolsMouseMove(Qt::KeyboardModifiers AShift, QPointF APoint);
    void ToolsMouseUp();
    void ToolsMouseWheel();
    void ToolsKeyUp(int AKey, QChar AKeyChar, Qt::KeyboardModifiers AShift);
    bool IsPointInCanvas(QPointF APoint) const;
    class TFormatPainterLayer *FFormatPainterLayer = nullptr;
    // The window's pointer was hidden for the hand picture.
    bool FFormCursorHidden = false;
    // Measuring follows a move once the canvas has handled it.
    bool FMeasureMovePending = false;
    Qt::KeyboardModifiers FMeasureMoveShift;
    QPointF FMeasureMovePoint;

    // --- (private) assist toolbar and popup/repeater transforms
    // popup panel transform
    void ConnectPopupTransform();
    // repeater transform
    void ConnectRepeaterTransform();
    // assist toolbar
    void WireAssistToolbar();
    // Runs a tool of an action, or tells the user the tool is not available.
    void RunAssistTool(const QString &AActionName, const std::function<void()> &ARun);

public:
    // --- scroll clip areas, image crop and slice, text replace
    class TScrollClipManager *ScrollClipManager() const { return FScrollClipMananger; }
    // Tests stand in for the modal showing of the replace dialog (the dialog
    // is freed afterwards either way).
    std::function<void(QDialog *ADialog)> OnShowReplaceDialog;
    void ShowReplaceDialog();

private:
    void CreateScrollClipManager();
    // Binds the manager to the page worker of a phone or tablet project.
    void WireScrollClipManager();
    void ScrollClipBeforePageLoad();
    // After a page load and after the preview: the handles from the page document.
    void ScrollClipLoadFromPage();
    void ScrollClipPreviewChanged(bool AIsPreview);
    void ScrollClipContentSizeChanged(float AOldW, float AOldH, float ANewW, float ANewH);
    // The footer keeps its height when the page grows or shrinks.
    void AdjustClipAreaToContentSize(float ANewHeight, float AOldHeight);
    // Stores a band into the current page document when it differs.
    void StoreClipArea(const QRectF &ARect);
    void ConnectEditorToolActions();
    // The crop or slice mode ended: the window's commands come back.
    void ImageToolFinished();
    class TScrollClipManager *FScrollClipMananger = nullptr;
};
