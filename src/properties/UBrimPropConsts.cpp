/*
 * Holds the fixed table of editable component properties and turns it into the entries that the
 * property area looks up by name. The table stores message numbers instead of texts, so it stays
 * constant while titles and groups follow the language. A rebuild drops the old entries, makes one
 * per row with the texts now loaded, and then checks the result. Init ties that rebuild to the
 * language manager's change signal. The entries live in one shared store, look-ups scan them in
 * row order, and an entry pointer is good only until the next rebuild.
 */
#include "properties/UBrimPropConsts.h"

#include "editor/UBrimPageWorker.h"

#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/language/UMessageID.h"
#include "talvik/TalvikError.h"

#include <QCoreApplication>
#include <QObject>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

// A row's title: a message, a fixed text, or none.
struct TTitleSpec
{
    // Kept as an int so that -1 can stand beside the enumeration's own values. RowTitle takes
    // every number from 0 up as a message, so a message numbered 0 would still count as a real
    // title.
    int MsgID; // -1: no message
    // Read only when MsgID is negative. The pointer is stored, not the characters, so the text
    // must live as long as the table; a string literal does.
    const char *Fixed;
};
// Title taken from a message. Only the number goes into the row; the text is fetched by RowTitle
// at each load, which is why the same row shows a new title after a language change.
constexpr TTitleSpec T(TBrimMessageID id) { return {int(id), nullptr}; }
// Title with a fixed text that a language change leaves as it is. The last four rows use it:
// ScrollDirection, ScrollSpeed, IsLoop and ColorValue.
constexpr TTitleSpec F(const char *text) { return {-1, text}; }
// No title at all, as for TextSize or TextColor. RowTitle turns it into an empty string, which
// CheckItems accepts.
constexpr TTitleSpec N() { return {-1, nullptr}; }

// One property as the table states it, in plain constant data. The rows are filled by position, so
// the order of these fields must match the order inside the braces of MapRows. Exchanging the two
// bool fields here, for instance, would still compile but would swap the state flag and the style
// flag of all rows.
struct TMapRow
{
    // Compared without regard to case, and must not be empty or CheckItems throws. It has to agree
    // with the name the component class publishes, because CheckPropDescription looks the row up
    // by that name.
    const char *Name;
    // Resolved to a text by RowTitle on every load, so the row itself never holds a translated
    // string.
    TTitleSpec Title;
    // The message whose text becomes the entry's CategoryID. A group is thus identified by a
    // translated text, so a CategoryID kept from before a language change may no longer match the
    // entries made after it.
    TBrimMessageID Category;
    // Whether the property can have its own value per interaction state, as X can and Caption
    // cannot. Where a name repeats, a look-up by name gives the flag of the first row:
    // IndicatorColor is true there and false in its later row.
    bool IsSupportState;
    // The editor's class name as text. CheckPropDescription compares it with the editor derived
    // from the property's published type, so a change of that type usually needs a change here
    // too.
    const char *PropControlClassName;
    // Whether the format painter takes the property along. Content and placement such as Caption,
    // Text or X have false; appearance such as Color or Thickness has true.
    bool IsSupportStyleCopy;
    // 12 for X, Y, Width and Height, and 0 in all the other rows.
    float TitleWidth;
    // 0 where the row gives no size of its own. X, Y, Width and Height have 92, and the seven
    // untitled rows of the text group run from 22 for TextColor to 96 for TextFontFamily.
    float PropItemSize;
};

