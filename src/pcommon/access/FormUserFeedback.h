#pragma once
// The feedback dialog: a logged-in user describes a problem or a suggestion
// (11 to 999 characters), may leave a contact and attach one file of at most
// 10 MB, and sends it to the service. Success closes the dialog with a
// toast; a failure keeps it open with everything typed.
#include "dialogs/UDialogForm.h"

#include <QPointer>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TFileUpload;
class TUserInfo;

class TFrm_UserFeedback : public TFrm_Dialog
{
    Q_OBJECT
public:
    static constexpr qint64 MaxAttachmentBytes = 10LL * 1024 * 1024;

    explicit TFrm_UserFeedback(QWidget *parent = nullptr);
    ~TFrm_UserFeedback() override;
    void InitStringResource() override;

    TUserInfo *UserInfo() const { return FUserInfo; }
    void SetUserInfo(TUserInfo *AUser);

    // More than 10 and fewer than 1000 characters.
    static bool IsValidDescription(const QString &AText);
    bool IsSending() const { return FSending; }
    // Where Submit sends to (the service's feedback path).
    static QString SubmitURL();

    QLabel *Lab_Welcom = nullptr;
    QPlainTextEdit *Mem_Description = nullptr;
    QLabel *Lab_DescriptionHint = nullptr;
    QLabel *Lab_WordLimit = nullptr;
    QLabel *Lab_Contact = nullptr;
    QLineEdit *Edt_Contact = nullptr;
    QLabel *Lab_ContactHint = nullptr;
    QLabel *Lab_FileUpload = nullptr;
    QPushButton *Btn_FileChoice = nullptr;
    QLabel *Lab_FilePath = nullptr;
    QLabel *Lab_Error = nullptr;
    QPushButton *Btn_Close = nullptr;
    QPushButton *Btn_Submit = nullptr;

private:
    void Mem_DescriptionChangeTracking();
    void Edt_ContactChange();
    void Btn_FileChoiceClick();
    void Btn_SubmitClick();
    void ShowError(const QString &AText);
    void SubmitFinished(bool AOk, const QString &AText);

    TUserInfo *FUserInfo = nullptr; // not owned
    bool FSending = false;
    QPointer<TFileUpload> FUpload;
};
