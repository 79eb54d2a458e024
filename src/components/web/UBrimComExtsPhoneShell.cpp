/*
 * Draws phone and tablet frames that other components can sit in, as two families sharing one set
 * of direction helpers. The bitmap family takes pictures and screen rectangles from the model
 * through LoadShellAsset, keeps them in TShellPicture, and paints device, screen and bars in
 * DrawCom, with a plain outline when a picture is missing. The vector family creates a TShellBox
 * child and forwards colours, direction, visibility and status bar state to it. In both,
 * FPrveDirection is the real direction, and the picker objects are brought into line with it.
 * InitFromModel has to run before the measured sizes it stores are used as defaults.
 */
#include "components/web/UBrimComExtsPhoneShell.h"

#include "components/core/UBrimComModels.h"
#include "libs/vxlib/UGraphicsUtils.h"
#include "resources/UAppRes.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSystemUtils.h"

#include <QSet>

#include <cmath>

namespace {

constexpr TAlphaColor ShellFallbackBody = 0xFFF8F9F9;
constexpr TAlphaColor ShellFallbackLine = 0xFF999999;

// Logs a catalogue problem once per type and asset, not on every new shell.
void LogShellAssetOnce(const QString &ATypeID, int AIndex, const QString &AText)
{
    // The set lasts as long as the program, and the text is not part of the key. For a type "A"
    // and index 1 the key is "A#1", so once one problem is logged for that pair, a different
    // problem with the same pair stays silent.
    static QSet<QString> logged;
    const QString key = ATypeID + QLatin1Char('#') + QString::number(AIndex);
    if (logged.contains(key))
        return;
    logged.insert(key);
    TLogger::GetInstance()->Warn(ATypeID + QStringLiteral(": ") + AText);
}

// The device drawn when its picture is missing: a body under the screen
// (AOutline false) and its outline over it (AOutline true).
void DrawShellFallback(TCanvas &ACanvas, const QRectF &ALocal, float AOpacity, bool AOutline)
{
    // The box below loses a whole pixel in width and height, so this limit keeps it at least 1 by
    // 1.
    if (ALocal.width() < 2 || ALocal.height() < 2)
        return;
    // The corner radius is a tenth of the shorter side: a 200 by 400 shell gets corners of 20, and
    // turning it keeps them the same.
    const float r = static_cast<float>(std::min(ALocal.width(), ALocal.height()) / 10);
    // Half a pixel in from the edge, so a thin outline is not centred on the component's border,
    // where its outer half would fall outside.
    const QRectF box = ALocal.adjusted(0.5, 0.5, -0.5, -0.5);
    if (AOutline)
        ACanvas.DrawRect(box, r, r, AllCorners, AOpacity, TStrokeBrush(TBrushKind::Solid, ShellFallbackLine));
    else
        ACanvas.FillRect(box, r, r, AllCorners, AOpacity, TBrush(TBrushKind::Solid, ShellFallbackBody));
}

// Gives null when the component has no model or one of another class, so callers have to test the
// result.
TBrimComModel *ShellModel(TBrimComponent *ACom)
{
    return dynamic_cast<TBrimComModel *>(ACom->Model());
}

// Reads a whole number from the model's data. A missing model, a missing member, a value that is
// not a number and a non-finite number give ADefault; a fraction is rounded.
int ModelInt(TBrimComponent *ACom, const char *AName, int ADefault)
{
    TBrimComModel *model = ShellModel(ACom);
    const nlohmann::ordered_json *v = model ? model->Member(AName) : nullptr;
    if (!v || !v->is_number())
        return ADefault;
    const double d = v->get<double>();
    return std::isfinite(d) ? static_cast<int>(RoundHalfEven(d)) : ADefault;
}

} // namespace

// ---------------------------------------------------------------- pickers and names

TScreenDirection::TScreenDirection(QObject *AOwner)
    : TBrimIconEnum({QStringLiteral("iphone_v.png"), QStringLiteral("iphone_h.png")}, AOwner)
{
}

TPhoneStatus::TPhoneStatus(QObject *AOwner)
    : TBrimIconEnum({QStringLiteral("iphone_allwrite.png"), QStringLiteral("iphone_toponly.png"),
                     QStringLiteral("iphone_topbackbottom.png"), QStringLiteral("iphone_allback.png")},
                    AOwner)
{
}

QString ShellDirectionToStr(TDirection AValue)
{
    return AValue == SmVert ? QStringLiteral("SmVert") : QStringLiteral("SmHori");
}

