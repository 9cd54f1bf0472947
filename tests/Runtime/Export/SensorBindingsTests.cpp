// OrrexEngine.LocationService on the running player, called as a script
// calls it, over the simulated location hardware; the console line it prints.
#include "PlayerBindingTestContext.h"

#include "Platform/corelocation/CoreLocation.h"
#include "PlatformDependent/iPhonePlayer/iPhoneLocationService.h"
#include "Runtime/Mono/MonoIncludes.h"

#include <string>

namespace
{
// Compared with the whole captured output, so the newline at the end is part of the expected text
// and a second printed line would fail the test.
const char* const kNotEnabledLine =
    "Location service updates are not enabled. Check Handheld.locationServiceStatus before querying last location.\n";

class SensorBindingsTest : public PlayerBindingTest
{
protected:
    // Resets the service so that neither a started state nor a stored fix carries over to the next
    // test.
    void TearDown() override
    {
        ResetLocationService();
        PlayerBindingTest::TearDown();
    }

    // Fetches the service object through the static Input property for each call, as a script
    // would.
    static MonoObject* Location() { return CallEngine("Input", "get_location", nullptr).result; }

    // lastData as a script reads it, and the console text the read printed.
    static LocationInfo ReadLastData(std::string* console)
    {
        // The capture spans just the one call, so the text belongs to this read. The struct is
        // then copied out of the boxed result, and the caller keeps no pointer into managed
        // memory.
        testing::internal::CaptureStdout();
        const CallOutcome outcome = CallEngine("LocationService", "get_lastData", Location());
        *console = testing::internal::GetCapturedStdout();
        EXPECT_EQ("", outcome.raised);
        return *static_cast<LocationInfo*>(mono_object_unbox(outcome.result));
    }
};

TEST_F(SensorBindingsTest, LastDataWarnsUnlessRunningAndAnswersTheStoredFixAnyway)
{
    std::string console;
    // Read before any start: the warning is printed, yet the call still returns a struct, with its
    // fields at zero.
    LocationInfo info = ReadLastData(&console);
    EXPECT_EQ(kNotEnabledLine, console);
    EXPECT_EQ(0.0, info.timestamp);
    EXPECT_EQ(0.0f, info.latitude);

    float accuracy = 5.0f, distance = 20.0f;
    EXPECT_EQ("", CallEngine("LocationService", "Start", Location(), {&accuracy, &distance}).raised);
    // 48.25 and 16.375 are exact in a float, so the narrowed values can be compared for equality.
    // The timestamp has to stay a double: near 1.7 billion, floats are 128 apart and the half
    // second would be lost.
    CLLocation fix;
    fix.coordinate.latitude = 48.25;
    fix.coordinate.longitude = 16.375;
    fix.timestamp = 1700000000.5;
    // The fix is delivered after Start, while the service is running.
    SimulatedLocationHardware::Locate(fix);
    info = ReadLastData(&console);
    EXPECT_EQ("", console) << "no warning while running";
    EXPECT_EQ(1700000000.5, info.timestamp);
    EXPECT_EQ(16.375f, info.longitude);

    EXPECT_EQ("", CallEngine("LocationService", "Stop", Location()).raised);
    // Stopping brings the warning back but does not clear the fix.
    info = ReadLastData(&console);
    EXPECT_EQ(kNotEnabledLine, console);
    EXPECT_EQ(48.25f, info.latitude) << "the last fix after the stop";
}
} // namespace
