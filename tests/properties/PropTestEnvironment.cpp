// The property tests see the program's component classes and property map,
// as after start-up.
#include "components/basic/UBrimBasicComs.h"
#include "components/core/UBrimComModels.h"
#include "properties/UBrimPropConsts.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

class TPropsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        ComModelManager().Init(BcWireframe);
        ComModelManager().Load();
        RegisterBasicComponents();
        RegisterPropertyPanel();
    }
};

[[maybe_unused]] ::testing::Environment *const PropsEnvironment =
    ::testing::AddGlobalTestEnvironment(new TPropsEnvironment);

} // namespace
