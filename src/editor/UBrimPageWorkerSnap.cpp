// Snap alignment while the selection is dragged or sized, and the limits that
// keep components inside the area in which they may be placed.
#include "editor/UBrimPageWorker.h"

#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorkContainer.h"
#include "editor/UBrimSelectFrame.h"
#include "editor/UBrimSnapAlignLine.h"
#include "talvik/TalvikSystemUtils.h"

#include <algorithm>

namespace {

// Finds the positions to which a moved or sized rectangle can snap, shows lines there, and limits
// or re-lays out components. CalcMoveSnapAlign and CalcSizeSnapAlign each empty FSnapAlignList,
// fill it by comparing in the active group's coordinates, and finally shift it to content
// coordinates. ShowSnapAlignLines reads that list, so one of the two must run before it. The
// placement methods work without the list. The re-layout pair shares the ratios stored in the
// component: recording has to come before adjusting.
const quint32 CentreLineColor = 0xFFFE4066;

int SnapRound(double AValue)
{
    return static_cast<int>(RoundHalfEven(AValue));
}

// Both bounds inclusive.
bool LiesAt(double AX, double AValue, double ATolerance)
{
    return AValue - ATolerance <= AX && AX <= AValue + ATolerance;
}

// Closed intervals: touching counts.
bool Overlaps(double A1, double A2, double B1, double B2)
{
    return A1 <= B2 && B1 <= A2;
}

// Either sign of selection is enough. A selected component must not become a candidate, since it
// would snap to its own old position.
bool IsSelectedIn(TBrimGroup *AGroup, TBrimComponent *ACom)
{
    return ACom->IsSelected() || AGroup->SelItems().contains(ACom);
}

// Looks only at the siblings that come after the line in the parent's list. Other snap lines are
// ignored, because otherwise lines shown together would keep restacking one another. A line
// without a parent has nothing above it.
bool IsAboveAllButLines(TBrimSnapAlignLine *ALine)
{
    const TControl *parent = ALine->ParentControl();
    if (!parent)
        return true;
    const std::vector<TControl *> &siblings = parent->Controls();
    for (size_t i = static_cast<size_t>(parent->IndexOfControl(ALine)) + 1; i < siblings.size(); ++i)
        if (!dynamic_cast<TBrimSnapAlignLine *>(siblings[i]))
            return false;
    return true;
}

} // namespace

// ---------------------------------------------------------------- the lines

TBrimSnapAlignLine::TBrimSnapAlignLine(TBrimPageWorker *AOwner, bool AVertical, quint32 AColor)
    : TControl(AOwner), FWorker(AOwner), FVertical(AVertical), FColor(AColor)
{
    // The lines lie over the components, so they must let the mouse through to them. They stay
    // hidden until ShowSnapAlignLines places them.
    SetHitTest(false);
    SetVisible(false);
    SetSize(1, 1);
}

void TBrimSnapAlignLine::SetColor(quint32 AValue)
{
    if (FColor == AValue)
        return;
    FColor = AValue;
    Repaint();
}

// Divides by the zoom so that the line looks one unit thick at any scale: at zoom 2 it is 0.5.
// Without a worker, or with a zoom of zero or less, it falls back to 1 and avoids the division.
float TBrimSnapAlignLine::Thickness() const
{
    const float zoom = FWorker ? FWorker->ScaleValue() : 1.0f;
    return zoom > 0 ? 1.0f / zoom : 1.0f;
}

void TBrimSnapAlignLine::Paint(TCanvas &Canvas)
{
    TStrokeBrush stroke(TBrushKind::Solid, FColor);
    stroke.Thickness = Thickness();
    // A stroke is centred on its path, so moving the path by half the thickness keeps the stroke
    // inside the control. At zoom 1 the path runs at 0.5 and covers 0 to 1.
    const float h = stroke.Thickness / 2;
    if (FVertical)
        Canvas.DrawLine(QPointF(h, 0), QPointF(h, Height()), AbsoluteOpacity(), stroke);
    else
        Canvas.DrawLine(QPointF(0, h), QPointF(Width(), h), AbsoluteOpacity(), stroke);
}

