/*
 * Shows a page's component tree as rows in a graphics scene and turns mouse, keyboard and menu
 * input into changes of selection, visibility, lock, caption and z-order. Load clears the tree and
 * queues a build under a root group; once that has run, rows are made as they come into view. The
 * scroll box converts viewport points to scene points and passes empty-space, hover and scroll
 * events to the panel. Selection lives twice, in FMultiSelectedItems and in the active group, and
 * DoUpdateItemSelected copies the first to the second. Without a page worker there is no active
 * group, so selecting and entering groups do nothing. Renaming uses one shared line editor, whose
 * text reaches the component through SetComProperty.
 */
#include "navigation/FrameOutlineTreeView.h"

#include "components/core/UBrimComBase.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimGroupExts.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimLockLayer.h"
#include "editor/UBrimPageWorker.h"
#include "navigation/UOutlineTreeKit.h"
#include "libs/vxlib/USysUtils.h"
#include "libs/vxlib/kit/VxAction.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UProjectEvents.h"
#include "resources/UGlobalTypes.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSystemUtils.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

// Outside any namespace, as the resource macro needs.
static void InitNavigationResources()
{
    // A function-local static runs its initialiser once, so a second panel does not register the
    // resource again.
    static const bool done = [] {
        BRIM_INIT_RESOURCE(NavigationRes);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {

// Set by the most recently constructed panel. An older panel that dies later leaves it alone,
// because the destructor resets it only when it still points to itself.
QPointer<TOutlineTreeView> GLastOutlineTreeView;

constexpr quint32 MarkerColor = 0xFF41C7D6;

// True draws one window with a title line, false two overlapping windows. The .5 coordinates put
// the 1 px pen on pixel centres, which keeps the lines sharp.
QImage SwitchGlyph(bool AMax)
{
    QImage img(QSize(14, 14), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setPen(QPen(QColor::fromRgba(0xFF555555), 1));
    if (AMax) {
        p.drawRect(QRectF(2.5, 2.5, 9, 9));
        p.drawLine(QPointF(2.5, 4.5), QPointF(11.5, 4.5));
    } else {
        p.drawRect(QRectF(4.5, 2.5, 7, 7));
        p.drawRect(QRectF(2.5, 4.5, 7, 7));
    }
    return img;
}

// Finds the row a control belongs to (the control itself or a parent).
TOutlineTreeItem *RowOf(TControl *AControl)
{
    for (TControl *c = AControl; c; c = c->ParentControl())
        if (auto *item = dynamic_cast<TOutlineTreeItem *>(c))
            return item;
    return nullptr;
}

} // namespace

TOutlineTreeView *CurrentOutlineTreeView()
{
    return GLastOutlineTreeView.data();
}

// The transparent layer over the panel that paints the drop marker.
class TOutlineDropLayer : public QWidget
{
public:
    explicit TOutlineDropLayer(TOutlineTreeView *AView) : QWidget(AView), FView(AView)
    {
        // The layer covers the whole panel, so without this it would take the mouse from the
        // toolbar and the rows below it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Leaves what is under the layer visible; only the marker is painted.
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        FView->PaintDropFlag(p);
    }

private:
    // Not owned. The view is also this widget's parent and therefore outlives it.
    TOutlineTreeView *FView;
};

// ---------------------------------------------------------------- timers

TOutlineTreeView::TDelayTimer::TDelayTimer(QObject *AParent, int ADelay, std::function<void()> AProc)
    : QTimer(AParent), FOnTimerProc(std::move(AProc))
{
    setSingleShot(true);
    setInterval(ADelay);
    QObject::connect(this, &QTimer::timeout, this, [this] { Fire(); });
}

// Calling this again before the timer fires starts the full delay over, so a burst of calls ends
// in one callback, counted from the last call.
void TOutlineTreeView::TDelayTimer::Start()
{
    stop();
    start();
}

void TOutlineTreeView::TDelayTimer::Fire()
{
    // Stopped before the callback runs, so a callback that calls Start leaves the timer running.
    stop();
    if (FOnTimerProc)
        FOnTimerProc();
}

// ---------------------------------------------------------------- name editor

TItemEdit::TItemEdit(TOutlineTreeView *ATreeView, QWidget *AParent) : QLineEdit(AParent), FTreeView(ATreeView)
{
    setFrame(true);
    hide();
}

// ARect is in the coordinates of the row, not of the viewport; Reposition converts it and can do
// so again after each scroll. A component with an empty caption is offered under its display name.
void TItemEdit::ShowEditor(TBrimComponent *ACom, TOutlineTreeItem *AParent, const QRectF &ARect)
{
    FComData = ACom;
    FRow = AParent;
    FRect = ARect;
    Reposition();
    const QString caption = ACom ? ACom->Caption() : QString();
    setText(caption.isEmpty() && ACom ? ACom->DisplayName() : caption);
    show();
    raise();
    selectAll();
    // Focus is taken 50 ms later, when the click that opened the editor has had time to finish.
    // The guard covers an editor destroyed or hidden in the meantime.
    QPointer<TItemEdit> self(this);
    QTimer::singleShot(50, this, [self] {
        if (self && self->isVisible())
            self->setFocus();
    });
}

TBrimComponent *TItemEdit::ComData()
{
    return FComData.data();
}

// Maps the stored rectangle from row to scene to viewport, which fits because the editor is a
// child of the viewport. When the row is gone the old geometry stays.
void TItemEdit::Reposition()
{
    TOutlineTreeItem *row = FRow.data();
    QGraphicsView *view = FTreeView ? FTreeView->ContentScollBox() : nullptr;
    if (!row || !view)
        return;
    const QRectF scene(row->LocalToAbsolute(FRect.topLeft()), row->LocalToAbsolute(FRect.bottomRight()));
    setGeometry(view->mapFromScene(scene).boundingRect().adjusted(0, 0, 1, 1));
}

// Closes without committing. The component is cleared before hide(), so if hiding costs the editor
// its focus and DoExit runs, EditorExit finds no component and writes no caption.
void TItemEdit::HideEditor()
{
    FComData = nullptr;
    FRow = nullptr;
    hide();
}

// The commit itself is in the callback, which ShowItemEditor binds to EditorExit.
void TItemEdit::DoExit()
{
    if (OnExit)
        OnExit();
}

void TItemEdit::keyPressEvent(QKeyEvent *AEvent)
{
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) {
        // Return gives up the focus, which commits.
        DoExit();
        // DoExit has normally hidden the editor by now, so the focus loss caused here finds it
        // invisible and does not commit a second time.
        clearFocus();
        return;
    }
    QLineEdit::keyPressEvent(AEvent);
}

void TItemEdit::focusOutEvent(QFocusEvent *AEvent)
{
    QLineEdit::focusOutEvent(AEvent);
    // Clicking elsewhere commits like Return does. The visibility test skips an editor that has
    // already been closed.
    if (isVisible())
        DoExit();
}

// ---------------------------------------------------------------- scroll area

TOutlineTreeScrollBox::TOutlineTreeScrollBox(TOutlineTreeView *ATreeView, TControlScene *AScene, QWidget *AParent)
    : QGraphicsView(AScene, AParent), FTreeView(ATreeView)
{
    // A scene smaller than the viewport would otherwise be centred, and short trees would float in
    // the middle of the panel.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFrameShape(QFrame::NoFrame);
    setDragMode(QGraphicsView::NoDrag);
    setMouseTracking(true);
    // The eye column is painted relative to the viewport, not the scene, so repainting only the
    // newly exposed strip after a scroll would leave pieces of it behind.
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setBackgroundBrush(QColor::fromRgba(0xFFFAFAFA));
}

void TOutlineTreeScrollBox::drawBackground(QPainter *APainter, const QRectF &ARect)
{
    QGraphicsView::drawBackground(APainter, ARect);
    // The eye column stays at the left edge while the rows scroll sideways.
    const float h = FTreeView->ItemHeight();
    // Taking the left edge from the visible scene area is what pins the column: scrolled 50 px to
    // the right, it is drawn from scene x = 50. It is as wide as a row is high.
    const QRectF visible = mapToScene(viewport()->rect()).boundingRect();
    const QRectF column(visible.left(), visible.top(), h, visible.height());
    APainter->fillRect(column, QColor::fromRgba(0xFFE5E5E5));
    APainter->setPen(QPen(QColor::fromRgba(0xFFB9B9B9), 1));
    APainter->drawLine(QPointF(column.right() - 0.5, column.top()), QPointF(column.right() - 0.5, column.bottom()));
}

void TOutlineTreeScrollBox::mousePressEvent(QMouseEvent *AEvent)
{
    // The cast relies on the constructor, which accepts nothing but a TControlScene.
    auto *scene = static_cast<TControlScene *>(this->scene());
    TControl *hit = scene->ControlAtPoint(mapToScene(AEvent->position().toPoint()));
    // The root row spans the whole tree, so hitting it and no deeper control counts as empty
    // space. This runs before the base class passes the press on to the scene.
    if (!hit || hit == FTreeView->RootItem())
        FTreeView->PressOnEmptySpace();
    QGraphicsView::mousePressEvent(AEvent);
}

void TOutlineTreeScrollBox::mouseDoubleClickEvent(QMouseEvent *AEvent)
{
    auto *scene = static_cast<TControlScene *>(this->scene());
    TControl *hit = scene->ControlAtPoint(mapToScene(AEvent->position().toPoint()));
    if (!hit || hit == FTreeView->RootItem())
        FTreeView->DblClickOnEmptySpace();
    QGraphicsView::mouseDoubleClickEvent(AEvent);
}

void TOutlineTreeScrollBox::mouseMoveEvent(QMouseEvent *AEvent)
{
    // Rows get the move first; the panel then ends the hover if the pointer is over no row.
    QGraphicsView::mouseMoveEvent(AEvent);
    FTreeView->MouseMoveOverFrame(mapToScene(AEvent->position().toPoint()));
}

void TOutlineTreeScrollBox::leaveEvent(QEvent *AEvent)
{
    QGraphicsView::leaveEvent(AEvent);
    FTreeView->MouseLeaveFrame();
}

void TOutlineTreeScrollBox::contextMenuEvent(QContextMenuEvent *AEvent)
{
    auto *scene = static_cast<TControlScene *>(this->scene());
    const QPointF at = mapToScene(AEvent->pos());
    TOutlineTreeItem *row = RowOf(scene->ControlAtPoint(at));
    // The popup needs two positions: the row's local point and the global point for placing a
    // menu. Empty space opens nothing.
    if (row && row != FTreeView->RootItem())
        row->ContextPopup(row->AbsoluteToLocal(at), AEvent->globalPos());
    // Accepted even when no row was hit, so the event does not travel on to the parent widgets.
    AEvent->accept();
}

void TOutlineTreeScrollBox::resizeEvent(QResizeEvent *AEvent)
{
    QGraphicsView::resizeEvent(AEvent);
    FTreeView->ScrollBoxResized();
}

void TOutlineTreeScrollBox::scrollContentsBy(int ADx, int ADy)
{
    // The base class has to move the contents first, because MakeRowsInView and Reposition both
    // read the new viewport mapping.
    QGraphicsView::scrollContentsBy(ADx, ADy);
    FTreeView->MakeRowsInView();
    // The editor is a widget on the viewport, not a scene item, so it must be moved to stay on its
    // row.
    if (TItemEdit *edit = FTreeView->Editor(); edit && edit->isVisible())
        edit->Reposition();
    if (ADx != 0)
        viewport()->update();
}

// ---------------------------------------------------------------- the panel

TOutlineTreeView::TOutlineTreeView(QWidget *AOwner) : QWidget(AOwner)
{
    // The lambda shares ownership of the clock, which therefore lives as long as TickCount or a
    // copy of it does.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    // Never 0: 0 means "no first click" to the rows.
    TickCount = [clock] { return static_cast<quint32>(clock->elapsed()) + 1; };
    // Has to precede the icon loading below, which reads from the registered resource.
    InitNavigationResources();
    FShowNormalIcon = LoadBitmapFromResourceKey(QStringLiteral("outline_eye_normal"));
    FShowDisableIcon = LoadBitmapFromResourceKey(QStringLiteral("outline_eye_disabled"));
    FShowDenyIcon = LoadBitmapFromResourceKey(QStringLiteral("outline_eye_deny"));
    FShowDisableDenyIcon = LoadBitmapFromResourceKey(QStringLiteral("outline_eye_deny_disabled"));
    BuildForm();
    // FPendingScroll has the opposite sign of the wanted movement, hence the subtraction. With a
    // bar at 100 and a pending value of -44 the bar goes to 144.
    FDelayScrollTimer = new TDelayTimer(this, 30, [this] {
        if (QScrollBar *bar = FContentScollBox->verticalScrollBar())
            bar->setValue(bar->value() - FPendingScroll);
    });
    // Needs the label and the menu entry that BuildForm creates. Registration follows last, so a
    // lock message finds the lock layer in place.
    ResetStringResource();
    PageLockedMessages()->RegObserver(this);
    GLastOutlineTreeView = this;
}

TOutlineTreeView::~TOutlineTreeView()
{
    // First of all, so that no lock message can arrive while the lock layer is being taken down.
    PageLockedMessages()->UnRegObserver(this);
    if (FDelayEditorTimer)
        FDelayEditorTimer->stop();
    FDelayScrollTimer->stop();
    FMultiSelectedItems.clear();
    // The rows go while the panel is still whole: they report to it.
    if (FEdit)
        FEdit->HideEditor();
    // The scene is a child of this panel and would otherwise delete the rows in the QObject
    // destructor, after this class's members are gone. Null afterwards, which MakeRowsInView
    // checks for.
    delete FRootItem;
    FRootItem = nullptr;
    delete FLockLayer;
    FLockLayer = nullptr;
    // A newer panel may have taken the slot in the meantime and must keep it.
    if (GLastOutlineTreeView == this)
        GLastOutlineTreeView = nullptr;
}

void TOutlineTreeView::BuildForm()
{
    // Builds from the outside in: a 30 px toolbar, below it the scroll box that takes the
    // remaining height, then the scene contents, the marker layer and the two menus.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    BackgroundRect = new QWidget(this);
    BackgroundRect->setObjectName(QStringLiteral("BackgroundRect"));
    BackgroundRect->setAutoFillBackground(true);
    QPalette pal = BackgroundRect->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(0xFFFAFAFA));
    BackgroundRect->setPalette(pal);
    outer->addWidget(BackgroundRect);
    auto *column = new QVBoxLayout(BackgroundRect);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    Lay_Toolbar = new QWidget(BackgroundRect);
    Lay_Toolbar->setFixedHeight(30);
    column->addWidget(Lay_Toolbar);
    auto *bar = new QHBoxLayout(Lay_Toolbar);
    bar->setContentsMargins(0, 0, 0, 0);
    Rect_Title = new QWidget(Lay_Toolbar);
    Rect_Title->setAutoFillBackground(true);
    QPalette tp = Rect_Title->palette();
    tp.setColor(QPalette::Window, QColor::fromRgba(0xFFD9D9D9));
    Rect_Title->setPalette(tp);
    bar->addWidget(Rect_Title);
    auto *title = new QHBoxLayout(Rect_Title);
    // The separator line starts right of the eye column.
    title->setContentsMargins(static_cast<int>(FItemHeight) - 1, 0, 4, 0);
    Lab_Title = new QLabel(Rect_Title);
    title->addWidget(Lab_Title, 1);
    Btn_Opation = CreateOutlineOptionsButton(Rect_Title);
    title->addWidget(Btn_Opation);
    Rect_Layout = new QWidget(Rect_Title);
    Rect_Layout->setFixedSize(24, 24);
    Rect_Layout->setCursor(Qt::PointingHandCursor);
    auto *switchLay = new QHBoxLayout(Rect_Layout);
    switchLay->setContentsMargins(5, 5, 5, 5);
    Img_Restore = new QLabel(Rect_Layout);
    Img_Restore->setPixmap(QPixmap::fromImage(SwitchGlyph(false)));
    Img_Max = new QLabel(Rect_Layout);
    Img_Max->setPixmap(QPixmap::fromImage(SwitchGlyph(true)));
    switchLay->addWidget(Img_Restore);
    switchLay->addWidget(Img_Max);
    // Matches the state before the first SetExpandState: the maximise glyph shows until the panel
    // is in esMax.
    Img_Restore->setVisible(false);
    // A plain QWidget has no click signal, so eventFilter turns the mouse release into the toggle.
    Rect_Layout->installEventFilter(this);
    title->addWidget(Rect_Layout);

    Lay_Content = new QWidget(BackgroundRect);
    column->addWidget(Lay_Content, 1);
    auto *content = new QVBoxLayout(Lay_Content);
    content->setContentsMargins(0, 0, 0, 0);
    FScene = new TControlScene(this);
    FContentScollBox = new TOutlineTreeScrollBox(this, FScene, Lay_Content);
    content->addWidget(FContentScollBox);

    FRootItem = new TOutlineTreeRootItem(this);
    FScene->addItem(FRootItem);
    // Renaming by mouse needs exactly one selected row; with several selected the gesture is
    // ignored.
    FRootItem->OnLongDblClick = [this](TOutlineTreeItem *AItem, const QRectF &ARect) {
        if (SelCount() == 1)
            StartDelayEditor(AItem, ARect);
    };

    FLockLayer = new TBrimLockLayer(nullptr);
    FScene->addItem(FLockLayer);
    // Above the rows, so that the layer covers them when it is switched on.
    FLockLayer->setZValue(1000);
    FLockLayer->SetIsLocked(false);

    FDropFlagLayer = new TOutlineDropLayer(this);
    FDropFlagLayer->raise();

    // The untitled entries hold the places of shared actions that BindAction swaps in. Mn_Rename
    // stays a menu entry of its own and gets its text in ResetStringResource.
    ItemPopupMenu = new QMenu(this);
    MenuItemCopy = ItemPopupMenu->addAction(QString());
    MenuItemCopyImg = ItemPopupMenu->addAction(QString());
    MenuItemCut = ItemPopupMenu->addAction(QString());
    MenuItemPaste = ItemPopupMenu->addAction(QString());
    MenuItemClone = ItemPopupMenu->addAction(QString());
    MenuItemDel = ItemPopupMenu->addAction(QString());
    ItemPopupMenu->addSeparator();
    MenuItemForward = ItemPopupMenu->addAction(QString());
    MenuItemBackward = ItemPopupMenu->addAction(QString());
    ItemPopupMenu->addSeparator();
    Mn_Rename = ItemPopupMenu->addAction(QString());
    MenuItemLock = ItemPopupMenu->addAction(QString());
    connect(Mn_Rename, &QAction::triggered, this, [this] { StartEditSelectedName(); });

    PopupMenu_Opation = new QMenu(this);
    MenuItem_ShowLeaveLine = PopupMenu_Opation->addAction(QStringLiteral("显示层级线"));
    MenuItem_ShowLeaveLine->setCheckable(true);
    connect(MenuItem_ShowLeaveLine, &QAction::triggered, this, [this](bool AChecked) { SetShowLeaveLine(AChecked); });
    // Bound to pressed, not clicked, so the menu opens as the button goes down.
    connect(Btn_Opation, &QAbstractButton::pressed, this, [this] { OptionsPopup(); });
}

bool TOutlineTreeView::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if (AObject == Rect_Layout && AEvent->type() == QEvent::MouseButtonRelease) {
        ToggleExpandState();
        return true;
    }
    return QWidget::eventFilter(AObject, AEvent);
}

