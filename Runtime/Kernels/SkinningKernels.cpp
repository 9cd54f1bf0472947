/*
 * Deforms interleaved vertices by bone matrices through one template, instantiated once for each
 * supported mix of bone count, channel set and pass-through size. For each vertex the loop blends
 * the bones' matrices into one set of columns, transforms position, normal and tangent with it,
 * and copies the remaining bytes. The influence type selects the blending overload, and the layout
 * offsets are compile-time constants. Callers pick an instantiation through GetSkinningKernel and
 * size their buffers with SkinningKernelStride, which shares its arithmetic with the loop.
 */
#include "Runtime/Kernels/SkinningKernels.h"

#include "Runtime/Kernels/Float4.h"
#include "Runtime/Kernels/BoneInfluence.h"

#include <cstdint>
#include <cstring>

namespace
{
// Prefetch distances: one bone streams the source 256 bytes ahead, two bones
// fetch the next vertex, four bones fetch 512 bytes ahead in the source and
// in the influences.
const int kOneBonePrefetch = 256;
const int kFourBonesPrefetch = 512;

// Being constexpr, the same sum serves the template's constants and the run-time query. PNT16
// gives 12 + 12 + 16 + 16 = 56, and P8 gives 12 + 0 + 8 + 0 = 20.
constexpr int LayoutStride(SkinningChannels channels, int passThroughSize)
{
    return 12 + (channels != kSkinPosition ? 12 : 0) + passThroughSize + (channels == kSkinPositionNormalTangent ? 16 : 0);
}

// Maps a bone count to the element type of the influence stream. Only 1, 2 and 4 are defined, so
// instantiating the kernel with another count fails to compile.
template<int kBones>
struct Influence;
template<>
struct Influence<1>
{
    typedef int32_t Type;
};
template<>
struct Influence<2>
{
    typedef BoneInfluence2 Type;
};
template<>
struct Influence<4>
{
    typedef BoneInfluence Type;
};

// The index is used as it comes: a negative one, or one past the palette, reads outside the array.
inline Columns4 BoneColumns(const Matrix4x4f* skinMatrices, int32_t bone)
{
    return LoadColumns(skinMatrices[bone].m_Data);
}

// With one bone there is no stored weight, so the matrix is taken whole. This overload is chosen
// because the one-bone stream's elements are plain int32_t.
inline Columns4 BlendedColumns(const Matrix4x4f* skinMatrices, const int32_t& bone)
{
    return BoneColumns(skinMatrices, bone);
}

// Each full column, summed in bone order.
inline Columns4 BlendedColumns(const Matrix4x4f* skinMatrices, const BoneInfluence2& influence)
{
    const Columns4 a = BoneColumns(skinMatrices, influence.boneIndex[0]);
    const Columns4 b = BoneColumns(skinMatrices, influence.boneIndex[1]);
    // Each weight fills all four lanes, so a whole column is scaled at once. With weights 0.75 and
    // 0.25, elements 2 and 6 blend to 1.5 + 1.5 = 3.
    const Float4 w0 = Splat(influence.weight[0]);
    const Float4 w1 = Splat(influence.weight[1]);
    return {a.c0 * w0 + b.c0 * w1, a.c1 * w0 + b.c1 * w1, a.c2 * w0 + b.c2 * w1, a.c3 * w0 + b.c3 * w1};
}

// An unused slot must still hold a valid bone index, because all four matrices are loaded even
// when a weight is 0.
inline Columns4 BlendedColumns(const Matrix4x4f* skinMatrices, const BoneInfluence& influence)
{
    const Columns4 a = BoneColumns(skinMatrices, influence.boneIndex[0]);
    const Columns4 b = BoneColumns(skinMatrices, influence.boneIndex[1]);
    const Columns4 c = BoneColumns(skinMatrices, influence.boneIndex[2]);
    const Columns4 d = BoneColumns(skinMatrices, influence.boneIndex[3]);
    const Float4 w0 = Splat(influence.weight[0]);
    const Float4 w1 = Splat(influence.weight[1]);
    const Float4 w2 = Splat(influence.weight[2]);
    const Float4 w3 = Splat(influence.weight[3]);
    // The brackets fix the order of the additions. Float addition is not associative, so
    // regrouping them can change the low bits of the result.
    return {((a.c0 * w0 + b.c0 * w1) + c.c0 * w2) + d.c0 * w3, ((a.c1 * w0 + b.c1 * w1) + c.c1 * w2) + d.c1 * w3,
            ((a.c2 * w0 + b.c2 * w1) + c.c2 * w2) + d.c2 * w3, ((a.c3 * w0 + b.c3 * w1) + c.c3 * w2) + d.c3 * w3};
}

// Leaves out the translation column c3, so moving a bone does not alter a direction. v is a byte
// pointer into the vertex and is read through LoadFloat, which asks for no alignment.
inline Float4 TransformDirection(const Columns4& m, const uint8_t* v)
{
    return (m.c0 * Splat(LoadFloat(v)) + m.c1 * Splat(LoadFloat(v + 4))) + m.c2 * Splat(LoadFloat(v + 8));
}

// Bone count, channels and pass-through size are template arguments, so the if constexpr branches
// are settled at compile time and the loop tests no layout per vertex.
template<int kBones, SkinningChannels kChannels, int kPassThrough>
void SkinVertices(const Matrix4x4f* skinMatrices, const void* source, const void* sourceEnd, const void* influences,
                  void* destination)
{
    typedef typename Influence<kBones>::Type InfluenceType;
    constexpr bool kNormals = kChannels != kSkinPosition;
    constexpr bool kTangents = kChannels == kSkinPositionNormalTangent;
    // The pass-through block follows the last channel before it: the normal, ending at byte 24, or
    // the position, ending at byte 12.
    constexpr int kPassThroughOffset = kNormals ? 24 : 12;
    // The tangent comes after the pass-through block: 24 + 8 = 32 for PNT8 and 24 + 16 = 40 for
    // PNT16.
    constexpr int kTangentOffset = kPassThroughOffset + kPassThrough;
    constexpr int kStride = LayoutStride(kChannels, kPassThrough);

    const uint8_t* src = static_cast<const uint8_t*>(source);
    const uint8_t* end = static_cast<const uint8_t*>(sourceEnd);
    const InfluenceType* influence = static_cast<const InfluenceType*>(influences);
    uint8_t* dst = static_cast<uint8_t*>(destination);
    // sourceEnd must lie a whole number of strides past source: a partial vertex at the end would
    // still be processed as a full one. The influence pointer moves by one element per vertex, so
    // both streams must be in the same vertex order.
    for (; src < end; src += kStride, dst += kStride, ++influence)
    {
        // Prefetches are hints that do not fault, so near the end of the data their addresses may
        // lie beyond the buffers.
        if constexpr (kBones == 1)
            __builtin_prefetch(src + kOneBonePrefetch);
        else if constexpr (kBones == 2)
            __builtin_prefetch(src + kStride);
        else
        {
            __builtin_prefetch(src + kFourBonesPrefetch);
            __builtin_prefetch(reinterpret_cast<const uint8_t*>(influence) + kFourBonesPrefetch);
        }

        const Columns4 m = BlendedColumns(skinMatrices, *influence);
        const Float4 x = Splat(LoadFloat(src));
        const Float4 y = Splat(LoadFloat(src + 4));
        const Float4 z = Splat(LoadFloat(src + 8));
        Float4 position;
        // The grouping affects rounding. If x and y terms sum to 1, the z term is 1e8 and the
        // translation -1e8, this form gives 1 + 0 = 1, while the other gives (1 + 1e8) - 1e8 = 0,
        // as 1e8 + 1 rounds back to 1e8 in a float.
        if constexpr (kBones == 1 && !kNormals)
            position = (m.c0 * x + m.c1 * y) + (m.c2 * z + m.c3);
        else
            position = ((m.c0 * x + m.c1 * y) + m.c2 * z) + m.c3;
        // The fourth lane, from the matrices' bottom row, is dropped, and no perspective divide is
        // made.
        Store3(reinterpret_cast<float*>(dst), position);

        if constexpr (kNormals)
            Store3(reinterpret_cast<float*>(dst + 12), TransformDirection(m, src + 12));
        std::memcpy(dst + kPassThroughOffset, src + kPassThroughOffset, kPassThrough);
        if constexpr (kTangents)
        {
            Store3(reinterpret_cast<float*>(dst + kTangentOffset), TransformDirection(m, src + kTangentOffset));
            // Copies only w, which the transform above does not produce; in PNT8 it sits at byte
            // 32 + 12 = 44.
            std::memcpy(dst + kTangentOffset + 12, src + kTangentOffset + 12, 4);
        }
    }
}
} // namespace

