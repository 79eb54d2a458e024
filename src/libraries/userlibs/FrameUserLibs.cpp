/*
 * Shows the user's visible libraries as a stack of drawers, each holding a grid of component
 * tiles, and handles search, renaming, deletion, import and synchronisation from there.
 * CreateDrawers makes one drawer and one list per library, BuildLibrary fills the lists with
 * tiles, and Layout then sizes the grid and the drawer stack. Changes are made on the library
 * objects first, after which the manager is asked for a rebuild, so pointers to tiles must not be
 * kept across one. Mouse and key input on the lists arrives through the panel's event filter,
 * which turns it into manager events or edits. Synchronising runs as a chain of callbacks, one
 * library at a time, while a flag keeps a second run and the dialogs out.
 */
#include "libraries/userlibs/FrameUserLibs.h"

#include "libraries/userlibs/FormPublicLibManagerDlg.h"
#include "libraries/userlibs/FormUserLibManagerDlg.h"
#include "libraries/userlibs/UBrimUserLibSync.h"

#include "dialogs/UAlert.h"
#include "libraries/userlibs/FormAddComToLibDlg.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxcoms/VXControlsList.h"
#include "libs/vxcoms/VXDrawerGroup.h"
#include "libs/vxcoms/VxSearchEdit.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "navigation/UThumbList.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/access/UUserManager.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/language/UMessageID.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Row height of the tile grid. Layout uses it both for the grid cells and for the height of the
// open drawer, so the two stay in step.
constexpr int UserLibTileHeight = 100;
constexpr int UserLibTitleHeight = 25;

// Gives an empty string when there is no user manager or nobody is signed in, so callers need no
// null check.
QString UserLibSignedInEmail()
{
    if (!TUserManager::HasInstance())
        return QString();
    const TUserInfo *user = TUserManager::I().CurrentUser();
    return user ? user->Email() : QString();
}

// Three lines and a drop-down arrow, drawn at twice the size for sharp screens.
QImage UserLibMenuGlyph()
{
    // 80 by 44 pixels shown at ratio 2 make 40 by 22 logical pixels, the fixed size of Btn_Menu.
    QImage image(80, 44, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgba(0xFF666666), 3));
    for (int y : {14, 22, 30})
        p.drawLine(QPointF(14, y), QPointF(42, y));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(0xFF666666));
    p.drawPolygon(QPolygonF({QPointF(52, 19), QPointF(66, 19), QPointF(59, 27)}));
    p.end();
    // Set after the drawing: a painter opened on an image that already has a ratio of 2 would
    // scale the coordinates above by two and push them off the image.
    image.setDevicePixelRatio(2);
    return image;
}

} // namespace

// ---------------------------------------------------------------- one tile

TFrame_UserLibs::TItemRender::TItemRender(QWidget *AParent) : QWidget(AParent)
{
    // The edit and the label share one strip at the foot of the tile; one of them is hidden while
    // the other shows.
    FEdit = new QLineEdit(this);
    FEdit->setMaxLength(50);
    FEdit->hide();
    // Lets the tile see Return, Escape and the loss of focus before the edit handles them.
    FEdit->installEventFilter(this);
    FText = new QLabel(this);
    QFont f = FText->font();
    f.setPixelSize(11);
    FText->setFont(f);
    FText->setAlignment(Qt::AlignCenter);
    FText->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Mouse events pass through the tile and its children to the list's viewport, where the list
    // does its selecting and the panel's event filter looks for presses, releases and double
    // clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Shows the component's name, shortened to fit, with the full name as tooltip. A null component
// gives a blank tile. The pointer is only kept, not owned, so the tile must not outlive the
// component's use.
void TFrame_UserLibs::TItemRender::SetComAsset(TBrimUserLibComAsset *AAsset)
{
    FComAsset = AAsset;
    const QString name = AAsset ? AAsset->Info().Name : QString();
    // The 22 is twice the 11 pixel side margin that resizeEvent gives the strip; change both
    // together.
    FText->setText(FText->fontMetrics().elidedText(name, Qt::ElideRight, qMax(0, width() - 22)));
    FText->setToolTip(name);
    update();
}

void TFrame_UserLibs::TItemRender::resizeEvent(QResizeEvent *)
{
    // On a tile of 120 by 100 the strip starts at x 11 and y 76 and measures 98 by 17. The qMax
    // keeps the width from going negative on a very narrow tile.
    const QRect strip(6 + 5, height() - 6 - 1 - 17, qMax(0, width() - 22), 17);
    FEdit->setGeometry(strip);
    FText->setGeometry(strip);
    // The name is shortened again from the full text, not from the label's present text, so that a
    // widened tile shows more of it.
    if (FComAsset)
        FText->setText(FText->fontMetrics().elidedText(FComAsset->Info().Name, Qt::ElideRight, strip.width()));
}

void TFrame_UserLibs::TItemRender::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The extra half pixel centres the one pixel outline on whole pixels, which keeps it crisp
    // under antialiasing.
    const QRectF back = QRectF(rect()).adjusted(6.5, 6.5, -6.5, -6.5);
    p.setPen(QColor::fromRgba(0xFF999999));
    p.setBrush(QColor::fromRgba(0xFFF3F3F1));
    p.drawRoundedRect(back, 5, 5);
    // The picture ends where the name strip begins: on a tile 100 high it starts at 9 and is 100 -
    // 12 - 4 - 17 = 67 high, reaching 76.
    if (FComAsset && FComAsset->HasThumb())
        DrawImageFitted(p, QRectF(6 + 3, 6 + 3, width() - 12 - 6, height() - 12 - 4 - 17), FComAsset->Thumb());
}

// Puts the edit in place of the label with the whole name selected. The rename ends in
// CommitRename or CancelRename, both of which bring the label back.
void TFrame_UserLibs::TItemRender::StartRename()
{
    if (!FComAsset)
        return;
    // Arms the focus check in eventFilter again; after an earlier Return or Escape the flag is
    // still set, and leaving the edit would not commit.
    HasExited = false;
    FEdit->setText(FComAsset->Info().Name);
    FEdit->show();
    FEdit->setFocus();
    FEdit->selectAll();
    FText->hide();
}

