/*
 * Opens, places, animates and closes components that show over a page: a general popup, a hover
 * panel, an alert window, a popup menu and a sliding drawer. A popup works through two children, a
 * background and a content, which are created first and then looked up by alias. A popup value
 * passes through SetCurrentCmdParamValue, which rebuilds the commands of the first interaction
 * entry; StartInteraction runs them, and FinishInteraction then either hooks the mouse or calls
 * Close. FCurrentCmdParamValue and FIsToggled together hold the open state. In preview the content
 * belongs to the page and goes back to the popup afterwards.
 */
#include "components/basic/UBrimPopupPanel.h"
#include "components/basic/UBrimBasicHelpers.h"

#include "components/basic/UBrimComContainers.h"
#include "components/basic/UBrimContentPanel.h"
#include "components/core/UBrimComXmlReader.h"
#include "components/core/UBrimRootGroup.h"
#include "components/core/UComXmlHelper.h"
#include "editor/UBrimEditorPrompts.h"
#include "libs/vxlib/kit/URootUI.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "pcommon/language/UMessageID.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikLogger.h"

#include <QGraphicsView>
#include <QWidget>

#include <cmath>

namespace {

using basichelpers::Byte;
using basichelpers::PutParam;

// A function-local static is built on first use, so a registration made during static
// initialisation of another unit still finds a live object. Until something is registered the
// function is empty, and ScreenInfo tests for that before calling it.
TPopupScreenInfoSource &ScreenInfoSource()
{
    static TPopupScreenInfoSource source;
    return source;
}

// Empty until registered, which HandleRootMouseDown reads as not busy.
std::function<bool()> &RuntimeBusy()
{
    static std::function<bool()> busy;
    return busy;
}

// Keeps the low 24 bits and replaces the top byte, clamping the alpha so that it cannot spill
// over. For example 0x70112233 with alpha 0 becomes 0x00112233, and with alpha 300 it becomes
// 0xFF112233.
TAlphaColor WithAlpha(TAlphaColor AColor, int AAlpha)
{
    return (AColor & 0x00FFFFFFu) | (static_cast<TAlphaColor>(std::clamp(AAlpha, 0, 255)) << 24);
}

// These names select the command in AddInteractiveCmd, and the parameters put into each command
// later must be ones that suit it.
const QString CmdVisibility = QStringLiteral("Change Visibility");
const QString CmdMove = QStringLiteral("Move");
const QString CmdScale = QStringLiteral("Scale");
const QString CmdResize = QStringLiteral("Resize");

// The texts of the page XML elements.
const char *const kIsBackgroundFade = "isBackgroundFade";
// The writing and the reading side share these constants, so changing a text here makes the value
// in pages already saved unreachable under its old name.
const char *const kAniTypeMobile = "aniType_Mobile";
const char *const kAniType = "aniType";
const char *const kCloseByClickMode = "closeByClickMode";
const char *const kIsShowBackground = "isShowBackground";
const char *const kDelayBeforePopup = "delayBeforePopup";
const char *const kAniDuration = "aniDuration";
const char *const kPositionPolicy = "positionPolicy";
const char *const kPositionMargin = "positionMargin";
const char *const kPositionScreenMode = "positionScreenMode";
const char *const kPositionComMode = "positionComMode";
const char *const kDrawerSlideDirection = "drawerSlideDirection";

QString Name(const char *AName)
{
    return QString::fromLatin1(AName);
}

} // namespace

// A later registration replaces the earlier one, and an empty function brings back the page root's
// own size.
void RegisterPopupScreenInfoSource(TPopupScreenInfoSource ASource)
{
    ScreenInfoSource() = std::move(ASource);
}

void RegisterPopupRuntimeBusy(std::function<bool()> ABusy)
{
    RuntimeBusy() = std::move(ABusy);
}

QString SlidingDrawerPlatformError()
{
    return QStringLiteral("Can not a create slidingDrawer in this project.");
}

// ====================================================================== base

TBrimPopupPanelBase::~TBrimPopupPanelBase()
{
    // The hooks are bound to this object, so they must be gone from the manager before it is
    // destroyed; otherwise the next press would call into freed memory. Both calls do nothing when
    // no hook is set.
    UnhookMouseDown();
    UnhookMouseUp();
    // The content is freed with the popup's items, not with the page.
    if (FContent && Items().contains(FContent) && FContent->ParentControl() != this)
        FContent->SetParentControl(this);
}

// The three ranges are created before the base runs, so they exist for whatever the base
// initialisation calls. FBackground is still null here, so SetColor only stores the colour on the
// popup. The remembered alpha 0x70 matches the alpha byte of 0x70000000, so showing the background
// later gives the same shade.
void TBrimPopupPanelBase::InitializeCom()
{
    FDelayBeforePopup = std::make_unique<TRange>(0, 0, 1000000, 100);
    FAniDuration = std::make_unique<TRange>(200, 0, 1000000, 100);
    FPositionMargin = std::make_unique<TRange>(0, 0, 10000, 1);
    TBrimInvisualInteractiveCom::InitializeCom();
    SetColor(0x70000000);
    FOldBackgroundAlpha = 0x70;
    SetBorderVisible(false);
    SetEditMode(emCreateDeleteChildDeny);
    SetIsSupportSetAsSource(false);
}

// Clears the list before adding, so after each call exactly one command is declared. A second call
// with another name therefore replaces the first command instead of adding to it. The animation
// defaults are read from the fields now, so a variant that wants other values must set them before
// the base initialisation.
void TBrimPopupPanelBase::DeclarePopupCommand(const QString &ACmdName)
{
    TInteractiveCommandList &cmds = InteractiveCmdsSupported();
    cmds.Clear();
    cmds.doCreateCommandInit(ACmdName);
    cmds.AssignParam(ACmdName, QStringLiteral("Value"), Byte(psToggle));
    cmds.AssignParam(ACmdName, QStringLiteral("AniType"), Byte(FAniType_Mobile));
    cmds.AssignParam(ACmdName, QStringLiteral("AniInterpolation"), Byte(FAniInterpolationType));
}

void TBrimPopupPanelBase::InitInteractiveCmdsSupported()
{
    // The popup command is the only one: the common commands of every
    // component make no sense on a popup.
    TBrimInvisualInteractiveCom::InitInteractiveCmdsSupported();
    DeclarePopupCommand(QStringLiteral("Popup State Change"));
}

// Prefers the root group of the page layer. Without a layer or root it climbs the parent groups to
// the topmost one. The result is null when the popup has no parent group either, so callers check
// it.
TBrimGroup *TBrimPopupPanelBase::PageRoot() const
{
    if (PageLayer())
        if (TBrimGroup *root = PageLayer()->GetRootGroup())
            return root;
    TBrimGroup *g = ParentGroup();
    while (g && g->ParentGroup())
        g = g->ParentGroup();
    return g;
}

// Starts from the page root's size and lets the registered source override it. An empty size from
// the source is ignored, but its scroll offset is still taken. With no root and no source the
// defaults of TPopupScreenInfo remain.
TPopupScreenInfo TBrimPopupPanelBase::ScreenInfo() const
{
    TPopupScreenInfo info;
    if (TBrimGroup *root = PageRoot())
        info.ScreenSize = QSizeF(root->Width(), root->Height());
    TPopupScreenInfo project;
    if (ScreenInfoSource() && ScreenInfoSource()(PageLayer(), project)) {
        if (!project.ScreenSize.isEmpty())
            info.ScreenSize = project.ScreenSize;
        info.ClipAreaScrollY = project.ClipAreaScrollY;
    }
    return info;
}

