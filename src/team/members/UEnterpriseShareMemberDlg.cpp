/*
 * Builds and runs the member list that the share dialogs derive from, together with two free
 * helpers for the dialog background and the busy spinner. A derived dialog calls the Create
 * methods from top to bottom, and CreateCloseRow must come last because it connects widgets made
 * by the earlier ones. Clicking a row toggles its tick, and the ticks decide whether Btn_Remove is
 * enabled and which members it sends. Adding and removing both switch the busy state on and then
 * call a virtual request method. Nothing here switches it off again, so the derived class has to
 * call ShowProgress(false) when its request ends, on failure too.
 */
#include "team/members/UEnterpriseShareMemberDlg.h"

#include "libs/vxlib/kit/UPromptWindows.h"
#include "pcommon/language/UMessageID.h"
#include "team/data/UEnterpriseUtils.h"
#include "team/members/UEnterpriseMemberDialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// Disabling ABackground also disables every widget inside it, which blocks input during a request.
// The indicator must therefore not be a child of ABackground.
void ShowEnterpriseBusyIndicator(QWidget *ADialog, TAniIndicator *AIndicator, QWidget *ABackground, bool AOn)
{
    AIndicator->setVisible(AOn);
    AIndicator->SetEnabled(AOn);
    if (AOn) {
        // Places the top left corner 16 pixels left of and above the middle: a dialog of 400 by
        // 300 gives (184, 134). The position is worked out at each start, so a resized dialog is
        // followed.
        AIndicator->move(ADialog->width() / 2 - 16, ADialog->height() / 2 - 16);
        // Later siblings would otherwise cover the indicator.
        AIndicator->raise();
    }
    ABackground->setEnabled(!AOn);
}

QVBoxLayout *CreateEnterpriseDialogBackground(QWidget *AClientArea, QWidget *&ABackground)
{
    auto *outer = new QVBoxLayout(AClientArea);
    outer->setContentsMargins(0, 0, 0, 0);
    ABackground = new QWidget(AClientArea);
    outer->addWidget(ABackground);
    auto *layout = new QVBoxLayout(ABackground);
    layout->setContentsMargins(20, 10, 20, 14);
    return layout;
}

TFrm_EnterpriseShareMemberDlg::TFrm_EnterpriseShareMemberDlg(QWidget *AParent) : TFrm_Dialog(AParent) {}

// Has to run first: the other Create methods use Lay_Background as the parent of their widgets.
QVBoxLayout *TFrm_EnterpriseShareMemberDlg::CreateBackground()
{
    return CreateEnterpriseDialogBackground(ClientArea(), Lay_Background);
}

void TFrm_EnterpriseShareMemberDlg::CreateNameRows(QVBoxLayout *ALayout)
{
    Lab_Name = new QLabel(Lay_Background);
    Lab_Name->setObjectName(QStringLiteral("Lab_Name"));
    QFont f = Lab_Name->font();
    f.setPixelSize(16);
    Lab_Name->setFont(f);
    Lab_ShareCount = new QLabel(Lay_Background);
    Lab_ShareCount->setObjectName(QStringLiteral("Lab_ShareCount"));
    Lab_ShareCount->setStyleSheet(QStringLiteral("color: grey;"));
    ALayout->addWidget(Lab_Name);
    ALayout->addWidget(Lab_ShareCount);
}

