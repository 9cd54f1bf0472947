#pragma once
// What a navigation tile-set blob holds, as "orrex-data navmesh-info"
// prints it, with an optional path planned as the NavMesh asset plans one.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <vector>

struct NavMeshInfoPath
{
    float start[3];
    float end[3];
};

// Loads the blob with NavMeshTileSet::LoadFromBlob and describes it. False
// when the blob is rejected; info then holds only "status".
bool DescribeNavMeshBlob(const std::vector<uint8_t>& blob, const NavMeshInfoPath* path, nlohmann::ordered_json* info);

// "navmesh SOUP.json OUT.bin" and "navmesh-info BLOB [--path S E]"; returns
// the exit status (0 done, 1 failed or rejected, 2 wrong usage).
int RunNavMeshCommand(int argc, const char* const* argv, FILE* out);
