// The web components' tests use the basic and data ones too.
#include "support/ComsEnvironment.h"

namespace {

[[maybe_unused]] ::testing::Environment *const WebComsEnvironment =
    ::testing::AddGlobalTestEnvironment(new brim::test::TAllComsEnvironment);

} // namespace
