/*
 * Builds index lists that tile a patch of 17 x 17 vertices for one of 16 edge masks and caches the
 * stripified result. BuildTriangleList lays out three parts that must meet without overlap:
 * stitched edges for the clear mask bits, corner pieces, and plain quads for the rest. GetStrip
 * runs it on the first request for a mask, passes the triangles to Stripify and stores 16-bit
 * indices in g_Strips. Later requests return the same stored array.
 */
#include "Runtime/Heightmap/PatchStripCache.h"

#include "Runtime/Strips/TriangleStrips.h"

namespace
{
enum
{
    kSideX0 = 1,
    kSideX16 = 2,
    kSideY16 = 4,
    kSideY0 = 8,
};

// Both coordinates run from 0 to 16. A step in x adds 17 and a step in y adds 1, so V(2, 3) is 37.
// The last vertex, V(16, 16), is 288, which fits the 16-bit indices GetStrip stores.
inline uint32_t V(int x, int y)
{
    return uint32_t(17 * x + y);
}

struct TriangleWriter
{
    dynamic_array<uint32_t>& out;
    void operator()(uint32_t a, uint32_t b, uint32_t c)
    {
        out.push_back(a);
        out.push_back(b);
        out.push_back(c);
    }
};

void AddStitchedEdge(int bit, TriangleWriter& add)
{
    // A step spans border vertices k to k + 2 with three triangles around inner vertex k + 1. At k
    // = 2 on the x = 0 side the middle triangle has its base from (0, 2) to (0, 4) and its tip at
    // (1, 3). The steps cover 2 to 14; the corner functions fill 0 to 2 and 14 to 16.
    for (int k = 2; k <= 12; k += 2)
    {
        switch (bit)
        {
        case kSideX0:
            add(V(1, k), V(0, k), V(1, k + 1));
            add(V(0, k), V(0, k + 2), V(1, k + 1));
            add(V(0, k + 2), V(1, k + 2), V(1, k + 1));
            break;
        case kSideX16:
            add(V(15, k), V(15, k + 1), V(16, k));
            add(V(16, k), V(15, k + 1), V(16, k + 2));
            add(V(16, k + 2), V(15, k + 1), V(15, k + 2));
            break;
        case kSideY16:
            add(V(k, 16), V(k + 1, 15), V(k, 15));
            add(V(k + 1, 15), V(k, 16), V(k + 2, 16));
            add(V(k + 2, 16), V(k + 2, 15), V(k + 1, 15));
            break;
        case kSideY0:
            add(V(k, 0), V(k, 1), V(k + 1, 1));
            add(V(k + 1, 1), V(k + 2, 0), V(k, 0));
            add(V(k + 2, 0), V(k + 1, 1), V(k + 2, 1));
            break;
        }
    }
}

// Corner A: x = 0, y = 16 (bits 0 and 2).
void AddCornerA(bool first, bool second, TriangleWriter& add)
{
    // first and second say whether the x side and the y side use their odd vertices. With both
    // clear, (0, 15) and (1, 16) are skipped, and the piece meets the stitched edges at (0, 14)
    // and (2, 16). The other three corners follow the same pattern.
    if (!first && !second)
    {
        add(V(0, 14), V(1, 15), V(1, 14));
        add(V(1, 15), V(2, 16), V(2, 15));
        add(V(0, 16), V(1, 15), V(0, 14));
        add(V(2, 16), V(1, 15), V(0, 16));
    }
    else if (first)
    {
        add(V(0, 16), V(1, 15), V(0, 15));
        add(V(1, 15), V(2, 16), V(2, 15));
        add(V(2, 16), V(1, 15), V(0, 16));
    }
    else
    {
        add(V(1, 15), V(1, 14), V(0, 14));
        add(V(0, 16), V(1, 15), V(0, 14));
        add(V(1, 15), V(0, 16), V(1, 16));
    }
}

// Corner B: x = 16, y = 16 (bits 1 and 2).
void AddCornerB(bool first, bool second, TriangleWriter& add)
{
    if (!first && !second)
    {
        add(V(15, 15), V(16, 14), V(15, 14));
        add(V(14, 16), V(15, 15), V(14, 15));
        add(V(15, 15), V(16, 16), V(16, 14));
        add(V(15, 15), V(14, 16), V(16, 16));
    }
    else if (first)
    {
        add(V(15, 15), V(16, 16), V(16, 15));
        add(V(14, 16), V(15, 15), V(14, 15));
        add(V(15, 15), V(14, 16), V(16, 16));
    }
    else
    {
        add(V(15, 14), V(15, 15), V(16, 14));
        add(V(15, 15), V(16, 16), V(16, 14));
        add(V(16, 16), V(15, 15), V(15, 16));
    }
}

// Corner C: x = 0, y = 0 (bits 0 and 3).
void AddCornerC(bool first, bool second, TriangleWriter& add)
{
    if (!first && !second)
    {
        add(V(1, 1), V(0, 2), V(1, 2));
        add(V(2, 0), V(1, 1), V(2, 1));
        add(V(1, 1), V(0, 0), V(0, 2));
        add(V(1, 1), V(2, 0), V(0, 0));
    }
    else if (first)
    {
        add(V(1, 1), V(0, 0), V(0, 1));
        add(V(2, 0), V(1, 1), V(2, 1));
        add(V(1, 1), V(2, 0), V(0, 0));
    }
    else
    {
        add(V(1, 2), V(1, 1), V(0, 2));
        add(V(1, 1), V(0, 0), V(0, 2));
        add(V(0, 0), V(1, 1), V(1, 0));
    }
}

// Corner D: x = 16, y = 0 (bits 1 and 3).
void AddCornerD(bool first, bool second, TriangleWriter& add)
{
    if (!first && !second)
    {
        add(V(16, 2), V(15, 1), V(15, 2));
        add(V(15, 1), V(14, 0), V(14, 1));
        add(V(16, 0), V(15, 1), V(16, 2));
        add(V(14, 0), V(15, 1), V(16, 0));
    }
    else if (first)
    {
        add(V(16, 0), V(15, 1), V(16, 1));
        add(V(15, 1), V(14, 0), V(14, 1));
        add(V(14, 0), V(15, 1), V(16, 0));
    }
    else
    {
        add(V(15, 1), V(15, 2), V(16, 2));
        add(V(16, 0), V(15, 1), V(16, 2));
        add(V(15, 1), V(16, 0), V(15, 0));
    }
}

struct StripEntry
{
    // Set last in GetStrip, once the indices are complete.
    bool built = false;
    bool isStrip = false;
    dynamic_array<uint16_t> indices{kMemTerrain};
};

// Static storage: the strips are freed when the program exits.
StripEntry g_Strips[16];
} // namespace

