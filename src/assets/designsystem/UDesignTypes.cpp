/*
 * Reads a design library from JSON into a tree of entities, sections and resources, and writes the
 * tree back as the library's index.json in the user's cache. TLibData::Parse first fills the font
 * and colour stores, then hands each entity its array; entities build sections, and sections build
 * resources. Each level passes down a raw pointer to the library before the level below is read,
 * because resources resolve font and colour IDs and cache folders through it. The same reading
 * code serves service replies and the cache file, so the keys written by the ToJSON methods must
 * stay readable by the matching parse methods.
 */
#include "assets/designsystem/UDesignTypes.h"

#include "assets/designsystem/UDesignSystemUtils.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikSystemUtils.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>

namespace {

// Indexed by TEntityType, so the order must follow the enum. TLibData::Save also builds its keys
// from these names by cutting the first two letters.
const char *const KDesignEntityNames[KEntityTypeCount] = {"rtLogo", "rtColor", "rtIcon",
                                                         "rtImage", "rtFontStyle", "rtComponent"};
// Also indexed by TEntityType. Besides the service paths, these are the member names under which
// TLibData::Parse looks for each entity's sections.
const char *const KDesignEntityPaths[KEntityTypeCount] = {"logo", "color", "icon", "image", "fontStyle", "component"};
const char *const KDesignComSourceNames[] = {"Image", "Brimlake", "Sketch"};

// Rounds, then clamps to the int range before narrowing, so an oversized number from JSON cannot
// wrap: 3000000000 becomes 2147483647.
int DesignRoundInt(double AValue)
{
    return int(qBound(qint64(INT_MIN), RoundHalfEven(AValue), qint64(INT_MAX)));
}

// The cache folder of a resource's library: the library it is linked to,
// else its own library ID.
QString DesignResLibDir(const TResDataBase &ARes)
{
    return TDesignUtils::GetLibCacheDir(ARes.Lib() ? ARes.Lib()->LibID() : ARes.LibID());
}

// Must choose the library the same way as DesignResLibDir, so that a component's thumbnail and
// source paths belong to the same library as its picture. Resources read back from the cache file
// have no "libID" of their own and depend on the link.
QString DesignResLibID(const TResDataBase &ARes)
{
    return ARes.Lib() ? ARes.Lib()->LibID() : ARes.LibID();
}

// Leading is written as "left" and Trailing as "right", the two words
// TFontStyleResData::DoAssignFromJSON tests for. It reads any other text as Center.
QString DesignAlignText(TDesignTextAlign AAlign)
{
    switch (AAlign) {
    case TDesignTextAlign::Center: return QStringLiteral("center");
    case TDesignTextAlign::Trailing: return QStringLiteral("right");
    case TDesignTextAlign::Leading: break;
    }
    return QStringLiteral("left");
}

} // namespace

// The index is clamped, so a value outside the enum gives the first or last name instead of
// reading past the table.
QString EntityTypeName(TEntityType AType)
{
    return QString::fromLatin1(KDesignEntityNames[qBound(0, int(AType), KEntityTypeCount - 1)]);
}

// The comparison is exact, including case, unlike ComResourceTypeFromText.
TEntityType EntityTypeFromName(const QString &AName)
{
    for (int i = 0; i < KEntityTypeCount; ++i)
        if (AName == QLatin1String(KDesignEntityNames[i]))
            return TEntityType(i);
    return rtLogo;
}

QString EntityPathName(TEntityType AType)
{
    return QString::fromLatin1(KDesignEntityPaths[qBound(0, int(AType), KEntityTypeCount - 1)]);
}

// The value is used as an index without clamping, so it must be one of the three enum members.
QString ComResourceTypeName(TComResourceType AType)
{
    return QString::fromLatin1(KDesignComSourceNames[int(AType)]);
}

TComResourceType ComResourceTypeFromText(const QString &AText)
{
    for (int i = 0; i < 3; ++i)
        if (AText.compare(QLatin1String(KDesignComSourceNames[i]), Qt::CaseInsensitive) == 0)
            return TComResourceType(i);
    return TComResourceType::Image;
}

