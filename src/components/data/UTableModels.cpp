/*
 * Holds a text table: rows and columns with sizes and format values, the geometry worked out from
 * them, and cells that may span several slots. Format values lie on the table, row, column and
 * cell levels, where an enable flag decides whether a level's value counts. The cell map builds
 * its matrix of slots from the indexes and counts that the grid's Calculate leaves behind, so
 * after a change of rows or columns the grid is calculated before the matrix is rebuilt. Cells
 * point to row and column objects instead of indexes, which lets them keep their place through
 * inserts and deletes. Objects taken out of use are set aside, not deleted at once, because other
 * objects may still point to them. Loading follows the same order: first the grid, then the cells.
 */
#include "components/data/UTableModels.h"

#include "components/core/UBrimComModels.h"
#include "components/core/UBrimComText.h"
#include "components/core/UBrimComXmlReader.h"
#include "components/core/UBrimStaticComs.h"
#include "libs/vxlib/USysUtils.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikSystemUtils.h"
#include "talvik/UBasicFontInfo.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

// ---------------------------------------------------------------- name conversions

TFontStyles StringToFontStyles(const QString &AText)
{
    return StrToFontStyles(AText);
}

TFontStyles StringToFontStylesLenient(const QString &AText)
{
    return ReadFontStyles(AText);
}

THoriAlign StringToHoriAlign(const QString &AText)
{
    return TEnumHelper<THoriAlign>::StrToEnum(AText);
}

TVertAlign StringToVertAlign(const QString &AText)
{
    return TEnumHelper<TVertAlign>::StrToEnum(AText);
}

QString HoriAlignToString(THoriAlign AValue)
{
    return TEnumHelper<THoriAlign>::EnumToStr(AValue);
}

QString VertAlignToString(TVertAlign AValue)
{
    return TEnumHelper<TVertAlign>::EnumToStr(AValue);
}

QString StrokeDashToString(TBrimStrokeDash AValue)
{
    return TEnumHelper<TBrimStrokeDash>::EnumToStr(AValue);
}

namespace {

constexpr char TableCellTypeID[] = "TableCell";
// Rows or columns made up for a table whose XML lists none.
constexpr int TableMaxMadeUpItems = static_cast<int>(TableMaxExtent / TableMinItemSize);

TAlphaColor TableVarToColor(const QVariant &AValue)
{
    // Colors may arrive as signed or unsigned numbers; keeping the low 32 bits makes both forms
    // equal. For example, -16777216 and 4278190080 both give 0xFF000000.
    return static_cast<TAlphaColor>(static_cast<quint64>(AValue.toLongLong()) & 0xFFFFFFFFu);
}

template <class E>
E TableVarToEnum(const QVariant &AValue, int ACount)
{
    // A number outside 0..ACount-1, or a value that is no number at all, falls back to the first
    // enumerator, so the cast never yields a value without a name. With ACount 3, a stored 7
    // becomes 0.
    const int v = AValue.toInt();
    return static_cast<E>(v >= 0 && v < ACount ? v : 0);
}

QString TableBoolText(bool AValue)
{
    return AValue ? QStringLiteral("True") : QStringLiteral("False");
}

// How one data element is stored.
enum TTableElementKind { tekColor, tekInt, tekHAlign, tekVAlign, tekBool, tekUrl, tekStyles, tekDash, tekEditIndex };

// Ties one XML element to its key in the property map, its storage form and its enable flag.
// Reading, writing and the lookup of a flag by name all walk the same list of these, so one entry
// is enough to add a value to all three.
struct TTableDataElement
{
    const char *Element;
    const char *Prop;
    TTableElementKind Kind;
    TDataFlag Flag;
    // Such an element is written even while its flag is off; the others are left out of the XML
    // then.
    bool Always;
};

// The order here is also the order in which the elements are written. Names without an entry, such
// as the text or the cell's width, have no enable flag of their own.
const TTableDataElement TableDataElements[] = {
    {"backColor", "CellFillColor", tekColor, dfBackColor, false},
    {"fontSize", "TextSize", tekInt, dfFontSize, false},
    {"textHAlign", "TextAlign", tekHAlign, dfTextHAlign, false},
    {"textVAlign", "TextVAlign", tekVAlign, dfTextVAlign, false},
    {"textColor", "TextColor", tekColor, dfTextColor, false},
    {"textWordWrap", "TextWordWrap", tekBool, dfTextWordWrap, false},
    {"fontFamily", "TextFontFamily", tekUrl, dfFontFamily, true},
    {"fontWeight", "FontWeightStyle", tekUrl, dfFontWeight, true},
    {"textStyles", "TextFontStyles", tekStyles, dfFontStyles, true},
    {"cellBorderVisible", "CellLineVisible", tekBool, dfBorderVisible, false},
    {"cellBorderColor", "CellLineColor", tekColor, dfBorderColor, false},
    {"cellBorderThinckness", "CellLineWidth", tekInt, dfBorderLineWidth, false},
    {"cellBorderDashMode", "CellLineDashMode", tekDash, dfBorderDashMode, false},
    {"editIndex", "editIndex", tekEditIndex, dfEditIndex, false},
};

// The text of an element, or the type's default when it is missing or
// empty. A present but empty font name stays empty, as it was written.
QString TableReadElement(TBrimComXmlReader &AReader, const pugi::xml_node &ANode, const TTableDataElement &AElement)
{
    const QString name = QString::fromLatin1(AElement.Element);
    // An encoded text must be looked up directly: the reader would put the default in place of an
    // empty element. Only a wholly missing element goes on to the reader and gets the default.
    if (AElement.Kind == tekUrl) {
        const pugi::xml_node child = GetChildNode(ANode, name);
        if (child)
            return XmlNodeText(child);
    }
    return AReader.ReadXmlString(name);
}

QVariant TableElementValue(const QString &AText, TTableElementKind AKind)
{
    switch (AKind) {
    case tekColor:
        // Masked in the same way as in TableVarToColor, so a negative number in the XML ends up as
        // the same unsigned color that is kept in the map.
        return static_cast<quint32>(static_cast<quint64>(TBrimComXmlReader::TextToInteger(AText)) & 0xFFFFFFFFu);
    case tekInt:
        // The limit is applied while the number still has 64 bits. Casting 5000000000 straight to
        // int would leave 705032704; this way it becomes 100000.
        return static_cast<int>(std::clamp<qint64>(TBrimComXmlReader::TextToInteger(AText), -100000, 100000));
    // Enumerations are kept as plain int in the variant, since TableVarToEnum reads them back
    // through toInt.
    case tekHAlign:
        return static_cast<int>(StringToHoriAlign(AText));
    case tekVAlign:
        return static_cast<int>(StringToVertAlign(AText));
    case tekBool:
        return TBrimComXmlReader::TextToBoolean(AText);
    case tekUrl:
        return URLDecode(AText);
    case tekStyles:
        return AText;
    case tekDash:
        return static_cast<int>(StrToStrokeDash(AText));
    case tekEditIndex:
        return TBrimComXmlReader::TextToInteger(AText);
    }
    return QVariant();
}

QString TableElementText(const QVariant &AValue, TTableElementKind AKind)
{
    switch (AKind) {
    case tekColor:
        return QString::number(TableVarToColor(AValue));
    case tekInt:
        return QString::number(AValue.toInt());
    case tekHAlign:
        // The count passed here is the number of accepted values: anything outside 0..2 is written
        // as the name of the first one. It has to grow along with the enumeration, or new values
        // would be saved as the first.
        return HoriAlignToString(TableVarToEnum<THoriAlign>(AValue, 3));
    case tekVAlign:
        return VertAlignToString(TableVarToEnum<TVertAlign>(AValue, 3));
    case tekBool:
        return TableBoolText(AValue.toBool());
    case tekUrl:
        return URLEncode(AValue.toString());
    case tekStyles:
        return AValue.toString();
    case tekDash:
        return StrokeDashToString(TableVarToEnum<TBrimStrokeDash>(AValue, 5));
    case tekEditIndex:
        return QString::number(AValue.toLongLong());
    }
    return QString();
}

// Removes every child of that name, so that a second save does not add a second one.
void TableRemoveChildren(pugi::xml_node ANode, const char *AName)
{
    // The search starts anew after each removal, because the removed node can no longer lead to
    // its next sibling. ANode is a handle, so passing it by value still changes the caller's
    // document.
    while (pugi::xml_node child = ANode.child(AName))
        ANode.remove_child(child);
}

// A size attribute: a positive number a size can hold, else the default.
float TableReadSize(const pugi::xml_node &ANode, const char *AName, float ADefault)
{
    const pugi::xml_attribute attr = ANode.attribute(AName);
    if (!attr)
        return ADefault;
    double value = 0;
    // The range is tested as double, before narrowing: 1e300 is finite as a double but does not
    // fit a float. Text such as "abc", "0" or "-5" also gives the default, so a row or column that
    // is read always has a positive size.
    if (!TryStrToFloatInv(QString::fromUtf8(attr.value()), value) || !std::isfinite(value) || value <= 0
        || value > std::numeric_limits<float>::max())
        return ADefault;
    return static_cast<float>(value);
}

// Delphi's Trim: characters up to the blank go at both ends.
QString TableTrimControls(const QString &AText)
{
    // The first loop stops at end and the second at start, so a text of nothing but blanks and
    // control characters gives an empty string.
    int start = 0;
    int end = static_cast<int>(AText.size());
    while (start < end && AText.at(start).unicode() <= 32)
        ++start;
    while (end > start && AText.at(end - 1).unicode() <= 32)
        --end;
    return AText.mid(start, end - start);
}

} // namespace

