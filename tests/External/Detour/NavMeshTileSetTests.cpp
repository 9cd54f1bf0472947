/*
 * Checks the tile set from its bytes upward: the blob layout, the refusal of wrong headers, the
 * packing of salt, slot and polygon into references, the restoring of slots, the state of off-mesh
 * connections, and memory use. Blobs are written by hand, produced by the builder, or produced and
 * then patched at known offsets. The state test is one long sequence in which each step starts
 * from what the previous one left. The last test covers the node limits of the path query.
 */
#include "NavMeshTestContext.h"

#include "External/Detour/Include/DetourAlloc.h"
#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Support/HexBytes.h"

#include <cstring>

namespace
{
// One unit square in cell (0, 0), field by field.
const char* const kOneSquareBlob =
    // blob header: magic "TESM", version 1, one tile, origin 0, tile 1 x 1, 1 tile, 1 polygon
    "5445534d 01000000 01000000 00000000 00000000 00000000 0000803f 0000803f 01000000 01000000"
    // entry: reference 1 (salt 1, slot 0), 424 bytes
    "01000000 a8010000"
    // tile header: magic "VAND", version 13, cell (0, 0) layer 0, user word 0
    "56414e44 0d000000 00000000 00000000 00000000 00000000"
    // 1 polygon, 4 vertices, 16 link slots, 1 detail mesh, 0 detail vertices, 2 detail triangles,
    // 1 bounds node, 0 off-mesh connections from polygon 1, flags 0
    "01000000 04000000 10000000 01000000 00000000 02000000 01000000 00000000 01000000 00000000"
    // agent height 2, radius 0.5, climb 0.4; bounds (0, 0, 0)-(1, 0, 1); quantisation 16384
    "00000040 0000003f cdcccc3e 00000000 00000000 00000000 0000803f 00000000 0000803f 00008046"
    // vertices (0,0,1) (1,0,1) (1,0,0) (0,0,0): the inside lies right of each edge
    "00000000 00000000 0000803f 0000803f 00000000 0000803f 0000803f 00000000 00000000 00000000 00000000 00000000"
    // polygon: no link yet, vertices 0 1 2 3, border sides 2 0 6 4, flags 1, 4 vertices, area 0 ground
    "ffffffff 0000 0100 0200 0300 0000 0000 0280 0080 0680 0480 0000 0000 01000000 04 00 0000";
// ... then 16 empty link slots, and:
const char* const kOneSquareTail =
    // detail mesh: vertices from 0, triangles from 0, 0 vertices, 2 triangles
    "00000000 00000000 0000 0200"
    // the polygon's fan: (0 1 2) (0 2 3)
    "0000 0100 0200 0000 0000 0200 0300 0000"
    // one leaf over the whole tile: (0,0,0)-(16384,0,16384), polygon 0
    "0000 0000 0000 0040 0000 0040 00000000";

// Joins the head, the link slots and the tail into 472 bytes: 40 of blob header, 8 of entry header
// and the 424 the entry declares.
std::vector<uint8_t> HandWrittenOneSquare()
{
    std::vector<uint8_t> bytes = FromHex(kOneSquareBlob);
    // 16 slots of 12 bytes, all zero, because links are made when the tile is loaded.
    bytes.insert(bytes.end(), 16 * 12, 0);
    const std::vector<uint8_t> tail = FromHex(kOneSquareTail);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

// Just a header with no entries behind it, enough for tests that use a tile count of 0 or fail on
// the magic or version.
std::vector<uint8_t> BlobHeader(uint32_t magic, int32_t version, int32_t tileCount, int maxTiles, int maxPolygons)
{
    // Zeroed first, so the fields not set below, such as the origin, have a fixed value.
    NavMeshTileSetBlobHeader header = {};
    header.magic = magic;
    header.version = version;
    header.tileCount = tileCount;
    header.params.tileWidth = header.params.tileDepth = 1;
    header.params.maxTiles = maxTiles;
    header.params.maxPolygons = maxPolygons;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&header);
    return std::vector<uint8_t>(bytes, bytes + sizeof(header));
}

NavMeshStatus Load(const std::vector<uint8_t>& blob)
{
    NavMeshTileSet* tileSet = CreateNavMeshTileSet();
    const NavMeshStatus status = tileSet->LoadFromBlob(blob.data(), int(blob.size()), 0);
    DestroyNavMeshTileSet(tileSet);
    return status;
}

// The two maxima set how many bits of a reference go to the slot and to the polygon; the salt gets
// the rest of the 32.
NavMeshTileSetParams Params(int maxTiles, int maxPolygons)
{
    NavMeshTileSetParams params = {};
    params.tileWidth = params.tileDepth = 1;
    params.maxTiles = maxTiles;
    params.maxPolygons = maxPolygons;
    return params;
}
} // namespace

