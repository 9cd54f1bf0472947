/*
 * Answers geometric questions for the navigation mesh, mostly in x/z with y as height. Polygons
 * are flat arrays of three floats per vertex, and loops over them pair vertex i with its
 * predecessor j, so edge j runs from vertex j to the next one. The wall sweep reduces a moving
 * disc to a moving point against a wall shifted by the radius, then falls back to the wall's ends.
 * Results passed through pointers count on success; some are written before the last test has
 * passed.
 */
#include "External/Detour/Include/NavMeshGeometry.h"

#include <algorithm>
#include <cfloat>

bool PointsCoincide(const float* a, const float* b)
{
    const float kThreshold = 1.0f / (16384.0f * 16384.0f);
    // Compares squared values, so points closer than 1/16384 of a unit count as one.
    return NavVDistSqr(a, b) < kThreshold;
}

// Twice the triangle's area in x/z, signed by turning direction and zero when the points are in
// line. For a (0, 0), b (1, 0) and c (0, 1) the result is -1.
float SignedArea2D(const float* a, const float* b, const float* c)
{
    return (c[0] - a[0]) * (b[2] - a[2]) - (b[0] - a[0]) * (c[2] - a[2]);
}

uint32_t IntegerLog2(uint32_t v)
{
    // Each step asks whether the upper half of the remaining bits is in use and shifts it down if
    // so. For 1000, the second step adds 8 and leaves 3, and the last adds 1, giving 9. Zero gives
    // 0, the same as 1.
    uint32_t r = (v > 0xffff) << 4;
    v >>= r;
    uint32_t shift = (v > 0xff) << 3;
    v >>= shift;
    r |= shift;
    shift = (v > 0xf) << 2;
    v >>= shift;
    r |= shift;
    shift = (v > 0x3) << 1;
    v >>= shift;
    r |= shift;
    r |= (v >> 1);
    return r;
}

float SegmentFraction2D(const float* p, const float* a, const float* b)
{
    float t;
    DistancePointSegmentSquared2D(p, a, b, &t);
    return t;
}

// Tests the regions nearest to the corners and edges in turn; later tests reuse the dot products
// of earlier ones, so the order matters. What is left lies over the face.
void ClosestPointOnTriangle(const float* p, const float* a, const float* b, const float* c, float* closest)
{
    float ab[3], ac[3], ap[3];
    NavVSub(ab, b, a);
    NavVSub(ac, c, a);
    NavVSub(ap, p, a);
    const float d1 = NavVDot(ab, ap);
    const float d2 = NavVDot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f)
    {
        NavVCopy(closest, a);
        return;
    }
    float bp[3];
    NavVSub(bp, p, b);
    const float d3 = NavVDot(ab, bp);
    const float d4 = NavVDot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3)
    {
        NavVCopy(closest, b);
        return;
    }
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
    {
        // d1 - d3 is the squared length of ab, so this is the fraction along the edge: d1 of 4 and
        // d3 of -12 give 4 / 16 = 0.25.
        NavVMad(closest, a, ab, d1 / (d1 - d3));
        return;
    }
    float cp[3];
    NavVSub(cp, p, c);
    const float d5 = NavVDot(ab, cp);
    const float d6 = NavVDot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6)
    {
        NavVCopy(closest, c);
        return;
    }
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
    {
        NavVMad(closest, a, ac, d2 / (d2 - d6));
        return;
    }
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
    {
        const float w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        NavVLerp(closest, b, c, w);
        return;
    }
    // The three areas become weights that add up to 1; corner a takes what b and c leave.
    const float denom = 1.0f / (va + vb + vc);
    const float v = vb * denom;
    const float w = vc * denom;
    closest[0] = a[0] + ab[0] * v + ac[0] * w;
    closest[1] = a[1] + ab[1] * v + ac[1] * w;
    closest[2] = a[2] + ab[2] * v + ac[2] * w;
}

bool PointInPolygonCrossing(const float* p, const float* vertices, int count, float* edgeDistances, float* edgeFractions)
{
    bool inside = false;
    for (int i = 0, j = count - 1; i < count; j = i++)
    {
        const float* vi = &vertices[i * 3];
        const float* vj = &vertices[j * 3];
        // An edge counts when exactly one of its ends has a greater z than the point and the
        // crossing lies at greater x. The strict comparison on both ends counts a shared vertex
        // once and keeps edges of constant z away from the division.
        if (((p[2] < vi[2]) != (p[2] < vj[2])) && (p[0] < vi[0] + (p[2] - vi[2]) * (vj[0] - vi[0]) / (vj[2] - vi[2])))
            inside = !inside;
        // Every edge is measured, even for an inside point, and stored under its first vertex j,
        // which the rim search relies on.
        edgeDistances[j] = DistancePointSegmentSquared2D(p, vj, vi, &edgeFractions[j]);
    }
    return inside;
}

