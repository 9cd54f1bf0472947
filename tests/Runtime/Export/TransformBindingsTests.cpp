// OrrexEngine.Transform's bindings, on the running player.
#include "PlayerBindingTestContext.h"

#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoIncludes.h"

#include <cmath>

namespace
{
using Orrex::GameObject;

// The tests build small hierarchies with native calls, act on them through the managed Transform
// members, and then check the native transforms again. Members called on an object get its wrapper
// as the instance, while the INTERNAL_CALL_ methods get a null instance and the wrapper as their
// first argument. Vectors and quaternions pass by address, both as input and as the place for a
// result.
class TransformBindingsTest : public PlayerBindingTest
{
protected:
    Transform& NewTransform(const char* name, Transform* parent = nullptr)
    {
        Transform& transform = *NewGameObject(name).GetTransformComponent();
        if (parent != nullptr)
            transform.SetParent(parent);
        return transform;
    }
};

// Compares component by component within the tolerance, bounds included, so a tolerance of 0 asks
// for equal values. A quaternion and its negation count as different here although they turn the
// same way, and a NaN component fails.
testing::AssertionResult SameQuaternion(const Quaternionf& expected, const Quaternionf& actual, float tolerance)
{
    if (std::fabs(expected.x - actual.x) <= tolerance && std::fabs(expected.y - actual.y) <= tolerance &&
        std::fabs(expected.z - actual.z) <= tolerance && std::fabs(expected.w - actual.w) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ", " << actual.w
                                       << ") instead of (" << expected.x << ", " << expected.y << ", " << expected.z
                                       << ", " << expected.w << ")";
}

TEST_F(TransformBindingsTest, GetChildRaisesOutsideTheChildren)
{
    Transform& parent = NewTransform("Parent");
    Transform& child = NewTransform("Child", &parent);
    MonoObject* self = Wrapper(parent);
    // With one child only index 0 is valid. The list tries one below it, the count itself and one
    // beyond the count.
    for (int index : {-1, 1, 2})
    {
        SCOPED_TRACE(index);
        EXPECT_EQ("OrrexException: Transform child out of bounds", CallEngine("Transform", "GetChild", self, {&index}).raised);
    }
    int first = 0;
    // The comparison is by reference: the call must return the very wrapper object the test gets
    // for the child.
    EXPECT_EQ(Wrapper(child), CallEngine("Transform", "GetChild", self, {&first}).result);
    int none = 0;
    EXPECT_EQ("OrrexException: Transform child out of bounds",
              CallEngine("Transform", "GetChild", Wrapper(child), {&none}).raised);
}

TEST_F(TransformBindingsTest, ParentingToADescendantChangesNothingAndRaisesNothing)
{
    Transform& root = NewTransform("Root");
    Transform& middle = NewTransform("Middle", &root);
    Transform& leaf = NewTransform("Leaf", &middle);
    // A position away from the origin would show it if a refused parenting still moved the root.
    root.SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    // The last entry is the root itself, which must be refused as its own parent just like its
    // descendants. No pass changes the tree, so each starts from the same one.
    for (Transform* descendant : {&leaf, &middle, &root})
    {
        SCOPED_TRACE(descendant->GetName());
        EXPECT_EQ("", CallEngine("Transform", "set_parent", Wrapper(root), {Wrapper(*descendant)}).raised);
        EXPECT_EQ(nullptr, root.GetParent());
        EXPECT_EQ(&root, middle.GetParent());
        EXPECT_EQ(&middle, leaf.GetParent());
        EXPECT_EQ(1.0f, root.GetPosition().x);
    }
    EXPECT_EQ(Wrapper(root), CallEngine("Transform", "get_root", Wrapper(root)).result) << "a root is its own";
    EXPECT_EQ(Wrapper(root), CallEngine("Transform", "get_root", Wrapper(leaf)).result);
    EXPECT_EQ(Wrapper(leaf), CallEngine("Transform", "Find", Wrapper(root), {String("Middle/Leaf")}).result);
    EXPECT_EQ("", CallEngine("Transform", "set_parent", Wrapper(leaf), {nullptr}).raised);
    EXPECT_EQ(nullptr, leaf.GetParent()) << "null detaches";
}

TEST_F(TransformBindingsTest, LookAtTurnsTowardsTheTargetOrChangesNothing)
{
    Transform& looker = NewTransform("Looker");
    looker.SetPosition(Vector3f(1.0f, 1.0f, 1.0f));
    // Starting from a rotation other than identity tells "nothing changed" apart from "reset to
    // identity".
    const Quaternionf start = AxisAngleToQuaternion(Vector3f(1.0f, 0.0f, 0.0f), 0.3f);
    looker.SetRotation(start);
    MonoObject* self = Wrapper(looker);
    Vector3f up(0.0f, 1.0f, 0.0f);

    // The target equals the looker's position, so the direction has length zero and gives nothing
    // to turn towards.
    Vector3f ownPosition(1.0f, 1.0f, 1.0f);
    EXPECT_EQ("", CallEngine("Transform", "INTERNAL_CALL_LookAt", nullptr, {self, &ownPosition, &up}).raised);
    EXPECT_TRUE(SameQuaternion(start, looker.GetRotation(), 0.0f)) << "its own position";

    // The direction is (0, 0, 4), along the z axis, which an unrotated transform already faces.
    Vector3f ahead(1.0f, 1.0f, 5.0f);
    CallEngine("Transform", "INTERNAL_CALL_LookAt", nullptr, {self, &ahead, &up});
    EXPECT_TRUE(SameQuaternion(Quaternionf::identity, looker.GetRotation(), 1e-6f)) << "straight ahead";

    // Up parallel to the direction: the shortest turn from the z axis.
    Vector3f above(1.0f, 4.0f, 1.0f);
    // The direction is (0, 3, 0), parallel to up, so up can't settle the roll. That is why only
    // the forward axis is checked afterwards, not the whole rotation.
    CallEngine("Transform", "INTERNAL_CALL_LookAt", nullptr, {self, &above, &up});
    const Vector3f forward = RotateVector(looker.GetRotation(), Vector3f(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(1.0f, forward.y, 1e-5f);
    EXPECT_NEAR(1.0f, looker.GetPosition().x, 0.0f) << "the position never changes";
}

TEST_F(TransformBindingsTest, RotationsAreStoredNormalized)
{
    Transform& transform = NewTransform("Turned");
    MonoObject* self = Wrapper(transform);
    struct Case
    {
        const char* name;
        Quaternionf written;
        Quaternionf read;
    } cases[] = {
        {"twice the length", Quaternionf(0.0f, 0.0f, 2.0f, 0.0f), Quaternionf(0.0f, 0.0f, 1.0f, 0.0f)},
        {"shorter than 0.00001", Quaternionf(0.0f, 0.0f, 0.000009f, 0.0f), Quaternionf::identity},
        {"unit", Quaternionf(0.6f, 0.0f, 0.0f, 0.8f), Quaternionf(0.6f, 0.0f, 0.0f, 0.8f)},
    };
    // The transform has no parent, so its world and local rotation are the same and both
    // properties can share one table.
    for (const char* property : {"rotation", "localRotation"})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(property) + ", " + c.name);
            Quaternionf written = c.written;
            Quaternionf read;
            CallEngine("Transform", ("INTERNAL_set_" + std::string(property)).c_str(), self, {&written});
            CallEngine("Transform", ("INTERNAL_get_" + std::string(property)).c_str(), self, {&read});
            EXPECT_TRUE(SameQuaternion(c.read, read, 1e-6f));
        }
}

TEST_F(TransformBindingsTest, RotateAroundIgnoresAxesOfSquaredLengthUpTo0_00001)
{
    Transform& transform = NewTransform("Spun");
    MonoObject* self = Wrapper(transform);
    // Squared, this length comes back to about 0.00001, the limit itself, which still counts as
    // too short.
    const float tiny = std::sqrt(0.00001f);
    float angle = 1.0f;
    for (const char* call : {"INTERNAL_CALL_RotateAround", "INTERNAL_CALL_RotateAroundLocal"})
        for (Vector3f axis : {Vector3f(0.0f, 0.0f, 0.0f), Vector3f(tiny, 0.0f, 0.0f)})
        {
            SCOPED_TRACE(call);
            CallEngine("Transform", call, nullptr, {self, &axis, &angle});
            // Tolerance 0: an ignored axis must leave the rotation untouched, not merely close to
            // it.
            EXPECT_TRUE(SameQuaternion(Quaternionf::identity, transform.GetLocalRotation(), 0.0f));
        }
    // An axis of length 2 must turn by the same angle as the unit axis, so its length doesn't
    // scale the rotation. The transform is still at identity here, so the result is this one turn.
    Vector3f up(0.0f, 2.0f, 0.0f);
    CallEngine("Transform", "INTERNAL_CALL_RotateAround", nullptr, {self, &up, &angle});
    EXPECT_TRUE(SameQuaternion(AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 1.0f), transform.GetLocalRotation(), 1e-6f));
}

TEST_F(TransformBindingsTest, IsChildOfNeedsItsArgument)
{
    Transform& parent = NewTransform("Parent");
    Transform& child = NewTransform("Child", &parent);
    EXPECT_EQ(kMissingObject, CallEngine("Transform", "IsChildOf", Wrapper(child), {nullptr}).raised);
    // A transform counts as a child of itself, and the relation doesn't hold from parent to child.
    EXPECT_TRUE(BoolResult(CallEngine("Transform", "IsChildOf", Wrapper(child), {Wrapper(child)})));
    EXPECT_TRUE(BoolResult(CallEngine("Transform", "IsChildOf", Wrapper(child), {Wrapper(parent)})));
    EXPECT_FALSE(BoolResult(CallEngine("Transform", "IsChildOf", Wrapper(parent), {Wrapper(child)})));
}

// A child that SetParent refuses (its game object is being destroyed) stays;
// the loop ends and the other children leave with their world pose.
TEST_F(TransformBindingsTest, DetachChildrenSkipsARefusedChildAndDetachesTheRest)
{
    Transform& parent = NewTransform("Parent");
    parent.SetPosition(Vector3f(10.0f, 0.0f, 0.0f));
    Transform& first = NewTransform("First", &parent);
    Transform& refused = NewTransform("Refused", &parent);
    Transform& last = NewTransform("Last", &parent);
    first.SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
    last.SetLocalPosition(Vector3f(0.0f, 2.0f, 0.0f));
    // From here on SetParent refuses this child. It was added between the other two, so the loop
    // must get past it to reach the last one.
    refused.GetGameObjectPtr()->WillDestroyGameObject();

    EXPECT_EQ("", CallEngine("Transform", "DetachChildren", Wrapper(parent)).raised);
    ASSERT_EQ(1, parent.GetChildrenCount());
    EXPECT_EQ(&refused, parent.GetChild(0));
    EXPECT_EQ(nullptr, first.GetParent());
    EXPECT_EQ(nullptr, last.GetParent());
    // World positions are kept on leaving: the parent's 10 plus the local 1 gives 11. The last
    // child had only a local y of 2, so it ends at x 10, y 2.
    EXPECT_EQ(11.0f, first.GetPosition().x);
    EXPECT_EQ(10.0f, last.GetPosition().x);
    EXPECT_EQ(2.0f, last.GetPosition().y);
    // Destroyed only now, because the checks above need the refused child still in place.
    DestroyObjectImmediateChecked(refused.GetGameObjectPtr(), true);
}

TEST_F(TransformBindingsTest, DirectionsAndPointsPassThroughTheHierarchy)
{
    Transform& parent = NewTransform("Parent");
    Transform& child = NewTransform("Child", &parent);
    parent.SetPosition(Vector3f(0.0f, 0.0f, 5.0f));
    parent.SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    // The parent's scale of 2 applies to this offset too, so the child's origin lies at (2, 0, 5)
    // in the world.
    child.SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
    MonoObject* self = Wrapper(child);
    Vector3f point(1.0f, 0.0f, 0.0f);
    // Through the managed member, as scripts reach the struct-returning calls.
    CallOutcome world = CallEngine("Transform", "TransformPoint", self, {&point});
    // Copied out of the boxed result, so the value no longer depends on a managed object during
    // the next call.
    const Vector3f worldPoint = *static_cast<Vector3f*>(mono_object_unbox(world.result));
    // The point's 1 plus the child's offset of 1 makes 2 in the parent's space, and the scale of 2
    // makes that 4. The way back halves 4 and takes off the offset, which gives 1 again.
    EXPECT_EQ(4.0f, worldPoint.x);
    EXPECT_EQ(5.0f, worldPoint.z);
    CallOutcome local = CallEngine("Transform", "InverseTransformPoint", self, {const_cast<Vector3f*>(&worldPoint)});
    EXPECT_EQ(1.0f, static_cast<Vector3f*>(mono_object_unbox(local.result))->x);
    Vector3f lossy;
    CallEngine("Transform", "INTERNAL_get_lossyScale", self, {&lossy});
    // The child's own scale was never set, so the 2 comes from the parent alone.
    EXPECT_EQ(2.0f, lossy.y);
    int count = *static_cast<int*>(mono_object_unbox(CallEngine("Transform", "get_childCount", Wrapper(parent)).result));
    EXPECT_EQ(1, count);
}
} // namespace
