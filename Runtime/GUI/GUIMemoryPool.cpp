/*
 * Builds one pool on the first call and returns that same pool afterwards.
 */
#include "Runtime/GUI/GUIMemoryPool.h"

MemoryPool& GetGUIMemoryPool()
{
    static MemoryPool* pool = ORREX_NEW(MemoryPool, kMemPoolAlloc)(false, "mempoolalloc", kGUIMemoryPoolBlockSize,
                                                                     kGUIMemoryPoolChunkSize, kMemPoolAlloc);
    return *pool;
}
