// The main window's handlers of the page worker, its groups, top layer,
// selection frame and text editor: they keep the status bar, the property
// area, the guide lines and the canvas layout in step with the page, and
// they make components from library items and dropped files.
#include "FormMain.h"
#include "assets/designplugin/UDesignPluginComponents.h"
#include "assets/designplugin/UDesignSystemPluginManager.h"

#include "FormShellDialogs.h"
#include "options/UAppRuntimeOptions.h"
#include "FrameLibButtonBar.h"
#include "UWorkArea.h"
#include "components/basic/UBrimComExtsImage.h"
#include "components/basic/UBrimComExtsRepeater.h"
#include "components/core/UBrimComModels.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "dialogs/UAlert.h"
#include "editor/UBrimPageWorkContainer.h"
#include "editor/UBrimCopyHelper.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UUndo.h"
#include "editor/UBrimSelectFrame.h"
#include "editor/UBrimTextInputer.h"
#include "editor/messages/UBrimDispatchMessage.h"
#include "assets/icons/UIconFrameBase.h"
#include "assets/icons/UIconManager.h"
#include "components/core/UWorkerTypes.h"
#include "libs/vxcoms/VXControlsList.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "pcommon/pages/UProjectTeamLocks.h"
#include "libs/vxlib/kit/VxAction.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "resources/UAppUtils.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimPageDocument.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UProjectEvents.h"
#include "pcommon/pages/UProjectManager.h"
#include "properties/UBrimControls.h"
#include "properties/UPropPanelContainer.h"
#include "libs/vxlib/UGraphicsUtils.h"
#include "libs/vxlib/USysUtils.h"
#include "libs/vxlib/USysUtilsVcl.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSaveFile.h"
#include "talvik/TalvikSystemUtils.h"

#include <QClipboard>
#include <QMenu>
#include <QCursor>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <QLabel>
#include <QListWidget>
#include <QScopeGuard>
#include <QTimer>
#include <QUuid>
#include <cmath>

// ---------------------------------------------------------------- wiring

void TFrm_Main::WirePageWorker()
{
    // The handlers below capture this and are held by the worker and its container, so the window
    // has to outlive their last call.
    TBrimPageWorker *w = FPageWorker;
    TBrimPageWorkContainer *c = PageWorkContainer();
    c->OnGuideLineValueChange = [this](QObject *, float) { OnGuideLineValueChanged(); };
    c->OnScrollResize = [this](QObject *) {
        // The member is read at the time of the call, not the local w, because the container can
        // report a resize when the window has no worker.
        if (!FPageWorker)
            return;
        // The area is realigned here, so CenterPageWorker gets false and does not do it a second
        // time.
        PageWorkContainer()->ScrollArea()->ReAlign(0, 0);
        CenterPageWorker(false);
    };
    w->OnError = [this](QObject *, const QString &AMsg) { OnPageWorkerError(AMsg); };
    w->OnComLinkFlagVisibleChanged = [this](QObject *) { OnComLinkFlagVisibleChanged(); };
    w->OnZoomChange = [this](QObject *, float AOld, float ANew) { OnPageWorkerZoomChange(AOld, ANew); };
    w->OnContentChanged = [this](QObject *, TPageContentChangedType AType) { OnPageWorkerContentChanged(AType); };
    // A step recorded by a panel (interactions, links) makes undo available at once.
    if (w->UndoManager())
        w->UndoManager()->OnCommandAdded = [this](TUndoManager *) { RequestActionUpdate(); };
    w->OnContentSizeChanged = [this](QObject *, float OW, float OH, float NW, float NH) {
        OnPageWorkerContentSizeChanged(OW, OH, NW, NH);
    };
    w->OnLibraryChange = [this](QObject *, TLibType ALibType) {
        if (FLibsButtonBar)
            FLibsButtonBar->SetLibType(ALibType);
    };
    w->OnShellFrameChanged = [this](QObject *) { CenterPageWorker(true); };
    w->OnGroupChainChange = [this](QObject *, const QList<TBrimComponent *> &AItems) {
        OnPageWorkerGroupChainChange(AItems);
    };
    w->OnSelectedItemChange = [this](QObject *) { OnPageWorkerSelectedItemChange(); };
    w->OnBeforePageLoad = [this](QObject *, TBrimPage *APage) { OnPageWorkerBeforePageLoad(APage); };
    w->OnAfterPageLoad = [this](QObject *, TBrimPage *APage) { OnPageWorkerAfterPageLoad(APage); };
    w->OnSkipToTargetPage = [this](QObject *, const QString &AComID, const QString &APageID) {
        OnPageWorkerSkipToTargetPage(AComID, APageID);
    };
    w->OnRotateScreen = [this](QObject *ASender) {
        // The rotation itself is the view action's; the button stays usable.
        auto *sender = qobject_cast<TControl *>(ASender);
        if (sender)
            sender->setEnabled(false);
        // The button is off while the action runs, so a second click cannot start another rotation
        // meanwhile. The guard turns it on again on each way out, also when there is no such
        // action.
        auto enable = qScopeGuard([sender] {
            if (sender)
                sender->setEnabled(true);
        });
        if (TAcrossAction *a = Action(QStringLiteral("Act_ChangeScreenOrint")))
            a->trigger();
    };
    if (TBrimTextInputer *input = w->TextInputer())
        input->OnTextInputerVisibleChange = [this](QObject *, bool AVisible, int) {
            OnTextInputerVisibleChange(AVisible);
        };
    // The root group is wired at the start; page loads and changes of the group chain wire
    // whichever group is active then.
    WireActiveGroup(w->RootGroup());
    WirePageLinkHandlers(w->RootGroup());
    WireAssistToolbar();
    WireScrollClipManager();
}

void TFrm_Main::WirePageWorkerProperties()
{
    // After the property area's binding: the list of changed components gets
    // the first one's values before the editors show them.
    FPageWorker->OnComPropChange = [this](QObject *ASender, const QStringList &ANames) {
        OnPageWorkerComPropChange(ASender, ANames);
    };
}

void TFrm_Main::WireActiveGroup(TBrimGroup *AGroup)
{
    // Callers pass the worker's group as it is, which is null when there is no worker or no active
    // group.
    if (!AGroup)
        return;
    // The handlers stay on a group after the user leaves it. Entering it again just assigns them
    // anew, so nothing is reported twice.
    AGroup->OnComCreated = [this](TBrimGroup *AOwner, TBrimComponent *ACom, bool) { OnComCreated(AOwner, ACom); };
    AGroup->OnBeforeDeleteCom = [this](TBrimComponent *ACom, bool AFlag) { OnBeforeDeleteCom(ACom, AFlag); };
    AGroup->OnBeforeDeleteSelComs = [this](const QList<TBrimComponent *> &AComs) { OnBeforeDeleteSelComs(AComs); };
}

// ---------------------------------------------------------------- worker events

void TFrm_Main::OnPageWorkerError(const QString &AErrorMsg)
{
    // Other messages are dropped here. The hint itself appears only when the worker has no current
    // page, so a failed load with a page still open stays quiet.
    if (AErrorMsg == QLatin1String("ErrLoadPage"))
        ShowPageErrorHint();
}

