/*
 * Lays out thumbnail lists in equal columns and paints preview cards and fitted pictures, leaving
 * the painter's state as it was.
 */
#include "UThumbList.h"

#include <QListWidget>
#include <QPainter>

int LayoutThumbColumns(QListWidget *AList, int AItemHeight)
{
    // A width of 300 and an item height of 120 give 2 + 1 = 3 columns, each a third of the
    // viewport. AItemHeight must not be zero.
    const int columns = AList->width() / AItemHeight + 1;
    const QSize cell(qMax(1, AList->viewport()->width() / columns), AItemHeight);
    AList->setGridSize(cell);
    for (int i = 0; i < AList->count(); ++i)
        AList->item(i)->setSizeHint(cell);
    return columns;
}

void PaintZoomerBackground(QPainter &APainter, const QRectF &ARect)
{
    APainter.save();
    APainter.setOpacity(0.8);
    APainter.setPen(QColor::fromRgba(0xFF393939));
    APainter.setBrush(QColor::fromRgba(0xFFF3F3F3));
    // The half-pixel inset keeps the one-pixel border inside ARect.
    APainter.drawRect(ARect.adjusted(0.5, 0.5, -0.5, -0.5));
    APainter.restore();
}

void DrawImageFitted(QPainter &APainter, const QRectF &AArea, const QImage &AImage)
{
    if (AImage.isNull())
        return;
    QSizeF s = AImage.size();
    s.scale(AArea.size(), Qt::KeepAspectRatio);
    APainter.save();
    APainter.setRenderHint(QPainter::SmoothPixmapTransform);
    APainter.drawImage(QRectF(AArea.center().x() - s.width() / 2, AArea.center().y() - s.height() / 2, s.width(),
                              s.height()),
                       AImage);
    APainter.restore();
}
