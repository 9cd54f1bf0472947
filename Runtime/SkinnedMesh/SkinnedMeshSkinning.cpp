// The skinned renderers' skinning: the process-wide lists, the skin record
// of one renderer, the per-frame passes, the skin at first draw and the draw.

#include "Runtime/SkinnedMesh/SkinnedMeshRenderer.h"

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/MeshSkinning/SkinnedMeshCloth.h"
#include "Runtime/MeshSkinning/SkinningScratchBuffer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/MeshDrawing/MeshDrawing.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace
{
// Exactly the renderers that are visible, enabled and on an active game
// object, in the order they were linked.
List<SkinnedMeshRenderer> s_SkinnedRenderers;
// The renderers whose record the last pass prepared, in list order.
dynamic_array<SkinnedMeshRenderer*> s_FrameSkinnedRenderers(kMemRenderer);

const char kBindPoseMismatch[] = "Number of bind poses doesn't match number of bones in skinned mesh.";

// The skin's interleaved layout reaches the kernels as one stream: every
// channel of the mesh in stream 0, channel after channel.
bool IsOneInterleavedStream(const VertexData& data)
{
    // Both tests are needed: the mask shows that stream 0 holds every channel, the stride that
    // nothing else lies between vertices. PrepareSkin's offsets are plain sums of channel sizes
    // and hold only for such a layout.
    const StreamInfo& stream = data.GetStream(0);
    return stream.channelMask == data.GetChannelMask() && stream.stride == data.GetVertexSize();
}
} // namespace

SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    if (m_VBO != nullptr)
    {
        // The renderer owns this buffer; no other object deletes it.
        GetGfxDevice().DeleteVBO(m_VBO);
        m_VBO = nullptr;
    }
    m_SkinnedListNode.RemoveFromList();
    m_MeshUserNode.RemoveFromList();
    // The cloth upload after a cloth pass must not reach a renderer that went.
    SkinnedMeshRenderer** end = s_FrameSkinnedRenderers.end();
    // std::remove closes the gap and keeps the order of the others; the resize then cuts off the
    // leftover tail.
    SkinnedMeshRenderer** kept = std::remove(s_FrameSkinnedRenderers.begin(), end, this);
    s_FrameSkinnedRenderers.resize_uninitialized((size_t)(kept - s_FrameSkinnedRenderers.begin()));
}

const dynamic_array<SkinnedMeshRenderer*>& SkinnedMeshRenderer::GetFrameSkinnedRenderers()
{
    return s_FrameSkinnedRenderers;
}

int SkinnedMeshRenderer::GetSkinnedRendererListSize()
{
    return (int)s_SkinnedRenderers.size();
}

// Can be called after any change of visibility, enabling or activity, and repeatedly: when nothing
// changed the node keeps its place, and it is never linked twice. A renderer that joins goes to
// the end.
void SkinnedMeshRenderer::UpdateSkinnedListMembership(bool active)
{
    const bool belongs = m_Visible && GetEnabled() && active;
    if (belongs == m_SkinnedListNode.IsInList())
        return;
    if (belongs)
        s_SkinnedRenderers.push_back(m_SkinnedListNode);
    else
        m_SkinnedListNode.RemoveFromList();
}

