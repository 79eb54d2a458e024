/*
 * Keeps the settings of a device frame in a component and leaves small subclasses to supply what
 * differs between devices. For the bitmap shells, LoadShellAsset supplies a picture and its screen
 * rectangle, TShellPicture keeps them for both directions, and the concrete class gives the cache
 * key of the turned picture. For the hosted kind, the concrete class names the shell type.
 * Direction is stored twice, in a picker object for the property panel and in FPrveDirection,
 * which the component's Direction() reads, so code that changes one must keep the other in step.
 */
#pragma once
// The phone and tablet shell components: four draw a picture of the device
// (the older kind), four draw it as vectors through a hosted shell box. Each
// frames a screen area that other components snap to.
#include "components/core/UBrimComBase.h"
#include "components/core/UBrimComText.h"
#include "components/web/UShellBox.h"

#include <QImage>

#include <memory>

// The screen direction picker of the property panel (portrait and landscape
// icons, in the order of the direction values).
class TScreenDirection : public TBrimIconEnum
{
    Q_OBJECT
    Q_PROPERTY(TScreenDirection::TValue Direction READ DirectionValue WRITE SetDirectionValue)

public:
    // Q_ENUM can only register an enum declared in this class, so the global direction values are
    // repeated with equal numbers. The casts below depend on that equality, and a direction added
    // to the global enum must be added here before the property system can name it.
    enum TValue : int { SmHori = ::SmHori, SmVert = ::SmVert };
    Q_ENUM(TValue)

    explicit TScreenDirection(QObject *AOwner = nullptr);
    TDirection Direction() const { return FDirection; }
    // Only stores the value. It emits no signal and does not reach the component, whose
    // FPrveDirection stays as it was.
    void SetDirection(TDirection AValue) { FDirection = AValue; }
    TValue DirectionValue() const { return static_cast<TValue>(FDirection); }
    void SetDirectionValue(TValue AValue) { FDirection = static_cast<TDirection>(AValue); }

private:
    TDirection FDirection = ::SmVert;
};

// What the screen shows below the status bar.
class TPhoneStatus : public TBrimIconEnum
{
    Q_OBJECT
    Q_PROPERTY(TPhoneStatus::TValue PhoneType READ PhoneTypeValue WRITE SetPhoneTypeValue)

public:
    // Repeats the global phone types with equal numbers for the same reason as in
    // TScreenDirection; the casts in PhoneTypeValue and SetPhoneTypeValue change the type and not
    // the number.
    enum TValue : int {
        PtAllWhite = ::PtAllWhite,
        PtTopOnly = ::PtTopOnly,
        PtTopAndBottom = ::PtTopAndBottom,
        PtAllBlack = ::PtAllBlack
    };
    Q_ENUM(TValue)

    explicit TPhoneStatus(QObject *AOwner = nullptr);
    TPhoneType PhoneType() const { return FPhoneType; }
    void SetPhoneType(TPhoneType AValue) { FPhoneType = AValue; }
    TValue PhoneTypeValue() const { return static_cast<TValue>(FPhoneType); }
    void SetPhoneTypeValue(TValue AValue) { FPhoneType = static_cast<TPhoneType>(AValue); }

private:
    // Matches the start value of FPhoneType in TBrimPhoneBase, so picker and component agree
    // before either is set.
    TPhoneType FPhoneType = ::PtAllWhite;
};

// Direction and phone-type names as page XML stores them; an unknown name
// gives the first value.
QString ShellDirectionToStr(TDirection AValue);
TDirection StrToShellDirection(const QString &AName);
QString PhoneTypeToStr(TPhoneType AValue);
TPhoneType StrToPhoneType(const QString &AName);

