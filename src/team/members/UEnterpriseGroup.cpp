/*
 * Manages the list of enterprise groups through a model, a presenter and a dialog that acts as the
 * view. The dialog asks the presenter, the presenter has the model send the request, and on
 * success it updates the model first and the view second, because the dialog rebuilds its rows
 * from the presenter's groups. The dialog marks itself busy after each request, and the view call
 * that answers it, ToastHint included, ends that state.
 */
#include "UEnterpriseGroup.h"

#include "libs/vxlib/kit/UPromptWindows.h"
#include "UEnterpriseMemberModel.h"
#include "pcommon/access/UBrimEnterpriseNetManager.h"
#include "pcommon/language/UMessageID.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// Removing first keeps one entry for each ID and moves a group that was there to the end: adding 2
// to 1, 2, 3 gives 1, 3, 2.
void TEnterpriseGroupModel::AddGroup(const TEnterpriseGroupInfo &AGroup)
{
    RemoveGroup(AGroup);
    FGroups.append(AGroup);
}

// Only the ID counts, so a changed name does not matter and an unknown ID changes nothing.
void TEnterpriseGroupModel::RemoveGroup(const TEnterpriseGroupInfo &AGroup)
{
    FGroups.removeIf([&](const TEnterpriseGroupInfo &G) { return G.FGroupID == AGroup.FGroupID; });
}

// The request methods leave FGroups as it is; the presenter stores the result once a request has
// succeeded.
void TEnterpriseGroupModel::RequestGroups(std::function<void(const QList<TEnterpriseGroupInfo> &)> ASuccess,
                                          TFailProc AFail)
{
    TBrimEnterpriseNetManager::I().GroupGetList(this, std::move(ASuccess), std::move(AFail));
}

void TEnterpriseGroupModel::RequestAddGroup(const TEnterpriseGroupInfo &AGroup,
                                            std::function<void(const TEnterpriseGroupInfo &)> ASuccess, TFailProc AFail)
{
    TBrimEnterpriseNetManager::I().GroupAdd(this, AGroup, std::move(ASuccess), std::move(AFail));
}

void TEnterpriseGroupModel::RequestRemoveGroup(const TEnterpriseGroupInfo &AGroup,
                                               std::function<void(const QString &)> ASuccess, TFailProc AFail)
{
    TBrimEnterpriseNetManager::I().GroupRemove(this, AGroup, std::move(ASuccess), std::move(AFail));
}

TEnterpriseGroupPresenter::TEnterpriseGroupPresenter(IEnterpriseGroupView *AView)
    : FView(AView), FModel(std::make_unique<TEnterpriseGroupModel>())
{
}

void TEnterpriseGroupPresenter::GetGroups()
{
    FModel->RequestGroups(
        [this](const QList<TEnterpriseGroupInfo> &AGroups) {
            // Has to come before InitGroups, since the dialog ignores the list it is passed and
            // reads the model.
            FModel->SetGroups(AGroups);
            FView->InitGroups(AGroups);
        },
        [this](const QString &AText) { FView->ToastHint(AText); });
}

void TEnterpriseGroupPresenter::AddGroup(const TEnterpriseGroupInfo &AGroup)
{
    FModel->RequestAddGroup(
        AGroup,
        [this](const TEnterpriseGroupInfo &ACreated) {
            // Stores the group from the reply, not the one sent, as the dialog sends an ID of 0.
            FModel->AddGroup(ACreated);
            FView->AddGroup(ACreated);
        },
        [this](const QString &AText) { FView->ToastHint(AText); });
}

void TEnterpriseGroupPresenter::RemoveGroup(const TEnterpriseGroupInfo &AGroup)
{
    FModel->RequestRemoveGroup(
        AGroup,
        [this, AGroup](const QString &AText) {
            FView->ToastHint(AText);
            FModel->RemoveGroup(AGroup);
            FView->RemoveGroup(AGroup);
        },
        [this](const QString &AText) { FView->ToastHint(AText); });
}

