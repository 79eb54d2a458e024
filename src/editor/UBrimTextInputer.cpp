#include "editor/UBrimTextInputer.h"

#include "components/core/UBrimComBase.h"
#include "components/core/UBrimComIntf.h"
#include "components/core/UBrimComText.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UUndo.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSystemUtils.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QKeyEvent>

#include <cmath>

namespace {

const QString NoTextInputError = QStringLiteral("This Control must be support INeedTextInputerCom interface.");

QString WithoutLineBreaks(QString AText)
{
    AText.remove(QLatin1Char('\r'));
    AText.remove(QLatin1Char('\n'));
    return AText;
}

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
    connect(this, &QPlainTextEdit::textChanged, this, [this] { LimitLength(); });
}

QString TMemoInputer::GetText() const
{
    QString text = toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

void TMemoInputer::SetText(const QString &AText)
{
    QString text = AText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    setPlainText(text);
}

void TMemoInputer::SetWordWrap(bool AValue)
{
    setLineWrapMode(AValue ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TMemoInputer::LimitLength()
{
    const QString text = toPlainText();
    if (text.size() <= MaxLength)
        return;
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
    FPageWorker = dynamic_cast<TBrimPageWorker *>(AOwner);
    AssertTrue(FPageWorker != nullptr, QStringLiteral("TBrimTextInputer must be owned by the page worker."));
    setFocusPolicy(Qt::StrongFocus);
    FEdit = new TEditInputer(this);
    FEdit->OnKeyDown = [this](int AKey, Qt::KeyboardModifiers AShift) { return InputerKeyDown(AKey, AShift); };
    FMemo = new TMemoInputer(this);
    FMemo->OnKeyDown = [this](int AKey, Qt::KeyboardModifiers AShift) { return InputerKeyDown(AKey, AShift); };
    FMemo->setVisible(false);
    FCurrentInputer = FEdit;
    hide();
}

TBrimTextInputer::~TBrimTextInputer()
{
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
    FOldText = FCurrentInputer->GetText();
    ChooseInputer();
}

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

QWidget *TBrimTextInputer::TargetForm() const
{
    if (!FPageWorker || !FPageWorker->scene())
        return nullptr;
    const QList<QGraphicsView *> views = FPageWorker->scene()->views();
    return views.isEmpty() ? nullptr : views.first()->window();
}

void TBrimTextInputer::Popup(float X, float Y)
{
    if (!FIMaster || !FMaster)
        return;
    QWidget *form = TargetForm();
    if (form && parentWidget() != form)
        setParent(form);
    raise();
    FCurrentInputer->SetText(FIMaster->GetInputText());

    const QRect client = form ? form->rect() : QRect(0, 0, 0, 0);
    const bool multi = FCurrentInputer == FMemo;
    float h;
    if (multi) {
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

void TBrimTextInputer::Close(int ACloseResult)
{
    if (FPageWorker && FPageWorker->UndoManager() && !FPageWorker->IsEditingRepeater())
        FPageWorker->UndoManager()->SetEnable(true);
    // The keyboard was the editor's: it goes back to the canvas, where the
    // selection's keys work, not to whatever widget follows in the window.
    const bool hadKeyboard = isAncestorOf(QApplication::focusWidget());
    if (!isHidden()) {
        hide();
        if (ACloseResult == CommitResult && FMaster) {
            const QString newText = GetCurrentText();
            if (newText != FOldText) {
                if (FIMaster) {
                    if (FPageWorker)
                        FPageWorker->SetIsDelayDisplayLinkDragBtn(true);
                    const QString oldText = FIMaster->GetInputText();
                    if (oldText != newText) {
                        const QString propName = FIMaster->GetInputPropName();
                        auto cmd = std::make_unique<TPropertyCmd>();
                        cmd->AddPropValue(FMaster, propName, oldText, newText, true, false);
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
    if (hadKeyboard && FPageWorker && FPageWorker->scene())
        for (QGraphicsView *view : FPageWorker->scene()->views())
            if (view->isVisible()) {
                view->setFocus(Qt::OtherFocusReason);
                break;
            }
    if (FPageWorker)
        FPageWorker->FocusSelFrameIfVisible();
}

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
        Close(CancelResult);
        return true;
    }
    return false;
}

void TBrimTextInputer::MasterDestroyed()
{
    // A commit with no component: nothing is written.
    FMaster = nullptr;
    FIMaster = nullptr;
    Close(CommitResult);
}
