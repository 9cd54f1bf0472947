/*
 * Compares the world matrices that transforms report with products of their local matrices, and
 * pins down when a matrix is cached, which scale type goes with it and how scale is split off. The
 * tests link transforms into chains in a test world, set local values and query the lowest one,
 * whose matrix composes from the root down. A query fills caches on its way up, and a notifying
 * setter empties those of the changed transform and its descendants, so the order of setters,
 * queries and cache checks matters.
 */
#include "GameObjectTestContext.h"

#include "Runtime/Transform/Transform.h"
#include "Runtime/Math/MathExpectations.h"
#include "Runtime/Math/ScalarMath.h"

#include <gtest/gtest.h>

#include <vector>

using namespace GameObjectTestContext;
using Orrex::GameObject;

namespace
{
typedef WorldTest TransformMatricesTest;

const float kTolerance = 1e-4f;

// The right-hand matrix applies first: a father's world matrix goes in as a and the child's local
// matrix as b.
Matrix4x4f Product(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f result;
    MultiplyMatrices4x4(&a, &b, &result);
    return result;
}

// Built from the three local getters alone, so expected values never depend on the cache under
// test.
Matrix4x4f LocalTRS(const Transform& t)
{
    Matrix4x4f m;
    m.SetTRS(t.GetLocalPosition(), t.GetLocalRotation(), t.GetLocalScale());
    return m;
}

// A chain of transforms, root first, each with its own small offset and turn.
std::vector<Transform*> MakeChain(int length, const Vector3f& scale)
{
    std::vector<Transform*> chain;
    GameObject* previous = nullptr;
    for (int i = 0; i < length; ++i)
    {
        GameObject& gameObject = previous != nullptr ? NewChild("link", *previous) : NewGameObject("link");
        Transform& t = TransformOf(gameObject);
        // Link 4, for example, sits at (0.4, 1, -0.2), turned 0.2 radians about the normalised (1,
        // 1, 1). The axis changes with i % 3, so the turns don't commute and a product taken in
        // the wrong order shows up.
        t.SetLocalTRS(Vector3f(0.1f * i, 1.0f, -0.05f * i),
                      AxisAngleToQuaternion(NormalizeSafe(Vector3f(1, float(i % 3), 1)), 0.05f * i), scale);
        chain.push_back(&t);
        previous = &gameObject;
    }
    return chain;
}

TEST_F(TransformMatricesTest, AChainOf40CachesTheLowest31AndTheirBase)
{
    const std::vector<Transform*> chain = MakeChain(40, Vector3f(1, 1, 1));
    Matrix4x4f expected = LocalTRS(*chain[0]);
    for (size_t i = 1; i < chain.size(); ++i)
        expected = Product(expected, LocalTRS(*chain[i]));
    for (Transform* t : chain)
        ASSERT_FALSE(t->HasValidCachedMatrix());

    // No link held a cache before this query, so the caches found in the loop below come from this
    // one call on the leaf.
    int type = 0;
    ExpectMatrixNear(expected, chain.back()->GetLocalToWorldMatrixAndType(type), kTolerance);
    EXPECT_EQ(kNoScaleTransform, type);
    for (int i = 0; i < 40; ++i)
    {
        SCOPED_TRACE(i);
        // The leaf, its 30 nearest ancestors and the 31st ancestor (index 8).
        EXPECT_EQ(i >= 8, chain[i]->HasValidCachedMatrix());
    }

    // Moving the root reaches every cache, though nobody listens.
    chain[0]->SetLocalPosition(Vector3f(0, 0, 5));
    // Links 0 to 7 had no cache of their own, so the invalidation must not stop at an uncached
    // transform on its way down to link 8.
    for (Transform* t : chain)
        EXPECT_FALSE(t->HasValidCachedMatrix());
    expected = LocalTRS(*chain[0]);
    for (size_t i = 1; i < chain.size(); ++i)
        expected = Product(expected, LocalTRS(*chain[i]));
    ExpectMatrixNear(expected, chain.back()->GetLocalToWorldMatrix(), kTolerance);
}

TEST_F(TransformMatricesTest, CachedAndUncachedPathsAgree)
{
    const std::vector<Transform*> chain = MakeChain(6, Vector3f(1, 2, 1));
    Matrix4x4f uncached;
    const int rawType = chain[5]->CalculateLocalToWorldMatrix(uncached);
    EXPECT_EQ(kNonUniformScaleTransform, rawType);
    // Only the transform itself was cached.
    EXPECT_TRUE(chain[5]->HasValidCachedMatrix());
    EXPECT_FALSE(chain[4]->HasValidCachedMatrix());

    // Writing the same position back keeps the pose, so both matrices stay comparable, yet it
    // drops this transform's cache. The next query then takes the caching path and leaves the
    // fathers cached too.
    chain[5]->SetLocalPosition(chain[5]->GetLocalPosition());
    int type = 0;
    ExpectMatrixNear(uncached, chain[5]->GetLocalToWorldMatrixAndType(type), kTolerance);
    EXPECT_EQ(kNonUniformScaleTransform, type);
    for (Transform* t : chain)
        EXPECT_TRUE(t->HasValidCachedMatrix());

    // Silent setters leave the cache alone.
    const Matrix4x4f before = chain[5]->GetLocalToWorldMatrix();
    chain[5]->SetPositionWithoutNotification(Vector3f(100, 0, 0));
    EXPECT_TRUE(chain[5]->HasValidCachedMatrix());
    // Zero tolerance: the stored matrix comes back unchanged and doesn't yet know the position x =
    // 100.
    ExpectMatrixNear(before, chain[5]->GetLocalToWorldMatrix(), 0.0f);
}

struct ScaleCase
{
    const char* name;
    Vector3f parentScale;
    Vector3f childScale;
    int worldType;
};

TEST_F(TransformMatricesTest, WorldTransformTypeOfParentAndChildScales)
{
    // The values are bit sets: 1 no scale, 2 uniform, 4 non-uniform, 8 an odd number of
    // mirrorings. A parent of (-1, 1, 1) is 12 and a unit child 1, together 13. Two transforms of
    // type 12 give 4, because their mirrorings cancel. Uniform 2 under non-uniform 4 also gives 4,
    // not 6.
    const ScaleCase kCases[] = {
        {"unit", Vector3f(1, 1, 1), Vector3f(1, 1, 1), 1},
        {"uniform parent", Vector3f(2, 2, 2), Vector3f(1, 1, 1), 3},
        {"non-uniform parent", Vector3f(1, 2, 1), Vector3f(1, 1, 1), 5},
        {"uniform and non-uniform", Vector3f(2, 2, 2), Vector3f(1, 3, 1), 4},
        {"x and y mirrored", Vector3f(-1, -1, 1), Vector3f(1, 1, 1), 5},
        {"x mirrored", Vector3f(-1, 1, 1), Vector3f(1, 1, 1), 13},
        {"mirrored twice along the chain", Vector3f(-1, 1, 1), Vector3f(1, -1, 1), 4},
        {"uniform mirror", Vector3f(-2, -2, -2), Vector3f(1, 1, 1), 13},
    };
    for (const ScaleCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        GameObject& parentObject = NewGameObject("parent");
        TransformOf(parentObject).SetLocalScale(c.parentScale);
        Transform& child = TransformOf(NewChild("child", parentObject));
        child.SetLocalScale(c.childScale);
        int type = 0;
        child.GetLocalToWorldMatrixAndType(type);
        EXPECT_EQ(c.worldType, type);
        Vector3f position;
        Quaternionf rotation;
        // The path that returns position and rotation must arrive at the same type as the matrix
        // path.
        EXPECT_EQ(c.worldType, child.GetPositionRotationAndType(position, rotation));
    }
}

TEST_F(TransformMatricesTest, SeparateScaleKeepsUniformScaleInTheMatrix)
{
    GameObject& parentObject = NewGameObject("parent");
    Transform& parent = TransformOf(parentObject);
    parent.SetLocalTRS(Vector3f(1, 2, 3), AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.4f), Vector3f(2, 2, 2));
    Transform& child = TransformOf(NewChild("child", parentObject));
    child.SetLocalTRS(Vector3f(0, 1, 0), Quaternionf::identity, Vector3f(1, 1, 1));

