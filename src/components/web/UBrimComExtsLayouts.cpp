// Window, browser window, group box, splitters, scroll bars and rules.
#include "components/web/UBrimComExtsLayouts.h"

#include "components/basic/UBrimComExts.h"
#include "components/core/UBrimComModels.h"
#include "components/web/UBrimComExtsExtend.h"
#include "components/web/UBrimWebHelpers.h"
#include "libs/vxlib/UGraphicsUtils.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "pcommon/language/UMessageID.h"
#include "resources/UURLHelper.h"
#include "talvik/TalvikSystemUtils.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// A height or thickness read from a file or an editor, as painting may use
// it: 0 when not a number, never negative, never beyond AMax.
float LayoutExtent(float AValue, float AMax)
{
    // The finite test comes first because a NaN compares false with both bounds and std::clamp
    // would hand it on. An infinite value also gives 0, not AMax.
    return std::isfinite(AValue) ? std::clamp(AValue, 0.0f, AMax) : 0.0f;
}

// Maps the stored dash style to the one the canvas takes. SdSolid has no case of its own: it
// reaches the default, as does any value outside the listed ones, so an unexpected style still
// draws a line.
TStrokeDash LayoutDash(TBrimStrokeDash ADash)
{
    switch (ADash) {
    case SdDash:
        return TStrokeDash::Dash;
    case SdDot:
        return TStrokeDash::Dot;
    case SdDashDot:
        return TStrokeDash::DashDot;
    case SdDashDotDot:
        return TStrokeDash::DashDotDot;
    default:
        return TStrokeDash::Solid;
    }
}

// A picture of the catalogue, or one drawn by code at the size it would have.
QImage LayoutPicture(TBrimComponent *ACom, int AIndex, const QString &AFallback, const QSize &ASize)
{
    // ASize matters only for the fallback. A catalogue picture keeps its own size, so callers must
    // lay out by the size of the returned image and not by ASize.
    QImage bmp = webcoms::ModelAsset(ACom, AIndex);
    return bmp.isNull() ? webcoms::DrawnPicture(AFallback, ASize) : bmp;
}

} // namespace

QRectF ParseModelRectText(const QString &AText)
{
    // Static, so the pattern is compiled once. It takes four whole numbers, each with an optional
    // minus sign, with spaces allowed around them; a decimal such as 1.5 makes the whole text
    // fail.
    static const QRegularExpression form(
        QStringLiteral(R"(^\s*\(\s*(-?\d+)\s*,\s*(-?\d+)\s*,\s*(-?\d+)\s*,\s*(-?\d+)\s*\)\s*$)"));
    const QRegularExpressionMatch m = form.match(AText);
    if (!m.hasMatch())
        return QRectF();
    // The last two numbers are a corner, not a size: "(10,20,30,50)" gives width 20 and height 30.
    // Callers that use them as distances from the far edges may get a right less than the left
    // here, so the result must not be normalized.
    return QRectF(QPointF(m.captured(1).toInt(), m.captured(2).toInt()),
                  QPointF(m.captured(3).toInt(), m.captured(4).toInt()));
}

// ====================================================================== title window

TBrimTitleWindow::TBrimTitleWindow(IBrimComGroup *AParentGroup, const QString &AComTypeID,
                                   IPageWorkerLayer *APageLayer, int AZOrder)
    : TBrimTextComponent(AParentGroup, AComTypeID, APageLayer, AZOrder),
      FTopHeight(std::make_unique<TRange>(30, 20, 60, 1)), FBottomHeight(std::make_unique<TRange>(24, 0, 40, 1))
{
}

TBrimTitleWindow::~TBrimTitleWindow() = default;

// The caption is set after the base step, so the text of the message table is what FText holds at
// the end.
void TBrimTitleWindow::InitFromModel()
{
    TBrimTextComponent::InitFromModel();
    InitDefaultText();
}

void TBrimTitleWindow::InitializeCom()
{
    TBrimTextComponent::InitializeCom();
    SetIsAutoDrawSkin(true);
    FShowDrag = false;
    FOffset = 0.5f;
    // The index is the picture's place among the component's catalogue assets: 0 minimize, 1
    // maximize, 2 close, 3 drag grip. The sizes apply only to pictures drawn by code; DrawCom
    // places each button by the real size of its image.
    FMinBmp = LayoutPicture(this, 0, QStringLiteral("window_min"), QSize(10, 10));
    FMaxBmp = LayoutPicture(this, 1, QStringLiteral("window_max"), QSize(12, 12));
    FCloseBmp = LayoutPicture(this, 2, QStringLiteral("window_close"), QSize(10, 10));
    FDragBmp = LayoutPicture(this, 3, QStringLiteral("window_drag"), QSize(12, 12));
    SetIsSnapAlignInnerRect(true);
    SetSize(450, 400);
}

