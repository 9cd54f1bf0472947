/*
 * Keeps a renderer component's scene node in step with the state it depends on. A renderer that
 * should enter the scene is linked into a global update list, and UpdateAllRenderers empties that
 * list, letting each renderer add, refresh or drop its node. Leaving the scene does not wait for
 * that pass. Movement and size changes only set dirty flags here and in the scene, which asks for
 * new bounds at its next cull. The shared state is m_SceneHandle: -1 means no node, and code that
 * touches the node tests it together with the scene pointer.
 */
#include "Runtime/Camera/Renderer.h"

#include "Runtime/Camera/LODGroup.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/AnimationCulling.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/CullingDepth.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/GameCode/PrimitiveCreation.h"
#include "Runtime/GfxDevice/DrawBatchQueue.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/PropertyNames/MaterialPropertyBlock.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CLASS_WITH_CALLBACKS(Renderer, &Renderer::InitializeClass, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Renderer)

namespace
{
// Renderers whose registration must be looked at by the next update pass.
List<Renderer> g_RendererUpdateList;
// Null until InitRendererIdentityTransform runs and again after clean-up, so users of
// GetRenderingTransform have to accept null.
Transform* g_IdentityTransform = nullptr;

void OnTransformChanged(Object* receiver, int, const MessagePayload&)
{
    static_cast<Renderer*>(receiver)->MarkTransformChanged();
}

// The node holds its own copy of the layer, which culling reads instead of asking the renderer.
// The copy is renewed here at once, without waiting for the update pass.
void OnLayersChanged(Object* receiver, int, const MessagePayload&)
{
    Renderer& renderer = *static_cast<Renderer*>(receiver);
    Orrex::Scene* scene = Orrex::GetScenePtr();
    if (renderer.GetSceneHandle() != -1 && scene != nullptr)
        scene->GetNode(renderer.GetSceneHandle()).layer = renderer.GetLayer();
}

// The draw-batch queue reaches the renderers through these.
int GetKindOfRenderer(const BaseRenderer& renderer)
{
    return renderer.GetRendererType();
}

void RenderWithOwnDraw(BaseRenderer& renderer, int subMeshIndex, const ChannelAssigns& pass)
{
    renderer.Render(subMeshIndex, pass);
}

// One NaN or infinite component is enough to reject the vector.
bool IsFinite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The default material of a new primitive; the slot list grows to hold it.
void SetPrimitiveMaterial(Orrex::Component& renderer, int materialInstanceID, int index)
{
    // The cast is unchecked: the component handed in must be a Renderer.
    Renderer& target = static_cast<Renderer&>(renderer);
    if (index < 0)
        return;
    // With one slot and index 2 the list grows to three, and slot 1 stays null.
    if (index >= target.GetMaterialCount())
        target.SetMaterialCount(index + 1);
    target.SetMaterial(index, PPtr<Material>(materialInstanceID));
}

} // namespace

// A new renderer is enabled and visible but has no node and is not in the update list. It enters
// the scene only after PostLoad or a later state change links it.
Renderer::Renderer(RendererType type, MemLabelId label, ObjectCreationMode mode)
    : Orrex::Component(label, mode)
    , BaseRenderer(type)
    , m_SceneHandle(-1)
    , m_UpdateListNode(this)
    , m_Enabled(true)
    , m_Visible(true)
    , m_UseLightProbes(false)
    , m_LastLightProbeTetIndex(-1)
{
}

// The scene is called directly instead of through RemoveFromScene, which could send the invisible
// message from an object that is being destroyed.
Renderer::~Renderer()
{
    // Visible nodes point at renderers: a cull or render under way must not
    // reach this one after it is freed.
    if (GetCullingAndRenderingDepth() != 0)
        FlushEveryCuller();
    // The update list, the LOD group and the animation each refer to this renderer, so all three
    // must drop it before the memory goes.
    m_UpdateListNode.RemoveFromList();
    if (m_LODGroup != nullptr)
        m_LODGroup->RemoveFromCachedRenderers(this);
    if (m_CullingAnimation != nullptr)
        m_CullingAnimation->RemoveCullingRenderer(this);
    // Deleted without being deactivated first (the clean-up deletes what
    // came from files as it is): the scene keeps no node of it.
    if (m_SceneHandle != -1)
        if (Orrex::Scene* scene = Orrex::GetScenePtr())
            scene->RemoveRenderer(m_SceneHandle);
}

