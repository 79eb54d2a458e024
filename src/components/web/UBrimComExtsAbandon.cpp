// Title, subtitle, form, combo box, icon button, icon label, alarm icon and
// avatar of earlier versions.
#include "components/web/UBrimComExtsAbandon.h"

#include "components/basic/UBrimComAssets.h"
#include "components/core/UBrimComModels.h"
#include "components/core/UBrimFactory.h"
#include "components/core/UBrimGroup.h"
#include "components/web/UBrimComExtsExtend.h"
#include "components/web/UBrimWebHelpers.h"
#include "libs/vxlib/UGraphicsUtils.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "pcommon/language/UMessageID.h"
#include "talvik/TalvikSystemUtils.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <cmath>
#include <type_traits>

namespace {

// Gives each component class a plain function with one common signature, so that RegisterCreator
// can take it as a creator; the class itself is fixed by the template argument.
template <class T>
TBrimComponent *CreateRetiredCom(TBrimGroup *AGroup, const QString &ATypeID, IPageWorkerLayer *APageLayer,
                                 int AZOrder)
{
    return TBrimComponent::Construct<T>(GroupIntf(AGroup), ATypeID, APageLayer, AZOrder);
}

// Tells the page's editor that the named properties changed. A component without a page layer, or
// a layer without a worker editor, has nobody to tell, and the call does nothing.
void RetiredNotify(TBrimComponent *ACom, const QStringList &ANames)
{
    if (ACom->PageLayer())
        if (IWorkerEditor *editor = ACom->PageLayer()->GetWorkerEditor())
            editor->NotifyPropertiesChange(ACom, ANames, false);
}

void RetiredShowIconLibrary(TBrimComponent *ACom)
{
    if (ACom->PageLayer())
        ACom->PageLayer()->SwitchLibraryPanel(LtIcon);
}

// ACount is the number of enumerators, which must run from 0 without gaps. With ACount 4 the
// values 0 to 3 pass, while -1 or 4 become enumerator 0, so a switch or a name lookup gets a value
// it knows.
template <class T>
T RetiredEnumOrFirst(T AValue, int ACount)
{
    return static_cast<int>(AValue) >= 0 && static_cast<int>(AValue) < ACount ? AValue : static_cast<T>(0);
}

// Limits a finite value to AMin..AMax. NaN and both infinities give ADefault, not the nearer
// limit: std::clamp would let NaN through, and converting that to an integer later is undefined.
// AMin must not exceed AMax.
float RetiredExtent(float AValue, float AMin, float AMax, float ADefault)
{
    return std::isfinite(AValue) ? std::clamp(AValue, AMin, AMax) : ADefault;
}

const QString RetiredIconNode = QStringLiteral("icon");
const QString RetiredURL = QStringLiteral("URL");

} // namespace

// Ties the type ids to the classes. The ids are lookup keys and need not match the class names:
// "BigTitle" makes a TBrimTitle and "Webcam" a TBrimAvatar, so renaming a class must leave its
// string alone.
void RegisterRetiredComponents()
{
    BrimFactory->RegisterCreator(QStringLiteral("BigTitle"), CreateRetiredCom<TBrimTitle>, &TBrimTitle::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("Subtitle"), CreateRetiredCom<TBrimSubtitle>, &TBrimSubtitle::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("Form"), CreateRetiredCom<TBrimFormComponent>, &TBrimFormComponent::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("ComboBox"), CreateRetiredCom<TBrimComboBox>, &TBrimComboBox::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("IconButton"), CreateRetiredCom<TBrimIconButton>, &TBrimIconButton::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("IconLabel"), CreateRetiredCom<TBrimIconLabel>, &TBrimIconLabel::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("AlarmIcon"), CreateRetiredCom<TBrimAlarmIcon>, &TBrimAlarmIcon::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("Webcam"), CreateRetiredCom<TBrimAvatar>, &TBrimAvatar::staticMetaObject);
}

// Draws a small picture in code for use when the model supplies none. Both if-chains compare the
// same names: the first fixes the size, the second the drawing. A name without its own size gets
// 48 by 48, and one without its own drawing gets a plain grey square.
QImage RetiredPicture(const QString &AName)
{
    QSize size(48, 48);
    if (AName == QLatin1String("Empty"))
        size = QSize(47, 47);
    else if (AName == QLatin1String("alarmIcon"))
        size = QSize(128, 127);
    else if (AName == QLatin1String("alarm"))
        size = QSize(44, 45);
    else if (AName == QLatin1String("webcam"))
        size = QSize(128, 128);
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so without this fill the parts left undrawn would
    // show noise.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(QPointF(0, 0), QSizeF(size));
    if (AName == QLatin1String("gt")) {
        QPen pen(QColor(0x44, 0x44, 0x44), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.drawPolyline(QPolygonF({QPointF(18, 10), QPointF(32, 24), QPointF(18, 38)}));
    } else if (AName == QLatin1String("Empty")) {
        p.setPen(QPen(QColor(0x99, 0x99, 0x99), 1));
        p.setBrush(QColor(0xF2, 0xF2, 0xF2));
        // A pen straddles the line it draws, so the half-pixel inset puts the 1-wide outline on
        // whole pixels and inside the image.
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    } else if (AName == QLatin1String("alarmIcon")) {
        p.setPen(QPen(QColor(0x99, 0x99, 0x99), 4));
        p.setBrush(Qt::white);
        p.drawRoundedRect(r.adjusted(4, 4, -4, -4), 22, 22);
    } else if (AName == QLatin1String("alarm")) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xE5, 0x39, 0x35));
        p.drawEllipse(r.adjusted(1, 1, -1, -1));
    } else if (AName == QLatin1String("Email")) {
        p.setPen(QPen(QColor(0x44, 0x44, 0x44), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawRect(QRectF(6, 12, 36, 24));
        p.drawPolyline(QPolygonF({QPointF(6, 12), QPointF(24, 27), QPointF(42, 12)}));
    } else if (AName == QLatin1String("webcam")) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xDD, 0xDD, 0xDD));
        p.drawRect(r);
        p.setBrush(QColor(0xAA, 0xAA, 0xAA));
        p.drawEllipse(QRectF(40, 22, 48, 48));
        // Qt counts angles in sixteenths of a degree, so 180 * 16 is the upper half of the
        // ellipse. The ellipse runs from y 78 to 178, its upper half from 78 to 128, which is
        // exactly the bottom edge of the picture.
        p.drawChord(QRectF(18, 78, 92, 100), 0, 180 * 16);
    } else {
        p.fillRect(r, QColor(0xCC, 0xCC, 0xCC));
    }
    return img;
}

// ====================================================================== title and subtitle

void TBrimTitle::InitializeCom()
{
    TBrimTextComponent::InitializeCom();
    // The catalogue sizes the title's text (40, and 18 for the subtitle).
    const int size = webcoms::ModelNumber(this, "textSize", TextSize());
    // A size of zero or less is ignored, and the text keeps the size the base set up.
    if (size > 0)
        SetTextSize(size);
    // No size mode is set, because with auto size on the text decides both extents in
    // DoBeforeMeasureSize.
    SetSizeModes(TDirections());
    SetIsAutoSize(true);
}

void TBrimTitle::InitFromModel()
{
    // The base runs first, so the default text written afterwards is the one that stays.
    TBrimTextComponent::InitFromModel();
    InitDefaultText();
}

void TBrimTitle::InitDefaultText()
{
    // Writes the field directly and so does not pass through DoSetText or ask for a new
    // measurement; callers that need one request it themselves.
    FText = MessageStrs[msgComDefaultTextTitle];
}

void TBrimTitle::DoBeforeMeasureSize()
{
    TBrimTextComponent::DoBeforeMeasureSize();
    // Without auto size the extents were chosen elsewhere and must survive a measurement.
    if (!IsAutoSize())
        return;
    // An empty title is measured as one blank, so it keeps the height of a line and does not
    // collapse to nothing.
    const QString t = FText.isEmpty() ? QStringLiteral(" ") : FText;
    // Both extents are rounded up, never down, so the text is not cut off: a measured width of
    // 80.2 gives 81.
    SetSize(static_cast<float>(std::ceil(TextWidthPadded(CanvasFont(), t))),
            static_cast<float>(std::ceil(MeasureText(t).height())));
}