// Takes the trimmed text and hands it to OnRename. An unchanged name counts as a cancel, so no
// rename and no rebuild follow.
void TFrame_UserLibs::TItemRender::CommitRename()
{
    const QString text = FEdit->text().trimmed();
    if (!FComAsset || text == FComAsset->Info().Name) {
        CancelRename();
        return;
    }
    FEdit->hide();
    FText->show();
    // Later: the rename rebuilds the panel, and so this tile.
    TBrimUserLibComAsset *com = FComAsset;
    // The timer gets copies of the handler, the component pointer and the text, because this tile
    // may be gone when it fires. The parent widget is the context, so the call is dropped if that
    // is destroyed first. The component may have gone as well, which RenameCom checks.
    auto handler = OnRename;
    QTimer::singleShot(10, parentWidget() ? parentWidget() : this, [handler, com, text] {
        if (handler)
            handler(com, text);
    });
}

// Leaves the component untouched; the typed text stays in the hidden edit until StartRename
// overwrites it.
void TFrame_UserLibs::TItemRender::CancelRename()
{
    FText->show();
    FEdit->hide();
    FText->setFocus();
}

// Return commits, Escape cancels, and losing the focus commits too. The two keys are swallowed so
// that nothing else reacts to them.
bool TFrame_UserLibs::TItemRender::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if (AObject == FEdit) {
        if (AEvent->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(AEvent);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                // Set before the commit, since hiding the edit takes its focus away and that must
                // not commit a second time.
                HasExited = true;
                CommitRename();
                return true;
            }
            if (k->key() == Qt::Key_Escape) {
                HasExited = true;
                CancelRename();
                return true;
            }
        } else if (AEvent->type() == QEvent::FocusOut && FEdit->isVisible() && !HasExited) {
            // Guards against a further loss of focus while the commit hides the edit or moves the
            // focus, then is released again.
            HasExited = true;
            CommitRename();
            HasExited = false;
        }
    }
    return QWidget::eventFilter(AObject, AEvent);
}

// Called by the panel's event filter when a key is released over a single selected tile. While the
// name is being edited, F2 and Delete belong to the edit and are ignored here.
void TFrame_UserLibs::TItemRender::DoKey(int AKey)
{
    if (FEdit->isVisible())
        return;
    if (AKey == Qt::Key_F2)
        StartRename();
    else if (AKey == Qt::Key_Delete && OnDelete) {
        // The rebuild frees this tile: nothing of it may be used afterwards.
        const auto handler = OnDelete;
        TBrimUserLibComAsset *com = FComAsset;
        handler(com, true);
    }
}

// ---------------------------------------------------------------- search

int TFrame_UserLibs::TSearchAdapter::GetCount()
{
    // Counts the components of the shown libraries only. GetItem walks the same lists in the same
    // order, so every index below this count finds an entry.
    int count = 0;
    if (TBrimUserLibGroup *group = FOwner->UserLibGroup())
        for (TBrimUserLibAsset *lib : group->ShowUserLibList())
            count += int(lib->AssetList().size());
    return count;
}

// Treats the shown libraries as one long list. With libraries of 3 and 5 components, index 4 skips
// the first three and becomes entry 1 of the second library; index 8 runs off the end and gives
// null.
ISearchDataPtr TFrame_UserLibs::TSearchAdapter::GetItem(int AIndex)
{
    TBrimUserLibGroup *group = FOwner->UserLibGroup();
    if (!group || AIndex < 0)
        return nullptr;
    int index = AIndex;
    for (TBrimUserLibAsset *lib : group->ShowUserLibList()) {
        if (index < lib->AssetList().size())
            return lib->AssetList()[index]->SearchEntry();
        index -= int(lib->AssetList().size());
    }
    return nullptr;
}

// ---------------------------------------------------------------- panel

