#pragma once
// The in-application preview: it switches the open project's page worker
// into its preview state, lays its panels and layers over the work area,
// routes the window's mouse and key input through form-level hooks, keeps a
// back/forward page history, plays page transitions and puts the editor
// back exactly as it was when the preview ends.
//
// The controller is a control over the whole work container (it lets clicks
// through to the page); its panels are widgets on the view that shows the
// container, so both share one coordinate space.
#include "app/UPreviewControllerIntf.h"
#include "editor/UBrimPageWorkContainer.h"
#include "editor/UBrimPageWorker.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "platform/PlatformControl.h"
#include "components/basic/UBrimComContainers.h"
#include "preview/FramePageRemark.h"
#include "preview/FramePreviewControllerPanel.h"
#include "preview/FramePreviewNavigateBar.h"
#include "resources/UBrimTypes.h"
#include "resources/UGlobalTypes.h"

#include <QGraphicsView>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class QGraphicsView;
class QMenu;
class TBrimPage;
class TBrimPageWorker;
class TBrimPageWorkContainer;
class TBrimScrollView;
class TBrimFloatAni;
class TProjectManager;
class TFrame_navigateBar;
class TFrm_PageRemark;
class TFullScreenAlertWindow;
class TPreviewCommontLayer;
class TRemarkLayer;
class TSelectLayer;
class TPageView;
class TBrimLink;

// The page link being followed, copied: the component that holds the link
// may be freed by the jump itself.
struct TPreviewSkipLink
{
    QString TargetPageID;
    TBrimLinkAnimateType Animate = AmNone;
    int AnimateDuration = 0;
    int AnimateAutoDelay = 0;
};

// Drives the root group's link-area opacity for the hotspot highlight.
class TPreviewLinkFlash : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double LinkAreaOpacity READ LinkAreaOpacity WRITE SetLinkAreaOpacity)
public:
    explicit TPreviewLinkFlash(TBrimPageWorker *AWorker) : FWorker(AWorker) {}
    double LinkAreaOpacity() const { return FValue; }
    void SetLinkAreaOpacity(double AValue);

private:
    QPointer<TBrimPageWorker> FWorker;
    double FValue = 0;
};

class TBrimPreviewController : public TControl, public IBrimPreviewController
{
    Q_OBJECT
public:
    // The alias of the clip-area scroll view of mobile pages.
    static const QString ClipAreaAlias;
    static constexpr int NoStepToastDuration = 1200;
    static constexpr int CopiedToastDuration = 500;

    explicit TBrimPreviewController(QWidget *AOwner);
    // How alerts and toasts are shown; tests replace them. Null restores the
    // dialogs of the control kit.
    static void SetAlertProc(std::function<void(const QString &AText)> AProc);
    static void SetToastProc(std::function<void(const QString &AText, int ADuration)> AProc);
    ~TBrimPreviewController() override;

    // --- IBrimPreviewController
    void SetPageWorkContainer(TBrimPageWorkContainer *AContainer) override;
    void SetPageWorker(TBrimPageWorker *AWorker) override;
    void SetProjectManager(TProjectManager *AManager) override;
    void Start(int ADelay) override;
    void ContinueAndShow() override;
    void Stop() override;
    bool IsStarted() const override { return FIsStarted; }
    bool IsReleased() const override { return TControl::IsReleased(); }
    void ShowFullScreenNotice() override { ShowFullScreenAlertWindow(); }
    void SetFullScreen(bool AValue) override { SetIsFullScreen(AValue); }

    void ReadyContinue();
    void ShowFullScreenAlertWindow();
    void SetIsFullScreen(bool AValue);
    // Follows a page link: a missing target alerts and changes nothing.
    void SkipPage(const TBrimLink *ALink) override;
    void SkipPage(TBrimPage *APage);
    void GoBack() override { doNavigate(stBack); }
    void doNavigate(TNavigateType AType);
    void ApplyRunConfig();
    void AlignPageWorker(bool AIsCenter, bool AIsResetScroll);
    void CopyAllText();
    void StartCopySelText();
    void TogglePageRemark();
    void ToggleControllerPanel();

    // --- state (tests)
    TBrimPageWorker *PageWorker() const { return FPageWorker; }
    TFrame_PreviewControllerPanel *LeftPanel() const { return FLeftPanel; }
    TFrame_navigateBar *NavigateBar() const { return FNavigateBar; }
    TFrm_PageRemark *PageRemark() const { return FPageRemark; }
    TPreviewCommontLayer *CommontLayer() const { return FCommontLayer; }
    TRemarkLayer *RemarkLayer() const { return FRemarkLayer; }
    TSelectLayer *SelectLayer() const { return FSelectLayer; }
    TPageView *PageView() const { return FPageView; }
    TFullScreenAlertWindow *Prompt() const { return FPrompt; }
    QGraphicsView *View() const { return FView; }
    // Page IDs of the histories, oldest first.
    const QStringList &BackPageIDs() const { return FBackPageList; }
    const QStringList &NextPageIDs() const { return FNextPageList; }
    const QString &LastOpenPageID() const { return FLastOpenPage; }
    bool IsTerminate() const { return FIsTerminate; }
    bool IsDelayStartLoadInteractive() const { return FIsDelayStartLoadInteractive; }
    bool IsBlockMoveProc() const { return FIsBlockMoveProc; }
    bool IsHooked() const { return FIsHooked; }
    bool IsHighlighting() const;
    int OnLoadStarts() const { return FOnLoadStarts; }
    float ClipAreaScrollValue() const { return FClipAreaScrollValue; }