void TBrimTitle::DoSetIsAutoSize(bool AValue)
{
    TBrimTextComponent::DoSetIsAutoSize(AValue);
    SetNeedMeasureSize(true);
    // With auto size the mode set is emptied, since the text gives both extents. Without it only
    // SmHori is set, and a locked size leaves the modes as they are.
    if (IsAutoSize())
        SetSizeModes(TDirections());
    else if (!SizeLocked())
        SetSizeModes(TDirections{SmHori});
}

void TBrimTitle::DrawCom(TCanvas &Canvas)
{
    ApplyCanvasFontTo(Canvas.Painter());
    QRectF content;
    GetContentRect(content);
    DrawItemText(Canvas, content, FText, CanvasFont(), TextColor(), webcoms::HAlignOf(GetTextHAlign()),
                 TTextAlign::Center, AbsoluteOpacity());
}

void TBrimSubtitle::InitDefaultText()
{
    FText = MessageStrs[msgComDefaultTextSubTitle];
}

// AValue is only tested, not stored: an empty value brings the default text back, and the rest
// works on FText. The measurement is requested in both cases, as either text may have another
// width.
void TBrimSubtitle::DoSetText(const QString &AValue)
{
    if (AValue.isEmpty())
        InitDefaultText();
    SetNeedMeasureSize(true);
}

void TBrimSubtitle::DoBeforeMeasureSize()
{
    TBrimTitle::DoBeforeMeasureSize();
    Repaint();
}

void TBrimSubtitle::DrawCom(TCanvas &Canvas)
{
    ApplyCanvasFontTo(Canvas.Painter());
    // Uses the whole local rectangle, where the title uses the content rectangle. Right-aligned
    // text is therefore held 4 units off the edge by hand.
    QRectF r = LocalRect();
    if (GetTextHAlign() == HaRight)
        r.setRight(r.right() - 4);
    DrawItemText(Canvas, r, FText, CanvasFont(), TextColor(), webcoms::HAlignOf(GetTextHAlign()), TTextAlign::Center,
                 AbsoluteOpacity());
}

// ====================================================================== form

TBrimFormComponent::TBrimFormComponent(IBrimComGroup *AParentGroup, const QString &AComTypeID,
                                       IPageWorkerLayer *APageLayer, int AZOrder)
    : TBrimTextComponent(AParentGroup, AComTypeID, APageLayer, AZOrder), FGap(std::make_unique<TRange>(10, 2, 40, 1))
{
}

// std::unique_ptr needs the complete TRange type wherever the destructor is compiled, and here it
// is known.
TBrimFormComponent::~TBrimFormComponent() = default;

void TBrimFormComponent::InitializeCom()
{
    TBrimTextComponent::InitializeCom();
    SetWidth(400);
    // Only the width is open to resizing: the height follows from the rows in AdjustHeight, and a
    // height set by hand would be overwritten at the next measurement.
    SetSizeModes(TDirections{SmHori});
}

void TBrimFormComponent::InitFromModel()
{
    TBrimTextComponent::InitFromModel();
    InitDefaultText();
}

void TBrimFormComponent::InitDefaultText()
{
    FText = MessageStrs[msgComDefaultTextForm];
}

// Rebuilds FText without its empty lines, so that each remaining line becomes one form row. Three
// lines "a", "" and "b" end up as "a\r\nb"; trimming removes the last line break. When nothing is
// left the default form comes back.
void TBrimFormComponent::DoSetText(const QString &AValue)
{
    QStringList lines;
    SplitText(lines, 0, FText);
    QString rebuilt;
    for (const QString &l : lines)
        if (!l.isEmpty())
            rebuilt += l + QStringLiteral("\r\n");
    FText = rebuilt.trimmed();
    if (FText.isEmpty())
        InitDefaultText();
}

// The gap as painting and height use it: a whole number from 0 to 1000, with 10 for a value that
// is not finite. Fractions are dropped, so 10.7 counts as 10.
int TBrimFormComponent::PaintGap() const
{
    return static_cast<int>(RetiredExtent(FGap->Value(), 0, 1000, 10));
}

void TBrimFormComponent::SetGap(TRange *AValue)
{
    if (!AValue)
        return;
    // The values are copied, so the caller keeps its TRange. The parsed rows do not depend on the
    // gap, and adding up the height again is enough; no line is parsed or measured anew.
    FGap->CopyFrom(AValue);
    AdjustHeight();
    Repaint();
}

void TBrimFormComponent::SetBorderColor(TAlphaColor AValue)
{
    SetNeedMeasureSize(true);
    TBrimTextComponent::SetBorderColor(AValue);
}

// Turns one text line into a form row. The text before the first comma is the label, the text
// after the last comma may be a marker for the kind and width of the field, and what lies between
// is the value. "Name,Bob,50" gives an input labelled Name, with the value Bob and 50 percent
// width.
TBrimFormComponent::TFormRow TBrimFormComponent::ParseLine(const QString &ALine, int AAAWidth)
{
    TFormRow row;
    const QString line = ALine.trimmed();
    if (line.isEmpty())
        return row;
    // Percent of the room to the right of the labels; rows without a width marker fill it.
    row.Width = 100;
    const int first = line.indexOf(QLatin1Char(','));
    const int last = line.lastIndexOf(QLatin1Char(','));
    row.Label = first < 0 ? line : line.left(first);
    static const QRegularExpression digit(QStringLiteral("\\d"));
    // No digit means full width. A number is capped at 100 and then raised to at least AAAWidth:
    // with AAAWidth 30, "50" stays 50, "250" becomes 100 and "10" becomes 30. Digits mixed with
    // other characters do not convert and count as 5 before that lower limit.
    const auto markerWidth = [&](const QString &AMarker) {
        if (!AMarker.contains(digit))
            return 100;
        bool ok = false;
        int v = AMarker.trimmed().toInt(&ok);
        if (!ok)
            v = 5;
        return std::max(std::min(v, 100), AAAWidth);
    };
    // A marker needs two different commas. With a single comma the last part is the value, even if
    // it looks like a marker.
    if (first >= 0 && last > first) {
        // Lower case lets "(O)", "[X]" and "V50" work like "(o)", "[x]" and "v50".
        QString marker = line.mid(last + 1).trimmed().toLower();
        // Commas inside this part are kept, because radio and check rows split it into options
        // later: "Size,S,M,()" gives "S,M".
        const QString between = line.mid(first + 1, last - first - 1);
        if (marker == QLatin1String("()")) {
            row.Type = FmRadio;
            row.Value = between;
        } else if (marker == QLatin1String("(o)")) {
            row.Type = FmRadioSelect;
            row.Value = between;
        } else if (marker == QLatin1String("[]")) {
            row.Type = FmCheck;
            row.Value = between;
        } else if (marker == QLatin1String("[x]")) {
            row.Type = FmCheckSelect;
            row.Value = between;
        } else if (marker.startsWith(QLatin1Char('v'))) {
            row.Type = FmCombo;
            // Only the letter goes, and the rest is read as the width: "v50" is a combo of 50
            // percent, and a bare "v" one of full width.
            marker.remove(0, 1);
            row.Value = between;
            row.Width = markerWidth(marker);
        } else if (marker.startsWith(QLatin1Char('='))) {
            row.Type = FmArea;
            // As with the combo, what follows the sign is the width, so "=50" is a text area of 50
            // percent.
            marker.remove(0, 1);
            row.Value = between;
            row.Width = markerWidth(marker);
        } else {
            row.Type = FmInput;
            // A last part with a digit is taken as the width and left out of the value. Without a
            // digit it was ordinary text with a comma in it, so "Address,a,b" keeps the value
            // "a,b", taken from the line in its original case.
            row.Value = marker.contains(digit) ? between : line.mid(first + 1);
            row.Width = markerWidth(marker);
        }
        return row;
    }
    row.Type = FmInput;
    row.Value = first < 0 ? QString() : line.mid(first + 1);
    // A final equals sign asks for a text area unless a backslash stands before it: "Note=" is an
    // area labelled Note, while "Note\=" stays an input and keeps both characters. A line that is
    // only "=" is a plain label.
    if (line.size() > 1 && line.endsWith(QLatin1Char('=')) && line.at(line.size() - 2) != QLatin1Char('\\')) {
        row.Type = FmArea;
        // The sign sits at the end of whichever part closes the line: the label when there is no
        // comma, otherwise the value.
        if (first < 0)
            row.Label.chop(1);
        else
            row.Value.chop(1);
    }
    return row;
}

