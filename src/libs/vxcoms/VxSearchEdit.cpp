/*
 * Searches an adapter's entries while the user types and shows the matches page by page in a
 * drop-down that leaves the keyboard focus in the edit. A key release starts a short timer; when
 * it fires, DoSearch collects all matches and ShowPage fills a fixed pool of rows with one page of
 * them. Each filled row carries its index in the result list, which ChooseRow uses to hand the
 * entry to OnSearchResult. Hiding the drop-down empties the results through OnClosePopup, so
 * whatever is needed from them has to be copied before closing.
 */
#include "VxSearchEdit.h"

#include "libs/vxlib/kit/VxTheme.h"
#include "resources/UUiPictures.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace {

// The drop-down's background: fill and a 1-pixel outline on every side.
class TSearchBackground : public QWidget
{
public:
    using QWidget::QWidget;
    // Invalid colours until RecolourBackground fills them in.
    QColor Fill, Border;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Fill);
        p.setPen(Border);
        // The half-pixel offset puts the 1-pixel pen on pixel centres: at a width of 100 the
        // outline runs from 0.5 to 99.5 and covers columns 0 and 99.
        p.drawRect(QRectF(0.5, 0.5, width() - 1, height() - 1));
    }
};

} // namespace

// ---------------------------------------------------------------------------
TSearchPopup::TSearchPopup(QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), FTarget(owner)
{
    // The drop-down must not take activation, because the edit clears its text and closes the
    // drop-down when it loses focus.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
}

void TSearchPopup::Popup()
{
    // Below the edit; above it when the screen has no room below.
    QPoint pos = FTarget->mapToGlobal(QPoint(0, FTarget->height()));
    FPlacedAbove = false;
    if (QScreen *s = FTarget->screen()) {
        const QRect avail = s->availableGeometry();
        // Example with an available area from 0 to 1079: an edit at 1000, 24 high, with a
        // drop-down of 200 would reach 1224, so the drop-down goes to 800. If there is no room
        // above either, it stays below. The height has to be final before this runs.
        if (pos.y() + height() > avail.bottom() && FTarget->mapToGlobal(QPoint(0, 0)).y() - height() >= avail.top()) {
            pos.setY(FTarget->mapToGlobal(QPoint(0, 0)).y() - height());
            FPlacedAbove = true;
        }
    }
    move(pos);
    show();
    raise();
}

// Hiding a drop-down that is already hidden sends no hide event, so OnClosePopup is not called in
// that case.
void TSearchPopup::ClosePopup() { hide(); }

// Reports from the hide event and not from ClosePopup, so that a drop-down hidden in another way
// also clears the results.
void TSearchPopup::hideEvent(QHideEvent *e)
{
    QWidget::hideEvent(e);
    if (OnClosePopup)
        OnClosePopup();
}

// ---------------------------------------------------------------------------
TSearchListViewItem::TSearchListViewItem(QWidget *parent) : QWidget(parent) {}

void TSearchListViewItem::SetText(const QString &t)
{
    FText = t;
    update();
}
void TSearchListViewItem::SetBitmap(const QImage &b)
{
    FBitmap = b;
    update();
}
void TSearchListViewItem::SetItemOpacity(double v)
{
    FOpacity = v;
    update();
}
void TSearchListViewItem::SetFontIconFamily(const QString &f)
{
    FFontIconFamily = f;
    update();
}
void TSearchListViewItem::SetFontIconCode(const QString &c)
{
    FFontIconCode = c;
    update();
}
void TSearchListViewItem::SetSearchMode(TSearchMode m)
{
    FSearchMode = m;
    update();
}

void TSearchListViewItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setOpacity(FOpacity);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // A row 30 high gives a square of 22 that ends at 26, and the text starts at 32. Without image
    // or glyph the text starts at 2.
    const int side = height() - 8;
    double textLeft = 2;
    // The image and the glyph are squares at the left, 4 pixels in.
    if (FSearchMode == TSearchMode::siBitmap) {
        const QRectF r(4, 4, side, side);
        if (!FBitmap.isNull()) {
            // Scales up as well as down and keeps the proportions: a 16 by 8 image fills a 22
            // pixel square as 22 by 11.
            QSizeF s = QSizeF(FBitmap.size()).scaled(r.size(), Qt::KeepAspectRatio);
            p.drawImage(QRectF(r.center() - QPointF(s.width() / 2, s.height() / 2), s), FBitmap);
        }
        textLeft = r.right() + 4 + 2;
    } else if (FSearchMode == TSearchMode::siFontIcon) {
        QFont f(FFontIconFamily);
        f.setPixelSize(20);
        p.setFont(f);
        p.setPen(VxTheme::Argb(VxTheme::DarkText));
        const QRectF r(4, 4, side, side);
        p.drawText(r, Qt::AlignCenter, FFontIconCode);
        textLeft = r.right() + 4 + 2;
    }
    p.setFont(font());
    p.setPen(VxTheme::Argb(VxTheme::DarkText));
    const QRectF tr(textLeft, 4, width() - textLeft, height() - 8);
    // Long names are cut with an ellipsis at the right edge instead of being clipped in
    // mid-letter.
    p.drawText(tr, Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(FText, Qt::ElideRight, int(tr.width())));
}

void TSearchListViewItem::mouseReleaseEvent(QMouseEvent *e)
{
    QWidget::mouseReleaseEvent(e);
    if (rect().contains(e->position().toPoint()) && OnClick)
        OnClick(this);
}

// ---------------------------------------------------------------------------
TSearchListView::TSearchListView(QWidget *parent) : QWidget(parent), FSelection(new QWidget(this))
{
    // The highlight is a plain coloured widget behind the rows. It lets mouse events through, and
    // its palette fill spares it a paint method.
    FSelection->setAttribute(Qt::WA_TransparentForMouseEvents);
    FSelection->setAutoFillBackground(true);
    QPalette pal = FSelection->palette();
    pal.setColor(QPalette::Window, VxTheme::Argb(VxTheme::Accent));
    FSelection->setPalette(pal);
    FSelection->hide();
}

TSearchListView::~TSearchListView() = default;

// Throws for an index outside the pool instead of returning null, so callers keep to Count.
TSearchListViewItem *TSearchListView::GetItem(int Index) const
{
    if (Index < 0 || Index >= FItems.size())
        throw std::out_of_range("TSearchListView::GetItem");
    return FItems[Index];
}

// Builds the pool of rows that the pages reuse. Pointers to earlier rows become invalid and the
// selection is lost.
void TSearchListView::SetCreateItemCount(int ACount)
{
    qDeleteAll(FItems);
    FItems.clear();
    FItemIndex = -1;
    FSelection->hide();
    for (int i = 0; i < ACount; ++i) {
        auto *row = new TSearchListViewItem(this);
        row->OnClick = [this](TSearchListViewItem *r) {
            // The index is looked up at the click and the row selected before the handler runs, so
            // the handler finds ItemIndex up to date.
            SetItemIndex(int(FItems.indexOf(r)));
            if (OnItemClick)
                OnItemClick(this, r);
        };
        FItems.append(row);
    }
    LayoutRows();
}

void TSearchListView::SetItemIndex(int V)
{
    // A repeated index does nothing, not even show the highlight again; ShowPage therefore goes
    // through -1 first.
    if (V == FItemIndex)
        return;
    if (V >= 0 && V < FItems.size()) {
        FItemIndex = V;
        FSelection->setGeometry(0, FItemHeight * V, width(), FItems[V]->height());
        FSelection->show();
        // Keeps the highlight beneath the rows. They paint no background of their own, so it shows
        // through behind their text.
        FSelection->lower();
    } else {
        // An index outside the pool means no selection.
        FItemIndex = -1;
        FSelection->hide();
    }
    update();
}

