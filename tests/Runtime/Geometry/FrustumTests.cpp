/*
 * Checks how frustum planes and corners are derived from matrices, and how boxes are culled
 * against those planes. A matrix is first turned into six planes, which the box tests then take
 * with either a plane count or a bit mask. The corner test goes the other way, from an inverted
 * projection back to points in space.
 */
#include "Runtime/Geometry/Frustum.h"

#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Math/MathExpectations.h"

#include <gtest/gtest.h>

namespace
{
TEST(Frustum, PlanesOfTheIdentityAreTheClipCubeFaces)
{
    Plane planes[kPlaneFrustumNum];
    // Under the identity the clip cube from -1 to 1 is also the frustum. Normals point inward, and
    // dot(normal, p) + distance is 0 on a face: on x = -1 that is -1 + 1 = 0.
    FrustumPlanesFromMatrix(Matrix4x4f::identity, planes);
    const Vector3f inward[kPlaneFrustumNum] = {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 1, 0),
                                               Vector3f(0, -1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, -1)};
    for (int i = 0; i < kPlaneFrustumNum; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(inward[i], planes[i].normal);
        EXPECT_EQ(1.0f, planes[i].distance);
    }
}

TEST(Frustum, CullsBoxesAgainstACamera)
{
    // Camera at (0, 0, 10) looking down -z, 90 degree field of view, near 1, far 100.
    Matrix4x4f projection, view, worldToClip;
    projection.SetPerspective(90.0f, 1.0f, 1.0f, 100.0f);
    // The view matrix is the inverse of the camera's placement, hence -10 for a camera at +10.
    view.SetTranslate(Vector3f(0, 0, -10));
    MultiplyMatrices4x4(&projection, &view, &worldToClip);
    Plane planes[kPlaneFrustumNum];
    FrustumPlanesFromMatrix(worldToClip, planes);
    for (const Plane& p : planes)
        EXPECT_NEAR(1.0f, Magnitude(p.normal), 1e-6f);

    struct Case
    {
        const char* name;
        AABB box;
        bool visible;
    };
    // The visible depths run from z = 9 down to z = -90. At 90 degrees the half width equals the
    // depth, so at z = -1, the far side of the boxes near the origin, the view reaches x = 11. The
    // box at x = 15 starts at 14 and is culled; the one at 10.5 starts at 9.5 and is kept.
    const Case cases[] = {
        {"in front", AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), true},
        {"behind the camera", AABB(Vector3f(0, 0, 20), Vector3f(1, 1, 1)), false},
        {"inside the near distance", AABB(Vector3f(0, 0, 9.5f), Vector3f(0.1f, 0.1f, 0.1f)), false},
        {"beyond the far plane", AABB(Vector3f(0, 0, -95), Vector3f(1, 1, 1)), false},
        {"off to the side", AABB(Vector3f(15, 0, 0), Vector3f(1, 1, 1)), false},
        {"straddling the side", AABB(Vector3f(10.5f, 0, 0), Vector3f(1, 1, 1)), true},
        {"around the whole frustum", AABB(Vector3f(0, 0, 0), Vector3f(500, 500, 500)), true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.visible, IntersectAABBFrustum(c.box, planes)) << c.name;
        EXPECT_EQ(c.visible, IntersectAABBPlaneBoundsMasked(c.box, planes, PlaneCountToMask(6))) << c.name;
    }
    // Without the near and far planes the depth cases come back in.
    EXPECT_TRUE(IntersectAABBPlaneBounds(cases[3].box, planes, 4));
}

TEST(Frustum, CornersInClipCubeOrder)
{
    Matrix4x4f projection, clipToWorld;
    projection.SetPerspective(90.0f, 2.0f, 1.0f, 10.0f);
    ASSERT_TRUE(Matrix4x4f::InvertFull(projection, clipToWorld));
    Vector3f corners[8];
    GetFrustumPoints(clipToWorld, corners);
    // The half height equals the depth and the aspect of 2 doubles the width, giving 2 by 1 at
    // depth 1 and 20 by 10 at depth 10. The near face comes first, and each face starts at its
    // lower left corner.
    const Vector3f expected[8] = {
        Vector3f(-2, -1, -1),   Vector3f(2, -1, -1),  Vector3f(2, 1, -1),  Vector3f(-2, 1, -1),
        Vector3f(-20, -10, -10), Vector3f(20, -10, -10), Vector3f(20, 10, -10), Vector3f(-20, 10, -10)};
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        ExpectVectorNear(expected[i], corners[i], 1e-4f);
    }

    // w = z + 1 vanishes on the z = -1 face: those corners come back as zero.
    Matrix4x4f projective = Matrix4x4f::identity;
    projective.Get(3, 2) = 1.0f;
    GetFrustumPoints(projective, corners);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Vector3f::zero, corners[i]) << i;
    // On the z = 1 face w is 2, so (-1, -1, 1) is halved.
    EXPECT_EQ(Vector3f(-0.5f, -0.5f, 0.5f), corners[4]);
}

TEST(Frustum, PlaneCountToMask)
{
    struct Case
    {
        int count;
        uint32_t expected;
    };
    // A count of n sets the lowest n bits, so 4 gives 15. Negative counts act as 0 and counts
    // above 32 as 32. The value 32 is an edge of its own, since shifting a 32-bit integer by its
    // full width is undefined in C++.
    const Case cases[] = {{6, 63}, {4, 15}, {1, 1}, {0, 0}, {-3, 0}, {31, 0x7FFFFFFFu}, {32, 0xFFFFFFFFu}, {40, 0xFFFFFFFFu}};
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, PlaneCountToMask(c.count)) << c.count;
}
}
