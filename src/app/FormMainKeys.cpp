// The main window's own key and mouse handling: the order in which a key or
// a mouse event reaches the form-level hooks, the open tools and the page
// editor, the editor keys that are no action shortcuts, the hand drag, and
// the switching of the component shortcut keys while a text field has the
// focus.
#include "FormMain.h"
#include "assets/icons/UIconManager.h"
#include "preview/UTextInputManager.h"

#include "components/core/UBrimComIntf.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimGroupExts.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UBrimSelectFrame.h"
#include "editor/UBrimTextInputer.h"
#include "editor/UUndo.h"
#include "editor/tools/UCropUtil.h"
#include "UOutlinePanel.h"
#include "libs/vxlib/kit/UAppStatus.h"
#include "libs/vxlib/kit/URootUI.h"
#include "libs/vxlib/kit/VxAction.h"
#include "navigation/FrameProjectPanel.h"
#include "options/UAppRuntimeOptions.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UProjectManager.h"
#include "properties/UBrimInteractiveStatePopupPanel.h"
#include "properties/colors/UBrimColorsManager.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QScopeGuard>
#include <QTimer>
#include <QScrollArea>
#include <QWheelEvent>
#include <QAbstractItemView>
#include <QPointer>

namespace {

// Feeds the window's handlers with the input of every widget inside it. It is
// an object of its own: the base form adds and removes itself as the
// application's filter while it drags.
class TMainInputFilter : public QObject
{
public:
    explicit TMainInputFilter(TFrm_Main *AOwner) : FForm(AOwner) {}

protected:
    bool eventFilter(QObject *obj, QEvent *e) override
    {
        if (obj == FForm && e->type() == QEvent::WindowActivate)
            FForm->WindowActivated();
        if (e->type() == QEvent::Polish) {
            FForm->PolishPropertyAreaBox(qobject_cast<QWidget *>(obj));
            return false;
        }
        if (e->type() == QEvent::Show || e->type() == QEvent::Hide) {
            // A dialog of the window, or any modal one (a question without a
            // parent), holds the window's commands while it shows; once it
            // goes they come back, also where no window manager hands the
            // window the keyboard again.
            auto *dialog = qobject_cast<QDialog *>(obj);
            if (dialog && ((dialog->parentWidget() && dialog->parentWidget()->window() == FForm) ||
                           (dialog->isModal() && dialog->isWindow())))
                FForm->DialogChildChanged(e->type() == QEvent::Show);
            // A click on the canvas moves the focus there before it ends an
            // edit in place: the canvas then got no keys, and nothing moves
            // the focus again once the editor has gone.
            if (e->type() == QEvent::Hide && FForm->PageWorker() && obj == FForm->PageWorker()->TextInputer())
                FForm->TextInputerHidden();
            return false;
        }
        if (e->type() == QEvent::ShortcutOverride && (static_cast<QKeyEvent *>(e)->modifiers() & Qt::ControlModifier)) {
            // Save follows an edit on the next turn of the event loop; Ctrl+S
            // typed right after the edit (an arrow, then Ctrl+S) must find it
            // on, or the save is dropped.
            auto *w = qobject_cast<QWidget *>(obj);
            TAcrossAction *save = FForm->Action(QStringLiteral("Act_ProjectSave"));
            if (w && w->window() == FForm && save && !save->isEnabled() && !FForm->IsActionListSuspended() &&
                FForm->ProjectManager() && FForm->ProjectManager()->CanSave())
                save->setEnabled(true);
        }
        if (e->type() == QEvent::ShortcutOverride && FForm->PageWorker() && FForm->PageWorker()->IsPreview()) {
            // The preview's keys (history, panel, remark, copy) are no shortcuts of the editor.
            auto *k = static_cast<QKeyEvent *>(e);
            const int key = k->key();
            const bool previewKey = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up ||
                                    key == Qt::Key_Down || key == Qt::Key_Home || key == Qt::Key_Return ||
                                    key == Qt::Key_Enter || (key >= Qt::Key_A && key <= Qt::Key_Z);
            if (previewKey && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
                e->accept();
            return false;
        }
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            break;
        default:
            return false;
        }
        auto *w = qobject_cast<QWidget *>(obj);
        if (!w || w->window() != FForm)
            return false;
        // Any key or click ends a gesture of the wheel.
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::MouseButtonPress ||
            e->type() == QEvent::MouseButtonDblClick)
            FForm->EndWheelGesture();
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            // A key goes to the focus widget first and then up its parents;
            // the window looks at it once.
            QWidget *first = QApplication::focusWidget() ? QApplication::focusWidget() : FForm;
            if (w != first)
                return false;
            auto *k = static_cast<QKeyEvent *>(e);
            int key = k->key();
            QChar ch = k->text().isEmpty() ? QChar() : k->text().at(0);
            if (e->type() == QEvent::KeyPress)
                return FForm->FormKeyDown(key, ch, k->modifiers());
            if (!k->isAutoRepeat()) {
                FForm->FormKeyUp(key, ch, k->modifiers());
                FForm->RequestActionUpdate();
            }
            return false;
        }
        case QEvent::Wheel: {
            if (FLastWheel.Repeats(e))
                return false;
            if (FForm->PropertyAreaWheel(w, static_cast<QWheelEvent *>(e)))
                return true;
            bool handled = false;
            FForm->FormMouseWheel(static_cast<QWheelEvent *>(e)->modifiers(),
                                  static_cast<QWheelEvent *>(e)->angleDelta().y(), handled);
            return handled;
        }
        default: {
            // Mouse events also travel up the parents; one look each.
            if (FLastMouse.Repeats(e))
                return false;
            auto *m = static_cast<QMouseEvent *>(e);
            const QPointF p = FForm->mapFromGlobal(m->globalPosition());
            if (e->type() == QEvent::MouseMove)
                FForm->FormMouseMove(m->modifiers(), p);
            else if (e->type() == QEvent::MouseButtonRelease)
                FForm->FormMouseUp(m->button(), m->modifiers(), p);
            else
                FForm->FormMouseDown(m->button(), m->modifiers(), p, e->type() == QEvent::MouseButtonDblClick);
            return false;
        }
        }
    }

