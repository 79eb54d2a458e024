/*
 * Edits the share password of one cloud project. SetProject fills in the name and the current
 * password; OK or Return then runs Submit, which checks the text, sends it through a publish
 * manager and waits for the reply. The new password becomes readable only once the request has
 * succeeded.
 */
#include "cloud/FormSetSharePassword.h"

#include "cloud/UPublishManager.h"
#include "dialogs/UAlert.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "pcommon/language/UMessageID.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

TForm_SetSharePassword::TForm_SetSharePassword(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("Form_SetSharePassword"));
    DoCreateInitia({TDialogButtonType::BtOk}, {TDialogShortKeyType::StReturn, TDialogShortKeyType::StEscape}, false);
    SetTitle(MessageStrs[msgCloudSharePasswordProtect]);
    auto *form = new QFormLayout(ClientArea());
    form->setContentsMargins(30, 30, 30, 20);
    Lab_Name = new QLabel(ClientArea());
    Lab_Name->setObjectName(QStringLiteral("Lab_Name"));
    Edt_Password = new QLineEdit(ClientArea());
    Edt_Password->setObjectName(QStringLiteral("Edt_Password"));
    Edt_Password->setMaxLength(50);
    form->addRow(MessageStrs[msgCloudShareProjectName], Lab_Name);
    form->addRow(MessageStrs[msgCloudSharePassword], Edt_Password);
    SetFormSize(500, 300);
    ShowToast = [](const QString &AText) { TToast::ShowToast(AText); };
    ShowMessage = [](const QString &AText) { TAlert::Ok(AText); };
    if (ButtonOK()) {
        // Removes the connections made so far from the button to this dialog, so that a click
        // leads to Submit() and cannot close the dialog before the reply.
        ButtonOK()->disconnect(this);
        connect(ButtonOK(), &QPushButton::clicked, this, [this] { Submit(); });
    }
}

void TForm_SetSharePassword::SetProject(const TCloudProjectInfo &AValue)
{
    FProject = AValue;
    Lab_Name->setText(AValue.Name);
    Edt_Password->setText(AValue.Password);
}

void TForm_SetSharePassword::showEvent(QShowEvent *AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    Edt_Password->setFocus();
    // With everything selected, typing replaces the old password at once.
    Edt_Password->selectAll();
}

void TForm_SetSharePassword::keyPressEvent(QKeyEvent *AEvent)
{
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) {
        // Both keys stop here, so the base class cannot act on them while the request is still
        // open.
        AEvent->accept();
        Submit();
        return;
    }
    TFrm_Dialog::keyPressEvent(AEvent);
}

void TForm_SetSharePassword::Submit()
{
    // The OK button stays enabled during a request, so this flag is what stops a second click or
    // Return from sending again.
    if (FSubmitting)
        return;
    QString password;
    // The checker hands back the password to use. That value, not the raw text of the box, is sent
    // and later returned by NewPassword().
    if (!UCloudFiles::IsValidSharePassword(Edt_Password->text(), &password)) {
        ShowToast(MessageStrs[msgPublishPasswordNoSpaces]);
        return;
    }
    FProject.Password = password;
    FSubmitting = true;
    auto *manager = new TPublishManager(this);
    QPointer<TForm_SetSharePassword> self(this);
    manager->SetSharePassword(
        this, FProject.ID,
        [self](const QString &AText) {
            if (!self)
                return;
            self->FSubmitting = false;
            self->ShowMessage(AText);
        },
        [self, password] {
            if (!self)
                return;
            self->FSubmitting = false;
            // Stored before done(), so a caller can read it as soon as the dialog returns mrOk.
            // The captured copy is used because the box can be edited while the request runs.
            self->FNewPassword = password;
            self->done(mrOk);
        },
        password);
}