// ------------------------------------------------------------------ JSON helpers

namespace DesignJson {

// Answers a pointer into AObject, valid only while that object lives unchanged. A value that is no
// object has no members and gives null.
const TDesignJson *Find(const TDesignJson &AObject, const char *AName)
{
    if (!AObject.is_object())
        return nullptr;
    // An exact match wins over one that differs only in case. The slower scan below is what lets a
    // key such as "url", written by TImageResData::DoToJSON, be read back as "URL"; among several
    // such matches the first in document order is taken.
    const auto exact = AObject.find(AName);
    if (exact != AObject.end())
        return &*exact;
    const QString name = QString::fromLatin1(AName);
    for (auto it = AObject.begin(); it != AObject.end(); ++it)
        if (QString::fromStdString(it.key()).compare(name, Qt::CaseInsensitive) == 0)
            return &it.value();
    return nullptr;
}

// A member that is present but null counts as present.
bool Has(const TDesignJson &AObject, const char *AName)
{
    return Find(AObject, AName) != nullptr;
}

// Turns scalars into text, so an ID or name sent as a number still reads: 12 gives "12" and true
// gives "true". Null, arrays and objects read as empty.
QString Str(const TDesignJson &AObject, const char *AName)
{
    const TDesignJson *v = Find(AObject, AName);
    if (!v || v->is_null())
        return QString();
    if (v->is_string())
        return QString::fromStdString(v->get<std::string>());
    if (v->is_boolean())
        return v->get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    if (v->is_number_integer())
        return QString::number(v->get<qint64>());
    // Seventeen significant digits are enough to turn the text back into the same double.
    if (v->is_number())
        return QString::number(v->get<double>(), 'g', 17);
    return QString();
}

// Accepts numbers sent as text, with blanks around them: " 14 " reads as 14. Text that is no
// number, null and containers read as 0.
double Num(const TDesignJson &AObject, const char *AName)
{
    const TDesignJson *v = Find(AObject, AName);
    if (!v)
        return 0;
    if (v->is_number())
        return v->get<double>();
    if (v->is_string()) {
        bool ok = false;
        const double d = QString::fromStdString(v->get<std::string>()).trimmed().toDouble(&ok);
        return ok ? d : 0;
    }
    if (v->is_boolean())
        return v->get<bool>() ? 1 : 0;
    return 0;
}

qint64 Int(const TDesignJson &AObject, const char *AName)
{
    // Integers are taken directly, because going through a double would lose digits above 2^53.
    // Everything else goes through Num and is rounded.
    const TDesignJson *v = Find(AObject, AName);
    if (v && v->is_number_integer())
        return v->get<qint64>();
    return RoundHalfEven(Num(AObject, AName));
}

// Of the texts only "true", in any case, counts as true; "1" as text is false, while the number 1
// is true.
bool Bool(const TDesignJson &AObject, const char *AName)
{
    const TDesignJson *v = Find(AObject, AName);
    if (!v)
        return false;
    if (v->is_boolean())
        return v->get<bool>();
    if (v->is_number())
        return v->get<double>() != 0;
    if (v->is_string())
        return QString::fromStdString(v->get<std::string>()).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    return false;
}

// Returns a copy, so callers can loop over the result directly without depending on the source
// object. A member of another type reads as an empty array, which makes such loops do nothing.
TDesignJson Array(const TDesignJson &AObject, const char *AName)
{
    const TDesignJson *v = Find(AObject, AName);
    return v && v->is_array() ? *v : TDesignJson::array();
}

TDesignJson Object(const TDesignJson &AObject, const char *AName)
{
    const TDesignJson *v = Find(AObject, AName);
    return v && v->is_object() ? *v : TDesignJson::object();
}

std::string Utf8(const QString &AText)
{
    return AText.toStdString();
}

// A number is taken as milliseconds since 1970 in UTC, anything else as ISO text. Missing, null or
// unreadable values give an invalid date.
QDateTime DateTime(const TDesignJson &AObject, const char *AName)
{
    const TDesignJson *v = Find(AObject, AName);
    if (!v)
        return QDateTime();
    if (v->is_number())
        return QDateTime::fromMSecsSinceEpoch(qint64(v->get<double>()), Qt::UTC);
    // Text without an offset is read as local time, so the result is converted to UTC to make all
    // valid dates comparable.
    QDateTime d = QDateTime::fromString(Str(AObject, AName), Qt::ISODateWithMs);
    if (d.isValid())
        d = d.toUTC();
    return d;
}

// An invalid date becomes an empty text, which DateTime reads back as invalid.
std::string DateTimeText(const QDateTime &AValue)
{
    return AValue.isValid() ? AValue.toUTC().toString(Qt::ISODateWithMs).toStdString() : std::string();
}

} // namespace DesignJson

