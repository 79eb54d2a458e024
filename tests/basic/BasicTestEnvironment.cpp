// The basic components fill the factory before any test of this executable
// runs, as the program's start-up does.
#include "BasicStandIns.h"
#include "components/basic/UBrimBasicComs.h"
#include "components/core/UBrimComModels.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

class TBasicComsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        ComModelManager().Init(BcWireframe);
        ComModelManager().Load();
        RegisterBasicComponents();
        basicstandins::RegisterMissingStandIns();
    }
};

[[maybe_unused]] ::testing::Environment *const BasicComsEnvironment =
    ::testing::AddGlobalTestEnvironment(new TBasicComsEnvironment);

} // namespace
