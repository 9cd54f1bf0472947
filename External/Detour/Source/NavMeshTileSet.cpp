/*
 * Keeps the navigation mesh as a fixed array of tile slots and turns polygon refs, which pack
 * salt, slot and polygon index, back into places in those tiles. Init sizes the slots and the ref
 * layout and must succeed before a tile can be placed; LoadFromBlob runs it and then places each
 * stored tile. PlaceTile checks a tile's data, takes a slot from the free list, enters it in the
 * position hash and links it with the tiles around it. The off-mesh functions then read and change
 * connection state directly inside that tile data.
 */
#include "External/Detour/Include/NavMeshTileSet.h"

#include "External/Detour/Include/DetourAlloc.h"
#include "External/Detour/Include/NavMeshGeometry.h"
#include "External/Detour/Source/NavMeshTileValidation.h"
#include "Runtime/Math/ScalarMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Caps how many tiles of one cell, stacked as layers, are gathered for linking.
const int kMaxTilesPerCell = 32;
// Cell steps for sides 0 to 7, going round from +x. Sides four apart are opposite, such as 0 at
// {1, 0} and 4 at {-1, 0}, so the order must match the side numbers in the border codes.
const int kSideOffsets[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};

// Unsigned arithmetic lets negative coordinates wrap harmlessly. The mask must be a power of two
// minus one for all buckets to be reachable.
uint32_t TileHash(int x, int y, int mask)
{
    const uint32_t h1 = 0x8DA6B343u;
    const uint32_t h2 = 0x27E9C7BFu;
    return (h1 * uint32_t(x) - h2 * uint32_t(y)) & uint32_t(mask);
}

// Cell coordinates wrap instead of overflowing.
int OffsetCell(int c, int d)
{
    return int(uint32_t(c) + uint32_t(d));
}
} // namespace

NavMeshTileSet* CreateNavMeshTileSet()
{
    return NavNew<NavMeshTileSet>();
}

void DestroyNavMeshTileSet(NavMeshTileSet* tileSet)
{
    NavDelete(tileSet);
}

// Zero salt bits make PlaceTile refuse everything until Init has succeeded.
NavMeshTileSet::NavMeshTileSet()
    : m_Params(), m_Origin(), m_TileWidth(0), m_TileDepth(0), m_SlotCount(0), m_HashSize(0), m_HashMask(0), m_TileCount(0),
      m_PositionHash(nullptr), m_NextFree(nullptr), m_Slots(nullptr), m_SaltBits(0), m_TileBits(0), m_PolygonBits(0),
      m_ChangeCounter(1), m_SaltMask(0), m_TileMask(0), m_PolygonMask(0), m_OccupiedMin(), m_OccupiedMax(), m_HasTiles(false),
      m_PolygonCount(0)
{
}

NavMeshTileSet::~NavMeshTileSet()
{
    Release();
}

// Frees tile data only where kNavTileFreeData is set; other data stays with whoever supplied it.
// Pointers and counts are reset, so a second call does nothing.
void NavMeshTileSet::Release()
{
    for (int i = 0; i < m_SlotCount; ++i)
    {
        NavMeshTile& tile = m_Slots[i];
        if ((tile.flags & kNavTileFreeData) && tile.data != nullptr)
        {
            NavFree(tile.data);
            tile.data = nullptr;
            tile.dataSize = 0;
        }
    }
    NavFree(m_PositionHash);
    NavFree(m_Slots);
    m_PositionHash = nullptr;
    m_Slots = nullptr;
    m_NextFree = nullptr;
    m_SlotCount = 0;
    m_HashSize = 0;
    m_HashMask = 0;
    m_HasTiles = false;
    m_PolygonCount = 0;
}