// Parses the lines into FRows and finds the widest label before the height is worked out. DrawCom
// relies on FRows, FLabelWidth and FRowHeight from here, so a text or font change shows only after
// a new measurement.
void TBrimFormComponent::DoBeforeMeasureSize()
{
    TBrimTextComponent::DoBeforeMeasureSize();
    UpdateItemLinks(0, true);
    FLabelWidth = 0;
    FRows.clear();
    // The width of three letters in the current font, passed to ParseLine as the lower limit for a
    // field's width number.
    const int aaa = static_cast<int>(std::ceil(MeasureText(QStringLiteral("AAA")).width()));
    for (const QString &line : Items()) {
        FRows.push_back(ParseLine(line, aaa));
        // All fields start at one x position, to the right of the widest label, so the labels form
        // a column.
        if (FRows.back().Type != FmNone && !FRows.back().Label.isEmpty())
            FLabelWidth = std::max(FLabelWidth, static_cast<int>(std::ceil(MeasureText(FRows.back().Label).width())));
    }
    // Rows are higher on mobile and pad pages. This must be settled before AdjustHeight, which
    // multiplies by it.
    FRowHeight = IsMobilePlatform() ? 36 : 24;
    if (PageLayer() && PageLayer()->GetPageDocumentPlatform() == MtPad)
        FRowHeight = 36;
    AdjustHeight();
}

void TBrimFormComponent::AdjustHeight()
{
    // Without rows the height stays as it is. The return also protects the gap sum below, where
    // size() - 1 on an empty list would wrap around to a huge unsigned number.
    if (FRows.empty())
        return;
    int h = 0;
    // A text area counts as three rows. An input, an area and another input, 24 high with a gap of
    // 10, give 24 + 72 + 24 + 2 * 10 = 140.
    for (const TFormRow &r : FRows)
        h += r.Type == FmArea ? 3 * FRowHeight : FRowHeight;
    h += static_cast<int>(FRows.size() - 1) * PaintGap();
    SetHeight(static_cast<float>(h));
}

void TBrimFormComponent::DrawCom(TCanvas &Canvas)
{
    ApplyCanvasFontTo(Canvas.Painter());
    const float opacity = AbsoluteOpacity();
    const QFont font = CanvasFont();
    const qreal W = Width();
    const qreal H = Height();
    // A tenth of the row height, cut to a whole number: 2 for 24 and 3 for 36.
    const int pad = static_cast<int>(0.1 * FRowHeight);
    TStrokeBrush stroke(TBrushKind::Solid, 0xFF666666);
    const TBrush white(TBrushKind::Solid, 0xFFFFFFFF);
    qreal y = 0;
    for (int i = 0; i < static_cast<int>(FRows.size()) && i < webcoms::MaxPaintRows; ++i) {
        // A row that starts below the component is not drawn. The areas from this row on are
        // cleared as well, because they would otherwise keep the places of an earlier layout.
        if (y > H) {
            webcoms::ClearItemAreasFrom(this, i);
            break;
        }
        const TFormRow &row = FRows[i];
        const qreal rowBottom = std::trunc(std::min<qreal>(y + FRowHeight, H));
        DrawItemText(Canvas, QRectF(QPointF(0, y + pad), QPointF(std::min<qreal>(W, FLabelWidth), rowBottom - pad)),
                     row.Label, font, TextColor(), webcoms::HAlignOf(GetTextHAlign()), TTextAlign::Center, opacity);
        qreal x = FLabelWidth + 6;
        qreal boxBottom = rowBottom;
        if (row.Type == FmInput || row.Type == FmArea || row.Type == FmCombo) {
            // With W 400 and a label width of 54, x is 60; a width of 50 percent then ends at 60 +
            // 0.5 * 340 = 230.
            const qreal right = std::trunc(x + row.Width / 100.0 * (W - x));
            QRectF box(QPointF(x, y), QPointF(std::min(right, W), rowBottom));
            // Two more rows make three, the same amount AdjustHeight allowed for an area.
            if (row.Type == FmArea)
                box.setBottom(std::min(H, box.bottom() + 2 * FRowHeight));
            boxBottom = box.bottom();
            if (box.width() > 0) {
                // White lies under the component's colour, so a translucent colour mixes with
                // white and not with what is behind the form. Combos skip the second fill and stay
                // white.
                Canvas.FillRect(box, 0, 0, AllCorners, opacity, white);
                if (row.Type != FmCombo) {
                    Canvas.FillRect(box, 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, GetColor()));
                    Canvas.DrawRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 0, 0, AllCorners, opacity, stroke);
                } else {
                    Canvas.DrawRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 0, 0, AllCorners, opacity, stroke);
                    // Separates the arrow field, 20 wide; a box no wider than it is high has no
                    // room for it.
                    if (box.width() > box.height())
                        Canvas.DrawLine(QPointF(box.right() - 20.5, box.top()), QPointF(box.right() - 20.5, box.bottom()),
                                        opacity, stroke);
                    if (box.width() >= 20) {
                        // The triangle is 8 wide and starts 14 before the right edge, so its
                        // middle lies 10 before it, the centre of the arrow field.
                        const qreal l = box.right() - 14;
                        const qreal t = box.center().y() - 3;
                        QPainterPath tri;
                        tri.moveTo(l, t);
                        tri.lineTo(l + 8, t);
                        tri.lineTo(l + 4, t + 6);
                        tri.closeSubpath();
                        Canvas.FillPath(tri, opacity, TBrush(TBrushKind::Solid, 0xFF666666));
                    }
                }
            }
            // The text keeps 6 units from the sides, and in a combo it ends before the arrow
            // field. A narrow field can make this rectangle negative, which is why its size is
            // tested before drawing.
            const QRectF valueRect(QPointF(x + 6, y + pad),
                                   QPointF(right - 6 - (row.Type == FmCombo ? 20 : 0), boxBottom - pad));
            if (valueRect.width() > 0 && valueRect.height() > 0) {
                if (row.Type == FmArea) {
                    TTextLayoutParams p;
                    p.Text = row.Value;
                    p.Font = font;
                    p.Color = TextColor();
                    p.VertAlign = TTextAlign::Leading;
                    p.WordWrap = true;
                    // Wrapped text can be longer than the area and has to be clipped. Saving and
                    // restoring the state keeps the clip from reaching the rows after it.
                    Canvas.SaveState();
                    Canvas.IntersectClipRect(valueRect);
                    Canvas.FillText(valueRect, p, opacity);
                    Canvas.RestoreState();
                } else {
                    DrawItemText(Canvas, valueRect, row.Value, font, TextColor(), TTextAlign::Leading,
                                 TTextAlign::Center, opacity);
                }
            }
        } else if (row.Type != FmNone && x <= W) {
            // Each comma-separated option gets its own mark. The kind belongs to the row, so a
            // selected kind draws all of its options as selected.
            for (const QString &option : row.Value.split(QLatin1Char(','))) {
                // Centres the 14-unit mark in the row: 5 from the top in a row of 24, and 11 in
                // one of 36.
                const QRectF mark(std::round(x), std::round(y + (FRowHeight - 14) / 2.0), 14, 14);
                if (row.Type == FmCheck || row.Type == FmCheckSelect)
                    DrawCheckMark(Canvas, mark, 0xFF666666, row.Type == FmCheckSelect, opacity);
                else
                    DrawRadioMark(Canvas, mark, 0xFF666666, row.Type == FmRadioSelect, opacity);
                const qreal tw = option.isEmpty() ? 0 : MeasureText(option).width();
                const QRectF text(QPointF(x + 20, y), QPointF(std::min(x + 20 + tw, W), y + FRowHeight));
                // The row ends at the first option whose text has no width, either because the
                // right edge is reached or because the option is empty. Its mark has already been
                // drawn by then.
                if (text.width() <= 0)
                    break;
                DrawItemText(Canvas, text, option, font, TextColor(), TTextAlign::Leading, TTextAlign::Center, opacity);
                // Moves past the text, the 20 units for the mark and 6 more as the space before
                // the next option.
                x += std::ceil(tw) + 26;
            }
        }
        // The clickable area spans the full width, label included, and reaches down to the bottom
        // of a text area.
        const QRectF area(QPointF(0, y), QPointF(W, std::max(rowBottom, boxBottom)));
        if (webcoms::SetItemArea(this, i, area))
            DrawLinkFlag(Canvas, i);
        y = std::max(rowBottom, boxBottom) + std::max(2, PaintGap());
    }
}

