/*
 * Paints link points and turns mouse events on them into callbacks. The button holds raw pointers
 * to a link and an entry, and looks them up in the source component's current lists each time it
 * is asked for them, so painting and callers get null once the component has dropped them. The bar
 * is an invisible carrier that passes its work to one button. The thumb panel keeps a copy of a
 * page's picture and title until the next page is shown. Screenshots bypass the scene: an item
 * tree is painted straight into an image.
 */
#include "editor/tools/UBrimLinks.h"

#include "components/core/UBrimComBase.h"
#include "interactions/UBrimInteractiveData.h"
#include "interactions/UBrimLinksData.h"
#include "talvik/TalvikSystemUtils.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "libs/vxlib/kit/UBrimHints.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <cmath>

namespace {

constexpr TAlphaColor LinkAccentColor = 0xFFFE4066;
constexpr TAlphaColor SecondColor = 0xFF41C7D6;
constexpr TAlphaColor IdleDotColor = 0x60000000;
constexpr TAlphaColor HandleFill = 0xA0FF461F;
constexpr float DotSize = 11;

// Works in the item's own coordinates and paints the parent before its children, so children lie
// on top. Only children are tested for visibility: a hidden control passed in as the root is still
// painted.
void PaintItemTree(QPainter &APainter, QGraphicsItem *AItem)
{
    QStyleOptionGraphicsItem option;
    AItem->paint(&APainter, &option, nullptr);
    for (QGraphicsItem *child : AItem->childItems()) {
        if (!child->isVisible())
            continue;
        APainter.save();
        // Combined with the current transform, so offsets of nested children add up. The save and
        // restore around it keep one child's transform from reaching its siblings.
        APainter.setTransform(child->itemTransform(AItem), true);
        PaintItemTree(APainter, child);
        APainter.restore();
    }
}

} // namespace

QImage PaintControlToImage(TControl *AControl, float AScale)
{
    if (!AControl || AScale <= 0)
        return QImage();
    // Rounded up so a fractional size loses no edge: a control 13 wide at scale 1.5 needs 19.5 and
    // gets 20 pixels.
    const int w = static_cast<int>(std::ceil(AControl->Width() * AScale));
    const int h = static_cast<int>(std::ceil(AControl->Height() * AScale));
    if (w <= 0 || h <= 0)
        return QImage();
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(AScale, AScale);
    PaintItemTree(painter, AControl);
    // The painter has to let go of the image before it is returned.
    painter.end();
    return image;
}

// ---------------------------------------------------------------- drag button

TBrimLinkDragButton::TBrimLinkDragButton(TControl *AOwner)
    : TControl(AOwner), FStroke(TBrushKind::Solid, 0xFF000000), FInnerStroke(TBrushKind::Solid, 0xFFFFFFFF),
      FFill(TBrushKind::Solid, HandleFill)
{
    FStroke.Thickness = 1;
    FInnerStroke.Thickness = 1;
    SetSize(DefaultSize, DefaultSize);
    setCursor(Qt::PointingHandCursor);
    FHoverHintTimer.setSingleShot(true);
    connect(&FHoverHintTimer, &QTimer::timeout, this, &TBrimLinkDragButton::ShowHoverHint);
}

void TBrimLinkDragButton::SetHoverHint(const QString &AText, int ADelay)
{
    FHoverHint = AText;
    FHoverHintTimer.setInterval(ADelay);
}

void TBrimLinkDragButton::ShowHoverHint()
{
    // The timer fires later than the event that started it, so the pointer may have left or the
    // button may have been taken out of its scene by then.
    if (!FIsHovered || FHoverHint.isEmpty() || !scene())
        return;
    // The bubble points at the button in the view that shows it.
    for (QGraphicsView *view : scene()->views()) {
        QWidget *port = view->viewport();
        // Cut to the viewport: a button half scrolled out gets the hint at its visible part, and a
        // view that shows none of it is passed over for the next one.
        const QRect area = view->mapFromScene(sceneBoundingRect()).boundingRect().intersected(port->rect());
        if (port->isVisible() && !area.isEmpty()) {
            HintManager()->ShowHintAt(port, area, FHoverHint);
            return;
        }
    }
}

TBrimComponent *TBrimLinkDragButton::SourceCom() const
{
    return FSourceCom.data();
}

void TBrimLinkDragButton::SetSourceCom(TBrimComponent *ACom)
{
    FSourceCom = ACom;
    // Remembers that a component was given even after the weak pointer has turned null. Link and
    // Entry can then tell a deleted component, which yields null, from one never set, which yields
    // the stored pointer unchecked.
    FHasSourceCom = ACom != nullptr;
}

