// Tile data from outside is checked before it is used in place: each broken
// count or index below is refused with kNavInvalidParam and nothing reads
// past the bytes (the fuzz target runs the same checks under AddressSanitizer).
#include "NavMeshTestContext.h"

#include "External/Detour/Source/NavMeshTileValidation.h"

#include <cstring>
#include <functional>

namespace
{
// Two unit squares in one tile of 2 x 1, joined by an off-mesh link. That gives ground polygons 0
// and 1, off-mesh polygon 2, one record and one detail vertex, so the edits below have something
// of each kind to break.
Json CheckedSoup()
{
    Json detailed = Square(0, 0, 1);
    // Indices 0 to 3 name the square's own corners and 4 the added detail vertex, which makes 5
    // the first index out of range.
    detailed["detail"] = {{"vertices", {{0.5, 0.2, 0.5}}}, {"triangles", {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}}}};
    return Soup(2, 1, Json::array({detailed, Square(1, 0, 1)}), Json::array({OffMeshLink({0.5f, 0, 0.5f}, {1.5f, 0, 0.5f})}));
}

// The one tile of a blob, for editing in place.
class TileBytes
{
public:
    // Keeps a reference, so edits land in the caller's vector. Addresses are taken afresh in each
    // accessor, because resizing the vector may move its bytes.
    explicit TileBytes(std::vector<uint8_t>& blob) : m_Blob(blob) {}

    NavMeshTileSetBlobHeader& Blob() { return *reinterpret_cast<NavMeshTileSetBlobHeader*>(&m_Blob[0]); }
    NavMeshTileEntryHeader& Entry() { return *reinterpret_cast<NavMeshTileEntryHeader*>(&m_Blob[kEntry]); }
    NavMeshTileHeader& Header() { return *reinterpret_cast<NavMeshTileHeader*>(&m_Blob[kData]); }
    NavMeshTileSections Sections()
    {
        NavMeshTileSections sections;
        // The offsets follow from the counts now in the header. After an edit to a count, the
        // accessors that use sections look in different places, so reach the sections first.
        ComputeTileSections(Header(), &sections);
        return sections;
    }
    NavMeshPolygon& Polygon(int i) { return At<NavMeshPolygon>(Sections().polygons)[i]; }
    NavMeshDetailSubMesh& DetailMesh(int i) { return At<NavMeshDetailSubMesh>(Sections().detailMeshes)[i]; }
    NavMeshDetailTriangle& DetailTriangle(int i) { return At<NavMeshDetailTriangle>(Sections().detailTriangles)[i]; }
    NavMeshBoundsNode& Node(int i) { return At<NavMeshBoundsNode>(Sections().boundsNodes)[i]; }
    NavOffMeshRecord& Record(int i) { return At<NavOffMeshRecord>(Sections().offMeshRecords)[i]; }

private:
    static const size_t kEntry = sizeof(NavMeshTileSetBlobHeader);
    // With a blob header of 40 bytes and an entry header of 8, the first tile's data starts at
    // byte 48; section offsets count from there.
    static const size_t kData = kEntry + sizeof(NavMeshTileEntryHeader);

    template<class T>
    T* At(int64_t offset)
    {
        return reinterpret_cast<T*>(&m_Blob[kData + size_t(offset)]);
    }

    std::vector<uint8_t>& m_Blob;
};

NavMeshStatus LoadBlob(const std::vector<uint8_t>& blob)
{
    // A new tile set for each load, so a refused blob leaves nothing behind for the next case.
    NavMeshTileSet* tileSet = CreateNavMeshTileSet();
    const NavMeshStatus status = tileSet->LoadFromBlob(blob.data(), int(blob.size()), 0);
    DestroyNavMeshTileSet(tileSet);
    return status;
}
} // namespace

