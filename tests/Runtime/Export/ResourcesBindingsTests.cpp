// OrrexEngine.Resources' loading calls over the running player's resource
// manager, with entries the test adds: lower-case keys, the type filter, the
// components of game objects and the path prefix rule.
#include "PlayerBindingTestContext.h"

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/Settings/ResourceManager.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoIncludes.h"

#include <map>
#include <set>
#include <string>

namespace
{
// Holds what the resource tests add to the running player: each asset is remembered by pointer and
// by instance ID, since a test may unload it before the end.
class ResourcesBindingsTest : public PlayerBindingTest
{
protected:
    // Makes a named TextAsset and notes its instance ID while the pointer is known to be good.
    // TearDown needs that ID to find out whether the asset still exists.
    Object& NewAsset(const char* name)
    {
        Object* asset = Object::CreateByClassID(ClassID::TextAsset, 0, kMemBaseObject, kCreateObjectDefault);
        asset->SetName(name);
        m_Assets.push_back(asset);
        m_AssetIDs[asset] = asset->GetInstanceID();
        return *asset;
    }

    // The stored pointer may dangle by now, so it serves just as a map key and for comparison. The
    // object is destroyed when its recorded ID still leads to that same pointer.
    void TearDown() override
    {
        // Assets a test unloaded are gone already.
        for (Object* asset : m_Assets)
            if (Object::FindByInstanceIDNoLock(m_AssetIDs[asset]) == asset)
                Object::Destroy(asset);
        PlayerBindingTest::TearDown();
    }

    // The manager is given the instance ID, not a pointer, so the object must have its ID before
    // it is added.
    void Add(const char* path, Object& object)
    {
        GetResourceManager().AddResource(path, object.GetInstanceID());
    }

    // Collects names into a set, so order does not matter and equal names count once. A null array
    // gives an empty set, which means a test that must tell null from empty has to check the array
    // itself.
    std::set<std::string> NamesOf(MonoArray* array)
    {
        std::set<std::string> names;
        for (uintptr_t i = 0; array != nullptr && i < mono_array_length(array); ++i)
            names.insert(NativeObjectOfWrapper(mono_array_get(array, MonoObject*, i))->GetName());
        return names;
    }

    std::vector<Object*> m_Assets;
    std::map<Object*, int> m_AssetIDs;
};

TEST_F(ResourcesBindingsTest, LoadFindsLowerCaseKeysOfTheTypeOrAGameObjectsComponent)
{
    Object& hero = NewAsset("Hero");
    Orrex::GameObject& lamp = NewGameObject("Lamp");
    std::string error;
    // The component is of the test's own class derived from Light, so finding it as "Light" below
    // also shows that the type filter accepts derived classes.
    Orrex::Component* light = AddComponent(lamp, kTestSpotLightClassID, nullptr, &error);
    ASSERT_NE(nullptr, light) << error;
    Add("Sprites/Hero", hero);
    Add("prefabs/lamp", lamp);

    struct Case
    {
        const char* path;
        const char* type;
        Object* expected;
    };
    // The keys were added as "Sprites/Hero" and "prefabs/lamp", and the lookups vary the case on
    // either side. The last row asks for "sprites", which is just the start of a key: Load wants
    // the whole key and answers null.
    const Case cases[] = {
        {"Sprites/Hero", "Object", &hero},
        {"SPRITES/HERO", "Object", &hero},
        {"sprites/hero", "Light", nullptr}, // an asset of another type
        {"Prefabs/Lamp", "GameObject", &lamp},
        {"Prefabs/Lamp", "Light", light}, // the game object's component
        {"Prefabs/Lamp", "Camera", nullptr},
        {"sprites", "Object", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.path) + " as " + c.type);
        CallOutcome outcome = CallEngine("Resources", "Load", nullptr, {String(c.path), TypeObject(c.type)});
        EXPECT_EQ("", outcome.raised);
        EXPECT_EQ(c.expected, NativeObjectOfWrapper(outcome.result));
    }
    // The path here matches an entry, so it is the null type alone that raises. LoadAll does the
    // same.
    EXPECT_EQ("NullReferenceException: (null)",
              CallEngine("Resources", "Load", nullptr, {String("sprites/hero"), nullptr}).raised);
    EXPECT_EQ("NullReferenceException: (null)",
              CallEngine("Resources", "LoadAll", nullptr, {String("sprites"), nullptr}).raised);
    EXPECT_EQ(nullptr, CallEngine("Resources", "LoadAssetAtPath", nullptr,
                                  {String("Assets/Resources/Sprites/Hero.txt"), TypeObject("Object")})
                           .result);
}

TEST_F(ResourcesBindingsTest, LoadAllTakesThePathAndWhatLiesUnderItButNotLongerNames)
{
    Add("ui", NewAsset("UI"));
    Add("ui/button", NewAsset("Button"));
    Add("ui/icons/star", NewAsset("Star"));
    Add("uikit/panel", NewAsset("Panel"));
    Add("other", NewAsset("Other"));

    // "UI" matches the key "ui" and the keys that go on with a slash, such as "ui/icons/star".
    // "uikit/panel" also begins with "ui", but its next character is "k", so it stays out.
    MonoArray* underUI = reinterpret_cast<MonoArray*>(
        CallEngine("Resources", "LoadAll", nullptr, {String("UI"), TypeObject("Object")}).result);
    EXPECT_EQ((std::set<std::string>{"UI", "Button", "Star"}), NamesOf(underUI));
    MonoArray* everything = reinterpret_cast<MonoArray*>(
        CallEngine("Resources", "LoadAll", nullptr, {String(""), TypeObject("Object")}).result);
    // The manager may hold entries besides these five, so each name is looked up by itself instead
    // of comparing the whole set.
    const std::set<std::string> all = NamesOf(everything);
    for (const char* name : {"UI", "Button", "Star", "Panel", "Other"})
        EXPECT_EQ(1u, all.count(name)) << name;
    // Three entries match the path but none is a light. The assertion on null has to come first,
    // as the length is read from the array.
    MonoArray* none = reinterpret_cast<MonoArray*>(
        CallEngine("Resources", "LoadAll", nullptr, {String("ui"), TypeObject("Light")}).result);
    ASSERT_NE(nullptr, none) << "an empty array, not null";
    EXPECT_EQ(0u, mono_array_length(none));
}

TEST_F(ResourcesBindingsTest, UnloadAssetDeletesAtOnceAndIgnoresNull)
{
    Object& doomed = NewAsset("Doomed");
    // The ID is read before the call because the reference to the asset is dead once it has been
    // unloaded.
    const int id = doomed.GetInstanceID();
    EXPECT_EQ("", CallEngine("Resources", "UnloadAsset", nullptr, {Wrapper(doomed)}).raised);
    EXPECT_EQ(nullptr, Object::FindByInstanceIDNoLock(id));
    EXPECT_EQ("", CallEngine("Resources", "UnloadAsset", nullptr, {nullptr}).raised);
    EXPECT_EQ(nullptr, CallEngine("Resources", "GetBuiltinResource", nullptr,
                                  {TypeObject("Object"), String("No Such Resource")})
                           .result);
}
} // namespace
