#pragma once
// Commands of the main window whose subsystem is not part of this build yet.
// They stay in menus and toolbars, disabled, with a hint saying so; the
// action-enabling rules leave them disabled.
#include <QList>
#include <QStringList>

class QAction;

// Every such command by action name.
const QStringList &PendingMainActions();
// False while the command's subsystem is missing (the in-application preview
// becomes available once its controller factory is registered).
bool IsMainActionAvailable(const QString &AName);
// Disables the action, marks it "unavailable" and sets its hint when its
// subsystem is missing; true when it stays usable.
bool ApplyMainActionAvailability(QAction *AAction);
// The hint of a command this version cannot run, in the current language.
QString MainFeatureNotAvailableHint();
// Disables the action for good: the action-enabling rules skip an action
// marked "unavailable"; its hint says why.
void MarkMainActionUnavailable(QAction *AAction);
// After a language switch: the marked actions' hints in the new language.
void RefreshUnavailableHints(const QList<QAction *> &AActions);
