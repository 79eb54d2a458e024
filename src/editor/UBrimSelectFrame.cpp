/*
 * Keeps a frame around the selected components of the active group and turns pointer input on it
 * into moving, sizing, copying and changes of the selection. Refresh lays the frame over the
 * selection. Hovering fills the hot flags, which drive cursor and grip colour; MouseDown then
 * settles the gesture, MouseMove runs MoveStep or SizeStep on the frame, and MouseUp carries the
 * outcome over to the components and records an undo command. Snapping goes through the page
 * worker's snap list, which the Calc methods clear and read at each step.
 */
#include "editor/UBrimSelectFrame.h"

#include "components/core/UBrimComIntf.h"
#include "components/core/UBrimCurveIntf.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimGroupExts.h"
#include "components/core/UBrimScrollViewContent.h"
#include "editor/UBrimCurvedLineAdjuster.h"
#include "editor/UBrimGaper.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UBrimRepeaterHander.h"
#include "editor/UBrimSnapAlignLine.h"
#include "editor/UUndo.h"
#include "editor/messages/UBrimDispatchMessage.h"
#include "interactions/UBrimLinksData.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>

#include <cmath>
#include <memory>

namespace {

// Component kinds the frame draws and handles in their own way.
bool IsArrowCom(const TBrimComponent *ACom)
{
    return ACom && (ACom->TypeID() == QLatin1String("Arrow") || ACom->TypeID() == QLatin1String("Line"));
}

bool IsRepeaterCom(const TBrimComponent *ACom)
{
    return ACom && ACom->TypeID() == QLatin1String("Repeater");
}

bool IsMasterInstanceCom(const TBrimComponent *ACom)
{
    return ACom && ACom->TypeID() == QLatin1String("Master");
}

bool HasWideSelBorder(TBrimComponent *ACom)
{
    return dynamic_cast<IWideSelBorderCom *>(ACom) != nullptr;
}

// Nearest integer, halves to even.
float RoundEven(double AValue)
{
    // nearbyint follows the current rounding mode, which by default sends halves to the even side:
    // 2.5 gives 2 and 3.5 gives 4.
    return static_cast<float>(std::nearbyint(AValue));
}

// Whether a coordinate lies between grid lines.
bool IsOffGrid(double AValue, int AGrid)
{
    // AGrid must be above 0, as fmod by 0 gives NaN and that would count as off the grid. The
    // callers check the grid size first.
    return std::fmod(AValue, static_cast<double>(AGrid)) != 0.0;
}

// Containment with the left and top sides in and the right and bottom out.
bool HalfOpenContains(const QRectF &ARect, const QPointF &APoint)
{
    // QRectF::contains takes in all four sides. Here a point on the side shared by two touching
    // rectangles belongs to one of them only, and an empty rectangle contains nothing.
    return APoint.x() >= ARect.left() && APoint.x() < ARect.right() && APoint.y() >= ARect.top() &&
           APoint.y() < ARect.bottom();
}

constexpr TAlphaColor ColorNormal = 0xFF41C7D6;
// Also the fill of a hot grip, see SetGripColors.
constexpr TAlphaColor ColorSizeLocked = 0xFFFE4066;
constexpr TAlphaColor ColorAutoSize = 0xFF0000FF;
constexpr TAlphaColor ColorMaster = 0xFFFF33CC;
constexpr TAlphaColor ColorRepeater = 0xFF007FFF;
constexpr TAlphaColor ColorTablePart = 0xFFEEEEEE;

TTableEditorCreator &TableEditorCreator()
{
    // Built at first use, so a creator may be registered during static initialisation in whatever
    // order the source files are initialised.
    static TTableEditorCreator creator;
    return creator;
}

} // namespace

// The creator is looked up in the constructor of a frame, so it must be registered before the
// frame is made; frames that already exist do not get an editor later.
void RegisterTableEditorCreator(TTableEditorCreator ACreator)
{
    TableEditorCreator() = std::move(ACreator);
}

TBrimSelectFrame::TBrimSelectFrame(TBrimPageWorker *APageWorker)
    : TSizeMoveControl(APageWorker), FPageWorker(APageWorker)
{
    FIsMoving = false;
    SetCanFocus(true);
    SetRestrictSize(true);
    SetRestrictSizeWithParentControl(false);
    SelGripFill = TBrush(TBrushKind::Solid, 0xFFFFFFFF);
    SelFill = TBrush(TBrushKind::Solid, ColorNormal);
    SizeLabelFill = TBrush(TBrushKind::Solid, 0xFF000000);
    SelGripStroke = TStrokeBrush(TBrushKind::Solid, 0xFFFFFFFF);
    SelStroke = TStrokeBrush(TBrushKind::Solid, ColorNormal);
    // Grips keep their screen size, so the painted area follows the zoom.
    FPageWorker->AddEventListener(QStringLiteral("onZoom"), MakeWorkerEventProc([this] { UpdatePaintMargin(); }));
    // Sets the margin for the present zoom; the listener above reacts to later changes only.
    UpdatePaintMargin();
    CreateRepeaterHandles();
    // The table editor is optional, which is why its users test the pointer first.
    if (TableEditorCreator())
        FTableEditor = TableEditorCreator()(this);
}

TBrimSelectFrame::~TBrimSelectFrame() = default;

// ---------------------------------------------------------------- helpers

TBrimGroup *TBrimSelectFrame::ActiveGroup() const
{
    return FPageWorker->ActiveGroup();
}

int TBrimSelectFrame::SelCount() const
{
    // Gives 0 without an active group. A count of 1 therefore also means that FirstSel returns a
    // component, and many callers rely on that without testing the pointer.
    TBrimGroup *group = ActiveGroup();
    return group ? static_cast<int>(group->SelItems().size()) : 0;
}

TBrimComponent *TBrimSelectFrame::FirstSel() const
{
    TBrimGroup *group = ActiveGroup();
    return group && !group->SelItems().isEmpty() ? group->SelItems().first() : nullptr;
}

bool TBrimSelectFrame::IsSingleWideBorderSel() const
{
    return SelCount() == 1 && HasWideSelBorder(FirstSel());
}

bool TBrimSelectFrame::IsWorkerPreview() const
{
    return FPageWorker->IsPreview();
}

// Callers divide by the result, so a scale of zero or below is replaced by 1.
float TBrimSelectFrame::Zoom() const
{
    const float zoom = FPageWorker->ScaleValue();
    return zoom > 0 ? zoom : 1.0f;
}

QPointF TBrimSelectFrame::ScreenPos(const QPointF &ALocal) const
{
    return LocalToAbsolute(ALocal);
}

void TBrimSelectFrame::SetIsPreview(bool AValue)
{
    FIsPreview = AValue;
    Repaint();
}

// Two flags because FIsMouseDown is switched off while Alt turns a move into a copy;
// FOriginIsMouseDown remembers the press, and MouseMove restores the other from it.
void TBrimSelectFrame::SetMouseDownState(bool AValue)
{
    FOriginIsMouseDown = AValue;
    FIsMouseDown = AValue;
}

void TBrimSelectFrame::RefreshTableEditor()
{
    if (!FTableEditor)
        return;
    // The editor serves a single selected table outside preview. For anything else it is hidden
    // first and then loses its table.
    TBrimComponent *first = SelCount() == 1 ? FirstSel() : nullptr;
    auto *table = dynamic_cast<ITable *>(first);
    if (table && !IsWorkerPreview()) {
        FTableEditor->SetMaster(table);
        return;
    }
    FTableEditor->HideSelf();
    FTableEditor->SetMaster(nullptr);
}

// Runs from Refresh when nothing is selected, and from MouseUp in preview while a selection may
// still exist, so it must not depend on either state.
void TBrimSelectFrame::HideFrame()
{
    FPageWorker->HoldPagePicture(false);
    if (FHander)
        FHander->HideHander();
    RefreshTableEditor();
    SetVisible(false);
    SetPosition(QPointF(0, 0));
    SetSize(0, 0);
}

void TBrimSelectFrame::UpdateRestrictRect()
{
    SetRestrictSizeRect(FPageWorker->GetComsAvailablePositionArea());
}

// Half the side of a grip in the frame's own units. Dividing by the zoom keeps the size on screen:
// at zoom 0.5 the value is twice FGripSize.
float TBrimSelectFrame::GetGripSize2() const
{
    return FGripSize / Zoom();
}

