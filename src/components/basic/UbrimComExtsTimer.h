#pragma once
// The timer component: an invisible interactive component that delays what
// happens when a page loads in the preview. When the page-load event reaches
// it, it waits its interval once and then follows its page link or runs its
// own interaction for that event.
//
// The foundation's one-shot timer already owns the global name TBrimTimer, so
// the component lives in its unit's namespace.
#include "components/core/UBrimComIntf.h"
#include "components/core/UBrimGroupExts.h"

#include <QTimer>

#include <memory>
#include <vector>

namespace UbrimComExtsTimer {

class TBrimTimer : public TBrimInvisualInteractiveCom, public IComponentDelayReleaseNotify, public ICompositeCom
{
    Q_OBJECT
    Q_PROPERTY(TRange *Interval READ Interval WRITE SetInterval)

public:
    struct TEventConfig
    {
        QString EventType;
        QString EventName;
    };

    // The bounds of the waiting time in milliseconds.
    static constexpr float MinInterval = 0;
    static constexpr float MaxInterval = 100000;
    static constexpr float DefaultInterval = 1000;

    TBrimTimer(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer, int AZOrder);
    ~TBrimTimer() override;

    TRange *Interval() const { return FInterval.get(); }
    // Copies only the given range's value (kept within the bounds).
    void SetInterval(TRange *AValue);
    const QString &TriggerEventType() const { return FTriggerEventType; }
    const std::vector<TEventConfig> &SupportEvents() const { return FSuporrtEvents; }
    // Armed: the framework timer is waiting to fire.
    bool IsArmed() const { return FTimer && FTimer->isActive(); }

    void StartInteraction(const QString &AEventType, TInteractiveEntry *AEntry, TBrimComponent *RootSource) override;
    void doAfterInteractionFinish(bool IsByTerminate) override;
    void Start();
    void Stop();
    void Open() override;

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

    // IComponentDelayReleaseNotify
    void DoComponentRemovedUINotification() override { Stop(); }
    // ICompositeCom
    bool CanEditContentDirectly() override { return false; }
    bool CanTransToPopup() override { return false; }
    bool CanTransToMaster() override { return false; }

protected:
    void InitializeCom() override;
    void InitInteractiveCmdsSupported() override;
    void DoInitEventsSupported(TEventRecoList &AList) override;
    void DoSetIsPreview(bool AValue) override;
    void DoSetPropInitiaToInspector() override;
    void DrawFirstLinkFlag(TCanvas &Canvas) override {}
    // Nothing of the timer, its link areas included, shows in the preview.
    void AfterPaint(TCanvas &Canvas) override
    {
        if (IsDrawingEditingAids())
            TBrimInvisualInteractiveCom::AfterPaint(Canvas);
    }

private:
    void StartTimer();
    void Fire();
    bool SupportsEvent(const QString &AEventType) const;

    std::unique_ptr<QTimer> FTimer;
    std::unique_ptr<TRange> FInterval;
    QString FTriggerEventType;
    std::vector<TEventConfig> FSuporrtEvents;
};

} // namespace UbrimComExtsTimer
