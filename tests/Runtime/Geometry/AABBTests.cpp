/*
 * Checks axis-aligned boxes stored as centre and half size, and the min/max form used to
 * accumulate points. The tests cover containment and distance, growth, conversion between the two
 * forms, moving boxes between frames, and the order in which fields are transferred. Expected
 * values are worked out by hand, with small tolerances where rotations bring in rounding.
 */
#include "Runtime/Geometry/AABB.h"

#include "Runtime/Geometry/BoundsMinMax.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/ScalarMath.h"
#include "Runtime/Math/MathExpectations.h"
#include "Runtime/Math/RecordingTransfer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The second argument is the half size, so this box runs from (0, 1, 2) to (2, 3, 4).
const AABB kUnitBox(Vector3f(1, 2, 3), Vector3f(1, 1, 1));

TEST(AABB, ContainsAndDistance)
{
    struct Case
    {
        const char* name;
        Vector3f point;
        bool contained;
        float sqrDistance;
    };
    // Surface points count as contained, at distance 0. For (-1, 0, 6) the gaps to the box are 1,
    // 1 and 2, so the squared distance is 1 + 1 + 4 = 6.
    const Case cases[] = {
        {"centre", Vector3f(1, 2, 3), true, 0},
        {"on a face", Vector3f(2, 2, 3), true, 0},
        {"on a corner", Vector3f(0, 1, 4), true, 0},
        {"off one face", Vector3f(1, 5, 3), false, 4},
        {"off a corner", Vector3f(-1, 0, 6), false, 1 + 1 + 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.contained, kUnitBox.Contains(c.point));
        EXPECT_FLOAT_EQ(c.sqrDistance, kUnitBox.SqrDistance(c.point));
        Vector3f closest;
        // A squared distance cannot be negative, so an output that was never written would fail
        // the comparison.
        float sqrDistance = -1.0f;
        CalculateClosestPoint(c.point, kUnitBox, closest, sqrDistance);
        EXPECT_FLOAT_EQ(c.sqrDistance, sqrDistance);
        EXPECT_FLOAT_EQ(c.sqrDistance, SqrMagnitude(closest - c.point));
        EXPECT_TRUE(kUnitBox.Contains(closest));
    }
}

TEST(AABB, EncapsulateGrowsToThePoint)
{
    AABB box = kUnitBox;
    box.Encapsulate(Vector3f(5, 2, 3));
    EXPECT_EQ(Vector3f(0, 1, 2), box.GetMin());
    EXPECT_EQ(Vector3f(5, 3, 4), box.GetMax());
    // This point is the original centre and already inside, so the box must not change.
    box.Encapsulate(Vector3f(1, 2, 3));
    EXPECT_EQ(Vector3f(5, 3, 4), box.GetMax());
}

TEST(BoundsMinMax, AccumulatesPoints)
{
    BoundsMinMax bounds;
    EXPECT_FALSE(bounds.IsValid());
    // A single point is enough to make the bounds valid, although the resulting box has zero
    // extent.
    bounds.Encapsulate(Vector3f(1, -2, 3));
    EXPECT_TRUE(bounds.IsValid());
    EXPECT_EQ(AABB(Vector3f(1, -2, 3), Vector3f(0, 0, 0)), bounds.ToAABB());

    // This box runs from -1 to 1 on each axis. Joined with the point (1, -2, 3), the lower bound
    // keeps y = -2 and the upper bound keeps z = 3.
    bounds.EncapsulateAABB(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    EXPECT_EQ(Vector3f(-1, -2, -1), bounds.m_Min);
    EXPECT_EQ(Vector3f(1, 1, 3), bounds.m_Max);

    bounds.Init();
    EXPECT_FALSE(bounds.IsValid());
    bounds.FromAABB(kUnitBox);
    EXPECT_EQ(kUnitBox, bounds.ToAABB());
}

TEST(AABB, TransformsBetweenFrames)
{
    const Quaternionf quarterTurn = AxisAngleToQuaternion(Vector3f(0, 0, 1), kPI / 2);
    const AABB box(Vector3f(2, 0, 0), Vector3f(3, 1, 0.5f));
    const Vector3f position(10, 0, 0);

    AABB moved;
    // The quarter turn about z takes the centre (2, 0, 0) to (0, 2, 0), and the position then adds
    // 10 to x. The x and y extents trade places, so 3, 1 becomes 1, 3.
    TransformAABBByPositionRotation(box, position, quarterTurn, moved);
    ExpectVectorNear(Vector3f(10, 2, 0), moved.m_Center, 1e-6f);
    ExpectVectorNear(Vector3f(1, 3, 0.5f), moved.m_Extent, 1e-6f);

    Matrix4x4f m;
    m.SetTRS(position, quarterTurn, Vector3f(2, 2, 2));
    AABB scaled;
    // Scale comes before rotation and translation: (2, 0, 0) becomes (4, 0, 0), then (0, 4, 0),
    // then (10, 4, 0). The position itself is not scaled.
    TransformAABB(box, m, scaled);
    ExpectVectorNear(Vector3f(10, 4, 0), scaled.m_Center, 1e-5f);
    ExpectVectorNear(Vector3f(2, 6, 1), scaled.m_Extent, 1e-5f);

    AABB back;
    // The round trip restores the extents because a quarter turn maps axes onto axes and so adds
    // no slack.
    InverseTransformAABB(moved, position, quarterTurn, back);
    ExpectVectorNear(box.m_Center, back.m_Center, 1e-5f);
    ExpectVectorNear(box.m_Extent, back.m_Extent, 1e-5f);

    // An eighth turn grows the box to hold the rotated corners.
    AABB tilted;
    TransformAABBByPositionRotation(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), Vector3f(0, 0, 0),
                                    AxisAngleToQuaternion(Vector3f(0, 0, 1), kPI / 4), tilted);
    // In x and y the new half size is cos 45 + sin 45 = sqrt(2) degrees-wise, while z lies along
    // the rotation axis and stays 1.
    ExpectVectorNear(Vector3f(std::sqrt(2.0f), std::sqrt(2.0f), 1), tilted.m_Extent, 1e-6f);

    // Results may be written over the input.
    AABB inPlace = box;
    TransformAABB(inPlace, m, inPlace);
    EXPECT_EQ(scaled, inPlace);
}

TEST(AABB, TransferFields)
{
    RecordingTransfer transfer;
    AABB box(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    box.Transfer(transfer);
    EXPECT_STREQ("AABB", AABB::GetTypeString());
    EXPECT_EQ((std::vector<std::string>{"m_Center.x=1", "m_Center.y=2", "m_Center.z=3", "m_Extent.x=4", "m_Extent.y=5",
                                        "m_Extent.z=6"}),
              transfer.events);
}
}
