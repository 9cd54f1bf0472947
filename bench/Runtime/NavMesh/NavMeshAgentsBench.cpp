// One navigation step of 200 and 1,000 walking agents crossing a 64 x 64
// grid head-on, avoidance set 4:
//   baseline  a NavCrowd without components (the crowd manager's avoidance
//             sets, the same agent settings and paths), one NavCrowd::Update
//   engine    the same agents as game objects with a NavMeshAgent, one
//             UpdateNavMeshAgents: the crowd step, then each agent's read-back
//             with its transform writes
// Every agent is handed its path at the start and the crowd walks 30 steps
// before timing starts; both run in the same process.
#include "tools/navmesh-soup-builder/NavMeshSoupBuilder.h"

#include "External/Detour/Include/NavMeshPathQuery.h"
#include "External/DetourCrowd/Include/NavCrowd.h"
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshCrowdManager.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshPath.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "tests/Support/EngineStartup.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Cells along each side of the grid, each one unit wide. The mesh and the agents' start and goal
// points are both laid out from it.
const int kSide = 64;
const float kRadius = 0.3f;
const float kSpeed = 2.0f;
// The baseline's step has to equal the engine clock's, which StartNavigation sets to 30 frames a
// second, or the two crowds would cover different distances per step.
const float kDt = 1.0f / 30;
const int kWarmUpSteps = 30;

// Describes the floor as 4,096 separate unit squares at height 0. The square at x = 0, z = 0 has
// corners (0,0,0), (1,0,0), (1,0,1) and (0,0,1). Neighbours repeat the same whole-number corners,
// so their shared edges match exactly.
nlohmann::ordered_json GridSoup()
{
    nlohmann::ordered_json polygons = nlohmann::ordered_json::array();
    for (int z = 0; z < kSide; ++z)
        for (int x = 0; x < kSide; ++x)
            polygons.push_back({{"vertices", {{x, 0, z}, {x + 1, 0, z}, {x + 1, 0, z + 1}, {x, 0, z + 1}}}});
    return {{"origin", {0, 0, 0}}, {"tileSize", {8, 8}}, {"agent", {{"height", 2}, {"radius", 0.5}, {"climb", 0.4}}},
            {"polygons", polygons}};
}

// The engine once, with the scene's mesh in the crowd and the clock at 1/30 s.
NavMesh& StartNavigation()
{
    // The static initialiser runs once, so every benchmark of both kinds uses the same engine,
    // managers and mesh.
    static NavMesh* mesh = [] {
        StartEngineForTests();
        TimeManager* time =
            static_cast<TimeManager*>(Object::CreateByClassID(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault));
        time->Reset();
        time->SetCaptureFramerate(30);
        SetManagerInTable(kTimeManagerIndex, time);
        time->Update();
        NavMeshLayers* layers =
            static_cast<NavMeshLayers*>(Object::CreateByClassID(ClassID::NavMeshLayers, 0, kMemBaseObject, kCreateObjectDefault));
        layers->Reset();
        SetManagerInTable(kNavMeshLayersIndex, layers);

        std::vector<uint8_t> blob;
        std::string error;
        if (!BuildNavMeshBlob(GridSoup(), &blob, &error))
            std::fprintf(stderr, "NavMeshAgentsBench: %s\n", error.c_str());
        NavMesh* built = static_cast<NavMesh*>(Object::CreateByClassID(ClassID::NavMesh, 0, kMemBaseObject, kCreateObjectDefault));
        built->SetMeshData(blob.data(), blob.size());
        built->PostLoad(1);
        NavMeshSettings* settings =
            static_cast<NavMeshSettings*>(Object::CreateByClassID(ClassID::NavMeshSettings, 0, kMemBaseObject, kCreateObjectDefault));
        // The settings are given the mesh and entered in the manager table before their PostLoad,
        // so both are in place when that step runs.
        settings->SetNavMesh(built);
        SetManagerInTable(kNavMeshSettingsIndex, settings);
        settings->PostLoad(1);
        SetIsPlaying(true);
        return built;
    }();
    return *mesh;
}

// Agent i starts at one end of its row and is bound for the mirrored column.
void Ends(int i, Vector3f* start, Vector3f* goal)
{
    // Agents 2k and 2k + 1 share a row and walk towards each other; every 64 pairs start a new
    // column. Agent 131 has k = 65, so its column and z are both 1.5, and being odd it walks from
    // x = 62.5 to x = 1.5. Starting points are one unit apart, more than two radii (0.6), so no
    // agents overlap at the start.
    const int k = i / 2;
    const float column = float(k / kSide) + 0.5f;
    const float z = float(k % kSide) + 0.5f;
    const float nearEnd = column, farEnd = float(kSide) - column;
    *start = Vector3f(i % 2 == 0 ? nearEnd : farEnd, 0, z);
    *goal = Vector3f(i % 2 == 0 ? farEnd : nearEnd, 0, z);
}

// Only the radius and speed constants are shared with the engine's agents. The other values here
// have to be kept equal to what a NavMeshAgent hands the crowd when left at its defaults, or the
// two figures stop being comparable.
NavCrowdAgentSettings BaselineSettings()
{
    NavCrowdAgentSettings settings = {};
    settings.radius = kRadius;
    settings.height = 2;
    settings.maxAcceleration = 8;
    settings.maxSpeed = kSpeed;
    settings.updateFlags = kNavCrowdSeparation | kNavCrowdVisibilityShortcuts | kNavCrowdTopologyReplan | kNavCrowdAvoidance |
                           kNavCrowdTraverseOffMesh;
    settings.avoidanceType = 4;
    settings.walkableMask = 0xFFFFFFFFu;
    return settings;
}

