/*
 * Maps enum values to the names shown in the interface and converts between enum values and their
 * identifiers through QMetaEnum. A constant table ties each enumerator to a message name or a
 * fixed text; the manager resolves these into a map keyed by type and value name. Lookups read
 * only that map, so a new language shows up after a reload, which the language manager's
 * LanguageChanged signal triggers. The shared manager is created on first use and fills its map at
 * once if texts are already loaded. Looking up a key that no load has registered throws
 * EBrimError.
 */
#include "pcommon/language/UBrimStrArrays.h"

#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/language/UMessageID.h"
#include "talvik/TalvikLogger.h"

// Each row holds the type name, then for each value its enumerator name, a message name and a
// fixed text. Lookups through QMetaEnum are case-sensitive, so type and value names must be
// spelled exactly as in the enum declaration. One of the last two fields is set and the other is
// null. A message name must resolve to a non-empty text, or loading stops at that type.
const std::vector<TEnumStrType> &EnumStrTable()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Several values may share one message, as "msgNone" and "msgLeft" do, because the map
    // key comes from the type and value names.
    static const std::vector<TEnumStrType> table = {
    {"TBrimComsClassify", {{"BcBasic", "msgBasic", nullptr}, {"BcInteractive", "msgInteraction", nullptr}, {"BcExtention", "msgExtention", nullptr}, {"BcLayout", "msgLayout", nullptr}, {"BcMobile", "msgMobile", nullptr}, {"BcStatic", "msgStatic", nullptr}, {"BcChart", "msgChart", nullptr}, {"BcComment", "msgComment", nullptr}}},
    {"TBackupMode", {{"bmNormal", "msgBackupNormalMode", nullptr}, {"bmProjectCovert", "msgBackupProjectConvertMode", nullptr}, {"bmAdjustment", "msgBackupProjectAdjustment", nullptr}, {"bmSynchronize", "msgBackupProjectSynchronize", nullptr}}},
    {"TAssetSortType", {{"stSortByName", "msgSortByName", nullptr}, {"stSortByDate", "msgSortByTime", nullptr}}},
    {"TBrimLinkAnimateType", {{"AmNone", "msgLinkAniNone", nullptr}, {"AmPushLeft", "msgLinkAniPushLeft", nullptr}, {"AmPushRight", "msgLinkAniPushRight", nullptr}, {"AmPushUp", "msgLinkAniPushUp", nullptr}, {"AmPushDown", "msgLinkAniPushDown", nullptr}, {"AmSlideLeft", "msgLinkAniSlideLeft", nullptr}, {"AmSlideRight", "msgLinkAniSlideRight", nullptr}, {"AmSlideUp", "msgLinkAniSlideUp", nullptr}, {"AmSlideDown", "msgLinkAniSlideDown", nullptr}, {"AmFade", "msgLinkAniFade", nullptr}, {"AmIris", "msgLinkAniIris", nullptr}}},
    {"TBrimPlatform", {{"MtMobile", "msgNewProjectMobile", nullptr}, {"MtPad", "msgNewProjectTabletpc", nullptr}, {"MtDesktop", "msgNewProjectDesktop", nullptr}, {"MtWeb", "msgNewProjectWeb", nullptr}, {"MtBlank", "msgNewProjectWhiteBoard", nullptr}, {"MtCustom", "msgNewProjectCustom", nullptr}}},
    {"TShellDrawMode", {{"SmNormal", "msgPreviewPhoneTypeSimulation", nullptr}, {"SmWireframe", "msgPreviewPhoneTypeWireframe", nullptr}, {"SmNone", "msgNone", nullptr}}},
    {"TBrimComStatus", {{"MfEnabled", "msgPropEnable", nullptr}, {"MfSelected", "msgPropSelected", nullptr}, {"MfDisabled", "msgPropDisable", nullptr}, {"MfSelectedAndDisabled", "msgPropSelectedAndDisable", nullptr}}},
    {"TBrimComStatus1", {{"CsEnabled", "msgPropEnable", nullptr}, {"CsInFocus", "msgPropInfoucs", nullptr}, {"CsDisabled", "msgPropDisable", nullptr}}},
    {"TBrimComStatus2", {{"MsEnabled", "msgPropEnable", nullptr}, {"MsDisabled", "msgPropDisable", nullptr}}},
    {"THoriDirection", {{"HdLeft", "msgLeft", nullptr}, {"HdRight", "msgRight", nullptr}}},
    {"TVertDirection", {{"VdTop", "msgTop", nullptr}, {"VdBottom", "msgBottom", nullptr}}},
    {"THoriAlign", {{"HaLeft", "msgLeft", nullptr}, {"HaCenter", "msgMiddle", nullptr}, {"HaRight", "msgRight", nullptr}}},
    {"TVertAlign", {{"VaTop", "msgTop", nullptr}, {"VaMiddle", "msgMiddle", nullptr}, {"VaBottom", "msgBottom", nullptr}}},
    {"TBrimHCurlyDir", {{"DrTop", "msgTop", nullptr}, {"DrBottom", "msgBottom", nullptr}}},
    {"TBrimVCurlyDir", {{"DrLeft", "msgLeft", nullptr}, {"DrRight", "msgRight", nullptr}}},
    {"TBrimStrokeDash", {{"SdSolid", "msgPropStrokeDashSolid", nullptr}, {"SdDash", "msgPropStrokeDashDash", nullptr}, {"SdDot", "msgPropStrokeDashDot", nullptr}, {"SdDashDot", "msgPropStrokeDashDashDot", nullptr}, {"SdDashDotDot", "msgPropStrokeDashDashDotDot", nullptr}}},
    {"TBrimArrowPointShowMode", {{"maStartArrow", "msgPropArrowShowModeStartArrow", nullptr}, {"maEndArrow", "msgPropArrowShowModeEndArrow", nullptr}}},
    {"TBrimProgressStyle", {{"MfBar", "msgPropProgressBarBar", nullptr}, {"MfStripe", "msgPropProgressBarStripe", nullptr}}},
    {"TBrimIconButtonStyle", {{"ISCircle", "msgPropCircle", nullptr}, {"ISRectangle", "msgPropRectangle", nullptr}, {"ISRoundRectangle", "msgPropRoundRectangle", nullptr}}},
    {"TBrimIconButtonStyle2", {{"ibsNone", "msgNone", nullptr}, {"ibsCircle", "msgPropCircle", nullptr}, {"ibsRectangle", "msgPropRectangle", nullptr}}},
    {"TShapeType", {{"SbEllipse", "msgPropCircle", nullptr}, {"SbRectangle", "msgPropRectangle", nullptr}, {"SbDiamond", "msgPropDiamond", nullptr}, {"SbStar", "msgPropStar", nullptr}, {"SbParallelogram", "msgPropParallelogram", nullptr}, {"SbTriangle", "msgPropTriangle", nullptr}}},
    {"TBrimIconLabelDirection", {{"MiTextBottom", "msgPropIconLabelTextBottom", nullptr}, {"MiTextLeft", "msgPropIconLabelTextLeft", nullptr}, {"MiTextRight", "msgPropIconLabelTextRight", nullptr}}},
    {"TBrimTextDirection", {{"tdLeft", "msgPropIconLabelTextLeft", nullptr}, {"tdRight", "msgPropIconLabelTextRight", nullptr}}},
    {"TRotationAngle", {{"TdZero", "msgPropRotationAngle0", nullptr}, {"TdNinety", "msgPropRotationAngle90", nullptr}, {"TdOneHundredEighty", "msgPropRotationAngle180", nullptr}, {"TdTwoHundredSeventy", "msgPropRotationAngle270", nullptr}}},
    {"TButtonStatus", {{"BsNormal", "msgPropButtonStatusNormal", nullptr}, {"BsSelected", "msgPropButtonStatusSelected", nullptr}, {"BsFocused", "msgPropButtonStatusFocused", nullptr}}},
    {"TInternalLayout", {{"vertical", "msgVertical", nullptr}, {"horizontal", "msgHorizontal", nullptr}}},
    {"TPopupPanelCloseByClickMode", {{"cmNone", "msgNone", nullptr}, {"cmClickOutSizeArea", "msgPropPopupCloseModeClickOut", nullptr}, {"cmClickAllArea", "msgPropPopupCloseModeClickAnyWhere", nullptr}}},
    {"TImageSliderIndicatorType", {{"SiRectangle", "msgComImageSliderIndicatorTypeRectangle", nullptr}, {"SiCircle", "msgComImageSliderIndicatorTypeDot", nullptr}, {"SiNumber", "msgComImageSliderIndicatorTypeNumber", nullptr}}},
    {"TImageSliderIndicatorDirection", {{"sidTop", "msgComImageSliderIndicatorDirectionTop", nullptr}, {"sidBottom", "msgComImageSliderIndicatorDirectionBottom", nullptr}, {"sidLeft", "msgComImageSliderIndicatorDirectionLeft", nullptr}, {"sidRight", "msgComImageSliderIndicatorDirectionRight", nullptr}}},
    {"TDrawerSlideDirecton", {{"sdLeft", "msgComDrawerSlideDirectionLeft", nullptr}, {"sdRight", "msgComDrawerSlideDirectionRight", nullptr}}},
    {"TPopupAlign", {{"PaNone", "msgNone", nullptr}, {"PaCenter", "msgComPopupAlignCenter", nullptr}, {"PaClient", "msgComPopupAlignFit", nullptr}, {"PaLeft", "msgComPopupAlignLeft", nullptr}, {"PaRight", "msgComPopupAlignRight", nullptr}, {"PaTop", "msgComPopupAlignTop", nullptr}, {"PaBottom", "msgComPopupAlignBottom", nullptr}}},
    {"TStackPanelAniType", {{"spaNone", "msgNone", nullptr}, {"spaPush", "msgComStackPanelSliderAniPush", nullptr}, {"spaSlide", "msgComStackPanelSliderAniSlide", nullptr}, {"spaFade", "msgComStackPanelSliderAniFade", nullptr}}},
    {"TImageFitMode", {{"fmFit", "msgComImageFitModeFit", nullptr}, {"fmFill", "msgComImageFitModeFill", nullptr}, {"fmStretch", "msgComImageFitModeStretch", nullptr}, {"fmTile", "msgComImageFitModeTile", nullptr}, {"fmCenter", "msgComImageFitModeCenter", nullptr}}},
    {"TTableStyle", {{"tsNone", "msgComTableStyleNone", nullptr}, {"tsTitle", "msgComTableStyleTitle", nullptr}, {"tsInterlace", "msgComTableStyleInterlace", nullptr}, {"tsHiddenRowLine", "msgComTableStyleHiddenRowLine", nullptr}, {"tsHiddenColLine", "msgComTableStyleHiddenColLine", nullptr}, {"tsHiddenLine", "msgComTableStyleHiddenLine", nullptr}}},
    {"TImageCarouselFitMode", {{"fmAutoFit", "msgComImageAutoFit", nullptr}, {"fmStretchFit", "msgComImageFitModeStretch", nullptr}}},
    {"TBrimKeyboardType", {{"ktNumber", "msgComSymbolKeyboard", nullptr}, {"ktLetter", "msgComLetterKeyboard", nullptr}, {"ktGridNine", "msgComNumberKeyboard", nullptr}}},
    {"TBrimContentLayout", {{"clRelatively", "msgComContentPanelLayoutRelatively", nullptr}, {"clAbsolute", "msgComContentPanelLayoutAbsolute", nullptr}}},
    {"TPopupPanelPositionPolicy", {{"ppFree", "msgComPopupPanelPostionPolicyFree", nullptr}, {"ppScreenFix", "msgComPopupPanelPositionPolicyRelativeToScreen", nullptr}, {"ppSourceCom", "msgComPopupPanelPositionPolicyRelativeToSource", nullptr}}},
    {"TPopupPositoinScreenMode", {{"psTop", "msgComPopupPanelPositionScreenTop", nullptr}, {"psCenter", "msgComPopupPanelPositionScreenCenter", nullptr}, {"psBottom", "msgComPopupPanelPositionScreenBottom", nullptr}}},
    {"TPopupPositoinComMode", {{"pcTop", "msgComPopupPanelPositionComTop", nullptr}, {"pcBottom", "msgComPopupPanelPositionComBottom", nullptr}, {"pcLeft", "msgComPopupPanelPositionComLeft", nullptr}, {"pcRight", "msgComPopupPanelPositionComRight", nullptr}}},
    {"TPageLinkEventType", {{"AtClick", "msgEventClick", nullptr}, {"AtRightClick", "msgEventRightClick", nullptr}, {"AtDoubleClick", "msgEventDoubleClick", nullptr}}},
    {"TCommandMoveMode", {{"mmMoveBy", "msgInteractionMoveBy", nullptr}, {"mmMoveTo", "msgInteractionMoveTo", nullptr}, {"mmMovePlaceHori", "msgInteractionMovePlaceHori", nullptr}, {"mmMovePlaceVert", "msgInteractionMovePlaceVert", nullptr}}},
    {"TAniInterpolationType", {{"aiNone", "msgNone", nullptr}, {"aiLinear", "msgInteractionLinear", nullptr}, {"aiAccelerative", "msgInteractionAccelerative", nullptr}, {"aiBack", "msgInteractionBack", nullptr}, {"aiElastic", "msgInteractionElastic", nullptr}, {"aiBounce", "msgInteractionBounce", nullptr}}},
    {"TPopupPanelAniType_Mobile", {{"aniNone", "msgNone", nullptr}, {"aniFade", "msgInteractionFadeIn", nullptr}, {"aniZoomIn", "msgInteractionZoomIn", nullptr}, {"aniMoveUp", "msgInteractionPopupUp", nullptr}, {"aniMoveDown", "msgInteractionPopupDown", nullptr}, {"aniMoveLeft", "msgInteractionPopupLeft", nullptr}, {"aniMoveRight", "msgInteractionPopupRight", nullptr}, {"aniExpandDown", "msgInteractionExpandDown", nullptr}, {"aniExpandRight", "msgInteractionExpandRight", nullptr}}},
    {"TPopupPanelAniType", {{"dnNone", "msgNone", nullptr}, {"dnFade", "msgInteractionFadeIn", nullptr}, {"dnZoomIn", "msgInteractionZoomIn", nullptr}}},
    {"TCommandRotateDirection", {{"rmClockwise", "msgInteractionRotateClockwize", nullptr}, {"rmCounterClockwise", "msgInteractionRotateCounterClockwize", nullptr}}},
    {"TScrollPosition", {{"spTop", "msgInteractionScrollToTop", nullptr}, {"spCenter", "msgInteractionScrollToCenter", nullptr}, {"spBottom", "msgInteractionScrollToBottom", nullptr}}},
    {"TBrimPageControlShape", {{"stRound", "msgPropPageControlShapeRound", nullptr}, {"stSquare", "msgPropPageControlShapeSquare", nullptr}}},
    {"THoriTabBarTabStyle", {{"csSquare", "msgPropTabBarSquareStyle", nullptr}, {"csLean", "msgPropTabBarLeanStyle", nullptr}}},
    {"TDirection", {{"SmHori", "msgPropTabBarHoriDirection", nullptr}, {"SmVert", "msgPropTabBarVertDirection", nullptr}}},
    {"TTreeIconStyle", {{"isSquare", "msgPropTreeNodeIconSquare", nullptr}, {"isArrow", "msgPropTreeNodeIconArrow", nullptr}}},
    {"TSliderShapeType", {{"SCircle", "msgPropSliderShapeCircle", nullptr}, {"SIncisive", "msgPropSliderShapeIncisive", nullptr}, {"SSquare", "msgPropSliderShapeSquare", nullptr}}},
    {"TBrimAvatarColorStyle", {{"asNormal", "msgPropAvatarColorStyleasNormal", nullptr}, {"asBlack", "msgPropAvatarColorStyleasBlack", nullptr}, {"asGray", "msgPropAvatarColorStyleasGray", nullptr}}},
    {"TBrimAvatarStyle", {{"Contact", nullptr, "Contact"}, {"Person", nullptr, "Person"}, {"User", nullptr, "User"}, {"Profile", nullptr, "Profile"}, {"Doctor", nullptr, "Doctor"}, {"Secret", nullptr, "Secret"}}},
    {"TBrimAvatarShapeStyle", {{"asRect", "msgPropAvatarShapStyleasRect", nullptr}, {"asCircle", "msgPropAvatarShapStyleasCircle", nullptr}}},
    {"TEditInputModel", {{"emText", "msgPropTextInputText", nullptr}, {"emPassword", "msgPropTextInputPassword", nullptr}, {"emNumber", "msgPropTextInputNumber", nullptr}}},
    {"TTriangleType", {{"ttNormal", "msgPropTriangleNormal", nullptr}, {"ttRightAngle", "msgPropTriangleRightAngle", nullptr}, {"ttEquilateral", "msgPropTriangleEquilateral", nullptr}}},
    {"TRepeatLayout", {{"rlTile", "msgPropRepeatLayoutTile", nullptr}, {"rlVert", "msgPropRepeaterLayoutVert", nullptr}, {"rlHori", "msgPropRepeaterLayoutHori", nullptr}}},
    {"TMindMapAction", {{"maNewChild", "msgProjectNewChildPage", nullptr}, {"maNewSibling", "msgMindMapNewSiblingPage", nullptr}, {"maNewChildModul", "msgProjectNewChildModule", nullptr}, {"maNewSiblingModul", "msgMindMapNewSiblingModule", nullptr}, {"maDelete", "msgDelete", nullptr}, {"maCopy", "msgCopy", nullptr}, {"maCut", "msgCut", nullptr}, {"maPasteChild", "msgMindMapPasteChild", nullptr}, {"maRename", "msgRename", nullptr}}},
    {"TEntityType", {{"rtLogo", "msgDesignSystemEntityTypeLogo", nullptr}, {"rtColor", "msgDesignSystemEntityTypeColor", nullptr}, {"rtIcon", "msgDesignSystemEntityTypeIcon", nullptr}, {"rtImage", "msgDesignSystemEntityTypeImage", nullptr}, {"rtFontStyle", "msgDesignSystemEntityTypeFontStyle", nullptr}, {"rtComponent", "msgDesignSystemEntityTypeComponent", nullptr}}},
    {"TEnterpriseRole", {{"erOwner", "msgEnterpriseMemberRoleOwner", nullptr}, {"erAdmin", "msgEnterpriseMemberRoleAdmin", nullptr}, {"erMember", "msgEnterpriseMemberRoleMember", nullptr}, {"erGuest", "msgEnterpriseMemberRoleGuest", nullptr}}},
    };
    return table;
}