private:
    // The same event object is handed to each parent in turn. The window
    // system's events all live at one address, so the address alone does not
    // tell a new event from one travelling up: its type and time do.
    struct TSeenEvent
    {
        const QEvent *Event = nullptr;
        QEvent::Type Type = QEvent::None;
        quint64 Time = 0;
        bool Repeats(const QEvent *AEvent)
        {
            const auto *input = static_cast<const QInputEvent *>(AEvent);
            const bool same = Event == AEvent && Type == AEvent->type() && Time == input->timestamp();
            Event = AEvent;
            Type = AEvent->type();
            Time = input->timestamp();
            return same;
        }
    };
    TFrm_Main *FForm;
    TSeenEvent FLastMouse;
    TSeenEvent FLastWheel;
};

bool IsTextField(const QWidget *w)
{
    if (!w)
        return false;
    if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w) ||
        qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w))
        return !w->property("readOnly").toBool();
    if (auto *c = qobject_cast<const QComboBox *>(w))
        return c->isEditable();
    return false;
}

QGraphicsView *CanvasView(QWidget *AView)
{
    return qobject_cast<QGraphicsView *>(AView);
}

// The components whose in-place editor a key may not open.
bool DeclinesOpenByKey(TBrimComponent *ACom)
{
    return dynamic_cast<TBrimInvisualInteractiveCom *>(ACom) ||
           ACom->TypeID() == QLatin1String("CompositeComboBox");
}

} // namespace

void TFrm_Main::InitKeyHandling()
{
    FInputFilter = std::make_unique<TMainInputFilter>(this);
    qApp->installEventFilter(FInputFilter.get());
    connect(qApp, &QApplication::focusChanged, FInputFilter.get(),
            [this](QWidget *AOld, QWidget *ANow) { WatchFocus(AOld, ANow); });
}

