/*
 * Runs the editing surface for one page: it builds live components from the page's document, keeps
 * shell frame, content and scroll position in step while the page is resized or zoomed, and writes
 * the components back when asked. Load ends group edits, clears the shown page, sizes the surface
 * and then builds the components; a failure while building leaves no page shown. Dragging the page
 * sizer goes through RefreshSize and SetContentSize to DoAdjustSize, which raises the size
 * callbacks. FWorkerStatus is shared by these paths and mutes ContentChanged unless it is
 * WsNormal. Two overlays, the top layer and the page sizer, take pointer input for rubber-band
 * selection and page resizing.
 */
#include "editor/UBrimPageWorker.h"
#include "editor/tools/UBrimLinks.h"

#include "components/core/UBrimComRunControl.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimGroupExts.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimCopyHelper.h"
#include "editor/UBrimEditGroupMaskLayer.h"
#include "editor/UScrollViewController.h"
#include "editor/UBrimSnapAlignLine.h"
#include "editor/UBrimSelectFrame.h"
#include "editor/UBrimTextInputer.h"
#include "editor/UBrimWorkerLookup.h"
#include "editor/UBrimWorkerMessages.h"
#include "editor/UWorkerPictures.h"
#include "interactions/UBrimInteractiveData.h"
#include "libs/vxlib/UGraphicsUtils.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimAbstractDocument.h"
#include "pcommon/pages/UBrimComXmlProject.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikLogger.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QSet>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Qt's spatial index keeps the items added since its last update in a list
// that every clipping change searches from the front, and building a page
// sets clipping on each new component: the build grew with the square of
// the page. The scene goes without an index while the page is built and
// indexes it once afterwards; what it finds and paints stays the same.
class TSceneIndexPause
{
public:
    // Remembers the scene only if it uses the BSP index now. A null scene, or one that already
    // runs without an index, leaves FScene null, and both ends of the pause do nothing. A pause
    // nested in another one therefore does not switch the index back on too early.
    explicit TSceneIndexPause(QGraphicsScene *AScene)
        : FScene(AScene && AScene->itemIndexMethod() == QGraphicsScene::BspTreeIndex ? AScene : nullptr)
    {
        if (FScene)
            FScene->setItemIndexMethod(QGraphicsScene::NoIndex);
    }
    // Runs on the error path as well, so a build that throws still gets its index back.
    ~TSceneIndexPause()
    {
        if (FScene)
            FScene->setItemIndexMethod(QGraphicsScene::BspTreeIndex);
    }
    // A copy would switch the index back on when the first of the two goes, while the other still
    // counts on the pause.
    TSceneIndexPause(const TSceneIndexPause &) = delete;
    TSceneIndexPause &operator=(const TSceneIndexPause &) = delete;

private:
    // Turns null by itself if the scene is deleted during the pause, so the destructor does not
    // reach into a freed scene.
    QPointer<QGraphicsScene> FScene;
};

// Each component taken out of the scene adds its painted area to the view's
// dirty region, a region union per component; when the whole page goes the
// views are marked for one whole repaint instead.
class TWholeViewRepaint
{
public:
    explicit TWholeViewRepaint(QGraphicsScene *AScene)
    {
        if (!AScene)
            return;
        // Each view's own mode is noted before it is replaced, because views of one scene may
        // differ and each must get back what it had.
        for (QGraphicsView *view : AScene->views()) {
            FViews.push_back({view, view->viewportUpdateMode()});
            view->setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
        }
    }
    ~TWholeViewRepaint()
    {
        // Views are held by guarded pointers: one deleted in the meantime reads as null and is
        // skipped.
        for (const auto &[view, mode] : FViews)
            if (view)
                view->setViewportUpdateMode(mode);
    }
    TWholeViewRepaint(const TWholeViewRepaint &) = delete;
    TWholeViewRepaint &operator=(const TWholeViewRepaint &) = delete;

private:
    std::vector<std::pair<QPointer<QGraphicsView>, QGraphicsView::ViewportUpdateMode>> FViews;
};

const QString WorkerOwnerError = QStringLiteral("TBrimPageWorker must be created in a TScrollArea container.");

// Error reports go to the log until the error-feedback service exists.
void SubmitErrorReport(const QString &AMethod, const QString &AMessage)
{
    TLogger::GetInstance()->Error(QStringLiteral("Error report ") + AMethod + QStringLiteral(": ") + AMessage);
}

// Round as the page document stores whole pixels: truncate(v + 0.5).
int TruncRound(double v)
{
    // Meant for sizes, which are not negative: 2.4 gives 2 and 2.5 gives 3. Below zero the result
    // is not the nearest whole number, for example -1.2 becomes trunc(-0.7), which is 0.
    return static_cast<int>(std::trunc(v + 0.5));
}

// Walks the tree below AGroup, a component before its own children; AGroup itself is not visited.
// AProc is copied at each level, so results must be gathered through captured references. The
// component is still examined after AProc returns, so AProc must not free it.
template <class F>
void ForEachCom(TBrimGroup *AGroup, F AProc)
{
    if (!AGroup)
        return;
    for (TBrimComponent *c : AGroup->Items()) {
        AProc(c);
        if (auto *g = dynamic_cast<TBrimGroup *>(c))
            ForEachCom(g, AProc);
    }
}

} // namespace

// ---------------------------------------------------------------- page observer

// Hears when the shown page node is freed.
class TBrimPageWorkerPageObserver : public IObserver
{
public:
    explicit TBrimPageWorkerPageObserver(TBrimPageWorker *AWorker) : FWorker(AWorker) {}
    // Other message types, and releases of nodes other than the page on show, are ignored. The
    // node is only compared as a pointer here.
    void DoObserverNotify(TMessageBase *message) override
    {
        auto *m = dynamic_cast<TBrimNodeReleaseMessage *>(message);
        if (m && m->Value && m->Value == FWorker->CurrentPage())
            FWorker->PageFreed();
    }

private:
    // Not owned. The worker holds this observer in a member, so the pointer stays good for the
    // observer's whole life.
    TBrimPageWorker *FWorker;
};

// ---------------------------------------------------------------- content surface

TBrimPageWorkerContent::TBrimPageWorkerContent(TBrimPageWorker *AOwner) : TControl(AOwner), FPageWorker(AOwner) {}

// The three size setters throw unless the worker has raised its permission flag, which
// SetContentSize does for the length of its own work. A direct change would leave the root group
// and the shell at the old size.
void TBrimPageWorkerContent::SetWidth(float AValue)
{
    if (!FPageWorker->IsCanChangeContentSize())
        throw ETalvikError(QStringLiteral("Can not change content Size directly,  you should do this via contentSize property."));
    TControl::SetWidth(AValue);
}

void TBrimPageWorkerContent::SetHeight(float AValue)
{
    if (!FPageWorker->IsCanChangeContentSize())
        throw ETalvikError(QStringLiteral("Can not change content Size directly, you should do this via contentSize property."));
    TControl::SetHeight(AValue);
}

void TBrimPageWorkerContent::SetSize(float AWidth, float AHeight)
{
    if (!FPageWorker->IsCanChangeContentSize())
        throw ETalvikError(QStringLiteral("Can not change content Size directly,  you should do this via contentSize property."));
    TControl::SetSize(AWidth, AHeight);
}

void TBrimPageWorkerContent::SetBackgroundColor(quint32 AValue)
{
    FBackgroundColor = AValue;
    Repaint();
}

void TBrimPageWorkerContent::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    TControl::MouseDown(Button, Shift, X, Y);
    // Kept in absolute coordinates because the content itself moves while it is dragged; a local
    // point would shift under a pointer that stands still.
    FMouseOriPos = LocalToAbsolute(QPointF(X, Y));
    if (IBrimPageWorkScrollArea *area = FPageWorker->ScrollArea())
        FDragedBasePosition = area->PosValue();
    // The double-click flag is masked off, so the second press of a double click still counts as a
    // plain left press. Any other modifier or button keeps the hand cursor away.
    if (FPageWorker->IsDragging() && Button == TMouseButton::mbLeft
        && (Shift & ~TShiftState(TShiftStateFlag::ssDouble)) == TShiftState(TShiftStateFlag::ssLeft))
        FPageWorker->ShowHandCursor(true);
}

// Pans the page. The new position is always worked out from the press, not from the previous move,
// so rounding does not add up. Pressed at y 300 with the scroll at 100, a pointer now at 260 gives
// dy -40 and a position of 140: the page follows the pointer upwards.
void TBrimPageWorkerContent::MouseMove(TShiftState Shift, float X, float Y)
{
    TControl::MouseMove(Shift, X, Y);
    IBrimPageWorkScrollArea *area = FPageWorker->ScrollArea();
    // Shift must be exactly the left button, so holding a modifier key suspends the pan.
    if (!area || !FPageWorker->IsDragging() || Shift != TShiftState(TShiftStateFlag::ssLeft))
        return;
    const QPointF p = LocalToAbsolute(QPointF(X, Y));
    const TBrimPlatform platform = FPageWorker->ProjectParams().BrimPlatform;
    // On other platforms, phone and pad among them, dx stays 0 even when the area has a horizontal
    // scroll bar.
    const bool horiPlatform = platform == MtWeb || platform == MtDesktop || platform == MtBlank;
    const double dx = area->HasHoriScroll() && horiPlatform ? p.x() - FMouseOriPos.x() : 0;
    const double dy = area->HasVertScroll() ? p.y() - FMouseOriPos.y() : 0;
    area->SetPosValue(QPointF(FDragedBasePosition.x() - dx, FDragedBasePosition.y() - dy));
}

void TBrimPageWorkerContent::MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    TControl::MouseUp(Button, Shift, X, Y);
    if (FPageWorker->IsDragging())
        FPageWorker->ShowHandCursor(false);
}

// The background is filled here only for phone and pad pages in preview. In all other cases this
// control draws nothing of its own.
void TBrimPageWorkerContent::Paint(TCanvas &Canvas)
{
    const TBrimPlatform platform = FPageWorker->ProjectParams().BrimPlatform;
    if (FPageWorker->IsPreview() && (platform == MtMobile || platform == MtPad))
        Canvas.FillRect(LocalRect(), 0, 0, AllCorners, AbsoluteOpacity(),
                        TBrush(TBrushKind::Solid, FBackgroundColor));
}

// ---------------------------------------------------------------- top layer

namespace {

// The rubber band's look: filled and outlined in the accent colour.
class TSelBand : public TControl
{
public:
    using TControl::TControl;

protected:
    void Paint(TCanvas &Canvas) override
    {
        Canvas.FillRect(LocalRect(), 0, 0, AllCorners, AbsoluteOpacity(), TBrush(TBrushKind::Solid, 0x2041c7d6));
        TStrokeBrush s(TBrushKind::Solid, 0xff41c7d6);
        s.Thickness = 1;
        // The half-unit inset puts a line one unit thick wholly inside the control, where it is
        // not cut at the edges.
        Canvas.DrawRect(LocalRect().adjusted(0.5, 0.5, -0.5, -0.5), 0, 0, AllCorners, AbsoluteOpacity(), s);
    }
};

// Compares the whole set of modifiers and buttons, leaving out the double-click flag. Left with
// Ctrl is thus not equal to left alone.
bool IsExactly(TShiftState AShift, TShiftState AWanted)
{
    return (AShift & ~TShiftState(TShiftStateFlag::ssDouble)) == AWanted;
}

} // namespace


TBrimTopLayer::TBrimTopLayer(TBrimPageWorker *AOwner) : TControl(AOwner), FPageWorker(AOwner)
{
    SetCanFocus(true);
    SetClipChildren(true);
    FSelRectangle = new TSelBand(this);
    FSelRectangle->SetParentControl(this);
    // Without this the band, which lies under the pointer during a drag, could take the mouse
    // events that the layer needs.
    FSelRectangle->SetHitTest(false);
    FSelRectangle->SetVisible(false);
}