// ---------------------------------------------------------------- TBaseData

TBaseData::TBaseData()
{
    // These entries are more than defaults: CopyDataFrom walks the keys of this map, so a property
    // without an entry here is not copied until something sets it. The edit index is absent
    // because it lives in its own member.
    FPropertyMap.insert(TableProp::TextSize, 12);
    FPropertyMap.insert(TableProp::TextFontFamily, QString());
    FPropertyMap.insert(TableProp::TextWordWrap, true);
    FPropertyMap.insert(TableProp::FontWeightStyle, QString());
    FPropertyMap.insert(TableProp::CellFillColor, quint32(0xFFFFFFFF));
    FPropertyMap.insert(TableProp::TextColor, quint32(0xFF000000));
    FPropertyMap.insert(TableProp::TextAlign, int(HaCenter));
    FPropertyMap.insert(TableProp::TextVAlign, int(VaMiddle));
    FPropertyMap.insert(TableProp::TextFontStyles, QStringLiteral("[]"));
    FPropertyMap.insert(TableProp::CellLineColor, quint32(0xFFC5C5C5));
    FPropertyMap.insert(TableProp::CellLineDashMode, int(SdSolid));
    FPropertyMap.insert(TableProp::CellLineVisible, true);
    FPropertyMap.insert(TableProp::CellLineWidth, 1);
}

TBaseData::~TBaseData() = default;

bool TBaseData::Contains(const QPointF &APoint) const
{
    // QRectF counts its edges as inside, so a point exactly on the line between two rows is
    // contained in both; the caller's search order decides which one is found.
    return FAreaBound.contains(APoint);
}

QPointF TBaseData::LocalToAbsolute(float AX, float AY) const
{
    return QPointF(AX, AY) + FAreaBound.topLeft();
}

void TBaseData::SetVariantProperty(const QString &AName, const QVariant &AValue)
{
    FPropertyMap.insert(AName, AValue);
}

void TBaseData::SetVariantProperty(const QString &AName, const QVariant &AValue, qint64 AEditIndex)
{
    SetVariantProperty(AName, AValue);
    // Only a border property records the edit index; for any other name the argument is dropped
    // and the old index stays.
    if (TTableUtils::IsBorderProp(AName))
        FEditIndex = AEditIndex;
}

QVariant TBaseData::GetVariantProperty(const QString &AName) const
{
    // The edit index is answered from its member before the map is asked. A name that neither
    // knows gets the general default, so the caller receives a value even for properties never set
    // here.
    if (AName == TableProp::EditIndex)
        return FEditIndex;
    const auto it = FPropertyMap.constFind(AName);
    if (it != FPropertyMap.constEnd())
        return it.value();
    return TTableUtils::GetDefaultProperty(AName);
}

// Every property of the element list is overwritten, with the default where the XML has none, so
// nothing survives from before the read. Which values were really present is not recorded at this
// level; TBaseDataEnable works that out for its flags.
void TBaseData::ReadFromXML(const pugi::xml_node &ANode)
{
    TBrimComXmlReader reader(QString::fromLatin1(TableCellTypeID));
    reader.SetComXmlNode(ANode);
    for (const TTableDataElement &e : TableDataElements) {
        const QVariant value = TableElementValue(TableReadElement(reader, ANode, e), e.Kind);
        if (e.Kind == tekEditIndex)
            FEditIndex = value.toLongLong();
        else
            SetVariantProperty(QString::fromLatin1(e.Prop), value);
    }
}

void TBaseData::SaveToXML(pugi::xml_node)
{
    // Which values are written depends on the enable flags of the subclasses.
}

// ---------------------------------------------------------------- TBaseDataEnable

TDataFlag TBaseDataEnable::FlagOfProperty(const QString &AName)
{
    // A name without an entry gives dfCount, one past the last flag. SetFlag ignores that number,
    // which makes SetPropertyEnable do nothing for such names.
    for (const TTableDataElement &e : TableDataElements)
        if (AName == QLatin1String(e.Prop))
            return e.Flag;
    return dfCount;
}

void TBaseDataEnable::SetFlag(TDataFlag AFlag, bool AValue)
{
    // The array has dfCount entries, so this also stops the "not found" answer of FlagOfProperty
    // from writing past its end.
    if (AFlag < 0 || AFlag >= dfCount)
        return;
    FFlags[AFlag] = AValue;
    if (AFlag == dfBorderVisible || AFlag == dfBorderColor || AFlag == dfBorderLineWidth
        || AFlag == dfBorderDashMode) {
        // The edit index belongs to the border values, so its flag takes the state of whichever
        // border flag was written last. Enabling the border color, for instance, also enables the
        // edit index and with it its saving.
        FFlags[dfEditIndex] = AValue;
        DoBorderFlagWritten();
    }
}

void TBaseDataEnable::SetPropertyEnable(const QString &AName, bool AValue)
{
    SetFlag(FlagOfProperty(AName), AValue);
}

void TBaseDataEnable::SetAllPropertyEnable(bool AValue)
{
    // Writes the array directly and so does not call DoBorderFlagWritten, unlike a loop over
    // SetFlag.
    for (int i = 0; i < dfCount; ++i)
        FFlags[i] = AValue;
}

void TBaseDataEnable::CopyDataFrom(const TBaseDataEnable &AOther)
{
    // The keys are taken as a separate list first, because SetVariantProperty inserts into the
    // same map during the loop. The keys are those of the receiver: a property only the other
    // object has is not carried over.
    const QStringList names = FPropertyMap.keys();
    for (const QString &name : names)
        SetVariantProperty(name, AOther.GetVariantProperty(name));
    for (int i = 0; i < dfCount; ++i)
        FFlags[i] = AOther.FFlags[i];
    // Not a key of the map, so the loop above cannot bring it along.
    FEditIndex = AOther.FEditIndex;
}

