#pragma once
// Our location services in place of CoreLocation: the location manager, its
// delegate, and the positions and headings it delivers. The positioning and
// the magnetometer are simulated: a manager receives only what
// SimulatedLocationHardware hands in, and only while its updates run.
// Whether the user allows location services and whether the hardware
// reports headings come from the simulated device profile. A manager's
// distance filter holds back fixes until the device has moved that far from
// the last fix delivered; its desired accuracy is a hint to the positioning,
// which here has nothing to tune, so each fix keeps the accuracy it came
// with. Headings are the system's: computed from the magnetometer's field,
// tilted by the accelerometer's current sample. Main thread only.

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

    // [Units: metres] Along the ground, over a sphere of the Earth's mean
    // radius; altitudes do not count.
    double DistanceFromLocation(const CLLocation& other) const;
};

struct CLHeading
{
    // [Units: degrees] from the device's top, 0 to below 360. The true
    // heading is the magnetic one turned by the declination where the
    // hardware knows it, else the magnetic one.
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
// Every fix is delivered, however little the device moved (any filter of 0
// or less does the same).
extern const double kCLDistanceFilterNone;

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

    // [Units: metres] A change applies from the next fix.
    double desiredAccuracy = kCLLocationAccuracyKilometer;
    double distanceFilter = kCLDistanceFilterNone;

    // The first fix after a start is delivered wherever it is.
    void StartUpdatingLocation();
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
    // The last fix delivered, which the filter measures from.
    bool m_HasLocation = false;
    CLLocation m_Location;
    bool m_FilterFromLocation = false;
};

// One magnetometer reading.
struct SimulatedMagnetometerSample
{
    // The raw field in the device's frame (CoreMotion's axes).
    double x = 0.0, y = 0.0, z = 0.0;
    // [Units: degrees] Magnetic north's angle east of true north, known
    // where the position is.
    bool hasDeclination = false;
    double declination = 0.0;
    // [Units: seconds since 1970-01-01]
    double timestamp = 0.0;
};

// The simulated hardware's events, handed in on the main thread.
class SimulatedLocationHardware
{
public:
    // To the delegate of every manager updating its location, when the user
    // allows location services and its distance filter lets the fix pass.
    static void Locate(const CLLocation& location);
    // The heading the sample gives under the accelerometer's current sample
    // (SimulatedMotionHardware), to the delegate of every manager updating
    // its heading, when the hardware reports headings. False, delivering
    // nothing, when the samples give no heading (MagneticHeadingFromField).
    static bool Head(const SimulatedMagnetometerSample& sample);
    // To the delegate of every manager updating its location or heading.
    static void Fail(CLError error);
};
