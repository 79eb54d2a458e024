#pragma once
// The team's group manager: lists the groups, adds one by name and deletes
// the selected one. Every change is made on the service first and shown
// once the service has accepted it; the model's list is what the dialog shows.
#include "dialogs/UDialogForm.h"
#include "pcommon/access/UBrimEnterpriseType.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TAniIndicator;

class TEnterpriseGroupModel : public QObject
{
    Q_OBJECT
public:
    using TFailProc = std::function<void(const QString &)>;
    explicit TEnterpriseGroupModel(QObject *AOwner = nullptr) : QObject(AOwner) {}

    QList<TEnterpriseGroupInfo> Groups() const { return FGroups; }
    void SetGroups(const QList<TEnterpriseGroupInfo> &AGroups) { FGroups = AGroups; }
    void RefreshGroups(const QList<TEnterpriseGroupInfo> &AGroups) { FGroups = AGroups; }
    // Drops every group with the same id, then appends the group.
    void AddGroup(const TEnterpriseGroupInfo &AGroup);
    // Drops every group with the same id (names are not compared).
    void RemoveGroup(const TEnterpriseGroupInfo &AGroup);

    void RequestGroups(std::function<void(const QList<TEnterpriseGroupInfo> &)> ASuccess, TFailProc AFail);
    void RequestAddGroup(const TEnterpriseGroupInfo &AGroup, std::function<void(const TEnterpriseGroupInfo &)> ASuccess,
                         TFailProc AFail);
    void RequestRemoveGroup(const TEnterpriseGroupInfo &AGroup, std::function<void(const QString &)> ASuccess,
                            TFailProc AFail);

private:
    QList<TEnterpriseGroupInfo> FGroups;
};

class IEnterpriseGroupView
{
public:
    virtual ~IEnterpriseGroupView() = default;
    virtual void InitGroups(const QList<TEnterpriseGroupInfo> &AGroups) = 0;
    virtual void AddGroup(const TEnterpriseGroupInfo &AGroup) = 0;
    virtual void RemoveGroup(const TEnterpriseGroupInfo &AGroup) = 0;
    virtual void ToastHint(const QString &AHint) = 0;
};

class TEnterpriseGroupPresenter
{
public:
    explicit TEnterpriseGroupPresenter(IEnterpriseGroupView *AView);

    void GetGroups();
    QList<TEnterpriseGroupInfo> Groups() const { return FModel->Groups(); }
    void AddGroup(const TEnterpriseGroupInfo &AGroup);
    void RemoveGroup(const TEnterpriseGroupInfo &AGroup);
    TEnterpriseGroupModel *Model() const { return FModel.get(); }

private:
    IEnterpriseGroupView *FView = nullptr;
    std::unique_ptr<TEnterpriseGroupModel> FModel;
};

class TFrm_EnterpriseGroupInfoDlg : public TFrm_Dialog, public IEnterpriseGroupView
{
    Q_OBJECT
public:
    explicit TFrm_EnterpriseGroupInfoDlg(QWidget *AParent = nullptr);
    ~TFrm_EnterpriseGroupInfoDlg() override;

    void InitStringResource() override;
    // Called after every accepted addition and deletion.
    std::function<void()> OnGroupRemove;

    void InitGroups(const QList<TEnterpriseGroupInfo> &AGroups) override;
    void AddGroup(const TEnterpriseGroupInfo &AGroup) override;
    void RemoveGroup(const TEnterpriseGroupInfo &AGroup) override;
    void ToastHint(const QString &AHint) override;
    bool IsBusy() const;

    QLabel *Lab_Add = nullptr;
    QLineEdit *Edt_Add = nullptr;
    QPushButton *Btn_Add = nullptr;
    QListWidget *Lst_Members = nullptr;
    QPushButton *Btn_Remove = nullptr;
    QPushButton *Btn_Close = nullptr;
    TAniIndicator *AniIndicator_Progress = nullptr;

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    void SetBusy(bool AOn);
    void RebuildList();
    void DoAdd();
    void DoRemove();

    QWidget *FContent = nullptr;
    std::unique_ptr<TEnterpriseGroupPresenter> FPresenter;
};
