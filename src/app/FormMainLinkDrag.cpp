// The main window's side of dragging link points: the link-drag manager is
// made once, follows the selection, the open project and the panels, and
// shows where a hovered link leads.
#include "FormMain.h"
#include "UPreviewControllerIntf.h"
#include "dialogs/UAlert.h"
#include "interactions/UBrimLinksData.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimDocument.h"
#include "platform/ShellLauncher.h"

#include "components/basic/UBrimPopupPanel.h"
#include "components/core/UBrimComBase.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UBrimPageWorkContainer.h"
#include "editor/tools/UBrimLinkDragManager.h"
#include "editor/tools/UBrimLinks.h"
#include "editor/UUndo.h"
#include "properties/FormInteractionSet.h"
#include "properties/FrameInteractivePanel.h"
#include "properties/UPageLinkPanel.h"
#include "properties/UPropPanelContainer.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxlib/kit/UAppStatus.h"
#include "navigation/FrameOutlineTreeView.h"
#include "navigation/UBrimTreeView.h"
#include "navigation/ULinkDragNavigationHost.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/pages/UProjectManager.h"
#include "talvik/TalvikLogger.h"

#include <QPointer>
#include <QTimer>

// Creates the link-drag host and manager, feeds them the selected component, page worker, project
// and side panels, and routes link events to the editor or the preview. HookLinkDragManager
// refreshes the panels before it hooks the buttons, then sets the callbacks through which property
// changes, interactive targets, hovers and the start and end of a drag come back to the window.
// WirePageLinkHandlers works per page root: entering a link shows the indicator, leaving hides it,
// and a triggered link moves the preview. While the manager is null, the methods that use it skip
// that work.
void TFrm_Main::CreateLinkDragManager()
{
    FLinkDragHost = std::make_shared<TLinkDragNavigationHost>(this);
    FLinkDragManager = std::make_shared<TBrimLinkDragManager>();
    // The manager receives a bare pointer, so the host member has to stay alive for as long as the
    // manager may use it.
    FLinkDragManager->SetHost(FLinkDragHost.get());
    FLinkDragManager->SetProjectPanelVisible(Rect_LeftPanel && !Rect_LeftPanel->isHidden());
    if (TBrimPageWorkContainer *container = PageWorkContainer())
        container->OnScrollPosValueChange = [this](QObject *) { OnWorkContainerScrollPosChange(); };
    if (auto *b = qobject_cast<TVXSpeedButton *>(Control(QStringLiteral("Btn_ShowComLinksFlag"))))
        b->OnCheckChanged = [this](QObject *) { Btn_ShowComLinksFlagCheckChanged(); };
}

// Copies the button's state into both option flags and the page worker, so that one click switches
// link marks and interactive-target marks together.
void TFrm_Main::Btn_ShowComLinksFlagCheckChanged()
{
    auto *b = qobject_cast<TVXSpeedButton *>(Control(QStringLiteral("Btn_ShowComLinksFlag")));
    if (!b)
        return;
    const bool on = b->IsChecked();
    GetAppOption()->Worker.IsShowComLinkFlag = on;
    GetAppOption()->Worker.IsShowComInteractiveTargetFlag = on;
    if (FPageWorker)
        FPageWorker->SetIsShowComLinkFlag(on);
    // Switching off also removes an indicator that is already showing; switching on shows nothing
    // until a link is next entered.
    if (!on)
        HideLinkTargetIndicator();
}

// Drops only the window's reference to the manager. Afterwards HideLinkTargetIndicator,
// OnComLinkEnter and HookLinkDragManager find a null pointer and return without doing anything.
void TFrm_Main::FreeLinkDragManager()
{
    try {
        FLinkDragManager.reset();
    } catch (const std::exception &e) {
        TLogger::GetInstance()->Info(QStringLiteral("FreeLinkDragManager ") + QString::fromUtf8(e.what()));
    }
}

