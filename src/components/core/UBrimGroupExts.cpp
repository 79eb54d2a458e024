/*
 * Gives container-like groups their starting state, their drawing and their reactions to editing.
 * Each InitializeCom calls its base first, so the values of the derived class win. Panels copy the
 * current colours into their brushes at every draw. The interactive component swaps between a
 * small marker and its editing rectangle: Open saves the bounds and shows the children, Close
 * reverses this, and FIsOpened turns a repeated call of either into nothing. Editing,
 * interactions, the end of preview and page skips all lead to that pair.
 */
#include "components/core/UBrimGroupExts.h"

#include "components/core/UBrimRootGroup.h"

#include <QPainterPath>

// ---------------------------------------------------------------- childable and empty groups

void TBrimCreateChildableGroup::InitializeCom()
{
    TBrimGroup::InitializeCom();
    // Deleting down to one child or none leaves such a group standing: the deletion code dissolves
    // or removes only groups that may not be empty.
    SetIsAllowEmpty(true);
}

void TBrimCreateChildableGroup::doInitNewCom()
{
    TBrimGroup::doInitNewCom();
    doCreateNewComChildren();
}

// ---------------------------------------------------------------- panels

void TBrimPanelGroupBase::InitializeCom()
{
    TBrimCreateChildableGroup::InitializeCom();
    // These are the colours held before the defaults below are set. DrawCom copies the current
    // ones in again, so the painted fill follows later changes.
    FFill = TBrush(TBrushKind::Solid, GetColor());
    FStroke = TStrokeBrush(TBrushKind::Solid, BorderColor());
    SetColor(0xFFFFFFFF);
    SetMinSize(QSizeF(4, 4));
    SetBorderColor(0xFF666666);
    SetBorderVisible(true);
    SetClipChildren(true);
    SetChildrenCoordinateMode(cmRelative);
    SetIsChildrenLayoutAutoSize(false);
    // The qualified call runs TControl's own SetSize, even if a derived class has another.
    TControl::SetSize(300, 300);
}

void TBrimPanelGroupBase::SetRadius(float AValue)
{
    FRadius = AValue;
    Repaint();
}

void TBrimPanelGroupBase::SetVirtualBorderVisible(bool AValue)
{
    FVirtualBorderVisible = AValue;
    Repaint();
}

void TBrimPanelGroupBase::DrawCom(TCanvas &Canvas)
{
    TBrimCreateChildableGroup::DrawCom(Canvas);
    FFill.Color = GetColor();
    FStroke.Color = BorderColor();
    // A colour of exactly 0 skips the fill.
    if (FBackgroundVisible && GetColor() != 0)
        Canvas.FillRect(LocalRect(), FRadius, FRadius, AllCorners, AbsoluteOpacity(), FFill);
}

void TBrimPanelGroupBase::doSetIsEditing(bool AValue)
{
    TBrimCreateChildableGroup::doSetIsEditing(AValue);
    if (!AValue)
        return;
    // A nudge there and back makes the children re-check their bounds.
    for (TControl *c : Controls())
        if (auto *com = dynamic_cast<TBrimComponent *>(c)) {
            // A child at (10, 20) goes to (11, 20) and back. The second call reads the position
            // afresh, so it steps back from wherever the first move really left the child.
            com->SetPosition(com->Position() + QPointF(1, 0));
            com->SetPosition(com->Position() - QPointF(1, 0));
        }
}

void TBrimPanelGroupBase::DoMouseEnter()
{
    TBrimCreateChildableGroup::DoMouseEnter();
    FIsHovered = true;
}

void TBrimPanelGroupBase::DoMouseLeave()
{
    TBrimCreateChildableGroup::DoMouseLeave();
    FIsHovered = false;
}

// ---------------------------------------------------------------- invisible interactive components

void TBrimInvisualInteractiveCom::InitializeCom()
{
    TBrimCreateChildableGroup::InitializeCom();
    SetIsChildrenLayoutAutoSize(false);
    SetColor(0xFFFFFFFF);
    SetBorderColor(0xFF666666);
    SetBorderVisible(true);
    // Children may lie outside the 46 by 46 marker. DoSetIsPreview switches clipping on for
    // preview only.
    SetClipChildren(false);
    SetSizeModes(TDirections());
    TControl::SetSize(46, 46);
}

void TBrimInvisualInteractiveCom::Open()
{
    if (FIsOpened)
        return;
    // Must come before the move and resize below, or Close would restore the opened bounds.
    if (!IsChildrenLayoutAutoSize())
        FOldBound = BoundsRect();
    const QRectF editing = GetEditingRect();
    // The editing rectangle is absolute, but a position counts from the parent in relative mode
    // and from the root otherwise. With an unscaled target at (100, 50), the corner (130, 90)
    // becomes (30, 40). The size is taken over unconverted.
    TControl *target = ChildrenCoordinateMode() == cmRelative ? static_cast<TControl *>(ParentGroup())
                                                              : static_cast<TControl *>(RootGroup());
    QRectF local = editing;
    if (target)
        local = QRectF(target->AbsoluteToLocal(editing.topLeft()), editing.size());
    SetPosition(local.topLeft());
    TControl::SetSize(static_cast<float>(local.width()), static_cast<float>(local.height()));
    for (TBrimComponent *c : Items()) {
        // Locked children become visible too, but do not get hit testing here.
        if (!c->Locked())
            c->SetHitTest(true);
        if (IsPreview())
            c->SetIsShow(true);
        else
            c->SetVisible(true);
    }
    Repaint();
    FIsOpened = true;
}

