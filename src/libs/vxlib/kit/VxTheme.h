#pragma once
// The control kit's look in one place: the colours the kit's controls start
// with and the style sheets that stand in for the style book's looks.
#include <QColor>
#include <QString>

class QPushButton;
class QWidget;

namespace VxTheme {

// Colours written 0xAARRGGBB.
inline QColor Argb(quint32 v) { return QColor::fromRgba(v); }

constexpr quint32 Accent = 0xFF41C7D6;        // arrows, tracks, grips, guides
constexpr quint32 Warm = 0xFFFACF4E;          // progress, prompts, info panels
constexpr quint32 WarmStroke = 0xFF725603;    // prompt outline
constexpr quint32 WarmText = 0xFF403102;      // hint text in the main window
constexpr quint32 LinkRed = 0xFFFE4066;       // links, primary buttons
constexpr quint32 Border = 0xFF909090;        // speed-button border, dialog outline
constexpr quint32 HoverGrey = 0xFFF0F0F0;     // icon-button hover
constexpr quint32 CheckedGrey = 0xFFE0E0E0;
constexpr quint32 TitleLine = 0x8041C7D6;     // default dialog skin
constexpr quint32 TitleLineLight = 0xFFE7E7E7;
constexpr quint32 TitleText = 0xFF999999;
constexpr quint32 TitleTextDark = 0xFFD0D0D0;
constexpr quint32 CloseGlyph = 0xFF606060;
constexpr quint32 ToastFill = 0xB3000000;
constexpr quint32 OverlayDim = 0xB0000000;
constexpr quint32 OverlayPanel = 0xECFACF4E;
constexpr quint32 DarkText = 0xFF1A1A1A;

// Style-book looks of the dialog buttons: "ButtonRedstyle" (the primary
// choice) and "buttonstyle" (the others).
QString ButtonStyleSheet(const QString &styleLookup);
void ApplyButtonStyle(QPushButton *button, const QString &styleLookup);

// Style sheet of the kit's check boxes and radio buttons.
QString CheckStyleSheet();

// Title-bar glyphs painted in code: "winClose", "winClose_b", "winMenuDown",
// "winMin" at the given size.
QImage TitleGlyph(const QString &name, int size);

} // namespace VxTheme