void TBaseDataEnable::ReadFromXML(const pugi::xml_node &ANode)
{
    TBaseData::ReadFromXML(ANode);
    // The flags are not stored in the XML; an element with text in it means "enabled". An element
    // that is missing or empty leaves its flag off, even though the read above has already put a
    // value in the map.
    for (const TTableDataElement &e : TableDataElements)
        FFlags[e.Flag] = !XmlNodeText(GetChildNode(ANode, QString::fromLatin1(e.Element))).isEmpty();
}

void TBaseDataEnable::SaveToXML(pugi::xml_node ANode)
{
    for (const TTableDataElement &e : TableDataElements) {
        if (!e.Always && !FFlags[e.Flag])
            continue;
        // The edit index comes from its member, as the map has no entry for it.
        const QVariant value = e.Kind == tekEditIndex ? QVariant(FEditIndex)
                                                      : GetVariantProperty(QString::fromLatin1(e.Prop));
        WriteChildStr(ANode, QString::fromLatin1(e.Element), TableElementText(value, e.Kind));
    }
}

// ---------------------------------------------------------------- rows and columns

TRowData::TRowData(float AHeight)
{
    FItemValue = AHeight;
}

void TRowData::ReadFromXML(const pugi::xml_node &ANode)
{
    TBaseDataEnable::ReadFromXML(ANode);
    FItemValue = TableReadSize(ANode, "height", TableXmlRowHeight);
    bool autoHeight = true;
    // Missing or unreadable text means automatic height. The value is set again after a failure so
    // that the result does not depend on what the failed conversion left in it.
    if (!TryStrToBool(ReadChildStr(ANode, QStringLiteral("isAutoRowHeight")), autoHeight))
        autoHeight = true;
    FIsAutoHeight = autoHeight;
    // A row object that is read again must not keep pointers belonging to its former content.
    Interactive = nullptr;
    Link = nullptr;
}

void TRowData::SaveToXML(pugi::xml_node ANode)
{
    TBaseDataEnable::SaveToXML(ANode);
    WriteAttrStr(ANode, QStringLiteral("height"), FloatToStrInv(FItemValue));
    WriteChildStr(ANode, QStringLiteral("isAutoRowHeight"), TableBoolText(FIsAutoHeight));
}

TColData::TColData(float AWidth)
{
    FItemValue = AWidth;
}

void TColData::ReadFromXML(const pugi::xml_node &ANode)
{
    TBaseDataEnable::ReadFromXML(ANode);
    FItemValue = TableReadSize(ANode, "width", TableXmlColWidth);
}

void TColData::SaveToXML(pugi::xml_node ANode)
{
    TBaseDataEnable::SaveToXML(ANode);
    WriteAttrStr(ANode, QStringLiteral("width"), FloatToStrInv(FItemValue));
}

// ---------------------------------------------------------------- TCellData

TCellData::TCellData() : FFontInfo(std::make_unique<TBrimFontInfo>())
{
    ResetToDefaults();
}

TCellData::~TCellData() = default;

// The family goes both to the font object, which answers queries, and to the map, which keeps the
// key for copying. Flags, text, side borders and edit index are emptied as well. Sizes, colors and
// alignments in the map keep their present values; with their flags off the cell does not show
// them as its own.
void TCellData::ResetToDefaults()
{
    LeftBorderLine = TopBorderLine = RightBorderLine = BottomBorderLine = TCellLine();
    IsOldVersion = false;
    FOldBorderTexts.clear();
    const QString family = ComModelManager().FontFamily();
    FFontInfo->SetDefaultFontFamily(family);
    SetVariantProperty(TableProp::TextFontFamily, family);
    FFontInfo->SetFontStyle(TFontStyles());
    FEditIndex = 0;
    SetAllPropertyEnable(false);
    FText.clear();
    FTextHeight = 30;
}

// Two conditions must hold: notification is not held back by a running batch, and somebody has set
// the callback. Batches clear FCanTriggerNotify so that intermediate states are not reported.
void TCellData::NotifyTextPropertyChange()
{
    if (FCanTriggerNotify && OnTextPropertyChange)
        OnTextPropertyChange(this);
}

// The value goes into the map first, then into the members that really serve it: font family,
// weight, styles and text are read back from there, not from the map. Going past this method to
// the map alone would leave those four unchanged.
void TCellData::SetVariantProperty(const QString &AName, const QVariant &AValue)
{
    TBaseDataEnable::SetVariantProperty(AName, AValue);
    // An invalid or null value is stored in the map, but leaves the font object and the text as
    // they were and tells nobody.
    if (!AValue.isValid() || AValue.isNull())
        return;
    // Setting a common border value ends the use of separate side borders: GetCellLine then gives
    // all four sides the common line, and SaveToXML no longer writes the side elements.
    if (TTableUtils::IsBorderProp(AName))
        IsOldVersion = false;
    bool notify = false;
    if (AName == TableProp::TextFontFamily) {
        FFontInfo->SetFamily(AValue.toString());
        notify = true;
    } else if (AName == TableProp::FontWeightStyle) {
        FFontInfo->SetWeightStyle(AValue.toString());
        notify = true;
    } else if (AName == TableProp::TextFontStyles) {
        FFontInfo->SetFontStyle(StringToFontStylesLenient(AValue.toString()));
        notify = true;
    } else if (AName == TableProp::Text) {
        FText = AValue.toString();
        notify = true;
    } else if (AName == TableProp::TextSize || AName == TableProp::TextWordWrap) {
        // Size and word wrap have no member to update but do change the measured text, so they
        // must be reported. Colors and alignment do not affect the measure and stay silent.
        notify = true;
    }
    if (notify)
        NotifyTextPropertyChange();
}

// The font object and FText are the source for these four names, so their entries in the map are
// never returned here.
QVariant TCellData::GetVariantProperty(const QString &AName) const
{
    if (AName == TableProp::TextFontFamily)
        return FFontInfo->GetFamily();
    if (AName == TableProp::FontWeightStyle)
        return FFontInfo->GetWeightStyle();
    if (AName == TableProp::TextFontStyles)
        return FontStylesToString(FFontInfo->GetFontStyle());
    if (AName == TableProp::Text)
        return FText;
    return TBaseDataEnable::GetVariantProperty(AName);
}

void TCellData::SetText(const QString &AValue)
{
    FText = AValue;
    // The constructor adds no key for the text; this entry is what lets CopyDataFrom carry the
    // text into this cell later on.
    FPropertyMap.insert(TableProp::Text, AValue);
    NotifyTextPropertyChange();
}

void TCellData::PasteTextFrom(const TCellData &AOther)
{
    // Without this the listener would be called for the text and again for size, wrap, family,
    // weight and styles, each time with a half-pasted cell. One call at the end replaces them.
    FCanTriggerNotify = false;
    SetText(AOther.Text());
    const QString names[] = {TableProp::TextSize,       TableProp::TextAlign,       TableProp::TextVAlign,    TableProp::TextColor,
                             TableProp::TextWordWrap,   TableProp::TextFontFamily,  TableProp::FontWeightStyle, TableProp::TextFontStyles};
    for (const QString &name : names) {
        SetVariantProperty(name, AOther.GetVariantProperty(name));
        // The pasted value must be enabled, or a row, column or table value would show instead of
        // it. Borders and fill are not in the list and stay as they are.
        SetPropertyEnable(name, true);
    }
    FCanTriggerNotify = true;
    NotifyTextPropertyChange();
}

namespace {

struct TTableOldBorderSide
{
    const char *Prefix;
    // A pointer to member lets one loop serve all four sides; ReadOldBorders applies it to the
    // cell being read.
    TCellLine TCellData::*Line;
};

const TTableOldBorderSide TableOldBorderSides[] = {
    {"left", &TCellData::LeftBorderLine},
    {"top", &TCellData::TopBorderLine},
    {"right", &TCellData::RightBorderLine},
    {"bottom", &TCellData::BottomBorderLine},
};

} // namespace

