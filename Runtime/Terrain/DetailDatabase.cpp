/*
 * Holds a terrain's detail counts in a square grid of patches and prepares the geometry and shared
 * atlas texture of the detail prototypes. A patch lists the prototypes it contains in layerIndices
 * and keeps one block of count bytes for each in numberOfObjects, in the same order; the two must
 * change together. Area reads and writes go through VisitArea, which splits a block of cells among
 * the patches it crosses. On the prototype side, geometry is rebuilt, textures are packed and the
 * uvs are moved into the atlas, with an optional earlier packing by PreloadTextureAtlas that
 * RefreshPrototypes completes.
 */
#include "Runtime/Terrain/DetailDatabase.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshFilter.h"
#include "Runtime/Texture/TextureAtlas.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
// The grid is refused past this many bytes of patch records, as the
// device's allocator would refuse it: 10000^2 patches would take 8 GB.
const size_t kMaxGridBytes = size_t(256) << 20;

const char* const kZeroResolution = "Terrain has zero detail resolution";
} // namespace

// The prototypes start out dirty, so the first UpdateDetailPrototypesIfDirty builds their geometry
// and atlas unless a refresh has already run.
DetailDatabase::DetailDatabase(TerrainData& owner, TreeDatabase& trees)
    : m_IsPrototypesDirty(true), m_Owner(owner), m_TreeDatabase(trees), m_PatchCount(0), m_PatchSamples(8),
      m_AtlasTexture(nullptr), m_WavingGrassTint(0.7f, 0.6f, 0.5f, 0.0f), m_WavingGrassStrength(0.5f),
      m_WavingGrassAmount(0.5f), m_WavingGrassSpeed(0.5f)
{
}

DetailDatabase::~DetailDatabase()
{
    Object::Destroy(LiveOwnedTexture(m_AtlasTexture, m_AtlasTextureID));
}

// --- Grid ---------------------------------------------------------------------

void DetailDatabase::AllocateEmptyGrid()
{
    m_Patches.clear();
    const size_t count = (size_t)m_PatchCount * (size_t)m_PatchCount;
    // The probe requests the grid's full size with an option that returns null on failure, so a
    // shortage is reported here before the resize is tried. It is freed again at once and never
    // holds patches. An empty grid needs no memory, so a null probe is no error then.
    void* probe = count * sizeof(DetailPatch) <= kMaxGridBytes
                      ? MallocLabeled(count * sizeof(DetailPatch), 16, kMemTerrain,
                                      kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__)
                      : nullptr;
    if (count != 0 && probe == nullptr)
    {
        ErrorString("Terrain data '" + std::string(m_Owner.GetName()) + "': a detail grid of " +
                    std::to_string(m_PatchCount) + " x " + std::to_string(m_PatchCount) +
                    " patches cannot be allocated; it has no details");
        // Count and grid have to agree: with zero patches the layer methods report a zero
        // resolution instead of indexing an empty array.
        m_PatchCount = 0;
        return;
    }
    FreeLabeled(probe, kMemTerrain);
    m_Patches.resize(count);
}

void DetailDatabase::SetDetailResolution(int resolution, int perPatch)
{
    // A perPatch of 0 has no quotient: no patches.
    m_PatchCount = perPatch != 0 ? std::min(std::max(resolution / perPatch, 0), kDetailMaxPatchCount) : 0;
    m_PatchSamples = std::min(std::max(perPatch, kDetailMinPatchSamples), kDetailMaxPatchSamples);
    // Earlier counts are dropped, because their cell layout belongs to the old number of samples
    // per patch.
    AllocateEmptyGrid();
}