namespace {

// The text of a message in the language now loaded.
QString LanguageText(const QString &messageName)
{
    // The id is used as an index only when the name was found. An unknown name gives an empty
    // string, which CheckEnumType later turns into an error naming the enum key.
    TBrimMessageID id{};
    return BrimMessageIDFromName(messageName, id) ? MessageStrs[size_t(id)] : QString();
}

} // namespace

// An empty lookup falls back to LanguageText, so a default-constructed manager reads MessageStrs.
// The map starts empty: nothing can be looked up until LoadEnumStrs has run.
TEnumStrManager::TEnumStrManager(TTextLookup lookup, QObject *parent)
    : QObject(parent), FLookup(lookup ? std::move(lookup) : TTextLookup(LanguageText))
{
    // Only sizes the map in advance to avoid rehashing while it is filled; it is not a limit, and
    // the map grows past it when the table has more values.
    FEnumStrMap.reserve(200);
}

// Only connects, without loading any text. If a language was loaded earlier, its signal has
// already gone out and the caller must start the first load itself, as EnumStrManager() does.
void TEnumStrManager::Subscribe(TLanguageManager *languageManager)
{
    // UniqueConnection makes a repeated Subscribe with the same language manager harmless: without
    // it each extra call would add one more full reload per language change. It works only with a
    // member function as the slot, not with a lambda.
    connect(languageManager, &TLanguageManager::LanguageChanged, this, &TEnumStrManager::OnLanguageChanged,
            Qt::UniqueConnection);
}

