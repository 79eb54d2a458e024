#pragma once
// The program's own picture set: command, button and panel pictures drawn
// from their SVG sources at the pixel density of the screen, so that they
// stay crisp on high-density screens.
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QString>

// The name of the generic picture that stands in for one the set lacks.
inline constexpr const char *UiMissingPictureName = "missing";
// The key a picture image carries (QImage::text) with the name it was drawn
// from; the stand-in carries UiMissingPictureName.
inline constexpr const char *UiPictureTextKey = "picture";

// Registers the set's resources (done by every function below); for code
// that reads them by their resource names.
void EnsureUiPictures();
bool HasUiPicture(const QString &AName);
// AName drawn ASize logical pixels square. AInk replaces the set's ink
// colour (the accent stays); ADpr 0 takes the highest density of the screens.
// A name the set lacks gives the generic picture and one log line.
QImage UiPicture(const QString &AName, int ASize, const QColor &AInk = QColor(), qreal ADpr = 0);
// The picture at 1x and 2x for menus and item views, drawn when first asked
// for; disabled look by Qt.
QIcon UiIcon(const QString &AName, int ASize = 16, const QColor &AInk = QColor());
// The density UiPicture uses when none is given.
qreal UiPictureDpr();