// Needs a convex polygon wound so that its inside gives positive products, such as (0, 0), (0, 1),
// (1, 1), (1, 0) in x/z. A point on an edge gives 0 and counts as inside.
bool PointInConvexPolygon(const float* p, const float* vertices, int count)
{
    for (int i = 0, j = count - 1; i < count; j = i++)
    {
        const float* vi = &vertices[i * 3];
        const float* vj = &vertices[j * 3];
        if ((p[0] - vj[0]) * (vi[2] - vj[2]) - (p[2] - vj[2]) * (vi[0] - vj[0]) < 0)
            return false;
    }
    return true;
}

bool ClipSegmentByPolygon2D(const float* p0, const float* p1, const float* vertices, int count, float* tmin, float* tmax,
                            int* entryEdge, int* exitEdge)
{
    const float kParallel = 1e-8f;
    *tmin = 0;
    *tmax = 1;
    *entryEdge = -1;
    *exitEdge = -1;
    float dir[3];
    NavVSub(dir, p1, p0);
    for (int i = 0, j = count - 1; i < count; j = i++)
    {
        float e[3], w[3];
        NavVSub(e, &vertices[i * 3], &vertices[j * 3]);
        NavVSub(w, p0, &vertices[j * 3]);
        // num is positive when the start is on the inner side of the edge, and den is negative
        // when the segment heads inwards. Going from x = -1 to x = 1, an entry edge of length 1 at
        // x = 0 gives -1 / -2 = 0.5.
        const float num = e[2] * w[0] - e[0] * w[2];
        const float den = dir[2] * e[0] - dir[0] * e[2];
        if (std::fabs(den) < kParallel)
        {
            // A parallel segment cannot cross this edge, so the side its start is on decides.
            if (num < 0)
                return false;
            continue;
        }
        const float t = num / den;
        if (den < 0)
        {
            // The latest entry wins. entryEdge stays -1 when the start is already inside.
            if (t > *tmin)
            {
                *tmin = t;
                *entryEdge = j;
                if (*tmin > *tmax)
                    return false;
            }
        }
        else
        {
            // The earliest exit wins. exitEdge stays -1 when the segment ends before leaving.
            if (t < *tmax)
            {
                *tmax = t;
                *exitEdge = j;
                if (*tmax < *tmin)
                    return false;
            }
        }
    }
    return true;
}

namespace
{
void ProjectPolygon(const float* axis, const float* vertices, int count, float* lo, float* hi)
{
    *lo = *hi = NavVDot2D(axis, vertices);
    for (int i = 1; i < count; ++i)
    {
        const float d = NavVDot2D(axis, &vertices[i * 3]);
        *lo = std::min(*lo, d);
        *hi = std::max(*hi, d);
    }
}

bool SeparatedOnEdgesOf(const float* edges, int edgeCount, const float* a, int countA, const float* b, int countB)
{
    const float kTolerance = 1e-4f;
    for (int i = 0, j = edgeCount - 1; i < edgeCount; j = i++)
    {
        const float* vi = &edges[i * 3];
        const float* vj = &edges[j * 3];
        // Perpendicular to the edge but not scaled to unit length, so the tolerance below grows
        // and shrinks with the edge.
        const float axis[3] = {vi[2] - vj[2], 0, -(vi[0] - vj[0])};
        float amin, amax, bmin, bmax;
        ProjectPolygon(axis, a, countA, &amin, &amax);
        ProjectPolygon(axis, b, countB, &bmin, &bmax);
        // Touching counts as separated: for ranges 0 to 1 and 1 to 2, the second test sees 1 >
        // 0.9999.
        if (bmax < amin + kTolerance || bmin > amax - kTolerance)
            return true;
    }
    return false;
}
} // namespace

// Both sets of edges are tried because the separating line may follow an edge of just one polygon.
// Both polygons must be convex.
bool PolygonsOverlap2D(const float* a, int countA, const float* b, int countB)
{
    return !SeparatedOnEdgesOf(a, countA, a, countA, b, countB) && !SeparatedOnEdgesOf(b, countB, a, countA, b, countB);
}

