/*
 * Shows the share text of a team project and sends it to a list of e-mail addresses.
 * SetTeamProjectInfo must come before the dialog is shown, because the first showEvent with a
 * project fills in the text and requests the members' addresses. Send passes both memos to the
 * request service, and FSending blocks a second send until the answer arrives. The answers come
 * through callbacks that may outlive the dialog, so each checks a QPointer first.
 */
#include "FormSendReview.h"

#include "cloud/FormSendReview.h"
#include "dialogs/UAlert.h"
#include "pcommon/language/UMessageID.h"
#include "team/UTeamProjectRequests.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

TFormSendReview::TFormSendReview(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("FormSendReview"));
    // No standard buttons are requested; the dialog adds its own Send and Cancel below and leaves
    // only Escape to the base class.
    DoCreateInitia({}, {TDialogShortKeyType::StEscape}, false);
    auto *v = new QVBoxLayout(ClientArea());
    v->setContentsMargins(24, 12, 24, 12);
    Lab_Msg = new QLabel(ClientArea());
    v->addWidget(Lab_Msg);
    Memo_Msg = new QPlainTextEdit(ClientArea());
    Memo_Msg->setObjectName(QStringLiteral("Memo_Msg"));
    Memo_Msg->setReadOnly(true);
    v->addWidget(Memo_Msg, 1);
    Lab_Email = new QLabel(ClientArea());
    Lab_Email->setWordWrap(true);
    v->addWidget(Lab_Email);
    Memo_Email = new QPlainTextEdit(ClientArea());
    Memo_Email->setObjectName(QStringLiteral("Memo_Email"));
    v->addWidget(Memo_Email, 1);
    auto *foot = new QHBoxLayout;
    foot->addStretch(1);
    Btn_Send = new QPushButton(ClientArea());
    Btn_Send->setObjectName(QStringLiteral("Btn_Send"));
    Btn_Cancel = new QPushButton(ClientArea());
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    // Enter is the dialog's: released outside the memos it sends, whichever
    // button has the focus.
    for (QPushButton *b : {Btn_Send, Btn_Cancel})
        b->setAutoDefault(false);
    foot->addWidget(Btn_Send);
    foot->addWidget(Btn_Cancel);
    v->addLayout(foot);
    SetFormSize(530, 450);
    // Send reports success, failure and a missing service through this function, so it must be set
    // before Send can run.
    ShowMessage = [](const QString &AText) { TAlert::Ok(AText); };
    connect(Memo_Email, &QPlainTextEdit::textChanged, this, [this] { UpdateSend(); });
    connect(Btn_Send, &QPushButton::clicked, this, [this] { Send(); });
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    InitStringResource();
    // The textChanged signal has not fired yet, so this call is what disables Send while the
    // address memo is still empty.
    UpdateSend();
}

void TFormSendReview::InitStringResource()
{
    // Btn_Cancel is the last widget the constructor creates, so once it is set the others used
    // here exist too.
    if (!Btn_Cancel)
        return;
    SetTitle(MessageStrs[msgEnterpriseProjectNotifyReview]);
    Lab_Msg->setText(MessageStrs[msgEnterpriseReviewContent]);
    Lab_Email->setText(MessageStrs[msgEnterpriseNotifyEmails]);
    Btn_Send->setText(MessageStrs[msgEnterpriseReviewSend]);
    Btn_Cancel->setText(MessageStrs[msgCancel]);
}

void TFormSendReview::SetTeamProjectInfo(TProjectInfo *AValue)
{
    FTeamProjectInfo = AValue;
    FProjectType = ptTeamProject;
}

// The personal cloud's review dialog writes and reads the same texts.
QString TFormSendReview::MessageText(const QString &ATitle, const QString &AURL, const QString &APassword)
{
    return TForm_SendReview::MessageText(ATitle, AURL, APassword);
}

QString TFormSendReview::ValidAddresses(const QString &AText)
{
    return TForm_SendReview::ValidAddresses(AText);
}