// ------------------------------------------------------------------ records

QString TSectionRec::ToJSON() const
{
    const TDesignJson j{{"name", DesignJson::Utf8(SectionName)}, {"desc", DesignJson::Utf8(Desc)}};
    return QString::fromStdString(j.dump());
}

QString TFontStyleRec::ToJSONString() const
{
    // The variant is a slant letter and a weight digit: bold italic gives "i7", plain text "n4".
    // TFontStyleResData::DoAssignFromJSON decodes the same two characters, so both must change
    // together.
    QString variant = (FontStyles & fsItalic) ? QStringLiteral("i") : QStringLiteral("n");
    variant += (FontStyles & fsBold) ? QLatin1Char('7') : QLatin1Char('4');
    TDesignJson j = TDesignJson::object();
    j["name"] = DesignJson::Utf8(Name);
    j["fontFamily"] = DesignJson::Utf8(FontFamily);
    j["sampleText"] = DesignJson::Utf8(Text);
    j["strikeThrough"] = (FontStyles & fsStrikeOut) != 0;
    j["underline"] = (FontStyles & fsUnderline) != 0;
    // Colours go out in rgba form here, while TFontStyleResData::DoToJSON writes "#" hex.
    // StrToColor accepts both.
    j["backgroundColor"] = DesignJson::Utf8(TDesignUtils::ColorToRGBAText(BackgroundColor));
    j["textColor"] = DesignJson::Utf8(TDesignUtils::ColorToRGBAText(TextColor));
    j["fontSize"] = FontSize;
    j["lineHeight"] = LineHeight;
    j["alignment"] = DesignJson::Utf8(DesignAlignText(Align));
    j["fontVariant"] = DesignJson::Utf8(variant);
    return QString::fromStdString(j.dump());
}

// ------------------------------------------------------------------ look-up store

void TOtherStroe::Parse(const TDesignJson &AJson)
{
    // Cleared before the type check, so parsing something that is no array leaves the store empty
    // instead of keeping old pairs.
    FList.clear();
    if (!AJson.is_array())
        return;
    // The input is an array of sections whose "items" hold the pairs. FKeyName picks the member
    // stored as the value: "family" for fonts, "value" for colours.
    for (const TDesignJson &section : AJson) {
        if (!DesignJson::Has(section, "items"))
            continue;
        for (const TDesignJson &item : DesignJson::Array(section, "items"))
            if (item.is_object())
                AppendData(DesignJson::Str(item, "_id"), DesignJson::Str(item, FKeyName));
    }
}

// Scans in reading order, so the first of several equal IDs wins. An unknown ID gives an empty
// text.
QString TOtherStroe::GetValue(const QString &AID) const
{
    for (const TDataRec &r : FList)
        if (r.ID == AID)
            return r.Value;
    return QString();
}

// ------------------------------------------------------------------ resources

void TResDataBase::AssignedFromJSON(const TDesignJson &AJsonData)
{
    // The common fields must be set before DoAssignFromJSON, since the image classes build cache
    // paths from FResID and, without a linked library, from FLibID.
    FResID = DesignJson::Str(AJsonData, "_id");
    FLibID = DesignJson::Str(AJsonData, "libID");
    FResName = DesignJson::Str(AJsonData, "name");
    FDesc = DesignJson::Str(AJsonData, "desc");
    DoAssignFromJSON(AJsonData);
}

