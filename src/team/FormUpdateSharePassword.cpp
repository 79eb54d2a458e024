/*
 * Edits the share password of one project and sends it to the service. The caller hands over the
 * project with SetProjectInfo, which fills the edit; the button and the Return key both lead to
 * Submit. Submit checks the text, locks the dialog through SetBusy and starts a request whose
 * callbacks finish the work: success stores the password in the project and closes with mrOk,
 * failure unlocks the dialog and shows the message. The project is borrowed, so it must stay alive
 * while the dialog holds it.
 */
#include "FormUpdateSharePassword.h"

#include "dialogs/UAlert.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "libs/vxcoms/VXControls.h"
#include "pcommon/language/UMessageID.h"
#include "team/UTeamProjectRequests.h"
#include "team/data/UEnterpriseUtils.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

TFormUpdateSharePassword::TFormUpdateSharePassword(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("FormUpdateSharePassword"));
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes{TDialogShortKeyType::StEscape}, false);
    SetFormSize(500, 300);
    auto *v = new QVBoxLayout(ClientArea());
    v->setContentsMargins(30, 20, 30, 16);
    auto *grid = new QGridLayout;
    Lab_Name = new QLabel(ClientArea());
    Lab_ProjectTitle = new QLabel(ClientArea());
    Lab_ProjectTitle->setObjectName(QStringLiteral("Lab_ProjectTitle"));
    Lab_Pwd = new QLabel(ClientArea());
    Edt_Pwd = new QLineEdit(ClientArea());
    Edt_Pwd->setObjectName(QStringLiteral("Edt_Pwd"));
    Edt_Pwd->setMaxLength(50);
    grid->addWidget(Lab_Name, 0, 0);
    grid->addWidget(Lab_ProjectTitle, 0, 1);
    grid->addWidget(Lab_Pwd, 1, 0);
    grid->addWidget(Edt_Pwd, 1, 1);
    v->addLayout(grid);
    v->addStretch(1);
    auto *foot = new QHBoxLayout;
    foot->addStretch(1);
    Btn_Ok = new QPushButton(ClientArea());
    Btn_Ok->setObjectName(QStringLiteral("Btn_Ok"));
    foot->addWidget(Btn_Ok);
    v->addLayout(foot);
    ShowMessage = [](const QString &AText) { TAlert::Ok(AText); };
    connect(Btn_Ok, &QPushButton::clicked, this, [this] { Submit(); });
    // A rule prompt raised by Submit disappears as soon as the text is changed.
    connect(Edt_Pwd, &QLineEdit::textChanged, this, [] { TPromptMessage::HidePrompt(); });
    InitStringResource();
}

void TFormUpdateSharePassword::InitStringResource()
{
    // Btn_Ok is the last widget the constructor makes, so once it is set the labels used below
    // exist too.
    if (!Btn_Ok)
        return;
    SetTitle(MessageStrs[msgPublishPasswordProtect]);
    Lab_Name->setText(MessageStrs[msgEnterpriseProjectName]);
    Lab_Pwd->setText(MessageStrs[msgPassword]);
    Btn_Ok->setText(MessageStrs[msgOK]);
}

void TFormUpdateSharePassword::SetProjectInfo(TProjectInfo *AValue)
{
    FProjectInfo = AValue;
    // A null project empties both fields, and Submit then returns at once.
    Edt_Pwd->setText(AValue ? AValue->Password() : QString());
    Lab_ProjectTitle->setText(AValue ? AValue->Title() : QString());
    Edt_Pwd->setFocus();
    Edt_Pwd->selectAll();
}

void TFormUpdateSharePassword::keyPressEvent(QKeyEvent *AEvent)
{
    TFrm_Dialog::keyPressEvent(AEvent);
    if ((AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) && Btn_Ok->isEnabled()) {
        AEvent->accept();
        Submit();
    }
}

void TFormUpdateSharePassword::SetBusy(bool AOn)
{
    // The disabled button doubles as the busy flag: Submit and keyPressEvent both test it, so a
    // second request cannot start while one is running.
    Btn_Ok->setEnabled(!AOn);
    if (BtnCloseWin())
        BtnCloseWin()->setEnabled(!AOn);
    SetFormCanClose(!AOn);
}

void TFormUpdateSharePassword::Submit()
{
    if (!FProjectInfo || !Btn_Ok->isEnabled())
        return;
    const QString text = Edt_Pwd->text();
    if (!UEnterpriseUtils::IsValidSharePassword(text)) {
        TPromptMessage::ShowPrompt(Edt_Pwd, MessageStrs[msgTeamSharePasswordRule], QColor::fromRgba(0xFFFACF4E),
                                   QColor::fromRgba(0xFF725603));
        return;
    }
    // Checked before SetBusy, so without a request service the dialog stays usable after the
    // message.
    ITeamProjectRequests *requests = ITeamProjectRequests::I();
    if (!requests) {
        ShowMessage(MessageStrs[msgMainFeatureNotAvailable]);
        return;
    }
    SetBusy(true);
    // The reply may arrive after the dialog is destroyed; the guarded pointer is then null and
    // both callbacks return without touching it.
    QPointer<TFormUpdateSharePassword> self(this);
    requests->ChangeSharePassword(
        this, FProjectInfo->ID(), text,
        [self, text] {
            if (!self)
                return;
            self->SetBusy(false);
            if (self->FProjectInfo)
                self->FProjectInfo->SetPassword(text.trimmed());
            self->done(mrOk);
        },
        [self](const QString &AText) {
            if (!self)
                return;
            // The dialog stays open with the typed text, so the user can try again.
            self->SetBusy(false);
            self->ShowMessage(AText);
        });
}
