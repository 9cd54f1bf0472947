#pragma once
// What an Animation's curves drive once their names are resolved: one
// record per distinct target, in the component's bound-target vector; each
// state's curve table has one entry per record.

#include <cstdint>

class Object;

enum AnimationBoundKind
{
    kBoundFloat = 1,
    kBoundRotation = 2,
    kBoundPosition = 3,
    kBoundScale = 4,
    kBoundBool = 5,
};

struct BoundTarget
{
    // Where the blended value goes.
    void* location;
    uint32_t kind;
    // Which cached states have a curve for this target.
    uint32_t stateMask;
    // The component holding the value, and its instance ID so that a target
    // destroyed since the binding is noticed before anything is written.
    Object* targetObject;
    int32_t targetInstanceID;
};

// Key hash of one target: path and attribute hashes with the class ID; 0 and
// 1 are reserved for the binding set's empty and deleted slots.
uint32_t BindingKeyHash(const char* path, const char* attribute, int classID);
