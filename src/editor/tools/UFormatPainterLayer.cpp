/*
 * Paints the style of the one selected component onto others: a widget covering its parent takes
 * the mouse, and a click on a component, or a band dragged over several, ends in the page worker's
 * CopyComStyle. The worker is set first, then the layer is opened; it stays open after each copy
 * until a press off the canvas, another button, a parent resize or close, or the worker's end
 * closes it. Positions travel from layer to scene to group coordinates. The layer's two scroll
 * bars stand over the page's own and drive them.
 */
#include "editor/tools/UFormatPainterLayer.h"

#include "components/core/UBrimComBase.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorkContainer.h"
#include "editor/UBrimPageWorker.h"
#include "platform/PlatformScrollBar.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSystemUtils.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// MirrorBar and CopyBarBack must round alike, or a bar nobody touched would look changed on
// closing.
int PainterBarRound(double AValue)
{
    return static_cast<int>(RoundHalfEven(AValue));
}

constexpr int PainterBarSize = 16;

} // namespace

TFormatPainterLayer::TFormatPainterLayer(QWidget *AOwner) : QWidget(AOwner)
{
    setObjectName(QStringLiteral("FormatPainterLayer"));
    // Qt fills no background here, so the page stays visible beneath the layer.
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    FHScrollBar = new QScrollBar(Qt::Horizontal, this);
    FHScrollBar->setObjectName(QStringLiteral("FormatPainterHScrollBar"));
    FHScrollBar->setFixedHeight(PainterBarSize);
    FVScrollBar = new QScrollBar(Qt::Vertical, this);
    FVScrollBar->setObjectName(QStringLiteral("FormatPainterVScrollBar"));
    for (QScrollBar *bar : {FHScrollBar, FVScrollBar}) {
        // Child widgets inherit the cross cursor that Open sets on the layer; the bars need their
        // own arrow.
        bar->setCursor(Qt::ArrowCursor);
        bar->setSingleStep(10);
        bar->hide();
    }
    // Moving a bar of the layer scrolls the page.
    connect(FHScrollBar, &QScrollBar::valueChanged, this, [this](int AValue) {
        // FSyncingBars is set while MirrorBar loads the page's values. Without the check those
        // changes would come back to the page as rounded positions.
        if (TBrimPageWorkScrollArea *area = ScrollArea(); area && !FSyncingBars)
            area->HoriScrollBar()->SetValue(AValue);
    });
    connect(FVScrollBar, &QScrollBar::valueChanged, this, [this](int AValue) {
        if (TBrimPageWorkScrollArea *area = ScrollArea(); area && !FSyncingBars)
            area->VertScrollBar()->SetValue(AValue);
    });
    // The filter lets the layer follow the parent's size and close along with it.
    if (AOwner) {
        setGeometry(AOwner->rect());
        AOwner->installEventFilter(this);
    }
    hide();
}

TFormatPainterLayer::~TFormatPainterLayer()
{
    if (FWorkerGone)
        disconnect(FWorkerGone);
}

TBrimPageWorker *TFormatPainterLayer::PageWorker() const
{
    return FPageWorker.data();
}

TBrimComponent *TFormatPainterLayer::CurrentSourceCom() const
{
    return FCurrentSourceCom.data();
}

void TFormatPainterLayer::SetPageWorker(TBrimPageWorker *AValue)
{
    if (AValue == FPageWorker)
        return;
    // Closing comes before the pointer changes, because Close writes the bars back and clears the
    // marks through the old worker.
    if (FIsOpen)
        SetIsOpen(false);
    if (FWorkerGone)
        disconnect(FWorkerGone);
    FWorkerGone = {};
    FPageWorker = AValue;
    FCurrentSourceCom = nullptr;
    // An open layer closes when its worker is destroyed. The connection is kept so that a later
    // change of worker can drop it.
    if (AValue)
        FWorkerGone = connect(AValue, &QObject::destroyed, this, [this] {
            if (FIsOpen)
                SetIsOpen(false);
        });
}

void TFormatPainterLayer::SetIsOpen(bool AValue)
{
    // Close calls OnClose on each run, even for a layer already closed, so handlers that may find
    // it closed test FIsOpen first.
    if (AValue)
        Open();
    else
        Close();
}

