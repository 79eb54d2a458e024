/*
 * Declares some option enumerations and supplies, for each enumeration registered below, a list of
 * its value names as text. The primary template has no body, so asking for the names of an
 * unregistered enumeration compiles but fails to link. Each list is positional: the entry at index
 * n is meant to name the enumerator whose value is n.
 */
#pragma once
// Enumerations the options file stores by identifier name: the options' own
// and the names of the shared ones they store.
#include <QString>
#include <QStringList>

#include "resources/UGlobalTypes.h"

// The options' own enumerations; the shared ones come from the shared type units.
enum TProxyType { PtNone, PtHttpProxy, PtSocksProxy };
// The values are implicit and start at 0, so a new enumerator must take the same place here and in
// its name list below.
enum TFlowChartShowMode { smAutoLineWarp, smFixedRowPageSize };
enum TShowLinkLineMode { lmShowAll, lmShowSelectPage, lmNone };
enum TShellStyle { sSimulation, sWireframe };

// Identifier names of an enumeration's values, in declaration order.
template <typename E>
const QStringList &OptionEnumNames();

// The arguments are turned into text, not evaluated: "PtNone, PtHttpProxy, PtSocksProxy" loses its
// spaces and is split at the commas, so index 1 gives "PtHttpProxy". The list is built on the
// first call and shared afterwards.
#define BRIM_OPTION_ENUM_NAMES(E, ...)                                                                \
    template <>                                                                                      \
    inline const QStringList &OptionEnumNames<E>()                                                   \
    {                                                                                                \
        static const QStringList names = QString::fromLatin1(#__VA_ARGS__).remove(QLatin1Char(' ')).split(QLatin1Char(',')); \
        return names;                                                                                \
    }

// Nothing checks these names against the enumeration, so a misspelt or misplaced one still
// compiles.
BRIM_OPTION_ENUM_NAMES(TBrimComponentSkinType, BcNone, BcSketch, BcWireframe)
BRIM_OPTION_ENUM_NAMES(TProxyType, PtNone, PtHttpProxy, PtSocksProxy)
BRIM_OPTION_ENUM_NAMES(TProjectTreeScope, esSelNodes, esWhole)
BRIM_OPTION_ENUM_NAMES(TBrimPlatform, MtMobile, MtPad, MtWeb, MtDesktop, MtBlank, MtCustom)
BRIM_OPTION_ENUM_NAMES(TBrimLinkAnimateType, AmNone, AmPushLeft, AmPushRight, AmPushUp, AmPushDown, AmSlideLeft,
                       AmSlideRight, AmSlideUp, AmSlideDown, AmFade, AmIris)
BRIM_OPTION_ENUM_NAMES(TShellOS, SoIOS, SoAndroid)
BRIM_OPTION_ENUM_NAMES(TShellDrawMode, SmNormal, SmWireframe, SmNone)
BRIM_OPTION_ENUM_NAMES(TBrimRulerMode, rmPixel, rmPercent)
BRIM_OPTION_ENUM_NAMES(TFreezeState, FsInvisible, FsLightVisible, FsVisible)
BRIM_OPTION_ENUM_NAMES(TMultiComAdjustBoundMode, csmPerCom, csmWhole)
BRIM_OPTION_ENUM_NAMES(TBrimComPropPanelType, PtProperty, PtInteraction, PtLink)
BRIM_OPTION_ENUM_NAMES(TLibsExpandState, esNormal, esMin, esMax)
BRIM_OPTION_ENUM_NAMES(TFlowChartShowMode, smAutoLineWarp, smFixedRowPageSize)
BRIM_OPTION_ENUM_NAMES(TShowLinkLineMode, lmShowAll, lmShowSelectPage, lmNone)
BRIM_OPTION_ENUM_NAMES(TShellStyle, sSimulation, sWireframe)
BRIM_OPTION_ENUM_NAMES(TPagePropsApplyRang, paAll, paCurrent)
BRIM_OPTION_ENUM_NAMES(TAutoFitType, ftText, ftImage)
BRIM_OPTION_ENUM_NAMES(TAssetSortType, stSortByName, stSortByDate)

#undef BRIM_OPTION_ENUM_NAMES
