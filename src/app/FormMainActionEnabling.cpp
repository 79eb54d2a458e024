// The main window's action enabling: one update that applies every rule to
// the actions and menu entries on idle, the suspension of the action list
// while another form is modal or the application is busy, and the two canvas
// popup menus' preparation.
#include "FormMain.h"
#include "assets/autofill/UAutoFitManager.h"
#include "FormMainActionEnabling.h"
#include "editor/UBrimGaper.h"

#include "components/basic/UBrimComExtsImage.h"
#include "components/basic/UBrimMaster.h"
#include "components/core/UBrimComIntf.h"
#include "components/core/UBrimFactory.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimGroupExts.h"
#include "components/basic/UBrimComExtsLabels.h"
#include "editor/UBrimGuideLine.h"
#include "editor/UBrimPageWorkContainer.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UBrimSelectFrame.h"
#include "editor/UUndo.h"
#include "libs/vxlib/kit/UAppStatus.h"
#include "libs/vxlib/kit/VxAction.h"
#include "navigation/FrameProjectPanel.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/pages/UBrimAbstractDocument.h"
#include "pcommon/pages/UBrimDocumentParams.h"
#include "pcommon/pages/UProjectManager.h"
#include "properties/colors/UBrimColorsManager.h"
#include "resources/UGlobalTypes.h"

#include "cloud/UPersonalCloudManager.h"

#include <QApplication>
#include <QGuiApplication>
#include <QClipboard>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QUrl>
#include <algorithm>
#include <QTimer>

// ---------------------------------------------------------------- the rules

TSyncState SyncButtonStateFor(int ACloudProjectState)
{
    // Anything other than 0 or 1 lands on SyNone, including the snapshot's starting value of -1,
    // which stands until a personal cloud manager has reported a state.
    switch (ACloudProjectState) {
    case 0: return SyFinish;
    case 1: return SyChange;
    default: return SyNone;
    }
}

