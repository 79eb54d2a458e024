#pragma once
// The small types the mind map shares: themes, node shapes, clipboard kinds,
// the editing actions, the view's settings and the colours of one node.
// The clipboard kinds are the project tree's own (CtNone, CtCopyBranch, CtCopySingle, CtCut).
#include "navigation/UBrimTreeView.h"

#include <QRgb>
#include <QString>
#include <Qt>

enum TWorkerTheme { wtBlue, wtGreen, wtYellow, wtRed, wtGrey, wtBlack };
enum TNodeShapeKind { skNone, skBottomLine, skRoundRectangle, skRectangle };
enum TMindMapAction {
    maNewChild,
    maNewSibling,
    maNewChildModul,
    maNewSiblingModul,
    maDelete,
    maCopy,
    maCut,
    maPasteChild,
    maRename
};

struct TMindMapSettingParams
{
    TWorkerTheme Theme = wtBlue;
    bool IsNodeGradient = false;
    bool IsShowNumber = false;
};

// The identifier name a theme is stored under ("wtBlue"...); an unknown name reads as wtBlue.
QString WorkerThemeName(TWorkerTheme ATheme);
TWorkerTheme WorkerThemeFromName(const QString &AName);

// The colours and font of one node.
class TNodeStyle
{
public:
    TNodeStyle();
    TWorkerTheme Theme() const { return FTheme; }
    // Raises "UnKnown Error." for a value outside the six themes.
    void SetTheme(TWorkerTheme Value);

    QRgb BackgroundColor = 0;
    QRgb ModulColor = 0;
    QRgb ModulStrokeColor = 0;
    QRgb ModulFontColor = 0;
    QRgb PageColor = 0;
    QRgb PageStrokeColor = 0;
    QRgb PageFontColor = 0;
    QRgb LinkColor = 0;
    bool IsGradient = true;
    qreal FontSize = 12;
    QString FontName;
    quint32 StrokeThickness = 1;
    Qt::PenStyle StrokeDash = Qt::SolidLine;
    bool BorderVisible = true;

private:
    TWorkerTheme FTheme = wtBlue;
};