void TBrimFormComponent::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimTextComponent::PropertyToXML(AComNode);
    // The limits keep the conversion to an integer defined even for extreme values, and a value
    // that is not finite is written as 10. Fractions are cut off.
    WritePropInt(QStringLiteral("gap"), static_cast<qint64>(RetiredExtent(FGap->Value(), -1e9f, 1e9f, 10)));
}

void TBrimFormComponent::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimTextComponent::XMLToProperty(AComNode);
    // The reader is pointed at this component's node after the base has read, so the property
    // reads below come from the right element.
    XmlReader()->SetComXmlNode(AComNode);
    // Works on a copy, so that the limits of FGap are kept and only the value is new. SetGap then
    // takes it over and also updates the height.
    TRange gap;
    gap.CopyFrom(FGap.get());
    gap.SetValue(static_cast<float>(ReadPropInt(QStringLiteral("gap"))));
    SetGap(&gap);
}

// ====================================================================== combo box

void TBrimComboBox::InitializeCom()
{
    TBrimTextComponent::InitializeCom();
    SetColor(0xFFFFFFFF);
    SetSizeModes(TDirections{SmHori, SmVert});
    SetMinSize(QSizeF(30, 16));
    // DrawCom paints the box, arrow and list itself, so the automatic skin drawing is turned off.
    SetIsAutoDrawSkin(false);
    TBrimComponent::SetSize(102, GetDefaultInputHeight());
    // FBaseHeight is the height of the closed box. It is kept apart from Height(), which grows by
    // the lines when the list is open.
    FBaseHeight = Height();
}

// The first item stands for the closed box, put there by DoSetText, so the lines of the list are
// the items after it.
QStringList TBrimComboBox::Lines() const
{
    QStringList lines = Items();
    if (!lines.isEmpty())
        lines.removeFirst();
    return lines;
}

// The selection counts from 1 and 0 means none: with the lines "a" and "b", 2 gives "b", while 0
// and 3 give an empty string.
QString TBrimComboBox::ShownLine() const
{
    const QStringList lines = Lines();
    const int sel = SelectedIndex();
    return sel > 0 && sel <= lines.size() ? lines.at(sel - 1) : QString();
}

void TBrimComboBox::DoSetText(const QString &AValue)
{
    // Taken only while closed; the height of an open list would spoil the base height.
    if (!FDropDown)
        FBaseHeight = Height();
    if (AValue.isEmpty())
        InitDefaultText();
    TBrimLinks *links = LinkList();
    // The closed box keeps its own link (link 0) before the line links.
    auto kept = std::make_unique<TBrimLink>();
    // Copied before the list is changed, since the deletion and the update below can remove or
    // reorder the link it comes from.
    if (links && SelectedIndex() >= 0 && SelectedIndex() < links->Count())
        kept->Assign(*links->Items[SelectedIndex()]);
    QStringList lines;
    SplitText(lines, 0, FText);
    // More links than lines means that the closed box still has its link in front. It is removed
    // so that the links match the lines again during the update: with 3 lines and 4 links, link 0
    // goes. A single link is left alone.
    if (links && links->Count() > lines.size() && links->Count() != 1)
        links->Items.Delete(0);
    UpdateItemLinks(0, true);
    FSelectedIndex = std::min(FSelectedIndex, static_cast<int>(lines.size()) - 1);
    TInteractiveEntry *extra = AddEntry();
    if (!lines.isEmpty()) {
        if (links) {
            // Puts the box's link back in front with the contents saved above. From here on link 0
            // belongs to the box and link i + 1 to line i.
            auto *first = new TBrimLink();
            InitNewLink(first);
            first->Assign(*kept);
            links->Items.Insert(0, first);
        }
        const int sel = FSelectedIndex;
        // Shifts the texts in the same way as the links: entry 0 is the text the closed box shows,
        // empty when nothing is selected. Lines() depends on this extra entry.
        FTextItemsList.insert(0, sel <= 0 ? QString() : lines.value(sel - 1));
        if (extra)
            extra->Title = FTextItemsList.first();
    } else if (links && links->Count() == 0) {
        AddLink(QString())->Title = MessageStrs[msgLink];
    }
    UpdateLinkEnabled();
}

// While the list is closed only link 0, the box, can be followed; the lines are not visible then.
// Must run after each change of the open state, the selection or the links.
void TBrimComboBox::UpdateLinkEnabled()
{
    TBrimLinks *links = LinkList();
    if (!links)
        return;
    for (int i = 0; i < links->Count(); ++i)
        links->Items[i]->Enabled = FDropDown || i == 0;
}

void TBrimComboBox::DoSetSelectedIndex()
{
    // A negative index becomes 0, meaning no selection. There is no upper limit here, so code that
    // uses the index checks it against the lines.
    if (FSelectedIndex < 0)
        FSelectedIndex = 0;
    UpdateLinkEnabled();
    Repaint();
}

void TBrimComboBox::DoSetPropInitiaToInspector()
{
    TBrimTextComponent::DoSetPropInitiaToInspector();
    // Items() counts the closed box too, so 2 means that there is at least one line to unfold.
    EnablePropInInspector(QStringLiteral("IsUnfolded"), Items().size() >= 2);
}

void TBrimComboBox::DoSetSizeLocked(bool AValue)
{
    TBrimTextComponent::DoSetSizeLocked(AValue);
    // Unlocking restores the modes that fit the state: an open box gets its height from its lines,
    // so only the width is open to resizing.
    if (!AValue)
        SetSizeModes(FDropDown ? TDirections{SmHori} : TDirections{SmHori, SmVert});
}

void TBrimComboBox::SetIsUnfolded(bool AValue)
{
    // Set first, because UpdateLinkEnabled, the size modes and the measurement all read the new
    // state.
    FDropDown = AValue;
    UpdateLinkEnabled();
    if (FDropDown) {
        // If the box is lower than the remembered height, the real height counts, so that opening
        // does not make the box itself taller.
        if (Height() < FBaseHeight)
            FBaseHeight = Height();
        if (!SizeLocked())
            SetSizeModes(TDirections{SmHori});
    } else if (!SizeLocked()) {
        SetSizeModes(TDirections{SmHori, SmVert});
        EnablePropInInspector(QStringLiteral("Height"), true);
    }
    SetNeedMeasureSize(true);
    RetiredNotify(this, {QStringLiteral("Height")});
    Repaint();
}

// The base height for measuring and drawing, from 1 to 100000, with 24 for a value that is not
// finite. A stored height can be anything, so both go through here.
float TBrimComboBox::PaintBaseHeight() const
{
    return RetiredExtent(FBaseHeight, 1, 100000, 24);
}

void TBrimComboBox::DoBeforeMeasureSize()
{
    TBrimTextComponent::DoBeforeMeasureSize();
    float h = PaintBaseHeight();
    if (FDropDown) {
        // The sample has tall letters and descenders, and the 2 extra units are the space DrawCom
        // leaves between lines. With a base of 24 and a text height of 15.3 a row takes 16 + 2,
        // and three lines give 24 + 54 = 78.
        const qreal row = std::ceil(MeasureText(QStringLiteral("^Ljp")).height()) + 2;
        h += static_cast<float>(row * Lines().size());
    }
    SetHeight(h);
}

void TBrimComboBox::Resize()
{
    TBrimTextComponent::Resize();
    // Without this condition the unfolded height set by DoBeforeMeasureSize would become the base,
    // and the list would grow with each measurement.
    if (!FDropDown)
        FBaseHeight = Height();
}

