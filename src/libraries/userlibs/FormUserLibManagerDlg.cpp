/*
 * Lists the user's libraries and lets a row edit, synchronise, export, share, publish, hide or
 * delete its library. On the first show the dialog asks the sync object for the cloud list, and
 * ListItems then builds the rows from FUserLibGroup. A row borrows its record: service requests
 * answer by callback, local changes go through the record's group, and Fill and Arrange bring the
 * row up to date. ShowShade and OnDeleteProc lead back to the dialog. The manager's
 * IsNeedBuildLibrary flag carries the need for a rebuild from a row to the code that calls
 * BuildLibrary.
 */
#include "libraries/userlibs/FormUserLibManagerDlg.h"

#include "dialogs/UAlert.h"
#include "libraries/userlibs/FormAddComToLibDlg.h"
#include "libraries/userlibs/FormEnterpriseLibShareDlg.h"
#include "libraries/userlibs/UBrimUserLibAsset.h"
#include "libraries/userlibs/UBrimUserLibManager.h"
#include "libraries/userlibs/UBrimUserLibSync.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "pcommon/access/UUserManager.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/language/UMessageID.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int KUserLibItemWidth = 450;
// The thumbnail's 100 with the layout's margins of 10 above and 20 below; paintEvent uses the
// lowest 10 as the gap between rows.
constexpr int KUserLibItemHeight = 130;

// Empty when nobody is signed in. IsOwnLib then accepts just the libraries that name no owner.
QString UserLibManagerMyEmail()
{
    const TUserInfo *user = TUserManager::HasInstance() ? TUserManager::I().CurrentUser() : nullptr;
    return user ? user->Email() : QString();
}

TBrimUserLibSync *UserLibManagerSync()
{
    return TBrimUserLibManager::HasInstance() ? TBrimUserLibManager::I()->UserLibSync() : nullptr;
}

void UserLibManagerGrey(QLabel *ALabel, bool AGrey)
{
    // An empty style sheet gives the label its normal colour back, so a row can be arranged again
    // after the deleted mark has gone.
    ALabel->setStyleSheet(AGrey ? QStringLiteral("color: #CCCCCC") : QString());
}

} // namespace

// ---------------------------------------------------------------- row

