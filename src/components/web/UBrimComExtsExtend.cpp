// The list and the menu: one item per line of the text.
#include "components/web/UBrimComExtsExtend.h"

#include "components/core/UBrimComModels.h"
#include "components/web/UBrimWebHelpers.h"
#include "libs/vxlib/UGraphicsUtils.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "pcommon/language/UMessageID.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSystemUtils.h"

#include <QPainter>
#include <QSet>

#include <cmath>

// Paints two text-driven components, a list and a menu, and holds the small drawing, model and
// picture helpers they use. Text is split into items by the base class; a paint walks those items
// from the top, draws a row for each one it reaches and stores the row's rectangle in the link of
// the same index, so clickable areas come from the last paint. The menu also parses its lines for
// markup, and derives its height from them before it is laid out. Loading from XML runs the base
// class first, then the component's own properties.
float AtLeast(float AValue, float AMin)
{
    // NaN and infinities fail the finite test and give AMin, so a caller gets a usable number:
    // AtLeast(12, 16) is 16, and AtLeast(NaN, 16) is 16 too.
    return std::isfinite(AValue) && AValue >= AMin ? AValue : AMin;
}

void DrawItemText(TCanvas &ACanvas, const QRectF &ARect, const QString &AText, const QFont &AFont,
                  TAlphaColor AColor, TTextAlign AHAlign, TTextAlign AVAlign, float AOpacity)
{
    if (AText.isEmpty() || ARect.width() <= 0 || ARect.height() <= 0)
        return;
    TTextLayoutParams p;
    p.Text = AText;
    // The pair has to go before the lone carriage return. The other way round, "\r\n" would turn
    // into two line feeds and add an empty line.
    p.Text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    p.Text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    p.Font = AFont;
    p.Color = AColor;
    p.HorzAlign = AHAlign;
    p.VertAlign = AVAlign;
    p.WordWrap = false;
    ACanvas.FillText(ARect, p, AOpacity);
}