// Case does not matter, and whatever is not "SmVert", an empty name included, becomes SmHori. The
// result is therefore a valid direction for any text read from XML.
TDirection StrToShellDirection(const QString &AName)
{
    return AName.compare(QLatin1String("SmVert"), Qt::CaseInsensitive) == 0 ? SmVert : SmHori;
}

// These names are written to saved pages and read back by StrToPhoneType, so renaming one makes
// older pages load as PtAllWhite.
QString PhoneTypeToStr(TPhoneType AValue)
{
    switch (AValue) {
    case PtTopOnly:
        return QStringLiteral("PtTopOnly");
    case PtTopAndBottom:
        return QStringLiteral("PtTopAndBottom");
    case PtAllBlack:
        return QStringLiteral("PtAllBlack");
    default:
        return QStringLiteral("PtAllWhite");
    }
}

// Compares with the output of PhoneTypeToStr, so both directions share one set of names. A new
// type needs a case there and an entry in this list; unknown names fall back to PtAllWhite.
TPhoneType StrToPhoneType(const QString &AName)
{
    for (TPhoneType t : {PtAllWhite, PtTopOnly, PtTopAndBottom, PtAllBlack})
        if (AName.compare(PhoneTypeToStr(t), Qt::CaseInsensitive) == 0)
            return t;
    return PtAllWhite;
}

// ---------------------------------------------------------------- pictures

void TShellPicture::SetPortrait(const QImage &APicture, const QRectF &AScreen)
{
    // Both rectangles are in picture pixels. For a 400 by 800 picture whose screen is at (20, 100)
    // and measures 360 by 600, the right edge is 380, so the turned screen is at (100, 400 - 380 =
    // 20) and measures 600 by 360 inside an 800 by 400 picture.
    FPortrait = APicture;
    FScaleVertRect = AScreen;
    // The screen turned with the picture: the top margin becomes the left one.
    FScaleHoriRect = QRectF(AScreen.top(), APicture.width() - AScreen.right(), AScreen.height(), AScreen.width());
}

// Returns the turned picture, rotating it on first use and then taking it from the resource
// manager. The cache is looked up before FPortrait is, so AKey has to be unique to the picture:
// shells using the same key get the same image.
QImage TShellPicture::Landscape(const QString &AKey) const
{
    TResourceManager &res = GetResourceManager();
    if (const QImage *cached = res.GetBmpData(AKey); cached && !cached->isNull())
        return *cached;
    // With nothing cached and no portrait the result is a null image, which the shells treat as a
    // missing picture.
    if (FPortrait.isNull())
        return QImage();
    QImage turned = FPortrait;
    RotateBitmap(turned, 270);
    // The resource manager takes ownership of its own QImage object; the caller gets a value and
    // has nothing to free.
    res.AddBitmap(AKey, std::make_unique<QImage>(turned));
    return turned;
}

// Scales the screen from picture pixels to a component of ASize. APicture has to be the one for
// ADirection, since its width and height are the divisors. A 400 by 800 picture shown at 200 by
// 400 moves a screen left of 20 to 10 and narrows a width of 360 to 180. On false ARect is left
// untouched, so the caller must fill it in another way.
bool TShellPicture::ScreenRect(const QImage &APicture, TDirection ADirection, const QSizeF &ASize,
                               QRectF &ARect) const
{
    const qreal bw = APicture.width();
    const qreal bh = APicture.height();
    if (APicture.isNull() || bw <= 0 || bh <= 0)
        return false;
    const QRectF &s = ADirection == SmVert ? FScaleVertRect : FScaleHoriRect;
    const qreal W = ASize.width();
    const qreal H = ASize.height();
    ARect = QRectF(static_cast<qreal>(RoundHalfEven(W * s.left() / bw)),
                   static_cast<qreal>(RoundHalfEven(H * s.top() / bh)),
                   static_cast<qreal>(RoundHalfEven(s.width() * W / bw)),
                   static_cast<qreal>(RoundHalfEven(s.height() * H / bh)));
    return true;
}

