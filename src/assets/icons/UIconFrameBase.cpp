/*
 * Holds what the icon views have in common: the tag bar, the search box, the error text, the icon
 * lists with their painting, and the translation of mouse and key input into icon events.
 * Subclasses create their lists with CreateList(), which also registers them in FLists for the
 * event filter and the error state. They supply the asset lookup, the preview popup and
 * BuildLibrary(). Items carry ids, which the delegate and the input handlers resolve through
 * FindAsset() each time. A left press starts a drag event and the release ends it, naming an icon
 * only if the pointer has hardly moved.
 */
#include "assets/icons/UIconFrameBase.h"

#include "assets/icons/UIconManager.h"
#include "assets/icons/UIconTagsPanel.h"
#include "libs/vxcoms/VXControlsList.h"
#include "libs/vxcoms/VxSearchEdit.h"
#include "pcommon/language/UMessageID.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QListWidgetItem>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr int IconElementSide = 32;
constexpr int IconGlyphPixels = 24;
} // namespace

// Resolves an item through the icon manager, without needing the frame it belongs to. The glyph
// role decides which kind of asset is searched; an item without an id, or a call while there is no
// manager, gives null.
TBrimBaseIconAsset *IconListItemAsset(QListWidgetItem *AItem)
{
    if (!AItem || !TIconManager::HasInstance())
        return nullptr;
    const QString id = AItem->data(IconItemIDRole).toString();
    if (id.isEmpty())
        return nullptr;
    if (AItem->data(IconItemGlyphRole).toBool())
        return TIconManager::I()->FindSvgAsset(id);
    return TIconManager::I()->FindPngAsset(id);
}

// ---------------------------------------------------------------- delegate

QRectF TIconItemDelegate::ElementRect(const QRect &ACell)
{
    // Rounded down to whole pixels so that the icon stays sharp: in a cell 81 wide at x = 0 the
    // centre is 40.5, and 40.5 - 16 = 24.5 becomes 24. UpdateDragThumb() uses the same rectangle,
    // which keeps the dragged picture in line with the painted one.
    const QPointF centre = QRectF(ACell).center();
    return QRectF(std::floor(centre.x() - IconElementSide / 2.0), std::floor(centre.y() - IconElementSide / 2.0),
                  IconElementSide, IconElementSide);
}

QSize TIconItemDelegate::sizeHint(const QStyleOptionViewItem &AOption, const QModelIndex &) const
{
    // Follows the grid that ListResize() sets; the fixed size serves views without a grid.
    if (auto *list = qobject_cast<const QListView *>(AOption.widget); list && list->gridSize().isValid())
        return list->gridSize();
    return QSize(80, TIconFrameBase::ItemHeight);
}