int SkinningKernelStride(SkinningChannels channels, int passThroughSize)
{
    return LayoutStride(channels, passThroughSize);
}

// Depends on bone count and channels only, since the pass-through size makes no difference.
// Unsupported bone counts are not rejected here: 3 returns 1, so support has to be checked with
// GetSkinningKernel.
int SkinningKernelMinimumVertexCount(int bonesPerVertex, SkinningChannels channels)
{
    if (bonesPerVertex == 2)
        return 2;
    if (bonesPerVertex == 1 && channels != kSkinPositionNormalTangent)
        return 2;
    return 1;
}

// The named wrappers from here on fix the template arguments and give every kernel the
// SkinningKernel signature, so that they can share one table. The one-bone group reads 4 bytes of
// influence per vertex.
void SkinVertices1BoneP8NEON(const Matrix4x4f* m, const void* s, const void* e, const void* i, void* d)
{
    SkinVertices<1, kSkinPosition, 8>(m, s, e, i, d);
}
void SkinVertices1BoneP16NEON(const Matrix4x4f* m, const void* s, const void* e, const void* i, void* d)
{
    SkinVertices<1, kSkinPosition, 16>(m, s, e, i, d);
}
void SkinVertices1BonePN8NEON(const Matrix4x4f* m, const void* s, const void* e, const void* i, void* d)
{
    SkinVertices<1, kSkinPositionNormal, 8>(m, s, e, i, d);
}
void SkinVertices1BonePN16NEON(const Matrix4x4f* m, const void* s, const void* e, const void* i, void* d)
{
    SkinVertices<1, kSkinPositionNormal, 16>(m, s, e, i, d);
}
void SkinVertices1BonePNT8NEON(const Matrix4x4f* m, const void* s, const void* e, const void* i, void* d)
{
    SkinVertices<1, kSkinPositionNormalTangent, 8>(m, s, e, i, d);
}
void SkinVertices1BonePNT16NEON(const Matrix4x4f* m, const void* s, const void* e, const void* i, void* d)
{
    SkinVertices<1, kSkinPositionNormalTangent, 16>(m, s, e, i, d);
}
// The two-bone group reads 16 bytes of influence per vertex: two weights, then two indices.
void SkinVertices2BonesP8NEON(const Matrix4x4f* m, const void* s, const void* e, const void* i, void* d)
{
    SkinVertices<2, kSkinPosition, 8>(m, s, e, i, d);
}
void SkinVertices2BonesP16NEON(const Matrix4x4f* m, const void* s, const void* e, const void* i, void* d)
{
    SkinVertices<2, kSkinPosition, 16>(m, s, e, i, d);
}
void SkinVertices2BonesPN8NEON(const Matrix4x4f* m, const void* s, const void* e, const void* i, void* d)
{
    SkinVertices<2, kSkinPositionNormal, 8>(m, s, e, i, d);
}
void SkinVertices2BonesPN16NEON(const Matrix4x4f* m, const void* s, const void* e, const void* i, void* d)
{
    SkinVertices<2, kSkinPositionNormal, 16>(m, s, e, i, d);
}
void SkinVertices2BonesPNT8NEON(const Matrix4x4f* m, const void* s, const void* e, const void* i, void* d)
{
    SkinVertices<2, kSkinPositionNormalTangent, 8>(m, s, e, i, d);
}
void SkinVertices2BonesPNT16NEON(const Matrix4x4f* m, const void* s, const void* e, const void* i, void* d)
{
    SkinVertices<2, kSkinPositionNormalTangent, 16>(m, s, e, i, d);
}
// The four-bone group reads 32 bytes of influence per vertex.
void SkinVertices4BonesP8NEON(const Matrix4x4f* m, const void* s, const void* e, const void* i, void* d)
{
    SkinVertices<4, kSkinPosition, 8>(m, s, e, i, d);
}
void SkinVertices4BonesP16NEON(const Matrix4x4f* m, const void* s, const void* e, const void* i, void* d)
{
    SkinVertices<4, kSkinPosition, 16>(m, s, e, i, d);
}
void SkinVertices4BonesPN8NEON(const Matrix4x4f* m, const void* s, const void* e, const void* i, void* d)
{
    SkinVertices<4, kSkinPositionNormal, 8>(m, s, e, i, d);
}
void SkinVertices4BonesPN16NEON(const Matrix4x4f* m, const void* s, const void* e, const void* i, void* d)
{
    SkinVertices<4, kSkinPositionNormal, 16>(m, s, e, i, d);
}
void SkinVertices4BonesPNT8NEON(const Matrix4x4f* m, const void* s, const void* e, const void* i, void* d)
{
    SkinVertices<4, kSkinPositionNormalTangent, 8>(m, s, e, i, d);
}
void SkinVertices4BonesPNT16NEON(const Matrix4x4f* m, const void* s, const void* e, const void* i, void* d)
{
    SkinVertices<4, kSkinPositionNormalTangent, 16>(m, s, e, i, d);
}