// Fetches one catalogue picture with its rectangle, and the same rectangle cut to whole numbers if
// ASlices is given. ANeeded only feeds the log text. On failure APicture is null, which is what
// the drawing code tests, so callers may ignore the result. With too few entries ARect and
// *ASlices keep the values they came in with; when just the bitmap fails they are already filled.
bool LoadShellAsset(TBrimComponent *ACom, int AIndex, int ANeeded, QImage &APicture, QRectF &ARect, QRect *ASlices)
{
    APicture = QImage();
    TBrimComModel *model = ShellModel(ACom);
    const QList<TBrimModelAssetData *> assets = model ? model->ImageAssetData() : QList<TBrimModelAssetData *>();
    if (AIndex >= assets.size()) {
        LogShellAssetOnce(ACom->TypeID(), AIndex,
                          QStringLiteral("the catalogue entry has %1 picture(s), %2 are needed; drawing a plain "
                                         "outline instead")
                              .arg(assets.size())
                              .arg(ANeeded));
        return false;
    }
    TBrimModelAssetData *asset = assets.at(AIndex);
    ARect = asset->Scale9();
    if (ASlices) {
        const QRectF &r = asset->Scale9();
        *ASlices = QRect(static_cast<int>(r.left()), static_cast<int>(r.top()), static_cast<int>(r.width()),
                         static_cast<int>(r.height()));
    }
    const QImage *bmp = asset->GetResourceBitmap();
    if (!bmp || bmp->isNull()) {
        LogShellAssetOnce(ACom->TypeID(), AIndex,
                          QStringLiteral("the picture \"%1\" could not be loaded; drawing a plain outline instead")
                              .arg(asset->ID()));
        return false;
    }
    APicture = *bmp;
    return true;
}

// ---------------------------------------------------------------- bitmap phone

TBrimPhoneBase::TBrimPhoneBase(IBrimComGroup *AParentGroup, const QString &AComTypeID,
                               IPageWorkerLayer *APageLayer, int AZOrder)
    : TBrimComponent(AParentGroup, AComTypeID, APageLayer, AZOrder),
      FDirection(std::make_unique<TScreenDirection>()), FPhoneStatus(std::make_unique<TPhoneStatus>())
{
}

TBrimPhoneBase::~TBrimPhoneBase() = default;

void TBrimPhoneBase::InitFromModel()
{
    TBrimComponent::InitFromModel();
    // The base call comes first because the measured size is read right after it. These two values
    // describe the upright device; landscape code swaps them.
    FDefaultWidth = MeasuredSize().width();
    FDefaultHeight = MeasuredSize().height();
    // Bar heights are in unscaled device pixels; DrawCom multiplies them by the current scale. The
    // defaults of 20 and 40 apply when the model gives no usable number.
    FStateBarHeight = ModelInt(this, "stateBarHeight", 20);
    FTopBarHeight = ModelInt(this, "topBarHeight", 40);
    // The catalogue names one bar height for both bars.
    FBottomBarHeight = FTopBarHeight;
}

void TBrimPhoneBase::InitializeCom()
{
    FPrveDirection = SmVert;
    FPhoneType = PtAllWhite;
    TBrimComponent::InitializeCom();
    QImage device;
    QRectF screen;
    QRectF unused;
    // Entry 0 is the device with its screen rectangle, 1 the status bar and 2 the tool bar line
    // with its slices. The results are ignored on purpose: a picture that fails stays null and
    // DrawCom has a substitute for it.
    LoadShellAsset(this, 0, 3, device, screen);
    LoadShellAsset(this, 1, 3, FDrawStatusBarBmp, unused);
    LoadShellAsset(this, 2, 3, FToolBarBmp, unused, &FToolBarSlices);
    FPicture.SetPortrait(device, screen);
    SetColor(0xFFFFFFFF);
    SetIsSnapAlignInnerRect(true);
    FDirection->SetDirection(FPrveDirection);
    FPhoneStatus->SetPhoneType(FPhoneType);
    // Has to follow SetPortrait, and comes before the sizing below, which reads FDrawBitmap. The
    // picture's own size wins, and the measured size is used only without a picture.
    ApplyDirectionPicture();
    if (!FDrawBitmap.isNull())
        SetSize(FDrawBitmap.width(), FDrawBitmap.height());
    else if (FDefaultWidth > 0 && FDefaultHeight > 0)
        SetSize(FDefaultWidth, FDefaultHeight);
}

TScreenDirection *TBrimPhoneBase::GetScreenDirection()
{
    // The picker is refreshed before it is handed out, so it shows the current direction even if
    // FPrveDirection was changed directly. The component keeps ownership of it.
    FDirection->SetDirection(FPrveDirection);
    return FDirection.get();
}