void TFrm_Main::OnPageWorkerContentChanged(TPageContentChangedType AType)
{
    TBrimPageWorker *w = FPageWorker;
    if (!w)
        return;
    // The size fields are reloaded for this one kind of change; the steps below run for the other
    // kinds too.
    if (AType == CcContentPropChanged && FPropPanelContainer && w->CurrentPage())
        FPropPanelContainer->RefreshPageSizeProperty(w->CurrentPage());
    // The project's display follows the worker: when the two disagree on the current page, the
    // worker's page is opened there. This is held back while the worker clears a page, since its
    // current page is then on the way out.
    IProjectDisplay *display = FProjectManager ? FProjectManager->Display() : nullptr;
    if (display && w->CurrentPage() && display->GetCurrentOpenPage() != w->CurrentPage() &&
        w->Status() != WsClearingPage)
        display->OpenPage(w->CurrentPage());
    // A frozen canvas (a preview, an export, an in-place editor) changes
    // components for its own drawing: that is no edit of the page.
    if (w->CurrentPage() && w->Status() == WsNormal && !w->IsPreview()
        && !TAppRuntimeOptions::IsTrue(QStringLiteral("isFreezedWorker")))
        w->CurrentPage()->SetIsModified(true);
    // Repainted for each kind of change, also for those that do not mark the page as modified.
    PageWorkContainer()->ScrollArea()->Repaint();
}

void TFrm_Main::OnPageWorkerContentSizeChanged(float AOldW, float AOldH, float ANewW, float ANewH)
{
    TBrimPageWorker *w = FPageWorker;
    if (!w)
        return;
    PageWorkContainer()->Repaint();
    UpdatePageStatus(false, false);
    ScrollClipContentSizeChanged(AOldW, AOldH, ANewW, ANewH);
    // The document keeps whole units: a content size of 375.5 by 812.4 is stored as 376 by 812.
    if (TBrimPageDocument *doc = w->GetPageDocument())
        doc->SetPageSize(QSize(qRound(ANewW), qRound(ANewH)));
    // Only a page being loaded is centred again. A size change during editing leaves the view
    // where the user has scrolled it.
    if (w->Status() == WsLoadingPage)
        CenterPageWorker(true);
}

void TFrm_Main::OnPageWorkerZoomChange(float AOldValue, float ANewValue)
{
    Q_UNUSED(AOldValue)
    PageWorkContainer()->SetOldWorkerScale(ANewValue);
    // Centring reads the worker's scale, so this runs after the zoom has changed. The page is
    // placed by its scaled width.
    CenterPageWorker(true);
    // A scale of 1.25 shows as 125. Rounding matters because a product just short of a whole
    // number would otherwise show one percent less. While FZoomFromBox is set, the box keeps the
    // value it has.
    if (PercentComboEdit && FPageWorker && !FZoomFromBox)
        PercentComboEdit->SetValue(int(std::lround(FPageWorker->ScaleValue() * 100)));
    HideLinkTargetIndicator();
}

void TFrm_Main::OnPageWorkerBeforePageLoad(TBrimPage *APage)
{
    Q_UNUSED(APage)
    ScrollClipBeforePageLoad();
    TBrimPageWorkContainer *c = PageWorkContainer();
    // The lines of the page being left go with it.
    if (FPageWorker && FPageWorker->CurrentPage())
        FormMainHelper::SaveGuideLines(c, FPageWorker->GetPageDocument());
    // Deleting has to follow the saving above, which reads the lines from the container. Without
    // it the old lines would still be there when OnPageWorkerAfterPageLoad adds those of the new
    // page.
    c->DeleteAllGuideLines();
}

void TFrm_Main::OnPageWorkerAfterPageLoad(TBrimPage *APage)
{
    if (APage && FPageWorker && FPageWorker->RootGroup())
        TLogger::GetInstance()->Info(QStringLiteral("Page loaded in the editor: %1 (%2 components)")
                                         .arg(APage->Title())
                                         .arg(FPageWorker->RootGroup()->Items().size()));
    UpdatePageStatus(true, false);
    ScrollClipLoadFromPage();
    TBrimPageWorkContainer *c = PageWorkContainer();
    // The lines are loaded before the action texts are set, because those texts follow the
    // container's show state.
    if (APage)
        FormMainHelper::LoadGuideLines(c, APage->PageDocument());
    if (TAcrossAction *a = Action(QStringLiteral("Act_ShowGuideLines")))
        a->setText(c->IsShowGuideLines() ? MessageStrs[msgMainHideAllGuideLine] : MessageStrs[msgMainDisplayGuideLines]);
    if (TAcrossAction *a = Action(QStringLiteral("Act_ShowRuler")))
        a->setText(c->IsShowRuler() ? MessageStrs[msgMainHideRuler] : MessageStrs[msgMainDisplayRuler]);
    UpdatePagePropertyPanel();
    if (FPageWorker && !FPageWorker->IsPreview() && !IsPreviewAppMode)
        UpdateSelComName();
    HideLinkTargetIndicator();
    // A loaded page starts at its root group, so that group gets the creation and deletion
    // handlers again. Without a worker the null is ignored.
    WireActiveGroup(FPageWorker ? FPageWorker->RootGroup() : nullptr);
    SendPageLockedMessage(APage);
}

void TFrm_Main::OnPageWorkerGroupChainChange(const QList<TBrimComponent *> &AItems)
{
    TBrimPageWorker *w = FPageWorker;
    if (!w)
        return;
    // The chain starts with the root group and adds one part per entered group. With a root named
    // "Page", a group "Card" and one without a name inside it, the result is "Page > Card >
    // Group".
    QString chain = w->RootGroup() ? w->RootGroup()->DisplayName() : MessageStrs[msgRootGroup];
    for (TBrimComponent *item : AItems) {
        const QString caption = item->DisplayName();
        chain += QStringLiteral(" > ") + (caption.isEmpty() ? QStringLiteral("Group") : caption);
    }
    // Inside groups the breadcrumb shows where the user edits.
    Lab_GroupChain->setText(AItems.isEmpty() ? QStringLiteral(" ") : chain);
    // The root group can itself be the active one, so a non-null active group alone does not mean
    // the user is inside a group.
    const bool inGroup = w->ActiveGroup() && w->ActiveGroup() != static_cast<TBrimGroup *>(w->RootGroup());
    // Inside a group this call hides the page's property panel; it does not load anything.
    if (inGroup)
        UpdatePagePropertyPanel();
    if (QWidget *b = Control(QStringLiteral("Btn_ShowEditGroupBackground")))
        b->setEnabled(inGroup);
    // The group just entered needs the handlers too, or components created and deleted inside it
    // would go unnoticed by this window.
    WireActiveGroup(w->ActiveGroup());
}

void TFrm_Main::OnPageWorkerSelectedItemChange()
{
    TBrimPageWorker *w = FPageWorker;
    if (!w)
        return;
    TBrimGroup *group = w->ActiveGroup();
    // No active group counts as an empty selection, so the name field below still falls back to
    // the page title.
    const QList<TBrimComponent *> sel = group ? group->SelItems() : QList<TBrimComponent *>();
    // The property area loads the selection through its own listener.
    if (sel.size() > 1 && w->SelectFrame() && w->SelectFrame()->AllComsIsFixedSize() && FPropPanelContainer) {
        // Both fields are locked only when several components are selected and all of them have a
        // fixed size. One resizable component among them keeps the fields usable. Nothing here
        // unlocks them again.
        FPropPanelContainer->SetComPropEnable(QStringLiteral("Width"), false);
        FPropPanelContainer->SetComPropEnable(QStringLiteral("Height"), false);
    }
    if (sel.size() == 1)
        HookLinkDragManager(sel.first());
    // While the text editor is open the selection frame must not take the focus, or the user's
    // typing would stop reaching the text.
    if (!sel.isEmpty() && !(w->TextInputer() && w->TextInputer()->IsShown()))
        w->FocusSelFrameIfVisible();
    UpdateSelComName();
}

