// Tab bar, vertical tab bar and accordion.
#include "components/web/UBrimComExtsTabs.h"

#include "components/core/UBrimComModels.h"
#include "components/web/UBrimComExtsExtend.h"
#include "components/web/UBrimWebHelpers.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "pcommon/language/UMessageID.h"
#include "talvik/TalvikSystemUtils.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// A range value from a file or an editor as painting may use it: within
// [AMin, AMax], AMin when it is not a number.
qreal TabExtent(const TRange *ARange, qreal AMin, qreal AMax)
{
    // The finite test comes first because std::clamp hands a NaN back unchanged. An infinity also
    // gives AMin rather than AMax, while a large finite value is cut: 1e9 with an upper limit of
    // 100000 gives 100000.
    const float v = ARange->Value();
    return std::isfinite(v) ? std::clamp<qreal>(v, AMin, AMax) : AMin;
}

// Tells the editor that a property changed as a side effect of setting another one, as when a new
// tab height lowers the radius. Without a page layer or a worker editor it does nothing.
void TabNotify(TBrimComponent *ACom, const QString &AName)
{
    if (ACom->PageLayer())
        if (IWorkerEditor *editor = ACom->PageLayer()->GetWorkerEditor())
            editor->NotifyPropertiesChange(ACom, {AName}, false);
}

// Enumeration values outside their lists paint as the first value.
template <class T>
T TabEnumOrFirst(T AValue, int ACount)
{
    // ACount is the number of values, counted from 0 without gaps, so with two values a stored 5
    // or -1 becomes value 0. Painting, measuring and writing go through this, since loading may
    // store a value unchecked.
    return static_cast<int>(AValue) >= 0 && static_cast<int>(AValue) < ACount ? AValue : static_cast<T>(0);
}

// Copies only the value, not the limits, and only when it differs, so that setters repaint on a
// real change. A null AValue reports no change and leaves ARange alone.
void TabRangeValue(TRange *ARange, TRange *AValue, bool &AChanged)
{
    AChanged = AValue && ARange->Value() != AValue->Value();
    if (AChanged)
        ARange->SetValue(AValue->Value());
}

} // namespace

// Turns a typed backslash followed by r or R into a line break, and a doubled backslash before the
// letter into the plain two characters. The title One\rTwo becomes two lines, while One\\rTwo is
// shown as One\rTwo.
QString ConvertTabText(const QString &AText)
{
    if (AText.isEmpty())
        return AText;
    const QString lower = QStringLiteral("~~~&ebsp&~~~");
    const QString upper = QStringLiteral("~~~&EBSP&~~~");
    QString s = AText;
    // The doubled forms must be parked under placeholders first. If the single forms were replaced
    // before them, the second backslash and the letter of One\\rTwo would already be taken for a
    // line break. The placeholders are turned back last for the same reason.
    s.replace(QStringLiteral("\\\\r"), lower, Qt::CaseSensitive);
    s.replace(QStringLiteral("\\\\R"), upper, Qt::CaseSensitive);
    s.replace(QStringLiteral("\\r"), QStringLiteral("\r\n"), Qt::CaseSensitive);
    s.replace(QStringLiteral("\\R"), QStringLiteral("\r\n"), Qt::CaseSensitive);
    s.replace(upper, QStringLiteral("\\R"));
    s.replace(lower, QStringLiteral("\\r"));
    return s;
}

// ====================================================================== tab bar

TBrimTabBar::TBrimTabBar(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                         int AZOrder)
    : TBrimMultiLinksTextComponent(AParentGroup, AComTypeID, APageLayer, AZOrder),
      FTabHeight(std::make_unique<TRange>(18, 10, 100, 1)), FTabEdge(std::make_unique<TRange>(0, 0, 1000, 4)),
      FRadius(std::make_unique<TRange>(0, 0, 9, 1)), FTabWidth(std::make_unique<TRange>(0, 0, 10000, 10)),
      FStroke(TBrushKind::Solid, 0xFF666666)
{
}

TBrimTabBar::~TBrimTabBar() = default;

// Sets the look of a new tab bar before any model or file values arrive. The body covers only part
// of the component, so DrawCom paints background, border and tabs by itself.
void TBrimTabBar::InitializeCom()
{
    TBrimMultiLinksTextComponent::InitializeCom();
    SetMinSize(QSizeF(10, 10));
    SetIsAutoDrawSkin(false);
    SetBorderColor(0xFF666666);
    // The base setter is called directly, as the override would also set the selected colour. The
    // next line copies the body colour there, so the selected tab starts out looking like one
    // piece with the body.
    TBrimMultiLinksTextComponent::SetColor(0xFFFFFFFF);
    SetSelectedColor(GetColor());
    FSelectedTextColor = TextColor();
    FTabColor = 0xFFDDDDDD;
    SetIsSnapAlignInnerRect(true);
    SetSize(260, 120);
}

void TBrimTabBar::InitFromModel()
{
    TBrimMultiLinksTextComponent::InitFromModel();
    InitDefaultText();
}

void TBrimTabBar::InitDefaultText()
{
    FText = MessageStrs[msgComDefaultTextTabBar];
}

// An empty text is replaced by the default one before the links are updated, so the links are
// built for the default tabs.
void TBrimTabBar::DoSetText(const QString &AValue)
{
    if (AValue.isEmpty())
        InitDefaultText();
    UpdateItemLinks(1, true);
    Repaint();
}

// The Gap property can be edited for square tabs only. SetTabStyle calls this again so that the
// inspector follows a change of style.
void TBrimTabBar::DoSetPropInitiaToInspector()
{
    TBrimMultiLinksTextComponent::DoSetPropInitiaToInspector();
    EnablePropInInspector(QStringLiteral("Gap"), FTabStyle == csSquare);
}

void TBrimTabBar::SetHTabDirection(TVertDirection AValue)
{
    // A value other than top or bottom keeps the current direction. XMLToProperty sends what it
    // read through here, so an unsuitable value in a file changes nothing.
    if (AValue != VdTop && AValue != VdBottom)
        return;
    FHTabDirection = AValue;
    Repaint();
}

void TBrimTabBar::SetTabPosition(THoriAlign AValue)
{
    if (AValue != HaLeft && AValue != HaCenter && AValue != HaRight)
        return;
    FTabPosition = AValue;
    Repaint();
}

void TBrimTabBar::SetTabStyle(THoriTabBarTabStyle AValue)
{
    if (AValue != csSquare && AValue != csLean)
        return;
    FTabStyle = AValue;
    DoSetPropInitiaToInspector();
    Repaint();
}

