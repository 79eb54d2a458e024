// Check box, radio button, link label, line, progress bar, spin box, splitter.
#include "VXControls.h"

#include "libs/vxlib/kit/VxTheme.h"

#include <QEnterEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------- check box

TVxCheckBox::TVxCheckBox(QWidget *parent) : QCheckBox(parent) {}

// Switching the flag off leaves the widget at its present size. The flag is stored first because
// DoAutoSize returns early while it is off.
void TVxCheckBox::SetIsAutoSize(bool v)
{
    FIsAutoSize = v;
    if (v)
        DoAutoSize();
}

void TVxCheckBox::SetText(const QString &t)
{
    setText(t);
    DoAutoSize();
}

void TVxCheckBox::DoAutoSize()
{
    if (!FIsAutoSize)
        return;
    // Just the width follows the size hint; the height stays as the owner set it. updateGeometry
    // then tells a surrounding layout to ask for the hint again.
    resize(sizeHint().width(), height());
    updateGeometry();
    update();
}

// ---------------------------------------------------------------- radio button

namespace {
// A function-local static is built on first use, so a button can register whatever the order of
// static initialisation. The pointers are not owned: the constructor adds each button and the
// destructor takes it out.
QList<TVxRadioButton *> &AllRadioButtons()
{
    static QList<TVxRadioButton *> list;
    return list;
}
} // namespace

TVxRadioButton::TVxRadioButton(QWidget *parent) : QRadioButton(parent)
{
    // Grouping is by name across the window, not by parent widget.
    setAutoExclusive(false);
    resize(120, 19);
    AllRadioButtons().append(this);
    // Runs for both directions of a toggle, but only a button that goes on messages the others.
    // Each one it switches off comes back here with on == false and sends nothing further, so the
    // exchange ends after one round.
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        if (on) {
            // A copy: a handler may create or free radio buttons.
            const auto all = AllRadioButtons();
            // The loop walks the copy but tests the live list, so a button freed by a handler
            // during the round is skipped and not called through a dangling pointer.
            for (TVxRadioButton *b : all)
                if (AllRadioButtons().contains(b))
                    b->GroupMessage(this);
        }
        // Comes after the group has been messaged, so the handler of the newly checked button runs
        // once the others are off. Their own OnChange handlers have run before it.
        if (OnChange)
            OnChange(this);
    });
}

TVxRadioButton::~TVxRadioButton() { AllRadioButtons().removeOne(this); }

// Unchecks this button when another member of its group was checked. Two buttons are in one group
// when their names match without regard to case and they share a top-level window: "Mode" and
// "mode" in one window exclude each other, while the same names in two windows do not.
void TVxRadioButton::GroupMessage(TVxRadioButton *sender)
{
    if (sender == this || !isChecked())
        return;
    if (FGroupName.compare(sender->FGroupName, Qt::CaseInsensitive) != 0)
        return;
    if (window() != sender->window())
        return;
    // Works because the constructor turned autoExclusive off; Qt refuses to uncheck the checked
    // button of an exclusive group.
    setChecked(false);
}

// Only user clicks pass through here. Code can still uncheck the button with setChecked(false), as
// GroupMessage does.
void TVxRadioButton::nextCheckState()
{
    // A click checks; it never unchecks.
    if (!isChecked())
        setChecked(true);
}

void TVxRadioButton::SetIsAutoSize(bool v)
{
    FIsAutoSize = v;
    if (v)
        DoAutoSize();
}

void TVxRadioButton::SetText(const QString &t)
{
    setText(t);
    DoAutoSize();
}

// A resize from outside is answered with a fresh fit, so while auto size is on the width returns
// to that of the size hint and just the height can be changed.
void TVxRadioButton::resizeEvent(QResizeEvent *e)
{
    QRadioButton::resizeEvent(e);
    DoAutoSize();
}

void TVxRadioButton::DoAutoSize()
{
    if (!FIsAutoSize || FInAutoSize)
        return;
    // The resize below can re-enter resizeEvent, which calls this method again. The flag makes
    // that inner call return at once instead of recursing.
    FInAutoSize = true;
    resize(sizeHint().width(), height());
    updateGeometry();
    FInAutoSize = false;
    update();
}

