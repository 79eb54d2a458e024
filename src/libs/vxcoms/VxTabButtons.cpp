/*
 * Turns a comma-separated caption string, or a list of data items, into a strip of tab widgets and
 * keeps one of them selected. Rebuild is the centre: it splits the text, replaces the tabs, lays
 * them out, refills the popup menu and selects the first tab. The tabs hold no colours or style of
 * their own beyond the caption colour; they ask the bar while painting and report clicks back to
 * it. In tsButton and tsFlat the tabs share the width evenly, while tsOld gives them their own
 * widths and scrolls through FStartIndex when they do not fit. In that style LayoutOld decides
 * which tabs are hidden, and the scrolling code reads the result back from the widgets.
 */
#include "VxTabButtons.h"

#include "libs/vxlib/kit/VxTheme.h"
#include "talvik/TalvikError.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>

using VxTheme::Argb;

// Splits on commas and leaves blanks untouched. A quote counts only as the first character of a
// field, where it protects commas and a doubled quote stands for one: a,"b,c",d gives a / b,c / d.
// Empty text gives no fields at all, whereas a lone comma gives two empty ones. A quote that is
// never closed runs to the end of the text.
QStringList SplitDelimitedStrict(const QString &text)
{
    QStringList out;
    if (text.isEmpty())
        return out;
    int i = 0;
    const int n = int(text.size());
    while (true) {
        QString field;
        if (i < n && text[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text[i] == QLatin1Char('"')) {
                    // This test for a doubled quote has to come before the closing case, or the
                    // first of the pair would end the field.
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i++];
            }
            // Anything between the closing quote and the comma belongs to it.
            while (i < n && text[i] != QLatin1Char(','))
                field += text[i++];
        } else {
            while (i < n && text[i] != QLatin1Char(','))
                field += text[i++];
        }
        out.append(field);
        if (i >= n)
            break;
        ++i; // the comma; a trailing comma gives an empty last caption
        if (i >= n) {
            out.append(QString());
            break;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
TVxTabButton::TVxTabButton(TVxTabButtonBar *bar) : QWidget(bar), FBar(bar)
{
    setAttribute(Qt::WA_Hover);
    setContentsMargins(4, 0, 4, 0);
    FCaptionColor = bar->TextColor();
}

// Caches the caption width for ValdateNow, so each change of text or font size must call it.
// setPixelSize needs a value above zero, hence the lower limit of 1.
void TVxTabButton::Measure()
{
    QFont f = font();
    f.setPixelSize(qMax(1, int(std::lround(FFontSize))));
    FTextWidth = QFontMetricsF(f).horizontalAdvance(FText);
}

void TVxTabButton::SetText(const QString &s)
{
    FText = s;
    Measure();
    update();
}

void TVxTabButton::SetIcon(const QImage &b)
{
    FIcon = b;
    update();
}

// The icon is tested here and not at paint time, so it must be set first; that is why Rebuild
// calls UpdateIcons before ApplyIconOnly.
void TVxTabButton::SetIsIconOnly(bool v)
{
    // Without an icon the caption stays.
    FIsIconOnly = v && !FIcon.isNull() && FIcon.width() > 0;
    update();
}

void TVxTabButton::SetCaptionColor(QColor c)
{
    FCaptionColor = c;
    update();
}

void TVxTabButton::SetCaptionFontSize(double s)
{
    FFontSize = s;
    Measure();
    update();
}

// Sets the width tsOld uses for unequal tabs. A caption 43.2 wide gives 63.2, rounded up to 64;
// the side margins of 4 each leave 56 for the text, so it is not elided. The height stays as it
// was.
void TVxTabButton::ValdateNow() { resize(int(std::ceil(FTextWidth + 20)), height()); }

// A selected tab keeps the normal text colour under the mouse, so only the other tabs show a hover
// effect.
void TVxTabButton::enterEvent(QEnterEvent *e)
{
    QWidget::enterEvent(e);
    if (FSelected) {
        FCaptionColor = FBar->TextColor();
        FMouseState = TMouseState::MsNone;
    } else {
        FCaptionColor = FBar->HoverColor();
        FMouseState = TMouseState::MsOver;
    }
    update();
}

void TVxTabButton::leaveEvent(QEvent *e)
{
    QWidget::leaveEvent(e);
    FCaptionColor = FBar->TextColor();
    FMouseState = TMouseState::MsOut;
    update();
}

void TVxTabButton::mouseReleaseEvent(QMouseEvent *e)
{
    QWidget::mouseReleaseEvent(e);
    // A release outside the tab does nothing, so a press can be cancelled by dragging away.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        FBar->TabClicked(this);
}

void TVxTabButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    switch (FBar->Style()) {
    case TVxTabButtonBarStyle::tsButton:
        PaintButton(p);
        break;
    case TVxTabButtonBarStyle::tsFlat:
        PaintFlat(p);
        break;
    case TVxTabButtonBarStyle::tsOld:
        PaintOld(p);
        break;
    }
    // The icon replaces the caption but not the background, which the style painter has already
    // drawn.
    if (FIsIconOnly) {
        const QPointF at((width() - FIcon.width()) / 2.0, (height() - FIcon.height()) / 2.0);
        p.drawImage(at, FIcon);
        return;
    }
    QFont f = font();
    f.setPixelSize(qMax(1, int(std::lround(FFontSize))));
    p.setFont(f);
    p.setPen(FCaptionColor);
    const QRect r = contentsRect();
    // In the even layouts the width does not depend on the caption, so a long one is cut with an
    // ellipsis here.
    p.drawText(r, Qt::AlignCenter, QFontMetrics(f).elidedText(FText, Qt::ElideRight, r.width()));
}

namespace {

// A rectangle outline drawn on chosen sides, with the chosen corners rounded.
void DrawSides(QPainter &p, QRectF r, bool top, bool left, bool bottom, bool right, double radius, bool roundTL,
               bool roundTR, bool roundBR, bool roundBL, QColor fill, QColor stroke)
{
    // Limits a radius to half the shorter side so that opposite corners cannot overlap: 20 on a 60
    // by 30 rectangle becomes 15. A corner that is switched off gets 0, which collapses its curve
    // to a square corner.
    auto rad = [&](bool on) { return on ? std::min(radius, std::min(r.width(), r.height()) / 2) : 0.0; };
    const double tl = rad(roundTL), tr = rad(roundTR), br = rad(roundBR), bl = rad(roundBL);
    QPainterPath shape;
    shape.moveTo(r.left() + tl, r.top());
    shape.lineTo(r.right() - tr, r.top());
    shape.quadTo(r.topRight(), QPointF(r.right(), r.top() + tr));
    shape.lineTo(r.right(), r.bottom() - br);
    shape.quadTo(r.bottomRight(), QPointF(r.right() - br, r.bottom()));
    shape.lineTo(r.left() + bl, r.bottom());
    shape.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - bl));
    shape.lineTo(r.left(), r.top() + tl);
    shape.quadTo(r.topLeft(), QPointF(r.left() + tl, r.top()));
    // The fill covers the whole shape whichever sides are wanted; only the outline below leaves
    // sides out.
    p.fillPath(shape, fill);
    p.setPen(QPen(stroke, 1));
    p.setBrush(Qt::NoBrush);
    // Each side starts with its own moveTo, so a missing side leaves a real gap. Going clockwise,
    // a side also draws the corner at its end, but only if the next side is drawn too; otherwise
    // it runs straight into the corner.
    QPainterPath lines;
    if (top) {
        lines.moveTo(r.left() + (left ? tl : 0), r.top());
        lines.lineTo(r.right() - (right ? tr : 0), r.top());
        if (right)
            lines.quadTo(r.topRight(), QPointF(r.right(), r.top() + tr));
    }
    if (right) {
        lines.moveTo(r.right(), r.top() + (top ? tr : 0));
        lines.lineTo(r.right(), r.bottom() - (bottom ? br : 0));
        if (bottom)
            lines.quadTo(r.bottomRight(), QPointF(r.right() - br, r.bottom()));
    }
    if (bottom) {
        lines.moveTo(r.right() - (right ? br : 0), r.bottom());
        lines.lineTo(r.left() + (left ? bl : 0), r.bottom());
        if (left)
            lines.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - bl));
    }
    if (left) {
        lines.moveTo(r.left(), r.bottom() - (bottom ? bl : 0));
        lines.lineTo(r.left(), r.top() + (top ? tl : 0));
        if (top)
            lines.quadTo(r.topLeft(), QPointF(r.left() + tl, r.top()));
    }
    p.drawPath(lines);
}

} // namespace

