/*
 * Shows a floating panel with a QR code and its address, so that a phone can open the preview, and
 * passes the user's clicks on to a presenter. The constructor builds and wires the widgets, and
 * UpdateWebServerStatus then switches the panel between waiting, ready and failed by showing and
 * hiding them. The presenter has to be set before that call, because the address and the
 * visibility of the settings button come from it. ShowView places the panel, slides it in and
 * installs the event filter that follows the parent's size and catches Esc.
 */
#include "preview/ViewLocalWebServer.h"

#include "pcommon/language/UMessageID.h"
#include "pcommon/language/UBrimLanguage.h"
#include "platform/ShellLauncher.h"
#include "resources/UURLHelper.h"

#include "libs/vxlib/kit/UPromptWindows.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Falls back to the English text, read as UTF-8, when the message table gives an empty string for
// this message.
QString LwsViewText(TBrimMessageID AID, const char *AEnglish)
{
    const QString t = MessageStrs[AID];
    return t.isEmpty() ? QString::fromUtf8(AEnglish) : t;
}

QToolButton *LwsViewToolButton(QWidget *AParent, const QString &AName, const QString &AGlyph, const QString &AHint)
{
    auto *b = new QToolButton(AParent);
    b->setObjectName(AName);
    b->setText(AGlyph);
    b->setToolTip(AHint);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedSize(24, 24);
    return b;
}
// The link target is only a marker: the handler of linkActivated ignores it and asks TURLHelper
// for the real address. The text is escaped so that an ampersand or angle bracket in a translation
// shows as itself.
QString LwsViewLink(const QString &AText)
{
    return QStringLiteral("<a href=\"download\" style=\"color:#FE4066;text-decoration:none\">") +
           AText.toHtmlEscaped() + QStringLiteral("</a>");
}
} // namespace

