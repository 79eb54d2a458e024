#pragma once
// The small glyphs of the shell's buttons, drawn at run time.
#include <QColor>
#include <QImage>
#include <QString>

// ASymbol drawn centred in a square of ASize pixels.
QImage ShellGlyph(const QString &ASymbol, QColor AColor, int ASize = 16);