// Texts already in the map stay as they are; the new lookup takes effect at the next LoadEnumStrs.
// Unlike in the constructor, an empty function is not replaced by LanguageText.
void TEnumStrManager::SetTextLookup(TTextLookup lookup)
{
    FLookup = std::move(lookup);
}

// Loading, checking and looking up all build their keys here, so the format can change in this one
// place. "TBackupMode" and "bmNormal" give "TBackupMode.bmNormal"; the type prefix keeps equal
// value names of different enums apart.
QString TEnumStrManager::GetEnumKey(const QString &typeName, const QString &valueName)
{
    return typeName + u'.' + valueName;
}

// With no lookup set, the result is empty instead of a call through an empty std::function, which
// would throw std::bad_function_call, an exception OnLanguageChanged does not catch.
QString TEnumStrManager::MessageText(const QString &messageName) const
{
    return FLookup ? FLookup(messageName) : QString();
}

// Throws EBrimError when the key is not in the map, either because the table has no such value or
// because its type has not been loaded yet. The text is the one stored by the last load; the
// lookup function is not asked here.
QString TEnumStrManager::GetEnumNameStr(const QString &typeName, const QString &valueName) const
{
    const QString key = GetEnumKey(typeName, valueName);
    auto it = FEnumStrMap.constFind(key);
    // Tests for the presence of the key, not for an empty text, so a registered key whose text is
    // empty is returned as an empty string.
    if (it == FEnumStrMap.constEnd())
        throw EBrimError(QStringLiteral("枚举类型: ") + key + QStringLiteral("未注册"));
    return *it;
}

