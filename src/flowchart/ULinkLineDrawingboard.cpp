/*
 * Paints link lines on a widget laid over the content and hands mouse, key and menu input to
 * callbacks. A paint passes the stored pointers to PaintDocumentLinkLines, which picks lists by
 * mode; BoardPaintList then picks a colour per list and draws its lines. The setters store a bare
 * pointer and ask for a repaint, so a page or line has to be unset here before it is destroyed.
 */
#include "flowchart/ULinkLineDrawingboard.h"

#include <QContextMenuEvent>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <stdexcept>

namespace {

// fromRgba keeps the alpha byte, which the plain QColor(QRgb) constructor would drop; the tint and
// the hidden colour below depend on it.
QColor BoardColor(quint32 AColor) { return QColor::fromRgba(AColor); }

// The head is two strokes running back from the end, turned by plus and minus AAngle from the
// line's direction. For (0,0) to (10,0) with head 5 and angle 0.5 they end near (5.6,-2.4) and
// (5.6,2.4).
void BoardArrowLine(QPainter &P, const QPointF &AStart, const QPointF &AEnd, qreal AHead, qreal AAngle)
{
    P.drawLine(AStart, AEnd);
    const qreal a = std::atan2(AEnd.y() - AStart.y(), AEnd.x() - AStart.x());
    for (const qreal s : {AAngle, -AAngle}) {
        const QPointF h(AEnd.x() - AHead * std::cos(a + s), AEnd.y() - AHead * std::sin(a + s));
        P.drawLine(AEnd, h);
    }
}

void BoardPaintList(QPainter &P, const TPageLinkLineList &AList, const TFlowChartParams &AParams,
                    TBrimPage *ACurrentPage, const TLinkLinePath *ASelected)
{
    // One colour serves the whole list. Alpha zero marks a frozen list as hidden, yet its selected
    // line is still drawn, because the loop gives that line its own colour.
    quint32 color;
    if (!ACurrentPage)
        color = AParams.LinkLineColor();
    else if (AList.Page() == ACurrentPage)
        color = AParams.PageSelectedLinkLineColor();
    else if (AParams.SelectedPageFreezeLinkLine())
        color = 0x00000000;
    else
        color = AParams.NoneSecletedPageLinkLineColor();
    for (int i = 0; i < AList.Count(); ++i) {
        const TLinkLinePath *line = AList.Item(i);
        quint32 c = color;
        qreal thickness = 1;
        const bool selected = line == ASelected;
        const QRectF start = line->StartRect().ToQRect();
        if (selected) {
            P.fillRect(start, BoardColor(0x20FF0000));
            thickness = 2;
            c = AParams.PageSelectedLinkLineColor();
        }
        if ((c >> 24) == 0)
            continue;
        // A flat cap ends the stroke exactly at its point; Qt's default square cap would run half
        // a pen width further.
        QPen pen(BoardColor(c), thickness);
        pen.setCapStyle(Qt::FlatCap);
        P.setPen(pen);
        P.setBrush(Qt::NoBrush);
        // Insetting by half the pen width keeps the whole stroke inside the start rectangle: a pen
        // of 2 is inset by 1.
        P.drawRect(start.adjusted(thickness / 2, thickness / 2, -thickness / 2, -thickness / 2));
        const QPointF first = line->FirstPoint();
        // The dot's centre is moved by the same half pen width as the line: by 1 when selected, by
        // 0.5 otherwise.
        const QRectF dot = selected ? QRectF(first.x() - 4 - 1, first.y() - 4 - 1, 8, 8)
                                    : QRectF(first.x() - 3 - 0.5, first.y() - 3 - 0.5, 6, 6);
        P.setBrush(BoardColor(c));
        P.setPen(Qt::NoPen);
        P.drawEllipse(dot);
        P.setPen(pen);
        P.setBrush(Qt::NoBrush);
        const qreal shift = -thickness / 2;
        const int n = line->GetCount();
        // A single point has no segment, and n - 2 would be a negative index.
        if (n < 2)
            continue;
        // The path stops at the point before the last, since the arrow draws the final segment.
        // With four points, 0 to 2 form the path and 2 to 3 the arrow; with two points the arrow
        // is the whole line.
        if (n > 2) {
            QPainterPath path;
            for (int k = 0; k < n - 1; ++k) {
                const QPointF p = QPointF(line->GetItem(k).Point) + QPointF(shift, shift);
                if (line->GetItem(k).Kind == TLinkPathPointKind::MoveTo)
                    path.moveTo(p);
                else
                    path.lineTo(p);
            }
            P.drawPath(path);
        }
        BoardArrowLine(P, QPointF(line->GetItem(n - 2).Point) + QPointF(shift, shift),
                       QPointF(line->GetItem(n - 1).Point) + QPointF(shift, shift), 5, 0.5);
    }
}

} // namespace