void TIconItemDelegate::paint(QPainter *APainter, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const
{
    // The view uses one painter for many cells, so font, pen and render hints must be restored at
    // the end.
    APainter->save();
    APainter->setRenderHint(QPainter::Antialiasing);
    APainter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF cell = QRectF(AOption.rect).adjusted(2, 2, -2, -2);
    QColor fill;
    // Selection is tested first, so a selected cell under the pointer keeps the selection colour.
    if (AOption.state & QStyle::State_Selected)
        fill = QColor::fromRgba(0xFFDCDCDC);
    else if (AOption.state & QStyle::State_MouseOver)
        fill = QColor::fromRgba(0xFFEDEDED);
    if (fill.isValid()) {
        QPainterPath path;
        path.addRoundedRect(cell, 3, 3);
        APainter->fillPath(path, fill);
    }
    const QRectF element = ElementRect(AOption.rect);
    // Looked up on each paint. An id that no longer resolves leaves just the cell background.
    TBrimBaseIconAsset *asset = FFinder ? FFinder(AIndex.data(IconItemIDRole).toString()) : nullptr;
    if (auto *svg = dynamic_cast<TBrimSvgAsset *>(asset)) {
        QFont f(svg->GetLibName());
        f.setPixelSize(IconGlyphPixels);
        APainter->setFont(f);
        APainter->setPen(QColor::fromRgba(0xFF333333));
        APainter->drawText(element, Qt::AlignCenter, IconGlyphText(svg->Code()));
    } else if (auto *icon = dynamic_cast<TBrimIconAsset *>(asset)) {
        const QImage &bitmap = icon->Bitmap();
        if (!bitmap.isNull()) {
            // Fits the bitmap into the square and centres it: 64 by 32 becomes 32 by 16, and a 16
            // by 16 bitmap is enlarged to 32 by 32.
            QSizeF s = QSizeF(bitmap.size()).scaled(element.size(), Qt::KeepAspectRatio);
            APainter->drawImage(QRectF(element.center() - QPointF(s.width() / 2, s.height() / 2), s), bitmap);
        }
    }
    APainter->restore();
}

// ---------------------------------------------------------------- frame

TIconFrameBase::TIconFrameBase(QWidget *AOwner) : QWidget(AOwner)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The tag bar goes here on the first build, with margins 6, 2, 6, 0.
    FTagHost = new QWidget(this);
    FTagHost->setObjectName(QStringLiteral("Lay_TagBar"));
    auto *tagLayout = new QVBoxLayout(FTagHost);
    tagLayout->setContentsMargins(6, 2, 6, 0);
    tagLayout->setSpacing(0);
    layout->addWidget(FTagHost);

    Lay_Container = new QWidget(this);
    Lay_Container->setObjectName(QStringLiteral("Lay_Container"));
    auto *container = new QVBoxLayout(Lay_Container);
    container->setContentsMargins(0, 0, 0, 0);
    container->setSpacing(0);
    // The search box has a host of its own because ShowErrorState() hides the box together with
    // its margins through parentWidget().
    auto *searchHost = new QWidget(Lay_Container);
    auto *searchLayout = new QVBoxLayout(searchHost);
    searchLayout->setContentsMargins(6, 4, 6, 6);
    FSearchEdit = new TVxSearchEdit(searchHost);
    FSearchEdit->setFixedHeight(22);
    FSearchEdit->SetDropItemHeight(30);
    FSearchEdit->SetDropDownCount(10);
    FSearchEdit->SetDropBackgoundColor(QColor::fromRgba(0xFFF0F0F0));
    FSearchEdit->SetDropBorderColor(QColor::fromRgba(0xFFD3D3D3));
    FSearchEdit->SetDropNavigationBarHeight(50);
    FSearchEdit->SetDropSizeMode(TDropSizeMode::ddmFllowParentSize);
    FSearchEdit->SetPromptText(MessageStrs[msgSearch]);
    searchLayout->addWidget(FSearchEdit);
    container->addWidget(searchHost);

    FErrorLabel = new QLabel(Lay_Container);
    FErrorLabel->setObjectName(QStringLiteral("Lab_IconLoadError"));
    FErrorLabel->setWordWrap(true);
    FErrorLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    FErrorLabel->setContentsMargins(10, 20, 10, 10);
    FErrorLabel->hide();
    // The label and the lists all have stretch 1, so whichever of them is visible takes the space
    // below the search box.
    container->addWidget(FErrorLabel, 1);
    layout->addWidget(Lay_Container, 1);
}

TIconFrameBase::~TIconFrameBase()
{
    // The search box lets go of the adapter first; the tag bar and the lists
    // go before the tag set they show.
    FSearchEdit->SetAdapter(nullptr);
    FSearchEdit->ResetResult();
    delete FIconTagPanel;
    for (TVXListBox *list : FLists)
        list->removeEventFilter(this);
}

void TIconFrameBase::SetIconTags(const std::shared_ptr<IIconTags> &AIconTags)
{
    // The set may be null; ShowErrorState() then brings the surrounding widgets in line with what
    // HasLibrary() reports.
    FIconTags = AIconTags;
    ShowErrorState();
}

void TIconFrameBase::SetLoadError(const QString &AText)
{
    FLoadError = AText;
    ShowErrorState();
}

// Switches between the error text and the normal controls, and must run after a change to the tags
// or the error text. With a library the lists are left alone, since showing the right one is up to
// BuildLibrary().
void TIconFrameBase::ShowErrorState()
{
    const bool ok = HasLibrary();
    FErrorLabel->setText(FLoadError);
    FErrorLabel->setVisible(!ok);
    FTagHost->setVisible(ok);
    FSearchEdit->parentWidget()->setVisible(ok);
    if (!ok)
        for (TVXListBox *list : FLists)
            list->hide();
}

void TIconFrameBase::SetSearchFocus()
{
    // In the error state the box is hidden and the focus stays where it is.
    if (FSearchEdit->isVisible())
        FSearchEdit->setFocus(Qt::ShortcutFocusReason);
}

