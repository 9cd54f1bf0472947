// OrrexEngine.GameObject's bindings and the export helpers, on the running player.
#include "PlayerBindingTestContext.h"

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/EngineHooks/EngineServices.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/ManagedObjectLayout.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Support/LogCapture.h"

namespace
{
using Orrex::GameObject;

// The tests call the managed methods by name through CallEngine, as a script would, and then check
// the native object directly. An outcome carries the raised exception as text, empty when there
// was none, beside the returned object.
class GameObjectBindingsTest : public PlayerBindingTest
{
protected:
    // Taken before and after a call, this count shows whether the call left a native object
    // behind, even when it returned null.
    int LiveGameObjectCount()
    {
        vector_labeled<int> ids;
        Object::FindAllDerivedObjects(ClassID::GameObject, &ids, false);
        return int(ids.size());
    }
};

TEST_F(GameObjectBindingsTest, AScriptMadeGameObjectIsNamedAndHasOnlyATransform)
{
    struct Case
    {
        const char* name;
        const char* managedName; // null for a null string
        const char* expected;
    } cases[] = {
        {"null name", nullptr, "New Game Object"},
        {"empty name", "", ""},
        {"a name", "Hero", "Hero"},
    };
    MonoClass* gameObjectClass = GetMonoManager().FindEngineClassByName("GameObject");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // mono_object_new allocates the object without running its constructor, so the internal
        // call below is what gives this wrapper its native object.
        MonoObject* managed = mono_object_new(mono_domain_get(), gameObjectClass);
        // A null string and an empty one are different cases: null gets the default name, while an
        // empty name is kept as it is.
        MonoString* name = c.managedName != nullptr ? String(c.managedName) : nullptr;
        ASSERT_EQ("", CallEngine("GameObject", "Internal_CreateGameObject", nullptr, {managed, name}).raised);
        GameObject* created = DynamicObjectCast<GameObject>(NativeObjectOfWrapper(managed));
        ASSERT_NE(nullptr, created);
        EXPECT_EQ(managed, created->GetCachedManagedTwin()) << "the object under construction is the wrapper";
        EXPECT_STREQ(c.expected, created->GetName());
        // The transform counts as a component, so a new object has one and not zero.
        ASSERT_EQ(1, created->GetComponentCount());
        EXPECT_NE(nullptr, created->GetTransformComponent());
        EXPECT_TRUE(created->IsActive());
    }
}

TEST_F(GameObjectBindingsTest, PrimitivesOutsideZeroToFourAreNullAndMakeNothing)
{
    // These are the nearest values outside the range, one past each end.
    for (int type : {5, -1})
    {
        SCOPED_TRACE(type);
        const int before = LiveGameObjectCount();
        CallOutcome outcome = CallEngine("GameObject", "CreatePrimitive", nullptr, {&type});
        EXPECT_EQ("", outcome.raised);
        EXPECT_EQ(nullptr, outcome.result);
        EXPECT_EQ(before, LiveGameObjectCount());
    }
    // A value inside the range shows that the refusals above come from the range and not from the
    // call itself. ToString prints the object's name followed by its class in parentheses, which
    // checks both at once.
    int cube = 3;
    EXPECT_EQ("Cube (OrrexEngine.GameObject)",
              StringResult(CallEngine("Object", "ToString", CallEngine("GameObject", "CreatePrimitive", nullptr, {&cube}).result)));
}

