/*
 * Connects the sharing dialog to the cloud manager in three layers: the dialog calls the
 * presenter, the presenter sends each request through the model, and the reply comes back through
 * the presenter to the dialog. The model holds the library record and the member list, and the
 * dialog reads its count and the picker's exclusions from there. A library must be set before
 * members are requested, because the model passes its stored record with each request. A
 * successful change goes into the model first and then into the rows, while a failure ends as a
 * text shown by the dialog.
 */
#include "libraries/styles/UEnterpriseStyleShareDlg.h"

#include "libraries/styles/UComStyleLibrarySyncManager.h"
#include "libraries/styles/UComStyleLibrarysManager.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "pcommon/language/UMessageID.h"
#include "team/data/UEnterpriseUtils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Looked up for each request instead of being stored, so a manager that was freed and made anew is
// picked up by the next request.
std::function<TComStyleLibraryCloudManager *()> TComStyleLibraryShareModel::CloudProc = [] {
    return TComStyleLibraryManager::I().CloudManager();
};

TComStyleLibraryShareModel::TComStyleLibraryShareModel(QObject *AParent) : QObject(AParent) {}

TComStyleLibraryCloudManager *TComStyleLibraryShareModel::Cloud(const TTextProc &AFail) const
{
    // An empty CloudProc and a manager that returns null end alike: AFail gets the general failure
    // text at once, before the request method returns, and no request is sent.
    TComStyleLibraryCloudManager *cloud = CloudProc ? CloudProc() : nullptr;
    if (!cloud && AFail)
        AFail(MessageStrs[msgUserLibSyncFailedHint]);
    return cloud;
}

void TComStyleLibraryShareModel::RequestSharedMembers(TMembersProc ASuccess, TTextProc AFail)
{
    // Cloud only borrows AFail, so it can still be moved into the request afterwards. The model
    // passes itself as the owner and a pointer to its own record, not a copy.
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
    // The view leaves its busy state inside ToastHint, so the fallback text is used for an empty
    // one.
    return AText.isEmpty() ? MessageStrs[msgUserLibSyncFailedHint] : AText;
}
} // namespace

void TComStyleLibrarySharePresenter::GetMembers()
{
    FModel->RequestSharedMembers(
        [this](const QList<TEnterpriseMember> &AMembers) {
            // The model is filled before the view, because the view's refresh reads the member
            // count back from the model.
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
            // The model drops the members first; the dialog recounts inside its RemoveMember and
            // would otherwise show the old number.
            FModel->RemoveMember(AMembers);
            FView->RemoveMember(AMembers);
        },
        [this](const QString &AText) { FView->ToastHint(StyleShareFailText(AText)); });
}

TFrm_EnterpriseStyleShareDlg::TFrm_EnterpriseStyleShareDlg(QWidget *AParent) : TFrm_EnterpriseShareMemberDlg(AParent)
{
    setObjectName(QStringLiteral("Frm_EnterpriseStyleShareDlg"));
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes{TDialogShortKeyType::StEscape}, false);
    SetFormSize(520, 560);
    QVBoxLayout *layout = CreateBackground();
    CreateNameRows(layout);
    CreateMemberList(layout);
    QHBoxLayout *edit = CreateRemoveRow(layout);
    Btn_Add = new QPushButton(Lay_Background);
    Btn_Add->setObjectName(QStringLiteral("Btn_Add"));
    // Stays off until RefreshMembers has run: the picker is given the members already shared with,
    // and that list is empty before the first reply.
    Btn_Add->setEnabled(false);
    edit->addWidget(Btn_Add);
    CreateCloseRow(layout);

    connect(Btn_Add, &QPushButton::clicked, this, [this] { Btn_RecentAddClick(); });

    // Made after the widgets, which the view's callbacks use, and before InitStringResource, which
    // shows the count.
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
    // Without the buttons only the title can be set, so a call that comes before they are built
    // stops here.
    if (!Btn_Close)
        return;
    Btn_Close->setText(MessageStrs[msgClose]);
    Btn_Add->setText(MessageStrs[msgAdd]);
    Btn_Remove->setText(MessageStrs[msgRemove]);
    Lab_NoMember->setText(MessageStrs[msgEnterpriseLibShareNoMemberHint]);
    UpdateShareCount();
    Lab_NoMember->hide();
}

void TFrm_EnterpriseStyleShareDlg::UpdateShareCount()
{
    // Counts 0 while there is no presenter, which is the case early in construction and after the
    // destructor has reset it.
    ShowShareCount(FPresenter ? FPresenter->ShareMemberCount() : 0);
}

void TFrm_EnterpriseStyleShareDlg::RefreshMembers(const QList<TEnterpriseMember> &AMembers)
{
    FillMemberRows(AMembers);
    UpdateShareCount();
    ShowProgress(false);
    FLoaded = true;
    Btn_Add->setEnabled(true);
}

void TFrm_EnterpriseStyleShareDlg::AddMember(const QList<TEnterpriseMember> &AMembers)
{
    AddMemberRows(AMembers);
    UpdateShareCount();
}

void TFrm_EnterpriseStyleShareDlg::RemoveMember(const QList<TEnterpriseMember> &AMembers)
{
    RemoveMemberRows(AMembers);
    // The removed rows may have been the ticked ones, so the button follows what is still ticked.
    Btn_Remove->setEnabled(AnyRowTicked());
    UpdateShareCount();
}

void TFrm_EnterpriseStyleShareDlg::SetLibInfo(const TLibraryRec &ALib)
{
    FPresenter->SetLib(ALib);
    Lab_Name->setText(ALib.Name);
    // The busy state starts before the request, since a missing cloud manager fails inside
    // GetMembers itself. In the other order ToastHint would end the busy state first and it would
    // then stay on.
    ShowProgress(true);
    FPresenter->GetMembers();
}

void TFrm_EnterpriseStyleShareDlg::ToastHint(const QString &AText)
{
    ShowToastText(AText);
    // Also serves the first load's failure: the busy state ends, but the add button stays off
    // because only RefreshMembers turns it on.
    ShowProgress(false);
}

void TFrm_EnterpriseStyleShareDlg::Btn_RecentAddClick()
{
    PickMembersToAdd(MessageStrs[msgEnterpriseProjectContributorsAdd], FPresenter->SharedMembers());
}

void TFrm_EnterpriseStyleShareDlg::RequestAddMembers(const QList<TEnterpriseMember> &AMembers)
{
    FPresenter->AddMembers(AMembers);
}

void TFrm_EnterpriseStyleShareDlg::RequestRemoveMembers(const QList<TEnterpriseMember> &AMembers)
{
    FPresenter->RemoveMembers(AMembers);
}
