// How a component paints: its model skin, the widget body, scroll bars, the
// placeholder of a hidden component, selection and hover frames, the link and
// interaction flags in the editor and the coloured areas in preview.
#include "components/core/UBrimComBase.h"
#include "components/core/UBrimComInteraction.h"
#include "components/core/UBrimComText.h"

#include "libs/vxlib/USysUtils.h"
#include "resources/UAppRes.h"
#include "talvik/TalvikSystemUtils.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr TAlphaColor kFrameNormal = 0xFF41C7D6;
constexpr TAlphaColor kFrameSizeLocked = 0xFFFE4066;
constexpr TAlphaColor kFrameAutoSize = 0xFF0000FF;
constexpr TAlphaColor kHiddenFill = 0x30FFFF00;
constexpr TAlphaColor kHiddenFrame = 0x30000000;
constexpr TAlphaColor kLinkAreaFill = 0xFFFF461F;
constexpr TAlphaColor kEntryAreaFill = 0xFF0000FF;
constexpr float kHoveredAreaOpacity = 0.3f;
constexpr float kFlagInset = 2;
constexpr float kScrollBarBreadth = 14;

// Returns a copy of the named picture, or a null image when the resource is missing. Callers test
// isNull() before drawing, so a missing picture means no flag.
QImage FlagPicture(const QString &AName)
{
    const QImage *pic = GetResourceManager().GetPicRes(AName);
    return pic ? *pic : QImage();
}

// Insets by half a unit so that a line of width 1 centred on the rectangle stays inside the
// component: a 100 by 40 area gives edges at 0.5 and 99.5, and the line then covers 0 to 1 and 99
// to 100.
QRectF FrameRect(const QRectF &ALocal)
{
    return ALocal.adjusted(0.5, 0.5, -0.5, -0.5);
}

// The note at the top-left corner of the content of a component that
// carries a remark, at the picture's own size whatever the zoom.
void DrawRemarkFlag(TCanvas &ACanvas, bool AShown, const QRectF &ALocal, const QPointF &AAt, float AScale,
                    float AOpacity)
{
    if (!AShown)
        return;
    const QImage pic = FlagPicture(QStringLiteral("remarkFlag"));
    if (pic.isNull())
        return;
    // AScale must be above zero; AfterPaint substitutes 1 otherwise. At scale 2 a picture 16
    // pixels wide takes 8 local units.
    const QRectF r(AAt, QSizeF(pic.width() / AScale, pic.height() / AScale));
    // The flag is dropped whole, not clipped, when it would stick out of the component.
    if (ALocal.contains(r))
        ACanvas.DrawBitmap(pic, QRectF(pic.rect()), r, AOpacity, true);
}

} // namespace

// Paints a skin in one of two ways. With slices, corners keep their size while edges stretch along
// one axis, and the middle stays unpainted for the body. Only the size of ALocalRect enters the
// slice positions, so they count from 0,0.
void DrawComModelSkin(TCanvas &ACanvas, const QImage &ABitmap, const QRectF ASkinRects[8], const QMarginsF &APadding,
                      const QRectF &ALocalRect, bool ABorderVisible, float AOpacity)
{
    if (ABitmap.isNull())
        return;
    // A first slice of zero width marks a skin without slices: the whole picture is stretched into
    // the padded area, whether or not the border is visible.
    if (ASkinRects[0].width() == 0) {
        ACanvas.DrawBitmap(ABitmap, QRectF(ABitmap.rect()), ALocalRect.marginsRemoved(APadding), AOpacity, false);
        return;
    }
    if (!ABorderVisible)
        return;
    const qreal pl = APadding.left(), pt = APadding.top(), pr = APadding.right(), pb = APadding.bottom();
    // How much larger the component is than the bitmap. Right and bottom slices move by this
    // amount less the padding, and the edges grow by it. With a 30 by 30 bitmap, a 100 by 60
    // component and padding 5, extraW is 70, so a right corner cut at x 20 lands at 85 and, being
    // 10 wide, ends at 95.
    const qreal extraW = ALocalRect.width() - ABitmap.width();
    const qreal extraH = ALocalRect.height() - ABitmap.height();
    // The order must match that of ASkinRects, corners first and then edges, because the enum
    // indexes both arrays.
    enum { LT, RT, LB, RB, L, T, R, B };
    QRectF dest[8];
    dest[LT] = ASkinRects[LT].translated(pl, pt);
    dest[LB] = ASkinRects[LB].translated(pl, extraH - pb);
    dest[RT] = ASkinRects[RT].translated(extraW - pr, pt);
    dest[RB] = ASkinRects[RB].translated(extraW - pr, extraH - pb);
    dest[L] = ASkinRects[L].translated(pl, pt);
    dest[L].setHeight(dest[L].height() + extraH - (pt + pb));
    dest[T] = ASkinRects[T].translated(pl, pt);
    // In the same example a top edge cut 10 wide at x 10 starts at 15 and becomes 10 + 70 - 10 =
    // 70 wide, so it ends at 85, exactly where the right corner begins.
    dest[T].setWidth(dest[T].width() + extraW - (pl + pr));
    dest[R] = ASkinRects[R].translated(extraW - pr, pt);
    // Taken from the left edge, which must therefore be computed first; the height of the right
    // slice itself is not used. The bottom edge follows the top one in the same way.
    dest[R].setHeight(dest[L].height());
    dest[B] = ASkinRects[B].translated(pl, extraH - pb);
    dest[B].setWidth(dest[T].width());
    for (int i = 0; i < 8; ++i)
        ACanvas.DrawBitmap(ABitmap, ASkinRects[i], dest[i], AOpacity, true);
}

