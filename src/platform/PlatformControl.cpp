#include "platform/PlatformControl.h"
#include "platform/PlatformChildRun.h"

#include <QEvent>
#include <QGraphicsEffect>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QGraphicsView>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QTimer>
#include <QTransform>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// The control whose painting runs: a repaint it asks for from inside its own
// paint is that paint, not a new one (asked for again, it would paint for ever).
const TControl *GPaintingControl = nullptr;

class TPaintingScope
{
public:
    explicit TPaintingScope(const TControl *AControl) : FOld(GPaintingControl) { GPaintingControl = AControl; }
    ~TPaintingScope() { GPaintingControl = FOld; }
    TPaintingScope(const TPaintingScope &) = delete;
    TPaintingScope &operator=(const TPaintingScope &) = delete;

private:
    const TControl *FOld;
};

// Draws its item's subtree on a view from a picture of it (see
// SetDrawnFromPicture). Qt tells the effect when anything in the subtree asks
// for a repaint or changes its geometry; another view, transform, size, pixel
// ratio or opacity needs a new picture as well. A picture is taken during a
// paint of all the view shows of the subtree, with Qt passing over what lies
// outside the view; a paint of less draws the subtree as always.
class TControlPictureEffect : public QGraphicsEffect
{
public:
    using QGraphicsEffect::QGraphicsEffect;
    int Taken = 0;

    // The views' areas being painted are known from their paint events.
    void Watch(QWidget *AViewport)
    {
        if (AViewport)
            AViewport->installEventFilter(this);
    }
    bool eventFilter(QObject *AObject, QEvent *AEvent) override
    {
        if (AEvent->type() == QEvent::Paint) {
            FPainted = qobject_cast<QWidget *>(AObject);
            FExposed = static_cast<QPaintEvent *>(AEvent)->region();
        }
        return false;
    }

protected:
    void sourceChanged(ChangeFlags) override
    {
        FValid = false;
        FAsked = false;
    }
    void draw(QPainter *APainter) override
    {
        QPaintDevice *device = APainter->device();
        auto *widget = device && device->devType() == QInternal::Widget ? static_cast<QWidget *>(device) : nullptr;
        if (!widget) {
            drawSource(APainter);
            return;
        }
        const QTransform world = APainter->worldTransform();
        const qreal ratio = widget->devicePixelRatioF();
        const qreal opacity = APainter->opacity();
        if (!FValid || FWidget != widget || world != FWorld || widget->size() != FSize || ratio != FRatio
            || opacity != FOpacity) {
            QRect shown = sourceBoundingRect(Qt::DeviceCoordinates).toAlignedRect() & widget->rect();
            // Where a parent clips it.
            if (APainter->hasClipping())
                shown &= world.mapRect(APainter->clipBoundingRect()).toAlignedRect();
            if (widget != FPainted || !(QRegion(shown) - FExposed).isEmpty()) {
                drawSource(APainter);
                // Once after each change, the view paints all of it next.
                if (!FAsked) {
                    FAsked = true;
                    widget->update(shown);
                }
                return;
            }
            Take(APainter, shown, ratio);
            FAsked = false;
            FWidget = widget;
            FWorld = world;
            FSize = widget->size();
            FRatio = ratio;
            FOpacity = opacity;
            FValid = true;
            ++Taken;
        }
        if (FPicture.isNull())
            return;
        APainter->save();
        APainter->setWorldTransform(QTransform());
        APainter->setOpacity(1);
        APainter->drawPixmap(FOffset, FPicture);
        APainter->restore();
    }

private:
    // The subtree as the view shows it in AShown, its opacity applied.
    void Take(QPainter *APainter, const QRect &AShown, qreal ARatio)
    {
        FOffset = AShown.topLeft();
        FPicture = QPixmap();
        if (AShown.isEmpty())
            return;
        FPicture = QPixmap(AShown.size() * ARatio);
        FPicture.setDevicePixelRatio(ARatio);
        FPicture.fill(Qt::transparent);
        QPainter painter(&FPicture);
        painter.setRenderHints(APainter->renderHints());
        painter.setWorldTransform(APainter->worldTransform() * QTransform::fromTranslate(-AShown.x(), -AShown.y()));
        drawSource(&painter);
    }

    QPixmap FPicture;
    QPoint FOffset;
    QPointer<QWidget> FWidget;
    QTransform FWorld;
    QSize FSize;
    qreal FRatio = 0;
    qreal FOpacity = 0;
    bool FValid = false;
    QPointer<QWidget> FPainted;
    QRegion FExposed;
    bool FAsked = false;
};

void Forget(std::vector<TControl *> &AList, const TControl *AControl)
{
    const auto it = std::find(AList.begin(), AList.end(), AControl);
    if (it != AList.end())
        AList.erase(it);
}

} // namespace

