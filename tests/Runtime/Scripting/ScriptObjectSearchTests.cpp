// Finding objects and components by managed type, and tags.
#include "ScriptingTestHelpers.h"
#include "Support/LogCapture.h"

#include "Runtime/Transform/Transform.h"
#include "Runtime/Mono/ManagedObjectLayout.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingUtilities.h"

using namespace ScriptTestContext;
using Orrex::GameObject;

namespace
{
// Looks up objects and components by managed type or by name and checks which ones come back, in
// what order and in what kind of array. Results are managed wrappers, which the helpers turn into
// instance IDs for comparison. Searches over all objects depend on a mode that decides whether
// inactive, unsaved and persistent objects count, while component searches start from one game
// object and can include its children. A search that finds nothing or is refused gives null,
// except for an undefined tag, which raises an exception.
class ScriptObjectSearchTest : public ScriptTest
{
};

// A null array gives an empty list, so this cannot tell a refused search from one without results.
std::vector<int> InstanceIDsOf(MonoArray* array)
{
    std::vector<int> ids;
    for (uintptr_t i = 0; array != nullptr && i < mono_array_length(array); ++i)
        ids.push_back(GetInstanceIDOfWrapper(mono_array_get(array, MonoObject*, i)));
    return ids;
}

// The type is read from the array and not from its items, so it also works for an empty one.
MonoClass* ElementClassOf(MonoArray* array)
{
    return mono_class_get_element_class(mono_object_get_class(reinterpret_cast<MonoObject*>(array)));
}

TEST_F(ScriptObjectSearchTest, FindObjectsOfTypeGivesSceneObjectsInInstanceIDOrderByMode)
{
    const int first = AddScript(NewGameObject("f1"), "Findable").GetInstanceID();
    const int second = AddScript(NewGameObject("f2"), "Findable").GetInstanceID();
    // The false makes the game object inactive, which leaves its script out of the narrowest mode.
    const int inactive = AddScript(NewGameObject("f3", false), "Findable").GetInstanceID();
    MonoBehaviour& unsaved = AddScript(NewGameObject("f4"), "Findable");
    // This hide flag keeps the script out of the first two modes; only kFindAllObjects still
    // returns it.
    unsaved.SetHideFlags(4);
    const int dontSave = unsaved.GetInstanceID();
    MonoReflectionType* type = TypeOf(FixtureClass("Findable"));

    // Run-time IDs count down: the newest comes first.
    MonoArray* scene = FindAllObjectsOfType(type, kFindSceneObjects);
    // The order is by rising ID, and since IDs count down, second has a smaller one than first and
    // leads.
    EXPECT_EQ(InstanceIDsOf(scene), (std::vector<int>{second, first}));
    EXPECT_EQ(ElementClassOf(scene), FixtureClass("Findable"));
    // This mode adds the inactive script. It was made after second, so its ID is smaller still and
    // it comes first.
    EXPECT_EQ(InstanceIDsOf(FindAllObjectsOfType(type, kFindAssetsAndSceneObjects)),
              (std::vector<int>{inactive, second, first}));
    EXPECT_EQ(InstanceIDsOf(FindAllObjectsOfType(type, kFindAllObjects)),
              (std::vector<int>{dontSave, inactive, second, first}));
}

TEST_F(ScriptObjectSearchTest, SceneSearchesSkipAssetsButNeverAScriptableObjectForActivity)
{
    Object* asset = Object::CreateByClassID(ClassID::TextAsset, 0, kMemBaseObject, kCreateObjectDefault);
    // The persistent flag is what makes the object count as an asset for the search.
    asset->SetPersistentFlag(true);
    GetOrCreateManagedWrapper(asset);
    // The base class of engine objects matches much more than the asset, so the test looks for one
    // ID in the result instead of comparing the whole list.
    MonoReflectionType* objects = TypeOf(GetMonoManager().GetCommonClasses().object);
    auto contains = [](MonoArray* array, int id) {
        std::vector<int> ids = InstanceIDsOf(array);
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    EXPECT_FALSE(contains(FindAllObjectsOfType(objects, kFindSceneObjects), asset->GetInstanceID()));
    EXPECT_TRUE(contains(FindAllObjectsOfType(objects, kFindAssetsAndSceneObjects), asset->GetInstanceID()));
    asset->SetPersistentFlag(false);

    ScriptFor("ScriptableRecorder");
    MonoObject* scriptable = CreateScriptableObjectFromType(TypeOf(FixtureClass("ScriptableRecorder")));
    ASSERT_NE(scriptable, nullptr);
    // A scriptable object belongs to no game object, so there is no active state that could
    // exclude it, even in the narrowest mode.
    EXPECT_EQ(InstanceIDsOf(FindAllObjectsOfType(TypeOf(FixtureClass("ScriptableRecorder")), kFindSceneObjects)),
              (std::vector<int>{GetInstanceIDOfWrapper(scriptable)}));
}

TEST_F(ScriptObjectSearchTest, FindObjectsOfTypeRefusesTypesThatAreNoEngineObjects)
{
    LogCapture log;
    // Both refusals return null and log one message each; neither raises an exception. The text
    // tells a missing type from one of the wrong kind.
    EXPECT_EQ(FindAllObjectsOfType(nullptr, kFindSceneObjects), nullptr);
    EXPECT_EQ(FindAllObjectsOfType(TypeOf(mono_get_string_class()), kFindSceneObjects), nullptr);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"FindAllObjectsOfType: Invalid Type",
                                                        "FindAllObjectsOfType: The type has to be derived from "
                                                        "OrrexEngine.Object. Type is String."}));
}

