/*
 * Backs the navmesh and navmesh-info commands: one hands a soup to BuildNavMeshFile, the other
 * loads a blob and prints its contents as JSON. RunNavMeshCommand checks the arguments, reads the
 * blob's bytes and passes them to DescribeNavMeshBlob, which loads them into a tile set and lists
 * its occupied slots. If two points were given, PlanPath runs a query on that same tile set before
 * it is destroyed. The JSON is printed for a rejected blob too, so its status code still reaches
 * the reader.
 */
#include "NavMeshInfo.h"

#include "NavMeshSoupBuilder.h"

#include "External/Detour/Include/NavMeshPathQuery.h"
#include "External/Detour/Include/NavMeshTileSet.h"
#include "Runtime/Core/Utilities/FileContents.h"

#include <cstring>
#include <string>

namespace
{
typedef nlohmann::ordered_json Json;

// The asset's planning: 2048 nodes, one slice of 65535 iterations, room for
// 256 polygons.
const int kQueryNodes = 2048;
const int kPathIterations = 65535;
const int kMaxPathPolygons = 256;

std::string StatusText(NavMeshStatus status)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08X", status);
    return text;
}

// Counts the free list and subtracts it from the slot total: 10 slots with 4 still free give 6
// links. The bound on free ends the walk even if the list loops back on itself; the result is then
// -1.
int LinksMade(const NavMeshTile& tile)
{
    int free = 0;
    for (uint32_t i = tile.linkFreeHead; i != kNavNullLink && free <= tile.header->linkSlotCount; i = tile.links[i].next)
        ++free;
    return tile.header->linkSlotCount - free;
}

Json PlanPath(const NavMeshTileSet& tileSet, const NavMeshInfoPath& request)
{
    Json path = Json::object();
    NavMeshPathQuery* query = CreateNavMeshPathQuery();
    NavMeshStatus status = query != nullptr ? query->Init(&tileSet, kQueryNodes) : kNavFailure | kNavOutOfMemory;
    // Search extents are the agent radius in x and z and the agent height in y, taken from the
    // tile in slot 0. The 1s stand when that slot holds no tile.
    float extents[3] = {1, 1, 1};
    const NavMeshTile* first = tileSet.TileInSlot(0);
    if (first != nullptr && first->header != nullptr)
    {
        extents[0] = extents[2] = first->header->agentRadius;
        extents[1] = first->header->agentHeight;
    }
    NavAreaFilter filter;
    NavPolygonRef startRef = 0, endRef = 0;
    float startPoint[3], endPoint[3];
    NavPolygonRef polygons[kMaxPathPolygons];
    int polygonCount = 0;
    // Room for two more corners than the polygon limit, three floats each. BuildStraightPath is
    // given the same kMaxPathPolygons + 2 as its limit, so the array sizes and that argument must
    // change together.
    float corners[(kMaxPathPolygons + 2) * 3];
    unsigned char flags[kMaxPathPolygons + 2];
    int cornerCount = 0;
    if (!NavStatusFailed(status))
    {
        query->FindNearestPolygon(request.end, extents, &filter, &endRef, endPoint);
        query->FindNearestPolygon(request.start, extents, &filter, &startRef, startPoint);
        // A reference still at zero means no polygon was found near that point. Turning this into
        // a failure status skips the search, and the JSON then shows zero polygons and empty
        // corner lists.
        if (startRef == 0 || endRef == 0)
            status = kNavFailure | kNavInvalidParam;
    }
    if (!NavStatusFailed(status))
    {
        query->BeginPathSearch(startRef, endRef, startPoint, endPoint, &filter);
        query->ContinuePathSearch(kPathIterations, nullptr);
        status = query->FinishPathSearch(polygons, &polygonCount, kMaxPathPolygons);
    }
    if (!NavStatusFailed(status) && polygonCount > 0)
        query->BuildStraightPath(startPoint, endPoint, polygons, polygonCount, 0, corners, flags, nullptr, &cornerCount,
                                 kMaxPathPolygons + 2);
    DestroyNavMeshPathQuery(query);

    path["status"] = StatusText(status);
    path["polygons"] = polygonCount;
    Json cornerList = Json::array();
    Json flagList = Json::array();
    for (int i = 0; i < cornerCount; ++i)
    {
        cornerList.push_back({corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]});
        flagList.push_back(flags[i]);
    }
    path["corners"] = cornerList;
    path["cornerFlags"] = flagList;
    return path;
}

