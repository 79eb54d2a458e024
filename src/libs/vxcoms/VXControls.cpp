/*
 * Implements the painted buttons of the control kit and the group that makes and holds speed
 * buttons. The speed button turns mouse events into a background colour, which paintEvent uses
 * later, and passes checks through SetIsChecked, where the rules for siblings under one parent are
 * applied. The icon button fades its fill with one animation shared by hover and focus, and can
 * fit its size to its text and icon. The group forwards its buttons' check events to its own
 * OnChange. Choose the group's select mode, button size and bitmap size before asking for items,
 * since they are read as items are made.
 */
#include "VXControls.h"

#include "libs/vxlib/kit/VxKitUtils.h"
#include "libs/vxlib/kit/VxTheme.h"
#include "talvik/TalvikError.h"

#include <QAction>
#include <QDialog>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVariantAnimation>
#include <cmath>

QColor ApplyOpacity(QColor c, double p)
{
    // The colour's own alpha is replaced, not scaled, and p must lie in 0 to 1: 0.2 gives 51.
    c.setAlpha(int(std::lrint(p * 255)));
    return c;
}

// ---------------------------------------------------------------- speed button

TVXSpeedButton::TVXSpeedButton(QWidget *parent)
    : QAbstractButton(parent),
      FBackgroundColor(VxTheme::Argb(0xFF000000)),
      FCheckedColor(VxTheme::Argb(VxTheme::CheckedGrey)),
      FDrawBackgroundColor(Qt::transparent),
      FBorderColor(VxTheme::Argb(VxTheme::Border)),
      FArrowColor(VxTheme::Argb(VxTheme::Accent))
{
    resize(24, 24);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

void TVXSpeedButton::SetDropDownMenu(QMenu *m) { FDropDownMenu = m; update(); }

void TVXSpeedButton::SetDropDownPopup(QWidget *p)
{
    FDropDownPopup = p;
    if (p)
        p->setWindowFlag(Qt::Popup, true);
}

void TVXSpeedButton::SetBitmap(const QImage &img) { FBitmap = img; update(); }
void TVXSpeedButton::SetArrowColor(QColor c) { FArrowColor = c; update(); }
void TVXSpeedButton::SetBackgroundColor(QColor c) { FBackgroundColor = c; update(); }
void TVXSpeedButton::SetCheckedColor(QColor c) { FCheckedColor = c; update(); }
void TVXSpeedButton::SetArrowVisible(bool v) { FArrowVisible = v; update(); }
void TVXSpeedButton::SetBorderVisible(bool v) { FBorderVisible = v; update(); }
void TVXSpeedButton::SetCheckedBorderVisible(bool v) { FCheckedBorderVisible = v; update(); }
void TVXSpeedButton::SetBitmapSize(int v) { FBitmapSize = v; update(); }
void TVXSpeedButton::SetHoverAlpha(double v) { FHoverAlpha = v; update(); }

// Every call drops the current check directly, even with an unchanged v, past the group rules and
// without OnCheckChanged, so set the check after this call.
void TVXSpeedButton::SetCanChecked(bool v)
{
    FCanChecked = v;
    FIsChecked = false;
}

void TVXSpeedButton::SetCheckBitmap(const QImage *img)
{
    if (!img)
        return;
    FCheckBitmap = *img;
    update();
}

void TVXSpeedButton::SetCalloutPanel(TCalloutRectangle *panel)
{
    FCalloutPanel = panel;
    if (panel)
        RefreshPanelCalloutOffset();
}

// Binds one action at a time; null just unbinds and leaves the enabled state as it was. If the old
// action was deleted, FAction is already null here and Qt has dropped its connections.
void TVXSpeedButton::SetAction(QAction *action)
{
    if (FAction) {
        disconnect(FAction, nullptr, this, nullptr);
        // A button bound again must not trigger for every action it had.
        disconnect(this, &QAbstractButton::clicked, FAction, nullptr);
    }
    FAction = action;
    if (!action)
        return;
    setEnabled(action->isEnabled());
    connect(action, &QAction::changed, this, [this] {
        if (FAction)
            setEnabled(FAction->isEnabled());
    });
    // With the action as receiver, this connection ends when the action does, and the disconnect
    // above can find it.
    connect(this, &QAbstractButton::clicked, action, [this] {
        if (FAction)
            FAction->trigger();
    });
}

QColor TVXSpeedButton::RestingColor() const
{
    return FIsChecked ? ApplyOpacity(FBackgroundColor, 0.1) : QColor(Qt::transparent);
}

// Sets the check under the group rules. With index -1 the value is taken as it is. In a group,
// checking is allowed and then clears siblings of the same index, while unchecking needs a permit.
// Take A and B in group 3, with A checked: SetIsChecked(true) on B sets B, gives A a permit and
// clears it, whereas SetIsChecked(false) on A is refused if no sibling belongs to another group.
void TVXSpeedButton::SetIsChecked(bool Value)
{
    if (!FCanChecked)
        return;
    bool applied = true;
    if (FGroupIndex == -1 || Value) {
        FIsChecked = Value;
    } else if (FIsChecked != Value) {
        // Unchecking a grouped button: allowed once by ForceFalseChecked, or
        // when the parent also holds speed buttons of another group.
        bool otherGroup = false;
        // Direct children of the same parent are searched, and index -1 counts as another group,
        // so one ungrouped speed button beside the group lets its members be unchecked.
        if (parentWidget())
            for (auto *b : parentWidget()->findChildren<TVXSpeedButton *>(Qt::FindDirectChildrenOnly))
                if (b != this && b->FGroupIndex != FGroupIndex)
                    otherGroup = true;
        if (FForceFalseChecked || otherGroup) {
            FForceFalseChecked = false;
            FIsChecked = Value;
        } else {
            applied = false;
        }
    } else {
        FForceFalseChecked = false;
    }
    if (applied) {
        FDrawBackgroundColor = RestingColor();
        update();
    }
    if (FGroupIndex != -1 && FIsChecked && parentWidget()) {
        for (auto *b : parentWidget()->findChildren<TVXSpeedButton *>(Qt::FindDirectChildrenOnly))
            if (b != this && b->FGroupIndex == FGroupIndex && b->FIsChecked) {
                // The permit has to come before the call, or the sibling could refuse. The nested
                // call goes no further, as the sibling is then unchecked and skips this loop.
                b->FForceFalseChecked = true;
                // Siblings change silently: no event for them.
                TNotifyProc keep = std::move(b->OnCheckChanged);
                b->OnCheckChanged = nullptr;
                b->SetIsChecked(false);
                b->OnCheckChanged = std::move(keep);
            }
    }
    // Runs last, with the siblings already cleared, and also when the value was unchanged or
    // refused, so a handler should read IsChecked. Nothing follows it, as the handler may delete
    // the button.
    if (OnCheckChanged)
        OnCheckChanged(this);
}

// Points the panel's callout at the middle of the button: the centre is mapped through global
// coordinates into the panel's, then half the callout width is taken off. A centre at 60 with a
// callout 20 wide gives offset 50.
void TVXSpeedButton::RefreshPanelCalloutOffset()
{
    if (!FCalloutPanel)
        return;
    const auto pos = FCalloutPanel->CalloutPosition();
    if (pos == TCalloutPosition::Top || pos == TCalloutPosition::Bottom) {
        const QPointF p = FCalloutPanel->mapFromGlobal(mapToGlobal(QPointF(width() / 2.0, 0)));
        FCalloutPanel->SetCalloutOffset(p.x() - FCalloutPanel->CalloutWidth() / 2);
    } else {
        const QPointF p = FCalloutPanel->mapFromGlobal(mapToGlobal(QPointF(0, height() / 2.0)));
        FCalloutPanel->SetCalloutOffset(p.y() - FCalloutPanel->CalloutWidth() / 2);
    }
}

QImage TVXSpeedButton::MakeScreenshotWithNotScenceScale() { return ControlToImage(this); }
QImage TVXSpeedButton::MakeScreenshotScaleSize(QSizeF ASize) { return ControlToImage(this, ASize); }

void TVXSpeedButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.fillRect(r, FDrawBackgroundColor);
    if (FBorderVisible || (FIsChecked && FCheckedBorderVisible)) {
        p.setPen(QPen(FBorderColor, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
    }
    if (FBitmap.isNull() || FBitmap.height() <= 0)
        return;
    const QImage &glyph = (FIsChecked && !FCheckBitmap.isNull()) ? FCheckBitmap : FBitmap;
    // FBitmapSize is the drawn width, and the height keeps the proportions: a 32 by 16 glyph at
    // size 16 is 8 high. The test keeps a zero width out of the division.
    const int h = glyph.width() == 0 ? 0 : int(std::lrint(double(glyph.height()) * FBitmapSize / glyph.width()));
    // The arrow takes 15 pixels, a gap of 8 and a width of 7. In a button 41 wide with a 16-pixel
    // glyph, x is (41 - 31) / 2 = 5, the arrow runs from 29 to 36, and 5 pixels remain on the
    // right.
    const int extra = FArrowVisible ? 15 : 0;
    const int x = int(std::lrint((width() - FBitmapSize - extra) / 2.0));
    const int y = int(std::lrint((height() - h) / 2.0));
    if (FArrowVisible) {
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF d(x + FBitmapSize + 8, std::round((height() - 4) / 2.0));
        const QPointF tri[3] = {QPointF(0, 0) + d, QPointF(7, 0) + d, QPointF(3.5, 4) + d};
        p.setPen(Qt::NoPen);
        p.setBrush(FArrowColor);
        p.drawPolygon(tri, 3);
    }
    if (glyph.width() > 0) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // A disabled button shows its picture faded, the same for every button.
        if (!isEnabled())
            p.setOpacity(0.35);
        p.drawImage(QRect(x, y, FBitmapSize, h), glyph);
    }
}

void TVXSpeedButton::enterEvent(QEnterEvent *e)
{
    FDrawBackgroundColor = ApplyOpacity(FBackgroundColor, FHoverAlpha);
    update();
    QAbstractButton::enterEvent(e);
}

void TVXSpeedButton::leaveEvent(QEvent *e)
{
    FDrawBackgroundColor = RestingColor();
    update();
    QAbstractButton::leaveEvent(e);
}

void TVXSpeedButton::mousePressEvent(QMouseEvent *e)
{
    FDrawBackgroundColor = ApplyOpacity(FBackgroundColor, 0.2);
    update();
    QAbstractButton::mousePressEvent(e);
}

void TVXSpeedButton::mouseReleaseEvent(QMouseEvent *e)
{
    // A popup goes before a menu, and both open at the button's lower left corner. Toggle buttons
    // open neither.
    if (!FCanChecked) {
        const QPoint below = mapToGlobal(QPoint(0, height()));
        if (FDropDownPopup) {
            FDropDownPopup->move(below);
            FDropDownPopup->show();
        } else if (FDropDownMenu) {
            FDropDownMenu->popup(below);
        }
    }
    // A release outside toggles nothing, and the base class sends no clicked. Inside, the check
    // changes first and clicked follows from the base class, so its handlers see the new state.
    if (rect().contains(e->position().toPoint())) {
        FDrawBackgroundColor = ApplyOpacity(FBackgroundColor, 0.1);
        if (FCanChecked) {
            // What the change sets off may free the button (a group that
            // rebuilds its items): nothing of it is touched then.
            QPointer<TVXSpeedButton> self(this);
            SetIsChecked(!FIsChecked);
            if (!self)
                return;
        }
    } else {
        FDrawBackgroundColor = RestingColor();
    }
    update();
    QAbstractButton::mouseReleaseEvent(e);
}

void TVXSpeedButton::resizeEvent(QResizeEvent *e)
{
    QAbstractButton::resizeEvent(e);
    RefreshPanelCalloutOffset();
}

void TVXSpeedButton::moveEvent(QMoveEvent *e)
{
    QAbstractButton::moveEvent(e);
    RefreshPanelCalloutOffset();
}

// ---------------------------------------------------------------- icon button

namespace {
constexpr double kLayoutMargin = 6;
constexpr double kIconGap = 3;
} // namespace

TVxIconButton::TVxIconButton(QWidget *parent)
    : QAbstractButton(parent),
      FText(QStringLiteral("Button")),
      FFillColor(VxTheme::Argb(0x00F0F0F0)),
      FHoverColor(VxTheme::Argb(VxTheme::HoverGrey)),
      FCurrentFill(FFillColor),
      FStroke(VxTheme::Argb(0xFF000000)),
      FFontColor(VxTheme::Argb(0xFF000000))
{
    QFont f = font();
    f.setPixelSize(12);
    setFont(f);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    resize(80, 28);
    FAnimate = new QVariantAnimation(this);
    FAnimate->setDuration(100);
    connect(FAnimate, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        FCurrentFill = v.value<QColor>();
        update();
    });
    // Qt runs slots in the order they were connected, so this one comes before handlers added by
    // the button's user, who find the dialog already finished.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!FInEnterKey)
            ApplyModalResult();
    });
}

