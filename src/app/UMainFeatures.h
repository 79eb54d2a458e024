#pragma once
// Commands of the main window whose subsystem is not part of this build yet.
// They stay in menus and toolbars, disabled, with a hint saying so; the
// action-enabling rules leave them disabled.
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
