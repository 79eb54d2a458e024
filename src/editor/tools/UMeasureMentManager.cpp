/*
 * Turns the window's mouse and key events into distance marks on an overlay above the page.
 * MouseMove picks the measurement: a busy selection frame leads to MeasureMovingSelection, Ctrl
 * without Alt to MeasureHoveredCom. Both find a rectangle S and its neighbours in the active
 * group's coordinates, and ShowMeasurement turns these into overlay records for the layer. Clear
 * drops the marks; ForgetPageWorker also undoes what SetPageWorker and InsertControlButton set up.
 * Set the worker before inserting the button, because a change of worker deletes the button.
 */
#include "editor/tools/UMeasureMentManager.h"

#include "components/core/UBrimComBase.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimGroupExts.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimSelectFrame.h"
#include "editor/tools/UEditorToolRes.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxlib/USysUtils.h"
#include "libs/vxlib/kit/UBrimHints.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "resources/UAppRes.h"
#include "talvik/TalvikLogger.h"

#include <QBoxLayout>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

QGraphicsView *MeasureViewOf(TBrimPageWorker *AWorker)
{
    QGraphicsScene *scene = AWorker ? AWorker->scene() : nullptr;
    // A scene can exist without a view, and first() on an empty list is not allowed, so that case
    // gives nullptr just as a null worker does.
    return scene && !scene->views().isEmpty() ? scene->views().first() : nullptr;
}

void MeasureLogError(const char *AWhere, const std::exception &e)
{
    TLogger::GetInstance()->Error(QStringLiteral("TMeasureMentManager.") + QLatin1String(AWhere) + QStringLiteral(": ")
                                  + QString::fromUtf8(e.what()));
}

} // namespace

TMeasureMentManager::TMeasureMentManager(QObject *AOwner) : QObject(AOwner)
{
    // The option is read once here; later changes arrive through ApplySwitch, which writes the
    // option back.
    FOpenMeasureMent = GetAppOption()->IsOpenMeasureMent;
}

TMeasureMentManager::~TMeasureMentManager()
{
    ForgetPageWorker();
}

TMeasureMentManager *TMeasureMentManager::I()
{
    // The main window owns the manager and deletes it, so a plain static pointer would dangle. The
    // QPointer turns null instead, and the next call makes a new manager. One made before the main
    // window existed has no parent and is adopted on a later call.
    static QPointer<TMeasureMentManager> instance;
    if (!instance)
        instance = new TMeasureMentManager(GetMainForm());
    else if (!instance->parent() && GetMainForm())
        instance->setParent(GetMainForm());
    return instance;
}

// ---------------------------------------------------------------- page worker

void TMeasureMentManager::SetPageWorker(TBrimPageWorker *AValue)
{
    if (AValue == FPageWorker)
        return;
    // The old worker must be let go while FPageWorker still points to it, or its scroll listener
    // could not be removed.
    ForgetPageWorker();
    if (!AValue)
        return;
    FPageWorker = AValue;
    // FWorkerGone is kept so that this one connection can be cut when another worker takes over.
    FWorkerGone = connect(AValue, &QObject::destroyed, this, [this] { ForgetPageWorker(); });
    if (IBrimPageWorkScrollArea *area = AValue->ScrollArea())
        FContainer = area->ScrollAreaControl()->ParentControl();
    FLayer = new TMeasureMentLayer(FContainer.data());
    FLayer->SetParent(FContainer.data());
    // The same listener object is kept in a field because RemoveEventListener needs it again in
    // ForgetPageWorker.
    FScrollListener = MakeWorkerEventProc([this] { Clear(); });
    AValue->AddEventListener(QStringLiteral("onScroll"), FScrollListener);
    AValue->SetIsMeasuring(FOpenMeasureMent);
}

