/*
 * Runs the team management window: a member list filtered by group, with role and group boxes on
 * the selected row, and a panel for joining a team. User actions go from the window to the
 * presenter, which shows the overlay, sends the request through the model and, once accepted,
 * updates the model first and the window second. A failed change leaves the model alone and puts
 * the row's boxes back. What is visible follows the team permissions held by TAccessManager, so
 * these must be up to date before the window is refreshed.
 */
#include "UEnterpriseMemberManager.h"

#include "UEnterpriseGroup.h"
#include "UEnterpriseMemberDialogs.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "pcommon/access/UAccessManager.h"
#include "pcommon/access/UUserManager.h"
#include "pcommon/language/UMessageID.h"
#include "platform/ShellLauncher.h"
#include "resources/UHttpUtilsEx.h"
#include "resources/UURLHelper.h"
#include "team/data/UEnterpriseUtils.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Both colours carry full opacity in the top byte. The first is the resting colour of a link, the
// second the one under the mouse.
constexpr QRgb KMemberLinkColor = 0xFF8C8C8C;
constexpr QRgb KMemberLinkHotColor = 0xFFFE4066;

} // namespace

// ------------------------------------------------------------------ presenter

TEnterpriseMemberManagerPresenter::TEnterpriseMemberManagerPresenter(IEnterpriseMemberManagerView *AView)
    : FView(AView), FModel(std::make_unique<TEnterpriseMemberManagerModel>())
{
}

// Loads the members into the model and redraws the list from there. Wrapping both callbacks in
// Answer and calling Started first is the pattern the requests of this presenter follow.
void TEnterpriseMemberManagerPresenter::GetEnterpriseMemberList()
{
    FView->ShowProgress();
    Started();
    FModel->RequestMemberList(
        Answer([this](const QList<TEnterpriseMember> &AMembers) {
            // The model takes the list first and the view is given MemberArray, so that the rows
            // show what the model holds.
            FModel->RefreshMemberList(AMembers);
            FView->InitMemberList(FModel->MemberArray());
            FView->HideProgress();
        }),
        Answer([this](const QString &AText) {
            // The list stays as it was; the reason comes as a toast.
            FView->ToastHint(AText.isEmpty() ? MessageStrs[msgEnterpriseMemberGetListFailedHint] : AText);
            FView->SetViewEnable(false);
            // The overlay stays until another answer hides it; the window
            // keeps Close usable through its own button above the overlay.
            CheckTeamMembership();
        }));
}

// Reads the signed-in user again from the service, passes role and team to the access manager and
// then tells AProc whether the user is in a team. AProc runs after a successful refresh only.
void TEnterpriseMemberManagerPresenter::ReloadUserTeam(std::function<void(bool AInTeam)> AProc)
{
    if (!TUserManager::HasInstance() || !TUserManager::I().CurrentUser())
        return;
    // Comes after the early return, so a call that sends nothing is not counted as pending.
    Started();
    TUserManager::I().RefreshUserInfo(
        FModel.get(),
        [this, AProc] {
            // These callbacks are not wrapped in Answer, so both of them lower the count
            // themselves.
            --FPending;
            TUserInfo *user = TEnterpriseMemberManagerModel::CurrentUserInfo();
            // Without a user an empty default record is used, so the role and team set below do
            // not linger from before.
            const TEnterpriseUserInfo team = user ? user->EnterpriseInfo() : TEnterpriseUserInfo();
            // Role and team id have to be set before AProc runs: it may lead to
            // ApplyActionVisibility, which asks the access manager what to show.
            TAccessManager::I().SetUserRoleInfo(team.FRole);
            TAccessManager::I().SetUserTeamID(team.FID);
            AProc(team.FID != 0);
        },
        [this](const QString &) { --FPending; });
}

// Tells a user without a team apart from a list that merely failed to load. Only a confirmed
// missing team opens the join panel; if the refresh fails too, the view stays as it is.
void TEnterpriseMemberManagerPresenter::CheckTeamMembership()
{
    ReloadUserTeam([this](bool AInTeam) {
        if (!AInTeam)
            FView->ShowJoinTeam(true);
    });
}

void TEnterpriseMemberManagerPresenter::JoinTeam(const QString &ALinkOrCode)
{
    // Accepts a whole link or the bare code. If no code can be found the user is told at once,
    // without an overlay or a request.
    const QString code = TBrimEnterpriseNetManager::InvitationCode(ALinkOrCode);
    if (code.isEmpty()) {
        FView->ToastHint(MessageStrs[msgEnterpriseJoinTeamCodeError]);
        return;
    }
    FView->ShowProgress();
    Started();
    FModel->RequestJoinTeam(
        code,
        Answer([this](const QString &AText) {
            FView->ToastHint(AText);
            // The accepted join does not itself change the local user record, so it is read again
            // before the window is switched over.
            ReloadUserTeam([this](bool AInTeam) {
                FView->HideProgress();
                if (!AInTeam)
                    return;
                // The panel has to close before the lists are requested: this clears the window's
                // disabled state, without which InitMemberList could not bring the action buttons
                // back.
                FView->ShowJoinTeam(false);
                GetEnterpriseMemberList();
                GroupGetList();
            });
        }),
        Answer([this](const QString &AText) {
            FView->HideProgress();
            FView->ToastHint(AText);
        }));
}

// Loads the groups for the filter and for the boxes on the rows. A failure is silent: the groups
// known so far stay in place and only the overlay goes.
void TEnterpriseMemberManagerPresenter::GroupGetList()
{
    FView->ShowProgress();
    Started();
    FModel->RequestGroups(
        Answer([this](const QList<TEnterpriseGroupInfo> &AGroups) {
            FModel->SetGroups(AGroups);
            FView->InitGroupsList(AGroups);
            FView->HideProgress();
        }),
        Answer([this](const QString &) { FView->HideProgress(); }));
}