// Makes all six lines in one go, owned by the worker but parented to the content, so their
// positions are content coordinates. ShowSnapAlignLines tests only the left line and relies on the
// others existing with it.
void TBrimPageWorker::CreateSnapAlignLines()
{
    const quint32 color = FParams->SnapAlignLineColor();
    auto make = [this](bool AVertical, quint32 AColor) {
        auto *line = new TBrimSnapAlignLine(this, AVertical, AColor);
        line->SetParentControl(FContent);
        return line;
    };
    FLeftSnapAlignLine = make(true, color);
    FRightSnapAlignLine = make(true, color);
    FCenterSnapAlignLine = make(true, CentreLineColor);
    FTopSnapAlignLine = make(false, color);
    FBottomSnapAlignLine = make(false, color);
    FMiddleAlignLine = make(false, CentreLineColor);
}

// ---------------------------------------------------------------- candidates

void TBrimPageWorker::AddSnapAlign(int AValue, TAlign AAlign, bool AIsShowLine)
{
    // Nothing is checked for duplicates: several sources may add the same value, and the list
    // keeps the order in which they were found.
    auto rec = std::make_unique<TSnapAlignRec>();
    rec->Value = AValue;
    rec->Align = AAlign;
    rec->IsShowLine = AIsShowLine;
    FSnapAlignList.push_back(std::move(rec));
}

bool TBrimPageWorker::IsActiveGroupRelative() const
{
    return FActiveGroup && FActiveGroup->ChildrenCoordinateMode() == cmRelative;
}

// The area whose edges and centre count while moving. It must be in the same coordinates as the
// children: the group's own size if they are placed relative to it, otherwise the whole content.
QSizeF TBrimPageWorker::SnapAreaSize() const
{
    if (IsActiveGroupRelative())
        return FActiveGroup->Size();
    return GetContentSize();
}

// Runs once, as the last step of a calculation, because the tests before it compare unshifted
// values and a second run would shift them again. With an offset of 100, 40 a left candidate of 16
// becomes 116 and a top candidate of 16 becomes 56.
void TBrimPageWorker::OffsetSnapAlignsToContent()
{
    const QPointF offset = FActiveGroup ? FActiveGroup->PosOffset() : QPointF();
    const int dx = SnapRound(offset.x());
    const int dy = SnapRound(offset.y());
    for (const auto &rec : FSnapAlignList) {
        if (rec->Align == AlLeft || rec->Align == AlCenter || rec->Align == AlRight)
            rec->Value += dx;
        else
            rec->Value += dy;
    }
}

