#pragma once
// Sharing a style library that is on the service with members of the
// user's team: the members it is shared with, added through the member
// picker and removed by ticking their rows.
#include "dialogs/UDialogForm.h"
#include "libraries/styles/UComStyleLibraryDatas.h"
#include "pcommon/access/UBrimEnterpriseType.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class TAniIndicator;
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

class TFrm_EnterpriseStyleShareDlg : public TFrm_Dialog, public IComStyleLibraryShareView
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
    bool IsBusy() const { return !Lay_Background->isEnabled(); }
    // The member list has arrived (the share count is known).
    bool IsLoaded() const { return FLoaded; }
    QString LastToast() const { return FLastToast; }

    QWidget *Lay_Background = nullptr;
    QLabel *Lab_Name = nullptr;
    QLabel *Lab_ShareCount = nullptr;
    QListWidget *Lst_User = nullptr;
    QLabel *Lab_NoMember = nullptr;
    QPushButton *Btn_Remove = nullptr;
    QPushButton *Btn_Add = nullptr;
    QPushButton *Btn_Close = nullptr;
    TAniIndicator *AniIndicator_Progress = nullptr;

private:
    void ShowProgress(bool AOn);
    void UpdateShareCount();
    void AddMemberItem(const TEnterpriseMember &AMember);
    void RemoveMemberItem(const TEnterpriseMember &AMember);
    void Lst_UserItemClick(QListWidgetItem *AItem);
    void Btn_RecentAddClick();
    void Btn_RemoveClick();

    std::unique_ptr<TComStyleLibrarySharePresenter> FPresenter;
    QString FLastToast;
    bool FLoaded = false;
};
