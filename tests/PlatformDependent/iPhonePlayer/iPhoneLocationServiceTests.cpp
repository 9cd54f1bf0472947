/*
 * Runs the location and compass services against simulated hardware: a test sends fixes, magnetic
 * field samples and accelerations, then reads the status and the last stored record. Headings also
 * depend on the screen's orientation, so each test installs a screen manager of its own. Services,
 * preferences, motion and device profile are global and are reset around each test. The sandbox
 * must become the root before the preferences are reloaded, or they would be read from elsewhere.
 */
#include "Platform/corelocation/CoreLocation.h"
#include "Platform/coremotion/CoreMotion.h"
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
        // Kept as a raw pointer to change the orientation later. The fixture never deletes it;
        // ReleaseScreenManager in TearDown ends its use.
        m_Screen = static_cast<ScreenManagerIPhone*>(CreateScreenManagerIPhone());
        m_Screen->SetScreenSize(320, 480);
        InstallScreenManager(m_Screen);
    }
    void TearDown() override
    {
        // Forgets a test's tilt, since Head counts on a device lying flat.
        SimulatedMotionHardware::Reset();
        ReleaseScreenManager();
        ResetLocationService();
        SetSimulatedDevice(SimulatedDevice());
        PlayerPrefs::Reload();
        SetSandboxRoot("");
    }

    // Altitude and accuracies are fixed and exact in a float, so a test can compare them after the
    // service narrows them.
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
    // A field whose horizontal part points to magnetic north-east of the
    // device's top while it lies flat, 20 across and 20 along the top.
    static bool Head(double declination = 0.0, bool hasDeclination = false, double down = -40.0)
    {
        // North lies up and to the left, as far left as up, so the device's top points 45 degrees
        // clockwise from it. The z part runs along gravity and drops out while the device lies
        // flat. The result tells whether the sample gave a heading.
        SimulatedMagnetometerSample sample;
        sample.x = -20.0;
        sample.y = 20.0;
        sample.z = down;
        sample.hasDeclination = hasDeclination;
        sample.declination = declination;
        sample.timestamp = 1700000001.25;
        return SimulatedLocationHardware::Head(sample);
    }
    // Gives the acceleration in units of gravity along the device's axes; 0, 0, -1 is a device
    // lying flat.
    static void Tilt(double x, double y, double z)
    {
        UIAcceleration acceleration;
        acceleration.x = x;
        acceleration.y = y;
        acceleration.z = z;
        SimulatedMotionHardware::Accelerate(acceleration);
    }

    TemporaryFolder m_Sandbox;
    ScreenManagerIPhone* m_Screen = nullptr;
};

// Follows the status from stopped through initializing to running. Only a fix makes the service
// running, and only a running service can be stopped.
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
    // Floats near 1.7e9 lie 128 apart, so a float would hold 1700000000 and lose the half second.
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

// A single failure from the hardware hits both services at once, while the records they already
// hold stay readable.
TEST_F(LocationServiceTest, AFailureMarksBothServicesFailedAndAStartTriesAgain)
{
    StartLocationService();
    SetCompassEnabled(true);
    Head();
    ASSERT_TRUE(IsCompassRunning());
    SimulatedLocationHardware::Fail(0);
    EXPECT_EQ(kLocationServiceFailed, GetLocationServiceStatus());
    EXPECT_EQ(kLocationServiceFailed, GetCompassStatus());
    EXPECT_FALSE(IsCompassRunning());
    EXPECT_FLOAT_EQ(45.0f, GetCompassReading().magneticHeading) << "the records keep their values";

    // A start from the failed state needs no stop first and waits for a fix again.
    StartLocationService();
    EXPECT_EQ(kLocationServiceInitializing, GetLocationServiceStatus());
    Locate(1.0, 2.0, 3.0);
    EXPECT_EQ(kLocationServiceRunning, GetLocationServiceStatus());
}

