/*
 * Builds the enterprise login and registration dialog and the notice for an abnormal account. A
 * panel reads its fields into an info record, validates it and hands it on through a std::function
 * callback; the dialog then disables the button, shows the busy indicator and calls the presenter,
 * whose answer comes back through the success and failure methods that end the busy state. Panels
 * are created on the first SwitchPanel2 for their type and afterwards only hidden and shown, so
 * either pointer can still be null. SetPresenter has to come before the first SwitchPanel2,
 * because the login panel receives the known users only when it is created.
 */
#include "ViewEnterpriseLoginRegister.h"

#include "FormProxy.h"
#include "UBrimEnterpriseNetManager.h"
#include "dialogs/UAlert.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxcoms/VXControlsList.h"
#include "libs/vxcoms/VxTabButtons.h"
#include "libs/vxlib/TalvikValidate.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "libs/vxlib/kit/VxTheme.h"
#include "pcommon/language/UMessageID.h"
#include "resources/UHttpUtilsEx.h"
#include "resources/UURLHelper.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// fromRgba reads the value as AARRGGBB and keeps the alpha byte, so the leading FF makes both
// prompt colours fully opaque.
const QColor KPromptBorder = QColor::fromRgba(0xFF725603);
const QColor KPromptBackground = QColor::fromRgba(0xFFFACF4E);

