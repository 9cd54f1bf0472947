/*
 * Builds, draws and destroys renderers that exist for a single mesh draw. The constructor works
 * out the transform type, bounds and scene node once, since nothing updates them later, and links
 * the renderer to its mesh so that it learns when the mesh is destroyed. AddIntermediateRenderer
 * hands it to the camera's or the scene's list, which owns it from then on.
 * ClearIntermediateRenderers deletes it, and the destructor unlinks it from the mesh.
 */
#include "Runtime/Camera/IntermediateRenderer.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/MeshDrawing/MeshDrawing.h"
#include "Runtime/Math/TransformType.h"
#include "Runtime/Core/Utilities/MemoryPool.h"

#include <algorithm>
#include <cmath>

namespace
{
const int kPoolBlockBytes = 65536;
const float kTransformTypeEpsilon = 1e-5f;

MemoryPool& GetPool()
{
    // Local to the function, so the pool is made at the first allocation. Both operators go
    // through it, so a block returns to the pool it came from.
    static MemoryPool pool(false, "IntermediateRenderer", (int)sizeof(IntermediateRenderer), kPoolBlockBytes,
                           kMemRenderer);
    return pool;
}

// The transform type of a matrix by its axis lengths, with the scale its
// inverse undoes: 1 (s 1) for unit axes, 3 (s the shortest) for a uniform
// scale, 5 (s 1) otherwise or for an axis of length 0.
int ComputeTransformType(const Matrix4x4f& matrix, float& scale)
{
    const float lengths[3] = {Magnitude(matrix.GetAxisX()), Magnitude(matrix.GetAxisY()),
                              Magnitude(matrix.GetAxisZ())};
    const float shortest = std::min({lengths[0], lengths[1], lengths[2]});
    const float longest = std::max({lengths[0], lengths[1], lengths[2]});
    scale = 1.0f;
    // Handled first because the shortest length is a divisor below, and its inverse would be taken
    // by the constructor.
    if (shortest == 0.0f)
        return kNoScaleTransform | kNonUniformScaleTransform;
    bool unit = true;
    for (float length : lengths)
        unit = unit && std::fabs(length - 1.0f) <= kTransformTypeEpsilon;
    if (unit)
        return kNoScaleTransform;
    // Compares the ratio and not the difference, so the tolerance doesn't depend on size. Lengths
    // 2, 2, 2 give ratio 1, a uniform scale of 2 and an invScale of 0.5; lengths 1, 1, 2 give
    // ratio 2 and count as non-uniform with scale 1.
    if (longest / shortest < 1.0f + kTransformTypeEpsilon)
    {
        scale = shortest;
        return kNoScaleTransform | kUniformScaleTransform;
    }
    return kNoScaleTransform | kNonUniformScaleTransform;
}

AABB BoundsOf(const Mesh* mesh)
{
    return mesh != nullptr ? mesh->GetBounds() : AABB(Vector3f::zero, Vector3f::zero);
}
} // namespace

void* IntermediateRenderer::operator new(size_t size)
{
    return GetPool().Allocate(size);
}

void IntermediateRenderer::operator delete(void* block)
{
    GetPool().Deallocate(block);
}

IntermediateRenderer::IntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, PPtr<Material> material,
                                           uint32_t layer, bool castShadows, bool receiveShadows, int subMeshIndex)
    : IntermediateRenderer(matrix, mesh, BoundsOf(mesh), material, layer, castShadows, receiveShadows, subMeshIndex)
{
}

IntermediateRenderer::IntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds,
                                           PPtr<Material> material, uint32_t layer, bool castShadows,
                                           bool receiveShadows, int subMeshIndex)
    : BaseRenderer(kRendererIntermediate)
    , m_Node()
    , m_MeshUserNode(this)
    , m_Material(material)
    , m_Mesh(mesh)
    , m_Layer(layer > 31 ? 0 : layer)
    , m_SubMeshIndex(subMeshIndex)
{
    m_CastShadows = castShadows;
    m_ReceiveShadows = receiveShadows;
    // The link lets the mesh report its destruction, which clears m_Mesh through OnMeshEvent. The
    // index can be checked only with a mesh: with three submeshes, 3 or -1 becomes 0, and without
    // a mesh it stays as given.
    if (mesh != nullptr)
    {
        mesh->AddIntermediateUser(m_MeshUserNode);
        if (subMeshIndex < 0 || subMeshIndex >= mesh->GetSubMeshCount())
            m_SubMeshIndex = 0;
    }

    TransformInfo& info = m_TransformInfo;
    info.worldMatrix = matrix;
    float scale = 1.0f;
    info.transformType = ComputeTransformType(matrix, scale);
    info.invScale = 1.0f / scale;
    info.localAABB = localBounds;
    // The world box is derived from the given local box, which may differ from the mesh's own
    // bounds.
    TransformAABB(localBounds, matrix, info.worldAABB);

    m_Node.renderer = this;
    m_Node.layer = m_Layer;
    m_Node.occlusionIndex = -1;
    m_Node.isIntermediate = true;
    RendererBecameVisible();
    // UpdateTransformInfo does nothing in this class, so the values set above are final and must
    // not be left marked as outdated.
    m_TransformDirty = false;
    m_BoundsDirty = false;
}

IntermediateRenderer::~IntermediateRenderer()
{
    m_IsVisibleInScene = false;
    // The block is a member: the base must not free it.
    m_CustomProperties = nullptr;
    // Without this the mesh would keep a link into freed memory.
    m_MeshUserNode.RemoveFromList();
}

void IntermediateRenderer::SetPropertyBlock(const MaterialPropertyBlock& block)
{
    // Copied first, so the caller may change or drop its block before the draw happens.
    m_Properties.CopyFrom(block);
    m_CustomProperties = &m_Properties;
}

void IntermediateRenderer::Render(int, const ChannelAssigns& channels)
{
    // The mesh may have been destroyed between the request and the draw; then nothing is drawn.
    if (m_Mesh == nullptr)
        return;
    if (m_CustomProperties != nullptr)
        GetGfxDevice().SetMaterialProperties(*m_CustomProperties);
    MeshDrawing::DrawSubMesh(channels, *m_Mesh, m_SubMeshIndex);
}

void IntermediateRenderer::OnMeshEvent(Event event)
{
    if (event == kMeshDestroyed)
        OnMeshDeleted();
}

void AddIntermediateRenderer(IntermediateRenderer* renderer, Camera* camera)
{
    if (camera != nullptr)
    {
        camera->GetIntermediateRenderers().push_back(renderer);
        return;
    }
    // Without a camera or a scene nobody would own the renderer, so it is deleted at once. Callers
    // must therefore not use the pointer after this call.
    if (Orrex::Scene* scene = Orrex::GetScenePtr())
        scene->GetIntermediateRenderers().push_back(renderer);
    else
        delete renderer;
}

void ClearIntermediateRenderers(IntermediateRenderers& list, size_t first)
{
    for (size_t i = first; i < list.size(); ++i)
        delete list[i];
    // With five entries and first = 2, entries 2 to 4 are deleted and two remain. The check keeps
    // resize from growing the list with null pointers when first is past its end.
    if (first < list.size())
        list.resize(first);
}
