#pragma once
// The page editor's work container in the main window's centre. Kept apart
// from the window's own units: the editor's control layer and the control
// kit name some types alike.
class QWidget;
class TBrimPageWorkContainer;

// Makes the view that shows the work container, filling AParent.
QWidget *CreatePageWorkView(QWidget *AParent);
TBrimPageWorkContainer *PageWorkContainerOf(QWidget *AView);
