/*
 * Shows the current library's styles for the selected components as tiles and turns clicks into
 * calls on the style library manager. A selection enters through SetComList, which reduces it to
 * one type ID; the presenter then calls back ShowComTypeStyles, which rebuilds the tiles when the
 * type is a new one. Changes in the manager travel the other way, through the callback the
 * presenter registers, to the refresh methods of the view. The tiles hold plain pointers to
 * entries the library owns. The hover state is shared: the event filter sets it and the delegate
 * draws it.
 */
#include "libraries/styles/FrameComStyleLibrary.h"

#include "components/core/UBrimComBase.h"
#include "dialogs/UAlert.h"
#include "libraries/styles/FormComStyleLibraryInfo.h"
#include "libraries/styles/FormComStyleLibrarys.h"
#include "libraries/styles/UComStyleLibrarysManager.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxlib/kit/USysEffects.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/access/UAccessManager.h"
#include "pcommon/language/UMessageID.h"
#include "resources/UBrimTypes.h"
#include "talvik/TalvikLogger.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {
// Type IDs for which the add tile stays hidden, because SupportCacheStyle finds them here by
// exact, case-sensitive comparison. Tiles of styles already stored for such a type are not
// filtered by this list.
const QStringList &StylePanelExcludedTypes()
{
    static const QStringList types = {
        QStringLiteral("PopupPanel"),   QStringLiteral("PopupMenu"),          QStringLiteral("SlidingDrawer"),
        QStringLiteral("AlertWindow"),  QStringLiteral("Timer"),              QStringLiteral("QRCode"),
        QStringLiteral("Graffiti"),     QStringLiteral("FormattingToolbar"),  QStringLiteral("ContentPanel"),
        QStringLiteral("ScrollView"),   QStringLiteral("SiteMap"),            QStringLiteral("Map"),
        QStringLiteral("TimePicker"),   QStringLiteral("QuickContact"),       QStringLiteral("Calendar"),
        QStringLiteral("VolumeSlider"), QStringLiteral("Media_Control"),      QStringLiteral("VideoPlayer"),
        QStringLiteral("CoverFlow"),    QStringLiteral("EditToolbar"),        QStringLiteral("RedX"),
        QStringLiteral("ScratchOut"),   QStringLiteral("__group__"),          QStringLiteral("Master"),
        QStringLiteral("Repeater"),     QStringLiteral("Canvas"),             QStringLiteral("Form"),
        QStringLiteral("PieChart"),     QStringLiteral("LineChart"),          QStringLiteral("BarChart"),
        QStringLiteral("ColumnChart"),  QStringLiteral("HotSpot"),            QStringLiteral("Table"),
        QStringLiteral("VerticalScrollbar"), QStringLiteral("HorizontalScrollBar"), QStringLiteral("Gif"),
        QStringLiteral("VSplitter"),    QStringLiteral("HSplitter"),
    };
    return types;
}

// Small drawn glyphs for the three buttons.
QImage StylePanelGlyph(int AKind)
{
    // Drawn on 32 by 32 pixels, while the buttons set a bitmap size of 16, so the line widths and
    // coordinates below are in the larger scale.
    QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 3, Qt::SolidLine, Qt::RoundCap));
    if (AKind == 0) { // sync: two arcs
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // The first arc runs from 30 to 180 degrees, the second from 210 to 360, which leaves two
        // gaps of 30 degrees for the arrow strokes.
        p.drawArc(QRectF(6, 6, 20, 20), 30 * 16, 150 * 16);
        p.drawArc(QRectF(6, 6, 20, 20), 210 * 16, 150 * 16);
        p.drawLine(QPointF(24.5, 11), QPointF(26, 5));
        p.drawLine(QPointF(7.5, 21), QPointF(6, 27));
    } else if (AKind == 1) { // new library: plus
        p.drawLine(QPointF(16, 6), QPointF(16, 26));
        p.drawLine(QPointF(6, 16), QPointF(26, 16));
    } else { // manage: three lines
        for (int y : {8, 16, 24})
            p.drawLine(QPointF(6, y), QPointF(26, y));
    }
    return img;
}
} // namespace

// ---------------------------------------------------------------- presenter

TComStyleLibraryPresenter::TComStyleLibraryPresenter(IComStyleLibraryView *AView) : FView(AView)
{
    // The presenter's own address is the key of the registration. The callback captures it too, so
    // the registration must not outlive the presenter.
    TComStyleLibraryManager::I().RegisterChanges(
        this, [this](void *, TComStyleLibraryActionType AAction) { LibraryChanged(AAction); });
}

