// Facts about a fresh process: the first run-time IDs, and registry
// operations that change process-wide state for good. Its own executable, so
// that nothing else has created objects or registered classes first; the tests
// run in file order.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/ClassRegistry/RegisterAllClasses.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Called by each test that needs the classes, so such a test also works when it is run alone.
void RegisterEngineClassesOnce()
{
    static bool registered = false;
    if (!registered)
    {
        RegisterAllClasses();
        Object::FinalizeClassRegistry();
        registered = true;
    }
}

Object* CreatePlain()
{
    // An instance ID of 0 asks for the next free run-time ID.
    return Object::CreateByClassID(ClassID::EditorExtension, 0, kMemBaseObject, kCreateObjectDefault);
}

TEST(ObjectStartup, RunTimeIDsCountDownFromMinus12AndJumpBelowTheFloor)
{
    RegisterEngineClassesOnce();
    ASSERT_NE(nullptr, Object::GetInstanceIDMap());
    EXPECT_EQ(131072u, Object::GetInstanceIDMap()->BucketCount());

    std::vector<Object*> made;
    made.push_back(CreatePlain());
    made.push_back(CreatePlain());
    EXPECT_EQ(-12, made[0]->GetInstanceID());
    // The counter goes down in steps of two.
    EXPECT_EQ(-14, made[1]->GetInstanceID());

    // What the persistent manager does once the global managers are loaded.
    Object::EnsureRuntimeInstanceIDFloor(-10000);
    made.push_back(CreatePlain());
    // The counter was at -14 and drops to the floor; the next object is one step below it, at
    // -10002.
    EXPECT_EQ(-10002, made.back()->GetInstanceID());

    // The floor never moves the counter back up.
    Object::EnsureRuntimeInstanceIDFloor(-10000);
    // Both calls ask for a value above the current -10002, so neither may change the counter.
    // Otherwise IDs already in use would be given out again.
    Object::EnsureRuntimeInstanceIDFloor(-20);
    made.push_back(CreatePlain());
    EXPECT_EQ(-10004, made.back()->GetInstanceID());

    for (Object* o : made)
        Object::Destroy(o);
}

// One counter per callback, to show which of the two registrations survives.
int g_PostInitCalls[2];
void FirstPostInit()
{
    ++g_PostInitCalls[0];
}
void SecondPostInit()
{
    ++g_PostInitCalls[1];
}

TEST(ObjectStartup, RegisteringOneClassIDTwiceIsFatalAndTheSecondTripleWins)
{
    LogCapture log;
    Object::RegisterClassCallbacks(7, nullptr, &FirstPostInit, nullptr);
    EXPECT_EQ(0u, log.Count());
    // The error is logged, but the new callbacks still replace the old ones.
    Object::RegisterClassCallbacks(7, nullptr, &SecondPostInit, nullptr);
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("ClassID: 7 is already registered. ClassID's have to be unique", log.Entries()[0].message);
    EXPECT_EQ(int(kFatalMode), log.Entries()[0].mode);

    Object::RunPostInitCallbacks();
    // The first callback was replaced, not chained: only the second one runs.
    EXPECT_EQ(0, g_PostInitCalls[0]);
    EXPECT_EQ(1, g_PostInitCalls[1]);
}

TEST(ObjectStartup, ClassCountBelowTheHighestIDIsReportedAndLeavesHigherClassesOut)
{
    RegisterEngineClassesOnce();
    {
        LogCapture log;
        // Too low on purpose: LightProbeGroup's ID lies above 100, while Transform and Component
        // lie below it.
        RegisterMaximumClassID(100);
        Object::FinalizeClassRegistry();
        EXPECT_EQ(1u, log.CountContaining("Predefined maximum classID is too low."));
        EXPECT_TRUE(Object::IsDerivedFromClassID(ClassID::Transform, ClassID::Component));
        // Normally true for any registered class compared with itself; false here shows that the
        // class was left out of the tables.
        EXPECT_FALSE(Object::IsDerivedFromClassID(ClassID::LightProbeGroup, ClassID::LightProbeGroup));
    }
    LogCapture log;
    // Repairs the registry for the tests that follow, and shows that finalising it again brings
    // the omitted class back.
    RegisterMaximumClassID(221);
    Object::FinalizeClassRegistry();
    EXPECT_EQ(0u, log.Count());
    EXPECT_TRUE(Object::IsDerivedFromClassID(ClassID::LightProbeGroup, ClassID::LightProbeGroup));
}

// Filled by the two cleanup callbacks in the order they run.
std::vector<int> g_CleanupOrder;
void CleanupFourteen()
{
    g_CleanupOrder.push_back(14);
}
void CleanupTen()
{
    g_CleanupOrder.push_back(10);
}

// Last: it frees the registry's callbacks and the instance-ID map.
TEST(ObjectStartup, CleanupRunsInClassIDOrderThenFreesTheMap)
{
    RegisterEngineClassesOnce();
    // Registered in the opposite order to the expected one, so that registration order cannot pass
    // for class ID order.
    Object::RegisterClassCallbacks(14, nullptr, nullptr, &CleanupFourteen);
    Object::RegisterClassCallbacks(10, nullptr, nullptr, &CleanupTen);
    Object::RunCleanupCallbacks();
    EXPECT_EQ((std::vector<int>{10, 14}), g_CleanupOrder);
    // From here on no test in this process can rely on the registry or the map.
    EXPECT_EQ(nullptr, Object::GetInstanceIDMap());
    EXPECT_EQ(nullptr, Object::GetClassCallbacks(10));
    // A lookup with no map must answer null instead of failing.
    EXPECT_EQ(nullptr, FindLiveObjectByInstanceID(-12));
}
} // namespace
