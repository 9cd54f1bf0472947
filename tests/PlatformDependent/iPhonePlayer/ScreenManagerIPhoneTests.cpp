/*
 * Exercises the iPhone screen manager's orientation, stored preferences, sleep timeout, allowed
 * autorotation and density, and the mapping from model text to generation code. The fixture points
 * the preferences at a temporary sandbox and starts each of its tests with a 320 x 480 screen. The
 * tests then drive the manager through its setters and read the effect back from its getters,
 * PlayerPrefs or the simulated device's state. That state is shared by the whole process, so
 * teardown puts it back.
 */
#include "Platform/gles/HostDeviceFacts.h"
#include "Platform/uikit/ApplicationFolders.h"
#include "Platform/uikit/PlayerPrefs.h"
#include "Platform/uikit/SimulatedDevice.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/iPhoneDeviceServices.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
// A screen manager of 320 x 480 in portrait, its preferences in a sandbox of
// their own.
class ScreenManagerIPhoneTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetSandboxRoot(m_Sandbox.Path());
        PlayerPrefs::Reload();
        screen.SetScreenSize(320, 480);
        // A request left over from an earlier test would make the rotation check test pass without
        // any change of its own.
        ClearRotationCheckRequest();
    }
    void TearDown() override
    {
        PlayerPrefs::Reload();
        SetSandboxRoot("");
        SetSimulatedDevice(SimulatedDevice());
        ResetHostDeviceFacts();
        SetScreenCanDarken(true);
    }

    void ExpectPreferences(int width, int height, int fullscreen)
    {
        // The default of -1 marks a missing key, so a preference that was never written fails here
        // instead of passing as a real value.
        EXPECT_EQ(width, PlayerPrefs::GetInt("Screenmanager Resolution Width", -1));
        EXPECT_EQ(height, PlayerPrefs::GetInt("Screenmanager Resolution Height", -1));
        EXPECT_EQ(fullscreen, PlayerPrefs::GetInt("Screenmanager Is Fullscreen mode", -1));
    }

    TemporaryFolder m_Sandbox;
    ScreenManagerIPhone screen;
};

TEST_F(ScreenManagerIPhoneTest, TurningToLandscapeSwapsTheSizeAndStoresIt)
{
    screen.SetScreenOrientation(kLandscapeLeft);
    EXPECT_EQ(kLandscapeLeft, screen.GetScreenOrientation());
    EXPECT_EQ(480, screen.GetWidth());
    EXPECT_EQ(320, screen.GetHeight());
    ExpectPreferences(480, 320, 1);
    const Resolution current = screen.GetCurrentResolution();
    EXPECT_EQ(480, current.width);
    EXPECT_EQ(60, current.refreshRate);

    screen.SetScreenOrientation(kLandscapeRight);
    EXPECT_EQ(480, screen.GetWidth()) << "landscape to landscape keeps the order";
}

TEST_F(ScreenManagerIPhoneTest, AutoRotationKeepsTheSizeAndUnknownValuesAreIgnored)
{
    screen.SetScreenOrientation(kAutoRotation);
    EXPECT_EQ(kAutoRotation, screen.GetScreenOrientation());
    EXPECT_EQ(320, screen.GetWidth());
    EXPECT_EQ(480, screen.GetHeight());
    screen.SetResolutionImmediate(480, 320, false, 30);
    EXPECT_EQ(480, screen.GetWidth()) << "as given in an orientation that is no side";
    // Portrait wants the shorter side as the width, so the 480 x 320 accepted just above is turned
    // back into 320 x 480.
    screen.SetScreenOrientation(kPortrait);
    EXPECT_EQ(320, screen.GetWidth());
    EXPECT_EQ(480, screen.GetHeight());
    // The stored fullscreen value is 1 here although SetResolutionImmediate was given false.
    ExpectPreferences(320, 480, 1);

    for (int ignored : {6, 100, -1})
    {
        SCOPED_TRACE(ignored);
        screen.SetScreenOrientation(ignored);
        EXPECT_EQ(kPortrait, screen.GetScreenOrientation());
    }
}

