#pragma once
// The component model catalogue: one model per component type that a page may
// hold (display name, drawer thumbnail and section, platforms, the size of a
// new component per platform family, default colours and text settings, skin
// images), read from the built-in resource "comsModel". It also keeps the
// recently used types and feeds the drawer's quick search.
#include "components/core/UBrimComHooks.h"
#include "components/core/UBrimComInteraction.h"
#include "libs/vxlib/UBrimInterface.h"
#include "resources/UBrimTypes.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QMarginsF>
#include <QRectF>

#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

// One image of a model's skin array.
class TBrimModelAssetData
{
public:
    explicit TBrimModelAssetData(const nlohmann::ordered_json &AData);
    const QString &ID() const { return FSourceID; }
    const QRectF &Scale9() const { return FScale9; }
    const nlohmann::ordered_json &Data() const { return FData; }
    // The bitmap cached under the file name, loaded (and, in the second form,
    // tinted) on first request; the first request decides the tint.
    QImage *GetResourceBitmap();
    QImage *GetResourceBitmap(QRgb AColor);

private:
    QString FSourceID;
    QRectF FScale9;
    nlohmann::ordered_json FData;
};

class TBrimComModel : public IBrimComModel, public IBrimComModelSkin
{
public:
    TBrimComModel(const nlohmann::ordered_json &AData, TBrimComponentSkinType ASkinType);
    ~TBrimComModel() override;

    const QString &TypeID() const { return FTypeID; }
    QString GetTypeID() const { return FTypeID; }
    const nlohmann::ordered_json &Data() const { return FData; }
    // Display name in the interface language; cached until a language change.
    QString GetDisplayName() const override;
    void ResetDisplayName() { FDisplayName.clear(); }

    int GetMeasureWidthByPlatform(TBrimPlatform APlatform) const;
    int GetMeasureHeightByPlatform(TBrimPlatform APlatform) const;
    int GetTextSizeByPlatform(TBrimPlatform APlatform) const;
    TAlphaColor GetBackgroundColor() const;
    TAlphaColor GetBorderColor() const;
    TAlphaColor GetTextColor() const;
    TAlphaColor GetInterlaceColor() const;
    float GetBackgroundAlpha() const;
    float GetBorderAlpha() const;
    float GetTextAlpha() const;
    bool GetIsParseText() const;
    bool GetIsMultilineText() const;
    const QMarginsF &GetPadding() const;
    QRectF GetScale9ContentRect() const;

    // IBrimComModel
    QMarginsF GetCanvasPadding() const override { return GetPadding(); }
    QSize GetMeasuredSize(TBrimPlatform APlatform) const override
    {
        return QSize(GetMeasureWidthByPlatform(APlatform), GetMeasureHeightByPlatform(APlatform));
    }

    QImage GetThumbnail() const override { return FThumbBmp; }

    // IBrimComModelSkin: the background image and its nine-patch pieces.
    QImage GetSkinBitmap() const override { return FAssetBmp; }
    void GetSkinRects(QRectF ARects[8]) const override
    {
        ARects[0] = FLT; ARects[1] = FRT; ARects[2] = FLB; ARects[3] = FRB;
        ARects[4] = FL; ARects[5] = FT; ARects[6] = FR; ARects[7] = FB;
    }

    // A member of the model object, found without regard to letter case.
    const nlohmann::ordered_json *Member(const char *AName) const;

    TBrimPlatforms SupportPlatforms() const { return FSupportPlatforms; }
    std::optional<TBrimComsClassify> ComClassify() const { return FClassify; }
    const QImage &ThumbBmp() const { return FThumbBmp; }
    const QImage &ThumbBmp2x() const { return FThumBmp2x; }
    const QImage &AssetBmp() const { return FAssetBmp; }
    const QList<TBrimModelAssetData *> &ImageAssetData() const { return FAssetDatas; }
    const QRectF &L() const { return FL; }
    const QRectF &LT() const { return FLT; }
    const QRectF &B() const { return FB; }
    const QRectF &LB() const { return FLB; }
    const QRectF &RT() const { return FRT; }
    const QRectF &R() const { return FR; }
    const QRectF &T() const { return FT; }
    const QRectF &RB() const { return FRB; }