// The list is built by plain appends and ApplyActionRules works through it front to back, so if
// two rules ever name the same target and property, the later one wins. A target may have separate
// Enabled and Visible rules, as Act_PasteCom does.
QList<TActionRule> EvaluateActionRules(const TActionEnableState &S)
{
    using P = TActionProp;
    QList<TActionRule> r;
    r.reserve(64);
    // Without a worker or an active group SelCount stays 0, so both tests are false and the
    // selection rules treat that case like an empty selection.
    const bool one = S.SelCount == 1;
    const bool sel = S.SelCount > 0;
    if (S.ChineseUI)
        r.append({"Act_LinkedIn", P::Visible, false});
    r.append({"Mu_Export", P::Enabled, S.Open});
    // With no worker these two entries get no rule at all and keep whatever visibility they last
    // had.
    if (S.Open) {
        r.append({"Mu_Sp_ProjectExportBL", P::Visible, S.Team});
        r.append({"Act_EnterpriseExportBL", P::Visible, S.Team});
    }
    // The explicit test for one component matters wherever a flag is negated. The Single flags
    // stay false for an empty or multiple selection, so the negated tests alone would pass there.
    r.append({"Act_FormatPainter", P::Enabled, one && !S.SingleIsInvisual && !S.SingleIsTable});
    r.append({"Act_ImageComInsertPicture", P::Visible, one && (S.SingleIsImage || S.SingleIsCoverFlow)});
    r.append({"Act_SelAllCom", P::Enabled, S.Open && S.Items && !S.Preview && !S.Locked});
    r.append({"Act_PasteCom", P::Enabled, S.Open && !S.Preview && !S.Locked});
    r.append({"Act_PrintAllPages", P::Enabled, S.Open && !S.Preview});
    r.append({"Act_PrintCurrentPage", P::Enabled, S.Open && !S.Preview});
    r.append({"Act_ExportImages", P::Enabled, S.Open && !S.Preview});
    r.append({"Act_ExportApp", P::Enabled, S.Open && !S.Preview && !S.AppMode});
    r.append({"Act_ExportHtml", P::Enabled, S.Open && !S.Preview && !S.AppMode});
    r.append({"Act_ExportTree", P::Enabled, S.Open && !S.Preview});
    r.append({"Act_Run", P::Enabled, S.Open && !S.Preview && !S.AppMode});
    r.append({"Act_ProjectNew", P::Enabled, !S.Preview});
    // Undo and redo share every condition except the undo manager's own answer. An open colour
    // popup blocks both, even though the page itself is still editable.
    const bool undoBase = S.Open && !S.Preview && S.HasPropContainer && !S.PopupOpen && !S.Locked;
    r.append({"Act_Redo", P::Enabled, undoBase && S.CanRedo});
    r.append({"Act_Undo", P::Enabled, undoBase && S.CanUndo});
    if (S.Open)
        r.append({"Act_AddComToUserlib", P::Visible, sel});
    r.append({"Act_CopyComToBitmap", P::Visible, sel});
    r.append({"Act_SaveAsComsToImage", P::Visible, sel});
    // Cropping and breaking need a source bitmap as well as an image component, so an image
    // component without a bitmap shows neither entry.
    const bool crop = one && S.SingleIsImage && S.SingleHasBitmap && !S.SingleInRepeater;
    r.append({"Act_CropImage", P::Visible, crop});
    r.append({"Act_BreakImage", P::Visible, crop});
    const bool fit = one && S.SingleImageFit;
    // Visibility follows the kind of component and enabling follows its present state: a component
    // that supports fitting but reports no loaded image shows the entry greyed out.
    r.append({"Mu_Sp_ImageComFit", P::Visible, fit});
    r.append({"Mu_Sp_ImageComFit", P::Enabled, fit && S.SingleImageFitApplies});
    r.append({"Act_TranstoRepeater", P::Visible, sel && S.AllCanBeRepeater});
    r.append({"Act_ExportControlFragment", P::Enabled, S.Open && sel});
    r.append({"Act_ShowGuideLines", P::Enabled, S.Open});
    r.append({"Act_ShowRuler", P::Enabled, S.Open});
    r.append({"Act_RightSwitchLib", P::Enabled, S.Open});
    r.append({"MenuItem_ShowRuler", P::Enabled, S.Open});
    r.append({"MenuItem58", P::Enabled, S.Open});
    // UpdatePasteActions sets this same visibility from the clipboard when the page menu opens.
    // The next pass of the rules sets it from the open state again.
    r.append({"Act_PasteCom", P::Visible, S.Open});
    r.append({"Act_ProjectClose", P::Visible, S.Open});
    const bool save = S.Open && S.Manager && S.CanSave;
    r.append({"Act_ProjectSave", P::Enabled, save});
    r.append({"MenuItem_Save", P::Enabled, save});
    r.append({"Btn_Save", P::Enabled, save});
    r.append({"Act_ProjectSaveAs", P::Enabled, S.Open && !S.Team});
    r.append({"MenuItem_SaveAs", P::Enabled, S.Open && !S.Team});
    r.append({"MenuItem_PrintCurrentPage", P::Enabled, S.Open});
    // With a selection exactly one of the pair is shown: a single master offers the way back,
    // anything else, including several masters, offers the way in. Without a selection both keep
    // their last visibility.
    if (sel) {
        const bool unMaster = one && S.SingleIsMaster;
        r.append({"Act_UnMaster", P::Visible, unMaster});
        r.append({"Act_Master", P::Visible, !unMaster});
    }
    r.append({"Act_TransToImg", P::Visible,
              one && S.SingleCanTrans && !S.SingleIsImage && !S.SingleIsInvisual && !S.SingleParentRefusesImage &&
                  !S.SingleInRepeater});
    // An empty selection gets no enabling rule here, which does no harm because the visibility
    // rule above has already hidden the action.
    if (S.SelCount > 1)
        r.append({"Act_CopyComToBitmap", P::Enabled, true});
    else if (one)
        r.append({"Act_CopyComToBitmap", P::Enabled, !S.SingleIsInvisual});
    r.append({"Act_CloudProjectSync", P::Enabled, S.Open && S.Manager});
    r.append({"Act_CloudProjectShare", P::Enabled, S.Open && S.Manager});
    r.append({"Act_CloudProjectVersion", P::Enabled, S.Open && S.Manager});
    // Z-orders count from 0, so the top component of a group of five has z-order 4, and 4 + 1
    // equals 5. With no selection or several components the test is false and the two actions stay
    // enabled.
    const bool front = one && S.SingleZOrder + 1 == S.ActiveGroupCount;
    r.append({"Act_BringToFront", P::Enabled, !front});
    r.append({"Act_MoveUpLayer", P::Enabled, !front});
    // The snapshot's z-order is also 0 when nothing was read, so the test for one component keeps
    // an empty or multiple selection from looking like the bottom one.
    const bool back = one && S.SingleZOrder == 0;
    r.append({"Act_SendToBack", P::Enabled, !back});
    r.append({"Act_MoveDownLayer", P::Enabled, !back});
    if (!S.AppMode) {
        // A team project waits for its own sync. A personal project starts out as true here and is
        // held back only if a cloud manager exists and is running. In stand-alone preview mode the
        // action is left untouched.
        bool preview = !(S.Team && S.TeamSyncRunning);
        if (!S.Team && S.HasCloudManager)
            preview = !S.CloudSyncRunning;
        r.append({"Act_Preview", P::Enabled, preview});
    }
    if (S.Team) {
        // One sync at a time.
        r.append({"Act_EnterpriseSync", P::Enabled, S.Manager && !S.TeamSyncRunning});
        r.append({"Act_EnterpriseShare", P::Enabled, S.Manager && !S.TeamSyncRunning});
        // Unlike syncing, these two entries depend on the project already having a sync ID and
        // stay enabled while a sync runs.
        r.append({"Act_EnterpriseRevision", P::Enabled, S.Manager && S.HasSyncID});
        r.append({"Act_EnterpriseContributors", P::Enabled, S.Manager && S.HasSyncID});
    } else {
        // A personal project has no members: the entry would do nothing.
        r.append({"Act_EnterpriseContributors", P::Enabled, false});
    }
    r.append({"Act_EnterpriseUpdateToTeamFile", P::Visible, !S.Team && S.Manager});
    r.append({"Mu_Sp_Open", P::Visible, !S.Team && S.Manager});
    r.append({"Act_MindMap", P::Visible, !S.Team && S.Open && S.Manager && S.DocOpen});
    r.append({"Act_MindMap", P::Enabled, !S.Team && S.Open && S.Manager && S.DocOpen});
    r.append({"Act_Replace", P::Enabled, S.Open && S.Manager});
    r.append({"Act_MyDesignSystem", P::Enabled, S.Open && S.Manager && !S.Preview});
    // The template, example and hand-off uploads stay out of the menus.
    r.append({"Act_ProjectTemplateUpload", P::Visible, false});
    r.append({"Act_ProjectExampleUpload", P::Visible, false});
    r.append({"Act_UploadToPeltis", P::Visible, false});
    r.append({"Act_UploadToPeltis", P::Enabled, S.Open && S.Manager});
    // The platform field starts as MtMobile, so without the test for an open worker the flow chart
    // would be offered when no project is open.
    const bool flowChart = S.Open && S.Manager && (S.Platform == MtMobile || S.Platform == MtPad);
    r.append({"Act_ShowFlowChart", P::Visible, flowChart});
    // The toolbar's button goes with its hidden action, not left to do nothing.
    r.append({"Btn_ExportFlowChart", P::Visible, flowChart});
    r.append({"Act_AutoFit", P::Visible, S.AutoFitHasResource});
    // The button always stays in its place and is only greyed, while the matching action
    // Act_TranstoRepeater is hidden when it does not apply.
    r.append({"Btn_TransToRepeater", P::Visible, true});
    r.append({"Btn_TransToRepeater", P::Enabled, sel && S.AllCanBeRepeater});
    return r;
}