void TBrimPhoneBase::SetScreenDirection(TScreenDirection *AValue)
{
    // Only the direction is taken from the given picker; the pointer is not kept, and null changes
    // nothing.
    if (AValue)
        SetDirection(AValue->Direction());
}

void TBrimPhoneBase::SetDirection(TDirection AValue)
{
    if (AValue != FPrveDirection) {
        // Has to be worked out before FPrveDirection changes, as it compares with the default size
        // for the old direction. A 200 by 400 default shell at that size turns into 400 by 200,
        // while one resized to 300 by 400 keeps its size and the turned picture is stretched into
        // it.
        const bool atCatalogueSize = FPrveDirection == SmVert
                                         ? Width() == FDefaultWidth && Height() == FDefaultHeight
                                         : Width() == FDefaultHeight && Height() == FDefaultWidth;
        FPrveDirection = AValue;
        if (atCatalogueSize)
            SetSize(Height(), Width());
    }
    FDirection->SetDirection(FPrveDirection);
    ApplyDirectionPicture();
    Repaint();
}

void TBrimPhoneBase::ApplyDirectionPicture()
{
    // Must be called after each change of direction or of FPicture. GetContentRect pairs
    // FDrawBitmap with the rectangle for FPrveDirection, and an upright picture with the landscape
    // rectangle would put the screen in the wrong place.
    FDrawBitmap = FPrveDirection == SmVert ? FPicture.Portrait() : FPicture.Landscape(LandscapeKey());
}

TPhoneStatus *TBrimPhoneBase::GetPhoneStatus()
{
    FPhoneStatus->SetPhoneType(FPhoneType);
    return FPhoneStatus.get();
}

void TBrimPhoneBase::SetPhoneStatus(TPhoneStatus *AValue)
{
    if (AValue)
        SetPhoneType(AValue->PhoneType());
}

void TBrimPhoneBase::SetPhoneType(TPhoneType AValue)
{
    FPhoneType = AValue;
    FPhoneStatus->SetPhoneType(AValue);
    Repaint();
}

void TBrimPhoneBase::SetIsFullScreen(bool AValue)
{
    FFullScreen = AValue;
    Repaint();
}

void TBrimPhoneBase::SetTransparent(bool AValue)
{
    // Despite its name FOpacity is a switch, not a degree: true leaves the screen area unpainted,
    // while the device and its bars are still drawn.
    FOpacity = AValue;
    Repaint();
}

void TBrimPhoneBase::GetContentRect(QRectF &ARect) const
{
    // Without a device picture there is no scale to work from, so the base class decides the area.
    if (!FPicture.ScreenRect(FDrawBitmap, FPrveDirection, Size(), ARect))
        TBrimComponent::GetContentRect(ARect);
}

void TBrimPhoneBase::GetSnapAlignInnerRect(QRectF &ARect) const
{
    TBrimComponent::GetSnapAlignInnerRect(ARect);
    // Unless the shell is full screen, the snap area starts below the status bar. The bar
    // picture's height is used, or FStateBarHeight when there is no picture.
    if (!FFullScreen)
        ARect.setTop(ARect.top() + (FDrawStatusBarBmp.isNull() ? FStateBarHeight : FDrawStatusBarBmp.height()));
}

// Turning auto size on returns the shell to its measured size, swapped in landscape, and clears
// the size modes. Turning it off keeps the current size and restores both modes, unless the size
// is locked, in which case the modes stay as they are.
void TBrimPhoneBase::DoSetIsAutoSize(bool AValue)
{
    TBrimComponent::DoSetIsAutoSize(AValue);
    if (AValue) {
        if (FDefaultWidth > 0 && FDefaultHeight > 0) {
            if (FPrveDirection == SmVert)
                SetSize(FDefaultWidth, FDefaultHeight);
            else
                SetSize(FDefaultHeight, FDefaultWidth);
        }
        SetSizeModes(TDirections());
    } else if (!SizeLocked()) {
        SetSizeModes(TDirections{SmHori, SmVert});
    }
}

