/*
 * Declares dialogs that own their models, directly or through a presenter, so that pending answers
 * end with the dialog. The invitation dialog is split into view and presenter; the other two
 * handle their data themselves. The controls are public plain pointers owned by their Qt parents,
 * so callers may use them but must not delete them.
 */
#pragma once
// The small dialogs of the team member management: the invitation link
// (fetched, shown read-only and copied), the company's name and website,
// and the member picker that returns the ticked team members.
#include "UEnterpriseMemberModel.h"
#include "dialogs/UDialogForm.h"

#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class TAniIndicator;

// What the presenter needs from a dialog. ShowProgress comes before the request, HideProgress
// after either answer.
class IInviteMemberView
{
public:
    virtual ~IInviteMemberView() = default;
    virtual void InitURL(const QString &AURL) = 0;
    virtual void HideProgress() = 0;
    virtual void ShowProgress() = 0;
    virtual void ShowToastHint(const QString &AText) = 0;
};

class TInviteMemberPresenter
{
public:
    explicit TInviteMemberPresenter(IInviteMemberView *AView);
    void RequestInviteURL();

private:
    // Not owned. The dialog owns the presenter, so the view outlives it.
    IInviteMemberView *FView = nullptr;
    std::unique_ptr<TEnterpriseMemberManagerModel> FModel;
};

class TFormInviteMember : public TFrm_Dialog, public IInviteMemberView
{
    Q_OBJECT
public:
    explicit TFormInviteMember(QWidget *AParent = nullptr);
    ~TFormInviteMember() override;
    void InitStringResource() override;

    void InitURL(const QString &AURL) override;
    void HideProgress() override;
    void ShowProgress() override;
    void ShowToastHint(const QString &AText) override;
    bool ProgressVisible() const;

    QLabel *Tx_PromptInfo = nullptr;
    QLineEdit *Edt_URL = nullptr;
    QPushButton *Btn_Copy = nullptr;
    QPushButton *Btn_Cancel = nullptr;
    QWidget *Lay_Indicator = nullptr;
    TAniIndicator *Ani_Indicator = nullptr;

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    std::unique_ptr<TInviteMemberPresenter> FPresenter;
    // Set at the first show event, so the link is requested once per dialog.
    bool FRequested = false;
};

class TFrm_EnterpriseCompanyInfoDlg : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrm_EnterpriseCompanyInfoDlg(QWidget *AParent = nullptr);
    void InitStringResource() override;

    // The edited record (trimmed texts; the phone as loaded).
    TEnterpriseCompanyInfo Info();
    void SetInfo(const TEnterpriseCompanyInfo &AInfo);
    // Refuses to close while the name is blank, for OK and Cancel alike.
    void done(int AResult) override;
    bool CanAcceptReturn() const override;

    QLabel *Lab_CompanyName = nullptr;
    QLineEdit *Edt_CompanyName = nullptr;
    QLabel *Lab_Website = nullptr;
    QLineEdit *Edt_Website = nullptr;
    QPushButton *Btn_OK = nullptr;
    QPushButton *Btn_Cancel = nullptr;

protected:
    void showEvent(QShowEvent *AEvent) override;
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    void ShowNamePrompt();
    // The record as set, including the fields that have no control.
    TEnterpriseCompanyInfo FInfo;
};

class TFrm_EnterpriseSelectMemberDlg : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrm_EnterpriseSelectMemberDlg(QWidget *AParent = nullptr);
    ~TFrm_EnterpriseSelectMemberDlg() override;

    // Call it right after construction: the member list is already on its way and is filtered by
    // these settings when it arrives.
    void InitDlgInfo(const TSelectMemberDlgInfo &AInfo);
    // The members of the ticked rows, last row first.
    QList<TEnterpriseMember> SelectMembers() const;
    bool IsLoading() const;

    QWidget *Lay_Background = nullptr;
    QListWidget *Lst_Members = nullptr;
    QPushButton *Btn_OK = nullptr;
    QPushButton *Btn_Cancel = nullptr;
    QLabel *Lab_Hint = nullptr;
    TAniIndicator *AniIndicator_Progress = nullptr;

private:
    // Switches the busy indicator and the background together; IsLoading reads the result.
    void SetLoading(bool AOn);
    void FillList();
    // Toggles the tick of the clicked row and updates OK.
    void RowClicked(QListWidgetItem *AItem);

    std::unique_ptr<TEnterpriseMemberManagerModel> FMemberModel;
    // Decides which members FillList leaves out.
    TSelectMemberDlgInfo FInfo;
};
