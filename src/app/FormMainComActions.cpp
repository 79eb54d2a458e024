// The main window's component and group actions: what each runs on the
// selection of the page worker's active group, the update rules of the group,
// edit-group, alignment and paste-style actions, and the format painter.
#include "FormMain.h"
#include "assets/autofill/UAutoFitManager.h"
#include "UMainFeatures.h"
#include "UMainManager.h"

#include "components/basic/UBrimComExtsImage.h"
#include "components/basic/UBrimMaster.h"
#include "components/core/UBrimComHooks.h"
#include "components/core/UBrimComIntf.h"
#include "components/core/UBrimFactory.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimGroupExts.h"
#include "components/core/UBrimRootGroup.h"
#include "dialogs/UAlert.h"
#include "editor/UBrimPageWorker.h"
#include "editor/tools/UFormatPainterLayer.h"
#include "editor/UComFragment.h"
#include "editor/UBrimPageWorkerTransforms.h"
#include "editor/UBrimSelectFrame.h"
#include "editor/UUndo.h"
#include "libs/vxlib/kit/VxAction.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/language/UMessageID.h"
#include "properties/UPropPanelContainer.h"
#include "resources/UURLHelper.h"
#include "pcommon/pages/UProjectManager.h"

#include <QApplication>
#include <algorithm>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// True when the focus widget is a one-line or multi-line text editor, read-only ones included,
// unlike IsTextField in the key handling. With no focus widget the casts of null give null, so the
// answer is false.
bool IsTextEditFocused()
{
    QWidget *f = QApplication::focusWidget();
    return qobject_cast<QLineEdit *>(f) || qobject_cast<QTextEdit *>(f) || qobject_cast<QPlainTextEdit *>(f);
}

} // namespace

// Hands out the selection of the active group only; a selection always belongs to one group.
// Without a page worker or an active group the list is empty, so callers may test its size and
// need no null check of their own.
QList<TBrimComponent *> TFrm_Main::GetSelectedComs() const
{
    if (!FPageWorker || !FPageWorker->ActiveGroup())
        return {};
    return FPageWorker->ActiveGroup()->SelItems();
}

// The direct children of the active group, selected or not. Children of nested groups are not
// gathered.
QList<TBrimComponent *> TFrm_Main::GetActiveGroupComs() const
{
    if (!FPageWorker || !FPageWorker->ActiveGroup())
        return {};
    return FPageWorker->ActiveGroup()->Items();
}