// Neither the library ID nor the section ID is written. On reading, TSectionData::Parse restores
// both relations through SetLib and SetSectionID.
TDesignJson TResDataBase::ToJSON() const
{
    TDesignJson j = TDesignJson::object();
    j["_id"] = DesignJson::Utf8(FResID);
    j["name"] = DesignJson::Utf8(FResName);
    j["desc"] = DesignJson::Utf8(FDesc);
    DoToJSON(j);
    return j;
}

// Name and description are lowered but the pattern is not, so callers must pass it in lower case.
// An empty pattern matches any resource that has a name or a description.
bool TResDataBase::IsMatch(const QString &APattern) const
{
    if (!FResName.isEmpty() && FResName.toLower().contains(APattern))
        return true;
    return !FDesc.isEmpty() && FDesc.toLower().contains(APattern);
}

TAlphaColor TResDataBase::ColorRef(const QString &AText) const
{
    // A resource ID is replaced by its text from the library's colour store before conversion.
    // This needs the library linked and its store filled; otherwise StrToColor gets an empty text.
    QString text = AText;
    if (TDesignUtils::IsResID(text))
        text = FLib ? FLib->ColroStore().GetValue(text) : QString();
    return TDesignUtils::StrToColor(text);
}

void TColorResData::DoAssignFromJSON(const TDesignJson &AJson)
{
    // The value is converted directly, without ColorRef: colour resources come from the same
    // "color" member that fills the colour store. A malformed hex or rgb text raises
    // EConvertError, which passes up through the whole parse.
    FColor = TDesignUtils::StrToColor(DesignJson::Str(AJson, "value"));
}

void TColorResData::DoToJSON(TDesignJson &AJson) const
{
    AJson["value"] = DesignJson::Utf8(TDesignUtils::ColorToHexText(FColor, QStringLiteral("#")));
}

// Also finds a colour by part of its hex digits, compared without the "#".
bool TColorResData::IsMatch(const QString &APattern) const
{
    return TResDataBase::IsMatch(APattern) || TDesignUtils::ColorToHexText(FColor, QString()).contains(APattern);
}

void TFontStyleResData::DoAssignFromJSON(const TDesignJson &AJson)
{
    FFontFamily = DesignJson::Str(AJson, "fontFamily");
    // Replies may name the family by resource ID. DoToJSON writes the resolved name, so the cache
    // file needs no "font" member to be read back.
    if (TDesignUtils::IsResID(FFontFamily))
        FFontFamily = FLib ? FLib->FontStore().GetValue(FFontFamily) : QString();
    FTextColor = ColorRef(DesignJson::Str(AJson, "textColor"));
    FBackgroundColor = ColorRef(DesignJson::Str(AJson, "backgroundColor"));
    FFontSize = DesignRoundInt(double(DesignJson::Int(AJson, "fontSize")));
    FFontStyles = 0;
    FText = DesignJson::Str(AJson, "sampleText");
    FLineHeight = float(DesignJson::Num(AJson, "lineHeight"));
    const QString align = DesignJson::Str(AJson, "alignment");
    // A missing or unknown alignment becomes Center.
    FTextAlign = align == QLatin1String("left")    ? TDesignTextAlign::Leading
                 : align == QLatin1String("right") ? TDesignTextAlign::Trailing
                                                   : TDesignTextAlign::Center;
    if (DesignJson::Bool(AJson, "strikeThrough"))
        FFontStyles |= fsStrikeOut;
    if (DesignJson::Bool(AJson, "underline"))
        FFontStyles |= fsUnderline;
    FUpperCase = DesignJson::Bool(AJson, "uppercase");
    // The second character is the weight digit, and above '4' means bold: "n4" is regular, "n5"
    // and "i7" are bold. Lowering the text first lets "I7" count as italic. The size checks keep
    // an empty or one-letter variant from being indexed past its end.
    FFontVariant = DesignJson::Str(AJson, "fontVariant").toLower();
    if (FFontVariant.size() >= 1 && FFontVariant.at(0) == QLatin1Char('i'))
        FFontStyles |= fsItalic;
    if (FFontVariant.size() >= 2 && FFontVariant.at(1) > QLatin1Char('4'))
        FFontStyles |= fsBold;
    // Must come after the ID look-up above, because the check needs the real family name.
    FIsExistFont = TDesignUtils::IsFontInstalled(FFontFamily);
}

