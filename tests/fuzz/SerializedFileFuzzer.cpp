// libFuzzer target: arbitrary bytes opened as a serialized file from memory,
// then every object of its table read through the test classes, which hold
// every type the transfers handle, and through the engine's script asset
// (MonoScript). Built with clang, AddressSanitizer and
// UndefinedBehaviorSanitizer (tests/fuzz/README.md).

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Core/Threads/CurrentThread.h"
#include "tests/Runtime/Serialize/Fixtures/SerializeFixtureClasses.h"

#include <cstdint>
#include <cstdio>
#include <vector>

// Script assets are among the seeds (IMPLEMENT_CLASS in MonoScript.cpp).
void RegisterClass_MonoScript();

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Every rejected input logs; the console would be the bottleneck.
    if (std::freopen("/dev/null", "w", stdout) == nullptr)
        return 1;
    SetMainThreadID(GetCurrentThreadID());
    GetMemoryManager().InitializeThreadTempAllocator(kMainThreadTempAllocatorSize);
    InitializeSerializeFixtureClasses(&RegisterClass_MonoScript);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the input's size, so that any read past it is caught.
    std::vector<uint8_t> bytes(data, data + size);
    std::vector<uint8_t*> blocks;
    for (size_t at = 0; at < size; at += SerializedFile::kMemoryBlockSize)
        blocks.push_back(bytes.data() + at);

    SerializedFile file;
    if (!file.InitializeReadFromMemory(blocks.data(), size, 0, 0))
        return 0;
    for (const ObjectInfo& info : file.GetObjects())
    {
        Object* object = nullptr;
        file.ReadObject(info.localID, 0, kCreateObjectDefault, true, nullptr, &object);
        if (object != nullptr)
            Object::DestroyLocked(object);
    }
    vector_labeled<int> available;
    file.GetAvailableObjects(available);
    return 0;
}
