/*
 * Runs the dialog that lists a project's contributors and lets a permitted user invite, pick or
 * remove them or hand over the project. A click goes from the window through the presenter to the
 * model, which sends the request; on success the presenter has the model and then the window
 * updated, on failure the window shows the text. SetProjectInfo must come first, since requests
 * and permission checks read the project it stores. The window turns busy before a request, and
 * the answer has to end that state. Model entries and list rows are separate copies matched by id,
 * so a change must reach both.
 */
#include "UEnterpriseProjectContributors.h"

#include "UEnterpriseMemberDialogs.h"
#include "UEnterpriseMemberModel.h"
#include "UMemberItemDelegate.h"
#include "libs/vxlib/TalvikValidate.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "pcommon/access/UAccessManager.h"
#include "pcommon/access/UUserManager.h"
#include "pcommon/language/UMessageID.h"
#include "team/UTeamProjectRequests.h"
#include "team/data/UEnterpriseUtils.h"
#include "team/members/UEnterpriseContributorRows.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The style name also works as a flag: RowClicked lets a row be ticked only if it carries this
// one.
const QString ProjectContributorsCheckStyle = QStringLiteral("listboxitementerpriselibmember");
const QString ProjectContributorsPlainStyle = QStringLiteral("listboxitementerprisemember");

// The trimmed text with characters below code 33 removed at both ends.
QString ProjectContributorsTrim(const QString &AText)
{
    // The space, code 32, is the highest code cut, so a non-breaking space, code 160, stays. For "
    // a b " the start stops at 2 and the end at 5, which leaves "a b"; a text of blanks only ends
    // with both equal and gives an empty string.
    int from = 0, to = int(AText.size());
    while (from < to && AText.at(from).unicode() < 33)
        ++from;
    while (to > from && AText.at(to - 1).unicode() < 33)
        --to;
    return AText.mid(from, to - from);
}

// Entries of other members are ignored, so callers can run this over a whole list. A list without
// the signed-in user leaves the role set earlier in place.
void ProjectContributorsAssignRole(const TEnterpriseMember &AMember)
{
    if (!TEnterpriseMemberManagerModel::IsSignedInUser(AMember))
        return;
    if (TUserInfo *user = TEnterpriseMemberManagerModel::CurrentUserInfo())
        user->AssignMemberProjectRoleInfo(AMember);
    else
        TAccessManager::I().SetUserProjectRoleInfo(AMember.FProjectRole);
}

} // namespace

// ------------------------------------------------------------------ model

TEnterpriseProjectContributorsModel::TEnterpriseProjectContributorsModel(QObject *AOwner) : QObject(AOwner) {}

void TEnterpriseProjectContributorsModel::RefreshMemberList(const QList<TEnterpriseMember> &AList)
{
    FMemberList.clear();
    for (const TEnterpriseMember &m : AList) {
        FMemberList.append(m);
        ProjectContributorsAssignRole(m);
    }
}

void TEnterpriseProjectContributorsModel::AddMember(const QList<TEnterpriseMember> &AMemberList)
{
    // An entry with the same id is taken out first, so the new record replaces it and moves to the
    // end: ids 1, 2, 3 plus 2, 4 become 1, 3, 2, 4. Repeated ids within AMemberList itself are not
    // merged.
    for (const TEnterpriseMember &m : AMemberList)
        for (int i = 0; i < FMemberList.size(); ++i)
            if (FMemberList[i].FID == m.FID) {
                FMemberList.removeAt(i);
                break;
            }
    FMemberList.append(AMemberList);
}

void TEnterpriseProjectContributorsModel::RemoveMember(const QList<TEnterpriseMember> &AMemberList)
{
    for (const TEnterpriseMember &m : AMemberList)
        for (int i = 0; i < FMemberList.size(); ++i)
            if (FMemberList[i].FID == m.FID) {
                // The indexes shift after a removal, so the inner loop stops here; one entry goes
                // for each given member, and unknown ids are passed over.
                FMemberList.removeAt(i);
                break;
            }
}