// Deletes the member on the service, then in the model and in the list. The callback holds its own
// copy of the member, because the caller's reference need not live until the answer arrives.
void TEnterpriseMemberManagerPresenter::MemberRemove(const TEnterpriseMember &AMemberInfo)
{
    FView->ShowProgress();
    Started();
    FModel->RequestMemberRemove(
        AMemberInfo,
        Answer([this, AMemberInfo](const QString &AText) {
            FView->ToastHint(AText);
            // The model drops the member too; otherwise the next change of the group filter, which
            // rebuilds the rows from the model, would bring it back.
            FModel->RemoveMemberFromList(AMemberInfo);
            FView->RemoveMember(AMemberInfo);
            FView->HideProgress();
        }),
        Answer([this](const QString &AText) {
            FView->ToastHint(AText);
            FView->HideProgress();
        }));
}

void TEnterpriseMemberManagerPresenter::SetMemberRole(const TEnterpriseMember &AMemberInfo, TEnterpriseRole ANewRole)
{
    // The request needs the record with the new role, while the failure path needs the old one, so
    // both copies are kept until the answer.
    TEnterpriseMember changed = AMemberInfo;
    changed.FRole = ANewRole;
    FView->ShowProgress();
    Started();
    FModel->RequestSetRole(
        changed,
        Answer([this, changed](const QString &) {
            FView->HideProgress();
            FModel->SetMemberInfo(changed);
            FView->SetMemberInfo(changed);
        }),
        Answer([this, AMemberInfo](const QString &AText) {
            // The box already shows the role the user picked. This sets it back to the stored one,
            // as neither model nor row was changed.
            FView->RestoreSelectedItem(AMemberInfo);
            FView->HideProgress();
            FView->ToastHint(AText);
        }));
}

// Puts a member into a group; a group id of 0 stands for no group. The row and the model take the
// new group only once the service has accepted it.
void TEnterpriseMemberManagerPresenter::GroupSetMember(const TEnterpriseMember &AMember,
                                                       const TEnterpriseGroupInfo &AGroup)
{
    FView->ShowProgress();
    Started();
    FModel->RequestGroupSetMember(
        AMember, AGroup,
        Answer([this, AMember, AGroup](const QString &) {
            TEnterpriseMember changed = AMember;
            // The answer brings no record, so the new state is the member as sent with the chosen
            // group put in.
            changed.FGroupInfo = AGroup;
            FModel->SetMemberInfo(changed);
            FView->SetMemberInfo(changed);
            FView->HideProgress();
        }),
        Answer([this, AMember](const QString &AText) {
            FView->RestoreSelectedItem(AMember);
            FView->ToastHint(AText);
            FView->HideProgress();
        }));
}

void TEnterpriseMemberManagerPresenter::CompanyEditInfo(const TEnterpriseCompanyInfo &ACompanyInfo)
{
    FView->ShowProgress();
    Started();
    FModel->RequestCompanyEditInfo(
        ACompanyInfo,
        Answer([this, ACompanyInfo](const QString &AText) {
            // The model is updated before the view, because the view's SetCompanyInfo calls
            // OnCompanyInfoChange and whoever listens may read the model.
            FModel->SetCompanyInfo(ACompanyInfo);
            FView->ToastHint(AText);
            FView->SetCompanyInfo(ACompanyInfo);
            FView->HideProgress();
        }),
        Answer([this](const QString &AText) {
            FView->ToastHint(AText);
            FView->HideProgress();
        }));
}

void TEnterpriseMemberManagerPresenter::MemberAdd(const TEnterpriseMember &AMemberInfo)
{
    FView->ShowProgress();
    Started();
    FModel->RequestMemberAdd(
        AMemberInfo,
        Answer([this, AMemberInfo](const TEnterpriseMember &ACreated) {
            // The service's record is the base, which keeps what it assigned, such as the id.
            // Name, address and role are taken from what was entered.
            TEnterpriseMember m = ACreated;
            m.FName = AMemberInfo.FName;
            m.FEmail = AMemberInfo.FEmail;
            m.FRole = AMemberInfo.FRole;
            // The password was only for the request.
            m.FPassword.clear();
            FModel->AddMemberToList(m);
            FView->AddMember(m);
            FView->ToastHint(MessageStrs[msgEnterpriseMemberAddSucceedHint]);
            FView->HideProgress();
        }),
        Answer([this](const QString &AText) {
            FView->ToastHint(AText);
            FView->HideProgress();
        }));
}

void TEnterpriseMemberManagerPresenter::MemberEditInfo(const TEnterpriseMember &AMemberInfo)
{
    FView->ShowProgress();
    Started();
    FModel->RequestMemberEditInfo(
        AMemberInfo,
        Answer([this, AMemberInfo](const QString &AText) {
            TEnterpriseMember m = AMemberInfo;
            // The copy kept in the model and the row carries no password; only the request did.
            m.FPassword.clear();
            FView->ToastHint(AText);
            FModel->SetMemberInfo(m);
            FView->SetMemberInfo(m);
            FView->HideProgress();
        }),
        Answer([this](const QString &AText) {
            FView->ToastHint(AText);
            FView->HideProgress();
        }));
}

// Turns a member into an admin and an admin back into a member. An owner is left alone without a
// message. The request gets the record with its present role, and the changed copy is applied
// after the service has accepted.
void TEnterpriseMemberManagerPresenter::SetManager(const TEnterpriseMember &AMemberInfo)
{
    TEnterpriseMember changed = AMemberInfo;
    // Builds the success callback around a copy of the record handed in. The copy is taken when
    // done(changed) is called, so the role has to be set in the switch before that.
    auto done = [this](const TEnterpriseMember &AChanged) {
        return [this, AChanged](const QString &AText) {
            FModel->SetMemberInfo(AChanged);
            FView->SetMemberInfo(AChanged);
            FView->ToastHint(AText);
            FView->HideProgress();
        };
    };
    // Shared by both requests: the role in the model and the row has not been touched, so there is
    // nothing to undo.
    auto fail = [this](const QString &AText) {
        FView->ToastHint(AText);
        FView->HideProgress();
    };
    switch (AMemberInfo.FRole) {
    case erOwner:
        return;
    case erAdmin:
        changed.FRole = erMember;
        FView->ShowProgress();
        Started();
        FModel->RequestCancelManager(AMemberInfo, Answer(done(changed)), Answer(fail));
        return;
    case erMember:
        changed.FRole = erAdmin;
        FView->ShowProgress();
        Started();
        FModel->RequestSetManager(AMemberInfo, Answer(done(changed)), Answer(fail));
        return;
    default:
        // A guest is neither made nor unmade admin here: nothing changes.
        FView->ToastHint(MessageStrs[msgEnterpriseUnknownError]);
        return;
    }
}

