/*
 * Shows the public libraries of a library group as a scrolling list where the user subscribes,
 * unsubscribes or opens a preview. The first show asks the sync object for the list;
 * AfterGetPublicLibs then shows an error text or lets InitPublicLibs build the items from
 * FUserLibGroup, which has to be set before that show. Items borrow their records from the group
 * and report a running request through ShowShade, which locks the list. Answers may come after a
 * widget is gone, so the callbacks hold a QPointer and drop them in that case.
 */
#include "libraries/userlibs/FormPublicLibManagerDlg.h"

#include "libraries/userlibs/UBrimUserLibAsset.h"
#include "libraries/userlibs/UBrimUserLibManager.h"
#include "libraries/userlibs/UBrimUserLibSync.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "pcommon/access/UUserManager.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/language/UMessageID.h"
#include "talvik/TalvikSystemUtils.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Adds up from the item's layout: 10 above the thumbnail, 100 for it and 20 below make 130, so
// these values change together.
constexpr int KPublicLibItemHeight = 130;

// Gives null while there is no library manager, so callers test the result first.
TBrimUserLibSync *PublicLibDlgSync()
{
    return TBrimUserLibManager::HasInstance() ? TBrimUserLibManager::I()->UserLibSync() : nullptr;
}

// The thumbnail the service sent for a cloud ID, when it may name a file.
QString PublicLibThumbFile(const QString &ALibID)
{
    // The ID becomes part of a path. One that fails the check gives an empty name, on which
    // ShowLibInfo skips this picture and LoadThumbTick stops its timer.
    if (!TBrimUserLibSync::IsCloudLibID(ALibID))
        return QString();
    return GetPublicThumbDir() + QLatin1Char('/') + ALibID + QStringLiteral(".png");
}

} // namespace

// ---------------------------------------------------------------- item

TFrame_PublicLibItem::TFrame_PublicLibItem(QWidget *AOwner) : QWidget(AOwner)
{
    setFixedHeight(KPublicLibItemHeight);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 20);
    outer->setSpacing(10);
    Img_Thumb = new QLabel(this);
    Img_Thumb->setObjectName(QStringLiteral("Img_Thumb"));
    Img_Thumb->setFixedSize(100, 100);
    Img_Thumb->setScaledContents(true);
    // A child of the thumbnail label, so it sits on its top left corner outside the layout; a
    // radius of half its 16 pixels makes it round.
    Img_IsDownload = new QLabel(Img_Thumb);
    Img_IsDownload->setObjectName(QStringLiteral("Img_IsDownload"));
    Img_IsDownload->setFixedSize(16, 16);
    Img_IsDownload->setStyleSheet(QStringLiteral("background: #1E90FF; border-radius: 8px"));
    Img_IsDownload->hide();
    outer->addWidget(Img_Thumb, 0, Qt::AlignTop);
    auto *main = new QVBoxLayout;
    main->setSpacing(2);
    Lab_Name = new QLabel(this);
    Lab_Name->setObjectName(QStringLiteral("Lab_Name"));
    QFont f = Lab_Name->font();
    f.setPixelSize(16);
    Lab_Name->setFont(f);
    main->addWidget(Lab_Name);
    auto *owner = new QHBoxLayout;
    Lab_OwnerTitle = new QLabel(this);
    Lab_OwnerEmail = new QLabel(this);
    Lab_OwnerEmail->setObjectName(QStringLiteral("Lab_OwnerEmail"));
    Lab_ShareCount = new QLabel(this);
    Lab_ShareCount->hide();
    owner->addWidget(Lab_OwnerTitle);
    owner->addWidget(Lab_OwnerEmail, 1);
    owner->addWidget(Lab_ShareCount);
    main->addLayout(owner);
    Lab_Description = new QLabel(this);
    Lab_Description->setStyleSheet(QStringLiteral("color: #666666"));
    Lab_Description->setWordWrap(false);
    main->addWidget(Lab_Description, 1);
    auto *bottom = new QHBoxLayout;
    const auto link = [this, bottom](const char *AName) {
        auto *l = new TVxlabel(this);
        l->setObjectName(QLatin1String(AName));
        l->SetIsLink(true);
        l->SetIsUnderLineAlways(true);
        l->SetLinkColor(QColor::fromRgba(0xFFFE4066));
        l->SetFontNormalColor(QColor::fromRgba(0xFFFE4066));
        l->setCursor(Qt::PointingHandCursor);
        bottom->addWidget(l);
        return l;
    };
    Lab_Subscrib = link("Lab_Subscrib");
    bottom->addSpacing(16);
    Lab_Preview = link("Lab_Preview");
    bottom->addStretch(1);
    main->addLayout(bottom);
    outer->addLayout(main, 1);
    Timer_LoadThumb = new QTimer(this);
    // Five looks a second for a picture that arrives after the item is built. SetUserLib starts
    // the timer and LoadThumbTick stops it.
    Timer_LoadThumb->setInterval(200);
    connect(Timer_LoadThumb, &QTimer::timeout, this, [this] { LoadThumbTick(); });
    connect(Lab_Subscrib, &TVxlabel::clicked, this, [this] { Lab_SubscribClick(); });
    connect(Lab_Preview, &TVxlabel::clicked, this, [this] { Lab_PreviewClick(); });
    InitStringResource();
}