void TBrimComboBox::DrawCom(TCanvas &Canvas)
{
    ApplyCanvasFontTo(Canvas.Painter());
    const float opacity = AbsoluteOpacity();
    const bool disabled = Status() == MsDisabled;
    const TAlphaColor border = disabled ? 0xFFCCCCCC : BorderColor();
    const qreal W = Width();
    const qreal base = PaintBaseHeight();
    Canvas.FillRect(LocalRect(), 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, 0xFFFFFFFF));
    // The component's colour covers the box except for the arrow field, 20 wide, which stays
    // white. The limit of 0 avoids a negative width in a very narrow box.
    Canvas.FillRect(QRectF(0, 0, std::max<qreal>(0, W - 20), base), 0, 0, AllCorners, opacity,
                    TBrush(TBrushKind::Solid, GetColor()));
    TStrokeBrush stroke(TBrushKind::Solid, border);
    const QRectF box = QRectF(0, 0, W, base).adjusted(0.5, 0.5, -0.5, -0.5);
    Canvas.DrawRect(box, 0, 0, AllCorners, opacity, stroke);
    if (W > 20)
        Canvas.DrawLine(QPointF(box.right() - 20, box.top()), QPointF(box.right() - 20, box.bottom()), opacity, stroke);
    if (W > 15) {
        // The triangle is 8 wide and centred 10 before the right edge, in the middle of the arrow
        // field.
        const qreal l = std::round(W - 10 - 4);
        const qreal t = std::round(base / 2 - 3);
        QPainterPath tri;
        tri.moveTo(l, t);
        tri.lineTo(l + 8, t);
        tri.lineTo(l + 4, t + 6);
        tri.closeSubpath();
        Canvas.FillPath(tri, opacity, TBrush(TBrushKind::Solid, border));
    }
    // Item 0 is the closed box. When the list is open its area ends at the base height, so that it
    // does not cover the lines below.
    webcoms::SetItemArea(this, 0, FDropDown ? QRectF(0, 0, W, base) : LocalRect());
    DrawLinkFlag(Canvas, 0);
    const QStringList lines = Lines();
    // Reset before either return below, so that a closed or empty list leaves no row rectangles
    // from an earlier paint.
    FRowRects.assign(lines.size(), QRectF());
    if (lines.isEmpty())
        return;
    const TAlphaColor textColor = disabled ? 0xFFCCCCCC : TextColor();
    const QFont font = CanvasFont();
    // Whatever a file holds, only an existing line is shown.
    const int sel = SelectedIndex();
    if (sel > 0 && sel <= lines.size())
        DrawItemText(Canvas, QRectF(QPointF(4, 0.5), QPointF(W - 24, base)), lines.at(sel - 1), font, textColor,
                     TTextAlign::Leading, TTextAlign::Center, opacity);
    if (!FDropDown)
        return;
    const qreal rowH = std::ceil(MeasureText(QStringLiteral("^p")).height());
    qreal y = base;
    for (int i = 0; i < lines.size() && i < webcoms::MaxPaintRows; ++i) {
        const QRectF row(0, y, W, rowH);
        // The loop counts from 0 and the selection from 1, hence the shift.
        if (i + 1 == sel)
            Canvas.FillRect(row, 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, SelectedColor()));
        DrawItemText(Canvas, row.adjusted(4, 0, 0, 0), lines.at(i), font, textColor, TTextAlign::Leading,
                     TTextAlign::Center, opacity);
        FRowRects[i] = row;
        // Item 0 is the box itself, so line i has area and link i + 1.
        if (webcoms::SetItemArea(this, i + 1, row))
            DrawLinkFlag(Canvas, i + 1);
        // The same step as in DoBeforeMeasureSize, so that the last line ends within the measured
        // height.
        y += rowH + 2;
    }
    Canvas.DrawRect(QRectF(QPointF(0, base), QPointF(W, Height())).adjusted(0.5, 0.5, -0.5, -0.5), 0, 0, AllCorners,
                    opacity, stroke);
}

void TBrimComboBox::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimTextComponent::PropertyToXML(AComNode);
    WritePropString(QStringLiteral("state"), TEnumHelper<TBrimComStatus2>::EnumToStr(Status()));
    WritePropBool(QStringLiteral("unfolded"), FDropDown);
    // The height of the closed box is written in either state: the remembered one while open, the
    // current one while closed.
    WritePropFloat(QStringLiteral("baseHeight"), FDropDown ? FBaseHeight : Height());
}

void TBrimComboBox::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimTextComponent::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    SetStatus(TEnumHelper<TBrimComStatus2>::StrToEnum(ReadPropString(QStringLiteral("state"))));
    const QString base = ReadPropString(QStringLiteral("baseHeight"));
    // A missing or unreadable number becomes NaN, so the check below can tell it from a real
    // height and fall back to the current one.
    const double v = StrToFloatDefInv(base, std::nan(""));
    FBaseHeight = std::isfinite(v) ? static_cast<float>(v) : Height();
    // Comes last, since it compares the height with FBaseHeight and must find the value just read.
    SetIsUnfolded(ReadPropBool(QStringLiteral("unfolded")));
}

// ====================================================================== shared icon behaviour

const QImage &TBrimRetiredIconBase::DrawingIcon()
{
    // The finished picture is kept until DropIconCache; the setters that change its look call
    // that. The result refers to this field, so do not hold it across such a setter.
    if (!FDrawingBmp.isNull())
        return FDrawingBmp;
    QImage src;
    // The chosen icon comes first, then the class's own fallback, and the plain grey square if
    // both are null.
    if (const QImage *bmp = FIconData->GetBitmap(); bmp && !bmp->isNull())
        src = *bmp;
    else
        src = FallbackIcon();
    if (src.isNull())
        src = RetiredPicture(QString());
    QImage img = TintBitmap(src.convertToFormat(QImage::Format_ARGB32_Premultiplied), IconTint());
    // The enumerators count quarter turns: 1 is 90 degrees and 3 is 270. An unknown value means no
    // turn.
    const int turns = static_cast<int>(RetiredEnumOrFirst(FIconRotation, 4));
    if (turns != 0)
        img = img.transformed(QTransform().rotate(90.0 * turns));
    // Flips the picture after the turn, so horizontal and vertical refer to what is seen. With a
    // quarter turn the opposite order would give another picture.
    if (FIconFlipH || FIconFlipV)
        img = img.mirrored(FIconFlipH, FIconFlipV);
    FDrawingBmp = img;
    return FDrawingBmp;
}

void TBrimRetiredIconBase::WriteIconXml(TBrimComponent *ACom, pugi::xml_node AComNode)
{
    ACom->WritePropString(QStringLiteral("rotationAngle"),
                          TEnumHelper<TRotationAngle>::EnumToStr(RetiredEnumOrFirst(FIconRotation, 4)));
    // The icon node appears only when an icon was chosen, and ReadIconXml takes its absence as a
    // sign to leave the icon alone.
    if (!FIconData->GetID().isEmpty() || !FIconData->GetURL().isEmpty()) {
        // An existing node is used again, so saving into the same element does not add a second
        // one.
        pugi::xml_node icon = GetChildNode(AComNode, RetiredIconNode);
        if (!icon)
            icon = AComNode.append_child("icon");
        WriteChildStr(icon, QStringLiteral("ID"), FIconData->GetID());
        ACom->WritePropString(RetiredURL, FIconData->GetURL());
    }
    ACom->WritePropBool(QStringLiteral("FlipHorizontal"), FIconFlipH);
    ACom->WritePropBool(QStringLiteral("FlipVertical"), FIconFlipV);
}

// Returns true only when an ID or a URL was found; then the caller may apply AIcon. Without an
// icon node AIcon is not touched, and a URL stored elsewhere is not read.
bool TBrimRetiredIconBase::ReadIconXml(TBrimComponent *ACom, pugi::xml_node AComNode, TIconAssetData &AIcon)
{
    const pugi::xml_node icon = GetChildNode(AComNode, RetiredIconNode);
    if (!icon)
        return false;
    AIcon.SetID(ReadChildStr(icon, QStringLiteral("ID")));
    // A stored path is used only where components may read files.
    AIcon.SetURL(AllowedComAssetPath(ACom->ReadPropString(RetiredURL)));
    return !(AIcon.GetID().isEmpty() && AIcon.GetURL().isEmpty());
}

