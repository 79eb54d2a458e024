// The flowchart tests draw pages of every kind of component.
#include "support/ComsEnvironment.h"

namespace {

[[maybe_unused]] ::testing::Environment *const FlowComsEnvironment =
    ::testing::AddGlobalTestEnvironment(new brim::test::TAllComsEnvironment);

} // namespace