// Takes over the range and then ties the corner radius to it: the radius may be at most half the
// height, rounded down. Going from 18 to 11 lowers the limit from 9 to 5, and a radius of 8
// becomes 5.
void TBrimTabBar::SetTabHeight(TRange *AValue)
{
    if (!AValue)
        return;
    FTabHeight->CopyFrom(AValue);
    // A height that is not finite counts as 18 here, the starting value, so that the radius limit
    // remains a usable number.
    const float h = std::isfinite(FTabHeight->Value()) ? FTabHeight->Value() : 18.0f;
    FRadius->SetMax(std::trunc(std::max(0.0f, h) / 2));
    if (FRadius->Value() > FRadius->Max())
        FRadius->SetValue(FRadius->Max());
    Repaint();
    // The radius or its limit may have moved along with the height, so the editor is told about
    // Radius although the caller set the height.
    TabNotify(this, QStringLiteral("Radius"));
}

void TBrimTabBar::SetTabEdge(TRange *AValue)
{
    bool changed = false;
    TabRangeValue(FTabEdge.get(), AValue, changed);
    if (changed)
        Repaint();
}

void TBrimTabBar::SetRadius(TRange *AValue)
{
    bool changed = false;
    TabRangeValue(FRadius.get(), AValue, changed);
    if (changed)
        Repaint();
}

void TBrimTabBar::SetTabWidth(TRange *AValue)
{
    bool changed = false;
    TabRangeValue(FTabWidth.get(), AValue, changed);
    if (changed)
        Repaint();
}

void TBrimTabBar::SetTabColor(TAlphaColor AValue)
{
    if (FTabColor == AValue)
        return;
    FTabColor = AValue;
    Repaint();
}

void TBrimTabBar::SetSelectedTextColor(TAlphaColor AValue)
{
    if (FSelectedTextColor == AValue)
        return;
    FSelectedTextColor = AValue;
    Repaint();
}

// Body and selected tab change colour together, which keeps the tab looking joined to the body. A
// different selected colour therefore has to be set after this call.
void TBrimTabBar::SetColor(TAlphaColor AValue)
{
    SetSelectedColor(AValue);
    TBrimMultiLinksTextComponent::SetColor(AValue);
}

// How far neighbouring tabs lie over each other. Square tabs share one pixel so that their
// outlines fall together; lean tabs push 10 pixels under the neighbour's slanted side, which is 20
// wide.
qreal TBrimTabBar::Overlap() const
{
    return TabEnumOrFirst(FTabStyle, 2) == csLean ? 10 : 1;
}

// Gives one width per item, in item order. A fixed width other than 0 applies to all tabs; 0 means
// fitting the text. A text 40.4 wide gives 40 + 16 = 56 for a square tab and 66 for a lean one,
// whose slant needs more room. An empty item still gets the padding.
std::vector<qreal> TBrimTabBar::MeasureTabs()
{
    std::vector<qreal> widths;
    const qreal fixed = TabExtent(FTabWidth.get(), 0, 10000);
    const bool lean = TabEnumOrFirst(FTabStyle, 2) == csLean;
    for (const QString &item : Items()) {
        if (fixed != 0)
            widths.push_back(fixed);
        else
            widths.push_back(std::round(item.isEmpty() ? 0 : MeasureText(item).width()) + (lean ? 26 : 16));
    }
    return widths;
}

// Paints the area the tabs belong to, before any tab is drawn, because the selected tab later
// covers part of its edge line. With a height of 120 and tabs of 18 on top, the body runs from 18
// to 120.
void TBrimTabBar::DrawTabBody(TCanvas &Canvas, float AOpacity)
{
    const qreal tabH = TabExtent(FTabHeight.get(), 0, 100000);
    const bool top = TabEnumOrFirst(FHTabDirection, 2) == VdTop;
    const qreal bodyH = Height() - tabH;
    // Tabs as high as the component leave no body, so neither background, line nor scroll bar is
    // placed.
    if (bodyH <= 0)
        return;
    QRectF body(0, top ? tabH : 0, Width(), bodyH);
    Canvas.FillRect(body, 0, 0, AllCorners, AOpacity, TBrush(TBrushKind::Solid, GetColor()));
    if (ShowVerticalScrollBar())
        SetVerticalScrollBarRect(QRectF(body.right() - 15, body.top(), 15, body.height()));
    // A line one pixel thick is centred on its coordinates. Moving in by half a pixel puts it on
    // whole pixels and inside the body. The fill and the scroll bar use the full rectangle, so
    // this has to come after them.
    body.adjust(0.5, 0.5, -0.5, -0.5);
    // Without a border one line remains, on the side facing the tabs, as they would otherwise
    // stand on nothing.
    if (BorderVisible())
        Canvas.DrawRect(body, 0, 0, AllCorners, AOpacity, FStroke);
    else if (top)
        Canvas.DrawLine(body.topLeft(), body.topRight(), AOpacity, FStroke);
    else
        Canvas.DrawLine(body.bottomLeft(), body.bottomRight(), AOpacity, FStroke);
}

