/*
 * Exercises the transform component through its public calls: local and world values, parenting,
 * change messages, path lookup and the stream form, including loaded data whose links or numbers
 * are broken. Objects live in the fixture's test world, which logs each message delivered; tests
 * that look at messages clear that log after their set-up and then read the masks a mesh renderer
 * received. Broken hierarchies can't be made with the setters, so they are written as bytes and
 * read into transforms, after which CheckConsistency or PostLoad has to mend them before anything
 * walks up or down.
 */
#include "GameObjectTestContext.h"
#include "Support/ObjectBytes.h"

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/PostLoadModes.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Math/MathExpectations.h"
#include "Runtime/Math/ScalarMath.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

using namespace GameObjectTestContext;
using Orrex::Component;
using Orrex::GameObject;

namespace
{
typedef WorldTest TransformTest;

const float kTolerance = 1e-4f;

// A game object whose mesh renderer records the masks it is sent.
GameObject& NewListeningObject(const char* name)
{
    GameObject& gameObject = NewGameObject(name);
    AddComponent(gameObject, ClassID::MeshRenderer, nullptr, nullptr);
    return gameObject;
}

// Picks from the shared delivery log, in order of arrival, the masks sent to this object's own
// renderer. Masks from earlier set-up calls count too unless the log was cleared in between.
std::vector<int> MasksReceivedBy(GameObject& gameObject)
{
    std::vector<int> masks;
    Component* renderer = gameObject.QueryComponent(ClassID::MeshRenderer);
    for (const Received& r : Deliveries())
        if (r.message == "OnTransformChanged" && r.receiver == renderer)
            masks.push_back(r.payload.GetInt());
    return masks;
}

// Takes +x to -z and -z to -x; the expected vectors below rest on this direction of turn.
const Quaternionf kQuarterTurnY = AxisAngleToQuaternion(Vector3f(0, 1, 0), kPI / 2);

TEST_F(TransformTest, LocalTransformTypeOfScales)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        Vector3f scale;
        int type;
    };
    // A deviation of 0.00005 still counts as unscaled. Bit 8 is set when the product of the three
    // parts is zero or negative, and such scales also count as non-uniform: (-1, -1, -1) is 4 + 8
    // = 12 although its parts are equal. A NaN part fails the comparisons and ends as plain
    // non-uniform, 4.
    const Case kCases[] = {
        {Vector3f(1, 1, 1.00005f), 1}, {Vector3f(2, 2, 2), 2},  {Vector3f(-1, -1, -1), 12}, {Vector3f(1, 2, 3), 4},
        {Vector3f(-1, 2, 3), 12},      {Vector3f(1, 0, 1), 12}, {Vector3f(0, 0, 0), 12},    {Vector3f(nan, 1, 1), 4},
    };
    Transform& transform = TransformOf(NewGameObject("scaled"));
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.scale.x << ", " << c.scale.y << ", " << c.scale.z);
        transform.SetLocalScale(c.scale);
        EXPECT_EQ(c.type, transform.GetLocalTransformType());
    }
}

TEST_F(TransformTest, WorldValuesComposeThroughTheFathers)
{
    Transform& parent = TransformOf(NewGameObject("parent"));
    parent.SetLocalPosition(Vector3f(1, 2, 3));
    parent.SetLocalRotation(kQuarterTurnY);
    parent.SetLocalScale(Vector3f(2, 2, 2));
    Transform& child = TransformOf(NewChild("child", *parent.GetGameObjectPtr()));
    child.SetLocalTRS(Vector3f(1, 0, 0), kQuarterTurnY, Vector3f(1, 1, 1));

    // The quarter turn about y takes x to -z.
    ExpectVectorNear(Vector3f(1, 2, 1), child.GetPosition(), kTolerance);
    ExpectSameRotation(kQuarterTurnY * kQuarterTurnY, child.GetRotation(), kTolerance);
    ExpectVectorNear(Vector3f(2, 2, 2), child.GetWorldScaleLossy(), kTolerance);
    // Two quarter turns make a half turn, so -z becomes +z. The length stays 1 although the world
    // scale is 2: directions ignore scale.
    ExpectVectorNear(Vector3f(0, 0, 1), child.TransformDirection(Vector3f(0, 0, -1)), kTolerance);
    ExpectVectorNear(Vector3f(0, 0, -1), child.InverseTransformDirection(Vector3f(0, 0, 1)), kTolerance);
    ExpectVectorNear(child.GetPosition(), child.TransformPoint(Vector3f::zero), kTolerance);
    ExpectVectorNear(child.GetLocalToWorldMatrix().MultiplyPoint3(Vector3f(3, -1, 2)), child.TransformPoint(Vector3f(3, -1, 2)), kTolerance);

    // World setters solve for the local value. The offset from the parent is (4, 3, 2); turned
    // back it is (-2, 3, 4), and halved it gives the local position (-1, 1.5, 2).
    child.SetPosition(Vector3f(5, 5, 5));
    ExpectVectorNear(Vector3f(5, 5, 5), child.GetPosition(), kTolerance);
    child.SetRotation(Quaternionf::identity);
    ExpectSameRotation(Quaternionf::identity, child.GetRotation(), kTolerance);
    // Parent turn times local turn must be the identity, so the local turn is the parent's
    // inverse.
    ExpectSameRotation(Inverse(kQuarterTurnY), child.GetLocalRotation(), kTolerance);

    Vector3f position;
    Quaternionf rotation;
    child.SetPositionAndRotation(Vector3f(-1, 0, 4), kQuarterTurnY);
    child.GetPositionAndRotation(position, rotation);
    ExpectVectorNear(Vector3f(-1, 0, 4), position, kTolerance);
    ExpectSameRotation(kQuarterTurnY, rotation, kTolerance);
    // Local -z turns into world -x, twice as long.
    ExpectVectorNear(Vector3f(-3, 0, 4), child.GetPositionWithLocalOffset(child.GetPosition(), Vector3f(0, 0, -1)), kTolerance);
}

