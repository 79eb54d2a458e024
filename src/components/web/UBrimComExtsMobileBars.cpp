// The action bars, the edit pop-over, the pointy button, the contact
// picture and the picture widgets of the mobile set.
#include "components/web/UBrimComExtsMobile.h"

#include "components/basic/UBrimComExts.h"
#include "components/core/UBrimComModels.h"
#include "components/core/UBrimGroup.h"
#include "components/web/UBrimComExtsExtend.h"
#include "components/web/UBrimWebHelpers.h"
#include "libs/vxlib/UGraphicsUtils.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "pcommon/language/UMessageID.h"
#include "talvik/TalvikSystemUtils.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Gives a new bar its starting width. On a mobile platform that is the width of the page's root
// group. Off mobile, or when the page layer or its root group is null, AOther is returned instead,
// so callers need no null check.
float MobileBarsPageWidth(TBrimComponent *ACom, float AOther)
{
    if (ACom->IsMobilePlatform() && ACom->PageLayer())
        if (TBrimGroup *root = ACom->PageLayer()->GetRootGroup())
            return root->Width();
    return AOther;
}

// The contextual bar's icons, drawn: 0 check mark, 1 paste, 2 cut,
// 3 select all.
void MobileBarsDrawIcon(TCanvas &ACanvas, int AKind, const QRectF &ARect, float AOpacity)
{
    QPainter *p = ACanvas.Painter();
    // The save and the restore at the end keep the pen, brush, opacity and antialiasing set here
    // away from whatever the bar paints next with the same painter.
    p->save();
    // Multiplying keeps an opacity the painter already carries: 0.5 on the painter and 0.5 passed
    // in draw at 0.25.
    p->setOpacity(p->opacity() * AOpacity);
    p->setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(0x66, 0x66, 0x66), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    // The 6 px inset turns the 32 px square that DrawCom passes into a 20 px drawing area. The
    // fixed offsets below, such as the 7 px rings of the scissors, are chosen against that size
    // and do not scale.
    const QRectF r = ARect.adjusted(6, 6, -6, -6);
    switch (AKind) {
    case 0:
        p->drawPolyline(QPolygonF({QPointF(r.left(), r.center().y()), QPointF(r.left() + r.width() * 0.4, r.bottom()),
                                   QPointF(r.right(), r.top())}));
        break;
    case 1:
        p->drawRect(r.adjusted(2, 2, -2, 0));
        p->drawRect(QRectF(r.center().x() - 4, r.top(), 8, 4));
        break;
    case 2:
        p->drawEllipse(QRectF(r.left(), r.bottom() - 7, 7, 7));
        p->drawEllipse(QRectF(r.right() - 7, r.bottom() - 7, 7, 7));
        p->drawLine(QPointF(r.left() + 5, r.bottom() - 6), QPointF(r.right() - 3, r.top()));
        p->drawLine(QPointF(r.right() - 5, r.bottom() - 6), QPointF(r.left() + 3, r.top()));
        break;
    // Kind 3 and any unknown number end here with a dashed frame. The painter holds its own copy
    // of the pen, so the changed style counts only after the second setPen.
    default:
        pen.setStyle(Qt::DashLine);
        p->setPen(pen);
        p->drawRect(r);
        break;
    }
    p->restore();
}

// A recoloured contact picture: a head and shoulders, drawn.
QImage MobileBarsAvatarPicture(TAlphaColor AColor)
{
    QImage img(128, 128, QImage::Format_ARGB32_Premultiplied);
    // A QImage made from a size has undefined pixels, so it has to be cleared before the
    // antialiased shapes are blended onto it.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // fromRgba keeps the alpha byte of the colour; the plain QColor constructor for a QRgb would
    // drop it and paint opaque.
    p.setBrush(QColor::fromRgba(AColor));
    p.drawEllipse(QRectF(40, 18, 48, 52));
    // Qt counts angles in sixteenths of a degree, so 180 * 16 is a half turn. The ellipse spans 78
    // to 178 and its middle lies at 128, so the flat side of the half falls on the lower edge of
    // the picture.
    p.drawChord(QRectF(16, 78, 96, 100), 0, 180 * 16);
    return img;
}

} // namespace

// ====================================================================== action bar

void TBrimTopActionBar::InitFromModel()
{
    TBrimTextComponent::InitFromModel();
    // Runs after the base so that the caption from the message table replaces any text the base
    // call has set.
    InitDefaultText();
}

