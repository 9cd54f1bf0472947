// Bindings of OrrexEngine.Random: one process-wide generator that only these
// calls draw from, seeded from the clock in whole seconds before any script
// runs. Main thread only; not locked.
#include "Runtime/Export/core/ScriptRandomSeed.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rand.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

#include <cmath>
#include <cstdint>
#include <ctime>

namespace
{
// Runs during static initialisation. Two processes started within the same second begin with the
// same sequence unless a seed is set.
Rand gScriptRand(static_cast<uint32_t>(std::time(nullptr)));

const float kTwoPi = 6.2831855f;

// One draw in [0, 1).
float UnitValue()
{
    return Rand::GetFloatFromInt(gScriptRand.Get());
}
} // namespace

int OrrexEngine_Random_get_seed()
{
    return static_cast<int>(gScriptRand.GetSeed());
}

void OrrexEngine_Random_set_seed(int seed)
{
    // The cast keeps the bits, so a seed of -1 goes in as 4294967295.
    gScriptRand.SetSeed(static_cast<uint32_t>(seed));
}

float OrrexEngine_Random_get_value()
{
    return UnitValue();
}

float OrrexEngine_Random_Range(float min, float max)
{
    return RandomInRange(gScriptRand, min, max);
}

int OrrexEngine_Random_RandomRangeInt(int min, int max)
{
    // Unsigned because the span can exceed an int: from -2000000000 to 2000000000 it is
    // 4000000000.
    const uint32_t low = static_cast<uint32_t>(min), high = static_cast<uint32_t>(max);
    if (min < max)
        return static_cast<int>(low + gScriptRand.Get() % (high - low));
    // Swapped bounds count down from min and still leave out max: min 5 and max 2 give 5, 4 or 3.
    if (max < min)
        return static_cast<int>(low - gScriptRand.Get() % (low - high));
    // Equal bounds would mean a remainder by zero; returning here also leaves the sequence where
    // it was.
    return min;
}

void OrrexEngine_Random_GetRandomUnitCircle(Vector2f* output)
{
    const float angle = (1.0f - UnitValue()) * kTwoPi;
    // The square root spreads points evenly by area. A draw of 0.75 gives radius 0.5, and a
    // quarter of the disc lies within that.
    const float radius = std::sqrt(1.0f - UnitValue());
    *output = Vector2f(std::cos(angle) * radius, std::sin(angle) * radius);
}

Vector3f OrrexEngine_Random_get_onUnitSphere()
{
    // The height's bits are drawn before the angle's.
    const uint32_t heightBits = gScriptRand.Get();
    const float angle = (1.0f - UnitValue()) * kTwoPi;
    // Bands of equal height on a sphere have equal area, so an even height gives an even spread.
    const float z = 1.0f - 2.0f * Rand::GetFloatFromInt(heightBits);
    const float r = std::sqrt(1.0f - z * z);
    return Vector3f(r * std::cos(angle), r * std::sin(angle), z);
}

Vector3f OrrexEngine_Random_get_insideUnitSphere()
{
    const Vector3f onSphere = OrrexEngine_Random_get_onUnitSphere();
    // The cube root does the same for volume: a draw of 0.125 gives radius 0.5, which encloses an
    // eighth of the sphere.
    return onSphere * std::pow(UnitValue(), 0.33333334f);
}

Quaternionf OrrexEngine_Random_get_rotation()
{
    Quaternionf q;
    q.x = RandomInRange(gScriptRand, -1.0f, 1.0f);
    q.y = RandomInRange(gScriptRand, -1.0f, 1.0f);
    q.z = RandomInRange(gScriptRand, -1.0f, 1.0f);
    q.w = RandomInRange(gScriptRand, -1.0f, 1.0f);
    q = NormalizeSafe(q);
    // A quaternion and its negation are the same rotation; the one with non-negative w is
    // returned.
    if (q.w < 0.0f)
        q = Quaternionf(-q.x, -q.y, -q.z, -q.w);
    return q;
}

void SeedScriptRandom(uint32_t seed)
{
    gScriptRand.SetSeed(seed);
}
