/*
 * Runs the preview inside the editor's page container: it puts the page worker into preview state,
 * lays panels and layers over the page and gives the editor its state back at the end. A host
 * hands over container, page worker and project manager, calls Start, and then ReadyContinue to
 * hook mouse and keys. Links, panel, bar and keys change pages through SkipPage or doNavigate,
 * which meet in LoadTarget; FJumpRun tells late callbacks of a jump that they are outdated. Stop
 * lets the worker wind down, and PreviewStopFinished then restores what SetPageWorkContainer,
 * SetPageWorker and Start saved.
 */
#include "preview/UBrimPreviewController.h"

#include "components/basic/UBrimComContainers.h"
#include "components/basic/UBrimPopupPanel.h"
#include "components/core/UComXmlHelper.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "dialogs/UAlert.h"
#include "editor/UBrimPageWorkContainer.h"
#include "editor/UBrimPageWorker.h"
#include "editor/tools/UBrimLinks.h"
#include "interactions/UBrimInteractiveTypes.h"
#include "interactions/UBrimLinksData.h"
#include "interactions/runtime/UBrimInteractiveWorker.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "libs/vxlib/kit/URootUI.h"
#include "options/UBrimLakeOptions.h"
#include "pbrimlake/caches/UBrimCache.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimPageDocument.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UProjectManager.h"
#include "preview/FramePageRemark.h"
#include "preview/FramePreviewNavigateBar.h"
#include "preview/UBrimPreviewLayers.h"
#include "preview/UPreview.h"
#include "preview/UTextInputManager.h"
#include "talvik/TalvikLogger.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <cmath>

const QString TBrimPreviewController::ClipAreaAlias = TComXmlHelper::ClipAreaAlias;

