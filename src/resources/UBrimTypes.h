#pragma once
// The shared vocabulary of components, editor and project code: the
// enumerations that properties and page parameters are made of (stored in
// files by their identifier names), the project parameters, the range value
// of numeric properties, undo values and a few messages.
#include "libs/vxlib/USysUtils.h"
#include "talvik/TalvikTypes.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <functional>

// Unscoped, as everywhere in the program: values are used unqualified
// (MtMobile) or qualified (TBrimPlatform::MtMobile).
namespace UBrimTypes {
Q_NAMESPACE
enum TSyncState : int { SyFinish, SyPull, SyPush, SyChange, SyConflict, SyNone };
Q_ENUM_NS(TSyncState)
enum TPageProp : int { PageSize, PageColor, FontSize, FontFamily };
Q_ENUM_NS(TPageProp)
enum TPagePropsApplyRang : int { paAll, paCurrent };
Q_ENUM_NS(TPagePropsApplyRang)
enum TAutoFitType : int { ftText, ftImage };
Q_ENUM_NS(TAutoFitType)
enum TAutoFitTextDataType : int { dtPeopleName, dtDates, dtEmail, dtText };
Q_ENUM_NS(TAutoFitTextDataType)
enum TAutoFitPeopleNameType : int { ptMale, ptFamale, ptBoth };
Q_ENUM_NS(TAutoFitPeopleNameType)
enum TCheckBoxCheckeState : int { Checked, NoChecked, HalfCheacked };
Q_ENUM_NS(TCheckBoxCheckeState)
enum TRepeatLayout : int { rlTile, rlHori, rlVert };
Q_ENUM_NS(TRepeatLayout)
enum TShapeBorderMode : int { bmLeft, bmTop, bmRight, bmBottom };
Q_ENUM_NS(TShapeBorderMode)
enum TTriangleType : int { ttNormal, ttRightAngle, ttEquilateral };
Q_ENUM_NS(TTriangleType)
enum TEditInputModel : int { emText, emPassword, emNumber };
Q_ENUM_NS(TEditInputModel)
enum TTreeIconStyle : int { isSquare, isArrow };
Q_ENUM_NS(TTreeIconStyle)
enum TMultiComAdjustBoundMode : int { csmPerCom, csmWhole };
Q_ENUM_NS(TMultiComAdjustBoundMode)
enum TAssetSortType : int { stSortByName, stSortByDate };
Q_ENUM_NS(TAssetSortType)
enum TBrimComAssistActionKind : int { asList, asPlay, asAdd, asCrop, asBreak, asImg, asMultiImage, asColor, asRotation, asHFlip, asVFlip, asDelete, asUp, asDown, asLeft, asRight };
Q_ENUM_NS(TBrimComAssistActionKind)
enum TProjectTreeScope : int { esSelNodes, esWhole };
Q_ENUM_NS(TProjectTreeScope)
enum TPopupPanelCloseByClickMode : int { cmNone, cmClickOutSizeArea, cmClickAllArea };
Q_ENUM_NS(TPopupPanelCloseByClickMode)
enum TPopupPanelPositionPolicy : int { ppFree, ppScreenFix, ppSourceCom };
Q_ENUM_NS(TPopupPanelPositionPolicy)
enum TPopupPositoinScreenMode : int { psTop, psCenter, psBottom };
Q_ENUM_NS(TPopupPositoinScreenMode)
enum TPopupPositoinComMode : int { pcTop, pcBottom, pcLeft, pcRight };
Q_ENUM_NS(TPopupPositoinComMode)
enum TDrawerSlideDirecton : int { sdLeft, sdRight };
Q_ENUM_NS(TDrawerSlideDirecton)
enum TShellOS : int { SoIOS, SoAndroid };
Q_ENUM_NS(TShellOS)
enum TShellDrawMode : int { SmNormal, SmWireframe, SmNone };
Q_ENUM_NS(TShellDrawMode)
enum TModeGroupEditMode : int { emNormal, emCreateDeleteChildDeny, emDeleteLastChildDeny, emReadonly };
Q_ENUM_NS(TModeGroupEditMode)
enum TBitmapType : int { BtPNG, BtJPG };
Q_ENUM_NS(TBitmapType)
enum TBrimComPropPanelType : int { PtProperty, PtInteraction, PtLink };
Q_ENUM_NS(TBrimComPropPanelType)
enum TBrimComponentSkinType : int { BcNone, BcSketch, BcWireframe };
Q_ENUM_NS(TBrimComponentSkinType)
enum TBrimRulerMode : int { rmPixel, rmPercent };
Q_ENUM_NS(TBrimRulerMode)
enum TBrimPlatform : int { MtMobile, MtPad, MtWeb, MtDesktop, MtBlank, MtCustom };
Q_ENUM_NS(TBrimPlatform)
enum TBrimMobileType : int { mmtNone, mmtAndroid, mmtIOS, mmtPad, mmtTablet };
Q_ENUM_NS(TBrimMobileType)
enum TBrimComStatus : int { MfEnabled, MfSelected, MfDisabled, MfSelectedAndDisabled };
Q_ENUM_NS(TBrimComStatus)
enum TBrimComStatus1 : int { CsEnabled, CsInFocus, CsDisabled };
Q_ENUM_NS(TBrimComStatus1)
enum TBrimComStatus2 : int { MsEnabled, MsDisabled };
Q_ENUM_NS(TBrimComStatus2)
enum THoriDirection : int { HdLeft, HdRight };
Q_ENUM_NS(THoriDirection)
enum TVertDirection : int { VdTop, VdBottom };
Q_ENUM_NS(TVertDirection)
enum THoriAlign : int { HaLeft, HaCenter, HaRight };
Q_ENUM_NS(THoriAlign)
enum TVertAlign : int { VaTop, VaMiddle, VaBottom };
Q_ENUM_NS(TVertAlign)
enum TButtonStatus : int { BsNormal, BsSelected, BsFocused };
Q_ENUM_NS(TButtonStatus)
enum TBrimStrokeDash : int { SdSolid, SdDash, SdDot, SdDashDot, SdDashDotDot };
Q_ENUM_NS(TBrimStrokeDash)
enum TBrimYesAndNo : int { MBNone, MBYes, MBNo };
Q_ENUM_NS(TBrimYesAndNo)
enum TBrimComsClassify : int { BcBasic, BcInteractive, BcExtention, BcLayout, BcMobile, BcStatic, BcChart, BcComment };
Q_ENUM_NS(TBrimComsClassify)
enum TBrimScreenOrientation : int { MoPortrait, MoLandscape };
Q_ENUM_NS(TBrimScreenOrientation)
enum TInternalLayout : int { vertical, horizontal };
Q_ENUM_NS(TInternalLayout)
enum TStackPanelAniType : int { spaNone, spaPush, spaSlide, spaFade };
Q_ENUM_NS(TStackPanelAniType)
enum TImageFitMode : int { fmFit, fmFill, fmStretch, fmTile, fmCenter };
Q_ENUM_NS(TImageFitMode)
enum TTableStyle : int { tsNone, tsTitle, tsInterlace, tsHiddenRowLine, tsHiddenColLine, tsHiddenLine };
Q_ENUM_NS(TTableStyle)
enum TBrimContentLayout : int { clRelatively, clAbsolute };
Q_ENUM_NS(TBrimContentLayout)
enum TBrimTextDirection : int { tdLeft, tdRight };
Q_ENUM_NS(TBrimTextDirection)
enum TBrimKeyboardType : int { ktNumber, ktLetter, ktGridNine };
Q_ENUM_NS(TBrimKeyboardType)
enum TImageCarouselFitMode : int { fmAutoFit, fmStretchFit };
Q_ENUM_NS(TImageCarouselFitMode)
enum TBrimPageControlShape : int { stRound, stSquare };
Q_ENUM_NS(TBrimPageControlShape)
enum THoriTabBarTabStyle : int { csSquare, csLean };
Q_ENUM_NS(THoriTabBarTabStyle)
enum TBrimAvatarStyle : int { Contact, Person, User, Profile, Doctor, Secret };
Q_ENUM_NS(TBrimAvatarStyle)
enum TBrimAvatarShapeStyle : int { asRect, asCircle };
Q_ENUM_NS(TBrimAvatarShapeStyle)
enum TBrimAvatarColorStyle : int { asNormal, asBlack, asGray };
Q_ENUM_NS(TBrimAvatarColorStyle)
enum TFreezeState : int { FsInvisible, FsLightVisible, FsVisible };
Q_ENUM_NS(TFreezeState)
enum TGroupType : int { GtGroup, GtUnGroup, GtEditGroup, GtUnEditGroup, GtMaster, GtUnMaster };
Q_ENUM_NS(TGroupType)
enum TLockType : int { LtLock, LtUnLock };
Q_ENUM_NS(TLockType)
enum TGaperDownMode : int { dpTop, dpLeft, dpRight, dpBottom };
Q_ENUM_NS(TGaperDownMode)
enum TGaperMode : int { gmNone, gmHori, gmVert };
Q_ENUM_NS(TGaperMode)
enum TProjectCloseTrigger : int { _ctCreateNew, _ctOpenFile, _ctCustom, _ctExit, _ctLogout };
Q_ENUM_NS(TProjectCloseTrigger)
enum THotKey : int { tsmNormal, tsmCtrl, tsmShift };
Q_ENUM_NS(THotKey)
enum TTableInsertMode : int { timPrepend, timAppend };
Q_ENUM_NS(TTableInsertMode)
} // namespace UBrimTypes
using namespace UBrimTypes;

