#pragma once
// Control-kit widgets of the outline panel, made apart from the panel's own
// unit: the kit and the editor's control layer name some types alike.
class QAbstractButton;
class QWidget;

// The options button of the panel's title bar (a kit speed button).
QAbstractButton *CreateOutlineOptionsButton(QWidget *AParent);