// ---------------------------------------------------------------- opening and closing

void TFormatPainterLayer::Open()
{
    FIsOpen = true;
    FIsSelecting = false;
    // The layer takes its place before the bars are mirrored, since their rectangles are mapped
    // through its position.
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    if (TBrimPageWorkScrollArea *area = ScrollArea()) {
        MirrorBar(FHScrollBar, area->HoriScrollBar());
        MirrorBar(FVScrollBar, area->VertScrollBar());
    } else {
        FHScrollBar->hide();
        FVScrollBar->hide();
    }
    setCursor(Qt::CrossCursor);
    // Remembered before setFocus below takes the keys. Focus already on the layer or one of its
    // bars is not stored, as Close would then return it to a widget being hidden.
    if (QWidget *focus = QApplication::focusWidget(); focus && focus != this && !isAncestorOf(focus))
        FPrevFocus = focus;
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
}

void TFormatPainterLayer::Close()
{
    // Cleared first, so that events set off by the steps below do not make eventFilter close the
    // layer again.
    FIsOpen = false;
    // Whatever happens on the way, the window gets its shortcuts, its tree
    // and its cursor back.
    try {
        if (TBrimPageWorkScrollArea *area = ScrollArea()) {
            CopyBarBack(FHScrollBar, area->HoriScrollBar());
            CopyBarBack(FVScrollBar, area->VertScrollBar());
        }
        if (FIsSelecting) {
            FIsSelecting = false;
            ClearBandMarks();
        }
    } catch (const std::exception &e) {
        TLogger::GetInstance()->Error(QStringLiteral("TFormatPainterLayer.Close: ") + QString::fromUtf8(e.what()));
    }
    // Needed again for the case where copying the bars threw before the selection was reset.
    FIsSelecting = false;
    unsetCursor();
    // The keys go back where they were before the painter took them; the
    // layer hides first, so that its loss of focus cannot undo what the
    // close handler restores.
    if (FPrevFocus && FPrevFocus->isVisible() && hasFocus())
        FPrevFocus->setFocus(Qt::OtherFocusReason);
    hide();
    // Runs last, when the layer is hidden and its state is reset.
    if (OnClose)
        OnClose(this);
}

void TFormatPainterLayer::MirrorBar(QScrollBar *ALayerBar, TScrollBar *APageBar)
{
    FSyncingBars = true;
    const int lo = PainterBarRound(APageBar->Min());
    // The page's Max spans the whole content, while a QScrollBar's maximum is its last position:
    // Min 0, Max 1000 and a viewport of 300 give 0 to 700. Content shorter than the viewport gives
    // an empty range. The range goes before the value, which Qt clamps to it.
    ALayerBar->setRange(lo, std::max(lo, PainterBarRound(APageBar->Max() - APageBar->ViewportSize())));
    ALayerBar->setPageStep(std::max(1, PainterBarRound(APageBar->ViewportSize())));
    ALayerBar->setValue(PainterBarRound(APageBar->Value()));
    FSyncingBars = false;
    const QRectF r = SceneRectToLayer(APageBar->AbsoluteRect());
    ALayerBar->setGeometry(r.toAlignedRect());
    ALayerBar->setVisible(APageBar->isVisible() && !r.isEmpty());
}

// A page at 120.4 shows as 120 on the bar; both sides round to 120, so 120.4 stays.
void TFormatPainterLayer::CopyBarBack(QScrollBar *ALayerBar, TScrollBar *APageBar)
{
    // Only a change made here goes back; an untouched bar keeps the page's
    // exact position.
    if (ALayerBar->value() != PainterBarRound(APageBar->Value()))
        APageBar->SetValue(ALayerBar->value());
}

// ---------------------------------------------------------------- coordinates

QGraphicsView *TFormatPainterLayer::View() const
{
    QGraphicsScene *scene = FPageWorker ? FPageWorker->scene() : nullptr;
    return scene && !scene->views().isEmpty() ? scene->views().first() : nullptr;
}

TBrimPageWorkScrollArea *TFormatPainterLayer::ScrollArea() const
{
    IBrimPageWorkScrollArea *area = FPageWorker ? FPageWorker->ScrollArea() : nullptr;
    // Null without a worker, without an area, or when the control is of another type; callers
    // check for it.
    return area ? dynamic_cast<TBrimPageWorkScrollArea *>(area->ScrollAreaControl()) : nullptr;
}