// The pointer is good only until the node list changes: an added node may move the storage, and a
// removal may put another renderer's node in this slot.
SceneNode* Renderer::GetSceneNode() const
{
    Orrex::Scene* scene = Orrex::GetScenePtr();
    return m_SceneHandle != -1 && scene != nullptr ? &scene->GetNode(m_SceneHandle) : nullptr;
}

void Renderer::InitializeClass()
{
    RegisterMessageCallback(ClassID::Renderer, kOnTransformChanged, &OnTransformChanged, kMessageParameterInt);
    RegisterMessageCallback(ClassID::Renderer, kOnLayersChanged, &OnLayersChanged);
    // The batch queue and the primitive creation code call through these function pointers, so
    // they must be set before either of them handles a renderer.
    DrawBatchRenderers& batchEntries = GetDrawBatchRenderers();
    batchEntries.getRendererKind = &GetKindOfRenderer;
    batchEntries.render = &RenderWithOwnDraw;
    GetPrimitiveComponentSetters().setMaterial = &SetPrimitiveMaterial;
}

void Renderer::Reset()
{
    Super::Reset();
    SetMaterialCount(1);
}

void Renderer::PostLoad(int mode)
{
    Super::PostLoad(mode);
    if ((mode & 1) == 0)
        SetVisible(m_Visible);
    // An active object is linked even when disabled or already registered. The update pass then
    // decides through ShouldBeInScene, and an existing node is refreshed with the loaded values.
    SetInUpdateList(IsGameObjectActive());
}

void Renderer::CheckConsistency()
{
    Super::CheckConsistency();
    SyncSubsetIndices();
}

// Unlinking comes last: the invisible callback sent by RemoveFromScene may link the renderer
// again, and a deactivated one must not stay in the list.
void Renderer::Deactivate(int mode)
{
    Super::Deactivate(mode);
    RemoveFromScene();
    SetInUpdateList(false);
}

void Renderer::SupportedMessagesDidChange(uint32_t mask)
{
    Super::SupportedMessagesDidChange(mask);
    Orrex::Scene* scene = Orrex::GetScenePtr();
    if (m_SceneHandle != -1 && scene != nullptr)
        scene->GetNode(m_SceneHandle).needsWillRender = (mask & Orrex::kWantsWillRenderObject) != 0;
}

uint32_t Renderer::GetLayer() const
{
    const Orrex::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetLayer() : 0;
}

// One visible renderer is enough to switch the animation on directly. Losing one, in
// RendererBecameInvisible, only asks the animation to check again.
void Renderer::RendererBecameVisible()
{
    BaseRenderer::RendererBecameVisible();
    if (m_CullingAnimation != nullptr)
        m_CullingAnimation->SetVisible(true);
    SendMessage(kOnBecameVisible, MessagePayload::None());
}

void Renderer::RendererBecameInvisible()
{
    BaseRenderer::RendererBecameInvisible();
    SendMessage(kOnBecameInvisible, MessagePayload::None());
    if (m_CullingAnimation != nullptr)
        m_CullingAnimation->CheckRendererVisibility();
}