void TSearchListView::SetItemHeight(int V)
{
    if (V == FItemHeight)
        return;
    FItemHeight = V;
    LayoutRows();
}

void TSearchListView::LayoutRows()
{
    // Hidden rows are placed too, so a row is already in position when a later page shows it. At a
    // height of 30, row 2 starts at 60.
    for (int i = 0; i < FItems.size(); ++i)
        FItems[i]->setGeometry(0, FItemHeight * i, width(), FItemHeight);
    if (FItemIndex >= 0)
        FSelection->setGeometry(0, FItemHeight * FItemIndex, width(), FItemHeight);
    update();
}

void TSearchListView::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    LayoutRows();
}

// ---------------------------------------------------------------------------
TSearchButton::TSearchButton(QWidget *parent)
    : QWidget(parent), FMouseOverColor(VxTheme::Argb(VxTheme::PageButtonOver)), FCheckedColor(VxTheme::Argb(VxTheme::PromptGrey)),
      FFill(Qt::white)
{
}

void TSearchButton::SetBitmap(const QImage &b)
{
    FBitmap = b;
    update();
}

void TSearchButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Filled before the opacity is lowered, so disabling dims the picture but not the background.
    p.fillRect(rect(), FFill);
    if (!isEnabled())
        p.setOpacity(0.4);
    // The image sits centred in a square of the button's height.
    const QRectF sq((width() - height()) / 2.0, 0, height(), height());
    if (!FBitmap.isNull()) {
        // Uses the logical size, so an image of 32 pixels with a pixel ratio of 2 takes up 16. The
        // picture is not scaled to the button.
        const QSizeF size = FBitmap.deviceIndependentSize();
        const QPointF at(sq.center().x() - size.width() / 2.0, sq.center().y() - size.height() / 2.0);
        p.drawImage(at, FBitmap);
    }
}

void TSearchButton::enterEvent(QEnterEvent *e)
{
    QWidget::enterEvent(e);
    FFill = FMouseOverColor;
    update();
}

void TSearchButton::leaveEvent(QEvent *e)
{
    QWidget::leaveEvent(e);
    FFill = Qt::white;
    update();
}

void TSearchButton::mousePressEvent(QMouseEvent *e)
{
    QWidget::mousePressEvent(e);
    FFill = FCheckedColor;
    update();
}

void TSearchButton::mouseReleaseEvent(QMouseEvent *e)
{
    QWidget::mouseReleaseEvent(e);
    FFill = FMouseOverColor;
    update();
    // Dragging off the button before releasing cancels the click. The handler runs last because
    // turning the page may enable or disable this very button.
    if (isEnabled() && rect().contains(e->position().toPoint()) && OnClick)
        OnClick();
}

void TSearchButton::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    // The dimmed picture depends on the enabled state, so a change needs a repaint.
    if (e->type() == QEvent::EnabledChange)
        update();
}

