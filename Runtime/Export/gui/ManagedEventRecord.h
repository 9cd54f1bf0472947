#pragma once
// A managed OrrexEngine.Event's fields are the native input event record:
// the object body right after the runtime's header is an InputEvent, whose
// command name the managed event owns.

#include "Runtime/GUI/InputEvent.h"
#include "Runtime/Mono/MonoTypes.h"

// event must not be null.
InputEvent& ManagedEventRecord(MonoObject* event);

// Gives the GUI dispatch its managed event copies (GUIScriptingHooks'
// createManagedEvent and readManagedEvent).
void InstallGUIEventHooks();
