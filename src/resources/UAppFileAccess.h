#pragma once
// Which local files a path taken from outside input (a page, a clipboard
// sheet, a fragment) may make the program read.
#include <QString>

// Only files inside the temp folder (which holds the open project's
// pictures), the program's libraries and the user's libraries and sample
// folders. Links and ".." are resolved first.
bool IsPictureSourceAllowed(const QString &APath);

// A new file name in the temp folder for a picture the program makes
// (AExtension with its dot, e.g. ".png"); the folder is created.
QString NewTempPicturePath(const QString &AExtension);
