#pragma once
// The outline panel in the main window's right-hand column. Kept apart from
// the window's own units: the editor's control layer and the control kit name
// some types alike.
#include "options/UOptionEnums.h"

#include <functional>

class QAction;
class QString;
class QWidget;
class TBrimPageWorker;

// Makes the panel filling AParent and binds the window's component commands
// (found by their action names) to its row menu.
QWidget *CreateOutlinePanel(QWidget *AParent, const std::function<QAction *(const QString &)> &AAction,
                            std::function<void(TLibsExpandState)> AOnExpandChanged);
void OutlinePanelResetTexts(QWidget *APanel);
void OutlinePanelSetExpandState(QWidget *APanel, TLibsExpandState AState);
TLibsExpandState OutlinePanelExpandState(QWidget *APanel);
// The panel's expand switch, for the window's hint.
QWidget *OutlinePanelExpandIcon(QWidget *APanel);
// Hands the panel the editor's worker: the panel is emptied before each page
// load and rebuilt after it (not in preview). Earlier load handlers still run.
void OutlinePanelFollowWorker(QWidget *APanel, TBrimPageWorker *AWorker);
// A project closed: a build still queued does nothing.
void OutlinePanelProjectClosed(QWidget *APanel);
// Another page is about to load: the rows go, the next load builds new ones.
void OutlinePanelClear(QWidget *APanel);
// The rows the panel shows at its top level (components of the page).
int OutlinePanelRowCount(QWidget *APanel);
// Starts renaming the selected row in place; false when none is selected.
bool OutlinePanelStartRename(QWidget *APanel);
