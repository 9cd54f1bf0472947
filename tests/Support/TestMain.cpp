// Entry point of every native test executable: the engine's process set-up
// for the main thread, then GoogleTest.
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/CurrentThread.h"

#include <gtest/gtest.h>

// Tests ask for impossible sizes on purpose; the engine reports those itself.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}
#endif
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_options()
{
    return "allocator_may_return_null=1";
}
#endif

int main(int argc, char** argv)
{
    SetMainThreadID(GetCurrentThreadID());
    GetMemoryManager().InitializeThreadTempAllocator(kMainThreadTempAllocatorSize);
    testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    GetMemoryManager().ReleaseThreadTempAllocator();
    return result;
}
