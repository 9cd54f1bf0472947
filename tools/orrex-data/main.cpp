// orrex-data: builds serialized files from JSON descriptions and shows what
// serialized files hold (tools/README.md). The engine's classes are the ones
// it knows.

#include "tools/data-builder/DataToolCommand.h"
#include "tools/data-builder/DataToolScripting.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/ClassRegistry/RegisterAllClasses.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Core/Threads/CurrentThread.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    // The engine's console lines go to standard error, so that standard
    // output carries only the dump.
    FILE* out = fdopen(dup(STDOUT_FILENO), "w");
    if (out == nullptr || dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
    {
        std::perror("orrex-data");
        return 1;
    }

    SetMainThreadID(GetCurrentThreadID());
    GetMemoryManager().InitializeThreadTempAllocator(kMainThreadTempAllocatorSize);
    RegisterAllClasses();
    Object::FinalizeClassRegistry();
    // Physics as the engine starts it: the physics settings live in the kit.
    const ClassCallbacks* physics = Object::GetClassCallbacks(ClassID::PhysicsManager);
    if (physics != nullptr && physics->postInit != nullptr)
        physics->postInit();
    // Textures take their IDs from a device; nothing here draws.
    RecordingGfxDevice device;
    SetGfxDevice(&device);

    int status = RunDataToolCommand(argc, argv, out);
    StopDataToolScripting();
    if (physics != nullptr && physics->cleanup != nullptr)
        physics->cleanup();
    SetGfxDevice(nullptr);
    std::fclose(out);
    GetMemoryManager().ReleaseThreadTempAllocator();
    return status;
}