bool TBrimSelectFrame::CanSizeProportionally()
{
    TBrimComponent *c = FirstSel();
    // c may be null; the count is tested first so that it is not used then.
    return SelCount() == 1 && FIsProportionSizing && c->IsSizingProportionAllowed();
}

// ---------------------------------------------------------------- following the selection

void TBrimSelectFrame::Refresh()
{
    TBrimGroup *group = ActiveGroup();
    if (!group || group->SelItems().isEmpty()) {
        HideFrame();
        return;
    }
    const QList<TBrimComponent *> sel = group->SelItems();
    // The components' rectangle is in the group's coordinates, and PosOffset takes it to those of
    // the frame. With an offset of 100 a rectangle at x 20 puts the frame at x 120.
    const QRectF r = group->GetAvailableComsRect(sel).translated(group->PosOffset());
    SetPosition(r.topLeft());
    SetSize(static_cast<float>(r.width()), static_cast<float>(r.height()));
    ConfirmSizeModeAndMinSize();
    // Back to the group's coordinates, 20 in the example above. MouseUp passes the same kind of
    // offset to AdjustComBound after a sizing.
    const QPointF offset = Position() - group->PosOffset();
    for (TBrimComponent *c : sel)
        FPageWorker->RecordComLayoutRatios(c, static_cast<float>(offset.x()), static_cast<float>(offset.y()), this);
    RefreshRepeaterHandles();
    RefreshTableEditor();
    SetHitTest(true);
    SetVisible(true);
    BringToFront();
    // A shown curve adjuster takes every press over the page, the frame's too.
    if (TControl *adjuster = FPageWorker->ArrowCurveAdjuster(); adjuster && adjuster->Visible()
        && adjuster->ParentControl() == ParentControl())
        adjuster->BringToFront();
    UpdatePaintMargin();
    Repaint();
    // While a value comes from the inspector the frame does not take the keyboard, and OnFocused
    // is not called either.
    if (!FPageWorker->IsValueFromInspector()) {
        // A table edited cell by cell keeps the keyboard in its editor.
        if (FTableEditor && FTableEditor->IsEditingCells())
            FTableEditor->FocusSelf();
        else
            SetFocus();
        if (OnFocused)
            OnFocused(this);
    }
}

// Works out the smallest size the frame may take. For several components it is the largest demand
// per axis, and one that cannot be sized along an axis demands its present length there. Take one
// sizable in width only, 80 x 30 with minimum 20 x 10, and a fixed one of 50 x 40: the width needs
// max(20, 50) = 50 and the height max(30, 40) = 40.
void TBrimSelectFrame::ConfirmSizeModeAndMinSize()
{
    TBrimGroup *group = ActiveGroup();
    const QList<TBrimComponent *> sel = group ? group->SelItems() : QList<TBrimComponent *>();
    if (sel.size() == 1) {
        TBrimComponent *c = sel.first();
        FAllComsIsFixedSize = c->SizeModes().IsEmpty();
        SetMinSize(c->GetMinSize());
        return;
    }
    bool fixed = true;
    qreal mw = 0, mh = 0;
    for (TBrimComponent *c : sel) {
        const TDirections modes = c->SizeModes();
        const QSizeF min = c->GetMinSize();
        const bool hori = modes.Contains(SmHori), vert = modes.Contains(SmVert);
        // A component without size modes adds its full size but does not clear the fixed flag; it
        // takes at least one sizable component to do that.
        if (!hori && !vert) {
            mw = std::max<qreal>(mw, c->Width());
            mh = std::max<qreal>(mh, c->Height());
            continue;
        }
        fixed = false;
        if (hori && !vert) {
            mw = std::max(mw, min.width());
            mh = std::max(mh, std::max<qreal>(c->Height(), min.height()));
        } else if (vert && !hori) {
            mw = std::max(mw, std::max<qreal>(c->Width(), min.width()));
            mh = std::max(mh, min.height());
        } else {
            mw = std::max(mw, min.width());
            mh = std::max(mh, min.height());
        }
    }
    // Stays true for an empty selection, with a minimum size of 0 x 0.
    FAllComsIsFixedSize = fixed;
    SetMinSize(QSizeF(mw, mh));
}

// Applies a number set for the whole selection. A position is turned into a shift, so the
// components keep their distances: a frame at x 50 set to 70 moves each of them by 20. Widths and
// heights below 1 are ignored. No undo command is made here.
void TBrimSelectFrame::ChangeSelComBound(const QString &APropName, int AValue)
{
    TBrimGroup *group = ActiveGroup();
    if (!group)
        return;
    const QList<TBrimComponent *> sel = group->SelItems();
    if (APropName == QLatin1String("X")) {
        // Read before the frame is moved below, otherwise the shift would come out as 0.
        const float dx = static_cast<float>(AValue) - X();
        for (TBrimComponent *c : sel)
            c->SetX(c->X() + dx);
        SetPosition(QPointF(AValue, Y()));
    } else if (APropName == QLatin1String("Y")) {
        const float dy = static_cast<float>(AValue) - Y();
        for (TBrimComponent *c : sel)
            c->SetY(c->Y() + dy);
        SetPosition(QPointF(X(), AValue));
    } else if ((APropName == QLatin1String("Width") || APropName == QLatin1String("Height")) && AValue >= 1) {
        if (APropName == QLatin1String("Width"))
            SetWidth(static_cast<float>(AValue));
        else
            SetHeight(static_cast<float>(AValue));
        for (TBrimComponent *c : sel)
            FPageWorker->AdjustComBound(c, X(), Y(), this);
    }
    group->Repaint();
}

bool TBrimSelectFrame::HitAvailable(TShiftState AShift) const
{
    using F = TShiftStateFlag;
    // Exact comparisons: a left press that also carries Ctrl or the double-click flag does not
    // match. MouseDown then goes on to its Shift and Ctrl handling, or does nothing.
    if (AShift == TShiftState(F::ssLeft) || AShift == TShiftState(F::ssRight))
        return true;
    if (AShift.testFlag(F::ssAlt))
        return true;
    // Shift over a hot corner means proportional sizing; elsewhere it is left for changing the
    // selection.
    return AShift.testFlag(F::ssShift) && (FHot_LT || FHot_LB || FHot_RT || FHot_RB);
}

// ---------------------------------------------------------------- grips

QPointF TBrimSelectFrame::GripCenter(TGrip AGrip) const
{
    const qreal w = Width(), h = Height();
    switch (AGrip) {
    case GripL: return QPointF(0, h / 2);
    case GripT: return QPointF(w / 2, 0);
    case GripR: return QPointF(w, h / 2);
    case GripB: return QPointF(w / 2, h);
    case GripLT: return QPointF(0, 0);
    case GripRT: return QPointF(w, 0);
    case GripRB: return QPointF(w, h);
    case GripLB: return QPointF(0, h);
    }
    return QPointF();
}

QRectF TBrimSelectFrame::GripRect(TGrip AGrip) const
{
    const qreal g = GetGripSize2();
    const QPointF c = GripCenter(AGrip);
    // Centred on the corner or the middle of a side, so half of a grip lies outside the frame.
    // PaintMargin makes room for that.
    return QRectF(c.x() - g, c.y() - g, 2 * g, 2 * g);
}

QRectF TBrimSelectFrame::GripHitRect(TGrip AGrip) const
{
    return InflateGripRect(GripRect(AGrip));
}

// Returns a reference so that the same lookup serves reading and writing.
bool &TBrimSelectFrame::HotFlag(TGrip AGrip)
{
    switch (AGrip) {
    case GripL: return FHot_L;
    case GripT: return FHot_T;
    case GripR: return FHot_R;
    case GripB: return FHot_B;
    case GripLT: return FHot_LT;
    case GripRT: return FHot_RT;
    case GripRB: return FHot_RB;
    case GripLB: return FHot_LB;
    }
    return FHot_L;
}

bool TBrimSelectFrame::IsHot(TGrip AGrip) const
{
    return const_cast<TBrimSelectFrame *>(this)->HotFlag(AGrip);
}

void TBrimSelectFrame::SetHot(TGrip AGrip, bool AValue)
{
    bool &flag = HotFlag(AGrip);
    // Hovering calls this at each move, so the frame is repainted only when a flag really changes.
    if (flag == AValue)
        return;
    flag = AValue;
    Repaint();
}

