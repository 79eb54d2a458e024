/*
 * Shows a message with an optional link below it. The constructor builds the widgets once;
 * ConfigDlg then fills in the texts, the link and the buttons before the caller runs the dialog.
 */
#include "FormAlert.h"

#include "libs/vxcoms/VXControls.h"
#include "libs/vxlib/kit/VxTheme.h"
#include "talvik/TalvikSystemUtils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TFrmAlert::TFrmAlert(QWidget *parent) : TFrm_Dialog(parent)
{
    auto *l = new QVBoxLayout(ClientArea());
    l->setContentsMargins(24, 12, 24, 0);
    Lab_Content = new QLabel(ClientArea());
    Lab_Content->setWordWrap(true);
    // Plain text keeps markup characters in a message from being read as HTML.
    Lab_Content->setTextFormat(Qt::PlainText);
    l->addWidget(Lab_Content, 1);
    Layout2 = new QWidget(ClientArea());
    auto *h = new QHBoxLayout(Layout2);
    h->setContentsMargins(0, 0, 0, 0);
    Text_Link = new TVxlabel(Layout2);
    Text_Link->SetFontNormalColor(VxTheme::Argb(VxTheme::LinkRed));
    Text_Link->SetIsLink(true);
    Text_Link->setCursor(Qt::PointingHandCursor);
    h->addWidget(Text_Link);
    h->addStretch(1);
    l->addWidget(Layout2);
    connect(Text_Link, &TVxlabel::clicked, this, [this] {
        // FLinkURL is read at click time, so the address from the last ConfigDlg counts; with an
        // empty one the click does nothing.
        if (!FLinkURL.isEmpty())
            OpenURL(FLinkURL);
    });
}

void TFrmAlert::ConfigDlg(TDialogButtonTypes AType, const QString &AText, const QString &ATitle,
                          const QString &ALinkText, const QString &ALinkURL)
{
    SetTitle(ATitle);
    Lab_Content->setText(AText);
    Layout2->setVisible(!ALinkText.isEmpty());
    Text_Link->setText(ALinkText);
    FLinkURL = ALinkURL;
    DoCreateInitia(AType, {TDialogShortKeyType::StReturn, TDialogShortKeyType::StEscape}, false);
}
