/*
 * Keeps the mesh's life cycle and its change notices. Loading first cooks collision data, then
 * makes the vertex buffer and uploads into it on the main thread. A change made elsewhere in the
 * class ends in MarkChannelsChanged, which sets the dirty flags, drops data derived from the
 * changed parts and tells the object users. Destruction hands back the device's resources and
 * tells both user lists before they are emptied.
 */
#include "Runtime/Mesh/Mesh.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Serialize/SerializationCopy.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <string>

IMPLEMENT_CLASS(Mesh)

Mesh::Mesh(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode)
    , m_MeshCompression(0)
    , m_MeshUsageFlags(0)
    , m_IndexBuffer(kMemVertexData)
    , m_SubMeshes(kMemGeometry)
    , m_BindPose(kMemGeometry)
    , m_CachedBonesBounds(kMemGeometry)
    , m_Skin(kMemGeometry)
    , m_CachedSkin2(kMemGeometry)
    , m_CachedSkin1(kMemGeometry)
    , m_MaxBoneIndex(-1)
    , m_MinBoneIndex(0)
    , m_SkinningToken(0)
    , m_HasSkinningToken(false)
    , m_Owner(0)
    , m_VBO(nullptr)
    , m_ChannelsInVBO(0)
    , m_MissingChannelsInVBO(0)
    , m_VerticesDirty(true)
    , m_IndicesDirty(true)
    , m_ColorsInDeviceOrder(false)
{
    m_SubMeshes.push_back(SubMesh());
}

Mesh::~Mesh()
{
    ReleaseSkinningToken();
    // Both notices walk the user lists, so they go out before the lists are cleared below.
    NotifyObjectUsers(kOnDidModifyMeshDelete);
    NotifyIntermediateUsers(MeshIntermediateUser::kMeshDestroyed);
    if (m_VBO != nullptr)
    {
        GetGfxDevice().DeleteVBO(m_VBO);
        m_VBO = nullptr;
    }
    m_ObjectUsers.clear();
    m_IntermediateUsers.clear();
    m_CollisionMesh.Release();
}

void Mesh::PostLoad(int mode)
{
    Super::PostLoad(mode);
    // The buffer is kept when PostLoad runs again. It has to exist before GetSharedVBO, which
    // gives null without one.
    if (m_VBO == nullptr)
        m_VBO = GetGfxDevice().CreateVBO();
    ClearSkinCache();
    m_CollisionMesh.PostLoad(mode);
    uint32_t missing = 0;
    GetSharedVBO(GetAvailableChannels(), missing);
}

void Mesh::PostLoadThreaded()
{
    Super::PostLoadThreaded();
    m_CollisionMesh.Prebake(*this);
}

Mesh* Mesh::GetInstantiatedMesh(Mesh* mesh, Object* owner)
{
    // A null owner counts as ID 0, the value a new mesh starts with, so a mesh nobody owns is then
    // returned as it is.
    const int ownerID = owner != nullptr ? owner->GetInstanceID() : 0;
    if (mesh != nullptr && mesh->m_Owner == ownerID)
        return mesh;
    if (!IsPlaying())
        ErrorStringWithInstanceID("Instantiating mesh due to calling MeshFilter.mesh during edit mode. This will leak "
                                  "meshes. Please use MeshFilter.sharedMesh instead.",
                                  ownerID);

    Mesh* copy = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    if (mesh != nullptr)
    {
        CopyBySerialization(*mesh, *copy);
        copy->SetName((std::string(mesh->GetName()) + " Instance").c_str());
        // The owner is not among the stored fields, so it is set by hand after the copy.
        copy->m_Owner = ownerID;
    }
    else
    {
        copy->Reset();
        copy->SetName(owner != nullptr ? owner->GetName() : "");
        copy->m_Owner = ownerID;
        copy->PostLoad(4);
    }
    return copy;
}

void Mesh::NotifyObjectUsers(const MessageIdentifier& message)
{
    // The next node is taken first: a user may unlink itself when told.
    ListNode<Object>* end = m_ObjectUsers.end().GetNode();
    for (ListNode<Object>* node = m_ObjectUsers.begin().GetNode(); node != end;)
    {
        ListNode<Object>* next = node->GetNext();
        SendMessageToObject(node->GetData(), message, MessagePayload::None());
        node = next;
    }
}

void Mesh::NotifyIntermediateUsers(MeshIntermediateUser::Event event)
{
    ListNode<MeshIntermediateUser>* end = m_IntermediateUsers.end().GetNode();
    for (ListNode<MeshIntermediateUser>* node = m_IntermediateUsers.begin().GetNode(); node != end;)
    {
        // A user may unlink its own node during the call, but the node saved here must stay linked
        // until the loop reaches it.
        ListNode<MeshIntermediateUser>* next = node->GetNext();
        node->GetData()->OnMeshEvent(event);
        node = next;
    }
}

void Mesh::MarkChannelsChanged(uint32_t channels, bool indicesChanged)
{
    MarkChannelsChanged(channels, indicesChanged, (channels & kShaderChannelMaskVertex) != 0 || indicesChanged);
}

void Mesh::MarkChannelsChanged(uint32_t channels, bool indicesChanged, bool collisionChanged)
{
    if (channels != 0)
        m_VerticesDirty = true;
    if (indicesChanged)
        m_IndicesDirty = true;
    // Bone boxes depend on positions and indices, so they go even when the caller keeps the
    // collision data.
    if ((channels & kShaderChannelMaskVertex) != 0 || indicesChanged)
        m_CachedBonesBounds.clear_and_free();
    if (collisionChanged)
        m_CollisionMesh.MarkOutOfDate();
    NotifyObjectUsers(kOnDidModifyMesh);
}

void Mesh::SendBoundsChanged()
{
    NotifyObjectUsers(kOnDidModifyMeshBounds);
    NotifyIntermediateUsers(MeshIntermediateUser::kMeshBoundsChanged);
}

uint32_t Mesh::AddChannels(uint32_t channels)
{
    // Only the lacking channels count: with positions and normals present, a request for normals
    // and uv1 adds just uv1.
    uint32_t added = channels & ~GetAvailableChannels();
    if (added == 0)
        return 0;
    // The present channels are passed again because the resize takes the full new set.
    ResizeVertices(GetVertexCount(), GetAvailableChannels() | added);
    MarkChannelsChanged(added, false);
    return added;
}

void Mesh::SetSkinningToken(uint32_t token)
{
    // A token already held is overwritten here, so it must be released first.
    m_SkinningToken = token;
    m_HasSkinningToken = true;
}

void Mesh::ReleaseSkinningToken()
{
    // The flag decides, not the token's value, so a token of 0 can be held as well.
    if (!m_HasSkinningToken)
        return;
    GetGfxDevice().ReleaseToken(m_SkinningToken);
    m_HasSkinningToken = false;
    m_SkinningToken = 0;
}
