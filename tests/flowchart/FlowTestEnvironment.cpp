// The components fill the factory before any test of this executable runs,
// as the program's start-up does.
#include "components/basic/UBrimBasicComs.h"
#include "components/core/UBrimComModels.h"
#include "components/data/UBrimDataComs.h"
#include "components/web/UBrimWebComs.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

class TFlowComsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        ComModelManager().Init(BcWireframe);
        ComModelManager().Load();
        RegisterBasicComponents();
        RegisterWebComponents();
        RegisterDataComponents();
    }
};

[[maybe_unused]] ::testing::Environment *const FlowComsEnvironment =
    ::testing::AddGlobalTestEnvironment(new TFlowComsEnvironment);

} // namespace