// Sets of enumeration values.
using TBrimPlatforms = TEnumSet<TBrimPlatform>;
using TShapeBorderModes = TEnumSet<TShapeBorderMode>;
using TBrimComAssistActionKinds = TEnumSet<TBrimComAssistActionKind>;

// "[bmLeft,bmTop]" in declaration order; the empty set gives "[]".
// Equality of single-precision values within the resolution of the type.
bool SameSingle(float a, float b);
QString ShapeBorderModesToStr(const TShapeBorderModes &modes);
// Names compare without regard to case; unknown names are skipped.
TShapeBorderModes StrToShapeBorderModes(const QString &text);

// Property values that undo records as one variant.
class IUndoObject
{
public:
    virtual ~IUndoObject() = default;
    virtual QVariant ToValue() const = 0;
    virtual void ParseValue(const QVariant &value) = 0;
};

// The page parameters of a project.
struct TBrimProjectParams
{
    QSize FDefaultPageSize;
    QString FDefaultFontFamily;
    int FDefaultFontSize = 0;
    quint32 FBackgroundColor = 0;
    TBrimMobileType FMobileType = mmtNone;
    QString FProjectTitle;
    bool FIsShowIndexTitle = false;
    TBrimPlatform BrimPlatform = MtMobile;
    float PageRatio = 0;
    TBrimScreenOrientation ScreenOrientation = MoPortrait;
    QSizeF PageShellSize;

