/*
 * Routes labelled allocations to the manager's allocators, which are built together with it in a
 * static arena. The free functions at the end try the shortest route first: the thread's own stack
 * for temp labels, the thread cache for heap labels. What those decline goes to the MemoryManager,
 * which looks the label up in its tables. On free and realloc the label is only a first guess: the
 * allocators are asked in turn whether the block is theirs, and one that nobody claims goes to the
 * C heap.
 */
#include "Runtime/Core/Allocator/MemoryManager.h"

#include "Runtime/Core/Allocator/DefaultAllocator.h"
#include "Runtime/Core/Allocator/IphoneNewLabelAllocator.h"
#include "Runtime/Core/Allocator/LowLevelAllocator.h"
#include "Runtime/Core/Allocator/StackAllocator.h"
#include "Runtime/Core/Allocator/TLSAllocator.h"

#include <atomic>
#include <cstdlib>

namespace
{
typedef OrrexDefaultAllocator<LowLevelAllocator> DefaultAllocator;
typedef TLSAllocator<StackAllocator> TempAllocator;

// Adding 15 and dropping the low four bits rounds up: 1 becomes 16, 16 stays 16 and 17 becomes 32.
constexpr size_t RoundUp16(size_t size)
{
    return (size + 15) & ~size_t(15);
}

// The manager and its six allocators, carved by a bump pointer. Zero-filled
// static storage, so it is usable before any constructor has run.
constexpr size_t kArenaSize = RoundUp16(sizeof(MemoryManager)) + RoundUp16(sizeof(TempAllocator)) +
                              4 * RoundUp16(sizeof(DefaultAllocator)) + RoundUp16(sizeof(IphoneNewLabelAllocator));
alignas(16) char g_Arena[kArenaSize];
size_t g_ArenaUsed;

// Hands out the arena from front to back and takes nothing back. It has no lock: its calls all
// belong to building the manager, which the static in GetMemoryManager does once.
void* ArenaAllocate(size_t size)
{
    size = RoundUp16(size);
    // g_ArenaUsed never exceeds kArenaSize, so this subtraction cannot wrap.
    if (size > kArenaSize - g_ArenaUsed)
        return nullptr;
    void* block = g_Arena + g_ArenaUsed;
    g_ArenaUsed += size;
    return block;
}

// A further allocator needs its own term in kArenaSize, or this returns null for the one that no
// longer fits.
template<class T>
T* ArenaNew(const char* name)
{
    void* block = ArenaAllocate(sizeof(T));
    return block != nullptr ? new (block) T(name) : nullptr;
}

// Position of ALLOC_DEFAULT in m_Allocators; it has to match the order in which the constructor
// fills the list.
const int kDefaultAllocatorIndex = 1;

// The labels the table maps to the temp allocator: the separator and the
// temp twins.
inline bool IsTempAllocatorLabel(MemLabelId label)
{
    return label >= kMemLabelSeperator && label < kMemLabelCount;
}
} // namespace

namespace
{
// Set once the manager exists, so the allocation calls need no guard of a
// function-local static (bench/Runtime/Core/Allocator).
std::atomic<MemoryManager*> g_Manager{nullptr};

// The acquire load pairs with the release store in GetMemoryManager, so a thread that sees the
// pointer also sees the finished tables. Before that store, GetMemoryManager builds the manager or
// waits for the thread that is building it.
inline MemoryManager& Manager()
{
    MemoryManager* manager = g_Manager.load(std::memory_order_acquire);
    return manager != nullptr ? *manager : GetMemoryManager();
}
} // namespace

MemoryManager& GetMemoryManager()
{
    // Creation allocates nothing through operator new, so it may run inside
    // the very first operator new of the process.
    static MemoryManager* manager = new (ArenaAllocate(sizeof(MemoryManager))) MemoryManager();
    // Later calls store the same pointer again, so the value does not change once set.
    g_Manager.store(manager, std::memory_order_release);
    return *manager;
}