// ---------------------------------------------------------------- link label

TVxlabel::TVxlabel(QWidget *parent) : QLabel(parent), FLinkColor(VxTheme::Argb(VxTheme::LinkRed))
{
    // The palette's text colour is kept as the normal colour, so UpdateLook has something to go
    // back to after a hover.
    FFontNormalColor = palette().color(QPalette::WindowText);
    FFontColor = FFontNormalColor;
    setAttribute(Qt::WA_Hover);
}

// Changes the shown colour alone. The next UpdateLook, from a hover or a changed link flag,
// replaces it; a colour that has to last goes through SetFontNormalColor.
void TVxlabel::SetFontColor(QColor c)
{
    FFontColor = c;
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, c);
    setPalette(pal);
}

void TVxlabel::SetFontNormalColor(QColor c)
{
    FFontNormalColor = c;
    SetFontColor(c);
}

void TVxlabel::SetIsLink(bool v) { FIsLink = v; UpdateLook(); }
void TVxlabel::SetIsUnderLine(bool v) { FIsUnderLine = v; UpdateLook(); }
void TVxlabel::SetIsUnderLineAlways(bool v) { FIsUnderLineAlways = v; UpdateLook(); }
void TVxlabel::SetIsShowLinkColor(bool v) { FIsShowLinkColor = v; UpdateLook(); }

// Derives underline and colour from the link flags and the hover state. With IsLink, IsUnderLine
// and IsShowLinkColor set and IsUnderLineAlways off, entering gives the underline and the link
// colour, and leaving removes both. With IsUnderLineAlways set, the underline stays after leaving
// and only the colour goes back.
void TVxlabel::UpdateLook()
{
    QFont f = font();
    if (FIsLink && (FIsUnderLineAlways || FIsHovered)) {
        if (FIsUnderLine)
            f.setUnderline(true);
        setFont(f);
        if (FIsShowLinkColor && FIsHovered) {
            SetFontColor(FLinkColor);
            return;
        }
    } else {
        f.setUnderline(false);
        setFont(f);
    }
    SetFontColor(FFontNormalColor);
}

void TVxlabel::enterEvent(QEnterEvent *e)
{
    // Has to be set before UpdateLook, which reads it.
    FIsHovered = true;
    if (FIsLink)
        setCursor(Qt::PointingHandCursor);
    UpdateLook();
    QLabel::enterEvent(e);
}

void TVxlabel::leaveEvent(QEvent *e)
{
    FIsHovered = false;
    // Done whether or not the label is a link, so the hand cursor also goes away if IsLink was
    // cleared while the pointer was inside.
    unsetCursor();
    UpdateLook();
    QLabel::leaveEvent(e);
}

void TVxlabel::mouseReleaseEvent(QMouseEvent *e)
{
    QLabel::mouseReleaseEvent(e);
    // The release must fall inside the label, so dragging off it before letting go cancels the
    // click. IsLink is not consulted: a plain label emits the signal too.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        Q_EMIT clicked();
}

// ---------------------------------------------------------------- line

TVxLine::TVxLine(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

void TVxLine::SetLineType(TLineType v)
{
    if (v == FLineType)
        return;
    FLineType = v;
    update();
}

void TVxLine::SetStrokeColor(QColor c) { FStroke = c; update(); }
void TVxLine::SetStrokeThickness(double v) { FThickness = v; update(); }

// Insets the line by half its thickness so that the stroke stays inside the widget. For a 100 by
// 20 widget and thickness 2 the inner rectangle runs from (1,1) to (99,19), and Top gives the line
// (1,1) to (99,1), which covers y 0 to 2. Types other than Top and Left give the diagonal from top
// left to bottom right.
QLineF TVxLine::DrawnLine() const
{
    const double h = FThickness / 2;
    const QRectF r = QRectF(rect()).adjusted(h, h, -h, -h);
    switch (FLineType) {
    case TLineType::Top: return QLineF(r.topLeft(), QPointF(r.right(), r.top()));
    case TLineType::Left: return QLineF(r.topLeft(), QPointF(r.left(), r.bottom()));
    default: return QLineF(r.topLeft(), r.bottomRight());
    }
}

void TVxLine::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(QPen(FStroke, FThickness));
    p.drawLine(DrawnLine());
}

