/*
 * Builds a Yes/No dialog with one wrapped message, where Return stands for Yes and Escape for No.
 * The constructor creates the label and the buttons first and fills in the texts last.
 */
#include "FormForceDownloadTips.h"

#include "pcommon/language/UMessageID.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFormForceDownloadTips::TFormForceDownloadTips(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("FormForceDownloadTips"));
    auto *v = new QVBoxLayout(ClientArea());
    v->setContentsMargins(30, 20, 30, 10);
    Lab_Msg = new QLabel(ClientArea());
    Lab_Msg->setObjectName(QStringLiteral("Lab_Msg"));
    Lab_Msg->setWordWrap(true);
    v->addWidget(Lab_Msg);
    DoCreateInitia({TDialogButtonType::BtYes, TDialogButtonType::BtNo},
                   {TDialogShortKeyType::StReturn, TDialogShortKeyType::StEscape}, false);
    SetFormSize(460, 200);
    // The buttons exist only after DoCreateInitia, so this must stay below that call.
    if (ButtonYes()) {
        ButtonYes()->setDefault(true);
        ButtonYes()->setFixedWidth(86);
    }
    if (ButtonNo()) {
        ButtonNo()->setProperty("StyleLookup", QStringLiteral("ButtonRedStyle"));
        ButtonNo()->setFixedWidth(66);
    }
    InitStringResource();
}

void TFormForceDownloadTips::InitStringResource()
{
    // Lab_Msg starts as nullptr, so a call before the label is created does nothing.
    if (!Lab_Msg)
        return;
    SetTitle(MessageStrs[msgPrompt]);
    Lab_Msg->setText(MessageStrs[msgTeamProjectForceDownloadTips]);
}
