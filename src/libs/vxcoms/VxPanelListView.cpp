/*
 * Lays out a panel's child tools in one row and offers those that do not fit as rows of a popup,
 * where a click on a row is passed on to the hidden tool. Loaded records the tool order and
 * RefreshControlList picks the tools and switches layout on; before that, resizing changes
 * nothing. DoLayout then rebuilds the row, the overflow button and the popup's list together. The
 * tool lists hold guarded pointers, because tools can be destroyed or moved to another parent at
 * any time.
 */
#include "VxPanelListView.h"

#include "libs/vxlib/kit/VxTheme.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikSystemUtils.h"

#include <QAbstractButton>
#include <QAction>
#include <QChildEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

using VxTheme::Argb;

namespace {
constexpr int ItemImageMargin = 2;
constexpr int ItemTextMargin = 4;
constexpr int ListPadding = 2;
constexpr int MoreMargin = 2;

// A widget without a usable "Bitmap" property gives a null image, and its row is then painted
// without a picture.
QImage ToolBitmap(QWidget *w)
{
    if (auto *b = qobject_cast<TVXSpeedButton *>(w))
        return b->Bitmap();
    const QVariant v = w->property("Bitmap");
    return v.canConvert<QImage>() ? v.value<QImage>() : QImage();
}
} // namespace

// ---------------------------------------------------------------------------
TPanelListViewItem::TPanelListViewItem(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_Hover); }

void TPanelListViewItem::SetText(const QString &t)
{
    FText = t;
    update();
}
void TPanelListViewItem::SetBitmap(const QImage &b)
{
    FBitmap = b;
    update();
}
void TPanelListViewItem::SelSelect()
{
    FSelected = true;
    update();
}
void TPanelListViewItem::SelNone()
{
    FSelected = false;
    update();
}

int TPanelListViewItem::ImageWidth() const
{
    // A fit-left image is a square of the row's height less its margins.
    return qMax(0, height() - 2 * ItemImageMargin);
}

// Has to agree with the text position in paintEvent: a row 24 high has a 20 pixel image, so the
// text starts at 2 + 20 + 2 + 4 = 28 and the width is 28 plus the text.
double TPanelListViewItem::MeasureWidth() const
{
    return QFontMetricsF(font()).horizontalAdvance(FText) + ItemTextMargin + ImageWidth() + 2 * ItemImageMargin;
}

void TPanelListViewItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), FSelected ? Argb(VxTheme::Accent) : Argb(0x00FFFFFF));
    const QRectF img(ItemImageMargin, ItemImageMargin, ImageWidth(), ImageWidth());
    if (!FBitmap.isNull()) {
        // boundedTo shrinks but does not enlarge: a 16 by 16 image keeps its size and is centred
        // in the 20 pixel square.
        const QSizeF s = QSizeF(FBitmap.size()).boundedTo(img.size());
        p.drawImage(QRectF(img.center() - QPointF(s.width() / 2, s.height() / 2), s), FBitmap);
    }
    p.setPen(Argb(VxTheme::DarkText));
    const double left = img.right() + ItemImageMargin + ItemTextMargin;
    p.drawText(QRectF(left, 0, width() - left, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, FText);
}

void TPanelListViewItem::enterEvent(QEnterEvent *e)
{
    QWidget::enterEvent(e);
    // The highlight follows the mouse, so hovering is what selects a row.
    SelSelect();
}

void TPanelListViewItem::leaveEvent(QEvent *e)
{
    QWidget::leaveEvent(e);
    SelNone();
}

void TPanelListViewItem::mouseReleaseEvent(QMouseEvent *e)
{
    QWidget::mouseReleaseEvent(e);
    // Releasing outside the row cancels the click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && OnClick)
        OnClick(this);
}

// ---------------------------------------------------------------------------
TPanelListView::TPanelListView(QWidget *parent) : QWidget(parent)
{
    setContentsMargins(ListPadding, ListPadding, ListPadding, ListPadding);
}

TPanelListViewItem *TPanelListView::CreateItem()
{
    auto *item = new TPanelListViewItem(this);
    Items.append(item);
    LayoutItems();
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    item->show();
    return item;
}

void TPanelListView::Clear()
{
    setUpdatesEnabled(false);
    // Items holds plain pointers, so the list is emptied right after the rows are deleted.
    for (int i = int(Items.size()) - 1; i >= 0; --i)
        delete Items[i];
    Items.clear();
    setUpdatesEnabled(true);
}