// The screen's turn is added to the heading of the device's top: 0, 180, 90 or 270 degrees on top
// of 45. The declination then gives the true heading, as in 225 - 35 = 190 for upside down.
TEST_F(LocationServiceTest, HeadingsTurnWithTheScreen)
{
    // The field of Head gives 45 degrees from the device's top; a
    // declination of -35 puts true north 35 degrees east of magnetic north.
    struct Case
    {
        const char* name;
        ScreenOrientation orientation;
        float expectedMagnetic, expectedTrue;
    };
    const Case cases[] = {
        {"portrait", kPortrait, 45.0f, 10.0f},
        {"upside down", kPortraitUpsideDown, 225.0f, 190.0f},
        {"landscape left", kLandscapeLeft, 135.0f, 100.0f},
        {"landscape right", kLandscapeRight, 315.0f, 280.0f},
    };
    SetCompassEnabled(true);
    EXPECT_EQ(kLocationServiceInitializing, GetCompassStatus());
    EXPECT_FALSE(IsCompassRunning()) << "running only once a heading has arrived";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The orientation is set before the sample is sent, so the reading checked belongs to this
        // row.
        m_Screen->SetScreenOrientation(c.orientation);
        EXPECT_TRUE(Head(-35.0, true));
        EXPECT_TRUE(IsCompassRunning());
        EXPECT_FLOAT_EQ(c.expectedMagnetic, GetCompassReading().magneticHeading);
        EXPECT_FLOAT_EQ(c.expectedTrue, GetCompassReading().trueHeading);
    }
    const HeadingInfo& heading = GetCompassReading();
    // The raw field stays in the device's axes; the last row's landscape turn does not touch it.
    EXPECT_EQ(-20.0f, heading.rawX);
    EXPECT_EQ(20.0f, heading.rawY);
    EXPECT_EQ(1700000001.25, heading.timestamp);

    m_Screen->SetScreenOrientation(kPortrait);
    Head();
    EXPECT_FLOAT_EQ(45.0f, GetCompassReading().trueHeading) << "without a declination the true heading is the magnetic";

    SetCompassEnabled(false);
    EXPECT_EQ(kLocationServiceStopped, GetCompassStatus());
    // The new tilt would change the heading of the same field, so a sample that got through would
    // no longer read 45.
    Tilt(0.5, 0.0, -0.8660254);
    Head();
    EXPECT_FLOAT_EQ(45.0f, GetCompassReading().trueHeading) << "a stopped compass gets no headings";
}

// A heading needs the part of the field at right angles to gravity. In the second row the field is
// 40 times the tilt, 0.5 and -0.8 giving 20 and -32, so nothing is left over; in free fall there
// is no down to measure against.
TEST_F(LocationServiceTest, AFieldAlongGravityOrNoGravityGivesNoHeading)
{
    SetCompassEnabled(true);
    // Stores the good heading that the rows below must leave alone.
    ASSERT_TRUE(Head());
    struct Case
    {
        const char* name;
        double tilt[3];
        double field[3];
    };
    const Case cases[] = {
        {"straight down, lying flat", {0.0, 0.0, -1.0}, {0.0, 0.0, -40.0}},
        {"along a tilted gravity", {0.5, 0.0, -0.8}, {20.0, 0.0, -32.0}},
        {"no field", {0.0, 0.0, -1.0}, {0.0, 0.0, 0.0}},
        {"free fall", {0.0, 0.0, 0.0}, {-20.0, 20.0, -40.0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Tilt(c.tilt[0], c.tilt[1], c.tilt[2]);
        SimulatedMagnetometerSample sample;
        sample.x = c.field[0];
        sample.y = c.field[1];
        sample.z = c.field[2];
        // Differs from the time of the stored heading, so a rejected sample that still wrote its
        // time would show.
        sample.timestamp = 5.0;
        EXPECT_FALSE(SimulatedLocationHardware::Head(sample));
        EXPECT_FLOAT_EQ(45.0f, GetCompassReading().magneticHeading) << "the last heading stays";
        EXPECT_EQ(1700000001.25, GetCompassReading().timestamp);
    }
}

// Missing compass hardware leaves the compass stopped rather than failed. A refused location
// service can still be started, but it stays initializing because no fix comes.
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
