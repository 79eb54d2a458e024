// The main window's answers to the project's events: saving, clearing,
// loading or reloading the page in the editor as pages change, are saved,
// renamed or removed and as the project is saved or reloaded; the scroll-clip
// area and orientation handlers and a few small action handlers beside them.
#include "FormMain.h"
#include "team/sync/UProjectEnterpriseHelper.h"
#include "assets/autofill/UAutoFitManager.h"
#include "cloud/UPersonalCloudManager.h"
#include "pbrimlake/export/UFunctionModules.h"

#include "UMultiInstanceService.h"
#include "UOutlinePanel.h"
#include "UWorkArea.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "dialogs/UAlert.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UBrimPageWorkContainer.h"
#include "editor/UBrimSelectFrame.h"
#include "editor/UBrimShellFrame.h"
#include "editor/UUndo.h"
#include "editor/tools/UBrimScrollClip.h"
#include "libs/vxlib/kit/UAppStatus.h"
#include "mindmap/PresenterMindMap.h"
#include "mindmap/ViewMindMap.h"
#include "navigation/FrameProjectPanel.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimPageDocument.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectMessages.h"
#include "resources/UGlobalTypes.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikLogger.h"

#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <cmath>

namespace {

TBrimPage *AsPage(TBrimAbstractPage *APage) { return dynamic_cast<TBrimPage *>(APage); }

} // namespace

void TFrm_Main::DoProjectPageChangeEvent(TBrimAbstractPage *APage, TPageChangeMode AMode)
{
    if (!APage || !FPageWorker)
        return;
    StopWorkerDragging();
    if (TBrimRootGroup *root = FPageWorker->RootGroup())
        root->SelNone(true);
    TBrimPage *page = AsPage(APage);
    const bool current = page && page == FPageWorker->CurrentPage();
    TBrimPageWorkContainer *container = PageWorkContainerOf(FPageWorkView);
    switch (AMode) {
    case PmOnlySave:
        if (current) {
            FPageWorker->SavePageComsData(false);
            if (container)
                FormMainHelper::SaveGuideLines(container, page->PageDocument());
        }
        break;
    case PmRemove:
        // The page goes to the bin with a picture of what it showed last.
        if (current)
            DoProjectBuildPageThumbEvent();
        if (current)
            FPageWorker->SavePageComsData(false);
        FormMainHelper::ClearLinksToPage(FPageWorker, APage->ID());
        FPageWorker->Repaint();
        if (current)
            FPageWorker->Clear(false, false);
        break;
    case PmRename:
        UpdatePageStatus(true, false);
        break;
    case PmReload:
        if (!FPageWorker->IsPreview())
            FPageWorker->Reload();
        break;
    case PmNone:
        if (current)
            break;
        if (!FPageWorker->IsPreview() && page) {
            // Only emptied: the page load below builds the new rows.
            if (!IsPreviewAppMode)
                OutlinePanelClear(FOutlineTree);
            FPageWorker->LoadPage(page, false, true);
        }
        if (FMainProjectPanel)
            FMainProjectPanel->OnPageChange(APage);
        FPageWorker->FocusSelFrameIfVisible();
        break;
    }
}

bool TFrm_Main::DoProjectBeforeSaveAs(const QString &AFileName)
{
    if (FProjectManager && AFileName.compare(FProjectManager->FileName(), Qt::CaseInsensitive) == 0)
        return true;
    TMultiInstanceManager *instances = MultiInstanceManager();
    if (instances && instances->IsProjectOpened(AFileName)) {
        TAlert::Ok(FormatMsg(MessageStrs[msgProjectIsOpenedError], {QFileInfo(AFileName).completeBaseName()}));
        return false;
    }
    return true;
}

void TFrm_Main::DoProjectAfterSaveAs(const QString &AOldFileName)
{
    const QString newName = FProjectManager ? FProjectManager->FileName() : QString();
    if (TMultiInstanceManager *m = MultiInstanceManager()) {
        if (!AOldFileName.isEmpty())
            m->SetCloseProject(AOldFileName);
        m->SetOpenProject(newName);
    }
    GetAppOption()->OpenProjectFilename = newName;
    GetAppOption()->Save();
    UpdateCaption();
}

