/*
 * Draws a terrain as a quadtree of patches whose detail follows the camera. Each frame has three
 * steps: SelectPatches marks patches drawn, split or idle by their screen error,
 * RestrictNeighbours splits coarse patches beside much finer ones, and DrawPatches brings the
 * meshes in line with the marks and queues renderers. Steps 2 and 3 read the modes of linked
 * terrains, and step 2 can change them, so each step should be finished on all linked renderers
 * before the next begins. A patch's mode is this frame's choice, while previousMode records what
 * its mesh was last built for.
 */
#include "Runtime/Terrain/TerrainRenderer.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Runtime/Terrain/TerrainData.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Patch meshes belong to the renderer and are never saved.
const int kPatchMeshHideFlags = 4;
const float kDegreesToRadians = 3.14159265358979f / 180.0f;

// An infinite error marks a patch whose heights are being edited with the delayed form; its
// vertices are rebuilt in each frame it is drawn.
bool IsDelayed(const TerrainPatch& patch)
{
    return patch.error == std::numeric_limits<float>::infinity();
}

// AABB::SqrDistance, inlined into the patch walks, which ask it of every
// patch they visit in every frame.
inline float SqrDistanceToBox(const AABB& box, const Vector3f& point)
{
    // Only the part of the offset outside the box counts on each axis: centre 10, extent 2 and
    // point 15 give 3 * 3 = 9. A point inside the box gives 0.
    float sqrDistance = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        const float d = point[i] - box.m_Center[i];
        const float e = box.m_Extent[i];
        if (d < -e)
            sqrDistance += (d + e) * (d + e);
        else if (d > e)
            sqrDistance += (d - e) * (d - e);
    }
    return sqrDistance;
}
} // namespace

TerrainRenderer::TerrainRenderer(PPtr<TerrainData> terrainData, const Vector3f& position, int lightmapIndex)
    : m_Top(nullptr), m_Right(nullptr), m_Bottom(nullptr), m_Left(nullptr), m_Levels(0), m_SplatMaterials(nullptr),
      m_Position(position), m_CastShadows(false), m_CameraPosition(0, 0, 0), m_MaximumLodLevel(0), m_LodFactor(0),
      m_BaseMapDistanceSqr(0), m_Layer(0), m_Camera(nullptr), m_BaseMapMaterial(nullptr), m_PassCount(0),
      m_PassMaterials(nullptr), m_TerrainData(terrainData), m_LightmapIndex(lightmapIndex), m_BuiltMeshCount(0)
{
    // Scale and level count are copies. MatchesHeightmapLevels later compares the copied count
    // with the heightmap to notice a change of resolution.
    const Heightmap& heightmap = GetHeightmap();
    m_Scale = heightmap.GetScale();
    m_Levels = heightmap.GetLevels();
    m_SplatMaterials = ORREX_NEW(SplatMaterials, kMemTerrain)(m_TerrainData);
    BuildPatches();
}

TerrainRenderer::~TerrainRenderer()
{
    ORREX_DELETE(m_SplatMaterials, kMemTerrain);
    for (TerrainPatch& patch : m_Patches)
        DestroyMesh(patch);
}

void TerrainRenderer::Dispose(TerrainRenderer* renderer)
{
    if (renderer == nullptr)
        return;
    // Meshes and materials go before the object does; the destructor then finds the mesh pointers
    // null and has nothing left to destroy.
    renderer->ReleaseMeshes();
    renderer->m_SplatMaterials->Cleanup();
    delete renderer;
}

Heightmap& TerrainRenderer::GetHeightmap() const
{
    // The terrain data must exist while the renderer is used.
    return m_TerrainData->GetHeightmap();
}

