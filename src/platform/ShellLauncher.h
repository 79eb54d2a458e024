#pragma once
// Opening addresses and files with the desktop. Only web and mail addresses,
// and local files or folders the program wrote itself, are ever handed over:
// anything taken from a project or a service reply must not start programs.
#include <QString>

#include <functional>

namespace brim::platform {

// Marks a file or folder as written by this program (exports, logs), so that
// it may later be shown or opened.
void RegisterOwnPath(const QString &path);
bool IsOwnPath(const QString &path);

// True when the text is an http, https or mailto address.
bool IsOpenableAddress(const QString &text);

// Hands an address or an own local path to the desktop. Returns false (and
// opens nothing) for anything else.
bool OpenExternal(const QString &target);

// Shows a file the program wrote in its folder (the folder is handed to the
// desktop). False (nothing opened) for any other path.
bool RevealInFolder(const QString &path);

// Shows a file the program wrote selected in the desktop's file manager:
// the freedesktop request org.freedesktop.FileManager1.ShowItems on the
// session bus. When no bus is there or no file manager answers, the file's
// folder opens instead (as RevealInFolder). The answer comes later; ADone,
// when given, learns on this thread whether a file manager took the request.
// False at once (nothing shown, ADone not called) for any other path.
bool ShowInFileManager(const QString &path, std::function<void(bool AShownSelected)> ADone = {});
// The same on the bus at ABusAddress (a D-Bus address text); an empty
// address means no bus.
bool ShowInFileManagerOnBus(const QString &path, const QString &ABusAddress,
                            std::function<void(bool AShownSelected)> ADone = {});
// The session bus address the environment names now: DBUS_SESSION_BUS_ADDRESS,
// else the user's bus socket in XDG_RUNTIME_DIR; empty when there is none.
QString SessionBusAddress();

// Test hook: when set, OpenExternal and RevealInFolder call it instead of
// the desktop.
using OpenHook = bool (*)(const QString &resolvedUrl);
void SetOpenHookForTests(OpenHook hook);

} // namespace brim::platform
