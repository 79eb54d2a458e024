// The kit shows texts from the current language: load English once for the
// whole test run, as the application does at start-up.
#include "pcommon/language/UBrimLanguage.h"

#include <gtest/gtest.h>

namespace {

class LanguageEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { ASSERT_TRUE(LanguageManager->LoadDefaultLanguage()); }
};

const auto *const kLanguage = ::testing::AddGlobalTestEnvironment(new LanguageEnvironment);

} // namespace