void TFormSendReview::UpdateSend()
{
    // Any text that is not blank enables the button; the addresses themselves are filtered later,
    // in Send.
    Btn_Send->setEnabled(!FSending && !Memo_Email->toPlainText().trimmed().isEmpty());
}

void TFormSendReview::showEvent(QShowEvent *AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    // The memos are filled once, so showing the dialog again keeps what the user typed. Without a
    // project FShown stays false, and a later show can still fill them.
    if (FShown || !FTeamProjectInfo)
        return;
    FShown = true;
    Memo_Msg->setPlainText(
        MessageText(FTeamProjectInfo->Title(), FTeamProjectInfo->ShareURL(), FTeamProjectInfo->Password()));
    ITeamProjectRequests *requests = ITeamProjectRequests::I();
    if (!requests)
        return;
    // The dialog can be destroyed before the member list arrives; the QPointer then turns null and
    // the callback leaves without touching it.
    QPointer<TFormSendReview> self(this);
    // A failed member list only leaves the addresses to the user.
    requests->GetProjectMembers(
        this, FTeamProjectInfo->ID(),
        [self](const QList<TEnterpriseMember> &AMembers, qint64) {
            if (!self)
                return;
            QStringList emails;
            for (const TEnterpriseMember &m : AMembers)
                emails.append(m.FEmail);
            // One address per line. setPlainText puts the cursor at the start, so it is moved to
            // the end below, where the user can go on typing.
            self->Memo_Email->setPlainText(emails.join(QLatin1Char('\n')));
            self->Memo_Email->setFocus();
            self->Memo_Email->moveCursor(QTextCursor::End);
            self->UpdateSend();
        },
        {});
}

void TFormSendReview::keyPressEvent(QKeyEvent *AEvent)
{
    // Return belongs to the memos; the release below decides.
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) {
        // Accepted without calling the base class, so TFrm_Dialog does not act on Return. Other
        // keys, such as Escape, still reach it.
        AEvent->accept();
        return;
    }
    TFrm_Dialog::keyPressEvent(AEvent);
}

// Sends on release when the focus is outside both memos; no focus at all counts as outside. The
// test of the button reuses the rule of UpdateSend, so Enter does nothing extra while a send is
// running or the address memo is blank.
void TFormSendReview::keyReleaseEvent(QKeyEvent *AEvent)
{
    // The dialog's focus child, also while another window is active.
    QWidget *focus = focusWidget();
    if ((AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) && focus != Memo_Msg
        && focus != Memo_Email && Btn_Send->isEnabled()) {
        AEvent->accept();
        Send();
        return;
    }
    TFrm_Dialog::keyReleaseEvent(AEvent);
}

void TFormSendReview::Send()
{
    if (FSending || !FTeamProjectInfo)
        return;
    ITeamProjectRequests *requests = ITeamProjectRequests::I();
    // Checked before FSending is set; otherwise the early return would leave Send disabled for
    // good.
    if (!requests) {
        ShowMessage(MessageStrs[msgMainFeatureNotAvailable]);
        return;
    }
    // Set before the request starts, so that a callback arriving at once finds the flag in place
    // and its reset is not overwritten.
    FSending = true;
    UpdateSend();
    QPointer<TFormSendReview> self(this);
    requests->NotifyReview(
        this, FTeamProjectInfo->ID(), Memo_Msg->toPlainText(), ValidAddresses(Memo_Email->toPlainText()),
        [self] {
            if (!self)
                return;
            // The dialog closes right after the message, so the button is not refreshed on this
            // path.
            self->FSending = false;
            self->ShowMessage(MessageStrs[msgEnterpriseReviewNodifySuccess]);
            self->done(mrOk);
        },
        [self](const QString &AText) {
            if (!self)
                return;
            // Cleared before UpdateSend, which reads it. The dialog stays open with its texts, so
            // the user can correct the addresses and send again.
            self->FSending = false;
            self->UpdateSend();
            self->ShowMessage(AText);
        });
}