TEST_F(ScreenManagerIPhoneTest, TheSleepTimeoutIsTheIdleTimer)
{
    EXPECT_EQ(15, screen.GetSleepTimeout());
    // A timeout of -1 keeps the screen from darkening and reads back unchanged. Setting 0 allows
    // darkening again, and the getter then gives the initial 15, not 0.
    screen.SetSleepTimeout(-1);
    EXPECT_EQ(-1, screen.GetSleepTimeout());
    EXPECT_FALSE(GetScreenCanDarken());
    screen.SetSleepTimeout(0);
    EXPECT_EQ(15, screen.GetSleepTimeout());
    EXPECT_TRUE(GetScreenCanDarken());
}

TEST_F(ScreenManagerIPhoneTest, AnAllowedOrientationChangeAsksForARotationCheckFirst)
{
    screen.SetAllowedOrientation(kAutorotateToLandscapeLeft, true);
    screen.SetAllowedOrientation(kAutorotateToLandscapeRight, true);
    EXPECT_TRUE(IsRotationCheckRequested());
    screen.SetAllowedOrientation(kAutorotateToLandscapeLeft, false);
    // The allowed orientations are bits of one mask: with left and right both set, clearing left
    // must leave exactly the right one.
    EXPECT_EQ(uint32_t(kAutorotateToLandscapeRight), screen.GetAllowedAutorotation()) << "bit 8 stays";
}

TEST_F(ScreenManagerIPhoneTest, TheDensityFollowsTheModelAndTheScreenScale)
{
    struct Case
    {
        const char* model;
        int generation;
        float scale;
        const char* version;
        float dpi;
    };
    // The iPad3,1 row at scale 2 expects 260, twice the 130 of the last row at scale 1. UIScreen
    // has a scale only from iOS 4 on, so iPhone2,1 on 3.1.3 expects 160 despite its scale of 2.
    const Case cases[] = {
        {"iPhone3,1", 8, 2.0f, "6.1", 320.0f},    {"iPad2,5", 15, 2.0f, "6.1", 334.0f},
        {"iPad3,1", 12, 2.0f, "6.1", 260.0f},     {"iPhone2,1", 3, 2.0f, "3.1.3", 160.0f},
        {"iPadMini-long-name", 10002, 1.0f, "6.0", 130.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.model);
        SimulatedDevice device;
        device.model = c.model;
        device.screenScale = c.scale;
        device.systemVersion = c.version;
        SetSimulatedDevice(device);
        // Facts set in the previous pass are dropped first, so each row is measured with its own
        // system version.
        ResetHostDeviceFacts();
        HostDeviceFacts facts = {c.version};
        SetHostDeviceFacts(facts);
        EXPECT_EQ(c.generation, GetDeviceGeneration());
        EXPECT_FLOAT_EQ(c.dpi, screen.GetDPI());
    }
}

TEST(DeviceGenerationTest, ModelTextsGiveTheirGenerationCodes)
{
    // The number after the comma can change the code: iPad2,4 gives 10 but iPad2,5 gives 15, and
    // iPad3,3 gives 12 but iPad3,4 gives 16. A model outside the known families gives 0, as do
    // empty and null texts.
    const std::pair<const char*, int> cases[] = {
        {"iPhone1,1", 1},  {"iPhone1,2", 2},   {"iPhone2,1", 3},   {"iPhone3,3", 8},     {"iPhone4,1", 11},
        {"iPhone5,2", 13}, {"iPod1,1", 4},     {"iPod2,1", 5},     {"iPod3,1", 6},       {"iPod4,1", 9},
        {"iPod5,1", 14},   {"iPad1,1", 7},     {"iPad2,4", 10},    {"iPad2,5", 15},      {"iPad3,3", 12},
        {"iPad3,4", 16},   {"iPhone6,1", 10001}, {"iPad4,1", 10002}, {"iPod7,1", 10003}, {"AppleTV2,1", 0},
        {"", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(c.second, DeviceGenerationFromModel(c.first));
    }
    EXPECT_EQ(0, DeviceGenerationFromModel(nullptr));
}
} // namespace