// The snapshot is filled from the outside in: program and manager, then worker, active group,
// selection and the single component. Each early return leaves the deeper fields at their
// defaults, which the rules read as nothing there. The personal cloud and auto-fit fields are not
// set here; ApplyActionRules adds them afterwards.
TActionEnableState CollectActionEnableState(TBrimPageWorker *AWorker, TProjectManager *AManager, bool APageLocked,
                                            bool AHasPropContainer)
{
    TActionEnableState S;
    S.Open = AWorker != nullptr;
    S.Manager = AManager != nullptr;
    S.Team = CurrentProjectType == ptTeamProject;
    S.AppMode = IsPreviewAppMode;
    S.ChineseUI = LanguageManager->CurrentLocale() == mslChinese;
    S.HasPropContainer = AHasPropContainer;
    // The colours manager may not exist yet, which counts as a closed popup.
    S.PopupOpen = ExistingColorsManager() && ExistingColorsManager()->IsPopup();
    if (AManager) {
        S.CanSave = AManager->CanSave();
        S.TeamSyncRunning = AManager->SyncOperationState() == psoSync;
        // A manager can be present without a document, so DocOpen and HasSyncID are recorded apart
        // from Manager.
        if (TBrimDocument *doc = AManager->Document()) {
            S.DocOpen = true;
            S.HasSyncID = doc->EnterpriseParams() && !doc->EnterpriseParams()->SyncID.isEmpty();
        }
    }
    // The manager's fields are gathered before this point because they hold even when no worker
    // exists.
    if (!AWorker)
        return S;
    S.Preview = AWorker->IsPreview();
    S.Locked = APageLocked;
    S.Platform = AWorker->ProjectParams().BrimPlatform;
    if (TUndoManager *undo = AWorker->UndoManager()) {
        S.CanUndo = undo->CanUndo();
        S.CanRedo = undo->CanRedo();
    }
    TBrimGroup *group = AWorker->ActiveGroup();
    // By now the undo, preview and platform fields are set, so undo still works on a page without
    // an active group, while all selection fields stay empty.
    if (!group)
        return S;
    S.ActiveGroupCount = group->Items().size();
    S.Items = S.ActiveGroupCount > 0;
    const QList<TBrimComponent *> &sel = group->SelItems();
    S.SelCount = sel.size();
    // The factory is asked only about a real selection; for an empty one the flag stays false.
    if (S.SelCount > 0)
        S.AllCanBeRepeater = BrimFactory->CanTranstlateToRepeater(sel);
    if (S.SelCount != 1)
        return S;
    // The component pointer is used only within this call. The snapshot takes plain flags and
    // numbers from it, so it stays valid if the component is deleted later.
    TBrimComponent *c = sel.first();
    // The casts are independent of each other: one component can be an image and also support
    // fitting, and each failed cast simply yields false.
    auto *image = dynamic_cast<TBrimImage *>(c);
    auto *fit = dynamic_cast<IImageFit *>(c);
    S.SingleIsInvisual = dynamic_cast<TBrimInvisualInteractiveCom *>(c) != nullptr;
    S.SingleIsTable = dynamic_cast<ITable *>(c) != nullptr;
    S.SingleIsImage = image != nullptr;
    S.SingleHasBitmap = image && image->SourceBmp2();
    S.SingleIsCoverFlow = dynamic_cast<TBrimCoverFlow *>(c) != nullptr;
    S.SingleImageFit = fit != nullptr;
    S.SingleImageFitApplies = fit && fit->IsLoadImage();
    S.SingleIsMaster = dynamic_cast<TBrimMaster *>(c) != nullptr;
    S.SingleCanTrans = c->IsCanTransToOtherCom();
    S.SingleInRepeater = !c->RepeatID().isEmpty();
    // A component without a parent group leaves the flag false. Otherwise the parent's type ID
    // must match a list entry exactly, including case.
    if (TBrimGroup *parent = c->ParentGroup()) {
        static const QStringList refuse = {QStringLiteral("AlertWindow"), QStringLiteral("SlidingDrawer"),
                                           QStringLiteral("PopupMenu"), QStringLiteral("CompositeComboBox")};
        S.SingleParentRefusesImage = refuse.contains(parent->TypeID());
    }
    S.SingleZOrder = c->ZOrder();
    return S;
}