void TFrm_EnterpriseShareMemberDlg::CreateMemberList(QVBoxLayout *ALayout)
{
    auto *rect = new QWidget(Lay_Background);
    rect->setObjectName(QStringLiteral("Rect_List"));
    // Makes the plain widget paint the background and border of its style sheet. The sheet selects
    // by object name, so the child widgets do not get the border too.
    rect->setAttribute(Qt::WA_StyledBackground);
    rect->setStyleSheet(QStringLiteral("#Rect_List { background: white; border: 1px solid #999999; }"));
    auto *listLayout = new QVBoxLayout(rect);
    // One pixel on each side keeps the list from covering the frame.
    listLayout->setContentsMargins(1, 1, 1, 1);
    Lst_User = new QListWidget(rect);
    Lst_User->setObjectName(QStringLiteral("Lst_User"));
    Lst_User->setFrameShape(QFrame::NoFrame);
    Lst_User->setFocusPolicy(Qt::NoFocus);
    Lst_User->setSelectionMode(QAbstractItemView::SingleSelection);
    listLayout->addWidget(Lst_User);
    // A child of the viewport and in no layout, so nothing sizes it by itself; ShowShareCount sets
    // its geometry.
    Lab_NoMember = new QLabel(Lst_User->viewport());
    Lab_NoMember->setObjectName(QStringLiteral("Lab_NoMember"));
    Lab_NoMember->setAlignment(Qt::AlignCenter);
    Lab_NoMember->hide();
    // The stretch of 1 gives the list the spare height of the dialog.
    ALayout->addWidget(rect, 1);
}

QHBoxLayout *TFrm_EnterpriseShareMemberDlg::CreateRemoveRow(QVBoxLayout *ALayout)
{
    auto *edit = new QHBoxLayout;
    edit->addStretch(1);
    Btn_Remove = new QPushButton(Lay_Background);
    Btn_Remove->setObjectName(QStringLiteral("Btn_Remove"));
    // No row is ticked at first; Lst_UserItemClick enables the button.
    Btn_Remove->setEnabled(false);
    edit->addWidget(Btn_Remove);
    ALayout->addLayout(edit);
    return edit;
}