TFrame_UserLibs::TFrame_UserLibs(QWidget *AOwner) : QWidget(AOwner)
{
    setObjectName(QStringLiteral("Frame_UserLibs"));
    // The adapter calls back into this panel for its library group, so the destructor takes it
    // away from the search box.
    FSearchAdapter = std::make_shared<TSearchAdapter>(this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(0xFFFAFAFA));
    setPalette(pal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *title = new QWidget(this);
    auto *titleLayout = new QHBoxLayout(title);
    titleLayout->setContentsMargins(6, 2, 6, 2);
    Lab_LibsTitle = new QLabel(title);
    titleLayout->addWidget(Lab_LibsTitle, 1);
    Btn_Sync = new QPushButton(title);
    Btn_Sync->setObjectName(QStringLiteral("Btn_Sync"));
    Btn_Sync->setFlat(true);
    titleLayout->addWidget(Btn_Sync);
    Btn_Manage = new QPushButton(title);
    Btn_Manage->setObjectName(QStringLiteral("Btn_Manage"));
    Btn_Manage->setFlat(true);
    titleLayout->addWidget(Btn_Manage);
    Btn_Subscribe = new QPushButton(title);
    Btn_Subscribe->setObjectName(QStringLiteral("Btn_Subscribe"));
    Btn_Subscribe->setFlat(true);
    titleLayout->addWidget(Btn_Subscribe);
    connect(Btn_Subscribe, &QPushButton::clicked, this, [this] { ShowPublicDlg(); });
    connect(Btn_Sync, &QPushButton::clicked, this, [this] { SyncAllLibs(); });
    connect(Btn_Manage, &QPushButton::clicked, this, [this] { ShowManagerDlg(); });
    layout->addWidget(title);

    auto *edit = new QWidget(this);
    auto *editLayout = new QHBoxLayout(edit);
    editLayout->setContentsMargins(6, 2, 6, 4);
    editLayout->setSpacing(4);
    Btn_Menu = new TVXSpeedButton(edit);
    Btn_Menu->setObjectName(QStringLiteral("Btn_Menu"));
    Btn_Menu->setFixedSize(40, 22);
    Btn_Menu->SetBitmap(UserLibMenuGlyph());
    Btn_Menu->SetBitmapSize(22);
    editLayout->addWidget(Btn_Menu);
    Edt_SearchComs = new TVxSearchEdit(edit);
    Edt_SearchComs->setObjectName(QStringLiteral("Edt_SearchComs"));
    Edt_SearchComs->SetDropItemHeight(30);
    Edt_SearchComs->SetDropDownCount(10);
    Edt_SearchComs->SetDropBackgoundColor(QColor::fromRgba(0xFFF0F0F0));
    Edt_SearchComs->SetDropNavigationBarHeight(50);
    Edt_SearchComs->SetDropSizeMode(TDropSizeMode::ddmFllowParentSize);
    Edt_SearchComs->SetAdapter(FSearchAdapter);
    Edt_SearchComs->OnSearchResult = [](const ISearchDataPtr &AData) {
        // A null result or an entry of another kind fails the cast and is ignored. The panel does
        // not act on a hit itself but passes the component to the manager's listeners.
        if (auto entry = std::dynamic_pointer_cast<TSearchEntry>(AData))
            TBrimUserLibManager::I()->Event()->DispatchSearchEvent(entry->GetCom());
    };
    editLayout->addWidget(Edt_SearchComs, 1);
    layout->addWidget(edit);

    ScrollBox_Coms = new QScrollArea(this);
    ScrollBox_Coms->setObjectName(QStringLiteral("ScrollBox_Coms"));
    ScrollBox_Coms->setFrameShape(QFrame::NoFrame);
    ScrollBox_Coms->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area must not resize its content: Layout works out the height of the drawer stack
    // and sets it.
    ScrollBox_Coms->setWidgetResizable(false);
    // The filter on the viewport calls Layout on each resize, as the number of columns depends on
    // the width.
    ScrollBox_Coms->viewport()->installEventFilter(this);
    layout->addWidget(ScrollBox_Coms, 1);

    Pop_MyLib = new QMenu(this);
    MenuItem_RenameLibCom = Pop_MyLib->addAction(QString(), this, [this] {
        // The conditions are checked again at the moment of the click, since the selection and the
        // library are looked up afresh. The rename itself happens in the tile.
        TBrimUserLibAsset *lib = LibraryOfList(FCurrentListBox);
        const QList<TItemRender *> tiles = SelectedTiles(FCurrentListBox);
        if (lib && lib->CheckPermission() && tiles.size() == 1)
            tiles.first()->StartRename();
    });
    MenuItem_DeleteLibCom = Pop_MyLib->addAction(QString(), this, [this] { DeleteSelected(); });
    MenuItem_ImportPictures = Pop_MyLib->addAction(QString(), this, [this] { ImportImages(); });
    // Each opening of the menu works out anew which actions are enabled, so selection changes need
    // not update it.
    connect(Pop_MyLib, &QMenu::aboutToShow, this, [this] { PrepareComMenu(); });

    Pop_UserLib = new QMenu(this);
    MenuItem_CreateNewLib = Pop_UserLib->addAction(QString(), this, [this] { CreateNewLib(); });
    MenuItem_ImportExistLibs = Pop_UserLib->addAction(QString(), this, [this] { ImportExistLib(); });
    Pop_UserLib->addSeparator();
    MenuItem_ImportImages = Pop_UserLib->addAction(QString(), this, [this] { ImportImages(); });
    MenuItem_EditLibInfo = Pop_UserLib->addAction(QString(), this, [this] { EditLibInfo(); });
    MenuItem_DisplayLib = Pop_UserLib->addAction(QString(), this, [this] { ToggleDisplayLib(); });
    // The check mark mirrors the library's shown state and is set by PrepareLibMenu. Setting it
    // there does not run the action, because actions fire on the user's trigger and not on a
    // changed check.
    MenuItem_DisplayLib->setCheckable(true);
    connect(Pop_UserLib, &QMenu::aboutToShow, this, [this] { PrepareLibMenu(); });
    connect(Btn_Menu, &QAbstractButton::clicked, this, [this] {
        // The menu opens just after the click has been handled, below the button's lower left
        // corner. With the panel as context, the timer is dropped if the panel goes first.
        QTimer::singleShot(10, this, [this] { Pop_UserLib->popup(Btn_Menu->mapToGlobal(QPoint(0, Btn_Menu->height()))); });
    });
    // Comes last because it writes to the labels, buttons and menu actions made above, which have
    // no text until then.
    InitStringResource();
    if (LanguageManager.Get())
        connect(LanguageManager.Get(), &TLanguageManager::LanguageChanged, this, [this] { InitStringResource(); });
}

// The shade was created on the window and not on this panel, so it is removed here in case the
// panel goes during a synchronisation.
TFrame_UserLibs::~TFrame_UserLibs()
{
    if (FFullScreenAlert)
        delete FFullScreenAlert.data();
    // The search box is a child and is destroyed only after this body has run; without this it
    // could still ask the adapter, and through it a panel already half gone.
    Edt_SearchComs->SetAdapter(nullptr);
}

// Can run any number of times: at construction and again whenever the language changes. Texts that
// depend on the open library, such as the drawer titles, are not touched here.
void TFrame_UserLibs::InitStringResource()
{
    Lab_LibsTitle->setText(MessageStrs[msgUserLibMyLibs]);
    Btn_Sync->setText(MessageStrs[msgUserLibSync]);
    Btn_Manage->setText(MessageStrs[msgUserLibManageUserLibs]);
    Btn_Subscribe->setText(MessageStrs[msgUserLibDownloadPublicLibs]);
    Edt_SearchComs->SetPromptText(MessageStrs[msgSearch]);
    MenuItem_RenameLibCom->setText(MessageStrs[msgRename]);
    MenuItem_DeleteLibCom->setText(MessageStrs[msgDelete]);
    MenuItem_ImportPictures->setText(MessageStrs[msgImportImage] + QStringLiteral("..."));
    MenuItem_ImportImages->setText(MessageStrs[msgImportImage] + QStringLiteral("..."));
    MenuItem_CreateNewLib->setText(MessageStrs[msgUserLibCreateLib] + QStringLiteral("..."));
    MenuItem_ImportExistLibs->setText(MessageStrs[msgUserLibImportLib] + QStringLiteral("..."));
    MenuItem_DisplayLib->setText(MessageStrs[msgUserLibShowUserLib]);
    MenuItem_EditLibInfo->setText(MessageStrs[msgUserLibEditLibInfoTitle]);
}

void TFrame_UserLibs::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::LanguageChange)
        InitStringResource();
    QWidget::changeEvent(e);
}