// Display order. Three names repeat on purpose (IndicatorColor, TrackColor,
// HCurlyDirection): look-ups answer from the first, list walks see all.
const TMapRow MapRows[] = {
    {"Caption", T(msgPropTitleCaption), msgPropGroupIdBase, false, "TEdit", false, 0, 0},
    {"IsShow", T(msgPropTitleVisible), msgPropGroupIdBase, true, "TCheckBox", false, 0, 0},
    {"TooltipDirection", N(), msgPropGroupIdBase, false, "TIconEnumGroup", true, 0, 0},
    {"LinkEvent", T(msgTrigger), msgPropGroupIdBase, false, "TVxComboBox", false, 0, 0},
    {"Animate", T(msgPropTitleAnimation), msgPropGroupIdBase, false, "TVxComboBox", false, 0, 0},
    {"LinkAniDuration", T(msgPropTitleAnimateDuration), msgPropGroupIdBase, false, "TVxSpinBox", false, 0, 0},
    {"LinkAniAutoDelay", T(msgPropTitleAnimateAutoDelay), msgPropGroupIdBase, false, "TVxSpinBox", false, 0, 0},
    {"X", T(msgPropTitleX), msgPropGroupIdBase, true, "TVxSpinBox", false, 12, 92},
    {"Y", T(msgPropTitleY), msgPropGroupIdBase, true, "TVxSpinBox", false, 12, 92},
    {"Width", T(msgPropTitleWidth), msgPropGroupIdBase, true, "TVxSpinBox", false, 12, 92},
    {"Height", T(msgPropTitleHeight), msgPropGroupIdBase, true, "TVxSpinBox", false, 12, 92},
    {"IsAutoSize", T(msgPropTitleAutoSize), msgPropGroupIdBase, false, "TCheckBox", false, 0, 0},
    {"Color", T(msgPropTitleColor), msgPropGroupIdBase, true, "TVxComboColorBox", true, 0, 0},
    {"Alpha100", T(msgPropTitleAlpha), msgPropGroupIdBase, true, "TVxSpinBox", true, 0, 0},
    {"CellFillColor", T(msgPropTitleCellFillColor), msgPropGroupIdCell, false, "TVxComboColorBox", true, 0, 0},
    {"CellWidth", T(msgPropTitleCellWidth), msgPropGroupIdCell, false, "TVxSpinBox", true, 0, 0},
    {"CellHeight", T(msgPropTitleCellHeight), msgPropGroupIdCell, false, "TVxSpinBox", true, 0, 0},
    {"CellLineVisible", T(msgPropTitleCellLineVisible), msgPropGroupIdCell, false, "TCheckBox", true, 0, 0},
    {"CellLineColor", T(msgPropTitleCellLineColor), msgPropGroupIdCell, false, "TVxComboColorBox", true, 0, 0},
    {"CellLineDashMode", T(msgPropTitleCellLineDashMode), msgPropGroupIdCell, false, "TVxComboBox", true, 0, 0},
    {"CellLineWidth", T(msgPropTitleCellLineWidth), msgPropGroupIdCell, false, "TVxSpinBox", true, 0, 0},
    {"BorderVisible", T(msgPropTitleBorderVisible), msgPropGroupIdBorder, true, "TCheckBox", true, 0, 0},
    {"BorderMode", T(msgPropTitleShapeRectBorderMode), msgPropGroupIdBorder, false, "TRectangleBorderModeSelector", true, 0, 0},
    {"BorderColor", T(msgPropTitleBorderColor), msgPropGroupIdBorder, true, "TVxComboColorBox", true, 0, 0},
    {"DashMode", T(msgDashMode), msgPropGroupIdBorder, true, "TVxComboBox", true, 0, 0},
    {"Thickness", T(msgThickness), msgPropGroupIdBorder, true, "TVxSpinBox", true, 0, 0},
    {"UseShadowEffect", T(msgPropTitleUseShadowEffect), msgPropGroupShadow, false, "TCheckBox", true, 0, 0},
    {"ShadowColor", T(msgPropTitleShadowColor), msgPropGroupShadow, false, "TVxComboColorBox", true, 0, 0},
    {"ShadowOffset", T(msgPropTitleShadowOffset), msgPropGroupShadow, false, "TVxSpinBox", true, 0, 0},
    {"ShadowBlur", T(msgPropTitleShadowBlur), msgPropGroupShadow, false, "TVxSpinBox", true, 0, 0},
    {"ShadowAngle", T(msgPropTitleShadowAngle), msgPropGroupShadow, false, "TVxSpinBox", true, 0, 0},
    {"SelectedIndex", T(msgPropTitleSelectedIndex), msgPropGroupIdSelection, false, "TVxComboBox", false, 0, 0},
    {"SelectedTextColor", T(msgPropTitleSelectedTextColor), msgPropGroupIdSelection, false, "TVxComboColorBox", true, 0, 0},
    {"SelectedColor", T(msgPropTitleSelectedColor), msgPropGroupIdSelection, false, "TVxComboColorBox", true, 0, 0},
    {"IconBorderMode", T(msgPropTitleStyle), msgPropGroupIdExpand, false, "TVxComboBox", false, 0, 0},
    {"ShapeTypeEnum", N(), msgPropGroupIdExpand, false, "TIconEnumGroup", true, 0, 0},
    {"Style", T(msgPropTitleStyle), msgPropGroupIdExpand, false, "TVxComboBox", true, 0, 0},
    {"IconSize", T(msgPropTitleIconSize), msgPropGroupIdExpand, true, "TVxSpinBox", true, 0, 0},
    {"IconColor", T(msgPropTitleIconColor), msgPropGroupIdExpand, true, "TVxComboColorBox", true, 0, 0},
    {"HoveredColor", T(msgPropTitleHoveredColor), msgPropGroupIdExpand, false, "TVxComboColorBox", true, 0, 0},
    {"ShowHover", T(msgPropTitleShowHover), msgPropGroupIdExpand, false, "TCheckBox", true, 0, 0},
    {"Size", T(msgPropTitleSize), msgPropGroupIdExpand, true, "TVxSpinBox", true, 0, 0},
    {"ShowText", T(msgPropTitleShowText), msgPropGroupIdExpand, true, "TCheckBox", true, 0, 0},
    {"TriangleDirection", T(msgPropTitleShapeTriangleDirection), msgPropGroupIdExpand, true, "TVxComboBox", true, 0, 0},
    {"BackgroundColor", T(msgBackColor), msgPropGroupIdExpand, true, "TVxComboColorBox", true, 0, 0},
    {"ForegroundColor", T(msgForeColor), msgPropGroupIdExpand, true, "TVxComboColorBox", true, 0, 0},
    {"IsShowIndicator", T(msgPropTitleShowIndicator), msgPropGroupIdExpand, false, "TCheckBox", true, 0, 0},
    {"IndicatorType", T(msgPropTitleIndicatorType), msgPropGroupIdExpand, false, "TVxComboBox", true, 0, 0},
    {"IndicatorColor", T(msgForeColor), msgPropGroupIdExpand, true, "TVxComboColorBox", true, 0, 0},
    {"IndicatorDirection", T(msgPropTitleIndicatorDirection), msgPropGroupIdExpand, false, "TVxComboBox", true, 0, 0},
    {"IndicatorPercentWidth", T(msgPropTitleIndicatorPercentWidth), msgPropGroupIdExpand, false, "TVxSpinBox", true, 0, 0},
    {"IndicatorHeight", T(msgPropTitleIndicatorHeight), msgPropGroupIdExpand, false, "TVxSpinBox", true, 0, 0},
    {"DividerPercentHeight", T(msgPropTitleDividerPercentHeight), msgPropGroupIdExpand, true, "TVxSpinBox", true, 0, 0},
    {"DividerColor", T(msgPropTitleDividerColor), msgPropGroupIdExpand, true, "TVxComboColorBox", true, 0, 0},
    {"Radius", T(msgRadius), msgPropGroupIdExpand, true, "TVxSpinBox", true, 0, 0},
    {"RadiusIsPercent", T(msgPropTitleRadiusIsPercent), msgPropGroupIdExpand, false, "TCheckBox", true, 0, 0},
    {"IsCurved", T(msgPropTitleArrowIsCurved), msgPropGroupIdExpand, false, "TCheckBox", true, 0, 0},
    {"ArrowPointShowModes", T(msgPropTitleArrowShowPoint), msgPropGroupIdExpand, false, "TSetPropPanel", true, 0, 0},
    {"Text", T(msgPropTitleText), msgPropGroupIdText, true, "TEdit", false, 0, 0},
    {"MultilineText", T(msgPropTitleText), msgPropGroupIdText, true, "TButton", false, 0, 0},
    {"TextFontFamily", N(), msgPropGroupIdText, false, "TFontSelector", true, 0, 96},
    {"FontWeightStyle", N(), msgPropGroupIdText, false, "TVxComboBox", true, 0, 78},
    {"TextSize", N(), msgPropGroupIdText, true, "TNumberComboEdit", true, 0, 52},
    {"StylesEnum", N(), msgPropGroupIdText, false, "TIconEnumGroup", true, 0, 80},
    {"TextHAlignEnum", N(), msgPropGroupIdText, false, "TIconEnumGroup", true, 0, 60},
    {"TextVAlignEnum", N(), msgPropGroupIdText, false, "TIconEnumGroup", true, 0, 60},
    {"TextColor", N(), msgPropGroupIdText, true, "TVxComboColorBox", true, 0, 22},
    {"LineSpacingMultiple", T(msgPropTitleTextLineSpacingMultipe), msgPropGroupIdText, false, "TVxSpinBox", true, 0, 0},
    {"IsAutoTextColor", T(msgPropTitleTextAutoColor), msgPropGroupIdText, false, "TCheckBox", false, 0, 0},
    {"IsTextPosCenter", T(msgPropTitleArrowTextPosCenter), msgPropGroupIdText, false, "TCheckBox", true, 0, 0},
    {"TextBackgroundColor", T(msgPropTitleArrowTextBackgroundColor), msgPropGroupIdText, false, "TVxComboColorBox", true, 0, 0},
    {"TextBorderColor", T(msgPropTitleArrowTextShowBorder), msgPropGroupIdText, false, "TVxComboColorBox", true, 0, 0},
    {"TextPadding", T(msgPropTitleTextPadding), msgPropGroupIdText, false, "TVxSpinBox", true, 0, 0},
    {"TextWordWrap", T(msgPropTitleTextWordWrap), msgPropGroupIdText, false, "TCheckBox", true, 0, 0},
    {"IsInterlace", T(msgPropTitleInterlaced), msgPropGroupIdExpand, false, "TCheckBox", true, 0, 0},
    {"InterlaceColor", T(msgPropTitleInterlaceColor), msgPropGroupIdExpand, true, "TVxComboColorBox", true, 0, 0},
    {"IsOpen", T(msgPropTitleIsOpen), msgPropGroupIdExpand, true, "TCheckBox", true, 0, 0},
    {"Enabled", T(msgPropTitleEnabled), msgPropGroupIdExpand, true, "TCheckBox", true, 0, 0},
    {"ShowVerticalScrollBar", T(msgPropTitleVertScrollBar), msgPropGroupIdExpand, false, "TCheckBox", true, 0, 0},
    {"VScrollProgress", T(msgPropTitleVertProgress), msgPropGroupIdExpand, true, "TVxSpinBox", true, 0, 0},
    {"ShowHorizontalScrollBar", T(msgPropTitleHoriScrollBar), msgPropGroupIdExpand, false, "TCheckBox", true, 0, 0},
    {"HScrollProgress", T(msgPropTitleHoriProgress), msgPropGroupIdExpand, true, "TVxSpinBox", true, 0, 0},
    {"Status", T(msgPropTitleStatus), msgPropGroupIdExpand, true, "TVxComboBox", true, 0, 0},
    {"ButtonStatus", T(msgPropTitleStatus), msgPropGroupIdExpand, false, "TVxComboBox", true, 0, 0},
    {"TabHeight", T(msgPropTitleTabHeight), msgPropGroupIdExpand, false, "TVxSpinBox", true, 0, 0},
    {"TabWidth", T(msgPropTitleTabWidth), msgPropGroupIdExpand, false, "TVxSpinBox", true, 0, 0},
    {"IsShowHead", T(msgPropTitleShowHead), msgPropGroupIdExpand, false, "TCheckBox", true, 0, 0},
    {"TipDirection", T(msgPropTitleDirection), msgPropGroupIdExpand, false, "TVxComboBox", true, 0, 0},
    {"CheckBoxStatus", T(msgPropTitleState), msgPropGroupIdExpand, true, "TVxComboBox", true, 0, 0},
    {"Progress", T(msgPropTitleProgressValue), msgPropGroupIdExpand, true, "TVxSpinBox", true, 0, 0},
    {"TrackColor", T(msgPropTitleProgressTrackColor), msgPropGroupIdExpand, false, "TVxComboColorBox", true, 0, 0},
    {"IndicatorColor", T(msgPropTitleProgressIndicatorColor), msgPropGroupIdExpand, false, "TVxComboColorBox", true, 0, 0},
    {"BarStyle", T(msgPropTitleProgressStyle), msgPropGroupIdExpand, true, "TVxComboBox", true, 0, 0},
    {"HCurlyDirection", T(msgPropTitleHCurlyDirection), msgPropGroupIdExpand, false, "TVxComboBox", true, 0, 0},
    {"HCurlyDirection", T(msgPropTitleHCurlyDirection), msgPropGroupIdExpand, false, "TVxComboBox", true, 0, 0},
    {"TabPosition", T(msgPropTitleTabPosition), msgPropGroupIdExpand, false, "TVxComboBox", true, 0, 0},
    {"BtnSelection", T(msgPropTitleAlertButtonSelection), msgPropGroupIdExpand, false, "TVxComboBox", true, 0, 0},
    {"IsFullScreen", T(msgPropTitleIphoneFullScreen), msgPropGroupIdExpand, true, "TCheckBox", true, 0, 0},
    {"Transparent", T(msgPropTitleTransparent), msgPropGroupIdExpand, true, "TCheckBox", true, 0, 0},
    {"PhoneStatus", T(msgPropTitlePhoneState), msgPropGroupIdExpand, false, "TIconEnumGroup", true, 0, 0},
    {"ShowBack", T(msgPropTitleActionBarShowBack), msgPropGroupIdExpand, false, "TCheckBox", true, 0, 0},
    {"ShowMenu", T(msgPropTitleActionBarShowMenu), msgPropGroupIdExpand, false, "TCheckBox", true, 0, 0},
    {"StrokeThickness", T(msgThickness), msgPropGroupIdExpand, false, "TVxSpinBox", true, 0, 0},
    {"TextDirection", T(msgPropTitleTextDirection), msgPropGroupIdExpand, false, "TVxComboBox", true, 0, 0},
    {"ItemHeight", T(msgPropTitleItemHeight), msgPropGroupIdExpand, false, "TVxSpinBox", true, 0, 0},
    {"ShowMin", T(msgPropTitleShowMin), msgPropGroupIdExpand, false, "TCheckBox", true, 0, 0},
    {"ShowMax", T(msgPropTitleShowMax), msgPropGroupIdExpand, false, "TCheckBox", true, 0, 0},
    {"ShowClose", T(msgPropTitleShowClose), msgPropGroupIdExpand, false, "TCheckBox", true, 0, 0},
    {"ShowDrag", T(msgPropTitleShowDrag), msgPropGroupIdExpand, false, "TCheckBox", true, 0, 0},
    {"TopHeight", T(msgPropTitleTitleBarHeight), msgPropGroupIdExpand, false, "TVxSpinBox", true, 0, 0},
    {"BottomHeight", T(msgPropTitleStatusBarHeight), msgPropGroupIdExpand, false, "TVxSpinBox", true, 0, 0},
    {"ShowIcon", T(msgPropTitleShowIcon), msgPropGroupIdExpand, true, "TCheckBox", true, 0, 0},
    {"IsUnfolded", T(msgPropTitleUnfolded), msgPropGroupIdExpand, true, "TCheckBox", false, 0, 0},
    {"RotationAngle", T(msgPropTitleRotationAngle), msgPropGroupIdExpand, true, "TVxComboBox", true, 0, 0},
    {"CanInput", T(msgPropTitleEnableInput), msgPropGroupIdExpand, false, "TCheckBox", true, 0, 0},
    {"RowCount", T(msgPropTitleMaxRowCount), msgPropGroupIdExpand, false, "TVxSpinBox", true, 0, 0},
    {"FlipHorizontal", T(msgPropTitleFlipHorizontal), msgPropGroupIdExpand, true, "TCheckBox", true, 0, 0},
    {"FlipVertical", T(msgPropTitleFlipVertical), msgPropGroupIdExpand, true, "TCheckBox", true, 0, 0},
    {"ShowHLine", T(msgPropTitleShowHLine), msgPropGroupIdExpand, false, "TCheckBox", true, 0, 0},
    {"ShowVLine", T(msgPropTitleShowVLine), msgPropGroupIdExpand, false, "TCheckBox", true, 0, 0},
    {"FitMode", T(msgPropTitleFitMode), msgPropGroupIdExpand, false, "TVxComboBox", true, 0, 0},
    {"ColumnCount", T(msgPropTitleColumnCount), msgPropGroupIdExpand, false, "TVxSpinBox", true, 0, 0},
    {"RepeatLayout", T(msgPropTitleLayout), msgPropGroupIdExpand, false, "TVxComboBox", true, 0, 0},
    {"ColumnGap", T(msgPropTitleColumnGap), msgPropGroupIdExpand, false, "TVxSpinBox", true, 0, 0},
    {"RowGap", T(msgPropTitleRowGap), msgPropGroupIdExpand, false, "TVxSpinBox", true, 0, 0},
    {"Gap", T(msgPropTitleGap), msgPropGroupIdExpand, true, "TVxSpinBox", true, 0, 0},
    {"IsShowTabBar", T(msgPropTitleShowStickyNoteTabBar), msgPropGroupIdExpand, false, "TCheckBox", true, 0, 0},
    {"RadioDirection", T(msgPropTitleRadioDirection), msgPropGroupIdExpand, false, "TIconEnumGroup", true, 0, 0},
    {"ContentLayout", T(msgPropTitleContentLayout), msgPropGroupIdExpand, false, "TVxComboBox", true, 0, 0},
    {"KeyboardType", T(msgPropTitleKeyboardType), msgPropGroupIdExpand, false, "TVxComboBox", true, 0, 0},
    {"ShowAlarm", T(msgPropTitleShowAlarm), msgPropGroupIdExpand, true, "TCheckBox", true, 0, 0},
    {"AlarmColor", T(msgPropTitleAlarmColor), msgPropGroupIdExpand, true, "TVxComboColorBox", true, 0, 0},
    {"AlarmText", T(msgPropTitleAlarmText), msgPropGroupIdExpand, true, "TEdit", false, 0, 0},
    {"IsShowBackground", T(msgShowBackground), msgPropGroupIdInteraction, false, "TCheckBox", true, 0, 0},
    {"IsBackgroundFade", T(msgPropTitlePopupBackgroundFade), msgPropGroupIdInteraction, false, "TCheckBox", true, 0, 0},
    {"PositionPolicy", T(msgPropTitlePopupPositionPolicy), msgPropGroupIdInteraction, false, "TVxComboBox", false, 0, 0},
    {"PositionScreenMode", T(msgPropTitlePopupLocalModeWhenScreen), msgPropGroupIdInteraction, false, "TVxComboBox", false, 0, 0},
    {"PositionComMode", T(msgPropTitlePopupLocalModeWhenSource), msgPropGroupIdInteraction, false, "TVxComboBox", false, 0, 0},
    {"PositionMargin", T(msgPropTitlePopupPositionMargin), msgPropGroupIdInteraction, false, "TVxSpinBox", false, 0, 0},
    {"AniType", T(msgPropTitleAniType), msgPropGroupIdInteraction, false, "TVxComboBox", false, 0, 0},
    {"AniType_Mobile", T(msgPropTitleAniType), msgPropGroupIdInteraction, false, "TVxComboBox", false, 0, 0},
    {"AniDuration", T(msgPropTitleAnimateDuration), msgPropGroupIdInteraction, false, "TVxSpinBox", false, 0, 0},
    {"DelayBeforePopup", T(msgPropTitlePopupPopupDelay), msgPropGroupIdInteraction, false, "TVxSpinBox", false, 0, 0},
    {"IsAutoPlay", T(msgPropTitlePopupAutoPlay), msgPropGroupIdInteraction, false, "TCheckBox", false, 0, 0},
    {"PlayInterval", T(msgPropTitlePlayInterval), msgPropGroupIdInteraction, false, "TVxSpinBox", false, 0, 0},
    {"DrawerSlideDirection", T(msgPropTitleSlidingDrawerDirection), msgPropGroupIdInteraction, false, "TVxComboBox", false, 0, 0},
    {"CloseByClickMode", T(msgPropTitlePopupCloseByClickMode), msgPropGroupIdInteraction, false, "TVxComboBox", false, 0, 0},
    {"IsModalStatus", T(msgPropTitlePopupIsModal), msgPropGroupIdInteraction, false, "TCheckBox", false, 0, 0},
    {"CanHoriScroll", T(msgPropTitleCanHoriScroll), msgPropGroupIdInteraction, false, "TCheckBox", false, 0, 0},
    {"CanVertScroll", T(msgPropTitleCanVertScroll), msgPropGroupIdInteraction, false, "TCheckBox", false, 0, 0},
    {"ShowScrollBars", T(msgPropTitleShowScrollBars), msgPropGroupIdInteraction, false, "TCheckBox", false, 0, 0},
    {"IsCommentCom", T(msgPropTitleIsCommentCom), msgPropGroupIdDescription, false, "TCheckBox", false, 0, 0},
    {"RemarkText", T(msgPropTitleRemark), msgPropGroupIdDescription, false, "TButton", false, 0, 0},
    {"ExternalURL", T(msgPropTitleExternalUrl), msgPropGroupIdDescription, false, "TEdit", false, 0, 0},
    {"OnColor", T(msgPropTitleSwitchOnColor), msgPropGroupIdExpand, false, "TVxComboColorBox", true, 0, 0},
    {"OffColor", T(msgPropTitleSwitchOffColor), msgPropGroupIdExpand, false, "TVxComboColorBox", true, 0, 0},
    {"TabStyle", T(msgPropTitleTabStyle), msgPropGroupIdExpand, false, "TVxComboBox", true, 0, 0},
    {"TabDirection", T(msgPropTitleTabDirection), msgPropGroupIdExpand, false, "TVxComboBox", true, 0, 0},
    {"TabColor", T(msgPropTitleTabColor), msgPropGroupIdExpand, false, "TVxComboColorBox", true, 0, 0},
    {"TabEdge", T(msgPropTitleTabEdge), msgPropGroupIdExpand, false, "TVxSpinBox", true, 0, 0},
    {"PageContrlShape", T(msgPropTitleShapeType), msgPropGroupIdExpand, false, "TVxComboBox", true, 0, 0},
    {"VTabDirection", T(msgPropTitleDirection), msgPropGroupIdExpand, false, "TVxComboBox", true, 0, 0},
    {"HTabDirection", T(msgPropTitleDirection), msgPropGroupIdExpand, false, "TVxComboBox", true, 0, 0},
    {"VCurlyDirection", T(msgPropTitleDirection), msgPropGroupIdExpand, false, "TVxComboBox", true, 0, 0},
    {"HCurlyDirection", T(msgPropTitleDirection), msgPropGroupIdExpand, false, "TVxComboBox", true, 0, 0},
    {"ScreenDirection", T(msgPropTitleDirection), msgPropGroupIdExpand, false, "TIconEnumGroup", true, 0, 0},
    {"KeyBoardDirection", T(msgPropTitleDirection), msgPropGroupIdExpand, false, "TIconEnumGroup", true, 0, 0},
    {"PointyDirection", T(msgPropTitleDirection), msgPropGroupIdExpand, false, "TIconEnumGroup", true, 0, 0},
    {"ShowSeparator", T(msgPropTitleShowSeparator), msgPropGroupIdExpand, false, "TCheckBox", true, 0, 0},
    {"SeparatorMargin", T(msgPropTitleSeparatorMargin), msgPropGroupIdExpand, false, "TVxSpinBox", true, 0, 0},
    {"SeparatorColor", T(msgPropTitleSplitterColor), msgPropGroupIdExpand, false, "TVxComboColorBox", true, 0, 0},
    {"NodeIconStyle", T(msgPropTitleIconStyle), msgPropGroupIdExpand, false, "TVxComboBox", true, 0, 0},
    {"TrackColor", T(msgPropTitleSliderTrackColor), msgPropGroupIdExpand, false, "TVxComboColorBox", true, 0, 0},
    {"SliderShapeType", T(msgPropTitleSliderShapeType), msgPropGroupIdExpand, false, "TVxComboBox", true, 0, 0},
    {"IconVisible", T(msgPropTitleIconVisible), msgPropGroupIdExpand, false, "TCheckBox", true, 0, 0},
    {"AxisVisible", T(msgPropTitleAxisVisible), msgPropGroupIdExpand, false, "TCheckBox", true, 0, 0},
    {"CheckBoxVisible", T(msgPropTitleCheckBoxVisible), msgPropGroupIdExpand, false, "TCheckBox", true, 0, 0},
    {"TreeLineVisible", T(msgPropTitleTreeLineVisible), msgPropGroupIdExpand, false, "TCheckBox", true, 0, 0},
    {"AvatarTypeEnum", T(msgPropTitleAvatarStyle), msgPropGroupIdExpand, false, "TIconEnumGroup", true, 0, 0},
    {"AvatarShapeStyle", T(msgPropTitleAvatarShapeStyle), msgPropGroupIdExpand, false, "TVxComboBox", true, 0, 0},
    {"IconColorStyle", T(msgPropTitleIconColorStyle), msgPropGroupIdExpand, false, "TVxComboBox", true, 0, 0},
    {"AvatarBorderColor", T(msgPropTitleAvatarBorderColor), msgPropGroupIdExpand, false, "TVxComboColorBox", true, 0, 0},
    {"AvatarColor", T(msgPropTitleAvatarColor), msgPropGroupIdExpand, false, "TVxComboColorBox", true, 0, 0},
    {"SliderColor", T(msgPropTitleSliderColor), msgPropGroupIdExpand, false, "TVxComboColorBox", true, 0, 0},
    {"DataGridHeaderHeight", T(msgPropTitleDataGridHeaderHeight), msgPropGroupIdExpand, false, "TVxSpinBox", true, 0, 0},
    {"HeaderColor", T(msgPropTitleHeaderColor), msgPropGroupIdExpand, false, "TVxComboColorBox", true, 0, 0},
    {"HeaderTextColor", T(msgPropTitleHeaderTextColor), msgPropGroupIdExpand, false, "TVxComboColorBox", true, 0, 0},
    {"PlaceHolder", T(msgPropTitleTextInputPlaceHolder), msgPropGroupIdText, false, "TEdit", true, 0, 0},
    {"InputModel", T(msgPropTitleTextInputMask), msgPropGroupIdText, false, "TVxComboBox", true, 0, 0},
    {"TriangleType", T(msgPropTitleTriangleType), msgPropGroupIdExpand, false, "TVxComboBox", true, 0, 0},
    {"Interval", T(msgPropTitleInterval), msgPropGroupIdExpand, false, "TVxSpinBox", true, 0, 0},
    {"SeparatorDashMode", T(msgPropTitleSeparatorDashMode), msgPropGroupIdExpand, false, "TVxComboBox", true, 0, 0},
    {"SeparatorThickness", T(msgPropTitleSeparatorThickness), msgPropGroupIdExpand, false, "TVxSpinBox", true, 0, 0},
    {"TableStyle", T(msgPropTitleTableStyle), msgPropGroupIdExpand, false, "TVxComboBox", true, 0, 0},
    {"ScrollDirection", F("滚动方向"), msgPropGroupIdExpand, false, "TVxComboBox", true, 0, 0},
    {"ScrollSpeed", F("滚动速度(px/s)"), msgPropGroupIdExpand, false, "TVxSpinBox", true, 0, 0},
    {"IsLoop", F("是否循环"), msgPropGroupIdExpand, false, "TCheckBox", true, 0, 0},
    {"ColorValue", F("测试颜色属性"), msgPropGroupIdExpand, false, "TVxComboColorBox", true, 0, 0},
};