MemoryManager::MemoryManager()
    : m_TempAllocator(nullptr), m_Allocators(), m_NumAllocators(0), m_AllocatorForLabel(), m_HeapForLabel()
{
    m_TempAllocator = ArenaNew<TempAllocator>("ALLOC_TEMP_THREAD");
    DefaultAllocator* defaultAllocator = ArenaNew<DefaultAllocator>("ALLOC_DEFAULT");
    BaseAllocator* newDelete = ArenaNew<IphoneNewLabelAllocator>("IOS new_delete");
    DefaultAllocator* gameObject = ArenaNew<DefaultAllocator>("ALLOC_GAMEOBJECT");
    DefaultAllocator* gfx = ArenaNew<DefaultAllocator>("ALLOC_GFX");
    DefaultAllocator* profiler = ArenaNew<DefaultAllocator>("ALLOC_PROFILER");
    // Small blocks of the heaps go through per-thread caches.
    for (DefaultAllocator* heap : {defaultAllocator, gameObject, gfx, profiler})
        if (heap != nullptr)
            heap->EnableThreadCaches();

    // The order matters twice: kDefaultAllocatorIndex relies on the default heap being second, and
    // FindOwner and Deallocate ask the allocators in this order.
    m_Allocators[m_NumAllocators++] = m_TempAllocator;
    m_Allocators[m_NumAllocators++] = defaultAllocator;
    m_Allocators[m_NumAllocators++] = newDelete;
    m_Allocators[m_NumAllocators++] = gameObject;
    m_Allocators[m_NumAllocators++] = gfx;
    m_Allocators[m_NumAllocators++] = profiler;

    // The broad ranges are filled first and the exceptions below overwrite single entries; the
    // other way round, the exceptions would be lost.
    for (int label = 0; label < kMemLabelSeperator; ++label)
        m_AllocatorForLabel[label] = defaultAllocator;
    for (int label = kMemLabelSeperator; label < kMemLabelCount; ++label)
        m_AllocatorForLabel[label] = m_TempAllocator;
    m_AllocatorForLabel[kMemNewDelete] = newDelete;
    m_AllocatorForLabel[kMemBaseObject] = gameObject;
    const MemLabelId gfxLabels[] = {kMemDynamicGeometry, kMemVertexData, kMemImmediateGeometry, kMemGeometry, kMemBatchedGeometry, kMemTexture};
    for (MemLabelId label : gfxLabels)
        m_AllocatorForLabel[label] = gfx;
    const MemLabelId profilerLabels[] = {kMemProfiler, kMemMemoryProfiler, kMemMemoryProfilerString};
    for (MemLabelId label : profilerLabels)
        m_AllocatorForLabel[label] = profiler;
    // Keeps the heap's concrete type, so that users of GetHeap can call the thread-cache methods
    // without a cast. Labels served by the new/delete or temp allocator match none of the four and
    // keep the null from the initialiser list.
    for (int label = 0; label < kMemLabelSeperator; ++label)
        for (DefaultAllocator* heap : {defaultAllocator, gameObject, gfx, profiler})
            if (heap != nullptr && m_AllocatorForLabel[label] == heap)
                m_HeapForLabel[label] = heap;
}

BaseAllocator* MemoryManager::GetAllocator(MemLabelId label)
{
    // Labels outside the table, negative ones included, are looked up among the custom allocators.
    if (label < 0 || label >= kMemLabelCount)
    {
        if (label == kMemLabelCount)
            return nullptr;
        std::map<MemLabelId, BaseAllocator*>::const_iterator it = m_CustomAllocators.find(label);
        return it != m_CustomAllocators.end() ? it->second : nullptr;
    }
    BaseAllocator* allocator = m_AllocatorForLabel[label];
    if (allocator != m_TempAllocator)
        return allocator;
    if (label == kMemDefault || m_TempAllocator->HasThreadAllocator())
        return allocator;
    // The answer for a temp label therefore depends on the calling thread, and can change once
    // that thread gets or loses its stack.
    return m_AllocatorForLabel[kMemDefault];
}

BaseAllocator* MemoryManager::GetAllocatorAt(int index) const
{
    return index >= 0 && index < m_NumAllocators ? m_Allocators[index] : nullptr;
}