namespace webcoms {

// Returns false when the index has no link, and the callers draw the link flag only on true. The
// entry list may be absent or shorter than the link list, so it is checked separately and brought
// in line after the link holds the new area.
bool SetItemArea(TBrimComponent *ACom, int AIndex, const QRectF &AArea)
{
    TBrimLinks *links = ACom->LinkList();
    if (!links || AIndex < 0 || AIndex >= links->Count())
        return false;
    links->Items[AIndex]->Area.Coords = AArea;
    const TInteractiveEntries *entries = ACom->EntryList();
    if (entries && AIndex < entries->Count())
        ACom->SyncInteractiveEntryArea(AIndex);
    return true;
}

// Empties the areas from AFirst to the last link, so that rows which were not painted keep no
// clickable place from an earlier paint. A negative AFirst starts at 0, and a missing link list
// ends the loop at once.
void ClearItemAreasFrom(TBrimComponent *ACom, int AFirst)
{
    TBrimLinks *links = ACom->LinkList();
    for (int i = std::max(0, AFirst); links && i < links->Count(); ++i)
        SetItemArea(ACom, i, QRectF());
}

// Takes a JSON number or a string holding one. A missing member, another JSON type, a text that
// does not parse or a non-finite result gives ADefault.
int ModelNumber(TBrimComponent *ACom, const char *AName, int ADefault)
{
    const auto *model = dynamic_cast<const TBrimComModel *>(ACom->Model());
    const nlohmann::ordered_json *v = model ? model->Member(AName) : nullptr;
    if (!v)
        return ADefault;
    double d = 0;
    if (v->is_number())
        d = v->get<double>();
    else if (v->is_string())
        d = StrToFloatDefInv(QString::fromStdString(v->get<std::string>()), ADefault);
    else
        return ADefault;
    return std::isfinite(d) ? static_cast<int>(RoundHalfEven(d)) : ADefault;
}

TTextAlign HAlignOf(THoriAlign AAlign)
{
    switch (AAlign) {
    case HaCenter:
        return TTextAlign::Center;
    case HaRight:
        return TTextAlign::Trailing;
    default:
        return TTextAlign::Leading;
    }
}

// Painting repeats often, so a name is logged the first time and then remembered in a static set
// that lives as long as the program.
void LogGlyphMissingOnce(const QString &AName)
{
    static QSet<QString> logged;
    if (logged.contains(AName))
        return;
    logged.insert(AName);
    TLogger::GetInstance()->Warn(QStringLiteral("The shared glyph \"%1\" is missing; drawing it by code.").arg(AName));
}

// Draws an open arrow head pointing right. In an 8 by 10 box at the origin the stroke runs (2,1),
// (6,5), (2,9).
void DrawChevron(TCanvas &ACanvas, const QRectF &ARect, TAlphaColor AColor, float AOpacity)
{
    TStrokeBrush pen(TBrushKind::Solid, AColor);
    pen.Thickness = 1.5f;
    QPainterPath p;
    p.moveTo(ARect.left() + ARect.width() * 0.25, ARect.top() + 1);
    p.lineTo(ARect.right() - ARect.width() * 0.25, ARect.center().y());
    p.lineTo(ARect.left() + ARect.width() * 0.25, ARect.bottom() - 1);
    ACanvas.DrawPath(p, AOpacity, pen);
}

void DrawTick(TCanvas &ACanvas, const QRectF &ARect, TAlphaColor AColor, float AOpacity)
{
    TStrokeBrush pen(TBrushKind::Solid, AColor);
    // The stroke grows with the box but stays at 1.5 or more: a box 16 wide gets 2, and one 8 wide
    // gets 1.5 instead of 1.
    pen.Thickness = std::max<float>(1.5f, static_cast<float>(ARect.width() / 8));
    QPainterPath p;
    p.moveTo(ARect.left() + ARect.width() * 0.15, ARect.top() + ARect.height() * 0.55);
    p.lineTo(ARect.left() + ARect.width() * 0.4, ARect.top() + ARect.height() * 0.8);
    p.lineTo(ARect.left() + ARect.width() * 0.85, ARect.top() + ARect.height() * 0.2);
    ACanvas.DrawPath(p, AOpacity, pen);
}

// Gives a null image when the component, the model, the index or the bitmap is missing, and logs
// that once per component type and asset. Callers have to test the result before drawing it.
QImage ModelAsset(TBrimComponent *ACom, int AIndex)
{
    auto *model = ACom ? dynamic_cast<TBrimComModel *>(ACom->Model()) : nullptr;
    if (!model || AIndex < 0 || AIndex >= model->ImageAssetData().size()) {
        LogPictureMissingOnce(ACom ? ACom->TypeID() : QString(), QStringLiteral("asset %1").arg(AIndex));
        return QImage();
    }
    TBrimModelAssetData *asset = model->ImageAssetData().at(AIndex);
    const QImage *bmp = asset->GetResourceBitmap();
    if (!bmp || bmp->isNull() || bmp->width() <= 0 || bmp->height() <= 0) {
        LogPictureMissingOnce(ACom->TypeID(), asset->ID());
        return QImage();
    }
    return *bmp;
}

QImage ModelSkin(TBrimComponent *ACom)
{
    // The skin is an interface that a model may or may not implement, so the cast can give null.
    // That leads quietly to a null image, with no log entry as in ModelAsset.
    const auto *skin = ACom ? dynamic_cast<const IBrimComModelSkin *>(ACom->Model()) : nullptr;
    const QImage bmp = skin ? skin->GetSkinBitmap() : QImage();
    return bmp.width() > 0 && bmp.height() > 0 ? bmp : QImage();
}

// An empty rectangle stands for "no such asset" here. The index test is the same as in ModelAsset,
// but nothing is logged.
QRectF ModelAssetScale9(TBrimComponent *ACom, int AIndex)
{
    auto *model = ACom ? dynamic_cast<TBrimComModel *>(ACom->Model()) : nullptr;
    if (!model || AIndex < 0 || AIndex >= model->ImageAssetData().size())
        return QRectF();
    return model->ImageAssetData().at(AIndex)->Scale9();
}

QRectF ModelSkinScale9(TBrimComponent *ACom)
{
    auto *model = ACom ? dynamic_cast<TBrimComModel *>(ACom->Model()) : nullptr;
    return model ? model->GetScale9ContentRect() : QRectF();
}

// Each edge is cut to a whole number first and the size is the difference of the cut edges. Edges
// 4.7 and 12.2 give 4 and 12, so the width is 8, where cutting the width 7.5 itself would give 7.
// Building from a size also avoids QRect's inclusive bottom-right corner, which would add a pixel.
QRect NinePatchCentre(const QRectF &AEdges)
{
    const int l = static_cast<int>(AEdges.left());
    const int t = static_cast<int>(AEdges.top());
    return QRect(QPoint(l, t), QSize(static_cast<int>(AEdges.right()) - l, static_cast<int>(AEdges.bottom()) - t));
}

void LogPictureMissingOnce(const QString &ATypeID, const QString &AName)
{
    static QSet<QString> logged;
    // The type is part of the key, so the same picture name missing from two component types is
    // logged once for each.
    const QString key = ATypeID + QLatin1Char('/') + AName;
    if (logged.contains(key))
        return;
    logged.insert(key);
    TLogger::GetInstance()->Warn(
        QStringLiteral("The picture \"%1\" of %2 is missing; drawing a stand-in.").arg(AName, ATypeID));
}

// Draws a simple picture chosen by name, scaled to the size asked for. An unknown name gives a
// plain light grey block, so the result is an image that can be drawn in each case.
QImage DrawnPicture(const QString &AName, const QSize &ASize)
{
    // A zero or negative side becomes 1, because a QPainter cannot start on an empty image.
    const QSize size(std::max(1, ASize.width()), std::max(1, ASize.height()));
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before shapes that cover just
    // part of it are drawn.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width(), h = size.height();
    const QColor grey(0x66, 0x66, 0x66);
    // The line is a sixteenth of the shorter side and at least 1: a 64 by 48 picture gets 3.
    QPen pen(grey, std::max<qreal>(1, std::min(w, h) / 16));
    if (AName == QLatin1String("calendar")) {
        p.setPen(pen);
        p.setBrush(Qt::white);
        const QRectF body(w * 0.1, h * 0.15, w * 0.8, h * 0.75);
        p.drawRect(body);
        p.fillRect(QRectF(body.left(), body.top(), body.width(), body.height() * 0.25), grey);
        // Two rows of three day cells under the header band. They start at 15, 40 and 65 percent
        // of the body's width, and at 40 and 68 percent of its height.
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c)
                p.fillRect(QRectF(body.left() + body.width() * (0.15 + 0.25 * c), body.top() + body.height() * (0.4 + 0.28 * r),
                                  body.width() * 0.15, body.height() * 0.15),
                           grey);
    } else if (AName == QLatin1String("magnifier")) {
        pen.setWidthF(std::max<qreal>(1, std::min(w, h) / 10));
        p.setPen(pen);
        p.drawEllipse(QRectF(w * 0.12, h * 0.12, w * 0.52, h * 0.52));
        p.drawLine(QPointF(w * 0.58, h * 0.58), QPointF(w * 0.88, h * 0.88));
    } else if (AName == QLatin1String("stripe")) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x99, 0x99, 0x99));
        // A slanted band that runs from the left half of the bottom edge to the right half of the
        // top edge.
        QPolygonF band({QPointF(0, h), QPointF(w * 0.5, 0), QPointF(w, 0), QPointF(w * 0.5, h)});
        p.drawPolygon(band);
    } else if (AName == QLatin1String("browserWindow")) {
        // Chrome above y 73, a status strip below h - 29, a frame around; the
        // rest stays clear so that the page's own fills show through.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(QRectF(0, 0, w, 73), QColor(0xEE, 0xEE, 0xEE));
        p.fillRect(QRectF(0, h - 29, w, 29), QColor(0xEE, 0xEE, 0xEE));
        p.setPen(QPen(grey, 1));
        p.setBrush(Qt::white);
        // The box ends at w - 38.5, so at a width of 800 it spans 147.5 to 761.5. The half
        // coordinates put a one-pixel line on the middle of a pixel, which keeps it sharp with
        // antialiasing off.
        p.drawRect(QRectF(147.5, 41.5, w - 38 - 148, 19));
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(0, 72.5), QPointF(w, 72.5));
        p.drawLine(QPointF(0, h - 29.5), QPointF(w, h - 29.5));
        p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
    } else if (AName == QLatin1String("window_min")) {
        p.setPen(pen);
        p.drawLine(QPointF(w * 0.1, h * 0.8), QPointF(w * 0.9, h * 0.8));
    } else if (AName == QLatin1String("window_max")) {
        p.setPen(pen);
        p.drawRect(QRectF(w * 0.1, h * 0.1, w * 0.8, h * 0.8));
    } else if (AName == QLatin1String("window_close")) {
        p.setPen(pen);
        p.drawLine(QPointF(w * 0.1, h * 0.1), QPointF(w * 0.9, h * 0.9));
        p.drawLine(QPointF(w * 0.9, h * 0.1), QPointF(w * 0.1, h * 0.9));
    } else if (AName == QLatin1String("window_drag")) {
        p.setPen(pen);
        // Three parallel strokes across the bottom right corner, each longer than the one before:
        // the first joins 70 percent of the bottom edge to 70 percent of the right edge, the last
        // joins 10 percent to 10 percent.
        for (int k = 1; k <= 3; ++k)
            p.drawLine(QPointF(w * (1 - 0.3 * k), h), QPointF(w, h * (1 - 0.3 * k)));
    } else {
        p.fillRect(QRectF(0, 0, w, h), QColor(0xDD, 0xDD, 0xDD));
    }
    // The painter has to let go of the image before it is returned, as an image should not be
    // handed on while it is still being painted.
    p.end();
    return img;
}