// ====================================================================== painting

namespace {
int &OutputPaintDepth()
{
    static int depth = 0;
    return depth;
}
} // namespace

// Scopes may nest: the depth goes 1, 2, 1, 0, and IsActive() stays true until the outermost scope
// ends.
TBrimOutputPaintScope::TBrimOutputPaintScope() { ++OutputPaintDepth(); }
TBrimOutputPaintScope::~TBrimOutputPaintScope() { --OutputPaintDepth(); }
bool TBrimOutputPaintScope::IsActive() { return OutputPaintDepth() > 0; }

// The skin needs a model, but the body is painted without one too. A hidden component gets only
// its placeholder. Selection, remark and link overlays are left to AfterPaint.
void TBrimComponent::Paint(TCanvas &Canvas)
{
    if (!IsDrawingEnabled())
        return;
    if (FIsShowInParent) {
        if (FModel)
            DrawComSkin(Canvas);
        FillBackground(Canvas);
    } else {
        DrawHiddenState(Canvas);
    }
}

void TBrimComponent::FillBackground(TCanvas &Canvas)
{
    DoBeforePaint(Canvas);
    // Set after DoBeforePaint so that DrawCom starts with solid brushes whatever that step left
    // behind.
    Canvas.Fill.Kind = TBrushKind::Solid;
    Canvas.Stroke.Kind = TBrushKind::Solid;
    DrawCom(Canvas);
    // Drawn after the body so that the bars lie on top of it.
    if (FIsShowHorizontalBar || FIsShowVerticalbar)
        DrawScrollBars(Canvas);
    if (FParentGroup)
        DrawFirstLinkFlag(Canvas);
}

// Draws the overlays. Preview gets the link areas and the remark, and the editor gets frames, the
// remark and flags. The base class step runs even when drawing is disabled or the component is not
// on a page worker layer.
void TBrimComponent::AfterPaint(TCanvas &Canvas)
{
    TBrimDispatcherControl::AfterPaint(Canvas);
    if (!IsDrawingEnabled() || !IsPageWorkerLayer())
        return;
    const bool remark = FRemarkTextFlagVisible && !FRemarkText.isEmpty();
    // Falls back to 1 without a page layer or with a scale that is not positive, as the flag size
    // is divided by this value.
    const float scale = FPageLayer && FPageLayer->GetScaleValue() > 0 ? FPageLayer->GetScaleValue() : 1;
    QRectF content;
    // Without a remark the rectangle stays empty, which is harmless because DrawRemarkFlag returns
    // before using it.
    if (remark)
        GetContentRect(content);
    if (IsPreview()) {
        if (FIsShowInParent) {
            DrawLinkAreas(Canvas);
            DrawRemarkFlag(Canvas, remark, LocalRect(), content.topLeft(), scale, AbsoluteOpacity());
        }
        return;
    }
    DrawSelection(Canvas);
    DrawRemarkFlag(Canvas, remark, LocalRect(), content.topLeft(), scale, AbsoluteOpacity());
    // The default link and entry have no flag to draw.
    if (!HasLinkLists())
        return;
    if (TBrimLinks *links = LinkList()) {
        const TInteractiveEntries *entries = EntryList();
        for (int i = 0; i < links->Count(); ++i) {
            // The entry area is brought up to date first, since DrawLinkFlag places the entry flag
            // by it. The entry list may be shorter than the link list.
            if (entries && i < entries->Count())
                SyncInteractiveEntryArea(i);
            DrawLinkFlag(Canvas, i);
        }
    }
}