// The popup denies creating children through its edit mode, so its own parts are made with the
// force flag raised. The flag goes back to its earlier value on both the normal and the exception
// path; if it stayed raised, later creations in the group would be forced too. Returns null when
// CreateNewCom gives nothing.
TBrimComponent *TBrimPopupPanelBase::ForceCreateChild(TBrimGroup *AGroup, const QString &ATypeID,
                                                      const QString &AAlias)
{
    const bool before = AGroup->IsForceCreateChild();
    AGroup->SetIsForceCreateChild(true);
    TBrimComponent *com = nullptr;
    try {
        com = AGroup->CreateNewCom(ATypeID, QPointF(0, 0), false, AAlias);
    } catch (...) {
        AGroup->SetIsForceCreateChild(before);
        throw;
    }
    AGroup->SetIsForceCreateChild(before);
    // The position is set again after creation, so the child starts at the group's origin wherever
    // creation left it.
    if (com)
        com->SetPosition(QPointF(0, 0));
    return com;
}

// Rounds to whole units so that edges stay sharp. A 200 by 300 content on a 360 by 640 page lands
// at 80, 170. Does nothing without a component or a page.
void TBrimPopupPanelBase::CenterOnPage(TBrimComponent *ACom)
{
    TBrimGroup *page = PageRoot();
    if (!ACom || !page)
        return;
    ACom->SetPosition(QPointF(std::round(page->Width() / 2 - ACom->Width() / 2),
                              std::round(page->Height() / 2 - ACom->Height() / 2)));
}

// The background is made before the content, so it comes earlier in the item order and lies
// beneath it. Variants supply their own body through CreateContent.
void TBrimPopupPanelBase::doCreateNewComChildren()
{
    TBrimInvisualInteractiveCom::doCreateNewComChildren();
    ForceCreateChild(this, QStringLiteral("Panel"), BackgroundAlias);
    CreateContent();
}

TBrimComponent *TBrimPopupPanelBase::CreateContent()
{
    TBrimComponent *content = ForceCreateChild(this, QStringLiteral("PopupPanelContent"), ContentAlias);
    if (!content)
        return nullptr;
    // A group brings its own size for the empty state; for TBrimPopupPanelContent that is 200 by
    // 300. The size has to be set before CenterOnPage, which computes the position from it.
    if (auto *group = dynamic_cast<TBrimGroup *>(content))
        content->SetSize(static_cast<float>(group->EmptySize().width()),
                         static_cast<float>(group->EmptySize().height()));
    CenterOnPage(content);
    // The alpha byte is zero, so the frame itself is fully transparent and the background shows
    // through.
    content->SetColor(0x00FFFFFF);
    content->SetBorderVisible(false);
    content->SetIsLocked(true, false);
    return content;
}

// Until this point FBackground and FContent are not assigned here, and the setters that touch them
// only record their values on the popup. Once both aliases are found, the recorded colour and
// background choice are passed on to the real background. If either part is missing, the set-up is
// left out altogether.
void TBrimPopupPanelBase::doAfterNewComCreated()
{
    TBrimInvisualInteractiveCom::doAfterNewComCreated();
    FBackground = GetComByAlias(BackgroundAlias);
    FContent = GetComByAlias(ContentAlias);
    if (!FBackground || !FContent)
        return;
    if (auto *panel = dynamic_cast<TBrimPanel *>(FBackground))
        panel->SetIsShowTip(false);
    // The background covers the whole page, not just the content, so that it can dim everything
    // behind the popup.
    if (TBrimGroup *page = PageRoot())
        FBackground->SetSize(page->Width(), page->Height());
    FBackground->SetBorderVisible(false);
    FBackground->SetSizeModes(TDirections());
    FBackground->SetCanMove(false);
    if (auto *g = dynamic_cast<TBrimGroup *>(FBackground))
        g->SetEditMode(emReadonly);
    FBackground->SetIsSupportSetAsTarget(false);
    FBackground->SetIsLocked(true, false);
    FBackground->SetCanEdited(false);
    FBackground->SetVisible(false);
    // The full colour goes first, and SetIsShowBackground then corrects the alpha for the current
    // setting. In the other order a background that is switched off would become visible again.
    FBackground->SetColor(GetColor());
    SetIsShowBackground(FIsShowBackground);
    // The visibility of both parts is driven by the popup commands and by Close, so it is named as
    // the property to leave out when the input state is restored.
    FBackground->InputState().IgnoreRestorePropName = QStringLiteral("Visible");
    FContent->InputState().IgnoreRestorePropName = QStringLiteral("Visible");
    FContent->SetCanEdited(false);
}

// ---------------------------------------------------------------- settings

void TBrimPopupPanelBase::SetColor(TAlphaColor AValue)
{
    // The popup keeps the colour as its own property, and the background only mirrors it.
    // DoStartInteraction applies the show setting again before the popup appears.
    TBrimInvisualInteractiveCom::SetColor(AValue);
    if (FBackground)
        FBackground->SetColor(AValue);
}

// Hiding the background only makes it transparent; the popup's own colour stays as it is. With the
// colour 0x70000000, switching off remembers 112 and sets the background's alpha to 0, and
// switching on puts 112 back. Before the background exists only the flag is stored, and
// doAfterNewComCreated calls this again to apply it.
void TBrimPopupPanelBase::SetIsShowBackground(bool AValue)
{
    FIsShowBackground = AValue;
    if (!FBackground)
        return;
    if (AValue) {
        FBackground->SetColor(WithAlpha(GetColor(), static_cast<int>(std::lround(FOldBackgroundAlpha))));
    } else {
        FOldBackgroundAlpha = static_cast<float>(GetColor() >> 24);
        FBackground->SetColor(WithAlpha(GetColor(), 0));
    }
}

void TBrimPopupPanelBase::SetAniInterpoationType(TAniInterpolationType AValue)
{
    FAniInterpolationType = AValue;
    // The declared command keeps its interpolation in step, so a new
    // interaction aimed at the popup starts from the popup's choice.
    if (TInteractiveCommandList *cmds = DeclaredInteractiveCmds())
        cmds->AssignParam(QStringLiteral("Popup State Change"), QStringLiteral("AniInterpolation"), Byte(AValue));
    // Interactions already aimed at the popup take the new curve too.
    if (OnInteractiveParamChanged)
        OnInteractiveParamChanged(this, QStringLiteral("Change Visibility"), QStringLiteral("AniInterpolation"), Byte(AValue));
}

// Copies the number out of the caller's range and keeps the popup's own limits and step. Null is
// ignored, and the caller's object is not held.
void TBrimPopupPanelBase::SetDelayBeforePopup(TRange *AValue)
{
    if (AValue)
        FDelayBeforePopup->SetValue(AValue->Value());
}

// Unlike the delay and the margin, the duration takes over the limits and the frequency as well as
// the value.
void TBrimPopupPanelBase::SetAniDuration(TRange *AValue)
{
    if (AValue)
        FAniDuration->CopyFromNewDatas(AValue->Value(), AValue->Min(), AValue->Max(), AValue->Frequency());
}

void TBrimPopupPanelBase::SetPositionMargin(TRange *AValue)
{
    if (AValue)
        FPositionMargin->SetValue(AValue->Value());
}

// False when there is no page layer, so a popup outside a page is not restricted.
bool TBrimPopupPanelBase::IsBlankProjectPage() const
{
    return PageLayer() && PageLayer()->GetPageDocumentPlatform() == MtBlank;
}

// On a blank project page the screen-fixed policy is refused and the old policy stays.
// FPopupTipsCount switches between 0 and 1, so the alert appears on every second refusal: a call
// at 0 alerts and sets 1, the next stays silent and sets 0. An accepted value refreshes the
// inspector, since the policy decides which properties can be edited.
void TBrimPopupPanelBase::SetPositionPolicy(TPopupPanelPositionPolicy AValue)
{
    if (AValue == ppScreenFix && IsBlankProjectPage()) {
        if (FPopupTipsCount == 0)
            EditorAlert(QStringLiteral("This option is unavailable for current project."));
        FPopupTipsCount = (FPopupTipsCount + 1) % 2;
        // The field did not change, so the inspector is told to read the property again; otherwise
        // it could go on showing the refused choice.
        if (PageLayer() && PageLayer()->GetWorkerEditor())
            PageLayer()->GetWorkerEditor()->NotifyPropertiesChange(this, {QStringLiteral("PositionPolicy")}, true);
        return;
    }
    FPositionPolicy = AValue;
    DoSetPropInitiaToInspector();
}