TFrame_UserLibItem::TFrame_UserLibItem(QWidget *AOwner) : QWidget(AOwner)
{
    setFixedHeight(KUserLibItemHeight);
    setMinimumWidth(KUserLibItemWidth);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(10, 10, 20, 20);
    outer->setSpacing(10);
    Img_Thumb = new QLabel(this);
    Img_Thumb->setFixedSize(100, 100);
    Img_Thumb->setScaledContents(true);
    Img_IsPublic = new QLabel(Img_Thumb);
    Img_IsPublic->setFixedSize(16, 16);
    Img_IsPublic->setStyleSheet(QStringLiteral("background: #1E90FF; border-radius: 8px"));
    Img_IsPublic->hide();
    outer->addWidget(Img_Thumb, 0, Qt::AlignTop);
    auto *main = new QVBoxLayout;
    main->setSpacing(2);
    auto *top = new QHBoxLayout;
    Lab_Name = new QLabel(this);
    Lab_Name->setObjectName(QStringLiteral("Lab_Name"));
    QFont f = Lab_Name->font();
    f.setPixelSize(16);
    Lab_Name->setFont(f);
    top->addWidget(Lab_Name, 1);
    // Takes the member by reference and creates the button straight into it. The order of the
    // calls is the order from left to right.
    const auto button = [this, top](const char *AName, QPushButton *&AButton) {
        AButton = new QPushButton(this);
        AButton->setObjectName(QLatin1String(AName));
        AButton->setFlat(true);
        AButton->setMinimumHeight(28);
        top->addWidget(AButton);
    };
    button("Btn_Edit", Btn_Edit);
    button("Btn_Sync", Btn_Sync);
    button("Btn_Export", Btn_Export);
    button("Btn_Delete", Btn_Delete);
    main->addLayout(top);
    auto *owner = new QHBoxLayout;
    Lab_OwnerTitle = new QLabel(this);
    Lab_OwnerEmail = new QLabel(this);
    Lab_Sharecount = new QLabel(this);
    owner->addWidget(Lab_OwnerTitle);
    owner->addWidget(Lab_OwnerEmail, 1);
    owner->addWidget(Lab_Sharecount);
    main->addLayout(owner);
    Lab_Description = new QLabel(this);
    Lab_Description->setWordWrap(true);
    main->addWidget(Lab_Description, 1);
    auto *bottom = new QHBoxLayout;
    Chk_LibShow = new QCheckBox(this);
    Chk_LibShow->setObjectName(QStringLiteral("Chk_LibShow"));
    bottom->addWidget(Chk_LibShow, 1);
    Btn_Share = new QPushButton(this);
    Btn_Share->setObjectName(QStringLiteral("Btn_Share"));
    Btn_Share->setMinimumWidth(86);
    bottom->addWidget(Btn_Share);
    Btn_Publish = new QPushButton(this);
    Btn_Publish->setObjectName(QStringLiteral("Btn_Publish"));
    bottom->addWidget(Btn_Publish);
    main->addLayout(bottom);
    outer->addLayout(main, 1);
    connect(Btn_Edit, &QPushButton::clicked, this, [this] { Btn_EditClick(); });
    connect(Btn_Sync, &QPushButton::clicked, this, [this] { Btn_SyncClick(); });
    connect(Btn_Delete, &QPushButton::clicked, this, [this] { Btn_DeleteClick(); });
    connect(Btn_Publish, &QPushButton::clicked, this, [this] { Btn_PublishClick(); });
    connect(Btn_Export, &QPushButton::clicked, this, [this] { Btn_ExportClick(); });
    connect(Btn_Share, &QPushButton::clicked, this, [this] { Btn_ShareClick(); });
    // Bound to clicked, which a user's click sends and setChecked does not. Arrange sets the box
    // from the record, and with toggled that would run Chk_LibShowChange again and could start a
    // rebuild.
    connect(Chk_LibShow, &QCheckBox::clicked, this, [this] { Chk_LibShowChange(); });
    InitStringResource();
}

void TFrame_UserLibItem::InitStringResource()
{
    Btn_Edit->setText(MessageStrs[msgEdit]);
    Btn_Sync->setText(MessageStrs[msgUserLibSync]);
    Btn_Export->setText(MessageStrs[msgExport]);
    Btn_Share->setText(MessageStrs[msgUserLibShareToUser]);
    // The caption depends on the record, which is still null when the constructor calls this. Fill
    // therefore calls it again once a library is set.
    Btn_Delete->setText(FUserLib && FUserLib->Info().IsPublicLib ? MessageStrs[msgUserLibRemovePublicLib]
                                                                  : MessageStrs[msgDelete]);
    // The row's buttons tell what they do when hovered, too.
    for (QPushButton *b : {Btn_Edit, Btn_Sync, Btn_Export, Btn_Delete})
        b->setToolTip(b->text());
    Lab_OwnerTitle->setText(MessageStrs[msgUserLibOwner]);
    Chk_LibShow->setText(MessageStrs[msgUserLibShowUserLib]);
}

void TFrame_UserLibItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(QRect(0, 0, width(), height() - 10), QColor::fromRgba(0xFFF0F0F0));
    p.fillRect(QRect(0, height() - 10, width(), 10), Qt::white);
}

// The record is borrowed and has to stay alive as long as the row points to it. Fill writes the
// texts and the picture, Arrange decides which controls are visible; both do nothing on null.
void TFrame_UserLibItem::SetUserLib(TBrimUserLibAsset *ALib)
{
    FUserLib = ALib;
    // Remembers the state the row started from. Chk_LibShowChange compares against it to see
    // whether a rebuild is due, and CompleteDeletion uses it to tell whether a shown library has
    // gone.
    FIsShow = ALib && ALib->Info().IsShow;
    Fill();
    Arrange();
}

