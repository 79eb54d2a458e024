/*
 * Shows a message with a choice of buttons, preset to Yes, No and Cancel until ConfigDlg replaces
 * them.
 */
#include "FormConfirmDlg.h"

#include "pcommon/language/UMessageID.h"

#include <QLabel>
#include <QVBoxLayout>

TFrm_ConfirmDlg::TFrm_ConfirmDlg(QWidget *parent) : TFrm_Dialog(parent)
{
    Label1 = new QLabel(ClientArea());
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Label1->setTextFormat(Qt::PlainText);
    auto *l = new QVBoxLayout(ClientArea());
    l->setContentsMargins(24, 12, 24, 0);
    l->addWidget(Label1);
    resize(500, 200);
    ConfigDlg({TDialogButtonType::BtYes, TDialogButtonType::BtNo, TDialogButtonType::BtCancel},
              QStringLiteral("Information Text"), QStringLiteral("Confirm"));
}

void TFrm_ConfirmDlg::InitStringResource() { setWindowTitle(MessageStrs[msgConfirm]); }

void TFrm_ConfirmDlg::ConfigDlg(TDialogButtonTypes AType, const QString &AText, const QString &ATitle)
{
    // Must come before SetTitle: it runs InitStringResource, which puts the stock caption in the
    // window title, and that caption is then copied to the title label.
    DoCreateInitia(AType, {TDialogShortKeyType::StReturn, TDialogShortKeyType::StEscape}, false);
    Label1->setText(AText);
    SetTitle(ATitle);
}
