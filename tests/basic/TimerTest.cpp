// The timer component: one wait per page-load event, then its page link or
// its own interaction; disarmed by leaving the preview; its interval in page
// XML. The preview runtime is stood in for by the test: it switches the page
// to preview, hands the page-load event to the timer as the runtime does, and
// records what the timer asks the runtime to run.
#include "BasicFakes.h"

#include "components/basic/UbrimComExtsTimer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>

// The foundation's one-shot timer owns the global name.
using TTimerCom = UbrimComExtsTimer::TBrimTimer;

namespace {

// Runs the event loop until the condition holds (or a generous limit passes).
bool WaitUntil(const std::function<bool()> &ACondition)
{
    QElapsedTimer clock;
    clock.start();
    while (!ACondition() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return ACondition();
}

class TimerTest : public basicfakes::BasicPage
{
protected:
    TTimerCom *Timer = nullptr;
    QStringList Followed; // target page of every followed link
    QStringList Started;  // event of every interaction handed to the runtime

    void SetUp() override
    {
        BasicPage::SetUp();
        Followed.clear();
        Started.clear();
        Timer = New<TTimerCom>(QStringLiteral("Timer"));
        ASSERT_NE(Timer, nullptr);
        Timer->InputState().OnTriggerLinkEvent = [this](TBrimComponent *, TBrimLink *ALink) {
            Followed << ALink->TargetPageID();
        };
        RegisterInteractionStarter(
            [this](const QString &AEvent, TBrimComponent *, TBrimComponent *, TInteractiveBehaviour *) {
                Started << AEvent;
            });
    }
    void TearDown() override
    {
        RegisterInteractionStarter({});
        BasicPage::TearDown();
    }

    void SetInterval(float AValue)
    {
        TRange r(AValue, 0, 0, 0);
        Timer->SetInterval(&r);
    }
    TInteractiveEntry *Entry()
    {
        TInteractiveEntries *entries = Timer->EntryList();
        return entries->Items.First() ? entries->Items.First() : Timer->AddEntry();
    }
    // An "atLoad" interaction acting on the page.
    void AddLoadInteraction() { Entry()->CreateNewTarget(QStringLiteral("atLoad"), Root->ID(), true); }
    // The first page link, which every component has, gets a target.
    void AddLinkTarget()
    {
        TBrimLinks *links = Timer->LinkList();
        TBrimLink *first = links->Items.First() ? links->Items.First() : Timer->AddLink(QString());
        first->SetTargetPageID(QStringLiteral("page-2"));
    }
    // What the preview does when the page has loaded.
    void PageLoaded()
    {
        Timer->SetIsPreview(true);
        Timer->StartInteraction(QStringLiteral("atLoad"), Entry(), nullptr);
    }
};

TEST_F(TimerTest, NewTimerOffersOnlyThePageLoadEventAndIsNoTarget)
{
    EXPECT_EQ(Timer->Interval()->Value(), 1000);
    EXPECT_EQ(Timer->Interval()->Min(), 0);
    EXPECT_EQ(Timer->Interval()->Max(), 100000);
    EXPECT_FALSE(Timer->IsSupportSetAsTarget());
    EXPECT_EQ(Timer->EditMode(), emReadonly);
    TEventRecoList events;
    Timer->QueryEventsSupported(events);
    ASSERT_EQ(events.Count(), 1);
    EXPECT_EQ(events[0]->EventType, QStringLiteral("atLoad"));
    EXPECT_EQ(events[0]->EventCaption, QStringLiteral("OnLoad"));
    EXPECT_TRUE(Timer->InteractiveCmdsSupported().IsEmpty());
}

TEST_F(TimerTest, ZeroIntervalRunsAtOnce)
{
    struct Case
    {
        bool Link, Interaction;
        QStringList Followed, Started;
    } cases[] = {
        {true, false, {"page-2"}, {}},
        {true, true, {"page-2"}, {}}, // the link wins over the interaction
        {false, true, {}, {"atLoad"}},
        {false, false, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "link " << c.Link << " interaction " << c.Interaction);
        TearDown();
        SetUp();
        SetInterval(0);
        if (c.Link)
            AddLinkTarget();
        if (c.Interaction)
            AddLoadInteraction();
        PageLoaded();
        EXPECT_EQ(Followed, c.Followed);
        EXPECT_EQ(Started, c.Started);
        EXPECT_FALSE(Timer->IsArmed());
    }
}

TEST_F(TimerTest, WaitsItsIntervalOnceThenFollowsTheLink)
{
    SetInterval(50);
    AddLinkTarget();
    AddLoadInteraction();
    PageLoaded();
    EXPECT_TRUE(Followed.isEmpty()); // nothing before the wait
    EXPECT_TRUE(Timer->IsArmed());
    ASSERT_TRUE(WaitUntil([&] { return !Followed.isEmpty(); }));
    EXPECT_EQ(Followed, QStringList{"page-2"});
    EXPECT_TRUE(Started.isEmpty());
    EXPECT_FALSE(Timer->IsArmed()); // fires once per start
}

TEST_F(TimerTest, WaitsItsIntervalThenRunsItsInteraction)
{
    SetInterval(50);
    AddLoadInteraction();
    PageLoaded();
    EXPECT_TRUE(Started.isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return !Started.isEmpty(); }));
    EXPECT_EQ(Started, QStringList{"atLoad"});
    EXPECT_FALSE(Timer->IsArmed());
    // The runtime reports the end of the interaction: the timer is idle.
    Timer->doAfterInteractionFinish(false);
    EXPECT_TRUE(Timer->TriggerEventType().isEmpty());
}

