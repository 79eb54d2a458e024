#pragma once
// Asks for a new name and refuses names that cannot be file names.
#include "dialogs/UDialogForm.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TFrm_ProjectRenameDlg : public TFrm_Dialog
{
    Q_OBJECT
public:
    static constexpr int MaxNameLength = 60;

    explicit TFrm_ProjectRenameDlg(QWidget *AParent = nullptr);
    QString ProjectTilte() const;
    void SetProjectTilte(const QString &AValue);

    // Runs on every change: OK only for a non-empty valid name; the bubble
    // explains an invalid one.
    bool Validate();
    QLineEdit *Edt_ProjectTitle = nullptr;
    QLabel *Txt_InputHint = nullptr;
    QLabel *Lbl_Prompt = nullptr;
    QPushButton *Btn_OK = nullptr;
    QPushButton *Btn_Cancel = nullptr;

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    void TryAccept();
};