TFrm_EnterpriseGroupInfoDlg::TFrm_EnterpriseGroupInfoDlg(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("Frm_EnterpriseGroupInfoDlg"));
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes{TDialogShortKeyType::StEscape}, false);
    SetFormSize(400, 420);
    auto *outer = new QVBoxLayout(ClientArea());
    outer->setContentsMargins(0, 0, 0, 0);
    // Holds the controls so that SetBusy can disable them in one go. The progress indicator is a
    // child of ClientArea() instead and stays enabled.
    FContent = new QWidget(ClientArea());
    outer->addWidget(FContent);
    auto *layout = new QVBoxLayout(FContent);
    layout->setContentsMargins(20, 12, 20, 12);
    Lab_Add = new QLabel(FContent);
    layout->addWidget(Lab_Add);
    auto *addRow = new QHBoxLayout;
    Edt_Add = new QLineEdit(FContent);
    Edt_Add->setObjectName(QStringLiteral("Edt_Add"));
    Edt_Add->setMaxLength(20);
    Edt_Add->installEventFilter(this);
    Btn_Add = new QPushButton(FContent);
    Btn_Add->setObjectName(QStringLiteral("Btn_Add"));
    Btn_Add->setEnabled(false);
    addRow->addWidget(Edt_Add, 1);
    addRow->addWidget(Btn_Add);
    layout->addLayout(addRow);
    Lst_Members = new QListWidget(FContent);
    Lst_Members->setObjectName(QStringLiteral("Lst_Members"));
    layout->addWidget(Lst_Members, 1);
    auto *buttons = new QHBoxLayout;
    Btn_Remove = new QPushButton(FContent);
    Btn_Remove->setObjectName(QStringLiteral("Btn_Remove"));
    Btn_Remove->setEnabled(false);
    Btn_Close = new QPushButton(FContent);
    Btn_Close->setObjectName(QStringLiteral("Btn_Close"));
    buttons->addWidget(Btn_Remove);
    buttons->addStretch(1);
    buttons->addWidget(Btn_Close);
    layout->addLayout(buttons);
    AniIndicator_Progress = new TAniIndicator(ClientArea());
    AniIndicator_Progress->hide();

    connect(Edt_Add, &QLineEdit::textChanged, this,
            [this](const QString &AText) { Btn_Add->setEnabled(!AText.trimmed().isEmpty()); });
    connect(Btn_Add, &QPushButton::clicked, this, [this] { DoAdd(); });
    connect(Btn_Remove, &QPushButton::clicked, this, [this] { DoRemove(); });
    connect(Btn_Close, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(Lst_Members, &QListWidget::itemSelectionChanged, this,
            [this] { Btn_Remove->setEnabled(!Lst_Members->selectedItems().isEmpty()); });
    InitStringResource();

    // Comes last because the presenter's replies work on the controls made above.
    FPresenter = std::make_unique<TEnterpriseGroupPresenter>(this);
    FPresenter->GetGroups();
    SetBusy(true);
}

TFrm_EnterpriseGroupInfoDlg::~TFrm_EnterpriseGroupInfoDlg() = default;

void TFrm_EnterpriseGroupInfoDlg::InitStringResource()
{
    // The base asks before the controls exist.
    if (!Btn_Close)
        return;
    SetTitle(MessageStrs[msgEnterpriseGroupManagement]);
    Lab_Add->setText(MessageStrs[msgEnterpriseGroupAddLabel]);
    Btn_Add->setText(MessageStrs[msgAdd]);
    Btn_Remove->setText(MessageStrs[msgDelete]);
    Btn_Close->setText(MessageStrs[msgClose]);
}

// The indicator does not count as visible until the dialog itself is shown, so the disabled
// content is what reports the first request before then.
bool TFrm_EnterpriseGroupInfoDlg::IsBusy() const
{
    return AniIndicator_Progress->isVisible() || !FContent->isEnabled();
}

