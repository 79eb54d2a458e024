/*
 * Manages who shares an enterprise library, split into a model that sends the requests, a
 * presenter that handles the answers and a dialog that acts as the view. A user action goes from
 * the dialog through the presenter to the model; the answer comes back through callbacks that
 * update the model first and then the view. The member rows change only after the service has
 * agreed. SetUserLib must come first, since each request takes its library ID from the model. The
 * busy display ends in InitMemberList or ToastHint, so each request's answer has to lead to one of
 * them.
 */
#include "libraries/userlibs/FormEnterpriseLibShareDlg.h"

#include "libraries/userlibs/UBrimUserLibAsset.h"
#include "libs/vxlib/TalvikValidate.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "pcommon/access/UBrimEnterpriseNetManager.h"
#include "pcommon/language/UMessageID.h"
#include "team/data/UEnterpriseUtils.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// ---------------------------------------------------------------- model

TEnterpriseLibShareModel::TEnterpriseLibShareModel(QObject *AParent) : QObject(AParent) {}

// The requests carry Info().LibID, while UpdateShareCount hands the group Info().ID; the two must
// not be swapped. Empty when no library is set.
QString TEnterpriseLibShareModel::LibID() const
{
    return FUserLib ? FUserLib->Info().LibID : QString();
}

void TEnterpriseLibShareModel::RequestMemberList(TMembersProc ASuccess, TTextProc AFail)
{
    // The model names itself as the requester here and in the other requests; the dialog's
    // destructor counts on this when it drops the presenter and the model with it.
    TBrimEnterpriseNetManager::I().GetLibShareMemberList(this, LibID(), std::move(ASuccess), std::move(AFail));
}

void TEnterpriseLibShareModel::RequestAddMember(const QList<TEnterpriseMember> &AMembers, TTextProc ASuccess,
                                                TTextProc AFail)
{
    TBrimEnterpriseNetManager::I().LibAddMember(this, LibID(), AMembers, std::move(ASuccess), std::move(AFail));
}

// A refused address calls AFail before this method returns, so the caller must be ready for the
// answer at once. The dialog checks the address too, but this test covers every caller.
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

// The callbacks hold plain pointers to the presenter and the view, so neither may be gone when an
// answer arrives.
void TEnterpriseLibSharePresenter::GetMemberList()
{
    FModel->RequestMemberList(
        [this](const QList<TEnterpriseMember> &AMembers) {
            // Comes before the view's update, because InitMemberList reads the share count back
            // through the presenter.
            FModel->RefreshMemberList(AMembers);
            FView->InitMemberList(AMembers);
        },
        [this](const QString &AText) { FView->ToastHint(LibShareFailText(AText)); });
}

void TEnterpriseLibSharePresenter::MemberAdd(const QList<TEnterpriseMember> &AMembers)
{
    // The success callback captures the members by value, as the caller's list may be gone when
    // the answer comes. It then adds these same members, without loading the list again.
    FModel->RequestAddMember(
        AMembers,
        [this, AMembers](const QString &AText) {
            // AddMember in the view does not end the busy display; this call does.
            FView->ToastHint(AText);
            FModel->AddMember(AMembers);
            FView->AddMember(AMembers);
        },
        [this](const QString &AText) { FView->ToastHint(LibShareFailText(AText)); });
}

void TEnterpriseLibSharePresenter::MemberAddByEmail(const QString &AEmail)
{
    FModel->RequestAddMemberByEmail(
        AEmail,
        [this](const QString &) {
            // Just the address is known here, not the new member's record, so the whole list is
            // loaded again. The busy display stays on until that second answer arrives.
            FView->EmailAdded();
            GetMemberList();
        },
        [this](const QString &AText) { FView->ToastHint(LibShareFailText(AText)); });
}

void TEnterpriseLibSharePresenter::MemberRemove(const QList<TEnterpriseMember> &AMembers)
{
    FModel->RequestRemoveMember(
        AMembers,
        [this, AMembers](const QString &AText) {
            FView->ToastHint(AText);
            // The model goes first, as the view recounts the members while it removes their rows.
            FModel->RemoveMember(AMembers);
            FView->RemoveMember(AMembers);
        },
        [this](const QString &AText) { FView->ToastHint(LibShareFailText(AText)); });
}

// ---------------------------------------------------------------- dialog

