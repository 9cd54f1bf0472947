// The skinned renderers' bone matrices and bounds: the skin matrices of a
// record, the box of the bones' per-bone boxes, and the transform
// information the cameras cull and draw with.

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/SkinnedMesh/SkinnedMeshRenderer.h"

#include "Runtime/Kernels/MatrixKernels.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/MeshSkinning/SkinningScratchBuffer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const AABB kZeroBox(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
} // namespace

// True needs just one bone that resolves, so a partly broken skeleton still skins. With count 0
// the loop never runs and the result is false, which the callers take as nothing to work with.
bool SkinnedMeshRenderer::CalculateBoneWorldMatrices(Matrix4x4f* out, int count) const
{
    bool resolved = false;
    for (int i = 0; i < count; ++i)
    {
        if (const Transform* bone = m_Bones[i])
        {
            out[i] = bone->GetLocalToWorldMatrix();
            resolved = true;
        }
        else
        {
            // The slot is filled all the same, because the callers go on to multiply every entry
            // up to count.
            out[i] = Matrix4x4f::identity;
        }
    }
    return resolved;
}

bool SkinnedMeshRenderer::CalculateBoneMatricesRelativeTo(const Matrix4x4f& base, Matrix4x4f* out, int count) const
{
    if (!CalculateBoneWorldMatrices(out, count))
        return false;
    // Each world matrix is replaced in place by base times itself, so the bone's own matrix
    // applies first and base second.
    for (int i = 0; i < count; ++i)
        MultiplyMatrices4x4(&base, &out[i], &out[i]);
    return true;
}

// Each result is base * bone world * bind pose: a vertex goes from the mesh's space to the bone's,
// out to the world, then into the frame of base. PrepareSkin has already checked that there are as
// many bind poses as bones. On false, skinMatrices is not written.
bool SkinnedMeshRenderer::CalculateSkinMatrices(const Matrix4x4f& base, Matrix4x4f* skinMatrices, int count) const
{
    SkinningScratchBuffer scratch((size_t)count * sizeof(Matrix4x4f), 32);
    Matrix4x4f* boneWorld = scratch.As<Matrix4x4f>();
    if (count <= 0 || !CalculateBoneWorldMatrices(boneWorld, count))
        return false;
    MultiplyMatrixArrayWithBase4x4NEON(&base, boneWorld, m_CachedMesh->GetBindposes().data(), skinMatrices,
                                       (size_t)count);
    return true;
}

// With 20 bones, indices 0 to 19 pass and 20 fails. The cached mesh is dereferenced unchecked, so
// callers must test it for null first.
bool SkinnedMeshRenderer::SkinFitsBoneCount(int count) const
{
    Mesh& mesh = *m_CachedMesh;
    return mesh.GetMinBoneIndex() >= 0 && mesh.GetMaxBoneIndex() < count;
}

// The box comes out in whatever frame the matrices lead to: world matrices give a world box,
// root-relative ones a box in the root's frame. out is written only on success.
bool SkinnedMeshRenderer::CalculateBoneBounds(const Matrix4x4f* boneMatrices, BoundsMinMax& out) const
{
    if (m_CachedMesh == nullptr)
        return false;
    const dynamic_array<BoundsMinMax>& boneBoxes = m_CachedMesh->GetBoneBounds();
    const int count = (int)m_Bones.size();
    if (count != (int)boneBoxes.size() || !SkinFitsBoneCount(count))
        return false;
    BoundsMinMax result;
    for (int i = 0; i < count; ++i)
    {
        if (!boneBoxes[i].IsValid())
            continue;
        AABB moved;
        TransformAABB(boneBoxes[i].ToAABB(), boneMatrices[i], moved);
        result.EncapsulateAABB(moved);
    }
    // No bone influences a vertex: an empty box would give bounds of NaN.
    if (!result.IsValid())
        return false;
    out = result;
    return true;
}

