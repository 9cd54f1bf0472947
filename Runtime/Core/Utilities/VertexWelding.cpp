/*
 * Merges equal positions in place and renumbers 16-bit indices to match. The indices are checked
 * first; then a chained hash table finds earlier equals while the survivors are packed to the
 * front of positions. The indices are rewritten last, through remap.
 */
#include "Runtime/Core/Utilities/VertexWelding.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <cstring>

namespace
{
uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// A power of two lets the caller pick a bucket with a mask: 5 gives 8, and 0 gives 1.
uint32_t TableSizeFor(size_t count)
{
    uint32_t size = 1;
    while (size < count)
        size <<= 1;
    return size;
}
} // namespace

uint32_t VertexHash(const Vector3f& position)
{
    // 0 and -0 differ only in the top bit. 11 and 17 are odd, so the difference stays in bit 31,
    // which the mask below clears. Otherwise equal positions could land in different buckets and
    // stay unmerged.
    uint32_t a = FloatBits(position.x) + 11u * FloatBits(position.y) - 17u * FloatBits(position.z);
    a &= 0x7FFFFFFFu;
    return a ^ (a >> 12) ^ (a >> 22);
}

bool WeldVertices(dynamic_array<Vector3f>& positions, dynamic_array<uint16_t>& indices,
                  dynamic_array<uint16_t>& remap)
{
    const size_t n = positions.size();
    // Indices come from mesh data: check them before any is used to look up remap.
    bool indicesValid = n <= 0x10000;
    for (size_t k = 0; indicesValid && k < indices.size(); ++k)
        indicesValid = indices[k] < n;
    if (!indicesValid)
    {
        ErrorString("WeldVertices: triangle indices refer past the vertices");
        return false;
    }

    const uint32_t tableSize = TableSizeFor(n);
    int32_t* block = static_cast<int32_t*>(
        ORREX_MALLOC(kMemGeometryTemp, (size_t(tableSize) + n) * sizeof(int32_t)));
    // buckets holds the newest output index per hash, chain the next older one; -1 ends a list.
    int32_t* buckets = block;
    int32_t* chain = block + tableSize;
    for (uint32_t b = 0; b < tableSize; ++b)
        buckets[b] = -1;
    remap.resize_uninitialized(n);

    size_t outputCount = 0;
    for (size_t j = 0; j < n; ++j)
    {
        const Vector3f position = positions[j];
        const uint32_t h = VertexHash(position) & (tableSize - 1);
        int32_t match = -1;
        for (int32_t c = buckets[h]; c != -1; c = chain[c])
        {
            if (positions[c] == position)
            {
                match = c;
                break;
            }
        }
        if (match != -1)
        {
            remap[j] = uint16_t(match);
            continue;
        }
        // outputCount never exceeds j, so packing overwrites no unread position. A, B, A, C
        // becomes A, B, C with remap 0, 1, 0, 2.
        positions[outputCount] = position;
        remap[j] = uint16_t(outputCount);
        chain[outputCount] = buckets[h];
        buckets[h] = int32_t(outputCount);
        ++outputCount;
    }
    FreeLabeled(block, kMemGeometryTemp);

    // With no merge, each position was written back to its own place, so the indices still hold.
    if (outputCount == n)
        return false;
    positions.resize_uninitialized(outputCount);
    for (uint16_t& index : indices)
        index = remap[index];
    return true;
}