TEST(NavMeshTileDataCheck, EveryBrokenCountOrIndexIsRefused)
{
    const std::vector<uint8_t> original = BuildBlob(CheckedSoup());
    // The unedited bytes must load, or a refusal further down would prove nothing about the edit.
    ASSERT_EQ(kNavSuccess, LoadBlob(original));
    {
        std::vector<uint8_t> blob = original;
        TileBytes tile(blob);
        // The layout the cases count on: polygon 2 is the off-mesh one, and bounds node 0 is an
        // inner node with a negative skip, followed by two leaves.
        ASSERT_EQ(3, tile.Header().polygonCount);
        ASSERT_EQ(2, tile.Header().offMeshBase);
        ASSERT_EQ(3, tile.Header().boundsNodeCount);
        ASSERT_LT(tile.Node(0).index, 0);
    }

    struct Case
    {
        const char* name;
        // Gets the vector as well as the view, since shortening the blob needs the vector itself.
        std::function<void(std::vector<uint8_t>&, TileBytes&)> edit;
    };
    // Many edits take the first value past a limit. Neighbour codes are polygon index plus one, so
    // with 3 polygons the code 4 is one too far. From node 0 a skip of 4 passes the end of the 3
    // nodes. A tile count of 2 asks for a second entry where the bytes stop. A polygon maximum of
    // 1 leaves no reference bits to tell 3 polygons apart.
    const Case cases[] = {
        {"blob shorter than its header", [](std::vector<uint8_t>& blob, TileBytes&) { blob.resize(39); }},
        {"negative tile count", [](std::vector<uint8_t>&, TileBytes& t) { t.Blob().tileCount = -1; }},
        {"more tiles than the bytes hold", [](std::vector<uint8_t>&, TileBytes& t) { t.Blob().tileCount = 1000; }},
        {"entry header past the end", [](std::vector<uint8_t>&, TileBytes& t) { t.Blob().tileCount = 2; }},
        {"negative data size", [](std::vector<uint8_t>&, TileBytes& t) { t.Entry().dataSize = -4; }},
        {"data past the end", [](std::vector<uint8_t>&, TileBytes& t) { t.Entry().dataSize += 4; }},
        {"data smaller than a tile header", [](std::vector<uint8_t>&, TileBytes& t) { t.Entry().dataSize = 50; }},
        {"negative section count", [](std::vector<uint8_t>&, TileBytes& t) { t.Header().detailVertexCount = -1; }},
        {"sections past the data", [](std::vector<uint8_t>&, TileBytes& t) { t.Header().boundsNodeCount += 1; }},
        {"polygon count past the reference bits", [](std::vector<uint8_t>&, TileBytes& t) { t.Blob().params.maxPolygons = 1; }},
        {"vertex index past the vertices",
         [](std::vector<uint8_t>&, TileBytes& t) { t.Polygon(0).vertices[1] = uint16_t(t.Header().vertexCount); }},
        {"ground polygon of two vertices", [](std::vector<uint8_t>&, TileBytes& t) { t.Polygon(0).vertexCount = 2; }},
        {"ground polygon of seven vertices", [](std::vector<uint8_t>&, TileBytes& t) { t.Polygon(0).vertexCount = 7; }},
        {"off-mesh polygon of three vertices", [](std::vector<uint8_t>&, TileBytes& t) { t.Polygon(2).vertexCount = 3; }},
        {"polygon type 2", [](std::vector<uint8_t>&, TileBytes& t) { t.Polygon(0).areaAndType = 2 << 6; }},
        {"area beyond the filter's costs", [](std::vector<uint8_t>&, TileBytes& t) { t.Polygon(0).areaAndType = 32; }},
        {"neighbour past the polygons", [](std::vector<uint8_t>&, TileBytes& t) { t.Polygon(0).neighbours[0] = 4; }},
        {"border toward side 8", [](std::vector<uint8_t>&, TileBytes& t) { t.Polygon(0).neighbours[0] = 0x8008; }},
        {"fewer detail meshes than ground polygons", [](std::vector<uint8_t>&, TileBytes& t) { t.Header().detailMeshCount = 1; }},
        {"detail triangles past the count", [](std::vector<uint8_t>&, TileBytes& t) { t.DetailMesh(1).triangleCount = 100; }},
        {"detail triangle base past the count", [](std::vector<uint8_t>&, TileBytes& t) { t.DetailMesh(1).triangleBase = 0xFFFFFFFF; }},
        {"detail vertex past the detail vertices",
         [](std::vector<uint8_t>&, TileBytes& t) { t.DetailTriangle(0).vertices[2] = 5; }},
        {"bounds leaf past the polygons", [](std::vector<uint8_t>&, TileBytes& t) { t.Node(1).index = 3; }},
        {"bounds skip past the end", [](std::vector<uint8_t>&, TileBytes& t) { t.Node(0).index = -4; }},
        {"bounds skip of the lowest integer", [](std::vector<uint8_t>&, TileBytes& t) { t.Node(0).index = INT32_MIN; }},
        {"negative off-mesh base", [](std::vector<uint8_t>&, TileBytes& t) { t.Header().offMeshBase = -1; }},
        {"off-mesh records past the polygons", [](std::vector<uint8_t>&, TileBytes& t) { t.Header().offMeshBase = 3; }},
        {"record of a ground polygon", [](std::vector<uint8_t>&, TileBytes& t) { t.Record(0).polygon = 0; }},
        {"record of a polygon past the count", [](std::vector<uint8_t>&, TileBytes& t) { t.Record(0).polygon = 3; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts again from the good bytes, so exactly one thing is broken at a time.
        std::vector<uint8_t> blob = original;
        TileBytes tile(blob);
        c.edit(blob, tile);
        // The whole status is compared, so a refusal for another reason, such as a wrong version,
        // fails the case.
        EXPECT_EQ(kNavFailure | kNavInvalidParam, LoadBlob(blob));
    }
}

TEST(NavMeshTileDataCheck, PlaceTileRefusesMisalignedOrShortData)
{
    const std::vector<uint8_t> blob = BuildBlob(Soup(1, 1, Json::array({Square(0, 0, 1)})));
    NavMeshTileSet* tileSet = CreateNavMeshTileSet();
    NavMeshTileSetParams params = {};
    params.tileWidth = params.tileDepth = 1;
    // Given by hand because PlaceTile is called without a blob header; Init's second argument
    // makes two slots.
    params.maxTiles = params.maxPolygons = 4;
    ASSERT_EQ(kNavSuccess, tileSet->Init(params, 2));
    const size_t data = sizeof(NavMeshTileSetBlobHeader) + sizeof(NavMeshTileEntryHeader);
    // One spare byte in front puts the tile data at an odd address, while the bytes themselves
    // stay correct.
    std::vector<uint8_t> shifted(blob.size() + 1);
    std::memcpy(&shifted[1], &blob[data], blob.size() - data);
    EXPECT_EQ(kNavFailure | kNavInvalidParam, tileSet->PlaceTile(&shifted[1], int(blob.size() - data), 0, 0, nullptr));
    EXPECT_EQ(kNavFailure | kNavInvalidParam, tileSet->PlaceTile(nullptr, 0, 0, 0, nullptr));
    std::vector<uint8_t> copy(blob.begin() + long(data), blob.end());
    // A tile header takes 104 bytes, so 103 is one short of it.
    EXPECT_EQ(kNavFailure | kNavInvalidParam, tileSet->PlaceTile(copy.data(), 103, 0, 0, nullptr));
    NavPolygonRef base = 0;
    // The same buffer with its full size is accepted, so the refusals above came from the address
    // and the size, and they left the cell free.
    EXPECT_EQ(kNavSuccess, tileSet->PlaceTile(copy.data(), int(copy.size()), 0, 0, &base));
    EXPECT_EQ(tileSet->RefBaseOfTile(tileSet->TileInSlot(0)), base);
    DestroyNavMeshTileSet(tileSet);
}
