#pragma once
// The process's physics SDK for tests that need one but do not start the
// engine's physics: made on first use over the C heap, with no output
// stream, and kept until exit.

#include "Platform/physicskit/PhysicsSDK.h"

inline PhysicsSDK& TestPhysicsSDK()
{
    if (PhysicsSDK* sdk = GetPhysicsSDK())
        return *sdk;
    return *CreatePhysicsSDK(kPhysicsKitVersion, nullptr, nullptr);
}