void TOutlineTreeView::resizeEvent(QResizeEvent *AEvent)
{
    QWidget::resizeEvent(AEvent);
    // No layout manages the marker layer, so it has to follow the panel's size here and be kept on
    // top of the other children.
    FDropFlagLayer->setGeometry(rect());
    FDropFlagLayer->raise();
}

void TOutlineTreeView::ResetStringResource()
{
    Lab_Title->setText(MessageStrs[msgComOutline]);
    Mn_Rename->setText(MessageStrs[msgRename]);
}

// Moves the selection listener from the old worker to the new one; setting the same worker again
// does nothing, so the listener is not added twice. The rows are not rebuilt here, that takes a
// call of Load.
void TOutlineTreeView::SetPageWorker(TBrimPageWorker *AValue)
{
    if (FPageWorker == AValue)
        return;
    if (FPageWorker && FWorkerSelListener)
        FPageWorker->RemoveEventListener(QStringLiteral("onSelectedItemChange"), FWorkerSelListener);
    FPageWorker = AValue;
    if (!AValue)
        return;
    // Undo and redo change captions and visibility behind the rows' backs;
    // they always end in a selection change, so the rows are redrawn then.
    QPointer<TOutlineTreeView> self(this);
    FWorkerSelListener = MakeWorkerEventProc([self] {
        if (self)
            self->RefreshRows();
    });
    AValue->AddEventListener(QStringLiteral("onSelectedItemChange"), FWorkerSelListener);
}