void TFrm_Main::DoProjectMasterMouseEvent(void *, TMasterMouseEvent AEvent)
{
    switch (AEvent) {
    case evtMouseDown:
        // The master list arms its own drag onto the page; the page only
        // needs its drop layer.
        if (FPageWorker)
            FPageWorker->ShowTopLayer();
        break;
    case evtMouseUp:
        break;
    default:
        throw ETalvikError(QStringLiteral("Unknown master mouse event."));
    }
}

void TFrm_Main::DoProjectCreateMasterEvent(TBrimMasterPage *AMaster)
{
    if (!AMaster || !FPageWorker)
        return;
    const QPointF corner = MasterPlacementCorner();
    AddMasterInstance(AMaster->ID(), corner);
}

QPointF TFrm_Main::MasterPlacementCorner() const
{
    // 24 pixels inside the visible corner of the scrolled page.
    QPointF result(24, 24);
    if (!FPageWorker || !FPageWorker->ScrollArea())
        return result;
    const QPointF pos = FPageWorker->ScrollArea()->PosValue();
    const TBounds pad = FPageWorker->ShellFramePadding();
    if (pos.x() > 0 || std::isnan(pos.x()))
        result.setX(std::nearbyint(pos.x() - pad.Left) + 24);
    if (pos.y() > 0 || std::isnan(pos.y()))
        result.setY(std::nearbyint(pos.y() - pad.Top) + 24);
    return result;
}

void TFrm_Main::DoProjectSaveEvent(TProjectSaveEvent AEvent, TProjectSaveStorageType ASaveType)
{
    switch (AEvent) {
    case evtBeforeSave: {
        if (FPageWorker) {
            bool endGroupEdit = false;
            switch (ASaveType) {
            case sstNormal:
            case sstProjectUpgrade: endGroupEdit = false; break;
            case sstCloseProject: endGroupEdit = true; break;
            default: throw ETalvikError(QStringLiteral("Unknown save type."));
            }
            FPageWorker->SavePageComsData(endGroupEdit);
            if (TBrimPageWorkContainer *container = PageWorkContainerOf(FPageWorkView))
                if (TBrimPage *page = FPageWorker->CurrentPage())
                    FormMainHelper::SaveGuideLines(container, page->PageDocument());
        }
        UpdatePageStatus(true, true);
        break;
    }
    case evtAfterSave:
        UpdatePageStatus(true, false);
        UpdateCaption();
        if (FProjectManager && !FProjectManager->CanSave() && FPageWorker && FPageWorker->UndoManager())
            FPageWorker->UndoManager()->SetProjectSaveState();
        // A running mobile preview serves the saved state at once.
        FunctionModules()->UpdateMobilePreviewStatus();
        break;
    }
}

void TFrm_Main::DoProjectBuildPageThumbEvent()
{
    if (!FPageWorker || !FPageWorker->CurrentPage())
        return;
    TBrimPage *page = FPageWorker->CurrentPage();
    if (!page->IsNeedMakeThumb())
        return;
    const TBrimPlatform platform = FPageWorker->ProjectParams().BrimPlatform;
    const bool empty = !FPageWorker->RootGroup() || FPageWorker->RootGroup()->Items().isEmpty();
    if (empty && platform != MtMobile && platform != MtPad && platform != MtDesktop) {
        page->SetThumb(QImage());
        return;
    }
    TLogger::GetInstance()->Debug(QStringLiteral("make page : ") + page->Title() + QStringLiteral(" thumb."));
    FPageWorker->SavePageComsData(false);
    try {
        page->SetThumb(FPageWorker->CreatePageThumb());
    } catch (const std::exception &) {
        page->SetThumb(QImage());
    }
}