void TEnterpriseProjectContributorsModel::ChangeOwner(const TEnterpriseMember &AMember)
{
    // The project record changes together with the members, because CheckPermission reads the
    // owner from it and AfterChangeOwner reports it.
    FProjectInfo.FOwner = AMember.FID;
    FProjectInfo.FIsMine = TEnterpriseMemberManagerModel::IsSignedInUser(AMember);
    for (TEnterpriseMember &m : FMemberList) {
        // The flag and role are rewritten for the whole list, so the former owner loses both. With
        // 5 as owner and 8 as the new one, 5 ends as prMember and 8 as prOwner; other project
        // roles also become prMember.
        const bool owner = m.FID == AMember.FID;
        m.FIsProjectOwner = owner;
        m.FProjectRole = owner ? prOwner : prMember;
        // If the signed-in user gained or gave up the project, the new role is set before the
        // window rebuilds its rows.
        ProjectContributorsAssignRole(m);
    }
}

bool TEnterpriseProjectContributorsModel::CheckShareMember(const TEnterpriseMember &AMemberInfo) const
{
    for (const TEnterpriseMember &m : FMemberList)
        if (m.FID == AMemberInfo.FID)
            return true;
    return false;
}

void TEnterpriseProjectContributorsModel::RequestMembers(
    std::function<void(const QList<TEnterpriseMember> &, qint64)> ASuccess, TFailProc AFail)
{
    ITeamProjectRequests *requests = ITeamProjectRequests::I();
    // Without a request service the failure callback runs before this method returns. The callback
    // is tested because calling an empty std::function throws. The other requests below do the
    // same with their own texts.
    if (!requests) {
        if (AFail)
            AFail(MessageStrs[msgEnterpriseProjectGetContributorsFailedHint]);
        return;
    }
    requests->GetProjectMembers(this, FProjectInfo.FServerID, std::move(ASuccess), std::move(AFail));
}

void TEnterpriseProjectContributorsModel::RequestAddContributor(const QString &AEmail, TTextProc ASuccess,
                                                                TFailProc AFail)
{
    ITeamProjectRequests *requests = ITeamProjectRequests::I();
    if (!requests) {
        if (AFail)
            AFail(MessageStrs[msgEnterpriseProjectAddContributorFailedHint]);
        return;
    }
    // The service's success callback brings no text, so the wrapper supplies the message. It
    // captures a copy of ASuccess, as the parameter is gone when a later answer arrives.
    requests->ProjectAddContributor(
        this, FProjectInfo.FServerID, AEmail,
        [ASuccess] {
            if (ASuccess)
                ASuccess(MessageStrs[msgEnterpriseProjectAddContributorSucceedHint]);
        },
        std::move(AFail));
}

void TEnterpriseProjectContributorsModel::RequestAddMembers(const QList<TEnterpriseMember> &AMembers,
                                                            TTextProc ASuccess, TFailProc AFail)
{
    // Picked members travel as one text of emails through the same request as a typed address, and
    // so share its messages.
    RequestAddContributor(UBrimEnterpriseType::MembersToEmails(AMembers), std::move(ASuccess), std::move(AFail));
}

void TEnterpriseProjectContributorsModel::RequestRemoveMembers(const QList<TEnterpriseMember> &AMembers,
                                                               TTextProc ASuccess, TFailProc AFail)
{
    ITeamProjectRequests *requests = ITeamProjectRequests::I();
    if (!requests) {
        if (AFail)
            AFail(MessageStrs[msgEnterpriseProjectRemoveContributorFailedHint]);
        return;
    }
    requests->ProjectRemoveMember(
        this, FProjectInfo.FServerID, UBrimEnterpriseType::MembersToEmails(AMembers),
        [ASuccess] {
            if (ASuccess)
                ASuccess(MessageStrs[msgEnterpriseProjectRemoveContributorSucceedHint]);
        },
        std::move(AFail));
}

void TEnterpriseProjectContributorsModel::RequestChangeOwner(const TEnterpriseMember &AMemberInfo, TTextProc ASuccess,
                                                             TFailProc AFail)
{
    ITeamProjectRequests *requests = ITeamProjectRequests::I();
    if (!requests) {
        if (AFail)
            AFail(MessageStrs[msgEnterpriseProjectChangeOwnerFailedHint]);
        return;
    }
    // The new owner is named by id, while adding and removing contributors name them by email.
    requests->ProjectChangeOwner(
        this, FProjectInfo.FServerID, AMemberInfo.FID,
        [ASuccess] {
            if (ASuccess)
                ASuccess(MessageStrs[msgEnterpriseProjectChangeOwnerSucceedHint]);
        },
        std::move(AFail));
}

