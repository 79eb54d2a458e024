// The page worker's keyboard moves and sizes of the selection, the text size
// steps, the view-area and scroll-area geometry the main window asks for, and
// the copy hooks the groups use when they duplicate components.
#include "components/core/UBrimComText.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UComXmlHelper.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UBrimSelectFrame.h"
#include "editor/UComSheetPacker.h"
#include "editor/messages/UBrimDispatchMessage.h"

#include <algorithm>
#include <memory>

namespace {

// Both limits are inclusive: ChangeComTextSize lets a text reach 8 or 72 but not pass them.
constexpr int MinTextSize = 8;
constexpr int MaxTextSize = 72;

// Tells the two axes apart, so MoveCom knows which coordinate to apply and SizeComByOnePixel which
// size mode a component must support.
bool IsHoriDirection(TPosDirection ADirection)
{
    return ADirection == DtLeft || ADirection == DtRight;
}

} // namespace

void TBrimPageWorker::ResetNodeControlIDs(pugi::xml_node ANode)
{
    TComXmlHelper::ResetNodeControlIDs(ANode, -1);
}

QString TBrimPageWorker::PackCopyData(const QList<TBrimComponent *> &AComs)
{
    return TComSheetPacker::PackCopyData(this, AComs);
}

// Moves the select frame first, limits it to the available area, then shifts each selected
// component by the distance the frame really travelled. The components therefore keep their
// spacing, and the selection stops as one block at an edge. The group must agree through
// SelItemsCanMove, otherwise nothing happens.
void TBrimPageWorker::MoveCom(TPosDirection ADirection, bool AIsSnapGridStep)
{
    TBrimGroup *group = FActiveGroup;
    if (!group || !group->SelItemsCanMove())
        return;
    const QList<TBrimComponent *> sel = group->SelItems();
    // The grid size is only a step length and the result is not rounded to the grid, so a frame at
    // x 13 with a grid of 10 goes to 23, not 20.
    const qreal step = AIsSnapGridStep ? FParams->SnapGridSize() : 1;
    const QRectF area = GetComsAvailablePositionArea();
    TBrimSelectFrame *frame = FSelectFrame;
    const QPointF old = frame->Position();

    QPointF p = old;
    switch (ADirection) {
    case DtLeft: p.rx() -= step; break;
    case DtRight: p.rx() += step; break;
    case DtUp: p.ry() -= step; break;
    case DtDown: p.ry() += step; break;
    }
    // The upper limit wins when the frame is larger than the area.
    p.setX(std::max(p.x(), area.left()));
    p.setY(std::max(p.y(), area.top()));
    p.setX(std::min(p.x(), area.right() - frame->Width()));
    p.setY(std::min(p.y(), area.bottom() - frame->Height()));
    // Only the coordinate on the pressed axis is taken from the limited point. The other keeps its
    // old value, so a frame that already sticks out at the top does not jump down on a left or
    // right move.
    if (IsHoriDirection(ADirection))
        frame->SetPosition(QPointF(p.x(), old.y()));
    else
        frame->SetPosition(QPointF(old.x(), p.y()));
    // Read back from the frame, so it holds the limited distance. With a left edge of 0, a frame
    // at x 3 and a step of 10, the target -7 becomes 0 and the offset is -3.
    const QPointF offset = frame->Position() - old;

    auto cmd = std::make_unique<TPropertyCmd>();
    for (TBrimComponent *c : sel) {
        bool moved = false;
        if (offset.x() != 0) {
            // The old value has to be saved before the setter runs, because the undo entry needs
            // both it and the value the component holds afterwards.
            const float x = c->X();
            c->SetX(x + static_cast<float>(offset.x()));
            cmd->AddPropValue(c, QStringLiteral("X"), QVariant::fromValue(x), QVariant::fromValue(c->X()));
            moved = true;
        }
        if (offset.y() != 0) {
            const float y = c->Y();
            c->SetY(y + static_cast<float>(offset.y()));
            cmd->AddPropValue(c, QStringLiteral("Y"), QVariant::fromValue(y), QVariant::fromValue(c->Y()));
            moved = true;
        }
        if (moved)
            c->DispatchEvent(new TBrimComBoundsChangeMessage(), true);
    }
    if (FCurrentPage)
        FUndoManager->AddCommand(std::move(cmd));
    ShowLinkDragButtonbars();
    UpdateAssistToolbarPos();
    for (TBrimComponent *c : sel)
        NotifyPropertiesChange(c, {QStringLiteral("X"), QStringLiteral("Y")}, false);
}

