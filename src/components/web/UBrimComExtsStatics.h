#pragma once
// Pictures of common widgets a prototype only shows: QR code, month
// calendar, volume slider, video player, audio player bar, street map, edit
// and formatting toolbars. Each draws a picture of the catalogue, stretched,
// sliced or as a nine-patch; a missing picture gives a drawn stand-in.
#include "components/core/UBrimComBase.h"

#include <QImage>

class TBrimStaticSkinCom : public TBrimComponent
{
    Q_OBJECT

public:
    using TBrimComponent::TBrimComponent;

protected:
    // Without a skin picture in the catalogue the stand-in is drawn instead.
    void DrawCustomSkin(TCanvas &Canvas) override;
    // Components that draw a picture of their own draw the stand-in there.
    virtual bool UsesModelSkin() const { return true; }
};

class TBrimQRCode : public TBrimStaticSkinCom
{
    Q_OBJECT
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)

public:
    using TBrimStaticSkinCom::TBrimStaticSkinCom;

protected:
    void InitializeCom() override;
};

class TBrimCalendar : public TBrimStaticSkinCom
{
    Q_OBJECT
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)

public:
    using TBrimStaticSkinCom::TBrimStaticSkinCom;
    const QImage &Picture() const { return FBgBmp; }

protected:
    void InitializeCom() override;
    bool UsesModelSkin() const override { return false; }
    void DrawCom(TCanvas &Canvas) override;

private:
    QImage FBgBmp;
};

class TBrimVolumeSlider : public TBrimStaticSkinCom
{
    Q_OBJECT
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)

public:
    using TBrimStaticSkinCom::TBrimStaticSkinCom;
    const QImage &Picture() const { return FVolumeBmp; }

protected:
    void InitializeCom() override;
    bool UsesModelSkin() const override { return false; }
    void DrawCom(TCanvas &Canvas) override;

private:
    QImage FVolumeBmp;
};

class TBrimVideoPlayer : public TBrimStaticSkinCom
{
    Q_OBJECT
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)

public:
    using TBrimStaticSkinCom::TBrimStaticSkinCom;
    const QImage &Picture() const { return FBmp; }
    // The white screen area for the current size.
    QRectF ScreenRect() const;

protected:
    void InitializeCom() override;
    bool UsesModelSkin() const override { return false; }
    void DrawCom(TCanvas &Canvas) override;

private:
    QImage FBmp;
    QRectF FScale9;
};

class TBrimMediaControl : public TBrimStaticSkinCom
{
    Q_OBJECT

public:
    using TBrimStaticSkinCom::TBrimStaticSkinCom;

protected:
    void InitializeCom() override;
};

class TBrimMap : public TBrimStaticSkinCom
{
    Q_OBJECT
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)

public:
    using TBrimStaticSkinCom::TBrimStaticSkinCom;

protected:
    void InitializeCom() override;
};

// The edit and formatting toolbars: a picture that only widens, through its
// narrow middle columns.
class TBrimToolbarBase : public TBrimStaticSkinCom
{
    Q_OBJECT
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)

public:
    using TBrimStaticSkinCom::TBrimStaticSkinCom;

protected:
    void InitializeCom() override;
    void DrawComSkin(TCanvas &Canvas) override;
};

class TBrimEditToolbar : public TBrimToolbarBase
{
    Q_OBJECT

public:
    using TBrimToolbarBase::TBrimToolbarBase;
};

class TBrimFormatToolbar : public TBrimToolbarBase
{
    Q_OBJECT

public:
    using TBrimToolbarBase::TBrimToolbarBase;
};