void DrawMissingPicture(TCanvas &ACanvas, const QRectF &ARect, float AOpacity)
{
    if (ARect.width() <= 0 || ARect.height() <= 0)
        return;
    ACanvas.FillRect(ARect, 0, 0, AllCorners, AOpacity, TBrush(TBrushKind::Solid, 0xFFF2F2F2));
    TStrokeBrush pen(TBrushKind::Solid, 0xFFAAAAAA);
    // Half a pixel inwards puts the middle of the stroke on the outermost pixels, so the frame and
    // the cross do not straddle the edge of the rectangle.
    const QRectF r = ARect.adjusted(0.5, 0.5, -0.5, -0.5);
    ACanvas.DrawRect(r, 0, 0, AllCorners, AOpacity, pen);
    ACanvas.DrawLine(r.topLeft(), r.bottomRight(), AOpacity, pen);
    ACanvas.DrawLine(r.topRight(), r.bottomLeft(), AOpacity, pen);
}

} // namespace webcoms

// ====================================================================== list

TBrimList::TBrimList(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                     int AZOrder)
    : TBrimMultiLinksTextComponent(AParentGroup, AComTypeID, APageLayer, AZOrder),
      FItemHeight(std::make_unique<TRange>(25, 16, 200, 1))
{
}

TBrimList::~TBrimList() = default;

