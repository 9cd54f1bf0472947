/*
 * Draws a mesh for a renderer, replacing it with a pre-scaled copy when the transform has a
 * non-uniform scale. RefreshMesh keeps m_CachedMesh in step with the m_Mesh reference and
 * registers the renderer as a user of the mesh, so that mesh messages reach the handlers here.
 * Those handlers and the transform handler only set flags; GetMeshForRendering acts on them at the
 * next draw, when it reuses, rebuilds or drops the copy. Renderers with subset indices draw parts
 * of a combined mesh and do not enter the scale check.
 */
#include "Runtime/MeshRenderer/MeshRenderer.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshComponentEntries.h"
#include "Runtime/GfxDevice/DrawBatchQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/MeshDrawing/MeshDrawing.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CLASS_WITH_CALLBACKS(MeshRenderer, &MeshRenderer::InitializeClass, nullptr)

namespace
{
// Hide flags of the pre-scaled copy: not saved, not shown, not unloaded.
const int kScaledMeshHideFlags = 13;
// Largest difference per element for a scale matrix to count as unchanged.
const float kScaleMatrixEpsilon = 1e-5f;

// The cast is unchecked. It holds because the handlers are registered under ClassID::MeshRenderer.
MeshRenderer& AsMeshRenderer(Object* receiver)
{
    return *static_cast<MeshRenderer*>(receiver);
}

void HandleTransformChanged(Object* receiver, int, const MessagePayload& payload)
{
    AsMeshRenderer(receiver).OnTransformChanged(payload.GetInt());
}

void HandleMeshBoundsChanged(Object* receiver, int, const MessagePayload&)
{
    AsMeshRenderer(receiver).OnMeshBoundsChanged();
}

void HandleMeshDeleted(Object* receiver, int, const MessagePayload&)
{
    AsMeshRenderer(receiver).OnMeshDeleted();
}

void HandleMeshChanged(Object* receiver, int, const MessagePayload&)
{
    AsMeshRenderer(receiver).OnMeshChanged();
}

// The component passed in must be a MeshRenderer; nothing here checks it.
PPtr<Mesh> GetRendererMesh(Orrex::Component& renderer)
{
    return static_cast<MeshRenderer&>(renderer).GetSharedMesh();
}

void SetRendererMesh(Orrex::Component& renderer, PPtr<Mesh> mesh)
{
    static_cast<MeshRenderer&>(renderer).SetSharedMesh(mesh);
}

bool MatricesClose(const Matrix4x4f& a, const Matrix4x4f& b)
{
    for (int i = 0; i < 16; ++i)
    {
        if (std::fabs(a.m_Data[i] - b.m_Data[i]) > kScaleMatrixEpsilon)
            return false;
    }
    return true;
}
} // namespace

// m_CheckScale starts true so that the first draw looks at the transform's scale.
MeshRenderer::MeshRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(kRendererMesh, label, mode)
    , m_MeshUserNode(this)
    , m_CachedMesh(nullptr)
    , m_ScaledMesh(nullptr)
    , m_CheckScale(true)
    , m_MeshChanged(false)
{
}

// The node is a member, so it has to leave the mesh's user list before its memory goes, or the
// list would keep a dangling entry.
MeshRenderer::~MeshRenderer()
{
    DestroyScaledMesh();
    m_MeshUserNode.RemoveFromList();
}

void MeshRenderer::InitializeClass()
{
    RegisterMessageCallback(ClassID::MeshRenderer, kOnTransformChanged, &HandleTransformChanged,
                            kMessageParameterInt);
    RegisterMessageCallback(ClassID::MeshRenderer, kOnDidModifyMeshBounds, &HandleMeshBoundsChanged);
    RegisterMessageCallback(ClassID::MeshRenderer, kOnDidModifyMeshDelete, &HandleMeshDeleted);
    RegisterMessageCallback(ClassID::MeshRenderer, kOnDidModifyMesh, &HandleMeshChanged);

    MeshComponentEntries& meshEntries = GetMeshComponentEntries();
    meshEntries.getRendererMesh = &GetRendererMesh;
    meshEntries.setRendererMesh = &SetRendererMesh;

    DrawBatchRenderers& batchEntries = GetDrawBatchRenderers();
    batchEntries.renderBatchedMeshes = &MeshRenderer::RenderMultiple;
}

void MeshRenderer::PostLoad(int mode)
{
    Super::PostLoad(mode);
    RefreshMesh();
}

void MeshRenderer::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    RefreshMesh();
}

// Called after loading and after each assignment of m_Mesh. Setting the same mesh again costs
// nothing and keeps the scaled copy. A change inside the same mesh is not seen here, since only
// pointers are compared; OnMeshChanged covers that.
void MeshRenderer::RefreshMesh()
{
    Mesh* mesh = m_Mesh;
    if (mesh == m_CachedMesh)
        return;
    m_CachedMesh = mesh;
    m_CheckScale = true;
    m_MeshChanged = true;
    m_TransformDirty = true;
    MarkBoundsChanged();
    // The single node can be in one list at a time, so it leaves the old mesh before joining the
    // new one. With no new mesh it stays unlinked.
    m_MeshUserNode.RemoveFromList();
    if (mesh != nullptr)
        mesh->AddObjectUser(m_MeshUserNode);
}

void MeshRenderer::OnTransformChanged(int changeMask)
{
    // Other changes leave the flag as it is, so moving an object does not rebuild its scaled copy.
    if ((changeMask & kScaleChanged) != 0)
        m_CheckScale = true;
    MarkTransformChanged();
}