// A library without an owner address counts as the user's own, as one that has not been given an
// owner yet would. The comparison is exact, so a difference in capitals makes it someone else's.
bool TFrame_UserLibItem::IsOwnLib() const
{
    return FUserLib && (FUserLib->Info().OwnerEmail.isEmpty() || FUserLib->Info().OwnerEmail == UserLibManagerMyEmail());
}

void TFrame_UserLibItem::Fill()
{
    if (!FUserLib)
        return;
    const TBrimUserLibInfo &info = FUserLib->Info();
    Lab_Name->setText(info.Name);
    Lab_Description->setText(info.Description);
    // The replacement is done on a temporary copy, since replace changes the string it is called
    // on and the message has to keep its %d for other rows. With a ShareCount of 3 the %d becomes
    // 3.
    Lab_Sharecount->setText(QString(MessageStrs[msgUserLibShareCount]).replace(QStringLiteral("%d"),
                                                                              QString::number(info.ShareCount)));
    Lab_OwnerEmail->setText(info.OwnerEmail);
    QImage thumb;
    if (QFile::exists(FUserLib->GetThumbFile()))
        thumb.load(FUserLib->GetThumbFile());
    Img_Thumb->setPixmap(QPixmap::fromImage(thumb.isNull() ? UserLibDefaultThumb() : thumb));
    InitStringResource();
}

// Sets the visible controls from the record's flags. The blocks for an own library run in order
// and a later one overrides an earlier one, so their order is part of the result. An own library
// that is not shared ends with Publish, Edit, Export and Delete; once shared and downloaded it has
// Share and Sync in place of Publish.
void TFrame_UserLibItem::Arrange()
{
    if (!FUserLib)
        return;
    const TBrimUserLibInfo &info = FUserLib->Info();
    // These four start hidden, so the branches below name just the ones they want; without this a
    // button from an earlier state would stay.
    for (QWidget *w : {static_cast<QWidget *>(Btn_Edit), static_cast<QWidget *>(Btn_Sync),
                       static_cast<QWidget *>(Btn_Export), static_cast<QWidget *>(Btn_Delete)})
        w->hide();
    Chk_LibShow->setChecked(info.IsShow);
    QFont f = Lab_Name->font();
    f.setStrikeOut(info.IsCloudDeleted);
    Lab_Name->setFont(f);
    Lab_Name->setToolTip(QString());
    for (QLabel *l : {Lab_Description, Lab_OwnerTitle, Lab_OwnerEmail, Lab_Sharecount})
        UserLibManagerGrey(l, info.IsCloudDeleted);
    // Someone else's library: Edit and Export stay hidden. Delete appears for a subscription or
    // for a library deleted on the service, where it is the way to clear away the row.
    if (!IsOwnLib()) {
        Chk_LibShow->show();
        Btn_Publish->hide();
        Btn_Share->hide();
        Lab_Sharecount->hide();
        Btn_Sync->show();
        Lab_OwnerTitle->show();
        Lab_OwnerEmail->show();
        if (info.IsCloudDeleted) {
            Lab_Name->setToolTip(info.IsPublicLib ? MessageStrs[msgUserLibCloudDeleted]
                                                  : MessageStrs[msgUserLibShareCanceled]);
            Chk_LibShow->hide();
            Btn_Sync->hide();
            Btn_Delete->show();
        }
        Img_IsPublic->setVisible(info.IsAddPublicLib);
        if (info.IsAddPublicLib)
            Btn_Delete->show();
        return;
    }
    Img_IsPublic->hide();
    Btn_Publish->show();
    Btn_Share->show();
    Btn_Edit->show();
    Btn_Export->show();
    Btn_Delete->show();
    Chk_LibShow->show();
    const bool ownerLine = info.IsShared || info.IsCloudDeleted;
    Lab_OwnerTitle->setVisible(ownerLine);
    Lab_OwnerEmail->setVisible(ownerLine);
    Lab_Sharecount->setVisible(ownerLine);
    if (info.IsShared) {
        Btn_Publish->setText(MessageStrs[msgUserLibRemovePublish]);
        Btn_Publish->setProperty("tag", 1);
        Btn_Publish->hide();
    } else {
        Btn_Publish->setText(MessageStrs[msgUpload]);
        Btn_Publish->setProperty("tag", 0);
        Btn_Share->hide();
    }
    // Until the library has been downloaded there is nothing local to edit, export or publish.
    if (info.IsNeedDownlaod) {
        Btn_Publish->hide();
        Btn_Share->hide();
        Btn_Edit->hide();
        Btn_Export->hide();
        Btn_Sync->show();
        Btn_Delete->show();
    }
    // Comes after the other blocks so that it wins: a library deleted on the service can no longer
    // be shared or published from here, whatever its other flags say.
    if (info.IsCloudDeleted) {
        Lab_Name->setToolTip(MessageStrs[msgUserLibCloudDeleted]);
        Btn_Publish->hide();
        Btn_Share->hide();
        Btn_Edit->hide();
        Btn_Export->hide();
        Chk_LibShow->hide();
        Btn_Delete->show();
    }
    Btn_Sync->setVisible(info.IsShared);
}

