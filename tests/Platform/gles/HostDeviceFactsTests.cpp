/*
 * Checks how version strings are compared, and how the system version and the device generation
 * are found. Told facts feed GetSystemVersion and IsOSVersionInRange, while the generation is
 * worked out from the simulated device's model and then kept. ResetHostDeviceFacts forgets both,
 * and since they are shared by the process, the fixture resets them after each test.
 */
#include "Platform/gles/HostDeviceFacts.h"
#include "Platform/uikit/SimulatedDevice.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{
class HostDeviceFactsTest : public testing::Test
{
protected:
    void TearDown() override
    {
        SetSimulatedDevice(SimulatedDevice());
        ResetHostDeviceFacts();
    }
};
} // namespace

TEST_F(HostDeviceFactsTest, VersionsCompareNumberByNumber)
{
    // Parts compare as numbers, so 4.10 is above 4.9 although it sorts lower as text. Missing
    // parts count as 0, and the tail of 6.1.0-18-amd64 does not count.
    struct Case
    {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"4.3", "4.3", 0},        {"4.3", "4.3.0", 0},   {"4.10", "4.9", 1},      {"4.2.1", "4.3", -1},
        {"5.0", "4.3.5", 1},      {"6.1.0-18-amd64", "6.1", 0}, {"", "0", 0},     {"3", "3.0.1", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        int result = CompareVersionNumbers(c.a, c.b);
        // Just the sign of the result matters, so it is reduced to -1, 0 or 1; a result of 7 would
        // become 1.
        EXPECT_EQ(c.sign, (result > 0) - (result < 0));
    }
}

TEST_F(HostDeviceFactsTest, RangeIncludesLowerAndExcludesUpper)
{
    struct Case
    {
        const char* version;
        bool inRange;
    } cases[] = {{"4.2.9", false}, {"4.3", true}, {"4.3.3", true}, {"4.10", true}, {"5.0", false}, {"5.0.1", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        SetHostDeviceFacts({c.version});
        EXPECT_EQ(c.inRange, IsOSVersionInRange("4.3", "5.0"));
    }
    SetHostDeviceFacts({"4.3.5"});
    EXPECT_TRUE(IsOSVersionInRange("4.0", "5.0"));
    SetHostDeviceFacts({"5.0"});
    EXPECT_FALSE(IsOSVersionInRange("4.0", "5.0"));
}

TEST_F(HostDeviceFactsTest, HostReportsItsOwnVersionUntilTold)
{
    // The host's own version varies by machine, so the test can only say that it is not empty and,
    // after the reset, not the told one.
    EXPECT_STRNE("", GetSystemVersion());
    SetHostDeviceFacts({"4.3.2"});
    EXPECT_STREQ("4.3.2", GetSystemVersion());
    ResetHostDeviceFacts();
    EXPECT_STRNE("4.3.2", GetSystemVersion());
}

// The generation is the hardware's: a later change of the profile is not
// seen until the cache is forgotten, as a device never changes model.
TEST_F(HostDeviceFactsTest, GenerationComesFromTheModelOnce)
{
    // The number after the comma matters too: iPad2,4 gives 10 but iPad2,5 gives 15. An unknown
    // model gives 0.
    const std::pair<const char*, int> cases[] = {
        {"iPad2,4", 10}, {"iPad2,5", 15}, {"iPad3,3", 12}, {"iPad3,4", 16},
        {"iPhone6,1", 10001}, {"iPod7,1", 10003}, {"Pixel", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        SimulatedDevice device;
        device.model = c.first;
        SetSimulatedDevice(device);
        ResetHostDeviceFacts();
        EXPECT_EQ(c.second, GetDeviceGeneration());
        device.model = "iPhone1,1";
        SetSimulatedDevice(device);
        EXPECT_EQ(c.second, GetDeviceGeneration());
    }
}
