/*
 * Lays out a stack of drawers in which opening one closes the rest, and slides them to their new
 * places. A left click goes from the title through its drawer to the group, which changes the open
 * flags and runs a layout pass. With a drawer open, the pass starts one animation per drawer, and
 * once the count of running animations is back to zero the resting geometry is set. With none
 * open, the drawers are stacked from the top at once. Positions are built from sums of title
 * heights, so a title's height has to be set before the pass that uses it.
 */
#include "VXDrawerGroup.h"

#include "libs/vxlib/kit/VxKitUtils.h"
#include "libs/vxlib/kit/VxTheme.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

using VxTheme::Argb;

TBrimDrawerTitle::TBrimDrawerTitle(QWidget *parent)
    : QWidget(parent), FText(QStringLiteral("Title")), FTextColor(Argb(0xFF000000)), FFill(Argb(0xFFFFFFFF)),
      FArrowColor(Argb(VxTheme::DarkText)), FStroke(Argb(VxTheme::DrawerTitleStroke))
{
    setCursor(Qt::PointingHandCursor);
}

void TBrimDrawerTitle::Changed()
{
    ++FRepaints;
    update();
}

void TBrimDrawerTitle::SetTitleText(const QString &t)
{
    FText = t;
    Changed();
}
void TBrimDrawerTitle::SetTitleTextSize(int s)
{
    FTextSize = s;
    Changed();
}
void TBrimDrawerTitle::SetTitleTextColor(QColor c)
{
    FTextColor = c;
    Changed();
}
void TBrimDrawerTitle::SetIsOpen(bool v)
{
    // An unchanged state is dropped here, so when the group sets the flag on its whole list only
    // the titles that really change are repainted.
    if (v == FIsOpen)
        return;
    FIsOpen = v;
    Changed();
}
void TBrimDrawerTitle::SetArrowColor(QColor c)
{
    FArrowColor = c;
    Changed();
}
void TBrimDrawerTitle::SetFill(QColor c)
{
    FFill = c;
    Changed();
}
void TBrimDrawerTitle::SetStroke(QColor c)
{
    FStroke = c;
    Changed();
}
void TBrimDrawerTitle::SetSides(int s)
{
    FSides = s;
    Changed();
}

// Open gives a triangle with its right angle at the lower right corner (5, 5); closed gives one
// whose tip points right at (2.5, 2.5).
QPolygonF TBrimDrawerTitle::ArrowShape() const
{
    if (FIsOpen)
        return QPolygonF({QPointF(0, 5), QPointF(5, 5), QPointF(5, 0)});
    return QPolygonF({QPointF(0, 0), QPointF(0, 5), QPointF(2.5, 2.5)});
}

void TBrimDrawerTitle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), FFill);
    p.setPen(QPen(FStroke, 1));
    // Half a pixel inwards puts the 1-wide pen on pixel centres: on a 200 x 30 title the lines run
    // at x 0.5 and 199.5 and at y 0.5 and 29.5.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // FSides is tested bit by bit, so 5 draws the top and bottom lines only.
    if (FSides & int(TSide::Top))
        p.drawLine(r.topLeft(), r.topRight());
    if (FSides & int(TSide::Bottom))
        p.drawLine(r.bottomLeft(), r.bottomRight());
    if (FSides & int(TSide::Left))
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (FSides & int(TSide::Right))
        p.drawLine(r.topRight(), r.bottomRight());
    // Switched on after the straight border lines, which stay crisp without it, and before the
    // slanted edges of the arrow.
    p.setRenderHint(QPainter::Antialiasing);
    // The arrow's 5 x 5 box is centred in the 10-wide arrow area, 10 in.
    p.save();
    p.translate(10 - 2.5, (height() - 5) / 2.0);
    p.setPen(Qt::NoPen);
    p.setBrush(FArrowColor);
    p.drawPolygon(ArrowShape());
    p.restore();
    QFont f = font();
    f.setBold(true);
    // QFont accepts only pixel sizes above zero, so a size of 0 or less becomes 1.
    f.setPixelSize(qMax(1, int(FTextSize)));
    p.setFont(f);
    p.setPen(FTextColor);
    p.drawText(QRectF(25, 0, width() - 25, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, FText);
}

