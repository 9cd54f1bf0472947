/*
 * Checks the intersection tests between boxes, spheres, planes and rays, mainly at the boundary
 * between hit and miss. Touching does not count as a hit between two boxes or between a box and a
 * sphere, but it does against planes. Plane sets are passed with a count or a bit mask, and an
 * object is rejected as soon as one selected plane has it wholly behind.
 */
#include "Runtime/Geometry/Intersection.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The half sizes differ per axis, so mixing up axes would change the results.
const AABB kBox(Vector3f(0, 0, 0), Vector3f(1, 2, 3));

TEST(Intersection, AABBAgainstAABB)
{
    struct Case
    {
        const char* name;
        AABB other;
        bool expected;
    };
    const Case cases[] = {
        {"overlapping", AABB(Vector3f(1.5f, 0, 0), Vector3f(1, 1, 1)), true},
        {"contained", AABB(Vector3f(0, 0, 0), Vector3f(0.1f, 0.1f, 0.1f)), true},
        {"touching face to face", AABB(Vector3f(2, 0, 0), Vector3f(1, 1, 1)), false},
        {"apart on one axis only", AABB(Vector3f(0, 0, 7), Vector3f(1, 1, 1)), false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, IntersectAABBAABB(kBox, c.other)) << c.name;
        // The same pair is tested the other way round, as the answer must not depend on argument
        // order.
        EXPECT_EQ(c.expected, IntersectAABBAABB(c.other, kBox)) << c.name;
    }
}

TEST(Intersection, AABBAgainstSphere)
{
    EXPECT_TRUE(IntersectAABBSphere(kBox, Sphere(Vector3f(0, 0, 0), 0.5f)));
    // The closest point of the box is (1, 0, 0), at distance 1: a radius of 1.5 reaches past it,
    // while the radius of 1 below only touches.
    EXPECT_TRUE(IntersectAABBSphere(kBox, Sphere(Vector3f(2, 0, 0), 1.5f)));
    EXPECT_FALSE(IntersectAABBSphere(kBox, Sphere(Vector3f(2, 0, 0), 1.0f))); // touching only
    EXPECT_FALSE(IntersectAABBSphere(kBox, Sphere(Vector3f(2, 3, 4), 1.5f))); // off the corner: sqrt(3) away
}

TEST(Intersection, AABBAgainstPlanes)
{
    // The plane x = 3, facing +x: the box spans x in [-1, 1].
    struct Case
    {
        const char* name;
        Plane plane;
        bool expected;
    };
    // A box is outside when even its corner farthest along the normal gives dot(normal, p) +
    // distance below 0. For the normal (1, 0, 0) that corner has x = 1, so a distance of -1 gives
    // 0 and still passes, while -1.001 does not.
    const Case cases[] = {
        {"touching from behind", Plane(Vector3f(1, 0, 0), -1), true},
        {"just behind", Plane(Vector3f(1, 0, 0), -1.001f), false},
        {"straddling", Plane(Vector3f(1, 0, 0), 0.5f), true},
        {"wholly in front", Plane(Vector3f(-1, 0, 0), 5), true},
        // Unnormalized normal: the box reaches 0.5 * (1 + 2 + 3) = 3 along it.
        {"oblique, behind", Plane(Vector3f(0.5f, 0.5f, 0.5f), -3.5f), false},
        {"oblique, touching", Plane(Vector3f(0.5f, 0.5f, 0.5f), -3.0f), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, IntersectAABBPlaneBounds(kBox, &c.plane, 1));
        // The last argument is a bit mask here and a count in the call above; 1 selects the single
        // plane in both.
        EXPECT_EQ(c.expected, IntersectAABBPlaneBoundsMasked(kBox, &c.plane, 1));
    }
}