// The drawn size becomes the picture's longer side, 32 for 32 by 20, replacing an earlier
// SetBitmapSize. A null image clears the picture but keeps the size.
void TVxIconButton::SetBitmap(const QImage &img)
{
    FBitmap = img;
    if (!img.isNull())
        FBitmapSize = qMax(img.width(), img.height());
    update();
    DoAutoSize();
}

void TVxIconButton::SetIconVisible(bool v) { FIconVisible = v; update(); DoAutoSize(); }
void TVxIconButton::SetText(const QString &t) { FText = t; update(); DoAutoSize(); }
void TVxIconButton::SetRadius(double r) { FRadius = r; update(); }
void TVxIconButton::SetBitmapSize(double v) { FBitmapSize = v; update(); DoAutoSize(); }
void TVxIconButton::SetAutoSize(bool v) { FAutoSize = v; DoAutoSize(); }
void TVxIconButton::SetFill(QColor c) { FFillColor = c; FCurrentFill = c; update(); }
void TVxIconButton::SetStroke(QColor c) { FStroke = c; update(); }
void TVxIconButton::SetFontColor(QColor c) { FFontColor = c; update(); }
void TVxIconButton::SetIconPosition(TVxIconPostion v) { FIconPosition = v; update(); }
void TVxIconButton::SetAlign(TAlignLayout v) { FAlign = v; DoAutoSize(); }