// Makes the row look like one rounded box: the outer tabs carry the rounded ends and the middle
// ones have only top and bottom edges. FTabIndex must match the position in the bar, which Rebuild
// ensures.
void TVxTabButton::PaintButton(QPainter &p)
{
    const int n = FBar->ItemCount();
    const int i = FTabIndex;
    // Moving in by half a pixel centres the one-pixel pen on whole pixels; on the bare edge,
    // antialiasing would smear it over two.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    bool top = true, bottom = true, left = true, right = true;
    bool rl = true, rr = true;
    if (n > 1) {
        if (i == 0) {
            right = false;
            rr = false;
        } else if (i == n - 1) {
            if (n > 2) {
                left = false;
                rl = false;
            }
        } else {
            left = right = rl = rr = false;
        }
    }
    const double radius = (n > 2 && i > 0 && i < n - 1) ? 0 : FBar->Radius();
    DrawSides(p, r, top, left, bottom, right, radius, rl, rr, rr, rl, FSelected ? FBar->SelColor() : FBar->ItemColor(),
              FBar->BorderColor());
    p.setPen(QPen(FBar->BorderColor(), 1));
    // Neighbours are separated by a line at the shared edge.
    if (n > 2 && i > 0 && i < n - 1)
        p.drawLine(QPointF(r.left(), r.top()), QPointF(r.left(), r.bottom()));
    // Middle tabs draw their left edge, which leaves the edge before the last tab to the next to
    // last one. With four tabs, tab 1 draws its left line and tab 2 both of its lines, so each of
    // the three shared edges is drawn once.
    if (n >= 2 && i == n - 2)
        p.drawLine(QPointF(r.right(), r.top()), QPointF(r.right(), r.bottom()));
}