// The final %c catches trailing text: "1,2,3" converts three fields and passes, "1,2,3x" converts
// four and fails, and "1,2" stops at two and fails.
bool ParsePoint(const char* text, float* point)
{
    char tail;
    return std::sscanf(text, "%f,%f,%f%c", &point[0], &point[1], &point[2], &tail) == 3;
}

bool PrintJSON(const Json& json, FILE* out)
{
    const std::string text = json.dump(2, ' ', false, Json::error_handler_t::replace);
    std::fprintf(out, "%s\n", text.c_str());
    // Output is buffered, so a failed write may not show before the flush; its result decides the
    // return value.
    return std::fflush(out) == 0;
}
} // namespace

bool DescribeNavMeshBlob(const std::vector<uint8_t>& blob, const NavMeshInfoPath* path, nlohmann::ordered_json* info)
{
    *info = Json::object();
    NavMeshTileSet* tileSet = CreateNavMeshTileSet();
    if (tileSet == nullptr)
    {
        (*info)["status"] = StatusText(kNavFailure | kNavOutOfMemory);
        return false;
    }
    const NavMeshStatus status = tileSet->LoadFromBlob(blob.data(), int(blob.size()), 0);
    (*info)["status"] = StatusText(status);
    if (NavStatusFailed(status))
    {
        DestroyNavMeshTileSet(tileSet);
        return false;
    }
    (*info)["tileCount"] = tileSet->GetTileCount();
    Json tiles = Json::array();
    for (int i = 0; i < tileSet->GetTileCapacity(); ++i)
    {
        const NavMeshTile& tile = *tileSet->TileInSlot(i);
        // The loop runs over the slot capacity, not the tile count, so slots without a tile come
        // up and are skipped.
        if (tile.header == nullptr)
            continue;
        Json entry = Json::object();
        entry["x"] = tile.header->x;
        entry["y"] = tile.header->y;
        entry["layer"] = tile.header->layer;
        entry["polygons"] = tile.header->polygonCount;
        entry["vertices"] = tile.header->vertexCount;
        entry["linkSlots"] = tile.header->linkSlotCount;
        entry["links"] = LinksMade(tile);
        entry["offMeshConnections"] = tile.header->offMeshConnectionCount;
        entry["boundsNodes"] = tile.header->boundsNodeCount;
        tiles.push_back(entry);
    }
    (*info)["tiles"] = tiles;
    if (path != nullptr)
        (*info)["path"] = PlanPath(*tileSet, *path);
    DestroyNavMeshTileSet(tileSet);
    return true;
}

int RunNavMeshCommand(int argc, const char* const* argv, FILE* out)
{
    const std::string command = argc >= 2 ? argv[1] : "";
    if (command == "navmesh" && argc == 4)
    {
        std::string error;
        if (BuildNavMeshFile(argv[2], argv[3], &error))
            return 0;
        std::fprintf(stderr, "orrex-data: %s\n", error.c_str());
        return 1;
    }
    NavMeshInfoPath path;
    // The argument count is tested first, so argv[3] is compared only when it exists.
    const bool withPath = argc == 6 && std::strcmp(argv[3], "--path") == 0;
    if (command != "navmesh-info" || !(argc == 3 || withPath) ||
        (withPath && (!ParsePoint(argv[4], path.start) || !ParsePoint(argv[5], path.end))))
    {
        std::fputs("usage: orrex-data navmesh SOUP.json OUT.bin\n"
                   "       orrex-data navmesh-info BLOB [--path SX,SY,SZ EX,EY,EZ]\n",
                   stderr);
        return 2;
    }
    std::string bytes;
    if (!ReadStringFromFile(&bytes, argv[2]))
    {
        std::fprintf(stderr, "orrex-data: cannot read '%s'\n", argv[2]);
        return 1;
    }
    const std::vector<uint8_t> blob(bytes.begin(), bytes.end());
    Json info;
    const bool loaded = DescribeNavMeshBlob(blob, withPath ? &path : nullptr, &info);
    if (!PrintJSON(info, out))
        return 1;
    if (!loaded)
        std::fprintf(stderr, "orrex-data: '%s' is not a navigation mesh this engine loads\n", argv[2]);
    return loaded ? 0 : 1;
}
