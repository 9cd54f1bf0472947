// CPU skinning: the vectorised kernels against the generic loops over every
// layout and bone count, the layouts each path takes, and what a record
// writes and leaves alone.
#include "Runtime/Kernels/SkinningKernels.h"
#include "Runtime/Kernels/BoneInfluence.h"
#include "Runtime/MeshSkinning/SkinMeshRecord.h"
#include "Runtime/Math/Rand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Which channels a vertex has. In memory they run position, normal, pass-through block, tangent;
// the pass-through block is a count of bytes that skinning copies without looking at them.
struct Layout
{
    const char* name;
    bool normals;
    bool tangents;
    int passThrough;
};

const Layout kKernelLayouts[] = {
    {"P8", false, false, 8},   {"P16", false, false, 16},  {"PN8", true, false, 8},
    {"PN16", true, false, 16}, {"PNT8", true, true, 8},    {"PNT16", true, true, 16},
};
const int kBoneCounts[] = {1, 2, 4};
// Random bone indices are taken modulo this, so each of them names a matrix that exists.
const int kPaletteSize = 5;

// Bytes a vertex takes when packed without gaps: PNT8 is 12 + 12 + 8 + 16 = 48 and P8 is 12 + 8 =
// 20.
int StrideOf(const Layout& layout)
{
    return 12 + (layout.normals ? 12 : 0) + layout.passThrough + (layout.tangents ? 16 : 0);
}

// Vertices, influences and a palette for one layout, and a record over them.
struct SkinCase
{
    Layout layout;
    int bones;
    int vertexCount;
    // The record keeps raw pointers into this vector and the next. A test may overwrite their
    // contents in place but must not resize them.
    std::vector<uint8_t> source;
    std::vector<uint8_t> influences;
    Matrix4x4f* matrices = nullptr;
    SkinMeshRecord record;

    // Fills the buffers from a seeded generator, so equal arguments give equal data and a failure
    // can be repeated. The record is set up last, once the vectors have their final size.
    SkinCase(const Layout& l, int boneCount, int count, uint32_t seed) : layout(l), bones(boneCount), vertexCount(count)
    {
        Rand rand(seed);
        const int stride = StrideOf(layout);
        source.resize((size_t)stride * count);
        for (int v = 0; v < count; ++v)
        {
            uint8_t* vertex = &source[(size_t)v * stride];
            float floats[3];
            for (float& f : floats)
                f = RandomInRange(rand, -10.0f, 10.0f);
            // Floats go in by memcpy because the buffer is plain bytes, and the tests read them
            // back in the same way.
            std::memcpy(vertex, floats, 12);
            int offset = 12;
            if (layout.normals)
            {
                for (float& f : floats)
                    f = RandomInRange(rand, -1.0f, 1.0f);
                std::memcpy(vertex + offset, floats, 12);
                offset += 12;
            }
            // Any bit pattern will do here, since these bytes are copied and not computed with.
            for (int b = 0; b < layout.passThrough; ++b)
                vertex[offset + b] = (uint8_t)rand.Get();
            offset += layout.passThrough;
            if (layout.tangents)
            {
                // The fourth component alternates between 1 and -1 from vertex to vertex, so a
                // path that lost or fixed the sign would show up.
                const float tangent[4] = {RandomInRange(rand, -1.0f, 1.0f), RandomInRange(rand, -1.0f, 1.0f),
                                          RandomInRange(rand, -1.0f, 1.0f), v % 2 == 0 ? 1.0f : -1.0f};
                std::memcpy(vertex + offset, tangent, 16);
            }
        }

        // The influence format depends on the bone count. With one bone it is a bare 32-bit index
        // per vertex and no weight.
        if (bones == 1)
        {
            std::vector<int32_t> indices(count);
            for (int32_t& index : indices)
                index = (int32_t)(rand.Get() % kPaletteSize);
            influences.assign((const uint8_t*)indices.data(), (const uint8_t*)(indices.data() + count));
        }
        else if (bones == 2)
        {
            std::vector<BoneInfluence2> two(count);
            // The weights are drawn independently and need not add up to 1. Both paths have to use
            // them as they stand for the results to agree.
            for (BoneInfluence2& i : two)
                i = {{RandomInRange(rand, 0.0f, 1.0f), RandomInRange(rand, 0.0f, 1.0f)},
                     {(int32_t)(rand.Get() % kPaletteSize), (int32_t)(rand.Get() % kPaletteSize)}};
            influences.assign((const uint8_t*)two.data(), (const uint8_t*)(two.data() + count));
        }
        else
        {
            std::vector<BoneInfluence> four(count);
            for (BoneInfluence& i : four)
                for (int k = 0; k < 4; ++k)
                {
                    i.weight[k] = RandomInRange(rand, 0.0f, 1.0f);
                    i.boneIndex[k] = (int32_t)(rand.Get() % kPaletteSize);
                }
            // The typed array is copied as bytes, so one member can hold any of the three formats.
            // Code that changes the influences later must cast back to the format matching the
            // bone count.
            influences.assign((const uint8_t*)four.data(), (const uint8_t*)(four.data() + count));
        }

        // Clearing gives the record known values before the allocation stores its pointer.
        // Allocation leaves the bone count alone, so it is set separately.
        ClearSkinMeshRecord(record);
        AllocateSkinMatrices(record, kPaletteSize);
        record.boneCount = kPaletteSize;
        for (int b = 0; b < kPaletteSize; ++b)
            for (int e = 0; e < 16; ++e)
                record.skinMatrices[b][e] = RandomInRange(rand, -2.0f, 2.0f);
        record.bonesPerVertex = bones;
        record.influences = influences.data();
        record.sourceVertices = source.data();
        record.sourceStride = stride;
        record.destinationStride = stride;
        // For PNT8 the offsets come to normal 12, pass-through 24 and tangent 32, in a stride of
        // 48. Without normals the pass-through block moves up to 12, and the flags below say
        // whether the normal and tangent offsets count at all.
        record.normalOffset = 12;
        record.passThroughOffset = layout.normals ? 24 : 12;
        record.passThroughSize = layout.passThrough;
        record.tangentOffset = record.passThroughOffset + layout.passThrough;
        record.hasNormals = layout.normals ? 1 : 0;
        record.hasTangents = layout.tangents ? 1 : 0;
        record.vertexCount = count;
    }
    // The case owns the matrices its record points to. Copying is deleted because two cases
    // sharing them would release them twice.
    ~SkinCase() { ReleaseSkinMatrices(record); }
    SkinCase(const SkinCase&) = delete;
    SkinCase& operator=(const SkinCase&) = delete;

