#pragma once
// Sharing one of the user's published component libraries: the accounts it
// is shared with, added by e-mail or picked from the team's members, and
// removed by ticking their rows. The share count follows into the library's
// record, so the manager row shows it when the dialog closes.
#include "pcommon/access/UBrimEnterpriseType.h"
#include "team/members/UEnterpriseShareMemberDlg.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class TBrimUserLibAsset;

class IEnterpriseLibShareView
{
public:
    virtual ~IEnterpriseLibShareView() = default;
    virtual void InitMemberList(const QList<TEnterpriseMember> &AMembers) = 0;
    virtual void ShowAddMember(const QList<TEnterpriseMember> &AMembers) = 0;
    virtual void RemoveMember(const QList<TEnterpriseMember> &AMembers) = 0;
    virtual void AddMember(const QList<TEnterpriseMember> &AMembers) = 0;
    virtual void ToastHint(const QString &AText) = 0;
    // The typed address was shared: the box is ready for the next one.
    virtual void EmailAdded() = 0;
};

// Keeps the accounts the library is shared with and owns its requests:
// freeing it drops the answers still on their way.
class TEnterpriseLibShareModel : public QObject, public TSharedMemberList
{
    Q_OBJECT
public:
    using TMembersProc = std::function<void(const QList<TEnterpriseMember> &)>;
    using TTextProc = std::function<void(const QString &)>;

    explicit TEnterpriseLibShareModel(QObject *AParent = nullptr);

    TBrimUserLibAsset *UserLib() const { return FUserLib; }
    void SetUserLib(TBrimUserLibAsset *ALib) { FUserLib = ALib; }
    int GetShareMemberCount() const { return MemberCount(); }

    void RequestMemberList(TMembersProc ASuccess, TTextProc AFail);
    void RequestAddMember(const QList<TEnterpriseMember> &AMembers, TTextProc ASuccess, TTextProc AFail);
    void RequestAddMemberByEmail(const QString &AEmail, TTextProc ASuccess, TTextProc AFail);
    void RequestRemoveMember(const QList<TEnterpriseMember> &AMembers, TTextProc ASuccess, TTextProc AFail);

private:
    QString LibID() const;
    TBrimUserLibAsset *FUserLib = nullptr;
};

class TEnterpriseLibSharePresenter
{
public:
    explicit TEnterpriseLibSharePresenter(IEnterpriseLibShareView *AView);

    TBrimUserLibAsset *UserLib() const { return FModel->UserLib(); }
    void SetUserLib(TBrimUserLibAsset *ALib) { FModel->SetUserLib(ALib); }
    int ShareMemberCount() const { return FModel->GetShareMemberCount(); }
    QList<TEnterpriseMember> SharedMembers() const { return FModel->Members(); }

    void GetMemberList();
    void MemberAdd(const QList<TEnterpriseMember> &AMembers);
    void MemberAddByEmail(const QString &AEmail);
    void MemberRemove(const QList<TEnterpriseMember> &AMembers);

private:
    IEnterpriseLibShareView *FView = nullptr;
    std::unique_ptr<TEnterpriseLibShareModel> FModel;
};

class TFrm_EnterpriseLibShareDlg : public TFrm_EnterpriseShareMemberDlg, public IEnterpriseLibShareView
{
    Q_OBJECT
public:
    explicit TFrm_EnterpriseLibShareDlg(QWidget *AParent = nullptr);
    ~TFrm_EnterpriseLibShareDlg() override;
    void InitStringResource() override;

    void SetUserLib(TBrimUserLibAsset *ALib);

    void InitMemberList(const QList<TEnterpriseMember> &AMembers) override;
    void ShowAddMember(const QList<TEnterpriseMember> &AMembers) override;
    void RemoveMember(const QList<TEnterpriseMember> &AMembers) override;
    void AddMember(const QList<TEnterpriseMember> &AMembers) override;
    void ToastHint(const QString &AText) override;
    void EmailAdded() override;

    int ShareCount() const { return FPresenter->ShareMemberCount(); }

    QLineEdit *Edt_UserEmail = nullptr;
    QLabel *Lab_Prompt = nullptr;
    QPushButton *Btn_Add = nullptr;
    QPushButton *Btn_RecentAdd = nullptr;

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;
    void RequestAddMembers(const QList<TEnterpriseMember> &AMembers) override;
    void RequestRemoveMembers(const QList<TEnterpriseMember> &AMembers) override;

private:
    void UpdateShareCount();
    void Btn_AddClick();
    void Btn_RecentAddClick();

    std::unique_ptr<TEnterpriseLibSharePresenter> FPresenter;
};
