#pragma once
// The application-wide exception handler: an exception that reaches the event
// loop opens the error-feedback dialog, where the user may describe what they
// did and submit the error. At most one dialog is open at a time.
#include "dialogs/UDialogForm.h"

#include <QString>
#include <exception>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TAniIndicator;
class TVxlabel;

class TFrm_ErrorFeedback : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrm_ErrorFeedback(QWidget *parent = nullptr);

    // Sets the message and captures the stack text.
    void SetErrorStr(const QString &Value);
    QString ErrorMessage() const { return FErrorMessage; }
    QString StackText() const { return FJCLErrorMessage; }
    void InitStringResource() override;

    void Btn_submitClick();
    void OnSubmitSuccess(const QString &AReply);
    void OnSubmitFailed();
    void Lab_supportClick();

    QPlainTextEdit *Mem_ErrorScript = nullptr;
    QLabel *Lab_ErrorScript = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Lab_Prompt = nullptr;
    TVxlabel *lab_support = nullptr;
    QPushButton *Btn_submit = nullptr;
    TAniIndicator *AniIndicator1 = nullptr;

    // How messages of the dialog are shown (tests record them).
    static inline std::function<void(const QString &)> MessageProc;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void ShowMessage(const QString &AText);
    QString FErrorMessage;
    QString FJCLErrorMessage;
};

class TBrimErrorFeedBackManager
{
public:
    void ApplicationExecption(QObject *Sender, const std::exception &E);
    void Show(const std::exception &E);
    void Show(const QString &ErrorStr);
    void ShowFeedbackDialog(const QString &AText);
    bool IsDialogOpen() const { return FDialog != nullptr; }

    // Runs the dialog modally; tests replace it.
    static inline std::function<void(TFrm_ErrorFeedback *)> ExecProc;

private:
    TFrm_ErrorFeedback *FDialog = nullptr;
};

// Made on first use; freed at exit.
TBrimErrorFeedBackManager *ErrorFeedBackManager();
void FreeErrorFeedBackManager();
// The message of any exception, for logs and dialogs.
QString ExceptionMessage(const std::exception &E);
