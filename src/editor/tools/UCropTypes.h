#pragma once
// The kinds the image crop and slice tools work with, and what they need of
// the picture component they work on.
#include <QImage>
#include <QString>

class TBrimComponent;

// What the crop layer does: crop a part out, or slice the picture.
enum TCropType { ctCrop, ctBreak };

// Where a slice cuts: both ways (four pieces), at the point's y (a top and a
// bottom piece), at the point's x (a left and a right piece); the slice
// toolbar's cancel. The values are stored as the option ClipImageBreakMode.
enum TBreakMode { BmVH = 0, BmV = 1, BmH = 2, BmCancel = 3 };

// The crop toolbar's buttons.
enum TCropMode { cmCrop = 0, cmClone = 1, cmCopy = 2, cmCancel = 3 };

// A picture component the tools can cut: its picture, its mirroring and a
// way to take a new picture. The image component implements it.
class IImageCropCom
{
public:
    virtual ~IImageCropCom() = default;
    // The whole picture as stored (not mirrored); none when there is none.
    virtual const QImage *CropSourceBitmap() const = 0;
    virtual bool CropFlipHorizontal() const = 0;
    virtual bool CropFlipVertical() const = 0;
    // Takes the bitmap as its picture, saved as a new file with the
    // extension (".png"); raises when the file cannot be written.
    virtual void CropSetBitmap(const QImage &ABitmap, const QString &AExtension) = 0;
    // Gives another component of its type its fit mode, mirroring, shape,
    // turn, corner radius, text and opacity.
    virtual void CropCopyLookTo(TBrimComponent *ATarget) = 0;
};
