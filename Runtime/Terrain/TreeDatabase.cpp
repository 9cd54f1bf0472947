/*
 * Keeps a terrain's trees and the prototypes they refer to by index. Each source prototype is
 * turned into a runtime one with its mesh, measurements and own material copies, in a second list
 * of the same order. Edits to the instances end in a validation that clamps them, followed by a
 * notice to the terrain data's users. Replacing the prototypes validates the trees first, then
 * rebuilds the runtime list and sends a different notice.
 */
#include "Runtime/Terrain/TreeDatabase.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshFilter.h"
#include "Runtime/TextAssets/ScriptMapper.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

namespace
{
// Engine clean-up deletes every live object in no set order: a material
// that is no longer live was deleted already and is only forgotten.
void DestroyMaterials(std::vector<Material*>& materials)
{
    // Spares the search through all live objects when there is nothing to destroy; an empty list
    // counts as all null.
    if (std::all_of(materials.begin(), materials.end(), [](Material* m) { return m == nullptr; }))
        return;
    vector_labeled<Object*> live;
    Object::FindAllDerivedObjectPointers(ClassID::Material, &live, false);
    for (Material*& material : materials)
    {
        if (material != nullptr && std::find(live.begin(), live.end(), material) != live.end())
            Object::Destroy(material);
        material = nullptr;
    }
}
} // namespace

// Both lists hold copies made by SetMaterial, which belong to the prototype. The prefab's own
// materials are not touched.
TreeDatabase::Prototype::~Prototype()
{
    DestroyMaterials(materials);
    DestroyMaterials(imposterMaterials);
}

// Reads mesh, materials and sizes from the prefab. On a missing part it logs and returns early,
// leaving the remaining fields as they were.
void TreeDatabase::Prototype::Set(const TreePrototype& source)
{
    prefab = source.prefab;
    Orrex::GameObject* gameObject = prefab.Dereference();
    if (gameObject == nullptr)
    {
        LogString("A tree couldn't be loaded because the prefab is missing");
        return;
    }
    const std::string name = gameObject->GetName();
    const MeshFilter* filter = static_cast<const MeshFilter*>(gameObject->QueryComponent(ClassID::MeshFilter));
    const Renderer* renderer = static_cast<const Renderer*>(gameObject->QueryComponent(ClassID::Renderer));
    Mesh* treeMesh = filter != nullptr ? filter->GetSharedMesh().Dereference() : nullptr;
    if (treeMesh == nullptr || renderer == nullptr)
    {
        LogString("The tree " + name + " couldn't be instanced because the prefab contains no valid mesh renderer");
        return;
    }
    mesh = PPtr<Mesh>(treeMesh);
    const int count = renderer->GetMaterialCount();
    // All materials are checked before the old copies are destroyed, so a missing one leaves the
    // material lists unchanged.
    for (int j = 0; j < count; ++j)
    {
        if (renderer->GetMaterial(j).Dereference() == nullptr)
        {
            LogString("The tree " + name + " couldn't be instanced because one of the materials is missing");
            return;
        }
    }
    DestroyMaterials(materials);
    DestroyMaterials(imposterMaterials);
    // The four lists run parallel, one entry per renderer material, and must have their size
    // before SetMaterial, which ignores an index beyond it.
    materials.assign(count, nullptr);
    imposterMaterials.assign(count, nullptr);
    originalMaterialColors.assign(count, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f));
    inverseAlphaCutoff.assign(count, 0.0f);
    for (int j = 0; j < count; ++j)
    {
        // A false result only logs the message; the tree keeps its copies and stays in use.
        if (!SetMaterial(j, *renderer->GetMaterial(j).Dereference()))
            LogString("The tree " + name +
                      " must use the Nature/Soft Occlusion shader. Otherwise billboarding/lighting will not work "
                      "correctly.");
    }
    bounds = treeMesh->GetBounds();
    const Vector3f min = bounds.GetMin(), max = bounds.GetMax();
    treeHeight = 2.0f * bounds.m_Extent.y;
    // The top of the mesh above its origin, which differs from the height when the mesh reaches
    // below it: y from -1 to 9 gives height 10 and visible height 9.
    treeVisibleHeight = max.y;
    // Taken from the farthest side as seen from the origin, so an off-centre mesh still fits when
    // turned. With x from -2 to 3 and z from -1 to 1 the width is 1.9 * 3 = 5.7.
    treeWidth = 1.9f * std::max(std::max(std::fabs(min.x), std::fabs(max.x)), std::max(std::fabs(min.z), std::fabs(max.z)));
    treeAspectRatio = treeWidth / treeHeight;
    bendFactor = source.bendFactor;
}

