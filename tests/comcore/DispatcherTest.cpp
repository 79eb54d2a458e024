/*
 * Checks a message bus that calls the handlers registered for a message's exact class, in the
 * order of their registration. Most rules are rows of a table: each row drives a new TBus, whose
 * listeners append their names to one log, and the log is compared as a whole. A live-message
 * counter shows that the dispatcher frees what it is given. The dispatcher delivers only after
 * another control has asked for its free notification, so TBus does that first. The separate tests
 * cover exceptions, and handlers that free or release the dispatcher during a dispatch.
 */
#include <gtest/gtest.h>

#include "editor/messages/UBrimDispatchMessage.h"

#include <QCoreApplication>
#include <QEvent>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace {

// Messages that count their own destruction, so a leak or double free shows.
int gLiveMessages = 0;

// Construction adds one and destruction takes one off, so after a test a leak leaves the counter
// above 0 and a double free below it.
class TCountedMessage : public TBrimCustomMessage
{
public:
    TCountedMessage() { ++gLiveMessages; }
    ~TCountedMessage() override { --gLiveMessages; }
};

// Adds nothing of its own: it is there to be a different class, so that the table can show that
// handlers are matched by exact class and not by inheritance.
class TDerivedCountedMessage : public TCountedMessage
{
};

// A handler is made of the listener's address and a method, so the listener must stay where it is
// while registered. Two calls of Event() give equal handlers, which is why a test can remove one
// by building it again.
struct TListener
{
    QString Name;
    QStringList *Log = nullptr;
    std::function<void(TBrimCustomMessage *)> Extra = {};

    // The name is logged before Extra runs, so the call is on record even when Extra throws or
    // deletes the dispatcher.
    void Handle(TBrimCustomMessage *m)
    {
        Log->append(Name);
        if (Extra)
            Extra(m);
    }
    void Other(TBrimCustomMessage *) { Log->append(Name + QStringLiteral(".other")); }
    TBrimCustomMessageEvent Event() { return TBrimCustomMessageEvent(this, &TListener::Handle); }
};

// Log is declared before A and B because both take its address when they are built.
struct TBus
{
    TControl Watcher;
    TBrimDispatcherControl *D = new TBrimDispatcherControl();
    QStringList Log;
    TListener A{QStringLiteral("A"), &Log};
    TListener B{QStringLiteral("B"), &Log};

    TBus() { D->FreeNotification(&Watcher); }
    // D goes in the destructor's body, while the watcher, the log and the listeners, which are
    // members, still exist.
    ~TBus() { delete D; }

    template <class M = TCountedMessage>
    void Send()
    {
        // The message is handed over and nothing here deletes it; the live count checked after
        // each case proves that the dispatcher did.
        D->DispatchEvent(new M(), true);
    }
};

// Run does the registering and sending on a bus of its own. Expected is the whole log, in which a
// "|" added by the case separates one dispatch from the next.
struct TBusCase
{
    const char *Name;
    std::function<void(TBus &)> Run;
    QStringList Expected;
};

void PrintTo(const TBusCase &c, std::ostream *os)
{
    *os << c.Name;
}

class DispatcherTable : public ::testing::TestWithParam<TBusCase>
{
};

TEST_P(DispatcherTable, DeliversAsTheBusRulesSay)
{
    gLiveMessages = 0;
    {
        // The inner scope ends the bus before the count is checked, so that a message freed only
        // with the dispatcher still counts as freed.
        TBus bus;
        GetParam().Run(bus);
        EXPECT_EQ(bus.Log, GetParam().Expected);
    }
    EXPECT_EQ(gLiveMessages, 0) << "every dispatched message is freed";
}

