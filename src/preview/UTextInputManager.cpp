/*
 * Lays a real line edit or multi-line edit over a text component of the preview, so that its text
 * can be typed. A press comes in through ExecMouseDown, which looks for the text component under
 * the point; DoStartInput fills, places and styles the editor, and StopEditing hides it and writes
 * the text back. One shared instance holds the current component, its input rectangle and both
 * editors, so one component is edited at a time. The editors are children of the view's viewport
 * and are reused until StopInput or the destructor frees them. The event filter passes presses and
 * hovering over the editor on to the covered component and ends the edit when the focus is lost.
 */
#include "preview/UTextInputManager.h"

#include "components/basic/UBrimPopupPanel.h"
#include "components/core/UBrimComIntf.h"
#include "components/core/UBrimComIntf.h"
#include "components/core/UBrimComStates.h"
#include "components/core/UBrimComText.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "interactions/UBrimAniClock.h"
#include "interactions/UBrimInteractiveData.h"
#include "interactions/UBrimLinksData.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QRegularExpressionValidator>
#include <QTimer>

namespace {
TTextInputManager *GTextInputManager = nullptr;
const QString kTextInputMouseDown = QStringLiteral("state_mouseDown");
const QString kTextInputMouseOver = QStringLiteral("state_mouseOver");

bool TextInputHasState(TBrimComponent *ACom, const QString &AType)
{
    for (TBrimComState *s : ACom->States())
        if (s->StateType() == AType)
            return true;
    return false;
}

Qt::Alignment TextInputAlignment(TBrimTextComponent *ACom)
{
    Qt::Alignment a;
    switch (ACom->GetTextHAlign()) {
    case HaCenter:
        a |= Qt::AlignHCenter;
        break;
    case HaRight:
        a |= Qt::AlignRight;
        break;
    default:
        a |= Qt::AlignLeft;
    }
    switch (ACom->GetTextVAlign()) {
    case VaMiddle:
        a |= Qt::AlignVCenter;
        break;
    case VaBottom:
        a |= Qt::AlignBottom;
        break;
    default:
        a |= Qt::AlignTop;
    }
    return a;
}

// Builds a style sheet colour from a value with alpha in its top byte: 0x80FF0000 becomes
// "rgba(255,0,0,128)".
QString TextInputColorName(TAlphaColor AColor)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg((AColor >> 16) & 0xFF)
        .arg((AColor >> 8) & 0xFF)
        .arg(AColor & 0xFF)
        .arg(((AColor >> 24) & 0xFF));
}
} // namespace

TTextInputManager *TTextInputManager::Instance()
{
    if (!GTextInputManager)
        GTextInputManager = new TTextInputManager();
    return GTextInputManager;
}

// Unlike Instance, creates nothing and may return null, so that stopping does not build a manager
// first.
TTextInputManager *TTextInputManager::Existing()
{
    return GTextInputManager;
}

TTextInputManager::~TTextInputManager()
{
    // Without a component StopEditing merely hides the editors and writes no text.
    FCom = nullptr;
    StopEditing(false);
    FreeEditors();
}

void TTextInputManager::FreeSelf()
{
    delete GTextInputManager;
    GTextInputManager = nullptr;
}

bool TTextInputManager::IsFocusedInInput()
{
    return GTextInputManager && GTextInputManager->FIsFocusedInInput;
}

// An editor counts as open only while it is visible inside a viewport; a hidden one is kept for
// reuse.
QWidget *TTextInputManager::OpenEditor() const
{
    if (FInput && FInput->parentWidget() && FInput->isVisible())
        return FInput;
    if (FMemo && FMemo->parentWidget() && FMemo->isVisible())
        return FMemo;
    return nullptr;
}

void TTextInputManager::ExecMouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift,
                                      TBrimRootGroup *ARootGroup, float AX, float AY)
{
    Q_UNUSED(AShift)
    TTextInputManager *m = Instance();
    m->FIsFocusedInInput = false;
    if (!ARootGroup || !ARootGroup->scene() || ARootGroup->scene()->views().isEmpty())
        return;
    QGraphicsView *view = ARootGroup->scene()->views().first();
    // The point is given in window coordinates; it goes through the view and its viewport into the
    // scene, where the components lie.
    const QPoint inView = view->mapFrom(view->window(), QPoint(qRound(AX), qRound(AY)));
    m->FRootGroup = ARootGroup;
    m->DoMouseDown(AButton, view->mapToScene(view->viewport()->mapFrom(view, inView)));
}