void TBrimTopActionBar::InitDefaultText()
{
    FText = MessageStrs[msgComTitleTopActionBar];
}

// Sets the values of a new bar: both icons on, 24 px icons, and two fixed items. Index 0 is back
// and index 1 is menu in the links, the entries, GetItems and the item areas of DrawCom, so the
// order has to change in all of them together.
void TBrimTopActionBar::InitializeCom()
{
    FIconSize = 24;
    TBrimTextComponent::InitializeCom();
    SetColor(0xFFDDDDDD);
    SetIsAutoDrawSkin(false);
    SetSizeModes(TDirections{SmHori, SmVert});
    FShowBack = true;
    FShowMenu = true;
    // The list is cleared before the two links are added, so running this again does not pile up
    // further items. A null list is skipped, here and for the entries below.
    if (TBrimLinks *links = LinkList()) {
        links->Items.Clear();
        AddLink(QString())->Title = MessageStrs[msgComDefaultTextTopActionBarBack];
        AddLink(QString())->Title = MessageStrs[msgComDefaultTextTopActionBarMenu];
    }
    if (TInteractiveEntries *entries = EntryList()) {
        entries->Items.Clear();
        AddEntry()->Title = MessageStrs[msgComDefaultTextTopActionBarBack];
        AddEntry()->Title = MessageStrs[msgComDefaultTextTopActionBarMenu];
    }
    FIconColor = 0xFF000000;
    SetSize(MobileBarsPageWidth(this, 340), GetDefaultBarHeight());
    SetMinSize(QSizeF(50, 30));
}

// Both captions are returned even while an icon is hidden. Leaving out the back caption would move
// menu to index 0 and break its match with the links.
QStringList TBrimTopActionBar::GetItems() const
{
    return {MessageStrs[msgComDefaultTextTopActionBarBack], MessageStrs[msgComDefaultTextTopActionBarMenu]};
}

void TBrimTopActionBar::SetShowBack(bool AValue)
{
    FShowBack = AValue;
    Repaint();
}

void TBrimTopActionBar::SetShowMenu(bool AValue)
{
    FShowMenu = AValue;
    Repaint();
}

void TBrimTopActionBar::SetIconColor(TAlphaColor AValue)
{
    FIconColor = AValue;
    Repaint();
}

// Gives the clickable square around an icon, centred on it and larger than the picture. The side
// is 40 px, or the bar's height when that is less: the back icon spans 10 to 34, its centre is 22,
// and the square runs from 2 to 42.
QRectF TBrimTopActionBar::LinkSquare(const QRectF &AIcon) const
{
    const qreal side = Height() < 40 ? Height() : 40;
    return QRectF(AIcon.center().x() - side / 2, AIcon.center().y() - side / 2, side, side);
}

void TBrimTopActionBar::DrawCom(TCanvas &Canvas)
{
    const float opacity = AbsoluteOpacity();
    const QRectF local = LocalRect();
    Canvas.FillRect(local, 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, GetColor()));
    const qreal s = FIconSize;
    // Rounds to a whole pixel so that the icons stay sharp. With a height of 44 and 24 px icons y
    // is 10; a half goes to the even neighbour under the default rounding mode.
    const qreal y = std::nearbyint((Height() - s) / 2);
    TStrokeBrush pen(TBrushKind::Solid, FIconColor);
    if (FShowBack) {
        const QRectF icon(local.left() + 10, y, s, s);
        pen.Thickness = 2;
        const QPointF c = icon.center();
        // The arrow is two strokes that meet left of the centre. For a 24 px icon q is 6, so
        // around the centre x of 22 they start at 28 and meet at 16.
        const qreal q = s / 4;
        Canvas.DrawLine(QPointF(c.x() + q, icon.top()), QPointF(c.x() - q, c.y()), opacity, pen);
        Canvas.DrawLine(QPointF(c.x() + q, icon.bottom()), QPointF(c.x() - q, c.y()), opacity, pen);
        // The square is handed over at paint time, because it depends on the current size. The
        // result of the call decides whether the link flag is drawn on top.
        if (webcoms::SetItemArea(this, 0, LinkSquare(icon)))
            DrawLinkFlag(Canvas, 0);
    } else {
        // A hidden icon passes an empty area rather than skipping the call, so that index 0 does
        // not stay tied to the square of an earlier paint.
        webcoms::SetItemArea(this, 0, QRectF(0, 0, 0, 0));
    }
    if (FShowMenu) {
        pen.Thickness = 1;
        // The half-pixel inset puts the 1 px pen in the middle of a pixel row, which avoids a
        // blurred two-pixel line. The icon ends 15 px from the right edge.
        const QRectF icon = QRectF(local.right() - 15 - s, y, s, s).adjusted(0.5, 0.5, -0.5, -0.5);
        const qreal cx = icon.center().x();
        // Three small squares stand above each other at the top, middle and bottom of the icon.
        // Each is 6 px less the half-pixel inset on both sides, so its outline follows a 5 px
        // square.
        for (const qreal top : {icon.top(), icon.center().y() - 3, icon.bottom() - 6})
            Canvas.DrawRect(QRectF(cx - 3, top, 6, 6).adjusted(0.5, 0.5, -0.5, -0.5), 0, 0, AllCorners, opacity, pen);
        if (webcoms::SetItemArea(this, 1, LinkSquare(icon)))
            DrawLinkFlag(Canvas, 1);
    } else {
        webcoms::SetItemArea(this, 1, QRectF(0, 0, 0, 0));
    }
    if (!FText.isEmpty()) {
        ApplyCanvasFontTo(Canvas.Painter());
        // The title is centred on the whole bar and not on the space between the icons, so it
        // stays in place when one of them is switched off.
        DrawItemText(Canvas, local, FText, CanvasFont(), TextColor(), TTextAlign::Center, TTextAlign::Center, opacity);
    }
}

