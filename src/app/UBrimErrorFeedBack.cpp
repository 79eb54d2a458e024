/*
 * Shows an error in a modal dialog and posts it, with the user's own words, to the feedback
 * address. The manager's entry points all lead to ShowFeedbackDialog, which logs the text, makes
 * the form, gives it the error through SetErrorStr and runs it until it closes. The submit click
 * starts a request whose answer comes back later: OnSubmitSuccess closes the form, OnSubmitFailed
 * leaves it open for another try. SetErrorStr must run before a submit, since the message and the
 * stack text in the report come from it.
 */
#include "UBrimErrorFeedBack.h"

#include "UBrimLoggers.h"
#include "pcommon/access/UUserManager.h"
#include "dialogs/UAlert.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxlib/USysUtils.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "pcommon/language/UMessageID.h"
#include "resources/UURLHelper.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikHttpUtils.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSystemUtils.h"

#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
TBrimErrorFeedBackManager *g_FeedBackManager = nullptr;
// Counted as QString counts, in UTF-16 units, so an emoji outside the basic plane uses two of the
// 512.
constexpr int MaxScriptLength = 512;
} // namespace

QString ExceptionMessage(const std::exception &E)
{
    // The application's own exceptions carry their message as a QString; for others the bytes of
    // what() are read as UTF-8.
    if (const auto *e = dynamic_cast<const EBrimError *>(&E))
        return e->Message();
    return QString::fromUtf8(E.what());
}

TFrm_ErrorFeedback::TFrm_ErrorFeedback(QWidget *parent) : TFrm_Dialog(parent)
{
    auto *l = new QVBoxLayout(ClientArea());
    l->setContentsMargins(24, 12, 24, 12);
    auto *Layout3 = new QWidget(ClientArea());
    auto *h = new QHBoxLayout(Layout3);
    h->setContentsMargins(0, 0, 0, 0);
    Image1 = new QLabel(Layout3);
    Image1->setText(QStringLiteral("!"));
    Image1->setStyleSheet(QStringLiteral("color:#FE4066;font-size:22px;font-weight:bold;"));
    h->addWidget(Image1);
    Lab_Prompt = new QLabel(Layout3);
    h->addWidget(Lab_Prompt, 1);
    lab_support = new TVxlabel(Layout3);
    lab_support->SetIsLink(true);
    lab_support->setCursor(Qt::PointingHandCursor);
    h->addWidget(lab_support);
    l->addWidget(Layout3);
    Lab_ErrorScript = new QLabel(ClientArea());
    Lab_ErrorScript->setWordWrap(true);
    l->addWidget(Lab_ErrorScript);
    Mem_ErrorScript = new QPlainTextEdit(ClientArea());
    l->addWidget(Mem_ErrorScript, 1);
    auto *Layout2 = new QWidget(ClientArea());
    auto *h2 = new QHBoxLayout(Layout2);
    h2->setContentsMargins(0, 0, 0, 0);
    AniIndicator1 = new TAniIndicator(Layout2);
    AniIndicator1->setFixedSize(24, 24);
    AniIndicator1->hide();
    h2->addWidget(AniIndicator1);
    h2->addStretch(1);
    Btn_submit = new QPushButton(Layout2);
    h2->addWidget(Btn_submit);
    l->addWidget(Layout2);

    // The memo takes at most 512 characters.
    connect(Mem_ErrorScript, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = Mem_ErrorScript->toPlainText();
        if (text.size() > MaxScriptLength) {
            // setPlainText emits textChanged itself; without the block this handler would be
            // entered again from inside its own change.
            QSignalBlocker block(Mem_ErrorScript);
            Mem_ErrorScript->setPlainText(text.left(MaxScriptLength));
            // setPlainText puts the cursor at the start. After a paste that makes 600 characters,
            // the first 512 stay and typing goes on behind them.
            Mem_ErrorScript->moveCursor(QTextCursor::End);
        }
    });
    connect(Btn_submit, &QPushButton::clicked, this, &TFrm_ErrorFeedback::Btn_submitClick);
    connect(lab_support, &TVxlabel::clicked, this, &TFrm_ErrorFeedback::Lab_supportClick);
    SetTitle(MessageStrs[msgFeedback]);
    DoCreateInitia({}, {TDialogShortKeyType::StEscape}, false);
    SetFormSize(520, 300);
}

void TFrm_ErrorFeedback::InitStringResource()
{
    SetTitle(MessageStrs[msgFeedback]);
    Lab_Prompt->setText(MessageStrs[msgFeedbackPrompt]);
    lab_support->setText(MessageStrs[msgGetSupport]);
    Lab_ErrorScript->setText(MessageStrs[msgFeedbackScript]);
    Btn_submit->setText(MessageStrs[msgSubmit]);
}

void TFrm_ErrorFeedback::showEvent(QShowEvent *e)
{
    TFrm_Dialog::showEvent(e);
    Mem_ErrorScript->setFocus();
}

void TFrm_ErrorFeedback::SetErrorStr(const QString &Value)
{
    FErrorMessage = Value;
    // The stack is taken at this call, so it shows the way to the dialog. For an exception already
    // caught, the frames between throw and catch are gone by now.
    FJCLErrorMessage = CaptureStackText();
}

void TFrm_ErrorFeedback::Lab_supportClick() { OpenURL(TURLHelper::WebLink(wlSupport)); }

