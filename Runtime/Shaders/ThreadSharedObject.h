#pragma once
// Base of the reference-counted shader runtime objects (property sheets,
// program sets). The count starts at 1 and changes atomically, so a sheet may
// be released on another thread than the one that made it.

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/AtomicOps.h"

class ThreadSharedObject
{
public:
    ThreadSharedObject() : m_RefCount(1) {}
    virtual ~ThreadSharedObject() {}
    ThreadSharedObject(const ThreadSharedObject&) = delete;
    ThreadSharedObject& operator=(const ThreadSharedObject&) = delete;

    void AddRef() { AtomicIncrement(&m_RefCount); }
    // Deletes the object when the last reference goes; objects are made with
    // ORREX_NEW on kMemRenderer.
    void Release()
    {
        if (AtomicDecrement(&m_RefCount) == 0)
            ORREX_DELETE(this, kMemRenderer);
    }
    int GetRefCount() const { return AtomicLoad(&m_RefCount); }

private:
    int m_RefCount;
};
