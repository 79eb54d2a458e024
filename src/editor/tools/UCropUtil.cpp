/*
 * Lets the user crop a picture component on the page or slice it into two or four new components.
 * A transparent layer over the window turns mouse and keys into a crop rectangle or a cut point in
 * its own coordinates and reports them through callbacks. The manager starts a run by placing that
 * layer over the canvas, maps between layer, scene and component, and makes the edit as one undo
 * step. Area, picture rectangle and scale must be set on the layer before its crop rectangle, as
 * the rectangle is held and described by them. A run ends in Stop, which hides the layer and
 * forgets the component.
 */
#include "editor/tools/UCropUtil.h"

#include "components/core/UBrimComBase.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UComXmlHelper.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UUndo.h"
#include "libs/vxcoms/VXControls.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikLogger.h"

#include <QApplication>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>

namespace {

// Halves go up, as the layer rounds everywhere.
double CropRoundHalfUp(double AValue) { return std::floor(AValue + 0.5); }

// Rounds the four edges, not the size, so rectangles that share an edge still share it afterwards.
// Left 10.4 with width 5.3 gives 10 to 16, a width of 6, where rounding the width alone would give
// 5.
QRectF CropRoundRect(const QRectF &ARect)
{
    return QRectF(QPointF(CropRoundHalfUp(ARect.left()), CropRoundHalfUp(ARect.top())),
                  QPointF(CropRoundHalfUp(ARect.right()), CropRoundHalfUp(ARect.bottom())));
}

// The handle under the mouse when the crossed axis mirrors the rectangle.
constexpr int CropMirrorAcrossX[8] = {2, 1, 0, 7, 6, 5, 4, 3};
// Handles are numbered clockwise from the top left corner, so 0 (top left) becomes 6 (bottom left)
// here, while the side middles 3 and 7 stay. Both tables are their own inverse: crossing back
// restores the first handle.
constexpr int CropMirrorAcrossY[8] = {6, 5, 4, 3, 2, 1, 0, 7};

// Takes the result of HitIndex: 0 to 7 are handles, where opposite ones share a cursor, 8 is the
// inside of the rectangle, and -1 falls to the default arrow.
Qt::CursorShape CropHandleCursor(int AIndex)
{
    switch (AIndex) {
    case 0:
    case 4: return Qt::SizeFDiagCursor;
    case 2:
    case 6: return Qt::SizeBDiagCursor;
    case 1:
    case 5: return Qt::SizeVerCursor;
    case 3:
    case 7: return Qt::SizeHorCursor;
    case 8: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
    }
}

QString CropTypeName(TCropType AType) { return AType == ctCrop ? QStringLiteral("ctCrop") : QStringLiteral("ctBreak"); }

// The glyphs of the slice modes: a square cut both ways, down, or across.
QImage BreakModeGlyph(TBreakMode AMode)
{
    QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x33, 0x33, 0x33), 2));
    p.drawRect(QRectF(5, 5, 22, 22));
    QPen cut(QColor(0xFE, 0x40, 0x66), 2, Qt::DashLine);
    p.setPen(cut);
    // BmH cuts along a vertical line into a left and a right piece, BmV along a horizontal line
    // into top and bottom. UpdateGuideLines and Break read the modes the same way, so a change
    // here has to be made there too.
    if (AMode == BmVH || AMode == BmH)
        p.drawLine(QPointF(16, 2), QPointF(16, 30));
    if (AMode == BmVH || AMode == BmV)
        p.drawLine(QPointF(2, 16), QPointF(30, 16));
    return img;
}

} // namespace

// ---------------------------------------------------------------- TCropGuideLine

TCropGuideLine::TCropGuideLine(QWidget *AParent, bool AHorizontal) : QWidget(AParent), FHorizontal(AHorizontal)
{
    // The line lies right under the mouse while slicing, so events have to pass through it to the
    // frame below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

void TCropGuideLine::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QPen pen(QColor::fromRgba(0x66000000), 1, Qt::DashLine);
    p.setPen(pen);
    // The widget is made one pixel thick by the frame, and 0.5 is the middle of that single pixel
    // row or column.
    if (FHorizontal)
        p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
    else
        p.drawLine(QPointF(0.5, 0), QPointF(0.5, height()));
}

// ---------------------------------------------------------------- TCropFrame

TCropFrame::TCropFrame(QWidget *AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("CropLayer"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground);
    // A stored number that is neither BmV nor BmH counts as BmVH, so an unexpected option value
    // still gives a usable mode.
    const int stored = GetAppOption()->ClipImageBreakMode;
    FBreakMode = stored == BmV ? BmV : stored == BmH ? BmH : BmVH;
    if (AParent) {
        AParent->installEventFilter(this);
        setGeometry(AParent->rect());
    }
    hide();
}

TCropFrame::~TCropFrame()
{
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
}

