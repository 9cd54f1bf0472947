#include "Runtime/Terrain/DetailPatchTable.h"

namespace
{
// Released by the static destructor at exit; the memory manager outlives it.
struct PoolHolder
{
    MemoryPool* pool = nullptr;
    ~PoolHolder()
    {
        ORREX_DELETE(pool, kMemPoolAlloc);
        pool = nullptr;
    }
};
PoolHolder g_Holder;
} // namespace

MemoryPool& DetailPatchNodePool::Get()
{
    if (g_Holder.pool == nullptr)
        g_Holder.pool = ORREX_NEW(MemoryPool, kMemPoolAlloc)(false, "mempoolalloc", kBlockSize, kChunkSize, kMemPoolAlloc);
    return *g_Holder.pool;
}

MemoryPool* DetailPatchNodePool::Find()
{
    return g_Holder.pool;
}
