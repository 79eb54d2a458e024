#include "libraries/userlibs/FormEnterpriseLibShareDlg.h"

#include "libraries/userlibs/UBrimUserLibAsset.h"
#include "libs/vxlib/TalvikValidate.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "pcommon/access/UBrimEnterpriseNetManager.h"
#include "pcommon/language/UMessageID.h"
#include "team/data/UEnterpriseUtils.h"
#include "team/members/UEnterpriseMemberDialogs.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// ---------------------------------------------------------------- model

TEnterpriseLibShareModel::TEnterpriseLibShareModel(QObject *AParent) : QObject(AParent) {}

QString TEnterpriseLibShareModel::LibID() const
{
    return FUserLib ? FUserLib->Info().LibID : QString();
}

void TEnterpriseLibShareModel::RequestMemberList(TMembersProc ASuccess, TTextProc AFail)
{
    TBrimEnterpriseNetManager::I().GetLibShareMemberList(this, LibID(), std::move(ASuccess), std::move(AFail));
}

void TEnterpriseLibShareModel::RequestAddMember(const QList<TEnterpriseMember> &AMembers, TTextProc ASuccess,
                                                TTextProc AFail)
{
    TBrimEnterpriseNetManager::I().LibAddMember(this, LibID(), AMembers, std::move(ASuccess), std::move(AFail));
}

void TEnterpriseLibShareModel::RequestAddMemberByEmail(const QString &AEmail, TTextProc ASuccess, TTextProc AFail)
{
    // Only an e-mail address goes out.
    if (!IsEmail(AEmail)) {
        if (AFail)
            AFail(MessageStrs[msgEnterpriseProjectContributorsInputUserEmailErrorHint]);
        return;
    }
    TBrimEnterpriseNetManager::I().LibAddMemberByEmail(this, LibID(), AEmail, std::move(ASuccess), std::move(AFail));
}

void TEnterpriseLibShareModel::RequestRemoveMember(const QList<TEnterpriseMember> &AMembers, TTextProc ASuccess,
                                                   TTextProc AFail)
{
    TBrimEnterpriseNetManager::I().LibRemoveMember(this, LibID(), AMembers, std::move(ASuccess), std::move(AFail));
}

// ---------------------------------------------------------------- presenter

TEnterpriseLibSharePresenter::TEnterpriseLibSharePresenter(IEnterpriseLibShareView *AView)
    : FView(AView), FModel(std::make_unique<TEnterpriseLibShareModel>())
{
}

namespace {
// A failure without a text still ends the busy state with something to read.
QString LibShareFailText(const QString &AText)
{
    return AText.isEmpty() ? MessageStrs[msgEnterpriseLibShareFailedHint] : AText;
}
} // namespace

void TEnterpriseLibSharePresenter::GetMemberList()
{
    FModel->RequestMemberList(
        [this](const QList<TEnterpriseMember> &AMembers) {
            FModel->RefreshMemberList(AMembers);
            FView->InitMemberList(AMembers);
        },
        [this](const QString &AText) { FView->ToastHint(LibShareFailText(AText)); });
}

void TEnterpriseLibSharePresenter::MemberAdd(const QList<TEnterpriseMember> &AMembers)
{
    FModel->RequestAddMember(
        AMembers,
        [this, AMembers](const QString &AText) {
            FView->ToastHint(AText);
            FModel->AddMember(AMembers);
            FView->AddMember(AMembers);
        },
        [this](const QString &AText) { FView->ToastHint(LibShareFailText(AText)); });
}

void TEnterpriseLibSharePresenter::MemberAddByEmail(const QString &AEmail)
{
    FModel->RequestAddMemberByEmail(
        AEmail, [this](const QString &) { GetMemberList(); },
        [this](const QString &AText) { FView->ToastHint(LibShareFailText(AText)); });
}

void TEnterpriseLibSharePresenter::MemberRemove(const QList<TEnterpriseMember> &AMembers)
{
    FModel->RequestRemoveMember(
        AMembers,
        [this, AMembers](const QString &AText) {
            FView->ToastHint(AText);
            FModel->RemoveMember(AMembers);
            FView->RemoveMember(AMembers);
        },
        [this](const QString &AText) { FView->ToastHint(LibShareFailText(AText)); });
}

// ---------------------------------------------------------------- dialog

