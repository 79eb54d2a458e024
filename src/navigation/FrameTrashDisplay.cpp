/*
 * Shows the pages of the project's trash module as a grid of thumbnails at the bottom of its
 * parent, from where they can be deleted, restored or dragged out. RefreshTrash starts a short
 * timer that leads to Rebuild, which fills the list from the document. A row keeps its page's ID
 * rather than a pointer, and SelectedPage looks the page up again before an action uses it. Event
 * filters on the list's viewport and on the parent drive the enlarged picture and keep the bin in
 * place. The height travels through the application options: stored when the bin hides or is
 * destroyed, read when it opens.
 */
#include "FrameTrashDisplay.h"
#include "resources/UUiPictures.h"

#include "UThumbList.h"

#include "FormProjectPaste.h"
#include "UBrimProjectTree.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxcoms/VXControlsList.h"
#include "libs/vxlib/USysUtils.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "talvik/TalvikError.h"

#include <QApplication>
#include <QDrag>
#include <algorithm>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

constexpr int TrashItemHeight = 120;
constexpr int TrashZoomerSize = 160;
// The splitter accepts heights from 150 to 500, both included.
constexpr int TrashMinHeight = 150;
constexpr int TrashMaxHeight = 500;
// Holds the page's ID as a string, which SelectedPage, DeleteSelected and the drag read back.
constexpr int PageRole = Qt::UserRole;

// Suspends the document's notifications for one removal.
class TNotifySuspension
{
public:
    // The destructor restarts the notifications, so they resume on every way out of the block, an
    // exception included. The document must not be null and must outlive this object.
    explicit TNotifySuspension(TBrimAbstractDocument *ADoc) : FDoc(ADoc) { FDoc->SuspendNotification(); }
    ~TNotifySuspension() { FDoc->RestartNotification(); }

private:
    TBrimAbstractDocument *FDoc;
};

// A thumbnail over its title, in the item's cell.
class TTrashItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The view uses one painter for all items, so the pen, brush, font and render hint set
        // here must not leak into the next one.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // For an item of 120 by 120 at the origin the frame runs from 6.5 to 113.5 both ways. The
        // image then gets 9.5 to 91.5 in height and the title 94.5 to 111.5, so the two never
        // overlap.
        const QRectF cell = QRectF(option.rect).adjusted(6.5, 6.5, -6.5, -6.5);
        p->setPen(QColor::fromRgba((option.state & QStyle::State_Selected) ? 0xFF0E98D3 : 0xFF999999));
        p->setBrush(QColor::fromRgba(0xFFF3F3F1));
        p->drawRoundedRect(cell, 5, 5);
        DrawImageFitted(*p, cell.adjusted(3, 3, -3, -22), index.data(Qt::DecorationRole).value<QImage>());
        QFont f = option.font;
        f.setPixelSize(11);
        p->setFont(f);
        p->setPen(Qt::black);
        const QRectF textRect(cell.left() + 5, cell.bottom() - 19, cell.width() - 10, 17);
        // The title is shortened with the metrics of the 11-pixel font set above; those of
        // option.font would cut it at the wrong place.
        p->drawText(textRect, Qt::AlignCenter,
                    QFontMetrics(f).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                               int(textRect.width())));
        p->restore();
    }
};

} // namespace

// The bin's list: a drag hands the page's ID to whatever takes node drops.
class TTrashListBox : public TVXListBox
{
public:
    using TVXListBox::TVXListBox;

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        TVXListBox::mousePressEvent(e);
        // The press position is kept so that the drag takes the item that was pressed, even if the
        // pointer has reached its neighbour by the time the drag starts.
        FPressPos = e->position().toPoint();
        FPressed = e->button() == Qt::LeftButton;
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        QListWidget::mouseMoveEvent(e);
        if (!FPressed || !AllowDrag() || !(e->buttons() & Qt::LeftButton))
            return;
        // The distance is the sum of both directions: 2 across and 2 down make 4 and are still a
        // click, 3 and 2 make 5 and start the drag.
        if ((e->position().toPoint() - FPressPos).manhattanLength() <= 4)
            return;
        QListWidgetItem *item = itemAt(FPressPos);
        if (!item)
            return;
        // Cleared before exec, which blocks until the drop; the list may not see the release, and
        // a later move must not start a second drag from the same press.
        FPressed = false;
        // The removal after a drop works on the selection, so the dragged item has to be the
        // selected one.
        setCurrentItem(item);
        auto *mime = new QMimeData;
        mime->setData(TBrimTreeView::NodeMimeType, item->data(PageRole).toString().toUtf8());
        auto *drag = new QDrag(this);
        // The drag takes ownership of the mime data, and Qt disposes of the drag itself after
        // exec.
        drag->setMimeData(mime);
        drag->setPixmap(viewport()->grab(visualItemRect(item)));
        drag->exec(Qt::MoveAction);
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        FPressed = false;
        TVXListBox::mouseReleaseEvent(e);
    }