// Collects every candidate for a rectangle that keeps its size. ARect must be in the coordinates
// of the active group's children, because it is compared with their positions directly.
void TBrimPageWorker::CalcMoveSnapAlign(const QRectF &ARect)
{
    // Cleared before the group is checked, so that without an active group no candidates of an
    // earlier call remain.
    FSnapAlignList.clear();
    TBrimGroup *A = FActiveGroup;
    if (!A)
        return;
    const double tol = FSnapAlignTolerance;
    const double m = FSnapAlignMargin;
    const double L = ARect.left(), T = ARect.top(), RW = ARect.width(), RH = ARect.height();
    const double R = L + RW, B = T + RH;
    const bool relative = IsActiveGroupRelative();
    const QSizeF area = SnapAreaSize();
    const double W = area.width(), H = area.height();
    const TBrimPlatform platform = FProjectParams.BrimPlatform;

    // Page centres: a web page scrolls, so its vertical centre means nothing.
    const bool hCentre =
        relative || platform == MtMobile || platform == MtPad || platform == MtWeb || platform == MtDesktop;
    const bool vCentre = relative || platform == MtMobile || platform == MtPad || platform == MtDesktop;
    // With a width of 375 and a tolerance of 4, a rectangle at 100 that is 180 wide has its centre
    // at 190. That lies within 183.5 to 191.5, so 187.5 is added, rounded to 188.
    if (hCentre && LiesAt(L + RW / 2, W / 2, tol))
        AddSnapAlign(SnapRound(W / 2), AlCenter);
    if (vCentre && LiesAt(T + RH / 2, H / 2, tol))
        AddSnapAlign(SnapRound(H / 2), AlMiddle);

    // Page edges and the margins from them: at most one per axis.
    if (LiesAt(L, 0, tol))
        AddSnapAlign(0, AlLeft);
    else if (LiesAt(L, m, tol))
        AddSnapAlign(SnapRound(m), AlLeft);
    else if (LiesAt(L, 2 * m, tol))
        AddSnapAlign(SnapRound(2 * m), AlLeft);
    else if (LiesAt(R, W - m, tol))
        AddSnapAlign(SnapRound(W - m), AlRight);
    else if (LiesAt(R, W - 2 * m, tol))
        AddSnapAlign(SnapRound(W - 2 * m), AlRight);
    else if (LiesAt(R, W, tol))
        AddSnapAlign(SnapRound(W), AlRight);

    // The first match wins, so the bottom is tried only if no top position fits. With a margin of
    // 16 and a tolerance of 5, a top of 17 misses 0 and is taken by 16.
    if (LiesAt(T, 0, tol))
        AddSnapAlign(0, AlTop);
    else if (LiesAt(T, m, tol))
        AddSnapAlign(SnapRound(m), AlTop);
    else if (LiesAt(T, 2 * m, tol))
        AddSnapAlign(SnapRound(2 * m), AlTop);
    else if (LiesAt(B, H - m, tol))
        AddSnapAlign(SnapRound(H - m), AlBottom);
    else if (LiesAt(B, H - 2 * m, tol))
        AddSnapAlign(SnapRound(H - 2 * m), AlBottom);
    else if (LiesAt(B, H, tol))
        AddSnapAlign(SnapRound(H), AlBottom);

    // Guide lines draw themselves: no snap line for them.
    if (FGuideLineList) {
        for (const TGuideLineValue &g : *FGuideLineList) {
            const double v = g.Value;
            // IsHori marks a guide whose value is an x position, so it is compared with the left
            // and right sides; the others hold a y position.
            if (g.IsHori) {
                if (LiesAt(L, v, tol))
                    AddSnapAlign(SnapRound(v), AlLeft, false);
                if (LiesAt(R, v, tol))
                    AddSnapAlign(SnapRound(v), AlRight, false);
            } else {
                if (LiesAt(T, v, tol))
                    AddSnapAlign(SnapRound(v), AlTop, false);
                if (LiesAt(B, v, tol))
                    AddSnapAlign(SnapRound(v), AlBottom, false);
            }
        }
    }

    // The other components; the selection itself is what moves. Reading
    // them costs more than the tests below on a large page, so a drag reads
    // them once (see TBrimSelectFrame::SnapNeighbours).
    std::vector<TBrimSelectFrame::TSnapNeighbour> fresh;
    // Points either to the list above or to the one held by the select frame, so the loop below
    // does not care where the neighbours came from.
    const std::vector<TBrimSelectFrame::TSnapNeighbour> *neighbours = &fresh;
    if (FSelectFrame) {
        neighbours = &FSelectFrame->SnapNeighbours(A);
    } else {
        for (TBrimComponent *c : A->Items()) {
            if (IsSelectedIn(A, c))
                continue;
            TBrimSelectFrame::TSnapNeighbour n{c->X(), c->Y(), c->Width(), c->Height(), c->IsSnapAlignInnerRect(),
                                               QRectF()};
            // The inner rectangle is fetched only if the component asks for it. Its coordinates
            // start at the component's own corner, which is why X or Y is added to it below.
            if (n.Inner)
                c->GetSnapAlignInnerRect(n.InnerRect);
            fresh.push_back(n);
        }
    }
    for (const TBrimSelectFrame::TSnapNeighbour &item : *neighbours) {
        const double X = item.X, Y = item.Y, CW = item.W, CH = item.H;
        const bool inner = item.Inner;
        const QRectF &ir = item.InnerRect;
        // Positions beside a neighbour count only if both share some height, and positions above
        // or below it only if they share some width. Equal sides are compared without this
        // condition, so components far apart can still line up.
        const bool vOverlap = Overlaps(T, B, Y, Y + CH);
        const bool hOverlap = Overlaps(L, R, X, X + CW);

        if (LiesAt(L, X, tol))
            AddSnapAlign(SnapRound(X), AlLeft);
        if (vOverlap) {
            // Next to a neighbour there are two positions: touching it and one margin away. For a
            // neighbour at 100 with a width of 50 and a margin of 16, the left side can snap to
            // 150 or 166.
            if (LiesAt(L, X + CW, tol))
                AddSnapAlign(SnapRound(X + CW), AlLeft);
            if (LiesAt(L, X + CW + m, tol))
                AddSnapAlign(SnapRound(X + CW + m), AlLeft);
        }
        if (inner && LiesAt(L, X + ir.left(), tol))
            AddSnapAlign(SnapRound(X + ir.left()), AlLeft);
        if (LiesAt(R, X + CW, tol))
            AddSnapAlign(SnapRound(X + CW), AlRight);
        if (vOverlap) {
            if (LiesAt(R, X, tol))
                AddSnapAlign(SnapRound(X), AlRight);
            // The same gap on the other side: for a neighbour at 100 and a margin of 16, the right
            // side snaps to 84.
            if (LiesAt(R, X - m, tol))
                AddSnapAlign(SnapRound(X - m), AlRight);
        }
        if (inner && LiesAt(R, X + ir.right(), tol))
            AddSnapAlign(SnapRound(X + ir.right()), AlRight);
        // Centres use half the tolerance, so with a tolerance of 4 they must agree within 2.
        if (LiesAt(L + RW / 2, X + CW / 2, tol / 2))
            AddSnapAlign(SnapRound(X + CW / 2), AlCenter);

        if (LiesAt(T, Y, tol))
            AddSnapAlign(SnapRound(Y), AlTop);
        // The same pair of positions as across, now below the neighbour: touching it or one margin
        // away.
        if (hOverlap) {
            if (LiesAt(T, Y + CH, tol))
                AddSnapAlign(SnapRound(Y + CH), AlTop);
            if (LiesAt(T, Y + CH + m, tol))
                AddSnapAlign(SnapRound(Y + CH + m), AlTop);
            if (inner && LiesAt(T, Y + ir.top(), tol))
                AddSnapAlign(SnapRound(Y + ir.top()), AlTop);
        }
        if (LiesAt(B, Y + CH, tol))
            AddSnapAlign(SnapRound(Y + CH), AlBottom);
        if (hOverlap) {
            if (LiesAt(B, Y, tol))
                AddSnapAlign(SnapRound(Y), AlBottom);
            if (LiesAt(B, Y - m, tol))
                AddSnapAlign(SnapRound(Y - m), AlBottom);
        }
        if (inner && LiesAt(B, Y + ir.bottom(), tol))
            AddSnapAlign(SnapRound(Y + ir.bottom()), AlBottom);
        if (LiesAt(T + RH / 2, Y + CH / 2, tol / 2))
            AddSnapAlign(SnapRound(Y + CH / 2), AlMiddle);
    }
    OffsetSnapAlignsToContent();
}

