#pragma once
// A managed OrrexEngine.Event's fields are the native input event record:
// the object body right after the runtime's header is an InputEvent, whose
// command name the managed event owns.

#include "Runtime/GUI/InputEvent.h"
#include "Runtime/Mono/MonoTypes.h"

// event must not be null. Read it freely; write it through
// AssignManagedEventRecord, which keeps its command name tracked.
InputEvent& ManagedEventRecord(MonoObject* event);
// The managed event becomes a copy of value; its old command name is freed,
// and the new one goes with its finaliser or at the runtime's clean-up.
void AssignManagedEventRecord(MonoObject* event, const InputEvent& value);

// Gives the GUI dispatch its managed event copies (GUIScriptingHooks'
// createManagedEvent and readManagedEvent).
void InstallGUIEventHooks();
