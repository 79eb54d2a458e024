// The property map row by row, its look-ups and its rebuild on a language
// change, and the hidden-enumeration rule of a property row.
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/language/UMessageID.h"
#include "properties/UBrimPropConsts.h"
#include "properties/UBrimPropertyTypes.h"
#include "support/TestSupport.h"
#include "talvik/TalvikError.h"

#include <QScopeGuard>
#include <gtest/gtest.h>

namespace {

// Expected contents of one row of the property map. EveryRowMatchesItsDefinition takes each of
// these, fetches the entry at the same position in TPropMap::GetItems() and compares field by
// field. Texts are held indirectly: the title as a message name and the group as a short key,
// which MsgText and GroupText turn into the text of the current language just before the
// comparison. A row therefore stays right whichever language is active.
struct TMapCase
{
    // Both the position in the map's list and the value the entry must store in its own Index, so
    // a row that was moved without renumbering fails.
    int Index;
    // Not unique. IndicatorColor and TrackColor appear twice and HCurlyDirection three times, so a
    // name alone does not identify a row.
    const char *Name;
    const char *TitleMsg; // message of the title; "" for a fixed or no title
    // Read only when TitleMsg is empty. Rows 194 to 197 use it for titles that are the same in
    // each language; the other rows leave it empty.
    const char *FixedTitle;
    // A key for GroupText, not the text an entry carries. "Extension", for example, stands for
    // whatever msgPropGroupIdExpand reads in the current language.
    const char *Group;
    // Compared as a plain class name, so the test needs no editor widget to exist.
    const char *Editor;
    bool State;
    bool Copy;
    // Zero where the map sets no width of its own. Only X, Y, Width and Height have one, 12 each.
    float TitleWidth;
    // Zero where the map sets no size. The four position and size rows have 92, and the text rows
    // from TextFontFamily to TextColor have one each, from 22 to 96.
    float ItemSize;
};

// The rows stand in map order and their indexes run from 0 to 197 without a gap. Inserting a
// property in the middle shifts the index of each row after it, and the tests below also hold some
// of these numbers literally: the count 198 and the indexes 48, 90 and 93 of repeated names. Those
// have to be changed together with the table.
const TMapCase MapCases[] = {
    {0, "Caption", "msgPropTitleCaption", "", "Basic", "TEdit", false, false, 0, 0},
    {1, "IsShow", "msgPropTitleVisible", "", "Basic", "TCheckBox", true, false, 0, 0},
    {2, "TooltipDirection", "", "", "Basic", "TIconEnumGroup", false, true, 0, 0},
    {3, "LinkEvent", "msgTrigger", "", "Basic", "TVxComboBox", false, false, 0, 0},
    {4, "Animate", "msgPropTitleAnimation", "", "Basic", "TVxComboBox", false, false, 0, 0},
    {5, "LinkAniDuration", "msgPropTitleAnimateDuration", "", "Basic", "TVxSpinBox", false, false, 0, 0},
    {6, "LinkAniAutoDelay", "msgPropTitleAnimateAutoDelay", "", "Basic", "TVxSpinBox", false, false, 0, 0},
    {7, "X", "msgPropTitleX", "", "Basic", "TVxSpinBox", true, false, 12, 92},
    {8, "Y", "msgPropTitleY", "", "Basic", "TVxSpinBox", true, false, 12, 92},
    {9, "Width", "msgPropTitleWidth", "", "Basic", "TVxSpinBox", true, false, 12, 92},
    {10, "Height", "msgPropTitleHeight", "", "Basic", "TVxSpinBox", true, false, 12, 92},
    {11, "IsAutoSize", "msgPropTitleAutoSize", "", "Basic", "TCheckBox", false, false, 0, 0},
    {12, "Color", "msgPropTitleColor", "", "Basic", "TVxComboColorBox", true, true, 0, 0},
    {13, "Alpha100", "msgPropTitleAlpha", "", "Basic", "TVxSpinBox", true, true, 0, 0},
    {14, "CellFillColor", "msgPropTitleCellFillColor", "", "Cell", "TVxComboColorBox", false, true, 0, 0},
    {15, "CellWidth", "msgPropTitleCellWidth", "", "Cell", "TVxSpinBox", false, true, 0, 0},
    {16, "CellHeight", "msgPropTitleCellHeight", "", "Cell", "TVxSpinBox", false, true, 0, 0},
    {17, "CellLineVisible", "msgPropTitleCellLineVisible", "", "Cell", "TCheckBox", false, true, 0, 0},
    {18, "CellLineColor", "msgPropTitleCellLineColor", "", "Cell", "TVxComboColorBox", false, true, 0, 0},
    {19, "CellLineDashMode", "msgPropTitleCellLineDashMode", "", "Cell", "TVxComboBox", false, true, 0, 0},
    {20, "CellLineWidth", "msgPropTitleCellLineWidth", "", "Cell", "TVxSpinBox", false, true, 0, 0},
    {21, "BorderVisible", "msgPropTitleBorderVisible", "", "Border", "TCheckBox", true, true, 0, 0},
    {22, "BorderMode", "msgPropTitleShapeRectBorderMode", "", "Border", "TRectangleBorderModeSelector", false, true, 0, 0},
    {23, "BorderColor", "msgPropTitleBorderColor", "", "Border", "TVxComboColorBox", true, true, 0, 0},
    {24, "DashMode", "msgDashMode", "", "Border", "TVxComboBox", true, true, 0, 0},
    {25, "Thickness", "msgThickness", "", "Border", "TVxSpinBox", true, true, 0, 0},
    {26, "UseShadowEffect", "msgPropTitleUseShadowEffect", "", "Shadow", "TCheckBox", false, true, 0, 0},
    {27, "ShadowColor", "msgPropTitleShadowColor", "", "Shadow", "TVxComboColorBox", false, true, 0, 0},
    {28, "ShadowOffset", "msgPropTitleShadowOffset", "", "Shadow", "TVxSpinBox", false, true, 0, 0},
    {29, "ShadowBlur", "msgPropTitleShadowBlur", "", "Shadow", "TVxSpinBox", false, true, 0, 0},
    {30, "ShadowAngle", "msgPropTitleShadowAngle", "", "Shadow", "TVxSpinBox", false, true, 0, 0},
    {31, "SelectedIndex", "msgPropTitleSelectedIndex", "", "Selection", "TVxComboBox", false, false, 0, 0},
    {32, "SelectedTextColor", "msgPropTitleSelectedTextColor", "", "Selection", "TVxComboColorBox", false, true, 0, 0},
    {33, "SelectedColor", "msgPropTitleSelectedColor", "", "Selection", "TVxComboColorBox", false, true, 0, 0},
    {34, "IconBorderMode", "msgPropTitleStyle", "", "Extension", "TVxComboBox", false, false, 0, 0},
    {35, "ShapeTypeEnum", "", "", "Extension", "TIconEnumGroup", false, true, 0, 0},
    {36, "Style", "msgPropTitleStyle", "", "Extension", "TVxComboBox", false, true, 0, 0},
    {37, "IconSize", "msgPropTitleIconSize", "", "Extension", "TVxSpinBox", true, true, 0, 0},
    {38, "IconColor", "msgPropTitleIconColor", "", "Extension", "TVxComboColorBox", true, true, 0, 0},
    {39, "HoveredColor", "msgPropTitleHoveredColor", "", "Extension", "TVxComboColorBox", false, true, 0, 0},
    {40, "ShowHover", "msgPropTitleShowHover", "", "Extension", "TCheckBox", false, true, 0, 0},
    {41, "Size", "msgPropTitleSize", "", "Extension", "TVxSpinBox", true, true, 0, 0},
    {42, "ShowText", "msgPropTitleShowText", "", "Extension", "TCheckBox", true, true, 0, 0},
    {43, "TriangleDirection", "msgPropTitleShapeTriangleDirection", "", "Extension", "TVxComboBox", true, true, 0, 0},
    {44, "BackgroundColor", "msgBackColor", "", "Extension", "TVxComboColorBox", true, true, 0, 0},
    {45, "ForegroundColor", "msgForeColor", "", "Extension", "TVxComboColorBox", true, true, 0, 0},
    {46, "IsShowIndicator", "msgPropTitleShowIndicator", "", "Extension", "TCheckBox", false, true, 0, 0},
    {47, "IndicatorType", "msgPropTitleIndicatorType", "", "Extension", "TVxComboBox", false, true, 0, 0},
    {48, "IndicatorColor", "msgForeColor", "", "Extension", "TVxComboColorBox", true, true, 0, 0},
    {49, "IndicatorDirection", "msgPropTitleIndicatorDirection", "", "Extension", "TVxComboBox", false, true, 0, 0},
    {50, "IndicatorPercentWidth", "msgPropTitleIndicatorPercentWidth", "", "Extension", "TVxSpinBox", false, true, 0, 0},
    {51, "IndicatorHeight", "msgPropTitleIndicatorHeight", "", "Extension", "TVxSpinBox", false, true, 0, 0},
    {52, "DividerPercentHeight", "msgPropTitleDividerPercentHeight", "", "Extension", "TVxSpinBox", true, true, 0, 0},
    {53, "DividerColor", "msgPropTitleDividerColor", "", "Extension", "TVxComboColorBox", true, true, 0, 0},
    {54, "Radius", "msgRadius", "", "Extension", "TVxSpinBox", true, true, 0, 0},
    {55, "RadiusIsPercent", "msgPropTitleRadiusIsPercent", "", "Extension", "TCheckBox", false, true, 0, 0},
    {56, "IsCurved", "msgPropTitleArrowIsCurved", "", "Extension", "TCheckBox", false, true, 0, 0},
    {57, "ArrowPointShowModes", "msgPropTitleArrowShowPoint", "", "Extension", "TSetPropPanel", false, true, 0, 0},
    {58, "Text", "msgPropTitleText", "", "Text", "TEdit", true, false, 0, 0},
    {59, "MultilineText", "msgPropTitleText", "", "Text", "TButton", true, false, 0, 0},
    {60, "TextFontFamily", "", "", "Text", "TFontSelector", false, true, 0, 96},
    {61, "FontWeightStyle", "", "", "Text", "TVxComboBox", false, true, 0, 78},
    {62, "TextSize", "", "", "Text", "TNumberComboEdit", true, true, 0, 52},
    {63, "StylesEnum", "", "", "Text", "TIconEnumGroup", false, true, 0, 80},
    {64, "TextHAlignEnum", "", "", "Text", "TIconEnumGroup", false, true, 0, 60},
    {65, "TextVAlignEnum", "", "", "Text", "TIconEnumGroup", false, true, 0, 60},
    {66, "TextColor", "", "", "Text", "TVxComboColorBox", true, true, 0, 22},
    {67, "LineSpacingMultiple", "msgPropTitleTextLineSpacingMultipe", "", "Text", "TVxSpinBox", false, true, 0, 0},
    {68, "IsAutoTextColor", "msgPropTitleTextAutoColor", "", "Text", "TCheckBox", false, false, 0, 0},
    {69, "IsTextPosCenter", "msgPropTitleArrowTextPosCenter", "", "Text", "TCheckBox", false, true, 0, 0},
    {70, "TextBackgroundColor", "msgPropTitleArrowTextBackgroundColor", "", "Text", "TVxComboColorBox", false, true, 0, 0},
    {71, "TextBorderColor", "msgPropTitleArrowTextShowBorder", "", "Text", "TVxComboColorBox", false, true, 0, 0},
    {72, "TextPadding", "msgPropTitleTextPadding", "", "Text", "TVxSpinBox", false, true, 0, 0},
    {73, "TextWordWrap", "msgPropTitleTextWordWrap", "", "Text", "TCheckBox", false, true, 0, 0},
    {74, "IsInterlace", "msgPropTitleInterlaced", "", "Extension", "TCheckBox", false, true, 0, 0},
    {75, "InterlaceColor", "msgPropTitleInterlaceColor", "", "Extension", "TVxComboColorBox", true, true, 0, 0},
    {76, "IsOpen", "msgPropTitleIsOpen", "", "Extension", "TCheckBox", true, true, 0, 0},
    {77, "Enabled", "msgPropTitleEnabled", "", "Extension", "TCheckBox", true, true, 0, 0},
    {78, "ShowVerticalScrollBar", "msgPropTitleVertScrollBar", "", "Extension", "TCheckBox", false, true, 0, 0},
    {79, "VScrollProgress", "msgPropTitleVertProgress", "", "Extension", "TVxSpinBox", true, true, 0, 0},
    {80, "ShowHorizontalScrollBar", "msgPropTitleHoriScrollBar", "", "Extension", "TCheckBox", false, true, 0, 0},
    {81, "HScrollProgress", "msgPropTitleHoriProgress", "", "Extension", "TVxSpinBox", true, true, 0, 0},
    {82, "Status", "msgPropTitleStatus", "", "Extension", "TVxComboBox", true, true, 0, 0},
    {83, "ButtonStatus", "msgPropTitleStatus", "", "Extension", "TVxComboBox", false, true, 0, 0},
    {84, "TabHeight", "msgPropTitleTabHeight", "", "Extension", "TVxSpinBox", false, true, 0, 0},
    {85, "TabWidth", "msgPropTitleTabWidth", "", "Extension", "TVxSpinBox", false, true, 0, 0},
    {86, "IsShowHead", "msgPropTitleShowHead", "", "Extension", "TCheckBox", false, true, 0, 0},
    {87, "TipDirection", "msgPropTitleDirection", "", "Extension", "TVxComboBox", false, true, 0, 0},
    {88, "CheckBoxStatus", "msgPropTitleState", "", "Extension", "TVxComboBox", true, true, 0, 0},
    {89, "Progress", "msgPropTitleProgressValue", "", "Extension", "TVxSpinBox", true, true, 0, 0},
    {90, "TrackColor", "msgPropTitleProgressTrackColor", "", "Extension", "TVxComboColorBox", false, true, 0, 0},
    {91, "IndicatorColor", "msgPropTitleProgressIndicatorColor", "", "Extension", "TVxComboColorBox", false, true, 0, 0},
    {92, "BarStyle", "msgPropTitleProgressStyle", "", "Extension", "TVxComboBox", true, true, 0, 0},
    {93, "HCurlyDirection", "msgPropTitleHCurlyDirection", "", "Extension", "TVxComboBox", false, true, 0, 0},
    {94, "HCurlyDirection", "msgPropTitleHCurlyDirection", "", "Extension", "TVxComboBox", false, true, 0, 0},
    {95, "TabPosition", "msgPropTitleTabPosition", "", "Extension", "TVxComboBox", false, true, 0, 0},
    {96, "BtnSelection", "msgPropTitleAlertButtonSelection", "", "Extension", "TVxComboBox", false, true, 0, 0},
    {97, "IsFullScreen", "msgPropTitleIphoneFullScreen", "", "Extension", "TCheckBox", true, true, 0, 0},
    {98, "Transparent", "msgPropTitleTransparent", "", "Extension", "TCheckBox", true, true, 0, 0},
    {99, "PhoneStatus", "msgPropTitlePhoneState", "", "Extension", "TIconEnumGroup", false, true, 0, 0},
    {100, "ShowBack", "msgPropTitleActionBarShowBack", "", "Extension", "TCheckBox", false, true, 0, 0},
    {101, "ShowMenu", "msgPropTitleActionBarShowMenu", "", "Extension", "TCheckBox", false, true, 0, 0},
    {102, "StrokeThickness", "msgThickness", "", "Extension", "TVxSpinBox", false, true, 0, 0},
    {103, "TextDirection", "msgPropTitleTextDirection", "", "Extension", "TVxComboBox", false, true, 0, 0},
    {104, "ItemHeight", "msgPropTitleItemHeight", "", "Extension", "TVxSpinBox", false, true, 0, 0},
    {105, "ShowMin", "msgPropTitleShowMin", "", "Extension", "TCheckBox", false, true, 0, 0},
    {106, "ShowMax", "msgPropTitleShowMax", "", "Extension", "TCheckBox", false, true, 0, 0},
    {107, "ShowClose", "msgPropTitleShowClose", "", "Extension", "TCheckBox", false, true, 0, 0},
    {108, "ShowDrag", "msgPropTitleShowDrag", "", "Extension", "TCheckBox", false, true, 0, 0},
    {109, "TopHeight", "msgPropTitleTitleBarHeight", "", "Extension", "TVxSpinBox", false, true, 0, 0},
    {110, "BottomHeight", "msgPropTitleStatusBarHeight", "", "Extension", "TVxSpinBox", false, true, 0, 0},
    {111, "ShowIcon", "msgPropTitleShowIcon", "", "Extension", "TCheckBox", true, true, 0, 0},
    {112, "IsUnfolded", "msgPropTitleUnfolded", "", "Extension", "TCheckBox", true, false, 0, 0},
    {113, "RotationAngle", "msgPropTitleRotationAngle", "", "Extension", "TVxComboBox", true, true, 0, 0},
    {114, "CanInput", "msgPropTitleEnableInput", "", "Extension", "TCheckBox", false, true, 0, 0},
    {115, "RowCount", "msgPropTitleMaxRowCount", "", "Extension", "TVxSpinBox", false, true, 0, 0},
    {116, "FlipHorizontal", "msgPropTitleFlipHorizontal", "", "Extension", "TCheckBox", true, true, 0, 0},
    {117, "FlipVertical", "msgPropTitleFlipVertical", "", "Extension", "TCheckBox", true, true, 0, 0},
    {118, "ShowHLine", "msgPropTitleShowHLine", "", "Extension", "TCheckBox", false, true, 0, 0},
    {119, "ShowVLine", "msgPropTitleShowVLine", "", "Extension", "TCheckBox", false, true, 0, 0},
    {120, "FitMode", "msgPropTitleFitMode", "", "Extension", "TVxComboBox", false, true, 0, 0},
    {121, "ColumnCount", "msgPropTitleColumnCount", "", "Extension", "TVxSpinBox", false, true, 0, 0},
    {122, "RepeatLayout", "msgPropTitleLayout", "", "Extension", "TVxComboBox", false, true, 0, 0},
    {123, "ColumnGap", "msgPropTitleColumnGap", "", "Extension", "TVxSpinBox", false, true, 0, 0},
    {124, "RowGap", "msgPropTitleRowGap", "", "Extension", "TVxSpinBox", false, true, 0, 0},
    {125, "Gap", "msgPropTitleGap", "", "Extension", "TVxSpinBox", true, true, 0, 0},
    {126, "IsShowTabBar", "msgPropTitleShowStickyNoteTabBar", "", "Extension", "TCheckBox", false, true, 0, 0},
    {127, "RadioDirection", "msgPropTitleRadioDirection", "", "Extension", "TIconEnumGroup", false, true, 0, 0},
    {128, "ContentLayout", "msgPropTitleContentLayout", "", "Extension", "TVxComboBox", false, true, 0, 0},
    {129, "KeyboardType", "msgPropTitleKeyboardType", "", "Extension", "TVxComboBox", false, true, 0, 0},
    {130, "ShowAlarm", "msgPropTitleShowAlarm", "", "Extension", "TCheckBox", true, true, 0, 0},
    {131, "AlarmColor", "msgPropTitleAlarmColor", "", "Extension", "TVxComboColorBox", true, true, 0, 0},
    {132, "AlarmText", "msgPropTitleAlarmText", "", "Extension", "TEdit", true, false, 0, 0},
    {133, "IsShowBackground", "msgShowBackground", "", "Interactions", "TCheckBox", false, true, 0, 0},
    {134, "IsBackgroundFade", "msgPropTitlePopupBackgroundFade", "", "Interactions", "TCheckBox", false, true, 0, 0},
    {135, "PositionPolicy", "msgPropTitlePopupPositionPolicy", "", "Interactions", "TVxComboBox", false, false, 0, 0},
    {136, "PositionScreenMode", "msgPropTitlePopupLocalModeWhenScreen", "", "Interactions", "TVxComboBox", false, false, 0, 0},
    {137, "PositionComMode", "msgPropTitlePopupLocalModeWhenSource", "", "Interactions", "TVxComboBox", false, false, 0, 0},
    {138, "PositionMargin", "msgPropTitlePopupPositionMargin", "", "Interactions", "TVxSpinBox", false, false, 0, 0},
    {139, "AniType", "msgPropTitleAniType", "", "Interactions", "TVxComboBox", false, false, 0, 0},
    {140, "AniType_Mobile", "msgPropTitleAniType", "", "Interactions", "TVxComboBox", false, false, 0, 0},
    {141, "AniDuration", "msgPropTitleAnimateDuration", "", "Interactions", "TVxSpinBox", false, false, 0, 0},
    {142, "DelayBeforePopup", "msgPropTitlePopupPopupDelay", "", "Interactions", "TVxSpinBox", false, false, 0, 0},
    {143, "IsAutoPlay", "msgPropTitlePopupAutoPlay", "", "Interactions", "TCheckBox", false, false, 0, 0},
    {144, "PlayInterval", "msgPropTitlePlayInterval", "", "Interactions", "TVxSpinBox", false, false, 0, 0},
    {145, "DrawerSlideDirection", "msgPropTitleSlidingDrawerDirection", "", "Interactions", "TVxComboBox", false, false, 0, 0},
    {146, "CloseByClickMode", "msgPropTitlePopupCloseByClickMode", "", "Interactions", "TVxComboBox", false, false, 0, 0},
    {147, "IsModalStatus", "msgPropTitlePopupIsModal", "", "Interactions", "TCheckBox", false, false, 0, 0},
    {148, "CanHoriScroll", "msgPropTitleCanHoriScroll", "", "Interactions", "TCheckBox", false, false, 0, 0},
    {149, "CanVertScroll", "msgPropTitleCanVertScroll", "", "Interactions", "TCheckBox", false, false, 0, 0},
    {150, "ShowScrollBars", "msgPropTitleShowScrollBars", "", "Interactions", "TCheckBox", false, false, 0, 0},
    {151, "IsCommentCom", "msgPropTitleIsCommentCom", "", "Description", "TCheckBox", false, false, 0, 0},
    {152, "RemarkText", "msgPropTitleRemark", "", "Description", "TButton", false, false, 0, 0},
    {153, "ExternalURL", "msgPropTitleExternalUrl", "", "Description", "TEdit", false, false, 0, 0},
    {154, "OnColor", "msgPropTitleSwitchOnColor", "", "Extension", "TVxComboColorBox", false, true, 0, 0},
    {155, "OffColor", "msgPropTitleSwitchOffColor", "", "Extension", "TVxComboColorBox", false, true, 0, 0},
    {156, "TabStyle", "msgPropTitleTabStyle", "", "Extension", "TVxComboBox", false, true, 0, 0},
    {157, "TabDirection", "msgPropTitleTabDirection", "", "Extension", "TVxComboBox", false, true, 0, 0},
    {158, "TabColor", "msgPropTitleTabColor", "", "Extension", "TVxComboColorBox", false, true, 0, 0},
    {159, "TabEdge", "msgPropTitleTabEdge", "", "Extension", "TVxSpinBox", false, true, 0, 0},
    {160, "PageContrlShape", "msgPropTitleShapeType", "", "Extension", "TVxComboBox", false, true, 0, 0},
    {161, "VTabDirection", "msgPropTitleDirection", "", "Extension", "TVxComboBox", false, true, 0, 0},
    {162, "HTabDirection", "msgPropTitleDirection", "", "Extension", "TVxComboBox", false, true, 0, 0},
    {163, "VCurlyDirection", "msgPropTitleDirection", "", "Extension", "TVxComboBox", false, true, 0, 0},
    {164, "HCurlyDirection", "msgPropTitleDirection", "", "Extension", "TVxComboBox", false, true, 0, 0},
    {165, "ScreenDirection", "msgPropTitleDirection", "", "Extension", "TIconEnumGroup", false, true, 0, 0},
    {166, "KeyBoardDirection", "msgPropTitleDirection", "", "Extension", "TIconEnumGroup", false, true, 0, 0},
    {167, "PointyDirection", "msgPropTitleDirection", "", "Extension", "TIconEnumGroup", false, true, 0, 0},
    {168, "ShowSeparator", "msgPropTitleShowSeparator", "", "Extension", "TCheckBox", false, true, 0, 0},
    {169, "SeparatorMargin", "msgPropTitleSeparatorMargin", "", "Extension", "TVxSpinBox", false, true, 0, 0},
    {170, "SeparatorColor", "msgPropTitleSplitterColor", "", "Extension", "TVxComboColorBox", false, true, 0, 0},
    {171, "NodeIconStyle", "msgPropTitleIconStyle", "", "Extension", "TVxComboBox", false, true, 0, 0},
    {172, "TrackColor", "msgPropTitleSliderTrackColor", "", "Extension", "TVxComboColorBox", false, true, 0, 0},
    {173, "SliderShapeType", "msgPropTitleSliderShapeType", "", "Extension", "TVxComboBox", false, true, 0, 0},
    {174, "IconVisible", "msgPropTitleIconVisible", "", "Extension", "TCheckBox", false, true, 0, 0},
    {175, "AxisVisible", "msgPropTitleAxisVisible", "", "Extension", "TCheckBox", false, true, 0, 0},
    {176, "CheckBoxVisible", "msgPropTitleCheckBoxVisible", "", "Extension", "TCheckBox", false, true, 0, 0},
    {177, "TreeLineVisible", "msgPropTitleTreeLineVisible", "", "Extension", "TCheckBox", false, true, 0, 0},
    {178, "AvatarTypeEnum", "msgPropTitleAvatarStyle", "", "Extension", "TIconEnumGroup", false, true, 0, 0},
    {179, "AvatarShapeStyle", "msgPropTitleAvatarShapeStyle", "", "Extension", "TVxComboBox", false, true, 0, 0},
    {180, "IconColorStyle", "msgPropTitleIconColorStyle", "", "Extension", "TVxComboBox", false, true, 0, 0},
    {181, "AvatarBorderColor", "msgPropTitleAvatarBorderColor", "", "Extension", "TVxComboColorBox", false, true, 0, 0},
    {182, "AvatarColor", "msgPropTitleAvatarColor", "", "Extension", "TVxComboColorBox", false, true, 0, 0},
    {183, "SliderColor", "msgPropTitleSliderColor", "", "Extension", "TVxComboColorBox", false, true, 0, 0},
    {184, "DataGridHeaderHeight", "msgPropTitleDataGridHeaderHeight", "", "Extension", "TVxSpinBox", false, true, 0, 0},
    {185, "HeaderColor", "msgPropTitleHeaderColor", "", "Extension", "TVxComboColorBox", false, true, 0, 0},
    {186, "HeaderTextColor", "msgPropTitleHeaderTextColor", "", "Extension", "TVxComboColorBox", false, true, 0, 0},
    {187, "PlaceHolder", "msgPropTitleTextInputPlaceHolder", "", "Text", "TEdit", false, true, 0, 0},
    {188, "InputModel", "msgPropTitleTextInputMask", "", "Text", "TVxComboBox", false, true, 0, 0},
    {189, "TriangleType", "msgPropTitleTriangleType", "", "Extension", "TVxComboBox", false, true, 0, 0},
    {190, "Interval", "msgPropTitleInterval", "", "Extension", "TVxSpinBox", false, true, 0, 0},
    {191, "SeparatorDashMode", "msgPropTitleSeparatorDashMode", "", "Extension", "TVxComboBox", false, true, 0, 0},
    {192, "SeparatorThickness", "msgPropTitleSeparatorThickness", "", "Extension", "TVxSpinBox", false, true, 0, 0},
    {193, "TableStyle", "msgPropTitleTableStyle", "", "Extension", "TVxComboBox", false, true, 0, 0},
    {194, "ScrollDirection", "", "滚动方向", "Extension", "TVxComboBox", false, true, 0, 0},
    {195, "ScrollSpeed", "", "滚动速度(px/s)", "Extension", "TVxSpinBox", false, true, 0, 0},
    {196, "IsLoop", "", "是否循环", "Extension", "TCheckBox", false, true, 0, 0},
    {197, "ColorValue", "", "测试颜色属性", "Extension", "TVxComboColorBox", false, true, 0, 0},
};

// Turns a short group key of the table into the group text an entry should carry, because
// CategoryID holds the displayed text and not an identifier.
QString GroupText(const QString &AShort)
{
    // Built once, on the first call. It stores message ids rather than texts, so it needs no
    // rebuild when the language changes.
    static const QHash<QString, TBrimMessageID> groups = {
        {QStringLiteral("Basic"), msgPropGroupIdBase},
        {QStringLiteral("Cell"), msgPropGroupIdCell},
        {QStringLiteral("Border"), msgPropGroupIdBorder},
        {QStringLiteral("Shadow"), msgPropGroupShadow},
        {QStringLiteral("Selection"), msgPropGroupIdSelection},
        {QStringLiteral("Extension"), msgPropGroupIdExpand},
        {QStringLiteral("Text"), msgPropGroupIdText},
        {QStringLiteral("Interactions"), msgPropGroupIdInteraction},
        {QStringLiteral("Description"), msgPropGroupIdDescription},
    };
    // The text is fetched anew on each call. An unlisted key would give a default id from value()
    // and so the text of an unrelated message, not an error; a new group key in the table needs
    // its entry above.
    return MessageStrs[groups.value(AShort)];
}

// Finds a message by its name instead of its enumerator, so the table can hold plain strings and a
// misspelt name shows up as a failed row rather than stopping the build.
QString MsgText(const char *AName)
{
    // Left unset on purpose of the out parameter below; it is read only after the look-up has
    // succeeded.
    TBrimMessageID id;
    // An unknown name gives a marker text that no real title equals. A table entry "msgNoSuch"
    // would return "<unknown message msgNoSuch>", so the title comparison fails and prints the
    // name at fault, and MessageStrs is never indexed with an unset id.
    if (!BrimMessageIDFromName(QLatin1String(AName), id))
        return QStringLiteral("<unknown message %1>").arg(QLatin1String(AName));
    return MessageStrs[id];
}

// Walks the whole table against the map. Since both sides take message texts from MessageStrs,
// this proves that each row uses the right message, not that the message reads correctly;
// EnglishTextsOfSomeRows covers the wording for a sample.
TEST(PropMapTest, EveryRowMatchesItsDefinition)
{
    // A reference into the map's own list. The entries are replaced when the language is switched,
    // so nothing in this test may switch it while the reference and the entry pointers are in use.
    const QList<TPropMapEntry *> &items = TPropMap::GetItems();
    // Must stop the test, not just report: the loop indexes items by the table's numbers, and a
    // shorter map would be read past its end. Equal sizes also mean that a row added to the map
    // but not to the table is noticed.
    ASSERT_EQ(items.size(), int(std::size(MapCases)));
    for (const TMapCase &c : MapCases)
    {
        SCOPED_TRACE(c.Name);
        // Fetched by position, because a look-up by name answers from the first row of that name.
        // Rows 94 and 164, both HCurlyDirection, would otherwise be compared with row 93.
        const TPropMapEntry *e = items[c.Index];
        EXPECT_EQ(e->Index, c.Index);
        EXPECT_EQ(e->Name, QLatin1String(c.Name));
        // Caption has a message name, so its title comes from MessageStrs; IsLoop has none, so its
        // literal title is used. The literal is decoded as UTF-8 because it holds Chinese text,
        // while names and class names are plain ASCII and can be compared as Latin-1.
        const QString title = *c.TitleMsg ? MsgText(c.TitleMsg) : QString::fromUtf8(c.FixedTitle);
        EXPECT_EQ(e->Title, title);
        // The comparison above would also pass if the message itself had no text, since both sides
        // would be empty. A row that names a message must show something.
        if (*c.TitleMsg) {
            EXPECT_FALSE(e->Title.isEmpty());
        }
        EXPECT_EQ(e->CategoryID, GroupText(QLatin1String(c.Group)));
        EXPECT_EQ(e->PropControlClassName, QLatin1String(c.Editor));
        EXPECT_EQ(e->IsSupportState, c.State);
        EXPECT_EQ(e->IsSupportStyleCopy, c.Copy);
        // Exact comparison of floats is fine here: the widths and sizes are small whole numbers,
        // which a float holds without rounding.
        EXPECT_EQ(e->TitleWidth, c.TitleWidth);
        EXPECT_EQ(e->PropItemSize, c.ItemSize);
    }
}

// Compares with literal texts, so a wrong wording in the message table is caught, which the
// row-by-row test cannot do. It expects English to be the current language when it starts. The
// sample mixes message titles, a row without a title, a fixed title, and the shadow rows, whose
// texts are expected in Chinese even under English.
TEST(PropMapTest, EnglishTextsOfSomeRows)
{
    struct TCase
    {
        const char *Name;
        const char *Title;
        // Here the group is the displayed text itself and does not go through GroupText, unlike
        // the field of the same name in TMapCase. The shadow rows therefore list their Chinese
        // group text instead of "Shadow".
        const char *Group;
    } cases[] = {
        {"Caption", "Caption", "Basic"},       {"Width", "W", "Basic"},
        {"CellLineDashMode", "Border style", "Cell"}, {"IndicatorColor", "ForeColor", "Extension"},
        {"TextFontFamily", "", "Text"},        {"RemarkText", "Remarks", "Description"},
        {"IsLoop", "是否循环", "Extension"},   {"PositionMargin", "Offset", "Interactions"},
        {"UseShadowEffect", "阴影", "阴影"},   {"ShadowBlur", "模糊度", "阴影"},
    };
    for (const TCase &c : cases)
    {
        SCOPED_TRACE(c.Name);
        // Found by name, so a repeated name gives its first row: IndicatorColor is row 48 with the
        // title "ForeColor", not row 91, which takes its title from another message.
        const TPropMapEntry *e = TPropMap::GetItem(QLatin1String(c.Name));
        // GetItem answers null for an unknown name, and the entry is dereferenced next. A failure
        // here ends the test, so the cases after it are not checked.
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->Title, QString::fromUtf8(c.Title));
        EXPECT_EQ(e->CategoryID, QString::fromUtf8(c.Group));
    }
}