void TPanelListView::ClearSelection()
{
    for (auto *i : std::as_const(Items))
        i->SelNone();
}

void TPanelListView::LayoutItems()
{
    const QRect c = contentsRect();
    int y = c.top();
    // Rounded once for all rows, so that they join without gaps. A new ItemHeight takes effect at
    // the next layout, not when it is assigned.
    const int h = int(std::lround(ItemHeight));
    for (auto *i : std::as_const(Items)) {
        i->setGeometry(c.left(), y, c.width(), h);
        y += h;
    }
}

void TPanelListView::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    LayoutItems();
}

void TPanelListView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Argb(VxTheme::PanelListFill));
}

// ---------------------------------------------------------------------------
TVxPanel::TVxPanel(QWidget *parent) : QWidget(parent)
{
    FSpeedButton = new TVXSpeedButton(this);
    FSpeedButton->setFixedSize(16, 24);
    FSpeedButton->hide();
    connect(FSpeedButton, &QAbstractButton::clicked, this, [this] { OpenMore(); });
    // A popup window closes by itself on a click outside it, and as a child of the panel it is
    // deleted with the panel.
    FPopup = new QWidget(this, Qt::Popup | Qt::FramelessWindowHint);
    FListView = new TPanelListView(FPopup);
}

TVxPanel::~TVxPanel() { FIsRefresh = false; }

// The overflow button and the popup are children of the panel too and must not be taken for tools.
bool TVxPanel::IsOwnPart(const QObject *o) const { return o == FSpeedButton || o == FPopup; }

QMargins TVxPanel::ToolMargins(const QWidget *w)
{
    const QVariant v = w->property("Margins");
    return v.canConvert<QMargins>() ? v.value<QMargins>() : QMargins();
}

void TVxPanel::Loaded()
{
    FOriginalList.clear();
    for (QObject *o : children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || IsOwnPart(w) || w->isWindow())
            continue;
        // A tool without an "Align" property passes, since a missing property reads as an empty
        // string.
        AssertTrue(w->property("Align").toString().isEmpty() ||
                       w->property("Align").toString() == QLatin1String("Left"),
                   QStringLiteral("A tool of the panel must be left-aligned."));
        FOriginalList.append(w);
    }
}

void TVxPanel::RefreshControlList()
{
    RefreshControlList([](QWidget *) { return true; });
}

void TVxPanel::RefreshControlList(const TCanAddPanelCallback &ACallback)
{
    // From here on resize events lay out the row as well.
    FIsRefresh = true;
    FControlList.clear();
    for (QObject *o : children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || IsOwnPart(w) || w->isWindow())
            continue;
        // An empty callback accepts nothing and so hides every tool. A refused tool stays hidden
        // until a later refresh accepts it.
        if (ACallback && ACallback(w))
            FControlList.append(w);
        else
            w->hide();
    }
    // The load order decides; tools it does not know keep their place after.
    std::stable_sort(FControlList.begin(), FControlList.end(), [this](const auto &a, const auto &b) {
        const qsizetype ia = FOriginalList.indexOf(a), ib = FOriginalList.indexOf(b);
        // With three recorded tools the known ones have keys 0 to 2 and each unknown one has 3;
        // the stable sort then leaves the unknown ones in child order.
        const qsizetype ka = ia < 0 ? FOriginalList.size() : ia, kb = ib < 0 ? FOriginalList.size() : ib;
        return ka < kb;
    });
    DoLayout(true);
}

