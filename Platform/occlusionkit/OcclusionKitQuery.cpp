/*
 * Answers what a camera can see by walking the cell grid. A run finds the camera's cell, then
 * takes cells off a stack, merges their object bits and queues the neighbours behind open portals
 * in view; at the end the merged bits become the index list. An attached buffer is started before
 * the walk and receives the box of each cell reached. The scratch sets live in the query and are
 * cleared for each walk, so one query cannot serve two runs at once.
 */
#include "OcclusionKitInternal.h"

#include <algorithm>
#include <cstring>
#include <new>

struct OcclusionQuery
{
    // Borrowed, like the table and the buffer: destroying the query frees none of them.
    const OcclusionData* data;
    const uint32_t* portalTable;
    void* buffer;
    // Scratch made once, so that a query allocates nothing.
    std::vector<uint32_t> visitedCells;   // bit set
    std::vector<uint32_t> visibleObjects; // bit set
    std::vector<uint32_t> pendingCells;   // each cell at most once
};

namespace
{
// Returns the bit's earlier value, so a caller can mark a cell and learn whether it was new in one
// step.
bool TestAndSet(std::vector<uint32_t>& bits, uint32_t index)
{
    uint32_t& word = bits[index / 32];
    const uint32_t bit = 1u << (index % 32);
    const bool was = (word & bit) != 0;
    word |= bit;
    return was;
}

// The camera's cell; -1 outside the grid.
int64_t CellOf(const OcclusionData& data, const float position[3])
{
    const OcclusionFileHeader& h = data.header;
    uint32_t coordinate[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        const float lo = h.boundsMin[axis];
        const float hi = h.boundsMax[axis];
        // Written as a negated test so that a NaN position also counts as outside.
        if (!(position[axis] >= lo && position[axis] <= hi))
            return -1;
        // Huge bounds can make the extent infinite and t not a number.
        const float extent = hi - lo;
        const float scaled = (position[axis] - lo) / extent * static_cast<float>(h.grid[axis]);
        // The upper bound belongs to the last cell: with bounds 0 to 10 and 4 cells, position 10
        // scales to 4 and becomes 3. A NaN, as from a flat axis dividing 0 by 0, fails both tests
        // and gives 0.
        if (scaled > 0.0f && scaled < static_cast<float>(h.grid[axis]))
            coordinate[axis] = static_cast<uint32_t>(scaled);
        else
            coordinate[axis] = scaled > 0.0f ? h.grid[axis] - 1 : 0;
    }
    return coordinate[0] + int64_t(h.grid[0]) * (coordinate[1] + int64_t(h.grid[1]) * coordinate[2]);
}

// Undoes the cell numbering: in a 4 x 3 x 2 grid, cell 17 is (1, 1, 1), as 1 + 4 * (1 + 3 * 1) =
// 17. The last cell on an axis takes the stored bound itself, so rounding leaves no gap at the
// level's edge.
void CellBox(const OcclusionData& data, uint32_t cell, float boxMin[3], float boxMax[3])
{
    const OcclusionFileHeader& h = data.header;
    const uint32_t coordinate[3] = {cell % h.grid[0], (cell / h.grid[0]) % h.grid[1], cell / (h.grid[0] * h.grid[1])};
    for (int axis = 0; axis < 3; ++axis)
    {
        const float size = (h.boundsMax[axis] - h.boundsMin[axis]) / static_cast<float>(h.grid[axis]);
        boxMin[axis] = h.boundsMin[axis] + size * static_cast<float>(coordinate[axis]);
        boxMax[axis] = coordinate[axis] + 1 == h.grid[axis] ? h.boundsMax[axis] : boxMin[axis] + size;
    }
}

// Portal 37 is bit 5 of word 1. The table is read at the moment of the walk, so changes to it show
// in the next run without attaching it again.
bool IsPortalOpen(const OcclusionQuery& query, uint32_t mode, uint32_t portal)
{
    if (mode != kOcclusionQueryHonourPortals || query.portalTable == nullptr)
        return true;
    return (query.portalTable[portal / 32] & (1u << (portal % 32))) != 0;
}
void VisitThroughPortal(OcclusionQuery& query, const OcclusionFilePortal& portal, const float (*planes)[4],
                        int planeCount)
{
    // Nothing is seen through a portal out of view.
    if (!OcclusionBoxInPlanes(portal.boxMin, portal.boxMax, planes, planeCount))
        return;
    // Either side may be the one the walk came from. Cells already visited are skipped, which also
    // ends the walk when portals form a loop.
    for (uint32_t next : portal.cells)
        if (!TestAndSet(query.visitedCells, next))
            query.pendingCells.push_back(next);
}
} // namespace

