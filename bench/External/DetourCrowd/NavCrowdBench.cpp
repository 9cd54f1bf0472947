// One crowd update of 50, 200 and 1,000 agents crossing an open grid and a
// long corridor head-on, with avoidance sets 1 (5 directions, 2 rings, 1
// pass) and 4 (7, 3, 3) against the same crowd with avoidance off, measured
// in the same run. Every agent is handed its path at the start (the request
// queue would serve about one long path per update), and the crowd walks 30
// updates before timing starts.
#include "External/Detour/Include/NavMeshPathQuery.h"
#include "External/Detour/Include/NavMeshTileSet.h"
#include "External/DetourCrowd/Include/NavCrowd.h"
#include "tools/navmesh-soup-builder/NavMeshSoupBuilder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Times NavCrowd updates on two generated meshes. The benchmarks are registered while statics are
// initialised; each run of CrowdUpdate then creates a crowd on a mesh shared between runs, lets
// PlaceCrossing add the agents with finished paths, and warms it up before the timed loop. The
// avoidance type alone separates the variants: 0 leaves the avoidance flag off, 1 and 4 pick the
// settings stored under those numbers.
typedef nlohmann::ordered_json Json;

const float kAgentRadius = 0.3f;
const float kDt = 1.0f / 30;

struct Fixture
{
    const char* name;
    int width;
    int depth;
};
const Fixture kOpenGrid = {"Grid", 64, 64};
const Fixture kCorridor = {"Corridor", 200, 8};

Json GridSoup(const Fixture& fixture)
{
    Json polygons = Json::array();
    for (int z = 0; z < fixture.depth; ++z)
        for (int x = 0; x < fixture.width; ++x)
            polygons.push_back(Json{{"vertices", {{x, 0, z}, {x + 1, 0, z}, {x + 1, 0, z + 1}, {x, 0, z + 1}}}});
    return Json{{"origin", {0, 0, 0}}, {"tileSize", {8, 8}}, {"agent", {{"height", 2}, {"radius", 0.5}, {"climb", 0.4}}},
                {"polygons", polygons}};
}

struct Mesh
{
    NavMeshTileSet* tileSet = nullptr;
    NavMeshPathQuery* query = nullptr;

    explicit Mesh(const Fixture& fixture)
    {
        std::vector<uint8_t> blob;
        std::string error;
        if (!BuildNavMeshBlob(GridSoup(fixture), &blob, &error))
            std::fprintf(stderr, "NavCrowdBench: %s\n", error.c_str());
        tileSet = CreateNavMeshTileSet();
        tileSet->LoadFromBlob(blob.data(), int(blob.size()), 0);
        query = CreateNavMeshPathQuery();
        query->Init(tileSet, 2048);
    }
    ~Mesh()
    {
        // The query was initialised with the tile set, so it is destroyed first.
        DestroyNavMeshPathQuery(query);
        DestroyNavMeshTileSet(tileSet);
    }
};

// Both meshes are built on the first call and reused. Sizes are compared rather than addresses
// because the benchmark library hands on a copy of the fixture; a size other than the open grid's
// gets the corridor.
Mesh& MeshOf(const Fixture& fixture)
{
    static Mesh grid(kOpenGrid);
    static Mesh corridor(kCorridor);
    return fixture.width == kOpenGrid.width && fixture.depth == kOpenGrid.depth ? grid : corridor;
}

NavAvoidanceSettings Rings(uint8_t divisions, uint8_t rings, uint8_t depth)
{
    NavAvoidanceSettings settings;
    settings.ringDivisions = divisions;
    settings.ringCount = rings;
    settings.ringDepth = depth;
    return settings;
}