bool TCropFrame::eventFilter(QObject *obj, QEvent *e)
{
    // The layer covers the whole window whatever its size.
    if (obj == parentWidget() && e->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(obj, e);
}

bool TCropFrame::event(QEvent *e)
{
    // While the layer has the keys, none of them runs a command of the window.
    if (e->type() == QEvent::ShortcutOverride && isVisible()) {
        // Accepting the override makes Qt send the key as an ordinary key press, so keyPressEvent
        // gets it even when a shortcut of the window uses the same key.
        e->accept();
        return true;
    }
    // This event comes while the old parent is still set, and ParentChange once the new one is.
    // The resize filter is taken off the first and put on the second; otherwise the layer would go
    // on following the old window.
    if (e->type() == QEvent::ParentAboutToChange && parentWidget())
        parentWidget()->removeEventFilter(this);
    if (e->type() == QEvent::ParentChange && parentWidget()) {
        parentWidget()->installEventFilter(this);
        setGeometry(parentWidget()->rect());
    }
    return QWidget::event(e);
}

// The one place that rebuilds the handles and the info text from the rectangle. Code that writes
// FCropRect directly, as DragTo and keyPressEvent do, must go through HoldInside afterwards, which
// ends here. The text is relative to the picture and divided by the scale: with scale 2, a left
// edge 20 layer pixels into the picture reads x: 10.
void TCropFrame::SetCropRect(const QRectF &AValue)
{
    FCropRect = CropRoundRect(AValue.normalized());
    const QRectF &r = FCropRect;
    // The middle is rounded so that side handles sit on whole pixels: a width of 25 puts them 13
    // from the left.
    const double cx = r.left() + CropRoundHalfUp(r.width() / 2);
    const double cy = r.top() + CropRoundHalfUp(r.height() / 2);
    // This order defines the handle numbers: even ones are corners, odd ones side middles. The
    // cursor, the mirror tables, mousePressEvent and DragTo depend on it.
    const QPointF points[8] = {r.topLeft(),    QPointF(cx, r.top()),    r.topRight(),    QPointF(r.right(), cy),
                               r.bottomRight(), QPointF(cx, r.bottom()), r.bottomLeft(), QPointF(r.left(), cy)};
    FHandleRects.clear();
    for (const QPointF &p : points)
        FHandleRects << QRectF(p.x() - HandleSize / 2, p.y() - HandleSize / 2, HandleSize, HandleSize);
    // A scale of zero or less counts as 1, which avoids a division by zero before the first
    // layout.
    const double s = FScaleValue > 0 ? FScaleValue : 1;
    const auto whole = [s](double v) { return static_cast<long long>(CropRoundHalfUp(v / s)); };
    FInfo = QStringLiteral("x: %1\ty: %2\r\nw: %3\th: %4")
                .arg(whole(r.left() - FBitmapRect.left()))
                .arg(whole(r.top() - FBitmapRect.top()))
                .arg(whole(r.width()))
                .arg(whole(r.height()));
    update();
}

void TCropFrame::SetActivityRect(const QRectF &AValue)
{
    FActivityRect = AValue;
    UpdateGuideLines();
}

// Shrinks first and moves second: once the rectangle is no larger than the picture, pulling one
// side in cannot push the other out. With a picture from 0 to 100 and a crop from 80 to 230, the
// width drops to 100 and the move gives 0 to 100. SetCropRect rounds last, so beside a fractional
// picture edge the result may reach up to half a pixel over it.
void TCropFrame::HoldInside()
{
    QRectF r = FCropRect;
    const QRectF &b = FBitmapRect;
    if (r.width() > b.width())
        r.setWidth(b.width());
    if (r.height() > b.height())
        r.setHeight(b.height());
    if (r.left() < b.left())
        r.moveLeft(b.left());
    else if (r.right() > b.right())
        r.moveRight(b.right());
    if (r.top() < b.top())
        r.moveTop(b.top());
    else if (r.bottom() > b.bottom())
        r.moveBottom(b.bottom());
    SetCropRect(r);
}

void TCropFrame::SetCropType(TCropType AValue)
{
    FCropType = AValue;
    UpdateGuideLines();
    update();
}

// Rounds the point, then keeps it in the visible part of the picture and moves the guide lines to
// it. Whether the lines show is left to UpdateGuideLines.
void TCropFrame::SetBreakPoint(const QPointF &AValue)
{
    QPointF p(CropRoundHalfUp(AValue.x()), CropRoundHalfUp(AValue.y()));
    const QRectF area = FBitmapRect.intersected(FActivityRect);
    // A picture scrolled out of view gives an empty area at the origin. Clamping to that would
    // throw the point to 0, 0, so it stays where it is.
    if (!area.isEmpty()) {
        p.setX(std::clamp(p.x(), area.left(), area.right()));
        p.setY(std::clamp(p.y(), area.top(), area.bottom()));
    }
    FBreakPoint = p;
    EnsureGuideLines();
    FHoriLine->setGeometry(QRect(qRound(FActivityRect.left()), static_cast<int>(p.y()),
                                 qRound(FActivityRect.width()), 1));
    FVertLine->setGeometry(QRect(static_cast<int>(p.x()), qRound(FActivityRect.top()), 1,
                                 qRound(FActivityRect.height())));
    update();
}

// BmCancel is kept out of the options, since it is a button's answer and no way to cut.
void TCropFrame::SetBreakMode(TBreakMode AValue)
{
    FBreakMode = AValue;
    if (AValue != BmCancel)
        GetAppOption()->ClipImageBreakMode = static_cast<int>(AValue);
    UpdateGuideLines();
}

void TCropFrame::SetIsSuspended(bool AValue)
{
    FIsSuspended = AValue;
    // Suspended, the mouse reaches the canvas below (the hand drag).
    setAttribute(Qt::WA_TransparentForMouseEvents, AValue);
    // mouseReleaseEvent returns early while suspended and could not end the drag, so it ends here.
    if (AValue)
        FDragging = false;
    UpdateGuideLines();
    update();
}

void TCropFrame::EnsureGuideLines()
{
    if (!FHoriLine)
        FHoriLine = new TCropGuideLine(this, true);
    if (!FVertLine)
        FVertLine = new TCropGuideLine(this, false);
}

// Must run after a change of type, mode, suspension or activity area, as the lines depend on all
// four. For cropping, or while suspended, it hides lines that exist but creates none.
void TCropFrame::UpdateGuideLines()
{
    if (FCropType != ctBreak || FIsSuspended) {
        if (FHoriLine)
            FHoriLine->hide();
        if (FVertLine)
            FVertLine->hide();
        return;
    }
    EnsureGuideLines();
    FHoriLine->setGeometry(QRect(qRound(FActivityRect.left()), static_cast<int>(FBreakPoint.y()),
                                 qRound(FActivityRect.width()), 1));
    FVertLine->setGeometry(QRect(static_cast<int>(FBreakPoint.x()), qRound(FActivityRect.top()), 1,
                                 qRound(FActivityRect.height())));
    // The vertical line belongs to BmH and the horizontal one to BmV, matching the pieces Break
    // makes.
    FVertLine->setVisible(FBreakMode == BmVH || FBreakMode == BmH);
    FHoriLine->setVisible(FBreakMode == BmVH || FBreakMode == BmV);
}

// The inside wins over a handle: where a handle overlaps the rectangle the answer is 8, and just
// the part sticking out gives the handle number. QRectF::contains counts the edge as inside.
// mousePressEvent follows the same order, so the cursor shown matches what a press will do.
int TCropFrame::HitIndex(const QPointF &APoint) const
{
    for (int i = 0; i < FHandleRects.size(); ++i)
        if (FHandleRects[i].contains(APoint))
            return FCropRect.contains(APoint) ? 8 : i;
    return FCropRect.contains(APoint) ? 8 : -1;
}

void TCropFrame::mousePressEvent(QMouseEvent *e)
{
    if (FIsSuspended || !isVisible())
        return;
    const QPointF p = e->position();
    if (FCropType == ctBreak) {
        // Only a press over the visible canvas cuts; elsewhere the tool stays.
        if (e->button() == Qt::LeftButton && FActivityRect.contains(p)) {
            // One press both sets the point and cuts. EndBreak passes on the rounded and clamped
            // point, not the raw mouse position.
            SetBreakPoint(p);
            EndBreak(true);
        }
        return;
    }
    if (e->button() != Qt::LeftButton)
        return;
    // Remembers whether the last left press landed inside, which the double click asks about
    // later.
    FPressInside = false;
    // The margin lets the outer halves of the handles be grabbed. A press in it that meets no
    // handle still starts a drag, but with state none and index -1, so DragTo leaves the rectangle
    // in place.
    if (!FCropRect.adjusted(-GrabMargin, -GrabMargin, GrabMargin, GrabMargin).contains(p))
        return;
    FDragging = true;
    FState = TState::none;
    FFocusIndex = -1;
    for (int i = 0; i < FHandleRects.size(); ++i)
        if (FHandleRects[i].contains(p)) {
            FFocusIndex = i;
            // Resizing in DragTo goes by FFocusIndex; of the states, it asks only for Cmove.
            FState = (i % 2 == 0) ? TState::resizeAll : (i == 1 || i == 5) ? TState::resizeH : TState::resizeW;
            break;
        }
    // Comes after the handle search on purpose, because a press inside replaces a handle found
    // above with a move.
    if (FCropRect.contains(p)) {
        FState = TState::Cmove;
        FFocusIndex = 8;
        FStartPoint = p;
        FPressInside = true;
    }
    update();
}

// Works out new edges from the mouse, held to the picture, and lets HoldInside round and limit the
// result. The inner std::max keeps the upper bound of std::clamp from falling below the lower one,
// which the function does not allow.
void TCropFrame::DragTo(const QPointF &APoint, Qt::KeyboardModifiers AModifiers)
{
    QPointF p(std::clamp(APoint.x(), FBitmapRect.left(), std::max(FBitmapRect.left(), FBitmapRect.right())),
              std::clamp(APoint.y(), FBitmapRect.top(), std::max(FBitmapRect.top(), FBitmapRect.bottom())));
    double l = FCropRect.left(), t = FCropRect.top(), r = FCropRect.right(), b = FCropRect.bottom();
    if (FState == TState::Cmove) {
        // Moves add up step by step from the last mouse position. When the rectangle is stopped at
        // an edge and the mouse turns round, it therefore follows at once rather than waiting for
        // the mouse to return.
        const QPointF d = p - FStartPoint;
        l += d.x();
        r += d.x();
        t += d.y();
        b += d.y();
        FStartPoint = p;
    } else if (FFocusIndex >= 0 && FFocusIndex < 8) {
        switch (FFocusIndex) {
        case 0: l = p.x(); t = p.y(); break;
        case 1: t = p.y(); break;
        case 2: r = p.x(); t = p.y(); break;
        case 3: r = p.x(); break;
        case 4: r = p.x(); b = p.y(); break;
        case 5: b = p.y(); break;
        case 6: l = p.x(); b = p.y(); break;
        case 7: l = p.x(); break;
        }
        // The dragged edge has passed the opposite one. With edges 100 and 200, handle 3 pulled to
        // 80 gives 80 to 100, and the index turns to 7 so that the next move sets the left edge.
        // Without the new index the next move would set the wrong edge.
        if (r < l) {
            std::swap(l, r);
            FFocusIndex = CropMirrorAcrossX[FFocusIndex];
        }
        if (b < t) {
            std::swap(t, b);
            FFocusIndex = CropMirrorAcrossY[FFocusIndex];
        }
        // With Shift a corner drag makes a square of the longer side, and the opposite corner
        // stays fixed: 100 by 60 at handle 4 becomes 100 by 100. This follows the mirroring so
        // that the index names the corner now under the mouse. HoldInside may still shift the
        // square, or shorten a side longer than the picture.
        if ((AModifiers & Qt::ShiftModifier) && FFocusIndex % 2 == 0) {
            const double side = std::max(r - l, b - t);
            switch (FFocusIndex) {
            case 0: l = r - side; t = b - side; break;
            case 2: r = l + side; t = b - side; break;
            case 4: r = l + side; b = t + side; break;
            case 6: l = r - side; b = t + side; break;
            }
        }
    }
    FCropRect = QRectF(QPointF(l, t), QPointF(r, b));
    HoldInside();
}

void TCropFrame::mouseMoveEvent(QMouseEvent *e)
{
    if (FIsSuspended)
        return;
    const QPointF p = e->position();
    if (FCropType == ctBreak) {
        // Outside the visible canvas the cut point stays at its last place and the normal cursor
        // returns.
        if (FActivityRect.contains(p)) {
            SetBreakPoint(p);
            setCursor(Qt::CrossCursor);
        } else {
            unsetCursor();
        }
    } else if (!FDragging) {
        const int hit = HitIndex(p);
        if (hit >= 0)
            setCursor(CropHandleCursor(hit));
        else
            unsetCursor();
    } else {
        DragTo(p, e->modifiers());
    }
    // Called after DragTo, because LayerMouseMove takes the new offset from the rectangle just
    // moved.
    if (OnMouseMove)
        OnMouseMove(e);
}

void TCropFrame::mouseReleaseEvent(QMouseEvent *e)
{
    if (FIsSuspended)
        return;
    // Runs for any mouse button, while the lines below end the drag for the left one alone.
    if (OnMouseUp)
        OnMouseUp(e);
    if (e->button() == Qt::LeftButton) {
        FDragging = false;
        FState = TState::none;
        FFocusIndex = -1;
        update();
    }
}

// Qt sends a double click in place of the second press. Unless it confirms the crop it is handled
// as a press, or a quick second grab of a handle would be lost. FPressInside makes sure the first
// press of the pair was inside as well.
void TCropFrame::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (FIsSuspended)
        return;
    if (FCropType == ctCrop && e->button() == Qt::LeftButton && FPressInside && FCropRect.contains(e->position()))
        EndCrop(true);
    else
        mousePressEvent(e);
}

