/*
 * Supplies one manual clock and one TimeManager that the tests of an executable share. The
 * environment starts the engine, then creates the manager, gives it the clock and enters it in the
 * manager table. RestartTime brings clock and manager back to a known state between tests.
 */
#include "PlayerTestContext.h"

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Input/TimeManager.h"
#include "Support/EngineStartup.h"

#include <gtest/gtest.h>

namespace PlayerTestContext
{
ManualTimeSource& Clock()
{
    static ManualTimeSource s_Clock;
    return s_Clock;
}

TimeManager& RestartTime()
{
    TimeManager& time = GetTimeManager();
    time.SetTimeScale(1.0f);
    time.SetFixedDeltaTime(0.02f);
    time.SetMaximumDeltaTime(1.0f / 3.0f);
    // Set before ResetTime, so that the reset counts from real time 0.
    Clock().now = 0.0;
    time.ResetTime();
    time.Update();
    time.Update();
    return time;
}

Object* Create(int classID)
{
    return Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
}
} // namespace PlayerTestContext

namespace
{
class PlayerEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        StartEngineForTests();
        TimeManager* time = PlayerTestContext::Create<TimeManager>();
        time->SetTimeSource(&PlayerTestContext::Clock());
        SetManagerInTable(kTimeManagerIndex, time);
    }
};

// Registered during static initialisation, before the tests run; GoogleTest owns and deletes the
// environment.
testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new PlayerEnvironment);
} // namespace