void TFrm_Main::DialogChildChanged(bool AAdded)
{
    // A dialog of the window holds the commands until it is gone again.
    if (AAdded) {
        SetActionListSuspended(true);
        return;
    }
    if (AppStatusManager()->AppStatus() == TBrimAppStatus::asNormal)
        SetActionListSuspended(false);
    // The keys come back to the window: without a window manager nobody else
    // hands it the keyboard when its dialog goes, and its shortcuts stay dead.
    QPointer<TFrm_Main> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->isVisible() && !QApplication::activeModalWidget() && !QApplication::activePopupWidget())
            self->activateWindow();
    });
}

void TFrm_Main::TextInputerHidden()
{
    if (QWidget *focus = QApplication::focusWidget())
        WatchFocus(nullptr, focus);
}

void TFrm_Main::WindowActivated()
{
    if (AppStatusManager()->AppStatus() == TBrimAppStatus::asNormal) {
        SetActionListSuspended(false);
        RequestActionUpdate();
    }
}

// ---------------------------------------------------------------- tables

QString TFrm_Main::GetComNameByLetter(const QString &ALetter)
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("b"), QStringLiteral("Button")}, {QStringLiteral("a"), QStringLiteral("Label")},
        {QStringLiteral("t"), QStringLiteral("TextArea")}, {QStringLiteral("s"), QStringLiteral("Shape")},
        {QStringLiteral("c"), QStringLiteral("Icon")}, {QStringLiteral("e"), QStringLiteral("Image")},
        {QStringLiteral("r"), QStringLiteral("TextInput")}, {QStringLiteral("x"), QStringLiteral("Line")},
    };
    return names.value(ALetter.toLower());
}

const QStringList &TFrm_Main::ComShortcutSet()
{
    static const QStringList names = {
        QStringLiteral("Act_CopyCom"), QStringLiteral("Act_CutCom"), QStringLiteral("Act_PasteCom"),
        QStringLiteral("Act_PasteStyle"), QStringLiteral("Act_CloneCom"), QStringLiteral("Act_DeleteCom"),
        QStringLiteral("Act_MoveComLeft"), QStringLiteral("Act_MoveComRight"), QStringLiteral("Act_MoveComUp"),
        QStringLiteral("Act_MoveComDown"), QStringLiteral("Act_LockCom"), QStringLiteral("Act_SelAllCom"),
        QStringLiteral("Act_UnSelAllCom"), QStringLiteral("Act_Group"), QStringLiteral("Act_EditGroup"),
        QStringLiteral("Act_MoveComSnapGridLeft"), QStringLiteral("Act_MoveComSnapGridRight"),
        QStringLiteral("Act_MoveComSnapGridUp"), QStringLiteral("Act_MoveComSnapGridDown"),
        QStringLiteral("Act_SizeComByOnePixelLeft"), QStringLiteral("Act_SizeComByOnePixelRight"),
        QStringLiteral("Act_SizeComByOnePixelUp"), QStringLiteral("Act_SizeComByOnePixelDown"),
        QStringLiteral("Act_SetComSizeLarge"), QStringLiteral("Act_SetComSizeSmall"),
        QStringLiteral("Act_BringToFront"), QStringLiteral("Act_SendToBack"), QStringLiteral("Act_MoveUpLayer"),
        QStringLiteral("Act_MoveDownLayer"), QStringLiteral("Act_DisplayGrid"), QStringLiteral("Act_AlignGrid"),
        QStringLiteral("Act_ComLeftAlign"), QStringLiteral("Act_ComTopAlign"), QStringLiteral("Act_ComRightAlign"),
        QStringLiteral("Act_ComBottomAlign"), QStringLiteral("Act_ComHoriCenterAlign"),
        QStringLiteral("Act_ComVertCenterAlign"), QStringLiteral("Act_ComSpaceHori"),
        QStringLiteral("Act_ComSpaceVert"), QStringLiteral("Act_TextComBold"), QStringLiteral("Act_TextComItalic"),
        QStringLiteral("Act_TextComUnderline"),
    };
    return names;
}