void TBrimInvisualInteractiveCom::Close()
{
    // Without this test, closing a component that was never opened would shrink it to the still
    // empty FOldBound.
    if (!FIsOpened)
        return;
    SetPosition(FOldBound.topLeft());
    TControl::SetSize(static_cast<float>(FOldBound.width()), static_cast<float>(FOldBound.height()));
    for (TBrimComponent *c : Items()) {
        c->SetHitTest(false);
        if (IsPreview())
            c->SetIsShow(false);
        else
            c->SetVisible(false);
        c->SetIsSelected(false);
    }
    if (TBrimGroup *parent = ParentGroup())
        for (TBrimComponent *c : parent->Items())
            if (c != this && c->Locked())
                c->SetHitTest(false);
    Repaint();
    FIsOpened = false;
}

void TBrimInvisualInteractiveCom::doSetIsEditing(bool AValue)
{
    TBrimCreateChildableGroup::doSetIsEditing(AValue);
    if (AValue)
        Open();
    else
        Close();
}

void TBrimInvisualInteractiveCom::DoSetIsPreview(bool AValue)
{
    TBrimCreateChildableGroup::DoSetIsPreview(AValue);
    if (AValue) {
        SetClipChildren(true);
    } else {
        SetClipChildren(false);
        // Entering preview does not open the component; DoStartInteraction does that later.
        Close();
    }
}

void TBrimInvisualInteractiveCom::DoStartInteraction()
{
    TBrimCreateChildableGroup::DoStartInteraction();
    if (!FIsOpened)
        Open();
}

bool TBrimInvisualInteractiveCom::doBeforeSkipPage()
{
    Close();
    return TBrimCreateChildableGroup::doBeforeSkipPage();
}

void TBrimInvisualInteractiveCom::DoSetPropInitiaToInspector()
{
    TBrimCreateChildableGroup::DoSetPropInitiaToInspector();
    for (const char *name : {"SizeLocked", "ExternalURL", "IsCommentCom", "IsShow", "Alpha100"})
        EnablePropInInspector(QString::fromLatin1(name), false);
}

QRectF TBrimInvisualInteractiveCom::GetAbsoluteRect() const
{
    const QRectF r = TBrimCreateChildableGroup::GetAbsoluteRect();
    // Makes room for the caption DrawCom paints outside the bounds: 50 to each side, and below
    // from 4 to 34. A marker of 46 by 46 at (100, 100) reports left 50, width 146 and height 86.
    return QRectF(r.left() - 50, r.top(), r.width() + 100, r.height() + 40);
}

void TBrimInvisualInteractiveCom::doAfterNewComCreated()
{
    TBrimCreateChildableGroup::doAfterNewComCreated();
    TControl::SetSize(46, 46);
    // A new component starts closed, so its children are hidden to match FIsOpened.
    for (TBrimComponent *c : Items())
        c->SetVisible(false);
}

void TBrimInvisualInteractiveCom::DrawCom(TCanvas &Canvas)
{
    // The icon marks the component for editing only.
    if (IsEditing() || !IsDrawingEditingAids() || !Model())
        return;
    const QImage thumb = Model()->GetThumbnail();
    if (!thumb.isNull()) {
        TBrush fill(TBrushKind::Gradient, 0xFFFFFFFF);
        fill.Gradient.setColorAt(0, QColor::fromRgba(0xFFFFFFFF));
        fill.Gradient.setColorAt(1, QColor::fromRgba(0xFFD0D0D0));
        Canvas.FillRect(LocalRect(), 10, 10, AllCorners, AbsoluteOpacity(), fill);
        TStrokeBrush outline(TBrushKind::Solid, 0xFF000000);
        // For a width of 46 the outline runs from 0.5 to 45.5, so a one-pixel stroke stays inside
        // the bounds.
        Canvas.DrawRect(LocalRect().adjusted(0.5, 0.5, -0.5, -0.5), 10, 10, AllCorners, AbsoluteOpacity(), outline);
        // Rounding comes before halving, so the result can end in a half: 46 - 25 = 21 gives 10.5.
        const qreal left = std::round(Width() - thumb.width()) / 2;
        const qreal top = std::round(Height() - thumb.height()) / 2;
        Canvas.DrawBitmap(thumb, QRectF(thumb.rect()), QRectF(left, top, thumb.width(), thumb.height()),
                          AbsoluteOpacity());
    }
    TTextLayoutParams text;
    text.Text = Caption();
    text.Font.setPixelSize(11);
    text.Color = 0xFF000000;
    text.HorzAlign = TTextAlign::Center;
    text.VertAlign = TTextAlign::Leading;
    text.WordWrap = true;
    Canvas.FillText(QRectF(-50, Height() + 4, Width() + 100, 30), text, AbsoluteOpacity());
}
