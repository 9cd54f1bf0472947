/*
 * Turns a block of bytes into read-only occlusion data, or refuses it. Loading checks the header
 * and the exact size first, then copies the bytes, points the section pointers into that copy, and
 * checks every portal and cell bit set. The queries index by the stored numbers without range
 * checks of their own, so they depend on what is refused here.
 */
#include "OcclusionKitInternal.h"

#include <cmath>
#include <cstring>
#include <new>

namespace
{
// A flat box, with minimum equal to maximum, passes; NaN and infinity do not.
bool IsFiniteBox(const float boxMin[3], const float boxMax[3])
{
    for (int axis = 0; axis < 3; ++axis)
        if (!std::isfinite(boxMin[axis]) || !std::isfinite(boxMax[axis]) || boxMin[axis] > boxMax[axis])
            return false;
    return true;
}

// No bits beyond count in the last word of a bit set.
bool HasNoBitsBeyond(const uint32_t* words, uint32_t wordCount, uint32_t count)
{
    // A count of 40 uses two words, and the second shifted right by 8 must be zero. A multiple of
    // 32 fills its last word, leaving no spare bits to test.
    if (wordCount == 0 || count % 32 == 0)
        return true;
    return (words[wordCount - 1] >> (count % 32)) == 0;
}

bool IsValidHeader(const OcclusionFileHeader& h, size_t size)
{
    if (h.magic != kOcclusionFileMagic || h.version != kOcclusionFileVersion)
        return false;
    if (h.objectCount > kOcclusionMaxObjects || h.portalCount > kOcclusionMaxPortals)
        return false;
    // Each factor and the running product are capped at 2^20, so the 64-bit product cannot
    // overflow and the cell count later fits 32 bits.
    uint64_t cells = 1;
    for (uint32_t n : h.grid)
    {
        if (n == 0 || n > kOcclusionMaxCells)
            return false;
        cells *= n;
        if (cells > kOcclusionMaxCells)
            return false;
    }
    if (!IsFiniteBox(h.boundsMin, h.boundsMax))
        return false;
    // With 40 objects, 2 portals and 8 cells: objects at 68, portals at 68 + 160 = 228, cells at
    // 228 + 72 = 300, and 3 words per cell end the data at 300 + 96 = 396.
    const uint64_t objects = sizeof(OcclusionFileHeader);
    const uint64_t portals = objects + uint64_t(h.objectCount) * 4;
    const uint64_t cellsAt = portals + uint64_t(h.portalCount) * sizeof(OcclusionFilePortal);
    const uint64_t words = OcclusionBitWords(h.objectCount) + OcclusionBitWords(h.portalCount);
    const uint64_t total = cellsAt + cells * words * 4;
    return h.objectsOffset == objects && h.portalsOffset == portals && h.cellsOffset == cellsAt &&
           h.totalSize == total && total == size;
}
} // namespace

OcclusionData* OcclusionLoadData(const void* bytes, size_t size)
{
    if (bytes == nullptr || size < sizeof(OcclusionFileHeader))
        return nullptr;
    // Copied out because the caller's bytes may not be aligned for the struct.
    OcclusionFileHeader header;
    std::memcpy(&header, bytes, sizeof(header));
    if (!IsValidHeader(header, size))
        return nullptr;

    OcclusionData* data = new (std::nothrow) OcclusionData;
    if (data == nullptr)
        return nullptr;
    data->bytes.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
    data->header = header;
    const uint8_t* base = data->bytes.data();
    // The sections are 4-byte multiples from the start of a vector's block.
    data->objectUserIndices = reinterpret_cast<const uint32_t*>(base + header.objectsOffset);
    // These pointers lead into the vector's own block, so bytes must not be resized or reassigned
    // while the data lives.
    data->portals = reinterpret_cast<const OcclusionFilePortal*>(base + header.portalsOffset);
    data->cells = reinterpret_cast<const uint32_t*>(base + header.cellsOffset);
    data->cellCount = header.grid[0] * header.grid[1] * header.grid[2];
    data->objectWords = OcclusionBitWords(header.objectCount);
    data->portalWords = OcclusionBitWords(header.portalCount);

    // A stray bit would name an object or portal past the end of its array, and a portal's cell
    // number is used as an index, so one bad entry refuses the whole load.
    bool valid = true;
    for (uint32_t k = 0; k < header.portalCount && valid; ++k)
    {
        const OcclusionFilePortal& portal = data->portals[k];
        valid = portal.cells[0] < data->cellCount && portal.cells[1] < data->cellCount &&
                IsFiniteBox(portal.boxMin, portal.boxMax);
    }
    const uint32_t stride = data->objectWords + data->portalWords;
    for (uint32_t c = 0; c < data->cellCount && valid; ++c)
    {
        const uint32_t* cell = data->cells + size_t(c) * stride;
        valid = HasNoBitsBeyond(cell, data->objectWords, header.objectCount) &&
                HasNoBitsBeyond(cell + data->objectWords, data->portalWords, header.portalCount);
    }
    if (!valid)
    {
        delete data;
        return nullptr;
    }
    return data;
}

void OcclusionFreeData(OcclusionData* data)
{
    delete data;
}

uint32_t OcclusionGetObjectCount(const OcclusionData& data)
{
    return data.header.objectCount;
}

uint32_t OcclusionGetPortalCount(const OcclusionData& data)
{
    return data.header.portalCount;
}

uint32_t OcclusionGetObjectUserIndex(const OcclusionData& data, uint32_t object)
{
    return data.objectUserIndices[object];
}

uint32_t OcclusionGetPortalUserIndex(const OcclusionData& data, uint32_t portal)
{
    return data.portals[portal].userIndex;
}

size_t OcclusionGetDataSize(const OcclusionData& data)
{
    return data.bytes.size();
}

const uint8_t* OcclusionGetDataBytes(const OcclusionData& data)
{
    return data.bytes.data();
}

// 40 portals need two words, so 8 bytes.
size_t OcclusionGetPortalTableSize(const OcclusionData& data)
{
    return size_t(data.portalWords) * 4;
}