TEST_F(GameObjectBindingsTest, FindsByTagAndByPath)
{
    // The empty result has to be checked before the objects below receive the tag.
    CallOutcome none = CallEngine("GameObject", "FindGameObjectsWithTag", nullptr, {String("Respawn")});
    ASSERT_EQ("", none.raised);
    ASSERT_NE(nullptr, none.result) << "an empty array, not null";
    EXPECT_EQ(0u, GetMonoArrayLength(reinterpret_cast<MonoArray*>(none.result)));
    EXPECT_EQ(nullptr, CallEngine("GameObject", "FindGameObjectWithTag", nullptr, {String("Respawn")}).result);

    GameObject& first = NewGameObject("First");
    GameObject& second = NewGameObject("Second");
    // The tag is set by its native number and searched by its name, so the lookup also proves that
    // the two belong together.
    first.SetTag(kRespawnTag);
    second.SetTag(kRespawnTag);
    CallOutcome both = CallEngine("GameObject", "FindGameObjectsWithTag", nullptr, {String("Respawn")});
    MonoArray* array = reinterpret_cast<MonoArray*>(both.result);
    ASSERT_EQ(2u, GetMonoArrayLength(array));
    // The array has to be a GameObject[], because a script assigns it to a variable of that type.
    EXPECT_STREQ("GameObject", mono_class_get_name(mono_class_get_element_class(mono_object_get_class(both.result))));
    // Two objects carry the tag and the test does not fix which one comes back, only that one
    // does.
    EXPECT_NE(nullptr, CallEngine("GameObject", "FindGameObjectWithTag", nullptr, {String("Respawn")}).result);

    GameObject& child = NewGameObject("Child");
    child.GetTransformComponent()->SetParent(first.GetTransformComponent());
    // The path matches only because the child was parented above. Comparing wrappers by address
    // shows that one native object keeps one managed wrapper.
    EXPECT_EQ(Wrapper(child), CallEngine("GameObject", "Find", nullptr, {String("First/Child")}).result);
    EXPECT_EQ(nullptr, CallEngine("GameObject", "Find", nullptr, {String("First/Nobody")}).result);
}

TEST_F(GameObjectBindingsTest, FailedAdditionsAreLoggedWithTheirSourceLine)
{
    GameObject& gameObject = NewGameObject("Holder");
    MonoObject* self = Wrapper(gameObject);
    LogCapture log;
    // Three additions fail in different ways: an unknown class name, a second Transform and a null
    // type. The first two are logged in this order, the third only returns null.
    EXPECT_EQ(nullptr, CallEngine("GameObject", "AddComponent", self, {String("Nope")}).result);
    EXPECT_EQ(nullptr, CallEngine("GameObject", "Internal_AddComponentWithType", self, {TypeObject("Transform")}).result);
    EXPECT_EQ(nullptr, CallEngine("GameObject", "Internal_AddComponentWithType", self, {nullptr}).result);
    std::vector<CapturedLogEntry> entries = log.Entries();
    ASSERT_EQ(2u, entries.size()) << "a null type is not logged";
    EXPECT_EQ("Can't add component because class 'Nope' doesn't exist!", entries[0].message);
    // The file and line are constants the binding reports with its message, so they are compared
    // as literals and not searched in a source file.
    EXPECT_EQ(29, entries[0].line);
    EXPECT_EQ("Can't add component 'Transform' to Holder because such a component is already added to the game object!",
              entries[1].message);
    EXPECT_EQ(69, entries[1].line);
    for (const CapturedLogEntry& entry : entries)
    {
        EXPECT_EQ("Runtime/Export/core/GameObjectExport", entry.file);
        EXPECT_EQ(4, entry.mode);
        EXPECT_EQ(gameObject.GetInstanceID(), entry.instanceID);
    }
    // The refused additions left nothing behind; the transform is still the only component.
    EXPECT_EQ(1, gameObject.GetComponentCount());

    // The call that refused a second Transform accepts a Light, so the refusal depended on the
    // type.
    MonoObject* light = CallEngine("GameObject", "Internal_AddComponentWithType", self, {TypeObject("Light")}).result;
    ASSERT_NE(nullptr, light);
    EXPECT_EQ(ClassID::Light, NativeObjectOfWrapper(light)->GetClassID());
    // The class is added under its full name with the namespace and found again by its short name,
    // as the same wrapper.
    MonoObject* byName = CallEngine("GameObject", "AddComponent", self, {String("OrrexEngine.Camera")}).result;
    ASSERT_NE(nullptr, byName);
    EXPECT_EQ(byName, CallEngine("GameObject", "GetComponentByName", self, {String("Camera")}).result);
}

// The hook is a free function with no state of its own, so its samples go into this shared list. A
// test clears the list before it installs the hook.
std::vector<std::pair<int, float>>& SampledClips()
{
    static std::vector<std::pair<int, float>> sampled;
    return sampled;
}

void RecordSample(GameObject&, Object& clip, float time)
{
    // The instance ID is enough to recognise the clip later without holding a reference to it.
    SampledClips().push_back(std::make_pair(clip.GetInstanceID(), time));
}

