#pragma once
// Mesh (class 43): the geometry asset. Vertex data with up to six channels,
// 16-bit triangle indices grouped into submeshes, the bounds of the mesh and
// of each submesh, the skin (per-vertex bone influences and bind poses), and
// the shared vertex buffer it uploads itself into for drawing.
//
// Stored as version 6: m_SubMeshes, m_MeshCompression, m_IndexBuffer,
// m_Skin, m_BindPose, m_VertexData, m_CompressedMesh, m_LocalAABB,
// m_MeshUsageFlags. A compressed mesh (m_MeshCompression 1 to 3) keeps its
// indices, vertices and skin only in m_CompressedMesh.
//
// Every change tells the objects in its user list ("OnDidModifyMesh",
// "OnDidModifyMeshBounds", "OnDidModifyMeshDelete"). Reading and
// PostLoadThreaded may run on the loading thread; everything else on the
// main thread. Operations that refuse their input log an error and leave the
// mesh unchanged.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Kernels/BoneInfluence.h"
#include "Runtime/Mesh/CollisionMeshData.h"
#include "Runtime/GfxDevice/SubMesh.h"
#include "Runtime/Mesh/VertexData.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/BoundsMinMax.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Core/Utilities/LinkedList.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <cstdint>

class VBO;
class MessageIdentifier;
struct CombineInstance;
struct IndexBufferData;

// Flags of Mesh::ReplaceSubMeshIndices.
enum ReplaceIndicesFlags
{
    kIndicesAre16Bit = 1,          // else 32-bit, stored truncated to 16 bits
    kIndicesAreStrip = 2,          // one triangle strip: no multiple-of-3 rule
    kIndicesRebuildCollision = 4,  // marks the collision data out of date; without it the cooked data stays
    kIndicesOnlyResize = 8,        // sizes the range only: no source, no copy, no check
    kIndicesUseWholeMeshRange = 16 // first vertex 0, every vertex, the mesh's bounds
};

// A renderer that draws a mesh for one frame keeps a node of this in the
// mesh's intermediate-user list; the mesh tells it about its end and about
// bounds changes.
class MeshIntermediateUser
{
public:
    enum Event
    {
        kMeshDestroyed = 0, // forget the mesh
        kMeshBoundsChanged = 1,
    };
    virtual void OnMeshEvent(Event event) = 0;

protected:
    ~MeshIntermediateUser() {}
};

class Mesh : public NamedObject
{
public:
    DECLARE_OBJECT_CLASS(Mesh, NamedObject)
    DECLARE_OBJECT_SERIALIZE()

    // Most vertices a mesh holds: its indices are 16-bit.
    static const uint32_t kMaxVertexCount = 65535;

    // Empty vertex data, one empty submesh, no skin, zero bounds, no vertex
    // buffer; both changed flags set, so the first upload takes everything.
    Mesh(MemLabelId label, ObjectCreationMode mode);

    // Main thread: makes the vertex buffer, empties the skin caches, runs the
    // collision data's PostLoad and uploads the current channels.
    void PostLoad(int mode) override;
    // Loading thread: cooks the collision data the usage flags ask for.
    void PostLoadThreaded() override;
    bool SkipsReferenceMarking() const override { return true; }

    // The copy of mesh that belongs to owner (its instance ID is the copy's
    // owner): mesh itself when it already is that copy, else a new mesh
    // ("<name> Instance", or an empty one named after the owner when mesh is
    // null). Outside play mode the copy is still made, with an error.
    static Mesh* GetInstantiatedMesh(Mesh* mesh, Object* owner);
    int GetOwner() const { return m_Owner; }

    // --- Users and change notices -------------------------------------------
    // The nodes belong to the users; a user may unlink itself while notified.
    void AddObjectUser(ListNode<Object>& node) { m_ObjectUsers.push_back(node); }
    void AddIntermediateUser(ListNode<MeshIntermediateUser>& node) { m_IntermediateUsers.push_back(node); }
    void NotifyObjectUsers(const MessageIdentifier& message);
    void NotifyIntermediateUsers(MeshIntermediateUser::Event event);
    // Records a change of channels and/or indices: sets the changed flags,
    // marks the collision data out of date and empties the bone bounds for
    // positions or indices, and sends "OnDidModifyMesh".
    void MarkChannelsChanged(uint32_t channels, bool indicesChanged);
    // The same, with the collision data marked out of date only when asked.
    void MarkChannelsChanged(uint32_t channels, bool indicesChanged, bool collisionChanged);
    // Adds the channels of the set the mesh lacks (same vertex count; their
    // values unset) and tells the users; returns the channels added.
    uint32_t AddChannels(uint32_t channels);

    // The token the skinned mesh renderer holds while the device skins this
    // mesh; every change of vertices, channels, indices or skin hands it back
    // to the device first.
    void SetSkinningToken(uint32_t token);
    void ReleaseSkinningToken();