// Decides whether a component falls to the rubber band. ARect must be in the coordinates of the
// component's parent group, as GroupRectOf delivers it, because it is compared with BoundsRect.
// Null, locked and invisual interactive components are refused.
bool TBrimTopLayer::IsComInSelectRect(TBrimComponent *ACom, const QRectF &ARect, bool AAlt)
{
    if (!ACom || ACom->Locked() || dynamic_cast<TBrimInvisualInteractiveCom *>(ACom))
        return false;
    // Alt turns the option round for this one drag. With the option on, touching is enough (true
    // != false); with Alt held as well the result is false, and the component must lie wholly
    // inside the band.
    const bool intersect = GetAppOption()->Worker.IsSelectComIntersect != AAlt;
    if (intersect)
        return ACom->IntersectsWith(ARect);
    return ARect.contains(ACom->BoundsRect());
}

// Maps a rectangle of the layer into the active group. Only the corner is mapped by the controls;
// the size is divided by the zoom, since the layer is not scaled with the page. At 200% a band 100
// wide covers 50 units of the group. Without an active group the result is empty.
QRectF TBrimTopLayer::GroupRectOf(const QRectF &ALayerRect) const
{
    TBrimGroup *group = FPageWorker->ActiveGroup();
    if (!group)
        return QRectF();
    const float s = FPageWorker->ScaleValue();
    const QPointF tl = group->AbsoluteToLocal(LocalToAbsolute(ALayerRect.topLeft()));
    return QRectF(tl, QSizeF(ALayerRect.width() / s, ALayerRect.height() / s));
}

void TBrimTopLayer::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    TControl::MouseDown(Button, Shift, X, Y);
    const TShiftState left(TShiftStateFlag::ssLeft);
    const bool starts = IsExactly(Shift, left) || IsExactly(Shift, left | TShiftStateFlag::ssAlt);
    if (!starts || FPageWorker->IsPreview())
        return;
    FSelAnchorPoint = QPointF(X, Y);
    // Starts with no size. If the pointer does not move before the release, MouseUp finds width
    // and height 0 and takes the press for a click.
    FSelRect = QRectF(FSelAnchorPoint, QSizeF(0, 0));
    FIsSelecting = true;
}

void TBrimTopLayer::MouseMove(TShiftState Shift, float X, float Y)
{
    TControl::MouseMove(Shift, X, Y);
    if (!Visible())
        SetVisible(true);
    if (!FIsSelecting || !Shift.testFlag(TShiftStateFlag::ssLeft))
        return;
    // Normalised, so a drag up or to the left also yields a positive width and height.
    FSelRect = QRectF(FSelAnchorPoint, QPointF(X, Y)).normalized();
    const QRectF r = GroupRectOf(FSelRect);
    const bool alt = Shift.testFlag(TShiftStateFlag::ssAlt);
    if (TBrimGroup *group = FPageWorker->ActiveGroup())
        for (TBrimComponent *c : group->Items()) {
            // During the drag the components are only marked as being in the band's scope. The
            // selection itself changes in MouseUp.
            const bool in = IsComInSelectRect(c, r, alt);
            c->SetIsInMultiSelectScope(in);
        }
    const QRectF band = FSelRect.adjusted(0.5, 0.5, -0.5, -0.5);
    const QRectF rounded(std::round(band.left()), std::round(band.top()), std::round(band.width()),
                         std::round(band.height()));
    // The band is moved only when its whole-unit rectangle has changed, which spares repaints for
    // tiny pointer moves.
    if (FSelRectangle->BoundsRect() != rounded) {
        FSelRectangle->SetPosition(rounded.topLeft());
        FSelRectangle->SetSize(static_cast<float>(rounded.width()), static_cast<float>(rounded.height()));
    }
    FSelRectangle->SetVisible(true);
}

void TBrimTopLayer::MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    TControl::MouseUp(Button, Shift, X, Y);
    // The flag is read and dropped in one go, so it serves a single release whatever happens
    // further down.
    bool endEdit = FIsCanEndEditGroupWhenMouseUp;
    FIsCanEndEditGroupWhenMouseUp = false;
    TBrimGroup *group = FPageWorker->ActiveGroup();
    if (FIsSelecting && group) {
        FIsSelecting = false;
        const QRectF r = GroupRectOf(FSelRect);
        // A release after a real drag must not end the group's edit; only a band without any size
        // leaves endEdit standing.
        endEdit = endEdit && r.width() == 0 && r.height() == 0;
        const bool alt = Shift.testFlag(TShiftStateFlag::ssAlt);
        group->SelNone(false);
        // Visits all items, not just those in the band, so that the scope marks set by MouseMove
        // are removed everywhere. Membership in SelItems is tested before adding, which keeps a
        // component from being entered twice.
        for (TBrimComponent *c : group->Items()) {
            c->SetIsInMultiSelectScope(false);
            c->SetIsSelected(false);
            if (IsComInSelectRect(c, r, alt) && !group->SelItems().contains(c))
                group->AddComToSelItems(c);
            c->Repaint();
        }
        // Comes after the loop because it acts on the finished list of chosen items.
        // UpdateSelection then follows with the selection settled.
        group->SelCurrentItems();
        FPageWorker->UpdateSelection(true);
    }
    FIsSelecting = false;
    TBrimEditGroupMaskLayer *mask = FPageWorker->EditGroupMaskLayer();
    if (endEdit && !FPageWorker->IsPreview() && group && mask && mask->Visible()) {
        // A plain click on the dimmed area ends the group's edit.
        const QPointF p = mask->AbsoluteToLocal(LocalToAbsolute(QPointF(X, Y)));
        if (!mask->HollowRect().contains(p))
            FPageWorker->EndEditGroup(group, true, nullptr);
    }
    FSelRectangle->SetVisible(false);
    FPageWorker->HideTopLayer();
}

// ---------------------------------------------------------------- page sizer

TPageWorkerSizer::TPageWorkerSizer(TBrimPageWorker *AOwner)
    : TSizeMoveControl(AOwner), FPageWorker(AOwner), FTimer(new QTimer(this))
{
    SetMinSize(QSizeF(200, 200));
    SetRestrictSize(false);
    FTimer->setInterval(50);
    QObject::connect(FTimer, &QTimer::timeout, this, [this] { AutoGrowStep(); });
}

TPageWorkerSizer::~TPageWorkerSizer()
{
    FTimer->stop();
}

// The overlay takes the size first, then the page follows through RefreshSize, which may hold a
// phone or pad page at its smallest allowed size.
void TPageWorkerSizer::ApplySize(const QSizeF &ASize)
{
    TSizeMoveControl::ApplySize(ASize);
    FPageWorker->RefreshSize(ASize);
}

// Converts the grip size into page units so that it looks the same at each zoom: at 50% the grip
// measures twice as many units.
float TPageWorkerSizer::GetGripSize2() const
{
    return FGripSize / FPageWorker->ScaleValue();
}

QRectF TPageWorkerSizer::GetAbsoluteRect() const
{
    const float m = (GetGripSize2() + 4) / FPageWorker->ScaleValue();
    return TSizeMoveControl::GetAbsoluteRect().adjusted(-m, -m, m, m);
}

// Finds the grip under the stored press point and sets at most one of the three flags. Corner and
// right edge exist only on web and desktop; elsewhere only the bottom edge can be dragged.
// FMouseDownPos must be set before the call. While a group other than the root is being edited the
// result is false, even over a grip.
bool TPageWorkerSizer::HitSizeGrip()
{
    ClearActiveGrips();
    const TBounds P = FPageWorker->ShellFramePadding();
    const QRectF r = LocalRect();
    const float g = GetGripSize2();
    const TBrimPlatform platform = FPageWorker->ProjectParams().BrimPlatform;
    const bool wide = platform == MtWeb || platform == MtDesktop;
    float pw = P.Width(), ph = P.Height();
    // On the remaining platforms a landscape page has its shell turned, so the frame's width and
    // height paddings change places.
    if (!wide) {
        if (TBrimPageDocument *doc = FPageWorker->GetPageDocument())
            if (doc->ScreenOrientation() == MoLandscape)
                std::swap(pw, ph);
    }
    const QPointF p = FMouseDownPos;
    if (wide) {
        const QRectF corner(QPointF(r.right() - 2 * pw - g, r.bottom() - 2 * ph - g), QPointF(r.right(), r.bottom()));
        const QRectF right(QPointF(r.right() - pw, P.Top), QPointF(r.right(), r.bottom() - ph));
        // The corner is tested first because its zone overlaps the right edge. With a shell of
        // 1000 by 800, paddings of 20 and a grip of 5, the corner starts at (955, 755) and the
        // right edge reaches down to y 780, so a press at y 770 belongs to the corner.
        if (InflateGripRect(corner).contains(p))
            FCanSize_RB = true;
        else if (InflateGripRect(right).contains(p))
            FCanSize_R = true;
    }
    if (!FCanSize_RB && !FCanSize_R) {
        const QRectF bottom = wide ? QRectF(QPointF(P.Left, r.bottom() - ph), QPointF(r.right() - 2 * pw, r.bottom()))
                                   : QRectF(QPointF(0, r.bottom() - ph), QPointF(r.right(), r.bottom()));
        if (InflateGripRect(bottom).contains(p))
            FCanSize_B = true;
    }
    const bool editingGroup = FPageWorker->ActiveGroup() != FPageWorker->RootGroup();
    return IsAnyGripActive() && !editingGroup;
}

void TPageWorkerSizer::UpdateHotGrips(const QPointF &APoint)
{
    FPageWorker->UpdateHotGrips(FPageWorker->AbsoluteToLocal(LocalToAbsolute(APoint)));
}

void TPageWorkerSizer::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    TSizeMoveControl::MouseDown(Button, Shift, X, Y);
    // The three points must be set before HitSizeGrip, which reads the press point. FMouseMovePos
    // starts at the same place so that the first move has something to be compared with.
    FMouseDownPos = QPointF(X, Y);
    FOldMouseDownPos = FMouseDownPos;
    FMouseMovePos = FMouseDownPos;
    FIsMouseDown = HitSizeGrip();
}

void TPageWorkerSizer::MouseMove(TShiftState Shift, float X, float Y)
{
    TSizeMoveControl::MouseMove(Shift, X, Y);
    const QPointF p(X, Y);
    const bool anyButton = Shift & (TShiftState(TShiftStateFlag::ssLeft) | TShiftStateFlag::ssRight |
                                    TShiftStateFlag::ssMiddle);
    if (!anyButton) {
        UpdateHotGrips(p);
    } else if (Shift.testFlag(TShiftStateFlag::ssLeft) && FIsMouseDown) {
        // While the timer grows the page, pointer moves do not size it. A move above the last
        // stored point stops the timer; AutoGrowStep pushes that same point down with each step.
        if (IsAutoGrowing()) {
            if (p.y() < FMouseMovePos.y())
                StopAutoGrow();
        } else {
            IBrimPageWorkScrollArea *area = FPageWorker->ScrollArea();
            const TBrimPlatform platform = FPageWorker->ProjectParams().BrimPlatform;
            const bool grows = platform == MtMobile || platform == MtPad || platform == MtDesktop;
            bool started = false;
            if (area && grows) {
                const QPointF inArea = area->ScrollAreaControl()->AbsoluteToLocal(LocalToAbsolute(p));
                const float workerH = FPageWorker->Height() * FPageWorker->ScaleValue();
                // Automatic growth starts only when the zoomed page is at least as tall as the
                // scroll area and the pointer is in the last 20 units of the visible height. With
                // a client height of 600 that means below y 580.
                if (workerH >= area->ScrollAreaControl()->Height() && inArea.y() > area->ClientHeight() - 20) {
                    FSizing = true;
                    StartAutoGrow(Shift.testFlag(TShiftStateFlag::ssCtrl));
                    started = true;
                }
            }
            // The page is kept under 5000 units in both directions. A pointer beyond the limit
            // leaves the last size as it is.
            if (!started && this->Y() + p.y() < 5000 && this->X() + p.x() < 5000) {
                FSizing = true;
                SizeByPoint(p, false);
            }
        }
    }
    FMouseMovePos = p;
    Repaint();
}

