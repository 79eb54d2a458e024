#pragma once
// The share password of a published cloud project alone: OK stores it on
// the cloud and closes; a failure keeps the dialog open.
#include "cloud/UCloudData.h"
#include "dialogs/UDialogForm.h"

class QLabel;
class QLineEdit;

class TForm_SetSharePassword : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TForm_SetSharePassword(QWidget *AParent = nullptr);
    void SetProject(const TCloudProjectInfo &AValue);
    QString NewPassword() const { return FNewPassword; }
    // What OK and Return do.
    void Submit();
    bool CanAcceptReturn() const override { return false; }

    QLabel *Lab_Name = nullptr;
    QLineEdit *Edt_Password = nullptr;
    // Toasts and message boxes go here; tests replace them.
    std::function<void(const QString &)> ShowToast;
    std::function<void(const QString &)> ShowMessage;

protected:
    void keyPressEvent(QKeyEvent *AEvent) override;
    void showEvent(QShowEvent *AEvent) override;

private:
    TCloudProjectInfo FProject;
    QString FNewPassword;
    bool FSubmitting = false;
};