    static TBrimProjectParams Create(TBrimPlatform platform, const QSizeF &pageShellSize);
};

bool ProjectParamsEqual(const TBrimProjectParams &a, const TBrimProjectParams &b);
// Everything but the default font family, the mobile type and the title.
void AssignPageParams(TBrimProjectParams &target, const TBrimProjectParams &source);
bool IsMobileParams(const TBrimProjectParams &params);
bool IsSameScreenSize(const TBrimProjectParams &a, const TBrimProjectParams &b);
void AssignSize(QSizeF &target, const QSizeF &source);
int GetDefaultFontSize(TBrimPlatform platform);
// "Demo.bl" in the demo folder of the user data folder.
QString GetDemoProjectFile();
Qt::PenStyle ToStrokeDash(TBrimStrokeDash dash);
Qt::Alignment HoriAlignToTextAlign(THoriAlign align);
Qt::Alignment VertAlignToTextAlign(TVertAlign align);
bool IsBuiltInIconFont(const QString &familyName);
// The control publishes a "MultilineText" property.
bool HasMultilineText(const QObject *control);

struct TKeyValue
{
    QString Key;
    QVariant Value;
    static TKeyValue Create(const QString &key, const QVariant &value) { return {key, value}; }
};

struct TUndoKeyValue
{
    QString PropName;
    QVariant Value;
    static TUndoKeyValue Create(const QString &name, const QVariant &value) { return {name, value}; }
};

