/*
 * Runs the dialogs that fetch an invitation link, edit the company record and pick members. The
 * link dialog is the view of its presenter: its first show event starts the request, the answer
 * returns through InitURL or ShowToastHint, and an overlay covers the dialog in between. The
 * company dialog edits a copy of the record, set by SetInfo and read back by Info. The picker
 * requests the members in its constructor and filters them by its settings once they arrive, so
 * InitDlgInfo has to run before that. Callbacks capture the dialog or presenter, so destructors
 * release the models first.
 */
#include "UEnterpriseMemberDialogs.h"

#include "libs/vxlib/kit/UPromptWindows.h"
#include "libs/vxcoms/VXControls.h"
#include "pcommon/language/UMessageID.h"
#include "team/data/UEnterpriseUtils.h"
#include "team/members/UEnterpriseShareMemberDlg.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The trimmed text with characters below code 33 removed at both ends.
QString MemberDlgTrim(const QString &AText)
{
    // Two indexes close in from both ends and the part between them is copied. For a tab, a space,
    // "Anna", a space and a line feed (8 characters), from stops at 2 and to at 6, so mid(2, 4)
    // gives "Anna". A text of blanks alone ends with from equal to to and gives an empty string.
    // Unlike QString::trimmed, this also drops control characters and keeps a non-breaking space
    // (code 160).
    int from = 0, to = int(AText.size());
    while (from < to && AText.at(from).unicode() < 33)
        ++from;
    while (to > from && AText.at(to - 1).unicode() < 33)
        --to;
    return AText.mid(from, to - from);
}

} // namespace

// ------------------------------------------------------------------ invitation link

TInviteMemberPresenter::TInviteMemberPresenter(IInviteMemberView *AView)
    : FView(AView), FModel(std::make_unique<TEnterpriseMemberManagerModel>())
{
}

// Shows the overlay, then asks the model for the link; either answer hides the overlay again. The
// callbacks hold a plain pointer to the presenter, so the model must not deliver an answer after
// the presenter is gone.
void TInviteMemberPresenter::RequestInviteURL()
{
    FView->ShowProgress();
    FModel->RequestGetInvitationLink(
        [this](const QString &ALink) {
            FView->InitURL(ALink);
            FView->HideProgress();
        },
        [this](const QString &AText) {
            // The overlay goes first, so the dialog is usable again by the time the reason is
            // shown.
            FView->HideProgress();
            FView->ShowToastHint(AText);
        });
}

TFormInviteMember::TFormInviteMember(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("FormInviteMember"));
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes{TDialogShortKeyType::StEscape}, false);
    SetFormSize(550, 240);
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(20, 10, 20, 14);
    Tx_PromptInfo = new QLabel(ClientArea());
    Tx_PromptInfo->setWordWrap(true);
    Tx_PromptInfo->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    layout->addWidget(Tx_PromptInfo, 1);
    Edt_URL = new QLineEdit(ClientArea());
    Edt_URL->setObjectName(QStringLiteral("Edt_URL"));
    Edt_URL->setReadOnly(true);
    layout->addWidget(Edt_URL);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Btn_Copy = new QPushButton(ClientArea());
    Btn_Copy->setObjectName(QStringLiteral("Btn_Copy"));
    // Stays disabled until HideProgress runs, since there is no link to copy before an answer.
    Btn_Copy->setEnabled(false);
    Btn_Cancel = new QPushButton(ClientArea());
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    buttons->addWidget(Btn_Copy);
    buttons->addWidget(Btn_Cancel);
    layout->addLayout(buttons);
    // The overlay is deliberately left out of the layout: it has to lie over the other controls,
    // so ShowProgress places it by hand.
    Lay_Indicator = new QWidget(ClientArea());
    Lay_Indicator->setObjectName(QStringLiteral("Lay_Indicator"));
    Ani_Indicator = new TAniIndicator(Lay_Indicator);
    Lay_Indicator->hide();
    connect(Btn_Copy, &QPushButton::clicked, this, [this] {
        QApplication::clipboard()->setText(Edt_URL->text());
        ShowToastHint(MessageStrs[msgEnterpriseMemberInviteLinkCopyHint]);
    });
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // The earlier call from the base returned without setting a text, so the captions are set
    // here, once Btn_Cancel exists.
    InitStringResource();
    FPresenter = std::make_unique<TInviteMemberPresenter>(this);
}

TFormInviteMember::~TFormInviteMember()
{
    // Releases the presenter and its model while the controls they report to still exist; the base
    // class destroys the child widgets later.
    FPresenter.reset();
}