// Draws one tab and returns whether it did. ARect is also a result: it is emptied when the tab is
// not drawn. FTitleRects must already have an entry for AIndex, which DrawCom sees to.
bool TBrimTabBar::DrawTab(TCanvas &Canvas, QRectF &ARect, int AIndex, float AOpacity)
{
    // A tab that sticks out of the component even partly is left out completely, title and link
    // area included.
    if (!LocalRect().contains(ARect)) {
        ARect = QRectF();
        return false;
    }
    const bool top = TabEnumOrFirst(FHTabDirection, 2) == VdTop;
    const bool lean = TabEnumOrFirst(FTabStyle, 2) == csLean;
    const bool selected = AIndex == SelectedIndex();
    // Half a pixel comes off the sides and the outer edge for a sharp outline, but the side
    // towards the body keeps its full reach. A top tab from 0 to 18 gives an outline from 0.5 to
    // 18, so no gap opens above the body.
    QRectF o = ARect.adjusted(0.5, 0, -0.5, -0.5);
    if (top)
        o.translate(0, 0.5);
    const qreal radius = TabExtent(FRadius.get(), 0, 1000);
    // Limits the horizontal part of the rounding so that the left and right curves do not cross on
    // a narrow tab. A square tab 10 wide has an outline 9 wide, so a radius of 9 is cut to 4.5. A
    // lean tab first gives up the 20 pixels of its slant.
    const qreal capped = lean ? std::min(radius, (o.width() - 20) / 2) : std::min(radius, o.width() / 2);
    // Built for tabs above the body, mirrored for tabs below.
    const qreal edgeY = top ? o.top() : o.bottom();
    const qreal baseY = top ? o.bottom() : o.top();
    // Points from the outer edge towards the body, down for top tabs and up for bottom tabs, so
    // the same path code serves both.
    const qreal dir = top ? 1 : -1;
    QPainterPath path;
    path.moveTo(o.left(), baseY);
    path.lineTo(o.left(), edgeY + dir * radius);
    path.quadTo(QPointF(o.left(), edgeY), QPointF(o.left() + capped, edgeY));
    // The path starts and ends on the body side and is not closed, so the stroke leaves that side
    // open.
    if (!lean) {
        path.lineTo(o.right() - capped, edgeY);
        path.quadTo(QPointF(o.right(), edgeY), QPointF(o.right(), edgeY + dir * radius));
        path.lineTo(o.right(), baseY);
    } else {
        // The slant runs from 20 pixels before the right end at the outer edge to the right end at
        // the body. With the right end at 100 and a radius of 6, the curve goes from 77 to 83 and
        // drops 3 pixels before the straight part begins.
        path.lineTo(o.right() - 20 - capped / 2, edgeY);
        if (radius > 0)
            path.quadTo(QPointF(o.right() - 20, edgeY), QPointF(o.right() - 20 + capped / 2, edgeY + dir * radius / 2));
        else
            path.lineTo(o.right() - 20, edgeY);
        path.lineTo(o.right(), baseY);
    }
    Canvas.FillPath(path, AOpacity, TBrush(TBrushKind::Solid, selected ? SelectedColor() : FTabColor));
    Canvas.DrawPath(path, AOpacity, FStroke);
    // Covers the body's edge line below the selected tab with one row in the body colour, so tab
    // and body run together. The inset spares the side outlines. This works because the body has
    // been drawn before.
    if (selected) {
        const qreal inset = lean ? 1.5 : 1;
        const QRectF join(ARect.left() + inset, top ? ARect.bottom() : ARect.top() - 1, ARect.width() - 2 * inset, 1);
        Canvas.FillRect(join, 0, 0, AllCorners, AOpacity, TBrush(TBrushKind::Solid, GetColor()));
    }
    // The title of a lean tab is centred without the last 14 pixels, which mostly belong to the
    // slant; otherwise it would look pushed to the right.
    const QRectF title = lean ? ARect.adjusted(0, 0, -14, 0) : ARect;
    FTitleRects[AIndex] = title;
    DrawItemText(Canvas, title, Items().at(AIndex), CanvasFont(), selected ? FSelectedTextColor : TextColor(),
                 TTextAlign::Center, TTextAlign::Center, AOpacity);
    return true;
}

// Measures all tabs, paints the body, places the tabs from right to left and then draws them with
// the selected one last. On the way it refills FTabRects and FTitleRects, which hold empty
// rectangles for tabs that were not drawn.
void TBrimTabBar::DrawCom(TCanvas &Canvas)
{
    ApplyCanvasFontTo(Canvas.Painter());
    const float opacity = AbsoluteOpacity();
    FStroke = TStrokeBrush(TBrushKind::Solid, BorderColor());
    FStroke.Thickness = 1;
    const std::vector<qreal> widths = MeasureTabs();
    const int n = static_cast<int>(widths.size());
    const qreal overlap = Overlap();
    qreal strip = 0;
    for (qreal w : widths)
        strip += w;
    // Each tab after the first hides one overlap. Three square tabs of 60 take 180 - 2 = 178
    // pixels. The lower limit of 0 keeps an empty list from adding an overlap.
    strip -= std::max(0, n - 1) * overlap;
    DrawTabBody(Canvas, opacity);

    const qreal edge = TabExtent(FTabEdge.get(), 0, 100000);
    qreal right = 0;
    // Finds the right end of the strip, from which the tabs are placed. A strip of 178 centred in
    // 260 ends at 219 and so begins at 41. The edge distance counts from the left or right side
    // and has no effect on centred tabs.
    switch (TabEnumOrFirst(FTabPosition, 3)) {
    case HaCenter:
        right = std::round((Width() + strip) / 2);
        break;
    case HaRight:
        right = Width() - edge;
        break;
    default:
        right = strip + edge;
        break;
    }
    const qreal tabH = TabExtent(FTabHeight.get(), 0, 100000);
    const qreal top = TabEnumOrFirst(FHTabDirection, 2) == VdTop ? 0 : Height() - tabH;
    FTabRects.assign(n, QRectF());
    FTitleRects.assign(n, QRectF());
    std::vector<QRectF> rects(n);
    // Each tab to the left ends one overlap inside its right neighbour. With three tabs of 60 and
    // an end at 219 they cover 159 to 219, 100 to 160 and 41 to 101.
    for (int i = n - 1; i >= 0; --i) {
        rects[i] = QRectF(right - widths[i], top, widths[i], tabH);
        right = rects[i].left() + overlap;
    }
    const int selected = SelectedIndex();
    const auto one = [&](int i) {
        // DrawTab may empty the rectangle, so it gets a copy. An undrawn tab still passes an empty
        // area on, so that it does not keep the one from an earlier painting.
        QRectF r = rects[i];
        const bool drawn = DrawTab(Canvas, r, i, opacity);
        FTabRects[i] = r;
        if (webcoms::SetItemArea(this, i, drawn ? r : QRectF()))
            DrawLinkFlag(Canvas, i);
    };
    // The selected tab waits until the others are done, since it has to lie over their overlapping
    // sides. An index outside the list matches none, and all tabs are then drawn here.
    for (int i = 0; i < n; ++i)
        if (i != selected)
            one(i);
    if (selected >= 0 && selected < n)
        one(selected);
}

// Enumerations are written as their effective value, so the file holds what painting shows. The
// extents turned into integers pass through TabExtent first, because converting a NaN to an
// integer is undefined. The float properties are written as stored.
void TBrimTabBar::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimMultiLinksTextComponent::PropertyToXML(AComNode);
    WritePropString(QStringLiteral("direction"), TEnumHelper<TVertDirection>::EnumToStr(TabEnumOrFirst(FHTabDirection, 2)));
    WritePropString(QStringLiteral("tabPosition"), TEnumHelper<THoriAlign>::EnumToStr(TabEnumOrFirst(FTabPosition, 3)));
    WritePropString(QStringLiteral("tabStyle"), TEnumHelper<THoriTabBarTabStyle>::EnumToStr(TabEnumOrFirst(FTabStyle, 2)));
    WritePropInt(QStringLiteral("radius"), static_cast<qint64>(TabExtent(FRadius.get(), 0, 1e6)));
    WritePropInt(QStringLiteral("tabColor"), static_cast<quint32>(FTabColor));
    WritePropInt(QStringLiteral("tabEdge"), RoundHalfEven(TabExtent(FTabEdge.get(), 0, 1e6)));
    WritePropFloat(QStringLiteral("tabHeight"), FTabHeight->Value());
    WritePropFloat(QStringLiteral("tabWidth"), FTabWidth->Value());
    WritePropInt(QStringLiteral("selectedTextColor"), static_cast<quint32>(FSelectedTextColor));
}