// Reads borders given separately for each side. A single non-empty element among the sixteen
// possible ones is enough to mark the cell as old; the values that are missing then stay at the
// defaults of TCellLine.
void TCellData::ReadOldBorders(const pugi::xml_node &ANode)
{
    FOldBorderTexts.clear();
    bool old = false;
    for (const TTableOldBorderSide &side : TableOldBorderSides) {
        TCellLine &line = this->*(side.Line);
        line = TCellLine();
        const QString prefix = QString::fromLatin1(side.Prefix);
        const QString names[] = {prefix + QStringLiteral("BorderVisible"), prefix + QStringLiteral("BorderThinckness"),
                                 prefix + QStringLiteral("BorderColor"), prefix + QStringLiteral("BorderDashMode")};
        for (int k = 0; k < 4; ++k) {
            const QString text = XmlNodeText(GetChildNode(ANode, names[k]));
            if (text.isEmpty())
                continue;
            old = true;
            // The text is kept just as it was read, so that saving an unchanged cell writes the
            // same elements back without converting them.
            FOldBorderTexts.append(qMakePair(names[k], text));
            switch (k) {
            case 0: line.IsShow = TBrimComXmlReader::TextToBoolean(text); break;
            case 1:
                // Held to 0..100 before the conversion to float: "-3" gives no thickness and
                // "5000" gives 100.
                line.Thinckness = static_cast<float>(std::clamp<qint64>(TBrimComXmlReader::TextToInteger(text), 0, 100));
                break;
            case 2: line.Color = TableVarToColor(TBrimComXmlReader::TextToInteger(text)); break;
            default: line.DashMode = StrToStrokeDash(text); break;
            }
        }
    }
    IsOldVersion = old;
}

void TCellData::ReadFromXML(const pugi::xml_node &ANode)
{
    // Remembers the former state instead of assuming true, so a caller that already holds
    // notifications back is not overridden. The read itself reports nothing; whoever needs a new
    // measure has to ask for it.
    const bool canNotify = FCanTriggerNotify;
    FCanTriggerNotify = false;
    TBaseDataEnable::ReadFromXML(ANode);
    // Must come after the base read: that one sets the common border properties, and each of those
    // clears IsOldVersion.
    ReadOldBorders(ANode);
    TBrimComXmlReader reader(QString::fromLatin1(TableCellTypeID));
    reader.SetComXmlNode(ANode);
    SetText(URLDecode(reader.ReadXmlString(QStringLiteral("text"))));
    const float textHeight = reader.ReadXmlFloat(QStringLiteral("textHeight"));
    // The height must be positive and finite; otherwise the same 30 is used as for a new cell.
    FTextHeight = std::isfinite(textHeight) && textHeight > 0 ? textHeight : 30.0f;
    pugi::xml_node font = GetChildNode(ANode, QStringLiteral("font"));
    if (!font)
        font = const_cast<pugi::xml_node &>(ANode).append_child("font");
    FFontInfo->XMLToProperty(font);
    // Set once more after both earlier reads, so the order decides who wins: family and weight
    // come from the attributes of the font element, not from the cell's own fontFamily and
    // fontWeight. For the styles it is the other way round, and the cell's textStyles element has
    // the last word.
    SetVariantProperty(TableProp::TextFontFamily, URLDecode(ReadAttrStr(font, QStringLiteral("family"))));
    SetVariantProperty(TableProp::FontWeightStyle, URLDecode(ReadAttrStr(font, QStringLiteral("weightStyle"))));
    SetVariantProperty(TableProp::TextFontStyles, reader.ReadXmlString(QStringLiteral("textStyles")));
    FCanTriggerNotify = canNotify;
}

void TCellData::SaveToXML(pugi::xml_node ANode)
{
    TBaseDataEnable::SaveToXML(ANode);
    // The side borders are written only while they are still in force; setting any common border
    // property before the save drops them.
    if (IsOldVersion)
        for (const auto &pair : FOldBorderTexts)
            WriteChildStr(ANode, pair.first, pair.second);
    TBrimComXmlReader writer(QString::fromLatin1(TableCellTypeID));
    writer.SetComXmlNode(ANode);
    writer.WriteXmlString(QStringLiteral("text"), URLEncode(FText));
    writer.WriteXmlFloat(QStringLiteral("textHeight"), FTextHeight);
    pugi::xml_node font = GetChildNode(ANode, QStringLiteral("font"));
    if (!font)
        font = ANode.append_child("font");
    FFontInfo->PropertyToXML(font);
}

// ---------------------------------------------------------------- TCellWrapper

TCellWrapper::TCellWrapper(TTableGrid *AGrid, const QPoint &AColRange, const QPoint &ARowRange) : FGridDao(AGrid)
{
    if (FGridDao) {
        // A range holds its two ends in x and y, in either order, and is cut to the table. With 3
        // rows, (9,1) gives rows 1 and 2, while (5,7) gives none; such a cell is not enabled and
        // is retired by the next matrix rebuild.
        const int rowFirst = std::max(0, std::min(ARowRange.x(), ARowRange.y()));
        const int rowLast = std::min(FGridDao->RowCount() - 1, std::max(ARowRange.x(), ARowRange.y()));
        for (int r = rowFirst; r <= rowLast; ++r)
            if (TRowData *row = FGridDao->GetRow(r); row && !FRows.contains(row))
                FRows.append(row);
        const int colFirst = std::max(0, std::min(AColRange.x(), AColRange.y()));
        const int colLast = std::min(FGridDao->ColCount() - 1, std::max(AColRange.x(), AColRange.y()));
        for (int c = colFirst; c <= colLast; ++c)
            if (TColData *col = FGridDao->GetCol(c); col && !FCols.contains(col))
                FCols.append(col);
    }
    // Runs last, as it reads the rows and columns just collected. Without a grid both lists are
    // empty and nothing is inherited.
    InheritFont();
}

// GetPropertyToShow takes font values from the cell alone, so the font of a row or column must be
// copied into the cell when it is made. One enabled font flag brings all three values along.
// Columns come after rows and overwrite them, and among several the last one wins.
void TCellWrapper::InheritFont()
{
    auto inherit = [this](const TBaseDataEnable *AItem) {
        if (!AItem->IsFlag(dfFontFamily) && !AItem->IsFlag(dfFontWeight) && !AItem->IsFlag(dfFontStyles))
            return;
        SetVariantProperty(TableProp::TextFontFamily, AItem->GetVariantProperty(TableProp::TextFontFamily));
        SetVariantProperty(TableProp::TextFontStyles, AItem->GetVariantProperty(TableProp::TextFontStyles));
        SetVariantProperty(TableProp::FontWeightStyle, AItem->GetVariantProperty(TableProp::FontWeightStyle));
        SetFlag(dfFontFamily, true);
        SetFlag(dfFontWeight, true);
        SetFlag(dfFontStyles, true);
    };
    for (TRowData *row : FRows)
        inherit(row);
    for (TColData *col : FCols)
        inherit(col);
}