// Checks the mesh, computes the skin matrices, readies the buffer or the copy and describes the
// vertex layout in the record. Each failure after AllocateSkinMatrices must release the matrices
// before returning; on success they stay with the record for SubmitSkin.
bool SkinnedMeshRenderer::PrepareSkin(SkinMeshRecord& record, uint32_t requiredChannels, int mode)
{
    // Cleared before the checks, so a failed skin is not retried because of this flag alone.
    m_NeedsSkinning = false;
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr || mesh->GetSkin().empty())
        return false;

    const int boneCount = (int)m_Bones.size();
    // Negative indices would make the kernels read before the matrices.
    if (boneCount != (int)mesh->GetBindposes().size() || !SkinFitsBoneCount(boneCount))
    {
        ErrorStringWithInstanceID(kBindPoseMismatch, GetInstanceID());
        return false;
    }

    Matrix4x4f base = Matrix4x4f::identity;
    if (const Transform* root = GetSkinRoot())
    {
        // World orientation only moves the root to the origin: with the root at (5, 0, 0), a point
        // at (6, 0, 0) becomes (1, 0, 0) and the axes stay the world's. Otherwise the root's
        // rotation is removed as well, which the worldMatrix of UpdateTransformInfo puts back at
        // drawing. Without a root the vertices stay in world space.
        if ((mode & kSkinWorldOrientation) != 0)
            base.SetTranslate(-root->GetPosition());
        else
            base = root->GetWorldToLocalMatrixNoScale();
    }

    AllocateSkinMatrices(record, boneCount);
    record.boneCount = boneCount;
    record.bonesPerVertex = GetBonesPerVertex();
    record.vertexCount = (int32_t)mesh->GetVertexCount();
    record.influences = mesh->GetSkinForBonesPerVertex(record.bonesPerVertex);
    if (!CalculateSkinMatrices(base, record.skinMatrices, boneCount))
    {
        ReleaseSkinMatrices(record);
        return false;
    }

    bool created = false;
    GfxDevice& device = GetGfxDevice();
    // A buffer not marked as skinned is dropped here, and a marked one is made in its place if the
    // mode allows it.
    if (m_VBO != nullptr && !m_VBO->IsSkinned())
    {
        device.DeleteVBO(m_VBO);
        m_VBO = nullptr;
    }
    if (m_VBO == nullptr && (mode & kSkinKeepBuffer) == 0)
    {
        m_VBO = device.CreateVBO();
        m_VBO->SetStreamMode(kStreamModeDynamic);
        m_VBO->MarkSkinned();
        created = true;
    }
    // Without a buffer the skin has nowhere to go but the copy.
    if (m_VBO == nullptr && (mode & kSkinCopyMode) == 0)
    {
        ReleaseSkinMatrices(record);
        return false;
    }

    // Comes before the vertex data, size and channel mask are read, so that they describe the mesh
    // with the required channels added.
    mesh->RequireChannels(requiredChannels);
    const VertexData& vertexData = mesh->GetVertexData();
    if (!IsOneInterleavedStream(vertexData))
    {
        ErrorStringWithInstanceID("SkinnedMeshRenderer: the mesh's vertices are not one interleaved stream; it is "
                                  "not skinned.",
                                  GetInstanceID());
        ReleaseSkinMatrices(record);
        return false;
    }
    record.vertexData = &vertexData;
    m_ChannelMask = mesh->GetAvailableChannels();
    // The record points into the mesh's own vertices and does not copy them, so they must stay in
    // place until the device has finished skinning.
    record.sourceVertices = vertexData.GetDataPtr();
    record.sourceStride = (int32_t)vertexData.GetVertexSize();
    record.destinationStride = record.sourceStride;

    // Walks the channels in order, summing the sizes of those present. The normal and tangent
    // offsets are noted before their own size is added; for an absent channel the offset is merely
    // where it would have been, so hasNormals and hasTangents must be consulted.
    int offset = 0;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        if (channel == kShaderChannelNormal)
            record.normalOffset = offset;
        if (channel == kShaderChannelTangent)
            record.tangentOffset = offset;
        if ((m_ChannelMask & (1u << channel)) != 0)
            offset += GetVertexChannelSize(channel);
    }
    record.hasNormals = (m_ChannelMask & kShaderChannelMaskNormal) != 0;
    record.hasTangents = (m_ChannelMask & kShaderChannelMaskTangent) != 0;
    // The pass-through bytes are what lies between the normal and the tangent, which is taken to
    // be the last channel. With a stride of 48, a normal at 12 and both channels present, they
    // start at 24 and take 48 - 12 - 12 - 16 = 8 bytes, ending at 32 where the tangent begins.
    record.passThroughOffset = record.normalOffset + (record.hasNormals ? 12 : 0);
    record.passThroughSize = record.sourceStride - record.normalOffset - (record.hasNormals ? 12 : 0) -
                             (record.hasTangents ? 16 : 0);

    if (m_VBO != nullptr && (created || (mode & kSkinKeepBuffer) == 0))
    {
        // m_MeshChanged is cleared only after an upload, so a skin that leaves the buffer alone
        // does not lose the change.
        if (m_MeshChanged || m_VBO->NeedsVertexData())
        {
            mesh->UploadToVBO(m_ChannelMask, m_MissingChannels, *m_VBO);
            m_MeshChanged = false;
        }
    }

    if ((mode & kSkinCopyMode) != 0)
    {
        // The record keeps a plain pointer into this array, so the array must not be resized until
        // skinning, and any cloth reading the vertices, is done with it.
        m_SkinnedVertexCopy.resize_uninitialized(vertexData.GetDataSize());
        record.destination = m_SkinnedVertexCopy.data();
    }
    return true;
}

