#include "Runtime/Math/PerlinNoise.h"

#include <cmath>
#include <emmintrin.h>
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

namespace
{
// Inlined (the four-wide loop calls them once per lane group; as calls they
// cost a third of it).
__attribute__((always_inline)) inline __m128 FadeFour(__m128 t)
{
    const __m128 cube = _mm_mul_ps(_mm_mul_ps(t, t), t);
    const __m128 inner = _mm_mul_ps(t, _mm_sub_ps(_mm_mul_ps(t, _mm_set1_ps(6.0f)), _mm_set1_ps(15.0f)));
    return _mm_mul_ps(cube, _mm_add_ps(inner, _mm_set1_ps(10.0f)));
}

__attribute__((always_inline)) inline __m128 LerpFour(__m128 t, __m128 a, __m128 b)
{
    return _mm_add_ps(a, _mm_mul_ps(t, _mm_sub_ps(b, a)));
}

__attribute__((always_inline)) inline __m128 Select(__m128 mask, __m128 ifSet, __m128 ifClear)
{
    return _mm_or_ps(_mm_and_ps(mask, ifSet), _mm_andnot_ps(mask, ifClear));
}

// Gradient's tables as masks: the first term is y from bit 3 on, else x;
// the second is y below 4, x at 12 and 14, else +0; bits 0 and 1 pick the
// signs, multiplied in as +-1 as the tables do.
__attribute__((always_inline)) inline __m128 GradientFour(__m128i hash, __m128 x, __m128 y)
{
    const __m128i h = _mm_and_si128(hash, _mm_set1_epi32(15));
    const __m128 firstIsY = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(h, _mm_set1_epi32(8)), _mm_set1_epi32(8)));
    const __m128 secondIsY = _mm_castsi128_ps(_mm_cmplt_epi32(h, _mm_set1_epi32(4)));
    const __m128 secondIsX = _mm_castsi128_ps(
        _mm_or_si128(_mm_cmpeq_epi32(h, _mm_set1_epi32(12)), _mm_cmpeq_epi32(h, _mm_set1_epi32(14))));
    const __m128 signBit = _mm_set1_ps(-0.0f), one = _mm_set1_ps(1.0f);
    const __m128 firstNegative = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(h, _mm_set1_epi32(1)), _mm_set1_epi32(1)));
    const __m128 secondNegative = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(h, _mm_set1_epi32(2)), _mm_set1_epi32(2)));
    const __m128 firstSign = _mm_or_ps(one, _mm_and_ps(firstNegative, signBit));
    const __m128 secondSign = _mm_or_ps(one, _mm_and_ps(secondNegative, signBit));
    const __m128 first = Select(firstIsY, y, x);
    const __m128 second = _mm_or_ps(_mm_and_ps(secondIsY, y), _mm_and_ps(secondIsX, x));
    return _mm_add_ps(_mm_mul_ps(first, firstSign), _mm_mul_ps(second, secondSign));
}
} // namespace

void PerlinNoiseNormalized(const float* xs, const float* ys, int count, float* out)
{
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 limit = _mm_set1_ps(2147483648.0f), one = _mm_set1_ps(1.0f);
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const __m128 x = _mm_and_ps(_mm_loadu_ps(xs + i), absMask);
        const __m128 y = _mm_and_ps(_mm_loadu_ps(ys + i), absMask);
        // Non-finite input and coordinates from 2^31 up take the scalar path.
        if (_mm_movemask_ps(_mm_and_ps(_mm_cmplt_ps(x, limit), _mm_cmplt_ps(y, limit))) != 15)
        {
            for (int k = i; k < i + 4; ++k)
                out[k] = PerlinNoiseNormalized(xs[k], ys[k]);
            continue;
        }
        const __m128i wholeX = _mm_cvttps_epi32(x), wholeY = _mm_cvttps_epi32(y);
        const __m128 fx = _mm_sub_ps(x, _mm_cvtepi32_ps(wholeX));
        const __m128 fy = _mm_sub_ps(y, _mm_cvtepi32_ps(wholeY));
        alignas(16) int32_t cellX[4], cellY[4], hashes[4][4];
        _mm_store_si128((__m128i*)cellX, wholeX);
        _mm_store_si128((__m128i*)cellY, wholeY);
        for (int k = 0; k < 4; ++k)
        {
            const int X = cellX[k] & 255, Y = cellY[k] & 255;
            const int A = Permute(X) + Y, B = Permute(X + 1) + Y;
            hashes[0][k] = Permute(Permute(A));
            hashes[1][k] = Permute(Permute(B));
            hashes[2][k] = Permute(Permute(A + 1));
            hashes[3][k] = Permute(Permute(B + 1));
        }
        const __m128 u = FadeFour(fx), v = FadeFour(fy);
        const __m128 fx1 = _mm_sub_ps(fx, one), fy1 = _mm_sub_ps(fy, one);
        const __m128 aa = GradientFour(_mm_load_si128((const __m128i*)hashes[0]), fx, fy);
        const __m128 ba = GradientFour(_mm_load_si128((const __m128i*)hashes[1]), fx1, fy);
        const __m128 ab = GradientFour(_mm_load_si128((const __m128i*)hashes[2]), fx, fy1);
        const __m128 bb = GradientFour(_mm_load_si128((const __m128i*)hashes[3]), fx1, fy1);
        const __m128 noise = LerpFour(v, LerpFour(u, aa, ba), LerpFour(u, ab, bb));
        _mm_storeu_ps(out + i, _mm_div_ps(_mm_add_ps(noise, _mm_set1_ps(0.69f)), _mm_set1_ps(1.483f)));
    }
    for (; i < count; ++i)
        out[i] = PerlinNoiseNormalized(xs[i], ys[i]);
}