// ---------------------------------------------------------------------------
TVxSearchEdit::TVxSearchEdit(QWidget *parent)
    : QLineEdit(parent), FDropBackgoundColor(VxTheme::Argb(VxTheme::DropFill)), FDropBorderColor(VxTheme::Argb(VxTheme::DropBorder)),
      FTimer(new QTimer(this))
{
    FPrompt = new QLabel(this);
    // The label lies over the edit; letting the mouse through means a click on the prompt still
    // reaches the edit.
    FPrompt->setAttribute(Qt::WA_TransparentForMouseEvents);
    FPrompt->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(VxTheme::Argb(VxTheme::PromptGrey).name()));

    FPopup = new TSearchPopup(this);
    FPopup->OnClosePopup = [this] { ResetResult(); };
    FBackground = CreateBackground();
    // CreateBackground returns a widget without a parent; from here on the drop-down owns it.
    FBackground->setParent(FPopup);
    RecolourBackground();

    FNavigationBarLayout = new QWidget(FBackground);
    FNavigationBarLayout->setFixedHeight(FNavigationBarHeight);
    // LayoutBackground reads this hidden state to decide whether to reserve height for the bar.
    FNavigationBarLayout->setVisible(false);
    FPageToolbarLayout = new QWidget(FNavigationBarLayout);
    FPreviousSearch = new TSearchButton(FPageToolbarLayout);
    FNextSearch = new TSearchButton(FPageToolbarLayout);
    // Page buttons show which way they turn until an owner gives them other pictures.
    FPreviousSearch->SetBitmap(UiPicture(QStringLiteral("arrow_left"), 16));
    FNextSearch->SetBitmap(UiPicture(QStringLiteral("arrow_right"), 16));
    // Both handlers check the page range themselves and do not rely on the buttons being disabled
    // at the ends.
    FPreviousSearch->OnClick = [this] {
        if (FCurrentShowIndex > 0)
            ShowPage(FCurrentShowIndex - 1);
    };
    FNextSearch->OnClick = [this] {
        if (FCurrentShowIndex < FTotalNumberPages - 1)
            ShowPage(FCurrentShowIndex + 1);
    };

    FListView = new TSearchListView(FBackground);
    // The height is set before the rows are made, so that they are laid out with it straight away.
    FListView->SetItemHeight(FDropItemHeight);
    FListView->SetCreateItemCount(FDropDownCount);
    FListView->OnItemClick = [this](QObject *, TSearchListViewItem *row) { ChooseRow(row); };

    connect(this, &QLineEdit::textChanged, this, [this] { UpdatePrompt(); });
    // Starting a running timer restarts it, so keys released in quick succession lead to one
    // search instead of one each.
    FTimer->setSingleShot(true);
    FTimer->setInterval(10);
    connect(FTimer, &QTimer::timeout, this, [this] { TimerFired(); });
    UpdatePrompt();
}

TVxSearchEdit::~TVxSearchEdit()
{
    // The drop-down is a child and is deleted by the base class after this object's own members
    // are gone; a hide at that stage must not reach ResetResult.
    FPopup->OnClosePopup = nullptr;
}

QWidget *TVxSearchEdit::CreateBackground()
{
    auto *bg = new TSearchBackground;
    bg->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    return bg;
}

void TVxSearchEdit::RecolourBackground()
{
    // FBackground is held as a plain widget, so one of another class simply keeps its own colours.
    if (auto *bg = dynamic_cast<TSearchBackground *>(FBackground)) {
        bg->Fill = FDropBackgoundColor;
        bg->Border = FDropBorderColor;
        bg->update();
    }
}

void TVxSearchEdit::SetPromptText(const QString &t)
{
    FPromptText = t;
    FPrompt->setText(t);
    FPrompt->adjustSize();
    UpdatePrompt();
}

void TVxSearchEdit::UpdatePrompt()
{
    // Covers the edit's inner area; qMax keeps a very small edit from giving a negative size.
    FPrompt->setGeometry(2 + 2, 2, qMax(0, width() - 4), qMax(0, height() - 4));
    FPrompt->setVisible(text().isEmpty());
}

void TVxSearchEdit::resizeEvent(QResizeEvent *e)
{
    QLineEdit::resizeEvent(e);
    UpdatePrompt();
}

void TVxSearchEdit::SetDropItemHeight(int v)
{
    FDropItemHeight = v;
    FListView->SetItemHeight(v);
}

// Replaces the whole row pool. The number of pages is worked out in DoSearch, so it follows the
// new count from the next search on.
void TVxSearchEdit::SetDropDownCount(int v)
{
    FDropDownCount = v;
    FListView->SetCreateItemCount(v);
}

void TVxSearchEdit::SetDropBackgoundColor(QColor c)
{
    if (c == FDropBackgoundColor)
        return;
    FDropBackgoundColor = c;
    RecolourBackground();
}

void TVxSearchEdit::SetDropBorderColor(QColor c)
{
    if (c == FDropBorderColor)
        return;
    FDropBorderColor = c;
    RecolourBackground();
}

