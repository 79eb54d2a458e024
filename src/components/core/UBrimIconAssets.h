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
    virtual QString GetLibName() const = 0;
    // Puts the asset at the head of its group's recent icons.
    virtual void AddRecent(TBrimBaseIconAsset *AAsset) = 0;
    // Extracts the asset's picture by its internal code and hands it to its
    // Load; a failure passes to the caller.
    virtual void CallLoadResource(TBrimBaseIconAsset *AAsset) = 0;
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
    // The library's name, empty without a library.
    QString GetLibName() const { return FIconAssetLib ? FIconAssetLib->GetLibName() : QString(); }

    // The display name of the icon's group (the tag it is listed under), the
    // group's priority, the text searches match and the keywords shown.
    QString ShowTags;
    int Priority = 0;
    QString SearchKeys;
    QString DisplaySearchKey;

    // Empties the id, tag, keywords and priority (not the picture's entry name).
    virtual void Clear();
    // The id is also the name of the picture's entry.
    virtual void SetID(const QString &AValue)
    {
        FID = AValue;
        FInternalCode = AValue;
    }
    // Copies id, tag, priority and keywords (not the entry name or library).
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
    // Loaded through the library on first request; empty when the picture
    // cannot be had (the failure is logged).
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
    // Loaded through the library on first request, on the calling thread;
    // nullptr when there is none (a failed load is logged).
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
// Runs the procedure on the main thread and waits for it; an exception it
// raises passes to the caller.
void RunOnMainThread(const std::function<void()> &AProc);
