/*
 * Shows a square of nine point buttons and keeps one of them selected. The panel owns the
 * selection and the modes and pushes them into the buttons, which paint themselves by comparing
 * their own place with the selected one. A click travels from the button through OnClick to
 * ButtonClicked, which stores the new point and then raises OnChange; a selection set by the
 * program raises nothing. The layout mode hides corners or edges, and a point it hides can be
 * neither selected nor left selected.
 */
#include "properties/UPointPanel.h"

#include "pcommon/language/UMessageID.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

#include <cmath>
#include <stdexcept>

namespace {

bool PointPanelIsCorner(TPointType APoint)
{
    return APoint == ptTopLeft || APoint == ptTopRight || APoint == ptBottomLeft || APoint == ptBottomRight;
}

bool PointPanelIsEdge(TPointType APoint)
{
    return APoint == ptTop || APoint == ptLeft || APoint == ptRight || APoint == ptBottom;
}

// An arrow on a 20 x 20 grid pointing along (dx, dy), fitted into ARect.
QPolygonF PointPanelArrow(int dx, int dy, const QRectF &ARect)
{
    // The shape is half a shaft width t, half a head width w and half a length len. For (1, 0) the
    // tip is (17, 10), the base (3, 10) and the neck (12, 10), so the head spans y 5 to 15 and the
    // shaft 9 to 11.
    const double w = 5, t = 1, len = 7;
    double ux = dx, uy = dy;
    // dx and dy must not both be zero, as the length is divided by. paintEvent keeps to this: the
    // button with no offset is the selected one, which has returned by then.
    const double n = std::sqrt(ux * ux + uy * uy);
    ux /= n;
    uy /= n;
    const double px = -uy, py = ux; // across the arrow
    const QPointF c(10, 10);
    const QPointF tip = c + QPointF(ux, uy) * len;
    const QPointF base = c - QPointF(ux, uy) * len;
    const QPointF neck = tip - QPointF(ux, uy) * w;
    QPolygonF poly{tip,
                   neck + QPointF(px, py) * w,
                   neck + QPointF(px, py) * t,
                   base + QPointF(px, py) * t,
                   base - QPointF(px, py) * t,
                   neck - QPointF(px, py) * t,
                   neck - QPointF(px, py) * w};
    QPolygonF out;
    for (const QPointF &p : poly)
        out << QPointF(ARect.left() + p.x() / 20.0 * ARect.width(), ARect.top() + p.y() / 20.0 * ARect.height());
    return out;
}

} // namespace

TPointButton::TPointButton(QWidget *AParent, TPointType APointType) : QWidget(AParent), FPointType(APointType)
{
    setCursor(Qt::PointingHandCursor);
}

void TPointButton::SetPointType(TPointType AValue)
{
    FPointType = AValue;
    update();
}

void TPointButton::SetSelPointType(TPointType AValue)
{
    FSelPointType = AValue;
    update();
}

void TPointButton::SetButtonsMode(TPointButtonsMode AValue)
{
    FButtonsMode = AValue;
    update();
}

void TPointButton::SetHintText(const QString &AValue)
{
    FHintText = AValue;
    setToolTip(AValue);
}

void TPointButton::mouseReleaseEvent(QMouseEvent *AEvent)
{
    // Letting go outside the button cancels the click.
    if (AEvent->button() == Qt::LeftButton && rect().contains(AEvent->position().toPoint()) && OnClick)
        OnClick(this);
}

void TPointButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF local(0, 0, width(), height());
    // Half a pixel inwards puts the one-pixel pen on whole pixels and keeps the border inside the
    // widget.
    const QRectF border = local.adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(QColor::fromRgba(0xFF999999), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(border);
    const QRectF inner = border.adjusted(3.5, 3.5, -3.5, -3.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(0xFF000000));
    // The selected point is a dot half as wide as the inner area, but at least 8. A 21 pixel
    // button has an inner width of 13 and a dot of 6.5, which grows by 0.75 on each side.
    if (FPointType == FSelPointType) {
        QRectF dot(0, 0, inner.width() / 2, inner.height() / 2);
        dot.moveCenter(inner.center());
        if (dot.width() < 8) {
            const double d = (8 - dot.width()) / 2;
            dot.adjust(-d, -d, d, d);
        }
        p.drawEllipse(dot);
        return;
    }
    if (FButtonsMode != pbArrow)
        return;
    // The point types count row by row, so ptBottom (7) gives row 2, column 1. Reordering the enum
    // would break this and the grid in LayoutButtons.
    const int r = FPointType / 3, c = FPointType % 3;
    const int sr = FSelPointType / 3, sc = FSelPointType % 3;
    int dr = r - sr, dc = c - sc;
    // Just the direct neighbours of the selected point get an arrow. In corner mode no two corners
    // are neighbours, so two on the same side count as well: from top left to top right dc is 2
    // and becomes 1. The opposite corner differs in both and stays empty.
    bool draw = std::abs(dr) <= 1 && std::abs(dc) <= 1;
    if (!draw && LayoutMode == plCorner && PointPanelIsCorner(FPointType) && PointPanelIsCorner(FSelPointType)
        && (dr == 0 || dc == 0)) {
        draw = true;
        dr = dr == 0 ? 0 : (dr > 0 ? 1 : -1);
        dc = dc == 0 ? 0 : (dc > 0 ? 1 : -1);
    }
    if (draw)
        p.drawPolygon(PointPanelArrow(dc, dr, inner));
}

