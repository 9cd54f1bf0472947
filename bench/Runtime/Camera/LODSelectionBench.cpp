// The LOD selection of 10,000 groups (three levels each) for one camera,
// next to a plain loop over the same points and switch distances doing the
// same squared distances and comparisons, measured in the same run.
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/LODSelectionManager.h"
#include "Runtime/Math/Rand.h"
#include "tests/Support/EngineStartup.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
// GetWorld registers the groups with the selection manager once and copies the distances the
// manager worked out for each into a flat array. BM_ComputeLODMasks then times one manager call
// per iteration, while BM_PlainLoop walks the array and writes one mask byte per group. Whichever
// benchmark runs first builds the world, before its timed loop starts.
constexpr int kGroupCount = 10000;

struct PlainRecord
{
    Vector3f point;
    float maxDistanceSqr;
    float switchDistances[3];
};

struct World
{
    std::vector<PlainRecord> plain;
    std::vector<uint8_t> plainMasks;
    CullingParameters camera{};
};

World& GetWorld()
{
    // Built once and kept: a second build would add another 10,000 groups to the shared manager,
    // and its timing would no longer match kGroupCount.
    static World* world = nullptr;
    if (world != nullptr)
        return *world;
    StartEngineForTests();
    world = new World;
    Rand rand(23);
    LODSelectionManager& manager = GetLODSelectionManager();
    for (int i = 0; i < kGroupCount; ++i)
    {
        LODGroup* group =
            static_cast<LODGroup*>(Object::CreateByClassID(ClassID::LODGroup, 0, kMemBaseObject, kCreateObjectDefault));
        group->Reset();
        group->ResetHook();
        const Vector3f point(rand.GetFloat() * 200 - 100, rand.GetFloat() * 20, rand.GetFloat() * 200);
        manager.AddGroup(*group, point, 4.0f);
        // Read back after AddGroup, so the plain loop compares against the manager's own
        // distances.
        const LODGroupRecord& record = manager.GetRecord(group->GetLODGroupIndex());
        world->plain.push_back(PlainRecord{point, record.maxDistanceSqr,
                                           {record.switchDistances[0], record.switchDistances[1],
                                            record.switchDistances[2]}});
    }
    world->plainMasks.resize(kGroupCount);
    world->camera.position = Vector3f(0, 5, -10);
    world->camera.fieldOfView = 60.0f;
    return *world;
}

void BM_ComputeLODMasks(benchmark::State& state)
{
    World& world = GetWorld();
    LODSelectionManager& manager = GetLODSelectionManager();
    for (auto _ : state)
        benchmark::DoNotOptimize(manager.ComputeLODMasks(world.camera));
    state.SetItemsProcessed(state.iterations() * kGroupCount);
}

void BM_PlainLoop(benchmark::State& state)
{
    World& world = GetWorld();
    // Twice the tangent of half the field of view: 60 degrees gives 2 * tan(30) = 1.155, squared
    // 1.333, so a squared distance of 900 is compared as 1200.
    const float factor = 2.0f * std::tan(world.camera.fieldOfView * float(M_PI) / 360.0f);
    const float factorSqr = factor * factor;
    for (auto _ : state)
    {
        for (int j = 0; j < kGroupCount; ++j)
        {
            const PlainRecord& record = world.plain[j];
            const float d = SqrMagnitude(world.camera.position - record.point) * factorSqr;
            uint8_t mask = 0;
            // The first level in array order that lies beyond d wins. With switch distances 10,
            // 20, 40 and d = 225, level 1 matches (225 < 400) and the mask is 2. Past the maximum,
            // or with no match, it stays 0.
            if (d <= record.maxDistanceSqr)
                for (int i = 0; i < 3; ++i)
                    if (d < record.switchDistances[i] * record.switchDistances[i])
                    {
                        mask = uint8_t(1u << i);
                        break;
                    }
            world.plainMasks[j] = mask;
        }
        // Lets the mask buffer escape, so that the clobber below forces the stores to be kept.
        benchmark::DoNotOptimize(world.plainMasks.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kGroupCount);
}
} // namespace

BENCHMARK(BM_PlainLoop);
BENCHMARK(BM_ComputeLODMasks);
