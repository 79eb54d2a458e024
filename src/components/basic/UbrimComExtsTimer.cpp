/*
 * Waits once after a supported event, then acts on the first page link or, failing that, on the
 * first interaction entry. StartInteraction and Start settle the trigger type and hand over to
 * StartTimer, which reaches Fire through the timer's signal or, for a zero interval, directly.
 * FTriggerEventType carries the event from arming to firing, and Stop clears it together with the
 * pending wait. Finishing an interaction, leaving the preview and destruction all go through Stop.
 */
#include "components/basic/UbrimComExtsTimer.h"

#include "pcommon/language/UMessageID.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace UbrimComExtsTimer {

namespace {
const QString kIntervalName = QStringLiteral("interval");
// Start() sets this type directly, without the SupportsEvent check.
const QString kFireEvent = QStringLiteral("atFire");

// The framework timer's wait for an interval value: a negative or
// non-finite value waits nothing, a huge one as long as the timer can.
int TimerMilliseconds(float AValue)
{
    if (!std::isfinite(AValue) || AValue <= 0)
        return 0;
    // The limit is applied in double because a float would round 2147483647 up to 2147483648,
    // which overflows the cast. A value of 1499.6 gives 1500.
    return static_cast<int>(std::min<double>(std::round(static_cast<double>(AValue)), std::numeric_limits<int>::max()));
}
} // namespace

TBrimTimer::TBrimTimer(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                       int AZOrder)
    : TBrimInvisualInteractiveCom(AParentGroup, AComTypeID, APageLayer, AZOrder),
      FInterval(std::make_unique<TRange>(DefaultInterval, MinInterval, MaxInterval, 100))
{
}

TBrimTimer::~TBrimTimer()
{
    Stop();
}

void TBrimTimer::InitializeCom()
{
    // Filled ahead of the base initialisation, so the list is ready if that asks for the supported
    // events.
    FSuporrtEvents = {{ComEventTypes::Load, MessageStrs[msgEventLoad]}};
    TBrimInvisualInteractiveCom::InitializeCom();
    SetEditMode(emReadonly);
    SetIsSupportSetAsTarget(false);
}

void TBrimTimer::InitInteractiveCmdsSupported()
{
    // Nothing can act on a timer.
    TBrimInvisualInteractiveCom::InitInteractiveCmdsSupported();
    InteractiveCmdsSupported().Clear();
}

void TBrimTimer::DoInitEventsSupported(TEventRecoList &AList)
{
    for (const TEventConfig &e : FSuporrtEvents)
        AddSupportedEvent(AList, e.EventType, {e.EventName, ecBasic, false});
}

void TBrimTimer::DoSetPropInitiaToInspector()
{
    TBrimInvisualInteractiveCom::DoSetPropInitiaToInspector();
    EnablePropInInspector(QStringLiteral("LinkEvent"), false);
}

void TBrimTimer::SetInterval(TRange *AValue)
{
    if (AValue)
        FInterval->SetValue(AValue->Value());
}

bool TBrimTimer::SupportsEvent(const QString &AEventType) const
{
    return std::any_of(FSuporrtEvents.begin(), FSuporrtEvents.end(),
                       [&](const TEventConfig &e) { return e.EventType == AEventType; });
}

void TBrimTimer::StartInteraction(const QString &AEventType, TInteractiveEntry *AEntry, TBrimComponent *RootSource)
{
    if (!SupportsEvent(AEventType))
        return;
    // Without an entry for this event the trigger type stays empty, so the wait still runs but
    // Fire can only follow a page link.
    if (!AEntry || !AEntry->Data.GetEvent(AEventType)) {
        Stop();
    } else if (FTriggerEventType != AEventType) {
        // Stop clears the trigger type, so the new one has to be assigned after it.
        Stop();
        FTriggerEventType = AEventType;
    }
    StartTimer();
}

void TBrimTimer::Start()
{
    FTriggerEventType = kFireEvent;
    StartTimer();
}

void TBrimTimer::Stop()
{
    if (FTimer) {
        FTimer->disconnect(this);
        FTimer->stop();
    }
    FTriggerEventType.clear();
}

void TBrimTimer::StartTimer()
{
    if (!FTimer) {
        // The interval is fixed when the framework timer is made.
        FTimer = std::make_unique<QTimer>();
        FTimer->setSingleShot(true);
        FTimer->setInterval(TimerMilliseconds(FInterval->Value()));
    }
    // Zero fires within this call, before the caller continues. A value such as 0.3 rounds to 0 ms
    // but still fires later, from the event loop.
    if (FInterval->Value() != 0) {
        // Dropping the old connection keeps a repeated start from running Fire twice per timeout;
        // start() then begins the wait anew.
        FTimer->disconnect(this);
        connect(FTimer.get(), &QTimer::timeout, this, &TBrimTimer::Fire);
        FTimer->start();
    } else {
        Fire();
    }
}

void TBrimTimer::Fire()
{
    if (FTimer)
        FTimer->stop();
    TBrimLinks *links = LinkList();
    if (TBrimLink *link = links ? links->Items.First() : nullptr) {
        link->Animate = links->Animate();
        link->AnimateDuration = links->AnimateDuration();
        link->AnimateAutoDelay = links->AnimateAutoDelay();
        if (!link->TargetPageID().isEmpty()) {
            if (const TComLinkEvent &ev = TriggerLinkHandler())
                ev(this, link);
            // A link with a target page takes precedence: the timer's own interaction is skipped
            // even when no handler is set.
            return;
        }
    }
    if (FTriggerEventType.isEmpty())
        return;
    const TInteractiveEntries *entries = EntryList();
    // The qualified base call runs the entry; this class's override would arm the timer again.
    if (TInteractiveEntry *entry = entries ? entries->Items.First() : nullptr)
        TBrimInvisualInteractiveCom::StartInteraction(FTriggerEventType, entry, nullptr);
}

void TBrimTimer::doAfterInteractionFinish(bool IsByTerminate)
{
    TBrimInvisualInteractiveCom::doAfterInteractionFinish(IsByTerminate);
    Stop();
}

void TBrimTimer::DoSetIsPreview(bool AValue)
{
    TBrimInvisualInteractiveCom::DoSetIsPreview(AValue);
    if (!AValue)
        Stop();
}

void TBrimTimer::Open()
{
    if (IsPreview()) {
        // Nothing of the timer shows in the preview.
        SetPosition(QPointF(0, 0));
        TControl::SetSize(0, 0);
        return;
    }
    TBrimInvisualInteractiveCom::Open();
}

void TBrimTimer::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimInvisualInteractiveCom::PropertyToXML(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    // Saved as a whole number, so 250.6 is written as 251.
    WritePropInt(kIntervalName, std::lround(FInterval->Value()));
}

void TBrimTimer::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimInvisualInteractiveCom::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    FInterval->SetValue(static_cast<float>(ReadPropInt(kIntervalName)));
}

} // namespace UbrimComExtsTimer