// The three names written here have to match those read in XMLToProperty, or a saved bar would
// lose the value on loading.
void TBrimTopActionBar::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimTextComponent::PropertyToXML(AComNode);
    WritePropBool(QStringLiteral("showMenu"), FShowMenu);
    WritePropBool(QStringLiteral("showBack"), FShowBack);
    WritePropInt(QStringLiteral("iconColor"), FIconColor);
}

void TBrimTopActionBar::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimTextComponent::XMLToProperty(AComNode);
    // The reader has to point at this component's node before the ReadProp calls below, which name
    // only the property and not the node.
    XmlReader()->SetComXmlNode(AComNode);
    FShowMenu = ReadPropBool(QStringLiteral("showMenu"));
    FShowBack = ReadPropBool(QStringLiteral("showBack"));
    // The setter repaints, which also covers the two flags that were written straight to their
    // fields above.
    SetIconColor(static_cast<TAlphaColor>(ReadPropInt(QStringLiteral("iconColor"))));
    // Links read without a title get the default one. Index 0 becomes back and every later index
    // becomes menu; titles that are present stay untouched.
    if (TBrimLinks *links = LinkList())
        for (int i = 0; i < links->Count(); ++i)
            if (links->Items[i]->Title.isEmpty())
                links->Items[i]->Title = MessageStrs[i == 0 ? msgComDefaultTextTopActionBarBack
                                                            : msgComDefaultTextTopActionBarMenu];
}

// ====================================================================== contextual bar

void TBrimContextBar::InitFromModel()
{
    TBrimTextComponent::InitFromModel();
    InitDefaultText();
}

void TBrimContextBar::InitDefaultText()
{
    FText = MessageStrs[msgComDefaultTextContextBar];
}

void TBrimContextBar::InitializeCom()
{
    TBrimTextComponent::InitializeCom();
    SetColor(0xFFFFFFFF);
    SetSize(MobileBarsPageWidth(this, 340), GetDefaultBarHeight());
}

// Tells for each icon, in the order check mark, paste, cut, select all, whether it lies within the
// bar. The right-hand icons sit 40 px apart. At a width of 120 paste starts at 80, cut at 40 and
// select all at 0, so all fit; at 119 select all would start at -1 and is left out.
QList<bool> TBrimContextBar::IconsShown() const
{
    const qreal left = std::round(0.0), right = std::trunc(Width());
    const qreal check = left + 8 + 32;
    const qreal paste = right - 8 - 32;
    return {check <= right, paste >= left, paste - 40 >= left, paste - 80 >= left};
}

// Gives the space between the divider and the select all icon. A bar 340 wide has its title from
// 58 to 220. Below a width of 178 the end would lie before the start and an empty rectangle is
// returned, on which DrawCom leaves out the text.
QRectF TBrimContextBar::TitleRect() const
{
    const qreal right = std::trunc(Width());
    const qreal t = std::nearbyint((Height() - 32) / 2);
    // From the left: 8 margin, 32 check mark, 8 gap, 2 divider, 8 gap, which makes 58. DrawCom
    // places the check mark and the divider by the same numbers.
    const qreal from = 8 + 32 + 8 + 2 + 8;
    // The 80 are two steps of 40 for cut and select all, left of the paste icon and its 8 px
    // margin.
    const qreal to = right - 8 - 32 - 80;
    if (to < from)
        return QRectF();
    return QRectF(QPointF(from, t), QPointF(to, t + 32));
}