// Drops whatever the set held, then allocates the slots and the hash and works out how a ref is
// divided. slotCount sizes the arrays, while the bit widths come from the limits in params.
NavMeshStatus NavMeshTileSet::Init(const NavMeshTileSetParams& params, int slotCount)
{
    Release();
    m_Params = params;
    NavVCopy(m_Origin, params.origin);
    m_TileWidth = params.tileWidth;
    m_TileDepth = params.tileDepth;
    if (slotCount < 0)
        return kNavFailure | kNavInvalidParam;

    // Aims at about four slots per bucket: 100 slots give 25, rounded up to 32 buckets and a mask
    // of 31.
    m_HashSize = int32_t(NextPowerOfTwo(uint32_t(slotCount / 4)));
    if (m_HashSize == 0)
        m_HashSize = 1;
    m_HashMask = m_HashSize - 1;
    m_Slots = static_cast<NavMeshTile*>(NavAlloc(sizeof(NavMeshTile) * size_t(slotCount)));
    m_PositionHash = static_cast<NavMeshTile**>(NavAlloc(sizeof(NavMeshTile*) * size_t(m_HashSize)));
    // Zero slots is allowed, so a null slot array is an error only when slots were asked for.
    if ((m_Slots == nullptr && slotCount > 0) || m_PositionHash == nullptr)
    {
        NavFree(m_Slots);
        NavFree(m_PositionHash);
        m_Slots = nullptr;
        m_PositionHash = nullptr;
        m_HashSize = m_HashMask = 0;
        return kNavFailure | kNavOutOfMemory;
    }
    // Set only after both allocations succeed, so the loops and range checks that use it can't run
    // over a missing array.
    m_SlotCount = slotCount;
    // Zeroed slots have a null header, which the lookups take as an empty slot.
    if (slotCount > 0)
        std::memset(m_Slots, 0, sizeof(NavMeshTile) * size_t(slotCount));
    std::memset(m_PositionHash, 0, sizeof(NavMeshTile*) * size_t(m_HashSize));
    m_NextFree = nullptr;
    // Building the list from the back makes slot 0 the first one handed out.
    for (int i = slotCount - 1; i >= 0; --i)
    {
        // The salt must not start at 0, or polygon 0 of slot 0 would get the ref 0, which means no
        // polygon.
        m_Slots[i].salt = 1;
        m_Slots[i].next = m_NextFree;
        m_NextFree = &m_Slots[i];
    }

    // With maxTiles 100 and maxPolygons 1000, rounding up to 128 and 1024 gives 7 and 10 bits,
    // which leaves 15 for the salt.
    m_TileBits = IntegerLog2(NextPowerOfTwo(uint32_t(params.maxTiles)));
    m_PolygonBits = IntegerLog2(NextPowerOfTwo(uint32_t(params.maxPolygons)));
    // More than 22 tile and polygon bits leave fewer than 10 salt bits; the
    // unsigned difference would wrap and make the shifts below meaningless.
    if (m_TileBits + m_PolygonBits > 22)
    {
        m_SaltBits = 0;
        return kNavFailure | kNavInvalidParam;
    }
    // Without the cap, zero tile and polygon bits would give 32, and shifting a 32-bit value by 32
    // is undefined.
    m_SaltBits = std::min(31u, 32u - m_TileBits - m_PolygonBits);
    m_SaltMask = (1u << m_SaltBits) - 1;
    m_TileMask = (1u << m_TileBits) - 1;
    m_PolygonMask = (1u << m_PolygonBits) - 1;
    return kNavSuccess;
}