TEST_F(TransformTest, InverseTransformPointUndoesTransformPoint)
{
    struct Case
    {
        const char* name;
        Vector3f parentScale;
        Vector3f childScale;
        Vector3f expectedBack; // of (1, 2, 3)
    };
    // A zero scale can't be undone: the y of the point is lost on the way out, and the way back
    // must give 0 there instead of dividing by zero. So (1, 2, 3) returns as (1, 0, 3).
    const Case kCases[] = {
        {"unit", Vector3f(1, 1, 1), Vector3f(1, 1, 1), Vector3f(1, 2, 3)},
        {"uniform", Vector3f(3, 3, 3), Vector3f(0.5f, 0.5f, 0.5f), Vector3f(1, 2, 3)},
        {"non-uniform", Vector3f(1, 2, 4), Vector3f(-1, 3, 0.25f), Vector3f(1, 2, 3)},
        {"zero y", Vector3f(1, 1, 1), Vector3f(2, 0, 2), Vector3f(1, 0, 3)},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        GameObject& parentObject = NewGameObject("parent");
        Transform& parent = TransformOf(parentObject);
        parent.SetLocalTRS(Vector3f(4, -2, 1), AxisAngleToQuaternion(NormalizeSafe(Vector3f(1, 1, 0)), 0.7f),
                           c.parentScale);
        Transform& child = TransformOf(NewChild("child", parentObject));
        child.SetLocalTRS(Vector3f(0, 1, 2), kQuarterTurnY, c.childScale);
        ExpectVectorNear(c.expectedBack, child.InverseTransformPoint(child.TransformPoint(Vector3f(1, 2, 3))), kTolerance);
    }
}

TEST_F(TransformTest, SetParentKeepingTheWorldPoseSendsEachSetterItsMaskThenParenting)
{
    GameObject& parentObject = NewGameObject("parent");
    Transform& parent = TransformOf(parentObject);
    parent.SetLocalTRS(Vector3f(3, 0, 0), kQuarterTurnY, Vector3f(2, 2, 2));
    GameObject& childObject = NewListeningObject("child");
    Transform& child = TransformOf(childObject);
    child.SetLocalTRS(Vector3f(0, 1, 0), AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.3f), Vector3f(1, 1, 1));
    const Vector3f position = child.GetPosition();
    const Quaternionf rotation = child.GetRotation();

    // The setters above have already sent masks to the renderer.
    Deliveries().clear();
    EXPECT_TRUE(child.SetParent(&parent, Transform::kWorldPositionStays));
    // Keeping the world pose means new local values, each sent by its own setter: rotation 2,
    // position 1, scale 11. The parenting mask 32 comes last, when the pose is already right.
    EXPECT_EQ((std::vector<int>{2, 1, 11, 32}), MasksReceivedBy(childObject));
    ExpectVectorNear(position, child.GetPosition(), kTolerance);
    ExpectSameRotation(rotation, child.GetRotation(), kTolerance);
    ExpectVectorNear(Vector3f(1, 1, 1), child.GetWorldScaleLossy(), kTolerance);
    // World scale 1 under a parent of scale 2 leaves 1 / 2 as the local scale.
    ExpectVectorNear(Vector3f(0.5f, 0.5f, 0.5f), child.GetLocalScale(), kTolerance);
    EXPECT_EQ(&parent, child.GetParent());
    EXPECT_EQ(0, parent.FindChild(&child));
}

