/*
 * Runs the navmesh commands in process and checks what they return and print. A JSON polygon soup
 * is built into a binary blob, and the blob is then described as JSON, with a path query if one is
 * asked for. Some tests go through the command line and temporary files, while others call the
 * builder and the describer directly to check exact error texts and the empty case. Statuses are
 * compared as hex strings in Detour's style: 0x40000000 is success, and the top bit marks failure
 * with the reason in the low bits.
 */
#include "tools/navmesh-soup-builder/NavMeshInfo.h"
#include "tools/navmesh-soup-builder/NavMeshSoupBuilder.h"
#include "NavMeshTestContext.h"
#include "Runtime/Core/Utilities/TemporaryFolder.h"
#include "Support/TestPaths.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace
{
// The tests expect status 0 for success, 1 for input that is missing or rejected, and 2 for wrong
// usage.
struct CommandResult
{
    int status;
    std::string out;
};

// Takes the arguments by value because it puts the program name in front of them. That has to
// happen before argv is filled: argv points into these strings, and a later insert could move
// them.
CommandResult RunTool(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "orrex-data");
    std::vector<const char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(a.c_str());
    FILE* out = std::tmpfile();
    CommandResult result;
    result.status = RunNavMeshCommand(int(argv.size()), argv.data(), out);
    // The same stream was just written, so it must be repositioned before it can be read.
    std::rewind(out);
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), out)) > 0)
        result.out.append(buffer, n);
    std::fclose(out);
    return result;
}
} // namespace

// The straight line at z = 3.5 is blocked by the hole, so the path bends at (2, 4) and (4, 4),
// about 1.12 + 2 + 1.12 = 4.24 long.
TEST(NavMeshDataTool, EightSquaresAroundAHoleGiveFiveTilesOfPathAndFourCorners)
{
    TemporaryFolder folder;
    const std::string blob = folder / "ring.bin";
    ASSERT_EQ(0, RunTool({"navmesh", std::string(TestPath(ORREX_NAVMESH_SOUPS_DIR)) + "/ring.json", blob}).status);
    const CommandResult info = RunTool({"navmesh-info", blob, "--path", "1,0,3.5", "5,0,3.5"});
    ASSERT_EQ(0, info.status);
    const Json json = Json::parse(info.out);
    EXPECT_EQ("0x40000000", json["status"]);
    EXPECT_EQ(8, json["tileCount"]);
    ASSERT_EQ(8u, json["tiles"].size());
    const Json& first = json["tiles"][0];
    EXPECT_EQ(0, first["x"]);
    EXPECT_EQ(0, first["layer"]);
    EXPECT_EQ(1, first["polygons"]);
    EXPECT_EQ(4, first["vertices"]);
    // Slots are the room the tile has for links; only two of them are in use.
    EXPECT_EQ(16, first["linkSlots"]);
    EXPECT_EQ(2, first["links"]); // to (1, 0) and (0, 1)
    EXPECT_EQ(0, first["offMeshConnections"]);
    EXPECT_EQ(1, first["boundsNodes"]);
    const Json& path = json["path"];
    EXPECT_EQ("0x40000000", path["status"]);
    EXPECT_EQ(5, path["polygons"]);
    EXPECT_EQ(Json::parse("[[1,0,3.5],[2,0,4],[4,0,4],[5,0,3.5]]"), path["corners"]);
    // One flag for each corner: 1 marks the start, 2 the end, and the bends between have none.
    EXPECT_EQ(Json::parse("[1,0,0,2]"), path["cornerFlags"]);
}