// Reads a header followed by entries, each an entry header with its tile data directly behind it.
// Once Init has run, the previous tiles are gone. A failure part-way returns at once and leaves
// the tiles placed so far in the set.
NavMeshStatus NavMeshTileSet::LoadFromBlob(const void* bytes, int byteCount, int /*flags*/)
{
    const unsigned char* data = static_cast<const unsigned char*>(bytes);
    if (data == nullptr || byteCount < int(sizeof(NavMeshTileSetBlobHeader)))
        return kNavFailure | kNavInvalidParam;
    NavMeshTileSetBlobHeader header;
    // Headers are copied out because nothing guarantees that the bytes are aligned for direct
    // access.
    std::memcpy(&header, data, sizeof(header));
    if (header.magic != kNavTileSetMagic)
        return kNavFailure | kNavWrongMagic;
    if (header.version != kNavTileSetVersion)
        return kNavFailure | kNavWrongVersion;
    // Every entry takes at least its 8-byte header.
    const int64_t room = (int64_t(byteCount) - int64_t(sizeof(header))) / int64_t(sizeof(NavMeshTileEntryHeader));
    // Limiting the count by the blob's size keeps a bad header from causing a huge slot
    // allocation.
    if (header.tileCount < 0 || header.tileCount > room)
        return kNavFailure | kNavInvalidParam;
    // An empty set is valid and simply clears the current contents.
    if (header.tileCount == 0)
    {
        Release();
        m_TileCount = 0;
        return kNavSuccess;
    }

    NavMeshStatus status = Init(header.params, header.tileCount);
    if (NavStatusFailed(status))
        return status;

    int64_t offset = sizeof(header);
    for (int i = 0; i < header.tileCount; ++i)
    {
        // The sums are done in 64 bits, so a large size can't overflow past the check.
        if (offset + int64_t(sizeof(NavMeshTileEntryHeader)) > byteCount)
            return kNavFailure | kNavInvalidParam;
        NavMeshTileEntryHeader entry;
        std::memcpy(&entry, data + offset, sizeof(entry));
        offset += sizeof(entry);
        // An empty entry consists of its header alone, so nothing more is skipped.
        if (entry.tileRef == 0 || entry.dataSize == 0)
            continue;
        if (entry.dataSize < 0 || offset + entry.dataSize > byteCount)
            return kNavFailure | kNavInvalidParam;
        // Tiles keep pointers into their data, so each gets its own copy and the caller may drop
        // the blob afterwards.
        unsigned char* copy = static_cast<unsigned char*>(NavAlloc(size_t(entry.dataSize)));
        if (copy == nullptr)
            return kNavFailure | kNavOutOfMemory;
        std::memcpy(copy, data + offset, size_t(entry.dataSize));
        offset += entry.dataSize;
        // Passing the stored ref puts the tile back in its old slot with its old salt, so refs
        // saved along with it still resolve.
        status = PlaceTile(copy, entry.dataSize, kNavTileFreeData, entry.tileRef, nullptr);
        if (NavStatusFailed(status))
        {
            // PlaceTile takes over the data only on success; after a failure the copy still
            // belongs here.
            NavFree(copy);
            return status;
        }
    }
    m_TileCount = header.tileCount;
    return kNavSuccess;
}

// With lastRef 0 any free slot will do; otherwise the slot named in the ref must be free and its
// salt is restored. The status is preset to a failure and not changed on success, so callers must
// test the returned pointer.
NavMeshTile* NavMeshTileSet::TakeSlot(NavPolygonRef lastRef, NavMeshStatus* status)
{
    *status = kNavFailure | kNavOutOfMemory;
    if (lastRef == 0)
    {
        NavMeshTile* tile = m_NextFree;
        if (tile == nullptr)
            return nullptr;
        m_NextFree = tile->next;
        tile->next = nullptr;
        return tile;
    }
    // With 10 polygon bits and 7 tile bits, ref 134144 shifts to 131, and masking with 127 gives
    // slot 3. The salt above it is 134144 >> 17 = 1.
    const uint32_t index = (lastRef >> m_PolygonBits) & m_TileMask;
    if (index >= uint32_t(m_SlotCount))
        return nullptr;
    NavMeshTile* target = &m_Slots[index];
    NavMeshTile* previous = nullptr;
    NavMeshTile* tile = m_NextFree;
    // Searching the free list also proves the slot is unused; an occupied slot is not found there.
    // The previous entry is remembered because the list links only forward.
    while (tile != nullptr && tile != target)
    {
        previous = tile;
        tile = tile->next;
    }
    if (tile == nullptr)
        return nullptr;
    if (previous == nullptr)
        m_NextFree = tile->next;
    else
        previous->next = tile->next;
    tile->next = nullptr;
    tile->salt = (lastRef >> (m_PolygonBits + m_TileBits)) & m_SaltMask;
    return tile;
}