void DetailDatabase::CheckConsistency()
{
    // The stored numbers are kept so that a value changed by the clamps below counts as a mismatch
    // too.
    const int storedCount = m_PatchCount, storedSamples = m_PatchSamples;
    m_PatchCount = std::min(std::max(m_PatchCount, 0), kDetailMaxPatchCount);
    m_PatchSamples = std::min(std::max(m_PatchSamples, kDetailMinPatchSamples), kDetailMaxPatchSamples);
    bool consistent = storedCount == m_PatchCount && storedSamples == m_PatchSamples &&
                      m_Patches.size() == (size_t)m_PatchCount * (size_t)m_PatchCount;
    // Each layer takes one byte per cell: a patch with 8 samples a side and 3 layers must hold 3 *
    // 64 = 192 bytes. The layer methods index by this rule without checking it again.
    const size_t cells = (size_t)m_PatchSamples * m_PatchSamples;
    for (size_t i = 0; consistent && i < m_Patches.size(); ++i)
        consistent = m_Patches[i].numberOfObjects.size() == m_Patches[i].layerIndices.size() * cells;
    if (consistent)
        return;
    ErrorString("Terrain data '" + std::string(m_Owner.GetName()) +
                "': its stored detail patches do not match the detail resolution; the details are emptied");
    AllocateEmptyGrid();
}

bool DetailDatabase::IsBlockInside(int xBase, int yBase, int width, int height) const
{
    if (xBase < 0 || yBase < 0 || width < 0 || height < 0)
        return false;
    // Computed in 64 bits, since xBase + width could overflow an int and then pass as inside.
    const int64_t resolution = (int64_t)m_PatchCount * m_PatchSamples;
    return (int64_t)xBase + width <= resolution && (int64_t)yBase + height <= resolution;
}

// Calls visit once for each patch the block overlaps, with the patch's coordinates and the
// half-open cell ranges x0 to x1 and y0 to y1 local to it. It needs at least one patch, which the
// callers check first.
template<class Visit>
void DetailDatabase::VisitArea(int xBase, int yBase, int width, int height, Visit visit) const
{
    const int S = m_PatchSamples, P = m_PatchCount;
    // The last patch is computed from the exclusive end, so it may only touch the block. With S =
    // 8, xBase = 6 and width = 10, patches 0 to 2 are tried: patch 0 gets cells 6 to 8, patch 1
    // gets 0 to 8, and patch 2 gets 0 to 0 and is skipped below.
    const int px0 = std::min(std::max(xBase / S, 0), P - 1), px1 = std::min(std::max((xBase + width) / S, 0), P - 1);
    const int py0 = std::min(std::max(yBase / S, 0), P - 1), py1 = std::min(std::max((yBase + height) / S, 0), P - 1);
    for (int py = py0; py <= py1; ++py)
    {
        for (int px = px0; px <= px1; ++px)
        {
            const int x0 = std::min(std::max(xBase - px * S, 0), S - 1);
            const int x1 = std::min(std::max(xBase + width - px * S, 0), S);
            const int y0 = std::min(std::max(yBase - py * S, 0), S - 1);
            const int y1 = std::min(std::max(yBase + height - py * S, 0), S);
            if (x0 >= x1 || y0 >= y1)
                continue;
            visit(px, py, x0, x1, y0, y1);
        }
    }
}