// Call it once per window, after the window's own action list exists: a second call would connect
// the handlers again and each trigger would run them twice. It first adds the missing actions,
// then connects handlers to them by name, then starts the key handling and the tool connections.
// Most handlers go through the local helper that checks the page worker.
void TFrm_Main::ConnectComActions()
{
    // The actions only the keyboard reaches; the list of the window has the
    // others.
    struct TKeyAction
    {
        const char *Name;
        const char *Category;
        const char *Keys;
    };
    // Every "Com" action here is also listed in ComShortcutSet, which switches the component keys
    // off while a text field has the focus. A new component key has to go into both places, or it
    // stays live while the user types.
    static const TKeyAction keyActions[] = {
        {"Act_MoveComUp", "Com", "Up"}, {"Act_MoveComDown", "Com", "Down"},
        {"Act_MoveComLeft", "Com", "Left"}, {"Act_MoveComRight", "Com", "Right"},
        {"Act_MoveComSnapGridUp", "Com", "Shift+Up"}, {"Act_MoveComSnapGridDown", "Com", "Shift+Down"},
        {"Act_MoveComSnapGridLeft", "Com", "Shift+Left"}, {"Act_MoveComSnapGridRight", "Com", "Shift+Right"},
        {"Act_UnSelAllCom", "Com", "Ctrl+Shift+A"},
        {"Act_TextComBold", "Com", "Ctrl+B"}, {"Act_TextComItalic", "Com", "Ctrl+I"},
        {"Act_TextComUnderline", "Com", "Ctrl+U"},
        {"Act_ComLeftAlign", "Com", "Ctrl+Alt+L"}, {"Act_ComHoriCenterAlign", "Com", "Ctrl+Alt+C"},
        {"Act_ComRightAlign", "Com", "Ctrl+Alt+R"}, {"Act_ComTopAlign", "Com", "Ctrl+Alt+T"},
        {"Act_ComVertCenterAlign", "Com", "Ctrl+Alt+M"}, {"Act_ComBottomAlign", "Com", "Ctrl+Alt+B"},
        {"Act_ComSpaceHori", "Com", "Ctrl+Shift+H"}, {"Act_ComSpaceVert", "Com", "Ctrl+Shift+U"},
        {"Act_SizeComByOnePixelLeft", "Com", "Alt+Left"}, {"Act_SizeComByOnePixelRight", "Com", "Alt+Right"},
        {"Act_SizeComByOnePixelUp", "Com", "Alt+Up"}, {"Act_SizeComByOnePixelDown", "Com", "Alt+Down"},
        {"Act_SetComSizeLarge", "Com", "Ctrl+]"}, {"Act_SetComSizeSmall", "Com", "Ctrl+["},
        {"Act_MindMap", "Project", ""},
    };
    // An action the window already has is left alone with its own shortcut; only absent names are
    // created. This has to come before the connections below, which look each action up by name
    // and need it to exist.
    for (const TKeyAction &k : keyActions)
        if (!Action(QLatin1String(k.Name)))
            AddAction(QLatin1String(k.Name), QLatin1String(k.Category), QKeySequence(QLatin1String(k.Keys)));
    // Not part of the table above, so the action must already exist when this runs: the result is
    // used without a check.
    Action(QStringLiteral("Act_PasteStyle"))->SetWinShortCut(QKeySequence(QStringLiteral("Ctrl+Shift+V")));

    // Connects a named action to a handler that runs only while there is a page worker. The check
    // is made at each trigger, not at connection time, so the handlers passed in may use
    // FPageWorker directly. The handler is copied into the connection and outlives this method.
    auto on = [this](const char *name, std::function<void()> proc) {
        connect(Action(QLatin1String(name)), &QAction::triggered, this, [this, proc] {
            if (FPageWorker)
                proc();
        });
    };
    // Looks the active group up anew at each call, because it changes as groups are entered and
    // left. It uses the page worker unchecked, so call it only from handlers connected through the
    // helper above. The result can be null.
    auto group = [this] { return FPageWorker->ActiveGroup(); };

    on("Act_BringToFront", [this] { RunZOrder(int(TComsZOrderMode::CzBringToFront)); });
    on("Act_SendToBack", [this] { RunZOrder(int(TComsZOrderMode::CzSendToBack)); });
    on("Act_MoveUpLayer", [this] { RunZOrder(int(TComsZOrderMode::CzBringForward)); });
    on("Act_MoveDownLayer", [this] { RunZOrder(int(TComsZOrderMode::CzBringBackward)); });
    on("Act_DeleteCom", [this] { RunDeleteCom(); });
    const std::pair<const char *, TPosDirection> moves[] = {
        {"Act_MoveComUp", DtUp}, {"Act_MoveComDown", DtDown}, {"Act_MoveComLeft", DtLeft}, {"Act_MoveComRight", DtRight}};
    for (const auto &[name, dir] : moves) {
        // A structured binding cannot be captured by a lambda in C++17, so the direction is copied
        // into a plain variable first. The loops below do the same.
        const TPosDirection d = dir;
        on(name, [this, d] { FPageWorker->MoveCom(d, false); });
    }
    const std::pair<const char *, TPosDirection> gridMoves[] = {{"Act_MoveComSnapGridUp", DtUp},
                                                                {"Act_MoveComSnapGridDown", DtDown},
                                                                {"Act_MoveComSnapGridLeft", DtLeft},
                                                                {"Act_MoveComSnapGridRight", DtRight}};
    for (const auto &[name, dir] : gridMoves) {
        const TPosDirection d = dir;
        on(name, [this, d] { FPageWorker->MoveCom(d, true); });
    }
    const std::pair<const char *, TPosDirection> sizes[] = {{"Act_SizeComByOnePixelLeft", DtLeft},
                                                            {"Act_SizeComByOnePixelRight", DtRight},
                                                            {"Act_SizeComByOnePixelUp", DtUp},
                                                            {"Act_SizeComByOnePixelDown", DtDown}};
    for (const auto &[name, dir] : sizes) {
        const TPosDirection d = dir;
        on(name, [this, d] { FPageWorker->SizeComByOnePixel(d); });
    }
    on("Act_SetComSizeLarge", [this] { FPageWorker->SetComPropSizeIncrease(); });
    on("Act_SetComSizeSmall", [this] { FPageWorker->SetComPropSizeDecrease(); });
    on("Act_CopyCom", [this] { FPageWorker->CopyComToClipboard(); });
    on("Act_CutCom", [this] {
        Action(QStringLiteral("Act_CopyCom"))->trigger();
        RunDeleteCom();
    });
    on("Act_PasteCom", [this] {
        // Text fields paste their own text.
        if (!IsTextEditFocused())
            PasteFromClipboard(QPointF(), false);
    });
    // Pastes where the context menu was opened, not where the pointer is now: by the time the
    // command is chosen the pointer has moved onto the menu.
    on("Act_PasteComFromMousePoint", [this] {
        TBrimGroup *g = FPageWorker->ActiveGroup();
        if (!g)
            return;
        auto *view = qobject_cast<QGraphicsView *>(FPageWorkView);
        if (!view)
            return;
        // The stored menu position is in window coordinates. It goes from the window to the view
        // and then to the scene; mapFrom needs the view to be a descendant of this window.
        const QPointF scenePos = view->mapToScene(view->mapFrom(this, FComPopupMenuMousePos.toPoint()));
        QPointF p = FPageWorker->Content()->AbsoluteToLocal(scenePos);
        // The paste point has to be relative to the active group. With a content point of (120,
        // 80) and a group offset of (100, 50) the components go to (20, 30).
        p -= g->PosOffset();
        PasteFromClipboard(p, true);
    });
    on("Act_PasteStyle", [this] { FPageWorker->PasteComStyleFromCurrent(); });
    on("Act_CloneCom", [group] {
        if (group())
            group()->CloneCom(QPointF(6, 6));
    });
    on("Act_CopyComToBitmap", [this] { FPageWorker->CopyComBitmapToClipoard(false); });
    on("Act_SaveAsComsToImage", [this] { SaveSelectionAsImage(); });
    on("Act_LockCom", [group] {
        if (group())
            group()->LockComs();
    });
    on("Act_UnLockCom", [this, group] {
        if (FLockComInCurrentPos && group()) {
            group()->UnLockCom(FLockComInCurrentPos, true);
            FPageWorker->MarkCurrentPageChanged();
        }
        // Forgotten even when nothing was unlocked, so a later trigger cannot act on a component
        // remembered from an earlier menu.
        FLockComInCurrentPos = nullptr;
    });
    on("Act_UnlockAllComs", [this] {
        TBrimRootGroup *root = FPageWorker->RootGroup();
        // The page counts as changed only if the call reports that something was unlocked;
        // otherwise it is not marked.
        if (root && root->UnLockAllComs())
            FPageWorker->MarkCurrentPageChanged();
    });
    on("Act_LockComSizeSwitch", [group] {
        if (group())
            group()->LockComsSizeSwitch();
    });
    on("Act_SelAllCom", [group] {
        if (group())
            group()->SelAll();
    });
    on("Act_UnSelAllCom", [group] {
        if (group())
            group()->SelNone(true);
    });
    on("Act_ImageComFitToWidth", [this] { RunImageFit(0); });
    on("Act_ImageComFitToHeight", [this] { RunImageFit(1); });
    on("Act_ImageComFitToActualSize", [this] { RunImageFit(2); });
    on("Act_TextComBold", [this] { FPageWorker->SetSelectedTextComponentFontStyle(fsBold); });
    on("Act_TextComItalic", [this] { FPageWorker->SetSelectedTextComponentFontStyle(fsItalic); });
    on("Act_TextComUnderline", [this] { FPageWorker->SetSelectedTextComponentFontStyle(fsUnderline); });
    const std::pair<const char *, TComsAlignment> aligns[] = {
        {"Act_ComLeftAlign", CaLeft},        {"Act_ComHoriCenterAlign", CaCenter},
        {"Act_ComRightAlign", CaRight},      {"Act_ComTopAlign", CaTop},
        {"Act_ComVertCenterAlign", CaMiddle}, {"Act_ComBottomAlign", CaBottom},
        {"Act_ComSpaceHori", CaEqualSpaceHori}, {"Act_ComSpaceVert", CaEqualSpaceVert}};
    for (const auto &[name, mode] : aligns) {
        const int m = int(mode);
        on(name, [this, m] { RunAlignment(m); });
    }
    on("Act_Remark", [this] { RunRemark(); });
    on("Act_Master", [this] { FPageWorker->Master(true, QString()); });
    on("Act_UnMaster", [this] { FPageWorker->UnMaster(true, true, nullptr); });
    // Takes the first selected component when several are selected, whereas cropping and slicing
    // below need a selection of exactly one.
    on("Act_TransToImg", [this] {
        if (!GetSelectedComs().isEmpty())
            TransToImage(FPageWorker, GetSelectedComs().first());
    });
    on("Act_CropImage", [this] {
        if (TBrimComponent *c = SelectedSingleComponent())
            DoCropImage(c);
    });
    on("Act_BreakImage", [this] {
        if (TBrimComponent *c = SelectedSingleComponent())
            doBreakImage(c);
    });
    on("Act_FormatPainter", [this] { StartFormatPainter(); });
    on("Act_Group", [this] {
        // One action serves both directions. Act_GroupUpdate keeps the tag in step with the
        // selection: 0 groups, 1 ungroups. An unset tag reads as 0, so before the first update the
        // action groups.
        if (Action(QStringLiteral("Act_Group"))->property("tag").toInt() == 0)
            Main()->EditAction()->Group();
        else
            Main()->EditAction()->UnGroup();
    });
    // Decides from the selection at the moment of the trigger and does not read the tag set by
    // Act_EditGroupUpdate. A single selected group is entered first; only without one does the
    // command leave the group being edited. The root group can be neither entered nor left.
    on("Act_EditGroup", [this, group] {
        TBrimComponent *single = SelectedSingleComponent();
        auto *g = single ? dynamic_cast<TBrimGroup *>(single) : nullptr;
        if (g && !g->IsRootGroup())
            FPageWorker->EditGroup(g, true, nullptr);
        else if (group() && !group()->IsRootGroup() && group()->IsEditing())
            FPageWorker->EndEditGroup(group(), true, nullptr);
    });

    on("Act_ImageComInsertPicture", [this] {
        // The single image or cover flow opens its picture picker.
        TBrimComponent *c = SelectedSingleComponent();
        // With no single selection the component is null, both casts give null and nothing
        // happens.
        if (auto *image = dynamic_cast<TBrimImage *>(c))
            image->LoadImage();
        else if (auto *cover = dynamic_cast<TBrimCoverFlow *>(c))
            cover->LoadImage();
    });
    on("Act_ExportControlFragment", [this] {
        if (GetSelectedComs().isEmpty())
            return;
        TComFragment fragment;
        fragment.SetPageWorker(FPageWorker);
        // A file name callback set on the window is passed on to the fragment, so the window's
        // owner can answer in place of the fragment. If none is set, the fragment's own member
        // stays untouched.
        if (OnAskSaveFileName)
            fragment.OnAskSaveFileName = OnAskSaveFileName;
        fragment.ExportFragment();
    });
    on("Act_ImportControlFragment", [this] {
        if (!FPageWorker->CurrentPage())
            return;
        TComFragment fragment;
        fragment.SetPageWorker(FPageWorker);
        if (OnAskOpenFileName)
            fragment.OnAskOpenFileName = OnAskOpenFileName;
        // Where the page menu was opened.
        fragment.ImportFragment(mapToGlobal(FComPopupMenuMousePos));
    });
    // The component menu's fill commands on the one selected text area.
    const std::pair<const char *, bool> fills[] = {{"Mu_AutoFillAgain", true}, {"Mu_AutoFIllClear", false}};
    for (const auto &[name, again] : fills) {
        const bool fill = again;
        // These are menu entries, not actions of the list, so they bypass the helper above and
        // have to check the page worker themselves. Components that do not implement ITextAutoFill
        // are ignored.
        connect(MenuEntry(QLatin1String(name)), &QAction::triggered, this, [this, fill] {
            TBrimComponent *c = SelectedSingleComponent();
            auto *text = dynamic_cast<ITextAutoFill *>(c);
            if (!FPageWorker || !text)
                return;
            if (fill)
                text->AutoFill();
            else
                text->ClearFill();
            // Both filling and clearing alter the text without going through a property editor, so
            // the change is announced here by property name.
            FPageWorker->NotifyPropertiesChange(c, {QStringLiteral("MultilineText")}, true);
        });
    }

    ConnectPopupTransform();
    // Installs a filter on the whole application that feeds the window's key and mouse handlers,
    // and starts watching focus changes, which switch the component shortcuts on and off.
    InitKeyHandling();
    ConnectRepeaterTransform();
    ConnectEditorToolActions();
    // The auto-fill panel opens under its toolbar button and closes again.
    connect(Action(QStringLiteral("Act_AutoFit")), &QAction::triggered, this, [this] { ToggleAutoFitPanel(); });
    connect(Action(QStringLiteral("Act_AddComToUserlib")), &QAction::triggered, this, [this] { AddComToUserLibrary(); });
}