void TFontStyleResData::DoToJSON(TDesignJson &AJson) const
{
    AJson["fontFamily"] = DesignJson::Utf8(FFontFamily);
    AJson["sampleText"] = DesignJson::Utf8(FText);
    AJson["fontSize"] = FFontSize;
    AJson["lineHeight"] = DesignRoundInt(FLineHeight);
    AJson["textColor"] = DesignJson::Utf8(TDesignUtils::ColorToHexText(FTextColor, QStringLiteral("#")));
    AJson["backgroundColor"] = DesignJson::Utf8(TDesignUtils::ColorToHexText(FBackgroundColor, QStringLiteral("#")));
    AJson["alignment"] = DesignJson::Utf8(DesignAlignText(FTextAlign));
    AJson["underline"] = (FFontStyles & fsUnderline) != 0;
    AJson["strikeThrough"] = (FFontStyles & fsStrikeOut) != 0;
    // Italic and bold are saved through the variant text alone, unlike underline and
    // strike-through, which have their own members.
    AJson["fontVariant"] = DesignJson::Utf8(FFontVariant);
    AJson["uppercase"] = FUpperCase;
}

// An accepted path is returned in cleaned form. When no library folder is known, a given path
// cannot be checked and AComputed is used; AComputed itself is returned as passed, so callers must
// build it from checked parts.
QString TImageResData::CachePathOr(const QString &AGiven, const QString &AComputed) const
{
    const QString dir = DesignResLibDir(*this);
    if (!AGiven.isEmpty() && !dir.isEmpty() && TDesignUtils::IsInsideFolder(AGiven, dir))
        return QDir::cleanPath(AGiven);
    return AComputed;
}

void TImageResData::DoAssignFromJSON(const TDesignJson &AJson)
{
    FDisplayName = DesignJson::Str(AJson, "fileName");
    FExtension = DesignJson::Str(AJson, "extension");
    FURL = DesignJson::Str(AJson, "URL");
    const TDesignJson dims = DesignJson::Object(AJson, "dimensions");
    FSize = QSizeF(DesignRoundInt(DesignJson::Num(dims, "width")), DesignRoundInt(DesignJson::Num(dims, "height")));
    // Without the member the background keeps its value, 0 in a new object, which DoToJSON in turn
    // leaves out.
    if (DesignJson::Has(AJson, "backgroundColor"))
        FBackground = ColorRef(DesignJson::Str(AJson, "backgroundColor"));
    // Falls back to the text from the last dot of the URL: "pics/a.gif" gives ".gif". A URL
    // without a dot is taken whole, which IsSafeExtension refuses unless it fits the short
    // pattern, and the resource then gets no computed file name.
    if (FExtension.isEmpty()) {
        const int dot = FURL.lastIndexOf(QLatin1Char('.'));
        FExtension = dot >= 0 ? FURL.mid(dot) : FURL;
    }
    if (FExtension.isEmpty())
        FExtension = QStringLiteral(".png");
    // A resource with a source other than Brimlake is kept as a picture, so its file is a PNG
    // whatever the reply said. Unknown and empty sources read as Image and land here too.
    if (DesignJson::Has(AJson, "source")
        && ComResourceTypeFromText(DesignJson::Str(AJson, "source")) != TComResourceType::Brimlake)
        FExtension = QStringLiteral(".png");
    const QString dir = DesignResLibDir(*this);
    // The file name is built from outside data, so the ID and extension must both pass their
    // checks before being joined to the folder. The folder already ends with "/". If any part
    // fails, the name stays empty.
    const QString computed = dir.isEmpty() || !TDesignUtils::IsResID(FResID) || !TDesignUtils::IsSafeExtension(FExtension)
                                 ? QString()
                                 : dir + FResID + FExtension;
    FFileName = CachePathOr(DesignJson::Str(AJson, "file"), computed);
}

