/*
 * Stacks collapsible sections and keeps their heights and positions in step with what is expanded.
 * A click on a bar flips its flag, then the section resizes itself, then the accordion restacks
 * the sections, and only then does the outside handler run. Layout goes from the inside out: the
 * body stacks its controls, the section takes its height from the body, and the accordion adds up
 * the sections. Widths travel the other way through the resize events. Changes made by code, such
 * as adding a control, need a call to the accordion's ReCalcLayout to move the other sections.
 */
#include "VxAccordion.h"

#include "libs/vxlib/USysUtils.h"
#include "libs/vxlib/kit/VxTheme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

using VxTheme::Argb;

namespace {

// Asks isHidden() rather than isVisible(), because the latter is false for each child until the
// window itself is shown, and layouts done before that would count nothing.
bool HasVisibleChild(const QWidget *w)
{
    for (QObject *o : w->children())
        if (auto *c = qobject_cast<QWidget *>(o); c && !c->isHidden() && !c->isWindow())
            return true;
    return false;
}

int PaddingTB(const QWidget *w) { return w->contentsMargins().top() + w->contentsMargins().bottom(); }

} // namespace

// ---------------------------------------------------------------------------
TVxAccordionItemBar::TVxAccordionItemBar(TVxAccordionItem *section) : QWidget(section), FSection(section) {}

TVxAccordion *TVxAccordionItemBar::Accordion() const { return FSection->Accordion(); }

void TVxAccordionItemBar::SetTitle(const QString &t)
{
    FTitle = t;
    update();
}

void TVxAccordionItemBar::SetIsExpand(bool v)
{
    FIsExpand = v;
    update();
}

// Places the 12 x 12 button and tells where the title starts. On a bar 200 wide and 26 high the
// button's top is 14 / 2 - 2 = 5; on the left it starts at 0 and the title at 16, on the right it
// starts at 178 and the title at 0.
void TVxAccordionItemBar::ComputeButtonRect(double &titleLeft)
{
    const double W = width(), H = height();
    const bool right = Accordion() && Accordion()->ButtonDirection == TButtonDirection::bdRight;
    const double top = std::nearbyint(H - 12) / 2;
    const double left = right ? W - 22 : 0;
    titleLeft = right ? 0 : left + 12 + 4;
    FButtonRect = QRectF(left, top - 2, 12, 12);
}

void TVxAccordionItemBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const double W = width(), H = height();
    const QPen line(Argb(VxTheme::AccordionLine), 1);
    if (FIsExpand)
        p.fillRect(rect(), Argb(VxTheme::AccordionBar));
    p.setPen(line);
    p.drawLine(QPointF(0, 0.5), QPointF(W, 0.5));
    // A collapsed bar in the middle of the stack needs no bottom line, since the top line of the
    // next bar closes it off.
    FDrewBottom = FIsExpand || FSection->IsLast;
    if (FDrewBottom)
        p.drawLine(QPointF(0, H - 0.5), QPointF(W, H - 0.5));

    double titleLeft = 0;
    ComputeButtonRect(titleLeft);
    const TButtonIcon icon = Accordion() ? Accordion()->ButtonIcon : TButtonIcon::biPlus;
    const double s = icon == TButtonIcon::biArrow ? 6 : 9;
    const double btnLeft = FButtonRect.left();
    // The plus box is 9 wide and the arrow box 6, centred in the button's width and the bar's
    // height. On a 26 high bar with the button at 0, 1.5 and 8.5 round to the even numbers 2 and
    // 8. The half pixel taken off each side then puts the 1-wide outline on pixel centres.
    QRectF sq(std::nearbyint((12 - s) / 2 + btnLeft), std::nearbyint((H - s) / 2), s, s);
    sq.adjust(0.5, 0.5, -0.5, -0.5);

    QFont f;
    // A failed font lookup leaves the default family in place, so the bar is still painted and no
    // exception passes through Qt's event code.
    try {
        f.setFamily(GetDefaultFontFamily());
    } catch (...) {
    }
    f.setPixelSize(12);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Argb(VxTheme::DarkText));
    p.drawText(QRectF(titleLeft, 0, W - titleLeft, H), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, FTitle);

    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = Argb(VxTheme::DarkText);
    if (icon == TButtonIcon::biArrow) {
        QPolygonF tri;
        if (FIsExpand)
            tri << sq.topRight() << sq.bottomRight() << sq.bottomLeft();
        else
            tri << QPointF(sq.left(), sq.top() - 1) << QPointF(sq.right(), sq.center().y())
                << QPointF(sq.left(), sq.bottom() + 1);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPolygon(tri);
    } else {
        p.setPen(QPen(ink, 1));
        p.setBrush(Qt::white);
        p.drawRect(sq);
        const double mid = sq.center().y(), cx = sq.center().x();
        p.drawLine(QPointF(sq.left() + 2, mid), QPointF(sq.right() - 2, mid));
        // The horizontal stroke is always there; adding the vertical one turns the minus into a
        // plus.
        if (!FIsExpand)
            p.drawLine(QPointF(cx, sq.top() + 2), QPointF(cx, sq.bottom() - 2));
    }
}