// Finds the value a user sees. The cell's own enabled value ends the search; otherwise each
// enabled row, then each enabled column replaces the value before it, and the table counts only
// when neither had one. With a red row and a blue column the crossing cell is blue; across two
// colored columns the right one wins.
QVariant TCellWrapper::GetPropertyToShow(const QString &AName) const
{
    QVariant value = TTableUtils::GetDefaultProperty(AName);
    bool nothingExplicit = true;
    bool noRowOrColValue = true;
    const QRect bounds = IndexBounds();
    if (IsPropertyEnable(AName)) {
        value = TCellData::GetVariantProperty(AName);
        nothingExplicit = false;
    } else if (FGridDao) {
        for (int r = bounds.top(); r <= bounds.bottom(); ++r)
            if (const TRowData *row = FGridDao->GetRow(r); row && row->IsPropertyEnable(AName)) {
                value = row->GetVariantProperty(AName);
                nothingExplicit = noRowOrColValue = false;
            }
        for (int c = bounds.left(); c <= bounds.right(); ++c)
            if (const TColData *col = FGridDao->GetCol(c); col && col->IsPropertyEnable(AName)) {
                value = col->GetVariantProperty(AName);
                nothingExplicit = noRowOrColValue = false;
            }
        const TTableData *table = FGridDao->TableData();
        if (noRowOrColValue && table->IsPropertyEnable(AName)) {
            value = table->GetVariantProperty(AName);
            nothingExplicit = false;
        }
    }
    // Font values were settled when the cell was made or last changed, so the result of the search
    // above is dropped for these three names.
    if (AName == TableProp::TextFontFamily || AName == TableProp::FontWeightStyle || AName == TableProp::TextFontStyles)
        return TCellData::GetVariantProperty(AName);
    // The table style colors only cells for which no level has set a fill. A merged cell is judged
    // by its top row alone: with tsInterlace, a cell over rows 1 and 2 is shaded as a whole, one
    // over rows 2 and 3 is not.
    if (AName == TableProp::CellFillColor && nothingExplicit && FGridDao) {
        const TTableStyle style = FGridDao->TableData()->Style();
        if (style == tsInterlace && bounds.top() % 2 == 1)
            return quint32(0xFFEEEEEE);
        if (style == tsTitle && bounds.top() == 0)
            return quint32(0xFF999999);
    }
    // The size is not stored anywhere but follows from the slots covered, whatever the search has
    // found.
    if (AName == TableProp::CellWidth)
        return Area().width();
    if (AName == TableProp::CellHeight)
        return Area().height();
    return value;
}

QVariant TCellWrapper::GetVariantProperty(const QString &AName) const
{
    if (AName == TableProp::CellWidth)
        return Area().width();
    if (AName == TableProp::CellHeight)
        return Area().height();
    return TCellData::GetVariantProperty(AName);
}

TAlphaColor TCellWrapper::BackColor() const
{
    return TableVarToColor(GetPropertyToShow(TableProp::CellFillColor));
}

int TCellWrapper::FontSize() const
{
    return GetPropertyToShow(TableProp::TextSize).toInt();
}

THoriAlign TCellWrapper::TextHAlign() const
{
    return TableVarToEnum<THoriAlign>(GetPropertyToShow(TableProp::TextAlign), 3);
}

TVertAlign TCellWrapper::TextVAlign() const
{
    return TableVarToEnum<TVertAlign>(GetPropertyToShow(TableProp::TextVAlign), 3);
}

TAlphaColor TCellWrapper::TextColor() const
{
    return TableVarToColor(GetPropertyToShow(TableProp::TextColor));
}

bool TCellWrapper::TextWordWrap() const
{
    return GetPropertyToShow(TableProp::TextWordWrap).toBool();
}

QString TCellWrapper::FontWeight() const
{
    return GetPropertyToShow(TableProp::FontWeightStyle).toString();
}

TFontStyles TCellWrapper::FontStyles() const
{
    return StringToFontStylesLenient(GetPropertyToShow(TableProp::TextFontStyles).toString());
}

QString TCellWrapper::FontFamily() const
{
    return GetPropertyToShow(TableProp::TextFontFamily).toString();
}

bool TCellWrapper::BorderVisible() const
{
    return GetPropertyToShow(TableProp::CellLineVisible).toBool();
}

TAlphaColor TCellWrapper::BorderColor() const
{
    return TableVarToColor(GetPropertyToShow(TableProp::CellLineColor));
}

float TCellWrapper::BorderLineWidth() const
{
    return GetPropertyToShow(TableProp::CellLineWidth).toFloat();
}

TBrimStrokeDash TCellWrapper::BorderDashMode() const
{
    return TableVarToEnum<TBrimStrokeDash>(GetPropertyToShow(TableProp::CellLineDashMode), 5);
}

qint64 TCellWrapper::ShownEditIndex() const
{
    return GetPropertyToShow(TableProp::EditIndex).toLongLong();
}

// Finds the cell's objects at their present places in the grid and takes everything between the
// first and the last. If a cell covers rows 1 and 2 and a row is inserted between them, its two
// rows now stand at 1 and 3 and the new row joins the cell. Deleted rows are no longer in the grid
// and drop out; if none is left the list becomes empty.
void TCellWrapper::ResetIndexBounds()
{
    if (!FGridDao)
        return;
    const QList<TRowData *> &gridRows = FGridDao->Rows();
    int lo = -1;
    int hi = -1;
    for (TRowData *row : std::as_const(FRows)) {
        const int p = static_cast<int>(gridRows.indexOf(row));
        if (p < 0)
            continue;
        lo = lo < 0 ? p : std::min(lo, p);
        hi = std::max(hi, p);
    }
    FRows.clear();
    // The length includes both ends: positions 1 and 3 give 3 rows.
    if (lo >= 0)
        FRows = gridRows.mid(lo, hi - lo + 1);
    const QList<TColData *> &gridCols = FGridDao->Cols();
    lo = hi = -1;
    for (TColData *col : std::as_const(FCols)) {
        const int p = static_cast<int>(gridCols.indexOf(col));
        if (p < 0)
            continue;
        lo = lo < 0 ? p : std::min(lo, p);
        hi = std::max(hi, p);
    }
    FCols.clear();
    if (lo >= 0)
        FCols = gridCols.mid(lo, hi - lo + 1);
}

namespace {

// The smallest and largest index of a contiguous run; false with gaps or repeats.
template <class T>
bool TableContiguousRun(const QList<T *> &AItems, int &AFirst, int &ALast)
{
    QList<int> indexes;
    // Deleted rows and columns carry the index -1 and are passed over, so they do not make a gap.
    for (const T *item : AItems)
        if (item->ItemIndex() != -1)
            indexes.append(item->ItemIndex());
    if (indexes.isEmpty())
        return false;
    // Cells may hold their rows in any order, so the indexes are sorted first. 2,1,3 passes as the
    // run 1..3, while 0,2 or 1,1 fails at the neighbour test.
    std::sort(indexes.begin(), indexes.end());
    for (qsizetype i = 1; i < indexes.size(); ++i)
        if (indexes.at(i) != indexes.at(i - 1) + 1)
            return false;
    AFirst = indexes.first();
    ALast = indexes.last();
    return true;
}

} // namespace

QRect TCellWrapper::IndexBounds() const
{
    int top = 0, bottom = 0, left = 0, right = 0;
    if (!TableContiguousRun(FRows, top, bottom) || !TableContiguousRun(FCols, left, right))
        return ::IndexBounds(0, 0, 0, 0);
    return ::IndexBounds(left, top, right, bottom);
}

bool TCellWrapper::IsEnable() const
{
    return RowCount() > 0 && ColCount() > 0;
}

// A row counts only if the grid still has this very object at the index it carries. Deleted rows
// carry -1 and fail. The indexes are renewed by Calculate: straight after an insert at 0 every
// older row still carries its former index and fails too.
int TCellWrapper::RowCount() const
{
    if (!FGridDao)
        return 0;
    int n = 0;
    for (const TRowData *row : FRows)
        if (FGridDao->GetRow(row->ItemIndex()) == row)
            ++n;
    return n;
}

int TCellWrapper::ColCount() const
{
    if (!FGridDao)
        return 0;
    int n = 0;
    for (const TColData *col : FCols)
        if (FGridDao->GetCol(col->ItemIndex()) == col)
            ++n;
    return n;
}

