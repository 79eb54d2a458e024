#pragma once
// What the component base needs for drawing its selection, link and
// interaction areas and for turning input into page links and interactions:
// the link and entry lists behind the base's hooks, the per-component input
// state kept between events, the timing of preview input, and the small
// interfaces the page editor and the interaction runtime register.
#include "components/core/UBrimComHooks.h"
#include "interactions/UBrimInteractiveData.h"
#include "interactions/UBrimLinksData.h"
#include "platform/PlatformControl.h"

#include <QImage>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QPointF>
#include <QRectF>
#include <QTimer>

#include <functional>
#include <memory>

class TBrimComponent;

// ---------------------------------------------------------------- link and entry lists

// The page links of a component, as the base's hooks see them.
class TBrimComLinkList : public IBrimComLinks
{
public:
    explicit TBrimComLinkList(TBrimComponent *AOwner) : Owner(AOwner) {}

    TBrimComponent *Owner;
    TBrimLinks List;

    // A change of a link's target repaints the owner.
    void WatchLinks();

    QString GetEventTypeName() const override;
    void SetEventTypeName(const QString &AValue) override;
    int GetAnimateDuration() const override { return List.AnimateDuration(); }
    void SetAnimateDuration(int AValue) override { List.SetAnimateDuration(AValue); }
    void SetAnimateName(const QString &AValue) override;
    bool HasAvailablePageLink() const override { return List.HasAvailablePageLink(); }
    void ImportFromXML(const pugi::xml_node &ANode) override
    {
        List.ImportFromXML(ANode);
        WatchLinks();
    }
    void ExportToXML(pugi::xml_node ANode) const override { List.ExportToXML(ANode); }
    QString ToXmlStr() const override { return List.ToXmlStr(); }
};

// The interaction entries of a component, as the base's hooks see them.
class TBrimComEntryList : public IBrimComInteractiveEntries
{
public:
    TInteractiveEntries List;

    bool HasAvailableEntry() const override { return List.HasAvailableEntry(); }
    void ImportXml(const pugi::xml_node &ANode, const QString &AOwnerID) override { List.ImportXml(ANode, AOwnerID); }
    void ExportXml(pugi::xml_node ANode, const QString &AOwnerID) const override
    {
        List.ExportXml(ANode, AOwnerID);
    }
};

// ---------------------------------------------------------------- timing of preview input

inline constexpr int ComLongPressInterval = 800;
// A release later than this after the press is no click on mobile pages.
inline constexpr int ComLongPressClickLimit = 799;
inline constexpr int ComDblClickMinGap = 150;
inline constexpr int ComDblClickMaxGap = 400;
inline constexpr int ComLinkFollowDelay = 10;

// Milliseconds of a monotonic clock; tests put their own clock in.
using TComTickSource = std::function<qint64()>;
void SetComTickSource(TComTickSource ASource);
qint64 ComTickCount();

// ---------------------------------------------------------------- neighbours

// Marker interfaces answered through dynamic_cast by the component classes
// that have them.
class IIncludePage
{
public:
    virtual ~IIncludePage() = default;
    // Refreshes the content after the group loader created the children.
    virtual void RefreshIncludeContent() {}
};
class IInnerInteractiveCom
{
public:
    virtual ~IInnerInteractiveCom() = default;
};
// A popup panel may be the target of one component per event only.
class IBrimPopupPanelCom
{
public:
    virtual ~IBrimPopupPanelCom() = default;
};
// The page editor's own layer answers it; quick-render layers do not, and
// components on them draw no editor marks and take no input of their own.
class IBrimPageWorker
{
public:
    virtual ~IBrimPageWorker() = default;
};

// The skin of a component model: a whole picture, or a nine-patch without
// centre when the left-top corner rect is not empty. The catalogue's model
// class implements it beside IBrimComModel.
class IBrimComModelSkin
{
public:
    virtual ~IBrimComModelSkin() = default;
    virtual QImage GetSkinBitmap() const = 0;
    // Corners left-top, right-top, left-bottom, right-bottom, edges left,
    // top, right, bottom, in bitmap coordinates.
    virtual void GetSkinRects(QRectF ARects[8]) const = 0;
};

// Draws a skin into a local rect shrunk by the padding (the whole picture),
// or its eight border pieces stretched to the rect (a nine-patch).
void DrawComModelSkin(TCanvas &ACanvas, const QImage &ABitmap, const QRectF ASkinRects[8],
                      const QMarginsF &APadding, const QRectF &ALocalRect, bool ABorderVisible, float AOpacity);