TEST_F(TransformTest, SetParentWithoutKeepingSendsOneMask)
{
    GameObject& parentObject = NewGameObject("parent");
    TransformOf(parentObject).SetLocalPosition(Vector3f(3, 0, 0));
    GameObject& childObject = NewListeningObject("child");
    Transform& child = TransformOf(childObject);
    child.SetLocalPosition(Vector3f(0, 1, 0));

    Deliveries().clear();
    EXPECT_TRUE(child.SetParent(&TransformOf(parentObject), 0));
    // 43 is 32 for the new parent plus the 11 a scale change sends, in one message: the local
    // values stay, so no setter runs and the world pose may change in every respect.
    EXPECT_EQ((std::vector<int>{43}), MasksReceivedBy(childObject));
    ExpectVectorNear(Vector3f(0, 1, 0), child.GetLocalPosition(), kTolerance);
    ExpectVectorNear(Vector3f(3, 1, 0), child.GetPosition(), kTolerance);

    // Detaching with null makes a root again.
    EXPECT_TRUE(child.SetParent(nullptr, 0));
    EXPECT_EQ(nullptr, child.GetParent());
    EXPECT_EQ(0, TransformOf(parentObject).GetChildrenCount());
}

TEST_F(TransformTest, SetParentRefusesCyclesAndGameObjectsBeingDestroyed)
{
    GameObject& rootObject = NewListeningObject("root");
    GameObject& childObject = NewChild("child", rootObject);
    GameObject& grandchildObject = NewChild("grandchild", childObject);
    Transform& root = TransformOf(rootObject);
    Deliveries().clear();
    EXPECT_FALSE(root.SetParent(&root));
    // The new parent is two levels down, so the test for a cycle has to climb past the direct
    // father.
    EXPECT_FALSE(root.SetParent(&TransformOf(grandchildObject)));
    // A refusal must come before the first change, or listeners would hear of a move that didn't
    // happen.
    EXPECT_TRUE(Deliveries().empty());
    EXPECT_EQ(nullptr, root.GetParent());
    EXPECT_EQ(1, root.GetChildrenCount());

    GameObject& doomed = NewGameObject("doomed");
    doomed.WillDestroyGameObject();
    // An object on its way out can neither be moved nor take children; the next line tries the
    // second case, and the grandchild must keep its old father.
    EXPECT_FALSE(TransformOf(doomed).SetParent(&root));
    EXPECT_FALSE(TransformOf(grandchildObject).SetParent(&TransformOf(doomed)));
    EXPECT_EQ(&TransformOf(childObject), TransformOf(grandchildObject).GetParent());
}

TEST_F(TransformTest, ChangesReachDescendantsWithThePositionBitAdded)
{
    GameObject& parentObject = NewListeningObject("parent");
    GameObject& childObject = NewListeningObject("child");
    GameObject& grandchildObject = NewListeningObject("grandchild");
    TransformOf(childObject).SetParent(&TransformOf(parentObject));
    TransformOf(grandchildObject).SetParent(&TransformOf(childObject));
    Transform& parent = TransformOf(parentObject);

    struct Case
    {
        const char* name;
        std::function<void()> change;
        int parentMask;
        int descendantMask;
    };
    // The cases run in order on the same parent, each starting from what the last one left. A turn
    // doesn't move the parent itself (2), but it swings the descendants around it, so they get the
    // position bit too: 2 + 1 = 3. The scale and reset masks already hold that bit and pass down
    // unchanged.
    const Case kCases[] = {
        {"position", [&] { parent.SetLocalPosition(Vector3f(1, 0, 0)); }, 1, 1},
        {"rotation", [&] { parent.SetLocalRotation(kQuarterTurnY); }, 2, 3},
        {"euler", [&] { parent.SetLocalEulerAngles(Vector3f(0, 45, 0)); }, 2, 3},
        {"rotate around", [&] { parent.RotateAround(Vector3f(0, 0, 1), 0.5f); }, 2, 3},
        {"scale", [&] { parent.SetLocalScale(Vector3f(2, 1, 1)); }, 11, 11},
        {"position and rotation", [&] { parent.SetPositionAndRotation(Vector3f(0, 1, 0), kQuarterTurnY); }, 3, 3},
        {"reset", [&] { parent.Reset(); }, 43, 43},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        Deliveries().clear();
        c.change();
        // The one-element vector also demands exactly one message per change; setting position and
        // rotation together sends a single 3, not a 1 and a 2.
        EXPECT_EQ(std::vector<int>{c.parentMask}, MasksReceivedBy(parentObject));
        EXPECT_EQ(std::vector<int>{c.descendantMask}, MasksReceivedBy(childObject));
        EXPECT_EQ(std::vector<int>{c.descendantMask}, MasksReceivedBy(grandchildObject));
    }

    // Silent setters and null rotation axes send nothing.
    Deliveries().clear();
    parent.SetPositionWithoutNotification(Vector3f(7, 0, 0));
    parent.SetPositionAndRotationWithoutNotification(Vector3f(7, 1, 0), Quaternionf::identity);
    // An axis of length 0.001 counts as null here: it's too short to give a dependable direction.
    parent.RotateAroundLocal(Vector3f(0, 0.001f, 0), 1.0f);
    parent.RotateAround(Vector3f::zero, 1.0f);
    EXPECT_TRUE(Deliveries().empty());
    ExpectVectorNear(Vector3f(7, 1, 0), parent.GetPosition(), kTolerance);
}