void TPageWorkerSizer::MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    TSizeMoveControl::MouseUp(Button, Shift, X, Y);
    // Stopped before anything else is tidied up, so that no timer step can size the page after the
    // release.
    StopAutoGrow();
    if (FIsMouseDown || IsAnyGripActive()) {
        FIsMouseDown = false;
        ClearActiveGrips();
        // Set only when a drag has really sized the page, so a mere click on a grip does not send
        // the page through another layout.
        if (FSizing) {
            FSizing = false;
            if (IBrimPageWorkScrollArea *area = FPageWorker->ScrollArea())
                area->ReAlign(0, 0);
            // Must come before RefreshSize: DoAdjustSize holds back OnContentSizeChanged while
            // automatic scrolling is on, and this last call has to report the final size.
            FPageWorker->SetIsAutoScrolling(false);
            FPageWorker->RefreshSize(FPageWorker->Size());
        }
    }
    FPageWorker->HidePageSizer();
    Repaint();
}

void TPageWorkerSizer::KeyDown(Qt::KeyboardModifiers AModifiers)
{
    FCtrlPress = AModifiers.testFlag(Qt::ControlModifier);
}

void TPageWorkerSizer::KeyUp(int AKey)
{
    if (AKey == Qt::Key_Control)
        FCtrlPress = false;
}

void TPageWorkerSizer::StartAutoGrow(bool ACtrl)
{
    FCtrlPress = ACtrl;
    FTimer->setInterval(50);
    FTimer->start();
}

void TPageWorkerSizer::StopAutoGrow()
{
    FTimer->stop();
}

void TPageWorkerSizer::AutoGrowStep()
{
    // At the limit the step does nothing, but the timer runs on until StopAutoGrow. With the sizer
    // at 0, a stored y of 4985 still grows to 4995, while 4990 would reach 5000 and is refused.
    if (Y() + FMouseMovePos.y() + 10 >= 5000)
        return;
    FMouseMovePos.setY(FMouseMovePos.y() + 10);
    SizeByPoint(FMouseMovePos, false);
    // Ctrl speeds up only the scrolling, 30 instead of 10 a step. The page itself grows by 10
    // either way; at 50 ms a step that is about 200 units a second.
    if (IBrimPageWorkScrollArea *area = FPageWorker->ScrollArea())
        area->ReAlign(0, FCtrlPress ? 30 : 10);
}

// Shows the page size in the middle of the visible area while a grip is held. The centre is mapped
// from the scroll area, and the measures are divided by the zoom to keep the label's size on
// screen: 140 by 50 becomes 280 by 100 units at 50%.
void TPageWorkerSizer::Paint(TCanvas &Canvas)
{
    if (!FIsMouseDown && !FSizing)
        return;
    IBrimPageWorkScrollArea *area = FPageWorker->ScrollArea();
    if (!area)
        return;
    const float s = FPageWorker->ScaleValue();
    const QPointF centre = AbsoluteToLocal(
        area->ScrollAreaControl()->LocalToAbsolute(QPointF(area->ClientWidth() / 2, area->ClientHeight() / 2)));
    const float w = 140 / s, h = 50 / s;
    const QRectF box(std::round(centre.x() - w / 2), std::round(centre.y() - h / 2), std::round(w), std::round(h));
    Canvas.FillRect(box, 0, 0, AllCorners, 0.2f, TBrush(TBrushKind::Solid, 0xFF000000));
    // The label gives the size of the content, without the shell around it.
    const QSizeF content = FPageWorker->GetContentSize();
    TTextLayoutParams text;
    text.Text = QStringLiteral("%1 * %2").arg(qRound(content.width())).arg(qRound(content.height()));
    text.Color = 0xfffe4066;
    // Qt accepts only point sizes above zero, and the lower bound of 1 keeps the text from
    // shrinking away at high zoom.
    text.Font.setPointSizeF(std::max(1.0, 16.0 / s));
    text.HorzAlign = TTextAlign::Center;
    Canvas.FillText(box, text, AbsoluteOpacity());
}

// ---------------------------------------------------------------- rotate button

namespace {

// The button at the shell's top right that turns a phone page.
class TBrimRotateButton : public TControl
{
public:
    TBrimRotateButton(TBrimPageWorker *AOwner) : TControl(AOwner), FWorker(AOwner)
    {
        // This is the size for the drawn symbol, whose coordinates below are laid out for 24 by
        // 24. A loaded picture replaces it with its own size.
        SetSize(24, 24);
        TryLoadBitmapFromRes(&FPicture, QStringLiteral("mobile_screen_rotate"));
        if (!FPicture.isNull())
            SetSize(FPicture.width(), FPicture.height());
    }
    QString Hint;
    bool Enabled = true;
    // The button does not turn the page itself. Whoever sets OnRotateScreen decides, and without a
    // handler a click has no effect.
    void Click() override
    {
        if (Enabled && FWorker->OnRotateScreen)
            FWorker->OnRotateScreen(FWorker);
    }

protected:
    void Paint(TCanvas &Canvas) override
    {
        const float o = AbsoluteOpacity() * (Enabled ? 1.0f : 0.4f);
        if (!FPicture.isNull()) {
            Canvas.DrawBitmap(FPicture, QRectF(FPicture.rect()), LocalRect(), o);
            return;
        }
        // Drawn when no picture is shipped: a phone outline with a turn arrow,
        // light over a dark rim so that it shows on any shell colour.
        QPainterPath arc;
        // Moves to the start of the arc first. Otherwise arcTo would join it to the path's origin
        // with a straight line.
        arc.arcMoveTo(QRectF(2, 2, 20, 20), 30);
        arc.arcTo(QRectF(2, 2, 20, 20), 30, 120);
        // The order matters: the wide dark stroke goes down first, and the narrow light one over
        // it leaves a dark rim on both sides.
        for (const auto &[colour, thickness] : {std::pair<TAlphaColor, float>{0xFF202020, 3.5f}, {0xFFFFFFFF, 1.5f}}) {
            TStrokeBrush s(TBrushKind::Solid, colour);
            s.Thickness = thickness;
            Canvas.DrawRect(QRectF(6, 3, 12, 18), 2, 2, AllCorners, o, s);
            Canvas.DrawPath(arc, o, s);
        }
    }

private:
    TBrimPageWorker *FWorker;
    QImage FPicture;
};

} // namespace

// ---------------------------------------------------------------- the worker

TControl *TBrimPageWorker::CheckOwner(TControl *AOwner)
{
    // Called from the constructor's initialiser list, so a wrong owner is refused before any part
    // of the worker exists. The cast of a null owner gives null as well and ends in the same
    // error.
    if (!dynamic_cast<IBrimPageWorkScrollArea *>(AOwner))
        throw ETalvikError(WorkerOwnerError);
    return AOwner;
}

TBrimPageWorker::TBrimPageWorker(TControl *AOwner, const QSizeF &AViewAreaSize,
                                 const TBrimProjectParams &AProjectParams)
    : TSizeMoveControl(CheckOwner(AOwner)), FUndoRecorder(this)
{
    // Cannot be null here, because CheckOwner has already made the same cast.
    FScrollArea = dynamic_cast<IBrimPageWorkScrollArea *>(AOwner);
    FPageObserver = std::make_unique<TBrimPageWorkerPageObserver>(this);
    SetParentControl(FScrollArea->ScrollAreaControl());

    FParams = std::make_unique<TBrimWorkerParams>(this);
    FScaleValue = 1.0f;
    SetVisible(false);
    FIsShowComLinkFlag = GetAppOption()->Worker.IsShowComLinkFlag;

    FUndoManager = std::make_unique<TUndoManager>(this);
    // Undo reports go straight to the callback and not through ContentChanged, so the worker's
    // status does not hold them back. The sender is null.
    FUndoManager->OnUndoHappened = [this](TUndoManager *) {
        if (OnContentChanged)
            OnContentChanged(nullptr, CcUndo);
    };

    FProjectParams = AProjectParams;
    FViewAreaSize = AViewAreaSize;
    // The first and last entries serve as the zoom limits, here 0.06 and 4.0, so the list must
    // stay in ascending order and each entry must end in a percent sign.
    FZoomRangeList = {QStringLiteral("6%"),   QStringLiteral("12%"),  QStringLiteral("16%"), QStringLiteral("25%"),
                      QStringLiteral("33%"),  QStringLiteral("50%"),  QStringLiteral("66%"), QStringLiteral("80%"),
                      QStringLiteral("100%"), QStringLiteral("125%"), QStringLiteral("150%"), QStringLiteral("200%"),
                      QStringLiteral("300%"), QStringLiteral("400%")};

    FShellFrame = new TBrimShellFrame(this, FParams.get());
    FShellFrame->SetParentControl(this);
    FShellFrame->OnShellChange = [this](QObject *Sender) { ShellFrameChanged(Sender); };

    // Needs FProjectParams, which is why they are stored above. On other platforms FRotateButton
    // stays unset, and the methods that use it test for that.
    if (IsMobileOrPad()) {
        auto *button = new TBrimRotateButton(this);
        button->SetParentControl(this);
        FRotateButton = button;
    }

    FContent = new TBrimPageWorkerContent(this);
    FContent->SetParentControl(this);
    FRootGroup = TBrimRootGroup::CreateRoot(FContent, static_cast<QObject *>(this));
    // From here on the active group is the root unless a group is being edited; SetActiveGroup
    // falls back to the root for null.
    FActiveGroup = FRootGroup;
    CreateSnapAlignLines();
    OnBeforeEditGroup = [this](QObject *Sender, TBrimGroup *AGroup, bool &CanGoon, bool IsAddtoUndo) {
        DoBeforeEditMaster(Sender, AGroup, CanGoon, IsAddtoUndo);
    };
    OnAfterEndEditGroup = [this](QObject *Sender, TBrimGroup *AGroup, bool &CanGoon, bool IsAddtoUndo) {
        DoAfterEndEditMaster(Sender, AGroup, CanGoon, IsAddtoUndo);
    };

    FSelectFrame = new TBrimSelectFrame(this);
    FSelectFrame->SetParentControl(FContent);
    FSelectFrame->HideFrame();
    CreateAssistToolbar();
    CreateCurveAdjuster();

    // Not placed under a parent here: DoAdjustSize and ShowTopLayer put it into the scroll area.
    FTopLayer = new TBrimTopLayer(this);
    FTopLayer->SetVisible(false);
    FPageWorkerSizer = new TPageWorkerSizer(this);
    FPageWorkerSizer->SetParentControl(this);
    FPageWorkerSizer->SetVisible(false);
    FTextInputer = new TBrimTextInputer(this);
    FLinkTargetPageThumbPanel = new TBrimLinkTargetPageThumbPanel(this);
    FLinkTargetPageThumbPanel->SetParentControl(this);
    FLinkTargetPageThumbPanel->SetVisible(false);
    CreateMaskAndController();

    FWorkerStatus = WsNormal;
}

TBrimPageWorker::~TBrimPageWorker()
{
    Destroying();
    // Set before the clear so that listeners are no longer called. Clear recognises this status
    // and puts it back instead of WsNormal.
    FWorkerStatus = WsDestroy;
    try {
        // The shown page is saved on the way out, and its components are deleted without delay.
        Clear(false, true);
    } catch (const std::exception &) {
        // Already reported by the clear.
    }
    // The page is still current only if the clear failed. The observer must then be taken off
    // here, since it dies with the worker while the page may live on.
    if (FCurrentPage)
        UnwatchPage();
    // Components reach back to the worker while they go: free them first.
    delete FRootGroup;
    FRootGroup = nullptr;
    FActiveGroup = nullptr;
    FEventListener.clear();
    // The text editor sits on the window, not under the worker.
    delete FTextInputer.data();
}

