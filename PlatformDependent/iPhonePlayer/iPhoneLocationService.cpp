/*
 * Drives one Core Location manager for both position and compass, and keeps the results in a
 * single state record. Starting a service sets its status to initializing; the first callback with
 * data moves it to running and fills the record that the getters return. Callbacks, setters and
 * getters meet only in that shared state. The accuracy and filter are stored there first and reach
 * the manager at the next start.
 */
#include "PlatformDependent/iPhonePlayer/iPhoneLocationService.h"

#include "Platform/corelocation/CoreLocation.h"
#include "Runtime/Settings/ScreenManager.h"

#include <cmath>
#include <memory>

namespace
{
class LocationServiceDelegate : public CLLocationManagerDelegate
{
public:
    void DidUpdateToLocation(CLLocationManager& manager, const CLLocation& newLocation,
                             const CLLocation* oldLocation) override;
    void DidFailWithError(CLLocationManager& manager, CLError error) override;
    void DidUpdateHeading(CLLocationManager& manager, const CLHeading& heading) override;
    // Declines the calibration display that the system may offer while headings are being read.
    bool ShouldDisplayHeadingCalibration(CLLocationManager&) override { return false; }
};

struct LocationServiceState
{
    // Declared before the manager, so destroyed after it: the manager keeps a plain pointer to the
    // delegate.
    std::unique_ptr<LocationServiceDelegate> delegate;
    std::unique_ptr<CLLocationManager> manager;
    LocationServiceStatus locationStatus = kLocationServiceStopped;
    LocationServiceStatus headingStatus = kLocationServiceStopped;
    // Coarse defaults, one kilometre and 500 metres, for a start without earlier calls to the
    // setters.
    float desiredAccuracy = float(kCLLocationAccuracyKilometer);
    float distanceFilter = 500.0f;
    LocationInfo location = {};
    HeadingInfo heading = {};
};

LocationServiceState g_State;

CLLocationManager& GetManager()
{
    if (g_State.manager == nullptr)
    {
        g_State.delegate.reset(new LocationServiceDelegate());
        g_State.manager.reset(new CLLocationManager());
        g_State.manager->SetDelegate(g_State.delegate.get());
    }
    return *g_State.manager;
}

// Headings count from the device's top; the screen's top may be turned away
// from it.
float HeadingCorrection()
{
    // Without a screen manager the orientation counts as 0, which gives no correction.
    ScreenManager* screen = GetScreenManagerPtr();
    switch (screen != nullptr ? screen->GetScreenOrientation() : 0)
    {
    case 2: return -180.0f;
    case 3: return -270.0f;
    case 4: return -90.0f;
    default: return 0.0f;
    }
}

// The added 360 keeps the sum from going negative for headings from 0 up, since fmod keeps the
// sign of its operand. Heading 30 with correction -270 gives 120; heading 350 with none gives 710,
// which wraps back to 350.
float CorrectHeading(double heading, float correction)
{
    return std::fmod(float(heading + 360.0 + correction), 360.0f);
}

// A fix is what turns initializing into running. The values are narrowed to float, but the
// timestamp stays double: a float cannot hold present-day seconds since 1970 to the second.
void LocationServiceDelegate::DidUpdateToLocation(CLLocationManager&, const CLLocation& newLocation,
                                                  const CLLocation*)
{
    g_State.locationStatus = kLocationServiceRunning;
    LocationInfo& info = g_State.location;
    info.latitude = float(newLocation.coordinate.latitude);
    info.longitude = float(newLocation.coordinate.longitude);
    info.altitude = float(newLocation.altitude);
    info.horizontalAccuracy = float(newLocation.horizontalAccuracy);
    info.verticalAccuracy = float(newLocation.verticalAccuracy);
    info.timestamp = newLocation.timestamp;
}

// Marks both services failed, whichever one the error came from. The last readings stay, and
// either service can be started again, as the starts refuse only a running one.
void LocationServiceDelegate::DidFailWithError(CLLocationManager&, CLError)
{
    g_State.locationStatus = kLocationServiceFailed;
    g_State.headingStatus = kLocationServiceFailed;
}

void LocationServiceDelegate::DidUpdateHeading(CLLocationManager&, const CLHeading& heading)
{
    // Taken when the heading arrives, so a stored reading follows a screen rotation only with the
    // next heading. The raw axes stay uncorrected.
    const float correction = HeadingCorrection();
    g_State.headingStatus = kLocationServiceRunning;
    HeadingInfo& info = g_State.heading;
    info.magneticHeading = CorrectHeading(heading.magneticHeading, correction);
    info.trueHeading = CorrectHeading(heading.trueHeading, correction);
    info.rawX = float(heading.x);
    info.rawY = float(heading.y);
    info.rawZ = float(heading.z);
    info.timestamp = heading.timestamp;
}
} // namespace

// A running service keeps its old value: StartLocationService returns early then, so it takes a
// stop and a new start to apply this one.
void SetLocationDesiredAccuracy(float metres)
{
    g_State.desiredAccuracy = metres;
}

void SetLocationDistanceFilter(float metres)
{
    g_State.distanceFilter = metres;
}

void StartLocationService()
{
    if (g_State.locationStatus == kLocationServiceRunning)
        return;
    CLLocationManager& manager = GetManager();
    manager.desiredAccuracy = g_State.desiredAccuracy;
    manager.distanceFilter = g_State.distanceFilter;
    manager.StartUpdatingLocation();
    g_State.locationStatus = kLocationServiceInitializing;
}

void StopLocationService()
{
    if (g_State.locationStatus != kLocationServiceRunning)
        return;
    GetManager().StopUpdatingLocation();
    g_State.locationStatus = kLocationServiceStopped;
}

LocationServiceStatus GetLocationServiceStatus()
{
    return g_State.locationStatus;
}

bool IsLocationServiceEnabledByUser()
{
    // Called for its side effect of creating the manager; the query itself is static.
    GetManager();
    return CLLocationManager::LocationServicesEnabled();
}

// Refers to the live record, so the values change as fixes arrive; copy them to keep one reading.
// Stopping does not clear them.
const LocationInfo& GetLastLocation()
{
    return g_State.location;
}

void SetCompassEnabled(bool enabled)
{
    if (enabled)
    {
        if (g_State.headingStatus == kLocationServiceRunning || !CLLocationManager::HeadingAvailable())
            return;
        GetManager().StartUpdatingHeading();
        g_State.headingStatus = kLocationServiceInitializing;
    }
    else if (g_State.headingStatus == kLocationServiceRunning)
    {
        GetManager().StopUpdatingHeading();
        g_State.headingStatus = kLocationServiceStopped;
    }
}

bool IsCompassRunning()
{
    return g_State.headingStatus == kLocationServiceRunning;
}

LocationServiceStatus GetCompassStatus()
{
    return g_State.headingStatus;
}

const HeadingInfo& GetCompassReading()
{
    return g_State.heading;
}

void ResetLocationService()
{
    // The manager goes before the delegate it points to; the assignment then restores the default
    // settings and zeroed records.
    g_State.manager.reset();
    g_State.delegate.reset();
    g_State = LocationServiceState();
}
