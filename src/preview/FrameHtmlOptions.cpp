/*
 * Builds the rows of HTML options, fills them from the application options and turns them back
 * into THtmlOptions or stored settings. The platform and the online flag decide which rows show;
 * setting either ends in UpdateRows, which also sets the minimum height. The preview device is
 * remembered apart from the device list, so it survives a refill and serves when the list is
 * hidden. GetHtmlOptions reads the controls without saving them; keeping the choices takes a
 * separate call of SaveOptions. The launcher icon differs: it is written to its file as soon as it
 * is loaded.
 */
#include "preview/FrameHtmlOptions.h"

#include "libs/vxlib/UGraphicsUtils.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "resources/UAppUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QString HtmlOptionsText(TBrimMessageID AID, const char *AEnglish)
{
    const QString t = MessageStrs[AID];
    return t.isEmpty() ? QString::fromUtf8(AEnglish) : t;
}

// Wraps the content in a row of its own and returns the row, so that UpdateRows can hide it whole
// and leave no gap. The check boxes are created without a parent and get their owner here. The
// fixed height of 28 is also what ContentHeight adds up.
QWidget *HtmlOptionsRow(QWidget *AParent, QVBoxLayout *ALayout, const char *AName, QWidget *AContent)
{
    auto *row = new QWidget(AParent);
    row->setObjectName(QLatin1String(AName));
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    AContent->setParent(row);
    h->addWidget(AContent);
    h->addStretch(1);
    row->setFixedHeight(28);
    ALayout->addWidget(row);
    return row;
}

QCheckBox *HtmlOptionsCheck(const char *AName, const QString &AText)
{
    auto *c = new QCheckBox(AText);
    c->setObjectName(QLatin1String(AName));
    return c;
}

// The frame's own icon for a first run: the product's colour with a white disc.
QImage HtmlOptionsBuiltInIcon()
{
    QImage image(128, 128, QImage::Format_ARGB32);
    // Opaque, since the top byte FF is the alpha value. The disc below is centred: 36 + 56 + 36 =
    // 128.
    image.fill(0xFFFE4066);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(36, 36, 56, 56));
    return image;
}
} // namespace