// Paints the control's AfterPaint above its children. Created once the control
// has children; before that AfterPaint runs right after Paint.
class TControl::TAfterPaintLayer : public QGraphicsItem
{
public:
    explicit TAfterPaintLayer(TControl *owner) : QGraphicsItem(owner), FOwnerControl(owner)
    {
        setAcceptedMouseButtons(Qt::NoButton);
        setZValue(1e9);
    }
    QRectF boundingRect() const override { return FOwnerControl->boundingRect(); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        TPaintingScope painting(FOwnerControl);
        TCanvas canvas(painter);
        FOwnerControl->AfterPaint(canvas);
    }
    void GeometryChanging() { prepareGeometryChange(); }

private:
    TControl *FOwnerControl;
};

// A run of neighbouring children in stacking order. Qt visits every child of
// an item on each repaint to test it against the repainted area; with a
// control's children split into runs it tests the runs and passes over every
// run that lies outside that area, children and all.
//
// A run covers at least the area of its children (Qt keeps that union and
// works it out again after a descendant's geometry changed) and the few
// pixels around it that Qt repaints with an item for antialiased edges. Qt
// clips the repaint a child asks for where it was painted last to its run's
// area, so the area only grows while things move; once nothing has moved for
// a while it shrinks back, announced to Qt, which repaints the old area.
namespace {
constexpr int ChildRunType = QGraphicsItem::UserType + 0x7C01;
} // namespace

bool IsControlChildRun(const QGraphicsItem *AItem)
{
    return AItem && AItem->type() == ChildRunType;
}

class TControl::TChildRun : public QGraphicsItem
{
public:
    enum { Type = ChildRunType };

    explicit TChildRun(TControl *AOwner) : QGraphicsItem(AOwner), FOwnerControl(AOwner)
    {
        setAcceptedMouseButtons(Qt::NoButton);
        setFlag(ItemContainsChildrenInShape);
    }
    int type() const override { return Type; }
    QRectF boundingRect() const override
    {
        const QRectF now = Needed();
        if (!now.isNull() && (FArea.isNull() || !FArea.contains(now))) {
            FArea |= now;
            if (FArea != now)
                FOwnerControl->ScheduleRunTrim();
        }
        return FArea;
    }
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}
    void Trim()
    {
        const QRectF now = Needed();
        if (now == FArea)
            return;
        prepareGeometryChange();
        FArea = now;
    }

    int Count = 0; // controls in the run

private:
    // The children's area with a margin of three view pixels (Qt repaints two
    // around each item) at the scale the run is shown at.
    QRectF Needed() const
    {
        const QRectF r = ChildrenArea();
        if (r.isNull())
            return r;
        const QTransform t = sceneTransform();
        const qreal scale = std::min(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
        const qreal m = 3 / std::clamp(scale, 0.01, 1.0);
        return r.adjusted(-m, -m, m, m);
    }

    // What Qt's childrenBoundingRect gives. Qt keeps that area until
    // something below moves, then walks the whole subtree again: for a run
    // that holds the page beside the editor's overlays, every component of
    // the page at each step of a drag. Below a child that has runs of its
    // own the area is put together from the areas Qt keeps for those runs.
    QRectF ChildrenArea() const
    {
        if (FOwnerControl->FRunHoldersBelow == 0)
            return childrenBoundingRect();
        // Qt widens every descendant's area by the effects of all its
        // ancestors; only the drag's picture effect widens nothing.
        for (const QGraphicsItem *a = this; a; a = a->parentItem())
            if (WidensArea(a))
                return childrenBoundingRect();
        QRectF r;
        bool exact = true;
        const QList<QGraphicsItem *> children = childItems();
        for (const QGraphicsItem *c : children) {
            const auto *control = dynamic_cast<const TControl *>(c);
            r |= c->mapRectToParent(SubtreeArea(c, control && control->RunHolders() > 0, exact));
            if (!exact)
                return childrenBoundingRect();
        }
        return r;
    }

    static bool WidensArea(const QGraphicsItem *AItem)
    {
        const QGraphicsEffect *e = AItem->graphicsEffect();
        return e && e->isEnabled() && !dynamic_cast<const TControlPictureEffect *>(e);
    }

    // The item's own area and its descendants' in its coordinates. A turned
    // item gives a little more than Qt's; an effect that widens what it
    // paints (a shadow, by an amount in view pixels) clears AExact, for Qt
    // to work it out.
    static QRectF SubtreeArea(const QGraphicsItem *AItem, bool AHoldsRuns, bool &AExact)
    {
        if (WidensArea(AItem)) {
            AExact = false;
            return QRectF();
        }
        if (!AHoldsRuns)
            return AItem->boundingRect() | AItem->childrenBoundingRect();
        QRectF r = AItem->boundingRect();
        const QList<QGraphicsItem *> children = AItem->childItems();
        for (const QGraphicsItem *c : children) {
            if (IsControlChildRun(c)) {
                // As Qt counts it: the run's own area (grown while its
                // children moved) and its children's.
                r |= c->mapRectToParent(c->boundingRect() | c->childrenBoundingRect());
                continue;
            }
            const auto *control = dynamic_cast<const TControl *>(c);
            r |= c->mapRectToParent(SubtreeArea(c, control && control->RunHolders() > 0, AExact));
            if (!AExact)
                return QRectF();
        }
        return r;
    }

    TControl *FOwnerControl;
    mutable QRectF FArea;
};

