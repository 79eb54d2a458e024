#pragma once
// Small shared pieces of the table: index ranges and their text form, the
// defaults of the cell property vocabulary, the actions of the table
// editor's menus, and the font-style names the table XML uses.
#include "resources/UBrimTypes.h"
#include "talvik/TalvikFonts.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QVariant>

// The actions of the table editor's menus and commands.
enum TEditAction : int {
    eaPrependRow,
    eaAppendRow,
    eaPrepend3Rows,
    eaAppend3Rows,
    eaRemoveRow,
    eaPrependColumn,
    eaAppendColumn,
    eaPrepend3Columns,
    eaAppend3Columns,
    eaRemoveColumn,
    eaCutText,
    eaCopyText,
    eaPasteText,
    eaComboCell,
    eaSplitCell,
    eaNone
};

struct TMenuItemConfig
{
    TEditAction Action = eaNone;
    QString Text;
};

// Whether an item of the editor's header bars stands for a row or a column.
enum TBarItemMode : int { imRow, imColumn };

// Names of the cell property vocabulary.
namespace TableProp {
inline const QString TextSize = QStringLiteral("TextSize");
inline const QString TextFontFamily = QStringLiteral("TextFontFamily");
inline const QString TextWordWrap = QStringLiteral("TextWordWrap");
inline const QString FontWeightStyle = QStringLiteral("FontWeightStyle");
inline const QString TextFontStyles = QStringLiteral("TextFontStyles");
inline const QString CellFillColor = QStringLiteral("CellFillColor");
inline const QString TextColor = QStringLiteral("TextColor");
inline const QString TextAlign = QStringLiteral("TextAlign");
inline const QString TextVAlign = QStringLiteral("TextVAlign");
inline const QString CellLineVisible = QStringLiteral("CellLineVisible");
inline const QString CellLineColor = QStringLiteral("CellLineColor");
inline const QString CellLineWidth = QStringLiteral("CellLineWidth");
inline const QString CellLineDashMode = QStringLiteral("CellLineDashMode");
inline const QString EditIndex = QStringLiteral("editIndex");
inline const QString CellWidth = QStringLiteral("CellWidth");
inline const QString CellHeight = QStringLiteral("CellHeight");
inline const QString Text = QStringLiteral("Text");
} // namespace TableProp

class TTableUtils
{
public:
    // "2,5" gives (2, 5); anything but two integers joined by one comma gives (0, 0).
    static QPoint GetIndexRange(const QString &AText);
    static QPoint GetIndexRange(int AIndex) { return QPoint(AIndex, AIndex); }
    // Top and bottom (left and right) of inclusive index bounds, joined by ",".
    static QString RectToRowRangeStr(const QRect &ABounds);
    static QString RectToColRangeStr(const QRect &ABounds);
    // The default of a vocabulary name; an invalid variant for any other name.
    static QVariant GetDefaultProperty(const QString &AName);
    // The properties after whose change automatic row heights are measured again.
    static bool IsTextHeightProp(const QString &AName);
    // One of the four border properties, whose edits carry an edit stamp.
    static bool IsBorderProp(const QString &AName);
};

// "[fsBold,fsUnderline]" in declaration order, "[]" for none.
QString FontStylesToString(TFontStyles AStyles);

// Inclusive index bounds from their four edges.
inline QRect IndexBounds(int ALeft, int ATop, int ARight, int ABottom)
{
    return QRect(QPoint(ALeft, ATop), QPoint(ARight, ABottom));
}
// The number of slots of inclusive index bounds.
inline int SlotCount(const QRect &ABounds)
{
    return (ABounds.right() - ABounds.left() + 1) * (ABounds.bottom() - ABounds.top() + 1);
}