// The device picture of a bitmap shell in both directions and where the
// screen lies in each.
class TShellPicture
{
public:
    // AClassName names the shell in log lines.
    void SetPortrait(const QImage &APicture, const QRectF &AScreen);
    // The portrait picture turned a quarter turn counter-clockwise, made
    // once per key and shared through the resource cache.
    QImage Landscape(const QString &AKey) const;
    // Returns a reference to the member, so a caller that outlives this object must take a copy;
    // QImage shares its pixels, which makes that cheap.
    const QImage &Portrait() const { return FPortrait; }
    const QRectF &ScaleVertRect() const { return FScaleVertRect; }
    const QRectF &ScaleHoriRect() const { return FScaleHoriRect; }
    // The screen scaled from the picture of the direction onto a component
    // of size ASize; false (rect untouched) without a usable picture.
    bool ScreenRect(const QImage &APicture, TDirection ADirection, const QSizeF &ASize, QRectF &ARect) const;

private:
    QImage FPortrait;
    QRectF FScaleVertRect;
    // Fits only the turned picture. A rectangle (x, y, w, h) in a portrait picture W wide lands at
    // (y, W - x - w, h, w) after the counter-clockwise quarter turn: with W = 200, (10, 30, 180,
    // 340) becomes (30, 10, 340, 180).
    QRectF FScaleHoriRect;
};

// The catalogue asset AIndex of a component's model; a missing entry, a
// missing asset or a picture that does not load is logged and gives false.
bool LoadShellAsset(TBrimComponent *ACom, int AIndex, int ANeeded, QImage &APicture, QRectF &ARect,
                    QRect *ASlices = nullptr);

// Abstract because of LandscapeKey. It has only TBrimComponent in common with TBrimPadBase, so the
// direction handling is declared in each, and a change to one usually has to be repeated in the
// other.
class TBrimPhoneBase : public TBrimComponent
{
    Q_OBJECT
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
    Q_PROPERTY(TScreenDirection *ScreenDirection READ GetScreenDirection WRITE SetScreenDirection)
    Q_PROPERTY(TPhoneStatus *PhoneStatus READ GetPhoneStatus WRITE SetPhoneStatus)
    Q_PROPERTY(bool IsFullScreen READ IsFullScreen WRITE SetIsFullScreen)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)

public:
    TBrimPhoneBase(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                   int AZOrder);
    ~TBrimPhoneBase() override;

    TScreenDirection *GetScreenDirection();
    void SetScreenDirection(TScreenDirection *AValue);
    // Reads the component's own copy, not the picker. Calling SetDirection on the picker object
    // alone leaves this result unchanged.
    TDirection Direction() const { return FPrveDirection; }
    void SetDirection(TDirection AValue);
    TPhoneStatus *GetPhoneStatus();
    void SetPhoneStatus(TPhoneStatus *AValue);
    TPhoneType PhoneType() const { return FPhoneType; }
    void SetPhoneType(TPhoneType AValue);
    bool IsFullScreen() const { return FFullScreen; }
    void SetIsFullScreen(bool AValue);
    // Reads FOpacity, which despite its name is an on/off flag and not an alpha level.
    bool Transparent() const { return FOpacity; }
    void SetTransparent(bool AValue);

    const QImage &DrawBitmap() const { return FDrawBitmap; }
    const TShellPicture &Picture() const { return FPicture; }
    int StateBarHeight() const { return FStateBarHeight; }
    int TopBarHeight() const { return FTopBarHeight; }

    void GetContentRect(QRectF &ARect) const override;
    // The bitmap pads override only GetContentRect, so their snapping rectangle is the inherited
    // one.
    void GetSnapAlignInnerRect(QRectF &ARect) const override;
    void PropertyToXML(pugi::xml_node AComNode) override;
    // Has to read what PropertyToXML writes; a property added to only one of the two is lost when
    // a page is saved and loaded again.
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void InitFromModel() override;
    void DrawCom(TCanvas &Canvas) override;
    void DoSetIsAutoSize(bool AValue) override;
    // The bitmap iPhone writes the time into its status bar.
    virtual bool ShowsClock() const { return false; }
    // Must differ for each device, because TShellPicture::Landscape shares one turned picture per
    // key and two shells with the same key would get the same one. Being pure virtual, it must not
    // be called from the constructor or destructor of this class.
    virtual QString LandscapeKey() const = 0;