void TImageResData::DoToJSON(TDesignJson &AJson) const
{
    AJson["fileName"] = DesignJson::Utf8(FDisplayName);
    AJson["extension"] = DesignJson::Utf8(FExtension);
    // Written in lower case but read as "URL"; the look-up that ignores case in DesignJson::Find
    // joins the two.
    AJson["url"] = DesignJson::Utf8(FURL);
    AJson["dimensions"] = {{"width", DesignRoundInt(FSize.width())}, {"height", DesignRoundInt(FSize.height())}};
    AJson["file"] = DesignJson::Utf8(FFileName);
    if (FBackground != 0)
        AJson["backgroundColor"] = DesignJson::Utf8(TDesignUtils::ColorToHexText(FBackground, QStringLiteral("#")));
}

void TBitmapResData::DoAssignFromJSON(const TDesignJson &AJson)
{
    TImageResData::DoAssignFromJSON(AJson);
    FThumbURL = DesignJson::Str(AJson, "thumbURL");
    // There is no computed fallback here, so the thumbnail path stays empty unless the JSON gives
    // one inside the library's folder.
    FThumbFile = CachePathOr(DesignJson::Str(AJson, "thumbFile"), QString());
}

void TBitmapResData::DoToJSON(TDesignJson &AJson) const
{
    TImageResData::DoToJSON(AJson);
    AJson["thumbURL"] = DesignJson::Utf8(FThumbURL);
    AJson["thumbFile"] = DesignJson::Utf8(FThumbFile);
}

void TComResData::DoAssignFromJSON(const TDesignJson &AJson)
{
    // The base must run first: it sets FFileName, which is tested below.
    TImageResData::DoAssignFromJSON(AJson);
    const QString libID = DesignResLibID(*this);
    const bool named = TDesignUtils::IsResID(FResID);
    FSourceURL = DesignJson::Str(AJson, "fileURL");
    FThumbURL = DesignJson::Str(AJson, "thumbURL");
    // Without a thumbnail address of its own, the component uses its picture's address.
    if (FThumbURL.isEmpty())
        FThumbURL = DesignJson::Str(AJson, "URL");
    // Reached when the extension was refused, since the ID and folder are both known good here;
    // the picture is then named as a PNG.
    if (FFileName.isEmpty() && named && !DesignResLibDir(*this).isEmpty())
        FFileName = DesignResLibDir(*this) + FResID + QStringLiteral(".png");
    // GetThumbFile and GetComSourceFile are asked for a path only when the ID is a valid resource
    // ID, because it becomes part of the file name.
    FComThumbFile = CachePathOr(DesignJson::Str(AJson, "thumbFile"),
                                named ? TDesignUtils::GetThumbFile(libID, FResID, QStringLiteral(".png")) : QString());
    FSourceType = ComResourceTypeFromText(DesignJson::Str(AJson, "source"));
    FSourceFileName = CachePathOr(DesignJson::Str(AJson, "sourceFileName"),
                                  named ? TDesignUtils::GetComSourceFile(libID, FResID) : QString());
}

void TComResData::DoToJSON(TDesignJson &AJson) const
{
    TImageResData::DoToJSON(AJson);
    AJson["fileURL"] = DesignJson::Utf8(FSourceURL);
    AJson["sourceFileName"] = DesignJson::Utf8(FSourceFileName);
    // Needed for reading back: DesignItemClass chooses the component class again only when this
    // says Brimlake.
    AJson["source"] = DesignJson::Utf8(ComResourceTypeName(FSourceType));
    AJson["thumbFile"] = DesignJson::Utf8(FComThumbFile);
    AJson["thumbURL"] = DesignJson::Utf8(FThumbURL);
}

// ------------------------------------------------------------------ sections

