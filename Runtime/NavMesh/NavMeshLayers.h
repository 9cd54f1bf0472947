#pragma once
// NavMeshLayers (class 126, global manager slot 17): the names and default
// traversal costs of the 32 navigation layers. Agents copy the costs into
// their filters when they join the crowd; a changed cost reaches the agents
// already in it through the crowd manager.

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameManager.h"

#include <cstdint>
#include <cstdio>
#include <string>

struct NavMeshLayerData
{
    enum
    {
        kEditName = 1,
        kEditCost = 2,
    };

    string_labeled<kMemSTL> name;
    float cost = 1.0f;
    int32_t editType = kEditName | kEditCost;

    // Fields that may not be edited carry meta flag 16.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name", (editType & kEditName) != 0 ? 0 : 16);
        transfer.Transfer(cost, "cost", (editType & kEditCost) != 0 ? 0 : 16);
        transfer.Transfer(editType, "editType", 17);
    }
    static const char* GetTypeString() { return "NavMeshLayerData"; }
};

class NavMeshLayers : public GlobalGameManager
{
public:
    DECLARE_OBJECT_CLASS(NavMeshLayers, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()

    static const int kLayerCount = 32;
    static const int kBuiltinLayerCount = 3;

    NavMeshLayers(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;

    // The first layer named exactly so, or -1.
    int GetLayerFromName(const std::string& name) const;
    // "Index out of bounds" and 0 past the last layer.
    float GetLayerCost(unsigned index) const;
    // "Index out of bounds" past the last layer; otherwise the crowd's agents
    // get the new cost too.
    void SetLayerCost(unsigned index, float cost);

    const NavMeshLayerData& GetLayer(int index) const { return m_Layers[index]; }

protected:
    ~NavMeshLayers() override;

private:
    NavMeshLayerData m_Layers[kLayerCount];
};

NavMeshLayers& GetNavMeshLayers();
// Null before the global managers are loaded.
NavMeshLayers* GetNavMeshLayersPtr();

template<class TransferFunction>
void NavMeshLayers::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    char name[32];
    for (int i = 0; i < kLayerCount; ++i)
    {
        if (i < kBuiltinLayerCount)
            std::snprintf(name, sizeof(name), "Built-in Layer %d", i);
        else
            std::snprintf(name, sizeof(name), "User Layer %d", i - kBuiltinLayerCount);
        transfer.Transfer(m_Layers[i], name);
    }
}
