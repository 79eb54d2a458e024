/*
 * Runs the application's message boxes and input prompts as blocking calls. The plain boxes pass
 * through _doShowAlert, while the link, input and prompt-again calls set up their own dialog.
 * Apart from the link box, each call leaves its outcome in the shared ModalResult, which the next
 * one overwrites. CancelResult is a one-shot setting: a caller fills it just before _doShowAlert,
 * which uses it and clears it.
 */
#include "libs/vxlib/USysUtils.h"
#include "UAlert.h"

#include "FormAlert.h"
#include "FormConfirmDlg.h"
#include "FormMemStrInput.h"
#include "FormPromptAgain.h"
#include "pcommon/language/UMessageID.h"

#include <QLabel>
#include <QPushButton>
#include <memory>

// Points at the input dialog while it runs and is null again before the call returns; a unique_ptr
// in the call owns the dialog.
TFrm_Input *TAlert::FInputDlg = nullptr;
TFrm_PromptAgain *TAlert::FPromptAgainDlg = nullptr;

namespace {

QString OrPrompt(const QString &title) { return title.isEmpty() ? MessageStrs[msgPrompt] : title; }

// Cuts characters below code 33, which are blanks and control characters, from both ends and
// lowers the rest. For " OK\t" b stops at 1 and e at 3, giving "ok"; a text of blanks ends with b
// == e and gives an empty string.
QString TrimLow(const QString &s)
{
    int b = 0, e = int(s.size());
    while (b < e && s[b].unicode() < 33)
        ++b;
    while (e > b && s[e - 1].unicode() < 33)
        --e;
    return s.mid(b, e - b).toLower();
}

} // namespace

int TAlert::_doShowAlert(TDialogButtonTypes AType, const QString &AText, const QString &ATitle, int Width, int Height)
{
    std::unique_ptr<TFrm_ConfirmDlg> dlg(new TFrm_ConfirmDlg(nullptr));
    if (Width != 0)
        dlg->resize(Width, dlg->height());
    if (Height != 0)
        dlg->resize(dlg->width(), Height);
    dlg->ConfigDlg(AType, AText, ATitle);
    dlg->exec();
    ModalResult = dlg->result();
    // Only mrCancel is translated: Escape in a YesNo box comes back as mrNo, while the title bar's
    // close button still gives mrNone.
    if (ModalResult == mrCancel && CancelResult != 0)
        ModalResult = CancelResult;
    // Cleared so that the next box, which may not set it, reports a plain cancel.
    CancelResult = 0;
    return ModalResult;
}

int TAlert::Show(TDialogButtonTypes AType, const QString &AText, const QString &ATitle)
{
    return _doShowAlert(AType, AText, ATitle, 0, 0);
}

int TAlert::ShowCallback(TDialogButtonTypes AType, const QString &AText, const QString &ATitle,
                         const std::function<void()> &Procs)
{
    // Kept in a local because Procs may show another box and so change ModalResult.
    const int r = _doShowAlert(AType, AText, ATitle, 0, 0);
    if (Procs)
        Procs();
    return r;
}

int TAlert::YesNo(const QString &AText, const QString &ATitle, int Width, int Height)
{
    CancelResult = mrNo;
    return _doShowAlert({TDialogButtonType::BtYes, TDialogButtonType::BtNo}, AText, OrPrompt(ATitle), Width, Height);
}

int TAlert::YesNoCanel(const QString &AText, const QString &ATitle)
{
    // CancelResult stays unset here, so callers can tell Cancel from No.
    return _doShowAlert({TDialogButtonType::BtYes, TDialogButtonType::BtNo, TDialogButtonType::BtCancel}, AText,
                        OrPrompt(ATitle), 0, 0);
}

int TAlert::Ok(const QString &AText, const QString &ATitle, int Width, int Height)
{
    CancelResult = mrOk;
    return _doShowAlert({TDialogButtonType::BtOk}, AText, OrPrompt(ATitle), Width, Height);
}

int TAlert::OkCanel(const QString &AText, const QString &ATitle)
{
    return _doShowAlert({TDialogButtonType::BtOk, TDialogButtonType::BtCancel}, AText, OrPrompt(ATitle), 0, 0);
}