// Hands the host and the manager the current panels, project and worker again. It runs before each
// hook and each link enter, because pointers kept from an earlier project would no longer fit.
// Without a project the tree is set to null rather than left at its old value.
void TFrm_Main::UpdateLinkDragHostPanels()
{
    if (!FLinkDragHost)
        return;
    // The tree and the outline come and go with the project.
    IProjectDisplay *display = FProjectManager ? FProjectManager->Display() : nullptr;
    FLinkDragHost->SetProjectTree(display ? dynamic_cast<TBrimTreeView *>(display->GetControl()) : nullptr);
    FLinkDragHost->SetOutline(CurrentOutlineTreeView());
    if (FLinkDragManager) {
        FLinkDragManager->SetProjectManager(FProjectManager.get());
        FLinkDragManager->SetPageWorker(FPageWorker);
        FLinkDragManager->SetProjectPanelVisible(Rect_LeftPanel && !Rect_LeftPanel->isHidden());
    }
}

// Needs both the manager and a page worker, otherwise nothing is hooked. It may run again for each
// new selection: the callbacks below are simply assigned anew.
void TFrm_Main::HookLinkDragManager(TBrimComponent *ASelCom)
{
    TBrimLinkDragManager *m = FLinkDragManager.get();
    if (!m || !FPageWorker)
        return;
    UpdateLinkDragHostPanels();
    const QList<TBrimLinkDragButtonBar *> bars = FPageWorker->LinkDragButtonbarList();
    // The list is a local passed by address, so it exists only until this method returns.
    m->HookButtonBar(ASelCom, &bars);
    // Unmade, the list has no rows; they hook themselves when made.
    if (FPropPanelContainer && FPropPanelContainer->ArePartsBuilt())
        m->HookButtons(ASelCom, FPropPanelContainer->LinkListBox()->LinkDragButtons());
    // The argument order changes on the way to SetComsPropValue: the selection flag moves ahead of
    // the undo value, and the property value goes last. The shared pointer parameter keeps the
    // undo value alive during the call, where only its bare pointer is passed on.
    m->OnLinkPropertyChange = [this](const QList<TBrimComponent *> &AComs, const QString &APropName,
                                     const QVariant &AValue, int, bool, TBrimComState *AState,
                                     std::shared_ptr<IUndoValue> AUndoValue, bool AIsUpdateSelection) {
        SetComsPropValue(AComs, APropName, AIsUpdateSelection, AUndoValue.get(), AState, AValue);
    };
    m->OnInteractiveTargetSelect = [this](QObject *Sender, TBrimComponent *ASource, TInteractiveEntry *AEntry,
                                          const QString &ATargetID, const QString &AParam, const QVariant &AValue) {
        OnInteractiveTargetSelect(Sender, ASource, AEntry, ATargetID, AParam, AValue);
    };
    m->OnLinkPointHover = [this](TBrimLinkDragButton *AButton, bool AShow) { ShowLinkPointTargetThumb(AButton, AShow); };
    m->OnLinkDragManagerStart = [this](QObject *) { OnLinkDragManagerStart(); };
    m->OnLinkDragManagerEnd = [this](QObject *) { OnLinkDragManagerEnd(); };
}

// Shows a picture of the page that a link point leads to, or hides it when the pointer leaves the
// point. A button without a valid link to a page in the open document shows nothing new.
void TFrm_Main::ShowLinkPointTargetThumb(TBrimLinkDragButton *AButton, bool AShow)
{
    TBrimLinkTargetPageThumbPanel *panel = FPageWorker ? FPageWorker->LinkTargetPageThumbPanel() : nullptr;
    if (!panel)
        return;
    if (!AShow) {
        // Moving from the point onto the picture keeps it, so that it can be clicked.
        QPointer<TBrimPageWorker> worker(FPageWorker);
        // A zero timer waits until the event loop has dealt with the current event, so IsMouseOver
        // is asked after the pointer has had a chance to reach the picture. The guarded worker
        // pointer covers a worker destroyed in between, and the window as context cancels the call
        // if the window goes.
        QTimer::singleShot(0, this, [worker] {
            if (worker && worker->LinkTargetPageThumbPanel() && !worker->LinkTargetPageThumbPanel()->IsMouseOver())
                worker->HideLinkTargetPagePanel();
        });
        return;
    }
    TBrimLink *link = AButton ? AButton->Link() : nullptr;
    TBrimDocument *doc = FProjectManager ? FProjectManager->Document() : nullptr;
    // One null page stands for several cases: no button or link, an invalid link, no document, or
    // an ID the document doesn't know.
    TBrimPage *page = link && link->IsValidLink() && doc ? doc->FindPageByID(link->TargetPageID()) : nullptr;
    if (!page)
        return;
    // Right of the point, its top at the point's top.
    const QPointF at = FPageWorker->AbsoluteToLocal(AButton->LocalToAbsolute(QPointF(AButton->Width(), 0)));
    panel->OnSkip = [this](QObject *, const QString &AComID, const QString &ATargetPageID) {
        OnPageWorkerSkipToTargetPage(AComID, ATargetPageID);
    };
    // The worker needs no check here, since the panel could only come from a worker that exists.
    // The skip handler is set first, so a click on the picture finds it in place.
    FPageWorker->ShowLinkTargetPageThumbPanel(page, at);
}