void TerrainRenderer::BuildPatches()
{
    // The patch count has to equal the sum over all levels, or the indices below would run past
    // the end.
    m_Patches.resize((size_t)GetHeightmap().GetPatchCount());
    // Level 0 (finest) first, rows of x within each level.
    m_LevelStart.assign((size_t)m_Levels + 1, 0);
    for (int level = 1; level <= m_Levels; ++level)
    {
        // This is the width of the level below: with m_Levels = 2 the levels hold 16, 4 and 1
        // patches and start at 0, 16 and 20.
        const int n = 1 << (m_Levels - level + 1);
        m_LevelStart[(size_t)level] = m_LevelStart[(size_t)level - 1] + n * n;
    }
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int n = 1 << (m_Levels - level);
        for (int y = 0; y < n; ++y)
        {
            for (int x = 0; x < n; ++x)
            {
                TerrainPatch& patch = m_Patches[(size_t)PatchIndex(x, y, level)];
                patch.x = x;
                patch.y = y;
                patch.level = level;
            }
        }
    }
    ReloadPrecomputedError();
    ReloadBounds();
}

bool TerrainRenderer::MatchesHeightmapLevels()
{
    // After a change of resolution the copied patch set no longer fits the
    // heightmap's pyramid: only a full reload can refresh it.
    if (GetHeightmap().GetLevels() == m_Levels)
        return true;
    // ReloadAll copies the new level count before it rebuilds, so the nested check from
    // BuildPatches passes and the recursion ends. Callers return on false because errors and
    // bounds are fresh by then.
    ReloadAll();
    return false;
}

void TerrainRenderer::ReloadBounds()
{
    if (!MatchesHeightmapLevels())
        return;
    // The heightmap's box moved by the terrain position.
    const Heightmap& heightmap = GetHeightmap();
    for (TerrainPatch& patch : m_Patches)
    {
        // World space, as SelectPatch measures the camera against it; the mesh's own bounds stay
        // relative to the terrain.
        patch.bounds = heightmap.PatchBounds(patch.x, patch.y, patch.level);
        patch.bounds.m_Center += m_Position;
    }
}

void TerrainRenderer::ReloadPrecomputedError()
{
    if (!MatchesHeightmapLevels())
        return;
    const Heightmap& heightmap = GetHeightmap();
    for (TerrainPatch& patch : m_Patches)
        patch.error = heightmap.PatchError(patch.x, patch.y, patch.level);
}

void TerrainRenderer::ReloadAll()
{
    // Meshes go first: BuildPatches may shrink the patch array, and a mesh still held by a dropped
    // patch would be lost.
    ReleaseMeshes();
    m_SplatMaterials->Cleanup();
    const Heightmap& heightmap = GetHeightmap();
    m_Scale = heightmap.GetScale();
    m_Levels = heightmap.GetLevels();
    ORREX_DELETE(m_SplatMaterials, kMemTerrain);
    m_SplatMaterials = ORREX_NEW(SplatMaterials, kMemTerrain)(m_TerrainData);
    // These point at materials of the deleted object; DrawPatches fetches them again.
    m_PassMaterials = nullptr;
    m_PassCount = 0;
    m_BaseMapMaterial = nullptr;
    BuildPatches();
}

void TerrainRenderer::ReleaseMeshes()
{
    // Every mesh that exists, whatever this frame's selection says, so that a
    // reload between the steps leaks none.
    for (TerrainPatch& patch : m_Patches)
    {
        DestroyMesh(patch);
        patch.mode = kPatchIdle;
        patch.previousMode = kPatchIdle;
    }
}

// The links are plain pointers, not owned and set on this side only. The caller links the other
// terrain back, and must reset a link before the neighbour it points to is destroyed.
void TerrainRenderer::SetNeighbors(TerrainRenderer* left, TerrainRenderer* top, TerrainRenderer* right,
                                   TerrainRenderer* bottom)
{
    m_Left = left;
    m_Top = top;
    m_Right = right;
    m_Bottom = bottom;
}

// --- Lookups -------------------------------------------------------------------