namespace {

// Chooses the resource class before the object exists, so it reads the raw item. Logos, icons and
// images go by extension, taken from the URL by the same rule as in
// TImageResData::DoAssignFromJSON; keep the two in step. Components not made by Brimlake are
// treated as plain pictures.
TResDataType DesignItemClass(TEntityType AEntity, const TDesignJson &AItem)
{
    switch (AEntity) {
    case rtColor: return dtCOLOR;
    case rtFontStyle: return dtTEXT;
    case rtComponent:
        return ComResourceTypeFromText(DesignJson::Str(AItem, "source")) == TComResourceType::Brimlake ? dtCOM : dtPNG;
    default: break;
    }
    QString ext = DesignJson::Str(AItem, "extension");
    if (ext.isEmpty()) {
        const QString url = DesignJson::Str(AItem, "URL");
        const int dot = url.lastIndexOf(QLatin1Char('.'));
        ext = dot >= 0 ? url.mid(dot) : url;
    }
    if (ext == QLatin1String(".svg"))
        return dtSVG;
    if (ext == QLatin1String(".gif"))
        return dtGIF;
    return dtPNG;
}

// Resources whose ID or extension name files must be plain names.
bool DesignResNamesSafeFiles(const TResDataBase &ARes)
{
    // Colours and font styles are no image resources and have no cache files, so they pass
    // unchecked.
    const auto *image = dynamic_cast<const TImageResData *>(&ARes);
    if (!image)
        return true;
    return TDesignUtils::IsResID(ARes.ResID()) && TDesignUtils::IsSafeExtension(image->Extension());
}

} // namespace

void TSectionData::Parse(const TDesignJson &AJson)
{
    FID = DesignJson::Str(AJson, "_id");
    FName = DesignJson::Str(AJson, "name");
    FLibID = DesignJson::Str(AJson, "libID");
    if (!DesignJson::Has(AJson, "items"))
        return;
    for (const TDesignJson &item : DesignJson::Array(AJson, "items")) {
        if (!item.is_object())
            continue;
        std::unique_ptr<TResDataBase> res = TDesignUtils::NewResData(DesignItemClass(FEntityType, item));
        // The library link must precede AssignedFromJSON, which uses it for font and colour IDs
        // and for cache folders.
        res->SetLib(FLib);
        res->AssignedFromJSON(item);
        if (!DesignResNamesSafeFiles(*res))
            continue; // its files could not be named safely
        res->SetSectionID(FID);
        FResources.push_back(std::move(res));
    }
}

TDesignJson TSectionData::ToJSON() const
{
    TDesignJson items = TDesignJson::array();
    for (const auto &r : FResources)
        items.push_back(r->ToJSON());
    TDesignJson j = TDesignJson::object();
    j["_id"] = DesignJson::Utf8(FID);
    j["name"] = DesignJson::Utf8(FName);
    j["items"] = std::move(items);
    return j;
}

// The section keeps ownership. Resources are held by separate pointers, so the answer stays valid
// when others are appended.
TResDataBase *TSectionData::GetResource(const QString &AResID) const
{
    for (const auto &r : FResources)
        if (r->ResID() == AResID)
            return r.get();
    return nullptr;
}

std::vector<TResDataBase *> TSectionData::GetFilterResources(const QString &AFilter) const
{
    std::vector<TResDataBase *> out;
    for (const auto &r : FResources)
        if (r->IsMatch(AFilter))
            out.push_back(r.get());
    return out;
}

// Copies the section's own data but neither its resources nor the library link. AppendSection sets
// the link again when the copy joins an entity.
std::unique_ptr<TSectionData> TSectionData::Clone() const
{
    auto s = std::make_unique<TSectionData>();
    s->FID = FID;
    s->FName = FName;
    s->FEntityType = FEntityType;
    s->FLibID = FLibID;
    return s;
}

// Takes ownership and links the resource to this section's library, replacing any earlier link.
// ARes must not be null; its section ID is left as the caller set it.
void TSectionData::AppendResource(std::unique_ptr<TResDataBase> ARes)
{
    ARes->SetLib(FLib);
    FResources.push_back(std::move(ARes));
}

// ------------------------------------------------------------------ entities

void TEntity::Parse(const TDesignJson &AJson)
{
    if (!AJson.is_array())
        return;
    for (const TDesignJson &obj : AJson) {
        if (!obj.is_object())
            continue;
        auto section = std::make_unique<TSectionData>();
        // Type and link must be set before Parse below, which uses the type to choose resource
        // classes and passes the link on to each resource.
        section->SetLib(FLib);
        section->SetEntityType(FType);
        section->SetLibID(FLibID);
        TSectionData *s = section.get();
        // The entity owns the section before it is filled, so if a colour raises EConvertError,
        // the sections read so far remain in the tree.
        FSections.push_back(std::move(section));
        s->Parse(obj);
    }
}