void TFrm_Main::OnPageWorkerComPropChange(QObject *ASender, const QStringList &APropNames)
{
    TBrimPageWorker *w = FPageWorker;
    // During loading the changes come from the page being built, not from an edit, so no values
    // are copied between components.
    if (!w || w->Status() == WsLoadingPage || !w->CurrentPage())
        return;
    QList<TBrimComponent *> list;
    // A component as sender stands for itself, so the list has one entry and nothing is copied.
    // With another sender the whole selection of the active group is meant.
    if (auto *com = qobject_cast<TBrimComponent *>(ASender))
        list << com;
    else if (w->ActiveGroup())
        list = w->ActiveGroup()->SelItems();
    if (list.size() > 1) {
        // The other components take the first one's values.
        for (const QString &name : APropNames) {
            // With A, B and C selected and "Width" changed, A's width is read once and written to
            // B and C. The order of the selection thus decides whose value wins.
            const QVariant value = list.first()->GetComponentPropValue(name);
            for (int i = 1; i < list.size(); ++i)
                list[i]->SetComponentPropValue(name, value);
        }
    }
    // Runs after the copying and for a single component too, so the editors show the values that
    // now hold.
    if (FPropPanelContainer)
        FPropPanelContainer->UpdatePropControlValue(APropNames);
}

void TFrm_Main::OnPageWorkerSkipToTargetPage(const QString &AComID, const QString &ATargetPageID)
{
    TBrimDocument *doc = FProjectManager ? FProjectManager->Document() : nullptr;
    // The target counts as alive only when the project's document still has a page with this ID;
    // an empty ID goes on to the dead link handling below.
    if (doc && !ATargetPageID.isEmpty() && doc->FindPageByID(ATargetPageID)) {
        // The selection is dropped while the old page is still shown, before the display opens the
        // target.
        if (FPageWorker && FPageWorker->RootGroup())
            FPageWorker->RootGroup()->SelNone(true);
        if (FProjectManager->Display())
            FProjectManager->Display()->OpenPage(ATargetPageID);
        return;
    }
    TBrimGroup *root = FPageWorker ? FPageWorker->RootGroup() : nullptr;
    // Without a component ID or a root group there is no link to remove, and the method ends
    // without a message.
    TBrimComponent *com = AComID.isEmpty() || !root ? nullptr : root->GetComByID(AComID, true);
    if (!com)
        return;
    TAlert::Ok(MessageStrs[msgPreviewPageNotExist]);
    // The dead link goes, so that the next click does not lead nowhere again.
    com->EmptyLink(ATargetPageID);
    // Removing the link changes the page's content, so the page is marked here by hand to have the
    // change saved.
    if (FPageWorker->CurrentPage())
        FPageWorker->CurrentPage()->SetIsModified(true);
    if (FPropPanelContainer)
        FPropPanelContainer->UpdatePropControlValue({QStringLiteral("LinkContent")});
}

void TFrm_Main::OnGuideLineValueChanged()
{
    TBrimPageWorker *w = FPageWorker;
    if (w && w->CurrentPage()) {
        // Moving a guide line counts as an edit of the page, because the lines are stored with its
        // document.
        w->CurrentPage()->SetIsModified(true);
        TBrimPageWorkContainer *c = PageWorkContainer();
        // Stored at once, so the document is current even if it is saved before the user leaves
        // the page.
        FormMainHelper::SaveGuideLines(c, w->GetPageDocument());
        GetAppOption()->Worker.IsLastShowGuideLines = c->IsShowGuideLines();
        GetAppOption()->Worker.IsShowGuideLines = c->IsShowGuideLines();
    }
    if (TAcrossAction *a = Action(QStringLiteral("Act_ShowGuideLines")))
        a->setText(MessageStrs[msgMainHideAllGuideLine]);
}

void TFrm_Main::OnTextInputerVisibleChange(bool AVisible)
{
    // Only closing the editor matters: the selection is refreshed then, as the edited component
    // may look different from before.
    if (!FPageWorker || AVisible)
        return;
    FPageWorker->UpdateSelection(true);
}

// ---------------------------------------------------------------- status texts and panels

void TFrm_Main::UpdatePageStatus(bool ARepaint, bool AIsSaving)
{
    TBrimPageWorker *w = FPageWorker;
    if (!w || !w->CurrentPage() || !FProjectManager)
        return;
    const QString name = FProjectManager->GetProjectCaption();
    const QString path = w->CurrentPage()->GetTreePath(QStringLiteral(" - "));
    const TBrimProjectParams &params = w->ProjectParams();
    QString text;
    if (AIsSaving) {
        // The message is copied into its own QString first, because replace() works in place and
        // would otherwise fill in the shared text for good.
        text = QString(MessageStrs[msgProjectSaving]).replace(QStringLiteral("%s"), name);
    } else if (params.BrimPlatform == MtBlank) {
        text = name + QStringLiteral(" - ") + path;
    } else if (params.BrimPlatform == MtMobile || params.BrimPlatform == MtPad) {
        // Phone and tablet projects show the project's default size, not that of the open page. A
        // width of zero or less means no preset size, and the text for a custom size takes its
        // place.
        const QSize size = params.FDefaultPageSize;
        text = size.width() > 0 ? QStringLiteral("%1 - %2 [ %3 \u00D7 %4 ]").arg(name, path).arg(size.width()).arg(size.height())
                                : name + QStringLiteral(" - ") + path + QStringLiteral(" ") + MessageStrs[msgNewProjectCustom];
    } else {
        // The remaining platforms show the page's real content size, rounded. A project "Shop"
        // with the page "Home" gives "Shop - Home [ 1280 x 900 ]".
        const QSizeF size = w->GetContentSize();
        text = QStringLiteral("%1 - %2 [ %3 x %4 ]").arg(name, path).arg(qRound(size.width())).arg(qRound(size.height()));
    }
    Lab_PageWokeStatus->setText(text);
    if (ARepaint)
        w->Repaint();
}

void TFrm_Main::UpdateSelComName()
{
    if (!Tx_SelComName)
        return;
    TBrimPageWorker *w = FPageWorker;
    TBrimGroup *group = w ? w->ActiveGroup() : nullptr;
    const QList<TBrimComponent *> sel = group ? group->SelItems() : QList<TBrimComponent *>();
    if (sel.isEmpty()) {
        // With nothing selected the field names the page, and it is emptied when there is no page
        // either.
        Tx_SelComName->setText(w && w->CurrentPage() ? w->CurrentPage()->Title() : QString());
        return;
    }
    if (sel.size() == 1) {
        Tx_SelComName->setText(sel.first()->DisplayName());
        return;
    }
    const QString first = sel.first()->DisplayName();
    // Three components all named "Button" give the text with that name and the number 3. As soon
    // as one name differs, only the number is shown, because no single name fits.
    const bool same = std::all_of(sel.begin(), sel.end(), [&](TBrimComponent *c) { return c->DisplayName() == first; });
    Tx_SelComName->setText(same ? QString(MessageStrs[msgComSelectedMultiSameTips])
                                      .replace(QStringLiteral("%s"), first)
                                      .replace(QStringLiteral("%d"), QString::number(sel.size()))
                                : QString(MessageStrs[msgComSelectedMultiTips])
                                      .replace(QStringLiteral("%d"), QString::number(sel.size())));
}

