/*
 * Shows a project's master pages as a grid of thumbnails that can be searched, sorted, renamed,
 * deleted, previewed and put to use. RefreshMasters rebuilds the list from the document's master
 * module and gives each item a TItemRender, which reports renames and deletions back to the panel
 * through callbacks. The panel's eventFilter takes the mouse, key and focus events of the list and
 * search field and turns them into previews, item commands and project events. Items and preview
 * hold plain pointers to masters owned by the document, so the list must be rebuilt and the
 * preview hidden when a master goes away.
 */
#include "FrameMasterDisplay.h"
#include "resources/UUiPictures.h"

#include "UThumbList.h"

#include "libs/vxcoms/VXControls.h"
#include "libs/vxcoms/VXControlsList.h"
#include "libs/vxcoms/VxSearchEdit.h"
#include "libs/vxlib/USysUtils.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UProjectEvents.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "resources/UAppRes.h"
#include "talvik/TalvikError.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The height goes to LayoutThumbColumns for the list's cells. The preview is a square of 164, of
// which 108 go to the picture and the rest to margins and title.
constexpr int MasterItemHeight = 120;
constexpr int MasterZoomerSize = 164;
constexpr int MasterZoomerImageHeight = 108;

TBrimDocument *DocumentOf(TProjectManager *AManager)
{
    return AManager ? AManager->Document() : nullptr;
}

} // namespace

// --- search -------------------------------------------------------------------------------

void TMasterSearchAdapter::Refresh(TProjectManager *AManager)
{
    // Emptied before the document is looked up, so that without a document the search offers
    // nothing rather than old entries.
    FList.clear();
    TBrimDocument *doc = DocumentOf(AManager);
    if (!doc)
        return;
    const bool chinese = LanguageManager->CurrentLocale() == mslChinese;
    // Masters live in the master module, not under the page tree.
    for (TBrimAbstractNode *n :
         TBrimDocumentFinder::GetAllNodes(doc->MasterModule(), false, false, TNodeDataTypes{ndtMasterPageData})) {
        // In Chinese the pinyin initials follow the title after a comma, so the searchable text
        // holds both.
        QString search = n->Title();
        if (chinese)
            search += QStringLiteral(",") + GetPinyinInitials(n->Title());
        // The ID is the key that UseSearchResult later gets back, so a title may occur twice
        // without mixing up the masters.
        FList << std::make_shared<TMasterSearchData>(n->ID(), search, n->GetTreePath(QStringLiteral("/")));
    }
}

// --- one item ------------------------------------------------------------------------------

TItemRender::TItemRender(QWidget *AParent) : QWidget(AParent)
{
    FEdit = new QLineEdit(this);
    FEdit->setMaxLength(50);
    FEdit->hide();
    // The editor's Enter, Escape and loss of focus are handled in this class's eventFilter, not by
    // signals.
    FEdit->installEventFilter(this);
    FText = new QLabel(this);
    QFont f = FText->font();
    f.setPixelSize(11);
    FText->setFont(f);
    FText->setWordWrap(false);
    FText->setAlignment(Qt::AlignCenter);
    // Clicks on the title pass through the label, so they select or drag the item as clicks on the
    // picture do.
    FText->setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

// Keeps the pointer without owning the page, but takes the thumbnail as it is now. A later change
// of the page shows only after another call, which is how RenameMaster updates an item.
void TItemRender::SetMasterPage(TBrimMasterPage *APage)
{
    FPage = APage;
    FImage = APage ? APage->Thumb() : QImage();
    // Long titles are cut by character, not by word.
    const QString title = APage ? APage->Title() : QString();
    FText->setText(FText->fontMetrics().elidedText(title, Qt::ElideRight, qMax(0, width() - 10)));
    FText->setToolTip(title);
    update();
}

void TItemRender::resizeEvent(QResizeEvent *)
{
    // Editor and title share the bottom strip: 17 high, 5 in from the sides.
    const QRect strip(5, height() - 1 - 17, qMax(0, width() - 10), 17);
    FEdit->setGeometry(strip);
    FText->setGeometry(strip);
    if (FPage)
        FText->setText(FText->fontMetrics().elidedText(FPage->Title(), Qt::ElideRight, strip.width()));
}

void TItemRender::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixel puts the one-pixel outline on pixel centres, which keeps it sharp under
    // antialiasing.
    const QRectF back = QRectF(rect()).adjusted(6.5, 6.5, -6.5, -6.5);
    p.setPen(QColor::fromRgba(0xFF999999));
    p.setBrush(QColor::fromRgba(0xFFF3F3F1));
    p.drawRoundedRect(back, 5, 5);
    // Thumbnail: 3 in from left, top and right, above the title strip.
    DrawImageFitted(p, QRectF(3 + 6, 3 + 6, width() - 6 - 12, height() - 12 - 17 - 1 - 4), FImage);
}

