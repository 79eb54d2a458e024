/*
 * Lays a flat list into rows and columns, computes and paints password dots, and converts a few
 * values for the basic components. FitData is the bulk entry to the grid and writes through
 * SetCell, which grows the grid by one row at a time, so rows have to be filled in ascending
 * order. The dot painter takes its rectangles from PasswordDotRects, which needs no canvas.
 */
#include "components/basic/UBrimComExts.h"

#include "components/core/UBrimComText.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikSystemUtils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>

#include <cmath>

// ---------------------------------------------------------------- TGridData

void TGridData::FitData(const QStringList &AItems, int AColumnCount, TDataFitMode AMode)
{
    // Wraps the strings as variants so that both overloads share one fill routine and one set of
    // checks.
    QList<QVariant> values;
    values.reserve(AItems.size());
    for (const QString &s : AItems)
        values.append(s);
    FitData(&values, AColumnCount, AMode);
}

void TGridData::FitData(const QList<QVariant> *AValues, int AColumnCount, TDataFitMode AMode)
{
    // A null list leaves the present grid as it is, in contrast to an empty list, which clears it.
    if (!AValues)
        return;
    if (AColumnCount < 1)
        throw EBrimError(QStringLiteral("Incorrect ColumnCount"));
    Clear();
    const int count = static_cast<int>(AValues->size());
    // Rounds up so that a partly filled last row counts: 5 values in 2 columns give (5 + 1) / 2 =
    // 3 rows.
    const int rows = (count + AColumnCount - 1) / AColumnCount;
    int next = 0;
    // With values 0 to 4 in 2 columns, this branch gives the rows [0,1], [2,3], [4]; the other
    // gives [0,3], [1,4], [2]. In the second case the first column creates the rows from top to
    // bottom, which SetCell relies on.
    if (AMode == dfLefRight) {
        for (int r = 0; r < rows && next < count; ++r)
            for (int c = 0; c < AColumnCount && next < count; ++c)
                SetCell(r, c, AValues->at(next++));
    } else {
        for (int c = 0; c < AColumnCount && next < count; ++c)
            for (int r = 0; r < rows && next < count; ++r)
                SetCell(r, c, AValues->at(next++));
    }
}

void TGridData::SetCell(int ARow, int AColumn, const QVariant &AValue)
{
    TRow *row;
    if (ARow >= 0 && ARow < GetRowCount()) {
        row = &FRows[static_cast<size_t>(ARow)];
    } else {
        // The pointer is taken after the row is added, because growing the vector can move the
        // rows.
        FRows.emplace_back();
        row = &FRows.back();
    }
    if (AColumn >= 0 && AColumn < row->size()) {
        (*row)[AColumn] = AValue;
        return;
    }
    // Fills the gap up to the column: a row of length 1 written at column 3 gets two empty values,
    // and the new value lands at index 3.
    while (row->size() < AColumn)
        row->append(QVariant());
    row->append(AValue);
}

QVariant TGridData::GetCell(int ARow, int AColumn) const
{
    const TRow *row = GetRow(ARow);
    if (!row || AColumn < 0 || AColumn >= row->size())
        return QVariant();
    return row->at(AColumn);
}

// The pointer leads into the grid's own storage. It must not be used after Clear, FitData or a
// SetCell that adds a row.
const TGridData::TRow *TGridData::GetRow(int ARow) const
{
    if (ARow < 0 || ARow >= GetRowCount())
        return nullptr;
    return &FRows[static_cast<size_t>(ARow)];
}

int TGridData::GetColumnCount() const
{
    qsizetype result = 0;
    for (const TRow &r : FRows)
        result = std::max(result, r.size());
    return static_cast<int>(result);
}

std::unique_ptr<TGridData::TRow> TGridData::GetColumn(int AColumn) const
{
    if (AColumn < 0 || AColumn >= GetColumnCount())
        return nullptr;
    auto column = std::make_unique<TRow>();
    // Short rows add an empty value rather than being skipped, so index i in the result still
    // belongs to row i.
    for (const TRow &r : FRows)
        column->append(AColumn < r.size() ? r.at(AColumn) : QVariant());
    return column;
}

