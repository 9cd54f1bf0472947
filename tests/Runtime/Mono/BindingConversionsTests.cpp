/*
 * Runs the conversions between Mono objects and native values against a live runtime: wrappers to
 * engine objects, pointer objects to records, native lists to managed arrays, and managed strings
 * to the forms a binding may take. The record path goes the whole way through managed code: a test
 * invokes the managed Catch, whose result carries either the payload read by the native binding or
 * the exception it raised. The binding is registered once for the suite, and the assemblies are
 * reloaded before each test.
 */
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/BindingForwards.h"

#include "Runtime/Mono/BindingFrame.h"
#include "Runtime/Mono/InternalCallRegistration.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoTestContext.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
// The handle to the managed wrapper lives in the record itself. It starts at 0, before there is a
// wrapper, and has to be freed when the record ends, as the record test does.
struct NativeRecord
{
    ScriptingGCHandle wrapper;
    int payload;
};

int PayloadBinding(MonoObject* record)
{
    // The message is used for a wrapper whose record pointer is null; a null wrapper raises
    // without it. The payload is read only once the record has been resolved.
    return ResolveRecord<NativeRecord>(record, "The record was destroyed.").payload;
}

struct IntPair
{
    int a;
    int b;
};

class BindingConversionsTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterInternalCall("OrrexBindingTests.Records::Payload", BindingEntry<&PayloadBinding>()); }
    void SetUp() override { ASSERT_EQ(MonoTestContext::ReloadAll(), MonoManager::kEverythingLoaded); }
};

TEST_F(BindingConversionsTest, ConvertersKeepOnlyObjectsOfTheirClass)
{
    TestNamedObject* named = MonoTestContext::CreateNamedObject("asset");
    Object* placeholder = Object::CreateByClassID(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault);
    MonoObject* namedWrapper = GetOrCreateManagedWrapper(named);
    MonoObject* placeholderWrapper = GetOrCreateManagedWrapper(placeholder);
    ASSERT_NE(placeholderWrapper, nullptr);

    EXPECT_EQ(ConvertWrapper<NamedObject>(namedWrapper), named);
    EXPECT_EQ(ConvertWrapper<Object>(placeholderWrapper), placeholder) << "Object accepts every class";
    EXPECT_EQ(ConvertWrapper<NamedObject>(placeholderWrapper), nullptr) << "a wrapper of another class";
    EXPECT_EQ(ConvertWrapper<NamedObject>(nullptr), nullptr);
    Object::Destroy(named);
    Object::Destroy(placeholder);
    // The wrapper outlives its native object here, so converting it after the destroy has to give
    // null and not the old pointer.
    EXPECT_EQ(ConvertWrapper<Object>(namedWrapper), nullptr);
}

TEST_F(BindingConversionsTest, PointerObjectsResolveToTheirRecordOrRaise)
{
    MonoClass* recordClass = MonoTestContext::TestClass("OrrexBindingTests", "Record");
    MonoMethod* catchMethod = MonoTestContext::TestMethod(MonoTestContext::TestClass("OrrexBindingTests", "Records"), "Catch", 1);
    NativeRecord record = {0, 41};
    MonoObject* wrapper = GetOrCreateRecordWrapper(&record, recordClass);
    EXPECT_EQ(mono_field_get_offset(mono_class_get_field_from_name(recordClass, "record")), sizeof(MonoObject))
        << "the record field follows the object header";

    // A reference type goes into the argument array as the object pointer itself, so putting null
    // there later passes a null argument to the managed method.
    void* arguments[1] = {wrapper};
    EXPECT_EQ(MonoTestContext::InvokeStaticString(catchMethod, arguments), "41");
    SetRecordPtrOfWrapper(wrapper, nullptr);
    EXPECT_EQ(MonoTestContext::InvokeStaticString(catchMethod, arguments), "NullReferenceException|The record was destroyed.");
    arguments[0] = nullptr;
    EXPECT_EQ(MonoTestContext::InvokeStaticString(catchMethod, arguments), "NullReferenceException|(null)");
    // The record is a local, so its handle is freed by hand before it goes out of scope.
    mono_gchandle_free(record.wrapper);
}

