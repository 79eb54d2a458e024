// test_basic's start: the shared test main runs the tests; the classes of
// this library join the component factory once, before any test.
#include "BasicStandIns.h"
#include "components/basic/UBrimBasicComs.h"

#include <gtest/gtest.h>

namespace {

class TBasicComponentsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        RegisterBasicComponents();
        basicstandins::RegisterMissingStandIns();
    }
};

const ::testing::Environment *const BasicEnvironment =
    ::testing::AddGlobalTestEnvironment(new TBasicComponentsEnvironment);

} // namespace
