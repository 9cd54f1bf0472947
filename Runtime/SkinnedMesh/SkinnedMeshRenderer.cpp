/*
 * Keeps a skinned renderer's state in step with its mesh, its visibility and its game object.
 * Messages and setters do little work themselves: they set flags, swap the cached mesh pointer or
 * update membership of the skinned list, and the skinning, bounds and drawing code acts on that
 * later. m_Mesh is the stored reference and m_CachedMesh the plain pointer the work is done with,
 * so UpdateCachedMesh has to run after m_Mesh changes. The choices of root transform and of
 * influences per vertex that skinning and bounds share are made here too.
 */
#include "Runtime/SkinnedMesh/SkinnedMeshRenderer.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/MeshSkinning/SkinnedMeshCloth.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/EngineHooks/FrameSubsystems.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/SerializeTransfer/TransferNameConversions.h"
#include "Runtime/ShaderAssets/Material.h"

IMPLEMENT_CLASS_WITH_CALLBACKS(SkinnedMeshRenderer, &SkinnedMeshRenderer::InitializeClass, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(SkinnedMeshRenderer)

namespace
{
// The cast is unchecked; it holds because the callbacks below are registered for this class's ID.
SkinnedMeshRenderer& Receiver(Object* receiver)
{
    return *static_cast<SkinnedMeshRenderer*>(receiver);
}

void OnBecameVisible(Object* receiver, int, const MessagePayload&)
{
    Receiver(receiver).BecameVisible();
}

void OnBecameInvisible(Object* receiver, int, const MessagePayload&)
{
    Receiver(receiver).BecameInvisible();
}

// Only raises m_MeshChanged; the vertices are uploaded again by the next PrepareSkin that may fill
// the buffer.
void OnDidModifyMesh(Object* receiver, int, const MessagePayload&)
{
    Receiver(receiver).MeshWasModified();
}

// Clears the plain pointer so that skinning, bounds and drawing return early instead of reading a
// mesh that is gone.
void OnDidModifyMeshDelete(Object* receiver, int, const MessagePayload&)
{
    Receiver(receiver).MeshWasDeleted();
}

// Gives the player loop a function without arguments; it runs the regular pass only, not the cloth
// pass.
void RefreshRegularPass()
{
    SkinnedMeshRenderer::RefreshSkinnedRenderers(true);
}

const AABB kZeroBox(Vector3f(0, 0, 0), Vector3f(0, 0, 0));

// Without quality settings every influence counts.
const int kBonesPerVertexWithoutSettings = 4;
} // namespace

SkinnedMeshRenderer::SkinnedMeshRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(kRendererSkinnedMesh, label, mode)
    , m_Quality(0)
    , m_UpdateWhenOffscreen(false)
    , m_AABB(kZeroBox)
    , m_DirtyAABB(true)
    , m_CachedMesh(nullptr)
    , m_VBO(nullptr)
    , m_SkinnedVertexCopy(kMemDynamicArray)
    , m_ChannelMask(0)
    , m_MissingChannels(0)
    , m_MeshChanged(false)
    , m_NeedsSkinning(false)
    , m_Visible(false)
    , m_Cloth(nullptr)
    , m_MeshUserNode(this)
    , m_SkinnedListNode(this)
{
}

void SkinnedMeshRenderer::InitializeClass()
{
    RegisterFieldNameConversion("SkinnedMeshRenderer", "m_LodMesh", "m_Mesh");
    RegisterFieldNameConversion("SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen");
    RegisterMessageCallback(ClassID::SkinnedMeshRenderer, kOnBecameVisible, &OnBecameVisible, 0);
    RegisterMessageCallback(ClassID::SkinnedMeshRenderer, kOnBecameInvisible, &OnBecameInvisible, 0);
    RegisterMessageCallback(ClassID::SkinnedMeshRenderer, kOnDidModifyMesh, &OnDidModifyMesh, 0);
    RegisterMessageCallback(ClassID::SkinnedMeshRenderer, kOnDidModifyMeshDelete, &OnDidModifyMeshDelete, 0);
    GetFrameSubsystems().refreshSkinnedMeshes = &RefreshRegularPass;
}

void SkinnedMeshRenderer::Reset()
{
    Super::Reset();
    m_Quality = 0;
    m_UpdateWhenOffscreen = false;
    m_AABB = kZeroBox;
}

// The stored fields have been read by now, so the cached mesh can be taken from m_Mesh and the
// bounds marked for a refresh.
void SkinnedMeshRenderer::PostLoad(int mode)
{
    Super::PostLoad(mode);
    UpdateCachedMesh();
    UpdateSkinnedListMembership(IsGameObjectActive());
    MarkTransformChanged();
}

void SkinnedMeshRenderer::Deactivate(int mode)
{
    Super::Deactivate(mode);
    // Passes false outright, so the renderer leaves the list whatever the game object reports at
    // this moment.
    UpdateSkinnedListMembership(false);
}

void SkinnedMeshRenderer::UpdateSceneRegistration()
{
    const bool active = IsGameObjectActive();
    // Bounds that follow the bones or a root bone are refreshed every frame.
    if (GetEnabled() && active && (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0))
    {
        SetInUpdateList(true);
        MarkTransformChanged();
    }
    // Runs for inactive or disabled renderers too, since this is where they drop out of the list.
    UpdateSkinnedListMembership(active);
    Super::UpdateSceneRegistration();
}

void SkinnedMeshRenderer::BecameVisible()
{
    // Must be set before UpdateSkinnedListMembership, which reads it.
    m_Visible = true;
    if (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0)
        m_TransformDirty = true;
    UpdateSkinnedListMembership(IsGameObjectActive());
    // If the renderer is drawn before a pass reaches it, Render sees this flag and skins at once;
    // PrepareSkin clears it.
    m_NeedsSkinning = true;
    if (m_Cloth != nullptr && m_Cloth->GetRendererPauseCount() > 0)
        m_Cloth->SetRendererVisible(false);
}

void SkinnedMeshRenderer::BecameInvisible()
{
    m_Visible = false;
    UpdateSkinnedListMembership(IsGameObjectActive());
    if (m_Cloth != nullptr)
        m_Cloth->SetRendererVisible(true);
}

void SkinnedMeshRenderer::SetUpdateWhenOffscreen(bool value)
{
    m_UpdateWhenOffscreen = value;
    SetInUpdateList(IsGameObjectActive());
    // GetLocalAABB switches between the bone-driven and the stored box with this setting, so the
    // old bounds no longer hold.
    MarkBoundsChanged();
}

Mesh* SkinnedMeshRenderer::GetMesh() const
{
    return m_Mesh;
}

void SkinnedMeshRenderer::SetMesh(Mesh* mesh)
{
    m_Mesh = mesh;
    UpdateCachedMesh();
}

// An unchanged pointer returns early, which keeps the user node linked and avoids a needless
// upload. After MeshWasDeleted the cached pointer is null, so any mesh assigned next counts as a
// change.
void SkinnedMeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_Mesh;
    if (mesh == m_CachedMesh)
        return;
    m_CachedMesh = mesh;
    m_MeshChanged = true;
    MarkBoundsChanged();
    m_TransformDirty = true;
    // The one node can sit in only one mesh's list, so it leaves the old mesh before joining the
    // new; with a null mesh it stays unlinked.
    m_MeshUserNode.RemoveFromList();
    if (mesh != nullptr)
        mesh->AddObjectUser(m_MeshUserNode);
}