TerrainPatch* TerrainRenderer::FindPatch(int x, int y, int level, TerrainRenderer** owner)
{
    if (level < 0)
        return nullptr;
    TerrainRenderer* current = this;
    // Each step moves one terrain over; a ring of neighbours cannot loop
    // since every step brings the coordinates inside on that axis.
    while (current->m_Levels >= level)
    {
        const int n = 1 << (current->m_Levels - level);
        if (x >= 0 && x < n && y >= 0 && y < n)
        {
            if (owner != nullptr)
                *owner = current;
            return &current->m_Patches[(size_t)current->PatchIndex(x, y, level)];
        }
        if (x == -1 && current->m_Left != nullptr)
        {
            x = n - 1;
            current = current->m_Left;
        }
        else if (x == n && current->m_Right != nullptr)
        {
            x = 0;
            current = current->m_Right;
        }
        else if (y == n && current->m_Top != nullptr)
        {
            y = 0;
            current = current->m_Top;
        }
        else if (y == -1 && current->m_Bottom != nullptr)
        {
            y = n - 1;
            current = current->m_Bottom;
        }
        else
            return nullptr;
    }
    return nullptr;
}

// Patches of a level lie in rows of x, so the left and right neighbours are one element away and
// the bottom and top ones n elements away. owners matters because a patch's parent and children
// must be looked up in the terrain that holds it.
void TerrainRenderer::SideNeighbours(const TerrainPatch& patch, TerrainPatch* neighbours[4], TerrainRenderer* owners[4])
{
    // Inside this terrain, as nearly every neighbour is, by index; across a
    // border only when a neighbour is set there (FindPatch finds none else).
    const int x = patch.x, y = patch.y, level = patch.level;
    const int n = 1 << (m_Levels - level);
    TerrainPatch* at = &m_Patches[(size_t)PatchIndex(x, y, level)];
    for (int side = 0; side < 4; ++side)
        owners[side] = this;
    neighbours[kSideLeft] = x > 0 ? at - 1 : m_Left != nullptr ? FindPatch(-1, y, level, &owners[kSideLeft]) : nullptr;
    neighbours[kSideRight] =
        x < n - 1 ? at + 1 : m_Right != nullptr ? FindPatch(n, y, level, &owners[kSideRight]) : nullptr;
    neighbours[kSideTop] = y < n - 1 ? at + n : m_Top != nullptr ? FindPatch(x, n, level, &owners[kSideTop]) : nullptr;
    neighbours[kSideBottom] =
        y > 0 ? at - n : m_Bottom != nullptr ? FindPatch(x, -1, level, &owners[kSideBottom]) : nullptr;
}

int TerrainRenderer::EdgeMask(const TerrainPatch& patch)
{
    TerrainPatch* neighbours[4];
    TerrainRenderer* owners[4];
    SideNeighbours(patch, neighbours, owners);
    int mask = 0;
    for (int side = 0; side < 4; ++side)
    {
        // A bit stays clear only where a neighbour exists but is idle, which means a coarser patch
        // covers that side. A split neighbour sets the bit, since the finer side does the fitting.
        // With only side 0 idle the mask is 14.
        if (neighbours[side] == nullptr || neighbours[side]->mode != kPatchIdle)
            mask |= 1 << side;
    }
    return mask;
}

// --- Step 1 --------------------------------------------------------------------

void TerrainRenderer::SelectPatches(Camera& camera, int maximumLodLevel, float tolerance, float baseMapDistance)
{
    // Level 0 is the finest, so this is a lower limit on the level, and clamping it to the range
    // of levels makes the recursion end.
    m_MaximumLodLevel = maximumLodLevel < 0 ? 0 : std::min(maximumLodLevel, m_Levels);
    const float nearPlane = camera.GetNear();
    const float halfFov = camera.GetFov() * kDegreesToRadians * 0.5f;
    const float pixelHeight = camera.GetPixelRect().height;
    // Works out to pixelHeight / (2 * tolerance * tan(halfFov)), the distance at which an error of
    // one unit covers tolerance pixels. A 90 degree view 1000 pixels high with tolerance 5 gives
    // 100, so a patch with error 0.5 is fine enough beyond 50 units.
    m_LodFactor = (nearPlane / std::fabs(nearPlane * std::tan(halfFov))) / (2.0f * tolerance / pixelHeight);
    m_CameraPosition = camera.GetPosition();
    m_BaseMapDistanceSqr = baseMapDistance * baseMapDistance;
    if (!m_Patches.empty())
        SelectPatch(Root());
}