// ---------------------------------------------------------------- progress bar

QString ProgressPercentText(double f)
{
    // Two decimals at most, trailing zeros dropped; always at least "0".
    const double r = std::round(f * 100) / 100;
    QString s = QString::number(r, 'f', 2);
    // The test for a point stops the trimming once the point itself is gone: "12.50" becomes
    // "12.5", and "100.00" becomes "100" but never "1".
    while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.'))))
        s.chop(1);
    // A small negative value such as -0.001 rounds to negative zero, whose text can shrink to
    // "-0".
    if (s.isEmpty() || s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s + QLatin1Char('%');
}

TVxProgressBar::TVxProgressBar(QWidget *parent)
    : QWidget(parent),
      FBorderColor(VxTheme::Argb(VxTheme::Accent)),
      FProgressColor(VxTheme::Argb(VxTheme::Warm)),
      FTrackColor(VxTheme::Argb(VxTheme::Accent)),
      FValueColor(VxTheme::Argb(0xFFFFFFFF))
{
    resize(100, 20);
    UpdateBar();
}

// The maximum is applied last, so it wins if the minimum is set above it. OnChange is called even
// when the value stays the same, and before the setters call UpdateBar, so a handler runs while
// the bar width and text are still the earlier ones.
void TVxProgressBar::Clamp()
{
    FValue = qMin(qMax(FMinValue, FValue), FMaxValue);
    if (OnChange)
        OnChange(this);
}

void TVxProgressBar::SetValue(double v) { FValue = v; Clamp(); UpdateBar(); }
void TVxProgressBar::SetMaxValue(double v) { FMaxValue = v; Clamp(); UpdateBar(); }
void TVxProgressBar::SetMinValue(double v) { FMinValue = v; Clamp(); UpdateBar(); }

void TVxProgressBar::UpdateBar()
{
    // One pixel on each side is kept for the border.
    const int available = width() - 2;
    // No bar (instead of a division by zero) when the maximum is 0.
    FBarWidth = FMaxValue > 0 ? qMin(available, int(std::lrint(FValue / FMaxValue * available))) : 0;
    // A negative value, or a widget narrower than the two border pixels, would otherwise give a
    // negative width.
    FBarWidth = qMax(0, FBarWidth);
    const double f = FMaxValue > 0 ? FValue / FMaxValue * 100 : 0;
    FValueText = ProgressPercentText(f);
    update();
}

void TVxProgressBar::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // The bar width is stored in pixels, so it has to be worked out again for each new size.
    UpdateBar();
}

void TVxProgressBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The half-pixel inset puts the one-pixel border on pixel centres, inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setBrush(FTrackColor);
    p.setPen(FBorderVisible ? QPen(FBorderColor, 1) : Qt::NoPen);
    p.drawRect(r);
    p.fillRect(QRect(1, 1, FBarWidth, height() - 2), FProgressColor);
    if (FShowValue) {
        QFont f = font();
        f.setPixelSize(12);
        p.setFont(f);
        p.setPen(FValueColor);
        p.drawText(rect(), Qt::AlignCenter, FValueText);
    }
}

// ---------------------------------------------------------------- spin box

TVxSpinBox::TVxSpinBox(QWidget *parent) : QDoubleSpinBox(parent) {}

// Reads the field's text as a number in the widget's locale, after taking off prefix and suffix.
// Gives nothing for text that is not a number, for a non-finite value, or for more decimals than
// the box allows. It does not check the range; validate and fixup do that.
std::optional<double> TVxSpinBox::TypedNumber(const QString &AText) const
{
    QString bare = AText;
    if (!prefix().isEmpty() && bare.startsWith(prefix()))
        bare.remove(0, prefix().size());
    if (!suffix().isEmpty() && bare.endsWith(suffix()))
        bare.chop(suffix().size());
    bare = bare.trimmed();
    bool ok = false;
    const double typed = locale().toDouble(bare, &ok);
    const qsizetype point = bare.indexOf(locale().decimalPoint());
    // Counts the characters after the decimal point. With two decimals allowed, "12.25" has the
    // point at index 2 and 5 - 2 - 1 = 2 passes, while "12.255" gives 3 and is refused.
    if (!ok || !std::isfinite(typed) || (point >= 0 && bare.size() - point - 1 > decimals()))
        return std::nullopt;
    return typed;
}