// The animation type, duration and delay can be edited only with the free policy, and of the two
// animation lists only the one for the current platform. The margin belongs to the two other
// policies, and each of those has its own mode property. A change of policy must call this again.
void TBrimPopupPanelBase::DoSetPropInitiaToInspector()
{
    TBrimInvisualInteractiveCom::DoSetPropInitiaToInspector();
    const bool mobile = IsMobilePlatform();
    const bool free = FPositionPolicy == ppFree;
    EnablePropInInspector(QStringLiteral("AniType"), !mobile && free);
    EnablePropInInspector(QStringLiteral("AniType_Mobile"), mobile && free);
    EnablePropInInspector(QStringLiteral("PositionMargin"), !free);
    EnablePropInInspector(QStringLiteral("PositionScreenMode"), FPositionPolicy == ppScreenFix);
    EnablePropInInspector(QStringLiteral("PositionComMode"), FPositionPolicy == ppSourceCom);
    EnablePropInInspector(QStringLiteral("AniDuration"), free);
    EnablePropInInspector(QStringLiteral("DelayBeforePopup"), free);
}

// ---------------------------------------------------------------- state and commands

bool TBrimPopupPanelBase::IsOpening() const
{
    // No value means that no popup command has been given since the state was last reset. For a
    // toggle the value alone says nothing about direction: SetCurrentCmdParamValue has already
    // flipped FIsToggled, so true here means this very run is the opening one.
    if (FCurrentCmdParamValue.isNull() || !FCurrentCmdParamValue.isValid())
        return false;
    const int v = FCurrentCmdParamValue.toInt();
    return v == psPopup || (v == psToggle && FIsToggled);
}

// Turns the requested value into either open or close and rebuilds the commands for it. A toggle
// on a closed popup gives psPopup and sets FIsToggled; the next toggle gives psClose and clears
// it. An explicit open or close updates the flag too, so a toggle that follows starts from the
// real state. The raw value is stored, not the resolved one, which is why IsOpening also looks at
// the flag. Nothing happens before both parts exist.
void TBrimPopupPanelBase::SetCurrentCmdParamValue(const QVariant &AValue)
{
    if (!FBackground || !FContent)
        return;
    FCurrentCmdParamValue = AValue;
    const int v = AValue.toInt();
    int kind = psClose;
    if (v == psPopup)
        kind = psPopup;
    else if (v == psToggle)
        kind = FIsToggled ? psClose : psPopup;
    FIsToggled = kind == psPopup;
    BuildPopupCommands(kind);
}

// The popup's own commands live in the first entry of its list. Null is returned only when there
// is no list; the list is expected to hold at least one entry.
TInteractiveEntry *TBrimPopupPanelBase::MainEntry() const
{
    TInteractiveEntries *entries = EntryList();
    return entries ? entries->Items.First() : nullptr;
}

// Clears the entry first, since it is rebuilt on each run and old commands would otherwise play
// again. The background command is parallel and the content commands are sequential, so the
// dimming runs alongside the content's steps. AValue must already be resolved to open or close:
// any value but psPopup hides.
void TBrimPopupPanelBase::BuildPopupCommands(int AValue)
{
    TInteractiveEntry *entry = MainEntry();
    if (!entry || !FBackground || !FContent)
        return;
    entry->Clear();
    TInteractiveRecord rec;
    AddInteractiveCmd(entry, PopupFireEventType, rec, true, CmdVisibility, FBackground);
    rec.Target->ExecMode = emParallel;
    PutParam(rec.Command, QStringLiteral("ForceFromInitValue"), true);
    PutParam(rec.Command, QStringLiteral("ForceSetVisible"), true);
    PutParam(rec.Command, QStringLiteral("Value"), Byte(AValue == psPopup ? vbShow : vbHide));
    // Without interpolation the background switches at once; with aiLinear it fades.
    PutParam(rec.Command, QStringLiteral("AniInterpolation"), Byte(FIsBackgroundFade ? aiLinear : aiNone));
    AddContentCommands(entry, AValue);
}

// Hiding has no animation in this base version, whichever animation was used for showing. The
// drawer replaces this step with a slide.
void TBrimPopupPanelBase::AddContentHide(TInteractiveEntry *AEntry)
{
    TInteractiveRecord rec;
    AddInteractiveCmd(AEntry, PopupFireEventType, rec, true, CmdVisibility, FContent);
    rec.Target->ExecMode = emSequence;
    PutParam(rec.Command, QStringLiteral("ForceSetVisible"), true);
    PutParam(rec.Command, QStringLiteral("Value"), Byte(vbHide));
    PutParam(rec.Command, QStringLiteral("AniInterpolation"), Byte(aiNone));
}