TEST_F(TransformTest, RotationsAndEulerAngles)
{
    Transform& transform = TransformOf(NewGameObject("t"));
    transform.SetLocalEulerAngles(Vector3f(10, 20, 30));
    // Angles in degrees go through a quaternion and back, which costs more precision than the
    // other comparisons allow for.
    ExpectVectorNear(Vector3f(10, 20, 30), transform.GetLocalEulerAngles(), 1e-3f);
    EXPECT_NEAR(1.0f, Magnitude(transform.GetLocalRotation()), 1e-6f);

    transform.SetLocalRotation(Quaternionf::identity);
    // RotateAroundLocal adds to the current rotation, hence the identity above. The axis has
    // length 2 and must be normalised, or the result would not be a clean quarter turn.
    transform.RotateAroundLocal(Vector3f(0, 2, 0), kPI / 2);
    ExpectSameRotation(kQuarterTurnY, transform.GetLocalRotation(), kTolerance);
    // A zero quaternion can't be normalised; the safe setter stores the identity instead.
    transform.SetLocalRotationSafe(Quaternionf(0, 0, 0, 0));
    ExpectSameRotation(Quaternionf::identity, transform.GetLocalRotation(), kTolerance);
}

TEST_F(TransformTest, SetWorldRotationAndScaleSolvesForTheLocalScale)
{
    GameObject& parentObject = NewGameObject("parent");
    TransformOf(parentObject).SetLocalScale(Vector3f(2, 4, 1));
    Transform& child = TransformOf(NewChild("child", parentObject));
    Matrix3x3f target;
    target.SetScale(Vector3f(1, 1, 3));
    child.SetWorldRotationAndScale(target);
    // Wanted world scale over parent scale: 1 / 2, 1 / 4 and 3 / 1.
    ExpectVectorNear(Vector3f(0.5f, 0.25f, 3), child.GetLocalScale(), kTolerance);
    ExpectVectorNear(Vector3f(1, 1, 3), child.GetWorldScaleLossy(), kTolerance);
    EXPECT_EQ(kNonUniformScaleTransform, child.GetLocalTransformType());
}

TEST_F(TransformTest, HierarchyQueries)
{
    GameObject& root = NewGameObject("root");
    GameObject& a = NewChild("a", root);
    GameObject& b = NewChild("b", root);
    GameObject& leaf = NewChild("leaf", b);
    EXPECT_EQ(&TransformOf(root), &TransformOf(leaf).GetRoot());
    EXPECT_EQ(2, TransformOf(leaf).GetDepth());
    EXPECT_EQ(0, TransformOf(root).GetDepth());
    EXPECT_TRUE(TransformOf(leaf).IsChildOf(TransformOf(root)));
    EXPECT_TRUE(TransformOf(leaf).IsChildOf(TransformOf(leaf)));
    EXPECT_FALSE(TransformOf(leaf).IsChildOf(TransformOf(a)));
    EXPECT_EQ(1, TransformOf(root).FindChild(&TransformOf(b)));
    // The leaf is a grandchild, not a direct child. FindChild answers a miss with the number of
    // children, 2 here, so callers must compare with the count and not with -1.
    EXPECT_EQ(2, TransformOf(root).FindChild(&TransformOf(leaf)));

    // Leaving the father's list keeps the father reference.
    TransformOf(a).RemoveFromParent();
    EXPECT_EQ(1, TransformOf(root).GetChildrenCount());
    // b moves up from index 1 to 0, so indices taken before a removal no longer hold.
    EXPECT_EQ(&TransformOf(b), TransformOf(root).GetChild(0));
    EXPECT_EQ(&TransformOf(root), TransformOf(a).GetParent());
    TransformOf(b).RemoveFromParent();
    EXPECT_EQ(0, TransformOf(root).GetChildrenCount());
}