// The control whose hot handles tell CalcSizeSnapAlign which sides are being dragged.
TSizeMoveControl *TBrimPageWorker::SnapSizingControl() const
{
    return FSelectFrame;
}

// Tests the single point AX, AY instead of a whole rectangle; ARect only serves to find neighbours
// that overlap. Whichever side is dragged, x positions are recorded as AlLeft and y positions as
// AlTop, and ShowSnapAlignLines depends on this when sizing.
void TBrimPageWorker::CalcSizeSnapAlign(const QRectF &ARect, int AAxes, float AX, float AY)
{
    FSnapAlignList.clear();
    TBrimGroup *A = FActiveGroup;
    if (!A)
        return;
    const double tol = FSnapAlignTolerance;
    const double m = FSnapAlignMargin;
    const double L = ARect.left(), T = ARect.top(), R = ARect.right(), B = ARect.bottom();
    const QSizeF content = GetContentSize();
    const double W = content.width(), H = content.height();
    const double x = AX, y = AY;

    // Which sides are dragged decides whether the gap beside a neighbour counts.
    bool fromLeft = false, fromRight = false, fromTop = false, fromBottom = false;
    // A corner handle counts for both of its sides, so the left top one sets fromLeft and fromTop.
    // Without a frame all four stay false and the gaps beside neighbours are not offered.
    if (TSizeMoveControl *frame = SnapSizingControl()) {
        fromLeft = frame->FHot_L || frame->FHot_LT || frame->FHot_LB;
        fromRight = frame->FHot_R || frame->FHot_RT || frame->FHot_RB;
        fromTop = frame->FHot_T || frame->FHot_LT || frame->FHot_RT;
        fromBottom = frame->FHot_B || frame->FHot_LB || frame->FHot_RB;
    }

    // Returns the first edge within tolerance in the listed order and leaves AResult alone if
    // there is none. With a size of 375, a margin of 16 and a tolerance of 5, a value of 356
    // misses 375 and 343 and yields 359.
    const auto firstEdge = [tol, m](double AValue, double ASize, double &AResult) {
        for (const double edge : {0.0, m, 2 * m, ASize, ASize - 2 * m, ASize - m})
            if (LiesAt(AValue, edge, tol)) {
                AResult = edge;
                return true;
            }
        return false;
    };

    for (TBrimComponent *c : A->Items()) {
        double edge = 0;
        // Bit 1 of AAxes admits the page edges across, bit 2 those down.
        if ((AAxes & 1) && firstEdge(x, W, edge))
            AddSnapAlign(SnapRound(edge), AlLeft);
        if ((AAxes & 2) && firstEdge(y, H, edge))
            AddSnapAlign(SnapRound(edge), AlTop);
        if (FGuideLineList) {
            for (const TGuideLineValue &g : *FGuideLineList) {
                if (g.IsHori && LiesAt(x, g.Value, tol))
                    AddSnapAlign(SnapRound(g.Value), AlLeft);
                else if (!g.IsHori && LiesAt(y, g.Value, tol))
                    AddSnapAlign(SnapRound(g.Value), AlTop);
            }
        }
        // This must stay below the page edge and guide tests. If the sized component is the only
        // one in the group, they would otherwise never run.
        if (IsSelectedIn(A, c))
            continue;

        const double X = c->X(), Y = c->Y(), CW = c->Width(), CH = c->Height();
        const bool inner = c->IsSnapAlignInnerRect();
        QRectF ir;
        if (inner)
            c->GetSnapAlignInnerRect(ir);
        const bool vOverlap = Overlaps(T, B, Y, Y + CH);
        const bool hOverlap = Overlaps(L, R, X, X + CW);

        // The first position that matches ends the search, also when its
        // side condition refuses it.
        if (LiesAt(x, X, tol))
            AddSnapAlign(SnapRound(X), AlLeft);
        else if (LiesAt(x, X + CW, tol))
            AddSnapAlign(SnapRound(X + CW), AlLeft);
        else if (LiesAt(x, X + CW / 2, tol / 2))
            AddSnapAlign(SnapRound(X + CW / 2), AlLeft);
        else if (vOverlap) {
            if (LiesAt(x, X + CW + m, tol)) {
                // The gap to the right of a neighbour makes sense only for a left side, the gap to
                // its left only for a right side. For a neighbour from 100 to 150 and a margin of
                // 16 these are 166 and 84.
                if (fromLeft)
                    AddSnapAlign(SnapRound(X + CW + m), AlLeft);
            } else if (LiesAt(x, X - m, tol)) {
                if (fromRight)
                    AddSnapAlign(SnapRound(X - m), AlLeft);
            } else if (inner && LiesAt(x, X + ir.right(), tol))
                AddSnapAlign(SnapRound(X + ir.right()), AlLeft);
            else if (inner && LiesAt(x, X + ir.left(), tol))
                AddSnapAlign(SnapRound(X + ir.left()), AlLeft);
        }

        // The same order of tests down the page: equal edge, opposite edge, centre, and then the
        // positions that need a shared width.
        if (LiesAt(y, Y, tol))
            AddSnapAlign(SnapRound(Y), AlTop);
        else if (LiesAt(y, Y + CH, tol))
            AddSnapAlign(SnapRound(Y + CH), AlTop);
        else if (LiesAt(y, Y + CH / 2, tol / 2))
            AddSnapAlign(SnapRound(Y + CH / 2), AlTop);
        else if (hOverlap) {
            if (LiesAt(y, Y + CH + m, tol)) {
                if (fromTop)
                    AddSnapAlign(SnapRound(Y + CH + m), AlTop);
            } else if (LiesAt(y, Y - m, tol)) {
                if (fromBottom)
                    AddSnapAlign(SnapRound(Y - m), AlTop);
            } else if (inner && LiesAt(y, Y + ir.top(), tol))
                AddSnapAlign(SnapRound(Y + ir.top()), AlTop);
            else if (inner && LiesAt(y, Y + ir.bottom(), tol))
                AddSnapAlign(SnapRound(Y + ir.bottom()), AlTop);
        }
    }
    OffsetSnapAlignsToContent();
}

