// The main window's switch into the in-application preview and back.
#include "FormMain.h"
#include "assets/autofill/UAutoFitManager.h"
#include "assets/designplugin/UDesignPluginComponents.h"
#include "assets/designplugin/UDesignSystemPluginManager.h"

#include "UPreviewControllerIntf.h"
#include "dialogs/UAlert.h"
#include "editor/UBrimPageWorkContainer.h"
#include "editor/UBrimPageWorker.h"
#include "components/core/UBrimGroup.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxlib/kit/UAppStatus.h"
#include "options/UAppRuntimeOptions.h"
#include "options/UBrimLakeOptions.h"
#include "pbrimlake/export/UFunctionModules.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UProjectManager.h"
#include "properties/FrameInteractivePanel.h"
#include "properties/UBrimInteractiveStatePopupPanel.h"
#include "properties/UPropPanelContainer.h"
#include "resources/UBrimTypes.h"
#include "talvik/TalvikSystemUtils.h"

namespace {
// Switches the editor window into preview and back. StartPreview saves the page, makes a
// controller through the factory, sets its callbacks and starts it. The controller then calls back
// before the start, when the window records its state and hides its panels, and after the end,
// when that state is put back and the controller is freed after a delay. FCanStartPreview is false
// from the start until this is over, so previews can't overlap.
const QString kFreezedWorker = QStringLiteral("isFreezedWorker");
}

// Ends running interactions first. The runtime is asked again afterwards, and if something still
// runs the user is told and no preview starts.
void TFrm_Main::StartPreviewAfterInteractions()
{
    IBrimInteractionRuntime *runtime = InteractionRuntime();
    if (runtime) {
        runtime->TerminateAll();
        if (runtime->IsRunning()) {
            TAlert::Ok(MessageStrs[msgMainPreviewStartError]);
            return;
        }
    }
    StartPreview();
}

void TFrm_Main::StartPreview()
{
    if (!FCanStartPreview)
        return;
    TBrimPageWorker *worker = ViewPageWorker();
    if (!worker || !PreviewControllerFactory())
        return;
    TAutoFitManager::I()->Hide();
    HideLinkTargetIndicator();
    // Cleared before the work starts, so a second call returns at once. The failure branch below
    // and the delayed end of a preview set it again.
    FCanStartPreview = false;
    // Saving with true also ends every group edit.
    worker->SavePageComsData(true);
    if (worker->ActiveGroup())
        worker->ActiveGroup()->ClearSelection(true);
    // The order matters: a controller that has already been released is freed first, so that a
    // pointer still set at the next check means a live preview.
    if (FPreviewController && FPreviewController->IsReleased())
        FreePreviewController();
    if (FPreviewController)
        return; // a preview is running
    AppStatusManager()->SetAppStatus(TBrimAppStatus::asPreview);
    TBrimPropStateManager::I()->Close();
    SetStatusBarExpanded(false);
    if (!IsPreviewAppMode && FProjectManager && FProjectManager->Document() && worker->CurrentPage())
        FProjectManager->Document()->SetLastOpenPage(worker->CurrentPage());

    auto [object, controller] = PreviewControllerFactory()(this);
    // Undoes the status, status bar and start flag set above; otherwise a failed factory would
    // leave the window in preview status and refuse further attempts.
    if (!object || !controller) {
        AppStatusManager()->RestoreAppStatus(TBrimAppStatus::asPreview);
        SetStatusBarExpanded(true);
        FCanStartPreview = true;
        return;
    }
    FPreviewControllerObject = object;
    FPreviewController = controller;
    QPointer<TFrm_Main> self(this);
    controller->OnFullScreenChange = [self](bool AFull) {
        // The action is triggered only when the two states differ, so a report that matches the
        // window's state doesn't toggle it back.
        if (self && AFull != self->FIsFullScreen)
            self->Action(QStringLiteral("Act_FullScreen"))->trigger();
    };
    SetClipControlPointsVisible(false);
    controller->SetPageWorkContainer(PageWorkContainer());
    controller->SetPageWorker(worker);
    controller->SetProjectManager(FProjectManager.get());
    controller->OnStartPreviewBefore = [self] {
        if (self)
            self->OnPreviewControllerStartBefore();
    };
    controller->OnEndPreviewAfter = [self] {
        if (self)
            self->OnPreviewControllerEndAfter();
    };
    controller->OnControllerPositionChange = [self](float X) {
        if (self)
            self->OnPreviewControllerPositionChange(X);
    };
    TAppRuntimeOptions::SetProperties(kFreezedWorker, true);
    controller->Start(1000);
    if (IsPreviewAppMode) {
        controller->ContinueAndShow();
    } else {
        // A guarded copy for the delayed call: if the controller object is deleted before the
        // timer fires, ContinueAndShow isn't called.
        QPointer<QObject> object2 = FPreviewControllerObject;
        CallByTimeOut(1000, [self, object2] {
            if (self && object2 && self->FPreviewController)
                self->FPreviewController->ContinueAndShow();
        }, this);
    }
}

void TFrm_Main::StopPreview()
{
    if (FPreviewController && FPreviewController->IsStarted())
        FPreviewController->Stop();
}

