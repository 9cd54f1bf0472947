#pragma once
// A spatial hash of integer cells in the x/z plane, rebuilt every crowd
// update: each agent goes into every cell its radius box covers, and a query
// looks at the point's cell and at most three adjacent ones. Items are 8
// bytes with 16-bit links, so a grid holds at most 65,534 of them; items
// past the capacity are dropped.

#include <cstdint>

const int kNavProximityGridMaxItems = 65534;

class NavProximityGrid
{
public:
    NavProximityGrid();
    ~NavProximityGrid();
    NavProximityGrid(const NavProximityGrid&) = delete;
    NavProximityGrid& operator=(const NavProximityGrid&) = delete;

    // capacity items [Limit: 1..65534]; cellSize [Limit: > 0] [Units: wu].
    bool Init(int capacity, float cellSize);
    void Clear();
    void Insert(uint16_t index, float minX, float minZ, float maxX, float maxZ);
    // Indices in the point's cell, then in the adjacent cells within reach
    // of its borders, each once; at most max.
    int QueryNear(float x, float z, float reach, uint16_t* indices, int max) const;

    float GetCellSize() const { return m_CellSize; }
    int GetItemCount() const { return m_ItemCount; }
    int GetItemCapacity() const { return m_ItemCapacity; }
    int GetBucketCount() const { return m_BucketCount; }
    // Minimum cell x, minimum cell y, maximum cell x, maximum cell y.
    const int32_t* GetBounds() const { return m_Bounds; }

private:
    struct Item
    {
        uint16_t index;
        int16_t x;
        int16_t y;
        uint16_t next;
    };

    void Release();
    int BucketOf(int x, int y) const;
    int CollectCell(int x, int y, uint16_t* indices, int max) const;

    float m_CellSize;
    float m_InverseCellSize;
    Item* m_Items;
    int32_t m_ItemCount;
    int32_t m_ItemCapacity;
    uint16_t* m_Buckets;
    int32_t m_BucketCount;
    int32_t m_Bounds[4];
};
