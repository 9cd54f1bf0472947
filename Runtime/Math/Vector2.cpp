/*
 * Defines Vector2f's shared constants, built from constant expressions and therefore ready before
 * any dynamic initializer runs.
 */
#include "Runtime/Math/Vector2.h"

#include <limits>

const float Vector2f::kInfinity = std::numeric_limits<float>::infinity();
const Vector2f Vector2f::infinity(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity());
const Vector2f Vector2f::zero(0.0f, 0.0f);
const Vector2f Vector2f::xAxis(1.0f, 0.0f);
const Vector2f Vector2f::yAxis(0.0f, 1.0f);