// Builds the chain that brings the content in. Position and size are read now and stored in the
// commands as plain numbers, so a later change to the content needs a new build. Most animations
// take three steps: put the still hidden content into its starting state, show it, then animate it
// to the final state.
void TBrimPopupPanelBase::AddContentShow(TInteractiveEntry *AEntry)
{
    const int delay = static_cast<int>(std::lround(FDelayBeforePopup->Value()));
    const int duration = static_cast<int>(std::lround(FAniDuration->Value()));
    TBrimGroup *page = PageRoot();
    const float pageW = page ? page->Width() : 0;
    const float pageH = page ? page->Height() : 0;
    const float x = FContent->X();
    const float y = FContent->Y();
    const float w = FContent->Width();
    const float h = FContent->Height();

    // Each command added here waits its turn in the sequence, so the order of the calls below is
    // the order of play.
    auto add = [&](const QString &ACmdName) {
        TInteractiveRecord rec;
        AddInteractiveCmd(AEntry, PopupFireEventType, rec, true, ACmdName, FContent);
        rec.Target->ExecMode = emSequence;
        return rec.Command;
    };
    // At once refers to the change itself: the command still waits for its delay and then jumps to
    // the end value.
    auto atOnce = [](TInteractiveCommand *ACmd, int ADelay) {
        PutParam(ACmd, QStringLiteral("AniInterpolation"), Byte(aiNone));
        PutParam(ACmd, QStringLiteral("Delay"), ADelay);
    };
    auto linear = [&](TInteractiveCommand *ACmd) {
        PutParam(ACmd, QStringLiteral("AniInterpolation"), Byte(aiLinear));
        PutParam(ACmd, QStringLiteral("AniDuration"), duration);
    };
    auto plainShow = [&](int ADelay) {
        TInteractiveCommand *c = add(CmdVisibility);
        PutParam(c, QStringLiteral("ForceFromInitValue"), true);
        PutParam(c, QStringLiteral("ForceSetVisible"), true);
        PutParam(c, QStringLiteral("Value"), Byte(vbShow));
        atOnce(c, ADelay);
    };

    // One animation kind for both families of pages.
    enum TKind { kNone, kFade, kZoom, kMoveUp, kMoveDown, kMoveLeft, kMoveRight, kExpandDown, kExpandRight };
    // The enum value serves as an index into the table, and clamping keeps an out-of-range number
    // inside it. A new animation type needs a table entry at the same index and a wider clamp, or
    // it would play as the last one.
    TKind kind = kNone;
    if (IsMobilePlatform()) {
        static const TKind map[] = {kNone,      kFade,      kZoom,       kMoveUp,     kMoveDown,
                                    kMoveLeft, kMoveRight, kExpandDown, kExpandRight};
        kind = map[std::clamp(static_cast<int>(FAniType_Mobile), 0, 8)];
    } else {
        static const TKind map[] = {kNone, kFade, kZoom};
        kind = map[std::clamp(static_cast<int>(FAniType), 0, 2)];
    }

    // The delay is always put on the first command of the chain, and the later ones follow without
    // a further wait.
    switch (kind) {
    case kNone:
        plainShow(delay);
        break;
    case kFade: {
        TInteractiveCommand *c = add(CmdVisibility);
        PutParam(c, QStringLiteral("ForceFromInitValue"), true);
        PutParam(c, QStringLiteral("ForceSetVisible"), true);
        PutParam(c, QStringLiteral("Value"), Byte(vbShow));
        linear(c);
        PutParam(c, QStringLiteral("Delay"), delay);
        break;
    }
    // The first pass shrinks the content to scale 0 after the delay; the second shows it and grows
    // it to 1. Showing it before the shrink would flash it at full size.
    case kZoom: {
        for (int step = 0; step < 2; ++step) {
            if (step == 1)
                plainShow(0);
            TInteractiveCommand *c = add(CmdScale);
            PutParam(c, QStringLiteral("ValueFromCurrent"), true);
            PutParam(c, QStringLiteral("ValueMode"), Byte(1));
            PutParam(c, QStringLiteral("ScaleDirection"), Byte(smCenter));
            PutParam(c, QStringLiteral("ToScaleX"), step == 0 ? 0.0f : 1.0f);
            PutParam(c, QStringLiteral("ToScaleY"), step == 0 ? 0.0f : 1.0f);
            if (step == 0)
                atOnce(c, delay);
            else
                linear(c);
        }
        break;
    }
    case kMoveUp:
    case kMoveDown:
    case kMoveLeft:
    case kMoveRight: {
        // The start point lies just outside one page edge, and the movement is exactly the
        // content's own size, so it ends flush with that edge. On a page 640 high, a content 200
        // high moves up from y 640 by -200 and stops at 440. Moving down starts at -200 and stops
        // at 0. The coordinate across the movement stays as it was designed.
        QPointF to;
        QPointF by;
        switch (kind) {
        case kMoveUp:
            to = QPointF(x, pageH);
            by = QPointF(0, -h);
            break;
        case kMoveDown:
            to = QPointF(x, -h);
            by = QPointF(0, h);
            break;
        case kMoveLeft:
            to = QPointF(pageW, y);
            by = QPointF(-w, 0);
            break;
        default:
            to = QPointF(-w, y);
            by = QPointF(w, 0);
            break;
        }
        TInteractiveCommand *c = add(CmdMove);
        PutParam(c, QStringLiteral("ValueFromCurrent"), true);
        PutParam(c, QStringLiteral("MoveMode"), Byte(mmMoveTo));
        PutParam(c, QStringLiteral("ToX"), static_cast<float>(to.x()));
        PutParam(c, QStringLiteral("ToY"), static_cast<float>(to.y()));
        // The jump to the edge comes before the show command, so the content is not seen at its
        // designed place first.
        atOnce(c, delay);
        plainShow(0);
        c = add(CmdMove);
        PutParam(c, QStringLiteral("ValueFromCurrent"), true);
        PutParam(c, QStringLiteral("MoveMode"), Byte(mmMoveBy));
        PutParam(c, QStringLiteral("ByX"), static_cast<float>(by.x()));
        PutParam(c, QStringLiteral("ByY"), static_cast<float>(by.y()));
        linear(c);
        break;
    }
    case kExpandDown:
    case kExpandRight: {
        // Only one side grows. A content of 200 by 300 with a minimum height of 20 starts at 200
        // by 20 when it expands downwards, and the second pass brings it to 200 by 300. When it
        // expands to the right the height is fixed instead.
        const QSizeF minSize = FContent->GetMinSize();
        const QSizeF start = kind == kExpandDown ? QSizeF(w, minSize.height()) : QSizeF(minSize.width(), h);
        for (int step = 0; step < 2; ++step) {
            if (step == 1)
                plainShow(0);
            TInteractiveCommand *c = add(CmdResize);
            PutParam(c, QStringLiteral("ValueFromCurrent"), true);
            PutParam(c, QStringLiteral("ValueMode"), Byte(1));
            PutParam(c, QStringLiteral("ResizeDirection"), Byte(rdTopLeft));
            PutParam(c, QStringLiteral("ToWidth"), static_cast<float>(step == 0 ? start.width() : w));
            PutParam(c, QStringLiteral("ToHeight"), static_cast<float>(step == 0 ? start.height() : h));
            if (step == 0)
                atOnce(c, delay);
            else
                linear(c);
        }
        break;
    }
    }
}

// Any value other than psPopup counts as a close, as in BuildPopupCommands.
void TBrimPopupPanelBase::AddContentCommands(TInteractiveEntry *AEntry, int AValue)
{
    if (AValue == psPopup)
        AddContentShow(AEntry);
    else
        AddContentHide(AEntry);
}

// The source is recorded first, because placing the content next to its source component reads it
// during Open. The popup itself is not recorded as its own source. The commands must be built
// before StartInteraction runs the entry.
void TBrimPopupPanelBase::RunPopupCommand(const QVariant &AValue, TBrimComponent *ARootSource)
{
    if (ARootSource && ARootSource != this)
        SetInteractiveSourceCom(ARootSource);
    SetCurrentCmdParamValue(AValue);
    StartInteraction(PopupFireEventType, MainEntry(), ARootSource);
}

void TBrimPopupPanelBase::StartInteraction(const QString &AEventType, TInteractiveEntry *AEntry,
                                           TBrimComponent *RootSource)
{
    TBrimInvisualInteractiveCom::StartInteraction(AEventType, AEntry, RootSource);
}

void TBrimPopupPanelBase::DoStartInteraction()
{
    TBrimInvisualInteractiveCom::DoStartInteraction();
    // The last control of a parent is drawn on top, so an opening content goes to the end of the
    // list. In preview the parent is the page, so this lifts it above the page's other components.
    if (IsOpening() && FContent)
        if (TControl *parent = FContent->ParentControl())
            parent->MoveControl(FContent, parent->ControlsCount() - 1);
    SetIsShowBackground(FIsShowBackground);
}

void TBrimPopupPanelBase::doAfterInteractionFinish(bool IsByTerminate)
{
    TBrimInvisualInteractiveCom::doAfterInteractionFinish(IsByTerminate);
    FinishInteraction(IsByTerminate);
}

// The mouse is hooked only after an opening run has ended normally, so presses during the
// animation do not close the popup. A terminated run closes the popup even if it was opening, and
// so does a finished closing run. A missing value becomes -1 here, which matches neither open
// state and leads to Close as well.
void TBrimPopupPanelBase::FinishInteraction(bool IsByTerminate)
{
    if (!IsByTerminate && IsOpening()) {
        HookMouse();
        Repaint();
    }
    const int v = FCurrentCmdParamValue.isValid() ? FCurrentCmdParamValue.toInt() : -1;
    const bool staysOpen = !IsByTerminate && (v == psPopup || (v == psToggle && FIsToggled));
    if (!staysOpen)
        Close();
}

// ---------------------------------------------------------------- open and close

QPointF TBrimPopupPanelBase::GetFreePosition()
{
    // Outside mobile pages, or without a clip area, the designed position is used unchanged.
    QPointF p = FContent ? FContent->Position() : QPointF();
    if (!FContent || !IsMobilePlatform())
        return p;
    TBrimGroup *page = PageRoot();
    TBrimComponent *clip = page ? page->GetComByAlias(TComXmlHelper::ClipAreaAlias) : nullptr;
    if (!clip)
        return p;
    const TPopupScreenInfo screen = ScreenInfo();
    TBrimComponent *source = InteractiveSourceCom();
    bool sourceInClip = false;
    // Climbs from the source through its parent groups to find out whether it sits inside the
    // scrolling area.
    for (TBrimComponent *c = source; c; c = c->ParentGroupCom())
        if (c == clip) {
            sourceInClip = true;
            break;
        }
    if (sourceInClip) {
        // A popup opened from scrolled content moves with it: at y 900 with a scroll of 400 it
        // opens at 500.
        p.setY(p.y() - screen.ClipAreaScrollY);
    } else if (p.y() + FContent->Height() > screen.ScreenSize.height()) {
        // For a source outside the clip area the content is pulled up until it fits. At y 600 with
        // height 200 on a screen 640 high it moves to 440. A content taller than the screen starts
        // at 0, so its top stays visible.
        p.setY(std::max<qreal>(0, screen.ScreenSize.height() - FContent->Height()));
    }
    return p;
}