// The table must use the name QMetaEnum reports, which has no class scope. For a number that is
// not in the enum valueToKey returns null, so the key ends after the dot, as in "TBackupMode.",
// and the call throws as for an unregistered value.
QString TEnumStrManager::GetEnumNameStr(const QMetaEnum &type, int value) const
{
    return GetEnumNameStr(QString::fromLatin1(type.name()), QString::fromLatin1(type.valueToKey(value)));
}

// Runs as the slot of LanguageChanged and is also called directly for the first load of the shared
// manager.
void TEnumStrManager::OnLanguageChanged()
{
    // A language table with an empty text must not break the language switch
    // that sent this notification; the failure is reported instead.
    try {
        // Only EBrimError, which CheckEnumType throws, is caught; other exceptions pass through to
        // the sender of the signal.
        LoadEnumStrs();
    } catch (const EBrimError &e) {
        TLogger::GetInstance()->Error(QStringLiteral("TEnumStrManager.OnLanguageChanged: ") + e.Message());
    }
}

// Handles one type at a time in table order: register its keys, fill in the texts, then check
// them. The first type with an empty text ends the load by an exception. Types before it then hold
// the new texts, while those after it keep what they had, or stay unregistered if this was the
// first load.
void TEnumStrManager::LoadEnumStrs()
{
    for (const TEnumStrType &type : EnumStrTable()) {
        // Resets the type's texts to empty first, so a text left from the previous language cannot
        // pass the check below.
        RegisterEnumType(type);
        for (const TEnumStrValue &v : type.Values) {
            // A null message name selects the fixed text, which is the same in every language. For
            // example, "TBrimAvatarStyle.Contact" is always "Contact", while
            // "THoriDirection.HdLeft" gets whatever "msgLeft" resolves to now.
            const QString text = v.MessageName ? MessageText(QString::fromLatin1(v.MessageName))
                                               : QString::fromUtf8(v.FixedText);
            AddEnumStr(GetEnumKey(QString::fromLatin1(type.TypeName), QString::fromLatin1(v.Name)), text);
        }
        // Must come after the loop: registration has just emptied every text of this type, so an
        // earlier check would throw for any type with values.
        CheckEnumType(type);
    }
}