void TMeasureMentManager::ForgetPageWorker()
{
    // Without this, the later destruction of a worker already replaced would wipe the state that
    // belongs to its successor.
    if (FWorkerGone)
        disconnect(FWorkerGone);
    FWorkerGone = {};
    // A worker being freed has already cleared the pointer.
    if (FPageWorker && FScrollListener)
        FPageWorker->RemoveEventListener(QStringLiteral("onScroll"), FScrollListener);
    FScrollListener.reset();
    FPageWorker = nullptr;
    ForgetDragSiblings();
    FMeasureRecs.clear();
    FExtensionCordRecs.clear();
    FEqualSpacingRecs.clear();
    FMeasureBoundsRecs.clear();
    FComBounds.clear();
    FDownPoint = QPointF(0, 0);
    FCtrlKey = false;
    FAltKey = false;
    FIsMeasuring = false;
    // The container may have deleted the layer as its child already; the QPointer is then null and
    // the delete does nothing.
    delete FLayer.data();
    FLayer = nullptr;
    if (FMeasureSwitchBtn) {
        // The button sits in a holder of its own that keeps its margins.
        QWidget *holder = FMeasureSwitchBtn->parentWidget();
        // Deleting the holder takes the button with it as its child, so just one of the two is
        // deleted here.
        if (holder && holder->property("measureSwitchHolder").toBool())
            delete holder;
        else
            delete FMeasureSwitchBtn.data();
    }
    FMeasureSwitchBtn = nullptr;
    FContainer = nullptr;
    // Makes the next MouseMove read the view size again, since it belonged to the old container.
    FIsInit = false;
}

// ---------------------------------------------------------------- switch

void TMeasureMentManager::InsertControlButton(QWidget *AContainer)
{
    // One button at a time: further calls do nothing until ForgetPageWorker has removed the
    // present one.
    if (!AContainer || FMeasureSwitchBtn)
        return;
    InitEditorToolPictures();
    auto *holder = new QWidget(AContainer);
    holder->setObjectName(QStringLiteral("Lay_MeasureSwitch"));
    holder->setProperty("measureSwitchHolder", true);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(4, 2, 4, 1);
    row->setSpacing(0);
    auto *btn = new TVXSpeedButton(holder);
    btn->setObjectName(QStringLiteral("Btn_MeasureSwitch"));
    btn->setFixedWidth(24);
    btn->SetCanChecked(true);
    if (const QImage *pic = GetResourceManager().GetPicRes(QStringLiteral("measurement_component")))
        btn->SetBitmap(*pic);
    // Set before OnCheckChanged is assigned, so showing the stored state does not run ApplySwitch.
    btn->SetIsChecked(FOpenMeasureMent);
    row->addWidget(btn);
    FMeasureSwitchBtn = btn;
    // The far right of the container.
    if (auto *box = qobject_cast<QBoxLayout *>(AContainer->layout())) {
        box->addWidget(holder);
    } else {
        // Without a box layout the holder is placed by hand, 32 wide for the 24 of the button plus
        // margins of 4 on both sides. In a container 800 wide it starts at x = 768. The height is
        // kept at 1 or more for a container that has no size yet.
        const int h = std::max(1, AContainer->height());
        holder->setGeometry(AContainer->width() - 32, 0, 32, h);
    }
    holder->show();
    holder->raise();
    btn->OnCheckChanged = [this](QObject *) {
        if (FMeasureSwitchBtn)
            ApplySwitch(FMeasureSwitchBtn->IsChecked());
    };
    UpdateSwitchHint();
}

TVXSpeedButton *TMeasureMentManager::MeasureSwitchBtn() const
{
    return FMeasureSwitchBtn.data();
}

// What a click on the button runs. OpenMeasureFeature comes first because UpdateSwitchHint reads
// the FOpenMeasureMent it sets. Calling OpenMeasureFeature alone leaves the worker, the option,
// the button and its hint as they were.
void TMeasureMentManager::ApplySwitch(bool AValue)
{
    OpenMeasureFeature(AValue);
    if (FPageWorker)
        FPageWorker->SetIsMeasuring(AValue);
    GetAppOption()->IsOpenMeasureMent = AValue;
    UpdateSwitchHint();
}

void TMeasureMentManager::UpdateSwitchHint()
{
    // The hint names what a click would do, not the present state: the close text while the tool
    // is on.
    if (FMeasureSwitchBtn)
        HintManager()->SetHint(FMeasureSwitchBtn, MessageStrs[FOpenMeasureMent ? msgMeasureMentClose : msgMeasureMentOpen]);
}

void TMeasureMentManager::OpenMeasureFeature(bool AValue)
{
    FOpenMeasureMent = AValue;
    if (!AValue)
        Clear();
}

// ---------------------------------------------------------------- input

