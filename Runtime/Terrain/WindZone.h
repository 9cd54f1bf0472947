#pragma once
// WindZone (class 182): wind for trees, along the zone's forward axis
// everywhere (mode 0) or fading out over a radius around it (any other mode).
// A zone is in the WindManager's list exactly while it is active and enabled.
// Main thread only.

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Core/Utilities/LinkedList.h"

class WindZone : public Behaviour
{
public:
    DECLARE_OBJECT_CLASS(WindZone, Behaviour)
    DECLARE_OBJECT_SERIALIZE()

    WindZone(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;

    // (x, y, z wind, w turbulence) at a world box; time in seconds drives the
    // pulse. A spherical zone gives nothing beyond its radius, with radius 0,
    // or when it sits on the point it would blow towards.
    Vector4f ComputeWindForce(const AABB& bounds, float time) const;

    int GetMode() const { return m_Mode; }
    void SetMode(int mode) { m_Mode = mode; }
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius) { m_Radius = radius; }
    float GetWindMain() const { return m_WindMain; }
    void SetWindMain(float value) { m_WindMain = value; }
    float GetWindTurbulence() const { return m_WindTurbulence; }
    void SetWindTurbulence(float value) { m_WindTurbulence = value; }
    float GetWindPulseMagnitude() const { return m_WindPulseMagnitude; }
    void SetWindPulseMagnitude(float value) { m_WindPulseMagnitude = value; }
    float GetWindPulseFrequency() const { return m_WindPulseFrequency; }
    void SetWindPulseFrequency(float value) { m_WindPulseFrequency = value; }

protected:
    ~WindZone() override;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    int m_Mode;
    float m_Radius;
    float m_WindMain;
    float m_WindTurbulence;
    float m_WindPulseMagnitude;
    float m_WindPulseFrequency;
    ListNode<WindZone> m_Node;
};

template<class TransferFunction>
void WindZone::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mode, "m_Mode");
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_WindMain, "m_WindMain");
    transfer.Transfer(m_WindTurbulence, "m_WindTurbulence");
    transfer.Transfer(m_WindPulseMagnitude, "m_WindPulseMagnitude");
    transfer.Transfer(m_WindPulseFrequency, "m_WindPulseFrequency");
}

// The enabled wind zones of the process, in the order they were enabled.
class WindManager
{
public:
    typedef List<WindZone> Zones;

    Zones& GetZones() { return m_Zones; }
    // The sum over all zones at a world box at the time since the level
    // loaded; (0, 0, 0, 0) without zones.
    Vector4f ComputeWindForce(const AABB& bounds);

private:
    Zones m_Zones;
};

// Made on first use, destroyed at exit.
WindManager& GetWindManager();
