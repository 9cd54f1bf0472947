/*
 * Routes the physics kit's messages into the engine log and its memory requests to the labelled
 * allocator. PhysicsManager::InitializePhysics hands the one object of each class to the SDK
 * factory, so both must be ready before the SDK exists. Each allocation form ends in the same
 * labelled call, which lets free and realloc take a block from whichever form made it.
 */
#include "Runtime/Dynamics/PhysicsKitAdapters.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"

void ErrorStream::reportError(int code, const char* message, const char* file, int line)
{
    if (code == kKitErrorDebugWarning)
        return;
    LogMessageString(message, 0, file, line, kErrorMode);
}

bool ErrorStream::reportAssertViolation(const char* message, const char* file, int line)
{
    LogMessageString(message, 0, file, line, kAssertMode);
    return true;
}

void ErrorStream::print(const char* message)
{
    LogMessageString(message, 0, "", 0, kLogMode);
}

void* NovodexAllocator::malloc(size_t size)
{
    return MallocLabeled(size, 16, kMemPhysics, kAllocateOptionNone, __FILE__, __LINE__);
}

// The kit's type number is dropped; the block is the same as from the plain form.
void* NovodexAllocator::malloc(size_t size, int)
{
    return MallocLabeled(size, 16, kMemPhysics, kAllocateOptionNone, __FILE__, __LINE__);
}

// The caller's file and line go through, so the block is recorded against the kit's source instead
// of this one.
void* NovodexAllocator::mallocDEBUG(size_t size, const char* fileName, int line)
{
    return MallocLabeled(size, 16, kMemPhysics, kAllocateOptionNone, fileName, line);
}

void* NovodexAllocator::mallocDEBUG(size_t size, const char* fileName, int line, const char*, int)
{
    return MallocLabeled(size, 16, kMemPhysics, kAllocateOptionNone, fileName, line);
}

// Alignment and label repeat those of malloc, so a block that moves keeps both.
void* NovodexAllocator::realloc(void* memory, size_t size)
{
    return ReallocLabeled(memory, size, 16, kMemPhysics, kAllocateOptionNone, __FILE__, __LINE__);
}

void NovodexAllocator::free(void* memory)
{
    FreeLabeled(memory, kMemPhysics);
}

// Never destroyed: kit blocks may be freed while the process exits.
ErrorStream& GetPhysicsErrorStream()
{
    static ErrorStream* stream = new ErrorStream();
    return *stream;
}

NovodexAllocator& GetPhysicsAllocator()
{
    static NovodexAllocator* allocator = new NovodexAllocator();
    return *allocator;
}
