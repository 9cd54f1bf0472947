// The process-wide operator new and delete, served by the "NewDelete" label.
// The manager builds itself on the first call, so these work during static
// initialisation and for every library in the process. Memory that C code
// (Mono, system libraries) got from malloc never reaches them, and a pointer
// that is not ours is handed to the system free.
#include "Runtime/Core/Allocator/MemoryManager.h"

namespace
{
void* NewBlock(size_t size, const char* file)
{
    return MallocLabeled(size == 0 ? 4 : size, 16, kMemNewDelete, kAllocateOptionNone, file, 0);
}

// A throwing operator new must never return null: after the out-of-memory
// report the caller gets the standard exception.
void* NewBlockOrThrow(size_t size, const char* file)
{
    void* ptr = NewBlock(size, file);
    if (ptr == nullptr)
        throw std::bad_alloc();
    return ptr;
}
} // namespace

void* operator new(size_t size)
{
    return NewBlockOrThrow(size, "Overloaded New");
}

void* operator new[](size_t size)
{
    return NewBlockOrThrow(size, "Overloaded New[]");
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return NewBlock(size, "Overloaded New");
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return NewBlock(size, "Overloaded New[]");
}

void operator delete(void* ptr) noexcept
{
    FreeLabeled(ptr, kMemNewDelete);
}

void operator delete[](void* ptr) noexcept
{
    FreeLabeled(ptr, kMemNewDelete);
}

void operator delete(void* ptr, size_t) noexcept
{
    FreeLabeled(ptr, kMemNewDelete);
}

void operator delete[](void* ptr, size_t) noexcept
{
    FreeLabeled(ptr, kMemNewDelete);
}

void operator delete(void* ptr, const std::nothrow_t&) noexcept
{
    FreeLabeled(ptr, kMemNewDelete);
}

void operator delete[](void* ptr, const std::nothrow_t&) noexcept
{
    FreeLabeled(ptr, kMemNewDelete);
}