// Reads the values in the order the limits need: the radius before the height, whose setter then
// adjusts it.
void TBrimTabBar::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimMultiLinksTextComponent::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    SetHTabDirection(TEnumHelper<TVertDirection>::StrToEnum(ReadPropString(QStringLiteral("direction"))));
    SetTabPosition(TEnumHelper<THoriAlign>::StrToEnum(ReadPropString(QStringLiteral("tabPosition"))));
    // Stored without the setter and its check, so a value outside the list can remain here.
    // TabEnumOrFirst takes care of it wherever the style is used for measuring, painting or
    // writing.
    FTabStyle = TEnumHelper<THoriTabBarTabStyle>::StrToEnum(ReadPropString(QStringLiteral("tabStyle")));
    FRadius->SetValue(static_cast<float>(ReadPropInt(QStringLiteral("radius"))));
    FTabColor = ColorOfInt(ReadPropInt(QStringLiteral("tabColor")));
    FTabEdge->SetValue(static_cast<float>(ReadPropInt(QStringLiteral("tabEdge"))));
    FTabHeight->SetValue(ReadPropFloat(QStringLiteral("tabHeight")));
    FTabWidth->SetValue(ReadPropFloat(QStringLiteral("tabWidth")));
    FSelectedTextColor = ColorOfInt(ReadPropInt(QStringLiteral("selectedTextColor")));
    // The height read above is applied once more through its setter, which derives the radius
    // limit from it and cuts a larger radius. The separate range keeps the setter from copying
    // FTabHeight onto itself.
    TRange height;
    height.CopyFrom(FTabHeight.get());
    SetTabHeight(&height);
}

// ====================================================================== vertical tab bar

TBrimVerticalTabBar::TBrimVerticalTabBar(IBrimComGroup *AParentGroup, const QString &AComTypeID,
                                         IPageWorkerLayer *APageLayer, int AZOrder)
    : TBrimMultiLinksTextComponent(AParentGroup, AComTypeID, APageLayer, AZOrder),
      FTabHeight(std::make_unique<TRange>(25, 10, 100, 1)), FTabWidth(std::make_unique<TRange>(0, 0, 1000, 10)),
      FTabEdge(std::make_unique<TRange>(0, 0, 1000, 4)), FRadius(std::make_unique<TRange>(0, 0, 12, 1))
{
}

TBrimVerticalTabBar::~TBrimVerticalTabBar() = default;

void TBrimVerticalTabBar::InitializeCom()
{
    TBrimMultiLinksTextComponent::InitializeCom();
    SetMinSize(QSizeF(10, 10));
    SetIsAutoDrawSkin(false);
    FTabColor = 0xFFDDDDDD;
    TBrimMultiLinksTextComponent::SetColor(0xFFFFFFFF);
    SetSelectedColor(GetColor());
    SetIsSnapAlignInnerRect(true);
    SetSize(200, 240);
    FSelectedTextColor = TextColor();
    // Single shot with 10 milliseconds: each Resize starts the wait again, so a quick series of
    // size changes ends in one DoTimer call.
    FTimer.setSingleShot(true);
    FTimer.setInterval(10);
    QObject::connect(&FTimer, &QTimer::timeout, this, [this] { DoTimer(); });
}

void TBrimVerticalTabBar::InitFromModel()
{
    TBrimMultiLinksTextComponent::InitFromModel();
    InitDefaultText();
}

void TBrimVerticalTabBar::InitDefaultText()
{
    FText = MessageStrs[msgComDefaultTextVerticaltab];
}

// The converted titles have to be rebuilt with every text change. DrawCom only compares their
// number with that of the items, so a new text with the same number of tabs would go on showing
// the old titles.
void TBrimVerticalTabBar::DoSetText(const QString &AValue)
{
    if (AValue.isEmpty())
        InitDefaultText();
    UpdateItemLinks(1, true);
    SyncTabTexts();
    Repaint();
}

// Keeps one converted title per item, in the same order, so an index is valid in both lists.
// Measuring and painting use these titles and not the raw items.
void TBrimVerticalTabBar::SyncTabTexts()
{
    FTabTitles.clear();
    for (const QString &item : Items())
        FTabTitles.append(ConvertTabText(item));
}

void TBrimVerticalTabBar::Resize()
{
    TBrimMultiLinksTextComponent::Resize();
    FTimer.start();
}

// Runs shortly after the last size change and asks the editor to refresh its selection. It does so
// only when the first link already has an area; without links, page layer or editor there is
// nothing to refresh.
void TBrimVerticalTabBar::DoTimer()
{
    FTimer.stop();
    const TBrimLinks *links = LinkList();
    if (!links || links->Count() == 0 || links->Items[0]->Area.Coords.isEmpty())
        return;
    if (PageLayer())
        if (IWorkerEditor *editor = PageLayer()->GetWorkerEditor())
            editor->UpdateSelection(true);
}

void TBrimVerticalTabBar::SetVTabDirection(THoriDirection AValue)
{
    if ((AValue != HdLeft && AValue != HdRight) || AValue == FVTabDirection)
        return;
    FVTabDirection = AValue;
    Repaint();
}

// SmHori lays the tabs flat with level titles, SmVert stands them upright with turned titles. In
// the upright form height and width trade places: the tab height becomes the width of the strip
// and the tab width the length along it.
void TBrimVerticalTabBar::SetTabDirection(TDirection AValue)
{
    if (AValue != SmHori && AValue != SmVert)
        return;
    FTabDirection = AValue;
    Repaint();
}

// Works like the horizontal bar: the radius may be at most half the height, so 25 allows 12. A
// height that is not finite counts as 25.
void TBrimVerticalTabBar::SetTabHeight(TRange *AValue)
{
    if (!AValue)
        return;
    FTabHeight->CopyFrom(AValue);
    const float h = std::isfinite(FTabHeight->Value()) ? FTabHeight->Value() : 25.0f;
    FRadius->SetMax(std::trunc(std::max(0.0f, h) / 2));
    if (FRadius->Value() > FRadius->Max())
        FRadius->SetValue(FRadius->Max());
    Repaint();
    TabNotify(this, QStringLiteral("Radius"));
}

void TBrimVerticalTabBar::SetTabWidth(TRange *AValue)
{
    bool changed = false;
    TabRangeValue(FTabWidth.get(), AValue, changed);
    if (changed)
        Repaint();
}

void TBrimVerticalTabBar::SetTabEdge(TRange *AValue)
{
    bool changed = false;
    TabRangeValue(FTabEdge.get(), AValue, changed);
    if (changed)
        Repaint();
}

void TBrimVerticalTabBar::SetRadius(TRange *AValue)
{
    bool changed = false;
    TabRangeValue(FRadius.get(), AValue, changed);
    if (changed)
        Repaint();
}

void TBrimVerticalTabBar::SetTabColor(TAlphaColor AValue)
{
    if (FTabColor == AValue)
        return;
    FTabColor = AValue;
    Repaint();
}

