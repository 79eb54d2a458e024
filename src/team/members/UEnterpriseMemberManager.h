#pragma once
// The team member manager: the team's members with their roles and groups,
// a group filter, and the owner's and admins' tools (remove, invite, role
// and group per member, company info, group management, help). The window
// only shows what the signed-in user's role allows; the service decides.
#include "UEnterpriseMemberModel.h"
#include "dialogs/UDialogForm.h"
#include "team/data/UEnterpriseUtils.h"

#include <QLabel>

#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class TAniIndicator;

class IEnterpriseMemberManagerView
{
public:
    virtual ~IEnterpriseMemberManagerView() = default;
    virtual void ShowGroupInfo() = 0;
    virtual void ShowCompanyInfo() = 0;
    virtual void InitMemberList(const QList<TEnterpriseMember> &AMembers) = 0;
    virtual void InitGroupsList(const QList<TEnterpriseGroupInfo> &AGroups) = 0;
    virtual void AddMember(const TEnterpriseMember &AMember) = 0;
    virtual void RemoveMember(const TEnterpriseMember &AMember) = 0;
    virtual void SetMemberInfo(const TEnterpriseMember &AMember) = 0;
    virtual void SetCompanyInfo(const TEnterpriseCompanyInfo &AInfo) = 0;
    virtual void ToastHint(const QString &AText) = 0;
    virtual void HideProgress() = 0;
    virtual void ShowProgress() = 0;
    virtual void RestoreSelectedItem(const TEnterpriseMember &AMember) = 0;
    virtual void SetViewEnable(bool AEnable) = 0;
    // The signed-in user is in no team: the window offers to join one with
    // the invitation link or code (AShow), or leaves that for the team.
    virtual void ShowJoinTeam(bool AShow) = 0;
};

class TEnterpriseMemberManagerPresenter
{
public:
    explicit TEnterpriseMemberManagerPresenter(IEnterpriseMemberManagerView *AView);

    TEnterpriseCompanyInfo CompanyInfo() const { return FModel->CompanyInfo(); }
    void SetCompanyInfo(const TEnterpriseCompanyInfo &AInfo) { FModel->SetCompanyInfo(AInfo); }
    QList<TEnterpriseGroupInfo> Groups() const { return FModel->Groups(); }
    QList<TEnterpriseMember> MemberList() const { return FModel->MemberArray(); }
    TEnterpriseMemberManagerModel *Model() const { return FModel.get(); }

    void GetEnterpriseMemberList();
    void GroupGetList();
    void MemberRemove(const TEnterpriseMember &AMemberInfo);
    void SetMemberRole(const TEnterpriseMember &AMemberInfo, TEnterpriseRole ANewRole);
    void GroupSetMember(const TEnterpriseMember &AMember, const TEnterpriseGroupInfo &AGroup);
    void CompanyEditInfo(const TEnterpriseCompanyInfo &ACompanyInfo);
    void MemberAdd(const TEnterpriseMember &AMemberInfo);
    void MemberEditInfo(const TEnterpriseMember &AMemberInfo);
    void SetManager(const TEnterpriseMember &AMemberInfo);
    void InviteMember();
    void SetMemberInfo(const TEnterpriseMember &AMember);
    // Joins the team of the invitation link or code; the window then shows it.
    void JoinTeam(const QString &ALinkOrCode);
    // Requests started and not answered yet.
    int PendingRequests() const { return FPending; }

private:
    // Counts the request until its answer runs AProc.
    template <class TProc>
    auto Answer(TProc AProc)
    {
        return [this, AProc](const auto &AValue) {
            --FPending;
            AProc(AValue);
        };
    }
    void Started() { FPending += 1; }
    // After a failed member list: asks the service who the user is, and
    // offers the way into a team when the user belongs to none.
    void CheckTeamMembership();
    // The user's team as the service now tells it goes to the permission checks.
    void ReloadUserTeam(std::function<void(bool AInTeam)> AProc);

    int FPending = 0;
    IEnterpriseMemberManagerView *FView;
    std::unique_ptr<TEnterpriseMemberManagerModel> FModel;
};

// A label that acts as a link: it reports clicks and turns red under the pointer.
class TMemberManagerLinkLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TMemberManagerLinkLabel(QWidget *AParent);
    std::function<void()> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent *AEvent) override;
    void enterEvent(QEnterEvent *AEvent) override;
    void leaveEvent(QEvent *AEvent) override;

private:
    void SetColor(QRgb AColor);
};