TComStyleLibraryPresenter::~TComStyleLibraryPresenter()
{
    // Takes the callback back before the presenter is gone. Without a manager instance there is no
    // registration left to remove.
    if (TComStyleLibraryManager::HasInstance())
        TComStyleLibraryManager::I().UnRegisterChangeEvent(this);
}

// Maps a change to what has to be redrawn. Loading refreshes buttons, combo box and tiles; adding
// or changing a library leaves the buttons alone; other actions touch the tiles alone.
void TComStyleLibraryPresenter::LibraryChanged(TComStyleLibraryActionType AAction)
{
    if (AAction == atLoadLibrarys)
        FView->RefreshButtons();
    if (AAction == atLoadLibrarys || AAction == atAddLibrary || AAction == atChangeLibrary)
        FView->RefreshLibraries();
    FView->RefreshStyles();
}

// Fills two lists that run in parallel: the ID at a position belongs to the text at the same
// position. Without a current user both stay empty and the selection is -1.
void TComStyleLibraryPresenter::LoadLibrarysData(QStringList &AItems, QStringList &AIDs, int &ASelected) const
{
    AItems.clear();
    AIDs.clear();
    ASelected = -1;
    TComStyleLibraryManager &m = TComStyleLibraryManager::I();
    if (m.CurrentUser().isEmpty())
        return;
    AItems << MessageStrs[msgComStyleLibraryAll];
    AIDs << QString();
    for (const auto &rec : m.LibraryIndex().LibraryList()) {
        // A library shared by another member carries its owner, so that two
        // libraries of one name (everybody has a default one) tell apart.
        const bool shared = !rec->OwnerEmail.isEmpty()
                            && rec->OwnerEmail.compare(m.CurrentUser(), Qt::CaseInsensitive) != 0;
        AItems << (shared ? QStringLiteral("%1 (%2)").arg(rec->Name, rec->OwnerEmail) : rec->Name);
        AIDs << rec->ID;
    }
    // No current library counts as the empty ID, which is also the ID of the first entry.
    const QString cur = m.CurrentLibrary() ? m.CurrentLibrary()->ID() : QString();
    // The added 1 makes room for the first entry: the library at index 2 is row 3. An ID that is
    // not in the index gives -1 and so lands on row 0.
    ASelected = m.LibraryIndex().ItemIndexByID(cur) + 1;
    // The empty ID is forced to row 0 even if a record with an empty ID should be in the index.
    if (ASelected < 0 || cur.isEmpty())
        ASelected = 0;
}

void TComStyleLibraryPresenter::SwitchLibrary(const QString &ALibraryID)
{
    TComStyleLibraryManager::I().SwitchLibrary(ALibraryID);
}

void TComStyleLibraryPresenter::LoadComStyles(const QString &AComTypeID)
{
    // Must run before the view is told, because ShowComTypeStyles may read the current library at
    // once through FilterComStylesByTypeID.
    TComStyleLibraryManager::I().ValidateLoad();
    FView->ShowComTypeStyles(AComTypeID);
}

TComStyleList *TComStyleLibraryPresenter::FilterComStylesByTypeID(const QString &ATypeID) const
{
    // The result is null without a current library and also when the library has no list for the
    // type. The list still belongs to the library, so callers neither delete it nor keep it across
    // a change of library.
    TStyleLibrary *lib = TComStyleLibraryManager::I().CurrentLibrary();
    return lib ? lib->FilterByComTypeID(ATypeID) : nullptr;
}

QImage TComStyleLibraryPresenter::LoadComStyleThumb(const TComStyleEntry &AEntry) const
{
    // The path is empty when the style ID fails the ID check or the entry has no thumbnail folder.
    // In that case, and when loading fails, a null image comes back and the next rebuild of the
    // tiles tries again.
    const QString file = AEntry.ThumbFile();
    QImage img;
    if (!file.isEmpty())
        img.load(file);
    return img;
}

bool TComStyleLibraryPresenter::ApplyStyle2Com(const QList<TBrimComponent *> &AComs, TComStyleEntry &AEntry)
{
    return TComStyleLibraryManager::I().ApplyStyle2Com(AComs, AEntry);
}

