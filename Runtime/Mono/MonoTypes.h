#pragma once
// Names of the managed runtime's types, for headers that only pass them
// around. Include MonoIncludes.h to call the runtime.

#include <mono/metadata/object-forward.h>
#include <mono/utils/mono-forward.h>
#include <mono/utils/mono-publib.h>

#include <stdint.h>

typedef struct _MonoString MonoString;
typedef struct _MonoArray MonoArray;
typedef struct _MonoThread MonoThread;
typedef struct _MonoAssembly MonoAssembly;
typedef struct _MonoClassField MonoClassField;
typedef struct _MonoReflectionType MonoReflectionType;
typedef struct _MonoType MonoType;
typedef struct MonoVTable MonoVTable;

// A garbage-collector handle; 0 is none.
typedef uint32_t ScriptingGCHandle;