void TBrimTitleWindow::InitDefaultText()
{
    FText = MessageStrs[msgComDefaultTextTitleWindow];
}

void TBrimTitleWindow::SetShowMin(bool AValue)
{
    FShowMin = AValue;
    Repaint();
}

void TBrimTitleWindow::SetShowMax(bool AValue)
{
    FShowMax = AValue;
    Repaint();
}

void TBrimTitleWindow::SetShowClose(bool AValue)
{
    FShowClose = AValue;
    Repaint();
}

void TBrimTitleWindow::SetShowDrag(bool AValue)
{
    FShowDrag = AValue;
    Repaint();
}

// Copies from the caller's range into the one the window owns, so the pointer handed out by
// TopHeight() stays valid and the caller keeps its own object. Null is ignored without a repaint.
void TBrimTitleWindow::SetTopHeight(TRange *AValue)
{
    if (!AValue)
        return;
    FTopHeight->CopyFrom(AValue);
    Repaint();
}

void TBrimTitleWindow::SetBottomHeight(TRange *AValue)
{
    if (!AValue)
        return;
    FBottomHeight->CopyFrom(AValue);
    Repaint();
}

// Layout and painting go through this limited value, while PropertyToXML writes what FTopHeight
// itself holds. An odd value in a document is therefore tamed for drawing without being replaced
// by the limited one.
float TBrimTitleWindow::PaintTopHeight() const
{
    return LayoutExtent(FTopHeight->Value(), 100000);
}

float TBrimTitleWindow::PaintBottomHeight() const
{
    return LayoutExtent(FBottomHeight->Value(), 100000);
}

// Leaves the area between the two bars. QRectF::setTop keeps the bottom edge, so the second step
// still counts from the window's lower edge. The bottom is held at or below the top: at height 40
// with bars of 30 and 24, 40 - 24 = 16 is raised to 30, which gives an empty area and not an
// inverted one.
void TBrimTitleWindow::GetSnapAlignInnerRect(QRectF &ARect) const
{
    ARect = LocalRect();
    ARect.setTop(ARect.top() + PaintTopHeight());
    ARect.setBottom(std::max(ARect.top(), ARect.bottom() - PaintBottomHeight()));
}