// ---------------------------------------------------------------- named events

void TBrimPageWorker::AddEventListener(const QString &AEvent, const TWorkerEventProc &AListener)
{
    if (!AListener)
        return;
    std::vector<TWorkerEventProc> &list = FEventListener[AEvent];
    // Listeners are compared as pointers, not by what they do. The same one is entered only once
    // per event, and a caller must keep the pointer it registered in order to remove it again.
    if (std::find(list.begin(), list.end(), AListener) == list.end())
        list.push_back(AListener);
}

void TBrimPageWorker::RemoveEventListener(const QString &AEvent, const TWorkerEventProc &AListener)
{
    auto it = FEventListener.find(AEvent);
    if (it == FEventListener.end())
        return;
    auto pos = std::find(it->begin(), it->end(), AListener);
    if (pos != it->end())
        it->erase(pos);
}

void TBrimPageWorker::DispatchEvent(const QString &AEvent)
{
    auto it = FEventListener.constFind(AEvent);
    if (it == FEventListener.constEnd())
        return;
    // Works on a copy, so a listener may add or remove listeners while the event runs. One removed
    // during the event is still called in this round, and one added waits for the next.
    const std::vector<TWorkerEventProc> snapshot = *it;
    for (const TWorkerEventProc &proc : snapshot) {
        // Tested before each call, because the listener just called may have started the worker's
        // release.
        if (IsDestroying() || IsReleased() || FWorkerStatus == WsDestroy)
            return;
        (*proc)();
    }
}

int TBrimPageWorker::EventListenerCount(const QString &AEvent) const
{
    auto it = FEventListener.constFind(AEvent);
    return it == FEventListener.constEnd() ? 0 : static_cast<int>(it->size());
}

// ---------------------------------------------------------------- state

bool TBrimPageWorker::IsMobileOrPad() const
{
    return FProjectParams.BrimPlatform == MtMobile || FProjectParams.BrimPlatform == MtPad;
}

// Only stores the values. The page on show keeps its layout until something sizes or loads it
// again.
void TBrimPageWorker::ResetProjectParams(const TBrimProjectParams &AProjectParams)
{
    FProjectParams = AProjectParams;
}

TBrimPageDocument *TBrimPageWorker::GetPageDocument()
{
    return FCurrentPage ? FCurrentPage->PageDocument() : nullptr;
}

TBrimAbstractPage *TBrimPageWorker::GetCurrentPage()
{
    return FCurrentPage;
}

TBrimGroup *TBrimPageWorker::GetRootGroup()
{
    return FRootGroup;
}

void TBrimPageWorker::SetActiveGroup(TBrimGroup *AGroup)
{
    FActiveGroup = AGroup ? AGroup : FRootGroup;
}

void TBrimPageWorker::WatchPage(TBrimPage *APage)
{
    if (APage)
        APage->Observable()->RegObserver(FPageObserver.get());
}

// Must run while FCurrentPage still points to the page; each place that drops the pointer calls it
// first.
void TBrimPageWorker::UnwatchPage()
{
    if (FCurrentPage)
        FCurrentPage->Observable()->UnRegObserver(FPageObserver.get());
}

// Lets go of a page node that is being released. With no current page, SavePageComsData and Clear
// return early, so nothing is written to the freed node afterwards.
void TBrimPageWorker::PageFreed()
{
    UnwatchPage();
    FCurrentPage = nullptr;
    if (FShellFrame)
        FShellFrame->SetCurrentPage(nullptr);
}

void TBrimPageWorker::SetContentBorderColor(quint32 AValue)
{
    FContentBorderColor = AValue;
    Repaint();
}

void TBrimPageWorker::SetIsShowComLinkFlag(bool AValue)
{
    FIsShowComLinkFlag = AValue;
    ForEachCom(FRootGroup, [AValue](TBrimComponent *c) {
        c->SetLinkFlagVisible(AValue);
        c->SetRemarkFlagVisible(AValue);
        c->SetInteractiveFlagVisible(AValue);
    });
    if (OnComLinkFlagVisibleChanged)
        OnComLinkFlagVisibleChanged(this);
}

TShellOS TBrimPageWorker::ShellOS() const
{
    return FShellFrame->ShellOS();
}

void TBrimPageWorker::SetShellOS(TShellOS AValue)
{
    FShellFrame->SetShellOS(AValue);
}

TShellDrawMode TBrimPageWorker::ShellDrawMode() const
{
    return FShellFrame->ShellDrawModel();
}

void TBrimPageWorker::SetShellDrawMode(TShellDrawMode AValue)
{
    FShellFrame->SetShellDrawModel(AValue);
}

void TBrimPageWorker::SetRotateButtonEnabled(bool AValue)
{
    if (auto *b = static_cast<TBrimRotateButton *>(FRotateButton))
        b->Enabled = AValue;
}

void TBrimPageWorker::SetRotateButtonVisible(bool)
{
    if (!FRotateButton)
        return;
    FRotateButton->SetVisible(true);
    // Has the last word on visibility: in preview it hides the button again.
    PlaceRotateButton();
}

QString TBrimPageWorker::RotateButtonHint() const
{
    return FRotateButton ? static_cast<TBrimRotateButton *>(FRotateButton)->Hint : QString();
}

void TBrimPageWorker::SetScrollClipWorkerVisible(bool AValue)
{
    FScrollClipWorkerVisible = AValue;
    if (IsMobileOrPad() && OnChangeClipManagerVisible)
        OnChangeClipManagerVisible(this);
}

void TBrimPageWorker::Notification(TControl *AComponent, TOperation AOperation)
{
    TSizeMoveControl::Notification(AComponent, AOperation);
}

// ---------------------------------------------------------------- page geometry

void TBrimPageWorker::SetContentSize(const QSizeF &AValue, bool AIsLoading)
{
    // One side of zero is refused, as no page can be laid out from it. Both sides zero is valid
    // and asks for the size the shell has by itself.
    if ((AValue.width() == 0) != (AValue.height() == 0))
        throw ETalvikError(QStringLiteral("Invalid page size."));
    // Opens the guard in the content's size setters. It is closed again on both the normal and the
    // failing path; left open, it would let anyone resize the content directly.
    FIsCanChangeContentSize = true;
    const QSizeF oldContent = FContent->Size();
    FShellFramePadding = FShellFrame->FramePadding();
    const TBounds P = FShellFramePadding;
    QRectF R(0, 0, AValue.width(), AValue.height());
    QSizeF S;
    TBrimPageDocument *doc = GetPageDocument();
    try {
        // In preview the value passed in does not set the size of a loaded page: phone and pad use
        // the document's default page size, the rest the page's stored size.
        if (FIsPreview) {
            S = FShellFrame->ShellSize();
            if (doc) {
                if (IsMobileOrPad()) {
                    QSizeF d = doc->DefaultPageSize();
                    // The default size is taken as lying in the project's orientation, so a page
                    // with the other orientation gets width and height exchanged.
                    if (doc->ScreenOrientation() != FProjectParams.ScreenOrientation)
                        d.transpose();
                    R = QRectF(QPointF(0, 0), d);
                } else {
                    R = QRectF(QPointF(0, 0), QSizeF(doc->PageSize()));
                }
            }
        } else if (AValue.width() == 0 && AValue.height() == 0) {
            S = FShellFrame->ShellSize();
            R = QRectF(QPointF(0, 0), FShellFrame->ContentSize());
        } else if (AIsLoading && doc && doc->PageSize().width() * doc->PageSize().height() != 0) {
            S = QSizeF(doc->PageSize().width() + P.Right, doc->PageSize().height() + P.Bottom);
        } else {
            // Right and Bottom count as all the room the shell adds in each direction, while Left
            // and Top place the content. A page 375 wide with Left 20 and Right 40 makes a worker
            // 415 wide whose content starts at 20.
            S = QSizeF(AValue.width() + P.Right, AValue.height() + P.Bottom);
        }
        // The root group sits at the origin of the content. Only afterwards is the rectangle moved
        // by the padding, to place the content inside the worker.
        FRootGroup->SetPosition(R.topLeft());
        FRootGroup->SetSize(static_cast<float>(R.width()), static_cast<float>(R.height()));
        R.translate(std::round(P.Left), std::round(P.Top));
        FContent->SetPosition(R.topLeft());
        FContent->SetSize(static_cast<float>(R.width()), static_cast<float>(R.height()));
    } catch (...) {
        FIsCanChangeContentSize = false;
        throw;
    }
    FIsCanChangeContentSize = false;
    DoAdjustSize(S, oldContent);
}

QSizeF TBrimPageWorker::GetContentSize() const
{
    return FContent->Size();
}

// The last step of each size change: sets the worker's own size in whole units and tells the
// listeners. The old content size is passed in because the content has already changed when
// SetContentSize calls this.
void TBrimPageWorker::DoAdjustSize(const QSizeF &AShellSize, const QSizeF &AOldContentSize)
{
    SetSize(static_cast<float>(std::round(AShellSize.width())), static_cast<float>(std::round(AShellSize.height())));
    FProjectParams.PageShellSize = Size();
    if (FScrollArea && FTopLayer->ParentControl() != FScrollArea->ScrollAreaControl())
        FTopLayer->SetParentControl(FScrollArea->ScrollAreaControl());
    if (OnContentSizeChanging)
        OnContentSizeChanging(this);
    // Held back during automatic scrolling, when sizes change many times a second, and in preview.
    // TPageWorkerSizer::MouseUp ends the scrolling first and then sizes once more, so the final
    // size is reported.
    if (!FIsAutoScrolling && !FIsPreview && OnContentSizeChanged)
        OnContentSizeChanged(this, static_cast<float>(AOldContentSize.width()),
                             static_cast<float>(AOldContentSize.height()), FContent->Width(), FContent->Height());
    // Raised directly, so unlike reports through ContentChanged it also arrives while a page is
    // being loaded.
    if (OnContentChanged)
        OnContentChanged(this, CcContentPropChanged);
    PlaceRotateButton();
}

// Turns a shell size, as the page sizer delivers it, back into a content size by taking off the
// shell's padding. SetContentSize then adds the padding again, after the limits below have been
// applied.
void TBrimPageWorker::RefreshSize(const QSizeF &ASize)
{
    FShellFrame->RefreshSize(ASize);
    FShellFramePadding = FShellFrame->FramePadding();
    const TBounds P = FShellFramePadding;
    QSizeF Q(ASize.width() - P.Right, std::trunc(ASize.height() - P.Bottom));
    if (IsMobileOrPad()) {
        const QSize page = FProjectParams.FDefaultPageSize;
        TBrimPageDocument *doc = GetPageDocument();
        const bool same = !doc || doc->ScreenOrientation() == FProjectParams.ScreenOrientation;
        const double pw = same ? page.width() : page.height();
        const double ph = same ? page.height() : page.width();
        // A phone or pad page may grow beyond the project's default but not shrink below it. With
        // a default of 375 by 667, dragging to a height of 500 gives 667; for a page turned
        // against the project the limits are 667 by 375.
        Q = QSizeF(std::max<double>(std::round(Q.width()), pw), std::max<double>(std::round(Q.height()), ph));
    }
    SetContentSize(Q, false);
}

void TBrimPageWorker::ApplyPageSize(const QSizeF &ASize)
{
    QSizeF Q;
    bool loading = true;
    const QSizeF project = FProjectParams.FDefaultPageSize;
    // The page has no usable size of its own. Phone, pad and web fall back to the project's
    // default; the others pass 0 by 0, which makes SetContentSize take the shell's size.
    if (ASize.width() * ASize.height() <= 0) {
        if (IsMobileOrPad()) {
            Q = project;
            loading = !(project.width() == 0 && project.height() == 0);
        } else if (FProjectParams.BrimPlatform == MtWeb) {
            Q = project;
            FShellFrame->RefreshSize(Q);
        } else {
            Q = QSizeF(0, 0);
            loading = false;
        }
    } else {
        Q = ASize;
        FShellFramePadding = FShellFrame->FramePadding();
        const TBounds P = FShellFramePadding;
        // In preview the shell is laid around the project's default page, not around the page's
        // own size, which may be longer.
        if (FIsPreview)
            FShellFrame->RefreshSize(QSizeF(project.width() + P.Right, project.height() + P.Bottom));
        else
            FShellFrame->RefreshSize(QSizeF(Q.width() + P.Right, Q.height() + P.Bottom));
    }
    SetContentSize(Q, loading);
}