    // --- Reading the mesh ---------------------------------------------------
    const VertexData& GetVertexData() const { return m_VertexData; }
    uint32_t GetVertexCount() const { return m_VertexData.GetVertexCount(); }
    uint32_t GetAvailableChannels() const { return m_VertexData.GetChannelMask(); }
    int GetSubMeshCount() const { return (int)m_SubMeshes.size(); }
    const SubMesh& GetSubMesh(int index) const { return m_SubMeshes[index]; }
    const dynamic_array<uint8_t>& GetIndexBuffer() const { return m_IndexBuffer; }
    uint32_t GetIndexCount() const { return (uint32_t)(m_IndexBuffer.size() / 2); }
    const dynamic_array<BoneInfluence>& GetSkin() const { return m_Skin; }
    const dynamic_array<Matrix4x4f>& GetBindposes() const { return m_BindPose; }
    const AABB& GetBounds() const { return m_LocalAABB; }
    int GetMeshCompression() const { return m_MeshCompression; }
    // 0 none; 1, 2 or 3 store the mesh compressed.
    void SetMeshCompression(int compression) { m_MeshCompression = (uint8_t)compression; }
    int GetMeshUsageFlags() const { return m_MeshUsageFlags; }
    // Bit 1 (2): cook convex collision data while loading; bit 2 (4): triangles.
    void SetMeshUsageFlags(int flags) { m_MeshUsageFlags = flags; }
    bool AreColorsInDeviceOrder() const { return m_ColorsInDeviceOrder; }

    // --- Vertices and channels ----------------------------------------------
    // Refused with 65536 or more positions, and with fewer positions than the
    // indices use. A new count resizes every channel (new vertices get the
    // other channels' defaults) and recalculates the bounds.
    void SetVertices(const Vector3f* positions, uint32_t count);
    // The setters take exactly one element per vertex (refused otherwise) and
    // add their channel when missing; a null array or count 0 changes nothing.
    void SetNormals(const Vector3f* normals, uint32_t count);
    void SetTangents(const Vector4f* tangents, uint32_t count);
    // set 0 or 1.
    void SetUV(int set, const Vector2f* uvs, uint32_t count);
    void SetColors(const ColorRGBA32* colors, uint32_t count);
    // Each component clamped to [0, 1] and rounded to a byte.
    void SetColorsFloat(const ColorRGBAf* colors, uint32_t count);
    // Each copies the vertex count values into out; nothing when the channel
    // is missing.
    void GetVertices(Vector3f* out) const;
    void GetUV(int set, Vector2f* out) const;
    void GetColors32(ColorRGBA32* out) const;
    void GetColors(ColorRGBAf* out) const;

    // New count and channel set (layout null: one interleaved stream); the
    // skin follows the count. Returns the channels added.
    uint32_t ResizeVertices(uint32_t count, uint32_t channels, const StreamInfo* layout = nullptr);
    // Defaults of vertices first .. first + count - 1 in the given channels:
    // zero positions, normals, uv0 and tangents, white colours, uv1 a copy of
    // uv0 (zero without uv0).
    void FillDefaultChannels(uint32_t first, uint32_t count, uint32_t channels);
    // One empty submesh, no indices, no skin, no vertices; keepVertexLayout
    // keeps the channel set. Bind poses and bounds stay.
    void Clear(bool keepVertexLayout);
    // Smooth, area-weighted normals from all triangles.
    void RecalculateNormals();
    // A copy of source with positions transformed as points and normals and
    // tangents by the inverse transpose (renormalised).
    void CopyTransformed(const Mesh& source, const Matrix4x4f& matrix);

    // --- Skin ---------------------------------------------------------------
    // One influence per vertex, or count 0 to drop the skin; false (refused)
    // for any other count.
    bool SetBoneWeights(const BoneInfluence* weights, uint32_t count);
    void SetBindposes(const Matrix4x4f* poses, uint32_t count);
    // The skin for 4 bones a vertex, or its 1- (int bone index) or 2-bone
    // (BoneInfluence2) cache, built on first use; null for an empty skin or
    // another count.
    const void* GetSkinForBonesPerVertex(int bonesPerVertex);
    // The largest bone index of the skin (0 for none); cached.
    int GetMaxBoneIndex();
    // The smallest bone index of the skin (0 for none, negative only in
    // broken data); cached with the largest.
    int GetMinBoneIndex();
    // Per bind pose, the box in bone space of the vertices it influences;
    // cached until positions, indices, skin or the bind-pose count change.
    const dynamic_array<BoundsMinMax>& GetBoneBounds();
    void ClearSkinCache();

