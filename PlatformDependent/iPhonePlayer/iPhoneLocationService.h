#pragma once
// The location service and the compass as scripts reach them: one location
// manager, made on first use, whose delegate keeps the latest position fix
// and compass heading, and a status for each. Main thread only.

// 0 stopped, 1 starting, 2 running, 3 failed.
enum LocationServiceStatus
{
    kLocationServiceStopped = 0,
    kLocationServiceInitializing = 1,
    kLocationServiceRunning = 2,
    kLocationServiceFailed = 3,
};

// The layout scripts copy (LocationInfo).
struct LocationInfo
{
    // [Units: seconds since 1970-01-01]
    double timestamp;
    // [Units: degrees]
    float latitude;
    float longitude;
    // [Units: metres]
    float altitude;
    float horizontalAccuracy;
    float verticalAccuracy;
};

struct HeadingInfo
{
    // [Units: degrees, 0 to 360] corrected for the screen orientation.
    float magneticHeading;
    float trueHeading;
    float rawX, rawY, rawZ;
    // [Units: seconds since 1970-01-01]
    double timestamp;
};

// [Units: metres] kept for the next start.
void SetLocationDesiredAccuracy(float metres);
void SetLocationDistanceFilter(float metres);
// Unless running: applies the stored accuracy and filter, starts updates,
// status 1. A start while starting or failed starts again.
void StartLocationService();
// Only while running: stops updates, status 0.
void StopLocationService();
LocationServiceStatus GetLocationServiceStatus();
bool IsLocationServiceEnabledByUser();
// Zeros before the first fix.
const LocationInfo& GetLastLocation();

// On: unless running, and only when the hardware reports headings, starts
// heading updates, status 1. Off: only while running, stops them, status 0.
void SetCompassEnabled(bool enabled);
// A heading has arrived since the compass was enabled.
bool IsCompassRunning();
LocationServiceStatus GetCompassStatus();
const HeadingInfo& GetCompassReading();

// Forgets the manager, both records and statuses (tests).
void ResetLocationService();