void TItemRender::StartRename()
{
    if (!FPage)
        return;
    // Cleared for each new edit, because Enter and Escape leave it set.
    HasExited = false;
    FEdit->setText(FPage->Title());
    FEdit->show();
    FEdit->setFocus();
    FEdit->selectAll();
    FText->hide();
}

void TItemRender::CommitRename()
{
    // A title that has not changed ends like a cancel, so no rename is reported. An empty text
    // does go out; RenameMaster is the one that refuses it.
    const QString text = FEdit->text().trimmed();
    if (!FPage || text == FPage->Title()) {
        CancelRename();
        return;
    }
    FEdit->hide();
    FText->show();
    // Later, so that the list is not rebuilt under the editor's own key event.
    QPointer<TItemRender> self(this);
    // The text and page are captured now, as the editor may be used again before the timer fires.
    // Only the item is guarded against deletion, through self; the page is a plain pointer.
    TBrimMasterPage *page = FPage;
    QTimer::singleShot(10, this, [self, page, text] {
        if (self && self->OnRename)
            self->OnRename(page, text);
    });
}

void TItemRender::CancelRename()
{
    FText->show();
    // The typed text stays in the hidden editor, which does no harm since StartRename fills it
    // from the page again.
    FEdit->hide();
    FText->setFocus();
}

bool TItemRender::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if (AObject == FEdit) {
        if (AEvent->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(AEvent);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                // Must be set before the commit: hiding the editor takes its focus away, and the
                // FocusOut branch below would otherwise commit a second time.
                HasExited = true;
                CommitRename();
                return true;
            }
            if (k->key() == Qt::Key_Escape) {
                // Without the flag, the focus lost on hiding could commit the very text that
                // Escape gives up.
                HasExited = true;
                CancelRename();
                return true;
            }
        } else if (AEvent->type() == QEvent::FocusOut && FEdit->isVisible() && !HasExited) {
            // Leaving the editor counts as accepting the name. The flag is up only during the
            // commit, so that hiding the editor does not lead back in here.
            HasExited = true;
            CommitRename();
            HasExited = false;
        }
    }
    return QWidget::eventFilter(AObject, AEvent);
}

// Gets the key releases that the panel sees on its list. While the editor is open they are
// ignored, so Delete removes characters there and not the master.
void TItemRender::DoKeyUP(int AKey)
{
    if (FEdit->isVisible())
        return;
    if (AKey == Qt::Key_F2)
        StartRename();
    else if (AKey == Qt::Key_Delete && OnDelete)
        OnDelete(FPage);
}

// --- zoomer --------------------------------------------------------------------------------

TMasterZoomer::TMasterZoomer(QWidget *AParent) : QWidget(AParent)
{
    // The preview can lie under the pointer; letting the mouse through keeps it from taking hover
    // events away from what is below it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(MasterZoomerSize, MasterZoomerSize);
    hide();
}

// Only loads the content; HoverAt decides on showing it. Picture and title are copied, so painting
// does not touch the master.
void TMasterZoomer::ShowMaster(TBrimMasterPage *APage)
{
    FMaster = APage;
    FImage = APage ? APage->Thumb() : QImage();
    FTitle = APage ? APage->Title() : QString();
    resize(MasterZoomerSize, MasterZoomerSize);
    update();
}

void TMasterZoomer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    PaintZoomerBackground(p, rect());
    // The picture ends at y = 5 + 108 = 113 and the title starts at 118, with 164 - 113 - 10 = 41
    // left for its wrapped lines.
    const QRectF area(5, 5, width() - 10, MasterZoomerImageHeight);
    DrawImageFitted(p, area, FImage);
    p.setPen(Qt::black);
    p.drawText(QRectF(5, area.bottom() + 5, width() - 10, height() - area.bottom() - 10),
               Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, FTitle);
}

// --- panel ---------------------------------------------------------------------------------