// ------------------------------------------------------------------ presenter

TEnterpriseProjectContributorsPresenter::TEnterpriseProjectContributorsPresenter(
    IEnterpriseProjectContributorsView *AView)
    : FView(AView), FModel(std::make_unique<TEnterpriseProjectContributorsModel>())
{
}

// The callbacks below hold a bare pointer to this presenter and must not run after it is gone. The
// model that owns their requests is freed with it.
TEnterpriseProjectContributorsPresenter::~TEnterpriseProjectContributorsPresenter() = default;

void TEnterpriseProjectContributorsPresenter::GetMemberList()
{
    FModel->RequestMembers(
        [this](const QList<TEnterpriseMember> &AMembers, qint64 ATeamID) {
            // The signed-in user's role and the team id must be in place before the view is
            // refreshed, because building the rows and controls calls CheckPermission.
            FModel->RefreshMemberList(AMembers);
            // The record is copied, changed in one field and put back, so title, owner and server
            // id survive.
            TEnterpriseProjectInfo info = FModel->ProjectInfo();
            info.FTeamID = ATeamID;
            FModel->SetProjectInfo(info);
            FView->RefreshMemberList(AMembers);
            FView->AfterAddMember();
        },
        [this](const QString &AText) {
            FView->ToastHint(AText);
            FView->AfterAddMember();
        });
}

void TEnterpriseProjectContributorsPresenter::AddContributor(const QString &AEmail)
{
    // Only an email is known here, not a member record, so success fetches the whole list again.
    // The window stays busy through both requests, and the success text is not shown.
    FModel->RequestAddContributor(
        AEmail, [this](const QString &) { GetMemberList(); },
        [this](const QString &AText) {
            FView->AfterAddMember();
            FView->ToastHint(AText);
        });
}

void TEnterpriseProjectContributorsPresenter::AddMembers(const QList<TEnterpriseMember> &AMembers)
{
    // The picked records are already at hand, so no new fetch is needed. They are captured by
    // value because the answer may come after the caller's list is gone.
    FModel->RequestAddMembers(
        AMembers,
        [this, AMembers](const QString &AText) {
            // This call also ends the busy state, which the window's AddMembers and RemoveMembers
            // do not; without it the dialog would stay locked after a success.
            FView->ToastHint(AText);
            FModel->AddMember(AMembers);
            FView->AddMembers(AMembers);
        },
        [this](const QString &AText) { FView->ToastHint(AText); });
}

void TEnterpriseProjectContributorsPresenter::RemoveMembers(const QList<TEnterpriseMember> &AMembers)
{
    FModel->RequestRemoveMembers(
        AMembers,
        [this, AMembers](const QString &AText) {
            FView->ToastHint(AText);
            FModel->RemoveMember(AMembers);
            FView->RemoveMembers(AMembers);
        },
        [this](const QString &AText) { FView->ToastHint(AText); });
}

void TEnterpriseProjectContributorsPresenter::ChangeOwner(const TEnterpriseMember &AMemberInfo)
{
    FModel->RequestChangeOwner(
        AMemberInfo,
        [this, AMemberInfo](const QString &AText) {
            // The model goes first: AfterChangeOwner reads the contributors and the owner id back
            // from it.
            FModel->ChangeOwner(AMemberInfo);
            FView->AfterChangeOwner();
            FView->ToastHint(AText);
        },
        [this](const QString &AText) { FView->ToastHint(AText); });
}

bool TEnterpriseProjectContributorsPresenter::CheckPermission(TOperationName AOperation) const
{
    // The project's owner may do everything, whatever AOperation is. The tests for 0 matter: with
    // nobody signed in and no owner known, both ids are 0 and would otherwise match.
    const TEnterpriseProjectInfo &info = FModel->ProjectInfo();
    const qint64 self = TEnterpriseMemberManagerModel::SignedInUserID();
    if ((self != 0 && info.FOwner != 0 && self == info.FOwner) || info.FIsMine)
        return true;
    // Until the member list arrives, the team id is the one given to SetProjectInfo; GetMemberList
    // then replaces it.
    return TAccessManager::I().HaveTeamProjectPermission(AOperation, info.FTeamID, false);
}

