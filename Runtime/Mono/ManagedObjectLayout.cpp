#include "Runtime/Mono/ManagedObjectLayout.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Utilities/LogAssert.h"

namespace ManagedObjectLayoutDetail
{
int gInstanceIDOffset = -1;
int gCachedPtrOffset = -1;
} // namespace ManagedObjectLayoutDetail

using namespace ManagedObjectLayoutDetail;

bool LookUpManagedObjectLayout(MonoClass* objectClass)
{
    MonoClassField* instanceID = objectClass ? mono_class_get_field_from_name(objectClass, "m_InstanceID") : nullptr;
    MonoClassField* cachedPtr = objectClass ? mono_class_get_field_from_name(objectClass, "m_CachedPtr") : nullptr;
    if (instanceID == nullptr || cachedPtr == nullptr)
    {
        ErrorString("OrrexEngine.Object has no m_InstanceID or m_CachedPtr field");
        ClearManagedObjectLayout();
        return false;
    }
    gInstanceIDOffset = int(mono_field_get_offset(instanceID));
    gCachedPtrOffset = int(mono_field_get_offset(cachedPtr));
    return true;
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

namespace
{
// The first instance field of the wrapper's class.
int RecordFieldOffset(MonoObject* wrapper)
{
    MonoClass* klass = mono_object_get_class(wrapper);
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
    {
        if ((mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC) == 0)
            return int(mono_field_get_offset(field));
    }
    return -1;
}
} // namespace

void* GetRecordPtrOfWrapper(MonoObject* wrapper)
{
    int offset = RecordFieldOffset(wrapper);
    if (offset < 0)
        return nullptr;
    return *reinterpret_cast<void**>(reinterpret_cast<char*>(wrapper) + offset);
}

void SetRecordPtrOfWrapper(MonoObject* wrapper, void* record)
{
    int offset = RecordFieldOffset(wrapper);
    if (offset >= 0)
        *reinterpret_cast<void**>(reinterpret_cast<char*>(wrapper) + offset) = record;
}