QPointF TBrimPopupPanelBase::GetScreenFixPosition()
{
    // Top and bottom change only y and keep the designed x, while centre sets both. With a screen
    // 640 high, a margin of 10 and a content 300 high, the bottom position is 330. The screen size
    // may come from the registered source and so differ from the page's size.
    QPointF p = FContent ? FContent->Position() : QPointF();
    if (!FContent)
        return p;
    const QSizeF screen = ScreenInfo().ScreenSize;
    const float margin = FPositionMargin->Value();
    switch (FPositionScreenMode) {
    case psTop:
        p.setY(margin);
        break;
    case psCenter:
        p.setX(std::round(screen.width() - FContent->Width()) / 2);
        p.setY(std::round(screen.height() - FContent->Height()) / 2);
        break;
    case psBottom:
        p.setY(screen.height() - margin - FContent->Height());
        break;
    }
    return p;
}

// Puts the content beside the component that opened it, moving only along the chosen side and
// keeping the other coordinate. Without a source, a page or a content the designed position is
// returned.
QPointF TBrimPopupPanelBase::GetSourceComPosition()
{
    QPointF p = FContent ? FContent->Position() : QPointF();
    TBrimGroup *page = PageRoot();
    TBrimComponent *source = InteractiveSourceCom();
    if (!FContent || !source || !page)
        return p;
    // Both corners go through absolute coordinates into the page's own, so a source nested in
    // groups, or a scaled page, still gives a matching rectangle.
    const QRectF r(page->AbsoluteToLocal(source->LocalToAbsolute(QPointF(0, 0))),
                   page->AbsoluteToLocal(source->LocalToAbsolute(QPointF(source->Width(), source->Height()))));
    const float margin = FPositionMargin->Value();
    switch (FPositionComMode) {
    case pcTop:
        // The result is not limited to the page: a source at y 100 with a margin of 10 and a
        // content 300 high gives -210.
        p.setY(r.top() - margin - FContent->Height());
        break;
    case pcBottom:
        p.setY(r.bottom() + margin);
        break;
    case pcLeft:
        p.setX(r.left() - margin - FContent->Width());
        break;
    case pcRight:
        p.setX(r.right() + margin);
        break;
    }
    return p;
}

QPointF TBrimPopupPanelBase::PolicyPosition()
{
    switch (FPositionPolicy) {
    case ppScreenFix:
        return GetScreenFixPosition();
    case ppSourceCom:
        return GetSourceComPosition();
    case ppFree:
        break;
    }
    return GetFreePosition();
}

// Outside preview only the base part runs and nothing is moved. In preview the popup itself lets
// the mouse through, and the background takes hits only when it is shown.
void TBrimPopupPanelBase::Open()
{
    TBrimInvisualInteractiveCom::Open();
    if (!IsPreview() || !FBackground || !FContent)
        return;
    SetHitTest(false);
    FBackground->SetHitTest(FIsShowBackground);
    // The policy position is computed from the designed position, and that one is saved before the
    // move. Close needs the saved value to put the content back, so that the next opening starts
    // from the same place.
    const QPointF p = PolicyPosition();
    FOldContentPosition = FContent->Position();
    FContent->SetPosition(p);
    FContentPosChanged = true;
    FBackground->SetPosition(QPointF(0, 0));
    FBackground->SetSize(Width(), Height());
}

// Undoes what Open changed. FContentPosChanged makes the restore happen once, so a second Close
// does not apply an old position again.
void TBrimPopupPanelBase::Close()
{
    if (FContent) {
        UnhookMouseDown();
        // In preview the mouse-up hook stays. Closing starts on the press, and the release that
        // follows must still reach HandleRootMouseUp, which passes the click on to the component
        // below.
        if (!IsPreview())
            UnhookMouseUp();
        if (IsPreview() && FContentPosChanged) {
            FContent->SetPosition(FOldContentPosition);
            FContentPosChanged = false;
        }
        // A body whose hide only moved it (the drawer) must not show at its
        // resting place with its children once closed.
        if (IsPreview())
            FContent->SetVisible(false);
    }
    TBrimInvisualInteractiveCom::Close();
}

void TBrimPopupPanelBase::doSetIsEditing(bool AValue)
{
    // The background is created hidden and Close hides the content in preview, so both are shown
    // explicitly for editing.
    TBrimInvisualInteractiveCom::doSetIsEditing(AValue);
    if (AValue) {
        if (FContent)
            FContent->SetVisible(true);
        if (FBackground)
            FBackground->SetVisible(true);
    }
}

// Entering preview moves the content to the page; leaving it undoes the move and drops all state
// of the run.
void TBrimPopupPanelBase::DoSetIsPreview(bool AValue)
{
    TBrimInvisualInteractiveCom::DoSetIsPreview(AValue);
    if (!FBackground || !FContent)
        return;
    TBrimGroup *page = PageRoot();
    if (AValue) {
        SetHitTest(false);
        FBackground->SetHitTest(FIsShowBackground);
        // The bounds are taken before the parent changes, because the way back sets the content to
        // this position and size after animations may have altered both.
        FContentOldRect = FContent->BoundsRect();
        // The content leaves the popup so it can show anywhere over the page.
        // Its position is a page position already: the open popup lies at the
        // page's origin.
        if (page && FContent->ParentControl() != page)
            FContent->SetParentControl(page);
    } else {
        SetHitTest(true);
        FBackground->SetIsLocked(true, false);
        if (FContent->ParentControl() != this) {
            FContent->SetParentControl(this);
            FContent->SetPosition(FContentOldRect.topLeft());
            FContent->SetSize(static_cast<float>(FContentOldRect.width()),
                              static_cast<float>(FContentOldRect.height()));
        }
        // With the value and the toggle flag cleared, the next preview starts closed and its first
        // toggle opens the popup. The hooks are removed here too, in case preview ends while the
        // popup is open.
        ClearInteractiveDatas();
        FCurrentCmdParamValue = QVariant();
        FIsToggled = false;
        UnhookMouseDown();
        UnhookMouseUp();
    }
}

// ---------------------------------------------------------------- clicks while open

namespace {

using TPopupMouseEvent = TMouseEvent;


} // namespace

// The two flags keep a handler from being hooked twice when an opening run finishes again without
// a close in between. The press and the release are tracked apart because Close may remove only
// the first.
void TBrimPopupPanelBase::HookMouse()
{
    TFormUIManager *m = RootUI()->Manager();
    if (!FMouseDownHooked) {
        m->HookMouseDown(TMouseEvent::Of(this, &TBrimPopupPanelBase::RootMouseDown), true, false, false);
        FMouseDownHooked = true;
    }
    if (!FMouseUpHooked) {
        m->HookMouseUp(TMouseEvent::Of(this, &TBrimPopupPanelBase::RootMouseUp), false, false, false);
        FMouseUpHooked = true;
    }
}

void TBrimPopupPanelBase::UnhookMouseDown()
{
    if (!FMouseDownHooked)
        return;
    // The handler is built from the same object and method as in HookMouse, so that the manager
    // can find the entry to remove.
    RootUI()->Manager()->UnHookMouseDown(TMouseEvent::Of(this, &TBrimPopupPanelBase::RootMouseDown));
    FMouseDownHooked = false;
}

void TBrimPopupPanelBase::UnhookMouseUp()
{
    if (!FMouseUpHooked)
        return;
    RootUI()->Manager()->UnHookMouseUp(TMouseEvent::Of(this, &TBrimPopupPanelBase::RootMouseUp));
    FMouseUpHooked = false;
}

void TBrimPopupPanelBase::RootMouseDown(QObject *Sender, Qt::MouseButton, Qt::KeyboardModifiers, float X, float Y)
{
    QPointF p;
    // A press that cannot be mapped to the scene of this popup is ignored.
    if (FormPointToScene(this, Sender, X, Y, p))
        HandleRootMouseDown(p);
}

