// Bindings of OrrexEngine.Component that do more than forward.
#include "Runtime/Export/core/ComponentGetters.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Scripting/ScriptingUtilities.h"

// The tag is looked up first: an undefined one raises even on a missing
// component.
MonoBoolean OrrexEngine_Component_CompareTag(MonoObject* self, MonoString* tag)
{
    const int tagID = LookUpTagOrThrow(ManagedStringToUtf8(tag).c_str());
    return int(ComponentOwner(ResolveInstance<Orrex::Component>(self)).GetTag()) == tagID;
}
