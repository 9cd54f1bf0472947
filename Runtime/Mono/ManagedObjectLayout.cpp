#include "Runtime/Mono/ManagedObjectLayout.h"

#include "Runtime/Mono/MonoIncludes.h"

namespace ManagedObjectLayoutDetail
{
int gInstanceIDOffset = -1;
int gCachedPtrOffset = -1;
} // namespace ManagedObjectLayoutDetail

using namespace ManagedObjectLayoutDetail;

namespace
{
// An instance field of exactly the runtime type the wrappers store, inside
// the object's instance bytes; a foreign or older engine assembly may have
// neither field, a static one, or one of another size.
bool IsWrapperField(MonoClass* objectClass, MonoClassField* field, int runtimeType, size_t size)
{
    const uint32_t kStaticField = 0x10;
    if (field == nullptr || (mono_field_get_flags(field) & kStaticField) != 0)
        return false;
    MonoType* type = mono_field_get_type(field);
    if (type == nullptr || mono_type_is_byref(type) || mono_type_get_type(type) != runtimeType)
        return false;
    const uint32_t offset = mono_field_get_offset(field);
    return offset >= sizeof(MonoObject) && offset + size <= uint32_t(mono_class_instance_size(objectClass));
}
} // namespace

std::string LookUpManagedObjectLayout(MonoClass* objectClass)
{
    ClearManagedObjectLayout();
    if (objectClass == nullptr)
        return "it has no class OrrexEngine.Object";
    MonoClassField* instanceID = mono_class_get_field_from_name(objectClass, "m_InstanceID");
    MonoClassField* cachedPtr = mono_class_get_field_from_name(objectClass, "m_CachedPtr");
    if (instanceID == nullptr || cachedPtr == nullptr)
        return "OrrexEngine.Object has no m_InstanceID or m_CachedPtr field";
    if (mono_class_is_valuetype(objectClass) || !IsWrapperField(objectClass, instanceID, MONO_TYPE_I4, sizeof(int32_t)) ||
        !IsWrapperField(objectClass, cachedPtr, MONO_TYPE_I, sizeof(void*)))
        return "OrrexEngine.Object's m_InstanceID is not an instance int or its m_CachedPtr not an instance IntPtr";
    gInstanceIDOffset = int(mono_field_get_offset(instanceID));
    gCachedPtrOffset = int(mono_field_get_offset(cachedPtr));
    return std::string();
}

void ClearManagedObjectLayout()
{
    gInstanceIDOffset = -1;
    gCachedPtrOffset = -1;
}

bool HasManagedObjectLayout()
{
    return gCachedPtrOffset >= 0;
}

// A record wrapper's class declares the record's address as its first field,
// which sits right after the runtime's object header.
static const size_t kRecordFieldOffset = sizeof(MonoObject);

void* GetRecordPtrOfWrapper(MonoObject* wrapper)
{
    return *reinterpret_cast<void**>(reinterpret_cast<char*>(wrapper) + kRecordFieldOffset);
}

void SetRecordPtrOfWrapper(MonoObject* wrapper, void* record)
{
    *reinterpret_cast<void**>(reinterpret_cast<char*>(wrapper) + kRecordFieldOffset) = record;
}
