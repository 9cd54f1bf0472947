/*
 * Fetches the runtime's unmanaged thunk for a method after turning away null methods and those of
 * generic instances.
 */
#include "Runtime/Mono/ManagedThunk.h"

#include "Runtime/Mono/MonoIncludes.h"

void* GetManagedThunk(MonoMethod* method)
{
    if (method == nullptr)
        return nullptr;
    MonoClass* owner = mono_method_get_class(method);
    if (owner == nullptr || mono_type_get_type(mono_class_get_type(owner)) == MONO_TYPE_GENERICINST)
        return nullptr;
    return mono_method_get_unmanaged_thunk(method);
}
