/*
 * Shows text as a table: every text line is a row split into cells, and an optional last line in
 * braces gives the columns their shares and alignment. DoSetText parses the text into FCellItems,
 * DoBeforeMeasureSize derives column widths, row heights and shares from it, and ColumnWidths and
 * LayoutRowHeights turn those into pixels for DrawCom. Measuring and cell drawing do nothing until
 * FIsParsed is set. Painting also records row rectangles and drawn column shares, which
 * PropertyToXML writes and XMLToProperty restores until the next paint.
 */
#include "components/data/UBrimComExtsDataGrid.h"

#include "components/core/UBrimComModels.h"
#include "components/web/UBrimComExtsExtend.h"
#include "components/web/UBrimWebHelpers.h"
#include "libs/vxlib/UGraphicsUtils.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "pcommon/language/UMessageID.h"
#include "talvik/TalvikSystemUtils.h"

#include <QLocale>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr TAlphaColor GridMarkColor = 0xFF666666;
// Every row starts from this height in DoBeforeMeasureSize and grows with its tallest cell.
constexpr float GridMinRowHeight = 22;
// Row heights beyond this are not meaningful and would overflow whole numbers.
constexpr float GridMaxExtent = 100000;

QString GridCellDisplay(const QString &AText)
{
    QString t = AText;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return t;
}

// Makes a value fit for whole-number rounding: NaN and infinities become 0 and the rest is held
// within 1e12 either way, so the conversion can't overflow.
qint64 GridRound(double AValue)
{
    return RoundHalfEven(std::isfinite(AValue) ? std::clamp(AValue, -1e12, 1e12) : 0.0);
}

// "#.#" with "." as separator: at most one decimal, no trailing ".0", no
// leading zero, nothing at all for 0.
QString GridShareText(double AValue)
{
    // 33.33 gives "33.3", 50 gives "50", 0.5 gives ".5" and -0.5 gives "-.5". Rounding comes
    // before the zero test, so 0.04 also gives an empty text.
    const double r = std::round(AValue * 10) / 10;
    if (!std::isfinite(r) || r == 0)
        return QString();
    QString s = QString::number(r, 'f', 1);
    if (s.endsWith(QLatin1String(".0")))
        s.chop(2);
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    else if (s.startsWith(QLatin1String("-0.")))
        s.remove(1, 1);
    return s;
}

} // namespace

// Both ranges are created here because the initialisers and setters use them without a null check.
TBrimDataGrid::TBrimDataGrid(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                             int AZOrder)
    : TBrimMultiLinksTextComponent(AParentGroup, AComTypeID, APageLayer, AZOrder),
      FItemHeight(std::make_unique<TRange>(25, 16, 200, 1)),
      FDataGridHeaderHeight(std::make_unique<TRange>(22, 1, 1000, 1))
{
}

TBrimDataGrid::~TBrimDataGrid() = default;

void TBrimDataGrid::InitFromModel()
{
    TBrimMultiLinksTextComponent::InitFromModel();
    InitDefaultText();
    FIsInterLace = true;
    // With another kind of model the stripe colour stays as it was.
    if (const auto *model = dynamic_cast<const TBrimComModel *>(Model())) {
        // Scales the model's 0..1 opacity to a byte and puts it above the 24 colour bits,
        // replacing any alpha the model colour carries. An opacity of 0.5 becomes 127.5, rounded
        // to 128, so 0x00F0F0F0 ends as 0x80F0F0F0.
        const int alpha = static_cast<int>(GridRound(std::clamp(model->GetBackgroundAlpha(), 0.0f, 1.0f) * 255.0));
        FInterlaceColor = (model->GetInterlaceColor() & 0x00FFFFFFu) | (static_cast<TAlphaColor>(alpha) << 24);
    }
    FShowHeader = true;
    ApplyCanvasFont();
    FItemHeight->CopyFromNewDatas(GetDefaultListItemHeight(), 16, 200, 1);
    FShowHLine = false;
    FShowVline = true;
}

void TBrimDataGrid::InitializeCom()
{
    // Makes the first DoBeforePaint measure the grid once.
    FIsAllow = false;
    FDataGridHeaderHeight->CopyFromNewDatas(22, 1, 1000, 1);
    FHeaderTextColor = 0xFF000000;
    FHeaderColor = 0xFF999999;
    TBrimMultiLinksTextComponent::InitializeCom();
    SetBorderColor(0xFF666666);
    // Copies of the text and border colours, so these two lines have to follow the base
    // initialisation and SetBorderColor. Later changes to either colour don't carry over.
    FSelectedTextColor = TextColor();
    FSeparatorColor = BorderColor();
    SetMinSize(QSizeF(10, 10));
    SetSize(400, 200);
}

void TBrimDataGrid::InitDefaultText()
{
    FText = MessageStrs[msgComDefaultTextDataGrid];
}

