#pragma once
// The wheel collider's records, laid out as the managed structs
// "WheelFrictionCurve" and "WheelHit" so they copy as one block.

#include "Runtime/Math/Vector3.h"

#include <cstddef>

class Collider;

// A tyre force curve over the slip velocity. [Units: m/s, N]
struct WheelFrictionCurve
{
    float extremumSlip = 1.0f;
    float extremumValue = 20000.0f;
    float asymptoteSlip = 2.0f;
    float asymptoteValue = 10000.0f;
    float stiffnessFactor = 1.0f;

    bool operator==(const WheelFrictionCurve& o) const
    {
        return extremumSlip == o.extremumSlip && extremumValue == o.extremumValue &&
               asymptoteSlip == o.asymptoteSlip && asymptoteValue == o.asymptoteValue &&
               stiffnessFactor == o.stiffnessFactor;
    }
    bool operator!=(const WheelFrictionCurve& o) const { return !(*this == o); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(extremumSlip, "extremumSlip", 0x800);
        transfer.Transfer(extremumValue, "extremumValue", 0x800);
        transfer.Transfer(asymptoteSlip, "asymptoteSlip", 0x800);
        transfer.Transfer(asymptoteValue, "asymptoteValue", 0x800);
        transfer.Transfer(stiffnessFactor, "stiffnessFactor", 0x800);
    }
    static const char* GetTypeString() { return "WheelFrictionCurve"; }
};

// The ground contact of a wheel (WheelCollider::GetGroundHit).
struct WheelContactRecord
{
    Vector3f point;
    Vector3f normal;
    Vector3f forwardDir;
    Vector3f sidewaysDir;
    float force;        // the suspension's push [Units: N]
    float forwardSlip;  // [Units: m/s]
    float sidewaysSlip; // [Units: m/s]
    Collider* collider;
};

static_assert(sizeof(WheelFrictionCurve) == 20, "five floats");
static_assert(sizeof(WheelContactRecord) == 72 && offsetof(WheelContactRecord, collider) == 64,
              "WheelContactRecord must match the managed struct's layout");
