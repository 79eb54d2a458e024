/*
 * Lets a user list, add, remove and rename the contributors of a project, with
 * ITeamProjectRequests doing the work behind three dialogs. TFrm_EnterpriseContributorsDlg keeps
 * FMemberList and the TMemberItem rows in step and opens the other two: the add dialog borrows
 * FMemberList to leave out people already there, and the name dialog reports back through
 * OnSuccess. Replies go to lambdas that hold a QPointer to their dialog and leave it alone once it
 * is gone. SetProjectInfo has to come before the first show, because that show loads the list and
 * does so just once.
 */
#include "FormEnterpriseContributorsDlg.h"

#include "UEnterpriseMemberModel.h"
#include "UMemberItemDelegate.h"
#include "libs/vxlib/TalvikValidate.h"
#include "pcommon/access/UUserManager.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UProjectManager.h"
#include "team/UTeamProjectRequests.h"
#include "team/data/UEnterpriseUtils.h"
#include "team/members/UEnterpriseContributorRows.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Gives an empty string when nobody is signed in; UpdateSelection compares rows with this address
// to keep users from removing or renaming themselves.
QString ContributorsDlgSignedInEmail()
{
    TUserInfo *user = TEnterpriseMemberManagerModel::CurrentUserInfo();
    return user ? user->Email().trimmed() : QString();
}

// The length is tested first: a text of 50 characters still goes on to IsEmail, one of 51 is
// refused without asking it.
bool ContributorsDlgIsEmail(const QString &AText)
{
    return AText.size() <= 50 && IsEmail(AText);
}

QListWidget *ContributorsDlgList(QWidget *AParent, const QString &AStyle)
{
    auto *list = new QListWidget(AParent);
    list->setObjectName(QStringLiteral("Lst_Members"));
    // A view does not take ownership of its delegate, so the list is made its parent and deletes
    // it.
    list->setItemDelegate(new TMemberItemDelegate(AStyle, list));
    // Without tracking, the list would get mouse moves only while a button is held down.
    list->setMouseTracking(true);
    return list;
}

// A failed request shows its text while the dialog that sent it is there.
ITeamProjectRequests::TFailProc ContributorsDlgFailToast(QObject *ADlgObject)
{
    return [ADlg = QPointer<QObject>(ADlgObject)](const QString &AText) {
        if (ADlg)
            ShowMemberToast(AText);
    };
}

// Gives null for an index out of range and for a row of another type. The type test is what makes
// the static_cast valid, so new row classes need their own type number.
TMemberItem *ContributorsDlgItem(const QListWidget *AList, int AIndex)
{
    QListWidgetItem *item = AList->item(AIndex);
    return item && item->type() == TMemberItem::KItemType ? static_cast<TMemberItem *>(item) : nullptr;
}

// Drops the row of AEmail, if there is one.
void ContributorsDlgTakeRow(QListWidget *AList, const QString &AEmail)
{
    // The address has to match exactly, capitals included, so callers pass the string they read
    // from a row. The walk ends at the first match from the bottom, which means one call drops at
    // most one row.
    for (int i = AList->count() - 1; i >= 0; --i)
        if (TMemberItem *item = ContributorsDlgItem(AList, i); item && item->MemberInfo().FEmail == AEmail) {
            // takeItem hands the row over to the caller, and nothing else would delete it.
            delete AList->takeItem(i);
            return;
        }
}

} // namespace

// ------------------------------------------------------------------ row

TMemberItem::TMemberItem(QListWidget *AList, bool AInContributors)
    : QListWidgetItem(AList, KItemType), FInContributors(AInContributors)
{
    // Only the height of 60 matters here; the width is left at 0.
    setSizeHint(QSize(0, 60));
    // Takes the toggling of the tick away from the view. The add dialog toggles it in its
    // itemClicked handler, and if both did so, a click on the box would switch it twice and change
    // nothing.
    setFlags(flags() & ~Qt::ItemIsUserCheckable);
    if (!AInContributors)
        setCheckState(Qt::Unchecked);
    // The member is still empty at this point; the row gets its real text when SetMemberInfo runs
    // ApplyStyle again.
    ApplyStyle();
}

void TMemberItem::SetMemberInfo(const TEnterpriseMemberInfo &AValue)
{
    FMemberInfo = AValue;
    ApplyStyle();
}

