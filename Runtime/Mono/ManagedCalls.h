#pragma once
// Calls from native code into managed methods. None of them lets a managed
// exception pass into native code: each either logs it with
// LogScriptingException or hands it to its caller. Main thread, or a thread
// attached to the runtime.

#include "Runtime/Mono/MonoTypes.h"

class Object;

// arguments follow the runtime's convention: one pointer per parameter (the
// object for reference types, the value's address for value types); null for
// none. A null method does nothing and gives null; a thrown exception is
// logged and gives null.
MonoObject* CallStaticMonoMethod(MonoMethod* method, void** arguments);
// The same, handing a thrown exception to the caller instead of logging it.
MonoObject* InvokeStaticMethodChecked(MonoMethod* method, void** arguments, MonoObject** exception);

// The method of that name (any parameter count) in the class of that name in
// "OrrexEngine", "OrrexEditor" or "OrrexEditorInternal"; logs "Couldn't call
// method %s because the method %s couldn't be found." when missing.
MonoObject* CallStaticMethodByName(const char* className, const char* methodName, void** arguments);
// Logs "Couldn't call method %s in class %s because it wasn't found." when the
// class has no such method.
MonoObject* CallStaticMethodOfClass(MonoClass* klass, const char* methodName, void** arguments);

// Calls the instance method of that name found in the instance's class or its
// base classes with one argument (or none), through
// MonoManager::CallMethodWithArgument. context (may be null) tags the messages.
MonoObject* CallInstanceMethodByName(MonoObject* instance, const char* methodName, MonoObject* argument, Object* context);

// How one argument reaches a one-parameter method by the parameter's type
// code: the argument's unboxed value for a primitive of the same code or the
// same value type, the argument itself for a class it derives from
// (interfaces not considered), a string or System.Object; null when it does
// not match (callers then go through SetupCoroutine's reflection call).
void* MatchManagedArgument(MonoObject* argument, MonoType* parameterType);

// The first method of that name, searching the class and then its base classes.
MonoMethod* FindMethodInClassHierarchy(MonoClass* klass, const char* methodName, bool instanceOnly);