void TFrm_Main::DoProjectModifiedChangeEvent()
{
    if (!FProjectManager)
        return;
    UpdateCaption();
    // A running mobile preview offers to serve the changed project; once it
    // is saved, the save has served it already.
    if (FProjectManager->CanSave())
        FunctionModules()->RefreshMobilePreview();
    // Only personal projects live in the personal cloud; a team project has
    // its own sync state.
    if (FCloudSyncManager && FProjectManager->CanSave() && !FProjectManager->IsTeamProject())
        FCloudSyncManager->MarkProjectStateToChange();
    // Save follows the modified state, whichever panel made the change.
    RequestActionUpdate();
}

void TFrm_Main::DoProjectCloseEvent()
{
    // A mind map open over a closing project goes unapplied: its nodes point into that project.
    if (FMindMapPresenter)
        CloseMindMap(false, QString());
    // A build of the outline still queued from the closed project does nothing.
    OutlinePanelProjectClosed(FOutlineTree);
    if (!FPageWorker)
        return;
    // The manager that announces the close is still running: the window lets
    // go of it only after it has returned.
    QPointer<TFrm_Main> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->CloseProject(false);
    });
}

void TFrm_Main::DoProjectReloadEvent(TProjectReloadEvent AEvent)
{
    switch (AEvent) {
    case evtBeforeReload:
        AppStatusManager()->SetAppStatus(TBrimAppStatus::asSuspend);
        if (FPageWorker)
            FPageWorker->Clear(false, false);
        break;
    case evtAfterReload:
        AppStatusManager()->RestoreAppStatus(TBrimAppStatus::asSuspend);
        // The reopened project brings a tree and a bin of its own: they take
        // the places of the old ones.
        if (FProjectManager && FProjectManager->Display()) {
            AdoptProjectControls();
            BindProjectTree();
            FMainProjectPanel->AfterProjectReload();
        }
        UpdateSyncActions();
        UpdateCaption();
        if (FProjectManager)
            FProjectManager->CloseProc = nullptr;
        // A project reopened outside a sync (a restored backup) is checked
        // again; a sync sets the state itself.
        if (FProjectManager && CurrentProjectType == ptTeamProject && FProjectManager->SyncOperationState() != psoSync)
            TProjectHelper(FProjectManager.get()).EnterpriseCheckProjectSyncState();
        break;
    default:
        throw ETalvikError(QStringLiteral("Unknown reload event."));
    }
}

void TFrm_Main::DoProjectClearCurrentPageEvent()
{
    if (FPageWorker)
        FPageWorker->Clear(false, false);
}

void TFrm_Main::DoProjectCreateImagePageEvent(TBrimAbstractPage *, const QString &AURL)
{
    if (!FPageWorker || !FPageWorker->ActiveGroup())
        return;
    TBrimGroup *group = FPageWorker->ActiveGroup();
    TUndoManager *undo = FPageWorker->UndoManager();
    const bool wasRecording = undo && undo->Enable();
    if (undo)
        undo->SetEnable(false);
    struct TRestore
    {
        TUndoManager *Undo;
        bool Was;
        ~TRestore()
        {
            if (Undo)
                Undo->SetEnable(Was);
        }
    } restore{undo, wasRecording};
    TBrimComponent *image = group->CreateNewCom(QStringLiteral("Image"), QPointF(0, 0), false, QString());
    if (!image)
        return;
    image->setProperty("URL", AURL);
    image->setProperty("AutoSize", true);
    image->setProperty("AutoSize", false);
    image->SetWidth(group->Width());
    if (image->Height() > FPageWorker->ProjectParams().FDefaultPageSize.height())
        FPageWorker->SetContentSize(QSizeF(group->Width(), image->Height()), false);
    image->SetPosition(QPointF(0, 0));
}

void TFrm_Main::DoPageSelectedChange(const QList<TBrimAbstractNode *> &ANodes)
{
    if (FMainProjectPanel)
        FMainProjectPanel->OnPageSelectedChange(ANodes);
    RequestActionUpdate();
}

// ---------------------------------------------------------------- clip area and orientation

void TFrm_Main::OnClipAreaRectChanged(QObject *, int, const QRectF &, const QRectF &NewRect)
{
    // Stored only while the manager is enabled and when it differs.
    StoreClipArea(NewRect);
}

