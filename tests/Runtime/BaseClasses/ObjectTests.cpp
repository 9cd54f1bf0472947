/*
 * Tests single objects: their packed flags, destruction, existence checks, the link to a managed
 * wrapper and the error records. Fakes stand in for the persistent store and the managed runtime;
 * each is created at the start of the test or block that needs it, and has to outlive the objects
 * destroyed there because destruction calls into it. The wrapper tests follow one cycle, from a
 * strong handle to a weak one and back or to nothing, and count live handles and bad frees to
 * catch leaks and double frees.
 */
#include "FakeManagedRuntime.h"
#include "FakePersistentStore.h"
#include "ObjectModelTestContext.h"

#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/NotificationManager.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
using ObjectModelTestContext::Create;

TEST(Object, FlagsHideFlagsAndMarkingAreSeparateFields)
{
    Object* object = Create(ClassID::EditorExtension);
    EXPECT_FALSE(object->IsPersistent());
    EXPECT_FALSE(object->HasKeepAcrossLevelLoadsMark());
    EXPECT_EQ(0, object->GetHideFlags());

    // 0x1D is binary 11101, and its low four bits are 1101, or 0xD. The fifth bit must not spill
    // into a neighbouring field.
    object->SetHideFlags(0x1D); // only the low four bits are hide flags
    EXPECT_EQ(0xD, object->GetHideFlags());
    object->SetKeepAcrossLevelLoadsMark(true);
    object->SetPersistentFlag(true);
    // Every field now holds a non-zero value, so a setter that overwrote a neighbour would show in
    // the checks below.
    object->SetReferenceMarking(3);
    EXPECT_TRUE(object->HasKeepAcrossLevelLoadsMark());
    EXPECT_TRUE(object->IsPersistent());
    EXPECT_EQ(0xD, object->GetHideFlags());
    EXPECT_EQ(3, object->GetReferenceMarking());

    // Resets the hide flags only; the marking and the level-load mark have to survive.
    object->ClearReferences();
    EXPECT_EQ(0, object->GetHideFlags());
    EXPECT_EQ(3, object->GetReferenceMarking());
    EXPECT_TRUE(object->HasKeepAcrossLevelLoadsMark());

    // Cleared before the destroy, which would otherwise try to detach the object from a persistent
    // store, and this test has none.
    object->SetPersistentFlag(false);
    object->SetKeepAcrossLevelLoadsMark(false);
    EXPECT_FALSE(object->IsPersistent());
    EXPECT_FALSE(object->HasKeepAcrossLevelLoadsMark());
    Object::Destroy(object);
}

TEST(Object, DestroyRemovesTheObjectAndDetachesPersistentOnesFirst)
{
    FakePersistentStore store;
    Object* runtime = Create(ClassID::EditorExtension);
    const int runtimeID = runtime->GetInstanceID();
    Object::Destroy(runtime);
    EXPECT_EQ(nullptr, FindLiveObjectByInstanceID(runtimeID));
    // A run-time object was never stored, so a plain destroy leaves the store alone.
    EXPECT_TRUE(store.detaches.empty());

    // A non-zero ID is used as given instead of drawing one from the run-time counter.
    Object* persistent = Object::CreateByClassID(ClassID::EditorExtension, 8000, kMemBaseObject, kCreateObjectDefault);
    persistent->SetPersistentFlag(true);
    Object::Destroy(persistent);
    ASSERT_EQ(1u, store.detaches.size());
    // The second value tells the two paths apart: 1 when a persistent object is destroyed, 0 when
    // destroying by ID.
    EXPECT_EQ(std::make_pair(8000, 1), store.detaches[0]);
    EXPECT_EQ(nullptr, FindLiveObjectByInstanceID(8000));

    Object* byID = Create(ClassID::EditorExtension);
    const int id = byID->GetInstanceID();
    Object::DestroyByInstanceID(id);
    // Destroying by ID detaches even though this object was never marked persistent.
    EXPECT_EQ(std::make_pair(id, 0), store.detaches.back());
    EXPECT_EQ(nullptr, FindLiveObjectByInstanceID(id));
    Object::DestroyByInstanceID(id); // no longer live: only the detach
    // Null is accepted by each of the three destroy functions and does nothing.
    Object::Destroy(nullptr);
    Object::DestroyLocked(nullptr);
    DeleteObject(nullptr);
}

