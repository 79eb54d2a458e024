#pragma once
// The page editor's work container in the main window's centre. Kept apart
// from the window's own units: the editor's control layer and the control
// kit name some types alike.
#include <QPoint>
#include <QPointF>
#include <QStringList>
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
// A drag released over the lock layer of a page the user may not edit: the
// layer has shown its card, nothing was dropped.
using TWorkViewLockedDrop = std::function<void()>;
void SetPageWorkViewDropTarget(QWidget *AView, TWorkViewDragOver AOver, TWorkViewDragDrop ADrop,
                               TWorkViewLockedDrop ALockedDrop);

// Files dragged from the desktop over and onto the view: whether the local
// files may be dropped, and the drop itself at a point of the view's scene.
using TWorkViewCanDropFiles = std::function<bool(const QStringList &AFiles)>;
using TWorkViewDropFiles = std::function<void(const QStringList &AFiles, const QPointF &AScenePoint)>;
void SetPageWorkViewFileDrop(QWidget *AView, TWorkViewCanDropFiles ACanDrop, TWorkViewDropFiles ADrop);

// A context menu asked for on the view (right button or menu key): the point
// in the view's scene and on the screen; true when a menu was shown.
using TWorkViewContextMenu = std::function<bool(const QPointF &AScenePoint, const QPoint &AScreenPos)>;
void SetPageWorkViewContextMenu(QWidget *AView, TWorkViewContextMenu AMenu);