// ------------------------------------------------------------------ window

TFrm_EnterpriseProjectContributors::TFrm_EnterpriseProjectContributors(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("Frm_EnterpriseProjectContributors"));
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes{TDialogShortKeyType::StEscape}, false);
    SetFormSize(520, 560);
    auto *outer = new QVBoxLayout(ClientArea());
    outer->setContentsMargins(0, 0, 0, 0);
    Lay_Background = new QWidget(ClientArea());
    Lay_Background->setObjectName(QStringLiteral("Lay_Background"));
    outer->addWidget(Lay_Background);
    auto *v = new QVBoxLayout(Lay_Background);
    v->setContentsMargins(20, 10, 20, 14);
    Txt_ProjectInfo = new QLabel(Lay_Background);
    Txt_ProjectInfo->setObjectName(QStringLiteral("Txt_ProjectInfo"));
    v->addWidget(Txt_ProjectInfo);
    // The helper creates the row's widgets and stores them in the members passed to it, so
    // Rect_Splitter, a child of Lay_Input, can only be made afterwards.
    QHBoxLayout *input =
        CreateContributorInputRow(Lay_Background, Lay_Input, Edt_UserEmail, Lab_Prompt, Btn_Add, Btn_RecentAdd);
    input->setSpacing(0);
    Rect_Splitter = new QWidget(Lay_Input);
    Rect_Splitter->setFixedWidth(1);
    Rect_Splitter->setStyleSheet(QStringLiteral("background:#DDDDDD;"));
    input->insertWidget(2, Rect_Splitter);
    v->addWidget(Lay_Input);
    Lst_Members = new QListWidget(Lay_Background);
    Lst_Members->setObjectName(QStringLiteral("Lst_Members"));
    Lst_Members->setProperty("StyleLookup", QStringLiteral("listboxInvertstyle"));
    // Qt does not take ownership of an item delegate, so the list is given as its parent to free
    // it.
    Lst_Members->setItemDelegate(new TMemberItemDelegate(ProjectContributorsPlainStyle, Lst_Members));
    v->addWidget(Lst_Members, 1);
    v->addLayout(CreateContributorFootRow(Lay_Background, Lay_Action, Btn_Remove, Btn_ChangeOwner,
                                          QStringLiteral("Btn_ChangeOwner"), Btn_Close));
    // The indicator belongs to the client area, not to Lay_Background, so it stays enabled while
    // SetBusy disables everything in the background widget.
    AniIndicator_Progress = new TAniIndicator(ClientArea());
    AniIndicator_Progress->hide();

    // AAccepted tells a cancelled dialog from one confirmed with nothing selected; the returned
    // list is empty in both cases.
    PickMembers = [](QWidget *AOwner, const QList<TEnterpriseMember> &AHad, bool &AAccepted) {
        TFrm_EnterpriseSelectMemberDlg picker(AOwner);
        TSelectMemberDlgInfo info;
        info.FTitle = MessageStrs[msgEnterpriseProjectAddTeamMember];
        info.FOKText = MessageStrs[msgOK];
        info.FCancelText = MessageStrs[msgCancel];
        info.FIsContainSelf = true;
        info.FAddMembers = AHad;
        picker.InitDlgInfo(info);
        const int r = picker.exec();
        AAccepted = r == mrOk || r == mrYes;
        return AAccepted ? picker.SelectMembers() : QList<TEnterpriseMember>();
    };
    connect(Btn_Add, &QPushButton::clicked, this, [this] { AddClicked(); });
    connect(Btn_RecentAdd, &QPushButton::clicked, this, [this] { ShowAddMember(FPresenter->Contributors()); });
    connect(Btn_Remove, &QPushButton::clicked, this, [this] {
        // The records are copied out of the rows, because a successful answer deletes those rows.
        QList<TEnterpriseMember> members;
        for (TMemberListBoxItem *row : TickedRows())
            members.append(row->MemberInfo());
        if (members.isEmpty())
            return;
        // Busy first: an answer that comes at once ends it.
        SetBusy(true);
        FPresenter->RemoveMembers(members);
    });
    connect(Btn_ChangeOwner, &QPushButton::clicked, this, [this] {
        const QList<TMemberListBoxItem *> rows = TickedRows();
        // Ownership goes to a single member, so no tick or several ticks do nothing.
        if (rows.size() != 1)
            return;
        SetBusy(true);
        FPresenter->ChangeOwner(rows.first()->MemberInfo());
    });
    connect(Btn_Close, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(Edt_UserEmail, &QLineEdit::textChanged, this,
            [this] { Lab_Prompt->setVisible(Edt_UserEmail->text().trimmed().isEmpty()); });
    connect(Lst_Members, &QListWidget::itemClicked, this, [this](QListWidgetItem *AItem) { RowClicked(AItem); });
    Edt_UserEmail->installEventFilter(this);
    // The presenter must exist before InitStringResource, which skips the heading without it. The
    // handlers above use it only once the user acts.
    FPresenter = std::make_unique<TEnterpriseProjectContributorsPresenter>(this);
    InitStringResource();
}

