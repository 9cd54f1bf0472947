#pragma once
// Our location services in place of CoreLocation: the location manager, its
// delegate, and the positions and headings it delivers. The positioning and
// the magnetometer are simulated: a manager receives only what
// SimulatedLocationHardware hands in, and only while its updates run.
// Whether the user allows location services and whether the hardware
// reports headings come from the simulated device profile. The desired
// accuracy and the distance filter are kept, not applied: every fix reaches
// a running manager. Main thread only.

struct CLLocationCoordinate2D
{
    // [Units: degrees]
    double latitude = 0.0;
    double longitude = 0.0;
};

struct CLLocation
{
    CLLocationCoordinate2D coordinate;
    // [Units: metres]
    double altitude = 0.0;
    double horizontalAccuracy = 0.0;
    double verticalAccuracy = 0.0;
    // [Units: seconds since 1970-01-01]
    double timestamp = 0.0;
};

struct CLHeading
{
    // [Units: degrees] from the device's top, 0 to 360.
    double magneticHeading = 0.0;
    double trueHeading = 0.0;
    // The magnetometer's raw values.
    double x = 0.0, y = 0.0, z = 0.0;
    // [Units: seconds since 1970-01-01]
    double timestamp = 0.0;
};

// kCLErrorLocationUnknown and its kin; the simulation reports 0.
typedef int CLError;

class CLLocationManager;

class CLLocationManagerDelegate
{
public:
    virtual ~CLLocationManagerDelegate() {}
    // oldLocation is null for the first fix.
    virtual void DidUpdateToLocation(CLLocationManager& manager, const CLLocation& newLocation,
                                     const CLLocation* oldLocation) = 0;
    virtual void DidFailWithError(CLLocationManager& manager, CLError error) = 0;
    virtual void DidUpdateHeading(CLLocationManager& manager, const CLHeading& heading) = 0;
    virtual bool ShouldDisplayHeadingCalibration(CLLocationManager& manager) = 0;
};

// [Units: metres]
extern const double kCLLocationAccuracyKilometer;

class CLLocationManager
{
public:
    // The device profile's locationServices and compass.
    static bool LocationServicesEnabled();
    static bool HeadingAvailable();

    CLLocationManager();
    ~CLLocationManager();
    CLLocationManager(const CLLocationManager&) = delete;
    CLLocationManager& operator=(const CLLocationManager&) = delete;

    void SetDelegate(CLLocationManagerDelegate* delegate) { m_Delegate = delegate; }
    CLLocationManagerDelegate* GetDelegate() const { return m_Delegate; }

    // [Units: metres]
    double desiredAccuracy = kCLLocationAccuracyKilometer;
    double distanceFilter = 0.0;

    void StartUpdatingLocation() { m_UpdatingLocation = true; }
    void StopUpdatingLocation() { m_UpdatingLocation = false; }
    bool IsUpdatingLocation() const { return m_UpdatingLocation; }
    // Without heading hardware nothing is ever delivered.
    void StartUpdatingHeading() { m_UpdatingHeading = true; }
    void StopUpdatingHeading() { m_UpdatingHeading = false; }
    bool IsUpdatingHeading() const { return m_UpdatingHeading; }

private:
    friend class SimulatedLocationHardware;
    CLLocationManagerDelegate* m_Delegate = nullptr;
    bool m_UpdatingLocation = false;
    bool m_UpdatingHeading = false;
    bool m_HasLocation = false;
    CLLocation m_Location;
};

// The simulated hardware's events, handed in on the main thread.
class SimulatedLocationHardware
{
public:
    // To the delegate of every manager updating its location, when the user
    // allows location services.
    static void Locate(const CLLocation& location);
    // To the delegate of every manager updating its heading, when the
    // hardware reports headings.
    static void Head(const CLHeading& heading);
    // To the delegate of every manager updating its location or heading.
    static void Fail(CLError error);
};
