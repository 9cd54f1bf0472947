// Writes the seed corpus of the occlusion-data fuzz target:
//   MakeOcclusionDataFuzzSeeds SEEDS WORK_DIR
// data made by the kit's writer. Both folders are emptied first; the work
// folder is where the fuzzer keeps what it finds.

#include "tests/Platform/occlusionkit/OcclusionKitFixtures.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace
{
bool WriteSeed(const std::string& folder, const std::string& name, const OcclusionDataDescription& description)
{
    std::vector<uint8_t> bytes;
    if (!OcclusionWriteData(description, bytes))
        return false;
    std::ofstream(folder + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return true;
}

// A 3 x 1 x 3 grid of rooms, each seeing its own object, with a door
// between neighbours along x and z.
OcclusionDataDescription GridOfRooms()
{
    OcclusionDataDescription d;
    d.grid[0] = 3;
    d.grid[2] = 3;
    d.boundsMin[0] = d.boundsMin[2] = -15;
    d.boundsMax[0] = d.boundsMax[2] = 15;
    d.cells.resize(9);
    for (uint32_t c = 0; c < 9; ++c)
    {
        d.objectUserIndices.push_back(c);
        d.cells[c].objects.push_back(c);
    }
    for (uint32_t c = 0; c < 9; ++c)
        for (uint32_t next : {c + 1, c + 3})
        {
            if (next >= 9 || (next == c + 1 && c % 3 == 2))
                continue;
            const uint32_t k = static_cast<uint32_t>(d.portals.size());
            d.portals.push_back({9 + k, {c, next}, {-1, -1, -1}, {1, 1, 1}});
            d.cells[c].portals.push_back(k);
            d.cells[next].portals.push_back(k);
        }
    return d;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    for (int i = 1; i < argc; ++i)
    {
        std::filesystem::remove_all(argv[i]);
        std::filesystem::create_directories(argv[i]);
    }
    OcclusionDataDescription empty;
    empty.cells.resize(1);
    const bool written = WriteSeed(argv[1], "two-rooms", TwoRoomDescription()) &&
                         WriteSeed(argv[1], "grid-of-rooms", GridOfRooms()) && WriteSeed(argv[1], "empty", empty);
    return written ? 0 : 1;
}
