/*
 * Keeps one list of hooks per kind of input event and calls them when a window's handlers feed an
 * event in through the ExecHook methods. Registration goes through AddHook, which refuses
 * duplicates, and stores the caller's StopMain flag for the window to read. The walks run from the
 * end of a list to its start and swallow exceptions, and while FIsStopHook is set they call
 * nothing. The last function turns a form point into scene coordinates.
 */
#include "URootUI.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>

namespace {

template <typename H>
bool AddHook(std::vector<H> &list, const H &hook, bool atFront)
{
    // Equality means same object and same code, so a repeated registration is refused and the hook
    // keeps its old place.
    for (const H &h : list)
        if (h == hook)
            return false;
    // With A and B added normally and P with priority, the list is P, A, B, and Walk calls B, A,
    // P.
    if (atFront)
        list.insert(list.begin(), hook);
    else
        list.push_back(hook);
    return true;
}

template <typename H>
void RemoveHook(std::vector<H> &list, const H &hook)
{
    for (auto it = list.begin(); it != list.end(); ++it)
        if (*it == hook) {
            // erase invalidates the iterator, so the loop must end here; since AddHook admits no
            // duplicates, one removal is enough.
            list.erase(it);
            return;
        }
}

// Newest first, priority hooks (at the front) last. A hook may unregister
// itself or others while it runs, so each one is copied before the call and
// an index past the shortened list ends the walk; a hook that raises ends the
// walk for this event only.
template <typename H, typename... A>
void Walk(const std::vector<H> &list, A &&...args)
{
    try {
        for (int i = int(list.size()) - 1; i >= 0; --i) {
            if (i >= int(list.size()))
                break;
            const H hook = list[size_t(i)];
            hook(std::forward<A>(args)...);
        }
    } catch (...) {
        // Hooks must never break the window's own event handling.
    }
}

} // namespace

void TFormUIManager::HookMouseDown(const TMouseEvent &h, bool IsPriority, bool StopMain, bool)
{
    if (FIsStopHook)
        return;
    // The flag belongs to the whole list: the latest accepted registration decides it, and a
    // refused duplicate leaves it unchanged.
    if (AddHook(FMouseDownEvents, h, IsPriority))
        FStopMainMouseDown = StopMain;
}
void TFormUIManager::UnHookMouseDown(const TMouseEvent &h) { RemoveHook(FMouseDownEvents, h); }

// Unlike mouse-down hooks, these are accepted while FIsStopHook is set, and the priority argument
// has no effect.
void TFormUIManager::HookMouseUp(const TMouseEvent &h, bool, bool StopMain, bool)
{
    if (AddHook(FMouseUpEvents, h, false))
        FStopMainMouseUp = StopMain;
}
void TFormUIManager::UnHookMouseUp(const TMouseEvent &h) { RemoveHook(FMouseUpEvents, h); }

void TFormUIManager::HookMouseMove(const TMouseMoveEvent &h, bool, bool StopMain, bool)
{
    if (AddHook(FMouseMoveEvents, h, false))
        FStopMainMouseMove = StopMain;
}
void TFormUIManager::UnHookMouseMove(const TMouseMoveEvent &h) { RemoveHook(FMouseMoveEvents, h); }

void TFormUIManager::HookMouseWheel(const TMouseWheelEvent &h, bool, bool StopMain, bool)
{
    if (AddHook(FMouseWheelEvents, h, false))
        FStopMainMouseWheel = StopMain;
}
void TFormUIManager::UnHookMouseWheel(const TMouseWheelEvent &h) { RemoveHook(FMouseWheelEvents, h); }

void TFormUIManager::HookKeyDown(const TKeyEvent &h, bool, bool StopMain, bool)
{
    if (FIsStopHook)
        return;
    if (AddHook(FKeyDownEvents, h, false))
        FStopMainKeyDown = StopMain;
}
void TFormUIManager::UnHookKeyDown(const TKeyEvent &h) { RemoveHook(FKeyDownEvents, h); }

void TFormUIManager::HookKeyUp(const TKeyEvent &h, bool, bool StopMain, bool)
{
    if (FIsStopHook)
        return;
    if (AddHook(FKeyUpEvents, h, false))
        FStopMainKeyUp = StopMain;
}
void TFormUIManager::UnHookKeyUp(const TKeyEvent &h) { RemoveHook(FKeyUpEvents, h); }