TEST(NavMeshTileSet, HandWrittenOneSquareTileEqualsTheBuildersBytesAndLoads)
{
    const std::vector<uint8_t> expected = HandWrittenOneSquare();
    const std::vector<uint8_t> built = BuildBlob(Soup(1, 1, Json::array({Square(0, 0, 1)})));
    // Compared as hex text, so a mismatch prints in the same form as the literals above.
    EXPECT_EQ(ToHex(expected), ToHex(built));

    TestNavMesh mesh(expected);
    ASSERT_EQ(kNavSuccess, mesh.LoadStatus());
    EXPECT_EQ(1, mesh.TileSet().GetTileCount());
    const NavPolygonRef ref = mesh.PolygonAt(0.5f, 0, 0.5f);
    // One tile and one polygon need no bits of their own, so the reference is the bare salt, 1.
    EXPECT_EQ(1u, ref);
    // Four border edges, no neighbours: nothing linked.
    EXPECT_TRUE(mesh.LinksOf(ref).empty());
}

TEST(NavMeshTileSet, EmptyBlobLoadsWithoutSlots)
{
    NavMeshTileSet* tileSet = CreateNavMeshTileSet();
    // The parameters allow one tile, but the tile count is 0, and the slots follow the count.
    const std::vector<uint8_t> blob = BlobHeader(kNavTileSetMagic, 1, 0, 1, 1);
    EXPECT_EQ(kNavSuccess, tileSet->LoadFromBlob(blob.data(), int(blob.size()), 0));
    EXPECT_EQ(0, tileSet->GetTileCount());
    EXPECT_EQ(0, tileSet->GetTileCapacity());
    // Slot numbers outside the range, here 0 as well as -1, give null.
    EXPECT_EQ(nullptr, tileSet->TileInSlot(0));
    EXPECT_EQ(nullptr, tileSet->TileInSlot(-1));
    // The same reference is valid in the one-square set above; here there is no slot for it to
    // name.
    EXPECT_FALSE(tileSet->IsRefValid(1));
    DestroyNavMeshTileSet(tileSet);
}

TEST(NavMeshTileSet, WrongMagicOrVersionIsRefused)
{
    EXPECT_EQ(kNavFailure | kNavWrongMagic, Load(BlobHeader(0x12345678, 1, 0, 1, 1)));
    EXPECT_EQ(kNavFailure | kNavWrongVersion, Load(BlobHeader(kNavTileSetMagic, 2, 0, 1, 1)));

    std::vector<uint8_t> blob = BuildBlob(Soup(1, 1, Json::array({Square(0, 0, 1)})));
    // The tile's magic takes the first 4 bytes of its data and the version follows.
    const size_t tileVersion = sizeof(NavMeshTileSetBlobHeader) + sizeof(NavMeshTileEntryHeader) + 4;
    blob[tileVersion] = 7;
    EXPECT_EQ(kNavFailure | kNavWrongVersion, Load(blob));
    // The version is still wrong at this point, so the result shows that the magic is checked
    // first.
    blob[tileVersion - 4] = 0;
    EXPECT_EQ(kNavFailure | kNavWrongMagic, Load(blob));
}