QValidator::State TVxSpinBox::validate(QString &AText, int &APos) const
{
    const QValidator::State state = QDoubleSpinBox::validate(AText, APos);
    if (state != QValidator::Invalid)
        return state;
    // The base refuses the keystroke that crosses a limit, so typing 5000
    // where 3000 is the most would leave 500. A well-formed number outside
    // the range is let through and brought to the limit when the edit ends.
    const std::optional<double> typed = TypedNumber(AText);
    // Intermediate lets the typing go on without accepting the value, which leads Qt to call fixup
    // when the edit ends. A number inside the range that the base refused stays Invalid.
    return typed && (*typed < minimum() || *typed > maximum()) ? QValidator::Intermediate : state;
}

void TVxSpinBox::fixup(QString &AText) const
{
    const std::optional<double> typed = TypedNumber(AText);
    // The same test as in validate, so each number let through there is brought to the nearer
    // limit here: 5000 with a maximum of 3000 becomes the text for 3000. Prefix and suffix are put
    // back because the whole field text is replaced.
    if (typed && (*typed < minimum() || *typed > maximum()))
        AText = prefix() + textFromValue(std::clamp(*typed, minimum(), maximum())) + suffix();
    else
        QDoubleSpinBox::fixup(AText);
}

// Sets the value and restarts the history from it. Handlers of valueChanged run inside setValue
// and so before the history is overwritten. The history takes v as given, not as limited by the
// range.
void TVxSpinBox::SetValue(float v)
{
    setValue(v);
    SetPreValue(v);
}

void TVxSpinBox::SetPreValue(float v)
{
    FPrevValue = v;
    for (float &x : FPrevList)
        x = v;
}

// ---------------------------------------------------------------- splitter

namespace {

// The grip is a widget of its own but leaves its drawing to the splitter. The callback runs inside
// this paintEvent, the place where Qt allows a painter to be opened on the widget, so PaintGrip
// must not be called from elsewhere.
class TSplitterGrip : public QWidget
{
public:
    using QWidget::QWidget;
    std::function<void()> OnPaint;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (OnPaint)
            OnPaint();
    }
};

// True when the splitter stands upright and a drag therefore changes a width. FindTarget,
// CalcSplitSize and the mouse handlers must agree on this grouping.
bool IsVerticalAlign(TAlignLayout a)
{
    return a == TAlignLayout::Left || a == TAlignLayout::Right || a == TAlignLayout::MostLeft ||
           a == TAlignLayout::MostRight;
}

} // namespace

TVXSplitter::TVXSplitter(QWidget *parent)
    : QWidget(parent),
      FGripColor(VxTheme::Argb(VxTheme::Accent)),
      FGripHoverColor(VxTheme::Argb(VxTheme::Accent))
{
    // The smaller side is what SetAlign later takes as the thickness, so this makes 5 the default.
    resize(5, 5);
    auto *grip = new TSplitterGrip(this);
    grip->OnPaint = [this] { PaintGrip(); };
    grip->setCursor(Qt::PointingHandCursor);
    grip->setAttribute(Qt::WA_Hover);
    // Sends the grip's hover and mouse events through the splitter's eventFilter. The grip itself
    // belongs to the splitter as its child.
    grip->installEventFilter(this);
    // Must be assigned before PlaceGrip, which uses it without a null check.
    FGripControl = grip;
    PlaceGrip();
    RefreshCursor();
}

bool TVXSplitter::IsHorizontal() const { return FAlign == TAlignLayout::Top || FAlign == TAlignLayout::Bottom; }

void TVXSplitter::SetAlign(TAlignLayout v)
{
    // Measured before anything changes, as the smaller side is the thickness in either direction:
    // a 5 by 200 splitter turned to Top gets a fixed height of 5. The width bounds of the former
    // direction are then released so that it can stretch.
    const int thickness = qMin(width(), height());
    FAlign = v;
    PlaceGrip();
    RefreshCursor();
    resize(thickness, thickness);
    if (IsHorizontal())
        setFixedHeight(thickness), setMinimumWidth(0), setMaximumWidth(QWIDGETSIZE_MAX);
    else
        setFixedWidth(thickness), setMinimumHeight(0), setMaximumHeight(QWIDGETSIZE_MAX);
}

