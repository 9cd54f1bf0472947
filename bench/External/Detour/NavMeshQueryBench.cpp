// Path searches (with their straight paths) and nearest-polygon lookups on
// generated meshes, next to a textbook A* over the same polygon graph (STL
// priority queue and hash maps, no string pulling) and a per-cell linear
// nearest-polygon scan, measured in the same run. Path lengths of both are
// reported as counters. The textbook search solves the engine's problem:
// each polygon entered at a point of its portal, costs between those
// points, what is left estimated from the polygon's nearest point to the end
// (with its detail height). Over centroids with centroid estimates it solved
// a cheaper one: the nearest point alone was 42% of the engine's
// ten-polygon search (perf), and that row read 1.06 to 1.13.
#include "External/Detour/Include/NavMeshGeometry.h"
#include "External/Detour/Include/NavMeshPathQuery.h"
#include "External/Detour/Include/NavMeshTileSet.h"
#include "tools/navmesh-soup-builder/NavMeshSoupBuilder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <memory>
#include <queue>
#include <unordered_map>
#include <vector>

namespace
{
// Builds two nav meshes from generated squares and times path and nearest-polygon queries on them.
// LoadMesh turns a soup into a tile set, a query object and a PolygonGraph, which copies links and
// portals into plain containers so that the baseline walks the same graph. GridMesh and
// SerpentineMesh keep the result for the whole run, and the benchmarks share it. Nearest snaps a
// case's end points to polygons outside the timed loop, so both path benchmarks start from the
// same refs and points.
typedef nlohmann::ordered_json Json;

Json SquareAt(int x, int z)
{
    return Json{{"vertices", {{x, 0, z}, {x + 1, 0, z}, {x + 1, 0, z + 1}, {x, 0, z + 1}}}};
}

Json MakeSoup(float tileSize, const Json& polygons)
{
    return Json{{"origin", {0, 0, 0}}, {"tileSize", {tileSize, tileSize}}, {"agent", {{"height", 2}, {"radius", 0.5}, {"climb", 0.4}}},
                {"polygons", polygons}};
}

// 64 x 64 tiles of 4 x 4 unit squares, each tile with one square left out.
Json ObstacleGridSoup()
{
    Json polygons = Json::array();
    // A square is dropped only where both remainders are 2, so tile (0, 0) loses square (2, 2) and
    // keeps (2, 1). That leaves 15 squares in each tile, 61,440 in all, and each hole is ringed by
    // squares of its own tile.
    for (int z = 0; z < 256; ++z)
        for (int x = 0; x < 256; ++x)
            if (x % 4 != 2 || z % 4 != 2)
                polygons.push_back(SquareAt(x, z));
    return MakeSoup(4, polygons);
}

// 20 rows of 60 squares joined at alternating ends: one corridor of 1219 polygons.
Json SerpentineSoup()
{
    Json polygons = Json::array();
    for (int row = 0; row < 20; ++row)
    {
        for (int x = 0; x < 60; ++x)
            polygons.push_back(SquareAt(x, row * 2));
        // Row 0 is joined to row 1 at x = 59, row 1 to row 2 at x = 0, and so on. The last row
        // gets no connector, which makes 20 * 60 + 19 squares.
        if (row < 19)
            polygons.push_back(SquareAt(row % 2 == 0 ? 59 : 0, row * 2 + 1));
    }
    return MakeSoup(8, polygons);
}

// The same polygon graph as plain containers, for the baseline.
struct PolygonGraph
{
    std::vector<NavPolygonRef> refs;
    std::unordered_map<NavPolygonRef, int> index;
    // neighbours[i][k] and portals[i][k] describe the same link, so the two must be filled in
    // step.
    std::vector<std::vector<int>> neighbours;
    // The portal to each neighbour: its left and right ends.
    std::vector<std::vector<std::array<float, 6>>> portals;
    std::vector<std::array<float, 3>> centroids;
    std::unordered_map<int64_t, std::vector<int>> cells; // polygons by tile cell
};

struct Mesh
{
    NavMeshTileSet* tileSet = nullptr;
    NavMeshPathQuery* query = nullptr;
    PolygonGraph graph;
    float tileSize = 1;