// Returns the size lying the way the orientation asks, whichever way it came in: 375 by 667
// becomes 667 by 375 for landscape and stays as it is for portrait. A square is the same either
// way, and 0 by 0 stays 0 by 0.
QSizeF TBrimPageWorker::ConvertMobilePageSizeByOrientation(TBrimScreenOrientation AOrientation, const QSizeF &ASize)
{
    if (ASize.width() == 0 && ASize.height() == 0)
        return QSizeF(0, 0);
    if (AOrientation == MoPortrait)
        return ASize.height() > ASize.width() ? ASize : ASize.transposed();
    return ASize.height() <= ASize.width() ? ASize : ASize.transposed();
}

QPointF TBrimPageWorker::ContentOriginIn(const TControl *ATarget) const
{
    const QPointF abs = FContent->LocalToAbsolute(QPointF(0, 0));
    return ATarget ? ATarget->AbsoluteToLocal(abs) : abs;
}

TBrimScreenOrientation TBrimPageWorker::ScreenOrientation()
{
    TBrimPageDocument *doc = GetPageDocument();
    return doc ? doc->ScreenOrientation() : MoPortrait;
}

// Only phone and pad pages are turned, and only when the value differs. OnOrientationChanged is
// raised in any case, also when nothing was turned.
void TBrimPageWorker::SetScreenOrientation(TBrimScreenOrientation AValue)
{
    TBrimPageDocument *doc = GetPageDocument();
    if (doc && IsMobileOrPad() && AValue != doc->ScreenOrientation()) {
        doc->SetScreenOrientation(AValue);
        RelayoutByOrientation();
    }
    if (OnOrientationChanged)
        OnOrientationChanged(this, AValue);
}

void TBrimPageWorker::RelayoutByOrientation()
{
    TBrimPageDocument *doc = GetPageDocument();
    if (!doc)
        return;
    FShellFrame->SetScreenOrientation(doc->ScreenOrientation());
    const QSizeF project = FProjectParams.FDefaultPageSize;
    if (project.width() == 0 && project.height() == 0) {
        // Without a default page size in the project, the view area given to the constructor sets
        // the size.
        SetContentSize(FViewAreaSize, false);
    } else {
        const QSizeF size = ConvertMobilePageSizeByOrientation(doc->ScreenOrientation(), project);
        // The shell takes its room around the turned page first.
        FShellFrame->RefreshSize(QSizeF(size.width() + FShellFrame->FramePadding().Right,
                                        size.height() + FShellFrame->FramePadding().Bottom));
        SetContentSize(size, true);
    }
    const QSizeF c = GetContentSize();
    // Written back to the document, because a later load takes the page's size from there.
    doc->SetPageSize(QSize(TruncRound(c.width()), TruncRound(c.height())));
}

// Follows a change of the shell frame. The first such change after a load belongs to the loading,
// so it runs under WsLoadingPage and reports sent through ContentChanged are dropped; FIsLoaded is
// cleared at the end, and later changes count as normal.
void TBrimPageWorker::ShellFrameChanged(QObject *)
{
    if (!FCurrentPage)
        return;
    // Laying out the page anew raises callbacks that may mark it as modified. The flag is kept
    // here and put back after the layout, since a changed frame is no edit of the page.
    const bool modified = FCurrentPage->IsModified();
    const bool wasLoaded = FIsLoaded;
    if (wasLoaded)
        FWorkerStatus = WsLoadingPage;
    FShellFramePadding = FShellFrame->FramePadding();
    if (Size() != FShellFrame->ShellSize()) {
        TBrimAbstractDocument *document = FCurrentPage->Document();
        if (document)
            document->SuspendNotification();
        DoAdjustSize(FShellFrame->ShellSize(), GetContentSize());
        if (FScrollArea)
            FScrollArea->ReAlign(0, 0);
        FCurrentPage->SetIsModified(modified);
        if (document)
            document->RestartNotification();
    }
    if (OnShellFrameChanged)
        OnShellFrameChanged(this);
    if (wasLoaded)
        FWorkerStatus = WsNormal;
    FIsLoaded = false;
}

void TBrimPageWorker::PlaceRotateButton()
{
    if (!FRotateButton)
        return;
    FRotateButton->SetVisible(!FIsPreview);
    if (FIsPreview)
        return;
    const TBounds P = FShellFramePadding;
    const float W = Width();
    const float PW = P.Width();
    auto *button = static_cast<TBrimRotateButton *>(FRotateButton);
    // In landscape the button stands to the right of the page, level with its top. In portrait it
    // stands above the page at the right: with a width of 415, a padding width of 40 and a button
    // of 24 by 24, x is 351, and with a top padding of 80, y is 46.
    if (ScreenOrientation() == MoLandscape) {
        button->SetPosition(QPointF(std::round(W - PW + 10), std::round(P.Top)));
        button->Hint = MessageStrs[msgScreenChangeToPortrait];
    } else {
        button->SetPosition(
            QPointF(std::round(W - button->Width() - PW), std::round(P.Top - button->Height() - 10)));
        button->Hint = MessageStrs[msgScreenChangeToLandscape];
    }
    // The hint manager shows an item's tool tip while the pointer rests on it.
    button->setToolTip(button->Hint);
}

QRectF TBrimPageWorker::GetActualVisualWorkContentRect()
{
    if (!FScrollArea)
        return QRectF(QPointF(0, 0), GetContentSize());
    const QPointF origin = FContent->AbsoluteToLocal(FScrollArea->ScrollAreaControl()->LocalToAbsolute(QPointF(0, 0)));
    // The client size is in unscaled units, so it is divided by the zoom: 800 visible units at
    // 200% show 400 units of the page. The rectangle may reach beyond the content when the page is
    // smaller than the view.
    return QRectF(origin, QSizeF(FScrollArea->ClientWidth() / FScaleValue, FScrollArea->ClientHeight() / FScaleValue));
}

QRectF TBrimPageWorker::GetAbsoluteRect() const
{
    const float m = (GetGripSize2() + 4) / FScaleValue;
    return TSizeMoveControl::GetAbsoluteRect().adjusted(-m, -m, m, m);
}

// ---------------------------------------------------------------- zoom

bool TBrimPageWorker::ReadScaleEntry(const QString &AText, float &AValue)
{
    QString t = AText.trimmed();
    t.remove(QLatin1Char('%'));
    bool ok = false;
    // Only whole percentages are read: 75% gives 0.75, while 12.5% fails. On failure AValue keeps
    // what the caller put in, and GetNextScaleStep uses that for its default.
    const int v = t.trimmed().toInt(&ok);
    if (!ok)
        return false;
    AValue = static_cast<float>(v) / 100.0f;
    return true;
}

float TBrimPageWorker::ZoomEntryValue(const QString &AText) const
{
    bool ok = false;
    // Cuts off the last character whatever it is, so entries must end in the percent sign; 100
    // without one would be read as 10. Unlike ReadScaleEntry this accepts fractions. Text that is
    // no number gives 0.
    const double v = AText.left(AText.size() - 1).toDouble(&ok);
    return ok ? static_cast<float>(v / 100.0) : 0.0f;
}

// With an empty list both limits are 1, which pins the zoom at 100%.
float TBrimPageWorker::MinScale() const
{
    return FZoomRangeList.isEmpty() ? 1.0f : ZoomEntryValue(FZoomRangeList.first());
}

float TBrimPageWorker::MaxScale() const
{
    return FZoomRangeList.isEmpty() ? 1.0f : ZoomEntryValue(FZoomRangeList.last());
}

// Finds the neighbouring entry of FScaleList, which must be in ascending order. With 50%, 100% and
// 200% and a zoom of 100%, up gives 200% and down gives 50%; from 120%, down gives 100%. An empty
// list leaves the zoom as it is.
float TBrimPageWorker::GetNextScaleStep(bool ADownwards) const
{
    const float S = FScaleValue;
    if (FScaleList.isEmpty())
        return S;
    // An entry that cannot be read counts as equal to the current zoom, so the upward search
    // passes over it.
    const auto valueAt = [&](int i) {
        float v = S;
        return ReadScaleEntry(FScaleList[i], v) ? v : S;
    };
    int chosen = -1;
    if (!ADownwards) {
        for (int i = 0; i < FScaleList.size(); ++i)
            if (valueAt(i) > S) {
                chosen = i;
                break;
            }
        if (chosen < 0)
            chosen = static_cast<int>(FScaleList.size()) - 1;
    } else {
        // Above every entry the largest entry below the zoom is the next step.
        chosen = static_cast<int>(FScaleList.size()) - 1;
        for (int i = 0; i < FScaleList.size(); ++i)
            if (valueAt(i) >= S) {
                // The entry before the first one not below the zoom is the next smaller step. At
                // the bottom of the list the first entry is kept.
                chosen = i == 0 ? 0 : i - 1;
                break;
            }
    }
    float v = S;
    return ReadScaleEntry(FScaleList[chosen], v) ? v : S;
}

void TBrimPageWorker::ApplyScale(float AValue)
{
    // The text being typed in place is applied before the page moves under it.
    HideTextInputer(TBrimTextInputer::CommitResult);
    const float old = FScaleValue;
    // Held between the ends of the zoom list, so OnZoomChange may report another value than the
    // one asked for.
    float value = std::max(AValue, MinScale());
    value = std::min(value, MaxScale());
    FScaleValue = value;

    QPointF D;
    if (FScrollArea) {
        TControl *area = FScrollArea->ScrollAreaControl();
        // The middle of the view in the worker's own units. It must be taken before SetScale,
        // because the mapping changes with the zoom.
        const QPointF C =
            AbsoluteToLocal(area->LocalToAbsolute(QPointF(FScrollArea->ClientWidth() / 2, FScrollArea->ClientHeight() / 2)));
        const QList<TBrimComponent *> sel = FActiveGroup ? FActiveGroup->SelItems() : QList<TBrimComponent *>();
        if (sel.isEmpty()) {
            // Keeps the middle of the view in place. A point at 300 units lies at 300 when the
            // zoom is 1 and at 600 when it is 2, so the scroll has to move on by 300.
            D = QPointF((value - old) * C.x(), (value - old) * C.y());
        } else {
            const QRectF R = FActiveGroup->GetAvailableComsRect(sel);
            const QPointF T = mapFromItem(FActiveGroup, R.topLeft());
            // Works as if the selection were first centred at the old zoom and the page then
            // zoomed about its top-left corner. From 1 to 2, with the corner at 100, a width of 40
            // and the view's middle at 300, that is 100 - 180 = -80.
            D = QPointF((value - old) * T.x() - (C.x() - (R.width() / 2 + T.x())) * old,
                        (value - old) * T.y() - (C.y() - (R.height() / 2 + T.y())) * old);
        }
    }
    SetScale(QPointF(value, value));
    // Comes after SetScale, so that the shift is applied to the page at its new size. The overlays
    // are refreshed later still, as they depend on both zoom and position.
    if (FScrollArea)
        FScrollArea->ReAlign(static_cast<float>(D.x()), static_cast<float>(D.y()));
    if (OnZoomChange)
        OnZoomChange(this, old, value);
    RefreshEditGroupMaskLayer(true);
    RefreshScrollViewController(-1, -1);
    FShellFrame->SetPageworkerScale(value);
    UpdateAssistToolbarPos();
    ShowLinkDragButtonbars();
    DispatchEvent(QStringLiteral("onZoom"));
}