TFrm_EnterpriseProjectContributors::~TFrm_EnterpriseProjectContributors()
{
    // Freeing the model drops the answers still on their way.
    FPresenter.reset();
}

void TFrm_EnterpriseProjectContributors::InitStringResource()
{
    // Btn_Close comes with the last row of controls, so once it is set the other controls used
    // here exist too.
    if (!Btn_Close)
        return;
    SetTitle(MessageStrs[msgEnterpriseProjectContributorsTitle]);
    Lab_Prompt->setText(MessageStrs[msgEnterpriseProjectContributorsInputUserEmailPrompt]);
    Lab_Prompt->adjustSize();
    Btn_ChangeOwner->setText(MessageStrs[msgTeamContributorsTransfer]);
    Btn_Remove->setText(MessageStrs[msgDelete]);
    Btn_Close->setText(MessageStrs[msgClose]);
    Btn_Add->setToolTip(MessageStrs[msgEnterpriseProjectAddContributorAdd]);
    Btn_RecentAdd->setToolTip(MessageStrs[msgEnterpriseProjectAddTeamMember]);
    if (FPresenter)
        UpdateHeading();
}

void TFrm_EnterpriseProjectContributors::SetProjectInfo(const TEnterpriseProjectInfo &AProjectInfo)
{
    // Stored first, because the permission check, the heading and the request all read it. Btn_Add
    // gets a provisional state here; UpdateControls sets it again when the list is in.
    FPresenter->SetProjectInfo(AProjectInfo);
    Btn_Add->setEnabled(FPresenter->CheckPermission(soProjectMemberInvite));
    UpdateHeading();
    // Busy first: an answer that comes at once ends it.
    SetBusy(true);
    FPresenter->GetMemberList();
}

TMemberListBoxItem *TFrm_EnterpriseProjectContributors::Row(int AIndex) const
{
    QListWidgetItem *item = Lst_Members->item(AIndex);
    // The type is compared before the cast, as static_cast checks nothing at run time. An index
    // out of range gives a null item and so a null row.
    return item && item->type() == TMemberListBoxItem::KItemType ? static_cast<TMemberListBoxItem *>(item) : nullptr;
}

bool TFrm_EnterpriseProjectContributors::IsBusy() const
{
    // There is no separate busy flag: the enabled state of Lay_Background is the flag, so other
    // code must not disable that widget for its own ends. It also reads as busy while a parent
    // widget is disabled.
    return !Lay_Background->isEnabled();
}

void TFrm_EnterpriseProjectContributors::SetBusy(bool AOn)
{
    AniIndicator_Progress->setVisible(AOn);
    AniIndicator_Progress->SetEnabled(AOn);
    if (AOn) {
        // Centred anew at each start, in case the size has changed: a client area 520 wide and an
        // indicator 40 wide give x = 260 - 20 = 240.
        AniIndicator_Progress->move(ClientArea()->width() / 2 - AniIndicator_Progress->width() / 2,
                                    ClientArea()->height() / 2 - AniIndicator_Progress->height() / 2);
        AniIndicator_Progress->raise();
    }
    Lay_Background->setEnabled(!AOn);
}