// The action must not be null. Calls add up, with earlier actions staying connected, so bind once.
void TVxIconButton::SetAction(QAction *action)
{
    connect(this, &QAbstractButton::clicked, action, &QAction::trigger);
    setEnabled(action->isEnabled());
    connect(action, &QAction::changed, this, [this, action] { setEnabled(action->isEnabled()); });
}

bool TVxIconButton::IsHoverAnimating() const { return FAnimate->state() == QAbstractAnimation::Running; }

QImage TVxIconButton::MakeScreenshotWithNotScenceScale() { return ControlToImage(this); }
QImage TVxIconButton::MakeScreenshotScaleSize(QSizeF ASize) { return ControlToImage(this, ASize); }

// Stopping first lets a new fade replace a running one. It begins at the given colour, whatever is
// showing.
void TVxIconButton::Animate(QColor from, QColor to)
{
    FAnimate->stop();
    FAnimate->setStartValue(from);
    FAnimate->setEndValue(to);
    FAnimate->start();
}

void TVxIconButton::enterEvent(QEnterEvent *e)
{
    Animate(FFillColor, FHoverColor);
    QAbstractButton::enterEvent(e);
}

void TVxIconButton::leaveEvent(QEvent *e)
{
    Animate(FHoverColor, FFillColor);
    QAbstractButton::leaveEvent(e);
}