TFrm_HtmlOptions::TFrm_HtmlOptions(QWidget *AOwner) : QFrame(AOwner)
{
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    // The check boxes in a column with the launcher icon beside them, so that
    // the share options dialog's height holds the icon whole.
    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    auto *checks = new QVBoxLayout;
    checks->setContentsMargins(0, 0, 0, 0);
    checks->setSpacing(2);
    top->addLayout(checks, 1);
    l->addLayout(top);
    Chk_ShowControlPanel = HtmlOptionsCheck("Chk_ShowControlPanel", HtmlOptionsText(msgExportHtmlShowControlPanel, "Show control panel"));
    HtmlOptionsRow(this, checks, "Layout4", Chk_ShowControlPanel);
    Chk_IsShowTools = HtmlOptionsCheck("Chk_IsShowTools", HtmlOptionsText(msgExportHtmlShowPreviewTools, "Show toolbar"));
    HtmlOptionsRow(this, checks, "Layout2", Chk_IsShowTools);
    Chk_ShowiOSGuide = HtmlOptionsCheck("Chk_ShowiOSGuide", HtmlOptionsText(msgPublishShowIOSGuide, "Show installation guide when opened in iOS"));
    Lay_iOSGuide = HtmlOptionsRow(this, checks, "Lay_iOSGuide", Chk_ShowiOSGuide);
    Chk_ShowQRCode = HtmlOptionsCheck("Chk_ShowQRCode", HtmlOptionsText(msgPublishShowQRCode, "Show QR Code"));
    Lay_QRCode = HtmlOptionsRow(this, checks, "Lay_QRCode", Chk_ShowQRCode);
    Chk_ShowInvitationInfo = HtmlOptionsCheck("Chk_ShowInvitationInfo", QString());
    Layout6 = HtmlOptionsRow(this, checks, "Layout6", Chk_ShowInvitationInfo);
    // The row stays hidden; its check box just carries the stored value from the constructor to
    // SaveOptions.
    Layout6->hide();
    Chk_IsShowAllPageNode = HtmlOptionsCheck("Chk_IsShowAllPageNode", HtmlOptionsText(msgPublishShowHiddenPages, "Show the hidden pages"));
    HtmlOptionsRow(this, checks, "Lay_IsShowAllPageNode", Chk_IsShowAllPageNode);

    auto *iconRow = new QWidget(this);
    iconRow->setObjectName(QStringLiteral("Lay_LauncherIcon"));
    auto *ih = new QVBoxLayout(iconRow);
    ih->setContentsMargins(0, 0, 0, 0);
    ih->addWidget(new QLabel(HtmlOptionsText(msgPublishLauncherIcon, "Launcher icon"), iconRow));
    FIconControl = new QToolButton(iconRow);
    FIconControl->setObjectName(QStringLiteral("FIconControl"));
    FIconControl->setIconSize(QSize(40, 40));
    FIconControl->setFixedSize(48, 48);
    FIconControl->setCursor(Qt::PointingHandCursor);
    ih->addWidget(FIconControl, 0, Qt::AlignHCenter);
    ih->addStretch(1);
    top->addWidget(iconRow, 0, Qt::AlignTop);

    Lay_Pwd = new QWidget(this);
    Lay_Pwd->setObjectName(QStringLiteral("Lay_Pwd"));
    auto *ph = new QHBoxLayout(Lay_Pwd);
    ph->setContentsMargins(0, 0, 0, 0);
    Lbl_Pwd = new QLabel(HtmlOptionsText(msgPublishPasswordProtect, "Password protect"), Lay_Pwd);
    Lbl_Pwd->setFixedWidth(120);
    Edt_Pwd = new QLineEdit(Lay_Pwd);
    Edt_Pwd->setObjectName(QStringLiteral("Edt_Pwd"));
    // The limit also cuts text set from code: SetSharePassword with 15 characters keeps the first
    // 12.
    Edt_Pwd->setMaxLength(12);
    ph->addWidget(Lbl_Pwd);
    ph->addWidget(Edt_Pwd, 1);
    Lay_Pwd->setFixedHeight(28);
    l->addWidget(Lay_Pwd);

    // The device a package shows phone and tablet pages in; offline only (a
    // published prototype is framed by the service).
    Lay_ShellOS = new QWidget(this);
    Lay_ShellOS->setObjectName(QStringLiteral("Lay_ShellOS"));
    auto *sh = new QHBoxLayout(Lay_ShellOS);
    sh->setContentsMargins(0, 0, 0, 0);
    sh->addWidget(new QLabel(HtmlOptionsText(msgExportPictureDeviceFrame, "Device frame"), Lay_ShellOS));
    Cmb_Shell = new QComboBox(Lay_ShellOS);
    Cmb_Shell->setObjectName(QStringLiteral("Cmb_Shell"));
    sh->addWidget(Cmb_Shell);
    sh->addStretch(1);
    Lay_ShellOS->setFixedHeight(28);
    Lay_ShellOS->hide();
    l->addWidget(Lay_ShellOS);

    // Kept for the options they carry; not shown.
    Lay_BackgroundColor = new QWidget(this);
    Lay_BackgroundColor->setObjectName(QStringLiteral("Lay_BackgroundColor"));
    Lay_BackgroundColor->hide();
    Lay_PreviewDefaultSettings = new QWidget(this);
    Lay_PreviewDefaultSettings->setObjectName(QStringLiteral("Lay_PreviewDefaultSettings"));
    Lay_PreviewDefaultSettings->hide();
    l->addStretch(1);

    const TExportData &e = GetAppOption()->ExportData;
    Chk_ShowControlPanel->setChecked(e.IsHtmlShowControllerPanel);
    Chk_IsShowTools->setChecked(e.IsHtmlShowPreviewTools);
    Chk_ShowiOSGuide->setChecked(e.IsHtmlShowIOSGuide);
    Chk_ShowQRCode->setChecked(e.IsHtmlShowQRCode);
    Chk_ShowInvitationInfo->setChecked(e.IsHtmlShowInvitationInfo);
    Chk_IsShowAllPageNode->setChecked(e.IsHtmlShowAllPageNode);

    // The icon is always a file of ours; a user's picture is only read.
    FIconPath = GetConfigDir() + QStringLiteral("/htmlLauncherIcon.png");
    // FIconPath must be set before this, because SetIconImage saves to it. When the file is
    // missing or unreadable, the folder is created first, as saving an image does not create
    // folders.
    if (!LoadIcon(FIconPath)) {
        QDir().mkpath(GetConfigDir());
        SetIconImage(HtmlOptionsBuiltInIcon());
    }
    connect(FIconControl, &QToolButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(
            this, QString(), QString(),
            HtmlOptionsText(msgExportHtmlIconFile, "Icon file") + QStringLiteral(" (*.png *.jpg *.bmp)"));
        // Cancelling the file dialog gives an empty name.
        if (!file.isEmpty())
            LoadIcon(file);
    });
    // This comes last, because it fills the device list and sets the visibility of rows that have
    // to exist by then.
    SetProjectPlatform(MtMobile);
}