// Proportional sizing takes the side grips away, because a side alone cannot keep the ratio.
// Corners need both directions, unless several components are sized together.
bool TBrimSelectFrame::IsGripApplicable(TGrip AGrip, bool AMulti, TDirections AModes) const
{
    switch (AGrip) {
    case GripL:
    case GripR: return (AMulti || AModes.Contains(SmHori)) && !FIsProportionSizing;
    case GripT:
    case GripB: return (AMulti || AModes.Contains(SmVert)) && !FIsProportionSizing;
    default: return AMulti || (AModes.Contains(SmHori) && AModes.Contains(SmVert));
    }
}

// Looks for the grip under the press and raises its FCanSize flag, which makes the following moves
// a sizing.
bool TBrimSelectFrame::HitSizeGrip()
{
    TBrimComponent *first = FirstSel();
    if (!first)
        return false;
    // If none of several components can be sized, this is false and the first one's empty modes
    // rule out every grip.
    const bool multi = SelCount() >= 2 && !IsWorkerPreview() && !FAllComsIsFixedSize;
    const TDirections modes = first->SizeModes();
    // The first match wins, so where the grips of a small frame overlap, sides go before corners.
    static constexpr TGrip Order[] = {GripL, GripT, GripR, GripB, GripLT, GripRT, GripRB, GripLB};
    for (TGrip grip : Order) {
        if (!IsGripApplicable(grip, multi, modes) || !HalfOpenContains(GripHitRect(grip), FMouseDownPos))
            continue;
        switch (grip) {
        case GripL: FCanSize_L = true; break;
        case GripT: FCanSize_T = true; break;
        case GripR: FCanSize_R = true; break;
        case GripB: FCanSize_B = true; break;
        case GripLT: FCanSize_LT = true; break;
        case GripRT: FCanSize_RT = true; break;
        case GripRB: FCanSize_RB = true; break;
        case GripLB: FCanSize_LB = true; break;
        }
        return true;
    }
    return false;
}

// Tests all eight grips, whether or not the selection can be sized by them.
bool TBrimSelectFrame::IsSizeHotContainPoint(const QPointF &AAbsolutePos) const
{
    const QPointF p = AbsoluteToLocal(AAbsolutePos);
    static constexpr TGrip All[] = {GripL, GripT, GripR, GripB, GripLT, GripRT, GripRB, GripLB};
    for (TGrip grip : All)
        if (HalfOpenContains(GripHitRect(grip), p))
            return true;
    return false;
}

void TBrimSelectFrame::UpdateHotGrips(const QPointF &APoint)
{
    TBrimComponent *first = FirstSel();
    const bool single = SelCount() == 1;
    const TDirections modes = first ? first->SizeModes() : TDirections();
    // With several components selected all grips react. For a single one the flags of directions
    // it cannot be sized in are left untouched here.
    const bool hori = !single || modes.Contains(SmHori);
    const bool vert = !single || modes.Contains(SmVert);
    const bool corners = !single || (modes.Contains(SmHori) && modes.Contains(SmVert));

    if (hori)
        SetHot(GripL, HalfOpenContains(GripHitRect(GripL), APoint));
    if (vert)
        SetHot(GripT, HalfOpenContains(GripHitRect(GripT), APoint));
    if (hori)
        SetHot(GripR, HalfOpenContains(GripHitRect(GripR), APoint));
    if (vert)
        SetHot(GripB, HalfOpenContains(GripHitRect(GripB), APoint));

    if (corners) {
        // While a proportional sizing runs the corner being dragged stays hot.
        const bool keep = FIsProportionSizing && FSizing;
        struct TCornerState
        {
            TGrip Grip;
            bool *Kept;
        };
        // Each corner is paired with the flag that remembers its state from the last pass without
        // a running proportional sizing. During the sizing the pointer may leave the corner, and
        // the remembered flag turns it hot again.
        const TCornerState states[] = {
            {GripLT, &FHot_LT_Old}, {GripRT, &FHot_RT_Old}, {GripLB, &FHot_LB_Old}, {GripRB, &FHot_RB_old}};
        for (const TCornerState &s : states) {
            if (keep) {
                if (*s.Kept)
                    HotFlag(s.Grip) = true;
                continue;
            }
            SetHot(s.Grip, HalfOpenContains(GripHitRect(s.Grip), APoint));
            *s.Kept = HotFlag(s.Grip);
        }
    }
    if (FIsProportionSizing)
        FHot_L = FHot_T = FHot_R = FHot_B = false;
    // Has to come last, as the cursor is chosen from the flags set above.
    UpdateCursor(APoint);
}

void TBrimSelectFrame::UpdateCursor(const QPointF &APoint)
{
    // A component that does not allow proportional sizing gets no sizing cursor while Shift is
    // held.
    const bool allowed = FIsProportionSizing ? CanSizeProportionally() : true;
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (SelCount() == 1) {
        TBrimComponent *c = FirstSel();
        const TDirections modes = c->SizeModes();
        // For a single component the modes are checked again next to the flags, because flags for
        // directions it lacks are not refreshed by UpdateHotGrips.
        const bool both = modes.Contains(SmHori) && modes.Contains(SmVert);
        if ((FHot_RB || FHot_LT) && both && allowed)
            shape = Qt::SizeFDiagCursor;
        else if ((FHot_RT || FHot_LB) && both && allowed)
            shape = Qt::SizeBDiagCursor;
        else if ((FHot_L || FHot_R) && modes.Contains(SmHori) && allowed)
            shape = Qt::SizeHorCursor;
        else if ((FHot_T || FHot_B) && modes.Contains(SmVert) && allowed)
            shape = Qt::SizeVerCursor;
        else if (HasWideSelBorder(c) && !LocalRect().contains(APoint))
            shape = Qt::SizeAllCursor;
        else if (UpdateRepeaterGaper(APoint))
            return;
    } else {
        if (FHot_RB || FHot_LT)
            shape = Qt::SizeFDiagCursor;
        else if (FHot_RT || FHot_LB)
            shape = Qt::SizeBDiagCursor;
        else if (FHot_L || FHot_R)
            shape = Qt::SizeHorCursor;
        else if (FHot_T || FHot_B)
            shape = Qt::SizeVerCursor;
    }
    // Not reached when the gaper has answered above, so the arrow does not replace the cursor in
    // that case.
    setCursor(shape);
}

void TBrimSelectFrame::ClearHotGrips()
{
    FHot_L = FHot_T = FHot_R = FHot_B = false;
    FHot_LT = FHot_RT = FHot_RB = FHot_LB = false;
    // The remembered corners go as well, or a proportional sizing could turn an old one hot again.
    FHot_LT_Old = FHot_RT_Old = FHot_RB_old = FHot_LB_Old = false;
}

// ---------------------------------------------------------------- hit area and painted area

bool TBrimSelectFrame::PointInObjectLocal(float X, float Y) const
{
    const QPointF p(X, Y);
    if (LocalRect().contains(p))
        return true;
    // The wide border is drawn outside the frame's rectangle, so a band of 8 units around it
    // belongs to the frame too.
    if (IsSingleWideBorderSel() && LocalRect().adjusted(-8, -8, 8, 8).contains(p))
        return true;
    // Takes the grips as drawn, without the enlargement of GripHitRect.
    static constexpr TGrip All[] = {GripL, GripT, GripR, GripB, GripLT, GripRT, GripRB, GripLB};
    for (TGrip grip : All)
        if (HalfOpenContains(GripRect(grip), p))
            return true;
    return false;
}

QRectF TBrimSelectFrame::GetAbsoluteRect() const
{
    const qreal m = (GetGripSize2() + 4) / Zoom();
    return AbsoluteRect().adjusted(-m, -m, m, m);
}

// The floor of 9 is for the wide border: its centre line runs 3.5 units outside the frame and it
// is 8 thick, so it reaches 7.5 units out. The other term covers a grip, which stands out by
// GetGripSize2, and its outline.
float TBrimSelectFrame::PaintMargin() const
{
    // Grips, the wide border and the outline all fit in this.
    return std::max(GetGripSize2() + 4 / Zoom(), 9.0f);
}

// The margin is stored and not worked out in boundingRect, because Qt has to be told through
// prepareGeometryChange before a bounding rectangle changes. A zoom change would otherwise alter
// it unannounced and leave painted remains.
void TBrimSelectFrame::UpdatePaintMargin()
{
    const float m = PaintMargin();
    if (m == FPaintMargin)
        return;
    prepareGeometryChange();
    FPaintMargin = m;
}

