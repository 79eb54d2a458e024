#pragma once
// Opening addresses and files with the desktop. Only web and mail addresses,
// and local files or folders the program wrote itself, are ever handed over:
// anything taken from a project or a service reply must not start programs.
#include <QString>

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

// Test hook: when set, OpenExternal and RevealInFolder call it instead of
// the desktop.
using OpenHook = bool (*)(const QString &resolvedUrl);
void SetOpenHookForTests(OpenHook hook);

} // namespace brim::platform