TEST_F(TransformTest, SendMessageToHierarchyGoesDepthFirst)
{
    GameObject& root = NewGameObject("root");
    GameObject& a = NewChild("a", root);
    GameObject& a1 = NewChild("a1", a);
    GameObject& b = NewChild("b", root);
    std::vector<Component*> colliders;
    for (GameObject* g : {&root, &a, &a1, &b})
        colliders.push_back(AddComponent(*g, ClassID::BoxCollider, nullptr, nullptr));
    Deliveries().clear();
    TransformOf(root).SendMessageToHierarchy(kOnLayersChanged, MessagePayload::None());
    std::vector<Component*> order;
    for (const Received& r : Deliveries())
        order.push_back(static_cast<Component*>(r.receiver));
    // Colliders were added in the order root, a, a1, b, so a whole branch must be finished before
    // its sibling starts. Going level by level would give root, a, b, a1.
    EXPECT_EQ(colliders, order);
}

TEST_F(TransformTest, FindByPath)
{
    GameObject& root = NewGameObject("Root");
    GameObject& arm = NewChild("Arm", root);
    GameObject& hand = NewChild("Hand", arm);
    NewChild("Hand", arm); // a second of that name is never reached
    GameObject& leg = NewChild("Leg", root);
    GameObject& other = NewGameObject("Other");
    GameObject& otherArm = NewChild("Arm", other);

    struct Case
    {
        Transform* from;
        const char* path;
        Transform* expected;
    };
    // Names must match whole segments, so "Ar" finds nothing, while a slash at the end is ignored.
    // ".." steps to the father and fails on a root. A leading slash starts at the scene's roots
    // whatever the starting transform: "/Other/Arm" works from Root, but "/Arm" fails because Arm
    // is no root.
    const Case kCases[] = {
        {&TransformOf(root), "Arm", &TransformOf(arm)},
        {&TransformOf(root), "Arm/Hand", &TransformOf(hand)},
        {&TransformOf(root), "Arm/", &TransformOf(arm)},
        {&TransformOf(arm), "../Leg", &TransformOf(leg)},
        {&TransformOf(hand), "../../Leg", &TransformOf(leg)},
        {&TransformOf(arm), "..", &TransformOf(root)},
        {&TransformOf(root), "..", nullptr},
        {&TransformOf(root), "../Leg", nullptr},
        {&TransformOf(root), "", nullptr},
        {&TransformOf(root), "Nose", nullptr},
        {&TransformOf(root), "Ar", nullptr},
        {&TransformOf(root), "Arm/Foot", nullptr},
        {&TransformOf(root), "/Other/Arm", &TransformOf(otherArm)},
        {&TransformOf(arm), "/Arm", nullptr},
        {&TransformOf(root), "/Root/Leg", &TransformOf(leg)},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.expected, Transform::FindByPath(*c.from, c.path));
    }

    // This lookup has no starting transform and searches the scene itself; the first segment may
    // name a root even without a leading slash.
    EXPECT_EQ(&TransformOf(hand), FindGameObjectByPath("Root/Arm/Hand"));
    EXPECT_EQ(&TransformOf(otherArm), FindGameObjectByPath("Other/Arm"));
    // Without a leading slash a child's own name matches too.
    EXPECT_EQ(&TransformOf(hand), FindGameObjectByPath("Hand"));
    EXPECT_EQ(nullptr, FindGameObjectByPath("/Hand"));
    EXPECT_EQ(nullptr, FindGameObjectByPath("/"));
    leg.Deactivate(Orrex::kDeactivateByScript);
    // Inactive objects are invisible to this lookup, although leg still hangs under Root.
    EXPECT_EQ(nullptr, FindGameObjectByPath("Root/Leg"));
}

TEST_F(TransformTest, FindByPathStopsAtTheDepthLimit)
{
    GameObject& root = NewGameObject("n");
    GameObject* last = &root;
    std::string path;
    for (int i = 0; i < 2001; ++i)
    {
        // Every link has the same name, so a path of k segments always leads k levels down.
        last = &NewChild("n", *last);
        path += i == 0 ? "n" : "/n";
    }
    // One nested call per segment: 2000 are allowed, the 2001st is refused.
    const std::string allowed = path.substr(0, 2 * 2000 - 1);
    // Each segment takes two characters except the last, which has no slash: 2000 segments are
    // 3999 characters, 2001 are 4001. The chain is 2001 links deep, so the target of this path
    // exists and the null can only come from the limit.
    const std::string tooDeep = path.substr(0, 2 * 2001 - 1);
    EXPECT_NE(nullptr, Transform::FindByPath(TransformOf(root), allowed.c_str()));
    EXPECT_EQ(nullptr, Transform::FindByPath(TransformOf(root), tooDeep.c_str()));
}

