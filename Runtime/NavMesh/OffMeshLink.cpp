/*
 * Pushes the state of one baked off-mesh connection into the scene's navigation mesh settings and
 * reads its occupancy back from the crowd's tile set. Loading applies the stored values once, and
 * later setters forward a change and then store it. The connection reference is the key for each
 * of these calls, and the settings or the crowd manager may be absent.
 */
#include "Runtime/NavMesh/OffMeshLink.h"

#include "External/Detour/Include/NavMeshTileSet.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/NavMesh/NavMeshCrowdManager.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"

using Orrex::Component;
IMPLEMENT_CLASS(OffMeshLink)
IMPLEMENT_OBJECT_SERIALIZE(OffMeshLink)

OffMeshLink::OffMeshLink(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode), m_DtPolyRef(kNotBaked), m_CostOverride(-1.0f), m_BiDirectional(true), m_Activated(true)
{
}

OffMeshLink::~OffMeshLink()
{
}

void OffMeshLink::PostLoad(int mode)
{
    Super::PostLoad(mode);
    // A link that no bake has numbered has no connection to configure, so its loaded values stay
    // in the component only.
    if (m_DtPolyRef == kNotBaked)
        return;
    NavMeshSettings* settings = GetNavMeshSettingsPtr();
    if (settings == nullptr)
        return;
    // Puts the instance ID on the connection, the kind of number FindOffMeshLink turns back into a
    // component.
    settings->SetOffMeshConnectionUserID(m_DtPolyRef, GetInstanceID());
    settings->SetOffMeshConnectionOccupied(m_DtPolyRef, false);
    settings->SetOffMeshConnectionActivated(m_DtPolyRef, m_Activated);
    settings->SetOffMeshConnectionCostOverride(m_DtPolyRef, m_CostOverride);
}

void OffMeshLink::SetActivated(bool activated)
{
    if (activated == m_Activated)
        return;
    if (NavMeshSettings* settings = GetNavMeshSettingsPtr())
        settings->SetOffMeshConnectionActivated(m_DtPolyRef, activated);
    m_Activated = activated;
}

void OffMeshLink::SetCostOverride(float cost)
{
    if (cost == m_CostOverride)
        return;
    if (NavMeshSettings* settings = GetNavMeshSettingsPtr())
        settings->SetOffMeshConnectionCostOverride(m_DtPolyRef, cost);
    m_CostOverride = cost;
}

bool OffMeshLink::GetOccupied() const
{
    const NavMeshCrowdManager* manager = GetNavMeshCrowdManagerPtr();
    const NavMeshTileSet* tileSet = manager != nullptr ? manager->GetTileSet() : nullptr;
    uint16_t state = 0;
    // The state is looked at only after a successful lookup. No manager, no tile set and an
    // unknown reference all read as not occupied.
    if (tileSet == nullptr || NavStatusFailed(tileSet->GetOffMeshConnectionState(m_DtPolyRef, &state)))
        return false;
    return (state & kNavOffMeshOccupied) != 0;
}

OffMeshLink* FindOffMeshLink(int instanceID)
{
    Object* object = FindLiveObjectByInstanceID(instanceID);
    // The class ID must match exactly before the cast, because an instance ID can belong to an
    // object of another class.
    return object != nullptr && object->GetClassID() == ClassID::OffMeshLink ? static_cast<OffMeshLink*>(object) : nullptr;
}
