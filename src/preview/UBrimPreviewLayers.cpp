/*
 * Three overlays drawn over a previewed page. The marquee layer tracks a left-button drag, gathers
 * the rectangles of the text components it touches, and on release hands the dragged area in scene
 * coordinates to its callback and hides itself. The tooltip layer measures a remark text, places a
 * box for it inside the parent and paints it. The markup layer borrows the page's comment
 * components: AppendCom moves them out of the root group and notes their slots, and RemoveCom puts
 * them back, so the two calls belong together on the same page.
 */
#include "preview/UBrimPreviewLayers.h"

#include "components/core/UBrimComText.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorker.h"
#include "editor/tools/UBrimLinks.h"

#include <QCursor>
#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------- marquee

TSelectLayer::TSelectLayer(TControl *AOwner) : TControl(AOwner)
{
    setCursor(Qt::CrossCursor);
}

void TSelectLayer::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    Q_UNUSED(Shift)
    FMousePt = QPointF(X, Y);
    if (Button != TMouseButton::mbLeft)
        return;
    FSelComRectItems.clear();
    FSelAnchorPoint = FMousePt;
    FSelRect = QRectF(FMousePt, FMousePt);
    FIsSelecting = true;
    Repaint();
}

void TSelectLayer::MouseMove(TShiftState Shift, float X, float Y)
{
    Q_UNUSED(Shift)
    FMousePt = QPointF(X, Y);
    if (!FIsSelecting)
        return;
    // Ordering the corners makes the drag direction irrelevant: from anchor (100, 80) to (40, 120)
    // the rectangle runs from (40, 80) to (100, 120), so width and height never turn negative.
    FSelRect = QRectF(QPointF(std::min(FSelAnchorPoint.x(), FMousePt.x()), std::min(FSelAnchorPoint.y(), FMousePt.y())),
                      QPointF(std::max(FSelAnchorPoint.x(), FMousePt.x()), std::max(FSelAnchorPoint.y(), FMousePt.y())));
    CollectTextRects();
    Repaint();
}

// Rebuilt from scratch on every move of a drag, so text that a shrinking marquee no longer touches
// loses its highlight. Without a page worker or an active group the list stays empty. The lambda
// is held in a std::function because it calls itself for nested groups.
void TSelectLayer::CollectTextRects()
{
    FSelComRectItems.clear();
    if (!FPageWorker || !FPageWorker->ActiveGroup())
        return;
    std::function<void(TBrimGroup *)> walk = [&](TBrimGroup *AGroup) {
        for (TBrimComponent *c : AGroup->Items()) {
            if (auto *t = dynamic_cast<TBrimTextComponent *>(c); t && !t->Text().isEmpty()) {
                // The component as the layer sees it: zoom and scrolling included.
                const QRectF r = mapRectFromScene(t->AbsoluteRect());
                // A partial overlap is enough, but a marquee of zero width or height intersects
                // nothing.
                if (r.intersects(FSelRect))
                    FSelComRectItems.append(r);
            }
            if (auto *g = dynamic_cast<TBrimGroup *>(c))
                walk(g);
        }
    };
    walk(FPageWorker->ActiveGroup());
}

// Release of any button ends the drag, and the layer hides even when no drag was running. A click
// without movement still reports a rectangle, of zero size.
void TSelectLayer::MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    Q_UNUSED(Button)
    Q_UNUSED(Shift)
    FMousePt = QPointF(X, Y);
    if (FIsSelecting) {
        Repaint();
        // Mapped to the scene because the listener knows nothing of this layer's coordinates. The
        // flag drops before the callback, so IsSelecting() is already false inside it.
        const QRectF absolute = mapRectToScene(FSelRect);
        FIsSelecting = false;
        if (OnSelected)
            OnSelected(this, absolute);
    }
    SetVisible(false);
}

void TSelectLayer::Paint(TCanvas &Canvas)
{
    Canvas.FillRect(LocalRect(), 0, 0, AllCorners, 1, TBrush(TBrushKind::Solid, BackGroundColor));
    if (!FIsSelecting)
        return;
    const TStrokeBrush comStroke(TBrushKind::Solid, FillColor);
    for (const QRectF &r : FSelComRectItems) {
        const QRectF in = r.adjusted(0.5, 0.5, -0.5, -0.5);
        Canvas.FillRect(in, 0, 0, AllCorners, 0.2f, TBrush(TBrushKind::Solid, FillColor));
        Canvas.DrawRect(in, 0, 0, AllCorners, 1, comStroke);
    }
    Canvas.DrawRect(FSelRect.adjusted(0.5, 0.5, -0.5, -0.5), 0, 0, AllCorners, 1,
                    TStrokeBrush(TBrushKind::Solid, SelStrokeColor));
}

// ---------------------------------------------------------------- remark tooltip

namespace {
// Measuring in ShowLayer and drawing in Paint both take their settings from here; if they
// differed, the box would no longer fit its text.
TTextLayoutParams RemarkTextParams(const QString &AText)
{
    TTextLayoutParams p;
    p.Text = AText;
    p.Font.setPixelSize(12);
    p.Color = 0xFF000000;
    p.WordWrap = true;
    p.HorzAlign = TTextAlign::Leading;
    p.VertAlign = TTextAlign::Leading;
    return p;
}
} // namespace

TRemarkLayer::TRemarkLayer(TControl *AOwner) : TControl(AOwner)
{
    SetHitTest(false);
}