void TTextInputManager::DoMouseDown(Qt::MouseButton AButton, const QPointF &AScenePoint)
{
    // While this is false, the focus-out branch of eventFilter does not end the edit, so focus
    // changes caused by the switch below cannot interfere with it.
    Q_UNUSED(AButton)
    FIsAllowChange = false;
    FIsFocusedInInput = false;
    QWidget *editor = OpenEditor();
    TBrimTextComponent *found = FRootGroup ? FindInputCom(FRootGroup, AScenePoint) : nullptr;
    if (editor) {
        // The editor's parent is the viewport, and the viewport's parent is the view.
        QGraphicsView *view = qobject_cast<QGraphicsView *>(editor->parentWidget()->parentWidget());
        const QPoint inViewport = view ? view->mapFromScene(AScenePoint) : QPoint();
        // A press inside the open editor leaves the edit as it is and is only noted for
        // IsFocusedInInput.
        if (editor->geometry().contains(inViewport)) {
            FIsFocusedInInput = true;
        } else {
            // When the same component was hit again, the focus is not handed to the viewport,
            // since DoStart may reopen the editor right away.
            StopEditing(found && found == FCom);
            if (found)
                DoStart(found, AScenePoint);
        }
    } else if (found) {
        DoStart(found, AScenePoint);
    } else {
        StopEditing(false);
    }
    FIsAllowChange = true;
}

// Tries the items from last to first, and the first one that holds the point decides. A group
// answers with its own search and a component that takes no text with null, so whatever is hit
// first hides the inputs behind it.
TBrimTextComponent *TTextInputManager::FindInputCom(TBrimGroup *AGroup, const QPointF &AScenePoint)
{
    const QList<TBrimComponent *> &items = AGroup->Items();
    auto *popupParent = dynamic_cast<TBrimPopupPanelBase *>(AGroup);
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        TBrimComponent *c = *it;
        if (!c->IsShowInParent() || !c->Visible() || !c->IsShow())
            continue;
        auto *popup = dynamic_cast<TBrimPopupPanelBase *>(c);
        if (popup && !popup->IsOpening())
            continue;
        // The background of a popup is passed over, as are "Border" items below, so that they do
        // not block the inputs they lie over.
        if (popupParent && c == popupParent->Background())
            continue;
        if (c->TypeID() == QLatin1String("Border"))
            continue;
        QRectF r = c->AbsoluteRect();
        // A popup that shows no background counts only where its content is; a press beside it
        // reaches the items behind.
        if (popup && !popup->IsShowBackground() && popup->Content())
            r = popup->Content()->AbsoluteRect();
        if (!r.contains(AScenePoint))
            continue;
        if (auto *g = dynamic_cast<TBrimGroup *>(c))
            return FindInputCom(g, AScenePoint);
        auto *t = dynamic_cast<TBrimTextComponent *>(c);
        return t && t->CanInputTextWhenPreview() ? t : nullptr;
    }
    return nullptr;
}

// Decides what a press on an input component does: a valid link wins over typing, a valid entry
// delays the typing, and otherwise the editor opens at once. A component without hit testing skips
// these checks.
void TTextInputManager::DoStart(TBrimTextComponent *ACom, const QPointF &AScenePoint)
{
    TTriggerRecord trigger;
    ACom->FillTrigger(trigger, ACom->AbsoluteToLocal(AScenePoint));
    if (!ACom->HitTest()) {
        DoStartInput(ACom, ACom->InputRect());
        return;
    }
    if (trigger.Link && trigger.Link->IsValidLink())
        return; // the click follows the link
    if (trigger.Entry && trigger.Entry->IsValidEntry()) {
        // The click's interaction starts first.
        QPointer<TBrimTextComponent> com(ACom);
        AniClock().CallAfter(1, ACom, [this, com] {
            if (com)
                DoStartInput(com, com->InputRect());
        });
        return;
    }
    DoStartInput(ACom, ACom->InputRect());
}