void TMeasureMentManager::MouseDown(const QPointF &AbsolutePoint)
{
    // Errors from measuring are logged and stop here, so a failed mark does not break the main
    // window's event handling. The other input methods do the same.
    try {
        FDownPoint = AbsolutePoint;
        // Components may have moved since the last drag, so the first step of a new one has to
        // read the siblings afresh.
        ForgetDragSiblings();
        if (FPageWorker)
            RefreshViewSize();
    } catch (const std::exception &e) {
        MeasureLogError("MouseDown", e);
    }
}

void TMeasureMentManager::MouseUp()
{
    try {
        FDownPoint = QPointF(0, 0);
        ForgetDragSiblings();
        TBrimGroup *group = FPageWorker ? FPageWorker->ActiveGroup() : nullptr;
        if (group && !group->SelItems().isEmpty())
            Clear();
    } catch (const std::exception &e) {
        MeasureLogError("MouseUp", e);
    }
}

// Acts on the release of Ctrl itself and on that of another key while Ctrl is still down. The next
// MouseMove reads the modifiers again, so a Ctrl that is still held resumes the measurement.
void TMeasureMentManager::KeyUp(int Key, QChar KeyChar, Qt::KeyboardModifiers Shift)
{
    Q_UNUSED(KeyChar)
    if (Key != Qt::Key_Control && !(Shift & Qt::ControlModifier))
        return;
    try {
        FCtrlKey = false;
        FIsMeasuring = false;
        // Marks shown while the frame is busy belong to the drag and must outlive the release of
        // Ctrl.
        if (!IsSelFrameBusy())
            Clear();
    } catch (const std::exception &e) {
        MeasureLogError("KeyUp", e);
    }
}

void TMeasureMentManager::Cancel()
{
    Clear();
}

void TMeasureMentManager::MouseMove(Qt::KeyboardModifiers Shift, const QPointF &AbsolutePoint)
{
    if (!FOpenMeasureMent)
        return;
    try {
        TBrimPageWorker *worker = FPageWorker;
        TBrimGroup *group = worker ? worker->ActiveGroup() : nullptr;
        if (!group || worker->IsPreview()) {
            Clear();
            return;
        }
        // Taken from the event rather than from key presses, so the flags are right even if a
        // press was not seen. ShowMeasurement reads FCtrlKey later.
        FAltKey = Shift.testFlag(Qt::AltModifier);
        FCtrlKey = Shift.testFlag(Qt::ControlModifier);
        if (FAltKey && FCtrlKey) {
            Clear();
            return;
        }
        // Covers a pointer that moves before the first press, which is the other place where the
        // size is read.
        if (!FIsInit)
            RefreshViewSize();
        const QList<TBrimComponent *> &sel = group->SelItems();
        if (!sel.isEmpty()) {
            // Looks at the first selected component alone; if it is of this kind, neither
            // measurement runs.
            if (dynamic_cast<TBrimInvisualInteractiveCom *>(sel.first())) {
                Clear();
                return;
            }
            if (IsSelFrameBusy()) {
                // Ignores a jitter of one pixel. With FDownPoint at (100, 100), a pointer at (101,
                // 101) measures nothing, while (102, 100) does.
                if (std::fabs(AbsolutePoint.x() - FDownPoint.x()) > 1 || std::fabs(AbsolutePoint.y() - FDownPoint.y()) > 1)
                    MeasureMovingSelection();
                // Returns below the threshold too, so that Ctrl held in a drag does not start the
                // hover measurement.
                return;
            }
        }
        if (FCtrlKey) {
            MeasureHoveredCom(AbsolutePoint);
            return;
        }
        // Without Ctrl no Ctrl measurement is under way, also when its key
        // release went to another window.
        FIsMeasuring = false;
        Clear();
    } catch (const std::exception &e) {
        MeasureLogError("MouseMove", e);
        // The failure may have left the records half filled, so nothing stays on show.
        Clear();
    }
}

// ---------------------------------------------------------------- measuring

void TMeasureMentManager::Clear()
{
    // Leaves FDragSiblings and FIsMeasuring alone: a scroll in mid-drag ends up here, and the next
    // step can still use the siblings; a hover that finds no target is still a Ctrl measurement
    // under way.
    FMeasureRecs.clear();
    FComBounds.clear();
    FExtensionCordRecs.clear();
    FEqualSpacingRecs.clear();
    FMeasureBoundsRecs.clear();
    FDownPoint = QPointF(0, 0);
    if (FLayer)
        FLayer->HideAll();
}

