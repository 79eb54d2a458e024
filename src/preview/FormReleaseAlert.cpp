/*
 * Shows the result of a publish: the link, and for phones and tablets also the key and a QR code.
 * The constructor builds all controls, Setup fills them from the publish parameters and hides what
 * does not apply, and Show does both and runs the dialog modally. Resetting the link and asking
 * for a review are carried out by function objects supplied from outside, and their buttons are
 * enabled only while those are set. SetShareURL is the single place that changes the displayed
 * link.
 */
#include "preview/FormReleaseAlert.h"

#include "libs/vxlib/kit/UPromptWindows.h"
#include "pcommon/language/UMessageID.h"
#include "platform/ShellLauncher.h"
#include "preview/FormShareOptions.h"
#include "preview/ULocalWbSvr.h"
#include "resources/UURLHelper.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Falls back to the given English text when the message table has an empty entry for the ID.
QString ReleaseAlertText(TBrimMessageID AID, const char *AEnglish)
{
    const QString t = MessageStrs[AID];
    return t.isEmpty() ? QString::fromUtf8(AEnglish) : t;
}

QPushButton *ReleaseAlertButton(QWidget *AParent, const char *AName, const QString &AText)
{
    auto *b = new QPushButton(AText, AParent);
    b->setObjectName(QLatin1String(AName));
    return b;
}
} // namespace