TDesignJson TEntity::ToJSON() const
{
    TDesignJson a = TDesignJson::array();
    for (const auto &s : FSections)
        a.push_back(s->ToJSON());
    return a;
}

TSectionData *TEntity::GetSection(const QString &ASectionID) const
{
    for (const auto &s : FSections)
        if (s->SectionID() == ASectionID)
            return s.get();
    return nullptr;
}

void TEntity::AppendSection(std::unique_ptr<TSectionData> ASection)
{
    ASection->SetLib(FLib);
    FSections.push_back(std::move(ASection));
}

// The pointer is passed by reference and moved from only after both checks, which is how the
// caller keeps the resource on failure.
bool TEntity::AppendRes(const QString &ASectionID, std::unique_ptr<TResDataBase> &ARes)
{
    TSectionData *s = GetSection(ASectionID);
    if (!s || !ARes)
        return false;
    s->AppendResource(std::move(ARes));
    return true;
}

// ------------------------------------------------------------------ library

TLibData::TLibData()
{
    // Creates one entity per type in enum order, so GetEntity finds every type even before
    // parsing. The entities hold the library's raw address, so the library must not be moved or
    // copied elsewhere while its tree is in use.
    for (int i = 0; i < KEntityTypeCount; ++i) {
        auto e = std::make_unique<TEntity>(TEntityType(i));
        e->SetLib(this);
        FEntities.push_back(std::move(e));
    }
}

void TLibData::Parse(const TDesignJson &AJson)
{
    FID = DesignJson::Str(AJson, "_id");
    FName = DesignJson::Str(AJson, "name");
    FUpdateAt = DesignJson::DateTime(AJson, "updateAt");
    // Both stores must be filled before the entities, whose font styles and backgrounds look up
    // IDs in them while being read.
    FFontStore.Parse(DesignJson::Array(AJson, "font"));
    FColorStore.Parse(DesignJson::Array(AJson, "color"));
    for (const auto &e : FEntities) {
        e->SetLibID(FID);
        e->Parse(DesignJson::Array(AJson, KDesignEntityPaths[e->EntityType()]));
    }
}

void TLibData::Parse(const QString &AFileName)
{
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EConvertError(QStringLiteral("Cannot read \"%1\"").arg(AFileName));
    const QByteArray bytes = f.readAll();
    // Parsing with exceptions turned off yields a discarded value on bad JSON. That is no object
    // either, so damaged files and wrong top-level types both end in the EConvertError below.
    const TDesignJson j = TDesignJson::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!j.is_object())
        throw EConvertError(QStringLiteral("\"%1\" is not a design library").arg(AFileName));
    Parse(j);
}

bool TLibData::Save() const
{
    // The folder is empty without a logged-in user or when the library ID is not a resource ID;
    // nothing is written then.
    const QString dir = TDesignUtils::GetLibCacheDir(FID);
    if (dir.isEmpty())
        return false;
    TDesignJson j = TDesignJson::object();
    j["_id"] = DesignJson::Utf8(FID);
    j["name"] = DesignJson::Utf8(FName);
    j["updateAt"] = DesignJson::DateTimeText(FUpdateAt);
    // The key is the type name without "rt", in lower case: "rtFontStyle" gives "fontstyle". Parse
    // asks for "fontStyle" and finds it because look-ups ignore case.
    for (const auto &e : FEntities)
        j[EntityTypeName(e->EntityType()).mid(2).toLower().toStdString()] = e->ToJSON();
    // A folder that cannot be created is reported as false, like a failed write, so callers have
    // one result to check.
    try {
        ForceDirectories(dir);
    } catch (const EBrimError &) {
        return false;
    }
    return WriteFileAtomic(dir + QStringLiteral("index.json"), QByteArray::fromStdString(j.dump(2)));
}

TEntity *TLibData::GetEntity(TEntityType AType) const
{
    for (const auto &e : FEntities)
        if (e->EntityType() == AType)
            return e.get();
    return nullptr;
}