void TAlert::Ok(const QString &AText, const QString &ALinkText, const QString &ALinURL, const QString &ATitle)
{
    std::unique_ptr<TFrmAlert> dlg(new TFrmAlert(nullptr));
    dlg->ConfigDlg({TDialogButtonType::BtOk}, AText, OrPrompt(ATitle), ALinkText, ALinURL);
    dlg->exec();
}

QString TAlert::InputText(bool IsMultiLine, const QString &AText, const QString &LabelText, const QString &Caption)
{
    delete FInputDlg;
    FInputDlg = new TFrm_Input(GetMainForm());
    std::unique_ptr<TFrm_Input> dlg(FInputDlg);
    dlg->SetTitle(MessageStrs[msgPleaseInput]);
    // Has to precede SetText, which writes to the control this mode selects.
    dlg->SetIsMultiLine(IsMultiLine);
    dlg->SetText(AText);
    if (!LabelText.isEmpty()) {
        dlg->SetLabelText(LabelText);
        dlg->resize(dlg->width(), 300);
    }
    if (!Caption.isEmpty())
        dlg->SetTitle(Caption);
    dlg->exec();
    ModalResult = dlg->result();
    // The text is returned whichever way the dialog closed; callers check ModalResult to tell a
    // cancel.
    const QString text = dlg->Text();
    // Cleared before the unique_ptr frees the dialog on return, so the static pointer never
    // dangles.
    FInputDlg = nullptr;
    return text;
}

QString TAlert::InputText(const QString &AText, const QString &LabelText, const QString &ResultText,
                          const QString &Caption)
{
    delete FInputDlg;
    FInputDlg = new TFrm_Input(GetMainForm());
    std::unique_ptr<TFrm_Input> dlg(FInputDlg);
    dlg->SetTitle(MessageStrs[msgPleaseInput]);
    dlg->SetIsMultiLine(false);
    dlg->SetText(AText);
    dlg->SetLabelText(LabelText);
    dlg->SetFormHeight(230);
    dlg->SetResultText(ResultText);
    // SetText ran before the word was known, so the edit's handler has not judged the initial
    // text. An empty word accepts anything.
    dlg->ButtonOK()->setEnabled(ResultText.isEmpty() || IsConfirmWord(AText, ResultText));
    dlg->SetTitle(OrPrompt(Caption));
    dlg->exec();
    ModalResult = dlg->result();
    const QString text = ModalResult == mrOk ? dlg->Text() : QString();
    FInputDlg = nullptr;
    return text;
}

bool TAlert::CheckInput(const QString &AText, const QString &LabelText, const QString &ResultText,
                        const QString &Caption)
{
    const QString typed = InputText(AText, LabelText, ResultText, QString());
    // The result test matters when ResultText is empty: a cancelled dialog returns an empty text,
    // which would otherwise match.
    return TrimLow(typed) == TrimLow(ResultText) && (ModalResult == mrOk || ModalResult == mrYes);
}

int TAlert::PromptAgain(TDialogButtonTypes DlgBtnTypes, const QString &AText, bool &ABool, const QString &HelpText,
                        const QString &HelpURL, const QString &ATitle)
{
    delete FPromptAgainDlg;
    FPromptAgainDlg = new TFrm_PromptAgain(GetMainForm());
    std::unique_ptr<TFrm_PromptAgain> dlg(FPromptAgainDlg);
    dlg->Text1->setText(AText);
    dlg->SetHelpText(HelpText);
    dlg->SetHelpUrl(HelpURL);
    // ConfigDlg leaves this value alone, so ABool comes back unchanged unless the box is toggled.
    // Ticking gives false, and unticking again gives true.
    dlg->IsPromptAgain = ABool;
    dlg->ConfigDlg(DlgBtnTypes);
    // Set after ConfigDlg, which resets the title to the stock caption.
    dlg->SetTitle(OrPrompt(ATitle));
    dlg->exec();
    ModalResult = dlg->result();
    ABool = dlg->IsPromptAgain;
    FPromptAgainDlg = nullptr;
    return ModalResult;
}