    bool IsAssetBitmapLoaded() const { return FAssetLoaded; }
    void LoadAssetBitmap();

private:
    const nlohmann::ordered_json *SkinArray() const;
    int FamilyValue(TBrimPlatform APlatform, const char *AName) const;
    TAlphaColor ColorMember(const char *AName, TAlphaColor ADefault) const;
    float NumberMember(const char *AName) const;
    bool BoolMember(const char *AName) const;

    mutable QString FDisplayName;
    nlohmann::ordered_json FData;
    QImage FAssetBmp;
    bool FAssetLoaded = false;
    QRectF FL, FLT, FB, FLB, FRT, FR, FT, FRB;
    mutable QMarginsF FPadding;
    QImage FThumbBmp;
    QImage FThumBmp2x;
    QString FTypeID;
    QList<TBrimModelAssetData *> FAssetDatas;
    TBrimPlatforms FSupportPlatforms;
    std::optional<TBrimComsClassify> FClassify;
    TBrimComponentSkinType FSkinType;
};

class TBrimComModelManager : public ISearchDataAdapter
{
public:
    class TSearchData : public ISearchData
    {
    public:
        explicit TSearchData(TBrimComModel *AModel);
        QString GetMatchContent() override { return FMacthContent; }
        QString GetDisplayName() override { return FComModel->GetDisplayName(); }
        QString GetKey() override { return FComModel->TypeID(); }
        QImage GetBitmap() override { return FComModel->ThumbBmp(); }

    private:
        TBrimComModel *FComModel;
        QString FMacthContent;
    };

    TBrimComModelManager() = default;
    ~TBrimComModelManager() override;
    TBrimComModelManager(const TBrimComModelManager &) = delete;
    TBrimComModelManager &operator=(const TBrimComModelManager &) = delete;

    // Empties the catalogue, stores the skin and loads the shared bitmaps.
    void Init(TBrimComponentSkinType ASkinType);
    // Reads the resource "comsModel"; false when anything fails.
    bool Load();
    // Reads a catalogue text of the resource's form; false on failure.
    bool LoadFromBytes(const QByteArray &AData);
    void Clear();

    // Exact type ID (letter case included); nullptr for a type not in the
    // catalogue. Loads the model's skin background on first look-up.
    TBrimComModel *GetModel(const QString &ATypeID);
    TBrimComModel *FindModel(const QString &ATypeID) const;
    void AddHistory(const QString &ATypeID);
    void AddHistory(TBrimComModel *AModel);
    void LoadQuickSearchEntry();
    void ResetComModelDispalyName();

    TBrimPlatform Platforms() const { return FPlatform; }
    void SetPlatforms(TBrimPlatform AValue);
    TBrimComponentSkinType ComponentSkinType() const { return FComponentSkinType; }
    void SetComponentSkinType(TBrimComponentSkinType AValue) { FComponentSkinType = AValue; }
    QString FontFamily() const;
    TAlphaColor GetDefaultSelectedColor() const;
    TAlphaColor DefaultSelectedColor() const { return GetDefaultSelectedColor(); }

    const QList<TBrimComModel *> &AllModels() const { return FAllModels; }
    const QList<TBrimComModel *> &Models() const { return FModels; }
    const QList<TBrimComModel *> &HistoryModels() const { return FHistoryModels; }

    // ISearchDataAdapter
    int GetCount() override { return static_cast<int>(FModels.size()); }
    // Nothing for an unclassified model; an index out of range raises.
    ISearchDataPtr GetItem(int AIndex) override;

private:
    void RebuildModels();

    QList<TBrimComModel *> FAllModels;
    QList<TBrimComModel *> FModels;
    QList<TBrimComModel *> FHistoryModels;
    TBrimComponentSkinType FComponentSkinType = BcNone;
    TBrimPlatform FPlatform = MtMobile;
    QMap<TBrimComModel *, std::shared_ptr<TSearchData>> FSearchDict;
};

// The shared bitmaps of the current skin (empty until Init).
extern QImage SeparatorBitmap;
extern QImage CheckMarkBitmap;
extern QImage DotBitmap;
extern QImage HLineBitmap;
extern QImage VLineBitmap;

// The single catalogue.
TBrimComModelManager &ComModelManager();

// Folders of the current skin's images.
QString GetThumbsFolder();
QString GetCommonsFolder();
QString GetComponentImageFolder();
// The resource manager's bitmap of the key, loaded from the resource path
// (without its extension) on first request; nullptr when missing.
QImage *GetCachedBitmap(const QString &AKey, const QString &AResourcePath);