TBrimLink *TBrimLinkDragButton::Link() const
{
    if (!FLink || !FHasSourceCom)
        return FLink;
    // The component may have rebuilt its list: only a link it still holds counts.
    TBrimLinks *links = FSourceCom ? FSourceCom->LinkList() : nullptr;
    return links && links->Items.IndexOf(FLink) >= 0 ? FLink : nullptr;
}

TInteractiveEntry *TBrimLinkDragButton::Entry() const
{
    if (!FEntry || !FHasSourceCom)
        return FEntry;
    TInteractiveEntries *entries = FSourceCom ? FSourceCom->EntryList() : nullptr;
    return entries && entries->Items.IndexOf(FEntry) >= 0 ? FEntry : nullptr;
}

void TBrimLinkDragButton::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    // A press usually begins a drag, and a pending hint must not pop up in the middle of it.
    FHoverHintTimer.stop();
    const QPointF local = AbsoluteToLocal(LocalToAbsolute(QPointF(X, Y)));
    if (OnDragMouseDown)
        OnDragMouseDown(this, Button, Shift, static_cast<float>(local.x()), static_cast<float>(local.y()));
}

void TBrimLinkDragButton::DoMouseEnter()
{
    TControl::DoMouseEnter();
    FIsHovered = true;
    Repaint();
    if (!FHoverHint.isEmpty())
        FHoverHintTimer.start();
    if (OnDragMouseEnter)
        OnDragMouseEnter(this);
}

void TBrimLinkDragButton::DoMouseLeave()
{
    TControl::DoMouseLeave();
    FIsHovered = false;
    FHoverHintTimer.stop();
    Repaint();
    if (OnDragMouseLeave)
        OnDragMouseLeave(this);
}

// The outer ring tells the state of the link and the dot that of the interaction entry, so the two
// can differ. Without a link nothing is drawn.
void TBrimLinkDragButton::Paint(TCanvas &Canvas)
{
    TBrimLink *link = Link();
    if (!link)
        return;
    TInteractiveEntry *entry = Entry();
    const float opacity = AbsoluteOpacity();

    TStrokeBrush outer = FStroke;
    outer.Color = link->IsValidLink() ? LinkAccentColor : 0xFF000000;
    // At the default size of 13 the offset is (13 - 11) / 2 = 1, so the hovered mark spans 1 to
    // 12. At rest it is one unit smaller on each side, 2 to 11.
    QRectF r(RoundHalfEven((Width() - DotSize) / 2), RoundHalfEven((Height() - DotSize) / 2), DotSize, DotSize);
    if (!FIsHovered)
        r.adjust(1, 1, -1, -1);
    TBrush dot = FFill;
    if (entry && entry->IsValidEntry())
        dot.Color = LinkAccentColor;
    else
        dot.Color = FIsHovered ? SecondColor : IdleDotColor;

    // An include link is drawn square, others round. The insets differ but end alike: hovered, the
    // square goes 1.5 to 11.5, 2 to 11, 3 to 10, and the circle 1 to 12, 2 to 11, 3 to 10, so the
    // dot is 7 wide in both.
    if (link->LinkType == ltIncludePage) {
        r.adjust(0.5, 0.5, -0.5, -0.5);
        Canvas.DrawRect(r, 0, 0, AllCorners, opacity, outer);
        r.adjust(0.5, 0.5, -0.5, -0.5);
        Canvas.DrawRect(r, 0, 0, AllCorners, opacity, FInnerStroke);
        r.adjust(1, 1, -1, -1);
        Canvas.FillRect(r, 0, 0, AllCorners, opacity, dot);
    } else {
        Canvas.DrawEllipse(r, opacity, outer);
        r.adjust(1, 1, -1, -1);
        Canvas.DrawEllipse(r, opacity, FInnerStroke);
        r.adjust(1, 1, -1, -1);
        Canvas.FillEllipse(r, opacity, dot);
    }
}

QImage TBrimLinkDragButton::MakeScreenshotWithNotScenceScale()
{
    return PaintControlToImage(this, 1);
}

QImage TBrimLinkDragButton::MakeScreenshotScaleSize(float AScale)
{
    return PaintControlToImage(this, AScale);
}

// ---------------------------------------------------------------- bar

