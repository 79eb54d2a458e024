#pragma once
// One icon of an icon library: a bitmap icon, or a glyph of an icon font
// (an SVG icon). The libraries themselves belong to the icon subsystem; an
// asset knows its library only through IIconAssetLib.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TBrimBaseIconAsset;

class IIconAssetLib
{
public:
    virtual ~IIconAssetLib() = default;
    virtual QString GetName() const = 0;
    // Extracts the asset's stream by its internal code and calls its Load.
    virtual void CallLoadResource(TBrimBaseIconAsset *AAsset) = 0;
    virtual void AddRecent(TBrimBaseIconAsset *AAsset) = 0;
};

class TBrimBaseIconAsset
{
public:
    explicit TBrimBaseIconAsset(IIconAssetLib *ALib = nullptr) : FIconAssetLib(ALib) {}
    virtual ~TBrimBaseIconAsset() = default;
    TBrimBaseIconAsset(const TBrimBaseIconAsset &) = delete;
    TBrimBaseIconAsset &operator=(const TBrimBaseIconAsset &) = delete;

    const QString &ID() const { return FID; }
    IIconAssetLib *IconAssetLib() const { return FIconAssetLib; }
    void SetIconAssetLib(IIconAssetLib *ALib) { FIconAssetLib = ALib; }
    const QString &InternalCode() const { return FInternalCode; }
    void SetInternalCode(const QString &AValue) { FInternalCode = AValue; }
    QStringList Tags;

    virtual void Clear();
    virtual void SetID(const QString &AValue) { FID = AValue; }
    virtual void Assign(const TBrimBaseIconAsset *ASource);
    // The asset's raw bytes (nothing for an empty stream).
    virtual void Load(const QByteArray *AStream) = 0;
    virtual void AddRecent() = 0;

protected:
    QString FID;
    IIconAssetLib *FIconAssetLib = nullptr;
    QString FInternalCode;
};

class TBrimIconAsset : public TBrimBaseIconAsset
{
public:
    using TBrimBaseIconAsset::TBrimBaseIconAsset;
    // Loaded through the library on first request; possibly empty.
    const QImage &Bitmap();
    // A PNG copy in the temp folder, written on first request; empty on failure.
    QString URL();
    void Load(const QByteArray *AStream) override;
    void AddRecent() override;
    void Assign(const TBrimBaseIconAsset *ASource) override;
    void Clear() override;

private:
    std::unique_ptr<QImage> FBitmap;
    QString FURL;
};

class TBrimSvgAsset : public TBrimBaseIconAsset
{
public:
    using TBrimBaseIconAsset::TBrimBaseIconAsset;
    // With a library, the code is the id's file name read as hexadecimal
    // (raises EConvertError when it is not).
    void SetID(const QString &AValue) override;
    const QByteArray *Contents();
    const QStringList &GetSvg();
    const QStringList &Svg() { return GetSvg(); }
    int Code() const { return FCode; }
    QString URL();
    int SearchIndex() const { return FSearchIndex; }
    void SetSearchIndex(int AValue) { FSearchIndex = AValue; }
    void Load(const QByteArray *AStream) override;
    void AddRecent() override;
    void Assign(const TBrimBaseIconAsset *ASource) override;
    void Clear() override;

private:
    std::unique_ptr<QByteArray> FContents;
    std::unique_ptr<QStringList> FSvg;
    QStringList FEmptyLines;
    int FCode = -1;
    QString FURL;
    int FSearchIndex = -1;
};

// The SVG document without "width", "height" and "viewBox" on its root,
// re-written as indented ASCII XML. Empty input comes back as it is; a parse
// error raises EConvertError.
QByteArray RemoveSvgSizeAttributes(const QByteArray &ASvg);
// The same, empty when the bytes are no SVG document (callers that fall back
// to another source).
QByteArray RemoveSvgSizeAttributesOrEmpty(const QByteArray &ASvg);
// Runs the procedure on the main thread and waits for it.
void RunOnMainThread(const std::function<void()> &AProc);