// ---------------------------------------------------------------- shortcut switching

void TFrm_Main::SetComShortcuts(bool AOn, const QStringList &AExcept)
{
    for (const QString &name : ComShortcutSet())
        if (!AExcept.contains(name))
            if (TAcrossAction *a = Action(name))
                a->SetIsUseShortCut(AOn);
}

void TFrm_Main::EnableComShortcuts()
{
    if (!FPageWorker)
        return;
    // With a popup open above another popup the keys belong to them.
    int popups = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowType() == Qt::Popup)
            ++popups;
    if (popups > 1)
        return;
    if (FPageWorker->TextInputer() && FPageWorker->TextInputer()->IsShown()) {
        DisableAllComShortcuts();
        return;
    }
    SetComShortcuts(true, {});
}

void TFrm_Main::DisableComShortcuts()
{
    SetComShortcuts(false, {QStringLiteral("Act_PasteCom"), QStringLiteral("Act_SelAllCom"),
                            QStringLiteral("Act_DisplayGrid"), QStringLiteral("Act_AlignGrid")});
}

void TFrm_Main::DisableAllComShortcuts()
{
    DisableComShortcuts();
    SetComShortcuts(false, {});
}

bool TFrm_Main::CanvasHasFocus() const
{
    QWidget *f = QApplication::focusWidget();
    return f && FPageWorkView && (f == FPageWorkView || FPageWorkView->isAncestorOf(f));
}

bool TFrm_Main::CommitFieldAndGiveKeys(int AKey, QChar AKeyChar, Qt::KeyboardModifiers AShift)
{
    // Enter in a one-line property field commits it, as Tab does, and the
    // canvas takes the keys again, as after Esc: arrows move the component,
    // Delete deletes it, Ctrl+Z undoes the edit. In a text of several lines
    // Enter breaks the line.
    QPointer<QWidget> field = QApplication::focusWidget();
    if (!field || !FPropLayout || !FPropLayout->isAncestorOf(field) || qobject_cast<QPlainTextEdit *>(field) ||
        qobject_cast<QTextEdit *>(field))
        return false;
    if (auto *combo = qobject_cast<QComboBox *>(field); combo && combo->view() && combo->view()->isVisible())
        return false; // Enter chooses in the open list
    QKeyEvent press(QEvent::KeyPress, AKey, AShift, AKeyChar.isNull() ? QString() : QString(AKeyChar));
    FForwardingKey = true;
    const auto done = qScopeGuard([this] { FForwardingKey = false; });
    QApplication::sendEvent(field, &press);
    // A field whose Enter opened a dialog or moved the focus itself is left so.
    if (field && field->hasFocus() && !QApplication::activeModalWidget())
        GiveKeysToCanvas();
    return true;
}

bool TFrm_Main::PropertyAreaWheel(QWidget *AWidget, QWheelEvent *AEvent)
{
    if (!AWidget || !FPropLayout || !FPropLayout->isAncestorOf(AWidget))
        return false;
    // The number box or list box under the pointer, if any.
    QWidget *box = nullptr;
    for (QWidget *p = AWidget; p && p != FPropLayout; p = p->parentWidget())
        if (qobject_cast<QAbstractSpinBox *>(p) || qobject_cast<QComboBox *>(p)) {
            box = p;
            break;
        }
    if (!box)
        return false;
    QWidget *focus = QApplication::focusWidget();
    if (focus && (focus == box || box->isAncestorOf(focus))) {
        // A focused box takes the wheel; the turns of one gesture are one
        // undo step.
        if (FWheelGestureBox != box) {
            EndWheelGesture();
            FWheelGestureBox = box;
            ++FWheelGesture;
        }
        if (FPageWorker && FPageWorker->UndoManager())
            FPageWorker->UndoManager()->SetGestureKey(QStringLiteral("wheel:%1").arg(FWheelGesture));
        return false;
    }
    // Over a box without the focus the wheel scrolls the property list, as
    // anywhere else in it, and changes no value.
    QScrollArea *area = nullptr;
    for (QWidget *p = box->parentWidget(); p && !area; p = p->parentWidget())
        area = qobject_cast<QScrollArea *>(p);
    if (area && area->viewport()) {
        QWheelEvent scroll(area->viewport()->mapFromGlobal(AEvent->globalPosition()), AEvent->globalPosition(),
                           AEvent->pixelDelta(), AEvent->angleDelta(), AEvent->buttons(), AEvent->modifiers(),
                           AEvent->phase(), AEvent->inverted());
        QApplication::sendEvent(area->viewport(), &scroll);
    }
    return true;
}

