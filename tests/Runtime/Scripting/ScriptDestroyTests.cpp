// Destroying objects from scripts, and the managed equality of engine objects.
#include "ScriptingTestHelpers.h"
#include "Support/LogCapture.h"

#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingUtilities.h"
#include "Runtime/TextAssets/TextAsset.h"

using namespace ScriptTestContext;
using Orrex::GameObject;

namespace
{
// Follows a script's destroy request through its two stages: with no delay, the behaviours of the
// object and its direct children are disabled during the call, and the objects themselves go when
// the delayed calls run after the update. Other tests cover requests that are delayed, refused or
// aimed at nothing, the equality of managed wrappers, and the unloading of assets. The Recorder
// scripts append to the shared Entries list, so a test clears it before the step it measures.
class ScriptDestroyTest : public ScriptTest
{
};

GameObject& ChildOf(GameObject& parent, const char* name)
{
    GameObject& child = NewGameObject(name);
    child.GetTransformComponent()->SetParent(parent.GetTransformComponent());
    return child;
}

TEST_F(ScriptDestroyTest, DestroyingAGameObjectAtOnceDisablesItsAndItsChildrensBehavioursButNotGrandchildrens)
{
    GameObject& root = NewGameObject("p");
    GameObject& child = ChildOf(root, "ch");
    GameObject& grandchild = ChildOf(child, "gc");
    for (GameObject* gameObject : {&root, &child, &grandchild})
        AddScript(*gameObject, "Recorder");
    // Runs the calls already due before the list is cleared, so that entries from start-up do not
    // mix with those of the destroy.
    RunDelayedCalls(DelayedCallManager::kRunBeforeFixedLoop);
    Entries().clear();

    ScriptDestroyObject(PPtr<Object>(&root), 0.0f);
    EXPECT_EQ(Entries(), (Trace{"p.OnDisable", "ch.OnDisable"}));
    Entries().clear();
    GetBehaviourManager().Update();
    EXPECT_EQ(Entries(), (Trace{"gc.Update"})) << "only the grandchild is still enabled";

    Entries().clear();
    // The ID must be taken while root is alive, as the delayed calls below delete it.
    const int rootID = root.GetInstanceID();
    RunDelayedCalls(DelayedCallManager::kRunAfterUpdate);
    EXPECT_EQ(Object::FindByInstanceIDNoLock(rootID), nullptr);
    // The grandchild was still enabled, so it gets OnDisable only now, just before OnDestroy. The
    // root had its OnDisable during the destroy call and gets OnDestroy alone.
    EXPECT_EQ(EntriesStartingWith("gc."), (std::vector<std::string>{"gc.OnDisable", "gc.OnDestroy"}));
    EXPECT_EQ(EntriesStartingWith("p."), (std::vector<std::string>{"p.OnDestroy"}));
}

TEST_F(ScriptDestroyTest, ADelayedDestroyDisablesNothingBeforeItIsDue)
{
    GameObject& gameObject = NewGameObject("q");
    MonoBehaviour& behaviour = AddScript(gameObject, "Recorder");
    // With a delay of 1 the disabling waits as well. No frame runs in this test, so the request
    // never comes due before the check.
    ScriptDestroyObject(PPtr<Object>(&behaviour), 1.0f);
    EXPECT_TRUE(behaviour.GetEnabled());
    // A reference that resolves to nothing is ignored.
    ScriptDestroyObject(PPtr<Object>(-123456), 0.0f);
}

TEST_F(ScriptDestroyTest, DestroyOutsidePlayModeIsRefused)
{
    GameObject& gameObject = NewGameObject("r");
    SetIsPlaying(false);
    LogCapture log;
    ScriptDestroyObject(PPtr<Object>(&gameObject), 0.0f);
    // Play mode comes back right after the call, so the rest of the test and the tear-down run in
    // it again.
    SetIsPlaying(true);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{
                                  "Destroy may not be called from edit mode! Use DestroyImmediate instead.\nAlso think "
                                  "twice if you really want to destroy something in edit mode. Since this will destroy "
                                  "objects permanently."}));
    // The refusal comes before anything is queued, so no destroy is left to run once play mode is
    // back.
    EXPECT_EQ(GetDelayedCallManager().GetCallCount(), 0u);
}

TEST_F(ScriptDestroyTest, NullAndDestroyedObjectsCompareEqualAndLiveOnesByInstanceID)
{
    GameObject& a = NewGameObject("a");
    GameObject& b = NewGameObject("b");
    // Both wrappers are made while the objects live. A wrapper outlives its native object, which
    // is how a script can still hold a reference that must compare equal to null.
    MonoObject* wrapperA = GetOrCreateManagedWrapper(&a);
    MonoObject* wrapperB = GetOrCreateManagedWrapper(&b);
    EXPECT_TRUE(CompareBaseObjects(nullptr, nullptr));
    EXPECT_TRUE(CompareBaseObjects(wrapperA, wrapperA));
    EXPECT_FALSE(CompareBaseObjects(wrapperA, wrapperB));
    EXPECT_FALSE(CompareBaseObjects(wrapperA, nullptr));
    EXPECT_FALSE(CompareBaseObjects(nullptr, wrapperB));
    DestroyObjectImmediateChecked(&b, false);
    EXPECT_TRUE(CompareBaseObjects(wrapperB, nullptr)) << "a destroyed object counts as null";
    EXPECT_FALSE(CompareBaseObjects(wrapperA, wrapperB));
}

TEST_F(ScriptDestroyTest, UnloadingAnAssetDeletesItAtOnce)
{
    Object* asset = Object::CreateByClassID(ClassID::TextAsset, 0, kMemBaseObject, kCreateObjectDefault);
    const int id = asset->GetInstanceID();
    // No delayed calls run between this and the lookup, so the deletion has to happen inside the
    // call itself. Null is accepted and does nothing.
    UnloadAssetObject(asset);
    UnloadAssetObject(nullptr);
    EXPECT_EQ(Object::FindByInstanceIDNoLock(id), nullptr);
}
} // namespace