QString TComStyleLibraryPresenter::AddCom2Style(TBrimComponent *ACom)
{
    return TComStyleLibraryManager::I().AddComStyle(ACom);
}

bool TComStyleLibraryPresenter::RemoveStyle(TComStyleEntry *AEntry)
{
    return TComStyleLibraryManager::I().RemoveComStyle(AEntry);
}

void TComStyleLibraryPresenter::CreateNewLibrary(TLibraryRec &ARec) { TComStyleLibraryManager::I().AddLibrary(ARec); }

void TComStyleLibraryPresenter::Cloud() { TComStyleLibraryManager::I().SyncAll(); }

bool TComStyleLibraryPresenter::SupportCacheStyle(const QString &ATypeID)
{
    return !StylePanelExcludedTypes().contains(ATypeID);
}

bool TComStyleLibraryPresenter::CanSupportAddLib() const
{
    return TAccessManager::I().HaveTeamPermission(soComStyleLibAdd);
}
bool TComStyleLibraryPresenter::CanSupportAddStyle() const
{
    return TAccessManager::I().HaveTeamPermission(soComStyleAdd);
}
bool TComStyleLibraryPresenter::CanSupportManagerLib() const
{
    return TAccessManager::I().HaveTeamPermission(soComStyleLibManager);
}
bool TComStyleLibraryPresenter::CanSupportRemoveStyle() const
{
    // Removing a style asks for the same permission as managing the libraries.
    return TAccessManager::I().HaveTeamPermission(soComStyleLibManager);
}
bool TComStyleLibraryPresenter::CanSupportSync() const
{
    return TAccessManager::I().HaveTeamPermission(soComStyleLibSync);
}

// ---------------------------------------------------------------- delegate

QRect TComStyleTileDelegate::DeleteButtonRect(const QRect &AItemRect)
{
    // Painting and hit testing both take the button from here, so the drawn circle and the
    // clickable area agree. For an item at 0,0 of 90 by 80 pixels, right() is 89 and the button
    // covers x 69 to 84 and y 4 to 19.
    return QRect(AItemRect.right() - 20, AItemRect.top() + 4, 16, 16);
}

QSize TComStyleTileDelegate::sizeHint(const QStyleOptionViewItem &AOption, const QModelIndex &) const
{
    const int w = AOption.widget ? AOption.widget->width() : 240;
    // Three tiles to a row: a list 283 wide gives (283 - 4) / 3 = 93, and three of them take 279.
    // The lower bound of 40 keeps tiles usable in a very narrow list.
    return QSize(qMax(40, (w - 4) / 3), 80);
}

void TComStyleTileDelegate::paint(QPainter *APainter, const QStyleOptionViewItem &AOption,
                                  const QModelIndex &AIndex) const
{
    APainter->save();
    APainter->setRenderHint(QPainter::Antialiasing);
    // The half pixel puts the one-pixel border on pixel centres, so it stays sharp. An item of 93
    // by 80 leaves a tile of 82 by 69.
    const QRectF r = QRectF(AOption.rect).adjusted(5.5, 5.5, -5.5, -5.5);
    // The add tile has neither thumbnail nor delete button, so it is painted completely here and
    // returns early. The painter must be restored on this way out too.
    if (AIndex.data(TFrameComStyleLibrary::kAddTileRole).toBool()) {
        QPainterPath path;
        path.addRoundedRect(r, 4, 4);
        APainter->fillPath(path, QColor::fromRgba(0xFFF3F3F1));
        QPen pen(QColor::fromRgba(0xFF999999), 1);
        // Dash lengths count in pen widths; at width 1 they are four pixels on and four off.
        pen.setDashPattern({4, 4});
        APainter->setPen(pen);
        APainter->drawPath(path);
        const QPointF c = r.center();
        // Both strokes use a quarter of the width, so the plus is symmetric whatever the tile's
        // height. A width of 82 gives 20.5, rounded to 21, and strokes 42 pixels long.
        const double arm = std::round(r.width() / 4);
        APainter->setPen(QPen(QColor::fromRgba(0xFFB9B9B9), 6));
        APainter->drawLine(QPointF(c.x() - arm, c.y()), QPointF(c.x() + arm, c.y()));
        APainter->drawLine(QPointF(c.x(), c.y() - arm), QPointF(c.x(), c.y() + arm));
        APainter->restore();
        return;
    }
    // The persistent index becomes invalid by itself when its row is removed, so a stale hover
    // highlights nothing.
    const bool hovered = Hovered.isValid() && Hovered == AIndex;
    APainter->setPen(QPen(QColor::fromRgba(hovered ? 0xFF999999 : 0xFFDDDDDD), 1));
    APainter->setBrush(Qt::white);
    APainter->drawRoundedRect(r, 4, 4);
    const QImage img = AIndex.data(Qt::DecorationRole).value<QImage>();
    if (!img.isNull()) {
        const QRect box = r.adjusted(4, 4, -4, -4).toRect();
        QSize s = img.size();
        // Thumbnails are scaled down but not up. In a box of 74 by 61, an image of 148 by 100
        // becomes 74 by 50, while one of 30 by 20 keeps its size and is centred.
        if (s.width() > box.width() || s.height() > box.height())
            s.scale(box.size(), Qt::KeepAspectRatio);
        const QRect target(box.center().x() - s.width() / 2, box.center().y() - s.height() / 2, s.width(), s.height());
        APainter->drawImage(target, img);
    }
    if (hovered && DeleteVisible) {
        // Takes the full item rectangle, not the inset tile, because the event filter computes the
        // same button from visualItemRect.
        const QRect d = DeleteButtonRect(AOption.rect);
        APainter->setPen(Qt::NoPen);
        APainter->setBrush(QColor(0xE0, 0x4B, 0x4B));
        APainter->drawEllipse(d);
        APainter->setPen(QPen(Qt::white, 2));
        APainter->drawLine(d.center() + QPoint(-3, -3), d.center() + QPoint(3, 3));
        APainter->drawLine(d.center() + QPoint(-3, 3), d.center() + QPoint(3, -3));
    }
    APainter->restore();
}

