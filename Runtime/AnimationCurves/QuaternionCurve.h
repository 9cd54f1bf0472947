#pragma once
// A rotation curve of an animation clip: the name path of the transform it
// animates, its curve of quaternion keys and the binding hash the curve
// binding caches on first use (copied with the entry, never stored).

#include "Runtime/AnimationCurves/AnimationCurve.h"

#include <cstdint>
#include <string>

struct QuaternionCurve
{
    std::string path;
    AnimationCurveQuat curve;
    uint32_t hash = 0;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(path, "path");
    }
    static const char* GetTypeString() { return "QuaternionCurve"; }
};
