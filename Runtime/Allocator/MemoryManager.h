#pragma once
// Labelled allocation: every engine allocation names a memory label, an
// alignment and the source location that asked for it. The MemoryManager maps
// each label to one of its allocators.

#include "Runtime/Allocator/MemoryLabels.h"

#include <cstddef>
#include <new>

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