void TBrimContextBar::DrawCom(TCanvas &Canvas)
{
    const float opacity = AbsoluteOpacity();
    // The width is cut to whole pixels just as in IconsShown and TitleRect; otherwise the icons
    // drawn and the ones tested for fit could differ by a fraction.
    const QRectF bar(0, 0, std::trunc(Width()), Height());
    Canvas.FillRect(bar, 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, GetColor()));
    const qreal t = std::nearbyint((Height() - 32) / 2);
    const QList<bool> shown = IconsShown();
    if (shown[0])
        MobileBarsDrawIcon(Canvas, 0, QRectF(8, t, 32, 32), opacity);
    const QRectF divider(48, t, 2, 32);
    if (divider.right() <= bar.right())
        Canvas.FillRect(divider, 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, 0xFF666666));
    const qreal paste = bar.right() - 8 - 32;
    // Icons run leftwards from paste: in a bar 340 wide paste stands at 300, cut at 260 and select
    // all at 220, where the title ends.
    for (int i = 1; i <= 3; ++i)
        if (shown[i])
            MobileBarsDrawIcon(Canvas, i, QRectF(paste - 40 * (i - 1), t, 32, 32), opacity);
    const QRectF title = TitleRect();
    if (title.isEmpty())
        return;
    ApplyCanvasFontTo(Canvas.Painter());
    DrawItemText(Canvas, title, FText, CanvasFont(), TextColor(), TTextAlign::Leading, TTextAlign::Center, opacity);
}

// ====================================================================== pop-over

void TBrimControlPopOver::InitFromModel()
{
    TBrimMultiLinksTextComponent::InitFromModel();
    InitDefaultText();
}

void TBrimControlPopOver::InitDefaultText()
{
    FText = MessageStrs[msgComDefaultTextControlPopOver];
}

void TBrimControlPopOver::InitializeCom()
{
    TBrimMultiLinksTextComponent::InitializeCom();
    FSepatorWidth = 1;
    SetSizeModes(TDirections{SmHori});
    SetTextColor(0xFFFFFFFF);
    SetSize(MobileBarsPageWidth(this, 340), GetDefaultBarHeight());
}

// AValue is only tested for being empty here. The default text goes in before the item links are
// updated and a new measure is requested, so both work with a text that is never empty after an
// empty value.
void TBrimControlPopOver::DoSetText(const QString &AValue)
{
    if (AValue.isEmpty())
        InitDefaultText();
    UpdateItemLinks(1, true);
    SetNeedMeasureSize(true);
    Repaint();
}

// Counts the characters of all items, which CharWidth later uses to share out the width, and on an
// automatic size also sets the size. Each item adds its padded text width rounded up plus 20, and
// the whole gets 40 more for the tail at the right.
void TBrimControlPopOver::Measure()
{
    const QFont font = CanvasFont();
    // The count is built anew each time; without the reset a second measure would add to the old
    // sum and make the items too narrow.
    FCharacterCount = 0;
    qreal total = 0;
    for (const QString &item : Items()) {
        // An empty item counts as one character, and is measured as the letter a, so that it keeps
        // a visible width. ItemRect uses the same rule, and the shares add up only while both
        // agree.
        FCharacterCount += item.isEmpty() ? 1 : static_cast<int>(item.size());
        total += std::ceil(TextWidthPadded(font, item.isEmpty() ? QStringLiteral("a") : item)) + 20;
    }
    if (IsAutoSize())
        SetSize(static_cast<float>(total + 40),
                static_cast<float>(std::nearbyint(MeasureText(QStringLiteral("a")).height()) + 26));
}

void TBrimControlPopOver::DoBeforeMeasureSize()
{
    TBrimMultiLinksTextComponent::DoBeforeMeasureSize();
    Measure();
}

void TBrimControlPopOver::DoBeforePaint(TCanvas &Canvas)
{
    TBrimMultiLinksTextComponent::DoBeforePaint(Canvas);
    // A paint can come before any measure. Without this call the count would still be 0 and
    // DrawCom would leave at once.
    if (FCharacterCount == 0)
        Measure();
}

