// Bindings of OrrexEngine.Object.
#include "Runtime/Export/BindingConversions.h"
#include "Runtime/Mono/ManagedObjectLayout.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Utilities/StringOperations.h"

MonoBoolean OrrexEngine_Object_CompareBaseObjects(MonoObject* lhs, MonoObject* rhs)
{
    const bool lhsNull = ConvertWrapper<Object>(lhs) == nullptr;
    const bool rhsNull = ConvertWrapper<Object>(rhs) == nullptr;
    if (lhsNull || rhsNull)
        return lhsNull && rhsNull;
    return GetInstanceIDOfWrapper(lhs) == GetInstanceIDOfWrapper(rhs);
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

// "name (type)"; the type of a script component is its script class.
MonoString* OrrexEngine_Object_ToString(MonoObject* self)
{
    Object* object = ConvertWrapper<Object>(self);
    if (object == nullptr)
        return ManagedStringFromCString("null");
    std::string type;
    if (object->IsDerivedFrom(ClassID::MonoBehaviour))
        type = mono_class_get_name(mono_object_get_class(self));
    else
        type = std::string("OrrexEngine.") + object->GetClassName();
    return ManagedStringFromStdString(FormatString("%s (%s)", object->GetName(), type.c_str()));
}
