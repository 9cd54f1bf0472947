#pragma once
// 1 / x when x > 0.0001, otherwise 0 (also for negative values and NaN):
// the guard where layer weights are normalised.

inline float SafeReciprocal(float x)
{
    return x > 0.0001f ? 1.0f / x : 0.0f;
}