TFrm_EnterpriseLibShareDlg::TFrm_EnterpriseLibShareDlg(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("Frm_EnterpriseLibShareDlg"));
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes{TDialogShortKeyType::StEscape}, false);
    SetFormSize(520, 560);
    auto *outer = new QVBoxLayout(ClientArea());
    outer->setContentsMargins(0, 0, 0, 0);
    Lay_Background = new QWidget(ClientArea());
    outer->addWidget(Lay_Background);
    auto *layout = new QVBoxLayout(Lay_Background);
    layout->setContentsMargins(20, 10, 20, 14);

    auto *input = new QHBoxLayout;
    Edt_UserEmail = new QLineEdit(Lay_Background);
    Edt_UserEmail->setObjectName(QStringLiteral("Edt_UserEmail"));
    Edt_UserEmail->setMinimumHeight(30);
    Edt_UserEmail->installEventFilter(this);
    Lab_Prompt = new QLabel(Edt_UserEmail);
    Lab_Prompt->setObjectName(QStringLiteral("Lab_Prompt"));
    Lab_Prompt->setStyleSheet(QStringLiteral("color: #999999;"));
    Lab_Prompt->setAttribute(Qt::WA_TransparentForMouseEvents);
    Lab_Prompt->move(6, 6);
    input->addWidget(Edt_UserEmail, 1);
    const QString red = QStringLiteral("QPushButton { background: #FE4066; color: white; border: none; padding: 0 12px; }"
                                       "QPushButton:disabled { background: #F4A9B8; }");
    Btn_Add = new QPushButton(Lay_Background);
    Btn_Add->setObjectName(QStringLiteral("Btn_Add"));
    Btn_Add->setText(QStringLiteral("+"));
    Btn_Add->setStyleSheet(red);
    Btn_Add->setFixedHeight(30);
    input->addWidget(Btn_Add);
    Btn_RecentAdd = new QPushButton(Lay_Background);
    Btn_RecentAdd->setObjectName(QStringLiteral("Btn_RecentAdd"));
    Btn_RecentAdd->setStyleSheet(red);
    Btn_RecentAdd->setFixedHeight(30);
    input->addWidget(Btn_RecentAdd);
    layout->addLayout(input);

    Lab_Name = new QLabel(Lay_Background);
    Lab_Name->setObjectName(QStringLiteral("Lab_Name"));
    QFont f = Lab_Name->font();
    f.setPixelSize(16);
    Lab_Name->setFont(f);
    Lab_ShareCount = new QLabel(Lay_Background);
    Lab_ShareCount->setObjectName(QStringLiteral("Lab_ShareCount"));
    Lab_ShareCount->setStyleSheet(QStringLiteral("color: grey;"));
    layout->addWidget(Lab_Name);
    layout->addWidget(Lab_ShareCount);

    auto *rect = new QWidget(Lay_Background);
    rect->setObjectName(QStringLiteral("Rect_List"));
    rect->setAttribute(Qt::WA_StyledBackground);
    rect->setStyleSheet(QStringLiteral("#Rect_List { background: white; border: 1px solid #999999; }"));
    auto *listLayout = new QVBoxLayout(rect);
    listLayout->setContentsMargins(1, 1, 1, 1);
    Lst_User = new QListWidget(rect);
    Lst_User->setObjectName(QStringLiteral("Lst_User"));
    Lst_User->setFrameShape(QFrame::NoFrame);
    Lst_User->setFocusPolicy(Qt::NoFocus);
    Lst_User->setSelectionMode(QAbstractItemView::SingleSelection);
    listLayout->addWidget(Lst_User);
    Lab_NoMember = new QLabel(Lst_User->viewport());
    Lab_NoMember->setObjectName(QStringLiteral("Lab_NoMember"));
    Lab_NoMember->setAlignment(Qt::AlignCenter);
    Lab_NoMember->hide();
    layout->addWidget(rect, 1);

    auto *edit = new QHBoxLayout;
    edit->addStretch(1);
    Btn_Remove = new QPushButton(Lay_Background);
    Btn_Remove->setObjectName(QStringLiteral("Btn_Remove"));
    Btn_Remove->setEnabled(false);
    edit->addWidget(Btn_Remove);
    layout->addLayout(edit);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    Btn_Close = new QPushButton(Lay_Background);
    Btn_Close->setObjectName(QStringLiteral("Btn_Close"));
    Btn_Close->setFixedSize(86, 30);
    bottom->addWidget(Btn_Close);
    layout->addLayout(bottom);

    AniIndicator_Progress = new TAniIndicator(ClientArea());
    AniIndicator_Progress->hide();

    connect(Btn_Close, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(Btn_Add, &QPushButton::clicked, this, [this] { Btn_AddClick(); });
    connect(Btn_RecentAdd, &QPushButton::clicked, this, [this] { Btn_RecentAddClick(); });
    connect(Btn_Remove, &QPushButton::clicked, this, [this] { Btn_RemoveClick(); });
    connect(Lst_User, &QListWidget::itemClicked, this, [this](QListWidgetItem *AItem) { Lst_UserItemClick(AItem); });
    connect(Edt_UserEmail, &QLineEdit::textChanged, this,
            [this](const QString &AText) { Lab_Prompt->setVisible(AText.trimmed().isEmpty()); });

    FPresenter = std::make_unique<TEnterpriseLibSharePresenter>(this);
    InitStringResource();
}

