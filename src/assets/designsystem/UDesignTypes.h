#pragma once
// The design-system library tree (library, entities per kind of resource,
// sections, resources), filled from the service's replies and the local cache
// file and written back to that file, and the records and callback types the
// service client and the panel exchange. UI thread only.
#include "talvik/TalvikFonts.h"
#include "talvik/TalvikTypes.h"

#include <QColor>
#include <QDateTime>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <vector>

using TDesignJson = nlohmann::ordered_json;

enum TEntityType { rtLogo, rtColor, rtIcon, rtImage, rtFontStyle, rtComponent };
constexpr int KEntityTypeCount = 6;
enum TResDataType { dtPNG, dtSVG, dtGIF, dtTEXT, dtCOM, dtCOLOR };
enum class TComResourceType { Image, Brimlake, Sketch };
enum class TDesignTextAlign { Center, Leading, Trailing };

// Font style set of a font-style resource: the bits of TFontStyle.
using TDesignFontStyles = unsigned;

using TAlphaColor = quint32; // ARGB

// Value names ("rtLogo" ...) and their reading (unknown: rtLogo).
QString EntityTypeName(TEntityType AType);
TEntityType EntityTypeFromName(const QString &AName);
// Path names used in the service's addresses ("logo" ... "fontStyle" ...).
QString EntityPathName(TEntityType AType);
QString ComResourceTypeName(TComResourceType AType);
// By value name without regard to case; unknown or empty: Image.
TComResourceType ComResourceTypeFromText(const QString &AText);

// Case-insensitive member look-ups; a missing member reads as empty.
namespace DesignJson {
const TDesignJson *Find(const TDesignJson &AObject, const char *AName);
bool Has(const TDesignJson &AObject, const char *AName);
QString Str(const TDesignJson &AObject, const char *AName);
qint64 Int(const TDesignJson &AObject, const char *AName);
double Num(const TDesignJson &AObject, const char *AName);
bool Bool(const TDesignJson &AObject, const char *AName);
// The member when it is an array or object, else an empty one.
TDesignJson Array(const TDesignJson &AObject, const char *AName);
TDesignJson Object(const TDesignJson &AObject, const char *AName);
std::string Utf8(const QString &AText);
QDateTime DateTime(const TDesignJson &AObject, const char *AName);
std::string DateTimeText(const QDateTime &AValue);
} // namespace DesignJson

struct TLibRec
{
    QString ID;
    QString Name;
    QDateTime UpdateAt;
    bool IsChecked = false;
};

struct TSectionRec
{
    QString SectionName;
    QString Desc;
    TEntityType EntityType = rtLogo;
    QString LibID;
    // Compact {"name", "desc"}.
    QString ToJSON() const;
};

struct TResponseResDataRec
{
    QString LibID;
    QString SectionID;
    TEntityType EntityType = rtLogo;
    QString Data; // the JSON text sent as request body
};

struct TFontStyleRec
{
    QString Name;
    QString FontFamily;
    int FontSize = 0;
    TAlphaColor TextColor = 0;
    TAlphaColor BackgroundColor = 0;
    int LineHeight = 0;
    QString Text;
    TDesignTextAlign Align = TDesignTextAlign::Leading;
    TDesignFontStyles FontStyles = 0;
    QString ToJSONString() const;
};

using TCacheCallBack = std::function<void(const QString &AFileName, const QString &AThumbFileName)>;
using TOnlineRequest = std::function<void(const TDesignJson &AJson)>;
using TRequestError = std::function<void(const QString &AMessage)>;

class TResDataBase;
using TApplyResEvent = std::function<void(TResDataBase *AData, const QString &APropName)>;
using TAddResEvent = std::function<void(const QString &ASectionID, const QString &ALibID, TEntityType AResType)>;
using TAddSectionEvent = std::function<void(const QString &ALibID, TEntityType AResType)>;

// Sent on the default message manager when a font style names a family
// that is not installed.
class TDesignMessage : public TMessageBase
{
public:
    explicit TDesignMessage(const QString &AMessage) : FMsg(AMessage) {}
    QString MessageText() const { return FMsg; }

private:
    QString FMsg;
};

class TLibData;

// A look-up store of ID and value pairs.
class TOtherStroe
{
public:
    struct TDataRec
    {
        QString ID;
        QString Value;
    };
    explicit TOtherStroe(const char *AKeyName) : FKeyName(AKeyName) {}
    void Parse(const TDesignJson &AJson);
    void AppendData(const QString &AID, const QString &AValue) { FList.push_back({AID, AValue}); }
    QString GetValue(const QString &AID) const;
    const std::vector<TDataRec> &List() const { return FList; }

private:
    std::vector<TDataRec> FList;
    const char *FKeyName;
};