    ~Mesh()
    {
        // The query was initialised with the tile set, so it goes first.
        DestroyNavMeshPathQuery(query);
        DestroyNavMeshTileSet(tileSet);
    }
};

// Packs a tile cell into one map key: y in the upper 32 bits, x in the lower. The cast through
// uint32_t stops a negative x from spreading its sign over y's half: (-1, 2) gives 0x2FFFFFFFF.
int64_t CellKey(int x, int y)
{
    return (int64_t(y) << 32) ^ int64_t(uint32_t(x));
}

// Returns null when the soup can't be built, after printing the reason. The graph is filled in two
// passes: the first numbers the polygons, the second translates links, which may lead to a polygon
// of a later slot and so need the complete index.
std::unique_ptr<Mesh> LoadMesh(const Json& soup, float tileSize)
{
    std::unique_ptr<Mesh> mesh(new Mesh);
    std::vector<uint8_t> blob;
    std::string error;
    if (!BuildNavMeshBlob(soup, &blob, &error))
    {
        std::fprintf(stderr, "NavMeshQueryBench: %s\n", error.c_str());
        return nullptr;
    }
    mesh->tileSize = tileSize;
    mesh->tileSet = CreateNavMeshTileSet();
    mesh->tileSet->LoadFromBlob(blob.data(), int(blob.size()), 0);
    mesh->query = CreateNavMeshPathQuery();
    mesh->query->Init(mesh->tileSet, 4096);

    PolygonGraph& graph = mesh->graph;
    for (int i = 0; i < mesh->tileSet->GetTileCapacity(); ++i)
    {
        const NavMeshTile* tile = mesh->tileSet->TileInSlot(i);
        for (int p = 0; tile->header != nullptr && p < tile->header->polygonCount; ++p)
        {
            const NavPolygonRef ref = mesh->tileSet->RefBaseOfTile(tile) | NavPolygonRef(p);
            const NavMeshPolygon& polygon = tile->polygons[p];
            std::array<float, 3> centroid = {0, 0, 0};
            for (int v = 0; v < polygon.vertexCount; ++v)
                for (int k = 0; k < 3; ++k)
                    centroid[k] += tile->vertices[polygon.vertices[v] * 3 + k] / polygon.vertexCount;
            // The size before the push is this polygon's index, so both uses must come ahead of
            // refs.push_back.
            graph.index[ref] = int(graph.refs.size());
            graph.cells[CellKey(tile->header->x, tile->header->y)].push_back(int(graph.refs.size()));
            graph.refs.push_back(ref);
            graph.centroids.push_back(centroid);
        }
    }
    graph.neighbours.resize(graph.refs.size());
    graph.portals.resize(graph.refs.size());
    for (size_t i = 0; i < graph.refs.size(); ++i)
    {
        const NavMeshTile* tile;
        const NavMeshPolygon* polygon;
        mesh->tileSet->ResolveRefUnchecked(graph.refs[i], &tile, &polygon);
        for (uint32_t l = polygon->firstLink; l != kNavNullLink; l = tile->links[l].next)
        {
            graph.neighbours[i].push_back(graph.index[tile->links[l].ref]);
            std::array<float, 6> portal;
            mesh->query->GetCrossing(graph.refs[i], tile->links[l].ref, &portal[0], &portal[3], nullptr, nullptr);
            graph.portals[i].push_back(portal);
        }
    }
    return mesh;
}

// Built on the first call, so only when a benchmark that needs it runs. A failed build is kept as
// null and not tried again.
Mesh* GridMesh()
{
    static std::unique_ptr<Mesh> mesh = LoadMesh(ObstacleGridSoup(), 4);
    return mesh.get();
}

Mesh* SerpentineMesh()
{
    static std::unique_ptr<Mesh> mesh = LoadMesh(SerpentineSoup(), 8);
    return mesh.get();
}

NavPolygonRef Nearest(Mesh* mesh, const float* point, float* nearest)
{
    const float extents[3] = {0.5f, 2, 0.5f};
    NavAreaFilter filter;
    NavPolygonRef ref = 0;
    mesh->query->FindNearestPolygon(point, extents, &filter, &ref, nearest);
    return ref;
}

// Textbook A*: lazy-deletion priority queue, hash maps for entry points,
// costs, estimates and parents.
int BaselinePath(const Mesh& mesh, int start, int goal, const float* startPoint, const float* endPoint,
                 std::vector<std::array<float, 3>>* waypoints)
{
    const PolygonGraph& graph = mesh.graph;
    typedef std::pair<float, int> Entry;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    std::unordered_map<int, std::array<float, 3>> point;
    std::unordered_map<int, float> cost;
    std::unordered_map<int, float> estimate;
    std::unordered_map<int, int> parent;
    // Each estimate is computed once per polygon and search, then kept: it is needed when a
    // polygon is pushed and again when it is popped.
    auto estimateOf = [&](int polygon) {
        auto known = estimate.find(polygon);
        if (known != estimate.end())
            return known->second;
        float nearest[3];
        mesh.query->NearestPointOnPolygon(graph.refs[size_t(polygon)], endPoint, nearest);
        // The factor keeps the estimate slightly below the straight distance, which leaves room
        // for rounding: 10 units count as 9.99.
        const float h = NavVDist(nearest, endPoint) * 0.999f;
        estimate.emplace(polygon, h);
        return h;
    };
    point[start] = {startPoint[0], startPoint[1], startPoint[2]};
    cost[start] = 0;
    parent[start] = -1;
    open.push(Entry(estimateOf(start), start));
    while (!open.empty())
    {
        const Entry top = open.top();
        open.pop();
        const int current = top.second;
        // The goal's queue key holds the whole route's length, so once it is on top no open entry
        // promises a shorter one.
        if (current == goal)
            break;
        const float currentCost = cost[current];
        const float currentEstimate = estimateOf(current);
        // Improving a polygon's cost pushes a second entry and leaves the old one queued. Pushed
        // at 10 and improved to 9, a polygon is expanded from the 9 entry; the later 10 is above
        // 9.001 and dropped. An entry within the tolerance is expanded again, but with the current
        // cost from the map.
        if (top.first > currentCost + currentEstimate + 1e-3f)
            continue;
        const std::array<float, 3> at = point[current];
        const std::vector<int>& neighbours = graph.neighbours[size_t(current)];
        for (size_t k = 0; k < neighbours.size(); ++k)
        {
            const int next = neighbours[k];
            // A polygon's entry point is set by the first neighbour that reaches it and then kept.
            // Later routes are compared by their cost to that same point.
            auto entered = point.find(next);
            if (entered == point.end())
            {
                // The portal point nearest the current one, kept off its ends.
                const float* left = &graph.portals[size_t(current)][k][0];
                const float* right = &graph.portals[size_t(current)][k][3];
                float d[3], toCurrent[3];
                std::array<float, 3> p;
                NavVSub(d, right, left);
                const float lengthSqr = NavVLenSqr(d);
                // A portal no longer than 0.01 has no usable direction, and dividing by its
                // squared length could blow up, so its left end serves instead.
                if (lengthSqr > 0.0001f)
                {
                    NavVSub(toCurrent, at.data(), left);
                    // t is the projection onto the portal as a fraction from left to right. On a
                    // portal from z = 0 to z = 1, a point at z = 0.5 gives 0.5, and one at z = 3
                    // gives 3, cut to 0.95.
                    const float t = std::min(std::max(NavVDot(toCurrent, d) / lengthSqr, 0.05f), 0.95f);
                    NavVMad(p.data(), left, d, t);
                }
                else
                    NavVCopy(p.data(), left);
                entered = point.emplace(next, p).first;
            }
            float nextCost = currentCost + NavVDist(at.data(), entered->second.data());
            // The goal carries the last leg to endPoint in its cost, which is why it is pushed
            // without an estimate below.
            if (next == goal)
                nextCost += NavVDist(entered->second.data(), endPoint);
            auto known = cost.find(next);
            if (known != cost.end() && known->second <= nextCost)
                continue;
            cost[next] = nextCost;
            parent[next] = current;
            open.push(Entry(nextCost + (next == goal ? 0.0f : estimateOf(next)), next));
        }
    }
    waypoints->clear();
    int length = 0;
    // Walks from the goal back to the start, so the waypoints come out in reverse. A goal that was
    // not reached has no parent entry, and the walk then yields the start alone with a length of
    // 1.
    for (int at = parent.count(goal) ? goal : start; at != -1; at = parent[at])
    {
        waypoints->push_back(point[at]);
        ++length;
    }
    return length;
}

struct PathCase
{
    // A function rather than a mesh, so defining the cases at start-up builds nothing.
    Mesh* (*mesh)();
    float start[3];
    float end[3];
};

const PathCase kPath10 = {GridMesh, {0.5f, 0, 0.5f}, {5.5f, 0, 5.5f}};
const PathCase kPath100 = {GridMesh, {0.5f, 0, 0.5f}, {50.5f, 0, 50.5f}};
// Both ends lie at x = 0, in the first and the last row. Row 19 is entered at x = 59, so the route
// has to cross the whole corridor.
const PathCase kPath1000 = {SerpentineMesh, {0.5f, 0, 0.5f}, {0.5f, 0, 38.5f}};

void PathOurs(benchmark::State& state, const PathCase& c)
{
    Mesh* mesh = c.mesh();
    if (mesh == nullptr)
    {
        state.SkipWithError("mesh not built");
        return;
    }
    NavMeshPathQuery* query = CreateNavMeshPathQuery();
    query->Init(mesh->tileSet, int(state.range(0)));
    float startPoint[3], endPoint[3];
    const NavPolygonRef startRef = Nearest(mesh, c.start, startPoint);
    const NavPolygonRef endRef = Nearest(mesh, c.end, endPoint);
    NavAreaFilter filter;
    std::vector<NavPolygonRef> path(4096);
    std::vector<float> corners(4098 * 3);
    int count = 0, cornerCount = 0;
    NavMeshStatus status = 0;
    for (auto _ : state)
    {
        // The three search calls must run in this order, and the straight path needs the count
        // that FinishPathSearch wrote.
        query->BeginPathSearch(startRef, endRef, startPoint, endPoint, &filter);
        query->ContinuePathSearch(65535, nullptr);
        status = query->FinishPathSearch(path.data(), &count, int(path.size()));
        query->BuildStraightPath(startPoint, endPoint, path.data(), count, 0, corners.data(), nullptr, nullptr, &cornerCount, 4098);
        benchmark::DoNotOptimize(corners.data());
    }
    state.counters["polygons"] = count;
    state.counters["corners"] = cornerCount;
    state.counters["partial"] = (status & kNavPartialResult) ? 1 : 0;
    DestroyNavMeshPathQuery(query);
}

void PathBaseline(benchmark::State& state, const PathCase& c)
{
    Mesh* mesh = c.mesh();
    if (mesh == nullptr)
    {
        state.SkipWithError("mesh not built");
        return;
    }
    float startPoint[3], endPoint[3];
    const int start = mesh->graph.index.at(Nearest(mesh, c.start, startPoint));
    const int goal = mesh->graph.index.at(Nearest(mesh, c.end, endPoint));
    std::vector<std::array<float, 3>> waypoints;
    int length = 0;
    for (auto _ : state)
    {
        length = BaselinePath(*mesh, start, goal, startPoint, endPoint, &waypoints);
        benchmark::DoNotOptimize(waypoints.data());
    }
    state.counters["polygons"] = length;
}

// Nearest polygon of 256 points spread over the grid.
std::vector<std::array<float, 3>> LookupPoints()
{
    std::vector<std::array<float, 3>> points;
    // 37 and 91 are odd, so over 256 steps each product takes every remainder once: each column
    // and each row gets exactly one point. i = 7 gives 3.3 and 125.6. Points with i % 4 == 2 fall
    // into left-out squares, such as i = 2 at 74.3 and 182.6, and lie 0.3 from the square on their
    // low-x side.
    for (int i = 0; i < 256; ++i)
        points.push_back({float((i * 37) % 256) + 0.3f, 0.2f, float((i * 91) % 256) + 0.6f});
    return points;
}

void NearestOurs(benchmark::State& state)
{
    Mesh* mesh = GridMesh();
    const std::vector<std::array<float, 3>> points = LookupPoints();
    const float extents[3] = {0.5f, 2, 0.5f};
    NavAreaFilter filter;
    int found = 0;
    for (auto _ : state)
    {
        found = 0;
        for (const std::array<float, 3>& p : points)
        {
            NavPolygonRef ref = 0;
            float nearest[3];
            mesh->query->FindNearestPolygon(p.data(), extents, &filter, &ref, nearest);
            found += ref != 0;
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = found;
}

// Every polygon of the point's tile, nearest point on its triangle fan.
void NearestBaseline(benchmark::State& state)
{
    Mesh* mesh = GridMesh();
    const std::vector<std::array<float, 3>> points = LookupPoints();
    int found = 0;
    for (auto _ : state)
    {
        found = 0;
        for (const std::array<float, 3>& p : points)
        {
            int x, y;
            mesh->tileSet->CellOfPosition(p.data(), &x, &y);
            // The result is used without a test for end(). That holds while the lookup points lie
            // on tiles with polygons: coordinates run from 0.3 to 255.6, and each grid tile has 15
            // squares.
            auto cell = mesh->graph.cells.find(CellKey(x, y));
            float best = FLT_MAX;
            int bestIndex = -1;
            for (int index : cell->second)
            {
                const NavMeshTile* tile;
                const NavMeshPolygon* polygon;
                mesh->tileSet->ResolveRefUnchecked(mesh->graph.refs[size_t(index)], &tile, &polygon);
                for (int v = 2; v < polygon->vertexCount; ++v)
                {
                    float closest[3];
                    ClosestPointOnTriangle(p.data(), &tile->vertices[polygon->vertices[0] * 3], &tile->vertices[polygon->vertices[v - 1] * 3],
                                           &tile->vertices[polygon->vertices[v] * 3], closest);
                    const float d = NavVDistSqr(p.data(), closest);
                    if (d < best)
                    {
                        best = d;
                        bestIndex = index;
                    }
                }
            }
            found += bestIndex >= 0;
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = found;
}
} // namespace

BENCHMARK_CAPTURE(PathBaseline, baseline, kPath10)->Name("Path10/baseline");
// Arg arrives as state.range(0) in PathOurs, and each value makes a row of its own, such as
// Path10/ours/2048.
BENCHMARK_CAPTURE(PathOurs, ours, kPath10)->Name("Path10/ours")->Arg(2048)->Arg(4096);
BENCHMARK_CAPTURE(PathBaseline, baseline, kPath100)->Name("Path100/baseline");
BENCHMARK_CAPTURE(PathOurs, ours, kPath100)->Name("Path100/ours")->Arg(2048)->Arg(4096);
BENCHMARK_CAPTURE(PathBaseline, baseline, kPath1000)->Name("Path1000/baseline");
BENCHMARK_CAPTURE(PathOurs, ours, kPath1000)->Name("Path1000/ours")->Arg(2048)->Arg(4096);
BENCHMARK(NearestBaseline)->Name("NearestPolygon/baseline");
BENCHMARK(NearestOurs)->Name("NearestPolygon/ours");