// True if at least one candidate fixes an x position; an empty list gives false.
bool TBrimPageWorker::IsSnapAlignHori() const
{
    return std::any_of(FSnapAlignList.begin(), FSnapAlignList.end(), [](const auto &rec) {
        return rec->Align == AlLeft || rec->Align == AlCenter || rec->Align == AlRight;
    });
}

// ---------------------------------------------------------------- showing them

void TBrimPageWorker::ShowSnapAlignLines(bool IsSizing)
{
    // The six lines are created together, so testing one is enough.
    if (!FLeftSnapAlignLine)
        return;
    TBrimSnapAlignLine *vertical[] = {FLeftSnapAlignLine, FRightSnapAlignLine, FCenterSnapAlignLine};
    TBrimSnapAlignLine *horizontal[] = {FTopSnapAlignLine, FBottomSnapAlignLine, FMiddleAlignLine};
    float vStart, vLength, hStart, hLength;
    // In a relative group the lines span just that group, and its offset converts their start to
    // content coordinates.
    if (IsActiveGroupRelative()) {
        const QPointF offset = FActiveGroup->PosOffset();
        vStart = static_cast<float>(offset.y());
        vLength = FActiveGroup->Height();
        hStart = static_cast<float>(offset.x());
        hLength = FActiveGroup->Width();
    } else {
        // Across the shell as well.
        vStart = -FShellFramePadding.Top;
        vLength = Height();
        // The start is negative because the content begins inside the padding, while the lines
        // begin at the outer edge of the shell.
        hStart = -FShellFramePadding.Left;
        hLength = Width();
    }
    // Only the start and the length are set here. The coordinate that marks the snap position is
    // kept until place changes it.
    for (TBrimSnapAlignLine *line : vertical) {
        line->SetPosition(QPointF(line->X(), vStart));
        line->SetSize(1, vLength);
    }
    for (TBrimSnapAlignLine *line : horizontal) {
        line->SetPosition(QPointF(hStart, line->Y()));
        line->SetSize(hLength, 1);
    }

    const auto place = [](TBrimSnapAlignLine *ALine, int AValue) {
        if (ALine->IsVertical())
            ALine->SetPosition(QPointF(AValue, ALine->Y()));
        else
            ALine->SetPosition(QPointF(ALine->X(), AValue));
        // A line already shown above everything but the other lines stays
        // where it is: restacking repaints all it crosses.
        if (ALine->Visible() && IsAboveAllButLines(ALine))
            return;
        ALine->SetVisible(true);
        ALine->BringToFront();
    };
    // There is one line for each kind of alignment, so of several candidates of the same kind the
    // last one decides: left values of 16 and then 18 leave the line at 18. Lines without a
    // candidate are not hidden here; that takes HideSnapAlignlines.
    for (const auto &rec : FSnapAlignList) {
        if (!rec->IsShowLine)
            continue;
        // A sizing calculation records nothing but AlLeft and AlTop, so two lines are enough for
        // all handles.
        if (IsSizing) {
            if (rec->Align == AlLeft)
                place(FLeftSnapAlignLine, rec->Value);
            else if (rec->Align == AlTop)
                place(FTopSnapAlignLine, rec->Value);
            continue;
        }
        switch (rec->Align) {
        case AlLeft: place(FLeftSnapAlignLine, rec->Value); break;
        case AlRight: place(FRightSnapAlignLine, rec->Value); break;
        case AlCenter: place(FCenterSnapAlignLine, rec->Value); break;
        case AlTop: place(FTopSnapAlignLine, rec->Value); break;
        case AlBottom: place(FBottomSnapAlignLine, rec->Value); break;
        case AlMiddle: place(FMiddleAlignLine, rec->Value); break;
        }
    }
}