void TMeasureMentManager::RefreshViewSize()
{
    // Returning early leaves FIsInit false, so MouseMove tries again.
    if (!FPageWorker || !FContainer)
        return;
    QSizeF size = FContainer->Size();
    if (IBrimPageWorkScrollArea *area = FPageWorker->ScrollArea()) {
        // A horizontal bar costs height and a vertical one width: 800 x 600 with both becomes 784
        // x 584.
        if (area->HasHoriScroll())
            size.rheight() -= 16;
        if (area->HasVertScroll())
            size.rwidth() -= 16;
    }
    if (FLayer)
        FLayer->SetViewSize(size);
    FIsInit = true;
}

bool TMeasureMentManager::IsSelFrameBusy() const
{
    TBrimSelectFrame *frame = FPageWorker ? FPageWorker->SelectFrame() : nullptr;
    return frame && (frame->Moving() || frame->Sizing() || frame->Cloning());
}

QPointF TMeasureMentManager::WindowToScene(const QPointF &APoint) const
{
    QGraphicsView *view = MeasureViewOf(FPageWorker);
    if (!view)
        return APoint;
    // The point is relative to the top-level window, so it goes through global coordinates to the
    // viewport, and the inverted viewport transform then removes scroll and zoom.
    const QPointF global = view->window()->mapToGlobal(APoint);
    const QPointF inPort = view->viewport()->mapFromGlobal(global);
    return view->viewportTransform().inverted().map(inPort);
}

QRectF TMeasureMentManager::GroupRectToOverlay(TBrimGroup *AGroup, const QRectF &ARect) const
{
    const float zoom = FPageWorker ? FPageWorker->ScaleValue() : 1.0f;
    // Just the corner goes through the coordinate conversions; the size is scaled by the zoom, so
    // 100 x 40 at zoom 1.5 becomes 150 x 60.
    QPointF tl = AGroup->LocalToAbsolute(ARect.topLeft());
    if (FContainer)
        tl = FContainer->AbsoluteToLocal(tl);
    return QRectF(tl, QSizeF(ARect.width() * zoom, ARect.height() * zoom));
}

void TMeasureMentManager::MeasureMovingSelection()
{
    TBrimGroup *group = FPageWorker->ActiveGroup();
    TBrimSelectFrame *frame = FPageWorker->SelectFrame();
    if (!group || !frame)
        return;
    // Both corners of the frame are mapped, so that S ends up in the same group coordinates as the
    // siblings whatever the zoom.
    const QPointF tl = group->AbsoluteToLocal(frame->LocalToAbsolute(QPointF(0, 0)));
    const QPointF br = group->AbsoluteToLocal(frame->LocalToAbsolute(QPointF(frame->Width(), frame->Height())));
    const QRectF S = QRectF(tl, br).normalized();
    // Reading the siblings at each step would be wasteful. They are read again when the group or
    // its number of items changes; the count of -1 left by ForgetDragSiblings matches no list and
    // forces the first read.
    if (FDragGroup != group || FDragCount != group->Items().size()) {
        FDragSiblings = MeasureSiblingsOf(group);
        FDragGroup = group;
        FDragCount = group->Items().size();
    }
    TMeasureBounds bounds;
    if (frame->Cloning()) {
        const QRectF sel = group->GetSelComsRect();
        CalcMeasureBounds(FDragSiblings, S, &bounds, &sel);
    } else {
        CalcMeasureBounds(FDragSiblings, S, &bounds, nullptr);
    }
    FComBounds = bounds.ComRelativeBounds();
    // The spacings are in group coordinates, so they need the group's origin as the overlay sees
    // it.
    QPointF origin = group->LocalToAbsolute(QPointF(0, 0));
    if (FContainer)
        origin = FContainer->AbsoluteToLocal(origin);
    const float zoom = FPageWorker->ScaleValue();
    TEqualSpacingRecs spacing;
    for (const TEqualSpacingRec &r : bounds.EqualSpacingRecs())
        spacing << r.MovedToOverlay(zoom, origin);
    ShowMeasurement(S, &spacing);
}

void TMeasureMentManager::ForgetDragSiblings()
{
    FDragSiblings.clear();
    FDragSiblings.squeeze();
    // FDragGroup is a plain pointer that is compared but not followed; resetting it keeps an old
    // address from matching a new group.
    FDragGroup = nullptr;
    FDragCount = -1;
}