// The one-pixel line is drawn piece by piece, each tab painting its own width, and the selected
// tab thickens its piece to four pixels.
void TVxTabButton::PaintFlat(QPainter &p)
{
    if (FBar->BottomLineVisible())
        p.fillRect(QRectF(0, height() - 1, width(), 1), FBar->SelColor());
    if (FSelected)
        p.fillRect(QRectF(0, height() - 4, width(), 4), FBar->SelColor());
}

void TVxTabButton::PaintOld(QPainter &p)
{
    const bool topDir = FBar->Direction() == TTabBarDirection::DrTop;
    QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The selected tab reaches one pixel further, over the base line.
    if (!FSelected)
        r = topDir ? r.adjusted(0, 0, 0, -1) : r.adjusted(0, 1, 0, 0);
    // Selection is tested before hover, because a tab that was just clicked is still in the MsOver
    // state.
    const QColor fill = FSelected ? FBar->SelColor()
                        : FMouseState == TMouseState::MsOver ? FBar->ItemOverColor()
                                                             : FBar->ItemColor();
    // The side facing the base line is left open and unrounded, so that the tab joins what lies
    // beyond it.
    if (topDir)
        DrawSides(p, r, true, true, false, true, FBar->Radius(), true, true, false, false, fill, FBar->BorderColor());
    else
        DrawSides(p, r, false, true, true, true, FBar->Radius(), false, false, true, true, fill, FBar->BorderColor());
}

// ---------------------------------------------------------------------------
TVxTabArrowButton::TVxTabArrowButton(Qt::ArrowType dir, QWidget *parent) : TVXSpeedButton(parent), FDir(dir) {}