void TFormUIManager::HookFormResize(const TNotifyEvent &h, bool IsPriority, bool StopMain, bool)
{
    if (FIsStopHook)
        return;
    if (AddHook(FFormResizeEvents, h, IsPriority))
        FStopFormMainResize = StopMain;
}
void TFormUIManager::UnHookFormResize(const TNotifyEvent &h) { RemoveHook(FFormResizeEvents, h); }

void TFormUIManager::ExecHookMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, float X, float Y)
{
    if (FIsStopHook)
        return;
    Walk(FMouseDownEvents, nullptr, Button, Shift, X, Y);
}

void TFormUIManager::ExecHookMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, float X, float Y)
{
    if (FIsStopHook)
        return;
    Walk(FMouseUpEvents, nullptr, Button, Shift, X, Y);
}

void TFormUIManager::ExecHookMouseMove(Qt::KeyboardModifiers Shift, float X, float Y)
{
    if (FIsStopHook)
        return;
    // Stored before the walk so that hooks reading GlobalX and GlobalY see this event's position;
    // while hooks are stopped the old one stays.
    FGlobalX = X;
    FGlobalY = Y;
    Walk(FMouseMoveEvents, nullptr, Shift, X, Y);
}

void TFormUIManager::ExecHookMouseWheel(Qt::KeyboardModifiers Shift, int WheelDelta, bool &Handled)
{
    if (FIsStopHook)
        return;
    // Handled is passed by reference from hook to hook; setting it does not end the walk, so a
    // later hook can see or overwrite it.
    try {
        for (int i = int(FMouseWheelEvents.size()) - 1; i >= 0; --i) {
            if (i >= int(FMouseWheelEvents.size()))
                break;
            const TMouseWheelEvent hook = FMouseWheelEvents[size_t(i)];
            hook(nullptr, Shift, WheelDelta, Handled);
        }
    } catch (...) {
    }
}

namespace {
// Key and KeyChar are references: a hook that changes them, say by setting Key to 0, changes what
// the remaining hooks and the caller get.
void WalkKeys(const std::vector<TKeyEvent> &list, int &Key, QChar &KeyChar, Qt::KeyboardModifiers Shift)
{
    try {
        for (int i = int(list.size()) - 1; i >= 0; --i) {
            if (i >= int(list.size()))
                break;
            const TKeyEvent hook = list[size_t(i)];
            hook(nullptr, Key, KeyChar, Shift);
        }
    } catch (...) {
    }
}
} // namespace

void TFormUIManager::ExecHookKeyDown(int &Key, QChar &KeyChar, Qt::KeyboardModifiers Shift)
{
    if (FIsStopHook)
        return;
    WalkKeys(FKeyDownEvents, Key, KeyChar, Shift);
}

void TFormUIManager::ExecHookKeyUp(int &Key, QChar &KeyChar, Qt::KeyboardModifiers Shift)
{
    if (FIsStopHook)
        return;
    WalkKeys(FKeyUpEvents, Key, KeyChar, Shift);
}

void TFormUIManager::ExecHookFormResize()
{
    if (FIsStopHook)
        return;
    Walk(FFormResizeEvents, nullptr);
}

TRootUI *RootUI()
{
    static TRootUI root;
    return &root;
}

bool FormPointToScene(const QGraphicsItem *AItem, QObject *Sender, float X, float Y, QPointF &AScene)
{
    QGraphicsScene *s = AItem ? AItem->scene() : nullptr;
    if (!s)
        return false;
    auto *form = qobject_cast<QWidget *>(Sender);
    for (QGraphicsView *view : s->views()) {
        // The manager's walks pass a null sender; each view is then measured against its own
        // window.
        QWidget *window = form ? form : view->window();
        if (window != view && !window->isAncestorOf(view))
            continue;
        const QPoint global = window->mapToGlobal(QPointF(X, Y)).toPoint();
        const QPoint local = view->viewport()->mapFromGlobal(global);
        // A point outside the visible part of this view is left to the next one. The first view
        // containing it wins, and AScene stays unchanged if none does.
        if (!view->viewport()->rect().contains(local))
            continue;
        AScene = view->mapToScene(local);
        return true;
    }
    return false;
}