TEST_F(BindingConversionsTest, ArraysOfEngineObjectsHoldTheirWrappers)
{
    TestNamedObject* first = MonoTestContext::CreateNamedObject("first");
    TestNamedObject* second = MonoTestContext::CreateNamedObject("second");
    Object* objects[3] = {first, nullptr, second};
    MonoArray* array = NewWrapperArray(TestNamedObject::kClassID, objects, 3);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(mono_class_get_element_class(mono_object_get_class(reinterpret_cast<MonoObject*>(array))),
              ManagedClassForClassID(TestNamedObject::kClassID));
    ASSERT_EQ(GetMonoArrayLength(array), 3u);
    EXPECT_EQ(mono_array_get(array, MonoObject*, 0), GetOrCreateManagedWrapper(first));
    EXPECT_EQ(mono_array_get(array, MonoObject*, 1), nullptr);
    EXPECT_EQ(mono_array_get(array, MonoObject*, 2), GetOrCreateManagedWrapper(second));

    MonoArray* empty = NewWrapperArray(TestNamedObject::kClassID, nullptr, 0);
    ASSERT_NE(empty, nullptr) << "an empty list is an empty array, not null";
    EXPECT_EQ(GetMonoArrayLength(empty), 0u);
    // The count is 0 as in the call above, so the null can only come from the class ID.
    EXPECT_EQ(NewWrapperArray(-5, nullptr, 0), nullptr);
    Object::Destroy(first);
    Object::Destroy(second);
}

TEST_F(BindingConversionsTest, ArraysOfValuesAreCopiedInOneBlock)
{
    MonoClass* pairClass = MonoTestContext::TestClass("OrrexBindingTests", "IntPair");
    const IntPair pairs[2] = {{1, 2}, {3, 4}};
    MonoArray* array = NewValueArray(pairClass, pairs, 2, sizeof(IntPair));
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(GetMonoArrayLength(array), 2u);
    EXPECT_EQ(mono_array_get(array, IntPair, 1).a, 3);
    EXPECT_EQ(mono_array_get(array, IntPair, 1).b, 4);
    EXPECT_EQ(GetMonoArrayLength(NewValueArray(pairClass, nullptr, 0, sizeof(IntPair))), 0u);

    LogCapture log;
    // The element size given by the caller is compared with the managed one: two ints make 8
    // bytes, and the 4 passed here gives null and a logged line. The capture has to exist before
    // the call to hold that line.
    EXPECT_EQ(NewValueArray(pairClass, pairs, 2, sizeof(int)), nullptr);
    EXPECT_TRUE(log.Contains("A IntPair is 8 bytes in managed code, 4 natively"));
}

TEST_F(BindingConversionsTest, StringArgumentsReachEachTargetFormAndTheRawString)
{
    // The last letter is one UTF-16 unit in the managed string but two bytes in UTF-8, so the
    // native forms are 11 bytes long for 10 characters.
    MonoString* managed = NewManagedString("_MainTex \xc3\xa9");
    const StringArgument argument(managed);
    // A helper taking the managed string gets the object itself.
    EXPECT_EQ(static_cast<MonoString*>(argument), managed);
    EXPECT_EQ(static_cast<const std::string&>(argument), "_MainTex \xc3\xa9");
    EXPECT_STREQ(static_cast<const char*>(argument), "_MainTex \xc3\xa9");
    EXPECT_EQ(static_cast<std::string_view>(argument), "_MainTex \xc3\xa9");

    // Null stays null only in the managed form; the C string of a null argument can still be read.
    const StringArgument null(nullptr);
    EXPECT_EQ(static_cast<MonoString*>(null), nullptr);
    EXPECT_STREQ(static_cast<const char*>(null), "");
}
} // namespace