// Counts active agents whose horizontal speed is above 0.1, compared as a square to avoid the
// root: a velocity of 0.3 in x and 0.4 in z gives 0.25, over the 0.01 limit. It walks the
// capacity, not the number of agents, so unused slots are filtered by the active flag.
int MovingAgents(const NavCrowd& crowd)
{
    int moving = 0;
    for (int i = 0; i < crowd.GetAgentCapacity(); ++i)
    {
        const NavCrowdAgent* agent = crowd.AgentAt(i);
        moving += agent->active != 0 && agent->velocity[0] * agent->velocity[0] + agent->velocity[2] * agent->velocity[2] > 0.01f ? 1 : 0;
    }
    return moving;
}

void Baseline(benchmark::State& state)
{
    NavMesh& mesh = StartNavigation();
    const int agents = int(state.range(0));
    // This crowd belongs to the engine and exists only after StartNavigation. It is used here just
    // as the source of the avoidance sets.
    const NavCrowd& managed = *GetNavMeshCrowdManagerPtr()->GetCrowd();
    NavCrowd* crowd = CreateNavCrowd();
    crowd->Init(agents, 10.0f * 0.5f, mesh.GetNavMeshTileSet(), 100);
    // The agents choose their avoidance by index, so the sets have to be copied for index 4 to
    // mean the same in both crowds.
    for (int i = 0; i < kNavAvoidanceSettingsCount; ++i)
        crowd->SetAvoidanceSettings(i, *managed.GetAvoidanceSettings(i));
    std::unique_ptr<NavMeshPath> path(new NavMeshPath);
    for (int i = 0; i < agents; ++i)
    {
        Vector3f start, goal;
        Ends(i, &start, &goal);
        const int slot = crowd->PlaceAgent(start.GetPtr(), BaselineSettings());
        mesh.CalculatePolygonPath(start, goal, NavAreaFilter(), *path);
        // The target is the path's own, not the goal asked for, and the last argument tells the
        // crowd when the path is only partial.
        crowd->SetAgentPath(slot, path->target.GetPtr(), path->polygons, path->polygonCount, path->status == kNavMeshPathPartial);
    }
    for (int i = 0; i < kWarmUpSteps; ++i)
        crowd->Update(kDt, nullptr);
    for (auto _ : state)
        crowd->Update(kDt, nullptr);
    state.counters["agents"] = agents;
    // Read before the crowd is destroyed. It shows that the timed steps moved a walking crowd and
    // not one standing still.
    state.counters["moving"] = MovingAgents(*crowd);
    DestroyNavCrowd(crowd);
}

void Engine(benchmark::State& state)
{
    NavMesh& mesh = StartNavigation();
    const int agents = int(state.range(0));
    static const char* const kTransformOnly[] = {"Transform", nullptr};
    std::vector<Orrex::GameObject*> objects;
    std::unique_ptr<NavMeshPath> path(new NavMeshPath);
    for (int i = 0; i < agents; ++i)
    {
        Vector3f start, goal;
        Ends(i, &start, &goal);
        Orrex::GameObject& walker = CreateGameObject("Walker", kTransformOnly);
        // The position is set before the agent component is added, so the agent comes into being
        // at its starting point.
        walker.GetTransformComponent()->SetPosition(start);
        NavMeshAgent* agent = static_cast<NavMeshAgent*>(AddComponent(walker, ClassID::NavMeshAgent, nullptr, nullptr));
        agent->SetRadius(kRadius);
        agent->SetSpeed(kSpeed);
        mesh.CalculatePolygonPath(start, goal, NavAreaFilter(), *path);
        agent->SetPath(*path);
        objects.push_back(&walker);
    }
    for (int i = 0; i < kWarmUpSteps; ++i)
        UpdateNavMeshAgents();
    // No time step is passed, unlike in the baseline: this call depends on the clock that
    // StartNavigation set up.
    for (auto _ : state)
        UpdateNavMeshAgents();
    state.counters["moving"] = MovingAgents(*GetNavMeshCrowdManagerPtr()->GetCrowd());
    // The engine's crowd is shared between runs, so walkers left behind would be stepped and
    // counted in the next one. The moving count is taken first, while they still exist.
    for (Orrex::GameObject* object : objects)
        DestroyObjectImmediateChecked(object, true);
    state.counters["agents"] = agents;
}

// Registration happens as this constant is initialised, before main runs, and the value itself is
// not read. It yields Walkers200 and Walkers1000, each with a baseline and an engine entry.
const bool g_Registered = [] {
    for (int agents : {200, 1000})
    {
        const std::string name = "Walkers" + std::to_string(agents);
        // A fixed count keeps both sides on the same stretch of the walk. With the warm-up it
        // makes 90 steps of 1/30 s, about 6 units at speed 2, while the shortest crossing is 49
        // units, so no agent arrives during timing.
        benchmark::RegisterBenchmark((name + "/baseline").c_str(), &Baseline)->Arg(agents)->Iterations(60)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((name + "/engine").c_str(), &Engine)->Arg(agents)->Iterations(60)->Unit(benchmark::kMillisecond);
    }
    return true;
}();
} // namespace
