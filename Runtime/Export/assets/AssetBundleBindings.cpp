// Bindings of OrrexEngine.AssetBundle and AssetBundleCreateRequest. Entry
// names are matched in lower case; a null type raises NullReferenceException
// "(null)" before the bundle is resolved. The two requests are managed
// pointer objects holding one reference on their operation, which their
// finaliser gives back.
#include "Runtime/Player/AssetBundle.h"
#include "Runtime/Player/AssetBundleCreateRequest.h"
#include "Runtime/Player/AssetBundleLoading.h"
#include "Runtime/Player/PreloadLevelOperation.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/BindingForwards.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ManagedReflection.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/ManagedTypeMatching.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <cstdio>
#include <string>

namespace
{
MonoClass* ClassOfTypeOrRaise(MonoReflectionType* type)
{
    if (type == nullptr)
        RaiseNullException("(null)");
    return BindingManagedClassOfType(type);
}

// A new managed operation of the class over the caller's reference; the
// reference goes back when the class is missing.
MonoObject* NewOperationObject(MonoClass* klass, AsyncOperation* operation)
{
    if (operation == nullptr)
        return nullptr;
    if (klass == nullptr)
    {
        operation->Release();
        return nullptr;
    }
    MonoObject* managed = mono_object_new(mono_domain_get(), klass);
    SetRecordPtrOfWrapper(managed, operation);
    return managed;
}

// A reference field: the runtime takes the reference itself (through its
// write barrier).
void SetField(MonoObject* object, const char* name, void* reference)
{
    if (MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(object), name))
        mono_field_set_value(object, field, reference);
}

bool CanOpen(const std::string& path)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    fclose(file);
    return true;
}
} // namespace

MonoObject* OrrexEngine_AssetBundle_CreateFromMemory(MonoArray* binary)
{
    if (binary == nullptr)
        return nullptr;
    AssetBundleCreateRequest* request =
        AssetBundleCreateRequest::Create(ArrayElements<uint8_t>(binary), size_t(ArrayLength(binary)));
    return NewOperationObject(GetMonoManager().GetCommonClasses().assetBundleCreateRequest, request);
}

MonoObject* OrrexEngine_AssetBundleCreateRequest_get_assetBundle(MonoObject* self)
{
    AssetBundleCreateRequest& request = ResolveRecord<AssetBundleCreateRequest>(self, "(null)");
    if (!request.IsDone() || request.GetAssetBundleID() == 0)
        return nullptr;
    return ObjectResult(PPtr<AssetBundle>(request.GetAssetBundleID()).Dereference());
}

MonoObject* OrrexEngine_AssetBundle_CreateFromFile(MonoString* path)
{
    const std::string file = ManagedStringToUtf8(path);
    AssetBundle* bundle = LoadAssetBundleFromFile(file);
    // The loader is silent about a file it cannot open; a script must learn it.
    if (bundle == nullptr && !CanOpen(file))
        ErrorString(FormatString("Unable to open the asset bundle file '%s'", file.c_str()));
    return ObjectResult(bundle);
}

MonoBoolean OrrexEngine_AssetBundle_Contains(MonoObject* self, MonoString* name)
{
    const std::string lowered = ToLower(ManagedStringToUtf8(name));
    return ResolveInstance<AssetBundle>(self).Contains(lowered);
}

MonoObject* OrrexEngine_AssetBundle_Load(MonoObject* self, MonoString* name, MonoReflectionType* type)
{
    ManagedTypeQuery query(ClassOfTypeOrRaise(type));
    AssetBundle& bundle = ResolveInstance<AssetBundle>(self);
    return ObjectResult(bundle.Load(ToLower(ManagedStringToUtf8(name)), query));
}

MonoArray* OrrexEngine_AssetBundle_LoadAll(MonoObject* self, MonoReflectionType* type)
{
    ManagedTypeQuery query(ClassOfTypeOrRaise(type));
    AssetBundle& bundle = ResolveInstance<AssetBundle>(self);
    vector_labeled<Object*> found;
    bundle.LoadAll(query, &found);
    return NewWrapperArray(ClassID::Object, found.data(), found.size());
}

// The request's fields after its operation: the bundle, the name and the
// type as passed, for its asset property.
MonoObject* OrrexEngine_AssetBundle_LoadAsync(MonoObject* self, MonoString* name, MonoReflectionType* type)
{
    AssetBundle& bundle = ResolveInstance<AssetBundle>(self);
    PreloadLevelOperation* operation = PreloadLevelOperation::LoadAssetBundleAsset(bundle, ManagedStringToUtf8(name));
    MonoObject* request = NewOperationObject(GetMonoManager().GetCommonClasses().assetBundleRequest, operation);
    if (request == nullptr)
        return nullptr;
    SetField(request, "m_AssetBundle", self);
    SetField(request, "m_Path", name);
    SetField(request, "m_Type", type);
    return request;
}

void OrrexEngine_AssetBundle_Unload(MonoObject* self, MonoBoolean unloadAllLoadedObjects)
{
    ResolveInstance<AssetBundle>(self).Unload(unloadAllLoadedObjects != 0);
}