// Gives an array of row arrays without spaces, such as [["a","b"],["c"]]. Padding values come out
// as null, and an empty grid as [].
QString TGridData::AsJSON() const
{
    QJsonArray rows;
    for (const TRow &r : FRows)
        rows.append(QJsonArray::fromVariantList(QVariantList(r.begin(), r.end())));
    return QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact));
}

// ---------------------------------------------------------------- password dots

QList<QRectF> PasswordDotRects(qreal AFontSize, const QRectF &ARect, const QString &AText, TTextAlign AAlign)
{
    QList<QRectF> dots;
    // The pitch from one dot to the next. Font size 16 gives 8, so dots are 7 across with a gap of
    // 1, and 4 characters take 32. A font too small for a pitch of 1 yields no dots.
    const qint64 d = RoundHalfEven(AFontSize / 2);
    if (d <= 0)
        return dots;
    const qreal total = static_cast<qreal>(AText.size()) * static_cast<qreal>(d);
    QRectF dot(0, 0, static_cast<qreal>(d - 1), static_cast<qreal>(d - 1));
    qreal x = ARect.left();
    if (AAlign == TTextAlign::Center)
        x = ARect.left() + (ARect.width() - total) / 2;
    else if (AAlign == TTextAlign::Trailing)
        x = ARect.right() - total;
    dot.moveTo(x, ARect.top() + (ARect.height() - static_cast<qreal>(d)) / 2);
    dot = QRectF(std::round(dot.left()), std::round(dot.top()), std::round(dot.width()), std::round(dot.height()));
    for (qsizetype i = 0; i < AText.size(); ++i) {
        if (ARect.right() < dot.right())
            break;
        // Centred or trailing text wider than ARect starts left of it. Those first dots are
        // skipped, but the loop still steps over them to reach the visible ones.
        if (dot.left() >= ARect.left())
            dots.append(dot);
        dot.translate(dot.width() + 1, 0);
    }
    return dots;
}

void DrawPasswordDots(TCanvas &ACanvas, const QRectF &ARect, const QString &AText, float AOpacity,
                      TTextAlign AAlign)
{
    QPainter *painter = ACanvas.Painter();
    if (!painter)
        return;
    const QFont &font = painter->font();
    // Qt reports a pixel size of -1 for a font set in points, so the point size is used then.
    const qreal size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
    const TBrush brush(TBrushKind::Solid, QColorToAlphaColor(painter->pen().color()));
    for (const QRectF &dot : PasswordDotRects(size, ARect, AText, AAlign))
        ACanvas.FillEllipse(dot, AOpacity, brush);
}

// ---------------------------------------------------------------- small helpers

qreal PaddedTextWidth(const TBrimTextComponent *ACom, const QString &AText)
{
    if (!ACom || AText.isEmpty())
        return 0;
    const QFont &font = ACom->CanvasFont();
    const qreal size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
    return ACom->MeasureText(AText).width() + size / 3;
}

float ClampToRange(float AValue, const TRange *ARange, float AFallback)
{
    // Catches infinities as well as NaN. The fallback still goes through the clamp below, but
    // without a range the value is returned unbounded.
    if (!std::isfinite(AValue))
        AValue = AFallback;
    if (!ARange)
        return AValue;
    // std::clamp needs a lower bound that is not above the upper one. A range with Min 5 and Max 3
    // is treated as 5 to 5.
    return std::clamp(AValue, ARange->Min(), std::max(ARange->Min(), ARange->Max()));
}

// Values other than centre and right give Leading.
TTextAlign HAlignToTextAlign(THoriAlign AAlign)
{
    return AAlign == HaCenter ? TTextAlign::Center : AAlign == HaRight ? TTextAlign::Trailing : TTextAlign::Leading;
}

TTextAlign VAlignToTextAlign(TVertAlign AAlign)
{
    return AAlign == VaMiddle ? TTextAlign::Center : AAlign == VaBottom ? TTextAlign::Trailing : TTextAlign::Leading;
}
