#pragma once
// The frame drawn around a page in the editor: the outline of a phone or
// tablet, the title bar of a desktop window, or nothing for web pages; the
// page background and the editing grid. It also decides how much room the
// frame takes around a page of a given size, which the page worker sizes
// itself by.
#include "platform/PlatformControl.h"
#include "resources/UBrimTypes.h"

#include <QImage>
#include <QPointer>
#include <QSizeF>
#include <QTimer>

#include <functional>

class TBrimPage;
class TBrimPageDocument;
class TBrimWorkerParams;

// Border widths around the page. Left and Top are the left and top borders;
// Right and Bottom hold the whole added width and height (left + right,
// top + bottom), so Width() and Height() are the right and bottom borders.
struct TBounds
{
    float Left = 0;
    float Top = 0;
    float Right = 0;
    float Bottom = 0;
    float Width() const { return Right - Left; }
    float Height() const { return Bottom - Top; }
    bool operator==(const TBounds &) const = default;
};

class TBrimShellFrame : public TControl
{
    Q_OBJECT

public:
    TBrimShellFrame(TControl *AOwner, TBrimWorkerParams *AParams);

    // Device metrics of the phone and tablet outlines (picture units).
    struct TDeviceMetrics
    {
        float SizeX, SizeY, InterSizeX, InterSizeY, BorderTop, BorderBottom, BorderLeft, BorderRight;
    };
    static TDeviceMetrics MetricsOf(TShellOS AOS, TBrimPlatform APlatform, bool ANotch);

    const TBounds &FramePadding() const { return FFramePadding; }
    QSizeF ShellSize() const { return FShellSize; }
    void SetShellSize(const QSizeF &AValue) { FShellSize = AValue; }
    QSizeF ContentSize() const { return FContentSize; }
    void SetContentSize(const QSizeF &AValue);
    QRectF ContentRect() const { return FContentRect; }

    // Outer size: the content is what is left inside the padding.
    void RefreshSize(const QSizeF &ASize);
    TBrimPage *CurrentPage() const { return FCurrentPage; }
    void SetCurrentPage(TBrimPage *APage);
    bool IsPreview() const { return FIsPreview; }
    void SetIsPreview(bool AValue);
    TBrimScreenOrientation DefaultScreenOrientation() const { return FDefaultScreenOrientation; }
    void SetDefaultScreenOrientation(TBrimScreenOrientation AValue) { FDefaultScreenOrientation = AValue; }
    TBrimScreenOrientation ScreenOrientation() const { return FScreenOrientation; }
    void SetScreenOrientation(TBrimScreenOrientation AValue);
    TBrimPlatform ProjectPlatform() const { return FProjectPlatform; }
    void SetProjectPlatform(TBrimPlatform AValue);
    TShellDrawMode ShellDrawModel() const { return FShellDrawModel; }
    void SetShellDrawModel(TShellDrawMode AValue);
    TShellOS ShellOS() const { return FShellOS; }
    void SetShellOS(TShellOS AValue);

    float PageworkerScale() const { return FPageworkerScale; }
    void SetPageworkerScale(float AValue);
    bool IsShowGrid() const { return FIsShowGrid; }
    void SetIsShowGrid(bool AValue);
    int GridSize() const { return FGridSize; }
    void SetGridSize(int AValue);
    quint32 GridColor() const { return FGridColor; }
    void SetGridColor(quint32 AValue);
    quint32 Color() const { return FColor; }
    void SetColor(quint32 AValue);
    quint32 FillColor() const { return FFillColor; }
    void SetFillColor(quint32 AValue);
    quint32 BorderColor() const { return FBorderColor; }
    void SetBorderColor(quint32 AValue);
    bool UseDefaultTheme() const { return FUseDefaultTheme; }
    void SetUseDefaultTheme(bool AValue);
    bool DragIndicatorVisible() const { return FDragIndicatorVisible; }
    void SetDragIndicatorVisible(bool AValue);