// ---------------------------------------------------------------- the window

namespace {

// Swallows the shortcut of an action while the action list is suspended.
class TShortcutGate : public QObject
{
public:
    // The gate keeps a pointer to the window's flag rather than a copy, so a change of suspension
    // counts from the next key press. The flag must outlive the gate.
    TShortcutGate(QObject *AParent, const bool *ASuspended) : QObject(AParent), FSuspended(ASuspended) {}

protected:
    // Returning true stops the event before the action sees it. Only shortcut events are held
    // back; a click on a menu entry or button triggers the action by another path.
    bool eventFilter(QObject *, QEvent *e) override { return e->type() == QEvent::Shortcut && *FSuspended; }

private:
    const bool *FSuspended;
};

} // namespace

// This only sets the flag. The enabled state of each action stays as it was; the shortcut gate and
// ActionListUpdate act on the flag when they next read it.
void TFrm_Main::SetActionListSuspended(bool AValue)
{
    FActionListSuspended = AValue;
}

// Call this once, after the actions and the three menus have been created: the filter and
// connections go only to what exists now, and a second call would connect everything twice.
void TFrm_Main::InitActionUpdates()
{
    FActionUpdateTimer = new QTimer(this);
    FActionUpdateTimer->setSingleShot(true);
    // A single shot with zero delay fires once the event loop has dealt with its waiting events,
    // so several requests in one turn end in a single update.
    FActionUpdateTimer->setInterval(0);
    connect(FActionUpdateTimer, &QTimer::timeout, this, [this] {
        // While a button is held (a drag on the canvas) the update waits for
        // the release, which asks again.
        if (!FMousePress)
            ActionListUpdate();
    });
    // One gate serves all actions, and the window owns it as its parent.
    auto *gate = new TShortcutGate(this, &FActionListSuspended);
    for (TAcrossAction *a : FActions) {
        a->installEventFilter(gate);
        connect(a, &QAction::triggered, this, &TFrm_Main::RequestActionUpdate);
    }
    // The lambda keeps the name pointer after the loop has ended, which works because it points to
    // a string literal. The menu emits aboutToShow before it appears, so entries hidden or shown
    // here already count in its layout.
    for (const char *name : {"Pop_coms", "Pop_WorkPageContent", "Pop_MainHot"})
        if (QMenu *m = Menu(QLatin1String(name)))
            connect(m, &QMenu::aboutToShow, this, [this, name] {
                if (qstrcmp(name, "Pop_coms") == 0)
                    OnPop_comsPopupProc();
                else if (qstrcmp(name, "Pop_WorkPageContent") == 0)
                    Pop_WorkPageContentPopup(mapFromGlobal(QPointF(TakeMenuScreenPos())));
                else
                    ActionListUpdate();
            });
}