class TResDataBase
{
public:
    virtual ~TResDataBase() = default;
    void AssignedFromJSON(const TDesignJson &AJsonData);
    TDesignJson ToJSON() const;
    virtual bool IsMatch(const QString &APattern) const;

    QString ResID() const { return FResID; }
    void SetResID(const QString &A) { FResID = A; }
    QString ResName() const { return FResName; }
    void SetResName(const QString &A) { FResName = A; }
    QString SectionID() const { return FSectionID; }
    void SetSectionID(const QString &A) { FSectionID = A; }
    TResDataType ResType() const { return FType; }
    QString Desc() const { return FDesc; }
    void SetDesc(const QString &A) { FDesc = A; }
    QString LibID() const { return FLibID; }
    void SetLibID(const QString &A) { FLibID = A; }
    TLibData *Lib() const { return FLib; }
    void SetLib(TLibData *ALib) { FLib = ALib; }

protected:
    explicit TResDataBase(TResDataType AType) : FType(AType) {}
    virtual void DoAssignFromJSON(const TDesignJson &) {}
    virtual void DoToJSON(TDesignJson &) const {}
    // A colour text or a colour resource ID of the library, as a colour.
    TAlphaColor ColorRef(const QString &AText) const;

    QString FResID;
    QString FResName;
    QString FSectionID;
    TResDataType FType;
    QString FDesc;
    QString FLibID;
    TLibData *FLib = nullptr;
};

class TColorResData : public TResDataBase
{
public:
    TColorResData() : TResDataBase(dtCOLOR) {}
    bool IsMatch(const QString &APattern) const override;
    TAlphaColor Color() const { return FColor; }
    void SetColor(TAlphaColor A) { FColor = A; }

protected:
    void DoAssignFromJSON(const TDesignJson &AJson) override;
    void DoToJSON(TDesignJson &AJson) const override;

private:
    TAlphaColor FColor = 0;
};

class TFontStyleResData : public TResDataBase
{
public:
    TFontStyleResData() : TResDataBase(dtTEXT) {}
    QString FontFamily() const { return FFontFamily; }
    int FontSize() const { return FFontSize; }
    TDesignFontStyles FontStyles() const { return FFontStyles; }
    float LineHeight() const { return FLineHeight; }
    TAlphaColor BackgroundColor() const { return FBackgroundColor; }
    TAlphaColor TextColor() const { return FTextColor; }
    TDesignTextAlign TextAlign() const { return FTextAlign; }
    QString Text() const { return FText; }
    QString FontVariant() const { return FFontVariant; }
    bool UpperCase() const { return FUpperCase; }
    bool ExistFont() const { return FIsExistFont; }
    float MeasureHeight() const { return FMeasureHeight; }
    void SetMeasureHeight(float A) { FMeasureHeight = A; }

protected:
    void DoAssignFromJSON(const TDesignJson &AJson) override;
    void DoToJSON(TDesignJson &AJson) const override;

private:
    QString FFontFamily;
    int FFontSize = 0;
    TDesignFontStyles FFontStyles = 0;
    float FLineHeight = 0;
    TAlphaColor FBackgroundColor = 0;
    TAlphaColor FTextColor = 0;
    TDesignTextAlign FTextAlign = TDesignTextAlign::Center;
    QString FText;
    QString FFontVariant;
    bool FUpperCase = false;
    bool FIsExistFont = false;
    float FMeasureHeight = 0;
};

class TImageResData : public TResDataBase
{
public:
    QString Extension() const { return FExtension; }
    QString URL() const { return FURL; }
    void SetURL(const QString &A) { FURL = A; }
    QSizeF Size() const { return FSize; }
    QString FileName() const { return FFileName; }
    void SetFileName(const QString &A) { FFileName = A; }
    QString DisplayName() const { return FDisplayName; }
    TAlphaColor BackgroundColor() const { return FBackground; }
    bool NeedUpdate() const { return FNeedUpdate; }
    void SetNeedUpdate(bool A) { FNeedUpdate = A; }
    virtual QString ThumbFile() const { return FThumbFile; }

protected:
    explicit TImageResData(TResDataType AType) : TResDataBase(AType) {}
    void DoAssignFromJSON(const TDesignJson &AJson) override;
    void DoToJSON(TDesignJson &AJson) const override;
    // A path from a reply or cache file, kept only when it lies inside the
    // library's cache folder; otherwise the computed one.
    QString CachePathOr(const QString &AGiven, const QString &AComputed) const;

    QString FExtension;
    QString FURL;
    QSizeF FSize;
    QString FFileName;
    QString FDisplayName;
    TAlphaColor FBackground = 0;
    bool FNeedUpdate = true;
    QString FThumbFile;
};

class TBitmapResData : public TImageResData
{
public:
    TBitmapResData() : TImageResData(dtPNG) {}
    QString ThumbURL() const { return FThumbURL; }

protected:
    void DoAssignFromJSON(const TDesignJson &AJson) override;
    void DoToJSON(TDesignJson &AJson) const override;

private:
    QString FThumbURL;
};

