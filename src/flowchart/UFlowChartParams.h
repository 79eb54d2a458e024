/*
 * Keeps the flowchart's colours, scale, layout mode and device frame choices, and tells one
 * listener what to refresh when they change. Getters return the fields directly; setters defined
 * in the source file compare and announce through OnChange, while the few written inline here only
 * store. LoadFrom and SaveTo move the values from and to the option group, so a caller normally
 * loads first, lets the user change things, and saves at the end.
 */
#pragma once
// The display choices of the flowchart view in one object. Each setter
// stores a changed value and announces the kind of refresh it needs.
#include "options/UOptionEnums.h"
#include "resources/UGlobalTypes.h"

#include <QtGlobal>

#include <functional>

// Names the work a change needs. Colours of lines and background ask for a repaint; scale, frame
// visibility and row layout for a reload; the hidden page choices for ctMakeFlow; the look of the
// frame and of the titles for their own refresh.
enum TParamChangeType { ctRepaint, ctReload, ctMakeFlow, ctRefreshShell, ctRefreshPageTitle };
using TParamChangeEvent = std::function<void(TParamChangeType)>;

class TFlowChartData;

class TFlowChartParams
{
public:
    TFlowChartParams();

    // A link colour with its alpha multiplied by 48/255 (truncated).
    static quint32 FadeColor(quint32 AColor);

    float PageScale() const { return FPageScale; }
    // Cuts the value to 0.1 to 1.0, so read PageScale() back afterwards instead of assuming the
    // value passed in was kept.
    void SetPageScale(float AValue);
    float DefaultPageScale() const { return FDefaultPageScale; }
    // Stores only. The default is compared with the current scale when SaveTo runs, so it has to
    // be set before saving to have an effect.
    void SetDefaultPageScale(float AValue) { FDefaultPageScale = AValue; }
    bool IsUseDefaultPageScale() const { return FUseDefaultPageScale; }
    void SetIsUseDefaultPageScale(bool AValue) { FUseDefaultPageScale = AValue; }
    TShowLinkLineMode ShowLinkLineMode() const { return FShowLinkLineMode; }
    void SetShowLinkLineMode(TShowLinkLineMode AValue);
    quint32 LinkLineColor() const { return FLinkLineColor; }
    void SetLinkLineColor(quint32 AValue);
    quint32 PageSelectedLinkLineColor() const { return FPageSelectedLinkLineColor; }
    void SetPageSelectedLinkLineColor(quint32 AValue);
    // Read only, because it is derived from the selected page's line colour with FadeColor.
    quint32 NoneSecletedPageLinkLineColor() const { return FNoneSecletedPageLinkLineColor; }
    quint32 PageSelectedBorderColor() const { return FPageSelectedBorderColor; }
    bool SelectedPageFreezeLinkLine() const { return FSelectedPageFreezeLinkLine; }
    void SetSelectedPageFreezeLinkLine(bool AValue);
    quint32 ShellBackgroundColor() const { return FShellBackgroundColor; }
    void SetShellBackgroundColor(quint32 AValue);
    quint32 ShellBorderColor() const { return FShellBorderColor; }
    void SetShellBorderColor(quint32 AValue);
    quint32 ShellScreenBorderColor() const { return FShellScreenBorderColor; }
    void SetShellScreenBorderColor(quint32 AValue);
    bool ShellScreenBorderVisible() const { return FShellScreenBorderVisible; }
    void SetShellScreenBorderVisible(bool AValue);
    TShellStyle ShellStyle() const { return FShellStyle; }
    void SetShellStyle(TShellStyle AValue);
    bool ShellIsShowVolumnButtons() const { return FShellShowVolumnButtons; }
    void SetShellIsShowVolumnButtons(bool AValue);
    bool IsShowHidePage() const { return FShowHidePage; }
    void SetIsShowHidePage(bool AValue);
    bool IsShowHideChildPage() const { return FShowHideChildPage; }
    void SetIsShowHideChildPage(bool AValue);
    bool IsShowDeviceShell() const { return FShowDeviceShell; }
    void SetIsShowDeviceShell(bool AValue);
    TFlowChartShowMode PageShowMode() const { return FPageShowMode; }
    void SetPageShowMode(TFlowChartShowMode AValue);
    int FixedRowPageCount() const { return FFixedRowPageCount; }
    // Ignores counts outside 1 to 20.
    void SetFixedRowPageCount(int AValue);
    quint32 BackgroundColor() const { return FBackGroundColor; }
    void SetBackgroundColor(quint32 AValue);
    bool IsShowPageIndexTitle() const { return FIsShowPageIndexTitle; }
    // Announces nothing, so set it before the pages are loaded, as the presenter does.
    void SetIsShowPageIndexTitle(bool AValue) { FIsShowPageIndexTitle = AValue; }
    quint32 PageTitleColor() const { return FPageTitleColor; }
    void SetPageTitleColor(quint32 AValue);
    quint32 PageIndexTitleColor() const { return FPageIndexTitleColor; }
    void SetPageIndexTitleColor(quint32 AValue);

    // Copies between the flowchart option group and these parameters.
    void LoadFrom(const TFlowChartData &AData);
    void SaveTo(TFlowChartData &AData) const;

    // Called synchronously from inside the setters, after the field has its new value. May be left
    // empty.
    TParamChangeEvent OnChange;

private:
    void Changed(TParamChangeType AType);
    // Defined in the source file, so it can be used only by the setters there.
    template <typename T>
    void Store(T &AField, T AValue, TParamChangeType AType);

    TShowLinkLineMode FShowLinkLineMode = lmShowAll;
    quint32 FLinkLineColor = 0xFFFE4066;
    quint32 FPageSelectedBorderColor = 0xFF41C7D6;
    quint32 FPageSelectedLinkLineColor = 0xFFFE4066;
    // Must match the selected line colour above as FadeColor gives it: alpha 255 * 48 / 255 is 48,
    // which is 0x30. Change both defaults together.
    quint32 FNoneSecletedPageLinkLineColor = 0x30FE4066;
    bool FSelectedPageFreezeLinkLine = true;
    quint32 FShellScreenBorderColor = 0xFFBBBBBB;
    quint32 FShellBackgroundColor = 0xFFFAFAFA;
    bool FShellScreenBorderVisible = true;
    quint32 FShellBorderColor = 0xFF999999;
    TShellStyle FShellStyle = sWireframe;
    bool FShowHidePage = true;
    bool FShowDeviceShell = true;
    bool FIsShowPageIndexTitle = false;
    int FFixedRowPageCount = 6;
    quint32 FBackGroundColor = 0xFFE5E5E5;
    TFlowChartShowMode FPageShowMode = smAutoLineWarp;
    bool FUseDefaultPageScale = false;
    float FDefaultPageScale = 0;
    // Zero lies outside the range SetPageScale can store, so the first call to it is always a
    // change and announces a reload.
    float FPageScale = 0;
    bool FShellShowVolumnButtons = true;
    quint32 FPageIndexTitleColor = 0xFF000000;
    quint32 FPageTitleColor = 0xFF000000;
    bool FShowHideChildPage = false;
};
