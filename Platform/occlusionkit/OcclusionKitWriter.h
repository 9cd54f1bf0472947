#pragma once
// Occlusion data from a description of the grid, its cells, portals and
// objects, in the layout the loader reads; for tests, fixtures and tools.

#include <cstdint>
#include <vector>

struct OcclusionPortalDescription
{
    uint32_t userIndex;
    uint32_t cells[2];
    float boxMin[3];
    float boxMax[3];
};

struct OcclusionCellDescription
{
    std::vector<uint32_t> objects; // seen directly from the cell
    std::vector<uint32_t> portals; // leading out of it
};

struct OcclusionDataDescription
{
    uint32_t grid[3] = {1, 1, 1};
    float boundsMin[3] = {0, 0, 0};
    float boundsMax[3] = {1, 1, 1};
    std::vector<uint32_t> objectUserIndices;
    std::vector<OcclusionPortalDescription> portals;
    // grid[0] * grid[1] * grid[2] cells, numbered x + gridX * (y + gridY * z).
    std::vector<OcclusionCellDescription> cells;
};

// False, with bytes untouched, when the description does not fit the format:
// a wrong cell count, an object, portal or cell number out of range, or a
// count above the loader's limits.
bool OcclusionWriteData(const OcclusionDataDescription& description, std::vector<uint8_t>& bytes);