void TBrimDrawerTitle::mouseReleaseEvent(QMouseEvent *e)
{
    QWidget::mouseReleaseEvent(e);
    // The release must land inside the title, so pressing and then dragging off cancels the click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && OnClick)
        OnClick(this);
}

// ---------------------------------------------------------------------------
TBrimDrawerItem::TBrimDrawerItem(QWidget *parent)
    : QWidget(parent), FDrawerTitle(new TBrimDrawerTitle(this)), FContentContainer(new QWidget(this))
{
    // The handler is looked up at click time, so SetTitleClick can come later. The sender passed
    // on is the title, not the drawer, and OnItemClick relies on that to find the drawer.
    FDrawerTitle->OnClick = [this](QObject *sender) {
        if (FTitleClickEvent)
            FTitleClickEvent(sender);
    };
    FDrawerTitle->resize(width(), 20);
    resize(width(), 20);
    LayoutParts();
}

// The title keeps its height, the container takes what is left and the content fills the
// container. A drawer 240 high with a 30 high title leaves 210 for the content; at title height it
// leaves 0. This is called directly as well as from resizeEvent, because Qt holds back the resize
// event of a widget that is not shown yet.
void TBrimDrawerItem::LayoutParts()
{
    FDrawerTitle->setGeometry(0, 0, width(), FDrawerTitle->height());
    FContentContainer->setGeometry(0, FDrawerTitle->height(), width(), qMax(0, height() - FDrawerTitle->height()));
    if (FContentTargetCtrl)
        FContentTargetCtrl->setGeometry(FContentContainer->rect());
}

void TBrimDrawerItem::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    LayoutParts();
}

void TBrimDrawerItem::SetTitleText(const QString &t)
{
    if (t == FDrawerTitle->TitleText())
        return;
    FDrawerTitle->SetTitleText(t);
    update();
}
void TBrimDrawerItem::SetTitleTextSize(int s)
{
    FDrawerTitle->SetTitleTextSize(s);
    update();
}
void TBrimDrawerItem::SetTitleTextColor(QColor c)
{
    FDrawerTitle->SetTitleTextColor(c);
    update();
}
// Brings the whole drawer to the new title height too, and it stays there until the group next
// lays it out.
void TBrimDrawerItem::SetTitleHeight(int h)
{
    FDrawerTitle->resize(width(), h);
    resize(width(), h);
    LayoutParts();
    update();
    // The group's room for all titles changes with it.
    if (parentWidget())
        parentWidget()->updateGeometry();
}
void TBrimDrawerItem::SetTitleBgColor(QColor c)
{
    FDrawerTitle->SetFill(c);
    update();
}
void TBrimDrawerItem::SetTitleBorderColor(QColor c)
{
    FDrawerTitle->SetStroke(c);
    update();
}
void TBrimDrawerItem::SetIsOpen(bool v)
{
    if (v == FDrawerTitle->IsOpen())
        return;
    FDrawerTitle->SetIsOpen(v);
    update();
}
void TBrimDrawerItem::SetSides(int s)
{
    FDrawerTitle->SetSides(s);
    update();
}
void TBrimDrawerItem::SetArrowColor(QColor c)
{
    FDrawerTitle->SetArrowColor(c);
    update();
}

// The new content becomes a child of the container and so is destroyed with the drawer. Null
// leaves the drawer empty.
void TBrimDrawerItem::SetContentTargetCtrl(QWidget *C)
{
    // The old content leaves without being freed; its owner keeps it.
    if (FContentTargetCtrl && FContentTargetCtrl != C)
        FContentTargetCtrl->setParent(nullptr);
    FContentTargetCtrl = C;
    if (C) {
        C->setParent(FContentContainer);
        C->setGeometry(FContentContainer->rect());
        // setParent() hides a widget, so without this call the content would stay invisible.
        C->show();
    }
}

