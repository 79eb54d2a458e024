/*
 * Builds and runs a dialog that notifies a list of people that one cloud project has changed. The
 * project record has to be set before the dialog is first shown, because the first show event
 * composes the message from it and asks for recently used addresses. The Send button follows the
 * address box and the sending flag, and both the button and Enter end in the same send routine,
 * which filters the addresses and passes them on with the message. Replies come through callbacks
 * that test a guarded pointer before touching the dialog.
 */
#include "cloud/FormSendReview.h"

#include "cloud/UPublishManager.h"
#include "dialogs/UAlert.h"
#include "libs/vxlib/TalvikValidate.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "pcommon/language/UMessageID.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {
// An empty entry in the message table falls back to the English text, so a label or template
// without a translation is not left blank.
QString SendReviewText(TBrimMessageID AID, const char *AEnglish)
{
    const QString t = MessageStrs[AID];
    return t.isEmpty() ? QString::fromUtf8(AEnglish) : t;
}
} // namespace

TForm_SendReview::TForm_SendReview(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("Form_SendReview"));
    // Escape is the one shortcut requested here. Return is left to keyPressEvent, since inside the
    // memos it has to stay a line break.
    DoCreateInitia({}, {TDialogShortKeyType::StEscape}, false);
    SetTitle(SendReviewText(msgEnterpriseProjectNotifyReview, "Notify"));
    auto *v = new QVBoxLayout(ClientArea());
    v->setContentsMargins(24, 12, 24, 12);
    v->addWidget(new QLabel(SendReviewText(msgEnterpriseReviewContent, "Notification of content"), ClientArea()));
    Mmo_Content = new QPlainTextEdit(ClientArea());
    Mmo_Content->setObjectName(QStringLiteral("Mmo_Content"));
    v->addWidget(Mmo_Content, 1);
    auto *emails = new QLabel(SendReviewText(msgEnterpriseNotifyEmails,
                                             "Send prototype update notification to the following people (one per row):"),
                              ClientArea());
    emails->setWordWrap(true);
    v->addWidget(emails);
    Mmo_Emails = new QPlainTextEdit(ClientArea());
    Mmo_Emails->setObjectName(QStringLiteral("Mmo_Emails"));
    v->addWidget(Mmo_Emails, 1);
    auto *foot = new QHBoxLayout;
    foot->addStretch(1);
    Btn_Send = new QPushButton(SendReviewText(msgEnterpriseReviewSend, "Send"), ClientArea());
    Btn_Send->setObjectName(QStringLiteral("Btn_Send"));
    Btn_Cancel = new QPushButton(MessageStrs[msgCancel], ClientArea());
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    // Enter is the dialog's: outside the memos it sends, whichever button has the focus.
    for (QPushButton *b : {Btn_Send, Btn_Cancel})
        b->setAutoDefault(false);
    foot->addWidget(Btn_Send);
    foot->addWidget(Btn_Cancel);
    v->addLayout(foot);
    SetFormSize(530, 450);
    ShowToast = [](const QString &AText) { TToast::ShowToast(AText); };
    ShowMessage = [](const QString &AText) { TAlert::Ok(AText); };
    // Only the address box is watched, as the message text has no influence on whether Send is
    // enabled.
    connect(Mmo_Emails, &QPlainTextEdit::textChanged, this, [this] { UpdateSend(); });
    connect(Btn_Send, &QPushButton::clicked, this, [this] { Send(); });
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    UpdateSend();
}

// Has to be called by hand when FSending changes while the dialog stays open, because textChanged
// reports only edits. Spaces and line breaks alone count as no text.
void TForm_SendReview::UpdateSend() { Btn_Send->setEnabled(!FSending && !Mmo_Emails->toPlainText().trimmed().isEmpty()); }

QString TForm_SendReview::ValidAddresses(const QString &AText)
{
    QStringList kept;
    for (const QString &line : AText.split(QLatin1Char('\n'))) {
        const QString a = line.trimmed();
        // The length is taken after trimming: 50 characters pass, 51 do not. Lines that fail are
        // left out without notice, order and duplicates are kept, and the result is empty if no
        // line passes.
        if (a.size() <= 50 && IsEmail(a))
            kept.append(a);
    }
    return kept.join(QLatin1Char(','));
}

QString TForm_SendReview::MessageText(const QString &ATitle, const QString &AURL, const QString &APassword)
{
    QString text = SendReviewText(msgEnterpriseReviewTitle, "The prototype \"%s\" has been updated. Please review.");
    // Each template is filled on its own before it is appended, so a "%s" inside the title cannot
    // swallow the address or the password.
    text.replace(QStringLiteral("%s"), ATitle);
    QString url = SendReviewText(msgEnterpriseReviewURL, "View address: %s");
    url.replace(QStringLiteral("%s"), AURL);
    text += QStringLiteral("\n\n") + url;
    if (!APassword.isEmpty()) {
        QString password = SendReviewText(msgEnterpriseReviewPassword, "View password: %s");
        password.replace(QStringLiteral("%s"), APassword);
        text += QLatin1Char('\n') + password;
    }
    return text;
}

void TForm_SendReview::showEvent(QShowEvent *AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    // A dialog can be shown again after being hidden. Without this flag a later show would
    // overwrite the user's edits with a fresh message and address list.
    if (FShown)
        return;
    FShown = true;
    Mmo_Content->setPlainText(MessageText(FCloudProjectInfo.Name, FCloudProjectInfo.ShareURL, FCloudProjectInfo.Password));
    // The reply may come after the dialog is gone; the pointer is then null and the callbacks do
    // nothing.
    QPointer<TForm_SendReview> self(this);
    ICloudEnterpriseData::I().GetRecentAddContributorsInfo(
        this,
        [self](const QStringList &AEmails) {
            if (!self)
                return;
            // Setting the text emits textChanged, so Send is enabled by UpdateSend without a call
            // here.
            self->Mmo_Emails->setPlainText(AEmails.join(QLatin1Char('\n')));
            self->Mmo_Emails->setFocus();
            self->Mmo_Emails->moveCursor(QTextCursor::End);
        },
        [self](const QString &AText) {
            if (self)
                self->ShowToast(AText);
        });
}

void TForm_SendReview::keyPressEvent(QKeyEvent *AEvent)
{
    if ((AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) && !Mmo_Content->hasFocus()
        && !Mmo_Emails->hasFocus()) {
        // The key is consumed even while Send is disabled, so the base dialog does not act on it.
        AEvent->accept();
        if (Btn_Send->isEnabled())
            Send();
        return;
    }
    TFrm_Dialog::keyPressEvent(AEvent);
}

void TForm_SendReview::Send()
{
    // Send() is public and can be called without the button, so it guards itself against a second
    // request while one is running.
    if (FSending)
        return;
    FSending = true;
    UpdateSend();
    QPointer<TForm_SendReview> self(this);
    ICloudEnterpriseData::I().NotifyReview(
        this, FCloudProjectInfo.ID, ValidAddresses(Mmo_Emails->toPlainText()), Mmo_Content->toPlainText(),
        [self] {
            if (!self)
                return;
            self->FSending = false;
            self->ShowMessage(SendReviewText(msgEnterpriseReviewNodifySuccess, "Sent successfully"));
            self->done(mrOk);
        },
        [self](const QString &AText) {
            if (!self)
                return;
            // After a failure the dialog stays open with its text, and Send is enabled again for
            // another try. The success path needs no UpdateSend() because it closes the dialog.
            self->FSending = false;
            self->UpdateSend();
            self->ShowMessage(AText);
        });
}