TEST(Intersection, MaskedPlanesSkipClearedBits)
{
    std::vector<Plane> planes(32, Plane(Vector3f(0, 1, 0), 10)); // all in front
    // Only points with x of at least 5 are in front, and the box ends at x = 1, so this plane
    // alone rejects it.
    const Plane excluding(Vector3f(1, 0, 0), -5);

    planes[3] = excluding;
    // Bit 3 selects planes[3]. The next mask sets every other bit, and an empty mask tests nothing
    // and so accepts the box.
    EXPECT_FALSE(IntersectAABBPlaneBoundsMasked(kBox, planes.data(), 0x8));
    EXPECT_TRUE(IntersectAABBPlaneBoundsMasked(kBox, planes.data(), 0xFFFFFFF7u));
    EXPECT_TRUE(IntersectAABBPlaneBoundsMasked(kBox, planes.data(), 0));
    // A count of 4 still includes index 3, while a count of 3 stops just before it.
    EXPECT_FALSE(IntersectAABBPlaneBounds(kBox, planes.data(), 4));
    EXPECT_TRUE(IntersectAABBPlaneBounds(kBox, planes.data(), 3));

    // The top bit is reached, and the walk ends after it.
    planes[3] = planes[0];
    planes[31] = excluding;
    EXPECT_FALSE(IntersectAABBPlaneBoundsMasked(kBox, planes.data(), 0xFFFFFFFFu));
    EXPECT_TRUE(IntersectAABBPlaneBoundsMasked(kBox, planes.data(), 0x7FFFFFFFu));
}

TEST(Intersection, SphereAgainstPlanes)
{
    Plane planes[6];
    for (Plane& p : planes)
        p = Plane(Vector3f(0, 0, 1), 0); // z >= 0
    EXPECT_TRUE(IntersectSphereFrustum(Vector3f(0, 0, -2), 2.0f, planes)); // touching from behind
    // The signed distance is -2, so a radius of 1.99 falls short of the plane by 0.01.
    EXPECT_FALSE(IntersectSphereFrustum(Vector3f(0, 0, -2), 1.99f, planes));
    planes[5] = Plane(Vector3f(0, 0, -1), 1); // z <= 1
    // The centre is 3 behind the last plane, more than the radius of 1. With a count of 5 that
    // plane is left out and the sphere passes.
    EXPECT_FALSE(IntersectSpherePlaneBounds(Vector3f(0, 0, 4), 1.0f, planes, 6));
    EXPECT_TRUE(IntersectSpherePlaneBounds(Vector3f(0, 0, 4), 1.0f, planes, 5));
}

TEST(Intersection, RayAgainstAABB)
{
    struct Case
    {
        const char* name;
        Ray ray;
        bool hit;
        float tNear, tFar;
    };
    // Distances are in multiples of the direction vector, so doubling it halves them from 4, 6 to
    // 2, 3. A start inside the box gives a negative entry distance, but a box wholly behind the
    // origin is a miss. In the corner case the x slab spans 2 to 4 and the y slab 2 to 6, leaving
    // 2 to 4 in common.
    const Case cases[] = {
        {"from outside", Ray(Vector3f(-5, 0, 0), Vector3f(1, 0, 0)), true, 4, 6},
        {"scaled direction", Ray(Vector3f(-5, 0, 0), Vector3f(2, 0, 0)), true, 2, 3},
        {"starting inside", Ray(Vector3f(0, 1, 0), Vector3f(0, 1, 0)), true, -3, 1},
        {"box behind the origin", Ray(Vector3f(5, 0, 0), Vector3f(1, 0, 0)), false, 0, 0},
        {"parallel outside the slab", Ray(Vector3f(-5, 2.5f, 0), Vector3f(1, 0, 0)), false, 0, 0},
        {"diagonal entering at a corner", Ray(Vector3f(-3, -4, 0), Vector3f(1, 1, 0)), true, 2, 4},
        {"diagonal missing", Ray(Vector3f(-3, 4, 0), Vector3f(1, 1, 0)), false, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        float tNear = -100.0f, tFar = -100.0f;
        ASSERT_EQ(c.hit, IntersectRayAABB(c.ray, kBox, &tNear, &tFar));
        // Distances are not compared on a miss, so the zeros in those rows are only fillers.
        if (!c.hit)
            continue;
        EXPECT_FLOAT_EQ(c.tNear, tNear);
        EXPECT_FLOAT_EQ(c.tFar, tFar);
        float single = -100.0f;
        ASSERT_TRUE(IntersectRayAABB(c.ray, kBox, &single));
        // The overload with one output must return the same entry distance exactly, including a
        // negative one.
        EXPECT_EQ(tNear, single);
    }
}
}