void TMeasureMentManager::MeasureHoveredCom(const QPointF &AWindowPoint)
{
    FIsMeasuring = true;
    FComBounds.clear();
    TBrimGroup *group = FPageWorker->ActiveGroup();
    const QList<TBrimComponent *> &items = group->Items();
    const QList<TBrimComponent *> &sel = group->SelItems();
    // Also true for a group without items, so an empty page is cleared here as well.
    if (std::all_of(items.begin(), items.end(), [](TBrimComponent *c) { return c && c->IsSelected(); })) {
        Clear();
        return;
    }
    const QPointF P = group->AbsoluteToLocal(WindowToScene(AWindowPoint));
    QRectF S;
    // With nothing selected this lowest value lets a component anywhere on the page pass the
    // ZOrder test below.
    int z = INT_MIN;
    if (sel.isEmpty()) {
        // Nothing selected on the page itself: the distances to its edges.
        if (group != FPageWorker->RootGroup()) {
            Clear();
            return;
        }
        S = QRectF(QPointF(0, 0), group->Size());
    } else {
        z = sel.last()->ZOrder();
        S = group->GetSelComsRect();
    }
    TBrimComponent *target = nullptr;
    // Runs from the last item to the first, so where several lie under the pointer the later one
    // wins.
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        TBrimComponent *c = items[i];
        if (!c || c->Locked() || c->IsSelected())
            continue;
        // Grown by 1 on all sides, so thin components are easier to hit: one from x = 10 to 50 is
        // also found at x = 9.
        if (!c->BoundsRect().adjusted(-1, -1, 1, 1).contains(P))
            continue;
        // Ends the search without a target instead of looking at what lies beneath, so the marks
        // are cleared.
        if (dynamic_cast<TBrimInvisualInteractiveCom *>(c))
            break;
        // Under the selection only a component above it counts.
        if (!S.contains(P) || c->ZOrder() >= z) {
            // With the last selected component at ZOrder 5 and the pointer inside S, one at 3 was
            // passed over and one at 7 is taken; outside S either would do.
            target = c;
            break;
        }
    }
    if (!target) {
        Clear();
        return;
    }
    FComBounds = {target->BoundsRect()};
    ShowMeasurement(S, nullptr);
}