void TFrm_Main::OnClipCtrlPointPressDown(QObject *)
{
    if (FPageWorker && FPageWorker->ActiveGroup())
        FPageWorker->ActiveGroup()->SelNone(true);
}

void TFrm_Main::OnPageOrientationChanged(QObject *, bool)
{
    if (!FPageWorker || !FPageWorker->CurrentPage())
        return;
    if (ScrollClipManager())
        ScrollClipManager()->Reset();
    const QSizeF size = FPageWorker->GetContentSize();
    FPageWorker->CurrentPage()->PageDocument()->SetClipArea(QRectF(0, 0, size.width(), size.height()));
}

// ---------------------------------------------------------------- mind map and small handlers

void TFrm_Main::Act_MindMapExecute()
{
    if (!FProjectManager || !FProjectManager->Document() || FMindMapPresenter || !Lay_Body)
        return;
    TAutoFitManager::I()->Hide();
    if (TBrimPageWorker *worker = ViewPageWorker())
        worker->SavePageComsData(true);
    auto *presenter = new TMindMapPresenter(this);
    FMindMapPresenter = presenter;
    presenter->CreateView(Lay_Body);
    presenter->Frame()->raise();
    presenter->LoadProject(FProjectManager.get());
    AppStatusManager()->SetAppStatus(TBrimAppStatus::asSuspend);
    // Freed with the window, the map must not leave the program suspended.
    connect(presenter, &QObject::destroyed, [] { AppStatusManager()->RestoreAppStatus(TBrimAppStatus::asSuspend); });
    // The main window's shortcuts stay off while the map has the keys.
    SetActionListSuspended(true);
    QPointer<TFrm_Main> self(this);
    presenter->FOnClose = [self](bool AApplied) {
        if (self)
            self->CloseMindMap(AApplied, QString());
    };
    presenter->FOnDbClick = [self](bool AApplied, const QString &APageID) {
        if (self)
            self->CloseMindMap(AApplied, APageID.isEmpty() ? QStringLiteral("-") : APageID);
    };
}

void TFrm_Main::CloseMindMap(bool AApplied, const QString &AOpenPageID)
{
    TMindMapPresenter *presenter = FMindMapPresenter;
    FMindMapPresenter = nullptr;
    if (presenter) {
        presenter->Release();
        if (presenter->Frame())
            presenter->Frame()->hide();
        // The presenter is inside its own callback: it goes once that returns.
        presenter->deleteLater();
    }
    if (AApplied && FProjectManager && FProjectManager->Document()) {
        TBrimDocument *doc = FProjectManager->Document();
        if (IProjectDisplay *display = FProjectManager->Display()) {
            // The editor's tree lists hidden pages too (greyed), as when the project opened.
            display->LoadProject(true);
            TBrimAbstractPage *open = display->GetCurrentOpenPage();
            // A page the map moved to the trash is no longer the page in the editor.
            if (!open || open->IsTrashNode() || !doc->FindAllPageByID(open->ID()))
                if (TBrimAbstractPage *first = doc->GetFirstVisiblePage())
                    display->OpenPage(first);
        }
        if (ITrashDisplay *trash = FProjectManager->TrashDisplay())
            trash->RefreshTrash();
        // The map may have renamed or moved the open page: the status bar names it anew.
        UpdatePageStatus(false, false);
    }
    AppStatusManager()->RestoreAppStatus(TBrimAppStatus::asSuspend);
    SetActionListSuspended(false);
    // A page made in the map has no ID yet ("-"): nothing to open.
    if (!AOpenPageID.isEmpty() && AOpenPageID != QLatin1String("-") && FProjectManager && FProjectManager->Display())
        FProjectManager->Display()->OpenPage(AOpenPageID);
    RequestActionUpdate();
}

void TFrm_Main::OpenMindMapIfAllowed()
{
    TAcrossAction *a = Action(QStringLiteral("Act_MindMap"));
    if (a && a->isEnabled() && a->isVisible())
        Act_MindMapExecute();
}
