/*
 * Builds the prompt shown before a mobile preview, with a download link, a publish button, a "do
 * not show again" box and a help button. All the work is in the constructor: it creates the
 * controls, sets their first state and then connects them. Publishing is not done here; the dialog
 * closes with PublishResult and leaves the rest to its caller.
 */
#include "preview/FormDownloadApp.h"

#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UProjectManager.h"
#include "platform/ShellLauncher.h"
#include "resources/UURLHelper.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Either manager may be null, which only affects whether publishing is offered. The pointers are
// kept but never deleted here.
TForm_DownloadApp::TForm_DownloadApp(QWidget *AOwner, TCloudProjectSyncManager *ASyncManager,
                                     TProjectManager *AProjectManager)
    : TFrm_Dialog(AOwner), FSyncManager(ASyncManager), FProjectManager(AProjectManager)
{
    DoCreateInitia({TDialogButtonType::BtOk}, {TDialogShortKeyType::StReturn, TDialogShortKeyType::StEscape}, false);
    SetTitle(MessageStrs[msgPrompt]);
    auto *l = new QVBoxLayout(ClientArea());
    l->setContentsMargins(24, 12, 24, 0);
    Txt_Msg = new QLabel(MessageStrs[msgMobilePreviewDownloadAppTips], ClientArea());
    Txt_Msg->setObjectName(QStringLiteral("Txt_Msg"));
    Txt_Msg->setWordWrap(true);
    Lbl_Download = new QLabel(ClientArea());
    Lbl_Download->setObjectName(QStringLiteral("Lbl_Download"));
    Lbl_Download->setTextFormat(Qt::RichText);
    // The href only makes the text a link that emits linkActivated; the handler below picks the
    // real address. The message is escaped so that a '<' or '&' in it is not read as markup.
    Lbl_Download->setText(QStringLiteral("<a href=\"download\">") +
                          MessageStrs[msgMobilePreviewClickToDownload].toHtmlEscaped() + QStringLiteral("</a>"));
    Lbl_Download->setCursor(Qt::PointingHandCursor);
    Txt_Publish = new QLabel(MessageStrs[msgMobilePreviewNoDownloadAppTips], ClientArea());
    Txt_Publish->setObjectName(QStringLiteral("Txt_Publish"));
    Txt_Publish->setWordWrap(true);
    Btn_Publish = new QPushButton(MessageStrs[msgCloudPublishimmediately], ClientArea());
    Btn_Publish->setObjectName(QStringLiteral("Btn_Publish"));
    // A team project publishes through its team sync, any other through the
    // personal cloud's.
    const bool canPublish =
        FSyncManager || (FProjectManager && FProjectManager->Document() && FProjectManager->Document()->IsTeamProject());
    // The button stays visible when publishing is impossible, with a tooltip giving the reason.
    Btn_Publish->setEnabled(canPublish);
    if (!canPublish)
        Btn_Publish->setToolTip(MessageStrs[msgMainFeatureNotAvailable]);
    Chk_NoShow = new QCheckBox(MessageStrs[msgDontPromptAgain], ClientArea());
    Chk_NoShow->setObjectName(QStringLiteral("Chk_NoShow"));
    // The option says "show" and the box says "do not show", so the value is inverted here and
    // again in the toggled handler. Setting it before that handler is connected avoids saving the
    // options just by opening the dialog.
    Chk_NoShow->setChecked(!GetAppOption()->IsShowDownloadAppForm);
    Btn_Helper = new QPushButton(MessageStrs[msgHelp], ClientArea());
    Btn_Helper->setObjectName(QStringLiteral("Btn_Helper"));
    l->addWidget(Txt_Msg);
    l->addWidget(Lbl_Download);
    l->addWidget(Txt_Publish);
    l->addWidget(Btn_Publish, 0, Qt::AlignLeft);
    // The stretch takes up spare height and keeps the box and the help button at the bottom.
    l->addStretch(1);
    l->addWidget(Chk_NoShow);
    l->addWidget(Btn_Helper, 0, Qt::AlignLeft);
    SetFormSize(480, 300);
    connect(Lbl_Download, &QLabel::linkActivated, this, [] {
        brim::platform::OpenExternal(TURLHelper::WebLink(wlInstallPreviewApp));
    });
    connect(Btn_Helper, &QPushButton::clicked, this, [] {
        brim::platform::OpenExternal(TURLHelper::WebLink(wlMobileHelp1));
    });
    // Saved at each toggle, so the choice holds whichever way the dialog is closed.
    connect(Chk_NoShow, &QCheckBox::toggled, this, [](bool AOn) {
        GetAppOption()->IsShowDownloadAppForm = !AOn;
        GetAppOption()->Save();
    });
    connect(Btn_Publish, &QPushButton::clicked, this, [this] { done(PublishResult); });
}