void TVXSplitter::SetGripHeight(int v) { FGripHeight = v; PlaceGrip(); }
void TVXSplitter::SetGripWidth(int v) { FGripWidth = v; PlaceGrip(); }
void TVXSplitter::SetGripColor(QColor c) { FGripColor = c; FGripControl->update(); }
void TVXSplitter::SetGripHoverColor(QColor c) { FGripHoverColor = c; FGripControl->update(); }
void TVXSplitter::SetDragAvailable(bool v) { FDragAvailable = v; RefreshCursor(); }
void TVXSplitter::SetShowGrip(bool v) { FShowGrip = v; FGripControl->setVisible(v); }

void TVXSplitter::PlaceGrip()
{
    // Grip centred along the splitter: GripHeight long, GripWidth (or the
    // splitter's thickness) across.
    if (IsHorizontal()) {
        // With a 200 by 5 splitter, a grip height of 30 and no grip width, the grip lands at (85,
        // 0) with size 30 by 5.
        const int across = FGripWidth > 0 ? FGripWidth : height();
        FGripControl->setGeometry((width() - FGripHeight) / 2, (height() - across) / 2, FGripHeight, across);
    } else {
        const int across = FGripWidth > 0 ? FGripWidth : width();
        FGripControl->setGeometry((width() - across) / 2, (height() - FGripHeight) / 2, across, FGripHeight);
    }
    FGripControl->setVisible(FShowGrip);
}

void TVXSplitter::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    PlaceGrip();
}

void TVXSplitter::RefreshCursor()
{
    if (!FDragAvailable)
        unsetCursor();
    else
        setCursor(IsHorizontal() ? Qt::SplitVCursor : Qt::SplitHCursor);
}

// Points towards the panel while there is room for it, and away from it once the splitter lies
// against the parent's edge, where the panel is collapsed. MostLeft and MostRight fall to the
// default and show no arrow.
Qt::ArrowType TVXSplitter::GripArrow() const
{
    const QWidget *p = parentWidget();
    switch (FAlign) {
    case TAlignLayout::Left: return x() != 0 ? Qt::LeftArrow : Qt::RightArrow;
    case TAlignLayout::Right: return (p && x() + width() != p->width()) ? Qt::RightArrow : Qt::LeftArrow;
    case TAlignLayout::Top: return y() != 0 ? Qt::UpArrow : Qt::DownArrow;
    case TAlignLayout::Bottom: return (p && y() + height() != p->height()) ? Qt::DownArrow : Qt::UpArrow;
    default: return Qt::NoArrow;
    }
}