// The live map. Owned and Items hold the same entries, one list to free them and one to hand out,
// so the two must be filled and cleared together.
struct TMapStore
{
    // The only owner of the entries. Each entry is its own heap object, so when the vector grows
    // only the owning pointers move and the plain pointers in Items stay good.
    std::vector<std::unique_ptr<TPropMapEntry>> Owned;
    // Plain pointers in display order. GetItems returns this very list by reference, so clearing
    // it is seen at once by whoever holds that reference.
    QList<TPropMapEntry *> Items;
    // Tests false until Init has made the connection. That is how a second Init avoids a second
    // link, which would rebuild the map twice per language change.
    QMetaObject::Connection LanguageLink;
};

// Gives the one store, created on the first call. Being local to the function, it exists whenever
// it is asked for, even from another file's static initialiser, where a plain global might not be
// constructed yet.
TMapStore &Store()
{
    static TMapStore store;
    return store;
}

// Resolves a title against the language loaded at this moment. A message number wins over a fixed
// text, and a row with neither gets an empty title.
QString RowTitle(const TTitleSpec &ATitle)
{
    if (ATitle.MsgID >= 0)
        return MessageStrs[TBrimMessageID(ATitle.MsgID)];
    // Decoded as UTF-8 because the fixed titles hold Chinese characters; a Latin-1 conversion
    // would make one wrong character out of each byte.
    if (ATitle.Fixed)
        return QString::fromUtf8(ATitle.Fixed);
    return QString();
}

} // namespace

