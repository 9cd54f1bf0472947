#include "Platform/gles/HostDeviceFacts.h"

#include <gtest/gtest.h>

namespace
{
class HostDeviceFactsTest : public testing::Test
{
protected:
    void TearDown() override { ResetHostDeviceFacts(); }
};
} // namespace

TEST_F(HostDeviceFactsTest, VersionsCompareNumberByNumber)
{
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
        SetHostDeviceFacts({kDeviceGenerationiPad2, c.version});
        EXPECT_EQ(c.inRange, IsSystemVersionInRange("4.3", "5.0"));
    }
}

TEST_F(HostDeviceFactsTest, HostReportsItsOwnFactsUntilTold)
{
    EXPECT_EQ(kDeviceGenerationUnknown, GetDeviceGeneration());
    EXPECT_STRNE("", GetSystemVersion());

    SetHostDeviceFacts({kDeviceGenerationiPad2, "4.3.2"});
    EXPECT_EQ(kDeviceGenerationiPad2, GetDeviceGeneration());
    EXPECT_STREQ("4.3.2", GetSystemVersion());

    ResetHostDeviceFacts();
    EXPECT_EQ(kDeviceGenerationUnknown, GetDeviceGeneration());
}
