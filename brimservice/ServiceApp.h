#pragma once
// The brimservice command line: "serve" runs the service on a data folder,
// the other commands look at or change that folder's records.
#include <QStringList>

namespace brimservice {

// Runs one command line (arguments without the program name); the exit code.
int RunCommandLine(const QStringList &AArguments);

} // namespace brimservice