// Storing a check state is also what gives a row its box, so calling this on a contributors row
// would make one appear there.
void TMemberItem::SetChecked(bool AValue)
{
    setCheckState(AValue ? Qt::Checked : Qt::Unchecked);
}

// Copies what the row shows into its data roles, so it has to run again after each change of
// FMemberInfo; SetMemberInfo sees to that.
void TMemberItem::ApplyStyle()
{
    QString letter;
    // The call returns the colour and fills letter through its second argument.
    const QRgb color = UEnterpriseTypes::GetMemberAvatar(FMemberInfo.FName, letter);
    setData(TMemberListBoxItem::rrAvatarColor, QColor::fromRgba(color));
    setData(TMemberListBoxItem::rrAvatarLetter, letter);
    const QString name = FMemberInfo.FName.trimmed();
    // A name of blanks counts as none: with FName "  " the row shows the address instead.
    setText(name.isEmpty() ? FMemberInfo.FEmail.trimmed() : name);
    // The role text is set just for the exact value "owner" in the contributors list; otherwise an
    // empty string clears what an earlier member may have left.
    const bool owner = FInContributors && FMemberInfo.FRole == QLatin1String("owner");
    setData(TMemberListBoxItem::rrRoleText, owner ? MessageStrs[msgEnterpriseProjectOwner] : QString());
}

// ------------------------------------------------------------------ name dialog

TFormSetContributorName::TFormSetContributorName(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("FormSetContributorName"));
    DoCreateInitia({}, {TDialogShortKeyType::StEscape}, false);
    SetFormSize(440, 240);
    auto *v = new QVBoxLayout(ClientArea());
    v->setContentsMargins(30, 16, 30, 14);
    auto *row1 = new QHBoxLayout;
    Lab_Email = new QLabel(ClientArea());
    Lab_Account = new QLabel(ClientArea());
    Lab_Account->setObjectName(QStringLiteral("Lab_Account"));
    row1->addWidget(Lab_Email);
    row1->addWidget(Lab_Account, 1);
    v->addLayout(row1);
    auto *row2 = new QHBoxLayout;
    Lab_NickName = new QLabel(ClientArea());
    Edt_NickName = new QLineEdit(ClientArea());
    Edt_NickName->setObjectName(QStringLiteral("Edt_NickName"));
    row2->addWidget(Lab_NickName);
    row2->addWidget(Edt_NickName, 1);
    v->addLayout(row2);
    v->addStretch(1);
    auto *foot = new QHBoxLayout;
    foot->addStretch(1);
    Btn_Ok = new QPushButton(ClientArea());
    Btn_Ok->setObjectName(QStringLiteral("Btn_Ok"));
    Btn_Cancel = new QPushButton(ClientArea());
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    foot->addWidget(Btn_Ok);
    foot->addWidget(Btn_Cancel);
    v->addLayout(foot);
    // Blanks alone do not count as a name, the same rule Submit applies. Setting the text from
    // code passes through here too, so SetMember enables OK when the member has a name.
    connect(Edt_NickName, &QLineEdit::textChanged, this,
            [this] { Btn_Ok->setEnabled(!Edt_NickName->text().trimmed().isEmpty()); });
    connect(Btn_Ok, &QPushButton::clicked, this, [this] { Submit(); });
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    Btn_Ok->setEnabled(false);
    InitStringResource();
}

void TFormSetContributorName::InitStringResource()
{
    // Btn_Cancel is the last control the constructor makes, so once it is set the others exist as
    // well. A call before that returns without touching them.
    if (!Btn_Cancel)
        return;
    SetTitle(MessageStrs[msgEnterpriseModifyContributorsName]);
    Lab_Email->setText(MessageStrs[msgEnterpriseContributorsEmail]);
    Lab_NickName->setText(MessageStrs[msgEnterpriseContributorsName]);
    Btn_Ok->setText(MessageStrs[msgOK]);
    Btn_Cancel->setText(MessageStrs[msgCancel]);
}

void TFormSetContributorName::SetMember(const TEnterpriseMemberInfo &AValue)
{
    FMember = AValue;
    Edt_NickName->setText(AValue.FName);
    Lab_Account->setText(AValue.FEmail);
}

void TFormSetContributorName::showEvent(QShowEvent *AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    // With the old name selected, the first key typed replaces it.
    Edt_NickName->setFocus();
    Edt_NickName->selectAll();
}

