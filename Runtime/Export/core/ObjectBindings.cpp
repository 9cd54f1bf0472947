// Bindings of OrrexEngine.Object and OrrexEngine.Resources.
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/GameCode/GameObjectLookups.h"
#include "Runtime/Misc/LevelSwitching.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingUtilities.h"

namespace
{
// Hide flags scripts see: the low 4 bits.
const int kScriptHideFlagsMask = 0xF;
} // namespace

// No resolution: the instance ID goes to the engine, which ignores one that
// names nothing.
void OrrexEngine_Object_Destroy(MonoObject* obj, float delay)
{
    ScriptDestroyObject(PPtr<Object>(obj != nullptr ? GetInstanceIDOfWrapper(obj) : 0), delay);
}

void OrrexEngine_Object_DestroyObject(MonoObject* obj, float delay)
{
    OrrexEngine_Object_Destroy(obj, delay);
}

// The removal checks always run, whatever the flag says.
void OrrexEngine_Object_DestroyImmediate(MonoObject* obj, MonoBoolean)
{
    ScriptDestroyObjectImmediate(ConvertWrapper<Object>(obj));
}

void OrrexEngine_Object_DontDestroyOnLoad(MonoObject* target)
{
    if (Object* object = ConvertWrapper<Object>(target))
        KeepObjectAcrossLevelLoads(object);
}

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
    Object& object = ResolveInstance<Object>(self);
    std::string utf8;
    ManagedStringToStdString(name, utf8);
    object.SetName(utf8.c_str());
}

int OrrexEngine_Object_get_hideFlags(MonoObject* self)
{
    return ResolveInstance<Object>(self).GetHideFlags() & kScriptHideFlagsMask;
}

void OrrexEngine_Object_set_hideFlags(MonoObject* self, int flags)
{
    ResolveInstance<Object>(self).SetHideFlags(flags);
}

MonoString* OrrexEngine_Object_ToString(MonoObject* self)
{
    return ManagedStringFromStdString(ObjectToString(ConvertWrapper<Object>(self)));
}

MonoObject* OrrexEngine_Object_Internal_CloneSingle(MonoObject* data)
{
    return ManagedWrapperOf(CloneObject(&ResolveInstance<Object>(data)));
}

MonoObject* OrrexEngine_Object_INTERNAL_CALL_Internal_InstantiateSingle(MonoObject* data, Vector3f* position,
                                                                       Quaternionf* rotation)
{
    return ManagedWrapperOf(InstantiateObject(&ResolveInstance<Object>(data), *position, *rotation));
}

MonoArray* OrrexEngine_Object_FindObjectsOfType(MonoReflectionType* type)
{
    return FindAllObjectsOfType(type, kFindSceneObjects);
}

MonoArray* OrrexEngine_Object_FindSceneObjectsOfType(MonoReflectionType* type)
{
    return FindAllObjectsOfType(type, kFindSceneObjects);
}

MonoArray* OrrexEngine_Object_FindObjectsOfTypeIncludingAssets(MonoReflectionType* type)
{
    return FindAllObjectsOfType(type, kFindAssetsAndSceneObjects);
}

MonoArray* OrrexEngine_Resources_FindObjectsOfTypeAll(MonoReflectionType* type)
{
    return FindAllObjectsOfType(type, kFindAllObjects);
}
