/*
 * Finds the objects near a point by hashing square cells into buckets. Init allocates both arrays,
 * Insert writes one item for every cell an object's box covers and links it into that cell's
 * bucket, and QueryNear gathers indices from the point's cell plus the neighbours its reach
 * touches. Items come from one pool filled from the front, so Clear empties the grid without
 * freeing memory. Results are chosen by cell with no distance test, so a caller that needs exact
 * distances must measure them.
 */
#include "External/DetourCrowd/Include/NavProximityGrid.h"

#include "External/Detour/Include/DetourAlloc.h"
#include "Runtime/Core/Allocator/MemoryManager.h"

#include <algorithm>
#include <cmath>

namespace
{
// Items are linked by uint16_t slot numbers, so this value ends a chain and must not be the slot
// of a real item.
const uint16_t kEnd = 0xFFFF;
// Queries up to this scratch size keep their list on the stack.
const int kStackScratchBytes = 2000;

// Rounds up to a power of two and gives 1 for anything below 2: for 5 the result goes 1, 2, 4, 8.
// Init clamps the value first, which bounds the shifting.
int NextPowerOfTwo(int value)
{
    int result = 1;
    while (result < value)
        result <<= 1;
    return result;
}

bool Contains(const uint16_t* indices, int count, uint16_t index)
{
    return std::find(indices, indices + count, index) != indices + count;
}
} // namespace

NavProximityGrid::NavProximityGrid()
    : m_CellSize(0), m_InverseCellSize(0), m_Items(nullptr), m_ItemCount(0), m_ItemCapacity(0), m_Buckets(nullptr),
      m_BucketCount(0), m_Bounds{0, 0, 0, 0}
{
}

NavProximityGrid::~NavProximityGrid()
{
    Release();
}

void NavProximityGrid::Release()
{
    NavFree(m_Items);
    NavFree(m_Buckets);
    m_Items = nullptr;
    m_Buckets = nullptr;
    m_ItemCapacity = 0;
    m_BucketCount = 0;
    m_ItemCount = 0;
}

bool NavProximityGrid::Init(int capacity, float cellSize)
{
    // Releasing first lets Init be called again, and leaves an empty grid when the checks below
    // fail.
    Release();
    // The negated comparison refuses NaN as well as zero and negative sizes.
    if (capacity <= 0 || !(cellSize > 0))
        return false;
    capacity = std::min(capacity, kNavProximityGridMaxItems);
    m_CellSize = cellSize;
    m_InverseCellSize = 1.0f / cellSize;
    // BucketOf masks the hash instead of dividing, which works only for a power of two.
    const int bucketCount = NextPowerOfTwo(capacity);
    m_Buckets = static_cast<uint16_t*>(NavAlloc(sizeof(uint16_t) * size_t(bucketCount)));
    m_Items = static_cast<Item*>(NavAlloc(sizeof(Item) * size_t(capacity)));
    if (m_Buckets == nullptr || m_Items == nullptr)
    {
        // One of the two allocations may have succeeded and has to be given back.
        Release();
        return false;
    }
    // Set only once both arrays exist, because QueryNear reads a zero bucket count as a grid
    // without storage.
    m_BucketCount = bucketCount;
    m_ItemCapacity = capacity;
    Clear();
    return true;
}

void NavProximityGrid::Clear()
{
    std::fill(m_Buckets, m_Buckets + m_BucketCount, kEnd);
    m_ItemCount = 0;
    // An inverted box, so that the min and max in the first Insert replace all four sides.
    m_Bounds[0] = 0xFFFF;
    m_Bounds[1] = 0xFFFF;
    m_Bounds[2] = -0xFFFF;
    m_Bounds[3] = -0xFFFF;
}

int NavProximityGrid::BucketOf(int x, int y) const
{
    // Unsigned arithmetic lets negative cells and large products wrap in a defined way. Different
    // cells can share a bucket.
    const uint32_t hash = (uint32_t(x) * 73856093u) ^ (uint32_t(y) * 19349663u);
    return int(hash & uint32_t(m_BucketCount - 1));
}