float SlabCoordinate(const float* v, int side)
{
    if (side == 0 || side == 4)
        return v[0];
    if (side == 2 || side == 6)
        return v[2];
    return 0;
}

void SlabEndPoints(const float* va, const float* vb, int side, float* first, float* second)
{
    int axis;
    if (side == 0 || side == 4)
        axis = 2;
    else if (side == 2 || side == 6)
        axis = 0;
    else
    {
        first[0] = first[1] = second[0] = second[1] = 0;
        return;
    }
    // Ordered along the border, as SlabsOverlap expects. On a tie hi is still the other vertex, so
    // neither is lost.
    const float* lo = va[axis] < vb[axis] ? va : vb;
    const float* hi = lo == va ? vb : va;
    first[0] = lo[axis];
    first[1] = lo[1];
    second[0] = hi[axis];
    second[1] = hi[1];
}

bool SlabsOverlap(const float* amin, const float* amax, const float* bmin, const float* bmax, float px, float py)
{
    // px is taken off both ends: with 0.5, ranges 0 to 4 and 3 to 8 leave 3.5 to 3.5, which still
    // passes.
    const float lo = std::max(amin[0] + px, bmin[0] + px);
    const float hi = std::min(amax[0] - px, bmax[0] - px);
    if (hi < lo)
        return false;
    const float ad = (amax[1] - amin[1]) / (amax[0] - amin[0]);
    const float ak = amin[1] - ad * amin[0];
    const float bd = (bmax[1] - bmin[1]) / (bmax[0] - bmin[0]);
    const float bk = bmin[1] - bd * bmin[0];
    const float dmin = (bd * lo + bk) - (ad * lo + ak);
    const float dmax = (bd * hi + bk) - (ad * hi + ak);
    // A change of sign means the two height lines cross between lo and hi.
    if (dmin * dmax < 0)
        return true;
    // Squared so that the sign of the gap does not matter: with py 0.25, a gap of up to 0.5 at
    // either end passes.
    const float threshold = (py * 2) * (py * 2);
    return dmin * dmin <= threshold || dmax * dmax <= threshold;
}

bool QuantisedBoxesOverlap(const uint16_t* amin, const uint16_t* amax, const uint16_t* bmin, const uint16_t* bmax)
{
    for (int i = 0; i < 3; ++i)
        if (amin[i] > bmax[i] || amax[i] < bmin[i])
            return false;
    return true;
}

bool BoxesOverlap(const float* amin, const float* amax, const float* bmin, const float* bmax)
{
    for (int i = 0; i < 3; ++i)
        if (amin[i] > bmax[i] || amax[i] < bmin[i])
            return false;
    return true;
}

// Solves p + t * v = a + u * s in x/z and accepts both fractions from 0 to 1. t may already be
// written when this returns false.
bool IntersectRayWall(const float* p, const float* v, const float* a, const float* b, float* t)
{
    float s[3], w[3];
    NavVSub(s, b, a);
    NavVSub(w, p, a);
    const float d = v[2] * s[0] - v[0] * s[2];
    if (std::fabs(d) < 1e-6f)
        return false;
    *t = (s[2] * w[0] - s[0] * w[2]) / d;
    const float u = (v[2] * w[0] - v[0] * w[2]) / d;
    return *t >= 0 && *t <= 1 && u >= 0 && u <= 1;
}