// Returns the store's own list, not a copy. A rebuild clears and refills this same list, so a loop
// over it must not run anything that can change the language. Repeated names appear as often as
// the table has them, HCurlyDirection three times.
const QList<TPropMapEntry *> &TPropMap::GetItems()
{
    return Store().Items;
}

// Gives the entry of the table's first row, which is Caption once the map is filled.
TPropMapEntry *TPropMap::GetFirstItem()
{
    // QList::first() requires a non-empty list. The test turns a call made before the first
    // language is loaded into an exception instead of undefined behaviour.
    if (Store().Items.isEmpty())
        throw EListError(QStringLiteral("Argument out of range"));
    return Store().Items.first();
}

// Searches in row order, so the earliest of several rows with one name answers. For TrackColor
// that is the row with the progress title; the later one with the slider title is reached only by
// walking GetItems.
TPropMapEntry *TPropMap::GetItem(const QString &APropName)
{
    // Replacing this scan by a hash or a sorted search would have to keep the rule that the first
    // row wins, as well as the comparison without case.
    for (TPropMapEntry *entry : Store().Items)
        if (entry->Name.compare(APropName, Qt::CaseInsensitive) == 0)
            return entry;
    // Reached for a name that no row has and for a map that is not filled yet. Callers must test
    // for null, as the two look-ups below do.
    return nullptr;
}