// Fixes the contract of the static look-ups: case does not matter, the lowest row wins among equal
// names, and an unknown name gives null, false or an empty string instead of an exception.
TEST(PropMapTest, LookupsIgnoreCaseAndAnswerFromTheFirstOfARepeatedName)
{
    // Checked first because the next line dereferences the result. The query is lower case while
    // the entry keeps its own spelling, "X".
    ASSERT_NE(TPropMap::GetItem(QStringLiteral("x")), nullptr);
    EXPECT_EQ(TPropMap::GetItem(QStringLiteral("x"))->Name, QStringLiteral("X"));
    // IndicatorColor stands at rows 48 and 91.
    EXPECT_EQ(TPropMap::GetItem(QStringLiteral("IndicatorColor"))->Index, 48);
    // Both rules at once: the spelling differs in case, and the name stands at rows 90 and 172.
    EXPECT_EQ(TPropMap::GetItem(QStringLiteral("trackcolor"))->Index, 90);
    // The name stands at rows 93, 94 and 164.
    EXPECT_EQ(TPropMap::GetItem(QStringLiteral("HCurlyDirection"))->Index, 93);
    EXPECT_EQ(TPropMap::GetItem(QStringLiteral("NoSuchProperty")), nullptr);
    EXPECT_EQ(TPropMap::GetFirstItem()->Name, QStringLiteral("Caption"));

    // The flag comes from the entry: row 0 has style copy off and row 12 has it on. An unknown
    // property counts as not copyable, so callers need no separate check that the name exists.
    EXPECT_FALSE(TPropMap::GetIsSupportStyleCopy(QStringLiteral("Caption")));
    EXPECT_TRUE(TPropMap::GetIsSupportStyleCopy(QStringLiteral("Color")));
    EXPECT_TRUE(TPropMap::GetIsSupportStyleCopy(QStringLiteral("color")));
    EXPECT_FALSE(TPropMap::GetIsSupportStyleCopy(QStringLiteral("NoSuchProperty")));

    EXPECT_EQ(TPropMap::FindPropControlClassName(QStringLiteral("TextSize")), QStringLiteral("TNumberComboEdit"));
    // All three rows of this name give the same editor, so this shows that a repeated name is
    // found, not which of its rows answered.
    EXPECT_EQ(TPropMap::FindPropControlClassName(QStringLiteral("HCurlyDirection")), QStringLiteral("TVxComboBox"));
    // Qt treats a null and an empty QString as equal, so this asks only for an empty result.
    EXPECT_EQ(TPropMap::FindPropControlClassName(QStringLiteral("NoSuchProperty")), QString());

    // An entry without a title may still have an item size, so the two are independent:
    // TextFontFamily has no title and no title width but a size of 96, while Caption has a title
    // and a size of 0.
    const TPropMapEntry *font = TPropMap::GetItem(QStringLiteral("TextFontFamily"));
    EXPECT_TRUE(font->Title.isEmpty());
    EXPECT_EQ(font->TitleWidth, 0);
    EXPECT_EQ(font->PropItemSize, 96);
    EXPECT_EQ(TPropMap::GetItem(QStringLiteral("Caption"))->PropItemSize, 0);
}