void TVxTabArrowButton::paintEvent(QPaintEvent *e)
{
    TVXSpeedButton::paintEvent(e);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Truncating keeps the 7 by 7 box on whole pixels: a 30 pixel button gives 11.5, so the box
    // starts at 11.
    const QRectF box(std::trunc((width() - 7) / 2.0), std::trunc((height() - 7) / 2.0), 7, 7);
    QPolygonF tri;
    const double l = box.left(), t = box.top(), r = box.right(), b = box.bottom();
    switch (FDir) {
    case Qt::LeftArrow:
        tri << QPointF(l, t + 3.5) << QPointF(r, t) << QPointF(r, b);
        break;
    case Qt::RightArrow:
        tri << QPointF(r, t + 3.5) << QPointF(l, t) << QPointF(l, b);
        break;
    default:
        tri << QPointF(l + 3.5, b) << QPointF(l, t) << QPointF(r, t);
        break;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPolygon(tri);
}

void TVxTabArrowButton::mousePressEvent(QMouseEvent *e)
{
    TVXSpeedButton::mousePressEvent(e);
    if (OnPressed)
        OnPressed();
}

// OnReleased goes first so that auto-scroll has ended before the base class handles the release,
// which is where QAbstractButton emits clicked.
void TVxTabArrowButton::mouseReleaseEvent(QMouseEvent *e)
{
    if (OnReleased)
        OnReleased();
    TVXSpeedButton::mouseReleaseEvent(e);
}

// ---------------------------------------------------------------------------
TVxTabButtonBar::TVxTabButtonBar(QWidget *parent)
    : QWidget(parent), SelLineColor(Argb(0xFF41C7D6)), Color(Argb(0xFFF0F0F0)), BottomLineColor(Argb(0xFF41C7D6)),
      TabLineColor(Argb(0xFF41C7D6)), FSelColor(Argb(VxTheme::Accent)), FHoverColor(Argb(VxTheme::TabHoverText)),
      FBorderColor(Argb(VxTheme::TabBorder)), FTextColor(Argb(VxTheme::DarkText)), FItemOverColor(Argb(VxTheme::TabItemOver)),
      FBackgroundColor(Argb(VxTheme::TabItem)), FItemColor(Argb(VxTheme::TabItem))
{
    resize(100, 30);
    // Created once as a child of the bar and only cleared and refilled later, so the pointer stays
    // valid for the bar's whole life.
    FPopupMenu = new QMenu(this);
}

TVxTabButtonBar::~TVxTabButtonBar()
{
    StopAutoScroll();
    // Drops the pointers only. The tabs are child widgets, which QWidget's destructor deletes.
    FItems.clear();
}

// Setting the same text again keeps the tabs and the selection and fires no events; Rebuild, by
// contrast, goes back to the first tab.
void TVxTabButtonBar::SetText(const QString &V)
{
    if (V == FText)
        return;
    Rebuild(V);
}

// Replaces each tab even if the text is unchanged. With at least one caption it ends by selecting
// the first, so OnSelected and OnChange fire; with none, SelectedIndex() is -1 and neither fires.
void TVxTabButtonBar::Rebuild(const QString &V)
{
    FText = V;
    FStartIndex = 0;
    setUpdatesEnabled(false);
    qDeleteAll(FItems);
    FItems.clear();
    // Must be cleared along with the tabs: the old pointer is now dangling, and SetSelectedItem
    // compares against it.
    FSelItem = nullptr;
    const QStringList captions = SplitDelimitedStrict(V);
    const int n = int(captions.size());
    int x = 0;
    const int w = n > 0 ? width() / n : 0;
    for (int i = 0; i < n; ++i) {
        auto *tab = new TVxTabButton(this);
        tab->setGeometry(x, 0, w, height());
        x += w;
        tab->FTabIndex = i;
        tab->SetCaptionFontSize(FTextSize);
        tab->SetText(captions[i]);
        tab->SetCaptionColor(FTextColor);
        // Qt does not show a child by itself when it is added to a parent that is already visible.
        tab->show();
        FItems.append(tab);
    }
    LayoutOld();
    UpdateIcons();
    RebuildMenu();
    ApplyIconOnly();
    if (!FItems.isEmpty())
        SetSelectedItem(FItems.first());
    setUpdatesEnabled(true);
    update();
}

void TVxTabButtonBar::SetDataProvider(std::vector<std::unique_ptr<TItemData>> list)
{
    // Stored before Rebuild because RebuildMenu takes its texts from here. Rebuild is called
    // directly instead of SetText, so new data behind the same captions still gets fresh tabs.
    FDataProvider = std::move(list);
    QStringList texts;
    for (const auto &d : FDataProvider)
        texts.append(d->Text);
    Rebuild(texts.join(QLatin1Char(',')));
    for (int i = 0; i < FItems.size() && i < int(FDataProvider.size()); ++i)
        FItems[i]->TagObject = FDataProvider[i]->Data;
    RebuildMenu();
}

int TVxTabButtonBar::SelectedIndex() const { return FSelItem ? int(FItems.indexOf(FSelItem)) : -1; }

void TVxTabButtonBar::SetSelectedIndex(int I)
{
    // This check has to precede the clamp, whose upper limit would be -1 for an empty bar, below
    // its lower limit. Otherwise an index out of range is pulled in: with three tabs, 7 selects
    // the last and -1 the first.
    if (FItems.isEmpty())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(I));
    SetSelectedItem(FItems[std::clamp(I, 0, int(FItems.size()) - 1)]);
}

