// Smaller services of the page worker that other parts call: the shell frame
// painted into exported pictures, the link target thumbnail, refreshing the
// overlays after a component changed itself, and keeping interaction targets
// consistent with the components of the page.
#include "editor/UBrimPageWorker.h"

#include "components/core/UBrimComModels.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimSelectFrame.h"
#include "editor/tools/UBrimLinks.h"
#include "interactions/UBrimInteractiveData.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "libs/vxlib/kit/VxTheme.h"
#include "resources/UAppRes.h"
#include "talvik/TalvikSystemUtils.h"

#include <QSet>

#include <functional>

namespace {

// Paints the shell around a page and keeps overlays and interaction data in step with the
// components. Painting is done in page units and every coordinate is multiplied by the scale just
// before it reaches the canvas, so the canvas needs no scaling of its own. The interaction methods
// walk the whole tree below the root group and match targets by component ID, not by pointer. The
// remaining methods hand a request on to a panel, the overlays or a callback.
constexpr TAlphaColor DefaultShellFill = 0xFF666666;
constexpr TAlphaColor DefaultShellStroke = 0xFF707070;
// Fills more transparent than this would leave the exported shell invisible.
constexpr quint32 MinShellFillAlpha = 0x0A;

bool HasShellBackground(TBrimPlatform APlatform)
{
    return APlatform == MtMobile || APlatform == MtPad || APlatform == MtWeb || APlatform == MtDesktop;
}

// Every component below the group, each before its own children.
void WalkComs(TBrimGroup *AGroup, const std::function<void(TBrimComponent *)> &AProc)
{
    if (!AGroup)
        return;
    // The local list keeps the loop valid if AProc changes the group's items. AProc must still
    // leave the component itself alive, because it is cast to a group right after the call.
    const QList<TBrimComponent *> items = AGroup->Items();
    for (TBrimComponent *c : items) {
        AProc(c);
        if (auto *g = dynamic_cast<TBrimGroup *>(c))
            WalkComs(g, AProc);
    }
}

QImage ShellClosePicture()
{
    // A picture resource of that name wins; otherwise the kit draws its glyph.
    if (const QImage *res = GetResourceManager().GetPicRes(QStringLiteral("winClose_b")))
        return *res;
    return VxTheme::TitleGlyph(QStringLiteral("winClose_b"), 16);
}

} // namespace

// ---------------------------------------------------------------- shell painting

void TBrimPageWorker::PaintShellFrame(TCanvas &ACanvas, const QRectF &ARect, float AScale)
{
    const TBrimPlatform platform = FProjectParams.BrimPlatform;
    const bool phoneOrPad = platform == MtMobile || platform == MtPad;
    const bool landscape = ScreenOrientation() == MoLandscape;
    const TBounds &padding = FShellFramePadding;

    if (HasShellBackground(platform)) {
        TAlphaColor fill = DefaultShellFill;
        TAlphaColor stroke = DefaultShellStroke;
        if (!FParams->IsShellFrameDrawDefault()) {
            fill = FParams->ShellFrameFillColor();
            // The top byte is the alpha: 0x05FFFFFF gives 0x05, which is below 0x0A, so the
            // default grey replaces it, while 0x0AFFFFFF is kept. The stroke colour gets no such
            // check.
            if ((fill >> 24) < MinShellFillAlpha)
                fill = DefaultShellFill;
            stroke = FParams->ShellFrameStrokeColor();
        }
        float radius = 0;
        TCorners corners;
        if (FIsShowShellFrame) {
            corners = AllCorners;
            // Half the padding total, measured across in landscape and down in portrait. A total
            // of 45 gives 22.5, which rounds half to even and becomes 22.
            if (phoneOrPad)
                radius = static_cast<float>(RoundHalfEven((landscape ? padding.Width() : padding.Height()) / 2));
            else
                radius = 5;
        }
        // The half unit comes off before scaling, so that an outline centred on the edge stays
        // inside ARect. A 100 by 50 rectangle at the origin with scale 2 becomes left 1, top 1,
        // width 198, height 98.
        const QRectF shrunk = ARect.adjusted(0.5, 0.5, -0.5, -0.5);
        const QRectF r(shrunk.left() * AScale, shrunk.top() * AScale, shrunk.width() * AScale,
                       shrunk.height() * AScale);
        radius *= AScale;
        // The fill goes first so that it cannot cover the inner half of the outline.
        ACanvas.FillRect(r, radius, radius, corners, 1, TBrush(TBrushKind::Solid, fill));
        ACanvas.DrawRect(r, radius, radius, corners, 1, TStrokeBrush(TBrushKind::Solid, stroke));
    }

    // The background above is painted even when the shell frame is hidden, then with square
    // corners. Only the details below depend on the frame.
    if (!FIsShowShellFrame)
        return;
    // The details take their origin from ARect but their extent from the worker's own size.
    const float w = Width();
    const float h = Height();
    if (phoneOrPad) {
        QPointF dot;
        // The dot is 7 units wide and sits in the middle of the top padding. With a width of 400
        // and a top padding of 47 it starts at 196.5, 20. In landscape, or without a current page,
        // it moves to the middle of the left padding.
        if (!landscape && FCurrentPage)
            dot = QPointF(ARect.left() + w / 2 - 3.5, ARect.top() + (padding.Top - 7) / 2);
        else
            dot = QPointF(ARect.left() + (padding.Left - 7) / 2, ARect.top() + h / 2 - 3.5);
        const QRectF r(dot.x() * AScale, dot.y() * AScale, 7 * AScale, 7 * AScale);
        ACanvas.FillEllipse(r, 0.3f, TBrush(TBrushKind::Solid, 0xFFFFFFFF));
    } else if (platform == MtWeb || platform == MtDesktop) {
        const QImage close = ShellClosePicture();
        // A null picture has width 0, so the title strip below can still be computed from it.
        const qreal picW = close.width();
        if (!close.isNull()) {
            // Aligned from the right: a width of 800, a picture of 16 and a right padding of 10
            // put it at 774 before scaling.
            const QRectF dest((ARect.left() + w - picW - padding.Right) * AScale, (ARect.top() + 6) * AScale,
                              picW * AScale, close.height() * AScale);
            ACanvas.DrawBitmap(close, QRectF(QPointF(0, 0), QSizeF(close.size())), dest, 1);
        }
        if (FCurrentPage) {
            TTextLayoutParams title;
            title.Text = FCurrentPage->Title();
            title.Font.setFamily(ComModelManager().FontFamily());
            title.Font.setBold(true);
            // The font must be scaled by hand like the rectangles, or the title would keep its
            // size while the strip grows.
            title.Font.setPointSizeF(12 * AScale);
            title.Color = ComModelManager().ComponentSkinType() == BcSketch ? 0xFFFFFFFF : 0xFFC4C4C4;
            title.HorzAlign = TTextAlign::Leading;
            title.VertAlign = TTextAlign::Center;
            const QRectF strip((ARect.left() + 12) * AScale, ARect.top() * AScale, (w - picW - 4) * AScale,
                               padding.Top * AScale);
            ACanvas.FillText(strip, title, 1);
        }
    }
}