// Gives an empty string for an unknown property. KindOf asks here whether an enumeration is to be
// shown as icons, so while the map is still empty it treats every by-value enumeration as a plain
// list.
QString TPropMap::FindPropControlClassName(const QString &APropName)
{
    const TPropMapEntry *entry = GetItem(APropName);
    return entry ? entry->PropControlClassName : QString();
}

// An unknown property gives false and so stays out of a format copy. RegisterPropertyPanel passes
// this function itself as the filter, so a change of its parameters or result also affects that
// registration.
bool TPropMap::GetIsSupportStyleCopy(const QString &APropName)
{
    const TPropMapEntry *entry = GetItem(APropName);
    return entry && entry->IsSupportStyleCopy;
}

// Appends one entry made from texts that are already translated. It checks nothing itself: an
// empty name or group is stored and found later by CheckItems, and a repeated name is simply added
// again.
void TPropMap::AddItem(const QString &AName, const QString &ATitle, const QString &ACategoryID,
                       bool AIsSupportState, const QString &APropControlClassName, bool AIsSupportStyleCopy,
                       float ATitleWidth, float APropItemSize)
{
    auto entry = std::make_unique<TPropMapEntry>();
    // The size before the append, so Caption gets 0, IsShow 1 and X 7. The number equals the row's
    // place in MapRows only because LoadItems empties the list first.
    entry->Index = int(Store().Items.size());
    entry->Name = AName;
    entry->Title = ATitle;
    entry->CategoryID = ACategoryID;
    entry->IsSupportState = AIsSupportState;
    entry->IsSupportStyleCopy = AIsSupportStyleCopy;
    entry->PropControlClassName = APropControlClassName;
    entry->TitleWidth = ATitleWidth;
    entry->PropItemSize = APropItemSize;
    // The plain pointer has to be taken before the next line moves the entry away. With the two
    // lines exchanged, entry would already be null and the list would fill with null pointers.
    Store().Items.append(entry.get());
    Store().Owned.push_back(std::move(entry));
}

