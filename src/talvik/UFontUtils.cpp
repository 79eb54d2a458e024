/*
 * Loads a painter with the default font, styled and sized by the caller, so that the text drawn
 * next needs no further setup; a null painter is left alone.
 */
#include "talvik/UFontUtils.h"

#include "libs/vxlib/USysUtils.h"

#include <QPainter>

void SetCanvasFont(QPainter *canvas, const QColor &color, TFontStyles styles, double size)
{
    if (!canvas)
        return;
    QFont f = canvas->font();
    f.setFamily(GetDefaultFontFamily());
    f.setBold(styles.testFlag(fsBold));
    f.setItalic(styles.testFlag(fsItalic));
    f.setUnderline(styles.testFlag(fsUnderline));
    f.setStrikeOut(styles.testFlag(fsStrikeOut));
    double s = size > 0 ? size : GetDefaultFontSize();
    // QFont::setPointSizeF rejects sizes of 0 or less.
    if (s <= 0)
        s = 12;
    f.setPointSizeF(s);
    canvas->setFont(f);
    canvas->setPen(color);
    canvas->setBrush(color);
}
