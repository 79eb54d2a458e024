#pragma once
// One-time copy of the settings of the older options file "options.bko" into
// "options2.bko". The old file is only read.
#include <QString>

// True when "options2.bko" does not exist or has no non-empty "version"
// (any letter case); false when it exists but cannot be parsed.
bool NeedMigrateOptions();
// Copies the settings that still exist; true when "options2.bko" was
// written. Any failure ends it silently.
bool MigrateOptions();
// The folder of the auto-fill resource pack in use.
QString GetCurrentAutoFitResourceDir();
QString OldOptionsFileName(); // <user data>/options.bko
