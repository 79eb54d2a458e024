// The data components (and the basic and web ones they sit on) fill the
// factory before any test of this executable runs.
#include "components/basic/UBrimBasicComs.h"
#include "components/core/UBrimComModels.h"
#include "components/data/UBrimDataComs.h"
#include "components/web/UBrimWebComs.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

class TDataComsEnvironment : public ::testing::Environment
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

[[maybe_unused]] ::testing::Environment *const DataComsEnvironment =
    ::testing::AddGlobalTestEnvironment(new TDataComsEnvironment);

} // namespace