TFrm_EnterpriseLibShareDlg::~TFrm_EnterpriseLibShareDlg()
{
    // The model's requests go first, so no answer reaches a half-gone view.
    FPresenter.reset();
}

void TFrm_EnterpriseLibShareDlg::InitStringResource()
{
    SetTitle(MessageStrs[msgUserLibShare]);
    if (!Btn_Close)
        return;
    Btn_Remove->setText(MessageStrs[msgDelete]);
    Btn_Close->setText(MessageStrs[msgClose]);
    Lab_NoMember->setText(MessageStrs[msgEnterpriseLibShareNoMemberHint]);
    Lab_Prompt->setText(MessageStrs[msgEnterpriseProjectContributorsInputUserEmailPrompt]);
    Lab_Prompt->adjustSize();
    Btn_Add->setToolTip(MessageStrs[msgAdd]);
    Btn_RecentAdd->setText(MessageStrs[msgEnterpriseProjectAddTeamMember]);
    Btn_RecentAdd->setToolTip(MessageStrs[msgEnterpriseProjectAddTeamMember]);
    UpdateShareCount();
}

bool TFrm_EnterpriseLibShareDlg::IsBusy() const
{
    return FBusy;
}

void TFrm_EnterpriseLibShareDlg::SetUserLib(TBrimUserLibAsset *ALib)
{
    FPresenter->SetUserLib(ALib);
    Lab_Name->setText(ALib ? ALib->Info().Name : QString());
    ShowProgress(true);
    FPresenter->GetMemberList();
}

bool TFrm_EnterpriseLibShareDlg::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if (AObject == Edt_UserEmail && AEvent->type() == QEvent::KeyRelease) {
        const auto *key = static_cast<QKeyEvent *>(AEvent);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Btn_AddClick();
            return true;
        }
    }
    // Return must not close the dialog while the address is typed.
    if (AObject == Edt_UserEmail && AEvent->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(AEvent);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            return true;
    }
    return TFrm_Dialog::eventFilter(AObject, AEvent);
}

void TFrm_EnterpriseLibShareDlg::ShowProgress(bool AOn)
{
    FBusy = AOn;
    AniIndicator_Progress->setVisible(AOn);
    AniIndicator_Progress->SetEnabled(AOn);
    if (AOn) {
        AniIndicator_Progress->move(width() / 2 - 16, height() / 2 - 16);
        AniIndicator_Progress->raise();
    }
    Lay_Background->setEnabled(!AOn);
}

void TFrm_EnterpriseLibShareDlg::UpdateShareCount()
{
    const int n = FPresenter ? FPresenter->ShareMemberCount() : 0;
    TBrimUserLibAsset *lib = FPresenter ? FPresenter->UserLib() : nullptr;
    // The row shows the new count once the dialog closes.
    if (lib && FLoaded && lib->Info().ShareCount != n) {
        if (lib->Group())
            lib->Group()->AfterGetShareUsersComplete(lib->Info().ID, n);
        lib->Info().ShareCount = n;
    }
    Lab_ShareCount->setText(QString(MessageStrs[msgUserLibShareCount]).replace(QStringLiteral("%d"), QString::number(n)));
    Lab_NoMember->setGeometry(Lst_User->viewport()->rect());
    Lab_NoMember->setVisible(n == 0);
}

void TFrm_EnterpriseLibShareDlg::AddMemberItem(const TEnterpriseMember &AMember)
{
    auto *item = new TMemberListBoxItem(Lst_User);
    item->SetItemType(itContributor);
    item->SetMemberInfo(AMember);
    item->setText(AMember.FName.isEmpty() ? AMember.FEmail : QStringLiteral("%1  <%2>").arg(AMember.FName, AMember.FEmail));
    item->setSizeHint(QSize(0, 60));
    item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
}

