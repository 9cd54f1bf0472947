#pragma once
// Checks tile data from outside before it is used in place: every count
// against the bytes behind it and every index a query later follows.

#include "External/Detour/Include/NavMeshTileData.h"

#include <cstdint>

// Byte offsets of the eight sections in the tile data.
struct NavMeshTileSections
{
    int64_t vertices;
    int64_t polygons;
    int64_t links;
    int64_t detailMeshes;
    int64_t detailVertices;
    int64_t detailTriangles;
    int64_t boundsNodes;
    int64_t offMeshRecords;
    int64_t end;
};

// Lays out the sections by the header's counts; false for a negative count.
bool ComputeTileSections(const NavMeshTileHeader& header, NavMeshTileSections* sections);

// data holds dataSize bytes, starts with a header of the right magic and
// version and is 4-byte aligned. polygonLimit is the most polygons a
// reference can name in one tile.
bool ValidateTileData(const unsigned char* data, int dataSize, uint32_t polygonLimit);