// A number with its bounds and step (stroke thickness, corner radius…). It
// does not clamp; its owners do.
class TRange : public QObject, public IUndoObject
{
    Q_OBJECT
    Q_PROPERTY(float Max READ Max WRITE SetMax)
    Q_PROPERTY(float Min READ Min WRITE SetMin)
    Q_PROPERTY(float Frequency READ Frequency WRITE SetFrequency)
    Q_PROPERTY(float Value READ Value WRITE SetValue)
public:
    Q_INVOKABLE explicit TRange(QObject *owner = nullptr);
    TRange(float value, float minimum, float maximum, float step);

    float Max() const { return FMax; }
    void SetMax(float v) { FMax = v; }
    float Min() const { return FMin; }
    void SetMin(float v) { FMin = v; }
    float Frequency() const { return FFrequency; }
    void SetFrequency(float v) { FFrequency = v; }
    float Value() const { return FValue; }
    void SetValue(float v) { FValue = v; }

    void CopyFrom(const TRange *other);
    void CopyFromNewDatas(float value, float minimum, float maximum, float step);
    // The undo value is Value alone, as a floating-point variant.
    QVariant ToValue() const override;
    void ParseValue(const QVariant &value) override;
    // Ranges have no text form.
    [[noreturn]] QString ToString() const;

private:
    float FMax = 0;
    float FMin = 0;
    float FFrequency = 0;
    float FValue = 0;
};

class IUndoValue
{
public:
    virtual ~IUndoValue() = default;
    virtual QString GetPropName() const = 0;
    virtual void SetPropName(const QString &name) = 0;
    virtual const QVariantList &GetValues() const = 0;
    virtual void AddValue(const QVariant &value) = 0;
};

class TUndoValueImpl : public IUndoValue
{
public:
    QString GetPropName() const override { return FPropName; }
    void SetPropName(const QString &name) override { FPropName = name; }
    const QVariantList &GetValues() const override { return FValueList; }
    void AddValue(const QVariant &value) override { FValueList.append(value); }

private:
    QString FPropName;
    QVariantList FValueList;
};

// A list of icon bitmaps; the bitmaps belong to whoever filled it.
struct TIconEnum
{
    QList<QImage *> Icons;
};

struct TProjectLastOpenPageBean
{
    QString ProjectID;
    QString PageID;
};

struct TPropNameValue
{
    QString PropName;
    QVariant Value;
};

// One row of the property map of the property panel.
struct TPropMapEntry
{
    int Index = 0;
    QString Name;
    QString Title;
    QString CategoryID;
    bool IsSupportState = false;
    bool IsSupportStyleCopy = false;
    QString PropControlClassName;
    float TitleWidth = 0;
    float PropItemSize = 0;
};

class TOpenDemoProjectMessage : public TMessageBase
{
};

class TBrimPageLockedMessage : public TMessageBase
{
public:
    explicit TBrimPageLockedMessage(bool isCanEdit) : IsCanEdit(isCanEdit) {}
    bool IsCanEdit;
};

class TBrimEntryIndexChangedMessage : public TMessageBase
{
public:
    explicit TBrimEntryIndexChangedMessage(int entryIndex) : EntryIndex(entryIndex) {}
    int EntryIndex;
};

class TBrimTeamProjectRemovedMessage : public TMessageBase
{
};

// Asks where a control floating over the main window goes in its stacking
// order: each receiver answers a child index through the callback, the last
// answer counts.
class TQueryTopIndexMessage : public TMessageBase
{
public:
    explicit TQueryTopIndexMessage(std::function<void(int)> callBack) : CallBack(std::move(callBack)) {}
    std::function<void(int)> CallBack;
};

// The receivers of TQueryTopIndexMessage, in the order they registered.
IObservable *TopIndexMessages();

// The program runs as a stand-alone preview (set once during start-up).
extern bool IsPreviewAppMode;