// Enter is accepted even when nothing is submitted, so it never gets to the base class. Submit
// disables the OK button while its request runs, and the test here then keeps a second Enter from
// sending again.
void TFormSetContributorName::keyPressEvent(QKeyEvent *AEvent)
{
    if ((AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter)) {
        AEvent->accept();
        if (Btn_Ok->isEnabled() && Btn_Ok->isVisible())
            Submit();
        return;
    }
    TFrm_Dialog::keyPressEvent(AEvent);
}

// Sends the trimmed name for the member's address and closes the dialog only when the request
// succeeds. On failure it stays open with the typed text, and OK is enabled again if that text is
// not blank.
void TFormSetContributorName::Submit()
{
    const QString name = Edt_NickName->text().trimmed();
    if (name.isEmpty())
        return;
    ITeamProjectRequests *requests = ITeamProjectRequests::I();
    if (!requests) {
        ShowMemberToast(MessageStrs[msgMainFeatureNotAvailable]);
        return;
    }
    // The success handler passes FMember on to OnSuccess, so the new name has to be in it by then.
    FMember.FName = name;
    Btn_Ok->setEnabled(false);
    QPointer<TFormSetContributorName> self(this);
    requests->SetContributorName(
        this, FMember.FEmail, name,
        [self] {
            if (!self)
                return;
            // Member and callback are copied before the dialog closes, so nothing is read from it
            // afterwards. The local done is the callback, while self->done() is the dialog's own
            // method.
            const TEnterpriseMemberInfo member = self->FMember;
            auto done = self->OnSuccess;
            self->done(mrOk);
            if (done)
                done(member);
        },
        [self](const QString &AText) {
            if (!self)
                return;
            self->Btn_Ok->setEnabled(!self->Edt_NickName->text().trimmed().isEmpty());
            ShowMemberToast(AText);
        });
}

// ------------------------------------------------------------------ add dialog

TFrm_EnterpriseAddContributorDlg::TFrm_EnterpriseAddContributorDlg(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("Frm_EnterpriseAddContributorDlg"));
    DoCreateInitia({}, {TDialogShortKeyType::StEscape}, false);
    SetFormSize(480, 520);
    auto *v = new QVBoxLayout(ClientArea());
    v->setContentsMargins(20, 10, 20, 14);
    Lst_Members = ContributorsDlgList(ClientArea(), QStringLiteral("listboxitementerpriselibmember"));
    v->addWidget(Lst_Members, 1);
    // The hint lies on top of the list and belongs to no layout, which is why UpdateState sets its
    // geometry by hand.
    Txt_NoMember = new QLabel(Lst_Members);
    Txt_NoMember->setObjectName(QStringLiteral("Txt_NoMember"));
    Txt_NoMember->setAlignment(Qt::AlignCenter);
    Txt_NoMember->hide();
    auto *foot = new QHBoxLayout;
    foot->addStretch(1);
    Btn_Add = new QPushButton(ClientArea());
    Btn_Add->setObjectName(QStringLiteral("Btn_Add"));
    Btn_Add->setEnabled(false);
    Btn_Cancel = new QPushButton(ClientArea());
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    foot->addWidget(Btn_Add);
    foot->addWidget(Btn_Cancel);
    v->addLayout(foot);
    // A click anywhere on a row toggles its tick, as the rows are not user checkable themselves.
    // UpdateState follows, because Btn_Add depends on the ticks.
    connect(Lst_Members, &QListWidget::itemClicked, this, [this](QListWidgetItem *AItem) {
        if (AItem && AItem->type() == TMemberItem::KItemType) {
            auto *item = static_cast<TMemberItem *>(AItem);
            item->SetChecked(!item->IsChecked());
        }
        UpdateState();
    });
    connect(Btn_Add, &QPushButton::clicked, this, [this] { Invite(); });
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    InitStringResource();
}

void TFrm_EnterpriseAddContributorDlg::InitStringResource()
{
    if (!Btn_Cancel)
        return;
    SetTitle(MessageStrs[msgEnterpriseProjectContributorsRecentAdd]);
    Txt_NoMember->setText(MessageStrs[msgEnterpriseProjectNoContributorToAddHint]);
    Btn_Add->setText(MessageStrs[msgTeamContributorsInvite]);
    Btn_Cancel->setText(MessageStrs[msgClose]);
}

