#pragma once
// The small value objects an icon widget keeps as its property and passes
// through undo, the adapters that present a library asset as such a value,
// the interface through which the editor hands an icon to a widget, and the
// corner radius of rounded components.
#include "components/core/UBrimIconAssets.h"
#include "components/core/UBrimLazyRange.h"
#include "resources/UBrimTypes.h"

#include <QObject>

class TBrimComponent;
class QGraphicsItem;

class IIconDataBase
{
public:
    virtual ~IIconDataBase() = default;
    virtual QString GetURL() = 0;
};

class IIconAssetData : public virtual IIconDataBase
{
public:
    virtual QString GetID() = 0;
    virtual const QImage *GetBitmap() = 0;
};

class ISvgAssetData : public virtual IIconDataBase
{
public:
    virtual QString GetFontName() = 0;
    virtual int GetFontCode() = 0;
};

class TIconAssetData;
class TSvgAssetData;

class IComIconAsset
{
public:
    virtual ~IComIconAsset() = default;
    virtual void SetIconData(TIconAssetData *AData) = 0;
    virtual void SetSvgData(TSvgAssetData *AData) = 0;
};

class TIconAssetData : public IUndoObject, public IIconAssetData
{
public:
    TIconAssetData() = default;
    ~TIconAssetData() override = default;

    // Loads the bitmap from the URL on first request; a file that cannot be
    // read or decoded empties URL and bitmap.
    const QImage *GetBitmap() override;
    QString GetID() override { return FID; }
    QString GetURL() override { return FURL; }
    void SetBitmap(const QImage *AValue);
    void SetID(const QString &AValue) { FID = AValue; }
    void SetURL(const QString &AValue) { FURL = AValue; }

    void Assign(IIconAssetData *ASource);
    void Clear();
    bool IsEmpty() const { return FID.isEmpty(); }

    // "ID#URL"; parsing splits at the first "#" and drops the bitmap.
    QVariant ToValue() const override;
    void ParseValue(const QVariant &AValue) override;
    [[noreturn]] QString ToString() const;

protected:
    std::unique_ptr<QImage> FBitmap;
    QString FID;
    QString FURL;
};

class TSvgAssetData : public IUndoObject, public ISvgAssetData
{
public:
    TSvgAssetData() = default;
    ~TSvgAssetData() override = default;

    QString GetURL() override { return FURL; }
    int GetFontCode() override { return FFontCode; }
    QString GetFontName() override { return FFontName; }
    void SetURL(const QString &AValue) { FURL = AValue; }
    void SetFontCode(int AValue) { FFontCode = AValue; }
    void SetFontName(const QString &AValue) { FFontName = AValue; }

    void Assign(ISvgAssetData *ASource);
    void Clear();
    bool IsEmpty() const { return FFontName.isEmpty() || FFontCode == -1; }

    // "font#code#URL"; a code that is no number parses as -1.
    QVariant ToValue() const override;
    void ParseValue(const QVariant &AValue) override;
    [[noreturn]] QString ToString() const;

protected:
    QString FURL;
    QString FFontName;
    int FFontCode = -1;
};

class TIconAssetAdapter : public TIconAssetData
{
public:
    explicit TIconAssetAdapter(TBrimIconAsset *AAsset) : FAsset(AAsset) {}
    const QImage *GetBitmap() override { return FAsset ? &FAsset->Bitmap() : nullptr; }
    QString GetID() override { return FAsset ? FAsset->ID() : QString(); }
    QString GetURL() override { return FAsset ? FAsset->URL() : QString(); }

private:
    TBrimIconAsset *FAsset;
};

class TSvgAssetAdapter : public TSvgAssetData
{
public:
    explicit TSvgAssetAdapter(TBrimSvgAsset *AAsset) : FAsset(AAsset) {}
    QString GetURL() override { return FAsset ? FAsset->URL() : QString(); }
    int GetFontCode() override { return FAsset ? FAsset->Code() : -1; }
    QString GetFontName() override
    {
        return FAsset ? FAsset->GetLibName() : QString();
    }

private:
    TBrimSvgAsset *FAsset;
};

// The corner radius of a component: a value in pixels or a percentage.
class TRadiusObject
{
public:
    explicit TRadiusObject(QObject *ACom);
    TRange *Radius() const { return FRadius.Get(); }
    // The number alone, without making the range object.
    float RadiusValue() const { return FRadius.Value(); }
    bool IsRangeMade() const { return FRadius.IsMade(); }
    void SetRadius(const TRange *AValue);
    bool IsPercent() const { return FIsPercent; }
    void SetIsPercent(bool AValue);
    void InitValue(bool AIsPercent, float ARadius);
    // The radius in pixels.
    float UsedRadiusValue() const;
    void VerifyRadius();
    std::function<void()> OnChange;

private:
    int MaxRadius() const;

    TBrimLazyRange FRadius{4, 0, 100000, 0};
    bool FIsPercent = false;
    TBrimComponent *FCom;
};
