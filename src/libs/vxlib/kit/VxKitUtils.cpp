/*
 * Renders a widget with its children into a transparent image, scaled by the given factors.
 */
#include "VxKitUtils.h"

#include <QPainter>
#include <QWidget>
#include <cmath>

QImage ControlToImage(QWidget *control, QSizeF scale)
{
    const int w = int(std::lrint(control->width() * scale.width()));
    const int h = int(std::lrint(control->height() * scale.height()));
    // At least 1 by 1, because QPainter cannot paint on a null image.
    QImage img(qMax(1, w), qMax(1, h), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.scale(scale.width(), scale.height());
    control->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    p.end();
    return img;
}
