#pragma once
// Review invitations for a published cloud project: a message (the project,
// its address and password) and the addresses, one per line; the user's
// recent addresses are filled in.
#include "cloud/UCloudData.h"
#include "dialogs/UDialogForm.h"

class QPlainTextEdit;
class QPushButton;

class TForm_SendReview : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TForm_SendReview(QWidget *AParent = nullptr);
    void SetCloudProjectInfo(const TCloudProjectInfo &AValue) { FCloudProjectInfo = AValue; }
    // The notification text of a project: title line, blank line, address
    // line and, with a password, the password line.
    static QString MessageText(const QString &ATitle, const QString &AURL, const QString &APassword);    // The lines that are valid e-mail addresses, trimmed, joined with ",".
    static QString ValidAddresses(const QString &AText);
    void Send();

    QPlainTextEdit *Mmo_Content = nullptr;
    QPlainTextEdit *Mmo_Emails = nullptr;
    QPushButton *Btn_Send = nullptr;
    QPushButton *Btn_Cancel = nullptr;
    // Toasts and message boxes go here; tests replace them.
    std::function<void(const QString &)> ShowToast;
    std::function<void(const QString &)> ShowMessage;

protected:
    void showEvent(QShowEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;

private:
    void UpdateSend();
    TCloudProjectInfo FCloudProjectInfo;
    bool FShown = false;
    bool FSending = false;
};