TEST(Object, InstanceIDExistsAsksThePersistentManagerForObjectsNotInMemory)
{
    Object* live = Create(ClassID::EditorExtension);
    EXPECT_TRUE(Object::InstanceIDExists(live->GetInstanceID()));
    // Not in memory and no store to ask, so the answer is no.
    EXPECT_FALSE(Object::InstanceIDExists(8100));
    {
        FakePersistentStore store;
        store.AddLoadable(8100, ClassID::EditorExtension);
        EXPECT_TRUE(Object::InstanceIDExists(8100));
        // The store is only asked whether it knows the ID; the object must not be loaded to
        // answer.
        EXPECT_TRUE(store.loads.empty());
    }
    Object::Destroy(live);
}

TEST(Object, ImmediateDestroyBlockedFlag)
{
    EXPECT_FALSE(Object::IsImmediateDestroyBlocked());
    Object::SetImmediateDestroyBlocked(true);
    EXPECT_TRUE(Object::IsImmediateDestroyBlocked());
    // The flag is process-wide, so it has to be cleared again for later tests.
    Object::SetImmediateDestroyBlocked(false);
    EXPECT_FALSE(Object::IsImmediateDestroyBlocked());
}

TEST(ManagedTwin, SettingAndDroppingTheTwin)
{
    FakeManagedRuntime runtime;
    Object* object = Create(ClassID::EditorExtension);
    MonoObject* wrapper = runtime.NewWrapper(object);

    object->SetManagedTwin(wrapper);
    EXPECT_EQ(wrapper, object->GetCachedManagedTwin());
    // A strong handle keeps the wrapper alive for as long as the object holds it.
    EXPECT_TRUE(runtime.IsStrong(object->GetManagedHandle()));

    // Passing null undoes both directions of the link: the object forgets the wrapper and frees
    // its handle, and the wrapper loses its native pointer.
    object->SetManagedTwin(nullptr);
    EXPECT_EQ(nullptr, object->GetCachedManagedTwin());
    EXPECT_EQ(0u, object->GetManagedHandle());
    EXPECT_EQ(nullptr, FakeManagedRuntime::Of(wrapper).nativePointer);
    EXPECT_EQ(0u, runtime.LiveHandleCount());
    Object::Destroy(object);
    // Checked after the destroy, which must not free the released handle a second time.
    EXPECT_EQ(0, runtime.BadFrees());
}

TEST(ManagedTwin, ReplacedWrapperNoLongerReachesTheObject)
{
    FakeManagedRuntime runtime;
    Object* object = Create(ClassID::EditorExtension);
    MonoObject* first = runtime.NewWrapper(object);
    MonoObject* second = runtime.NewWrapper(object);
    object->SetManagedTwin(first);
    object->SetManagedTwin(second);
    // Without this, code holding the old wrapper could still reach the object after it had been
    // given a new one.
    EXPECT_EQ(nullptr, FakeManagedRuntime::Of(first).nativePointer);
    EXPECT_EQ(object, FakeManagedRuntime::Of(second).nativePointer);
    // The first wrapper's handle was freed when it was replaced.
    EXPECT_EQ(1u, runtime.LiveHandleCount());
    Object::Destroy(object);
}

TEST(ManagedTwin, DestroyingTheObjectReleasesTheTwin)
{
    FakeManagedRuntime runtime;
    Object* strong = Create(ClassID::EditorExtension);
    MonoObject* strongWrapper = runtime.NewWrapper(strong);
    strong->SetManagedTwin(strongWrapper);
    Object::Destroy(strong);
    // The wrapper can outlive the object, so its pointer must not be left dangling.
    EXPECT_EQ(nullptr, FakeManagedRuntime::Of(strongWrapper).nativePointer);
    EXPECT_EQ(0u, runtime.LiveHandleCount());

    // A weakened twin leaves only a handle behind, which must be freed too.
    Object* weak = Create(ClassID::EditorExtension);
    weak->SetManagedTwin(runtime.NewWrapper(weak));
    // The cached pointer is now null, so the destroy has to go by the handle and not by the cache
    // to find what must be freed.
    weak->WeakenManagedTwin();
    EXPECT_EQ(1u, runtime.LiveHandleCount());
    Object::Destroy(weak);
    EXPECT_EQ(0u, runtime.LiveHandleCount());
    EXPECT_EQ(0, runtime.BadFrees());
}

