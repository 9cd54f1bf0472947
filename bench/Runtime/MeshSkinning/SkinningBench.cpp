// CPU skinning of 10,000 vertices per layout and bone count, in one run:
//   B<bones><layout>/baseline: a naive scalar loop (blend the bones' matrices
//   element by element, transform position, normal and tangent, copy the
//   rest) over the same vertices;
//   B<bones><layout>/kernel: DeformSkinnedMesh, which takes the kernel;
//   B<bones><layout>/generic: the generic loop the kernels stand in for.
// And the vertex-stream transform of dynamic batching against a loop of
// MultiplyPoint3 and MultiplyVector3 writing the same packed vertices.
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Kernels/BoneInfluence.h"
#include "Runtime/MeshSkinning/SkinMeshRecord.h"
#include "Runtime/MeshSkinning/VertexStreamTransform.h"
#include "Runtime/Math/Rand.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Times CPU skinning over several vertex layouts and bone counts, and the transform of an
// interleaved vertex stream. A SkinScene fills a SkinMeshRecord with random vertices, influences
// and matrices; the naive loop, the kernel and the generic loop then read that same kind of
// record. A StreamScene does the same job for the stream pair. Scenes are built inside each
// benchmark function but before its timed loop, and fixed seeds give competing variants equal
// input. Registration walks the layout table, so a new row there yields new benchmarks for every
// bone count.
const int kVertexCount = 10000;
const int kPaletteSize = 32;

struct Layout
{
    const char* name;
    bool normals;
    bool tangents;
    // Bytes copied unchanged from source to destination, such as 8 for one pair of floats.
    int passThrough;
};
// Registration keeps pointers to these rows and the benchmarks use them later, so the table must
// have static lifetime.
const Layout kLayouts[] = {
    {"P8", false, false, 8},   {"P16", false, false, 16}, {"PN8", true, false, 8},
    {"PN16", true, false, 16}, {"PNT8", true, true, 8},   {"PNT16", true, true, 16},
};

// Vertices, influences, palette and destination of one scenario, 16-byte
// aligned as a mesh's vertex data is.
struct SkinScene
{
    Layout layout;
    int bones;
    int stride;
    uint8_t* source;
    uint8_t* destination;
    std::vector<uint8_t> influences;
    SkinMeshRecord record;

    SkinScene(const Layout& l, int boneCount) : layout(l), bones(boneCount)
    {
        // Position, optional normal, pass-through bytes, then optional tangent, without padding.
        // P8 takes 20 bytes, PN16 takes 40 and PNT8 takes 12 + 12 + 8 + 16 = 48.
        stride = 12 + (layout.normals ? 12 : 0) + layout.passThrough + (layout.tangents ? 16 : 0);
        source = (uint8_t*)ORREX_MALLOC_ALIGNED(kMemDefault, (size_t)stride * kVertexCount, 16);
        destination = (uint8_t*)ORREX_MALLOC_ALIGNED(kMemDefault, (size_t)stride * kVertexCount, 16);
        Rand rand(7);
        // Fills every field with floats, pass-through included. The stride is a multiple of 4 in
        // every layout, so no bytes are left over.
        for (size_t i = 0; i < (size_t)stride * kVertexCount / 4; ++i)
        {
            const float value = RandomInRange(rand, -1.0f, 1.0f);
            std::memcpy(source + 4 * i, &value, 4);
        }
        // One bone needs a 4-byte index and no weight; the other cases store one weight and one
        // index per bone.
        const size_t influenceSize = bones == 1 ? 4 : bones == 2 ? sizeof(BoneInfluence2) : sizeof(BoneInfluence);
        influences.resize(influenceSize * kVertexCount);
        for (int v = 0; v < kVertexCount; ++v)
        {
            uint8_t* p = &influences[influenceSize * v];
            float weights[4];
            int32_t indices[4];
            // Four pairs are drawn whatever the bone count, so for a given layout the generator is
            // at the same point when the matrices are made. The weights are not normalised, as
            // every variant blends the same values.
            for (int k = 0; k < 4; ++k)
            {
                weights[k] = RandomInRange(rand, 0.0f, 0.5f);
                // The modulo keeps each index inside the 32-matrix palette, which NaiveSkin
                // indexes without a check.
                indices[k] = (int32_t)(rand.Get() % kPaletteSize);
            }
            if (bones == 1)
                std::memcpy(p, indices, 4);
            else
            {
                // The weights come first, then the indices. For two bones the weights sit at bytes
                // 0 and 4 and the indices at 8 and 12, which is how NaiveSkin reads them back.
                std::memcpy(p, weights, 4 * bones);
                std::memcpy(p + 4 * bones, indices, 4 * bones);
            }
        }
        ClearSkinMeshRecord(record);
        AllocateSkinMatrices(record, kPaletteSize);
        record.boneCount = kPaletteSize;
        for (int b = 0; b < kPaletteSize; ++b)
            record.skinMatrices[b].SetTRS(Vector3f(RandomInRange(rand, -1, 1), 0, 1), Quaternionf::identity,
                                          Vector3f(1, RandomInRange(rand, 0.5f, 2), 1));
        record.bonesPerVertex = bones;
        // The record points into this scene's vector and buffers, so the scene must outlive it and
        // influences must not be resized afterwards.
        record.influences = influences.data();
        record.sourceVertices = source;
        record.destination = destination;
        record.sourceStride = record.destinationStride = stride;
        record.normalOffset = 12;
        // Without normals the pass-through bytes start right after the position. The normal and
        // tangent offsets are filled in for every layout; hasNormals and hasTangents tell whether
        // those fields exist.
        record.passThroughOffset = layout.normals ? 24 : 12;
        record.passThroughSize = layout.passThrough;
        record.tangentOffset = record.passThroughOffset + layout.passThrough;
        record.hasNormals = layout.normals;
        record.hasTangents = layout.tangents;
        record.vertexCount = kVertexCount;
    }
    ~SkinScene()
    {
        ReleaseSkinMatrices(record);
        ORREX_FREE(kMemDefault, source);
        ORREX_FREE(kMemDefault, destination);
    }
    // The scene owns raw allocations and matrices that its destructor releases, so a copy would
    // release them a second time.
    SkinScene(const SkinScene&) = delete;
    SkinScene& operator=(const SkinScene&) = delete;
};

