// The main window's account: the user manager's events, the login gate of
// the first show, the account button with its unread-notice badge, and what
// a login or logout changes in the window.
#include "FormMain.h"
#include "assets/designplugin/UDesignPluginComponents.h"
#include "assets/designplugin/UDesignSystemPluginManager.h"

#include "FrameStartup.h"
#include "UMultiInstanceService.h"
#include "dialogs/UAlert.h"
#include "libraries/userlibs/UBrimUserLibManager.h"
#include "libs/vxcoms/UBrimLakeCtrls.h"
#include "libs/vxcoms/VXControls.h"
#include "pcommon/access/UAccessManager.h"
#include "pcommon/access/UUserManager.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/notices/UNoticesManager.h"
#include "pcommon/pages/UProjectManager.h"
#include "resources/UBrimTypes.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {

TBrimReviewMessageIcon *AvatarButton(const TFrm_Main *AWindow)
{
    return qobject_cast<TBrimReviewMessageIcon *>(AWindow->Control(QStringLiteral("Btn_UserAvatar")));
}

// The account picture as the 18-pixel round button face.
QImage AvatarFace(const QImage &AImage)
{
    const int size = 18 * 2;
    QImage face(size, size, QImage::Format_ARGB32_Premultiplied);
    face.fill(Qt::transparent);
    QPainter p(&face);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addEllipse(QRectF(0, 0, size, size));
    p.setClipPath(clip);
    p.drawImage(QRectF(0, 0, size, size), AImage.isNull() ? QImage() : AImage);
    p.end();
    face.setDevicePixelRatio(2);
    return face;
}

} // namespace

void TFrm_Main::ConnectUserManager()
{
    TUserManager &m = TUserManager::I();
    m.SetEnable(!IsPreviewAppMode);
    QPointer<TFrm_Main> self(this);
    m.OnLoginStateChange = [self](TLoginStatus AStatus) {
        if (self)
            self->OnUserLoginChanged(int(AStatus));
    };
    m.OnRefreshUserInfoChange = [self](QObject *) {
        if (self && TUserManager::I().CurrentUser())
            self->UpdateAvatarImage(true);
        // The start page's name line follows the refreshed record (a team's company).
        if (self && self->FStartupFrame)
            self->FStartupFrame->DoUserLogin();
    };
    m.OnQuit = [self](QObject *) {
        if (self)
            self->close();
    };
    m.OnNewRegisterUser = nullptr;
    m.OnBeforeLogout = [self](QObject *, bool &ACanLogout) {
        if (self)
            self->OnBeforeUserLogout(ACanLogout);
    };
    m.OnAfterLogout = [self](QObject *) {
        if (self && !self->ProjectManager())
            self->ShowStartupFrame(false);
    };
    m.OnShareLoginState = [](bool ALoggedIn) {
        if (TMultiInstanceManager *instances = MultiInstanceManager())
            instances->SetUserLogin(ALoggedIn);
    };
}

void TFrm_Main::DisconnectUserManager()
{
    if (TNoticesManager::HasInstance())
        TNoticesManager::I().UnRegisterNotification(this);
    if (!TUserManager::HasInstance())
        return;
    TUserManager &m = TUserManager::I();
    m.OnLoginStateChange = nullptr;
    m.OnRefreshUserInfoChange = nullptr;
    m.OnQuit = nullptr;
    m.OnBeforeLogout = nullptr;
    m.OnAfterLogout = nullptr;
    if (TMultiInstanceManager *instances = MultiInstanceManager())
        instances->RegisterUserNotification(nullptr);
}

// ---------------------------------------------------------------- first show