OcclusionQuery* OcclusionCreateQuery(const OcclusionData& data)
{
    OcclusionQuery* query = new (std::nothrow) OcclusionQuery;
    if (query == nullptr)
        return nullptr;
    query->data = &data;
    query->portalTable = nullptr;
    query->buffer = nullptr;
    query->visitedCells.assign(OcclusionBitWords(data.cellCount), 0);
    query->visibleObjects.assign(data.objectWords, 0);
    // A cell is queued at most once per run, so this capacity is enough and the walk never
    // reallocates.
    query->pendingCells.reserve(data.cellCount);
    return query;
}

void OcclusionDestroyQuery(OcclusionQuery* query)
{
    delete query;
}

void OcclusionAttachPortalTable(OcclusionQuery& query, const uint32_t* table)
{
    query.portalTable = table;
}

// A null array gets capacity 0, so a run writes nothing through it.
void OcclusionInitResultList(OcclusionResultList& list, uint32_t* indices, uint32_t capacity)
{
    list.indices = indices;
    list.capacity = indices != nullptr ? capacity : 0;
    list.count = 0;
}

// The identity matrix leaves a clip volume from -1 to 1 on each axis, with no extra planes and the
// camera at the origin.
void OcclusionInitCamera(OcclusionCamera& camera)
{
    std::memset(&camera, 0, sizeof(camera));
    camera.worldToClip[0] = camera.worldToClip[5] = camera.worldToClip[10] = camera.worldToClip[15] = 1.0f;
}

void OcclusionAttachBuffer(OcclusionQuery& query, void* buffer)
{
    query.buffer = buffer;
}

void OcclusionDetachBuffer(OcclusionQuery& query)
{
    query.buffer = nullptr;
}

bool OcclusionQueryNeedsNoFrustumTest(const OcclusionQuery&)
{
    // The data holds no object bounds; the caller's own are current.
    return false;
}

void OcclusionRunQuery(OcclusionQuery& query, uint32_t mode, OcclusionResultList& results, const OcclusionCamera& camera)
{
    const OcclusionData& data = *query.data;
    results.count = 0;
    float planes[kOcclusionMaxPlanes][4];
    const int planeCount = OcclusionCameraPlanes(camera, planes);

    const int64_t start = CellOf(data, camera.position);
    // Started before the early return, so the buffer takes this camera's planes even outside the
    // grid; there it gets no depth, because no cells are walked to supply it.
    if (query.buffer != nullptr)
        OcclusionBufferBegin(query.buffer, camera, data, start >= 0);
    if (start < 0)
    {
        // Outside the grid nothing is known: everything may be seen.
        for (uint32_t i = 0; i < data.header.objectCount && results.count < results.capacity; ++i)
            results.indices[results.count++] = i;
        return;
    }

    std::fill(query.visitedCells.begin(), query.visitedCells.end(), 0u);
    std::fill(query.visibleObjects.begin(), query.visibleObjects.end(), 0u);
    query.pendingCells.clear();
    query.pendingCells.push_back(static_cast<uint32_t>(start));
    // The start cell is marked as well, or a portal leading back would queue it a second time.
    TestAndSet(query.visitedCells, static_cast<uint32_t>(start));
    const uint32_t stride = data.objectWords + data.portalWords;
    while (!query.pendingCells.empty())
    {
        const uint32_t cell = query.pendingCells.back();
        query.pendingCells.pop_back();
        const uint32_t* objects = data.cells + size_t(cell) * stride;
        for (uint32_t w = 0; w < data.objectWords; ++w)
            query.visibleObjects[w] |= objects[w];
        if (query.buffer != nullptr)
        {
            float boxMin[3], boxMax[3];
            CellBox(data, cell, boxMin, boxMax);
            OcclusionBufferAddVisibleBox(query.buffer, boxMin, boxMax);
        }
        const uint32_t* portals = objects + data.objectWords;
        for (uint32_t w = 0; w < data.portalWords; ++w)
            for (uint32_t bits = portals[w]; bits != 0; bits &= bits - 1)
            {
                const uint32_t k = w * 32 + static_cast<uint32_t>(__builtin_ctz(bits));
                if (IsPortalOpen(query, mode, k))
                    VisitThroughPortal(query, data.portals[k], planes, planeCount);
            }
    }
    // Going through the merged bits in order yields ascending indices without duplicates, even
    // when several cells see the same object. Once the list is full, the remaining objects are
    // dropped and count stays at the capacity.
    for (uint32_t w = 0; w < data.objectWords; ++w)
        for (uint32_t bits = query.visibleObjects[w]; bits != 0; bits &= bits - 1)
            if (results.count < results.capacity)
                results.indices[results.count++] = w * 32 + static_cast<uint32_t>(__builtin_ctz(bits));
}