// Space suspends the tool for as long as it is held, and another key ends the suspension. The
// callback comes last, since LayerKeyDown may stop the whole run on Escape.
void TCropFrame::keyPressEvent(QKeyEvent *e)
{
    const int key = e->key();
    if (key == Qt::Key_Space) {
        SetIsSuspended(true);
    } else {
        if (FIsSuspended)
            SetIsSuspended(false);
        if (FCropType == ctCrop) {
            // Steps are layer pixels, so at a zoom of 2 one arrow press moves the crop by half a
            // unit of the component.
            const double step = (e->modifiers() & Qt::ShiftModifier) ? 10 : 1;
            QRectF r = FCropRect;
            switch (key) {
            case Qt::Key_Left: r.translate(-step, 0); break;
            case Qt::Key_Right: r.translate(step, 0); break;
            case Qt::Key_Up: r.translate(0, -step); break;
            case Qt::Key_Down: r.translate(0, step); break;
            default: break;
            }
            FCropRect = r;
            HoldInside();
        }
    }
    e->accept();
    if (OnKeyDown)
        OnKeyDown(e);
}

void TCropFrame::keyReleaseEvent(QKeyEvent *e)
{
    e->accept();
    // A held key sends repeated release events. Without this test the first of them would end the
    // suspension while Space is still down.
    if (e->isAutoRepeat())
        return;
    if (FIsSuspended)
        SetIsSuspended(false);
    // The keypad modifier is not in the mask, so Enter on the number pad counts as plain.
    const bool plain = (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier |
                                          Qt::MetaModifier)) == 0;
    if (OnKeyUp)
        OnKeyUp(e);
    // The callback may have ended the run and hidden the layer. The manager stops on the press of
    // Escape already, so a release that still arrives must not end the run a second time.
    if (!isVisible() || !plain)
        return;
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (FCropType == ctCrop)
            EndCrop(true);
        else
            EndBreak(true);
    } else if (e->key() == Qt::Key_Escape) {
        if (FCropType == ctCrop)
            EndCrop(false);
        else
            EndBreak(false);
    }
}

// Only reports the rectangle, in layer coordinates; hiding the layer is up to the receiver.
void TCropFrame::EndCrop(bool ASubmit)
{
    if (OnEndCrop)
        OnEndCrop(FCropRect, ASubmit);
}

void TCropFrame::EndBreak(bool ASubmit)
{
    if (OnEndBreak)
        OnEndBreak(FBreakPoint, FBreakMode, ASubmit);
}

void TCropFrame::wheelEvent(QWheelEvent *e)
{
    // Accepted even without a handler, so the wheel does not travel on to the parent window. The
    // manager scrolls the page itself.
    e->accept();
    if (OnMouseWheel)
        OnMouseWheel(e);
}

void TCropFrame::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    if (OnResizeChange)
        OnResizeChange();
}

void TCropFrame::leaveEvent(QEvent *e)
{
    unsetCursor();
    QWidget::leaveEvent(e);
}

// Drops the picture given by Layout, so the layer does not keep its pixels alive between runs, and
// ends a drag whose release may not arrive any more.
void TCropFrame::hideEvent(QHideEvent *e)
{
    FBitmap = QImage();
    FDragging = false;
    QWidget::hideEvent(e);
}

void TCropFrame::paintEvent(QPaintEvent *)
{
    // Slicing needs no painting here, as the guide lines are child widgets that draw themselves.
    if (FIsSuspended || FCropType != ctCrop)
        return;
    QPainter p(this);
    PaintCrop(p);
}

void TCropFrame::PaintCrop(QPainter &APainter)
{
    // Half a pixel inwards puts the one pixel pen right on the pixel grid. The dark dashes drawn
    // over a light line keep the frame visible on light and dark pictures alike.
    const QRectF r = FCropRect.adjusted(0.5, 0.5, -0.5, -0.5);
    APainter.setBrush(Qt::NoBrush);
    APainter.setPen(QPen(QColor::fromRgba(0xAAFFFFFF), 1));
    APainter.drawRect(r);
    APainter.setPen(QPen(QColor::fromRgba(0xAA000000), 1, Qt::DashLine));
    APainter.drawRect(r);
    for (const QRectF &h : FHandleRects) {
        // The square drawn is 2.5 pixels smaller on each side than the area that can be grabbed.
        const QRectF s = h.adjusted(2.5, 2.5, -2.5, -2.5);
        APainter.fillRect(s, QColor::fromRgba(0x88FFFFFF));
        APainter.setPen(QPen(QColor::fromRgba(0xAA000000), 1));
        APainter.drawRect(s);
    }
    if (!FDragging)
        return;
    // The box is 90 by 40 in the lower right corner of the crop. When the crop is too narrow or
    // too low for it, it moves outside: with the right edge at 300 and a width of 80 it goes from
    // 200 to 305.
    QRectF box(QPointF(FCropRect.right() - 100, FCropRect.bottom() - 50),
               QPointF(FCropRect.right() - 10, FCropRect.bottom() - 10));
    if (FCropRect.width() < 110)
        box.moveLeft(FCropRect.right() + 5);
    if (FCropRect.height() < 60)
        box.moveTop(FCropRect.bottom() + 5);
    APainter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(box, 6, 6);
    APainter.fillPath(path, QColor::fromRgba(0x66000000));
    APainter.setPen(QPen(QColor::fromRgba(0x44FFFFFF), 1));
    APainter.drawPath(path);
    APainter.setPen(Qt::white);
    QFont f = APainter.font();
    f.setPixelSize(11);
    APainter.setFont(f);
    QString text = FInfo;
    // Changes a copy for drawing, so FInfo keeps its tabs and line ends.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\t'), QStringLiteral("  "));
    APainter.drawText(box, Qt::AlignCenter | Qt::TextDontClip, text);
}