private:
    QPoint FPressPos;
    bool FPressed = false;
};

// --- zoomer --------------------------------------------------------------------------------

TTrashZoomer::TTrashZoomer(QWidget *AParent) : QWidget(AParent)
{
    // The picture lies over the window, and if it took mouse events the list would get a Leave
    // whenever the pointer met it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(TrashZoomerSize, TrashZoomerSize);
    hide();
}

void TTrashZoomer::SetBitmap(const QImage &AImage)
{
    FImage = AImage;
    update();
}

void TTrashZoomer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    PaintZoomerBackground(p, rect());
    if (!FImage.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The image is stretched to fill the inner 152 by 152 pixels, whatever its proportions.
        p.drawImage(QRectF(rect()).adjusted(4, 4, -4, -4), FImage);
    }
}

// --- splitter ------------------------------------------------------------------------------

TTrashSplitter::TTrashSplitter(QWidget *AParent, QWidget *AControl) : QWidget(AParent), FControl(AControl)
{
    setCursor(Qt::SplitVCursor);
    setFixedHeight(5);
}

void TTrashSplitter::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), QColor::fromRgba(0xFFE0E0E0));
}

void TTrashSplitter::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    FPressed = true;
    // Global coordinates are needed because the splitter moves along with the control it resizes;
    // a position relative to itself would shift during the drag.
    FDownPos = e->globalPosition();
    FOldControlSize = FControl->size();
    FOldPostion = FControl->pos();
}

void TTrashSplitter::mouseMoveEvent(QMouseEvent *e)
{
    if (!FPressed)
        return;
    // Moving up makes the control taller: pressed at 700 with a height of 200, a pointer at 650
    // gives 250. The result is always computed from the values at the press, so rounding does not
    // add up over many moves.
    const int height = qRound(FOldControlSize.height() + FDownPos.y() - e->globalPosition().y());
    // A height outside the range is ignored, not clamped, so the control stays at the last
    // accepted one.
    if (height < TrashMinHeight || height > TrashMaxHeight)
        return;
    // The bottom edge stays where it is.
    const int parentHeight = FControl->parentWidget() ? FControl->parentWidget()->height() : height;
    // In a parent 600 high, a height of 250 puts the top at 350 and leaves the bottom at 600.
    // Without a parent the top is 0.
    FControl->setGeometry(FControl->x(), parentHeight - height, FControl->width(), height);
    if (FControl->parentWidget())
        FControl->parentWidget()->update();
    update();
}

void TTrashSplitter::mouseReleaseEvent(QMouseEvent *)
{
    FPressed = false;
}

// --- panel ---------------------------------------------------------------------------------