void TBrimList::InitFromModel()
{
    TBrimMultiLinksTextComponent::InitFromModel();
    // Comes after the base class so that the default text replaces what was set there. FText is
    // written directly, so DoSetText does not run and no change is raised.
    InitDefaultText();
}

void TBrimList::InitializeCom()
{
    TBrimMultiLinksTextComponent::InitializeCom();
    FInterlaceColor = 0xFFEEEEEE;
    FItemHeight->CopyFromNewDatas(GetDefaultListItemHeight(), 16, 200, 1);
    FIsInterlace = false;
    FShowSeparator = false;
    SetBorderColor(0xFF666666);
    // Copies the border colour, so it has to follow SetBorderColor. Later changes of the border
    // colour do not carry over to the separators.
    FSeparatorColor = BorderColor();
    FSelectedTextColor = TextColor();
    SetSize(168, 252);
    SetTextPadding(10);
}

void TBrimList::InitDefaultText()
{
    FText = MessageStrs[msgComDefaultTextList];
}

void TBrimList::RaiseChange()
{
    if (OnChange)
        OnChange(this);
}

// AValue is tested but not stored here. Blank text is swapped for the default before the links are
// updated, so that the links are matched to the items that will be shown; listeners hear of it
// last.
void TBrimList::DoSetText(const QString &AValue)
{
    if (IsBlankText(AValue))
        InitDefaultText();
    UpdateItemLinks(0, true);
    Repaint();
    RaiseChange();
}

void TBrimList::DoSetSelectedIndex()
{
    Repaint();
    // In preview the change is left to MouseUp, which raises it after the release has been
    // handled. Raising it here as well would report one click twice.
    if (!IsPreview())
        RaiseChange();
}

void TBrimList::DoSetBorderVisible(bool AValue)
{
    TBrimMultiLinksTextComponent::DoSetBorderVisible(AValue);
    // Reads the property back instead of using AValue, so the skin setting follows the state the
    // base class ended up with.
    SetIsAutoDrawSkin(BorderVisible());
    Repaint();
}

void TBrimList::SetInterlaceColor(TAlphaColor AValue)
{
    if (AValue == FInterlaceColor)
        return;
    FInterlaceColor = AValue;
    Repaint();
}

void TBrimList::SetSelectedTextColor(TAlphaColor AValue)
{
    if (AValue == FSelectedTextColor)
        return;
    FSelectedTextColor = AValue;
    Repaint();
}

void TBrimList::SetSeparatorColor(TAlphaColor AValue)
{
    if (AValue == FSeparatorColor)
        return;
    FSeparatorColor = AValue;
    Repaint();
}

void TBrimList::SetIsInterlace(bool AValue)
{
    FIsInterlace = AValue;
    // The stripe colour is shown in the inspector just while striping is on, which is why loading
    // goes through this setter too.
    DisplayPropInInspector(QStringLiteral("InterlaceColor"), AValue, true);
    Repaint();
}

void TBrimList::SetItemHeight(TRange *AValue)
{
    if (!AValue)
        return;
    // The values are copied into the list's own range, so the caller keeps ownership and may pass
    // a local object, as XMLToProperty does.
    FItemHeight->CopyFrom(AValue);
    Repaint();
    RaiseChange();
}

void TBrimList::SetShowSeparator(bool AValue)
{
    FShowSeparator = AValue;
    Repaint();
}

void TBrimList::SetIsInComboBoxChild(bool AValue)
{
    FIsInComboBoxChild = AValue;
    if (AValue)
        ApplyReducedInspector();
}

void TBrimList::SetIsChangePropInspector(bool AValue)
{
    FIsChangePropInspector = AValue;
    if (AValue)
        ApplyReducedInspector();
}

