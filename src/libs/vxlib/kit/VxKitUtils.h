#pragma once
// Small helpers of the control kit: the application's main form, the form a
// transient piece belongs to, and painting a control into a picture.
#include <QColor>
#include <QImage>
#include <QSizeF>

class QWidget;

// The application's main form; set once by the shell (and by tests).
void SetMainForm(QWidget *form);
QWidget *MainForm();
// The active form when it is modal, otherwise the main form; may be null.
QWidget *GetActiveForm();

// A transparent picture of the control at its own size times scale.
QImage ControlToImage(QWidget *control, QSizeF scale = QSizeF(1, 1));

// True when 0.299 R + 0.587 G + 0.114 B is above 128.
bool IsLightColor(QColor c);
