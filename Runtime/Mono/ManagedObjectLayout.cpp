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