TFrame_MasterDisplay::TFrame_MasterDisplay(QWidget *AOwner, TProjectManager *AProjectManager)
    : QWidget(AOwner), FProjectManager(AProjectManager), FAdapter(std::make_shared<TMasterSearchAdapter>())
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(0xFFFAFAFA));
    setPalette(pal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *head = new QWidget(this);
    auto *headLayout = new QHBoxLayout(head);
    headLayout->setContentsMargins(6, 2, 6, 2);
    Lab_MasterTitle = new QLabel(head);
    headLayout->addWidget(Lab_MasterTitle, 1);
    BtnMasterSort = new TVXSpeedButton(head);
    BtnMasterSort->setFixedSize(24, 24);
    BtnMasterSort->SetBitmap(UiPicture(QStringLiteral("sort"), 16, QColor(0x59, 0x59, 0x59)));
    headLayout->addWidget(BtnMasterSort);
    layout->addWidget(head);

    Edt_Search = new TVxSearchEdit(this);
    Edt_Search->SetDropDownCount(10);
    Edt_Search->SetDropItemHeight(30);
    Edt_Search->SetDropBackgoundColor(QColor::fromRgba(0xFFF0F0F0));
    Edt_Search->SetDropSizeMode(TDropSizeMode::ddmFllowParentSize);
    Edt_Search->SetAdapter(FAdapter);
    Edt_Search->installEventFilter(this);
    layout->addWidget(Edt_Search);

    Lst_Master = new TVXListBox(this);
    Lst_Master->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Lst_Master->setViewMode(QListView::IconMode);
    Lst_Master->setResizeMode(QListView::Adjust);
    // Items stay where the layout puts them; the user cannot move them about inside the list.
    Lst_Master->setMovement(QListView::Static);
    Lst_Master->setFlow(QListView::LeftToRight);
    Lst_Master->setWrapping(true);
    Lst_Master->setUniformItemSizes(true);
    Lst_Master->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Masters are dragged out of the list onto a page.
    Lst_Master->setProperty("TagString", QStringLiteral("AutoDrag"));
    Lst_Master->SetAllowDrag(true);
    // Without tracking, move events come only while a button is held, and the preview would not
    // follow a plain hover.
    Lst_Master->setMouseTracking(true);
    Lst_Master->viewport()->setMouseTracking(true);
    // Both need the filter: mouse events reach the viewport, while key events go to the list
    // itself.
    Lst_Master->viewport()->installEventFilter(this);
    Lst_Master->installEventFilter(this);
    layout->addWidget(Lst_Master, 1);

    Popup_Options = new QMenu(this);
    Mem_SortByName = Popup_Options->addAction(QString(), this, [this] { SortBy(stSortByName); });
    Mem_SortByDate = Popup_Options->addAction(QString(), this, [this] { SortBy(stSortByDate); });
    Popup_Items = new QMenu(this);
    Mem_Rename = Popup_Items->addAction(QString(), this, [this] {
        if (TItemRender *r = SelectedRender())
            r->StartRename();
    });
    Mem_Delete = Popup_Items->addAction(QString(), this, [this] {
        if (TItemRender *r = SelectedRender())
            DeleteMaster(r->MasterPage());
    });
    // The selection can change between two openings of the menu, so both entries are set each time
    // it is about to show.
    connect(Popup_Items, &QMenu::aboutToShow, this, [this] {
        const bool selected = SelectedRender() != nullptr;
        Mem_Rename->setEnabled(selected);
        Mem_Delete->setEnabled(selected);
    });
    Lst_Master->SetPopupMenu(Popup_Items);

    connect(BtnMasterSort, &QAbstractButton::clicked, this, [this] {
        // The marks are set right before opening, as the sort order belongs to the document and
        // may have changed elsewhere.
        PrepareSortMenu();
        Popup_Options->popup(BtnMasterSort->mapToGlobal(QPoint(0, BtnMasterSort->height())));
    });
    Edt_Search->OnSearchResult = [this](const ISearchDataPtr &AData) {
        if (AData)
            UseSearchResult(AData->GetKey());
    };

    // As a child of the main form the preview can reach beyond this panel, which would clip a
    // child of its own.
    QWidget *form = GetMainForm() ? GetMainForm() : window();
    FMasterZoomer = new TMasterZoomer(form);
    // Every label, button and menu entry must exist before this call, since it sets their texts
    // without checking.
    SetTexts();
    LayoutColumns();
}