// Left and up shrink the components by one, right and down grow them. X and Y are never written
// here, so the top left corner stays put and the right or bottom edge moves.
void TBrimPageWorker::SizeComByOnePixel(TPosDirection ADirection)
{
    TBrimGroup *group = FActiveGroup;
    if (!group || group->SelItems().isEmpty())
        return;
    const QList<TBrimComponent *> sel = group->SelItems();
    const TDirection axis = IsHoriDirection(ADirection) ? SmHori : SmVert;
    auto sizable = [axis](TBrimComponent *c) {
        return c->SizeModes().Contains(axis) && !c->IsAutoSize() && !c->SizeLocked() && !c->Locked();
    };
    // One sizable component is enough to go on. The loop tests each one again, so locked or
    // auto-sized members of a mixed selection keep their size.
    if (std::none_of(sel.begin(), sel.end(), sizable))
        return;

    const QRectF area = GetComsAvailablePositionArea();
    const QPointF offset = group->PosOffset();
    auto cmd = std::make_unique<TPropertyCmd>();
    bool changedAny = false;
    for (TBrimComponent *c : sel) {
        const float oldW = c->Width(), oldH = c->Height();
        if (sizable(c)) {
            const QSizeF min = c->GetMinSize();
            switch (ADirection) {
            case DtLeft:
                // A step that would go below the minimum is refused rather than shortened: width
                // 20.5 with a minimum of 20 stays 20.5.
                if (oldW - 1 >= min.width()) {
                    c->SetWidth(oldW - 1);
                    NotifyPropertiesChange(c, {QStringLiteral("Width")}, false);
                }
                break;
            case DtRight:
                // PosOffset brings the component's X into the coordinates of the area. With X 90,
                // offset 10 and a right edge of 200, width 99 may grow to 100, but 100 may not
                // grow to 101.
                if (c->X() + offset.x() + oldW + 1 <= area.right()) {
                    c->SetWidth(oldW + 1);
                    NotifyPropertiesChange(c, {QStringLiteral("Width")}, false);
                }
                break;
            case DtUp:
                if (oldH - 1 >= min.height()) {
                    c->SetHeight(oldH - 1);
                    NotifyPropertiesChange(c, {QStringLiteral("Height")}, false);
                }
                break;
            case DtDown:
                if (c->Y() + offset.y() + oldH + 1 <= area.bottom()) {
                    c->SetHeight(oldH + 1);
                    NotifyPropertiesChange(c, {QStringLiteral("Height")}, false);
                }
                break;
            }
        }
        // Compares the sizes read back from the component, so a refused step sends no bounds
        // message.
        if (c->Width() != oldW || c->Height() != oldH) {
            c->DispatchEvent(new TBrimComBoundsChangeMessage(), true);
            changedAny = true;
        }
        cmd->AddPropValue(c, QStringLiteral("Width"), QVariant::fromValue(oldW), QVariant::fromValue(c->Width()));
        cmd->AddPropValue(c, QStringLiteral("Height"), QVariant::fromValue(oldH), QVariant::fromValue(c->Height()));
    }
    if (FCurrentPage)
        FUndoManager->AddCommand(std::move(cmd));
    if (changedAny) {
        const QRectF r = group->GetAvailableComsRect(sel);
        FSelectFrame->SetSize(static_cast<float>(r.width()), static_cast<float>(r.height()));
        ResetLinkDragButtonbars(false);
    }
}

// Adds ADelta to the text size of each unlocked text component in the selection that publishes
// TextSize. The components are handled one by one, so some can change while others stay at their
// limit.
void TBrimPageWorker::ChangeComTextSize(int ADelta)
{
    TBrimGroup *group = FActiveGroup;
    if (!group)
        return;
    QList<TBrimComponent *> coms;
    for (TBrimComponent *c : group->SelItems())
        if (!c->Locked() && dynamic_cast<TBrimTextComponent *>(c) &&
            c->HasPublishedProperty(QStringLiteral("TextSize")))
            coms.append(c);
    if (coms.isEmpty())
        return;
    const QString prop = QStringLiteral("TextSize");
    auto cmd = std::make_unique<TPropertyCmd>();
    bool changed = false;
    for (TBrimComponent *c : coms) {
        const int old = c->GetComponentPropValue(prop).toInt();
        const int value = old + ADelta;
        // Only the limit in the direction of the step is tested, so a text of 80 can still step
        // down to 79. A step past the limit is skipped, not cut short: 70 plus 5 stays 70.
        if (ADelta > 0 ? value > MaxTextSize : value < MinTextSize)
            continue;
        c->SetComponentPropValue(prop, value);
        c->DispatchEvent(new TBrimComPropertyChangeMessage(prop, value, nullptr, false), true);
        cmd->AddPropValue(c, prop, old, value);
        changed = true;
    }
    if (FCurrentPage)
        FUndoManager->AddCommand(std::move(cmd));
    if (changed)
        UpdateSelection(true);
}

void TBrimPageWorker::SetComPropSizeIncrease()
{
    ChangeComTextSize(1);
}

void TBrimPageWorker::SetComPropSizeDecrease()
{
    ChangeComTextSize(-1);
}

// Stores the view size, scaling small phone and tablet sizes up to a height of 700 with the same
// ratio: 375 by 500 becomes 525 by 700.
void TBrimPageWorker::SetViewAreaSize(const QSizeF &AValue)
{
    // An empty size leaves the previous one in place and also keeps a zero height out of the
    // division below.
    if (AValue.width() == 0 || AValue.height() == 0)
        return;
    QSizeF size = AValue;
    // Phone and tablet views keep their proportions at a usable height.
    if (IsMobileOrPad() && size.height() < 700)
        size = QSizeF(size.width() * 700 / size.height(), 700);
    FViewAreaSize = size;
}

void TBrimPageWorker::ReAlignScroll()
{
    if (FScrollArea)
        FScrollArea->ReAlign(0, 0);
}

QRectF TBrimPageWorker::ScrollAreaAbsoluteRect() const
{
    if (!FScrollArea)
        return QRectF();
    return FScrollArea->ScrollAreaControl()->AbsoluteRect();
}

// Combines the control's local origin, mapped to absolute coordinates, with the client width and
// height. Like ScrollAreaAbsoluteRect, it returns a null rectangle while there is no scroll area,
// so callers should check for that.
QRectF TBrimPageWorker::ScrollAreaAbsoluteClientRect() const
{
    if (!FScrollArea)
        return QRectF();
    const QPointF origin = FScrollArea->ScrollAreaControl()->LocalToAbsolute(QPointF(0, 0));
    return QRectF(origin, QSizeF(FScrollArea->ClientWidth(), FScrollArea->ClientHeight()));
}
