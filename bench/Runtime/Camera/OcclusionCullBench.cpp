// The scene's cull of a level of two rooms joined by a door, 10,000
// renderers (8,000 static objects of the occlusion data, 2,000 dynamic), for
// one camera in the near room looking at the closed door: through our
// occlusion kit, next to the frustum alone over the same scene in the same
// run. The "visible" counter is the number of renderers handed on.
#include "SceneBenchFixtures.h"

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Math/Rand.h"
#include "tests/Platform/occlusionkit/OcclusionKitFixtures.h"
#include "tests/Support/EngineStartup.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr uint32_t kStaticPerRoom = 4000;
constexpr int kDynamicPerRoom = 1000;

// A static renderer the occlusion set-up can find by its instance ID.
class StaticBenchRenderer : public Renderer
{
public:
    StaticBenchRenderer() : Renderer(kRendererLine, kMemBaseObject, kCreateObjectDefault) {}
    int GetClassID() const override { return ClassID::LineRenderer; }
    void Render(int, const ChannelAssigns&) override {}
    void UpdateLocalAABB() override {}
};

struct World
{
    Orrex::Scene* scene = nullptr;
    std::vector<BenchRenderer> dynamic = std::vector<BenchRenderer>(2 * kDynamicPerRoom);
    CullingParameters camera{};
};

// A box somewhere in room (0: z 0..20, 1: z 20..40), clear of the walls.
AABB BoxInRoom(Rand& rand, int room)
{
    const Vector3f center = RandomVectorInRange(rand, Vector3f(8.5f, 4, 8)) + Vector3f(0, 0, 10.0f + 20.0f * room);
    return AABB(center, Vector3f(0.5f, 0.5f, 0.5f));
}

World& GetWorld()
{
    static World* world = nullptr;
    if (world != nullptr)
        return *world;
    StartEngineForTests();
    world = new World;
    world->scene =
        static_cast<Orrex::Scene*>(Object::CreateByClassID(ClassID::Scene, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerInTable(kSceneIndex, world->scene);

    OcclusionDataDescription description = TwoRoomDescription();
    description.objectUserIndices.clear();
    description.cells[0].objects.clear();
    description.cells[1].objects.clear();
    description.portals[0].userIndex = 2 * kStaticPerRoom;
    Rand rand(31);
    for (uint32_t i = 0; i < 2 * kStaticPerRoom; ++i)
    {
        const int room = i < kStaticPerRoom ? 0 : 1;
        StaticBenchRenderer* renderer = ORREX_NEW(StaticBenchRenderer, kMemBaseObject)();
        Object::AssignRuntimeInstanceID(renderer);
        renderer->SetSceneHandle(world->scene->AddNode(renderer, 0, BoxInRoom(rand, room)));
        world->scene->GetPVSObjectsArray().push_back(PPtr<Renderer>(renderer));
        description.objectUserIndices.push_back(i);
        description.cells[room].objects.push_back(i);
    }
    for (size_t i = 0; i < world->dynamic.size(); ++i)
        world->scene->AddNode(&world->dynamic[i], 0, BoxInRoom(rand, i < kDynamicPerRoom ? 0 : 1));
    std::vector<uint8_t> bytes;
    OcclusionWriteData(description, bytes);
    world->scene->LoadOcclusionData(bytes);
    world->scene->PostLoad(0);
    // A portal slot whose component is not in memory: the set-up makes the
    // portal table with the door's bit clear, so the door stays shut.
    world->scene->GetPVSPortalsArray().push_back(PPtr<OcclusionPortal>());
    world->scene->PrepareCameraRender();

    // At (0, 0, 2) looking along +z.
    Matrix4x4f view;
    view.SetIdentity();
    view.Get(2, 2) = -1.0f;
    view.Get(2, 3) = 2.0f;
    world->camera = BenchCameraParameters(view);
    world->camera.layerCullPosition = Vector3f(0, 0, 2);
    return *world;
}

bool Count(void* userData, const SceneNode&, const AABB&)
{
    ++*static_cast<size_t*>(userData);
    return true;
}

void Cull(benchmark::State& state, bool useOcclusion, uint32_t queryMode)
{
    World& world = GetWorld();
    world.scene->SetQueryMode(queryMode);
    CullingParameters parameters = world.camera;
    parameters.useOcclusionCulling = useOcclusion;
    size_t visible = 0;
    for (auto _ : state)
    {
        visible = 0;
        world.scene->CullScene(parameters, &Count, &visible);
        world.scene->NotifyInvisible();
        benchmark::DoNotOptimize(visible);
    }
    state.counters["visible"] = static_cast<double>(visible);
}

const bool g_Registered = [] {
    // Query mode 0 ignores the portal table: the door counts as open.
    benchmark::RegisterBenchmark("tworooms10000/baseline", [](benchmark::State& s) {
        Cull(s, false, kOcclusionQueryHonourPortals);
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("tworooms10000/Scene::CullScene-occlusion-door-closed", [](benchmark::State& s) {
        Cull(s, true, kOcclusionQueryHonourPortals);
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("tworooms10000/Scene::CullScene-occlusion-door-open", [](benchmark::State& s) {
        Cull(s, true, kOcclusionQueryIgnorePortals);
    })->Unit(benchmark::kMicrosecond);
    return true;
}();
} // namespace