// Paints from back to front: body, border, top bar, bottom bar, buttons, title, drag grip. The
// buttons come before the title because they decide how much width it gets. The button and title
// rectangles are stored on the way, so their getters describe the last paint and not a later
// change of size or flags.
void TBrimTitleWindow::DrawCom(TCanvas &Canvas)
{
    const float opacity = AbsoluteOpacity();
    const QRectF local = LocalRect();
    Canvas.FillRect(local, 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, GetColor()));
    QRectF inner = local;
    if (BorderVisible()) {
        TStrokeBrush outline(TBrushKind::Solid, BorderColor());
        outline.Thickness = 2;
        // Two insets of 1, half the outline's thickness each. At 450 by 400 the outline runs from
        // 1 to 449 across, and the second inset leaves 2 to 448 for the bars, so they do not paint
        // over the border.
        inner.adjust(1, 1, -1, -1);
        Canvas.DrawRect(inner, 0, 0, AllCorners, opacity, outline);
        inner.adjust(1, 1, -1, -1);
    }
    // Built outside the border test: the lines that part the bars from the body take the border
    // colour even when the border itself is hidden.
    const TStrokeBrush line(TBrushKind::Solid, BorderColor());
    // Cut to a whole number so that the separator half a pixel above the bar's lower edge falls on
    // a pixel centre. With a border and a height of 30.7 the bar runs from 2 to 32 and the line
    // lies at 31.5.
    const qreal topH = std::trunc(PaintTopHeight());
    QRectF bar(inner.left(), inner.top(), inner.width(), topH);
    // A window lower than its top bar cuts the bar off at its own lower edge.
    if (bar.bottom() > Height())
        bar.setBottom(Height());
    if (bar.width() > 0 && bar.height() > 0) {
        Canvas.FillRect(bar, 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, 0xFFDDDDDD));
        Canvas.DrawLine(QPointF(inner.left(), bar.bottom() - 0.5), QPointF(inner.right(), bar.bottom() - 0.5), opacity,
                        line);
    }
    // Reset before the test, so the flag speaks for this paint alone and not for an earlier one.
    FBottomBarDrawn = false;
    if (PaintBottomHeight() > 0 && inner.width() > 0) {
        // Measured up from the inner lower edge: at height 400 with a border and a bar of 24, the
        // top is 398 - 24 = 374 and the separator lies at 374.5, again on a pixel centre.
        const qreal top = std::trunc(inner.bottom() - PaintBottomHeight());
        const QRectF bottom(inner.left(), top, inner.width(), std::trunc(PaintBottomHeight()));
        Canvas.FillRect(bottom, 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, 0xFFDDDDDD));
        Canvas.DrawLine(QPointF(inner.left(), top + 0.5), QPointF(inner.right(), top + 0.5), opacity, line);
        FBottomBarDrawn = true;
    }

    // Right edge of the space still free in the top bar. Each button that is placed moves it left
    // by the button's width and a gap of 6; what remains at the end is the title's.
    qreal cursor = inner.right();
    const auto place = [&](bool AShow, const QImage &ABmp, QRectF &ARect) {
        // Cleared before the early return, so a button that is hidden or has no picture leaves an
        // empty rectangle, not its place from an earlier paint. It takes no room either, and the
        // next button moves up to the right.
        ARect = QRectF();
        if (!AShow || ABmp.isNull())
            return;
        // With the cursor at 448 and a picture 10 wide, the button lies from 432 to 442 and the
        // cursor becomes 432. In a top bar of 30 a picture 10 high starts at y = 10, counted from
        // the window's upper edge and not from inside the border.
        ARect = QRectF(cursor - 6 - ABmp.width(), (PaintTopHeight() - ABmp.height()) / 2, ABmp.width(), ABmp.height());
        Canvas.DrawBitmap(ABmp, QRectF(ABmp.rect()), ARect, opacity);
        cursor -= ABmp.width() + 6;
    };
    // The order of the calls is the order on screen from right to left, with the close button
    // outermost. With all three shown at widths 10, 12 and 10, the cursor goes from 448 to 432,
    // 414 and 398, and the title runs from 4 to 398.
    place(FShowClose, FCloseBmp, FCloseRect);
    place(FShowMax, FMaxBmp, FMaxRect);
    place(FShowMin, FMinBmp, FMinRect);

    FTitleRect = QRectF(QPointF(4, inner.top()), QPointF(cursor, inner.top() + PaintTopHeight()));
    // In a narrow window the cursor can end left of 4, which makes the width negative; the title
    // is then left out.
    if (FTitleRect.width() > 0 && FTitleRect.height() > 0) {
        ApplyCanvasFontTo(Canvas.Painter());
        // The clip keeps a long title from running under the buttons. It must be undone before the
        // drag grip, which lies outside the title's rectangle.
        Canvas.SaveState();
        Canvas.IntersectClipRect(FTitleRect);
        DrawItemText(Canvas, FTitleRect, FText, CanvasFont(), TextColor(), TTextAlign::Leading, TTextAlign::Center,
                     opacity);
        Canvas.RestoreState();
    }
    if (FShowDrag && !FDragBmp.isNull())
        Canvas.DrawBitmap(FDragBmp, QRectF(FDragBmp.rect()),
                          QRectF(inner.right() - FDragBmp.width(), inner.bottom() - FDragBmp.height(), FDragBmp.width(),
                                 FDragBmp.height()),
                          opacity);
    // Only the rectangle is handed over here; nothing is painted. At 450 by 400 with bars of 30
    // and 24 it is 436 to 450 across and 30 to 375 down. A visible border moves it left by 1, and
    // the last step trims 1 at top and bottom, giving 31 to 374.
    if (ShowVerticalScrollBar()) {
        QRectF bar(QPointF(Width() - 14, PaintTopHeight()), QPointF(Width(), Height() - PaintBottomHeight() - 1));
        if (BorderVisible())
            bar.translate(-1, 0);
        bar.adjust(0, 1, 0, -1);
        SetVerticalScrollBarRect(bar);
    }
}

void TBrimTitleWindow::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimTextComponent::PropertyToXML(AComNode);
    WritePropBool(QStringLiteral("showMin"), FShowMin);
    WritePropBool(QStringLiteral("showMax"), FShowMax);
    WritePropBool(QStringLiteral("showClose"), FShowClose);
    WritePropBool(QStringLiteral("showDrag"), FShowDrag);
    WritePropFloat(QStringLiteral("topHeight"), FTopHeight->Value());
    WritePropFloat(QStringLiteral("bottomHeight"), FBottomHeight->Value());
}