// Pairs with OnLinkDragManagerEnd, which restores the status suspended here and allows the page
// node to be brought into view again.
void TFrm_Main::OnLinkDragManagerStart()
{
    AppStatusManager()->SetAppStatus(TBrimAppStatus::asSuspend);
    FCurrentPageNodeEnsureInViewAllowed = false;
    if (FPageWorker)
        FPageWorker->HideLinkTargetPagePanel();
    if (FLinkDragManager) {
        // The left panel may have been shown or hidden since the last hook, so its state is read
        // again before the start position is updated.
        FLinkDragManager->SetProjectPanelVisible(Rect_LeftPanel && !Rect_LeftPanel->isHidden());
        FLinkDragManager->UpdateStartPos();
    }
}

void TFrm_Main::OnLinkDragManagerEnd()
{
    FCurrentPageNodeEnsureInViewAllowed = true;
    AppStatusManager()->RestoreAppStatus(TBrimAppStatus::asSuspend);
    // The drop may have recorded a step: Undo is offered at once.
    FMousePress = false;
    RequestActionUpdate();
}

// Lets the selector apply the chosen target to the entry, then records the change for undo and
// shows it in the interaction panel. If the selector returns false, only the focus call at the end
// takes effect.
void TFrm_Main::OnInteractiveTargetSelect(QObject *Sender, TBrimComponent *ASourceCom, TInteractiveEntry *AEntry,
                                          const QString &ANewTargetID, const QString &AParamName,
                                          const QVariant &AValue)
{
    Q_UNUSED(Sender)
    if (!FPageWorker || !ASourceCom || !AEntry)
        return;
    TInteractiveData before;
    // The old data has to be copied before Done gets the entry; copied later, the undo command
    // could hold the new state as the old one.
    AEntry->Data.AssignTo(&before);
    TInteractiveTargetComSelector selector;
    selector.PageWorker = FPageWorker;
    TInteractiveRecord rec;
    if (selector.Done(ASourceCom, AEntry, rec, AValue, AParamName, ANewTargetID)) {
        ASourceCom->InputState().LastInteractiveRec = rec;
        if (FPageWorker->CurrentPage())
            FPageWorker->CurrentPage()->SetIsModified(true);
        auto *cmd = new TInteractiveCmd(ASourceCom, &before, AEntry);
        // An exception from AddCommand stops here: the command is deleted, and the panel and the
        // component are still updated.
        try {
            FPageWorker->UndoManager()->AddCommand(cmd);
        } catch (...) {
            delete cmd;
        }
        if (FPropPanelContainer) {
            FPropPanelContainer->TabChosen(PtInteraction);
            FPropPanelContainer->InteractivePanel()->Update(ASourceCom, rec, true);
        }
        ASourceCom->update();
    }
    FPageWorker->FocusSelFrameIfVisible();
}

void TFrm_Main::HideLinkTargetIndicator()
{
    if (FLinkDragManager)
        FLinkDragManager->HideLinkTargetIndicator();
}