// Makes the callback shared by the sync and publish requests. It holds the row by QPointer and the
// text by value, because it runs after the click handler has returned and perhaps after the dialog
// has closed. The row is refreshed on failure too, since the record may have changed part of the
// way.
std::function<void(const TUserLibSyncCallBackInfo &)> TFrame_UserLibItem::Reporter(const QString &ASuccess)
{
    return [self = QPointer<TFrame_UserLibItem>(this), ASuccess](const TUserLibSyncCallBackInfo &AInfo) {
        if (!self)
            return;
        if (self->ShowShade)
            self->ShowShade(false);
        TToast::ShowToast(AInfo.Code != 0 ? AInfo.ServerMessage : ASuccess, false);
        self->Fill();
        self->Arrange();
    };
}

void TFrame_UserLibItem::Btn_SyncClick()
{
    TBrimUserLibSync *sync = UserLibManagerSync();
    if (!FUserLib || !sync)
        return;
    if (ShowShade)
        ShowShade(true);
    const TBrimUserLibInfo &info = FUserLib->Info();
    const auto report = Reporter(MessageStrs[msgUserLibSyncSucceedHint]);
    // The order sets the priority: with both flags set the library is downloaded, not sent. With
    // neither set the service is just asked how things stand.
    if (info.IsNeedDownlaod)
        sync->DownloadUserLib(info.ID, info.LibID, report);
    else if (info.IsMotified)
        sync->SyncUserLib(info.ID, report);
    else
        sync->CheckSyncInfo(info.ID, report);
}

void TFrame_UserLibItem::Btn_PublishClick()
{
    TBrimUserLibSync *sync = UserLibManagerSync();
    if (!FUserLib || !sync)
        return;
    if (ShowShade)
        ShowShade(true);
    const TBrimUserLibInfo &info = FUserLib->Info();
    if (info.IsShared)
        sync->RemovePublishUserLib(info.ID, info.LibID, Reporter(MessageStrs[msgUserLibRemovePublishSucceedHint]));
    else
        sync->PublishUserLib(info.ID, Reporter(MessageStrs[msgUserLibUploadSucceedHint]));
}