void TFrm_EnterpriseLibShareDlg::RemoveMemberItem(const TEnterpriseMember &AMember)
{
    for (int i = Lst_User->count() - 1; i >= 0; --i) {
        auto *item = static_cast<TMemberListBoxItem *>(Lst_User->item(i));
        if (item->MemberInfo().FID == AMember.FID) {
            delete Lst_User->takeItem(i);
            return;
        }
    }
}

void TFrm_EnterpriseLibShareDlg::InitMemberList(const QList<TEnterpriseMember> &AMembers)
{
    Lst_User->setUpdatesEnabled(false);
    Lst_User->clear();
    for (const TEnterpriseMember &m : AMembers)
        AddMemberItem(m);
    Lst_User->setUpdatesEnabled(true);
    Btn_Remove->setEnabled(false);
    FLoaded = true;
    UpdateShareCount();
    ShowProgress(false);
}

void TFrm_EnterpriseLibShareDlg::AddMember(const QList<TEnterpriseMember> &AMembers)
{
    Lst_User->setUpdatesEnabled(false);
    // One row per member, also when a member was shared with before.
    for (const TEnterpriseMember &m : AMembers)
        RemoveMemberItem(m);
    for (const TEnterpriseMember &m : AMembers)
        AddMemberItem(m);
    Lst_User->setUpdatesEnabled(true);
    UpdateShareCount();
}

void TFrm_EnterpriseLibShareDlg::RemoveMember(const QList<TEnterpriseMember> &AMembers)
{
    Lst_User->setUpdatesEnabled(false);
    for (const TEnterpriseMember &m : AMembers)
        RemoveMemberItem(m);
    Lst_User->setUpdatesEnabled(true);
    Btn_Remove->setEnabled(false);
    UpdateShareCount();
}

void TFrm_EnterpriseLibShareDlg::ToastHint(const QString &AText)
{
    FLastToast = AText;
    ShowProgress(false);
    UEnterpriseUtils::ShowToast(AText);
}

void TFrm_EnterpriseLibShareDlg::Lst_UserItemClick(QListWidgetItem *AItem)
{
    if (!AItem)
        return;
    // "check.ischecked" of the row follows its ticked state.
    AItem->setCheckState(AItem->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    bool any = false;
    for (int i = 0; i < Lst_User->count(); ++i)
        any = any || Lst_User->item(i)->checkState() == Qt::Checked;
    Btn_Remove->setEnabled(any);
}

void TFrm_EnterpriseLibShareDlg::Btn_AddClick()
{
    const QString email = Edt_UserEmail->text().trimmed();
    if (!IsEmail(email)) {
        FLastToast = MessageStrs[msgEnterpriseProjectContributorsInputUserEmailErrorHint];
        UEnterpriseUtils::ShowToast(FLastToast);
        return;
    }
    ShowProgress(true);
    FPresenter->MemberAddByEmail(email);
}

void TFrm_EnterpriseLibShareDlg::ShowAddMember(const QList<TEnterpriseMember> &AMembers)
{
    auto *picker = new TFrm_EnterpriseSelectMemberDlg(this);
    TSelectMemberDlgInfo info;
    info.FTitle = MessageStrs[msgEnterpriseLibAddTitle];
    info.FOKText = MessageStrs[msgOK];
    info.FCancelText = MessageStrs[msgCancel];
    info.FIsContainSelf = false;
    info.FAddMembers = AMembers;
    picker->InitDlgInfo(info);
    const bool ok = picker->exec() == mrOk;
    const QList<TEnterpriseMember> picked = ok ? picker->SelectMembers() : QList<TEnterpriseMember>();
    delete picker;
    if (picked.isEmpty())
        return;
    ShowProgress(true);
    FPresenter->MemberAdd(picked);
}

void TFrm_EnterpriseLibShareDlg::Btn_RecentAddClick()
{
    ShowAddMember(FPresenter->SharedMembers());
}

void TFrm_EnterpriseLibShareDlg::Btn_RemoveClick()
{
    if (!Lst_User->currentItem() && Lst_User->count() == 0)
        return;
    const QList<TEnterpriseMember> ticked = UBrimEnterpriseType::GetCheckedMembers(Lst_User);
    if (ticked.isEmpty())
        return;
    ShowProgress(true);
    FPresenter->MemberRemove(ticked);
}