// The ReadProp calls take only a name, so the reader is pointed at this node before the first of
// them. The names must match those in PropertyToXML, or saved values are not found again. The
// fields are set directly, without the setters and their Repaint.
void TBrimTitleWindow::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimTextComponent::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    FShowMin = ReadPropBool(QStringLiteral("showMin"));
    FShowMax = ReadPropBool(QStringLiteral("showMax"));
    FShowClose = ReadPropBool(QStringLiteral("showClose"));
    FShowDrag = ReadPropBool(QStringLiteral("showDrag"));
    FTopHeight->SetValue(ReadPropFloat(QStringLiteral("topHeight")));
    FBottomHeight->SetValue(ReadPropFloat(QStringLiteral("bottomHeight")));
}

// ====================================================================== browser window

TBrimBrowserWindow::TBrimBrowserWindow(IBrimComGroup *AParentGroup, const QString &AComTypeID,
                                       IPageWorkerLayer *APageLayer, int AZOrder)
    : TBrimTextComponent(AParentGroup, AComTypeID, APageLayer, AZOrder)
{
}

TBrimBrowserWindow::~TBrimBrowserWindow() = default;

void TBrimBrowserWindow::InitFromModel()
{
    TBrimTextComponent::InitFromModel();
    InitDefaultText();
}

void TBrimBrowserWindow::InitializeCom()
{
    TBrimTextComponent::InitializeCom();
    SetMinSize(QSizeF(260, 200));
    // DrawCom paints the skin itself, between the background fills and the text, so automatic
    // drawing is turned off.
    SetIsAutoDrawSkin(false);
    FSkin = webcoms::ModelAsset(this, 0);
    // The picture and its centre rectangle belong together: the centre is in the picture's own
    // pixels. Whoever replaces one must replace the other, as the fallback below does.
    FSkinCentre = webcoms::NinePatchCentre(webcoms::ModelAssetScale9(this, 0));
    if (FSkin.isNull()) {
        // The picture's layout as the catalogue describes it, drawn by code.
        FSkin = webcoms::DrawnPicture(QStringLiteral("browserWindow"), QSize(455, 404));
        // A QRect built from two points includes both, so this centre is 415 - 148 + 1 = 268 wide
        // and 374 - 73 + 1 = 302 high. In the picture of 455 by 404 that leaves 404 - (73 + 302) =
        // 29 rows below it.
        FSkinCentre = QRect(QPoint(148, 73), QPoint(415, 374));
    }
    SetIsSnapAlignInnerRect(true);
    SetSize(450, 400);
}

// Builds a text of two lines, the page title and the site address, which DrawCom paints as title
// and address line. The address may not be loaded yet; in that case the URLs for the current
// locale are loaded and the address is asked for once more.
void TBrimBrowserWindow::InitDefaultText()
{
    QString site = TURLHelper::WebSiteBase();
    if (site.isEmpty()) {
        TURLHelper::LoadURLs(LanguageManager->CurrentLocale());
        site = TURLHelper::WebSiteBase();
    }
    FText = MessageStrs[msgComDefaultTextBrowser] + QStringLiteral("\r\n") + site;
}

// Splits the text into FStrList, the lines that DrawCom paints. The split reads FText and not
// AValue, so FText must hold the new text before this runs.
void TBrimBrowserWindow::DoSetText(const QString &AValue)
{
    FStrList.clear();
    SplitText(FStrList, 0, FText);
    TBrimLinks *links = LinkList();
    // Keeps at most the first link, and below at most the first entry. Deleting from the end
    // leaves the indexes of the remaining items unchanged. A component without such a list is
    // passed over.
    while (links && links->Count() > 1)
        links->Items.Delete(links->Count() - 1);
    TInteractiveEntries *entries = EntryList();
    while (entries && entries->Count() > 1)
        entries->Items.Delete(entries->Count() - 1);
    Repaint();
}

// Looks for a text in the catalogue model, first as a direct member, then in the objects of the
// "wireframe" array, where the case of the key is ignored and the first match wins. A direct
// member that is not a string ends the search with an empty text. An empty result also stands for
// a missing model or name; the rectangle methods turn it into an empty rectangle.
QString TBrimBrowserWindow::ModelText(const char *AName) const
{
    const auto *model = dynamic_cast<const TBrimComModel *>(Model());
    if (!model)
        return QString();
    const auto text = [](const nlohmann::ordered_json *v) {
        return v && v->is_string() ? QString::fromStdString(v->get<std::string>()) : QString();
    };
    if (const nlohmann::ordered_json *v = model->Member(AName))
        return text(v);
    // The picture entry of the skin holds them too.
    if (const nlohmann::ordered_json *skin = model->Member("wireframe"); skin && skin->is_array())
        for (const auto &entry : *skin)
            if (entry.is_object())
                for (auto it = entry.begin(); it != entry.end(); ++it)
                    if (QString::fromStdString(it.key()).compare(QLatin1String(AName), Qt::CaseInsensitive) == 0)
                        return text(&it.value());
    return QString();
}