// Defines the same icon members for the three icon classes. Angles outside 0 to 3 and unchanged
// values are ignored. SetIconData copies the data, or clears the icon for null, and sets the angle
// back to zero, so an angle has to be set after the icon. Double click and the return key both
// open the icon library.
#define BRIM_RETIRED_ICON_IMPL(Class)                                                                                  \
    void Class::SetIconRotationAngle(TRotationAngle AValue)                                                              \
    {                                                                                                                \
        if (static_cast<int>(AValue) < 0 || static_cast<int>(AValue) > 3 || AValue == FIconRotation)                \
            return;                                                                                                  \
        FIconRotation = AValue;                                                                                     \
        DropIconCache();                                                                                             \
        RetiredNotify(this, {QStringLiteral("RotationAngle")});                                                      \
        Repaint();                                                                                                   \
    }                                                                                                                \
    void Class::SetFlipHorizontal(bool AValue)                                                                       \
    {                                                                                                                \
        if (AValue == FIconFlipH)                                                                               \
            return;                                                                                                  \
        FIconFlipH = AValue;                                                                                    \
        DropIconCache();                                                                                             \
        Repaint();                                                                                                   \
    }                                                                                                                \
    void Class::SetFlipVertical(bool AValue)                                                                         \
    {                                                                                                                \
        if (AValue == FIconFlipV)                                                                                 \
            return;                                                                                                  \
        FIconFlipV = AValue;                                                                                      \
        DropIconCache();                                                                                             \
        Repaint();                                                                                                   \
    }                                                                                                                \
    void Class::SetIconDataText(const QString &AValue)                                                               \
    {                                                                                                                \
        TIconAssetData data;                                                                                         \
        data.ParseValue(AValue);                                                                                     \
        SetIconData(data.IsEmpty() ? nullptr : &data);                                                               \
    }                                                                                                                \
    void Class::SetIconData(TIconAssetData *AData)                                                                   \
    {                                                                                                                \
        if (AData != FIconData.get()) {                                                                              \
            if (AData)                                                                                               \
                FIconData->Assign(AData);                                                                            \
            else                                                                                                     \
                FIconData->Clear();                                                                                  \
        }                                                                                                            \
        FIconRotation = TdZero;                                                                                     \
        DropIconCache();                                                                                             \
        Repaint();                                                                                                   \
    }                                                                                                                \
    void Class::SetSvgData(TSvgAssetData *)                                                                          \
    {                                                                                                                \
        /* Font icons were never drawn by these components: the button ignores */                                   \
        /* one, the others refuse it (the page editor offers the new components). */                                \
        if constexpr (!std::is_same_v<Class, TBrimIconButton>)                                                       \
            RaiseUnknownError();                                                                                     \
    }                                                                                                                \
    bool Class::DoExecuteReturnKey()                                                                                 \
    {                                                                                                                \
        DoDoubleClickAfterSelected(0, 0);                                                                            \
        return false;                                                                                                \
    }                                                                                                                \
    void Class::DoDoubleClickAfterSelected(float, float)                                                             \
    {                                                                                                                \
        RetiredShowIconLibrary(this);                                                                                \
    }

BRIM_RETIRED_ICON_IMPL(TBrimIconButton)
BRIM_RETIRED_ICON_IMPL(TBrimIconLabel)
BRIM_RETIRED_ICON_IMPL(TBrimAlarmIcon)

// ====================================================================== icon button

TBrimIconButton::TBrimIconButton(IBrimComGroup *AParentGroup, const QString &AComTypeID,
                                 IPageWorkerLayer *APageLayer, int AZOrder)
    : TBrimComponent(AParentGroup, AComTypeID, APageLayer, AZOrder), FIconSize(std::make_unique<TRange>(24, 8, 128, 2))
{
}

TBrimIconButton::~TBrimIconButton() = default;

void TBrimIconButton::InitializeCom()
{
    TBrimComponent::InitializeCom();
    FIconSize->SetValue(24);
    SetMinSize(QSizeF(8, 8));
    SetWidth(FIconSize->Value());
    // Copies the resulting width and not the size value, so the button stays square whatever
    // SetWidth settled on.
    SetHeight(Width());
    SetSizeModes(TDirections());
    SetBorderVisible(true);
    SetIsAutoDrawSkin(false);
}

void TBrimIconButton::InitFromModel()
{
    TBrimComponent::InitFromModel();
    const auto *model = dynamic_cast<const TBrimComModel *>(Model());
    // Stays null when the model has another type or no such member, and the default colour below
    // is used.
    const nlohmann::ordered_json *hex = model ? model->Member("iconColor") : nullptr;
    bool ok = false;
    const uint rgb = hex && hex->is_string() ? QString::fromStdString(hex->get<std::string>()).toUInt(&ok, 16) : 0;
    // The six hex digits get a full alpha: "FF8800" becomes 0xFFFF8800. Text that is not a hex
    // number gives the dark grey.
    FIconColor = ok ? (0xFF000000u | (rgb & 0xFFFFFFu)) : 0xFF444444u;
}

void TBrimIconButton::DoSetPropInitiaToInspector()
{
    TBrimComponent::DoSetPropInitiaToInspector();
    // Width and height follow from the icon size, so they are not offered for editing on their
    // own.
    DisplayPropInInspector(QStringLiteral("SizeLocked"), false, false);
    DisplayPropInInspector(QStringLiteral("Width"), false, false);
    DisplayPropInInspector(QStringLiteral("Height"), false, false);
}

QImage TBrimIconButton::FallbackIcon() const
{
    // ModelAsset is called with a non-const component, hence the cast. The drawn arrow is used
    // when the model has no first picture.
    const QImage bmp = webcoms::ModelAsset(const_cast<TBrimIconButton *>(this), 0);
    return bmp.isNull() ? RetiredPicture(QStringLiteral("gt")) : bmp;
}

void TBrimIconButton::SetIconSize(TRange *AValue)
{
    if (!AValue)
        return;
    FIconSize->CopyFrom(AValue);
    // The range is copied whole, but the width is limited separately: at least 8, and 24 when the
    // value is not finite.
    const float v = RetiredExtent(FIconSize->Value(), 8, 100000, 24);
    SetWidth(v);
    SetHeight(Width());
    RetiredNotify(this, {QStringLiteral("Width"), QStringLiteral("Height")});
    Repaint();
}

void TBrimIconButton::SetIconBorderMode(TBrimIconButtonStyle AValue)
{
    if (static_cast<int>(AValue) < 0 || static_cast<int>(AValue) > 2 || AValue == FIconBorderMode)
        return;
    FIconBorderMode = AValue;
    Repaint();
}

void TBrimIconButton::SetIconColor(TAlphaColor AValue)
{
    FIconColor = AValue;
    // The colour is worked into the cached picture, so the picture has to be built again.
    DropIconCache();
    Repaint();
}

QRectF TBrimIconButton::IconRect() const
{
    // A margin of a fifth of the width, rounded: at 24 it is 4.8, so 5, and the icon gets 14 by
    // 14.
    const qreal m = RoundHalfEven(Width() * 0.2);
    return LocalRect().adjusted(m, m, -m, -m);
}

void TBrimIconButton::DrawCom(TCanvas &Canvas)
{
    const float opacity = AbsoluteOpacity();
    const QRectF local = LocalRect();
    const TBrush fill(TBrushKind::Solid, GetColor());
    const TBrimIconButtonStyle mode = RetiredEnumOrFirst(FIconBorderMode, 3);
    if (mode == ISCircle)
        Canvas.FillEllipse(local, opacity, fill);
    else
        Canvas.FillRect(local, mode == ISRoundRectangle ? Width() / 8 : 0, mode == ISRoundRectangle ? Width() / 8 : 0,
                        AllCorners, opacity, fill);
    if (BorderVisible()) {
        const float t = BorderThickness();
        TStrokeBrush stroke(TBrushKind::Solid, BorderColor());
        stroke.Thickness = t;
        // Moved inwards by half the thickness, so that the border stays within the component. A
        // radius of half the width then turns the square into a circle.
        const QRectF r = local.adjusted(t / 2, t / 2, -t / 2, -t / 2);
        const float radius = mode == ISCircle ? r.width() / 2 : mode == ISRoundRectangle ? r.width() / 8 : 0;
        Canvas.DrawRect(r, radius, radius, AllCorners, opacity, stroke);
    }
    const QImage &icon = DrawingIcon();
    const QRectF target = IconRect();
    if (!icon.isNull() && target.width() > 0 && target.height() > 0)
        Canvas.DrawBitmap(icon, QRectF(icon.rect()), target, opacity);
}