void TFormInviteMember::InitStringResource()
{
    // The base asks before the controls exist.
    if (!Btn_Cancel)
        return;
    SetTitle(MessageStrs[msgEnterpriseInviteLinkTitle]);
    Tx_PromptInfo->setText(MessageStrs[msgEnterpriseMemberInvitePromptInfo]);
    Btn_Copy->setText(MessageStrs[msgCopy]);
    Btn_Cancel->setText(MessageStrs[msgClose]);
}

void TFormInviteMember::showEvent(QShowEvent *AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    // The flag is set before the request starts, so showing the dialog again sends nothing and
    // keeps the text already in Edt_URL.
    if (!FRequested) {
        FRequested = true;
        FPresenter->RequestInviteURL();
    }
}

void TFormInviteMember::InitURL(const QString &AURL)
{
    Edt_URL->setText(AURL);
    // The presenter hides the overlay as well after this call. HideProgress only sets fixed
    // states, so running it twice does no harm.
    HideProgress();
}

void TFormInviteMember::ShowProgress()
{
    // Size and centre are worked out on each call from the current client area. In an area 550
    // wide, an indicator 50 wide is moved to x = 250.
    Lay_Indicator->setGeometry(ClientArea()->rect());
    Ani_Indicator->move((Lay_Indicator->width() - Ani_Indicator->width()) / 2,
                        (Lay_Indicator->height() - Ani_Indicator->height()) / 2);
    Lay_Indicator->raise();
    Lay_Indicator->show();
    Ani_Indicator->SetEnabled(true);
    Btn_Copy->setEnabled(false);
    // The title bar's close button lies outside the client area, where the overlay cannot cover
    // it, so it is disabled separately. It may be absent, hence the check.
    if (BtnCloseWin())
        BtnCloseWin()->setEnabled(false);
}

void TFormInviteMember::HideProgress()
{
    Ani_Indicator->SetEnabled(false);
    Lay_Indicator->hide();
    Btn_Copy->setEnabled(true);
    if (BtnCloseWin())
        BtnCloseWin()->setEnabled(true);
}

bool TFormInviteMember::ProgressVisible() const
{
    // isHidden looks at the overlay's own state, whereas isVisible would also be false whenever
    // the dialog itself is not on screen.
    return !Lay_Indicator->isHidden();
}

void TFormInviteMember::ShowToastHint(const QString &AText)
{
    // An answer without a text raises no toast.
    if (!AText.isEmpty())
        ShowMemberToast(AText);
}

// ------------------------------------------------------------------ company info

TFrm_EnterpriseCompanyInfoDlg::TFrm_EnterpriseCompanyInfoDlg(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("Frm_EnterpriseCompanyInfoDlg"));
    DoCreateInitia(TDialogButtonTypes(),
                   TDialogShortKeyTypes{TDialogShortKeyType::StReturn, TDialogShortKeyType::StEscape}, false);
    SetFormSize(400, 200);
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(20, 10, 20, 14);
    auto *grid = new QGridLayout;
    Lab_CompanyName = new QLabel(ClientArea());
    Edt_CompanyName = new QLineEdit(ClientArea());
    Edt_CompanyName->setObjectName(QStringLiteral("Edt_CompanyName"));
    // QLineEdit applies this limit to typed text and to text set by SetInfo alike.
    Edt_CompanyName->setMaxLength(20);
    // Lets eventFilter see the field lose focus, which is when a missing name is reported.
    Edt_CompanyName->installEventFilter(this);
    Lab_Website = new QLabel(ClientArea());
    Edt_Website = new QLineEdit(ClientArea());
    Edt_Website->setObjectName(QStringLiteral("Edt_Website"));
    Edt_Website->setMaxLength(500);
    grid->addWidget(Lab_CompanyName, 0, 0);
    grid->addWidget(Edt_CompanyName, 0, 1);
    grid->addWidget(Lab_Website, 1, 0);
    grid->addWidget(Edt_Website, 1, 1);
    layout->addLayout(grid);
    layout->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Btn_OK = new QPushButton(ClientArea());
    Btn_OK->setObjectName(QStringLiteral("Btn_OK"));
    Btn_Cancel = new QPushButton(ClientArea());
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    buttons->addWidget(Btn_OK);
    buttons->addWidget(Btn_Cancel);
    layout->addLayout(buttons);
    // OK follows the trimmed name, so a name of spaces alone leaves it disabled. SetInfo's setText
    // passes through here too, which enables OK for a loaded record that has a name.
    connect(Edt_CompanyName, &QLineEdit::textChanged, this, [this](const QString &AText) {
        const bool named = !MemberDlgTrim(AText).isEmpty();
        Btn_OK->setEnabled(named);
        if (named)
            TPromptMessage::HidePrompt();
    });
    connect(Btn_OK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // The field starts empty and no textChanged has been sent yet, so the disabled state has to be
    // set by hand.
    Btn_OK->setEnabled(false);
    InitStringResource();
}