void TFrm_Main::PolishPropertyAreaBox(QWidget *AWidget)
{
    if (!AWidget || !FPropLayout || !FPropLayout->isAncestorOf(AWidget) || AWidget->focusPolicy() != Qt::WheelFocus)
        return;
    // The window system hands the focus to a box that takes it from the
    // wheel before anyone sees the wheel: such a box would change its value
    // under a pointer that only meant to scroll the list.
    if (qobject_cast<QAbstractSpinBox *>(AWidget) || qobject_cast<QComboBox *>(AWidget))
        AWidget->setFocusPolicy(Qt::StrongFocus);
}

void TFrm_Main::EndWheelGesture()
{
    if (!FWheelGestureBox)
        return;
    FWheelGestureBox = nullptr;
    if (FPageWorker && FPageWorker->UndoManager())
        FPageWorker->UndoManager()->SetGestureKey(QString());
}

void TFrm_Main::GiveKeysToCanvas()
{
    QGraphicsView *view = CanvasView(FPageWorkView);
    if (!view || !view->isVisible() || !FPageWorker)
        return;
    view->setFocus(Qt::OtherFocusReason);
    FPageWorker->FocusSelFrameIfVisible();
}

bool TFrm_Main::IsTextFieldFocused() const
{
    QWidget *f = QApplication::focusWidget();
    return f && f->window() == this && IsTextField(f);
}

// The focus moves: the canvas (and the outline of its components) takes the
// component keys; the project tree and text fields give them all up (the tree's own keys act on pages there);
// any other control of the window keeps only the four that do no harm there.
void TFrm_Main::WatchFocus(QWidget *, QWidget *ANow)
{
    if (FWheelGestureBox && ANow != FWheelGestureBox && !FWheelGestureBox->isAncestorOf(ANow))
        EndWheelGesture();
    if (!ANow || ANow->window() != this || AppStatusManager()->AppStatus() == TBrimAppStatus::asQuitApp)
        return;
    QWidget *tree = FMainProjectPanel ? FMainProjectPanel->TreeArea() : nullptr;
    const bool inTree = tree && (tree == ANow || tree->isAncestorOf(ANow));
    // A click in the tree turns to pages and lets the components go; Tab
    // passing through it from the property fields keeps them.
    if (inTree && FPageWorker && QApplication::mouseButtons() != Qt::NoButton) {
        // A text being edited in place is kept before its component is let go.
        if (FPageWorker->TextInputer() && FPageWorker->TextInputer()->IsShown())
            FPageWorker->HideTextInputer(TBrimTextInputer::CommitResult);
        if (FPageWorker->ActiveGroup() && !FPageWorker->ActiveGroup()->SelItems().isEmpty())
            FPageWorker->ActiveGroup()->SelNone(true);
    }
    const bool onCanvas = ANow == FPageWorkView || (FPageWorkView && FPageWorkView->isAncestorOf(ANow));
    // A toolbar click leaves the keys with the canvas, as a menu does; from a
    // text field the toolbar still takes the focus, which ends the edit.
    if (ToolBar_Main)
        ToolBar_Main->setFocusPolicy(onCanvas && !IsTextField(ANow) ? Qt::NoFocus : Qt::StrongFocus);
    if (inTree || IsTextField(ANow))
        DisableAllComShortcuts();
    else if (onCanvas)
        EnableComShortcuts();
    else if (FPropLayout && FPropLayout->isAncestorOf(ANow))
        EnableComShortcuts();
    else if (FOutlineTree && (FOutlineTree == ANow || FOutlineTree->isAncestorOf(ANow)))
        EnableComShortcuts(); // its rows are the page's components: Delete and the rest act on them
    else if (!FIsMouseOverProjectTree)
        DisableComShortcuts();
}

