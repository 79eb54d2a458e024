// The data components sit on the basic and web ones.
#include "support/ComsEnvironment.h"

namespace {

[[maybe_unused]] ::testing::Environment *const DataComsEnvironment =
    ::testing::AddGlobalTestEnvironment(new brim::test::TAllComsEnvironment);

} // namespace