// Rebuilds the whole map from MapRows. All entries are destroyed and made anew, so pointers handed
// out earlier dangle afterwards, even when the language is the same as before.
void TPropMap::LoadItems()
{
    // The plain pointers go before their owners, so Items at no moment lists entries that are
    // already freed.
    Store().Items.clear();
    Store().Owned.clear();
    // Titles and groups are read from MessageStrs here, so the texts of the new language must be
    // in place before this loop runs.
    for (const TMapRow &row : MapRows)
        AddItem(QString::fromUtf8(row.Name), RowTitle(row.Title), MessageStrs[row.Category], row.IsSupportState,
                QString::fromUtf8(row.PropControlClassName), row.IsSupportStyleCopy, row.TitleWidth,
                row.PropItemSize);
    // Index decides the display order. AddItem numbers the entries 0, 1, 2 and so on as the rows
    // come, so the order of MapRows is the order on screen; to move a property, move its row.
    std::stable_sort(Store().Items.begin(), Store().Items.end(),
                     [](const TPropMapEntry *a, const TPropMapEntry *b) { return a->Index < b->Index; });
}

// Throws at the first entry without a name or a group text. The number in the message is the row's
// place counted from 0, so 14 points to CellFillColor. A missing title is allowed, because rows
// made with N() have none.
void TPropMap::CheckItems()
{
    // An empty CategoryID means that the loaded language has no text for the group's message, so
    // the cause may lie in the language texts and not in the table.
    for (const TPropMapEntry *entry : Store().Items)
        if (entry->Name.isEmpty() || entry->CategoryID.isEmpty())
            throw EAssertionFailed(QStringLiteral("Property map entry %1 has no name or no group").arg(entry->Index));
}

