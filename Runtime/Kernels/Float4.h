#pragma once
// Four single-precision lanes, the kernels' vector unit: SSE on x86 (every
// x86_64 has it), plain floats elsewhere. Each lane multiplies and adds on
// its own and rounds every step (the tree builds with -ffp-contract=off, so
// nothing fuses), which makes both forms give the same bits. Private to the
// kernels.

#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

struct Float4
{
#if defined(__SSE__)
    __m128 v;
#else
    float v[4];
#endif
};

#if defined(__SSE__)

inline Float4 Load4(const float* p)
{
    return {_mm_loadu_ps(p)};
}
inline Float4 Splat(float s)
{
    return {_mm_set1_ps(s)};
}
inline Float4 operator*(Float4 a, Float4 b)
{
    return {_mm_mul_ps(a.v, b.v)};
}
inline Float4 operator+(Float4 a, Float4 b)
{
    return {_mm_add_ps(a.v, b.v)};
}
inline void Store4(float* p, Float4 a)
{
    _mm_storeu_ps(p, a.v);
}
// Lanes 0 to 2 only: 12 bytes, nothing past them.
inline void Store3(float* p, Float4 a)
{
    _mm_storel_pi(reinterpret_cast<__m64*>(p), a.v);
    _mm_store_ss(p + 2, _mm_movehl_ps(a.v, a.v));
}

#else

inline Float4 Load4(const float* p)
{
    Float4 r;
    std::memcpy(r.v, p, sizeof(r.v));
    return r;
}
inline Float4 Splat(float s)
{
    return {{s, s, s, s}};
}
inline Float4 operator*(Float4 a, Float4 b)
{
    return {{a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3]}};
}
inline Float4 operator+(Float4 a, Float4 b)
{
    return {{a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3]}};
}
inline void Store4(float* p, Float4 a)
{
    std::memcpy(p, a.v, sizeof(a.v));
}
inline void Store3(float* p, Float4 a)
{
    std::memcpy(p, a.v, 3 * sizeof(float));
}

#endif

// A float read from or written to any 4-byte-aligned address.
inline float LoadFloat(const void* p)
{
    float f;
    std::memcpy(&f, p, sizeof(f));
    return f;
}

// The four columns of a column-major matrix.
struct Columns4
{
    Float4 c0, c1, c2, c3;
};
inline Columns4 LoadColumns(const float* m)
{
    return {Load4(m), Load4(m + 4), Load4(m + 8), Load4(m + 12)};
}