// Paints from back to front: device, white screen, status bar, then the bars or dark fill chosen
// by FPhoneType. Without a picture the fallback body goes first and its outline last, so that the
// screen fill cannot cover the outline.
void TBrimPhoneBase::DrawCom(TCanvas &Canvas)
{
    TBrimComponent::DrawCom(Canvas);
    const float opacity = AbsoluteOpacity();
    const QRectF local = LocalRect();
    if (!FDrawBitmap.isNull())
        Canvas.DrawBitmap(FDrawBitmap, QRectF(FDrawBitmap.rect()), local, opacity);
    else
        DrawShellFallback(Canvas, local, opacity, false);
    QRectF screen;
    GetContentRect(screen);
    // Zero skips both the white screen and the dark fill of PtAllBlack, so whatever lies behind
    // shows through. The bars use the plain opacity and stay visible.
    const float screenOpacity = FOpacity ? 0.0f : opacity;
    if (screenOpacity > 0 && !screen.isEmpty())
        Canvas.FillRect(screen, 0, 0, AllCorners, screenOpacity, TBrush(TBrushKind::Solid, 0xFFFFFFFF));
    qreal y = screen.top();
    // The unscaled height of the device as it now stands, which in landscape without a picture is
    // the measured width. A picture 800 high shown at 400 gives f = 0.5, so a status bar of 20 is
    // drawn 10 high. A height of zero leaves the scale at 1 instead of dividing by it.
    const qreal deviceHeight = !FDrawBitmap.isNull() ? FDrawBitmap.height()
                                                     : (FPrveDirection == SmVert ? FDefaultHeight : FDefaultWidth);
    const qreal f = deviceHeight > 0 ? Height() / deviceHeight : 1.0;
    if (!FFullScreen) {
        const QRectF bar(screen.left(), y, screen.width(), static_cast<qreal>(RoundHalfEven(FStateBarHeight * f)));
        if (!bar.isEmpty()) {
            Canvas.FillRect(bar, 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, 0xFF000000));
            if (!FDrawStatusBarBmp.isNull())
                Canvas.DrawBitmap(FDrawStatusBarBmp, QRectF(FDrawStatusBarBmp.rect()), bar, opacity);
            if (ShowsClock()) {
                TTextLayoutParams clock;
                clock.Text = QStringLiteral("4:20 PM");
                clock.Font.setFamily(ComModelManager().FontFamily());
                // Half the bar height, but at least 1, because Qt rejects a pixel size of zero,
                // which a bar 1 high would otherwise give.
                clock.Font.setPixelSize(std::max(1, static_cast<int>(bar.height() / 2)));
                clock.Color = 0xFFFFFFFF;
                clock.HorzAlign = TTextAlign::Center;
                clock.VertAlign = TTextAlign::Center;
                Canvas.FillText(bar, clock, opacity);
            }
        }
        // From here y is the top of the free screen area: below the status bar, or the screen's
        // own top in full screen. The tool line and the dark fill both start from it.
        y += bar.height();
    }
    const auto toolLine = [&](qreal ATop) {
        const qreal h = FToolBarBmp.isNull() ? 1 : FToolBarBmp.height();
        const QRectF dest(screen.left(), ATop, screen.width(), h);
        if (FToolBarBmp.isNull())
            Canvas.FillRect(dest, 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, 0xFFB4B4B4));
        else
            DrawBitmapSlices(Canvas.Painter(), FToolBarBmp, FToolBarSlices, ssAll, false, false, true, false, true,
                             dest, opacity);
    };
    const qreal lineH = FToolBarBmp.isNull() ? 1 : FToolBarBmp.height();
    switch (FPhoneType) {
    case PtTopOnly:
        // Subtracting the line's height makes it end at the bar's lower edge. With a bar of 40, a
        // line of 2, f = 1 and y = 120 it starts at 158 and ends at 160.
        toolLine(static_cast<qreal>(RoundHalfEven((FTopBarHeight - lineH) * f + y)));
        break;
    case PtTopAndBottom:
        toolLine(static_cast<qreal>(RoundHalfEven((FTopBarHeight - lineH) * f + y)));
        toolLine(screen.bottom() - static_cast<qreal>(RoundHalfEven(FBottomBarHeight * f)));
        break;
    case PtAllBlack:
        // The second test avoids a rectangle of negative height when the status bar fills the
        // whole screen.
        if (screenOpacity > 0 && screen.bottom() > y)
            Canvas.FillRect(QRectF(QPointF(screen.left(), y), screen.bottomRight()), 0, 0, AllCorners, screenOpacity,
                            TBrush(TBrushKind::Solid, 0xFF3F3F3F));
        break;
    default:
        break;
    }
    if (FDrawBitmap.isNull())
        DrawShellFallback(Canvas, local, opacity, true);
}