void TFrm_EnterpriseProjectContributors::AddRow(const TEnterpriseMember &AMember)
{
    // Passing the list as parent puts the row into it, so no addItem follows.
    auto *row = new TMemberListBoxItem(Lst_Members);
    row->SetItemType(itContributor);
    row->SetMemberInfo(AMember);
    row->setSizeHint(QSize(0, 60));
    // RowClicked does the ticking. The flag is taken off so that the view's own check handling
    // cannot toggle the box a second time on the same click.
    row->setFlags(row->flags() & ~Qt::ItemIsUserCheckable);
    // The right to change the owner decides whether rows can be ticked at all, and so also whether
    // members can be chosen for removal.
    const bool check = FPresenter->CheckPermission(soProjectMemberChangeOwner);
    row->setData(TMemberItemDelegate::KStyleLookupRole,
                 check ? ProjectContributorsCheckStyle : ProjectContributorsPlainStyle);
    row->setCheckState(Qt::Unchecked);
    // The member record wins over the stored project: with 5 stored and member 8 flagged as owner,
    // FOwner becomes 8 and OnChangeOwner receives 8. On the next refresh the ids agree and nothing
    // is reported.
    if (AMember.FIsProjectOwner && AMember.FID != FPresenter->ProjectInfo().FOwner) {
        TEnterpriseProjectInfo info = FPresenter->ProjectInfo();
        info.FOwner = AMember.FID;
        FPresenter->SetProjectInfo(info);
        if (OnChangeOwner)
            OnChangeOwner(AMember.FID);
    }
}

void TFrm_EnterpriseProjectContributors::UpdateHeading()
{
    QString text = MessageStrs[msgTeamContributorsHeading];
    text.replace(text.indexOf(QStringLiteral("%s")), 2, FPresenter->ProjectInfo().FTitle);
    // The number comes from the rows, so this method has to run after they have changed.
    text.replace(text.indexOf(QStringLiteral("%d")), 2, QString::number(Lst_Members->count()));
    Txt_ProjectInfo->setText(text);
    // A typed address is cleared whenever the list is reloaded or changed, and textChanged then
    // brings the prompt back. A refused invitation does not come through here, so its address
    // stays for correction.
    Edt_UserEmail->clear();
}

QList<TMemberListBoxItem *> TFrm_EnterpriseProjectContributors::TickedRows() const
{
    QList<TMemberListBoxItem *> rows;
    // Walks from the last row to the first, so ticked rows 0 and 2 come back as 2, 0. The pointers
    // hold only until the rows are removed or rebuilt.
    for (int i = Lst_Members->count() - 1; i >= 0; --i)
        if (TMemberListBoxItem *row = Row(i); row && row->checkState() == Qt::Checked)
            rows.append(row);
    return rows;
}

bool TFrm_EnterpriseProjectContributors::TickedRemovable() const
{
    const QList<TMemberListBoxItem *> rows = TickedRows();
    // Nothing ticked counts as not removable, and one ticked owner blocks the whole selection.
    // UpdateControls uses the same answer for the transfer, which keeps the owner from being
    // chosen as new owner.
    if (rows.isEmpty())
        return false;
    for (TMemberListBoxItem *row : rows)
        if (TEnterpriseProjectContributorsModel::IsProjectOwner(row->MemberInfo()))
            return false;
    return true;
}

void TFrm_EnterpriseProjectContributors::UpdateControls()
{
    const bool manage = FPresenter->CheckPermission(soProjectMemberChangeOwner);
    // Both rows depend on the right to change the owner, so the invite and remove rights show an
    // effect only for users who have that one as well.
    Lay_Input->setVisible(manage);
    Lay_Action->setVisible(manage);
    Btn_ChangeOwner->show();
    Btn_Add->setEnabled(FPresenter->CheckPermission(soProjectMemberInvite));
    const bool removable = TickedRemovable();
    Btn_Remove->setEnabled(removable && FPresenter->CheckPermission(soProjectMemberRemove));
    // With two ordinary members ticked, removal stays possible but the transfer does not; with
    // one, both can be enabled.
    Btn_ChangeOwner->setEnabled(TickedRows().size() == 1 && removable && manage);
}

