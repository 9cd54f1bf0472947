#pragma once
// Every navigation object and buffer takes its memory through one pair of
// process-wide hooks. By default they route to the engine's memory manager
// under "Navigation", so navigation memory shows on its own in the
// statistics. The hooks are plain function pointers read without locking.

#include <cstddef>
#include <new>

// size in bytes; null when the memory cannot be had.
void* NavAlloc(size_t size);
// Null is ignored.
void NavFree(void* ptr);

// MallocLabeled with label "Navigation", 16-byte aligned (in-memory records
// hold pointers), and FreeLabeled under the same label.
void* NavDefaultAlloc(size_t size);
void NavDefaultFree(void* ptr);

// Creation and destruction of navigation objects through the hooks: null
// when the allocation fails; destroying null does nothing.
template<class T>
T* NavNew()
{
    void* memory = NavAlloc(sizeof(T));
    return memory != nullptr ? new (memory) T() : nullptr;
}

template<class T>
void NavDelete(T* object)
{
    if (object == nullptr)
        return;
    object->~T();
    NavFree(object);
}