// Goes through global coordinates to the viewport, then back through the view's transform, which
// holds both zoom and scrolling. Without a view the point returns unchanged.
QPointF TFormatPainterLayer::LayerToScene(const QPointF &APoint) const
{
    QGraphicsView *view = View();
    if (!view)
        return APoint;
    const QPointF inPort = view->viewport()->mapFromGlobal(mapToGlobal(APoint));
    return view->viewportTransform().inverted().map(inPort);
}

// The reverse way for rectangles. Without a view the result is empty, which hides the bars in
// MirrorBar and makes a press count as outside the canvas.
QRectF TFormatPainterLayer::SceneRectToLayer(const QRectF &ARect) const
{
    QGraphicsView *view = View();
    if (!view)
        return QRectF();
    const QRectF inPort = view->viewportTransform().mapRect(ARect);
    const QPointF portOrigin = mapFromGlobal(view->viewport()->mapToGlobal(QPointF(0, 0)));
    return inPort.translated(portOrigin);
}

// The band in the group's coordinates, whichever way it was dragged: from (300,200) to (100,120)
// it becomes 200 by 80 at (100,120), and at zoom 2 its size is 100 by 40. A zoom of zero or less
// counts as 1. AGroup must not be null.
QRectF TFormatPainterLayer::BandInGroup(TBrimGroup *AGroup) const
{
    const float zoom = FPageWorker && FPageWorker->ScaleValue() > 0 ? FPageWorker->ScaleValue() : 1.0f;
    const QRectF band = QRectF(FSelAnchorPoint, FMousePt).normalized();
    const QPointF tl = AGroup->AbsoluteToLocal(LayerToScene(band.topLeft()));
    return QRectF(tl, QSizeF(band.width() / zoom, band.height() / zoom));
}

bool TFormatPainterLayer::IsComInBand(TBrimComponent *ACom, const QRectF &ABand, bool AAlt)
{
    // The same rule as the editor's own band selection.
    return TBrimTopLayer::IsComInSelectRect(ACom, ABand, AAlt);
}

void TFormatPainterLayer::ClearBandMarks()
{
    TBrimGroup *group = FPageWorker ? FPageWorker->ActiveGroup() : nullptr;
    if (!group)
        return;
    for (TBrimComponent *c : group->Items()) {
        c->SetIsInMultiSelectScope(false);
        c->Repaint();
    }
}

// ---------------------------------------------------------------- mouse

void TFormatPainterLayer::mousePressEvent(QMouseEvent *AEvent)
{
    const QPointF p = AEvent->position();
    FMousePt = p;
    AEvent->accept();
    TBrimPageWorker *worker = FPageWorker;
    if (!worker)
        return;
    TBrimPageWorkScrollArea *area = ScrollArea();
    const QRectF canvas = area ? SceneRectToLayer(area->AbsoluteRect()) : QRectF();
    // With no scroll area the canvas is empty, so a left press closes the layer too.
    if (AEvent->button() != Qt::LeftButton || !canvas.contains(p)) {
        SetIsOpen(false);
        return;
    }
    try {
        const QPointF content = worker->Content()->AbsoluteToLocal(LayerToScene(p));
        TBrimGroup *group = worker->ActiveGroup();
        // Read anew on each press; with no selection or several components selected there is no
        // source.
        FCurrentSourceCom = group && group->SelItems().size() == 1 ? group->SelItems().first() : nullptr;
        TBrimComponent *com = worker->GetTopMostCom(static_cast<float>(content.x()), static_cast<float>(content.y()),
                                                    true, true, true);
        // The page, or the empty part of the group being edited, is canvas.
        if (!com || com == worker->RootGroup() || com == group) {
            // The anchor stays in layer coordinates and is converted only when the band is tested.
            // A band may start without a source; the release then just clears it.
            FSelAnchorPoint = p;
            FSelRect = QRectF(p, QSizeF(0, 0));
            FIsSelecting = true;
            update();
            return;
        }
        if (com == FCurrentSourceCom)
            return;
        worker->CopyComStyle(FCurrentSourceCom, {com}, false);
    } catch (const std::exception &e) {
        TLogger::GetInstance()->Error(QStringLiteral("TFormatPainterLayer.MouseDown: ") + QString::fromUtf8(e.what()));
    }
}

