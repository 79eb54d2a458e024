/*
 * Splits the contributors dialog of a team project into three parts: a model that holds the list
 * and sends the requests, a presenter that forwards to it, and a view interface that the dialog
 * implements. The dialog owns the presenter and the presenter owns the model, while the presenter
 * points back at the view without owning it. User actions go from the dialog through the presenter
 * to the model's Request methods, whose answers arrive through callbacks. The project info lives
 * once, in the model, and the presenter's accessors read and write that same copy.
 */
#pragma once
// The contributors of one team project: the list, adding by address or by
// picking team members, removing, and handing the project to another
// contributor. What a user may do follows from the project permissions.
#include "dialogs/UDialogForm.h"
#include "pcommon/access/UBrimEnterpriseType.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class TAniIndicator;
class TMemberListBoxItem;

// The plain methods work on the list and project info held here. The Request methods return
// nothing and report through one of their two callbacks.
class TEnterpriseProjectContributorsModel : public QObject
{
    Q_OBJECT
public:
    using TFailProc = std::function<void(const QString &)>;
    using TTextProc = std::function<void(const QString &)>;

    explicit TEnterpriseProjectContributorsModel(QObject *AOwner = nullptr);

    // Returns a list of its own, so a caller can loop over it while the model's list changes.
    QList<TEnterpriseMember> Contributors() const { return FMemberList; }
    // A reference into the model: it shows the new values after SetProjectInfo and must not
    // outlive the model.
    const TEnterpriseProjectInfo &ProjectInfo() const { return FProjectInfo; }
    void SetProjectInfo(const TEnterpriseProjectInfo &AValue) { FProjectInfo = AValue; }

    void RefreshMemberList(const QList<TEnterpriseMember> &AList);
    void AddMember(const QList<TEnterpriseMember> &AMemberList);
    void RemoveMember(const QList<TEnterpriseMember> &AMemberList);
    void ChangeOwner(const TEnterpriseMember &AMember);
    bool CheckShareMember(const TEnterpriseMember &AMemberInfo) const;

    // Success also carries the team ID, which the member list alone does not give.
    void RequestMembers(std::function<void(const QList<TEnterpriseMember> &, qint64 ATeamID)> ASuccess,
                        TFailProc AFail);
    // Both callbacks have the same signature, so the compiler does not notice when they are
    // swapped. Success comes first, failure second, here and in the requests below.
    void RequestAddContributor(const QString &AEmail, TTextProc ASuccess, TFailProc AFail);
    void RequestAddMembers(const QList<TEnterpriseMember> &AMembers, TTextProc ASuccess, TFailProc AFail);
    void RequestRemoveMembers(const QList<TEnterpriseMember> &AMembers, TTextProc ASuccess, TFailProc AFail);
    void RequestChangeOwner(const TEnterpriseMember &AMemberInfo, TTextProc ASuccess, TFailProc AFail);

    // Either mark is enough: a member whose role is not prOwner still counts as owner when the
    // flag is set, and the other way round.
    static bool IsProjectOwner(const TEnterpriseMember &AMember)
    {
        return AMember.FIsProjectOwner || AMember.FProjectRole == prOwner;
    }

private:
    QList<TEnterpriseMember> FMemberList;
    TEnterpriseProjectInfo FProjectInfo;
};

// Lets the presenter drive the dialog without knowing its widgets, so another implementation can
// stand in for it.
class IEnterpriseProjectContributorsView
{
public:
    virtual ~IEnterpriseProjectContributorsView() = default;
    virtual void RefreshMemberList(const QList<TEnterpriseMember> &AMembers) = 0;
    virtual void AddMembers(const QList<TEnterpriseMember> &AMembers) = 0;
    virtual void RemoveMembers(const QList<TEnterpriseMember> &AMembers) = 0;
    virtual void ShowAddMember(const QList<TEnterpriseMember> &AMembers) = 0;
    virtual void AfterChangeOwner() = 0;
    virtual void AfterAddMember() = 0;
    virtual void ToastHint(const QString &AHintStr) = 0;
};

class TEnterpriseProjectContributorsPresenter
{
public:
    explicit TEnterpriseProjectContributorsPresenter(IEnterpriseProjectContributorsView *AView);
    ~TEnterpriseProjectContributorsPresenter();