// ---------------------------------------------------------------- frame

std::function<bool(bool &)> TFrameComStyleLibrary::ConfirmDeleteProc = [](bool &ADontAsk) {
    // The dialog's flag means "ask again", the caller's "do not ask".
    bool again = !ADontAsk;
    const int r = TAlert::PromptAgain(TDialogButtonTypes{TDialogButtonType::BtOk, TDialogButtonType::BtCancel},
                                      MessageStrs[msgComStyleLibraryConfirmDeleteStyle], again);
    // Cancelling returns before the flag is written, so an unticked box has no effect unless the
    // deletion itself is confirmed.
    if (r != mrOk && r != mrYes)
        return false;
    // Worked through: ADontAsk comes in false, the box starts as true, the user clears it, and
    // ADontAsk goes out as true.
    ADontAsk = !again;
    return true;
};
std::function<bool(TLibraryRec &)> TFrameComStyleLibrary::NewLibraryProc = [](TLibraryRec &ARec) {
    return TFormComStyleLibraryInfo::Execute(ARec, true);
};
std::function<void(QWidget *)> TFrameComStyleLibrary::ManagerProc = [](QWidget *AParent) {
    TFormComStyleLibrarys dlg(AParent);
    dlg.exec();
};

TFrameComStyleLibrary::TFrameComStyleLibrary(QWidget *AParent) : TPropStylePanelBase(AParent)
{
    setObjectName(QStringLiteral("FrameComStyleLibrary"));
    resize(283, 228);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("Lay_Setting"));
    bar->setFixedHeight(24);
    auto *h = new QHBoxLayout(bar);
    h->setContentsMargins(4, 0, 10, 0);
    h->setSpacing(0);
    Cmb_Library = new QComboBox(bar);
    Cmb_Library->setObjectName(QStringLiteral("comboboxcomstylelibrarystyle"));
    h->addWidget(Cmb_Library, 1);
    auto makeButton = [bar, h](const char *AName, int AWidth, int AKind) {
        auto *b = new TVXSpeedButton(bar);
        b->setObjectName(QLatin1String(AName));
        b->setFixedSize(AWidth, 24);
        b->SetBitmap(StylePanelGlyph(AKind));
        b->SetBitmapSize(16);
        b->SetBorderVisible(false);
        b->SetArrowVisible(false);
        b->SetCanChecked(false);
        b->SetHoverAlpha(0.1);
        h->addWidget(b);
        return b;
    };
    Btn_Sync = makeButton("Btn_Sync", 22, 0);
    Btn_AddLibrary = makeButton("Btn_AddLibrary", 24, 1);
    Btn_Manager = makeButton("Btn_Manager", 22, 2);
    v->addWidget(bar);
    auto *sep = new QFrame(this);
    sep->setFixedHeight(1);
    sep->setStyleSheet(QStringLiteral("background: #B9B9B9; border: none;"));
    v->addWidget(sep);
    Lst_Styles = new QListWidget(this);
    Lst_Styles->setObjectName(QStringLiteral("Lst_Styles"));
    // Icon mode with static movement and Adjust lays the tiles out in rows again when the panel is
    // resized, without letting the user drag them. Uniform sizes fit the delegate, whose size hint
    // does not depend on the item.
    Lst_Styles->setViewMode(QListView::IconMode);
    Lst_Styles->setMovement(QListView::Static);
    Lst_Styles->setResizeMode(QListView::Adjust);
    Lst_Styles->setUniformItemSizes(true);
    Lst_Styles->setFrameShape(QFrame::NoFrame);
    Lst_Styles->setMouseTracking(true);
    // Mouse events of an item view arrive at its viewport, and without tracking they come only
    // while a button is held. The hover effect therefore needs tracking here, and the event filter
    // below is installed on the viewport as well.
    Lst_Styles->viewport()->setMouseTracking(true);
    // A click is an action and not a selection, so no tile stays highlighted.
    Lst_Styles->setSelectionMode(QAbstractItemView::NoSelection);
    Lst_Styles->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Lst_Styles->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"));
    FDelegate = new TComStyleTileDelegate(Lst_Styles);
    Lst_Styles->setItemDelegate(FDelegate);
    Lst_Styles->viewport()->installEventFilter(this);
    v->addWidget(Lst_Styles, 1);
    auto *bottom = new QFrame(this);
    bottom->setFixedHeight(5);
    bottom->setStyleSheet(QStringLiteral("background: #EEEEEE; border: none; border-bottom: 1px solid #B9B9B9;"));
    v->addWidget(bottom);

    // Created after the widgets, because from here on the manager can call the refresh methods,
    // which work on them. The texts and buttons below in turn need the presenter or the widgets.
    FPresenter = std::make_unique<TComStyleLibraryPresenter>(this);
    RetranslateTexts();
    connect(Lst_Styles, &QListWidget::itemClicked, this, [this](QListWidgetItem *AItem) { ItemClicked(AItem); });
    connect(Btn_Sync, &QAbstractButton::clicked, this, [this] { FPresenter->Cloud(); });
    connect(Btn_AddLibrary, &QAbstractButton::clicked, this, [this] {
        TLibraryRec rec;
        if (!NewLibraryProc || !NewLibraryProc(rec))
            return;
        // An exception must not leave a slot and run through Qt's event loop, so a library that
        // cannot be created ends as a message.
        try {
            FPresenter->CreateNewLibrary(rec);
        } catch (const std::exception &e) {
            TAlert::Ok(QString::fromUtf8(e.what()));
        }
    });
    connect(Btn_Manager, &QAbstractButton::clicked, this, [this] {
        if (ManagerProc)
            ManagerProc(window());
    });
    connect(Cmb_Library, &QComboBox::currentIndexChanged, this, [this](int AIndex) {
        // Clearing and filling the combo box also changes its index. Without the flag,
        // RefreshLibraries would switch the library while it merely shows the list.
        if (FFilling || AIndex < 0)
            return;
        FPresenter->SwitchLibrary(Cmb_Library->itemData(AIndex).toString());
    });
    RefreshButtons();
}