void TBrimVerticalTabBar::SetSelectedTextColor(TAlphaColor AValue)
{
    if (FSelectedTextColor == AValue)
        return;
    FSelectedTextColor = AValue;
    Repaint();
}

void TBrimVerticalTabBar::SetColor(TAlphaColor AValue)
{
    SetSelectedColor(AValue);
    TBrimMultiLinksTextComponent::SetColor(AValue);
}

// Gives the body without the tab strip, 2 pixels in from its sides. It relies on FItemWidth from
// the last MeasureStrip call. With a strip of 60 in a size of 200 by 240, tabs on the left leave
// 62 to 198 across and tabs on the right 2 to 138.
void TBrimVerticalTabBar::GetContentRect(QRectF &ARect) const
{
    if (TabEnumOrFirst(FVTabDirection, 2) == HdLeft)
        ARect = QRectF(QPointF(FItemWidth + 2, 2), QPointF(Width() - 2, Height() - 2));
    else
        ARect = QRectF(QPointF(2, 2), QPointF(Width() - FItemWidth - 2, Height() - 2));
}

void TBrimVerticalTabBar::GetSnapAlignInnerRect(QRectF &ARect) const
{
    GetContentRect(ARect);
    if (ShowVerticalScrollBar())
        ARect.setRight(ARect.right() - 14);
}

// Sets FItemWidth, the width of the whole strip. Upright tabs use the tab height. Flat tabs use
// the fixed width or, when that is 0, the widest title plus 16, so 43.6 gives 44 + 16 = 60. With
// no titles 16 remains.
void TBrimVerticalTabBar::MeasureStrip()
{
    if (FTabDirection == SmVert) {
        FItemWidth = static_cast<float>(TabExtent(FTabHeight.get(), 0, 100000));
        return;
    }
    const qreal fixed = TabExtent(FTabWidth.get(), 0, 100000);
    if (fixed != 0) {
        FItemWidth = static_cast<float>(fixed);
        return;
    }
    qreal widest = 0;
    for (const QString &t : FTabTitles)
        if (!t.isEmpty())
            widest = std::max(widest, MeasureText(t).width());
    FItemWidth = static_cast<float>(std::round(widest) + 16);
}

void TBrimVerticalTabBar::DrawCom(TCanvas &Canvas)
{
    ApplyCanvasFontTo(Canvas.Painter());
    const float opacity = AbsoluteOpacity();
    if (FTabTitles.size() != Items().size())
        SyncTabTexts();
    // Must come before any geometry, as body, tabs and content rectangle all depend on FItemWidth.
    // It needs the titles brought up to date just above.
    MeasureStrip();
    const bool left = TabEnumOrFirst(FVTabDirection, 2) == HdLeft;
    const bool vert = FTabDirection == SmVert;
    TStrokeBrush stroke(TBrushKind::Solid, BorderColor());
    stroke.Thickness = 1;
    const TBrush fill(TBrushKind::Solid, GetColor());

    // The body beside the strip.
    QRectF body = left ? QRectF(QPointF(FItemWidth, 0), QPointF(Width(), Height()))
                       : QRectF(QPointF(0, 0), QPointF(Width() - FItemWidth, Height()));
    // A strip as wide as the component leaves no body, so background, line and scroll bar are
    // skipped while the tabs are still drawn.
    if (body.width() > 0) {
        body.adjust(0.5, 0.5, -0.5, -0.5);
        if (BorderVisible()) {
            Canvas.DrawRect(body, 0, 0, AllCorners, opacity, stroke);
            // A second half pixel moves the fill inside the border line just drawn, which it would
            // otherwise half cover.
            body.adjust(0.5, 0.5, -0.5, -0.5);
        } else {
            // Without a border only the side facing the strip gets a line. The fill then begins
            // beside that line and is stretched back to the full height.
            if (left) {
                Canvas.DrawLine(body.topLeft(), body.bottomLeft(), opacity, stroke);
                body.adjust(0.5, -0.5, 0, 0.5);
            } else {
                Canvas.DrawLine(body.topRight(), body.bottomRight(), opacity, stroke);
                body.adjust(0, -0.5, -0.5, 0.5);
            }
        }
        Canvas.FillRect(body, 0, 0, AllCorners, opacity, fill);
        if (ShowVerticalScrollBar())
            SetVerticalScrollBarRect(QRectF(body.right() - 15, body.top(), 15, body.height()));
    }

    const int n = static_cast<int>(FTabTitles.size());
    FTabRects.assign(n, QRectF());
    const qreal x = left ? 0 : Width() - FItemWidth;
    qreal y = TabExtent(FTabEdge.get(), 0, 100000);
    const qreal tabH = TabExtent(FTabHeight.get(), 0, 100000);
    const qreal fixed = TabExtent(FTabWidth.get(), 0, 100000);
    const qreal radius = TabExtent(FRadius.get(), 0, 1000);
    const QFont font = CanvasFont();
    // Only the corners away from the body are rounded; the others meet it and stay square.
    const TCorners corners = left ? TCorners(TCorner::TopLeft) | TCorner::BottomLeft
                                  : TCorners(TCorner::TopRight) | TCorner::BottomRight;
    for (int i = 0; i < n; ++i) {
        const QString &title = FTabTitles.at(i);
        qreal h = tabH;
        // The length of an upright tab along the strip: the fixed width, or the title's width plus
        // 16 when that is 0.
        if (vert)
            h = fixed != 0 ? fixed : std::round(title.isEmpty() ? 0 : MeasureText(title).width()) + 16;
        const QRectF tab(x, y, FItemWidth, h);
        // As in the horizontal bar, a tab that does not fit completely is not drawn and leaves its
        // entry in FTabRects empty.
        const bool drawn = LocalRect().contains(tab) && tab.width() > 0;
        if (drawn) {
            const bool selected = i == SelectedIndex();
            // The fill is rounded one pixel more than the outline, which runs half a pixel further
            // in, so that the colour does not show outside the curve.
            Canvas.FillRect(tab, static_cast<float>(radius + 1), static_cast<float>(radius + 1), corners, opacity,
                            TBrush(TBrushKind::Solid, selected ? SelectedColor() : FTabColor));
            // A bar 3 pixels wide over the border between tab and body hides the body's line there
            // and joins the two. It stays one pixel away from both ends so as not to cover the
            // neighbours.
            if (selected) {
                const qreal ex = left ? tab.right() : tab.left();
                Canvas.FillRect(QRectF(ex - 1.5, tab.top() + 1, 3, tab.height() - 2), 0, 0, AllCorners, opacity,
                                TBrush(TBrushKind::Solid, SelectedColor()));
            }
            // The title, turned for upright tabs: read bottom to top on the
            // left, top to bottom on the right.
            Canvas.SaveState();
            QPainter *p = Canvas.Painter();
            QRectF textRect = tab;
            // After moving to the corner and turning, the x axis runs along the tab and y across
            // it, so the text rectangle starts at 0, 0 with the two sides swapped. A tab 25 wide
            // and 66 high gives a text area of 66 by 25.
            if (vert) {
                if (left) {
                    p->translate(tab.left(), tab.bottom());
                    p->rotate(-90);
                } else {
                    p->translate(tab.right(), tab.top());
                    p->rotate(90);
                }
                textRect = QRectF(0, 0, tab.height(), tab.width());
            }
            DrawItemText(Canvas, textRect, title, font, selected ? FSelectedTextColor : TextColor(),
                         TTextAlign::Center, TTextAlign::Center, opacity);
            // The turned coordinates have to be undone before the outline, whose points are in
            // component coordinates.
            Canvas.RestoreState();
            // The outline on the three outer sides.
            const QRectF o = tab.adjusted(0.5, 0.5, -0.5, -0.5);
            QPainterPath path;
            // At most half of the shorter side, so that the two curves cannot run into each other.
            const qreal r = std::min(radius, std::min(o.width(), o.height()) / 2);
            if (left) {
                path.moveTo(o.right(), o.top());
                path.lineTo(o.left() + r, o.top());
                path.quadTo(o.topLeft(), QPointF(o.left(), o.top() + r));
                path.lineTo(o.left(), o.bottom() - r);
                path.quadTo(o.bottomLeft(), QPointF(o.left() + r, o.bottom()));
                path.lineTo(o.right(), o.bottom());
            } else {
                path.moveTo(o.left(), o.top());
                path.lineTo(o.right() - r, o.top());
                path.quadTo(o.topRight(), QPointF(o.right(), o.top() + r));
                path.lineTo(o.right(), o.bottom() - r);
                path.quadTo(o.bottomRight(), QPointF(o.right() - r, o.bottom()));
                path.lineTo(o.left(), o.bottom());
            }
            Canvas.DrawPath(path, opacity, stroke);
            FTabRects[i] = tab;
        }
        // Also called for tabs that were left out, with an empty area, so that no place outside
        // the visible tabs stays linked.
        if (webcoms::SetItemArea(this, i, drawn ? tab : QRectF()))
            DrawLinkFlag(Canvas, i);
        // One pixel back, so that the outlines of neighbouring tabs fall on the same line.
        y = tab.bottom() - 1;
        if (y > Height() + 1)
            y = Height() + 1; // the rest cannot fit; keeps the loop cheap
    }
}

