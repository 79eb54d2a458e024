// Form-level hooks: order of calls, duplicates, priority, raising hooks, the
// stop switch.
#include "libs/vxlib/kit/URootUI.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Registers hooks with TFormUIManager, fires events through its ExecHook methods and compares the
// calls that result. Ordinary hooks run newest first; priority hooks run after them, oldest first.
// A hook is identified by its object and a key or method, which decides both duplicates and
// removal. An exception in a hook ends the walk for that event and does not reach the caller.
// Recorder writes down names in the order called, while Listener serves the hooks bound to member
// functions.
struct Recorder
{
    std::vector<std::string> calls;
    // The name's hash is the key, so two hooks of the same name on one recorder count as the same
    // hook. The name is recorded before the throw, so a raising hook still appears in the expected
    // list.
    TMouseEvent Hook(const std::string &name, bool raise = false)
    {
        return TMouseEvent(this, std::hash<std::string>{}(name),
                           [this, name, raise](QObject *, Qt::MouseButton, Qt::KeyboardModifiers, float, float) {
                               calls.push_back(name);
                               if (raise)
                                   throw std::runtime_error("hook failed");
                           });
    }
};

struct Listener
{
    int downs = 0;
    void OnDown(QObject *, Qt::MouseButton, Qt::KeyboardModifiers, float, float) { ++downs; }
    // Adds 100 instead of 1, so the total tells which of the two methods ran.
    void OnOtherDown(QObject *, Qt::MouseButton, Qt::KeyboardModifiers, float, float) { downs += 100; }
};

struct OrderCase
{
    const char *name;
    // Registrations in order: hook name, priority, raises.
    std::vector<std::tuple<std::string, bool, bool>> hooks;
    std::vector<std::string> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// OrderCase; without it a failure would print the raw bytes of the struct.
void PrintTo(const OrderCase &c, std::ostream *os) { *os << c.name; }

class HookOrder : public ::testing::TestWithParam<OrderCase>
{
};

TEST_P(HookOrder, MouseDownWalk)
{
    TFormUIManager m;
    Recorder r;
    for (const auto &[name, priority, raise] : GetParam().hooks)
        m.HookMouseDown(r.Hook(name, raise), priority, false, false);
    m.ExecHookMouseDown(Qt::LeftButton, {}, 1, 2);
    EXPECT_EQ(r.calls, GetParam().expected);
}

// In PriorityLast, A, C and B are registered and C has priority: the ordinary hooks run newest
// first as B, A, then C. With P1, A, P2 the ordinary A comes first, then P1 and P2 in order of
// registration. Case names become part of the test names, so they must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    RootUI, HookOrder,
    ::testing::Values(
        OrderCase{"NewestFirst", {{"A", false, false}, {"B", false, false}}, {"B", "A"}},
        OrderCase{"PriorityLast", {{"A", false, false}, {"C", true, false}, {"B", false, false}}, {"B", "A", "C"}},
        OrderCase{"TwoPriorityHooksNewestPriorityLast",
                  {{"P1", true, false}, {"A", false, false}, {"P2", true, false}},
                  {"A", "P1", "P2"}},
        OrderCase{"RaisingHookStopsOlderOnes",
                  {{"A", false, false}, {"B", false, true}, {"C", false, false}},
                  {"C", "B"}},
        OrderCase{"DuplicateKeptOnce", {{"A", false, false}, {"A", false, false}}, {"A"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RootUI, RaisingHookStopsOnlyThatEvent)
{
    TFormUIManager m;
    Recorder r;
    bool raise = true;
    m.HookMouseDown(r.Hook("A"), false, false, false);
    // The flag is captured by reference, so the same registered hook can raise on the first event
    // and not on the second. That A runs again afterwards shows that a failure unregisters
    // nothing.
    m.HookMouseDown(TMouseEvent(&r, 99,
                                [&](QObject *, Qt::MouseButton, Qt::KeyboardModifiers, float, float) {
                                    r.calls.push_back("B");
                                    if (raise)
                                        throw std::runtime_error("x");
                                }),
                    false, false, false);
    m.ExecHookMouseDown(Qt::LeftButton, {}, 0, 0);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"B"}));
    raise = false;
    r.calls.clear();
    m.ExecHookMouseDown(Qt::LeftButton, {}, 0, 0);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"B", "A"}));
}

TEST(RootUI, MemberHooksAreIdentifiedByObjectAndMethod)
{
    TFormUIManager m;
    Listener a, b;
    m.HookMouseDown(TMouseEvent::Of(&a, &Listener::OnDown), false, false, false);
    m.HookMouseDown(TMouseEvent::Of(&a, &Listener::OnDown), false, false, false);
    m.HookMouseDown(TMouseEvent::Of(&b, &Listener::OnDown), false, false, false);
    m.HookMouseDown(TMouseEvent::Of(&a, &Listener::OnOtherDown), false, false, false);
    // Four registrations leave three hooks: the second a/OnDown is a duplicate, while another
    // object or another method makes a separate hook.
    EXPECT_EQ(m.MouseDownHookCount(), 3);
    m.UnHookMouseDown(TMouseEvent::Of(&a, &Listener::OnDown));
    EXPECT_EQ(m.MouseDownHookCount(), 2);
    m.ExecHookMouseDown(Qt::LeftButton, {}, 0, 0);
    // Only OnOtherDown is left for a, hence 100 and not 101.
    EXPECT_EQ(a.downs, 100);
    EXPECT_EQ(b.downs, 1);
    m.UnHookMouseDown(TMouseEvent::Of(&a, &Listener::OnDown)); // absent: no error
    EXPECT_EQ(m.MouseDownHookCount(), 2);
}

