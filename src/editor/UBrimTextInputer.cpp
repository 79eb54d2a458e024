/*
 * Lets the user edit the text of one component on the page by laying a real Qt editor over it, a
 * QLineEdit for one line or a QPlainTextEdit for several. SetMaster binds the component and loads
 * its text, then PopupInPlace or Popup fills, sizes and shows the chosen editor, and Close hides
 * it and writes the text back with an undo step. FCurrentInputer points at the editor in use, and
 * both editors send their keys through InputerKeyDown, which decides when the edit ends. The
 * page's undo manager is switched off while the editor is open, and Close switches it on again
 * unless a repeater is being edited.
 */
#include "editor/UBrimTextInputer.h"

#include "components/core/UBrimComBase.h"
#include "components/core/UBrimComIntf.h"
#include "components/core/UBrimComText.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UUndo.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSystemUtils.h"
#include "resources/UBrimTypes.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>

#include <cmath>

namespace {

const QString NoTextInputError = QStringLiteral("This Control must be support INeedTextInputerCom interface.");

QString WithoutLineBreaks(QString AText)
{
    AText.remove(QLatin1Char('\r'));
    AText.remove(QLatin1Char('\n'));
    return AText;
}

// Qt reports the main keyboard's key as Key_Return and the keypad's as Key_Enter, so both have to
// be tested.
bool IsEnterKey(int AKey)
{
    return AKey == Qt::Key_Return || AKey == Qt::Key_Enter;
}

} // namespace

// ---------------------------------------------------------------- inner editors

TEditInputer::TEditInputer(QWidget *AParent) : QLineEdit(AParent)
{
    setObjectName(QStringLiteral("editStyle"));
    // 14 pixels, the size the canvas measures text in at 100 %.
    QFont f = font();
    f.setPixelSize(14);
    setFont(f);
    // Pasted text keeps no line breaks either.
    connect(this, &QLineEdit::textEdited, this, [this](const QString &AText) {
        // textEdited comes only from the user's edits, not from setText, so writing the cleaned
        // text back here does not call this handler again.
        const QString clean = WithoutLineBreaks(AText);
        if (clean != AText)
            setText(clean);
    });
}

void TEditInputer::SetText(const QString &AText)
{
    setText(WithoutLineBreaks(AText));
    selectAll();
}

// The hook sees the key first. When it returns true the key is used up and the line edit never
// gets it; with false, or no hook, the key edits the text as usual.
void TEditInputer::keyPressEvent(QKeyEvent *AEvent)
{
    if (OnKeyDown && OnKeyDown(AEvent->key(), AEvent->modifiers())) {
        AEvent->accept();
        return;
    }
    QLineEdit::keyPressEvent(AEvent);
}

TMemoInputer::TMemoInputer(QWidget *AParent) : QPlainTextEdit(AParent)
{
    QFont f = font();
    f.setPixelSize(14);
    setFont(f);
    SetWordWrap(true);
    // The length is cut before the lines are placed, so the vertical position is worked out from
    // the text that stays.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        LimitLength();
        PlaceLines();
    });
}

