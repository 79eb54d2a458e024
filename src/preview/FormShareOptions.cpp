/*
 * Collects the settings and the password in an embedded options frame and sends them through a
 * submit procedure that may answer later. The OK button and the Return key both lead to Submit,
 * which checks the password, hands over the options and leaves the dialog open. The success answer
 * closes it; a failure shows a toast, and the user can try again. Without a submit procedure, OK
 * does nothing.
 */
#include "preview/FormShareOptions.h"

#include "libs/vxlib/kit/UPromptWindows.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UProjectManager.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString ShareOptionsText(TBrimMessageID AID, const char *AEnglish)
{
    const QString t = MessageStrs[AID];
    return t.isEmpty() ? QString::fromUtf8(AEnglish) : t;
}
} // namespace

TForm_ShareOptions::TForm_ShareOptions(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("Form_ShareOptions"));
    DoCreateInitia({TDialogButtonType::BtOk, TDialogButtonType::BtCancel},
                   {TDialogShortKeyType::StReturn, TDialogShortKeyType::StEscape}, false);
    SetTitle(ShareOptionsText(msgExportHtmlPreviewOptions, "Settings"));
    auto *l = new QVBoxLayout(ClientArea());
    l->setContentsMargins(20, 20, 20, 20);
    FOptionFrame = new TFrm_HtmlOptions(ClientArea());
    // The starting device comes from the application options; SetProjectManager replaces it when
    // the document has its own preview settings.
    FOptionFrame->SetPreviewShellOS(GetAppOption()->Preview.PreviewShellOS);
    FOptionFrame->SetIsOnline(true);
    l->addWidget(FOptionFrame, 1);
    Rect_Indicator = new QProgressBar(ClientArea());
    Rect_Indicator->setObjectName(QStringLiteral("Rect_Indicator"));
    // A range of 0 to 0 turns the bar into a busy indicator without a percentage.
    static_cast<QProgressBar *>(Rect_Indicator)->setRange(0, 0);
    Rect_Indicator->hide();
    l->addWidget(Rect_Indicator);
    SetFormSize(460, 290);
    ShowToast = [](const QString &AText) { TToast::ShowToast(AText); };
    if (ButtonOK()) {
        // Handlers already tied from the button to this dialog are dropped, so that a click
        // submits without closing the dialog before the answer.
        ButtonOK()->disconnect(this);
        connect(ButtonOK(), &QPushButton::clicked, this, [this] { Submit(); });
    }
}

void TForm_ShareOptions::SetProjectManager(TProjectManager *AValue)
{
    FProjectManager = AValue;
    if (AValue && AValue->Document())
        if (TBrimPreviewParam *p = AValue->Document()->PreviewParam())
            FOptionFrame->SetPreviewShellOS(p->ShellOS());
}

void TForm_ShareOptions::keyPressEvent(QKeyEvent *AEvent)
{
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) {
        AEvent->accept();
        Submit();
        return;
    }
    TFrm_Dialog::keyPressEvent(AEvent);
}

void TForm_ShareOptions::showEvent(QShowEvent *AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    FOptionFrame->Edt_Pwd->setFocus();
}

void TForm_ShareOptions::Submit()
{
    // Blanks at the ends are trimmed, so " ab12 " goes out as "ab12", while "ab 12" is refused.
    // U+3000 is the full-width space. An empty password passes.
    const QString password = FOptionFrame->SharePassword().trimmed();
    if (password.contains(u' ') || password.contains(QChar(0x3000))) {
        ShowToast(ShareOptionsText(msgPublishPasswordNoSpaces, "The password cannot contain spaces."));
        return;
    }
    if (!FSubmitProc)
        return;
    const bool team = FProjectManager && FProjectManager->IsTeamProject();
    if (!team)
        Rect_Indicator->show();
    // The answer can come after the dialog is gone, so both callbacks test a guarded pointer
    // before touching it.
    QPointer<TForm_ShareOptions> self(this);
    FSubmitProc(
        FOptionFrame->GetHtmlOptions(), FProjectID, password,
        [self] {
            if (!self)
                return;
            self->Rect_Indicator->hide();
            self->done(mrOk);
        },
        [self](const QString &AError) {
            if (!self)
                return;
            self->Rect_Indicator->hide();
            self->ShowToast(AError.isEmpty() ? MessageStrs[msgFailedtoSubmitData] : AError);
        });
}