// Takes a tile's data into the set and connects it. All checks come before the first change, so a
// failure leaves the set as it was and the data with the caller. After success the tile points
// into data, which must therefore stay in place; Release frees it if the flag says so.
NavMeshStatus NavMeshTileSet::PlaceTile(unsigned char* data, int dataSize, int flags, NavPolygonRef lastRef, NavPolygonRef* baseRef)
{
    // The records are read in place; the engine's allocations are 16-byte aligned.
    if (data == nullptr || dataSize < int(sizeof(NavMeshTileHeader)) || (reinterpret_cast<uintptr_t>(data) & 3) != 0)
        return kNavFailure | kNavInvalidParam;
    NavMeshTileHeader* header = reinterpret_cast<NavMeshTileHeader*>(data);
    if (header->magic != kNavTileMagic)
        return kNavFailure | kNavWrongMagic;
    if (header->version != kNavTileVersion)
        return kNavFailure | kNavWrongVersion;
    // The salt test also catches a set that was never initialised. The polygon limit makes sure
    // each index fits its bits in a ref.
    if (m_SaltBits < 10 || !ValidateTileData(data, dataSize, m_PolygonMask + 1u))
        return kNavFailure | kNavInvalidParam;
    // Each combination of cell and layer can hold one tile.
    if (FindTileAt(header->x, header->y, header->layer) != nullptr)
        return kNavFailure;

    NavMeshStatus status;
    NavMeshTile* tile = TakeSlot(lastRef, &status);
    if (tile == nullptr)
        return status;

    const uint32_t bucket = TileHash(header->x, header->y, m_HashMask);
    // next served the free list until TakeSlot cleared it, and now chains the hash bucket; a slot
    // is in only one of the two at a time.
    tile->next = m_PositionHash[bucket];
    m_PositionHash[bucket] = tile;

    NavMeshTileSections sections;
    ComputeTileSections(*header, &sections);
    tile->vertices = reinterpret_cast<float*>(data + sections.vertices);
    tile->polygons = reinterpret_cast<NavMeshPolygon*>(data + sections.polygons);
    tile->links = reinterpret_cast<NavMeshPolygonLink*>(data + sections.links);
    tile->detailMeshes = reinterpret_cast<NavMeshDetailSubMesh*>(data + sections.detailMeshes);
    tile->detailVertices = reinterpret_cast<float*>(data + sections.detailVertices);
    tile->detailTriangles = reinterpret_cast<NavMeshDetailTriangle*>(data + sections.detailTriangles);
    tile->boundsNodes = header->boundsNodeCount > 0 ? reinterpret_cast<NavMeshBoundsNode*>(data + sections.boundsNodes) : nullptr;
    tile->offMeshRecords = reinterpret_cast<NavOffMeshRecord*>(data + sections.offMeshRecords);

    // Chains all link slots into a free list for AddLink: three slots give 0, 1, 2 and then
    // kNavNullLink.
    tile->linkFreeHead = header->linkSlotCount > 0 ? 0 : kNavNullLink;
    for (int i = 0; i < header->linkSlotCount; ++i)
        tile->links[i].next = i + 1 < header->linkSlotCount ? uint32_t(i + 1) : kNavNullLink;

    // The header must be set before any linking, since those functions and the cell lookup read
    // it.
    tile->header = header;
    tile->data = data;
    tile->dataSize = dataSize;
    tile->flags = flags;

    m_PolygonCount += header->polygonCount;
    // The first tile seeds the occupied range; otherwise the zeros from the constructor would
    // count as an occupied cell.
    if (!m_HasTiles)
    {
        m_OccupiedMin[0] = m_OccupiedMax[0] = header->x;
        m_OccupiedMin[1] = m_OccupiedMax[1] = header->y;
        m_HasTiles = true;
    }
    m_OccupiedMin[0] = std::min(m_OccupiedMin[0], header->x);
    m_OccupiedMin[1] = std::min(m_OccupiedMin[1], header->y);
    m_OccupiedMax[0] = std::max(m_OccupiedMax[0], header->x);
    m_OccupiedMax[1] = std::max(m_OccupiedMax[1], header->y);

    // This order matters: the first call empties the link lists that the second one adds to.
    LinkInternalEdges(tile);
    AnchorOffMeshConnections(tile);

    NavMeshTile* others[kMaxTilesPerCell];
    int count = FindTilesInCell(header->x, header->y, others, kMaxTilesPerCell);
    for (int i = 0; i < count; ++i)
    {
        // The tile is already in the hash, so it finds itself among the tiles of its cell.
        if (others[i] == tile)
            continue;
        // Links are one-way, so each pair of tiles is processed in both directions.
        LinkTileBorder(tile, others[i], -1);
        LinkTileBorder(others[i], tile, -1);
        LinkOffMeshConnectionsAcross(tile, others[i], -1);
        LinkOffMeshConnectionsAcross(others[i], tile, -1);
    }
    for (int side = 0; side < 8; ++side)
    {
        count = FindNeighbourTiles(header->x, header->y, side, others, kMaxTilesPerCell);
        for (int i = 0; i < count; ++i)
        {
            LinkTileBorder(tile, others[i], side);
            // Seen from the neighbour, this tile lies on the opposite side.
            LinkTileBorder(others[i], tile, NavOppositeSide(side));
            LinkOffMeshConnectionsAcross(tile, others[i], side);
            LinkOffMeshConnectionsAcross(others[i], tile, NavOppositeSide(side));
        }
    }

    if (baseRef != nullptr)
        *baseRef = RefBaseOfTile(tile);
    return kNavSuccess;
}