void TVxIconButton::focusInEvent(QFocusEvent *e)
{
    Animate(FFillColor, FHoverColor);
    QAbstractButton::focusInEvent(e);
}

void TVxIconButton::focusOutEvent(QFocusEvent *e)
{
    Animate(FHoverColor, FFillColor);
    QAbstractButton::focusOutEvent(e);
}

void TVxIconButton::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Enter runs the click handler only; the modal result is for clicks.
        FInEnterKey = true;
        // The flag makes the constructor's handler leave the dialog open. Space is left to the
        // base class, whose click does apply the modal result.
        Q_EMIT clicked(false);
        FInEnterKey = false;
        e->accept();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

// 0 means no result. The top-level window is asked, so the button may sit at any depth in the
// dialog.
void TVxIconButton::ApplyModalResult()
{
    if (FModalResult == 0)
        return;
    if (auto *dlg = qobject_cast<QDialog *>(window()))
        dlg->done(FModalResult);
}

void TVxIconButton::resizeEvent(QResizeEvent *e)
{
    QAbstractButton::resizeEvent(e);
    DoAutoSize();
}

// Without auto size the present size is the hint. Otherwise the parts are summed: a text 40 wide
// and 15 high with a 16-pixel icon gives 12 + 40 + 1 + 16 + 3 = 72 by 16 + 12 = 28.
QSize TVxIconButton::sizeHint() const
{
    if (!FAutoSize)
        return size();
    const QFontMetricsF fm(font());
    double w = 2 * kLayoutMargin + fm.horizontalAdvance(FText) + 1;
    double h = fm.height();
    if (FIconVisible) {
        w += FBitmapSize + kIconGap;
        h = qMax(h, FBitmapSize);
    }
    h += 2 * kLayoutMargin;
    return QSize(int(std::ceil(w)), int(std::ceil(h)));
}