// Hides or locks the properties that a list inside a combo box should not offer. It does nothing
// until FIsChangePropInspector is set, so both setters call it and their order does not matter.
// Clearing either flag does not bring the properties back.
void TBrimList::ApplyReducedInspector()
{
    if (!FIsChangePropInspector)
        return;
    DisplayPropInInspector(QStringLiteral("Color"), false, false);
    for (const char *name : {"TextFontFamily", "TextSize", "StylesEnum", "TextColor", "TextHAlignEnum",
                             "FontWeightStyle"})
        EnablePropInInspector(QLatin1String(name), false);
    for (const char *name : {"IsShow", "IsCommentCom", "SizeLocked", "ItemHeight", "BorderColor", "IsInterlace",
                             "InterlaceColor", "SeparatorColor", "ShowSeparator"})
        DisplayPropInInspector(QLatin1String(name), false, false);
    DisplayPropInInspector(QStringLiteral("BorderVisible"), false, true);
    EnablePropInInspector(QStringLiteral("X"), false);
    EnablePropInInspector(QStringLiteral("Y"), false);
}

void TBrimList::DoSetPropInitiaToInspector()
{
    TBrimMultiLinksTextComponent::DoSetPropInitiaToInspector();
    // Applied again after the base class has set up the inspector, which could otherwise undo the
    // reduced view.
    if (FIsInComboBoxChild)
        ApplyReducedInspector();
}

void TBrimList::SetOnChange(TDropDownChangeEvent AEvent)
{
    // An empty event must clear OnChange. Wrapped in the lambda it would look set to RaiseChange,
    // with nothing behind it to call.
    if (!AEvent) {
        OnChange = nullptr;
        return;
    }
    OnChange = [event = std::move(AEvent)](TBrimList *ASender) { event(ASender); };
}

QFont TBrimList::GetRowFont()
{
    // The canvas font is brought up to date first, since CanvasFont alone could still return the
    // earlier one.
    ApplyCanvasFont();
    return CanvasFont();
}

void TBrimList::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    // The combo box owning this list sees the press first.
    if (FOnMouseDown) {
        // A copy is called, so the handler stays alive if it replaces or clears FOnMouseDown while
        // it runs.
        const TDropDownMouseDownEvent handler = FOnMouseDown;
        handler(this, Button, Shift, X, Y);
    }
    TBrimMultiLinksTextComponent::MouseDown(Button, Shift, X, Y);
}

void TBrimList::MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    TBrimMultiLinksTextComponent::MouseUp(Button, Shift, X, Y);
    if (IsPreview())
        RaiseChange();
}

// The result is at least 1, which DrawCom needs because it divides by it. With a minimum of 16, a
// value of 12 or NaN gives 16; a minimum that is unusable or below 1 counts as 1.
float TBrimList::PaintItemHeight() const
{
    const float floor = std::isfinite(FItemHeight->Min()) && FItemHeight->Min() >= 1 ? FItemHeight->Min() : 1;
    return AtLeast(FItemHeight->Value(), floor);
}

// Works in three passes: row backgrounds, separators, then texts with their link areas. The rows
// are counted from the height and not from the items, so stripes and separators fill an otherwise
// empty list.
void TBrimList::DrawCom(TCanvas &Canvas)
{
    ApplyCanvasFontTo(Canvas.Painter());
    const float opacity = AbsoluteOpacity();
    const QRectF local = LocalRect();
    FillRoundRect(Canvas.Painter(), local, 0, GetColor(), opacity, BorderVisible(), BorderColor());
    const QRectF inner = BorderVisible() ? local.adjusted(1, 1, -1, -1) : local;
    // Room for the scroll bar is taken from the text width alone; the row backgrounds and link
    // areas keep the full width.
    const qreal scrollBar = ShowVerticalScrollBar() ? 14 : 0;
    const qreal itemH = PaintItemHeight();
    const qreal H = Height();

    // Row backgrounds, below the items too.
    const int rows = inner.height() > 0
                         ? static_cast<int>(std::min<qreal>(std::ceil(inner.height() / itemH), webcoms::MaxPaintRows))
                         : 0;
    for (int i = 0; i < rows; ++i) {
        const qreal top = inner.top() + i * itemH;
        QRectF row(inner.left(), top, inner.width(), itemH);
        // The last row may be cut. A height of 252 without a border and rows of 25 give 11 rows,
        // and the last one runs from 250 to 252 instead of 275.
        row.setBottom(std::min(row.bottom(), inner.bottom()));
        // The selection is tested first, so a selected odd row shows the selection colour and not
        // the stripe.
        if (i == SelectedIndex())
            Canvas.FillRect(row, 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, SelectedColor()));
        else if (FIsInterlace && i % 2 == 1)
            Canvas.FillRect(row, 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, FInterlaceColor));
    }
    if (FShowSeparator)
        for (int k = 1; k <= rows; ++k) {
            const qreal y = inner.top() + k * itemH;
            // A line in the last pixel would fall on the bottom border. With a border, a height of
            // 252 and rows of 25, the tenth line is at 251 and is left out.
            if (y >= H - 1)
                continue;
            DrawPixelLine(Canvas.Painter(), QPointF(inner.left(), y), QPointF(inner.right(), y), FSeparatorColor,
                          opacity, true);
        }

    const QFont font = CanvasFont();
    // One sample with a tall and a deep character sets the text height for the whole list, so
    // texts sit at the same level in each row whatever letters they hold.
    const qreal textH = MeasureText(QStringLiteral("^p")).height();
    const int count = static_cast<int>(Items().size());
    for (int i = 0; i < count; ++i) {
        const qreal top = inner.top() + i * itemH;
        const QRectF row(inner.left(), top, inner.width(), itemH);
        // Equal insets centre the text: a row of 25 and a text height of 15 leave 5 above and
        // below. Text taller than the row makes the inset negative, so its box reaches past the
        // row instead of shrinking.
        QRectF text = row.adjusted(TextPadding(), (itemH - textH) / 2, -TextPadding(), -(itemH - textH) / 2);
        text.setWidth(text.width() - scrollBar);
        // A text that would cross the bottom edge is dropped whole, though its row may still be
        // partly visible and clickable.
        if (text.bottom() < H)
            DrawItemText(Canvas, text, Items().at(i), font, i == SelectedIndex() ? FSelectedTextColor : TextColor(),
                         webcoms::HAlignOf(GetTextHAlign()), TTextAlign::Center, opacity);
        // Stays empty for a row below the bottom edge. It is stored all the same, which wipes the
        // area that row had when the list was taller or its rows lower.
        QRectF area;
        if (top < H) {
            area = row;
            area.setBottom(std::min<qreal>(area.bottom(), H));
        }
        if (webcoms::SetItemArea(this, i, area))
            DrawLinkFlag(Canvas, i);
    }
}

