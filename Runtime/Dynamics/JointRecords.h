#pragma once
// The joints' setting records. Their memory layouts are those of the managed
// structs of the same names, which the internal calls copy word for word.
// Angles are degrees, angular velocities degrees per second.

#include <cstdint>

struct JointLimits
{
    float min = 0.0f;
    float minBounce = 0.0f;
    // Passed to the kit as the low stop's hardness; never serialized.
    float minHardness = 0.0f;
    float max = 0.0f;
    float maxBounce = 0.0f;
    float maxHardness = 0.0f;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(min, "min", 0x800);
        transfer.Transfer(max, "max", 0x800);
        transfer.Transfer(minBounce, "minBounce", 0x800);
        transfer.Transfer(maxBounce, "maxBounce", 0x800);
    }
    static const char* GetTypeString() { return "JointLimits"; }
};

struct JointSpring
{
    float spring = 0.0f;
    float damper = 0.0f;
    float targetPosition = 0.0f;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(spring, "spring", 0x800);
        transfer.Transfer(damper, "damper", 0x800);
        transfer.Transfer(targetPosition, "targetPosition", 0x800);
    }
    static const char* GetTypeString() { return "JointSpring"; }
};

struct JointMotor
{
    float targetVelocity = 0.0f;
    float force = 0.0f;
    int32_t freeSpin = 0;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(targetVelocity, "targetVelocity", 0x800);
        transfer.Transfer(force, "force");
        transfer.Transfer(freeSpin, "freeSpin", 0x100);
    }
    static const char* GetTypeString() { return "JointMotor"; }
};

// A limit of the character and configurable joints: degrees, or metres for
// the linear limit.
struct SoftJointLimit
{
    float limit = 0.0f;
    float bounciness = 0.0f;
    float spring = 0.0f;
    float damper = 0.0f;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(limit, "limit", 0x800);
        transfer.Transfer(bounciness, "bounciness", 0x800);
        transfer.Transfer(spring, "spring", 0x800);
        transfer.Transfer(damper, "damper", 0x800);
    }
    static const char* GetTypeString() { return "SoftJointLimit"; }
};

// mode bits: 1 position, 2 velocity.
struct JointDrive
{
    int32_t mode = 0;
    float positionSpring = 0.0f;
    float positionDamper = 0.0f;
    float maximumForce = 3.4028235e38f;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(mode, "mode", 0x800);
        transfer.Transfer(positionSpring, "positionSpring", 0x800);
        transfer.Transfer(positionDamper, "positionDamper", 0x800);
        transfer.Transfer(maximumForce, "maximumForce", 0x800);
    }
    static const char* GetTypeString() { return "JointDrive"; }
};

static_assert(sizeof(JointLimits) == 24, "JointLimits: six words, as the managed struct");
static_assert(sizeof(JointSpring) == 12 && sizeof(JointMotor) == 12, "three words each");
static_assert(sizeof(SoftJointLimit) == 16 && sizeof(JointDrive) == 16, "four words each");