QImage TBrimDrawerItem::MakeScreenshotWithNotScenceScale() { return ControlToImage(this); }
QImage TBrimDrawerItem::MakeScreenshotScaleSize(QSizeF ASize) { return ControlToImage(this, ASize); }

// ---------------------------------------------------------------------------
TBrimDrawerGroup::TBrimDrawerGroup(QWidget *parent) : QWidget(parent) {}

TBrimDrawerGroup::~TBrimDrawerGroup()
{
    // Running animations belong to the items; stop them before the items go.
    for (auto *a : findChildren<QVariantAnimation *>())
        a->stop();
    // Each drawer leaves the child list as it is deleted, so Qt does not delete it a second time
    // when the group itself goes.
    qDeleteAll(FDrawerList);
    FDrawerList.clear();
}

TBrimDrawerItem *TBrimDrawerGroup::AddItem(const QString &ATitle, QWidget *AContent)
{
    auto *item = new TBrimDrawerItem(this);
    item->resize(width(), item->height());
    item->SetTitleText(ATitle);
    item->SetTitleClick([this](QObject *s) { OnItemClick(s); });
    item->SetContentTargetCtrl(AContent);
    item->SetTitleHeight(30);
    item->show();
    // The drawer joins the list before the next two calls, since both the minimum size and the
    // layout are worked out from FDrawerList.
    FDrawerList.append(item);
    updateGeometry();
    LayoutPass();
    update();
    return item;
}

// Takes over a drawer made elsewhere: it becomes a child and is deleted with the group. It keeps
// its title height, but a click handler it already had is replaced by the group's.
void TBrimDrawerGroup::AddItem(TBrimDrawerItem *Item)
{
    Item->setParent(this);
    Item->resize(width(), Item->height());
    Item->SetTitleClick([this](QObject *s) { OnItemClick(s); });
    Item->show();
    FDrawerList.append(Item);
    updateGeometry();
    LayoutPass();
    update();
}

// Sender is expected to be a title widget; one that belongs to no listed drawer is ignored.
void TBrimDrawerGroup::OnItemClick(QObject *Sender)
{
    for (TBrimDrawerItem *item : std::as_const(FDrawerList))
        if (item->Title() == Sender) {
            OpenItem(item);
            return;
        }
}

// Toggles the given drawer and closes the others, so a click on the open drawer leaves none open.
// Null or an unlisted drawer closes them all. OnItemOpened is called after a closing click as
// well, and without waiting for the slide to end, so a handler that cares must ask IsOpen().
void TBrimDrawerGroup::OpenItem(TBrimDrawerItem *Item)
{
    for (TBrimDrawerItem *item : std::as_const(FDrawerList))
        item->SetIsOpen(item == Item ? !item->IsOpen() : false);
    LayoutPass();
    if (OnItemOpened)
        OnItemOpened(Item);
}

int TBrimDrawerGroup::OpenItemIndex() const
{
    for (int i = 0; i < FDrawerList.size(); ++i)
        if (FDrawerList[i]->IsOpen())
            return i;
    return -1;
}

// An index that matches no drawer, such as -1, closes them all. Unlike OpenItem, this does not
// call OnItemOpened.
void TBrimDrawerGroup::SetOpenItemIndex(int V)
{
    for (int i = 0; i < FDrawerList.size(); ++i)
        FDrawerList[i]->SetIsOpen(i == V);
    LayoutPass();
}

QSize TBrimDrawerGroup::minimumSizeHint() const
{
    return QSize(0, TitleSum(int(FDrawerList.size())));
}