void TFrm_Main::UpdatePagePropertyPanel()
{
    TBrimPageWorker *w = FPageWorker;
    // The panel stays untouched in a preview and as long as the property area or a page is
    // missing.
    if (!w || w->IsPreview() || !FPropLayout || !FPropPanelContainer || !w->CurrentPage())
        return;
    // Page properties belong to the root group. Once another group is active they are hidden, so
    // that the user does not change the page while working inside a group.
    if (w->ActiveGroup() == static_cast<TBrimGroup *>(w->RootGroup()))
        FPropPanelContainer->LoadPageProperties(w->CurrentPage());
    else
        FPropPanelContainer->HideSelf();
}

void TFrm_Main::CenterPageWorker(bool AReAlign)
{
    TBrimPageWorker *w = FPageWorker;
    if (!w || w->IsPreview())
        return;
    TBrimPageWorkScrollArea *area = PageWorkContainer()->ScrollArea();
    const TBrimPlatform platform = w->ProjectParams().BrimPlatform;
    // Projects of other platforms, and those with FIsNeedResizeScrollChange off, keep the worker's
    // position; the steps after this block still run for them.
    if ((platform == MtMobile || platform == MtPad || platform == MtWeb) && FIsNeedResizeScrollChange) {
        // A page 375 wide at scale 2 takes 750. In an area 1000 wide it starts at (1000 - 750) / 2
        // = 125. With 1003 the half is 126.5 and becomes 126. A page as wide as the client area or
        // wider starts at 0, so its left edge can be reached.
        const float scaled = w->Width() * w->ScaleValue();
        // Halves go to even, as everywhere the editor places by rounding.
        const float x = scaled < area->ClientWidth() ? float(RoundHalfEven((area->Width() - scaled) / 2.0)) : 0.0f;
        // Only the horizontal place is set; the vertical one stays as it was, except in landscape
        // below, where the page is put at the top.
        w->SetPosition(QPointF(x, w->Position().y()));
        if ((platform == MtMobile || platform == MtPad) && w->ScreenOrientation() == MoLandscape)
            w->SetPosition(QPointF(w->Position().x(), 0));
    }
    // Done after the worker has its new place, so the scroll area is aligned to that place and not
    // to the old one.
    if (AReAlign)
        area->ReAlign(0, 0);
    FormMainHelper::UpdateComAvailableArea(w, PageWorkContainer());
    UpdateWorkAreaBackground();
    // The guide lines come last, since the worker they are laid out against may have moved above.
    PageWorkContainer()->ResetGuideLines(1.0f);
}

void TFrm_Main::UpdateWorkAreaBackground()
{
    TBrimPageWorkContainer *c = PageWorkContainer();
    TBrimPageWorker *w = FPageWorker;
    if (!c || !w)
        return;
    if (w->ProjectParams().BrimPlatform == MtBlank) {
        TBrimPageDocument *doc = w->GetPageDocument();
        // In a blank project the page colour fills the work area only above 100 percent. At scale
        // 1.5 the document's colour is used, at 1.0 or below, or without a document, the fixed
        // grey.
        c->SetBackgroundColor(w->ScaleValue() > 1.0f && doc ? doc->BackgroundColor() : 0xFF949494);
        return;
    }
    c->SetBackgroundColor(w->IsPreview() ? GetAppOption()->Preview.PreviewBackgroundColor : 0xFFC4C4C4);
}

void TFrm_Main::SetStatusBarExpanded(bool Value)
{
    // Hidden rather than squeezed: a zero-height bar still takes input.
    Rect_StatusBar->setVisible(Value);
    // The height is set only on showing; a hidden bar takes no room, whatever its height.
    if (Value)
        Rect_StatusBar->setFixedHeight(26);
}

void TFrm_Main::SetPageLocked(bool Value)
{
    // Page locks exist in team projects only. Elsewhere the flag is cleared even when the caller
    // asks for a lock, so a lock cannot carry over into another kind of project.
    if (CurrentProjectType != ptTeamProject) {
        FPageIsLocked = false;
        return;
    }
    // The selection goes before the flag is set, so a locked page shows no handles that invite an
    // edit.
    if (Value && FPageWorker && FPageWorker->RootGroup())
        FPageWorker->RootGroup()->SelNone(true);
    FPageIsLocked = Value;
}

void TFrm_Main::SendPageLockedMessage(TBrimPage *APage)
{
    // Editing is allowed unless the page says otherwise: previews, other project types and a null
    // page all report true. For a team page IsLockedEditor() decides, and true there means that it
    // may be edited.
    bool canEdit = true;
    if (!(FPageWorker && FPageWorker->IsPreview()) && CurrentProjectType == ptTeamProject && APage)
        canEdit = APage->IsLockedEditor();
    PageLockedMessages()->NotifyObservers(new TBrimPageLockedMessage(canEdit), true);
}

void TFrm_Main::RefuseEditOfLockedPage()
{
    TBrimPage *page = FPageWorker ? FPageWorker->CurrentPage() : nullptr;
    QString why = PageHeldRefusal(page);
    // The reason given for this page goes first; the general text is used only when there is none.
    if (why.isEmpty())
        why = MessageStrs[msgEnterpriseProjectCanNotEdit];
    TToast::ShowToast(why, true, 3000);
}

void TFrm_Main::ShowPageErrorHint()
{
    // Callers may ask for the hint without checking first: with a page open, or without a worker,
    // nothing appears.
    if (FPageWorker && !FPageWorker->CurrentPage())
        ShowModalDialog(new TFrmPageErrorHint(this));
}

TBrimGroup *TFrm_Main::GetActiveGroup() const { return FPageWorker ? FPageWorker->ActiveGroup() : nullptr; }

void TFrm_Main::StopWorkerDragging()
{
    if (FPageWorker && FPageWorker->IsDragging())
        FPageWorker->SetIsDragging(false);
}

// ---------------------------------------------------------------- component creation

namespace {
// A repeater, one of its items, or a group inside either.
bool IsRepeaterGroup(TBrimGroup *AGroup)
{
    // The search starts with the group itself and goes up through its parents, so a plain group
    // nested several levels deep inside a repeater item is found too. A null group gives false.
    for (TBrimGroup *g = AGroup; g; g = g->ParentGroup())
        if (dynamic_cast<IRepeater *>(g) || dynamic_cast<IRepeaterItem *>(g))
            return true;
    return false;
}
} // namespace

TBrimComponent *TFrm_Main::CreateLibraryCom(const QString &ATypeID, const QPointF &APoint, bool AIsAddUndo)
{
    TBrimGroup *group = GetActiveGroup();
    // The lock is checked here, so it holds for components from the drawer, the search and the
    // icon lists alike. Callers take null as "nothing was made".
    if (!group || FPageIsLocked)
        return nullptr;
    // A repeater takes only certain component types, and this also holds for groups nested in its
    // items.
    if (IsRepeaterGroup(group) && !TBrimRepeater::ValidateInsertComType(ATypeID))
        return nullptr;
    TBrimComponent *com = group->CreateNewCom(ATypeID, APoint, AIsAddUndo, QString());
    if (!com)
        return nullptr;
    const TBrimWorkerParams *params = FPageWorker->Params();
    if (params->IsSnapToGrid() && params->SnapGridSize() > 0) {
        // The position is cut back to the grid line toward zero, not rounded to the nearest. With
        // a grid of 10, (37, 58) becomes (30, 50). A grid size of zero is ruled out above, as it
        // would divide by zero.
        const int grid = params->SnapGridSize();
        com->SetPosition(QPointF(std::trunc(com->Position().x() / grid) * grid, std::trunc(com->Position().y() / grid) * grid));
    }
    // Recorded only once the component exists, so a refused type does not enter the history.
    ComModelManager().AddHistory(ATypeID);
    return com;
}