TEST(NavMeshTileSet, SaltBitsFromTheReferenceWidths)
{
    NavMeshTileSet* tileSet = CreateNavMeshTileSet();
    // 12 tile bits and 12 polygon bits leave 8 salt bits: not enough.
    EXPECT_EQ(kNavFailure | kNavInvalidParam, tileSet->Init(Params(1 << 12, 1 << 12), 4));
    // 10 and 12 leave 10.
    EXPECT_EQ(kNavSuccess, tileSet->Init(Params(1 << 10, 1 << 12), 4));
    // Capacity comes from the second argument of Init, not from the 1024 tiles the parameters
    // allow.
    EXPECT_EQ(4, tileSet->GetTileCapacity());
    // Widths that would wrap past 32 bits fail the same way.
    EXPECT_EQ(kNavFailure | kNavInvalidParam, tileSet->Init(Params(1 << 20, 1 << 20), 4));
    DestroyNavMeshTileSet(tileSet);
}

TEST(NavMeshTileSet, ReferencesResolveOnlyWithTheirSaltSlotAndPolygon)
{
    // Three tiles (2 tile bits, one slot unused) of at most two polygons (1 polygon bit).
    TestNavMesh mesh(Soup(2, 1, Json::array({Square(0, 0, 1), Square(1, 0, 1), Square(2, 0, 1), Square(4, 0, 1)})));
    ASSERT_EQ(kNavSuccess, mesh.LoadStatus());
    const NavMeshTileSet& set = mesh.TileSet();
    // With tiles 2 wide, x 2.5 lies in cell 1, whose single square is polygon 0 of slot 1.
    const NavPolygonRef ref = mesh.PolygonAt(2.5f, 0, 0.5f);
    uint32_t salt, tile, polygon;
    set.SplitRef(ref, &salt, &tile, &polygon);
    EXPECT_EQ(1u, salt);
    EXPECT_EQ(1u, tile);
    EXPECT_EQ(0u, polygon);
    // The polygon takes bit 0, the slot bits 1 and 2, and the salt starts at bit 3: 8 + 2 = 10.
    EXPECT_EQ((1u << 3) | (1u << 1), ref);
    EXPECT_EQ(ref, set.RefBaseOfTile(set.TileInSlot(1)));
    EXPECT_EQ(0u, set.RefBaseOfTile(nullptr));

    struct Case
    {
        const char* name;
        NavPolygonRef ref;
        NavMeshStatus status;
    };
    // Each bad reference changes one part of the valid 10. Salt 2 gives 18. Slot 3 gives 14, which
    // two bits can express although the slots end at 2. Polygon 1 gives 11, but this tile holds
    // one polygon. Reference 0 fails without the invalid-parameter flag.
    const Case cases[] = {
        {"valid", ref, kNavSuccess},
        {"reference 0", 0, kNavFailure},
        {"stale salt", (2u << 3) | (1u << 1), kNavFailure | kNavInvalidParam},
        {"slot beyond the slots", (1u << 3) | (3u << 1), kNavFailure | kNavInvalidParam},
        {"polygon beyond the tile's count", (1u << 3) | (1u << 1) | 1u, kNavFailure | kNavInvalidParam},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const NavMeshTile* resolvedTile = nullptr;
        const NavMeshPolygon* resolvedPolygon = nullptr;
        EXPECT_EQ(c.status, set.ResolveRef(c.ref, &resolvedTile, &resolvedPolygon));
        // Both functions must agree on every case.
        EXPECT_EQ(c.status == kNavSuccess, set.IsRefValid(c.ref));
    }
}

