/*
 * Ties a native holder to its managed block through the wrapper's record pointer. Creation stores
 * the pointer, the lookup reads it back, and the last release sets it to null before deleting the
 * holder. The live count is atomic because it changes outside the holder's mutex.
 */
#include "Runtime/Export/graphics/ScriptPropertyBlock.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Mono/ManagedObjectLayout.h"

#include <atomic>

namespace
{
std::atomic<int> g_LiveHolders{0};
} // namespace

void InitScriptPropertyBlock(MonoObject* managed)
{
    ScriptPropertyBlock* holder = ORREX_NEW(ScriptPropertyBlock, kMemRenderer)();
    SetRecordPtrOfWrapper(managed, holder);
    ++g_LiveHolders;
    MutexAutoLock lock(holder->mutex);
    ++holder->count;
}

void DestroyScriptPropertyBlock(MonoObject* managed)
{
    ScriptPropertyBlock* holder = ScriptPropertyBlockOf(managed);
    if (holder == nullptr)
        return;
    bool last;
    {
        // The inner scope ends the lock before the delete below, as the mutex lives inside the
        // holder.
        MutexAutoLock lock(holder->mutex);
        last = --holder->count == 0;
    }
    if (!last)
        return;
    SetRecordPtrOfWrapper(managed, nullptr);
    ORREX_DELETE(holder, kMemRenderer);
    --g_LiveHolders;
}

ScriptPropertyBlock* ScriptPropertyBlockOf(MonoObject* managed)
{
    return managed != nullptr ? static_cast<ScriptPropertyBlock*>(GetRecordPtrOfWrapper(managed)) : nullptr;
}

int CountLiveScriptPropertyBlocks()
{
    return g_LiveHolders.load();
}