void TFrm_EnterpriseCompanyInfoDlg::InitStringResource()
{
    // The base asks before the controls exist.
    if (!Btn_Cancel)
        return;
    SetTitle(MessageStrs[msgEnterpriseCompanyInfoLink]);
    Lab_CompanyName->setText(MessageStrs[msgEnterpriseCompanyName]);
    Lab_Website->setText(MessageStrs[msgEnterpriseCompanyWebsite]);
    Btn_OK->setText(MessageStrs[msgOK]);
    Btn_Cancel->setText(MessageStrs[msgCancel]);
}

void TFrm_EnterpriseCompanyInfoDlg::SetInfo(const TEnterpriseCompanyInfo &AInfo)
{
    // The whole record is kept, so fields without a control of their own come back unchanged from
    // Info.
    FInfo = AInfo;
    Edt_CompanyName->setText(AInfo.FName);
    Edt_Website->setText(AInfo.FHomePage);
}

TEnterpriseCompanyInfo TFrm_EnterpriseCompanyInfoDlg::Info()
{
    // The trimmed texts are written into FInfo itself, which is why the method is not const.
    // Calling it again without an edit gives the same record.
    FInfo.FName = MemberDlgTrim(Edt_CompanyName->text());
    FInfo.FHomePage = MemberDlgTrim(Edt_Website->text());
    return FInfo;
}

void TFrm_EnterpriseCompanyInfoDlg::showEvent(QShowEvent *AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    // With the name selected and focused, typing replaces it at once.
    Edt_CompanyName->selectAll();
    Edt_CompanyName->setFocus();
}

bool TFrm_EnterpriseCompanyInfoDlg::CanAcceptReturn() const
{
    // Return is not refused here for a blank name; that check sits in done, which the buttons go
    // through as well.
    return true;
}

void TFrm_EnterpriseCompanyInfoDlg::ShowNamePrompt()
{
    TPromptMessage::ShowPrompt(Edt_CompanyName, MessageStrs[msgEnterpriseCompanyNameRequired]);
}

bool TFrm_EnterpriseCompanyInfoDlg::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if (AObject == Edt_CompanyName && AEvent->type() == QEvent::FocusOut) {
        if (Edt_CompanyName->text().isEmpty())
            ShowNamePrompt();
        else
            TPromptMessage::HidePrompt();
    }
    // The event is only watched: passing it on lets the line edit carry out its own handling of
    // the lost focus.
    return TFrm_Dialog::eventFilter(AObject, AEvent);
}

void TFrm_EnterpriseCompanyInfoDlg::done(int AResult)
{
    // A company keeps a name: no way out while it is blank.
    if (MemberDlgTrim(Edt_CompanyName->text()).isEmpty()) {
        // Returning without calling the base keeps the dialog open, whichever result was asked
        // for.
        ShowNamePrompt();
        return;
    }
    // The prompt is raised through static calls and is not a child control here, so it is taken
    // down before the dialog closes.
    TPromptMessage::HidePrompt();
    TFrm_Dialog::done(AResult);
}

// ------------------------------------------------------------------ member picker