namespace {

// Children per run after a split (a run splits past twice as many), and the
// number of children from which a control keeps them in runs.
constexpr int RunSize = 32;
constexpr int RunsFrom = 2 * RunSize;
// How long nothing must have moved before the runs' areas shrink.
constexpr int RunTrimDelayMs = 400;

} // namespace

TControl::TControl(TControl *AOwner)
{
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
    if (AOwner)
        AOwner->AddOwned(this);
    const QSizeF def(50, 50);
    FWidth = static_cast<float>(def.width());
    FHeight = static_cast<float>(def.height());
    UpdateTransform();
}

TControl::~TControl()
{
    Destroying();
    // Tell whoever asked, while this control is still whole as a TControl.
    const auto notifies = FFreeNotifies;
    FFreeNotifies.clear();
    for (const QPointer<TControl> &p : notifies)
        if (p)
            p->Notification(this, TOperation::opRemove);
    // Children last to first, then owned controls that are still alive.
    while (!FControls.empty())
        delete FControls.back();
    while (!FOwned.empty())
        delete FOwned.back();
    if (!FRuns.empty())
        CountRunHoldersAbove(-1);
    for (TChildRun *run : FRuns)
        delete run;
    FRuns.clear();
    if (FTopLevelIn) {
        Forget(FTopLevelIn->FTopLevel, this);
        FTopLevelIn = nullptr;
    }
    if (FParent)
        FParent->RemoveControl(this);
    if (FOwner)
        FOwner->RemoveOwned(this);
}

void TControl::AddOwned(TControl *AChild)
{
    FOwned.push_back(AChild);
    AChild->FOwner = this;
}

void TControl::RemoveOwned(TControl *AChild)
{
    auto it = std::find(FOwned.begin(), FOwned.end(), AChild);
    if (it != FOwned.end())
        FOwned.erase(it);
    AChild->FOwner = nullptr;
}

void TControl::SetParentControl(TControl *AParent)
{
    if (AParent == FParent)
        return;
    if (AParent)
        AParent->InsertControl(AParent->ControlsCount(), this);
    else if (FParent)
        FParent->RemoveControl(this);
}

int TControl::IndexOfControl(const TControl *AChild) const
{
    // From the top: children are freed last to first, and the ones added or
    // moved last are looked for most.
    auto it = std::find(FControls.rbegin(), FControls.rend(), AChild);
    return it == FControls.rend() ? -1 : static_cast<int>(FControls.rend() - it) - 1;
}

void TControl::InsertControl(int AIndex, TControl *AChild)
{
    if (!AChild || AChild == this)
        return;
    if (AChild->FParent == this) {
        MoveControl(AChild, AIndex);
        return;
    }
    if (AChild->FParent)
        AChild->FParent->RemoveControl(AChild);
    AIndex = std::clamp(AIndex, 0, ControlsCount());
    FControls.insert(FControls.begin() + AIndex, AChild);
    AChild->FParent = this;
    if (const int holders = AChild->RunHolders())
        AChild->CountRunHoldersAbove(holders);
    AttachChildItem(AIndex);
    if (!FAfterPaintLayer)
        FAfterPaintLayer = new TAfterPaintLayer(this);
    ApplyChildOrder(AIndex);
    if (AChild->FAlign != TAlignLayout::None)
        Realign();
}

void TControl::RemoveControl(TControl *AChild)
{
    const int i = IndexOfControl(AChild);
    if (i < 0)
        return;
    FControls.erase(FControls.begin() + i);
    if (const int holders = AChild->RunHolders())
        AChild->CountRunHoldersAbove(-holders);
    AChild->FParent = nullptr;
    // A child being destroyed still sits in its run (Qt takes it out when its
    // item goes), so its run is left in place, empty, until this control goes
    // or FreeEmptyRuns runs.
    LeaveRun(AChild, false);
    if (!AChild->IsDestroying()) {
        // Keep it where it was on the scene only as long as someone re-parents it.
        TChildRun *run = RunOf(AChild);
        AChild->setParentItem(nullptr);
        if (AChild->scene())
            AChild->scene()->removeItem(AChild);
        if (run)
            FreeRunIfEmpty(run);
    }
    // The siblings above keep their z-values: still rising, so still in order.
    update();
}