void TBrimPageWorker::HoldPagePicture(bool AOn)
{
    // Holding the picture also requires the option, whereas releasing it works regardless of the
    // option.
    if (FRootGroup)
        FRootGroup->SetDrawnFromPicture(AOn && FIsPagePictureWhileDragging);
}

void TBrimPageWorker::SetIsPagePictureWhileDragging(bool AValue)
{
    FIsPagePictureWhileDragging = AValue;
    // Switching the option off during a drag must release the picture at once. Switching it on
    // changes nothing until the next HoldPagePicture(true).
    if (!AValue)
        HoldPagePicture(false);
}

void TBrimPageWorker::HideSnapAlignlines()
{
    // Null entries are skipped, so hiding also works before the lines have been created.
    for (TBrimSnapAlignLine *line : {FLeftSnapAlignLine, FRightSnapAlignLine, FCenterSnapAlignLine,
                                     FTopSnapAlignLine, FBottomSnapAlignLine, FMiddleAlignLine})
        if (line)
            line->SetVisible(false);
}

// ---------------------------------------------------------------- placement limits

QRectF TBrimPageWorker::GetComsAvailablePositionArea()
{
    if (!FScrollArea || !FContent)
        return QRectF(0, 0, 0, 0);
    TControl *area = FScrollArea->ScrollAreaControl();
    // Both origins are taken through absolute coordinates into those of the content, so that they
    // can be compared. The smaller one on each axis is used, which lets the area include whichever
    // starts further out.
    const QPointF worker = FContent->AbsoluteToLocal(LocalToAbsolute(QPointF(0, 0)));
    const QPointF scroll = FContent->AbsoluteToLocal(area->LocalToAbsolute(QPointF(0, 0)));
    const QPointF origin(std::min(worker.x(), scroll.x()), std::min(worker.y(), scroll.y()));
    QSizeF size;
    // The editor's own scroll area knows its content size. For another kind, the larger of the
    // visible area and the worker is used on each axis.
    if (auto *editorArea = dynamic_cast<TBrimPageWorkScrollArea *>(FScrollArea))
        size = editorArea->ContentSize();
    else
        size = QSizeF(std::max(area->Width(), Width()), std::max(area->Height(), Height()));
    QRectF result(origin, size);
    const TBrimPlatform platform = FProjectParams.BrimPlatform;
    // When zoomed out, the area is centred on the content across, while its top stays. Content 375
    // wide in an area of 2000 moves the left limit to -812.5.
    if (FScaleValue < 1.0f && (platform == MtMobile || platform == MtPad || platform == MtWeb))
        result.moveLeft((GetContentSize().width() - result.width()) / 2);
    return result;
}