void TVxPanel::DoLayout(bool forced)
{
    if (!FIsRefresh)
        return;
    // A change of height alone does not affect which tools fit.
    if (!forced && std::lround(width()) == std::lround(FLastWidth))
        return;
    FLastWidth = width();
    setUpdatesEnabled(false);
    FPopupList.clear();
    bool overflowing = false;
    int x = 0, buttonX = 0;
    const int moreWidth = FSpeedButton->width() + 2 * MoreMargin;
    for (const QPointer<QWidget> &c : std::as_const(FControlList)) {
        if (!c)
            continue;
        // A tool hidden by the last layout is shown again first; if it still does not fit, the
        // loop over FPopupList hides it. Updates are off meanwhile, so this does not flicker.
        c->show();
        const QMargins m = ToolMargins(c);
        c->move(x + m.left(), c->y());
        if (!overflowing)
            buttonX = x;
        x += c->width() + m.left() + m.right();
        // Room for the button is kept behind every tool in the row. With a width of 100, a button
        // needing 20 and tools of 30, the third tool ends at 90 and 90 + 20 exceeds 100, so it
        // overflows. buttonX stays at 60, where that tool began, and later tools follow it into
        // the popup whatever their width.
        if (overflowing)
            FPopupList.append(c);
        else if (width() < x + moreWidth) {
            overflowing = true;
            FPopupList.append(c);
        }
    }
    FSpeedButton->setVisible(!FPopupList.isEmpty());
    FSpeedButton->move(buttonX + MoreMargin, FSpeedButton->y());

    // Closed before its rows are deleted and built anew.
    FPopup->hide();
    FListView->Clear();
    FListView->ItemHeight = 24;
    for (const QPointer<QWidget> &c : std::as_const(FPopupList)) {
        c->hide();
        TPanelListViewItem *item = FListView->CreateItem();
        item->SetBitmap(ToolBitmap(c));
        item->SetText(c->property("TagString").toString());
        item->OnClick = [this](TPanelListViewItem *i) { ItemClicked(i); };
        item->TagObject = c.data();
    }
    SizePopup();
    setUpdatesEnabled(true);
}

void TVxPanel::SizePopup()
{
    double w = 0, h = 0;
    for (auto *i : std::as_const(FListView->Items)) {
        w = std::max(w, i->MeasureWidth());
        h += i->height();
    }
    const QMargins pad = FListView->contentsMargins();
    // Three rows of 24 with 2 pixels of padding above and below make 76. The width is the widest
    // row plus 20.
    FPopup->resize(int(std::ceil(w + 20)), int(std::ceil(h + pad.top() + pad.bottom())));
    FListView->setGeometry(FPopup->rect());
}

void TVxPanel::OpenMore()
{
    FListView->ClearSelection();
    // Captions may have changed since the last layout, so they are read again and the popup is
    // sized to them. The pictures stay as the layout took them.
    for (auto *i : std::as_const(FListView->Items))
        if (i->TagObject)
            i->SetText(i->TagObject->property("TagString").toString());
    SizePopup();
    FPopup->move(FSpeedButton->mapToGlobal(QPoint(0, FSpeedButton->height())));
    FPopup->show();
}

void TVxPanel::ItemClicked(TPanelListViewItem *item)
{
    FPopup->hide();
    QWidget *c = item->TagObject;
    // The pointer is null once the tool has been destroyed; the click then just closes the popup.
    if (!c)
        return;
    // A checkable panel child gets its clicked signal first and its state is flipped afterwards,
    // so slots on clicked still see the old state.
    if (auto *pc = dynamic_cast<IPanelChild *>(c); pc && pc->IsCheckable()) {
        if (auto *b = qobject_cast<QAbstractButton *>(c))
            Q_EMIT b->clicked(false);
        pc->SetIsChecked(!pc->GetIsChecked());
        return;
    }
    // Triggering the action or clicking the button leaves the enabled check to Qt: a disabled one
    // does nothing.
    if (auto *sb = qobject_cast<TVXSpeedButton *>(c); sb && sb->Action())
        sb->Action()->trigger();
    else if (auto *b = qobject_cast<QAbstractButton *>(c))
        b->click(); // a toggle tool changes its state, as a click on it does
}

void TVxPanel::SetBitmap(const QImage &b)
{
    FSpeedButton->SetBitmap(b);
    // A null image leaves the button's bitmap size as it was.
    if (!b.isNull())
        FSpeedButton->SetBitmapSize(b.width());
}

void TVxPanel::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    DoLayout(false);
}

void TVxPanel::childEvent(QChildEvent *e)
{
    QWidget::childEvent(e);
    if (e->removed()) {
        QObject *o = e->child();
        auto drop = [o](QList<QPointer<QWidget>> &l) {
            // A tool moved to another parent still has a live pointer, so it is found by address;
            // a destroyed one is found by its null pointer. The child is compared and not cast,
            // since it may already be partly destroyed.
            l.removeIf([o](const QPointer<QWidget> &p) { return p.isNull() || p.data() == o; });
        };
        drop(FOriginalList);
        drop(FControlList);
        drop(FPopupList);
    }
}
