#include "VxKitUtils.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <cmath>

namespace {
QPointer<QWidget> &MainFormRef()
{
    static QPointer<QWidget> form;
    return form;
}
} // namespace

void SetMainForm(QWidget *form) { MainFormRef() = form; }
QWidget *MainForm() { return MainFormRef().data(); }

QWidget *GetActiveForm()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return MainForm();
}

QImage ControlToImage(QWidget *control, QSizeF scale)
{
    const int w = int(std::lrint(control->width() * scale.width()));
    const int h = int(std::lrint(control->height() * scale.height()));
    QImage img(qMax(1, w), qMax(1, h), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.scale(scale.width(), scale.height());
    control->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    p.end();
    return img;
}

bool IsLightColor(QColor c)
{
    return 0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue() > 128;
}
