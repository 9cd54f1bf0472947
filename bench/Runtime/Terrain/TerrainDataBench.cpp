// Terrain data figures, each next to a plain loop measured in the same run:
// - HeightmapRefresh513: the heightmap's patch refresh of a 513 x 513 grid
//   (errors and ranges of every patch of every level) against the same
//   bilinear differences. Target: within 1.25 x.
// - DetailGrassPatch: the detail patch mesh of 16 x 16 cells of count 16
//   (16,384 grass vertices) against a loop writing the same quads (heights
//   at the same points, constant normal and colour, both uvs). Target:
//   within 3 x.
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Heightmap/Heightmap.h"
#include "Runtime/Terrain/TerrainData.h"
#include "tests/Support/EngineStartup.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Five levels of 16-cell patches fit this side: 16 * 2^5 = 512 cells, plus the closing sample.
const int kSide = 513;

std::vector<float> Bumps()
{
    // The product of sine and cosine stays within -1 to 1, so the values run from 0.1 to 0.9 and
    // keep inside the 0 to 1 range.
    std::vector<float> values((size_t)kSide * kSide);
    for (int j = 0; j < kSide; ++j)
        for (int i = 0; i < kSide; ++i)
            values[(size_t)j * kSide + i] = 0.5f + 0.4f * std::sin(i * 0.05f) * std::cos(j * 0.03f);
    return values;
}

Heightmap& BumpyHeightmap()
{
    // Built on the first call and kept for the whole run, so baseline and engine work on the same
    // heights. The resolution is set before the heights, which fill the grid from corner to
    // corner.
    static Heightmap* heightmap = [] {
        Heightmap* made = new Heightmap(nullptr);
        made->SetResolution(kSide);
        made->SetSize(Vector3f(1000.0f, 100.0f, 1000.0f));
        const std::vector<float> values = Bumps();
        made->SetHeights(0, 0, kSide, kSide, values.data(), false);
        return made;
    }();
    return *heightmap;
}

// Every patch of level l >= 1: the worst distance between the grid and the
// bilinear patch over its 17 x 17 samples, then the patch's sample range.
float PlainRefresh(const std::vector<float>& h, int levels)
{
    float total = 0.0f;
    for (int level = 0; level <= levels; ++level)
    {
        // At each level step is the spacing of a patch's samples and count the patches per side.
        // With five levels, level 0 has step 1 and 32 patches, level 5 has step 32 and one patch;
        // 16 * step * count stays 512.
        const int step = 1 << level, count = 1 << (levels - level);
        for (int py = 0; py < count; ++py)
            for (int px = 0; px < count; ++px)
            {
                const int x0 = 16 * step * px, y0 = 16 * step * py;
                // x is the major index here, matching how the baseline fills the array from
                // GetHeight.
                auto at = [&](int x, int y) { return h[(size_t)std::min(x, kSide - 1) * kSide + std::min(y, kSide - 1)]; };
                // Stays zero at level 0, where the patch's samples are the grid's own and nothing
                // is interpolated.
                float error = 0.0f;
                if (level > 0)
                    for (int i = 0; i <= 16 * step; ++i)
                        for (int j = 0; j <= 16 * step; ++j)
                        {
                            // Grid offset in units of patch samples: with step 4, offset 6 gives
                            // 1.5, halfway between samples 1 and 2.
                            const float s = (float)i / step, t = (float)j / step;
                            // On the far edge s is 16 and the next sample would be 17, outside the
                            // patch. The clamp keeps the read at 16, and as fs is 0 there the
                            // clamped sample carries no weight.
                            const int si = (int)s, tj = (int)t, si1 = std::min(si + 1, 16), tj1 = std::min(tj + 1, 16);
                            const float fs = s - si, ft = t - tj;
                            auto sample = [&](int a, int b) { return at(x0 + step * a, y0 + step * b); };
                            const float drawn = ft * (fs * sample(si1, tj1) + (1 - fs) * sample(si, tj1)) +
                                                (1 - ft) * (fs * sample(si1, tj) + (1 - fs) * sample(si, tj));
                            error = std::max(error, std::fabs(at(x0 + i, y0 + j) - drawn));
                        }
                // Starting values beyond any height of this grid, so the first sample replaces
                // both.
                float low = 1e9f, high = -1e9f;
                for (int i = 0; i <= 16; ++i)
                    for (int j = 0; j <= 16; ++j)
                    {
                        const float sample = at(x0 + step * i, y0 + step * j);
                        low = std::min(low, sample);
                        high = std::max(high, sample);
                    }
                // Every patch's error and range go into the sum, so none of the work can be
                // dropped as unused.
                total += error + high - low;
            }
    }
    return total;
}