// Joins the rectangles of all covered slots as the last Calculate left them; a size changed since
// then does not show yet.
QRectF TCellWrapper::Area() const
{
    QRectF area;
    if (!FGridDao)
        return area;
    const TTableData *table = FGridDao->TableData();
    for (const TRowData *row : FRows) {
        if (row->ItemIndex() == -1)
            continue;
        for (const TColData *col : FCols) {
            if (col->ItemIndex() == -1)
                continue;
            const QRectF slot = table->GetCellArea(row->ItemIndex(), col->ItemIndex());
            area = area.isNull() ? slot : area.united(slot);
        }
    }
    return area;
}

TCellLine TCellWrapper::GetCellLine(TPosDirection ADirection) const
{
    // Only a cell with separate side borders can give different lines per side. Otherwise the
    // direction plays no part, and the common border is built from the values shown, including
    // those of rows, columns and table.
    if (IsOldVersion) {
        switch (ADirection) {
        case DtLeft: return LeftBorderLine;
        case DtRight: return RightBorderLine;
        case DtUp: return TopBorderLine;
        case DtDown: return BottomBorderLine;
        }
    }
    TCellLine line;
    line.IsShow = BorderVisible();
    line.Color = BorderColor();
    line.DashMode = BorderDashMode();
    line.Thinckness = BorderLineWidth();
    return line;
}

// Copies the values as shown, not as stored: the copy has no grid, so what came from a row, a
// column or the table has to be put into it as its own value. Borders and fill are left out.
std::unique_ptr<TCellData> TCellWrapper::CopyCellData() const
{
    auto copy = std::make_unique<TCellData>();
    copy->SetText(Text());
    const QString names[] = {TableProp::TextSize,     TableProp::TextAlign,      TableProp::TextVAlign,      TableProp::TextColor,
                             TableProp::TextWordWrap, TableProp::TextFontFamily, TableProp::FontWeightStyle, TableProp::TextFontStyles};
    for (const QString &name : names)
        copy->SetVariantProperty(name, GetPropertyToShow(name));
    return copy;
}

void TCellWrapper::SetRowsAndCols(const QList<TRowData *> &ARows, const QList<TColData *> &ACols)
{
    FRows = ARows;
    FCols = ACols;
}

// Objects already present are skipped, because a repeated index would make the contiguity test
// fail and the cell lose its bounds.
void TCellWrapper::AddRowCol(TRowData *ARow, TColData *ACol)
{
    if (ARow && !FRows.contains(ARow))
        FRows.append(ARow);
    if (ACol && !FCols.contains(ACol))
        FCols.append(ACol);
}

// The cell no longer counts as enabled afterwards, and the next matrix rebuild retires it. Its
// text and properties stay readable until then and later.
void TCellWrapper::ClearRowsAndCols()
{
    FRows.clear();
    FCols.clear();
}

// ---------------------------------------------------------------- TTableData

QRectF TTableData::GetCellArea(int ARow, int ACol) const
{
    // Indexes outside the last calculated layout give an empty rectangle instead of an error; this
    // includes rows inserted since then.
    if (ARow < 0 || ARow >= FCellBoundMatrix.size())
        return QRectF(0, 0, 0, 0);
    const QList<QRectF> &row = FCellBoundMatrix.at(ARow);
    if (ACol < 0 || ACol >= row.size())
        return QRectF(0, 0, 0, 0);
    return row.at(ACol);
}

QRectF TTableData::GetRowArea(int ARow) const
{
    return ARow >= 0 && ARow < FRowBounds.size() ? FRowBounds.at(ARow) : QRectF(0, 0, 0, 0);
}

QRectF TTableData::GetColArea(int ACol) const
{
    return ACol >= 0 && ACol < FColBounds.size() ? FColBounds.at(ACol) : QRectF(0, 0, 0, 0);
}

// ---------------------------------------------------------------- TTableGrid

TTableGrid::TTableGrid() : FTable(std::make_unique<TTableData>())
{
    // The cell map's default cells are laid out for the same 3 x 3.
    for (int i = 0; i < 3; ++i) {
        FRows.append(new TRowData(TableDefaultRowHeight));
        FCols.append(new TColData(TableDefaultColWidth));
    }
    Calculate();
}

TTableGrid::~TTableGrid()
{
    ClearAll();
}

TRowData *TTableGrid::GetRow(int AIndex) const
{
    return AIndex >= 0 && AIndex < FRows.size() ? FRows.at(AIndex) : nullptr;
}

TColData *TTableGrid::GetCol(int AIndex) const
{
    return AIndex >= 0 && AIndex < FCols.size() ? FCols.at(AIndex) : nullptr;
}

// Works out positions from the sizes and gives every row and column its index. It must run after
// each change of a size or of the order, since cells and areas rely on these results. Heights 30,
// 40 and 50 give the bottoms 30, 70 and 120.
void TTableGrid::Calculate()
{
    TTableData &t = *FTable;
    t.FCellBoundMatrix.clear();
    t.FRowBounds.clear();
    t.FColBounds.clear();
    t.FRowHeights.clear();
    t.FColWidths.clear();
    t.FRowsBottomY.clear();
    t.FColsRightX.clear();
    float y = 0;
    float x = 0;
    for (int r = 0; r < FRows.size(); ++r) {
        TRowData *row = FRows.at(r);
        const float h = row->ItemValue();
        row->SetItemIndex(r);
        t.FRowHeights.append(h);
        x = 0;
        QList<QRectF> slotList;
        slotList.reserve(FCols.size());
        for (int c = 0; c < FCols.size(); ++c) {
            TColData *col = FCols.at(c);
            const float w = col->ItemValue();
            const QRectF slot(x, y, w, h);
            x += w;
            // Widths and indexes of the columns are noted once, in the first row; a column's
            // bounds then grow downwards with every further slot.
            if (r == 0) {
                t.FColWidths.append(w);
                t.FColBounds.append(slot);
                t.FColsRightX.append(x);
                col->SetItemIndex(c);
            }
            t.FColBounds[c] = t.FColBounds.at(c).united(slot);
            col->SetAreaBound(t.FColBounds.at(c));
            slotList.append(slot);
        }
        const QRectF rowBound(0, y, x, h);
        t.FRowBounds.append(rowBound);
        row->SetAreaBound(rowBound);
        y += h;
        t.FRowsBottomY.append(y);
        t.FCellBoundMatrix.append(slotList);
    }
    // x was set back at the start of each row and now holds the sum of all widths as the last row
    // left it.
    t.FTableWidth = x;
    t.FTableHeight = y;
    t.FRowCount = static_cast<int>(t.FRowHeights.size());
    t.FColCount = static_cast<int>(t.FColWidths.size());
    // The laid-out grid never lacks a row; the guard keeps a damaged state from indexing an empty list.
    t.FTableMinHeight = t.FRowHeights.isEmpty() ? TableMinItemSize : y - t.FRowHeights.last() + TableMinItemSize;
}

bool TTableGrid::DoInsertRow(int AIndex)
{
    // An index equal to the count is allowed and appends.
    if (AIndex < 0 || AIndex > FRows.size())
        return false;
    // Size and automatic height come from the row before the new one, or from the first row when
    // inserting at 0; the format comes from the table, not from that neighbour. The new row has no
    // valid index or area until the grid is calculated again.
    const TRowData *templ = AIndex > 0 ? FRows.at(AIndex - 1) : FRows.value(0);
    auto *row = new TRowData(templ ? templ->ItemValue() : TableDefaultRowHeight);
    row->CopyDataFrom(*FTable);
    row->SetIsAutoHeight(templ ? templ->IsAutoHeight() : true);
    FRows.insert(AIndex, row);
    return true;
}