void TBrimVerticalTabBar::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimMultiLinksTextComponent::PropertyToXML(AComNode);
    WritePropString(QStringLiteral("direction"), TEnumHelper<THoriDirection>::EnumToStr(TabEnumOrFirst(FVTabDirection, 2)));
    WritePropFloat(QStringLiteral("tabHeight"), FTabHeight->Value());
    WritePropString(QStringLiteral("tabDirection"),
                    FTabDirection == SmVert ? QStringLiteral("SmVert") : QStringLiteral("SmHori"));
    WritePropInt(QStringLiteral("tabEdge"), RoundHalfEven(TabExtent(FTabEdge.get(), 0, 1e6)));
    WritePropInt(QStringLiteral("radius"), RoundHalfEven(TabExtent(FRadius.get(), 0, 1e6)));
    WritePropInt(QStringLiteral("tabColor"), static_cast<quint32>(FTabColor));
    WritePropFloat(QStringLiteral("tabWidth"), FTabWidth->Value());
    WritePropInt(QStringLiteral("selectedTextColor"), static_cast<quint32>(FSelectedTextColor));
}

void TBrimVerticalTabBar::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimMultiLinksTextComponent::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    SetVTabDirection(TEnumHelper<THoriDirection>::StrToEnum(ReadPropString(QStringLiteral("direction"))));
    FTabHeight->SetValue(ReadPropFloat(QStringLiteral("tabHeight")));
    // Letter case is ignored, and any text other than SmVert, an empty one included, means flat
    // tabs.
    FTabDirection = ReadPropString(QStringLiteral("tabDirection")).compare(QLatin1String("SmVert"), Qt::CaseInsensitive) == 0
                        ? SmVert
                        : SmHori;
    FTabEdge->SetValue(static_cast<float>(ReadPropInt(QStringLiteral("tabEdge"))));
    FRadius->SetValue(static_cast<float>(ReadPropInt(QStringLiteral("radius"))));
    FTabColor = ColorOfInt(ReadPropInt(QStringLiteral("tabColor")));
    FTabWidth->SetValue(ReadPropFloat(QStringLiteral("tabWidth")));
    FSelectedTextColor = ColorOfInt(ReadPropInt(QStringLiteral("selectedTextColor")));
    // Applied through the setter after the radius is read, so that the radius limit fits the
    // loaded height.
    TRange height;
    height.CopyFrom(FTabHeight.get());
    SetTabHeight(&height);
}

// ====================================================================== accordion

namespace {

// A leading minus marks an entry that belongs to the header above it; every other item is a
// header. The minus is removed only when the entry is painted.
bool AccordionIsSub(const QString &AItem)
{
    return AItem.startsWith(QLatin1Char('-'));
}

} // namespace

void TBrimAccordion::InitializeCom()
{
    TBrimMultiLinksTextComponent::InitializeCom();
    SetBorderColor(0xFF666666);
    FSeparatorColor = 0xFF666666;
    FShowSeparator = true;
    SetSize(150, 245);
    // -1 means that no row is held down.
    FDownIndex = -1;
}

void TBrimAccordion::InitFromModel()
{
    TBrimMultiLinksTextComponent::InitFromModel();
    // A row height of 0 or less from the model falls back to 29, so new accordions start with
    // usable rows.
    const int h = webcoms::ModelNumber(this, "itemHeight", 29);
    FItemHeight = h > 0 ? static_cast<float>(h) : 29.0f;
    // The size reached here is the smallest one auto size may choose later, see
    // DoBeforeMeasureSize.
    FDefaultWidth = Width();
    FDefaultHeight = Height();
    InitDefaultText();
}

void TBrimAccordion::InitDefaultText()
{
    FText = MessageStrs[msgComDefaultTextAccordion];
}

// A text of blanks alone counts as empty here. The new items may change width and row count, so
// the size is measured again.
void TBrimAccordion::DoSetText(const QString &AValue)
{
    if (IsBlankText(AValue)) {
        InitDefaultText();
    }
    UpdateItemLinks(0, true);
    SetNeedMeasureSize(true);
}

void TBrimAccordion::DoSetBorderVisible(bool AValue)
{
    TBrimMultiLinksTextComponent::DoSetBorderVisible(AValue);
    SetIsAutoDrawSkin(BorderVisible());
}

