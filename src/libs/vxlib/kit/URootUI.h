#pragma once
// Form-level input hooks: short-lived UI pieces (popups, in-place editors,
// scroll layers) see the mouse and key events of a whole window through a
// TFormUIManager that the window's own handlers feed.
#include <QChar>
#include <QPointF>
#include <QString>
#include <Qt>
#include <array>
#include <cstring>
#include <functional>
#include <vector>

class QGraphicsItem;
class QObject;

class QObject;

// A handler identified the way a method pointer is: by its object and its
// code. Two TMethod values made from the same object and member compare equal,
// so registering one twice or removing it works without keeping a handle.
template <typename... Args>
class TMethod
{
public:
    using Fn = std::function<void(Args...)>;

    TMethod() = default;
    // A handler with an explicit identity (object plus a key of the caller's).
    TMethod(const void *object, quintptr key, Fn fn) : FObject(object), FFn(std::move(fn))
    {
        FCode.fill(0);
        std::memcpy(FCode.data(), &key, sizeof(key));
    }
    // A member function of an object; the pair is the identity.
    template <typename C, typename M>
    static TMethod Of(C *object, M member)
    {
        static_assert(sizeof(M) <= 32, "member pointer too large");
        TMethod m;
        m.FObject = object;
        m.FCode.fill(0);
        std::memcpy(m.FCode.data(), &member, sizeof(M));
        m.FFn = [object, member](Args... a) { (object->*member)(a...); };
        return m;
    }

    bool operator==(const TMethod &o) const { return FObject == o.FObject && FCode == o.FCode; }
    explicit operator bool() const { return static_cast<bool>(FFn); }
    void operator()(Args... a) const { FFn(a...); }
    const void *Object() const { return FObject; }

private:
    const void *FObject = nullptr;
    std::array<unsigned char, 32> FCode{};
    Fn FFn;
};

using TMouseEvent = TMethod<QObject *, Qt::MouseButton, Qt::KeyboardModifiers, float, float>;
using TMouseMoveEvent = TMethod<QObject *, Qt::KeyboardModifiers, float, float>;
using TMouseWheelEvent = TMethod<QObject *, Qt::KeyboardModifiers, int, bool &>;
using TKeyEvent = TMethod<QObject *, int &, QChar &, Qt::KeyboardModifiers>;
using TNotifyEvent = TMethod<QObject *>;

class TFormUIManager
{
public:
    TFormUIManager() = default;
    TFormUIManager(const TFormUIManager &) = delete;
    TFormUIManager &operator=(const TFormUIManager &) = delete;

    void HookMouseDown(const TMouseEvent &AMouseDown, bool IsPriority, bool StopMain, bool StopOther);
    void UnHookMouseDown(const TMouseEvent &AMouseDown);
    void HookMouseUp(const TMouseEvent &AMouseUp, bool IsPriority, bool StopMain, bool StopOther);
    void UnHookMouseUp(const TMouseEvent &AMouseUp);
    void HookMouseMove(const TMouseMoveEvent &AMouseMove, bool IsPriority, bool StopMain, bool StopOther);
    void UnHookMouseMove(const TMouseMoveEvent &AMouseMove);
    void HookMouseWheel(const TMouseWheelEvent &AMouseWheel, bool IsPriority, bool StopMain, bool StopOther);
    void UnHookMouseWheel(const TMouseWheelEvent &AMouseWheel);
    void HookKeyDown(const TKeyEvent &AKeyDown, bool IsPriority, bool StopMain, bool StopOther);
    void UnHookKeyDown(const TKeyEvent &AKeyDown);
    void HookKeyUp(const TKeyEvent &AKeyUp, bool IsPriority, bool StopMain, bool StopOther);
    void UnHookKeyUp(const TKeyEvent &AKeyUp);
    void HookFormResize(const TNotifyEvent &AFormResize, bool IsPriority, bool StopMain, bool StopOther);
    void UnHookFormResize(const TNotifyEvent &AFormResize);

    void ExecHookMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, float X, float Y);
    void ExecHookMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, float X, float Y);
    void ExecHookMouseMove(Qt::KeyboardModifiers Shift, float X, float Y);
    void ExecHookMouseWheel(Qt::KeyboardModifiers Shift, int WheelDelta, bool &Handled);
    void ExecHookKeyDown(int &Key, QChar &KeyChar, Qt::KeyboardModifiers Shift);
    void ExecHookKeyUp(int &Key, QChar &KeyChar, Qt::KeyboardModifiers Shift);
    void ExecHookFormResize();

    // Kept for callers of the original interface; there is nothing to clear.
    void CleerHooks(QObject *AForm) {}

    bool StopMainMouseDown() const { return FStopMainMouseDown; }
    bool StopMainMouseUp() const { return FStopMainMouseUp; }
    bool StopMainMouseMove() const { return FStopMainMouseMove; }
    bool StopMainMouseWheel() const { return FStopMainMouseWheel; }
    void SetStopMainMouseWheel(bool v) { FStopMainMouseWheel = v; }
    bool StopMainKeyDown() const { return FStopMainKeyDown; }
    bool StopMainKeyUp() const { return FStopMainKeyUp; }
    bool StopFormMainResize() const { return FStopFormMainResize; }
    bool StopContentMouseWheel() const { return FStopContentMouseWheel; }
    void SetStopContentMouseWheel(bool v) { FStopContentMouseWheel = v; }
    bool StopScrollWhenDrag() const { return FStopScroll; }
    void SetStopScrollWhenDrag(bool v) { FStopScroll = v; }
    float GlobalX() const { return FGlobalX; }
    float GlobalY() const { return FGlobalY; }
    bool IsStopHook() const { return FIsStopHook; }
    void SetIsStopHook(bool v) { FIsStopHook = v; }

    int MouseDownHookCount() const { return int(FMouseDownEvents.size()); }
    int KeyDownHookCount() const { return int(FKeyDownEvents.size()); }
    int MouseMoveHookCount() const { return int(FMouseMoveEvents.size()); }

private:
    bool FStopMainMouseDown = false;
    bool FStopMainMouseUp = false;
    bool FStopMainMouseMove = false;
    bool FStopMainMouseWheel = false;
    bool FStopMainKeyDown = false;
    bool FStopMainKeyUp = false;
    bool FStopFormMainResize = false;
    bool FStopContentMouseWheel = false;
    bool FStopScroll = false;
    std::vector<TMouseMoveEvent> FMouseMoveEvents;
    std::vector<TMouseWheelEvent> FMouseWheelEvents;
    std::vector<TKeyEvent> FKeyDownEvents;
    std::vector<TKeyEvent> FKeyUpEvents;
    std::vector<TMouseEvent> FMouseUpEvents;
    float FGlobalX = 0;
    float FGlobalY = 0;
    bool FIsStopHook = false;
    std::vector<TMouseEvent> FMouseDownEvents;
    std::vector<TNotifyEvent> FFormResizeEvents;
};

class TRootUI
{
public:
    TFormUIManager *Manager() { return &FManager; }

private:
    TFormUIManager FManager;
};

// The application-wide root UI, created on first use.
TRootUI *RootUI();

// The scene point of a hooked form point (Sender is the form; X, Y its
// coordinates) in a view that shows AItem's scene; false when no view of
// that form shows the point.
bool FormPointToScene(const QGraphicsItem *AItem, QObject *Sender, float X, float Y, QPointF &AScene);