void TBrimPopupPanelBase::RootMouseUp(QObject *, Qt::MouseButton, Qt::KeyboardModifiers, float, float)
{
    // The release point is not needed, since the press has already stored the component and the
    // position inside it.
    HandleRootMouseUp();
}

// Gives the area in absolute coordinates that the current mode works with: the whole popup, or
// only the content. An empty rectangle contains no point, so with cmNone the link handling in
// HandleRootMouseDown is passed over.
QRectF TBrimPopupPanelBase::ClickArea() const
{
    switch (FCloseByClickMode) {
    case cmClickAllArea:
        return AbsoluteRect();
    case cmClickOutSizeArea: {
        if (!FContent)
            return QRectF();
        // The content is cut to the control that holds the page root, so a part that sticks out of
        // the visible area does not count as inside.
        QRectF r = FContent->AbsoluteRect();
        if (PageLayer())
            if (TBrimGroup *root = PageLayer()->GetRootGroup())
                if (TControl *area = root->ParentControl())
                    r = r.intersected(area->AbsoluteRect());
        return r;
    }
    case cmNone:
        break;
    }
    return QRectF();
}

// Decides what a press means while the popup is open. A page link under the pointer comes first,
// then a component that opens this popup, and only then the close mode. While the runtime reports
// busy, the press is ignored.
void TBrimPopupPanelBase::HandleRootMouseDown(const QPointF &AAbsolute)
{
    if ((RuntimeBusy() && RuntimeBusy()()) || !FBackground || !FContent)
        return;
    TBrimGroup *page = PageRoot();
    // The topmost component of the page under the point, the popup aside.
    TBrimComponent *hit = nullptr;
    if (page) {
        const QList<TBrimComponent *> items = page->Items();
        // Runs from the last item to the first, since later items lie on top. Hidden items and
        // those without hit testing let the press through to what is below.
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            TBrimComponent *c = *it;
            if (c == this || !c->Visible() || !c->HitTest())
                continue;
            if (c->ContainSelectionPoints(c->AbsoluteToLocal(AAbsolute))) {
                hit = c;
                break;
            }
        }
    }
    const QRectF area = ClickArea();
    const bool inArea = area.contains(AAbsolute);
    // Following a link ends the handling, so the press does not also close the popup. Included
    // pages are left out of this check.
    if (hit && hit->IsSupportSetAsSource() && inArea && !dynamic_cast<IIncludePage *>(hit)) {
        if (TBrimLink *link = hit->GetPageLinkByPoint(hit->AbsoluteToLocal(AAbsolute))) {
            // Staying on this page: the popup no longer listens.
            if (LookUpIncludedPage(PageLayer(), link->TargetPageID()).IsCurrentPage) {
                UnhookMouseDown();
                UnhookMouseUp();
            }
            if (const TComLinkEvent &ev = hit->TriggerLinkHandler())
                ev(hit, link);
            return;
        }
    }
    // A press on a component whose click opens this popup is left to it.
    if (page) {
        // If the popup closed on this press, the click that follows would find it closed, and a
        // toggle would open it again at once. Children at every depth are searched, as an opener
        // may sit inside a group. Only click events that target this popup's ID count.
        QList<TBrimComponent *> all;
        page->GetAllChildComs(all);
        for (TBrimComponent *c : all) {
            TInteractiveEntries *entries = c->EntryList();
            if (!entries || c == this)
                continue;
            bool opener = false;
            for (const auto &e : entries->Items)
                if (e->FindTarget(ComEventTypes::Click, ID()))
                    opener = true;
            if (opener && c->Visible() && c->AbsoluteRect().contains(AAbsolute))
                return;
        }
    }
    switch (FCloseByClickMode) {
    case cmClickAllArea:
        // The component and the point inside it are kept for the release, which starts its click
        // after the popup has begun to close. The press closes the popup even when nothing was
        // hit.
        FDownComponent = hit;
        if (hit)
            FDownComponentMousePos = hit->AbsoluteToLocal(AAbsolute);
        CloseByClick();
        break;
    case cmClickOutSizeArea:
        if (!inArea)
            CloseByClick();
        break;
    case cmNone:
        break;
    }
}

// Hands the click of a closing press on to the component that was under it, so one click both
// closes the popup and works on the page. A component without a matching trigger leaves Entry null
// and nothing starts. The hook is removed after the first release, whatever the mode.
void TBrimPopupPanelBase::HandleRootMouseUp()
{
    if (FCloseByClickMode == cmClickAllArea && FDownComponent) {
        TBrimComponent *c = FDownComponent;
        TTriggerRecord trigger;
        c->FillTrigger(trigger, FDownComponentMousePos);
        if (trigger.Entry)
            c->StartInteraction(ComEventTypes::Click, trigger.Entry, c);
    }
    FDownComponent = nullptr;
    UnhookMouseUp();
}

// The press hook goes first, so a second press during the closing animation does not start it
// again. Closing then takes the normal command path, and FinishInteraction calls Close at its end.
void TBrimPopupPanelBase::CloseByClick()
{
    UnhookMouseDown();
    SetCurrentCmdParamValue(psClose);
    StartInteraction(PopupFireEventType, MainEntry(), this);
}

// ---------------------------------------------------------------- page XML

void TBrimPopupPanelBase::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimInvisualInteractiveCom::PropertyToXML(AComNode);
    // The WriteProp calls take no node and work on the one set in the reader, so it is set after
    // the base has done its own writing.
    XmlReader()->SetComXmlNode(AComNode);
    WritePropBool(Name(kIsBackgroundFade), FIsBackgroundFade);
    WritePropString(Name(kAniTypeMobile), StoredEnumName(FAniType_Mobile));
    WritePropString(Name(kAniType), StoredEnumName(FAniType));
    WritePropString(Name(kCloseByClickMode), StoredEnumName(FCloseByClickMode));
    WritePropBool(Name(kIsShowBackground), FIsShowBackground);
    // Only the values of the ranges are stored; their limits are not written.
    WritePropFloat(Name(kDelayBeforePopup), FDelayBeforePopup->Value());
    WritePropFloat(Name(kAniDuration), FAniDuration->Value());
    WritePropString(Name(kPositionPolicy), StoredEnumName(FPositionPolicy));
    WritePropFloat(Name(kPositionMargin), FPositionMargin->Value());
    WritePropString(Name(kPositionScreenMode), StoredEnumName(FPositionScreenMode));
    WritePropString(Name(kPositionComMode), StoredEnumName(FPositionComMode));
}

// Most fields are assigned directly, so no setter acts on a page that is only half read. The
// policy goes through its setter to refresh the inspector.
void TBrimPopupPanelBase::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimInvisualInteractiveCom::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    FIsBackgroundFade = ReadPropBool(Name(kIsBackgroundFade));
    FAniType_Mobile = StoredEnumOf<TPopupPanelAniType_Mobile>(ReadPropString(Name(kAniTypeMobile)));
    FAniType = StoredEnumOf<TPopupPanelAniType>(ReadPropString(Name(kAniType)));
    FCloseByClickMode = StoredEnumOf<TPopupPanelCloseByClickMode>(ReadPropString(Name(kCloseByClickMode)));
    FIsShowBackground = ReadPropBool(Name(kIsShowBackground));
    FDelayBeforePopup->SetValue(ReadPropFloat(Name(kDelayBeforePopup)));
    FAniDuration->SetValue(ReadPropFloat(Name(kAniDuration)));
    TPopupPanelPositionPolicy policy = StoredEnumOf<TPopupPanelPositionPolicy>(ReadPropString(Name(kPositionPolicy)));
    // A stored choice the project cannot take is not the user's choice now:
    // it reads as the free position, without the alert.
    if (policy == ppScreenFix && IsBlankProjectPage())
        policy = ppFree;
    SetPositionPolicy(policy);
    FPositionMargin->SetValue(ReadPropFloat(Name(kPositionMargin)));
    FPositionScreenMode = StoredEnumOf<TPopupPositoinScreenMode>(ReadPropString(Name(kPositionScreenMode)));
    FPositionComMode = StoredEnumOf<TPopupPositoinComMode>(ReadPropString(Name(kPositionComMode)));
    // The flag was assigned without its setter, so it is applied to the background here, once the
    // base has read the other properties.
    SetIsShowBackground(FIsShowBackground);
}

