#pragma once
// The list of files another program (a file manager) has put on the
// clipboard, so that they can be pasted into the application, and the
// clipboard's plain text.
#include <QString>
#include <QStringList>

// Full paths of the clipboard's file list, in its order; empty when the
// clipboard holds no file list. Never raises.
QStringList GetClipboardFiles();
// The clipboard's text; empty when there is none or it cannot be read.
QString GetClipboardText();
// Empties the clipboard and puts the text on it; false when that fails.
bool SetClipboardText(const QString &AText);
