/*
 * Shows the logged-in user's account data and notices, and lets the user rename the account or log
 * out. TUserInfoPresenter stands between TUserManager and the view: the view sends refresh, rename
 * and logout to it, and the manager's notifications come back through DoObserverNotify and make
 * the view redraw. Failures arrive through callbacks instead. FNickName holds the full name while
 * the label may show a shortened one, so each fit starts from the field. The unread badge and the
 * notice tab follow TNoticesManager on a separate path.
 */
#include "FormUserInfo.h"

#include "libs/vxcoms/VXControls.h"
#include "libs/vxcoms/VxTabButtons.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "libs/vxlib/kit/VxTheme.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/notices/FrameNotice.h"
#include "pcommon/notices/UNoticesManager.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Used to give the tabs and the name label more width for Japanese texts.
bool IsJapaneseInterface() { return LanguageManager->CurrentLocale() == mslJapanese; }
bool IsChineseInterface() { return LanguageManager->CurrentLocale() == mslChinese; }
} // namespace

// ---------------------------------------------------------------- presenter

TUserInfoPresenter::TUserInfoPresenter(QObject *AOwner) : TMVPPresenter(AOwner)
{
    // Registration must be paired with the removal in the destructor, or the manager would go on
    // notifying a deleted presenter.
    TUserManager::I().Observable()->RegObserver(this);
}

TUserInfoPresenter::~TUserInfoPresenter()
{
    // The manager can be gone before the presenter when the program ends; then there is nothing to
    // unregister from.
    if (TUserManager::HasInstance())
        TUserManager::I().Observable()->UnRegObserver(this);
}

IMVPView *TUserInfoPresenter::DoCreateView(QWidget *AParent)
{
    return new TFormUserInfo1(AParent);
}

void TUserInfoPresenter::DoObserverNotify(TMessageBase *)
{
    // The message itself is not looked at: any notification makes the view read the current user
    // again. Without a view it is ignored.
    if (IUserInfoView *view = InfoView())
        view->RefreshSuccess();
}

void TUserInfoPresenter::RefreshUserInfo()
{
    // The reply may come after the presenter is gone, so the failure callback tests this pointer
    // and then asks for the view again.
    QPointer<TUserInfoPresenter> self(this);
    // The success callback just goes on to fetch the avatar. The view is not told here; its
    // RefreshSuccess is called from DoObserverNotify.
    TUserManager::I().RefreshUserInfo(
        this, [] { TUserManager::I().RefreshUserAvatar(); },
        [self](const QString &AText) {
            if (self && self->InfoView())
                self->InfoView()->RefreshFailure(AText);
        });
}

void TUserInfoPresenter::UpdateNickName(const QString &ANewName)
{
    IUserInfoView *view = InfoView();
    const TUserInfo *user = UserInfo();
    if (!view)
        return;
    // An unchanged name is shown without asking the service. With no user to compare with, the
    // request is made.
    if (user && ANewName == user->NickName()) {
        view->ShowNickName(ANewName);
        return;
    }
    QPointer<TUserInfoPresenter> self(this);
    // The new name is shown after the service has accepted it; on failure the label keeps the old
    // one. The view is looked up again in both callbacks because it may have closed meanwhile.
    TUserManager::I().ResetUserNickName(
        view->GetComponent(), ANewName,
        [self, ANewName] {
            if (self && self->InfoView())
                self->InfoView()->ShowNickName(ANewName);
        },
        [self](const QString &AText) {
            if (self && self->InfoView())
                self->InfoView()->RefreshFailure(AText);
        });
}

void TUserInfoPresenter::LogoutUser()
{
    TUserManager::I().Logout();
}

void TUserInfoPresenter::HidePresenterView()
{
    if (IUserInfoView *view = InfoView())
        view->HideView();
}

// ---------------------------------------------------------------- nickname dialog

TFormNickName::TFormNickName(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("FormNickName"));
    auto *row = new QHBoxLayout(ClientArea());
    row->setContentsMargins(24, 16, 24, 8);
    Lab_Name = new QLabel(ClientArea());
    Edt_Name = new QLineEdit(ClientArea());
    Edt_Name->setObjectName(QStringLiteral("Edt_Name"));
    Edt_Name->setMaxLength(50);
    row->addWidget(Lab_Name);
    row->addWidget(Edt_Name, 1);
    // Return confirms here, so a name can be typed and accepted from the keyboard. The account
    // dialog below takes Escape alone.
    DoCreateInitia({TDialogButtonType::BtOk, TDialogButtonType::BtCancel},
                   {TDialogShortKeyType::StReturn, TDialogShortKeyType::StEscape}, false);
    SetFormSize(350, 140);
    InitStringResource();
}

