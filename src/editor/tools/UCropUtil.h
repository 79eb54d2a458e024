#pragma once
// Image crop and slice: a modal layer over the main window on which the user
// marks a part of one picture component (crop) or the point to cut it at
// (slice), the small toolbars of both modes, and the one manager that starts
// and ends the modes and changes the page with one undo step.
#include "editor/tools/UCropTypes.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>

class QLabel;
class TBrimComponent;
class TBrimGroup;
class TBrimPageWorker;
class TVXSpeedButton;
class QGraphicsView;

// A dashed guide line of the slice mode (no mouse).
class TCropGuideLine : public QWidget
{
    Q_OBJECT

public:
    TCropGuideLine(QWidget *AParent, bool AHorizontal);
    bool IsHorizontal() const { return FHorizontal; }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    bool FHorizontal;
};

// The layer: covers its parent (the main window), takes the mouse and keys
// while a mode runs. All its rectangles are in its own coordinates.
class TCropFrame : public QWidget
{
    Q_OBJECT

public:
    enum class TState { none, Cmove, resizeAll, resizeH, resizeW };
    static constexpr float HandleSize = 12;
    // How far outside the rectangle a press still grabs it.
    static constexpr float GrabMargin = 6;

    explicit TCropFrame(QWidget *AParent);
    ~TCropFrame() override;

    QRectF CropRect() const { return FCropRect; }
    // Stores it rounded to whole pixels, rebuilds the handles and the
    // information text, repaints.
    void SetCropRect(const QRectF &AValue);
    // The eight handle squares, in handle order.
    const QList<QRectF> &HandleRects() const { return FHandleRects; }
    // The part of the layer over the visible canvas.
    QRectF ActivityRect() const { return FActivityRect; }
    void SetActivityRect(const QRectF &AValue);
    // The picture's rectangle on the layer, 1 pixel inside the component.
    QRectF BitmapRect() const { return FBitmapRect; }
    void SetBitmapRect(const QRectF &AValue) { FBitmapRect = AValue; }
    float ScaleValue() const { return FScaleValue; }
    void SetScaleValue(float AValue) { FScaleValue = AValue; }
    const QString &Info() const { return FInfo; }

    TCropType CropType() const { return FCropType; }
    void SetCropType(TCropType AValue);
    QPointF BreakPoint() const { return FBreakPoint; }
    void SetBreakPoint(const QPointF &AValue);
    TBreakMode BreakMode() const { return FBreakMode; }
    // Also stores the mode as the option ClipImageBreakMode.
    void SetBreakMode(TBreakMode AValue);
    // The guide lines (none before the slice mode first needed them).
    TCropGuideLine *HoriLine() const { return FHoriLine; }
    TCropGuideLine *VertLine() const { return FVertLine; }

    // A copy of the picture, kept while the layer shows.
    const QImage &Bitmap() const { return FBitmap; }
    void SetBitmap(const QImage &AValue) { FBitmap = AValue; }
    bool IsSuspended() const { return FIsSuspended; }
    void SetIsSuspended(bool AValue);

    TState State() const { return FState; }
    int FocusIndex() const { return FFocusIndex; }
    bool IsDragging() const { return FDragging; }

    // Moves and sizes the rectangle back inside BitmapRect.
    void HoldInside();

    // Ending: Submit true runs the mode, false cancels it.
    std::function<void(const QRectF &ARect, bool Submit)> OnEndCrop;
    std::function<void(const QPointF &APoint, TBreakMode ABreakMode, bool Submit)> OnEndBreak;
    // After each resize of the layer.
    std::function<void()> OnResizeChange;
    // What the manager adds to the layer's own input handling (after it).
    std::function<void(QKeyEvent *AEvent)> OnKeyDown;
    std::function<void(QKeyEvent *AEvent)> OnKeyUp;
    std::function<void(QWheelEvent *AEvent)> OnMouseWheel;
    std::function<void(QMouseEvent *AEvent)> OnMouseMove;
    std::function<void(QMouseEvent *AEvent)> OnMouseUp;

    // The handle (0 to 7) or the inside (8) at a point, -1 for none.
    int HitIndex(const QPointF &APoint) const;

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *obj, QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    void EnsureGuideLines();
    void UpdateGuideLines();
    void PaintCrop(class QPainter &APainter);
    void DragTo(const QPointF &APoint, Qt::KeyboardModifiers AModifiers);
    void EndCrop(bool ASubmit);
    void EndBreak(bool ASubmit);

    QRectF FCropRect;
    QList<QRectF> FHandleRects;
    QRectF FActivityRect;
    QRectF FBitmapRect;
    float FScaleValue = 1;
    QString FInfo;
    TCropType FCropType = ctCrop;
    QPointF FBreakPoint;
    TBreakMode FBreakMode = BmVH;
    TCropGuideLine *FHoriLine = nullptr;
    TCropGuideLine *FVertLine = nullptr;
    QImage FBitmap;
    bool FIsSuspended = false;
    // The drag: whether the left button went down on or near the rectangle,
    // whether inside it, the grabbed handle and the last point.
    bool FDragging = false;
    bool FPressInside = false;
    int FFocusIndex = -1;
    TState FState = TState::none;
    QPointF FStartPoint;
};