TFrameComStyleLibrary::~TFrameComStyleLibrary()
{
    // Ends the registration at the manager first, so no change can reach the frame while its parts
    // are being destroyed.
    FPresenter.reset();
    // The popup is a child of the window, not of this frame, and would otherwise stay behind. If
    // the window has already deleted it, the guarded pointer is null and the delete does nothing.
    delete FThumbCtl.data();
    // Taken out of the list, the add tile belongs to nobody.
    if (FAddItm && !FAddItm->listWidget())
        delete FAddItm;
}

void TFrameComStyleLibrary::RetranslateTexts()
{
    Btn_Sync->setToolTip(MessageStrs[msgUserLibSync]);
    Btn_Manager->setToolTip(MessageStrs[msgUserLibManageUserLibs]);
    Btn_AddLibrary->setToolTip(MessageStrs[msgComStyleLibraryInfoNew]);
    // The first combo box entry is a translated text, so a change of language needs a refill.
    // Before the first fill there is nothing to translate.
    if (!FIsFirstLoaded)
        RefreshLibraries();
}

QList<TBrimComponent *> TFrameComStyleLibrary::ComList() const
{
    // Components deleted since the selection was set are left out, so the result can be shorter
    // than FComList.
    QList<TBrimComponent *> list;
    for (const auto &c : FComList)
        if (c)
            list << c.data();
    return list;
}