// ====================================================================== content

void TBrimPopupPanelContent::InitializeCom()
{
    TBrimCanEmptyGroup::InitializeCom();
    // The base CreateContent reads this size through EmptySize when a new popup is made.
    SetEmptySize(QSizeF(200, 300));
    SetIsIgnoreParentGroupEdit(true);
    SetIsSupportSetAsTarget(false);
}

void TBrimPopupPanelContent::DrawCom(TCanvas &Canvas)
{
    TBrimCanEmptyGroup::DrawCom(Canvas);
    // The hints are a help for editing only and disappear once the content has a child.
    if (!IsDrawingEditingAids() || !Items().isEmpty())
        return;
    TTextLayoutParams text;
    text.Font.setPixelSize(12);
    text.HorzAlign = TTextAlign::Center;
    text.VertAlign = TTextAlign::Center;
    text.WordWrap = true;
    const QColor c = QColor::fromRgba(GetColor());
    // White text is used only on a visible, dark fill. The default colour 0x00FFFFFF has alpha 0
    // and so gives black text.
    text.Color = c.alpha() > 0 && c.lightness() <= 128 ? 0xFFFFFFFF : 0xFF000000;
    if (IsEditing()) {
        text.Text = MessageStrs[msgComInteractiveDragComForEdit];
        Canvas.FillText(LocalRect(), text, AbsoluteOpacity());
        return;
    }
    // Outside editing the frame is drawn only for a transparent content that can be edited; a
    // filled one can already be seen.
    if (EditMode() == emReadonly || (GetColor() >> 24) != 0)
        return;
    TStrokeBrush dash(TBrushKind::Solid, 0xFFC0C0C0);
    dash.Dash = TStrokeDash::Dash;
    // Moving in by half a unit on each side keeps a thin line within the bounds and on whole
    // pixels.
    Canvas.DrawRect(LocalRect().adjusted(0.5, 0.5, -0.5, -0.5), 0, 0, AllCorners, AbsoluteOpacity(), dash);
    text.Text = MessageStrs[msgComInteractiveInfoDbClickToEdit];
    Canvas.FillText(LocalRect(), text, AbsoluteOpacity());
}

// ====================================================================== variants

TBrimComponent *TBrimPopupPanel::CreateContent()
{
    return TBrimPopupPanelBase::CreateContent();
}

// ---------------------------------------------------------------- hover panel

void TBrimHoverPanel::InitializeCom()
{
    TBrimPopupPanelBase::InitializeCom();
    FDelayBeforePopup = std::make_unique<TRange>(0, 0, 1000000, 100);
}

TBrimComponent *TBrimHoverPanel::CreateContent()
{
    return TBrimPopupPanelBase::CreateContent();
}

void TBrimHoverPanel::InitInteractiveCmdsSupported()
{
    TBrimPopupPanelBase::InitInteractiveCmdsSupported();
    // The second declaration clears the first, so the hover panel offers only this command.
    DeclarePopupCommand(QStringLiteral("Hover"));
}

// The base is not called, so nothing else is added here, and on mobile pages the list stays as it
// came in.
void TBrimHoverPanel::DoInitEventsSupported(TEventRecoList &AList)
{
    // Hovering does not exist on touch screens.
    if (!IsMobilePlatform())
        AddSupportedEvent(AList, ComEventTypes::MouseHovered, {MessageStrs[msgStateMouseOver], ecBasic, false});
}

// ---------------------------------------------------------------- alert window

void TBrimAlertWindow::InitializeCom()
{
    // The background does not exist yet; doAfterNewComCreated reads the flag later and applies it.
    FIsShowBackground = true;
    FIsBackgroundFade = true;
    TBrimPopupPanelBase::InitializeCom();
}

// Builds a frame with an alert of the same size inside, centred on the page. Does not use the base
// version, because the size follows the page instead of the empty size.
TBrimComponent *TBrimAlertWindow::CreateContent()
{
    auto *content = dynamic_cast<TBrimGroup *>(
        ForceCreateChild(this, QStringLiteral("PopupPanelContent"), ContentAlias));
    if (!content)
        return nullptr;
    TBrimComponent *alert = ForceCreateChild(content, QStringLiteral("Alert"), AlertAlias);
    TBrimGroup *page = PageRoot();
    const float pageW = page ? page->Width() : 0;
    const float pageH = page ? page->Height() : 0;
    // The width is two thirds of the page's width, or of its height in landscape, so turning the
    // page keeps the size. A page of 360 by 640 gives 240 by 156, and so does one of 640 by 360.
    // Without a page both sides are 0.
    const float w = std::round((IsLandscape() ? pageH : pageW) * 2 / 3);
    const float h = std::round(w * 0.65f);
    content->SetSize(w, h);
    if (alert) {
        alert->SetPosition(QPointF(0, 0));
        alert->SetSize(w, h);
    }
    CenterOnPage(content);
    content->SetColor(0x00FFFFFF);
    content->SetBorderVisible(false);
    content->SetIsLocked(true, false);
    return content;
}

void TBrimAlertWindow::doAfterNewComCreated()
{
    TBrimPopupPanelBase::doAfterNewComCreated();
    LockContentChildren();
}

void TBrimAlertWindow::Open()
{
    TBrimPopupPanelBase::Open();
    // May be null when the content is empty, so users of FAlert must check it.
    FAlert = OpenedBody();
}

// Keeps the fixed body of an alert or a menu in place: with this edit mode no child can be added
// to the frame or deleted from it.
void TBrimPopupPanelBase::LockContentChildren()
{
    if (!FContent)
        return;
    FContent->SetIsSupportSetAsTarget(false);
    if (auto *g = dynamic_cast<TBrimGroup *>(FContent))
        g->SetEditMode(emCreateDeleteChildDeny);
}

// Returns the first child of the content as the body, or null with a warning in the log. The alert
// and the menu call it on each opening, so the pointer follows the current children.
TBrimComponent *TBrimPopupPanelBase::OpenedBody()
{
    auto *content = dynamic_cast<TBrimGroup *>(FContent);
    if (!content || content->Items().isEmpty()) {
        // A damaged page may hold an empty body frame: it opens as it is.
        TLogger::GetInstance()->Warn(QStringLiteral("Popup %1 (%2) opens without a body: its content is empty.")
                                         .arg(ID(), TypeID()));
        return nullptr;
    }
    TBrimComponent *body = content->Items().first();
    // Being inside a popup already keeps it from other conversions.
    body->SetIsSupportSetAsTarget(false);
    return body;
}

// ---------------------------------------------------------------- popup menu

void TBrimPopupMenu::InitializeCom()
{
    // Before the base, which declares the popup command with this animation.
    FCloseByClickMode = cmClickAllArea;
    FAniType_Mobile = aniNone;
    TBrimPopupPanelBase::InitializeCom();
}

TBrimComponent *TBrimPopupMenu::CreateContent()
{
    auto *content = dynamic_cast<TBrimGroup *>(
        ForceCreateChild(this, QStringLiteral("PopupPanelContent"), ContentAlias));
    if (!content)
        return nullptr;
    // The body is a list on mobile pages and a menu elsewhere, but both get the same alias, so
    // lookups need not know the platform.
    const bool mobile = IsMobilePlatform();
    TBrimComponent *menu =
        ForceCreateChild(content, mobile ? QStringLiteral("List") : QStringLiteral("Menu"), MenuAlias);
    if (menu) {
        menu->SetPosition(QPointF(0, 0));
        // The frame takes the size of the body, so it must be sized before the position below is
        // computed from its width.
        content->SetSize(menu->Width(), menu->Height());
        if (mobile) {
            menu->SetComponentPropValue(QStringLiteral("IsInterlace"), false);
            menu->SetComponentPropValue(QStringLiteral("SelectedColor"), 0x0FFFFFFFu);
            menu->SetColor(0xFFF0F0F0);
        }
    }
    TBrimGroup *page = PageRoot();
    // Places the menu in the top right corner: a content 120 wide on a page 360 wide starts at x
    // 240.
    content->SetPosition(QPointF(std::round((page ? page->Width() : 0) - content->Width()), 0));
    content->SetIsLocked(true, false);
    return content;
}