QPointF TFrm_Main::LibraryInsertPoint(bool AAtViewCorner, float X, float Y) const
{
    QPointF pos(qRound(X), qRound(Y));
    // At the view corner X and Y are ignored. The component goes 24 units in from the top left,
    // moved along with the scrolling so that it lands in sight. Scrolled 300 to the right with a
    // left inset of 10, x becomes 24 + 300 - 10 = 314. An axis that is not scrolled keeps its 24.
    if (AAtViewCorner && FPageWorker) {
        pos = QPointF(24, 24);
        const QPointF scroll = PageWorkContainer()->ScrollArea()->PosValue();
        const TBounds inset = FPageWorker->ShellFramePadding();
        if (scroll.x() > 0)
            pos.rx() += scroll.x() - inset.Left;
        if (scroll.y() > 0)
            pos.ry() += scroll.y() - inset.Top;
    }
    return pos;
}

TBrimComponent *TFrm_Main::InsertComFromLibrary(const QString &ATypeID, bool AAtViewCorner, float X, float Y)
{
    TBrimPageWorker *w = FPageWorker;
    if (!w || !w->CurrentPage()) {
        ShowPageErrorHint();
        return nullptr;
    }
    const QPointF pos = LibraryInsertPoint(AAtViewCorner, X, Y);
    TBrimComponent *com = nullptr;
    // An exception during creation ends in null, the same result as a refusal, so callers have one
    // case to handle.
    try {
        com = CreateLibraryCom(ATypeID, pos, true);
    } catch (const std::exception &) {
        return nullptr;
    }
    if (!com)
        return nullptr;
    w->HideTopLayer();
    if (TBrimGroup *group = GetActiveGroup())
        group->SelOneItem(com);
    // The worker reports a new component's selection late (link-drag delay).
    UpdateSelComName();
    // The new component takes the keys, from the drawer or the search alike.
    GiveKeysToCanvas();
    return com;
}

namespace {
// Shows a library icon on a component that takes one; the property set, or
// empty when the component or the asset is of no such kind.
QString MainApplyIconAsset(TBrimComponent *ACom, TBrimBaseIconAsset *AAsset)
{
    auto *target = dynamic_cast<IComIconAsset *>(ACom);
    if (!target)
        return QString();
    if (auto *icon = dynamic_cast<TBrimIconAsset *>(AAsset)) {
        // The adapter lives on the stack for this call alone. A component must take what it needs
        // before SetIconData returns and may not keep the pointer.
        TIconAssetAdapter adapter(icon);
        target->SetIconData(&adapter);
        return QStringLiteral("IconData");
    }
    if (auto *svg = dynamic_cast<TBrimSvgAsset *>(AAsset)) {
        TSvgAssetAdapter adapter(svg);
        target->SetSvgData(&adapter);
        return QStringLiteral("SvgData");
    }
    return QString();
}
} // namespace

TBrimComponent *TFrm_Main::CreateIconCom(TBrimBaseIconAsset *AAsset, const QPointF &APoint)
{
    TBrimPageWorker *w = FPageWorker;
    if (!w || !AAsset)
        return nullptr;
    // The false keeps the creation from recording an undo step of its own beside the one added at
    // the end.
    TBrimComponent *com = CreateLibraryCom(QStringLiteral("Icon"), APoint, false);
    if (!com)
        return nullptr;
    const QString prop = MainApplyIconAsset(com, AAsset);
    // The asset joins the recent ones once the component is made, even if its picture could not be
    // applied.
    AAsset->AddRecent();
    // The change is announced only when a picture was set, under the property name that
    // MainApplyIconAsset returned for this kind of asset.
    if (!prop.isEmpty())
        com->DispatchEvent(new TBrimComPropertyChangeMessage(prop, com->GetComponentPropValue(prop), nullptr, false));
    com->Repaint();
    // One undo step that brings the icon back with its picture.
    w->AddCreateUndo({com});
    return com;
}

TBrimComponent *TFrm_Main::InsertIconFromLibrary(TBrimBaseIconAsset *AAsset, bool AAtViewCorner, float X, float Y)
{
    TBrimPageWorker *w = FPageWorker;
    // Tested before the asset, so a missing page is reported whatever was chosen.
    if (!w || !w->CurrentPage()) {
        ShowPageErrorHint();
        return nullptr;
    }
    if (!AAsset)
        return nullptr;
    TBrimComponent *com = nullptr;
    try {
        com = CreateIconCom(AAsset, LibraryInsertPoint(AAtViewCorner, X, Y));
    } catch (const std::exception &) {
        return nullptr;
    }
    if (!com)
        return nullptr;
    w->HideTopLayer();
    if (TBrimGroup *group = GetActiveGroup())
        group->SelOneItem(com);
    UpdateSelComName();
    return com;
}

void TFrm_Main::OnIconSearchEvent(TBrimBaseIconAsset *AAsset)
{
    if (!AAsset || !FPageWorker || !FPageWorker->CurrentPage() || FPageWorker->IsPreview())
        return;
    const QList<TBrimComponent *> sel = GetSelectedComs();
    // The test for an empty selection is needed because all_of is true for an empty list. Two
    // selected icons both get the new picture; an icon together with a text leaves them alone and
    // a new icon is added at the view corner.
    const bool allShowIcons = !sel.isEmpty() && std::all_of(sel.begin(), sel.end(), [](TBrimComponent *c) {
        return dynamic_cast<IComIconAsset *>(c) != nullptr;
    });
    if (allShowIcons)
        SetSelectedComsIconAsset(AAsset);
    else
        InsertIconFromLibrary(AAsset, true, 0, 0);
}

void TFrm_Main::OnIconStartDragEvent(QObject *ASender, TBrimBaseIconAsset *AAsset)
{
    Q_UNUSED(ASender)
    Q_UNUSED(AAsset)
    // The list box itself starts the drag once the pointer has moved far
    // enough from the press; the drop is OnTopLayerDragDrop's.
}

void TFrm_Main::OnIconEndDragEvent(QObject *ASender, TBrimBaseIconAsset *AAsset)
{
    if (FPageWorker && FPageWorker->CurrentPage() && !FPageWorker->IsPreview()) {
        if (AAsset)
            SetSelectedComsIconAsset(AAsset);
        FPageWorker->HideTopLayer();
    }
    // The list's drag state is cleared in every case, also without a page or in a preview, so the
    // list does not stay in a drag that is over.
    if (auto *list = qobject_cast<TVXListBox *>(ASender))
        list->ClearDragState();
}