// Half the agents start in columns from the low-x end, half from the high-x
// end, one per unit square, each bound for the mirrored column.
void PlaceCrossing(NavCrowd& crowd, const Fixture& fixture, Mesh& mesh, int agents, uint8_t avoidanceType)
{
    NavCrowdAgentSettings settings = {};
    settings.radius = kAgentRadius;
    settings.height = 2;
    settings.maxAcceleration = 8;
    settings.maxSpeed = 2;
    settings.updateFlags = kNavCrowdSeparation | kNavCrowdVisibilityShortcuts | kNavCrowdTopologyReplan;
    if (avoidanceType != 0)
        settings.updateFlags |= kNavCrowdAvoidance;
    settings.avoidanceType = avoidanceType;
    settings.walkableMask = 0xFFFFFFFFu;
    const NavAreaFilter filter;
    const float extents[3] = {0.5f, 1, 0.5f};
    for (int i = 0; i < agents; ++i)
    {
        // Agents i and i + 1 (i even) form a pair on the same z, facing each other. In the
        // corridor, i = 16 and 17 give k = 8, column 1.5 and z = 0.5: one walks from 1.5 to 198.5,
        // the other back. Starts stay distinct up to width * depth agents, 1600 here.
        const int k = i / 2;
        const float column = float(k / fixture.depth) + 0.5f;
        const float z = float(k % fixture.depth) + 0.5f;
        const float nearEnd = column, farEnd = float(fixture.width) - column;
        const float start[3] = {i % 2 == 0 ? nearEnd : farEnd, 0, z};
        const float goal[3] = {i % 2 == 0 ? farEnd : nearEnd, 0, z};
        const int agent = crowd.PlaceAgent(start, settings);
        NavPolygonRef startRef = 0, goalRef = 0;
        mesh.query->FindNearestPolygon(start, extents, &filter, &startRef, nullptr);
        mesh.query->FindNearestPolygon(goal, extents, &filter, &goalRef, nullptr);
        mesh.query->BeginPathSearch(startRef, goalRef, start, goal, &filter);
        mesh.query->ContinuePathSearch(65535, nullptr);
        NavPolygonRef path[kNavCrowdPathCapacity];
        int count = 0;
        // The limit matches the array's size. The partial bit is passed on so that the crowd is
        // told when the path stops short of the goal.
        const NavMeshStatus status = mesh.query->FinishPathSearch(path, &count, kNavCrowdPathCapacity);
        crowd.SetAgentPath(agent, goal, path, count, NavStatusHasDetail(status, kNavPartialResult));
    }
}

void CrowdUpdate(benchmark::State& state, const Fixture& fixture, int agents, uint8_t avoidanceType)
{
    Mesh& mesh = MeshOf(fixture);
    NavCrowd* crowd = CreateNavCrowd();
    crowd->Init(agents, kAgentRadius, mesh.tileSet, 100);
    // The slot numbers must match the types listed in RegisterScenarios.
    crowd->SetAvoidanceSettings(1, Rings(5, 2, 1));
    crowd->SetAvoidanceSettings(4, Rings(7, 3, 3));
    PlaceCrossing(*crowd, fixture, mesh, agents, avoidanceType);
    for (int i = 0; i < 30; ++i)
        crowd->Update(kDt, nullptr);
    for (auto _ : state)
        crowd->Update(kDt, nullptr);
    int moving = 0;
    for (int i = 0; i < crowd->GetAgentCapacity(); ++i)
    {
        const NavCrowdAgent* agent = crowd->AgentAt(i);
        // Counts active agents faster than 0.1 over the ground, since 0.01 is compared with the
        // squared speed; height is left out. A low count shows that the crowd has stalled.
        moving += agent->active != 0 && agent->velocity[0] * agent->velocity[0] + agent->velocity[2] * agent->velocity[2] > 0.01f ? 1 : 0;
    }
    DestroyNavCrowd(crowd);
    state.counters["agents"] = agents;
    state.counters["moving"] = moving;
}

void RegisterScenarios()
{
    for (const Fixture* fixture : {&kOpenGrid, &kCorridor})
        for (int agents : {50, 200, 1000})
        {
            const std::string scenario = std::string(fixture->name) + std::to_string(agents);
            const struct
            {
                const char* variant;
                uint8_t type;
            } variants[] = {{"baseline", 0}, {"set1", 1}, {"set4", 4}};
            // A fixed 60 iterations time updates 31 to 90 in each variant, however fast it runs.
            // At a speed of 2 and 30 updates a second that ends after about 6 units of walking,
            // while the shortest trip is 49 (column 7.5 to 56.5 with 1,000 agents on the grid), so
            // the agents are still under way.
            for (const auto& v : variants)
                benchmark::RegisterBenchmark((scenario + "/" + v.variant).c_str(), CrowdUpdate, *fixture, agents, v.type)
                    ->Iterations(60)
                    ->Unit(benchmark::kMillisecond);
        }
}

// Exists for its initialiser: the comma expression registers the scenarios and yields true.
const bool s_Registered = (RegisterScenarios(), true);
} // namespace
