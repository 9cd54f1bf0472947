#pragma once
// Labelled allocation: every engine allocation names a memory label, an
// alignment and the source location that asked for it. The MemoryManager maps
// each label to one of its allocators.

#include "Runtime/Core/Allocator/MemoryLabels.h"

#include <cstddef>
#include <map>
#include <new>
#include <string>

// Options bit 0: a failed allocation returns null silently instead of
// printing the out-of-memory report.
enum AllocateOptions
{
    kAllocateOptionNone = 0,
    kAllocateOptionReturnNullIfOutOfMemory = 1,
};

void* MallocLabeled(size_t size, size_t alignment, MemLabelId label, int options, const char* file, int line);
void* MallocLabeled16(size_t size, MemLabelId label, const char* file, int line);
void* ReallocLabeled(void* ptr, size_t size, size_t alignment, MemLabelId label, int options, const char* file, int line);
void FreeLabeled(void* ptr, MemLabelId label);
void FreeLabeled(void* ptr, MemLabelId label, const char* file, int line);

#define ORREX_MALLOC(label, size) MallocLabeled((size), 16, (label), kAllocateOptionNone, __FILE__, __LINE__)
#define ORREX_MALLOC_ALIGNED(label, size, align) MallocLabeled((size), (align), (label), kAllocateOptionNone, __FILE__, __LINE__)
#define ORREX_REALLOC(label, ptr, size) ReallocLabeled((ptr), (size), 16, (label), kAllocateOptionNone, __FILE__, __LINE__)
#define ORREX_FREE(label, ptr) FreeLabeled((ptr), (label))

// Labelled object construction: ORREX_NEW(Foo, kMemDefault)(args) and
// ORREX_DELETE(ptr, kMemDefault).
struct MemLabelTag
{
};
inline void* operator new(size_t size, MemLabelTag, MemLabelId label, size_t alignment, const char* file, int line)
{
    return MallocLabeled(size == 0 ? 4 : size, alignment, label, kAllocateOptionNone, file, line);
}
inline void operator delete(void* ptr, MemLabelTag, MemLabelId label, size_t, const char*, int)
{
    FreeLabeled(ptr, label);
}

#define ORREX_NEW(type, label) new (MemLabelTag(), (label), alignof(type) > 16 ? alignof(type) : 16, __FILE__, __LINE__) type

template<class T>
void DeleteLabeled(T* ptr, MemLabelId label)
{
    if (ptr == nullptr)
        return;
    ptr->~T();
    FreeLabeled(ptr, label);
}
#define ORREX_DELETE(ptr, label) DeleteLabeled((ptr), (label))

class BaseAllocator;
class StackAllocator;
struct LowLevelAllocator;
template<class LowLevel>
class OrrexDefaultAllocator;
template<class Allocator>
class TLSAllocator;
template<class T, MemLabelId Label>
class STLAllocator;

// The out-of-memory report and the memory overview are built in this string
// ("MemoryProfilerStringTemp"); include STLAllocator.h to use it.
typedef std::basic_string<char, std::char_traits<char>, STLAllocator<char, kMemMemoryProfilerStringTemp>> MemoryOverviewString;

// Arena sizes of the per-thread temp allocators.
const size_t kMainThreadTempAllocatorSize = 262144;
const size_t kThreadTempAllocatorSize = 131072;

class MemoryManager
{
public:
    static constexpr int kMaxAllocators = 16;

    void* Allocate(size_t size, size_t alignment, MemLabelId label, int options, const char* file, int line);
    void* Reallocate(void* ptr, size_t size, size_t alignment, MemLabelId label, int options, const char* file, int line);
    void Deallocate(void* ptr, MemLabelId label);

    // The allocator that serves a label: temp labels go to the per-thread
    // stack allocator, or to "Default" on a thread that has none. Null for
    // label 147 and for custom labels nobody mapped.
    BaseAllocator* GetAllocator(MemLabelId label);
    // The label's allocator when it is one of the heaps, whose small blocks
    // have a lock-free path; null for the other labels.
    OrrexDefaultAllocator<LowLevelAllocator>* GetHeap(MemLabelId label) const
    {
        return label >= 0 && label < kMemLabelCount ? m_HeapForLabel[label] : nullptr;
    }
    // The allocators in list order (0 is the temp allocator).
    int GetAllocatorCount() const { return m_NumAllocators; }
    BaseAllocator* GetAllocatorAt(int index) const;

    // Gives the calling thread its own stack allocator, unless it has one.
    void InitializeThreadTempAllocator(size_t arenaSize);
    // Removes and deletes the calling thread's stack allocator.
    void ReleaseThreadTempAllocator();
    // Called once per frame.
    void FrameMaintenance();

    // "Memory overview" with one line per allocator; the allocator of the
    // label also gets its (empty) size histogram.
    void AppendMemoryOverview(MemoryOverviewString& out, MemLabelId label);

private:
    friend MemoryManager& GetMemoryManager();
    MemoryManager();
    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    // The allocator that holds the block, or null.
    BaseAllocator* FindOwner(const void* ptr);
    BaseAllocator* GetAllocatorOrDefault(MemLabelId label);
    void ReportOutOfMemory(size_t size, size_t alignment, MemLabelId label, const char* file, int line);

    TLSAllocator<StackAllocator>* m_TempAllocator;
    BaseAllocator* m_Allocators[kMaxAllocators];
    int m_NumAllocators;
    BaseAllocator* m_AllocatorForLabel[kMemLabelCount];
    // The same where it is one of the heaps, whose small blocks have a
    // lock-free path; null for the other labels.
    OrrexDefaultAllocator<LowLevelAllocator>* m_HeapForLabel[kMemLabelCount];
    // Searched for custom labels; the engine never adds to it.
    std::map<MemLabelId, BaseAllocator*> m_CustomAllocators;
};

// Built on first use (which may be during static initialisation) in a static
// arena, and never destroyed.
MemoryManager& GetMemoryManager();