void TFrame_PublicLibItem::InitStringResource()
{
    Lab_OwnerTitle->setText(MessageStrs[msgUserLibOwner]);
    Lab_Preview->setText(MessageStrs[msgPreview] + QStringLiteral("..."));
    UpdateSubscribeState();
}

void TFrame_PublicLibItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // At the fixed height of 130 the grey covers rows 0 to 119 and the white rows 120 to 129. That
    // band is the gap between items, as the list itself has a spacing of 0.
    p.fillRect(QRect(0, 0, width(), height() - 10), QColor::fromRgba(0xFFF0F0F0));
    p.fillRect(QRect(0, height() - 10, width(), 10), Qt::white);
}

// The record is borrowed and has to outlive the item, since the timer and the clicks read through
// the pointer. With null the labels keep their text and the first tick stops the timer.
void TFrame_PublicLibItem::SetUserLib(TBrimUserLibAsset *ALib)
{
    FUserLib = ALib;
    ShowLibInfo();
    UpdateSubscribeState();
    Timer_LoadThumb->start();
}

void TFrame_PublicLibItem::ShowLibInfo()
{
    if (!FUserLib)
        return;
    const TBrimUserLibInfo &info = FUserLib->Info();
    Lab_Name->setText(info.Name);
    Lab_Description->setText(info.Description);
    QString owner = info.OwnerName.isEmpty() ? info.OwnerEmail : info.OwnerName;
    // For the user's own library the signed-in account replaces the owner in the record: its
    // nickname, or its e-mail when that is empty.
    if (info.IsOwnPublic && TUserManager::HasInstance() && TUserManager::I().CurrentUser()) {
        const TUserInfo *me = TUserManager::I().CurrentUser();
        owner = me->NickName().isEmpty() ? me->Email() : me->NickName();
    }
    Lab_OwnerEmail->setText(owner);
    // Three sources in turn: the library's own thumbnail file, the one downloaded for its cloud
    // ID, then the default picture. A file that does not load leaves the image null, so the next
    // source is tried.
    QImage thumb;
    if (QFile::exists(FUserLib->GetThumbFile()))
        thumb.load(FUserLib->GetThumbFile());
    const QString cloudThumb = PublicLibThumbFile(info.LibID);
    if (thumb.isNull() && !cloudThumb.isEmpty() && QFile::exists(cloudThumb))
        thumb.load(cloudThumb);
    Img_Thumb->setPixmap(QPixmap::fromImage(thumb.isNull() ? UserLibDefaultThumb() : thumb));
}

