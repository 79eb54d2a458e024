/*
 * Builds a modal dialog with a heading, a read-only memo and one confirming button; its title and
 * heading come from the loader's own error texts, not from a language table. SetErrorText merely
 * stores the report, and showEvent copies it into the memo, so the text has to be set before the
 * window is shown.
 */
#include "pcommon/language/UFrmLanguageStringError.h"

#include "pcommon/language/ULanguageTypes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmLanguageStringError::TFrmLanguageStringError(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmLanguageStringError"));
    setModal(true);
    setWindowTitle(LoaderErrorText(letStringResourceMissing));
    resize(520, 360);

    auto *root = new QVBoxLayout(this);
    auto *client = new QVBoxLayout;
    client->setObjectName(QStringLiteral("Layout_Client"));
    Lab_Title = new QLabel(LoaderErrorText(letStringResourceMissingHeading), this);
    Lab_Title->setObjectName(QStringLiteral("Lab_Title"));
    Lab_Title->setWordWrap(true);
    Memo_Error = new QPlainTextEdit(this);
    Memo_Error->setObjectName(QStringLiteral("Memo_Error"));
    Memo_Error->setReadOnly(true);
    client->addWidget(Lab_Title);
    client->addWidget(Memo_Error, 1);
    root->addLayout(client, 1);

    auto *bottom = new QHBoxLayout;
    bottom->setObjectName(QStringLiteral("Layout_Bottom"));
    bottom->addStretch(1);
    // The button keeps its text whatever the language: it must work even
    // when the texts could not be loaded.
    Btn_Ok = new QPushButton(QStringLiteral("确定"), this);
    Btn_Ok->setObjectName(QStringLiteral("Btn_Ok"));
    Btn_Ok->setDefault(true);
    bottom->addWidget(Btn_Ok);
    root->addLayout(bottom);
    connect(Btn_Ok, &QPushButton::clicked, this, &QDialog::accept);
}

// Carriage returns are dropped, so a report "a\r\nb\r\n" gives the lines "a", "b" and a last empty
// one.
void TFrmLanguageStringError::showEvent(QShowEvent *event)
{
    QString text = FErrorText;
    text.remove(QLatin1Char('\r'));
    Memo_Error->setPlainText(text.split(QLatin1Char('\n')).join(QLatin1Char('\n')));
    QDialog::showEvent(event);
}

// An empty memo gives a list with one empty string, not an empty list.
QStringList TFrmLanguageStringError::MemoLines() const
{
    return Memo_Error->toPlainText().split(QLatin1Char('\n'));
}
