/*
 * Holds the view's settings and turns each effective change into one OnChange call that says how
 * much must be redone. Most setters go through Store, which compares, assigns and then announces;
 * the page scale, the row count and the two line colours add their own range checks or a derived
 * colour. LoadFrom runs the same setters, so loading options can trigger a series of
 * announcements, while SaveTo only reads the fields. Nothing is queued: the handler runs inside
 * the setter.
 */
#include "flowchart/UFlowChartParams.h"

#include "options/UBrimLakeOptions.h"

#include <cmath>

TFlowChartParams::TFlowChartParams() = default;

quint32 TFlowChartParams::FadeColor(quint32 AColor)
{
    // Only the top byte is scaled; red, green and blue pass through unchanged. For 0x80FE4066 the
    // alpha is 128, 128 * 48 / 255 is 24.09, cut to 24, so the result is 0x18FE4066.
    const quint32 alpha = static_cast<quint32>((AColor >> 24) * (48.0 / 255.0));
    return (alpha << 24) | (AColor & 0x00FFFFFFu);
}

void TFlowChartParams::Changed(TParamChangeType AType)
{
    // An empty handler is allowed, so values can be set before anyone listens.
    if (OnChange)
        OnChange(AType);
}

template <typename T>
void TFlowChartParams::Store(T &AField, T AValue, TParamChangeType AType)
{
    // An equal value ends here without an announcement, which keeps a repeated set from causing a
    // costly reload.
    if (AField == AValue)
        return;
    // The field is assigned before the announcement because the handler runs at once and reads the
    // new value through the getters.
    AField = AValue;
    Changed(AType);
}

void TFlowChartParams::SetPageScale(float AValue)
{
    // The value is brought into 0.1 to 1.0 rather than refused: 1.2 becomes 1.0 and 0.05 becomes
    // 0.1. The extra 0.001 at both ends absorbs the float error that builds up when the scale
    // moves in steps of 0.1.
    float v = AValue;
    if (v > 1.001f)
        v = 1.0f;
    if (v <= 0.101f)
        v = 0.1f;
    // A difference of up to 0.001 counts as no change. Zooming in at 1.0 therefore asks for 1.1,
    // is cut back to 1.0 and causes no reload.
    if (std::fabs(v - FPageScale) <= 0.001f)
        return;
    FPageScale = v;
    Changed(ctReload);
}

void TFlowChartParams::SetShowLinkLineMode(TShowLinkLineMode AValue) { Store(FShowLinkLineMode, AValue, ctRepaint); }

void TFlowChartParams::SetLinkLineColor(quint32 AValue)
{
    if (FLinkLineColor == AValue)
        return;
    FLinkLineColor = AValue;
    // The other pages' lines fade from the colour the selected page's lines use.
    FNoneSecletedPageLinkLineColor = FadeColor(FPageSelectedLinkLineColor);
    Changed(ctRepaint);
}

void TFlowChartParams::SetPageSelectedLinkLineColor(quint32 AValue)
{
    if (FPageSelectedLinkLineColor == AValue)
        return;
    FPageSelectedLinkLineColor = AValue;
    // The faded colour has no setter of its own. It is renewed before the announcement so that the
    // repaint sees both colours in step.
    FNoneSecletedPageLinkLineColor = FadeColor(AValue);
    Changed(ctRepaint);
}

void TFlowChartParams::SetSelectedPageFreezeLinkLine(bool AValue) { Store(FSelectedPageFreezeLinkLine, AValue, ctRepaint); }
void TFlowChartParams::SetShellBackgroundColor(quint32 AValue) { Store(FShellBackgroundColor, AValue, ctRefreshShell); }
void TFlowChartParams::SetShellBorderColor(quint32 AValue) { Store(FShellBorderColor, AValue, ctRefreshShell); }
void TFlowChartParams::SetShellScreenBorderColor(quint32 AValue) { Store(FShellScreenBorderColor, AValue, ctRefreshShell); }
void TFlowChartParams::SetShellScreenBorderVisible(bool AValue) { Store(FShellScreenBorderVisible, AValue, ctRefreshShell); }
void TFlowChartParams::SetShellStyle(TShellStyle AValue) { Store(FShellStyle, AValue, ctRefreshShell); }
void TFlowChartParams::SetShellIsShowVolumnButtons(bool AValue) { Store(FShellShowVolumnButtons, AValue, ctRefreshShell); }
void TFlowChartParams::SetIsShowHidePage(bool AValue) { Store(FShowHidePage, AValue, ctMakeFlow); }
void TFlowChartParams::SetIsShowHideChildPage(bool AValue) { Store(FShowHideChildPage, AValue, ctMakeFlow); }
void TFlowChartParams::SetIsShowDeviceShell(bool AValue) { Store(FShowDeviceShell, AValue, ctReload); }
void TFlowChartParams::SetPageShowMode(TFlowChartShowMode AValue) { Store(FPageShowMode, AValue, ctReload); }