// What a plain click and hovering in the editor hand to the page editor.
class IBrimComEditorInput
{
public:
    virtual ~IBrimComEditorInput() = default;
    // Whether the selection frame takes a press with this shift state.
    virtual bool SelectionFrameAcceptsShift(TShiftState AShift) = 0;
    virtual bool ActiveGroupHoldsChild(TBrimComponent *ACom) = 0;
    // A Shift or Ctrl click adds the component to its group's selection.
    virtual void AddToSelection(TBrimComponent *ACom) = 0;
    // The press, in absolute coordinates, as coming from a component.
    virtual void PassToSelectionFrame(TMouseButton AButton, TShiftState AShift, const QPointF &AAbsolute) = 0;
    // True when a curve adjuster took the press.
    virtual bool TryCurveAdjuster(TMouseButton AButton, TShiftState AShift, const QPointF &AAbsolute) = 0;
    virtual void PassToTopLayer(TMouseButton AButton, TShiftState AShift, const QPointF &AAbsolute) = 0;
    // The top-most component of the active group under an absolute point.
    virtual TBrimComponent *ActiveGroupComAt(const QPointF &AAbsolute) = 0;
};
void RegisterComEditorInput(IBrimComEditorInput *AInput);
IBrimComEditorInput *ComEditorInput();

// Hands a behaviour to the interaction runtime, which plays its commands.
using TInteractionStarter = std::function<void(const QString &AEventType, TBrimComponent *ASourceCom,
                                               TBrimComponent *ARootSource, TInteractiveBehaviour *ABehaviour)>;
void RegisterInteractionStarter(TInteractionStarter AStarter);
// Puts another starter in place for a while and answers the one it replaced.
TInteractionStarter ExchangeInteractionStarter(TInteractionStarter AStarter);

// Names of the events the base offers and of its input states.
namespace ComEventTypes {
inline const QString Click = QStringLiteral("atClick");
inline const QString RightClick = QStringLiteral("atRightClick");
inline const QString DoubleClick = QStringLiteral("atDoubleClick");
inline const QString LongPress = QStringLiteral("atLongPress");
inline const QString Load = QStringLiteral("atLoad");
inline const QString MouseEnter = QStringLiteral("atMouseEnter");
inline const QString MouseLeave = QStringLiteral("atMouseLeave");
inline const QString MouseHovered = QStringLiteral("atMouseHovered");
} // namespace ComEventTypes

// The caption, category and obligation of a supported event.
struct TEventRecoParams
{
    QString Caption;
    TEventCategory Category = ecBasic;
    bool IsMust = false;
};

using TComTriggerEvent = std::function<void(TBrimComponent *Sender, const TTriggerRecord &ATrigger)>;
using TComLinkEvent = std::function<void(TBrimComponent *Sender, TBrimLink *ALink)>;
using TComNotifyEvent = std::function<void(TBrimComponent *Sender)>;

// What the page's host does when the pointer meets a component's links. The
// host sets them once on the page's root group for all its components; a
// component's own (in its input state) go first.
struct TBrimComLinkHandlers
{
    TComTriggerEvent OnComLinkEnter;
    TComTriggerEvent OnComLinkLeave;
    TComLinkEvent OnTriggerLinkEvent;
    TComNotifyEvent OnTriggerExternalLinkEvent;
};

// An owning list of supported events in the order they were added; a
// caption added again replaces the earlier row in its place.
class TEventRecoList : public TInteractiveObjectList<TEventReco>
{
public:
    TEventReco *FindByCaption(const QString &ACaption) const;
    TEventReco *FindByType(const QString &AEventType) const;
    void AddOrReplace(TEventReco *AReco);
};

// ---------------------------------------------------------------- per-component state

// What a component keeps between input events and for the preview; made when
// first needed (a pointer over the component, the preview, an interaction).
struct TBrimComInputState
{
    TTriggerRecord CurHoverTrigger;
    TTriggerRecord LastHoverTrigger;
    TTriggerRecord LastReportedTrigger;
    QRectF LastHoverLinkArea;
    int HoverIndex = -1;
    QPointF MouseDownPoint;
    std::unique_ptr<QTimer> LongPressTimer;
    qint64 MouseDownTick = 0;
    qint64 LastReleaseTick = 0;
    bool IsIgnoreLongPress = false;
    bool IsStopTriggerInteractionByMouseUp = false;
    bool InteractionHasExecuted = false;
    float LinkAreaOpacity = 0;
    // Remembered on entering preview.
    bool SavedHitTest = true;
    bool SavedIsShow = true;
    // Property values the interaction runtime changed, restored in order.
    QList<QPair<QString, QVariant>> InteractivePropDictionary;
    QString IgnoreRestorePropName;
    // Filled on first use through TBrimComponent::InteractiveCmdsSupported().
    TInteractiveCommandList SupportedCmds;
    bool SupportedCmdsBuilt = false;
    TInteractiveRecord LastInteractiveRec;
    QPointer<TBrimComponent> InteractiveSourceCom;

    TComTriggerEvent OnComLinkEnter;
    TComTriggerEvent OnComLinkLeave;
    TComLinkEvent OnTriggerLinkEvent;
    TComNotifyEvent OnTriggerExternalLinkEvent;
    TComNotifyEvent OnInteractionStart;
    TComNotifyEvent OnInteractionFinish;
    TComNotifyEvent OnBeforeStopPreviewFinished;
};
