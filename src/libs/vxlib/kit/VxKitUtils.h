#pragma once
// Small helpers of the control kit that the foundation's form and graphics
// routines do not cover (they work on graphics items, the kit on widgets).
#include <QImage>
#include <QSizeF>

class QWidget;

// A transparent picture of the control at its own size times scale, whatever
// the screen scale.
QImage ControlToImage(QWidget *control, QSizeF scale = QSizeF(1, 1));