void TFlowChartParams::SetFixedRowPageCount(int AValue)
{
    // A count outside 1 to 20 is dropped and the old one stays: 25 leaves a count of 6 at 6.
    // Callers that want the nearest allowed count must clamp first.
    if (AValue < 1 || AValue > 20)
        return;
    Store(FFixedRowPageCount, AValue, ctReload);
}

void TFlowChartParams::SetBackgroundColor(quint32 AValue) { Store(FBackGroundColor, AValue, ctRepaint); }
void TFlowChartParams::SetPageTitleColor(quint32 AValue) { Store(FPageTitleColor, AValue, ctRefreshPageTitle); }
void TFlowChartParams::SetPageIndexTitleColor(quint32 AValue) { Store(FPageIndexTitleColor, AValue, ctRefreshPageTitle); }

void TFlowChartParams::LoadFrom(const TFlowChartData &AData)
{
    // The setters are used instead of plain assignments, so the limits on scale and row count hold
    // for stored options too, and only values that differ are announced.
    SetBackgroundColor(AData.BackgroundColor);
    SetPageScale(AData.PageScale);
    // Assigned directly, as this flag by itself asks for no refresh.
    FUseDefaultPageScale = AData.IsUseDefaultPageScale;
    SetIsShowDeviceShell(AData.IsShowDeviceShell);
    SetPageShowMode(AData.PageShowMode);
    SetFixedRowPageCount(AData.RowPageCount);
    SetLinkLineColor(AData.LinkLineColor);
    SetShowLinkLineMode(AData.ShowLinkLineMode);
    SetPageSelectedLinkLineColor(AData.PageSelectedLinkLineColor);
    SetSelectedPageFreezeLinkLine(AData.SelectedPageFreezeLinkLine);
    SetShellBackgroundColor(AData.ShellBackgroundColor);
    SetShellBorderColor(AData.ShellBorderColor);
    SetShellScreenBorderColor(AData.ShellScreenBorderColor);
    SetShellScreenBorderVisible(AData.ShellScreenBorderVisible);
    SetShellStyle(AData.ShellStyle);
    SetShellIsShowVolumnButtons(AData.ShellIsShowVolumnButtons);
    SetIsShowHidePage(AData.IsShowHideNode);
    SetIsShowHideChildPage(AData.IsShowNodeParentHidden);
    SetPageTitleColor(AData.PageTitleColor);
    SetPageIndexTitleColor(AData.PageIndexTitleColor);
}

void TFlowChartParams::SaveTo(TFlowChartData &AData) const
{
    AData.PageScale = FPageScale;
    // The flag is worked out from the scale, not copied from FUseDefaultPageScale. With a default
    // of 0.5, a scale of 0.505 is saved as the default and 0.52 is not.
    AData.IsUseDefaultPageScale = std::fabs(FPageScale - FDefaultPageScale) <= 0.01f;
    AData.IsShowDeviceShell = FShowDeviceShell;
    AData.PageShowMode = FPageShowMode;
    AData.RowPageCount = FFixedRowPageCount;
    AData.BackgroundColor = FBackGroundColor;
    AData.ShowLinkLineMode = FShowLinkLineMode;
    AData.LinkLineColor = FLinkLineColor;
    AData.PageSelectedLinkLineColor = FPageSelectedLinkLineColor;
    AData.PageSelectedBorderColor = FPageSelectedBorderColor;
    AData.SelectedPageFreezeLinkLine = FSelectedPageFreezeLinkLine;
    AData.ShellBackgroundColor = FShellBackgroundColor;
    AData.ShellBorderColor = FShellBorderColor;
    AData.ShellScreenBorderColor = FShellScreenBorderColor;
    AData.ShellScreenBorderVisible = FShellScreenBorderVisible;
    AData.ShellStyle = FShellStyle;
    AData.ShellIsShowVolumnButtons = FShellShowVolumnButtons;
    AData.IsShowHideNode = FShowHidePage;
    AData.IsShowNodeParentHidden = FShowHideChildPage;
    AData.PageTitleColor = FPageTitleColor;
    AData.PageIndexTitleColor = FPageIndexTitleColor;
}