TBrimComponent *TFrm_Main::CreateImageComFromFile(const QString &AFileName, const QPointF &APoint, QString &AErrorText)
{
    AErrorText.clear();
    TBrimGroup *group = GetActiveGroup();
    if (!group)
        return nullptr;
    // Other kinds of file give null without an error text, so a mixed drop skips them silently.
    // Kind 2 takes the GIF path, kinds 1 and 4 the picture path.
    const int kind = GetImageFileType(AFileName);
    if (kind != 1 && kind != 2 && kind != 4)
        return nullptr;
    const bool gif = kind == 2;
    // The component is made from a copy with a unique name, so it does not depend on the user's
    // file staying in place. The suffix is kept in lower case: "Photo.JPG" gives a name ending in
    // ".jpg".
    const QString copy = GetTempDir() + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces) +
                         QLatin1Char('.') + QFileInfo(AFileName).suffix().toLower();
    if (!QFile::copy(AFileName, copy))
        return nullptr;
    // Each failure below leaves through this guard, which removes the copy. The successful ways
    // out dismiss it, since a GIF's URL property points at that very file.
    auto removeCopy = qScopeGuard([&] { QFile::remove(copy); });
    TBrimComponent *com = gif ? group->CreateNewCom(QStringLiteral("Gif"), APoint, false, QString())
                                                       : group->ImportImage(copy, APoint, false);
    if (!com) {
        AErrorText = MessageStrs[msgComImageLoadFailed];
        return nullptr;
    }
    QSizeF size;
    if (gif) {
        const TGIFState state = TBrimGif::ValidateGIF(copy, size);
        if (state != gsNormal) {
            // No undo step has been recorded yet, so the component can be deleted outright without
            // leaving a trace in the history.
            delete com;
            AErrorText = TBrimGif::GifStateMessage(state);
            return nullptr;
        }
        com->SetComponentPropValue(QStringLiteral("URL"), copy);
    } else {
        const QImage image(copy);
        if (image.isNull()) {
            delete com;
            AErrorText = MessageStrs[msgComImageLoadFailed];
            return nullptr;
        }
        size = image.size();
    }
    // Without a usable size the component keeps the one it was created with, and the step for undo
    // is still recorded.
    if (size.width() <= 0 || size.height() <= 0) {
        FPageWorker->AddCreateUndo({com});
        removeCopy.dismiss();
        return com;
    }
    const TBrimProjectParams &params = FPageWorker->ProjectParams();
    if (IsMobileParams(params)) {
        const QSizeF page = FPageWorker->GetContentSize();
        if (size.width() > page.width() || size.height() > page.height()) {
            // The smaller ratio makes both sides fit. A picture of 1500 by 1000 on a page of 375
            // by 812 has the ratios 0.25 and 0.812, so it becomes 375 by 250. Smaller pictures are
            // not enlarged, and projects that are not mobile keep the full size.
            const double ratio = std::min(page.width() / size.width(), page.height() / size.height());
            size = QSizeF(qRound(size.width() * ratio), qRound(size.height() * ratio));
        }
    }
    com->SetSize(size.width(), size.height());
    // Recorded after the size is set, so redo brings the component back at its final size.
    FPageWorker->AddCreateUndo({com});
    removeCopy.dismiss();
    return com;
}

bool TFrm_Main::CanDropFiles(const QStringList &AFiles) const
{
    if (!FPageWorker || FPageWorker->IsPreview())
        return false;
    if (CurrentProjectType == ptTeamProject && (!FPageWorker->CurrentPage() || !FPageWorker->CurrentPage()->IsLockedEditor()))
        return false;
    // One usable file is enough to accept the drop; the others are skipped one by one in
    // CreateImageComFromFile.
    return std::any_of(AFiles.begin(), AFiles.end(), [](const QString &f) {
        const int kind = GetImageFileType(f);
        return kind == 1 || kind == 2 || kind == 4;
    });
}

void TFrm_Main::DropFilesOnPage(const QStringList &AFiles, const QPointF &AScenePoint)
{
    TBrimPageWorker *w = FPageWorker;
    if (!w || w->IsPreview() || !w->CurrentPage())
        return;
    TBrimPageWorkScrollArea *area = PageWorkContainer()->ScrollArea();
    const QPointF inArea = area->AbsoluteToLocal(AScenePoint);
    // A point outside the visible scroll area drops nothing, even if the page would reach that
    // far.
    if (!QRectF(0, 0, area->Width(), area->Height()).contains(inArea))
        return;
    TBrimGroup *group = GetActiveGroup();
    if (!group)
        return;
    // The drop point is turned into the active group's own coordinates, since the new components
    // become its children.
    QPointF at = group->AbsoluteToLocal(AScenePoint);
    group->SelNone(true);
    QList<TBrimComponent *> made;
    QString error;
    group->BeginUpdate();
    {
        // The inner block makes EndUpdate run before the selection below is built, also if
        // something throws.
        auto end = qScopeGuard([group] { group->EndUpdate(); });
        for (const QString &file : AFiles) {
            QString text;
            TBrimComponent *com = nullptr;
            // Caught for each file, so one that fails does not stop those after it.
            try {
                com = CreateImageComFromFile(file, at, text);
            } catch (const std::exception &) {
                com = nullptr;
            }
            if (!text.isEmpty())
                error = text;
            if (!com)
                continue;
            made << com;
            // Moved on only after a success, so failures leave no gaps. With a first point of
            // (100, 100) and a bad second file, the third lands at (130, 130).
            at += QPointF(30, 30);
        }
    }
    if (!made.isEmpty()) {
        // If at least one file worked, the new components are selected and errors of the others
        // are not shown. Otherwise the last error text is the one reported.
        for (TBrimComponent *com : made)
            group->AddComToSelItems(com);
        group->SelCurrentItems();
        w->FocusSelFrameIfVisible();
        return;
    }
    if (error.isEmpty())
        return;
    // After the drop has ended: the message box may not run inside it.
    QTimer::singleShot(1, this, [error] { TAlert::Ok(error); });
}

void TFrm_Main::OnTopLayerDragOver(QObject *ASource, const QPointF &APoint, int &AOperation)
{
    Q_UNUSED(APoint)
    if (DesignResOfDragSource(ASource)) {
        AOperation = int(TDragOperation::Copy);
        return;
    }
    auto *item = qobject_cast<TListBoxDragItem *>(ASource);
    // AOperation keeps the caller's value when the source is not accepted, so refusing means
    // simply returning.
    if (!item || !item->ListBox)
        return;
    QListWidget *list = item->ListBox;
    // Accepted are the basic list, lists inside the callout, and lists elsewhere that carry the
    // "AutoDrag" tag. A new list can join through the tag without being named here.
    if (list == static_cast<QListWidget *>(Lst_BasicComs) ||
        (CalloutRectangle_Coms && CalloutRectangle_Coms->isAncestorOf(list)) ||
        list->property("TagString").toString() == QLatin1String("AutoDrag"))
        AOperation = int(TDragOperation::Copy);
}