private:
    void ApplyDirectionPicture();

    int FDefaultWidth = 0;
    int FDefaultHeight = 0;
    // The three bar heights are plain members with start values, not constants. The bottom one has
    // no public getter, unlike the other two.
    int FStateBarHeight = 20;
    int FTopBarHeight = 40;
    int FBottomBarHeight = 40;
    // Owned here, so a pointer to this picker ends with the component and a caller must not delete
    // it.
    std::unique_ptr<TScreenDirection> FDirection;
    TDirection FPrveDirection = SmVert;
    std::unique_ptr<TPhoneStatus> FPhoneStatus;
    bool FFullScreen = false;
    bool FOpacity = false;
    TShellPicture FPicture;
    // Null until a picture is assigned, so check isNull before dividing by its width or height.
    QImage FDrawBitmap;
    QImage FDrawStatusBarBmp;
    QImage FToolBarBmp;
    QRect FToolBarSlices;
    TPhoneType FPhoneType = PtAllWhite;
};

class TBrimIPhone : public TBrimPhoneBase
{
    Q_OBJECT
public:
    using TBrimPhoneBase::TBrimPhoneBase;

protected:
    bool ShowsClock() const override { return true; }
    QString LandscapeKey() const override { return QStringLiteral("iphone_h"); }
};

// Leaves ShowsClock at false, so the time is not asked for on this phone.
class TBrimAndroidPhone : public TBrimPhoneBase
{
    Q_OBJECT
public:
    using TBrimPhoneBase::TBrimPhoneBase;

protected:
    QString LandscapeKey() const override { return QStringLiteral("phone_h"); }
};

class TBrimPadBase : public TBrimComponent
{
    Q_OBJECT
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
    Q_PROPERTY(TScreenDirection *ScreenDirection READ GetScreenDirection WRITE SetScreenDirection)

public:
    TBrimPadBase(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                 int AZOrder);
    ~TBrimPadBase() override;

    TScreenDirection *GetScreenDirection();
    void SetScreenDirection(TScreenDirection *AValue);
    TDirection Direction() const { return FPrveDirection; }
    void SetDirection(TDirection AValue);
    const QImage &DrawBitmap() const { return FDrawBitmap; }
    const TShellPicture &Picture() const { return FPicture; }

    void GetContentRect(QRectF &ARect) const override;
    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void InitFromModel() override;
    void DrawCom(TCanvas &Canvas) override;
    void DoSetIsAutoSize(bool AValue) override;
    virtual QString LandscapeKey() const = 0;

private:
    void ApplyDirectionPicture();

    std::unique_ptr<TScreenDirection> FDirection;
    TDirection FPrveDirection = SmVert;
    int FDefaultWidth = 0;
    int FDefaultHeight = 0;
    QString FResPadBmpKey;
    TShellPicture FPicture;
    QImage FDrawBitmap;
};

class TBrimIPad : public TBrimPadBase
{
    Q_OBJECT
public:
    using TBrimPadBase::TBrimPadBase;

protected:
    QString LandscapeKey() const override { return QStringLiteral("ipad_h"); }
};

class TBrimAndroidPad : public TBrimPadBase
{
    Q_OBJECT
public:
    using TBrimPadBase::TBrimPadBase;

protected:
    // The suffix is part of the key. The four bitmap shells use four different keys, which keeps
    // their turned pictures apart in the cache.
    QString LandscapeKey() const override { return QStringLiteral("TabletPC_h.png"); }
};

// A phone or tablet frame drawn by a hosted shell box.
class TBrimMobileShellBase : public TBrimComponent
{
    Q_OBJECT
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
    Q_PROPERTY(TScreenDirection *ScreenDirection READ GetScreenDirection WRITE SetScreenDirection)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)