// Measures the made rows from the root downwards, since a changed caption changes a row's width,
// then gives the tree its new common width. Null entries stand for children whose row has not been
// made; MeasureChildWidths on the parent accounts for them.
void TOutlineTreeView::RefreshRows()
{
    std::function<void(TOutlineTreeItem *)> measure = [&](TOutlineTreeItem *AItem) {
        AItem->MeasureOrignalWidth();
        AItem->MeasureChildWidths();
        for (TOutlineTreeItem *c : AItem->MadeChildNodes())
            if (c)
                measure(c);
    };
    measure(FRootItem);
    UpdateItemsWidth();
    FScene->update();
}

void TOutlineTreeView::BindAction()
{
    const std::pair<QAction **, TAcrossAction *> pairs[] = {
        {&MenuItemCopy, CopyAction},         {&MenuItemCut, CutAction},       {&MenuItemPaste, PasteAction},
        {&MenuItemDel, DelAction},           {&MenuItemClone, CloneAction},   {&MenuItemCopyImg, CopyImgAction},
        {&MenuItemForward, ForwardAction},   {&MenuItemBackward, BackWardAction}, {&MenuItemLock, LockAction},
    };
    // The bound entry is the action itself: caption, state and execution.
    for (const auto &[entry, action] : pairs) {
        // Skipping missing and already bound actions allows repeated calls, for instance after
        // more of the shared actions have been set.
        if (!action || *entry == action)
            continue;
        // Inserted before the old entry is removed, so the action lands in the same place in the
        // menu. Only an entry owned by the menu is deleted; a shared action bound earlier belongs
        // to someone else and is just taken out.
        ItemPopupMenu->insertAction(*entry, action);
        ItemPopupMenu->removeAction(*entry);
        if ((*entry)->parent() == ItemPopupMenu)
            (*entry)->deleteLater();
        *entry = action;
    }
}

