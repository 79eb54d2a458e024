#pragma once
// The basic, web and data components fill the factory before any test of an
// executable runs, as the program's start-up does. Header only: the support
// library itself links no component library.
#include "components/basic/UBrimBasicComs.h"
#include "components/core/UBrimComModels.h"
#include "components/data/UBrimDataComs.h"
#include "components/web/UBrimWebComs.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace brim::test {

class TAllComsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        EnsureInterfaceTexts();
        ComModelManager().Init(BcWireframe);
        ComModelManager().Load();
        RegisterBasicComponents();
        RegisterWebComponents();
        RegisterDataComponents();
    }
};

} // namespace brim::test