TEST(RootUI, HookMayUnregisterItselfAndOthersWhileRunning)
{
    TFormUIManager m;
    std::vector<std::string> calls;
    TMouseMoveEvent a(&calls, 1, [&](QObject *, Qt::KeyboardModifiers, float, float) { calls.push_back("A"); });
    // Declared before it is assigned because its own function needs it to unregister itself.
    TMouseMoveEvent b;
    b = TMouseMoveEvent(&calls, 2, [&](QObject *, Qt::KeyboardModifiers, float, float) {
        calls.push_back("B");
        m.UnHookMouseMove(b);
        // B is newer and runs first. Removing A here must keep A from being called in the walk
        // already under way, and B's function must survive its own removal.
        m.UnHookMouseMove(a);
    });
    m.HookMouseMove(a, false, false, false);
    m.HookMouseMove(b, false, false, false);
    m.ExecHookMouseMove({}, 5, 6);
    EXPECT_EQ(calls, (std::vector<std::string>{"B"}));
    EXPECT_EQ(m.MouseMoveHookCount(), 0);
    EXPECT_EQ(m.GlobalX(), 5);
    EXPECT_EQ(m.GlobalY(), 6);
}

TEST(RootUI, KeyHooksShareTheKeyAndWheelHooksShareHandled)
{
    TFormUIManager m;
    int seenByOlder = 0;
    m.HookKeyDown(TKeyEvent(&m, 1, [&](QObject *, int &k, QChar &, Qt::KeyboardModifiers) { seenByOlder = k; }),
                  false, true, false);
    // Registered last, so it runs first; the key is passed by reference, so its 0 reaches the
    // older hook and the caller's variable.
    m.HookKeyDown(TKeyEvent(&m, 2, [](QObject *, int &k, QChar &, Qt::KeyboardModifiers) { k = 0; }), false, false,
                  false);
    int key = Qt::Key_Escape;
    QChar ch;
    m.ExecHookKeyDown(key, ch, {});
    EXPECT_EQ(seenByOlder, 0);
    EXPECT_EQ(key, 0);
    EXPECT_FALSE(m.StopMainKeyDown()); // the flag of the latest registration

    bool handled = false;
    m.HookMouseWheel(TMouseWheelEvent(&m, 3, [](QObject *, Qt::KeyboardModifiers, int, bool &h) { h = true; }),
                     false, true, false);
    m.ExecHookMouseWheel({}, 120, handled);
    EXPECT_TRUE(handled);
    // The third argument sets this flag: true here, while the latest key registration above passed
    // false.
    EXPECT_TRUE(m.StopMainMouseWheel());
}

TEST(RootUI, StopHookBlocksSomeRegistrationsAndEveryWalk)
{
    TFormUIManager m;
    int calls = 0;
    m.HookMouseMove(TMouseMoveEvent(&m, 1, [&](QObject *, Qt::KeyboardModifiers, float, float) { ++calls; }), false,
                    false, false);
    m.SetIsStopHook(true);
    m.HookKeyDown(TKeyEvent(&m, 2, [&](QObject *, int &, QChar &, Qt::KeyboardModifiers) { ++calls; }), false, false,
                  false);
    m.HookMouseDown(TMouseEvent(&m, 3, [&](QObject *, Qt::MouseButton, Qt::KeyboardModifiers, float, float) { ++calls; }),
                    false, false, false);
    m.HookMouseMove(TMouseMoveEvent(&m, 4, [&](QObject *, Qt::KeyboardModifiers, float, float) { ++calls; }), false,
                    false, false);
    EXPECT_EQ(m.KeyDownHookCount(), 0);
    EXPECT_EQ(m.MouseDownHookCount(), 0);
    // While stopped, key and mouse-down registrations are refused, but the mouse-move one is
    // accepted.
    EXPECT_EQ(m.MouseMoveHookCount(), 2);
    m.ExecHookMouseMove({}, 1, 1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(m.GlobalX(), 0); // not even the position is taken
    m.SetIsStopHook(false);
    m.ExecHookMouseMove({}, 1, 1);
    // One call from the hook registered before the stop and one from the hook added during it.
    EXPECT_EQ(calls, 2);
}

TEST(RootUI, ResizeHooksHonourPriorityAndTheRootManagerIsShared)
{
    std::vector<int> calls;
    TFormUIManager *m = RootUI()->Manager();
    EXPECT_EQ(m, RootUI()->Manager());
    TNotifyEvent a(&calls, 1, [&](QObject *) { calls.push_back(1); });
    TNotifyEvent p(&calls, 2, [&](QObject *) { calls.push_back(2); });
    TNotifyEvent b(&calls, 3, [&](QObject *) { calls.push_back(3); });
    m->HookFormResize(a, false, false, false);
    m->HookFormResize(p, true, false, false);
    m->HookFormResize(b, false, false, false);
    m->ExecHookFormResize();
    EXPECT_EQ(calls, (std::vector<int>{3, 1, 2}));
    // The root manager outlives this test and the hooks refer to the local vector, so leaving them
    // registered would let a later resize write to a dead object.
    m->UnHookFormResize(a);
    m->UnHookFormResize(p);
    m->UnHookFormResize(b);
}

} // namespace