QString TOutlineTreeView::UnLockHint() const
{
    return UnLockAction ? UnLockAction->text() : QString();
}

float TOutlineTreeView::HorizontalScroll() const
{
    QScrollBar *bar = FContentScollBox ? FContentScollBox->horizontalScrollBar() : nullptr;
    return bar ? static_cast<float>(bar->value()) : 0;
}

const QImage &TOutlineTreeView::EyeImage(bool AShownInParent, bool ALocked) const
{
    // Two flags choose one of four pictures: shown and unlocked gives the normal eye, shown and
    // locked the disabled one, hidden and unlocked the deny one, hidden and locked the disabled
    // deny one.
    if (AShownInParent)
        return ALocked ? FShowDisableIcon : FShowNormalIcon;
    return ALocked ? FShowDisableDenyIcon : FShowDenyIcon;
}

TBrimPageWorker *TOutlineTreeView::PageWorker() const
{
    return FPageWorker.data();
}

TBrimGroup *TOutlineTreeView::ActiveGroup() const
{
    return FPageWorker ? FPageWorker->ActiveGroup() : nullptr;
}

bool TOutlineTreeView::ItemInScope(TOutlineTreeItem *AItem) const
{
    // True just for direct children of the group being edited. A row deeper inside, or one beside
    // that group, is out of scope and cannot be added to the selection by ItemClick.
    TBrimGroup *active = ActiveGroup();
    return AItem && AItem->IsLive() && active && AItem->ComParentGroup() == active;
}

bool TOutlineTreeView::IsInvisualInteractive(TOutlineTreeItem *AItem)
{
    return AItem && AItem->IsLive() && dynamic_cast<TBrimInvisualInteractiveCom *>(AItem->ComData());
}

// ---------------------------------------------------------------- load and clear

void TOutlineTreeView::Load(TBrimGroup *ARootGroup)
{
    // Must come before the generation is read below, because Clear itself raises it.
    Clear();
    // Clear has set this to true, so it is taken back before the new build.
    FStopCreate = false;
    FSelected = nullptr;
    FHoverdItem = nullptr;
    FMaxWidth = 0;
    // Ties the queued build to this call. If Load runs twice, the first build may carry 5 and the
    // second 6; when the first gets its turn it compares 5 with 6 and drops out, so one tree is
    // built.
    const int generation = FLoadGeneration;
    QPointer<TOutlineTreeView> self(this);
    QPointer<TBrimGroup> root(ARootGroup);
    CallBySyncThread([self, root, generation] {
        // A clear since then (another page, a closed project) cancels the build.
        if (self && self->FLoadGeneration == generation)
            self->RunRootLoad(root);
    });
}

void TOutlineTreeView::RunRootLoad(QPointer<TBrimGroup> ARootGroup)
{
    if (FOutlineState == otsSuppend) {
        TLogger::GetInstance()->Info(QStringLiteral("TOutlineState.otsSuppend state."));
        return;
    }
    if (!ARootGroup)
        return;
    // An exception below is logged and not passed on, so EndUpdate is still reached and the root
    // row does not stay in its update state.
    FRootItem->BeginUpdate();
    try {
        FRootItem->Revive();
        FRootItem->SetComData(ARootGroup.data());
        // While this differs from tsNormal, MakeRowsInView returns at once, so scrolling or
        // resizing makes no rows in a half-built tree.
        FTreeState = tsLoaded;
        FRootItem->Load();
        FRootItem->MeasureBounds();
    } catch (const std::exception &e) {
        TLogger::GetInstance()->Error(QStringLiteral("TOutlineTreeView.Load: ") + QString::fromUtf8(e.what()));
    }
    // Has to be set before UpdateItemsWidth, whose last step makes the visible rows and needs
    // tsNormal.
    FTreeState = tsNormal;
    FRootItem->EndUpdate();
    UpdateItemsWidth();
}

void TOutlineTreeView::Clear()
{
    // A rename in progress is dropped, not committed: HideEditor forgets the component first.
    if (FEdit)
        FEdit->HideEditor();
    IsEditing = false;
    if (FDelayEditorTimer) {
        FDelayEditorTimer->stop();
        FDelayEditorTimer->Master = nullptr;
    }
    FDelayScrollTimer->stop();
    FMultiSelectedItems.clear();
    FDragSource = nullptr;
    FDragTarget = nullptr;
    // Invalidates a build that Load has queued but that has not run yet.
    ++FLoadGeneration;
    // The old root group may outlive the rows: its listeners go now.
    FRootItem->SetComData(nullptr);
    FRootItem->Clear();
    // Set before ContentBoundsChanged, so that its call of MakeRowsInView does nothing on the
    // emptied tree.
    FTreeState = tsClear;
    FStopCreate = true;
    ContentBoundsChanged();
}

void TOutlineTreeView::ForceClearAll()
{
    Clear();
}

// ---------------------------------------------------------------- geometry

void TOutlineTreeView::UpdateItemsWidth()
{
    // The rows share one width: the widest row in an expanded branch, but at least the viewport.
    // With a viewport of 240, rows of 180 and 310 give 310; without the wider row the result is
    // 240.
    float w = static_cast<float>(FContentScollBox->viewport()->width());
    std::function<void(TOutlineTreeItem *)> widest = [&](TOutlineTreeItem *AItem) {
        w = std::max(w, AItem->OrignalWidth());
        // A collapsed row counts itself but not its children, so folding a branch can make the
        // tree narrower.
        if (!AItem->IsExpanded())
            return;
        const QList<TOutlineTreeItem *> &rows = AItem->MadeChildNodes();
        for (int i = 0; i < rows.size(); ++i) {
            // Children without a row contribute the width measured for them, so the horizontal
            // range does not jump when they are scrolled into view.
            if (!rows[i]) {
                if (AItem->ChildCom(i))
                    w = std::max(w, AItem->ChildWidth(i));
            } else if (!rows[i]->IsReleasedItem()) {
                widest(rows[i]);
            }
        }
    };
    widest(FRootItem);
    FRootItem->SetItemWidth(w);
    ContentBoundsChanged();
}

void TOutlineTreeView::ContentBoundsChanged()
{
    // The scene rectangle sets the scroll ranges. Changing it can show or hide a scroll bar, which
    // resizes the viewport and comes back here through ScrollBoxResized.
    const QRectF content(0, 0, FRootItem->Width(), FRootItem->Height());
    FScene->setSceneRect(content);
    const float viewH = static_cast<float>(FContentScollBox->viewport()->height());
    FLockLayer->SetPosition(QPointF(0, 0));
    // At least as large as the viewport, so a short tree does not leave an uncovered strip when
    // the panel is locked.
    FLockLayer->SetSize(std::max<float>(FRootItem->Width(), FContentScollBox->viewport()->width()),
                        std::max<float>(FRootItem->Height(), viewH));
    FScene->update();
    // Comes after the new scene rectangle, since a shorter range can shift the visible part.
    MakeRowsInView();
}

void TOutlineTreeView::MakeRowsInView()
{
    if (!FRootItem || FTreeState != tsNormal)
        return;
    // Only the vertical span matters: the visible area is converted to the root row's coordinates
    // and its top and bottom say which rows are needed.
    const QRectF v = FContentScollBox->mapToScene(FContentScollBox->viewport()->rect()).boundingRect();
    const QPointF top = FRootItem->AbsoluteToLocal(v.topLeft());
    FRootItem->MakeRowsIn(static_cast<float>(top.y()), static_cast<float>(top.y() + v.height()));
}