    int Stride() const { return StrideOf(layout); }
    std::string Name() const { return std::string(layout.name) + " " + std::to_string(bones) + " bones"; }

    // The record written into a fresh destination through one path.
    std::vector<uint8_t> Run(bool vectorized, uint8_t fill = 0xCD)
    {
        // The fill value makes a byte that was never written stand out when the buffer is
        // compared.
        std::vector<uint8_t> destination(source.size(), fill);
        // Working on a copy of the record keeps the destination pointer out of the original, so a
        // case can be run many times. The copy shares the matrices, influences and source, so
        // edits made by a test before the run take effect.
        SkinMeshRecord r = record;
        r.destination = destination.data();
        if (vectorized)
            EXPECT_TRUE(DeformSkinnedMeshVectorized(r)) << Name();
        else
            DeformSkinnedMeshGeneric(r);
        return destination;
    }
};

// Reads through memcpy, so the offset need not be aligned and no byte is accessed through a float
// pointer.
float FloatAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    float f;
    std::memcpy(&f, &bytes[offset], sizeof(f));
    return f;
}

TEST(SkinMeshRecord, KernelsMatchTheGenericLoopsForEveryLayoutAndBoneCount)
{
    for (int bones : kBoneCounts)
        for (const Layout& layout : kKernelLayouts)
        {
            // Thirteen is not a multiple of two or four, so a path that works on vertices in
            // groups has a remainder to deal with.
            SkinCase c(layout, bones, 13, 100 + bones);
            SCOPED_TRACE(c.Name());
            const std::vector<uint8_t> kernel = c.Run(true);
            const std::vector<uint8_t> generic = c.Run(false);
            const int stride = c.Stride();
            // The one-bone position-only kernels add z and the translation
            // first; every other position is summed as the generic loop sums.
            const bool positionsMayDiffer = bones == 1 && !layout.normals;
            for (int v = 0; v < c.vertexCount; ++v)
            {
                const size_t start = (size_t)v * stride;
                if (positionsMayDiffer)
                {
                    for (int k = 0; k < 3; ++k)
                    {
                        const float a = FloatAt(kernel, start + 4 * k), b = FloatAt(generic, start + 4 * k);
                        // The tolerance grows with the value: about 4.4e-5 at 10. Adding 1 keeps
                        // it from shrinking to nothing for results near zero.
                        EXPECT_NEAR(a, b, 4e-6f * (std::fabs(b) + 1.0f)) << "vertex " << v;
                    }
                }
                else
                {
                    // Comparing bytes is stricter than comparing floats: it also tells 0 from -0.
                    EXPECT_EQ(0, std::memcmp(&kernel[start], &generic[start], 12)) << "vertex " << v;
                }
                // Normal, pass-through and tangent bit for bit.
                EXPECT_EQ(0, std::memcmp(&kernel[start + 12], &generic[start + 12], stride - 12)) << "vertex " << v;
            }
        }
}