// Records full screen, guides and ruler before changing them, because OnPreviewControllerEndAfter
// restores from this record. The panel layout is likewise remembered before ChangePreviewLayout
// hides the panels.
void TFrm_Main::OnPreviewControllerStartBefore()
{
    if (TBrimPageWorkContainer *c = PageWorkContainer())
        FPreviewStattusData = {FIsFullScreen, c->IsShowGuideLines(), c->IsShowRuler()};
    else
        FPreviewStattusData = {FIsFullScreen, false, false};
    if (!IsPreviewAppMode && !FIsFullScreen)
        Action(QStringLiteral("Act_FullScreen"))->trigger();
    if (FPreviewController)
        FPreviewController->ShowFullScreenNotice();
    RememberPanelLayout();
    TDesignSystemPluginManager::I().Preview(true);
    if (TBrimPageWorkContainer *c = PageWorkContainer()) {
        if (c->IsShowGuideLines())
            SetShowGuideLines(false);
        c->SetIsShowRuler(false);
    }
    ChangePreviewLayout(true);
}

// Hides the editing panels and clips the page content, or reverses this. The preview status is
// restored only on the way back, as the entering branch returns early.
void TFrm_Main::ChangePreviewLayout(bool IsPreview)
{
    TBrimPageWorker *worker = ViewPageWorker();
    ScrollClipPreviewChanged(IsPreview);
    if (IsPreview) {
        for (QWidget *w : {Rect_LeftPanel, Lay_RightPanel, static_cast<QWidget *>(Splitter_Left),
                           static_cast<QWidget *>(Splitter_Right), Rect_Toolbar})
            w->hide();
        // The phone's preview panel and the interaction editor would stay over the preview.
        FunctionModules()->StopMobilePreview();
        if (FPropPanelContainer)
            FPropPanelContainer->InteractivePanel()->Clear();
        if (worker && worker->Content())
            worker->Content()->SetClipChildren(true);
        return;
    }
    if (!IsPreviewAppMode) {
        Rect_LeftPanel->setVisible(GetAppOption()->IsLeftPanelVisible);
        Lay_RightPanel->setVisible(GetAppOption()->IsRightPanelVisible);
        Splitter_Left->show();
        Splitter_Right->show();
        Rect_Toolbar->show();
        SetClipControlPointsVisible(true);
        if (worker && worker->Content())
            worker->Content()->SetClipChildren(false);
    }
    AppStatusManager()->RestoreAppStatus(TBrimAppStatus::asPreview);
}

// Restores the window after a preview; in preview-only mode it closes the window instead. The
// remembered panel visibility is applied after ChangePreviewLayout, so it overrides the values
// taken from the options.
void TFrm_Main::OnPreviewControllerEndAfter()
{
    ChangePreviewLayout(false);
    TDesignSystemPluginManager::I().Preview(false);
    if (IsPreviewAppMode) {
        close();
        return;
    }
    Rect_LeftPanel->setVisible(FPanelLayRec.LeftVisible);
    Lay_RightPanel->setVisible(FPanelLayRec.RightVisible);
    SetStatusBarExpanded(true);
    if (FPropPanelContainer && ViewPageWorker() && ViewPageWorker()->ActiveGroup() &&
        ViewPageWorker()->ActiveGroup()->SelItems().isEmpty())
        UpdatePagePropertyPanel();
    // Leaves full screen only if the preview entered it: a window that was full screen before
    // stays so.
    if (!FPreviewStattusData.FullScreen && FIsFullScreen)
        Action(QStringLiteral("Act_FullScreen"))->trigger();
    if (TBrimPageWorkContainer *c = PageWorkContainer()) {
        c->SetIsShowRuler(FPreviewStattusData.ShowRule);
        if (FPreviewStattusData.ShowGuide && !c->IsShowGuideLines())
            SetShowGuideLines(true);
    }
    TAppRuntimeOptions::SetProperties(kFreezedWorker, false);
    QPointer<TFrm_Main> self(this);
    // The controller makes this call itself, so deleting it here would destroy it while its
    // callback still runs. It is freed after a delay of 10, and starting is allowed after a
    // further 1500.
    CallByTimeOut(10, [self] {
        if (!self)
            return;
        self->FreePreviewController();
        CallByTimeOut(1500, [self] {
            if (self)
                self->FCanStartPreview = true;
        }, self);
    }, this);
}

void TFrm_Main::FreePreviewController()
{
    // Cleared before the delete, so code that runs during the destruction sees no controller.
    FPreviewController = nullptr;
    if (FPreviewControllerObject)
        delete FPreviewControllerObject.data();
    FPreviewControllerObject = nullptr;
}

// Uses the size of the offset whatever its sign: -240 gives a left padding of 240, and the other
// three sides keep their values.
void TFrm_Main::OnPreviewControllerPositionChange(float X)
{
    if (TBrimPageWorkContainer *c = PageWorkContainer()) {
        QMarginsF p = c->Padding();
        p.setLeft(std::abs(X));
        c->SetPadding(p);
    }
}