void TBrimPhoneBase::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimComponent::PropertyToXML(AComNode);
    // The property names and value texts have to match what XMLToProperty reads.
    WritePropString(QStringLiteral("direction"), ShellDirectionToStr(FPrveDirection));
    WritePropString(QStringLiteral("phoneType"), PhoneTypeToStr(FPhoneType));
    WritePropBool(QStringLiteral("isTransparent"), FOpacity);
    WritePropBool(QStringLiteral("fullScreen"), FFullScreen);
}

void TBrimPhoneBase::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimComponent::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    // The size stays as read; only the picture follows the direction.
    FPrveDirection = StrToShellDirection(ReadPropString(QStringLiteral("direction")));
    FDirection->SetDirection(FPrveDirection);
    ApplyDirectionPicture();
    SetPhoneType(StrToPhoneType(ReadPropString(QStringLiteral("phoneType"))));
    FOpacity = ReadPropBool(QStringLiteral("isTransparent"));
    FFullScreen = ReadPropBool(QStringLiteral("fullScreen"));
    Repaint();
}

// ---------------------------------------------------------------- bitmap tablet

TBrimPadBase::TBrimPadBase(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                           int AZOrder)
    : TBrimComponent(AParentGroup, AComTypeID, APageLayer, AZOrder), FDirection(std::make_unique<TScreenDirection>())
{
}

TBrimPadBase::~TBrimPadBase() = default;

void TBrimPadBase::InitFromModel()
{
    TBrimComponent::InitFromModel();
    FDefaultWidth = MeasuredSize().width();
    FDefaultHeight = MeasuredSize().height();
}

void TBrimPadBase::InitializeCom()
{
    FPrveDirection = SmVert;
    TBrimComponent::InitializeCom();
    SetIsAutoDrawSkin(false);
    SetIsSnapAlignInnerRect(true);
    QImage device;
    QRectF screen;
    // On success the model's list is known to hold entry 0, so first() is valid. If loading fails
    // the key keeps its earlier value and the null picture leads to the plain outline.
    if (LoadShellAsset(this, 0, 1, device, screen))
        if (TBrimComModel *model = ShellModel(this))
            FResPadBmpKey = model->ImageAssetData().first()->ID();
    FPicture.SetPortrait(device, screen);
    FDirection->SetDirection(FPrveDirection);
    ApplyDirectionPicture();
    if (!FDrawBitmap.isNull())
        SetSize(FDrawBitmap.width(), FDrawBitmap.height());
    else if (FDefaultWidth > 0 && FDefaultHeight > 0)
        SetSize(FDefaultWidth, FDefaultHeight);
}

TScreenDirection *TBrimPadBase::GetScreenDirection()
{
    FDirection->SetDirection(FPrveDirection);
    return FDirection.get();
}

void TBrimPadBase::SetScreenDirection(TScreenDirection *AValue)
{
    if (AValue)
        SetDirection(AValue->Direction());
}

void TBrimPadBase::SetDirection(TDirection AValue)
{
    if (AValue != FPrveDirection) {
        // Uses the old direction, so it has to come before the assignment. Only a tablet still at
        // its measured size is turned by swapping the sides; one that was resized keeps its box.
        const bool atCatalogueSize = FPrveDirection == SmVert
                                         ? Width() == FDefaultWidth && Height() == FDefaultHeight
                                         : Width() == FDefaultHeight && Height() == FDefaultWidth;
        FPrveDirection = AValue;
        if (atCatalogueSize)
            SetSize(Height(), Width());
    }
    FDirection->SetDirection(FPrveDirection);
    ApplyDirectionPicture();
    Repaint();
}

void TBrimPadBase::ApplyDirectionPicture()
{
    // Keeps FDrawBitmap in step with FPrveDirection, which GetContentRect relies on when it scales
    // the screen.
    FDrawBitmap = FPrveDirection == SmVert ? FPicture.Portrait() : FPicture.Landscape(LandscapeKey());
}

void TBrimPadBase::GetContentRect(QRectF &ARect) const
{
    if (!FPicture.ScreenRect(FDrawBitmap, FPrveDirection, Size(), ARect))
        TBrimComponent::GetContentRect(ARect);
}