TMemberItem *TFrm_EnterpriseAddContributorDlg::Item(int AIndex) const
{
    return ContributorsDlgItem(Lst_Members, AIndex);
}

// Has to run after each change to the rows, the ticks or FAddCount. Btn_Add needs at least one
// tick and no invitation under way: with two rows ticked and one reply still due it stays
// disabled.
void TFrm_EnterpriseAddContributorDlg::UpdateState()
{
    bool any = false;
    for (int i = 0; i < Lst_Members->count(); ++i)
        any = any || (Item(i) && Item(i)->IsChecked());
    Btn_Add->setEnabled(any && FAddCount == 0);
    Txt_NoMember->setGeometry(Lst_Members->rect());
    Txt_NoMember->setVisible(Lst_Members->count() == 0);
}

void TFrm_EnterpriseAddContributorDlg::showEvent(QShowEvent *AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    // Showing the dialog again keeps the rows and ticks; only the first show asks for the
    // contacts.
    if (FShown)
        return;
    FShown = true;
    ITeamProjectRequests *requests = ITeamProjectRequests::I();
    if (!requests) {
        UpdateState();
        return;
    }
    QPointer<TFrm_EnterpriseAddContributorDlg> self(this);
    requests->GetRecentAddContributorsInfo(
        this,
        [self](const QList<TEnterpriseMemberInfo> &AContacts) {
            if (!self)
                return;
            self->Lst_Members->clear();
            for (const TEnterpriseMemberInfo &c : AContacts) {
                bool there = false;
                // FAllMemberInfo is read when the reply comes, not when it was set, so the list it
                // points to must live as long as the dialog. Null means no contact is left out as
                // already present.
                if (self->FAllMemberInfo)
                    for (const TEnterpriseMemberInfo &m : *self->FAllMemberInfo)
                        there = there || m.FEmail.compare(c.FEmail, Qt::CaseInsensitive) == 0;
                // Addresses that differ only in capitals count as the same contributor. A contact
                // with a blank address is dropped because the address is what Invite sends.
                if (there || c.FEmail.trimmed().isEmpty())
                    continue;
                // The constructor adds the row to the list, which then owns it.
                auto *item = new TMemberItem(self->Lst_Members, false);
                item->SetMemberInfo(c);
            }
            self->UpdateState();
        },
        [self](const QString &AText) {
            if (!self)
                return;
            ShowMemberToast(AText);
            // After a failure the list has no rows, so this brings up the hint for an empty list.
            self->UpdateState();
        });
}

// Sends one request for each ticked row and counts the replies down in FAddCount. While that is
// above zero another call does nothing, so two batches never mix their counts.
void TFrm_EnterpriseAddContributorDlg::Invite()
{
    ITeamProjectRequests *requests = ITeamProjectRequests::I();
    if (!requests || FAddCount > 0)
        return;
    // The addresses are copied out before the first request goes, because a success handler takes
    // rows from the list and would shift the indexes of a walk still going on.
    QStringList emails;
    for (int i = Lst_Members->count() - 1; i >= 0; --i)
        if (Item(i) && Item(i)->IsChecked())
            emails.append(Item(i)->MemberInfo().FEmail);
    if (emails.isEmpty())
        return;
    // The full number is set before sending, so an early reply cannot bring the count to zero too
    // soon: with three addresses the first success leaves 2, not 0.
    FAddCount = int(emails.size());
    // Remembers for the whole batch whether any request failed. With three rows where the second
    // fails, the count goes 3, 2, 1, 0, but the dialog stays open and the failed row keeps its
    // tick for another try.
    setProperty("addFailed", false);
    Btn_Add->setEnabled(false);
    QPointer<TFrm_EnterpriseAddContributorDlg> self(this);
    for (const QString &email : emails) {
        requests->AddProjectContributor(
            this, FProjectID, email,
            [self, email] {
                if (!self)
                    return;
                ContributorsDlgTakeRow(self->Lst_Members, email);
                --self->FAddCount;
                self->UpdateState();
                // Closes only when every invitation went through.
                if (self->FAddCount == 0 && !self->property("addFailed").toBool())
                    self->done(mrOk);
            },
            [self](const QString &AText) {
                if (!self)
                    return;
                self->setProperty("addFailed", true);
                --self->FAddCount;
                ShowMemberToast(AText);
                self->UpdateState();
            });
    }
}

// ------------------------------------------------------------------ contributors dialog