// The flag changes before the callback, because the section reads it there to pick its new height.
void TVxAccordionItemBar::Toggle()
{
    FIsExpand = !FIsExpand;
    update();
    if (OnExpandChange)
        OnExpandChange(this);
}

// In double-click mode only a release on the button toggles; otherwise any left release does. Qt
// sends release, double-click, release for a double click, so the flag set by the first release
// keeps the double-click event from undoing the toggle just made.
void TVxAccordionItemBar::mouseReleaseEvent(QMouseEvent *e)
{
    QWidget::mouseReleaseEvent(e);
    FSuppressDblClick = false;
    if (e->button() != Qt::LeftButton)
        return;
    const bool dbl = Accordion() ? Accordion()->IsDoubleClickSwitchItem : true;
    if (!dbl) {
        Toggle();
        return;
    }
    double titleLeft = 0;
    ComputeButtonRect(titleLeft);
    // Five extra pixels on each side make the small button easier to hit: x 0 to 12 accepts -5 to
    // 17.
    if (FButtonRect.adjusted(-5, -5, 5, 5).contains(e->position())) {
        Toggle();
        FSuppressDblClick = true;
    }
}

void TVxAccordionItemBar::mouseDoubleClickEvent(QMouseEvent *e)
{
    QWidget::mouseDoubleClickEvent(e);
    const bool dbl = Accordion() ? Accordion()->IsDoubleClickSwitchItem : true;
    if (dbl && !FSuppressDblClick)
        Toggle();
}

// ---------------------------------------------------------------------------
TVxAccordionItemContent::TVxAccordionItemContent(QWidget *parent) : QWidget(parent) { resize(width(), 0); }

// Stacks the visible controls in child order, which Qt changes when a control is raised or
// lowered. Without margins, controls 20 and 30 high go to y 0 and 20 and the body becomes 50 high.
void TVxAccordionItemContent::ReCalcLayout()
{
    int s = 0;
    bool any = false;
    for (QObject *o : children()) {
        auto *c = qobject_cast<QWidget *>(o);
        if (!c || c->isWindow() || c->isHidden())
            continue;
        any = true;
        // Each control spans the body: one left at the width its contents ask
        // for runs past the body's edge or ends short of it.
        c->setGeometry(contentsMargins().left(), s, ControlWidth(), c->height());
        s += c->height() + PaddingTB(c);
    }
    // Without a visible control the body has no height.
    resize(width(), any ? contentsMargins().top() + s + contentsMargins().bottom() : 0);
}

int TVxAccordionItemContent::ControlWidth() const
{
    return std::max(0, width() - contentsMargins().left() - contentsMargins().right());
}

void TVxAccordionItemContent::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // Height-only changes come from the body's own layout and need no work. On a new width hidden
    // controls are adjusted too, so they fit when shown later.
    if (e->oldSize().width() == width())
        return;
    for (QObject *o : children())
        if (auto *c = qobject_cast<QWidget *>(o); c && !c->isWindow())
            c->resize(ControlWidth(), c->height());
}

// ---------------------------------------------------------------------------
TVxAccordionItem::TVxAccordionItem(TVxAccordion *owner)
    : QWidget(owner), FOwner(owner), FBar(new TVxAccordionItemBar(this)), FContent(new TVxAccordionItemContent(this))
{
    // The section takes its new size first, so the accordion's handler finds it up to date.
    FBar->OnExpandChange = [this](QObject *) {
        ExpandRelayout();
        if (OnExpandChange)
            OnExpandChange(this);
    };
    FBar->setGeometry(0, 0, width(), int(FBarHeight));
    FContent->move(0, int(FBarHeight));
    resize(width(), int(FBarHeight));
}

void TVxAccordionItem::SetTitle(const QString &t)
{
    FTitle = t;
    FBar->SetTitle(t);
}

// The bar gets a whole number of pixels, so 26.4 gives 26, while BarHeight() still returns 26.4.
// The section's own height is left to the caller.
void TVxAccordionItem::SetBarHeight(double h)
{
    FBarHeight = h;
    FBar->resize(width(), int(std::lround(h)));
    FContent->move(0, FBar->height());
}