TEST(PropMapTest, LanguageSwitchRebuildsEveryEntryInTheNewLanguage)
{
    // The shadow row and group have Japanese texts; the rest falls back.
    const TPropMapEntry *before = TPropMap::GetItem(QStringLiteral("UseShadowEffect"));
    // Copied out before the switch, because the entry behind this pointer is replaced by the
    // rebuild. After the switch the old pointer is only compared, never dereferenced.
    const QString english = before->Title;
    ASSERT_EQ(english, QString::fromUtf8("阴影"));
    // Remembered so that the other tests in this process find the language they started with; the
    // current language is shared by all of them.
    const QString previous = LanguageManager->CurrentLanguageID().LangKey;
    // Nothing below has a meaning if the language did not change, so a failed switch ends the
    // test. The guard is created only after this point.
    ASSERT_TRUE(LanguageManager->SwitchLanguage(QStringLiteral("ja-JP")));
    // Runs on each way out, including the early return of the ASSERT below. It captures by
    // reference, which works because previous is declared earlier and so is destroyed after the
    // guard.
    const auto restore = qScopeGuard([&] { LanguageManager->SwitchLanguage(previous); });

    // Has to be looked up again: the rebuild creates new entries instead of changing the texts of
    // the old ones, which the differing pointers below confirm. Code that keeps an entry across a
    // language change would keep the old one.
    const TPropMapEntry *after = TPropMap::GetItem(QStringLiteral("UseShadowEffect"));
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    EXPECT_EQ(after->Title, QString::fromUtf8("影"));
    EXPECT_EQ(after->CategoryID, QString::fromUtf8("影"));
    // Compared with MessageStrs and not with a literal, since this title relies on the fallback
    // text. What counts is that the entry agrees with the message table as it stands after the
    // switch.
    EXPECT_EQ(TPropMap::GetItem(QStringLiteral("Caption"))->Title, MessageStrs[msgPropTitleCaption]);
    // The rebuild must replace the rows, not append to them; appending would give 396.
    EXPECT_EQ(TPropMap::GetItems().size(), 198);
    // Each group text must still resolve after the switch, by translation or by fallback. The row
    // name is printed because the loop has no trace of its own.
    for (const TPropMapEntry *e : TPropMap::GetItems()) {
        EXPECT_FALSE(e->CategoryID.isEmpty()) << e->Name.toStdString();
    }

    // Switched back explicitly, although the guard does so again at the end, because the last
    // check needs the original language: a second rebuild must bring back the first title.
    LanguageManager->SwitchLanguage(previous);
    EXPECT_EQ(TPropMap::GetItem(QStringLiteral("UseShadowEffect"))->Title, english);
}

