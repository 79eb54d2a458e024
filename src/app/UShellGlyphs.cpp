/*
 * Forwards to UiPicture, which takes the size before the colour.
 */
#include "UShellGlyphs.h"

#include "resources/UUiPictures.h"

QImage ShellGlyph(const QString &APicture, QColor AColor, int ASize)
{
    return UiPicture(APicture, ASize, AColor);
}