// Replaces both copies at the index. False means only that the material has no "BillboardShader"
// tag; an index out of range changes nothing and returns true.
bool TreeDatabase::Prototype::SetMaterial(int index, Material& material)
{
    if (index < 0 || index >= (int)materials.size())
        return true;
    const FastPropertyName color("_Color"), cutoff("_Cutoff");
    originalMaterialColors[index] = material.HasProperty(color) ? material.GetColor(color) : ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    inverseAlphaCutoff[index] = 1.0f;
    // A cutoff of 0.25 gives 2, and 0.5 gives 1, the same as a material without the property.
    if (material.HasProperty(cutoff))
        inverseAlphaCutoff[index] = 0.5f / material.GetFloat(cutoff);
    Object::Destroy(materials[index]);
    materials[index] = Material::CreateMaterialCopy(material, 13);
    Object::Destroy(imposterMaterials[index]);
    imposterMaterials[index] = Material::CreateMaterialCopy(material, 13);

    const std::string billboardShader = material.GetTag("BillboardShader", false, std::string());
    if (billboardShader.empty())
        return false;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Object* shader = mapper != nullptr ? mapper->FindShader(billboardShader) : nullptr;
    // When the named shader is not found, the imposter copy keeps the source material's shader and
    // the result is still true.
    if (shader != nullptr && imposterMaterials[index] != nullptr)
        imposterMaterials[index]->SetShader(static_cast<Shader*>(shader));
    return true;
}

TreeDatabase::~TreeDatabase()
{
    ClearPrototypes();
}

// The pointer is into the prototype list and holds only until SetTreePrototypes replaces that
// list.
const TreePrototype* TreeDatabase::PrototypeOf(const TreeInstance& instance) const
{
    // An index of -1 must not reach prototype -1.
    if (instance.index < 0 || instance.index >= (int)m_TreePrototypes.size())
        return nullptr;
    return &m_TreePrototypes[instance.index];
}

// Clamps positions to 0..1 and indices to the list. With three prototypes, 7 becomes 2 and -5
// becomes 0; with none, 7 becomes -1, which PrototypeOf answers with null. Sends no notice itself.
int TreeDatabase::ValidateTrees()
{
    const int count = (int)m_TreePrototypes.size();
    for (TreeInstance& instance : m_TreeInstances)
    {
        instance.position.x = std::min(std::max(instance.position.x, 0.0f), 1.0f);
        instance.position.y = std::min(std::max(instance.position.y, 0.0f), 1.0f);
        instance.position.z = std::min(std::max(instance.position.z, 0.0f), 1.0f);
        instance.index = instance.index < 0 ? 0 : std::min(instance.index, count - 1);
    }
    return count;
}

void TreeDatabase::UpdateTreeInstances()
{
    ValidateTrees();
    m_Owner.NotifyUsers(kTerrainTreeInstances);
}

// Height as a fraction of the terrain's full height, the unit of a tree's y: 150 of 600 gives
// 0.25. A terrain of zero height gives 0 instead of dividing by it.
float TreeDatabase::NormalisedHeightAt(float x, float z) const
{
    const Heightmap& heightmap = m_Owner.GetHeightmap();
    const float height = heightmap.GetSize().y;
    return height != 0.0f ? heightmap.GetInterpolatedHeight(x, z) / height : 0.0f;
}

void TreeDatabase::RecalculateTreePositions()
{
    for (TreeInstance& instance : m_TreeInstances)
        instance.position.y = NormalisedHeightAt(instance.position.x, instance.position.z);
    UpdateTreeInstances();
}

void TreeDatabase::AddTree(const TreeInstance& instance)
{
    m_TreeInstances.push_back(instance);
    TreeInstance& added = m_TreeInstances.back();
    // The y passed in is overwritten: a new tree always stands on the ground.
    added.position.y = NormalisedHeightAt(added.position.x, added.position.z);
    UpdateTreeInstances();
}

// Position and radius are in the trees' 0..1 units, with position.y compared to z; height is
// ignored. Prototype -1 matches every tree. With radius 0.1, a tree 0.03 and 0.04 away is removed,
// as 0.0025 is not above 0.01. The others keep their order.
int TreeDatabase::RemoveTrees(const Vector2f& position, float radius, int prototype)
{
    std::vector<TreeInstance> kept;
    kept.reserve(m_TreeInstances.size());
    for (const TreeInstance& instance : m_TreeInstances)
    {
        const float dx = instance.position.x - position.x, dz = instance.position.z - position.y;
        if ((prototype != -1 && instance.index != prototype) || radius * radius < dx * dx + dz * dz)
            kept.push_back(instance);
    }
    const int removed = (int)(m_TreeInstances.size() - kept.size());
    // Nothing changed, so users get no notice.
    if (removed == 0)
        return 0;
    m_TreeInstances.swap(kept);
    UpdateTreeInstances();
    return removed;
}

void TreeDatabase::SetTreePrototypes(const std::vector<TreePrototype>& prototypes)
{
    m_TreePrototypes = prototypes;
    // Must come before RefreshPrototypes, whose notice lets users read the trees: by then their
    // indices have to fit the new list.
    ValidateTrees();
    RefreshPrototypes();
}

void TreeDatabase::ClearPrototypes()
{
    for (Prototype* prototype : m_Prototypes)
        ORREX_DELETE(prototype, kMemTerrain);
    m_Prototypes.clear();
}

// Deletes the old runtime prototypes, so pointers to them end here. An entry is added even when
// Set fails, which keeps both lists matched by index.
void TreeDatabase::RefreshPrototypes()
{
    ClearPrototypes();
    m_Prototypes.reserve(m_TreePrototypes.size());
    for (const TreePrototype& source : m_TreePrototypes)
    {
        m_Prototypes.push_back(ORREX_NEW(Prototype, kMemTerrain)());
        m_Prototypes.back()->Set(source);
    }
    m_Owner.NotifyUsers(kTerrainPrototypesOrLoad);
}

void TreeDatabase::RemoveTreePrototype(int)
{
    ErrorString("only implemented in editor");
}