void TFormNickName::InitStringResource()
{
    SetTitle(MessageStrs[msgUserRsetNickName]);
    Lab_Name->setText(MessageStrs[msgUserNewName]);
    if (IsJapaneseInterface())
        Lab_Name->setFixedWidth(110);
}

QString TFormNickName::NickName() const
{
    // A name made of spaces becomes empty, which EditNickName treats as no change.
    return Edt_Name->text().trimmed();
}

void TFormNickName::SetNickName(const QString &AValue)
{
    Edt_Name->setText(AValue);
}

void TFormNickName::showEvent(QShowEvent *AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    // The old name is selected as a whole, so typing replaces it at once.
    Edt_Name->selectAll();
    Edt_Name->setFocus();
}

// ---------------------------------------------------------------- account view

TFormUserInfo1::TFormUserInfo1(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("FormUserInfo1"));
    auto *main = new QVBoxLayout(ClientArea());
    main->setContentsMargins(20, 0, 20, 10);
    main->setSpacing(8);
    Lay_Bar = new QWidget(ClientArea());
    Lay_Bar->setObjectName(QStringLiteral("Lay_Bar"));
    Lay_Bar->setFixedHeight(36);
    Lay_Bar->setStyleSheet(QStringLiteral("QWidget#Lay_Bar{border-bottom:1px solid #E0E0E0;}"));
    main->addWidget(Lay_Bar);
    FBar = new TVxTabButtonBar(Lay_Bar);
    FBar->setObjectName(QStringLiteral("Bar"));
    FBar->SetStyle(TVxTabButtonBarStyle::tsFlat);
    // Two tabs take 2 x 106 = 212 of 240 pixels in Japanese and 2 x 86 = 172 of 200 otherwise,
    // which leaves 28 pixels spare in both cases. Change the item width and the bar width
    // together.
    FBar->SetItemWidth(IsJapaneseInterface() ? 106 : 86);
    FBar->SetBottomLineVisible(true);
    FBar->SetBackgroundColor(QColor(0, 0, 0, 0));
    FBar->SetSelColor(QColor::fromRgba(0xFFE0E0E0));
    FBar->setGeometry(0, 0, IsJapaneseInterface() ? 240 : 200, 36);
    // The badge is in no layout; NoticeUpdate places it over the second tab.
    Rect_NotReadCount = new QWidget(Lay_Bar);
    Rect_NotReadCount->setObjectName(QStringLiteral("Rect_NotReadCount"));
    Rect_NotReadCount->setFixedSize(18, 18);
    Rect_NotReadCount->setStyleSheet(QStringLiteral("background:#FE4066;border-radius:9px;"));
    Txt_NoticeCount = new QLabel(Rect_NotReadCount);
    Txt_NoticeCount->setObjectName(QStringLiteral("Txt_NoticeCount"));
    Txt_NoticeCount->setAlignment(Qt::AlignCenter);
    Txt_NoticeCount->setStyleSheet(QStringLiteral("color:#FAFAFA;font-size:10px;background:transparent;"));
    Txt_NoticeCount->setGeometry(0, 0, 18, 18);
    Rect_NotReadCount->hide();

    Lay_BaseInfo = new QWidget(ClientArea());
    Lay_BaseInfo->setObjectName(QStringLiteral("Lay_BaseInfo"));
    auto *base = new QHBoxLayout(Lay_BaseInfo);
    base->setContentsMargins(20, 20, 20, 20);
    base->setSpacing(24);
    Img_Avatar = new QLabel(Lay_BaseInfo);
    Img_Avatar->setObjectName(QStringLiteral("Img_Avatar"));
    Img_Avatar->setFixedSize(120, 120);
    Img_Avatar->setAlignment(Qt::AlignCenter);
    Img_Avatar->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so clicks on the avatar are caught in eventFilter.
    Img_Avatar->installEventFilter(this);
    base->addWidget(Img_Avatar, 0, Qt::AlignTop);
    auto *info = new QVBoxLayout;
    info->setSpacing(10);
    Lab_Email = new QLabel(Lay_BaseInfo);
    Lab_Email->setObjectName(QStringLiteral("Lab_Email"));
    // Without this QLabel guesses the format, and a value with angle brackets could be drawn as
    // markup. The nickname label needs the same.
    Lab_Email->setTextFormat(Qt::PlainText);
    info->addWidget(Lab_Email);
    auto *nameRow = new QWidget(Lay_BaseInfo);
    nameRow->setObjectName(QStringLiteral("NameRow"));
    auto *nameLayout = new QHBoxLayout(nameRow);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    nameLayout->setSpacing(6);
    Lab_NickName = new QLabel(nameRow);
    Lab_NickName->setObjectName(QStringLiteral("Lab_NickName"));
    Lab_NickName->setTextFormat(Qt::PlainText);
    QFont f = Lab_NickName->font();
    f.setPixelSize(18);
    Lab_NickName->setFont(f);
    Btn_Edit = new QPushButton(QStringLiteral("✎"), nameRow);
    Btn_Edit->setObjectName(QStringLiteral("Btn_Edit"));
    Btn_Edit->setFixedSize(24, 24);
    Btn_Edit->setFlat(true);
    nameLayout->addWidget(Lab_NickName);
    nameLayout->addWidget(Btn_Edit);
    nameLayout->addStretch(1);
    info->addWidget(nameRow);
    Lab_PhoneNuber = new QLabel(Lay_BaseInfo);
    Lab_PhoneNuber->hide();
    info->addWidget(Lab_PhoneNuber);
    Layout5 = new QWidget(Lay_BaseInfo);
    auto *honour = new QHBoxLayout(Layout5);
    Img_Medal1 = new QLabel(Layout5);
    Img_Medal2 = new QLabel(Layout5);
    Lab_Honor = new QLabel(Layout5);
    honour->addWidget(Img_Medal1);
    honour->addWidget(Img_Medal2);
    honour->addWidget(Lab_Honor);
    Layout5->hide();
    info->addWidget(Layout5);
    auto *links = new QHBoxLayout;
    Lab_PersonalInfo = new TVxlabel(Lay_BaseInfo);
    Lab_PersonalInfo->setObjectName(QStringLiteral("Lab_PersonalInfo"));
    Lab_PersonalInfo->SetIsLink(true);
    Lab_PersonalInfo->setCursor(Qt::PointingHandCursor);
    Lab_SwitchUser = new TVxlabel(Lay_BaseInfo);
    Lab_SwitchUser->setObjectName(QStringLiteral("Lab_SwitchUser"));
    Lab_SwitchUser->SetIsLink(true);
    Lab_SwitchUser->setCursor(Qt::PointingHandCursor);
    links->addWidget(Lab_PersonalInfo);
    links->addSpacing(20);
    links->addWidget(Lab_SwitchUser);
    links->addStretch(1);
    info->addLayout(links);
    info->addStretch(1);
    base->addLayout(info, 1);
    main->addWidget(Lay_BaseInfo, 1);

    Lay_Notices = new QWidget(ClientArea());
    Lay_Notices->setObjectName(QStringLiteral("Lay_Notices"));
    auto *noticeLayout = new QVBoxLayout(Lay_Notices);
    noticeLayout->setContentsMargins(0, 0, 0, 0);
    FNoticePanel = new TFrame_Notices(Lay_Notices);
    noticeLayout->addWidget(FNoticePanel);
    main->addWidget(Lay_Notices, 1);
    // The two pages share one layout with equal stretch. As one of them is hidden at a time, the
    // other gets the whole space.
    Lay_Notices->hide();

    auto *buttons = new QHBoxLayout;
    AniIndicator_Progress = new TAniIndicator(ClientArea());
    AniIndicator_Progress->setObjectName(QStringLiteral("AniIndicator_Progress"));
    AniIndicator_Progress->setFixedSize(24, 24);
    AniIndicator_Progress->hide();
    Btn_Refresh = new QPushButton(ClientArea());
    Btn_Refresh->setObjectName(QStringLiteral("Btn_Refresh"));
    Btn_Refresh->setAutoDefault(false);
    Btn_Close = new QPushButton(ClientArea());
    Btn_Close->setObjectName(QStringLiteral("Btn_Close"));
    Btn_Close->setAutoDefault(false);
    VxTheme::ApplyButtonStyle(Btn_Close, QStringLiteral("ButtonRedstyle"));
    buttons->addWidget(AniIndicator_Progress);
    buttons->addStretch(1);
    buttons->addWidget(Btn_Refresh);
    buttons->addWidget(Btn_Close);
    main->addLayout(buttons);

    DoCreateInitia({}, {TDialogShortKeyType::StEscape}, false);
    SetFormSize(741, 481);
    // The tabs take their names from the string set in here, so this comes before a tab is
    // selected.
    InitStringResource();
    FBar->OnSelected = [this](QObject *, int AIndex) { SelectTab(AIndex); };
    FBar->SetSelectedIndex(0);
    // SelectTab is called directly as well, so the right page shows whether or not setting the
    // index from code triggers OnSelected.
    SelectTab(0);

    connect(Btn_Refresh, &QPushButton::clicked, this, &TFormUserInfo1::Refresh);
    connect(Btn_Close, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(Btn_Edit, &QPushButton::clicked, this, &TFormUserInfo1::EditNickName);
    connect(Lab_PersonalInfo, &TVxlabel::clicked, this, [] { TUserManager::I().OpenPersonInfoUrl(); });
    connect(Lab_SwitchUser, &TVxlabel::clicked, this, [this] {
        if (FPresenter)
            FPresenter->LogoutUser();
    });
    // Allows the first NoticeUpdate to open the notice tab when something is unread. That call
    // clears the flag, so later notices do not pull the user away from the page being read.
    FAutoSwitch = true;
    TNoticesManager::I().RegisterNotifiction(this, [this] { NoticeUpdate(); });
    NoticeUpdate();
}