// Last step of a deletion, run after the library has been removed. The flag is set before
// OnDeleteProc because DoItemDeleted reads it to decide on the rebuild.
void TFrame_UserLibItem::CompleteDeletion()
{
    // Writes the flag just when it is still false: deleting a hidden library, with FIsShow false,
    // would otherwise cancel a rebuild that is already waiting.
    if (TBrimUserLibManager::HasInstance() && !TBrimUserLibManager::I()->IsNeedBuildLibrary)
        TBrimUserLibManager::I()->IsNeedBuildLibrary = FIsShow;
    // Cleared before the dialog is told, as the record has gone; the handlers of this row test the
    // pointer and then do nothing.
    FUserLib = nullptr;
    if (OnDeleteProc)
        OnDeleteProc(objectName());
}

// Three ways out, tested in this order: a subscription to someone else's library, a shared library
// that is not public, and the rest, which is removed locally through its group. A public library
// with IsShared false passes both service cases and reaches the last one.
void TFrame_UserLibItem::Btn_DeleteClick()
{
    TBrimUserLibSync *sync = UserLibManagerSync();
    if (!FUserLib || !sync)
        return;
    // A copy, so that the IDs and flags stay readable while the question is open and after the
    // record itself is removed.
    const TBrimUserLibInfo info = FUserLib->Info();
    if (info.IsPublicLib && info.IsShared && !IsOwnLib()) {
        // A subscription: cancelled on the service, which also removes the local copy.
        const int r = TAlert::YesNo(MessageStrs[msgUserLibRemovePublicLibQuery]);
        if (r != mrOk && r != mrYes)
            return;
        if (ShowShade)
            ShowShade(true);
        sync->RemovePublicLib(info.ID, info.LibID, [self = QPointer<TFrame_UserLibItem>(this)](const TUserLibSyncCallBackInfo &AInfo) {
            if (!self)
                return;
            if (self->ShowShade)
                self->ShowShade(false);
            // On failure the library and its row stay. The shade is lifted before this test, so
            // the list is usable again either way.
            if (AInfo.Code != 0) {
                TToast::ShowToast(AInfo.ServerMessage, false);
                self->Arrange();
            } else {
                self->CompleteDeletion();
            }
        });
        return;
    }
    if (info.IsShared && !info.IsPublicLib) {
        const int r = TAlert::YesNo(MessageStrs[msgUserLibRemovePublishLibHint]);
        if (r != mrOk && r != mrYes)
            return;
        if (ShowShade)
            ShowShade(true);
        // The same pattern as for a subscription: the row leaves the list after the service has
        // confirmed, not at the click.
        sync->RemoveUserLib(info.ID, info.LibID, [self = QPointer<TFrame_UserLibItem>(this)](const TUserLibSyncCallBackInfo &AInfo) {
            if (!self)
                return;
            if (self->ShowShade)
                self->ShowShade(false);
            if (AInfo.Code != 0) {
                TToast::ShowToast(AInfo.ServerMessage, false);
                self->Arrange();
            } else {
                self->CompleteDeletion();
            }
        });
        return;
    }
    const int r = TAlert::YesNo(MessageStrs[msgUserLibRemoveUserLibQuery]);
    if (r != mrOk && r != mrYes)
        return;
    TBrimUserLibGroup *group = FUserLib->Group();
    // The row leaves the list just when the group reports success. The second argument is false
    // for a public library and true for the others.
    if (group && group->RemoveLib(FUserLib, !info.IsPublicLib))
        CompleteDeletion();
}