TFrame_TrashDisplay::TFrame_TrashDisplay(QWidget *AOwner, TProjectManager *AProjectManager)
    : QWidget(AOwner), FProjectManager(AProjectManager)
{
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The bin is both the splitter's parent and the control it resizes.
    FSplitter = new TTrashSplitter(this, this);
    layout->addWidget(FSplitter);

    auto *title = new QWidget(this);
    title->setFixedHeight(22);
    title->setStyleSheet(QStringLiteral("border-bottom: 1px solid #BBBBBB;"));
    auto *titleLayout = new QHBoxLayout(title);
    titleLayout->setContentsMargins(6, 0, 4, 0);
    Txt_Title = new QLabel(title);
    QFont f = Txt_Title->font();
    f.setPixelSize(11);
    Txt_Title->setFont(f);
    Txt_Title->setWordWrap(false);
    titleLayout->addWidget(Txt_Title, 1);
    Btn_Close = new TVXSpeedButton(title);
    Btn_Close->setFixedSize(16, 16);
    Btn_Close->SetBitmapSize(12);
    Btn_Close->SetBitmap(UiPicture(QStringLiteral("close"), 12, QColor(0x59, 0x59, 0x59)));
    titleLayout->addWidget(Btn_Close);
    layout->addWidget(title);

    FList = new TTrashListBox(this);
    FList->setViewMode(QListView::IconMode);
    FList->setResizeMode(QListView::Adjust);
    FList->setMovement(QListView::Static);
    FList->setWrapping(true);
    FList->setUniformItemSizes(true);
    FList->setFocusPolicy(Qt::NoFocus);
    FList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A view does not own its delegate, so the list is made its parent to have it deleted along
    // with the list.
    FList->setItemDelegate(new TTrashItemDelegate(FList));
    FList->SetAllowDrag(true);
    // Without tracking, Qt reports moves only while a button is held, and the enlarged picture
    // needs the moves made without one.
    FList->setMouseTracking(true);
    FList->viewport()->setMouseTracking(true);
    FList->viewport()->installEventFilter(this);
    FList->installEventFilter(this);
    layout->addWidget(FList, 1);

    Popup_Trash = new QMenu(this);
    // The entries have no text until SetTexts runs at the end of the constructor.
    Mem_MoveTo = Popup_Trash->addAction(QString(), this, [this] { MoveTo(); });
    Mem_Delete = Popup_Trash->addAction(QString(), this, [this] { DeleteSelected(true); });
    Mem_DeleteAll = Popup_Trash->addAction(QString(), this, [this] { DeleteAll(); });
    // The entries are enabled just before the menu opens, so nothing else has to follow the
    // selection.
    connect(Popup_Trash, &QMenu::aboutToShow, this, [this] { UpdateMenuState(); });
    FList->SetPopupMenu(Popup_Trash);

    Timer_Refresh = new QTimer(this);
    Timer_Refresh->setSingleShot(true);
    Timer_Refresh->setInterval(100);
    connect(Timer_Refresh, &QTimer::timeout, this, [this] { Rebuild(); });
    // The button does not hide the bin itself. It leaves that to the callback, so that whoever
    // holds the matching toggle stays in step; without a callback it does nothing.
    connect(Btn_Close, &QAbstractButton::clicked, this, [this] {
        if (FCloseCallback)
            FCloseCallback();
    });

    // The picture stands beside the list, outside the bin's rectangle, where a child of the bin
    // would be clipped. It therefore belongs to the main form, or to the bin's own window if there
    // is none.
    QWidget *form = GetMainForm() ? GetMainForm() : window();
    FZoomer = new TTrashZoomer(form);
    hide();
    resize(AOwner ? AOwner->width() : 200, GetAppOption()->Project.PageTrashHeight);
    // The bin keeps to the bottom of its area when the area is resized.
    if (AOwner)
        AOwner->installEventFilter(this);
    SetTexts();
}

TFrame_TrashDisplay::~TFrame_TrashDisplay()
{
    // A bin destroyed while open never passes through HideTrash, so its height is stored here too.
    StoreHeight();
    Timer_Refresh->stop();
    // The zoomer is a child of the form, not of the bin, and would otherwise stay behind in the
    // window.
    delete FZoomer.data();
}

TVXListBox *TFrame_TrashDisplay::Lst_Trash() const
{
    return FList;
}

void TFrame_TrashDisplay::SetTexts()
{
    Mem_MoveTo->setText(MessageStrs[msgProjectMoveTo]);
    Mem_Delete->setText(MessageStrs[msgDelete]);
    Mem_DeleteAll->setText(MessageStrs[msgDeleteAll]);
    Txt_Title->setText(MessageStrs[msgProjectPageTrash]);
}

void TFrame_TrashDisplay::StoreHeight()
{
    GetAppOption()->Project.PageTrashHeight = height();
}