void TControl::MoveControl(TControl *AChild, int ANewIndex)
{
    const int i = IndexOfControl(AChild);
    if (i < 0)
        return;
    ANewIndex = std::clamp(ANewIndex, 0, ControlsCount() - 1);
    if (i == ANewIndex)
        return;
    FControls.erase(FControls.begin() + i);
    FControls.insert(FControls.begin() + ANewIndex, AChild);
    if (!FRuns.empty()) {
        LeaveRun(AChild, true);
        AttachChildItem(ANewIndex);
    }
    ApplyChildOrder(ANewIndex);
}

void TControl::AttachChildItem(int AIndex)
{
    TControl *child = FControls[static_cast<size_t>(AIndex)];
    if (FRuns.empty()) {
        child->setParentItem(this);
        if (ControlsCount() >= RunsFrom)
            MakeRuns();
        return;
    }
    // At either end, past a full run, a new run starts: a page read in order
    // moves nobody into another run.
    const bool atEnd = AIndex == ControlsCount() - 1;
    if ((atEnd || AIndex == 0) && ControlsCount() > 1) {
        TChildRun *edge = RunOf(FControls[static_cast<size_t>(atEnd ? AIndex - 1 : 1)]);
        if (edge && edge->Count >= RunSize) {
            auto *run = new TChildRun(this);
            FRuns.insert(atEnd ? FRuns.end() : FRuns.begin(), run);
            child->setParentItem(run);
            run->Count = 1;
            NumberRuns();
            return;
        }
    }
    // Into the run of a neighbour in stacking order, so that every run keeps
    // holding neighbours only.
    TChildRun *run = nullptr;
    if (AIndex > 0)
        run = RunOf(FControls[static_cast<size_t>(AIndex - 1)]);
    else if (ControlsCount() > 1)
        run = RunOf(FControls[1]);
    if (!run)
        run = FRuns.front();
    child->setParentItem(run);
    ++run->Count;
    if (run->Count > 2 * RunSize)
        SplitRun(run, AIndex);
}

TControl::TChildRun *TControl::RunOf(const TControl *AChild) const
{
    QGraphicsItem *p = AChild->parentItem();
    return p && p->type() == TChildRun::Type && p->parentItem() == this ? static_cast<TChildRun *>(p) : nullptr;
}

void TControl::LeaveRun(TControl *AChild, bool AFreeEmpty)
{
    TChildRun *run = RunOf(AChild);
    if (!run)
        return;
    --run->Count;
    if (!AFreeEmpty || run->Count > 0)
        return;
    // Only called for a child about to be placed elsewhere; the run must
    // not take it along when it goes.
    AChild->setParentItem(this);
    FreeRunIfEmpty(run);
}

void TControl::FreeRunIfEmpty(TChildRun *ARun)
{
    if (ARun->Count > 0 || !ARun->childItems().isEmpty())
        return;
    FRuns.erase(std::find(FRuns.begin(), FRuns.end(), ARun));
    delete ARun;
    if (FRuns.empty())
        CountRunHoldersAbove(-1);
    NumberRuns();
}

void TControl::FreeEmptyRuns()
{
    const auto empty = [](TChildRun *ARun) { return ARun->Count <= 0 && ARun->childItems().isEmpty(); };
    const auto from = std::stable_partition(FRuns.begin(), FRuns.end(), [&](TChildRun *r) { return !empty(r); });
    if (from == FRuns.end())
        return;
    const std::vector<TChildRun *> gone(from, FRuns.end());
    FRuns.erase(from, FRuns.end());
    for (TChildRun *run : gone)
        delete run;
    if (FRuns.empty())
        CountRunHoldersAbove(-1);
    NumberRuns();
}

void TControl::CountRunHoldersAbove(int ADelta)
{
    for (TControl *p = FParent; p; p = p->FParent)
        p->FRunHoldersBelow += ADelta;
}

void TControl::MakeRuns()
{
    if (FRuns.empty() && !FControls.empty())
        CountRunHoldersAbove(1);
    for (size_t i = 0; i < FControls.size(); i += RunSize) {
        auto *run = new TChildRun(this);
        FRuns.push_back(run);
        for (size_t j = i; j < std::min(FControls.size(), i + RunSize); ++j) {
            FControls[j]->setParentItem(run);
            ++run->Count;
        }
    }
    NumberRuns();
}