void TFrm_Main::OnTopLayerDragDrop(QObject *ASource, const QPointF &APoint)
{
    TBrimPageWorker *w = FPageWorker;
    if (!w)
        return;
    TBrimPageWorkScrollArea *area = PageWorkContainer()->ScrollArea();
    const QPointF inArea = area->AbsoluteToLocal(APoint);
    if (!QRectF(0, 0, area->Width(), area->Height()).contains(inArea))
        return;
    if (!w->CurrentPage()) {
        ShowPageErrorHint();
        return;
    }
    // The lock is answered before the guard below exists, so a refused drop does not move the keys
    // to the canvas.
    if (FPageIsLocked) {
        RefuseEditOfLockedPage();
        return;
    }
    // What was dropped is selected and takes the keys: Enter types its text.
    const auto keys = qScopeGuard([this] { GiveKeysToCanvas(); });
    // Design resources are handled first because they are not list items; the cast further down
    // would give null for them.
    if (TResDataBase *res = DesignResOfDragSource(ASource)) {
        // A design resource becomes a component at the drop point.
        w->HideTopLayer();
        if (TBrimGroup *group = GetActiveGroup()) {
            const QPointF p = group->AbsoluteToLocal(APoint);
            TDesignSystemPluginManager::I().CreateComByRes(res, QPointF(qRound(p.x()), qRound(p.y())));
            UpdateSelComName();
        }
        return;
    }
    auto *item = qobject_cast<TListBoxDragItem *>(ASource);
    if (!item || !item->Item)
        return;
    StopWorkerDragging();
    w->HideTopLayer();
    TBrimGroup *group = GetActiveGroup();
    if (!group)
        return;
    const QPointF p = group->AbsoluteToLocal(APoint);
    const QPointF at(qRound(p.x()), qRound(p.y()));
    // The user's library gets the item first. True means it has dealt with the drop, and the item
    // must not be read as an icon or a type as well.
    if (DropUserLibCom(item->ListBox, item->Item, at))
        return;
    // An item of an icon list names a library icon; an id that no longer
    // names one drops nothing.
    if (item->Item->data(IconItemIDRole).isValid()) {
        try {
            // CreateIconCom turns down a null asset, so in that case nothing is selected either.
            if (TBrimComponent *com = CreateIconCom(IconListItemAsset(item->Item), at)) {
                group->SelOneItem(com);
                UpdateSelComName();
            }
        } catch (const std::exception &) {
            // A failed drop leaves the page as it was.
        }
        return;
    }
    try {
        // The same role holds a component type in one list and a master's ID in another, so the
        // value alone does not tell which it is; the document is asked below.
        const QString type = item->Item->data(Qt::UserRole).toString();
        if (type.isEmpty())
            return;
        // An item of the master list names a master of the project, not a
        // component type; an instance goes only onto the page itself.
        TBrimDocument *doc = FProjectManager ? FProjectManager->Document() : nullptr;
        if (doc && doc->FindMasterByID(type)) {
            // An item naming a master ends here even when a nested group is active, so its ID is
            // not tried as a component type.
            if (group->IsRootGroup())
                AddMasterInstance(type, at);
            return;
        }
        if (TBrimComponent *com = CreateLibraryCom(type, at, true)) {
            if (type == QLatin1String("ContentPanel"))
                w->SetIsDelayDisplayLinkDragBtn(true);
            // The selection comes after the delay flag, which therefore already holds when the
            // selection change is handled.
            group->SelOneItem(com);
        }
    } catch (const std::exception &) {
        // A failed drop leaves the page as it was.
    }
}

void TFrm_Main::ConnectLibraryLists()
{
    // Double clicks are taken from the basic list and all lists found inside the callout at this
    // moment. Lists added later need another call, and the unique connection keeps repeated calls
    // from inserting a component twice.
    QList<QListWidget *> lists{Lst_BasicComs};
    if (CalloutRectangle_Coms)
        lists += CalloutRectangle_Coms->findChildren<QListWidget *>();
    for (QListWidget *list : lists)
        if (list)
            connect(list, &QListWidget::itemDoubleClicked, this, &TFrm_Main::Lst_ComsDblClick, Qt::UniqueConnection);
}

void TFrm_Main::Lst_ComsDblClick(QListWidgetItem *AItem)
{
    if (!AItem)
        return;
    const QString type = AItem->data(Qt::UserRole).toString();
    // A double click has no drop point, so the component goes to the view corner and the zeros are
    // not used.
    if (!type.isEmpty())
        InsertComFromLibrary(type, true, 0, 0);
}

// ---------------------------------------------------------------- properties

void TFrm_Main::SetComsPropValue(const QList<TBrimComponent *> &AList, const QString &APropName, bool AIsUpdateUI,
                                 IUndoValue *AUndoValue, TBrimComState *AState, const QVariant &AValue)
{
    if (AList.isEmpty() || !FPageWorker)
        return;
    FPageWorker->AssignComPropValue(AList, APropName, AValue, AState, AUndoValue, true);
    // Must follow the assignment, because the target pages are worked out from the links the
    // components now have.
    if (APropName == QLatin1String("LinkContent"))
        RegisterComLinkSources(AList);
    static const QStringList textProps = {QStringLiteral("Text"), QStringLiteral("MultilineText"),
                                          QStringLiteral("RemarkText"), QStringLiteral("LinkContent")};
    // Changing a text or a link from the panel refreshes the selection. The delay flag is set
    // first, so that it applies to this refresh.
    if (AIsUpdateUI && textProps.contains(APropName)) {
        FPageWorker->SetIsDelayDisplayLinkDragBtn(true);
        FPageWorker->UpdateSelection(true);
    }
    // The link drag buttons are removed for other properties as well, not just for texts and
    // links.
    FPageWorker->RemoveLinkDragButtonbars();
}

void TFrm_Main::RegisterComLinkSources(const QList<TBrimComponent *> &AList)
{
    // After the links are set: the pages they now lead to learn their source.
    if (!FProjectManager || !FPageWorker || FPageWorker->IsPreview())
        return;
    for (TBrimComponent *com : AList)
        if (com)
            FormMainHelper::UpdateComLinkSources(FProjectManager.get(), FPageWorker->CurrentPage(), com, true);
}

void TFrm_Main::SaveSelectionAsImage()
{
    TBrimGroup *group = GetActiveGroup();
    if (!group || group->SelItems().isEmpty())
        return;
    // The selected components alone, one pixel per unit: neither the rest of
    // the page nor the selection marks.
    QList<QGraphicsItem *> items;
    QList<TBrimComponent *> hovered;
    QRectF bounds;
    for (TBrimComponent *c : group->SelItems()) {
        items << c;
        // The joined rectangle serves only the blank picture further down; the snapshot itself
        // works from the item list.
        bounds |= QRectF(c->Position(), c->Size());
        // The selection and hover frames are the editor's, not the
        // component's: they stay out of its picture.
        c->SetIsMakingSnapShot(true);
        // The hovered components are remembered, so that just these are set back afterwards.
        if (c->IsHovered()) {
            hovered << c;
            c->SetIsHovered(false);
        }
    }
    // Components hidden in the editor are drawn as they are.
    const bool drawHidden = group->IsDrawNoShowState();
    group->SetIsDrawNoShowStateAll(false);
    QImage image = SnapControls(items, 1.0);
    // The marks and states are set back before the file dialog opens, because the canvas can be
    // repainted while the dialog is up.
    group->SetIsDrawNoShowStateAll(drawHidden);
    for (TBrimComponent *c : group->SelItems())
        c->SetIsMakingSnapShot(false);
    for (TBrimComponent *c : hovered)
        c->SetIsHovered(true);
    if (image.isNull()) {
        // When no snapshot comes back, a transparent picture of the selection's size is saved in
        // its place. Each side is at least one pixel, so a line of 0 by 20 gives 1 by 20.
        image = QImage(std::max(1, int(bounds.width())), std::max(1, int(bounds.height())), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
    }
    const QString proposed = QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".png");
    QString file = OnAskSaveFileName
                       ? OnAskSaveFileName(proposed)
                       : QFileDialog::getSaveFileName(this, QString(), proposed, QStringLiteral("PNG (*.png)"));
    // An empty name means that the user cancelled.
    if (file.isEmpty())
        return;
    // "logo" becomes "logo.png", while "logo.v2" stays, as it already has a suffix. The content is
    // PNG in both cases.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".png");
    TAtomicSaveFile out(file);
    // Opening, writing and committing run in this order and stop at the first failure. All three
    // lead to the same message, with the device's own error text added when there is one.
    if (!out.open(QIODevice::WriteOnly) || !image.save(&out, "PNG") || !out.commit())
        TAlert::Ok(MessageStrs[msgSaveFileFail] + QLatin1Char('\n') + QDir::toNativeSeparators(file)
                   + (out.errorString().isEmpty() ? QString() : QStringLiteral("\n") + out.errorString()));
}

// ---------------------------------------------------------------- shortcuts

