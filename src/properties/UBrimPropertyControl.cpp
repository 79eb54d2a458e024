/*
 * Builds and paints the widgets of a property row. A row holds a title part and an editor slot,
 * and callers fill the slot through AddEditor after construction. The state button keeps a
 * descriptor pointer and picks its glyph by looking that property's name up in a component's
 * states. The proportion lock paints from two flags, selected and hovered, which its mouse
 * handlers change before asking for a repaint.
 */
#include "properties/UBrimPropertyControl.h"

#include "components/core/UBrimComBase.h"
#include "components/core/UBrimComStates.h"
#include "resources/UAppRes.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------- TPropLayout

TPropLayout::TPropLayout(QWidget *AOwner) : QWidget(AOwner)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    LeftLayout = new QWidget(this);
    auto *left = new QHBoxLayout(LeftLayout);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(2);
    TextControl = new QLabel(LeftLayout);
    TextControl->setWordWrap(false);
    StateButton = new TStateButton(LeftLayout);
    StateButton->setFixedSize(16, 16);
    // Hidden explicitly, so showing the row does not reveal it; it appears only once something
    // calls setVisible(true) or show() on it.
    StateButton->setVisible(false);
    left->addWidget(TextControl, 1);
    left->addWidget(StateButton);
    row->addWidget(LeftLayout);
    FEditorLayout = new QHBoxLayout;
    FEditorLayout->setContentsMargins(0, 0, 0, 0);
    FEditorLayout->setSpacing(0);
    row->addLayout(FEditorLayout, 1);
}

void TPropLayout::AddEditor(QWidget *AEditor, bool AClientAligned)
{
    AEditor->setParent(this);
    if (AClientAligned)
        FEditorLayout->addWidget(AEditor, 1);
    else
        FEditorLayout->addWidget(AEditor, 0, Qt::AlignLeft | Qt::AlignVCenter);
    // The trailing stretch takes up the spare width, so the editor stays at the left at its own
    // size.
    if (!AClientAligned)
        FEditorLayout->addStretch(1);
    // Reparenting hides a widget, and a child added to a row already on screen stays hidden until
    // shown.
    AEditor->show();
}

// ---------------------------------------------------------------- TTextLineButton

QSize TTextLineButton::minimumSizeHint() const
{
    QSize size = QPushButton::minimumSizeHint();
    // The style's hint grows with the full text; capping it at 40 lets the layout shrink the
    // button, while a smaller hint is kept as it is.
    size.setWidth(std::min(size.width(), 40));
    return size;
}

void TTextLineButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    // Only the style option gets the shortened text, so text() still returns the full string. The
    // max keeps the width from going negative on a very narrow button.
    option.text = fontMetrics().elidedText(option.text, Qt::ElideRight, std::max(0, room.width() - 8));
    painter.drawControl(QStyle::CE_PushButton, option);
}

// ---------------------------------------------------------------- TStateButton

TStateButton::TStateButton(QWidget *AParent) : TVXSpeedButton(AParent)
{
    SetBitmapSize(12);
    // No state stored until a component says otherwise.
    SetGlyph(QStringLiteral("state_flag_grey"));
}

void TStateButton::SetGlyph(const QString &AName)
{
    // The name is kept even when no picture is found; the bitmap is then cleared, so no earlier
    // glyph lingers.
    FGlyphName = AName;
    if (const QImage *img = GetResourceManager().GetPicRes(AName))
        SetBitmap(*img);
    else
        SetBitmap(QImage());
    update();
}

void TStateButton::RefreshFlag(TBrimComponent *ACom)
{
    if (!FPropObject || !ACom)
        return;
    SetGlyph(ACom->States().ExistItem(FPropObject->PropName()) ? QStringLiteral("state_flag")
                                                                : QStringLiteral("state_flag_grey"));
}

// ---------------------------------------------------------------- TProportionLocker

TProportionLocker::TProportionLocker(QWidget *AOwner)
    : QWidget(AOwner), FUnSelColor(QColor::fromRgba(0xFFA0A0A0)), FSelColor(QColor::fromRgba(0xFF444444)),
      FFillColor(QColor::fromRgba(0xFF41C7D6))
{
    resize(16, 40);
    setAttribute(Qt::WA_Hover);
}

void TProportionLocker::SetIsSelected(bool AValue)
{
    FIsSelected = AValue;
    update();
}

QPainterPath TProportionLocker::BracketPath() const
{
    const double w = width(), h = height();
    // The half pixel centres the 1-wide pen on a pixel column. At 16 x 40, cx is 8.5 and cy 18.5,
    // leaving a gap from 18.5 to 23.5.
    const double cx = std::round(w / 2) + 0.5;
    const double cy = std::round((h - 5) / 2) + 0.5;
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(cx, 0);
    path.lineTo(cx, cy);
    path.moveTo(cx, cy + 5);
    path.lineTo(cx, h);
    path.lineTo(0, h);
    return path;
}

QRectF TProportionLocker::GapSquare() const
{
    const double w = width(), h = height();
    const double cx = std::round(w / 2) + 0.5;
    const double cy = std::round((h - 5) / 2) + 0.5;
    // Must use the same cx and cy as BracketPath, or the square leaves the gap. At 16 x 40 it
    // spans 6.5 to 10.5 across and 19 to 23 down.
    return QRectF(std::round(cx - 2.5), cy, 5, 5).adjusted(0.5, 0.5, -0.5, -0.5);
}

void TProportionLocker::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(StrokeColor());
    pen.setWidthF(1);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(BracketPath());
    p.setBrush(IsSquareFilled() ? QBrush(FFillColor) : QBrush(Qt::NoBrush));
    p.drawRect(GapSquare());
}

void TProportionLocker::enterEvent(QEnterEvent *)
{
    FHovered = true;
    update();
}

void TProportionLocker::leaveEvent(QEvent *)
{
    FHovered = false;
    update();
}

void TProportionLocker::mousePressEvent(QMouseEvent *)
{
    // Toggled before OnChange runs, so the handler reads the new state from IsSelected. Any mouse
    // button toggles it.
    FIsSelected = !FIsSelected;
    update();
    if (OnChange)
        OnChange(this);
}
