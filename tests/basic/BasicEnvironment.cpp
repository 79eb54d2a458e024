// Registers the basic components (and loads texts and catalogue) once for the
// whole test executable, as the program does at start.
#include "BasicTestSupport.h"

namespace {
[[maybe_unused]] ::testing::Environment *const Environment =
    ::testing::AddGlobalTestEnvironment(new textcoms::TBasicEnvironment);
}
