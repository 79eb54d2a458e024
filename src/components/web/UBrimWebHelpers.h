#pragma once
// Small pieces the item-driven widgets share: item areas, catalogue numbers,
// alignments and the drawn stand-ins for missing glyphs.
#include "platform/PlatformCanvas.h"
#include "resources/UBrimTypes.h"

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

class TBrimComponent;

namespace webcoms {

// Rows and stripes drawn at most; a damaged file with a huge height must not
// keep the painter busy for minutes.
inline constexpr int MaxPaintRows = 20000;
// The largest row height a menu uses.
inline constexpr float MaxItemExtent = 100000;

// Sets the page link area of item AIndex and copies it to the interaction
// entry of the same index; false when the item has no link.
bool SetItemArea(TBrimComponent *ACom, int AIndex, const QRectF &AArea);
// Empties the areas of the items from AFirst on (items that are not drawn).
void ClearItemAreasFrom(TBrimComponent *ACom, int AFirst);
// A whole number of the component's catalogue entry, ADefault when absent.
int ModelNumber(TBrimComponent *ACom, const char *AName, int ADefault);
TTextAlign HAlignOf(THoriAlign AAlign);
void LogGlyphMissingOnce(const QString &AName);
// The catalogue picture AIndex ("source" assets in order) of the component's
// model; a missing model, asset or picture is logged once and gives a null
// image, never an index error.
QImage ModelAsset(TBrimComponent *ACom, int AIndex);
// The model's skin picture ("bg"), null when there is none.
QImage ModelSkin(TBrimComponent *ACom);
// The nine-patch rectangles (left, top, right and bottom edges in picture
// pixels, as the catalogue gives them) of asset AIndex and of the skin;
// empty when the entry gives none.
QRectF ModelAssetScale9(TBrimComponent *ACom, int AIndex);
QRectF ModelSkinScale9(TBrimComponent *ACom);
// Such edges as the centre rectangle the nine-patch painter takes.
QRect NinePatchCentre(const QRectF &AEdges);
void LogPictureMissingOnce(const QString &ATypeID, const QString &AName);
// Pictures drawn by code where a catalogue picture is missing, at the size
// the picture would have: "calendar", "magnifier", "stripe", "window_min",
// "window_max", "window_close", "window_drag". Unknown names give a plain
// grey box.
QImage DrawnPicture(const QString &AName, const QSize &ASize);
// A stand-in for a component whose whole picture is missing: a light box,
// its outline and a cross.
void DrawMissingPicture(TCanvas &ACanvas, const QRectF &ARect, float AOpacity);
void DrawChevron(TCanvas &ACanvas, const QRectF &ARect, TAlphaColor AColor, float AOpacity);
void DrawTick(TCanvas &ACanvas, const QRectF &ARect, TAlphaColor AColor, float AOpacity);

} // namespace webcoms