void TVxSearchEdit::SetDropNavigationBarHeight(int v)
{
    if (v == FNavigationBarHeight)
        return;
    FNavigationBarHeight = v;
    FNavigationBarLayout->setFixedHeight(v);
    LayoutBackground();
}

void TVxSearchEdit::SetNavigationBarMode(TNavigationBarMode m)
{
    if (m == FNavigationBarMode)
        return;
    FNavigationBarMode = m;
    // This is the bar's basic state; ShowPage still hides it when the drop-down is too narrow.
    FNavigationBarLayout->setVisible(m == TNavigationBarMode::nbmUseBar);
    LayoutBackground();
}

const QImage &TVxSearchEdit::PreviousSearchBitmap() const { return FPreviousSearch->Bitmap(); }
void TVxSearchEdit::SetPreviousSearchBitmap(const QImage &b) { FPreviousSearch->SetBitmap(b); }
const QImage &TVxSearchEdit::NextSearchBitmap() const { return FNextSearch->Bitmap(); }
void TVxSearchEdit::SetNextSearchBitmap(const QImage &b) { FNextSearch->SetBitmap(b); }

void TVxSearchEdit::LayoutBackground()
{
    FBackground->setGeometry(0, 0, FPopup->width(), FPopup->height());
    const int w = FBackground->width(), h = FBackground->height();
    // isHidden is asked because isVisible would be false for as long as the drop-down itself is
    // closed.
    const bool bar = !FNavigationBarLayout->isHidden();
    const int barH = bar ? FNavigationBarHeight : 0;
    FNavigationBarLayout->setGeometry(0, h - barH, w, barH);
    const int tw = FPageToolbarLayout->width(), th = FPageToolbarLayout->height();
    FPageToolbarLayout->move((w - tw) / 2, (barH - th) / 2);
    // The list leaves the 1-pixel outline free on each side. A drop-down of 200 by 152 with a bar
    // of 30 puts the bar at 122 and leaves the list 198 by 120, room for four rows of 30.
    FListView->setGeometry(1, 1, qMax(0, w - 2), qMax(0, h - barH - 2));
}

int TVxSearchEdit::DropWidth() const
{
    return FDropSizeMode == TDropSizeMode::ddmFixedSize ? FDropItemWidth : width();
}

// Runs before each search and whenever the drop-down hides. With page -1 of 0, the paging keys and
// buttons find nothing to turn to.
void TVxSearchEdit::ResetResult()
{
    FListView->SetItemIndex(-1);
    FSearchResultList.clear();
    FCurrentShowIndex = -1;
    FTotalNumberPages = 0;
}

void TVxSearchEdit::DoSearch()
{
    const QString keyword = text().trimmed().toLower();
    // Leaving here keeps the page count at 0 from ResetResult, so the ShowPage(0) that follows
    // closes the drop-down.
    if (keyword.isEmpty() || !FAdapter)
        return;
    FSearchResultList.clear();
    const int n = FAdapter->GetCount();
    for (int i = 0; i < n; ++i) {
        ISearchDataPtr d = FAdapter->GetItem(i);
        // Both sides are in lower case, so the match ignores case and may lie anywhere in the
        // content. Null entries are skipped.
        if (d && d->GetMatchContent().toLower().contains(keyword))
            FSearchResultList.append(d);
    }
    // Rounds up: 11 matches at 5 a page give 15 / 5 = 3 pages, 10 give 14 / 5 = 2 and none give 0.
    // qMax prevents a division by zero.
    const int per = qMax(1, FDropDownCount);
    FTotalNumberPages = int((FSearchResultList.size() + per - 1) / per);
}