void TFrame_UserLibs::SetSearchFocus()
{
    Edt_SearchComs->setFocus();
}

// Any index outside the drawers gives null, including the -1 that stands for no open drawer, so
// callers can pass OpenItemIndex straight in.
TVXListBox *TFrame_UserLibs::ListBoxOf(int ADrawerIndex) const
{
    if (!FUserLibDrawer || ADrawerIndex < 0 || ADrawerIndex >= FUserLibDrawer->Items().size())
        return nullptr;
    return qobject_cast<TVXListBox *>(FUserLibDrawer->Items()[ADrawerIndex]->ContentTargetCtrl());
}

TFrame_UserLibs::TItemRender *TFrame_UserLibs::Tile(TVXListBox *AList, int AIndex) const
{
    if (!AList || AIndex < 0 || AIndex >= AList->count())
        return nullptr;
    return dynamic_cast<TItemRender *>(AList->itemWidget(AList->item(AIndex)));
}

// The position is in viewport coordinates, as the mouse events deliver it. Empty space between or
// below the tiles gives null.
TFrame_UserLibs::TItemRender *TFrame_UserLibs::TileAt(TVXListBox *AList, const QPoint &AViewportPos) const
{
    if (!AList)
        return nullptr;
    QListWidgetItem *item = AList->itemAt(AViewportPos);
    return item ? dynamic_cast<TItemRender *>(AList->itemWidget(item)) : nullptr;
}

// Returns the tiles in list order. The pointers hold only until the next rebuild.
QList<TFrame_UserLibs::TItemRender *> TFrame_UserLibs::SelectedTiles(TVXListBox *AList) const
{
    QList<TItemRender *> tiles;
    if (!AList)
        return tiles;
    for (int i = 0; i < AList->count(); ++i)
        if (AList->item(i)->isSelected())
            if (TItemRender *t = Tile(AList, i))
                tiles << t;
    return tiles;
}

// Finds the library by the identifier stored on the list rather than by position, so it does not
// depend on the order of the libraries.
TBrimUserLibAsset *TFrame_UserLibs::LibraryOfList(TVXListBox *AList) const
{
    if (!AList || !FUserLibGroup)
        return nullptr;
    return FUserLibGroup->FindLib(AList->property("LibGuid").toString());
}

// Goes by position: drawer n stands for entry n of the shown libraries. This holds because
// CreateDrawers adds the drawers in that order; a reordered list needs new drawers before this is
// right again.
TBrimUserLibAsset *TFrame_UserLibs::OpenLibrary() const
{
    if (!FUserLibGroup || !FUserLibDrawer)
        return nullptr;
    const int index = FUserLibDrawer->OpenItemIndex();
    if (index < 0 || index >= FUserLibGroup->ShowUserLibList().size())
        return nullptr;
    return FUserLibGroup->ShowUserLibList()[index];
}

// Throws away the old drawers and makes an empty list for each shown library; the tiles come later
// from BuildLibrary. A given identifier makes that library the open one, otherwise the remembered
// index is used.
void TFrame_UserLibs::CreateDrawers(const QString &AShowLibGuid)
{
    // Cleared first, as the list it points to is deleted just below.
    FCurrentListBox = nullptr;
    if (FUserLibDrawer) {
        // The old lists go one by one before the group that shows them.
        for (TBrimDrawerItem *item : FUserLibDrawer->Items())
            delete item->ContentTargetCtrl();
        delete FUserLibDrawer.data();
    }
    auto *group = new TBrimDrawerGroup;
    group->SetAnimationDuration(0);
    group->resize(ScrollBox_Coms->viewport()->width(), ScrollBox_Coms->viewport()->height());
    // The scroll area takes ownership of the group from here on.
    ScrollBox_Coms->setWidget(group);
    FUserLibDrawer = group;
    group->OnItemOpened = [this](QObject *) { OnMyLibsOpenItemChanged(); };
    const QList<TBrimUserLibAsset *> libs = FUserLibGroup ? FUserLibGroup->ShowUserLibList() : QList<TBrimUserLibAsset *>();
    const QString email = UserLibSignedInEmail();
    for (int i = 0; i < libs.size(); ++i) {
        TBrimUserLibAsset *lib = libs[i];
        auto *list = new TVXListBox;
        list->setObjectName(QStringLiteral("UserLibList_") + lib->Info().ID);
        list->setProperty("TagString", QStringLiteral("AutoDrag"));
        // LibraryOfList reads this identifier to get from a list back to its library.
        list->setProperty("LibGuid", lib->Info().ID);
        // Decides whether F2 and Delete work on the list. It is worked out when the drawers are
        // made, so after a change of user they have to be made again.
        list->setProperty("OwnedByUser", lib->Info().OwnerEmail == email);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setViewMode(QListView::IconMode);
        list->setResizeMode(QListView::Adjust);
        list->setMovement(QListView::Static);
        list->setFlow(QListView::LeftToRight);
        list->setWrapping(true);
        list->setUniformItemSizes(true);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The list has no scroll bar of its own: Layout makes the open drawer tall enough for all
        // its rows and the outer scroll area does the scrolling.
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setProperty("columnCount", 3);
        list->SetPopupMenu(Pop_MyLib);
        // Mouse events reach the viewport while key events reach the list itself, so the filter is
        // needed on both.
        list->viewport()->installEventFilter(this);
        list->installEventFilter(this);
        TBrimDrawerItem *item = group->AddItem(lib->Info().Name, list);
        // BuildLibrary matches drawers to libraries by this identifier.
        item->setProperty("TagString", lib->Info().ID);
        item->SetTitleHeight(UserLibTitleHeight);
        item->SetSides(int(TSide::Top));
        item->SetTitleBgColor(QColor(0, 0, 0, 0));
        item->SetTitleBorderColor(QColor::fromRgba(0xFFB9B9B9));
        item->Title()->installEventFilter(this);
        // Stored now and picked up below, so that the wanted library is opened by the same path as
        // a remembered one.
        if (!AShowLibGuid.isEmpty() && lib->Info().ID == AShowLibGuid)
            GetAppOption()->UserLibOpenedIndex = i;
    }
    if (libs.isEmpty())
        return;
    const int index = GetAppOption()->UserLibOpenedIndex;
    // The remembered index may be out of date: with 3 libraries left, an index of 4 fails here and
    // all drawers stay closed.
    if (index >= 0 && index < libs.size()) {
        group->SetOpenItemIndex(index);
        FCurrentListBox = ListBoxOf(index);
    } else {
        group->SetOpenItemIndex(-1);
    }
}

