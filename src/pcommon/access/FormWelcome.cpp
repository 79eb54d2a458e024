/*
 * Builds and runs a dialog with two panels, one shown at a time: the first offers login and
 * registration, the second greets the user afterwards. Clicks go from the view to the presenter,
 * which sets login options on the shared TUserManager and starts the request. The result comes
 * back through a callback that closes the view or switches its panel. The presenter remembers the
 * panel, so it can be chosen before the view exists. Every close made here goes through done,
 * which may ask the user first.
 */
#include "FormWelcome.h"

#include "dialogs/UAlert.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxlib/kit/VxTheme.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/language/UMessageID.h"
#include "resources/UURLHelper.h"
#include "talvik/TalvikSystemUtils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The community group the welcome view names in the Chinese interface.
const char *const KCommunityGroup = "Brimlake";

// Plain text format keeps Qt from reading markup in the label, which matters for Lbl_Fourth, where
// the user's email is inserted. ASize is in pixels, not points.
QLabel *Line(QWidget *AParent, const char *AName, int ASize)
{
    auto *l = new QLabel(AParent);
    l->setObjectName(QLatin1String(AName));
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setPixelSize(ASize);
    l->setFont(f);
    return l;
}

// With auto default off, a button does not become the dialog's default for Enter just by taking
// the focus. 120 by 34 is only a minimum, so a longer translation can widen the button.
QPushButton *Button(QWidget *AParent, const char *AName, bool ARed)
{
    auto *b = new QPushButton(AParent);
    b->setObjectName(QLatin1String(AName));
    b->setAutoDefault(false);
    b->setMinimumSize(120, 34);
    if (ARed)
        VxTheme::ApplyButtonStyle(b, QStringLiteral("ButtonRedstyle"));
    return b;
}

} // namespace

// ---------------------------------------------------------------- presenter

IMVPView *TWelcomePresenter::DoCreateView(QWidget *AParent)
{
    return new TFormWelcome1(AParent);
}

// Applies a type that was set before the view existed, when SetWelcomeType could only store it.
void TWelcomePresenter::ViewCreated()
{
    if (IWelcomeView *view = WelcomeView())
        view->SwitchPanel(FWelcomeType);
}

void TWelcomePresenter::SetWelcomeType(TWelcomeType AValue)
{
    FWelcomeType = AValue;
    if (IWelcomeView *view = WelcomeView())
        view->SwitchPanel(AValue);
}

// The option is set after the reset and before Login, so that it is in force when the login
// starts. The QPointer turns null if the presenter is destroyed in the meantime, so a late
// callback does nothing.
void TWelcomePresenter::UserLogin()
{
    TUserManager &m = TUserManager::I();
    m.ResetLoginModeSetting();
    m.LoginSetting().IsCloseBeforeAlert = false;
    QPointer<TWelcomePresenter> self(this);
    m.Login(
        [self] {
            if (self && self->WelcomeView())
                self->WelcomeView()->CloseView();
        },
        nullptr);
}

// Follows the pattern of UserLogin, but success keeps the view open and moves it to the start
// panel. SetWelcomeType copes with a missing view itself, so the callback tests only the
// presenter.
void TWelcomePresenter::UserRegister()
{
    TUserManager &m = TUserManager::I();
    m.ResetLoginModeSetting();
    m.LoginSetting().IsCloseBeforeAlert = false;
    m.LoginSetting().ShowRegisterPanel = true;
    m.LoginSetting().RegisterCompleteAlert = false;
    QPointer<TWelcomePresenter> self(this);
    m.RegisterUsers(
        [self] {
            if (self)
                self->SetWelcomeType(WtStartUse);
        },
        nullptr);
}

bool TWelcomePresenter::GetCanClose() const
{
    return TUserManager::I().CheckLogin(false);
}

// ---------------------------------------------------------------- view

