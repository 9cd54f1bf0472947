#pragma once
// NavMeshSettings (class 196, level manager slot 22): the scene's NavMesh.
// Loading it hands the mesh and its height maps to the crowd manager; it is
// where agents, script queries and off-mesh links find the scene's mesh.

#include "External/Detour/Include/NavMeshStatus.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/NavMesh/NavMesh.h"

#include <cstdint>

class NavMeshSettings : public LevelGameManager
{
public:
    DECLARE_OBJECT_CLASS(NavMeshSettings, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE()

    NavMeshSettings(MemLabelId label, ObjectCreationMode mode);

    // The crowd manager lives from here to CleanupClass.
    static void InitializeClass();
    static void CleanupClass();

    void PostLoad(int mode) override;

    // Loads the asset when needed; null for none.
    NavMesh* GetNavMesh() const;
    void SetNavMesh(NavMesh* navMesh) { m_NavMesh = navMesh; }

    // Off-mesh connection edits forwarded to the mesh: 0 without a built
    // mesh, else the tile set's status.
    NavMeshStatus SetOffMeshConnectionUserID(uint32_t ref, int32_t instanceID);
    NavMeshStatus SetOffMeshConnectionActivated(uint32_t ref, bool activated);
    NavMeshStatus SetOffMeshConnectionOccupied(uint32_t ref, bool occupied);
    NavMeshStatus SetOffMeshConnectionCostOverride(uint32_t ref, float cost);

protected:
    ~NavMeshSettings() override;

private:
    NavMeshTileSet* BuiltTileSet() const;

    PPtr<NavMesh> m_NavMesh;
};

// The current scene's settings; null while no level has them.
NavMeshSettings* GetNavMeshSettingsPtr();

template<class TransferFunction>
void NavMeshSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_NavMesh, "m_NavMesh");
}