// The model skin is used only if the model offers one, its bitmap is not null and automatic skin
// drawing is on. Everything else goes to DrawCustomSkin.
void TBrimComponent::DrawComSkin(TCanvas &Canvas)
{
    const auto *skin = dynamic_cast<const IBrimComModelSkin *>(FModel);
    if (skin && !skin->GetSkinBitmap().isNull() && FIsAutoDrawlSkin)
        DrawModelSkin(Canvas);
    else
        DrawCustomSkin(Canvas);
}

void TBrimComponent::DrawModelSkin(TCanvas &Canvas)
{
    const auto *skin = dynamic_cast<const IBrimComModelSkin *>(FModel);
    // The choice was already made in DrawComSkin, so returning here leaves the component without a
    // skin; there is no fallback to the custom one.
    if (!FCanDrawModelSkin || !skin)
        return;
    QRectF rects[8];
    skin->GetSkinRects(rects);
    DrawComModelSkin(Canvas, skin->GetSkinBitmap(), rects, FCanvasPadding, LocalRect(), FIsActualBorderVisible,
                     AbsoluteOpacity());
}

void TBrimComponent::GetPaddedRect(QRectF &ARect) const
{
    ARect = LocalRect().marginsRemoved(FCanvasPadding);
}

void TBrimComponent::DrawHiddenState(TCanvas &Canvas)
{
    if (!IsDrawingEditingAids() || !FIsDrawNoShowState)
        return;
    const QRectF r = FrameRect(LocalRect());
    // Painted at full opacity rather than AbsoluteOpacity(), so the placeholder does not fade with
    // the component.
    Canvas.FillRect(r, 0, 0, AllCorners, 1, TBrush(TBrushKind::Solid, kHiddenFill));
    TStrokeBrush frame(TBrushKind::Solid, kHiddenFrame);
    frame.Dash = TStrokeDash::Dash;
    Canvas.DrawRect(r, 0, 0, AllCorners, 1, frame);
}

// A locked size wins over automatic size when both are set.
TAlphaColor TBrimComponent::GetFrameColor() const
{
    if (FSizeLocked)
        return kFrameSizeLocked;
    if (FIsAutoSize)
        return kFrameAutoSize;
    return kFrameNormal;
}

// The first matching state decides, so at most one frame is drawn. A selected component that is
// being snapshot, or has its selected background off, can still get the hover frame.
void TBrimComponent::DrawSelection(TCanvas &Canvas)
{
    if (FIsInMultiSelectScope)
        DrawHoverFrame(Canvas);
    else if (FIsSelected && !FIsMakeSnapshot && FIsFillSelectedBackground)
        DrawSelectedFrame(Canvas);
    else if (FIsHovered)
        DrawHoverFrame(Canvas);
}

void TBrimComponent::DrawHoverFrame(TCanvas &Canvas)
{
    Canvas.DrawRect(FrameRect(LocalRect()), 0, 0, AllCorners, 1, TStrokeBrush(TBrushKind::Solid, GetFrameColor()));
}

void TBrimComponent::DrawSelectedFrame(TCanvas &Canvas)
{
    DrawHoverFrame(Canvas);
}

void TBrimComponent::DrawFirstLinkFlag(TCanvas &Canvas)
{
    // Runs before the early return, so the areas are synced even when no flag follows.
    SyncWholeComponentAreas();
    if (!HasLinkLists())
        return;
    const TInteractiveEntries *entries = EntryList();
    if (entries && entries->Count() > 0)
        DrawLinkFlag(Canvas, 0);
}

// A 16 by 16 square in the bottom right corner of the link area: an area from 0,0 to 100,40 gives
// a square starting at 84,24.
QRectF TBrimComponent::GetLinkFlagRect(const TBrimLink *ALink) const
{
    const QRectF &a = ALink->Area.Coords;
    return QRectF(a.right() - 16, a.bottom() - 16, 16, 16);
}