TFormWelcome1::TFormWelcome1(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("FormWelcome1"));
    // The picture strip has a fixed width and the panes get the rest. If the client area is the
    // full 630 wide, that leaves 630 - 2 - 220 = 408, and 348 for the panel after the side margins
    // of 30 each.
    auto *row = new QHBoxLayout(ClientArea());
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);
    Img_Personal = new QLabel(ClientArea());
    Img_Personal->setObjectName(QStringLiteral("Img_Personal"));
    Img_Personal->setFixedWidth(220);
    Img_Personal->setAlignment(Qt::AlignCenter);
    Img_Personal->setStyleSheet(QStringLiteral("background:#FE4066;"));
    Img_Personal->setPixmap(QPixmap::fromImage(TUserManager::I().GetDefaultAvatar()));
    Img_Enterprise = new QLabel(ClientArea());
    // A hidden widget takes no room in a Qt layout, so the strip is Img_Personal alone.
    Img_Enterprise->hide();
    row->addWidget(Img_Personal);
    row->addWidget(Img_Enterprise);
    auto *panes = new QVBoxLayout;
    panes->setContentsMargins(30, 40, 30, 30);
    row->addLayout(panes, 1);

    Lay_Welcome = new QWidget(ClientArea());
    Lay_Welcome->setObjectName(QStringLiteral("Lay_Welcome"));
    auto *welcome = new QVBoxLayout(Lay_Welcome);
    Lbl_First = Line(Lay_Welcome, "Lbl_First", 20);
    Lbl_Second = Line(Lay_Welcome, "Lbl_Second", 14);
    Lbl_Thrid = Line(Lay_Welcome, "Lbl_Thrid", 14);
    welcome->addWidget(Lbl_First);
    welcome->addSpacing(12);
    welcome->addWidget(Lbl_Second);
    welcome->addWidget(Lbl_Thrid);
    welcome->addStretch(1);
    auto *welcomeButtons = new QHBoxLayout;
    Btn_Register = Button(Lay_Welcome, "Btn_Register", true);
    Btn_Login = Button(Lay_Welcome, "Btn_Login", false);
    welcomeButtons->addWidget(Btn_Register);
    welcomeButtons->addWidget(Btn_Login);
    welcomeButtons->addStretch(1);
    welcome->addLayout(welcomeButtons);
    panes->addWidget(Lay_Welcome);

    // Shares the panes layout with Lay_Welcome. SwitchPanel keeps one of the two hidden, so the
    // visible one gets the whole space.
    Lay_Start = new QWidget(ClientArea());
    Lay_Start->setObjectName(QStringLiteral("Lay_Start"));
    auto *start = new QVBoxLayout(Lay_Start);
    Lbl_Fourth = Line(Lay_Start, "Lbl_Fourth", 20);
    Lbl_Fiveth = Line(Lay_Start, "Lbl_Fiveth", 14);
    Lbl_Sixth = Line(Lay_Start, "Lbl_Sixth", 14);
    start->addWidget(Lbl_Fourth);
    start->addSpacing(12);
    start->addWidget(Lbl_Fiveth);
    start->addWidget(Lbl_Sixth);
    Layout3 = new QWidget(Lay_Start);
    auto *groupRow = new QHBoxLayout(Layout3);
    groupRow->setContentsMargins(0, 0, 0, 0);
    Text1 = new TVxlabel(Layout3);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->SetIsLink(true);
    Text1->setCursor(Qt::PointingHandCursor);
    groupRow->addWidget(Text1);
    start->addWidget(Layout3);
    start->addStretch(1);
    auto *startButtons = new QHBoxLayout;
    Btn_Start = Button(Lay_Start, "Btn_Start", true);
    Btn_Attention = Button(Lay_Start, "Btn_Attention", false);
    startButtons->addWidget(Btn_Start);
    startButtons->addWidget(Btn_Attention);
    startButtons->addStretch(1);
    start->addLayout(startButtons);
    panes->addWidget(Lay_Start);

    // The buttons exist before SetPresenter is called, so each handler that needs the presenter
    // tests it first.
    connect(Btn_Login, &QPushButton::clicked, this, [this] {
        if (FPresenter)
            FPresenter->UserLogin();
    });
    connect(Btn_Register, &QPushButton::clicked, this, [this] {
        if (FPresenter)
            FPresenter->UserRegister();
    });
    connect(Btn_Start, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(Btn_Attention, &QPushButton::clicked, this, [] { OpenURL(TURLHelper::WebLink(wlSupport)); });
    connect(Text1, &TVxlabel::clicked, this, [] { TUserManager::I().OpenQQGroupUrl(); });

    DoCreateInitia({}, {TDialogShortKeyType::StReturn, TDialogShortKeyType::StEscape}, false);
    SetSkin(TDialogSkin::DsLight);
    SetTitleBarMode(TTitleBarMode::tmFloat);
    SetFormSize(630, 440);
    // Must come after all widgets are built, because it uses them without null tests.
    InitStringResource();
    SwitchPanel(WtWelcome);
}

