#pragma once
// The drawing editor of the graffiti: opened over the page, it greys out
// everything but the component's rectangle, which becomes a white drawing
// surface, with erase, cancel and OK under it. It talks to the component
// only through IGraffitiCallback.
#include "components/core/UBrimCurveIntf.h"
#include "editor/tools/UComAssistToolbar.h"
#include "resources/UBrimTypes.h"
#include "platform/PlatformControl.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <functional>

class QTimer;
class TBrimComponent;

// One point of a stroke: type 1 starts a stroke (move to), type 2 continues
// it (line to).
class TGraffitiPoint
{
public:
    TGraffitiPoint() = default;
    TGraffitiPoint(float AX, float AY, int AType) : FX(AX), FY(AY), FCoordinateType(AType) {}
    float X() const { return FX; }
    float Y() const { return FY; }
    int CoordinateType() const { return FCoordinateType; }
    TGraffitiPoint Clone(float XIncrement, float YIncrement) const
    {
        return TGraffitiPoint(FX + XIncrement, FY + YIncrement, FCoordinateType);
    }
    // "(x,y,type)" with "." as decimal separator.
    QString WriteString() const;
    // Raises EConvertError "TGraffitiPoint, invalid string." on a text
    // without the parentheses or a part that does not read; the point is
    // then (0, 0) of type 1. An unreadable number reads as 0.
    void ReadString(const QString &AText);
    friend bool operator==(const TGraffitiPoint &A, const TGraffitiPoint &B)
    {
        return A.FX == B.FX && A.FY == B.FY && A.FCoordinateType == B.FCoordinateType;
    }

private:
    float FX = 0;
    float FY = 0;
    int FCoordinateType = 1;
};

// Draws the strokes of a point list with the painter's pen: a type-1 point
// draws the path so far and starts a new one half a pixel in.
class QPainter;
void DrawGraffitiStrokes(QPainter &APainter, const QList<TGraffitiPoint> &APoints);

// Where the segment from the inside point A to the outside point P crosses
// the border of R; (-1, -1) when it does not.
QPointF GraffitiBorderCrossing(const QPointF &A, const QPointF &P, const QRectF &R);

class IEditorCallback
{
public:
    virtual ~IEditorCallback() = default;
};

class IGraffitiCallback : public IEditorCallback
{
public:
    virtual QList<TGraffitiPoint> GetComponentValue() = 0;
    virtual void SetComponentValue(const QList<TGraffitiPoint> &AValue) = 0;
    virtual void BeforeCloseEditor() = 0;
    virtual float GetStrokeThickness() = 0;
    virtual TAlphaColor GetStrokeColor() = 0;
    virtual float GetMasterScaleValue() = 0;
    virtual float GetMasterIndentSize() = 0;
};

class TGraffitiCanvas;

// The white drawing surface inside the editor.
class TGraffitiSurface : public TControl
{
    Q_OBJECT
public:
    explicit TGraffitiSurface(TGraffitiCanvas *AEditor);
    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void MouseMove(TShiftState Shift, float X, float Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override;

protected:
    void Paint(TCanvas &Canvas) override;

private:
    TGraffitiCanvas *FEditor;
};

class TGraffitiCanvas : public TControl, public IComponentEditor
{
    Q_OBJECT
public:
    TGraffitiCanvas(TControl *AOwner, IGraffitiCallback *ACallback);
    ~TGraffitiCanvas() override;

    // IComponentEditor
    void ShowEditor(TBrimComponent *ACom) override;
    void CloseEditor() override;
    void AdjustEditorSize() override;

    // The editor's working copy, in drawing-surface coordinates.
    const QList<TGraffitiPoint> &Points() const { return FPointList; }
    const QRectF &DrawRect() const { return FDrawRect; }
    TGraffitiSurface *Surface() const { return FFreeDrawRectangle; }
    TCustomToolBar *Toolbar() const { return FToolbar; }
    TToolSpeedButton *OkButton() const { return FOkBtn; }
    TToolSpeedButton *CancelButton() const { return FCancelBtn; }
    TToolSpeedButton *EraseButton() const { return FEraseBtn; }
    bool IsDrawing() const { return FIsDraw; }
    bool IsClosing() const;
    IGraffitiCallback *Callback() const { return FCallback; }

    void Erase();
    void Ok();
    void Cancel();
    // The closing timer's tick (closing is deferred out of the button's own
    // event).
    void CloseTimerFired();

    // Drawing on the surface (surface coordinates).
    void SurfaceMouseDown(const QPointF &P);
    void SurfaceMouseMove(const QPointF &P);
    void SurfaceMouseUp();

    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void MouseMove(TShiftState Shift, float X, float Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override;

protected:
    void Paint(TCanvas &Canvas) override;

private:
    void RebuildSurface();

    IGraffitiCallback *FCallback;
    QPointer<TControl> FComponentControl;
    TBrimComponent *FComponent = nullptr;
    bool FIsDraw = false;
    bool FIsMoveOverZone = false;
    QRectF FDrawRect;
    QList<TGraffitiPoint> FPointList;
    TGraffitiSurface *FFreeDrawRectangle = nullptr;
    QPointF FPrveDrawPoint;
    TCustomToolBar *FToolbar = nullptr;
    TToolSpeedButton *FOkBtn = nullptr;
    TToolSpeedButton *FCancelBtn = nullptr;
    TToolSpeedButton *FEraseBtn = nullptr;
    QTimer *FTimer = nullptr;
    QString FTimerTag;
};