bool TTableGrid::DoInsertCol(int AIndex)
{
    if (AIndex < 0 || AIndex > FCols.size())
        return false;
    // Same choice as for rows: the width of the column to the left, or of the first column at
    // index 0.
    const TColData *templ = AIndex > 0 ? FCols.at(AIndex - 1) : FCols.value(0);
    auto *col = new TColData(templ ? templ->ItemValue() : TableDefaultColWidth);
    col->CopyDataFrom(*FTable);
    FCols.insert(AIndex, col);
    return true;
}

bool TTableGrid::DoDeleteRow(int AIndex)
{
    // The last remaining row cannot be deleted, so the table never loses its layout this way.
    if (AIndex < 0 || AIndex > FRows.size() - 1 || FRows.size() <= 1)
        return false;
    TRowData *row = FRows.takeAt(AIndex);
    // The -1 makes every cell holding this row stop counting it. The object is moved to
    // FInvalidRows, not deleted, because those cells still point to it and read its index.
    row->SetItemIndex(-1);
    FInvalidRows.append(row);
    return true;
}

bool TTableGrid::DoDeleteCol(int AIndex)
{
    if (AIndex < 0 || AIndex > FCols.size() - 1 || FCols.size() <= 1)
        return false;
    TColData *col = FCols.takeAt(AIndex);
    col->SetItemIndex(-1);
    FInvalidCols.append(col);
    return true;
}

void TTableGrid::RetireAll()
{
    for (TRowData *row : std::as_const(FRows)) {
        row->SetItemIndex(-1);
        FInvalidRows.append(row);
    }
    for (TColData *col : std::as_const(FCols)) {
        col->SetItemIndex(-1);
        FInvalidCols.append(col);
    }
    FRows.clear();
    FCols.clear();
}

// Really deletes everything, including what was set aside. No cell may use its rows or columns
// after this.
void TTableGrid::ClearAll()
{
    qDeleteAll(FRows);
    qDeleteAll(FCols);
    qDeleteAll(FInvalidRows);
    qDeleteAll(FInvalidCols);
    FRows.clear();
    FCols.clear();
    FInvalidRows.clear();
    FInvalidCols.clear();
}

void TTableGrid::ReadFromXML(const pugi::xml_node &ANode)
{
    // The old rows and columns stay alive: cells and selections may still point to them.
    RetireAll();
    for (const pugi::xml_node &e : ANode.child("rows").children("row")) {
        auto *row = new TRowData(TableXmlRowHeight);
        row->ReadFromXML(e);
        FRows.append(row);
    }
    for (const pugi::xml_node &e : ANode.child("cols").children("col")) {
        auto *col = new TColData(TableXmlColWidth);
        col->ReadFromXML(e);
        FCols.append(col);
    }
    if (FRows.isEmpty() || FCols.isEmpty()) {
        // Rows and columns of the default sizes for the cells listed: one for
        // each row and column a cell starts in. A span reaching further (a
        // damaged "0,99999") is then held to those, instead of making the
        // table as large as the span says.
        int rows = 1;
        int cols = 1;
        for (const pugi::xml_node &cell : ANode.child("cells").children()) {
            if (cell.type() != pugi::node_element)
                continue;
            const QPoint r = TTableUtils::GetIndexRange(ReadAttrStr(cell, QStringLiteral("rows"), QStringLiteral("0,0")));
            const QPoint c = TTableUtils::GetIndexRange(ReadAttrStr(cell, QStringLiteral("cols"), QStringLiteral("0,0")));
            // Only the start of a range counts: "4,6" asks for 5 rows, "0,99999" for 1. The start
            // itself is limited too, so a huge number there cannot make a huge table.
            rows = std::max(rows, std::clamp(std::min(r.x(), r.y()), 0, TableMaxMadeUpItems - 1) + 1);
            cols = std::max(cols, std::clamp(std::min(c.x(), c.y()), 0, TableMaxMadeUpItems - 1) + 1);
        }
        // Only the missing kind is made up; rows that were read stay when just the columns are
        // absent.
        if (FRows.isEmpty())
            for (int i = 0; i < rows; ++i)
                FRows.append(new TRowData(TableXmlRowHeight));
        if (FCols.isEmpty())
            for (int i = 0; i < cols; ++i)
                FCols.append(new TColData(TableXmlColWidth));
    }
    // Gives the new rows and columns their indexes. The cells need them to count as enabled, so
    // the cell map may be read only after this.
    Calculate();
}

void TTableGrid::SaveToXML(pugi::xml_node ANode)
{
    // The old lists go first, so saving into the same element again replaces them.
    TableRemoveChildren(ANode, "rows");
    TableRemoveChildren(ANode, "cols");
    pugi::xml_node rows = ANode.append_child("rows");
    for (TRowData *row : std::as_const(FRows))
        row->SaveToXML(rows.append_child("row"));
    pugi::xml_node cols = ANode.append_child("cols");
    for (TColData *col : std::as_const(FCols))
        col->SaveToXML(cols.append_child("col"));
}

// ---------------------------------------------------------------- TMatrixCellsMap

TMatrixCellsMap::TMatrixCellsMap(TTableGrid *AGrid) : FGridDao(AGrid)
{
    CreateDefaultCells();
}

TMatrixCellsMap::~TMatrixCellsMap()
{
    qDeleteAll(FCurrentCells);
    qDeleteAll(FInvalidCells);
}

void TMatrixCellsMap::CreateDefaultCells()
{
    const QStringList parts = MessageStrs[msgComDefaultTextTable].split(QLatin1Char(','));
    // The message supplies three headings for the first row. If it splits into another number of
    // parts no cell is made here, and RebuildMatrix fills every slot with an empty one.
    if (parts.size() == 3) {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                auto *cell = new TCellWrapper(FGridDao, QPoint(c, c), QPoint(r, r));
                if (r == 0)
                    cell->SetText(parts.at(c));
                FCurrentCells.append(cell);
            }
    }
    RebuildMatrix();
}

TCellWrapper *TMatrixCellsMap::GetCell(int ARow, int ACol) const
{
    if (ARow < 0 || ARow >= FMatrix.size())
        return nullptr;
    const QList<TCellWrapper *> &row = FMatrix.at(ARow);
    return ACol >= 0 && ACol < row.size() ? row.at(ACol) : nullptr;
}

// The order matters: with indexes from before an insert the cells would not count as enabled, and
// the rebuild would retire them.
void TMatrixCellsMap::ReBuild()
{
    FGridDao->Calculate();
    RebuildMatrix();
}

// Takes the cell out of use but keeps it alive for whoever still points to it. The test for a
// repeat matters, as the destructor deletes each entry of the list and must not meet a cell twice.
void TMatrixCellsMap::Retire(TCellWrapper *ACell)
{
    FCurrentCells.removeAll(ACell);
    if (!FInvalidCells.contains(ACell))
        FInvalidCells.append(ACell);
}

// Every slot starts as null, is claimed by the cells covering it and, if still free, gets a new
// cell; afterwards GetCell finds a cell for every slot of the table.
void TMatrixCellsMap::RebuildMatrix()
{
    const TTableData *table = FGridDao->TableData();
    FMatrix.clear();
    for (int r = 0; r < table->RowCount(); ++r)
        FMatrix.append(QList<TCellWrapper *>(table->ColCount(), nullptr));
    PlaceCells();
    FillEmptySlots();
}