// The same index addresses the link and its entry. The link must exist, while the entry may be
// missing, in which case only the link flag is considered.
void TBrimComponent::DrawLinkFlag(TCanvas &Canvas, int AIndex)
{
    if (IsPreview())
        return;
    const TBrimLinks *links = LinkList();
    if (!links || AIndex < 0 || AIndex >= links->Count())
        return;
    const TBrimLink *link = links->Items[AIndex];
    const TInteractiveEntries *entries = EntryList();
    const TInteractiveEntry *entry = entries && AIndex < entries->Count() ? entries->Items[AIndex] : nullptr;
    const float scale = FPageLayer && FPageLayer->GetScaleValue() > 0 ? FPageLayer->GetScaleValue() : 1;
    const QRectF local = LocalRect();
    // Divides by the page scale and rounds to whole units: 16 pixels at scale 1.5 give 10.67,
    // hence 11.
    auto flagSize = [scale](const QImage &pic) {
        return QSizeF(std::round(pic.width() / scale), std::round(pic.height() / scale));
    };
    if (!IsEmptyAreaRect(link->Area.Coords) && FLinkFlagVisible && !link->TargetPageID().isEmpty()) {
        const QImage pic = FlagPicture(link->TargetPageID() == LinkTargetBack ? QStringLiteral("linkedSource")
                                                                              : QStringLiteral("linkFlag"));
        const QSizeF size = flagSize(pic);
        const QRectF &a = link->Area.Coords;
        // Bottom right corner, inset by 2. For an area ending at 100,40 and a flag of 11 by 11 it
        // starts at 87,27.
        const QRectF r(a.right() - kFlagInset - size.width(), a.bottom() - kFlagInset - size.height(), size.width(),
                       size.height());
        if (!pic.isNull() && local.contains(r))
            Canvas.DrawBitmap(pic, QRectF(pic.rect()), r, AbsoluteOpacity(), true);
    }
    if (entry && !IsEmptyAreaRect(entry->Area.Coords) && FInteractiveFlagVisible && !IsInvisualInteractiveCom()
        && !entry->Data.EventItems.IsEmpty()) {
        const QImage pic = FlagPicture(QStringLiteral("entryFlag"));
        const QSizeF size = flagSize(pic);
        const QRectF &a = entry->Area.Coords;
        // Top right corner, so that it can appear together with the link flag below it.
        const QRectF r(a.right() - kFlagInset - size.width(), a.top() + kFlagInset, size.width(), size.height());
        if (!pic.isNull() && local.contains(r))
            Canvas.DrawBitmap(pic, QRectF(pic.rect()), r, AbsoluteOpacity(), true);
    }
}

// Fills the areas in preview. A valid page link takes precedence over the entry with the same
// index, so each index fills at most one area.
void TBrimComponent::DrawLinkAreas(TCanvas &Canvas)
{
    if (FIsCommentCom || !HasLinkLists())
        return;
    const TBrimLinks *links = LinkList();
    if (!links)
        return;
    const TInteractiveEntries *entries = EntryList();
    // Painting makes no input state: without one nothing is hovered or faded in.
    const TBrimComInputState *st = FInputState.get();
    for (int i = 0; i < links->Count(); ++i) {
        float opacity = FIsShowInParent && st ? st->LinkAreaOpacity : 0;
        const bool hovered = FIsShowLinkAreaWhenHover && st && st->HoverIndex == i && FIsShowInParent;
        const TBrimLink *link = links->Items[i];
        if (link->IsValidLink() && link->LinkType == ltPageLink) {
            // The hover opacity replaces the current one instead of adding to it: an area at 0.8
            // drops to 0.3 while hovered.
            if (hovered)
                opacity = kHoveredAreaOpacity;
            Canvas.FillRect(link->Area.Coords, 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, kLinkAreaFill));
        } else if (!IsInvisualInteractiveCom() && entries && i < entries->Count() && entries->Items[i]->IsValidEntry()) {
            if (hovered)
                opacity = kHoveredAreaOpacity;
            Canvas.FillRect(entries->Items[i]->Area.Coords, 0, 0, AllCorners, opacity,
                            TBrush(TBrushKind::Solid, kEntryAreaFill));
        }
    }
}

int TBrimComponent::GetScrollBarSize() const
{
    return FIsShowHorizontalBar || FIsShowVerticalbar ? static_cast<int>(kScrollBarBreadth) : 0;
}

// A rectangle set from outside is used unchanged; otherwise the bar is laid along the right or
// bottom edge inside the border. In a 200 by 100 component with a border and both bars, the
// vertical bar is at 185,1 with height 84 and the horizontal one at 1,85 with width 184, leaving
// the 14 by 14 corner free.
void TBrimComponent::GetScrollBarRects(QRectF &AVertical, QRectF &AHorizontal) const
{
    const QRectF local = LocalRect();
    const float b = FBorderVisible ? 1 : 0;
    if (FIsUseNewVerticalRectF) {
        AVertical = FVerticalScrollBarRectF;
    } else {
        qreal h = local.height() - 2 * b;
        if (FIsShowHorizontalBar)
            h -= kScrollBarBreadth;
        AVertical = QRectF(local.right() - kScrollBarBreadth - b, local.top() + b, kScrollBarBreadth, h);
    }
    if (FIsUseNewHorizontalRectF) {
        AHorizontal = FHorizontalScrollBarRectF;
    } else {
        qreal w = local.width() - 2 * b;
        if (FIsShowVerticalbar)
            w -= kScrollBarBreadth;
        AHorizontal = QRectF(local.left() + b, local.bottom() - kScrollBarBreadth - b, w, kScrollBarBreadth);
    }
}