// ---------------------------------------------------------------- setters

void TBrimDataGrid::SetInterlaceColor(TAlphaColor AValue)
{
    if (AValue == FInterlaceColor)
        return;
    FInterlaceColor = AValue;
    Repaint();
}

void TBrimDataGrid::SetIsInterlace(bool AValue)
{
    if (AValue != FIsInterLace) {
        FIsInterLace = AValue;
        Repaint();
    }
    // Runs even when the flag is unchanged, because whether InterlaceColor can be edited depends
    // on it.
    SetPropInitiaToInspector();
}

// Takes over the given range; null changes nothing.
void TBrimDataGrid::SetItemHeight(TRange *AValue)
{
    if (!AValue)
        return;
    FItemHeight->CopyFrom(AValue);
    // An auto-sized grid is as tall as its rows: it follows at once, not on
    // the next reading of the page.
    if (IsAutoSize())
        SetNeedMeasureSize(true);
    Repaint();
}

void TBrimDataGrid::SetShowVLine(bool AValue)
{
    if (AValue == FShowVline)
        return;
    FShowVline = AValue;
    Repaint();
}

void TBrimDataGrid::SetShowHLine(bool AValue)
{
    if (AValue == FShowHLine)
        return;
    FShowHLine = AValue;
    Repaint();
}

void TBrimDataGrid::SetIsShowHead(bool AValue)
{
    if (AValue != FShowHeader) {
        FShowHeader = AValue;
        Repaint();
    }
    DoSetPropInitiaToInspector();
}

void TBrimDataGrid::SetSeparatorColor(TAlphaColor AValue)
{
    if (AValue == FSeparatorColor)
        return;
    FSeparatorColor = AValue;
    Repaint();
}

void TBrimDataGrid::SetSelectedTextColor(TAlphaColor AValue)
{
    if (AValue == FSelectedTextColor)
        return;
    FSelectedTextColor = AValue;
    Repaint();
}

// Takes only the number from the given range, so the header keeps its own limits. SetItemHeight
// copies the range through CopyFrom instead.
void TBrimDataGrid::SetDataGridHeaderHeight(TRange *AValue)
{
    if (!AValue)
        return;
    FDataGridHeaderHeight->SetValue(AValue->Value());
    Repaint();
}

void TBrimDataGrid::SetHeaderColor(TAlphaColor AValue)
{
    FHeaderColor = AValue;
    Repaint();
}

void TBrimDataGrid::SetHeaderTextColor(TAlphaColor AValue)
{
    FHeaderTextColor = AValue;
    Repaint();
}

// ---------------------------------------------------------------- hooks

void TBrimDataGrid::DoSetIsAutoSize(bool AValue)
{
    // The base goes first and the result is read back through IsAutoSize, so the size modes follow
    // the state actually reached. An auto-sized grid can't be resized by hand; otherwise both
    // directions open up, unless the size is locked, in which case the modes are left alone.
    TBrimMultiLinksTextComponent::DoSetIsAutoSize(AValue);
    if (IsAutoSize())
        SetSizeModes(TDirections());
    else if (!SizeLocked())
        SetSizeModes(TDirections{SmHori, SmVert});
}

void TBrimDataGrid::DoSetPropInitiaToInspector()
{
    TBrimMultiLinksTextComponent::DoSetPropInitiaToInspector();
    // A colour or height can be edited only while the part it belongs to is shown.
    EnablePropInInspector(QStringLiteral("InterlaceColor"), FIsInterLace);
    EnablePropInInspector(QStringLiteral("HeaderColor"), FShowHeader);
    EnablePropInInspector(QStringLiteral("HeaderTextColor"), FShowHeader);
    EnablePropInInspector(QStringLiteral("DataGridHeaderHeight"), FShowHeader);
}

void TBrimDataGrid::DoBeforePaint(TCanvas &Canvas)
{
    TBrimMultiLinksTextComponent::DoBeforePaint(Canvas);
    // One-time measuring before the first paint, with the canvas font applied first because text
    // sizes depend on it. Later measuring isn't triggered here.
    if (!FIsAllow) {
        ApplyCanvasFont();
        DoBeforeMeasureSize();
        FIsAllow = true;
    }
}

// ---------------------------------------------------------------- text grammar

bool TBrimDataGrid::IsColumnLine(const QString &ALine)
{
    return !ALine.isEmpty() && ALine.startsWith(QLatin1Char('{')) && ALine.endsWith(QLatin1Char('}'));
}

// The whole cell must be the mark, in either letter case: "[X]" is a checked box, while "[x] done"
// is plain text.
TBrimDataGrid::TCellMark TBrimDataGrid::CellMarkOf(const QString &ACell)
{
    const QString t = ACell.trimmed().toLower();
    if (t == QLatin1String("[]"))
        return cmCheckBox;
    if (t == QLatin1String("[x]"))
        return cmCheckBoxChecked;
    if (t == QLatin1String("()"))
        return cmRadio;
    if (t == QLatin1String("(o)"))
        return cmRadioChecked;
    return cmText;
}