const TBusCase kCases[] = {
    {"SameHandlerTwiceIsOnce",
     [](TBus &b) {
         b.D->AddEventListener<TCountedMessage>(b.A.Event());
         // An equal handler is already registered for this class, so this second call changes
         // nothing and A is called once.
         b.D->AddEventListener<TCountedMessage>(b.A.Event());
         b.Send();
     },
     {"A"}},
    {"SameMethodOfTwoObjectsInRegistrationOrder",
     [](TBus &b) {
         // B goes first so that the expected order B, A can come only from the registration, not
         // from the names.
         b.D->AddEventListener<TCountedMessage>(b.B.Event());
         b.D->AddEventListener<TCountedMessage>(b.A.Event());
         b.Send();
     },
     {"B", "A"}},
    {"TwoMethodsOfOneObjectAreDifferentHandlers",
     [](TBus &b) {
         b.D->AddEventListener<TCountedMessage>(b.A.Event());
         b.D->AddEventListener<TCountedMessage>(TBrimCustomMessageEvent(&b.A, &TListener::Other));
         b.Send();
     },
     {"A", "A.other"}},
    {"BaseClassHandlerDoesNotGetDerivedMessages",
     [](TBus &b) {
         b.D->AddEventListener<TCountedMessage>(b.A.Event());
         b.Send<TDerivedCountedMessage>();
     },
     {}},
    {"DerivedHandlerDoesNotGetBaseMessages",
     [](TBus &b) {
         b.D->AddEventListener<TDerivedCountedMessage>(b.A.Event());
         b.Send<TCountedMessage>();
         b.Send<TDerivedCountedMessage>();
     },
     {"A"}},
    {"DisabledSuppressesExactlyOneDispatch",
     [](TBus &b) {
         b.D->AddEventListener<TCountedMessage>(b.A.Event());
         // The suppression is used up by the next dispatch that has handlers: the first Send logs
         // nothing, the second reaches A.
         b.D->DisabledExecuteBy<TCountedMessage>();
         b.Send();
         b.Log.append("|");
         b.Send();
     },
     {"|", "A"}},
    {"DisabledWithoutHandlersWaitsForAHandledDispatch",
     [](TBus &b) {
         b.D->DisabledExecuteBy<TCountedMessage>();
         b.Send(); // no handlers: the flag stays
         b.D->AddEventListener<TCountedMessage>(b.A.Event());
         b.Send(); // suppressed, and re-enabled
         b.Log.append("|");
         b.Send();
     },
     {"|", "A"}},
    {"EnabledLiftsAnUnconsumedSuppression",
     [](TBus &b) {
         b.D->AddEventListener<TCountedMessage>(b.A.Event());
         b.D->DisabledExecuteBy<TCountedMessage>();
         b.D->EnabledExecuteBy<TCountedMessage>();
         b.Send();
     },
     {"A"}},
    {"DisablingOtherClassDoesNotAffectThisOne",
     [](TBus &b) {
         b.D->AddEventListener<TCountedMessage>(b.A.Event());
         // The flag is kept per exact class, so disabling the derived class leaves its base class
         // delivering.
         b.D->DisabledExecuteBy<TDerivedCountedMessage>();
         b.Send();
     },
     {"A"}},
    {"SnapshotHandlerRemovingItselfAndAddingAnother",
     [](TBus &b) {
         b.A.Extra = [&b](TBrimCustomMessage *) {
             b.D->RemoveEventListener<TCountedMessage>(b.A.Event());
             b.D->AddEventListener<TCountedMessage>(b.B.Event());
         };
         b.D->AddEventListener<TCountedMessage>(b.A.Event());
         b.Send(); // only A: B was added during the dispatch
         b.Log.append("|");
         b.Send(); // only B: A removed itself
     },
     {"A", "|", "B"}},
    {"SnapshotHandlerRemovingALaterOneStillDeliversToIt",
     [](TBus &b) {
         // The walk uses the handlers as they stood when the dispatch began, so B still gets this
         // message and is missing only from the next one.
         b.A.Extra = [&b](TBrimCustomMessage *) { b.D->RemoveEventListener<TCountedMessage>(b.B.Event()); };
         b.D->AddEventListener<TCountedMessage>(b.A.Event());
         b.D->AddEventListener<TCountedMessage>(b.B.Event());
         b.Send();
         b.Log.append("|");
         b.Send();
     },
     {"A", "B", "|", "A"}},
    {"SenderIsTheDispatcher",
     [](TBus &b) {
         b.A.Extra = [&b](TBrimCustomMessage *m) {
             if (m->Sender() == b.D)
                 b.Log.append("sender-ok");
         };
         b.D->AddEventListener<TCountedMessage>(b.A.Event());
         b.Send();
     },
     {"A", "sender-ok"}},
    {"RemovingUnknownHandlerOrClassIsHarmless",
     [](TBus &b) {
         // Nothing is registered for the class yet; the later removal of B finds an entry for the
         // class, but without that handler.
         b.D->RemoveEventListener<TCountedMessage>(b.A.Event());
         b.D->AddEventListener<TCountedMessage>(b.A.Event());
         b.D->RemoveEventListener<TCountedMessage>(b.B.Event());
         b.Send();
     },
     {"A"}},
    {"EmptyMessageDoesNothing",
     [](TBus &b) {
         b.D->AddEventListener<TCountedMessage>(b.A.Event());
         b.D->DispatchEvent(static_cast<TBrimCustomMessage *>(nullptr), true);
     },
     {}},
};

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Bus, DispatcherTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TBusCase> &i) { return std::string(i.param.Name); });

TEST(Dispatcher, WithoutFreeNotificationMarkNothingIsDeliveredAndFlagStays)
{
    gLiveMessages = 0;
    QStringList log;
    TListener a{QStringLiteral("A"), &log};
    TBrimDispatcherControl d;
    d.AddEventListener<TCountedMessage>(a.Event());
    d.DisabledExecuteBy<TCountedMessage>();
    d.DispatchEvent(new TCountedMessage(), true);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(gLiveMessages, 0);
    // The dispatch ended before it looked at the flag, so the suppression is still there to be
    // used up later.
    EXPECT_TRUE(d.IsExecuteDisabled(MessageClassOf<TCountedMessage>()));

    // The mark comes from another object asking to hear of the destruction.
    TControl watcher;
    d.FreeNotification(&watcher);
    EXPECT_TRUE(d.ComponentState().testFlag(TComponentStateFlag::csFreeNotification));
    d.DispatchEvent(new TCountedMessage(), true); // consumes the suppression
    d.DispatchEvent(new TCountedMessage(), true);
    // Of the two dispatches since the mark was set, the first was swallowed by the suppression,
    // which leaves one A.
    EXPECT_EQ(log, QStringList{QStringLiteral("A")});
}