void TVxSearchEdit::ShowPage(int p)
{
    // Page 0 of an empty result is out of range as well, so a search without matches ends here and
    // closes the drop-down.
    if (p < 0 || p >= FTotalNumberPages) {
        FPopup->ClosePopup();
        return;
    }
    FCurrentShowIndex = p;
    FListView->setUpdatesEnabled(false);
    int filled = 0;
    // With 5 rows a page, page 2 starts at result 10; with 11 results it fills one row and stops
    // at the end of the list.
    for (int r = p * FDropDownCount; r < FSearchResultList.size() && filled < FListView->Count(); ++r, ++filled) {
        TSearchListViewItem *row = FListView->GetItem(filled);
        const ISearchDataPtr &d = FSearchResultList[r];
        row->show();
        row->SetSearchMode(FSearchMode);
        // The handler runs before the bitmap and text are set, so what it does to those two is
        // overwritten. In font icon mode this is where a glyph can be given, as nothing else in
        // this loop sets one.
        if (OnDropItemApplyStyle)
            OnDropItemApplyStyle(row, d);
        if (FSearchMode == TSearchMode::siBitmap)
            row->SetBitmap(d->GetBitmap());
        row->SetText(d->GetDisplayName());
        // The index counts through the whole result list, not the page, so ChooseRow needs no page
        // number.
        row->Tag = r;
    }
    FListView->ShowCount = filled;
    // Rows beyond the last match still hold the previous page's content and must not show.
    for (int i = filled; i < FListView->Count(); ++i)
        FListView->GetItem(i)->hide();
    FListView->LayoutRows();
    FListView->setUpdatesEnabled(true);
    if (filled > 0) {
        // Going through -1 forces the highlight to be placed and shown even if row 0 was already
        // selected.
        FListView->SetItemIndex(-1);
        FListView->SetItemIndex(0);
    }
    FListView->update();

    const int dropWidth = DropWidth();
    bool barShown = false;
    if (FNavigationBarMode == TNavigationBarMode::nbmUseBar) {
        // Below 120 there is no bar; from 120 to 169 two buttons of 40 by 20 sit in a toolbar of
        // 90; from 170 on they are 60 by 30 in one of 150.
        if (dropWidth < 120)
            FNavigationBarLayout->hide();
        else {
            const bool small = dropWidth < 170;
            FImageButtonSize = small ? 20 : 30;
            const int tw = small ? 90 : 150;
            FPageToolbarLayout->setFixedSize(tw, FImageButtonSize);
            FPreviousSearch->setGeometry(0, 0, 2 * FImageButtonSize, FImageButtonSize);
            FNextSearch->setGeometry(tw - 2 * FImageButtonSize, 0, 2 * FImageButtonSize, FImageButtonSize);
            FNavigationBarLayout->show();
            barShown = true;
        }
    }
    // While the drop-down stands open above the edit it keeps its height, so its top edge does not
    // jump from page to page.
    if (!(FPopup->IsOpen() && FPopup->PlacedAbove())) {
        // With the bar, the height counts all rows of a page, so the buttons stay put on a short
        // last page. Without it, the drop-down shrinks to the filled rows. The 2 added below is
        // for the outline.
        const int h = barShown ? FNavigationBarHeight + FDropDownCount * FDropItemHeight : FDropItemHeight * filled;
        FPopup->resize(dropWidth, h + 2);
    } else
        FPopup->resize(dropWidth, FPopup->height());
    LayoutBackground();
    FNextSearch->setEnabled(p >= 0 && p < FTotalNumberPages - 1);
    FPreviousSearch->setEnabled(p > 0 && p < FTotalNumberPages);
    // Comes after the resize because the choice between above and below depends on the height.
    FPopup->Popup();
}

void TVxSearchEdit::TimerFired()
{
    FTimer->stop();
    // The text may have been emptied between the key release and the timer, by deleting the last
    // character for example.
    if (text().trimmed().isEmpty()) {
        FPopup->ClosePopup();
        return;
    }
    ResetResult();
    DoSearch();
    ShowPage(0);
}