void TOutlineTreeView::ScrollBoxResized()
{
    UpdateItemsWidth();
}

QPointF TOutlineTreeView::FrameToAbsolute(const QPointF &APoint) const
{
    // Panel point to scene point, by way of the viewport. The point is rounded to whole pixels, so
    // a trip through AbsoluteToFrame and back can lose a fraction.
    const QPoint inViewport = FContentScollBox->viewport()->mapFrom(this, APoint.toPoint());
    return FContentScollBox->mapToScene(inViewport);
}

QPointF TOutlineTreeView::AbsoluteToFrame(const QPointF &APoint) const
{
    const QPoint inViewport = FContentScollBox->mapFromScene(APoint);
    return FContentScollBox->viewport()->mapTo(this, inViewport);
}

TOutlineTreeItem *TOutlineTreeView::ItemAtPoint(const QPointF &APoint)
{
    TOutlineTreeItem *item = FRootItem->ItemByPoint(FRootItem->AbsoluteToLocal(FrameToAbsolute(APoint)));
    // Null stands for empty space; callers never get the root row from here.
    return item == FRootItem ? nullptr : item;
}

QRectF TOutlineTreeView::AbsoluteRectByPoint(const QPointF &APoint)
{
    TOutlineTreeItem *item = ItemAtPoint(APoint);
    return item ? item->Title()->AbsoluteRect() : QRectF();
}

TOutlineTreeItem *TOutlineTreeView::FindInteractiveTargetItemByAbsolutePoint(const QPointF &APoint)
{
    // Looks for the deepest row at a scene point that may be a target, falling back to its
    // ancestors. With C inside B inside A, C is asked first, then B, then A. This relies on a
    // row's rectangle including its children.
    std::function<TOutlineTreeItem *(TOutlineTreeItem *)> search = [&](TOutlineTreeItem *AParent) -> TOutlineTreeItem * {
        // Rows under a point of the panel are in view, so made.
        for (TOutlineTreeItem *c : AParent->MadeChildNodes()) {
            if (!c || !c->Visible() || !c->AbsoluteRect().contains(APoint))
                continue;
            if (TOutlineTreeItem *deeper = search(c))
                return deeper;
            if (c->IsLive() && c->ComData()->IsSupportSetAsTarget())
                return c;
            // Sibling rows do not overlap, so once one contains the point the others need no look.
            // Null lets the caller's level test its own row.
            return nullptr;
        }
        return nullptr;
    };
    return search(FRootItem);
}

void TOutlineTreeView::SetShowLeaveLine(bool AValue)
{
    FShowLeaveLine = AValue;
    FScene->update();
}

void TOutlineTreeView::SetExpandState(TLibsExpandState AState)
{
    FExpandState = AState;
    // The glyph shows what a click will do, not the present state: restore while at esMax,
    // maximise otherwise.
    Img_Restore->setVisible(AState == esMax);
    Img_Max->setVisible(AState != esMax);
    if (OnExpandChanged)
        OnExpandChanged(AState);
}

void TOutlineTreeView::ToggleExpandState()
{
    // Commits an open rename before the panel changes size under the editor.
    EndEditName();
    SetExpandState(FExpandState == esMax ? esNormal : esMax);
}

void TOutlineTreeView::OptionsPopup()
{
    EndEditName();
    // The check mark is synchronised on each opening, because SetShowLeaveLine does not touch the
    // menu entry.
    MenuItem_ShowLeaveLine->setChecked(FShowLeaveLine);
    PopupMenu_Opation->popup(Btn_Opation->mapToGlobal(QPoint(0, Btn_Opation->height())));
}

// ---------------------------------------------------------------- selection

void TOutlineTreeView::ItemClick(TOutlineTreeItem *AItem, TShiftState AShift)
{
    if (!AItem || !AItem->IsLive())
        return;
    // A rename still open or waiting belongs to the previous selection, so it is finished before
    // the selection changes.
    if (IsEditing || (FDelayEditorTimer && FDelayEditorTimer->isActive()))
        EndEditName();
    const bool inScope = ItemInScope(AItem);
    // Ctrl and Shift act alike: both toggle the single row, and no range is selected.
    const bool toggle = AShift.testFlag(TShiftStateFlag::ssCtrl) || AShift.testFlag(TShiftStateFlag::ssShift);
    if (!toggle) {
        if (!inScope) {
            ClearSelection(false);
        } else if (AItem->IsSelected()) {
            // Taken out here and put back by the append further down, so a plain click keeps the
            // row selected. The other selected rows stay too: with A, B and C selected, clicking B
            // gives A, C, B.
            FMultiSelectedItems.removeAll(AItem);
            AItem->SetIsSelected(false);
            AItem->ComData()->SetIsSelected(false);
        } else {
            ClearSelection(false);
        }
    }
    // Such a component is selected alone. If the clicked row or one already selected is of this
    // kind, the selection is emptied first and just the clicked row is added.
    bool invisual = IsInvisualInteractive(AItem);
    for (TOutlineTreeItem *i : FMultiSelectedItems)
        invisual = invisual || IsInvisualInteractive(i);
    if (invisual)
        ClearSelection(false);
    // A row outside the active group is never added. After a plain click on one the selection is
    // empty; with Ctrl or Shift it normally stays as it was.
    if (inScope) {
        if (FMultiSelectedItems.contains(AItem)) {
            FMultiSelectedItems.removeAll(AItem);
            AItem->SetIsSelected(false);
            AItem->ComData()->SetIsSelected(false);
        } else {
            FMultiSelectedItems.append(AItem);
        }
    }
    DoUpdateItemSelected();
}

void TOutlineTreeView::DoUpdateItemSelected()
{
    TBrimGroup *active = ActiveGroup();
    if (!active)
        return;
    // Emptied without telling the listeners: the outline is the source now.
    const QList<TBrimComponent *> old = active->SelItems();
    // Walks a copy, because each removal changes the group's own list.
    for (TBrimComponent *c : old)
        active->RemoveComToSelItems(c);
    for (TOutlineTreeItem *i : FMultiSelectedItems) {
        i->SetIsSelected(true);
        if (i->IsLive())
            active->AddComToSelItems(i->ComData());
    }
    // The notification runs 1 ms later, outside the click handler. Panel and group may both be
    // gone by then, hence the guarded pointers.
    QPointer<TOutlineTreeView> self(this);
    QPointer<TBrimGroup> group(active);
    CallByTimeOut(1, [self, group] {
        if (!self || !group)
            return;
        // Keeps ScrollToItems quiet while the group reports its selection, so the outline does not
        // move under the pointer. An exception is logged and the flag is still reset.
        self->FStopAutoScroll = true;
        try {
            group->SelCurrentItems();
        } catch (const std::exception &e) {
            TLogger::GetInstance()->Error(QStringLiteral("TOutlineTreeView.DoUpdateItemSelected: ") +
                                          QString::fromUtf8(e.what()));
        }
        self->FStopAutoScroll = false;
        if (self->FPageWorker)
            self->ScrollCanvasToSelection();
    }, this);
}

void TOutlineTreeView::ScrollCanvasToSelection()
{
    if (FPageWorker)
        FPageWorker->ScrollToSelFrame();
}

// With false just the rows lose their mark, which suits callers that go on to push a new
// selection; true also empties the selection of the active group.
void TOutlineTreeView::ClearSelection(bool AAlsoCanvas)
{
    for (TOutlineTreeItem *i : FMultiSelectedItems)
        if (i)
            i->SetIsSelected(false);
    FMultiSelectedItems.clear();
    if (AAlsoCanvas)
        if (TBrimGroup *active = ActiveGroup())
            active->SelNone(true);
}