// Spans the parent's full width: in a parent 600 high, an AHeight of 180 puts the top at 420.
void TFrame_TrashDisplay::PlaceAtBottom(int AHeight)
{
    QWidget *parent = parentWidget();
    setGeometry(0, parent ? parent->height() - AHeight : 0, parent ? parent->width() : width(), AHeight);
}

void TFrame_TrashDisplay::DisplayTrash()
{
    // Showing comes first because RefreshTrash ignores requests while the bin is not visible.
    show();
    // Empty or not, the bin opens at the height the user last gave it.
    PlaceAtBottom(GetAppOption()->Project.PageTrashHeight);
    RefreshTrash();
    raise();
}

void TFrame_TrashDisplay::HideTrash()
{
    hide();
    StoreHeight();
}

void TFrame_TrashDisplay::RefreshTrash()
{
    // A hidden bin need not follow the document, since DisplayTrash asks for a refresh when it
    // opens.
    if (!isVisible())
        return;
    // Requests within 100 ms make one rebuild.
    Timer_Refresh->start();
}

void TFrame_TrashDisplay::Rebuild()
{
    // If Rebuild is called directly, a request still waiting is covered by it and is dropped.
    Timer_Refresh->stop();
    ++FRebuildCount;
    TBrimDocument *doc = FProjectManager ? FProjectManager->Document() : nullptr;
    // Painting is held back until the list is complete, so that it is not redrawn row by row.
    FList->setUpdatesEnabled(false);
    FList->clear();
    if (doc) {
        const QList<TBrimAbstractNode *> pages = doc->TrashModule()->AllNodeItems();
        for (TBrimAbstractNode *n : pages) {
            // Other nodes in the trash module get no row. The cast below also depends on this
            // test.
            if (!n->IsPageOrMaster())
                continue;
            auto *page = static_cast<TBrimAbstractPage *>(n);
            // A page without a thumbnail gets a white one, stored in the page itself, so the next
            // rebuild finds it there.
            if (page->Thumb().isNull()) {
                QImage white(120, 120, QImage::Format_ARGB32);
                white.fill(Qt::white);
                page->SetThumb(white);
            }
            // Giving the list to the constructor already appends the item.
            auto *item = new QListWidgetItem(page->Title(), FList);
            item->setData(PageRole, page->ID());
            item->setData(Qt::DecorationRole, page->Thumb());
            item->setSizeHint(FList->gridSize());
        }
    }
    FList->setUpdatesEnabled(true);
    LayoutColumns();
}

void TFrame_TrashDisplay::LayoutColumns()
{
    FColumnCount = LayoutThumbColumns(FList, TrashItemHeight);
}

void TFrame_TrashDisplay::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    LayoutColumns();
}

// Searches the trash module only, so the result is null for a page that has left the bin although
// its row is still shown. It is also null without a selection or a document.
TBrimAbstractPage *TFrame_TrashDisplay::SelectedPage() const
{
    const QList<QListWidgetItem *> sel = FList->selectedItems();
    TBrimDocument *doc = FProjectManager ? FProjectManager->Document() : nullptr;
    if (sel.isEmpty() || !doc)
        return nullptr;
    TBrimAbstractNode *n = doc->TrashModule()->FindNodeByID(sel.first()->data(PageRole).toString());
    return n && n->IsPageOrMaster() ? static_cast<TBrimAbstractPage *>(n) : nullptr;
}

void TFrame_TrashDisplay::UpdateMenuState()
{
    const bool selected = !FList->selectedItems().isEmpty();
    Mem_MoveTo->setEnabled(selected);
    Mem_Delete->setEnabled(selected);
    // Emptying the bin depends on there being rows, not on a selection.
    Mem_DeleteAll->setEnabled(FList->count() > 0);
}

