// The generic skinning loops: any stride, any offsets and any pass-through
// size, one vertex at a time.
#include "Runtime/Kernels/BoneInfluence.h"
#include "Runtime/MeshSkinning/SkinMeshRecord.h"

#include <cstring>

namespace
{
// Distance in bytes, not vertices: at a stride of 32 it reaches 8 vertices ahead. Near the end it
// points past the stream, which a prefetch hint tolerates without faulting.
const int kPrefetchAhead = 256;

// Used as a template argument, so the channel tests are settled at compile time and not repeated
// for each vertex.
enum GenericChannels
{
    kGenericPosition,
    kGenericPositionNormal,
    kGenericPositionNormalTangent,
};

// Rows 0 to 2 of every column, element by element in bone order; row 3 is
// never read.
inline void BlendRows(const Matrix4x4f* m, const int32_t& bone, Matrix4x4f& out)
{
    // A single bone carries no weight, so its matrix is taken whole.
    out = m[bone];
}

// The weights are used as they are, without normalising: 0.75 and 0.25 on translations of 4 and 8
// give 3 + 2 = 5, and a sum other than 1 would scale the result.
inline void BlendRows(const Matrix4x4f* m, const BoneInfluence2& influence, Matrix4x4f& out)
{
    const float* a = m[influence.boneIndex[0]].m_Data;
    const float* b = m[influence.boneIndex[1]].m_Data;
    const float w0 = influence.weight[0], w1 = influence.weight[1];
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 3; ++row)
        {
            // Elements lie column by column, so column 3, row 1 is element 13; elements 3, 7, 11
            // and 15 are left unwritten.
            const int k = column * 4 + row;
            out.m_Data[k] = w0 * a[k] + w1 * b[k];
        }
}

inline void BlendRows(const Matrix4x4f* m, const BoneInfluence& influence, Matrix4x4f& out)
{
    const float* a = m[influence.boneIndex[0]].m_Data;
    const float* b = m[influence.boneIndex[1]].m_Data;
    const float* c = m[influence.boneIndex[2]].m_Data;
    const float* d = m[influence.boneIndex[3]].m_Data;
    const float* w = influence.weight;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 3; ++row)
        {
            const int k = column * 4 + row;
            out.m_Data[k] = ((w[0] * a[k] + w[1] * b[k]) + w[2] * c[k]) + w[3] * d[k];
        }
}

// Copies bytes because arbitrary offsets and strides need not leave the address aligned for a
// float.
inline Vector3f LoadVector3(const uint8_t* p)
{
    Vector3f v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

inline void StoreVector3(uint8_t* p, const Vector3f& v)
{
    std::memcpy(p, &v, sizeof(v));
}

template<class InfluenceType, GenericChannels kChannels>
void SkinGeneric(const SkinMeshRecord& record)
{
    const uint8_t* src = static_cast<const uint8_t*>(record.sourceVertices);
    uint8_t* dst = static_cast<uint8_t*>(record.destination);
    const InfluenceType* influences = static_cast<const InfluenceType*>(record.influences);
    // Rounds down to whole 4-byte words: 10 bytes copy 8, and a size below 4, negative ones
    // included, copies none.
    const int passThroughBytes = record.passThroughSize / 4 > 0 ? record.passThroughSize / 4 * 4 : 0;
    Matrix4x4f blended;
    for (int i = 0; i < record.vertexCount; ++i)
    {
        __builtin_prefetch(src + kPrefetchAhead);
        BlendRows(record.skinMatrices, influences[i], blended);

        StoreVector3(dst, blended.MultiplyPoint3(LoadVector3(src)));
        if constexpr (kChannels != kGenericPosition)
            StoreVector3(dst + record.normalOffset, blended.MultiplyVector3(LoadVector3(src + record.normalOffset)));
        std::memcpy(dst + record.passThroughOffset, src + record.passThroughOffset, passThroughBytes);
        if constexpr (kChannels == kGenericPositionNormalTangent)
        {
            StoreVector3(dst + record.tangentOffset, blended.MultiplyVector3(LoadVector3(src + record.tangentOffset)));
            // Only the tangent's direction is transformed; w, the fourth float, is carried over
            // bit for bit.
            std::memcpy(dst + record.tangentOffset + 12, src + record.tangentOffset + 12, 4);
        }
        src += record.sourceStride;
        dst += record.destinationStride;
    }
}

// Picks the loop once per record. Normals are tested first, so a record with tangents but no
// normals takes the position-only loop.
template<class InfluenceType>
void SkinGenericForChannels(const SkinMeshRecord& record)
{
    if (!record.hasNormals)
        SkinGeneric<InfluenceType, kGenericPosition>(record);
    else if (!record.hasTangents)
        SkinGeneric<InfluenceType, kGenericPositionNormal>(record);
    else
        SkinGeneric<InfluenceType, kGenericPositionNormalTangent>(record);
}
} // namespace

void DeformSkinnedMeshGeneric(const SkinMeshRecord& record)
{
    // The bone count also decides how the influences pointer is read, so the two must agree; a
    // mismatch would step through the array at the wrong element size.
    switch (record.bonesPerVertex)
    {
    case 1:
        SkinGenericForChannels<int32_t>(record);
        break;
    case 2:
        SkinGenericForChannels<BoneInfluence2>(record);
        break;
    case 4:
        SkinGenericForChannels<BoneInfluence>(record);
        break;
    default:
        break;
    }
}
