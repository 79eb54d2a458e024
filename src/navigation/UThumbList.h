#pragma once
// Pieces shared by the thumbnail lists of the side panels (masters, Recycle
// Bin): the column layout, the hover previews' backing and fitted pictures.
#include <QImage>
#include <QRectF>

class QListWidget;
class QPainter;

// As many columns of AItemHeight as fit, plus one, sharing the list's width;
// answers the column count.
int LayoutThumbColumns(QListWidget *AList, int AItemHeight);
// The half-transparent card behind a hover preview.
void PaintZoomerBackground(QPainter &APainter, const QRectF &ARect);
// AImage scaled to fit AArea, centred, its proportions kept.
void DrawImageFitted(QPainter &APainter, const QRectF &AArea, const QImage &AImage);