// The rounded bar both toolbars are drawn as, with text buttons.
class TCropToolbarBase : public QWidget
{
    Q_OBJECT

public:
    explicit TCropToolbarBase(QWidget *AParent);

protected:
    // A button with its caption; its tag string names it.
    TVXSpeedButton *AddButton(const QString &AName, const QString &ATagString, const QString &ACaption,
                              const QImage &AGlyph = QImage());
    void FinishLayout();
    void paintEvent(QPaintEvent *e) override;
    QList<TVXSpeedButton *> FButtons;
};

class TFrmCropToolbar : public TCropToolbarBase
{
    Q_OBJECT

public:
    explicit TFrmCropToolbar(QWidget *AParent);
    TVXSpeedButton *Btn_Crop = nullptr;
    TVXSpeedButton *Btn_Clone = nullptr;
    TVXSpeedButton *Btn_Copy = nullptr;
    TVXSpeedButton *Btn_Cancel = nullptr;
    std::function<void(TCropMode AMode)> OnChangeCropMode;
    void ApplyLanguageTexts();

private:
    void ButtonClick(TVXSpeedButton *AButton);
};

class TFrmBreakToolBar : public TCropToolbarBase
{
    Q_OBJECT

public:
    explicit TFrmBreakToolBar(QWidget *AParent);
    TVXSpeedButton *Btn_HV = nullptr;
    TVXSpeedButton *Btn_H = nullptr;
    TVXSpeedButton *Btn_V = nullptr;
    TVXSpeedButton *Btn_Cancel = nullptr;
    QLabel *Txt_Cancel = nullptr;
    std::function<void(TBreakMode AMode)> OnChangeBreakMode;
    TBreakMode BreakMode() const { return FBreakMode; }
    // Checks the mode's button and unchecks the others.
    void SetBreakMode(TBreakMode AValue);
    void ApplyLanguageTexts();

private:
    void ButtonClick(TVXSpeedButton *AButton);
    TBreakMode FBreakMode = BmVH;
};

// The process's one manager of both modes.
class TImageCropManager : public QObject
{
    Q_OBJECT

public:
    // The manager, made on first use (owned by AMainForm when one is given
    // then); the layer goes over the window of the canvas it starts on.
    static TImageCropManager *I(QWidget *AMainForm = nullptr);
    // The manager when one exists.
    static TImageCropManager *Existing();

    TCropFrame *CropLayer() const { return FCropLayer; }
    TFrmCropToolbar *CropBar() const { return FCropBar; }
    TFrmBreakToolBar *BreakBar() const { return FBreakBar; }
    TBrimComponent *Master() const;
    bool IsRuning() const { return FIsRuning; }
    std::function<void()> OnFinish;
    // The crop rectangle's top-left corner in the picture component.
    QPointF Offset() const { return FOffset; }

    // Start the mode on a picture component; anything else just stops.
    void StartCrop(TBrimComponent *ACom);
    void StartBreak(TBrimComponent *ACom);
    // Ends whatever runs (OnFinish once when a mode ran).
    void Stop();

    // The results, also reachable from tests: a part of the picture cut out
    // (the rectangle on the layer) and the picture sliced at a layer point.
    // Both change nothing and answer false when there is nothing to cut.
    bool CutOut(TCropMode AMode, const QRectF &ALayerRect);
    bool Break(const QPointF &ALayerPoint, TBreakMode AMode);

    // The page worker of the picture being worked on.
    TBrimPageWorker *PageWorker() const;
    // Layer and picture coordinates.
    QPointF LayerToCom(const QPointF &APoint) const;
    QPointF ComToLayer(const QPointF &APoint) const;

    ~TImageCropManager() override;

private:
    explicit TImageCropManager(QObject *AOwner);
    void EnsureLayer(QWidget *AWindow);
    void DoStart(TBrimComponent *ACom, TCropType AType);
    void Layout(bool AFirst);
    QGraphicsView *CanvasView() const;
    QPointF SceneToLayer(const QPointF &APoint) const;
    QPointF LayerToScene(const QPointF &APoint) const;
    void SelectMaster();
    void UpdateOffset();
    // The picture as the component shows it (mirrored as it is); null on failure.
    QImage MirroredPicture() const;
    void LayerKeyDown(QKeyEvent *AEvent);
    void LayerKeyUp(QKeyEvent *AEvent);
    void LayerMouseWheel(QWheelEvent *AEvent);
    void LayerMouseMove(QMouseEvent *AEvent);
    void LayerMouseUp(QMouseEvent *AEvent);
    void LayerEndCrop(const QRectF &ARect, bool ASubmit);
    void LayerEndBreak(const QPointF &APoint, TBreakMode AMode, bool ASubmit);
    void CropModeChanged(TCropMode AMode);
    void BreakModeChanged(TBreakMode AMode);

    QPointer<TCropFrame> FCropLayer;
    QPointer<TFrmCropToolbar> FCropBar;
    QPointer<TFrmBreakToolBar> FBreakBar;
    QPointer<TBrimComponent> FMaster;
    bool FIsRuning = false;
    QPointF FOffset;
    float FPrevScale = 1;
};
