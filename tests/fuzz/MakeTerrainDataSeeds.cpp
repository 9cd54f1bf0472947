// Writes the terrain data fuzzer's seeds with the engine's own writer: a
// script's new terrain data, a 65 x 65 one with bumps and a tree, a
// 129 x 129 one written with delayed level of detail, and one with splats
// and painted details.
//   MakeTerrainDataSeeds SEED_DIR WORK_DIR
// Both folders are emptied first; WORK_DIR is where the fuzzer keeps the
// inputs it finds.

#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Serialize/SerializationCopy.h"
#include "Runtime/Terrain/TerrainData.h"
#include "tests/Support/EngineStartup.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// Builds four terrain data objects that differ in which parts are filled, then stores each one
// whole in a file of its own. Bumps fills a complete heightmap through SetHeights, either at once
// or with the delay flag set. In each object the resolutions are set before the data that depends
// on them, because heights, trees and detail layers are placed on a terrain that is already sized.
// Writing starts once all four are ready and stops at the first failure.
bool WriteSeed(TerrainData& terrain, const std::string& path)
{
    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteObjectToVector(terrain, &bytes, 0);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (out)
        return true;
    std::fprintf(stderr, "MakeTerrainDataSeeds: cannot write %s\n", path.c_str());
    return false;
}

void Bumps(Heightmap& heightmap, bool delay)
{
    const int side = heightmap.GetWidth();
    // The cast comes first so that the product is computed in size_t and not in int.
    std::vector<float> values((size_t)side * side);
    // Values are stored row by row, with i running fastest. They stay between 0.5 - 0.4 = 0.1 and
    // 0.5 + 0.4 = 0.9.
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i)
            values[(size_t)j * side + i] = 0.5f + 0.4f * std::sin(i * 0.3f) * std::cos(j * 0.2f);
    heightmap.SetHeights(0, 0, side, side, values.data(), delay);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: MakeTerrainDataSeeds SEED_DIR WORK_DIR\n");
        return 2;
    }
    for (const char* folder : {argv[1], argv[2]})
    {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
        if (!std::filesystem::create_directories(folder, error))
        {
            std::fprintf(stderr, "MakeTerrainDataSeeds: cannot make %s\n", folder);
            return 1;
        }
    }
    StartEngineForTests();
    // The recording device is installed before the first terrain data is created.
    SetGfxDevice(new RecordingGfxDevice());
    const std::string seeds = argv[1];
    TerrainData& plain = *TerrainData::CreateForScript();
    TerrainData& bumps = *TerrainData::CreateForScript();
    // The resolution goes first because Bumps takes the side of its array from the heightmap's
    // width.
    bumps.GetHeightmap().SetResolution(65);
    bumps.GetHeightmap().SetSize(Vector3f(100.0f, 20.0f, 100.0f));
    Bumps(bumps.GetHeightmap(), false);
    TreeInstance tree;
    tree.position = Vector3f(0.5f, 0.2f, 0.5f);
    bumps.GetTreeDatabase().GetInstances().push_back(tree);
    // One prototype is added too, so the tree does not stand beside an empty prototype list.
    bumps.GetTreeDatabase().GetTreePrototypes().resize(1);
    TerrainData& delayed = *TerrainData::CreateForScript();
    delayed.GetHeightmap().SetResolution(129);
    Bumps(delayed.GetHeightmap(), true);
    TerrainData& painted = *TerrainData::CreateForScript();
    painted.GetSplatDatabase().SetAlphamapResolution(16);
    painted.GetSplatDatabase().SetBaseMapResolution(16);
    painted.GetSplatDatabase().SetSplatPrototypes(std::vector<SplatPrototype>(5));
    DetailDatabase& details = painted.GetDetailDatabase();
    details.SetDetailResolution(32, 8);
    std::vector<DetailPrototype> prototypes(3);
    // Each prototype gets another render mode, 0, 1 and 2, so one seed holds all three values.
    for (int i = 0; i < 3; ++i)
        prototypes[i].renderMode = i;
    // The three prototypes are set before the layers, which are addressed by the same indices 0 to
    // 2.
    details.SetDetailPrototypes(prototypes);
    // The block has 10 * 12 = 120 cells, and its counts run through 0 to 6 again and again, so
    // empty cells are mixed with filled ones.
    std::vector<int> counts(10 * 12);
    for (size_t i = 0; i < counts.size(); ++i)
        counts[i] = int(i % 7);
    // The blocks start at 3, 8 and 13, so neighbouring layers overlap. The last one ends at 13 +
    // 10 = 23, and 6 + 12 = 18 the other way, both inside the resolution of 32.
    for (int layer = 0; layer < 3; ++layer)
        details.SetDetailLayer(3 + layer * 5, 6, 10, 12, layer, counts.data(), counts.size());
    const bool written = WriteSeed(plain, seeds + "/plain") && WriteSeed(bumps, seeds + "/bumps") &&
                         WriteSeed(delayed, seeds + "/delayed") && WriteSeed(painted, seeds + "/painted");
    return written ? 0 : 1;
}