// Goes down from the root until a patch is far enough away for its error or is at the finest level
// permitted. An infinite error makes allowed infinite, so a delayed patch splits at any distance
// until that level.
void TerrainRenderer::SelectPatch(TerrainPatch& patch)
{
    const float distanceSqr = SqrDistanceToBox(patch.bounds, m_CameraPosition);
    const float allowed = m_LodFactor * patch.error;
    if (distanceSqr > allowed * allowed || patch.level == m_MaximumLodLevel)
    {
        patch.mode = kPatchDrawn;
        patch.near = distanceSqr < m_BaseMapDistanceSqr;
        // Keeps the rule that nothing below a drawn patch is marked. Only mode changes here;
        // previousMode still tells step 3 which old meshes to release.
        SetDescendantsIdle(patch);
        return;
    }
    patch.mode = kPatchSplit;
    for (int i = 0; i < 4; ++i)
        SelectPatch(*Child(patch, i));
}

void TerrainRenderer::SetDescendantsIdle(TerrainPatch& patch)
{
    if (patch.level == 0)
        return;
    // Children 0 and 1 are side by side in their row, 2 and 3 a row above.
    const int rowLength = 1 << (m_Levels - patch.level + 1);
    TerrainPatch* first = Child(patch, 0);
    // Mostly all four are idle already (a patch drawn the frame before).
    if ((first->mode | first[1].mode | first[rowLength].mode | first[rowLength + 1].mode) == kPatchIdle)
        return;
    TerrainPatch* children[4] = {first, first + 1, first + rowLength, first + rowLength + 1};
    for (TerrainPatch* child : children)
    {
        // An idle child has only idle descendants, so its subtree needs no visit.
        if (child->mode == kPatchIdle)
            continue;
        child->mode = kPatchIdle;
        SetDescendantsIdle(*child);
    }
}

// --- Step 2 --------------------------------------------------------------------

void TerrainRenderer::RestrictNeighbours()
{
    if (!m_Patches.empty())
        RestrictPatch(Root());
}

// Makes sure that a drawn patch borders patches at most one level coarser, the one difference that
// the edge mask can express.
void TerrainRenderer::RestrictPatch(TerrainPatch& patch)
{
    if (patch.mode == kPatchIdle)
        return;
    if (patch.mode == kPatchSplit)
    {
        for (int i = 0; i < 4; ++i)
            RestrictPatch(*Child(patch, i));
        return;
    }
    TerrainPatch* neighbours[4];
    TerrainRenderer* owners[4];
    SideNeighbours(patch, neighbours, owners);
    for (int side = 0; side < 4; ++side)
    {
        TerrainPatch* neighbour = neighbours[side];
        if (neighbour == nullptr || neighbour->mode != kPatchIdle)
            continue;
        // An idle neighbour under a drawn parent is one level coarser, which is allowed. If the
        // parent is idle too, the cover is at least two levels coarser: beside a drawn level 1
        // patch, a drawn level 3 patch has to become four level 2 patches.
        TerrainPatch* parent = owners[side]->Parent(*neighbour);
        if (parent != nullptr && parent->mode == kPatchIdle)
            ForceSplit(*owners[side], *parent);
    }
}