void TVXSplitter::PaintGrip()
{
    QPainter p(FGripControl);
    const QRectF g = FGripControl->rect();
    // A hover colour of fully transparent black counts as none, and the normal grip colour is
    // kept.
    p.fillRect(g, (FGripHover && FGripHoverColor.rgba() != 0) ? FGripHoverColor : FGripColor);
    const double side = qMin(width(), height());
    // The arrow is fitted into a square as wide as the splitter is thick, centred on the grip. For
    // a 5 by 30 grip on a splitter 5 thick, the square starts at (0, 13) with side 5, and the
    // adjustment below trims it to y 13.5 to 17.5.
    QRectF sq(std::round(g.center().x() - side / 2), std::round(g.center().y() - side / 2), side, side);
    if (IsHorizontal())
        sq.adjust(0.5, 0, -0.5, 0);
    else
        sq.adjust(0, 0.5, 0, -0.5);
    QPolygonF tri;
    switch (GripArrow()) {
    case Qt::LeftArrow:
        tri << QPointF(sq.left(), sq.center().y()) << sq.topRight() << sq.bottomRight();
        break;
    case Qt::RightArrow:
        tri << sq.topLeft() << sq.bottomLeft() << QPointF(sq.right(), sq.center().y());
        break;
    case Qt::UpArrow:
        tri << QPointF(sq.center().x(), sq.top()) << sq.bottomLeft() << sq.bottomRight();
        break;
    case Qt::DownArrow:
        tri << sq.topLeft() << sq.topRight() << QPointF(sq.center().x(), sq.bottom());
        break;
    default: return;
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPolygon(tri);
}

bool TVXSplitter::eventFilter(QObject *obj, QEvent *e)
{
    if (obj == FGripControl) {
        switch (e->type()) {
        case QEvent::HoverEnter: FGripHover = true; FGripControl->update(); break;
        case QEvent::HoverLeave: FGripHover = false; FGripControl->update(); RefreshCursor(); break;
        // A single left click on the grip, released inside it, has the same effect as a double
        // click on the bar.
        case QEvent::MouseButtonRelease: {
            auto *me = static_cast<QMouseEvent *>(e);
            if (me->button() == Qt::LeftButton && FGripControl->rect().contains(me->position().toPoint()) &&
                OnDblClick)
                OnDblClick(this);
            return true;
        }
        // Consumed so that the press does not travel up to the splitter and start a drag.
        case QEvent::MouseButtonPress: return true;
        default: break;
        }
    }
    return QWidget::eventFilter(obj, e);
}

// Finds the panel to resize by probing one pixel beyond the splitter on its aligned side. A Left
// splitter at x 200 and y 0 with height 100 probes (199, 50). The first visible sibling in child
// order that contains the point wins; null means there is nothing to drag.
QWidget *TVXSplitter::FindTarget() const
{
    QWidget *parent = parentWidget();
    if (!parent)
        return nullptr;
    QPointF probe;
    switch (FAlign) {
    case TAlignLayout::Top: probe = QPointF(x() + width() / 2.0, y() - 1); break;
    case TAlignLayout::Left:
    case TAlignLayout::MostLeft: probe = QPointF(x() - 1, y() + height() / 2.0); break;
    case TAlignLayout::Right:
    case TAlignLayout::MostRight: probe = QPointF(x() + width() + 1, y() + height() / 2.0); break;
    case TAlignLayout::Bottom: probe = QPointF(x() + width() / 2.0, y() + height() + 1); break;
    default: return nullptr;
    }
    for (QObject *o : parent->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || w == this || !w->isVisibleTo(parent) || w->isWindow())
            continue;
        QRectF b = w->geometry();
        // A collapsed sibling still counts: widen it by 1 towards the probe.
        if (b.width() <= 0) {
            // A panel of width 0 at x 200 with the probe at 199 has its left edge moved to 199.
            // QRectF counts its edges as inside, so the panel is found and can be dragged open
            // again.
            if (probe.x() < b.left()) b.setLeft(b.left() - 1); else b.setRight(b.right() + 1);
        }
        if (b.height() <= 0) {
            if (probe.y() < b.top()) b.setTop(b.top() - 1); else b.setBottom(b.bottom() + 1);
        }
        if (b.contains(probe))
            return w;
    }
    return nullptr;
}

// Adds the pointer's way since the press to the target's present size, then applies the limits.
// Positions are local to the splitter, so where it moves along with the target the offset is a
// step and not a total: at width 200, a press at x 2 and a move to x 12 give 210. For Right and
// Bottom the sign turns, since dragging towards the target shrinks it.
double TVXSplitter::CalcSplitSize(QPointF p) const
{
    if (!FControl)
        return 0;
    const double offset = IsVerticalAlign(FAlign) ? p.x() - FDownPos.x() : p.y() - FDownPos.y();
    double size = 0;
    switch (FAlign) {
    case TAlignLayout::Top: size = FControl->height() + offset; break;
    case TAlignLayout::Left:
    case TAlignLayout::MostLeft: size = FControl->width() + offset; break;
    case TAlignLayout::Right:
    case TAlignLayout::MostRight: size = FControl->width() - offset; break;
    case TAlignLayout::Bottom: size = FControl->height() - offset; break;
    default: return 0;
    }
    if (size < FMinSize)
        size = FMinSize;
    else if (size > FMaxSize)
        size = FMaxSize;
    return size;
}