bool DetailDatabase::SetDetailLayer(int xBase, int yBase, int width, int height, int prototype, const int* values,
                                    size_t valueCount)
{
    // The cast turns a negative index into a huge one, so a single comparison rejects both ends.
    if ((unsigned)prototype >= m_DetailPrototypes.size())
    {
        ErrorString("Detail index out of bounds in DetailDatabase.SetLayers");
        return false;
    }
    if (m_PatchCount <= 0)
    {
        ErrorString(kZeroResolution);
        return false;
    }
    if (!IsBlockInside(xBase, yBase, width, height) || (uint64_t)width * (uint64_t)height > valueCount)
        return false;
    const int S = m_PatchSamples;
    const size_t cells = (size_t)S * S;
    VisitArea(xBase, yBase, width, height, [&](int px, int py, int x0, int x1, int y0, int y1) {
        DetailPatch& patch = m_Patches[px + py * m_PatchCount];
        size_t layer = std::find(patch.layerIndices.begin(), patch.layerIndices.end(), (uint8_t)prototype) -
                       patch.layerIndices.begin();
        if (layer == patch.layerIndices.size())
        {
            // A prototype new to this patch gets its index and a zeroed block at the end of both
            // arrays, which leaves the offsets of the existing layers unchanged.
            patch.layerIndices.push_back((uint8_t)prototype);
            patch.numberOfObjects.resize(patch.numberOfObjects.size() + cells, 0);
        }
        uint8_t* counts = &patch.numberOfObjects[layer * cells];
        for (int y = y0; y < y1; ++y)
        {
            for (int x = x0; x < x1; ++x)
            {
                // values is row by row over the requested block, so patch cells are turned into
                // terrain cells and the base is subtracted. With S = 8 and xBase = 6, cell x = 0
                // of patch 1 is terrain column 8 and reads column 2 of values.
                const int value = values[(size_t)(py * S + y - yBase) * width + (px * S + x - xBase)];
                const uint8_t clamped = (uint8_t)std::min(std::max(value, 0), 255);
                // Only a real change marks the patch dirty; writing the same counts again does
                // not.
                if (counts[y * S + x] != clamped)
                {
                    counts[y * S + x] = clamped;
                    patch.dirty = 1;
                }
            }
        }
        // Sums the whole layer, not just the cells written, because counts outside the block must
        // keep it alive.
        size_t sum = 0;
        for (size_t c = 0; c < cells; ++c)
            sum += counts[c];
        if (sum == 0)
        {
            // An empty layer is removed from both arrays at the same position: layer 1 with 64
            // cells loses bytes 64 to 127. Later layers move down by one, so a layer's position
            // must be looked up anew each time. This also takes back a layer that was added above
            // only to receive zeros.
            patch.numberOfObjects.erase(patch.numberOfObjects.begin() + layer * cells,
                                        patch.numberOfObjects.begin() + (layer + 1) * cells);
            patch.layerIndices.erase(patch.layerIndices.begin() + layer);
        }
    });
    // The users read the dirty flags while they hear the change.
    m_Owner.NotifyUsers(kTerrainDetailLayer);
    ResetDirtyDetails();
    return true;
}

// Writes only the cells of patches that hold the prototype. The others keep what out contained, so
// a caller that wants zeros there must clear it first. A prototype that no patch lists writes
// nothing and still returns true.
bool DetailDatabase::GetDetailLayer(int xBase, int yBase, int width, int height, int prototype, int* out,
                                    size_t outCount) const
{
    if (m_PatchCount <= 0)
    {
        ErrorString(kZeroResolution);
        return false;
    }
    if (!IsBlockInside(xBase, yBase, width, height) || (uint64_t)width * (uint64_t)height > outCount)
        return false;
    const int S = m_PatchSamples;
    const size_t cells = (size_t)S * S;
    VisitArea(xBase, yBase, width, height, [&](int px, int py, int x0, int x1, int y0, int y1) {
        const DetailPatch& patch = m_Patches[px + py * m_PatchCount];
        for (size_t layer = 0; layer < patch.layerIndices.size(); ++layer)
        {
            if (patch.layerIndices[layer] != prototype)
                continue;
            const uint8_t* counts = &patch.numberOfObjects[layer * cells];
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    out[(size_t)(py * S + y - yBase) * width + (px * S + x - xBase)] = counts[y * S + x];
        }
    });
    return true;
}

