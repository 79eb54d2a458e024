#pragma once
// Helpers of the table's selection, painting and editor: the canvas font of
// a cell and index ranges.
#include <QFont>
#include <QRect>
#include <QString>

class QPainter;
class TCellWrapper;

class TTableHelper
{
public:
    // The font a cell's text is drawn and measured with.
    static QFont CellFont(const TCellWrapper *ACell);
    static void ApplayCanvasFont(QPainter *ACanvas, const TCellWrapper *ACell);
    static void ApplayCanvasFont(QPainter *ACanvas, const QFont &AFont);
    // The smallest inclusive index range holding both.
    static QRect ComboRange(const QRect &AFirstRange, const QRect &ASecondRange);
    static QRect GetRangeByIndex(int AFirstRowIndex, int AFirstColIndex, int ASecondRowIndex, int ASecondColIndex);
    // The integer before the first comma ("2,3" gives 2); -1 for a text that is no number.
    static int GetIndex(const QString &AIndexStr);
};
