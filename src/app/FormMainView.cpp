// The main window's view, ruler, preview, help and window commands.
#include "FormMain.h"

#include "FormAppSetting.h"
#include "FormShellDialogs.h"
#include "FormShortCuts.h"
#include "UMainFeatures.h"
#include "UMainManager.h"
#include "UPreviewControllerIntf.h"
#include "UWorkArea.h"
#include "dialogs/UAlert.h"
#include "editor/UBrimPageWorkContainer.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UBrimRuler.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxlib/kit/UBrimHints.h"
#include "options/UAppRuntimeOptions.h"
#include "options/UBrimLakeOptions.h"
#include "pbrimlake/export/UFunctionModules.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UHistoryProjectManager.h"
#include "components/core/UBrimRootGroup.h"
#include "resources/UURLHelper.h"
#include "talvik/TalvikSystemUtils.h"

#include <QEvent>
#include <QTimer>

namespace {
// Runs a procedure when the watched control sees a mouse button released.
class TMouseUpWatcher : public QObject
{
public:
    // AParent owns the watcher and deletes it along with itself. Construction alone watches
    // nothing; the caller still has to pass the object to installEventFilter.
    TMouseUpWatcher(QObject *AParent, std::function<void()> AProc) : QObject(AParent), FProc(std::move(AProc)) {}
    bool eventFilter(QObject *, QEvent *e) override
    {
        // Any mouse button counts. An empty procedure is skipped because calling an empty
        // std::function throws, and returning false lets the control handle the release as usual.
        if (e->type() == QEvent::MouseButtonRelease && FProc)
            FProc();
        return false;
    }

private:
    std::function<void()> FProc;
};
} // namespace

// Null while there is no container. The handlers below ask again at each trigger instead of
// keeping a pointer, since the page may have changed in between.
TBrimPageWorker *TFrm_Main::ViewPageWorker() const
{
    TBrimPageWorkContainer *c = PageWorkContainer();
    return c ? c->Worker() : nullptr;
}

// Gives the next tab in a closed cycle of four: starting at LtIcon, the steps are LtUserLibs,
// LtMaster, LtCom and LtIcon again. A value outside the four starts over at LtCom.
TLibType TFrm_Main::NextLibType(TLibType AValue)
{
    switch (AValue) {
    case LtCom:
        return LtIcon;
    case LtIcon:
        return LtUserLibs;
    case LtUserLibs:
        return LtMaster;
    case LtMaster:
        return LtCom;
    }
    return LtCom;
}