void PatchStripCache::BuildTriangleList(int mask, dynamic_array<uint32_t>& triangles)
{
    mask &= 15;
    triangles.clear();
    // The largest list, for mask 15, has 16 x 16 x 2 = 512 triangles or 1536 indices, so the array
    // does not regrow.
    triangles.reserve(1734);
    TriangleWriter add{triangles};
    for (int bit = 1; bit <= 8; bit <<= 1)
        if ((mask & bit) == 0)
            AddStitchedEdge(bit, add);

    const bool x0 = (mask & kSideX0) != 0, x16 = (mask & kSideX16) != 0;
    const bool y0 = (mask & kSideY0) != 0, y16 = (mask & kSideY16) != 0;
    // With both sides set, the quads below already cover the corner, and a corner piece would
    // overlap them.
    if (!(x0 && y16))
        AddCornerA(x0, y16, add);
    if (!(x16 && y16))
        AddCornerB(x16, y16, add);
    if (!(x0 && y0))
        AddCornerC(x0, y0, add);
    if (!(x16 && y0))
        AddCornerD(x16, y0, add);

    // A clear side gives up its border row of quads to the stitched triangles. Mask 0 leaves 14 x
    // 14 quads, or 392 triangles; 4 x 18 on the edges and 4 x 4 in the corners bring that to 480.
    const int xBegin = x0 ? 0 : 1, xEnd = x16 ? 16 : 15;
    const int yBegin = y0 ? 0 : 1, yEnd = y16 ? 16 : 15;
    for (int y = yBegin; y < yEnd; ++y)
    {
        for (int x = xBegin; x < xEnd; ++x)
        {
            add(V(x, y), V(x, y + 1), V(x + 1, y + 1));
            add(V(x, y), V(x + 1, y + 1), V(x + 1, y));
        }
    }
}

const uint16_t* PatchStripCache::GetStrip(int mask, int* count, bool* isStrip)
{
    StripEntry& entry = g_Strips[mask & 15];
    if (!entry.built)
    {
        dynamic_array<uint32_t> triangles(kMemTerrainTemp);
        BuildTriangleList(mask, triangles);
        dynamic_array<uint32_t> strip(kMemTerrainTemp);
        entry.isStrip = Stripify(triangles.data(), (int)triangles.size(), strip);
        const dynamic_array<uint32_t>& kept = entry.isStrip ? strip : triangles;
        entry.indices.resize_uninitialized(kept.size());
        for (size_t i = 0; i < kept.size(); ++i)
            entry.indices[i] = (uint16_t)kept[i];
        entry.built = true;
    }
    *count = (int)entry.indices.size();
    if (isStrip != nullptr)
        *isStrip = entry.isStrip;
    return entry.indices.data();
}
