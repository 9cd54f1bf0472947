#pragma once
// Reflection over managed classes and methods. Free of shared state except
// IsEngineNonScriptClass, which reads the loaded engine assembly.

#include "Runtime/Mono/MonoTypes.h"

// The class a System.Type object stands for; null for null.
MonoClass* ManagedClassOfType(MonoReflectionType* type);
MonoClass* BindingManagedClassOfType(MonoReflectionType* type);

MonoClass* FindCoreLibraryClass(const char* nameSpace, const char* name);
// Searches every assembly the runtime has loaded, in its order; the last one
// that has the class wins.
MonoClass* FindClassInAnyAssembly(const char* nameSpace, const char* name);

// True for classes of the engine assembly that do not derive from
// MonoBehaviour (interfaces not considered).
bool IsEngineNonScriptClass(MonoClass* klass);

bool MethodHasAttribute(MonoMethod* method, MonoClass* attributeClass);
const char* GetMethodName(MonoMethod* method);
// Null for a method that returns nothing.
MonoClass* GetMethodReturnClass(MonoMethod* method);

// For System.Collections.Generic.List<T>, the field holding its backing array
// ("_items" in this runtime's class library); null for any other type.
MonoClassField* GetListBackingField(MonoType* type);
// The element count of a List<T> object ("_size"); null when its class has none.
int32_t* GetListCountAddress(MonoObject* list);

// Runs the parameterless constructor declared by the object's own class (base
// classes are not searched); nothing when it has none. Returns the exception
// the constructor threw, or null.
MonoObject* RunDefaultConstructor(MonoObject* object);
// The same, logging a thrown exception with LogScriptingException.
void RunDefaultConstructorLogged(MonoObject* object);
