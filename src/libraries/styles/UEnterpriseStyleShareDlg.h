#pragma once
// Sharing a style library that is on the service with members of the
// user's team: the members it is shared with, added through the member
// picker and removed by ticking their rows.
#include "libraries/styles/UComStyleLibraryDatas.h"
#include "pcommon/access/UBrimEnterpriseType.h"
#include "team/members/UEnterpriseShareMemberDlg.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>

class QPushButton;
class TComStyleLibraryCloudManager;

class IComStyleLibraryShareView
{
public:
    virtual ~IComStyleLibraryShareView() = default;
    virtual void RefreshMembers(const QList<TEnterpriseMember> &AMembers) = 0;
    virtual void AddMember(const QList<TEnterpriseMember> &AMembers) = 0;
    virtual void RemoveMember(const QList<TEnterpriseMember> &AMembers) = 0;
    virtual void SetLibInfo(const TLibraryRec &ALib) = 0;
    virtual void ToastHint(const QString &AText) = 0;
};

// Keeps the members the library is shared with and sends the requests; the
// requests belong to the model, so they end with it.
class TComStyleLibraryShareModel : public QObject, public TSharedMemberList
{
    Q_OBJECT
public:
    using TMembersProc = std::function<void(const QList<TEnterpriseMember> &)>;
    using TTextProc = std::function<void(const QString &)>;

    explicit TComStyleLibraryShareModel(QObject *AParent = nullptr);

    const TLibraryRec &Lib() const { return FLib; }
    void SetLib(const TLibraryRec &ALib) { FLib = ALib; }

    void RequestSharedMembers(TMembersProc ASuccess, TTextProc AFail);
    void RequestAddMembers(const QList<TEnterpriseMember> &AMembers, TTextProc ASuccess, TTextProc AFail);
    void RequestRemoveMember(const QList<TEnterpriseMember> &AMembers, TTextProc ASuccess, TTextProc AFail);

    // The cloud manager the requests go to; tests may set their own.
    static std::function<TComStyleLibraryCloudManager *()> CloudProc;

private:
    TComStyleLibraryCloudManager *Cloud(const TTextProc &AFail) const;
    TLibraryRec FLib;
};

class TComStyleLibrarySharePresenter
{
public:
    explicit TComStyleLibrarySharePresenter(IComStyleLibraryShareView *AView);

    const TLibraryRec &Lib() const { return FModel->Lib(); }
    void SetLib(const TLibraryRec &ALib) { FModel->SetLib(ALib); }
    int ShareMemberCount() const { return FModel->MemberCount(); }
    QList<TEnterpriseMember> SharedMembers() const { return FModel->Members(); }

    void GetMembers();
    void AddMembers(const QList<TEnterpriseMember> &AMembers);
    void RemoveMembers(const QList<TEnterpriseMember> &AMembers);

private:
    IComStyleLibraryShareView *FView;
    std::unique_ptr<TComStyleLibraryShareModel> FModel;
};

class TFrm_EnterpriseStyleShareDlg : public TFrm_EnterpriseShareMemberDlg, public IComStyleLibraryShareView
{
    Q_OBJECT
public:
    explicit TFrm_EnterpriseStyleShareDlg(QWidget *AParent = nullptr);
    ~TFrm_EnterpriseStyleShareDlg() override;
    void InitStringResource() override;

    void RefreshMembers(const QList<TEnterpriseMember> &AMembers) override;
    void AddMember(const QList<TEnterpriseMember> &AMembers) override;
    void RemoveMember(const QList<TEnterpriseMember> &AMembers) override;
    void SetLibInfo(const TLibraryRec &ALib) override;
    void ToastHint(const QString &AText) override;

    int ShareCount() const { return FPresenter->ShareMemberCount(); }

    QPushButton *Btn_Add = nullptr;

protected:
    void RequestAddMembers(const QList<TEnterpriseMember> &AMembers) override;
    void RequestRemoveMembers(const QList<TEnterpriseMember> &AMembers) override;

private:
    void UpdateShareCount();
    void Btn_RecentAddClick();

    std::unique_ptr<TComStyleLibrarySharePresenter> FPresenter;
};