// Hands the text out with CR LF breaks, so "a\nb" in the editor becomes "a\r\nb". SetText is the
// reverse, and Close compares and stores text in this form.
QString TMemoInputer::GetText() const
{
    QString text = toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

void TMemoInputer::SetText(const QString &AText)
{
    QString text = AText;
    // The pairs must go first. If single CRs were replaced first, "\r\n" would turn into "\n\n"
    // and each break would count twice.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    setPlainText(text);
}

void TMemoInputer::SetWordWrap(bool AValue)
{
    setLineWrapMode(AValue ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    PlaceLines();
}

// Only the horizontal part can go to the document. The vertical part is kept in FAlignment, and
// PlaceLines imitates it with a top margin.
void TMemoInputer::SetTextAlignment(Qt::Alignment AValue)
{
    FAlignment = AValue;
    // The default option covers text that comes later, such as the next setPlainText.
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(AValue & Qt::AlignHorizontal_Mask);
    document()->setDefaultTextOption(option);
    // Text already there takes the alignment too.
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    QTextBlockFormat block;
    block.setAlignment(AValue & Qt::AlignHorizontal_Mask);
    all.mergeBlockFormat(block);
    PlaceLines();
}

// Works out the empty room above the text. With a height of 100 and 40 used by the lines, 60 are
// free: centred text starts 30 lower, bottom text 60 lower, and top text stays at 0. Text taller
// than the editor gives 0 through the max, so it scrolls as usual.
void TMemoInputer::PlaceLines()
{
    // Middle and bottom: the lines move down by the room they leave free.
    int top = 0;
    const Qt::Alignment v = FAlignment & Qt::AlignVertical_Mask;
    if (v == Qt::AlignVCenter || v == Qt::AlignBottom) {
        int lines = 0;
        // Wrapped lines count one by one through the block's layout. A block that is not laid out
        // yet reports no lines and counts as one.
        for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
            lines += b.layout() && b.layout()->lineCount() > 0 ? b.layout()->lineCount() : 1;
        const int used = lines * fontMetrics().lineSpacing() + 2 * int(document()->documentMargin()) + 2 * frameWidth();
        const int free = std::max(0, height() - used);
        top = v == Qt::AlignVCenter ? free / 2 : free;
    }
    // New margins resize the viewport, which can lead back here through resizeEvent. Setting them
    // only when the value differs lets that round come to an end.
    if (viewportMargins().top() != top)
        setViewportMargins(0, top, 0, 0);
}

void TMemoInputer::resizeEvent(QResizeEvent *AEvent)
{
    QPlainTextEdit::resizeEvent(AEvent);
    PlaceLines();
}

// Keeps the first MaxLength characters, counted as UTF-16 units with a line break as one.
// Replacing the whole text also resets the editor's own undo history and the cursor, which is why
// the cursor is then put at the end.
void TMemoInputer::LimitLength()
{
    const QString text = toPlainText();
    if (text.size() <= MaxLength)
        return;
    // This runs inside textChanged, so without the blocker setPlainText would call it again. Other
    // listeners still hear the signal that is under way and read the shortened text, because the
    // memo connected its own handler first.
    QSignalBlocker block(this);
    setPlainText(text.left(MaxLength));
    moveCursor(QTextCursor::End);
}

void TMemoInputer::keyPressEvent(QKeyEvent *AEvent)
{
    if (OnKeyDown && OnKeyDown(AEvent->key(), AEvent->modifiers())) {
        AEvent->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(AEvent);
}

// ---------------------------------------------------------------- the editor

TBrimTextInputer::TBrimTextInputer(QObject *AOwner) : QWidget(nullptr)
{
    // The owner has to be the page worker, which supplies the scene, the undo manager and the
    // property notifications. The widget starts without a parent, and the popup methods put it
    // into the window that shows the page.
    FPageWorker = dynamic_cast<TBrimPageWorker *>(AOwner);
    AssertTrue(FPageWorker != nullptr, QStringLiteral("TBrimTextInputer must be owned by the page worker."));
    setFocusPolicy(Qt::StrongFocus);
    FEdit = new TEditInputer(this);
    FEdit->OnKeyDown = [this](int AKey, Qt::KeyboardModifiers AShift) { return InputerKeyDown(AKey, AShift); };
    FMemo = new TMemoInputer(this);
    FMemo->OnKeyDown = [this](int AKey, Qt::KeyboardModifiers AShift) { return InputerKeyDown(AKey, AShift); };
    FMemo->setVisible(false);
    FCurrentInputer = FEdit;
    connect(FEdit, &QLineEdit::textChanged, this, [this] { GrowToText(); });
    connect(FMemo, &QPlainTextEdit::textChanged, this, [this] { GrowToText(); });
    hide();
}

TBrimTextInputer::~TBrimTextInputer()
{
    // The inner editors are child widgets, deleted later by QWidget's destructor. The link to the
    // component and the pointer to the current editor are dropped before that.
    disconnect(FMasterConnection);
    FCurrentInputer = nullptr;
}

TBrimComponent *TBrimTextInputer::Master() const
{
    return FMaster.data();
}

void TBrimTextInputer::SetMaster(TBrimComponent *AValue)
{
    disconnect(FMasterConnection);
    FMaster = AValue;
    FIMaster = nullptr;
    if (!AValue)
        return;
    // Connected before the interface is checked, so the component's end is noticed even when the
    // check below throws. In that case FIMaster stays null and both popup methods return at once.
    FMasterConnection = connect(AValue, &QObject::destroyed, this, [this] { MasterDestroyed(); });
    FIMaster = dynamic_cast<IComTextInputer *>(AValue);
    if (!FIMaster)
        throw ETalvikError(NoTextInputError);
    LoadText(FIMaster->GetInputText());
}

void TBrimTextInputer::LoadText(const QString &AText)
{
    // The editor current before the choice takes the text (see ChooseInputer).
    FCurrentInputer->SetText(AText);
    // Read back from the editor and not taken from AText, because the editor may have changed the
    // line breaks or cut the length. Close compares with this to see whether anything was typed.
    FOldText = FCurrentInputer->GetText();
    ChooseInputer();
}

// Picks the editor by what the component accepts. An editor that becomes current here has not
// received the text yet; PopupInPlace and Popup set it again for that reason.
void TBrimTextInputer::ChooseInputer()
{
    if (!FMaster || !FIMaster)
        return;
    const bool single = !FIMaster->IsMultiLineInput();
    FEdit->setVisible(single);
    FMemo->setVisible(!single);
    if (single)
        FCurrentInputer = FEdit;
    else
        FCurrentInputer = FMemo;
}

// Runs on every text change and starts from FPlace each time, not from the present geometry. The
// box therefore widens with long text and shrinks again when text is deleted, but not below its
// opening width unless the window is narrower. It does nothing before PopupInPlace has set a
// place, or for a component that does not size itself.
void TBrimTextInputer::GrowToText()
{
    if (!FGrowWithText || FPlace.isEmpty())
        return;
    const bool multi = FCurrentInputer == FMemo;
    QWidget *inner = multi ? static_cast<QWidget *>(FMemo) : static_cast<QWidget *>(FEdit);
    const QFontMetrics metrics(inner->font());
    int textW = 0;
    int lines = 0;
    if (multi) {
        // The widest line sets the width. These are the text's own lines, without wrapping.
        for (const QString &line : FMemo->toPlainText().split(QLatin1Char('\n'))) {
            textW = std::max(textW, metrics.horizontalAdvance(line));
            ++lines;
        }
        textW += 2 * static_cast<int>(std::ceil(FMemo->document()->documentMargin())) + 2 * FMemo->frameWidth();
    } else {
        const QMargins m = FEdit->textMargins();
        // The line edit's frame and its own inner padding on both sides.
        textW = metrics.horizontalAdvance(FEdit->text()) + m.left() + m.right() + 12;
    }
    // Room for the cursor after the last character.
    textW += metrics.averageCharWidth();
    QRect place = FPlace;
    place.setWidth(std::max(FPlace.width(), textW));
    // Height follows the line count only without wrapping; with wrapping, this count would miss
    // the wrapped lines.
    if (multi && !FMemo->lineWrapMode())
        place.setHeight(std::max(FPlace.height(), lines * metrics.lineSpacing() + 2 * FMemo->frameWidth()
                                                      + 2 * static_cast<int>(FMemo->document()->documentMargin())));
    if (QWidget *form = TargetForm()) {
        // A box that would pass the right edge moves left. In a window 800 wide, a box at 750 that
        // is 100 wide ends at 849, past 799, so it moves to 799 + 1 - 100 = 700. QRect's right()
        // is the last pixel inside, hence the + 1.
        const QRect client = form->rect();
        place.setWidth(std::min(place.width(), client.width()));
        if (place.right() > client.right())
            place.moveLeft(std::max(0, client.right() + 1 - place.width()));
    }
    if (place == geometry())
        return;
    inner->setGeometry(0, 0, place.width(), place.height());
    setGeometry(place);
    // The start of the text comes back into view.
    if (!multi) {
        const int cursor = FEdit->cursorPosition();
        FEdit->setCursorPosition(0);
        FEdit->setCursorPosition(cursor);
    }
}

// The window of the first view on the worker's scene, or null when there is no scene or no view.
// Its coordinates are the ones the editor is placed in.
QWidget *TBrimTextInputer::TargetForm() const
{
    if (!FPageWorker || !FPageWorker->scene())
        return nullptr;
    const QList<QGraphicsView *> views = FPageWorker->scene()->views();
    return views.isEmpty() ? nullptr : views.first()->window();
}

// Takes back the font and alignment that an earlier PopupInPlace left on both editors. Wrapping is
// not touched here; Popup sets it itself.
void TBrimTextInputer::ResetLook()
{
    QFont f;
    f.setPixelSize(14);
    FEdit->setFont(f);
    FMemo->setFont(f);
    FEdit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FMemo->SetTextAlignment(Qt::AlignLeft | Qt::AlignTop);
}

// Opens the editor over the component. AArea is the component's rectangle in the window's
// coordinates, and AZoom matches the font to what the canvas shows.
void TBrimTextInputer::PopupInPlace(const QRectF &AArea, float AZoom)
{
    if (!FIMaster || !FMaster)
        return;
    QWidget *form = TargetForm();
    // Changing the parent hides a widget in Qt, so show() has to come later.
    if (form && parentWidget() != form)
        setParent(form);
    raise();
    FCurrentInputer->SetText(FIMaster->GetInputText());

    // A zoom of zero or less counts as 1.
    const float zoom = AZoom > 0 ? AZoom : 1.0f;
    const bool multi = FCurrentInputer == FMemo;
    auto *text = dynamic_cast<TBrimTextComponent *>(FMaster.data());
    // The component's own font at the page's zoom, its alignment and wrapping.
    QFont font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = true;
    if (text) {
        font = text->TextFont();
        // Rounded to whole pixels and kept at 1 or more, since Qt accepts no pixel size of 0: 14
        // at zoom 1.5 gives 21, and 14 at 0.02 gives 0.28, which rounds to 0 and becomes 1.
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(text->TextFont().pixelSize() * zoom))));
        align = HoriAlignToTextAlign(text->GetTextHAlign()) | VertAlignToTextAlign(text->GetTextVAlign());
        wrap = FMaster->HasPublishedProperty(QStringLiteral("TextWordWrap")) ? text->GetTextWordWrap()
                                                                              : !text->IsParseText();
    } else {
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(14 * zoom))));
    }
    FEdit->setFont(font);
    FMemo->setFont(font);
    FEdit->setAlignment((align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    FMemo->SetWordWrap(wrap);
    FMemo->SetTextAlignment(align);

    // At the component's size, never smaller than one line of its text.
    const QFontMetrics metrics(font);
    const float minH = static_cast<float>(multi ? metrics.lineSpacing() + 8 : FEdit->sizeHint().height());
    QRectF area = AArea;
    area.setWidth(std::max<qreal>(area.width(), 40));
    area.setHeight(std::max<qreal>(area.height(), minH));
    if (form) {
        const QRectF client = form->rect();
        // The size is limited before the position, so the upper bounds of the clamps below cannot
        // fall under 0. With a window 800 wide, an area 40 wide at 780 moves to 760.
        area.setWidth(std::min(area.width(), client.width()));
        area.setHeight(std::min(area.height(), client.height()));
        area.moveLeft(std::clamp(area.left(), 0.0, client.width() - area.width()));
        area.moveTop(std::clamp(area.top(), 0.0, client.height() - area.height()));
    }
    const QRect place = area.toAlignedRect();
    QWidget *inner = multi ? static_cast<QWidget *>(FMemo) : static_cast<QWidget *>(FEdit);
    inner->setGeometry(0, 0, place.width(), place.height());
    setGeometry(place);
    // Must be set before GrowToText, which takes it as the smallest box and returns at once while
    // it is empty.
    FPlace = place;
    FGrowWithText = FMaster->IsAutoSize();
    GrowToText();

    show();
    FCurrentInputer->SetFocus();
    // Selected last, because GrowToText may have moved the line edit's cursor.
    FCurrentInputer->SelectAll();
    if (OnTextInputerVisibleChange)
        OnTextInputerVisibleChange(this, true, -1);
    if (FPageWorker && FPageWorker->UndoManager())
        FPageWorker->UndoManager()->SetEnable(false);
}

// Opens the editor near a point at a standard size and look, not matched to the component. X and Y
// are in the window's coordinates.
void TBrimTextInputer::Popup(float X, float Y)
{
    if (!FIMaster || !FMaster)
        return;
    // Cleared before SetText, whose change signal would otherwise make GrowToText resize the box
    // to the place of an earlier edit.
    FGrowWithText = false;
    ResetLook();
    QWidget *form = TargetForm();
    if (form && parentWidget() != form)
        setParent(form);
    raise();
    FCurrentInputer->SetText(FIMaster->GetInputText());

    const QRect client = form ? form->rect() : QRect(0, 0, 0, 0);
    const bool multi = FCurrentInputer == FMemo;
    float h;
    if (multi) {
        // A third of the window's height. With a height of 600 this is 200, so a Y of 500 is
        // pulled back to 400 below to keep the bottom edge inside.
        h = client.height() / 3.0f;
        auto *text = dynamic_cast<TBrimTextComponent *>(FMaster.data());
        FMemo->SetWordWrap(text && !text->IsParseText());
    } else {
        h = static_cast<float>(FEdit->sizeHint().height());
    }
    float w = DefaultWidth;
    if (form && client.width() < DefaultWidth)
        w = static_cast<float>(client.width());

    float x = std::max(X, 0.0f);
    float y = std::max(Y, 0.0f);
    if (form) {
        if (x > client.width() - w)
            x = client.width() - w;
        if (y > client.height() - h)
            y = client.height() - h;
    }
    const int iw = static_cast<int>(std::round(w));
    const int ih = static_cast<int>(std::round(h));
    // Half up on both axes.
    const int ix = static_cast<int>(std::floor(x + 0.5f));
    const int iy = static_cast<int>(std::floor(y + 0.5f));
    QWidget *inner = multi ? static_cast<QWidget *>(FMemo) : static_cast<QWidget *>(FEdit);
    inner->setGeometry(0, 0, iw, ih);
    setGeometry(ix, iy, iw, ih);

    show();
    FCurrentInputer->SetFocus();
    FCurrentInputer->SelectAll();
    if (OnTextInputerVisibleChange)
        OnTextInputerVisibleChange(this, true, -1);
    if (FPageWorker && FPageWorker->UndoManager())
        FPageWorker->UndoManager()->SetEnable(false);
}

// Ends the edit. Only CommitResult writes the text; the undo manager and the focus are handled for
// every result, even when the editor is already hidden.
void TBrimTextInputer::Close(int ACloseResult)
{
    // Has to come before the command is added further down, as the popup methods switched the
    // manager off.
    if (FPageWorker && FPageWorker->UndoManager() && !FPageWorker->IsEditingRepeater())
        FPageWorker->UndoManager()->SetEnable(true);
    // The keyboard was the editor's: it goes back to the canvas, where the
    // selection's keys work, not to whatever widget follows in the window.
    const bool hadKeyboard = isAncestorOf(QApplication::focusWidget());
    // Hiding first means that a Close arriving while the text is being written skips this block
    // and cannot commit twice.
    if (!isHidden()) {
        hide();
        if (ACloseResult == CommitResult && FMaster) {
            const QString newText = GetCurrentText();
            if (newText != FOldText) {
                if (FIMaster) {
                    if (FPageWorker)
                        FPageWorker->SetIsDelayDisplayLinkDragBtn(true);
                    const QString oldText = FIMaster->GetInputText();
                    // Compared with the component's own text as well, so no undo step or
                    // notification arises when it already holds the new text.
                    if (oldText != newText) {
                        const QString propName = FIMaster->GetInputPropName();
                        auto cmd = std::make_unique<TPropertyCmd>();
                        cmd->AddPropValue(FMaster, propName, oldText, newText, true, false);
                        // Read before SetInputText, which may change the size of the component;
                        // the difference decides whether position and size are reported too.
                        const QRectF boundsBefore = FMaster->BoundsRect();
                        FIMaster->SetInputText(newText);
                        if (FPageWorker) {
                            try {
                                FPageWorker->UndoManager()->AddCommand(std::move(cmd));
                            } catch (const std::exception &e) {
                                // The text stays; only its undo step is lost.
                                TLogger::GetInstance()->Error(QStringLiteral("TBrimTextInputer.Close: ")
                                                              + QString::fromUtf8(e.what()));
                            }
                            QStringList changed{propName};
                            // A text that sizes itself may have moved and grown.
                            if (FMaster && FMaster->BoundsRect() != boundsBefore)
                                changed << QStringLiteral("X") << QStringLiteral("Y") << QStringLiteral("Width")
                                        << QStringLiteral("Height");
                            FPageWorker->NotifyPropertiesChange(nullptr, changed, false);
                        }
                    }
                }
                if (OnTextInputerVisibleChange)
                    OnTextInputerVisibleChange(this, false, ACloseResult);
            }
        }
    }
    // Only the first visible view gets the keyboard, and only if the editor had it, so closing
    // does not pull the focus away from another widget.
    if (hadKeyboard && FPageWorker && FPageWorker->scene())
        for (QGraphicsView *view : FPageWorker->scene()->views())
            if (view->isVisible()) {
                view->setFocus(Qt::OtherFocusReason);
                break;
            }
    if (FPageWorker)
        FPageWorker->FocusSelFrameIfVisible();
}

// Lets go of the component without closing the editor or writing its text.
void TBrimTextInputer::Clear()
{
    disconnect(FMasterConnection);
    FMaster = nullptr;
    FIMaster = nullptr;
}

void TBrimTextInputer::SetSelfFocus()
{
    FCurrentInputer->SetFocus();
}

QString TBrimTextInputer::GetCurrentText() const
{
    return FCurrentInputer->GetText();
}

// Called by both editors before they handle a key. True means the key ended the edit and must go
// no further; false leaves it to the editor. Close only hides the editors, so the one whose key
// event is running still exists afterwards.
bool TBrimTextInputer::InputerKeyDown(int AKey, Qt::KeyboardModifiers AShift)
{
    if (IsEnterKey(AKey)) {
        // In several lines Enter breaks the line; Ctrl+Enter ends the edit there too.
        if (FIMaster && FIMaster->IsMultiLineInput() && !(AShift & Qt::ControlModifier))
            return false;
        Close(CommitResult);
        return true;
    }
    if (AKey == Qt::Key_Escape) {
        // Esc ends the edit and keeps what was typed, as a click elsewhere
        // does: one Ctrl+Z takes it back, nothing is lost without a word.
        Close(CommitResult);
        return true;
    }
    return false;
}

// Runs from the component's destroyed signal, when only its QObject part is left. Both pointers
// are cleared before Close so that it cannot call the component, yet still hides the editor and
// restores undo and focus.
void TBrimTextInputer::MasterDestroyed()
{
    // A commit with no component: nothing is written.
    FMaster = nullptr;
    FIMaster = nullptr;
    Close(CommitResult);
}
