#pragma once
// The pictures of the shell's buttons, taken from the program's picture set.
#include <QColor>
#include <QImage>
#include <QString>

// The picture named APicture in the ink AColor, ASize pixels square at the
// screen's pixel density.
QImage ShellGlyph(const QString &APicture, QColor AColor, int ASize = 16);