// Works by whole patches: a prototype is reported if any patch touched by the block lists it, even
// when its counts inside the block are zero. The return value is the full number found, which may
// exceed outCapacity, so a call with a null out can be used to learn the size needed.
int DetailDatabase::GetSupportedLayers(int xBase, int yBase, int width, int height, int* out, size_t outCapacity) const
{
    if (m_PatchCount < 1)
    {
        ErrorString(kZeroResolution);
        return 0;
    }
    if (!IsBlockInside(xBase, yBase, width, height))
        return 0;
    const size_t prototypes = m_DetailPrototypes.size();
    // One flag per prototype, so an index found in several patches is reported once and the output
    // is in ascending order.
    dynamic_array<uint8_t> present(kMemTerrainTemp);
    present.resize_filled(prototypes, 0);
    VisitArea(xBase, yBase, width, height, [&](int px, int py, int, int, int, int) {
        // A stored index past the list names no prototype.
        for (uint8_t index : m_Patches[px + py * m_PatchCount].layerIndices)
            if (index < prototypes)
                present[index] = 1;
    });
    int count = 0;
    for (size_t i = 0; i < prototypes; ++i)
    {
        if (present[i] == 0)
            continue;
        if (out != nullptr && (size_t)count < outCapacity)
            out[count] = (int)i;
        ++count;
    }
    return count;
}

void DetailDatabase::ResetDirtyDetails()
{
    for (DetailPatch& patch : m_Patches)
        patch.dirty = 0;
}

// --- Prototypes and atlas -----------------------------------------------------

void DetailDatabase::SetDetailPrototypes(const std::vector<DetailPrototype>& prototypes)
{
    m_DetailPrototypes = prototypes;
    // Refreshed before the users are told, so they find finished geometry and uvs when they react.
    RefreshPrototypes();
    m_Owner.NotifyUsers(kTerrainPrototypesOrLoad);
}

namespace
{
void EmptyGeometry(DetailPrototype& prototype)
{
    prototype.vertices.clear();
    prototype.uvs.clear();
    prototype.colors.clear();
    prototype.triangles.clear();
}

// An upright quad one unit wide and one high, standing on y = 0 and centred on x = 0. Its uvs span
// the full 0 to 1 range, as RemapPrototypeUVs expects before it scales them into an atlas
// rectangle.
void SetGrassQuad(DetailPrototype& prototype)
{
    prototype.vertices = {Vector3f(-0.5f, 0.0f, 0.0f), Vector3f(-0.5f, 1.0f, 0.0f), Vector3f(0.5f, 1.0f, 0.0f),
                          Vector3f(0.5f, 0.0f, 0.0f)};
    prototype.uvs = {Vector2f(0.0f, 0.0f), Vector2f(0.0f, 1.0f), Vector2f(1.0f, 1.0f), Vector2f(1.0f, 0.0f)};
    // Grey and clear at the root, white and opaque at the tip.
    prototype.colors = {ColorRGBA32(160, 160, 160, 0), ColorRGBA32(255, 255, 255, 255),
                        ColorRGBA32(255, 255, 255, 255), ColorRGBA32(160, 160, 160, 0)};
    prototype.triangles = {0, 1, 2, 2, 3, 0};
}

// The geometry of a mesh prototype; false when the object cannot supply it.
bool SetMeshGeometry(DetailPrototype& prototype, Orrex::GameObject& gameObject, Texture2D** texture)
{
    const Renderer* renderer = static_cast<const Renderer*>(gameObject.QueryComponent(ClassID::Renderer));
    const MeshFilter* filter = static_cast<const MeshFilter*>(gameObject.QueryComponent(ClassID::MeshFilter));
    // Exactly one material is accepted, because each prototype has a single slot in the texture
    // list.
    if (renderer == nullptr || renderer->GetMaterialCount() != 1 || filter == nullptr)
        return false;
    Material* material = renderer->GetMaterial(0).Dereference();
    Mesh* mesh = filter->GetSharedMesh().Dereference();
    if (material == nullptr || mesh == nullptr)
        return false;
    const uint32_t count = mesh->GetVertexCount();
    const uint32_t channels = mesh->GetAvailableChannels();
    if (count == 0 || (channels & kShaderChannelMaskVertex) == 0 || (channels & kShaderChannelMaskTexCoord0) == 0)
        return false;
    dynamic_array<uint32_t> triangles(kMemTerrainTemp);
    mesh->GetTriangles(triangles);
    if (triangles.empty())
        return false;
    // Every check that can fail lies above, so the prototype's arrays are not touched when the
    // mesh is refused.
    prototype.vertices.resize(count);
    mesh->GetVertices(prototype.vertices.data());
    prototype.uvs.resize(count);
    mesh->GetUV(0, prototype.uvs.data());
    // Colours and normals are optional in the mesh: white and straight up stand in, and are
    // overwritten when the channel exists.
    prototype.colors.assign(count, ColorRGBA32(255, 255, 255, 255));
    if ((channels & kShaderChannelMaskColor) != 0)
        mesh->GetColors32(prototype.colors.data());
    prototype.normals.assign(count, Vector3f(0.0f, 1.0f, 0.0f));
    if ((channels & kShaderChannelMaskNormal) != 0)
    {
        StrideIterator<Vector3f> normals = mesh->GetVertexData().GetNormals();
        for (uint32_t i = 0; i < count; ++i)
            prototype.normals[i] = normals[i];
    }
    prototype.triangles.resize(triangles.size());
    for (size_t i = 0; i < triangles.size(); ++i)
        prototype.triangles[i] = (uint16_t)triangles[i];
    // A missing main texture, or one that is not a Texture2D, is no failure: the geometry is kept
    // and the texture slot stays null.
    Texture* main = material->GetTexture(FastPropertyName("_MainTex"));
    *texture = main != nullptr && main->IsDerivedFrom(ClassID::Texture2D) ? static_cast<Texture2D*>(main) : nullptr;
    return true;
}
} // namespace