TBrimLinkDragButtonBar::TBrimLinkDragButtonBar(TControl *AOwner, bool AIsCreateBar, bool AIsCreateGoBackButton,
                                               TBrimPage *ACurrentPage)
    : TControl(AOwner), FCurrentPage(ACurrentPage)
{
    Q_UNUSED(AIsCreateBar)
    Q_UNUSED(AIsCreateGoBackButton)
    SetSize(TBrimLinkDragButton::DefaultSize, TBrimLinkDragButton::DefaultSize);
    // The bar takes no mouse input itself; the button that fills it does.
    SetHitTest(false);
    FDragBtn = new TBrimLinkDragButton(this);
    FDragBtn->SetParentControl(this);
    FDragBtn->SetSize(Width(), Height());
    FDragBtn->SetHoverHint(MessageStrs[msgInteractionDragHereSetTarget], 1000);
}

QImage TBrimLinkDragButtonBar::MakeScreenshotWithNotScenceScale()
{
    return PaintControlToImage(this, 1);
}

QImage TBrimLinkDragButtonBar::MakeScreenshotScaleSize(float AScale)
{
    return PaintControlToImage(this, AScale);
}

// ---------------------------------------------------------------- thumb panel

namespace {
constexpr float ThumbPanelSize = 220;
constexpr float ThumbPadding = 10;
constexpr float ThumbLabelHeight = 34;
constexpr float ThumbImageTopMargin = 10;
} // namespace

TBrimLinkTargetPageThumbPanel::TBrimLinkTargetPageThumbPanel(TControl *AOwner) : TControl(AOwner)
{
    SetSize(ThumbPanelSize, ThumbPanelSize);
    SetPadding(QMarginsF(ThumbPadding, ThumbPadding, ThumbPadding, ThumbPadding));
    setCursor(Qt::PointingHandCursor);
}

// A null page is stored as the target, but the panel's picture, title and visibility stay as they
// were.
void TBrimLinkTargetPageThumbPanel::ShowThumb(TBrimPage *ATargetPage, const QPointF &APos)
{
    FTargetPage = ATargetPage;
    if (!ATargetPage)
        return;
    const QImage &thumb = ATargetPage->Thumb();
    // An empty thumbnail becomes a null image, which makes Paint stop after the title.
    FThumbImage = thumb.isNull() || thumb.width() == 0 || thumb.height() == 0 ? QImage() : thumb;
    FLabel = ATargetPage->Title();
    SetPosition(APos);
    SetVisible(true);
    BringToFront();
    Repaint();
}

void TBrimLinkTargetPageThumbPanel::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    Q_UNUSED(Shift)
    Q_UNUSED(X)
    Q_UNUSED(Y)
    if (Button == TMouseButton::mbLeft)
        Click();
}

void TBrimLinkTargetPageThumbPanel::DoMouseLeave()
{
    TControl::DoMouseLeave();
    HideThumb();
}

void TBrimLinkTargetPageThumbPanel::Click()
{
    // The component ID is left empty because the panel knows only the page. With no target page
    // the page ID is empty too.
    if (OnSkip)
        OnSkip(this, QString(), FTargetPage ? FTargetPage->ID() : QString());
}

void TBrimLinkTargetPageThumbPanel::Paint(TCanvas &Canvas)
{
    const float opacity = AbsoluteOpacity();
    Canvas.FillRect(LocalRect(), 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, 0xFFFFFFFF));
    const QRectF inner = LocalRect().adjusted(ThumbPadding, ThumbPadding, -ThumbPadding, -ThumbPadding);
    TTextLayoutParams title;
    title.Text = FLabel;
    title.HorzAlign = TTextAlign::Center;
    title.VertAlign = TTextAlign::Leading;
    title.WordWrap = true;
    Canvas.FillText(QRectF(inner.left(), inner.top(), inner.width(), ThumbLabelHeight), title, opacity);
    if (FThumbImage.isNull())
        return;
    // The thumbnail fitted into the rest, keeping its proportions.
    const QRectF area(inner.left(), inner.top() + ThumbLabelHeight + ThumbImageTopMargin, inner.width(),
                      inner.height() - ThumbLabelHeight - ThumbImageTopMargin);
    // A thumbnail of 400 by 624 shrinks to 100 by 156 and is centred at left 60. A wide one of 400
    // by 200 becomes 200 by 100 and stays at the top of the area.
    QSizeF size = QSizeF(FThumbImage.size()).scaled(area.size(), Qt::KeepAspectRatio);
    const QRectF dest(area.left() + (area.width() - size.width()) / 2, area.top(), size.width(), size.height());
    Canvas.DrawBitmap(FThumbImage, QRectF(QPointF(0, 0), QSizeF(FThumbImage.size())), dest, opacity);
}