bool TFrm_HtmlOptions::LoadIcon(const QString &AFileName)
{
    QImageReader reader(AFileName);
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    SetIconImage(image);
    return true;
}

void TFrm_HtmlOptions::SetIconImage(const QImage &AImage)
{
    // The whole picture, centred on a square of at most 256 pixels.
    QImage square = AImage;
    MakeSquareThumbnail(square, 256);
    // Replaces the previous icon file at once, without waiting for SaveOptions. The path stays the
    // same whichever picture was loaded.
    square.save(FIconPath, "PNG");
    FIconControl->setIcon(QIcon(QPixmap::fromImage(square)));
}

void TFrm_HtmlOptions::SetPreviewShellOS(TShellOS AValue)
{
    // Stored even when the list cannot show it, as with a web project, so that a later change to a
    // phone or tablet platform can select it.
    FPreviewShellOS = AValue;
    SelectPreviewShell();
}

// The device list starts at the preview's device, which is what a package
// showed before the list could be changed.
void TFrm_HtmlOptions::SelectPreviewShell()
{
    // Two entries mean a phone or tablet list, with iPhone or iPad at 0 and Android or Tablet at
    // 1. Lists with a single entry are left alone.
    if (Cmb_Shell->count() == 2)
        Cmb_Shell->setCurrentIndex(FPreviewShellOS == SoAndroid ? 1 : 0);
}

void TFrm_HtmlOptions::SetProjectPlatform(TBrimPlatform AValue)
{
    FProjectPlatform = AValue;
    // Refilling loses the current entry. SelectPreviewShell then goes back to the remembered
    // device, so an entry picked by hand in the list is not kept.
    Cmb_Shell->clear();
    switch (AValue) {
    case MtMobile:
        Cmb_Shell->addItems({QStringLiteral("iPhone"), QStringLiteral("Android")});
        SelectPreviewShell();
        break;
    case MtPad:
        Cmb_Shell->addItems({QStringLiteral("iPad"), QStringLiteral("Tablet")});
        SelectPreviewShell();
        break;
    case MtWeb:
        Cmb_Shell->addItem(QStringLiteral("wb"));
        break;
    case MtDesktop:
        Cmb_Shell->addItem(QStringLiteral("desktop"));
        break;
    default:
        Cmb_Shell->addItem(QString());
        break;
    }
    UpdateRows();
}

void TFrm_HtmlOptions::SetIsOnline(bool AValue)
{
    FIsOnline = AValue;
    UpdateRows();
}

void TFrm_HtmlOptions::UpdateRows()
{
    // True for phones and tablets. A phone project online shows the guide, QR code and password
    // rows; offline it shows the guide and the device list.
    const bool device = FProjectPlatform == MtMobile || FProjectPlatform == MtPad;
    Lay_iOSGuide->setVisible(device);
    Lay_QRCode->setVisible(FIsOnline && device);
    Lay_Pwd->setVisible(FIsOnline);
    Lay_ShellOS->setVisible(!FIsOnline && device);
    // Must follow the visibility changes, as ContentHeight counts the rows that are not hidden.
    setMinimumHeight(ContentHeight());
}