// The first, second and fourth numbers are positions, but the third is the distance from the
// window's right edge, so the line stretches with the window. "(100,40,20,60)" at width 450 gives
// 100 to 430 across and 40 to 60 down.
QRectF TBrimBrowserWindow::AddressRect() const
{
    const QRectF r = ParseModelRectText(ModelText("url_rect"));
    if (r.isNull())
        return QRectF();
    return QRectF(QPointF(r.left(), r.top()), QPointF(Width() - r.right(), r.bottom()));
}

// Here the fourth number is the distance from the lower edge: "(0,70,14,30)" at height 400 gives
// 70 to 370 down. DrawCom uses only the top and bottom of this rectangle and works out the
// horizontal place from the window's width.
QRectF TBrimBrowserWindow::ScrollBarRect() const
{
    const QRectF r = ParseModelRectText(ModelText("vscrollbar_rect"));
    if (r.isNull())
        return QRectF();
    return QRectF(QPointF(r.left(), r.top()), QPointF(r.right(), Height() - r.bottom()));
}

void TBrimBrowserWindow::GetSnapAlignInnerRect(QRectF &ARect) const
{
    // Height of the skin below its centre part. It uses top plus height because QRect::bottom() is
    // one less. With the skin drawn by code this is 29, so a window 400 high has its inner area
    // from 73 to 371.
    const int skinBottom = FSkin.height() - (FSkinCentre.top() + FSkinCentre.height());
    ARect = QRectF(QPointF(2, FSkinCentre.top()),
                   QPointF(Width() - (ShowVerticalScrollBar() ? 14 : 2), Height() - skinBottom));
}

// Lays the two background fills first and the skin over them, so the fills show only where the
// skin lets them through; in the other order they would cover it. The texts come last.
void TBrimBrowserWindow::DrawCom(TCanvas &Canvas)
{
    if (FSkin.isNull())
        return;
    const float opacity = AbsoluteOpacity();
    const QRectF address = AddressRect();
    const QRectF scroll = ScrollBarRect();
    const qreal W = Width(), H = Height();
    // White behind the title and the address line, down to 5 below the latter. When the catalogue
    // gives no address rectangle, its bottom is 0 and the strip is 5 high.
    Canvas.FillRect(QRectF(0, 0, W, address.bottom() + 5), 0, 0, AllCorners, opacity,
                    TBrush(TBrushKind::Solid, 0xFFFFFFFF));
    // The page area starts where the white strip ends and goes to 2 below the scroll bar's end.
    // Without a scroll bar rectangle the height comes out negative, and the test below leaves the
    // fill out.
    const QRectF content(QPointF(1, address.bottom() + 5), QPointF(W - 2, scroll.bottom() + 2));
    if (content.width() > 0 && content.height() > 0)
        Canvas.FillRect(content, 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, GetColor()));
    DrawBitmapSlices(Canvas.Painter(), FSkin, FSkinCentre, ssAll, false, false, false, false, false, LocalRect(),
                     opacity);

    ApplyCanvasFontTo(Canvas.Painter());
    const TTextAlign align = HAlignToTextAlign(GetTextHAlign());
    if (!FStrList.isEmpty()) {
        // The page title is centred on the whole window, above the address bar.
        const QString &title = FStrList.at(0);
        const qreal tw = std::ceil(MeasureText(title).width());
        // Measured on a fixed letter, so the height of the title's band does not change with the
        // title.
        const qreal th = MeasureText(QStringLiteral("j")).height();
        // For width 450 and a title 100 wide this gives 175 to 275. The shift below centres it in
        // the space that ends 10 above the address line: with that line at 40 and a text height of
        // 15, it moves down by (40 - 10 - 15) / 2 = 7.5.
        QRectF r(QPointF(RoundHalfEven((W - tw) / 2), 0), QPointF(RoundHalfEven((tw + W) / 2), th));
        r.translate(0, (address.top() - 10 - th) / 2);
        DrawItemText(Canvas, r, title, CanvasFont(), TextColor(), align, TTextAlign::Center, opacity);
    }
    // Only the first two lines are painted; further ones stay in FStrList. The smaller font is a
    // copy, so the component's own font keeps its size.
    if (FStrList.size() >= 2 && address.width() > 0 && address.height() > 0) {
        QFont small = CanvasFont();
        small.setPixelSize(12);
        DrawItemText(Canvas, address, FStrList.at(1), small, TextColor(), align, TTextAlign::Center, opacity);
    }
    // 14 wide and 1 away from the right edge: 435 to 449 at width 450.
    if (ShowVerticalScrollBar())
        SetVerticalScrollBarRect(QRectF(QPointF(W - 14 - 1, scroll.top()), QPointF(W - 1, scroll.bottom())));
    Q_UNUSED(H);
}