void TBrimIconButton::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimComponent::PropertyToXML(AComNode);
    // Written as a whole number because the reader uses toInt, which fails on a fraction. The
    // limits keep the rounding within the range of an int.
    WritePropString(QStringLiteral("size"), QString::number(RoundHalfEven(RetiredExtent(FIconSize->Value(), -1e9f, 1e9f, 24))));
    WritePropString(QStringLiteral("buttonStyle"),
                    TEnumHelper<TBrimIconButtonStyle>::EnumToStr(RetiredEnumOrFirst(FIconBorderMode, 3)));
    // Unsigned, so that the alpha byte does not make the number negative: 0xFF444444 is written as
    // 4282664004.
    WritePropInt(QStringLiteral("iconColor"), static_cast<quint32>(FIconColor));
    WriteIconXml(this, AComNode);
}

void TBrimIconButton::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimComponent::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    bool ok = false;
    const int size = ReadPropString(QStringLiteral("size")).trimmed().toInt(&ok);
    // An absent or unreadable size gives 32, not the 24 of a new button. Only the range is set
    // here; the width is not touched.
    FIconSize->SetValue(ok ? static_cast<float>(size) : 32.0f);
    FIconBorderMode = TEnumHelper<TBrimIconButtonStyle>::StrToEnum(ReadPropString(QStringLiteral("buttonStyle")));
    FIconColor = ColorOfInt(ReadPropInt(QStringLiteral("iconColor")));
    TIconAssetData icon;
    // Must come before the angle is read, as SetIconData sets it back to zero.
    if (ReadIconXml(this, AComNode, icon))
        SetIconData(&icon);
    SetIconRotationAngle(TEnumHelper<TRotationAngle>::StrToEnum(ReadPropString(QStringLiteral("rotationAngle"))));
    SetFlipHorizontal(ReadPropBool(QStringLiteral("FlipHorizontal")));
    SetFlipVertical(ReadPropBool(QStringLiteral("FlipVertical")));
    // The colour was assigned without its setter, and the setters above return early for unchanged
    // values, so the cache is dropped here in any case.
    DropIconCache();
}

// ====================================================================== icon label

TBrimIconLabel::TBrimIconLabel(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                               int AZOrder)
    : TBrimTextComponent(AParentGroup, AComTypeID, APageLayer, AZOrder),
      FIconSize(std::make_unique<TRange>(24, 8, 128, 2))
{
}

TBrimIconLabel::~TBrimIconLabel() = default;

void TBrimIconLabel::InitializeCom()
{
    TBrimTextComponent::InitializeCom();
    // No size modes: the label always takes its extents from the icon and the text.
    SetSizeModes(TDirections());
    SetBorderVisible(false);
    SetIsAutoDrawSkin(false);
    SetTextSize(GetDefaultTextSize());
}

void TBrimIconLabel::InitFromModel()
{
    TBrimTextComponent::InitFromModel();
    InitDefaultText();
}

void TBrimIconLabel::InitDefaultText()
{
    FText = MessageStrs[msgComDefaultTextIconLabel];
}

void TBrimIconLabel::DoSetPropInitiaToInspector()
{
    TBrimTextComponent::DoSetPropInitiaToInspector();
    DisplayPropInInspector(QStringLiteral("SizeLocked"), false, false);
    DisplayPropInInspector(QStringLiteral("Width"), false, false);
    DisplayPropInInspector(QStringLiteral("Height"), false, false);
}

QImage TBrimIconLabel::FallbackIcon() const
{
    const QImage bmp = webcoms::ModelAsset(const_cast<TBrimIconLabel *>(this), 0);
    return bmp.isNull() ? RetiredPicture(QStringLiteral("Empty")) : bmp;
}

float TBrimIconLabel::PaintIconSize() const
{
    // Follows the limits of the range, but the lower one is never above 8 and the upper one never
    // below it, so the clamp always has valid bounds. With limits of 8 and 64 a size of 100 is
    // drawn as 64.
    return RetiredExtent(FIconSize->Value(), std::min(8.0f, FIconSize->Min()), std::max(8.0f, FIconSize->Max()), 24);
}

void TBrimIconLabel::SetIconSize(TRange *AValue)
{
    if (!AValue)
        return;
    FIconSize->CopyFrom(AValue);
    // The extents come from the icon and the text together, so they are measured again and not set
    // here.
    SetNeedMeasureSize(true);
    RetiredNotify(this, {QStringLiteral("Width"), QStringLiteral("Height")});
    Repaint();
}

void TBrimIconLabel::SetTextDirection(TBrimIconLabelDirection AValue)
{
    if (static_cast<int>(AValue) < 0 || static_cast<int>(AValue) > 2)
        return;
    FDirection = AValue;
    SetNeedMeasureSize(true);
    Repaint();
}

void TBrimIconLabel::SetColor(TAlphaColor AValue)
{
    // The icon may carry the colour as its tint, so the cached picture is dropped before the base
    // can cause a repaint.
    DropIconCache();
    TBrimTextComponent::SetColor(AValue);
}

// Places the icon opposite the text: at the right edge for text on the left, at the left edge for
// text on the right, otherwise centred at the top.
QRectF TBrimIconLabel::IconBox() const
{
    const qreal s = PaintIconSize();
    switch (RetiredEnumOrFirst(FDirection, 3)) {
    case MiTextLeft:
        return QRectF(Width() - s, (Height() - s) / 2, s, s);
    case MiTextRight:
        return QRectF(0, (Height() - s) / 2, s, s);
    default:
        return QRectF((Width() - s) / 2, 0, s, s);
    }
}

// What IconBox leaves free, less a gap of 4. At a width of 100 and an icon of 24 the text on the
// left runs from 0 to 72, and the icon from 76 to 100.
QRectF TBrimIconLabel::TextArea() const
{
    const qreal s = PaintIconSize();
    switch (RetiredEnumOrFirst(FDirection, 3)) {
    case MiTextLeft:
        return QRectF(0, 0, Width() - s - 4, Height());
    case MiTextRight:
        return QRectF(QPointF(s + 4, 0), QPointF(Width(), Height()));
    default:
        return QRectF(QPointF(0, s + 4), QPointF(Width(), Height()));
    }
}

void TBrimIconLabel::DoBeforeMeasureSize()
{
    TBrimTextComponent::DoBeforeMeasureSize();
    const QString t = FText.isEmpty() ? QStringLiteral(" ") : FText;
    const qreal tw = std::ceil(TextWidthPadded(CanvasFont(), t));
    const qreal th = std::ceil(MeasureText(t).height());
    const qreal s = PaintIconSize();
    // The 4 units are the gap that TextArea keeps. With an icon of 24 and a text of 60 by 16, text
    // below gives 64 by 44, and text beside gives 88 by 24.
    if (RetiredEnumOrFirst(FDirection, 3) == MiTextBottom)
        TBrimComponent::SetSize(static_cast<float>(std::max(s, tw) + 4), static_cast<float>(th + s + 4));
    else
        TBrimComponent::SetSize(static_cast<float>(s + tw + 4), static_cast<float>(std::max(s, th + 4)));
}

void TBrimIconLabel::DrawCom(TCanvas &Canvas)
{
    ApplyCanvasFontTo(Canvas.Painter());
    const float opacity = AbsoluteOpacity();
    const QImage &icon = DrawingIcon();
    const QRectF box = IconBox();
    if (!icon.isNull() && box.width() > 0) {
        // With a border the fallback picture serves as the frame, and the icon is drawn inside it
        // with a margin of a tenth on each side: 19.2 wide in a box of 24.
        if (BorderVisible()) {
            const QImage frame = FallbackIcon();
            Canvas.DrawBitmap(frame, QRectF(frame.rect()), box, opacity);
            Canvas.DrawBitmap(icon, QRectF(icon.rect()),
                              box.adjusted(box.width() * 0.1, box.height() * 0.1, -box.width() * 0.1, -box.height() * 0.1),
                              opacity);
        } else {
            Canvas.DrawBitmap(icon, QRectF(icon.rect()), box, opacity);
        }
    }
    DrawItemText(Canvas, TextArea(), FText, CanvasFont(), TextColor(), TTextAlign::Center, TTextAlign::Center, opacity);
}

