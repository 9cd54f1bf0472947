// The skin, the bind poses and the forms derived from them on demand.

#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Core/Utilities/LogAssert.h"

// The token and the caches go before the count is checked, so a rejected call leaves m_Skin as it
// was but still makes the cached forms rebuild. Count 0 removes the skin and succeeds; any other
// count must equal the vertex count.
bool Mesh::SetBoneWeights(const BoneInfluence* weights, uint32_t count)
{
    ReleaseSkinningToken();
    ClearSkinCache();
    if (count == 0)
    {
        m_Skin.clear_and_free();
        return true;
    }
    if (count != GetVertexCount())
    {
        ErrorString("Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the "
                    "Mesh.vertices array.");
        return false;
    }
    m_Skin.assign(weights, weights + count);
    MarkChannelsChanged(0, false);
    return true;
}

void Mesh::SetBindposes(const Matrix4x4f* poses, uint32_t count)
{
    m_BindPose.assign(poses, poses + count);
}

// The result points into m_Skin or one of the caches, so it holds only until the skin changes or
// ClearSkinCache runs.
const void* Mesh::GetSkinForBonesPerVertex(int bonesPerVertex)
{
    if (m_Skin.empty())
        return nullptr;
    const size_t count = m_Skin.size();
    switch (bonesPerVertex)
    {
    case 4:
        return m_Skin.data();
    case 1:
        // A cache counts as current when its size equals the skin's. The skin is not empty here,
        // so a cleared cache cannot match; new weights of the same count need ClearSkinCache to be
        // noticed.
        if (m_CachedSkin1.size() != count)
        {
            m_CachedSkin1.resize_uninitialized(count);
            for (size_t v = 0; v < count; ++v)
                m_CachedSkin1[v] = m_Skin[v].boneIndex[0];
        }
        return m_CachedSkin1.data();
    case 2:
        if (m_CachedSkin2.size() != count)
        {
            m_CachedSkin2.resize_uninitialized(count);
            for (size_t v = 0; v < count; ++v)
            {
                const BoneInfluence& influence = m_Skin[v];
                // Dropping two influences leaves a sum below 1, so the remaining pair is rescaled:
                // weights 0.5 and 0.3 become 0.625 and 0.375.
                const float sum = influence.weight[0] + influence.weight[1];
                BoneInfluence2& two = m_CachedSkin2[v];
                two.weight[0] = influence.weight[0] / sum;
                two.weight[1] = influence.weight[1] / sum;
                two.boneIndex[0] = influence.boneIndex[0];
                two.boneIndex[1] = influence.boneIndex[1];
            }
        }
        return m_CachedSkin2.data();
    default:
        return nullptr;
    }
}

int Mesh::GetMaxBoneIndex()
{
    // -1 marks both extremes as not computed, and one pass finds them together. Both start at 0,
    // so an empty skin gives 0 and 0, and the smallest is never above 0. Indices count even where
    // their weight is 0.
    if (m_MaxBoneIndex == -1)
    {
        int largest = 0;
        int smallest = 0;
        for (const BoneInfluence& influence : m_Skin)
            for (int32_t bone : influence.boneIndex)
            {
                largest = bone > largest ? bone : largest;
                smallest = bone < smallest ? bone : smallest;
            }
        m_MaxBoneIndex = largest;
        m_MinBoneIndex = smallest;
    }
    return m_MaxBoneIndex;
}

int Mesh::GetMinBoneIndex()
{
    // Called for its side effect: it fills m_MinBoneIndex when the extremes are out of date.
    GetMaxBoneIndex();
    return m_MinBoneIndex;
}

// Each box lies in the space of its bone: a vertex is taken there by the bind pose and grows the
// box of every bone that has a positive weight on it.
const dynamic_array<BoundsMinMax>& Mesh::GetBoneBounds()
{
    const size_t boneCount = m_BindPose.size();
    if (m_CachedBonesBounds.size() == boneCount)
        return m_CachedBonesBounds;
    m_CachedBonesBounds.resize_filled(boneCount, BoundsMinMax());
    for (BoundsMinMax& bounds : m_CachedBonesBounds)
        bounds.Init();
    StrideIterator<Vector3f> positions = m_VertexData.GetPositions();
    // The smaller of the two counts keeps both the positions and the skin within their ends; a
    // mesh without positions leaves the boxes as Init made them.
    const size_t count = positions.IsNull() ? 0 : (GetVertexCount() < m_Skin.size() ? GetVertexCount() : m_Skin.size());
    for (size_t v = 0; v < count; ++v)
    {
        const BoneInfluence& influence = m_Skin[v];
        for (int j = 0; j < 4; ++j)
        {
            const int32_t bone = influence.boneIndex[j];
            // Bones outside the bind poses have no box to grow.
            if (influence.weight[j] <= 0.0f || bone < 0 || (size_t)bone >= boneCount)
                continue;
            m_CachedBonesBounds[bone].Encapsulate(m_BindPose[bone].MultiplyPoint3(positions[v]));
        }
    }
    return m_CachedBonesBounds;
}

void Mesh::ClearSkinCache()
{
    m_CachedBonesBounds.clear_and_free();
    m_CachedSkin2.clear_and_free();
    m_CachedSkin1.clear_and_free();
    // This also invalidates m_MinBoneIndex, which is only read after GetMaxBoneIndex has run.
    m_MaxBoneIndex = -1;
}