TFrm_ReleaseAlert::TFrm_ReleaseAlert(QWidget *AParent) : TFrm_Dialog(AParent)
{
    DoCreateInitia({}, {TDialogShortKeyType::StReturn, TDialogShortKeyType::StEscape}, false);
    SetTitle(MessageStrs[msgPrompt]);
    auto *root = new QHBoxLayout(ClientArea());
    root->setContentsMargins(24, 12, 24, 12);
    auto *left = new QVBoxLayout;
    root->addLayout(left, 1);
    Txt_Msg = new QLabel(ReleaseAlertText(msgPublishCompleted, "Publish completed."), ClientArea());
    Txt_Msg->setObjectName(QStringLiteral("Txt_Msg"));
    left->addWidget(Txt_Msg);

    // The key row sits in a widget of its own, not just a layout, so that Setup can hide it as a
    // whole.
    Lay_Key = new QWidget(ClientArea());
    auto *kh = new QHBoxLayout(Lay_Key);
    kh->setContentsMargins(0, 0, 0, 0);
    kh->addWidget(new QLabel(MessageStrs[msgMobilePreviewCodeTitle], Lay_Key));
    Edt_Key = new QLineEdit(Lay_Key);
    Edt_Key->setObjectName(QStringLiteral("Edt_Key"));
    Edt_Key->setReadOnly(true);
    kh->addWidget(Edt_Key, 1);
    Btn_CopyKey = ReleaseAlertButton(Lay_Key, "Btn_CopyKey", MessageStrs[msgCopy]);
    kh->addWidget(Btn_CopyKey);
    Lab_Help = new QLabel(Lay_Key);
    Lab_Help->setObjectName(QStringLiteral("Lab_Help"));
    Lab_Help->setTextFormat(Qt::RichText);
    Lab_Help->setText(QStringLiteral("<a href=\"help\">") + MessageStrs[msgCloudPublishClickHereToCheckHelp].toHtmlEscaped() +
                      QStringLiteral("</a>"));
    kh->addWidget(Lab_Help);
    left->addWidget(Lay_Key);

    auto *uh = new QHBoxLayout;
    uh->addWidget(new QLabel(ReleaseAlertText(msgPublishLinkLabel, "URL"), ClientArea()));
    Edt_HtmlURL = new QLineEdit(ClientArea());
    Edt_HtmlURL->setObjectName(QStringLiteral("Edt_HtmlURL"));
    Edt_HtmlURL->setReadOnly(true);
    uh->addWidget(Edt_HtmlURL, 1);
    Btn_CopyHtmlURL = ReleaseAlertButton(ClientArea(), "Btn_CopyHtmlURL", MessageStrs[msgCopy]);
    uh->addWidget(Btn_CopyHtmlURL);
    left->addLayout(uh);
    auto *bh = new QHBoxLayout;
    Btn_CheckHtml = ReleaseAlertButton(ClientArea(), "Btn_CheckHtml", MessageStrs[msgCloudViewProject]);
    Btn_ResetUrl = ReleaseAlertButton(ClientArea(), "Btn_ResetUrl", MessageStrs[msgCloudResetURL]);
    Btn_OptionSetting = ReleaseAlertButton(ClientArea(), "Btn_OptionSetting",
                                           ReleaseAlertText(msgExportHtmlPreviewOptions, "Settings") + QStringLiteral("..."));
    Btn_Review = ReleaseAlertButton(ClientArea(), "Btn_Review", MessageStrs[msgEnterpriseProjectNotifyReview]);
    for (QPushButton *b : {Btn_CheckHtml, Btn_ResetUrl, Btn_OptionSetting, Btn_Review})
        bh->addWidget(b);
    bh->addStretch(1);
    left->addLayout(bh);
    auto *tip = new QLabel(MessageStrs[msgCloudPublishAfterTips], ClientArea());
    tip->setWordWrap(true);
    left->addWidget(tip);
    auto *foot = new QHBoxLayout;
    Btn_Helper = ReleaseAlertButton(ClientArea(), "Btn_Helper", MessageStrs[msgHelp]);
    Btn_Close = ReleaseAlertButton(ClientArea(), "Btn_Close", MessageStrs[msgClose]);
    foot->addWidget(Btn_Helper);
    foot->addStretch(1);
    foot->addWidget(Btn_Close);
    left->addLayout(foot);

    // Also a separate widget, hidden by Setup along with the key row when the target is not a
    // phone or tablet.
    Lay_QRCode = new QWidget(ClientArea());
    Lay_QRCode->setObjectName(QStringLiteral("Lay_QRCode"));
    auto *qh = new QVBoxLayout(Lay_QRCode);
    FQRCode = new TVxQRCode(Lay_QRCode);
    FQRCode->setFixedSize(160, 160);
    qh->addWidget(FQRCode);
    qh->addStretch(1);
    root->addWidget(Lay_QRCode);

    // Resetting the link and asking for a review need the caller's service.
    UpdateOptionalButtons();
    connect(Btn_ResetUrl, &QPushButton::clicked, this, [this] { ResetURL(); });
    // ReviewProc is looked up at the click, so one assigned after construction is used.
    connect(Btn_Review, &QPushButton::clicked, this, [this] {
        if (ReviewProc)
            ReviewProc();
    });
    // Kept in a member that the handlers call at the time of use, so replacing it redirects every
    // later message of this dialog.
    ShowToast = [](const QString &AText) { TToast::ShowToast(AText); };
    // The connections below capture this local lambda by value, because it is gone once the
    // constructor returns.
    auto copy = [this](QLineEdit *AEdit) {
        QApplication::clipboard()->setText(AEdit->text());
        ShowToast(MessageStrs[msgCloudCopyURLSuccess]);
    };
    connect(Btn_CopyKey, &QPushButton::clicked, this, [this, copy] { copy(Edt_Key); });
    connect(Btn_CopyHtmlURL, &QPushButton::clicked, this, [this, copy] { copy(Edt_HtmlURL); });
    // Only web addresses are handed to the browser.
    connect(Btn_CheckHtml, &QPushButton::clicked, this, [this] {
        const QUrl url(Edt_HtmlURL->text().trimmed());
        if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
            brim::platform::OpenExternal(url.toString());
    });
    auto help = [] { brim::platform::OpenExternal(TURLHelper::WebLink(wlHelpExport)); };
    connect(Btn_Helper, &QPushButton::clicked, this, help);
    connect(Lab_Help, &QLabel::linkActivated, this, help);
    connect(Btn_Close, &QPushButton::clicked, this, [this] { done(mrNone); });
    connect(Btn_OptionSetting, &QPushButton::clicked, this, [this] { OpenSettings(); });
}

QString TFrm_ReleaseAlert::Key() const { return Edt_Key->text(); }

void TFrm_ReleaseAlert::SetKey(const QString &AValue) { Edt_Key->setText(AValue); }

QString TFrm_ReleaseAlert::URL() const { return Edt_HtmlURL->text(); }

// Shares the storage of SetShareURL, so whichever of the two is called last decides the link.
void TFrm_ReleaseAlert::SetURL(const QString &AValue) { SetShareURL(AValue); }

// Updates the field, the edit box and the QR code together; setting one alone would let the code
// lead to a different link than the text shows.
void TFrm_ReleaseAlert::SetShareURL(const QString &AValue)
{
    FShareURL = AValue;
    Edt_HtmlURL->setText(AValue);
    FQRCode->SetText(AValue);
}

