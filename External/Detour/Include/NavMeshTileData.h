#pragma once
// The baked navigation formats. A tile-set blob holds tile entries; each
// tile's data is one block, a header followed by eight sections, used in
// place after one copy. Every value is little-endian and packed exactly as
// declared: the static_asserts pin sizes and offsets.

#include "External/Detour/Include/NavMeshStatus.h"

#include <cstddef>
#include <cstdint>

const uint32_t kNavTileSetMagic = 0x4D534554; // 'MSET'
const int32_t kNavTileSetVersion = 1;
const uint32_t kNavTileMagic = 0x444E4156; // 'DNAV'
const int32_t kNavTileVersion = 13;

const int kNavMaxPolygonVertices = 6;
const uint32_t kNavNullLink = 0xFFFFFFFF;
// Neighbour codes: 0 wall, 1..0x7FFF polygon (code - 1) of the same tile,
// kNavBorderEdge | side on the tile border toward that side.
const uint16_t kNavBorderEdge = 0x8000;
const uint8_t kNavInsideTile = 0xFF; // link side, and off-mesh side byte
const uint8_t kNavOffMeshLinkEdge = 0xFF;

enum NavPolygonType
{
    kNavPolygonGround = 0,
    kNavPolygonOffMesh = 1,
};

// Off-mesh connection state word bits.
const uint16_t kNavOffMeshActivated = 1;
const uint16_t kNavOffMeshOccupied = 2;
const uint16_t kNavOffMeshUserIDStored = 4;
const uint16_t kNavOffMeshCostOverride = 8;

const uint8_t kNavOffMeshBidirectional = 1;
// Header flag bit 0: the highest detail triangle gives the height, and the
// polygon's own fan stands in when no detail triangle holds the point.
const uint32_t kNavTileHeightMesh = 1;
// PlaceTile flag: the set frees the data.
const int kNavTileFreeData = 1;

struct NavMeshTileSetParams
{
    float origin[3]; // corner of tile cell (0, 0)
    float tileWidth; // along x
    float tileDepth; // along z
    int32_t maxTiles;    // only sizes the reference's tile bits
    int32_t maxPolygons; // only sizes the reference's polygon bits
};

struct NavMeshTileSetBlobHeader
{
    uint32_t magic;
    int32_t version;
    int32_t tileCount;
    NavMeshTileSetParams params;
};

struct NavMeshTileEntryHeader
{
    NavPolygonRef tileRef; // salt and slot; 0 with size 0 marks an empty entry
    int32_t dataSize;
};

struct NavMeshTileHeader
{
    uint32_t magic;
    int32_t version;
    int32_t x;
    int32_t y; // the grid's z direction
    int32_t layer;
    uint32_t userID; // not read
    int32_t polygonCount;
    int32_t vertexCount;
    int32_t linkSlotCount;
    int32_t detailMeshCount;
    int32_t detailVertexCount;
    int32_t detailTriangleCount;
    int32_t boundsNodeCount;
    int32_t offMeshConnectionCount;
    int32_t offMeshBase; // index of the first off-mesh connection polygon
    uint32_t flags;
    float agentHeight;
    float agentRadius;
    float agentClimb;
    float boundsMin[3];
    float boundsMax[3];
    float boundsQuantFactor; // world units to bounds-tree units
};

struct NavMeshPolygon
{
    uint32_t firstLink; // rebuilt at load
    // An off-mesh connection has two vertices and keeps its state word in
    // vertices[4] and its link kind in vertices[5].
    uint16_t vertices[kNavMaxPolygonVertices];
    uint16_t neighbours[kNavMaxPolygonVertices];
    uint32_t flags; // the layer mask filters test
    uint8_t vertexCount;
    uint8_t areaAndType; // area in the low 6 bits, type in the top 2

    uint8_t padding[2];

    int GetArea() const { return areaAndType & 0x3f; }
    int GetType() const { return areaAndType >> 6; }
    bool IsOffMesh() const { return GetType() == kNavPolygonOffMesh; }
    uint16_t& OffMeshState() { return vertices[4]; }
    uint16_t OffMeshState() const { return vertices[4]; }
    uint16_t OffMeshKind() const { return vertices[5]; }
};