void NavProximityGrid::Insert(uint16_t index, float minX, float minZ, float maxX, float maxZ)
{
    // Floor is needed because a plain cast rounds toward zero and would merge cells -1 and 0. With
    // a cell size of 2, a box from -0.5 to 2.5 covers cells -1, 0 and 1 on that axis.
    const int x0 = int(std::floor(minX * m_InverseCellSize));
    const int y0 = int(std::floor(minZ * m_InverseCellSize));
    const int x1 = int(std::floor(maxX * m_InverseCellSize));
    const int y1 = int(std::floor(maxZ * m_InverseCellSize));
    m_Bounds[0] = std::min(m_Bounds[0], x0);
    m_Bounds[1] = std::min(m_Bounds[1], y0);
    m_Bounds[2] = std::max(m_Bounds[2], x1);
    m_Bounds[3] = std::max(m_Bounds[3], y1);
    for (int y = y0; y <= y1; ++y)
    {
        for (int x = x0; x <= x1; ++x)
        {
            // Capacity counts covered cells, not objects: a box over 2 by 2 cells takes four
            // items. Once full, the object's remaining cells are left out, though the bounds
            // already include them.
            if (m_ItemCount >= m_ItemCapacity)
                return;
            const int bucket = BucketOf(x, y);
            Item& item = m_Items[m_ItemCount];
            item.index = index;
            item.x = int16_t(x);
            item.y = int16_t(y);
            // Pushes onto the front of the chain, so a bucket lists its newest item first.
            item.next = m_Buckets[bucket];
            m_Buckets[bucket] = uint16_t(m_ItemCount);
            ++m_ItemCount;
        }
    }
}

int NavProximityGrid::CollectCell(int x, int y, uint16_t* indices, int max) const
{
    int count = 0;
    for (uint16_t i = m_Buckets[BucketOf(x, y)]; i != kEnd && count < max; i = m_Items[i].next)
    {
        const Item& item = m_Items[i];
        // Skips other cells that hash to this bucket. The queried cell is narrowed to int16_t just
        // as Insert stored it.
        if (item.x == int16_t(x) && item.y == int16_t(y))
            indices[count++] = item.index;
    }
    return count;
}

// Looks at no more than one neighbour per axis, so the reach is fully covered only while it is at
// most half a cell.
int NavProximityGrid::QueryNear(float x, float z, float reach, uint16_t* indices, int max) const
{
    if (m_BucketCount == 0 || max <= 0)
        return 0;
    const int cx = int(std::floor(x * m_InverseCellSize));
    const int cz = int(std::floor(z * m_InverseCellSize));
    int count = CollectCell(cx, cz, indices, max);
    if (count >= max)
        return count;

    const float cs = m_CellSize;
    const float half = cs * 0.5f;
    const float ax = x - cs * std::floor(x / cs);
    const float az = z - cs * std::floor(z / cs);
    // With a cell size of 4 and a reach of 1, a local position of 0.5 gives -1, 2 gives 0 and 3.5
    // gives 1.
    const int dx = (reach < ax && ax < cs - reach) ? 0 : (ax < half ? -1 : 1);
    const int dz = (reach < az && az < cs - reach) ? 0 : (az < half ? -1 : 1);
    int extra[3][2];
    int extraCount = 0;
    if (dx != 0 && dz == 0)
    {
        extra[extraCount][0] = cx + dx, extra[extraCount++][1] = cz;
    }
    else if (dx == 0 && dz != 0)
    {
        extra[extraCount][0] = cx, extra[extraCount++][1] = cz + dz;
    }
    else if (dx != 0 && dz != 0)
    {
        // The side whose border is nearer first, then the diagonal.
        if (std::fabs(ax - half) > std::fabs(az - half))
        {
            extra[0][0] = cx + dx, extra[0][1] = cz;
            extra[1][0] = cx, extra[1][1] = cz + dz;
        }
        else
        {
            extra[0][0] = cx, extra[0][1] = cz + dz;
            extra[1][0] = cx + dx, extra[1][1] = cz;
        }
        extra[2][0] = cx + dx, extra[2][1] = cz + dz;
        extraCount = 3;
    }
    if (extraCount == 0)
        return count;

    // A max of 992 needs 1999 bytes and stays on the stack; 993 needs 2001 and goes to the heap.
    const size_t scratchBytes = size_t(max) * 2 + 15;
    uint16_t stackScratch[kStackScratchBytes / sizeof(uint16_t)];
    uint16_t* scratch = stackScratch;
    if (scratchBytes >= size_t(kStackScratchBytes))
    {
        scratch = static_cast<uint16_t*>(MallocLabeled(scratchBytes, 16, kMemNavigationTemp, kAllocateOptionNone,
                                                       "External/DetourCrowd/Source/DetourProximityGrid", 238));
        // Without scratch memory the indices from the point's own cell are still returned.
        if (scratch == nullptr)
            return count;
    }
    for (int e = 0; e < extraCount && count < max; ++e)
    {
        // Gathered aside first, because an object spanning several cells turns up in each of them
        // but must be returned once.
        const int gathered = CollectCell(extra[e][0], extra[e][1], scratch, max);
        for (int i = 0; i < gathered && count < max; ++i)
        {
            if (!Contains(indices, count, scratch[i]))
                indices[count++] = scratch[i];
        }
    }
    if (scratch != stackScratch)
        FreeLabeled(scratch, kMemNavigationTemp);
    return count;
}
