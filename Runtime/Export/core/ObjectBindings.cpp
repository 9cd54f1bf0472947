// Bindings of OrrexEngine.Object that do more than forward: the original of
// a clone is resolved (the missing-object failure) and passed by address.
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/GameCode/GameObjectLookups.h"
#include "Runtime/Player/LevelSwitching.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/ManagedStrings.h"

void OrrexEngine_Object_DontDestroyOnLoad(MonoObject* target)
{
    if (Object* object = ConvertWrapper<Object>(target))
        KeepObjectAcrossLevelLoads(object);
}

// Converted, not resolved: a destroyed object still has a text.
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