// Refills every list with fresh tiles. The drawers are kept unless there are none, the caller asks
// for new ones or their number no longer matches the libraries; keeping them preserves which one
// is open.
void TFrame_UserLibs::BuildLibrary(bool AIsRefreshDrawerInfo, const QString &AShowLibGuid)
{
    const QList<TBrimUserLibAsset *> libs = FUserLibGroup ? FUserLibGroup->ShowUserLibList() : QList<TBrimUserLibAsset *>();
    if (!FUserLibDrawer || AIsRefreshDrawerInfo || FUserLibDrawer->Items().size() != libs.size())
        CreateDrawers(AShowLibGuid);
    // Painting is held back while the lists are emptied and filled, and must be switched on again
    // below.
    ScrollBox_Coms->setUpdatesEnabled(false);
    for (int i = 0; i < FUserLibDrawer->Items().size(); ++i)
        if (TVXListBox *list = ListBoxOf(i)) {
            // Clearing a list discards its tiles too. Code that starts a rebuild from inside a
            // tile may therefore not touch that tile afterwards.
            list->clear();
            list->SetAllowDrag(true);
            list->SetDragThumbType(TDragThumbType::TbLeftTop);
            list->SetThumbSize(QSize(50, 50));
        }
    for (int i = 0; i < libs.size(); ++i) {
        TBrimUserLibAsset *lib = libs[i];
        TVXListBox *list = nullptr;
        // The list is looked up by identifier, and a library without a drawer is skipped.
        for (int d = 0; d < FUserLibDrawer->Items().size(); ++d)
            if (FUserLibDrawer->Items()[d]->property("TagString").toString() == lib->Info().ID)
                list = ListBoxOf(d);
        if (!list)
            continue;
        if (!AShowLibGuid.isEmpty() && lib->Info().ID == AShowLibGuid && FUserLibDrawer->OpenItemIndex() != i) {
            FUserLibDrawer->SetOpenItemIndex(i);
            GetAppOption()->UserLibOpenedIndex = i;
            FCurrentListBox = list;
        }
        // The index is in range because a differing count has already led to new drawers above.
        FUserLibDrawer->Items()[i]->SetTitleText(lib->Info().Name);
        for (TBrimUserLibComAsset *com : lib->AssetList()) {
            auto *item = new QListWidgetItem(list);
            item->setData(UserLibComIDRole, com->Info().ID);
            // Created without a parent; setItemWidget hands the tile over to the list.
            auto *tile = new TItemRender;
            tile->SetComAsset(com);
            tile->OnRename = [this](TBrimUserLibComAsset *c, const QString &name) { RenameCom(c, name); };
            tile->OnDelete = [this](TBrimUserLibComAsset *c, bool rebuild) { DeleteCom(c, rebuild); };
            list->setItemWidget(item, tile);
        }
    }
    ScrollBox_Coms->setUpdatesEnabled(true);
    // Has to follow the filling, since the new items get their size there and the drawer height
    // depends on their number.
    Layout();
    // Marks the pending rebuild as done; the dialogs and the synchronisation read this mark to
    // decide whether another is due.
    if (TBrimUserLibManager::HasInstance())
        TBrimUserLibManager::I()->IsNeedBuildLibrary = false;
}

// Fits the grid of the open drawer to the width and makes the drawer stack as tall as its content,
// or as the visible area if that is taller. Closed lists are left alone and are laid out when they
// open.
void TFrame_UserLibs::Layout()
{
    if (!FUserLibDrawer || FUserLibDrawer->Items().isEmpty())
        return;
    const int boxWidth = ScrollBox_Coms->viewport()->width();
    int content = 0;
    const int open = FUserLibDrawer->OpenItemIndex();
    if (TVXListBox *list = ListBoxOf(open)) {
        // Always one column more than the full 120 pixel tiles that fit, so tiles come out
        // narrower than 120: a width of 250 gives 250 / 120 + 1 = 3 columns of 83 pixels.
        const int columns = boxWidth / 120 + 1;
        if (list->property("columnCount").toInt() != columns)
            list->setProperty("columnCount", columns);
        const int tileWidth = qMax(1, boxWidth / columns);
        list->setGridSize(QSize(tileWidth, UserLibTileHeight));
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setSizeHint(QSize(tileWidth, UserLibTileHeight));
        // A started row counts in full: 7 tiles in 3 columns need 3 rows, or 300 pixels. An empty
        // library still gets 20.
        content = list->count() == 0 ? 20
                                     : int(std::ceil(double(list->count()) / columns) * UserLibTileHeight);
    }
    const int titles = FUserLibDrawer->Items().first()->TitleHeight() * int(FUserLibDrawer->Items().size());
    // With 3 drawers the titles take 75 pixels. Together with 300 of tiles that is 375, so a
    // visible area of 300 gives a height of 385, while one of 500 is simply filled.
    const int height = ScrollBox_Coms->viewport()->height() < content + titles ? content + titles + 10
                                                                              : ScrollBox_Coms->viewport()->height();
    FUserLibDrawer->resize(boxWidth, height);
    FUserLibDrawer->UpdateItemsPosition();
}

// Runs when a drawer is opened. It remembers the open index for the next build, makes that
// drawer's list the current one and lays it out.
void TFrame_UserLibs::OnMyLibsOpenItemChanged()
{
    if (!FUserLibDrawer)
        return;
    // Selections are dropped in every drawer, so that none stays behind in a list that is now
    // closed.
    for (int i = 0; i < FUserLibDrawer->Items().size(); ++i)
        if (TVXListBox *list = ListBoxOf(i))
            list->clearSelection();
    const int index = FUserLibDrawer->OpenItemIndex();
    GetAppOption()->UserLibOpenedIndex = index;
    FCurrentListBox = ListBoxOf(index);
    // The library that takes new components changes only when the user may edit the opened one;
    // otherwise the earlier choice stands.
    if (TBrimUserLibAsset *lib = OpenLibrary(); lib && lib->CheckPermission())
        GetAppOption()->UserLibAddComLibGuid = lib->Info().ID;
    Layout();
}