    // Sets orientation, device family and look at once with the content size
    // (turned when the page's orientation is not the project's), reloading the
    // device pictures right away when any of them changed.
    void UpdateShellFace(const QSizeF &AContentSize, TBrimScreenOrientation APageScreenOrientation,
                         TBrimScreenOrientation AProjectScreenOrientation, TShellOS AShellOS,
                         TShellDrawMode ADrawMode);
    // A phone shell of the bezel-less kind (its notch is drawn over the page).
    bool HasNotch() const;
    // The device pictures in use (null when there is none) and where the
    // centre pieces go.
    const QImage &BorderBmp() const { return FBorderBmp; }
    const QImage &TopCenter() const { return FTopCenter; }
    const QImage &BottomCenter() const { return FBottomCenter; }
    QRectF TopCenterRect() const { return FTopCenterRect; }
    QRectF BottomCenterRect() const { return FBottomCenterRect; }
    // The resource name of a device picture ("" for none); APart is "whole",
    // "top_center" or "bottom_center".
    static QString PictureName(TShellOS AOS, TShellDrawMode AMode, TBrimPlatform APlatform, bool ANotch,
                               const QString &APart);
    // Centre-piece rectangle for a picture of APicture size inside a frame of
    // AFrame size with the given borders; empty without a picture.
    static QRectF CenterPieceRect(const QSizeF &APicture, const QSizeF &AFrame, const TBounds &APadding, bool ATop,
                                  bool ALandscape, bool ANotch);
    // The deferred picture reload is waiting.
    bool IsReloadPending() const { return FPropertiesChangeTimer.isActive(); }

    // For pictures of a page: the frame of a page of AContentSize (already in
    // the page's orientation) in the look of AOS and AMode as the preview
    // shows it, laid out and with its device pictures loaded at once, since
    // no timer tick comes while a picture is drawn. The frame takes the
    // shell's size; the page belongs at ContentRect().
    void PrepareSnapshotLook(TBrimPage *APage, TBrimScreenOrientation AProjectOrientation,
                             const QSizeF &AContentSize, TShellOS AOS, TShellDrawMode AMode);
    // What to paint: all of it, what lies behind the page, or what the
    // preview draws over the page (the notch of the bezel-less phone).
    enum class TPaintPart { All, BehindPage, OverPage };
    void PaintPart(TCanvas &Canvas, TPaintPart APart);
    // Something of the frame lies over the page.
    bool HasPartOverPage() const;

    QRectF boundingRect() const override;

    // Fired after the kind, orientation or platform changed the frame's size.
    std::function<void(QObject *Sender)> OnShellChange;

protected:
    void Paint(TCanvas &Canvas) override;

private:
    void LoadPictures();
    void CalcCenterRects();
    void PaintVectorPhone(TCanvas &Canvas, float AScale, TPaintPart APart);
    void ApplyShellProperties();
    void CalcContentSize();
    void LayoutFrame();
    TBrimPageDocument *PageDocument() const;

    TBrimWorkerParams *FWorkerParams;
    TBrimPage *FCurrentPage = nullptr;
    TBounds FFramePadding;
    QSizeF FShellSize;
    QSizeF FContentSize;
    QRectF FContentRect;
    TShellOS FShellOS = SoIOS;
    TShellDrawMode FShellDrawModel = SmWireframe;
    TBrimScreenOrientation FScreenOrientation = MoPortrait;
    TBrimScreenOrientation FDefaultScreenOrientation = MoPortrait;
    TBrimPlatform FProjectPlatform = MtMobile;
    bool FIsPreview = false;
    float FPageworkerScale = 0;
    bool FIsShowGrid = false;
    int FGridSize = 10;
    quint32 FGridColor = 0xFFFFFFFF;
    quint32 FColor = 0xFFFFFFFF;
    quint32 FFillColor = 0xFF666666;
    quint32 FBorderColor = 0xFF707070;
    bool FUseDefaultTheme = true;
    bool FDragIndicatorVisible = true;
    bool FChangePending = false;
    QImage FBorderBmp;
    QImage FTopCenter;
    QImage FBottomCenter;
    QRectF FTopCenterRect;
    QRectF FBottomCenterRect;
    bool FPicturesLoaded = false;
    bool FInFront = false;
    bool FOSChanged = false;
    bool FDrawModelChanged = false;
    bool FPlatformChanged = false;
    bool FScreenOrientationChanged = false;
    QTimer FPropertiesChangeTimer;
};
