#pragma once
// Picture components: the image (a picture file fitted, clipped, turned and
// mirrored in its frame, shared through the image cache), the static
// cover-flow sketch with the user's picture in its front slot, and the
// animated GIF that plays in preview.
#include "resources/UAppFileAccess.h"
#include "components/basic/UBrimComGraphics.h"
#include "components/core/UBrimComBase.h"
#include "components/core/UBrimComIntf.h"
#include "components/core/UWorkerTypes.h"
#include "editor/tools/UCropTypes.h"

#include <QImage>
#include <QPainterPath>

#include <functional>
#include <memory>

class QMovie;

// What the import-image dialog hands back: the picture, the path of its copy
// and whether the component takes the picture's pixel size.
struct TImportImageResult
{
    QImage Bitmap;
    QString Path;
    bool UseImageSize = false;
};
// The import-image dialog lives above this library; the application
// registers it. (page size, mobile project) -> the result, empty on cancel.
using TImportImageHandler = std::function<TImportImageResult(const QSizeF &APageSize, bool AIsMobile)>;
void RegisterImportImageHandler(TImportImageHandler AHandler);
// The GIF file chooser, registered the same way; returns the chosen path or "".
using TChooseGifHandler = std::function<QString()>;
void RegisterChooseGifHandler(TChooseGifHandler AHandler);


class TBrimImage : public TBrimComponent,
                   public IAutoFitCom,
                   public IImageFit,
                   public IComponentDelayReleaseNotify,
                   public IAssistToolbarCom,
                   public IImageCropCom
{
    Q_OBJECT
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
    Q_PROPERTY(UBrimComGraphics::TRotationAngle RotationAngle READ GetRotationAngle WRITE SetRotationAngle)
    Q_PROPERTY(UBrimComGraphics::TShapeType ShapeTypeEnum READ ShapeType WRITE SetShapeTypeEnum)
    Q_PROPERTY(TRange *Radius READ GetRadius WRITE SetRadius)
    Q_PROPERTY(bool RadiusIsPercent READ GetRadiusIsPercent WRITE SetRadiusIsPercent)
    Q_PROPERTY(bool FlipHorizontal READ FlipHorizontal WRITE SetFlipHorizontal)
    Q_PROPERTY(bool FlipVertical READ FlipVertical WRITE SetFlipVertical)
    Q_PROPERTY(QString URL READ URL WRITE SetURL)
    Q_PROPERTY(UBrimTypes::TImageFitMode FitMode READ FitMode WRITE SetFitMode)
    Q_PROPERTY(bool ShowText READ ShowText WRITE SetShowText)

public:
    TBrimImage(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer, int AZOrder);
    ~TBrimImage() override;

    const QString &URL() const { return FURL; }
    void SetURL(const QString &AValue);
    // Saves the bitmap into the temp folder under a new name with the
    // extension (with its dot) and shows it; an empty bitmap does nothing.
    void SetNewBitmap(const QImage &Bmp, const QString &AExtension);
    void LoadImage();

    TRotationAngle GetRotationAngle() const { return FRotationAngle; }
    void SetRotationAngle(TRotationAngle AValue);
    TShapeType ShapeType() const { return FShapeType; }
    void SetShapeTypeEnum(TShapeType AValue);
    TShapeTypeEnum *ShapeTypeEnumObject() const { return FShapeTypeEnum.get(); }
    TRange *GetRadius() const { return FRadiusObject->Radius(); }
    void SetRadius(TRange *AValue);
    bool GetRadiusIsPercent() const { return FRadiusObject->IsPercent(); }
    void SetRadiusIsPercent(bool AValue);
    bool FlipHorizontal() const { return FFlipHorizontal; }
    void SetFlipHorizontal(bool AValue);
    bool FlipVertical() const { return FFlipVertical; }
    void SetFlipVertical(bool AValue);
    TImageFitMode FitMode() const { return FFitMode; }
    void SetFitMode(TImageFitMode AValue);
    bool ShowText() const { return FShowText; }
    void SetShowText(bool AValue);
    const QImage *SourceBmp2() const { return FSourceBmp; }
    // The picture as fitted for the current size (null until painted).
    const QImage *DrawingBmp() const { return FDrawingBmp.get(); }
    const QPainterPath &ClipMaskPath() const { return FClipMaskPath; }

    // IImageFit
    void FitToWidth() override;
    void FitToHeight() override;
    void ActualSize() override;
    bool IsLoadImage() override { return FSourceBmp != nullptr; }
    // IAutoFitCom
    void SetFitValue(const QVariant &AValue) override { AutoFitWithValue(AValue.toString()); }
    TAutoFitType GetFitType() override { return ftImage; }
    QString GetFitPropName() override { return QStringLiteral("URL"); }
    void AutoFitWithValue(const QString &AValue);
    // IComponentDelayReleaseNotify
    void DoComponentRemovedUINotification() override;
    // IAssistToolbarCom
    TBrimComAssistActionKinds AssistToolbar_GetKinds() override;
    void AssistToolbar_SetValue(TBrimComAssistActionKind AKind, const QVariant &AValue) override;

    // IImageCropCom
    const QImage *CropSourceBitmap() const override { return FSourceBmp; }
    bool CropFlipHorizontal() const override { return FFlipHorizontal; }
    bool CropFlipVertical() const override { return FFlipVertical; }
    void CropSetBitmap(const QImage &ABitmap, const QString &AExtension) override;
    void CropCopyLookTo(TBrimComponent *ATarget) override;

    // Double click on the selected image, and Return on it: import a picture.
    void DoDoubleClickAfterSelected(float X, float Y) override;
    bool DoExecuteReturnKey() override;

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

    // Builds the drawing bitmap now (painting does it when it is missing).
    void RebuildDrawingBitmap();

protected:
    void InitializeCom() override;
    void Resize() override;
    void DoSetIsShowInParent(bool AValue) override;
    void DoBeforePaint(TCanvas &Canvas) override;
    void DoSetIsAutoSize(bool AValue) override;
    void DrawCom(TCanvas &Canvas) override;
    void DoSetPropInitiaToInspector() override;

private:
    void SetSourceBmp(QImage *AValue);
    void ReleaseSource();
    void DropDrawingBmp();
    float SceneScale() const;
    void NotifyEditor(const QStringList &ANames);
    void RecordPropertyUndo(const QString &AName, const QVariant &AOld, const QVariant &ANew);
    void DrawPlaceholder(TCanvas &Canvas);

    QImage *FSourceBmp = nullptr;
    bool FSourceReleased = true;
    std::unique_ptr<QImage> FDrawingBmp;
    QString FURL;
    TStrokeBrush FBorderStroke;
    bool FHasInited = false;
    TRotationAngle FRotationAngle = TdZero;
    std::unique_ptr<TShapeTypeEnum> FShapeTypeEnum;
    TShapeType FShapeType = SbRectangle;
    std::unique_ptr<TRadiusObject> FRadiusObject;
    QPainterPath FClipMaskPath;
    bool FFlipHorizontal = false;
    bool FFlipVertical = false;
    TImageFitMode FFitMode = fmStretch;
    bool FShowText = true;
};