QRectF TBrimSelectFrame::boundingRect() const
{
    return LocalRect().adjusted(-FPaintMargin, -FPaintMargin, FPaintMargin, FPaintMargin);
}

QPainterPath TBrimSelectFrame::shape() const
{
    QPainterPath p;
    // Covers the whole painted margin, which is more than PointInObjectLocal accepts.
    p.addRect(boundingRect());
    return p;
}

// ---------------------------------------------------------------- pointer

bool TBrimSelectFrame::CanMoveAtPoint(const QPointF &APoint)
{
    TBrimGroup *group = ActiveGroup();
    if (!group)
        return false;
    // A single component that cannot move holds back the whole selection.
    for (TBrimComponent *c : group->SelItems())
        if (!c->CanMove())
            return false;
    if (!IsSingleWideBorderSel())
        return true;
    // For a component with a wide border the point must lie within the 8-unit band or near a grip.
    // The grips count because MouseMove asks for FCanMove before a sizing as well.
    if (LocalRect().adjusted(-8, -8, 8, 8).contains(APoint))
        return true;
    static constexpr TGrip All[] = {GripL, GripT, GripR, GripB, GripLT, GripRT, GripRB, GripLB};
    for (TGrip grip : All)
        if (GripRect(grip).adjusted(-2, -2, 2, 2).contains(APoint))
            return true;
    return false;
}

void TBrimSelectFrame::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    using F = TShiftStateFlag;
    TSizeMoveControl::MouseDown(Button, Shift, X, Y);
    UpdateRestrictRect();
    TBrimGroup *group = ActiveGroup();
    if (!group || group->SelItems().isEmpty())
        return;
    FMousePos = QPointF(X, Y);
    // Kept in screen terms for MouseUp: the frame follows the pointer, so the local position may
    // be unchanged after a long drag.
    FScreenMouseDownPos = ScreenPos(FMousePos);
    // The press in the coordinates of the frame's parent, from which MouseMove measures the main
    // direction while Shift is held.
    FDownPosOfPageWorker = FMousePos + Position();

    if (IsWorkerPreview()) {
        // In preview the frame passes on a left double click as an interaction, with the position
        // in the component's coordinates, and starts no gesture.
        if (Shift == (TShiftState(F::ssLeft) | F::ssDouble) && SelCount() == 1) {
            TBrimComponent *c = FirstSel();
            TTriggerRecord trigger;
            c->FillTrigger(trigger, c->AbsoluteToLocal(LocalToAbsolute(FMousePos)));
            c->TriggerInteraction(ComEventTypes::DoubleClick, trigger);
        }
        return;
    }

    FMouseDownPos = FMousePos;
    FOldMouseDownPos = FMousePos;
    // The start position. MouseUp takes the offset for the components and for copies from it.
    FOldPositionPoint = Position();
    ForgetSnapNeighbours();
    const QPointF absolute = LocalToAbsolute(FMousePos);

    // A press on the frame itself (the band around a table edited cell by
    // cell) takes the table as a whole again.
    if (FTableEditor && FTableEditor->IsEditingCells() && SelCount() == 1)
        if (auto *table = dynamic_cast<ITable *>(FirstSel()))
            table->SwitchToCheckTable();

    if (HitAvailable(Shift)) {
        const bool forwarded = FIsMouseDownDispatchedFromCom;
        // A press forwarded from a component gets no lookup, so it neither reselects nor replaces
        // the selection below.
        TBrimComponent *top = forwarded ? nullptr : group->GetTopZOrderCom(absolute, true);
        const bool anyHot = FHot_L || FHot_T || FHot_R || FHot_B || FHot_LT || FHot_RT || FHot_RB || FHot_LB;
        // A press inside the frame may land on an unselected component, such as one lying between
        // two selected ones. It is taken instead, unless it is locked or a grip is hot.
        bool reselect = top && !top->Locked() && !top->IsSelected() && !anyHot;
        if (IsSingleWideBorderSel() && top) {
            // A press on the band around the wide border grabs the component.
            const bool onBand =
                !LocalRect().contains(FMousePos) && LocalRect().adjusted(-8, -8, 8, 8).contains(FMousePos);
            reselect = !onBand;
        }
        if (reselect) {
            // The frame is going to sit on the new component, so the press point is converted to
            // the component's coordinates and the start position below to its place.
            FMouseDownPos = top->AbsoluteToLocal(absolute);
            if (group->ChildrenCoordinateMode() == cmRelative && ParentControl())
                FOldPositionPoint = ParentControl()->AbsoluteToLocal(top->LocalToAbsolute(QPointF(0, 0)));
            else
                FOldPositionPoint = top->Position();
            // The list is changed at once because CanMoveAtPoint and HitSizeGrip below read it;
            // SelOneItem completes the selection further down.
            group->SelNone(false);
            group->AddComToSelItems(top);
        }
        // The ratio is 0 for a frame without height, which avoids a division by zero.
        FRatio = Height() > 0 ? Width() / Height() : 0;
        // Must be known before the grip test returns, since sizing needs it too.
        FCanMove = CanMoveAtPoint(FMousePos);
        // A grip goes before moving. Returning here leaves the mouse-down state unset, and that is
        // how MouseMove tells a sizing from a move.
        if (HitSizeGrip())
            return;
        if (RepeaterGapPress(Button, Shift, X, Y))
            return;
        if (Shift == TShiftState(F::ssRight)) {
            // A right press must not start a drag.
            SetMouseDownState(false);
            // The menu of a selection acts on all of it: a right press on one
            // of its components or in a gap of its frame keeps it.
            const bool onSelection = top ? top->IsSelected() : LocalRect().contains(FMousePos);
            if (!forwarded && !onSelection)
                group->SelOneItem(top);
        } else if (Shift.testFlag(F::ssAlt)) {
            FCloning = true;
        } else if (reselect) {
            SetMouseDownState(top->CanMove());
            group->SelOneItem(top);
        } else {
            SetMouseDownState(true);
        }
        RepeaterPress(Button, Shift, X, Y);
        return;
    }

    // What is left are presses that change the selection: with Shift or Ctrl the component under
    // the pointer is added or taken out.
    if (!Shift.testFlag(F::ssShift) && !Shift.testFlag(F::ssCtrl))
        return;
    // Set by HoverLinks while Ctrl is held. The press then belongs to the link and leaves the
    // selection alone.
    if (FIsHoveredLinkFlag) {
        if (FPageWorker->OnSkipToTargetPage && FirstSel())
            FPageWorker->OnSkipToTargetPage(FPageWorker, FirstSel()->ID(), FIsHoveredLinkTargetPageID);
        return;
    }
    TBrimComponent *top = group->GetTopZOrderCom(absolute, true);
    if (!top)
        return;
    if (top->IsSelected()) {
        group->RemoveComToSelItems(top);
    } else {
        // A component of this kind is not combined with others: the selection is emptied before it
        // is added.
        if (dynamic_cast<TBrimInvisualInteractiveCom *>(top))
            group->SelNone(false);
        group->AddComToSelItems(top);
    }
    group->SelCurrentItems();
}

// Looks for a link of the single selected component under the pointer. In preview the link's own
// area counts and only the cursor changes; otherwise its flag counts, and the target page is kept
// for a press in MouseDown.
void TBrimSelectFrame::HoverLinks(TShiftState Shift, float X, float Y, bool APreview)
{
    Q_UNUSED(Shift);
    TBrimComponent *c = FirstSel();
    TBrimLinks *links = SelCount() == 1 && c ? c->LinkList() : nullptr;
    if (!links || !links->HasLinks())
        return;
    const QPointF p(X, Y);
    for (int i = 0; i < links->Count(); ++i) {
        TBrimLink *link = links->Items[i];
        const bool hit = APreview ? link->ContainsPoint(p) : c->GetLinkFlagRect(link).contains(p);
        // A link without a target page is passed over like one that was not hit.
        if (hit && !link->TargetPageID().isEmpty()) {
            setCursor(Qt::PointingHandCursor);
            if (!APreview) {
                FIsHoveredLinkFlag = true;
                FIsHoveredLinkTargetPageID = link->TargetPageID();
            }
            return;
        }
        // Undone for each link that misses. The loop returns at the first hit, so after a full
        // pass without one the arrow is shown and nothing is remembered.
        setCursor(Qt::ArrowCursor);
        if (!APreview) {
            FIsHoveredLinkFlag = false;
            FIsHoveredLinkTargetPageID.clear();
        }
    }
}