TEST(SkinMeshRecord, IdentityWithWeightsOneAndZeroReproducesTheSource)
{
    for (const Layout& layout : kKernelLayouts)
    {
        SkinCase c(layout, 2, 6, 7);
        SCOPED_TRACE(c.Name());
        for (int b = 0; b < kPaletteSize; ++b)
            c.record.skinMatrices[b].SetIdentity();
        // The record already points at these bytes, so rewriting them in place is enough. The cast
        // holds because the case was built with two bones.
        BoneInfluence2* influence = reinterpret_cast<BoneInfluence2*>(c.influences.data());
        // The second bone differs from the first but has weight 0, so it must add nothing. Vertex
        // 4 uses bone 4 and wraps round to bone 0.
        for (int v = 0; v < c.vertexCount; ++v)
            influence[v] = {{1.0f, 0.0f}, {v % kPaletteSize, (v + 1) % kPaletteSize}};
        for (bool vectorized : {true, false})
        {
            const std::vector<uint8_t> out = c.Run(vectorized);
            // Positions, normals and tangent directions are ordinary values,
            // so 1 x v + 0 x ... gives v; the copied bytes (tangent w of -1
            // included) are the source's.
            EXPECT_EQ(c.source, out) << (vectorized ? "kernel" : "generic");
        }
    }
}

TEST(SkinMeshRecord, QuarterWeightsGiveHalfTheSummedMatrix)
{
    // Two vertices are the fewest the two-bone kernels take, so the vectorised run is not
    // declined.
    SkinCase c({"PN8", true, false, 8}, 2, 2, 1);
    Matrix4x4f& a = c.record.skinMatrices[0];
    Matrix4x4f& b = c.record.skinMatrices[1];
    a.SetTranslate(Vector3f(4, 0, 0));
    b.SetTranslate(Vector3f(0, 8, 0));
    BoneInfluence2* influence = reinterpret_cast<BoneInfluence2*>(c.influences.data());
    for (int v = 0; v < 2; ++v)
        influence[v] = {{0.25f, 0.25f}, {0, 1}};
    const float vertex[6] = {0, 0, 0, 1, 0, 0};
    // Only the position and normal are replaced, with the origin and the unit x axis; the 8
    // pass-through bytes stay random. A position at the origin leaves nothing but the weighted
    // translation in the result.
    std::memcpy(c.source.data(), vertex, sizeof(vertex));
    std::memcpy(c.source.data() + c.Stride(), vertex, sizeof(vertex));
    for (bool vectorized : {true, false})
    {
        const std::vector<uint8_t> out = c.Run(vectorized);
        // Nothing renormalises: 0.25 (A + B) is half of what weights 0.5 and
        // 0.5 give, a quarter of the summed translation (4, 8, 0), and the
        // unit normal comes out at half its length.
        EXPECT_EQ(1.0f, FloatAt(out, 0));
        EXPECT_EQ(2.0f, FloatAt(out, 4));
        EXPECT_EQ(0.0f, FloatAt(out, 8));
        EXPECT_EQ(0.5f, FloatAt(out, 12));
        EXPECT_EQ(0.0f, FloatAt(out, 16));
    }
}