void TFrm_Main::ToggleAutoFitPanel()
{
    TAutoFitManager *m = TAutoFitManager::I();
    if (m->GetVisible()) {
        m->Hide();
        return;
    }
    // The panel is anchored to its toolbar button. If the button is absent or hidden, the window
    // itself serves as the anchor.
    QWidget *button = Control(QStringLiteral("Btn_AutoFit"));
    m->Show(button && button->isVisible() ? button : static_cast<QWidget *>(this));
}

// The mode arrives as the integer value of TComsZOrderMode; a value outside the four cases does
// nothing.
void TFrm_Main::RunZOrder(int AMode)
{
    switch (TComsZOrderMode(AMode)) {
    case TComsZOrderMode::CzBringToFront: Main()->Edit_Com_BringtoFront(); break;
    case TComsZOrderMode::CzSendToBack: Main()->Edit_Com_SendToBack(); break;
    case TComsZOrderMode::CzBringForward: Main()->Edit_Com_BringForward(); break;
    case TComsZOrderMode::CzBringBackward: Main()->Edit_Com_SendBackward(); break;
    }
}

// Expects a page worker, which the action connection guarantees. AMode is the integer value of a
// TComsAlignment.
void TFrm_Main::RunAlignment(int AMode)
{
    TBrimGroup *g = FPageWorker->ActiveGroup();
    if (!g)
        return;
    g->ChangeComsAlignment(TComsAlignment(AMode));
    g->setFocus();
}