public:
    TBrimMobileShellBase(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                         int AZOrder);
    ~TBrimMobileShellBase() override;

    // Can return null, since FShellBox starts as nullptr and is not set by its declaration; check
    // it before use on a component that may not be initialised yet.
    TShellBox *ShellBox() const { return FShellBox; }
    TScreenDirection *GetScreenDirection();
    void SetScreenDirection(TScreenDirection *AValue);
    TDirection Direction() const { return FPrveDirection; }
    void SetDirection(TDirection AValue);

    void SetColor(TAlphaColor AValue) override;
    // Also the WRITE side of the BorderColor property, so a change in the property panel and a
    // call from code take the same path.
    void SetBorderColor(TAlphaColor AValue) override;
    void GetContentRect(QRectF &ARect) const override;
    void GetSnapAlignInnerRect(QRectF &ARect) const override;
    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void DoSetIsAutoSize(bool AValue) override;
    void DoSetIsShow(bool AValue) override;
    // The hosted box is an object of its own, so this class hooks both visibility changes, its own
    // and its parent's. The bitmap shells, which paint themselves, override neither.
    void DoSetIsShowInParent(bool AValue) override;
    // Pure virtual, so the kind is known only once the concrete object is built; calling it from
    // this class's constructor would be undefined behaviour.
    virtual TShellType ShellKind() const = 0;
    void ApplyAutoSize();

    // A raw pointer, unlike the picker below, so destroying this member does not free the box.
    TShellBox *FShellBox = nullptr;

private:
    std::unique_ptr<TScreenDirection> FScreenDirection;
    TDirection FPrveDirection = SmVert;
};

// Adds the two phone flags to the shared frame and stays abstract, as ShellKind is still open.
class TBrimVectorPhoneBase : public TBrimMobileShellBase
{
    Q_OBJECT
    Q_PROPERTY(bool IsFullScreen READ IsFullScreen WRITE SetIsFullScreen)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)

public:
    using TBrimMobileShellBase::TBrimMobileShellBase;

    bool IsFullScreen() const { return FFullScreen; }
    void SetIsFullScreen(bool AValue);
    bool Transparent() const { return FOpacity; }
    void SetTransparent(bool AValue);

    void PropertyToXML(pugi::xml_node AComNode) override;
    // Replaces the TBrimMobileShellBase version, which runs only if called explicitly; direction
    // and colours depend on that call, and the same holds for PropertyToXML.
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;

private:
    bool FFullScreen = false;
    bool FOpacity = false;
};

// Adds no state. It separates pads from phones by type, so the full screen and transparent
// properties do not appear on a pad.
class TBrimVectorPadBase : public TBrimMobileShellBase
{
    Q_OBJECT
public:
    using TBrimMobileShellBase::TBrimMobileShellBase;
};

class TBrimVectorIPhone : public TBrimVectorPhoneBase
{
    Q_OBJECT
public:
    using TBrimVectorPhoneBase::TBrimVectorPhoneBase;

protected:
    TShellType ShellKind() const override { return stIOS; }
};

class TBrimVectorAndroid : public TBrimVectorPhoneBase
{
    Q_OBJECT
public:
    using TBrimVectorPhoneBase::TBrimVectorPhoneBase;

protected:
    TShellType ShellKind() const override { return stAndroid; }
};

class TBrimVectorIPad : public TBrimVectorPadBase
{
    Q_OBJECT
public:
    using TBrimVectorPadBase::TBrimVectorPadBase;

protected:
    TShellType ShellKind() const override { return stIPad; }
};

class TBrimVectorTablet : public TBrimVectorPadBase
{
    Q_OBJECT
public:
    using TBrimVectorPadBase::TBrimVectorPadBase;

protected:
    TShellType ShellKind() const override { return stTablet; }
};