void TOutlineTreeView::AddToMultiSelection(TOutlineTreeItem *AItem)
{
    // Adds to the list without marking the row or telling the canvas, and ignores null and
    // duplicates.
    if (AItem && !FMultiSelectedItems.contains(AItem))
        FMultiSelectedItems.append(AItem);
}

void TOutlineTreeView::SetHoverItem(TOutlineTreeItem *AItem)
{
    try {
        TOutlineTreeItem *old = FHoverdItem.data();
        if (old == AItem)
            return;
        // Leave goes to the old component before enter goes to the new one. A row that is no
        // longer live has no component to tell.
        if (old && old->IsLive())
            old->ComData()->DoMouseLeave();
        FHoverdItem = AItem && AItem->IsLive() ? AItem : nullptr;
        TOutlineTreeItem *item = FHoverdItem.data();
        // Locked rows, and rows whose parent group is not being edited, become the hover row
        // without an enter call. Storing them still makes repeated moves on the same row return
        // early.
        if (item && !item->IsLocked() && item != FRootItem) {
            TBrimGroup *parent = item->ComParentGroup();
            if (parent && parent->IsEditing())
                item->ComData()->DoMouseEnter();
        }
    } catch (const std::exception &) {
        FHoverdItem = nullptr;
    }
}

void TOutlineTreeView::MouseMoveOverFrame(const QPointF &AAbsolute)
{
    TControl *hit = FScene->ControlAtPoint(AAbsolute);
    // Over a row the hover is left as it is; only empty space and the root row end it.
    if (hit && hit != FRootItem)
        return;
    SetHoverItem(nullptr);
}

void TOutlineTreeView::MouseLeaveFrame()
{
    if (TOutlineTreeItem *item = FHoverdItem.data())
        if (item->IsLive())
            item->ComData()->DoMouseLeave();
    FHoverdItem = nullptr;
    ClearDropFlag();
}

void TOutlineTreeView::PressOnEmptySpace()
{
    // Commits the rename while its component is still selected, because SetComProperty sends the
    // properties notification just for selected components.
    EndEditName();
    ClearSelection(true);
}

void TOutlineTreeView::DblClickOnEmptySpace()
{
    TBrimGroup *active = ActiveGroup();
    // The root group is not left this way; there is no outer group to return to.
    if (active && FPageWorker && active != FPageWorker->RootGroup())
        DoEndEditGroup(active);
}

void TOutlineTreeView::ScrollToItems(const QList<TOutlineTreeItem *> &AItems)
{
    if (FStopAutoScroll || AItems.isEmpty() || !AItems.first())
        return;
    // The first and last row stand for the whole list, so the rectangle spans everything between
    // them.
    QRectF r = AItems.first()->AbsoluteRect();
    if (AItems.size() > 1 && AItems.last())
        r = r.united(AItems.last()->AbsoluteRect());
    const QRectF v = FContentScollBox->mapToScene(FContentScollBox->viewport()->rect()).boundingRect();
    float d = 0;
    // With a view from 100 to 400, a row at 60 to 84 gives -40, and one at 420 to 444 gives 44,
    // just enough to show it. A block taller than the view cannot fit, so its top is placed one
    // row height below the view's top edge.
    const bool taller = r.height() > v.height();
    if (r.top() < v.top()) {
        d = static_cast<float>(r.top() - v.top());
    } else if (r.top() <= v.bottom()) {
        if (r.bottom() > v.bottom())
            d = taller ? static_cast<float>(r.top() - v.top()) - FItemHeight : static_cast<float>(r.bottom() - v.bottom());
    } else {
        d = taller ? static_cast<float>(r.top() - v.top()) - FItemHeight : static_cast<float>(r.bottom() - v.bottom());
    }
    if (d != 0)
        DoDelayScroll(d);
}

void TOutlineTreeView::DoDelayScroll(float ADelta)
{
    // Stored with the sign reversed, as the timer subtracts it. A new call replaces a distance
    // still waiting and restarts the 30 ms, so only the last request is carried out.
    FPendingScroll = static_cast<int>(std::lround(-ADelta));
    FDelayScrollTimer->Start();
}

// ---------------------------------------------------------------- groups, visibility, lock

void TOutlineTreeView::ItemDblClick(TOutlineTreeItem *AItem)
{
    if (!AItem || !AItem->IsLive() || !FPageWorker)
        return;
    // The same clicks may have started the delayed rename, which must not open on top of the
    // double click's own action.
    if (FDelayEditorTimer) {
        FDelayEditorTimer->stop();
        FDelayEditorTimer->Master = nullptr;
    }
    AItem->ResetLongDblClick();
    TBrimComponent *com = AItem->ComData();
    TBrimGroup *root = FPageWorker->RootGroup();
    if (com == root) {
        DoEndEditGroup(ActiveGroup());
        return;
    }
    TBrimGroup *parent = com->ParentGroup();
    // A row outside the group being edited is not entered; the double click asks for the active
    // group to be left instead.
    if (!parent || !parent->IsEditing()) {
        DoEndEditGroup(ActiveGroup());
        return;
    }
    if (SelCount() == 1)
        com->DoDoubleClickAfterSelected(0, 0);
    auto *group = dynamic_cast<TBrimGroup *>(com);
    const bool enterable = group && group->EditMode() != emReadonly && (parent->IsEditing() || parent == root);
    if (!group || !enterable) {
        // Reached by leaf components and by groups that cannot be entered. Plain text components
        // open the canvas text input if they are the sole selection; groups end their editing if
        // DoEndEditGroup accepts them.
        auto *inputer = dynamic_cast<IComTextInputer *>(com);
        if (!inputer || dynamic_cast<ICompositeCom *>(com)) {
            if (group)
                DoEndEditGroup(group);
        } else if (SelCount() == 1) {
            FPageWorker->ShowTextInputer();
        }
        return;
    }
    // A second double click on an entered group leaves it again; otherwise ItemExpandeChange
    // enters it.
    if (AItem->IsExpanded() && group->IsEditing())
        DoEndEditGroup(group);
    else
        ItemExpandeChange(AItem);
}

void TOutlineTreeView::ItemExpandeChange(TOutlineTreeItem *AItem)
{
    if (!AItem || !AItem->IsLive() || !FPageWorker)
        return;
    try {
        // Both ways out call EndUpdate, so the root row's update state stays balanced before the
        // error is thrown on as EBrimError.
        FRootItem->BeginUpdate();
        auto *group = dynamic_cast<TBrimGroup *>(AItem->ComData());
        TBrimGroup *parent = AItem->ComParentGroup();
        // Expanding and collapsing go through group editing: an expanded group under edit is left,
        // a collapsed one is entered if its parent is being edited. In other combinations nothing
        // happens.
        if (AItem->IsExpanded() && group && group->IsEditing())
            DoEndEditGroup(group);
        else if (!AItem->IsExpanded() && group && parent && parent->IsEditing())
            FPageWorker->EditGroup(group, true, nullptr);
        FRootItem->EndUpdate();
    } catch (const std::exception &) {
        FRootItem->EndUpdate();
        throw EBrimError(QStringLiteral("TOutlineTreeView.ItemExpandeChange"));
    }
}

