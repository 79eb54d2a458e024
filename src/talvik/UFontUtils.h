#pragma once
// Sets up a painter for plain text in the platform's default font.
#include "talvik/TalvikFonts.h"

#include <QColor>

class QPainter;

// Default family of the platform with the styles; the size when above 0,
// else the platform's default size (12 when it gives none); pen and brush
// take the colour.
void SetCanvasFont(QPainter *canvas, const QColor &color, TFontStyles styles, double size);