// Counts living components: of two selected ones, one deleted later, one remains and this becomes
// true.
bool TFrameComStyleLibrary::IsOneSelected() const { return FComListSet && ComList().size() == 1; }

void TFrameComStyleLibrary::SetComList(const QList<TBrimComponent *> &AList, bool AIsSet)
{
    FComList.clear();
    for (TBrimComponent *c : AList)
        FComList << QPointer<TBrimComponent>(c);
    // Selection and flag must be in place before LoadComStyles, because ShowComTypeStyles asks
    // IsOneSelected on the way.
    FComListSet = AIsSet;
    QString type;
    if (AIsSet && !AList.isEmpty()) {
        // Two buttons give the button type; a button and an image give an empty type, and that
        // clears the tiles. The elements are used directly, so the list must hold no null
        // pointers.
        type = AList.first()->TypeID();
        for (int i = 1; i < AList.size(); ++i)
            if (AList[i]->TypeID() != type) {
                type.clear();
                break;
            }
    }
    FPresenter->LoadComStyles(type);
    SetHoverItem(nullptr);
    // Needed besides SetHoverItem: a rebuild has already reset the hover state, and SetHoverItem
    // then returns early without hiding the popup.
    DoShowThumb(QImage());
}

void TFrameComStyleLibrary::ShowComTypeStyles(const QString &AComTypeID)
{
    // The same type keeps its tiles, but the add tile below is still updated, since the selection
    // may have grown from one component to two.
    if (FComTypeID != AComTypeID) {
        FComTypeID = AComTypeID;
        RefreshStyles();
    }
    // Asks no permission here; a rebuild does.
    if (FAddItm)
        FAddItm->setHidden(!(IsOneSelected() && TComStyleLibraryPresenter::SupportCacheStyle(FComTypeID)));
}

void TFrameComStyleLibrary::PlaceAddTile()
{
    if (!FAddItm) {
        FAddItm = new QListWidgetItem;
        FAddItm->setData(kAddTileRole, true);
    }
    // Expects the tile to be outside the list, as RefreshStyles leaves it, and puts it last. It is
    // hidden rather than left out, so ShowComTypeStyles can show it again without a rebuild.
    Lst_Styles->addItem(FAddItm);
    FAddItm->setHidden(!(IsOneSelected() && TComStyleLibraryPresenter::SupportCacheStyle(FComTypeID)
                         && FPresenter->CanSupportAddStyle()));
}

void TFrameComStyleLibrary::RefreshStyles()
{
    // The items are about to be deleted, so nothing may keep pointing at the hovered one.
    FHoverdItem = nullptr;
    FDelegate->Hovered = QPersistentModelIndex();
    const int index = Lst_Styles->currentRow();
    // clear() deletes the items in the list. The add tile is taken out first because FAddItm is
    // used again after the rebuild.
    if (FAddItm && Lst_Styles->row(FAddItm) >= 0)
        Lst_Styles->takeItem(Lst_Styles->row(FAddItm));
    Lst_Styles->clear();
    // With an empty type the add tile stays outside the list, which is why the destructor has to
    // look after it.
    if (FComTypeID.isEmpty())
        return;
    TComStyleList *list = FPresenter->FilterComStylesByTypeID(FComTypeID);
    if (list) {
        Lst_Styles->setUpdatesEnabled(false);
        for (int i = 0; i < list->Count(); ++i) {
            TComStyleEntry *e = list->GetItemByIndex(i);
            // A removed style that was synchronised stays in the list with a deleted mark and gets
            // no tile.
            if (e->IsDeleted())
                continue;
            // Read from disk on first need and kept in the entry, so later rebuilds do not load
            // the file again.
            if (e->Thumb().isNull())
                e->SetThumb(FPresenter->LoadComStyleThumb(*e));
            auto *item = new QListWidgetItem(Lst_Styles);
            // Points into the library's list and is valid only while the entry lives there. The
            // style ID is stored beside it for work that is done later.
            item->setData(kStyleEntryRole, QVariant::fromValue(static_cast<void *>(e)));
            item->setData(Qt::UserRole, e->StyleID());
            item->setData(Qt::DecorationRole, e->Thumb());
            item->setToolTip(e->StyleName());
        }
        Lst_Styles->setUpdatesEnabled(true);
    }
    PlaceAddTile();
    // Returns to the row that was current before. If row 5 was current and four items remain, the
    // list stays at its top.
    if (index >= 0 && index < Lst_Styles->count())
        Lst_Styles->scrollToItem(Lst_Styles->item(index));
}