void TFrm_Main::RequestActionUpdate()
{
    // The null test allows requests before InitActionUpdates has run; they are dropped. A timer
    // that is already running is left alone, as the pending update will read the newest state
    // anyway.
    if (FActionUpdateTimer && !FActionUpdateTimer->isActive())
        FActionUpdateTimer->start();
}

// A visible modal window other than this one suspends the list before any rule is applied. This
// method never lifts the suspension; OnAppStatusChanged does so when the status returns to normal.
void TFrm_Main::ActionListUpdate()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != this && modal->isVisible()) {
        SetActionListSuspended(true);
        return;
    }
    if (FActionListSuspended)
        return;
    ApplyActionRules();
}

// Three stages run in a fixed order: complete the snapshot, apply the rules, then run the steps
// that read or override their results. Moving a separator step ahead of the rules would make it
// follow the previous update's visibility.
void TFrm_Main::ApplyActionRules()
{
    TActionEnableState S =
        CollectActionEnableState(FPageWorker, FProjectManager.get(), FPageIsLocked, FPropPanelContainer != nullptr);
    // A cloud manager bound to another project manager is ignored, since its state would describe
    // a different project. The snapshot then keeps HasCloudManager false and preview is not held
    // back.
    if (FCloudSyncManager && FProjectManager && FCloudSyncManager->ProjectManager() == FProjectManager.get()) {
        S.HasCloudManager = true;
        S.CloudProjectState = FCloudSyncManager->ProjectState();
        // The check after opening runs in the background; only a sync the
        // user started (or its dialog) holds the preview back.
        S.CloudSyncRunning = FCloudSyncManager->IsRuning() && FCloudSyncManager->SyncTrigger() != stOpen;
    }
    S.AutoFitHasResource = TAutoFitManager::I()->GetResourceCount() > 0;
    for (const TActionRule &rule : EvaluateActionRules(S)) {
        const QString name = QLatin1String(rule.Target);
        // A target is looked up first as an action, then as a menu entry and last as a widget, and
        // the first match takes the rule. A name found nowhere is skipped silently, so a misspelt
        // target shows no error.
        QAction *a = Action(name);
        if (!a)
            a = MenuEntry(name);
        if (a) {
            if (rule.Prop == TActionProp::Enabled)
                a->setEnabled(rule.Value);
            else
                a->setVisible(rule.Value);
        } else if (QWidget *w = Control(name)) {
            if (rule.Prop == TActionProp::Enabled)
                w->setEnabled(rule.Value);
            else
                w->setVisible(rule.Value);
        }
    }
    // When these conditions do not hold the badge is not reset and keeps its last state.
    if (!S.AppMode && !S.Team && S.HasCloudManager && FSyncStateBtn)
        FSyncStateBtn->SetSyncState(SyncButtonStateFor(S.CloudProjectState));
    // The separator stays as long as either neighbour is visible. Both actions are used without a
    // null test, so they must exist in the window.
    if (QAction *sp = MenuEntry(QStringLiteral("MenuItem_Sp_Master")))
        sp->setVisible(Action(QStringLiteral("Act_Master"))->isVisible() ||
                       Action(QStringLiteral("Act_UnMaster"))->isVisible());
    // These run after the rules, so where they touch the same action their result stands. The
    // group separator below is read only after them.
    Act_GroupUpdate();
    Act_EditGroupUpdate();
    Act_ComAlignmentUpdate();
    Act_PasteStyleUpdate();
    if (QAction *sp = MenuEntry(QStringLiteral("Mu_Sp_Group")))
        sp->setVisible(Action(QStringLiteral("Act_Group"))->isVisible());
    // The project panel's buttons follow the tree's selection and status.
    if (FMainProjectPanel)
        FMainProjectPanel->SetButtonEnabledState();
    // What this version cannot do stays off whatever the rules say.
    for (TAcrossAction *a : FActions)
        if (a->property("unavailable").toBool())
            a->setEnabled(false);
}