void TControl::SplitRun(TChildRun *ARun, int AIndexInside)
{
    int first = AIndexInside;
    while (first > 0 && RunOf(FControls[static_cast<size_t>(first - 1)]) == ARun)
        --first;
    int end = AIndexInside + 1;
    while (end < ControlsCount() && RunOf(FControls[static_cast<size_t>(end)]) == ARun)
        ++end;
    const int middle = first + (end - first) / 2;
    auto *upper = new TChildRun(this);
    FRuns.insert(std::find(FRuns.begin(), FRuns.end(), ARun) + 1, upper);
    for (int j = middle; j < end; ++j) {
        FControls[static_cast<size_t>(j)]->setParentItem(upper);
        ++upper->Count;
        --ARun->Count;
    }
    NumberRuns();
}

void TControl::NumberRuns()
{
    // Runs stack as their children do; the children keep their own order inside.
    for (size_t i = 0; i < FRuns.size(); ++i)
        if (FRuns[i]->zValue() != static_cast<qreal>(i))
            FRuns[i]->setZValue(static_cast<qreal>(i));
}

void TControl::ScheduleRunTrim()
{
    if (IsDestroying())
        return;
    if (!FRunTrimTimer) {
        FRunTrimTimer = new QTimer(this);
        FRunTrimTimer->setSingleShot(true);
        connect(FRunTrimTimer, &QTimer::timeout, this, &TControl::TrimRuns);
    }
    FRunTrimTimer->start(RunTrimDelayMs);
}

void TControl::TrimRuns()
{
    for (TChildRun *run : FRuns)
        run->Trim();
}

void TControl::ApplyChildOrder(int AFrom)
{
    // The children's z-values rise with their index; gaps are allowed, so a
    // removal renumbers nobody. The child just placed (at AFrom) goes right above its
    // lower neighbour, and the ones above it move up only as far as they
    // must: a page read in order, or freed, renumbers none.
    const size_t n = FControls.size();
    size_t i = static_cast<size_t>(std::max(AFrom, 0));
    if (i < n) {
        qreal below = i > 0 ? FControls[i - 1]->zValue() : -1;
        for (bool placed = true; i < n; ++i, placed = false) {
            TControl *c = FControls[i];
            if (!placed && c->zValue() > below)
                break;
            below += 1;
            if (c->zValue() != below)
                c->setZValue(below);
        }
    }
    update();
}

void TControl::BringToFront()
{
    if (FParent)
        FParent->MoveControl(this, FParent->ControlsCount() - 1);
}

void TControl::SendToBack()
{
    if (FParent)
        FParent->MoveControl(this, 0);
}

void TControl::FreeNotification(TControl *AObject)
{
    if (!AObject || AObject == this)
        return;
    FComponentState |= TComponentStateFlag::csFreeNotification;
    const bool known = std::any_of(FFreeNotifies.begin(), FFreeNotifies.end(),
                                   [&](const QPointer<TControl> &p) { return p == AObject; });
    if (known)
        return;
    FFreeNotifies.emplace_back(AObject);
    // Mutual when the owners differ; the second call finds this one known.
    if (AObject->FOwner != FOwner)
        AObject->FreeNotification(this);
}

void TControl::RemoveFreeNotification(TControl *AObject)
{
    FFreeNotifies.erase(std::remove_if(FFreeNotifies.begin(), FFreeNotifies.end(),
                                       [&](const QPointer<TControl> &p) { return p == AObject || !p; }),
                        FFreeNotifies.end());
}

void TControl::SetComponentStateFlag(TComponentStateFlag AFlag, bool AOn)
{
    FComponentState.setFlag(AFlag, AOn);
}

void TControl::Release()
{
    if (FReleased)
        return;
    FReleased = true;
    deleteLater();
}

void TControl::SetPosition(const QPointF &APos)
{
    if (APos == pos())
        return;
    setPos(APos);
}

void TControl::SetWidth(float AValue)
{
    SetSize(AValue, FHeight);
}

void TControl::SetHeight(float AValue)
{
    SetSize(FWidth, AValue);
}

void TControl::SetSize(float AWidth, float AHeight)
{
    AWidth = std::max(0.0f, AWidth);
    AHeight = std::max(0.0f, AHeight);
    if (AWidth == FWidth && AHeight == FHeight)
        return;
    prepareGeometryChange();
    if (FAfterPaintLayer)
        static_cast<TAfterPaintLayer *>(FAfterPaintLayer)->GeometryChanging();
    FWidth = AWidth;
    FHeight = AHeight;
    UpdateTransform();
    Realign();
    Resize();
    if (FParent && FAlign != TAlignLayout::None && !FParent->FRealigning)
        FParent->Realign();
}

void TControl::SetAlign(TAlignLayout AValue)
{
    if (FAlign == AValue)
        return;
    FAlign = AValue;
    if (FParent)
        FParent->Realign();
}

void TControl::SetMargins(const QMarginsF &AValue)
{
    FMargins = AValue;
    if (FParent && FAlign != TAlignLayout::None)
        FParent->Realign();
}

