/*
 * Connects the scene's mesh to the crowd. Class initialisation creates the crowd manager and
 * installs the frame step, PostLoad hands over the mesh once the settings are loaded, and the
 * off-mesh setters go straight to that mesh's tile set.
 */
#include "Runtime/NavMesh/NavMeshSettings.h"

#include "External/Detour/Include/NavMeshTileSet.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/EngineHooks/FrameSubsystems.h"
#include "Runtime/NavMesh/NavMeshCrowdManager.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"

IMPLEMENT_CLASS_WITH_CALLBACKS(NavMeshSettings, &NavMeshSettings::InitializeClass, &NavMeshSettings::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(NavMeshSettings)

NavMeshSettings::NavMeshSettings(MemLabelId label, ObjectCreationMode mode) : LevelGameManager(label, mode)
{
}

NavMeshSettings::~NavMeshSettings()
{
}

void NavMeshSettings::InitializeClass()
{
    CreateNavMeshCrowdManager();
    GetFrameSubsystems().updateNavMeshAgents = &UpdateNavMeshAgents;
}

void NavMeshSettings::CleanupClass()
{
    // Undoes InitializeClass in reverse: the frame hook goes before the manager it works on.
    GetFrameSubsystems().updateNavMeshAgents = nullptr;
    DestroyNavMeshCrowdManager();
}

void NavMeshSettings::PostLoad(int mode)
{
    Super::PostLoad(mode);
    // Both conditions are needed to skip the handover. Mode 0 outside play, or another mode during
    // play, still rebuilds the crowd.
    if (mode == 0 && IsPlaying())
        return;
    NavMeshCrowdManager* manager = GetNavMeshCrowdManagerPtr();
    if (manager == nullptr)
        return;
    // A mesh whose tile set is null empties the crowd just as a missing mesh does. The height maps
    // are passed as a pointer to the asset's own vector, not as a copy made here.
    if (NavMesh* navMesh = GetNavMesh())
        manager->SetNavMesh(navMesh->GetNavMeshTileSet(), &navMesh->GetHeightmaps());
    else
        manager->SetNavMesh(nullptr, nullptr);
}

NavMesh* NavMeshSettings::GetNavMesh() const
{
    return m_NavMesh.Dereference();
}

// Shared by the four setters below, so a missing asset and a missing tile set both reach them as
// one null.
NavMeshTileSet* NavMeshSettings::BuiltTileSet() const
{
    const NavMesh* navMesh = GetNavMesh();
    return navMesh != nullptr ? navMesh->GetNavMeshTileSet() : nullptr;
}

NavMeshStatus NavMeshSettings::SetOffMeshConnectionUserID(uint32_t ref, int32_t instanceID)
{
    NavMeshTileSet* tileSet = BuiltTileSet();
    // The cast keeps the bit pattern of a negative instance ID: -2 is stored as 4294967294 and
    // converts back to -2.
    return tileSet != nullptr ? tileSet->SetOffMeshConnectionUserID(ref, uint32_t(instanceID)) : 0;
}

NavMeshStatus NavMeshSettings::SetOffMeshConnectionActivated(uint32_t ref, bool activated)
{
    NavMeshTileSet* tileSet = BuiltTileSet();
    return tileSet != nullptr ? tileSet->SetOffMeshConnectionActivated(ref, activated) : 0;
}

NavMeshStatus NavMeshSettings::SetOffMeshConnectionOccupied(uint32_t ref, bool occupied)
{
    NavMeshTileSet* tileSet = BuiltTileSet();
    return tileSet != nullptr ? tileSet->SetOffMeshConnectionOccupied(ref, occupied) : 0;
}

NavMeshStatus NavMeshSettings::SetOffMeshConnectionCostOverride(uint32_t ref, float cost)
{
    NavMeshTileSet* tileSet = BuiltTileSet();
    return tileSet != nullptr ? tileSet->SetOffMeshConnectionCostOverride(ref, cost) : 0;
}

NavMeshSettings* GetNavMeshSettingsPtr()
{
    Object* manager = GetManagerPtrFromTable(kNavMeshSettingsIndex);
    // The table slot is typed as a plain Object, so the static_cast is valid only after the class
    // has been compared.
    return manager != nullptr && manager->GetClassID() == ClassID::NavMeshSettings ? static_cast<NavMeshSettings*>(manager)
                                                                                    : nullptr;
}
