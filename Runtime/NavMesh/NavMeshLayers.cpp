/*
 * Keeps the layer table and passes cost changes on to the running crowd. SetLayerCost writes the
 * table first and then tells the crowd manager, if there is one, so agents that join later and
 * agents already moving work with the same cost.
 */
#include "Runtime/NavMesh/NavMeshLayers.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/NavMesh/NavMeshCrowdManager.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/Core/Utilities/LogAssert.h"

IMPLEMENT_CLASS(NavMeshLayers)
IMPLEMENT_OBJECT_SERIALIZE(NavMeshLayers)

NavMeshLayers::NavMeshLayers(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
}

NavMeshLayers::~NavMeshLayers()
{
}

void NavMeshLayers::Reset()
{
    Super::Reset();
    m_Layers[0].name = "Default";
    m_Layers[0].cost = 1.0f;
    m_Layers[0].editType = NavMeshLayerData::kEditCost;
    m_Layers[1].name = "Not Walkable";
    m_Layers[1].cost = 1.0f;
    // With neither edit bit set, both name and cost are transferred with flag 16.
    m_Layers[1].editType = 0;
    m_Layers[2].name = "Jump";
    m_Layers[2].cost = 2.0f;
    m_Layers[2].editType = NavMeshLayerData::kEditCost;
    // User layers keep their names.
    for (int i = kBuiltinLayerCount; i < kLayerCount; ++i)
    {
        m_Layers[i].cost = 1.0f;
        m_Layers[i].editType = NavMeshLayerData::kEditName | NavMeshLayerData::kEditCost;
    }
}

int NavMeshLayers::GetLayerFromName(const std::string& name) const
{
    for (int i = 0; i < kLayerCount; ++i)
    {
        // The stored names use a different allocator from std::string, so the comparison goes
        // through a C string. With duplicate names the lowest index wins.
        if (name == m_Layers[i].name.c_str())
            return i;
    }
    return -1;
}

float NavMeshLayers::GetLayerCost(unsigned index) const
{
    // The index is unsigned, so a negative value from a caller fails here as well: -1 arrives as
    // 4294967295.
    if (index >= unsigned(kLayerCount))
    {
        ErrorString("Index out of bounds");
        return 0.0f;
    }
    return m_Layers[index].cost;
}

void NavMeshLayers::SetLayerCost(unsigned index, float cost)
{
    if (index >= unsigned(kLayerCount))
    {
        ErrorString("Index out of bounds");
        return;
    }
    m_Layers[index].cost = cost;
    if (NavMeshCrowdManager* manager = GetNavMeshCrowdManagerPtr())
        manager->UpdateLayerCost(index, cost);
}

NavMeshLayers* GetNavMeshLayersPtr()
{
    Object* manager = GetManagerPtrFromTable(kNavMeshLayersIndex);
    // The table hands out plain Object pointers, so the class is checked before the cast.
    return manager != nullptr && manager->GetClassID() == ClassID::NavMeshLayers ? static_cast<NavMeshLayers*>(manager)
                                                                                  : nullptr;
}

NavMeshLayers& GetNavMeshLayers()
{
    // Needs the manager to be loaded; callers that may run earlier use GetNavMeshLayersPtr and
    // test for null.
    return *GetNavMeshLayersPtr();
}
