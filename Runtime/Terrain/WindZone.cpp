/*
 * Turns each wind zone into a force on a box and adds the forces up. AddToManager and
 * RemoveFromManager link and unlink the node embedded in the zone, so the shared list from
 * GetWindManager holds no copies. WindManager::ComputeWindForce reads the time once and passes it
 * to each listed zone, whose pulse, falloff and direction form one vector.
 */
#include "Runtime/Terrain/WindZone.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"

#include <cmath>

IMPLEMENT_CLASS(WindZone)
IMPLEMENT_OBJECT_SERIALIZE(WindZone)

WindZone::WindZone(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Mode(0), m_Radius(20.0f), m_WindMain(1.0f), m_WindTurbulence(1.0f),
      m_WindPulseMagnitude(0.5f), m_WindPulseFrequency(0.01f), m_Node(this)
{
}

WindZone::~WindZone()
{
    // The list links through this member, so it must be unlinked before the zone's memory goes.
    m_Node.RemoveFromList();
}

void WindZone::Reset()
{
    Super::Reset();
    // The same defaults stand in the constructor's initialiser list; change both together.
    m_Mode = 0;
    m_Radius = 20.0f;
    m_WindMain = 1.0f;
    m_WindTurbulence = 1.0f;
    m_WindPulseMagnitude = 0.5f;
    m_WindPulseFrequency = 0.01f;
}

void WindZone::AddToManager()
{
    GetWindManager().GetZones().push_back(m_Node);
}

void WindZone::RemoveFromManager()
{
    m_Node.RemoveFromList();
}

Vector4f WindZone::ComputeWindForce(const AABB& bounds, float time) const
{
    const Vector3f& c = bounds.m_Center;
    const float angle = c.x * 0.1f + time * 3.14159265f * m_WindPulseFrequency + c.z * 0.1f;
    // Three cosines of unrelated speed keep the gusts from looking regular. Their scaled sum stays
    // within about -1 to 1, so magnitude 0.5 gives a pulse of 0.5 to 1.5.
    float pulse = (std::cos(angle) + std::cos(angle * 0.375f) + std::cos(angle * 0.05f)) * 0.333f * m_WindPulseMagnitude + 1.0f;

    const Orrex::GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->GetTransformComponent() : nullptr;
    Vector3f direction(0.0f, 0.0f, 1.0f);
    if (m_Mode == 0)
    {
        if (transform != nullptr)
            direction = transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f));
    }
    else
    {
        const Vector3f zone = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
        // Radius 0 would divide by zero.
        const float radius2 = m_Radius * m_Radius;
        if (!(radius2 > 0.0f))
            return Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        // Linear in squared distance: with radius 20, a box 10 away gives 1 - 100/400 = 0.75. The
        // negated test below also stops a NaN.
        const float attenuation = 1.0f - bounds.SqrDistance(zone) / radius2;
        if (!(attenuation > 0.0f))
            return Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        pulse *= attenuation;
        direction = Vector3f(c.x - zone.x, c.y + 0.5f * bounds.m_Extent.y - zone.y, c.z - zone.z);
    }
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    // A zone on the point it blows towards has no direction.
    if (!(length > 1e-6f))
        return Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    // Dividing by length leaves distance to act through the attenuation alone.
    const float scale = m_WindMain * pulse / length;
    return Vector4f(direction.x * scale, direction.y * scale, direction.z * scale, m_WindTurbulence * pulse);
}

Vector4f WindManager::ComputeWindForce(const AABB& bounds)
{
    const TimeManager* time = GetTimeManagerPtr();
    const float t = time != nullptr ? (float)time->GetTimeSinceLevelLoad() : 0.0f;
    Vector4f sum(0.0f, 0.0f, 0.0f, 0.0f);
    for (ListNode<WindZone>& node : m_Zones)
    {
        const Vector4f force = node.GetData()->ComputeWindForce(bounds, t);
        sum.x += force.x;
        sum.y += force.y;
        sum.z += force.z;
        sum.w += force.w;
    }
    return sum;
}

WindManager& GetWindManager()
{
    static WindManager manager;
    return manager;
}