void HeightmapRefresh513_baseline(benchmark::State& state)
{
    Heightmap& heightmap = BumpyHeightmap();
    // The heights are copied out before timing starts, so the loop measures plain float reads and
    // not GetHeight calls.
    std::vector<float> heights((size_t)kSide * kSide);
    for (int x = 0; x < kSide; ++x)
        for (int y = 0; y < kSide; ++y)
            heights[(size_t)x * kSide + y] = heightmap.GetHeight(x, y);
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainRefresh(heights, heightmap.GetLevels()));
}

void HeightmapRefresh513_engine(benchmark::State& state)
{
    Heightmap& heightmap = BumpyHeightmap();
    for (auto _ : state)
    {
        // The rectangle covers the whole grid, so each iteration redoes every patch, as
        // PlainRefresh does.
        heightmap.RefreshPatchLod(0, 0, kSide, kSide, false);
        benchmark::DoNotOptimize(heightmap.GetPrecomputedError().data());
    }
}
// A 129 x 129 terrain of hills with one grass prototype painted 16 in every
// cell of its first 16 x 16-cell patch.
TerrainData& GrassTerrain()
{
    // Made once and shared by both grass benchmarks. The engine and the recording device come
    // first because the terrain data, texture and detail objects are created on top of them.
    static TerrainData* data = [] {
        StartEngineForTests();
        SetGfxDevice(new RecordingGfxDevice());
        TerrainData* made = TerrainData::CreateForScript();
        Heightmap& heightmap = made->GetHeightmap();
        heightmap.SetResolution(129);
        heightmap.SetSize(Vector3f(128.0f, 16.0f, 128.0f));
        std::vector<float> hills(129 * 129);
        // One full wave along each axis over 128 cells, so heights run from 0.125 to 0.375 and
        // opposite edges match.
        for (int j = 0; j < 129; ++j)
            for (int i = 0; i < 129; ++i)
                hills[j * 129 + i] = 0.25f + 0.125f * std::sin(6.2831853f * i / 128) * std::sin(6.2831853f * j / 128);
        heightmap.SetHeights(0, 0, 129, 129, hills.data(), false);
        DetailDatabase& details = made->GetDetailDatabase();
        // 64 detail cells per side in patches of 16: a cell is 1/64 of the terrain, or 2 units of
        // its 128. PlainGrassPatch repeats these numbers as constants and must change with them.
        details.SetDetailResolution(64, 16);
        Texture2D* grass = NewTexture2DObject(kCreateObjectDefault, kMemTexture);
        grass->Reset();
        grass->InitStorage(8, 8, kTexFormatRGBA32, 0, 1);
        std::vector<DetailPrototype> prototypes(1);
        prototypes[0].prototypeTexture = PPtr<Texture2D>(grass);
        details.SetDetailPrototypes(prototypes);
        // 256 cells of 16 make 4,096 quads, or 16,384 vertices, the count the engine benchmark
        // checks.
        const std::vector<int> counts(16 * 16, 16);
        details.SetDetailLayer(0, 0, 16, 16, 0, counts.data(), counts.size());
        return made;
    }();
    return *data;
}

// Output buffers of the plain loop. PlainGrassPatch writes by index and never grows them, so the
// caller sizes them for the full patch first.
struct GrassQuads
{
    std::vector<Vector3f> positions, normals;
    std::vector<ColorRGBA32> colors;
    std::vector<Vector2f> uvs, uvs2;
    std::vector<uint16_t> indices;
};