TFrame_MasterDisplay::~TFrame_MasterDisplay()
{
    // The zoomer lives on the main form, which outlives this panel.
    delete FMasterZoomer.data();
    // The search field lets go of the adapter before the panel's own members are destroyed.
    Edt_Search->SetAdapter(nullptr);
}

void TFrame_MasterDisplay::SetTexts()
{
    Lab_MasterTitle->setText(MessageStrs[msgMaster]);
    Edt_Search->SetPromptText(MessageStrs[msgSearch]);
    Mem_Rename->setText(MessageStrs[msgRename]);
    Mem_Delete->setText(MessageStrs[msgDelete]);
    Mem_SortByName->setText(MessageStrs[msgSortByName]);
    Mem_SortByDate->setText(MessageStrs[msgSortByTime]);
}

// An index out of range gives null, as the list has no item there.
TItemRender *TFrame_MasterDisplay::ItemRender(int AIndex) const
{
    QListWidgetItem *item = Lst_Master->item(AIndex);
    return item ? qobject_cast<TItemRender *>(Lst_Master->itemWidget(item)) : nullptr;
}

// With several masters selected, the current item wins if it is itself selected, otherwise the
// first selected one. The two can differ, since Ctrl+click may deselect an item and still leave it
// current. Rename, delete and the keys therefore act on one master, not on the whole selection.
TItemRender *TFrame_MasterDisplay::SelectedRender() const
{
    const QList<QListWidgetItem *> sel = Lst_Master->selectedItems();
    if (sel.isEmpty())
        return nullptr;
    QListWidgetItem *item = Lst_Master->currentItem() && Lst_Master->currentItem()->isSelected()
                                ? Lst_Master->currentItem()
                                : sel.first();
    return qobject_cast<TItemRender *>(Lst_Master->itemWidget(item));
}

// Throws all items away and builds them anew, so the selection and any open rename editor are lost
// and earlier TItemRender pointers must not be kept. Without a document the list ends up empty.
void TFrame_MasterDisplay::RefreshMasters()
{
    TBrimDocument *doc = DocumentOf(FProjectManager);
    // Painting is held back until the list is complete, so each added item does not cause a
    // redraw; it must be switched on again on the way out.
    Lst_Master->setUpdatesEnabled(false);
    Lst_Master->clear();
    if (doc) {
        const QList<TBrimAbstractNode *> masters = doc->MasterModule()->AllNodeItems();
        for (TBrimAbstractNode *n : masters) {
            // The node type is checked before the cast below, which relies on it.
            if (n->IsDeleted() || n->NodeDataType() != ndtMasterPageData)
                continue;
            auto *item = new QListWidgetItem(Lst_Master);
            item->setData(Qt::UserRole, n->ID());
            // Takes the cell size that applies now, so LayoutColumns should have run before, as it
            // does in the constructor.
            item->setSizeHint(Lst_Master->gridSize());
            auto *render = new TItemRender;
            render->SetMasterPage(static_cast<TBrimMasterPage *>(n));
            render->OnRename = [this](TBrimMasterPage *m, const QString &name) { RenameMaster(m, name); };
            render->OnDelete = [this](TBrimMasterPage *m) { DeleteMaster(m); };
            Lst_Master->setItemWidget(item, render);
        }
    }
    Lst_Master->setUpdatesEnabled(true);
    // The preview may still show a master that is no longer in the list.
    if (FMasterZoomer)
        FMasterZoomer->hide();
}

void TFrame_MasterDisplay::SetSearchFocus()
{
    Edt_Search->setFocus();
}

void TFrame_MasterDisplay::LayoutColumns()
{
    FColumnCount = LayoutThumbColumns(Lst_Master, MasterItemHeight);
}

void TFrame_MasterDisplay::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    LayoutColumns();
}

void TFrame_MasterDisplay::PrepareSortMenu()
{
    TBrimDocument *doc = DocumentOf(FProjectManager);
    if (!doc)
        return;
    const TAssetSortType type = doc->MasterModule()->SortType();
    // Only these two orders have a menu entry; for another one neither mark would be right, so it
    // raises an error instead.
    if (type != stSortByName && type != stSortByDate)
        throw EBrimError(QStringLiteral("UnKnown Error."));
    const QImage *mark = GetResourceManager().GetPicRes(QStringLiteral("checkmark"));
    const QIcon check = mark ? QIcon(QPixmap::fromImage(*mark)) : QIcon();
    for (QAction *a : {Mem_SortByName, Mem_SortByDate}) {
        // Sorted by date, the name entry gives true == false, so it is off, and the date entry
        // gives false == false, so it is on.
        const bool on = (a == Mem_SortByName) == (type == stSortByName);
        // The menu's own check mark stands in only when the picture is missing; otherwise the icon
        // alone shows the choice.
        a->setCheckable(check.isNull());
        a->setChecked(on);
        a->setIcon(on ? check : QIcon());
    }
}