void TFrm_Main::FocusLibSearch()
{
    switch (FCurrentLibType) {
    case LtCom:
        if (QWidget *edit = Control(QStringLiteral("Edt_SearchCom"))) {
            if (auto *line = edit->findChild<QLineEdit *>())
                line->setFocus(Qt::ShortcutFocusReason);
            else
                edit->setFocus(Qt::ShortcutFocusReason);
        }
        break;
    case LtMaster:
        if (FProjectManager && FProjectManager->Masters())
            FProjectManager->Masters()->SetSearchFocus();
        break;
    case LtIcon:
        if (TIconManager::HasInstance())
            TIconManager::I()->SetSearchFocus();
        break;
    case LtUserLibs:
        // The user libraries have no search field in this version.
        break;
    }
}

QPointF TFrm_Main::CursorInWindow() const
{
    return mapFromGlobal(QCursor::pos().toPointF());
}

// ---------------------------------------------------------------- keys

bool TFrm_Main::FormKeyDown(int &Key, QChar &KeyChar, Qt::KeyboardModifiers Shift)
{
    if (FForwardingKey)
        return false;
    RootUI()->Manager()->ExecHookKeyDown(Key, KeyChar, Shift);
    if (RootUI()->Manager()->StopMainKeyDown() || Key == 0)
        return true;
    if (Key == Qt::Key_Escape && FFormatPainterOpen) {
        // Escape only ends the painter; the selection stays.
        CloseFormatPainter();
        return true;
    }
    // A table edited cell by cell takes its keys itself (letters type into
    // cells, Delete empties them, Escape leaves the selection alone).
    if (FPageWorker && FPageWorker->SelectFrame() && FPageWorker->SelectFrame()->TableEditor() &&
        FPageWorker->SelectFrame()->TableEditor()->HasKeyboard())
        return false;
    if (Key == Qt::Key_Escape && FPageWorker && FPageWorker->TextInputer() && FPageWorker->TextInputer()->IsShown()) {
        // The editor closes itself on Esc; the canvas takes the focus after it.
        QPointer<TFrm_Main> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self && self->FPageWorker)
                self->FPageWorker->FocusSelFrameIfVisible();
        });
        return false;
    }
    if (Key == Qt::Key_Tab && FPageWorker && FPageWorker->ActiveGroup() &&
        FPageWorker->ActiveGroup()->SelItems().size() == 1 &&
        dynamic_cast<ITable *>(FPageWorker->ActiveGroup()->SelItems().first()))
        return false; // the table's own editor moves between its cells
    // The crop and slice tools take every key while they run; Ctrl+W is the
    // way out of them, since the window's own commands are held meanwhile.
    if (TImageCropManager *crop = TImageCropManager::Existing(); crop && crop->IsRuning()) {
        if (Key == Qt::Key_W && (Shift & Qt::ControlModifier)) {
            crop->Stop();
            return true;
        }
        return false;
    }
    FKeyPress = true;
    if (AppStatusManager()->AppStatus() == TBrimAppStatus::asSuspend || FFormatPainterOpen)
        return false;
    const bool textField = IsTextFieldFocused();
    if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && textField &&
        !(Shift & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) && CommitFieldAndGiveKeys(Key, KeyChar, Shift))
        return true;
    if (KeyChar == QLatin1Char('/') && !textField) {
        if (FPageWorker && !FPageWorker->IsPreview()) {
            FocusLibSearch();
            return true;
        }
        return false;
    }
    if (Key == Qt::Key_Escape) {
        bool handled = false;
        KeyEscape(handled);
        return handled;
    }
    if (Key == Qt::Key_Space && !textField)
        return KeySpace();
    if (Key == Qt::Key_Backspace) {
        // Only while the delete key is in use, so never inside a text field.
        TAcrossAction *del = Action(QStringLiteral("Act_DeleteCom"));
        if (!FActionListSuspended && del && del->isEnabled() && del->IsUseShortCut() && !textField) {
            del->trigger();
            return true;
        }
        return false;
    }
    if (Key == Qt::Key_F2) {
        if (FPageWorker && FPageWorker->ActiveGroup() && FPageWorker->ActiveGroup()->SelItems().size() == 1 &&
            FPageWorker->SelectFrame() && FPageWorker->SelectFrame()->hasFocus()) {
            OutlinePanelStartRename(FOutlineTree);
            return true;
        }
        return false;
    }
    if (Shift & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    return KeySingleLetter(KeyChar);
}