    // --- Indices, submeshes and bounds --------------------------------------
    // The first index of submesh i.
    const uint16_t* GetSubMeshIndices(int index) const;
    // Every index below vertexCount; null indices test the index buffer.
    bool ValidateIndices(uint32_t vertexCount, const void* indices, uint32_t count, bool is16Bit) const;
    // Replaces submesh s's indices (ReplaceIndicesFlags). Refused, in this
    // order: no indices, s out of range, a list not a multiple of 3, an index
    // at or past the vertex count.
    bool ReplaceSubMeshIndices(const void* indices, uint32_t count, int subMesh, int flags);
    // Cuts or extends the submesh list (new submeshes start empty at the end
    // of the index buffer).
    void SetSubMeshCount(int count);
    // All triangles of all submeshes as one list (strips converted); returns
    // the submesh count.
    int GetTriangles(dynamic_array<uint32_t>& out) const;
    void GetSubMeshTriangles(dynamic_array<uint32_t>& out, int subMesh) const;
    // The raw indices of a strip submesh; nothing for a list.
    void GetSubMeshStripIndices(dynamic_array<uint32_t>& out, int subMesh) const;
    // Triangle n of GetTriangles.
    bool GetTriangle(uint32_t n, uint32_t out[3]) const;
    uint32_t GetTriangleCount() const;
    // The mesh's box and every submesh's, without notices.
    void ComputeBounds();
    // ComputeBounds, then the bounds notices.
    void RecalculateBounds();
    // The mesh's box only (submesh boxes untouched), then the bounds notices.
    void SetBounds(const AABB& bounds);
    void RecalculateSubMeshBounds(int subMesh);
    // Turns list submeshes into single strips where the stripifier can.
    void Optimize();

    // --- Collision data -----------------------------------------------------
    // The kit meshes every collider on the unscaled mesh shares, cooked on
    // first request and kept (null while the mesh gives none).
    PhysicsKitConvexMesh* GetCookedConvexMesh() { return m_CollisionMesh.GetSharedConvexMesh(*this); }
    PhysicsKitTriangleMesh* GetCookedTriangleMesh() { return m_CollisionMesh.GetSharedTriangleMesh(*this); }
    // Out of date once positions or indices changed after data was cooked;
    // colliders then cook their own (CollisionMeshData::CookAndCreate).
    const CollisionMeshData& GetCollisionMeshData() const { return m_CollisionMesh; }

    // --- Vertex buffers -----------------------------------------------------
    // Adds the colour and uv1 channels a draw asks for (white, a copy of uv0),
    // and converts colours to the order the device wants.
    void RequireChannels(uint32_t requested);
    // The upload records for the requested channels; missing receives the
    // requested channels other than position that the mesh lacks.
    void GetVertexBufferData(VertexBufferData& out, uint32_t requested, uint32_t& missing);
    void GetIndexBufferData(IndexBufferData& out) const;
    // Uploads into a buffer of the caller's (skinning); false without indices.
    bool UploadToVBO(uint32_t requested, uint32_t& missing, VBO& vbo);
    // The mesh's own buffer holding at least the requested channels (position
    // when none), uploading only what changed; null without indices or
    // before PostLoad made the buffer.
    VBO* GetSharedVBO(uint32_t requested, uint32_t& missing);
    // The channels the shared buffer holds.
    uint32_t GetChannelsInVBO() const { return m_ChannelsInVBO; }

protected:
    // Releases the token, tells the users, deletes the buffer, unlinks them.
    ~Mesh() override;

private:
    friend class CompressedMesh;
    friend void CombineMeshes(const dynamic_array<CombineInstance>& instances, Mesh& dest, bool mergeSubMeshes,
                              bool useMatrices);

    template<class TransferFunction>
    void TransferArrays(TransferFunction& transfer);
    // Reading: drops submeshes that leave the index buffer or use missing
    // vertices, and a skin of the wrong length, with an error.
    void CheckReadData();
    void RestoreStandardColorOrder();
    void SetChangedAfterRead();
    // Box of the positions that submesh i's indices use.
    AABB ComputeSubMeshBounds(int subMesh) const;
    void UpdateSubMeshVertexRange(int subMesh);
    void SendBoundsChanged();
    // Every channel setter but the positions': given values must be one per
    // vertex (refused, logged, otherwise) and their channel is added when
    // missing; each is stored as convert(value).
    template<class Channel, class Source, class Convert>
    void SetChannelValues(int channel, const Source* values, uint32_t count, Convert convert);
    // The largest index in the index buffer, -1 without indices.
    int GetMaxIndex() const;

    VertexData m_VertexData;
    uint8_t m_MeshCompression;
    int32_t m_MeshUsageFlags;
    dynamic_array<uint8_t> m_IndexBuffer;
    dynamic_array<SubMesh> m_SubMeshes;
    dynamic_array<Matrix4x4f> m_BindPose;
    dynamic_array<BoundsMinMax> m_CachedBonesBounds;
    dynamic_array<BoneInfluence> m_Skin;
    dynamic_array<BoneInfluence2> m_CachedSkin2;
    dynamic_array<int32_t> m_CachedSkin1;
    int32_t m_MaxBoneIndex; // -1 until computed
    int32_t m_MinBoneIndex;
    AABB m_LocalAABB;
    CollisionMeshData m_CollisionMesh;
    List<Object> m_ObjectUsers;
    List<MeshIntermediateUser> m_IntermediateUsers;
    uint32_t m_SkinningToken;
    bool m_HasSkinningToken;
    int32_t m_Owner;
    VBO* m_VBO;
    uint32_t m_ChannelsInVBO;
    uint32_t m_MissingChannelsInVBO;
    bool m_VerticesDirty;
    bool m_IndicesDirty;
    bool m_ColorsInDeviceOrder;
};
