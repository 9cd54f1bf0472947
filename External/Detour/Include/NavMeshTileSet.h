#pragma once
// The runtime navigation mesh: tiles laid on a horizontal grid of cells,
// loaded from a tile-set blob and linked as they are placed. Built and
// changed on the main thread only; nothing here locks.

#include "External/Detour/Include/NavMeshTileData.h"

// One slot of the set. A slot without header is empty.
struct NavMeshTile
{
    uint32_t salt;
    uint32_t linkFreeHead;
    NavMeshTileHeader* header;
    float* vertices;
    NavMeshPolygon* polygons;
    NavMeshPolygonLink* links;
    NavMeshDetailSubMesh* detailMeshes;
    float* detailVertices;
    NavMeshDetailTriangle* detailTriangles;
    NavMeshBoundsNode* boundsNodes; // null without a tree
    NavOffMeshRecord* offMeshRecords;
    unsigned char* data;
    int32_t dataSize;
    int32_t flags; // kNavTileFreeData
    NavMeshTile* next; // in the same hash bucket, or in the free-slot list
};

class NavMeshTileSet
{
public:
    NavMeshTileSet();
    ~NavMeshTileSet();
    NavMeshTileSet(const NavMeshTileSet&) = delete;
    NavMeshTileSet& operator=(const NavMeshTileSet&) = delete;

    // slotCount slots (the blob's tile count, not params.maxTiles). Fails
    // with kNavInvalidParam when fewer than 10 salt bits remain.
    NavMeshStatus Init(const NavMeshTileSetParams& params, int slotCount);
    // Loads a tile-set blob: checks every count against the bytes behind it
    // and places a copy of each tile. Tiles placed before a failure stay.
    NavMeshStatus LoadFromBlob(const void* bytes, int byteCount, int flags);
    // Validates and links one tile's data, used in place. lastRef 0 takes any
    // free slot; otherwise the slot and salt it names. With kNavTileFreeData
    // the set frees the data (through NavFree) when it is released.
    NavMeshStatus PlaceTile(unsigned char* data, int dataSize, int flags, NavPolygonRef lastRef, NavPolygonRef* baseRef);
    // Frees owned tile data, the hash and the slots.
    void Release();

    int GetTileCapacity() const { return m_SlotCount; }
    // Null outside 0..capacity - 1.
    const NavMeshTile* TileInSlot(int index) const;
    NavMeshTile* TileInSlot(int index);
    // The blob's entry count (0 for an empty blob).
    int GetTileCount() const { return m_TileCount; }
    const NavMeshTileSetParams& GetParams() const { return m_Params; }
    const float* GetOrigin() const { return m_Origin; }

    NavMeshTile* FindTileAt(int x, int y, int layer) const;
    // All layers of cell (x, y), at most max; returns the number stored.
    int FindTilesInCell(int x, int y, NavMeshTile** tiles, int max) const;
    int FindNeighbourTiles(int x, int y, int side, NavMeshTile** tiles, int max) const;
    void CellOfPosition(const float* position, int* x, int* y) const;
    // Polygons of all placed tiles.
    int64_t GetPolygonCount() const { return m_PolygonCount; }
    // Cell range holding placed tiles; false when no tile is placed.
    bool GetOccupiedCells(int* minX, int* minY, int* maxX, int* maxY) const;

    // The searches resolve a reference per step: these stay inline.
    NavMeshStatus ResolveRef(NavPolygonRef ref, const NavMeshTile** tile, const NavMeshPolygon** polygon) const
    {
        if (ref == 0)
            return kNavFailure;
        uint32_t salt, tileIndex, polygonIndex;
        SplitRef(ref, &salt, &tileIndex, &polygonIndex);
        if (tileIndex >= uint32_t(m_SlotCount))
            return kNavFailure | kNavInvalidParam;
        const NavMeshTile* found = &m_Slots[tileIndex];
        if (found->salt != salt || found->header == nullptr || polygonIndex >= uint32_t(found->header->polygonCount))
            return kNavFailure | kNavInvalidParam;
        *tile = found;
        *polygon = &found->polygons[polygonIndex];
        return kNavSuccess;
    }
    bool IsRefValid(NavPolygonRef ref) const
    {
        const NavMeshTile* tile;
        const NavMeshPolygon* polygon;
        return !NavStatusFailed(ResolveRef(ref, &tile, &polygon));
    }
    // For references already known to be valid.
    void ResolveRefUnchecked(NavPolygonRef ref, const NavMeshTile** tile, const NavMeshPolygon** polygon) const
    {
        const NavMeshTile* found = &m_Slots[(ref >> m_PolygonBits) & m_TileMask];
        *tile = found;
        *polygon = &found->polygons[ref & m_PolygonMask];
    }
    void SplitRef(NavPolygonRef ref, uint32_t* salt, uint32_t* tileIndex, uint32_t* polygonIndex) const
    {
        *salt = (ref >> (m_PolygonBits + m_TileBits)) & m_SaltMask;
        *tileIndex = (ref >> m_PolygonBits) & m_TileMask;
        *polygonIndex = ref & m_PolygonMask;
    }
    uint32_t PolygonIndexOfRef(NavPolygonRef ref) const { return ref & m_PolygonMask; }
    NavPolygonRef RefBaseOfTile(const NavMeshTile* tile) const;