void TVXSplitter::mousePressEvent(QMouseEvent *e)
{
    QWidget::mousePressEvent(e);
    if (!FDragAvailable || e->button() != Qt::LeftButton || !parentWidget())
        return;
    // Set even if no target is found; mouseMoveEvent therefore tests FControl as well.
    FPressed = true;
    FDownPos = e->position();
    FControl = FindTarget();
    if (!FControl)
        return;
    QWidget *parent = parentWidget();
    const QMargins pad = parent->layout() ? parent->layout()->contentsMargins() : parent->contentsMargins();
    double limit;
    if (IsVerticalAlign(FAlign)) {
        // Room left for the target: the parent's width less everything else
        // that shares its row.
        double others = 0;
        for (QObject *o : parent->children()) {
            auto *w = qobject_cast<QWidget *>(o);
            if (!w || !w->isVisibleTo(parent) || w->isWindow())
                continue;
            if (w->geometry().bottom() < y() || w->geometry().top() > y() + height())
                continue;
            // In a layout only the fixed-width children are side-aligned
            // panels; the one that stretches gives the room.
            if (parent->layout() && w->minimumWidth() != w->maximumWidth())
                continue;
            others += w->width();
        }
        // The sum includes the splitter and a fixed-width target, so the target's own width is
        // added back. In a layout 800 wide without margins, with a target of 200, a splitter of 5
        // and a minimum of 20, this gives 800 - 20 - 205 + 200 = 775.
        limit = parent->width() - FMinSize - pad.left() - pad.right() - others + FControl->width();
    } else {
        limit = FControl->height() + parent->height() - FMinSize;
    }
    // A splitter nobody gave a maximum takes the layout limit as its first.
    FMaxSize = FMaxSize > 0 ? qMin(FMaxSize, limit) : limit;
    FOldSize = IsVerticalAlign(FAlign) ? FControl->width() : FControl->height();
    // The offset is zero at the press point, so this is the present size brought within the
    // limits.
    FNewSize = CalcSplitSize(FDownPos);
}

void TVXSplitter::mouseMoveEvent(QMouseEvent *e)
{
    RefreshCursor();
    QWidget::mouseMoveEvent(e);
    if (!FPressed || !FControl)
        return;
    double size = CalcSplitSize(e->position());
    if (size <= FMinSize)
        size = FMinSize;
    const double current = IsVerticalAlign(FAlign) ? FControl->width() : FControl->height();
    if (size != current) {
        const bool managed = parentWidget() && parentWidget()->layout();
        const int s = int(std::lrint(size));
        QRect g = FControl->geometry();
        switch (FAlign) {
        case TAlignLayout::Top: g.setHeight(s); break;
        case TAlignLayout::Left:
        case TAlignLayout::MostLeft: g.setWidth(s); break;
        case TAlignLayout::Right:
        // Moving the left edge of a QRect keeps its right edge in place, so a right-hand panel
        // grows leftwards: left 600 and width 200 with s = 210 gives left 590. Bottom does the
        // same with the top edge.
        case TAlignLayout::MostRight: g.setLeft(g.left() + g.width() - s); break;
        case TAlignLayout::Bottom: g.setTop(g.top() + g.height() - s); break;
        default: break;
        }
        if (managed) {
            // In a layout the size is the sibling's fixed extent; the layout
            // moves everything else.
            if (IsVerticalAlign(FAlign))
                FControl->setFixedWidth(s);
            else
                FControl->setFixedHeight(s);
            // Applies the new extent at once, so that OnChange and the next move work from the
            // updated geometry.
            parentWidget()->layout()->activate();
        } else {
            FControl->setGeometry(g);
        }
        FNewSize = size;
    }
    // Called for each move of a running drag, also when the size did not change.
    if (OnChange)
        OnChange(this);
}

void TVXSplitter::mouseReleaseEvent(QMouseEvent *e)
{
    QWidget::mouseReleaseEvent(e);
    FPressed = false;
    // The target is looked up afresh at each press, so no pointer to a sibling is kept between
    // drags.
    FControl = nullptr;
}

void TVXSplitter::mouseDoubleClickEvent(QMouseEvent *e)
{
    QWidget::mouseDoubleClickEvent(e);
    if (OnDblClick)
        OnDblClick(this);
}