// The stream form of a transform, written out by hand.
std::vector<uint8_t> TransformBytes(int gameObjectID, const Quaternionf& rotation, const Vector3f& position,
                                    const Vector3f& scale, const std::vector<int>& children, int fatherID)
{
    // Order and width must follow the component's transfer exactly. A reference is two 32-bit
    // values, the instance ID and a zero. With 8 bytes for the game object, 16 + 12 + 12 for the
    // pose, 4 for the child count and 8 for the father, a transform without children takes 60
    // bytes, and each child adds 8.
    std::vector<uint8_t> bytes = Int32Bytes(gameObjectID);
    Append(bytes, Int32Bytes(0));
    for (int i = 0; i < 4; ++i)
        Append(bytes, FloatBytes(rotation[i]));
    for (int i = 0; i < 3; ++i)
        Append(bytes, FloatBytes(position[i]));
    for (int i = 0; i < 3; ++i)
        Append(bytes, FloatBytes(scale[i]));
    Append(bytes, Int32Bytes(int32_t(children.size())));
    for (int child : children)
    {
        Append(bytes, Int32Bytes(child));
        Append(bytes, Int32Bytes(0));
    }
    Append(bytes, Int32Bytes(fatherID));
    Append(bytes, Int32Bytes(0));
    return bytes;
}

TEST_F(TransformTest, CheckConsistencyRepairsNumbersAndLinks)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    GameObject& parentObject = NewGameObject("parent");
    GameObject& childObject = NewChild("child", parentObject);
    GameObject& strayObject = NewGameObject("stray");
    Transform& parent = TransformOf(parentObject);
    Transform& child = TransformOf(childObject);
    Transform& stray = TransformOf(strayObject);

    // Loaded from a file: broken numbers, a father that does not list it, a
    // child that cannot load and one that has another father.
    Transform& loaded = *static_cast<Transform*>(
        Object::CreateByClassID(ClassID::Transform, 0, kMemBaseObject, kCreateObjectDefault));
    // Reading alone leaves the links one-sided: loaded names parent as its father, but parent's
    // list isn't touched. Of the three child entries, only child will name loaded as its father,
    // through the next read; -777776 belongs to no object and stray is a root.
    ASSERT_TRUE(ReadObjectBytes(loaded, TransformBytes(0, Quaternionf(nan, 0, 0, 2), Vector3f(inf, 1, -inf),
                                                       Vector3f(1, nan, 1),
                                                       {child.GetInstanceID(), -777776, stray.GetInstanceID()},
                                                       parent.GetInstanceID())));
    ASSERT_TRUE(ReadObjectBytes(child, TransformBytes(childObject.GetInstanceID(), Quaternionf::identity,
                                                      Vector3f::zero, Vector3f::one, {}, loaded.GetInstanceID())));

    // Starts after the reads, so the entries looked at below come from CheckConsistency.
    LogCapture log;
    loaded.CheckConsistency();
    ExpectVectorNear(Vector3f(0, 1, 0), loaded.GetLocalPosition(), kTolerance);
    // A part that isn't finite becomes 0, in the scale as well, not 1. That gives (1, 0, 1), whose
    // product is zero, hence the non-uniform and odd-negative type expected below.
    ExpectVectorNear(Vector3f(1, 0, 1), loaded.GetLocalScale(), kTolerance);
    ExpectSameRotation(Quaternionf::identity, loaded.GetLocalRotation(), kTolerance);
    EXPECT_EQ(kNonUniformScaleTransform | kOddNegativeScaleTransform, loaded.GetLocalTransformType());
    // FindChild returns the count on a miss, so a different value means that parent now lists
    // loaded.
    EXPECT_NE(parent.GetChildrenCount(), parent.FindChild(&loaded));
    ASSERT_EQ(1, loaded.GetChildrenCount());
    EXPECT_EQ(&child, loaded.GetChild(0));
    std::vector<std::pair<std::string, int>> messages;
    // Only entries that begin with this prefix are compared, in order. The missing child is
    // reported against loaded, since there is no child object to name; the other message carries
    // the ID of stray.
    for (const CapturedLogEntry& e : log.Entries())
        if (e.message.find("CheckConsistency: Transform") == 0)
            messages.push_back(std::make_pair(e.message, e.instanceID));
    EXPECT_EQ((std::vector<std::pair<std::string, int>>{
                  {"CheckConsistency: Transform child can't be loaded", loaded.GetInstanceID()},
                  {"CheckConsistency: Transform child has another parent", stray.GetInstanceID()},
              }),
              messages);

    // Back to a consistent world: the child's father is the parent again.
    ASSERT_TRUE(ReadObjectBytes(child, TransformBytes(childObject.GetInstanceID(), Quaternionf::identity,
                                                      Vector3f::zero, Vector3f::one, {}, parent.GetInstanceID())));
    // CheckConsistency put loaded into parent's list, so it has to leave that list before it is
    // destroyed, or parent would keep an entry for a dead object.
    loaded.RemoveFromParent();
    Object::Destroy(&loaded);
}