// Fills the transform information from one of two boxes: the bones' current box when
// m_UpdateWhenOffscreen is set and can be computed, else the stored m_AABB, which is first rebuilt
// if dirty.
void SkinnedMeshRenderer::UpdateTransformInfo()
{
    const Transform* root = GetSkinRoot();
    Vector3f position = Vector3f::zero;
    Quaternionf rotation = Quaternionf::identity;
    int rootType = kNoScaleTransform;
    if (root != nullptr)
        rootType = root->GetPositionRotationAndType(position, rotation);

    TransformInfo& info = m_TransformInfo;
    // The root's scale is left out of worldMatrix because PrepareSkin brings the vertices into the
    // root's frame without scale, so the scale is already in them. Only the mirroring bit is kept
    // from the root's type.
    info.transformType = rootType & kOddNegativeScaleTransform;
    info.worldMatrix.SetTRS(position, rotation, Vector3f::one);
    // Blended normals come out shorter: the device renormalises them.
    if (GetBonesPerVertex() != 1)
        info.transformType |= kNonUniformScaleTransform;
    info.invScale = 1.0f;

    const int boneCount = (int)m_Bones.size();
    BoundsMinMax box;
    if (m_UpdateWhenOffscreen)
    {
        SkinningScratchBuffer scratch((size_t)boneCount * sizeof(Matrix4x4f), 16);
        Matrix4x4f* bones = scratch.As<Matrix4x4f>();
        if (CalculateBoneWorldMatrices(bones, boneCount) && CalculateBoneBounds(bones, box))
        {
            info.worldAABB = box.ToAABB();
            // Here the world box is the source and the local one is derived from it. If the bones
            // give no box, control falls through to the stored one.
            InverseTransformAABB(info.worldAABB, position, rotation, info.localAABB);
            return;
        }
    }

    if (m_DirtyAABB)
    {
        SkinningScratchBuffer scratch((size_t)boneCount * sizeof(Matrix4x4f), 16);
        Matrix4x4f* bones = scratch.As<Matrix4x4f>();
        // This inverse includes the root's scale, unlike the one used for skinning, so m_AABB is
        // kept in the root's scaled frame.
        const Matrix4x4f worldToRoot = root != nullptr ? root->GetWorldToLocalMatrix() : Matrix4x4f::identity;
        if (CalculateBoneMatricesRelativeTo(worldToRoot, bones, boneCount) && CalculateBoneBounds(bones, box))
            SetLocalAABB(box.ToAABB());
        else
            m_AABB = kZeroBox;
    }

    // m_AABB needs the full matrix to reach the world, while localAABB must fit the unscaled
    // worldMatrix. Multiplying the full matrix by the inverse without scale cancels position and
    // rotation: a root scaled by 2 turns extents of 1 into local extents of 2.
    if (root != nullptr && (rootType & (kUniformScaleTransform | kNonUniformScaleTransform)) != 0)
    {
        const Matrix4x4f full = root->GetLocalToWorldMatrix();
        const Matrix4x4f unrotate = root->GetWorldToLocalMatrixNoScale();
        Matrix4x4f scaleOnly;
        MultiplyMatrices4x4(&unrotate, &full, &scaleOnly);
        TransformAABB(m_AABB, full, info.worldAABB);
        TransformAABB(m_AABB, scaleOnly, info.localAABB);
    }
    else
    {
        info.localAABB = m_AABB;
        TransformAABBByPositionRotation(m_AABB, position, rotation, info.worldAABB);
    }
}

AABB SkinnedMeshRenderer::GetLocalAABB()
{
    if (m_TransformDirty || m_BoundsDirty)
    {
        UpdateTransformInfo();
        // UpdateTransformInfo does not clear these flags itself, so they are cleared here once it
        // has run.
        m_TransformDirty = m_BoundsDirty = false;
    }
    return m_UpdateWhenOffscreen ? m_TransformInfo.localAABB : m_AABB;
}
