#pragma once
// Popups: invisible interactive components that stand on the page as a small
// marker and show their body ("content") over a page-covering "background"
// only while opened, by editing or by a popup command in the preview. The
// base builds the show and hide commands, places the content by a position
// policy and closes on clicks outside; the variants differ in the content
// they build and in a few rules of their own.
#include "components/core/UBrimComIntf.h"
#include "components/core/UBrimGroupExts.h"
#include "interactions/UBrimInteractiveTypes.h"
#include "resources/UBrimTypes.h"

#include <QPointer>
#include <QVariant>

#include <functional>
#include <memory>

class TBrimPanel;

// What the popup needs of the project and the preview for its positions: the
// project's default page size (the screen on phone and tablet pages) and the
// preview's vertical scroll offset of the page's scroll clip area. Without a
// registered source the screen is the page itself and the offset 0.
struct TPopupScreenInfo
{
    QSizeF ScreenSize;
    float ClipAreaScrollY = 0;
};
using TPopupScreenInfoSource = std::function<bool(IPageWorkerLayer *ALayer, TPopupScreenInfo &AInfo)>;
void RegisterPopupScreenInfoSource(TPopupScreenInfoSource ASource);
// Whether the interaction runtime is playing commands now; clicks are not
// handled meanwhile, so a popup is not closed in the middle of its animation.
void RegisterPopupRuntimeBusy(std::function<bool()> ABusy);

// The event the popup's show and hide commands are filed under.
inline const QString PopupFireEventType = QStringLiteral("atFire");

class TBrimPopupPanelBase : public TBrimInvisualInteractiveCom, public ICompositeCom, public IBrimPopupPanelCom
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(UBrimInteractiveTypes::TPopupPanelAniType AniType READ AniType WRITE SetAniType)
    Q_PROPERTY(bool IsBackgroundFade READ IsBackgroundFade WRITE SetIsBackgroundFade)
    Q_PROPERTY(bool IsShowBackground READ IsShowBackground WRITE SetIsShowBackground)
    Q_PROPERTY(TRange *DelayBeforePopup READ DelayBeforePopup WRITE SetDelayBeforePopup)
    Q_PROPERTY(UBrimTypes::TPopupPanelCloseByClickMode CloseByClickMode READ CloseByClickMode WRITE SetCloseByClickMode)
    Q_PROPERTY(UBrimTypes::TPopupPanelPositionPolicy PositionPolicy READ PositionPolicy WRITE SetPositionPolicy)
    Q_PROPERTY(TRange *PositionMargin READ PositionMargin WRITE SetPositionMargin)
    Q_PROPERTY(UBrimTypes::TPopupPositoinScreenMode PositionScreenMode READ PositionScreenMode WRITE SetPositionScreenMode)
    Q_PROPERTY(UBrimTypes::TPopupPositoinComMode PositionComMode READ PositionComMode WRITE SetPositionComMode)

