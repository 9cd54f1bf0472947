#pragma once
// The trees of one terrain: the prototypes (prefabs) and the instances placed
// on it. Both lists are stored inside the detail database's record. Instance
// positions are normalised: x and z over the terrain size, y over its height.
// Main thread.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

#include <vector>

class TerrainData;

struct TreeInstance
{
    Vector3f position;
    float widthScale = 1.0f;
    float heightScale = 1.0f;
    ColorRGBA32 color;
    ColorRGBA32 lightmapColor;
    int index = 0;
    // Not stored: the squared horizontal distance to the camera, for the renderer.
    float temporaryDistance = 0.0f;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(position, "position");
        transfer.Transfer(widthScale, "widthScale");
        transfer.Transfer(heightScale, "heightScale");
        transfer.Transfer(color, "color");
        transfer.Transfer(lightmapColor, "lightmapColor");
        transfer.Transfer(index, "index");
    }
    static const char* GetTypeString() { return "TreeInstance"; }
};

struct TreePrototype
{
    PPtr<Orrex::GameObject> prefab;
    float bendFactor = 1.0f;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(prefab, "prefab");
        transfer.Transfer(bendFactor, "bendFactor");
    }
    static const char* GetTypeString() { return "TreePrototype"; }
};

class TreeDatabase
{
public:
    explicit TreeDatabase(TerrainData& owner) : m_Owner(owner) {}
    TreeDatabase(const TreeDatabase&) = delete;
    TreeDatabase& operator=(const TreeDatabase&) = delete;

    std::vector<TreePrototype>& GetTreePrototypes() { return m_TreePrototypes; }
    const std::vector<TreePrototype>& GetTreePrototypes() const { return m_TreePrototypes; }
    std::vector<TreeInstance>& GetInstances() { return m_TreeInstances; }
    const std::vector<TreeInstance>& GetInstances() const { return m_TreeInstances; }
    // The prototype of an instance; null for an index < 0 or past the list.
    const TreePrototype* PrototypeOf(const TreeInstance& instance) const;

    TerrainData& GetOwner() const { return m_Owner; }

private:
    TerrainData& m_Owner;
    std::vector<TreePrototype> m_TreePrototypes;
    std::vector<TreeInstance> m_TreeInstances;
};