TEST_F(GameObjectBindingsTest, AnimationCallsSampleThroughTheHookOrLogTheirRetirement)
{
    GameObject& gameObject = NewGameObject("Animated");
    MonoObject* self = Wrapper(gameObject);
    float time = 0.5f;
    // The missing clip raises before any sampling, as no hook is installed at this point.
    EXPECT_EQ(kMissingObject, CallEngine("GameObject", "SampleAnimation", self, {nullptr, &time}).raised);
    // The clip is created directly and not through the fixture, so the test destroys it itself at
    // the end.
    Object* clip = Object::CreateByClassID(ClassID::AnimationClip, 0, kMemBaseObject, kCreateObjectDefault);
    SampledClips().clear();
    GetEngineServices().sampleAnimationClip = &RecordSample;
    EXPECT_EQ("", CallEngine("GameObject", "SampleAnimation", self, {Wrapper(*clip), &time}).raised);
    // The engine services are shared by the whole process. Clearing the hook keeps it out of later
    // tests and sets up the call without a hook further down.
    GetEngineServices().sampleAnimationClip = nullptr;
    ASSERT_EQ(1u, SampledClips().size());
    EXPECT_EQ(clip->GetInstanceID(), SampledClips()[0].first);
    EXPECT_EQ(0.5f, SampledClips()[0].second);
    EXPECT_EQ("", CallEngine("GameObject", "SampleAnimation", self, {Wrapper(*clip), &time}).raised)
        << "nothing to sample with until animation comes";

    LogCapture log;
    // A destroyed object would raise if the binding resolved it, so the empty result shows that
    // these calls do nothing but log.
    EXPECT_EQ("", CallEngine("GameObject", "PlayAnimation", DestroyedGameObjectWrapper(), {nullptr}).raised);
    EXPECT_EQ("", CallEngine("GameObject", "StopAnimation", DestroyedGameObjectWrapper()).raised) << "resolves nothing";
    std::vector<CapturedLogEntry> entries = log.Entries();
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ("gameObject.PlayAnimation(); is not supported anymore. Use animation.Stop();", entries[0].message);
    EXPECT_EQ(390, entries[0].line);
    EXPECT_EQ("gameObject.StopAnimation(); is not supported anymore. Use animation.Stop();", entries[1].message);
    EXPECT_EQ(397, entries[1].line);
    for (const CapturedLogEntry& entry : entries)
        EXPECT_EQ(1, entry.mode);
    Object::DestroyLocked(clip);
}

TEST_F(GameObjectBindingsTest, LayerActivationAndStaticFlags)
{
    GameObject& gameObject = NewGameObject("Layered");
    GameObject& child = NewGameObject("Child");
    child.GetTransformComponent()->SetParent(gameObject.GetTransformComponent());
    MonoObject* self = Wrapper(gameObject);
    // Value arguments are handed over by address, so they need a variable. The same one is reused
    // for the refused layer.
    int layer = 9;
    CallEngine("GameObject", "set_layer", self, {&layer});
    EXPECT_EQ(9u, gameObject.GetLayer());
    layer = 32;
    LogCapture log;
    CallEngine("GameObject", "set_layer", self, {&layer});
    EXPECT_EQ(9u, gameObject.GetLayer()) << "32 is refused";
    // The refusal is reported by one log entry and not by an exception, and the layer set before
    // stays.
    EXPECT_EQ(1u, log.Count());

    // The runtime reads the argument through its address, so the variable has the managed
    // boolean's type and not int.
    MonoBoolean off = 0;
    CallEngine("GameObject", "SetActiveRecursively", self, {&off});
    EXPECT_FALSE(gameObject.IsActive());
    EXPECT_FALSE(child.IsActive());
    MonoBoolean on = 1;
    // The child is still inactive from the recursive call, so turning on only the parent shows the
    // difference between the two setters.
    CallEngine("GameObject", "set_active", self, {&on});
    EXPECT_TRUE(gameObject.IsActive());
    EXPECT_FALSE(child.IsActive()) << "only the object itself";
    // A component has no active state of its own here; the transform answers for its game object,
    // which was just switched on.
    EXPECT_TRUE(BoolResult(CallEngine("Component", "get_active", WrapperOfTransform(gameObject))));

    CallEngine("GameObject", "set_isStatic", self, {&on});
    // Both getters answer false even though the flag was set to true just before.
    EXPECT_FALSE(BoolResult(CallEngine("GameObject", "get_isStatic", self)));
    EXPECT_FALSE(BoolResult(CallEngine("GameObject", "get_isStaticBatchable", self)));
    // The getter still resolves its object first, so a destroyed one raises instead of answering
    // false.
    EXPECT_EQ(kMissingObject, CallEngine("GameObject", "get_isStatic", DestroyedGameObjectWrapper()).raised);
}
} // namespace