public:
    inline static const QString BackgroundAlias = QStringLiteral("background");
    inline static const QString ContentAlias = QStringLiteral("content");

    using TBrimInvisualInteractiveCom::TBrimInvisualInteractiveCom;
    ~TBrimPopupPanelBase() override;

    TBrimComponent *Background() const { return FBackground; }
    TBrimComponent *Content() const { return FContent; }

    // --- the popup state: 0 show, 1 hide, 2 toggle (Null before any)
    QVariant CurrentCmdParamValue() const { return FCurrentCmdParamValue; }
    void SetCurrentCmdParamValue(const QVariant &AValue);
    bool IsToggled() const { return FIsToggled; }
    bool IsOpening() const;

    // --- settings
    TAniInterpolationType AniInterpoationType() const { return FAniInterpolationType; }
    void SetAniInterpoationType(TAniInterpolationType AValue);
    // Told when a parameter that interactions aimed at the popup carry changes.
    std::function<void(TBrimComponent *ASender, const QString &ACommandName, const QString &AParamName,
                       const QVariant &AValue)>
        OnInteractiveParamChanged;
    TPopupPanelAniType_Mobile AniType_Mobile() const { return FAniType_Mobile; }
    void SetAniType_Mobile(TPopupPanelAniType_Mobile AValue) { FAniType_Mobile = AValue; }
    TPopupPanelAniType AniType() const { return FAniType; }
    void SetAniType(TPopupPanelAniType AValue) { FAniType = AValue; }
    bool IsBackgroundFade() const { return FIsBackgroundFade; }
    void SetIsBackgroundFade(bool AValue) { FIsBackgroundFade = AValue; }
    bool IsShowBackground() const { return FIsShowBackground; }
    void SetIsShowBackground(bool AValue);
    float OldBackgroundAlpha() const { return FOldBackgroundAlpha; }
    TPopupPanelCloseByClickMode CloseByClickMode() const { return FCloseByClickMode; }
    void SetCloseByClickMode(TPopupPanelCloseByClickMode AValue) { FCloseByClickMode = AValue; }
    TRange *DelayBeforePopup() const { return FDelayBeforePopup.get(); }
    void SetDelayBeforePopup(TRange *AValue);
    TRange *AniDuration() const { return FAniDuration.get(); }
    void SetAniDuration(TRange *AValue);
    TRange *PositionMargin() const { return FPositionMargin.get(); }
    void SetPositionMargin(TRange *AValue);
    TPopupPanelPositionPolicy PositionPolicy() const { return FPositionPolicy; }
    void SetPositionPolicy(TPopupPanelPositionPolicy AValue);
    TPopupPositoinScreenMode PositionScreenMode() const { return FPositionScreenMode; }
    void SetPositionScreenMode(TPopupPositoinScreenMode AValue) { FPositionScreenMode = AValue; }
    TPopupPositoinComMode PositionComMode() const { return FPositionComMode; }
    void SetPositionComMode(TPopupPositoinComMode AValue) { FPositionComMode = AValue; }
    int PopupTipsCount() const { return FPopupTipsCount; }
    void SetColor(TAlphaColor AValue) override;

    QRectF ContentOldRect() const { return FContentOldRect; }
    QPointF OldContentPosition() const { return FOldContentPosition; }
    bool ContentPosChanged() const { return FContentPosChanged; }

    // --- opening and the commands it plays
    void Open() override;
    void Close() override;
    // The show (0) or hide (1) commands in the first interaction entry.
    void BuildPopupCommands(int AValue);
    TInteractiveEntry *MainEntry() const;
    void StartInteraction(const QString &AEventType, TInteractiveEntry *AEntry, TBrimComponent *RootSource) override;
    void doAfterInteractionFinish(bool IsByTerminate) override;
    // The end of the popup's own interaction; a "Terminate" always closes.
    void FinishInteraction(bool IsByTerminate);
    // What the "Popup State Change" (and "Hover") parser does with a value.
    void RunPopupCommand(const QVariant &AValue, TBrimComponent *ARootSource);

    // --- positions (page coordinates of the content's top-left)
    virtual QPointF GetFreePosition();
    virtual QPointF GetScreenFixPosition();
    virtual QPointF GetSourceComPosition();
    QPointF PolicyPosition();

    // --- clicks while open in the preview (absolute scene coordinates)
    bool IsMouseDownHooked() const { return FMouseDownHooked; }
    bool IsMouseUpHooked() const { return FMouseUpHooked; }
    QRectF ClickArea() const;
    void HandleRootMouseDown(const QPointF &AAbsolute);
    void HandleRootMouseUp();
    void CloseByClick();
    TBrimComponent *DownComponent() const { return FDownComponent; }

    // --- creation hooks
    void doCreateNewComChildren() override;
    void doAfterNewComCreated() override;
    virtual TBrimComponent *CreateContent();
    virtual void AddContentCommands(TInteractiveEntry *AEntry, int AValue);

    // ICompositeCom: a popup never goes into another popup or a master.
    bool CanEditContentDirectly() override { return false; }
    bool CanTransToPopup() override { return false; }
    bool CanTransToMaster() override { return false; }

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

    // The page's root group (width and height are the page's).
    TBrimGroup *PageRoot() const;
    TPopupScreenInfo ScreenInfo() const;

protected:
    // Alert and menu: a fixed frame whose one child is the popup's body.
    void LockContentChildren();
    // That body on opening; none (logged) when the content lost it.
    TBrimComponent *OpenedBody();
    bool IsBlankProjectPage() const;
    void InitializeCom() override;
    void InitInteractiveCmdsSupported() override;
    void DeclarePopupCommand(const QString &ACmdName);
    void doSetIsEditing(bool AValue) override;
    void DoSetIsPreview(bool AValue) override;
    void DoStartInteraction() override;
    void DoSetPropInitiaToInspector() override;
    // Creates a child of a type even though the popup refuses new children.
    TBrimComponent *ForceCreateChild(TBrimGroup *AGroup, const QString &ATypeID, const QString &AAlias);
    // Content centred on the page at its own size.
    void CenterOnPage(TBrimComponent *ACom);

    // Form-level hooks (form coordinates).
    void RootMouseDown(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, float X, float Y);
    void RootMouseUp(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, float X, float Y);
    void HookMouse();
    void UnhookMouseDown();
    void UnhookMouseUp();

    void AddContentShow(TInteractiveEntry *AEntry);
    void AddContentHide(TInteractiveEntry *AEntry);

    TBrimComponent *FBackground = nullptr;
    TBrimComponent *FContent = nullptr;
    QVariant FCurrentCmdParamValue;
    TAniInterpolationType FAniInterpolationType = aiNone;
    TPopupPanelAniType_Mobile FAniType_Mobile = aniFade;
    TPopupPanelAniType FAniType = dnNone;
    bool FIsBackgroundFade = false;
    bool FIsShowBackground = false;
    float FOldBackgroundAlpha = 0x70;
    TPopupPanelCloseByClickMode FCloseByClickMode = cmClickOutSizeArea;
    std::unique_ptr<TRange> FDelayBeforePopup;
    QRectF FContentOldRect;
    std::unique_ptr<TRange> FAniDuration;
    QPointF FOldContentPosition;
    bool FContentPosChanged = false;
    std::unique_ptr<TRange> FPositionMargin;
    TPopupPositoinComMode FPositionComMode = pcBottom;
    TPopupPanelPositionPolicy FPositionPolicy = ppFree;
    TPopupPositoinScreenMode FPositionScreenMode = psCenter;
    int FPopupTipsCount = 0;
    QPointer<TBrimComponent> FDownComponent;
    QPointF FDownComponentMousePos;
    bool FIsToggled = false;
    bool FMouseDownHooked = false;
    bool FMouseUpHooked = false;
};