void TVxAccordionItem::SetIsExpand(bool v)
{
    FBar->SetIsExpand(v);
    ExpandRelayout();
}

// Collapsing does not hide the body; the section becomes too short to show it. With a 26 high bar
// and a 50 high body, the section is 26 collapsed and 76 expanded. Sections further down stay put
// until the accordion is laid out.
void TVxAccordionItem::ExpandRelayout()
{
    const int bar = FBar->height();
    resize(width(), IsExpand() ? bar + FContent->height() : bar);
    FContent->move(0, bar);
    update();
}

void TVxAccordionItem::AddControl(QWidget *AControl)
{
    AControl->setParent(FContent);
    // Needed because setParent() hides the control, and a hidden control takes no room in the
    // layout.
    AControl->show();
}

void TVxAccordionItem::ReCalcLayout()
{
    // The body goes first, as its height is used below.
    FContent->ReCalcLayout();
    const int bar = FBar->height();
    if (!HasVisibleChild(FContent))
        resize(width(), 0);
    else if (IsExpand()) {
        // The gap is not added to the height: the body's last pixels clip.
        FContent->move(0, bar + int(std::lround(ContentGap)));
        resize(width(), bar + FContent->height());
    } else
        resize(width(), bar);
}

// Null for the last section, and also for one that is not in the list.
TVxAccordionItem *TVxAccordionItem::GetNext() const
{
    const int i = int(FOwner->Items.indexOf(const_cast<TVxAccordionItem *>(this)));
    return i >= 0 && i + 1 < FOwner->Items.size() ? FOwner->Items[i + 1] : nullptr;
}

TVxAccordionItem *TVxAccordionItem::GetPrior() const
{
    const int i = int(FOwner->Items.indexOf(const_cast<TVxAccordionItem *>(this)));
    return i > 0 ? FOwner->Items[i - 1] : nullptr;
}

void TVxAccordionItem::resizeEvent(QResizeEvent *e)
{
    FContent->resize(width(), FContent->height());
    FBar->resize(width(), FBar->height());
    QWidget::resizeEvent(e);
}

// ---------------------------------------------------------------------------
TVxAccordion::TVxAccordion(QWidget *parent) : QWidget(parent) { resize(200, height()); }

TVxAccordionItem *TVxAccordion::AddAccordionItem(const QString &CategoryID, bool IsRefreshLayoutAtOnce)
{
    // Summed before the new section is created, as that would otherwise be counted as a child as
    // well.
    int y = 0;
    for (QObject *o : children())
        if (auto *c = qobject_cast<QWidget *>(o))
            y += c->height();
    auto *section = new TVxAccordionItem(this);
    section->SetBarHeight(ItemBarHeight);
    section->ContentGap = ItemContentGap;
    // SetBarHeight leaves the section's height alone, so it is matched to the bar here.
    section->resize(section->width(), section->Bar()->height());
    Items.append(section);
    section->ID = CategoryID;
    section->SetTitle(CategoryID);
    section->OnExpandChange = [this](QObject *s) { SectionChanged(static_cast<TVxAccordionItem *>(s)); };
    section->setGeometry(0, y, width(), section->height());
    section->show();
    // The new section has no controls yet, so a layout now gives it height 0; it appears at the
    // next layout after a control is added. When adding many, pass false and lay out once at the
    // end.
    if (IsRefreshLayoutAtOnce)
        ReCalcLayout();
    return section;
}

// Sections 76, 26 and 0 high, without margins, get tops 0, 76 and 102, and the accordion becomes
// 102 high.
void TVxAccordion::ReCalcLayout()
{
    int t = 0, h = 0;
    for (int i = 0; i < Items.size(); ++i) {
        TVxAccordionItem *s = Items[i];
        s->ReCalcLayout();
        s->move(s->x(), t);
        s->IsLast = i == Items.size() - 1;
        // Raising each in turn keeps Qt's child order equal to the order of Items.
        s->raise();
        h += s->height();
        t += s->height() + PaddingTB(s);
    }
    resize(width(), h);
}

void TVxAccordion::SectionChanged(TVxAccordionItem *section)
{
    ReCalcLayout();
    update();
    if (OnExpandChange)
        OnExpandChange(this, section->IsExpand(), section);
}

void TVxAccordion::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Argb(VxTheme::AccordionBack));
}

// Each section passes the new width on to its bar and body, and the body to its controls.
void TVxAccordion::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    for (QObject *o : children())
        if (auto *s = qobject_cast<TVxAccordionItem *>(o))
            s->resize(width(), s->height());
}