class TSVGResData : public TImageResData
{
public:
    TSVGResData() : TImageResData(dtSVG) {}
    QString ThumbFile() const override { return FFileName; }
};

class TGIFResData : public TImageResData
{
public:
    TGIFResData() : TImageResData(dtGIF) {}
    QString ThumbFile() const override { return FFileName; }
};

class TComResData : public TImageResData
{
public:
    TComResData() : TImageResData(dtCOM) {}
    QString SourceURL() const { return FSourceURL; }
    QString SourceFileName() const { return FSourceFileName; }
    TComResourceType SourceType() const { return FSourceType; }
    QString ThumbFile() const override { return FComThumbFile; }
    QString ThumbURL() const { return FThumbURL; }

protected:
    void DoAssignFromJSON(const TDesignJson &AJson) override;
    void DoToJSON(TDesignJson &AJson) const override;

private:
    QString FSourceURL;
    QString FSourceFileName;
    TComResourceType FSourceType = TComResourceType::Image;
    QString FComThumbFile;
    QString FThumbURL;
};

class TSectionData
{
public:
    TSectionData() = default;
    void Parse(const TDesignJson &AJson);
    TDesignJson ToJSON() const;
    TResDataBase *GetResource(const QString &AResID) const;
    // The matching resources in section order; the section keeps them.
    std::vector<TResDataBase *> GetFilterResources(const QString &AFilter) const;
    std::unique_ptr<TSectionData> Clone() const;

    QString SectionID() const { return FID; }
    void SetSectionID(const QString &A) { FID = A; }
    QString SectionName() const { return FName; }
    void SetSectionName(const QString &A) { FName = A; }
    TEntityType EntityType() const { return FEntityType; }
    void SetEntityType(TEntityType A) { FEntityType = A; }
    QString LibID() const { return FLibID; }
    void SetLibID(const QString &A) { FLibID = A; }
    TLibData *Lib() const { return FLib; }
    void SetLib(TLibData *A) { FLib = A; }
    const std::vector<std::unique_ptr<TResDataBase>> &Resources() const { return FResources; }
    void AppendResource(std::unique_ptr<TResDataBase> ARes);

private:
    QString FID;
    QString FName;
    std::vector<std::unique_ptr<TResDataBase>> FResources;
    TEntityType FEntityType = rtLogo;
    QString FLibID;
    TLibData *FLib = nullptr;
};

class TEntity
{
public:
    explicit TEntity(TEntityType AType) : FType(AType) {}
    void Parse(const TDesignJson &AJson);
    TDesignJson ToJSON() const;
    TSectionData *GetSection(const QString &ASectionID) const;
    void AppendSection(std::unique_ptr<TSectionData> ASection);
    // Adds the resource to the section of that ID, which owns it from then
    // on; false, and the caller keeps it, when no section has the ID.
    bool AppendRes(const QString &ASectionID, std::unique_ptr<TResDataBase> &ARes);

    TEntityType EntityType() const { return FType; }
    QString LibID() const { return FLibID; }
    void SetLibID(const QString &A) { FLibID = A; }
    TLibData *Lib() const { return FLib; }
    void SetLib(TLibData *A) { FLib = A; }
    const std::vector<std::unique_ptr<TSectionData>> &Sections() const { return FSections; }

private:
    std::vector<std::unique_ptr<TSectionData>> FSections;
    TEntityType FType;
    QString FLibID;
    TLibData *FLib = nullptr;
};

class TLibData
{
public:
    TLibData();
    // Raises EConvertError on a colour text that is no colour.
    void Parse(const TDesignJson &AJson);
    // Raises EConvertError when the file is no JSON object or unreadable.
    void Parse(const QString &AFileName);
    // Writes the library's cache file; false when it has no safe place.
    bool Save() const;
    TEntity *GetEntity(TEntityType AType) const;

    const std::vector<std::unique_ptr<TEntity>> &Entities() const { return FEntities; }
    const TOtherStroe &FontStore() const { return FFontStore; }
    const TOtherStroe &ColroStore() const { return FColorStore; }
    QString LibID() const { return FID; }
    void SetLibID(const QString &A) { FID = A; }
    QString Name() const { return FName; }
    void SetName(const QString &A) { FName = A; }
    QDateTime UpdateAt() const { return FUpdateAt; }
    bool CanEdit() const { return FCanEdit; }
    void SetCanEdit(bool A) { FCanEdit = A; }

private:
    std::vector<std::unique_ptr<TEntity>> FEntities;
    TOtherStroe FFontStore{"family"};
    TOtherStroe FColorStore{"value"};
    QString FID;
    QString FName;
    QDateTime FUpdateAt;
    bool FCanEdit = false;
};