TFrameLocalWebServer::TFrameLocalWebServer(QWidget *AParent) : TFrameView(AParent)
{
    setObjectName(QStringLiteral("FrameLocalWebServer"));
    setFrameShape(QFrame::Box);
    // A child widget does not paint its own background unless told to, so without this the white
    // set below would not cover what lies behind the panel.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // Japanese texts need a larger panel.
    const bool japanese = LanguageManager.Get() && LanguageManager->CurrentLocale() == mslJapanese;
    resize(japanese ? QSize(265, 310) : QSize(250, 290));

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(8, 4, 8, 10);
    auto *toolbar = new QHBoxLayout;
    Lab_Title = new QLabel(LwsViewText(msgMobilePreview, "Mobile preview"), this);
    Lab_Title->setObjectName(QStringLiteral("Lab_Title"));
    QFont bold = Lab_Title->font();
    bold.setBold(true);
    Lab_Title->setFont(bold);
    Img_help = LwsViewToolButton(this, QStringLiteral("Img_help"), QStringLiteral("?"),
                                 LwsViewText(msgWebServerPreviewFailHelp, "Fail to preview on mobile phone?"));
    Img_Set = LwsViewToolButton(this, QStringLiteral("Img_Set"), QStringLiteral("⚙"), MessageStrs[msgOption]);
    Img_Close = LwsViewToolButton(this, QStringLiteral("Img_Close"), QStringLiteral("✕"), MessageStrs[msgClose]);
    toolbar->addWidget(Lab_Title);
    toolbar->addStretch(1);
    toolbar->addWidget(Img_help);
    toolbar->addWidget(Img_Set);
    toolbar->addWidget(Img_Close);
    root->addLayout(toolbar);

    Lay_QRCode = new QWidget(this);
    Lay_QRCode->setObjectName(QStringLiteral("Lay_QRCode"));
    auto *qrBox = new QHBoxLayout(Lay_QRCode);
    qrBox->setContentsMargins(0, 0, 0, 0);
    FQRCode = new TVxQRCode(Lay_QRCode);
    FQRCode->setFixedSize(140, 140);
    qrBox->addStretch(1);
    qrBox->addWidget(FQRCode);
    qrBox->addStretch(1);
    root->addWidget(Lay_QRCode, 1);

    // The address under the code, for a phone that cannot scan it.
    auto *urlRow = new QHBoxLayout;
    urlRow->setContentsMargins(0, 0, 0, 0);
    Edt_URL = new QLineEdit(this);
    Edt_URL->setObjectName(QStringLiteral("Edt_URL"));
    Edt_URL->setReadOnly(true);
    Btn_CopyURL = new QPushButton(MessageStrs[msgCopy], this);
    Btn_CopyURL->setObjectName(QStringLiteral("Btn_CopyURL"));
    urlRow->addWidget(Edt_URL, 1);
    urlRow->addWidget(Btn_CopyURL);
    root->addLayout(urlRow);
    // The address row stays hidden until lwLaunchSuccess has an address to put in it.
    Edt_URL->hide();
    Btn_CopyURL->hide();

    // Takes the same stretch as Lay_QRCode. The status update shows one and hides the other, so
    // the visible one gets the room in the middle of the panel.
    Lay_Error = new QWidget(this);
    Lay_Error->setObjectName(QStringLiteral("Lay_Error"));
    auto *errBox = new QVBoxLayout(Lay_Error);
    auto *image1 = new QToolButton(Lay_Error);
    image1->setObjectName(QStringLiteral("Image1"));
    image1->setText(QStringLiteral("⚠"));
    image1->setAutoRaise(true);
    image1->setCursor(Qt::PointingHandCursor);
    Lab_error = new QLabel(Lay_Error);
    Lab_error->setObjectName(QStringLiteral("Lab_error"));
    Lab_error->setWordWrap(true);
    Lab_error->setAlignment(Qt::AlignCenter);
    // Plain text keeps an error message with angle brackets from being read as markup.
    Lab_error->setTextFormat(Qt::PlainText);
    errBox->addWidget(image1, 0, Qt::AlignHCenter);
    errBox->addWidget(Lab_error);
    Lay_Error->hide();
    root->addWidget(Lay_Error, 1);

    Btn_OK = new QPushButton(this);
    Btn_OK->setObjectName(QStringLiteral("Btn_OK"));
    Btn_OK->setStyleSheet(QStringLiteral("background:#FE4066;color:white;"));
    Btn_OK->hide();
    auto *okRow = new QHBoxLayout;
    okRow->setContentsMargins(40, 0, 40, 0);
    okRow->addWidget(Btn_OK);
    root->addLayout(okRow);
    Lab_Info = new QLabel(this);
    Lab_Info->setObjectName(QStringLiteral("Lab_Info"));
    Lab_Info->setWordWrap(true);
    Lab_Info->setAlignment(Qt::AlignCenter);
    QFont f = Lab_Info->font();
    f.setPixelSize(11);
    Lab_Info->setFont(f);
    Lab_Download = new QLabel(this);
    Lab_Download->setObjectName(QStringLiteral("Lab_Download"));
    Lab_Download->setWordWrap(true);
    Lab_Download->setAlignment(Qt::AlignCenter);
    Lab_Download->setFont(f);
    Lab_Download->setStyleSheet(QStringLiteral("color:#FE4066;"));
    Lab_Download->setCursor(Qt::PointingHandCursor);
    Lab_Download->setTextFormat(Qt::RichText);
    if (japanese)
        Lab_Download->setFixedHeight(30);
    root->addWidget(Lab_Info);
    root->addWidget(Lab_Download);

    connect(Btn_CopyURL, &QPushButton::clicked, this, [this] { CopyURL(); });
    // FPresenter is a QPointer that turns null when the presenter is destroyed, so each handler
    // tests it at the time of the click.
    connect(Btn_OK, &QPushButton::clicked, this, [this] {
        if (FPresenter)
            FPresenter->GoRefresh();
    });
    // The question mark in the toolbar and the warning sign in the error area lead to the same
    // help.
    for (QToolButton *help : {Img_help, image1})
        connect(help, &QToolButton::clicked, this, [this] {
            if (FPresenter)
                FPresenter->GoHelpError();
        });
    connect(Img_Close, &QToolButton::clicked, this, [this] {
        if (FPresenter)
            FPresenter->GoClose();
    });
    connect(Img_Set, &QToolButton::clicked, this, [this] {
        if (FPresenter)
            FPresenter->GoShowIPListView();
    });
    connect(Lab_Download, &QLabel::linkActivated, this, [] {
        const QString url = TURLHelper::WebLink(wlInstallPreviewApp);
        if (!url.isEmpty())
            brim::platform::OpenExternal(url);
    });
}

// Copies the text of the address field, which is filled from the QR code. An empty field leaves
// the clipboard as it is and shows no toast.
void TFrameLocalWebServer::CopyURL()
{
    if (Edt_URL->text().isEmpty())
        return;
    QApplication::clipboard()->setText(Edt_URL->text());
    TToast::ShowToast(LwsViewText(msgCloudCopyURLSuccess, "Copied to clipboard."), true);
}

void TFrameLocalWebServer::SetPresenter(TMvpPresenter *APresenter)
{
    // A presenter of another type gives null here, and the buttons that need one then do nothing.
    FPresenter = qobject_cast<TLocalWebServerPresenter *>(APresenter);
}

QPoint TFrameLocalWebServer::PlaceOfParent() const
{
    const QWidget *p = parentWidget();
    if (!p)
        return pos();
    // Leaves 300 pixels to the right and 80 below. A 250 x 290 panel in a 1200 x 800 parent goes
    // to (650, 430). In a parent 500 wide the x would be -50, so it is held at 0 and the panel
    // starts at the left edge.
    return QPoint(std::max(0, p->width() - width() - 300), std::max(0, p->height() - height() - 80));
}

void TFrameLocalWebServer::PlaceInParent()
{
    // A slide still running would carry on to the end point worked out for the old parent size and
    // undo the move.
    if (FAppear)
        FAppear->stop();
    move(PlaceOfParent());
}

