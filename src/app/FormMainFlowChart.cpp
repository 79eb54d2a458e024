// The main window's switch into the flowchart view and back.
#include "FormMain.h"
#include "assets/autofill/UAutoFitManager.h"

#include "editor/UBrimPageWorker.h"
#include "flowchart/UFlowChartPresenter.h"
#include "libs/vxlib/kit/UAppStatus.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UProjectManager.h"

#include <QPointer>

TFlowChartPresenter *TFrm_Main::FlowChartPresenter() const
{
    return static_cast<TFlowChartPresenter *>(FFlowChartPresenter.data());
}

void TFrm_Main::Act_ShowFlowChartExecute()
{
    if (!FProjectManager || !FProjectManager->Document() || FFlowChartPresenter)
        return;
    TAutoFitManager::I()->Hide();
    if (TBrimPageWorker *worker = ViewPageWorker())
        worker->SavePageComsData(true);
    auto *presenter = new TFlowChartPresenter(this, FProjectManager.get());
    FFlowChartPresenter = presenter;
    AppStatusManager()->SetAppStatus(TBrimAppStatus::asSuspend);
    // The status is the program's, not the window's: a view freed with its
    // window (or its project) must not leave every later window suspended.
    connect(presenter, &QObject::destroyed, [] { AppStatusManager()->RestoreAppStatus(TBrimAppStatus::asSuspend); });
    QPointer<TFrm_Main> self(this);
    presenter->OnCloseProc = [self] {
        if (self)
            AppStatusManager()->RestoreAppStatus(TBrimAppStatus::asSuspend);
    };
    presenter->OnDoubleClickPage = [self](TBrimPage *APage) {
        if (!self)
            return;
        AppStatusManager()->RestoreAppStatus(TBrimAppStatus::asSuspend);
        if (APage && self->FProjectManager && self->FProjectManager->Display())
            self->FProjectManager->Display()->OpenPage(APage);
    };
    presenter->LoadPages();
}
