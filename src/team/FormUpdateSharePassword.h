#pragma once
// Sets the password that protects the share address of a published team
// project.
#include "dialogs/UDialogForm.h"
#include "team/data/UEnterpriseData.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

class TFormUpdateSharePassword : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFormUpdateSharePassword(QWidget *AParent = nullptr);
    void InitStringResource() override;

    TProjectInfo *ProjectInfo() const { return FProjectInfo; }
    // Not owned; fills the edit with the current password.
    void SetProjectInfo(TProjectInfo *AValue);
    void Submit();
    bool CanAcceptReturn() const override { return false; }

    QLabel *Lab_Name = nullptr;
    QLabel *Lab_ProjectTitle = nullptr;
    QLabel *Lab_Pwd = nullptr;
    QLineEdit *Edt_Pwd = nullptr;
    QPushButton *Btn_Ok = nullptr;
    // Failures go here (an alert box); tests replace it.
    std::function<void(const QString &)> ShowMessage;

protected:
    void keyPressEvent(QKeyEvent *AEvent) override;

private:
    void SetBusy(bool AOn);
    TProjectInfo *FProjectInfo = nullptr;
};