// One filter serves the scroll area's viewport, the drawer titles, the lists and their viewports.
// Most events are only observed and go on to their widget; those answered with true stop here.
bool TFrame_UserLibs::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if (AObject == ScrollBox_Coms->viewport() && AEvent->type() == QEvent::Resize) {
        Layout();
        return false;
    }
    // Drawer titles carry the library menu.
    if (AEvent->type() == QEvent::ContextMenu && qobject_cast<TBrimDrawerTitle *>(AObject)) {
        Pop_UserLib->popup(static_cast<QContextMenuEvent *>(AEvent)->globalPos());
        return true;
    }
    TVXListBox *list = nullptr;
    // A list's viewport is recognised by its parent being the list.
    if (auto *w = qobject_cast<QWidget *>(AObject))
        list = qobject_cast<TVXListBox *>(w->parentWidget());
    if (list && AObject == list->viewport()) {
        auto *events = TBrimUserLibManager::I()->Event();
        switch (AEvent->type()) {
        case QEvent::MouseButtonPress: {
            const QPoint pos = static_cast<QMouseEvent *>(AEvent)->position().toPoint();
            // Every drawer has its own selection model, so the other lists are cleared by hand to
            // keep the selection within one library.
            for (int i = 0; FUserLibDrawer && i < FUserLibDrawer->Items().size(); ++i)
                if (TVXListBox *other = ListBoxOf(i); other && other != list)
                    other->clearSelection();
            // A square of 4 pixels each way around the press: pressed at 50,40 it spans 46 to 54
            // and 36 to 44.
            FListBoxMouseDownPosRange = QRectF(pos, pos).adjusted(-4, -4, 4, 4);
            TItemRender *tile = TileAt(list, pos);
            // Sent for a press on empty space too, then with a null component.
            events->DispatchStartDragEvent(list, tile ? tile->ComAsset() : nullptr);
            break;
        }
        case QEvent::MouseButtonRelease: {
            const QPoint pos = static_cast<QMouseEvent *>(AEvent)->position().toPoint();
            // A release within the square counts as a click on the tile beneath it. Further away
            // the end of the drag is still reported, but without a component.
            TItemRender *tile = FListBoxMouseDownPosRange.contains(pos) ? TileAt(list, pos) : nullptr;
            events->DispatchEndDragEvent(list, tile ? tile->ComAsset() : nullptr);
            break;
        }
        case QEvent::MouseButtonDblClick: {
            // A double click in a list other than the current one is left to the list itself.
            if (list != FCurrentListBox)
                break;
            if (TItemRender *tile = TileAt(list, static_cast<QMouseEvent *>(AEvent)->position().toPoint()))
                events->DispatchDbClickEvent(tile->ComAsset());
            return true;
        }
        default:
            break;
        }
    }
    // Keys work only in lists of libraries owned by the signed-in user; elsewhere the event passes
    // on unchanged.
    if (auto *box = qobject_cast<TVXListBox *>(AObject); box && AEvent->type() == QEvent::KeyRelease
                                                          && box->property("OwnedByUser").toBool()) {
        const int key = static_cast<QKeyEvent *>(AEvent)->key();
        const QList<TItemRender *> tiles = SelectedTiles(box);
        if (key != Qt::Key_Delete && key != Qt::Key_F2)
            return QWidget::eventFilter(AObject, AEvent);
        // Several tiles are deleted together with a single rebuild, while one tile handles its own
        // key. F2 on several tiles does nothing but is still consumed. The tile pointers may be
        // stale after either call.
        if (tiles.size() > 1 && key == Qt::Key_Delete)
            DeleteSelected();
        else if (tiles.size() == 1)
            tiles.first()->DoKey(key);
        return true;
    }
    return QWidget::eventFilter(AObject, AEvent);
}

// Enables the actions for the current list. Its library must be the open one and editable;
// renaming needs exactly one tile, deleting at least one, and both need permission for each
// selected component. Importing does not depend on the selection.
void TFrame_UserLibs::PrepareComMenu()
{
    TBrimUserLibAsset *lib = LibraryOfList(FCurrentListBox);
    const bool allowed = FCurrentListBox && lib && OpenLibrary() == lib && lib->CheckPermission();
    const QList<TItemRender *> tiles = SelectedTiles(FCurrentListBox);
    bool comsAllowed = !tiles.isEmpty();
    for (TItemRender *t : tiles)
        if (!t->ComAsset() || !t->ComAsset()->CheckPermission())
            comsAllowed = false;
    MenuItem_RenameLibCom->setEnabled(allowed && tiles.size() == 1 && comsAllowed);
    MenuItem_DeleteLibCom->setEnabled(allowed && comsAllowed);
    MenuItem_ImportPictures->setEnabled(allowed);
}

// Creating and importing a library need only the drawers to exist; the other actions work on the
// open library and are disabled without one.
void TFrame_UserLibs::PrepareLibMenu()
{
    const bool drawers = FUserLibDrawer != nullptr;
    MenuItem_CreateNewLib->setEnabled(drawers);
    MenuItem_ImportExistLibs->setEnabled(drawers);
    TBrimUserLibAsset *lib = OpenLibrary();
    MenuItem_ImportImages->setEnabled(drawers && lib);
    MenuItem_EditLibInfo->setEnabled(drawers && lib);
    MenuItem_DisplayLib->setEnabled(drawers && lib);
    MenuItem_DisplayLib->setChecked(lib && lib->Info().IsShow);
}

