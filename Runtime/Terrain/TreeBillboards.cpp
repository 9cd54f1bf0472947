// The billboard batches of the tree renderer: the quad that stands for one
// far tree, the batch meshes of a leaf or of the extra trees, and their
// back-to-front order for the nine viewing directions.
#include "Runtime/Terrain/TreeRenderer.h"

#include "Runtime/Mesh/Mesh.h"
#include "Runtime/GfxDevice/VertexChannels.h"
#include "Runtime/Terrain/ImposterRenderTexture.h"
#include "Runtime/Terrain/TreePartition.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <algorithm>

namespace
{
const uint32_t kBillboardChannels = 29; // position, colour, uv, second uv

ColorRGBAf ToFloat(const ColorRGBA32& c)
{
    return ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}

// Two triangles sharing the edge between vertices 1 and 2 of the quad: quad 2 gives 8, 9, 10 and
// 10, 9, 11. The indices have 16 bits, so a mesh can address at most 16384 quads.
void AppendQuadIndices(dynamic_array<uint16_t>& indices, uint32_t quad)
{
    const uint16_t i = (uint16_t)(4 * quad);
    const uint16_t six[6] = {i, (uint16_t)(i + 1), (uint16_t)(i + 2), (uint16_t)(i + 2), (uint16_t)(i + 1), (uint16_t)(i + 3)};
    for (uint16_t index : six)
        indices.push_back(index);
}

void SetBatchIndices(Mesh& mesh, const dynamic_array<uint16_t>& indices)
{
    mesh.ReplaceSubMeshIndices(indices.data(), (uint32_t)indices.size(), 0, kIndicesAre16Bit | kIndicesUseWholeMeshRange);
}

// The caller owns the mesh; BuildBatch destroys the ones it no longer needs.
Mesh* NewBillboardMesh()
{
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    mesh->PostLoad(4);
    mesh->SetHideFlags(4);
    mesh->SetName("tree billboard");
    return mesh;
}
} // namespace

// A 3 x 3 grid: x grows with the column, z falls with the row, so 2 is (1, 0, 1) and 7 is (0, 0,
// -1). The centre, 4, is the zero vector and also answers for a number out of range. The diagonals
// are longer than 1, which does not matter for sorting, as it scales every key alike.
const Vector3f& TreeRenderer::ViewingDirection(int direction)
{
    static const Vector3f directions[9] = {
        Vector3f(-1.0f, 0.0f, 1.0f),  Vector3f(0.0f, 0.0f, 1.0f),  Vector3f(1.0f, 0.0f, 1.0f),
        Vector3f(-1.0f, 0.0f, 0.0f),  Vector3f(0.0f, 0.0f, 0.0f),  Vector3f(1.0f, 0.0f, 0.0f),
        Vector3f(-1.0f, 0.0f, -1.0f), Vector3f(0.0f, 0.0f, -1.0f), Vector3f(1.0f, 0.0f, -1.0f),
    };
    return directions[direction >= 0 && direction < 9 ? direction : 4];
}