// Fetches the link and puts it straight on the clipboard, with no dialog in between. On failure
// the clipboard keeps its content.
void TEnterpriseMemberManagerPresenter::InviteMember()
{
    FView->ShowProgress();
    Started();
    FModel->RequestGetInvitationLink(
        Answer([this](const QString &ALink) {
            FView->HideProgress();
            FView->ToastHint(MessageStrs[msgEnterpriseMemberInviteLinkCopyHint]);
            QApplication::clipboard()->setText(ALink);
        }),
        Answer([this](const QString &AText) {
            FView->HideProgress();
            FView->ToastHint(AText);
        }));
}

// Applies a changed record locally, with no request to the service.
void TEnterpriseMemberManagerPresenter::SetMemberInfo(const TEnterpriseMember &AMember)
{
    FModel->SetMemberInfo(AMember);
    FView->SetMemberInfo(AMember);
}

// ------------------------------------------------------------------ link label

TMemberManagerLinkLabel::TMemberManagerLinkLabel(QWidget *AParent) : QLabel(AParent)
{
    setCursor(Qt::PointingHandCursor);
    SetColor(KMemberLinkColor);
}

void TMemberManagerLinkLabel::SetColor(QRgb AColor)
{
    // QColor::name gives the colour without its alpha part, so 0xFF8C8C8C becomes "color:
    // #8c8c8c;".
    setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(AColor).name()));
}

void TMemberManagerLinkLabel::mouseReleaseEvent(QMouseEvent *AEvent)
{
    QLabel::mouseReleaseEvent(AEvent);
    // The button must be released over the label, so a press can be called off by dragging away.
    // OnClick may be unset.
    if (AEvent->button() == Qt::LeftButton && rect().contains(AEvent->position().toPoint()) && OnClick)
        OnClick();
}

void TMemberManagerLinkLabel::enterEvent(QEnterEvent *AEvent)
{
    QLabel::enterEvent(AEvent);
    SetColor(KMemberLinkHotColor);
}

void TMemberManagerLinkLabel::leaveEvent(QEvent *AEvent)
{
    QLabel::leaveEvent(AEvent);
    SetColor(KMemberLinkColor);
}

// ------------------------------------------------------------------ row