void TBrimPageWorker::Scroll()
{
    if (OnScrollChange)
        OnScrollChange(this);
    RefreshEditGroupMaskLayer(true);
    RefreshScrollViewController(0, 0);
    UpdateAssistToolbarPos();
    DispatchEvent(QStringLiteral("onScroll"));
}

// ---------------------------------------------------------------- loading

bool TBrimPageWorker::LoadPage(TBrimPage *APage, bool ADelayFreeCom, bool ANeedSave)
{
    // Thrown outside the try block, so this misuse reaches the caller. Failures of the load itself
    // are turned into OnError and a result of false.
    if (FIsPreview)
        throw ETalvikError(QStringLiteral("Can not use this method in preview state."));
    try {
        Load(APage, ADelayFreeCom, ANeedSave);
        // A null page is allowed: the surface is cleared, and the result is false although nothing
        // went wrong.
        return APage != nullptr;
    } catch (const std::exception &) {
        if (OnError)
            OnError(this, QStringLiteral("ErrLoadPage"));
        return false;
    }
}

void TBrimPageWorker::Reload()
{
    // Loads without saving first, so the components are built again from what the document holds
    // at this moment.
    LoadPage(FCurrentPage, true, false);
}

namespace {

// Lets the shown page refuse to be left, loads, then runs the procedure after
// the delay (at once for 0).
void LeaveAndLoadInPreview(TBrimPageWorker *AWorker, TBrimPage *APage, std::function<void()> AAfterProc,
                           int AAfterProcDelay, bool ADelayFreeCom, bool ANeedSave)
{
    TBrimRootGroup *root = AWorker->RootGroup();
    ForEachCom(root, [](TBrimComponent *c) { c->RestorePropsForInteraction(); });
    // If the page refuses to be left, neither the load nor the procedure follows. The components
    // have already had their properties put back by then.
    if (!root->doBeforeSkipPage())
        return;
    AWorker->Load(APage, ADelayFreeCom, ANeedSave);
    if (!AAfterProc)
        return;
    // The delayed call is tied to the worker as its context object, so Qt drops it if the worker
    // is deleted before the time is up.
    if (AAfterProcDelay <= 0)
        AAfterProc();
    else
        QTimer::singleShot(AAfterProcDelay, AWorker, std::move(AAfterProc));
}

} // namespace

void TBrimPageWorker::LoadPageInPreviewState(TBrimPage *APage, std::function<void()> AAfterProc,
                                             int AAfterProcDelay, bool ADelayFreeCom, bool ANeedSave)
{
    if (!FIsPreview)
        throw ETalvikError(QStringLiteral("Can not use this method in no-preview state."));
    if (!APage)
        return;
    const TInteractionRunControl &run = InteractionRunControl();
    if (run.IsRunning && run.TerminateAllThen && run.IsRunning()) {
        // Nothing of the page being left may play on over the next one: the
        // interactions are ended first, and the load follows with no delay.
        // The page is found again by its ID when the load runs.
        QPointer<TBrimPageWorker> self(this);
        // Copied now, because the page node may be freed before the interactions have ended; APage
        // must not be read for its ID later.
        const QString pageID = APage->ID();
        run.TerminateAllThen([self, APage, pageID, AAfterProc = std::move(AAfterProc), ADelayFreeCom,
                              ANeedSave]() mutable {
            // The worker may be gone or the preview over by the time this runs; the load is then
            // dropped, and so is the procedure.
            if (!self || !self->IsPreview())
                return;
            TBrimAbstractDocument *doc = self->CurrentPage() ? self->CurrentPage()->Document() : nullptr;
            TBrimPage *page = doc ? doc->FindAllPageByID(pageID) : APage;
            if (page)
                LeaveAndLoadInPreview(self, page, std::move(AAfterProc), 0, ADelayFreeCom, ANeedSave);
        });
        // The page has not necessarily changed yet when this returns. Code that needs the new page
        // belongs in AAfterProc.
        return;
    }
    LeaveAndLoadInPreview(this, APage, std::move(AAfterProc), AAfterProcDelay, ADelayFreeCom, ANeedSave);
}

// Replaces the shown page in a fixed order: note the scroll position, end the group edits, clear,
// size, build, restore the position. A null page stops after the clear. If building fails, the
// surface is hidden and emptied and EWorkerLoadPageException is thrown.
void TBrimPageWorker::Load(TBrimPage *APage, bool ADelayFreeCom, bool ANeedSave)
{
    // A source left in the delayed-free queue is no component of the page.
    SetCurrentSourceStyleCom(nullptr);
    HideEditGroupMaskLayer();
    HideScrollViewController();
    // Has to happen while the old page is current and the scroll area still stands on it. The
    // position is used again when that page is next loaded for editing.
    if (FCurrentPage && FScrollArea)
        FCurrentPage->SetLastPagePosition(FScrollArea->PosValue());
    if (OnBeforePageLoad)
        OnBeforePageLoad(this, APage);

    // Any status but WsNormal mutes ContentChanged and MarkCurrentPageChanged, so ending the group
    // edits here does not report a change through them.
    FWorkerStatus = WsChangePage;
    try {
        EndEditAllGroup();
    } catch (...) {
        FWorkerStatus = WsNormal;
        throw;
    }
    FWorkerStatus = WsNormal;

    Clear(ADelayFreeCom, ANeedSave);
    if (!APage)
        return;

    FWorkerStatus = WsLoadingPage;
    try {
        // Set before anything is laid out, because GetPageDocument, and through it SetContentSize,
        // reads the page from here.
        FCurrentPage = APage;
        WatchPage(APage);
        FIsLoaded = true;
        TBrimPageDocument *doc = APage->PageDocument();
        if (!doc)
            throw EWorkerLoadPageException(QStringLiteral("Parse page XML data error!"));
        // Off the document's list of pages it may unload while it is open here.
        APage->SetIsLoadToWorker(true);
        FShellFrame->SetDefaultScreenOrientation(FProjectParams.ScreenOrientation);
        FShellFrame->SetCurrentPage(APage);
        FParams->SetBackgroundColor(doc->BackgroundColor());

        // The page gets its size before the components are built. An empty page size in the
        // document is then filled in below with the content size that results here.
        ApplyPageSize(QSizeF(doc->PageSize()));

        if (doc->DefaultPageSize().isNull())
            doc->SetDefaultPageSize(FProjectParams.FDefaultPageSize);
        if (doc->PageSize().isNull()) {
            const QSizeF c = GetContentSize();
            doc->SetPageSize(QSize(TruncRound(c.width()), TruncRound(c.height())));
        }
        if (doc->MobilePageRatio() == 0)
            doc->SetMobilePageRatio(FProjectParams.PageRatio);

        // The flag is put back to its former value on both paths, not simply switched off, in case
        // a caller had already stopped the notices.
        const bool stop = FRootGroup->IsStopZOrdeChangedNotify();
        FRootGroup->SetIsStopZOrdeChangedNotify(true);
        try {
            const TSceneIndexPause indexPause(scene());
            if (!FIsPreview) {
                // Z-orders become 0, 1, 2 ... in document order and repeated
                // IDs get new ones before anything is built. Each element is
                // put aside as text once built, so the page's tree is gone
                // by the time all its components are there.
                pugi::xml_node controls = doc->ControlsData();
                TBrimControlsParking(*doc, controls).Run([&](const auto &ATake) {
                    FRootGroup->LoadControls(controls, ATake);
                });
            } else {
                // Preview builds from a separate document held only in this block, so the parking
                // used for editing is not needed here.
                std::unique_ptr<pugi::xml_document> preview = CreatePageDocument(APage->Document(), APage);
                if (!preview)
                    throw EWorkerLoadPageException(QStringLiteral("Parse page XML data error!"));
                pugi::xml_node controls = GetChildNode(preview->document_element(), QStringLiteral("controls"));
                FRootGroup->LoadControls(controls);
            }
        } catch (...) {
            FRootGroup->SetIsStopZOrdeChangedNotify(stop);
            throw;
        }
        FRootGroup->SetIsStopZOrdeChangedNotify(stop);

        FUndoManager->SetPageID(APage->ID());
        if (!FAllMasterChildItems.isEmpty()) {
            // Possible only now: targets are checked against the IDs on the page, so all its
            // components must exist first.
            ClearInvalidInteractiveTarget(FAllMasterChildItems);
            FAllMasterChildItems.clear();
        }
        SetPreviewStateAll(FIsPreview);
        if (OnAfterPageLoad)
            OnAfterPageLoad(this, APage);
    } catch (const std::exception &e) {
        SetVisible(false);
        SubmitErrorReport(QStringLiteral("TBrimPageWorker.Load"), QString::fromUtf8(e.what()));
        // The document keeps what it had: nothing of the partly built page is
        // written back.
        try {
            Clear(false, false);
        } catch (const std::exception &) {
        }
        // Reached with the page still current only if the clear above failed too. The observer is
        // removed so that a page that could not be shown is no longer watched.
        if (FCurrentPage == APage) {
            UnwatchPage();
            FCurrentPage = nullptr;
        }
        FWorkerStatus = WsNormal;
        // The actual reason goes to the log only. Callers see this one message for whatever went
        // wrong while building.
        throw EWorkerLoadPageException(QStringLiteral("Parse page XML data error!"));
    }

    if (!FIsPreview && FScrollArea && FScrollArea->PosValue() != APage->LastPagePosition()) {
        FScrollArea->SetPosValue(APage->LastPagePosition());
        // Old and new size are the same here; the call lets listeners catch up with the changed
        // scroll position.
        if (OnContentSizeChanged)
            OnContentSizeChanged(this, FContent->Width(), FContent->Height(), FContent->Width(), FContent->Height());
    }
    FWorkerStatus = WsNormal;
}

bool TBrimPageWorker::SavePageComsData(bool AEndGroupEdit)
{
    if (!FCurrentPage)
        return false;
    if (AEndGroupEdit)
        EndEditAllGroup();
    TBrimPageDocument *doc = FCurrentPage->PageDocument();
    // Must be matched by AfterUpdateData on each way out, which is why the error path below calls
    // it too.
    FCurrentPage->BeforeUpdateData();
    try {
        // Written one top-level element at a time and put aside as text: the
        // whole tree is never built beside the components.
        doc->ClearControls();
        // Owns the node the components are written into, so it has to outlive the whole run.
        pugi::xml_document scratch;
        pugi::xml_node written = scratch.append_child("controls");
        TBrimControlsParking(*doc, written).Run([&](const auto &ATake) {
            FRootGroup->SaveControls(written, ATake);
        });
        // Counts the top-level components only; children inside groups are not included.
        doc->SetComponentCount(static_cast<int>(FRootGroup->Items().size()));
    } catch (...) {
        FCurrentPage->AfterUpdateData();
        throw;
    }
    FCurrentPage->AfterUpdateData();
    return false;
}

// Takes the shown page off the surface. On an error the status is put back and the exception
// passed on, but the page stays current, so the caller still has to drop it, as Load's error path
// and the destructor do. Without a page only the copy counter is reset.
void TBrimPageWorker::Clear(bool ADelayFreeCom, bool ANeedSave)
{
    TCopyHelper::Instance().ResetCounter();
    if (!FCurrentPage)
        return;
    FAllMasterChildItems.clear();
    // A worker being destroyed must stay in that status, or events would be dispatched again after
    // the clear.
    const TPageWorkerStatus keep = FWorkerStatus == WsDestroy ? WsDestroy : WsNormal;
    FWorkerStatus = WsClearingPage;
    try {
        // Sent while the components still exist, so receivers can let go of them before they are
        // deleted.
        Q_EMIT PageWorkerMessages()->ClearPageWorker(this);
        // Must come before the components are deleted, since the page is written from them.
        if (ANeedSave)
            SavePageComsData(true);
        EndEditAllGroup();
        RemoveLinkDragButtonbars();
        // Empties the queue left by earlier deletions. The next call may fill it anew when
        // ADelayFreeCom is set.
        FRootGroup->DestroyDelayedFreeComs();
        {
            const TWholeViewRepaint repaint(scene());
            FRootGroup->DeleteAllComs(ADelayFreeCom, false);
        }
        StopAutoScroll();
        FSnapAlignList.clear();
        HideSnapAlignlines();
        FSelectFrame->HideFrame();
        RefreshAssistToolbar();
        // These lists, like the snap list above, may still name components that have just been
        // deleted.
        FFreezeComItems.clear();
        FGroupChainItems.clear();
        FShellFrame->SetCurrentPage(nullptr);
        FUndoManager->ReleasePage(FCurrentPage->ID());
    } catch (const std::exception &e) {
        SubmitErrorReport(QStringLiteral("TBrimPageWorker.Clear"), QString::fromUtf8(e.what()));
        FWorkerStatus = keep;
        throw;
    }
    FWorkerStatus = keep;
    if (FCurrentPage->IsLoaded())
        FCurrentPage->SetIsLoadToWorker(false);
    UnwatchPage();
    FCurrentPage = nullptr;
}

