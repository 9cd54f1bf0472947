#pragma once
// A position or scale curve of an animation clip: the transform's name
// path, its curve of Vector3 keys and the cached binding hash (never stored).

#include "Runtime/AnimationCurves/AnimationCurve.h"

#include <cstdint>
#include <string>

struct Vector3Curve
{
    std::string path;
    AnimationCurveVec3 curve;
    uint32_t hash = 0;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(path, "path");
    }
    static const char* GetTypeString() { return "Vector3Curve"; }
};
