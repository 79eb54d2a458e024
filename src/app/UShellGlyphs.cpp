#include "UShellGlyphs.h"

#include <QFont>
#include <QPainter>

QImage ShellGlyph(const QString &ASymbol, QColor AColor, int ASize)
{
    QImage img(ASize, ASize, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f = p.font();
    f.setPixelSize(qMax(8, ASize - 3));
    f.setBold(true);
    p.setFont(f);
    p.setPen(AColor);
    p.drawText(QRect(0, 0, ASize, ASize), Qt::AlignCenter, ASymbol);
    return img;
}