void TFrame_UserLibItem::Btn_EditClick()
{
    // The flag keeps a second dialog from opening while exec runs its own event loop, in which
    // further clicks can arrive.
    if (!FUserLib || FIsShowEditDlg || !FUserLib->Group())
        return;
    FIsShowEditDlg = true;
    TFrm_AddLibDlg dlg(window());
    dlg.SetUserLib(FUserLib);
    dlg.SetTitle(MessageStrs[msgUserLibEditLibInfoTitle]);
    dlg.Btn_Yes->setText(MessageStrs[msgOK]);
    // The pointer is tested again because events handled during exec may have cleared it.
    if (dlg.exec() == mrOk && FUserLib) {
        const QString id = FUserLib->Info().ID;
        // The picture is saved after the record has accepted the change, so a refused edit leaves
        // the old thumbnail file alone. A library that is not shown needs no rebuild.
        if (FUserLib->Group()->EditLibInfo(id, dlg.LibName(), dlg.LibDescription(), dlg.IsThumbMotified())) {
            if (dlg.IsThumbMotified())
                dlg.Thumb().save(FUserLib->GetThumbFile(), "PNG");
            if (FUserLib->Info().IsShow)
                TBrimUserLibManager::I()->BuildLibrary(true, id);
        }
        Fill();
    }
    FIsShowEditDlg = false;
}

// Asks for the target file and gives an empty name when the user cancels. Being a std::function,
// it can be replaced to supply a name without a dialog. A name typed without an extension gets the
// default one: parts becomes parts.bkl.
std::function<QString(QWidget *, const QString &)> TFrame_UserLibItem::AskExportFile = [](QWidget *AOwner,
                                                                                           const QString &AName) {
    QFileDialog dialog(AOwner);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("bkl"));
    dialog.setNameFilter(QStringLiteral("Brimlake LibFile(*.bkl)"));
    dialog.selectFile(AName);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                   : QString();
};

void TFrame_UserLibItem::Btn_ExportClick()
{
    // Calling an empty std::function throws, so AskExportFile is tested along with the record.
    if (!FUserLib || !FUserLib->Group() || !AskExportFile)
        return;
    const QString file = AskExportFile(window(), FUserLib->Info().Name);
    if (file.isEmpty())
        return;
    const bool ok = FUserLib->Group()->ExportLib(FUserLib->Info().ID, file);
    TToast::ShowToast(MessageStrs[ok ? msgExportCompleted : msgExportFail], false);
}

void TFrame_UserLibItem::Btn_ShareClick()
{
    if (!FUserLib || FIsShowShareDlg)
        return;
    FIsShowShareDlg = true;
    // The dialog runs an event loop in which this row may be freed. After exec the members are
    // touched just when the pointer still holds; the flag is a member too and so is reset after
    // that test.
    QPointer<TFrame_UserLibItem> self(this);
    TFrm_EnterpriseLibShareDlg dlg(window());
    dlg.SetUserLib(FUserLib);
    dlg.exec();
    if (!self)
        return;
    FIsShowShareDlg = false;
    // The dialog kept the share count in the library's record; Escape
    // closes it too, so the row is filled whatever the result.
    Fill();
    Arrange();
}

void TFrame_UserLibItem::Chk_LibShowChange()
{
    if (!FUserLib || !FUserLib->Group())
        return;
    // The record is read back from here on, not the box: should ShowLib leave it unchanged,
    // Arrange puts the tick back to what the record says.
    FUserLib->Group()->ShowLib(FUserLib->Info().ID, Chk_LibShow->isChecked());
    Arrange();
    TBrimUserLibManager *m = TBrimUserLibManager::I();
    // Compares with the state of the last rebuild made here. With FIsShow true, an untick makes
    // IsShow false, the two differ and a rebuild runs, after which FIsShow is false as well. A
    // rebuild already waiting from elsewhere is kept and carried out now.
    if (!m->IsNeedBuildLibrary)
        m->IsNeedBuildLibrary = FUserLib->Info().IsShow != FIsShow;
    if (m->IsNeedBuildLibrary) {
        m->BuildLibrary(true, FUserLib->Info().IsShow ? FUserLib->Info().ID : QString());
        FIsShow = FUserLib->Info().IsShow;
    }
}

// ---------------------------------------------------------------- dialog