void TBrimPadBase::DoSetIsAutoSize(bool AValue)
{
    TBrimComponent::DoSetIsAutoSize(AValue);
    if (AValue) {
        // Without a measured size the current one stays, but the size modes are still cleared.
        if (FDefaultWidth > 0 && FDefaultHeight > 0) {
            if (FPrveDirection == SmVert)
                SetSize(FDefaultWidth, FDefaultHeight);
            else
                SetSize(FDefaultHeight, FDefaultWidth);
        }
        SetSizeModes(TDirections());
    } else if (!SizeLocked()) {
        SetSizeModes(TDirections{SmHori, SmVert});
    }
}

void TBrimPadBase::DrawCom(TCanvas &Canvas)
{
    TBrimComponent::DrawCom(Canvas);
    const float opacity = AbsoluteOpacity();
    if (!FDrawBitmap.isNull())
        Canvas.DrawBitmap(FDrawBitmap, QRectF(FDrawBitmap.rect()), LocalRect(), opacity);
    else
        DrawShellFallback(Canvas, LocalRect(), opacity, false);
    QRectF screen;
    GetContentRect(screen);
    if (!screen.isEmpty())
        Canvas.FillRect(screen, 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, GetColor()));
    if (FDrawBitmap.isNull())
        DrawShellFallback(Canvas, LocalRect(), opacity, true);
}

void TBrimPadBase::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimComponent::PropertyToXML(AComNode);
    WritePropString(QStringLiteral("direction"), ShellDirectionToStr(FPrveDirection));
}

void TBrimPadBase::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimComponent::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    FPrveDirection = StrToShellDirection(ReadPropString(QStringLiteral("direction")));
    FDirection->SetDirection(FPrveDirection);
    ApplyDirectionPicture();
    Repaint();
}

// ---------------------------------------------------------------- vector shells

TBrimMobileShellBase::TBrimMobileShellBase(IBrimComGroup *AParentGroup, const QString &AComTypeID,
                                           IPageWorkerLayer *APageLayer, int AZOrder)
    : TBrimComponent(AParentGroup, AComTypeID, APageLayer, AZOrder),
      FScreenDirection(std::make_unique<TScreenDirection>())
{
}

TBrimMobileShellBase::~TBrimMobileShellBase() = default;

void TBrimMobileShellBase::InitializeCom()
{
    FPrveDirection = SmVert;
    TBrimComponent::InitializeCom();
    SetIsAutoDrawSkin(false);
    SetIsSnapAlignInnerRect(true);
    // The box is created after the base has been initialised, so the other methods test the
    // pointer before using it. Its margins of 1 are matched by the shift in GetSnapAlignInnerRect;
    // change both together.
    FShellBox = new TShellBox(this);
    FShellBox->SetMargins(QMarginsF(1, 1, 1, 1));
    FShellBox->SetAlign(TAlignLayout::Client);
    FShellBox->SetParentControl(this);
    FShellBox->SetHitTest(false);
    FShellBox->SetDirection(SmVert);
    FShellBox->SetShowStatusBar(false);
    FShellBox->SetShellType(ShellKind());
    // The colours are set after the box exists because the overrides pass them on to it; set
    // earlier, they would reach only the base class.
    SetColor(0xFFF8F9F9);
    SetBorderColor(0xFF999999);
    FScreenDirection->SetDirection(FPrveDirection);
    const QSizeF size = GetDefaultShellSize(ShellKind());
    SetSize(static_cast<float>(size.width()), static_cast<float>(size.height()));
    Realign();
}

TScreenDirection *TBrimMobileShellBase::GetScreenDirection()
{
    FScreenDirection->SetDirection(FPrveDirection);
    return FScreenDirection.get();
}

void TBrimMobileShellBase::SetScreenDirection(TScreenDirection *AValue)
{
    if (AValue)
        SetDirection(AValue->Direction());
}

void TBrimMobileShellBase::SetDirection(TDirection AValue)
{
    if (AValue != FPrveDirection) {
        // Assigned before ApplyAutoSize, which reads it to choose the orientation. Without auto
        // size the sides are swapped whatever the size is, so 300 by 500 becomes 500 by 300; the
        // bitmap shells do this only at their measured size.
        FPrveDirection = AValue;
        if (IsAutoSize())
            ApplyAutoSize();
        else
            SetSize(Height(), Width());
    }
    FScreenDirection->SetDirection(FPrveDirection);
    if (FShellBox)
        FShellBox->SetDirection(FPrveDirection);
    Repaint();
}