// Uses the smallest accepted vertex count to check that a kernel neither writes outside its output
// nor leaves part of it unwritten.
TEST(SkinMeshRecord, TwoVerticesThroughAPipelinedKernelWriteExactlyTwoStrides)
{
    const int kGuard = 64;
    for (int bones : kBoneCounts)
        for (const Layout& layout : kKernelLayouts)
        {
            // Names the channel set that the layout stands for, since the minimum vertex count is
            // looked up by channel set and bone count. Combinations with another minimum are
            // skipped.
            const SkinningChannels channels = !layout.normals   ? kSkinPosition
                                              : layout.tangents ? kSkinPositionNormalTangent
                                                                : kSkinPositionNormal;
            if (SkinningKernelMinimumVertexCount(bones, channels) != 2)
                continue;
            SkinCase c(layout, bones, 2, 3);
            SCOPED_TRACE(c.Name());
            const size_t bytes = (size_t)2 * c.Stride();
            std::vector<uint8_t> written[2];
            // One fill value could hide an unwritten byte if the right result happened to equal
            // it. With two, such a byte stays 0xCD in one run and 0x00 in the other, and the
            // comparison below fails.
            const uint8_t fills[2] = {0xCD, 0x00};
            for (int run = 0; run < 2; ++run)
            {
                std::vector<uint8_t> block(kGuard + bytes + kGuard, fills[run]);
                SkinMeshRecord r = c.record;
                // The output starts 64 bytes into the block, leaving a guard of equal size on each
                // side.
                r.destination = block.data() + kGuard;
                ASSERT_TRUE(DeformSkinnedMeshVectorized(r));
                for (int g = 0; g < kGuard; ++g)
                {
                    ASSERT_EQ(fills[run], block[g]);
                    ASSERT_EQ(fills[run], block[kGuard + bytes + g]);
                }
                written[run].assign(block.begin() + kGuard, block.begin() + kGuard + bytes);
            }
            // Whatever the destination held, the two strides come out the
            // same: every byte of them was written.
            EXPECT_EQ(written[0], written[1]);
        }
}

TEST(SkinMeshRecord, LayoutsChooseTheKernelsOrTheGenericLoops)
{
    // One vertex layout and whether the vectorised path should accept it.
    struct Decision
    {
        const char* name;
        bool normals;
        bool tangents;
        int passThrough; // bytes between the normal (or position) and the tangent
        bool vectorized;
    };
    // In these rows the accepted layouts have 8 or 16 pass-through bytes, while 0, 4, 12 and 20
    // are declined. A colour takes 4 bytes and each uv 8, so a colour with one uv makes 12.
    const Decision decisions[] = {
        {"position, normal, uv0, tangent: stride 48", true, true, 8, true},
        {"the same with a colour: stride 52", true, true, 12, false},
        {"no texture coordinates", true, false, 0, false},
        {"a colour alone", true, false, 4, false},
        {"colour and one uv", false, false, 12, false},
        {"colour and both uvs", true, true, 20, false},
        {"both uvs", false, false, 16, true},
    };
    for (const Decision& d : decisions)
    {
        SCOPED_TRACE(d.name);
        // Four bones and four vertices hold for each row, which leaves the layout as the only
        // thing that varies.
        SkinCase c({d.name, d.normals, d.tangents, d.passThrough}, 4, 4, 2);
        std::vector<uint8_t> destination(c.source.size(), 0xCD);
        SkinMeshRecord r = c.record;
        r.destination = destination.data();
        EXPECT_EQ(d.vectorized, DeformSkinnedMeshVectorized(r));
        if (!d.vectorized)
        {
            EXPECT_EQ(std::vector<uint8_t>(c.source.size(), 0xCD), destination) << "a declined record writes nothing";
        }
        // Either way DeformSkinnedMesh skins it, as the generic loop does.
        std::fill(destination.begin(), destination.end(), 0xCD);
        // The destination was refilled just before, so what is compared comes from this call and
        // not from the vectorised attempt above.
        DeformSkinnedMesh(r);
        std::vector<uint8_t> generic = c.Run(false);
        EXPECT_EQ(generic, destination);
    }
    // The same sum as the first row: 12 + 12 + 8 + 16.
    EXPECT_EQ(48, SkinningKernelStride(kSkinPositionNormalTangent, 8));
}

TEST(SkinMeshRecord, RecordsTheKernelsCannotTakeGoToTheGenericLoops)
{
    // One vertex is below the two-bone kernels' minimum.
    SkinCase one({"PN8", true, false, 8}, 2, 1, 4);
    std::vector<uint8_t> destination(one.source.size(), 0xCD);
    SkinMeshRecord r = one.record;
    r.destination = destination.data();
    EXPECT_FALSE(DeformSkinnedMeshVectorized(r));
    // The general entry point must fall back by itself and leave the same bytes as the generic
    // loop.
    DeformSkinnedMesh(r);
    EXPECT_EQ(one.Run(false), destination);

    // A stride other than the layout's would make a kernel walk the wrong
    // number of vertices.
    SkinCase padded({"PN8", true, false, 8}, 4, 3, 5);
    // The layout packs at 12 + 12 + 8 = 32 bytes. Both strides change together and the offsets
    // stay, so the mismatch with the layout is what the kernels have to notice.
    padded.record.sourceStride = padded.record.destinationStride = 16;
    padded.record.vertexCount = 2; // 32 of the 96 source bytes, in 16-byte steps
    std::vector<uint8_t> out(padded.source.size(), 0xCD);
    SkinMeshRecord p = padded.record;
    p.destination = out.data();
    EXPECT_FALSE(DeformSkinnedMeshVectorized(p));
}