void TBrimAccordion::DoSetIsPreview(bool AValue)
{
    TBrimMultiLinksTextComponent::DoSetIsPreview(AValue);
    // A press remembered from before the switch must not swallow the first click after it.
    FDownPosHasTrigger = false;
}

void TBrimAccordion::DoSetIsAutoSize(bool AValue)
{
    TBrimMultiLinksTextComponent::DoSetIsAutoSize(AValue);
    SetNeedMeasureSize(true);
}

void TBrimAccordion::DoSetSelectedIndex()
{
    // The open section decides how many rows auto size must hold.
    if (IsAutoSize())
        SetNeedMeasureSize(true);
    Repaint();
}

void TBrimAccordion::SetSeparatorColor(TAlphaColor AValue)
{
    FSeparatorColor = AValue;
    Repaint();
}

void TBrimAccordion::SetShowSeparator(bool AValue)
{
    FShowSeparator = AValue;
    Repaint();
}

// The result is at least 1, so DrawCom can divide by it. FItemHeight itself is left as read and is
// written back that way.
float TBrimAccordion::RowHeight() const
{
    // A file may hold any row height; painting keeps it within a sane range.
    return std::isfinite(FItemHeight) ? std::clamp(FItemHeight, 1.0f, webcoms::MaxItemExtent) : 29.0f;
}

// Finds the open section, the one holding the selected item, and counts the rows to show. Headers
// count from 1, and 0 means none is open. For A, -a1, -a2, B, -b1 with index 2 selected,
// SelectedHeader is 1 and VisibleRows 4: two headers and two entries.
TBrimAccordion::TSectionInfo TBrimAccordion::GetSectionInfo() const
{
    TSectionInfo info;
    info.SelectedIndex = SelectedIndex();
    int header = 0;
    int sectionOfSelected = 0;
    for (int i = 0; i < Items().size(); ++i) {
        if (!AccordionIsSub(Items().at(i))) {
            ++header;
            ++info.HeaderCount;
        }
        // Remembers the header count at the selected item, so selecting a header opens its own
        // section. An entry before the first header gives 0 and opens nothing.
        if (i == info.SelectedIndex)
            sectionOfSelected = header;
    }
    info.SelectedHeader = sectionOfSelected;
    info.VisibleRows = info.HeaderCount;
    // A second pass is needed because the open section is known only after the first has ended.
    header = 0;
    for (const QString &item : Items()) {
        if (!AccordionIsSub(item))
            ++header;
        else if (header == sectionOfSelected && sectionOfSelected > 0)
            ++info.VisibleRows;
    }
    return info;
}

// Prepares what DrawCom needs from text measuring and, with auto size, sets the size. The
// indentation is measured in either case, since entries are always indented by it.
void TBrimAccordion::DoBeforeMeasureSize()
{
    TBrimMultiLinksTextComponent::DoBeforeMeasureSize();
    FIndentation = static_cast<float>(std::ceil(MeasureText(QStringLiteral("DD")).width()));
    if (IsAutoSize()) {
        qreal w = 0;
        for (const QString &item : Items())
            if (!item.isEmpty())
                w = std::max(w, std::ceil(MeasureText(item).width()));
        // Two spare rows are added, and the result never falls below the default size. Four
        // visible rows of 29 need 174, so a default height of 245 stays; eight rows need 290 and
        // enlarge it.
        const TSectionInfo info = GetSectionInfo();
        SetSize(static_cast<float>(std::max<qreal>(FDefaultWidth, w)),
                std::max(FDefaultHeight, (info.VisibleRows + 2) * RowHeight()));
        // With auto size on, no direction is left for resizing by hand. Otherwise both are given
        // back, unless the size is locked.
        SetSizeModes(TDirections());
    } else if (!SizeLocked()) {
        SetSizeModes(TDirections{SmHori, SmVert});
    }
    Repaint();
}