// Gives the width of one character after the fixed parts are taken off. With a content width of
// 340, three items of ten characters in all and a separator of 1, the fixed part is 60 + 40 + 3 =
// 103 and a character gets 23.7 px. A count of 0 gives 0 and avoids the division.
float TBrimControlPopOver::CharWidth() const
{
    const int n = static_cast<int>(Items().size());
    QRectF r;
    GetContentRect(r);
    const float fixed = 20.f * n + 40 + n * FSepatorWidth;
    // Narrower than the fixed part: items keep their fixed 22 px only.
    return FCharacterCount > 0 ? std::max(0.f, static_cast<float>(r.width() - fixed) / FCharacterCount) : 0.f;
}

// Walks the items from the left, since each start depends on the widths before it. An index
// outside the list gives an empty rectangle. The 8 px taken off the height leave room for the
// pointer below the items.
QRectF TBrimControlPopOver::ItemRect(int AIndex) const
{
    QRectF r;
    GetContentRect(r);
    const float c = CharWidth();
    qreal x = r.left();
    for (int i = 0; i < Items().size(); ++i) {
        const int len = Items().at(i).isEmpty() ? 1 : static_cast<int>(Items().at(i).size());
        const QRectF item(x, r.top(), len * c + 22, std::max<qreal>(0, r.height() - 8));
        if (i == AIndex)
            return item;
        // The next item starts 2 px before this one's right edge plus the separator. So each item
        // takes 20 px, its characters and one separator, which is just what CharWidth deducts, and
        // 40 px remain for the tail.
        x += item.width() - 2 + FSepatorWidth;
    }
    return QRectF();
}

void TBrimControlPopOver::DrawCom(TCanvas &Canvas)
{
    if (FCharacterCount == 0)
        return;
    const float opacity = AbsoluteOpacity();
    QRectF r;
    GetContentRect(r);
    ApplyCanvasFontTo(Canvas.Painter());
    const QFont font = CanvasFont();
    const TBrush dark(TBrushKind::Solid, 0xE6000000);
    // Painting stops at MaxPaintRows items, so a very long text cannot make a single paint
    // endless.
    const int n = static_cast<int>(std::min<qsizetype>(Items().size(), webcoms::MaxPaintRows));
    qreal x = r.left();
    for (int i = 0; i < n; ++i) {
        const QRectF item = ItemRect(i);
        if (i == SelectedIndex()) {
            const qreal px = item.width() > 17 ? item.left() + (item.width() - 17) / 2 : item.left();
            QPainterPath pointer;
            // The selected item gets a triangle 17 px wide below its middle. Its base lies at the
            // height less 9 while the items leave 8 px free, so the two shapes overlap by a pixel
            // and no gap shows between them.
            pointer.addPolygon(
                QPolygonF({QPointF(px, r.height() - 9), QPointF(px + 17, r.height() - 9), QPointF(px + 8.5, r.height())}));
            pointer.closeSubpath();
            Canvas.FillPath(pointer, opacity, dark);
        }
        if (item.width() > 0 && item.height() > 0) {
            // Only the first item has rounded corners, at its left end. The others pass an empty
            // corner set with radius 0, and the tail drawn after the loop rounds the right end.
            TCorners corners;
            if (i == 0)
                corners = TCorners{TCorner::TopLeft, TCorner::BottomLeft};
            Canvas.FillRect(item, i == 0 ? 7 : 0, i == 0 ? 7 : 0, corners, opacity, dark);
        }
        const QRectF text(item.left() + 10, item.top() + 6, item.width() - 20, item.height() - 12);
        if (text.width() > 0 && text.height() > 0)
            DrawItemText(Canvas, text, Items().at(i), font, TextColor(), TTextAlign::Center, TTextAlign::Center,
                         opacity);
        if (webcoms::SetItemArea(this, i, text))
            DrawLinkFlag(Canvas, i);
        // Repeats the step of ItemRect; if the 2 px change in one place, the separators no longer
        // stand between the items.
        x = item.right() - 2;
        const QRectF sep(x, r.top(), FSepatorWidth, item.height());
        if (sep.height() > 0) {
            // A black line over the full height goes under a white one that is 6 px shorter at
            // both ends, so the white part looks inset.
            Canvas.FillRect(sep, 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, 0xFF000000));
            Canvas.FillRect(sep.adjusted(0, 6, 0, -6), 0, 0, AllCorners, opacity,
                            TBrush(TBrushKind::Solid, 0xFFFFFFFF));
        }
        x += FSepatorWidth;
    }
    // Fills what is left up to the right edge of the control with the same dark colour and closes
    // the shape with two rounded corners.
    const QRectF tail(x, r.top(), Width() - x, std::max<qreal>(0, r.height() - 8));
    if (tail.width() > 0 && tail.height() > 0)
        Canvas.FillRect(tail, 7, 7, TCorners{TCorner::TopRight, TCorner::BottomRight}, opacity, dark);
}

