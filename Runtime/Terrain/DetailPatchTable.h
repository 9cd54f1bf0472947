#pragma once
// The detail renderer's cache of patch meshes: one ordered table per render
// mode, keyed px + py * patch count. The nodes of every table of every
// detail renderer come from one process-wide pool "mempoolalloc" of
// 32768-byte chunks whose block is one table node (64 bytes on x86_64 with
// libstdc++), made on first use and released at exit. Main thread only.

#include "Runtime/Core/Utilities/SharedPoolAllocator.h"

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

class Mesh;

struct DetailPatchRender
{
    Mesh* mesh = nullptr; // owned; null when the patch has nothing of the mode
    uint8_t visible = 0;  // set by the last render's culling
    uint8_t empty = 0;    // the mesh is null
    uint8_t initialized = 0;
    int32_t lastUsed = 0; // frame of the last render that wanted the entry
    int32_t px = 0;
    int32_t py = 0;
};

struct DetailPatchNodePool
{
    static constexpr int kBlockSize = int(sizeof(std::_Rb_tree_node<std::pair<const int, DetailPatchRender>>));
    static constexpr int kChunkSize = 32768;
    static MemoryPool& Get();
    static MemoryPool* Find();
};

typedef std::map<int, DetailPatchRender, std::less<int>,
                 SharedPoolAllocator<std::pair<const int, DetailPatchRender>, DetailPatchNodePool>>
    DetailPatchTable;