TEST_F(TimerTest, PageLoadWhileArmedKeepsItArmedForTheSameEvent)
{
    SetInterval(50);
    AddLoadInteraction();
    PageLoaded();
    ASSERT_TRUE(Timer->IsArmed());
    Timer->StartInteraction(QStringLiteral("atLoad"), Entry(), nullptr);
    EXPECT_TRUE(Timer->IsArmed());
    EXPECT_EQ(Timer->TriggerEventType(), QStringLiteral("atLoad"));
    ASSERT_TRUE(WaitUntil([&] { return !Started.isEmpty(); }));
    EXPECT_EQ(Started.size(), 1);
}

TEST_F(TimerTest, EventsItDoesNotOfferAreIgnored)
{
    SetInterval(0);
    AddLinkTarget();
    Timer->SetIsPreview(true);
    Timer->StartInteraction(QStringLiteral("atClick"), Entry(), nullptr);
    EXPECT_TRUE(Followed.isEmpty());
    EXPECT_FALSE(Timer->IsArmed());
}

TEST_F(TimerTest, LeavingThePreviewOrTheComponentLeavingThePageDisarms)
{
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way);
        TearDown();
        SetUp();
        SetInterval(50);
        AddLoadInteraction();
        PageLoaded();
        ASSERT_TRUE(Timer->IsArmed());
        if (way == 0)
            Timer->SetIsPreview(false);
        else
            Timer->DoComponentRemovedUINotification();
        EXPECT_FALSE(Timer->IsArmed());
        EXPECT_TRUE(Timer->TriggerEventType().isEmpty());
        // Whatever was pending never runs.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 150)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_TRUE(Started.isEmpty());
    }
}

TEST_F(TimerTest, StartFiresTheTimersOwnEvent)
{
    SetInterval(0);
    Entry()->CreateNewTarget(QStringLiteral("atFire"), Root->ID(), true);
    Timer->Start();
    EXPECT_EQ(Started, QStringList{"atFire"});
}

TEST_F(TimerTest, OpensAsNothingInThePreview)
{
    Timer->SetIsPreview(true);
    Timer->Open();
    EXPECT_EQ(Timer->BoundsRect(), QRectF(0, 0, 0, 0));
}

TEST_F(TimerTest, IntervalInPageXml)
{
    struct Case
    {
        const char *Stored; // nullptr: no element
        float Read;
        const char *Written; // nullptr: omitted
    } cases[] = {
        {"2500", 2500, "2500"},
        {nullptr, 1000, nullptr},
        {"1000", 1000, nullptr},
        {"0", 0, "0"},
        {"250000", 250000, "250000"}, // past the panel's upper bound: kept as stored
        {"-300", -300, "-300"},       // kept as stored; it waits nothing (below)
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Stored ? c.Stored : "(none)");
        QString xml = ToXml(Timer);
        xml.replace(QRegularExpression(QStringLiteral("<interval>[^<]*</interval>")), QString());
        if (c.Stored)
            xml.replace(QStringLiteral("</control>"),
                        QStringLiteral("<interval>%1</interval></control>").arg(QLatin1String(c.Stored)));
        auto *loaded = LoadAs<TTimerCom>(xml);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->Interval()->Value(), c.Read);
        const QString written = ToXml(loaded);
        if (c.Written)
            EXPECT_TRUE(written.contains(QStringLiteral("<interval>%1</interval>").arg(QLatin1String(c.Written))))
                << written.toStdString();
        else {
            EXPECT_FALSE(written.contains(QStringLiteral("<interval>"))) << written.toStdString();
        }
    }
}

// Setting the interval copies the given value alone: the bounds stay, and a
// value past them is not cut. A negative wait read from a page still fires.
TEST_F(TimerTest, TheIntervalIsCopiedAsGivenAndANegativeOneStillFires)
{
    TRange given(250000, -7, 7, 3);
    Timer->SetInterval(&given);
    EXPECT_EQ(Timer->Interval()->Value(), 250000);
    EXPECT_EQ(Timer->Interval()->Min(), 0);
    EXPECT_EQ(Timer->Interval()->Max(), 100000);
    EXPECT_EQ(Timer->Interval()->Frequency(), 100);

    SetInterval(-300);
    AddLinkTarget();
    PageLoaded();
    ASSERT_TRUE(WaitUntil([&] { return !Followed.isEmpty(); }));
    EXPECT_EQ(Followed, QStringList{"page-2"});
    EXPECT_FALSE(Timer->IsArmed());
}

TEST_F(TimerTest, RoundTripsAndRendersHeadless)
{
    SetInterval(2500);
    TBrimComponent *copy = RoundTrip(Timer);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(Render(copy).isNull());
}

} // namespace