// Fits the picture into 72 by 72 without distorting it: a 144 by 72 image becomes 72 by 36, and
// the centred label leaves the rest empty.
QPixmap AvatarPixmap(const QImage &AImage)
{
    return QPixmap::fromImage(AImage.scaled(72, 72, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

QPushButton *RedButton(QWidget *AParent, const QString &AName)
{
    auto *b = new QPushButton(AParent);
    b->setObjectName(AName);
    // Without this the button could take the Return key for itself; the dialog's keyPressEvent
    // decides what Return does for the panel on show.
    b->setAutoDefault(false);
    b->setMinimumHeight(34);
    VxTheme::ApplyButtonStyle(b, QStringLiteral("ButtonRedstyle"));
    return b;
}

TVxlabel *Link(QWidget *AParent, const QString &AName)
{
    auto *l = new TVxlabel(AParent);
    l->setObjectName(AName);
    l->SetIsLink(true);
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

// The comma-separated choices of a combo box, taken only while it is empty.
void FillChoices(QComboBox *ACombo, const QString &AList)
{
    // InitStringResource runs again when the texts are renewed; returning here avoids doubled
    // entries and keeps what the user has already chosen.
    if (ACombo->count() > 0)
        return;
    ACombo->addItems(SplitDelimitedStrict(AList));
    // Adding items to an empty combo box selects the first one, so the selection is removed to let
    // the field start blank.
    ACombo->setCurrentIndex(-1);
}

} // namespace

// ---------------------------------------------------------------- field hints

TFieldHint::TFieldHint(QLineEdit *AField, bool ATrimmed) : QLabel(AField), FField(AField), FTrimmed(ATrimmed)
{
    // The label lies on top of the field, so mouse clicks must pass through it to put the cursor
    // into the field.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setStyleSheet(QStringLiteral("color:#A0A0A0;background:transparent;"));
    AField->installEventFilter(this);
    connect(AField, &QLineEdit::textChanged, this, &TFieldHint::Update);
    Update();
}

// Shows or hides the hint and fits it to the field, leaving 6 pixels free on both sides: a field
// 200 wide gets a label 188 wide. In trimmed mode a field holding only spaces counts as empty and
// keeps its hint; otherwise a single space already hides it.
void TFieldHint::Update()
{
    const QString text = FTrimmed ? FField->text().trimmed() : FField->text();
    setVisible(text.isEmpty());
    setGeometry(6, 0, FField->width() - 12, FField->height());
}

bool TFieldHint::eventFilter(QObject *AObject, QEvent *AEvent)
{
    // The label is not in a layout, so it has to follow the size of the field itself. The event is
    // only watched and still reaches the field.
    if (AObject == FField && AEvent->type() == QEvent::Resize)
        Update();
    return QLabel::eventFilter(AObject, AEvent);
}

// ---------------------------------------------------------------- login panel

TFrame_EnterpriseLogin::TFrame_EnterpriseLogin(QWidget *AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("Frame_EnterpriseLogin"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(60, 10, 60, 10);
    l->setSpacing(12);
    img_Avatar = new QLabel(this);
    img_Avatar->setObjectName(QStringLiteral("img_Avatar"));
    img_Avatar->setAlignment(Qt::AlignCenter);
    img_Avatar->setPixmap(AvatarPixmap(TUserManager::I().GetDefaultAvatar()));
    l->addWidget(img_Avatar);
    Cbe_Email = new TVxComboBox(this);
    Cbe_Email->setObjectName(QStringLiteral("Cbe_Email"));
    Cbe_Email->setEditable(true);
    // Typed addresses must not become list entries; the list holds only what InitUserInfo puts
    // there.
    Cbe_Email->setInsertPolicy(QComboBox::NoInsert);
    Cbe_Email->setMinimumHeight(34);
    // The two hints follow LoginInfo: the e-mail is trimmed there, so blanks alone count as no
    // input, while the password is taken as typed and a blank in it is real input.
    Lab_EmailHint = new TFieldHint(Cbe_Email->lineEdit(), true);
    l->addWidget(Cbe_Email);
    Edt_Password = new QLineEdit(this);
    Edt_Password->setObjectName(QStringLiteral("Edt_Password"));
    Edt_Password->setEchoMode(QLineEdit::Password);
    Edt_Password->setMinimumHeight(34);
    Lab_PasswordHint = new TFieldHint(Edt_Password, false);
    l->addWidget(Edt_Password);
    auto *links = new QHBoxLayout;
    Lab_Register = Link(this, QStringLiteral("Lab_Register"));
    Lab_ForgotPassword = Link(this, QStringLiteral("Lab_ForgotPassword"));
    links->addWidget(Lab_Register);
    links->addStretch(1);
    links->addWidget(Lab_ForgotPassword);
    l->addLayout(links);
    Btn_Login = RedButton(this, QStringLiteral("Btn_Login"));
    l->addWidget(Btn_Login);
    Txt_Slogan = new QLabel(this);
    Txt_Slogan->setObjectName(QStringLiteral("Txt_Slogan"));
    Txt_Slogan->setAlignment(Qt::AlignCenter);
    Txt_Slogan->setStyleSheet(QStringLiteral("color:#808080;"));
    l->addStretch(1);
    l->addWidget(Txt_Slogan);

    connect(Btn_Login, &QPushButton::clicked, this, [this] { Btn_LoginClick(); });
    connect(Lab_Register, &TVxlabel::clicked, this, [this] {
        if (OnRegister)
            OnRegister();
    });
    connect(Lab_ForgotPassword, &TVxlabel::clicked, this, [] { TUserManager::I().OpenForgotPasswordUrl(); });
    // Fires for typing as well as for picking an entry, so the owner learns of each new address in
    // its trimmed form.
    connect(Cbe_Email, &QComboBox::currentTextChanged, this, [this](const QString &AText) {
        if (OnEmailChanged)
            OnEmailChanged(AText.trimmed());
    });
    // Comes last because it writes to the labels and the button, which must all exist by then.
    InitStringResource();
}

void TFrame_EnterpriseLogin::InitStringResource()
{
    Lab_EmailHint->setText(MessageStrs[msgEnterpriseLoginEmailHint]);
    Lab_PasswordHint->setText(MessageStrs[msgEnterpriseLoginPasswordHint]);
    Lab_Register->setText(MessageStrs[msgUserRegisterAccount]);
    Lab_ForgotPassword->setText(MessageStrs[msgUserForgetPassword]);
    Txt_Slogan->setText(MessageStrs[msgBrimlakeInfo]);
    Btn_Login->setText(MessageStrs[msgLogin]);
}

void TFrame_EnterpriseLogin::InitUserInfo(const std::vector<std::unique_ptr<TUserInfo>> &AUsers,
                                          const TUserInfo *ALastLogin)
{
    // Clearing, filling and selecting would each report a changed address through OnEmailChanged.
    // The blocker holds these back until the method ends, which also means that the preselected
    // address is not reported.
    const QSignalBlocker block(Cbe_Email);
    Cbe_Email->clear();
    for (const auto &u : AUsers)
        if (!u->Email().isEmpty())
            Cbe_Email->addItem(u->Email());
    // findText gives -1 when the last user's address is not in the list, for example because it is
    // empty and was skipped above; then no entry is selected.
    Cbe_Email->setCurrentIndex(ALastLogin ? Cbe_Email->findText(ALastLogin->Email()) : -1);
    if (!ALastLogin)
        Cbe_Email->setEditText(QString());
    Edt_Password->clear();
    Lab_EmailHint->Update();
}

TEnterpriseLoginInfo TFrame_EnterpriseLogin::LoginInfo() const
{
    // Blanks around the address are dropped, but those in a password may belong to it and are
    // kept.
    return {Cbe_Email->currentText().trimmed(), Edt_Password->text()};
}

// Validate reports a problem with the index of the field concerned: 0 places the prompt at the
// e-mail box, another index at the password. OnLogin is called only with input that passed, so the
// owner never sees a record that failed this check.
void TFrame_EnterpriseLogin::Btn_LoginClick()
{
    const TEnterpriseLoginInfo info = LoginInfo();
    const bool valid = info.Validate([this](int AIndex, const QString &AMessage) {
        QWidget *field = AIndex == 0 ? static_cast<QWidget *>(Cbe_Email) : Edt_Password;
        TPromptMessage::ShowPrompt(field, AMessage, KPromptBackground, KPromptBorder);
    });
    if (valid && OnLogin)
        OnLogin(info);
}

// ---------------------------------------------------------------- registration panel

TFrame_EnterpriseRegister::TFrame_EnterpriseRegister(QWidget *AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("Frame_EnterpriseRegister"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(50, 4, 50, 4);
    l->setSpacing(6);
    // Builds one caption and field line and returns its container, so that a whole line can be
    // hidden at once. The fields are created without a parent; setParent here gives them their
    // owner. The order of the calls matters, because each appends to FCaptions and
    // InitStringResource assigns the caption texts by position.
    auto row = [this, l](QWidget *AField, QWidget *AExtra = nullptr) {
        auto *w = new QWidget(this);
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        auto *caption = new QLabel(w);
        caption->setFixedWidth(110);
        h->addWidget(caption);
        AField->setParent(w);
        AField->setMinimumHeight(28);
        h->addWidget(AField, 1);
        if (AExtra) {
            AExtra->setParent(w);
            h->addWidget(AExtra);
        }
        l->addWidget(w);
        FCaptions.append({caption, AField});
        return w;
    };
    auto edit = [](const char *AName, int AMax, bool AMasked) {
        auto *e = new QLineEdit;
        e->setObjectName(QLatin1String(AName));
        // Zero means that no limit is set and the line edit keeps its own default, as for the
        // e-mail field.
        if (AMax > 0)
            e->setMaxLength(AMax);
        if (AMasked)
            e->setEchoMode(QLineEdit::Password);
        return e;
    };
    auto combo = [](const char *AName) {
        auto *c = new TVxComboBox;
        c->setObjectName(QLatin1String(AName));
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        return c;
    };
    Edt_Email = edit("Edt_Email", 0, false);
    row(Edt_Email);
    Edt_Password = edit("Edt_Password", 20, true);
    row(Edt_Password);
    Edt_ConfirmPassword = edit("Edt_ConfirmPassword", 20, true);
    row(Edt_ConfirmPassword);
    Edt_Company = edit("Edt_Company", 20, false);
    row(Edt_Company);
    Edt_Telephone = edit("Edt_Telephone", 100, false);
    // The container is kept because its hidden state is also a switch: while this line is hidden,
    // Btn_SendCodeClick requests the code by e-mail instead of by phone.
    Lay_Telephone = row(Edt_Telephone);
    Lay_Telephone->hide();
    Edt_Post = combo("Edt_Post");
    row(Edt_Post);
    Edt_Code = edit("Edt_Code", 100, false);
    Btn_SendCode = new QPushButton;
    Btn_SendCode->setObjectName(QStringLiteral("Btn_SendCode"));
    Btn_SendCode->setAutoDefault(false);
    // Starts disabled; a valid phone number, a failed request or the end of the countdown enables
    // it.
    Btn_SendCode->setEnabled(false);
    Lay_Code = row(Edt_Code, Btn_SendCode);
    Lay_Code->hide();
    Edt_WorkingTime = combo("Edt_WorkingTime");
    row(Edt_WorkingTime);

    auto *agreement = new QHBoxLayout;
    Chk_Agreement = new QCheckBox(this);
    Chk_Agreement->setObjectName(QStringLiteral("Chk_Agreement"));
    Lab_Agree = new QLabel(this);
    Lab_Terms = Link(this, QStringLiteral("Lab_Terms"));
    Lab_And = new QLabel(this);
    Lab_Privacy = Link(this, QStringLiteral("Lab_Privacy"));
    agreement->addWidget(Chk_Agreement);
    agreement->addWidget(Lab_Agree);
    agreement->addWidget(Lab_Terms);
    agreement->addWidget(Lab_And);
    agreement->addWidget(Lab_Privacy);
    agreement->addStretch(1);
    l->addLayout(agreement);
    auto *buttons = new QHBoxLayout;
    btn_Register = RedButton(this, QStringLiteral("btn_Register"));
    btn_Register->setEnabled(false);
    btn_Back = new QPushButton(this);
    btn_Back->setObjectName(QStringLiteral("btn_Back"));
    btn_Back->setAutoDefault(false);
    btn_Back->setMinimumHeight(34);
    buttons->addWidget(btn_Register, 1);
    buttons->addWidget(btn_Back);
    l->addLayout(buttons);
    l->addStretch(1);

    // One tick a second, so that CodeSeconds in Timer_CodeTimer really counts seconds.
    Timer_Code.setInterval(1000);
    connect(&Timer_Code, &QTimer::timeout, this, [this] { Timer_CodeTimer(); });
    // The register button follows the tick box directly. Code that enables the button after a
    // request therefore has to look at the box again, or the rule is lost.
    connect(Chk_Agreement, &QCheckBox::toggled, btn_Register, &QWidget::setEnabled);
    connect(btn_Register, &QPushButton::clicked, this, [this] { btn_RegisterClick(); });
    connect(btn_Back, &QPushButton::clicked, this, [this] {
        if (OnLogin)
            OnLogin();
    });
    connect(Lab_Terms, &TVxlabel::clicked, this, [] { TUserManager::I().OpenRegisterProtocolUrl(); });
    connect(Lab_Privacy, &TVxlabel::clicked, this, [] { TUserManager::I().OpenPrivacyPolicyUrl(); });
    connect(Edt_Telephone, &QLineEdit::textChanged, this, [this] {
        // During the countdown the timer owns the button; without this test, editing the number
        // would allow another request too early.
        if (!Timer_Code.isActive())
            Btn_SendCode->setEnabled(IsMobilePhone(Edt_Telephone->text().trimmed()));
    });
    connect(Btn_SendCode, &QPushButton::clicked, this, [this] { Btn_SendCodeClick(); });
    InitStringResource();
}

// Sets the texts in the current language, at construction and again whenever the dialog renews its
// own. The caption list must keep the order of the row calls in the constructor: entry 0 labels
// Edt_Email and entry 6 labels Edt_Code. A line added there needs its entry at the same place
// here.
void TFrame_EnterpriseRegister::InitStringResource()
{
    const TBrimMessageID captions[] = {msgEmail,
                                       msgPassword,
                                       msgUserRegisterConfirmPassword,
                                       msgUserRegisterTeamName,
                                       msgEnterpriseCompanyPhone,
                                       msgUserRegisterPost,
                                       msgUserRegisterSendCode,
                                       msgUserRegisterWorkExprience};
    for (int i = 0; i < FCaptions.size() && i < int(std::size(captions)); ++i)
        FCaptions[i].first->setText(MessageStrs[captions[i]]);
    FillChoices(Edt_Post, MessageStrs[msgUserRegisterPostList]);
    FillChoices(Edt_WorkingTime, MessageStrs[msgUserRegisterWorkExprienceList]);
    Lab_Agree->setText(MessageStrs[msgUserRegisterAgreementFirst]);
    Lab_Terms->setText(MessageStrs[msgUserRegisterAgremmentSencod]);
    Lab_And->setText(MessageStrs[msgUserRegisterAgremmentThrid]);
    Lab_Privacy->setText(MessageStrs[msgUserRegisterAgremmentFourth]);
    btn_Register->setText(MessageStrs[msgRegister]);
    btn_Back->setText(MessageStrs[msgReturn]);
    // While the countdown runs the button shows the remaining seconds; the next tick writes that
    // text anew from MessageStrs, so it changes language by itself.
    if (!Timer_Code.isActive())
        Btn_SendCode->setText(MessageStrs[msgUserRegisterSendCode]);
}

TEnterpriseRegisterInfo TFrame_EnterpriseRegister::RegisterInfo() const
{
    TEnterpriseRegisterInfo info;
    info.FEmail = Edt_Email->text().trimmed();
    info.FPassword = Edt_Password->text();
    info.FConfirmPassword = Edt_ConfirmPassword->text();
    info.FCompanyInfo.FName = Edt_Company->text().trimmed();
    info.FWorkExperience = Edt_WorkingTime->currentText().trimmed();
    info.FPost = Edt_Post->currentText().trimmed();
    // isHidden looks at the flag of this line alone, whereas isVisible would also be false while a
    // parent is hidden. Until a code has been requested by the service, FCode stays at its
    // default.
    if (!Lay_Code->isHidden())
        info.FCode = Edt_Code->text().trimmed();
    return info;
}

void TFrame_EnterpriseRegister::btn_RegisterClick()
{
    const TEnterpriseRegisterInfo info = RegisterInfo();
    const bool valid = info.Validate([this](int AIndex, const QString &AMessage) {
        // The order must match the field indexes that Validate reports. qBound keeps the index
        // inside the array: -1 becomes 0, the e-mail field, and 7 becomes 4, the code field.
        QWidget *fields[] = {Edt_Email, Edt_Password, Edt_ConfirmPassword, Edt_Telephone, Edt_Code};
        TPromptMessage::ShowPrompt(fields[qBound(0, AIndex, 4)], AMessage, KPromptBackground, KPromptBorder);
    });
    if (valid && OnRegister)
        OnRegister(info);
}

// Validates without a reporter first, so Return on a half-filled form does nothing visible, while
// a click on the button shows the prompt. Once the input passes, it takes the same path as the
// click, which reads and checks the fields again.
void TFrame_EnterpriseRegister::DoRegister()
{
    if (Chk_Agreement->isChecked() && btn_Register->isEnabled() && RegisterInfo().Validate(nullptr))
        btn_RegisterClick();
}

void TFrame_EnterpriseRegister::Btn_SendCodeClick()
{
    // Disabled before the request goes out, so that a second click cannot send another while the
    // answer is pending. CodeSent then starts the countdown, or CodeFailed enables the button
    // again.
    Btn_SendCode->setEnabled(false);
    if (Lay_Telephone->isHidden()) {
        if (OnSendEmailCode)
            OnSendEmailCode(Edt_Email->text().trimmed());
    } else if (OnSendCode) {
        OnSendCode(Edt_Telephone->text().trimmed());
    }
}

void TFrame_EnterpriseRegister::EmailCodeSent(const QString &AText)
{
    // The line has to be shown first: a hidden field cannot take the focus, and RegisterInfo
    // includes the code only when the line is not hidden. A code left from an earlier attempt is
    // cleared.
    Lay_Code->show();
    Edt_Code->clear();
    Edt_Code->setFocus();
    CodeSent(AText);
}

// Starts the countdown from the beginning, also when one is already running, since start restarts
// an active timer. The text is set to 60 here because the first tick comes only after a second.
void TFrame_EnterpriseRegister::CodeSent(const QString &AText)
{
    TToast::ShowToast(AText);
    CodeSeconds = 0;
    Btn_SendCode->setEnabled(false);
    Btn_SendCode->setText(QString(MessageStrs[msgUserRegisterSendCodeLater]).replace(QStringLiteral("%d"), QStringLiteral("60")));
    Timer_Code.start();
}

void TFrame_EnterpriseRegister::CodeFailed(const QString &AText)
{
    // No countdown follows a failure, so the user may try again at once.
    Btn_SendCode->setEnabled(true);
    TToast::ShowToast(AText);
}

// Shows 60 minus the seconds passed: the first tick shows 59, the 59th shows 1, and the 60th stops
// the timer and gives the button back with its normal text.
void TFrame_EnterpriseRegister::Timer_CodeTimer()
{
    ++CodeSeconds;
    if (CodeSeconds >= 60) {
        Timer_Code.stop();
        Btn_SendCode->setEnabled(true);
        Btn_SendCode->setText(MessageStrs[msgUserRegisterSendCode]);
        return;
    }
    Btn_SendCode->setEnabled(false);
    Btn_SendCode->setText(QString(MessageStrs[msgUserRegisterSendCodeLater])
                              .replace(QStringLiteral("%d"), QString::number(60 - CodeSeconds)));
}

// ---------------------------------------------------------------- dialog

TFrm_EnterpriseLoginRegister::TFrm_EnterpriseLoginRegister(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("Frm_EnterpriseLoginRegister"));
    auto *l = new QVBoxLayout(ClientArea());
    // The title bar floats over the top of the dialog.
    l->setContentsMargins(0, 48, 0, 0);
    // An empty holder for the two panels. None is created here; SwitchPanel2 adds each one when it
    // is first needed.
    Lay_Main = new QWidget(ClientArea());
    Lay_Main->setObjectName(QStringLiteral("Lay_Main"));
    auto *main = new QVBoxLayout(Lay_Main);
    main->setContentsMargins(0, 0, 0, 0);
    l->addWidget(Lay_Main);
    FIndicator = new TProgressIndicator(this);
    // Empty lists mean no standard buttons and no shortcut keys: the panels bring their own
    // buttons, and Return is handled in keyPressEvent.
    DoCreateInitia({}, {}, false);
    SetSkin(TDialogSkin::DsDark);
    SetTitleBarMode(TTitleBarMode::tmFloat);
    RectTopLine()->setStyleSheet(QStringLiteral("background:#FF808080;border:none;"));
    BtnAddition()->setVisible(true);
    BtnAddition()->setObjectName(QStringLiteral("BtnProxySetting"));
    BtnAddition()->setToolTip(MessageStrs[msgProxySetting]);
    SetFormSize(480, 460);
    InitStringResource();
}

TFrm_EnterpriseLoginRegister::~TFrm_EnterpriseLoginRegister()
{
    // LoginSuccess and RegisterSuccess close through the base class and so pass by the done
    // override that hides the prompt; this call covers those ways out.
    TPromptMessage::HidePrompt();
}

void TFrm_EnterpriseLoginRegister::InitStringResource()
{
    // Without a presenter the title falls back to the login text.
    SetTitle(MessageStrs[FPresenter && FPresenter->LoginType() == stRegister ? msgRegister : msgLogin]);
    if (BtnAddition())
        BtnAddition()->setToolTip(MessageStrs[msgProxySetting]);
    if (FLogin)
        FLogin->InitStringResource();
    if (FRegister)
        FRegister->InitStringResource();
}

void TFrm_EnterpriseLoginRegister::SetPresenter(IMVPPresenter *APresenter)
{
    // The cast yields null for a presenter of another type, and the methods here then skip their
    // presenter calls. The pointer is only borrowed; the dialog does not delete it.
    FPresenter = dynamic_cast<TLoginRegisterPresenter *>(APresenter);
}

void TFrm_EnterpriseLoginRegister::DoAdditionClick()
{
    ShowNetworkProxyDialog(this);
}

// Shows the wanted panel and creates it on first use, so that what was typed survives switching
// back and forth. The presenter is told the type first, because the title and the Return key are
// chosen by its LoginType.
void TFrm_EnterpriseLoginRegister::SwitchPanel2(TLoginDialogType ALoginType)
{
    if (FPresenter)
        FPresenter->SetLoginType(ALoginType);
    if (ALoginType == stLogin) {
        if (!FLogin) {
            FLogin = new TFrame_EnterpriseLogin(Lay_Main);
            Lay_Main->layout()->addWidget(FLogin);
            FLogin->hide();
            FLogin->OnLogin = [this](const TEnterpriseLoginInfo &AInfo) { LoginStep(AInfo); };
            FLogin->OnRegister = [this] { SwitchPanel2(stRegister); };
            FLogin->OnEmailChanged = [this](const QString &AEmail) {
                if (FPresenter)
                    FPresenter->UpdateInputEmail(AEmail);
            };
            if (FPresenter)
                FLogin->InitUserInfo(FPresenter->AllUsers(), FPresenter->LastUser());
        }
        SetTitle(MessageStrs[msgLogin]);
        if (FRegister)
            FRegister->hide();
        FLogin->show();
        FLogin->Cbe_Email->setFocus();
    } else {
        if (!FRegister) {
            FRegister = new TFrame_EnterpriseRegister(Lay_Main);
            Lay_Main->layout()->addWidget(FRegister);
            FRegister->hide();
            FRegister->OnRegister = [this](const TEnterpriseRegisterInfo &AInfo) { RegisterStep(AInfo); };
            FRegister->OnLogin = [this] { SwitchPanel2(stLogin); };
            // The answer reaches the panel only while it still exists.
            const auto sendCode = [this](auto ARequest, const QString &ATo) {
                // ARequest is a pointer to one of the two manager methods, which take the same
                // arguments. The QPointer turns null when the panel is deleted, so an answer
                // arriving later is dropped instead of reaching a dead object.
                QPointer<TFrame_EnterpriseRegister> panel(FRegister);
                (TBrimEnterpriseNetManager::I().*ARequest)(
                    FRegister, ATo,
                    [panel](const QString &AText) {
                        if (panel)
                            panel->CodeSent(AText);
                    },
                    [panel](const QString &AText) {
                        if (panel)
                            panel->CodeFailed(AText);
                    });
            };
            // The callback holds its own copy of sendCode, since the local one ends with this
            // method while the callback lives as long as the panel.
            FRegister->OnSendCode = [sendCode](const QString &APhone) {
                sendCode(&TBrimEnterpriseNetManager::GetMobilePhoneCode, APhone);
            };
            FRegister->OnSendEmailCode = [sendCode](const QString &AEmail) {
                sendCode(&TBrimEnterpriseNetManager::GetEmailCode, AEmail);
            };
        }
        SetTitle(MessageStrs[msgRegister]);
        if (FLogin)
            FLogin->hide();
        FRegister->show();
        FRegister->Edt_Email->setFocus();
    }
    // A prompt still open would point at a field of the panel just hidden.
    TPromptMessage::HidePrompt();
    SetFormSize(480, ALoginType == stLogin ? 460 : 500);
}

// FBusy also makes keyPressEvent swallow Return, so a waiting request cannot be sent a second time
// from the keyboard.
void TFrm_EnterpriseLoginRegister::SetBusy(bool ABusy)
{
    FBusy = ABusy;
    if (ABusy)
        FIndicator->Show(this);
    else
        FIndicator->Hide();
}

void TFrm_EnterpriseLoginRegister::LoginStep(const TEnterpriseLoginInfo &AInfo)
{
    if (!FPresenter)
        return;
    // The presenter's own check (which also refuses the account already logged in).
    const bool valid = FPresenter->ValidateEnterpriseLogin(
        AInfo, [](int, const QString &AMessage) { TToast::ShowToast(AMessage); });
    if (!valid)
        return;
    // The button and the busy state are set before the presenter is called, so that an answer
    // given during that call could already undo them. LoginFailure enables the button again;
    // LoginSuccess closes the dialog instead.
    FLogin->Btn_Login->setEnabled(false);
    SetBusy(true);
    FPresenter->EnterpriseUserLogin(AInfo);
}

void TFrm_EnterpriseLoginRegister::RegisterStep(const TEnterpriseRegisterInfo &AInfo)
{
    if (!FPresenter)
        return;
    // Repeats the check the panel has made, this time reporting by toast, so the presenter gets
    // only valid input whichever way this step is reached.
    if (!AInfo.Validate([](int, const QString &AMessage) { TToast::ShowToast(AMessage); }))
        return;
    FRegister->btn_Register->setEnabled(false);
    SetBusy(true);
    FPresenter->EnterpriseUserRegister(AInfo);
}

void TFrm_EnterpriseLoginRegister::LoginSuccess()
{
    SetBusy(false);
    // The qualified call skips this class's done and with it the question about closing.
    TFrm_Dialog::done(mrOk);
}

void TFrm_EnterpriseLoginRegister::LoginFailure(const QString &AFailure)
{
    if (FLogin)
        FLogin->Btn_Login->setEnabled(true);
    SetBusy(false);
    // An empty text ends the busy state without an alert. Button and indicator are restored before
    // the alert appears.
    if (!AFailure.isEmpty())
        TAlert::Ok(AFailure);
}

void TFrm_EnterpriseLoginRegister::RegisterSuccess()
{
    SetBusy(false);
    if (FRegister)
        FRegister->btn_Register->setEnabled(true);
    TFrm_Dialog::done(mrOk);
}

void TFrm_EnterpriseLoginRegister::RegisterFailure(const QString &AFailure)
{
    SetBusy(false);
    if (FRegister)
        FRegister->btn_Register->setEnabled(FRegister->Chk_Agreement->isChecked());
    TAlert::Ok(AFailure);
}

// Registration is not finished at this point: the dialog stays open, the code line appears, and
// the next click on the register button sends the same input together with the code.
void TFrm_EnterpriseLoginRegister::RegisterCodeSent(const QString &AText)
{
    SetBusy(false);
    if (!FRegister)
        return;
    FRegister->btn_Register->setEnabled(FRegister->Chk_Agreement->isChecked());
    FRegister->EmailCodeSent(AText);
}

void TFrm_EnterpriseLoginRegister::UpdateTempUserInfoToView()
{
    // The picture may change before the login panel has been created; there is nothing to update
    // then.
    if (!FLogin || !FPresenter)
        return;
    // The picture of a known account; the password is typed, never filled in.
    FLogin->img_Avatar->setPixmap(AvatarPixmap(FPresenter->TempUserInfo()->AvaterBitmap()));
}

// Handles Return and the keypad's Enter for the panel on show and leaves other keys, such as
// Escape, to the base class. The event is accepted before the busy test, so Return is used up even
// while a request is waiting.
void TFrm_EnterpriseLoginRegister::keyPressEvent(QKeyEvent *AEvent)
{
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) {
        AEvent->accept();
        if (FBusy)
            return;
        if (FPresenter && FPresenter->LoginType() == stRegister) {
            if (FRegister)
                FRegister->DoRegister();
        } else if (FLogin && FLogin->Btn_Login->isEnabled()) {
            FLogin->Btn_LoginClick();
        }
        return;
    }
    TFrm_Dialog::keyPressEvent(AEvent);
}

// Asks before closing when the result is not mrOk, the presenter wants the question and CheckLogin
// reports false. Returning without the base call keeps the dialog open. After a yes the
// presenter's flag is cleared, so that a further call does not ask again.
void TFrm_EnterpriseLoginRegister::done(int r)
{
    if (r != mrOk && FPresenter && FPresenter->IsCloseBeforeAlert() && !TUserManager::I().CheckLogin(false)) {
        const int answer = TAlert::YesNo(MessageStrs[msgUserLogoutCloseApp]);
        if (answer != mrYes && answer != mrOk)
            return;
        FPresenter->SetIsCloseBeforeAlert(false);
    }
    TPromptMessage::HidePrompt();
    TFrm_Dialog::done(r);
}

// ---------------------------------------------------------------- abnormal account

TFormAbnormalAccount1::TFormAbnormalAccount1(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("FormAbnormalAccount1"));
    auto *l = new QVBoxLayout(ClientArea());
    l->setContentsMargins(40, 20, 40, 10);
    Lab_Title = new QLabel(ClientArea());
    Lab_Title->setObjectName(QStringLiteral("Lab_Title"));
    QFont f = Lab_Title->font();
    // Scales the default font instead of naming a size: 10 points become 16.
    f.setPointSizeF(f.pointSizeF() * 1.6);
    Lab_Title->setFont(f);
    Text1 = new QLabel(ClientArea());
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setWordWrap(true);
    // By default a label guesses whether its text is rich text; plain format shows the alert text
    // literally, including characters such as angle brackets.
    Text1->setTextFormat(Qt::PlainText);
    l->addWidget(Lab_Title);
    l->addWidget(Text1, 1);
    // One OK button, which both Return and Escape can stand in for.
    DoCreateInitia({TDialogButtonType::BtOk}, {TDialogShortKeyType::StReturn, TDialogShortKeyType::StEscape}, false);
    SetFormSize(600, 400);
    InitStringResource();
}

// Renews only the fixed texts; the explanation in Text1 comes from SetAlertText and stays as it
// was given.
void TFormAbnormalAccount1::InitStringResource()
{
    SetTitle(MessageStrs[msgUserAbnormalAccountCaption]);
    Lab_Title->setText(MessageStrs[msgUserAbnormalAccountTitle]);
}

void TFormAbnormalAccount1::SetAlertText(const QString &AAlertText)
{
    Text1->setText(AAlertText);
}