// The single way to change the selection. A null or already selected tab returns early without
// events; otherwise flags, scrolling and layout are all finished before OnSelected and then
// OnChange run, so handlers see the new state.
void TVxTabButtonBar::SetSelectedItem(TVxTabButton *T)
{
    if (T == FSelItem || !T)
        return;
    FSelItem = T;
    for (TVxTabButton *t : std::as_const(FItems)) {
        t->FSelected = t == T;
        t->SetCaptionColor(FTextColor);
    }
    if (FStyle == TVxTabButtonBarStyle::tsOld && !FIsShowAllItems)
        ScrollSelectedIntoView();
    LayoutOld();
    update();
    if (OnSelected)
        OnSelected(this, int(FItems.indexOf(T)));
    if (OnChange)
        OnChange(this);
}

// OnItemClick follows the selection events and also fires for a click on the tab that is already
// selected, when those stay silent.
void TVxTabButtonBar::TabClicked(TVxTabButton *t)
{
    SetSelectedItem(t);
    if (OnItemClick)
        OnItemClick(t, t->TagObject);
}

// Starts at FStartIndex because tabs scrolled off to the left are hidden without being moved, so
// their old geometry could still match. Null means no hit, or a hit on a tab whose TagObject is
// null.
QObject *TVxTabButtonBar::GetItemWithMousePoint(double AX, double AY) const
{
    for (int i = FStartIndex; i < FItems.size(); ++i) {
        const QRect g = FItems[i]->geometry();
        if (AX > g.left() && AX < g.left() + g.width() && AY >= 0 && AY <= height())
            return FItems[i]->TagObject;
    }
    return nullptr;
}

// With fewer icons than tabs, the remaining tabs are left as they are.
void TVxTabButtonBar::UpdateIcons()
{
    for (int i = 0; i < FItems.size() && i < FIconItems.size(); ++i)
        FItems[i]->SetIcon(FIconItems[i]);
}

void TVxTabButtonBar::SetIsIconOnly(bool v)
{
    FIsIconOnly = v;
    ApplyIconOnly();
}

void TVxTabButtonBar::ApplyIconOnly()
{
    for (TVxTabButton *t : std::as_const(FItems))
        t->SetIsIconOnly(FIsIconOnly);
}

void TVxTabButtonBar::SetTextColor(QColor c)
{
    FTextColor = c;
    for (TVxTabButton *t : std::as_const(FItems))
        t->SetCaptionColor(c);
}

void TVxTabButtonBar::SetStyle(TVxTabButtonBarStyle s)
{
    FStyle = s;
    // The arrow buttons must exist before LayoutOld runs, as it returns at once without them. Both
    // layouts are called because each skips styles it does not serve, and LayoutEven also shows
    // tabs that LayoutOld had hidden.
    if (s == TVxTabButtonBarStyle::tsOld)
        CreateOldButtons();
    else
        RemoveOldButtons();
    LayoutEven();
    LayoutOld();
    update();
}

void TVxTabButtonBar::SetRadius(double r)
{
    FRadius = r;
    update();
    for (auto *t : std::as_const(FItems))
        t->update();
}
// Handing the current radius back to SetRadius changes no value; it is a way to repaint the bar
// and each tab. The setters below that affect tab painting do the same.
void TVxTabButtonBar::SetBorderColor(QColor c)
{
    FBorderColor = c;
    SetRadius(FRadius);
}
void TVxTabButtonBar::SetSelColor(QColor c)
{
    FSelColor = c;
    SetRadius(FRadius);
}
void TVxTabButtonBar::SetItemOverColor(QColor c)
{
    FItemOverColor = c;
    SetRadius(FRadius);
}
void TVxTabButtonBar::SetItemColor(QColor c)
{
    FItemColor = c;
    SetRadius(FRadius);
}
void TVxTabButtonBar::SetBackgroundColor(QColor c)
{
    FBackgroundColor = c;
    update();
}
void TVxTabButtonBar::SetBottomLineVisible(bool v)
{
    FBottomLineVisible = v;
    SetRadius(FRadius);
}
void TVxTabButtonBar::SetShowAllItems(bool v)
{
    FIsShowAllItems = v;
    LayoutOld();
}
void TVxTabButtonBar::SetMonospaced(bool v)
{
    FMonospaced = v;
    LayoutOld();
}
void TVxTabButtonBar::SetDirection(TTabBarDirection d)
{
    FDirection = d;
    LayoutOld();
    update();
}

