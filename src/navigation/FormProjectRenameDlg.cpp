/*
 * Asks for a name in a single edit field and closes with mrOk only while that name is valid. Each
 * text change runs Validate, which sets the OK button and the warning label together. The button
 * and a released Enter key both end in TryAccept, which validates again, so neither can get round
 * the check. The caller sets the old name first and reads the trimmed new one afterwards.
 */
#include "FormProjectRenameDlg.h"

#include "libs/vxlib/USysUtils.h"
#include "pcommon/language/UMessageID.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Falls back to the English text when the language table has an empty entry, so no label or button
// is left blank.
QString Text(TBrimMessageID AID, const char *AEnglish)
{
    const QString t = MessageStrs[AID];
    return t.isEmpty() ? QString::fromUtf8(AEnglish) : t;
}
} // namespace

TFrm_ProjectRenameDlg::TFrm_ProjectRenameDlg(QWidget *AParent) : TFrm_Dialog(AParent)
{
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes{TDialogShortKeyType::StEscape}, false);
    SetTitle(Text(msgEnterpriseProjectTreeProjectRename, "Rename"));
    SetFormSize(500, 200);
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(20, 20, 20, 20);
    Txt_InputHint = new QLabel(Text(msgEnterpriseProjectTreePleaseInputNewProjectName, "Please enter a new name"),
                               ClientArea());
    layout->addWidget(Txt_InputHint);
    Edt_ProjectTitle = new QLineEdit(ClientArea());
    // Counts the characters as typed, before trimming: spaces at the ends use up part of the 60.
    Edt_ProjectTitle->setMaxLength(MaxNameLength);
    layout->addSpacing(10);
    layout->addWidget(Edt_ProjectTitle);
    Lbl_Prompt = new QLabel(Text(msgEnterpriseProjectTreeRenameInvalid,
                                 "The name cannot contain the following characters: \\ / : * ? \" < > |, neither "
                                 "does it begin or end with a period."),
                            ClientArea());
    Lbl_Prompt->setWordWrap(true);
    Lbl_Prompt->setStyleSheet(QStringLiteral("color: #725603; background: #FACF4E; padding: 4px;"));
    Lbl_Prompt->hide();
    layout->addWidget(Lbl_Prompt);
    layout->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Btn_OK = new QPushButton(Text(msgOK, "OK"), ClientArea());
    Btn_OK->setObjectName(QStringLiteral("ButtonRedstyle"));
    Btn_Cancel = new QPushButton(Text(msgCancel, "Cancel"), ClientArea());
    buttons->addWidget(Btn_OK);
    buttons->addSpacing(10);
    buttons->addWidget(Btn_Cancel);
    layout->addLayout(buttons);
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(Btn_OK, &QPushButton::clicked, this, [this] { TryAccept(); });
    connect(Edt_ProjectTitle, &QLineEdit::textChanged, this, [this] { Validate(); });
    // No textChanged has come yet, so this call is what turns OK off for the empty field.
    Validate();
}

QString TFrm_ProjectRenameDlg::ProjectTilte() const
{
    return Edt_ProjectTitle->text().trimmed();
}

void TFrm_ProjectRenameDlg::SetProjectTilte(const QString &AValue)
{
    // A text that differs from the current one emits textChanged and so validates itself; one
    // longer than the maximum length is cut by the edit.
    Edt_ProjectTitle->setText(AValue);
    Edt_ProjectTitle->setFocus();
}

bool TFrm_ProjectRenameDlg::Validate()
{
    const QString name = ProjectTilte();
    bool ok = !name.isEmpty();
    // An empty name, or one of spaces only, turns OK off but shows no warning; the warning is kept
    // for a name that was typed and is refused.
    if (name.isEmpty() || IsValidFileName(name)) {
        Lbl_Prompt->hide();
    } else {
        ok = false;
        Lbl_Prompt->show();
    }
    Btn_OK->setEnabled(ok);
    return ok;
}

void TFrm_ProjectRenameDlg::TryAccept()
{
    if (Validate())
        done(mrOk);
}

bool TFrm_ProjectRenameDlg::eventFilter(QObject *AObject, QEvent *AEvent)
{
    // Enter released anywhere in the box means OK: the editor keeps its key
    // releases to itself, so they are taken on their way to it.
    if (AEvent->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(AEvent);
        auto *widget = qobject_cast<QWidget *>(AObject);
        // Auto-repeat is left out so that a held key does not accept, and the window test keeps
        // out keys released in other windows.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !key->isAutoRepeat() && widget
            && widget->window() == this && isVisible()) {
            TryAccept();
            return true;
        }
    }
    return TFrm_Dialog::eventFilter(AObject, AEvent);
}