TFrm_EnterpriseContributorsDlg::TFrm_EnterpriseContributorsDlg(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("Frm_EnterpriseContributorsDlg"));
    DoCreateInitia({}, {TDialogShortKeyType::StEscape}, false);
    SetFormSize(520, 560);
    auto *v = new QVBoxLayout(ClientArea());
    v->setContentsMargins(20, 10, 20, 14);
    Txt_ProjectInfo = new QLabel(ClientArea());
    Txt_ProjectInfo->setObjectName(QStringLiteral("Txt_ProjectInfo"));
    v->addWidget(Txt_ProjectInfo);
    // Creates the input row and fills the five pointers through reference parameters. The layout
    // it returns is not needed, since Lay_Input already owns it.
    CreateContributorInputRow(ClientArea(), Lay_Input, Edt_UserEmail, Lab_Prompt, Btn_Add, Btn_RecentAdd);
    v->addWidget(Lay_Input);
    Lst_Members = ContributorsDlgList(ClientArea(), QStringLiteral("listboxitementerprisecontributor"));
    v->addWidget(Lst_Members, 1);
    v->addLayout(
        CreateContributorFootRow(ClientArea(), Lay_Action, Btn_Remove, Btn_Edit, QStringLiteral("Btn_Edit"), Btn_Close));
    // Lay_Action comes hidden from CreateContributorFootRow. Both stay so until SetProjectInfo
    // gets a project for which IsMine() is true.
    Lay_Input->hide();

    ExecAddDialog = [](TFrm_EnterpriseAddContributorDlg &ADlg) { return ADlg.exec(); };
    ExecNameDialog = [](TFormSetContributorName &ADlg) { return ADlg.exec(); };
    // Lab_Prompt lies inside the field and would cover the typed text, so it shows only while the
    // field is empty.
    connect(Edt_UserEmail, &QLineEdit::textChanged, this,
            [this] { Lab_Prompt->setVisible(Edt_UserEmail->text().isEmpty()); });
    connect(Btn_Add, &QPushButton::clicked, this, [this] { AddByAddress(); });
    connect(Btn_RecentAdd, &QPushButton::clicked, this, [this] {
        if (!FProjectInfo)
            return;
        TFrm_EnterpriseAddContributorDlg dlg(this);
        dlg.SetProjectID(FProjectInfo->ID());
        // Passes a pointer to the list, not a copy. That works because dlg is local to this
        // handler and ends before FMemberList does.
        dlg.SetAllMemberInfo(&FMemberList);
        const int r = ExecAddDialog(dlg);
        // The add dialog gives only addresses to the server and hands no members back, so the new
        // contributors show up through a reload.
        if (r == mrOk || r == mrYes)
            LoadMembers();
    });
    connect(Btn_Remove, &QPushButton::clicked, this, [this] { RemoveSelected(); });
    connect(Btn_Edit, &QPushButton::clicked, this, [this] { RenameSelected(); });
    connect(Btn_Close, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(Lst_Members, &QListWidget::itemSelectionChanged, this, [this] { UpdateSelection(); });
    // A double click does not pass through Btn_Edit, so RenameSelected checks for itself whether
    // renaming is allowed.
    connect(Lst_Members, &QListWidget::itemDoubleClicked, this, [this] { RenameSelected(); });
    InitStringResource();
}

void TFrm_EnterpriseContributorsDlg::InitStringResource()
{
    // Btn_Close is the last control made, so a call that finds it set can use the others.
    if (!Btn_Close)
        return;
    if (FProjectInfo) {
        // replace() changes the string in place, so it works on a copy and MessageStrs keeps its
        // "%s" for the next project.
        QString title = MessageStrs[msgTeamContributorsDlgTitle];
        SetTitle(title.replace(QStringLiteral("%s"), FProjectInfo->Title()));
    }
    Lab_Prompt->setText(MessageStrs[msgEnterpriseProjectContributorsInputUserEmailPrompt]);
    // The prompt is in no layout and has to be fitted to each new text.
    Lab_Prompt->adjustSize();
    Btn_Add->setToolTip(MessageStrs[msgEnterpriseProjectAddTeamMember]);
    Btn_RecentAdd->setToolTip(MessageStrs[msgEnterpriseProjectContributorsRecentAdd]);
    Btn_Remove->setText(MessageStrs[msgEnterpriseProjectContributorsRemove]);
    Btn_Edit->setText(MessageStrs[msgEnterpriseModifyContributorsName]);
    Btn_Close->setText(MessageStrs[msgClose]);
    UpdateCount();
}

