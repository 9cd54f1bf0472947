#pragma once
// Navigation tile-set blobs from polygon soups, for tests and fixtures: no
// bake from scene geometry exists here. The soup format is in
// tools/README.md ("orrex-data navmesh"). The blob is filled with the
// engine's own packed records, one tile (layer 0) per grid cell.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

// False, with a one-line reason naming the polygon or link, when the soup
// is refused.
bool BuildNavMeshBlob(const nlohmann::ordered_json& soup, std::vector<uint8_t>* blob, std::string* error);
// soupName prefixes the error.
bool BuildNavMeshBlobFromText(const std::string& text, const std::string& soupName, std::vector<uint8_t>* blob, std::string* error);
// Writes the blob whole (through a temporary file) or not at all.
bool BuildNavMeshFile(const std::string& soupPath, const std::string& outPath, std::string* error);