    Matrix4x4f matrix, scaleMatrix;
    float uniformScale = 0;
    // Type 3 is uniform (2) with no scale (1). The factor 2 stays inside the matrix and is also
    // reported as a number, leaving nothing for the scale matrix.
    EXPECT_EQ(3, child.GetLocalToWorldMatrixSeparateScale(matrix, scaleMatrix, uniformScale));
    ExpectMatrixNear(child.GetLocalToWorldMatrix(), matrix, kTolerance);
    ExpectMatrixNear(Matrix4x4f::identity, scaleMatrix, kTolerance);
    EXPECT_FLOAT_EQ(2.0f, uniformScale);
}

TEST_F(TransformMatricesTest, SeparateScaleSplitsOffNonUniformScale)
{
    GameObject& parentObject = NewGameObject("parent");
    Transform& parent = TransformOf(parentObject);
    parent.SetLocalTRS(Vector3f(1, 2, 3), Quaternionf::identity, Vector3f(1, 2, 1));
    Transform& child = TransformOf(NewChild("child", parentObject));
    child.SetLocalTRS(Vector3f(0, 1, 0), AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.3f), Vector3f(1, 1, 1));

    Matrix4x4f matrix, scaleMatrix;
    float uniformScale = 0;
    // The child is turned 0.3 radians under a parent stretched in y, so the scale part mixes x and
    // y (about 0.28 off the diagonal) and no three-part vector could hold it.
    EXPECT_EQ(5, child.GetLocalToWorldMatrixSeparateScale(matrix, scaleMatrix, uniformScale));
    ExpectMatrixNear(child.GetLocalToWorldMatrixNoScale(), matrix, kTolerance);
    EXPECT_FLOAT_EQ(1.0f, uniformScale);
    EXPECT_EQ(0.0f, scaleMatrix[12]);
    // Unscaled matrix times the scale part is the whole matrix.
    ExpectMatrixNear(child.GetLocalToWorldMatrix(), Product(matrix, scaleMatrix), kTolerance);
    ExpectMatrixNear(scaleMatrix, child.GetWorldScaleMatrix(), kTolerance);
}

