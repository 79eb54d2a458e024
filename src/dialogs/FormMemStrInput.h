#pragma once
#include "UDialogForm.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;

// Whether the typed text is the confirmation word: any letter case, blanks
// around either ignored.
bool IsConfirmWord(const QString &typed, const QString &word);

// One line or a memo of text; optionally a word the user must type to confirm.
class TFrm_Input : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrm_Input(QWidget *parent = nullptr);

    bool IsMultiLine() const { return FIsMultiLine; }
    void SetIsMultiLine(bool Value);
    QString Text() const;
    void SetText(const QString &v);
    QString LabelText() const;
    void SetLabelText(const QString &Value);
    QString ResultText() const { return FResultText; }
    void SetResultText(const QString &v) { FResultText = v; }
    // Return confirms only what OK would confirm.
    bool CanAcceptReturn() const override;

    QPlainTextEdit *Memo = nullptr;
    QLineEdit *Edit = nullptr;
    QLabel *Text1 = nullptr;

private:
    bool FIsMultiLine = false;
    QString FResultText;
};