QListWidgetItem *TFrameComStyleLibrary::ItemOfStyle(const QString &AStyleID) const
{
    // The add tile has no style ID and would match an empty AStyleID, so it is passed over.
    for (int i = 0; i < Lst_Styles->count(); ++i)
        if (Lst_Styles->item(i) != FAddItm && Lst_Styles->item(i)->data(Qt::UserRole).toString() == AStyleID)
            return Lst_Styles->item(i);
    return nullptr;
}

void TFrameComStyleLibrary::RefreshLibraries()
{
    FFilling = true;
    Cmb_Library->clear();
    FIsFirstLoaded = false;
    QStringList items, ids;
    int selected = -1;
    FPresenter->LoadLibrarysData(items, ids, selected);
    for (int i = 0; i < items.size(); ++i)
        Cmb_Library->addItem(items[i], ids[i]);
    // Still under the filling flag, because this too changes the index. Without a current user the
    // value is -1 and no entry is selected.
    Cmb_Library->setCurrentIndex(selected);
    FFilling = false;
}

void TFrameComStyleLibrary::RefreshButtons()
{
    Btn_Manager->setVisible(FPresenter->CanSupportManagerLib());
    Btn_AddLibrary->setVisible(FPresenter->CanSupportAddLib());
    Btn_Sync->setVisible(FPresenter->CanSupportSync());
}

void TFrameComStyleLibrary::ItemClicked(QListWidgetItem *AItem)
{
    if (!AItem)
        return;
    if (AItem == FAddItm) {
        // Counted again at the click, since a component may have been deleted after the tile was
        // shown.
        const QList<TBrimComponent *> list = ComList();
        if (list.size() == 1)
            FPresenter->AddCom2Style(list.first());
        Lst_Styles->setCurrentRow(-1);
        return;
    }
    auto *entry = static_cast<TComStyleEntry *>(AItem->data(kStyleEntryRole).value<void *>());
    if (!entry)
        return;
    // The manager is one shared instance, so it gets this frame's undo manager right before the
    // step that is to be recorded.
    TComStyleLibraryManager::I().SetUndoManager(FUndoManager);
    FPresenter->ApplyStyle2Com(ComList(), *entry);
}

void TFrameComStyleLibrary::OnItemDelClick(QListWidgetItem *AItem)
{
    auto &option = GetAppOption()->ComStyleLibrary;
    if (option.IsPromptRemoveComStyle) {
        // Always false at this point, because the question is asked only while the option is on.
        // Without a confirmation function nothing is deleted.
        bool dontAsk = !option.IsPromptRemoveComStyle;
        if (!ConfirmDeleteProc || !ConfirmDeleteProc(dontAsk))
            return;
        // Written only after a confirmation. Once it is off, later clicks on the button delete
        // without a question.
        option.IsPromptRemoveComStyle = !dontAsk;
    }
    const QString styleID = AItem->data(Qt::UserRole).toString();
    SetHoverItem(nullptr);
    Lst_Styles->setCurrentRow(-1);
    // Waits until the mouse event is over, since removing the style can rebuild the list and
    // delete the clicked item. Only the ID is carried along, and with the frame as context the
    // timer does not fire after its destruction.
    QTimer::singleShot(10, this, [this, styleID] {
        // The tile may have been rebuilt meanwhile: find the entry again.
        TComStyleList *list = FPresenter->FilterComStylesByTypeID(FComTypeID);
        int i = -1;
        if (list && list->ContainerStyleID(styleID, i))
            FPresenter->RemoveStyle(list->GetItemByIndex(i));
    });
}

