/*
 * Finds out whether translucent windows get blended, by asking the X server who owns the
 * compositor selection of each screen. Without an X11 connection the answer is true at once.
 */
#include "PlatformWindowing.h"

#include <QByteArray>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace brim::platform {

namespace {

// A compositing manager owns the selection "_NET_WM_CM_S<screen>".
bool ScreenHasCompositor(xcb_connection_t *AConnection, int AScreen)
{
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(AScreen);
    // The 0 lets the server create the atom when it is missing, so a null reply means that the
    // request failed.
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(AConnection, xcb_intern_atom(AConnection, 0, name.size(), name.constData()), nullptr);
    if (!atom)
        return false;
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(AConnection, xcb_get_selection_owner(AConnection, atom->atom), nullptr);
    const bool owned = owner && owner->owner != XCB_NONE;
    // xcb replies are allocated with malloc and belong to the caller; free accepts a null owner
    // reply.
    std::free(owner);
    std::free(atom);
    return owned;
}

} // namespace

bool WindowSystemComposites()
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    auto *x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return true;
    xcb_connection_t *connection = x11->connection();
    const int screens = xcb_setup_roots_length(xcb_get_setup(connection));
    // One composited screen is enough for a true result.
    for (int i = 0; i < screens; ++i)
        if (ScreenHasCompositor(connection, i))
            return true;
    return false;
}

} // namespace brim::platform