void TBrimPopupMenu::doAfterNewComCreated()
{
    TBrimPopupPanelBase::doAfterNewComCreated();
    LockContentChildren();
}

void TBrimPopupMenu::Open()
{
    TBrimPopupPanelBase::Open();
    FMenu = OpenedBody();
}

// ---------------------------------------------------------------- sliding drawer

void TBrimSlidingDrawer::InitializeCom()
{
    FIsShowBackground = true;
    FIsBackgroundFade = true;
    TBrimPopupPanelBase::InitializeCom();
}

// Throws on other platforms instead of returning null, so creating a drawer there fails with a
// message. The body is an ordinary panel, four fifths of the page wide and as high as the page:
// 288 on a page of 360.
TBrimComponent *TBrimSlidingDrawer::CreateContent()
{
    if (!IsMobilePlatform())
        throw EBrimError(SlidingDrawerPlatformError());
    TBrimComponent *content = ForceCreateChild(this, QStringLiteral("Panel"), ContentAlias);
    if (!content)
        return nullptr;
    TBrimGroup *page = PageRoot();
    content->SetSize(std::round((page ? page->Width() : 0) * 4 / 5), page ? page->Height() : 0);
    content->SetSizeModes(TDirections{SmHori, SmVert});
    content->SetIsSupportSetAsSource(false);
    if (auto *panel = dynamic_cast<TBrimPanel *>(content))
        panel->SetIsRecursionSetChildIsShow(false);
    return content;
}

void TBrimSlidingDrawer::doAfterNewComCreated()
{
    TBrimPopupPanelBase::doAfterNewComCreated();
    if (auto *panel = dynamic_cast<TBrimPanel *>(FContent))
        panel->SetIsRecursionSetChildIsShow(false);
}

void TBrimSlidingDrawer::Open()
{
    TBrimPopupPanelBase::Open();
    // The base does not move anything outside preview; while editing, opening the drawer selects
    // its panel so it can be worked on directly.
    if (IsEditing() && FContent)
        SelOneItem(FContent);
}

// Takes y from the base and puts x just outside the page, at minus the drawer's width for the left
// side or at the page's width otherwise. The slide commands bring it in from there.
QPointF TBrimSlidingDrawer::GetFreePosition()
{
    QPointF p = TBrimPopupPanelBase::GetFreePosition();
    if (!FContent)
        return p;
    TBrimGroup *page = PageRoot();
    p.setX(FDrawerSlideDirection == sdLeft ? -FContent->Width() : (page ? page->Width() : 0));
    return p;
}

// Replaces the show and hide steps with a slide of fixed duration, so the animation type and
// duration settings of the base play no part. The delay still applies in both directions.
void TBrimSlidingDrawer::AddContentCommands(TInteractiveEntry *AEntry, int AValue)
{
    if (!FContent)
        return;
    const float w = FContent->Width();
    TBrimGroup *page = PageRoot();
    const float pageW = page ? page->Width() : 0;
    const int delay = static_cast<int>(std::lround(FDelayBeforePopup->Value()));
    const bool left = FDrawerSlideDirection == sdLeft;
    auto add = [&](const QString &ACmdName) {
        TInteractiveRecord rec;
        AddInteractiveCmd(AEntry, PopupFireEventType, rec, true, ACmdName, FContent);
        rec.Target->ExecMode = emSequence;
        return rec.Command;
    };
    if (AValue != psPopup) {
        // Closing moves the panel out by its own width from where it stands. No command hides it;
        // Close does that when the run has ended.
        TInteractiveCommand *c = add(CmdMove);
        PutParam(c, QStringLiteral("MoveMode"), Byte(mmMoveBy));
        PutParam(c, QStringLiteral("ValueFromCurrent"), true);
        PutParam(c, QStringLiteral("AniInterpolation"), Byte(aiLinear));
        PutParam(c, QStringLiteral("AniDuration"), SlideDuration);
        PutParam(c, QStringLiteral("Delay"), delay);
        PutParam(c, QStringLiteral("ByX"), left ? -w : w);
        PutParam(c, QStringLiteral("FromY"), FContent->Y());
        PutParam(c, QStringLiteral("ByY"), 0.0f);
        return;
    }
    // Opening first jumps outside the page, then shows the panel, then slides it in, so it is
    // never seen at its resting place beforehand. From the left a drawer 288 wide goes from -288
    // to 0; from the right on a page of 360 it goes from 360 to 72.
    TInteractiveCommand *c = add(CmdMove);
    PutParam(c, QStringLiteral("Delay"), 0);
    PutParam(c, QStringLiteral("ValueFromCurrent"), true);
    PutParam(c, QStringLiteral("MoveMode"), Byte(mmMoveTo));
    PutParam(c, QStringLiteral("AniInterpolation"), Byte(aiNone));
    PutParam(c, QStringLiteral("ToX"), left ? -w : pageW);
    c = add(CmdVisibility);
    PutParam(c, QStringLiteral("ForceFromInitValue"), true);
    PutParam(c, QStringLiteral("ForceSetVisible"), true);
    PutParam(c, QStringLiteral("Value"), Byte(vbShow));
    PutParam(c, QStringLiteral("AniInterpolation"), Byte(aiNone));
    c = add(CmdMove);
    PutParam(c, QStringLiteral("MoveMode"), Byte(mmMoveBy));
    PutParam(c, QStringLiteral("ValueFromCurrent"), false);
    PutParam(c, QStringLiteral("AniInterpolation"), Byte(aiLinear));
    PutParam(c, QStringLiteral("AniDuration"), SlideDuration);
    // Here the delay sits on the slide itself, so the panel is already shown, but outside the
    // page, while it waits.
    PutParam(c, QStringLiteral("Delay"), delay);
    PutParam(c, QStringLiteral("FromX"), left ? -w : pageW);
    PutParam(c, QStringLiteral("ByX"), left ? w : -w);
    PutParam(c, QStringLiteral("FromY"), FContent->Y());
    PutParam(c, QStringLiteral("ByY"), 0.0f);
}

void TBrimSlidingDrawer::DoSetPropInitiaToInspector()
{
    TBrimPopupPanelBase::DoSetPropInitiaToInspector();
    // The drawer always slides along its own side, so the position and animation choices of the
    // base are hidden. The last argument is true only for the final name.
    const char *hidden[] = {"PositionPolicy", "PositionMargin", "PositionScreenMode",
                            "AniType_Mobile", "AniType",        "PositionComMode"};
    for (size_t i = 0; i < std::size(hidden); ++i)
        DisplayPropInInspector(QString::fromLatin1(hidden[i]), false, i + 1 == std::size(hidden));
}

void TBrimSlidingDrawer::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimPopupPanelBase::PropertyToXML(AComNode);
    // The base has worked through the same reader, so the node is set again before the drawer's
    // own value is written.
    XmlReader()->SetComXmlNode(AComNode);
    WritePropString(Name(kDrawerSlideDirection), StoredEnumName(FDrawerSlideDirection));
}

void TBrimSlidingDrawer::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimPopupPanelBase::XMLToProperty(AComNode);
    // The direction is read after the base properties and is used from the next time commands are
    // built.
    XmlReader()->SetComXmlNode(AComNode);
    FDrawerSlideDirection = StoredEnumOf<TDrawerSlideDirecton>(ReadPropString(Name(kDrawerSlideDirection)));
}
