/*
 * Runs the guide lines and the handles that drag them. A default handle turns a press and pull
 * into StartGuideLineDrag on the container; a line handle carries one TGuideLine, which hands its
 * mouse events back to the handle, so both are dragged by the same code. A press makes the handle
 * current and asks for the value label, moves shift handle and line and refresh the label, and the
 * release passes the handle to the container. The label reads the container's current handle, so
 * that must be set before Pop or Update.
 */
#include "editor/UBrimGuideLine.h"

#include "editor/UBrimPageWorkContainer.h"
#include "pcommon/pages/UProjectEvents.h"
#include "resources/UBrimTypes.h"
#include "talvik/TalvikSystemUtils.h"

#include <QCursor>
#include <QMenu>

#include <cmath>

namespace {

constexpr TAlphaColor GuideAccentColor = 0xFF41C7D6;

// Replaces the colour's alpha rather than scaling it: 0xFF41C7D6 at 0.2 gives 0.2 * 255 = 51, or
// 0x33, and so 0x3341C7D6.
TAlphaColor WithOpacity(TAlphaColor AColor, double AOpacity)
{
    const quint32 alpha = quint32(RoundHalfEven(AOpacity * 255)) & 0xFF;
    return (AColor & 0x00FFFFFF) | (alpha << 24);
}

QPainterPath ClosedPath(std::initializer_list<QPointF> APoints)
{
    QPainterPath p;
    bool first = true;
    for (const QPointF &pt : APoints) {
        if (first)
            p.moveTo(pt);
        else
            p.lineTo(pt);
        first = false;
    }
    p.closeSubpath();
    return p;
}

} // namespace

// ---------------------------------------------------------------- base handle

TGuideLineBaseButton::TGuideLineBaseButton(TControl *AOwner, bool AIsHori, TAlphaColor AFillColor,
                                           TAlphaColor AStrokeColor)
    : TControl(AOwner), FIsHori(AIsHori), FButtonColor(AFillColor), FButtonBorderColor(AStrokeColor),
      FFillColor(AFillColor), FStrokeColor(AStrokeColor)
{
    // The tip sits at 4, the middle of the handle's 8 units along the ruler; a change of size must
    // move it too.
    HoriPath = ClosedPath({{0, 0}, {8, 0}, {8, 5}, {4, 10}, {0, 5}});
    VertPath = ClosedPath({{0, 0}, {5, 0}, {10, 4}, {5, 8}, {0, 8}});
    FPath = AIsHori ? HoriPath : VertPath;
    FLockedFillColor = WithOpacity(FLockedStrokeColor, 0.5);
    SetClipChildren(true);
    if (AIsHori)
        SetSize(8, RulerSize);
    else
        SetSize(RulerSize, 8);
    PageLockedMessages()->RegObserver(this);
}

TGuideLineBaseButton::~TGuideLineBaseButton()
{
    Destroying();
    // Undoes the registration made in the constructor; otherwise the next lock message would go to
    // a destroyed handle.
    PageLockedMessages()->UnRegObserver(this);
}

void TGuideLineBaseButton::SetButtonColor(TAlphaColor AValue)
{
    FButtonColor = AValue;
    Repaint();
}

void TGuideLineBaseButton::SetButtonBorderColor(TAlphaColor AValue)
{
    FButtonBorderColor = AValue;
    Repaint();
}

void TGuideLineBaseButton::SetLockedStrokeColor(TAlphaColor AValue)
{
    FLockedStrokeColor = AValue;
    Repaint();
}

void TGuideLineBaseButton::SetIsShow(bool AValue)
{
    FIsShow = AValue;
    SetHitTest(AValue);
    Repaint();
}

void TGuideLineBaseButton::SetIsLocked(bool AValue)
{
    FIsLocked = AValue;
    Repaint();
}

bool TGuideLineBaseButton::PointInObjectLocal(float X, float Y) const
{
    return FIsShow && TControl::PointInObjectLocal(X, Y);
}