// ---------------------------------------------------------------- toolbars

TCropToolbarBase::TCropToolbarBase(QWidget *AParent) : QWidget(AParent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(5, 4, 5, 4);
    l->setSpacing(2);
}

// Builds a button from an optional glyph and an optional caption, leaving out an empty one. The
// labels let the mouse through so that the click reaches the button, and the object name Caption
// is how ApplyLanguageTexts finds the text again.
TVXSpeedButton *TCropToolbarBase::AddButton(const QString &AName, const QString &ATagString, const QString &ACaption,
                                            const QImage &AGlyph)
{
    auto *b = new TVXSpeedButton(this);
    b->setObjectName(AName);
    b->setProperty("TagString", ATagString);
    b->SetHoverAlpha(0.15);
    b->SetBorderVisible(false);
    auto *bl = new QHBoxLayout(b);
    bl->setContentsMargins(6, 2, 6, 2);
    bl->setSpacing(4);
    if (!AGlyph.isNull()) {
        auto *g = new QLabel(b);
        g->setObjectName(QStringLiteral("Glyph"));
        g->setPixmap(QPixmap::fromImage(AGlyph.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        g->setAttribute(Qt::WA_TransparentForMouseEvents);
        bl->addWidget(g);
    }
    if (!ACaption.isEmpty()) {
        auto *t = new QLabel(ACaption, b);
        t->setObjectName(QStringLiteral("Caption"));
        t->setAttribute(Qt::WA_TransparentForMouseEvents);
        bl->addWidget(t);
    }
    // Measured after both labels are in the layout, with 26 by 26 as the least size.
    b->setFixedSize(bl->sizeHint().expandedTo(QSize(26, 26)));
    b->setToolTip(ACaption);
    static_cast<QHBoxLayout *>(layout())->addWidget(b);
    FButtons << b;
    return b;
}

// Call after the last AddButton, because it freezes the bar at the size its buttons need at that
// moment.
void TCropToolbarBase::FinishLayout()
{
    adjustSize();
    setFixedSize(sizeHint());
}

void TCropToolbarBase::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(r, 3, 3);
    // The fill is see-through and the border is not, hence the change of opacity between them.
    p.setOpacity(0.6);
    p.fillPath(path, QColor::fromRgba(0xFFC7C7C7));
    p.setOpacity(1);
    p.setPen(QPen(Qt::black, 1));
    p.drawPath(path);
}

TFrmCropToolbar::TFrmCropToolbar(QWidget *AParent) : TCropToolbarBase(AParent)
{
    setObjectName(QStringLiteral("FrmCropToolbar"));
    Btn_Crop = AddButton(QStringLiteral("Btn_Crop"), QStringLiteral("TFrmCropToolbar__Btn_Crop"), MessageStrs[msgCrop]);
    Btn_Clone =
        AddButton(QStringLiteral("Btn_Clone"), QStringLiteral("TFrmCropToolbar__Btn_Clone"), MessageStrs[msgClone]);
    Btn_Copy = AddButton(QStringLiteral("Btn_Copy"), QStringLiteral("TFrmCropToolbar__Btn_Copy"), MessageStrs[msgCopy]);
    Btn_Cancel =
        AddButton(QStringLiteral("Btn_Cancel"), QStringLiteral("TFrmCropToolbar__Btn_Cancel"), MessageStrs[msgCancel]);
    for (TVXSpeedButton *b : FButtons)
        connect(b, &QAbstractButton::clicked, this, [this, b] { ButtonClick(b); });
    FinishLayout();
}

// EnsureLayer calls this at the start of a run, so a language changed since the last run shows up
// although the bar is reused.
void TFrmCropToolbar::ApplyLanguageTexts()
{
    const std::pair<TVXSpeedButton *, int> texts[] = {
        {Btn_Crop, msgCrop}, {Btn_Clone, msgClone}, {Btn_Copy, msgCopy}, {Btn_Cancel, msgCancel}};
    for (const auto &[b, msg] : texts)
        if (auto *t = b->findChild<QLabel *>(QStringLiteral("Caption")))
            t->setText(MessageStrs[msg]);
}

void TFrmCropToolbar::ButtonClick(TVXSpeedButton *AButton)
{
    AButton->update();
    // A button that matches none of the others counts as cancel.
    TCropMode mode = cmCancel;
    if (AButton == Btn_Crop)
        mode = cmCrop;
    else if (AButton == Btn_Clone)
        mode = cmClone;
    else if (AButton == Btn_Copy)
        mode = cmCopy;
    if (OnChangeCropMode)
        OnChangeCropMode(mode);
}

TFrmBreakToolBar::TFrmBreakToolBar(QWidget *AParent) : TCropToolbarBase(AParent)
{
    setObjectName(QStringLiteral("FrmBreakToolBar"));
    Btn_HV = AddButton(QStringLiteral("Btn_HV"), QStringLiteral("TFrmBreakToolBar__Btn_HV"), QString(),
                       BreakModeGlyph(BmVH));
    Btn_H = AddButton(QStringLiteral("Btn_H"), QStringLiteral("TFrmBreakToolBar__Btn_H"), QString(),
                      BreakModeGlyph(BmH));
    Btn_V = AddButton(QStringLiteral("Btn_V"), QStringLiteral("TFrmBreakToolBar__Btn_V"), QString(),
                      BreakModeGlyph(BmV));
    Btn_Cancel = AddButton(QStringLiteral("Btn_Cancel"), QStringLiteral("TFrmBreakToolBar__Btn_Cancel"),
                           MessageStrs[msgCancel]);
    // Relies on the object name AddButton gives its caption label.
    Txt_Cancel = Btn_Cancel->findChild<QLabel *>(QStringLiteral("Caption"));
    // Cancel is left out, as it is an action and not a mode that can stay chosen.
    for (TVXSpeedButton *b : {Btn_HV, Btn_H, Btn_V}) {
        b->SetCanChecked(true);
        b->SetCheckedBorderVisible(true);
    }
    for (TVXSpeedButton *b : FButtons)
        connect(b, &QAbstractButton::clicked, this, [this, b] { ButtonClick(b); });
    const int stored = GetAppOption()->ClipImageBreakMode;
    SetBreakMode(stored == 1 ? BmV : stored == 2 ? BmH : BmVH);
    FinishLayout();
}

void TFrmBreakToolBar::ApplyLanguageTexts()
{
    if (Txt_Cancel)
        Txt_Cancel->setText(MessageStrs[msgCancel]);
}

// Checks one button and clears the other two. It does not run OnChangeBreakMode, so DoStart can
// set the bar without being called back.
void TFrmBreakToolBar::SetBreakMode(TBreakMode AValue)
{
    FBreakMode = AValue;
    Btn_HV->SetIsChecked(AValue == BmVH);
    Btn_H->SetIsChecked(AValue == BmH);
    Btn_V->SetIsChecked(AValue == BmV);
}

void TFrmBreakToolBar::ButtonClick(TVXSpeedButton *AButton)
{
    AButton->update();
    TBreakMode mode = BmCancel;
    if (AButton == Btn_HV)
        mode = BmVH;
    else if (AButton == Btn_H)
        mode = BmH;
    else if (AButton == Btn_V)
        mode = BmV;
    // Setting the mode again after the click keeps its button checked, even when it was the chosen
    // one before. Cancel leaves the shown mode alone.
    if (mode != BmCancel)
        SetBreakMode(mode);
    if (OnChangeBreakMode)
        OnChangeBreakMode(mode);
}

// ---------------------------------------------------------------- TImageCropManager

namespace {
QPointer<TImageCropManager> &CropManagerInstance()
{
    static QPointer<TImageCropManager> instance;
    return instance;
}
} // namespace

// Creates the manager on first use. One made without a main form is given the first form passed
// later, which then owns it.
TImageCropManager *TImageCropManager::I(QWidget *AMainForm)
{
    QPointer<TImageCropManager> &instance = CropManagerInstance();
    if (!instance)
        instance = new TImageCropManager(AMainForm);
    else if (AMainForm && !instance->parent())
        instance->setParent(AMainForm);
    return instance;
}

TImageCropManager *TImageCropManager::Existing() { return CropManagerInstance(); }

TImageCropManager::TImageCropManager(QObject *AOwner) : QObject(AOwner) {}

// The layer is a child of the window, not of the manager, and its callbacks hold a pointer to the
// manager. It has to go here, taking the two bars, its children, along.
TImageCropManager::~TImageCropManager()
{
    if (FCropLayer && FCropLayer->parent() != this)
        delete FCropLayer.data();
}

TBrimComponent *TImageCropManager::Master() const { return FMaster.data(); }

// Looked up from the component at each call, so it is null as soon as FMaster is cleared. Code
// that clears FMaster must fetch the worker first.
TBrimPageWorker *TImageCropManager::PageWorker() const
{
    return FMaster ? dynamic_cast<TBrimPageWorker *>(FMaster->PageLayer()) : nullptr;
}

QGraphicsView *TImageCropManager::CanvasView() const
{
    TBrimPageWorker *worker = PageWorker();
    QGraphicsScene *scene = worker ? worker->scene() : nullptr;
    return scene && !scene->views().isEmpty() ? scene->views().first() : nullptr;
}

// Makes the layer and its bars once and reuses them. For a component in another window the layer
// is moved there, and its own parent events move the resize filter along.
void TImageCropManager::EnsureLayer(QWidget *AWindow)
{
    if (!FCropLayer) {
        auto *layer = new TCropFrame(AWindow);
        FCropLayer = layer;
        FCropBar = new TFrmCropToolbar(layer);
        FBreakBar = new TFrmBreakToolBar(layer);
        FCropBar->hide();
        FBreakBar->hide();
        layer->OnKeyDown = [this](QKeyEvent *e) { LayerKeyDown(e); };
        layer->OnKeyUp = [this](QKeyEvent *e) { LayerKeyUp(e); };
        layer->OnMouseWheel = [this](QWheelEvent *e) { LayerMouseWheel(e); };
        layer->OnMouseMove = [this](QMouseEvent *e) { LayerMouseMove(e); };
        layer->OnMouseUp = [this](QMouseEvent *e) { LayerMouseUp(e); };
        layer->OnResizeChange = [this] {
            // A new window size lays out from the beginning, with the crop back at the top left of
            // the picture. The test also skips the resize that DoStart itself causes, as FIsRuning
            // is still false then.
            if (FIsRuning)
                Layout(true);
        };
        layer->OnEndCrop = [this](const QRectF &ARect, bool ASubmit) { LayerEndCrop(ARect, ASubmit); };
        layer->OnEndBreak = [this](const QPointF &APoint, TBreakMode AMode, bool ASubmit) {
            LayerEndBreak(APoint, AMode, ASubmit);
        };
        FCropBar->OnChangeCropMode = [this](TCropMode AMode) { CropModeChanged(AMode); };
        FBreakBar->OnChangeBreakMode = [this](TBreakMode AMode) { BreakModeChanged(AMode); };
    } else if (FCropLayer->parentWidget() != AWindow) {
        FCropLayer->setParent(AWindow);
        FCropLayer->hide();
    }
    FCropBar->ApplyLanguageTexts();
    FBreakBar->ApplyLanguageTexts();
}

// A null component fails the first cast, so the second test does not touch it. A component that
// cannot be cropped ends a running tool too.
void TImageCropManager::StartCrop(TBrimComponent *ACom)
{
    if (!dynamic_cast<IImageCropCom *>(ACom) || !dynamic_cast<TBrimPageWorker *>(ACom->PageLayer())) {
        Stop();
        return;
    }
    // Must come before FMaster is set, since Stop clears it.
    if (FIsRuning)
        Stop();
    FMaster = ACom;
    DoStart(ACom, ctCrop);
}

// Follows the same order as StartCrop: check, stop the old run, then take the component.
void TImageCropManager::StartBreak(TBrimComponent *ACom)
{
    if (!dynamic_cast<IImageCropCom *>(ACom) || !dynamic_cast<TBrimPageWorker *>(ACom->PageLayer())) {
        Stop();
        return;
    }
    if (FIsRuning)
        Stop();
    FMaster = ACom;
    DoStart(ACom, ctBreak);
}

// Shows the layer first and lays it out second. Layout moves visible bars only, and Qt counts a
// child as visible only once its parent is shown. An exception on the way is logged and undone by
// Stop, which leaves out OnFinish if the run had not begun.
void TImageCropManager::DoStart(TBrimComponent *ACom, TCropType AType)
{
    TLogger::GetInstance(&staticMetaObject)->Trace(QStringLiteral("DoStart") + CropTypeName(AType));
    FOffset = QPointF(0, 0);
    try {
        QGraphicsView *view = CanvasView();
        if (!view)
            RaiseError(QStringLiteral("The picture is not on a shown page."));
        EnsureLayer(view->window());
        TCropFrame *layer = FCropLayer;
        FCropBar->setVisible(AType == ctCrop);
        FBreakBar->setVisible(AType == ctBreak);
        if (AType == ctBreak) {
            // Layer and bar keep the mode separately, so both are set.
            layer->SetBreakMode(BmVH);
            FBreakBar->SetBreakMode(BmVH);
        }
        layer->setGeometry(layer->parentWidget()->rect());
        layer->SetCropType(AType);
        layer->show();
        layer->raise();
        layer->setFocus(Qt::OtherFocusReason);
        FIsRuning = true;
        // The selection is cleared for the run; SelectMaster brings it back when the user cancels
        // with Escape.
        if (TBrimGroup *parent = ACom->ParentGroup())
            parent->SelNone(true);
        Layout(true);
        layer->SetIsSuspended(false);
    } catch (const std::exception &e) {
        TLogger::GetInstance(&staticMetaObject)->Error(QStringLiteral("DoStart error ") + QString::fromUtf8(e.what()));
        Stop();
    }
}

// May be called when nothing runs; OnFinish is then not called. The flags and the worker are read
// first because the lines below reset what they come from. OnFinish comes last, when the state is
// already clear, so it finds no run in progress.
void TImageCropManager::Stop()
{
    const bool wasRunning = FIsRuning;
    const bool wasSuspended = FCropLayer && FCropLayer->IsSuspended();
    TBrimPageWorker *worker = PageWorker();
    if (FCropLayer) {
        FCropLayer->unsetCursor();
        FCropLayer->hide();
        FCropLayer->SetIsSuspended(false);
    }
    // Space may still be down. The hidden layer may not get its release, so the hand drag is ended
    // here.
    if (wasSuspended && worker && worker->IsDragging())
        worker->SetIsDragging(false);
    FMaster = nullptr;
    FIsRuning = false;
    if (wasRunning && OnFinish)
        OnFinish();
}

// Goes from scene to viewport, up to the window and down to the layer, because mapTo and mapFrom
// need a common ancestor. Without a view or layer the point comes back unchanged.
QPointF TImageCropManager::SceneToLayer(const QPointF &APoint) const
{
    QGraphicsView *view = CanvasView();
    if (!view || !FCropLayer)
        return APoint;
    const QPointF inViewport = view->viewportTransform().map(APoint);
    QWidget *window = FCropLayer->parentWidget();
    const QPointF inWindow = view->viewport()->mapTo(window, inViewport);
    return FCropLayer->mapFrom(window, inWindow);
}

// The steps of SceneToLayer in reverse order; both must change together.
QPointF TImageCropManager::LayerToScene(const QPointF &APoint) const
{
    QGraphicsView *view = CanvasView();
    if (!view || !FCropLayer)
        return APoint;
    QWidget *window = FCropLayer->parentWidget();
    const QPointF inWindow = FCropLayer->mapTo(window, APoint);
    const QPointF inViewport = view->viewport()->mapFrom(window, inWindow);
    return view->viewportTransform().inverted().map(inViewport);
}

QPointF TImageCropManager::LayerToCom(const QPointF &APoint) const
{
    return FMaster ? FMaster->mapFromScene(LayerToScene(APoint)) : APoint;
}

QPointF TImageCropManager::ComToLayer(const QPointF &APoint) const
{
    return FMaster ? SceneToLayer(FMaster->mapToScene(APoint)) : APoint;
}

// Places everything after a start, resize or scroll. With AFirst the crop starts anew from the
// stored size; without it the crop keeps its spot on the picture. The rectangles and the scale are
// set before SetCropRect, which needs them.
void TImageCropManager::Layout(bool AFirst)
{
    TBrimPageWorker *worker = PageWorker();
    TCropFrame *layer = FCropLayer;
    if (!worker || !layer || !FMaster)
        return;
    const QRectF area = worker->ScrollAreaAbsoluteClientRect();
    layer->SetActivityRect(QRectF(SceneToLayer(area.topLeft()), SceneToLayer(area.bottomRight())).normalized());
    const QRectF local = FMaster->LocalRect();
    // One layer pixel is taken off each side, so the crop stays just within the component's edge.
    const QRectF picture =
        QRectF(ComToLayer(local.topLeft()), ComToLayer(local.bottomRight())).normalized().adjusted(1, 1, -1, -1);
    layer->SetBitmapRect(picture);
    // Read before the new scale is set, as the ratio below needs the old one.
    const float previous = layer->ScaleValue();
    const float zoom = worker->ScaleValue() > 0 ? worker->ScaleValue() : 1.0f;
    layer->SetScaleValue(zoom);
    const QRectF ar = layer->ActivityRect();
    for (QWidget *bar : {static_cast<QWidget *>(FCropBar.data()), static_cast<QWidget *>(FBreakBar.data())})
        if (bar && bar->isVisible())
            bar->move(qRound(ar.right() - bar->width() - 10), qRound(ar.top() + 10));
    if (layer->CropType() == ctCrop) {
        if (AFirst) {
            if (auto *img = dynamic_cast<IImageCropCom *>(FMaster.data()))
                if (const QImage *bmp = img->CropSourceBitmap())
                    layer->SetBitmap(*bmp);
            // The stored size is meant for a zoom of 1 and is at least 1 by 1 here. Stored 200 by
            // 100 at zoom 1.5 gives 300 by 150, and a picture 250 wide on the layer limits that to
            // 250 by 150.
            const QSize stored = GetAppOption()->CropSize;
            const QSizeF size(std::min<double>(picture.width(), std::max(1, stored.width()) * zoom),
                              std::min<double>(picture.height(), std::max(1, stored.height()) * zoom));
            layer->SetCropRect(QRectF(picture.topLeft(), size));
        } else {
            // The size follows the zoom: from 1 to 2, a crop of 80 by 60 becomes 160 by 120.
            // FOffset is in component coordinates, so mapping it again finds the same picture spot
            // after scrolling.
            const float ratio = previous > 0 ? zoom / previous : 1.0f;
            const QRectF old = layer->CropRect();
            layer->SetCropRect(QRectF(ComToLayer(FOffset), old.size() * ratio));
        }
        // The offset is taken after holding, since the rectangle may have been moved.
        layer->HoldInside();
        UpdateOffset();
    } else {
        // Setting the same point again clamps it to the area now visible and places the lines
        // anew.
        layer->SetBreakPoint(layer->BreakPoint());
    }
}

void TImageCropManager::UpdateOffset()
{
    if (FCropLayer && FMaster)
        FOffset = LayerToCom(FCropLayer->CropRect().topLeft());
}

// Needs FMaster, so it has to be called before Stop.
void TImageCropManager::SelectMaster()
{
    if (!FMaster)
        return;
    if (TBrimGroup *group = FMaster->ParentGroup()) {
        group->SelOneItem(FMaster);
        if (TBrimPageWorker *worker = PageWorker())
            worker->UpdateSelection(true);
    }
}

void TImageCropManager::LayerKeyDown(QKeyEvent *AEvent)
{
    if (AEvent->key() == Qt::Key_Escape) {
        SelectMaster();
        // Escape ends the run on the press, before the layer would handle the release.
        Stop();
    } else if (AEvent->key() == Qt::Key_Space && !AEvent->isAutoRepeat()) {
        if (TBrimPageWorker *worker = PageWorker())
            worker->SetIsDragging(true);
    }
}

void TImageCropManager::LayerKeyUp(QKeyEvent *AEvent)
{
    if (AEvent->key() == Qt::Key_Space)
        if (TBrimPageWorker *worker = PageWorker(); worker && worker->IsDragging())
            worker->SetIsDragging(false);
}

// Scrolls the page in place of the covered canvas and then lays out again, so the crop moves along
// with the picture. With Ctrl held the wheel does nothing here.
void TImageCropManager::LayerMouseWheel(QWheelEvent *AEvent)
{
    if (AEvent->modifiers() & Qt::ControlModifier)
        return;
    TBrimPageWorker *worker = PageWorker();
    if (!worker || !worker->ScrollArea())
        return;
    bool handled = false;
    worker->ScrollArea()->ScrollAreaControl()->MouseWheel(
        TControlScene::ShiftStateOf(AEvent->modifiers(), AEvent->buttons()), AEvent->angleDelta().y(), handled);
    Layout(false);
}

void TImageCropManager::LayerMouseMove(QMouseEvent *AEvent)
{
    if (FCropLayer && FCropLayer->CropType() == ctCrop && (AEvent->buttons() & Qt::LeftButton))
        UpdateOffset();
}

// The reverse of the sizing in Layout: 300 layer pixels at zoom 1.5 are stored as 200.
void TImageCropManager::LayerMouseUp(QMouseEvent *)
{
    if (!FCropLayer || FCropLayer->CropType() != ctCrop || !FIsRuning)
        return;
    // The size in picture pixels at 100 %: the next crop starts with it.
    const float zoom = FCropLayer->ScaleValue() > 0 ? FCropLayer->ScaleValue() : 1.0f;
    const QRectF r = FCropLayer->CropRect();
    GetAppOption()->CropSize = QSize(static_cast<int>(CropRoundHalfUp(r.width() / zoom)),
                                     static_cast<int>(CropRoundHalfUp(r.height() / zoom)));
}

// The selection is restored before Stop forgets the component. Exceptions are caught because this
// runs inside a Qt event handler, which they must not leave.
void TImageCropManager::LayerEndCrop(const QRectF &ARect, bool ASubmit)
{
    try {
        if (ASubmit)
            CutOut(cmCrop, ARect);
        else
            SelectMaster();
    } catch (const std::exception &e) {
        TLogger::GetInstance(&staticMetaObject)->Error(QStringLiteral("OnEndCrop error ") + QString::fromUtf8(e.what()));
    }
    Stop();
}

// Works like LayerEndCrop, except that a successful Break has already cleared FMaster, since the
// picture no longer exists.
void TImageCropManager::LayerEndBreak(const QPointF &APoint, TBreakMode AMode, bool ASubmit)
{
    try {
        if (ASubmit)
            Break(APoint, AMode);
        else
            SelectMaster();
    } catch (const std::exception &e) {
        TLogger::GetInstance(&staticMetaObject)->Error(QStringLiteral("OnEndBreak error ") + QString::fromUtf8(e.what()));
    }
    Stop();
}

// The result of CutOut is not looked at: the tool also ends when there was nothing to cut.
void TImageCropManager::CropModeChanged(TCropMode AMode)
{
    try {
        // Cancel only ends the tool: the picture stays unselected.
        if (AMode != cmCancel && FCropLayer)
            CutOut(AMode, FCropLayer->CropRect());
    } catch (const std::exception &e) {
        TLogger::GetInstance(&staticMetaObject)
            ->Error(QStringLiteral("OnCropModeChanged error ") + QString::fromUtf8(e.what()));
    }
    Stop();
}

void TImageCropManager::BreakModeChanged(TBreakMode AMode)
{
    if (AMode == BmCancel) {
        Stop();
        return;
    }
    if (FCropLayer) {
        FCropLayer->SetBreakMode(AMode);
        // Brings the keys back to the layer after a click on the bar, so that Enter and Escape
        // work.
        FCropLayer->setFocus(Qt::OtherFocusReason);
    }
}

// Gives the picture with its flips applied, so a spot in the component matches the same spot in
// the image. A cut must be flipped back before it is stored: in a picture 100 wide and flipped
// sideways, the seen columns 0 to 29 are the stored 70 to 99. The result is null when there is no
// usable source.
QImage TImageCropManager::MirroredPicture() const
{
    auto *img = dynamic_cast<IImageCropCom *>(FMaster.data());
    const QImage *source = img ? img->CropSourceBitmap() : nullptr;
    if (!source || source->isNull() || source->width() <= 0 || source->height() <= 0)
        return QImage();
    return source->convertToFormat(QImage::Format_ARGB32).mirrored(img->CropFlipHorizontal(),
                                                                   img->CropFlipVertical());
}

// Cuts the part under the layer rectangle and crops the component itself, adds a clone, or copies
// to the clipboard. Everything that can rule the cut out is tested before the first change, and
// then it returns false.
bool TImageCropManager::CutOut(TCropMode AMode, const QRectF &ALayerRect)
{
    TBrimComponent *com = FMaster;
    auto *img = dynamic_cast<IImageCropCom *>(com);
    TBrimPageWorker *worker = PageWorker();
    if (!com || !img || !worker || AMode == cmCancel)
        return false;
    TBrimGroup *group = com->ParentGroup();
    // The old values are kept now because the undo command needs them after the component has
    // changed.
    const QString oldURL = com->GetComponentPropValue(QStringLiteral("URL")).toString();
    const float x = com->X(), y = com->Y(), w = com->Width(), h = com->Height();
    const float zoom = worker->ScaleValue();
    if (!group || w <= 0 || h <= 0 || zoom <= 0)
        return false;
    // The rectangle in the component, in whole pixels and inside it.
    QRectF r(LayerToCom(ALayerRect.topLeft()), ALayerRect.size() / zoom);
    const QRectF local = com->LocalRect();
    if (!r.intersects(local))
        return false;
    // Cut to the component first and rounded second, so a rectangle partly outside is reduced to
    // the part that covers the picture.
    r = CropRoundRect(r.intersected(local));
    if (r.width() < 1 || r.height() < 1)
        return false;
    const QImage picture = MirroredPicture();
    if (picture.isNull())
        return false;
    // Picture pixels per unit of the component. A component 200 wide with a picture 400 wide gives
    // 2, so edges 10 and 60 become pixels 20 to 119, which is 100 columns. The -1 is needed
    // because a QRect made from two points includes its last pixel.
    const double sx = picture.width() / double(w), sy = picture.height() / double(h);
    const QRect part(QPoint(qRound(r.left() * sx), qRound(r.top() * sy)),
                     QPoint(qRound(r.right() * sx) - 1, qRound(r.bottom() * sy) - 1));
    // Less than one picture pixel: nothing to cut.
    if (part.width() < 1 || part.height() < 1)
        return false;
    // Flipped back to the stored orientation, as the component applies its flips again.
    const QImage cut = picture.copy(part).mirrored(img->CropFlipHorizontal(), img->CropFlipVertical());
    if (cut.isNull())
        return false;

    if (AMode == cmCrop) {
        // The picture file is written first: when that fails nothing changed.
        img->CropSetBitmap(cut, QStringLiteral(".png"));
        const QString newURL = com->GetComponentPropValue(QStringLiteral("URL")).toString();
        // The position moves by the part cut off, so what remains stays in place on the page: X
        // 100 with a left edge of 20 becomes 120.
        com->SetPosition(QPointF(x + r.left(), y + r.top()));
        com->SetSize(static_cast<float>(r.width()), static_cast<float>(r.height()));
        com->SyncWholeComponentAreas();
        com->Repaint();
        group->SelOneItem(com);
        // One command carries all five properties, so a single undo restores the picture file,
        // position and size together. The new values are read from the component and are therefore
        // those it really took.
        auto cmd = std::make_unique<TPropertyCmd>();
        cmd->AddPropValue(com, QStringLiteral("URL"), oldURL, newURL);
        cmd->AddPropValue(com, QStringLiteral("X"), x, com->X());
        cmd->AddPropValue(com, QStringLiteral("Y"), y, com->Y());
        cmd->AddPropValue(com, QStringLiteral("Width"), w, com->Width());
        cmd->AddPropValue(com, QStringLiteral("Height"), h, com->Height());
        if (TUndoManager *undo = worker->UndoManager())
            undo->AddCommand(std::move(cmd));
        worker->NotifyPropertiesChange(com, {QStringLiteral("URL"), QStringLiteral("X"), QStringLiteral("Y"),
                                             QStringLiteral("Width"), QStringLiteral("Height")},
                                       true);
        worker->MarkCurrentPageChanged();
        worker->UpdateSelection(true);
        return true;
    }

    TBrimPage *page = worker->CurrentPage();
    // Remembered for the copy and the failure path, which both remove the new component and must
    // not leave the page marked as changed.
    const bool wasModified = page && page->IsModified();
    TBrimGroup *active = worker->ActiveGroup() ? worker->ActiveGroup() : group;
    TBrimComponent *made = active->CreateNewCom(com->TypeID(), QPointF(x + r.left(), y + r.top()), false, QString());
    // The new component has to accept a bitmap as well; one that does not is removed again.
    auto *madeImg = dynamic_cast<IImageCropCom *>(made);
    if (!made || !madeImg) {
        if (made)
            active->DeleteCom2(made, false, false, false);
        return false;
    }
    try {
        img->CropCopyLookTo(made);
        made->SetSize(static_cast<float>(r.width()), static_cast<float>(r.height()));
        made->SetPosition(QPointF(x + r.left(), y + r.top()));
        madeImg->CropSetBitmap(cut, QStringLiteral(".png"));
        made->SyncWholeComponentAreas();
    } catch (...) {
        // The page stays as it was.
        active->SelNone(true);
        active->DeleteCom2(made, false, false, false);
        if (page)
            page->SetIsModified(wasModified);
        // Passed on to CropModeChanged, which logs it and ends the tool.
        throw;
    }
    // Selected before the copy, since CopyComToClipboard is not told which component to take.
    active->SelOneItem(made);
    if (AMode == cmClone) {
        auto cmd = std::make_unique<TAddCmd>();
        // The XML is taken when size, position and picture are in place, so the command records
        // the finished component.
        cmd->AddComponent(made, GetComXmlText(made));
        if (TUndoManager *undo = worker->UndoManager())
            undo->AddCommand(std::move(cmd));
        worker->MarkCurrentPageChanged();
        worker->UpdateSelection(true);
        return true;
    }
    // Copy: on the clipboard only; the page goes back to how it was.
    worker->CopyComToClipboard();
    active->SelNone(true);
    active->DeleteCom2(made, false, false, false);
    if (page)
        page->SetIsModified(wasModified);
    return true;
}

// Replaces the picture with two or four components cut at the point. It settles the mode, plans
// the pieces, creates them, and deletes the original only when they all exist. When no cut is
// possible it returns false with the picture selected again.
bool TImageCropManager::Break(const QPointF &ALayerPoint, TBreakMode AMode)
{
    TBrimComponent *com = FMaster;
    auto *img = dynamic_cast<IImageCropCom *>(com);
    TBrimPageWorker *worker = PageWorker();
    if (!com || !img || !worker || AMode == BmCancel)
        return false;
    TBrimGroup *group = com->ParentGroup();
    if (!group)
        return false;
    const QImage picture = MirroredPicture();
    if (picture.isNull())
        RaiseError(QStringLiteral("TImageCropManager.DoBreak~~~DoCloneSourceBitmap fail."));
    // The picture's own XML is the template for the pieces, so they start with its settings.
    const QString sheet = group->GetComXmlDataSheet(com);
    group->SelNone(true);
    const QPointF p = LayerToCom(ALayerPoint);
    const double x = CropRoundHalfUp(p.x()), y = CropRoundHalfUp(p.y());
    const double w = com->Width(), h = com->Height();
    // Used for the exits after SelNone, to give the selection back.
    const auto keep = [this] {
        SelectMaster();
        return false;
    };
    if (w <= 0 || h <= 0 || sheet.isEmpty())
        return keep();
    TBreakMode mode = AMode;
    const bool insideX = x > 0 && x < w, insideY = y > 0 && y < h;
    // A point on or next to an edge leaves no room for a piece there, so a cut both ways falls
    // back to the one still possible. In a component of 200 by 100, the point 0, 40 turns BmVH
    // into BmV, and 100, 0 turns it into BmH; a corner cancels.
    if (x < 1 || y < 1 || x > w - 1 || y > h - 1) {
        if (mode == BmVH)
            mode = insideX ? BmH : insideY ? BmV : BmCancel;
        else if (mode == BmH && !insideX)
            mode = BmCancel;
        else if (mode == BmV && !insideY)
            mode = BmCancel;
        if (mode == BmCancel)
            return keep();
    }
    const int W = picture.width(), H = picture.height();
    // The cut in picture pixels: at x 50 in a component 200 wide, a picture of 400 is cut at pixel
    // 100.
    const int bx = qRound(x * (W / w)), by = qRound(y * (H / h));
    const QRectF R = com->BoundsRect();
    struct TPiece
    {
        QPointF Pos;
        QSizeF Size;
        QRect Part;
    };
    QList<TPiece> pieces;
    // Takes right and bottom as the first pixel outside, so neighbours can share a number: a cut
    // at 100 gives columns 0 to 99 and then 100 onwards, without a gap or overlap.
    const auto part = [](int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r - 1, b - 1)); };
    switch (mode) {
    case BmVH:
        // At 50, 40 in 200 by 100 this gives 50 by 40, 150 by 40, 50 by 60 and 150 by 60, in
        // reading order.
        pieces << TPiece{R.topLeft(), QSizeF(x, y), part(0, 0, bx, by)}
               << TPiece{QPointF(R.left() + x, R.top()), QSizeF(R.width() - x, y), part(bx, 0, W, by)}
               << TPiece{QPointF(R.left(), R.top() + y), QSizeF(x, R.height() - y), part(0, by, bx, H)}
               << TPiece{QPointF(R.left() + x, R.top() + y), QSizeF(R.width() - x, R.height() - y),
                         part(bx, by, W, H)};
        break;
    case BmH:
        pieces << TPiece{R.topLeft(), QSizeF(x, R.height()), part(0, 0, bx, H)}
               << TPiece{QPointF(R.left() + x, R.top()), QSizeF(R.width() - x, R.height()), part(bx, 0, W, H)};
        break;
    case BmV:
        pieces << TPiece{R.topLeft(), QSizeF(R.width(), y), part(0, 0, W, by)}
               << TPiece{QPointF(R.left(), R.top() + y), QSizeF(R.width(), R.height() - y), part(0, by, W, H)};
        break;
    case BmCancel: return keep();
    }
    // Every piece needs a pixel of its own, on the page and in the picture.
    for (const TPiece &piece : pieces)
        if (piece.Size.width() < 1 || piece.Size.height() < 1 || piece.Part.width() < 1 || piece.Part.height() < 1)
            return keep();

    const bool flipH = img->CropFlipHorizontal(), flipV = img->CropFlipVertical();
    // Collects the additions and the deletion, so one undo brings the single picture back.
    auto cmds = std::make_unique<TCmdArray>();
    QList<TBrimComponent *> made;
    // Held back while pieces are made one by one. Both the failure path and the normal one must
    // switch it on again.
    group->SetIsStopZOrdeChangedNotify(true);
    try {
        for (const TPiece &piece : pieces) {
            // A fresh copy for each piece, because ResetControlIDs works on the text and the
            // template must stay as it was.
            QString xml = sheet;
            TComXmlHelper::ResetControlIDs(xml, static_cast<int>(group->Items().size()));
            QList<TBrimComponent *> list;
            group->CreateComItemsByXMLStr(xml, &list, QPointF(0, 0), TCreateComFromXMLZOrderMode::zmForceEqualEx,
                                          false);
            if (list.isEmpty())
                RaiseError(QStringLiteral("A slice of the picture could not be made."));
            // Noted before the steps that may still fail, so the catch block can delete this piece
            // too.
            made << list;
            TBrimComponent *c = list.first();
            auto *cImg = dynamic_cast<IImageCropCom *>(c);
            if (!cImg)
                RaiseError(QStringLiteral("A slice of the picture could not be made."));
            c->SetSize(static_cast<float>(piece.Size.width()), static_cast<float>(piece.Size.height()));
            c->SetPosition(piece.Pos);
            cImg->CropSetBitmap(picture.copy(piece.Part).mirrored(flipH, flipV), QStringLiteral(".png"));
            c->SyncWholeComponentAreas();
            auto add = std::make_unique<TAddCmd>();
            add->AddComponent(c, GetComXmlText(c));
            // The array takes over the command, hence the release from the unique pointer.
            cmds->AddCommand(add.release());
        }
    } catch (...) {
        // The page stays as it was: the pieces go again.
        group->SelNone(true);
        for (TBrimComponent *c : made)
            group->DeleteCom2(c, false, false, false);
        group->SetIsStopZOrdeChangedNotify(false);
        // Still possible here, since FMaster is cleared only after all pieces have succeeded.
        SelectMaster();
        throw;
    }
    group->SetIsStopZOrdeChangedNotify(false);
    group->NotificationComsAdd(made);
    auto del = std::make_unique<TDeleteCmd>();
    // The XML has to be taken before the component is deleted; it is the record the command keeps
    // of it.
    del->AddComponent(com, GetComXmlText(com));
    cmds->AddCommand(del.release());
    // From here PageWorker would return null, so the rest uses the worker fetched at the start.
    FMaster = nullptr;
    // Nothing holds the picture any more when it goes.
    group->SelNone(true);
    group->DeleteCom2(com, false, false, true);
    if (TUndoManager *undo = worker->UndoManager())
        undo->AddCommand(std::move(cmds));
    // Leaves all pieces selected together in place of the old picture.
    group->SelNone(false);
    for (TBrimComponent *c : made)
        group->AddComToSelItems(c);
    group->SelCurrentItems();
    worker->MarkCurrentPageChanged();
    worker->UpdateSelection(true);
    return true;
}