void TOutlineTreeView::DoEndEditGroup(TBrimGroup *AGroup)
{
    if (!AGroup || !FPageWorker)
        return;
    TBrimGroup *active = ActiveGroup();
    TBrimGroup *target = nullptr;
    // Editing ends for the active group alone. Asking for an ancestor works while the active group
    // is locked: with A containing the locked active group B, a call for A ends B. A request for
    // another group is ignored.
    if (AGroup == active) {
        target = AGroup;
    } else if (active && active->Locked()) {
        for (TBrimGroup *g = active->ParentGroup(); g; g = g->ParentGroup())
            if (g == AGroup) {
                target = active;
                break;
            }
    }
    if (!target)
        return;
    // Masters are ended at once; other groups 1 ms later, with guarded pointers since worker or
    // group may vanish in between.
    if (target->TypeID() == QLatin1String("Master")) {
        FPageWorker->EndEditGroup(target, true);
        return;
    }
    QPointer<TBrimPageWorker> worker(FPageWorker.data());
    QPointer<TBrimGroup> group(target);
    CallByTimeOut(1, [worker, group] {
        if (worker && group)
            worker->EndEditGroup(group.data(), true);
    }, this);
}

void TOutlineTreeView::ToggleComVisible(TOutlineTreeItem *AItem)
{
    if (!AItem || !AItem->IsLive() || IsInvisualInteractive(AItem))
        return;
    TBrimComponent *com = AItem->ComData();
    const bool old = com->IsShow();
    com->SetIsShow(!old);
    if (FPageWorker) {
        // One undo step, and the page counts as changed so that it is saved.
        FPageWorker->AddPropertyUndo({{com, QStringLiteral("IsShow"), !old, old}});
        FPageWorker->MarkCurrentPageChanged();
        FPageWorker->NotifyPropertiesChange(com, {QStringLiteral("IsShow")}, false);
    }
    AItem->Title()->Repaint();
}

void TOutlineTreeView::UnlockItem(TOutlineTreeItem *AItem)
{
    if (!AItem || !AItem->IsLive())
        return;
    TBrimComponent *com = AItem->ComData();
    // Goes through the parent group when there is one; a component without a parent is unlocked
    // directly. The row's own flag is updated separately at the end.
    if (TBrimGroup *parent = com->ParentGroup()) {
        parent->UnLockCom(com, true);
        if (FPageWorker)
            FPageWorker->MarkCurrentPageChanged();
    } else {
        com->SetIsLocked(false, true);
    }
    AItem->SetIsLocked(false);
}

// ---------------------------------------------------------------- renaming

void TOutlineTreeView::StartDelayEditor(TOutlineTreeItem *AItem, const QRectF &ARect)
{
    // The timer is made on first use and then kept. Its 400 ms leave room for another click or a
    // double click to cancel the rename.
    if (!FDelayEditorTimer)
        FDelayEditorTimer = new TDelayEditorTimer(this, 400, [this] {
            // The row and its rectangle are copied out and the timer's reference cleared before
            // the editor opens. A row that has gone by now arrives as null, which ShowItemEditor
            // ignores.
            TOutlineTreeItem *master = FDelayEditorTimer->Master.data();
            const QRectF bounds = FDelayEditorTimer->MasterBounds;
            FDelayEditorTimer->Master = nullptr;
            ShowItemEditor(master, bounds);
        });
    if (FDelayEditorTimer->isActive() && FDelayEditorTimer->Master != AItem)
        FDelayEditorTimer->stop();
    FDelayEditorTimer->Master = AItem;
    FDelayEditorTimer->MasterBounds = ARect;
    FDelayEditorTimer->Start();
}

void TOutlineTreeView::ShowItemEditor(TOutlineTreeItem *AItem, const QRectF &ARect)
{
    if (!AItem || !AItem->IsLive())
        return;
    if (!FEdit) {
        // Parented to the viewport, so that it is clipped to the list and Reposition can use
        // viewport coordinates directly.
        FEdit = new TItemEdit(this, FContentScollBox->viewport());
        FEdit->OnExit = [this] { EditorExit(); };
    }
    FEdit->ShowEditor(AItem->ComData(), AItem, ARect);
    IsEditing = true;
}

void TOutlineTreeView::EditorExit()
{
    if (!FEdit)
        return;
    if (TBrimComponent *com = FEdit->ComData()) {
        // The order matters: HideEditor forgets the component, so the text is read first. Closing
        // before the property is set means that a focus change during the update finds nothing
        // left to commit.
        const QString text = FEdit->text();
        FEdit->HideEditor();
        SetComProperty(com, QStringLiteral("Caption"), text);
    }
    IsEditing = false;
    FEdit->HideEditor();
}

// Returns true only if the stored value really changed. An unknown property, an equal value or a
// component that keeps its old value gives false, without undo step or notification.
bool TOutlineTreeView::SetComProperty(QObject *AObject, const QString &APropName, const QVariant &AValue)
{
    auto *com = qobject_cast<TBrimComponent *>(AObject);
    if (!com || !com->HasPublishedProperty(APropName))
        return false;
    const QVariant old = com->GetComponentPropValue(APropName);
    if (old == AValue)
        return false;
    com->SetComponentPropValue(APropName, AValue);
    // Read back because the component may store something other than what was passed; undo and
    // listeners get the value it holds.
    const QVariant now = com->GetComponentPropValue(APropName);
    if (now == old)
        return false;
    if (FPageWorker) {
        // The rename is one undo step and marks the page changed.
        FPageWorker->AddPropertyUndo({{com, APropName, now, old}});
        FPageWorker->MarkCurrentPageChanged();
    }
    com->NotifyPropertyChange(APropName, now);
    TBrimGroup *active = ActiveGroup();
    // Sent just for a component selected in the active group; changes to unselected ones are
    // announced through the component alone.
    if (FPageWorker && active && active->SelItems().contains(com))
        FPageWorker->NotifyPropertiesChange(com, {APropName}, false);
    return true;
}

// Cancels a rename that is still waiting and commits one that is open. To discard the typed text
// use CloseEditorOf.
void TOutlineTreeView::EndEditName()
{
    if (FDelayEditorTimer) {
        FDelayEditorTimer->stop();
        FDelayEditorTimer->Master = nullptr;
    }
    if (FEdit && FEdit->isVisible())
        FEdit->DoExit();
}

bool TOutlineTreeView::StartEditSelectedName()
{
    // With no row or several rows selected there is no single caption to edit, so the call is
    // refused.
    if (SelCount() != 1)
        return false;
    TOutlineTreeItem *item = FMultiSelectedItems.first();
    ShowItemEditor(item, item->TitleRect());
    return true;
}

void TOutlineTreeView::CloseEditorOf(TOutlineTreeItem *AItem)
{
    if (FDelayEditorTimer && FDelayEditorTimer->Master == AItem) {
        FDelayEditorTimer->stop();
        FDelayEditorTimer->Master = nullptr;
    }
    // Discards the typed text. The editor is closed as well when its row or component has
    // vanished, whichever row was passed in.
    if (FEdit && FEdit->isVisible() && (FEdit->Row() == AItem || !FEdit->Row() || !FEdit->ComData())) {
        FEdit->HideEditor();
        IsEditing = false;
    }
}

// ---------------------------------------------------------------- rows coming and going

void TOutlineTreeView::ItemReleased(TOutlineTreeItem *AItem)
{
    // Drops what the panel remembers about a row that gives up its component, so that later
    // clicks, timers and drags do not act on it.
    FMultiSelectedItems.removeAll(AItem);
    if (FDelayEditorTimer && FDelayEditorTimer->Master == AItem) {
        FDelayEditorTimer->stop();
        FDelayEditorTimer->Master = nullptr;
    }
    if (FHoverdItem == AItem)
        SetHoverItem(nullptr);
    if (FSelected == AItem)
        FSelected = nullptr;
    // Losing either end cancels the whole drag: with the source cleared, DragMoveTo returns early
    // and DragDropAt moves nothing.
    if (FDragSource == AItem || FDragTarget == AItem) {
        FDragSource = nullptr;
        FDragTarget = nullptr;
        ClearDropFlag();
    }
}