// Splits a title from its sort mark: "Name^" gives "Name" and smUp, "Namev" gives "Name" and
// smDown. AText is filled in every case, with the full cell when there is no mark.
TBrimDataGrid::TSortMark TBrimDataGrid::SortMarkOf(const QString &ACell, QString &AText)
{
    AText = ACell;
    const QString tail = ACell.right(2).toLower();
    // Has to be tested before the single marks, since "Name^v" also ends in "v" and would keep a
    // stray "^".
    if (ACell.size() >= 2 && (tail == QLatin1String("^v") || tail == QLatin1String("v^"))) {
        AText.chop(2);
        return smBoth;
    }
    if (ACell.endsWith(QLatin1Char('^'))) {
        AText.chop(1);
        return smUp;
    }
    if (ACell.endsWith(QLatin1Char('v'))) {
        AText.chop(1);
        return smDown;
    }
    return smNone;
}

void TBrimDataGrid::DoSetText(const QString &AValue)
{
    if (IsBlankText(AValue))
        InitDefaultText();
    // Runs before the lines are looked at, so that links and FTextItemsList belong to the current
    // text.
    UpdateItemLinks(0, true);
    if (!FTextItemsList.isEmpty() && IsColumnLine(FTextItemsList.last())) {
        // The column line is no row: it has no link of its own.
        if (TBrimLinks *links = LinkList(); links && links->Count() > 0)
            links->Items.Delete(links->Count() - 1);
        // Entries are kept in step with the links, so that index i means row i in both.
        if (TInteractiveEntries *entries = EntryList(); entries && entries->Count() > 0)
            entries->Items.Delete(entries->Count() - 1);
        // ParseColumnLine splits at the ASCII comma alone, so full-width ones are replaced
        // beforehand.
        FTextItemsList.last().replace(QChar(0xFF0C), QLatin1Char(','));
        const TBrimLinks *links = LinkList();
        if (!links || links->Count() == 0) {
            // Always one row before the column line.
            FText = QStringLiteral("\r\n") + FText;
            DoSetText(FText);
            // The nested call has already filled FCellItems and set FIsParsed.
            return;
        }
    }
    FCellItems.clear();
    for (const QString &line : std::as_const(FTextItemsList)) {
        QString l = line;
        // A backslash and r typed inside a line become a real line break within the cell. It works
        // on a copy, so the entries of FTextItemsList keep the typed form.
        l.replace(QLatin1String("\\r"), QLatin1String("\r\n"));
        l.replace(QLatin1String("\\R"), QLatin1String("\r\n"));
        QStringList cells;
        SplitText(cells, 1, l);
        // The column line is added here too, as the last entry; DoBeforeMeasureSize takes it off
        // the row count.
        FCellItems.append(cells);
    }
    FIsParsed = true;
    Repaint();
}

// ---------------------------------------------------------------- measuring

float TBrimDataGrid::CellPadding() const
{
    return static_cast<float>(webcoms::ModelNumber(const_cast<TBrimDataGrid *>(this), "padding", 6));
}

float TBrimDataGrid::MarkSize() const
{
    return IsMobilePlatform() ? 15 : 13;
}

// The range's minimum serves as floor when it is finite and at least 1, otherwise 1 does. DrawCom
// steps down the free area by this height, so it must not be zero.
float TBrimDataGrid::BodyRowMin() const
{
    const float floor = std::isfinite(FItemHeight->Min()) && FItemHeight->Min() >= 1 ? FItemHeight->Min() : 1;
    return std::min(AtLeast(FItemHeight->Value(), floor), GridMaxExtent);
}

// Same limits as BodyRowMin, taken from the header's range.
float TBrimDataGrid::HeaderRowMin() const
{
    const TRange *r = FDataGridHeaderHeight.get();
    const float floor = std::isfinite(r->Min()) && r->Min() >= 1 ? r->Min() : 1;
    return std::min(AtLeast(r->Value(), floor), GridMaxExtent);
}

// At least 1 whatever the component's size, because DrawCom divides by it.
qreal TBrimDataGrid::SafeWidth() const
{
    return std::max<qreal>({Width(), MinSize().width(), 1.0});
}