void TFormatPainterLayer::mouseMoveEvent(QMouseEvent *AEvent)
{
    FMousePt = AEvent->position();
    AEvent->accept();
    if (!FIsSelecting)
        return;
    TBrimGroup *group = FPageWorker ? FPageWorker->ActiveGroup() : nullptr;
    if (!group)
        return;
    const QRectF band = BandInGroup(group);
    const bool alt = AEvent->modifiers().testFlag(Qt::AltModifier);
    // Each move tests all items again, so those the band has left lose their mark.
    for (TBrimComponent *c : group->Items()) {
        c->SetIsInMultiSelectScope(IsComInBand(c, band, alt));
        c->Repaint();
    }
    // Pulled in by half a pixel so the 1-pixel frame stays inside the dragged area: 10 to 50
    // becomes 10.5 to 49.5. Hit tests use the unshrunk band.
    FSelRect = QRectF(FSelAnchorPoint, FMousePt).normalized().adjusted(0.5, 0.5, -0.5, -0.5);
    update();
}

void TFormatPainterLayer::mouseReleaseEvent(QMouseEvent *AEvent)
{
    AEvent->accept();
    if (!FIsSelecting)
        return;
    // Reset before the copy, so the band is over even if copying throws.
    FIsSelecting = false;
    FMousePt = AEvent->position();
    TBrimGroup *group = FPageWorker ? FPageWorker->ActiveGroup() : nullptr;
    TBrimComponent *source = FCurrentSourceCom;
    if (!group || !source) {
        // Nothing to paint with; the band's marks still go.
        ClearBandMarks();
        update();
        return;
    }
    try {
        const QRectF band = BandInGroup(group);
        // Alt as held at the release decides the targets, whatever the last move showed.
        const bool alt = AEvent->modifiers().testFlag(Qt::AltModifier);
        QList<TBrimComponent *> targets;
        // Targets are gathered first and handed over in a single CopyComStyle call; the source is
        // left out.
        for (TBrimComponent *c : group->Items()) {
            c->SetIsInMultiSelectScope(false);
            if (c != source && IsComInBand(c, band, alt))
                targets << c;
            c->Repaint();
        }
        if (!targets.isEmpty())
            FPageWorker->CopyComStyle(source, targets, false);
    } catch (const std::exception &e) {
        TLogger::GetInstance()->Error(QStringLiteral("TFormatPainterLayer.MouseUp: ") + QString::fromUtf8(e.what()));
    }
    update();
}

void TFormatPainterLayer::wheelEvent(QWheelEvent *AEvent)
{
    AEvent->accept();
    TBrimPageWorkScrollArea *area = ScrollArea();
    if (!FPageWorker || !area)
        return;
    const QPoint angle = AEvent->angleDelta();
    // A turn reported only on the x axis counts as well.
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    QScrollBar *bar = nullptr;
    if (AEvent->modifiers().testFlag(Qt::ShiftModifier) && area->HasHoriScroll())
        bar = FHScrollBar;
    else if (area->HasVertScroll())
        bar = FVScrollBar;
    // One notch of 120 moves the bar by 60, within its range; valueChanged then scrolls the page.
    if (bar)
        bar->setValue(bar->value() - delta / 2);
}

void TFormatPainterLayer::paintEvent(QPaintEvent *)
{
    if (!FIsSelecting)
        return;
    QPainter p(this);
    QColor fill = QColor::fromRgba(BandColor);
    fill.setAlphaF(0.1f);
    p.fillRect(FSelRect, fill);
    p.setPen(QPen(QColor::fromRgba(BandColor), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(FSelRect);
}

bool TFormatPainterLayer::eventFilter(QObject *AObject, QEvent *AEvent)
{
    // The event is only observed: it goes on to the base class, and the parent still handles it.
    if (AObject == parentWidget()) {
        if (AEvent->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
            // The page moves under a resized window: the painter ends.
            if (FIsOpen)
                SetIsOpen(false);
        } else if (AEvent->type() == QEvent::Close && FIsOpen) {
            SetIsOpen(false);
        }
    }
    return QWidget::eventFilter(AObject, AEvent);
}