    // --- form-level hooks (the window's coordinates)
    void DoMouseDownHook(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, float X, float Y);
    void DoMouseMoveHook(QObject *Sender, Qt::KeyboardModifiers Shift, float X, float Y);
    void DoKeyDownHook(QObject *Sender, int &Key, QChar &KeyChar, Qt::KeyboardModifiers Shift);
    void DoKeyUpHook(QObject *Sender, int &Key, QChar &KeyChar, Qt::KeyboardModifiers Shift);

protected:
    void Resize() override;

private:
    void doCreateChildren();
    void PlaceNavigateBar();
    // The page's rectangle where the bar lives (the view's coordinates).
    QRect PageRectForBar() const;
    // Shows the bar unless it would cover the page, in which case it shows
    // only while the pointer (view coordinates, when known) is near it.
    void UpdateNavigateBarShown(const QPoint *APointer = nullptr);
    void SyncGeometry();
    void AfterFirstLoad();
    void AfterPageLoad(bool AIsTransition);
    void CommonAfterLoad();
    void LoadTarget(TBrimPage *APage, std::function<void()> AAfter);
    void PageSkipped();
    void StartOnLoad();
    void PreviewStopFinished();
    void RemoveHooks();
    void ApplyRemarkFlags();
    void AlignCommentLayer();
    void HookClipArea();
    void UnhookClipArea();
    void OnPageWorkerScrollChange(QObject *Sender);
    void FreeHighlight();
    void RunHighlight();
    void ShowToast(const QString &AText, int ADuration);
    void CopySelText(const QRectF &AAbsoluteRect);
    bool IsMobileOrPad() const;
    TBrimPlatform Platform() const;
    TBrimPage *PageByID(const QString &AID) const;
    TBrimPage *CurrentPage() const;
    QString CurrentPageID() const;
    QRectF ContentAbsoluteRect() const;
    QImage PageSnapshot(TBrimPage *APage);
    TBrimScrollView *ClipAreaView() const;
    bool ToViewPoint(QObject *ASender, float X, float Y, QPointF &AScenePoint) const;
    bool IsTextEditFocused() const;

    QPointer<QWidget> FMainForm;
    QPointer<QGraphicsView> FView;
    TPreviewCommontLayer *FCommontLayer = nullptr;
    QPointer<TFrame_PreviewControllerPanel> FLeftPanel;
    QPointer<TFrame_navigateBar> FNavigateBar;
    // The bar would cover the page: it waits hidden for the pointer.
    bool FNavigateBarOverPage = false;
    QPointer<TFrm_PageRemark> FPageRemark;
    QPointer<TBrimPageWorker> FPageWorker;
    TProjectManager *FProjectManager = nullptr;
    QPointer<TBrimPageWorkContainer> FPageworkContainer;
    // What the editor had before the preview, put back at the end.
    Qt::ContextMenuPolicy FOldViewMenuPolicy = Qt::DefaultContextMenu;
    QMenu *FOldRulerMenu = nullptr;
    QMenu *FOldGuideLineMenu = nullptr;
    float FOldPageWorkerScale = 1;
    TShellOS FOldShellOS = SoIOS;
    TShellDrawMode FOldShellDrawMode = SmWireframe;
    QString FOldPage;
    std::function<void(QObject *)> FOldOnShellChange;
    std::function<void(QObject *, float, float)> FOldPageworkerZoomChange;
    std::function<void(QObject *)> FOldContentPositionChange;
    std::function<void(QObject *)> FOldOnScrollAreaValueChange;
    bool FScrollHandlerTaken = false;
    quint32 FOldContainerBackground = 0;
    bool FOldShowScrollBars = true;
    TShellOS FOldMobilePreviewShellOS = SoIOS;

    QStringList FBackPageList;
    QStringList FNextPageList;
    QString FLastOpenPage;
    QString FTargetPage;
    std::unique_ptr<TPreviewSkipLink> FCurrentSkipLink;
    TPageView *FPageView = nullptr;
    TRemarkLayer *FRemarkLayer = nullptr;
    TSelectLayer *FSelectLayer = nullptr;
    QPointer<TFullScreenAlertWindow> FPrompt;
    std::unique_ptr<TPreviewLinkFlash> FLinkFlash;
    std::unique_ptr<TBrimFloatAni> FFadeAni;
    QPointer<TBrimScrollView> FHookedClipArea;

    bool FIsDelayStartLoadInteractive = false;
    bool FIsTerminate = false;
    bool FIsBlockMoveProc = false;
    bool FIsStarted = false;
    bool FIsHooked = false;
    bool FKeyPress = false;
    bool FReadyDone = false;
    bool FFinishing = false;
    int FOnLoadStarts = 0;
    float FClipAreaScrollValue = 0;
    // Each jump is one run; a late end of an earlier one is dropped.
    int FJumpRun = 0;
};

// The factory the main window registers: a hidden controller on AOwner.
std::pair<QObject *, IBrimPreviewController *> CreateBrimPreviewController(QWidget *AOwner);