// Reads one entry per column, a share with an optional alignment letter. In "{30L,C,70R}" the
// first column gets share 30 aligned left, the second keeps its measured width and is centred, the
// third gets 70 aligned right. It adds to ASum and FLockCellWidth without resetting them, so both
// have to start at 0, and it needs the measured widths in FCellWidth.
void TBrimDataGrid::ParseColumnLine(const QString &ALine, double &ASum)
{
    QString body = ALine.trimmed();
    body = body.mid(1, body.size() - 2);
    const QStringList entries = body.split(QLatin1Char(','));
    for (int c = 0; c < FColumnCount; ++c) {
        // Columns the line doesn't mention keep share 0 and their measured width, which is set
        // aside from the space to be shared out.
        if (c >= entries.size()) {
            FLockCellWidth += FCellWidth.value(c);
            continue;
        }
        const QString entry = entries.at(c).trimmed();
        if (!entry.isEmpty()) {
            // The letter counts in either case but must be the last character. Otherwise the
            // setting stays empty and ColumnAlign uses the component's own alignment.
            const QChar last = entry.at(entry.size() - 1).toUpper();
            if (last == QLatin1Char('C') || last == QLatin1Char('L') || last == QLatin1Char('R'))
                FCellAlignCfg[c] = QString(last);
        }
        QString rest;
        // All letters are dropped, not just the alignment one, so "30px" reads as 30. An entry
        // with nothing left counts as 0, a column of fixed width.
        for (const QChar ch : entry)
            if (!ch.isLetter() && ch != QLatin1Char(','))
                rest.append(ch);
        rest = rest.trimmed();
        if (rest.isEmpty())
            rest = QStringLiteral("0");
        bool ok = false;
        // The C locale keeps "." as decimal separator whatever the system's language.
        const double share = QLocale::c().toDouble(rest, &ok);
        if (ok && std::isfinite(share)) {
            FColumnScale[c] = share;
            if (share == 0)
                FLockCellWidth += FCellWidth.value(c);
            ASum += share;
        } else {
            FColumnScale[c] = 0;
        }
    }
}

// Rebuilds the layout data from the parsed cells in a fixed order: counts, cell sizes, the
// component's own size when automatic, then the shares. The later steps use the widths found in
// the earlier ones.
void TBrimDataGrid::DoBeforeMeasureSize()
{
    TBrimMultiLinksTextComponent::DoBeforeMeasureSize();
    if (!FIsParsed)
        return;
    const QStringList &lines = FTextItemsList;
    FLstIsCfg = !lines.isEmpty() && IsColumnLine(lines.last().trimmed());
    FColumnCount = 0;
    // The column line takes part, so one with more entries than any row adds empty columns.
    for (const QStringList &cells : std::as_const(FCellItems))
        FColumnCount = std::max(FColumnCount, static_cast<int>(cells.size()));
    // Limited by the shorter of the two lists, less the column line, and never below 0.
    FRowCount = std::min(static_cast<int>(FCellItems.size()), static_cast<int>(lines.size())) - (FLstIsCfg ? 1 : 0);
    FRowCount = std::max(FRowCount, 0);
    // Started afresh each time, so widths of an earlier, wider text don't linger.
    FCellWidth = QList<int>(FColumnCount, 0);
    FColumnScale = QList<double>(FColumnCount, 0.0);
    FCellAlignCfg = QStringList();
    for (int c = 0; c < FColumnCount; ++c)
        FCellAlignCfg.append(QString());
    FRowHeight = QList<int>(FRowCount, static_cast<int>(GridMinRowHeight));
    // The drawn shares of the last painting (or of the file) stay until the
    // next paint renews them, unless the columns changed.
    if (FColumnRadio.size() != static_cast<size_t>(FColumnCount))
        FColumnRadio.assign(static_cast<size_t>(FColumnCount), 0.0);
    FLockCellWidth = 0;

    const float pad = CellPadding();
    for (int r = 0; r < FRowCount; ++r) {
        QStringList &cells = FCellItems[r];
        for (int c = 0; c < cells.size(); ++c) {
            // Trimmed in place, so later drawing finds the cells without outer blanks.
            cells[c] = cells.at(c).trimmed();
            // An empty cell is measured as one blank, which still gives it a line's height.
            const QString shown = cells.at(c).isEmpty() ? QStringLiteral(" ") : GridCellDisplay(cells.at(c));
            const QSizeF size = MeasureText(shown);
            // Rounded up so the text isn't short of room: a width of 40.2 with padding 6 makes 41
            // + 12 = 53.
            const int w = static_cast<int>(std::ceil(size.width()) + 2 * pad);
            const int h = static_cast<int>(std::ceil(size.height()));
            FCellWidth[c] = std::max(FCellWidth.at(c), w);
            FRowHeight[r] = std::max(FRowHeight.at(r), h);
        }
    }
    // Fits the component to its content, with no row lower than the item height. It comes before
    // the shares are worked out because the fallback below reads Width().
    if (IsAutoSize()) {
        qreal w = 0;
        qreal h = 0;
        for (int cw : std::as_const(FCellWidth))
            w += cw;
        const qint64 itemH = GridRound(BodyRowMin());
        for (int rh : std::as_const(FRowHeight))
            h += std::max<qint64>(rh, itemH);
        SetSize(static_cast<float>(w), static_cast<float>(h));
    }
    double sum = 0;
    // Waits until FCellWidth is final, since fixed columns add their measured width to
    // FLockCellWidth.
    if (FLstIsCfg)
        ParseColumnLine(lines.last(), sum);
    FTextMeasureWidth = 0;
    for (int cw : std::as_const(FCellWidth))
        FTextMeasureWidth += cw;
    // Scales shares to a total of 100, so "{1,2,1}" becomes 25, 50 and 25. Fixed columns have
    // share 0 and stay at 0.
    if (sum != 100 && sum != 0) {
        for (double &s : FColumnScale)
            s = s * 100 / sum;
    } else if (sum == 0) {
        // No share was given, so each column gets one in proportion to its measured width: 50 and
        // 150 become 25 and 75. No column counts as fixed any more, and the width set aside is
        // cleared.
        FLockCellWidth = 0;
        // Nothing was measured; equal shares avoid a division by zero.
        if (FTextMeasureWidth == 0) {
            FTextMeasureWidth = static_cast<int>(GridRound(Width()));
            for (double &s : FColumnScale)
                s = FColumnCount > 0 ? 100.0 / FColumnCount : 0;
        } else {
            for (int c = 0; c < FColumnCount; ++c)
                FColumnScale[c] = FCellWidth.at(c) * 100.0 / FTextMeasureWidth;
        }
    }
}