// The handlers hold a guarded pointer to the window, so a component that fires after the window is
// destroyed calls nothing.
void TFrm_Main::WirePageLinkHandlers(TBrimRootGroup *ARoot)
{
    if (!ARoot)
        return;
    // One set for the whole page: a component makes its input state only
    // when it first needs one.
    QPointer<TFrm_Main> self(this);
    TBrimComLinkHandlers &h = ARoot->LinkHandlers;
    h.OnComLinkEnter = [self](TBrimComponent *ASender, const TTriggerRecord &ATrigger) {
        if (self)
            self->OnComLinkEnter(ASender, ATrigger);
    };
    h.OnComLinkLeave = [self](TBrimComponent *, const TTriggerRecord &) {
        if (self)
            self->OnComLinkLeave();
    };
    h.OnTriggerLinkEvent = [self](TBrimComponent *ASender, TBrimLink *ALink) {
        if (self)
            self->OnComTriggerLink(ASender, ALink);
    };
    h.OnTriggerExternalLinkEvent = [self](TBrimComponent *ASender) {
        if (self)
            self->OnComExternalLink(ASender);
    };
}

// Acts on popup panels alone; any other component, or null, fails the cast and is left as it is.
void TFrm_Main::HookComLinkEvents(TBrimComponent *ACom)
{
    auto *popup = dynamic_cast<TBrimPopupPanelBase *>(ACom);
    if (!popup)
        return;
    QPointer<TFrm_Main> self(this);
    popup->OnInteractiveParamChanged = [self](TBrimComponent *ASender, const QString &ACommandName,
                                              const QString &AParamName, const QVariant &AValue) {
        if (self && self->FPageWorker)
            self->FPageWorker->UpdateComInteractiveCmdParam(ASender, ACommandName, AParamName, AValue);
    };
}

// Follows a link only in preview and with a controller present, so the same trigger does nothing
// while editing.
void TFrm_Main::OnComTriggerLink(TBrimComponent *ACom, TBrimLink *ALink)
{
    if (!ALink || !FPageWorker || !FPageWorker->IsPreview() || !FPreviewController)
        return;
    // Going back is decided before the page lookup, because it depends on the controller and not
    // on a page of the document.
    if (ALink->TargetPageID() == LinkTargetBack) {
        FPreviewController->GoBack();
        return;
    }
    TBrimDocument *doc = FProjectManager ? FProjectManager->Document() : nullptr;
    // A link to a page that is gone is reported, and the component is then told to empty its links
    // to that ID.
    if (!doc || !doc->FindPageByID(ALink->TargetPageID())) {
        TAlert::Ok(MessageStrs[msgPreviewPageNotExist]);
        if (ACom)
            ACom->EmptyLink(ALink->TargetPageID());
        return;
    }
    // The list's animation is the one to play; the link takes it first.
    if (const TBrimLinks *links = ACom ? ACom->LinkList() : nullptr; links && links->Items.IndexOf(ALink) >= 0) {
        // Only a link found in the component's own list takes the list's animation; any other
        // keeps its own. The copy must come before SkipPage, which is given the link itself.
        ALink->Animate = links->Animate();
        ALink->AnimateDuration = links->AnimateDuration();
    }
    FPreviewController->SkipPage(ALink);
}

// Shows the indicator only when no measuring is under way and the project's property panel is
// current and visible.
void TFrm_Main::OnComLinkEnter(TBrimComponent *ASourceCom, const TTriggerRecord &ATrigger)
{
    // Ctrl measuring keeps the arrows away.
    if (!FLinkDragManager || IsMeasureUnderWay())
        return;
    UpdateLinkDragHostPanels();
    // The arrows belong to the panel that shows the project's properties.
    if (FCurrentFuncPanelType != fpProject || !Lay_RightPanel || Lay_RightPanel->isHidden())
        return;
    FLinkDragManager->ShowLinkTargetIndicator(ASourceCom, ATrigger, true, true);
}

void TFrm_Main::OnComLinkLeave()
{
    HideLinkTargetIndicator();
}

void TFrm_Main::OnWorkContainerScrollPosChange()
{
    HideLinkTargetIndicator();
}
