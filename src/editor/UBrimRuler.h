#pragma once
// The two rulers of the page work container: page pixels or percent of the
// page, scrolled with the page; guide lines are dragged out of them.
#include "platform/PlatformControl.h"
#include "resources/UBrimTypes.h"
#include "talvik/TalvikTypes.h"

#include <QString>
#include <QVector>

class TBrimPageWorkContainer;
class TRuler;
class TRulerContent;
class TRulerCorner;
class QMenu;

// One tick of a ruler, in the ruler content's coordinates.
struct TRulerTick
{
    int Index = 0;
    float Pos = 0;        // along the ruler, before snapping to a pixel
    float LinePos = 0;    // Round(Pos) − 0.5: where the 1-unit line is drawn
    float Start = 0;      // across the ruler: the line runs from here to the ruler's thickness
    bool IsOrigin = false; // drawn red
    QString Label;        // empty: no label
};

// How a ruler is painted at zoom Scale with the page's origin at Origin and
// the page's (unscaled) length PageLength along the ruler, for a ruler content
// Length long. Percent mode with an empty page draws no ticks.
struct TRulerTickParams
{
    TBrimRulerMode Mode = rmPixel;
    bool IsHori = true;
    float Scale = 1;
    float Origin = 0;
    float PageLength = 0;
    float Length = 0;
};
// Every m-th tick carries a label; m depends on the mode and the zoom.
int RulerLabelPeriod(TBrimRulerMode AMode, float AScale);
// View units between two ticks.
float RulerTickStep(const TRulerTickParams &AParams);
// Ticks right of (below) the origin first, then those left of (above) it.
QVector<TRulerTick> RulerTicks(const TRulerTickParams &AParams);

inline constexpr float RulerSize = 20;

class TBrimRulerManager
{
public:
    explicit TBrimRulerManager(TBrimPageWorkContainer *AContainer);
    ~TBrimRulerManager();
    TBrimRulerManager(const TBrimRulerManager &) = delete;
    TBrimRulerManager &operator=(const TBrimRulerManager &) = delete;

    TBrimPageWorkContainer *Container() const { return FContainer; }
    TRulerCorner *RulerCorner() const { return FRulerCorner; }
    TRuler *HoriRuler() const { return FHoriRuler; }
    TRuler *VertRuler() const { return FVertRuler; }
    TControl *TopLay() const { return FTopLay; }
    float RulerSizeValue() const { return FRulerSize; }

    TBrimRulerMode RulerMode() const { return FRulerMode; }
    void SetRulerMode(TBrimRulerMode AValue);
    TAlphaColor RulerEdgeColor() const { return FRulerEdgeColor; }
    void SetRulerEdgeColor(TAlphaColor AValue);
    TAlphaColor RulerBorderColor() const { return FRulerBorderColor; }

    bool IsShow() const { return FIsShow; }
    void SetIsShow(bool AValue);
    void Repaint();
    void Close() {}

private:
    TBrimRulerMode FRulerMode = rmPixel;
    TBrimPageWorkContainer *FContainer;
    bool FIsShow = true;
    TRuler *FHoriRuler = nullptr;
    TRuler *FVertRuler = nullptr;
    TRulerCorner *FRulerCorner = nullptr;
    float FRulerSize = RulerSize;
    TAlphaColor FRulerBorderColor = 0xFFB9B9B9;
    TControl *FTopLay = nullptr;
    TAlphaColor FRulerEdgeColor = 0xFFB9B9B9;
};

class TRulerCorner : public TControl
{
    Q_OBJECT

public:
    TRulerCorner(TControl *AOwner, TBrimPageWorkContainer *AContainer);

protected:
    void Paint(TCanvas &Canvas) override;

private:
    TBrimPageWorkContainer *FContainer;
};

// The painted part of a ruler that moves with the scroll position.
class TRulerContent : public TControl
{
    Q_OBJECT

public:
    TRulerContent(TRuler *ARuler);

    TRuler *Ruler() const { return FRuler; }
    TAlphaColor RulerEdgeColor() const { return FRulerEdgeColor; }
    void SetRulerEdgeColor(TAlphaColor AValue);
    QMenu *PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(QMenu *AValue) { FPopupMenu = AValue; }

    // The ticks the last paint drew (for checks and tests).
    QVector<TRulerTick> CurrentTicks() const;

    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void MouseMove(TShiftState Shift, float X, float Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override;

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void Paint(TCanvas &Canvas) override;

private:
    bool TickParams(TRulerTickParams &AParams) const;

    // The part being painted (a strip where a line crosses the ruler).
    QRectF FExposed;
    TBrush FFill{TBrushKind::Solid, 0xFFFFFFFF};
    TStrokeBrush FStroke{TBrushKind::Solid, 0xFFB9B9B9};
    TStrokeBrush FEdgeStroke{TBrushKind::Solid, 0xFFB9B9B9};
    TAlphaColor FRulerEdgeColor = 0xFFB9B9B9;
    TRuler *FRuler;
    QMenu *FPopupMenu = nullptr;
};

class TRuler : public TControl, public IObserver
{
    Q_OBJECT

public:
    TRuler(TControl *AOwner, TBrimPageWorkContainer *AContainer, bool AIsHori);
    ~TRuler() override;

    TRulerContent *Content() const { return FContent; }
    TBrimPageWorkContainer *Container() const { return FContainer; }
    bool IsHori() const { return FIsHori; }
    bool IsLocked() const { return FIsLocked; }
    void SetIsLocked(bool AValue) { FIsLocked = AValue; }
    bool IsDrag() const { return FIsDrag; }

    // The content's pointer input (content coordinates).
    void ContentMouseDown(TMouseButton Button, TShiftState Shift, float X, float Y);
    void ContentMouseMove(TShiftState Shift, float X, float Y);
    void ContentMouseUp(TMouseButton Button, TShiftState Shift, float X, float Y);

    void DoObserverNotify(TMessageBase *message) override;

protected:
    void Paint(TCanvas &Canvas) override;

private:
    bool FIsDrag = false;
    QPointF FMouseDownPos;
    bool FIsHori;
    TRulerContent *FContent;
    TBrimPageWorkContainer *FContainer;
    bool FIsLocked = false;
};