void PaintDocumentLinkLines(QPainter &P, const TDocumentLinkLines &ALines, const TFlowChartParams &AParams,
                            TBrimPage *ACurrentPage, const TLinkLinePath *ASelected)
{
    P.save();
    P.setRenderHint(QPainter::Antialiasing, true);
    switch (AParams.ShowLinkLineMode()) {
    case lmShowAll: {
        // The current page's list is held back and painted last, so its lines lie on top of the
        // others.
        const TPageLinkLineList *current = ACurrentPage ? ALines.GetLineListByPage(ACurrentPage) : nullptr;
        for (int i = 0; i < ALines.Count(); ++i)
            if (ALines.Item(i) != current)
                BoardPaintList(P, *ALines.Item(i), AParams, ACurrentPage, ASelected);
        if (current)
            BoardPaintList(P, *current, AParams, ACurrentPage, ASelected);
        break;
    }
    case lmShowSelectPage:
        if (const TPageLinkLineList *current = ACurrentPage ? ALines.GetLineListByPage(ACurrentPage) : nullptr)
            BoardPaintList(P, *current, AParams, ACurrentPage, ASelected);
        break;
    case lmNone:
        break;
    default:
        // The throw skips the restore at the end, so the saved painter state is given back here.
        P.restore();
        throw std::runtime_error("UnKnown Error.");
    }
    P.restore();
}

TLinkLineDrawingboard::TLinkLineDrawingboard(QWidget *AOwner, TDocumentLinkLines *ADocumentLines)
    : QWidget(AOwner), FDocumentLines(ADocumentLines)
{
    setObjectName(QStringLiteral("LinkLineDrawingboard"));
    setFocusPolicy(Qt::StrongFocus);
    // Qt leaves the background unerased, so the page items under the board stay visible.
    setAttribute(Qt::WA_NoSystemBackground);
}

void TLinkLineDrawingboard::SetParams(TFlowChartParams *AValue)
{
    FParams = AValue;
    update();
}

void TLinkLineDrawingboard::SetCurrentPage(TBrimPage *AValue)
{
    FCurrentPage = AValue;
    update();
}

void TLinkLineDrawingboard::SetSelectedLinkLinePath(TLinkLinePath *AValue)
{
    if (FSelectedLinkLinePath == AValue)
        return;
    FSelectedLinkLinePath = AValue;
    update();
}

void TLinkLineDrawingboard::SetLinesReadable(bool AValue)
{
    FLinesReadable = AValue;
    update();
}

void TLinkLineDrawingboard::paintEvent(QPaintEvent *)
{
    if (!FParams || !FLinesReadable)
        return;
    QPainter p(this);
    PaintDocumentLinkLines(p, *FDocumentLines, *FParams, FCurrentPage, FSelectedLinkLinePath);
}

void TLinkLineDrawingboard::mousePressEvent(QMouseEvent *AEvent)
{
    QWidget::mousePressEvent(AEvent);
    setFocus(Qt::MouseFocusReason);
    if (AEvent->button() == Qt::LeftButton && OnDrawingboardClick)
        OnDrawingboardClick(AEvent->position(), mtClick);
}

// Qt sends a normal press before the double click, so the callback has already received mtClick
// when mtDbClick arrives.
void TLinkLineDrawingboard::mouseDoubleClickEvent(QMouseEvent *AEvent)
{
    QWidget::mouseDoubleClickEvent(AEvent);
    if (AEvent->button() == Qt::LeftButton && OnDrawingboardClick)
        OnDrawingboardClick(AEvent->position(), mtDbClick);
}

void TLinkLineDrawingboard::contextMenuEvent(QContextMenuEvent *AEvent)
{
    // Without a handler the base class ignores the event, and Qt offers it to the parent widget.
    if (!OnContextMenu) {
        QWidget::contextMenuEvent(AEvent);
        return;
    }
    AEvent->accept();
    OnContextMenu(AEvent->pos(), AEvent->globalPos());
}

void TLinkLineDrawingboard::keyPressEvent(QKeyEvent *AEvent)
{
    // A set handler replaces the base handling completely; keys it does not use are not passed on
    // from here.
    if (OnKeyDown)
        OnKeyDown(AEvent);
    else
        QWidget::keyPressEvent(AEvent);
}
