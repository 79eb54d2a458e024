#pragma once
// Alerts and Yes/No questions of the editing commands (clipboard, fragments,
// transforms). By default they show the common dialogs; tests and hosts
// without a screen replace them.
#include <QString>

#include <functional>

void EditorAlert(const QString &AText);
// True for Yes.
bool EditorAskYesNo(const QString &AText);
// An empty procedure restores the dialog.
void SetEditorPromptProcs(std::function<void(const QString &)> AAlert, std::function<bool(const QString &)> AYesNo);