// The matrix is stored by columns: x is m[0]*x + m[4]*y + m[8]*z, plus m[12] for a point.
// Directions leave the translation out. The input is copied first, so no float alignment is needed
// and in may equal out.
void TransformNaive(const float m[16], const uint8_t* in, uint8_t* out, bool point)
{
    float v[3], r[3];
    std::memcpy(v, in, 12);
    for (int row = 0; row < 3; ++row)
    {
        r[row] = m[row] * v[0] + m[4 + row] * v[1] + m[8 + row] * v[2];
        if (point)
            r[row] += m[12 + row];
    }
    std::memcpy(out, r, 12);
}

void NaiveSkin(const SkinScene& s)
{
    const int passThroughOffset = s.layout.normals ? 24 : 12;
    const int tangentOffset = passThroughOffset + s.layout.passThrough;
    for (int v = 0; v < kVertexCount; ++v)
    {
        const uint8_t* in = s.source + (size_t)v * s.stride;
        uint8_t* out = s.destination + (size_t)v * s.stride;
        float m[16];
        if (s.bones == 1)
        {
            // A single bone counts in full: its matrix is taken as it is, without a weight.
            int32_t bone;
            std::memcpy(&bone, &s.influences[4 * v], 4);
            std::memcpy(m, s.record.skinMatrices[bone].m_Data, sizeof(m));
        }
        else
        {
            const size_t size = s.bones == 2 ? sizeof(BoneInfluence2) : sizeof(BoneInfluence);
            const uint8_t* influence = &s.influences[size * v];
            // The blend adds into m, so it has to start from zero for every vertex.
            for (float& e : m)
                e = 0.0f;
            for (int b = 0; b < s.bones; ++b)
            {
                float weight;
                int32_t bone;
                std::memcpy(&weight, influence + 4 * b, 4);
                std::memcpy(&bone, influence + 4 * s.bones + 4 * b, 4);
                for (int e = 0; e < 16; ++e)
                    m[e] += weight * s.record.skinMatrices[bone].m_Data[e];
            }
        }
        TransformNaive(m, in, out, true);
        // Normals go through the blended matrix itself, with no inverse transpose and no
        // renormalising.
        if (s.layout.normals)
            TransformNaive(m, in + 12, out + 12, false);
        std::memcpy(out + passThroughOffset, in + passThroughOffset, s.layout.passThrough);
        if (s.layout.tangents)
        {
            TransformNaive(m, in + tangentOffset, out + tangentOffset, false);
            // The tangent's fourth float is not part of the direction and is copied unchanged.
            std::memcpy(out + tangentOffset + 12, in + tangentOffset + 12, 4);
        }
    }
}

