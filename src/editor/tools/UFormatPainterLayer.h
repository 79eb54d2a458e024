#pragma once
// The format painter: while it is on, a transparent layer covers the whole
// main window and takes every mouse event. A left click on a component
// copies the style of the source (the single component selected at the
// press) onto it; a left drag from empty canvas draws a band, and every
// component the band catches is painted at the release. Each click or band
// is one undo step. It stays on until Escape, another mouse button, a press
// outside the canvas, a resize or the closing of the window. The page
// scrolls under the layer through its own scroll bars, which mirror the
// page's, and through the wheel.
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>

class QScrollBar;
class TBrimComponent;
class TBrimGroup;
class TBrimPageWorker;
class TScrollBar;
class QGraphicsView;

class TFormatPainterLayer : public QWidget
{
    Q_OBJECT

public:
    // Hidden, over the whole of the parent (the main window), in front.
    explicit TFormatPainterLayer(QWidget *AOwner);
    ~TFormatPainterLayer() override;

    bool IsOpen() const { return FIsOpen; }
    // Writing runs the opening or closing steps whatever the current state.
    void SetIsOpen(bool AValue);
    TBrimPageWorker *PageWorker() const;
    // A page worker that goes away while the painter is on closes it.
    void SetPageWorker(TBrimPageWorker *AValue);
    // The source of the last left press (none when not exactly one was selected).
    TBrimComponent *CurrentSourceCom() const;
    // After the painter was switched off.
    std::function<void(QObject *Sender)> OnClose;

    QScrollBar *HScrollBar() const { return FHScrollBar; }
    QScrollBar *VScrollBar() const { return FVScrollBar; }
    bool IsSelecting() const { return FIsSelecting; }
    QRectF SelRect() const { return FSelRect; }
    QPointF MousePt() const { return FMousePt; }

    // Whether the band catches a component: never a locked one or an
    // invisible interactive one; with intersect mode (the option, inverted
    // by Alt) touching is enough, otherwise it must lie wholly inside.
    static bool IsComInBand(TBrimComponent *ACom, const QRectF &ABand, bool AAlt);

    static constexpr unsigned BandColor = 0xFF41C7D6;

protected:
    void mousePressEvent(QMouseEvent *AEvent) override;
    void mouseMoveEvent(QMouseEvent *AEvent) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;
    void wheelEvent(QWheelEvent *AEvent) override;
    void paintEvent(QPaintEvent *AEvent) override;
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    void Open();
    void Close();
    QGraphicsView *View() const;
    class TBrimPageWorkScrollArea *ScrollArea() const;
    QPointF LayerToScene(const QPointF &APoint) const;
    QRectF SceneRectToLayer(const QRectF &ARect) const;
    // The band in the active group's coordinates.
    QRectF BandInGroup(TBrimGroup *AGroup) const;
    void MirrorBar(QScrollBar *ALayerBar, TScrollBar *APageBar);
    void CopyBarBack(QScrollBar *ALayerBar, TScrollBar *APageBar);
    void ClearBandMarks();

    bool FIsOpen = false;
    QPointer<TBrimPageWorker> FPageWorker;
    QPointer<TBrimComponent> FCurrentSourceCom;
    QPointer<QWidget> FPrevFocus;
    QMetaObject::Connection FWorkerGone;
    QScrollBar *FHScrollBar = nullptr;
    QScrollBar *FVScrollBar = nullptr;
    QRectF FSelRect;
    QPointF FSelAnchorPoint;
    QPointF FMousePt;
    bool FIsSelecting = false;
    bool FSyncingBars = false;
};