// The names written here are the ones XMLToProperty reads, so a change to one has to be made in
// both.
void TBrimList::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimMultiLinksTextComponent::PropertyToXML(AComNode);
    WritePropFloat(QStringLiteral("itemHeight"), FItemHeight->Value());
    WritePropBool(QStringLiteral("isInterlace"), FIsInterlace);
    WritePropInt(QStringLiteral("interlaceColor"), static_cast<quint32>(FInterlaceColor));
    WritePropInt(QStringLiteral("separatorColor"), static_cast<quint32>(FSeparatorColor));
    WritePropBool(QStringLiteral("showSeparator"), FShowSeparator);
    WritePropInt(QStringLiteral("selectedTextColor"), static_cast<quint32>(FSelectedTextColor));
}

void TBrimList::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimMultiLinksTextComponent::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    TRange height;
    // The copy keeps the present limits and step, so just the value comes from the file before
    // SetItemHeight takes the range over.
    height.CopyFrom(FItemHeight.get());
    height.SetValue(ReadPropFloat(QStringLiteral("itemHeight")));
    SetItemHeight(&height);
    FSelectedTextColor = ColorOfInt(ReadPropInt(QStringLiteral("selectedTextColor")));
    SetIsInterlace(ReadPropBool(QStringLiteral("isInterlace")));
    // These fields are set without their setters, and the single Repaint at the end shows them
    // together.
    FInterlaceColor = ColorOfInt(ReadPropInt(QStringLiteral("interlaceColor")));
    FSeparatorColor = ColorOfInt(ReadPropInt(QStringLiteral("separatorColor")));
    FShowSeparator = ReadPropBool(QStringLiteral("showSeparator"));
    Repaint();
}

// ====================================================================== menu

TBrimMenu::TBrimMenu(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                     int AZOrder)
    : TBrimMultiLinksTextComponent(AParentGroup, AComTypeID, APageLayer, AZOrder),
      FItemHeight(std::make_unique<TRange>(25, 16, 100, 1))
{
}

TBrimMenu::~TBrimMenu() = default;

void TBrimMenu::InitFromModel()
{
    TBrimMultiLinksTextComponent::InitFromModel();
    FItemHeight->CopyFromNewDatas(GetDefaultListItemHeight(), 16, 100, 1);
    InitDefaultText();
}

void TBrimMenu::InitializeCom()
{
    FBorderWeigh = 1;
    FSeparatorColor = 0xFF666666;
    TBrimMultiLinksTextComponent::InitializeCom();
    // The grey set before the base call holds just while that call runs; afterwards the separators
    // take the border colour.
    FSeparatorColor = BorderColor();
    // The grey glyphs are made once here, so that painting a disabled item does not have to tint a
    // bitmap each time.
    FDisabledArrowBmp = TintBitmap(SeparatorBitmap, 0xFFCCCCCC);
    FDisabledCheckBmp = TintBitmap(CheckMarkBitmap, 0xFFCCCCCC);
    FDisabledRadioBmp = TintBitmap(DotBitmap, 0xFFCCCCCC);
    SetWidth(200);
    SetSizeModes(TDirections{SmHori});
    SetMinSize(QSizeF(10, 10));
    // The height follows from the lines and is worked out in DoBeforeMeasureSize, so a measure has
    // to be requested.
    SetNeedMeasureSize(true);
}