QPointF TBrimPageWorker::ClampComPos(float posX, float PosY, float W, float H)
{
    const QRectF area = GetComsAvailablePositionArea();
    // Too big to fit: the right limit wins across, the top limit down.
    double x = posX;
    // The later step has the last word. In an area from 0 to 1000, a component 1200 wide at 50
    // passes the left limit and then ends at -200, flush right. Down the page the order is
    // reversed, so an overly tall one keeps its top at the area's top.
    x = std::max(x, area.left());
    x = std::min(x, area.right() - W);
    double y = PosY;
    y = std::min(y, area.bottom() - H);
    y = std::max(y, area.top());
    return QPointF(x, y);
}

QPointF TBrimPageWorker::VerifyComPos(float posX, float PosY, float W, float H)
{
    // Positions in a relative group count from that group, so the limits, which are content
    // coordinates, cannot be applied to them.
    if (IsActiveGroupRelative())
        return QPointF(posX, PosY);
    return ClampComPos(posX, PosY, W, H);
}

QRectF TBrimPageWorker::GetComsValidBound()
{
    if (!FRootGroup)
        return QRectF(0, 0, 0, 0);
    // Without components r - l stays at -6000 and the check below returns an empty rectangle. The
    // start values take part in the result, so the right and bottom never come out below 0.
    double l = 6000, t = 6000, r = 0, b = 0;
    for (TBrimComponent *c : FRootGroup->Items()) {
        const QRectF v = c->GetValidBound();
        l = std::min(l, v.left());
        t = std::min(t, v.top());
        r = std::max(r, v.right());
        b = std::max(b, v.bottom());
    }
    if (r - l <= 0 || b - t <= 0)
        return QRectF(0, 0, 0, 0);
    return QRectF(QPointF(l, t), QPointF(r, b));
}

// ---------------------------------------------------------------- proportional re-layout