void TFrame_MasterDisplay::SortBy(TAssetSortType AType)
{
    TBrimDocument *doc = DocumentOf(FProjectManager);
    if (!doc)
        return;
    doc->MasterModule()->SetSortType(AType);
    // The refresh goes through the manager's registered display rather than straight to this
    // panel's list.
    if (IMasterDisplay *masters = FProjectManager->Masters())
        masters->RefreshMasters();
}

void TFrame_MasterDisplay::RenameMaster(TBrimMasterPage *AMaster, const QString &AName)
{
    if (!AMaster || Lst_Master->selectedItems().isEmpty())
        return;
    const QString name = AName.trimmed();
    // An invalid name is dropped without a word, as the tree does.
    if (name.isEmpty() || !IsValidFileName(name))
        return;
    // The title is compared after setting it, so a call that leaves it as it was does not mark the
    // project as modified.
    const QString before = AMaster->Title();
    AMaster->SetTitle(name);
    // A master's change is the project's: the window shows it and saves it.
    if (AMaster->Title() != before)
        if (TBrimDocument *doc = DocumentOf(FProjectManager))
            doc->SetIsModified(true);
    // Items are found by their master, not by the selection, since the rename arrives a little
    // later and the selection may have moved on. It also runs without a change, so the label shows
    // the page's actual title.
    for (int i = 0; i < Lst_Master->count(); ++i)
        if (TItemRender *r = ItemRender(i); r && r->MasterPage() == AMaster)
            r->SetMasterPage(AMaster);
}

// Deletes a master only if no page refers to it; otherwise it lists those pages in a message and
// changes nothing. The event for the open page goes out before the references are read, and this
// order should stay, so that the check follows the save.
void TFrame_MasterDisplay::DeleteMaster(TBrimMasterPage *AMaster)
{
    TBrimDocument *doc = DocumentOf(FProjectManager);
    if (!AMaster || !doc)
        return;
    TProjectEventAdapter *events = FProjectManager->Events();
    if (events)
        events->DoProjectPageChangeEvent(FProjectManager->Display() ? FProjectManager->Display()->GetCurrentOpenPage()
                                                                    : nullptr,
                                         PmOnlySave);
    const QStringList users = AMaster->ToPageReferenceArray();
    if (users.isEmpty()) {
        // The editor lets go of the master before it is freed.
        if (events)
            events->DoProjectPageChangeEvent(AMaster, PmRemove);
        // Hidden before the removal, because the preview still holds a pointer to this master.
        if (FMasterZoomer)
            FMasterZoomer->hide();
        // AMaster must not be used after this line. The items keep pointers to it until
        // RefreshMasters replaces them, so that call belongs directly after.
        doc->MasterModule()->RemoveNode(AMaster, true);
        doc->SetIsModified(true);
        RefreshMasters();
        return;
    }
    QString text = MessageStrs[msgProjectMasterRemoverErrorByPageUsing];
    for (const QString &id : users) {
        // A page in the trash still counts as a user and blocks the deletion, so it is looked up
        // there as well. An ID found in neither module adds no line: three users with one unknown
        // give two paths.
        TBrimAbstractNode *page = doc->MainModule()->FindNodeByID(id);
        if (!page)
            page = doc->TrashModule()->FindNodeByID(id);
        if (page)
            text += QStringLiteral("\r\n") + page->GetTreePath(QStringLiteral("/"));
    }
    ProjectUI()->Ok(text, MessageStrs[msgProjectRemoverErrorTitle]);
}