// The same quads by hand: upright, unrotated, one colour.
size_t PlainGrassPatch(const Heightmap& heightmap, GrassQuads& out)
{
    // The origin is the middle of the bottom edge, so a quad stands on its root point.
    const Vector2f corners[4] = {Vector2f(-0.5f, 0.0f), Vector2f(-0.5f, 1.0f), Vector2f(0.5f, 1.0f), Vector2f(0.5f, 0.0f)};
    const float step = 1.0f / 64.0f;
    Rand random;
    size_t v = 0, i = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            // A seed per cell gives the same placement in every iteration, whatever was drawn for
            // the cells before.
            random.SetSeed((uint32_t)(y * 16 + x));
            for (int n = 0; n < 16; ++n)
            {
                // The low 23 bits scaled by about 2^-23 give a fraction from 0 to just under 1, so
                // the root stays in its cell: for x = 3, u lies between 3/64 and 4/64.
                const float u = x * step + (random.Get() & 0x7FFFFF) * 1.192093e-7f * step;
                const float w = y * step + (random.Get() & 0x7FFFFF) * 1.192093e-7f * step;
                const Vector3f root(u * 128.0f, heightmap.GetInterpolatedHeight(u, w), w * 128.0f);
                for (int c = 0; c < 4; ++c)
                {
                    out.positions[v + c] = Vector3f(root.x + corners[c].x * 1.5f, root.y + corners[c].y * 1.5f, root.z);
                    out.normals[v + c] = Vector3f(0.0f, 1.0f, 0.0f);
                    out.colors[v + c] = ColorRGBA32(120, 200, 60, 255);
                    // Shifts the corner's x from -0.5..0.5 to 0..1, while y already is 0 or 1.
                    out.uvs[v + c] = corners[c] + Vector2f(0.5f, 0.0f);
                    out.uvs2[v + c] = Vector2f(u, w);
                }
                // Two triangles sharing the diagonal 0-2. The second quad starts at v = 4 and gets
                // 4, 5, 6, 6, 7, 4; the last index is 16,383, which fits 16 bits.
                const uint16_t quad[6] = {0, 1, 2, 2, 3, 0};
                for (int k = 0; k < 6; ++k)
                    out.indices[i + k] = (uint16_t)(v + quad[k]);
                v += 4;
                i += 6;
            }
        }
    return v;
}

void DetailGrassPatch_baseline(benchmark::State& state)
{
    const Heightmap& heightmap = GrassTerrain().GetHeightmap();
    GrassQuads quads;
    // Sized outside the timed loop, so the baseline pays for writing the quads but not for
    // allocation.
    quads.positions.resize(16384);
    quads.normals.resize(16384);
    quads.colors.resize(16384);
    quads.uvs.resize(16384);
    quads.uvs2.resize(16384);
    quads.indices.resize(16384 / 4 * 6);
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainGrassPatch(heightmap, quads));
}

void DetailGrassPatch_engine(benchmark::State& state)
{
    TerrainData& data = GrassTerrain();
    for (auto _ : state)
    {
        Mesh* mesh = data.GetDetailDatabase().CreatePatchMesh(0, 0, Vector3f(128.0f, 16.0f, 128.0f), -1, kDetailGrass, 1.0f);
        // A patch with another vertex count would not be the same work as the baseline's, so the
        // run is reported as an error instead of a time.
        if (mesh == nullptr || mesh->GetVertexCount() != 16384)
        {
            state.SkipWithError("the patch mesh is not 16,384 vertices");
            break;
        }
        // Destroyed within the iteration, so meshes do not pile up; the measured time therefore
        // includes the destruction.
        Object::DestroyLocked(mesh);
    }
}
} // namespace

BENCHMARK(DetailGrassPatch_baseline)->Name("DetailGrassPatch/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(DetailGrassPatch_engine)->Name("DetailGrassPatch/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(HeightmapRefresh513_baseline)->Name("HeightmapRefresh513/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(HeightmapRefresh513_engine)->Name("HeightmapRefresh513/engine")->Unit(benchmark::kMillisecond);