void TFrm_Main::DisableShortCuts(const QStringList &ANames)
{
    // The list is built anew from the current states, so each call is to be followed by
    // RestoreShortCuts before the next. Actions named in ANames keep their shortcuts and are not
    // listed; case does not matter in the names.
    FActionEnableList.clear();
    for (TAcrossAction *a : FActions) {
        if (ANames.contains(a->objectName(), Qt::CaseInsensitive))
            continue;
        FActionEnableList.append({a, a->IsUseShortCut()});
        a->SetIsUseShortCut(false);
    }
}

void TFrm_Main::RestoreShortCuts()
{
    // Each action gets back the state it had, so shortcuts that were already off stay off. The
    // list is kept, and restoring twice does no harm.
    for (const auto &[action, used] : FActionEnableList)
        if (action)
            action->SetIsUseShortCut(used);
}

// ---------------------------------------------------------------- masters and the clipboard

void TFrm_Main::AddMasterInstance(const QString &AMasterID, const QPointF &APoint)
{
    TBrimGroup *group = GetActiveGroup();
    TBrimDocument *doc = FProjectManager ? FProjectManager->Document() : nullptr;
    // A master that has been deleted from the project gives no instance.
    if (!group || !doc || !doc->FindMasterByID(AMasterID))
        return;
    // In a team project the page itself is asked whether it may be edited, in addition to any
    // check the caller has made.
    if (CurrentProjectType == ptTeamProject &&
        !(FPageWorker->CurrentPage() && FPageWorker->CurrentPage()->IsLockedEditor()))
        return;
    // The instance takes its size and children from the master while it is built.
    const QString xml =
        QStringLiteral("<masteradd><control controlID=\"%1\" controlTypeID=\"Master\" masterID=\"%2\" x=\"%3\" "
                       "y=\"%4\"><groupChildrenDescriptors/></control></masteradd>")
            .arg(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), AMasterID.toHtmlEscaped())
            .arg(qRound(APoint.x()))
            .arg(qRound(APoint.y()));
    // The descriptor carries a fresh ID for the instance and whole coordinates. The master's ID is
    // escaped so that a quote or an ampersand in it cannot break the attribute.
    try {
        group->ImportCom(xml, nullptr, APoint);
    } catch (const std::exception &) {
        // The page stays as it was.
    }
}

bool TFrm_Main::ClipboardHasCopySheet() const
{
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    // Copied components travel as text, so the text itself is examined; there may also be no
    // clipboard data at all.
    return mime && mime->hasText() && TCopyHelper::IsCopySheet(mime->text());
}

void TFrm_Main::PasteFromClipboard(const QPointF &APoint, bool AIsAtPoint)
{
    TBrimPageWorker *w = FPageWorker;
    TBrimGroup *group = GetActiveGroup();
    if (!w || !w->CurrentPage() || !group)
        return;
    // An open text editor is closed first, before the paste changes the selection and the page.
    w->HideTextInputer(1);
    // The formats are tried in a fixed order: files, copied components, a picture, then plain
    // text. Copied components are text as well and have to be tested before it, or their raw form
    // would be pasted as a text area.
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    if (!mime)
        return;
    QPointF at = APoint;
    // A point of (0, 0) means that none was given. The mouse position is taken if it lies on the
    // page, otherwise the page's origin.
    if (at.isNull()) {
        const QPointF mouse = w->Content()->AbsoluteToLocal(
            PageWorkView()->mapFromGlobal(QCursor::pos()) + QPointF(0, 0));
        at = QRectF(QPointF(0, 0), w->GetContentSize()).contains(mouse) ? mouse : QPointF(0, 0);
    }
    // Files: JPEG and PNG pictures, at most five, staggered.
    QList<TBrimComponent *> pasted;
    if (const QStringList files = GetClipboardFiles(); !files.isEmpty()) {
        constexpr int MaxPasteImages = 5;
        group->BeginUpdate();
        auto end = qScopeGuard([group] { group->EndUpdate(); });
        for (const QString &file : files) {
            const int kind = GetImageFileType(file);
            if (kind != 1 && kind != 4)
                continue;
            // Only pasted pictures count, so files of other kinds do not use up the five. The
            // sixth usable file brings the hint and ends the loop.
            if (pasted.size() == MaxPasteImages) {
                TToast::ShowToast(QString(MessageStrs[msgMaxPasteImageHint]).replace(QStringLiteral("%s"), QStringLiteral("5")));
                break;
            }
            const QString copy = GetTempDir() + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces) +
                                 QLatin1Char('.') + QFileInfo(file).suffix().toLower();
            if (!QFile::copy(file, copy))
                continue;
            // The shift follows the number already pasted: the first picture lies at the point,
            // the third 24 units further right and down.
            const QPointF p = at + QPointF(12, 12) * pasted.size();
            if (TBrimComponent *com = group->ImportImage(copy, p, false)) {
                const QImage image(copy);
                // One unit per pixel; a picture that cannot be read here leaves the component at
                // its own size.
                if (!image.isNull())
                    com->SetSize(image.width(), image.height());
                pasted << com;
            } else {
                // No component uses the copy, so it is removed at once.
                QFile::remove(copy);
            }
        }
    }
    // The old selection goes whatever the clipboard holds, so only pasted components end up
    // selected.
    group->SelNone(true);
    if (!pasted.isEmpty()) {
        // All pictures are handed over in one call, not one by one as they are made.
        w->AddCreateUndo(pasted);
        for (TBrimComponent *com : pasted)
            group->AddComToSelItems(com);
        group->SelCurrentItems();
        return;
    }
    if (ClipboardHasCopySheet()) {
        // Components copied here or in another running instance.
        QList<TBrimComponent *> list;
        // This uses APoint and not the mouse position worked out above. Without a given point the
        // worker chooses the place itself.
        w->PasteComFromClipboard(&list, !AIsAtPoint, AIsAtPoint ? APoint : QPointF(), false);
        if (!list.isEmpty())
            w->AddCreateUndo(list);
        return;
    }
    if (mime->hasImage()) {
        QImage image = qvariant_cast<QImage>(mime->imageData());
        // An unreadable picture ends the paste with a message; text that may lie beside it is not
        // tried.
        if (image.isNull()) {
            TToast::ShowToast(MessageStrs[msgPasteImageFromClipboardError]);
            return;
        }
        const QSizeF page = w->GetContentSize();
        // Reduced to fit the page with its proportions kept: 2000 by 1000 on a page of 800 by 600
        // becomes 800 by 400. Unlike dropped files, this holds for all kinds of project.
        if (image.width() > page.width() || image.height() > page.height())
            image = image.scaled(page.toSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        TBrimComponent *com = group->CreateNewCom(QStringLiteral("Image"), at, false, QString());
        auto *picture = dynamic_cast<TBrimImage *>(com);
        if (!picture)
            return;
        picture->SetNewBitmap(image, QStringLiteral(".png"));
        // The size is that of the picture after any reduction, and it is set before the undo step
        // so that the step includes it.
        com->SetSize(image.width(), image.height());
        w->AddCreateUndo({com});
        group->SelOneItem(com);
        return;
    }
    if (mime->hasText() && !mime->text().isEmpty()) {
        constexpr int MaxPasteText = 5120;
        TBrimComponent *com = group->CreateNewCom(QStringLiteral("TextArea"), at, false, QString());
        if (!com)
            return;
        // Longer texts are cut after 5120 UTF-16 units. The text is set before the undo step is
        // recorded, so redo does not bring back an empty text area.
        com->SetComponentPropValue(QStringLiteral("MultilineText"), mime->text().left(MaxPasteText));
        w->AddCreateUndo({com});
        group->SelOneItem(com);
    }
}