TEST(NavMeshDataTool, RejectedInputsAndUsage)
{
    TemporaryFolder folder;
    // Five bytes, too short for a header, give invalid parameter (8). The 40-byte file below
    // starts with the same five bytes, so it gets past the length and fails on its version (2).
    const std::string broken = folder.Write("broken.bin", "TESM\x02");
    CommandResult info = RunTool({"navmesh-info", broken});
    EXPECT_EQ(1, info.status);
    EXPECT_EQ("0x80000008", Json::parse(info.out)["status"]);
    std::string wrongVersion(40, '\0');
    wrongVersion[0] = 'T', wrongVersion[1] = 'E', wrongVersion[2] = 'S', wrongVersion[3] = 'M', wrongVersion[4] = 2;
    info = RunTool({"navmesh-info", folder.Write("version.bin", wrongVersion)});
    EXPECT_EQ(1, info.status);
    EXPECT_EQ("0x80000002", Json::parse(info.out)["status"]);
    EXPECT_EQ(1, RunTool({"navmesh-info", folder / "missing.bin"}).status);

    // The second polygon runs from x = 0.5 to 1.6 and so crosses the cell border at x = 1.
    const std::string crossing = folder.Write("crossing.json", R"({"tileSize": [1, 1], "polygons": [
        {"vertices": [[0, 0, 0], [1, 0, 0], [1, 0, 1], [0, 0, 1]]},
        {"vertices": [[0.5, 0, 1], [1.6, 0, 1], [1.6, 0, 2], [0.5, 0, 2]]}]})");
    const std::string out = folder / "out.bin";
    EXPECT_EQ(1, RunTool({"navmesh", crossing, out}).status);
    // A rejected soup must not leave an output file behind.
    std::ifstream written(out);
    EXPECT_FALSE(written.good());

    EXPECT_EQ(2, RunTool({"navmesh"}).status);
    // The file doesn't exist, which alone would give 1 as above; the 2 shows that the two-number
    // point is refused as usage first.
    EXPECT_EQ(2, RunTool({"navmesh-info", out, "--path", "1,2", "3,4,5"}).status);
    EXPECT_EQ(2, RunTool({"navmesh-info"}).status);
}

// The leading "soup" in each message is the source name passed to the builder; what follows names
// the item at fault, which at the top level is called "soup" again.
TEST(NavMeshDataTool, SoupErrorsNameWhatIsWrong)
{
    struct Case
    {
        const char* name;
        const char* soup;
        const char* error;
    };
    // The first triangle is reported in cell (1, 0) though it starts at x = 0.5: its middle lies
    // beyond x = 1. The detail index 3 is one past the three vertices, and the link ends in column
    // 2, two cells from its start in column 0.
    const Case cases[] = {
        {"crossing its cell", R"({"tileSize": [1, 1], "polygons": [{"vertices": [[0.5, 0, 0], [1.6, 0, 0], [1.6, 0, 0.9]]}]})",
         "soup: polygon 0: crosses the border of its cell (1, 0)"},
        {"too few vertices", R"({"tileSize": [1, 1], "polygons": [{"vertices": [[0, 0, 0], [1, 0, 0]]}]})",
         "soup: polygon 0: has 2 vertices, not 3 to 6"},
        {"not convex", R"({"tileSize": [4, 4], "polygons": [{"vertices": [[0, 0, 0], [2, 0, 0], [1, 0, 0.5], [2, 0, 2], [0, 0, 2]]}]})",
         "soup: polygon 0: is not convex"},
        {"unknown key", R"({"tileSize": [1, 1], "polgons": []})", "soup: soup: unknown key \"polgons\""},
        {"no tile size", R"({"polygons": []})", "soup: soup: \"tileSize\" is missing"},
        {"area out of range", R"({"tileSize": [1, 1], "polygons": [{"vertices": [[0, 0, 0], [1, 0, 0], [1, 0, 1]], "area": 32}]})",
         "soup: polygon 0 area: out of range"},
        {"detail index", R"({"tileSize": [1, 1], "polygons": [{"vertices": [[0, 0, 0], [1, 0, 0], [1, 0, 1]], "detail": {"triangles": [[0, 1, 3]]}}]})",
         "soup: polygon 0 detail triangle 0: out of range"},
        {"link too far", R"({"tileSize": [1, 1], "offMeshLinks": [{"start": [0.5, 0, 0.5], "end": [2.5, 0, 0.5]}]})",
         "soup: off-mesh link 0: ends beyond the cells next to its start"},
        {"not JSON", "{", "soup: not JSON"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> blob;
        std::string error;
        EXPECT_FALSE(BuildNavMeshBlobFromText(c.soup, "soup", &blob, &error));
        EXPECT_EQ(c.error, error);
    }
}

// With no tiles the blob is the header alone. A path query on it still returns true, and the
// failure shows only in the path's own status.
TEST(NavMeshDataTool, AnEmptySoupGivesAnEmptyBlob)
{
    std::vector<uint8_t> blob;
    std::string error;
    ASSERT_TRUE(BuildNavMeshBlobFromText(R"({"tileSize": [1, 1]})", "soup", &blob, &error)) << error;
    EXPECT_EQ(sizeof(NavMeshTileSetBlobHeader), blob.size());
    Json info;
    ASSERT_TRUE(DescribeNavMeshBlob(blob, nullptr, &info));
    EXPECT_EQ(0, info["tileCount"]);
    NavMeshInfoPath path = {{0, 0, 0}, {1, 0, 1}};
    ASSERT_TRUE(DescribeNavMeshBlob(blob, &path, &info));
    EXPECT_EQ("0x80000008", info["path"]["status"]);
}
