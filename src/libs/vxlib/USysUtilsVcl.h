#pragma once
// The list of files another program (a file manager) has put on the
// clipboard, so that they can be pasted into the application.
#include <QStringList>

// Full paths of the clipboard's file list, in its order; empty when the
// clipboard holds no file list. Never raises.
QStringList GetClipboardFiles();