void TFrm_Main::OnAppStatusChanged()
{
    const TBrimAppStatus status = AppStatusManager()->AppStatus();
    if (FProjectManager && FProjectManager->Display()) {
        // This test is narrower than the one further down. A status that is neither normal nor one
        // of these three would leave the project display normal and still suspend the actions.
        const bool busy = status == TBrimAppStatus::asExporting || status == TBrimAppStatus::asPreview ||
                          status == TBrimAppStatus::asSuspend;
        FProjectManager->Display()->SetProjectStatus(busy ? TProjectStatus::psSuspended : TProjectStatus::psNormal);
    }
    if (status == TBrimAppStatus::asNormal) {
        EnableComShortcuts();
        // The suspension has to be lifted by the time the requested update runs, because
        // ActionListUpdate returns at once while the flag is set.
        SetActionListSuspended(false);
        RequestActionUpdate();
    } else {
        DisableAllComShortcuts();
        SetActionListSuspended(true);
    }
}

void TFrm_Main::SetUnlockActionVisible(bool Value)
{
    Action(QStringLiteral("Act_UnLockCom"))->setVisible(Value);
}

void TFrm_Main::UpdatePasteActions()
{
    // The clipboard owns this object, so it is only read here and not kept. A null pointer hides
    // both paste entries, just like content with no text, links or image.
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    bool any = false;
    if (data) {
        const QString text = data->text();
        any = text.contains(QLatin1String("brimuplake_coms_sheet_")) || !data->urls().isEmpty() || data->hasImage() ||
              data->hasText();
    }
    Action(QStringLiteral("Act_PasteCom"))->setVisible(any);
    Action(QStringLiteral("Act_PasteComFromMousePoint"))->setVisible(any);
}