// ====================================================================== group box

void TBrimGroupBox::InitFromModel()
{
    TBrimTextComponent::InitFromModel();
    InitDefaultText();
}

void TBrimGroupBox::InitializeCom()
{
    TBrimTextComponent::InitializeCom();
    SetIsSnapAlignInnerRect(true);
    SetSize(200, 170);
}

// The model's display name replaces the default text of the base class; when it is empty, the base
// text stays.
void TBrimGroupBox::InitDefaultText()
{
    TBrimTextComponent::InitDefaultText();
    const QString name = GetModelDisplayName();
    if (!name.isEmpty())
        FText = name;
}

// An open path that starts right of the top left corner and runs down the left side, along the
// bottom and back up to the caption's end. It must not be closed, or the last side would cross the
// caption. At 200 by 170 with a text 60 wide and 16 high, the top line lies at 8.5 and the gap
// runs from 15 to 81.5.
QPainterPath TBrimGroupBox::OutlinePath()
{
    ApplyCanvasFont();
    // A space stands in for an empty caption, so the top line keeps its place at half a line's
    // height when the text is removed.
    const QSizeF text = MeasureText(FText.isEmpty() ? QStringLiteral(" ") : FText);
    const qreal h = std::trunc(text.height() / 2);
    const qreal t = FText.isEmpty() ? 0 : std::ceil(MeasureText(FText).width());
    const QRectF r = QRectF(0, h, Width(), Height() - h).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.moveTo(15, r.top());
    path.lineTo(r.left(), r.top());
    path.lineTo(r.left(), r.bottom());
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.right(), r.top());
    // Held at the right side, so a caption too long for the box does not push the line beyond it.
    path.lineTo(std::min(r.right(), r.left() + t + 21), r.top());
    return path;
}

void TBrimGroupBox::DrawCom(TCanvas &Canvas)
{
    const float opacity = AbsoluteOpacity();
    ApplyCanvasFontTo(Canvas.Painter());
    const QSizeF text = MeasureText(FText.isEmpty() ? QStringLiteral(" ") : FText);
    // Must be worked out as in OutlinePath, so that the fill begins at the top line and the upper
    // half of the caption stays outside it.
    const qreal h = std::trunc(text.height() / 2);
    const QRectF fill(QPointF(0, h), QPointF(Width(), Height()));
    if (fill.width() > 0 && fill.height() > 0)
        Canvas.FillRect(fill, 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, GetColor()));
    Canvas.DrawPath(OutlinePath(), opacity, TStrokeBrush(TBrushKind::Solid, BorderColor()));
    const qreal t = FText.isEmpty() ? 0 : std::ceil(MeasureText(FText).width());
    // The caption starts at 18, so its full width ends at t + 18: for a text 60 wide that is 78.
    // In a box 70 wide, less than 60 + 15, it is cut at 70.
    const qreal right = Width() >= t + 15 ? t + 18 : Width();
    const QRectF caption(QPointF(18, 0), QPointF(right, std::min<qreal>(std::ceil(text.height()), Height())));
    if (caption.width() > 0 && caption.height() > 0) {
        Canvas.SaveState();
        Canvas.IntersectClipRect(caption);
        DrawItemText(Canvas, caption, FText, CanvasFont(), TextColor(), TTextAlign::Leading, TTextAlign::Center,
                     opacity);
        Canvas.RestoreState();
    }
}

// ====================================================================== splitters

namespace {

// Three squares of 2 by 2 set AStep apart. Rounding the first point puts them on whole pixels,
// provided that AStep is whole too.
void DrawSplitterGrip(TCanvas &ACanvas, const QPointF &AFirst, const QPointF &AStep, float AOpacity)
{
    const QPointF first = RoundPointF(AFirst);
    for (int i = 0; i < 3; ++i)
        ACanvas.FillRect(QRectF(first + AStep * i, QSizeF(2, 2)), 0, 0, AllCorners, AOpacity,
                         TBrush(TBrushKind::Solid, 0xFF666666));
}

} // namespace

void TBrimHSplitter::InitializeCom()
{
    TBrimComponent::InitializeCom();
    SetSizeModes(TDirections{SmHori});
    SetSize(180, 10);
}