TEST(NavMeshTileSet, PlacingASecondTileInTheSameCellFails)
{
    TestNavMesh mesh(Soup(1, 1, Json::array({Square(0, 0, 1)})));
    ASSERT_EQ(kNavSuccess, mesh.LoadStatus());
    const NavMeshTile* tile = mesh.TileSet().TileInSlot(0);
    // The bytes of the placed tile itself, so the copy has the same cell and layer.
    std::vector<uint8_t> copy(tile->data, tile->data + tile->dataSize);
    // The data is well formed, so the failure carries no invalid-parameter flag; the cell is
    // simply taken.
    EXPECT_EQ(kNavFailure, mesh.TileSet().PlaceTile(copy.data(), int(copy.size()), 0, 0, nullptr));
}

TEST(NavMeshTileSet, RestoringASlotThatIsNotFreeFails)
{
    // Two tiles whose entries both name slot 0.
    std::vector<uint8_t> blob = BuildBlob(Soup(1, 1, Json::array({Square(0, 0, 1), Square(1, 0, 1)})));
    NavMeshTileEntryHeader first;
    std::memcpy(&first, &blob[sizeof(NavMeshTileSetBlobHeader)], sizeof(first));
    // The second entry begins right after the first tile's data, whose size stands in the first
    // entry.
    const size_t second = sizeof(NavMeshTileSetBlobHeader) + sizeof(first) + size_t(first.dataSize);
    // The reference is the first field of an entry, so it is overwritten at the entry's start.
    std::memcpy(&blob[second], &first.tileRef, sizeof(first.tileRef));

    NavMeshTileSet* tileSet = CreateNavMeshTileSet();
    // A named slot that is already in use is reported as out of memory, although slot 1 is still
    // free.
    EXPECT_EQ(kNavFailure | kNavOutOfMemory, tileSet->LoadFromBlob(blob.data(), int(blob.size()), 0));
    // The tile placed before the failure stays.
    EXPECT_NE(nullptr, tileSet->TileInSlot(0)->header);
    EXPECT_EQ(nullptr, tileSet->TileInSlot(1)->header);
    DestroyNavMeshTileSet(tileSet);
}

TEST(NavMeshTileSet, SlotsAndSaltsAreRestoredFromTheBlob)
{
    // The second entry names slot 0 with salt 5; the first takes slot 1.
    std::vector<uint8_t> blob = BuildBlob(Soup(1, 1, Json::array({Square(0, 0, 1), Square(1, 0, 1)})));
    NavMeshTileEntryHeader first;
    std::memcpy(&first, &blob[sizeof(NavMeshTileSetBlobHeader)], sizeof(first));
    const size_t second = sizeof(NavMeshTileSetBlobHeader) + sizeof(first) + size_t(first.dataSize);
    // Two tiles take one slot bit and single polygons take none, so this value is 3 and the next
    // one 10.
    const uint32_t slot1 = (1u << 1) | 1u; // salt 1 above the one tile bit, slot 1
    const uint32_t slot0salt5 = 5u << 1;
    std::memcpy(&blob[sizeof(NavMeshTileSetBlobHeader)], &slot1, 4);
    std::memcpy(&blob[second], &slot0salt5, 4);
    TestNavMesh mesh(blob);
    ASSERT_EQ(kNavSuccess, mesh.LoadStatus());
    EXPECT_EQ(5u, mesh.TileSet().TileInSlot(0)->salt);
    // Cell 1 belongs to the second square, so the tiles did change places.
    EXPECT_EQ(1, mesh.TileSet().TileInSlot(0)->header->x);
    // Polygon 0 with no polygon bits adds nothing, which makes the polygon's reference equal to
    // the tile's.
    EXPECT_EQ(slot0salt5, mesh.PolygonAt(1.5f, 0, 0.5f));
    EXPECT_EQ(slot1, mesh.PolygonAt(0.5f, 0, 0.5f));
}

