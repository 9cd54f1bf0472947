#include "Platform/corelocation/CoreLocation.h"

#include "Platform/uikit/SimulatedDevice.h"

#include <algorithm>
#include <vector>

const double kCLLocationAccuracyKilometer = 1000.0;

namespace
{
std::vector<CLLocationManager*>& Managers()
{
    // Never destroyed: a CLLocationManager held by another static leaves it at exit.
    static std::vector<CLLocationManager*>* managers = new std::vector<CLLocationManager*>();
    return *managers;
}

// A delegate may stop or destroy managers while it is called.
template<class Deliver>
void ForEachManager(Deliver deliver)
{
    const std::vector<CLLocationManager*> managers = Managers();
    for (CLLocationManager* manager : managers)
    {
        const std::vector<CLLocationManager*>& live = Managers();
        if (std::find(live.begin(), live.end(), manager) != live.end())
            deliver(*manager);
    }
}
} // namespace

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
        const bool hadLocation = manager.m_HasLocation;
        const CLLocation old = manager.m_Location;
        manager.m_HasLocation = true;
        manager.m_Location = location;
        if (manager.m_Delegate != nullptr)
            manager.m_Delegate->DidUpdateToLocation(manager, location, hadLocation ? &old : nullptr);
    });
}

void SimulatedLocationHardware::Head(const CLHeading& heading)
{
    if (!CLLocationManager::HeadingAvailable())
        return;
    ForEachManager([&heading](CLLocationManager& manager) {
        if (manager.m_UpdatingHeading && manager.m_Delegate != nullptr)
            manager.m_Delegate->DidUpdateHeading(manager, heading);
    });
}

void SimulatedLocationHardware::Fail(CLError error)
{
    ForEachManager([error](CLLocationManager& manager) {
        if ((manager.m_UpdatingLocation || manager.m_UpdatingHeading) && manager.m_Delegate != nullptr)
            manager.m_Delegate->DidFailWithError(manager, error);
    });
}