// Shared by the delete and cut commands; Backspace also ends up here by triggering the delete
// action. It does nothing if the active group forbids deleting its children or nothing is
// selected.
void TFrm_Main::RunDeleteCom()
{
    TBrimGroup *g = FPageWorker->ActiveGroup();
    if (!g || !g->CanDeleteChildCom() || g->SelItems().isEmpty())
        return;
    g->DeleteSelComs(true);
    // Comes after the deletion: the property panel drops its component list only once the
    // components are really gone, and a refused deletion leaves that list alone.
    if (FPropPanelContainer)
        FPropPanelContainer->ClearBuilderComListAfterSelComsDelete();
}

// Edits the remark of exactly one component; sticky notes are excluded. The question is not asked
// while a popup is open.
void TFrm_Main::RunRemark()
{
    const QList<TBrimComponent *> sel = GetSelectedComs();
    if (sel.size() != 1 || sel.first()->TypeID() == QLatin1String("StickyNote"))
        return;
    if (QApplication::activePopupWidget())
        return;
    TBrimComponent *com = sel.first();
    const QString text = TAlert::InputText(true, com->RemarkText(), MessageStrs[msgPropTitleRemark],
                                           MessageStrs[msgPropTitleRemark]);
    // The answer's result is kept in a static member of the alert, so it has to be read before
    // another alert can overwrite it. Any result but 1 drops the typed text.
    if (TAlert::ModalResult != 1)
        return;
    SetComsPropValue(sel, QStringLiteral("RemarkText"), true, nullptr, nullptr, text);
}