TEST_F(TransformMatricesTest, WorldToLocalMatricesInvertLocalToWorld)
{
    // Uneven scale under turned links shears the world matrix, so reciprocal scales and reversed
    // turns merged into one TRS would not invert it.
    const std::vector<Transform*> chain = MakeChain(4, Vector3f(1, 3, 0.5f));
    Transform& leaf = *chain.back();
    ExpectMatrixNear(Matrix4x4f::identity, Product(leaf.GetWorldToLocalMatrix(), leaf.GetLocalToWorldMatrix()), kTolerance);
    ExpectMatrixNear(Matrix4x4f::identity,
                     Product(leaf.GetWorldToLocalMatrixNoScale(), leaf.GetLocalToWorldMatrixNoScale()), kTolerance);
    const Vector3f p(0.3f, -2, 7);
    const Vector3f local = leaf.GetWorldToLocalMatrix().MultiplyPoint3(p);
    ExpectVectorNear(leaf.InverseTransformPoint(p), local, kTolerance);

    // No scale anywhere: the scale matrix is the identity.
    const std::vector<Transform*> unscaled = MakeChain(3, Vector3f(1, 1, 1));
    ExpectMatrixNear(Matrix4x4f::identity, unscaled.back()->GetWorldScaleMatrix(), 0.0f);
}
} // namespace