// The group that holds what the user puts into a popup.
class TBrimPopupPanelContent : public TBrimCanEmptyGroup
{
    Q_OBJECT

public:
    using TBrimCanEmptyGroup::TBrimCanEmptyGroup;

protected:
    void InitializeCom() override;
    void DrawCom(TCanvas &Canvas) override;
    void DoSetIsShow(bool AValue) override {}
};

class TBrimPopupPanel : public TBrimPopupPanelBase
{
    Q_OBJECT
    Q_PROPERTY(UBrimInteractiveTypes::TPopupPanelAniType_Mobile AniType_Mobile READ AniType_Mobile WRITE SetAniType_Mobile)
    Q_PROPERTY(TRange *AniDuration READ AniDuration WRITE SetAniDuration)

public:
    using TBrimPopupPanelBase::TBrimPopupPanelBase;
    TBrimComponent *CreateContent() override;
};

class TBrimHoverPanel : public TBrimPopupPanelBase
{
    Q_OBJECT

public:
    using TBrimPopupPanelBase::TBrimPopupPanelBase;
    TBrimComponent *CreateContent() override;

protected:
    void InitializeCom() override;
    void InitInteractiveCmdsSupported() override;
    void DoInitEventsSupported(TEventRecoList &AList) override;
};

class TBrimAlertWindow : public TBrimPopupPanelBase
{
    Q_OBJECT
    Q_PROPERTY(UBrimInteractiveTypes::TPopupPanelAniType_Mobile AniType_Mobile READ AniType_Mobile WRITE SetAniType_Mobile)

public:
    inline static const QString AlertAlias = QStringLiteral("alert");

    using TBrimPopupPanelBase::TBrimPopupPanelBase;
    TBrimComponent *Alert() const { return FAlert; }
    TBrimComponent *CreateContent() override;
    void doAfterNewComCreated() override;
    void Open() override;

protected:
    void InitializeCom() override;

private:
    TBrimComponent *FAlert = nullptr;
};

class TBrimPopupMenu : public TBrimPopupPanelBase
{
    Q_OBJECT

public:
    inline static const QString MenuAlias = QStringLiteral("menu");

    using TBrimPopupPanelBase::TBrimPopupPanelBase;
    TBrimComponent *Menu() const { return FMenu; }
    TBrimComponent *CreateContent() override;
    void doAfterNewComCreated() override;
    void Open() override;

protected:
    void InitializeCom() override;

private:
    TBrimComponent *FMenu = nullptr;
};

class TBrimSlidingDrawer : public TBrimPopupPanelBase
{
    Q_OBJECT
    Q_PROPERTY(UBrimTypes::TDrawerSlideDirecton DrawerSlideDirection READ DrawerSlideDirection WRITE SetDrawerSlideDirection)

public:
    // The drawer slides in this long, whatever AniDuration says.
    static constexpr int SlideDuration = 200;

    using TBrimPopupPanelBase::TBrimPopupPanelBase;
    TDrawerSlideDirecton DrawerSlideDirection() const { return FDrawerSlideDirection; }
    void SetDrawerSlideDirection(TDrawerSlideDirecton AValue) { FDrawerSlideDirection = AValue; }

    TBrimComponent *CreateContent() override;
    void doAfterNewComCreated() override;
    void Open() override;
    QPointF GetFreePosition() override;
    void AddContentCommands(TInteractiveEntry *AEntry, int AValue) override;
    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void DoSetPropInitiaToInspector() override;

private:
    TDrawerSlideDirecton FDrawerSlideDirection = sdLeft;
};

// The message raised when a sliding drawer is made on a page that is not a
// phone or tablet page.
QString SlidingDrawerPlatformError();