// Sets the title and shows or hides the editing parts, but does not load members. Null is allowed
// and hides both parts. If the project changes after the first show, the caller has to run
// LoadMembers itself.
void TFrm_EnterpriseContributorsDlg::SetProjectInfo(TProjectInfo *AValue)
{
    FProjectInfo = AValue;
    const bool mine = AValue && AValue->IsMine();
    Lay_Action->setVisible(mine);
    Lay_Input->setVisible(mine);
    InitStringResource();
}

TMemberItem *TFrm_EnterpriseContributorsDlg::Item(int AIndex) const
{
    return ContributorsDlgItem(Lst_Members, AIndex);
}

void TFrm_EnterpriseContributorsDlg::showEvent(QShowEvent *AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    if (!FShown) {
        // Set even if LoadMembers returns early for want of a project, so a later show does not
        // try again.
        FShown = true;
        LoadMembers();
    }
}

// Counts FMemberList, not the rows, so it has to run after that list has changed: with 12 members
// "%d" becomes "12".
void TFrm_EnterpriseContributorsDlg::UpdateCount()
{
    QString text = MessageStrs[msgTeamContributorsCount];
    Txt_ProjectInfo->setText(text.replace(QStringLiteral("%d"), QString::number(FMemberList.size())));
}

// Replaces the rows and FMemberList together with what the server sends. Until the reply arrives,
// and also if it fails, the old ones stay.
void TFrm_EnterpriseContributorsDlg::LoadMembers()
{
    ITeamProjectRequests *requests = ITeamProjectRequests::I();
    if (!requests || !FProjectInfo)
        return;
    QPointer<TFrm_EnterpriseContributorsDlg> self(this);
    requests->GetContributorsInfo(
        this, FProjectInfo->ID(),
        [self](const QList<TEnterpriseMemberInfo> &AMembers) {
            if (!self)
                return;
            // The open document keeps its own copy of the members, refreshed here when there is a
            // manager, a document and its enterprise parameters.
            if (self->FProjectManager && self->FProjectManager->Document()
                && self->FProjectManager->Document()->EnterpriseParams())
                self->FProjectManager->Document()->EnterpriseParams()->MemberList = AMembers;
            // The reload drops the selected row, so the buttons that act on it are switched off
            // first.
            self->Btn_Remove->setEnabled(false);
            self->Btn_Edit->setEnabled(false);
            self->Lst_Members->clear();
            self->FMemberList.clear();
            for (const TEnterpriseMemberInfo &m : AMembers) {
                self->FMemberList.append(m);
                auto *item = new TMemberItem(self->Lst_Members, true);
                item->SetMemberInfo(m);
            }
            self->UpdateCount();
            // Clearing the field here means an address just added goes away only after success; a
            // failed add leaves it there to be corrected.
            self->Edt_UserEmail->clear();
            self->Edt_UserEmail->setFocus();
        },
        ContributorsDlgFailToast(self));
}

// Enables remove and rename for a selected row that is not the signed-in user's own.
// RemoveSelected and RenameSelected test these buttons, so this is where their rule is decided.
void TFrm_EnterpriseContributorsDlg::UpdateSelection()
{
    QListWidgetItem *current = Lst_Members->currentItem();
    bool can = false;
    // A row can be current without being selected, so both are asked for.
    if (current && current->isSelected() && current->type() == TMemberItem::KItemType) {
        const QString email = static_cast<TMemberItem *>(current)->MemberInfo().FEmail.trimmed();
        can = email.compare(ContributorsDlgSignedInEmail(), Qt::CaseInsensitive) != 0;
    }
    Btn_Remove->setEnabled(can);
    Btn_Edit->setEnabled(can);
}

// Reached from Btn_Add and from Enter in eventFilter, so it checks ownership itself. The address
// is tested before the request interface, which means a wrong address gets its own message even
// when no requests can be made.
void TFrm_EnterpriseContributorsDlg::AddByAddress()
{
    if (!FProjectInfo || !FProjectInfo->IsMine())
        return;
    const QString email = Edt_UserEmail->text().trimmed();
    if (!ContributorsDlgIsEmail(email)) {
        ShowMemberToast(MessageStrs[msgEnterpriseProjectContributorsInputUserEmailErrorHint]);
        return;
    }
    ITeamProjectRequests *requests = ITeamProjectRequests::I();
    if (!requests) {
        ShowMemberToast(MessageStrs[msgEnterpriseProjectAddContributorFailedHint]);
        return;
    }
    QPointer<TFrm_EnterpriseContributorsDlg> self(this);
    requests->AddProjectContributor(
        this, FProjectInfo->ID(), email,
        [self, email] {
            if (self && !email.isEmpty())
                self->LoadMembers();
        },
        ContributorsDlgFailToast(self));
}