void TBrimComponent::DrawScrollBars(TCanvas &Canvas)
{
    QRectF vertical, horizontal;
    GetScrollBarRects(vertical, horizontal);
    // Drawing needs both flags, whereas the layout looks only at the first. A bar that is shown
    // but not allowed still takes its room from the other.
    if (FIsShowVerticalbar && FShowVerticalbarAllowed)
        DrawVScrollBar(Canvas, vertical, FVerticalProgress.Value(), AbsoluteOpacity());
    if (FIsShowHorizontalBar && FShowHorizontalBarAllowed)
        DrawHScrollBar(Canvas, horizontal, FHorizontalProgress.Value(), AbsoluteOpacity());
}

// ====================================================================== flags and switches

void TBrimComponent::SetLinkFlagVisible(bool AValue)
{
    FLinkFlagVisible = AValue;
    Repaint();
}

void TBrimComponent::SetInteractiveFlagVisible(bool AValue)
{
    FInteractiveFlagVisible = AValue;
    Repaint();
}

void TBrimComponent::SetRemarkFlagVisible(bool AValue)
{
    FRemarkTextFlagVisible = AValue;
    UpdateRemarkFlag();
    Repaint();
}

void TBrimComponent::SetIsMakingSnapShot(bool AValue)
{
    FIsMakeSnapshot = AValue;
    Repaint();
}

void TBrimComponent::SetIsDrawNoShowState(bool AValue)
{
    FIsDrawNoShowState = AValue;
    Repaint();
}

void TBrimComponent::SetIsShowLinkAreaWhenHover(bool AValue)
{
    FIsShowLinkAreaWhenHover = AValue;
    Repaint();
}

void TBrimComponent::SetIsInMultiSelectScope(bool AValue)
{
    FIsInMultiSelectScope = AValue;
    Repaint();
}

// Reads as 0 while there is no input state, so that asking does not create one.
float TBrimComponent::LinkAreaOpacity() const
{
    return FInputState ? FInputState->LinkAreaOpacity : 0;
}

void TBrimComponent::SetLinkAreaOpacity(float AValue)
{
    // Goes through InputState() because FInputState itself may still be null here.
    InputState().LinkAreaOpacity = AValue;
    DoSetLinkAreaOpacity();
    Repaint();
}

// Keeps at most one hovered component among the items of a group when hover is switched on.
// Switching it off touches only this component.
void TBrimComponent::SetIsHovered(bool AValue)
{
    FIsHovered = AValue;
    if (AValue && FParentGroup)
        for (TBrimComponent *sibling : FParentGroup->GetComItems())
            if (sibling != this && sibling->FIsHovered) {
                // Written directly, as calling the setter would only add work: clearing hover
                // never affects other siblings.
                sibling->FIsHovered = false;
                sibling->Repaint();
            }
    Repaint();
}

QImage TBrimComponent::MakeShotFeatureBitmap()
{
    const bool wasSelected = FIsSelected;
    const bool remarkVisible = FRemarkTextFlagVisible;
    const bool wasShown = FIsShowInParent;
    // Rounded to whole pixels and at least 1 by 1, because a zero size would give a null image
    // that cannot be painted on.
    QImage image(std::max(1, static_cast<int>(std::lround(Width()))),
                 std::max(1, static_cast<int>(std::lround(Height()))), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so it must be cleared before anything is painted.
    image.fill(Qt::transparent);
    FIsSelected = false;
    FLinkFlagVisible = false;
    FInteractiveFlagVisible = false;
    FRemarkTextFlagVisible = false;
    // Forces the normal branch of Paint, so a hidden component yields its real look instead of the
    // placeholder.
    FIsShowInParent = true;
    auto restore = qScopeGuard([&] {
        FIsSelected = wasSelected;
        FLinkFlagVisible = remarkVisible;
        FInteractiveFlagVisible = remarkVisible;
        FRemarkTextFlagVisible = remarkVisible;
        FIsShowInParent = wasShown;
        Repaint();
    });
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    TCanvas canvas(&painter);
    // Same order as on screen: AfterPaint lays its overlays over the finished body. With drawing
    // disabled, Paint adds nothing.
    Paint(canvas);
    AfterPaint(canvas);
    // Painting ends before the image is returned, so no painter is still active on it when it is
    // handed over.
    painter.end();
    return image;
}