// The link text and the click both follow the subscription mark, so they
// always agree. The user's own library is among his libraries already: it
// carries the mark and offers neither (unsubscribing would delete it).
void TFrame_PublicLibItem::UpdateSubscribeState()
{
    const bool own = FUserLib && FUserLib->Info().IsOwnPublic;
    const bool added = FUserLib && FUserLib->Info().IsAddPublicLib;
    Img_IsDownload->setVisible(added || own);
    Lab_Subscrib->setVisible(!own);
    Lab_Subscrib->setText(added ? MessageStrs[msgUserLibRemovePublicLib] : MessageStrs[msgUserLibDownloadPublicLibs]);
    Lab_Preview->setVisible(FUserLib && IsPreviewAddress(FUserLib->Info().PreviewURL));
}

// Runs until a picture has loaded or there is no name to wait for. A missing file, or one that
// does not load because it is still being written, leaves the timer running for another try 200 ms
// later.
void TFrame_PublicLibItem::LoadThumbTick()
{
    if (!FUserLib) {
        Timer_LoadThumb->stop();
        return;
    }
    const QString file = PublicLibThumbFile(FUserLib->Info().LibID);
    if (file.isEmpty()) {
        Timer_LoadThumb->stop();
        return;
    }
    if (!QFile::exists(file))
        return;
    QImage image;
    if (!image.load(file))
        return;
    Img_Thumb->setPixmap(QPixmap::fromImage(image));
    // Keeps the picture as the library's own thumbnail too, so ShowLibInfo finds it first next
    // time. QFile::copy does not overwrite, hence the removal before it.
    if (QDir(FUserLib->GetPath()).exists()) {
        QFile::remove(FUserLib->GetThumbFile());
        QFile::copy(file, FUserLib->GetThumbFile());
    }
    Timer_LoadThumb->stop();
}