// The three buttons are created and removed together, so a test of FLeftBtn stands for all of
// them. They start hidden, and LayoutOld places and shows them when the tabs do not fit.
void TVxTabButtonBar::CreateOldButtons()
{
    if (FLeftBtn)
        return;
    const int h = height();
    FLeftBtn = new TVxTabArrowButton(Qt::LeftArrow, this);
    FLeftBtn->setGeometry(0, 0, h, h);
    FRightBtn = new TVxTabArrowButton(Qt::RightArrow, this);
    FRightBtn->setGeometry(width() - h, 0, h, h);
    FMenuButton = new TVxTabArrowButton(Qt::DownArrow, this);
    FLeftBtn->hide();
    FRightBtn->hide();
    FMenuButton->hide();
    // A short click moves one tab through clicked, while holding the button starts the repeating
    // timer through OnPressed.
    connect(FLeftBtn, &QAbstractButton::clicked, this, [this] { ScrollStep(-1); });
    connect(FRightBtn, &QAbstractButton::clicked, this, [this] { ScrollStep(1); });
    FLeftBtn->OnPressed = [this] { StartAutoScroll(-1); };
    FRightBtn->OnPressed = [this] { StartAutoScroll(1); };
    FLeftBtn->OnReleased = FRightBtn->OnReleased = [this] { StopAutoScroll(); };
    FMenuButton->OnPressed = [this] { FPopupMenu->popup(MenuPoint()); };
}

void TVxTabButtonBar::RemoveOldButtons()
{
    // Ends auto-scroll first, because a deleted button can no longer report the release that would
    // stop the timer.
    StopAutoScroll();
    delete FLeftBtn;
    delete FRightBtn;
    delete FMenuButton;
    FLeftBtn = FRightBtn = FMenuButton = nullptr;
}

QPoint TVxTabButtonBar::MenuPoint() const
{
    if (!FMenuButton)
        return mapToGlobal(QPoint(0, height()));
    const QPoint corner = FDirection == TTabBarDirection::DrBottom ? QPoint(0, 0) : QPoint(0, FMenuButton->height());
    return FMenuButton->mapToGlobal(corner);
}

void TVxTabButtonBar::RebuildMenu()
{
    FPopupMenu->clear();
    auto add = [this](int i, const QString &text) {
        QAction *a = FPopupMenu->addAction(text);
        // Captures the index, not the tab, since tabs are replaced on a rebuild; the range check
        // covers a shorter list.
        connect(a, &QAction::triggered, this, [this, i] {
            if (i >= FItems.size())
                return;
            if (FItems[i] != FSelItem)
                SetSelectedItem(FItems[i]);
            // Still needed after the selection: choosing the tab that is already selected skips
            // SetSelectedItem, yet that tab may be scrolled out of view.
            if (FItems[i]->isHidden())
                SetStartIndex(i);
        });
    };
    if (!FDataProvider.empty())
        for (int i = 0; i < int(FDataProvider.size()); ++i)
            add(i, FDataProvider[i]->Text);
    else
        for (int i = 0; i < FItems.size(); ++i)
            add(i, FItems[i]->Text());
}

void TVxTabButtonBar::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    LayoutEven();
    LayoutOld();
}

void TVxTabButtonBar::LayoutEven()
{
    if (FStyle == TVxTabButtonBarStyle::tsOld || FItems.isEmpty())
        return;
    // Whole-pixel division leaves any remainder empty at the right: three tabs in 100 pixels get
    // 33 each and 1 is left over. The empty check above also prevents a division by zero.
    const int w = width() / int(FItems.size());
    for (int i = 0; i < FItems.size(); ++i) {
        FItems[i]->setGeometry(i * w, 0, w, height());
        FItems[i]->show();
    }
}