TFrm_UserLibManagerDlg::TFrm_UserLibManagerDlg(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("Frm_UserLibManagerDlg"));
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes{TDialogShortKeyType::StEscape}, false);
    SetFormSize(550, 605);
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(20, 20, 20, 16);
    Lab_Process = new QLabel(ClientArea());
    Lab_Process->setAlignment(Qt::AlignCenter);
    // Shares its place with Lay_UserLibs: one is hidden while the other is shown, and a hidden
    // widget takes no room in the layout.
    layout->addWidget(Lab_Process, 1);
    Lay_UserLibs = new QWidget(ClientArea());
    auto *libs = new QVBoxLayout(Lay_UserLibs);
    libs->setContentsMargins(0, 0, 0, 0);
    ScrollBox_Libs = new QScrollArea(Lay_UserLibs);
    ScrollBox_Libs->setObjectName(QStringLiteral("ScrollBox_Libs"));
    ScrollBox_Libs->setStyleSheet(QStringLiteral("#ScrollBox_Libs { border: 1px solid #999999; background: white }"));
    ScrollBox_Libs->setWidgetResizable(true);
    FRows = new QWidget;
    FRows->setObjectName(QStringLiteral("Rows_Libs"));
    FRows->setStyleSheet(QStringLiteral("#Rows_Libs { background: white }"));
    auto *rows = new QVBoxLayout(FRows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // Stays the last entry and keeps the rows at the top; ListItems inserts in front of it.
    rows->addStretch(1);
    ScrollBox_Libs->setWidget(FRows);
    libs->addWidget(ScrollBox_Libs, 1);
    Lab_NoLibs = new QLabel(Lay_UserLibs);
    Lab_NoLibs->setAlignment(Qt::AlignCenter);
    Lab_NoLibs->hide();
    libs->addWidget(Lab_NoLibs, 1);
    layout->addWidget(Lay_UserLibs, 1);
    Lay_UserLibs->hide();
    auto *bottom = new QHBoxLayout;
    Rect_SyncHint = new QLabel(ClientArea());
    Rect_SyncHint->setObjectName(QStringLiteral("Rect_SyncHint"));
    Rect_SyncHint->hide();
    bottom->addWidget(Rect_SyncHint, 1);
    bottom->addStretch(0);
    Btn_Cancel = new QPushButton(ClientArea());
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { reject(); });
    bottom->addWidget(Btn_Cancel);
    layout->addLayout(bottom);
    InitStringResource();
}

TFrm_UserLibManagerDlg::~TFrm_UserLibManagerDlg() = default;

void TFrm_UserLibManagerDlg::InitStringResource()
{
    SetTitle(MessageStrs[msgUserLibManageUserLibs]);
    // The base calls this before the controls exist.
    if (!Btn_Cancel)
        return;
    Lab_NoLibs->setText(MessageStrs[msgUserLibNoLibsHint]);
    Lab_Process->setText(MessageStrs[msgUserLibSyncHint]);
    Rect_SyncHint->setText(MessageStrs[msgUserLibSyncHint]);
    Btn_Cancel->setText(MessageStrs[msgClose]);
    for (TFrame_UserLibItem *item : FUserLibItemList)
        item->InitStringResource();
}

bool TFrm_UserLibManagerDlg::IsBusy() const
{
    return FIsListing || Rect_SyncHint->isVisible();
}

void TFrm_UserLibManagerDlg::showEvent(QShowEvent *e)
{
    TFrm_Dialog::showEvent(e);
    // A dialog gets a show event each time it is shown again; the list is built on the first one.
    if (FStarted)
        return;
    FStarted = true;
    TBrimUserLibSync *sync = TBrimUserLibManager::HasInstance() ? TBrimUserLibManager::I()->UserLibSync() : nullptr;
    // Without a sync object there is no answer to wait for, so the local libraries are listed at
    // once.
    if (!sync) {
        ListItems();
        return;
    }
    // Set before the request, so an answer that comes during the call still leaves it false.
    FIsListing = true;
    Lab_Process->show();
    // The rows come from the local store whatever the list answers.
    sync->GetAllCloudUserLibInfo(this, [self = QPointer<TFrm_UserLibManagerDlg>(this)](const TUserLibSyncCallBackInfo &) {
        if (self) {
            self->FIsListing = false;
            self->ListItems();
        }
    });
}