void TControl::SetPadding(const QMarginsF &AValue)
{
    FPadding = AValue;
    Realign();
}

void TControl::Realign()
{
    if (FUpdating > 0 || FRealigning)
        return;
    FRealigning = true;
    try {
        DoRealign();
    } catch (...) {
        FRealigning = false;
        throw;
    }
    FRealigning = false;
}

void TControl::DoRealign()
{
    QRectF r = LocalRect().marginsRemoved(FPadding);
    auto place = [](TControl *c, const QRectF &box) {
        c->SetPosition(box.topLeft());
        c->SetSize(static_cast<float>(std::max<qreal>(0, box.width())),
                   static_cast<float>(std::max<qreal>(0, box.height())));
    };
    for (TControl *c : FControls) {
        const QMarginsF m = c->FMargins;
        switch (c->FAlign) {
        case TAlignLayout::Top: {
            const qreal h = c->FHeight;
            place(c, QRectF(r.left() + m.left(), r.top() + m.top(), r.width() - m.left() - m.right(), h));
            r.setTop(r.top() + h + m.top() + m.bottom());
            break;
        }
        case TAlignLayout::Bottom: {
            const qreal h = c->FHeight;
            place(c, QRectF(r.left() + m.left(), r.bottom() - m.bottom() - h,
                            r.width() - m.left() - m.right(), h));
            r.setBottom(r.bottom() - h - m.top() - m.bottom());
            break;
        }
        case TAlignLayout::Left: {
            const qreal w = c->FWidth;
            place(c, QRectF(r.left() + m.left(), r.top() + m.top(), w, r.height() - m.top() - m.bottom()));
            r.setLeft(r.left() + w + m.left() + m.right());
            break;
        }
        case TAlignLayout::Right: {
            const qreal w = c->FWidth;
            place(c, QRectF(r.right() - m.right() - w, r.top() + m.top(), w,
                            r.height() - m.top() - m.bottom()));
            r.setRight(r.right() - w - m.left() - m.right());
            break;
        }
        default:
            break;
        }
    }
    for (TControl *c : FControls) {
        const QMarginsF m = c->FMargins;
        switch (c->FAlign) {
        case TAlignLayout::Client:
            place(c, r.marginsRemoved(m));
            break;
        case TAlignLayout::Contents:
            place(c, LocalRect().marginsRemoved(m));
            break;
        case TAlignLayout::Center:
            c->SetPosition(QPointF(r.left() + (r.width() - c->FWidth) / 2, r.top() + (r.height() - c->FHeight) / 2));
            break;
        case TAlignLayout::VertCenter:
            place(c, QRectF(r.left() + m.left(), r.top() + (r.height() - c->FHeight) / 2,
                            r.width() - m.left() - m.right(), c->FHeight));
            break;
        case TAlignLayout::HorzCenter:
            place(c, QRectF(r.left() + (r.width() - c->FWidth) / 2, r.top() + m.top(), c->FWidth,
                            r.height() - m.top() - m.bottom()));
            break;
        default:
            break;
        }
    }
}

void TControl::UpdateTransform()
{
    // Scale about the origin, then rotate about the (scaled) rotation centre;
    // the position stays the top-left corner of the unrotated control.
    const qreal cx = FRotationCenter.x() * FWidth * FScale.x();
    const qreal cy = FRotationCenter.y() * FHeight * FScale.y();
    QTransform rot;
    rot.rotate(FRotationAngle);
    const QTransform m = QTransform::fromScale(FScale.x(), FScale.y()) * QTransform::fromTranslate(-cx, -cy) *
                         rot * QTransform::fromTranslate(cx, cy);
    // Qt keeps a transform record per item from the first setTransform on,
    // even an identity one; most controls are never scaled or turned.
    if (m.isIdentity() && transform().isIdentity())
        return;
    setTransform(m);
}

void TControl::SetRotationAngle(float AValue)
{
    if (FRotationAngle == AValue)
        return;
    FRotationAngle = AValue;
    UpdateTransform();
}

void TControl::SetRotationCenter(const QPointF &AValue)
{
    if (FRotationCenter == AValue)
        return;
    FRotationCenter = AValue;
    UpdateTransform();
}

void TControl::SetScale(const QPointF &AValue)
{
    if (FScale == AValue)
        return;
    FScale = AValue;
    UpdateTransform();
}

void TControl::SetOpacity(float AValue)
{
    setOpacity(std::clamp(AValue, 0.0f, 1.0f));
}

void TControl::SetVisible(bool AValue)
{
    FVisible = AValue;
    setVisible(AValue);
}

void TControl::SetHitTest(bool AValue)
{
    FHitTest = AValue;
}

bool TControl::PointInObjectLocal(float X, float Y) const
{
    return X >= 0 && Y >= 0 && X <= FWidth && Y <= FHeight;
}