void TFrm_EnterpriseGroupInfoDlg::SetBusy(bool AOn)
{
    AniIndicator_Progress->setVisible(AOn);
    AniIndicator_Progress->SetEnabled(AOn);
    if (AOn)
        AniIndicator_Progress->raise();
    FContent->setEnabled(!AOn);
}

// The indicator is in no layout and is centred by hand: 50 wide in an area of 400, it goes to x =
// 175.
void TFrm_EnterpriseGroupInfoDlg::resizeEvent(QResizeEvent *AEvent)
{
    TFrm_Dialog::resizeEvent(AEvent);
    const QSize area = ClientArea()->size();
    AniIndicator_Progress->move((area.width() - AniIndicator_Progress->width()) / 2,
                                (area.height() - AniIndicator_Progress->height()) / 2);
}

bool TFrm_EnterpriseGroupInfoDlg::eventFilter(QObject *AObject, QEvent *AEvent)
{
    // Enter in the name field adds the group, on release as the button would.
    if (AObject == Edt_Add && (AEvent->type() == QEvent::KeyPress || AEvent->type() == QEvent::KeyRelease)) {
        const int key = static_cast<QKeyEvent *>(AEvent)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (AEvent->type() == QEvent::KeyRelease && Btn_Add->isEnabled() && !Edt_Add->text().trimmed().isEmpty())
                DoAdd();
            // Press and release are both swallowed, even with the button disabled, so the base
            // class never handles Enter from this field.
            return true;
        }
    }
    return TFrm_Dialog::eventFilter(AObject, AEvent);
}

void TFrm_EnterpriseGroupInfoDlg::RebuildList()
{
    Lst_Members->clear();
    for (const TEnterpriseGroupInfo &g : FPresenter->Groups()) {
        auto *item = new QListWidgetItem(g.FGroupName, Lst_Members);
        // The ID travels with the row, and DoRemove reads it back from there to name the group.
        item->setData(Qt::UserRole, g.FGroupID);
        item->setSizeHint(QSize(0, 30));
    }
}

void TFrm_EnterpriseGroupInfoDlg::InitGroups(const QList<TEnterpriseGroupInfo> &)
{
    RebuildList();
    // Clearing the field also disables Btn_Add through textChanged.
    Edt_Add->clear();
    SetBusy(false);
}

void TFrm_EnterpriseGroupInfoDlg::DoAdd()
{
    const QString name = Edt_Add->text().trimmed();
    if (name.isEmpty())
        return;
    FPresenter->AddGroup({0, name});
    SetBusy(true);
}

void TFrm_EnterpriseGroupInfoDlg::AddGroup(const TEnterpriseGroupInfo &)
{
    // The empty argument does no harm: InitGroups ignores it and shows the model, which already
    // has the new group.
    InitGroups({});
    Btn_Remove->setEnabled(false);
    // Works only after InitGroups has ended the busy state, as a disabled field cannot take the
    // focus.
    Edt_Add->setFocus();
    // The callback runs after an add as well as after a removal.
    if (OnGroupRemove)
        OnGroupRemove();
}

void TFrm_EnterpriseGroupInfoDlg::DoRemove()
{
    QListWidgetItem *item = Lst_Members->currentItem();
    // The current row may not be selected; the button is then corrected and nothing is sent.
    if (!item || !item->isSelected()) {
        Btn_Remove->setEnabled(false);
        return;
    }
    FPresenter->RemoveGroup({item->data(Qt::UserRole).toLongLong(), item->text()});
    SetBusy(true);
}

// The model has dropped the group by now, so the rebuilt list comes without it.
void TFrm_EnterpriseGroupInfoDlg::RemoveGroup(const TEnterpriseGroupInfo &)
{
    if (OnGroupRemove)
        OnGroupRemove();
    Btn_Remove->setEnabled(false);
    RebuildList();
    SetBusy(false);
}

// Ends the busy state too, since after a failed request no other view call follows.
void TFrm_EnterpriseGroupInfoDlg::ToastHint(const QString &AHint)
{
    ShowMemberToast(AHint);
    SetBusy(false);
}