// Stacks the headers up to the open one from the top, its entries below, and moves the later
// headers to the bottom. Each painted row leaves its rectangle in FRowRects for FindItemAt; rows
// that are closed or do not fit get an empty or shortened one.
void TBrimAccordion::DrawCom(TCanvas &Canvas)
{
    ApplyCanvasFontTo(Canvas.Painter());
    const float opacity = AbsoluteOpacity();
    const QRectF local = LocalRect();
    Canvas.FillRect(local, 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, GetColor()));
    if (BorderVisible())
        Canvas.DrawRect(local.adjusted(0.5, 0.5, -0.5, -0.5), 0, 0, AllCorners, opacity,
                        TStrokeBrush(TBrushKind::Solid, BorderColor()));
    // One pixel on each side belongs to the border.
    const QRectF work = local.adjusted(1, 1, -1, -1);
    const qreal rowH = RowHeight();
    const qreal bar = ShowVerticalScrollBar() ? 14 : 0;
    const TSectionInfo info = GetSectionInfo();
    const QFont font = CanvasFont();
    const TTextAlign align = webcoms::HAlignOf(GetTextHAlign());
    TStrokeBrush sep(TBrushKind::Solid, FSeparatorColor);
    const int n = static_cast<int>(Items().size());
    FRowRects.assign(n, QRectF());
    qreal y = work.top();
    int h = 0;
    qreal selectedHeaderBottom = -1;
    qreal nextHeaderTop = -1;
    // Items past the row limit are not painted and keep the empty rectangles assigned above, so a
    // press cannot hit them.
    for (int i = 0; i < n && i < webcoms::MaxPaintRows; ++i) {
        const QString &item = Items().at(i);
        QRectF rect;
        if (!AccordionIsSub(item)) {
            ++h;
            // The first header after the open section takes up the free space, which pushes it and
            // its followers to the bottom.
            if (h - 1 == info.SelectedHeader && info.SelectedHeader > 0) {
                // With a height of 245 the working height is 243. Three headers and one entry, the
                // first section open, take 4 * 29 = 116 and leave 127. The second header finds y
                // at 59, and 127 - 29 moves it to 157. Drawn one row lower it covers 186 to 215,
                // and the third ends at 244, exactly the working bottom.
                const qreal rest = work.height() - info.VisibleRows * rowH;
                if (rest > 0)
                    y += rest - rowH;
                else
                    y += work.height() - std::round(work.height() / rowH) * rowH;
            }
            // Rows are counted from the working top, so a row fits while it
            // ends within the working height.
            if (y + rowH > work.height()) {
                // A header that no longer fits is not painted. It only keeps the rest of the
                // height as its rectangle, never less than 0.
                rect = QRectF(work.left(), y, work.width(), std::max<qreal>(0, work.bottom() - y));
            } else {
                qreal sepY;
                // True for headers below the open section. They are drawn one row under y, which
                // makes up for the row taken off when the free space was added, and their
                // separator goes above them instead of below.
                const bool after = info.SelectedHeader > 0 && h > info.SelectedHeader;
                if (!after || info.SelectedHeader == 0) {
                    rect = QRectF(work.left(), y, work.width(), rowH);
                    sepY = info.SelectedHeader == 0 ? rect.top() : rect.bottom();
                } else {
                    rect = QRectF(work.left(), y + rowH, work.width(), rowH);
                    sepY = rect.top();
                }
                QRectF drawRect = rect;
                // Without a border the row is drawn one pixel narrower on each side.
                if (!BorderVisible())
                    drawRect.adjust(1, 0, -1, 0);
                // The header of the open section is coloured even when one of its entries is the
                // selected item. Its bottom and the top of the next header are kept for placing
                // the scroll bar.
                if (h == info.SelectedHeader) {
                    Canvas.FillRect(drawRect, 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, SelectedColor()));
                    selectedHeaderBottom = rect.bottom();
                } else if (h == info.SelectedHeader + 1 && info.SelectedHeader > 0) {
                    nextHeaderTop = rect.top();
                }
                if (FShowSeparator)
                    Canvas.DrawLine(QPointF(work.left(), std::round(sepY) + 0.5), QPointF(work.right(), std::round(sepY) + 0.5),
                                    opacity, sep);
                DrawItemText(Canvas, drawRect.adjusted(5, 0, -5, 0), item, font, TextColor(), align,
                             TTextAlign::Center, opacity);
                rect = drawRect;
            }
            y += rowH;
        } else if (h == info.SelectedHeader && h > 0) {
            // An entry that does not fit is skipped but still moves y, as VisibleRows counted it
            // when the free space was worked out.
            if (y + rowH <= work.height()) {
                // One pixel stays free above and below, and the width leaves room for the scroll
                // bar.
                rect = QRectF(work.left(), y + 1, work.width() - bar, rowH - 2);
                if (i == SelectedIndex())
                    Canvas.FillRect(rect, 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, SelectedColor()));
                DrawItemText(Canvas, QRectF(QPointF(work.left() + FIndentation, rect.top()),
                                            QPointF(work.width() - bar, rect.bottom())),
                             item.mid(1), font, TextColor(), align, TTextAlign::Center, opacity);
            }
            y += rowH;
        }
        // Cuts rows at the working bottom and empties those starting below it, so that neither
        // links nor presses reach outside the visible area.
        if (rect.top() >= work.bottom())
            rect = QRectF();
        else if (!rect.isEmpty())
            rect.setBottom(std::min(rect.bottom(), work.bottom()));
        FRowRects[i] = rect;
        // Runs for entries of closed sections as well. Their rectangle is empty, which takes away
        // the area they had while open.
        if (webcoms::SetItemArea(this, i, rect))
            DrawLinkFlag(Canvas, i);
    }
    // The scroll bar belongs to the open section: it runs from its header to the next one, or to
    // the bottom when it is the last. It is left out when the open header was not drawn.
    if (ShowVerticalScrollBar() && selectedHeaderBottom >= 0)
        SetVerticalScrollBarRect(QRectF(QPointF(work.right() - 14, selectedHeaderBottom - 1),
                                        QPointF(work.right(), nextHeaderTop >= 0 ? nextHeaderTop : work.bottom())));
}

// Searches the rectangles of the last painting, so the answer matches what is on screen. Gives -1
// when no row contains the point.
int TBrimAccordion::FindItemAt(const QPointF &APoint) const
{
    for (int i = 0; i < static_cast<int>(FRowRects.size()); ++i)
        if (!FRowRects[i].isEmpty() && FRowRects[i].contains(APoint))
            return i;
    return -1;
}

// In preview it remembers the pressed row for MouseUp and whether a header with a valid link was
// hit, for DoPreviewItemClick. Both are set before the base class gets the event, as its handling
// may depend on them.
void TBrimAccordion::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    if (IsPreview() && IsShowInParent()) {
        FDownPosHasTrigger = false;
        const QPointF pt(X, Y);
        FDownIndex = FindItemAt(pt);
        const int linkIndex = GetLinkIndexAt(pt);
        TBrimLinks *links = LinkList();
        // Links and items are separate lists, so the index is checked against both before use.
        // Only headers set the flag; a press on an entry leaves it false.
        if (linkIndex >= 0 && links && linkIndex < links->Count() && linkIndex < Items().size()) {
            if (!AccordionIsSub(Items().at(linkIndex)))
                FDownPosHasTrigger = links->Items[linkIndex]->IsValidLink();
        } else if (TInteractiveEntries *entries = EntryList()) {
            // Reached only when the press hit no usable item link. The first entry containing the
            // point ends the search, even if it has no click event.
            for (int i = 0; i < entries->Count(); ++i) {
                TInteractiveEntry *entry = entries->Items[i];
                if (entry->ContainsPoint(pt)) {
                    if (entry->Data.GetEvent(QStringLiteral("atClick")))
                        StartInteraction(QStringLiteral("atClick"), entry, this);
                    break;
                }
            }
        }
    }
    TBrimMultiLinksTextComponent::MouseDown(Button, Shift, X, Y);
}

// In preview a release counts only on the row that was pressed, so dragging to another row cancels
// the click. A press that hit no row is passed on, as is every release outside preview.
void TBrimAccordion::MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    const int down = FDownIndex;
    // Cleared before anything else so that the next release cannot be compared with an old press.
    FDownIndex = -1;
    if (!IsPreview() || down < 0 || FindItemAt(QPointF(X, Y)) == down)
        TBrimMultiLinksTextComponent::MouseUp(Button, Shift, X, Y);
}

// When the pressed header has a valid link, the base class's item click is left out. Without such
// a link the click goes through as usual.
void TBrimAccordion::DoPreviewItemClick(int AIndex)
{
    if (FDownPosHasTrigger && IsPreview() && IsShowInParent())
        return;
    TBrimMultiLinksTextComponent::DoPreviewItemClick(AIndex);
}

void TBrimAccordion::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimMultiLinksTextComponent::PropertyToXML(AComNode);
    WritePropFloat(QStringLiteral("itemHeight"), FItemHeight);
    WritePropInt(QStringLiteral("separatorColor"), static_cast<quint32>(FSeparatorColor));
    WritePropBool(QStringLiteral("showSeparator"), FShowSeparator);
}

void TBrimAccordion::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimMultiLinksTextComponent::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    // Stored as read, even if it is 0 or not a number, because RowHeight limits it on every use.
    FItemHeight = ReadPropFloat(QStringLiteral("itemHeight"));
    FSeparatorColor = ColorOfInt(ReadPropInt(QStringLiteral("separatorColor")));
    FShowSeparator = ReadPropBool(QStringLiteral("showSeparator"));
    // Measured again with the row height just read.
    if (IsAutoSize())
        SetNeedMeasureSize(true);
}