const NavMeshTile* NavMeshTileSet::TileInSlot(int index) const
{
    return index >= 0 && index < m_SlotCount ? &m_Slots[index] : nullptr;
}

NavMeshTile* NavMeshTileSet::TileInSlot(int index)
{
    return index >= 0 && index < m_SlotCount ? &m_Slots[index] : nullptr;
}

NavMeshTile* NavMeshTileSet::FindTileAt(int x, int y, int layer) const
{
    // There is no hash before Init or after Release, which simply means no tile is found.
    if (m_PositionHash == nullptr)
        return nullptr;
    for (NavMeshTile* tile = m_PositionHash[TileHash(x, y, m_HashMask)]; tile != nullptr; tile = tile->next)
    {
        const NavMeshTileHeader* header = tile->header;
        // Different cells can share a bucket, so the coordinates must be compared as well.
        if (header != nullptr && header->x == x && header->y == y && header->layer == layer)
            return tile;
    }
    return nullptr;
}

// Returns every layer of a cell up to max; further ones are left out without notice.
int NavMeshTileSet::FindTilesInCell(int x, int y, NavMeshTile** tiles, int max) const
{
    if (m_PositionHash == nullptr)
        return 0;
    int count = 0;
    for (NavMeshTile* tile = m_PositionHash[TileHash(x, y, m_HashMask)]; tile != nullptr; tile = tile->next)
    {
        const NavMeshTileHeader* header = tile->header;
        if (header != nullptr && header->x == x && header->y == y && count < max)
            tiles[count++] = tile;
    }
    return count;
}

int NavMeshTileSet::FindNeighbourTiles(int x, int y, int side, NavMeshTile** tiles, int max) const
{
    if (side < 0 || side > 7)
        return 0;
    return FindTilesInCell(OffsetCell(x, kSideOffsets[side][0]), OffsetCell(y, kSideOffsets[side][1]), tiles, max);
}

// Rounding down instead of toward zero matters left of the origin: with a width of 32, x = -1
// gives -0.03 and so cell -1, not 0. The cell's y comes from the position's z.
void NavMeshTileSet::CellOfPosition(const float* position, int* x, int* y) const
{
    *x = FloatToInt32Saturated(std::floor((position[0] - m_Origin[0]) / m_TileWidth));
    *y = FloatToInt32Saturated(std::floor((position[2] - m_Origin[2]) / m_TileDepth));
}

// The range is inclusive on both ends. With no tiles it returns false and leaves the outputs
// unwritten.
bool NavMeshTileSet::GetOccupiedCells(int* minX, int* minY, int* maxX, int* maxY) const
{
    if (!m_HasTiles)
        return false;
    *minX = m_OccupiedMin[0];
    *minY = m_OccupiedMin[1];
    *maxX = m_OccupiedMax[0];
    *maxY = m_OccupiedMax[1];
    return true;
}

