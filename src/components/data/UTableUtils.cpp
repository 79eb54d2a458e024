/*
 * Turns index bounds into "first,last" text and back, answers default values by property name, and
 * tells which names affect row height or belong to the borders. The functions keep no state; a
 * font family is asked of the model manager at the moment of the call.
 */
#include "components/data/UTableUtils.h"

#include "components/core/UBrimComModels.h"
#include "components/core/UBrimComText.h"
#include "talvik/TalvikSystemUtils.h"

#include <QStringList>

QPoint TTableUtils::GetIndexRange(const QString &AText)
{
    const QStringList parts = AText.split(QLatin1Char(','));
    // The split keeps empty parts, so "2," counts as two here and is left to the integer parse,
    // while "2,3,4" fails at once.
    if (parts.size() != 2)
        return QPoint(0, 0);
    int first = 0;
    int last = 0;
    if (!TryStrToInt(parts.at(0).trimmed(), first) || !TryStrToInt(parts.at(1).trimmed(), last))
        return QPoint(0, 0);
    return QPoint(first, last);
}

QString TTableUtils::RectToRowRangeStr(const QRect &ABounds)
{
    // QRect::bottom() is top + height - 1, thus already the last index: rows 2 to 5 have height 4
    // and give "2,5".
    return QString::number(ABounds.top()) + QLatin1Char(',') + QString::number(ABounds.bottom());
}

QString TTableUtils::RectToColRangeStr(const QRect &ABounds)
{
    return QString::number(ABounds.left()) + QLatin1Char(',') + QString::number(ABounds.right());
}

// The variant's type is part of the answer: colours are quint32, enums are stored as int, cell
// sizes as double. Text has no entry and gives the invalid variant.
QVariant TTableUtils::GetDefaultProperty(const QString &AName)
{
    using namespace TableProp;
    if (AName == TextSize)
        return 12;
    if (AName == TextFontFamily)
        return ComModelManager().FontFamily();
    if (AName == TextWordWrap)
        return true;
    if (AName == FontWeightStyle)
        return QString();
    if (AName == CellFillColor)
        return quint32(0xFFFFFFFF);
    if (AName == TextColor)
        return quint32(0xFF000000);
    if (AName == TextAlign)
        return int(HaCenter);
    if (AName == TextVAlign)
        return int(VaMiddle);
    if (AName == TextFontStyles)
        return QStringLiteral("[]");
    if (AName == CellLineColor)
        return quint32(0xFFC5C5C5);
    if (AName == CellLineDashMode)
        return int(SdSolid);
    if (AName == CellLineVisible)
        return true;
    if (AName == CellLineWidth)
        return 1;
    if (AName == CellWidth)
        return 180.0;
    if (AName == CellHeight)
        return 30.0;
    if (AName == EditIndex)
        return qint64(0);
    return QVariant();
}

bool TTableUtils::IsTextHeightProp(const QString &AName)
{
    using namespace TableProp;
    return AName == Text || AName == TextFontFamily || AName == TextSize || AName == TextWordWrap
        || AName == TextFontStyles || AName == FontWeightStyle;
}

bool TTableUtils::IsBorderProp(const QString &AName)
{
    using namespace TableProp;
    return AName == CellLineVisible || AName == CellLineWidth || AName == CellLineColor || AName == CellLineDashMode;
}

QString FontStylesToString(TFontStyles AStyles)
{
    return FontStylesToStr(AStyles);
}