// Adds up the first upTo title heights, which is where drawer upTo starts when those above it are
// closed: with 30 high titles, TitleSum(2) is 60. A larger upTo stops at the end of the list.
int TBrimDrawerGroup::TitleSum(int upTo) const
{
    int s = 0;
    for (int i = 0; i < upTo && i < FDrawerList.size(); ++i)
        s += FDrawerList[i]->TitleHeight();
    return s;
}

// Works from the open flags, so they must be set first. In a group 300 high with four 30 high
// titles and drawer 1 open, the drawers head for y 0, 30, 240 and 270. Only y is given a target
// here; heights follow frame by frame in FrameOf.
void TBrimDrawerGroup::LayoutPass()
{
    const int n = int(FDrawerList.size());
    const int k = OpenItemIndex();
    if (k < 0) {
        for (int i = 0; i < n; ++i) {
            TBrimDrawerItem *item = FDrawerList[i];
            item->Align = TAlignLayout::Top;
            item->setGeometry(0, TitleSum(i), width(), item->TitleHeight());
        }
        update();
        return;
    }
    for (int i = 0; i <= k; ++i)
        Animate(FDrawerList[i], i, k, TitleSum(i));
    // Those below the open one stack up from the bottom edge.
    double s = height();
    for (int i = n - 1; i > k; --i) {
        s -= FDrawerList[i]->TitleHeight();
        Animate(FDrawerList[i], i, k, s);
    }
}

