// The scene registry's cull of every node for one and four cameras, next to
// a plain box-against-planes loop over the same bounds measured in the same
// run; and the culler's per-node work next to copying the same records.
#include "SceneBenchFixtures.h"

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Geometry/Frustum.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Math/Rand.h"
#include "tests/Support/EngineStartup.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
// GetWorld keeps one world per node count, in which the scene nodes, the renderers and the bounds
// share one order, so the plain loops test the same boxes as the registry. BaselineLoop and
// CullScene count hits over one or four cameras, and CopyRecords and CullerCull fill a list of
// visible nodes for the first camera of the 10,000-node world. Every GetWorld call also puts its
// scene into the manager table, so the world fetched last is the current one.
struct World
{
    Orrex::Scene* scene = nullptr;
    std::vector<BenchRenderer> renderers;
    std::vector<AABB> bounds;
    CullingParameters cameras[4];
};

// Boxes scattered so that about half are inside each camera's frustum; the
// four cameras look the same way from slightly different places.
World& GetWorld(size_t count)
{
    static std::vector<World*> worlds;
    for (World* w : worlds)
        if (w->bounds.size() == count)
        {
            // Another count's world may have been installed since, so a cached one has to be put
            // back before use.
            SetManagerInTable(kSceneIndex, w->scene);
            return *w;
        }
    // Runs once for all node counts, and before the first scene object is created.
    static const bool started = (StartEngineForTests(), true);
    (void)started;
    World* world = new World;
    world->scene = static_cast<Orrex::Scene*>(Object::CreateByClassID(ClassID::Scene, 0, kMemBaseObject, kCreateObjectDefault));
    // Sized in full up front: the scene is given the addresses of these elements, so the vector
    // must not grow or reallocate afterwards.
    world->renderers = std::vector<BenchRenderer>(count);
    Rand rand(17);
    for (size_t i = 0; i < count; ++i)
    {
        const AABB box(RandomVectorInRange(rand, Vector3f(150, 100, 150)) - Vector3f(0, 0, 60),
                       Vector3f(RandomInRange(rand, 0.5f, 5), RandomInRange(rand, 0.5f, 5), RandomInRange(rand, 0.5f, 5)));
        world->bounds.push_back(box);
        world->scene->AddNode(&world->renderers[i], 0, box);
    }
    for (int c = 0; c < 4; ++c)
    {
        Matrix4x4f view;
        // A view matrix moves the world, not the camera: a shift of +2c in x puts the cameras at x
        // = 0, -2, -4 and -6.
        view.SetTranslate(Vector3f(c * 2.0f, 0, 0));
        world->cameras[c] = BenchCameraParameters(view);
    }
    worlds.push_back(world);
    SetManagerInTable(kSceneIndex, world->scene);
    return *world;
}

bool Accept(void* userData, const SceneNode&, const AABB&)
{
    // The tally is the caller's size_t, so it runs on across all cameras of one iteration.
    ++*static_cast<size_t*>(userData);
    return true;
}

void BaselineLoop(benchmark::State& state, size_t count, int cameraCount)
{
    World& world = GetWorld(count);
    for (auto _ : state)
    {
        size_t visible = 0;
        // Every box is tested for every camera, with nothing shared between them: 100,000 nodes
        // and four cameras make 400,000 tests per iteration.
        for (int c = 0; c < cameraCount; ++c)
            for (const AABB& box : world.bounds)
                visible += IntersectAABBPlaneBounds(box, world.cameras[c].cullingPlanes, kPlaneFrustumNum);
        benchmark::DoNotOptimize(visible);
    }
}

void CullScene(benchmark::State& state, size_t count, int cameraCount)
{
    World& world = GetWorld(count);
    for (auto _ : state)
    {
        size_t visible = 0;
        for (int c = 0; c < cameraCount; ++c)
            world.scene->CullScene(world.cameras[c], &Accept, &visible);
        // Called once after the last camera, not per camera, and inside the timed loop, so its
        // cost is part of the result.
        world.scene->NotifyInvisible();
        benchmark::DoNotOptimize(visible);
    }
}

void CopyRecords(benchmark::State& state)
{
    World& world = GetWorld(10000);
    VisibleNodes nodes;
    for (auto _ : state)
    {
        nodes.clear();
        for (size_t i = 0; i < world.bounds.size(); ++i)
            if (IntersectAABBPlaneBounds(world.bounds[i], world.cameras[0].cullingPlanes, kPlaneFrustumNum))
            {
                VisibleNode node = {};
                node.renderer = &world.renderers[i];
                // The cast narrows the assignment to the TransformInfo part of the node; fields
                // set by neither this nor the line above stay zero from the initialiser.
                static_cast<TransformInfo&>(node) = world.renderers[i].GetTransformInfo();
                nodes.push_back(node);
            }
        benchmark::DoNotOptimize(nodes.data());
    }
}

void CullerCull(benchmark::State& state)
{
    World& world = GetWorld(10000);
    Culler culler;
    VisibleNodes nodes;
    for (auto _ : state)
    {
        // No scene is passed in; the GetWorld call above has made this world's scene the current
        // one in the manager table.
        culler.Cull(world.cameras[0], nodes);
        benchmark::DoNotOptimize(nodes.data());
    }
}

// Runs during static initialisation, so it only registers; the engine start and the scene building
// wait for the first GetWorld call.
const bool g_Registered = [] {
    for (size_t count : {size_t(1000), size_t(10000), size_t(100000)})
        for (int cameras : {1, 4})
        {
            // One scenario per count and camera number: the reporter reads the
            // scenario up to the first slash.
            const std::string name = "nodes" + std::to_string(count) + "-cameras" + std::to_string(cameras);
            // Captured by value, because the loop variables are gone by the time the benchmark
            // runs.
            benchmark::RegisterBenchmark((name + "/baseline").c_str(), [count, cameras](benchmark::State& s) {
                BaselineLoop(s, count, cameras);
            })->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark((name + "/Scene::CullScene").c_str(), [count, cameras](benchmark::State& s) {
                CullScene(s, count, cameras);
            })->Unit(benchmark::kMicrosecond);
        }
    benchmark::RegisterBenchmark("visibleNodes10000/baseline", &CopyRecords)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("visibleNodes10000/Culler::Cull", &CullerCull)->Unit(benchmark::kMicrosecond);
    return true;
}();
} // namespace
