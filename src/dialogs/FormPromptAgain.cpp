/*
 * Shows a message with an optional help link and a check box in the bottom bar that turns further
 * prompting off. The constructor builds the message and the link row, while the check box exists
 * only after ConfigDlg. The caller sets IsPromptAgain beforehand and reads it back once the dialog
 * has closed.
 */
#include "FormPromptAgain.h"

#include "libs/vxcoms/VXControls.h"
#include "pcommon/language/UMessageID.h"
#include "talvik/TalvikSystemUtils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TFrm_PromptAgain::TFrm_PromptAgain(QWidget *parent) : TFrm_Dialog(parent)
{
    auto *l = new QVBoxLayout(ClientArea());
    l->setContentsMargins(24, 12, 24, 0);
    Text1 = new QLabel(ClientArea());
    Text1->setWordWrap(true);
    Text1->setTextFormat(Qt::PlainText);
    l->addWidget(Text1, 1);
    Lay_Help = new QWidget(ClientArea());
    auto *h = new QHBoxLayout(Lay_Help);
    h->setContentsMargins(0, 0, 0, 0);
    Lab_Help = new TVxlabel(Lay_Help);
    Lab_Help->SetIsLink(true);
    h->addWidget(Lab_Help);
    h->addStretch(1);
    l->addWidget(Lay_Help);
    Lay_Help->hide();
    connect(Lab_Help, &TVxlabel::clicked, this, [this] {
        if (!FHelpUrl.isEmpty())
            OpenURL(FHelpUrl);
    });
}

void TFrm_PromptAgain::InitStringResource() { setWindowTitle(MessageStrs[msgPrompt]); }

void TFrm_PromptAgain::ApplyLanguageTexts()
{
    TFrm_Dialog::ApplyLanguageTexts();
    // A language change can arrive before ConfigDlg has made the box.
    if (FCheckBox)
        FCheckBox->SetText(MessageStrs[msgDontPromptAgain]);
}

void TFrm_PromptAgain::ConfigDlg(TDialogButtonTypes AType)
{
    DoCreateInitia(AType, {TDialogShortKeyType::StReturn, TDialogShortKeyType::StEscape}, false);
    // ConfigDlg may run again; the old box goes first so that the bar never holds two.
    delete FCheckBox;
    FCheckBox = new TVxCheckBox(BottomBar());
    FCheckBox->SetIsAutoSize(true);
    FCheckBox->SetText(MessageStrs[msgDontPromptAgain]);
    FCheckBox->setChecked(false);
    // Index 0 puts the box left of the stretch that pushes the buttons to the right.
    BottomBarLayout()->insertWidget(0, FCheckBox);
    // A ticked box means: do not prompt again.
    connect(FCheckBox, &QCheckBox::toggled, this, [this](bool on) { IsPromptAgain = !on; });
    SetFormWidth(520);
    SetFormHeight(220);
}

void TFrm_PromptAgain::SetHelpText(const QString &v)
{
    FHelpText = v;
    Lab_Help->setText(v);
    // An empty help text hides the whole row, whatever the address is.
    Lay_Help->setVisible(!v.isEmpty());
}