// The alignment decides which axis is fitted: Left takes the wanted width, Top the wanted height,
// None both. An alignment in neither list keeps its size.
void TVxIconButton::DoAutoSize()
{
    if (!FAutoSize || FInAutoSize)
        return;
    using A = TAlignLayout;
    const A a = FAlign;
    const QSize want = sizeHint();
    int w = width(), h = height();
    if (a == A::None || a == A::Left || a == A::Right || a == A::MostLeft || a == A::MostRight || a == A::HorzCenter ||
        a == A::Horizontal || a == A::Scale || a == A::Fit || a == A::FitLeft || a == A::FitRight)
        w = want.width();
    if (a == A::None || a == A::Top || a == A::Bottom || a == A::MostTop || a == A::MostBottom || a == A::VertCenter ||
        a == A::Vertical || a == A::Scale)
        h = want.height();
    if (w != width() || h != height()) {
        // resize can lead to resizeEvent, which calls back here; the flag ends that loop.
        FInAutoSize = true;
        resize(w, h);
        updateGeometry();
        FInAutoSize = false;
    }
}

void TVxIconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setBrush(FCurrentFill);
    p.setPen(FStroke.alpha() ? QPen(FStroke, 1) : Qt::NoPen);
    p.drawRoundedRect(r, FRadius, FRadius);
    QRectF inner = QRectF(rect()).adjusted(kLayoutMargin, kLayoutMargin, -kLayoutMargin, -kLayoutMargin);
    // The icon's strip is taken from the text area even with no bitmap, matching sizeHint. In a
    // button 80 wide with a 16-pixel icon on the left, the icon spans 6 to 22 and the text starts
    // at 25.
    if (FIconVisible) {
        QRectF icon;
        if (FIconPosition == TVxIconPostion::ipLeft) {
            icon = QRectF(inner.left(), inner.top(), FBitmapSize, inner.height());
            inner.setLeft(inner.left() + FBitmapSize + kIconGap);
        } else {
            icon = QRectF(inner.right() - FBitmapSize, inner.top(), FBitmapSize, inner.height());
            inner.setRight(inner.right() - FBitmapSize - kIconGap);
        }
        if (!FBitmap.isNull()) {
            QSizeF s = QSizeF(FBitmap.size()).scaled(QSizeF(FBitmapSize, FBitmapSize), Qt::KeepAspectRatio);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRectF(icon.center().x() - s.width() / 2, icon.center().y() - s.height() / 2, s.width(),
                               s.height()),
                        FBitmap);
        }
    }
    p.setPen(isEnabled() ? FFontColor : FFontColor.lighter(180));
    p.setFont(font());
    p.drawText(inner, Qt::AlignCenter | Qt::TextSingleLine, FText);
}