// Makes the given idle patch drawn by splitting its parent. If the parent is idle as well, the
// recursion first works upwards until it meets a drawn ancestor, then splits down from there.
void TerrainRenderer::ForceSplit(TerrainRenderer& renderer, TerrainPatch& patch)
{
    TerrainPatch* parent = renderer.Parent(patch);
    if (parent == nullptr)
        return;
    if (parent->mode == kPatchIdle)
        ForceSplit(renderer, *parent);
    // The recursion may already have split the parent while restricting other patches, and then
    // there is nothing left to do.
    if (parent->mode != kPatchDrawn)
        return;
    for (int i = 0; i < 4; ++i)
    {
        TerrainPatch& child = *renderer.Child(*parent, i);
        child.mode = kPatchDrawn;
        // Uses the camera position and distance stored in the renderer that owns the patch, so its
        // own SelectPatches must have run this frame.
        child.near = SqrDistanceToBox(child.bounds, renderer.m_CameraPosition) < renderer.m_BaseMapDistanceSqr;
        renderer.SetDescendantsIdle(child);
    }
    parent->mode = kPatchSplit;
    // The new children are finer than the patch they replace, so their neighbours may now be too
    // coarse in turn. This runs after all four are marked, so that siblings see each other as
    // drawn.
    for (int i = 0; i < 4; ++i)
        renderer.RestrictPatch(*renderer.Child(*parent, i));
}

// --- Step 3 --------------------------------------------------------------------

void TerrainRenderer::DrawPatches(Camera& camera, int layer, bool castShadows)
{
    m_Camera = &camera;
    m_Layer = layer;
    m_CastShadows = castShadows;
    // Fetched again for each draw and kept in members, because UpdatePatch reaches AddRenderers
    // through a recursion that passes only the patch.
    m_PassMaterials = m_SplatMaterials->GetSplatMaterials(&m_PassCount);
    m_BaseMapMaterial = m_SplatMaterials->GetBaseMapMaterial();
    m_PatchMatrix.SetTranslate(m_Position);
    if (!m_Patches.empty())
        UpdatePatch(Root());
}

// Compares mode with previousMode and does only the work the change calls for. A patch drawn twice
// running keeps its mesh, and one newly drawn gets a new one.
void TerrainRenderer::UpdatePatch(TerrainPatch& patch)
{
    switch (patch.mode)
    {
        case kPatchDrawn:
        {
            const int mask = EdgeMask(patch);
            if (patch.previousMode == kPatchDrawn && patch.mesh != nullptr)
            {
                if (IsDelayed(patch))
                    GetHeightmap().BuildPatchVertices(*patch.mesh, patch.x, patch.y, patch.level, this);
                // Only the strip changes with the neighbours.
                if (mask != patch.edgeMask)
                {
                    GetHeightmap().ApplyPatchStrip(*patch.mesh, mask);
                    patch.edgeMask = mask;
                }
            }
            else
            {
                BuildPatchMesh(patch, mask);
                patch.edgeMask = mask;
            }
            AddRenderers(patch);
            // The descendants are idle and this walk does not go down to them, so their old meshes
            // are released from here, after the replacement is queued.
            if (patch.previousMode == kPatchSplit)
                ReleaseChildren(patch);
            break;
        }
        case kPatchSplit:
            if (patch.previousMode == kPatchDrawn)
                DestroyMesh(patch);
            for (int i = 0; i < 4; ++i)
                UpdatePatch(*Child(patch, i));
            break;
        default:
            if (patch.previousMode == kPatchSplit)
                ReleaseChildren(patch);
            else if (patch.previousMode == kPatchDrawn)
                DestroyMesh(patch);
            break;
    }
    // Set last, since the branches above still need the old value.
    patch.previousMode = patch.mode;
}

void TerrainRenderer::ReleaseChildren(TerrainPatch& patch)
{
    for (int i = 0; i < 4; ++i)
        if (TerrainPatch* child = Child(patch, i))
            ReleaseSubtree(*child);
}

// Follows previousMode rather than mode: the selection has already made these patches idle, and
// only previousMode still shows where meshes were built.
void TerrainRenderer::ReleaseSubtree(TerrainPatch& patch)
{
    if (patch.previousMode == kPatchDrawn)
        DestroyMesh(patch);
    else if (patch.previousMode == kPatchSplit)
        ReleaseChildren(patch);
    patch.previousMode = kPatchIdle;
}