// Asks one allocator after another, so Reallocate comes here only when the label's own allocator
// does not hold the block.
BaseAllocator* MemoryManager::FindOwner(const void* ptr)
{
    for (int i = 0; i < m_NumAllocators; ++i)
        if (m_Allocators[i] != nullptr && m_Allocators[i]->Contains(ptr))
            return m_Allocators[i];
    for (std::map<MemLabelId, BaseAllocator*>::const_iterator it = m_CustomAllocators.begin(); it != m_CustomAllocators.end(); ++it)
        if (it->second->Contains(ptr))
            return it->second;
    return nullptr;
}

BaseAllocator* MemoryManager::GetAllocatorOrDefault(MemLabelId label)
{
    // A label no allocator serves is a caller's mistake; the general heap
    // takes it rather than a crash.
    BaseAllocator* allocator = GetAllocator(label);
    return allocator != nullptr ? allocator : m_Allocators[kDefaultAllocatorIndex];
}

void* MemoryManager::Allocate(size_t size, size_t alignment, MemLabelId label, int options, const char* file, int line)
{
    // A request for 0 bytes gives null without a report, whatever the options say.
    if (size == 0)
        return nullptr;
    // A null from the thread cache is not yet a failure; only a null from the general path below
    // is reported.
    if (DefaultAllocator* heap = GetHeap(label))
    {
        if (void* ptr = heap->AllocateFromThreadCache(size, alignment))
            return ptr;
    }
    // Temp labels on a thread with a stack allocator go straight to it: the
    // hot path of scratch memory.
    StackAllocator* stack = IsTempAllocatorLabel(label) ? m_TempAllocator->GetThreadAllocator() : nullptr;
    void* ptr = stack != nullptr ? stack->Allocate(size, alignment) : GetAllocatorOrDefault(label)->Allocate(size, alignment);
    if (ptr == nullptr && (options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
        ReportOutOfMemory(size, alignment, label, file, line);
    return ptr;
}

void* MemoryManager::Reallocate(void* ptr, size_t size, size_t alignment, MemLabelId label, int options, const char* file, int line)
{
    if (ptr == nullptr && size == 0)
        return nullptr;
    BaseAllocator* allocator = GetAllocatorOrDefault(label);
    // A block stays with the allocator that holds it, whatever the label says: one from the gfx
    // heap that is resized under kMemDefault is still resized by the gfx heap.
    if (ptr != nullptr && !allocator->Contains(ptr))
    {
        allocator = FindOwner(ptr);
        if (allocator == nullptr)
            return realloc(ptr, size);
    }
    void* moved = allocator->Reallocate(ptr, size, alignment);
    if (moved == nullptr && (options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
        ReportOutOfMemory(size, alignment, label, file, line);
    return moved;
}

void MemoryManager::Deallocate(void* ptr, MemLabelId label)
{
    if (ptr == nullptr)
        return;
    // Each route reports whether it took the block, and the next is tried only if it did not. The
    // label's own quick routes come first.
    if (DefaultAllocator* heap = GetHeap(label))
    {
        if (heap->DeallocateToThreadCache(ptr))
            return;
    }
    if (IsTempAllocatorLabel(label))
    {
        StackAllocator* stack = m_TempAllocator->GetThreadAllocator();
        // A temp label does not prove that the block is in this stack: if it was allocated before
        // the thread had one, it came from the default heap.
        if (stack != nullptr && stack->Contains(ptr))
        {
            stack->Deallocate(ptr);
            return;
        }
    }
    BaseAllocator* allocator = GetAllocator(label);
    if (allocator != nullptr && allocator->TryDeallocate(ptr))
        return;
    // A block freed under the wrong label finds its owner here; the label's allocator has already
    // declined and is skipped.
    for (int i = 0; i < m_NumAllocators; ++i)
        if (m_Allocators[i] != nullptr && m_Allocators[i] != allocator && m_Allocators[i]->TryDeallocate(ptr))
            return;
    for (std::map<MemLabelId, BaseAllocator*>::const_iterator it = m_CustomAllocators.begin(); it != m_CustomAllocators.end(); ++it)
        if (it->second->TryDeallocate(ptr))
            return;
    free(ptr);
}

void MemoryManager::InitializeThreadTempAllocator(size_t arenaSize)
{
    // A second call keeps the existing stack, even if it asks for another arenaSize.
    if (m_TempAllocator->HasThreadAllocator())
        return;
    m_TempAllocator->SetThreadAllocator(new StackAllocator(arenaSize, "ALLOC_TEMP_THREAD"));
}

void MemoryManager::ReleaseThreadTempAllocator()
{
    StackAllocator* allocator = m_TempAllocator->GetThreadAllocator();
    // Unregistered before the delete, so that nothing running during the delete can pick up a
    // stack that is being destroyed.
    m_TempAllocator->SetThreadAllocator(nullptr);
    delete allocator;
}

void MemoryManager::FrameMaintenance()
{
    // Only a read for now: the temp allocator should be empty between frames.
    (void)m_TempAllocator->GetAllocatedBytes();
}

namespace
{
// Out of line, so that the scratch-memory path below saves no registers.
__attribute__((noinline)) void* AllocateThroughManager(size_t size, size_t alignment, MemLabelId label, int options,
                                                       const char* file, int line)
{
    return Manager().Allocate(size, alignment, label, options, file, line);
}

__attribute__((noinline)) void FreeThroughManager(void* ptr, MemLabelId label)
{
    Manager().Deallocate(ptr, label);
}

// The heap labels' path, out of line for the same reason: the temp path
// then ends in tail calls only and pushes nothing.
__attribute__((noinline)) void* AllocateFromHeap(size_t size, size_t alignment, MemLabelId label, int options,
                                                 const char* file, int line)
{
    if (DefaultAllocator* heap = Manager().GetHeap(label))
    {
        if (void* ptr = heap->AllocateFromThreadCache(size, alignment))
            return ptr;
    }
    // The manager tries the thread cache once more before it turns to the heap itself.
    return AllocateThroughManager(size, alignment, label, options, file, line);
}

__attribute__((noinline)) void FreeToHeap(void* ptr, MemLabelId label)
{
    if (DefaultAllocator* heap = Manager().GetHeap(label))
    {
        if (heap->DeallocateToThreadCache(ptr))
            return;
    }
    FreeThroughManager(ptr, label);
}
} // namespace

// Scratch memory of a thread with its own stack allocator is taken and given
// back before anything else is looked up: it is the hottest path of all
// (bench/Runtime/Core/Allocator).
void* MallocLabeled(size_t size, size_t alignment, MemLabelId label, int options, const char* file, int line)
{
    if (!IsTempAllocatorLabel(label))
        return AllocateFromHeap(size, alignment, label, options, file, line);
    // A size of 0 skips the stack and gets its null from MemoryManager::Allocate.
    if (size != 0)
    {
        if (StackAllocator* stack = TempAllocator::CurrentThreadAllocator())
        {
            if (void* ptr = stack->AllocateInArena(size, alignment))
                return ptr;
        }
    }
    // Reached when the thread has no stack or its arena did not serve the request; the manager
    // then picks the allocator and reports a failure.
    return AllocateThroughManager(size, alignment, label, options, file, line);
}

void* MallocLabeled16(size_t size, MemLabelId label, const char* file, int line)
{
    return MallocLabeled(size, 16, label, kAllocateOptionNone, file, line);
}

void* ReallocLabeled(void* ptr, size_t size, size_t alignment, MemLabelId label, int options, const char* file, int line)
{
    // There is no short route here, since the block's owner has to be established before it can be
    // resized.
    return Manager().Reallocate(ptr, size, alignment, label, options, file, line);
}

void FreeLabeled(void* ptr, MemLabelId label)
{
    if (!IsTempAllocatorLabel(label))
        return FreeToHeap(ptr, label);
    StackAllocator* stack = TempAllocator::CurrentThreadAllocator();
    // A block the stack does not take back this way goes through the manager's full search for its
    // owner.
    if (stack != nullptr && stack->DeallocateNewest(ptr))
        return;
    FreeThroughManager(ptr, label);
}

// Drops the source location, which freeing does not use.
void FreeLabeled(void* ptr, MemLabelId label, const char*, int)
{
    FreeLabeled(ptr, label);
}