// Slides one drawer from its present y to toY, so a pass that begins in mid-slide carries on from
// where the drawer stands.
void TBrimDrawerGroup::Animate(TBrimDrawerItem *item, int index, int openIndex, double toY)
{
    auto *ani = new QVariantAnimation(item);
    FAni = ani;
    ani->setStartValue(double(item->y()));
    ani->setEndValue(toY);
    // Seconds become milliseconds: 0.01 gives 10.
    ani->setDuration(int(std::lround(FAniDuration * 1000)));
    auto *scroll = qobject_cast<QAbstractScrollArea *>(item->ContentTargetCtrl());
    Qt::ScrollBarPolicy oldV = Qt::ScrollBarAsNeeded, oldH = Qt::ScrollBarAsNeeded;
    // The content changes height during the slide, which could make scroll bars come and go, so
    // they are off until it ends.
    if (scroll) {
        oldV = scroll->verticalScrollBarPolicy();
        oldH = scroll->horizontalScrollBarPolicy();
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    connect(ani, &QVariantAnimation::valueChanged, item, [this, item, openIndex](const QVariant &v) {
        item->move(0, int(std::lround(v.toDouble())));
        FrameOf(item, openIndex);
    });
    ++FRunning;
    // The content may be deleted while the slide runs; the guarded pointer then turns null and the
    // restoring step is skipped.
    QPointer<QAbstractScrollArea> sp(scroll);
    connect(ani, &QVariantAnimation::finished, this, [this, ani, openIndex, sp, oldV, oldH] {
        --FRunning;
        if (sp) {
            sp->setVerticalScrollBarPolicy(oldV);
            sp->setHorizontalScrollBarPolicy(oldH);
        }
        // Deletion is deferred because this runs inside the animation's own signal.
        ani->deleteLater();
        // Once the last one has stopped: they finish in any order.
        if (FRunning == 0)
            ApplyFinalAlignment(openIndex);
    });
    // Started after both connections are in place, since start() can deliver the first value
    // straight away.
    ani->start();
}

// Keeps a drawer's bottom on the present top of the next one, or on the group's bottom for the
// last. It acts on the opening drawer and on one still taller than its title, such as one that is
// closing. With the drawer at y 30 and the next at 150, the height becomes 120.
void TBrimDrawerGroup::FrameOf(TBrimDrawerItem *item, int openIndex)
{
    const int i = int(FDrawerList.indexOf(item));
    if (i < 0)
        return;
    if (item->height() > item->TitleHeight() || i == openIndex) {
        const int nextY = i + 1 < FDrawerList.size() ? FDrawerList[i + 1]->y() : height();
        item->resize(width(), qMax(item->TitleHeight(), nextY - item->y()));
    }
}

void TBrimDrawerGroup::ApplyFinalAlignment(int openIndex)
{
    // Asked afresh, since another drawer may have been opened after this animation began.
    const int k = OpenItemIndex();
    Q_UNUSED(openIndex);
    for (int i = 0; i < FDrawerList.size(); ++i)
        FDrawerList[i]->Align = k < 0    ? TAlignLayout::Bottom
                                : i < k  ? TAlignLayout::Top
                                : i == k ? TAlignLayout::Client
                                         : TAlignLayout::Bottom;
    UpdateItemsPosition();
}

// Sets the resting places without animation. With a height of 300, three 30 high titles and drawer
// 1 open, drawer 0 sits at 0, drawer 2 at 270, and the open one runs from 30 to 270.
void TBrimDrawerGroup::UpdateItemsPosition()
{
    const int k = OpenItemIndex();
    if (k < 0)
        return;
    const int n = int(FDrawerList.size());
    const int H = height();
    // Closed drawers at title height: those above the open one from the top,
    // those below it from the bottom; the open one fills the space between.
    for (int i = 0; i < n; ++i) {
        TBrimDrawerItem *item = FDrawerList[i];
        const int th = item->TitleHeight();
        if (i < k)
            item->setGeometry(0, TitleSum(i), width(), th);
        else {
            // The titles from this drawer to the end of the list, so H - below is its top. The
            // open drawer gets a passing place here too, which is replaced after the loop, once
            // the drawer below it is settled.
            int below = 0;
            for (int j = i; j < n; ++j)
                below += FDrawerList[j]->TitleHeight();
            item->setGeometry(0, H - below, width(), th);
        }
    }
    TBrimDrawerItem *open = FDrawerList[k];
    const int y = TitleSum(k);
    const int nextY = k + 1 < n ? FDrawerList[k + 1]->y() : H;
    open->setGeometry(0, y, width(), qMax(open->TitleHeight(), nextY - y));
}

void TBrimDrawerGroup::ApplyAlignment()
{
    // A resize during a slide changes nothing here; the pass after the last animation reads the
    // new height.
    if (FRunning > 0)
        return;
    const int n = int(FDrawerList.size());
    int top = 0;
    int bottom = height();
    // A closed drawer shows its title only, whatever height it had before.
    for (int i = n - 1; i >= 0; --i)
        if (FDrawerList[i]->Align == TAlignLayout::Bottom) {
            // Going from last to first puts the last drawer on the bottom edge: at height 300 with
            // 30 high titles, tops come out as 270, then 240.
            bottom -= FDrawerList[i]->TitleHeight();
            FDrawerList[i]->setGeometry(0, bottom, width(), FDrawerList[i]->TitleHeight());
        }
    for (int i = 0; i < n; ++i)
        if (FDrawerList[i]->Align == TAlignLayout::Top) {
            FDrawerList[i]->setGeometry(0, top, width(), FDrawerList[i]->TitleHeight());
            top += FDrawerList[i]->TitleHeight();
        }
    for (int i = 0; i < n; ++i)
        if (FDrawerList[i]->Align == TAlignLayout::Client)
            FDrawerList[i]->setGeometry(0, top, width(), qMax(0, bottom - top));
}

void TBrimDrawerGroup::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // Titles of the closed sections stay in sight at any height: those
    // above the open one at the top, the others at the bottom.
    if (FRunning == 0 && OpenItemIndex() >= 0)
        UpdateItemsPosition();
    else
        ApplyAlignment();
}

QImage TBrimDrawerGroup::MakeScreenshotWithNotScenceScale() { return ControlToImage(this); }
QImage TBrimDrawerGroup::MakeScreenshotScaleSize(QSizeF ASize) { return ControlToImage(this, ASize); }