// Works in two stages: world bounds come from the full matrix first, then a scaled transform has
// its matrix and local bounds replaced by the form used for drawing. The world bounds must
// therefore be computed before the second stage.
void Renderer::UpdateTransformInfo()
{
    const Transform* transform = GetRenderingTransform();
    TransformInfo& info = m_TransformInfo;
    // A non-uniform transform is rebuilt even when it is not dirty, because the previous call left
    // a matrix without that scale in info.worldMatrix.
    if (m_TransformDirty || (info.transformType & kNonUniformScaleTransform) != 0)
    {
        info.invScale = 1.0f;
        info.worldMatrix = transform != nullptr ? transform->GetLocalToWorldMatrixAndType(info.transformType)
                                                : Matrix4x4f::identity;
        // Without a transform nothing sets the type, so it is reset here; a stale scale flag would
        // otherwise remain.
        if (transform == nullptr)
            info.transformType = kNoScaleTransform;
    }
    if (m_BoundsDirty)
        UpdateLocalAABB();
    TransformAABB(info.localAABB, info.worldMatrix, info.worldAABB);
    if (transform != nullptr && (info.transformType & (kUniformScaleTransform | kNonUniformScaleTransform)) != 0)
    {
        // Drawn with a pre-scaled mesh: the matrix keeps no non-uniform
        // scale and the local bounds take it instead.
        Matrix4x4f scaleOnly;
        float uniformScale = 1.0f;
        const int type = transform->GetLocalToWorldMatrixSeparateScale(info.worldMatrix, scaleOnly, uniformScale);
        info.invScale = 1.0f / uniformScale;
        if ((type & kNonUniformScaleTransform) != 0)
        {
            // The bounds are computed anew so that the scale is applied to unscaled values. An
            // extent of 1 under a scale of 2 gives 2 on every call, where scaling the stored
            // result again would give 4.
            UpdateLocalAABB();
            TransformAABB(info.localAABB, scaleOnly, info.localAABB);
        }
    }
}

// All three conditions must hold. SetVisible and UpdateSceneRegistration both decide by this test.
bool Renderer::ShouldBeInScene() const
{
    return m_Enabled && m_Visible && IsGameObjectActive();
}

// Passing the unchanged m_Visible to SetVisible makes it compare the wanted state with the current
// one again, now with the new enabled flag.
void Renderer::SetEnabled(bool enabled)
{
    m_Enabled = enabled;
    SetVisible(m_Visible);
}

// Joining the scene is deferred to the update pass, while leaving it happens here. A renderer
// shown and then hidden before the pass has no node yet, so the second call returns early and
// leaves it linked; UpdateSceneRegistration then finds that it should not be in the scene and adds
// nothing.
void Renderer::SetVisible(bool visible)
{
    m_Visible = visible;
    const bool want = ShouldBeInScene();
    const bool have = m_SceneHandle != -1;
    if (want == have)
        return;
    if (want)
        SetInUpdateList(true);
    else
    {
        RemoveFromScene();
        SetInUpdateList(false);
        // RemoveFromScene notifies the animation only if the renderer was visible; this check
        // covers the other case too.
        if (m_CullingAnimation != nullptr)
            m_CullingAnimation->CheckRendererVisibility();
    }
}

// Asking for the present state does nothing, so a renderer is never linked twice.
void Renderer::SetInUpdateList(bool inList)
{
    if (inList == m_UpdateListNode.IsInList())
        return;
    if (inList)
        g_RendererUpdateList.insert(g_RendererUpdateList.begin(), m_UpdateListNode);
    else
        m_UpdateListNode.RemoveFromList();
}

void Renderer::UpdateAllRenderers()
{
    ListNode<Renderer>* node = g_RendererUpdateList.begin().GetNode();
    ListNode<Renderer>* const end = g_RendererUpdateList.end().GetNode();
    while (node != end)
    {
        // A renderer that links itself again goes to the front, behind the
        // walk, and waits for the next pass.
        ListNode<Renderer>* next = node->GetNext();
        // Unlinked before the call, so that a renderer wanting another pass can link itself again
        // from inside UpdateSceneRegistration.
        node->RemoveFromList();
        node->GetData()->UpdateSceneRegistration();
        node = next;
    }
}

void Renderer::UpdateSceneRegistration()
{
    if (!ShouldBeInScene())
    {
        RemoveFromScene();
        return;
    }
    Orrex::Scene* scene = Orrex::GetScenePtr();
    if (scene == nullptr)
        return;
    if (m_SceneHandle == -1)
        m_SceneHandle = scene->AddRenderer(*this);
    RefreshSceneNode();
}