int TFrm_HtmlOptions::ContentHeight() const
{
    int h = 60;
    // An online phone project gives 60 + 28 + 28 = 116, an offline one 60. The test is isHidden
    // and not isVisible, because rows do not count as visible until their window is shown.
    for (QWidget *row : {Lay_QRCode, Layout6, Lay_Pwd, Lay_PreviewDefaultSettings})
        if (!row->isHidden())
            h += row->height();
    return h;
}

QString TFrm_HtmlOptions::SharePassword() const { return Edt_Pwd->text(); }

void TFrm_HtmlOptions::SetSharePassword(const QString &AValue) { Edt_Pwd->setText(AValue); }

THtmlOptions TFrm_HtmlOptions::GetHtmlOptions() const
{
    const TAppOption *o = GetAppOption();
    THtmlOptions r;
    r.ShowControlPanel = Chk_ShowControlPanel->isChecked();
    r.ShowQRCode = Chk_ShowQRCode->isChecked();
    // Off in the result, whatever the hidden check box holds.
    r.ShowInvitationInfo = false;
    r.ShowIOSGuide = Chk_ShowiOSGuide->isChecked();
    // The platform decides first, then the list if its row is shown, then the remembered device.
    // Offline, a tablet project with the second entry gives "Tablet"; online, the same project
    // gets its name from ShellOSName.
    if (FProjectPlatform == MtDesktop)
        r.ShellOS = QStringLiteral("desktop");
    else if (FProjectPlatform == MtWeb)
        r.ShellOS = QStringLiteral("web");
    else if (!Lay_ShellOS->isHidden())
        r.ShellOS = Cmb_Shell->currentText();
    else
        r.ShellOS = THtmlOptions::ShellOSName(FPreviewShellOS, FProjectPlatform);
    // The frame has no controls for the colour, link and remark options; they are read from the
    // preview settings at the time of the call.
    r.BackgroundColor = o->Preview.PreviewBackgroundColor;
    r.BrowserIcon = FIconPath;
    r.HintLinks = o->Preview.IsHintLinksWhenClick;
    r.ScrollRemarks = o->Preview.IsScrollComments;
    r.IsShowAllPageNode = Chk_IsShowAllPageNode->isChecked();
    r.IsShowPreviewTools = Chk_IsShowTools->isChecked();
    r.AlwayDisplayLink = o->Preview.IsPreviewDisplayLinkArea;
    r.DisplayLinkWhenMouseOver = o->Preview.IsPreviewLinkAreaWhenHover;
    r.DisplayRemarkWhenMouseOver = o->Preview.IsPreviewDisplayRemark;
    r.DisplayMarkupCom = o->Preview.IsPreviewDisplayCommentComs;
    r.DisplayRemarkFlag = o->Preview.IsShowRemarkFlag;
    return r;
}

void TFrm_HtmlOptions::SaveOptions()
{
    // A reference into the shared application options, so the assignments take effect at once.
    // Save comes last so that it covers them all.
    TExportData &e = GetAppOption()->ExportData;
    e.IsHtmlShowControllerPanel = Chk_ShowControlPanel->isChecked();
    e.IsHtmlShowPreviewTools = Chk_IsShowTools->isChecked();
    e.IsHtmlShowIOSGuide = Chk_ShowiOSGuide->isChecked();
    e.IsHtmlShowQRCode = Chk_ShowQRCode->isChecked();
    e.IsHtmlShowInvitationInfo = Chk_ShowInvitationInfo->isChecked();
    e.IsHtmlShowAllPageNode = Chk_IsShowAllPageNode->isChecked();
    e.HtmlShellOS = Cmb_Shell->currentText();
    e.HtmlBrowserIcon = FIconPath;
    e.HtmlBackgroundColor = GetAppOption()->Preview.PreviewBackgroundColor;
    GetAppOption()->Save();
}