// Asks for the details, adds the library and has the panel rebuilt around it.
void TFrame_UserLibs::CreateNewLib()
{
    TBrimUserLibManager *manager = TBrimUserLibManager::I();
    if (!manager->CheckUserLibsAvailable()) {
        TAlert::Ok(MessageStrs[msgUserLibLoadErrorHint], MessageStrs[msgPrompt]);
        return;
    }
    if (FIsShowAddLibDlg || !FUserLibGroup)
        return;
    // The dialog runs its own event loop, so the command could arrive again while it is open; the
    // flag turns that second call away.
    FIsShowAddLibDlg = true;
    TFrm_AddLibDlg dlg(window());
    dlg.SetTitle(MessageStrs[msgUserLibCreateLib]);
    if (dlg.exec() == mrOk) {
        TBrimUserLibEntry entry;
        entry.Name = dlg.LibName();
        entry.Description = dlg.LibDescription();
        entry.ThumbPath = dlg.ThumbPath();
        QString id;
        // An exception from Add is treated as any other failure: the identifier is cleared, and
        // the lookup below decides between a rebuild and the failure message.
        try {
            id = FUserLibGroup->Add(entry, QString());
        } catch (const std::exception &) {
            id.clear();
        }
        if (FUserLibGroup->FindLib(id))
            manager->BuildLibrary(true, id);
        else
            TToast::ShowToast(MessageStrs[msgUserLibCreateLibFailedHint], false);
    }
    FIsShowAddLibDlg = false;
}

// A null result ends the command without a message; an imported library is shown and opened by the
// rebuild.
void TFrame_UserLibs::ImportExistLib()
{
    if (!FUserLibGroup)
        return;
    if (TBrimUserLibAsset *lib = FUserLibGroup->ImportLib()) {
        TBrimUserLibManager::I()->BuildLibrary(true, lib->Info().ID);
        TToast::ShowToast(MessageStrs[msgUserLibImportLibCompletedHint], false);
    }
}

// Edits name, description and picture of the open library. Nothing is written unless the dialog
// ends with OK.
void TFrame_UserLibs::EditLibInfo()
{
    TBrimUserLibAsset *lib = OpenLibrary();
    if (!lib || FIsShowEditDlg || !FUserLibGroup)
        return;
    FIsShowEditDlg = true;
    TFrm_AddLibDlg dlg(window());
    dlg.SetUserLib(lib);
    dlg.SetTitle(MessageStrs[msgUserLibEditLibInfoTitle]);
    dlg.Btn_Yes->setText(MessageStrs[msgOK]);
    if (dlg.exec() == mrOk) {
        const QString id = lib->Info().ID;
        // The picture file is written only after the details were accepted, and only if the
        // picture was changed.
        if (FUserLibGroup->EditLibInfo(id, dlg.LibName(), dlg.LibDescription(), dlg.IsThumbMotified())) {
            if (dlg.IsThumbMotified())
                dlg.Thumb().save(lib->GetThumbFile(), "PNG");
            // A hidden library has no drawer, so there is nothing to rebuild for it.
            if (lib->Info().IsShow)
                TBrimUserLibManager::I()->BuildLibrary(true, id);
        }
    }
    FIsShowEditDlg = false;
}

// Hiding takes the library out of the shown list, so its drawer has to go and the drawers are made
// anew.
void TFrame_UserLibs::ToggleDisplayLib()
{
    if (TBrimUserLibAsset *lib = OpenLibrary()) {
        lib->ShowLib(!lib->Info().IsShow);
        TBrimUserLibManager::I()->BuildLibrary(true, QString());
    }
}

// Both menus lead here. The panel only announces the wish for the open library; the import is left
// to the event's listeners.
void TFrame_UserLibs::ImportImages()
{
    if (TBrimUserLibAsset *lib = OpenLibrary())
        TBrimUserLibManager::I()->Event()->DispatchImportImageToLibEvent(lib);
}

void TFrame_UserLibs::RenameCom(TBrimUserLibComAsset *ACom, const QString &AName)
{
    // The rename runs a moment after the edit closed: the component may have
    // gone with a rebuild (a sign-out) meanwhile.
    bool known = false;
    // Compares addresses without following the pointer, so a component that no longer exists does
    // no harm. All libraries are searched, hidden ones included.
    if (FUserLibGroup)
        for (TBrimUserLibAsset *lib : FUserLibGroup->UserLibList())
            known = known || lib->AssetList().contains(ACom);
    if (!known || !ACom->Lib()->CheckPermission())
        return;
    ACom->Lib()->Rename(ACom, AName);
    // The drawers can stay, as only a tile's name has changed.
    TBrimUserLibManager::I()->BuildLibrary(false, QString());
}

// Removes one component if the user may edit its library, and otherwise does nothing. With
// ARebuild false the caller has to ask for the rebuild, which lets DeleteSelected do it once for
// many.
void TFrame_UserLibs::DeleteCom(TBrimUserLibComAsset *ACom, bool ARebuild)
{
    if (!ACom || !ACom->Lib() || !ACom->Lib()->CheckPermission())
        return;
    ACom->Lib()->Remove(ACom);
    if (ARebuild)
        TBrimUserLibManager::I()->BuildLibrary(false, QString());
}

void TFrame_UserLibs::DeleteSelected()
{
    const QList<TItemRender *> tiles = SelectedTiles(FCurrentListBox);
    // The components are gathered before the first one is removed, so that the deleting loop does
    // not go back to tiles whose component is gone.
    QList<TBrimUserLibComAsset *> coms;
    for (int i = int(tiles.size()) - 1; i >= 0; --i)
        if (tiles[i]->ComAsset())
            coms << tiles[i]->ComAsset();
    for (TBrimUserLibComAsset *c : coms)
        DeleteCom(c, false);
    TBrimUserLibManager::I()->BuildLibrary(false, QString());
}

// ---------------------------------------------------------------- service

void TFrame_UserLibs::SyncAllLibs()
{
    // The flag stays set through the whole chain of callbacks and is cleared at the end of
    // SyncNext.
    if (FIsSyncing || !FUserLibGroup)
        return;
    TBrimUserLibSync *sync = TBrimUserLibManager::HasInstance() ? TBrimUserLibManager::I()->UserLibSync() : nullptr;
    // Another exchange with the service is still running: one at a time.
    if (!sync || sync->IsWorking()) {
        TToast::ShowToast(MessageStrs[msgUserLibSyncFailedHint], false);
        return;
    }
    FIsSyncing = true;
    FSyncInfoList.clear();
    FSyncLibGuidList.clear();
    FFullScreenAlert = new TFullScreenAlertWindow(window());
    FFullScreenAlert->SetPrompt(QString(), MessageStrs[msgUserLibSyncHint]);
    FFullScreenAlert->show();
    FFullScreenAlert->raise();
    // Lets the shade paint before the work begins, while clicks and keys are kept out.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The answer may come after the panel is gone, so the callback holds a guarded pointer and
    // checks it first.
    sync->GetAllCloudUserLibInfo(this, [self = QPointer<TFrame_UserLibs>(this)](const TUserLibSyncCallBackInfo &AInfo) {
        if (!self)
            return;
        TBrimUserLibManager *m = TBrimUserLibManager::I();
        // A code of 0 means success. The rebuild comes before the list of identifiers is
        // collected.
        if (AInfo.Code == 0 && m->IsNeedBuildLibrary)
            m->BuildLibrary(true, QString());
        // Every library gets its turn, even when the list could not be read.
        self->FSyncInfoList.clear();
        self->FSyncLibGuidList.clear();
        // Identifiers are queued rather than pointers, because a library may disappear between two
        // steps; SyncNext looks each one up when its turn comes.
        if (self->FUserLibGroup)
            for (TBrimUserLibAsset *lib : self->FUserLibGroup->UserLibList())
                self->FSyncLibGuidList << lib->Info().ID;
        self->SyncNext();
    });
}

