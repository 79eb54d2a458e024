#pragma once
// The rows both contributor dialogs are built of: the address input with its
// add buttons, and the foot with remove, a second action and close.
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QString;
class QWidget;

// AInput holds the address field (with its grey prompt), "+" and the recent
// contacts button; returns AInput's layout.
QHBoxLayout *CreateContributorInputRow(QWidget *AParent, QWidget *&AInput, QLineEdit *&AEmail, QLabel *&APrompt,
                                       QPushButton *&AAdd, QPushButton *&ARecentAdd);
// AActions (hidden) holds remove and ASecond (both disabled), named
// ASecondName; close stands on the right. Returns the foot's layout.
QHBoxLayout *CreateContributorFootRow(QWidget *AParent, QWidget *&AActions, QPushButton *&ARemove,
                                      QPushButton *&ASecond, const QString &ASecondName, QPushButton *&AClose);
