// The halo manager's strip at its limit: 3120 halos in front of the camera
// written as 21 vertices each by HaloManager::WriteHalos, against a plain
// loop writing the same strip from an array of positions with one colour
// and no culling or fade, measured in the same run (reported).
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Camera/HaloManager/HaloManager.h"
#include "tests/Support/EngineStartup.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// Times filling one triangle strip with the full set of halos in two ways. HaloStrip asks a
// manager, built once and kept for the process, to write them; PlainStrip writes the same vertex
// count from a vector of positions. Both take their positions from PositionOf and report halos per
// second, so the two rates compare directly.
constexpr int kHalos = HaloManager::kMaxHalos;

Vector3f PositionOf(int i)
{
    // Sixty columns one unit apart, seven depths from -40 to -46. Halo 3119 lands at x = 29, y =
    // 25, z = -44.
    return Vector3f(float(i % 60) - 30.0f, float(i / 60) - 26.0f, -40.0f - float(i % 7));
}

HaloManager& FullManager()
{
    // The library may call a benchmark function several times while choosing its iteration count.
    // Adding the halos again on each call would go past kMaxHalos.
    static HaloManager* manager = nullptr;
    if (manager == nullptr)
    {
        StartEngineForTests();
        manager = static_cast<HaloManager*>(
            Object::CreateByClassID(ClassID::HaloManager, 0, kMemBaseObject, kCreateObjectDefault));
        manager->Reset();
        for (int i = 0; i < kHalos; ++i)
            manager->UpdateHalo(manager->AddHalo(), PositionOf(i), ColorRGBA32(255, 200, 100, 255), 1.5f, 1);
    }
    return *manager;
}

void HaloStrip(benchmark::State& state)
{
    HaloManager& manager = FullManager();
    std::vector<SpriteVertex> strip(size_t(kHalos) * HaloManager::kVerticesPerHalo);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(manager.WriteHalos(Matrix4x4f::identity, 0xFFFFFFFFu, strip.data()));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kHalos);
}

void PlainStrip(benchmark::State& state)
{
    std::vector<Vector3f> positions;
    for (int i = 0; i < kHalos; ++i)
        positions.push_back(PositionOf(i));
    std::vector<SpriteVertex> strip(size_t(kHalos) * HaloManager::kVerticesPerHalo);
    const ColorRGBA32 color(255, 200, 100, 255);
    const float r = 1.5f;
    // Corners and edge midpoints of a square, in order around it. Texture coordinates follow as
    // 0.5 + 0.5 * rim, so -1 gives 0 and 1 gives 1.
    const float rimX[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    const float rimY[8] = {0, -1, -1, -1, 0, 1, 1, 1};
    for (auto _ : state)
    {
        SpriteVertex* out = strip.data();
        for (const Vector3f& p : positions)
        {
            const SpriteVertex centre{Vector3f(p.x, p.y, p.z + 0.333f * r), color, Vector2f(0.5f, 0.5f)};
            *out++ = centre;
            *out++ = centre;
            // The ninth step wraps to rim point 0 and closes the fan. Vertices come to 2 + 9 * 2 +
            // 1 = 21, which has to match kVerticesPerHalo or out leaves the strip. The doubled
            // centres make zero-area triangles that separate neighbouring halos.
            for (int j = 0; j < 9; ++j)
            {
                const int k = j % 8;
                *out++ = SpriteVertex{Vector3f(p.x + r * rimX[k], p.y + r * rimY[k], p.z), color,
                                      Vector2f(0.5f + 0.5f * rimX[k], 0.5f + 0.5f * rimY[k])};
                *out++ = centre;
            }
            *out++ = centre;
        }
        benchmark::DoNotOptimize(strip.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kHalos);
}
} // namespace

BENCHMARK(HaloStrip)->Name("Halos3120/engine");
BENCHMARK(PlainStrip)->Name("Halos3120/baseline");