// Copies everything the cull reads from the renderer into its node: bounds, layer, message flag
// and LOD data. Storing the bounds also clears the node's dirty flag.
void Renderer::RefreshSceneNode()
{
    Orrex::Scene* scene = Orrex::GetScenePtr();
    if (m_SceneHandle == -1 || scene == nullptr)
        return;
    AABB bounds;
    GetWorldAABB(bounds);
    scene->SetRendererAABB(m_SceneHandle, bounds);
    SceneNode& node = scene->GetNode(m_SceneHandle);
    Orrex::GameObject* gameObject = GetGameObjectPtr();
    node.needsWillRender =
        gameObject != nullptr && (gameObject->GetSupportedMessages() & Orrex::kWantsWillRenderObject) != 0;
    node.layer = GetLayer();
    // Zeroed first because a LOD mask of 0 lets the node pass the LOD test. A renderer that has
    // left its group would otherwise still be hidden by the old mask.
    node.lodGroup = 0;
    node.lodMask = 0;
    if (m_LODGroup != nullptr)
        m_LODGroup->GetLODInfoForRenderer(*this, node.lodGroup, node.lodMask);
}

void Renderer::RemoveFromScene()
{
    if (m_SceneHandle == -1)
        return;
    // Read before the node goes. The handle is cleared before the callback below, so a script that
    // disables this renderer again finds no node and the removal is not repeated.
    const bool wasVisible = m_IsVisibleInScene;
    if (Orrex::Scene* scene = Orrex::GetScenePtr())
        scene->RemoveRenderer(m_SceneHandle);
    m_SceneHandle = -1;
    if (wasVisible)
        RendererBecameInvisible();
}

// No bounds are computed here. The scene queues the node once, however often this is called, and
// recomputes at its next cull.
void Renderer::MarkBoundsChanged()
{
    m_BoundsDirty = true;
    Orrex::Scene* scene = Orrex::GetScenePtr();
    if (m_SceneHandle != -1 && scene != nullptr)
        scene->SetDirty(m_SceneHandle);
}

void Renderer::MarkTransformChanged()
{
    m_TransformDirty = true;
    MarkBoundsChanged();
}

void Renderer::SetMaterialCount(int count)
{
    if (count == GetMaterialCount())
        return;
    m_Materials.resize(static_cast<size_t>(count));
    SyncSubsetIndices();
    MarkBoundsChanged();
}

// An empty list means that material i draws subset i and stays empty. Otherwise new entries get
// their own index: {4, 5} grown to three materials becomes {4, 5, 2}, and shrinking drops the
// tail.
void Renderer::SyncSubsetIndices()
{
    if (m_SubsetIndices.empty() || m_SubsetIndices.size() == m_Materials.size())
        return;
    const size_t old = m_SubsetIndices.size();
    m_SubsetIndices.resize(m_Materials.size());
    for (size_t i = old; i < m_SubsetIndices.size(); ++i)
        m_SubsetIndices[i] = static_cast<uint32_t>(i);
    MarkBoundsChanged();
}

// The first call fills the list, so with three materials setting index 1 to 7 gives {0, 7, 2}. A
// list that is not empty also makes GetRenderingTransform use the static batch root instead of the
// game object's transform.
void Renderer::SetSubsetIndex(int index, int subset)
{
    if (m_SubsetIndices.empty())
    {
        m_SubsetIndices.resize(m_Materials.size());
        for (size_t i = 0; i < m_SubsetIndices.size(); ++i)
            m_SubsetIndices[i] = static_cast<uint32_t>(i);
    }
    m_SubsetIndices[index] = static_cast<uint32_t>(subset);
    MarkBoundsChanged();
}

