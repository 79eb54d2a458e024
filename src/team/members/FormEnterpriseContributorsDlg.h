#pragma once
// The contributors of one team project, as its creator manages them: the
// list with add by address, remove and rename; the dialog that adds recent
// contacts; and the dialog that renames a contributor.
#include "dialogs/UDialogForm.h"
#include "pcommon/pages/UBrimDocumentParams.h"
#include "team/data/UEnterpriseData.h"

#include <QListWidgetItem>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TProjectManager;

// A row of the two contributor lists.
class TMemberItem : public QListWidgetItem
{
public:
    static constexpr int KItemType = QListWidgetItem::UserType + 68;
    // AInContributors: the contributors dialog's parts (role tag, no tick
    // box); otherwise the add dialog's (tick box, no role tag).
    TMemberItem(QListWidget *AList, bool AInContributors);

    const TEnterpriseMemberInfo &MemberInfo() const { return FMemberInfo; }
    void SetMemberInfo(const TEnterpriseMemberInfo &AValue);
    bool IsChecked() const { return checkState() == Qt::Checked; }
    void SetChecked(bool AValue);
    // Fills the row's parts from the member.
    void ApplyStyle();

private:
    TEnterpriseMemberInfo FMemberInfo;
    bool FInContributors;
};

class TFormSetContributorName : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFormSetContributorName(QWidget *AParent = nullptr);
    void InitStringResource() override;

    const TEnterpriseMemberInfo &Member() const { return FMember; }
    void SetMember(const TEnterpriseMemberInfo &AValue);
    std::function<void(const TEnterpriseMemberInfo &)> OnSuccess;
    void Submit();
    bool CanAcceptReturn() const override { return false; }

    QLabel *Lab_Email = nullptr;
    QLabel *Lab_Account = nullptr;
    QLabel *Lab_NickName = nullptr;
    QLineEdit *Edt_NickName = nullptr;
    QPushButton *Btn_Ok = nullptr;
    QPushButton *Btn_Cancel = nullptr;

protected:
    void showEvent(QShowEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;

private:
    TEnterpriseMemberInfo FMember;
};

class TFrm_EnterpriseAddContributorDlg : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrm_EnterpriseAddContributorDlg(QWidget *AParent = nullptr);
    void InitStringResource() override;

    void SetProjectID(const QString &AValue) { FProjectID = AValue; }
    // The contributors already there (not owned).
    void SetAllMemberInfo(const QList<TEnterpriseMemberInfo> *AValue) { FAllMemberInfo = AValue; }
    void Invite();
    TMemberItem *Item(int AIndex) const;

    QListWidget *Lst_Members = nullptr;
    QLabel *Txt_NoMember = nullptr;
    QPushButton *Btn_Add = nullptr;
    QPushButton *Btn_Cancel = nullptr;

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void UpdateState();
    const QList<TEnterpriseMemberInfo> *FAllMemberInfo = nullptr;
    QString FProjectID;
    int FAddCount = 0;
    bool FShown = false;
};

class TFrm_EnterpriseContributorsDlg : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrm_EnterpriseContributorsDlg(QWidget *AParent = nullptr);
    void InitStringResource() override;

    TProjectInfo *ProjectInfo() const { return FProjectInfo; }
    // Not owned; the input row and the actions show only for its creator.
    void SetProjectInfo(TProjectInfo *AValue);
    TProjectManager *ProjectManager() const { return FProjectManager; }
    void SetProjectManager(TProjectManager *AValue) { FProjectManager = AValue; }
    const QList<TEnterpriseMemberInfo> &MemberList() const { return FMemberList; }
    TMemberItem *Item(int AIndex) const;

    void LoadMembers();
    void AddByAddress();
    void RemoveSelected();
    void RenameSelected();
    // Opens the add dialog; tests may replace how it is shown.
    std::function<int(TFrm_EnterpriseAddContributorDlg &)> ExecAddDialog;
    std::function<int(TFormSetContributorName &)> ExecNameDialog;
    bool CanAcceptReturn() const override { return false; }

    QLabel *Txt_ProjectInfo = nullptr;
    QWidget *Lay_Input = nullptr;
    QLineEdit *Edt_UserEmail = nullptr;
    QLabel *Lab_Prompt = nullptr;
    QPushButton *Btn_Add = nullptr;
    QPushButton *Btn_RecentAdd = nullptr;
    QListWidget *Lst_Members = nullptr;
    QWidget *Lay_Action = nullptr;
    QPushButton *Btn_Remove = nullptr;
    QPushButton *Btn_Edit = nullptr;
    QPushButton *Btn_Close = nullptr;

protected:
    void showEvent(QShowEvent *AEvent) override;
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    void UpdateSelection();
    void UpdateCount();
    TProjectInfo *FProjectInfo = nullptr;
    QList<TEnterpriseMemberInfo> FMemberList;
    TProjectManager *FProjectManager = nullptr;
    bool FIsKeyPressed = false;
    bool FShown = false;
};