namespace {
std::function<void(const QString &)> GPreviewAlertProc;

void PreviewLogDebug(const QString &AWhere, const QString &AMessage)
{
    Log()->Debug(AWhere + QStringLiteral(": ") + AMessage);
}
std::function<void(const QString &, int)> GPreviewToastProc;

void PreviewAlert(const QString &AText)
{
    if (GPreviewAlertProc)
        GPreviewAlertProc(AText);
    else
        TAlert::Ok(AText);
}

// One restoring step: a failure is logged and the next step still runs.
template <class F>
void PreviewRestoreStep(const char *AName, F AProc)
{
    try {
        AProc();
    } catch (const std::exception &e) {
        PreviewLogDebug(QStringLiteral("TBrimPreviewController.Finish"), QLatin1String(AName) + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    } catch (...) {
        PreviewLogDebug(QStringLiteral("TBrimPreviewController.Finish"), QLatin1String(AName));
    }
}
} // namespace

// The function is global, so it replaces the alert dialog for every controller of the process.
// Passing an empty function brings the dialog back.
void TBrimPreviewController::SetAlertProc(std::function<void(const QString &)> AProc)
{
    GPreviewAlertProc = std::move(AProc);
}

void TBrimPreviewController::SetToastProc(std::function<void(const QString &, int)> AProc)
{
    GPreviewToastProc = std::move(AProc);
}

// Called by the fade animation for each new value, through the property name set in RunHighlight.
// The value is kept even when there is no worker or root group to show it on.
void TPreviewLinkFlash::SetLinkAreaOpacity(double AValue)
{
    FValue = AValue;
    if (!FWorker || !FWorker->RootGroup())
        return;
    TBrimRootGroup *root = FWorker->RootGroup();
    root->SetLinkAreaOpacity(static_cast<float>(AValue));
    for (TBrimComponent *c : root->Items())
        c->SetLinkAreaOpacity(static_cast<float>(AValue));
}

// ---------------------------------------------------------------- creation

TBrimPreviewController::TBrimPreviewController(QWidget *AOwner) : TControl(nullptr), FMainForm(AOwner)
{
    setObjectName(QStringLiteral("BrimPreviewController"));
    // Mouse and keys reach the preview through the window hooks of ReadyContinue, so this control
    // lets hits pass to the page below it. Start turns hit testing on for the loading time, and
    // Stop does so for the winding down.
    SetHitTest(false);
    SetCanFocus(true);
    setCursor(Qt::ArrowCursor);
    SetVisible(false);
    FCommontLayer = new TPreviewCommontLayer(this);
    FCommontLayer->SetParentControl(this);
    FRemarkLayer = new TRemarkLayer(this);
    FRemarkLayer->SetParentControl(this);
    FRemarkLayer->SetVisible(false);
    FSelectLayer = new TSelectLayer(this);
    FSelectLayer->SetParentControl(this);
    FSelectLayer->SetVisible(false);
    // The select layer reports the finished rectangle here; CopySelText hands it on to the worker
    // as an absolute rectangle.
    FSelectLayer->OnSelected = [this](QObject *, const QRectF &ARect) { CopySelText(ARect); };
    doCreateChildren();
}

// The hooks go first because they hold calls into this object. The panels are deleted by hand,
// since their parent is the view or the main form and not this control.
TBrimPreviewController::~TBrimPreviewController()
{
    RemoveHooks();
    FreeHighlight();
    if (FPageView) {
        FPageView->Stop();
        FPageView->HideSelf();
    }
    if (FCommontLayer && FPageWorker)
        FCommontLayer->RemoveCom(FPageWorker);
    delete FPrompt.data();
    delete FLeftPanel.data();
    delete FNavigateBar.data();
    delete FPageRemark.data();
}

// The panels are made on the main form and move to the view in SetPageWorkContainer. Their
// callbacks are wired here, before a page worker or a project is known, so what they call has to
// cope with a null FPageWorker.
void TBrimPreviewController::doCreateChildren()
{
    QWidget *host = FMainForm;
    FLeftPanel = new TFrame_PreviewControllerPanel(host);
    FLeftPanel->hide();
    QPointer<TBrimPreviewController> self(this);
    FLeftPanel->OnRunConfigChange = [this] { ApplyRunConfig(); };
    FLeftPanel->OnProjectTreeLoaded = [this](TBrimSimpleProjectTree *) {
        if (TBrimPage *p = PageByID(FOldPage))
            FLeftPanel->SelectPage(p);
    };
    // Runs when the panel changes its place, so the page is centred again in the room that is
    // left. The option is stored as shown only for a visible panel at x = 0; one halfway through
    // its slide counts as not shown. The host gets the panel's right edge: x = -100 with a width
    // of 300 gives 200.
    FLeftPanel->OnPositionChange = [this](const QPointF &APos) {
        if (!FPageWorker)
            return;
        if (FPageWorker->IsPreview())
            FPageWorker->ApplyScale(FLeftPanel->ZoomScale());
        AlignPageWorker(true, false);
        GetAppOption()->Preview.IsShowControllerPanel = APos.x() == 0 && FLeftPanel->isVisible();
        AlignCommentLayer();
        if (OnControllerPositionChange)
            OnControllerPositionChange(static_cast<float>(APos.x() + FLeftPanel->width()));
    };
    FLeftPanel->OnOpenPageChange = [this](TBrimPage *APage) {
        // A link left over from an earlier jump is dropped first. SkipPage animates only with a
        // link set, so a page picked in the panel appears without a transition.
        FCurrentSkipLink.reset();
        SkipPage(APage);
    };

    FNavigateBar = new TFrame_navigateBar(host);
    FNavigateBar->hide();
    FNavigateBar->OnShowControllerPanel = [this](QObject *) { ToggleControllerPanel(); };
    FNavigateBar->OnExitPreview = [self](QObject *) {
        // The exit button's own press must end before the controller goes.
        CallByTimeOut(0, [self] {
            if (self)
                self->Stop();
        });
    };
    FNavigateBar->OnFullScreenChange = [this](bool AFull) {
        if (OnFullScreenChange)
            OnFullScreenChange(AFull);
    };
    FNavigateBar->OnNavigate = [this](TNavigateType AType) { doNavigate(AType); };
    FNavigateBar->OnCopyAllText = [this](QObject *) { CopyAllText(); };
    FNavigateBar->OnCopySelText = [this](QObject *) { StartCopySelText(); };
    FNavigateBar->OnDisplayPageRemark = [this] { TogglePageRemark(); };

    FPageRemark = new TFrm_PageRemark(host);
    FPageRemark->hide();
    FPageRemark->OnPositionChanged = [this] {
        AlignPageWorker(true, false);
        AlignCommentLayer();
    };
}

// A stored coordinate of 0 stands for no stored place and gets a default. In a parent 1200 wide, a
// bar of 344 then starts at x = 1200 - 344 - 30 = 826 and y = 100. Stored places can come from a
// larger window, so the bar is pulled back inside its parent before it is compared with the page.
void TBrimPreviewController::PlaceNavigateBar()
{
    if (!FNavigateBar || !FNavigateBar->parentWidget())
        return;
    const QPoint stored = GetAppOption()->Preview.ControllerQuickToolBarPos;
    int x = stored.x();
    int y = stored.y();
    if (x == 0)
        x = FNavigateBar->parentWidget()->width() - FNavigateBar->width() - 30;
    if (y == 0)
        y = 100;
    FNavigateBar->move(std::max(0, x), std::max(0, y));
    FNavigateBar->ClampIntoParent();
    // The bar keeps clear of the page: beside it, or above it where there is
    // room; where there is none it waits hidden until the pointer comes near.
    const QRect page = PageRectForBar();
    const QRect host = FNavigateBar->parentWidget()->rect();
    QRect bar = FNavigateBar->geometry();
    // Only a bar without a stored x steps aside; one with a stored x stays where it was put, even
    // over the page.
    if (!page.isEmpty() && bar.intersects(page) && stored.x() == 0) {
        const int gap = 16;
        // The right side is tried first, then the left, then the room above. With page.right() at
        // 799, a gap of 16 and a bar of 344, the right side is taken if host.right() is at least
        // 1159. When no side has room, the bar stays where it is.
        if (page.right() + gap + bar.width() <= host.right())
            bar.moveLeft(page.right() + gap);
        else if (page.left() - gap - bar.width() >= host.left())
            bar.moveLeft(page.left() - gap - bar.width());
        else if (page.top() - gap - bar.height() >= host.top())
            bar.moveTop(page.top() - gap - bar.height());
        FNavigateBar->move(bar.topLeft());
    }
    // Worked out after the last move, because it decides whether the bar shows at once or waits
    // for the pointer. The mouse hook reads the same flag to know whether it has to report the
    // pointer at all.
    FNavigateBarOverPage = !page.isEmpty() && FNavigateBar->geometry().intersects(page);
    UpdateNavigateBarShown();
}

// The bar is a child of the view, while mapFromScene answers in viewport coordinates, so the
// rectangle is shifted into the view's own. It is also cut to the viewport: a page scrolled out of
// sight gives an empty rectangle, which PlaceNavigateBar takes as no conflict.
QRect TBrimPreviewController::PageRectForBar() const
{
    if (!FView || !FPageWorker || !FPageWorker->Content())
        return QRect();
    const QRect inViewport = FView->mapFromScene(FPageWorker->Content()->AbsoluteRect()).boundingRect();
    return QRect(FView->viewport()->mapTo(FView.data(), inViewport.topLeft()), inViewport.size())
        .intersected(FView->viewport()->geometry());
}

// APointer is in view coordinates; null means that the pointer's place is not known, which hides a
// bar lying over the page. With BarHeight at 48, a bar whose left edge is at 100 comes up from x =
// 52 on, if the height fits too.
void TBrimPreviewController::UpdateNavigateBarShown(const QPoint *APointer)
{
    if (!FNavigateBar)
        return;
    bool shown = FIsStarted && GetAppOption()->Preview.IsShowControllerQuickToolbar;
    if (shown && FNavigateBarOverPage) {
        // Near: within a bar's height of it.
        const int reach = TFrame_navigateBar::BarHeight;
        shown = APointer && FNavigateBar->geometry().adjusted(-reach, -reach, reach, reach).contains(*APointer);
    }
    // Mouse moves call this again and again, so the widget is touched only when its state changes.
    if (FNavigateBar->isVisible() != shown) {
        FNavigateBar->setVisible(shown);
        if (shown)
            FNavigateBar->raise();
    }
}

// Ties the controller to the container's size, finds the view behind its scene and takes over the
// scroll handler. The view has to be known before the panels are moved and the bar is placed, as
// both work in its coordinates. A null container just clears the pointer.
void TBrimPreviewController::SetPageWorkContainer(TBrimPageWorkContainer *AContainer)
{
    FPageworkContainer = AContainer;
    if (!AContainer)
        return;
    SetParentControl(AContainer);
    SetPosition(QPointF(0, 0));
    SetSize(AContainer->Width(), AContainer->Height());
    // The container's size is the controller's (its resize re-lays the panels out).
    SetAlign(TAlignLayout::Client);
    BringToFront();
    if (AContainer->scene() && !AContainer->scene()->views().isEmpty())
        FView = AContainer->scene()->views().first();
    // The panels live on the view, in the container's coordinates.
    if (FView) {
        // Qt hides a widget whose parent changes, so the panels stay out of sight until something
        // shows them again.
        for (QWidget *w : {static_cast<QWidget *>(FLeftPanel.data()), static_cast<QWidget *>(FNavigateBar.data()),
                           static_cast<QWidget *>(FPageRemark.data())})
            if (w)
                w->setParent(FView);
    }
    SyncGeometry();
    PlaceNavigateBar();
    if (TBrimPageWorkScrollArea *area = AContainer->ScrollArea()) {
        // The editor's handler is saved once only. On a second call OnScrollerChange would already
        // hold the lambda below; saving that as the old handler would make
        // OnPageWorkerScrollChange call itself without end.
        if (!FScrollHandlerTaken) {
            FOldOnScrollAreaValueChange = area->OnScrollerChange;
            FScrollHandlerTaken = true;
        }
        QPointer<TBrimPreviewController> self(this);
        area->OnScrollerChange = [self](QObject *) {
            if (self)
                self->OnPageWorkerScrollChange(nullptr);
        };
    }
}

void TBrimPreviewController::SyncGeometry()
{
    if (FPageworkContainer)
        SetSize(FPageworkContainer->Width(), FPageworkContainer->Height());
    // The panel keeps its x, so a resize in the middle of a slide does not make it jump.
    if (FLeftPanel)
        FLeftPanel->setGeometry(FLeftPanel->x(), 0, TFrame_PreviewControllerPanel::PanelWidth, int(Height()));
    if (FPageRemark) {
        const int w = TFrm_PageRemark::FrameWidth;
        // Three places are possible: open at rest, the panel ends at the right edge; during a
        // slide it keeps its x; closed, it waits just outside. For a width of 1200 and a panel of
        // 300 that is 900, the current x, or 1200.
        FPageRemark->setGeometry(FPageRemark->IsShow() && !FPageRemark->IsAnimating() ? int(Width()) - w
                                 : FPageRemark->IsAnimating()                         ? FPageRemark->x()
                                                                                      : int(Width()),
                                 0, w, int(Height()));
    }
    FSelectLayer->SetSize(Width(), Height());
}

// Before Start only the sizes need to follow. In a running preview the page is scaled and aligned
// first, because the markup layer and the bar take their places from the page's new rectangle.
void TBrimPreviewController::Resize()
{
    SyncGeometry();
    if (!FIsStarted)
        return;
    ApplyRunConfig();
    AlignCommentLayer();
    PlaceNavigateBar();
}

// Saves the worker's scale, shell, page and handlers and puts the preview's handlers in their
// place. It has to run while the worker still has the editor's values, since PreviewStopFinished
// restores exactly what is read here. It is meant for one call per preview: a repeated call would
// save the preview's own handlers as the old ones. A null worker only clears the pointer.
void TBrimPreviewController::SetPageWorker(TBrimPageWorker *AWorker)
{
    FPageWorker = AWorker;
    if (!AWorker)
        return;
    FOldPageWorkerScale = AWorker->ScaleValue();
    FOldShellOS = AWorker->ShellOS();
    FOldShellDrawMode = AWorker->ShellDrawMode();
    FOldPage = AWorker->CurrentPage() ? AWorker->CurrentPage()->ID() : QString();
    FOldOnShellChange = AWorker->ShellFrame()->OnShellChange;
    FOldPageworkerZoomChange = AWorker->OnZoomChange;
    QPointer<TBrimPreviewController> self(this);
    // The editor's handler runs first, then the zoom chosen in the panel is applied again to the
    // changed shell. Outside preview state only the editor's part happens.
    AWorker->ShellFrame()->OnShellChange = [self](QObject *ASender) {
        if (!self)
            return;
        if (self->FOldOnShellChange)
            self->FOldOnShellChange(ASender);
        if (self->FPageWorker && self->FPageWorker->IsPreview() && self->FLeftPanel)
            self->FPageWorker->ApplyScale(self->FLeftPanel->ZoomScale());
    };
    // The editor's zoom handler is not called from here; it rests until the preview ends. Ignoring
    // equal values also ends a round trip in which panel and worker report the same zoom to each
    // other.
    AWorker->OnZoomChange = [self](QObject *, float AOld, float ANew) {
        if (!self || AOld == ANew)
            return;
        self->AlignPageWorker(true, false);
        self->AlignCommentLayer();
        if (self->FLeftPanel)
            self->FLeftPanel->SetZoomValue(ANew);
    };
    if (AWorker->CurrentPage())
        FLeftPanel->SetPageName(AWorker->CurrentPage()->Title());
    FLeftPanel->SetBrimPlatform(AWorker->ProjectParams().BrimPlatform);
    FLeftPanel->SetDefaultZoomList(AWorker->ScaleList());
    FSelectLayer->SetPageWorker(AWorker);
    FLeftPanel->OnZoomChange = [self](QObject *, float AValue) {
        if (!self || !self->FPageWorker)
            return;
        self->FPageWorker->ApplyScale(AValue);
        // A zoom picked in the panel is the one case that asks AlignPageWorker to reset the scroll
        // position.
        self->AlignPageWorker(true, true);
    };
}

void TBrimPreviewController::SetProjectManager(TProjectManager *AManager)
{
    FProjectManager = AManager;
    if (!AManager)
        return;
    FLeftPanel->SetProjectName(AManager->GetProjectCaption());
    FLeftPanel->SetProjectManager(AManager);
    // A project opened in app mode can switch the panel and the bar off, but not on: where it
    // allows them, the user's option stays as it is. This has to happen before Start, which reads
    // these options.
    if (IsPreviewAppMode && AManager->Document()) {
        TBrimPreviewParam *p = AManager->Document()->PreviewParam();
        if (!p->IsShowControllerPanel())
            GetAppOption()->Preview.IsShowControllerPanel = false;
        if (!p->IsShowPreviewTools())
            GetAppOption()->Preview.IsShowControllerQuickToolbar = false;
    }
}

void TBrimPreviewController::SetIsFullScreen(bool AValue)
{
    if (FNavigateBar)
        FNavigateBar->SetIsFullScreen(AValue);
}

void TBrimPreviewController::ShowFullScreenAlertWindow()
{
    if (IsPreviewAppMode || !FMainForm)
        return;
    // An earlier prompt is removed first, so one at most covers the form. ReadyContinue takes it
    // away.
    delete FPrompt.data();
    FPrompt = new TFullScreenAlertWindow(FMainForm);
    FPrompt->setObjectName(QStringLiteral("PreviewLoadingPrompt"));
    FPrompt->SetPrompt(MessageStrs[msgMainPreviewReady], QString());
    FPrompt->setGeometry(FMainForm->rect());
    FPrompt->show();
    FPrompt->raise();
}

// ---------------------------------------------------------------- helpers

TBrimPlatform TBrimPreviewController::Platform() const
{
    return FPageWorker ? FPageWorker->ProjectParams().BrimPlatform : MtBlank;
}

bool TBrimPreviewController::IsMobileOrPad() const
{
    return Platform() == MtMobile || Platform() == MtPad;
}

TBrimPage *TBrimPreviewController::PageByID(const QString &AID) const
{
    if (AID.isEmpty() || !FProjectManager || !FProjectManager->Document())
        return nullptr;
    return FProjectManager->Document()->FindPageByID(AID);
}

TBrimPage *TBrimPreviewController::CurrentPage() const
{
    return FPageWorker ? FPageWorker->CurrentPage() : nullptr;
}

QString TBrimPreviewController::CurrentPageID() const
{
    TBrimPage *p = CurrentPage();
    return p ? p->ID() : QString();
}

// Gives the page's rectangle in this control's coordinates. Without content it is empty and
// contains no point, which callers may rely on.
QRectF TBrimPreviewController::ContentAbsoluteRect() const
{
    if (!FPageWorker || !FPageWorker->Content())
        return QRectF();
    return mapRectFromScene(FPageWorker->Content()->AbsoluteRect());
}

// Looks the view up by alias in the page held now, so the answer changes with each load. It is
// null when the page has no such component or when that component is not a scroll view.
TBrimScrollView *TBrimPreviewController::ClipAreaView() const
{
    if (!FPageWorker || !FPageWorker->RootGroup())
        return nullptr;
    return dynamic_cast<TBrimScrollView *>(FPageWorker->RootGroup()->GetComByAlias(ClipAreaAlias));
}

// Goes from the sender's widget to the view, on to the viewport and from there to the scene;
// leaving out the viewport step would shift points by the view's frame. QWidget::mapFrom needs the
// sender to be an ancestor of the view. AScenePoint is set only when the answer is true.
bool TBrimPreviewController::ToViewPoint(QObject *ASender, float X, float Y, QPointF &AScenePoint) const
{
    if (!FView)
        return false;
    // The window's hooks send no sender: their points are the main window's.
    auto *form = qobject_cast<QWidget *>(ASender);
    if (!form)
        form = FView->window();
    QPoint p(qRound(X), qRound(Y));
    if (form != FView.data())
        p = FView->mapFrom(form, p);
    AScenePoint = FView->mapToScene(FView->viewport()->mapFrom(FView, p));
    return true;
}

// Guards the single-letter shortcuts and the navigation keys: while the user types into a field,
// letters, arrows and Enter belong to that field.
bool TBrimPreviewController::IsTextEditFocused() const
{
    QWidget *f = QApplication::focusWidget();
    if (!f)
        return false;
    if (qobject_cast<QLineEdit *>(f) || qobject_cast<QPlainTextEdit *>(f) || qobject_cast<QTextEdit *>(f) ||
        qobject_cast<QAbstractSpinBox *>(f))
        return true;
    auto *combo = qobject_cast<QComboBox *>(f);
    return combo && combo->isEditable();
}

void TBrimPreviewController::ShowToast(const QString &AText, int ADuration)
{
    if (GPreviewToastProc)
        GPreviewToastProc(AText, ADuration);
    else
        TToast::ShowToast(AText, true, ADuration);
}

// Asks the page cache first, for the bare content at scale 1. Drawing directly is the way out both
// when there is no adapter and when the cache has no picture, but it works only for the page the
// worker holds now. For another page the result is a null image, so callers have to accept one.
QImage TBrimPreviewController::PageSnapshot(TBrimPage *APage)
{
    if (!APage)
        return QImage();
    TBrimCacheManager *manager = CacheManager();
    if (manager->CacheAdapter()) {
        TBrimPageCacheQueryParameter query(APage);
        query.FScale = 1;
        query.FOnlyContent = true;
        query.FTransparent = false;
        query.FIncludeBorder = false;
        query.FIncludeOverBoundsCom = false;
        query.FIncludeOverBoundsCommentCom = false;
        query.FIncludeComment = false;
        query.FIncludeComData = false;
        if (std::unique_ptr<TBrimPageCache> cache = manager->FindPageCache(&query, true)) {
            const QImage image = cache->GetSnapBitmap();
            if (!image.isNull())
                return image;
        }
    }
    // Without a cache adapter the shown page is drawn directly.
    if (FPageWorker && FPageWorker->CurrentPage() == APage && FPageWorker->Content())
        return PaintControlToImage(FPageWorker->Content(), 1);
    return QImage();
}

// ---------------------------------------------------------------- run configuration and layout

void TBrimPreviewController::ApplyRunConfig()
{
    // Carries the panel's choices over to the worker, the components and the container. It runs on
    // panel changes, resizes and page loads, so it has to stay repeatable. The hover flag sits on
    // the components themselves, which is why a newly loaded page needs it set again.
    if (!FPageWorker || !FLeftPanel)
        return;
    TBrimWorkerParams *params = FPageWorker->Params();
    TBrimRootGroup *root = FPageWorker->RootGroup();
    params->SetIsDisplayLinkArea(FLeftPanel->IsShowLinkHotArea());
    const bool hover = FLeftPanel->IsShowLinkHotAreaWihthHover();
    params->SetIsDisplayLinkAreaWhenHover(hover);
    if (root)
        ForEachComDeep(root, [hover](TBrimComponent *c) { c->SetIsShowLinkAreaWhenHover(hover); });
    if (FPageWorker->IsPreview())
        params->SetIsDisplayCommentComs(FLeftPanel->IsShowCommentComs());
    // Also wipes out an opacity that a flash may have left on the root group.
    if (!FLeftPanel->IsShowLinkHotArea() && root)
        root->SetLinkAreaOpacity(0);
    // The shell choice concerns phones and tablets only. It is written to the project's preview
    // parameters too, so that document and worker agree.
    if (IsMobileOrPad()) {
        FPageWorker->SetShellOS(FLeftPanel->ShellOS());
        if (FProjectManager && FProjectManager->Document())
            FProjectManager->Document()->PreviewParam()->SetShellOS(FLeftPanel->ShellOS());
    }
    FPageWorker->SetShellDrawMode(FLeftPanel->ShellDrawMode());
    if (FPageworkContainer)
        FPageworkContainer->SetBackgroundColor(GetAppOption()->Preview.PreviewBackgroundColor);
    // Scaling comes before aligning, because AlignPageWorker works out the page's size from the
    // scale in force.
    if (FPageWorker->IsPreview())
        FPageWorker->ApplyScale(FLeftPanel->ZoomScale());
    AlignPageWorker(true, false);
    FCommontLayer->SetVisible(FLeftPanel->IsShowCommentComs());
    AlignCommentLayer();
    ApplyRemarkFlags();
}

void TBrimPreviewController::ApplyRemarkFlags()
{
    if (!FPageWorker || !FPageWorker->RootGroup())
        return;
    const bool show = GetAppOption()->Preview.IsShowRemarkFlag;
    ForEachComDeep(FPageWorker->RootGroup(), [show](TBrimComponent *c) { c->SetRemarkFlagVisible(show); });
}

void TBrimPreviewController::AlignPageWorker(bool AIsCenter, bool AIsResetScroll)
{
    if (!FPageWorker || !FPageworkContainer)
        return;
    TBrimPageWorkScrollArea *area = FPageworkContainer->ScrollArea();
    const float W = Width();
    const float H = Height();
    const float s = FPageWorker->ScaleValue();
    const TBrimPlatform platform = Platform();
    const bool panelShown = FLeftPanel && FLeftPanel->isVisible();
    const bool remarkShown = FPageRemark && FPageRemark->isVisible();
    // L and R are the strips covered by the side panels, and a panel in mid-slide counts with its
    // visible part: a width of 300 at x = -120 gives L = 180. With W = 1400, L = 300, R = 300 and
    // a scaled page of 400, x becomes 300 + (1400 - 300 - 300 - 400) / 2 = 500. A page too wide
    // for the gap starts at L, so its left edge is not hidden by the panel.
    const float L = AIsCenter && panelShown ? float(FLeftPanel->width() + FLeftPanel->x()) : 0;
    const float R = AIsCenter && remarkShown ? std::max(0.0f, W - float(FPageRemark->x())) : 0;
    QMarginsF pad = FPageworkContainer->Padding();
    pad.setLeft(L);
    pad.setRight(R);
    FPageworkContainer->SetPadding(pad);
    const float ww = FPageWorker->Width() * s;
    const float wh = FPageWorker->Height() * s;
    float x = FPageWorker->X();
    float y = FPageWorker->Y();
    // A blank project keeps both of its coordinates. The vertical place is changed only for the
    // four platforms named further down, so a web page keeps its y.
    if (platform != MtBlank) {
        if (AIsCenter)
            x = L + std::max(0.0f, std::trunc((W - L - R - ww) / 2));
        else if (platform == MtMobile || platform == MtPad || platform == MtWeb)
            x = std::max(0.0f, std::round(((area ? area->Width() : W) - ww) / 2));
        else
            x = 0;
    }
    if (platform == MtMobile || platform == MtPad || platform == MtDesktop || platform == MtCustom)
        y = AIsCenter ? std::max(0.0f, std::trunc((H - wh) / 2)) : 0;
    FPageWorker->SetPosition(QPointF(x, y));
    if (!area)
        return;
    // Phones, tablets and desktop pages get scroll bars only when the scaled page is larger than
    // the control. Other platforms keep their bars and go back to the top when asked.
    if (platform == MtMobile || platform == MtPad || platform == MtDesktop) {
        area->SetIsShowScrollBars(wh > H || ww > W);
    } else if (AIsResetScroll) {
        area->ScrollTo(0, 0);
    }
    area->ReAlign(0, 0);
}

void TBrimPreviewController::AlignCommentLayer()
{
    if (!FPageWorker || !FPageWorker->Content() || !FLeftPanel)
        return;
    const QRectF content = ContentAbsoluteRect();
    const float zoom = FPageWorker->ScaleValue();
    float top = static_cast<float>(content.top());
    // The scroll value is in page units and the layer's place in screen units, hence the factor: a
    // scroll of 40 at zoom 1.5 lifts the markup by 60.
    if (GetAppOption()->Preview.IsScrollComments)
        top -= FClipAreaScrollValue * zoom;
    FCommontLayer->SetPosition(QPointF(content.left(), top));
    // The size stays unscaled because the layer gets the zoom separately; multiplying here as well
    // would apply it twice.
    FCommontLayer->SetSize(FPageWorker->Content()->Width(), FPageWorker->Content()->Height());
    FCommontLayer->SetScaleValue(zoom);
    FCommontLayer->SetVisible(FLeftPanel->IsShowCommentComs() && Platform() != MtBlank);
    // The page moved: the bar keeps clear of where it lies now.
    if (FIsStarted)
        PlaceNavigateBar();
}

// The clip area belongs to the loaded page, so this has to be repeated after each load. The hooked
// view is remembered because the lookup by alias would find the next page's view once the worker
// has moved on.
void TBrimPreviewController::HookClipArea()
{
    TBrimScrollView *clip = ClipAreaView();
    FHookedClipArea = clip;
    if (!clip)
        return;
    QPointer<TBrimPreviewController> self(this);
    clip->OnScrollChange = [self](QObject *, float, float ANewV) {
        if (!self || self->FIsTerminate)
            return;
        self->FClipAreaScrollValue = ANewV;
        self->AlignCommentLayer();
    };
}

void TBrimPreviewController::UnhookClipArea()
{
    if (FHookedClipArea)
        FHookedClipArea->OnScrollChange = nullptr;
    FHookedClipArea = nullptr;
}

// The editor's own scroll handler runs first, then the markup follows. An exception from either is
// logged and goes no further, so it does not reach the scroll area that sent the event.
void TBrimPreviewController::OnPageWorkerScrollChange(QObject *Sender)
{
    Q_UNUSED(Sender)
    try {
        if (FOldOnScrollAreaValueChange)
            FOldOnScrollAreaValueChange(nullptr);
        AlignCommentLayer();
    } catch (const std::exception &e) {
        PreviewLogDebug(QStringLiteral("TBrimPreviewController.OnPageWorkerScrollChange"), QString::fromUtf8(e.what()));
    }
}

// ---------------------------------------------------------------- start, continue, stop

void TBrimPreviewController::Start(int ADelay)
{
    if (!FPageWorker || FIsStarted)
        return;
    if (OnStartPreviewBefore)
        OnStartPreviewBefore();
    // Tested a second time because OnStartPreviewBefore is the host's code and may have taken the
    // worker away.
    if (!FPageWorker)
        return;
    FClipAreaScrollValue = 0;
    FIsTerminate = false;
    // A popup opened from inside the page's clip area follows its scroll.
    RegisterPopupScreenInfoSource([self = QPointer<TBrimPreviewController>(this)](IPageWorkerLayer *ALayer,
                                                                               TPopupScreenInfo &AInfo) {
        // Other workers can ask the same source; only a layer that is this controller's worker
        // gets an answer.
        if (!self || !self->FPageWorker || dynamic_cast<TBrimPageWorker *>(ALayer) != self->FPageWorker)
            return false;
        AInfo.ClipAreaScrollY = self->FClipAreaScrollValue;
        return true;
    });
    SetVisible(true);
    SyncGeometry();
    FPageWorker->SavePageComsData(false);
    TBrimPageWorkScrollArea *area = FPageworkContainer ? FPageworkContainer->ScrollArea() : nullptr;
    if (area) {
        // The old scroll bar state is read before it is overwritten, and PreviewStopFinished sets
        // it back as one of its last steps.
        FOldShowScrollBars = area->IsShowScrollBars();
        const TBrimPlatform p = Platform();
        area->SetIsShowScrollBars(!(p == MtMobile || p == MtPad || p == MtDesktop));
    }
    if (FProjectManager && FProjectManager->Document())
        FOldMobilePreviewShellOS = FProjectManager->Document()->PreviewParam()->ShellOS();
    FPageWorker->SetIsPreview(true);
    FOldContentPositionChange = FPageWorker->OnScrollChange;
    QPointer<TBrimPreviewController> self(this);
    FPageWorker->OnScrollChange = [self](QObject *ASender) {
        if (!self)
            return;
        if (self->FOldContentPositionChange)
            self->FOldContentPositionChange(ASender);
        self->AlignCommentLayer();
    };
    // The control takes the mouse itself until AfterFirstLoad, so that clicks do not reach a page
    // whose interactions have not started.
    SetHitTest(true);
    FLeftPanel->InitSelectShellOS();
    if (FPageworkContainer)
        FOldContainerBackground = FPageworkContainer->BackgroundColor();
    TBrimPage *page = CurrentPage();
    // A failed load is logged and the start goes on. The preview then counts as started, so Stop
    // can still bring the editor back.
    try {
        FPageWorker->LoadPageInPreviewState(page, nullptr, 0, false, false);
    } catch (const std::exception &e) {
        PreviewLogDebug(QStringLiteral("TBrimPreviewController.Start"), QString::fromUtf8(e.what()));
    }
    FLeftPanel->SelectPage(CurrentPage());
    if (area)
        area->SetIsPreview(true);
    // The editor's context, ruler and guide line menus are put aside, as they would open over the
    // preview. The step named menus sets them back.
    if (FView) {
        FOldViewMenuPolicy = FView->contextMenuPolicy();
        FView->setContextMenuPolicy(Qt::NoContextMenu);
    }
    if (FPageworkContainer) {
        FOldRulerMenu = FPageworkContainer->RulerPopupMenu();
        FOldGuideLineMenu = FPageworkContainer->GuideLinePopupMenu();
        FPageworkContainer->SetRulerPopupMenu(nullptr);
        FPageworkContainer->SetGuideLinePopupMenu(nullptr);
    }
    if (FLeftPanel) {
        FLeftPanel->move(GetAppOption()->Preview.IsShowControllerPanel ? 0 : -FLeftPanel->width(), 0);
        FLeftPanel->setVisible(GetAppOption()->Preview.IsShowControllerPanel);
        FLeftPanel->raise();
    }
    // Bottom to top: panel, page remark, navigation bar.
    if (FPageRemark)
        FPageRemark->raise();
    ApplyRunConfig();
    FPageWorker->ApplyIsDispalyLinkArea();
    AlignCommentLayer();
    if (Platform() != MtBlank)
        FCommontLayer->AppendCom(FPageWorker);
    // This must come after the page is aligned and before the bar is placed. AlignCommentLayer
    // places the bar as soon as the flag is set, and UpdateNavigateBarShown keeps the bar hidden
    // without it.
    FIsStarted = true;
    if (FNavigateBar) {
        // Placed now that the view has its size and the page its place: the
        // place taken at creation was measured against a view not laid out yet.
        PlaceNavigateBar();
        FNavigateBar->raise();
    }
    if (FView)
        FView->setFocus();
    // The rest waits for the host's start delay (the loading notice shows meanwhile).
    AniClock().CallAfter(std::max(0, ADelay), this, [self] {
        if (self)
            self->AfterFirstLoad();
    });
}

void TBrimPreviewController::AfterFirstLoad()
{
    // The preview can end during the start delay, so the state is tested again. Interactions begin
    // here and not in Start, and hits then pass through to the page.
    if (!FIsStarted || FIsTerminate || !FPageWorker)
        return;
    ApplyRemarkFlags();
    StartOnLoad();
    HookClipArea();
    SetHitTest(false);
    if (GetAppOption()->Preview.IsPreviewDisplayPageRemark && FPageRemark) {
        if (TBrimPageDocument *doc = FPageWorker->GetPageDocument())
            FPageRemark->SetText(doc->Remark());
        FPageRemark->ShowPageRemark(false);
    }
}

void TBrimPreviewController::ContinueAndShow()
{
    ReadyContinue();
    SetVisible(true);
}

// Removes the loading prompt even if the preview did not start, so that it does not go on covering
// the form. FReadyDone keeps a second call from installing the hooks twice.
void TBrimPreviewController::ReadyContinue()
{
    delete FPrompt.data();
    FPrompt = nullptr;
    if (FReadyDone || !FIsStarted)
        return;
    FReadyDone = true;
    TFormUIManager *m = RootUI()->Manager();
    m->HookMouseMove(TMouseMoveEvent::Of(this, &TBrimPreviewController::DoMouseMoveHook), false, false, false);
    m->HookKeyDown(TKeyEvent::Of(this, &TBrimPreviewController::DoKeyDownHook), false, false, false);
    m->HookKeyUp(TKeyEvent::Of(this, &TBrimPreviewController::DoKeyUpHook), false, false, false);
    m->HookMouseDown(TMouseEvent::Of(this, &TBrimPreviewController::DoMouseDownHook), false, false, false);
    FIsHooked = true;
}

// Each call here is the counterpart of one in ReadyContinue, with the same object and method; a
// hook added there needs its line here too. Clearing FIsHooked makes repeated calls harmless,
// which the hooks use when they find the preview over.
void TBrimPreviewController::RemoveHooks()
{
    if (!FIsHooked)
        return;
    FIsHooked = false;
    TFormUIManager *m = RootUI()->Manager();
    m->UnHookMouseMove(TMouseMoveEvent::Of(this, &TBrimPreviewController::DoMouseMoveHook));
    m->UnHookKeyDown(TKeyEvent::Of(this, &TBrimPreviewController::DoKeyDownHook));
    m->UnHookKeyUp(TKeyEvent::Of(this, &TBrimPreviewController::DoKeyUpHook));
    m->UnHookMouseDown(TMouseEvent::Of(this, &TBrimPreviewController::DoMouseDownHook));
}

// First half of leaving: input is cut off at once, while the restoring waits for the worker's
// answer. FFinishing spans that wait and turns away further calls. A running text selection also
// blocks the stop.
void TBrimPreviewController::Stop()
{
    if (FSelectLayer->IsSelecting() || !FIsStarted || FFinishing)
        return;
    FFinishing = true;
    RemoveHooks();
    SetHitTest(true);
    FreeHighlight();
    TTextInputManager::StopInput();
    if (FNavigateBar)
        FNavigateBar->hide();
    if (!FPageWorker) {
        PreviewStopFinished();
        return;
    }
    QPointer<TBrimPreviewController> self(this);
    // Set before BeforeStopPreviewAction is called, because the worker may answer from within that
    // call.
    FPageWorker->OnPreviewStopReadyFinished = [self](QObject *) {
        if (self)
            self->PreviewStopFinished();
    };
    FPageWorker->BeforeStopPreviewAction();
}

// Second half of leaving. Each restoring step runs under PreviewRestoreStep, so one that throws
// does not keep the others from running. Their order matters: interactions end first, then
// handlers and shell go back, then the page is reloaded and aligned, and the saved scroll bar
// state follows.
void TBrimPreviewController::PreviewStopFinished()
{
    if (!FIsStarted)
        return;
    RegisterPopupScreenInfoSource({});
    // Set ahead of the steps below: callbacks still on their way test FIsTerminate or compare
    // their number with FJumpRun, and give up.
    FIsTerminate = true;
    ++FJumpRun;
    TBrimPageWorker *worker = FPageWorker;
    if (worker)
        worker->OnPreviewStopReadyFinished = nullptr;
    PreviewRestoreStep("interactions", [] {
        // Cleared first, so that ending the interactions does not set off a follow-up action meant
        // for the running preview.
        InteractiveManager().TerminateFinishProc = nullptr;
        InteractiveManager().TerminateAll();
    });
    PreviewRestoreStep("markup", [&] { FCommontLayer->RemoveCom(worker); });
    PreviewRestoreStep("clip area", [&] { UnhookClipArea(); });
    if (worker && worker->RootGroup()) {
        PreviewRestoreStep("states", [&] { worker->RestoreComsState(worker->RootGroup()); });
        PreviewRestoreStep("remark flags", [&] {
            ForEachComDeep(worker->RootGroup(), [](TBrimComponent *c) { c->SetRemarkFlagVisible(true); });
        });
    }
    PreviewRestoreStep("page view", [&] {
        if (FPageView) {
            FPageView->Stop();
            FPageView->HideSelf();
            FPageView->Clear();
        }
    });
    if (worker) {
        PreviewRestoreStep("comments", [&] { worker->Params()->SetIsDisplayCommentComs(true); });
        // The handlers go back before the page is reloaded and the scale is set, so these changes
        // reach the editor's handlers and not those of the preview.
        PreviewRestoreStep("zoom handler", [&] { worker->OnZoomChange = FOldPageworkerZoomChange; });
        PreviewRestoreStep("shell handler", [&] { worker->ShellFrame()->OnShellChange = FOldOnShellChange; });
        PreviewRestoreStep("shell", [&] {
            worker->SetShellOS(FOldShellOS);
            worker->SetShellDrawMode(FOldShellDrawMode);
        });
        PreviewRestoreStep("content position", [&] { worker->OnScrollChange = FOldContentPositionChange; });
    }
    PreviewRestoreStep("menus", [&] {
        if (FView)
            FView->setContextMenuPolicy(FOldViewMenuPolicy);
        if (FPageworkContainer) {
            FPageworkContainer->SetRulerPopupMenu(FOldRulerMenu);
            FPageworkContainer->SetGuideLinePopupMenu(FOldGuideLineMenu);
        }
    });
    PreviewRestoreStep("scroll area", [&] {
        if (FPageworkContainer && FPageworkContainer->ScrollArea()) {
            TBrimPageWorkScrollArea *area = FPageworkContainer->ScrollArea();
            area->SetIsPreview(false);
            // Put back only if one was taken over; otherwise the empty saved handler would replace
            // the one in place.
            if (FScrollHandlerTaken)
                area->OnScrollerChange = FOldOnScrollAreaValueChange;
            FOldOnScrollAreaValueChange = nullptr;
            FScrollHandlerTaken = false;
        }
    });
    if (worker) {
        PreviewRestoreStep("link areas", [&] {
            if (worker->RootGroup())
                worker->RootGroup()->SetLinkAreaOpacity(0);
        });
        // The worker gets its old shell back, but the project keeps the one chosen in the panel if
        // it differs from the shell noted at Start. In app mode the project is left alone.
        PreviewRestoreStep("project shell", [&] {
            if (!IsPreviewAppMode && IsMobileOrPad() && FProjectManager && FProjectManager->Document() &&
                FLeftPanel && FLeftPanel->ShellOS() != FOldMobilePreviewShellOS)
                FProjectManager->Document()->PreviewParam()->SetShellOS(FLeftPanel->ShellOS());
        });
        PreviewRestoreStep("reload", [&] {
            // Preview state has to end before the load, so that the page comes up as an editor
            // page.
            worker->SetIsPreview(false);
            // The editor gets back the page it showed; when that one is gone, the last one shown.
            TBrimPage *page = PageByID(FOldPage);
            if (!page)
                page = worker->CurrentPage();
            worker->LoadPage(page, true, false);
        });
        PreviewRestoreStep("zoom", [&] { worker->ApplyScale(FOldPageWorkerScale); });
        // The editor always shows the page's markup (arrows, scribbles,
        // notes), whatever the preview showed of it.
        PreviewRestoreStep("comments", [&] { worker->Params()->SetIsDisplayCommentComs(true); });
    }
    PreviewRestoreStep("wheel", [] { RootUI()->Manager()->SetStopMainMouseWheel(false); });
    PreviewRestoreStep("align", [&] {
        // AlignPageWorker clears the side padding as well when it does not centre, but it returns
        // early without a worker; doing it here covers that case.
        if (FPageworkContainer) {
            QMarginsF pad = FPageworkContainer->Padding();
            pad.setLeft(0);
            pad.setRight(0);
            FPageworkContainer->SetPadding(pad);
        }
        AlignPageWorker(false, false);
    });
    // Comes after the alignment, which can switch the scroll bars by the size of the page; the
    // saved state has to win.
    PreviewRestoreStep("scroll bars", [&] {
        if (FPageworkContainer) {
            FPageworkContainer->SetBackgroundColor(FOldContainerBackground);
            if (TBrimPageWorkScrollArea *area = FPageworkContainer->ScrollArea()) {
                area->SetIsShowScrollBars(FOldShowScrollBars);
                area->ReAlign(0, 0);
            }
        }
    });
    for (QWidget *w : {static_cast<QWidget *>(FLeftPanel.data()), static_cast<QWidget *>(FPageRemark.data()),
                       static_cast<QWidget *>(FNavigateBar.data())})
        if (w)
            w->hide();
    FRemarkLayer->HideLayer();
    SetVisible(false);
    // Both flags fall before the host is told, so a call it makes back into the controller finds
    // the preview over.
    FIsStarted = false;
    FFinishing = false;
    if (OnEndPreviewAfter)
        OnEndPreviewAfter();
}

// ---------------------------------------------------------------- page changes

void TBrimPreviewController::StartOnLoad()
{
    if (FIsTerminate || !FPageWorker)
        return;
    ++FOnLoadStarts;
    FPageWorker->StartOnLoadInteraction();
}

// Shared second part of a page change, run from the callbacks given to LoadTarget once the worker
// holds the new page. It hooks the new clip area, lays the page out again and brings panel, markup
// and page remark up to date.
void TBrimPreviewController::CommonAfterLoad()
{
    if (!FPageWorker)
        return;
    if (FPageworkContainer && FPageworkContainer->ScrollArea())
        FPageworkContainer->ScrollArea()->ScrollTo(0, 0);
    // Reset before the markup is aligned; otherwise the new page's markup would be shifted by the
    // scroll of the old one.
    FClipAreaScrollValue = 0;
    HookClipArea();
    ApplyRunConfig();
    FPageWorker->ApplyIsDispalyLinkArea();
    AlignCommentLayer();
    FLeftPanel->SelectPage(CurrentPage());
    if (!FIsTerminate && Platform() != MtBlank)
        FCommontLayer->AppendCom(FPageWorker);
    // The flags are switched off here, and both load callbacks call ApplyRemarkFlags right
    // afterwards, which sets them by the option.
    if (FPageWorker->RootGroup())
        ForEachComDeep(FPageWorker->RootGroup(), [](TBrimComponent *c) { c->SetRemarkFlagVisible(false); });
    if (TBrimPageDocument *doc = FPageWorker->GetPageDocument())
        FPageRemark->SetText(doc->Remark());
    if (GetAppOption()->Preview.IsPreviewDisplayPageRemark)
        FPageRemark->ShowPageRemark(true);
    SetFocus();
    // The keys of the preview reach the window through the view.
    if (FView && FView->isVisible())
        FView->setFocus();
}

// Takes away what hangs on the old page, namely markup, scroll hook, flash and text input, before
// the worker replaces its components. The page being left is noted in FLastOpenPage for
// stPlayback. AAfter goes to the worker, so the caller's remaining work belongs in it and not
// after this call.
void TBrimPreviewController::LoadTarget(TBrimPage *APage, std::function<void()> AAfter)
{
    FCommontLayer->RemoveCom(FPageWorker);
    FLastOpenPage = CurrentPageID();
    UnhookClipArea();
    FreeHighlight();
    TTextInputManager::StopInput();
    try {
        FPageWorker->LoadPageInPreviewState(APage, std::move(AAfter), 0, true, false);
    } catch (const std::exception &e) {
        PreviewLogDebug(QStringLiteral("TBrimPreviewController.LoadTarget"), QString::fromUtf8(e.what()));
        // SkipPage blocks the hover remarks until its callback runs; after a failed load that
        // callback may not come, so the block is lifted here.
        FIsBlockMoveProc = false;
    }
}

void TBrimPreviewController::doNavigate(TNavigateType AType)
{
    if (FSelectLayer->IsSelecting() || !FPageWorker || !FIsStarted)
        return;
    const QString current = CurrentPageID();
    QString target;
    switch (AType) {
    case stPlayback:
        // Goes to the page shown before this one. If that page is the last entry of a list, the
        // step is treated as back or forward, so the lists stay in order. After a link from A to B
        // the back list is [A], so playback goes back to A; now B is the page left and the last of
        // the next list, so playback goes forward again.
        target = FLastOpenPage;
        if (target.isEmpty())
            return;
        if (!FBackPageList.isEmpty() && target == FBackPageList.last())
            AType = stBack;
        else if (!FNextPageList.isEmpty() && target == FNextPageList.last())
            AType = stForward;
        break;
    default:
        break;
    }
    switch (AType) {
    case stHome: {
        TBrimAbstractPage *first =
            FProjectManager && FProjectManager->Document() ? FProjectManager->Document()->GetFirstPage() : nullptr;
        target = first ? first->ID() : QString();
        // Going home counts as a new jump: the page left can be reached with back, and the forward
        // steps are gone.
        if (!target.isEmpty() && target != current) {
            FBackPageList.append(current);
            FNextPageList.clear();
        }
        break;
    }
    case stBack:
        if (FBackPageList.isEmpty()) {
            ShowToast(MessageStrs[msgPreviewNoPreviousStep], NoStepToastDuration);
            return;
        }
        // The page left moves to the other list. After A, B, C the back list is [A, B]; a step
        // back from C loads B and leaves back [A] and next [C], from which forward can return to
        // C.
        target = FBackPageList.last();
        if (target == current)
            return;
        FNextPageList.append(current);
        FBackPageList.removeLast();
        break;
    case stForward:
        if (FNextPageList.isEmpty()) {
            ShowToast(MessageStrs[msgPreviewNoNextStep], NoStepToastDuration);
            return;
        }
        target = FNextPageList.last();
        if (target == current)
            return;
        FBackPageList.append(current);
        FNextPageList.removeLast();
        break;
    case stPlayback:
        break;
    }
    if (target.isEmpty() || target == current)
        return;
    // A page gone from the document meanwhile is passed over like a missing one.
    TBrimPage *page = PageByID(target);
    if (!page)
        return;
    // A new number makes the callbacks of a jump still under way return without doing anything, so
    // they cannot act on the page loaded here.
    ++FJumpRun;
    if (FPageView) {
        FPageView->Stop();
        FPageView->HideSelf();
        FPageView->Clear();
    }
    FIsDelayStartLoadInteractive = false;
    FRemarkLayer->HideLayer();
    QPointer<TBrimPreviewController> self(this);
    LoadTarget(page, [self] {
        if (!self)
            return;
        self->CommonAfterLoad();
        self->ApplyRemarkFlags();
        self->StartOnLoad();
        self->FIsBlockMoveProc = false;
    });
}

// The values needed are copied, so the jump does not depend on the link once the page it belongs
// to is replaced. A null link takes the path of a missing page and ends in the alert.
void TBrimPreviewController::SkipPage(const TBrimLink *ALink)
{
    if (!ALink) {
        SkipPage(static_cast<TBrimPage *>(nullptr));
        return;
    }
    auto link = std::make_unique<TPreviewSkipLink>();
    link->TargetPageID = ALink->TargetPageID();
    link->Animate = ALink->Animate;
    link->AnimateDuration = ALink->AnimateDuration;
    link->AnimateAutoDelay = ALink->AnimateAutoDelay;
    FCurrentSkipLink = std::move(link);
    SkipPage(PageByID(FCurrentSkipLink->TargetPageID));
}

void TBrimPreviewController::SkipPage(TBrimPage *APage)
{
    if (!APage) {
        FTargetPage.clear();
        FCurrentSkipLink.reset();
        PreviewAlert(MessageStrs[msgPreviewPageNotExist]);
        return;
    }
    if (!FPageWorker || !FIsStarted)
        return;
    FTargetPage = APage->ID();
    const QString current = CurrentPageID();
    // The current page is not added twice in a row, and a new jump ends the forward steps. A jump
    // to the page already shown leaves both lists alone but still loads it again.
    if (FTargetPage != current) {
        if (FBackPageList.isEmpty() || FBackPageList.last() != current)
            FBackPageList.append(current);
        FNextPageList.clear();
    }
    FIsBlockMoveProc = true;
    FRemarkLayer->HideLayer();
    TTextInputManager::StopInput();
    if (FIsTerminate || FPageWorker->Status() != WsNormal)
        return;
    // A jump while a transition runs stops it; its late end is dropped.
    const int run = ++FJumpRun;
    if (FPageView) {
        FPageView->Stop();
        FPageView->Clear();
    }
    TBrimPage *currentPage = CurrentPage();
    const TPreviewSkipLink link = FCurrentSkipLink ? *FCurrentSkipLink : TPreviewSkipLink();
    const bool sameOrientation = currentPage && currentPage->PageDocument() && APage->PageDocument() &&
                                 currentPage->PageDocument()->ScreenOrientation() ==
                                     APage->PageDocument()->ScreenOrientation();
    // A transition needs a link with an animation, a phone or tablet project, and two pages of the
    // same orientation. In other cases the new page is simply shown and its interactions start at
    // once.
    const bool transition = FCurrentSkipLink && IsMobileOrPad() && sameOrientation && link.Animate != AmNone;
    FIsDelayStartLoadInteractive = transition;
    FCurrentSkipLink.reset();
    if (transition) {
        if (!FPageView) {
            FPageView = new TPageView(this);
            FPageView->setObjectName(QStringLiteral("PreviewPageView"));
            FPageView->SetParentControl(this);
        }
        FPageView->OnPageSkiped = [this, run](QObject *) {
            if (run == FJumpRun)
                PageSkipped();
        };
        FPageView->SetVisible(true);
        FPageView->Clear();
        FPageView->SetBounds(ContentAbsoluteRect());
        FPageView->BringToFront();
        // The old page's picture has to be taken now, since LoadTarget replaces the page; the new
        // page's picture follows in the callback.
        FPageView->SetCurrentPageBmp(PageSnapshot(currentPage));
    } else if (FPageView) {
        FPageView->HideSelf();
    }
    QPointer<TBrimPreviewController> self(this);
    LoadTarget(APage, [self, run, transition, link] {
        if (!self || run != self->FJumpRun)
            return;
        self->CommonAfterLoad();
        self->ApplyRemarkFlags();
        if (!transition) {
            self->StartOnLoad();
            self->FIsBlockMoveProc = false;
            return;
        }
        if (self->FIsTerminate)
            return;
        // Measured again, because the new page may have another size or place than the one the
        // view was first laid over.
        self->FPageView->SetBounds(self->ContentAbsoluteRect());
        self->FPageView->BringToFront();
        self->FPageView->SetNextPageBmp(self->PageSnapshot(self->CurrentPage()));
        self->FPageView->Skip(link.Animate, link.AnimateDuration, link.AnimateAutoDelay);
    });
}

// Ends a transition: the page view goes away, the interactions that SkipPage held back start, and
// hover remarks work again. The delay flag is cleared so that a second call does not start them
// twice.
void TBrimPreviewController::PageSkipped()
{
    if (FPageView) {
        FPageView->HideSelf();
        FPageView->Clear();
    }
    if (FIsDelayStartLoadInteractive && !FIsTerminate)
        StartOnLoad();
    FIsDelayStartLoadInteractive = false;
    FIsBlockMoveProc = false;
}

// ---------------------------------------------------------------- text, remark, panel

void TBrimPreviewController::CopyAllText()
{
    if (!FPageWorker)
        return;
    const QString text = FPageWorker->GetComsText(true, false, QRectF());
    // A page without text leaves the clipboard as it was and shows no toast.
    if (text.isEmpty())
        return;
    QApplication::clipboard()->setText(text);
    ShowToast(MessageStrs[msgPreviewTextHasBeenCopied], CopiedToastDuration);
}

// Lays the select layer over the whole control; the copying itself happens in CopySelText when the
// layer reports a rectangle. While a selection runs, Stop and doNavigate do nothing.
void TBrimPreviewController::StartCopySelText()
{
    FSelectLayer->SetSize(Width(), Height());
    FSelectLayer->SetPosition(QPointF(0, 0));
    FSelectLayer->SetVisible(true);
    FSelectLayer->BringToFront();
    FRemarkLayer->BringToFront();
}

void TBrimPreviewController::CopySelText(const QRectF &AAbsoluteRect)
{
    if (!FPageWorker)
        return;
    const QString text = FPageWorker->GetComsText(false, false, AAbsoluteRect);
    if (text.isEmpty())
        return;
    QApplication::clipboard()->setText(text);
    ShowToast(MessageStrs[msgPreviewTextHasBeenCopied], CopiedToastDuration);
}

void TBrimPreviewController::TogglePageRemark()
{
    TPreviewData &o = GetAppOption()->Preview;
    // The option changes even when there is no remark panel, because page loads read it to decide
    // whether to show the remark.
    o.IsPreviewDisplayPageRemark = !o.IsPreviewDisplayPageRemark;
    if (!FPageRemark)
        return;
    if (o.IsPreviewDisplayPageRemark) {
        if (FPageWorker && FPageWorker->GetPageDocument())
            FPageRemark->SetText(FPageWorker->GetPageDocument()->Remark());
        FPageRemark->ShowPageRemark(true);
    } else {
        FPageRemark->HidePageRemark();
    }
}

void TBrimPreviewController::ToggleControllerPanel()
{
    if (!FLeftPanel)
        return;
    if (!FLeftPanel->isVisible()) {
        // Moved just outside the left edge before it slides in, as a hidden panel may have been
        // left at another x.
        FLeftPanel->move(-FLeftPanel->width(), 0);
        FLeftPanel->SetControllerPanelVisible(true);
    } else {
        FLeftPanel->SetControllerPanelVisible(false);
    }
}

// ---------------------------------------------------------------- highlight

bool TBrimPreviewController::IsHighlighting() const
{
    return FFadeAni && FFadeAni->Running();
}

// OnFinish is cleared before the stop, so that stopping cannot schedule another release. The
// animation is freed ahead of the flash object, which it holds as its target.
void TBrimPreviewController::FreeHighlight()
{
    if (FFadeAni) {
        FFadeAni->OnFinish = nullptr;
        FFadeAni->Stop(false);
    }
    FFadeAni.reset();
    FLinkFlash.reset();
}

// Flashes the link areas, fading from 0.5 to 0. The property name has to match the one that
// TPreviewLinkFlash answers to, or the fade would have no effect. A click during a running flash
// does not start it again.
void TBrimPreviewController::RunHighlight()
{
    if (!GetAppOption()->Preview.IsHintLinksWhenClick) {
        FreeHighlight();
        return;
    }
    if (!FFadeAni) {
        FLinkFlash = std::make_unique<TPreviewLinkFlash>(FPageWorker);
        FFadeAni = std::make_unique<TBrimFloatAni>();
        FFadeAni->SetTarget(FLinkFlash.get());
        FFadeAni->PropertyName = QStringLiteral("LinkAreaOpacity");
        FFadeAni->StartValue = 0.5;
        FFadeAni->StopValue = 0;
        FFadeAni->Duration = 0.8;
        QPointer<TBrimPreviewController> self(this);
        FFadeAni->OnFinish = [self](TBrimFloatAni *) {
            // Freed after the animation has returned from its end.
            if (self)
                AniClock().CallAfter(0, self, [self] {
                    // Tested again because a click between the end of the animation and this call
                    // may have started it anew; freeing it then would cut the new flash short.
                    if (self && self->FFadeAni && !self->FFadeAni->Running())
                        self->FreeHighlight();
                });
        };
    }
    if (!FFadeAni->Running())
        FFadeAni->Start();
}

// ---------------------------------------------------------------- hooks

void TBrimPreviewController::DoMouseDownHook(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                                             float X, float Y)
{
    Q_UNUSED(Button)
    Q_UNUSED(Shift)
    if (!FPageWorker || FIsTerminate || !FPageWorker->IsPreview()) {
        RemoveHooks();
        return;
    }
    QPointF scene;
    if (!ToViewPoint(Sender, X, Y, scene))
        return;
    const QPoint inView = FView->mapFromScene(scene);
    auto inside = [&inView, this](QWidget *w) {
        // The panels are children of the view, so the point is brought into the view's coordinates
        // before it is compared. Hidden panels do not count.
        return w && w->isVisible() && w->geometry().contains(FView->viewport()->mapTo(FView, inView));
    };
    // A click on the page while a text field has the focus stops here: the field is not robbed of
    // its focus and no flash starts.
    if (IsTextEditFocused() && !inside(FLeftPanel) && !inside(FNavigateBar) && !inside(FPageRemark))
        return;
    if (!inside(FPageRemark) && !inside(FLeftPanel))
        SetFocus();
    // With the hot areas shown all the time there is nothing to hint at.
    if (FLeftPanel && FLeftPanel->IsShowLinkHotArea())
        return;
    if (inside(FNavigateBar) || inside(FPageRemark) || inside(FLeftPanel))
        return;
    TBrimComponent *com = nullptr;
    if (FPageWorker->Content()) {
        const QPointF inContent = FPageWorker->Content()->AbsoluteToLocal(scene);
        com = FPageWorker->GetTopMostCom(float(inContent.x()), float(inContent.y()), true, false, false);
    }
    // The root group is the page itself, so a hit on it counts as a click beside the components.
    if (com && com->IsRootGroup())
        com = nullptr;
    const bool active = com && (com->HasSkipPageLink() || com->HasAvailableEntry() || com->HasExternalURL());
    // A flash answers only clicks that hit nothing to act on, to show the user where the links
    // are.
    if (!active)
        RunHighlight();
}

void TBrimPreviewController::DoMouseMoveHook(QObject *Sender, Qt::KeyboardModifiers Shift, float X, float Y)
{
    Q_UNUSED(Shift)
    if (!FPageWorker || FIsTerminate || !FPageWorker->IsPreview()) {
        RemoveHooks();
        return;
    }
    QPointF scene;
    if (!ToViewPoint(Sender, X, Y, scene))
        return;
    // Done before the tests for hover remarks, so the bar also appears while a page change blocks
    // them or when they are switched off.
    if (FNavigateBarOverPage && FView) {
        const QPoint pointer = FView->viewport()->mapTo(FView.data(), FView->mapFromScene(scene));
        UpdateNavigateBarShown(&pointer);
    }
    if (FIsBlockMoveProc || !FLeftPanel || !FLeftPanel->IsShowRemarkWithHover())
        return;
    const QPointF local = mapFromScene(scene);
    if (!ContentAbsoluteRect().contains(local)) {
        FRemarkLayer->HideLayer();
        return;
    }
    const QPointF inContent = FPageWorker->Content()->AbsoluteToLocal(scene);
    TBrimComponent *com = FPageWorker->GetTopMostCom(float(inContent.x()), float(inContent.y()), true, false, false);
    QString text;
    // Climbs from the component under the pointer towards the root, and the nearest remark wins: a
    // button without one, inside a group that has one, shows the group's. The root group's own
    // remark is left out.
    for (TBrimComponent *c = com; c && !c->IsRootGroup(); c = c->ParentGroup()) {
        if (!c->RemarkText().isEmpty()) {
            text = c->RemarkText();
            break;
        }
    }
    if (text.isEmpty()) {
        FRemarkLayer->HideLayer();
        return;
    }
    FRemarkLayer->BringToFront();
    FRemarkLayer->ShowLayer(text, float(local.x()), float(local.y()));
}

void TBrimPreviewController::DoKeyDownHook(QObject *Sender, int &Key, QChar &KeyChar, Qt::KeyboardModifiers Shift)
{
    Q_UNUSED(Sender)
    Q_UNUSED(Shift)
    if (!FPageWorker || FIsTerminate || !FPageWorker->IsPreview()) {
        RemoveHooks();
        return;
    }
    // Full screen is handled here only in app mode; in the editor the key is passed over. It comes
    // before the text focus test, so it works from within a field too.
    if (Key == Qt::Key_F11) {
        if (IsPreviewAppMode && FNavigateBar && OnFullScreenChange)
            OnFullScreenChange(!FNavigateBar->IsFullScreen());
        return;
    }
    const bool textFocus = IsTextEditFocused();
    // Letters act on the first key press only. FKeyPress then stays set until DoKeyUpHook, so a
    // second key-down before the release does not flip the panel again. A letter pressed while
    // another key is held is ignored as well.
    if (!textFocus && !FKeyPress) {
        const QChar c = KeyChar.toLower();
        if (c == QLatin1Char('w'))
            ToggleControllerPanel();
        else if (c == QLatin1Char('p'))
            TogglePageRemark();
        else if (c == QLatin1Char('c'))
            CopyAllText();
        FKeyPress = true;
    }
    if (textFocus || !FLeftPanel)
        return;
    // The panel's own controls (tree, boxes) keep their keys.
    QWidget *f = QApplication::focusWidget();
    if (f && FLeftPanel->isAncestorOf(f))
        return;
    // These keys do not look at FKeyPress, so each key-down that arrives takes a further step.
    switch (Key) {
    case Qt::Key_Home:
        doNavigate(stHome);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        doNavigate(stPlayback);
        break;
    case Qt::Key_Left:
        doNavigate(stBack);
        break;
    case Qt::Key_Right:
        doNavigate(stForward);
        break;
    default:
        break;
    }
}

void TBrimPreviewController::DoKeyUpHook(QObject *Sender, int &Key, QChar &KeyChar, Qt::KeyboardModifiers Shift)
{
    Q_UNUSED(Sender)
    Q_UNUSED(Key)
    Q_UNUSED(KeyChar)
    Q_UNUSED(Shift)
    FKeyPress = false;
}

// Both parts of the pair are the same object, once as QObject and once through its interface, so
// it must be deleted only once.
std::pair<QObject *, IBrimPreviewController *> CreateBrimPreviewController(QWidget *AOwner)
{
    auto *c = new TBrimPreviewController(AOwner);
    return {c, c};
}