TEST(Dispatcher, LastHandlerRemovedDropsTheEntry)
{
    QStringList log;
    TListener a{QStringLiteral("A"), &log};
    TBrimDispatcherControl d;
    const auto key = MessageClassOf<TCountedMessage>();
    d.AddEventListener(key, a.Event());
    EXPECT_TRUE(d.HasListenerEntry(key));
    d.RemoveEventListener(key, a.Event());
    // The entry goes with its last handler, and adding the handler again starts a new one with a
    // count of 1.
    EXPECT_FALSE(d.HasListenerEntry(key));
    d.AddEventListener(key, a.Event());
    EXPECT_EQ(d.ListenerCount(key), 1);
}

TEST(Dispatcher, HandlerExceptionStopsWalkSkipsReEnableAndFreesMessage)
{
    gLiveMessages = 0;
    TBus bus;
    bus.A.Extra = [](TBrimCustomMessage *) { throw std::runtime_error("boom"); };
    bus.D->AddEventListener<TCountedMessage>(bus.A.Event());
    bus.D->AddEventListener<TCountedMessage>(bus.B.Event());
    // Disables another class, which must not hold back the message sent next.
    bus.D->DisabledExecuteBy<TDerivedCountedMessage>();
    // The exception passes through DispatchEvent to the caller. B is never reached, yet the
    // message is freed on the way out.
    EXPECT_THROW(bus.Send(), std::runtime_error);
    EXPECT_EQ(bus.Log, QStringList{QStringLiteral("A")});
    EXPECT_EQ(gLiveMessages, 0);
    EXPECT_FALSE(bus.D->IsExecuteDisabled(MessageClassOf<TCountedMessage>()));
}

TEST(Dispatcher, HandlerFreeingTheDispatcherEndsTheWalk)
{
    gLiveMessages = 0;
    QStringList log;
    TControl watcher;
    auto *d = new TBrimDispatcherControl();
    d->FreeNotification(&watcher);
    // The handler deletes the dispatcher that is calling it, so the test has no delete of its own.
    // DispatchEvent must not touch the dispatcher after this handler returns, but must still free
    // the message.
    TListener a{QStringLiteral("A"), &log, [&](TBrimCustomMessage *) { delete d; }};
    TListener b{QStringLiteral("B"), &log};
    d->AddEventListener<TCountedMessage>(a.Event());
    d->AddEventListener<TCountedMessage>(b.Event());
    d->DispatchEvent(new TCountedMessage(), true);
    EXPECT_EQ(log, QStringList{QStringLiteral("A")});
    EXPECT_EQ(gLiveMessages, 0);
}

TEST(Dispatcher, ReleasedDispatcherStillDeliversUntilFreed)
{
    // Release defers the free, so the walk continues in the current event.
    QStringList log;
    TControl watcher;
    // The QPointer turns null when the dispatcher is destroyed, which is how the last check sees
    // the free.
    QPointer<TBrimDispatcherControl> d = new TBrimDispatcherControl();
    d->FreeNotification(&watcher);
    TListener a{QStringLiteral("A"), &log, [&](TBrimCustomMessage *) { d->Release(); }};
    TListener b{QStringLiteral("B"), &log};
    d->AddEventListener<TCountedMessage>(a.Event());
    d->AddEventListener<TCountedMessage>(b.Event());
    d->DispatchEvent(new TCountedMessage(), true);
    EXPECT_EQ(log, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    ASSERT_TRUE(d);
    // No event loop runs in the test, so the deferred delete has to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(d);
}

TEST(EditorMessages, CarryTheirDataAndTheRemovedMessageIsOnlyDeclared)
{
    TBrimComPropertyChangeMessage p(QStringLiteral("Color"), QVariant(42), nullptr, false);
    EXPECT_EQ(p.PropName(), QStringLiteral("Color"));
    EXPECT_EQ(p.PropValue().toInt(), 42);
    EXPECT_FALSE(p.IsForceApply());
    EXPECT_EQ(p.State(), nullptr);

    auto removed = std::make_unique<TBrimComRemovedMessage>(QStringList{QStringLiteral("r1")});
    EXPECT_EQ(removed->ComRepeatIDList().size(), 1);

    TBrimCreateComsFromXMLMessage x(QStringLiteral("<control/>"), QPointF(3, 4),
                                    TCreateComFromXMLZOrderMode::zmForceEqualEx);
    EXPECT_EQ(x.Point(), QPointF(3, 4));
    EXPECT_EQ(x.ZorderMode(), TCreateComFromXMLZOrderMode::zmForceEqualEx);

    TBrimArrowPointChangedMessage a(QPointF(1, 1), QPointF(2, 2), QPointF(3, 3));
    EXPECT_EQ(a.ControllPoint(), QPointF(3, 3));
}

} // namespace