// ---------------------------------------------------------------- link target thumbnail

void TBrimPageWorker::ShowLinkTargetPageThumbPanel(TBrimPage *TargetPage, const QPointF &Pos)
{
    // A null page leaves a thumbnail that is already showing untouched; only
    // HideLinkTargetPagePanel takes it down.
    if (TargetPage && FLinkTargetPageThumbPanel)
        FLinkTargetPageThumbPanel->ShowThumb(TargetPage, Pos);
}

void TBrimPageWorker::HideLinkTargetPagePanel()
{
    if (FLinkTargetPageThumbPanel)
        FLinkTargetPageThumbPanel->HideThumb();
}

// ---------------------------------------------------------------- overlays after a change

void TBrimPageWorker::updateAssistToolbar()
{
    // The last call marks the page as changed, so this is not the place for a refresh that follows
    // no change.
    RefreshSelFrame();
    RefreshAssistToolbar();
    RefreshEditGroupMaskLayer(false);
    ResetLinkDragButtonbars(true);
    MarkCurrentPageChanged();
}

// ---------------------------------------------------------------- interaction bookkeeping

void TBrimPageWorker::UpdateComInteractiveCmdParam(TBrimComponent *ATargetCom, const QString &ACommandName,
                                                   const QString &AParamName, const QVariant &AValue)
{
    if (!ATargetCom || !FRootGroup)
        return;
    const QString targetID = ATargetCom->ID();
    WalkComs(FRootGroup, [&](TBrimComponent *c) {
        TInteractiveEntries *entries = c->MadeEntryList();
        if (!entries)
            return;
        for (const auto &entry : entries->Items)
            for (const auto &event : entry->Data.EventItems) {
                // Only the first behaviour of an event is updated, and this check guards the index
                // 0 below.
                if (event->BehaviourItems.IsEmpty())
                    continue;
                for (const auto &target : event->BehaviourItems[0]->TargetItems)
                    if (target->TargetID == targetID)
                        target->CommandItems.SetCmdParamValue(ACommandName, AParamName, AValue);
            }
    });
}

void TBrimPageWorker::RemoveComInteractive(TBrimComponent *ACom)
{
    if (!ACom || !FRootGroup)
        return;
    // A group takes its descendants with it, so their IDs are collected too. This needs the
    // children to be still attached to the group when the method is called.
    QStringList ids{ACom->ID()};
    if (auto *group = dynamic_cast<TBrimGroup *>(ACom))
        WalkComs(group, [&](TBrimComponent *c) { ids << c->ID(); });
    WalkComs(FRootGroup, [&](TBrimComponent *c) {
        // Returning here skips only this component. WalkComs still descends into its children,
        // which are judged on their own.
        if (c == ACom || c->IsReleased() || c->IsDestroying())
            return;
        for (const QString &id : ids)
            c->RemoveInteractiveTargetByID(id);
    });
}

void TBrimPageWorker::UpdateInteractiveFaceData()
{
    // The callback is optional; without one the call has no effect.
    if (OnComInteractiveDataChanged)
        OnComInteractiveDataChanged();
}
