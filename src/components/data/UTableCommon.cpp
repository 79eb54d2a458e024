/*
 * Turns a cell's font settings into a QFont and does small calculations on index ranges. Ranges
 * are inclusive QRects with columns on x and rows on y, so a single slot has equal left and right
 * and equal top and bottom. The functions are stateless, and the range functions accept their
 * corners in either order.
 */
#include "components/data/UTableCommon.h"

#include "components/data/UTableModels.h"
#include "talvik/TalvikSystemUtils.h"
#include "talvik/UBasicFontInfo.h"

#include <QPainter>

#include <algorithm>

QFont TTableHelper::CellFont(const TCellWrapper *ACell)
{
    QFont font;
    if (!ACell)
        return font;
    const TBrimFontInfo *info = ACell->FontInfo();
    const QString family = info->GetFamily();
    font.setFamily(family.isEmpty() ? info->DefaultFontFamily() : family);
    const TFontStyles styles = ACell->FontStyles();
    // A weight of 0 or less counts as unset and becomes Normal; others are held within 1 to 1000,
    // the range Qt accepts. Bold only raises the weight: 300 becomes 700, while 900 stays 900.
    int weight = info->GetWeight() > 0 ? std::clamp(info->GetWeight(), 1, 1000) : static_cast<int>(QFont::Normal);
    if (styles.testFlag(fsBold))
        weight = std::max(weight, static_cast<int>(QFont::Bold));
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(styles.testFlag(fsItalic));
    font.setStretch(QFont::Unstretched);
    font.setUnderline(styles.testFlag(fsUnderline));
    font.setStrikeOut(styles.testFlag(fsStrikeOut));
    // Qt rejects pixel sizes of 0 or less, so the smallest size used is 1.
    font.setPixelSize(std::max(1, ACell->FontSize()));
    return font;
}

void TTableHelper::ApplayCanvasFont(QPainter *ACanvas, const TCellWrapper *ACell)
{
    if (ACanvas)
        ACanvas->setFont(CellFont(ACell));
}

void TTableHelper::ApplayCanvasFont(QPainter *ACanvas, const QFont &AFont)
{
    if (ACanvas)
        ACanvas->setFont(AFont);
}

QRect TTableHelper::ComboRange(const QRect &AFirstRange, const QRect &ASecondRange)
{
    return IndexBounds(std::min(AFirstRange.left(), ASecondRange.left()),
                       std::min(AFirstRange.top(), ASecondRange.top()),
                       std::max(AFirstRange.right(), ASecondRange.right()),
                       std::max(AFirstRange.bottom(), ASecondRange.bottom()));
}

// Arguments come row first, but IndexBounds takes the column first. Corners (row 3, column 0) and
// (row 1, column 2) give left 0, top 1, right 2, bottom 3.
QRect TTableHelper::GetRangeByIndex(int AFirstRowIndex, int AFirstColIndex, int ASecondRowIndex, int ASecondColIndex)
{
    return IndexBounds(std::min(AFirstColIndex, ASecondColIndex), std::min(AFirstRowIndex, ASecondRowIndex),
                       std::max(AFirstColIndex, ASecondColIndex), std::max(AFirstRowIndex, ASecondRowIndex));
}

int TTableHelper::GetIndex(const QString &AIndexStr)
{
    int value = -1;
    return TryStrToInt(AIndexStr.section(QLatin1Char(','), 0, 0).trimmed(), value) ? value : -1;
}