void TFrame_MasterDisplay::HoverAt(const QPoint &AViewportPos)
{
    if (!FMasterZoomer)
        return;
    // A negative x is the caller's sign that the mouse has left, and it hides the preview just as
    // an empty spot does.
    QListWidgetItem *item = AViewportPos.x() < 0 ? nullptr : Lst_Master->itemAt(AViewportPos);
    TItemRender *render = item ? qobject_cast<TItemRender *>(Lst_Master->itemWidget(item)) : nullptr;
    if (!render || !render->MasterPage()) {
        FMasterZoomer->hide();
        return;
    }
    FMasterZoomer->ShowMaster(render->MasterPage());
    // Shown and raised only when hidden, as this runs on every mouse move; while it is visible
    // only the content changes.
    if (FMasterZoomer->isHidden()) {
        FMasterZoomer->show();
        FMasterZoomer->raise();
    }
}

void TFrame_MasterDisplay::UseSearchResult(const QString &AID)
{
    TBrimDocument *doc = DocumentOf(FProjectManager);
    // The master may have been deleted since the search list was filled; then the lookup gives
    // null and nothing happens.
    if (TBrimMasterPage *master = doc ? doc->FindMasterByID(AID) : nullptr)
        if (FProjectManager->Events())
            FProjectManager->Events()->DoProjectCreateMasterEvent(master);
}

// The position only tells whether an item was hit; the master itself comes from the selection. A
// double click on empty space therefore does nothing, even with a master selected.
void TFrame_MasterDisplay::UseItemAt(const QPoint &AViewportPos)
{
    QListWidgetItem *item = Lst_Master->itemAt(AViewportPos);
    TItemRender *render = SelectedRender();
    if (!item || !render || !render->MasterPage())
        return;
    if (FProjectManager->Events())
        FProjectManager->Events()->DoProjectCreateMasterEvent(render->MasterPage());
}

// Watches the events without consuming them: each one goes on to the base class, so the list and
// the search field still react as usual.
bool TFrame_MasterDisplay::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if (AObject == Edt_Search && AEvent->type() == QEvent::FocusIn) {
        // The search list is rebuilt each time the field gets the focus, so masters added, renamed
        // or deleted since then are taken into account.
        FAdapter->Refresh(FProjectManager);
    } else if (AObject == Lst_Master->viewport()) {
        switch (AEvent->type()) {
        case QEvent::Enter:
            if (FMasterZoomer && FMasterZoomer->parentWidget()) {
                // Puts the preview's top left corner at the list's top right one, in the parent's
                // coordinates. mapTo needs that parent to be an ancestor of the list, so the panel
                // has to sit inside the main form.
                const QPoint corner = Lst_Master->mapTo(FMasterZoomer->parentWidget(), QPoint(Lst_Master->width(), 0));
                FMasterZoomer->move(corner);
            }
            break;
        case QEvent::MouseMove:
            HoverAt(static_cast<QMouseEvent *>(AEvent)->position().toPoint());
            break;
        case QEvent::Leave:
            // Passes the negative position that HoverAt takes as a sign to hide the preview.
            HoverAt(QPoint(-1, -1));
            break;
        case QEvent::Resize:
            // The viewport, not the list: the list hears of its new size
            // before its viewport has it, and the cells came out a few pixels wide.
            LayoutColumns();
            break;
        case QEvent::MouseButtonPress:
            // A press is reported only on an item, but a release always, since a drag may end away
            // from where it began.
            if (Lst_Master->itemAt(static_cast<QMouseEvent *>(AEvent)->position().toPoint()) && FProjectManager->Events())
                FProjectManager->Events()->DoProjectMasterMouseEvent(Lst_Master, evtMouseDown);
            break;
        case QEvent::MouseButtonRelease:
            if (FProjectManager->Events())
                FProjectManager->Events()->DoProjectMasterMouseEvent(Lst_Master, evtMouseUp);
            break;
        case QEvent::MouseButtonDblClick:
            // Put off until the list has finished with the double click, as using a master may
            // change the display. The position is copied because the event no longer exists by
            // then.
            QTimer::singleShot(0, this, [this, pos = static_cast<QMouseEvent *>(AEvent)->position().toPoint()] {
                UseItemAt(pos);
            });
            break;
        default:
            break;
        }
    } else if (AObject == Lst_Master && AEvent->type() == QEvent::KeyRelease) {
        // Without a selection there is no item to act on, so F2 and Delete are ignored.
        if (!Lst_Master->selectedItems().isEmpty())
            if (TItemRender *r = SelectedRender())
                r->DoKeyUP(static_cast<QKeyEvent *>(AEvent)->key());
    }
    return QWidget::eventFilter(AObject, AEvent);
}
