#include "libraries/styles/UEnterpriseStyleShareDlg.h"

#include "libraries/styles/UComStyleLibrarySyncManager.h"
#include "libraries/styles/UComStyleLibrarysManager.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "pcommon/language/UMessageID.h"
#include "team/data/UEnterpriseUtils.h"
#include "team/members/UEnterpriseMemberDialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

std::function<TComStyleLibraryCloudManager *()> TComStyleLibraryShareModel::CloudProc = [] {
    return TComStyleLibraryManager::I().CloudManager();
};

TComStyleLibraryShareModel::TComStyleLibraryShareModel(QObject *AParent) : QObject(AParent) {}

TComStyleLibraryCloudManager *TComStyleLibraryShareModel::Cloud(const TTextProc &AFail) const
{
    TComStyleLibraryCloudManager *cloud = CloudProc ? CloudProc() : nullptr;
    if (!cloud && AFail)
        AFail(MessageStrs[msgUserLibSyncFailedHint]);
    return cloud;
}

void TComStyleLibraryShareModel::RequestSharedMembers(TMembersProc ASuccess, TTextProc AFail)
{
    if (TComStyleLibraryCloudManager *cloud = Cloud(AFail))
        cloud->GetShareMembers(this, &FLib, std::move(ASuccess), std::move(AFail));
}

void TComStyleLibraryShareModel::RequestAddMembers(const QList<TEnterpriseMember> &AMembers, TTextProc ASuccess,
                                                   TTextProc AFail)
{
    if (TComStyleLibraryCloudManager *cloud = Cloud(AFail))
        cloud->ShareToMembers(this, &FLib, AMembers, std::move(ASuccess), std::move(AFail));
}

void TComStyleLibraryShareModel::RequestRemoveMember(const QList<TEnterpriseMember> &AMembers, TTextProc ASuccess,
                                                     TTextProc AFail)
{
    if (TComStyleLibraryCloudManager *cloud = Cloud(AFail))
        cloud->RemoveShareMembers(this, &FLib, AMembers, std::move(ASuccess), std::move(AFail));
}

TComStyleLibrarySharePresenter::TComStyleLibrarySharePresenter(IComStyleLibraryShareView *AView)
    : FView(AView), FModel(std::make_unique<TComStyleLibraryShareModel>())
{
}

namespace {
// A failure without a text still ends the busy state with something to read.
QString StyleShareFailText(const QString &AText)
{
    return AText.isEmpty() ? MessageStrs[msgUserLibSyncFailedHint] : AText;
}
} // namespace

void TComStyleLibrarySharePresenter::GetMembers()
{
    FModel->RequestSharedMembers(
        [this](const QList<TEnterpriseMember> &AMembers) {
            FModel->RefreshMemberList(AMembers);
            FView->RefreshMembers(AMembers);
        },
        [this](const QString &AText) { FView->ToastHint(StyleShareFailText(AText)); });
}

void TComStyleLibrarySharePresenter::AddMembers(const QList<TEnterpriseMember> &AMembers)
{
    FModel->RequestAddMembers(
        AMembers,
        [this, AMembers](const QString &AText) {
            FView->ToastHint(AText);
            FModel->AddMember(AMembers);
            FView->AddMember(AMembers);
        },
        [this](const QString &AText) { FView->ToastHint(StyleShareFailText(AText)); });
}

void TComStyleLibrarySharePresenter::RemoveMembers(const QList<TEnterpriseMember> &AMembers)
{
    FModel->RequestRemoveMember(
        AMembers,
        [this, AMembers](const QString &AText) {
            FView->ToastHint(AText);
            FModel->RemoveMember(AMembers);
            FView->RemoveMember(AMembers);
        },
        [this](const QString &AText) { FView->ToastHint(StyleShareFailText(AText)); });
}

TFrm_EnterpriseStyleShareDlg::TFrm_EnterpriseStyleShareDlg(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("Frm_EnterpriseStyleShareDlg"));
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes{TDialogShortKeyType::StEscape}, false);
    SetFormSize(520, 560);
    auto *outer = new QVBoxLayout(ClientArea());
    outer->setContentsMargins(0, 0, 0, 0);
    Lay_Background = new QWidget(ClientArea());
    outer->addWidget(Lay_Background);
    auto *layout = new QVBoxLayout(Lay_Background);
    layout->setContentsMargins(20, 10, 20, 14);

    auto *top = new QVBoxLayout;
    Lab_Name = new QLabel(Lay_Background);
    Lab_Name->setObjectName(QStringLiteral("Lab_Name"));
    QFont f = Lab_Name->font();
    f.setPixelSize(16);
    Lab_Name->setFont(f);
    Lab_ShareCount = new QLabel(Lay_Background);
    Lab_ShareCount->setObjectName(QStringLiteral("Lab_ShareCount"));
    Lab_ShareCount->setStyleSheet(QStringLiteral("color: grey;"));
    top->addWidget(Lab_Name);
    top->addWidget(Lab_ShareCount);
    layout->addLayout(top);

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
    Btn_Add = new QPushButton(Lay_Background);
    Btn_Add->setObjectName(QStringLiteral("Btn_Add"));
    Btn_Add->setEnabled(false);
    edit->addWidget(Btn_Remove);
    edit->addWidget(Btn_Add);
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
    connect(Btn_Add, &QPushButton::clicked, this, [this] { Btn_RecentAddClick(); });
    connect(Btn_Remove, &QPushButton::clicked, this, [this] { Btn_RemoveClick(); });
    connect(Lst_User, &QListWidget::itemClicked, this, [this](QListWidgetItem *AItem) { Lst_UserItemClick(AItem); });

    FPresenter = std::make_unique<TComStyleLibrarySharePresenter>(this);
    InitStringResource();
}

