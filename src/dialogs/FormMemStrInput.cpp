/*
 * Asks for text in a memo or a single-line edit; both are built up front and SetIsMultiLine shows
 * one of them. FIsMultiLine also picks the control that Text and SetText use, so the mode has to
 * be set before the text. Once a ResultText is set, typing in the edit switches OK on and off by
 * comparing with that word, and Return follows the state of OK.
 */
#include "FormMemStrInput.h"

#include "pcommon/language/UMessageID.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

bool IsConfirmWord(const QString &typed, const QString &word)
{
    // " Delete " matches "DELETE", but a blank inside the word counts as a difference.
    return typed.trimmed().compare(word.trimmed(), Qt::CaseInsensitive) == 0;
}

TFrm_Input::TFrm_Input(QWidget *parent) : TFrm_Dialog(parent)
{
    setWindowTitle(MessageStrs[msgText]);
    auto *l = new QVBoxLayout(ClientArea());
    l->setContentsMargins(24, 12, 24, 0);
    Text1 = new QLabel(ClientArea());
    Text1->setTextFormat(Qt::PlainText);
    Text1->hide();
    l->addWidget(Text1);
    Memo = new QPlainTextEdit(ClientArea());
    l->addWidget(Memo, 1);
    connect(Memo, &QPlainTextEdit::textChanged, this, [this] {
        // The memo holds at most 5120 characters.
        const QString t = Memo->toPlainText();
        if (t.size() > 5120) {
            // Without the block, setPlainText would raise textChanged again from inside this
            // handler.
            QSignalBlocker block(Memo);
            Memo->setPlainText(t.left(5120));
            Memo->moveCursor(QTextCursor::End);
        }
    });
    Edit = new QLineEdit(ClientArea());
    l->addWidget(Edit);
    l->addStretch(0);
    Edit->hide();
    connect(Edit, &QLineEdit::textChanged, this, [this](const QString &t) {
        // With no word set, OK is left alone. SetResultText does not run this check itself, so its
        // caller sets the first state of OK.
        if (!FResultText.isEmpty())
            ButtonOK()->setEnabled(IsConfirmWord(t, FResultText));
    });
    resize(580, 410);
    DoCreateInitia({TDialogButtonType::BtOk, TDialogButtonType::BtCancel},
                   {TDialogShortKeyType::StReturn, TDialogShortKeyType::StEscape}, false);
}

void TFrm_Input::SetIsMultiLine(bool Value)
{
    FIsMultiLine = Value;
    if (!Value)
        SetFormHeight(240);
    Memo->setVisible(Value);
    Edit->setVisible(!Value);
    if (Value)
        Memo->setFocus();
    else
        Edit->setFocus();
}

QString TFrm_Input::Text() const { return FIsMultiLine ? Memo->toPlainText() : Edit->text(); }

void TFrm_Input::SetText(const QString &v)
{
    if (FIsMultiLine)
        Memo->setPlainText(v);
    else
        Edit->setText(v);
}

QString TFrm_Input::LabelText() const { return Text1->text(); }

void TFrm_Input::SetLabelText(const QString &Value)
{
    Text1->setText(Value);
    Text1->show();
    // One more line per line break (CR LF, CR or LF).
    int breaks = 0;
    // The CR of a CR LF pair is skipped and only its LF counts, so "a\r\nb" has one break and gets
    // 20 * 1 + 20 = 40 pixels.
    for (int i = 0; i < Value.size(); ++i)
        if (Value[i] == QLatin1Char('\n') || (Value[i] == QLatin1Char('\r') && (i + 1 >= Value.size() || Value[i + 1] != QLatin1Char('\n'))))
            ++breaks;
    Text1->setFixedHeight(20 * breaks + 20);
}

bool TFrm_Input::CanAcceptReturn() const { return ButtonOK()->isEnabled(); }
