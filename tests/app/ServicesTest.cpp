// The service registry: registration order, duplicates and look-up by interface.
#include "app/UBrimServices.h"

#include <gtest/gtest.h>

namespace {

// Registers services that the fixture owns in a static registry that outlives them. The tests
// compare the returned flags and the entry count, then ask for an interface through a typed
// pointer and see which provider comes back. Each test ends in the same TearDown, which takes the
// fixture's services out again before they are destroyed.
class IFirst
{
public:
    virtual ~IFirst() = default;
    virtual int Id() const = 0;
};
class ISecond
{
public:
    virtual ~ISecond() = default;
};

class TFirstService : public IServiceBase, public IFirst
{
public:
    explicit TFirstService(int id) : FId(id) {}
    int Id() const override { return FId; }

private:
    int FId;
};

class ServiceRegistryTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // All three go, registered or not: removing an absent one just returns false, while one
        // left behind would dangle after the fixture.
        for (IServiceBase *s : {static_cast<IServiceBase *>(&A), static_cast<IServiceBase *>(&B),
                                static_cast<IServiceBase *>(&C)})
            TBrimServices::UnRegisterService(s);
    }
    TFirstService A{1}, B{2}, C{3};
};

TEST_F(ServiceRegistryTest, RegisterTwiceKeepsOneEntry)
{
    const int before = TBrimServices::Count();
    EXPECT_TRUE(TBrimServices::RegisterService(&A));
    EXPECT_FALSE(TBrimServices::RegisterService(&A));
    EXPECT_FALSE(TBrimServices::RegisterService(nullptr));
    EXPECT_EQ(TBrimServices::Count(), before + 1);
    EXPECT_TRUE(TBrimServices::UnRegisterService(&A));
    EXPECT_FALSE(TBrimServices::UnRegisterService(&A));
}

TEST_F(ServiceRegistryTest, IndexDecidesWhichProviderAnswers)
{
    struct Case
    {
        int Index;
        int Expected;
    };
    // A first, then B at the given index: 0 puts B first; the count or -1 appends.
    for (const Case &c : {Case{0, 2}, Case{1, 1}, Case{-1, 1}, Case{99, 1}}) {
        TBrimServices::UnRegisterService(&A);
        TBrimServices::UnRegisterService(&B);
        ASSERT_TRUE(TBrimServices::RegisterService(&A));
        // Case 1 asks for the count at this moment, which includes A, so B lands right behind it.
        const int index = c.Index == 1 ? TBrimServices::Count() : c.Index;
        ASSERT_TRUE(TBrimServices::RegisterService(&B, index));
        IFirst *found = nullptr;
        ASSERT_TRUE(TBrimServices::Support(found));
        EXPECT_EQ(found->Id(), c.Expected) << "index " << c.Index;
    }
}

TEST_F(ServiceRegistryTest, UnsupportedInterfaceIsNotFound)
{
    TBrimServices::RegisterService(&C);
    // Starts as a non-null dummy, so the null check proves that a failed look-up clears the
    // pointer.
    ISecond *second = reinterpret_cast<ISecond *>(1);
    EXPECT_FALSE(TBrimServices::Support(second));
    EXPECT_EQ(second, nullptr);
}

} // namespace
