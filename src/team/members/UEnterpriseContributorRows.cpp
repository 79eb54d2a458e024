/*
 * Builds the two rows of controls for a contributor dialog and gives the widgets back through
 * reference parameters. The object names set here let styles and lookups find them. Texts, signals
 * and the decision when to show the rows are left to the caller.
 */
#include "team/members/UEnterpriseContributorRows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QHBoxLayout *CreateContributorInputRow(QWidget *AParent, QWidget *&AInput, QLineEdit *&AEmail, QLabel *&APrompt,
                                       QPushButton *&AAdd, QPushButton *&ARecentAdd)
{
    AInput = new QWidget(AParent);
    AInput->setObjectName(QStringLiteral("Lay_Input"));
    auto *input = new QHBoxLayout(AInput);
    input->setContentsMargins(0, 0, 0, 0);
    AEmail = new QLineEdit(AInput);
    AEmail->setObjectName(QStringLiteral("Edt_UserEmail"));
    APrompt = new QLabel(AEmail);
    APrompt->setObjectName(QStringLiteral("Lab_Prompt"));
    // The prompt lies over the field, so clicks must pass through it to put the cursor there.
    APrompt->setAttribute(Qt::WA_TransparentForMouseEvents);
    APrompt->setStyleSheet(QStringLiteral("color:#999999;"));
    APrompt->move(6, 4);
    AAdd = new QPushButton(QStringLiteral("+"), AInput);
    AAdd->setObjectName(QStringLiteral("Btn_Add"));
    ARecentAdd = new QPushButton(QStringLiteral("\u2026"), AInput);
    ARecentAdd->setObjectName(QStringLiteral("Btn_RecentAdd"));
    input->addWidget(AEmail, 1);
    input->addWidget(AAdd);
    input->addWidget(ARecentAdd);
    // The layout is already installed on AInput, so the caller places AInput and not this layout.
    return input;
}

QHBoxLayout *CreateContributorFootRow(QWidget *AParent, QWidget *&AActions, QPushButton *&ARemove,
                                      QPushButton *&ASecond, const QString &ASecondName, QPushButton *&AClose)
{
    // Made without a parent, so the caller has to add it to a layout of its own. AClose sits
    // outside AActions and stays visible while the actions are hidden.
    auto *foot = new QHBoxLayout;
    AActions = new QWidget(AParent);
    AActions->setObjectName(QStringLiteral("Lay_Action"));
    auto *actions = new QHBoxLayout(AActions);
    actions->setContentsMargins(0, 0, 0, 0);
    ARemove = new QPushButton(AActions);
    ARemove->setObjectName(QStringLiteral("Btn_Remove"));
    ASecond = new QPushButton(AActions);
    ASecond->setObjectName(ASecondName);
    actions->addWidget(ARemove);
    actions->addWidget(ASecond);
    ARemove->setEnabled(false);
    ASecond->setEnabled(false);
    AActions->hide();
    foot->addWidget(AActions);
    foot->addStretch(1);
    AClose = new QPushButton(AParent);
    AClose->setObjectName(QStringLiteral("Btn_Close"));
    foot->addWidget(AClose);
    return foot;
}