void TBrimIconLabel::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimTextComponent::PropertyToXML(AComNode);
    WritePropString(QStringLiteral("iconDirection"),
                    TEnumHelper<TBrimIconLabelDirection>::EnumToStr(RetiredEnumOrFirst(FDirection, 3)));
    WritePropString(QStringLiteral("size"), QString::number(RoundHalfEven(RetiredExtent(FIconSize->Value(), -1e9f, 1e9f, 24))));
    WriteIconXml(this, AComNode);
}

void TBrimIconLabel::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimTextComponent::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    SetTextDirection(TEnumHelper<TBrimIconLabelDirection>::StrToEnum(ReadPropString(QStringLiteral("iconDirection"))));
    bool ok = false;
    const int size = ReadPropString(QStringLiteral("size")).trimmed().toInt(&ok);
    // Pages of that time kept the icon between 8 and 64 in steps of 4.
    FIconSize = std::make_unique<TRange>(ok ? static_cast<float>(size) : 32.0f, 8, 64, 4);
    // The range was replaced without SetIconSize, so the measurement has to be requested here.
    SetNeedMeasureSize(true);
    TIconAssetData icon;
    // The icon goes first, since applying it clears the angle that is read next.
    if (ReadIconXml(this, AComNode, icon))
        SetIconData(&icon);
    SetIconRotationAngle(TEnumHelper<TRotationAngle>::StrToEnum(ReadPropString(QStringLiteral("rotationAngle"))));
    SetFlipHorizontal(ReadPropBool(QStringLiteral("FlipHorizontal")));
    SetFlipVertical(ReadPropBool(QStringLiteral("FlipVertical")));
}

// ====================================================================== alarm icon

TBrimAlarmIcon::TBrimAlarmIcon(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                               int AZOrder)
    : TBrimComponent(AParentGroup, AComTypeID, APageLayer, AZOrder), FSize(std::make_unique<TRange>(28, 48, 96, 4))
{
}

TBrimAlarmIcon::~TBrimAlarmIcon() = default;

void TBrimAlarmIcon::InitializeCom()
{
    TBrimComponent::InitializeCom();
    FSize->SetValue(GetDefaultButtonHeight());
    // The class's own SetSize takes a TRange and hides the one with two numbers, so the base has
    // to be named.
    TBrimComponent::SetSize(FSize->Value(), FSize->Value());
    SetIsAutoDrawSkin(false);
    SetSizeModes(TDirections());
    // The model's pictures are used by position: 0 is the frame, 1 the badge and 2 the default
    // icon. A missing one is drawn in code.
    FFrameBmp = webcoms::ModelAsset(this, 0);
    if (FFrameBmp.isNull())
        FFrameBmp = RetiredPicture(QStringLiteral("alarmIcon"));
    QImage badge = webcoms::ModelAsset(this, 1);
    if (badge.isNull())
        badge = RetiredPicture(QStringLiteral("alarm"));
    // The badge carries its number once, drawn over the whole picture.
    FMsgBmp = badge.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&FMsgBmp);
    QFont f;
    // Measured in pixels of the badge picture, not of the component; the number is scaled together
    // with the badge when it is drawn.
    f.setPixelSize(30);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(FMsgBmp.rect()), Qt::AlignCenter, QStringLiteral("2"));
}

void TBrimAlarmIcon::DoSetPropInitiaToInspector()
{
    TBrimComponent::DoSetPropInitiaToInspector();
    DisplayPropInInspector(QStringLiteral("SizeLocked"), false, false);
    DisplayPropInInspector(QStringLiteral("Width"), false, false);
    DisplayPropInInspector(QStringLiteral("Height"), false, false);
}

QImage TBrimAlarmIcon::FallbackIcon() const
{
    const QImage bmp = webcoms::ModelAsset(const_cast<TBrimAlarmIcon *>(this), 2);
    return bmp.isNull() ? RetiredPicture(QStringLiteral("Email")) : bmp;
}

void TBrimAlarmIcon::SetSize(TRange *AValue)
{
    if (!AValue)
        return;
    FSize->CopyFrom(AValue);
    // One value serves as width and height. It is limited to 1..100000, and a value that is not
    // finite gives 28.
    const float v = RetiredExtent(FSize->Value(), 1, 100000, 28);
    TBrimComponent::SetSize(v, v);
    Repaint();
}

// Two sevenths of the height, in the top right corner: 8 at a height of 28, and 16 at 56.
QRectF TBrimAlarmIcon::BadgeBox() const
{
    const qreal b = Height() * 2 / 7;
    return QRectF(Width() - b, 0, b, b);
}

QRectF TBrimAlarmIcon::FrameBox() const
{
    const qreal b = Height() * 2 / 7;
    // The frame loses a quarter of the badge size on each side and is then moved to the left edge,
    // half a badge down. At a size of 56 the badge is 16 and the frame 48 by 48 from (0, 8) to
    // (48, 56), so the badge overlaps its upper right corner by 8 each way.
    QRectF r = LocalRect().adjusted(b / 4, b / 4, -b / 4, -b / 4);
    r.moveTo(0, b / 2);
    return QRectF(QPointF(std::round(r.left()), std::round(r.top())), QPointF(std::round(r.right()), std::round(r.bottom())));
}

QRectF TBrimAlarmIcon::IconBox() const
{
    const QRectF f = FrameBox();
    QRectF r = f.adjusted(12, 12, -12, -12);
    // Small alarms leave nothing inside a margin of 12: at a size of 28 the frame is 24 and the
    // inner width 0. A margin of 4 then still gives an icon of 16.
    if (r.width() <= 0 || r.height() <= 0)
        r = f.adjusted(4, 4, -4, -4);
    return QRectF(QPointF(std::round(r.left()), std::round(r.top())), QPointF(std::round(r.right()), std::round(r.bottom())));
}

void TBrimAlarmIcon::DrawCom(TCanvas &Canvas)
{
    const float opacity = AbsoluteOpacity();
    const QRectF frame = FrameBox();
    // The frame picture is cut around its inner square, from 25 to 100 on both axes, before it is
    // fitted to the frame box.
    if (frame.width() > 0 && frame.height() > 0)
        DrawBitmapSlices(Canvas.Painter(), FFrameBmp, QRect(25, 25, 75, 75), ssAll, false, false, false, true, true, frame, opacity);
    const QImage &icon = DrawingIcon();
    const QRectF ib = IconBox();
    if (!icon.isNull() && ib.width() > 0 && ib.height() > 0)
        Canvas.DrawBitmap(icon, QRectF(icon.rect()), ib, 1);
    // Drawn last, because the badge lies over the corner of the frame.
    Canvas.DrawBitmap(FMsgBmp, QRectF(FMsgBmp.rect()), BadgeBox(), opacity);
}

void TBrimAlarmIcon::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimComponent::PropertyToXML(AComNode);
    WritePropFloat(QStringLiteral("Size"), FSize->Value());
    WriteIconXml(this, AComNode);
}

void TBrimAlarmIcon::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimComponent::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    // A copy keeps the limits of FSize while the value is replaced. SetSize then applies it to
    // both extents.
    TRange size;
    size.CopyFrom(FSize.get());
    size.SetValue(ReadPropFloat(QStringLiteral("Size")));
    SetSize(&size);
    TIconAssetData icon;
    // As in the other icon classes, the icon has to precede the angle, which it resets.
    if (ReadIconXml(this, AComNode, icon))
        SetIconData(&icon);
    SetIconRotationAngle(TEnumHelper<TRotationAngle>::StrToEnum(ReadPropString(QStringLiteral("rotationAngle"))));
    SetFlipHorizontal(ReadPropBool(QStringLiteral("FlipHorizontal")));
    SetFlipVertical(ReadPropBool(QStringLiteral("FlipVertical")));
}

// ====================================================================== avatar

void TBrimAvatar::InitializeCom()
{
    TBrimComponent::InitializeCom();
    SetSize(200, 180);
}

void TBrimAvatar::DrawCom(TCanvas &Canvas)
{
    // The catalogue's picture when there is one (the skin drawing), else ours.
    if (!webcoms::ModelSkin(this).isNull())
        return;
    // Drawn once at the first paint that needs it and then shared by all avatars. It is stretched
    // to the component's rectangle, whatever its proportions.
    static const QImage picture = RetiredPicture(QStringLiteral("webcam"));
    Canvas.DrawBitmap(picture, QRectF(picture.rect()), LocalRect(), AbsoluteOpacity());
}