void TFrm_Main::UpdateMasterAction()
{
    if (!FPageWorker || !FPageWorker->ActiveGroup())
        return;
    TBrimGroup *group = FPageWorker->ActiveGroup();
    // Only the root group allows masters, and a single component the factory refuses is enough to
    // disable the action for the whole selection. An empty selection in the root group leaves it
    // enabled. Whether the action is shown is decided by the rules.
    bool enabled = group->IsRootGroup();
    if (enabled)
        for (TBrimComponent *c : group->SelItems())
            if (!BrimFactory->CanTranstlateToMaster(c)) {
                enabled = false;
                break;
            }
    Action(QStringLiteral("Act_Master"))->setEnabled(enabled);
}

void TFrm_Main::OnPop_comsPopupProc()
{
    // The full update runs at once instead of waiting for the timer, so the menu opens with
    // entries that match the current selection. The steps after it settle what matters only for
    // this menu.
    ActionListUpdate();
    FComPopupMenuMousePos = mapFromGlobal(QPointF(TakeMenuScreenPos()));
    const QList<TBrimComponent *> sel = GetSelectedComs();
    // The size test comes first because taking the first item of an empty list is not allowed.
    const bool oneTextArea = sel.size() == 1 && dynamic_cast<TBrimTextArea *>(sel.first());
    if (QAction *m = MenuEntry(QStringLiteral("Mu_AutoFill")))
        m->setVisible(oneTextArea);
    if (QAction *m = MenuEntry(QStringLiteral("Mu_Sp_AddtoLib")))
        m->setVisible(oneTextArea);
    Action(QStringLiteral("Act_Remark"))->setVisible(sel.size() == 1);
    UpdateMasterAction();
}

// The stored position is good for one reading. The flag is cleared with it, so a menu opened later
// by another route uses the cursor, and so would a second call for the same menu.
QPoint TFrm_Main::TakeMenuScreenPos()
{
    const QPoint at = FHasCanvasMenuPos ? FCanvasMenuScreenPos : QCursor::pos();
    FHasCanvasMenuPos = false;
    return at;
}