// Writes four vertices per instance, tree t at 4 * t, including trees without a usable prototype.
// SortBillboards relies on that: an instance's number is also its quad's number. All four
// positions are the tree's own world position; the quad's extent is only in the two uv sets.
void TreeRenderer::BuildBillboardMesh(Mesh& mesh, const TreeInstance* instances, size_t count, bool withIndices) const
{
    mesh.Clear(false);
    mesh.ResizeVertices((uint32_t)(count * 4), kBillboardChannels);
    const VertexData& data = mesh.GetVertexData();
    StrideIterator<Vector3f> positions = data.GetPositions();
    StrideIterator<ColorRGBA32> colors = data.GetColors();
    StrideIterator<Vector2f> uvs = data.GetUVs(0), corners = data.GetUVs(1);
    const TreeSpace space = Space();
    const std::vector<Rectf>* areas = m_Imposter != nullptr ? &m_Imposter->GetAreas() : nullptr;
    dynamic_array<uint16_t> indices(kMemTerrainTemp);
    AABB bounds(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    bool first = true;
    for (size_t t = 0; t < count; ++t)
    {
        const TreeInstance& instance = instances[t];
        const size_t v = 4 * t;
        const Vector3f w = space.WorldPosition(instance);
        const TreeDatabase::Prototype* p = space.UsablePrototype(instance);
        for (int k = 0; k < 4; ++k)
            positions[v + k] = w;
        if (p == nullptr)
        {
            // Collapsed: covers no pixel and is left out of the indices.
            for (int k = 0; k < 4; ++k)
            {
                colors[v + k] = ColorRGBA32(0, 0, 0, 0);
                uvs[v + k] = corners[v + k] = Vector2f(0.0f, 0.0f);
            }
            continue;
        }
        const ColorRGBAf a = ToFloat(instance.color), b = ToFloat(instance.lightmapColor);
        // Tree colour and lightmap colour are multiplied per channel, alpha included: 0.8 and 0.5
        // give 0.4.
        const ColorRGBA32 color(ColorRGBAf(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a));
        const float ws = instance.widthScale, hs = instance.heightScale;
        const float hw = p->treeWidth * ws * 0.5f, hh = p->treeHeight * hs * 0.5f;
        // A wider than high tree stands in a square quad.
        const float pad = p->treeWidth > p->treeHeight ? (p->treeWidth - p->treeHeight) * 0.5f : 0.0f;
        const float size = std::max(p->treeWidth, p->treeHeight);
        // Distances from the tree's position up and down to the quad's edges. With width 6, height
        // 4, visible height 3.5 and scales of 1, pad is 1, top 4.5 and bottom 1.5: together 6, the
        // square's side. A tree 4 wide and 10 high has no pad and keeps its own height.
        const float top = hs * (p->treeVisibleHeight + pad), bottom = hs * (p->treeHeight - p->treeVisibleHeight + pad);
        const float s = ws * size * 0.5f;
        // Without an imposter texture, or with no area for this prototype, the empty rectangle
        // puts all four corners at u = 0.
        const Rectf r = areas != nullptr && instance.index < (int)areas->size() ? (*areas)[instance.index] : Rectf(0, 0, 0, 0);
        for (int k = 0; k < 4; ++k)
            colors[v + k] = color;
        // The uv's y carries the quad's half size, not a texture coordinate.
        uvs[v + 0] = Vector2f(r.x, -s);
        uvs[v + 1] = Vector2f(r.x + r.width, -s);
        uvs[v + 2] = Vector2f(r.x, s);
        uvs[v + 3] = Vector2f(r.x + r.width, s);
        corners[v + 0] = Vector2f(-hw, -bottom);
        corners[v + 1] = Vector2f(hw, -bottom);
        corners[v + 2] = Vector2f(-hw, top);
        corners[v + 3] = Vector2f(hw, top);
        // The tree reaches from visible height minus height up to visible height, so the box is
        // centred halfway. Height 10 and visible height 9 span -1 to 9 around 4, with a half
        // height of 5. The half width serves x and z alike.
        const AABB box(Vector3f(w.x, w.y + hs * (p->treeVisibleHeight - 0.5f * p->treeHeight), w.z), Vector3f(hw, hh, hw));
        // The first usable tree replaces the initial box; growing that one instead would stretch
        // the bounds to the world origin. When no tree is usable the bounds stay a point at the
        // origin.
        if (first)
            bounds = box;
        else
        {
            bounds.Encapsulate(box.GetMin());
            bounds.Encapsulate(box.GetMax());
        }
        first = false;
        if (withIndices)
            AppendQuadIndices(indices, (uint32_t)t);
    }
    mesh.SetBounds(bounds);
    mesh.MarkChannelsChanged(kBillboardChannels, withIndices);
    if (withIndices)
        SetBatchIndices(mesh, indices);
}

// Spreads the instances over as many meshes as needed, in their given order, reusing the meshes
// already there. The division rounds up: with a limit of 100, 250 trees would take three meshes,
// the last holding 50. No instances means no meshes, and the old ones are destroyed.
void TreeRenderer::BuildBatch(std::vector<Mesh*>& meshes, const std::vector<TreeInstance>& instances, bool withIndices) const
{
    const size_t chunk = kMaxTreesPerBillboardMesh;
    const size_t needed = (instances.size() + chunk - 1) / chunk;
    while (meshes.size() > needed)
    {
        Object::Destroy(meshes.back());
        meshes.pop_back();
    }
    while (meshes.size() < needed)
        meshes.push_back(NewBillboardMesh());
    for (size_t m = 0; m < needed; ++m)
    {
        const size_t begin = m * chunk, end = std::min(instances.size(), begin + chunk);
        BuildBillboardMesh(*meshes[m], instances.data() + begin, end - begin, withIndices);
    }
}

// Builds the meshes only when the leaf is not in use yet, but lists it as visible on each call.
// The new meshes have no indices, so SortBillboards must run before they can show anything; -1
// equals none of the nine directions and so marks them unsorted.
void TreeRenderer::EnsureLeafBillboards(TreePartitionNode& leaf)
{
    if (leaf.inUse == 0)
    {
        leaf.ReleaseBillboards();
        BuildBatch(leaf.billboardMeshes, leaf.instances, false);
        leaf.sortedDirection = -1;
    }
    leaf.inUse = 1;
    m_VisibleLeaves.push_back(&leaf);
}

// Orders the trees by their position along the direction, lowest first, ignoring height. For
// direction 5, (1, 0, 0), a tree at x 0.2 comes before one at 0.7. The leaf's instances keep their
// own order; only the meshes change.
void TreeRenderer::SortBillboards(TreePartitionNode& leaf, int direction)
{
    const TreeSpace space = Space();
    std::vector<std::pair<uint32_t, float>> pairs;
    pairs.reserve(leaf.instances.size());
    const Vector3f& d = ViewingDirection(direction);
    for (uint32_t i = 0; i < (uint32_t)leaf.instances.size(); ++i)
    {
        const Vector3f& position = leaf.instances[i].position;
        pairs.push_back(std::make_pair(i, position.x * d.x + position.y * 0.0f + position.z * d.z));
    }
    // Direction 4 makes every key 0. Skipping the sort keeps the instance order, which std::sort
    // does not promise for equal keys.
    if (direction != 4)
        std::sort(pairs.begin(), pairs.end(),
                  [](const std::pair<uint32_t, float>& a, const std::pair<uint32_t, float>& b) { return a.second < b.second; });
    if (leaf.instances.size() > (size_t)kMaxTreesPerBillboardMesh)
    {
        // Quads index only their own mesh: a batch of several meshes is
        // rewritten in the new order so that mesh after mesh is back to front.
        std::vector<TreeInstance> ordered;
        ordered.reserve(pairs.size());
        for (const std::pair<uint32_t, float>& pair : pairs)
            ordered.push_back(leaf.instances[pair.first]);
        BuildBatch(leaf.billboardMeshes, ordered, true);
        return;
    }
    // A leaf without trees has no mesh 0 to write to.
    if (leaf.billboardMeshes.empty())
        return;
    dynamic_array<uint16_t> indices(kMemTerrainTemp);
    indices.reserve(pairs.size() * 6);
    // With a single mesh the vertices stay and only the indices are rewritten. Order 2, 0 gives 8,
    // 9, 10, 10, 9, 11 and then 0, 1, 2, 2, 1, 3. Trees without a usable prototype are left out
    // here as in BuildBillboardMesh.
    for (const std::pair<uint32_t, float>& pair : pairs)
        if (space.UsablePrototype(leaf.instances[pair.first]) != nullptr)
            AppendQuadIndices(indices, pair.first);
    SetBatchIndices(*leaf.billboardMeshes[0], indices);
}