// ---------------------------------------------------------------- layout

QList<qreal> TBrimDataGrid::ColumnWidths() const
{
    QList<qreal> widths;
    // The space left for shared columns, without the fixed ones and the 14 pixels of the scroll
    // bar. With width 400, 60 fixed and no scroll bar, 340 remain: shares 25 and 75 give 85 and
    // 255, and the fixed column takes its 60.
    const qreal free = Width() - FLockCellWidth - (ShowVerticalScrollBar() ? 14 : 0);
    for (int c = 0; c < FColumnCount; ++c) {
        const double share = FColumnScale.value(c);
        widths.append(share != 0 ? static_cast<qreal>(GridRound(free * share / 100)) : FCellWidth.value(c));
    }
    return widths;
}

// Gives each row the larger of its measured height and the set minimum. Row 0 uses the header's
// minimum while the header is shown and the item height otherwise.
QList<qreal> TBrimDataGrid::LayoutRowHeights() const
{
    QList<qreal> heights;
    const qint64 header = GridRound(HeaderRowMin());
    const qint64 body = GridRound(BodyRowMin());
    for (int r = 0; r < FRowCount; ++r) {
        const qint64 measured = FRowHeight.value(r, static_cast<int>(GridMinRowHeight));
        heights.append(static_cast<qreal>(r == 0 && FShowHeader ? std::max(measured, header)
                                                                : std::max(measured, body)));
    }
    return heights;
}

// The letter from the column line wins; a column without one follows the component's horizontal
// alignment.
TTextAlign TBrimDataGrid::ColumnAlign(int AColumn) const
{
    const QString a = FCellAlignCfg.value(AColumn).toUpper();
    if (a == QLatin1String("C"))
        return TTextAlign::Center;
    if (a == QLatin1String("L"))
        return TTextAlign::Leading;
    if (a == QLatin1String("R"))
        return TTextAlign::Trailing;
    return webcoms::HAlignOf(GetTextHAlign());
}

// ---------------------------------------------------------------- painting

void TBrimDataGrid::DrawMark(TCanvas &Canvas, TCellMark AMark, const QRectF &ABox, float AOpacity)
{
    switch (AMark) {
    case cmCheckBox:
    case cmCheckBoxChecked:
        DrawCheckMark(Canvas, ABox, GridMarkColor, AMark == cmCheckBoxChecked, AOpacity);
        break;
    case cmRadio:
    case cmRadioChecked:
        DrawRadioMark(Canvas, ABox, GridMarkColor, AMark == cmRadioChecked, AOpacity);
        break;
    default:
        break;
    }
}

// Draws a cell of any row but the first, as a check box, a radio button or text. AX and AY are the
// cell's top left corner within the component.
void TBrimDataGrid::DrawBodyCell(TCanvas &Canvas, const QString &AText, int AColumn, qreal AX, qreal AY, qreal AH,
                                 qreal AColumnWidth, bool ASelected, float AOpacity)
{
    const QString text = AText.trimmed();
    if (text.isEmpty())
        return;
    const TTextAlign align = ColumnAlign(AColumn);
    const qreal size = MarkSize();
    const qreal pad = CellPadding();
    qreal left = AX + pad;
    if (align == TTextAlign::Center)
        left = AX + std::trunc((AColumnWidth - size) / 2);
    else if (align == TTextAlign::Trailing)
        left = AX + AColumnWidth - pad - size;
    const QRectF box = RoundRectF(QRectF(left, AY + std::trunc((AH - size) / 2), size, size));
    // A centred or right-aligned mark can start left of its cell when the column is too narrow.
    // This test comes before the cell's kind is known, so text in such a column is skipped as
    // well.
    if (box.left() < AX)
        return;
    const TCellMark mark = CellMarkOf(text);
    if (mark != cmText) {
        DrawMark(Canvas, mark, box, AOpacity);
        return;
    }
    DrawItemText(Canvas, QRectF(QPointF(AX + pad, AY), QPointF(AX + AColumnWidth - pad, AY + AH)), text,
                 CanvasFont(), ASelected ? FSelectedTextColor : TextColor(), align, TTextAlign::Center, AOpacity);
}

