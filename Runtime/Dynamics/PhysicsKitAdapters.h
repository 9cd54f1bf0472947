#pragma once
// The engine's side of the physics kit's output and memory: kit errors,
// assertions and prints reach the engine log, kit memory comes from the
// engine allocator under the label "Physics", 16-byte aligned. One object
// of each for the process, alive from static initialisation on.

#include "Platform/physicskit/PhysicsKitCallbacks.h"

class ErrorStream : public PhysicsKitOutputStream
{
public:
    // Code 206 (a kit debug warning) is dropped; every other is an error
    // with the kit's file and line.
    void reportError(int code, const char* message, const char* file, int line) override;
    // Logged in assert mode; the kit carries on.
    bool reportAssertViolation(const char* message, const char* file, int line) override;
    // A plain log line.
    void print(const char* message) override;
};

class NovodexAllocator : public PhysicsKitAllocator
{
public:
    void* malloc(size_t size) override;
    void* malloc(size_t size, int type) override;
    void* mallocDEBUG(size_t size, const char* fileName, int line) override;
    void* mallocDEBUG(size_t size, const char* fileName, int line, const char* className, int type) override;
    void* realloc(void* memory, size_t size) override;
    void free(void* memory) override;
};

ErrorStream& GetPhysicsErrorStream();
NovodexAllocator& GetPhysicsAllocator();
