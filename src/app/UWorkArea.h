#pragma once
// The page editor's work container in the main window's centre. Kept apart
// from the window's own units: the editor's control layer and the control
// kit name some types alike.
#include <QPointF>
#include <functional>

class QObject;
class QWidget;
class TBrimPageWorkContainer;

// Makes the view that shows the work container, filling AParent.
QWidget *CreatePageWorkView(QWidget *AParent);
TBrimPageWorkContainer *PageWorkContainerOf(QWidget *AView);

// Items dragged inside the main window (library entries) over and onto the
// view: the source, the point in the view's scene, and for the move the
// operation to offer (0 none, 2 copy).
using TWorkViewDragOver = std::function<void(QObject *ASource, const QPointF &AScenePoint, int &AOperation)>;
using TWorkViewDragDrop = std::function<void(QObject *ASource, const QPointF &AScenePoint)>;
void SetPageWorkViewDropTarget(QWidget *AView, TWorkViewDragOver AOver, TWorkViewDragDrop ADrop);