// Starts the operation for the next library in the queue and returns; the callback stores the
// result and calls this again. Libraries that are gone or need no exchange are passed over in the
// loop. Once the queue is empty, the lower half closes the shade and reports.
void TFrame_UserLibs::SyncNext()
{
    TBrimUserLibSync *sync = TBrimUserLibManager::HasInstance() ? TBrimUserLibManager::I()->UserLibSync() : nullptr;
    while (sync && FUserLibGroup && !FSyncLibGuidList.isEmpty()) {
        TBrimUserLibAsset *lib = FUserLibGroup->FindLib(FSyncLibGuidList.takeFirst());
        if (!lib)
            continue;
        // A copy, because the event processing below may change or remove the library; after that
        // point only the copy is used.
        const TBrimUserLibInfo info = lib->Info();
        // Public libraries the user has not subscribed to stay on the
        // service. A library the service no longer has (deleted on another
        // computer, or its sharing ended) is not uploaded again: that would
        // undo the deletion or make another account's library one's own.
        if ((info.IsPublicLib && (!info.IsShared || !info.IsAddPublicLib)) || info.IsCloudDeleted)
            continue;
        const auto next = [self = QPointer<TFrame_UserLibs>(this)](const TUserLibSyncCallBackInfo &AInfo) {
            if (!self)
                return;
            self->FSyncInfoList << AInfo;
            self->SyncNext();
        };
        if (FFullScreenAlert)
            FFullScreenAlert->SetPrompt(info.Name, MessageStrs[msgUserLibSyncHint]);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // The order decides: a library not yet on the service is published whatever its other
        // marks say, and one marked both for download and as changed is downloaded. With no mark
        // set, only its state is checked.
        if (!info.IsShared)
            sync->PublishUserLib(info.ID, next);
        else if (info.IsNeedDownlaod)
            sync->DownloadUserLib(info.ID, info.LibID, next);
        else if (info.IsMotified)
            sync->SyncUserLib(info.ID, next);
        else
            sync->CheckSyncInfo(info.ID, next);
        return;
    }
    if (FFullScreenAlert)
        delete FFullScreenAlert.data();
    QString failures;
    for (const TUserLibSyncCallBackInfo &record : std::as_const(FSyncInfoList)) {
        // Failures are listed one per line as the library's name and the service's message. A
        // result whose library has gone meanwhile has no name to show and is left out.
        TBrimUserLibAsset *lib = FUserLibGroup ? FUserLibGroup->FindLib(record.LibGuid) : nullptr;
        if (lib && record.Code != 0)
            failures += lib->Info().Name + QStringLiteral(": ") + record.ServerMessage + QStringLiteral("\r\n");
    }
    // Noted before the results are cleared, to tell a successful run from one in which no library
    // needed an exchange.
    const bool ran = !FSyncInfoList.isEmpty();
    FSyncInfoList.clear();
    TBrimUserLibManager::I()->BuildLibrary(true, QString());
    if (!failures.isEmpty())
        TAlert::Ok(failures, MessageStrs[msgPrompt]);
    else if (ran)
        TToast::ShowToast(MessageStrs[msgUserLibSyncSucceedHint], false);
    else
        TToast::ShowToast(MessageStrs[msgUserLibNoSyncLibHint], false);
    // Cleared last, so that neither another synchronisation nor one of the dialogs can start until
    // the rebuild and the message calls above have returned.
    FIsSyncing = false;
}

// Opens the library manager unless it is already open or a synchronisation runs, then rebuilds the
// panel if the dialog left something to show.
void TFrame_UserLibs::ShowManagerDlg()
{
    if (FIsShowManagerDlg || FIsSyncing || !FUserLibGroup)
        return;
    FIsShowManagerDlg = true;
    TBrimUserLibManager *m = TBrimUserLibManager::I();
    m->SetIsShowManagerDlg(true);
    {
        // The block destroys the dialog, and with it the rows that point to libraries, before the
        // rebuild.
        TFrm_UserLibManagerDlg dlg(window());
        dlg.SetUserLibGroup(FUserLibGroup);
        dlg.exec();
    }
    // The mark is read before the manager is told that the dialog has closed, so the decision
    // rests on what happened while it was open.
    const bool rebuild = m->IsNeedBuildLibrary;
    m->SetIsShowManagerDlg(false);
    if (rebuild)
        m->BuildLibrary(true, QString());
    FIsShowManagerDlg = false;
}

void TFrame_UserLibs::ShowPublicDlg()
{
    TBrimUserLibManager *m = TBrimUserLibManager::I();
    // Also refused while the library manager is open, since both dialogs use the same manager flag
    // and the first to close would clear it for the other.
    if (FIsShowPublicDlg || FIsShowManagerDlg || FIsSyncing || !FUserLibGroup)
        return;
    FIsShowPublicDlg = true;
    // While it is open the panel waits, as for the manager.
    m->SetIsShowManagerDlg(true);
    {
        TFrm_PublicLibManagerDlg dlg(window());
        dlg.SetUserLibGroup(FUserLibGroup);
        dlg.exec();
    }
    const bool rebuild = m->IsNeedBuildLibrary;
    m->SetIsShowManagerDlg(false);
    if (rebuild)
        m->BuildLibrary(true, QString());
    FIsShowPublicDlg = false;
}
