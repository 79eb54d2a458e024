#pragma once
// Message boxes: each call makes the dialog, shows it modally, records the
// modal result in TAlert::ModalResult and frees the dialog.
#include "UDialogForm.h"

#include <QString>
#include <functional>

class TFrm_Input;
class TFrm_PromptAgain;

class TAlert
{
public:
    TAlert() = delete;

    static int Show(TDialogButtonTypes AType, const QString &AText, const QString &ATitle = QString());
    static int ShowCallback(TDialogButtonTypes AType, const QString &AText, const QString &ATitle,
                            const std::function<void()> &Procs);
    // Escape counts as No; Return as 1 (OK): callers treat 1 and 6 alike.
    static int YesNo(const QString &AText, const QString &ATitle = QString(), int Width = 0, int Height = 0);
    static int YesNoCanel(const QString &AText, const QString &ATitle = QString());
    // Escape counts as OK.
    static int Ok(const QString &AText, const QString &ATitle = QString(), int Width = 0, int Height = 0);
    static int OkCanel(const QString &AText, const QString &ATitle = QString());
    // A message with a link; ModalResult is left as it was.
    static void Ok(const QString &AText, const QString &ALinkText, const QString &ALinURL, const QString &ATitle);

    static QString InputText(bool IsMultiLine, const QString &AText, const QString &LabelText,
                             const QString &Caption);
    // The user must type ResultText (any letter case) before OK is possible.
    static QString InputText(const QString &AText, const QString &LabelText, const QString &ResultText,
                             const QString &Caption);
    static bool CheckInput(const QString &AText, const QString &LabelText, const QString &ResultText,
                           const QString &Caption = QString());
    static int PromptAgain(TDialogButtonTypes DlgBtnTypes, const QString &AText, bool &ABool,
                           const QString &HelpText = QString(), const QString &HelpURL = QString(),
                           const QString &ATitle = QString());

    static inline int ModalResult = 0;
    static inline int CancelResult = 0;

private:
    static int _doShowAlert(TDialogButtonTypes AType, const QString &AText, const QString &ATitle, int Width,
                            int Height);
    static TFrm_Input *FInputDlg;
    static TFrm_PromptAgain *FPromptAgainDlg;
};