// UpdateTransformInfo also calls this with the box it built from the bones, so that work is done
// once and not on each update.
void SkinnedMeshRenderer::SetLocalAABB(const AABB& bounds)
{
    m_AABB = bounds;
    m_DirtyAABB = false;
}

// The renderer's own value wins when it is not 0. An empty level list is tested before GetCurrent,
// as there would be no level to read.
int SkinnedMeshRenderer::GetBonesPerVertex() const
{
    if (m_Quality != 0)
        return m_Quality;
    const QualitySettings* settings = GetQualitySettingsPtr();
    if (settings == nullptr || settings->GetLevels().empty())
        return kBonesPerVertexWithoutSettings;
    return settings->GetCurrent().blendWeights;
}

Transform* SkinnedMeshRenderer::GetSkinRoot() const
{
    // A reference that does not resolve, or resolves to something other than a Transform, is
    // treated like no root bone.
    Object* root = ResolveInstanceID(m_RootBone.GetInstanceID());
    if (root != nullptr && root->IsDerivedFrom(ClassID::Transform))
        return static_cast<Transform*>(root);
    // Subset indices without a static batch root would give the shared
    // identity transform: the bones still move with the game object.
    Transform* rendering = GetRenderingTransform();
    if (rendering != nullptr && rendering != GetRendererIdentityTransform())
        return rendering;
    const Orrex::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetTransformComponent() : rendering;
}
