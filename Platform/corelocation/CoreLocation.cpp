/*
 * Hands simulated fixes, headings and failures to the delegates of the live location managers.
 * Managers enter a shared list when constructed and leave it when destroyed, and each event walks
 * that list. A fix also passes the manager's distance filter and becomes the point the next one is
 * measured from, while a heading is worked out once from the field and the current tilt and then
 * shared. Nothing here is locked, so events and managers belong on one thread.
 */
#include "Platform/corelocation/CoreLocation.h"

#include "Platform/corelocation/MagneticHeading.h"
#include "Platform/coremotion/CoreMotion.h"
#include "Platform/uikit/SimulatedDevice.h"

#include <algorithm>
#include <cmath>
#include <vector>

const double kCLLocationAccuracyKilometer = 1000.0;
const double kCLDistanceFilterNone = -1.0;

namespace
{
std::vector<CLLocationManager*>& Managers()
{
    // Never destroyed: a CLLocationManager held by another static leaves it at exit.
    static std::vector<CLLocationManager*>* managers = new std::vector<CLLocationManager*>();
    return *managers;
}

// [Units: metres] The mean radius of the Earth's ellipsoid.
const double kEarthRadius = 6371008.8;
const double kDegreesToRadians = 3.14159265358979323846 / 180.0;
// A move of the filter's length written in degrees comes back a hair short
// or long; a millimetre is far below any fix's accuracy.
const double kFilterSlack = 0.001;

// [Units: metres] A NaN filter compares false and lets every fix through,
// as none would.
bool MovedFarEnough(double filter, const CLLocation& last, const CLLocation& location)
{
    // With a filter of 10, a move of 9.9995 m passes and one of 9.99 m is held back. A filter of
    // -1 is below any distance, so it holds nothing back.
    return !(location.DistanceFromLocation(last) + kFilterSlack < filter);
}

// A delegate may stop or destroy managers while it is called.
template<class Deliver>
void ForEachManager(Deliver deliver)
{
    // Walks a copy, since a delegate that creates or destroys managers changes the list itself. A
    // manager created during the walk waits for the next event.
    const std::vector<CLLocationManager*> managers = Managers();
    for (CLLocationManager* manager : managers)
    {
        const std::vector<CLLocationManager*>& live = Managers();
        // An earlier delegate may have destroyed this manager, so its pointer is looked up in the
        // live list before it is used.
        if (std::find(live.begin(), live.end(), manager) != live.end())
            deliver(*manager);
    }
}
} // namespace

double CLLocation::DistanceFromLocation(const CLLocation& other) const
{
    // Haversine: stays exact for the short moves a filter measures.
    const double lat1 = coordinate.latitude * kDegreesToRadians;
    const double lat2 = other.coordinate.latitude * kDegreesToRadians;
    const double sinLat = std::sin((lat2 - lat1) * 0.5);
    const double sinLon = std::sin((other.coordinate.longitude - coordinate.longitude) * kDegreesToRadians * 0.5);
    const double h = sinLat * sinLat + std::cos(lat1) * std::cos(lat2) * sinLon * sinLon;
    // Rounding can lift h just above 1 for opposite points, where asin would give NaN. One degree
    // of latitude comes to about 111195 m.
    return 2.0 * kEarthRadius * std::asin(std::sqrt(std::min(1.0, h)));
}

bool CLLocationManager::LocationServicesEnabled()
{
    return GetSimulatedDevice().locationServices;
}

bool CLLocationManager::HeadingAvailable()
{
    return GetSimulatedDevice().compass;
}

CLLocationManager::CLLocationManager()
{
    Managers().push_back(this);
}

void CLLocationManager::StartUpdatingLocation()
{
    m_UpdatingLocation = true;
    // Only the filter starts afresh: m_HasLocation and m_Location stay, so the first fix after a
    // restart still brings the delegate the old one.
    m_FilterFromLocation = false;
}

CLLocationManager::~CLLocationManager()
{
    std::vector<CLLocationManager*>& managers = Managers();
    managers.erase(std::remove(managers.begin(), managers.end(), this), managers.end());
}

void SimulatedLocationHardware::Locate(const CLLocation& location)
{
    if (!CLLocationManager::LocationServicesEnabled())
        return;
    ForEachManager([&location](CLLocationManager& manager) {
        if (!manager.m_UpdatingLocation)
            return;
        // A fix held back leaves m_Location alone, so small moves add up: with a filter of 10 and
        // steps of 4 m in a straight line, the third step, 12 m away, gets through.
        if (manager.m_FilterFromLocation && !MovedFarEnough(manager.distanceFilter, manager.m_Location, location))
            return;
        const bool hadLocation = manager.m_HasLocation;
        // Copied because m_Location is overwritten before the delegate is called. The manager is
        // not touched after that call, so the delegate may destroy it.
        const CLLocation old = manager.m_Location;
        manager.m_HasLocation = true;
        manager.m_FilterFromLocation = true;
        manager.m_Location = location;
        if (manager.m_Delegate != nullptr)
            manager.m_Delegate->DidUpdateToLocation(manager, location, hadLocation ? &old : nullptr);
    });
}

bool SimulatedLocationHardware::Head(const SimulatedMagnetometerSample& sample)
{
    // Without a compass the sample is dropped but not reported as a failure; false is kept for
    // samples that give no heading.
    if (!CLLocationManager::HeadingAvailable())
        return true;
    const UIAcceleration tilt = SimulatedMotionHardware::CurrentAcceleration();
    const double field[3] = {sample.x, sample.y, sample.z};
    const double gravity[3] = {tilt.x, tilt.y, tilt.z};
    CLHeading heading;
    if (!MagneticHeadingFromField(field, gravity, &heading.magneticHeading))
        return false;
    // The sum is wrapped into one turn: 350 degrees with a declination of 20 gives 10.
    heading.trueHeading =
        sample.hasDeclination ? WrapHeading(heading.magneticHeading, sample.declination) : heading.magneticHeading;
    heading.x = sample.x;
    heading.y = sample.y;
    heading.z = sample.z;
    heading.timestamp = sample.timestamp;
    ForEachManager([&heading](CLLocationManager& manager) {
        if (manager.m_UpdatingHeading && manager.m_Delegate != nullptr)
            manager.m_Delegate->DidUpdateHeading(manager, heading);
    });
    return true;
}

void SimulatedLocationHardware::Fail(CLError error)
{
    ForEachManager([error](CLLocationManager& manager) {
        // A manager updating both its location and its heading still gets a single call.
        if ((manager.m_UpdatingLocation || manager.m_UpdatingHeading) && manager.m_Delegate != nullptr)
            manager.m_Delegate->DidFailWithError(manager, error);
    });
}