TEST_F(TransformTest, CheckConsistencyCutsHierarchiesThatLoopBack)
{
    // Loaded from a file: a transform that is its own father, and two that
    // are each other's father and child.
    GameObject& selfObject = NewGameObject("self");
    GameObject& firstObject = NewGameObject("first");
    GameObject& secondObject = NewGameObject("second");
    Transform& self = TransformOf(selfObject);
    Transform& first = TransformOf(firstObject);
    Transform& second = TransformOf(secondObject);
    ASSERT_TRUE(ReadObjectBytes(self, TransformBytes(selfObject.GetInstanceID(), Quaternionf::identity, Vector3f::zero,
                                                     Vector3f::one, {self.GetInstanceID()}, self.GetInstanceID())));
    ASSERT_TRUE(ReadObjectBytes(first, TransformBytes(firstObject.GetInstanceID(), Quaternionf::identity,
                                                      Vector3f::zero, Vector3f::one, {second.GetInstanceID()},
                                                      second.GetInstanceID())));
    ASSERT_TRUE(ReadObjectBytes(second, TransformBytes(secondObject.GetInstanceID(), Quaternionf::identity,
                                                       Vector3f::zero, Vector3f::one, {first.GetInstanceID()},
                                                       first.GetInstanceID())));

    LogCapture log;
    // Each call must end by itself although climbing through the fathers would never reach a root.
    self.CheckConsistency();
    first.CheckConsistency();
    second.CheckConsistency();
    EXPECT_EQ(nullptr, self.GetParent());
    EXPECT_EQ(0, self.GetChildrenCount());
    // One of the pair keeps the other as its child; the hierarchy has a root.
    EXPECT_TRUE((first.GetParent() == nullptr) != (second.GetParent() == nullptr));
    EXPECT_EQ(1, first.GetChildrenCount() + second.GetChildrenCount());
    // One message for self and one for the pair: the first cut opens the pair's loop, so the check
    // of the other transform finds nothing more to report.
    EXPECT_EQ(2u, log.CountContaining("CheckConsistency: Transform is its own ancestor; it is taken from its parent"));
    // Setters notify descendants and GetPosition climbs through the fathers; with a loop left in
    // place these calls would not return.
    self.SetLocalPosition(Vector3f(1, 2, 3));
    first.SetLocalPosition(Vector3f(1, 0, 0));
    ExpectVectorNear(Vector3f(1, 2, 3), self.GetPosition(), kTolerance);
}

TEST_F(TransformTest, LoadedHierarchiesThatLoopBackAreCutBeforeTheFirstWalk)
{
    // Three transforms whose consistent links close a loop: each one lists
    // the next as its child and that child names it as its father.
    GameObject* objects[3] = {&NewGameObject("a"), &NewGameObject("b"), &NewGameObject("c")};
    Transform* transforms[3];
    for (int i = 0; i < 3; ++i)
        transforms[i] = &TransformOf(*objects[i]);
    // Transform 0 lists 1 and names 2 as its father, 1 lists 2 and names 0, 2 lists 0 and names 1.
    // Each link agrees at both ends, so comparing a child with its father finds no mistake; only
    // following the whole chain does.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(ReadObjectBytes(*transforms[i],
                                    TransformBytes(objects[i]->GetInstanceID(), Quaternionf::identity, Vector3f::zero,
                                                   Vector3f::one, {transforms[(i + 1) % 3]->GetInstanceID()},
                                                   transforms[(i + 2) % 3]->GetInstanceID())));

    LogCapture log;
    // One PostLoad has to be enough, and it starts at b, so the cut can't depend on the order in
    // which the objects are loaded.
    transforms[1]->PostLoad(kMainThreadLoadPostLoadMode);
    EXPECT_EQ(1u, log.CountContaining("CheckConsistency: Transform is its own ancestor; it is taken from its parent"));
    for (Transform* t : transforms)
        t->PostLoad(kMainThreadLoadPostLoadMode);
    EXPECT_EQ(1u, log.CountContaining("is its own ancestor"));
    int roots = 0;
    int root = 0;
    // Which of the three became the root is left open; the walks below start from whichever it is.
    for (int i = 0; i < 3; ++i)
        if (transforms[i]->GetParent() == nullptr)
        {
            ++roots;
            root = i;
        }
    ASSERT_EQ(1, roots);

    // The walks down and up now end, and reach all three.
    objects[root]->SetActiveRecursively(false);
    for (GameObject* object : objects)
        EXPECT_FALSE(object->IsActive());
    objects[root]->SetActiveRecursively(true);
    // The other two have zero offsets, so each world x must equal the root's 1.
    transforms[root]->SetLocalPosition(Vector3f(1, 0, 0));
    for (Transform* t : transforms)
        EXPECT_FLOAT_EQ(1.0f, t->GetPosition().x);
}

