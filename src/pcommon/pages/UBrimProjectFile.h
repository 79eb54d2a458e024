#pragma once
// Project files on disk: read whole into memory, and written whole beside the
// old file and renamed over it, so that a failed or killed save leaves the old
// file as it was.
#include <QByteArray>
#include <QString>
#include <functional>

// The file's bytes; raises EIngoreInfoError "Failed to read file!" and the
// system's message when it can not be read.
QByteArray ReadProjectFile(const QString &AFileName);
// Raises ETalvikError when the bytes are no ZIP holding "Main.blk".
void CheckProjectContainer(const QByteArray &ABytes);
// The project's bytes as they go out of the program (HTML and app packages,
// the phone preview, template uploads): the recycle bin emptied, so no page
// the user deleted is shipped, nor a picture only such pages used. Raises
// ETalvikError when the bytes are no project.
QByteArray ProjectBytesWithoutTrash(const QByteArray &ABytes);
// Writes the bytes through WriteFileAtomic (every byte on the disk before the
// temporary file is renamed over the target), removing first what a killed
// save of the same file left beside it. Raises ETalvikError on failure, in
// plain words where the system says why (disk full, no permission, in use);
// the target is then untouched.
void WriteProjectFile(const QString &AFileName, const QByteArray &ABytes);
// The text of a failed write of a project file: the system's error number
// (0 for none) in plain words, else the reason and the file's name.
QString ProjectWriteFailureText(const QString &AFileName, int ACode, const QString &AReason);

// Tests only: called after each chunk written to the temporary file with the
// number of bytes written so far; it may raise or end the process.
void SetProjectFileWriteProbe(std::function<void(qint64 AWritten)> AProbe);