namespace
{
// Time at which a disc of radius r at p moving by v first touches point q.
bool SweepDiscAgainstPoint(const float* p, const float* v, const float* q, float r, float* t)
{
    const float w[3] = {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
    const float c = w[0] * v[0] + w[2] * v[2];
    const float f = NavVLenSqr(v);
    const float d = c * c - f * (w[0] * w[0] + w[2] * w[2] - r * r);
    if (d < 0)
        return false;
    // The earlier root, still multiplied by f so that the range test needs no division. With p 5
    // short of q, r 1 and v 8, s is 32, f is 64 and t is 0.5.
    const float s = -(c + NavSqrt(d));
    if (s < 0 || s > f)
        return false;
    *t = s / f;
    return true;
}
} // namespace

bool SweepDiscAgainstWall(const float* p, const float* v, const float* a, const float* b, float r, float* t)
{
    float unused;
    // A disc already overlapping the wall reports no hit here, unlike DiscContactTime, which
    // reports time 0.
    if (DistancePointSegmentSquared2D(p, a, b, &unused) < r * r)
        return false;
    float s[3];
    NavVSub(s, b, a);
    const float e = (a[0] - p[0]) * s[2] - s[0] * (a[2] - p[2]);
    const float lengthSqr = NavVLenSqr(s);
    // For a level wall, e is the distance from p to the wall's line times the wall's length, so
    // squares compare without a root. Within r of the line, the disc stands beyond an end and the
    // end tests decide.
    if (e * e > r * r * lengthSqr)
    {
        const float k = r / NavSqrt(lengthSqr);
        // Moves the wall towards p by r; the sign of e tells which side p is on.
        const float shift[3] = {e > 0 ? -s[2] * k : s[2] * k, 0, e > 0 ? s[0] * k : -s[0] * k};
        float sa[3], sb[3];
        NavVAdd(sa, a, shift);
        NavVAdd(sb, b, shift);
        if (IntersectRayWall(p, v, sa, sb, t))
            return true;
    }
    if (NavVLenSqr(v) < 0.001f)
        return false;
    const bool aFirst = NavVDistSqr(p, a) <= NavVDistSqr(p, b);
    const float* first = aFirst ? a : b;
    const float* second = aFirst ? b : a;
    return SweepDiscAgainstPoint(p, v, first, r, t) || SweepDiscAgainstPoint(p, v, second, r, t);
}

bool DiscContactTime(const float* a, const float* b, const float* p0, const float* p1, float r, float* t)
{
    float unused;
    if (DistancePointSegmentSquared2D(p0, a, b, &unused) < r * r + 0.000001f)
    {
        *t = 0;
        return true;
    }
    *t = -1;
    float dir[3];
    NavVSub(dir, p1, p0);
    const float dirLengthSqr = dir[0] * dir[0] + dir[2] * dir[2];
    if (dirLengthSqr < 0.000001f)
        return false;
    // A wall without length has no normal, and scaling one would divide by zero.
    if (a[0] == b[0] && a[2] == b[2])
        return false;
    float nx = a[2] - b[2];
    float nz = b[0] - a[0];
    const float nLength = NavSqrt(nx * nx + nz * nz);
    nx /= nLength;
    nz /= nLength;
    const float offset = -(nx * a[0] + nz * a[2]);
    const float h = nx * p0[0] + nz * p0[2] + offset;

    const float* end;
    if (std::fabs(h) > r && NavVDist2DSqr(a, b) > 0.000001f)
    {
        const float m = nx * dir[0] + nz * dir[2];
        if (std::fabs(m) < 0.000001f)
            return false;
        const float tNear = -(r + h) / m;
        if (tNear > 0 && tNear <= 1)
            *t = tNear;
        const float tFar = -(h - r) / m;
        // The centre can be r from the line on either side, and the smaller positive time is kept:
        // h 3, m -4 and r 1 give 1 and 0.5, so 0.5.
        if (tFar > 0 && (*t == -1 || tFar < *t))
            *t = tFar;
        const float touch[3] = {p0[0] + dir[0] * *t, p0[1] + dir[1] * *t, p0[2] + dir[2] * *t};
        float ab[3], at[3];
        NavVSub(ab, b, a);
        NavVSub(at, touch, a);
        const float s = NavVDot2D(at, ab) / NavVDot2D(ab, ab);
        // Contact with the line counts between the wall's ends; past them, the end on that side is
        // tested as a point.
        if (s >= 0 && s <= 1)
            return *t != -1;
        end = s < 0 ? a : b;
    }
    else
        end = NavVDist2DSqr(p0, a) > NavVDist2DSqr(p0, b) ? b : a;

    const float dirLength = NavSqrt(dirLengthSqr);
    const float toEnd[3] = {end[0] - p0[0], 0, end[2] - p0[2]};
    const float f = (dir[0] * toEnd[0] + dir[2] * toEnd[2]) / dirLength;
    const float g = toEnd[0] * toEnd[0] + toEnd[2] * toEnd[2];
    // g - f * f is the squared distance at which the path's line passes the end.
    if ((f < 0 && g > r * r) || r * r < g - f * f)
        return false;
    // Half the chord that the path cuts through a circle of radius r around the end. An end 5
    // ahead and 3 aside with r 5 gives root 4 and contact after 1, which is t 0.5 for a move of
    // length 2.
    const float root = NavSqrt(r * r - (g - f * f));
    *t = (g > r * r ? f - root : f + root) / dirLength;
    return true;
}