// The low polygon bits are left at 0, ready for an index to be OR-ed in. With 10 polygon and 7
// tile bits, salt 1 and slot 3 give 131072 + 3072 = 134144.
NavPolygonRef NavMeshTileSet::RefBaseOfTile(const NavMeshTile* tile) const
{
    if (tile == nullptr)
        return 0;
    const uint32_t index = uint32_t(tile - m_Slots);
    return (tile->salt << (m_PolygonBits + m_TileBits)) | (index << m_PolygonBits);
}

// Fails for a stale ref and for ordinary ground polygons. record is optional; if given, a missing
// record is a failure too.
NavMeshStatus NavMeshTileSet::ResolveOffMesh(NavPolygonRef ref, NavMeshTile** tile, NavMeshPolygon** polygon,
                                             NavOffMeshRecord** record) const
{
    const NavMeshTile* found;
    const NavMeshPolygon* foundPolygon;
    if (NavStatusFailed(ResolveRef(ref, &found, &foundPolygon)) || !foundPolygon->IsOffMesh())
        return kNavFailure;
    // The set owns its slots; the query side only reads through const.
    *tile = const_cast<NavMeshTile*>(found);
    *polygon = const_cast<NavMeshPolygon*>(foundPolygon);
    if (record == nullptr)
        return kNavSuccess;
    *record = const_cast<NavOffMeshRecord*>(OffMeshRecordOf(found, PolygonIndexOfRef(ref)));
    return *record != nullptr ? kNavSuccess : kNavFailure;
}

// Connection polygons are numbered in a row from offMeshBase. With base 40 and three connections,
// polygon 41 is record 1, while 39 and 43 give null. The signed 64-bit difference keeps a polygon
// below the base negative instead of wrapping.
const NavOffMeshRecord* NavMeshTileSet::OffMeshRecordOf(const NavMeshTile* tile, uint32_t polygonIndex) const
{
    const int64_t k = int64_t(polygonIndex) - tile->header->offMeshBase;
    if (k < 0 || k >= tile->header->offMeshConnectionCount)
        return nullptr;
    return &tile->offMeshRecords[k];
}

// Gives the endpoints in travel order for an agent coming from fromRef. The stored order is kept
// if the start's link leads to fromRef or if there is no such link; otherwise the two are swapped.
NavMeshStatus NavMeshTileSet::GetOffMeshConnectionEndpoints(NavPolygonRef fromRef, NavPolygonRef connectionRef, float* start,
                                                            float* end) const
{
    NavMeshTile* tile;
    NavMeshPolygon* polygon;
    if (NavStatusFailed(ResolveOffMesh(connectionRef, &tile, &polygon)))
        return kNavFailure;
    int first = 0;
    int second = 1;
    for (uint32_t i = polygon->firstLink; i != kNavNullLink; i = tile->links[i].next)
    {
        // Edge 0 marks the link to the ground at the connection's start, so that link alone
        // decides the direction.
        if (tile->links[i].edge == 0)
        {
            if (tile->links[i].ref != fromRef)
            {
                first = 1;
                second = 0;
            }
            break;
        }
    }
    NavVCopy(start, &tile->vertices[polygon->vertices[first] * 3]);
    NavVCopy(end, &tile->vertices[polygon->vertices[second] * 3]);
    return kNavSuccess;
}

void NavMeshTileSet::AdvanceChangeCounter()
{
    // Skips 0 when wrapping, going from -1 to 1, and starts at 1, so 0 is never a current value.
    // The unsigned addition avoids signed overflow.
    m_ChangeCounter = m_ChangeCounter == -1 ? 1 : int32_t(uint32_t(m_ChangeCounter) + 1u);
}

// Returns failure if the connection is already in the wanted state, so the change counter moves
// only on a real change.
NavMeshStatus NavMeshTileSet::SetOffMeshConnectionActivated(NavPolygonRef ref, bool activated)
{
    NavMeshTile* tile;
    NavMeshPolygon* polygon;
    if (NavStatusFailed(ResolveOffMesh(ref, &tile, &polygon)))
        return kNavFailure;
    // A reference into the tile data, so the assignment below changes the polygon itself.
    uint16_t& state = polygon->OffMeshState();
    if (((state & kNavOffMeshActivated) != 0) == activated)
        return kNavFailure;
    state = activated ? (state | kNavOffMeshActivated) : (state & ~kNavOffMeshActivated);
    AdvanceChangeCounter();
    return kNavSuccess;
}