// Needs the menu's actions to exist already: names missing from the table below, such as Act_Undo
// or Act_ShowRuler, are looked up and connected without a test. Call it once per window, because a
// second call would connect every handler again, and a toggle such as Act_DisplayGrid would then
// flip twice and end where it began.
void TFrm_Main::ConnectViewActions()
{
    // The view commands that have no menu entry of their own (keys and toolbar only).
    const struct
    {
        const char *Name, *Category, *Keys;
    } extra[] = {{"Act_ZoomIn", "PageWorker", "Ctrl+="},
                 {"Act_ZoomOut", "PageWorker", "Ctrl+-"},
                 {"Act_ZoomNone", "PageWorker", "Ctrl+1"},
                 {"Act_DisplayGrid", "PageWorker", "Ctrl+,"},
                 {"Act_AlignGrid", "PageWorker", "Ctrl+Shift+,"},
                 {"Act_PrintAllPages", "PageWorker", "Ctrl+Shift+P"},
                 {"Act_DisplayTextinputer", "PageWorker", ""},
                 {"Act_ChangeScreenOrint", "PageWorker", ""},
                 {"Act_RightSwitchLib", "Main", "Ctrl+Tab"},
                 {"Act_Display_ProjectPanel", "Main", ""}};
    // An action that already exists keeps its own category and keys; the table only fills the
    // gaps.
    for (const auto &e : extra)
        if (!Action(QLatin1String(e.Name)))
            AddAction(QLatin1String(e.Name), QLatin1String(e.Category), QKeySequence(QLatin1String(e.Keys)));
    // "Ctrl + +" as the shortcut list shows it: the plus typed with Shift, and
    // the keypad's.
    if (TAcrossAction *zoomIn = Action(QStringLiteral("Act_ZoomIn")))
        zoomIn->SetAltShortCuts({QKeySequence(QStringLiteral("Ctrl++")), QKeySequence(QStringLiteral("Ctrl+Shift++")),
                                 QKeySequence(QStringLiteral("Ctrl+Shift+="))});
    Action(QStringLiteral("Act_Display_Help"))->setCheckable(true);
    // Passing this as the context object ends each connection with the window, so the captured
    // pointer isn't used after that.
    auto on = [this](const char *name, auto proc) {
        connect(Action(QLatin1String(name)), &QAction::triggered, this, proc);
    };
    // --- page worker
    on("Act_ZoomIn", [this] {
        // Zooming is ignored during a preview, and the next two commands keep the same rule.
        if (TBrimPageWorker *w = ViewPageWorker(); w && !w->IsPreview())
            w->ZoomIn();
    });
    on("Act_ZoomOut", [this] {
        if (TBrimPageWorker *w = ViewPageWorker(); w && !w->IsPreview())
            w->ZoomOut();
    });
    on("Act_ZoomNone", [this] {
        if (TBrimPageWorker *w = ViewPageWorker(); w && !w->IsPreview())
            w->ZoomTo100();
    });
    on("Act_Undo", [] { Main()->EditAction()->Undo(); });
    on("Act_Redo", [] { Main()->EditAction()->Redo(); });
    on("Act_DisplayGrid", [this] {
        TBrimPageWorker *w = ViewPageWorker();
        if (!w)
            return;
        // Showing the grid and snapping to it are separate switches here:
        // hiding the grid leaves snapping as the user set it.
        w->Params()->SetIsShowGrid(!w->Params()->IsShowGrid());
        // Copied back from the page's parameters after the change, so the stored option matches
        // what the page really took.
        GetAppOption()->Worker.IsShowGrid = w->Params()->IsShowGrid();
    });
    on("Act_AlignGrid", [this] {
        TBrimPageWorker *w = ViewPageWorker();
        if (!w)
            return;
        w->Params()->SetIsSnapToGrid(!w->Params()->IsSnapToGrid());
        GetAppOption()->Worker.IsSnapToGrid = w->Params()->IsSnapToGrid();
    });
    on("Act_DisplayTextinputer", [this] {
        if (TBrimPageWorker *w = ViewPageWorker())
            w->ShowTextInputer();
    });
    on("Act_ChangeScreenOrint", [this] { RotateCurrentPage(); });
    on("Act_PrintAllPages", [this] {
        // Without an adapter the command does nothing and shows no message.
        if (FunctionModules()->Adapter())
            FunctionModules()->Print(this, PtProject);
    });
    // --- rulers and guide lines
    on("Act_ShowRuler", [this] {
        TBrimPageWorkContainer *c = PageWorkContainer();
        if (!c)
            return;
        SetShowRuler(!c->IsShowRuler(), true);
        if (TBrimPageWorker *w = ViewPageWorker())
            w->HideTextInputer(0);
    });
    on("Act_ShowGuideLines", [this] {
        if (TBrimPageWorkContainer *c = PageWorkContainer())
            SetShowGuideLines(!c->IsShowGuideLines());
    });
    // Captures only the window and is copied into the two handlers below, since this local is gone
    // when they run. The entry is ticked explicitly because choosing a checkable action that is
    // already ticked can untick it.
    auto rulerMode = [this](TBrimRulerMode AMode, const char *AName) {
        TBrimPageWorkContainer *c = PageWorkContainer();
        if (!c || !c->RulerManager())
            return;
        c->RulerManager()->SetRulerMode(AMode);
        Action(QLatin1String(AName))->setChecked(true);
        GetAppOption()->Worker.RulerMode = AMode;
    };
    on("Act_RulerModePixel", [rulerMode] { rulerMode(rmPixel, "Act_RulerModePixel"); });
    on("Act_RulerModePercent", [rulerMode] { rulerMode(rmPercent, "Act_RulerModePercent"); });
    on("Act_DeleteGuideline", [this] {
        if (TBrimPageWorkContainer *c = PageWorkContainer())
            c->DeleteGuideLine();
    });
    on("Act_DeleteAllGuidelines", [this] {
        TBrimPageWorkContainer *c = PageWorkContainer();
        if (!c)
            return;
        const int answer = TAlert::YesNo(MessageStrs[msgMainDeleteAllGuideLinePrompt], MessageStrs[msgConfirm]);
        if (answer == mrYes || answer == mrOk)
            c->DeleteAllGuideLines();
    });
    on("Act_LockGuideLine", [this] {
        if (TBrimPageWorkContainer *c = PageWorkContainer())
            c->LockGuideLine();
    });
    // --- preview
    on("Act_Preview", [this] {
        if (TAppRuntimeOptions::IsTrue(QStringLiteral("isLinkDraging")))
            return;
        TBrimPageWorker *w = ViewPageWorker();
        if (!w || !w->CurrentPage())
            return;
        IBrimInteractionRuntime *runtime = InteractionRuntime();
        // While interactions are running, the preview isn't started from this handler: a short
        // timeout hands over to StartPreviewAfterInteractions. The window may be closed before
        // that, hence the QPointer.
        if (runtime && runtime->IsRunning()) {
            QPointer<TFrm_Main> self(this);
            CallByTimeOut(10, [self] {
                if (self)
                    self->StartPreviewAfterInteractions();
            }, this);
        } else {
            StartPreview();
        }
    });
    // --- help
    on("Act_Tutorial", [] { Main()->HelpAction()->OpenHelp(); });
    on("Act_shortCuts", [this] { ShowModalDialog(new TFrm_ShortCuts(this)); });
    on("Act_About", [this] { ShowModalDialog(new TFrm_About(this)); });
    on("Act_Support", [] { OpenURL(TURLHelper::WebLink(wlSupport)); });
    on("Act_Blog", [] { OpenURL(TURLHelper::WebLink(wlBlog)); });
    on("Act_HomePage", [] { OpenURL(TURLHelper::WebSiteBase()); });
    // --- window
    on("Act_Exit", [this] { close(); });
    on("Act_CleanRecent", [this] {
        THistoryProjectManager::Instance()->CleanAll();
        InitRecentMenu();
    });
    on("Act_Display_ProjectPanel", [this] { SwitchFuncPanel(0); });
    // The help frame takes the property panel's place until chosen again.
    on("Act_Display_Help", [this] { SwitchFuncPanel(FCurrentFuncPanelType == fpHelp ? 0 : 1); });
    on("Act_Display_Setting", [this] { ShowSettingDialog(); });
    on("Act_FullScreen", [this] { ToggleFullScreen(); });
    on("Act_RightSwitchLib", [this] { SwitchLibPanel(NextLibType(FCurrentLibType)); });
    on("Act_BrimWechat", [this] { ShowModalDialog(new TFrm_BrimWechat(this)); });
    on("Act_Facebook", [] { OpenURL(TURLHelper::WebLink(wlSocialPage1)); });
    on("Act_LinkedIn", [] { OpenURL(TURLHelper::WebLink(wlSocialPage2)); });
    // Stores the height of Lay_Libs when the mouse button is released, so a drag of the splitter
    // is saved once with its final position. The splitter owns the watcher.
    VXSplitter_Project->installEventFilter(new TMouseUpWatcher(VXSplitter_Project, [this] {
        GetAppOption()->MainView.ProjectSpliterPosition = Lay_Libs->height();
    }));

    // Comes last so that names added from the table above can be found too; a name without an
    // action is passed over.
    for (const QString &name : PendingMainActions())
        if (TAcrossAction *a = Action(name))
            ApplyMainActionAvailability(a);
}