void TFrameComStyleLibrary::SetHoverItem(QListWidgetItem *AItem)
{
    // Mouse moves within one tile end here and cause no repaint. For no tile, the delegate's index
    // must be cleared as well.
    if (AItem == FHoverdItem && (AItem || FDelegate->Hovered == QPersistentModelIndex()))
        return;
    if (AItem && AItem != FAddItm) {
        FHoverdItem = AItem;
        FDelegate->Hovered = QPersistentModelIndex(Lst_Styles->indexFromItem(AItem));
        // The permission is asked again for each newly hovered tile, and the event filter relies
        // on the same flag.
        FDelegate->DeleteVisible = FPresenter->CanSupportRemoveStyle();
        DoShowThumb(AItem->data(Qt::DecorationRole).value<QImage>());
    } else {
        FHoverdItem = nullptr;
        FDelegate->Hovered = QPersistentModelIndex();
        DoShowThumb(QImage());
    }
    Lst_Styles->viewport()->update();
}

void TFrameComStyleLibrary::DoShowThumb(const QImage &ABitmap)
{
    if (ABitmap.isNull()) {
        if (FThumbCtl) {
            FThumbCtl->hide();
            FThumbImg->clear();
        }
        return;
    }
    QWidget *main = window();
    // Built on first need as a child of the window, because it lies to the left of the list and
    // would be clipped inside the panel.
    if (!FThumbCtl) {
        FThumbCtl = new QFrame(main);
        FThumbCtl->setObjectName(QStringLiteral("StyleThumbPopup"));
        // The popup takes no mouse events, so showing it cannot take the pointer away from the
        // tile beneath.
        FThumbCtl->setAttribute(Qt::WA_TransparentForMouseEvents);
        FThumbCtl->setStyleSheet(
            QStringLiteral("QFrame#StyleThumbPopup { background: #F0F0F0; border: 1px solid #999999; border-radius: 1px; }"));
        auto *l = new QVBoxLayout(FThumbCtl);
        l->setContentsMargins(10, 10, 10, 10);
        FThumbImg = new QLabel(FThumbCtl);
        FThumbImg->setAlignment(Qt::AlignCenter);
        FThumbImg->setAttribute(Qt::WA_TransparentForMouseEvents);
        l->addWidget(FThumbImg);
        USysEffects::AddShadowEffect(FThumbCtl);
        FThumbCtl->hide();
    }
    // The 20 covers the layout margins of 10 on both sides: an image of 120 by 90 gets a popup of
    // 140 by 110.
    FThumbCtl->setFixedSize(ABitmap.width() + 20, ABitmap.height() + 20);
    FThumbImg->setPixmap(QPixmap::fromImage(ABitmap));
    const QPoint topLeft = Lst_Styles->mapTo(main, QPoint(0, 0));
    // Leaves five pixels to the list: with the list at x 800 and a popup 140 wide, it starts at
    // 655.
    FThumbCtl->move(topLeft.x() - FThumbCtl->width() - 5, topLeft.y());
    FThumbCtl->show();
    FThumbCtl->raise();
    // The window and its floating panels say where the popup goes.
    QPointer<QFrame> popup(FThumbCtl);
    TopIndexMessages()->NotifyObservers(new TQueryTopIndexMessage([popup](int AIndex) {
                                            if (popup)
                                                MoveToChildIndex(popup, AIndex);
                                        }),
                                        true);
    FThumbCtl->update();
}

bool TFrameComStyleLibrary::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if (AObject == Lst_Styles->viewport()) {
        switch (AEvent->type()) {
        case QEvent::MouseMove: {
            auto *me = static_cast<QMouseEvent *>(AEvent);
            SetHoverItem(Lst_Styles->itemAt(me->position().toPoint()));
            break;
        }
        case QEvent::Leave:
            SetHoverItem(nullptr);
            break;
        case QEvent::MouseButtonPress: {
            auto *me = static_cast<QMouseEvent *>(AEvent);
            QListWidgetItem *item = Lst_Styles->itemAt(me->position().toPoint());
            // The press counts only on the hovered tile with delete allowed, which is when the
            // button is drawn.
            if (me->button() == Qt::LeftButton && item && item != FAddItm && FDelegate->DeleteVisible
                && item == FHoverdItem
                && TComStyleTileDelegate::DeleteButtonRect(Lst_Styles->visualItemRect(item))
                       .contains(me->position().toPoint())) {
                // Swallowing the press keeps it from the list, which would otherwise report a
                // click on the tile and apply the style that is being deleted.
                OnItemDelClick(item);
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return TPropStylePanelBase::eventFilter(AObject, AEvent);
}