// The check comes second because it looks at the entries just made. If it throws, the old entries
// are already gone and the new ones, including the faulty one, stay in the map.
void TPropMap::Reload()
{
    LoadItems();
    CheckItems();
}

// Links the map to the language and fills it if texts are already there. Called before the first
// language, it only makes the link, and the later change signal does the first fill. Called again
// with texts loaded, it keeps the link but still rebuilds the map, so entries held by callers go
// stale then too.
void TPropMap::Init()
{
    TMapStore &store = Store();
    // A connection object that was never assigned converts to false. The language manager is both
    // the sender and the context object, so the link ends when the manager is destroyed.
    if (!store.LanguageLink)
        store.LanguageLink = QObject::connect(LanguageManager.Get(), &TLanguageManager::LanguageChanged,
                                              LanguageManager.Get(), [] { TPropMap::Reload(); });
    // Before the first language the texts are empty and the map stays empty.
    if (!MessageStrs[msgOK].isEmpty())
        Reload();
}

// Fills the map and gives the page worker its style filter. The filter is a function that searches
// the map at each call, so it follows every rebuild without being registered again. Until the map
// is filled it answers false for every property.
void RegisterPropertyPanel()
{
    TPropMap::Init();
    // The format painter copies what the map marks as style.
    TBrimPageWorker::RegisterStyleCopyFilter(&TPropMap::GetIsSupportStyleCopy);
}
