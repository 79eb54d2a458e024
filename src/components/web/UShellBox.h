#pragma once
// A vector phone or tablet frame around a screen area: the rounded body, the
// screen, the status bar, the device's fixed features and, on request, the
// side buttons. Everything is drawn from numbers scaled to the control's
// size; the vector shell components host one as their face, and the
// flowchart view sizes one around a page thumbnail.
#include "libs/vxlib/USysUtils.h"
#include "options/UOptionEnums.h"
#include "platform/PlatformControl.h"

#include <QMarginsF>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>

#include <functional>

enum TShellType : int { stAndroid, stIOS, stTablet, stIPad };
// TShellStyle (sSimulation filled, sWireframe outlines) is the options' own.
enum TScreenBorderStretchMode : int { bmDifferent, bmEquality, bmFiexd, bmEqualityMin };

// Reference size (portrait) of a shell type. A value outside the
// enumeration takes the phone's numbers, so nothing downstream divides by an
// unset size.
QSizeF GetDefaultShellSize(TShellType AType);
// Screen margins left, top, right, bottom on the portrait reference device.
QMarginsF GetScreenMargins(TShellType AType);
// Body corner radius on the reference device; 0 outside the enumeration.
float GetShellCornerRadius(TShellType AType);

// The scale factors of one paint.
struct TShellFactors
{
    float S = 1;  // short side
    float L = 1;  // long side
    float S1 = 1; // short side, at most 1
    float L1 = 1; // long side, at most 1
    float K = 1;  // corners and round features
};

// Where everything of a shell lies for one size. Rectangles are local;
// empty ones are not drawn.
struct TShellLayout
{
    TShellFactors F;
    QRectF Screen;     // before the status bar is taken off
    QRectF StatusBar;  // empty without a status bar
    QRectF Content;    // the screen below the status bar
    float StatusScale = 1;
    float BodyRadius = 0;
    float OutlineThickness = 1;
    QRectF Slot;
    QRectF Lens;
    QRectF Sensor;
    QRectF HomeButton;
    QRectF KeyStrip;
    float KeyScale = 1; // the navigation icons' factor
};

class TShellBox : public TControl
{
    Q_OBJECT

public:
    explicit TShellBox(TControl *AOwner = nullptr);
    ~TShellBox() override;

    TAlphaColor ShellBorderColor() const { return FShellBorderColor; }
    void SetShellBorderColor(TAlphaColor AValue);
    TAlphaColor ShellBackground() const { return FShellBackground; }
    // Also derives the colour of slots, dots and keys from it.
    void SetShellBackground(TAlphaColor AValue);
    TAlphaColor ButtonColor() const { return FButtonColor; }
    TAlphaColor ScreenColor() const { return FScreenColor; }
    void SetScreenColor(TAlphaColor AValue);
    TAlphaColor ScreenBorderColor() const { return FScreenBorderColor; }
    void SetScreenBorderColor(TAlphaColor AValue);
    bool ScreenBorderVisible() const { return FScreenBorderVisible; }
    void SetScreenBorderVisible(bool AValue);
    bool ShowStatusBar() const { return FShowStatusBar; }
    void SetShowStatusBar(bool AValue);
    bool ShowVolumnButtons() const { return FShowVolumnButtons; }
    void SetShowVolumnButtons(bool AValue);
    TDirection Direction() const { return FDirection; }
    void SetDirection(TDirection AValue);
    TShellType ShellType() const { return FShellType; }
    void SetShellType(TShellType AValue);
    TShellStyle ShellStyle() const { return FShellStyle; }
    void SetShellStyle(TShellStyle AValue);
    TScreenBorderStretchMode ScreenBorderStretchMode() const { return FScreenBorderStretchMode; }
    void SetScreenBorderStretchMode(TScreenBorderStretchMode AValue);

    // The content rectangle of the last paint (all zeros before the first).
    const QRectF &ScreenRect() const { return FScreenRect; }
    // The content rectangle a paint at the current size gives.
    QRectF ComputeScreenRect() const;
    // Called at the very end of every paint.
    std::function<void(TShellBox *Sender)> OnContentPainting;

    // The whole shell size for a content size, and where the content lies.
    static QSizeF CalculateSizeByContentSize(const QSizeF &AContentSize, QRectF &AScreenRect, TShellType AShellType,
                                             TDirection ADirection, bool AShowStatusBar,
                                             TScreenBorderStretchMode AScreenStretchMode);
    static TShellFactors ComputeFactors(float AW, float AH, TShellType AType, TDirection ADirection,
                                        TScreenBorderStretchMode AMode);
    // Everything a paint of that size places.
    static TShellLayout ComputeLayout(float AW, float AH, TShellType AType, TDirection ADirection,
                                      TScreenBorderStretchMode AMode, TShellStyle AStyle, bool AShowStatusBar);
    // The side buttons' rectangles (empty list where the type has none).
    static QList<QRectF> SideButtonRects(float AW, float AH, TShellType AType, TDirection ADirection,
                                         TShellStyle AStyle, const TShellFactors &AF);

    QRectF boundingRect() const override;

protected:
    void Paint(TCanvas &Canvas) override;

private:
    void DrawNavigationKeys(TCanvas &Canvas, const TShellLayout &ALayout, float AOpacity);
    void DrawStatusBar(TCanvas &Canvas, const TShellLayout &ALayout, float AOpacity);
    void DrawSideButtons(TCanvas &Canvas, const TShellFactors &AF, float AOpacity);

    QRectF FScreenRect;
    TAlphaColor FShellBorderColor = 0xFF999999;
    TAlphaColor FShellBackground = 0xFFF8F9F9;
    TAlphaColor FButtonColor = 0xFF5A5E5F;
    TBrush FFill{TBrushKind::Solid, 0xFF000000};
    TStrokeBrush FStroke{TBrushKind::Solid, 0xFF000000};
    TDirection FDirection = SmHori;
    TAlphaColor FScreenColor = 0xFFFFFFFF;
    TAlphaColor FScreenBorderColor = 0xFF353636;
    bool FShowStatusBar = true;
    TShellType FShellType = stAndroid;
    TScreenBorderStretchMode FScreenBorderStretchMode = bmDifferent;
    bool FShowVolumnButtons = false;
    bool FScreenBorderVisible = true;
    TShellStyle FShellStyle = sSimulation;
};