// Fits the single selected image: 0 to width, 1 to height, anything else to actual size. The fit
// changes the component directly, so the undo entries are worked out by comparing its bounds
// before and after.
void TFrm_Main::RunImageFit(int AKind)
{
    TBrimComponent *com = SelectedSingleComponent();
    auto *fit = dynamic_cast<IImageFit *>(com);
    if (!fit)
        return;
    const QRectF before = com->BoundsRect();
    // Has to be matched by EndUndoBatch below; a return added in between would leave the batch
    // open.
    FPageWorker->BeginUndoBatch();
    switch (AKind) {
    case 0: fit->FitToWidth(); break;
    case 1: fit->FitToHeight(); break;
    default:
        fit->ActualSize();
        // The parent's layout runs before the bounds are read again, so the recorded size is the
        // one the component ends up with.
        if (TBrimGroup *g = com->ParentGroup())
            g->DoAdjustChildrenLayout();
        break;
    }
    const QRectF after = com->BoundsRect();
    QList<TPropertyUndoEntry> entries;
    auto add = [&](const char *name, double oldValue, double newValue) {
        // The entry takes the new value before the old one. A width going from 200 to 320 gives
        // Width, 320, 200, while an unchanged height gives no entry.
        if (oldValue != newValue)
            entries << TPropertyUndoEntry{com, QLatin1String(name), newValue, oldValue};
    };
    add("Width", before.width(), after.width());
    add("Height", before.height(), after.height());
    if (AKind != 2) {
        add("X", before.x(), after.x());
        add("Y", before.y(), after.y());
    }
    if (!entries.isEmpty())
        FPageWorker->AddPropertyUndo(entries);
    // The flag tells whether anything was recorded, so a fit that changed nothing passes false and
    // adds no property entry.
    FPageWorker->EndUndoBatch(!entries.isEmpty());
    FPageWorker->ResetSelFrameSize();
}