void MeshRenderer::OnMeshChanged()
{
    m_CheckScale = true;
    // The scale may be the same as before, so this flag is what forces the copy to be rebuilt from
    // the new contents.
    m_MeshChanged = true;
    MarkTransformChanged();
}

void MeshRenderer::DestroyScaledMesh()
{
    if (m_ScaledMesh == nullptr)
        return;
    // A sweep of every object (a shutdown) may have taken the copy first.
    Mesh* copy = m_ScaledMesh->mesh;
    // The pointer may already be dangling, so it is compared with what the instance ID finds and
    // not dereferenced before they match.
    if (Object::FindByInstanceIDLocked(m_ScaledMesh->instanceID) == copy)
        Object::DestroyLocked(copy);
    ORREX_DELETE(m_ScaledMesh, kMemRenderer);
    m_ScaledMesh = nullptr;
}

// Returns null without a mesh, else either the shared mesh or the renderer's own scaled copy. The
// copy stays owned by this renderer and may be destroyed by a later call.
Mesh* MeshRenderer::GetMeshForRendering()
{
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr)
        return nullptr;
    // While no check is pending, the last decision stands: the copy if there is one, else the mesh
    // itself.
    if (!m_CheckScale || !GetSubsetIndices().empty())
        return m_ScaledMesh != nullptr ? m_ScaledMesh->mesh : mesh;

    m_CheckScale = false;
    const Transform* transform = GetRenderingTransform();
    Matrix4x4f matrix;
    Matrix4x4f scaleOnly;
    float uniformScale = 1.0f;
    // Without a transform the type is 0, which leads to the unscaled mesh.
    const int type =
        transform != nullptr ? transform->GetLocalToWorldMatrixSeparateScale(matrix, scaleOnly, uniformScale) : 0;
    if ((type & kNonUniformScaleTransform) == 0)
    {
        DestroyScaledMesh();
        // No copy is left that could be out of date, so the pending mesh change is settled too.
        m_MeshChanged = false;
        return mesh;
    }
    // The comparison is with the matrix last baked, not the last one seen, so small steps add up
    // until they pass the limit. An element going from 1 to 1.000001 keeps the copy; 1 to 1.001
    // rebuilds it.
    if (m_ScaledMesh != nullptr && !m_MeshChanged && MatricesClose(m_ScaledMesh->matrix, scaleOnly))
        return m_ScaledMesh->mesh;
    // The copy is created once and refilled on later changes. Its instance ID is stored so that
    // DestroyScaledMesh can tell whether it still exists.
    if (m_ScaledMesh == nullptr)
    {
        Mesh* copy = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        copy->Reset();
        copy->PostLoad(4);
        copy->SetHideFlags(kScaledMeshHideFlags);
        m_ScaledMesh = ORREX_NEW(ScaledMeshData, kMemRenderer)();
        m_ScaledMesh->mesh = copy;
        m_ScaledMesh->instanceID = copy->GetInstanceID();
    }
    m_MeshChanged = false;
    m_ScaledMesh->matrix = scaleOnly;
    m_ScaledMesh->mesh->CopyTransformed(*mesh, scaleOnly);
    return m_ScaledMesh->mesh;
}

void MeshRenderer::UpdateLocalAABB()
{
    AABB& bounds = m_TransformInfo.localAABB;
    if (m_CachedMesh == nullptr)
    {
        bounds = AABB(Vector3f::zero, Vector3f::zero);
        return;
    }
    const int subMeshCount = m_CachedMesh->GetSubMeshCount();
    if (GetSubsetIndices().empty() || subMeshCount == 0)
    {
        bounds = m_CachedMesh->GetBounds();
        return;
    }
    // A subset index past the combined mesh's submeshes takes the last one.
    const auto subMeshBounds = [&](int material) -> const AABB& {
        // The limit is at least 0 because a mesh without submeshes returned earlier.
        const int index = std::min(GetSubsetIndex(material), subMeshCount - 1);
        return m_CachedMesh->GetSubMesh(index).localAABB;
    };
    // With no material the box of subset 0 is used as well.
    if (GetMaterialCount() <= 1)
    {
        bounds = subMeshBounds(0);
        return;
    }
    Vector3f minimum = subMeshBounds(0).GetMin();
    Vector3f maximum = subMeshBounds(0).GetMax();
    for (int i = 1; i < GetMaterialCount(); ++i)
    {
        const AABB& box = subMeshBounds(i);
        minimum = Min(minimum, box.GetMin());
        maximum = Max(maximum, box.GetMax());
    }
    // The extent is half the size: corners (0, 0, 0) and (4, 2, 2) give center (2, 1, 1) and
    // extent (2, 1, 1).
    bounds.m_Center = (minimum + maximum) * 0.5f;
    bounds.m_Extent = (maximum - minimum) * 0.5f;
}

void MeshRenderer::Render(int subsetIndex, const ChannelAssigns& channels)
{
    Mesh* mesh = GetMeshForRendering();
    if (mesh == nullptr)
        return;
    // Set before the draw so that it applies to it, and only once there is a mesh to draw.
    if (m_CustomProperties != nullptr)
        GetGfxDevice().SetMaterialProperties(*m_CustomProperties);
    MeshDrawing::DrawSubMesh(channels, *mesh, subsetIndex);
}

// Renderers that share a combined mesh return the same number, the mesh's instance ID; 0 means not
// batched.
int MeshRenderer::GetStaticBatchIndex() const
{
    if (!GetSubsetIndices().empty() && m_CachedMesh != nullptr)
        return m_CachedMesh->GetInstanceID();
    return 0;
}
