/*
 * Exercises the bond between a native object and its managed wrapper: the memory layout both sides
 * rely on, the creation of one wrapper per object, and the way back from the wrapper to the
 * object. An object keeps a GC handle and a cached address for its wrapper, while the wrapper
 * keeps the instance ID and a native pointer. The tests push on that bond with collections,
 * destruction and concurrent requests. Plain native records and ID lists, which have no instance
 * ID, are covered at the end.
 */
#include "Runtime/Mono/ManagedWrappers.h"

#include "Runtime/Mono/ManagedObjectLayout.h"
#include "Runtime/Mono/ManagedThreadAttach.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoTestContext.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace
{
// The x86_64 layout of a managed engine object: the runtime's two-word header,
// the 32-bit instance ID, padding, the 64-bit native pointer.
struct ManagedObjectMirror
{
    // The header fills bytes 0 to 15, so the ID lands at 16, four bytes of padding follow, the
    // pointer lands at 24 and the whole object takes 32 bytes.
    MonoObject header;
    int32_t instanceID;
    Object* cachedPtr;
};

struct NativeRecord
{
    // A handle of 0 means that no wrapper exists yet; GetOrCreateRecordWrapper fills it in on the
    // first request.
    ScriptingGCHandle wrapper;
    int payload;
};

class ManagedWrappersTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(MonoTestContext::ReloadAll(), MonoManager::kEverythingLoaded); }
};

TEST_F(ManagedWrappersTest, ObjectLayoutFollowsTheX8664Sizes)
{
    MonoClass* object = MonoTestContext::Manager().GetCommonClasses().object;
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(mono_field_get_offset(mono_class_get_field_from_name(object, "m_InstanceID")), offsetof(ManagedObjectMirror, instanceID));
    EXPECT_EQ(mono_field_get_offset(mono_class_get_field_from_name(object, "m_CachedPtr")), offsetof(ManagedObjectMirror, cachedPtr));
    // Mono's instance size counts the object header too, so it is compared with the whole mirror
    // and not just with the two fields.
    EXPECT_EQ(size_t(mono_class_instance_size(object)), sizeof(ManagedObjectMirror));
}

TEST_F(ManagedWrappersTest, AnObjectHasOneWrapperThatPointsBackAtIt)
{
    TestNamedObject* object = MonoTestContext::CreateNamedObject("twin");
    MonoObject* wrapper = GetOrCreateManagedWrapper(object);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(mono_object_get_class(wrapper), MonoTestContext::Manager().GetCommonClasses().object)
        << "no managed class of its own: its nearest base's";
    EXPECT_EQ(GetInstanceIDOfWrapper(wrapper), object->GetInstanceID());
    EXPECT_EQ(GetCachedPtrOfWrapper(wrapper), object);
    EXPECT_EQ(GetOrCreateManagedWrapper(object), wrapper);
    EXPECT_EQ(ManagedWrapperOf(object), wrapper);
    EXPECT_EQ(ManagedWrapperFromInstanceID(object->GetInstanceID()), wrapper);
    EXPECT_EQ(ManagedWrapperFromInstanceIDThreaded(object->GetInstanceID(), true), wrapper);
    // Instance ID 0 stands for no object and gives null, as a null object pointer does below.
    EXPECT_EQ(ManagedWrapperFromInstanceID(0), nullptr);
    EXPECT_EQ(GetOrCreateManagedWrapper(nullptr), nullptr);

    // Another managed object offered later does not replace the twin.
    MonoObject* other = CreateWrapperForClassID(TestNamedObject::kClassID);
    // The return value is the wrapper already bound, not the one offered, so a caller has to go on
    // with what it gets back.
    EXPECT_EQ(AttachManagedWrapper(other, object), wrapper);
    Object::Destroy(object);
}

TEST_F(ManagedWrappersTest, TheWrapperStaysPutThroughCollections)
{
    TestNamedObject* object = MonoTestContext::CreateNamedObject("pinned");
    MonoObject* wrapper = GetOrCreateManagedWrapper(object);
    for (int i = 0; i < 3; ++i)
        mono_gc_collect(mono_gc_max_generation());
    // The cached address, the handle's target and the local pointer must still agree; a wrapper
    // that had moved would leave the cached address stale.
    EXPECT_EQ(object->GetCachedManagedTwin(), wrapper);
    EXPECT_EQ(mono_gchandle_get_target(object->GetManagedHandle()), wrapper);
    EXPECT_EQ(GetInstanceIDOfWrapper(wrapper), object->GetInstanceID());
    Object::Destroy(object);
}

// Binds the wrappers in a frame of its own: a wrapper address left on the
// test's stack would pin the wrapper by itself, whatever its handle is.
__attribute__((noinline)) void BindWrappersOffTheStack(std::vector<TestNamedObject*>& objects)
{
    for (TestNamedObject*& object : objects)
    {
        // The loop variable is a reference to the pointer, so the new object ends up in the
        // caller's vector. The wrapper returned on the next line is dropped on purpose.
        object = MonoTestContext::CreateNamedObject("unreferenced");
        GetOrCreateManagedWrapper(object);
    }
}

