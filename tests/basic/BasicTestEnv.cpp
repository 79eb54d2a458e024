// The component classes of this library are registered once for every test.
#include "components/basic/UBrimBasicComs.h"

#include <gtest/gtest.h>

namespace {

class TBasicComsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { RegisterBasicComponents(); }
};

const ::testing::Environment *const BasicComsEnvironment =
    ::testing::AddGlobalTestEnvironment(new TBasicComsEnvironment);

} // namespace