TMemberManagerRowWidget::TMemberManagerRowWidget(QWidget *AParent) : QWidget(AParent)
{
    // The style sheet selector in ApplySelectionStyle matches this object name, so the two have to
    // be changed together.
    setObjectName(QStringLiteral("listboxitementerprisemembermanager"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 6, 10, 6);
    Avatar = new QLabel(this);
    Avatar->setObjectName(QStringLiteral("colortag"));
    // The fixed 36 by 36 size goes with the 18 pixel corner radius in ShowMember: a radius of half
    // the side makes the square a circle.
    Avatar->setFixedSize(36, 36);
    Avatar->setAlignment(Qt::AlignCenter);
    layout->addWidget(Avatar);
    auto *texts = new QVBoxLayout;
    Name = new QLabel(this);
    Name->setObjectName(QStringLiteral("name"));
    Email = new QLabel(this);
    Email->setObjectName(QStringLiteral("email"));
    Email->setStyleSheet(QStringLiteral("color: #8C8C8C;"));
    texts->addWidget(Name);
    texts->addWidget(Email);
    layout->addLayout(texts, 1);
    Role = new QLabel(this);
    Role->setObjectName(QStringLiteral("role"));
    layout->addWidget(Role);
    LayGroup = new QWidget(this);
    LayGroup->setObjectName(QStringLiteral("laygroup"));
    auto *groupLayout = new QHBoxLayout(LayGroup);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    ComboGroup = new QComboBox(LayGroup);
    ComboGroup->setObjectName(QStringLiteral("comboboxgroup"));
    ComboGroup->setMinimumWidth(120);
    groupLayout->addWidget(ComboGroup);
    layout->addWidget(LayGroup);
    LayoutRole = new QWidget(this);
    LayoutRole->setObjectName(QStringLiteral("layoutrole"));
    auto *roleLayout = new QHBoxLayout(LayoutRole);
    roleLayout->setContentsMargins(0, 0, 0, 0);
    ComboRole = new QComboBox(LayoutRole);
    ComboRole->setObjectName(QStringLiteral("comboboxrole"));
    ComboRole->setMinimumWidth(100);
    roleLayout->addWidget(ComboRole);
    layout->addWidget(LayoutRole);
    // Both boxes start hidden; ApplySelectionStyle shows them on the selected row, if the user's
    // permissions allow it.
    LayGroup->hide();
    LayoutRole->hide();
    // Clicks on the texts select the row below.
    for (QWidget *w : {static_cast<QWidget *>(Avatar), static_cast<QWidget *>(Name), static_cast<QWidget *>(Email),
                       static_cast<QWidget *>(Role)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

// Copies the display values out of the item's data roles. The item must have received its member
// first, and after any later SetMemberInfo on the item this has to be called again.
void TMemberManagerRowWidget::ShowMember(const TMemberListBoxItem &AItem)
{
    const QColor color = AItem.data(TMemberListBoxItem::rrAvatarColor).value<QColor>();
    Avatar->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 18px;").arg(color.name()));
    Avatar->setText(AItem.data(TMemberListBoxItem::rrAvatarLetter).toString());
    Name->setText(AItem.data(TMemberListBoxItem::rrName).toString());
    Email->setText(AItem.data(TMemberListBoxItem::rrEmail).toString());
    Role->setText(AItem.data(TMemberListBoxItem::rrRoleText).toString());
}

// Switches the parts of the row by name. A name not listed here is ignored.
void TMemberManagerRowWidget::SetStyleData(const QString &AName, bool AValue)
{
    if (AName == QLatin1String("laygroup.visible"))
        LayGroup->setVisible(AValue);
    else if (AName == QLatin1String("layoutrole.visible"))
        LayoutRole->setVisible(AValue);
    else if (AName == QLatin1String("role.visible"))
        Role->setVisible(AValue);
}

bool TMemberManagerRowWidget::StyleData(const QString &AName) const
{
    // isHidden reports the state set on the part itself, so the answer is right even while the
    // list or the window is not on screen.
    if (AName == QLatin1String("laygroup.visible"))
        return !LayGroup->isHidden();
    if (AName == QLatin1String("layoutrole.visible"))
        return !LayoutRole->isHidden();
    if (AName == QLatin1String("role.visible"))
        return !Role->isHidden();
    return false;
}

// ------------------------------------------------------------------ window

TFrm_EnterpriseMemberManager::TFrm_EnterpriseMemberManager(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("Frm_EnterpriseMemberManager"));
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes{TDialogShortKeyType::StEscape}, false);
    SetFormSize(780, 650);
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(20, 10, 20, 14);

    auto *top = new QHBoxLayout;
    Lay_CompanyInfo = new QWidget(ClientArea());
    auto *companyLayout = new QHBoxLayout(Lay_CompanyInfo);
    companyLayout->setContentsMargins(0, 0, 0, 0);
    Lab_Company = new QLabel(Lay_CompanyInfo);
    Lab_Company->setObjectName(QStringLiteral("Lab_Company"));
    QFont big = Lab_Company->font();
    big.setPixelSize(20);
    Lab_Company->setFont(big);
    companyLayout->addWidget(Lab_Company);
    top->addWidget(Lay_CompanyInfo, 1);
    Lay_Action = new QWidget(ClientArea());
    auto *actionLayout = new QHBoxLayout(Lay_Action);
    actionLayout->setContentsMargins(0, 0, 0, 0);
    Lab_EditCompanyInfo = new TMemberManagerLinkLabel(Lay_Action);
    Lab_EditCompanyInfo->setObjectName(QStringLiteral("Lab_EditCompanyInfo"));
    Lab_GroupManager = new TMemberManagerLinkLabel(Lay_Action);
    Lab_GroupManager->setObjectName(QStringLiteral("Lab_GroupManager"));
    Btn_Help = new QPushButton(Lay_Action);
    Btn_Help->setObjectName(QStringLiteral("Btn_Help"));
    Btn_Help->setText(QStringLiteral("?"));
    Btn_Help->setFixedSize(24, 24);
    actionLayout->addWidget(Lab_EditCompanyInfo);
    actionLayout->addSpacing(12);
    actionLayout->addWidget(Lab_GroupManager);
    actionLayout->addSpacing(12);
    actionLayout->addWidget(Btn_Help);
    top->addWidget(Lay_Action);
    layout->addLayout(top);

    Lay_Group = new QWidget(ClientArea());
    auto *groupLayout = new QHBoxLayout(Lay_Group);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    Cmb_Group = new QComboBox(Lay_Group);
    Cmb_Group->setObjectName(QStringLiteral("Cmb_Group"));
    Cmb_Group->setMinimumWidth(160);
    groupLayout->addWidget(Cmb_Group);
    groupLayout->addStretch(1);
    layout->addWidget(Lay_Group);

    Lst_Members = new QListWidget(ClientArea());
    Lst_Members->setObjectName(QStringLiteral("Lst_Members"));
    // One selected row at a time: the handlers below work with the current row and rely on it.
    Lst_Members->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(Lst_Members, 1);

    // Shown instead of the list to a user in no team.
    Lay_Join = new QWidget(ClientArea());
    Lay_Join->setObjectName(QStringLiteral("Lay_Join"));
    auto *joinLayout = new QVBoxLayout(Lay_Join);
    joinLayout->setContentsMargins(0, 40, 0, 0);
    joinLayout->setSpacing(12);
    Lab_JoinPrompt = new QLabel(Lay_Join);
    Lab_JoinPrompt->setObjectName(QStringLiteral("Lab_JoinPrompt"));
    Lab_JoinPrompt->setWordWrap(true);
    joinLayout->addWidget(Lab_JoinPrompt);
    auto *joinRow = new QHBoxLayout;
    Edt_JoinCode = new QLineEdit(Lay_Join);
    Edt_JoinCode->setObjectName(QStringLiteral("Edt_JoinCode"));
    Edt_JoinCode->setMaxLength(1000);
    Btn_Join = new QPushButton(Lay_Join);
    Btn_Join->setObjectName(QStringLiteral("Btn_Join"));
    joinRow->addWidget(Edt_JoinCode, 1);
    joinRow->addWidget(Btn_Join);
    joinLayout->addLayout(joinRow);
    joinLayout->addStretch(1);
    // The list and the join panel share the same stretch, and only one of them is shown, so the
    // panel takes the list's place without moving the rest.
    layout->addWidget(Lay_Join, 1);
    Lay_Join->hide();

    auto *bottom = new QHBoxLayout;
    Lay_Edit = new QWidget(ClientArea());
    auto *editLayout = new QHBoxLayout(Lay_Edit);
    editLayout->setContentsMargins(0, 0, 0, 0);
    Btn_Remove = new QPushButton(Lay_Edit);
    Btn_Remove->setObjectName(QStringLiteral("Btn_Remove"));
    // Needs a selected row, and there is none yet.
    Btn_Remove->setEnabled(false);
    Btn_Invite = new QPushButton(Lay_Edit);
    Btn_Invite->setObjectName(QStringLiteral("Btn_Invite"));
    Btn_Invite->setEnabled(false);
    Btn_Refresh = new QPushButton(Lay_Edit);
    Btn_Refresh->setObjectName(QStringLiteral("Btn_Refresh"));
    editLayout->addWidget(Btn_Remove);
    editLayout->addWidget(Btn_Invite);
    editLayout->addWidget(Btn_Refresh);
    bottom->addWidget(Lay_Edit);
    bottom->addStretch(1);
    Btn_Close = new QPushButton(ClientArea());
    Btn_Close->setObjectName(QStringLiteral("Btn_Close"));
    bottom->addWidget(Btn_Close);
    layout->addLayout(bottom);

    // The overlay takes the mouse input of the whole list area while a
    // request runs; Close stays above it.
    Lay_Indicator = new QWidget(ClientArea());
    Lay_Indicator->setObjectName(QStringLiteral("Lay_Indicator"));
    AniIndicator_Progress = new TAniIndicator(Lay_Indicator);
    Lay_Indicator->hide();

    connect(Btn_Refresh, &QPushButton::clicked, this, [this] { Refresh(); });
    connect(Btn_Remove, &QPushButton::clicked, this, [this] {
        // The current row alone is not enough: after clearSelection Qt still has a current row,
        // and Delete must not act on a row that is not highlighted.
        if (TMemberListBoxItem *row = Row(Lst_Members->currentRow()); row && row->isSelected())
            FPresenter->MemberRemove(row->MemberInfo());
    });
    // The dialog fetches its own link when shown and is destroyed when exec returns.
    connect(Btn_Invite, &QPushButton::clicked, this, [this] {
        TFormInviteMember dialog(this);
        dialog.exec();
    });
    connect(Btn_Close, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(Btn_Join, &QPushButton::clicked, this, [this] { JoinClicked(); });
    connect(Edt_JoinCode, &QLineEdit::returnPressed, this, [this] { JoinClicked(); });
    connect(Btn_Help, &QPushButton::clicked, this, [this] { OpenHelp(); });
    Lab_EditCompanyInfo->OnClick = [this] { ShowCompanyInfo(); };
    Lab_GroupManager->OnClick = [this] { ShowGroupInfo(); };
    // InitGroupsList blocks this signal while it fills the box, so the handler answers to choices
    // made afterwards.
    connect(Cmb_Group, &QComboBox::currentIndexChanged, this, [this] { FilterByGroup(); });
    connect(Lst_Members, &QListWidget::itemSelectionChanged, this, [this] {
        // All rows are restyled, because the row losing the selection has to hide its boxes as
        // well.
        ApplyAllSelectionStyles();
        if (Row(Lst_Members->currentRow()))
            UpdateRemoveButton();
    });
    InitStringResource();

    // Created after the controls: Refresh below calls back into this window through ShowProgress,
    // which needs the overlay and Btn_Close.
    FPresenter = std::make_unique<TEnterpriseMemberManagerPresenter>(this);
    // Shows the actions by the role known now; InitMemberList applies it again when the list has
    // arrived.
    ApplyActionVisibility();
    Btn_Invite->setEnabled(TAccessManager::I().HaveTeamPermission(soMemberAdd));
    Lab_Company->setText(FPresenter->CompanyInfo().FName);
    Refresh();
}

TFrm_EnterpriseMemberManager::~TFrm_EnterpriseMemberManager()
{
    // The model goes first, dropping the answers still on their way.
    FPresenter.reset();
}

void TFrm_EnterpriseMemberManager::InitStringResource()
{
    // The base asks before the controls exist.
    if (!Btn_Close)
        return;
    SetTitle(MessageStrs[msgEnterpriseTeamManagementTitle]);
    Btn_Remove->setText(MessageStrs[msgDelete]);
    Btn_Invite->setText(MessageStrs[msgEnterpriseMemberInvite]);
    Btn_Refresh->setText(MessageStrs[msgRefresh]);
    Btn_Close->setText(MessageStrs[msgClose]);
    Btn_Help->setToolTip(MessageStrs[msgHelp]);
    Lab_EditCompanyInfo->setText(MessageStrs[msgEnterpriseCompanyInfoLink]);
    Lab_GroupManager->setText(MessageStrs[msgEnterpriseGroupManagement]);
    Lab_JoinPrompt->setText(MessageStrs[msgEnterpriseJoinTeamPrompt]);
    Edt_JoinCode->setPlaceholderText(MessageStrs[msgEnterpriseJoinTeamHint]);
    Btn_Join->setText(MessageStrs[msgEnterpriseJoinTeam]);
}

void TFrm_EnterpriseMemberManager::JoinClicked()
{
    // The code field also reports Return, so the panel is checked to be open before anything is
    // sent.
    if (IsJoinTeamShown())
        FPresenter->JoinTeam(Edt_JoinCode->text());
}

bool TFrm_EnterpriseMemberManager::IsJoinTeamShown() const
{
    return !Lay_Join->isHidden();
}

// Switches between the join panel and the member list. Closing the panel also undoes what
// SetViewEnable(false) hid.
void TFrm_EnterpriseMemberManager::ShowJoinTeam(bool AShow)
{
    if (AShow) {
        // The overlay of the failed list request is still up and would cover the code field.
        HideProgress();
        Lst_Members->hide();
        Lay_Join->show();
        Edt_JoinCode->setFocus();
        return;
    }
    Lay_Join->hide();
    Edt_JoinCode->clear();
    Lst_Members->show();
    // Must be cleared before ApplyActionVisibility below, which does nothing while the flag is
    // set.
    FViewDisabled = false;
    Lay_CompanyInfo->show();
    Lay_Action->show();
    Lab_Company->setText(FPresenter->CompanyInfo().FName);
    ApplyActionVisibility();
    // The start page shows the new team's name.
    if (OnCompanyInfoChange)
        OnCompanyInfoChange();
}

// Asks for members and groups separately. The answers may come in either order: the groups' answer
// resets the filter to all groups and redraws the rows from the model, so both orders end with the
// same list.
void TFrm_EnterpriseMemberManager::Refresh()
{
    FPresenter->GetEnterpriseMemberList();
    FPresenter->GroupGetList();
}

// Collects what the user's team role permits. Refresh is not set here and keeps the default given
// by TVisibility.
TFrm_EnterpriseMemberManager::TVisibility TFrm_EnterpriseMemberManager::ActionVisibility()
{
    TAccessManager &a = TAccessManager::I();
    TVisibility v;
    v.CompanyLink = a.HaveTeamPermission(soCompanyEditInfo);
    v.GroupLink = a.HaveTeamPermission(soGroupEditInfo);
    v.Invite = a.HaveTeamPermission(soMemberAdd);
    v.Remove = a.HaveTeamPermission(soMemberRemove);
    return v;
}

bool TFrm_EnterpriseMemberManager::RowHasRoleBox(TEnterpriseRole ARowRole)
{
    // The right depends on both sides: the signed-in user's role and the role of the member in the
    // row.
    return TAccessManager::I().HaveTeamPermisionToOther(ARowRole, soMemberSetAdmin);
}

bool TFrm_EnterpriseMemberManager::RowHasGroupBox(TEnterpriseRole ARowRole)
{
    return TAccessManager::I().HaveTeamPermisionToOther(ARowRole, soGroupEditInfo);
}

bool TFrm_EnterpriseMemberManager::RowRemovable(TEnterpriseRole ARowRole)
{
    // Checked per row, so Delete can be visible and still be disabled for a member the user may
    // not remove.
    return TAccessManager::I().HaveTeamPermisionToOther(ARowRole, soMemberRemove);
}

QList<TEnterpriseRole> TFrm_EnterpriseMemberManager::RoleBoxRoles()
{
    // Who may make admins is offered "Admin"; who may edit members the
    // member and guest roles.
    TAccessManager &a = TAccessManager::I();
    QList<TEnterpriseRole> roles;
    // Without the right to edit members the list is empty. With it alone the result is member and
    // guest; with the admin right as well it is admin, member, guest.
    if (!a.HaveTeamPermission(soMemberEditInfo))
        return roles;
    if (a.HaveTeamPermission(soMemberSetAdmin))
        roles << erAdmin;
    roles << erMember << erGuest;
    return roles;
}

void TFrm_EnterpriseMemberManager::ApplyActionVisibility()
{
    // After a failed list request the actions stay hidden, until ShowJoinTeam(false) clears the
    // flag.
    if (FViewDisabled)
        return;
    const TVisibility v = ActionVisibility();
    Lay_Group->show();
    Lab_EditCompanyInfo->setVisible(v.CompanyLink);
    Lab_GroupManager->setVisible(v.GroupLink);
    Btn_Invite->setVisible(v.Invite);
    // The loaded list may have changed the user's role since the window opened.
    Btn_Invite->setEnabled(v.Invite);
    Btn_Remove->setVisible(v.Remove);
    Btn_Refresh->setVisible(v.Refresh);
    // The whole strip goes when none of its buttons is shown.
    Lay_Edit->setVisible(v.Invite || v.Remove || v.Refresh);
}

TMemberListBoxItem *TFrm_EnterpriseMemberManager::Row(int AIndex) const
{
    // currentRow is -1 when there is no current row, and QListWidget::item gives null for an index
    // past the end, so both cases return null.
    QListWidgetItem *item = AIndex >= 0 ? Lst_Members->item(AIndex) : nullptr;
    // The item type is compared before the cast, since static_cast would not notice an item of
    // another class.
    return item && item->type() == TMemberListBoxItem::KItemType ? static_cast<TMemberListBoxItem *>(item) : nullptr;
}

TMemberManagerRowWidget *TFrm_EnterpriseMemberManager::RowWidget(int AIndex) const
{
    QListWidgetItem *item = AIndex >= 0 ? Lst_Members->item(AIndex) : nullptr;
    // An item without a widget, or with one of another class, also gives null.
    return item ? qobject_cast<TMemberManagerRowWidget *>(Lst_Members->itemWidget(item)) : nullptr;
}

bool TFrm_EnterpriseMemberManager::ProgressVisible() const
{
    return !Lay_Indicator->isHidden();
}

void TFrm_EnterpriseMemberManager::UpdateRemoveButton()
{
    const TMemberListBoxItem *row = Row(Lst_Members->currentRow());
    // All three conditions are needed: a row, its highlight and the right over that member's role.
    // Call this after each change to the rows, the selection or a member's role.
    Btn_Remove->setEnabled(row && row->isSelected() && RowRemovable(row->MemberInfo().FRole));
}

void TFrm_EnterpriseMemberManager::AddRow(const TEnterpriseMember &AMember)
{
    // Passing the list to the constructor appends the item, so it is already in the list when
    // setItemWidget needs it.
    auto *item = new TMemberListBoxItem(Lst_Members);
    item->SetItemType(itMember);
    item->SetMemberInfo(AMember);
    item->setSizeHint(QSize(0, 60));
    // The row widget draws the texts.
    item->setText(QString());
    auto *widget = new TMemberManagerRowWidget(Lst_Members);
    // Comes after SetMemberInfo, as the widget reads its texts and colour from the item.
    widget->ShowMember(*item);
    // The list takes over the widget, which needs no delete of its own.
    Lst_Members->setItemWidget(item, widget);
}

// Rebuilds the list with all members given, whatever the group filter says. Updates are switched
// off meanwhile, so the rows appear in one step.
void TFrm_EnterpriseMemberManager::InitMemberList(const QList<TEnterpriseMember> &AMembers)
{
    Lst_Members->setUpdatesEnabled(false);
    Lst_Members->clear();
    for (const TEnterpriseMember &m : AMembers)
        AddRow(m);
    Lst_Members->setUpdatesEnabled(true);
    // The new rows are unselected, so there is nothing to delete.
    Btn_Remove->setEnabled(false);
    ApplyActionVisibility();
}

void TFrm_EnterpriseMemberManager::InitGroupsList(const QList<TEnterpriseGroupInfo> &AGroups)
{
    {
        // Clearing and filling the box changes its index, and each change would redraw the member
        // list. The signals are blocked for this block, and the filter is applied once after it.
        const QSignalBlocker block(Cmb_Group);
        Cmb_Group->clear();
        // "All" is the entry with id 0, the value FilterByGroup takes as no filter.
        Cmb_Group->addItem(MessageStrs[msgEnterpriseGroupAll], qint64(0));
        for (const TEnterpriseGroupInfo &g : AGroups)
            Cmb_Group->addItem(g.FGroupName, g.FGroupID);
        Cmb_Group->setCurrentIndex(0);
    }
    FilterByGroup();
}

void TFrm_EnterpriseMemberManager::FilterByGroup()
{
    // An empty box has no data, which converts to 0 and so shows everyone. With id 5 chosen, only
    // members whose group id is 5 get a row.
    const qint64 id = Cmb_Group->currentData().toLongLong();
    Lst_Members->setUpdatesEnabled(false);
    Lst_Members->clear();
    // The rows come from the model and not from the list, so members hidden by the previous filter
    // can return.
    for (const TEnterpriseMember &m : FPresenter->MemberList())
        if (id == 0 || m.FGroupInfo.FGroupID == id)
            AddRow(m);
    Lst_Members->setUpdatesEnabled(true);
    Btn_Remove->setEnabled(false);
}

void TFrm_EnterpriseMemberManager::ApplyAllSelectionStyles()
{
    for (int i = 0; i < Lst_Members->count(); ++i)
        ApplySelectionStyle(i);
}

// Brings one row in line with its selection: the background, which parts are shown and what its
// boxes offer. It may run many times on the same row, so it starts by emptying the boxes and ends
// early for an unselected row.
void TFrm_EnterpriseMemberManager::ApplySelectionStyle(int ARow)
{
    TMemberListBoxItem *item = Row(ARow);
    TMemberManagerRowWidget *w = RowWidget(ARow);
    if (!item || !w)
        return;
    const TEnterpriseMember member = item->MemberInfo();
    const bool selected = item->isSelected();
    w->setStyleSheet(selected ? QStringLiteral("#listboxitementerprisemembermanager { background: #FDECEF; }")
                              : QString());
    w->SetStyleData(QStringLiteral("laygroup.visible"), selected && RowHasGroupBox(member.FRole));
    const bool roleBox = selected && RowHasRoleBox(member.FRole);
    w->SetStyleData(QStringLiteral("layoutrole.visible"), roleBox);
    // The role label and the role box stand for the same value, so exactly one of them is shown.
    w->SetStyleData(QStringLiteral("role.visible"), !roleBox);
    // Boxes are filled before their handlers are attached, so filling
    // never starts a request.
    QObject::disconnect(w->ComboGroup, nullptr, this, nullptr);
    // Without this, each new selection of the row would add one more handler, and a single choice
    // would send several requests.
    QObject::disconnect(w->ComboRole, nullptr, this, nullptr);
    w->ComboGroup->clear();
    w->ComboGroup->setProperty("tag", qint64(0));
    w->ComboRole->clear();
    w->ComboRole->setProperty("tag", -1);
    if (!selected)
        return;
    const qint64 groupTag = member.FGroupInfo.FGroupID;
    w->ComboGroup->setProperty("tag", groupTag);
    w->ComboGroup->addItem(MessageStrs[msgNone], qint64(0));
    for (const TEnterpriseGroupInfo &g : FPresenter->Groups())
        w->ComboGroup->addItem(g.FGroupName, g.FGroupID);
    // With groups 5 and 9 the entries are none, 5 and 9, so a member of group 9 gets index 2. For
    // a group that is not in the list findData gives -1, and the line below falls back to the
    // first entry.
    const int groupIndex = groupTag == 0 ? 0 : w->ComboGroup->findData(groupTag);
    w->ComboGroup->setCurrentIndex(groupIndex < 0 ? 0 : groupIndex);
    // activated is sent for a choice made by the user and not for setCurrentIndex, so setting the
    // box by code starts no request.
    connect(w->ComboGroup, &QComboBox::activated, this, [this, w](int AIndex) {
        // The row is looked up when the choice is made, so the request uses the member as it is
        // now. If the current row is no longer the one holding this box, the choice is ignored.
        TMemberListBoxItem *row = Row(Lst_Members->currentRow());
        if (!row || RowWidget(Lst_Members->currentRow()) != w)
            return;
        FPresenter->GroupSetMember(row->MemberInfo(),
                                   {w->ComboGroup->itemData(AIndex).toLongLong(), w->ComboGroup->itemText(AIndex)});
    });
    w->ComboRole->setProperty("tag", int(member.FRole));
    for (TEnterpriseRole r : RoleBoxRoles())
        w->ComboRole->addItem(UBrimEnterpriseType::EnterpriseRoleDisplayText(r), int(r));
    const int roleIndex = w->ComboRole->findData(int(member.FRole));
    // The role may not be among those offered. The first entry is then shown, which sends nothing
    // until the user chooses.
    w->ComboRole->setCurrentIndex(roleIndex < 0 ? 0 : roleIndex);
    connect(w->ComboRole, &QComboBox::activated, this, [this, w](int AIndex) {
        TMemberListBoxItem *row = Row(Lst_Members->currentRow());
        if (!row || RowWidget(Lst_Members->currentRow()) != w)
            return;
        const auto role = TEnterpriseRole(w->ComboRole->itemData(AIndex).toInt());
        // Choosing the role the member already has also sends activated, and is dropped here: a
        // member set to member again causes no request.
        if (role != row->MemberInfo().FRole)
            FPresenter->SetMemberRole(row->MemberInfo(), role);
    });
}

void TFrm_EnterpriseMemberManager::AddMember(const TEnterpriseMember &AMember)
{
    AddRow(AMember);
    // A new row can move the current row, so the button is checked again.
    UpdateRemoveButton();
}

void TFrm_EnterpriseMemberManager::RemoveMember(const TEnterpriseMember &AMember)
{
    for (int i = 0; i < Lst_Members->count(); ++i)
        if (Row(i) && Row(i)->MemberInfo().FID == AMember.FID) {
            // takeItem hands the item over to the caller, who has to delete it. The loop stops
            // here, as the indexes have shifted.
            delete Lst_Members->takeItem(i);
            break;
        }
    // Qt may pass the selection on to a neighbour. Clearing it keeps a second press of Delete from
    // removing someone else.
    Lst_Members->clearSelection();
    UpdateRemoveButton();
}

// Redraws the rows of one member after a change, and drops them if the member no longer belongs to
// the group being shown. With the filter on group 5, a member moved to group 7 leaves the list;
// with "All" the row stays.
void TFrm_EnterpriseMemberManager::SetMemberInfo(const TEnterpriseMember &AMember)
{
    const bool filtered = Cmb_Group->currentIndex() > 0;
    const qint64 filterId = Cmb_Group->currentData().toLongLong();
    bool left = false;
    // Runs from the end, so taking out a row does not shift those still to be checked.
    for (int i = Lst_Members->count() - 1; i >= 0; --i) {
        TMemberListBoxItem *row = Row(i);
        if (!row || row->MemberInfo().FID != AMember.FID)
            continue;
        row->SetMemberInfo(AMember);
        row->setText(QString());
        if (TMemberManagerRowWidget *w = RowWidget(i))
            w->ShowMember(*row);
        if (filtered && filterId != AMember.FGroupInfo.FGroupID) {
            delete Lst_Members->takeItem(i);
            left = true;
        }
    }
    // A row that left the filter takes the selection with it: the list
    // must not pass it on to a neighbour, which Delete would then remove.
    if (left)
        Lst_Members->clearSelection();
    // The change may have altered the member's role, and with it the right to delete.
    UpdateRemoveButton();
}

void TFrm_EnterpriseMemberManager::SetCompanyInfo(const TEnterpriseCompanyInfo &AInfo)
{
    Lab_Company->setText(AInfo.FName);
    if (OnCompanyInfoChange)
        OnCompanyInfoChange();
}

void TFrm_EnterpriseMemberManager::ToastHint(const QString &AText)
{
    ShowMemberToast(AText);
}

void TFrm_EnterpriseMemberManager::ShowProgress()
{
    // The strip left free at the bottom is the height of Close plus 20, which is more than the
    // layout's bottom margin of 14. With a client area 600 high and a button 30 high, the overlay
    // is 550 high.
    Lay_Indicator->setGeometry(ClientArea()->rect().adjusted(0, 0, 0, -(Btn_Close->height() + 20)));
    AniIndicator_Progress->move((Lay_Indicator->width() - AniIndicator_Progress->width()) / 2,
                                (Lay_Indicator->height() - AniIndicator_Progress->height()) / 2);
    // Raised each time, as the join panel or the list may have been shown since.
    Lay_Indicator->raise();
    Lay_Indicator->show();
    AniIndicator_Progress->show();
    AniIndicator_Progress->SetEnabled(true);
}

void TFrm_EnterpriseMemberManager::HideProgress()
{
    Lay_Indicator->hide();
    AniIndicator_Progress->SetEnabled(false);
}

void TFrm_EnterpriseMemberManager::resizeEvent(QResizeEvent *AEvent)
{
    TFrm_Dialog::resizeEvent(AEvent);
    // The overlay belongs to no layout, so a new window size reaches it only by placing it again.
    if (ProgressVisible())
        ShowProgress();
}

// The member passed in is not used: the selected row still holds its old record, and styling it
// again refills both boxes from that.
void TFrm_EnterpriseMemberManager::RestoreSelectedItem(const TEnterpriseMember &)
{
    const int row = Lst_Members->currentRow();
    if (Row(row) && Row(row)->isSelected())
        ApplySelectionStyle(row);
}

void TFrm_EnterpriseMemberManager::SetViewEnable(bool AEnable)
{
    // Only disabling does something here. The way back is ShowJoinTeam(false), which clears the
    // flag and shows the parts again.
    if (AEnable)
        return;
    FViewDisabled = true;
    Lay_CompanyInfo->hide();
    Lay_Edit->hide();
    Lay_Action->hide();
    Lay_Group->hide();
}

void TFrm_EnterpriseMemberManager::ShowCompanyInfo()
{
    TFrm_EnterpriseCompanyInfoDlg dialog(this);
    dialog.SetInfo(FPresenter->CompanyInfo());
    // The dialog works on its own copy, so leaving it with Cancel changes nothing. The label
    // follows once the service has accepted the new record.
    if (dialog.exec() == mrOk)
        FPresenter->CompanyEditInfo(dialog.Info());
}

void TFrm_EnterpriseMemberManager::ShowGroupInfo()
{
    TFrm_EnterpriseGroupInfoDlg dialog(this);
    // Runs while the group dialog is still open, after an addition as well as a deletion, so the
    // filter and the members' groups behind it are loaded again.
    dialog.OnGroupRemove = [this] { Refresh(); };
    dialog.exec();
}

void TFrm_EnterpriseMemberManager::OpenHelp()
{
    // The address carries the login token: it goes to the desktop's web
    // opener only, never to a log.
    const QString address = UEnterpriseUtils::SignedInWebPage(TURLHelper::EnterpriseURL().TeamManagerHelper());
    // No address means there is no page to open, and the click has no effect.
    if (address.isEmpty())
        return;
    // A hook, when set, receives the address in place of the desktop's opener.
    if (OpenHelpHook)
        OpenHelpHook(address);
    else
        brim::platform::OpenExternal(address);
}