TControl *TControl::ObjectAtPoint(const QPointF &AAbsolute)
{
    if (!FVisible || IsDestroying())
        return nullptr;
    const QPointF local = AbsoluteToLocal(AAbsolute);
    const bool inside = PointInObjectLocal(static_cast<float>(local.x()), static_cast<float>(local.y()));
    if (!FClipChildren || inside) {
        for (auto it = FControls.rbegin(); it != FControls.rend(); ++it)
            if (TControl *hit = (*it)->ObjectAtPoint(AAbsolute))
                return hit;
    }
    return FHitTest && inside ? this : nullptr;
}

void TControl::SetClipChildren(bool AValue)
{
    FClipChildren = AValue;
    setFlag(QGraphicsItem::ItemClipsChildrenToShape, AValue);
}

void TControl::SetCanFocus(bool AValue)
{
    FCanFocus = AValue;
    setFlag(QGraphicsItem::ItemIsFocusable, AValue);
}

void TControl::SetFocus()
{
    if (FCanFocus)
        setFocus(Qt::OtherFocusReason);
}

QRectF TControl::AbsoluteRect() const
{
    return QRectF(LocalToAbsolute(QPointF(0, 0)), LocalToAbsolute(QPointF(FWidth, FHeight))).normalized();
}

void TControl::BeginUpdate()
{
    ++FUpdating;
    for (TControl *c : FControls)
        c->BeginUpdate();
}

void TControl::EndUpdate()
{
    if (FUpdating == 0)
        return;
    for (TControl *c : FControls)
        c->EndUpdate();
    if (--FUpdating == 0) {
        Realign();
        Repaint();
    }
}

void TControl::Repaint()
{
    if (GPaintingControl == this)
        return;
    update();
    if (FAfterPaintLayer)
        FAfterPaintLayer->update();
}

void TControl::SetDrawnFromPicture(bool AValue)
{
    if (AValue == IsDrawnFromPicture())
        return;
    if (AValue) {
        // An effect of its own (a shadow) stays; the control is drawn as always.
        if (!graphicsEffect()) {
            auto *effect = new TControlPictureEffect();
            if (QGraphicsScene *shownIn = scene())
                for (QGraphicsView *view : shownIn->views())
                    effect->Watch(view->viewport());
            setGraphicsEffect(effect);
        }
    } else {
        setGraphicsEffect(nullptr);
    }
}

bool TControl::IsDrawnFromPicture() const
{
    return dynamic_cast<TControlPictureEffect *>(graphicsEffect()) != nullptr;
}

int TControl::PicturesTaken() const
{
    auto *effect = dynamic_cast<TControlPictureEffect *>(graphicsEffect());
    return effect ? effect->Taken : 0;
}

QRectF TControl::boundingRect() const
{
    return LocalRect();
}

QVariant TControl::itemChange(GraphicsItemChange AChange, const QVariant &AValue)
{
    if (AChange == ItemSceneHasChanged || AChange == ItemParentHasChanged)
        UpdateTopLevelEntry();
    return QGraphicsObject::itemChange(AChange, AValue);
}

void TControl::UpdateTopLevelEntry()
{
    TControlScene *in = parentItem() ? nullptr : dynamic_cast<TControlScene *>(scene());
    if (in == FTopLevelIn)
        return;
    if (FTopLevelIn)
        Forget(FTopLevelIn->FTopLevel, this);
    FTopLevelIn = in;
    if (in)
        in->FTopLevel.push_back(this);
}

QPainterPath TControl::shape() const
{
    QPainterPath p;
    p.addRect(LocalRect());
    return p;
}

void TControl::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    TPaintingScope painting(this);
    TCanvas canvas(painter);
    Paint(canvas);
    if (!FAfterPaintLayer)
        AfterPaint(canvas);
}

// --- TControlScene

TShiftState TControlScene::ShiftStateOf(Qt::KeyboardModifiers AModifiers, Qt::MouseButtons AButtons)
{
    TShiftState s;
    s.setFlag(TShiftStateFlag::ssShift, AModifiers & Qt::ShiftModifier);
    s.setFlag(TShiftStateFlag::ssAlt, AModifiers & Qt::AltModifier);
    s.setFlag(TShiftStateFlag::ssCtrl, AModifiers & Qt::ControlModifier);
    s.setFlag(TShiftStateFlag::ssLeft, AButtons & Qt::LeftButton);
    s.setFlag(TShiftStateFlag::ssRight, AButtons & Qt::RightButton);
    s.setFlag(TShiftStateFlag::ssMiddle, AButtons & Qt::MiddleButton);
    return s;
}