void TFrm_ErrorFeedback::ShowMessage(const QString &AText)
{
    // MessageProc is static: once set, it replaces the alert for every form, not just this one.
    if (MessageProc)
        MessageProc(AText);
    else
        TAlert::Ok(AText);
}

void TFrm_ErrorFeedback::Btn_submitClick()
{
    // One report per click: the button waits for the answer of the first.
    if (!Btn_submit->isEnabled())
        return;
    // Only OnSubmitFailed enables the button again; after a success the form closes instead.
    Btn_submit->setEnabled(false);
    AniIndicator1->show();
    AniIndicator1->SetEnabled(true);
    const QString version = BrimClientVersion();
    auto *request = new THttpRequest(TURLHelper::Endpoint(seFeedbackError));
    request->SetMethod(HmPOST);
    request->SetBodyType(btFormData);
    request->AddParameter(QStringLiteral("clientversion"), version);
    request->AddFormHeader(QStringLiteral("version"), version, FhText);
    // HasInstance is asked before I(), and the report goes out without an Email part when nobody
    // is signed in.
    if (TUserManager::HasInstance() && TUserManager::I().CurrentUser())
        request->AddFormHeader(QStringLiteral("Email"), TUserManager::I().CurrentUser()->Email(), FhText);
    request->AddFormHeader(QStringLiteral("script"), Mem_ErrorScript->toPlainText(), FhText);
    request->AddFormHeader(QStringLiteral("version-display"), version, FhText);
    request->AddFormHeader(QStringLiteral("screenSize"), ScreenSizeText(), FhText);
    request->AddFormHeader(QStringLiteral("language"), ReportLanguageText(), FhText);
    request->AddFormHeader(QStringLiteral("error"), FErrorMessage + QStringLiteral(" \r\n") + FJCLErrorMessage, FhText);
    request->AddFormHeader(QStringLiteral("system"), GetOSInfo(), FhText);
    // The answer can come after the manager has deleted the form. The pointer is null by then, and
    // the handlers do nothing instead of touching freed memory.
    QPointer<TFrm_ErrorFeedback> self(this);
    request->OnLoadSuccess = [self](const QString &reply) {
        if (self)
            self->OnSubmitSuccess(reply);
    };
    request->OnLoadFailed = [self](THttpError) {
        if (self)
            self->OnSubmitFailed();
    };
    request->AddFreeNotifySelf(this);
    // Started last, when the fields, both handlers and the tie to this form are in place, so no
    // answer can arrive ahead of them.
    request->Start();
}

void TFrm_ErrorFeedback::OnSubmitSuccess(const QString &AReply)
{
    AniIndicator1->SetEnabled(false);
    AniIndicator1->hide();
    const QJsonDocument doc = QJsonDocument::fromJson(AReply.toUtf8());
    const QJsonObject reply = doc.object();
    // Only a JSON object with a non-zero code counts as a refusal: {"code":5,"message":"Too long"}
    // shows "Too long". With code 0, no code, or a reply that is not JSON, the user is thanked.
    // The form closes in either case.
    if (doc.isObject() && reply.contains(QStringLiteral("code")) && reply.value(QStringLiteral("code")).toInt() != 0)
        ShowMessage(reply.value(QStringLiteral("message")).toString());
    else
        ShowMessage(MessageStrs[msgFeedbackThanks]);
    close();
}

void TFrm_ErrorFeedback::OnSubmitFailed()
{
    AniIndicator1->SetEnabled(false);
    AniIndicator1->hide();
    // The dialog stays open so the user may try again.
    Btn_submit->setEnabled(true);
    ShowMessage(MessageStrs[msgFeedbackBad].replace(QStringLiteral("%s"), TURLHelper::SupportMail()));
}

void TBrimErrorFeedBackManager::ApplicationExecption(QObject *, const std::exception &E) { Show(E); }

void TBrimErrorFeedBackManager::Show(const std::exception &E) { ShowFeedbackDialog(ExceptionMessage(E)); }

void TBrimErrorFeedBackManager::Show(const QString &ErrorStr) { ShowFeedbackDialog(ErrorStr); }

void TBrimErrorFeedBackManager::ShowFeedbackDialog(const QString &AText)
{
    // Logged before the check below, so an error that gets no dialog of its own can still be found
    // in the log.
    TLogger::GetInstance()->Error(QStringLiteral("Unhandled error: ") + AText);
    // An error while the dialog is open is dropped.
    if (FDialog)
        return;
    // FDialog is set before the dialog runs because its event loop can deliver another error to
    // this method, which must find the dialog open and return. The form has no parent; the manager
    // owns it and deletes it below.
    FDialog = new TFrm_ErrorFeedback();
    FDialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    FDialog->SetErrorStr(AText);
    // Nothing thrown while the dialog runs may skip the clean-up below. FDialog would stay set,
    // and no later error could open a dialog.
    try {
        if (ExecProc)
            ExecProc(FDialog);
        else
            FDialog->exec();
    } catch (...) {
    }
    delete FDialog;
    FDialog = nullptr;
}

TBrimErrorFeedBackManager *ErrorFeedBackManager()
{
    if (!g_FeedBackManager)
        g_FeedBackManager = new TBrimErrorFeedBackManager();
    return g_FeedBackManager;
}

void FreeErrorFeedBackManager()
{
    delete g_FeedBackManager;
    // Cleared so that a second call deletes nothing and a later ErrorFeedBackManager() makes a new
    // manager instead of returning a freed one.
    g_FeedBackManager = nullptr;
}