TFrm_EnterpriseStyleShareDlg::~TFrm_EnterpriseStyleShareDlg()
{
    // The model's requests go first, so no answer reaches a half-gone view.
    FPresenter.reset();
}

void TFrm_EnterpriseStyleShareDlg::InitStringResource()
{
    SetTitle(MessageStrs[msgComStyleLibraryShareTile]);
    if (!Btn_Close)
        return;
    Btn_Close->setText(MessageStrs[msgClose]);
    Btn_Add->setText(MessageStrs[msgAdd]);
    Btn_Remove->setText(MessageStrs[msgRemove]);
    Lab_NoMember->setText(MessageStrs[msgEnterpriseLibShareNoMemberHint]);
    UpdateShareCount();
    Lab_NoMember->hide();
}

void TFrm_EnterpriseStyleShareDlg::ShowProgress(bool AOn)
{
    AniIndicator_Progress->setVisible(AOn);
    AniIndicator_Progress->SetEnabled(AOn);
    if (AOn) {
        AniIndicator_Progress->move(width() / 2 - 16, height() / 2 - 16);
        AniIndicator_Progress->raise();
    }
    Lay_Background->setEnabled(!AOn);
}

void TFrm_EnterpriseStyleShareDlg::UpdateShareCount()
{
    const int n = FPresenter ? FPresenter->ShareMemberCount() : 0;
    Lab_ShareCount->setText(QString(MessageStrs[msgUserLibShareCount]).replace(QStringLiteral("%d"), QString::number(n)));
    Lab_NoMember->setGeometry(Lst_User->viewport()->rect());
    Lab_NoMember->setVisible(n == 0);
}

void TFrm_EnterpriseStyleShareDlg::AddMemberItem(const TEnterpriseMember &AMember)
{
    auto *item = new TMemberListBoxItem(Lst_User);
    item->SetItemType(itContributor);
    item->SetMemberInfo(AMember);
    item->setText(QStringLiteral("%1  <%2>").arg(AMember.FName, AMember.FEmail));
    item->setSizeHint(QSize(0, 60));
    item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
}

void TFrm_EnterpriseStyleShareDlg::RemoveMemberItem(const TEnterpriseMember &AMember)
{
    for (int i = Lst_User->count() - 1; i >= 0; --i) {
        auto *item = static_cast<TMemberListBoxItem *>(Lst_User->item(i));
        if (item->MemberInfo().FID == AMember.FID) {
            delete Lst_User->takeItem(i);
            return;
        }
    }
}

void TFrm_EnterpriseStyleShareDlg::RefreshMembers(const QList<TEnterpriseMember> &AMembers)
{
    Lst_User->setUpdatesEnabled(false);
    Lst_User->clear();
    for (const TEnterpriseMember &m : AMembers)
        AddMemberItem(m);
    Lst_User->setUpdatesEnabled(true);
    UpdateShareCount();
    ShowProgress(false);
    FLoaded = true;
    Btn_Add->setEnabled(true);
}

void TFrm_EnterpriseStyleShareDlg::AddMember(const QList<TEnterpriseMember> &AMembers)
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

void TFrm_EnterpriseStyleShareDlg::RemoveMember(const QList<TEnterpriseMember> &AMembers)
{
    Lst_User->setUpdatesEnabled(false);
    for (const TEnterpriseMember &m : AMembers)
        RemoveMemberItem(m);
    Lst_User->setUpdatesEnabled(true);
    bool any = false;
    for (int i = 0; i < Lst_User->count(); ++i)
        any = any || Lst_User->item(i)->checkState() == Qt::Checked;
    Btn_Remove->setEnabled(any);
    UpdateShareCount();
}

void TFrm_EnterpriseStyleShareDlg::SetLibInfo(const TLibraryRec &ALib)
{
    FPresenter->SetLib(ALib);
    Lab_Name->setText(ALib.Name);
    ShowProgress(true);
    FPresenter->GetMembers();
}

void TFrm_EnterpriseStyleShareDlg::ToastHint(const QString &AText)
{
    FLastToast = AText;
    UEnterpriseUtils::ShowToast(AText);
    ShowProgress(false);
}

void TFrm_EnterpriseStyleShareDlg::Lst_UserItemClick(QListWidgetItem *AItem)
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

void TFrm_EnterpriseStyleShareDlg::Btn_RecentAddClick()
{
    auto *picker = new TFrm_EnterpriseSelectMemberDlg(this);
    TSelectMemberDlgInfo info;
    info.FTitle = MessageStrs[msgEnterpriseProjectContributorsAdd];
    info.FOKText = MessageStrs[msgOK];
    info.FCancelText = MessageStrs[msgCancel];
    info.FIsContainSelf = false;
    info.FAddMembers = FPresenter->SharedMembers();
    picker->InitDlgInfo(info);
    const bool ok = picker->exec() == mrOk;
    const QList<TEnterpriseMember> picked = ok ? picker->SelectMembers() : QList<TEnterpriseMember>();
    delete picker;
    if (picked.isEmpty())
        return;
    ShowProgress(true);
    FPresenter->AddMembers(picked);
}

void TFrm_EnterpriseStyleShareDlg::Btn_RemoveClick()
{
    const QList<TEnterpriseMember> ticked = UBrimEnterpriseType::GetCheckedMembers(Lst_User);
    if (ticked.isEmpty())
        return;
    ShowProgress(true);
    FPresenter->RemoveMembers(ticked);
}