bool TFrm_Main::DoRuningAdditionTaskWhenFormShow()
{
    TUserManager &m = TUserManager::I();
    if (!IsPreviewAppMode && !m.CheckLogin(false)) {
        TMultiInstanceManager *instances = MultiInstanceManager();
        const bool alone = !instances || instances->GetProcessCount() <= 1;
        if (alone)
            m.CheckLogin(true);
        else
            TAlert::Ok(MessageStrs[msgMainLoginBrimlakeAlert]);
        if (!alone || !m.CheckLogin(false)) {
            FLoginRefused = true;
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
            return false;
        }
    }
    if (TMultiInstanceManager *instances = MultiInstanceManager())
        instances->RegisterUserNotification(&m);
    // User libraries, the backup-size check, template categories and the
    // update check belong to subsystems that come later; the start page is
    // what remains of the first show.
    LoadUserLibraries();
    if (!FProjectManager)
        ShowStartupFrame(true);
    return true;
}

// ---------------------------------------------------------------- account button

void TFrm_Main::InitUserAvatar()
{
    TBrimReviewMessageIcon *button = AvatarButton(this);
    if (!button)
        return;
    // The button opens the account; it never follows the login action, which
    // is hidden (and so disabled) while a user is logged in.
    button->SetAction(nullptr);
    button->setEnabled(true);
    button->SetBitmapSize(18);
    button->SetHoverAlpha(0.5);
    const TUserInfo *last = TUserManager::I().LastUser();
    button->SetIconBmp(AvatarFace(last ? last->AvaterBitmap() : TUserManager::I().GetDefaultAvatarGreySmall()));
    UpdateAvatarHint(last);
    connect(button, &QAbstractButton::clicked, this, &TFrm_Main::OnUserAvatarClick, Qt::UniqueConnection);
    // A user logged in before this window was made (the manager outlives windows).
    ApplyLoginState(TUserManager::I().CurrentUser() != nullptr);
    connect(Action(QStringLiteral("Act_Login")), &QAction::triggered, this, [] { TUserManager::I().CheckLogin(true); });
}

void TFrm_Main::UpdateAvatarHint(const TUserInfo *AUser)
{
    const QString hint = AUser && !AUser->Email().isEmpty() ? AUser->Email() : MessageStrs[msgLogin];
    SetHint(Control(QStringLiteral("Btn_UserAvatar")), hint);
}

void TFrm_Main::UpdateAvatarImage(bool ALoggedIn)
{
    TBrimReviewMessageIcon *button = AvatarButton(this);
    const TUserInfo *user = TUserManager::I().CurrentUser();
    if (!button)
        return;
    if (ALoggedIn && user) {
        button->SetIconBmp(AvatarFace(user->AvaterBitmap()));
    } else if (!ALoggedIn) {
        SetHint(button, MessageStrs[msgLogin]);
        button->SetIconBmp(AvatarFace(TUserManager::I().GetDefaultAvatarGreySmall()));
    }
}

void TFrm_Main::OnUserAvatarClick()
{
    if (!TUserManager::I().CheckLogin(true))
        return;
    TBrimReviewMessageIcon *button = AvatarButton(this);
    // A click on a blinking button only acknowledges the waiting notices.
    const bool reviewing = button && button->IsPlay() && button->PlayMode() == TPlayMode::PmReview;
    SetAvatarAnimating(false);
    if (!reviewing)
        TUserManager::I().ShowUserInfo();
}

bool TFrm_Main::IsAvatarAnimating() const
{
    const TBrimReviewMessageIcon *button = AvatarButton(this);
    return button && button->IsPlay();
}

void TFrm_Main::SetAvatarAnimating(bool AValue)
{
    TBrimReviewMessageIcon *button = AvatarButton(this);
    if (!button)
        return;
    if (AValue) {
        button->SetPlayMode(TPlayMode::PmReview);
        button->Play();
    } else {
        button->Stop();
    }
}

// ---------------------------------------------------------------- login state

void TFrm_Main::OnUserLoginChanged(int AState)
{
    const bool loggedIn = AState == LsAlreadyLoggedIn;
    ApplyLoginState(loggedIn);
    TDesignSystemPluginManager::I().SwitchUserLib(loggedIn);
    if (!FProjectManager)
        ShowStartupFrame(false);
    // After the start page is made: a first sign-in makes it only now, and its
    // article is asked for with the new login.
    if (FStartupFrame)
        FStartupFrame->DoUserLogin();
}