    // This and the next three accessors go straight through FModel without a null check, so the
    // model has to exist for as long as the presenter is used.
    QList<TEnterpriseMember> Contributors() const { return FModel->Contributors(); }
    const TEnterpriseProjectInfo &ProjectInfo() const { return FModel->ProjectInfo(); }
    void SetProjectInfo(const TEnterpriseProjectInfo &AValue) { FModel->SetProjectInfo(AValue); }
    // The presenter keeps ownership; callers must not delete the returned model.
    TEnterpriseProjectContributorsModel *Model() const { return FModel.get(); }

    void GetMemberList();
    void AddContributor(const QString &AEmail);
    void AddMembers(const QList<TEnterpriseMember> &AMembers);
    void RemoveMembers(const QList<TEnterpriseMember> &AMembers);
    void ChangeOwner(const TEnterpriseMember &AMemberInfo);
    // The project owner may do everything here; a user ID or owner of 0
    // (unknown) never makes anybody the owner.
    bool CheckPermission(TOperationName AOperation) const;

private:
    // Not owned. The dialog is itself the view and holds the presenter, so deleting the view from
    // here would destroy the presenter's own owner.
    IEnterpriseProjectContributorsView *FView = nullptr;
    // Sole owner of the model. Giving the model a QObject parent as well would leave two owners,
    // and both would delete it.
    std::unique_ptr<TEnterpriseProjectContributorsModel> FModel;
};

class TFrm_EnterpriseProjectContributors : public TFrm_Dialog, public IEnterpriseProjectContributorsView
{
    Q_OBJECT
public:
    explicit TFrm_EnterpriseProjectContributors(QWidget *AParent = nullptr);
    ~TFrm_EnterpriseProjectContributors() override;
    void InitStringResource() override;
    bool CanAcceptReturn() const override { return false; }

    void SetProjectInfo(const TEnterpriseProjectInfo &AProjectInfo);
    // Empty until a caller sets it, and calling an empty std::function throws, so test it before
    // the call.
    std::function<void(qint64)> OnChangeOwner;
    // Borrowed pointer, gone together with the dialog.
    TEnterpriseProjectContributorsPresenter *Presenter() const { return FPresenter.get(); }
    TMemberListBoxItem *Row(int AIndex) const;
    bool IsBusy() const;
    // Opens the member picker; tests may replace how it is shown.
    std::function<QList<TEnterpriseMember>(QWidget *AOwner, const QList<TEnterpriseMember> &AHad, bool &AAccepted)>
        PickMembers;

    void RefreshMemberList(const QList<TEnterpriseMember> &AMembers) override;
    void AddMembers(const QList<TEnterpriseMember> &AMembers) override;
    void RemoveMembers(const QList<TEnterpriseMember> &AMembers) override;
    void ShowAddMember(const QList<TEnterpriseMember> &AMembers) override;
    void AfterChangeOwner() override;
    void AfterAddMember() override;
    void ToastHint(const QString &AHintStr) override;

    // The widgets are public and start as null, so code that reaches them from outside depends on
    // these names.
    QWidget *Lay_Background = nullptr;
    QLabel *Txt_ProjectInfo = nullptr;
    QWidget *Lay_Input = nullptr;
    QLineEdit *Edt_UserEmail = nullptr;
    QLabel *Lab_Prompt = nullptr;
    QPushButton *Btn_Add = nullptr;
    QWidget *Rect_Splitter = nullptr;
    QPushButton *Btn_RecentAdd = nullptr;
    QListWidget *Lst_Members = nullptr;
    QWidget *Lay_Action = nullptr;
    QPushButton *Btn_Remove = nullptr;
    QPushButton *Btn_ChangeOwner = nullptr;
    QPushButton *Btn_Close = nullptr;
    TAniIndicator *AniIndicator_Progress = nullptr;

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    void SetBusy(bool AOn);
    void AddRow(const TEnterpriseMember &AMember);
    void UpdateHeading();
    void UpdateControls();
    QList<TMemberListBoxItem *> TickedRows() const;
    bool TickedRemovable() const;
    void AddClicked();
    void RowClicked(QListWidgetItem *AItem);

    // Destroyed with the dialog, and the model goes with it.
    std::unique_ptr<TEnterpriseProjectContributorsPresenter> FPresenter;
};