void TTextInputManager::StartInput(TBrimTextComponent *ACom, const QRectF &ATextRect)
{
    Instance()->DoStartInput(ACom, ATextRect);
}

QWidget *TTextInputManager::ViewportOf(TBrimComponent *ACom) const
{
    if (!ACom || !ACom->scene() || ACom->scene()->views().isEmpty())
        return nullptr;
    return ACom->scene()->views().first()->viewport();
}

void TTextInputManager::DoStartInput(TBrimTextComponent *ACom, const QRectF &ATextRect)
{
    if (!ACom)
        return;
    // Moving to another component first writes the text of the old one back; this has to happen
    // while FCom still names the old one.
    if (ACom != FCom) {
        StopEditing(false);
        FCom = ACom;
    }
    QWidget *viewport = ViewportOf(ACom);
    if (!viewport)
        return;
    FInputRect = ATextRect;
    QWidget *editor = nullptr;
    if (ACom->IsMultiLineInput()) {
        if (!FMemo) {
            FMemo = new QPlainTextEdit();
            FMemo->setObjectName(QStringLiteral("priviewmemostyle"));
            FMemo->setFrameShape(QFrame::NoFrame);
            FMemo->installEventFilter(this);
        }
        // Set on each start, because the same memo serves components with and without word wrap.
        FMemo->setLineWrapMode(ACom->GetTextWordWrap() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        editor = FMemo;
    } else {
        if (!FInput) {
            FInput = new QLineEdit();
            FInput->setObjectName(QStringLiteral("previeweditstyle"));
            FInput->setFrame(false);
            FInput->installEventFilter(this);
        }
        if (auto *edit = dynamic_cast<IComEdit *>(static_cast<TBrimComponent *>(ACom))) {
            FInput->setPlaceholderText(edit->GetPlaceHolder());
            FInput->setEchoMode(edit->GetInputModel() == emPassword ? QLineEdit::Password : QLineEdit::Normal);
            // The pattern checks characters, not the form of a number: "-3.5" and "1-2" pass, "a"
            // does not.
            if (edit->GetInputModel() == emNumber)
                FInput->setValidator(new QRegularExpressionValidator(
                    QRegularExpression(QStringLiteral("[0-9.\\-]*")), FInput));
            else
                FInput->setValidator(nullptr);
        } else {
            // The line edit is reused, so the placeholder, password mode and validator of the
            // component before must go.
            FInput->setPlaceholderText(QString());
            FInput->setEchoMode(QLineEdit::Normal);
            FInput->setValidator(nullptr);
        }
        editor = FInput;
    }
    // Qt hides a widget when its parent changes; the show() below makes it visible again.
    if (editor->parentWidget() != viewport)
        editor->setParent(viewport);
    // At most one editor may be visible, as OpenEditor returns the first visible one and
    // StopEditing writes back from both.
    if (FMemo && editor == FInput)
        FMemo->hide();
    if (FInput && editor == FMemo)
        FInput->hide();
    // The memo works with "\n" line ends; StopEditing turns them back into "\r\n".
    if (editor == FInput)
        FInput->setText(ACom->Text());
    else
        FMemo->setPlainText(QString(ACom->Text()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    PlaceEditor(editor);
    ApplyLook(editor);
    // StopEditing took the focus policy away, so a reused editor needs it back.
    editor->setFocusPolicy(Qt::StrongFocus);
    editor->show();
    editor->raise();
    if (editor == FInput)
        FInput->end(false);
    else
        FMemo->moveCursor(QTextCursor::End);
    // The press that opened the editor is still on its way to the view,
    // which takes the focus; the editor takes it once that is done.
    QPointer<QWidget> focusTarget(editor);
    QTimer::singleShot(0, editor, [focusTarget] {
        if (focusTarget && focusTarget->isVisible())
            focusTarget->setFocus(Qt::MouseFocusReason);
    });
    ACom->SetIsInputingWhenPreview(true);
    ACom->Repaint();
}

// Puts the editor over the input rectangle, or over the whole component when that is empty. With a
// border, one unit is left free on the left and right. A rotated component gets the upright
// rectangle that encloses it.
void TTextInputManager::PlaceEditor(QWidget *AEditor)
{
    if (!FCom || !AEditor->parentWidget())
        return;
    QRectF r = FInputRect.isEmpty() ? FCom->LocalRect() : FInputRect;
    if (FCom->BorderVisible())
        r.adjust(1, 0, -1, 0);
    auto *view = qobject_cast<QGraphicsView *>(AEditor->parentWidget()->parentWidget());
    if (!view)
        return;
    AEditor->setGeometry(view->mapFromScene(FCom->mapRectToScene(r)).boundingRect());
}

void TTextInputManager::ApplyLook(QWidget *AEditor)
{
    if (!FCom)
        return;
    const QRectF local = FCom->LocalRect();
    const QRectF scene = FCom->mapRectToScene(local);
    // The factor between the component's own units and the scene. A component 200 wide that covers
    // 300 in the scene gives 1.5, so a text size of 14 becomes 21 pixels. A width of 0 would
    // divide by zero and counts as 1.
    const qreal zoom = local.width() > 0 ? scene.width() / local.width() : 1;
    // The font the component draws its text with: a component without a
    // family of its own uses the default family, not the system's serif.
    QFont f = FCom->TextFont();
    // A pixel size must be above 0, so very small text is held at 1.
    f.setPixelSize(std::max(1, qRound(FCom->TextSize() * zoom)));
    // A font that is already Bold or heavier keeps its weight; setBold would pull a heavier one
    // down to Bold.
    if (FCom->GetTextFontStyles().testFlag(fsBold) && f.weight() < QFont::Bold)
        f.setBold(true);
    AEditor->setFont(f);
    AEditor->setStyleSheet(QStringLiteral("background:%1;color:%2;border:none;")
                               .arg(TextInputColorName(FCom->GetColor()), TextInputColorName(FCom->TextColor())));
    QPalette pal = AEditor->palette();
    pal.setColor(QPalette::PlaceholderText, QColor(0xAA, 0xAA, 0xAA));
    AEditor->setPalette(pal);
    if (AEditor == FInput)
        FInput->setAlignment(TextInputAlignment(FCom));
}

void TTextInputManager::WriteBack(const QString &AText)
{
    if (FCom)
        FCom->SetMultilineText(AText);
}

// States that change the text keep an old value of it. That value is replaced by the typed text,
// so that leaving a state does not bring back the text from before the typing.
void TTextInputManager::RememberTypedText()
{
    if (!FCom)
        return;
    const bool multi = FCom->HasPublishedProperty(QStringLiteral("MultilineText"));
    for (TBrimComState *s : FCom->States()) {
        if (s->PropName() == QLatin1String("Text"))
            s->SetOldValue(FCom->Text());
        else if (multi && s->PropName() == QLatin1String("MultilineText"))
            s->SetOldValue(FCom->MultiLineText());
    }
}

// Reads the visible editor, hides it and then writes its text back. FCom stays set, so the same
// component can be reopened; StopInput is what clears it. AKeepFocus leaves the focus alone when
// an editor is about to reopen.
void TTextInputManager::StopEditing(bool AKeepFocus)
{
    // The component may be gone (a page change freed it): just put the editors away.
    TBrimTextComponent *com = FCom;
    QString written;
    bool wrote = false;
    if (FInput && FInput->isVisible()) {
        const QString text = FInput->text();
        FInput->hide();
        FInput->setFocusPolicy(Qt::NoFocus);
        if (com) {
            WriteBack(text);
            written = text;
            wrote = true;
        }
        if (!AKeepFocus && FInput->parentWidget())
            FInput->parentWidget()->setFocus();
    }
    if (FMemo && FMemo->isVisible()) {
        const QString text = FMemo->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        FMemo->hide();
        FMemo->setFocusPolicy(Qt::NoFocus);
        // An empty memo writes nothing back, while an empty line edit does.
        if (com && !text.isEmpty()) {
            WriteBack(text);
            written = text;
            wrote = true;
        }
        if (!AKeepFocus && FMemo->parentWidget())
            FMemo->parentWidget()->setFocus();
    }
    // With the component gone there is no flag to reset and no state to update.
    if (!com)
        return;
    com->SetIsInputingWhenPreview(false);
    com->Repaint();
    if (wrote && !written.isEmpty())
        RememberTypedText();
}

// Deleting the editors also takes them out of their viewport; the next DoStartInput creates new
// ones.
void TTextInputManager::FreeEditors()
{
    delete FInput.data();
    delete FMemo.data();
    FInput = nullptr;
    FMemo = nullptr;
}

void TTextInputManager::StopInput()
{
    TTextInputManager *m = Existing();
    if (!m)
        return;
    // An exception from writing the text back must not keep the component and the editors from
    // being let go below.
    try {
        m->StopEditing(false);
    } catch (const std::exception &) {
    }
    m->FCom = nullptr;
    m->FreeEditors();
}

// Acts before the editor sees the event and then returns the default result, so the editor still
// handles its own typing and clicks.
bool TTextInputManager::eventFilter(QObject *AObject, QEvent *AEvent)
{
    // Only whole editors: a widget being destroyed is no line edit any more.
    auto *line = qobject_cast<QLineEdit *>(AObject);
    auto *memo = qobject_cast<QPlainTextEdit *>(AObject);
    QWidget *editor = line ? static_cast<QWidget *>(line) : memo;
    if (!editor || (editor != FInput.data() && editor != FMemo.data()))
        return QObject::eventFilter(AObject, AEvent);
    TBrimTextComponent *com = FCom;
    switch (AEvent->type()) {
    case QEvent::FocusOut:
        // Opening a popup, such as the editor's context menu, also takes the focus but must not
        // end the edit.
        if (editor->isVisible() && static_cast<QFocusEvent *>(AEvent)->reason() != Qt::PopupFocusReason &&
            FIsAllowChange)
            StopEditing(false);
        break;
    case QEvent::MouseButtonPress:
        if (com && editor == FInput && editor->isVisible()) {
            // The typed text goes back first, so that the state and the interactions started by
            // the press find it in the component.
            WriteBack(FInput->text());
            if (TextInputHasState(com, kTextInputMouseDown) && !dynamic_cast<ICompositeCom *>(static_cast<TBrimComponent *>(com))) {
                com->ApplyState(kTextInputMouseDown);
                ApplyLook(editor);
            }
            // The editor covers the component, so the press is passed on as a left press at its
            // centre, but only when its first link or first entry is valid.
            const TBrimLinks *links = com->LinkList();
            const TInteractiveEntries *entries = com->EntryList();
            if ((links && links->HasLinks() && links->Items[0]->IsValidLink()) ||
                (entries && entries->Count() > 0 && entries->Items[0]->IsValidEntry())) {
                const QPointF p = com->AbsoluteToLocal(com->mapToScene(com->LocalRect().center()));
                com->MouseDown(TMouseButton::mbLeft, TShiftState(TShiftStateFlag::ssLeft), float(p.x()), float(p.y()));
            }
        }
        break;
    case QEvent::MouseButtonRelease:
        if (com && editor == FInput && editor->isVisible()) {
            if (TextInputHasState(com, kTextInputMouseDown)) {
                com->RestoreState(kTextInputMouseDown);
                ApplyLook(editor);
            }
            const QPointF p = com->LocalRect().center();
            com->MouseUp(TMouseButton::mbLeft, {}, float(p.x()), float(p.y()));
            const TBrimLinks *links = com->LinkList();
            // When the first link names no target page, the click may still have changed the
            // component, so the editor takes over its look and visibility again.
            if (FCom && links && links->HasLinks() && links->Items[0]->TargetPageID().isEmpty()) {
                ApplyLook(editor);
                editor->setVisible(FCom->IsShow());
            }
        }
        break;
    case QEvent::Enter:
        if (com && TextInputHasState(com, kTextInputMouseOver)) {
            if (editor == FInput)
                FInput->setText(com->Text());
            // The state is applied before ApplyLook, which reads the colours and font from the
            // component.
            com->ApplyState(kTextInputMouseOver);
            ApplyLook(editor);
        }
        break;
    case QEvent::Leave:
        if (com && TextInputHasState(com, kTextInputMouseOver)) {
            if (editor == FInput)
                WriteBack(FInput->text());
            // Ending the edit must come before RestoreState: it stores the typed text as the
            // states' old value, which would otherwise still be the earlier text.
            StopEditing(false);
            com->DoMouseLeave();
            com->RestoreState(kTextInputMouseOver);
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(AObject, AEvent);
}
