#pragma once
// Geometry on points given as three floats (x, y, z). "2D" is the x/z plane:
// y is up and ignored by 2D tests. The tolerances here are part of the
// behaviour of every query that uses them.

#include <algorithm>
#include <cmath>
#include <cstdint>

inline void NavVCopy(float* out, const float* a)
{
    out[0] = a[0];
    out[1] = a[1];
    out[2] = a[2];
}
inline void NavVSet(float* out, float x, float y, float z)
{
    out[0] = x;
    out[1] = y;
    out[2] = z;
}
inline void NavVAdd(float* out, const float* a, const float* b)
{
    out[0] = a[0] + b[0];
    out[1] = a[1] + b[1];
    out[2] = a[2] + b[2];
}
inline void NavVSub(float* out, const float* a, const float* b)
{
    out[0] = a[0] - b[0];
    out[1] = a[1] - b[1];
    out[2] = a[2] - b[2];
}
inline void NavVScale(float* out, const float* a, float s)
{
    out[0] = a[0] * s;
    out[1] = a[1] * s;
    out[2] = a[2] * s;
}
// a + b * s
inline void NavVMad(float* out, const float* a, const float* b, float s)
{
    out[0] = a[0] + b[0] * s;
    out[1] = a[1] + b[1] * s;
    out[2] = a[2] + b[2] * s;
}
// a + (b - a) * t
inline void NavVLerp(float* out, const float* a, const float* b, float t)
{
    out[0] = a[0] + (b[0] - a[0]) * t;
    out[1] = a[1] + (b[1] - a[1]) * t;
    out[2] = a[2] + (b[2] - a[2]) * t;
}
inline void NavVMin(float* out, const float* a)
{
    out[0] = a[0] < out[0] ? a[0] : out[0];
    out[1] = a[1] < out[1] ? a[1] : out[1];
    out[2] = a[2] < out[2] ? a[2] : out[2];
}
inline void NavVMax(float* out, const float* a)
{
    out[0] = a[0] > out[0] ? a[0] : out[0];
    out[1] = a[1] > out[1] ? a[1] : out[1];
    out[2] = a[2] > out[2] ? a[2] : out[2];
}
inline float NavVDot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
inline float NavVDot2D(const float* a, const float* b)
{
    return a[0] * b[0] + a[2] * b[2];
}
inline float NavSqrt(float x)
{
    return std::sqrt(x);
}
inline float NavVLenSqr(const float* a)
{
    return NavVDot(a, a);
}
inline float NavVLen(const float* a)
{
    return NavSqrt(NavVLenSqr(a));
}
inline float NavVDistSqr(const float* a, const float* b)
{
    const float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    return NavVLenSqr(d);
}
inline float NavVDist(const float* a, const float* b)
{
    return NavSqrt(NavVDistSqr(a, b));
}
inline float NavVDist2DSqr(const float* a, const float* b)
{
    const float dx = b[0] - a[0];
    const float dz = b[2] - a[2];
    return dx * dx + dz * dz;
}
// Horizontal distance.
inline float NavVDist2D(const float* a, const float* b)
{
    return NavSqrt(NavVDist2DSqr(a, b));
}
// Divides by the length; no guard against zero length.
inline void NavVNormalize(float* v)
{
    NavVScale(v, v, 1.0f / NavVLen(v));
}

// Squared 3D distance below 2^-28, (1/16384)^2.
bool PointsCoincide(const float* a, const float* b);
// (c.x - a.x)(b.z - a.z) - (b.x - a.x)(c.z - a.z)
float SignedArea2D(const float* a, const float* b, const float* c);
// floor(log2 v) for v > 0, 0 for v = 0. Powers of two round up with
// NextPowerOfTwo (Runtime/Math/ScalarMath.h).
uint32_t IntegerLog2(uint32_t v);

// Squared 2D distance from p to segment ab, with t the clamped fraction
// along it (t = 0 for a = b).
inline float DistancePointSegmentSquared2D(const float* p, const float* a, const float* b, float* t)
{
    const float abx = b[0] - a[0];
    const float abz = b[2] - a[2];
    float dx = p[0] - a[0];
    float dz = p[2] - a[2];
    const float lengthSqr = abx * abx + abz * abz;
    float fraction = abx * dx + abz * dz;
    if (lengthSqr > 0)
        fraction /= lengthSqr;
    fraction = std::min(std::max(fraction, 0.0f), 1.0f);
    dx = a[0] + fraction * abx - p[0];
    dz = a[2] + fraction * abz - p[2];
    *t = fraction;
    return dx * dx + dz * dz;
}
float SegmentFraction2D(const float* p, const float* a, const float* b);
void ClosestPointOnTriangle(const float* p, const float* a, const float* b, const float* c, float* closest);
// Barycentric in x/z with 0.0001 of slack on each edge, so neighbouring
// triangles join without gaps.
inline bool HeightInTriangle(const float* p, const float* a, const float* b, const float* c, float* height)
{
    float e[3], f[3], g[3];
    NavVSub(e, c, a);
    NavVSub(f, b, a);
    NavVSub(g, p, a);
    const float ee = NavVDot2D(e, e);
    const float ef = NavVDot2D(e, f);
    const float eg = NavVDot2D(e, g);
    const float ff = NavVDot2D(f, f);
    const float fg = NavVDot2D(f, g);
    const float d = ee * ff - ef * ef;
    const float u = (ff * eg - ef * fg) / d;
    const float v = (ee * fg - ef * eg) / d;
    const float kSlack = 1e-4f;
    if (u >= -kSlack && v >= -kSlack && (u + v) <= 1 + kSlack)
    {
        *height = a[1] + e[1] * u + f[1] * v;
        return true;
    }
    return false;
}

// Polygons are vertex arrays (3 floats each) in polygon order; edge j runs
// from vertex j to vertex j + 1, wrapping.
// Even-odd test; also fills each edge's squared distance and fraction.
bool PointInPolygonCrossing(const float* p, const float* vertices, int count, float* edgeDistances, float* edgeFractions);
// Points on an edge count as inside.
bool PointInConvexPolygon(const float* p, const float* vertices, int count);
// Entry and exit fractions of segment p0-p1 and the edges they cross (-1
// for none). False when the segment misses the polygon.
bool ClipSegmentByPolygon2D(const float* p0, const float* p1, const float* vertices, int count, float* tmin, float* tmax,
                            int* entryEdge, int* exitEdge);
// Separating axes with 0.0001 tolerance: polygons that only touch do not overlap.
bool PolygonsOverlap2D(const float* a, int countA, const float* b, int countB);

// Tile borders: sides 0 and 4 are compared along z, 2 and 6 along x.
float SlabCoordinate(const float* v, int side);
// Two (u, y) points, the smaller u first; zeros for other sides.
void SlabEndPoints(const float* va, const float* vb, int side, float* first, float* second);
bool SlabsOverlap(const float* amin, const float* amax, const float* bmin, const float* bmax, float px, float py);

// Inclusive on every axis.
bool QuantisedBoxesOverlap(const uint16_t* amin, const uint16_t* amax, const uint16_t* bmin, const uint16_t* bmax);
bool BoxesOverlap(const float* amin, const float* amax, const float* bmin, const float* bmax);

// Moving circles. t is measured in units of v (or of p0-p1).
bool IntersectRayWall(const float* p, const float* v, const float* a, const float* b, float* t);
bool SweepDiscAgainstWall(const float* p, const float* v, const float* a, const float* b, float r, float* t);
bool DiscContactTime(const float* a, const float* b, const float* p0, const float* p1, float r, float* t);