// An index past the end starts from a null material. If the slot already holds this renderer's own
// instance, the same pointer comes back and the list is left alone.
Material* Renderer::InstantiateMaterialAt(int index, bool quiet)
{
    Material* material = index < GetMaterialCount() ? static_cast<Material*>(m_Materials[index]) : nullptr;
    Material* instance = Material::GetInstantiatedMaterial(material, GetInstanceID(), quiet);
    if (instance != material)
    {
        // The maximum keeps the list from shrinking: index 3 with two slots makes four, index 0
        // leaves two.
        SetMaterialCount(std::max(GetMaterialCount(), index + 1));
        m_Materials[index] = instance;
    }
    return instance;
}

Transform* Renderer::GetRenderingTransform() const
{
    if (m_SubsetIndices.empty())
    {
        const Orrex::GameObject* gameObject = GetGameObjectPtr();
        return gameObject != nullptr ? gameObject->GetTransformComponent() : nullptr;
    }
    // The root is resolved on each call, so one that has been destroyed falls through to the
    // shared identity transform.
    if (Transform* root = m_StaticBatchRoot)
        return root;
    return g_IdentityTransform;
}

Matrix4x4f Renderer::GetLocalToWorldMatrix() const
{
    const Transform* transform = GetRenderingTransform();
    return transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f::identity;
}

Matrix4x4f Renderer::GetWorldToLocalMatrix() const
{
    const Transform* transform = GetRenderingTransform();
    return transform != nullptr ? transform->GetWorldToLocalMatrix() : Matrix4x4f::identity;
}

void Renderer::SetLightmapTilingOffset(const Vector4f& value)
{
    const Vector4f& v = m_LightmapTilingOffset;
    if (v.x != value.x || v.y != value.y || v.z != value.z || v.w != value.w)
        m_LightmapTilingOffset = value;
}

void Renderer::SetPropertyBlock(const MaterialPropertyBlock& block)
{
    ORREX_DELETE(m_CustomProperties, kMemRenderer);
    m_CustomProperties = ORREX_NEW(MaterialPropertyBlock, kMemRenderer)();
    m_CustomProperties->CopyFrom(block);
}

void Renderer::ClearPropertyBlock()
{
    ORREX_DELETE(m_CustomProperties, kMemRenderer);
    // Null is how GetOrCreatePropertyBlock knows that it has to make a new block.
    m_CustomProperties = nullptr;
}

// The reference lasts until SetPropertyBlock or ClearPropertyBlock deletes the block.
MaterialPropertyBlock& Renderer::GetOrCreatePropertyBlock()
{
    if (m_CustomProperties == nullptr)
        m_CustomProperties = ORREX_NEW(MaterialPropertyBlock, kMemRenderer)();
    return *m_CustomProperties;
}

Vector3f Renderer::GetLightProbeSamplePosition(const TransformInfo* info)
{
    if (const Transform* anchor = m_LightProbeAnchor)
        return anchor->GetPosition();
    // Bounds the caller already has are used as they are, without the finite test made below for
    // bounds computed here.
    if (info != nullptr)
        return info->worldAABB.m_Center;
    AABB bounds;
    GetWorldAABB(bounds);
    if (IsFinite(bounds.m_Center) && IsFinite(bounds.m_Extent))
        return bounds.m_Center;
    return Vector3f::zero;
}

// Does nothing when the transform exists. It has to run before a static batch without a root asks
// for its transform, or that batch gets null.
void InitRendererIdentityTransform()
{
    if (g_IdentityTransform != nullptr)
        return;
    g_IdentityTransform =
        static_cast<Transform*>(Object::CreateByClassID(ClassID::Transform, 0, kMemBaseObject, kCreateObjectDefault));
    g_IdentityTransform->Reset();
    g_IdentityTransform->SetHideFlags(13);
}

void CleanupRendererIdentityTransform()
{
    if (g_IdentityTransform == nullptr)
        return;
    Object::DestroyLocked(g_IdentityTransform);
    // Cleared so that a later initialization makes a new transform and the matrix getters fall
    // back to identity in between.
    g_IdentityTransform = nullptr;
}

Transform* GetRendererIdentityTransform()
{
    return g_IdentityTransform;
}
