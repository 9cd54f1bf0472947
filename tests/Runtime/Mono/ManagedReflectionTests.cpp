/*
 * Checks the reflection helpers against classes of a C# test assembly, with Mono's own API as the
 * reference. The fixture reloads the assemblies before each test, so the tests look up their
 * classes, methods and fields afresh and share no pointers. Objects to inspect come from invoking
 * static managed methods or from bare allocation, and results are compared as pointers because
 * Mono keeps one MonoClass for a loaded class.
 */
#include "Runtime/Mono/ManagedReflection.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoTestContext.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
class ManagedReflectionTest : public testing::Test
{
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no lookup runs against
    // assemblies that did not load.
    void SetUp() override { ASSERT_EQ(MonoTestContext::ReloadAll(), MonoManager::kEverythingLoaded); }

    // Takes the type from the object the method returned, not from its signature, so a generic
    // class comes back with its actual type arguments. The method must be static, take no
    // arguments and return an object, since the class is read from that object.
    MonoType* ReturnedType(const char* method)
    {
        MonoClass* values = MonoTestContext::TestClass("OrrexHostTests", "Values");
        MonoObject* result = MonoTestContext::InvokeStatic(MonoTestContext::TestMethod(values, method, 0), nullptr);
        return mono_class_get_type(mono_object_get_class(result));
    }
};

TEST_F(ManagedReflectionTest, ListBackingFieldIsTheItemsArray)
{
    MonoClassField* field = GetListBackingField(ReturnedType("MakeList"));
    ASSERT_NE(field, nullptr);
    MonoType* fieldType = mono_field_get_type(field);
    // SZARRAY is Mono's kind for one-dimensional, zero-based arrays. The checks after it give null
    // for a class that is not a list and for a null type.
    EXPECT_EQ(mono_type_get_type(fieldType), MONO_TYPE_SZARRAY);
    EXPECT_EQ(GetListBackingField(ReturnedType("MakeDictionary")), nullptr);
    EXPECT_EQ(GetListBackingField(mono_class_get_type(mono_get_string_class())), nullptr);
    EXPECT_EQ(GetListBackingField(nullptr), nullptr);
}

TEST_F(ManagedReflectionTest, DefaultConstructorOfTheObjectsOwnClassOnly)
{
    MonoClass* throwing = MonoTestContext::TestClass("OrrexHostTests", "ThrowingConstructor");
    MonoClassField* constructed = mono_class_get_field_from_name(throwing, "constructed");
    // Static fields are stored per domain, so the counter is read through the class's vtable in
    // the current domain.
    MonoVTable* vtable = mono_class_vtable(mono_domain_get(), throwing);
    // Earlier constructions in this domain may have counted already, so the test compares with a
    // starting value, not with zero.
    int before = 0;
    mono_field_static_get_value(vtable, constructed, &before);

    // mono_object_new only allocates and runs no constructor, so this call is what makes the
    // counter move.
    MonoObject* exception = RunDefaultConstructor(mono_object_new(mono_domain_get(), throwing));
    ASSERT_NE(exception, nullptr) << "handed back";
    EXPECT_STREQ(mono_class_get_name(mono_object_get_class(exception)), "ArgumentException");

    // The derived class declares no parameterless constructor: its base's is not searched.
    MonoClass* derived = MonoTestContext::TestClass("OrrexHostTests", "DerivedWithArgumentConstructor");
    EXPECT_EQ(RunDefaultConstructor(mono_object_new(mono_domain_get(), derived)), nullptr);
    int after = 0;
    mono_field_static_get_value(vtable, constructed, &after);
    // A start of 0 must end at 1: the throwing object counted once and the derived one added
    // nothing.
    EXPECT_EQ(after, before + 1);

    // The capture must exist before the call whose log text it is to hold.
    LogCapture log;
    RunDefaultConstructorLogged(mono_object_new(mono_domain_get(), throwing));
    EXPECT_TRUE(log.Contains("ArgumentException: constructor failed"));
}

TEST_F(ManagedReflectionTest, ClassesMethodsAndTypes)
{
    MonoManager& manager = MonoTestContext::Manager();
    MonoClass* targets = MonoTestContext::TestClass("OrrexHostTests", "CallTargets");

    // Both conditions are probed: MonoBehaviour is an engine class but a script one, and Script is
    // outside the engine assembly.
    EXPECT_TRUE(IsEngineNonScriptClass(manager.FindEngineClassByName("Component")));
    EXPECT_FALSE(IsEngineNonScriptClass(manager.FindEngineClassByName("MonoBehaviour")));
    EXPECT_FALSE(IsEngineNonScriptClass(MonoTestContext::TestClass("OrrexHostTests", "Script"))) << "not the engine assembly";
    EXPECT_FALSE(IsEngineNonScriptClass(nullptr));

    EXPECT_EQ(FindCoreLibraryClass("System", "String"), mono_get_string_class());
    EXPECT_EQ(FindClassInAnyAssembly("OrrexHostTests", "CallTargets"), targets);
    EXPECT_EQ(FindClassInAnyAssembly("OrrexHostTests", "Nope"), nullptr);

    MonoMethod* takesInt = mono_class_get_method_from_name(targets, "TakesInt", 1);
    EXPECT_STREQ(GetMethodName(takesInt), "TakesInt");
    EXPECT_EQ(GetMethodReturnClass(takesInt), mono_get_string_class());
    EXPECT_EQ(GetMethodReturnClass(mono_class_get_method_from_name(targets, "Throws", 0)), nullptr);

    MonoClass* marked = MonoTestContext::TestClass("OrrexHostTests", "MarkedAttribute");
    MonoClass* values = MonoTestContext::TestClass("OrrexHostTests", "Values");
    EXPECT_TRUE(MethodHasAttribute(mono_class_get_method_from_name(values, "Marked", 0), marked));
    EXPECT_FALSE(MethodHasAttribute(mono_class_get_method_from_name(values, "Nothing", 0), marked));

    // A round trip: the class becomes a System.Type object, and both helpers must lead back to the
    // same class pointer.
    MonoReflectionType* type = mono_type_get_object(mono_domain_get(), mono_class_get_type(targets));
    EXPECT_EQ(ManagedClassOfType(type), targets);
    EXPECT_EQ(BindingManagedClassOfType(type), targets);
    EXPECT_EQ(ManagedClassOfType(nullptr), nullptr);
}
} // namespace
