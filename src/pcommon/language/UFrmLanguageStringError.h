#pragma once
// The modal window that lists the texts a language table lacks.
#include <QDialog>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TFrmLanguageStringError : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmLanguageStringError(QWidget *parent = nullptr);

    QString ErrorText() const { return FErrorText; }
    void SetErrorText(const QString &text) { FErrorText = text; }
    // The lines the memo shows (filled when the window is shown).
    QStringList MemoLines() const;

    QLabel *Lab_Title = nullptr;
    QPlainTextEdit *Memo_Error = nullptr;
    QPushButton *Btn_Ok = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString FErrorText;
};