// Other messages are ignored. The flag is worked out anew from each lock message, so a later one
// with IsCanEdit set clears it. Without a container or outside a team project it stays false.
void TGuideLineBaseButton::DoObserverNotify(TMessageBase *message)
{
    auto *m = dynamic_cast<TBrimPageLockedMessage *>(message);
    if (!m)
        return;
    // A page the user may not edit has no draggable guide lines; the line's
    // own lock is kept apart so that it survives the next page load.
    FIsPageLocked = FContainer && FContainer->IsTeamProject() && !m->IsCanEdit;
    Repaint();
}

TAlphaColor TGuideLineBaseButton::CurrentFillColor() const
{
    return IsDragLocked() ? FLockedFillColor : FButtonColor;
}

TAlphaColor TGuideLineBaseButton::CurrentStrokeColor() const
{
    return IsDragLocked() ? FLockedStrokeColor : FButtonBorderColor;
}

void TGuideLineBaseButton::Paint(TCanvas &Canvas)
{
    if (!FIsShow)
        return;
    Canvas.FillPath(FPath, 1, TBrush(TBrushKind::Solid, CurrentFillColor()));
    Canvas.DrawPath(FPath, 1, TStrokeBrush(TBrushKind::Solid, CurrentStrokeColor()));
}

// ---------------------------------------------------------------- line handle

TGuideLineButton::TGuideLineButton(TControl *AOwner, bool AIsHori)
    : TGuideLineBaseButton(AOwner, AIsHori, WithOpacity(GuideAccentColor, 0.7), 0xFF1E828C)
{
    FLine = new TGuideLine(this, AIsHori);
}

TGuideLineButton::~TGuideLineButton()
{
    Destroying();
    // Clears the container's current handle if it is this one, so that the label does not go on to
    // read a destroyed handle.
    if (FContainer && FContainer->CurrentGuidelineButton() == this)
        FContainer->SetCurrentGuidelineButton(nullptr);
}

void TGuideLineButton::SetLineColor(TAlphaColor AValue)
{
    FLineColor = AValue;
    FLine->SetColor(AValue);
}

float TGuideLineButton::CenterValue() const
{
    return (FIsHori ? X() : Y()) + HalfLength();
}

void TGuideLineButton::SetCenterValue(float AValue)
{
    // The centre is rounded before half the length is taken off: with a half length of 4, a value
    // of 100.3 gives 96, and CenterValue then returns 100.
    const float pos = float(RoundHalfEven(AValue)) - HalfLength();
    SetPosition(FIsHori ? QPointF(pos, 0) : QPointF(0, pos));
}

void TGuideLineButton::UpdateAbsoluteOffsetValue()
{
    if (FContainer)
        FAbsolueOffsetValue = FContainer->ViewPosToGuideValue(FIsHori, CenterValue());
}

void TGuideLineButton::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    // Set before the lock check, so a locked line can still become the current one, and before
    // Pop, whose Update does nothing without it.
    if (FContainer)
        FContainer->SetCurrentGuidelineButton(this);
    if (IsDragLocked() || Button == TMouseButton::mbRight || Shift.testFlag(TShiftStateFlag::ssRight))
        return;
    FIsDrag = true;
    FMouseDownPos = QPointF(X, Y);
    if (FContainer)
        FContainer->GuideLineValueShower()->Pop(TGuideLineValue{FIsHori, FIsLocked, CenterValue()});
}

void TGuideLineButton::MouseMove(TShiftState, float X, float Y)
{
    if (!FIsDrag || IsDragLocked())
        return;
    // The coordinates are local to a handle that moves along, so the press point stays the
    // reference and is not updated: pressed at 3 and now at 8, the handle shifts by 5, and the
    // pointer is at 3 again.
    const float delta = Along(QPointF(X, Y)) - Along(FMouseDownPos);
    if (FIsHori)
        SetPosition(QPointF(this->X() + delta, this->Y()));
    else
        SetPosition(QPointF(this->X(), this->Y() + delta));
    FLine->SetValue(CenterValue());
    if (!FContainer)
        return;
    // Over the ruler or past the far end the line is not drawn.
    const QPointF carrier = FContainer->ScrollArea()->GuideLineContainer()->Position();
    // The line's place within the scroll area: at 30 in a carrier that stands at -50 it is at -20,
    // so line and handle are hidden while FIsDrag stays set.
    const float shown = FLine->AxisPos() + float(FIsHori ? carrier.x() : carrier.y());
    const bool inside = FContainer->IsLineInContentArea(FLine) && shown > 0;
    SetIsShow(inside);
    FLine->SetVisible(inside);
    FContainer->RebuildGuideLineList();
    FContainer->GuideLineValueShower()->Update(TGuideLineValue{FIsHori, FIsLocked, CenterValue()});
}

