// Axis-angle conversions of the generated Quaternion bindings, in radians.
#pragma once

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

// An axis shorter than 0.000001 gives the identity rotation.
Quaternionf AxisAngleToQuaternionSafe(const Vector3f& axis, float angle);
// q must be unit length. A (near) zero angle reports the x axis.
void QuaternionToAxisAngle(const Quaternionf& q, Vector3f& axis, float& angle);
