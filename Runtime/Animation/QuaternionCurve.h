#pragma once
// A rotation curve of an animation clip: the name path of the transform it
// animates and its curve of quaternion keys.

#include "Runtime/Animation/AnimationCurve.h"

#include <string>

struct QuaternionCurve
{
    std::string path;
    AnimationCurveQuat curve;
};