// ---------------------------------------------------------------- rotation

void TFrm_Main::RotateCurrentPage()
{
    TBrimPageWorker *w = ViewPageWorker();
    if (!w || !w->CurrentPage())
        return;
    // Only mobile and pad projects have an orientation to switch; on other platforms the command
    // is ignored.
    const TBrimPlatform platform = w->ProjectParams().BrimPlatform;
    if (platform != MtMobile && platform != MtPad)
        return;
    const bool portrait = w->ScreenOrientation() == MoPortrait;
    // A page that holds components is never turned. With three components on a portrait page the
    // user gets the landscape message and the page stays portrait; with none it becomes landscape.
    if (w->RootGroup() && w->RootGroup()->GetComCount() > 0) {
        TAlert::Ok(portrait ? MessageStrs[msgMainRotateToLandscape] : MessageStrs[msgMainRotateToPortrait]);
        return;
    }
    w->SetScreenOrientation(portrait ? MoLandscape : MoPortrait);
}

// ---------------------------------------------------------------- rulers and guide lines

void TFrm_Main::SetShowGuideLines(bool Value)
{
    TBrimPageWorkContainer *c = PageWorkContainer();
    if (!c || !ViewPageWorker())
        return;
    c->SetIsShowGuideLines(Value);
    Action(QStringLiteral("Act_ShowGuideLines"))
        ->setText(c->IsShowGuideLines() ? MessageStrs[msgMainHideAllGuideLine] : MessageStrs[msgMainDisplayGuideLines]);
    TWorkerData &o = GetAppOption()->Worker;
    // The previous value is kept on every call, even if nothing changes. Hiding the ruler while
    // guide lines show leaves last true and shown false, so showing the ruler again restores them.
    // If the user had hidden them beforehand, hiding the ruler makes last false as well, and they
    // stay hidden.
    o.IsLastShowGuideLines = o.IsShowGuideLines;
    o.IsShowGuideLines = c->IsShowGuideLines();
    // Guide lines need the ruler, so it is switched on with them. Passing false keeps SetShowRuler
    // from restoring guide lines and calling back into this method.
    if (c->IsShowGuideLines() && !c->IsShowRuler())
        SetShowRuler(true, false);
}

