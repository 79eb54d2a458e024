#pragma once
// Small pieces the item-driven widgets share: item areas, catalogue numbers,
// alignments and the drawn stand-ins for missing glyphs.
#include "platform/PlatformCanvas.h"
#include "resources/UBrimTypes.h"

#include <QRectF>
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
void DrawChevron(TCanvas &ACanvas, const QRectF &ARect, TAlphaColor AColor, float AOpacity);
void DrawTick(TCanvas &ACanvas, const QRectF &ARect, TAlphaColor AColor, float AOpacity);

} // namespace webcoms