class TBrimCoverFlow : public TBrimComponent, public IAutoFitCom
{
    Q_OBJECT
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)
    Q_PROPERTY(QString URL READ URL WRITE SetURL)
    Q_PROPERTY(bool ShowHorizontalScrollBar READ ShowHorizontalScrollBar WRITE SetShowHorizontalScrollBar)
    Q_PROPERTY(TRange *HScrollProgress READ HScrollProgress WRITE SetHScrollProgress)

public:
    using TBrimComponent::TBrimComponent;

    const QString &URL() const { return FURL; }
    void SetURL(const QString &AValue);
    void LoadImage();
    const QImage &Picture() const { return FImage; }
    // Where the user's picture stands, in local coordinates.
    QRectF PictureRect() const;

    // IAutoFitCom
    void SetFitValue(const QVariant &AValue) override { SetURL(AValue.toString()); }
    TAutoFitType GetFitType() override { return ftImage; }
    QString GetFitPropName() override { return QStringLiteral("URL"); }

    void DoDoubleClickAfterSelected(float X, float Y) override;
    bool DoExecuteReturnKey() override;

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    // The wireframe is painted by DrawCom, not as the model's skin.
    void DrawComSkin(TCanvas &Canvas) override {}
    void DrawCom(TCanvas &Canvas) override;
    void DoSetPropInitiaToInspector() override;

private:
    void ShowBitmap(const QImage *ABitmap);
    const QImage *BackgroundBitmap(QRectF *ASlot) const;

    QImage FImage;
    QString FURL;
    bool FHasInited = false;
};

enum TGIFState : int { gsNormal, gsNoFile, gsFileSizeOut, gsCountOut };

class TBrimGif : public TBrimComponent, public IImageFit
{
    Q_OBJECT
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
    Q_PROPERTY(QString URL READ URL WRITE SetURL)
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)

public:
    // A GIF must be smaller than this many bytes and have at most 50 frames.
    static constexpr qint64 MaxGifFileSize = 512001;
    static constexpr int MaxGifFrameCount = 50;

    TBrimGif(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer, int AZOrder);
    ~TBrimGif() override;

    static TGIFState ValidateGIF(const QString &AFileName, QSizeF &ImageSize);
    // Shows the alert of a failed validation and answers whether it passed.
    static bool CheckGifFile(const QString &AFileName, QSizeF &Size);
    // The alert text of a failed validation ("" for gsNormal).
    static QString GifStateMessage(TGIFState AState);

    const QString &URL() const { return FURL; }
    void SetURL(const QString &AValue);
    void LoadImage();
    QSizeF SourceBitmapSize() const;
    bool IsLoaded() const { return FIsLoaded; }
    bool IsPlaying() const;
    // The frame shown now (null before loading).
    QImage CurrentFrame() const;

    // IImageFit
    void FitToWidth() override;
    void FitToHeight() override;
    void ActualSize() override;
    bool IsLoadImage() override { return !FURL.isEmpty(); }

    void DoDoubleClickAfterSelected(float X, float Y) override;

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;
    // Loads the file into the player when it is not loaded yet.
    void EnsureLoaded();

protected:
    void InitializeCom() override;
    void Resize() override;
    void DoBeforePaint(TCanvas &Canvas) override;
    void DrawCom(TCanvas &Canvas) override;
    void DoSetIsAutoSize(bool AValue) override;
    void DoSetIsPreview(bool AValue) override;
    void DoSetIsShowInParent(bool AValue) override;
    void DoSetPropInitiaToInspector() override;

private:
    void ApplyAutoSize();
    void ClearPlayer();
    QString ChooseGif();

    QString FURL;
    std::unique_ptr<QMovie> FGifPlayer;
    QSizeF FGifSize;
    bool FIsLoaded = false;
};
