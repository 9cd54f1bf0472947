#include "Platform/corelocation/CoreLocation.h"
#include "Platform/uikit/ApplicationFolders.h"
#include "Platform/uikit/PlayerPrefs.h"
#include "Platform/uikit/SimulatedDevice.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/iPhoneLocationService.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
// The service under a screen manager of its own, whose stored size goes to a
// sandbox of the test's own.
class LocationServiceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetSandboxRoot(m_Sandbox.Path());
        PlayerPrefs::Reload();
        ResetLocationService();
        m_Screen = static_cast<ScreenManagerIPhone*>(CreateScreenManagerIPhone());
        m_Screen->SetScreenSize(320, 480);
        InstallScreenManager(m_Screen);
    }
    void TearDown() override
    {
        ReleaseScreenManager();
        ResetLocationService();
        SetSimulatedDevice(SimulatedDevice());
        PlayerPrefs::Reload();
        SetSandboxRoot("");
    }

    static void Locate(double latitude, double longitude, double timestamp)
    {
        CLLocation location;
        location.coordinate.latitude = latitude;
        location.coordinate.longitude = longitude;
        location.altitude = 12.5;
        location.horizontalAccuracy = 5.0;
        location.verticalAccuracy = 8.0;
        location.timestamp = timestamp;
        SimulatedLocationHardware::Locate(location);
    }
    static void Head(double magnetic, double trueHeading)
    {
        CLHeading heading;
        heading.magneticHeading = magnetic;
        heading.trueHeading = trueHeading;
        heading.x = 1.0;
        heading.y = -2.0;
        heading.z = 3.0;
        heading.timestamp = 1700000001.25;
        SimulatedLocationHardware::Head(heading);
    }

    TemporaryFolder m_Sandbox;
    ScreenManagerIPhone* m_Screen = nullptr;
};

TEST_F(LocationServiceTest, TheServiceRunsFromTheFirstFixAndStopsOnlyWhileRunning)
{
    Locate(1.0, 2.0, 10.0);
    EXPECT_EQ(kLocationServiceStopped, GetLocationServiceStatus()) << "no fix reaches a service never started";
    EXPECT_EQ(0.0, GetLastLocation().timestamp);

    SetLocationDesiredAccuracy(5.0f);
    SetLocationDistanceFilter(20.0f);
    StartLocationService();
    EXPECT_EQ(kLocationServiceInitializing, GetLocationServiceStatus());
    StopLocationService();
    EXPECT_EQ(kLocationServiceInitializing, GetLocationServiceStatus()) << "a stop while starting does nothing";

    // Beyond float precision of seconds since 1970: the timestamp stays a double.
    Locate(51.5, -0.125, 1700000000.5);
    EXPECT_EQ(kLocationServiceRunning, GetLocationServiceStatus());
    const LocationInfo& fix = GetLastLocation();
    EXPECT_EQ(1700000000.5, fix.timestamp);
    EXPECT_FLOAT_EQ(51.5f, fix.latitude);
    EXPECT_FLOAT_EQ(-0.125f, fix.longitude);
    EXPECT_FLOAT_EQ(12.5f, fix.altitude);
    EXPECT_FLOAT_EQ(5.0f, fix.horizontalAccuracy);
    EXPECT_FLOAT_EQ(8.0f, fix.verticalAccuracy);

    StartLocationService();
    EXPECT_EQ(kLocationServiceRunning, GetLocationServiceStatus()) << "a start while running changes nothing";
    StopLocationService();
    EXPECT_EQ(kLocationServiceStopped, GetLocationServiceStatus());
    Locate(3.0, 4.0, 20.0);
    EXPECT_EQ(kLocationServiceStopped, GetLocationServiceStatus()) << "a stopped manager gets no fixes";
    EXPECT_FLOAT_EQ(51.5f, GetLastLocation().latitude) << "the last fix is kept";
}

TEST_F(LocationServiceTest, AFailureMarksBothServicesFailedAndAStartTriesAgain)
{
    StartLocationService();
    SetCompassEnabled(true);
    Head(90.0, 91.0);
    ASSERT_TRUE(IsCompassRunning());
    SimulatedLocationHardware::Fail(0);
    EXPECT_EQ(kLocationServiceFailed, GetLocationServiceStatus());
    EXPECT_EQ(kLocationServiceFailed, GetCompassStatus());
    EXPECT_FALSE(IsCompassRunning());
    EXPECT_FLOAT_EQ(90.0f, GetCompassReading().magneticHeading) << "the records keep their values";

    StartLocationService();
    EXPECT_EQ(kLocationServiceInitializing, GetLocationServiceStatus());
    Locate(1.0, 2.0, 3.0);
    EXPECT_EQ(kLocationServiceRunning, GetLocationServiceStatus());
}

TEST_F(LocationServiceTest, HeadingsTurnWithTheScreen)
{
    struct Case
    {
        const char* name;
        ScreenOrientation orientation;
        double magnetic, trueHeading;
        float expectedMagnetic, expectedTrue;
    };
    const Case cases[] = {
        {"portrait", kPortrait, 10.0, 350.0, 10.0f, 350.0f},
        {"upside down", kPortraitUpsideDown, 10.0, 350.0, 190.0f, 170.0f},
        {"landscape left", kLandscapeLeft, 10.0, 300.0, 100.0f, 30.0f},
        {"landscape right", kLandscapeRight, 10.0, 0.0, 280.0f, 270.0f},
    };
    SetCompassEnabled(true);
    EXPECT_EQ(kLocationServiceInitializing, GetCompassStatus());
    EXPECT_FALSE(IsCompassRunning()) << "running only once a heading has arrived";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Screen->SetScreenOrientation(c.orientation);
        Head(c.magnetic, c.trueHeading);
        EXPECT_TRUE(IsCompassRunning());
        EXPECT_FLOAT_EQ(c.expectedMagnetic, GetCompassReading().magneticHeading);
        EXPECT_FLOAT_EQ(c.expectedTrue, GetCompassReading().trueHeading);
    }
    const HeadingInfo& heading = GetCompassReading();
    EXPECT_EQ(-2.0f, heading.rawY);
    EXPECT_EQ(1700000001.25, heading.timestamp);

    SetCompassEnabled(false);
    EXPECT_EQ(kLocationServiceStopped, GetCompassStatus());
    Head(20.0, 20.0);
    EXPECT_FLOAT_EQ(270.0f, GetCompassReading().trueHeading) << "a stopped compass gets no headings";
}

TEST_F(LocationServiceTest, TheDeviceProfileDecidesWhatTheUserAllowsAndTheHardwareReports)
{
    SimulatedDevice device;
    device.compass = false;
    device.locationServices = false;
    SetSimulatedDevice(device);
    SetCompassEnabled(true);
    EXPECT_EQ(kLocationServiceStopped, GetCompassStatus()) << "no heading hardware";
    EXPECT_FALSE(IsLocationServiceEnabledByUser());
    StartLocationService();
    Locate(1.0, 2.0, 3.0);
    EXPECT_EQ(kLocationServiceInitializing, GetLocationServiceStatus()) << "no fix without the user's consent";

    SetSimulatedDevice(SimulatedDevice());
    EXPECT_TRUE(IsLocationServiceEnabledByUser());
}
} // namespace
