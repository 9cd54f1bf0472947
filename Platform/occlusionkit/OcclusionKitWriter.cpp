/*
 * Turns an occlusion description into one flat byte image: a header, the object user indices, the
 * portal records, then one row of bits for each cell. OcclusionWriteData first has FitsTheFormat
 * check counts, bounds and index ranges, because the bit rows are later filled by index with no
 * further check. It then works out the section offsets, fills the rows and appends the sections in
 * the order of those offsets.
 */
#include "OcclusionKitWriter.h"

#include "OcclusionKitFormat.h"

#include <cstring>

namespace
{
void Append(std::vector<uint8_t>& bytes, const void* data, size_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + size);
}

void SetBit(std::vector<uint32_t>& words, size_t base, uint32_t bit)
{
    // With base 4, bit 37 lands in word 5 as bit 5. A number listed twice sets the same bit again
    // and changes nothing.
    words[base + bit / 32] |= 1u << (bit % 32);
}

bool FitsTheFormat(const OcclusionDataDescription& d)
{
    uint64_t cells = 1;
    for (uint32_t n : d.grid)
        cells *= n;
    // A grid side of 0 makes the product 0, so an empty grid is refused here.
    if (cells == 0 || cells > kOcclusionMaxCells || cells != d.cells.size())
        return false;
    if (d.objectUserIndices.size() > kOcclusionMaxObjects || d.portals.size() > kOcclusionMaxPortals)
        return false;
    // The negated comparison also refuses a NaN bound. Equal bounds, a flat box, pass.
    for (int axis = 0; axis < 3; ++axis)
        if (!(d.boundsMin[axis] <= d.boundsMax[axis]))
            return false;
    for (const OcclusionPortalDescription& portal : d.portals)
        if (portal.cells[0] >= cells || portal.cells[1] >= cells)
            return false;
    for (const OcclusionCellDescription& cell : d.cells)
    {
        for (uint32_t object : cell.objects)
            if (object >= d.objectUserIndices.size())
                return false;
        for (uint32_t portal : cell.portals)
            if (portal >= d.portals.size())
                return false;
    }
    return true;
}
} // namespace

bool OcclusionWriteData(const OcclusionDataDescription& d, std::vector<uint8_t>& bytes)
{
    if (!FitsTheFormat(d))
        return false;
    const uint32_t objectCount = static_cast<uint32_t>(d.objectUserIndices.size());
    const uint32_t portalCount = static_cast<uint32_t>(d.portals.size());
    const uint32_t objectWords = OcclusionBitWords(objectCount);
    // A row is counted in 32-bit words, object bits first; the portal bits start on a word of
    // their own.
    const uint32_t stride = objectWords + OcclusionBitWords(portalCount);

    OcclusionFileHeader header;
    header.magic = kOcclusionFileMagic;
    header.version = kOcclusionFileVersion;
    header.objectCount = objectCount;
    header.portalCount = portalCount;
    std::memcpy(header.grid, d.grid, sizeof(header.grid));
    std::memcpy(header.boundsMin, d.boundsMin, sizeof(header.boundsMin));
    std::memcpy(header.boundsMax, d.boundsMax, sizeof(header.boundsMax));
    header.objectsOffset = sizeof(OcclusionFileHeader);
    // Offsets are in bytes from the start of the image: 3 objects put the portals 12 bytes after
    // the objects.
    header.portalsOffset = header.objectsOffset + objectCount * 4;
    header.cellsOffset = header.portalsOffset + portalCount * static_cast<uint32_t>(sizeof(OcclusionFilePortal));
    header.totalSize = header.cellsOffset + static_cast<uint32_t>(d.cells.size()) * stride * 4;

    std::vector<uint32_t> cellWords(d.cells.size() * stride, 0);
    for (size_t c = 0; c < d.cells.size(); ++c)
    {
        for (uint32_t object : d.cells[c].objects)
            SetBit(cellWords, c * stride, object);
        for (uint32_t portal : d.cells[c].portals)
            SetBit(cellWords, c * stride + objectWords, portal);
    }

    std::vector<uint8_t> out;
    out.reserve(header.totalSize);
    Append(out, &header, sizeof(header));
    Append(out, d.objectUserIndices.data(), objectCount * 4);
    for (const OcclusionPortalDescription& portal : d.portals)
    {
        OcclusionFilePortal stored;
        stored.userIndex = portal.userIndex;
        std::memcpy(stored.cells, portal.cells, sizeof(stored.cells));
        std::memcpy(stored.boxMin, portal.boxMin, sizeof(stored.boxMin));
        std::memcpy(stored.boxMax, portal.boxMax, sizeof(stored.boxMax));
        Append(out, &stored, sizeof(stored));
    }
    Append(out, cellWords.data(), cellWords.size() * 4);
    // Swapped in only when complete, so the former contents of bytes are replaced, not added to.
    bytes.swap(out);
    return true;
}