// Installed both on the parent and on the application, so a resize of the parent can arrive twice;
// both calls work out the same place.
bool TFrameLocalWebServer::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == parentWidget() && AEvent->type() == QEvent::Resize)
        PlaceInParent();
    // Esc comes first as ShortcutOverride. Accepting that keeps a shortcut from taking the key,
    // and Qt then delivers it as a normal KeyPress.
    if ((AEvent->type() == QEvent::ShortcutOverride || AEvent->type() == QEvent::KeyPress) && isVisible()) {
        auto *key = static_cast<QKeyEvent *>(AEvent);
        // The application filter also sees objects that are not widgets, such as native window
        // objects. The cast gives null for them and the key passes on.
        auto *target = qobject_cast<QWidget *>(AWatched);
        // Only a key meant for the window the panel floats over, with no
        // dialog of its own open.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && target
            && target->window() == window() && !QApplication::activeModalWidget() && !QApplication::activePopupWidget()) {
            key->accept();
            // Only the KeyPress closes the panel, so the override before it does not close it a
            // first time.
            if (AEvent->type() == QEvent::KeyPress && FPresenter)
                FPresenter->GoClose();
            return true;
        }
    }
    return TFrameView::eventFilter(AWatched, AEvent);
}

void TFrameLocalWebServer::ShowView()
{
    if (QWidget *p = parentWidget()) {
        p->removeEventFilter(this);
        p->installEventFilter(this);
    }
    // Also stops a slide left over from an earlier show before the base class shows the panel.
    PlaceInParent();
    TFrameView::ShowView();
    raise();
    // The panel slides up from below the window to its place.
    if (QWidget *p = parentWidget()) {
        const QPoint to = PlaceOfParent();
        // The animation is made on the first show and reused, with fresh start and end points each
        // time because the parent may have changed size.
        if (!FAppear) {
            FAppear = new QPropertyAnimation(this, "pos", this);
            FAppear->setDuration(200);
        }
        FAppear->stop();
        // Starts below the parent's lower edge and keeps x fixed. With a 290 high panel in an 800
        // high parent, y runs from 1090 to 430.
        FAppear->setStartValue(QPoint(to.x(), height() + p->height()));
        FAppear->setEndValue(to);
        move(FAppear->startValue().toPoint());
        FAppear->start();
    }
    // Esc closes the panel as it closes a dialog, from anywhere in the window
    // it floats over.
    qApp->removeEventFilter(this);
    // Qt calls the filter installed last first, so each show puts this one ahead of those
    // installed earlier.
    qApp->installEventFilter(this);
}

void TFrameLocalWebServer::UpdateWebServerStatus(TLocalWebServerStatus AStatus, const QString &AErrorInfo)
{
    // The list of addresses is only worth opening when there are at least two to choose from.
    Img_Set->setVisible(FPresenter && FPresenter->IPList().size() > 1);
    const QString update = LwsViewText(msgWebServerUpdateMobileApp,
                                       "Please update the mobile App to the latest version to use it normally");
    switch (AStatus) {
    case lwLaunchBefore:
        Lab_Info->setText(LwsViewText(msgWebServerPreparingWait, "Preparing data. Please wait..."));
        Lab_Download->setText(LwsViewLink(update));
        Btn_OK->hide();
        break;
    case lwLaunchSuccess:
        Lay_QRCode->show();
        // Without a presenter the code keeps its former text. The field below is read back from
        // the code, so the two agree either way.
        if (FPresenter)
            FQRCode->SetText(FPresenter->RunURL());
        Edt_URL->setText(FQRCode->Text());
        // Setting the text leaves the cursor at the end, which would scroll the start of a long
        // address out of view.
        Edt_URL->setCursorPosition(0);
        Edt_URL->show();
        Btn_CopyURL->show();
        Lay_Error->hide();
        Lab_error->clear();
        Lab_Info->setText(LwsViewText(msgWebServerSameLan,
                                      "Make sure computer and mobile phone are connected to the same LAN."));
        Lab_Info->show();
        Lab_Download->setText(LwsViewLink(update));
        Lab_Download->show();
        Btn_OK->hide();
        Btn_OK->setText(MessageStrs[msgStart]);
        break;
    // The address row goes together with the code, so no address is offered after a failed launch.
    case lwLaunchError:
        Lay_QRCode->hide();
        Edt_URL->hide();
        Btn_CopyURL->hide();
        Lay_Error->show();
        Lab_error->setText(AErrorInfo);
        Lab_Info->hide();
        Lab_Download->hide();
        Btn_OK->hide();
        break;
    }
}

// Swaps the two info labels for a green refresh button, whose click ends in GoRefresh. The next
// status update hides the button again, and lwLaunchSuccess brings the labels back.
void TFrameLocalWebServer::NotifyRefresh()
{
    Lab_Info->hide();
    Lab_Download->hide();
    Btn_OK->setStyleSheet(QStringLiteral("background:#2DB84D;color:white;"));
    Btn_OK->setText(MessageStrs[msgRefresh]);
    Btn_OK->show();
}