TEST(SkinMeshRecord, UnsupportedBoneCountsAndEmptyRecordsWriteNothing)
{
    // The first layout is one the kernels take and the second, with 12 pass-through bytes, is one
    // they decline, so both routes are tried with bad input.
    for (const Layout& layout : {kKernelLayouts[4], Layout{"colour", true, false, 12}})
    {
        SkinCase c(layout, 4, 5, 6);
        SCOPED_TRACE(c.Name());
        std::vector<uint8_t> destination(c.source.size(), 0xCD);
        SkinMeshRecord r = c.record;
        r.destination = destination.data();
        // There is no influence format for three bones. The influences still hold the four-bone
        // format, and nothing may be written from them.
        r.bonesPerVertex = 3;
        DeformSkinnedMesh(r);
        DeformSkinnedMeshGeneric(r);
        EXPECT_EQ(std::vector<uint8_t>(c.source.size(), 0xCD), destination);

        // The bone count is made valid again, so the empty vertex range is the only reason left to
        // write nothing.
        r.bonesPerVertex = 4;
        r.vertexCount = 0;
        DeformSkinnedMesh(r);
        EXPECT_EQ(std::vector<uint8_t>(c.source.size(), 0xCD), destination);
    }
}

TEST(SkinMeshRecord, TangentsWithoutNormalsLeaveTheDestinationTangentsAlone)
{
    // The stride is 12 + 8 + 16 = 36. No kernel covers a tangent without a normal, so the generic
    // loop does the work.
    SkinCase c({"PT", false, true, 8}, 1, 3, 8);
    // The tangent follows the pass-through block: offset 20 of 36.
    std::vector<uint8_t> destination(c.source.size(), 0xCD);
    SkinMeshRecord r = c.record;
    r.destination = destination.data();
    EXPECT_FALSE(DeformSkinnedMeshVectorized(r));
    DeformSkinnedMesh(r);
    for (int v = 0; v < c.vertexCount; ++v)
    {
        const size_t start = (size_t)v * c.Stride();
        EXPECT_EQ(0, std::memcmp(&destination[start + 12], &c.source[start + 12], 8)) << "pass-through copied";
        for (int b = 0; b < 16; ++b)
            EXPECT_EQ(0xCD, destination[start + 20 + b]) << "tangent untouched";
        // A random matrix moves the position, so finding the source bytes here would mean it was
        // copied and not skinned.
        EXPECT_NE(0, std::memcmp(&destination[start], &c.source[start], 12)) << "position skinned";
    }
}

TEST(SkinMeshRecord, SkinMatricesAre64ByteAlignedAndReleasedOnce)
{
    SkinMeshRecord record;
    ClearSkinMeshRecord(record);
    EXPECT_EQ(nullptr, record.skinMatrices);
    EXPECT_EQ(0, record.boneCount);
    // Three matrices are allocated, yet the bone count stays 0: the caller must set it before the
    // record is used.
    AllocateSkinMatrices(record, 3);
    ASSERT_NE(nullptr, record.skinMatrices);
    EXPECT_EQ(0u, (uintptr_t)record.skinMatrices % 64);
    EXPECT_EQ(0, record.boneCount) << "the renderer sets the bone count";
    // Kept only to compare addresses. After the release the record's pointer is stale and must not
    // be followed.
    Matrix4x4f* matrices = record.skinMatrices;
    ReleaseSkinMatrices(record);
    EXPECT_EQ(matrices, record.skinMatrices) << "the pointer is left as it was";

    // Asking for no matrices replaces the stale pointer with null, and the release that follows is
    // then given null.
    AllocateSkinMatrices(record, 0);
    EXPECT_EQ(nullptr, record.skinMatrices);
    ReleaseSkinMatrices(record);
}
} // namespace