void TFrm_Main::KeyEscape(bool &AHandled)
{
    AHandled = false;
    if (!FPageWorker)
        return;
    if (TAppRuntimeOptions::IsTrue(QStringLiteral("isLinkDraging"))) {
        AHandled = true; // a page link is being dragged: Esc does nothing at all
        return;
    }
    TBrimGroup *group = FPageWorker->ActiveGroup();
    if (TBrimPropStateManager::I()->IsPopup()) {
        TBrimPropStateManager::I()->Close();
        AHandled = true;
    } else if (FPageWorker->IsPreview()) {
        StopPreview();
        AHandled = true;
        return;
    } else if (ExistingColorsManager() && ExistingColorsManager()->IsPopup() && !CanvasHasFocus()) {
        // Esc in the colour popup, or on its box, ends the popup only: the
        // component stays selected.
        ExistingColorsManager()->Close();
        AHandled = true;
    } else if (QWidget *field = QApplication::focusWidget();
               field && IsTextField(field) && FPropLayout && FPropLayout->isAncestorOf(field)) {
        // Escape in a property field drops what was typed there; the
        // component stays selected and the canvas takes the keys again.
        if (auto *edit = qobject_cast<QLineEdit *>(field))
            while (edit->isUndoAvailable())
                edit->undo();
        GiveKeysToCanvas();
        AHandled = true;
    } else if (group && !group->SelItems().isEmpty()) {
        if (ExistingColorsManager() && ExistingColorsManager()->IsPopup())
            ExistingColorsManager()->Close();
        group->SelNone(true);
        AHandled = true;
    } else if (group && group->IsEditing() && group->ParentGroup()) {
        FPageWorker->EndEditGroup(group, true);
        AHandled = true;
    }
    if (!AHandled && FIsFullScreen) {
        Action(QStringLiteral("Act_FullScreen"))->trigger();
        AHandled = true;
    }
}

bool TFrm_Main::KeySpace()
{
    if (!FPageWorker)
        return false;
    TBrimGroup *group = FPageWorker->ActiveGroup();
    QGraphicsView *view = CanvasView(FPageWorkView);
    if (!view)
        return false;
    const QPointF scenePos = view->mapToScene(view->mapFromGlobal(QCursor::pos()));
    if (group && group->SelItems().size() == 1) {
        TBrimComponent *com = group->SelItems().first();
        if (dynamic_cast<IComTextInputer *>(com) && !DeclinesOpenByKey(com) &&
            com->AbsoluteRect().contains(scenePos)) {
            FPageWorker->ShowTextInputer();
            return true;
        }
    }
    if (FPageWorker->ScrollAreaAbsoluteClientRect().contains(scenePos) && !FPageWorker->IsDragging() &&
        !FPageWorker->IsPreview() && !FFormatPainterOpen) {
        FPageWorker->SetIsDragging(true);
        return true;
    }
    return false;
}