TFormUserInfo1::~TFormUserInfo1()
{
    // The registered callback captures this dialog, so it must be removed before the dialog is
    // gone.
    if (TNoticesManager::HasInstance())
        TNoticesManager::I().UnRegisterNotification(this);
}

void TFormUserInfo1::InitStringResource()
{
    SetTitle(MessageStrs[msgUserInfo]);
    // The bar gets both names in one comma-separated string. Their order gives the indexes used in
    // SelectTab: 0 for the account data, 1 for the notices.
    FBar->SetText(MessageStrs[msgUserBaseInfo] + QLatin1Char(',') + MessageStrs[msgUserSystemNotice]);
    Lab_PersonalInfo->setText(MessageStrs[msgUserPersonalDetailInfo]);
    Lab_SwitchUser->setText(MessageStrs[msgUserLogout]);
    Btn_Refresh->setText(MessageStrs[msgRefresh]);
    Btn_Close->setText(MessageStrs[msgClose]);
}

void TFormUserInfo1::SetPresenter(IMVPPresenter *APresenter)
{
    // A presenter of another type gives null, which the methods using FPresenter check for.
    FPresenter = dynamic_cast<TUserInfoPresenter *>(APresenter);
    DrawUser();
}

void TFormUserInfo1::SelectTab(int AIndex)
{
    Lay_BaseInfo->setVisible(AIndex == 0);
    Lay_Notices->setVisible(AIndex == 1);
    // The row gets its width after the page is shown and laid out, so the name is fitted on the
    // next pass of the event loop. With this as context, the call is dropped if the dialog dies
    // first.
    if (AIndex == 0)
        QTimer::singleShot(0, this, [this] { FitNickName(); });
}

