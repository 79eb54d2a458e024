/*
 * Turns the property children of a component element into typed values and back. The typed reads
 * and writes pass through the two string methods, so the fallback to a default and the omission of
 * defaults are decided in one place. An element must be set before the first read or write. The
 * defaults depend on the type ID alone, so one reader can be moved to another element of the same
 * type.
 */
#include "components/core/UBrimComXmlReader.h"

#include "components/core/UComDataDefault.h"
#include "libs/vxlib/USysUtils.h"
#include "talvik/TalvikSystemUtils.h"

#include <cmath>

const TBrimComDefaultData *TBrimComXmlReader::Defaults()
{
    // A type without default data leaves the pointer null, so the lookup runs again on the next
    // call and callers must handle null.
    if (!FComDefaultData)
        FComDefaultData = ComDefaultDataMaps().GetComDefaultData(FTypeID);
    AssertTrue(static_cast<bool>(FXmlNode), QStringLiteral("Component XML reader has no element."));
    return FComDefaultData;
}

QString TBrimComXmlReader::ReadXmlString(const QString &AName)
{
    const TBrimComDefaultData *defaults = Defaults();
    const QString text = XmlNodeText(GetChildNode(FXmlNode, AName));
    if (!text.isEmpty())
        return text;
    return defaults ? defaults->GetDefault(AName) : QString();
}

// Words match in any letter case, then a number counts as true unless it is zero: "2" gives true,
// "0" false. Other text, including empty text, gives false.
bool TBrimComXmlReader::TextToBoolean(const QString &AText)
{
    if (AText.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (AText.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    double number = 0;
    if (TryStrToFloatInv(AText, number))
        return number != 0;
    return false;
}

// Text that does not parse gives 0, which a caller cannot tell from a stored 0.
qint64 TBrimComXmlReader::TextToInteger(const QString &AText)
{
    qint64 value = 0;
    return TryStrToInt64(AText, value) ? value : 0;
}

float TBrimComXmlReader::TextToFloat(const QString &AText)
{
    double value = 0;
    return TryStrToFloatInv(AText, value) ? static_cast<float>(value) : 0.0f;
}

bool TBrimComXmlReader::ReadXmlBoolean(const QString &AName)
{
    return TextToBoolean(ReadXmlString(AName));
}

float TBrimComXmlReader::ReadXmlFloat(const QString &AName)
{
    return TextToFloat(ReadXmlString(AName));
}

qint64 TBrimComXmlReader::ReadXmlInteger(const QString &AName)
{
    return TextToInteger(ReadXmlString(AName));
}

void TBrimComXmlReader::WriteXmlString(const QString &AName, const QString &AValue)
{
    const TBrimComDefaultData *defaults = Defaults();
    if (defaults && defaults->IsDefault(AName, AValue))
        return;
    // Without default data a missing child already reads back as an empty string, so omitting an
    // empty value loses nothing.
    if (!defaults && AValue.isEmpty())
        return;
    WriteChildStr(FXmlNode, AName, AValue);
}

void TBrimComXmlReader::WriteXmlBoolean(const QString &AName, bool AValue)
{
    WriteXmlString(AName, BoolToStr(AValue));
}

void TBrimComXmlReader::WriteXmlFloat(const QString &AName, float AValue)
{
    WriteXmlString(AName, FloatToStrInv(static_cast<double>(AValue)));
}

void TBrimComXmlReader::WriteXmlInteger(const QString &AName, qint64 AValue)
{
    WriteXmlString(AName, QString::number(AValue));
}