void TRemarkLayer::ShowLayer(const QString &AText, float AX, float AY)
{
    FText = AText;
    const TTextLayoutParams params = RemarkTextParams(AText);
    const QSizeF wrapped = TCanvas::TextSize(params, MaxTextWidth);
    TTextLayoutParams single = params;
    single.WordWrap = false;
    const QSizeF oneLine = TCanvas::TextSize(single, 0);
    // The threshold agrees with the height cap below: 360 of text plus 40 of padding is exactly
    // 400. Anything taller is cut off, and the dots tell the reader so.
    FLastRowText = wrapped.height() > MaxTextHeight ? QStringLiteral("...") : QString();
    // The one-line width keeps short remarks narrow. A text measuring 100 by 16 gives a layer of
    // 150 by 56.
    const float w = static_cast<float>(std::min(wrapped.width(), double(std::lround(oneLine.width())))) + 50;
    const float h = static_cast<float>(std::min(wrapped.height() + 40, double(MaxHeight)));
    SetSize(w, h);
    float x = AX;
    float y = AY;
    // Past the right or bottom edge the layer flips to the other side of the given point: with x =
    // 900, w = 150 and a parent 1000 wide, x becomes 750.
    if (TControl *parent = ParentControl()) {
        if (x + w > parent->Width())
            x -= w;
        if (y + h > parent->Height())
            y -= h;
    }
    SetPosition(QPointF(std::trunc(x), std::trunc(y)));
    SetVisible(true);
    Repaint();
}

QRectF TRemarkLayer::BoxRect() const
{
    return LocalRect().translated(BoxOffset, BoxOffset);
}

// Paint draws the box shifted by BoxOffset, beyond LocalRect, so the bounds must grow by as much,
// plus one for the edge.
QRectF TRemarkLayer::boundingRect() const
{
    return LocalRect().adjusted(0, 0, BoxOffset + 1, BoxOffset + 1);
}

void TRemarkLayer::Paint(TCanvas &Canvas)
{
    const QRectF box = BoxRect();
    Canvas.FillRect(box, 3, 3, AllCorners, 0.9f, TBrush(TBrushKind::Solid, 0xFFFACF4E));
    TStrokeBrush stroke(TBrushKind::Solid, 0xFF000000);
    stroke.Thickness = 1;
    Canvas.DrawRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3, AllCorners, 1, stroke);
    QRectF text = box.adjusted(9.5, 9.5, -9.5, -9.5);
    // Keeps a strip 24 high free below the clipped text. The dots go there after RestoreState,
    // since the clip would otherwise swallow them.
    if (!FLastRowText.isEmpty())
        text.setBottom(text.bottom() - 24);
    Canvas.SaveState();
    Canvas.IntersectClipRect(text);
    Canvas.FillText(text, RemarkTextParams(FText), 1);
    Canvas.RestoreState();
    if (!FLastRowText.isEmpty())
        Canvas.FillText(QRectF(text.left(), text.bottom(), text.width(), 24), RemarkTextParams(FLastRowText), 1);
}

// ---------------------------------------------------------------- markup layer

TPreviewCommontLayer::TPreviewCommontLayer(TControl *AOwner) : TControl(AOwner)
{
    SetHitTest(false);
    SetClipChildren(false);
}

TPreviewCommontLayer::~TPreviewCommontLayer()
{
    // Components are the page's; hand any still here back before going.
    for (const QPointer<TBrimComponent> &c : FComList)
        if (c && c->ParentControl() == this)
            c->SetParentControl(nullptr);
}

void TPreviewCommontLayer::SetScaleValue(float AValue)
{
    FScaleValue = AValue;
    SetScale(QPointF(AValue, AValue));
}

QList<TBrimComponent *> TPreviewCommontLayer::ComList() const
{
    QList<TBrimComponent *> r;
    for (const QPointer<TBrimComponent> &c : FComList)
        if (c)
            r.append(c);
    return r;
}

// Takes only comment components that are direct children of the root group. Hit testing is
// switched off while they sit here and switched on again by RemoveCom.
void TPreviewCommontLayer::AppendCom(TBrimPageWorker *APageWorker)
{
    FComList.clear();
    FComIndexes.clear();
    if (!APageWorker || !APageWorker->RootGroup())
        return;
    TBrimRootGroup *root = APageWorker->RootGroup();
    for (TBrimComponent *c : root->Items()) {
        if (!c->IsCommentCom() || c->ParentControl() != root)
            continue;
        // Each component already moved has shifted the later ones down by one, so the count is
        // added back. With children A, m1, B, m2 the markup is found at 1 and then at 2, and
        // stored as 1 and 3.
        FComIndexes.append(root->IndexOfControl(c) + FComIndexes.size());
        c->SetVisible(true);
        c->SetParentControl(this);
        c->SetHitTest(false);
        FComList.append(c);
    }
}

void TPreviewCommontLayer::RemoveCom(TBrimPageWorker *APageWorker)
{
    TBrimRootGroup *root = APageWorker ? APageWorker->RootGroup() : nullptr;
    // Back in their old places, lowest first, so the page paints as before.
    for (int i = 0; i < FComList.size(); ++i) {
        TBrimComponent *c = FComList[i];
        if (!c || !root)
            continue;
        c->SetParentControl(nullptr);
        // Ascending original slots work because everything below a slot is back by then. The
        // minimum keeps the slot valid if the page has fewer children than before.
        root->InsertControl(std::min<int>(FComIndexes.value(i), root->ControlsCount()), c);
        // On the page again it takes clicks and is drawn as before.
        c->SetHitTest(true);
        c->Repaint();
    }
    FComList.clear();
    FComIndexes.clear();
}