void TFormUserInfo1::NoticeUpdate()
{
    const int count = TNoticesManager::I().NotReadedCount();
    Rect_NotReadCount->setVisible(count > 0);
    Txt_NoticeCount->setText(QString::number(count));
    // The second tab is read below, so it must exist.
    if (count > 0 && FBar->ItemCount() > 1) {
        const QRect second = FBar->Items().at(1)->geometry();
        // The badge overlaps the right end of the tab. If the bar is at 0 and the tab covers 86 to
        // 171, x is 171 - 15 = 156. For y, 0 - 5 + 2 = -3 is raised to 0, since the parent would
        // cut off anything above its top edge.
        Rect_NotReadCount->move(FBar->x() + second.right() - 15, qMax(0, FBar->y() - 5 + 2));
        Rect_NotReadCount->raise();
    }
    if (FAutoSwitch && count > 0) {
        FBar->SetSelectedIndex(1);
        SelectTab(1);
    }
    // Cleared even when nothing was unread, so just the first call can switch tabs.
    FAutoSwitch = false;
    FNoticePanel->LoadNotices();
}

void TFormUserInfo1::showEvent(QShowEvent *AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    // Showing the dialog again starts no further request.
    if (FShownOnce)
        return;
    FShownOnce = true;
    DrawUser();
    // The name fits once the layout has its final widths.
    QTimer::singleShot(0, this, [this] { FitNickName(); });
    // Must follow DrawUser, which hides the progress indicator that Refresh turns on. The user
    // sees the known data at once while newer data is fetched.
    Refresh();
}

