#pragma once
// What the kit calls back into: the caller's output stream and allocator,
// given when the SDK is made, and a scene's trigger and contact reports.
// Main thread: reports are delivered from fetchResults.

#include "Platform/physicskit/PhysicsKitTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class PhysicsKitActor;
class PhysicsKitShape;
class PhysicsKitJoint;

class PhysicsKitOutputStream
{
public:
    virtual ~PhysicsKitOutputStream() {}
    // A refused call or a warning; code is a PhysicsKitErrorCode.
    virtual void reportError(int code, const char* message, const char* file, int line) = 0;
    // True: carry on.
    virtual bool reportAssertViolation(const char* message, const char* file, int line) = 0;
    virtual void print(const char* message) = 0;
};

// All kit memory, 16-byte aligned.
class PhysicsKitAllocator
{
public:
    virtual ~PhysicsKitAllocator() {}
    virtual void* malloc(size_t size) = 0;
    virtual void* malloc(size_t size, int type) = 0;
    virtual void* mallocDEBUG(size_t size, const char* fileName, int line) = 0;
    virtual void* mallocDEBUG(size_t size, const char* fileName, int line, const char* className, int type) = 0;
    virtual void* realloc(void* memory, size_t size) = 0;
    virtual void free(void* memory) = 0;
};

class PhysicsKitTriggerReport
{
public:
    virtual ~PhysicsKitTriggerReport() {}
    // status is a PhysicsKitTriggerStatus.
    virtual void onTrigger(PhysicsKitShape& triggerShape, PhysicsKitShape& otherShape, int status) = 0;
};

// One point of a pair's contact stream; each point is its own patch, whose
// normal points from the second shape to the first.
struct PhysicsKitContactPoint
{
    PhysicsKitShape* shapes[2]; // null for a shape released since
    PhysicsKitVec3 point;
    PhysicsKitVec3 normal;
    float separation;           // negative when penetrating [Units: m]
    float normalForce;          // [Units: N]
};

struct PhysicsKitContactPair
{
    PhysicsKitActor* actors[2];
    bool isDeletedActor[2];
    PhysicsKitVec3 sumNormalForce;   // impulses / step [Units: N]
    PhysicsKitVec3 sumFrictionForce;
    std::vector<PhysicsKitContactPoint> points;
};

class PhysicsKitContactReport
{
public:
    virtual ~PhysicsKitContactReport() {}
    // events: PhysicsKitContactEvents bits.
    virtual void onContactNotify(PhysicsKitContactPair& pair, uint32_t events) = 0;
};

// Joint breaks and body sleep changes; the kit reports no sleep changes yet.
// A break reports the force (or torque) that exceeded its limit.
class PhysicsKitUserNotify
{
public:
    virtual ~PhysicsKitUserNotify() {}
    // True: the kit releases the broken joint.
    virtual bool onJointBreak(float breakingImpulse, PhysicsKitJoint& joint) = 0;
    virtual void onWake(PhysicsKitActor** actors, uint32_t count) = 0;
    virtual void onSleep(PhysicsKitActor** actors, uint32_t count) = 0;
};