void TBrimMenu::InitDefaultText()
{
    FText = MessageStrs[msgComDefaultTextMenu];
}

void TBrimMenu::DoSetText(const QString &AValue)
{
    if (IsBlankText(AValue))
        InitDefaultText();
    UpdateItemLinks(0, true);
    Repaint();
}

// A blank line counts as a separator, as does a run of one repeated sign. After trimming, "-",
// "---" and "==" pass, while "-=-" and "-Save-" do not.
bool TBrimMenu::IsSeparator(const QString &ALine)
{
    const QString t = ALine.trimmed();
    if (t.isEmpty())
        return true;
    const QChar first = t.at(0);
    if (first != QLatin1Char('-') && first != QLatin1Char('='))
        return false;
    for (const QChar c : t)
        if (c != first)
            return false;
    return true;
}

// Strips the markup from the outside in, so the order of the steps matters. "-x Bold,Ctrl+B>-"
// loses its dashes and becomes disabled, then gives a check mark, then a submenu arrow, and leaves
// the label "Bold" with the shortcut "Ctrl+B".
TMenuLine TBrimMenu::ParseLine(const QString &ALine)
{
    TMenuLine r;
    // Tested first, because a line such as "--" would otherwise pass for a disabled item with
    // nothing in it.
    if (IsSeparator(ALine)) {
        r.Separator = true;
        return r;
    }
    QString s = ALine;
    if (s.size() > 1 && s.startsWith(QLatin1Char('-')) && s.endsWith(QLatin1Char('-'))) {
        r.Disabled = true;
        s = s.mid(1, s.size() - 2).trimmed();
    }
    // Lower case makes "X " and "O " work as well. The space is required, so "Open" is not taken
    // for a radio item.
    const QString head = s.left(2).toLower();
    if (head == QLatin1String("o ")) {
        r.Mark = TMenuLine::mkRadio;
        s.remove(0, 2);
    } else if (head == QLatin1String("x ")) {
        r.Mark = TMenuLine::mkCheck;
        s.remove(0, 2);
    }
    if (s.endsWith(QLatin1Char('>'))) {
        r.SubMenu = true;
        s.chop(1);
    }
    const qsizetype comma = s.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        // The first comma divides the line, and later ones stay in the shortcut. At least one
        // character is kept, so ",Ctrl+O" gets the label "," and not an empty one.
        r.Label = s.left(std::max<qsizetype>(1, comma));
        r.Shortcut = s.mid(comma + 1);
    } else {
        r.Label = s;
    }
    // A line that was only its markup keeps a visible (blank) label.
    if (r.Label.isEmpty())
        r.Label = QStringLiteral(" ");
    return r;
}

void TBrimMenu::SetItemHeight(TRange *AValue)
{
    if (!AValue)
        return;
    FItemHeight->CopyFrom(AValue);
    SetNeedMeasureSize(true);
}

void TBrimMenu::SetSeparatorColor(TAlphaColor AValue)
{
    if (AValue == FSeparatorColor)
        return;
    FSeparatorColor = AValue;
    Repaint();
}

// A positive height is used up to MaxItemExtent. Without one the row follows the font: a measured
// text height of 15.8 is cut to 15 and gives 21.
float TBrimMenu::RowHeight() const
{
    const float v = FItemHeight->Value();
    if (std::isfinite(v) && v > 0)
        return std::min(v, webcoms::MaxItemExtent);
    return static_cast<float>(std::trunc(MeasureText(QStringLiteral("^p")).height())) + 6;
}

void TBrimMenu::DoBeforeMeasureSize()
{
    TBrimMultiLinksTextComponent::DoBeforeMeasureSize();
    const float v = FItemHeight->Value();
    // Written as a negation so that NaN is caught as well. The height taken from the font is
    // stored, and from then on it is the item height that gets saved.
    if (!(std::isfinite(v) && v > 0))
        FItemHeight->SetValue(RowHeight());
    const float row = RowHeight();
    qreal h = 0;
    for (const QString &line : Items())
        h += IsSeparator(line) ? 1 : row;
    SetHeight(static_cast<float>(h));
}

void TBrimMenu::DrawGlyph(TCanvas &Canvas, const QImage &AGlyph, int AKind, const QRectF &ARect, bool AGrey,
                          float AOpacity)
{
    if (ARect.width() <= 0 || ARect.height() <= 0)
        return;
    if (!AGlyph.isNull()) {
        Canvas.DrawBitmap(AGlyph, QRectF(AGlyph.rect()), ARect, AOpacity);
        return;
    }
    const TAlphaColor colour = AGrey ? 0xFFCCCCCC : 0xFF666666;
    switch (AKind) {
    case 0:
        webcoms::LogGlyphMissingOnce(QStringLiteral("separator"));
        webcoms::DrawChevron(Canvas, ARect, colour, AOpacity);
        break;
    case 1:
        webcoms::LogGlyphMissingOnce(QStringLiteral("CheckMark"));
        webcoms::DrawTick(Canvas, ARect, colour, AOpacity);
        break;
    default:
        webcoms::LogGlyphMissingOnce(QStringLiteral("Dot"));
        Canvas.FillEllipse(ARect, AOpacity, TBrush(TBrushKind::Solid, colour));
        break;
    }
}