// ====================================================================== pointy button

TPointyTypeEnum::TPointyTypeEnum(QObject *AOwner)
    : TBrimIconEnum({QStringLiteral("pointy_left.png"), QStringLiteral("pointy_center.png"),
                     QStringLiteral("pointy_right.png")},
                    AOwner)
{
}

TBrimPointyButton::TBrimPointyButton(IBrimComGroup *AParentGroup, const QString &AComTypeID,
                                     IPageWorkerLayer *APageLayer, int AZOrder)
    : TBrimTextComponent(AParentGroup, AComTypeID, APageLayer, AZOrder), FPointyEnum(std::make_unique<TPointyTypeEnum>())
{
}

TBrimPointyButton::~TBrimPointyButton() = default;

void TBrimPointyButton::InitFromModel()
{
    TBrimTextComponent::InitFromModel();
    InitDefaultText();
    // Remembers the height once the base has set up the control. DoBeforeMeasureSize takes it as
    // the lower limit of an automatic height.
    FDefaultHeight = Height();
}

void TBrimPointyButton::InitDefaultText()
{
    FText = MessageStrs[msgComDefaultTextPointyButton];
}

void TBrimPointyButton::InitializeCom()
{
    TBrimTextComponent::InitializeCom();
    SetIsProportionAlways(false);
    SetSize(100, GetDefaultIconSize());
}

void TBrimPointyButton::DoSetText(const QString &AValue)
{
    if (AValue.isEmpty())
        InitDefaultText();
    Repaint();
}

// The size of the menu triangle is chosen here from the text size at the time of the call: 16 px
// above a text size of 40, otherwise 8. The triangle takes part in the width, hence the new
// measure.
void TBrimPointyButton::SetShowMenu(bool AValue)
{
    FIsShowMenu = AValue;
    FShowMenuSize = TextSize() > 40 ? 16 : 8;
    SetNeedMeasureSize(true);
    Repaint();
}

// Brings the enum object in line with FPointType before handing it out. The button keeps
// ownership, so a caller must not delete it.
TPointyTypeEnum *TBrimPointyButton::GetPointyDirection()
{
    FPointyEnum->SetPointyType(FPointType);
    return FPointyEnum.get();
}

void TBrimPointyButton::SetPointyDirection(TPointyTypeEnum *AValue)
{
    // Only the type is taken over and the passed object is not kept; null changes nothing.
    if (AValue)
        SetPointType(AValue->PointyType());
}

void TBrimPointyButton::SetPointType(THoriAlign AValue)
{
    FPointType = AValue;
    FPointyEnum->SetPointyType(AValue);
    Repaint();
}

void TBrimPointyButton::DoSetIsAutoSize(bool AValue)
{
    TBrimTextComponent::DoSetIsAutoSize(AValue);
    // Asks IsAutoSize after the base call, so the modes follow the state in force rather than the
    // value asked for. An automatic size takes away both resize directions, and turning it off
    // gives them back unless the size is locked.
    if (IsAutoSize())
        SetSizeModes(TDirections());
    else if (!SizeLocked())
        SetSizeModes(TDirections{SmHori, SmVert});
}

void TBrimPointyButton::DoBeforeMeasureSize()
{
    TBrimTextComponent::DoBeforeMeasureSize();
    if (!IsAutoSize())
        return;
    // The fixed part of the width is 31 plus 12, and the menu triangle adds its own size. A text
    // 60 px wide gives 103 without the menu and 111 with an 8 px triangle.
    const float extra = FIsShowMenu ? FShowMenuSize + 31 : 31;
    const float w = static_cast<float>(std::ceil(TextWidthPadded(CanvasFont(), FText))) + extra + 12;
    const float h = std::max(static_cast<float>(std::nearbyint(MeasureText(FText).height())) + 2, FDefaultHeight);
    SetSize(w, h);
}