void TBrimMobileShellBase::ApplyAutoSize()
{
    // The default size is for the upright shell and is swapped for landscape. The box's own type
    // takes precedence over ShellKind once there is a box.
    const QSizeF size = GetDefaultShellSize(FShellBox ? FShellBox->ShellType() : ShellKind());
    if (FPrveDirection == SmVert)
        SetSize(static_cast<float>(size.width()), static_cast<float>(size.height()));
    else
        SetSize(static_cast<float>(size.height()), static_cast<float>(size.width()));
}

void TBrimMobileShellBase::DoSetIsAutoSize(bool AValue)
{
    TBrimComponent::DoSetIsAutoSize(AValue);
    if (AValue) {
        ApplyAutoSize();
        SetSizeModes(TDirections());
    } else if (!SizeLocked()) {
        SetSizeModes(TDirections{SmHori, SmVert});
    }
}

void TBrimMobileShellBase::DoSetIsShow(bool AValue)
{
    TBrimComponent::DoSetIsShow(AValue);
    // The box is a control of its own, so visibility has to be passed on. IsShowInParent is asked
    // after the base call, rather than using AValue, so that the parent's state counts too.
    if (FShellBox)
        FShellBox->SetVisible(IsShowInParent());
}

void TBrimMobileShellBase::DoSetIsShowInParent(bool AValue)
{
    TBrimComponent::DoSetIsShowInParent(AValue);
    if (FShellBox)
        FShellBox->SetVisible(IsShowInParent());
}

void TBrimMobileShellBase::SetColor(TAlphaColor AValue)
{
    TBrimComponent::SetColor(AValue);
    if (FShellBox)
        FShellBox->SetShellBackground(AValue);
}

void TBrimMobileShellBase::SetBorderColor(TAlphaColor AValue)
{
    TBrimComponent::SetBorderColor(AValue);
    if (FShellBox)
        FShellBox->SetShellBorderColor(AValue);
}

void TBrimMobileShellBase::GetContentRect(QRectF &ARect) const
{
    if (FShellBox)
        ARect = FShellBox->ComputeScreenRect();
    else
        TBrimComponent::GetContentRect(ARect);
}

void TBrimMobileShellBase::GetSnapAlignInnerRect(QRectF &ARect) const
{
    GetContentRect(ARect);
    // The box sits one pixel in from every side.
    ARect.translate(1, 1);
}

void TBrimMobileShellBase::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimComponent::PropertyToXML(AComNode);
    WritePropString(QStringLiteral("direction"), ShellDirectionToStr(FPrveDirection));
}

void TBrimMobileShellBase::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimComponent::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    // Assigned directly, because SetDirection would swap the size just read: a page saved in
    // landscape at 500 by 300 would come back as 300 by 500 in a shell that is still upright. The
    // box then has to be told separately.
    FPrveDirection = StrToShellDirection(ReadPropString(QStringLiteral("direction")));
    FScreenDirection->SetDirection(FPrveDirection);
    if (FShellBox) {
        FShellBox->SetDirection(FPrveDirection);
        FShellBox->SetVisible(IsShowInParent());
    }
    Repaint();
}

void TBrimVectorPhoneBase::InitializeCom()
{
    FFullScreen = false;
    FOpacity = false;
    TBrimMobileShellBase::InitializeCom();
    // The base class turns the status bar off, so it is turned on again afterwards. The pointer
    // needs no test here, as the base call has just created the box.
    FShellBox->SetShowStatusBar(!FFullScreen);
}

void TBrimVectorPhoneBase::SetIsFullScreen(bool AValue)
{
    FFullScreen = AValue;
    if (FShellBox)
        FShellBox->SetShowStatusBar(!AValue);
    Repaint();
}

void TBrimVectorPhoneBase::SetTransparent(bool AValue)
{
    if (FShellBox)
        FShellBox->SetScreenColor(AValue ? 0x00000000 : 0xFFFFFFFF);
    FOpacity = AValue;
    Repaint();
}

void TBrimVectorPhoneBase::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimMobileShellBase::PropertyToXML(AComNode);
    WritePropBool(QStringLiteral("isTransparent"), FOpacity);
    WritePropBool(QStringLiteral("fullScreen"), FFullScreen);
}

void TBrimVectorPhoneBase::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimMobileShellBase::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    // Goes through the setters, unlike the bitmap phone, because the box holds the state that is
    // drawn; setting the fields alone would leave it unchanged.
    SetTransparent(ReadPropBool(QStringLiteral("isTransparent")));
    SetIsFullScreen(ReadPropBool(QStringLiteral("fullScreen")));
}