namespace {

TMouseButton ToMouseButton(Qt::MouseButton b)
{
    switch (b) {
    case Qt::RightButton: return TMouseButton::mbRight;
    case Qt::MiddleButton: return TMouseButton::mbMiddle;
    default: return TMouseButton::mbLeft;
    }
}

} // namespace

TControlScene::~TControlScene()
{
    // Qt frees the items after this class is gone.
    for (TControl *c : FTopLevel)
        c->FTopLevelIn = nullptr;
    FTopLevel.clear();
}

TControl *TControlScene::ControlAtPoint(const QPointF &AAbsolute) const
{
    // Top-most first: higher z, then the later of equal z.
    std::vector<TControl *> order(FTopLevel.rbegin(), FTopLevel.rend());
    std::stable_sort(order.begin(), order.end(),
                     [](const TControl *A, const TControl *B) { return A->zValue() > B->zValue(); });
    for (TControl *c : order)
        if (TControl *hit = c->ObjectAtPoint(AAbsolute))
            return hit;
    return nullptr;
}

void TControlScene::UpdateHover(TControl *ATarget)
{
    if (FHovered == ATarget)
        return;
    QPointer<TControl> old = FHovered;
    FHovered = ATarget;
    if (old)
        old->DoMouseLeave();
    if (FHovered && FHovered == ATarget)
        FHovered->DoMouseEnter();
}

void TControlScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    QPointer<TControl> target = FCaptured ? FCaptured.data() : ControlAtPoint(event->scenePos());
    if (!target) {
        QGraphicsScene::mousePressEvent(event);
        return;
    }
    event->accept();
    if (!FCaptured)
        UpdateHover(target);
    if (!target)
        return;
    FCaptured = target;
    const QPointF p = target->AbsoluteToLocal(event->scenePos());
    target->MouseDown(ToMouseButton(event->button()), ShiftStateOf(event->modifiers(), event->buttons()),
                      static_cast<float>(p.x()), static_cast<float>(p.y()));
}

void TControlScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    QPointer<TControl> target = FCaptured ? FCaptured.data() : ControlAtPoint(event->scenePos());
    if (!target) {
        QGraphicsScene::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
    FCaptured = target;
    const QPointF p = target->AbsoluteToLocal(event->scenePos());
    target->MouseDown(ToMouseButton(event->button()),
                      ShiftStateOf(event->modifiers(), event->buttons()) | TShiftStateFlag::ssDouble,
                      static_cast<float>(p.x()), static_cast<float>(p.y()));
    if (target)
        target->DblClick();
}

void TControlScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    const TShiftState shift = ShiftStateOf(event->modifiers(), event->buttons());
    if (FCaptured) {
        event->accept();
        const QPointF p = FCaptured->AbsoluteToLocal(event->scenePos());
        FCaptured->MouseMove(shift, static_cast<float>(p.x()), static_cast<float>(p.y()));
        return;
    }
    QPointer<TControl> target = ControlAtPoint(event->scenePos());
    UpdateHover(target);
    if (!target) {
        QGraphicsScene::mouseMoveEvent(event);
        return;
    }
    event->accept();
    const QPointF p = target->AbsoluteToLocal(event->scenePos());
    target->MouseMove(shift, static_cast<float>(p.x()), static_cast<float>(p.y()));
}

void TControlScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    QPointer<TControl> target = FCaptured;
    if (!target) {
        QGraphicsScene::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    const QPointF p = target->AbsoluteToLocal(event->scenePos());
    const float x = static_cast<float>(p.x()), y = static_cast<float>(p.y());
    if (event->buttons() == Qt::NoButton)
        FCaptured = nullptr;
    target->MouseUp(ToMouseButton(event->button()), ShiftStateOf(event->modifiers(), event->buttons()), x, y);
    if (target && event->button() == Qt::LeftButton && target->PointInObjectLocal(x, y))
        target->Click();
    if (!FCaptured)
        UpdateHover(ControlAtPoint(event->scenePos()));
}

void TControlScene::wheelEvent(QGraphicsSceneWheelEvent *event)
{
    QPointer<TControl> target = ControlAtPoint(event->scenePos());
    if (!target) {
        QGraphicsScene::wheelEvent(event);
        return;
    }
    TShiftState shift = ShiftStateOf(event->modifiers(), event->buttons());
    if (event->orientation() == Qt::Horizontal)
        shift |= TShiftStateFlag::ssHorizontal;
    bool handled = false;
    for (QPointer<TControl> c = target; c && !handled; c = c ? c->ParentControl() : nullptr)
        c->MouseWheel(shift, event->delta(), handled);
    event->setAccepted(handled);
}

bool TControlScene::event(QEvent *event)
{
    if ((event->type() == QEvent::Leave || event->type() == QEvent::GraphicsSceneLeave) && !FCaptured)
        UpdateHover(nullptr);
    return QGraphicsScene::event(event);
}
