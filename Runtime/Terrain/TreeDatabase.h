#pragma once
// The trees of one terrain: the prototypes (prefabs) and the instances placed
// on it. Both lists are stored inside the detail database's record. Instance
// positions are normalised: x and z over the terrain size, y over its height.
// Main thread.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

#include <vector>

namespace Orrex
{
class Material;
}
using Orrex::Material;
class Mesh;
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
    // What the tree renderer and the imposter need of one prototype, built
    // from its prefab by RefreshPrototypes. The material copies are owned.
    struct Prototype
    {
        Prototype() = default;
        ~Prototype();
        Prototype(const Prototype&) = delete;
        Prototype& operator=(const Prototype&) = delete;

        // Logs (log type Log) and stops at the first thing the prefab lacks.
        void Set(const TreePrototype& source);
        // False when the material names no "BillboardShader".
        bool SetMaterial(int index, Material& material);

        PPtr<Orrex::GameObject> prefab;
        PPtr<Mesh> mesh;
        std::vector<float> inverseAlphaCutoff; // 0.5 / "_Cutoff", else 1
        std::vector<Material*> materials;
        std::vector<ColorRGBAf> originalMaterialColors;
        std::vector<Material*> imposterMaterials;
        float treeHeight = 0.0f;
        float treeVisibleHeight = 0.0f;
        float treeWidth = 0.0f;
        float treeAspectRatio = 0.0f;
        AABB bounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        float bendFactor = 0.0f;
    };

    explicit TreeDatabase(TerrainData& owner) : m_Owner(owner) {}
    ~TreeDatabase();
    TreeDatabase(const TreeDatabase&) = delete;
    TreeDatabase& operator=(const TreeDatabase&) = delete;

    std::vector<TreePrototype>& GetTreePrototypes() { return m_TreePrototypes; }
    const std::vector<TreePrototype>& GetTreePrototypes() const { return m_TreePrototypes; }
    std::vector<TreeInstance>& GetInstances() { return m_TreeInstances; }
    const std::vector<TreeInstance>& GetInstances() const { return m_TreeInstances; }
    bool HasTreeInstances() const { return !m_TreeInstances.empty(); }
    // Built by RefreshPrototypes, one per tree prototype.
    const std::vector<Prototype*>& GetPrototypes() const { return m_Prototypes; }
    // The prototype of an instance; null for an index < 0 or past the list.
    const TreePrototype* PrototypeOf(const TreeInstance& instance) const;

    // Positions clamped to [0, 1], indices to the list (-1 with no
    // prototypes); returns the prototype count.
    int ValidateTrees();
    // A script's list replacing the instances, then UpdateTreeInstances.
    void SetTreeInstances(const std::vector<TreeInstance>& instances)
    {
        m_TreeInstances = instances;
        UpdateTreeInstances();
    }
    // ValidateTrees, then the users hear flag 2.
    void UpdateTreeInstances();
    // Every instance's y from the heights under it, then UpdateTreeInstances.
    void RecalculateTreePositions();
    void AddTree(const TreeInstance& instance);
    // Removes the instances within radius of (position.x, position.y) in
    // normalised x and z, only of that prototype unless it is -1; returns
    // how many went (no notice for none).
    int RemoveTrees(const Vector2f& position, float radius, int prototype);
    void SetTreePrototypes(const std::vector<TreePrototype>& prototypes);
    // Rebuilds every Prototype, then the users hear flag 8.
    void RefreshPrototypes();
    void RemoveTreePrototype(int index);

    TerrainData& GetOwner() const { return m_Owner; }

private:
    void ClearPrototypes();
    float NormalisedHeightAt(float x, float z) const;

    TerrainData& m_Owner;
    std::vector<TreePrototype> m_TreePrototypes;
    std::vector<TreeInstance> m_TreeInstances;
    std::vector<Prototype*> m_Prototypes;
};
