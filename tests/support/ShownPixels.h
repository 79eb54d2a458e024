#pragma once
// What a widget shows while it is repainted piece by piece. The screen keeps
// its pixels between paints and takes new ones only where a paint covers, so
// an area a change forgot to repaint keeps showing what was there. This
// keeps a picture the same way: each region the widget is asked to paint is
// painted again into the picture (with the state the paint saw: nothing
// changes between the paint and Image()), the rest of the picture stays.
// The view's viewport's paints are recorded; the picture is drawn by the
// view's render().
#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QPainter>
#include <QImage>
#include <QPaintEvent>
#include <QRegion>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace brim::test {

class TShownPixels : public QObject
{
public:
    explicit TShownPixels(QGraphicsView *AView) : FView(AView), FWidget(AView->viewport())
    {
        FImage = QImage(FWidget->size(), QImage::Format_RGB32);
        FImage.fill(Qt::black);
        FPending = QRegion(FWidget->rect());
        FWidget->installEventFilter(this);
    }
    ~TShownPixels() override
    {
        if (FWidget)
            FWidget->removeEventFilter(this);
    }
    TShownPixels(const TShownPixels &) = delete;
    TShownPixels &operator=(const TShownPixels &) = delete;

    // The picture once the pending updates have been painted.
    QImage Image()
    {
        PaintPending();
        if (!FPending.isEmpty()) {
            Paint(FImage, FPending);
            FPending = QRegion();
        }
        return FImage;
    }
    // What the window system itself holds for the widget once the pending
    // updates have been painted: the window's backing store under the
    // offscreen platform, the server's pixels under X. Unlike Image(), this
    // is what the view's own paints left there, however they drew it.
    QImage OnScreen()
    {
        PaintPending();
        QWidget *window = FWidget->window();
        const QPoint origin = FWidget->mapTo(window, QPoint(0, 0));
        return FWidget->screen()
            ->grabWindow(window->winId(), origin.x(), origin.y(), FWidget->width(), FWidget->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    // The view painted again in full, for comparison.
    QImage Repainted()
    {
        QImage full(FImage.size(), QImage::Format_RGB32);
        Paint(full, QRegion(FWidget->rect()));
        return full;
    }

    bool eventFilter(QObject *AObject, QEvent *AEvent) override
    {
        if (AObject == FWidget && AEvent->type() == QEvent::Paint)
            FPending += static_cast<QPaintEvent *>(AEvent)->region();
        return false;
    }

private:
    void PaintPending()
    {
        // The scene hands its changes to the view through queued calls; the
        // window paints them when the platform next asks, which may wait for a
        // timer: ask now (what is painted is the same, only sooner).
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QEvent request(QEvent::UpdateRequest);
            QCoreApplication::sendEvent(FWidget->window(), &request);
        }
    }
    void Paint(QImage &ATarget, const QRegion &ARegion)
    {
        QPainter painter(&ATarget);
        painter.setClipRegion(ARegion);
        painter.fillRect(ATarget.rect(), FWidget->palette().brush(FWidget->backgroundRole()));
        const QRectF all(FWidget->rect());
        FView->render(&painter, all, all.toRect(), Qt::IgnoreAspectRatio);
    }

    QGraphicsView *FView;
    QWidget *FWidget;
    QImage FImage;
    QRegion FPending;
};

// The largest difference of one colour channel between two pictures of the
// same size (255 when the sizes differ).
inline int MaxChannelDifference(const QImage &A, const QImage &B)
{
    if (A.size() != B.size())
        return 255;
    const QImage a = A.convertToFormat(QImage::Format_RGB32);
    const QImage b = B.convertToFormat(QImage::Format_RGB32);
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            worst = std::max({worst, std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                              std::abs(qBlue(pa[x]) - qBlue(pb[x]))});
    }
    return worst;
}

// Whether an item's area lies close around its children's (a few units of
// margin), as the canvas keeps it once nothing moves.
inline bool AreaFitsChildren(const QGraphicsItem *AItem)
{
    const QRectF area = AItem->boundingRect();
    const QRectF children = AItem->childrenBoundingRect();
    return area.contains(children) && area.width() - children.width() < 20 && area.height() - children.height() < 20;
}

} // namespace brim::test