// Builds the shape used for both the fill and the border. The pointed forms slope over 12 px to a
// tip at half height and round the two corners of the flat side by 4 px; HaCenter is a plain
// rounded rectangle without a tip.
QPainterPath TBrimPointyButton::OutlinePath() const
{
    QRectF r = LocalRect();
    // Half a pixel less on each side keeps a 1 px border line inside the control and on whole
    // pixels. TextRect and the menu triangle use the same inset.
    if (BorderVisible())
        r.adjust(0.5, 0.5, -0.5, -0.5);
    const qreal cy = r.center().y();
    QPainterPath path;
    switch (FPointType) {
    case HaLeft:
        path.moveTo(r.left(), cy);
        path.lineTo(r.left() + 12, r.top());
        path.lineTo(r.right() - 4, r.top());
        path.quadTo(r.topRight(), QPointF(r.right(), r.top() + 4));
        path.lineTo(r.right(), r.bottom() - 4);
        path.quadTo(r.bottomRight(), QPointF(r.right() - 4, r.bottom()));
        path.lineTo(r.left() + 12, r.bottom());
        path.closeSubpath();
        break;
    case HaCenter:
        path.addRoundedRect(r, 4, 4);
        break;
    default:
        path.moveTo(r.left() + 4, r.top());
        path.lineTo(r.right() - 12, r.top());
        path.lineTo(r.right(), cy);
        path.lineTo(r.right() - 12, r.bottom());
        path.lineTo(r.left() + 4, r.bottom());
        path.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - 4));
        path.lineTo(r.left(), r.top() + 4);
        path.quadTo(r.topLeft(), QPointF(r.left() + 4, r.top()));
        path.closeSubpath();
        break;
    }
    return path;
}

QRectF TBrimPointyButton::TextRect() const
{
    QRectF r = LocalRect();
    if (BorderVisible())
        r.adjust(0.5, 0.5, -0.5, -0.5);
    // Rounded up so that the last fraction of a pixel is not missing from a rectangle cut to the
    // text width.
    const qreal tw = std::ceil(QFontMetricsF(CanvasFont()).horizontalAdvance(FText));
    switch (GetTextHAlign()) {
    case HaCenter:
        return QRectF(QPointF(r.left() + (r.width() - tw) / 2, r.top()), r.bottomRight());
    case HaRight:
        return QRectF(QPointF(r.right() - tw, r.top()), r.bottomRight());
    default:
        return r;
    }
}

void TBrimPointyButton::DrawCom(TCanvas &Canvas)
{
    const float opacity = AbsoluteOpacity();
    const bool disabled = Status() == MsDisabled;
    const QPainterPath path = OutlinePath();
    Canvas.FillPath(path, opacity, TBrush(TBrushKind::Solid, GetColor()));
    if (BorderVisible())
        Canvas.DrawPath(path, opacity, TStrokeBrush(TBrushKind::Solid, BorderColor()));
    if (FIsShowMenu) {
        QRectF r = LocalRect();
        if (BorderVisible())
            r.adjust(0.5, 0.5, -0.5, -0.5);
        const qreal s = FShowMenuSize;
        // The triangle's square ends 10 px before the right edge: in a button 100 wide without a
        // border and with a size of 8 it runs from 82 to 90. It points right whichever side the
        // button's own tip is on.
        const QRectF m(r.right() - s - 10, std::nearbyint((r.height() - s) / 2 + r.top()), s, s);
        QPainterPath tri;
        tri.addPolygon(QPolygonF({m.topLeft(), QPointF(m.right(), m.center().y()), m.bottomLeft()}));
        tri.closeSubpath();
        Canvas.FillPath(tri, opacity, TBrush(TBrushKind::Solid, disabled ? 0xFFCCCCCC : 0xFF000000));
    }
    ApplyCanvasFontTo(Canvas.Painter());
    const QRectF text = TextRect();
    if (text.width() > 0)
        DrawItemText(Canvas, text, FText, CanvasFont(), disabled ? 0xFFCCCCCC : TextColor(), TTextAlign::Center,
                     TTextAlign::Center, opacity);
}

void TBrimPointyButton::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimTextComponent::PropertyToXML(AComNode);
    WritePropBool(QStringLiteral("showMenu"), FIsShowMenu);
    WritePropInt(QStringLiteral("direction"), static_cast<int>(FPointType));
}