struct NavMeshPolygonLink
{
    NavPolygonRef ref;
    uint32_t next; // next link of the owning polygon, or of the free list
    uint8_t edge;  // kNavOffMeshLinkEdge from a landing polygon into a connection
    uint8_t side;  // kNavInsideTile, else the border side 0..7
    uint8_t spanMin; // covered part of the edge in 1/255 steps
    uint8_t spanMax;
};

struct NavMeshDetailSubMesh
{
    uint32_t vertexBase;
    uint32_t triangleBase;
    uint16_t vertexCount; // not read
    uint16_t triangleCount;
};

// Three vertex indices and one word that is not read. An index below the
// polygon's vertex count names a polygon vertex, a larger one i the detail
// vertex (vertexBase + i - polygon vertex count).
struct NavMeshDetailTriangle
{
    uint16_t vertices[3];
    uint16_t unused;
};

struct NavMeshBoundsNode
{
    uint16_t boundsMin[3];
    uint16_t boundsMax[3];
    int32_t index; // polygon of a leaf (>= 0); minus the subtree's node count for an inner node
};

struct NavOffMeshRecord
{
    float start[3];
    float end[3];
    float radius; // how far the polygon under an end may be, horizontally
    float costOverride; // -1 for none
    uint16_t polygon;
    uint8_t flags; // kNavOffMeshBidirectional
    uint8_t side;  // side of the tile holding the end, kNavInsideTile for this tile
    uint32_t userID; // valid with kNavOffMeshUserIDStored
};

static_assert(sizeof(NavMeshTileSetParams) == 28, "NavMeshTileSetParams is 7 words");
static_assert(sizeof(NavMeshTileSetBlobHeader) == 40, "blob header");
static_assert(sizeof(NavMeshTileEntryHeader) == 8, "tile entry header");
static_assert(sizeof(NavMeshTileHeader) == 104, "tile header");
static_assert(offsetof(NavMeshTileHeader, polygonCount) == 24 && offsetof(NavMeshTileHeader, offMeshBase) == 56 &&
                  offsetof(NavMeshTileHeader, flags) == 60 && offsetof(NavMeshTileHeader, agentHeight) == 64 &&
                  offsetof(NavMeshTileHeader, boundsMin) == 76 && offsetof(NavMeshTileHeader, boundsMax) == 88 &&
                  offsetof(NavMeshTileHeader, boundsQuantFactor) == 100,
              "tile header layout");
static_assert(sizeof(NavMeshPolygon) == 36, "polygon");
static_assert(offsetof(NavMeshPolygon, vertices) == 4 && offsetof(NavMeshPolygon, neighbours) == 16 &&
                  offsetof(NavMeshPolygon, flags) == 28 && offsetof(NavMeshPolygon, vertexCount) == 32 &&
                  offsetof(NavMeshPolygon, areaAndType) == 33,
              "polygon layout");
static_assert(sizeof(NavMeshPolygonLink) == 12 && offsetof(NavMeshPolygonLink, edge) == 8 &&
                  offsetof(NavMeshPolygonLink, spanMax) == 11,
              "link");
static_assert(sizeof(NavMeshDetailSubMesh) == 12 && offsetof(NavMeshDetailSubMesh, triangleCount) == 10, "detail sub-mesh");
static_assert(sizeof(NavMeshDetailTriangle) == 8, "detail triangle");
static_assert(sizeof(NavMeshBoundsNode) == 16 && offsetof(NavMeshBoundsNode, index) == 12, "bounds node");
static_assert(sizeof(NavOffMeshRecord) == 40 && offsetof(NavOffMeshRecord, polygon) == 32 &&
                  offsetof(NavOffMeshRecord, side) == 35 && offsetof(NavOffMeshRecord, userID) == 36,
              "off-mesh record");

// Opposite side of a border side 0..7.
inline int NavOppositeSide(int side)
{
    return (side + 4) & 7;
}