// Call only after PrepareSkin returned true with the same mode. In copy mode the device gets no
// buffer, and the skin goes to record.destination.
void SkinnedMeshRenderer::SubmitSkin(SkinMeshRecord& record, uint32_t token, int mode)
{
    m_CachedMesh->SetSkinningToken(token);
    GetGfxDevice().SkinMesh(record, (mode & kSkinCopyMode) != 0 ? nullptr : m_VBO);
}

// Valid only for a copy-mode record, whose destination is set, and after EndSkinning, when the
// vertices are complete. The pointers lead into m_SkinnedVertexCopy, and a missing channel is
// passed as null.
void SkinnedMeshRenderer::PassSkinToCloth(const SkinMeshRecord& record)
{
    uint8_t* destination = static_cast<uint8_t*>(record.destination);
    m_Cloth->SetSkinnedVertices(destination, record.hasNormals ? destination + record.normalOffset : nullptr,
                                record.hasTangents ? destination + record.tangentOffset : nullptr,
                                record.destinationStride);
}

// Prepares all records first, because BeginSkinning wants their number, then submits them between
// BeginSkinning and EndSkinning. The cloths get their vertices last, once the skinning has ended.
void SkinnedMeshRenderer::RefreshSkinnedRenderers(bool regularPass)
{
    const bool playing = IsPlaying();
    const int mode = regularPass ? kSkinRegularPass : (playing ? kSkinCopyMode | kSkinWorldOrientation : kSkinCopyMode);

    // Emptied before any early return, so a pass with nothing to skin does not leave the previous
    // pass's renderers behind.
    s_FrameSkinnedRenderers.clear();
    s_FrameSkinnedRenderers.reserve(8);

    const size_t listSize = s_SkinnedRenderers.size();
    // Sized for the whole list, the most that can be prepared.
    SkinningScratchBuffer scratch(listSize * sizeof(SkinMeshRecord), 16);
    SkinMeshRecord* records = scratch.As<SkinMeshRecord>();
    int prepared = 0;
    for (ListNode<SkinnedMeshRenderer>& node : s_SkinnedRenderers)
    {
        SkinnedMeshRenderer& renderer = *node.GetData();
        const bool clothed = renderer.m_Cloth != nullptr && playing;
        // Outside play mode clothed is false for all, so the regular pass takes every renderer and
        // the cloth pass none.
        if (clothed == regularPass)
            continue;
        SkinMeshRecord& record = records[prepared];
        // The slot is raw scratch memory or holds what a failed renderer left in it.
        ClearSkinMeshRecord(record);
        if (renderer.PrepareSkin(record, renderer.m_ChannelMask, mode))
        {
            // Both arrays grow together, so records[i] belongs to s_FrameSkinnedRenderers[i]. If
            // the second of three renderers fails, the third reuses its slot and becomes entry 1
            // in both.
            s_FrameSkinnedRenderers.push_back(&renderer);
            ++prepared;
        }
    }
    if (prepared == 0)
        return;

    GfxDevice& device = GetGfxDevice();
    const uint32_t token = device.TokenQueryB();
    device.BeginSkinning(prepared);
    for (int i = 0; i < prepared; ++i)
        s_FrameSkinnedRenderers[i]->SubmitSkin(records[i], token, mode);
    device.EndSkinning();
    device.TokenQueryA();
    if (!regularPass)
    {
        for (int i = 0; i < prepared; ++i)
            s_FrameSkinnedRenderers[i]->PassSkinToCloth(records[i]);
    }
}