void TBrimPageWorker::SetPreviewStateAll(bool AValue)
{
    FRootGroup->SetIsPreview(AValue);
    ForEachCom(FRootGroup, [AValue](TBrimComponent *c) { c->SetIsPreview(AValue); });
}

void TBrimPageWorker::SetIsPreview(bool AValue)
{
    if (AValue != FIsPreview) {
        if (AValue) {
            // Noted on entering, because other pages may be loaded during the preview.
            FOldPageBeforePreivew = FCurrentPage;
            // Group edits and the selection belong to editing, so they are closed while the worker
            // still counts as being in edit state.
            EndEditAllGroup();
            if (FActiveGroup)
                FActiveGroup->SelNone(true);
        }
        FIsPreview = AValue;
        FShellFrame->SetIsPreview(AValue);
        if (AValue) {
            HideScrollViewController();
            HideEditGroupMaskLayer();
        }
        if (FRootGroup)
            FRootGroup->SetCanDisplayPopupMenu(!AValue);
        if (!AValue)
            FParams->SetIsDisplayCommentComs(true);
        if (AValue) {
            SetPreviewStateAll(true);
        } else {
            // Components put back what the preview changed in them (a list's
            // choice, a slider's item): that is no edit of the page.
            const TPageWorkerStatus keep = FWorkerStatus;
            // Only the normal status is replaced. If a load or a clear is under way, its own
            // status already mutes the change reports and must survive. The guard below restores
            // the old value even if a component throws.
            if (keep == WsNormal)
                FWorkerStatus = WsPreview;
            auto restore = qScopeGuard([this, keep] { FWorkerStatus = keep; });
            SetPreviewStateAll(false);
        }
        PlaceRotateButton();
    }
    // Focus is taken even when the state did not change.
    SetFocus();
}

// Starts the load interaction of each component that can be a source and has entries. Only the
// first entry is used, and a group starts before its children.
void TBrimPageWorker::StartOnLoadInteraction(TBrimGroup *AGroup)
{
    TBrimGroup *group = AGroup ? AGroup : FRootGroup;
    if (!group)
        return;
    for (TBrimComponent *c : group->Items()) {
        TInteractiveEntries *entries = c->EntryList();
        if (c->IsSupportSetAsSource() && entries && entries->Count() > 0)
            c->StartInteraction(ComEventTypes::Load, entries->Items[0], c);
        if (auto *g = dynamic_cast<TBrimGroup *>(c))
            StartOnLoadInteraction(g);
    }
}

void TBrimPageWorker::BeforeStopPreviewAction()
{
    const int total = FRootGroup->GetTotalComsCount();
    const auto finish = [this] {
        if (OnPreviewStopReadyFinished)
            OnPreviewStopReadyFinished(this);
    };
    // With no components no callback would ever come in, so the end is reported at once.
    if (total == 0) {
        finish();
        return;
    }
    FStopPreviewCount = 0;
    // Set, with the counter at 0, before the components are told to stop, because one may report
    // back immediately. The total was taken beforehand, and the test for equality makes the end
    // come once, with the last of them.
    FRootGroup->OnBeforeStopPreviewAllFinished = [this, total, finish](QObject *) {
        if (++FStopPreviewCount == total)
            finish();
    };
    FRootGroup->BeforeStopPreviewAction();
}

bool TBrimPageWorker::ComInClipAreaInPreview(TBrimComponent *ACom)
{
    if (!ACom || !FRootGroup)
        return false;
    auto *clip = dynamic_cast<TBrimGroup *>(FRootGroup->GetComByAlias(TComXmlHelper::ClipAreaAlias));
    if (!clip)
        return false;
    // Goes up from the component's parent, so any depth of nesting counts, but the clip area
    // itself is not reported as lying inside itself.
    for (TBrimGroup *g = ACom->ParentGroup(); g; g = g->ParentGroup())
        if (g == clip)
            return true;
    return false;
}

// Checks two rules: an ID occurs once on the whole page, and a component's z-order equals its
// index within its own group. The list is empty when both hold. Three items with z-orders 0, 2, 2
// give one entry, for index 1.
QStringList TBrimPageWorker::CheckPageInvariants()
{
    QStringList problems;
    QSet<QString> ids;
    std::function<void(TBrimGroup *)> walk = [&](TBrimGroup *g) {
        const QList<TBrimComponent *> &items = g->Items();
        for (int i = 0; i < items.size(); ++i) {
            TBrimComponent *c = items[i];
            if (ids.contains(c->ID()))
                problems << QStringLiteral("duplicate ID %1").arg(c->ID());
            ids.insert(c->ID());
            if (c->ZOrder() != i)
                problems << QStringLiteral("z-order %1 at %2 of %3").arg(c->ZOrder()).arg(i).arg(c->ID());
            if (auto *child = dynamic_cast<TBrimGroup *>(c))
                walk(child);
        }
    };
    if (FRootGroup)
        walk(FRootGroup);
    return problems;
}

// ---------------------------------------------------------------- look-ups and selection

TBrimComponent *TBrimPageWorker::GetComByGroupIDPath(const QString &AGroupIDPath, const QString &AComID,
                                                     bool ACreateIfNotExist)
{
    return ::GetComByGroupIDPath(FRootGroup, FActiveGroup, AGroupIDPath, AComID, ACreateIfNotExist);
}

void TBrimPageWorker::CreateComInSpecifiedGroup(const QString &AGroupIDPath, const QString &AComXML,
                                                QList<TBrimComponent *> *AComList)
{
    ::CreateComInSpecifiedGroup(FRootGroup, FActiveGroup, AGroupIDPath, AComXML, AComList);
}

// ---------------------------------------------------------------- IWorkerEditor

void TBrimPageWorker::DisplayPropertiesInInspector(const QString &APropName, bool AIsShow, bool AIsUpdateAtOnce)
{
    if (OnComVisibleChangeFromInspector)
        OnComVisibleChangeFromInspector(this, APropName, AIsShow, AIsUpdateAtOnce);
}

void TBrimPageWorker::EnabledPropertiesInInspector(const QString &APropName, bool AIsEnabled)
{
    if (OnComEnableChangeFromInspector)
        OnComEnableChangeFromInspector(this, APropName, AIsEnabled);
}

void TBrimPageWorker::DispatchLibraryChange(TLibType ALibType)
{
    if (OnLibraryChange)
        OnLibraryChange(this, ALibType);
}

// ---------------------------------------------------------------- IPageWorkerLayer

bool TBrimPageWorker::GetIsLandscape()
{
    TBrimPageDocument *doc = GetPageDocument();
    return doc && doc->ScreenOrientation() == MoLandscape;
}

int TBrimPageWorker::GetPageFontSize()
{
    TBrimPageDocument *doc = GetPageDocument();
    return doc ? doc->FontSize() : 0;
}

QString TBrimPageWorker::GetPageFontFamily()
{
    TBrimPageDocument *doc = GetPageDocument();
    return doc ? doc->FontFamily() : QString();
}

QSize TBrimPageWorker::GetLayerContentSize()
{
    const QSizeF c = GetContentSize();
    return QSize(TruncRound(c.width()), TruncRound(c.height()));
}

QSize TBrimPageWorker::GetLayerSize()
{
    return QSize(TruncRound(Width()), TruncRound(Height()));
}

TControl *TBrimPageWorker::GetContentGroup()
{
    return FRootGroup;
}

// Reports pass only in the normal status; what components send while a page is loaded, cleared or
// taken out of preview is dropped.
void TBrimPageWorker::ContentChanged(QObject *ASender, TPageContentChangedType AType)
{
    if (FWorkerStatus != WsNormal)
        return;
    if (OnContentChanged)
        OnContentChanged(ASender, AType);
}

void TBrimPageWorker::MarkCurrentPageChanged()
{
    if (FCurrentPage && FWorkerStatus == WsNormal)
        FCurrentPage->SetIsModified(true);
}

// Removes interaction targets that name no component of the current page, in the given components
// and all their children. The page's components must all be loaded, or valid targets would be
// taken for lost ones.
void TBrimPageWorker::ClearInvalidInteractiveTarget(const QList<TBrimComponent *> &AComs)
{
    if (AComs.isEmpty())
        return;
    QSet<QString> pageIds;
    ForEachCom(FRootGroup, [&](TBrimComponent *c) { pageIds.insert(c->ID()); });
    std::function<void(TBrimComponent *)> clean = [&](TBrimComponent *c) {
        // IDs are collected first and removed after the loops, since removing changes the very
        // lists being walked. Each ID is noted once: targets A, B, B on a page that has only A
        // lead to a single removal of B.
        QStringList gone;
        if (TInteractiveEntries *entries = c->MadeEntryList())
            for (int e = 0; e < entries->Count(); ++e) {
                const TInteractiveEventList &events = entries->Items[e]->Data.EventItems;
                for (int i = 0; i < events.Count(); ++i)
                    for (int b = 0; b < events[i]->BehaviourItems.Count(); ++b) {
                        const TInteractiveTargetList &targets = events[i]->BehaviourItems[b]->TargetItems;
                        for (int t = 0; t < targets.Count(); ++t)
                            if (!pageIds.contains(targets[t]->TargetID) && !gone.contains(targets[t]->TargetID))
                                gone << targets[t]->TargetID;
                    }
            }
        for (const QString &id : gone)
            c->RemoveInteractiveTargetByID(id);
        if (auto *g = dynamic_cast<TBrimGroup *>(c))
            for (TBrimComponent *child : g->Items())
                clean(child);
    };
    for (TBrimComponent *c : AComs)
        clean(c);
}

void TBrimPageWorker::WorkerMouseDown(TMouseButton AButton, TShiftState AShift, const QPointF &APos)
{
    const QPointF p = AbsoluteToLocal(APos);
    MouseDown(AButton, AShift, static_cast<float>(p.x()), static_cast<float>(p.y()));
}

// --- undo records

void TBrimPageWorker::AddOrderUndo(TBrimComponent *ACom, int AOldZOrder, int ANewZOrder)
{
    FUndoRecorder.AddOrderUndo(ACom, AOldZOrder, ANewZOrder);
}

void TBrimPageWorker::AddPropertyUndo(const QList<TPropertyUndoEntry> &AEntries)
{
    FUndoRecorder.AddPropertyUndo(AEntries);
}

void TBrimPageWorker::AddOrdersUndo(const QList<TOrderUndoEntry> &AEntries)
{
    FUndoRecorder.AddOrdersUndo(AEntries);
}

void TBrimPageWorker::AddDeleteUndo(const QList<TDeleteUndoEntry> &AEntries)
{
    FUndoRecorder.AddDeleteUndo(AEntries);
}

void TBrimPageWorker::AddCreateUndo(const QList<TBrimComponent *> &AComs)
{
    FUndoRecorder.AddCreateUndo(AComs);
}

