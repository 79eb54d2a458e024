#pragma once
// Small pieces several basic components share: the grid that lays a flat
// list of choices into rows and columns, and the password-dot painter.
#include "platform/PlatformCanvas.h"
#include "resources/UBrimTypes.h"

#include <QList>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

// Rows of values; rows may differ in length.
class TGridData
{
public:
    enum TDataFitMode : int { dfLefRight, dfTopBottom };
    using TRow = QList<QVariant>;

    TGridData() = default;
    TGridData(const TGridData &) = delete;
    TGridData &operator=(const TGridData &) = delete;

    void Clear() { FRows.clear(); }
    // A column count below 1 raises "Incorrect ColumnCount" before the grid
    // is touched.
    void FitData(const QStringList &AItems, int AColumnCount, TDataFitMode AMode);
    void FitData(const QList<QVariant> *AValues, int AColumnCount, TDataFitMode AMode);
    // A row at or beyond the row count is appended (one row, whatever the
    // number asked); a short row is padded with empty values.
    void SetCell(int ARow, int AColumn, const QVariant &AValue);
    // An empty value where the row or the column does not exist.
    QVariant GetCell(int ARow, int AColumn) const;
    // Null at or beyond the row count.
    const TRow *GetRow(int ARow) const;
    int GetRowCount() const { return static_cast<int>(FRows.size()); }
    // The length of the longest row.
    int GetColumnCount() const;
    // Each row's value at the column (empty where a row is shorter); null at
    // or beyond the column count.
    std::unique_ptr<TRow> GetColumn(int AColumn) const;
    QString AsJSON() const;

private:
    std::vector<TRow> FRows;
};

// One dot per character, round(font size / 2) - 1 pixels across and 1 pixel
// apart, vertically centred and aligned inside ARect; dots that would cross
// the right edge are not drawn. The painter's font and pen colour are used.
void DrawPasswordDots(TCanvas &ACanvas, const QRectF &ARect, const QString &AText, float AOpacity,
                      TTextAlign AAlign);
// The rectangles DrawPasswordDots fills, for the same arguments.
QList<QRectF> PasswordDotRects(qreal AFontSize, const QRectF &ARect, const QString &AText, TTextAlign AAlign);

class TBrimTextComponent;

// The text width in the component's canvas font plus a third of its size.
qreal PaddedTextWidth(const TBrimTextComponent *ACom, const QString &AText);
// A number read from a page file, brought inside the range's bounds; a value
// that is not a number gives AFallback.
float ClampToRange(float AValue, const TRange *ARange, float AFallback);
// Text alignment of a horizontal / vertical alignment value.
TTextAlign HAlignToTextAlign(THoriAlign AAlign);
TTextAlign VAlignToTextAlign(TVertAlign AAlign);