// Values are computed from S and B in group coordinates, so the numbers do not depend on the zoom;
// SC and BC are the same rectangles in overlay coordinates and give the positions.
void TMeasureMentManager::ShowMeasurement(const QRectF &S, const TEqualSpacingRecs *ASpacing)
{
    FMeasureRecs.clear();
    FExtensionCordRecs.clear();
    FMeasureBoundsRecs.clear();
    TBrimGroup *group = FPageWorker->ActiveGroup();
    const QRectF SC = GroupRectToOverlay(group, S);
    // These extents start at the selection's own edges and are widened by neighbours beyond them;
    // what sticks out becomes an extension line.
    double leftTop = SC.top(), leftBottom = SC.bottom();
    double rightTop = SC.top(), rightBottom = SC.bottom();
    double aboveLeft = SC.left(), aboveRight = SC.right();
    double belowLeft = SC.left(), belowRight = SC.right();
    const auto line = [this](const QPointF &A, const QPointF &B, double AValue) {
        FMeasureRecs << TMeasureMentRec::Create(A, B, static_cast<float>(AValue));
    };
    for (const QRectF &B : FComBounds) {
        const QRectF BC = GroupRectToOverlay(group, B);
        const double cx = BC.center().x(), cy = BC.center().y();
        // Overlapping rectangles are compared edge to edge, separate ones by the gap between them.
        if (B.intersects(S)) {
            if (S.left() != B.left())
                line(QPointF(BC.left(), cy), QPointF(SC.left(), cy), S.left() - B.left());
            // With equal widths the right edges differ by as much as the left ones, so the line
            // would repeat the number. S from 10 to 110 and B from 0 to 100 give a single 10.
            if (S.width() != B.width() && S.right() != B.right())
                line(QPointF(BC.right(), cy), QPointF(SC.right(), cy), S.right() - B.right());
            if (S.top() != B.top())
                line(QPointF(cx, BC.top()), QPointF(cx, SC.top()), S.top() - B.top());
            if (S.height() != B.height() && S.bottom() != B.bottom())
                line(QPointF(cx, BC.bottom()), QPointF(cx, SC.bottom()), S.bottom() - B.bottom());
        } else {
            // A neighbour placed diagonally gets a horizontal and a vertical line. Rectangles that
            // just touch get none, as a gap of 0 fails the strict test.
            if (B.left() > S.right())
                line(QPointF(SC.right(), cy), QPointF(BC.left(), cy), B.left() - S.right());
            if (B.right() < S.left())
                line(QPointF(BC.right(), cy), QPointF(SC.left(), cy), S.left() - B.right());
            if (B.top() > S.bottom())
                line(QPointF(cx, SC.bottom()), QPointF(cx, BC.top()), B.top() - S.bottom());
            if (B.bottom() < S.top())
                line(QPointF(cx, BC.bottom()), QPointF(cx, SC.top()), S.top() - B.bottom());
        }
        // The distance line runs at the neighbour's middle and may miss the selection. With SC
        // from y = 100 to 200 and BC from 40 to 80, it lies at y = 60; leftTop becomes 40, and the
        // extension line from 40 to 100 along SC's left edge meets it.
        if (BC.right() < SC.left()) {
            leftTop = std::min(leftTop, BC.top());
            leftBottom = std::max(leftBottom, BC.bottom());
        }
        if (BC.left() > SC.right()) {
            rightTop = std::min(rightTop, BC.top());
            rightBottom = std::max(rightBottom, BC.bottom());
        }
        if (BC.bottom() < SC.top()) {
            aboveLeft = std::min(aboveLeft, BC.left());
            aboveRight = std::max(aboveRight, BC.right());
        }
        if (BC.top() > SC.bottom()) {
            belowLeft = std::min(belowLeft, BC.left());
            belowRight = std::max(belowRight, BC.right());
        }
    }
    if (!FMeasureRecs.isEmpty()) {
        TBrimSelectFrame *frame = FPageWorker->SelectFrame();
        const bool cloning = frame && frame->Cloning();
        if (cloning)
            FMeasureBoundsRecs << TBoundsRec::Create(S, SC, false);
        // While cloning, the copy's frame and the selected originals are both outlined, the latter
        // with their size; with Ctrl alone the selection is outlined without it.
        if (cloning || FCtrlKey) {
            const QRectF sel = group->GetSelComsRect();
            FMeasureBoundsRecs << TBoundsRec::Create(sel, GroupRectToOverlay(group, sel), cloning);
        }
    }
    const auto cord = [this](const QPointF &A, const QPointF &B, TMeasurePosition AMode) {
        FExtensionCordRecs << TExtensionCordRec::Create(A, B, AMode);
    };
    // Exact comparison is fine here: an extent still equals the edge it was copied from unless a
    // neighbour replaced it.
    if (leftTop != SC.top())
        cord(QPointF(SC.left(), leftTop), SC.topLeft(), TMeasurePosition::left);
    if (leftBottom != SC.bottom())
        cord(SC.bottomLeft(), QPointF(SC.left(), leftBottom), TMeasurePosition::left);
    if (rightTop != SC.top())
        cord(QPointF(SC.right(), rightTop), SC.topRight(), TMeasurePosition::right);
    if (rightBottom != SC.bottom())
        cord(SC.bottomRight(), QPointF(SC.right(), rightBottom), TMeasurePosition::right);
    if (aboveLeft != SC.left())
        cord(QPointF(aboveLeft, SC.top()), SC.topLeft(), TMeasurePosition::top);
    if (aboveRight != SC.right())
        cord(SC.topRight(), QPointF(aboveRight, SC.top()), TMeasurePosition::top);
    if (belowLeft != SC.left())
        cord(QPointF(belowLeft, SC.bottom()), SC.bottomLeft(), TMeasurePosition::bottom);
    if (belowRight != SC.right())
        cord(SC.bottomRight(), QPointF(belowRight, SC.bottom()), TMeasurePosition::bottom);
    FEqualSpacingRecs = ASpacing ? *ASpacing : TEqualSpacingRecs();
    // The records are filled before this test, so the getters answer even without a layer.
    if (!FLayer)
        return;
    FLayer->SetMeasureMnetCordRecs(FMeasureRecs);
    FLayer->SetExtensionRecs(FExtensionCordRecs);
    FLayer->SetEqualSpacingRecs(ASpacing);
    FLayer->SetMeasureBoundsRecs(FMeasureBoundsRecs);
}