void TBrimPageWorker::AddLockUndo(const QList<TBrimComponent *> &AComs, TLockType AType)
{
    FUndoRecorder.AddLockUndo(AComs, AType);
}

void TBrimPageWorker::AddLockSizeUndo(const QList<TBrimComponent *> &AComs)
{
    FUndoRecorder.AddLockSizeUndo(AComs, LtLock);
}

void TBrimPageWorker::AddGroupUndo(TBrimGroup *AGroup, TGroupType AType, const QList<TBrimComponent *> &AComs)
{
    FUndoRecorder.AddGroupUndo(AGroup, AType, AComs);
}

// ---------------------------------------------------------------- IPageWorkerParams

void TBrimPageWorker::ApplyParamChange()
{
    // The parameters are created before the shell and the content, hence the null tests here and
    // below.
    if (FShellFrame) {
        FShellFrame->SetIsShowGrid(FParams->IsShowGrid());
        FShellFrame->SetGridSize(FParams->SnapGridSize());
        FShellFrame->SetGridColor(FParams->GridLineColor());
        // Custom colours are handed over only when the default look is off, so switching to the
        // default does not overwrite the frame's own.
        if (!FParams->IsShellFrameDrawDefault()) {
            FShellFrame->SetFillColor(FParams->ShellFrameFillColor());
            FShellFrame->SetBorderColor(FParams->ShellFrameStrokeColor());
        }
        FShellFrame->SetUseDefaultTheme(FParams->IsShellFrameDrawDefault());
        FShellFrame->Repaint();
    }
    if (FContent)
        FContent->SetBackgroundColor(FParams->BackgroundColor());
    Repaint();
}

void TBrimPageWorker::ApplySnapAlignLinesColor()
{
    // The centre and middle lines keep their own colour.
    for (TBrimSnapAlignLine *line : {FLeftSnapAlignLine, FRightSnapAlignLine, FTopSnapAlignLine, FBottomSnapAlignLine})
        if (line)
            line->SetColor(FParams->SnapAlignLineColor());
    Repaint();
}

void TBrimPageWorker::ApplyIsDispalyLinkArea()
{
    if (!FRootGroup)
        return;
    if (FIsPreview)
        ForEachCom(FRootGroup, [](TBrimComponent *c) { c->Repaint(); });
    FRootGroup->SetLinkAreaOpacity(FParams->IsDisplayLinkArea() ? 0.3f : 0.0f);
}

void TBrimPageWorker::ApplyIsDisplayLinkAreaWhenHover()
{
    if (FRootGroup && FIsPreview)
        ForEachCom(FRootGroup, [](TBrimComponent *c) { c->Repaint(); });
}

void TBrimPageWorker::ApplyIsDisplayCommentComs()
{
    if (!FRootGroup)
        return;
    const bool show = FParams->IsDisplayCommentComs();
    // Looks at the top level only; comment components inside groups are not touched.
    for (TBrimComponent *c : FRootGroup->Items())
        if (c->IsCommentCom())
            c->SetVisible(show);
    Repaint();
}

// ---------------------------------------------------------------- pictures

QImage TBrimPageWorker::CreateScreenShotByScale(float AScale, TBrimPage *APage, bool AOnlyContent,
                                                bool IsBgTransparent, bool IsAddBorder, bool IsIncludeOutComs,
                                                bool IsIncludeCommentComs, bool IsIncludeOutCommentComs)
{
    TWorkerPictureOptions options;
    options.Scale = AScale;
    options.OnlyContent = AOnlyContent;
    options.IsBgTransparent = IsBgTransparent;
    options.IsAddBorder = IsAddBorder;
    options.IsIncludeOutComs = IsIncludeOutComs;
    options.IsIncludeCommentComs = IsIncludeCommentComs;
    options.IsIncludeOutCommentComs = IsIncludeOutCommentComs;
    // Any standard exception from here on, including one from loading another page, ends in a null
    // image. Callers have to test the result with isNull.
    try {
        IWorkerPictureMaker *maker = WorkerPictureMaker();
        if (!maker)
            RaiseError(QStringLiteral("No page pictures can be made here."));
        if (FRootGroup)
            FRootGroup->SelNone(true);
        // Ends the group edits and writes the page first, so the picture and the document agree
        // and a change of page below loses nothing.
        SavePageComsData(true);
        if (APage && APage != FCurrentPage) {
            TBrimPage *previous = FCurrentPage;
            Load(APage, false, true);
            // Brings back the page that was shown before. It runs after success and after failure,
            // and does nothing if no page was open.
            const auto back = [&] {
                if (previous) {
                    Load(previous, false, true);
                    SavePageComsData(false);
                }
            };
            QImage image;
            try {
                image = maker->SnapPage(this, options);
            } catch (...) {
                // The page shown before comes back also when the picture fails.
                back();
                throw;
            }
            back();
            return image;
        }
        return maker->SnapPage(this, options);
    } catch (const std::exception &e) {
        SubmitErrorReport(QStringLiteral("TBrimPageWorker.CreateScreenShotByScale"), QString());
        Log()->Error(QStringLiteral("Page picture failed: ") + QString::fromUtf8(e.what()));
        return QImage();
    }
}

// Makes a small picture of the page without grid. Everything switched for it is switched back
// below, and errors are caught in between, so a failed picture gives a null image but still
// restores the state.
QImage TBrimPageWorker::CreatePageThumb()
{
    const QList<TBrimComponent *> selected = FActiveGroup ? FActiveGroup->SelItems() : QList<TBrimComponent *>();
    for (TBrimComponent *c : selected)
        c->SetIsMakingSnapShot(true);
    const bool grid = FParams->IsShowGrid();
    // Switched off behind the options' back: the screenshot must not change them.
    const bool optionGrid = GetAppOption()->Worker.IsShowGrid;
    FParams->SetIsShowGrid(false);
    GetAppOption()->Worker.IsShowGrid = optionGrid;

    QImage thumb;
    const QSizeF target(BrimThumbSize, BrimThumbSize);
    const TBrimPlatform platform = FProjectParams.BrimPlatform;
    try {
        if (platform == MtMobile || platform == MtPad || platform == MtDesktop) {
            // The root group is given the page's colour only for the picture, and this is undone
            // on both paths.
            FRootGroup->SetIsApplyColor(true);
            if (TBrimPageDocument *doc = GetPageDocument())
                FRootGroup->SetColor(doc->BackgroundColor());
            try {
                thumb = SnapRootGroupRect(FRootGroup, FRootGroup->LocalRect(), target, 1.0, 0);
            } catch (...) {
                FRootGroup->SetIsApplyColor(false);
                throw;
            }
            FRootGroup->SetIsApplyColor(false);
        } else {
            // On the other platforms the picture is cut to the area the components take up. An
            // empty page has no such area and uses the whole root group.
            QRectF r = FRootGroup->LocalRect();
            if (!FRootGroup->Items().isEmpty())
                r = FRootGroup->GetAvailableComsRect(FRootGroup->Items());
            thumb = SnapRootGroupRect(FRootGroup, r, target, 1.0, 0);
        }
    } catch (const std::exception &) {
        thumb = QImage();
    }
    for (TBrimComponent *c : selected)
        c->SetIsMakingSnapShot(false);
    FParams->SetIsShowGrid(grid);
    GetAppOption()->Worker.IsShowGrid = optionGrid;
    return thumb;
}

void TBrimPageWorker::AfterPaint(TCanvas &Canvas)
{
    if (FIsPreview || !FContent)
        return;
    TStrokeBrush stroke(TBrushKind::Solid, FContentBorderColor);
    // One unit on screen at each zoom: at 200% the line is half a page unit thick. The rectangle
    // is widened by half of that, so the border runs just outside the content and covers none of
    // it.
    stroke.Thickness = 1.0f / FScaleValue;
    const QRectF r = FContent->BoundsRect().adjusted(-stroke.Thickness / 2, -stroke.Thickness / 2,
                                                     stroke.Thickness / 2, stroke.Thickness / 2);
    Canvas.DrawRect(r, 0, 0, AllCorners, AbsoluteOpacity(), stroke);
}

// ---------------------------------------------------------------- top layer and page sizer

void TBrimPageWorker::ShowTopLayer()
{
    if (!FScrollArea)
        return;
    TControl *area = FScrollArea->ScrollAreaControl();
    // The layer belongs to the scroll area and not to the zoomed worker, so it covers just the
    // visible part and its coordinates are unscaled. That is why GroupRectOf divides by the zoom.
    if (FTopLayer->ParentControl() != area)
        FTopLayer->SetParentControl(area);
    FTopLayer->SetPosition(QPointF(0, 0));
    FTopLayer->SetSize(FScrollArea->ClientWidth(), FScrollArea->ClientHeight());
    FTopLayer->BringToFront();
    FTopLayer->SetVisible(true);
}

void TBrimPageWorker::HideTopLayer()
{
    FTopLayer->SetVisible(false);
}

QSizeF TBrimPageWorker::PageSizerMinSize()
{
    if (!IsMobileOrPad())
        return QSizeF(200, 200);
    TBrimPageDocument *doc = GetPageDocument();
    const bool same = !doc || doc->ScreenOrientation() == FProjectParams.ScreenOrientation;
    const int side = same ? FProjectParams.FDefaultPageSize.height() : FProjectParams.FDefaultPageSize.width();
    // The width is left free, as phone and pad pages are sized only by their bottom edge. With a
    // default of 375 by 667, a page turned against the project and a bottom padding of 120, the
    // smallest height is 375 + 120 = 495.
    return QSizeF(0, std::round(side + FShellFramePadding.Bottom));
}

void TBrimPageWorker::ShowPageSizer(const QPointF &APressPoint, TMouseButton AButton, TShiftState AShift)
{
    FPageWorkerSizer->SetPosition(QPointF(0, 0));
    // Size and position must be set before the press is passed on, because HitSizeGrip measures
    // the grips from the sizer's own rectangle.
    FPageWorkerSizer->SetSize(Width(), Height());
    FPageWorkerSizer->SetMinSize(PageSizerMinSize());
    FPageWorkerSizer->BringToFront();
    FPageWorkerSizer->SetVisible(true);
    const QPointF p = FPageWorkerSizer->AbsoluteToLocal(LocalToAbsolute(APressPoint));
    // The press went to the worker, not to the sizer that has only now appeared. It is repeated
    // here, in the sizer's coordinates, so the drag can begin without a second click.
    FPageWorkerSizer->MouseDown(AButton, AShift, static_cast<float>(p.x()), static_cast<float>(p.y()));
}

void TBrimPageWorker::HidePageSizer()
{
    FPageWorkerSizer->SetVisible(false);
}

// ---------------------------------------------------------------- pointer input

void TBrimPageWorker::DoMouseLeave()
{
    TSizeMoveControl::DoMouseLeave();
    setCursor(Qt::ArrowCursor);
}

// Deliberately empty: the content border is drawn by AfterPaint instead.
void TBrimPageWorker::Paint(TCanvas &) {}

// ---------------------------------------------------------------- render host

TBrimPageRenderHost::TBrimPageRenderHost(const QSizeF &AViewSize) : TControl(nullptr), FScene(new TControlScene())
{
    // No view looks into this scene, so a spatial index buys nothing; and
    // with no event loop to build one, each change of a control's clipping
    // (every shape sets its own as it loads) searches the list of all items
    // still waiting for the index.
    FScene->setItemIndexMethod(QGraphicsScene::NoIndex);
    SetSize(static_cast<float>(AViewSize.width()), static_cast<float>(AViewSize.height()));
    // The scene takes ownership of an item added to it, which the destructor has to undo.
    FScene->addItem(this);
}

TBrimPageRenderHost::~TBrimPageRenderHost()
{
    Destroying();
    // Owned workers go while the host is still whole.
    while (!Controls().empty())
        delete Controls().back();
    // Taken out first, because a scene deletes the items it still holds, and this object is
    // already being destroyed.
    FScene->removeItem(this);
    delete FScene;
}