// Deletes the selected page for good and drops its row. AAsk is false when a restore or a drag has
// already settled the matter; the page is then usually gone from the bin, SelectedPage gives null,
// and only the row goes.
void TFrame_TrashDisplay::DeleteSelected(bool AAsk)
{
    const QList<QListWidgetItem *> sel = FList->selectedItems();
    if (sel.isEmpty())
        return;
    // The ID is copied first because the page must not be touched after its removal, while the
    // rows are still to be matched against it.
    const QString id = sel.first()->data(PageRole).toString();
    TBrimAbstractPage *page = SelectedPage();
    if (FZoomer)
        FZoomer->hide();
    if (page && AAsk) {
        const int answer = ProjectUI()->YesNo(MessageStrs[msgSureWantToDeleteSingle], QString());
        if (answer != BrimResultYes && answer != BrimResultOK)
            return;
    }
    if (FZoomer)
        FZoomer->hide();
    // A page that left the bin another way (dragged back) only loses its row.
    if (page) {
        {
            // The inner block ends the suspension before SetIsModified, so the document can
            // announce the change.
            TNotifySuspension suspended(FProjectManager->Document());
            if (TBrimAbstractNode *parent = page->ParentNode())
                parent->RemoveNode(page, true);
        }
        // Gone for good is a change of the project the window shows and saves.
        FProjectManager->Document()->SetIsModified(true);
    }
    // Runs backwards because taking a row out moves the later ones up. takeItem hands the item
    // over to the caller, hence the delete.
    for (int i = FList->count() - 1; i >= 0; --i)
        if (FList->item(i)->data(PageRole).toString() == id)
            delete FList->takeItem(i);
}

void TFrame_TrashDisplay::DeleteAll()
{
    if (FZoomer)
        FZoomer->hide();
    const int answer = ProjectUI()->YesNo(MessageStrs[msgProjectIsClearAllTrash], QString());
    if (answer != BrimResultYes && answer != BrimResultOK)
        return;
    // Read after the question, so that the bin emptied is that of the document open when the user
    // answers.
    TBrimDocument *doc = FProjectManager ? FProjectManager->Document() : nullptr;
    if (!doc)
        return;
    if (FZoomer)
        FZoomer->hide();
    // The rows are cleared by hand, as the module below is emptied with notifications suspended.
    FList->clear();
    {
        TNotifySuspension suspended(doc);
        doc->TrashModule()->RemoveAllNode(true);
    }
    // Gone for good is a change of the project the window shows and saves.
    doc->SetIsModified(true);
}

// Puts the selected page back under a node chosen by the user. Each test that fails returns before
// anything has changed, so a cancelled dialog or an unsuitable target leaves the page in the bin.
void TFrame_TrashDisplay::MoveTo()
{
    if (FZoomer)
        FZoomer->hide();
    TBrimAbstractPage *page = SelectedPage();
    auto *tree = FProjectManager ? dynamic_cast<TBrimProjectTree *>(FProjectManager->Display()) : nullptr;
    if (!page || !tree)
        return;
    QString id;
    // If a callback is set, it supplies the target's ID in place of the dialog. An empty ID means
    // cancelled in both cases.
    if (ChooseRestoreTarget) {
        id = ChooseRestoreTarget();
    } else {
        TFrmProjectPaste dialog(window(), CtCut, tree);
        if (dialog.exec() == mrOk)
            id = dialog.ID();
    }
    if (id.isEmpty())
        return;
    TBrimDocument *doc = FProjectManager->Document();
    // The main module is recognised by its own ID; other targets are looked up among the
    // document's nodes.
    TBrimAbstractNode *target =
        id == doc->MainModule()->ID() ? static_cast<TBrimAbstractNode *>(doc->MainModule()) : doc->FindNodeByID(id);
    // A target that is itself in the bin would restore nothing.
    if (!target || target->IsTrashNode())
        return;
    // In a team project the page may go only under a node for which IsLockedEditor is true.
    if (doc->IsTeamProject() && !target->IsLockedEditor())
        return;
    TBrimAbstractNode *restored = tree->RestoreFromTrash(page, target);
    if (!restored)
        return;
    const QList<TBrimAbstractNode *> list{restored};
    tree->AfterImportFragment(target, &list);
    // Either the page left the bin or a copy came back (its ID was taken
    // meanwhile) and the original goes: the row goes in both cases.
    DeleteSelected(false);
}

void TFrame_TrashDisplay::RemoveSelectItems()
{
    // The short delay lets the caller finish its current event before the row is deleted. Because
    // this is the timer's context, Qt drops the call if the bin is destroyed first.
    QTimer::singleShot(10, this, [this] { DeleteSelected(false); });
}