// Connects one component to the window, and with ARecursive also everything below it, depth first.
// OnComCreated calls it without recursion for each component it is told of.
void TFrm_Main::HookComEvents(TBrimComponent *ACom, bool ARecursive)
{
    if (!ACom)
        return;
    HookComLinkEvents(ACom);
    if (TBrimGroup *g = dynamic_cast<TBrimGroup *>(ACom)) {
        // Assigned, not added, so hooking the same group again replaces this callback. It runs the
        // window's clean-up for each component about to go: interactions aiming at it and its link
        // sources. The callback holds the plain window pointer and is valid only while the window
        // lives.
        g->OnBeforeDeleteSelComs = [this](const QList<TBrimComponent *> &AComs) { OnBeforeDeleteSelComs(AComs); };
        if (ARecursive)
            for (TBrimComponent *c : g->Items())
                HookComEvents(c, true);
    }
}

void TFrm_Main::SetSelectedComsIconAsset(TBrimBaseIconAsset *AAsset)
{
    if (FPageWorker)
        FPageWorker->SetComsIconAsset(AAsset, GetSelectedComs());
}

// ---------------------------------------------------------------- update rules

void TFrm_Main::Act_GroupUpdate()
{
    TAcrossAction *act = Action(QStringLiteral("Act_Group"));
    const QList<TBrimComponent *> sel = GetSelectedComs();
    bool visible = false;
    const bool hasMaster =
        std::any_of(sel.begin(), sel.end(), [](TBrimComponent *c) { return dynamic_cast<TBrimMaster *>(c); });
    if (sel.isEmpty() || hasMaster) {
        visible = false;
    } else if (sel.size() == 1) {
        TBrimGroup *g = dynamic_cast<TBrimGroup *>(sel.first());
        if (g) {
            act->setText(MessageStrs[msgUnGroup]);
            act->setProperty("tag", 1);
            // A composite component is a group by type but may not be taken apart, so the action
            // stays hidden for it.
            visible = !dynamic_cast<ICompositeCom *>(g);
        }
    } else {
        act->setText(MessageStrs[msgCombineGroup]);
        act->setProperty("tag", 0);
        visible = true;
        // More than one selected component implies a page worker, since GetSelectedComs returns an
        // empty list without one.
        TBrimGroup *active = FPageWorker->ActiveGroup();
        if (active && !active->IsRootGroup())
            visible = active->IsAllowEmpty() || sel.size() < active->Items().size();
    }
    act->setVisible(visible);
    // Disabled as well as hidden, so that nothing can trigger the action with a stale tag.
    act->setEnabled(visible);
    const int tag = act->property("tag").toInt();
    // The toolbar has two buttons for the one action; the tag decides which of them is live, and
    // never both at once.
    if (QWidget *b = Control(QStringLiteral("Btn_Group")))
        b->setEnabled(visible && tag == 0);
    if (QWidget *b = Control(QStringLiteral("Btn_UnGroup")))
        b->setEnabled(visible && tag == 1);
}