TEST_F(ScriptObjectSearchTest, ComponentsAreFoundByInterfaceScriptClassOrEngineClass)
{
    GameObject& root = NewGameObject("root");
    MonoBehaviour& damageable = AddScript(root, "Damageable");
    GameObject& activeChild = NewGameObject("active");
    activeChild.GetTransformComponent()->SetParent(root.GetTransformComponent());
    const int activeID = AddScript(activeChild, "Damageable").GetInstanceID();
    GameObject& inactiveChild = NewGameObject("inactive");
    inactiveChild.GetTransformComponent()->SetParent(root.GetTransformComponent());
    const int inactiveID = AddScript(inactiveChild, "Damageable").GetInstanceID();
    // Deactivated only after its script was added and its ID read. From here on, the three
    // Damageable scripts differ in whether a search from the root reaches them.
    inactiveChild.Deactivate(Orrex::kDeactivateByScript);
    MonoReflectionType* interface = TypeOf(FixtureClass("IDamageable"));

    EXPECT_EQ(GetComponentForScripts(root, interface), damageable.GetInstance());
    EXPECT_EQ(GetComponentForScripts(inactiveChild, interface), GetOrCreateManagedWrapper(FindLiveObjectByInstanceID(inactiveID)))
        << "one game object is searched whatever its state";
    // A type the object does not have and a null type both give null.
    EXPECT_EQ(GetComponentForScripts(root, TypeOf(FixtureClass("Findable"))), nullptr);
    EXPECT_EQ(GetComponentForScripts(root, nullptr), nullptr);
    // An engine class matches by its native class.
    EXPECT_EQ(GetComponentForScripts(root, TypeOf(GetMonoManager().GetCommonClasses().monoBehaviour)),
              damageable.GetInstance());
    // Each component matches this base class, so the first in component order wins: the transform,
    // which comes before the script.
    EXPECT_EQ(GetComponentForScripts(root, TypeOf(GetMonoManager().GetCommonClasses().component)),
              GetOrCreateManagedWrapper(root.GetTransformComponent()));

    // The three flags can be read from the results. The first gives the array the searched type as
    // its element type instead of the component class, the second includes children, and the third
    // includes inactive ones. With true, false, false only the root's own script is found, in an
    // IDamageable array.
    MonoArray* own = GetComponentsForScripts(root, interface, true, false, false);
    EXPECT_EQ(InstanceIDsOf(own), (std::vector<int>{damageable.GetInstanceID()}));
    EXPECT_EQ(ElementClassOf(own), FixtureClass("IDamageable"));
    MonoArray* active = GetComponentsForScripts(root, interface, false, true, false);
    EXPECT_EQ(InstanceIDsOf(active), (std::vector<int>{damageable.GetInstanceID(), activeID}));
    EXPECT_EQ(ElementClassOf(active), GetMonoManager().GetCommonClasses().component);
    // With all three flags set the inactive child joins in, after the root and the active child.
    EXPECT_EQ(InstanceIDsOf(GetComponentsForScripts(root, interface, true, true, true)),
              (std::vector<int>{damageable.GetInstanceID(), activeID, inactiveID}));
}

TEST_F(ScriptObjectSearchTest, ComponentsByNameAreNativeClassesOrScripts)
{
    GameObject& gameObject = NewGameObject("n");
    MonoBehaviour& damageable = AddScript(gameObject, "Damageable");
    // A native class name gives the component's wrapper, and a script is found by the name of its
    // class.
    EXPECT_EQ(GetComponentByName(gameObject, "Transform"), GetOrCreateManagedWrapper(gameObject.GetTransformComponent()));
    EXPECT_EQ(GetComponentByName(gameObject, "Damageable"), damageable.GetInstance());
    // Findable exists but is not on this object, while NoSuchType does not exist at all. Both give
    // null, so a caller cannot tell them apart.
    EXPECT_EQ(GetComponentByName(gameObject, "Findable"), nullptr);
    EXPECT_EQ(GetComponentByName(gameObject, "NoSuchType"), nullptr);
}

TEST_F(ScriptObjectSearchTest, AnUndefinedTagRaises)
{
    MonoString* untagged = NewManagedString("Untagged");
    void* arguments[] = {untagged};
    // The lookup goes through managed code so that an exception can be caught as text; a defined
    // tag leaves that text empty.
    EXPECT_EQ(ExceptionOfNativeCall("LookUpTag", 1, arguments), "");
    EXPECT_EQ(LookUpTagOrThrow("Untagged"), 0);
    // Only the managed route is used for the undefined tag, as the lookup raises instead of
    // returning a value. The message names the tag that was asked for.
    void* undefined[] = {NewManagedString("NoTag")};
    EXPECT_NE(ExceptionOfNativeCall("LookUpTag", 1, undefined).find("OrrexEngine.OrrexException: Tag: NoTag is not "
                                                                    "defined!"),
              std::string::npos);
}
} // namespace
