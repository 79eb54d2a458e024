#pragma once
// Where the program keeps its files on this platform. The user data folder is
// "Brimlake2" below the XDG data home; tests point XDG_DATA_HOME elsewhere.
#include <QString>

namespace brim::platform {

// Name of the user data folder below the roaming data location.
inline constexpr const char *kUserDataFolderName = "Brimlake2";

// XDG data home (the roaming application-data folder of the original design).
QString RoamingDataDir();
// "<RoamingDataDir>/Brimlake2", no trailing separator. Not created here.
QString UserDataDir();
// The user's Documents folder.
QString DocumentsDir();
// Folder of the running executable.
QString ProgramDir();
// Creates a folder (and its parents) readable by the owner alone.
bool MakePrivateDir(const QString &path);

} // namespace brim::platform