// Draws a cell of row 0, which takes this path even when the header is hidden; it then uses the
// normal text colour.
void TBrimDataGrid::DrawHeaderCell(TCanvas &Canvas, const QString &AText, int AColumn, qreal AX, qreal AH,
                                   qreal AColumnWidth, float AOpacity)
{
    const qreal pad = CellPadding();
    const qreal W = std::trunc(Width());
    const qreal bottom = std::min(AH, std::trunc(static_cast<qreal>(Height())));
    // Keeps the last column inside the component. With padding 6, column width 100 and component
    // width 400, the column at 0 spans 6 to 100, while the one at 300 is cut at 400 and ends at
    // 394.
    QRectF rect(QPointF(AX + pad, 0), QPointF(std::min(AX + pad + std::trunc(AColumnWidth), W) - pad, bottom));
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    QString text;
    const TSortMark sort = SortMarkOf(AText.trimmed(), text);
    if (sort != smNone) {
        // Sets 16 pixels aside at the right, so title and mark don't overlap. The arrow's box is
        // 10 wide and 8 high, centred: in a height of 25 its edges 8.5 and 16.5 round to 8 and 16.
        rect.setRight(rect.right() - 16);
        const qreal h = rect.height();
        const QRectF arrow(QPointF(rect.right() + 2, static_cast<qreal>(RoundHalfEven((h - 8) / 2))),
                           QPointF(rect.right() + 12, static_cast<qreal>(RoundHalfEven((h + 8) / 2))));
        const TBrush fill(TBrushKind::Solid, GridMarkColor);
        QPainterPath p;
        if (sort == smDown) {
            const QRectF b = arrow.adjusted(0, 1, 0, -1);
            p.moveTo(b.topLeft());
            p.lineTo(b.topRight());
            p.lineTo(b.center().x(), b.bottom());
            p.closeSubpath();
        } else if (sort == smUp) {
            const QRectF b = arrow.adjusted(0, 1, 0, -1);
            p.moveTo(b.bottomLeft());
            p.lineTo(b.bottomRight());
            p.lineTo(b.center().x(), b.top());
            p.closeSubpath();
        } else {
            // The box grows to 10 high and holds two triangles, pointing up and down, whose bases
            // keep 2 pixels between them.
            const QRectF b = arrow.adjusted(0, -1, 0, 1);
            const qreal cy = b.center().y();
            p.moveTo(b.center().x(), b.top());
            p.lineTo(b.right(), cy - 1);
            p.lineTo(b.left(), cy - 1);
            p.closeSubpath();
            p.moveTo(b.center().x(), b.bottom());
            p.lineTo(b.right(), cy + 1);
            p.lineTo(b.left(), cy + 1);
            p.closeSubpath();
        }
        Canvas.FillPath(p, AOpacity, fill);
    }
    const TTextAlign align = ColumnAlign(AColumn);
    // Looks at the title without its sort mark, so "[x]^" draws both a checked box and an arrow.
    const TCellMark mark = CellMarkOf(text);
    if (mark != cmText) {
        const qreal size = MarkSize();
        qreal left = rect.left();
        if (align == TTextAlign::Center)
            left = rect.left() + (rect.width() - size) / 2;
        else if (align == TTextAlign::Trailing)
            left = rect.right() - size - pad;
        DrawMark(Canvas, mark, RoundRectF(QRectF(left, rect.top() + (rect.height() - size) / 2, size, size)),
                 AOpacity);
        return;
    }
    // A narrow column cuts its title at the sort mark instead of running
    // into it.
    if (rect.width() <= 0)
        return;
    // Saved and restored around the text so that this cell's clip doesn't affect what is painted
    // next.
    Canvas.SaveState();
    Canvas.IntersectClipRect(rect);
    DrawItemText(Canvas, rect, text, CanvasFont(), FShowHeader ? FHeaderTextColor : TextColor(), align,
                 TTextAlign::Center, AOpacity);
    Canvas.RestoreState();
}

