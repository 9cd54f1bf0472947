/*
 * Answers questions about managed classes, methods and fields by querying the Mono runtime's
 * metadata, and runs an object's default constructor. Most functions turn one handle into another
 * and give null or false when a step finds nothing. The class search passes its arguments and
 * result through a ClassSearch on the caller's stack, and the logged constructor builds on the one
 * that returns the exception.
 */
#include "Runtime/Mono/ManagedReflection.h"

#include "Runtime/Mono/ManagedExceptionLog.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"

#include <cstring>

namespace
{
struct ClassSearch
{
    const char* nameSpace;
    const char* name;
    MonoClass* found;
};

// Called by mono_assembly_foreach once per assembly, with the ClassSearch as userData. A miss
// leaves found alone, so an earlier hit survives assemblies that lack the class, while a later hit
// replaces it.
void SearchAssembly(void* assembly, void* userData)
{
    ClassSearch* search = static_cast<ClassSearch*>(userData);
    MonoImage* image = mono_assembly_get_image(static_cast<MonoAssembly*>(assembly));
    MonoClass* klass = mono_class_from_name(image, search->nameSpace, search->name);
    if (klass != nullptr)
        search->found = klass;
}
} // namespace

MonoClass* ManagedClassOfType(MonoReflectionType* type)
{
    if (type == nullptr)
        return nullptr;
    return mono_class_from_mono_type(mono_reflection_type_get_type(type));
}

MonoClass* BindingManagedClassOfType(MonoReflectionType* type)
{
    return ManagedClassOfType(type);
}

MonoClass* FindCoreLibraryClass(const char* nameSpace, const char* name)
{
    return mono_class_from_name(mono_get_corlib(), nameSpace, name);
}

MonoClass* FindClassInAnyAssembly(const char* nameSpace, const char* name)
{
    ClassSearch search = {nameSpace, name, nullptr};
    mono_assembly_foreach(SearchAssembly, &search);
    return search.found;
}

bool IsEngineNonScriptClass(MonoClass* klass)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (klass == nullptr || manager == nullptr || manager->GetEngineImage() == nullptr)
        return false;
    // Images are compared by pointer, so a script class that derives from an engine class still
    // gives false here: it lives in another image.
    if (mono_class_get_image(klass) != manager->GetEngineImage())
        return false;
    MonoClass* behaviour = manager->GetCommonClasses().monoBehaviour;
    // Without a known MonoBehaviour class nothing can be ruled out, so every class of the engine
    // image counts as non-script.
    return behaviour == nullptr || !mono_class_is_subclass_of(klass, behaviour, false);
}

bool MethodHasAttribute(MonoMethod* method, MonoClass* attributeClass)
{
    MonoCustomAttrInfo* attributes = mono_custom_attrs_from_method(method);
    if (attributes == nullptr)
        return false;
    bool has = mono_custom_attrs_has_attr(attributes, attributeClass);
    mono_custom_attrs_free(attributes);
    return has;
}

const char* GetMethodName(MonoMethod* method)
{
    return mono_method_get_name(method);
}

MonoClass* GetMethodReturnClass(MonoMethod* method)
{
    MonoType* returnType = mono_signature_get_return_type(mono_method_signature(method));
    // Void has a class of its own in the runtime, so it is tested before the conversion to keep
    // callers from receiving that class.
    if (returnType == nullptr || mono_type_get_type(returnType) == MONO_TYPE_VOID)
        return nullptr;
    return mono_class_from_mono_type(returnType);
}

MonoClassField* GetListBackingField(MonoType* type)
{
    if (type == nullptr || mono_type_get_type(type) != MONO_TYPE_GENERICINST)
        return nullptr;
    MonoClass* klass = mono_class_from_mono_type(type);
    // The image is compared along with both names, so a type of the same name and namespace in
    // another assembly is not taken for the library's List. The `1 in the metadata name is the
    // number of type parameters.
    if (mono_class_get_image(klass) != mono_get_corlib() || strcmp(mono_class_get_name(klass), "List`1") != 0 ||
        strcmp(mono_class_get_namespace(klass), "System.Collections.Generic") != 0)
        return nullptr;
    // Looked up by name: the field order of List<T> differs between class library versions.
    return mono_class_get_field_from_name(klass, "_items");
}

int32_t* GetListCountAddress(MonoObject* list)
{
    MonoClassField* size = mono_class_get_field_from_name(mono_object_get_class(list), "_size");
    if (size == nullptr)
        return nullptr;
    // A field offset of a reference type counts from the start of the object, header included, so
    // it is added to the object pointer itself. The result points into the list and holds only
    // while the list is alive and unmoved.
    return reinterpret_cast<int32_t*>(reinterpret_cast<char*>(list) + mono_field_get_offset(size));
}

MonoObject* RunDefaultConstructor(MonoObject* object)
{
    MonoMethod* constructor = mono_class_get_method_from_name(mono_object_get_class(object), ".ctor", 0);
    if (constructor == nullptr)
        return nullptr;
    // Passing an exception slot makes the runtime hand a thrown exception back here instead of
    // leaving it unhandled.
    MonoObject* exception = nullptr;
    mono_runtime_invoke(constructor, object, nullptr, &exception);
    return exception;
}

void RunDefaultConstructorLogged(MonoObject* object)
{
    MonoObject* exception = RunDefaultConstructor(object);
    if (exception != nullptr)
        LogScriptingException(exception, 0, "");
}