    // Off-mesh connections. Each fails with kNavFailure when ref does not
    // name an off-mesh connection polygon.
    NavMeshStatus GetOffMeshConnectionEndpoints(NavPolygonRef fromRef, NavPolygonRef connectionRef, float* start, float* end) const;
    // Fails, changing nothing, when the bit already has that value;
    // otherwise advances the change counter.
    NavMeshStatus SetOffMeshConnectionActivated(NavPolygonRef ref, bool activated);
    NavMeshStatus SetOffMeshConnectionOccupied(NavPolygonRef ref, bool occupied);
    NavMeshStatus GetOffMeshConnectionState(NavPolygonRef ref, uint16_t* state) const;
    NavMeshStatus GetOffMeshConnectionKind(NavPolygonRef ref, uint16_t* kind) const;
    NavMeshStatus SetOffMeshConnectionUserID(NavPolygonRef ref, uint32_t userID);
    // kNavFailure | kNavNoUserID when none was stored.
    NavMeshStatus GetOffMeshConnectionUserID(NavPolygonRef ref, uint32_t* userID) const;
    // A value of 0 or more is stored; a negative one clears the override.
    // Fails when the value equals the stored one.
    NavMeshStatus SetOffMeshConnectionCostOverride(NavPolygonRef ref, float cost);
    // The record of an off-mesh polygon of the tile, or null.
    const NavOffMeshRecord* OffMeshRecordOf(const NavMeshTile* tile, uint32_t polygonIndex) const;

    // Grows with every activation or cost change, skipping 0; agents compare
    // it to notice edits.
    int32_t GetChangeCounter() const { return m_ChangeCounter; }

private:
    friend class NavMeshTileSetTestAccess; // sets the change counter near its wrap

    void AdvanceChangeCounter();
    // An off-mesh connection polygon; with record, also its record (failing
    // when the polygon lies outside the tile's record range).
    NavMeshStatus ResolveOffMesh(NavPolygonRef ref, NavMeshTile** tile, NavMeshPolygon** polygon, NavOffMeshRecord** record = nullptr) const;
    NavMeshTile* TakeSlot(NavPolygonRef lastRef, NavMeshStatus* status);

    // Linking, in the order PlaceTile runs it.
    void LinkInternalEdges(NavMeshTile* tile);
    void LinkTileBorder(NavMeshTile* tile, NavMeshTile* target, int side);
    int FindBorderMatches(const float* va, const float* vb, const NavMeshTile* target, int side, NavPolygonRef* refs,
                          float* intervals, int max) const;
    void AnchorOffMeshConnections(NavMeshTile* tile);
    void LinkOffMeshConnectionsAcross(NavMeshTile* tile, NavMeshTile* target, int side);
    int CollectTilePolygons(const NavMeshTile* tile, const float* boxMin, const float* boxMax, NavPolygonRef* refs, int max) const;
    void NearestPointInTilePolygon(const NavMeshTile* tile, int polygonIndex, const float* point, float* nearest) const;
    NavPolygonRef FindNearestTilePolygon(const NavMeshTile* tile, const float* centre, const float* extents, float* nearest) const;

    NavMeshTileSetParams m_Params;
    float m_Origin[3];
    float m_TileWidth;
    float m_TileDepth;
    int32_t m_SlotCount;
    int32_t m_HashSize;
    int32_t m_HashMask;
    int32_t m_TileCount;
    NavMeshTile** m_PositionHash;
    NavMeshTile* m_NextFree;
    NavMeshTile* m_Slots;
    uint32_t m_SaltBits;
    uint32_t m_TileBits;
    uint32_t m_PolygonBits;
    int32_t m_ChangeCounter;

    uint32_t m_SaltMask;
    uint32_t m_TileMask;
    uint32_t m_PolygonMask;
    int32_t m_OccupiedMin[2];
    int32_t m_OccupiedMax[2];
    bool m_HasTiles;
    int64_t m_PolygonCount;
};

NavMeshTileSet* CreateNavMeshTileSet();
void DestroyNavMeshTileSet(NavMeshTileSet* tileSet);
