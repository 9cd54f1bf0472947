#pragma once
// Small helpers of the kit's scene tests: vectors and poses in one call, and
// an output stream that records what the kit refuses.

#include "Platform/physicskit/PhysicsSDK.h"

#include <string>
#include <vector>

inline PhysicsKitVec3 V(float x, float y, float z)
{
    PhysicsKitVec3 v;
    v.x = x;
    v.y = y;
    v.z = z;
    return v;
}

inline PhysicsKitPose At(float x, float y, float z)
{
    PhysicsKitPose pose;
    pose.position = V(x, y, z);
    return pose;
}

struct RecordingOutput : PhysicsKitOutputStream
{
    void reportError(int code, const char* message, const char*, int) override
    {
        codes.push_back(code);
        messages.push_back(message);
    }
    bool reportAssertViolation(const char* message, const char*, int) override
    {
        messages.push_back(message);
        return true;
    }
    void print(const char*) override {}
    std::vector<int> codes;
    std::vector<std::string> messages;
};
