// Bindings of OrrexEngine.Event that own its command name, and the managed
// event copies the GUI dispatch hands to scripts. A command name a managed
// event owns is tracked, so that an event never finalised (one a static
// field holds at shut-down) frees it at the runtime's clean-up.
#include "Runtime/Export/gui/ManagedEventRecord.h"

#include "Runtime/GUIManager/GUIManager.h"
#include "Runtime/Mono/BindingRaise.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ManagedOwnedNatives.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"

#include <string>

namespace
{
void FreeOwnedCommandName(void* name)
{
    FreeCommandName(static_cast<char*>(name));
}

// A copy of name the managed event owns.
char* OwnedCommandName(const char* name)
{
    char* copy = CopyCommandName(name);
    TrackManagedOwnedNative(copy, &FreeOwnedCommandName);
    return copy;
}

void FreeOwned(char* name)
{
    if (name != nullptr)
        ReleaseManagedOwnedNative(name, &FreeOwnedCommandName);
}

MonoObject* CreateManagedEvent(const InputEvent& event)
{
    MonoManager* mono = GetMonoManagerPtr();
    MonoClass* eventClass = mono != nullptr ? mono->GetCommonClasses().event : nullptr;
    if (eventClass == nullptr)
        return nullptr;
    // A new object is all zeros, which is an event without command name.
    MonoObject* managed = mono_object_new(mono_domain_get(), eventClass);
    if (managed != nullptr)
        AssignManagedEventRecord(managed, event);
    return managed;
}

void ReadManagedEvent(MonoObject* managed, InputEvent& event)
{
    if (managed != nullptr)
        event = ManagedEventRecord(managed);
}
} // namespace

InputEvent& ManagedEventRecord(MonoObject* event)
{
    return *reinterpret_cast<InputEvent*>(reinterpret_cast<char*>(event) + sizeof(MonoObject));
}

void AssignManagedEventRecord(MonoObject* event, const InputEvent& value)
{
    InputEvent& record = ManagedEventRecord(event);
    if (&record == &value)
        return;
    // The fields come across from a copy without its command name; the
    // copy's name becomes the record's, tracked.
    InputEvent plain(value);
    char* name = plain.commandName;
    plain.commandName = nullptr;
    char* old = record.commandName;
    record.commandName = nullptr;
    record = plain;
    record.commandName = name;
    TrackManagedOwnedNative(name, &FreeOwnedCommandName);
    FreeOwned(old);
}

void InstallGUIEventHooks()
{
    GUIScriptingHooks& hooks = GetGUIScriptingHooks();
    hooks.createManagedEvent = &CreateManagedEvent;
    hooks.readManagedEvent = &ReadManagedEvent;
}

// The old text is the event's own; a null string gives no text.
void* OrrexEngine_Event_ConvertStringToCString(void* oldBuffer, MonoString* str)
{
    FreeOwned(static_cast<char*>(oldBuffer));
    if (str == nullptr)
        return nullptr;
    const std::string text = ManagedStringToUtf8(str);
    return OwnedCommandName(text.c_str());
}

MonoString* OrrexEngine_Event_ConvertCStringToString(void* buffer)
{
    return ManagedStringFromCString(static_cast<const char*>(buffer));
}

// The target gets a copy of the source's command name.
void OrrexEngine_Event_CopyInternal(MonoObject* from, MonoObject* to)
{
    if (from == nullptr || to == nullptr)
        RaiseNullException("(null)");
    AssignManagedEventRecord(to, ManagedEventRecord(from));
}