// Builds the rows afresh. A row's object name holds its index in FUserLibItemList, which
// DoItemDeleted relies on to find it again.
void TFrm_UserLibManagerDlg::ListItems()
{
    Lab_Process->hide();
    Lay_UserLibs->show();
    qDeleteAll(FUserLibItemList);
    FUserLibItemList.clear();
    FUserLibItemCount = 0;
    auto *rows = static_cast<QVBoxLayout *>(FRows->layout());
    const QString me = UserLibManagerMyEmail();
    if (FUserLibGroup)
        for (TBrimUserLibAsset *lib : FUserLibGroup->UserLibList()) {
            const TBrimUserLibInfo &info = lib->Info();
            // Leaves out a public library of another account that is neither subscribed to nor
            // downloaded; it belongs to the list of public libraries. All four tests have to hold,
            // so a subscription still waiting for its download gets a row.
            if (info.IsPublicLib && !info.IsAddPublicLib && info.IsNeedDownlaod && info.OwnerEmail != me)
                continue;
            auto *item = new TFrame_UserLibItem(FRows);
            item->setObjectName(QStringLiteral("Item_%1").arg(FUserLibItemCount));
            item->ShowShade = [this](bool AShow) { DoShowShade(AShow); };
            item->OnDeleteProc = [this](const QString &AName) { DoItemDeleted(AName); };
            item->SetUserLib(lib);
            rows->insertWidget(FUserLibItemCount, item);
            item->show();
            FUserLibItemList << item;
            ++FUserLibItemCount;
        }
    ScrollBox_Libs->setVisible(FUserLibItemCount > 0);
    Lab_NoLibs->setVisible(FUserLibItemCount == 0);
}

void TFrm_UserLibManagerDlg::DoShowShade(bool AShow)
{
    // Disabling the area disables the rows in it, so no second request starts from here. The Close
    // button lies outside, which is why the callbacks must allow for a row that has gone.
    Lay_UserLibs->setEnabled(!AShow);
    Rect_SyncHint->setVisible(AShow);
}

void TFrm_UserLibManagerDlg::DoItemDeleted(const QString &AName)
{
    TToast::ShowToast(MessageStrs[msgUserLibRemoveSucceedHint], false);
    // The number starts after the five characters of the prefix: Item_3 gives 3.
    const int index = AName.mid(5).toInt();
    if (index < 0 || index >= FUserLibItemList.size())
        return;
    // Hidden and taken from the list but not freed, because the call comes from a method of this
    // very row. It remains a child of FRows and is freed with it.
    TFrame_UserLibItem *item = FUserLibItemList.takeAt(index);
    item->hide();
    // Takes a number past the live rows before these move up. With four rows and Item_1 deleted,
    // it becomes Item_4 while Item_2 and Item_3 become Item_1 and Item_2, so names and indexes
    // agree again.
    item->setObjectName(QStringLiteral("Item_%1").arg(FUserLibItemCount));
    --FUserLibItemCount;
    for (int i = index; i < FUserLibItemList.size(); ++i)
        FUserLibItemList[i]->setObjectName(QStringLiteral("Item_%1").arg(i));
    ScrollBox_Libs->setVisible(FUserLibItemCount > 0);
    Lab_NoLibs->setVisible(FUserLibItemCount == 0);
    // The flag was set by CompleteDeletion when the deleted library was shown, or was waiting
    // already; a hidden library alone causes no rebuild.
    if (TBrimUserLibManager::HasInstance() && TBrimUserLibManager::I()->IsNeedBuildLibrary)
        TBrimUserLibManager::I()->BuildLibrary(true, QString());
}