void TFrm_EnterpriseProjectContributors::RefreshMemberList(const QList<TEnterpriseMember> &AMembers)
{
    // Clearing deletes the rows and their ticks, so the UpdateControls call at the end finds
    // nothing ticked and turns off removal and transfer.
    Lst_Members->clear();
    for (const TEnterpriseMember &m : AMembers)
        AddRow(m);
    UpdateHeading();
    SetBusy(false);
    UpdateControls();
}

void TFrm_EnterpriseProjectContributors::AddMembers(const QList<TEnterpriseMember> &AMembers)
{
    for (const TEnterpriseMember &m : AMembers)
        AddRow(m);
    UpdateHeading();
}

void TFrm_EnterpriseProjectContributors::RemoveMembers(const QList<TEnterpriseMember> &AMembers)
{
    for (const TEnterpriseMember &m : AMembers)
        for (int i = Lst_Members->count() - 1; i >= 0; --i)
            if (Row(i) && Row(i)->MemberInfo().FID == m.FID) {
                // takeItem hands the row over to the caller, which must delete it. The later
                // indexes shift, so the search for this member ends here.
                delete Lst_Members->takeItem(i);
                break;
            }
    UpdateHeading();
    UpdateControls();
}

void TFrm_EnterpriseProjectContributors::AfterChangeOwner()
{
    // The model already holds the new flags and owner id, so AddRow finds them equal and does not
    // call OnChangeOwner; the call below is the only report of the change.
    RefreshMemberList(FPresenter->Contributors());
    UpdateControls();
    if (OnChangeOwner)
        OnChangeOwner(FPresenter->ProjectInfo().FOwner);
}

void TFrm_EnterpriseProjectContributors::AfterAddMember()
{
    SetBusy(false);
}

void TFrm_EnterpriseProjectContributors::ToastHint(const QString &AHintStr)
{
    ShowMemberToast(AHintStr);
    SetBusy(false);
}

void TFrm_EnterpriseProjectContributors::ShowAddMember(const QList<TEnterpriseMember> &AMembers)
{
    bool accepted = false;
    const QList<TEnterpriseMember> picked = PickMembers(this, AMembers, accepted);
    // Confirming with nothing picked sends no request and leaves the window as it was.
    if (!accepted || picked.isEmpty())
        return;
    SetBusy(true);
    FPresenter->AddMembers(picked);
}

void TFrm_EnterpriseProjectContributors::AddClicked()
{
    const QString email = ProjectContributorsTrim(Edt_UserEmail->text());
    // The length counts after trimming: 50 characters may pass, 51 are refused before any request
    // is sent.
    if (email.size() <= 50 && IsEmail(email)) {
        SetBusy(true);
        FPresenter->AddContributor(email);
    } else {
        ToastHint(MessageStrs[msgEnterpriseProjectContributorsInputUserEmailErrorHint]);
    }
}

void TFrm_EnterpriseProjectContributors::RowClicked(QListWidgetItem *AItem)
{
    if (!AItem || AItem->type() != TMemberListBoxItem::KItemType)
        return;
    // The style was chosen from the user's permission when the row was built, so this test also
    // turns away users who may not manage members.
    if (AItem->data(TMemberItemDelegate::KStyleLookupRole).toString() != ProjectContributorsCheckStyle)
        return;
    AItem->setCheckState(AItem->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    if (!TickedRows().isEmpty()) {
        UpdateControls();
    } else {
        // With no tick left both buttons must be off whatever the permissions, so they are set
        // directly.
        Btn_Remove->setEnabled(false);
        Btn_ChangeOwner->setEnabled(false);
    }
}

bool TFrm_EnterpriseProjectContributors::eventFilter(QObject *AObject, QEvent *AEvent)
{
    // The enabled check keeps Enter from sending another invitation while a request is running. A
    // handled key returns true and goes no further; other events go to the base dialog.
    if (AObject == Edt_UserEmail && AEvent->type() == QEvent::KeyRelease && Lay_Background->isEnabled()) {
        auto *key = static_cast<QKeyEvent *>(AEvent);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            AddClicked();
            return true;
        }
    }
    return TFrm_Dialog::eventFilter(AObject, AEvent);
}