TEST(NavMeshTileSet, OffMeshConnectionState)
{
    TestNavMesh mesh(Soup(4, 1, Json::array({Square(0, 0, 1), Square(3, 0, 1)}), Json::array({OffMeshLink({0.5f, 0, 0.5f}, {3.5f, 0, 0.5f})})));
    ASSERT_EQ(kNavSuccess, mesh.LoadStatus());
    NavMeshTileSet& set = mesh.TileSet();
    const NavPolygonRef connection = mesh.OffMeshConnections().at(0);
    const NavPolygonRef ground = mesh.PolygonAt(0.5f, 0, 0.5f);
    uint16_t state = 0;
    ASSERT_EQ(kNavSuccess, set.GetOffMeshConnectionState(connection, &state));
    EXPECT_EQ(kNavOffMeshActivated, state);
    EXPECT_EQ(kNavFailure, set.GetOffMeshConnectionState(ground, &state));
    // Reference 0 names no connection and fails too.
    EXPECT_EQ(kNavFailure, set.SetOffMeshConnectionActivated(0, false));

    // The same value again fails and leaves the counter.
    const int32_t counter = set.GetChangeCounter();
    // A loaded set starts at 1. The value is kept because the next checks count from it.
    EXPECT_EQ(1, counter);
    EXPECT_EQ(kNavFailure, set.SetOffMeshConnectionActivated(connection, true));
    EXPECT_EQ(counter, set.GetChangeCounter());
    EXPECT_EQ(kNavSuccess, set.SetOffMeshConnectionActivated(connection, false));
    EXPECT_EQ(counter + 1, set.GetChangeCounter());
    EXPECT_EQ(kNavSuccess, set.SetOffMeshConnectionActivated(connection, true));
    EXPECT_EQ(counter + 2, set.GetChangeCounter());

    // The counter skips 0 when it wraps.
    NavMeshTileSetTestAccess::SetChangeCounter(&set, -1);
    // Adding 1 to -1 would give 0, so the counter goes on to 1.
    EXPECT_EQ(kNavSuccess, set.SetOffMeshConnectionActivated(connection, false));
    EXPECT_EQ(1, set.GetChangeCounter());

    // Occupied leaves the counter alone.
    EXPECT_EQ(kNavSuccess, set.SetOffMeshConnectionOccupied(connection, true));
    set.GetOffMeshConnectionState(connection, &state);
    // An exact comparison works because the connection was deactivated just before, which leaves
    // this one bit.
    EXPECT_EQ(kNavOffMeshOccupied, state);
    EXPECT_EQ(1, set.GetChangeCounter());

    // Cost override: stored with bit 3; a negative value stores -1 and clears it.
    EXPECT_EQ(kNavSuccess, set.SetOffMeshConnectionCostOverride(connection, 3));
    set.GetOffMeshConnectionState(connection, &state);
    // Tested by bit, since the occupied bit is still set.
    EXPECT_TRUE(state & kNavOffMeshCostOverride);
    EXPECT_EQ(2, set.GetChangeCounter());
    EXPECT_EQ(kNavSuccess, set.SetOffMeshConnectionCostOverride(connection, -5));
    set.GetOffMeshConnectionState(connection, &state);
    EXPECT_FALSE(state & kNavOffMeshCostOverride);
    const NavMeshTile* tile = mesh.TileOf(connection);
    // Any negative cost is stored as -1, so the -5 given above is not what the record holds.
    EXPECT_EQ(-1.0f, set.OffMeshRecordOf(tile, set.PolygonIndexOfRef(connection))->costOverride);
    EXPECT_EQ(3, set.GetChangeCounter());
    // The stored value is already -1, so this is no change: it fails and the counter stays, as
    // with repeated activation.
    EXPECT_EQ(kNavFailure, set.SetOffMeshConnectionCostOverride(connection, -1));
    EXPECT_EQ(3, set.GetChangeCounter());

    // User ID.
    uint32_t userID = 0;
    // Until an ID is set, the failure has its own flag, apart from the plain failure for a ground
    // polygon.
    EXPECT_EQ(kNavFailure | kNavNoUserID, set.GetOffMeshConnectionUserID(connection, &userID));
    EXPECT_EQ(kNavSuccess, set.SetOffMeshConnectionUserID(connection, 0xDEADBEEF));
    EXPECT_EQ(kNavSuccess, set.GetOffMeshConnectionUserID(connection, &userID));
    EXPECT_EQ(0xDEADBEEFu, userID);
    EXPECT_EQ(kNavFailure, set.SetOffMeshConnectionUserID(ground, 1));

    // Starts at 1, so reading 0 afterwards shows that the call wrote it.
    uint16_t kind = 1;
    EXPECT_EQ(kNavSuccess, set.GetOffMeshConnectionKind(connection, &kind));
    EXPECT_EQ(0, kind);
}

