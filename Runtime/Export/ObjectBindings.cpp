// Bindings of OrrexEngine.Object.
#include "Runtime/Export/BindingConversions.h"
#include "Runtime/GameCode/GameObjectLookups.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingUtilities.h"

// Comparison hands on the managed references unresolved and ToString hands on a pointer, so a null
// reference reaches the helper instead of raising, while the name accessors resolve the object and
// raise when it is missing.
MonoBoolean OrrexEngine_Object_CompareBaseObjects(MonoObject* lhs, MonoObject* rhs)
{
    return CompareBaseObjects(lhs, rhs);
}

MonoString* OrrexEngine_Object_get_name(MonoObject* self)
{
    return ManagedStringFromCString(ResolveInstance<Object>(self).GetName());
}

void OrrexEngine_Object_set_name(MonoObject* self, MonoString* name)
{
    // Resolved before the string is converted, so a missing object raises first.
    Object& object = ResolveInstance<Object>(self);
    std::string utf8;
    ManagedStringToStdString(name, utf8);
    object.SetName(utf8.c_str());
}

MonoString* OrrexEngine_Object_ToString(MonoObject* self)
{
    return ManagedStringFromStdString(ObjectToString(ConvertWrapper<Object>(self)));
}
