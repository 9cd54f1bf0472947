/*
 * Checks how native objects are matched to managed classes through the class of the wrapper each
 * one gets. A game object with a Transform is built in a freshly reloaded script domain and asked
 * about five engine classes and one class from outside the engine. ManagedTypeQuery and
 * GetComponentForScripts must name the same component, the first as a native object and the second
 * as its wrapper.
 */
#include "Runtime/Mono/ManagedTypeMatching.h"

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoTestContext.h"

#include <gtest/gtest.h>

namespace
{
class ManagedTypeMatchingTest : public testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no class is looked up in a
    // half-loaded domain.
    void SetUp() override { ASSERT_EQ(MonoTestContext::ReloadAll(), MonoManager::kEverythingLoaded); }

    MonoClass* EngineClass(const char* name)
    {
        MonoClass* klass = mono_class_from_name(MonoTestContext::Manager().GetEngineImage(), "OrrexEngine", name);
        EXPECT_NE(klass, nullptr) << name;
        return klass;
    }
};

// The closing nullptr ends the list, which is passed without a count.
const char* const kTransformOnly[] = {"Transform", nullptr};
} // namespace

TEST_F(ManagedTypeMatchingTest, AGameObjectAndItsComponentsMatchThroughTheirWrappersClasses)
{
    Orrex::GameObject& prefab = CreateGameObject("Prefab", kTransformOnly);
    Object* transform = prefab.GetComponentAtIndex(0);
    struct Case
    {
        const char* type;
        bool gameObjectMatches;
        bool transformMatches;
    };
    // Object is a base of both wrapper classes. Transform derives from Component but not from
    // Behaviour, so the last two rows find nothing.
    const Case cases[] = {
        {"Object", true, true},
        {"GameObject", true, false},
        {"Component", false, true}, // the transform's wrapper class
        {"Behaviour", false, false},
        {"MonoBehaviour", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        ManagedTypeQuery query(EngineClass(c.type));
        EXPECT_EQ(query.IsOfType(prefab), c.gameObjectMatches);
        EXPECT_EQ(query.FindComponent(prefab), c.transformMatches ? transform : nullptr);
        EXPECT_EQ(GetComponentForScripts(prefab, EngineClass(c.type)),
                  c.transformMatches ? GetOrCreateManagedWrapper(transform) : nullptr);
    }
    // Classes outside the engine's match nothing.
    ManagedTypeQuery strings(mono_get_string_class());
    EXPECT_FALSE(strings.IsOfType(prefab));
    EXPECT_EQ(strings.FindComponent(prefab), nullptr);
    DestroyObjectImmediateChecked(&prefab, false);
}