void TGuideLineButton::MouseUp(TMouseButton Button, TShiftState, float X, float Y)
{
    if (FContainer)
        FContainer->SetCurrentGuidelineButton(this);
    if (Button == TMouseButton::mbRight) {
        if (FContainer && FContainer->GuideLinePopupMenu()
            && FContainer->AbsoluteRect().contains(LocalToAbsolute(QPointF(X, Y))))
            FContainer->GuideLinePopupMenu()->popup(QCursor::pos());
        return;
    }
    if (!FIsDrag)
        return;
    FIsDrag = false;
    if (FContainer)
        FContainer->GuideLineReleased(this);
    else
        UpdateAbsoluteOffsetValue();
}

// ---------------------------------------------------------------- default handle

TGuideLineDefaultButton::TGuideLineDefaultButton(TControl *AOwner, bool AIsHori)
    : TGuideLineBaseButton(AOwner, AIsHori, WithOpacity(GuideAccentColor, 0.2), GuideAccentColor)
{
}

void TGuideLineDefaultButton::DoMouseEnter()
{
    TGuideLineBaseButton::DoMouseEnter();
    FHovered = true;
    // Changes just the button colour; FFillColor keeps the constructor's colour, which
    // DoMouseLeave puts back.
    SetButtonColor(WithOpacity(GuideAccentColor, 0.4));
}

void TGuideLineDefaultButton::DoMouseLeave()
{
    TGuideLineBaseButton::DoMouseLeave();
    FHovered = false;
    SetButtonColor(FFillColor);
}

void TGuideLineDefaultButton::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    if (IsDragLocked())
        return;
    FIsDrag = Button != TMouseButton::mbRight && !Shift.testFlag(TShiftStateFlag::ssRight);
    FMouseDownPos = QPointF(X, Y);
}

// Either axis can start the line: an offset of 3 and 2 is ignored, 4 and 0 is enough.
void TGuideLineDefaultButton::MouseMove(TShiftState, float X, float Y)
{
    if (!FIsDrag || !FContainer)
        return;
    // A small wobble of the press does not make a line.
    if (std::abs(X - FMouseDownPos.x()) <= 3 && std::abs(Y - FMouseDownPos.y()) <= 3)
        return;
    // Cleared before the hand-over, so one press starts at most one line. The point is passed in
    // absolute coordinates because X and Y mean something to this handle alone.
    FIsDrag = false;
    FContainer->StartGuideLineDrag(FIsHori, LocalToAbsolute(QPointF(X, Y)));
}

void TGuideLineDefaultButton::MouseUp(TMouseButton, TShiftState, float, float)
{
    FIsDrag = false;
}

// ---------------------------------------------------------------- line

TGuideLine::TGuideLine(TGuideLineButton *AButton, bool AIsHori) : TControl(AButton), FIsHori(AIsHori), FButton(AButton)
{
    if (AIsHori)
        SetSize(Thickness, 100);
    else
        SetSize(100, Thickness);
    setCursor(AIsHori ? Qt::SplitHCursor : Qt::SplitVCursor);
}

void TGuideLine::SetColor(TAlphaColor AValue)
{
    FColor = AValue;
    Repaint();
}

float TGuideLine::Value() const
{
    return float(RoundHalfEven(AxisPos() + Thickness / 2));
}

void TGuideLine::SetValue(float AValue)
{
    const float pos = float(RoundHalfEven(AValue)) - Thickness / 2;
    SetPosition(FIsHori ? QPointF(pos, Y()) : QPointF(X(), pos));
}