TEST_F(TransformTest, ChildEntriesNamingAnotherFatherAreNotWalked)
{
    // Loaded from a file: the child lists its own father as a child.
    GameObject& fatherObject = NewGameObject("father");
    GameObject& childObject = NewGameObject("child");
    Transform& father = TransformOf(fatherObject);
    Transform& child = TransformOf(childObject);
    ASSERT_TRUE(ReadObjectBytes(father, TransformBytes(fatherObject.GetInstanceID(), Quaternionf::identity,
                                                       Vector3f::zero, Vector3f::one, {child.GetInstanceID()}, 0)));
    ASSERT_TRUE(ReadObjectBytes(child, TransformBytes(childObject.GetInstanceID(), Quaternionf::identity,
                                                      Vector3f::zero, Vector3f::one, {father.GetInstanceID()},
                                                      father.GetInstanceID())));
    EXPECT_EQ(&child, father.GetChild(0));
    // The entry names father, but father's own father isn't child, so GetChild gives null for it.
    // A walk down therefore ends here instead of going father, child, father again.
    EXPECT_EQ(nullptr, child.GetChild(0));
    // Activation walks the hierarchy down from the father and comes back.
    fatherObject.SetActiveRecursively(false);
    EXPECT_FALSE(childObject.IsActive());
    fatherObject.SetActiveRecursively(true);
    EXPECT_TRUE(childObject.IsActive());
}

TEST_F(TransformTest, StreamFormFollowsTheComponentPart)
{
    GameObject& parentObject = NewGameObject("parent");
    GameObject& childObject = NewChild("child", parentObject);
    Transform& child = TransformOf(childObject);
    child.SetLocalTRS(Vector3f(1, 2, 3), kQuarterTurnY, Vector3f(4, 5, 6));

    // The order of these fields is the one TransformBytes writes by hand; a change here has to be
    // made there too.
    EXPECT_EQ((std::vector<std::string>{"m_GameObject PPtr<GameObject> 10041", "m_LocalRotation Quaternionf 200800",
                                        "m_LocalPosition Vector3f 200800", "m_LocalScale Vector3f 200800",
                                        "m_Children vector 10041", "m_Father PPtr<Transform> 10001"}),
              FieldLayout(child));
    const std::vector<uint8_t> bytes = WriteObjectBytes(child);
    EXPECT_EQ(TransformBytes(childObject.GetInstanceID(), child.GetLocalRotation(), Vector3f(1, 2, 3), Vector3f(4, 5, 6), {},
                             TransformOf(parentObject).GetInstanceID()),
              bytes);

    // Cloning leaves out the game object, children and father: those references belong to the
    // original's hierarchy, and only the pose is copied.
    EXPECT_EQ((std::vector<std::string>{"m_LocalRotation Quaternionf 200800", "m_LocalPosition Vector3f 200800",
                                        "m_LocalScale Vector3f 200800"}),
              FieldLayout(child, kCloningCopy));

    Transform& copy = *static_cast<Transform*>(
        Object::CreateByClassID(ClassID::Transform, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_TRUE(ReadObjectBytes(copy, bytes));
    ExpectVectorNear(Vector3f(1, 2, 3), copy.GetLocalPosition(), kTolerance);
    ExpectVectorNear(Vector3f(4, 5, 6), copy.GetLocalScale(), kTolerance);
    // The type isn't among the stream's fields, so it must be worked out from the scale after
    // reading.
    EXPECT_EQ(kNonUniformScaleTransform, copy.GetLocalTransformType());
    // Reading sets only the copy's own side of the link; the parent doesn't list it, so it can be
    // destroyed below without RemoveFromParent.
    EXPECT_EQ(&TransformOf(parentObject), copy.GetParent());
    EXPECT_EQ(&childObject, copy.GetGameObjectPtr());
    Object::Destroy(&copy);
}
} // namespace