// The same point arrives twice, in scene coordinates for finding the component and in screen
// coordinates for placing the menu. False means that no menu was opened.
bool TFrm_Main::ShowCanvasMenu(const QPointF &AScenePoint, const QPoint &AScreenPos)
{
    TBrimPageWorker *w = FPageWorker;
    if (!w || w->IsPreview() || !w->CurrentPage() || AppStatusManager()->AppStatus() != TBrimAppStatus::asNormal)
        return false;
    TBrimPageWorkScrollArea *area = PageWorkContainer()->ScrollArea();
    // The point must lie within the work area itself, not just somewhere in the scene.
    if (!QRectF(0, 0, area->Width(), area->Height()).contains(area->AbsoluteToLocal(AScenePoint)))
        return false;
    // Guide lines and the table editor's cells have menus of their own.
    if (QGraphicsScene *scene = w->Scene())
        for (QGraphicsItem *item : scene->items(AScenePoint))
            for (QGraphicsItem *i = item; i; i = i->parentItem())
                if (dynamic_cast<TGuideLineBaseButton *>(i) || dynamic_cast<TGuideLine *>(i) ||
                    dynamic_cast<ISelFrameTableEditor *>(i))
                    return false;
    TBrimGroup *group = w->ActiveGroup();
    if (!group)
        return false;
    const QPointF local = group->AbsoluteToLocal(AScenePoint);
    // A point inside the selection's rectangle keeps the selection as it is, so several selected
    // components can share one menu instead of being reduced to the one under the pointer.
    const bool inSelection = !group->SelItems().isEmpty() && group->GetSelComsRect().contains(local);
    TBrimComponent *hit = nullptr;
    if (!inSelection) {
        // Sorting works on a local copy and leaves the group's own order alone. The highest
        // z-order comes first, so where components with z-orders 2 and 5 overlap, the one with 5
        // is hit. Hidden and locked components are passed over, and one beneath them can be hit
        // instead.
        QList<TBrimComponent *> items = group->Items();
        std::sort(items.begin(), items.end(), [](TBrimComponent *a, TBrimComponent *b) { return a->ZOrder() > b->ZOrder(); });
        for (TBrimComponent *c : items)
            if (c->isVisible() && !c->Locked() && c->BoundsRect().contains(local)) {
                hit = c;
                break;
            }
        // The selection changes before the menu opens, because the aboutToShow handler works from
        // the selected components. A miss keeps the old selection and leads to the page menu.
        if (hit)
            group->SelOneItem(hit);
    }
    QMenu *menu = Menu(inSelection || hit ? QStringLiteral("Pop_coms") : QStringLiteral("Pop_WorkPageContent"));
    if (!menu)
        return false;
    // The position must be stored before popup(), which emits aboutToShow while it runs; that
    // handler takes the position and would otherwise fall back to the cursor.
    FCanvasMenuScreenPos = AScreenPos;
    FHasCanvasMenuPos = true;
    // popup() returns without waiting for a choice, so the menu is still open when its geometry is
    // read below.
    menu->popup(AScreenPos);
    // Taller than the room both below and above the pointer, the menu would
    // jump to the top of the screen: it slides up only as far as it must.
    if (const QScreen *screen = QGuiApplication::screenAt(AScreenPos)) {
        const QRect area = screen->availableGeometry();
        const QRect placed = menu->geometry();
        // QRect::bottom() is one less than top plus height, hence the + 1 here and in the move.
        const bool fitsBelow = AScreenPos.y() + placed.height() <= area.bottom() + 1;
        const bool fitsAbove = AScreenPos.y() - placed.height() >= area.top();
        // On an area from 0 to 1000 with the pointer at 500, a menu 600 high ends at 1100 below
        // and starts at -100 above, so it moves to 1000 - 600 = 400. A menu higher than the whole
        // area keeps the place Qt gave it.
        if (!fitsBelow && !fitsAbove && placed.height() <= area.height())
            menu->move(placed.left(), area.bottom() + 1 - placed.height());
    }
    return true;
}

void TFrm_Main::Pop_WorkPageContentPopup(QPointF AWindowPos)
{
    // Cleared first, so a component found at an earlier point cannot linger when there is no
    // worker, group or view this time.
    FLockComInCurrentPos = nullptr;
    if (FPageWorker && FPageWorker->ActiveGroup()) {
        // The locked component under the point, in the scene's coordinates.
        if (auto *view = qobject_cast<QGraphicsView *>(FPageWorkView)) {
            // The point passes from window to view to scene, and then into the group's own
            // coordinates for the search. mapFrom() requires this window to be an ancestor of the
            // view.
            const QPointF scenePos = view->mapToScene(view->mapFrom(this, AWindowPos.toPoint()));
            TBrimGroup *group = FPageWorker->ActiveGroup();
            FLockComInCurrentPos = group->FindLockedComByPoint(group->AbsoluteToLocal(scenePos));
        }
    }
    SetUnlockActionVisible(FLockComInCurrentPos != nullptr);
    UpdatePasteActions();
    // This is kept in window coordinates, the same as OnPop_comsPopupProc stores, so code that
    // reads it need not know which menu was opened.
    FComPopupMenuMousePos = AWindowPos;
}