void TBrimHSplitter::DrawCom(TCanvas &Canvas)
{
    const float opacity = AbsoluteOpacity();
    // At height 10 the two lines lie at 1.5 and 8.5, on pixel centres.
    const QRectF r = LocalRect().adjusted(0.5, 1.5, -0.5, -1.5);
    const TStrokeBrush pen(TBrushKind::Solid, 0xFF666666);
    Canvas.DrawLine(r.topLeft(), r.topRight(), opacity, pen);
    Canvas.DrawLine(r.bottomLeft(), r.bottomRight(), opacity, pen);
    const QPointF c = LocalRect().center();
    // With steps of 5 the grip is 5 + 5 + 2 = 12 long, so it starts 6 before the centre. At width
    // 180 the squares begin at 84, 89 and 94.
    DrawSplitterGrip(Canvas, QPointF(c.x() - 6, c.y() - 1), QPointF(5, 0), opacity);
}

void TBrimVSplitter::InitializeCom()
{
    TBrimComponent::InitializeCom();
    SetSizeModes(TDirections{SmVert});
    SetSize(10, 180);
}

void TBrimVSplitter::DrawCom(TCanvas &Canvas)
{
    const float opacity = AbsoluteOpacity();
    // The same layout as the horizontal splitter with the axes exchanged: the lines lie at x = 1.5
    // and 8.5 for a width of 10.
    const QRectF r = LocalRect().adjusted(1.5, 0.5, -1.5, -0.5);
    const TStrokeBrush pen(TBrushKind::Solid, 0xFF666666);
    Canvas.DrawLine(r.topLeft(), r.bottomLeft(), opacity, pen);
    Canvas.DrawLine(r.topRight(), r.bottomRight(), opacity, pen);
    const QPointF c = LocalRect().center();
    DrawSplitterGrip(Canvas, QPointF(c.x() - 1, c.y() - 6), QPointF(0, 5), opacity);
}

// ====================================================================== scroll bars

TBrimHorizontalScrollBar::TBrimHorizontalScrollBar(IBrimComGroup *AParentGroup, const QString &AComTypeID,
                                                   IPageWorkerLayer *APageLayer, int AZOrder)
    : TBrimComponent(AParentGroup, AComTypeID, APageLayer, AZOrder), FProgress(std::make_unique<TRange>(0, 0, 100, 10))
{
}

TBrimHorizontalScrollBar::~TBrimHorizontalScrollBar() = default;

void TBrimHorizontalScrollBar::InitializeCom()
{
    TBrimComponent::InitializeCom();
    SetSizeModes(TDirections{SmHori});
    SetMinSize(QSizeF(44, 14));
    SetWidth(200);
    SetHeight(14);
}

void TBrimHorizontalScrollBar::SetProgress(TRange *AValue)
{
    if (!AValue)
        return;
    FProgress->CopyFrom(AValue);
    Repaint();
}

// DrawScrollBar is virtual, so the vertical bar changes only that step and inherits this sequence.
void TBrimHorizontalScrollBar::DrawCom(TCanvas &Canvas)
{
    TBrimComponent::DrawCom(Canvas);
    DrawScrollBar(Canvas);
}

void TBrimHorizontalScrollBar::DrawScrollBar(TCanvas &Canvas)
{
    DrawHScrollBar(Canvas, LocalRect(), ProgressForDrawing(FProgress->Value()), AbsoluteOpacity());
}

void TBrimHorizontalScrollBar::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimComponent::PropertyToXML(AComNode);
    WritePropFloat(QStringLiteral("progress"), FProgress->Value());
}

void TBrimHorizontalScrollBar::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimComponent::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    TRange progress;
    // The copy takes over the present range before the value is set. SetProgress copies the whole
    // object back, so a range fresh from its constructor would bring its own settings along with
    // the value.
    progress.CopyFrom(FProgress.get());
    progress.SetValue(ReadPropFloat(QStringLiteral("progress")));
    SetProgress(&progress);
}

// The base step sets the bar up as horizontal, and each of its size settings is then replaced. The
// minimum is changed before the width, since the base leaves a minimum width of 44 and this bar is
// 14 wide.
void TBrimVerticalScrollbar::InitializeCom()
{
    TBrimHorizontalScrollBar::InitializeCom();
    SetSizeModes(TDirections{SmVert});
    SetMinSize(QSizeF(14, 45));
    SetHeight(200);
    SetWidth(14);
}

void TBrimVerticalScrollbar::DrawScrollBar(TCanvas &Canvas)
{
    DrawVScrollBar(Canvas, LocalRect(), ProgressForDrawing(FProgress->Value()), AbsoluteOpacity());
}

// ====================================================================== rules

TBrimRuleBase::TBrimRuleBase(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                             int AZOrder)
    : TBrimComponent(AParentGroup, AComTypeID, APageLayer, AZOrder), FThickness(std::make_unique<TRange>(2, 1, 12, 1))
{
}

