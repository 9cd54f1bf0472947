#pragma once
// The "heightmap" of a TerrainData object in a description: an 8- or 16-bit
// grey PNG, (16 << k) + 1 pixels square. Column c and row r from the bottom
// are sample (c, r), their values as stored (no gamma) over 0..1. After the
// fields are read the engine's own SetResolution and SetHeights make the
// grid, so the heights, sizes, levels, errors and ranges are the engine's;
// the scale is the one the fields give.

#include "TypeTreeJSON.h"

#include <string>

class Object;

// False with the reason in error: an object that is no TerrainData, fields
// that set what the picture gives (m_Heights, m_Width, m_Height, m_Levels,
// m_PrecomputedError, m_MinMaxPatchHeights of m_Heightmap), a file that is
// not such a grey PNG, or a picture of another size.
bool ApplyTerrainHeightmap(Object& object, const std::string& path, const DataJSON* fields, std::string* error);