// Hiding the ruler hides the guide lines too. Showing it brings them back only if AFollowGuides is
// set and they were visible before the last SetShowGuideLines call.
void TFrm_Main::SetShowRuler(bool Value, bool AFollowGuides)
{
    TBrimPageWorkContainer *c = PageWorkContainer();
    if (!c)
        return;
    TWorkerData &o = GetAppOption()->Worker;
    // Read up front, because SetShowGuideLines overwrites this flag.
    const bool lastGuides = o.IsLastShowGuideLines;
    c->SetIsShowRuler(Value);
    if (c->IsShowRuler()) {
        Action(QStringLiteral("Act_ShowRuler"))->setText(MessageStrs[msgMainHideRuler]);
        if (AFollowGuides && lastGuides)
            SetShowGuideLines(true);
    } else {
        Action(QStringLiteral("Act_ShowRuler"))->setText(MessageStrs[msgMainDisplayRuler]);
        SetShowGuideLines(false);
    }
    o.IsShowRuler = c->IsShowRuler();
}

// ---------------------------------------------------------------- full screen, options

void TFrm_Main::ToggleFullScreen()
{
    // This desktop's full-screen mode keeps the window's own state to return to.
    setUpdatesEnabled(false);
    // Leaving full screen returns to the saved state, so a maximized window becomes maximized
    // again. A window that was in the plain state also comes back maximized.
    if (FIsFullScreen)
        setWindowState(FOldWindowState == Qt::WindowNoState ? Qt::WindowMaximized : FOldWindowState);
    else {
        // The full-screen bit is masked out of the saved state, otherwise leaving could lead
        // straight back into full screen.
        FOldWindowState = windowState() & ~Qt::WindowFullScreen;
        setWindowState(windowState() | Qt::WindowFullScreen);
    }
    setUpdatesEnabled(true);
    // Must flip before the calls below, as the button's hint and the preview controller both take
    // the new value.
    FIsFullScreen = !FIsFullScreen;
    ApplyFullScreenLook();
    if (FPreviewController)
        FPreviewController->SetFullScreen(FIsFullScreen);
}

// The hint offers the opposite of the present state, so it has to be set again after each change
// of FIsFullScreen.
void TFrm_Main::ApplyFullScreenLook()
{
    SetHint(Control(QStringLiteral("Btn_FullScreen")),
            (FIsFullScreen ? MessageStrs[msgExitFullscreen] : MessageStrs[msgFullscreen]) + QStringLiteral(" (F11)"));
}

// Hands the dialog all it works on before showing it, as ShowModalDialog comes last. The page
// worker passed may be null, since the settings can be opened without a page container.
void TFrm_Main::ShowSettingDialog()
{
    auto *dialog = new TFrmAppSetting(this);
    // Keeps the toolbar button in step with the option when the dialog changes it. If the button
    // is missing or of another type, the cast gives null and nothing happens.
    dialog->FOnComLinkFlagVisibleChanged = [this] {
        if (auto *b = qobject_cast<TVXSpeedButton *>(Control(QStringLiteral("Btn_ShowComLinksFlag"))))
            b->SetIsChecked(GetAppOption()->Worker.IsShowComLinkFlag);
    };
    dialog->SetPageWorker(ViewPageWorker());
    dialog->SetProjectManager(FProjectManager.get());
    dialog->SetPageWorkerContainer(PageWorkContainer());
    dialog->SwitchAppSetting(StPage);
    ShowModalDialog(dialog);
}