void TBrimPageWorker::RecordComLayoutRatios(TBrimComponent *ACom, float AOffsetX, float AOffsetY,
                                            TControl *AControl)
{
    if (!ACom || !AControl)
        return;
    // A control without extent would mean dividing by zero, so the ratios recorded earlier are
    // kept instead.
    const float cw = AControl->Width(), ch = AControl->Height();
    if (cw == 0 || ch == 0)
        return;
    TRectRatios &r = ACom->RectRatios();
    const float x = ACom->X() - AOffsetX;
    const float y = ACom->Y() - AOffsetY;
    // Ratios are fractions of the control: in one 400 wide, a component at 100 with a width of 200
    // stores 0.25 and 0.5.
    r.XRatio = x / cw;
    r.YRatio = y / ch;
    r.WRatio = ACom->Width() / cw;
    r.HRatio = ACom->Height() / ch;
    // Remembers that the component touches the far edge, so that AdjustComBound can keep it there.
    // The comparison is exact: in a control 400 wide, a width of 200 needs an x of exactly 200.
    r.isMostRight = cw - ACom->Width() == x;
    r.isMostBottom = ch - ACom->Height() == y;
}

void TBrimPageWorker::AdjustComBound(TBrimComponent *ACom, float AOffsetX, float AOffsetY, TControl *AControl)
{
    if (!ACom || !AControl)
        return;
    const TRectRatios &r = ACom->RectRatios();
    const float cw = AControl->Width(), ch = AControl->Height();
    // Taken before the size changes, since the old proportion is lost afterwards. A height of 0
    // gives 0, which switches the proportion rule off below.
    const double aspect = ACom->Height() != 0 ? double(ACom->Width()) / ACom->Height() : 0;
    double w = ACom->Width(), h = ACom->Height();
    // An axis without its size mode keeps its present size; only the position follows the control.
    const bool hori = ACom->SizeModes().Contains(SmHori);
    const bool vert = ACom->SizeModes().Contains(SmVert);
    if (hori)
        w = cw * r.WRatio;
    if (vert)
        h = ch * r.HRatio;
    const QSizeF minSize = ACom->GetMinSize();
    w = std::max(w, minSize.width());
    h = std::max(h, minSize.height());
    // The height follows the width here: 200 by 100 has an aspect of 2, so a new width of 300
    // gives 150. This comes after the minimum sizes, so the minimum height is not applied again.
    if (ACom->IsProportionAlways() && aspect != 0)
        h = w / aspect;
    w = static_cast<double>(RoundHalfEven(w));
    h = static_cast<double>(RoundHalfEven(h));
    if (!ACom->SizeLocked())
        ACom->SetSize(hori ? static_cast<float>(w) : ACom->Width(), vert ? static_cast<float>(h) : ACom->Height());

    double x;
    // The ratio is used as long as the component still has room to the right of its present
    // position; otherwise it is set flush right. Take an x of 100, a ratio of 0.25 and a fixed
    // width of 100: a control 600 wide gives 150, while one 150 wide leaves only 50, so x becomes
    // 50.
    if (!r.isMostRight && cw + AOffsetX - w > ACom->X())
        x = AOffsetX + cw * r.XRatio;
    else
        x = AOffsetX + cw - w;
    double y;
    if (!r.isMostBottom && ch + AOffsetY - h > ACom->Y())
        y = AOffsetY + ch * r.YRatio;
    else
        y = AOffsetY + ch - h;
    // Rounded so that repeated layouts leave components on whole coordinates.
    ACom->SetPosition(QPointF(RoundHalfEven(x), RoundHalfEven(y)));
}

// Children of a group are measured from the group's own corner, so both offsets are zero.
// AdjustComBound for a group must use the same zero offsets to read the ratios correctly.
void TBrimPageWorker::RecordComLayoutRatios(TBrimComponent *ACom, TBrimGroup *AGroup)
{
    RecordComLayoutRatios(ACom, 0, 0, AGroup);
}

void TBrimPageWorker::AdjustComBound(TBrimComponent *ACom, TBrimGroup *AGroup)
{
    AdjustComBound(ACom, 0, 0, AGroup);
}

QSizeF TBrimPageWorker::GetActiveGroupChildrenExtent()
{
    // Measured from the group's origin, not from the first child: children ending at 60 and 140
    // give a width of 140. Without a group or children the result is 0 by 0, and parts at negative
    // positions add nothing.
    double w = 0, h = 0;
    if (FActiveGroup)
        for (TBrimComponent *c : FActiveGroup->Items()) {
            w = std::max(w, double(c->X() + c->Width()));
            h = std::max(h, double(c->Y() + c->Height()));
        }
    return QSizeF(w, h);
}