void TFrm_EnterpriseContributorsDlg::RemoveSelected()
{
    QListWidgetItem *current = Lst_Members->currentItem();
    if (!FProjectInfo || !Btn_Remove->isEnabled() || !current || current->type() != TMemberItem::KItemType)
        return;
    ITeamProjectRequests *requests = ITeamProjectRequests::I();
    if (!requests)
        return;
    // The address is copied, not the row pointer, as a reload may delete the row before the reply
    // comes.
    const QString email = static_cast<TMemberItem *>(current)->MemberInfo().FEmail;
    QPointer<TFrm_EnterpriseContributorsDlg> self(this);
    requests->RemoveProjectContributor(
        this, FProjectInfo->ID(), email,
        [self, email] {
            if (!self)
                return;
            // The row and its FMemberList entry go together. The count is updated after both, and
            // the selection is judged again because another row may now be current.
            ContributorsDlgTakeRow(self->Lst_Members, email);
            for (int i = 0; i < self->FMemberList.size(); ++i)
                if (self->FMemberList[i].FEmail == email) {
                    self->FMemberList.removeAt(i);
                    break;
                }
            self->UpdateCount();
            self->UpdateSelection();
        },
        ContributorsDlgFailToast(self));
}

// Opens the name dialog for the current row and updates the list in place when the rename
// succeeds, without a reload. The row pointer is used only before the dialog opens.
void TFrm_EnterpriseContributorsDlg::RenameSelected()
{
    QListWidgetItem *current = Lst_Members->currentItem();
    if (!FProjectInfo || !FProjectInfo->IsMine() || !Btn_Edit->isEnabled() || !current
        || current->type() != TMemberItem::KItemType)
        return;
    auto *item = static_cast<TMemberItem *>(current);
    QPointer<TFrm_EnterpriseContributorsDlg> self(this);
    TFormSetContributorName dlg(this);
    dlg.SetMember(item->MemberInfo());
    const QString email = item->MemberInfo().FEmail;
    dlg.OnSuccess = [self, email](const TEnterpriseMemberInfo &AMember) {
        if (!self)
            return;
        // The row may have gone meanwhile: look it up again.
        for (int i = 0; i < self->Lst_Members->count(); ++i)
            if (self->Item(i) && self->Item(i)->MemberInfo().FEmail == email)
                self->Item(i)->SetMemberInfo(AMember);
        // FMemberList takes only the new name and keeps its other fields.
        for (TEnterpriseMemberInfo &m : self->FMemberList)
            if (m.FEmail == email)
                m.FName = AMember.FName;
    };
    ExecNameDialog(dlg);
}

// Enter acts on release, and only if a key press was seen in this window first. When Enter is
// pressed in another window and released here, FIsKeyPressed is false and no address is added.
bool TFrm_EnterpriseContributorsDlg::eventFilter(QObject *AObject, QEvent *AEvent)
{
    // The dialog sees every key while it shows; only keys pressed and released
    // in this dialog count, not those of a dialog it opened or of the window
    // that opened it.
    const QEvent::Type type = AEvent->type();
    auto *widget = qobject_cast<QWidget *>(AObject);
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && widget && widget->window() == this) {
        auto *key = static_cast<QKeyEvent *>(AEvent);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (type == QEvent::KeyPress) {
            FIsKeyPressed = true;
            // Enter adds the typed address wherever the focus is; a focused
            // button does not take it as a click.
            if (enter && qobject_cast<QAbstractButton *>(widget))
                return true;
        } else if (!key->isAutoRepeat()) {
            const bool pressed = FIsKeyPressed;
            FIsKeyPressed = false;
            if (enter && pressed && FProjectInfo && FProjectInfo->IsMine()) {
                AddByAddress();
                return true;
            }
        }
    }
    return TFrm_Dialog::eventFilter(AObject, AEvent);
}
