#pragma once
// The handle objects of the notification and ad classes: the native record's
// address in the first field (0 without one), objects the engine makes
// without a constructor, and the release of a record on the main thread,
// where its system objects live, whichever thread dropped the handle.

#include "Platform/uikit/RunLoop.h"
#include "Runtime/Mono/ManagedObjectLayout.h"
#include "Runtime/Mono/ManagedOwnedNatives.h"
#include "Runtime/Mono/MonoTypes.h"

#include <optional>
#include <string>

template<class Record>
Record* HandleOf(MonoObject* self)
{
    return self != nullptr ? static_cast<Record*>(GetRecordPtrOfWrapper(self)) : nullptr;
}

template<class Record, void (*Release)(Record*)>
void ReleaseOwned(void* record)
{
    Release(static_cast<Record*>(record));
}

// The handle is cleared at once; the record goes on the main run loop (the
// finaliser thread runs Destroy too). A record tracked as managed-owned that
// the runtime's clean-up released first is not released again.
template<class Record, void (*Release)(Record*)>
void DestroyHandle(MonoObject* self)
{
    Record* record = HandleOf<Record>(self);
    if (record == nullptr)
        return;
    SetRecordPtrOfWrapper(self, nullptr);
    GetMainRunLoop().PostEvent(
        [](void* released) { ReleaseManagedOwnedNative(released, &ReleaseOwned<Record, Release>); }, record);
}

// A new object of the engine class named so (no constructor run) holding
// record; null, and nothing taken, when the class is missing.
MonoObject* NewHandleObject(const char* className, void* record);

// Null for none; none for null.
MonoString* OptionalStringResult(const std::optional<std::string>& text);
std::optional<std::string> OptionalStringArgument(MonoString* text);