bool TFrm_Main::KeySingleLetter(QChar AKeyChar)
{
    if (AKeyChar.isNull() || IsTextFieldFocused() || !FPageWorker || FPageWorker->IsPreview())
        return false;
    QGraphicsView *view = CanvasView(FPageWorkView);
    if (!view)
        return false;
    const QPointF scenePos = view->mapToScene(view->mapFromGlobal(QCursor::pos()));
    if (!FPageWorker->ScrollAreaAbsoluteClientRect().contains(scenePos))
        return false;
    const QString model = GetComNameByLetter(QString(AKeyChar));
    if (model.isEmpty())
        return false;
    if (!GetAppOption()->IsUseSingleLetterShortcut)
        return false;
    const QPointF contentPos = FPageWorker->Content()->AbsoluteToLocal(scenePos);
    InsertComFromLibrary(model, false, static_cast<float>(contentPos.x()), static_cast<float>(contentPos.y()));
    return true;
}

void TFrm_Main::FormKeyUp(int &Key, QChar &KeyChar, Qt::KeyboardModifiers Shift)
{
    RootUI()->Manager()->ExecHookKeyUp(Key, KeyChar, Shift);
    ToolsKeyUp(Key, KeyChar, Shift);
    FKeyPress = false;
    if (Key == Qt::Key_Space && FPageWorker && FPageWorker->IsDragging())
        StopWorkerDragging();
}

// ---------------------------------------------------------------- mouse

void TFrm_Main::FormMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, QPointF APoint, bool ADouble)
{
    if (FPageWorker && !ADouble)
        FPageWorker->HideTextInputerWithPoint(static_cast<float>(APoint.x()), static_cast<float>(APoint.y()));
    const bool preview = FPageWorker && FPageWorker->IsPreview();
    if (preview)
        TTextInputManager::ExecMouseDown(Button, Shift, FPageWorker->RootGroup(), static_cast<float>(APoint.x()),
                                         static_cast<float>(APoint.y()));
    // A press inside the preview's open text editor is the editor's alone.
    if (preview && TTextInputManager::IsFocusedInInput())
        return;
    ToolsMouseDown(APoint);
    // Only the left button drags; a right click's release often goes to the
    // menu it opens, and the commands' states would wait for it for ever.
    FMousePress = Button == Qt::LeftButton;
    RootUI()->Manager()->ExecHookMouseDown(Button, Shift, static_cast<float>(APoint.x()),
                                           static_cast<float>(APoint.y()));
}

void TFrm_Main::FormMouseMove(Qt::KeyboardModifiers Shift, QPointF APoint)
{
    RootUI()->Manager()->ExecHookMouseMove(Shift, static_cast<float>(APoint.x()), static_cast<float>(APoint.y()));
    ToolsMouseMove(Shift, APoint);
    FIsMouseOverProjectTree = FMainProjectPanel && FMainProjectPanel->isVisible() &&
                              FMainProjectPanel->rect().contains(FMainProjectPanel->mapFrom(this, APoint.toPoint()));
}

void TFrm_Main::FormMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, QPointF APoint)
{
    RootUI()->Manager()->ExecHookMouseUp(Button, Shift, static_cast<float>(APoint.x()),
                                         static_cast<float>(APoint.y()));
    FMousePress = false;
    ToolsMouseUp();
    if (FPageWorker) {
        QWidget *container = FPageWorkView;
        const bool inContainer =
            container && container->isVisible() && container->rect().contains(container->mapFrom(this, APoint.toPoint()));
        TBrimGroup *group = FPageWorker->ActiveGroup();
        if (inContainer && FPageWorker->CurrentPage() && FCurrentPageNodeEnsureInViewAllowed && group &&
            group->SelItems().isEmpty() && FProjectManager && FProjectManager->Display())
            FProjectManager->Display()->EnsurePageVisualArea(FPageWorker->CurrentPage());
        if (AppStatusManager()->AppStatus() == TBrimAppStatus::asNormal)
            FPageWorker->HideSnapAlignlines();
    }
    RequestActionUpdate();
}

void TFrm_Main::FormMouseWheel(Qt::KeyboardModifiers Shift, int WheelDelta, bool &Handled)
{
    RootUI()->Manager()->ExecHookMouseWheel(Shift, WheelDelta, Handled);
    ToolsMouseWheel();
}