void TOutlineTreeView::ItemDestroyed(TOutlineTreeItem *AItem)
{
    // The list must lose the row here, because DoUpdateItemSelected calls into its entries without
    // checking them. Nothing is called on the row itself, which is being destroyed.
    FMultiSelectedItems.removeAll(AItem);
    if (FEdit && FEdit->Row() == AItem) {
        FEdit->HideEditor();
        IsEditing = false;
    }
}

void TOutlineTreeView::PopupItemMenu(const QPoint &AScreenPoint)
{
    if (CopyAction)
        CopyAction->setEnabled(ActiveGroup() && !ActiveGroup()->SelItems().isEmpty());
    ItemPopupMenu->popup(AScreenPoint);
}

// ---------------------------------------------------------------- dragging rows

void TOutlineTreeView::BeginItemDrag(TOutlineTreeItem *AItem)
{
    if (!FAllowDrag || !AItem)
        return;
    // The selection mark is taken off while the thumbnail is made, so the drag image does not
    // carry it. The row ends up selected.
    AItem->SetIsSelected(false);
    FDragImage = AItem->Thumb();
    AItem->SetIsSelected(true);
    FDragSource = AItem;
    FDragTarget = nullptr;
}

void TOutlineTreeView::DragMoveTo(const QPointF &AAbsolute)
{
    TOutlineTreeItem *source = FDragSource.data();
    if (!source)
        return;
    TOutlineTreeItem *target = FRootItem->ItemByPoint(FRootItem->AbsoluteToLocal(AAbsolute));
    // Set before DragOver is asked, because UpdateDropFlag accepts only the current target. If the
    // row refuses, target and marker are both withdrawn.
    FDragTarget = target && target != FRootItem ? target : nullptr;
    if (!FDragTarget || !FDragTarget->DragOver(source, FDragTarget->AbsoluteToLocal(AAbsolute))) {
        FDragTarget = nullptr;
        ClearDropFlag();
    }
}

void TOutlineTreeView::DragDropAt(const QPointF &AAbsolute)
{
    // The fields are emptied before the drop runs, so the drag counts as over whatever the drop
    // sets off. Guarded copies are used because a move can destroy rows; DragEnd goes to the
    // source only if it survived.
    QPointer<TOutlineTreeItem> source = FDragSource;
    QPointer<TOutlineTreeItem> target = FDragTarget;
    FDragSource = nullptr;
    FDragTarget = nullptr;
    FDragImage = QImage();
    if (source) {
        if (target)
            target->DragDrop(source, target->AbsoluteToLocal(AAbsolute));
        else if (FRootItem->ComGroup() && FRootItem->ComGroup()->IsEditing())
            DropItem(source, AAbsolute);
    }
    ClearDropFlag();
    if (source)
        source->DragEnd();
}

void TOutlineTreeView::UpdateDropFlag(TOutlineTreeItem *ARow, const QPointF &APoint)
{
    // The point (0, 0) means that no marker is shown; a row other than the current target leaves
    // it at that.
    FDropPoint = QPointF(0, 0);
    if (ARow && ARow == FDragTarget) {
        QPointF p(0, 0);
        // The lower half of a row puts the marker on its bottom edge, the upper half on its top
        // edge. The indent follows the depth: at Leave() 2 it is 2 * 20 + 20 = 60, plus 24 once
        // mapped to the panel.
        if (APoint.y() > FItemHeight / 2)
            p.ry() += FItemHeight;
        p.rx() += ARow->Leave() * 20 + 20;
        p = AbsoluteToFrame(ARow->LocalToAbsolute(p));
        p.rx() += 24;
        FDropPoint = p;
    }
    FDropFlagLayer->update();
}

void TOutlineTreeView::ClearDropFlag()
{
    // Called often during a drag, so it returns without a repaint when no marker is up.
    if (FDropPoint == QPointF(0, 0))
        return;
    FDropPoint = QPointF(0, 0);
    FDropFlagLayer->update();
}

void TOutlineTreeView::PaintDropFlag(QPainter &APainter)
{
    if (FDropPoint == QPointF(0, 0))
        return;
    APainter.setRenderHint(QPainter::Antialiasing);
    APainter.setPen(QPen(QColor::fromRgba(MarkerColor), 2));
    const float x = static_cast<float>(FDropPoint.x()), y = static_cast<float>(FDropPoint.y());
    // The line begins 4 px right of the point, where the circle of radius 4 ends, and runs to the
    // panel's right edge.
    APainter.drawLine(QPointF(x + 4, y + 1), QPointF(width(), y + 1));
    APainter.setBrush(Qt::NoBrush);
    APainter.drawEllipse(QPointF(x, y + 1), 4, 4);
}

void TOutlineTreeView::DropItem(TOutlineTreeItem *ASource, const QPointF &AAbsolute)
{
    if (!ASource || ASource == FRootItem || !ASource->IsLive() || !ASource->ParentNode()) {
        ClearDropFlag();
        return;
    }
    // A drop reorders siblings and never changes the parent, so the target is looked up within the
    // source's own parent.
    TOutlineTreeItem *parent = ASource->ParentNode();
    TOutlineTreeItem *target = parent->ItemByPoint(parent->AbsoluteToLocal(AAbsolute));
    // For top-level rows a drop beyond the list counts as one on its end: above it the first row
    // is taken, otherwise the one at the bottom.
    if (parent == FRootItem && (!target || target == FRootItem)) {
        const QPointF local = FRootItem->AbsoluteToLocal(AAbsolute);
        target = local.y() < 0 ? FRootItem->ItemByPoint(QPointF(1, 1))
                               : FRootItem->ItemByPoint(QPointF(1, FRootItem->Height() - 1));
    }
    // A row deeper down stands for its ancestor among the source's siblings.
    while (target && target->ParentNode() != parent)
        target = target->ParentNode();
    TBrimGroup *group = parent->ComGroup();
    if (target && target != ASource && target->IsLive() && group) {
        const int sourceZ = ASource->ComData()->ZOrder();
        int z = target->ComData()->ZOrder();
        const QPointF p = target->AbsoluteToLocal(AAbsolute);
        // Higher z is listed further up, and taking the source out shifts the rows between. Moving
        // z 0 onto the lower half of z 3 gives 2, right below it; the upper half gives 3, right
        // above. Moving z 4 onto the upper half of z 1 gives 2, the lower half 1.
        const bool lower = p.y() > FItemHeight / 2;
        if (sourceZ < z && lower)
            --z;
        else if (sourceZ >= z && !lower)
            ++z;
        z = std::clamp(z, 0, static_cast<int>(group->Items().size()) - 1);
        // Dropping a row where it already is, such as z 2 onto the lower half of z 3, works out to
        // its own z and causes no move.
        if (z != sourceZ)
            group->MoveComToZOrder(ASource->ComData(), z);
    }
    ClearDropFlag();
}

// ---------------------------------------------------------------- page lock

void TOutlineTreeView::DoObserverNotify(TMessageBase *AMessage)
{
    // Other message types are ignored.
    auto *m = dynamic_cast<TBrimPageLockedMessage *>(AMessage);
    if (!m)
        return;
    FIsLocked = !m->IsCanEdit;
    // FIsLocked follows the message in any project, but the covering layer is switched on only in
    // team projects.
    FLockLayer->SetIsLocked(CurrentProjectType == ptTeamProject ? FIsLocked : false);
}
