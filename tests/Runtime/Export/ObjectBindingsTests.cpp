// OrrexEngine.Object's bindings as scripts call them, on the running player.
#include "PlayerBindingTestContext.h"

#include "Runtime/Transform/Transform.h"
#include "Runtime/Player/LevelSwitching.h"
#include "Runtime/Mono/ManagedObjectLayout.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoManager.h"

namespace
{
using Orrex::GameObject;

// Adds the comparison call to the shared fixture, whose TearDown destroys the non-persistent game
// objects a test leaves behind, so the tests here do no cleanup of their own.
class ObjectBindingsTest : public PlayerBindingTest
{
protected:
    bool Compare(MonoObject* lhs, MonoObject* rhs)
    {
        // The method is static, so self is null and both wrappers go in as arguments. A missing
        // result reads as false.
        return BoolResult(CallEngine("Object", "CompareBaseObjects", nullptr, {lhs, rhs}));
    }
};

TEST_F(ObjectBindingsTest, CompareBaseObjectsTreatsNullAndDestroyedAlike)
{
    GameObject& live = NewGameObject("Live");
    MonoObject* wrapper = Wrapper(live);
    // A second wrapper that knows the object by instance ID only.
    MonoObject* byID = mono_object_new(mono_domain_get(), GetMonoManager().FindEngineClassByName("GameObject"));
    // With a null native pointer, this wrapper can match the first one only through the instance
    // ID.
    SetWrapperInstanceIDAndPtr(byID, live.GetInstanceID(), nullptr);
    MonoObject* other = Wrapper(NewGameObject("Other"));
    // A real managed object whose native object is gone, which the cases below set against a plain
    // null reference.
    MonoObject* destroyed = DestroyedGameObjectWrapper();
    struct Case
    {
        const char* name;
        MonoObject* lhs;
        MonoObject* rhs;
        bool equal;
    } cases[] = {
        {"destroyed and null", destroyed, nullptr, true},
        {"null and destroyed", nullptr, destroyed, true},
        {"null and null", nullptr, nullptr, true},
        {"live and null", wrapper, nullptr, false},
        {"live and destroyed", wrapper, destroyed, false},
        {"two wrappers, one instance ID", wrapper, byID, true},
        {"two live objects", wrapper, other, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.equal, Compare(c.lhs, c.rhs));
    }
}

TEST_F(ObjectBindingsTest, ToStringNamesTheObjectAndItsTypeOrSaysNull)
{
    GameObject& cube = NewGameObject("Cube");
    EXPECT_EQ("Cube (OrrexEngine.GameObject)", StringResult(CallEngine("Object", "ToString", Wrapper(cube))));
    EXPECT_EQ("Cube (OrrexEngine.Transform)", StringResult(CallEngine("Object", "ToString", WrapperOfTransform(cube))));
    CallOutcome gone = CallEngine("Object", "ToString", DestroyedGameObjectWrapper());
    EXPECT_EQ("", gone.raised);
    EXPECT_EQ("null", StringResult(gone));
}

TEST_F(ObjectBindingsTest, HideFlagsAreTheLowFourBits)
{
    GameObject& gameObject = NewGameObject("Hidden");
    MonoObject* wrapper = Wrapper(gameObject);
    // 0x1D is binary 11101: the low four bits are 1101, or 0xD, and bit 4 has to be dropped by the
    // setter.
    int flags = 0x1D;
    EXPECT_EQ("", CallEngine("Object", "set_hideFlags", wrapper, {&flags}).raised);
    CallOutcome read = CallEngine("Object", "get_hideFlags", wrapper);
    EXPECT_EQ(0xD, *static_cast<int*>(mono_object_unbox(read.result)));
    EXPECT_EQ(0xD, gameObject.GetTransformComponent()->GetHideFlags()) << "a game object passes them on";
}

TEST_F(ObjectBindingsTest, DontDestroyOnLoadKeepsLiveObjectsAndIgnoresTheRest)
{
    GameObject& kept = NewGameObject("Kept");
    // The count is taken first because the set belongs to the running player and may already hold
    // objects from elsewhere.
    const size_t before = GetKeptAcrossLevelLoads().size();
    // The cast gives both list elements one type; a bare nullptr would stop the compiler from
    // deducing the list.
    for (MonoObject* ignored : {static_cast<MonoObject*>(nullptr), DestroyedGameObjectWrapper()})
        EXPECT_EQ("", CallEngine("Object", "DontDestroyOnLoad", nullptr, {ignored}).raised);
    EXPECT_EQ(before, GetKeptAcrossLevelLoads().size());
    EXPECT_EQ("", CallEngine("Object", "DontDestroyOnLoad", nullptr, {Wrapper(kept)}).raised);
    EXPECT_EQ(1u, GetKeptAcrossLevelLoads().count(kept.GetInstanceID()));
}

TEST_F(ObjectBindingsTest, CopiesRefuseAMissingSourceAndPlaceTheCopy)
{
    Vector3f position(1.0f, 2.0f, 3.0f);
    // The axis is Y alone, so the quaternion's x and z are zero and checking y below is enough to
    // show the turn.
    Quaternionf rotation = AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 1.0f);
    MonoObject* destroyed = DestroyedGameObjectWrapper();
    // Both ways of copying must raise the same error for a destroyed source, with or without a
    // placement.
    EXPECT_EQ(kMissingObject, CallEngine("Object", "Internal_CloneSingle", nullptr, {destroyed}).raised);
    EXPECT_EQ(kMissingObject,
              CallEngine("Object", "INTERNAL_CALL_Internal_InstantiateSingle", nullptr, {destroyed, &position, &rotation})
                  .raised);

    GameObject& source = NewGameObject("Crate");
    // The source is the Transform's wrapper, not the game object's. The position and rotation are
    // value types, so their addresses are passed.
    CallOutcome copy = CallEngine("Object", "INTERNAL_CALL_Internal_InstantiateSingle", nullptr,
                                  {WrapperOfTransform(source), &position, &rotation});
    // Stops here if the call raised, since the result is only worth unwrapping after a clean
    // return.
    ASSERT_EQ("", copy.raised);
    Transform* placed = DynamicObjectCast<Transform>(NativeObjectOfWrapper(copy.result));
    ASSERT_NE(nullptr, placed) << "a copy of a component is that component's copy";
    EXPECT_STREQ("Crate(Clone)", placed->GetGameObjectPtr()->GetName());
    const Vector3f at = placed->GetPosition();
    // z is 3 while x and y are 1 and 2, so a mixed-up component would show.
    EXPECT_NEAR(3.0f, at.z, 1e-6f);
    EXPECT_NEAR(rotation.y, placed->GetRotation().y, 1e-6f);
}
} // namespace