SkinningKernel GetSkinningKernel(int bonesPerVertex, SkinningChannels channels, int passThroughSize)
{
    // [bones 1, 2, 4][channels][pass-through 8, 16]
    static const SkinningKernel kKernels[3][3][2] = {
        {{SkinVertices1BoneP8NEON, SkinVertices1BoneP16NEON},
         {SkinVertices1BonePN8NEON, SkinVertices1BonePN16NEON},
         {SkinVertices1BonePNT8NEON, SkinVertices1BonePNT16NEON}},
        {{SkinVertices2BonesP8NEON, SkinVertices2BonesP16NEON},
         {SkinVertices2BonesPN8NEON, SkinVertices2BonesPN16NEON},
         {SkinVertices2BonesPNT8NEON, SkinVertices2BonesPNT16NEON}},
        {{SkinVertices4BonesP8NEON, SkinVertices4BonesP16NEON},
         {SkinVertices4BonesPN8NEON, SkinVertices4BonesPN16NEON},
         {SkinVertices4BonesPNT8NEON, SkinVertices4BonesPNT16NEON}},
    };
    // Turns the bone count into a table row, with -1 marking counts that have none, such as 3.
    const int bones = bonesPerVertex == 1 ? 0 : bonesPerVertex == 2 ? 1 : bonesPerVertex == 4 ? 2 : -1;
    const int passThrough = passThroughSize == 8 ? 0 : passThroughSize == 16 ? 1 : -1;
    // Must come before the lookup: it keeps all three indices inside the table, including an enum
    // value cast from an out-of-range integer.
    if (bones < 0 || passThrough < 0 || channels < kSkinPosition || channels > kSkinPositionNormalTangent)
        return nullptr;
    // Two bones, kSkinPositionNormal and 16 bytes give kKernels[1][1][1], which is
    // SkinVertices2BonesPN16NEON.
    return kKernels[bones][channels][passThrough];
}