TEST(NavMeshTileSet, AllMemoryIsNavigationMemoryAndIsGivenBack)
{
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(kMemNavigation);
    ASSERT_NE(nullptr, allocator);
    // Built before the first measurement, so whatever the builder allocates stays out of the
    // comparison.
    const std::vector<uint8_t> blob = BuildBlob(CorridorSoup(10));
    const size_t bytesBefore = allocator->GetAllocatedBytes();
    const unsigned blocksBefore = allocator->GetNumberOfAllocations();
    {
        NavMeshTileSet* tileSet = CreateNavMeshTileSet();
        ASSERT_EQ(kNavSuccess, tileSet->LoadFromBlob(blob.data(), int(blob.size()), 0));
        NavMeshPathQuery* query = CreateNavMeshPathQuery();
        ASSERT_EQ(kNavSuccess, query->Init(tileSet, 2048));
        EXPECT_TRUE(allocator->Contains(tileSet));
        EXPECT_TRUE(allocator->Contains(query));
        EXPECT_TRUE(allocator->Contains(tileSet->TileInSlot(0)->data));
        // The tile data alone nearly fills the blob's size; slots and query pools come on top of
        // it.
        EXPECT_GT(allocator->GetAllocatedBytes(), bytesBefore + blob.size());
        // Re-initialising with fewer nodes keeps the pools.
        const unsigned blocks = allocator->GetNumberOfAllocations();
        // The pools made for 2048 nodes are large enough for 100, so the number of blocks must not
        // change.
        EXPECT_EQ(kNavSuccess, query->Init(tileSet, 100));
        EXPECT_EQ(blocks, allocator->GetNumberOfAllocations());
        DestroyNavMeshPathQuery(query);
        DestroyNavMeshTileSet(tileSet);
    }
    // Bytes and blocks are compared separately; both must be back where they were.
    EXPECT_EQ(bytesBefore, allocator->GetAllocatedBytes());
    EXPECT_EQ(blocksBefore, allocator->GetNumberOfAllocations());

    // Freeing or destroying null is allowed and does nothing.
    NavFree(nullptr);
    DestroyNavMeshTileSet(nullptr);
    DestroyNavMeshPathQuery(nullptr);
    // 24 is not a multiple of 16, so the alignment cannot come from the size.
    void* block = NavAlloc(24);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % 16);
    NavFree(block);
}

TEST(NavMeshPathQuery, InitRefusesNodeCountsBeyondSixteenBitIndices)
{
    TestNavMesh mesh(CorridorSoup(2));
    NavMeshPathQuery* query = CreateNavMeshPathQuery();
    // The largest 16-bit value is refused and 65534 is the highest count accepted. The same query
    // takes it after two refusals, so a failed Init does not spoil the object.
    EXPECT_EQ(kNavFailure | kNavInvalidParam, query->Init(&mesh.TileSet(), 65535));
    EXPECT_EQ(kNavFailure | kNavInvalidParam, query->Init(&mesh.TileSet(), 0));
    EXPECT_EQ(kNavSuccess, query->Init(&mesh.TileSet(), 65534));
    DestroyNavMeshPathQuery(query);
}