TFrm_EnterpriseLibShareDlg::TFrm_EnterpriseLibShareDlg(QWidget *AParent) : TFrm_EnterpriseShareMemberDlg(AParent)
{
    setObjectName(QStringLiteral("Frm_EnterpriseLibShareDlg"));
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes{TDialogShortKeyType::StEscape}, false);
    SetFormSize(520, 560);
    SetEmailWithoutName(true);
    QVBoxLayout *layout = CreateBackground();

    auto *input = new QHBoxLayout;
    Edt_UserEmail = new QLineEdit(Lay_Background);
    Edt_UserEmail->setObjectName(QStringLiteral("Edt_UserEmail"));
    Edt_UserEmail->setMinimumHeight(30);
    Edt_UserEmail->installEventFilter(this);
    // The prompt is a child of the edit and ignores the mouse, so a click on it still reaches the
    // edit below.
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

    // The helpers fill the layout from top to bottom, so the order of these calls is the order on
    // screen.
    CreateNameRows(layout);
    CreateMemberList(layout);
    CreateRemoveRow(layout);
    CreateCloseRow(layout);

    connect(Btn_Add, &QPushButton::clicked, this, [this] { Btn_AddClick(); });
    connect(Btn_RecentAdd, &QPushButton::clicked, this, [this] { Btn_RecentAddClick(); });
    // Spaces alone keep the prompt visible, matching Btn_AddClick, which trims the address.
    connect(Edt_UserEmail, &QLineEdit::textChanged, this,
            [this](const QString &AText) { Lab_Prompt->setVisible(AText.trimmed().isEmpty()); });

    // Created after the controls, which its answers will touch, and before InitStringResource,
    // which asks it for the share count.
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
    // The title can be set at any time, but the remaining texts need the controls; until they
    // exist the method stops here.
    if (!Btn_Close)
        return;
    Btn_Remove->setText(MessageStrs[msgDelete]);
    Btn_Close->setText(MessageStrs[msgClose]);
    Lab_NoMember->setText(MessageStrs[msgEnterpriseLibShareNoMemberHint]);
    Lab_Prompt->setText(MessageStrs[msgEnterpriseProjectContributorsInputUserEmailPrompt]);
    // The prompt is in no layout, so its size has to follow each new text.
    Lab_Prompt->adjustSize();
    Btn_Add->setToolTip(MessageStrs[msgAdd]);
    Btn_RecentAdd->setText(MessageStrs[msgEnterpriseProjectAddTeamMember]);
    Btn_RecentAdd->setToolTip(MessageStrs[msgEnterpriseProjectAddTeamMember]);
    UpdateShareCount();
}

// The library must be set before the list is requested, since the request reads its ID from the
// model. The busy display starts first and is ended by the answer.
void TFrm_EnterpriseLibShareDlg::SetUserLib(TBrimUserLibAsset *ALib)
{
    FPresenter->SetUserLib(ALib);
    Lab_Name->setText(ALib ? ALib->Info().Name : QString());
    ShowProgress(true);
    FPresenter->GetMemberList();
}

bool TFrm_EnterpriseLibShareDlg::eventFilter(QObject *AObject, QEvent *AEvent)
{
    // The address is sent on release, and the event is consumed so that the same Return does not
    // act elsewhere in the dialog.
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
    return TFrm_EnterpriseShareMemberDlg::eventFilter(AObject, AEvent);
}

void TFrm_EnterpriseLibShareDlg::UpdateShareCount()
{
    // Without a presenter the count is 0 and no library is written to.
    const int n = FPresenter ? FPresenter->ShareMemberCount() : 0;
    TBrimUserLibAsset *lib = FPresenter ? FPresenter->UserLib() : nullptr;
    // The row shows the new count once the dialog closes.
    if (lib && FLoaded && lib->Info().ShareCount != n) {
        if (lib->Group())
            lib->Group()->AfterGetShareUsersComplete(lib->Info().ID, n);
        // Also written here so that the count is right for a library without a group.
        lib->Info().ShareCount = n;
    }
    ShowShareCount(n);
}

void TFrm_EnterpriseLibShareDlg::InitMemberList(const QList<TEnterpriseMember> &AMembers)
{
    FillMemberRows(AMembers);
    Btn_Remove->setEnabled(false);
    // Has to be set before UpdateShareCount, which would otherwise not store the count of this
    // first list.
    FLoaded = true;
    UpdateShareCount();
    ShowProgress(false);
}

void TFrm_EnterpriseLibShareDlg::AddMember(const QList<TEnterpriseMember> &AMembers)
{
    AddMemberRows(AMembers);
    UpdateShareCount();
}

void TFrm_EnterpriseLibShareDlg::RemoveMember(const QList<TEnterpriseMember> &AMembers)
{
    RemoveMemberRows(AMembers);
    // The rows that the removal was meant for are gone, so the button goes off until it is enabled
    // again.
    Btn_Remove->setEnabled(false);
    UpdateShareCount();
}

// Carries success and failure texts alike, and ends the busy display in both cases.
void TFrm_EnterpriseLibShareDlg::ToastHint(const QString &AText)
{
    ShowProgress(false);
    ShowToastText(AText);
}

// Runs only on success; after a failure the address stays in the box to be corrected.
void TFrm_EnterpriseLibShareDlg::EmailAdded()
{
    Edt_UserEmail->clear();
}

void TFrm_EnterpriseLibShareDlg::Btn_AddClick()
{
    const QString email = Edt_UserEmail->text().trimmed();
    // Tested before the busy display starts, so a mistyped address brings just the hint.
    if (!IsEmail(email)) {
        ShowToastText(MessageStrs[msgEnterpriseProjectContributorsInputUserEmailErrorHint]);
        return;
    }
    ShowProgress(true);
    FPresenter->MemberAddByEmail(email);
}

void TFrm_EnterpriseLibShareDlg::ShowAddMember(const QList<TEnterpriseMember> &AMembers)
{
    PickMembersToAdd(MessageStrs[msgEnterpriseLibAddTitle], AMembers);
}

void TFrm_EnterpriseLibShareDlg::Btn_RecentAddClick()
{
    // Reads the members at the moment of the click, so changes made since the list was loaded are
    // included.
    ShowAddMember(FPresenter->SharedMembers());
}

// Only passes the request on. The rows are added later, when the presenter calls AddMember after
// success, so a refused request leaves the list as it was.
void TFrm_EnterpriseLibShareDlg::RequestAddMembers(const QList<TEnterpriseMember> &AMembers)
{
    FPresenter->MemberAdd(AMembers);
}

void TFrm_EnterpriseLibShareDlg::RequestRemoveMembers(const QList<TEnterpriseMember> &AMembers)
{
    FPresenter->MemberRemove(AMembers);
}