double TVxTabButtonBar::AvailableWidth() const { return FAvailWidth; }

// Adds up the width the tabs need, shows the arrow and menu buttons if that exceeds the bar, then
// places tabs from FStartIndex on. A tab that does not fit completely is hidden, not clipped. For
// example, four tabs of 64 need 252; in a 200 by 30 bar they start at x = 30 with a limit of 140,
// so the first ends at 94 and shows, while the second would end at 157 and is hidden.
void TVxTabButtonBar::LayoutOld()
{
    if (FStyle != TVxTabButtonBarStyle::tsOld || !FLeftBtn)
        return;
    const int n = int(FItems.size());
    const int h = height();
    const double W = width();
    double needed = 0;
    double sharedWidth = FItemWidth;
    if (FIsShowAllItems) {
        // Equal to the bar width, so the overflow test below fails and no scroll buttons appear;
        // the tabs shrink instead. Five tabs with an FItemWidth of 100 in 400 pixels get 80 each.
        needed = W;
        if (n > 0 && n * FItemWidth > W)
            sharedWidth = W / n;
    } else if (FMonospaced)
        needed = n * FItemWidth;
    else
        for (TVxTabButton *t : std::as_const(FItems)) {
            t->ValdateNow();
            // One pixel less per tab, because neighbours overlap by one so that their borders fall
            // on the same line.
            needed += t->width() - 1;
        }
    double x = 0;
    if (needed > W) {
        FAvailWidth = W;
        FLeftBtn->setGeometry(0, 0, h, h);
        FLeftBtn->show();
        x = contentsMargins().left() + FLeftBtn->width();
        FMenuButton->setGeometry(int(W) - h, 0, h, h);
        FMenuButton->show();
        FRightBtn->setGeometry(int(W) - 2 * h, 0, h, h);
        FRightBtn->show();
        // FAvailWidth is a right-hand limit in bar coordinates, not a free width. The left button
        // is not subtracted because x already starts behind it.
        FAvailWidth -= FMenuButton->width() + FRightBtn->width();
    } else {
        FLeftBtn->hide();
        FRightBtn->hide();
        FMenuButton->hide();
        FAvailWidth = W;
        x = contentsMargins().left();
    }
    const bool bottomDir = FDirection == TTabBarDirection::DrBottom;
    const int top = bottomDir ? 1 : 2;
    // Leaves one row free for the base line: at height 30, DrTop tabs take rows 2 to 28 with the
    // line in row 29, and DrBottom tabs take rows 1 to 27 with the line in row 0.
    const int tabH = qMax(0, (bottomDir ? h - 2 : h - 1) - top);
    for (int i = 0; i < n; ++i) {
        TVxTabButton *t = FItems[i];
        if (i < FStartIndex) {
            t->hide();
            continue;
        }
        const double w = FIsShowAllItems ? sharedWidth : FMonospaced ? FItemWidth : t->width();
        t->setGeometry(int(std::lround(x)), top, int(std::lround(w)), tabH);
        t->setVisible(x + w <= FAvailWidth);
        x = x + w - 1;
    }
    update();
}

// Relies on LayoutOld hiding each tab that does not fit. isHidden is used because isVisible would
// also be false while the bar itself is not on screen.
bool TVxTabButtonBar::TabFullyShown(int i) const { return i >= 0 && i < FItems.size() && !FItems[i]->isHidden(); }

void TVxTabButtonBar::SetStartIndex(int V)
{
    double W = width();
    if (FLeftBtn && !FLeftBtn->isHidden())
        W -= FLeftBtn->width() + FRightBtn->width() + FMenuButton->width();
    // Finds the furthest useful start by taking widths off from the last tab backwards. With 110
    // pixels left after the buttons and four tabs of 64, the last leaves 46 and the third goes
    // below zero, so the limit is index 3. If all tabs fit it stays 0, which undoes any scrolling.
    int largest = 0;
    for (int i = int(FItems.size()) - 1; i >= 0; --i) {
        W -= FItems[i]->width();
        if (W < 0) {
            largest = i + 1;
            break;
        }
    }
    const int v = std::clamp(V, 0, largest);
    if (v != FStartIndex) {
        FStartIndex = v;
        LayoutOld();
    }
}

