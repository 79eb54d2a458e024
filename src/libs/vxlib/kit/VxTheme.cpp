/*
 * Supplies style sheets for buttons and check boxes and paints small title-bar glyphs with
 * QPainter. Nothing is kept between calls; a look or glyph is chosen by name alone, and an unknown
 * name gives the plain button look or an empty transparent image.
 */
#include "VxTheme.h"

#include <QImage>
#include <QPainter>
#include <QPushButton>

namespace VxTheme {

QString ButtonStyleSheet(const QString &styleLookup)
{
    if (styleLookup.compare(QLatin1String("ButtonRedstyle"), Qt::CaseInsensitive) == 0)
        return QStringLiteral(
            "QPushButton{background:#FE4066;color:#FFFFFF;border:none;border-radius:3px;padding:0 8px;}"
            "QPushButton:hover{background:#FF5C7D;}"
            "QPushButton:pressed{background:#E0385A;}"
            "QPushButton:disabled{background:#F4B3C1;color:#FFFFFF;}");
    return QStringLiteral(
        "QPushButton{background:#FFFFFF;color:#333333;border:1px solid #C8C8C8;border-radius:3px;padding:0 8px;}"
        "QPushButton:hover{background:#F0F0F0;}"
        "QPushButton:pressed{background:#E0E0E0;}"
        "QPushButton:disabled{color:#B0B0B0;}");
}

void ApplyButtonStyle(QPushButton *button, const QString &styleLookup)
{
    // The name is also kept as a property, since the style sheet itself does not tell which look
    // was asked for.
    button->setProperty("StyleLookup", styleLookup);
    button->setStyleSheet(ButtonStyleSheet(styleLookup));
    button->setMinimumHeight(30);
}

QString CheckStyleSheet()
{
    return QStringLiteral("QCheckBox,QRadioButton{color:#333333;spacing:6px;}");
}

QImage TitleGlyph(const QString &name, int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The "_b" ending selects the lighter pen; the prefix test below lets "winClose_b" draw the
    // same cross.
    const bool dark = name.endsWith(QLatin1String("_b"));
    QPen pen(dark ? QColor(0xD0, 0xD0, 0xD0) : QColor(0x60, 0x60, 0x60), 1.6);
    p.setPen(pen);
    // A quarter of the size stays free at each edge: at size 16 the strokes run from 4 to 12.
    const double m = size * 0.25;
    if (name.startsWith(QLatin1String("winClose"))) {
        p.drawLine(QPointF(m, m), QPointF(size - m, size - m));
        p.drawLine(QPointF(size - m, m), QPointF(m, size - m));
    } else if (name == QLatin1String("winMin")) {
        p.drawLine(QPointF(m, size / 2.0), QPointF(size - m, size / 2.0));
    } else if (name == QLatin1String("winMenuDown")) {
        p.setPen(Qt::NoPen);
        p.setBrush(pen.color());
        // At size 20 the triangle has its base at y 8 from x 5 to 15 and its point at (10, 13).
        const QPointF tri[3] = {{m, size * 0.4}, {size - m, size * 0.4}, {size / 2.0, size * 0.65}};
        p.drawPolygon(tri, 3);
    }
    return img;
}

} // namespace VxTheme