// Unlike activation, this succeeds even without a change and leaves the change counter alone.
NavMeshStatus NavMeshTileSet::SetOffMeshConnectionOccupied(NavPolygonRef ref, bool occupied)
{
    NavMeshTile* tile;
    NavMeshPolygon* polygon;
    if (NavStatusFailed(ResolveOffMesh(ref, &tile, &polygon)))
        return kNavFailure;
    uint16_t& state = polygon->OffMeshState();
    state = occupied ? (state | kNavOffMeshOccupied) : (state & ~kNavOffMeshOccupied);
    return kNavSuccess;
}

NavMeshStatus NavMeshTileSet::GetOffMeshConnectionState(NavPolygonRef ref, uint16_t* state) const
{
    NavMeshTile* tile;
    NavMeshPolygon* polygon;
    if (NavStatusFailed(ResolveOffMesh(ref, &tile, &polygon)))
        return kNavFailure;
    *state = polygon->OffMeshState();
    return kNavSuccess;
}

NavMeshStatus NavMeshTileSet::GetOffMeshConnectionKind(NavPolygonRef ref, uint16_t* kind) const
{
    NavMeshTile* tile;
    NavMeshPolygon* polygon;
    if (NavStatusFailed(ResolveOffMesh(ref, &tile, &polygon)))
        return kNavFailure;
    *kind = polygon->OffMeshKind();
    return kNavSuccess;
}

NavMeshStatus NavMeshTileSet::SetOffMeshConnectionUserID(NavPolygonRef ref, uint32_t userID)
{
    NavMeshTile* tile;
    NavMeshPolygon* polygon;
    NavOffMeshRecord* record;
    if (NavStatusFailed(ResolveOffMesh(ref, &tile, &polygon, &record)))
        return kNavFailure;
    record->userID = userID;
    // The flag tells a stored ID of 0 apart from one that was never set.
    polygon->OffMeshState() |= kNavOffMeshUserIDStored;
    return kNavSuccess;
}

// A connection without a stored ID fails with the extra kNavNoUserID bit, so callers can tell this
// from a bad ref.
NavMeshStatus NavMeshTileSet::GetOffMeshConnectionUserID(NavPolygonRef ref, uint32_t* userID) const
{
    NavMeshTile* tile;
    NavMeshPolygon* polygon;
    if (NavStatusFailed(ResolveOffMesh(ref, &tile, &polygon)))
        return kNavFailure;
    if ((polygon->OffMeshState() & kNavOffMeshUserIDStored) == 0)
        return kNavFailure | kNavNoUserID;
    NavOffMeshRecord* record;
    if (NavStatusFailed(ResolveOffMesh(ref, &tile, &polygon, &record)))
        return kNavFailure;
    *userID = record->userID;
    return kNavSuccess;
}

// A cost of 0 or more is stored and switched on by the flag; a negative one removes the override.
// Passing the stored value again returns failure without advancing the counter.
NavMeshStatus NavMeshTileSet::SetOffMeshConnectionCostOverride(NavPolygonRef ref, float cost)
{
    NavMeshTile* tile;
    NavMeshPolygon* polygon;
    NavOffMeshRecord* record;
    if (NavStatusFailed(ResolveOffMesh(ref, &tile, &polygon, &record)))
        return kNavFailure;
    // The given value is compared, so -5 over a stored -1 still counts as a change.
    if (record->costOverride == cost)
        return kNavFailure;
    // A cost of 2.5 is stored as it is and sets the flag, while -5 is stored as -1 and clears it.
    record->costOverride = cost >= 0 ? cost : -1.0f;
    uint16_t& state = polygon->OffMeshState();
    state = cost >= 0 ? (state | kNavOffMeshCostOverride) : (state & ~kNavOffMeshCostOverride);
    AdvanceChangeCounter();
    return kNavSuccess;
}
