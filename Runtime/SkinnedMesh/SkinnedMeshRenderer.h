#pragma once
// SkinnedMeshRenderer (class 137): the renderer that draws a mesh deformed
// by bone transforms. It keeps a vertex buffer of its own that the CPU
// skinning writes once a frame (RefreshSkinnedRenderers, from the player
// loop), skins at its first Render after becoming visible, keeps the
// renderer's bounds in step with the bones or a stored box, and hands the
// skinned vertices to an attached skinned cloth.
//
// Stored as version 2 after the Renderer fields: m_Quality, m_UpdateWhenOffscreen,
// (align), m_Mesh, m_Bones, m_RootBone, m_AABB, m_DirtyAABB. Old data's
// "m_LodMesh" reads as m_Mesh. Main thread; the skin jobs run on the
// workers between the device's BeginSkinning and EndSkinning.

#include "Runtime/Camera/Renderer.h"
#include "Runtime/MeshSkinning/SkinMeshRecord.h"
#include "Runtime/Geometry/BoundsMinMax.h"
#include "Runtime/Core/Utilities/LinkedList.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <cstdint>
#include <vector>

class Mesh;
class SkinnedMeshCloth;
class VBO;

// Mode bits of SkinnedMeshRenderer::PrepareSkin.
enum SkinPrepareMode
{
    kSkinKeepBuffer = 1,       // no new buffer is made and an existing one is not re-filled
    kSkinCopyMode = 2,         // the skin goes to the renderer's own copy, not the buffer
    kSkinWorldOrientation = 4, // vertices relative to the root's position only
    kSkinRegularPass = 8,
};

class SkinnedMeshRenderer : public Renderer
{
public:
    DECLARE_OBJECT_CLASS(SkinnedMeshRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()

    SkinnedMeshRenderer(MemLabelId label, ObjectCreationMode mode);

    // Post-initialisation: the renames of old data, the four message
    // callbacks and the player loop's skinning step.
    static void InitializeClass();

    void Reset() override;
    void PostLoad(int mode) override;
    void Deactivate(int mode) override;
    void UpdateTransformInfo() override;
    void UpdateSceneRegistration() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    // Message reactions.
    void BecameVisible();
    void BecameInvisible();
    void MeshWasModified() { m_MeshChanged = true; }
    void MeshWasDeleted() { m_CachedMesh = nullptr; }

    int GetQuality() const { return m_Quality; }
    void SetQuality(int quality) { m_Quality = quality; }
    bool GetUpdateWhenOffscreen() const { return m_UpdateWhenOffscreen; }
    void SetUpdateWhenOffscreen(bool value);
    // Loads the mesh on demand.
    Mesh* GetMesh() const;
    void SetMesh(Mesh* mesh);
    const std::vector<PPtr<Transform>>& GetBones() const { return m_Bones; }
    void SetBones(const std::vector<PPtr<Transform>>& bones) { m_Bones = bones; }
    PPtr<Transform> GetRootBone() const { return m_RootBone; }
    void SetRootBone(PPtr<Transform> root) { m_RootBone = root; }
    // m_UpdateWhenOffscreen: the bone-driven box in the root's frame; else
    // the stored box. Refreshes the transform information first when dirty.
    AABB GetLocalAABB();
    // Stores the box; it is no longer recomputed from the bones.
    void SetLocalAABB(const AABB& bounds);
    bool IsLocalAABBDirty() const { return m_DirtyAABB; }

    // m_Quality, or the current quality level's blend weights for 0.
    int GetBonesPerVertex() const;
    // m_RootBone when it is a Transform, else the rendering transform.
    Transform* GetSkinRoot() const;

    // Set by the skinned cloth when it attaches, null when it leaves.
    void SetCloth(SkinnedMeshCloth* cloth) { m_Cloth = cloth; }
    SkinnedMeshCloth* GetCloth() const { return m_Cloth; }

    // Fills the record for this renderer's skin (mode: SkinPrepareMode
    // bits); false when there is nothing to skin.
    bool PrepareSkin(SkinMeshRecord& record, uint32_t requiredChannels, int mode);
    // Hands the record to the device's skinning under the token.
    void SubmitSkin(SkinMeshRecord& record, uint32_t token, int mode);
    // Skins this renderer alone, at once.
    bool SkinImmediately(uint32_t requiredChannels);

    // Skins every visible skinned renderer: the regular pass skips those with
    // a cloth while playing, the cloth pass takes only those. Main thread.
    static void RefreshSkinnedRenderers(bool regularPass);
    // After the cloth jobs: each copy the cloth pass made goes into its buffer.
    static void UploadClothVertexCopies();
    // The renderers the last pass skinned, in list order; and how many the
    // skinned-renderer list holds.
    static const dynamic_array<SkinnedMeshRenderer*>& GetFrameSkinnedRenderers();
    static int GetSkinnedRendererListSize();

    bool IsInSkinnedList() const { return m_SkinnedListNode.IsInList(); }
    VBO* GetSkinnedVBO() const { return m_VBO; }
    uint32_t GetSkinnedChannels() const { return m_ChannelMask; }
    const dynamic_array<uint8_t>& GetSkinnedVertexCopy() const { return m_SkinnedVertexCopy; }

protected:
    ~SkinnedMeshRenderer() override;

private:
    void UpdateCachedMesh();
    void UpdateSkinnedListMembership(bool active);
    void PassSkinToCloth(const SkinMeshRecord& record);
    // out[i] = bone i's local-to-world matrix (identity for one that does not
    // resolve); false when no bone resolved.
    bool CalculateBoneWorldMatrices(Matrix4x4f* out, int count) const;
    bool CalculateBoneMatricesRelativeTo(const Matrix4x4f& base, Matrix4x4f* out, int count) const;
    bool CalculateSkinMatrices(const Matrix4x4f& base, Matrix4x4f* skinMatrices, int count) const;
    // The union of the mesh's per-bone boxes moved by the bone matrices;
    // false when the mesh or the bone count does not fit.
    bool CalculateBoneBounds(const Matrix4x4f* boneMatrices, BoundsMinMax& out) const;
    // Every bone index of the skin is in [0, count).
    bool SkinFitsBoneCount(int count) const;

    int32_t m_Quality;
    bool m_UpdateWhenOffscreen;
    PPtr<Mesh> m_Mesh;
    std::vector<PPtr<Transform>> m_Bones;
    PPtr<Transform> m_RootBone;
    AABB m_AABB;
    bool m_DirtyAABB;

    Mesh* m_CachedMesh;
    VBO* m_VBO;
    dynamic_array<uint8_t> m_SkinnedVertexCopy;
    uint32_t m_ChannelMask;
    uint32_t m_MissingChannels;
    bool m_MeshChanged;
    bool m_NeedsSkinning;
    bool m_Visible; // between OnBecameVisible and OnBecameInvisible
    SkinnedMeshCloth* m_Cloth;
    ListNode<Object> m_MeshUserNode;
    ListNode<SkinnedMeshRenderer> m_SkinnedListNode;
};

template<class TransferFunction>
void SkinnedMeshRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Quality, "m_Quality", 0x800);
    transfer.Transfer(m_UpdateWhenOffscreen, "m_UpdateWhenOffscreen", 0x800);
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Bones, "m_Bones", 1);
    transfer.Transfer(m_RootBone, "m_RootBone");
    transfer.Transfer(m_AABB, "m_AABB");
    transfer.Transfer(m_DirtyAABB, "m_DirtyAABB", 1);
}
