/*
 * Shows a yes/no question whose text carries the size limit from the options, along with a
 * checkbox that switches the prompt off and two ways to open a help page. The answer comes back as
 * the dialog result, mrYes or mrNo. The checkbox works apart from that answer: it changes the
 * shared option as soon as it is toggled.
 */
#include "FormCheckAlert.h"

#include "libs/vxcoms/VXControls.h"
#include "libs/vxlib/USysUtils.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "resources/UURLHelper.h"
#include "pcommon/pages/UProjectMessages.h"
#include "resources/UUiPictures.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

TFrmCheckAlert::TFrmCheckAlert(QWidget *AParent) : TFrm_Dialog(AParent)
{
    // The set of standard buttons is empty because the form places its own Yes and No in the
    // bottom row.
    DoCreateInitia(TDialogButtonTypes(),
                   TDialogShortKeyTypes{TDialogShortKeyType::StReturn, TDialogShortKeyType::StEscape}, false);
    SetTitle(MessageStrs[msgPrompt]);
    SetFormSize(500, 250);
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(20, 20, 20, 16);
    Lab_Content = new QLabel(ClientArea());
    Lab_Content->setObjectName(QStringLiteral("Lab_Content"));
    Lab_Content->setWordWrap(true);
    Lab_Content->setText(FormatMsg(MessageStrs[msgBackupMoreThanSettingSizeAlert],
                                   {QString::number(GetAppOption()->Project.CleanBackupDirSize)}));
    layout->addWidget(Lab_Content);
    layout->addStretch(1);
    Chk_NoAlert = new QCheckBox(MessageStrs[msgBackupNoLongerPromptCleaing], ClientArea());
    Chk_NoAlert->setObjectName(QStringLiteral("Chk_NoAlert"));
    // The box is the inverse of the option: with the option true the box starts clear, and ticking
    // it sets the option to false. The box is set before its toggled handler is connected, so
    // opening the form changes nothing.
    Chk_NoAlert->setChecked(!GetAppOption()->Project.IsCleanBackupMoreThanSettingSize);
    layout->addWidget(Chk_NoAlert);
    auto *more = new QHBoxLayout;
    Image_Help = new QLabel(ClientArea());
    Image_Help->setObjectName(QStringLiteral("Image_Help"));
    const QImage help = UiPicture(QStringLiteral("help"), 16);
    Image_Help->setPixmap(QPixmap::fromImage(help));
    Image_Help->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so clicks on the picture are caught in eventFilter.
    Image_Help->installEventFilter(this);
    Lab_MoreClean = new TVxlabel(ClientArea());
    Lab_MoreClean->setObjectName(QStringLiteral("Lab_MoreClean"));
    Lab_MoreClean->SetIsLink(true);
    Lab_MoreClean->setText(MessageStrs[msgBackupWhatIsCleanBackup]);
    more->addWidget(Image_Help);
    more->addWidget(Lab_MoreClean);
    more->addStretch(1);
    Btn_Yes = new QPushButton(MessageStrs[msgYes], ClientArea());
    // The object name differs from the member name, so a lookup by name has to use this one.
    Btn_Yes->setObjectName(QStringLiteral("ButtonRedstyle"));
    Btn_No = new QPushButton(MessageStrs[msgNo], ClientArea());
    more->addWidget(Btn_Yes);
    more->addSpacing(10);
    more->addWidget(Btn_No);
    layout->addLayout(more);
    connect(Btn_Yes, &QPushButton::clicked, this, [this] { done(mrYes); });
    connect(Btn_No, &QPushButton::clicked, this, [this] { done(mrNo); });
    // The option changes in memory; it is written with the other options.
    connect(Chk_NoAlert, &QCheckBox::toggled, this,
            [](bool on) { GetAppOption()->Project.IsCleanBackupMoreThanSettingSize = !on; });
    connect(Lab_MoreClean, &TVxlabel::clicked, this, [this] { OpenHelp(); });
    Btn_Yes->setDefault(true);
}

bool TFrmCheckAlert::eventFilter(QObject *obj, QEvent *e)
{
    // The release is consumed once help has been opened; other events go on to the base dialog.
    if (obj == Image_Help && e->type() == QEvent::MouseButtonRelease) {
        OpenHelp();
        return true;
    }
    return TFrm_Dialog::eventFilter(obj, e);
}

// Shared by the picture and the link, so both lead to the same page.
void TFrmCheckAlert::OpenHelp()
{
    ProjectUI()->OpenAddress(TURLHelper::WebSiteBase() + QStringLiteral("/skill/single/s1uLkS"));
}