void TerrainRenderer::DestroyMesh(TerrainPatch& patch)
{
    if (patch.mesh != nullptr)
        Object::Destroy(patch.mesh);
    patch.mesh = nullptr;
    // -1 matches no real mask, as EdgeMask gives 0 to 15.
    patch.edgeMask = -1;
}

void TerrainRenderer::BuildPatchMesh(TerrainPatch& patch, int mask)
{
    DestroyMesh(patch);
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    mesh->PostLoad(4);
    mesh->SetHideFlags(kPatchMeshHideFlags);
    const Heightmap& heightmap = GetHeightmap();
    // Relative to the terrain, without m_Position: the matrix given to the renderers adds the
    // position.
    mesh->SetBounds(heightmap.PatchBounds(patch.x, patch.y, patch.level));
    // Passing this object lets the heightmap read the adjoining terrains through GetLeft,
    // GetRight, GetTop and GetBottom.
    heightmap.BuildPatchVertices(*mesh, patch.x, patch.y, patch.level, this);
    heightmap.ApplyPatchStrip(*mesh, mask);
    patch.mesh = mesh;
    ++m_BuiltMeshCount;
}

void TerrainRenderer::AddRenderers(TerrainPatch& patch)
{
    const Matrix4x4f& matrix = m_PatchMatrix;
    // A far patch treats the single base-map material as an array of one, so the same loop serves
    // both cases: with three passes a near patch queues three renderers in pass order, a far patch
    // one.
    Material* const* materials = patch.near ? m_PassMaterials : &m_BaseMapMaterial;
    const int count = patch.near ? m_PassCount : 1;
    for (int i = 0; i < count; ++i)
    {
        IntermediateRenderer* renderer = new IntermediateRenderer(matrix, patch.mesh, PPtr<Material>(materials[i]),
                                                                  (uint32_t)m_Layer, m_CastShadows, true, 0);
        renderer->SetLightmapIndex(m_LightmapIndex);
        AddIntermediateRenderer(renderer, m_Camera);
    }
}

int TerrainRenderer::GetDrawnPatchCount() const
{
    int count = 0;
    // Counts by previousMode, so the result describes the last DrawPatches and not a selection
    // made since.
    for (const TerrainPatch& patch : m_Patches)
        count += patch.previousMode == kPatchDrawn ? 1 : 0;
    return count;
}

// --- Neighbours' heightmaps ------------------------------------------------------

const Heightmap* TerrainRenderer::HeightmapOf(const TerrainRenderer* renderer)
{
    if (renderer == nullptr)
        return nullptr;
    // The asset may be gone while its renderer is still linked, so it is tested here, where
    // GetHeightmap would assume that it exists.
    TerrainData* data = renderer->m_TerrainData;
    return data != nullptr ? &data->GetHeightmap() : nullptr;
}

const Heightmap* TerrainRenderer::GetLeft() const
{
    return HeightmapOf(m_Left);
}

const Heightmap* TerrainRenderer::GetRight() const
{
    return HeightmapOf(m_Right);
}

const Heightmap* TerrainRenderer::GetBottom() const
{
    return HeightmapOf(m_Bottom);
}

const Heightmap* TerrainRenderer::GetTop() const
{
    return HeightmapOf(m_Top);
}

// Lets a heightmap reached through this renderer find its own neighbours in turn. The match is by
// address, in the order left, right, top, bottom, and null means that none of the linked terrains
// uses that heightmap.
const HeightmapNeighbours* TerrainRenderer::GetNeighboursOf(const Heightmap& heightmap) const
{
    for (const TerrainRenderer* neighbour : {m_Left, m_Right, m_Top, m_Bottom})
        if (HeightmapOf(neighbour) == &heightmap)
            return neighbour;
    return nullptr;
}