void TFrm_Main::ApplyLoginState(bool ALoggedIn)
{
    const bool loggedIn = ALoggedIn;
    TUserManager &m = TUserManager::I();
    Action(QStringLiteral("Act_Login"))->setVisible(!loggedIn);
    if (loggedIn) {
        UpdateAvatarImage(true);
        RefreshLibrary(LtIcon);
        TNoticesManager &notices = TNoticesManager::I();
        notices.RegisterNotifiction(this, [this] { OnNoticesChanged(); });
        notices.Start();
        if (const TUserInfo *user = m.CurrentUser()) {
            TAccessManager::I().SetUserRoleInfo(user->EnterpriseInfo().FRole);
            TAccessManager::I().SetUserTeamID(user->EnterpriseInfo().FID);
        }
        // A role learnt while a team project is open applies to it at once.
        if (FProjectManager) {
            FProjectManager->ApplyTeamRole();
            RequestActionUpdate();
        }
        LoadUserLibraries();
    } else {
        if (TBrimUserLibManager::HasInstance())
            TBrimUserLibManager::I()->Clear();
        UpdateAvatarImage(false);
        SetAvatarAnimating(false);
        if (TNoticesManager::HasInstance())
            TNoticesManager::I().Stop();
        TAccessManager::I().Reset();
    }
    // The logout is announced while the user still exists: the hint says "Login" then.
    UpdateAvatarHint(loggedIn ? m.CurrentUser() : nullptr);
}

void TFrm_Main::OnBeforeUserLogout(bool &ACanLogout)
{
    if (TMultiInstanceManager *instances = MultiInstanceManager())
        if (instances->GetProcessCount() >= 2) {
            TAlert::Ok(MessageStrs[msgUserLogoutErrorByMultiProcess]);
            ACanLogout = false;
            return;
        }
    if (FProjectManager) {
        ACanLogout = CloseProject(true);
        if (ACanLogout)
            ShowStartupFrame(false);
        return;
    }
    ACanLogout = true;
}

// ---------------------------------------------------------------- notice badge

void TFrm_Main::OnNoticesChanged()
{
    TBrimReviewMessageIcon *button = AvatarButton(this);
    if (!button)
        return;
    TNoticesManager &notices = TNoticesManager::I();
    if (!notices.HasNotReaded()) {
        if (Rect_NoticeState)
            Rect_NoticeState->hide();
        SetAvatarAnimating(false);
        return;
    }
    if (!Rect_NoticeState) {
        // Above the toolbar's other controls, so that it may reach past the button.
        Rect_NoticeState = new QWidget(ToolBar_Main);
        Rect_NoticeState->setObjectName(QStringLiteral("Rect_NoticeState"));
        Rect_NoticeState->setFixedSize(16, 16);
        Rect_NoticeState->setAttribute(Qt::WA_TransparentForMouseEvents);
        Rect_NoticeState->setStyleSheet(QStringLiteral("background:#FE4066;border-radius:8px;"));
        Txt_NoticeCount = new QLabel(Rect_NoticeState);
        Txt_NoticeCount->setObjectName(QStringLiteral("Txt_NoticeCount"));
        Txt_NoticeCount->setGeometry(0, 0, 16, 16);
        Txt_NoticeCount->setAlignment(Qt::AlignCenter);
        Txt_NoticeCount->setAttribute(Qt::WA_TransparentForMouseEvents);
        Txt_NoticeCount->setStyleSheet(QStringLiteral("color:#FAFAFA;font-size:10px;background:transparent;"));
    }
    Txt_NoticeCount->setText(QString::number(notices.NotReadedCount()));
    const QPoint at = button->mapTo(ToolBar_Main, QPoint(button->width() - 9, -4));
    Rect_NoticeState->move(at.x(), qMax(0, at.y()));
    Rect_NoticeState->show();
    Rect_NoticeState->raise();
    SetAvatarAnimating(notices.HasNoticeByLevels({Level2, Level3}));
}
