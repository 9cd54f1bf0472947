#include "Runtime/GameCode/DelayedCallNodeAllocator.h"

namespace
{
// Never destroyed: a queue with static lifetime may free nodes after it
// would have gone.
MemoryPool* g_NodePool = nullptr;
} // namespace

MemoryPool& GetDelayedCallNodePool(int blockSize)
{
    if (g_NodePool == nullptr)
        g_NodePool = ORREX_NEW(MemoryPool, kMemPoolAlloc)(false, "mempoolalloc", blockSize, kDelayedCallNodeChunkSize,
                                                          kMemPoolAlloc);
    return *g_NodePool;
}

MemoryPool* FindDelayedCallNodePool()
{
    return g_NodePool;
}