TEST_F(ManagedWrappersTest, OnlyTheHandlePinsTheWrapper)
{
    // With 64 objects, a stray stack word that happens to hold one wrapper in place cannot hide
    // the movement of the others.
    std::vector<TestNamedObject*> objects(64);
    BindWrappersOffTheStack(objects);
    for (int i = 0; i < 3; ++i)
        mono_gc_collect(mono_gc_max_generation());
    for (TestNamedObject* object : objects)
    {
        // The handle follows a moved wrapper; the cached address would not.
        EXPECT_EQ(mono_gchandle_get_target(object->GetManagedHandle()), object->GetCachedManagedTwin());
        EXPECT_EQ(GetInstanceIDOfWrapper(object->GetCachedManagedTwin()), object->GetInstanceID());
        Object::Destroy(object);
    }
}

TEST_F(ManagedWrappersTest, ADestroyedObjectNoLongerResolves)
{
    TestNamedObject* object = MonoTestContext::CreateNamedObject("gone");
    MonoObject* wrapper = GetOrCreateManagedWrapper(object);
    // With the pointer cleared a live object is found by its instance ID.
    ClearCachedPtrOfWrapper(wrapper);
    EXPECT_EQ(NativeObjectOfWrapper(wrapper), object);
    // Puts the pointer back, so that the null seen after Destroy comes from the destruction and
    // not from the clearing above.
    SetWrapperInstanceIDAndPtr(wrapper, object->GetInstanceID(), object);

    Object::Destroy(object);
    EXPECT_EQ(GetCachedPtrOfWrapper(wrapper), nullptr);
    // Both ways back are closed now: the pointer is null and the instance ID no longer finds an
    // object.
    EXPECT_EQ(NativeObjectOfWrapper(wrapper), nullptr);
    EXPECT_EQ(NativeObjectOfWrapper(nullptr), nullptr);
}

TEST_F(ManagedWrappersTest, AScriptComponentWithoutInstanceHasNoWrapper)
{
    Object* behaviour = Object::CreateByClassID(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(behaviour, nullptr);
    EXPECT_EQ(GetOrCreateManagedWrapper(behaviour), nullptr);
    Object::Destroy(behaviour);
}

TEST_F(ManagedWrappersTest, ConcurrentRequestsBindOneWrapper)
{
    // Read on the test's thread, because a worker has no current domain until it has attached
    // itself to this one.
    MonoDomain* domain = mono_domain_get();
    for (int round = 0; round < 20; ++round)
    {
        TestNamedObject* object = MonoTestContext::CreateNamedObject("shared");
        // The workers attach first and then spin on this flag, which brings the requests of the
        // three threads close together.
        std::atomic<bool> go(false);
        MonoObject* seen[3] = {};
        std::vector<std::thread> threads;
        for (int t = 0; t < 2; ++t)
        {
            // The index is captured by value because the loop variable changes while the threads
            // run. The rest is captured by reference, which holds because the threads are joined
            // before those locals go out of scope.
            threads.emplace_back([&, t] {
                // A failed assertion here returns from this lambda alone. It leaves seen[t] null,
                // and the comparison after the join reports that against the test thread's
                // wrapper.
                ASSERT_NE(AttachCurrentThreadToMono(domain), ThreadID(0));
                while (!go)
                {
                }
                seen[t] = GetOrCreateManagedWrapper(object);
                DetachCurrentThreadFromMono();
            });
        }
        go = true;
        seen[2] = GetOrCreateManagedWrapper(object);
        // The array has no locking of its own; the joins are what make the workers' entries
        // readable here.
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(seen[0], seen[2]);
        EXPECT_EQ(seen[1], seen[2]);
        EXPECT_EQ(object->GetCachedManagedTwin(), seen[2]);
        Object::Destroy(object);
    }
}

TEST_F(ManagedWrappersTest, RecordWrappersAreCreatedOnceAndPointBack)
{
    MonoClass* klass = MonoTestContext::TestClass("OrrexHostTests", "RecordWrapper");
    NativeRecord record = {0, 5};
    MonoObject* wrapper = GetOrCreateRecordWrapper(&record, klass);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_NE(record.wrapper, 0u);
    EXPECT_EQ(GetRecordPtrOfWrapper(wrapper), &record);
    EXPECT_EQ(GetOrCreateRecordWrapper(&record, klass), wrapper);
    EXPECT_EQ(GetOrCreateRecordWrapper(nullptr, klass), nullptr);
    // The record is a plain local with no destructor to release its handle, so the test frees it.
    mono_gchandle_free(record.wrapper);

    int idList = 0;
    ScriptingGCHandle handle = CreateIDListWrapper(&idList, klass);
    ASSERT_NE(handle, 0u);
    MonoObject* list = mono_gchandle_get_target(handle);
    EXPECT_EQ(GetRecordPtrOfWrapper(list), &idList);
    int constructed = 0;
    mono_field_get_value(list, mono_class_get_field_from_name(klass, "constructed"), &constructed);
    EXPECT_EQ(constructed, 1) << "the default constructor ran";
    FreeIDListWrapper(handle);
    EXPECT_EQ(handle, 0u);
    // Freeing the list also cuts the wrapper's pointer, so managed code that still holds the
    // wrapper cannot reach the native list.
    EXPECT_EQ(GetRecordPtrOfWrapper(list), nullptr);
    // The handle is 0 by now, and a second free must accept that.
    FreeIDListWrapper(handle);
}
} // namespace