TEST(ManagedTwin, WeakenedTwinSurvivesOnlyWhileSomethingElseHoldsIt)
{
    FakeManagedRuntime runtime;
    Object* object = Create(ClassID::EditorExtension);
    MonoObject* wrapper = runtime.NewWrapper(object);
    object->SetManagedTwin(wrapper);

    // Swaps the strong handle for a weak one and cuts the pointers both ways, which lets the
    // collector take the wrapper if nothing else holds it.
    object->WeakenManagedTwin();
    EXPECT_TRUE(runtime.IsWeak(object->GetManagedHandle()));
    EXPECT_EQ(nullptr, object->GetCachedManagedTwin());
    EXPECT_EQ(nullptr, FakeManagedRuntime::Of(wrapper).nativePointer);

    // No collection in between: the twin comes back under a strong handle.
    EXPECT_TRUE(object->StrengthenManagedTwin());
    EXPECT_EQ(wrapper, object->GetCachedManagedTwin());
    EXPECT_TRUE(runtime.IsStrong(object->GetManagedHandle()));
    // The weak handle was freed when the strong one replaced it.
    EXPECT_EQ(1u, runtime.LiveHandleCount());

    // Weakened and collected: gone for good.
    object->WeakenManagedTwin();
    // Only the weak handle refers to the wrapper now, so the collection takes it.
    runtime.Collect();
    EXPECT_FALSE(FakeManagedRuntime::Of(wrapper).alive);
    // The failed attempt also frees the dead weak handle and resets it to 0, as the checks below
    // show.
    EXPECT_FALSE(object->StrengthenManagedTwin());
    EXPECT_EQ(nullptr, object->GetCachedManagedTwin());
    EXPECT_EQ(0u, object->GetManagedHandle());
    EXPECT_EQ(0u, runtime.LiveHandleCount());
    // With no handle left, asking again is harmless and still fails.
    EXPECT_FALSE(object->StrengthenManagedTwin());
    Object::Destroy(object);
    EXPECT_EQ(0, runtime.BadFrees());
}

TEST(ManagedTwin, WithoutARuntimeNoTwinIsTaken)
{
    Object* object = Create(ClassID::EditorExtension);
    LogCapture log;
    // The pointer is not a real managed object. That works only because the call is refused and
    // logged before anything is read through it.
    object->SetManagedTwin(reinterpret_cast<MonoObject*>(object));
    EXPECT_EQ(nullptr, object->GetCachedManagedTwin());
    EXPECT_EQ(1u, log.Count());
    Object::Destroy(object);
}

TEST(ObjectErrorRecords, OneRecordPerObjectUntilItIsDestroyed)
{
    // The records are process-wide and may hold entries from elsewhere, so the test compares
    // against the starting count.
    const size_t before = Object::GetErrorRecords().size();
    Object* component = Create(ClassID::MeshFilter);
    const int id = component->GetInstanceID();

    Object::RecordError(id, "GameObject pointer is invalid");
    // A second error for the same object is dropped, and the first message is the one kept.
    Object::RecordError(id, "something else");
    ASSERT_EQ(before + 1, Object::GetErrorRecords().size());
    EXPECT_EQ(id, Object::GetErrorRecords().back().instanceID);
    EXPECT_EQ("GameObject pointer is invalid", std::string(Object::GetErrorRecords().back().message.c_str()));

    // What a component's destructor posts.
    GetNotificationManager()->PostNotification(kOnDestroyedComponent, component);
    // The notification alone removes the record: the object still exists at this point.
    EXPECT_EQ(before, Object::GetErrorRecords().size());
    Object::Destroy(component);
}
} // namespace