// Paints in layers from back to front: background, header, stripes, row lines, link flags and
// selection, cells, column lines, border. Moving the selection behind the stripes or in front of
// the cells would hide it or their text.
void TBrimDataGrid::DrawCom(TCanvas &Canvas)
{
    TBrimMultiLinksTextComponent::DrawCom(Canvas);
    const float opacity = AbsoluteOpacity();
    const QRectF local = LocalRect();
    Canvas.FillRect(local, 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, GetColor()));
    if (!FIsParsed)
        return;
    ApplyCanvasFontTo(Canvas.Painter());
    const qreal W = Width();
    const qreal H = Height();
    const QList<qreal> rowH = LayoutRowHeights();
    const QList<qreal> colW = ColumnWidths();
    const qreal bodyH = GridRound(BodyRowMin());
    // With no row to take the height from, the header still gets its configured height.
    const qreal headerH = FShowHeader ? (rowH.isEmpty() ? static_cast<qreal>(GridRound(HeaderRowMin())) : rowH.first())
                                      : 0;

    if (FShowHeader)
        Canvas.FillRect(QRectF(QPointF(0, 0), QPointF(std::trunc(W), std::min(headerH, std::trunc(H)))), 0, 0,
                        AllCorners, opacity, TBrush(TBrushKind::Solid, FHeaderColor));
    // Starts below the header; the 14 pixels are the same width that ColumnWidths leaves free.
    if (ShowVerticalScrollBar())
        SetVerticalScrollBarRect(QRectF(QPointF(W - 14, headerH), QPointF(W, H)));

    // Stripes and row lines continue below the last row, one item height apart.
    const auto walkRows = [&](const std::function<void(int, qreal, qreal)> &AProc) {
        qreal y = 0;
        int i = 0;
        for (; i < rowH.size() && y < H; ++i) {
            AProc(i, y, y + rowH.at(i));
            y += rowH.at(i);
        }
        // The index runs on from the last real row, so the stripes keep alternating. The guard
        // limits how many filler rows a tall component with low rows can cause.
        for (int guard = 0; y < H && guard < webcoms::MaxPaintRows; ++guard, ++i) {
            AProc(i, y, y + bodyH);
            y += bodyH;
        }
    };
    if (FIsInterLace)
        walkRows([&](int i, qreal top, qreal bottom) {
            // Row 0 is the header, so striping begins with the first row below it.
            if (i % 2 == 1)
                Canvas.FillRect(QRectF(QPointF(0, top), QPointF(W, std::min(bottom, H))), 0, 0, AllCorners, opacity,
                                TBrush(TBrushKind::Solid, FInterlaceColor));
        });
    if (FShowHLine)
        walkRows([&](int, qreal, qreal bottom) {
            if (bottom < H)
                Canvas.DrawLine(QPointF(0.5, bottom + 0.5), QPointF(W - 0.5, bottom + 0.5), opacity,
                                TStrokeBrush(TBrushKind::Solid, FSeparatorColor));
        });

    // Rows: link areas and the selection.
    const TBrimLinks *links = LinkList();
    // Reset to one empty rectangle per row, so rows without a link don't keep an area from the
    // last painting.
    FRowRatio.assign(static_cast<size_t>(FRowCount), QRectF());
    qreal y = 0;
    for (int i = 0; i < FRowCount; ++i) {
        const qreal bottom = y + rowH.at(i);
        if (links && i < links->Count()) {
            QRectF r;
            // A row that starts below the visible height keeps an empty rectangle as its link
            // area.
            if (y < H) {
                r = QRectF(QPointF(0, y), QPointF(W, std::min(bottom, H)));
                if (i == 0)
                    r.translate(0, 0.01);
            }
            FRowRatio[static_cast<size_t>(i)] = r;
            if (webcoms::SetItemArea(this, i, r))
                DrawLinkFlag(Canvas, i);
        }
        // A selected header keeps the header colour instead of the selection colour.
        if (i == SelectedIndex() && y < H)
            Canvas.FillRect(QRectF(QPointF(0, y), QPointF(W, std::min(bottom, std::trunc(H)))), 0, 0, AllCorners,
                            opacity, TBrush(TBrushKind::Solid, i == 0 && FShowHeader ? FHeaderColor : SelectedColor()));
        y = bottom;
    }

    // Cells, column by column.
    const qreal ratioBase = SafeWidth();
    qreal x = 0;
    for (int c = 0; c < FColumnCount; ++c) {
        const qreal cw = colW.at(c);
        // Records the width really drawn as a share of the component, fixed columns included: 85
        // of 400 is 21.25.
        FColumnRadio[static_cast<size_t>(c)] = cw * 100 / ratioBase;
        qreal top = 0;
        for (int r = 0; r < FRowCount; ++r) {
            const qreal rh = rowH.at(r);
            if (top + rh >= H)
                break;
            if (x >= 0) {
                // value() yields an empty string where a row has fewer cells than the widest one.
                const QString cell = FCellItems.value(r).value(c);
                if (r == 0)
                    DrawHeaderCell(Canvas, cell, c, x, rh, cw, opacity);
                else
                    DrawBodyCell(Canvas, cell, c, x, top, rh, cw, r == SelectedIndex(), opacity);
            }
            top += rh;
        }
        x += cw;
    }

    if (FShowVline) {
        qreal left = 0;
        // Stops one short of the count, so no line follows the last column.
        for (int c = 0; c + 1 < FColumnCount; ++c) {
            left += colW.at(c);
            const qreal lx = static_cast<qreal>(GridRound(left)) + 1;
            DrawPixelLine(Canvas.Painter(), QPointF(lx, 1), QPointF(lx, H - 1), FSeparatorColor, opacity, false);
        }
    }
    if (BorderVisible())
        Canvas.DrawRect(local.adjusted(0.5, 0.5, -0.5, -0.5), 0, 0, AllCorners, opacity,
                        TStrokeBrush(TBrushKind::Solid, BorderColor()));
}

