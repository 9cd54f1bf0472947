// LightProbes::FindTetrahedron in a 1,050-cell asset (a 5 x 5 x 5 grid of
// cubes, six cells each, and its hull cells): a still renderer whose cached
// cell already holds the position, against a walk from cell 0 to the far
// corner of the grid measured in the same run.
#include "LightProbeFixtures.h"
#include "tests/Support/EngineStartup.h"

#include <benchmark/benchmark.h>

namespace
{
const Vector3f kFarCorner(4.3f, 4.6f, 4.2f);

LightProbes& GetProbes()
{
    static LightProbes* probes = [] {
        StartEngineForTests();
        return &NewLightProbes(MakeGridFixture(5), "Grid");
    }();
    return *probes;
}

void WalkFromCellZero(benchmark::State& state)
{
    const LightProbes& probes = GetProbes();
    Vector4f weights;
    for (auto _ : state)
    {
        int cell = 0;
        probes.FindTetrahedron(kFarCorner, cell, weights);
        benchmark::DoNotOptimize(cell);
    }
    state.counters["cells"] = probes.GetCellCount();
}

void StillRenderer(benchmark::State& state)
{
    const LightProbes& probes = GetProbes();
    Vector4f weights;
    int cached = 0;
    probes.FindTetrahedron(kFarCorner, cached, weights);
    for (auto _ : state)
    {
        int cell = cached;
        probes.FindTetrahedron(kFarCorner, cell, weights);
        benchmark::DoNotOptimize(cell);
    }
}

const bool g_Registered = [] {
    benchmark::RegisterBenchmark("FindTetrahedron1050/baseline", &WalkFromCellZero);
    benchmark::RegisterBenchmark("FindTetrahedron1050/cachedCell", &StillRenderer);
    return true;
}();
} // namespace