// Rebuilds every prototype's uvs from their source as well as the geometry. That has to happen
// before each RemapPrototypeUVs, which works in place and would otherwise shrink uvs that are
// already in atlas space. textures runs parallel to the prototypes, with null for those that have
// none.
void DetailDatabase::SetupPrototypes(std::vector<Texture2D*>& textures)
{
    textures.assign(m_DetailPrototypes.size(), nullptr);
    for (size_t i = 0; i < m_DetailPrototypes.size(); ++i)
    {
        DetailPrototype& prototype = m_DetailPrototypes[i];
        Orrex::GameObject* gameObject = prototype.usePrototypeMesh != 0 ? prototype.prototype.Dereference() : nullptr;
        if (gameObject == nullptr)
        {
            // A mesh prototype whose object is gone is emptied and does not fall back to the grass
            // quad. It stays in the list, since the patches refer to prototypes by position.
            Texture2D* texture = prototype.usePrototypeMesh == 0 ? prototype.prototypeTexture.Dereference() : nullptr;
            if (texture != nullptr)
            {
                SetGrassQuad(prototype);
                textures[i] = texture;
            }
            else
                EmptyGeometry(prototype);
            continue;
        }
        if (!SetMeshGeometry(prototype, *gameObject, &textures[i]))
        {
            EmptyGeometry(prototype);
            textures[i] = nullptr;
        }
    }
}

void DetailDatabase::RemapPrototypeUVs(const std::vector<Rectf>& rects)
{
    for (size_t i = 0; i < m_DetailPrototypes.size() && i < rects.size(); ++i)
        for (Vector2f& uv : m_DetailPrototypes[i].uvs)
            uv = Vector2f(rects[i].x + uv.x * rects[i].width, rects[i].y + uv.y * rects[i].height);
}

bool DetailDatabase::PreloadedAtlasMatches(const std::vector<Texture2D*>& textures) const
{
    // The rectangles are matched by position, so both lists need one entry per prototype, and a
    // prototype without a texture must have a stored ID of 0.
    if (m_PreloadTextureAtlasUVLayout.size() != textures.size() || m_PreloadTextureAtlasData.size() != textures.size())
        return false;
    for (size_t i = 0; i < textures.size(); ++i)
        if (m_PreloadTextureAtlasData[i].GetInstanceID() != (textures[i] != nullptr ? textures[i]->GetInstanceID() : 0))
            return false;
    return true;
}

