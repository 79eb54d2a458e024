#pragma once
// Off-screen pictures of what the page editor shows: a whole page (with or
// without the device shell, the border line, markups and components outside
// the page), one component, or several. The live page worker is painted as
// it stands, after its editing decorations are switched off; every switch is
// put back before a routine returns, also when drawing fails.
//
// Pictures are limited to 6000 pixels per side by lowering the scale. A page
// picture that would be empty is an error, never a null picture.
#include "resources/UBrimTypes.h"

#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>

#include <memory>

class TBrimComponent;
class TBrimGroup;
class TBrimPageWorker;

// Which consumer asked for a picture; the drawing does not depend on it.
enum TBrimImageUseType : int { UsOther, UsHtml, UsPng, UsPreview };

// The longest side a picture may have, in pixels.
inline constexpr int BrimMaxPictureSide = 6000;

class TExportOptions
{
public:
    TExportOptions() = default;
    // The page picture of image files (brimtool render): the whole page with
    // its shell, on the page's background, without editing aids.
    static TExportOptions PagePicture(float AScale)
    {
        TExportOptions options;
        options.Scale = AScale;
        options.SetIsTransparentBackground(false);
        options.IsIncludeDeviceShell = true;
        options.IsIncludeBorderLine = false;
        options.IsExportValidRect = false;
        return options;
    }

    // Setting BtJPG also makes the background opaque.
    TBitmapType BitmapType() const { return FBitmapType; }
    void SetBitmapType(TBitmapType AValue);
    // Always false while the type is BtJPG.
    bool IsTransparentBackground() const { return FBitmapType != BtJPG && FIsTransparentBackground; }
    void SetIsTransparentBackground(bool AValue);
    TBrimImageUseType UseType() const { return FUseType; }
    void SetUseType(TBrimImageUseType AValue) { FUseType = AValue; }

    // Pixels per page unit.
    float Scale = 1.0f;
    // Wanted picture width in pixels for mobile and pad pages; 0: Scale decides.
    float Width = 0;
    bool IsIncludeDeviceShell = false;
    bool IsIncludeBorderLine = true;
    bool IsIncludeOverBoundsComs = false;
    bool IsIncludeOverBoundsCommentComs = false;
    bool IsIncludeCommentComs = true;
    // Drawn over the picture of the export path when not blank.
    QString Watermark;
    // Extra space around the content (blank and custom pages, the used
    // area of web pages).
    QMarginsF Margin;
    // Crop to the used area where the platform allows it.
    bool IsExportValidRect = true;
    TShellOS ShellOS = SoAndroid;
    TShellDrawMode ShellDrawMode = SmWireframe;
    // Only the picture's top rows (0: all of them), for a glance at the page;
    // components wholly below them are not drawn. Page pictures only.
    int MaxHeight = 0;
    // The picture exactly this many pixels wide (0: Scale decides): the scale
    // fits the whole picture, widened by components beyond the page's sides,
    // into it. Page pictures only, not with a fixed Width.
    int FitWidth = 0;

private:
    TBitmapType FBitmapType = BtPNG;
    bool FIsTransparentBackground = true;
    TBrimImageUseType FUseType = UsOther;
};

// The picture of one markup component and where it sits in its parent.
class TBrimComSnapBmpData
{
public:
    TBrimComSnapBmpData(const QImage &ABitmap, const QPointF &APoint) : Bitmap(ABitmap), Point(APoint) {}
    QImage Bitmap;
    QPointF Point;
};

// Class routines only; every picture returned belongs to the caller.
class TExportBitmapUtil
{
public:
    TExportBitmapUtil() = delete;

    // One component at a scale, in its own coordinates with everything it
    // draws outside its rectangle; null on any error.
    static QImage SnapBitmap(TBrimComponent *AControl, float AScale = 1.0f);
    // Several components of one parent on one picture; null when their
    // bounds are empty. With AIgnoreInVisibleComs hidden components and the
    // popup-like ones are left out.
    static QImage SnapBitmap(const QList<TBrimComponent *> &AControls, bool AIgnoreInVisibleComs,
                             float AScale = 1.0f);
    // Only for markup components; none for any other.
    static std::unique_ptr<TBrimComSnapBmpData> SnapComBmpData(TBrimComponent *ACom, float AScale);
    // The page picture of image files. OImgScale receives the scale used
    // after the size limits. Raises when the page cannot be drawn.
    static QImage SnapBitmapWithImg(TBrimPageWorker *APageWorker, const TExportOptions &AOptions);
    static QImage SnapBitmapWithImg(TBrimPageWorker *APageWorker, const TExportOptions &AOptions, float &OImgScale);
    // The shell of the page alone, for a viewer that lays the page into it:
    // what lies behind the page, what the preview draws over it (null when
    // nothing) and the page's rectangle in them, in page units. The shell
    // takes the look of ShellOS and ShellDrawMode as SnapBitmapWithImg does,
    // at Scale; null pictures for pages without a shell.
    struct TShellPictures
    {
        QImage Behind;
        QImage Over;
        QRectF Screen;
    };
    static TShellPictures SnapShellPictures(TBrimPageWorker *APageWorker, const TExportOptions &AOptions);
    // The whole worker as on screen, fitted into a transparent picture of
    // exactly that size.
    static QImage SnapPageworkerBitmap(TBrimPageWorker *APageWorker, const QSize &ABitmapSize);
    // Remark, link and interaction flags of every component of the group:
    // off, or back to the option that shows them.
    static void ChangeAdditionalVisible(TBrimGroup *AGroup, bool AVisible);
};

// The page picture of the export path: the worker or its page area painted
// as one control. AOffset receives where the picture's top-left corner lies
// in page coordinates. Errors are logged and raised again.
QImage SnapBitmapWithExport(TBrimPageWorker *APageWorker, const TExportOptions &AOptions, QPointF &AOffset);
QImage SnapExportBitmap(TBrimPageWorker *APageWorker, const TExportOptions &AOptions);

// Lets the page worker's own picture commands use the routines above.
void RegisterPageSnapshots();