// Needs Btn_Remove and Lst_User to exist already, since a connect on a null sender makes no
// connection.
void TFrm_EnterpriseShareMemberDlg::CreateCloseRow(QVBoxLayout *ALayout)
{
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    Btn_Close = new QPushButton(Lay_Background);
    Btn_Close->setObjectName(QStringLiteral("Btn_Close"));
    Btn_Close->setFixedSize(86, 30);
    bottom->addWidget(Btn_Close);
    ALayout->addLayout(bottom);

    // Child of the client area and not of Lay_Background, so it stays enabled while the background
    // is locked.
    AniIndicator_Progress = new TAniIndicator(ClientArea());
    AniIndicator_Progress->hide();

    connect(Btn_Close, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(Btn_Remove, &QPushButton::clicked, this, [this] { Btn_RemoveClick(); });
    connect(Lst_User, &QListWidget::itemClicked, this, [this](QListWidgetItem *AItem) { Lst_UserItemClick(AItem); });
}

void TFrm_EnterpriseShareMemberDlg::ShowProgress(bool AOn)
{
    FBusy = AOn;
    ShowEnterpriseBusyIndicator(this, AniIndicator_Progress, Lay_Background, AOn);
}

void TFrm_EnterpriseShareMemberDlg::ShowShareCount(int ACount)
{
    // The count replaces the %d of the translated text by plain string replacement, so a
    // translation without %d simply shows no number.
    Lab_ShareCount->setText(
        QString(MessageStrs[msgUserLibShareCount]).replace(QStringLiteral("%d"), QString::number(ACount)));
    Lab_NoMember->setGeometry(Lst_User->viewport()->rect());
    Lab_NoMember->setVisible(ACount == 0);
}

void TFrm_EnterpriseShareMemberDlg::AddMemberItem(const TEnterpriseMember &AMember)
{
    auto *item = new TMemberListBoxItem(Lst_User);
    item->SetItemType(itContributor);
    item->SetMemberInfo(AMember);
    // The two-argument arg fills both places in one pass, so a name that contains "%2" stays as it
    // is.
    item->setText(FEmailWithoutName && AMember.FName.isEmpty()
                      ? AMember.FEmail
                      : QStringLiteral("%1  <%2>").arg(AMember.FName, AMember.FEmail));
    item->setSizeHint(QSize(0, 60));
    // With this flag on, Qt's delegate would toggle the box on a click and Lst_UserItemClick would
    // toggle it back.
    item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
}

// Members are matched by FID, not by name or address. The search stops at the first match, and an
// unknown member changes nothing.
void TFrm_EnterpriseShareMemberDlg::RemoveMemberItem(const TEnterpriseMember &AMember)
{
    for (int i = Lst_User->count() - 1; i >= 0; --i) {
        auto *item = static_cast<TMemberListBoxItem *>(Lst_User->item(i));
        if (item->MemberInfo().FID == AMember.FID) {
            // takeItem hands the item over to the caller, so it has to be deleted here.
            delete Lst_User->takeItem(i);
            return;
        }
    }
}

// Replaces the whole list, so ticks set before are lost. Updates are off meanwhile, to repaint
// once and not per row.
void TFrm_EnterpriseShareMemberDlg::FillMemberRows(const QList<TEnterpriseMember> &AMembers)
{
    Lst_User->setUpdatesEnabled(false);
    Lst_User->clear();
    for (const TEnterpriseMember &m : AMembers)
        AddMemberItem(m);
    Lst_User->setUpdatesEnabled(true);
}

// Old rows go first, then the new ones are appended. With rows 1, 2, 3 and members 2, 4 the result
// is 1, 3, 2, 4, and row 2 is unticked again.
void TFrm_EnterpriseShareMemberDlg::AddMemberRows(const QList<TEnterpriseMember> &AMembers)
{
    Lst_User->setUpdatesEnabled(false);
    // One row per member, also when a member was shared with before.
    for (const TEnterpriseMember &m : AMembers)
        RemoveMemberItem(m);
    for (const TEnterpriseMember &m : AMembers)
        AddMemberItem(m);
    Lst_User->setUpdatesEnabled(true);
}

void TFrm_EnterpriseShareMemberDlg::RemoveMemberRows(const QList<TEnterpriseMember> &AMembers)
{
    Lst_User->setUpdatesEnabled(false);
    for (const TEnterpriseMember &m : AMembers)
        RemoveMemberItem(m);
    Lst_User->setUpdatesEnabled(true);
}

bool TFrm_EnterpriseShareMemberDlg::AnyRowTicked() const
{
    for (int i = 0; i < Lst_User->count(); ++i)
        if (Lst_User->item(i)->checkState() == Qt::Checked)
            return true;
    return false;
}

// Keeps the text as well, so LastToast can still return it after the toast has gone.
void TFrm_EnterpriseShareMemberDlg::ShowToastText(const QString &AText)
{
    FLastToast = AText;
    UEnterpriseUtils::ShowToast(AText);
}

void TFrm_EnterpriseShareMemberDlg::Lst_UserItemClick(QListWidgetItem *AItem)
{
    if (!AItem)
        return;
    // "check.ischecked" of the row follows its ticked state.
    AItem->setCheckState(AItem->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    Btn_Remove->setEnabled(AnyRowTicked());
}

// Runs the picker modally. Cancelling and accepting with nobody picked both end here without a
// request or busy state.
void TFrm_EnterpriseShareMemberDlg::PickMembersToAdd(const QString &ATitle, const QList<TEnterpriseMember> &AExisting)
{
    auto *picker = new TFrm_EnterpriseSelectMemberDlg(this);
    TSelectMemberDlgInfo info;
    info.FTitle = ATitle;
    info.FOKText = MessageStrs[msgOK];
    info.FCancelText = MessageStrs[msgCancel];
    info.FIsContainSelf = false;
    info.FAddMembers = AExisting;
    picker->InitDlgInfo(info);
    const bool ok = picker->exec() == mrOk;
    // Copied out before the picker is deleted.
    const QList<TEnterpriseMember> picked = ok ? picker->SelectMembers() : QList<TEnterpriseMember>();
    delete picker;
    if (picked.isEmpty())
        return;
    // Busy goes on before the request, so that a request answered at once can still switch it off.
    ShowProgress(true);
    RequestAddMembers(picked);
}

void TFrm_EnterpriseShareMemberDlg::Btn_RemoveClick()
{
    const QList<TEnterpriseMember> ticked = UBrimEnterpriseType::GetCheckedMembers(Lst_User);
    if (ticked.isEmpty())
        return;
    ShowProgress(true);
    RequestRemoveMembers(ticked);
}