// A hidden-enumeration entry names a property, optionally with a child in front of a dot, and a
// comma-separated list of ordinals. The row takes it over only if the part after the dot, or the
// whole name when there is no dot, equals its own name. Otherwise its record stays empty. Unlike
// the map look-ups, this comparison respects case, so "style" does not reach the row "Style".
TEST(PropObjectTest, HiddenEnumEntryAppliesOnlyToItsProperty)
{
    struct TCase
    {
        const char *Prop;
        // "Items.Style" splits at the dot into the child "Items" and the property "Style", and is
        // thus accepted by a row named "Style".
        const char *EntryProp;
        const char *Ids;
        // Empty when the entry belongs to another property and is ignored.
        const char *ExpectedProp;
        const char *ExpectedChild;
        // In the order in which they are written, not sorted: "2,1" gives {2, 1}.
        QList<int> ExpectedIds;
    } cases[] = {
        {"LinkEvent", "LinkEvent", "2,1", "LinkEvent", "", {2, 1}},
        {"Caption", "LinkEvent", "2,1", "", "", {}},
        {"Style", "Items.Style", "0", "Style", "Items", {0}},
        {"Style", "style", "1", "", "", {}}, // case matters
    };
    for (const TCase &c : cases)
    {
        // The row name alone would be ambiguous, as two cases use the row "Style", so the trace
        // shows the entry's name as well.
        SCOPED_TRACE(std::string(c.Prop) + " <- " + c.EntryProp);
        // A fresh row for each case, so a record taken over in one case cannot make an ignored
        // entry in the next look accepted.
        TBrimPropObject obj(QLatin1String(c.Prop));
        // The starting state of a row, checked before the entry is set: visible but not yet
        // enabled.
        EXPECT_TRUE(obj.Visible());
        EXPECT_FALSE(obj.Enabled());
        // An entry for another property is passed over silently, without an exception; only the
        // record read below tells whether it was taken.
        obj.SetPropHiddenEnumEntry({QLatin1String(c.EntryProp), QLatin1String(c.Ids)});
        EXPECT_EQ(obj.PropHiddenEnumRecord().PropName, QLatin1String(c.ExpectedProp));
        EXPECT_EQ(obj.PropHiddenEnumRecord().ChildPropName, QLatin1String(c.ExpectedChild));
        EXPECT_EQ(obj.PropHiddenEnumRecord().Ids, c.ExpectedIds);
    }
}

// The ordinals are converted and stored one after the other, so a bad one leaves a partly filled
// record behind. A caller that catches the exception must not assume that the record is empty or
// unchanged.
TEST(PropObjectTest, NonIntegerOrdinalRaisesAndKeepsThoseBeforeIt)
{
    TBrimPropObject obj(QStringLiteral("LinkEvent"));
    // The first ordinal is stored, "x" raises EConvertError, and the 1 after it is never reached.
    EXPECT_THROW(obj.SetPropHiddenEnumEntry({QStringLiteral("LinkEvent"), QStringLiteral("2,x,1")}), EConvertError);
    // Only the 2 from before the failure is left. The explicit QList<int> is needed because a bare
    // brace list cannot be passed to the macro as a value to compare.
    EXPECT_EQ(obj.PropHiddenEnumRecord().Ids, QList<int>({2}));
}

} // namespace