void TBrimMenu::DrawCom(TCanvas &Canvas)
{
    ApplyCanvasFontTo(Canvas.Painter());
    const float opacity = AbsoluteOpacity();
    const QRectF local = LocalRect();
    FillRoundRect(Canvas.Painter(), local, 0, GetColor(), opacity, BorderVisible(), BorderColor());
    const QFont font = CanvasFont();
    const float row = RowHeight();
    const int count = static_cast<int>(Items().size());
    const qreal W = Width();
    qreal y = 0;
    int i = 0;
    for (; i < count; ++i) {
        const TMenuLine line = ParseLine(Items().at(i));
        if (line.Separator) {
            DrawPixelLine(Canvas.Painter(), QPointF(local.left() + 3, y + 1), QPointF(local.right() - 3, y + 1),
                          FSeparatorColor, opacity, true);
            y += 1;
            webcoms::SetItemArea(this, i, QRectF());
        } else {
            if (i == SelectedIndex()) {
                QRectF band(local.left() + FBorderWeigh, y, local.width() - 2 * FBorderWeigh, row);
                if (i == 0)
                    band.setTop(band.top() + FBorderWeigh);
                if (i == count - 1)
                    band.setBottom(band.bottom() - FBorderWeigh);
                Canvas.FillRect(band, 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, SelectedColor()));
            }
            const QRectF item(QPointF(local.left(), y), QPointF(local.right() - 6, y + row));
            const qreal mid = item.center().y();
            const TAlphaColor colour = line.Disabled ? 0xFFCCCCCC : TextColor();
            if (line.Mark == TMenuLine::mkRadio) {
                QRectF r(QPointF(local.left() + 5, mid - 4), QPointF(local.left() + 13, mid + 4));
                r.setRight(std::min(r.right(), W));
                DrawGlyph(Canvas, line.Disabled ? FDisabledRadioBmp : DotBitmap, 2, r, line.Disabled, opacity);
            } else if (line.Mark == TMenuLine::mkCheck) {
                QRectF r(QPointF(local.left() + 5, mid - 8), QPointF(local.left() + 21, mid + 8));
                r.setRight(std::min(r.right(), W));
                DrawGlyph(Canvas, line.Disabled ? FDisabledCheckBmp : CheckMarkBitmap, 1, r, line.Disabled, opacity);
            }
            DrawItemText(Canvas, QRectF(QPointF(item.left() + 26, item.top()), item.bottomRight()), line.Label, font,
                         colour, TTextAlign::Leading, TTextAlign::Center, opacity);
            if (line.SubMenu) {
                const QImage &glyph = line.Disabled ? FDisabledArrowBmp : SeparatorBitmap;
                const QSizeF size = glyph.isNull() ? QSizeF(8, 10) : QSizeF(glyph.size());
                QRectF r(item.right() - size.width(), mid - size.height() / 2, size.width(), size.height());
                if (r.left() < 0)
                    r.moveLeft(0);
                DrawGlyph(Canvas, glyph, 0, r, line.Disabled, opacity);
            }
            if (!line.Shortcut.isEmpty()) {
                const qreal sw = std::ceil(MeasureText(line.Shortcut).width());
                QRectF r(QPointF(item.right() - sw - 12, item.top()), item.bottomRight());
                if (r.left() < 0)
                    r.setLeft(0);
                DrawItemText(Canvas, r, line.Shortcut, font, colour, TTextAlign::Leading, TTextAlign::Center,
                             opacity);
            }
            if (webcoms::SetItemArea(this, i, QRectF(QPointF(item.left(), item.top()), QPointF(W, item.bottom()))))
                DrawLinkFlag(Canvas, i);
            y += row;
        }
        if (y > local.bottom()) {
            ++i;
            break;
        }
    }
    webcoms::ClearItemAreasFrom(this, i);
}

void TBrimMenu::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimMultiLinksTextComponent::PropertyToXML(AComNode);
    WritePropFloat(QStringLiteral("itemHeight"), FItemHeight->Value());
    WritePropInt(QStringLiteral("separatorColor"), static_cast<quint32>(FSeparatorColor));
}

void TBrimMenu::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimMultiLinksTextComponent::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    FItemHeight->SetValue(ReadPropFloat(QStringLiteral("itemHeight")));
    SetSeparatorColor(ColorOfInt(ReadPropInt(QStringLiteral("separatorColor"))));
    SetNeedMeasureSize(true);
}