// Dragging is switched off for 200 ms, and the removal after 10 ms falls within that time, so no
// new drag can start from a row about to vanish. The list tests AllowDrag on each move.
void TFrame_TrashDisplay::EnableDragAndRemoveSelectedItems()
{
    FList->SetAllowDrag(false);
    RemoveSelectItems();
    QTimer::singleShot(200, this, [this] { FList->SetAllowDrag(true); });
}

std::unique_ptr<TAbstractMemento> TFrame_TrashDisplay::SaveStateToMemento()
{
    auto memento = std::make_unique<TTrashMemento>();
    memento->CloseCallback = FCloseCallback;
    memento->IsTrashDisplay = IsDisplayTrash();
    return memento;
}

// Takes only what SaveStateToMemento made; a null or a foreign memento throws. The callback is
// registered before the bin is shown, so the close button works from the start.
void TFrame_TrashDisplay::RestoreStateByMemento(TAbstractMemento *AMemento)
{
    auto *memento = dynamic_cast<TTrashMemento *>(AMemento);
    if (!memento)
        throw EAssertionFailed(QStringLiteral("The trash panel restores only its own memento."));
    RegisterCloseCallback(memento->CloseCallback);
    if (memento->IsTrashDisplay)
        DisplayTrash();
    else
        HideTrash();
}

void TFrame_TrashDisplay::PlaceZoomer()
{
    if (!FZoomer || !FZoomer->parentWidget())
        return;
    QWidget *form = FZoomer->parentWidget();
    // The picture's top left corner goes to the list's top right corner, in the form's
    // coordinates.
    QPoint corner = FList->mapTo(form, QPoint(FList->width(), 0));
    corner.setY(qMax(0, corner.y()));
    // Keeps the picture inside the form at the bottom: with a form 600 high and a corner at 500,
    // the 160 pixels would end at 660, so it moves up to 436, which leaves 4 pixels free.
    if (corner.y() + FZoomer->height() > form->height())
        corner.setY(form->height() - FZoomer->height() - 4);
    FZoomer->move(corner);
}

// A negative x stands for "no item" and hides the picture; the event filter uses this when the
// pointer leaves or a button goes down.
void TFrame_TrashDisplay::HoverAt(const QPoint &AViewportPos)
{
    if (!FZoomer)
        return;
    QListWidgetItem *item = AViewportPos.x() < 0 ? nullptr : FList->itemAt(AViewportPos);
    // A menu or a dialog in front: the picture would lie over it.
    if (!item || QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        FZoomer->hide();
        return;
    }
    FZoomer->SetBitmap(item->data(Qt::DecorationRole).value<QImage>());
    // While the picture is already up, moving to another item only exchanges the image.
    if (FZoomer->isHidden()) {
        FZoomer->show();
        FZoomer->raise();
    }
}

bool TFrame_TrashDisplay::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if (AObject == FList->viewport()) {
        switch (AEvent->type()) {
        case QEvent::Enter:
            // Placed on entry, before the first move can show it, so that it follows a bin that
            // was moved or resized in the meantime.
            PlaceZoomer();
            break;
        case QEvent::MouseMove:
            // With the left button held, the move may belong to a drag and must not bring the
            // picture back.
            if (!(static_cast<QMouseEvent *>(AEvent)->buttons() & Qt::LeftButton))
                HoverAt(static_cast<QMouseEvent *>(AEvent)->position().toPoint());
            break;
        case QEvent::Leave:
        case QEvent::MouseButtonPress:
        case QEvent::ContextMenu:
            // A click may open a menu or a dialog: the picture goes first.
            HoverAt(QPoint(-1, -1));
            break;
        case QEvent::Resize:
            // The cells follow the viewport, which gets its size after the list.
            LayoutColumns();
            break;
        default:
            break;
        }
    } else if (AObject == parentWidget() && AEvent->type() == QEvent::Resize && isVisible()) {
        // Uses the current height, not the stored one, so a size just set with the splitter
        // survives a resize of the parent. A hidden bin is skipped, as DisplayTrash places it when
        // it opens.
        PlaceAtBottom(height());
    }
    // The filter only watches: the base class returns false, so the events still reach the list
    // and the parent.
    return QWidget::eventFilter(AObject, AEvent);
}
