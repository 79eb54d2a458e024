/*
 * Turns a theme value into its stored name and back, and into the colours of a node. The name
 * lookups and SetTheme all read one table.
 */
#include "UMindMapTypes.h"

#include "libs/vxlib/USysUtils.h"
#include "talvik/TalvikError.h"


namespace {
struct TMindMapThemeColours
{
    const char *Name;
    QRgb Strong;
    QRgb Light;
};
// Indexed by the numeric value of TWorkerTheme, so the rows must keep the enum's order. A new
// theme needs its own row, and the wtBlack bounds below must then move to the new last value.
constexpr TMindMapThemeColours MindMapThemeTable[] = {
    {"wtBlue", 0xFF73A1BF, 0xFFEEF3F6},  {"wtGreen", 0xFF73BF76, 0xFFEEF6EE},
    {"wtYellow", 0xFFB08D00, 0xFFFBF7E5}, {"wtRed", 0xFFBF7373, 0xFFF6EEEE},
    {"wtGrey", 0xFF8A8A8A, 0xFFDFDFDF},  {"wtBlack", 0xFF000000, 0xFFE6E6E6},
};
} // namespace

QString WorkerThemeName(TWorkerTheme ATheme)
{
    if (int(ATheme) < 0 || int(ATheme) > int(wtBlack))
        return QString::fromLatin1(MindMapThemeTable[0].Name);
    return QString::fromLatin1(MindMapThemeTable[int(ATheme)].Name);
}

TWorkerTheme WorkerThemeFromName(const QString &AName)
{
    for (int i = 0; i <= int(wtBlack); ++i)
        if (AName == QLatin1String(MindMapThemeTable[i].Name))
            return TWorkerTheme(i);
    return wtBlue;
}

TNodeStyle::TNodeStyle() : FontName(GetDefaultFontFamily()) {}

void TNodeStyle::SetTheme(TWorkerTheme Value)
{
    // Checked before the first assignment, so a bad value leaves the style as it was.
    if (int(Value) < 0 || int(Value) > int(wtBlack))
        throw ETalvikError(QStringLiteral("UnKnown Error."));
    const TMindMapThemeColours &c = MindMapThemeTable[int(Value)];
    FTheme = Value;
    BackgroundColor = 0xFFFFFFFF;
    ModulColor = ModulStrokeColor = LinkColor = c.Strong;
    ModulFontColor = 0xFFFFFFFF;
    PageColor = c.Light;
    PageStrokeColor = c.Strong;
    PageFontColor = 0xFF000000;
}