// Offers to enter the single selected group or, failing that, to leave the nested group being
// edited. Read-only groups, masters and content panels cannot be entered, so they fall through to
// the second case.
void TFrm_Main::Act_EditGroupUpdate()
{
    TAcrossAction *act = Action(QStringLiteral("Act_EditGroup"));
    bool visible = false;
    const QList<TBrimComponent *> sel = GetSelectedComs();
    TBrimGroup *single = sel.size() == 1 ? dynamic_cast<TBrimGroup *>(sel.first()) : nullptr;
    TBrimGroup *active = FPageWorker ? FPageWorker->ActiveGroup() : nullptr;
    if (single && single->EditMode() != emReadonly && !single->IsRootGroup() && !dynamic_cast<TBrimMaster *>(single) &&
        !single->inherits("TBrimContentPanelBase")) {
        act->setText(MessageStrs[msgEditGroup]);
        act->setProperty("tag", 0);
        visible = true;
    } else if (active && !active->IsRootGroup() && active->IsEditing()) {
        act->setText(MessageStrs[msgEndEditGroup]);
        act->setProperty("tag", 1);
        visible = true;
    }
    act->setVisible(visible);
}

// Aligning and spacing need at least two components. The names repeat those connected in
// ConnectComActions, so a new mode has to be added to both lists.
void TFrm_Main::Act_ComAlignmentUpdate()
{
    const bool enabled = GetSelectedComs().size() > 1;
    for (const char *name : {"Act_ComLeftAlign", "Act_ComHoriCenterAlign", "Act_ComRightAlign", "Act_ComTopAlign",
                             "Act_ComVertCenterAlign", "Act_ComBottomAlign", "Act_ComSpaceHori", "Act_ComSpaceVert"})
        if (TAcrossAction *a = Action(QLatin1String(name)))
            a->setEnabled(enabled);
}

void TFrm_Main::Act_PasteStyleUpdate()
{
    const QList<TBrimComponent *> sel = GetSelectedComs();
    // Only a table selected alone turns pasting off; a table among several selected components
    // does not.
    const bool table = sel.size() == 1 && dynamic_cast<ITable *>(sel.first());
    Action(QStringLiteral("Act_PasteStyle"))
        ->setEnabled(FPageWorker && FPageWorker->CurrentSourceStyleCom() && !table);
}

// ---------------------------------------------------------------- tools

void TFrm_Main::StartFormatPainter()
{
    if (!FPageWorker || FFormatPainterOpen)
        return;
    TAppOption *options = GetAppOption();
    if (options->IsPromptUseFormatPainter) {
        // The prompt receives the current choice and its outcome is stored back, so the hint stops
        // appearing once the user declines it. It is shown before anything is held, while the
        // window still works normally.
        bool again = options->IsPromptUseFormatPainter;
        TAlert::PromptAgain(TDialogButtonTypes{TDialogButtonType::BtOk}, MessageStrs[msgAboutFormatPainter], again,
                            MessageStrs[msgHowtoUseFormatPainter], TURLHelper::TutorialURL().FormatPainterURL());
        options->IsPromptUseFormatPainter = again;
    }
    if (FProjectManager && FProjectManager->Display())
        FProjectManager->Display()->SetIsFunctionEnabled(false);
    DisableShortCuts({QStringLiteral("Act_Undo"), QStringLiteral("Act_Redo")});
    // Ends a hand drag begun with the space bar, which would otherwise still hold the pointer when
    // the painter starts.
    FPageWorker->SetIsDragging(false);
    FPageWorker->StartCopyStyle();
    // Set before the layer opens, so that a close coming from the layer already finds the painter
    // marked as open and is not ignored.
    FFormatPainterOpen = true;
    if (FFormatPainterLayer) {
        FFormatPainterLayer->SetPageWorker(FPageWorker);
        FFormatPainterLayer->SetIsOpen(true);
    }
}

// Does nothing unless the painter is open, so repeated calls are harmless. It gives back what
// StartFormatPainter took: the project display's functions and the undo and redo shortcuts.
void TFrm_Main::OnFormatPainterClose()
{
    if (!FFormatPainterOpen)
        return;
    // Cleared first, so a nested call during the steps below returns at once and nothing is
    // restored twice.
    FFormatPainterOpen = false;
    if (FProjectManager && FProjectManager->Display())
        FProjectManager->Display()->SetIsFunctionEnabled(true);
    RestoreShortCuts();
    // The painter is a tool of the canvas: its keys (Ctrl+Z first) work there
    // again, not in whatever widget Qt picks when the layer hides.
    GiveKeysToCanvas();
}

void TFrm_Main::MarkUnavailable(QAction *AAction) { MarkMainActionUnavailable(AAction); }

void TFrm_Main::MarkUnavailable(const QStringList &ANames)
{
    for (const QString &name : ANames)
        MarkUnavailable(Action(name));
}