TBrimRuleBase::~TBrimRuleBase() = default;

void TBrimRuleBase::InitializeCom()
{
    TBrimComponent::InitializeCom();
    FDashMode = SdSolid;
    SetColor(0xFF666666);
    SetIsAutoDrawSkin(false);
}

// Takes over only the value, so the limits given in the constructor stay in force whatever range
// the caller passes.
void TBrimRuleBase::SetThickness(TRange *AValue)
{
    if (!AValue)
        return;
    FThickness->SetValue(AValue->Value());
    Repaint();
}

void TBrimRuleBase::SetDashMode(TBrimStrokeDash AValue)
{
    FDashMode = AValue;
    Repaint();
}

float TBrimRuleBase::PaintThickness() const
{
    return LayoutExtent(FThickness->Value(), 1000);
}

void TBrimRuleBase::DrawCom(TCanvas &Canvas)
{
    TBrimComponent::DrawCom(Canvas);
    // A thickness of 0, which also stands for a negative or non-finite value, draws nothing.
    const float t = PaintThickness();
    if (t <= 0)
        return;
    TStrokeBrush pen(TBrushKind::Solid, GetColor());
    pen.Thickness = t;
    pen.Dash = LayoutDash(FDashMode);
    // The direction comes from the derived class through RuleLine; everything else about painting
    // is shared.
    const QLineF line = RuleLine();
    Canvas.DrawLine(line.p1(), line.p2(), AbsoluteOpacity(), pen);
}

// Writing is split into two methods so that each derived class can choose the order of its
// properties; ReadRule serves both.
void TBrimRuleBase::WriteThickness()
{
    WritePropFloat(QStringLiteral("thickness"), FThickness->Value());
}

void TBrimRuleBase::WriteDashMode()
{
    WritePropString(QStringLiteral("dashMode"), TEnumHelper<TBrimStrokeDash>::EnumToStr(FDashMode));
}

// Finds the values by name, so the order in which they were written does not matter. Sets them
// directly, without a repaint.
void TBrimRuleBase::ReadRule(pugi::xml_node AComNode)
{
    XmlReader()->SetComXmlNode(AComNode);
    FDashMode = TEnumHelper<TBrimStrokeDash>::StrToEnum(ReadPropString(QStringLiteral("dashMode")));
    FThickness->SetValue(ReadPropFloat(QStringLiteral("thickness")));
}

void TBrimHRule::InitializeCom()
{
    TBrimRuleBase::InitializeCom();
    SetSizeModes(TDirections{SmHori});
    SetWidth(120);
    SetHeight(12);
}

// Rounds the middle to a whole pixel and adds half a pixel for an odd thickness, so the stroke's
// edges fall between pixels. In a height of 12, thickness 2 gives y = 6 and covers 5 to 7;
// thickness 3 gives 6.5 and covers 5 to 8. The parity is that of the whole part, so 2.6 counts as
// even. Both ends are drawn in by half the thickness: 1 to 119 for width 120 and thickness 2.
QLineF TBrimHRule::RuleLine() const
{
    const float t = PaintThickness();
    qreal y = static_cast<qreal>(RoundHalfEven(LocalRect().center().y()));
    if (static_cast<int>(std::trunc(t)) % 2 == 1)
        y += 0.5;
    return QLineF(t / 2.0, y, Width() - t / 2.0, y);
}

void TBrimHRule::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimRuleBase::PropertyToXML(AComNode);
    WriteThickness();
    WriteDashMode();
}

void TBrimHRule::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimRuleBase::XMLToProperty(AComNode);
    ReadRule(AComNode);
}

void TBrimVRule::InitializeCom()
{
    TBrimRuleBase::InitializeCom();
    SetSizeModes(TDirections{SmVert});
    SetMinSize(QSizeF(10, 10));
    SetWidth(12);
    SetHeight(120);
}

// As for the horizontal rule, but an odd thickness moves the line back by half a pixel: in a width
// of 12, thickness 3 gives x = 5.5 and covers 4 to 7.
QLineF TBrimVRule::RuleLine() const
{
    const float t = PaintThickness();
    qreal x = static_cast<qreal>(RoundHalfEven(LocalRect().center().x()));
    if (static_cast<int>(std::trunc(t)) % 2 == 1)
        x -= 0.5;
    return QLineF(x, t / 2.0, x, Height() - t / 2.0);
}

void TBrimVRule::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimRuleBase::PropertyToXML(AComNode);
    // The dash mode goes before the thickness here, the reverse of TBrimHRule.
    WriteDashMode();
    WriteThickness();
}

void TBrimVRule::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimRuleBase::XMLToProperty(AComNode);
    ReadRule(AComNode);
}