void TBrimSelectFrame::MouseMove(TShiftState Shift, float X, float Y)
{
    using F = TShiftStateFlag;
    if (!isEnabled())
        return;
    TSizeMoveControl::MouseMove(Shift, X, Y);
    FMousePos = QPointF(X, Y);
    if (FIsMouseDownDispatchedFromCom) {
        // A forwarded press starts to drag at the second move.
        FIsMouseDown = false;
        FIsMouseDownDispatchedFromCom = false;
    } else {
        // In a drag begun without Alt this brings the flag back after Alt has switched it off for
        // copying, so letting go of Alt returns to moving.
        FIsMouseDown = FOriginIsMouseDown;
    }
    if (!IsWorkerPreview() && (FCloning || FIsMouseDown)) {
        // Alt switches between moving and copying during the drag.
        FCloning = Shift.testFlag(F::ssAlt);
        FIsMouseDown = !FCloning;
    }
    if (FIsPreview || IsWorkerPreview()) {
        HoverLinks(Shift, X, Y, true);
        return;
    }
    // Link flags answer Ctrl while hovering; a Ctrl drag moves freely.
    if (Shift.testFlag(F::ssCtrl) && !FIsMouseDown && !FCloning) {
        HoverLinks(Shift, X, Y, false);
        // Over a link flag the grips stay as they are, so they do not compete for the cursor.
        if (FIsHoveredLinkFlag)
            return;
    }

    // DX and DY serve the auto scroll in this method; MoveStep works out its own distances.
    float DX = X - static_cast<float>(FMouseDownPos.x());
    float DY = Y - static_cast<float>(FMouseDownPos.y());
    if (Shift.testFlag(F::ssShift)) {
        // Adding the frame's position gives coordinates that do not shift when the frame moves
        // under the pointer. With 3 across and 8 down since the press, the movement counts as
        // vertical.
        const QPointF p = QPointF(X, Y) + Position();
        const qreal ax = std::abs(p.x() - FDownPosOfPageWorker.x());
        const qreal ay = std::abs(p.y() - FDownPosOfPageWorker.y());
        if (ax <= ay)
            DX = 0;
        else
            DY = 0;
    }
    if (FIsMouseDown && FPageWorker->AutoScrollByDrag(QPointF(X, Y), DX, DY))
        return;
    FIsProportionSizing = Shift.testFlag(F::ssShift) || (SelCount() == 1 && FirstSel()->IsProportionAlways());
    // An ordinary sizing has the left button in Shift, so the hot flags stay frozen. With the
    // Shift key held they are refreshed even then, for which UpdateHotGrips keeps the dragged
    // corner.
    const bool hoverKeys = Shift == TShiftState() || Shift.testFlag(F::ssCtrl) || Shift.testFlag(F::ssShift);
    if (hoverKeys && !FIsMouseDown && !FCloning)
        UpdateHotGrips(QPointF(X, Y));
    if (!Shift.testFlag(F::ssLeft) || !FCanMove) {
        FPageWorker->HideSnapAlignlines();
        return;
    }
    // From here until the release SnapNeighbours may reuse its list.
    FIsMoving = true;
    FPageWorker->HideLinkDragButtonbars();
    FPageWorker->HideAssistToolbar();
    if (FIsMouseDown || FCloning)
        MoveStep(Shift, X, Y);
    else if (IsAnyGripActive())
        SizeStep(X, Y);
    else
        FPageWorker->HideSnapAlignlines();
}

namespace {

// The snap lines of this step: those it does not use go, the others are
// shown where it puts them. A line that stays where it was is not hidden
// and shown again, so it repaints nothing.
void ShowOnlyNewSnapLines(TBrimPageWorker *AWorker, bool ASizing)
{
    // The six places follow the order of the lines array below: left, right, centre, top, bottom,
    // middle. Both have to change together.
    bool used[6] = {};
    for (const auto &rec : AWorker->SnapAlignList()) {
        if (!rec->IsShowLine)
            continue;
        // A sizing has one point to align, so its records use just AlLeft for x and AlTop for y.
        if (ASizing) {
            if (rec->Align == AlLeft)
                used[0] = true;
            else if (rec->Align == AlTop)
                used[3] = true;
            continue;
        }
        switch (rec->Align) {
        case AlLeft: used[0] = true; break;
        case AlRight: used[1] = true; break;
        case AlCenter: used[2] = true; break;
        case AlTop: used[3] = true; break;
        case AlBottom: used[4] = true; break;
        case AlMiddle: used[5] = true; break;
        }
    }
    TBrimSnapAlignLine *lines[] = {AWorker->LeftSnapAlignLine(), AWorker->RightSnapAlignLine(),
                                   AWorker->CenterSnapAlignLine(), AWorker->TopSnapAlignLine(),
                                   AWorker->BottomSnapAlignLine(), AWorker->MiddleAlignLine()};
    for (int i = 0; i < 6; ++i)
        if (lines[i] && !used[i] && lines[i]->Visible())
            lines[i]->SetVisible(false);
    if (!AWorker->SnapAlignList().empty())
        AWorker->ShowSnapAlignLines(ASizing);
}

} // namespace

// Collects the bounds of the unselected components in the group, which the selection may snap to.
// The list is built once per drag, so a move does not read every component again. The returned
// reference holds until the next call or ForgetSnapNeighbours.
const std::vector<TBrimSelectFrame::TSnapNeighbour> &TBrimSelectFrame::SnapNeighbours(TBrimGroup *AGroup)
{
    const qsizetype count = AGroup ? AGroup->Items().size() : 0;
    // Outside a drag (or for another group) they are read again each time.
    if (FIsMoving && AGroup == FSnapNeighboursGroup && count == FSnapNeighboursCount)
        return FSnapNeighbours;
    FSnapNeighbours.clear();
    if (AGroup) {
        FSnapNeighbours.reserve(static_cast<size_t>(count));
        for (TBrimComponent *c : AGroup->Items()) {
            // Selected components move with the frame; left in, they would make it snap to itself.
            if (c->IsSelected() || AGroup->SelItems().contains(c))
                continue;
            TSnapNeighbour n{c->X(), c->Y(), c->Width(), c->Height(), c->IsSnapAlignInnerRect(), QRectF()};
            if (n.Inner)
                c->GetSnapAlignInnerRect(n.InnerRect);
            FSnapNeighbours.push_back(n);
        }
    }
    // Outside a drag the key is made unusable: a count of -1 matches no group, nor a null group
    // with its count of 0.
    FSnapNeighboursGroup = FIsMoving ? AGroup : nullptr;
    FSnapNeighboursCount = FIsMoving ? count : -1;
    return FSnapNeighbours;
}

void TBrimSelectFrame::ForgetSnapNeighbours()
{
    FSnapNeighbours.clear();
    FSnapNeighbours.shrink_to_fit();
    FSnapNeighboursGroup = nullptr;
    FSnapNeighboursCount = -1;
}

void TBrimSelectFrame::MoveStep(TShiftState Shift, float X, float Y)
{
    using F = TShiftStateFlag;
    // An arrow's text would stay behind at the old place while only the frame
    // moves: it is hidden until the release.
    bool hidden = false;
    if (TBrimGroup *group = ActiveGroup())
        for (TBrimComponent *c : group->SelItems())
            if (auto *curve = dynamic_cast<IBrimCurveCom *>(c); curve && curve->IsDrawTextAllowed()) {
                curve->SetIsDrawTextAllowed(false);
                hidden = true;
            }
    // Just the first step of a drag finds texts to hide, so the parent is not repainted for this
    // at later steps.
    if (hidden)
        if (TControl *parent = FPageWorker->ParentControl())
            parent->Repaint();
    FPageWorker->HoldPagePicture(true);
    // X and Y are relative to the moving frame, so their distance from the press point is what the
    // frame still lacks: pressed at 10 and now at 17, it has 7 to go.
    QPointF target = CalcMoveTarget(Shift.testFlag(F::ssCtrl), X - static_cast<float>(FMouseDownPos.x()),
                                    Y - static_cast<float>(FMouseDownPos.y()), Width(), Height());
    // Locks the smaller axis to the start position. Coming after the snapping, this also overrides
    // a snap on the locked axis.
    if (Shift.testFlag(F::ssShift)) {
        if (std::abs(target.y() - FOldPositionPoint.y()) > std::abs(target.x() - FOldPositionPoint.x()))
            target.setX(FOldPositionPoint.x());
        else
            target.setY(FOldPositionPoint.y());
    }
    ShowOnlyNewSnapLines(FPageWorker, false);
    SetPosition(target);
    if (FPageWorker->IsAllowOverContentBounds())
        SetPosition(FPageWorker->ClampComPos(this->X(), this->Y(), Width(), Height()));
    FPageWorker->HideTextInputer(1);
}