TPointPanel::TPointPanel(QWidget *AParent) : QWidget(AParent)
{
    setFocusPolicy(Qt::StrongFocus);
    // The hints stand in the order of TPointType, as the loop index serves for both.
    static const TBrimMessageID hints[9] = {msgInteractionCenterModeTopLeft,     msgTop,
                                            msgInteractionCenterModeTopRigth,    msgLeft,
                                            msgInteractionCenterModeCenter,      msgRight,
                                            msgInteractionCenterModeBottomLeft,  msgBottom,
                                            msgInteractionCenterModeBottomRight};
    for (int i = 0; i < 9; ++i) {
        auto *b = new TPointButton(this, TPointType(i));
        b->SetHintText(MessageStrs[hints[i]]);
        b->SetSelPointType(FSelPointType);
        b->OnClick = [this](TPointButton *AButton) { ButtonClicked(AButton); };
        FButtons[size_t(i)] = b;
    }
    UpdateButtonsVisible();
    LayoutButtons();
}

bool TPointPanel::IsValidPoint(TPointButtonsLayoutMode AMode, TPointType APoint)
{
    if (AMode == plBorder)
        return !PointPanelIsCorner(APoint);
    if (AMode == plCorner)
        return !PointPanelIsEdge(APoint);
    return true;
}

void TPointPanel::SetSelPointType(TPointType AValue)
{
    // Checked before anything is stored, so a refused point leaves the panel and its buttons as
    // they were.
    if (AValue < ptTopLeft || AValue > ptBottomRight || !IsValidPoint(FButtonsLayoutMode, AValue))
        throw std::runtime_error("Error SelPointType Params");
    FSelPointType = AValue;
    for (TPointButton *b : FButtons)
        b->SetSelPointType(AValue);
}

void TPointPanel::SetButtonsLayoutMode(TPointButtonsLayoutMode AValue)
{
    // A mode that hides the selection is refused before it is stored, so
    // the panel never holds a selection the user cannot see.
    if (!IsValidPoint(AValue, FSelPointType))
        throw std::runtime_error("Error SelPointType Params");
    // To enter plCorner with ptTop selected, select a corner or the centre first. ptCenter is
    // valid in each mode.
    FButtonsLayoutMode = AValue;
    UpdateButtonsVisible();
}

void TPointPanel::SetButtonsMode(TPointButtonsMode AValue)
{
    FButtonsMode = AValue;
    for (TPointButton *b : FButtons)
        b->SetButtonsMode(AValue);
}

void TPointPanel::UpdateButtonsVisible()
{
    for (TPointButton *b : FButtons) {
        b->LayoutMode = FButtonsLayoutMode;
        const TPointType t = b->PointType();
        // The centre is neither corner nor edge and so stays visible in each mode.
        bool visible = true;
        if (PointPanelIsCorner(t))
            visible = FButtonsLayoutMode != plBorder;
        else if (PointPanelIsEdge(t))
            visible = FButtonsLayoutMode != plCorner;
        b->setVisible(visible);
        b->update();
    }
}

void TPointPanel::ButtonClicked(TPointButton *AButton)
{
    // A click on the selected point reports no change. Otherwise the point is stored first, so
    // that OnChange already reads the new one.
    if (AButton->PointType() != FSelPointType) {
        SetSelPointType(AButton->PointType());
        if (OnChange)
            OnChange(this);
    }
    setFocus();
}

void TPointPanel::resizeEvent(QResizeEvent *AEvent)
{
    QWidget::resizeEvent(AEvent);
    if (width() == 0 || height() == 0)
        return;
    // The height decides and is rounded down to a multiple of three: 200 x 100 becomes 99 x 99.
    int h = height();
    if (h % 3 != 0)
        h = (h / 3) * 3;
    if (h != height() || width() != h) {
        resize(h, h);
        return; // the resize comes back here with the square size
    }
    LayoutButtons();
}

void TPointPanel::LayoutButtons()
{
    // The array is filled in order, so a last button means that the other eight exist too.
    if (!FButtons[8])
        return;
    const int s = qMin(width(), height());
    // Each button is one pixel larger than the step between them, so neighbours share a border
    // line. With a side of 99 they are 34 wide and start at 0, 33 and 66.
    const int c = s / 3 + 1;
    for (int i = 0; i < 9; ++i) {
        const int r = i / 3, k = i % 3;
        FButtons[size_t(i)]->setGeometry(k * (c - 1), r * (c - 1), c, c);
    }
}