// ---------------------------------------------------------------- XML

void TBrimDataGrid::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimMultiLinksTextComponent::PropertyToXML(AComNode);
    WritePropBool(QStringLiteral("showVLine"), FShowVline);
    WritePropBool(QStringLiteral("showHLine"), FShowHLine);
    WritePropBool(QStringLiteral("showHeader"), FShowHeader);
    // The cast keeps the colour unsigned, so one with a high alpha byte isn't treated as negative.
    WritePropInt(QStringLiteral("interlaceColor"), static_cast<quint32>(FInterlaceColor));
    WritePropInt(QStringLiteral("itemHeight"), GridRound(FItemHeight->Value()));
    WritePropBool(QStringLiteral("isInterlace"), FIsInterLace);
    WritePropInt(QStringLiteral("separatorColor"), static_cast<quint32>(FSeparatorColor));
    WritePropInt(QStringLiteral("headerHeight"), GridRound(FDataGridHeaderHeight->Value()));
    WritePropInt(QStringLiteral("headerColor"), static_cast<quint32>(FHeaderColor));
    WritePropInt(QStringLiteral("headerTextColor"), static_cast<quint32>(FHeaderTextColor));
    // A share of 0 becomes an empty part, as in "{21.3,,78.8}", so every column keeps its
    // position. XMLToProperty reads the empty part back as 0.
    if (!FColumnRadio.empty()) {
        QStringList parts;
        for (double v : FColumnRadio)
            parts << GridShareText(v);
        WritePropString(QStringLiteral("columnRatio"), QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}'));
    }
    WritePropString(QStringLiteral("itemRect"), RectFArrayToStr(QList<QRectF>(FRowRatio.begin(), FRowRatio.end())));
    WritePropInt(QStringLiteral("selectedTextColor"), static_cast<quint32>(FSelectedTextColor));
}

void TBrimDataGrid::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimMultiLinksTextComponent::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    FShowVline = ReadPropBool(QStringLiteral("showVLine"));
    FShowHLine = ReadPropBool(QStringLiteral("showHLine"));
    FShowHeader = ReadPropBool(QStringLiteral("showHeader"));
    FInterlaceColor = ColorOfInt(ReadPropInt(QStringLiteral("interlaceColor")));
    FItemHeight->SetValue(ReadPropFloat(QStringLiteral("itemHeight")));
    FIsInterLace = ReadPropBool(QStringLiteral("isInterlace"));
    FSeparatorColor = ColorOfInt(ReadPropInt(QStringLiteral("separatorColor")));
    FDataGridHeaderHeight->SetValue(ReadPropFloat(QStringLiteral("headerHeight")));
    FHeaderColor = ColorOfInt(ReadPropInt(QStringLiteral("headerColor")));
    FHeaderTextColor = ColorOfInt(ReadPropInt(QStringLiteral("headerTextColor")));
    try {
        const QList<QRectF> rects = StrToRectFArray(ReadPropString(QStringLiteral("itemRect")));
        FRowRatio.assign(rects.begin(), rects.end());
    } catch (const std::exception &) {
        // Only the last painting's rectangles; the next paint renews them.
        FRowRatio.clear();
    }
    // The drawn shares are kept as read until the next paint, so a page saved
    // unseen still tells readers of the file the last layout.
    FColumnRadio.clear();
    QString ratios = ReadPropString(QStringLiteral("columnRatio")).trimmed();
    // Anything not enclosed in braces is ignored and leaves the list empty.
    if (ratios.startsWith(QLatin1Char('{')) && ratios.endsWith(QLatin1Char('}')))
        for (const QString &part : ratios.mid(1, ratios.size() - 2).split(QLatin1Char(','))) {
            bool ok = false;
            const double v = QLocale::c().toDouble(part.trimmed(), &ok);
            FColumnRadio.push_back(ok && std::isfinite(v) ? v : 0.0);
        }
    FSelectedTextColor = ColorOfInt(ReadPropInt(QStringLiteral("selectedTextColor")));
    // Widths, heights and shares still stem from the state before loading, so they have to be
    // measured again.
    SetNeedMeasureSize(true);
    Repaint();
}
