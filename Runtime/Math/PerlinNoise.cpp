#include "Runtime/Math/PerlinNoise.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
// The reference permutation; lookups index it up to 511, so it is read
// through & 255 instead of being stored twice.
const uint8_t kPermutation[256] = {
    151, 160, 137, 91, 90, 15, 131, 13, 201, 95, 96, 53, 194, 233, 7, 225, 140, 36, 103, 30, 69, 142, 8, 99, 37,
    240, 21, 10, 23, 190, 6, 148, 247, 120, 234, 75, 0, 26, 197, 62, 94, 252, 219, 203, 117, 35, 11, 32, 57, 177,
    33, 88, 237, 149, 56, 87, 174, 20, 125, 136, 171, 168, 68, 175, 74, 165, 71, 134, 139, 48, 27, 166, 77, 146,
    158, 231, 83, 111, 229, 122, 60, 211, 133, 230, 220, 105, 92, 41, 55, 46, 245, 40, 244, 102, 143, 54, 65, 25,
    63, 161, 1, 216, 80, 73, 209, 76, 132, 187, 208, 89, 18, 169, 200, 196, 135, 130, 116, 188, 159, 86, 164, 100,
    109, 198, 173, 186, 3, 64, 52, 217, 226, 250, 124, 123, 5, 202, 38, 147, 118, 126, 255, 82, 85, 212, 207, 206,
    59, 227, 47, 16, 58, 17, 182, 189, 28, 42, 223, 183, 170, 213, 119, 248, 152, 2, 44, 154, 163, 70, 221, 153,
    101, 155, 167, 43, 172, 9, 129, 22, 39, 253, 19, 98, 108, 110, 79, 113, 224, 232, 178, 185, 112, 104, 218, 246,
    97, 228, 251, 34, 242, 193, 238, 210, 144, 12, 191, 179, 162, 241, 81, 51, 145, 235, 249, 14, 239, 107, 49, 192,
    214, 31, 181, 199, 106, 157, 184, 84, 204, 176, 115, 121, 50, 45, 127, 4, 150, 254, 138, 236, 205, 93, 222, 114,
    67, 29, 24, 72, 243, 141, 128, 195, 78, 66, 215, 61, 156, 180,
};

int Permute(int index)
{
    return kPermutation[index & 255];
}

float Fade(float t)
{
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

float Lerp(float t, float a, float b)
{
    return a + t * (b - a);
}

// The reference gradient with z = 0: the low four bits of the hash pick
// one of twelve edge directions (four of them repeated). Read from tables
// rather than branched on: the hash is random, so branches mispredict.
// Each term is x, y or +0 times +-1, which is exactly the reference's
// choice and negation.
float Gradient(int hash, float x, float y)
{
    // 0 x, 1 y, 2 zero.
    static const uint8_t kFirst[16] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1};
    static const uint8_t kSecond[16] = {1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 0, 2, 0, 2};
    static const float kFirstSign[16] = {1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1};
    static const float kSecondSign[16] = {1, 1, -1, -1, 1, 1, -1, -1, 1, 1, -1, -1, 1, 1, -1, -1};
    const int h = hash & 15;
    const float values[3] = {x, y, 0.0f};
    return values[kFirst[h]] * kFirstSign[h] + values[kSecond[h]] * kSecondSign[h];
}

// Lattice cell (masked to 0..255) and the offset inside it of a finite,
// non-negative coordinate; floats from 2^24 up are whole numbers already.
void SplitCoordinate(float value, int& cell, float& offset)
{
    // Below 2^31 the integer cast truncates exactly as trunc and fmod do,
    // without their library calls (a tenth of a detail patch's build).
    if (value < 2147483648.0f)
    {
        const int whole = static_cast<int>(value);
        cell = whole & 255;
        offset = value - static_cast<float>(whole);
        return;
    }
    const float whole = std::trunc(value);
    cell = static_cast<int>(std::fmod(whole, 256.0f));
    offset = value - whole;
}
} // namespace

float PerlinNoise(float x, float y)
{
    x = std::fabs(x);
    y = std::fabs(y);
    if (!std::isfinite(x) || !std::isfinite(y))
        return std::numeric_limits<float>::quiet_NaN();

    int X, Y;
    SplitCoordinate(x, X, x);
    SplitCoordinate(y, Y, y);
    const float u = Fade(x);
    const float v = Fade(y);

    // With z = 0 the reference's third fade weight is 0, so its far layer
    // never contributes; Z adds nothing to the hashes.
    const int A = Permute(X) + Y;
    const int AA = Permute(A);
    const int AB = Permute(A + 1);
    const int B = Permute(X + 1) + Y;
    const int BA = Permute(B);
    const int BB = Permute(B + 1);
    return Lerp(v,
                Lerp(u, Gradient(Permute(AA), x, y), Gradient(Permute(BA), x - 1.0f, y)),
                Lerp(u, Gradient(Permute(AB), x, y - 1.0f), Gradient(Permute(BB), x - 1.0f, y - 1.0f)));
}

float PerlinNoiseNormalized(float x, float y)
{
    return (PerlinNoise(x, y) + 0.69f) / 1.483f;
}