// Lbl_Fourth is left out: its text contains the user's email and is set in SwitchPanel.
void TFormWelcome1::InitStringResource()
{
    const bool english = LanguageManager->CurrentLocale() == mslEnglish;
    const bool chinese = LanguageManager->CurrentLocale() == mslChinese;
    SetTitle(MessageStrs[msgUserWelcomeCaption]);
    Lbl_First->setText(MessageStrs[msgUserWelcomHomeFirst]);
    Lbl_Second->setText(MessageStrs[msgUserWelcomeHomeSecond]);
    Lbl_Thrid->setText(MessageStrs[msgUserWelcomeHomeThrid]);
    Btn_Login->setText(MessageStrs[msgUserWelcomeLogin]);
    Btn_Register->setText(MessageStrs[msgUserWelcomeRegister]);
    Lbl_Fiveth->setText(MessageStrs[msgUserWelcomeStartSecond]);
    Lbl_Sixth->setText(MessageStrs[msgUserWelcomeStartThrid]);
    // The replacement works on a QString copy, so the message table keeps its placeholder. A text
    // such as "Join %s" becomes "Join Brimlake".
    Text1->setText(QString(MessageStrs[msgUserWelcomeStartContent]).replace(QStringLiteral("%s"), QLatin1String(KCommunityGroup)));
    // An explicitly hidden child stays hidden when Lay_Start is shown later, so SwitchPanel need
    // not repeat the language test. In a language other than Chinese or English, both this row and
    // Btn_Attention are hidden.
    Layout3->setVisible(chinese);
    Btn_Start->setText(MessageStrs[msgYesIKnow]);
    Btn_Attention->setText(MessageStrs[msgAttentionSlack]);
    Btn_Attention->setVisible(english);
}

void TFormWelcome1::SetPresenter(IMVPPresenter *APresenter)
{
    FPresenter = dynamic_cast<TWelcomePresenter *>(APresenter);
}

// Any value other than WtStartUse shows the welcome panel. The old panel is hidden before the new
// one is shown, so the layout never has to fit both.
void TFormWelcome1::SwitchPanel(TWelcomeType AWelcomeType)
{
    if (AWelcomeType == WtStartUse) {
        SetTitle(MessageStrs[msgUserWelcomeCaption]);
        Lay_Welcome->hide();
        Lay_Start->show();
        // Read at the moment of switching, so the greeting names whoever is current then. Without
        // a user the placeholder becomes empty text.
        const TUserInfo *user = TUserManager::I().CurrentUser();
        Lbl_Fourth->setText(QString(MessageStrs[msgUserWelcomeStartFirst])
                                .replace(QStringLiteral("%s"), user ? user->Email() : QString()));
    } else {
        Lay_Start->hide();
        Lay_Welcome->show();
    }
}

// Closing on the presenter's request: the flag makes done skip its question.
void TFormWelcome1::CloseView()
{
    FClosingByView = true;
    done(mrOk);
}

// The question appears only if the close did not come from CloseView, a presenter is set and
// GetCanClose says no. Any answer but OK returns before the base class is called, so the dialog
// stays open. Btn_Start also ends here and gets the same test.
void TFormWelcome1::done(int r)
{
    // Nobody logged in: leaving the welcome view ends the program, so ask.
    if (!FClosingByView && FPresenter && !FPresenter->GetCanClose()) {
        if (TAlert::OkCanel(MessageStrs[msgUserNotLoginAppQuit]) != mrOk)
            return;
    }
    // Cleared so that a reused dialog asks again the next time it is closed.
    FClosingByView = false;
    TFrm_Dialog::done(r);
}
