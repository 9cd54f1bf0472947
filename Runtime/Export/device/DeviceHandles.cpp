/*
 * Makes managed handle objects around native records and converts optional strings both ways,
 * keeping an absent string apart from an empty one.
 */
#include "Runtime/Export/device/DeviceHandles.h"

#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"

MonoObject* NewHandleObject(const char* className, void* record)
{
    // A missing manager ends in the same null as a missing class, so callers have one failure to
    // handle.
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* klass = manager != nullptr ? manager->FindEngineClassByName(className) : nullptr;
    if (klass == nullptr)
        return nullptr;
    MonoObject* object = mono_object_new(mono_domain_get(), klass);
    SetRecordPtrOfWrapper(object, record);
    return object;
}

MonoString* OptionalStringResult(const std::optional<std::string>& text)
{
    return text ? ManagedStringFromStdString(*text) : nullptr;
}

std::optional<std::string> OptionalStringArgument(MonoString* text)
{
    if (text == nullptr)
        return std::nullopt;
    return ManagedStringToUtf8(text);
}