void TBrimSelectFrame::SizeStep(float X, float Y)
{
    FPageWorker->HoldPagePicture(true);
    const QPointF p = CalcSizeTarget(false, X, Y, Width(), Height());
    // The second argument is true only if snapping and rounding left the pointer's point as it
    // was.
    SizeByPoint(p, p == QPointF(X, Y));
    ShowOnlyNewSnapLines(FPageWorker, true);
}

// Returns where the frame's top left corner should go for a distance DX, DY from its present
// position. Without snapping that is the plain sum, not rounded. Otherwise A holds the aligned
// position, G the one on the grid, and the end of the method picks from them.
QPointF TBrimSelectFrame::CalcMoveTarget(bool ANoSnap, float DX, float DY, float W, float H)
{
    // Cleared before the early return too, so that no line of the step before stays in use.
    FPageWorker->ClearSnapAlignList();
    const QPointF pos = Position();
    QPointF target = pos + QPointF(DX, DY);
    if (ANoSnap)
        return target;
    TBrimGroup *group = ActiveGroup();
    const QPointF offset = group ? group->PosOffset() : QPointF();
    TBrimWorkerParams *params = FPageWorker->Params();
    const bool align = params->IsSnapAlign();
    const bool grid = params->IsSnapToGrid() && params->SnapGridSize() > 0;

    QPointF A = target;
    QPointF G = pos;
    if (align) {
        // The search gets the rectangle in the group's coordinates, while the values it returns
        // are used as positions of the frame without converting them back.
        FPageWorker->CalcMoveSnapAlign(QRectF(target - offset, QSizeF(W, H)));
        for (const auto &rec : FPageWorker->SnapAlignList()) {
            switch (rec->Align) {
            case AlLeft: A.setX(rec->Value); break;
            // A record gives the place of the line, so the left side follows from the width. For a
            // line at 200 and a width of 75 the half rounds to 38 and the frame goes to 162.
            case AlCenter: A.setX(rec->Value - std::round(W / 2)); break;
            case AlRight: A.setX(rec->Value - W); break;
            case AlTop: A.setY(rec->Value); break;
            case AlMiddle: A.setY(rec->Value - std::round(H / 2)); break;
            case AlBottom: A.setY(rec->Value - H); break;
            }
        }
    }
    const bool snapped = !FPageWorker->SnapAlignList().empty();
    if (grid) {
        const int S = params->SnapGridSize();
        const bool offX = IsOffGrid(pos.x(), S), offY = IsOffGrid(pos.y(), S);
        // Off the grid, the first step only brings the frame onto the next line.
        auto toLine = [S](qreal AValue, qreal ADelta) {
            // Example with S = 10 and a value of 23: the lines are 30 and 20. A distance of 8
            // exceeds the missing 7 and gives 30, a distance of -4 gives 20, and 5 leaves it at
            // 23.
            const qreal next = (std::trunc(AValue / S) + 1) * S;
            const qreal prev = std::trunc(AValue / S) * S;
            if (ADelta > next - AValue)
                return next;
            if (ADelta < prev - AValue)
                return prev;
            return AValue;
        };
        if (!snapped && (offX || offY)) {
            if (offX)
                G.setX(toLine(pos.x(), DX));
            else
                G.setY(toLine(pos.y(), DY));
        } else {
            // Goes by whole grid steps: with S = 10 a distance of 27 moves 20. The other 7 is not
            // lost, because the frame stays behind the pointer and the next DX still contains it.
            G = QPointF(std::trunc(DX / S) * S + pos.x(), std::trunc(DY / S) * S + pos.y());
        }
    }
    if (align && grid) {
        // An alignment fixes one axis, the other takes its grid position.
        if (snapped) {
            target = G;
            if (FPageWorker->IsSnapAlignHori())
                target.setX(A.x());
            else
                target.setY(A.y());
        } else {
            target = G;
        }
    } else if (align) {
        target = A;
    } else if (grid) {
        target = G;
    }
    return QPointF(RoundEven(target.x()), RoundEven(target.y()));
}

// The counterpart of CalcMoveTarget for sizing: it takes the pointer's point and returns the
// snapped one, both relative to the frame. Q is the same point in the coordinates of the frame's
// parent, where lines and grid lie.
QPointF TBrimSelectFrame::CalcSizeTarget(bool ANoSnap, float X, float Y, float W, float H)
{
    FPageWorker->ClearSnapAlignList();
    const QPointF P(X, Y);
    if (ANoSnap)
        return P;
    const QPointF pos = Position();
    const QPointF Q = P + pos;
    TBrimGroup *group = ActiveGroup();
    const QPointF offset = group ? group->PosOffset() : QPointF();
    TBrimWorkerParams *params = FPageWorker->Params();
    const bool align = params->IsSnapAlign();
    const bool grid = params->IsSnapToGrid() && params->SnapGridSize() > 0;

    QPointF A = P;
    if (align) {
        // Bits for the axes that may snap: 1 for x, 2 for y, 3 for both. Dragging a side changes
        // one axis, so lines for the other would be of no use.
        int axes = 3;
        if ((FCanSize_L || FCanSize_R) && !IsVertSizingDirection())
            axes = 1;
        else if ((FCanSize_T || FCanSize_B) && !IsHoriSizingDirection())
            axes = 2;
        FPageWorker->CalcSizeSnapAlign(QRectF(pos - offset, QSizeF(W, H)), axes,
                                       static_cast<float>(Q.x() - offset.x()),
                                       static_cast<float>(Q.y() - offset.y()));
        if (!FPageWorker->SnapAlignList().empty()) {
            // Starts from the pointer, so an axis without a record keeps following it.
            QPointF a = Q;
            for (const auto &rec : FPageWorker->SnapAlignList()) {
                if (rec->Align == AlLeft)
                    a.setX(rec->Value);
                else if (rec->Align == AlTop)
                    a.setY(rec->Value);
            }
            A = a - pos;
        }
    }
    const bool snapped = !FPageWorker->SnapAlignList().empty();
    QPointF G = P;
    // Unlike in a move, a found alignment switches the grid off for both axes; G is then the
    // pointer's own point.
    if (grid && !snapped) {
        const int S = params->SnapGridSize();
        const bool offX = IsOffGrid(Q.x(), S), offY = IsOffGrid(Q.y(), S);
        if (offX || offY) {
            // Off the grid on either axis, both axes go to a line.
            QPointF g = Q;
            // Goes to the line lying outward from the frame: with S = 10 and x at 23 a right side
            // is taken to 30, a left one to 20.
            g.setX(IsRightSizingDirection() ? (std::trunc(Q.x() / S) + 1) * S : std::trunc(Q.x() / S) * S);
            g.setY(IsBottomSizingDirection() ? (std::trunc(Q.y() / S) + 1) * S : std::trunc(Q.y() / S) * S);
            G = g - pos;
        }
    }
    QPointF target = P;
    if (align && grid) {
        target = G;
        if (snapped) {
            if (FPageWorker->IsSnapAlignHori())
                target.setX(A.x());
            else
                target.setY(A.y());
        }
    } else if (align) {
        target = A;
    } else if (grid) {
        target = G;
    }
    return QPointF(RoundEven(target.x()), RoundEven(target.y()));
}