// Moves the start only as far as needed. A selected tab left of the view becomes the first one
// shown; one to the right is brought to the right end by counting back from it until the width
// runs out. The first LayoutOld is required because TabFullyShown reads its result.
void TVxTabButtonBar::ScrollSelectedIntoView()
{
    for (TVxTabButton *t : std::as_const(FItems))
        t->ValdateNow();
    LayoutOld();
    const int sel = SelectedIndex();
    if (sel < 0 || TabFullyShown(sel))
        return;
    if (sel < FStartIndex)
        SetStartIndex(sel);
    else {
        double W = width();
        for (QWidget *b : {static_cast<QWidget *>(FLeftBtn), static_cast<QWidget *>(FRightBtn),
                           static_cast<QWidget *>(FMenuButton)})
            if (b && !b->isHidden())
                W -= b->width();
        for (int i = sel; i >= 0; --i) {
            W -= FItems[i]->width();
            if (W < 0) {
                SetStartIndex(i + 1);
                break;
            }
        }
    }
    LayoutOld();
}

// Moves a single tab and does nothing once the end in that direction is already in view.
void TVxTabButtonBar::ScrollStep(int step)
{
    if (FItems.isEmpty())
        return;
    if (step < 0 && !TabFullyShown(0))
        SetStartIndex(FStartIndex - 1);
    else if (step > 0 && !TabFullyShown(int(FItems.size()) - 1))
        SetStartIndex(FStartIndex + 1);
}

// Waits a full second before the first step so that an ordinary click does not also auto-scroll,
// then repeats every 150 ms. Stopping first ensures that only one timer exists.
void TVxTabButtonBar::StartAutoScroll(int step)
{
    StopAutoScroll();
    FAutoScrollStep = step;
    FAutoScrollTimer = new QTimer(this);
    FAutoScrollTimer->setInterval(1000);
    connect(FAutoScrollTimer, &QTimer::timeout, this, [this] {
        FAutoScrollTimer->setInterval(150);
        SetStartIndex(FStartIndex + FAutoScrollStep);
        if ((FAutoScrollStep < 0 && FStartIndex <= 0) ||
            (FAutoScrollStep > 0 && TabFullyShown(int(FItems.size()) - 1)))
            FAutoScrollTimer->stop();
    });
    FAutoScrollTimer->start();
}

void TVxTabButtonBar::StopAutoScroll()
{
    delete FAutoScrollTimer;
    // Resetting to null makes repeated calls harmless, which matters because the release, a
    // restart, a style change and the destructor each call this.
    FAutoScrollTimer = nullptr;
}

void TVxTabButtonBar::wheelEvent(QWheelEvent *e)
{
    // The wheel is used only while the scroll buttons show that tabs overflow; otherwise the event
    // goes to the base class and can reach the parent. Turning up moves towards the first tab.
    if (FStyle == TVxTabButtonBarStyle::tsOld && !FIsShowAllItems && FLeftBtn && !FLeftBtn->isHidden()) {
        ScrollStep(e->angleDelta().y() > 0 ? -1 : 1);
        e->accept();
        return;
    }
    QWidget::wheelEvent(e);
}

void TVxTabButtonBar::paintEvent(QPaintEvent *)
{
    if (FStyle != TVxTabButtonBarStyle::tsOld || !FSelItem)
        return;
    QPainter p(this);
    p.fillRect(rect(), FBackgroundColor);
    p.setPen(QPen(FBorderColor, 1));
    const double y = FDirection == TTabBarDirection::DrTop ? height() - 0.5 : 0.5;
    // The line is left out along the selected tab so that the tab looks open to its page; if that
    // tab is scrolled away, the line runs unbroken.
    if (!FSelItem->isHidden()) {
        const QRect g = FSelItem->geometry();
        p.drawLine(QPointF(0, y), QPointF(g.left(), y));
        // Uses left plus width because QRect::right() is one less: a tab at 30 with width 64 ends
        // at 94, while right() gives 93.
        p.drawLine(QPointF(g.left() + g.width(), y), QPointF(width(), y));
    } else
        p.drawLine(QPointF(0, y), QPointF(width(), y));
}
