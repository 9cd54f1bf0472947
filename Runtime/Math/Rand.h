#pragma once
// Marsaglia's xorshift128 generator. Sequences are reproducible bit for bit
// from a seed. Not locked: every user owns its own instance.

#include "Runtime/Math/Vector3.h"

#include <cstdint>

class Rand
{
public:
    explicit Rand(uint32_t seed = 0) { SetSeed(seed); }

    // Each word from the one before, so no seed (0 included) gives an
    // all-zero state.
    void SetSeed(uint32_t seed)
    {
        x = seed;
        y = x * 1812433253U + 1;
        z = y * 1812433253U + 1;
        w = z * 1812433253U + 1;
    }
    // x equals the seed right after seeding; scripts report it as the seed.
    uint32_t GetSeed() const { return x; }

    uint32_t Get()
    {
        uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }

    // A float in [0, 1], both ends included.
    float GetFloat() { return GetFloatFromInt(Get()); }
    static float GetFloatFromInt(uint32_t value)
    {
        // The float with bits 0x34000001, the one nearest 1/8388607: the
        // largest 23-bit value maps to exactly 1.
        return static_cast<float>(value & 0x7FFFFF) * 0x1.000002p-23f;
    }

    uint32_t x, y, z, w;
};

// u * min + (1 - u) * max with u = Rand::GetFloat: 0 gives max, 1 gives min.
inline float RandomInRange(Rand& rand, float min, float max)
{
    float u = rand.GetFloat();
    return u * min + (1.0f - u) * max;
}

// Each component in [-e, e] for the matching extent component, drawn x, y, z.
inline Vector3f RandomVectorInRange(Rand& rand, const Vector3f& extent)
{
    Vector3f result;
    result.x = RandomInRange(rand, -extent.x, extent.x);
    result.y = RandomInRange(rand, -extent.y, extent.y);
    result.z = RandomInRange(rand, -extent.z, extent.z);
    return result;
}