TFrm_EnterpriseSelectMemberDlg::TFrm_EnterpriseSelectMemberDlg(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("Frm_EnterpriseSelectMemberDlg"));
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes{TDialogShortKeyType::StEscape}, false);
    SetFormSize(520, 560);
    QVBoxLayout *layout = CreateEnterpriseDialogBackground(ClientArea(), Lay_Background);
    Lst_Members = new QListWidget(Lay_Background);
    Lst_Members->setObjectName(QStringLiteral("Lst_Members"));
    layout->addWidget(Lst_Members, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Btn_OK = new QPushButton(Lay_Background);
    Btn_OK->setObjectName(QStringLiteral("Btn_OK"));
    Btn_OK->setEnabled(false);
    Btn_Cancel = new QPushButton(Lay_Background);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    buttons->addWidget(Btn_OK);
    buttons->addWidget(Btn_Cancel);
    layout->addLayout(buttons);
    Lab_Hint = new QLabel(ClientArea());
    Lab_Hint->setObjectName(QStringLiteral("Lab_Hint"));
    Lab_Hint->setAlignment(Qt::AlignCenter);
    // The hint spans the dialog: clicks go through it to Cancel.
    Lab_Hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    Lab_Hint->hide();
    AniIndicator_Progress = new TAniIndicator(ClientArea());
    AniIndicator_Progress->hide();
    Btn_OK->setText(MessageStrs[msgOK]);
    Btn_Cancel->setText(MessageStrs[msgCancel]);
    connect(Btn_OK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(Lst_Members, &QListWidget::itemClicked, this, [this](QListWidgetItem *AItem) { RowClicked(AItem); });

    FMemberModel = std::make_unique<TEnterpriseMemberManagerModel>();
    // The request leaves from the constructor, before the caller can pass any settings. FillList
    // therefore reads FInfo only when the answer comes.
    FMemberModel->RequestMemberList(
        [this](const QList<TEnterpriseMember> &AMembers) {
            SetLoading(false);
            // The model has to take the new list before FillList runs, because FillList reads
            // MemberArray and not the answer.
            FMemberModel->RefreshMemberList(AMembers);
            FillList();
        },
        [this](const QString &AText) {
            // On failure the list stays empty and the reason is laid over the whole client area,
            // raised above the background.
            Lab_Hint->setText(AText);
            Lab_Hint->setGeometry(ClientArea()->rect());
            Lab_Hint->show();
            Lab_Hint->raise();
            SetLoading(false);
        });
    SetLoading(true);
}

TFrm_EnterpriseSelectMemberDlg::~TFrm_EnterpriseSelectMemberDlg()
{
    FMemberModel.reset();
}

void TFrm_EnterpriseSelectMemberDlg::InitDlgInfo(const TSelectMemberDlgInfo &AInfo)
{
    FInfo = AInfo;
    SetTitle(AInfo.FTitle);
    Btn_OK->setText(AInfo.FOKText);
    Btn_Cancel->setText(AInfo.FCancelText);
}

bool TFrm_EnterpriseSelectMemberDlg::IsLoading() const
{
    // There is no separate flag: the enabled state of Lay_Background, which SetLoading passes to
    // ShowEnterpriseBusyIndicator, tells whether the dialog is loading.
    return !Lay_Background->isEnabled();
}

void TFrm_EnterpriseSelectMemberDlg::SetLoading(bool AOn)
{
    ShowEnterpriseBusyIndicator(this, AniIndicator_Progress, Lay_Background, AOn);
}

void TFrm_EnterpriseSelectMemberDlg::FillList()
{
    Lst_Members->setUpdatesEnabled(false);
    Lst_Members->clear();
    for (const TEnterpriseMember &m : FMemberModel->MemberArray()) {
        // A member is left out if it is the signed-in user and FIsContainSelf is off, or if its id
        // is already in FAddMembers. With ids 3 and 7 there, the loop below drops members 3 and 7
        // and offers the rest.
        bool skip = !FInfo.FIsContainSelf && TEnterpriseMemberManagerModel::IsSignedInUser(m);
        for (const TEnterpriseMember &had : FInfo.FAddMembers)
            skip = skip || had.FID == m.FID;
        if (skip)
            continue;
        auto *item = new TMemberListBoxItem(Lst_Members);
        item->SetItemType(itMember);
        item->SetMemberInfo(m);
        // The two-argument form of arg replaces both places in one pass, so a name that happens to
        // contain "%2" is shown as it is and not filled with the address.
        item->setText(QStringLiteral("%1  <%2>").arg(m.FName, m.FEmail));
        item->setSizeHint(QSize(0, 60));
        // The box must not react to clicks by itself: Qt would toggle it, RowClicked would toggle
        // it back, and a click on the box would change nothing.
        item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    Lst_Members->setUpdatesEnabled(true);
    // Each row starts unticked, so there is nothing to confirm yet.
    Btn_OK->setEnabled(false);
}

void TFrm_EnterpriseSelectMemberDlg::RowClicked(QListWidgetItem *AItem)
{
    if (!AItem)
        return;
    // "check.ischecked" of the row follows its ticked state.
    AItem->setCheckState(AItem->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    // OK is enabled while at least one row is ticked. The whole list is checked again, since
    // unticking one row says nothing about the others.
    bool any = false;
    for (int i = 0; i < Lst_Members->count(); ++i)
        any = any || Lst_Members->item(i)->checkState() == Qt::Checked;
    Btn_OK->setEnabled(any);
}

QList<TEnterpriseMember> TFrm_EnterpriseSelectMemberDlg::SelectMembers() const
{
    return UBrimEnterpriseType::GetCheckedMembers(Lst_Members);
}