// Has to run before the dialog is shown. Team hooks are applied near the end, once the plain
// values are in place, and the optional buttons are refreshed last.
void TFrm_ReleaseAlert::Setup(TProjectManager *AProjectManager, const TPublishProjectParam &AParam,
                              TSubmitHtmlOptionsProc ASubmitProc)
{
    FProjectManager = AProjectManager;
    const bool device = AParam.Platform == MtMobile || AParam.Platform == MtPad;
    Lay_QRCode->setVisible(device);
    Lay_Key->setVisible(device);
    // The smaller size fits the dialog without the key row and the QR code.
    SetFormSize(device ? 640 : 520, device ? 450 : 300);
    SetKey(AParam.Key);
    SetURL(AParam.URL);
    // Must follow SetURL, which writes the same places: with URL "a" and ShareURL "b", the dialog
    // ends up showing "b".
    SetShareURL(AParam.ShareURL);
    FProjectID = AParam.ID;
    FSharePassword = AParam.Password;
    FProjectType = AParam.IsTeamProject ? ptTeamProject : ptPersonalProject;
    FProjectPlatForm = AParam.Platform;
    FSubmitProc = std::move(ASubmitProc);
    // Compared without outer blanks and in upper case, so " abc " and "ABC" count as the same key.
    // The settings are not offered for the demo key.
    Btn_OptionSetting->setVisible(AParam.Key.trimmed().toUpper() != DemoPublishViewCode);
    // The hook receives the dialog itself, so it can set ReviewProc or ResetURLProc. It therefore
    // runs before the test below and before the buttons are refreshed.
    if (AParam.IsTeamProject && TeamProjectSetup)
        TeamProjectSetup(*this, AParam);
    // Only fills a gap: a ReviewProc that is already set is kept, and a team project without an ID
    // gets none.
    if (AParam.IsTeamProject && !AParam.ID.isEmpty() && TeamReviewForm && !ReviewProc) {
        // Copied because AParam is a reference and may no longer exist when the button is clicked.
        const TPublishProjectParam param = AParam;
        ReviewProc = [this, param] { TeamReviewForm(this, FProjectManager, param); };
    }
    UpdateOptionalButtons();
}

// Needs calling again after either function object changes, since the buttons do not follow by
// themselves. A disabled button explains itself in its tooltip, which is cleared when the button
// is enabled.
void TFrm_ReleaseAlert::UpdateOptionalButtons()
{
    for (auto [b, on] : {std::pair{Btn_ResetUrl, bool(ResetURLProc)}, std::pair{Btn_Review, bool(ReviewProc)}}) {
        b->setEnabled(on);
        b->setToolTip(on ? QString() : MessageStrs[msgMainFeatureNotAvailable]);
    }
}

// Starts the reset and returns; the outcome arrives through one of two callbacks, success with a
// new link and key, or failure with a text to show. The supplied function has to call one of them,
// as only they enable the button again.
void TFrm_ReleaseAlert::ResetURL()
{
    if (!ResetURLProc)
        return;
    // The answer may come after the dialog is destroyed. The guarded pointer is null by then, and
    // the callbacks do nothing.
    QPointer<TFrm_ReleaseAlert> self(this);
    // Disabled while the request runs, so a second click cannot start another reset.
    Btn_ResetUrl->setEnabled(false);
    ResetURLProc(
        [self](const QString &AURL, const QString &AKey) {
            if (!self)
                return;
            self->Btn_ResetUrl->setEnabled(true);
            self->SetKey(AKey);
            self->SetShareURL(AURL);
            self->ShowToast(ReleaseAlertText(msgCloudResetURLSucceedHint, "Reset successfully."));
        },
        [self](const QString &AText) {
            if (!self)
                return;
            self->Btn_ResetUrl->setEnabled(true);
            self->ShowToast(AText);
        });
}

void TFrm_ReleaseAlert::Show(TProjectManager *AProjectManager, const TPublishProjectParam &AParam,
                             TSubmitHtmlOptionsProc ASubmitProc)
{
    QWidget *main = nullptr;
    // Takes the last visible main window in the list as parent; with none, the dialog has no
    // parent.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->inherits("QMainWindow") && w->isVisible())
            main = w;
    TFrm_ReleaseAlert dialog(main);
    dialog.Setup(AProjectManager, AParam, std::move(ASubmitProc));
    // Blocks until the dialog is closed, which is why it can live on the stack.
    dialog.exec();
}

// Passes the stored project values to the share options and runs them modally. FSubmitProc is not
// moved away, so the settings can be opened repeatedly.
void TFrm_ReleaseAlert::OpenSettings()
{
    TForm_ShareOptions options(this);
    options.SetProjectManager(FProjectManager);
    options.SetSubmitProc(FSubmitProc);
    options.SetProjectID(FProjectID);
    options.SetSharePassword(FSharePassword);
    options.SetProjectPlatform(FProjectPlatForm);
    const int r = options.exec();
    // Any other result leaves both the saved options and the remembered password as they were.
    if (r == mrOk || r == mrYes) {
        options.SaveOption();
        // Remembered so that opening the settings again starts from the new password, not the one
        // given to Setup.
        FSharePassword = options.SharePassword();
    }
}