void SkinBaseline(benchmark::State& state, const Layout* layout, int bones)
{
    SkinScene scene(*layout, bones);
    for (auto _ : state)
    {
        NaiveSkin(scene);
        benchmark::DoNotOptimize(scene.destination);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}

void SkinKernel(benchmark::State& state, const Layout* layout, int bones)
{
    SkinScene scene(*layout, bones);
    // Checks first that a kernel accepts the record. Otherwise the loop could end up timing
    // another path under the kernel's name. This first run also happens outside the timing.
    if (!DeformSkinnedMeshVectorized(scene.record))
    {
        state.SkipWithError("the record does not fit a kernel");
        return;
    }
    for (auto _ : state)
    {
        DeformSkinnedMesh(scene.record);
        benchmark::DoNotOptimize(scene.destination);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}

void SkinGeneric(benchmark::State& state, const Layout* layout, int bones)
{
    SkinScene scene(*layout, bones);
    for (auto _ : state)
    {
        // Calls the generic loop directly on a record built exactly like the kernel's, so the gap
        // between the two is the kernel's gain.
        DeformSkinnedMeshGeneric(scene.record);
        benchmark::DoNotOptimize(scene.destination);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}

// A mesh's interleaved stream: position, normal, uv0 and tangent (48 bytes),
// or positions alone.
struct StreamScene
{
    bool full;
    int stride;
    std::vector<uint8_t> source, destination;
    Matrix4x4f matrix;

    // The full vertex holds the position at 0, normal at 12, uv0 at 24 and tangent at 32, 48 bytes
    // in total; the short one is 12 bytes of position.
    explicit StreamScene(bool withEveryChannel) : full(withEveryChannel), stride(withEveryChannel ? 48 : 12)
    {
        source.resize((size_t)stride * kVertexCount);
        destination.resize(source.size());
        Rand rand(3);
        for (size_t i = 0; i < source.size() / 4; ++i)
        {
            const float value = RandomInRange(rand, -1.0f, 1.0f);
            std::memcpy(&source[4 * i], &value, 4);
        }
        // A 45 degree turn about y, a uniform scale of 2 and a translation, so points and
        // directions give different results.
        matrix.SetTRS(Vector3f(1, 2, 3), Quaternionf(0.0f, 0.38268343f, 0.0f, 0.9238795f), Vector3f(2, 2, 2));
    }
    // Gives null for a channel the stream does not have: with positions alone, At(0) is the data
    // and At(12), At(24) and At(32) are null.
    const uint8_t* At(int offset) const { return full || offset == 0 ? source.data() + offset : nullptr; }
};

void StreamBaseline(benchmark::State& state, bool full)
{
    StreamScene scene(full);
    for (auto _ : state)
    {
        const uint8_t* in = scene.source.data();
        uint8_t* out = scene.destination.data();
        for (int v = 0; v < kVertexCount; ++v, in += scene.stride, out += scene.stride)
        {
            Vector3f p;
            std::memcpy(&p, in, 12);
            p = scene.matrix.MultiplyPoint3(p);
            std::memcpy(out, &p, 12);
            // A positions-only vertex ends here; the offsets below would reach into the following
            // vertices.
            if (!full)
                continue;
            Vector3f n, t;
            std::memcpy(&n, in + 12, 12);
            n = scene.matrix.MultiplyVector3(n);
            std::memcpy(out + 12, &n, 12);
            // uv0 is copied as it is, and so is the tangent's fourth float further down.
            std::memcpy(out + 24, in + 24, 8);
            std::memcpy(&t, in + 32, 12);
            t = scene.matrix.MultiplyVector3(t);
            std::memcpy(out + 32, &t, 12);
            std::memcpy(out + 44, in + 44, 4);
        }
        benchmark::DoNotOptimize(scene.destination.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}

void StreamKernel(benchmark::State& state, bool full)
{
    StreamScene scene(full);
    for (auto _ : state)
    {
        // The two literal nulls are channels that neither stream has. The others come from At, so
        // one call covers both layouts.
        TransformVertexStream(scene.At(0), scene.At(12), nullptr, scene.At(24), nullptr, scene.At(32),
                              scene.destination.data(), scene.matrix, kVertexCount, scene.stride);
        benchmark::DoNotOptimize(scene.destination.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}

// Runs during static initialisation and registers three variants for each of the 18 skinning
// scenarios, then two for each stream. Names are built from the bone count and the layout, such as
// B4PNT8/kernel, so layout names must stay distinct.
const bool g_Registered = [] {
    for (int bones : {1, 2, 4})
        for (const Layout& layout : kLayouts)
        {
            const std::string scenario = "B" + std::to_string(bones) + layout.name;
            benchmark::RegisterBenchmark((scenario + "/baseline").c_str(), SkinBaseline, &layout, bones)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark((scenario + "/kernel").c_str(), SkinKernel, &layout, bones)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark((scenario + "/generic").c_str(), SkinGeneric, &layout, bones)
                ->Unit(benchmark::kMicrosecond);
        }
    for (bool full : {false, true})
    {
        const std::string scenario = full ? "StreamPNT8" : "StreamP";
        benchmark::RegisterBenchmark((scenario + "/baseline").c_str(), StreamBaseline, full)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((scenario + "/TransformVertexStream").c_str(), StreamKernel, full)
            ->Unit(benchmark::kMicrosecond);
    }
    return true;
}();
} // namespace