// Ends the gesture: the components take over what the frame has done, the helpers are put away,
// and the change goes to undo, inspector and toolbar. The order matters, because old bounds and
// state flags are read before the steps that change them.
void TBrimSelectFrame::MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    using F = TShiftStateFlag;
    if (!isEnabled())
        return;
    TSizeMoveControl::MouseUp(Button, Shift, X, Y);
    FIsMoving = false;
    FPageWorker->HoldPagePicture(false);
    ForgetSnapNeighbours();
    FMousePos = QPointF(X, Y);
    FIsHoveredLinkFlag = false;
    FIsHoveredLinkTargetPageID.clear();
    FIsProportionSizing = false;

    TBrimGroup *group = ActiveGroup();
    // A copy, so the steps below go through the same components even if the group's own list
    // changes.
    const QList<TBrimComponent *> sel = group ? group->SelItems() : QList<TBrimComponent *>();
    // The bounds before the change, in the order of sel. They are the old values of the undo
    // command, so they have to be taken before RepeaterRelease and the moves below.
    QList<QRectF> noted;
    noted.reserve(sel.size());
    for (TBrimComponent *c : sel)
        noted.append(c->BoundsRect());
    RepeaterRelease();

    const bool pressed = FIsMouseDown;
    // Sizing from the left or the top also moves the frame's origin, so the components have to be
    // shifted as well. The right, bottom and right-bottom grips leave the origin in place.
    const bool fromLeftOrTop = FCanSize_L || FCanSize_LT || FCanSize_LB || FCanSize_T || FCanSize_RT;
    // A click without movement shifts nothing. Neither does a copy: FIsMouseDown is off while
    // FCloning is on, so the originals stay where they are.
    const bool moved = (pressed || fromLeftOrTop) && ScreenPos(FMousePos) != FScreenMouseDownPos;
    // FSizing is cleared below, but the notifications further down still need to know.
    const bool wasSizing = FSizing;
    if (pressed || IsAnyGripActive())
        ClearActiveGrips();
    SetMouseDownState(false);

    if (moved) {
        // One offset for all, which keeps the components' places relative to each other.
        const QPointF offset = Position() - FOldPositionPoint;
        for (TBrimComponent *c : sel)
            c->SetPosition(c->Position() + offset);
    }
    // Texts hidden by the drag come back, also after a drag that ended where
    // it started.
    for (TBrimComponent *c : sel)
        if (auto *curve = dynamic_cast<IBrimCurveCom *>(c); curve && !curve->IsDrawTextAllowed())
            curve->SetIsDrawTextAllowed(true);
    if (FPageWorker->IsAutoScrolling())
        FPageWorker->StopAutoScroll();
    FPageWorker->HideSnapAlignlines();
    if (FSizing) {
        FSizing = false;
        // The sizes follow after the shift above, measured from the frame's place in the group's
        // coordinates.
        const QPointF offset = Position() - (group ? group->PosOffset() : QPointF());
        for (TBrimComponent *c : sel)
            FPageWorker->AdjustComBound(c, static_cast<float>(offset.x()), static_cast<float>(offset.y()), this);
        if (sel.size() == 1) {
            sel.first()->Repaint();
            FPageWorker->ResetLinkDragButtonbars(true);
        }
    }
    if (moved || wasSizing)
        for (TBrimComponent *c : sel)
            c->DispatchEvent(new TBrimComBoundsChangeMessage(), true);
    if (group) {
        group->doChildComMoved();
        group->doChildComSized();
    }
    FPageWorker->ShowLinkDragButtonbars();

    // Pairs the noted bounds with the present ones. It has to come after the shifting and sizing,
    // so that the new values are final.
    auto cmd = std::make_unique<TPropertyCmd>();
    for (int i = 0; i < sel.size(); ++i) {
        TBrimComponent *c = sel[i];
        const QRectF &old = noted[i];
        cmd->AddPropValue(c, QStringLiteral("X"), QVariant::fromValue(float(old.x())), QVariant::fromValue(c->X()),
                          false, false);
        cmd->AddPropValue(c, QStringLiteral("Y"), QVariant::fromValue(float(old.y())), QVariant::fromValue(c->Y()),
                          false, false);
        cmd->AddPropValue(c, QStringLiteral("Width"), QVariant::fromValue(float(old.width())),
                          QVariant::fromValue(c->Width()), false, false);
        cmd->AddPropValue(c, QStringLiteral("Height"), QVariant::fromValue(float(old.height())),
                          QVariant::fromValue(c->Height()), false, false);
    }
    // Without a current page the command is dropped; the unique_ptr deletes it.
    if (FPageWorker->CurrentPage())
        FPageWorker->UndoManager()->AddCommand(std::move(cmd));

    if (group && moved && group->SelItemsCanMove())
        FPageWorker->NotifyPropertiesChange(nullptr, {QStringLiteral("X"), QStringLiteral("Y")}, false);
    if (group && wasSizing && group->SelItemsCanSize())
        FPageWorker->NotifyPropertiesChange(nullptr, {QStringLiteral("Width"), QStringLiteral("Height")}, false);

    if (!IsWorkerPreview() && FCloning && group) {
        const QPointF pos = Position();
        // A copy needs a drag of about 4 units or more. With the frame at x 100 and a start at 97
        // the start lies within 96 to 104, so the frame goes back and nothing is copied; a start
        // at 95 gives a copy.
        const QRectF nearby(pos - QPointF(4, 4), QSizeF(8, 8));
        // Alt has to be held still at the release. Otherwise the frame returns to its start and no
        // copy is made.
        if (!Shift.testFlag(F::ssAlt) || HalfOpenContains(nearby, FOldPositionPoint))
            SetPosition(FOldPositionPoint);
        else
            group->CloneCom(pos - FOldPositionPoint);
    }
    FCloning = false;

    // The group in edit may have grown or shrunk with its children: the mask's
    // hole and a scroll view's controller follow it.
    if (group && group->IsEditing()) {
        group->Repaint();
        if (dynamic_cast<IBrimScrollViewContent *>(group))
            FPageWorker->RefreshScrollViewController(-1, -1);
        FPageWorker->RefreshEditGroupMaskLayer(true);
    }
    Repaint();
    if (!IsWorkerPreview())
        FPageWorker->RefreshAssistToolbar();
    if (TCurvedLineAdujster *adjuster = FPageWorker->ArrowCurveAdjuster(); adjuster && SelCount() == 1
        && dynamic_cast<IBrimCurveCom *>(FirstSel()) && adjuster->GetArrow() == FirstSel())
        adjuster->ShowSelf();
    FPageWorker->HideTopLayer();
    // In preview the frame does not stay after the release.
    if (IsWorkerPreview())
        HideFrame();
}

void TBrimSelectFrame::DblClick()
{
    TSizeMoveControl::DblClick();
    FrameDblClick();
}

void TBrimSelectFrame::FrameDblClick()
{
    if (IsWorkerPreview() || SelCount() > 1)
        return;
    TBrimComponent *c = FirstSel();
    if (!c)
        return;
    // FMousePos is where the pointer last was on the frame, converted here to the component's
    // coordinates.
    const QPointF p = c->AbsoluteToLocal(LocalToAbsolute(FMousePos));
    c->DoDoubleClickAfterSelected(static_cast<float>(p.x()), static_cast<float>(p.y()));
    FPageWorker->DblClickSelCom(c, p);
}

void TBrimSelectFrame::DoMouseEnter()
{
    TSizeMoveControl::DoMouseEnter();
    Repaint();
}

void TBrimSelectFrame::DoMouseLeave()
{
    TSizeMoveControl::DoMouseLeave();
    setCursor(Qt::ArrowCursor);
    // No move arrives once the pointer is outside, so the grips would otherwise stay hot.
    ClearHotGrips();
    Repaint();
}

// ---------------------------------------------------------------- keys

void TBrimSelectFrame::KeyDown(int &Key, QChar &KeyChar, TShiftState Shift)
{
    Q_UNUSED(KeyChar);
    // Done at the key press, without waiting for the next pointer move to refresh the flags.
    if (Shift.testFlag(TShiftStateFlag::ssShift) && (FHot_L || FHot_T || FHot_R || FHot_B)) {
        // Shift sizes by the corners only.
        FHot_L = FHot_T = FHot_R = FHot_B = false;
        setCursor(Qt::ArrowCursor);
        Repaint();
    }
    if (IsWorkerPreview())
        return;
    if (Key == 13)
        FPageWorker->ExecuteReturnKey();
}

void TBrimSelectFrame::keyPressEvent(QKeyEvent *AEvent)
{
    // Both Enter keys become 13, the code that KeyDown tests for.
    int key = AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter ? 13 : AEvent->key();
    QChar ch = AEvent->text().isEmpty() ? QChar() : AEvent->text().at(0);
    KeyDown(key, ch, TControlScene::ShiftStateOf(AEvent->modifiers(), Qt::NoButton));
    // KeyDown gets key by reference, so this looks at the value it left. Keys that are not
    // accepted here are passed on by Qt.
    if (key == 13)
        AEvent->accept();
    else
        AEvent->ignore();
}

// ---------------------------------------------------------------- painting