// The drawn part of a member row ("listboxitementerprisemembermanager"):
// avatar, "name", "email", the role text "role", and the "layoutrole" and
// "laygroup" areas holding "comboboxrole" and "comboboxgroup".
class TMemberManagerRowWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TMemberManagerRowWidget(QWidget *AParent);
    void ShowMember(const TMemberListBoxItem &AItem);
    // "laygroup.visible", "layoutrole.visible", "role.visible".
    void SetStyleData(const QString &AName, bool AValue);
    bool StyleData(const QString &AName) const;

    QLabel *Avatar = nullptr;
    QLabel *Name = nullptr;
    QLabel *Email = nullptr;
    QLabel *Role = nullptr;
    QWidget *LayoutRole = nullptr;
    QComboBox *ComboRole = nullptr;
    QWidget *LayGroup = nullptr;
    QComboBox *ComboGroup = nullptr;
};

class TFrm_EnterpriseMemberManager : public TFrm_Dialog, public IEnterpriseMemberManagerView
{
    Q_OBJECT
public:
    explicit TFrm_EnterpriseMemberManager(QWidget *AParent = nullptr);
    ~TFrm_EnterpriseMemberManager() override;

    void InitStringResource() override;
    // Told when the company record changed.
    std::function<void()> OnCompanyInfoChange;

    // What the signed-in user's role lets the window offer.
    struct TVisibility
    {
        bool CompanyLink = false, GroupLink = false, Invite = false, Remove = false, Refresh = true;
    };
    static TVisibility ActionVisibility();
    // Whether the row of a member with that role gets role and group boxes
    // when selected, and may be removed.
    static bool RowHasRoleBox(TEnterpriseRole ARowRole);
    static bool RowHasGroupBox(TEnterpriseRole ARowRole);
    static bool RowRemovable(TEnterpriseRole ARowRole);
    // The roles the role box offers, in order.
    static QList<TEnterpriseRole> RoleBoxRoles();

    void ShowGroupInfo() override;
    void ShowCompanyInfo() override;
    void InitMemberList(const QList<TEnterpriseMember> &AMembers) override;
    void InitGroupsList(const QList<TEnterpriseGroupInfo> &AGroups) override;
    void AddMember(const TEnterpriseMember &AMember) override;
    void RemoveMember(const TEnterpriseMember &AMember) override;
    void SetMemberInfo(const TEnterpriseMember &AMember) override;
    void SetCompanyInfo(const TEnterpriseCompanyInfo &AInfo) override;
    void ToastHint(const QString &AText) override;
    void HideProgress() override;
    void ShowProgress() override;
    void RestoreSelectedItem(const TEnterpriseMember &AMember) override;
    void SetViewEnable(bool AEnable) override;
    void ShowJoinTeam(bool AShow) override;
    bool IsJoinTeamShown() const;

    TEnterpriseMemberManagerPresenter *Presenter() const { return FPresenter.get(); }
    TMemberListBoxItem *Row(int AIndex) const;
    TMemberManagerRowWidget *RowWidget(int AIndex) const;
    bool ProgressVisible() const;
    // Test hook: opens the help address instead of the desktop.
    static inline std::function<void(const QString &)> OpenHelpHook;

    QWidget *Lay_CompanyInfo = nullptr;
    QLabel *Lab_Company = nullptr;
    QWidget *Lay_Action = nullptr;
    TMemberManagerLinkLabel *Lab_EditCompanyInfo = nullptr;
    TMemberManagerLinkLabel *Lab_GroupManager = nullptr;
    QPushButton *Btn_Help = nullptr;
    QWidget *Lay_Group = nullptr;
    QComboBox *Cmb_Group = nullptr;
    QListWidget *Lst_Members = nullptr;
    QWidget *Lay_Edit = nullptr;
    QPushButton *Btn_Remove = nullptr;
    QPushButton *Btn_Invite = nullptr;
    QPushButton *Btn_Refresh = nullptr;
    QPushButton *Btn_Close = nullptr;
    // The way into a team for a user in none.
    QWidget *Lay_Join = nullptr;
    QLabel *Lab_JoinPrompt = nullptr;
    QLineEdit *Edt_JoinCode = nullptr;
    QPushButton *Btn_Join = nullptr;
    QWidget *Lay_Indicator = nullptr;
    TAniIndicator *AniIndicator_Progress = nullptr;

protected:
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    void ApplyActionVisibility();
    void UpdateRemoveButton();
    void AddRow(const TEnterpriseMember &AMember);
    void ApplySelectionStyle(int ARow);
    void ApplyAllSelectionStyles();
    void FilterByGroup();
    void OpenHelp();
    void Refresh();
    void JoinClicked();

    std::unique_ptr<TEnterpriseMemberManagerPresenter> FPresenter;
    bool FViewDisabled = false;
};