void TBrimPointyButton::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimTextComponent::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    // Goes through the setter because that also works out the triangle size, which needs the text
    // size; it therefore comes after the base has read its properties.
    SetShowMenu(ReadPropBool(QStringLiteral("showMenu")));
    const qint64 d = ReadPropInt(QStringLiteral("direction"));
    // Any number other than HaLeft or HaCenter becomes HaRight, so a damaged file cannot put a
    // value outside the enum into FPointType.
    FPointType = d == HaLeft ? HaLeft : d == HaCenter ? HaCenter : HaRight;
    FPointyEnum->SetPointyType(FPointType);
    Repaint();
}

// ====================================================================== contact picture

void TBrimAvatarMobile::InitializeCom()
{
    TBrimComponent::InitializeCom();
    SetIsAutoDrawSkin(false);
    SetSizeModes(TDirections());
    SetSize(48, 48);
}

void TBrimAvatarMobile::DoBeforePaint(TCanvas &Canvas)
{
    TBrimComponent::DoBeforePaint(Canvas);
    // The picture is drawn once, at the first paint, and then reused; a picture that is already
    // there is left alone.
    if (FDrawingBmp.isNull())
        FDrawingBmp = MobileBarsAvatarPicture(0xFF666666);
}

void TBrimAvatarMobile::DrawCom(TCanvas &Canvas)
{
    const float opacity = AbsoluteOpacity();
    const qreal w = Width(), h = Height();
    Canvas.FillRect(LocalRect(), 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, 0xFFFFFFFF));
    TStrokeBrush pen(TBrushKind::Solid, 0xFF666666);
    pen.Thickness = 2;
    // A 2 px pen reaches 1 px to each side of its line, so a frame inset by 1 covers exactly the
    // outer 2 px. The picture starts at an inset of 2: in a control of 48 it is 44 px wide and
    // touches the frame without covering it.
    const QRectF frame = LocalRect().adjusted(1, 1, -1, -1);
    if (frame.width() > 0 && frame.height() > 0)
        Canvas.DrawRect(frame, 0, 0, AllCorners, opacity, pen);
    const QRectF inner = LocalRect().adjusted(2, 2, -2, -2);
    if (inner.width() > 0 && inner.height() > 0 && !FDrawingBmp.isNull())
        Canvas.DrawBitmap(FDrawingBmp, QRectF(FDrawingBmp.rect()), inner, opacity);
    QPainterPath mark;
    // The corner mark takes a quarter of each side, at 48 px from 36 to 48, and is drawn last so
    // that it lies over frame and picture.
    mark.addPolygon(QPolygonF({QPointF(w, h), QPointF(w, h - h / 4), QPointF(w - w / 4, h)}));
    mark.closeSubpath();
    Canvas.FillPath(mark, opacity, TBrush(TBrushKind::Solid, FTriangleColor));
}

// ====================================================================== pickers and quick contact

void TBrimMobilePicture::InitializeCom()
{
    TBrimComponent::InitializeCom();
    SetIsAutoDrawSkin(true);
    const QImage skin = webcoms::ModelSkin(this);
    // The picture's own size comes from the skin, or from the measured size when the model has
    // none; it serves as the aspect ratio below.
    const QSizeF own = skin.isNull() ? QSizeF(MeasuredSize()) : QSizeF(skin.size());
    TBrimGroup *root = PageLayer() ? PageLayer()->GetRootGroup() : nullptr;
    // On a mobile page the widget spans the root group. It takes the page height as well if
    // FillsPage says so, otherwise a height in proportion: 320 by 44 on a page 360 wide gives
    // 49.5, cut to 49. Without a usable own width it becomes a square.
    if (IsMobilePlatform() && root) {
        if (FillsPage())
            SetSize(root->Width(), root->Height());
        else if (own.width() > 0)
            SetSize(root->Width(), std::trunc(root->Width() / own.width() * own.height()));
        else
            SetSize(root->Width(), root->Width());
    } else if (own.width() > 0 && own.height() > 0) {
        // Off a mobile page the own size is used unscaled. If either side is 0 the size is left as
        // the base set it.
        SetSize(static_cast<float>(own.width()), static_cast<float>(own.height()));
    }
}

void TBrimMobilePicture::DrawCom(TCanvas &Canvas)
{
    // The base paints the skin picture; without one a drawn stand-in shows.
    if (webcoms::ModelSkin(this).isNull()) {
        // This is reached at every paint while the skin is missing, hence the logging helper that
        // is meant to report a type just once.
        webcoms::LogPictureMissingOnce(TypeID(), QStringLiteral("skin"));
        webcoms::DrawMissingPicture(Canvas, LocalRect(), AbsoluteOpacity());
    }
}