TVXListBox *TIconFrameBase::CreateList(const QString &AName)
{
    auto *list = new TVXListBox(Lay_Container);
    list->setObjectName(AName);
    list->setViewMode(QListView::IconMode);
    list->setResizeMode(QListView::Adjust);
    list->setMovement(QListView::Static);
    list->setFlow(QListView::LeftToRight);
    list->setWrapping(true);
    list->setUniformItemSizes(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setFrameShape(QFrame::NoFrame);
    list->setAttribute(Qt::WA_MacShowFocusRect, false);
    list->setStyleSheet(QStringLiteral("QListWidget{background:#FAFAFA;border:none;outline:0;}"));
    // The lambda reaches the subclass's FindAsset(), so each view's items are looked up in its own
    // library.
    list->setItemDelegate(new TIconItemDelegate(list, [this](const QString &AID) { return FindAsset(AID); }));
    // Icons are dragged out onto the page; the picture that follows the
    // pointer is the icon itself with its top-left corner at the pointer.
    list->setProperty("TagString", QStringLiteral("AutoDrag"));
    list->SetAllowDrag(true);
    list->SetDragThumbType(TDragThumbType::TbLeftTop);
    list->setMouseTracking(true);
    list->viewport()->setMouseTracking(true);
    // Mouse events arrive at the viewport and key events at the list itself, so both need the
    // filter.
    list->viewport()->installEventFilter(this);
    list->installEventFilter(this);
    // Starting values until the first resize event lets ListResize() work out the real columns and
    // cell width.
    list->setProperty("columnCount", 4);
    list->setGridSize(QSize(80, ItemHeight));
    list->hide();
    static_cast<QVBoxLayout *>(Lay_Container->layout())->addWidget(list, 1);
    FLists << list;
    return list;
}

// Creates the bar once; later calls do nothing. The 12 taken off the width below is the sum of the
// host's left and right margins of 6.
void TIconFrameBase::CreateTagPanel()
{
    if (FIconTagPanel)
        return;
    FIconTagPanel = new TBrimIconTagPanel(FTagHost);
    FIconTagPanel->setObjectName(QStringLiteral("IconTagPanel"));
    FTagHost->layout()->addWidget(FIconTagPanel);
    // Laid out on its final width right away rather than one chip per row.
    FIconTagPanel->resize(qMax(0, FTagHost->width() - 12), FIconTagPanel->height());
    // Connected before the tags are set, so that a tag change raised by SetIconTags() already
    // reaches TagChange() and builds the list.
    FIconTagPanel->OnTagChange = [this](TIconTagSource *ATag) { TagChange(ATag); };
    FIconTagPanel->SetIconTags(FIconTags);
}

void TIconFrameBase::TagChange(TIconTagSource *ATag)
{
    // The current tag has to be stored first, because BuildLibrary() reads it to choose and fill
    // the list.
    if (FIconTags)
        FIconTags->SetCurrent(ATag);
    BuildLibrary();
}

TBrimBaseIconAsset *TIconFrameBase::AssetOfItem(QListWidgetItem *AItem)
{
    return AItem ? FindAsset(AItem->data(IconItemIDRole).toString()) : nullptr;
}

TBrimBaseIconAsset *TIconFrameBase::AssetAt(TVXListBox *AList, const QPoint &AViewportPos)
{
    return AssetOfItem(AList->itemAt(AViewportPos));
}

// Selects the first item with this id and scrolls to it. Without a match the selection and the
// scroll position stay unchanged.
void TIconFrameBase::SelectAssetIn(TVXListBox *AList, const QString &AID)
{
    for (int i = 0; i < AList->count(); ++i)
        if (QListWidgetItem *item = AList->item(i); item->data(IconItemIDRole).toString() == AID) {
            AList->setCurrentItem(item);
            AList->scrollToItem(item);
            return;
        }
}

void TIconFrameBase::DispatchSearch(TBrimBaseIconAsset *AAsset)
{
    if (FEvent)
        FEvent->DispatchSearchEvent(AAsset);
}

// A null asset is passed on as well, so the receiver hears of the end of a press that chose no
// icon.
void TIconFrameBase::DispatchEndDrag(QObject *ASender, TBrimBaseIconAsset *AAsset)
{
    if (FEvent)
        FEvent->DispatchEndDragEvent(ASender, AAsset);
}

TVXListBox *TIconFrameBase::ListOfViewport(QObject *AObject) const
{
    for (TVXListBox *list : FLists)
        if (list->viewport() == AObject)
            return list;
    return nullptr;
}

void TIconFrameBase::ListResize(TVXListBox *AList)
{
    // ColumnsForWidth() has to return at least 1, as the result is a divisor below.
    const int columns = ColumnsForWidth(AList->width());
    if (AList->property("columnCount").toInt() != columns)
        AList->setProperty("columnCount", columns);
    // The division rounds down so that the columns fit: a viewport 330 wide with 4 columns gives
    // cells of 82 and leaves 2 pixels over.
    const QSize cell(qMax(1, AList->viewport()->width() / columns), ItemHeight);
    // Setting the grid lays the list out again, and this method runs for resizes of both list and
    // viewport, so an unchanged size is skipped.
    if (AList->gridSize() != cell)
        AList->setGridSize(cell);
}

void TIconFrameBase::UpdateDragThumb(TVXListBox *AList, QListWidgetItem *AItem)
{
    if (!AItem)
        return;
    const QRect cell = AList->visualItemRect(AItem);
    const QRectF element = TIconItemDelegate::ElementRect(cell);
    // The offset is relative to the cell: for a cell 80 wide at x = 160 the icon starts at 184,
    // which gives 24.
    AList->SetDragThumbOffset(element.topLeft() - QPointF(cell.topLeft()));
    AList->SetThumbSize(QSize(int(element.width()), int(element.height())));
}

void TIconFrameBase::ListMouseDown(TVXListBox *AList, const QPoint &APos)
{
    // A release within this square is a click that names its icon.
    FListBoxMouseDownPosRange = QRectF(APos.x() - 4, APos.y() - 4, 8, 8);
    // The filter sees the press before the list does, so the thumb's offset and size are ready
    // before the list can start a drag.
    UpdateDragThumb(AList, AList->itemAt(APos));
    if (FEvent)
        FEvent->DispatchStartDragEvent(AList, AssetAt(AList, APos));
}

void TIconFrameBase::ListMouseUp(TVXListBox *AList, const QPoint &APos)
{
    const QRectF &r = FListBoxMouseDownPosRange;
    // The right and bottom edges are excluded: after a press at x = 100 the range is 96 to 104,
    // where 96 and 103 count as a click and 104 does not.
    const bool near = APos.x() >= r.left() && APos.x() < r.right() && APos.y() >= r.top() && APos.y() < r.bottom();
    // Dispatched in either case. The icon named is the one under the release point, and a release
    // farther away sends null.
    DispatchEndDrag(AList, near ? AssetAt(AList, APos) : nullptr);
}

void TIconFrameBase::ListMouseEnter(TVXListBox *AList)
{
    QWidget *popup = PreviewPopup();
    TIconTagSource *tag = FIconTags ? FIconTags->GetCurrent() : nullptr;
    // An empty tag has no icon to preview, so the popup stays hidden.
    if (!popup || !tag || tag->List().isEmpty())
        return;
    // The popup's top-left corner goes to the list's top-right corner, in global coordinates
    // because the popup is a window.
    popup->move(AList->mapToGlobal(QPoint(AList->width(), 0)));
    popup->show();
    popup->raise();
    popup->update();
}

void TIconFrameBase::ListMouseMove(TVXListBox *AList, const QPoint &APos)
{
    QWidget *popup = PreviewPopup();
    // Brings a hidden popup back while the pointer is already inside the list, but not with the
    // left button down, when an icon may be being dragged.
    if (popup && popup->isHidden() && !(QApplication::mouseButtons() & Qt::LeftButton))
        ListMouseEnter(AList);
    // Between icons the preview keeps showing the last one.
    if (TBrimBaseIconAsset *asset = AssetAt(AList, APos))
        ShowPreviewFor(asset);
}

void TIconFrameBase::ListMouseLeave()
{
    if (QWidget *popup = PreviewPopup())
        popup->hide();
}

// Watches input ahead of the lists. Mouse and resize events are passed on afterwards, so the lists
// still do their own selecting, scrolling and dragging; the Return and Enter keys are the ones
// consumed here.
bool TIconFrameBase::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if (TVXListBox *list = ListOfViewport(AObject)) {
        switch (AEvent->type()) {
        case QEvent::MouseButtonPress: {
            auto *e = static_cast<QMouseEvent *>(AEvent);
            if (e->button() == Qt::LeftButton)
                ListMouseDown(list, e->position().toPoint());
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto *e = static_cast<QMouseEvent *>(AEvent);
            if (e->button() == Qt::LeftButton)
                ListMouseUp(list, e->position().toPoint());
            break;
        }
        case QEvent::MouseMove:
            ListMouseMove(list, static_cast<QMouseEvent *>(AEvent)->position().toPoint());
            break;
        case QEvent::Enter:
            ListMouseEnter(list);
            break;
        case QEvent::Leave:
            ListMouseLeave();
            break;
        case QEvent::Resize:
            ListResize(list);
            break;
        default:
            break;
        }
    } else if (auto *list = qobject_cast<TVXListBox *>(AObject); list && FLists.contains(list)) {
        if (AEvent->type() == QEvent::Resize) {
            ListResize(list);
        } else if (AEvent->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(AEvent)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                QListWidgetItem *item = list->currentItem();
                // The current item can exist without being selected, and then Enter chooses
                // nothing.
                if (item && item->isSelected())
                    ListEnter(list, AssetOfItem(item));
                // Consumed even when no icon was chosen, so the list does not handle the key
                // itself.
                return true;
            }
        }
    }
    return QWidget::eventFilter(AObject, AEvent);
}