// Handles three states of the atlas: none yet, one left by PreloadTextureAtlas that still has
// instance ID 0, and one from an earlier refresh. Only a preloaded atlas whose textures match
// returns early with its stored rectangles; the other cases pack into the existing texture object.
void DetailDatabase::RefreshPrototypes()
{
    std::vector<Texture2D*> textures;
    SetupPrototypes(textures);
    if (m_AtlasTexture == nullptr)
    {
        m_AtlasTexture = NewTexture2DObject(kCreateObjectDefault, kMemTexture);
        m_AtlasTexture->Reset();
        m_AtlasTexture->SetHideFlags(13);
        m_AtlasTexture->InitStorage(2, 2, kTexFormatARGB32, Texture2D::kInitStorageMipChain, 1);
        m_AtlasTexture->SetWrapMode(1);
        m_AtlasTextureID = m_AtlasTexture->GetInstanceID();
    }
    else if (m_AtlasTexture->GetInstanceID() == 0)
    {
        // Prebuilt while loading: completed here on the main thread.
        Object::AssignRuntimeInstanceID(m_AtlasTexture);
        m_AtlasTextureID = m_AtlasTexture->GetInstanceID();
        m_AtlasTexture->SetHideFlags(13);
        m_AtlasTexture->SetWrapMode(1);
        // Rectangles for other textures than the prototypes' would put
        // their uvs on the wrong pictures: packed anew instead.
        if (PreloadedAtlasMatches(textures))
        {
            RemapPrototypeUVs(m_PreloadTextureAtlasUVLayout);
            m_AtlasTexture->PostLoad(0);
            m_IsPrototypesDirty = false;
            return;
        }
    }
    std::vector<Rectf> rects(textures.size());
    if (!textures.empty())
        PackTexturesIntoAtlas(*m_AtlasTexture, 2048, (int)textures.size(), textures.data(), rects.data(), 0, true, false);
    RemapPrototypeUVs(rects);
    m_IsPrototypesDirty = false;
}

void DetailDatabase::UpdateDetailPrototypesIfDirty()
{
    if (m_IsPrototypesDirty)
        RefreshPrototypes();
}

void DetailDatabase::PreloadTextureAtlas()
{
    if (m_PreloadTextureAtlasData.empty() || m_AtlasTexture != nullptr)
        return;
    std::vector<Texture2D*> textures;
    textures.reserve(m_PreloadTextureAtlasData.size());
    for (const PPtr<Texture2D>& entry : m_PreloadTextureAtlasData)
    {
        // Only what is already in memory: the loading thread loads nothing here.
        Object* object = Object::FindByInstanceIDLocked(entry.GetInstanceID());
        // One texture that is not in memory gives up the whole preload. No atlas exists yet at
        // this point, so RefreshPrototypes later creates and packs it.
        if (object == nullptr || !object->IsDerivedFrom(ClassID::Texture2D))
            return;
        textures.push_back(static_cast<Texture2D*>(object));
    }
    m_AtlasTexture = ORREX_NEW(Texture2D, kMemTexture)(kMemTexture, kCreateObjectFromNonMainThread);
    m_AtlasTexture->Reset();
    // Sized before packing, because the packer writes one rectangle per texture straight into this
    // array.
    m_PreloadTextureAtlasUVLayout.assign(textures.size(), Rectf());
    if (!PackTexturesIntoAtlas(*m_AtlasTexture, 2048, (int)textures.size(), textures.data(),
                               m_PreloadTextureAtlasUVLayout.data(), 0, false, false))
    {
        // The main thread packs it then.
        Object::DestroyLocked(m_AtlasTexture);
        // With the pointer null again, RefreshPrototypes takes its path for a missing atlas.
        m_AtlasTexture = nullptr;
        m_PreloadTextureAtlasUVLayout.clear();
    }
}

void DetailDatabase::RemoveDetailPrototype(int)
{
    ErrorString("only implemented in editor");
}