// Both host and scheme have to fit: a file address without a host fails the first test, an ftp
// address the second. Capitals in the scheme do not matter, because QUrl stores it in lower case.
// An empty text is not valid and gives false.
bool TFrame_PublicLibItem::IsPreviewAddress(const QString &AURL)
{
    const QUrl url(AURL, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty()
           && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

void TFrame_PublicLibItem::Lab_PreviewClick()
{
    if (FUserLib && IsPreviewAddress(FUserLib->Info().PreviewURL))
        OpenURL(FUserLib->Info().PreviewURL);
}

void TFrame_PublicLibItem::Lab_SubscribClick()
{
    TBrimUserLibSync *sync = PublicLibDlgSync();
    // One request at a time: a click while the sync object works is dropped without a message.
    if (!FUserLib || !sync || sync->IsWorking() || FUserLib->Info().IsOwnPublic)
        return;
    if (ShowShade)
        ShowShade(true);
    const TBrimUserLibInfo info = FUserLib->Info();
    const bool subscribing = !info.IsAddPublicLib;
    // The direction is fixed at the click, because the mark in the record may have changed by the
    // time of the answer and would then pick the wrong toast. The Close button works during a
    // request, so the item can be gone by then.
    auto done = [self = QPointer<TFrame_PublicLibItem>(this), subscribing](const TUserLibSyncCallBackInfo &AInfo) {
        if (!self)
            return;
        if (self->ShowShade)
            self->ShowShade(false);
        if (AInfo.Code != 0)
            TToast::ShowToast(AInfo.ServerMessage, false);
        else
            TToast::ShowToast(subscribing ? MessageStrs[msgUserLibDOwnloadPublicLibSucceedHint]
                                          : MessageStrs[msgUserLibRemovePublicLibSucceedHint],
                              false);
        // Refreshed after a failure as well, so the item shows what the record says now.
        self->ShowLibInfo();
        self->UpdateSubscribeState();
    };
    if (subscribing)
        sync->DownloadPublicLib(info.ID, info.LibID, done);
    else
        sync->RemovePublicLib(info.ID, info.LibID, done);
}

// ---------------------------------------------------------------- dialog

TFrm_PublicLibManagerDlg::TFrm_PublicLibManagerDlg(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("Frm_PublicLibManagerDlg"));
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes{TDialogShortKeyType::StEscape}, false);
    SetFormSize(550, 605);
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(20, 20, 20, 16);
    Ani_Process = new QLabel(ClientArea());
    Ani_Process->setObjectName(QStringLiteral("Ani_Process"));
    Ani_Process->setAlignment(Qt::AlignCenter);
    // The progress label and the list area share one place: while one is shown the other is
    // hidden, which takes it out of the layout.
    layout->addWidget(Ani_Process, 1);
    Lay_PublicLibs = new QWidget(ClientArea());
    auto *libs = new QVBoxLayout(Lay_PublicLibs);
    libs->setContentsMargins(0, 0, 0, 0);
    Lay_Listbox = new QWidget(Lay_PublicLibs);
    auto *list = new QVBoxLayout(Lay_Listbox);
    list->setContentsMargins(0, 0, 0, 0);
    ScrollBox_Download = new QScrollArea(Lay_Listbox);
    ScrollBox_Download->setObjectName(QStringLiteral("ScrollBox_Download"));
    ScrollBox_Download->setStyleSheet(
        QStringLiteral("#ScrollBox_Download { border: 1px solid #999999; background: white }"));
    ScrollBox_Download->setWidgetResizable(true);
    ScrollBox_Download->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FRows = new QWidget;
    FRows->setObjectName(QStringLiteral("Rows_PublicLibs"));
    FRows->setStyleSheet(QStringLiteral("#Rows_PublicLibs { background: white }"));
    auto *rows = new QVBoxLayout(FRows);
    rows->setContentsMargins(1, 1, 1, 1);
    rows->setSpacing(0);
    // The stretch stays last and pushes the items to the top; InitPublicLibs inserts in front of
    // it.
    rows->addStretch(1);
    ScrollBox_Download->setWidget(FRows);
    list->addWidget(ScrollBox_Download, 1);
    Lab_NoLibs = new QLabel(Lay_Listbox);
    Lab_NoLibs->setObjectName(QStringLiteral("Lab_NoLibs"));
    Lab_NoLibs->setAlignment(Qt::AlignCenter);
    Lab_NoLibs->setWordWrap(true);
    Lab_NoLibs->hide();
    list->addWidget(Lab_NoLibs, 1);
    libs->addWidget(Lay_Listbox, 1);
    layout->addWidget(Lay_PublicLibs, 1);
    Lay_PublicLibs->hide();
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

TFrm_PublicLibManagerDlg::~TFrm_PublicLibManagerDlg()
{
    if (TBrimUserLibManager::HasInstance())
        TBrimUserLibManager::I()->Event()->OnPublicLibChangeEvent = nullptr;
}

void TFrm_PublicLibManagerDlg::InitStringResource()
{
    SetTitle(MessageStrs[msgUserLibDownloadPublicLibs]);
    // The base calls this before the controls exist.
    if (!Btn_Cancel)
        return;
    // Once the list has been asked for, the label may hold the service's message or the empty-list
    // text, which a change of language must not replace with this one.
    if (FItems.isEmpty() && !FStarted)
        Lab_NoLibs->setText(MessageStrs[msgUsreLibGetPublicLibErrorHint]);
    Ani_Process->setText(MessageStrs[msgUserLibSyncHint]);
    Rect_SyncHint->setText(MessageStrs[msgUserLibSyncHint]);
    Btn_Cancel->setText(MessageStrs[msgClose]);
    for (TFrame_PublicLibItem *item : FItems)
        item->InitStringResource();
}

bool TFrm_PublicLibManagerDlg::IsBusy() const
{
    // The hint label doubles as the flag for a running subscription, so showing or hiding it
    // elsewhere changes this answer.
    return FIsListing || Rect_SyncHint->isVisible();
}

void TFrm_PublicLibManagerDlg::showEvent(QShowEvent *e)
{
    TFrm_Dialog::showEvent(e);
    // A dialog gets a show event each time it is shown again; the flag lets the first one alone
    // ask for the list.
    if (FStarted)
        return;
    FStarted = true;
    TBrimUserLibSync *sync = PublicLibDlgSync();
    Ani_Process->show();
    Lay_PublicLibs->hide();
    // Without a group, or with no idle sync object, the error text takes the place of the list.
    // FStarted is already set, so a later show does not try again.
    if (!sync || sync->IsWorking() || !FUserLibGroup) {
        Ani_Process->hide();
        ScrollBox_Download->hide();
        Lab_NoLibs->setText(MessageStrs[msgUsreLibGetPublicLibErrorHint]);
        Lab_NoLibs->show();
        Lay_PublicLibs->show();
        return;
    }
    // Set before the call, so that an answer delivered during it still leaves the flag false.
    FIsListing = true;
    sync->GetAllPublicLibInfo(this, [self = QPointer<TFrm_PublicLibManagerDlg>(this)](
                                        const TUserLibSyncCallBackInfo &AInfo) {
        if (self)
            self->AfterGetPublicLibs(AInfo);
    });
}

// Code 0 is success, and the items are then built from the group, not from AInfo. Otherwise the
// service's message is shown, or the general one when it is empty.
void TFrm_PublicLibManagerDlg::AfterGetPublicLibs(const TUserLibSyncCallBackInfo &AInfo)
{
    FIsListing = false;
    Ani_Process->hide();
    Lay_PublicLibs->show();
    if (AInfo.Code != 0) {
        ScrollBox_Download->hide();
        Lab_NoLibs->setText(AInfo.ServerMessage.isEmpty() ? MessageStrs[msgUsreLibGetPublicLibErrorHint]
                                                          : AInfo.ServerMessage);
        Lab_NoLibs->show();
        return;
    }
    InitPublicLibs();
}

void TFrm_PublicLibManagerDlg::InitPublicLibs()
{
    // Deleting a widget also takes it out of its layout, so the stretch is the one entry left.
    qDeleteAll(FItems);
    FItems.clear();
    FPublicLibItemCount = 0;
    auto *rows = static_cast<QVBoxLayout *>(FRows->layout());
    ScrollBox_Download->setUpdatesEnabled(false);
    if (FUserLibGroup)
        for (TBrimUserLibAsset *lib : FUserLibGroup->UserLibList()) {
            // One deleted on the service is listed too: its subscription
            // has ended, so it reads "Subscribe" like any other.
            if (!(lib->Info().IsPublicLib || lib->Info().IsOwnPublic))
                continue;
            auto *item = new TFrame_PublicLibItem(FRows);
            item->setObjectName(QStringLiteral("PublicItem_%1").arg(FPublicLibItemCount));
            item->ShowShade = [this](bool ABusy) { SetSyncShade(ABusy); };
            item->SetUserLib(lib);
            // The count is the index of the stretch: the first item goes in at 0 and moves the
            // stretch to 1, the second goes in at 1, and so on in the group's order.
            rows->insertWidget(FPublicLibItemCount, item);
            item->show();
            FItems << item;
            ++FPublicLibItemCount;
        }
    ScrollBox_Download->setUpdatesEnabled(true);
    ScrollBox_Download->setVisible(FPublicLibItemCount > 0);
    Lab_NoLibs->setVisible(FPublicLibItemCount == 0);
    if (FPublicLibItemCount == 0)
        Lab_NoLibs->setText(MessageStrs[msgUserLibNoLibsHint]);
}

void TFrm_PublicLibManagerDlg::SetSyncShade(bool ABusy)
{
    // Disabling this area disables the links inside it. The Close button lies outside and keeps
    // working.
    Lay_Listbox->setEnabled(!ABusy);
    Rect_SyncHint->setVisible(ABusy);
}