// Gives every value of the type an entry with an empty text, which means "known but not filled
// yet" and is what CheckEnumType looks for.
void TEnumStrManager::RegisterEnumType(const TEnumStrType &type)
{
    for (const TEnumStrValue &v : type.Values)
        AddEnumStr(GetEnumKey(QString::fromLatin1(type.TypeName), QString::fromLatin1(v.Name)), QString());
}

// Inserting under an existing key replaces its text. Loading relies on this twice: when filling
// the entries just registered and when reloading for another language.
void TEnumStrManager::AddEnumStr(const QString &key, const QString &text)
{
    FEnumStrMap.insert(key, text);
}

// Throws at the first value without a text, so the message names one key even if several are
// empty. It changes nothing in the map.
void TEnumStrManager::CheckEnumType(const TEnumStrType &type) const
{
    for (const TEnumStrValue &v : type.Values) {
        const QString key = GetEnumKey(QString::fromLatin1(type.TypeName), QString::fromLatin1(v.Name));
        // value() returns an empty string for an absent key too, so a missing entry and an empty
        // text fail in the same way.
        if (FEnumStrMap.value(key).isEmpty())
            throw EBrimError(QStringLiteral("Key: ") + key + QStringLiteral(" not set data values."));
    }
}

// The first call also creates the language manager if needed, so it must come after the
// application object and its folders exist.
TEnumStrManager &EnumStrManager()
{
    // The lambda runs once, on the first call, and C++ makes this initialization thread-safe. The
    // object is never deleted, so references to it stay valid until the process ends, even while
    // other static objects are being destroyed.
    static TEnumStrManager *manager = [] {
        auto *m = new TEnumStrManager;
        m->Subscribe(LanguageManager.Get());
        // A non-empty "OK" text serves as the sign that a language is already loaded. Its
        // LanguageChanged signal came before the subscription, so without this call the map would
        // stay empty until the next switch. If no language is loaded yet, loading now would only
        // log an error, and the coming signal does the work.
        if (!MessageStrs[msgOK].isEmpty())
            m->OnLanguageChanged();
        return m;
    }();
    return *manager;
}

// Ignores case, so "BMNORMAL" finds bmNormal; if two keys differ only in case, the first declared
// wins. An unknown or empty name is not reported: the caller gets the fallback value and cannot
// tell it from a real match.
int EnumValueOfName(const QMetaEnum &type, const QString &name)
{
    for (int i = 0; i < type.keyCount(); ++i)
        if (name.compare(QLatin1String(type.key(i)), Qt::CaseInsensitive) == 0)
            return type.value(i);
    // The fallback is the value of the first declared enumerator, which need not be 0; 0 is
    // returned only for an enum without keys.
    return type.keyCount() > 0 ? type.value(0) : 0;
}

// Returns the identifier from the source code, not the translated name, so the result does not
// depend on the language. A number without an enumerator gives an empty string, which
// EnumValueOfName would turn into the first declared value.
QString EnumNameOfValue(const QMetaEnum &type, int value)
{
    return QString::fromLatin1(type.valueToKey(value));
}

// Shortcut to the shared manager, which it creates if this is the first use. It throws EBrimError
// for a type or value missing from the map, so it needs a language to have been loaded before.
QString GetEnumNameStr(const QMetaEnum &type, int value)
{
    return EnumStrManager().GetEnumNameStr(type, value);
}
