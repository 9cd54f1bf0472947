// The heightmap's patch refresh of a 513 x 513 grid (errors and ranges of
// every patch of every level) next to a plain loop over the same bilinear
// differences, measured in the same run. Target: within 1.25 x.
#include "Runtime/Graphics/Heightmap/Heightmap.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
const int kSide = 513;

std::vector<float> Bumps()
{
    std::vector<float> values((size_t)kSide * kSide);
    for (int j = 0; j < kSide; ++j)
        for (int i = 0; i < kSide; ++i)
            values[(size_t)j * kSide + i] = 0.5f + 0.4f * std::sin(i * 0.05f) * std::cos(j * 0.03f);
    return values;
}

Heightmap& BumpyHeightmap()
{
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
        const int step = 1 << level, count = 1 << (levels - level);
        for (int py = 0; py < count; ++py)
            for (int px = 0; px < count; ++px)
            {
                const int x0 = 16 * step * px, y0 = 16 * step * py;
                auto at = [&](int x, int y) { return h[(size_t)std::min(x, kSide - 1) * kSide + std::min(y, kSide - 1)]; };
                float error = 0.0f;
                if (level > 0)
                    for (int i = 0; i <= 16 * step; ++i)
                        for (int j = 0; j <= 16 * step; ++j)
                        {
                            const float s = (float)i / step, t = (float)j / step;
                            const int si = (int)s, tj = (int)t, si1 = std::min(si + 1, 16), tj1 = std::min(tj + 1, 16);
                            const float fs = s - si, ft = t - tj;
                            auto sample = [&](int a, int b) { return at(x0 + step * a, y0 + step * b); };
                            const float drawn = ft * (fs * sample(si1, tj1) + (1 - fs) * sample(si, tj1)) +
                                                (1 - ft) * (fs * sample(si1, tj) + (1 - fs) * sample(si, tj));
                            error = std::max(error, std::fabs(at(x0 + i, y0 + j) - drawn));
                        }
                float low = 1e9f, high = -1e9f;
                for (int i = 0; i <= 16; ++i)
                    for (int j = 0; j <= 16; ++j)
                    {
                        const float sample = at(x0 + step * i, y0 + step * j);
                        low = std::min(low, sample);
                        high = std::max(high, sample);
                    }
                total += error + high - low;
            }
    }
    return total;
}

void HeightmapRefresh513_baseline(benchmark::State& state)
{
    Heightmap& heightmap = BumpyHeightmap();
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
        heightmap.RefreshPatchLod(0, 0, kSide, kSide, false);
        benchmark::DoNotOptimize(heightmap.GetPrecomputedError().data());
    }
}
} // namespace

BENCHMARK(HeightmapRefresh513_baseline)->Name("HeightmapRefresh513/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(HeightmapRefresh513_engine)->Name("HeightmapRefresh513/engine")->Unit(benchmark::kMillisecond);