// ---------------------------------------------------------------- button group

TVxButtonGroup::TVxButtonGroup(QWidget *parent) : QWidget(parent) {}

TVxButtonGroup::~TVxButtonGroup()
{
    qDeleteAll(FItems);
    FItems.clear();
}

// The first call fixes the mode, a repeat with the same value passes, and a different value
// throws.
void TVxButtonGroup::SetIsMultiSelect(bool v)
{
    if (!FIsMultiSelect) {
        FIsMultiSelect = v;
        return;
    }
    if (*FIsMultiSelect != v)
        throw EBrimError(QStringLiteral("IsMultiSelect property can change once only."));
}

void TVxButtonGroup::SetItemCount(int N)
{
    N = qMax(0, N);
    if (N > FItemCount) {
        for (int i = FItemCount; i < N; ++i) {
            auto *b = new TVXSpeedButton(this);
            b->SetCanChecked(true);
            b->resize(int(ButtonSize), int(ButtonSize));
            b->SetBitmapSize(ButtonBitmapSize);
            // OnChange is looked up when the event comes, so it may be assigned after the items
            // are made.
            b->OnCheckChanged = [this](QObject *) {
                if (OnChange)
                    OnChange(this);
            };
            // Each button gets an index of its own, 0, 1, 2 and so on, so checking one leaves the
            // others alone: SetIsChecked clears siblings of equal index.
            if (IsMultiSelect())
                b->SetGroupIndex(int(FItems.size()));
            FItems.append(b);
            b->show();
        }
    } else {
        // Freed later: the group may shrink from the click of one of its own
        // buttons, whose event is still running.
        for (int i = FItemCount; i > N && !FItems.isEmpty(); --i) {
            TVXSpeedButton *b = FItems.takeLast();
            b->hide();
            // Leaving the parent now takes the button out of ChildIndex and sibling searches,
            // though the object lives on until the event loop frees it. It is hidden first because
            // a widget without a parent is a window.
            b->setParent(nullptr);
            b->deleteLater();
        }
    }
    FItemCount = N;
}

// Counts the group's widget children, not positions in FItems: with one label added before the
// buttons, the first button has index 1. Other objects are passed over, and -1 means not found.
int TVxButtonGroup::ChildIndex(QWidget *w) const
{
    int i = 0;
    for (QObject *o : children()) {
        if (o == w)
            return i;
        if (o->isWidgetType())
            ++i;
    }
    return -1;
}

int TVxButtonGroup::SelectedIndex() const
{
    if (IsMultiSelect())
        return -1;
    for (auto *b : FItems)
        if (b->IsChecked())
            return ChildIndex(b);
    return -1;
}

void TVxButtonGroup::SetSelectedIndex(int I)
{
    if (IsMultiSelect())
        return;
    for (auto *b : FItems)
        if (ChildIndex(b) == I) {
            b->SetIsChecked(true);
            return;
        }
}