void TBrimSelectFrame::Paint(TCanvas &Canvas)
{
    TSizeMoveControl::Paint(Canvas);
    // The helpers below use FirstSel without testing it, so an empty selection must end here.
    if (FIsPreview || SelCount() == 0)
        return;
    const float zoom = Zoom();
    SelStroke.Thickness = 1 / zoom;
    // One unit divided by the zoom is one pixel on screen.
    SelGripStroke.Thickness = 1 / zoom;
    // Half a unit inwards puts the 1-unit outline fully inside the frame's edge.
    const QRectF R = LocalRect().adjusted(0.5, 0.5, -0.5, -0.5);
    if (FIsMouseDown || FCloning || FSizing)
        PaintSelectionFill(Canvas, R);
    PaintSelectionOutline(Canvas, R);
    // Grips are hidden while moving or copying but stay visible during a sizing.
    if (!FIsMouseDown && !FCloning)
        PaintGrips(Canvas);
    PaintSizeLabel(Canvas);
}

void TBrimSelectFrame::PaintSelectionFill(TCanvas &Canvas, const QRectF &R)
{
    if (SelCount() >= 2) {
        SelFill.Color = ColorNormal;
        Canvas.FillRect(R, 0, 0, AllCorners, 0.2f, SelFill);
        return;
    }
    TBrimComponent *c = FirstSel();
    // Components with manual selection get no fill; curves among them are traced along their own
    // path, mapped into the frame's coordinates.
    if (c->SelectionMode() == SmManual) {
        // A line is outlined along itself: a filled box would cover what it crosses.
        if (auto *curve = dynamic_cast<IBrimCurveCom *>(c)) {
            TStrokeBrush stroke(TBrushKind::Solid, ColorNormal);
            stroke.Thickness = curve->GetSelectionStrokeThickness();
            Canvas.DrawPath(c->mapToItem(this, curve->GetSelectionPath()), 0.8f, stroke);
        }
        return;
    }
    // No fill where a drag would not move the component.
    if (!c->CanMove() || !FCanMove)
        return;
    if (IsMasterInstanceCom(c)) {
        SelFill.Color = ColorMaster;
        Canvas.FillRect(R, 0, 0, AllCorners, 0.1f, SelFill);
    } else if (IsRepeaterCom(c)) {
        SelFill.Color = ColorRepeater;
        Canvas.FillRect(R, 0, 0, AllCorners, 0.1f, SelFill);
    } else {
        SelFill.Color = ColorNormal;
        Canvas.FillRect(R, 0, 0, AllCorners, 0.2f, SelFill);
    }
}

// R is taken by value because the wide border widens it. The colour goes to the first case that
// fits, so a locked size hides every other state of the component.
void TBrimSelectFrame::PaintSelectionOutline(TCanvas &Canvas, QRectF R)
{
    SelStroke.Thickness = 1;
    float opacity = 1;
    const int count = SelCount();
    TBrimComponent *c = FirstSel();
    bool hot = false;
    const bool wide = count == 1 && HasWideSelBorder(c) && !FIsMoving;
    if (wide) {
        SelStroke.Thickness = 8;
        // With a thickness of 8 the border lies around the component and not over its content. It
        // gives way to the thin outline while the frame moves.
        R.adjust(-4, -4, 4, 4);
        opacity = 0.2f;
        hot = IsMouseOver() || FIsMouseDown;
    }
    // Leaves before the checks below, which look at a single component.
    if (count >= 2) {
        SelStroke.Color = ColorNormal;
        Canvas.DrawRect(R, 0, 0, AllCorners, opacity, SelStroke);
        return;
    }
    if (c->SizeLocked())
        SelStroke.Color = ColorSizeLocked;
    else if (c->IsAutoSize())
        SelStroke.Color = ColorAutoSize;
    else if (IsMasterInstanceCom(c))
        SelStroke.Color = ColorMaster;
    else if (IsRepeaterCom(c))
        SelStroke.Color = ColorRepeater;
    else if (wide && !dynamic_cast<IWideSelBorderCom *>(c)->IsSelectTable() && !hot) {
        SelStroke.Color = ColorTablePart;
        opacity = 0.4f;
    } else
        SelStroke.Color = ColorNormal;
    if (IsArrowCom(c))
        return;
    Canvas.DrawRect(R, 0, 0, AllCorners, opacity, SelStroke);
}

void TBrimSelectFrame::SetGripColors(bool AHot)
{
    const bool mayMove = SelCount() > 1 || (FirstSel() && FirstSel()->CanMove());
    if (mayMove) {
        SelGripStroke.Color = 0xFF000000;
        SelGripFill.Color = AHot ? ColorSizeLocked : 0xFFFFFFFF;
    } else {
        // Grips of an immovable component are still drawn, but fully transparent.
        SelGripStroke.Color = 0x00000000;
        SelGripFill.Color = 0x00000000;
    }
}

void TBrimSelectFrame::PaintGrips(TCanvas &Canvas)
{
    TBrimComponent *first = FirstSel();
    // When none of several components can be sized this is false, and the first one's empty modes
    // then suppress all grips.
    const bool multi = SelCount() > 1 && !FAllComsIsFixedSize;
    const bool isArrow = SelCount() == 1 && IsArrowCom(first);
    const TDirections modes = first->SizeModes();
    const float opacity = AbsoluteOpacity();
    auto draw = [&](TGrip AGrip) {
        SetGripColors(IsHot(AGrip));
        const QRectF r = GripRect(AGrip);
        Canvas.FillEllipse(r, opacity, SelGripFill);
        Canvas.DrawEllipse(r, opacity, SelGripStroke);
    };
    // A component that keeps its proportions shows corners only; arrows and lines show no grips at
    // all.
    if ((multi || modes.Contains(SmHori)) && !isArrow && !first->IsProportionAlways()) {
        draw(GripL);
        draw(GripR);
    }
    if ((multi || modes.Contains(SmVert)) && !isArrow && !first->IsProportionAlways()) {
        draw(GripT);
        draw(GripB);
    }
    if ((multi || (modes.Contains(SmHori) && modes.Contains(SmVert))) && !isArrow) {
        draw(GripLT);
        draw(GripRT);
        draw(GripLB);
        draw(GripRB);
    }
}

// Writes the frame's size in its middle while sizing, while the right-bottom grip is hot, or while
// a copy is being measured.
void TBrimSelectFrame::PaintSizeLabel(TCanvas &Canvas)
{
    if (!(FSizing || FHot_RB || (FCloning && FPageWorker->IsMeasuring())))
        return;
    const float zoom = Zoom();
    TTextLayoutParams text;
    text.Text = QStringLiteral("%1 x %2").arg(qRound(Width())).arg(qRound(Height()));
    text.Font = QFont();
    // Divided by the zoom, so the label keeps its size on screen.
    text.Font.setPointSizeF(14 / zoom);
    text.Font.setBold(false);
    text.Font.setItalic(false);
    const QSizeF ts = TCanvas::TextSize(text, 0);
    QRectF box(QPointF((Width() - ts.width()) / 2, (Height() - ts.height()) / 2), ts);
    box.adjust(-3.5 / zoom, 0, 3.5 / zoom, 0);
    box.setTop(std::round(box.top()));
    box.setBottom(std::round(box.bottom()));
    // Together with the shift below this brings the left and top in by 1 and leaves the right and
    // bottom where they were.
    box.adjust(0.5, 0.5, -0.5, -0.5);
    // The label is left out when the frame has less than 2 screen pixels to spare on each side of
    // it.
    if (!(Width() - 4 / zoom > box.width() && Height() - 4 / zoom > box.height()))
        return;
    box.translate(0.5, 0.5);
    Canvas.FillRect(box, 0, 0, AllCorners, 0.4f, SizeLabelFill);

    double size = GetDefaultFontSize();
    if (size <= 0)
        size = 12;
    // The box was measured with the 14-point font above; the text itself is drawn centred in it at
    // the default font size.
    text.Font = QFont(QGuiApplication::font().family());
    // At high zoom the quotient may round to 0, and Qt does not accept a point size that is not
    // above 0.
    text.Font.setPointSizeF(std::max<qreal>(1, std::round(size / zoom)));
    text.Color = 0xFFFFFFFF;
    text.HorzAlign = TTextAlign::Center;
    text.VertAlign = TTextAlign::Center;
    text.WordWrap = false;
    Canvas.FillText(box, text, 1);
}
