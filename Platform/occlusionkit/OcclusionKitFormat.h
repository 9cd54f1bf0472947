#pragma once
// The stored layout of occlusion data, shared by the loader and the writer.
// Little-endian 32-bit words and floats, in this order:
//
//   header        OcclusionFileHeader (68 bytes)
//   objects       object count x user index (u32)
//   portals       portal count x OcclusionFilePortal (36 bytes)
//   cells         cell count x (object words + portal words) x u32: per cell
//                 the bit set of the objects it sees directly, then the bit
//                 set of the portals leading out of it; bit i of word i / 32
//
// Cell (x, y, z) is number x + gridX * (y + gridY * z); the grid divides the
// level's bounds evenly. Each section starts where the last one ends and the
// data ends with the cells; anything else is refused.

#include <cstdint>

const uint32_t kOcclusionFileMagic = 0x434F584Fu; // "OXOC"
const uint32_t kOcclusionFileVersion = 1;

// [Limit] the loader refuses data above these.
const uint32_t kOcclusionMaxCells = 1u << 20;
const uint32_t kOcclusionMaxObjects = 1u << 22;
const uint32_t kOcclusionMaxPortals = 1u << 16;

struct OcclusionFileHeader
{
    uint32_t magic;
    uint32_t version;
    uint32_t objectCount;
    uint32_t portalCount;
    uint32_t grid[3]; // cells along x, y, z; each at least 1
    float boundsMin[3];
    float boundsMax[3];
    uint32_t objectsOffset;
    uint32_t portalsOffset;
    uint32_t cellsOffset;
    uint32_t totalSize;
};
static_assert(sizeof(OcclusionFileHeader) == 68, "stored header size");

struct OcclusionFilePortal
{
    uint32_t userIndex;
    uint32_t cells[2]; // the two cells it joins
    float boxMin[3];
    float boxMax[3];
};
static_assert(sizeof(OcclusionFilePortal) == 36, "stored portal size");

inline uint32_t OcclusionBitWords(uint32_t bits)
{
    return (bits + 31) / 32;
}