void TFormUserInfo1::DrawUser()
{
    // Can be reached before a presenter is set or while no user is there; the view then stays as
    // it is.
    if (!Lab_Email || !FPresenter || !FPresenter->UserInfo())
        return;
    const TUserInfo *user = FPresenter->UserInfo();
    AniIndicator_Progress->SetEnabled(false);
    AniIndicator_Progress->hide();
    Lab_Email->setText(user->Email());
    FNickName = user->NickName();
    FitNickName();
    // The picture is fitted into the square without distortion: 240 x 120 becomes 120 x 60,
    // centred by the label.
    Img_Avatar->setPixmap(QPixmap::fromImage(user->AvaterBitmap().scaled(120, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    if (IsChineseInterface()) {
        Img_Medal2->setVisible(user->Medal() & 1);
        Img_Medal1->setVisible(user->Medal() & 2);
        Lab_Honor->setVisible(user->Medal() & 3);
    }
}

void TFormUserInfo1::FitNickName()
{
    // A long name is cut to the room left of the edit button instead of pushing it away.
    QWidget *row = Lab_NickName->parentWidget();
    const int wanted = Lab_NickName->fontMetrics().horizontalAdvance(FNickName) + 4;
    // Room is the row less the button, the 6 pixel gap and 4 pixels of slack. A row of 400 with
    // the 24 pixel button leaves 366: a name 300 wide needs 304 and is shown whole, while one 500
    // wide is cut to 362 in a label of 366.
    const int room = row->width() - Btn_Edit->width() - 6 - 4;
    // On a hidden page or before layout the row width means nothing yet, so the full name is set.
    // The timers in SelectTab and showEvent fit it again later.
    if (!row->isVisible() || room <= 0 || wanted <= room) {
        Lab_NickName->setText(FNickName);
        Lab_NickName->setFixedWidth(wanted);
    } else {
        Lab_NickName->setText(Lab_NickName->fontMetrics().elidedText(FNickName, Qt::ElideRight, room - 4));
        Lab_NickName->setFixedWidth(room);
    }
    // The tooltip keeps the full name readable when the label is cut.
    Lab_NickName->setToolTip(FNickName);
}

void TFormUserInfo1::resizeEvent(QResizeEvent *AEvent)
{
    TFrm_Dialog::resizeEvent(AEvent);
    // Widening the dialog brings back cut letters, as the text is taken from FNickName. The labels
    // are used unchecked, so they must be built before any resize arrives.
    FitNickName();
}

void TFormUserInfo1::Refresh()
{
    AniIndicator_Progress->SetEnabled(true);
    AniIndicator_Progress->show();
    AniIndicator_Progress->raise();
    // Keeps a second request from being started while one runs; RefreshSuccess and RefreshFailure
    // enable the button again.
    Btn_Refresh->setEnabled(false);
    if (FPresenter)
        FPresenter->RefreshUserInfo();
}

void TFormUserInfo1::RefreshSuccess()
{
    Btn_Refresh->setEnabled(true);
    // DrawUser also stops the progress indicator.
    DrawUser();
}

// Serves a failed rename as well as a failed refresh. The data on screen is left alone and the
// reason appears as a toast.
void TFormUserInfo1::RefreshFailure(const QString &AFailureInfo)
{
    AniIndicator_Progress->SetEnabled(false);
    AniIndicator_Progress->hide();
    Btn_Refresh->setEnabled(true);
    TToast::ShowToast(AFailureInfo);
}

void TFormUserInfo1::HideView()
{
    close();
}

void TFormUserInfo1::ShowNickName(const QString &AName)
{
    // Changes what is displayed and nothing in the user object.
    FNickName = AName;
    FitNickName();
}

void TFormUserInfo1::EditNickName()
{
    // Without a presenter or a user the edit field starts empty.
    const QString current = FPresenter && FPresenter->UserInfo() ? FPresenter->UserInfo()->NickName() : QString();
    QString name;
    TFormNickName dialog(this);
    dialog.SetNickName(current);
    const int result = dialog.exec();
    // The name stays empty on cancel, so cancelling and entering a blank name both end without a
    // request.
    if (result == mrOk || result == mrYes)
        name = dialog.NickName().trimmed();
    if (!name.isEmpty() && FPresenter)
        FPresenter->UpdateNickName(name);
}

bool TFormUserInfo1::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if (AObject == Img_Avatar && AEvent->type() == QEvent::MouseButtonRelease) {
        TUserManager::I().OpenPersonInfoUrl();
        // The release is used up here; other events go on to the base class.
        return true;
    }
    return TFrm_Dialog::eventFilter(AObject, AEvent);
}