void TVxSearchEdit::ChooseRow(TSearchListViewItem *row)
{
    // A row can still carry an index from an earlier search, so it is checked against the present
    // results.
    if (!row || row->Tag < 0 || row->Tag >= FSearchResultList.size())
        return;
    // Taken as a copy before closing, since ClosePopup hides the drop-down and that empties
    // FSearchResultList.
    const ISearchDataPtr chosen = FSearchResultList[row->Tag];
    FPopup->ClosePopup();
    if (OnSearchResult)
        OnSearchResult(chosen);
}

void TVxSearchEdit::keyPressEvent(QKeyEvent *e)
{
    const int key = e->key();
    // Remembers whether Return was the last key pressed in this edit. A Return pressed elsewhere
    // and released here then chooses nothing.
    FIsReturnKeyDown = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool open = FPopup->IsOpen();
    switch (key) {
    // The paging and arrow keys are used up here even when there is no page to turn, so the line
    // edit does not get them.
    case Qt::Key_PageUp:
        if (FCurrentShowIndex > 0)
            ShowPage(FCurrentShowIndex - 1);
        return;
    case Qt::Key_PageDown:
        if (FCurrentShowIndex >= 0 && FCurrentShowIndex < FTotalNumberPages - 1)
            ShowPage(FCurrentShowIndex + 1);
        return;
    case Qt::Key_Up:
        if (open) {
            if (FListView->ItemIndex() > 0)
                FListView->SetItemIndex(FListView->ItemIndex() - 1);
            else if (FCurrentShowIndex > 0) {
                // Up on the first row goes to the last row of the previous page. ShowPage selects
                // row 0, so the last row has to be selected after it.
                ShowPage(FCurrentShowIndex - 1);
                FListView->SetItemIndex(FListView->ShowCount - 1);
            }
        }
        return;
    case Qt::Key_Down:
        if (open) {
            // Down on the last filled row turns to the next page, where ShowPage selects the first
            // row.
            if (FListView->ItemIndex() < FListView->ShowCount - 1)
                FListView->SetItemIndex(FListView->ItemIndex() + 1);
            else if (FCurrentShowIndex < FTotalNumberPages - 1)
                ShowPage(FCurrentShowIndex + 1);
        }
        return;
    default:
        break;
    }
    QLineEdit::keyPressEvent(e);
}

void TVxSearchEdit::keyReleaseEvent(QKeyEvent *e)
{
    QLineEdit::keyReleaseEvent(e);
    if (e->modifiers() & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier))
        return;
    if (!FAdapter)
        return;
    const int key = e->key();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (FIsReturnKeyDown && FPopup->IsOpen() && FListView->ShowCount > 0) {
            // Without a selection Return takes the first row.
            const int i = FListView->ItemIndex() >= 0 ? FListView->ItemIndex() : 0;
            ChooseRow(FListView->GetItem(i));
        }
        return;
    case Qt::Key_Escape:
        // Closes the drop-down and leaves the typed text in place.
        FPopup->ClosePopup();
        return;
    // These keys do not change the text, so releasing them must not start a new search, which
    // would go back to page 0 and the first row.
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return;
    default:
        FTimer->start();
    }
}

void TVxSearchEdit::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    // When focus comes back after being parked, the typed text is kept; any other entry starts
    // with an empty edit.
    if (FFocusParked)
        FFocusParked = false;
    else
        clear();
}

void TVxSearchEdit::focusOutEvent(QFocusEvent *e)
{
    // Where the window system hands activation to the drop-down, typing goes
    // on in the edit: that is no leaving.
    if (e->reason() == Qt::ActiveWindowFocusReason && FPopup->isVisible() &&
        (QApplication::activeWindow() == FPopup || !QApplication::activeWindow())) {
        QLineEdit::focusOutEvent(e);
        // Set before activation is asked for, since focus may come back at once and focusInEvent
        // reads the flag.
        FFocusParked = true;
        window()->activateWindow();
        return;
    }
    QLineEdit::focusOutEvent(e);
    FFocusParked = false;
    // A search still waiting on the timer must not run after the edit has been left.
    FTimer->stop();
    clear();
    FPopup->ClosePopup();
    UpdatePrompt();
}