// Mode 0 writes to the renderer's buffer, made on demand, in the root's frame. Skinning is opened
// before PrepareSkin is known to succeed, so a failure must still reach EndSkinning; for the same
// reason the record on the stack has to outlive that call.
bool SkinnedMeshRenderer::SkinImmediately(uint32_t requiredChannels)
{
    GfxDevice& device = GetGfxDevice();
    const uint32_t token = device.TokenQueryB();
    device.BeginSkinning(1);
    SkinMeshRecord record;
    ClearSkinMeshRecord(record);
    const bool ok = PrepareSkin(record, requiredChannels, 0);
    if (ok)
        SubmitSkin(record, token, 0);
    device.EndSkinning();
    device.TokenQueryA();
    return ok;
}

// Works from the list of the last pass, so it must run before another pass refills that list.
void SkinnedMeshRenderer::UploadClothVertexCopies()
{
    for (SkinnedMeshRenderer* renderer : s_FrameSkinnedRenderers)
    {
        const dynamic_array<uint8_t>& copy = renderer->m_SkinnedVertexCopy;
        VBO* vbo = renderer->m_VBO;
        const Mesh* mesh = renderer->m_CachedMesh;
        // A copy from before a mesh change would overrun the buffer.
        if (copy.empty() || vbo == nullptr || mesh == nullptr ||
            copy.size() != (size_t)mesh->GetVertexCount() * (size_t)vbo->GetVertexStride())
            continue;
        VertexBufferData locked;
        VertexStreams::ResetStreams(locked);
        if (!vbo->LockVertexStream(locked))
            continue;
        // One copy fills the whole buffer, as position is the first channel of the interleaved
        // vertex and its pointer is the start of the data.
        std::memcpy(locked.channelData[kShaderChannelVertex], copy.data(), copy.size());
        vbo->UnlockVertexStream();
    }
}

void SkinnedMeshRenderer::Render(int subsetIndex, const ChannelAssigns& channels)
{
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr)
        return;
    if (mesh->GetSkin().empty())
    {
        ErrorStringWithInstanceID("SkinnedMeshRenderer requires a mesh with skinning information.", GetInstanceID());
        return;
    }
    uint32_t required = channels.GetSourceMap();
    if (m_Cloth != nullptr)
        required |= kShaderChannelMaskNormal;
    // Usually the frame's pass has skinned already and this is skipped. Otherwise the first subset
    // drawn skins and clears the flags, and the other subsets reuse the result.
    if (m_NeedsSkinning || m_MeshChanged || m_VBO == nullptr || m_VBO->NeedsVertexData())
    {
        // On success the buffer exists, since mode 0 creates it; on failure it may be null, so the
        // draw below must not be reached.
        if (!SkinImmediately(required))
            return;
    }
    if (const MaterialPropertyBlock* properties = GetCustomProperties())
        GetGfxDevice().SetMaterialProperties(*properties);
    MeshDrawing::DrawSubMeshWithBuffer(*m_VBO, *mesh, channels, subsetIndex, m_MissingChannels);
}