void TGuideLine::Paint(TCanvas &Canvas)
{
    const TStrokeBrush stroke(TBrushKind::Solid, FColor);
    // The stroke is drawn at a fixed 2, while SetValue centres the strip by Thickness / 2. The two
    // match at a Thickness of 4; with another thickness the 2 must change too, or the stroke
    // leaves its value.
    if (FIsHori)
        Canvas.DrawLine(QPointF(2, 0), QPointF(2, Height()), AbsoluteOpacity(), stroke);
    else
        Canvas.DrawLine(QPointF(0, 2), QPointF(Width(), 2), AbsoluteOpacity(), stroke);
}

void TGuideLine::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    // The coordinates are the line's, not the handle's. The drag uses just the difference from the
    // press point, and each move sets the line to the handle's centre, so the difference still
    // holds.
    FButton->MouseDown(Button, Shift, X, Y);
}

void TGuideLine::MouseMove(TShiftState Shift, float X, float Y)
{
    FButton->MouseMove(Shift, X, Y);
}

void TGuideLine::MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    FButton->MouseUp(Button, Shift, X, Y);
}

// ---------------------------------------------------------------- value label

TGuideLineValueShower::TGuideLineValueShower(TBrimPageWorkContainer *AContainer)
    : TControl(AContainer), FContainer(AContainer)
{
    SetParentControl(AContainer);
    SetSize(50, 22);
    SetHitTest(false);
}

void TGuideLineValueShower::Pop(const TGuideLineValue &AValue)
{
    if (!FContainer->RulerManager() || FContainer->RulerManager()->RulerMode() != rmPixel)
        return;
    // Text and place are set before the label shows, so no old value flashes up. Update alone does
    // not show the label, so in other ruler modes a drag leaves it hidden.
    Update(AValue);
    BringToFront();
    SetVisible(true);
}

void TGuideLineValueShower::Update(const TGuideLineValue &AValue)
{
    TGuideLineButton *current = FContainer->CurrentGuidelineButton();
    if (!current)
        return;
    FValue = AValue;
    TBrimRulerManager *rulers = FContainer->RulerManager();
    QPointF pos = FContainer->AbsoluteToLocal(current->LocalToAbsolute(QPointF(0, 0)));
    if (current->IsHori())
        pos += QPointF(8, rulers->HoriRuler()->Height() + 4);
    else
        pos += QPointF(rulers->VertRuler()->Width() + 4, 8);

    // Kept inside the visible part of the scroll area.
    TBrimPageWorkScrollArea *area = FContainer->ScrollArea();
    QPointF p = area->AbsoluteToLocal(FContainer->LocalToAbsolute(pos));
    // Just the right and bottom sides are limited: in an area 400 wide, a label 50 wide at 380
    // moves to 350.
    if (p.x() + Width() > area->ClientWidth())
        p.setX(area->ClientWidth() - Width());
    if (p.y() + Height() > area->ClientHeight())
        p.setY(area->ClientHeight() - Height());
    SetPosition(FContainer->AbsoluteToLocal(area->LocalToAbsolute(p)));

    const float s = FContainer->WorkerScale();
    float origin = 0;
    if (TControl *content = FContainer->WorkerContent()) {
        // The content's zero point in the coordinates of the handle's parent, the ones CenterValue
        // uses. Without content the origin stays 0.
        const QPointF o = current->ParentControl()->AbsoluteToLocal(content->LocalToAbsolute(QPointF(0, 0)));
        origin = float(current->IsHori() ? o.x() : o.y());
    }
    // Distance from the content's origin with the zoom taken out: value 260, origin 60 and scale 2
    // give 100. Positions before the origin show as positive too: value 20 gives 20.
    FText = QString::number(RoundHalfEven(std::abs(AValue.Value - origin) / s));
    Repaint();
}

void TGuideLineValueShower::Close()
{
    SetVisible(false);
}

void TGuideLineValueShower::Paint(TCanvas &Canvas)
{
    Canvas.FillRect(LocalRect(), 10, 10, AllCorners, 1, TBrush(TBrushKind::Solid, 0xFFFACF4E));
    TTextLayoutParams text;
    text.Text = FText;
    text.Color = 0xFF1A1A1A;
    text.HorzAlign = TTextAlign::Center;
    text.VertAlign = TTextAlign::Center;
    Canvas.FillText(LocalRect(), text, 1);
}