void TMatrixCellsMap::PlaceCells()
{
    // Going backwards lets Retire remove the current entry without skipping another. It also
    // settles overlaps: the cell earlier in the list is written last and keeps the slot.
    for (qsizetype i = FCurrentCells.size() - 1; i >= 0; --i) {
        TCellWrapper *cell = FCurrentCells.at(i);
        if (!cell->IsEnable()) {
            Retire(cell);
            continue;
        }
        // Brings the cell in line with inserted and deleted rows before its bounds are read; the
        // loops below are held to the matrix in any case.
        cell->ResetIndexBounds();
        const QRect b = cell->IndexBounds();
        for (int r = std::max(0, b.top()); r <= b.bottom() && r < FMatrix.size(); ++r)
            for (int c = std::max(0, b.left()); c <= b.right() && c < FMatrix.at(r).size(); ++c)
                FMatrix[r][c] = cell;
    }
}

void TMatrixCellsMap::FillEmptySlots()
{
    for (int r = 0; r < FMatrix.size(); ++r)
        for (int c = 0; c < FMatrix.at(r).size(); ++c)
            if (!FMatrix.at(r).at(c)) {
                // Slots become free through inserted rows or columns, splits and retired cells.
                // The new cell takes over only the font of its row and column; other format values
                // show through from them anyway.
                auto *cell = new TCellWrapper(FGridDao, QPoint(c, c), QPoint(r, r));
                FCurrentCells.append(cell);
                FMatrix[r][c] = cell;
            }
}

bool TMatrixCellsMap::ComboCell(const QRect &ABounds, bool ACombineTexts)
{
    if (FMatrix.isEmpty() || ABounds.left() < 0 || ABounds.right() >= FMatrix.at(0).size() || ABounds.top() < 0
        || ABounds.bottom() >= FMatrix.size() || ABounds.left() > ABounds.right() || ABounds.top() > ABounds.bottom())
        return false;
    // The cell in the top left slot survives with its format, and all others in the bounds give up
    // their slots. The bounds are inclusive and should enclose whole cells: a cell reaching beyond
    // them is cleared as well, and its outer slots get new cells.
    TCellWrapper *target = FMatrix.at(ABounds.top()).at(ABounds.left());
    QString text = target->Text();
    for (int r = ABounds.top(); r <= ABounds.bottom(); ++r)
        for (int c = ABounds.left(); c <= ABounds.right(); ++c) {
            TCellWrapper *cell = FMatrix.at(r).at(c);
            if (cell == target)
                continue;
            // Clearing touches only the lists, so the text can still be read below. The matrix
            // stays as it was during the loop, which the test for a repeated cell relies on.
            cell->ClearRowsAndCols();
            // A merged cell turns up once for each of its slots. Its slots form a rectangle, so
            // looking at the slot above and the one to the left is enough to take its text once.
            const bool seen = (r > ABounds.top() && FMatrix.at(r - 1).at(c) == cell)
                || (c > ABounds.left() && FMatrix.at(r).at(c - 1) == cell);
            if (seen)
                continue;
            // When combining, "A" and "B" become "A  B", and an empty cell adds just its two
            // blanks. Otherwise the first non-empty text in reading order is kept.
            if (ACombineTexts)
                text += QStringLiteral("  ") + cell->Text();
            else if (text.isEmpty())
                text = cell->Text();
        }
    for (int r = ABounds.top(); r <= ABounds.bottom(); ++r)
        for (int c = ABounds.left(); c <= ABounds.right(); ++c)
            target->AddRowCol(FGridDao->GetRow(r), FGridDao->GetCol(c));
    // Set as a property, which also updates the map and reports the new text. Trimming removes the
    // blanks that empty cells left at the ends.
    target->SetVariantProperty(TableProp::Text, TableTrimControls(text));
    // Rows and columns have not changed, so the matrix can be rebuilt without a new Calculate;
    // this also retires the cleared cells.
    RebuildMatrix();
    return true;
}

bool TMatrixCellsMap::SplitCell(TCellWrapper *ACell)
{
    if (!ACell || !ACell->IsEnable())
        return false;
    const QRect b = ACell->IndexBounds();
    // A cell over one slot cannot be split, and the caller learns that nothing changed.
    if (b.right() - b.left() <= 0 && b.bottom() - b.top() <= 0)
        return false;
    TRowData *row = FGridDao->GetRow(b.top());
    TColData *col = FGridDao->GetCol(b.left());
    if (!row || !col)
        return false;
    // The cell keeps its text and format in its top left slot. After splitting a cell of 2 x 2,
    // the other three slots are filled with new, empty cells.
    ACell->SetRowsAndCols({row}, {col});
    RebuildMatrix();
    return true;
}

void TMatrixCellsMap::ReadFromXML(const pugi::xml_node &ANode)
{
    // Each call removes the cell from FCurrentCells, which is what ends the loop. The old cells
    // stay alive in the list of retired ones.
    while (!FCurrentCells.isEmpty())
        Retire(FCurrentCells.last());
    FMatrix.clear();
    for (const pugi::xml_node &e : ANode.child("cells").children()) {
        if (e.type() != pugi::node_element)
            continue;
        const QPoint rows = TTableUtils::GetIndexRange(ReadAttrStr(e, QStringLiteral("rows"), QStringLiteral("0,0")));
        const QPoint cols = TTableUtils::GetIndexRange(ReadAttrStr(e, QStringLiteral("cols"), QStringLiteral("0,0")));
        auto *cell = new TCellWrapper(FGridDao, cols, rows);
        cell->ReadFromXML(e);
        FCurrentCells.append(cell);
    }
    // Cells of a damaged file may overlap: the first keeps the shared slotList;
    // a later one shrinks to its own first slot, or goes when that is taken.
    const TTableData *table = FGridDao->TableData();
    QList<QList<bool>> taken(table->RowCount(), QList<bool>(table->ColCount(), false));
    for (TCellWrapper *cell : std::as_const(FCurrentCells)) {
        // A range wholly outside the table leaves the cell without rows or columns; the rebuild at
        // the end retires it.
        if (!cell->IsEnable())
            continue;
        cell->ResetIndexBounds();
        QRect b = cell->IndexBounds();
        bool overlap = false;
        for (int r = b.top(); r <= b.bottom() && !overlap; ++r)
            for (int c = b.left(); c <= b.right() && !overlap; ++c)
                overlap = taken.at(r).at(c);
        if (overlap) {
            // After a cell over columns 0-1, one over columns 1-2 of the same row finds its first
            // slot taken and goes; column 2 gets an empty cell. A cell starting at 0,0 that only
            // meets a taken slot at 1,1 shrinks to 0,0 instead.
            if (taken.at(b.top()).at(b.left())) {
                cell->ClearRowsAndCols();
                continue;
            }
            cell->SetRowsAndCols({FGridDao->GetRow(b.top())}, {FGridDao->GetCol(b.left())});
            b = ::IndexBounds(b.left(), b.top(), b.left(), b.top());
        }
        for (int r = b.top(); r <= b.bottom(); ++r)
            for (int c = b.left(); c <= b.right(); ++c)
                taken[r][c] = true;
    }
    RebuildMatrix();
}

void TMatrixCellsMap::SaveToXML(pugi::xml_node ANode)
{
    TableRemoveChildren(ANode, "cells");
    pugi::xml_node cells = ANode.append_child("cells");
    QSet<const TCellWrapper *> written;
    for (const QList<TCellWrapper *> &row : std::as_const(FMatrix))
        for (TCellWrapper *cell : row) {
            // A merged cell stands in several slots but is written once, at the first slot met.
            // The cells are thus saved in reading order of their top left slots, whatever their
            // order in FCurrentCells.
            if (!cell || written.contains(cell))
                continue;
            written.insert(cell);
            pugi::xml_node e = cells.append_child("cell");
            const QRect b = cell->IndexBounds();
            WriteAttrStr(e, QStringLiteral("rows"), TTableUtils::RectToRowRangeStr(b));
            WriteAttrStr(e, QStringLiteral("cols"), TTableUtils::RectToColRangeStr(b));
            cell->SaveToXML(e);
        }
}
